#pragma once
// The schema vocabulary: one ready-made symbol for every kind, attribute and enumerator word that the library
// knows, so that no accessor interns a name at run time. The symbols are interned before any static initialiser
// of an application runs, in static and in shared builds alike.

#include "ormlib/symbol.h"

#include <cstdint>

namespace KvVorl {

#define VORL_WORD(constant, text) extern JbSymbol constant;
#include "vorl/vocabulary.def"
#undef VORL_WORD

/// The null symbol: it ends kind lists and stands for "any" or "none" where a symbol argument may be empty.
/// It is not `empty`, the interned empty text.
extern JbSymbol null;

/// The most steps of any inheritance search (initially 200). A client may change it; every later search uses
/// the new bound. A search that reaches it ends with message 1003.
extern std::int32_t Max_Type_Level;

} // namespace KvVorl
