#pragma once
// The names of the library's messages. Message texts and their numbers stand in one table.

#include <cstdint>

namespace Msg {
enum : std::uint32_t {
#define VORL_MESSAGE(id, name, text) name = id,
#include "vorl/messages.def"
#undef VORL_MESSAGE
};
} // namespace Msg

/// The module number under which the library reports.
constexpr int kvModule = 76;
