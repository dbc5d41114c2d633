#pragma once
// The names of the library's messages. Message texts and their numbers stand in one table.

#include "kestrin/exception.h"

#include <cstdint>

namespace Msg {
enum : std::uint32_t {
#define VORL_MESSAGE(id, name, text) name = (id),
#include "vorl/messages.def"
#undef VORL_MESSAGE
};
} // namespace Msg

/// The module number under which the library reports.
constexpr int kvModule = 76;

/// A failed conversion between handle classes, for the library's clients to raise in their own code. The library
/// never raises it: a failed kind check raises JbSchemaException (66/1030).
class KvBadCastException : public JbException {
public:
    using JbException::JbException;
};
