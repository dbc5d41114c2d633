#include "vorl/vocabulary.h"

namespace KvVorl {

#define VORL_WORD(constant, text) JbSymbol constant;
#include "vorl/vocabulary.def"
#undef VORL_WORD

JbSymbol null;
std::int32_t Max_Type_Level = 200;

} // namespace KvVorl

namespace {

struct Vocabulary {
    Vocabulary() {
        JbSymbolSpace& space = JbSymbol::GlobalSpace();
#define VORL_WORD(constant, text) KvVorl::constant.Init(space, text);
#include "vorl/vocabulary.def"
#undef VORL_WORD
        KvVorl::null = JbSymbol::m_nullSym;
    }
};

// Interned ahead of every static initialiser of default priority, ours and the application's.
__attribute__((init_priority(101))) const Vocabulary vocabulary;

} // namespace
