/*
 * Checks that the vocabulary's constants are interned symbols, equal when their texts are equal,
 * and ready before static initialisers of other source files use them.
 */
#include "vorl/vocabulary.h"

#include <gtest/gtest.h>

// Filled by a static initialiser in another source file; the language leaves the order between
// source files open, so the text would be empty if the vocabulary came too late.
extern std::string textSeenAtStaticInitialisation;

TEST(Vocabulary, ReadyBeforeTheApplicationsStaticInitialisers) {
    EXPECT_EQ(textSeenAtStaticInitialisation, "disableOptimisation");
}

TEST(Vocabulary, ConstantsWithOneTextAreOneSymbol) {
    EXPECT_EQ(KvVorl::kv_left, KvVorl::left);
    EXPECT_EQ(KvVorl::parameterAscii, KvVorl::cBaseAscii);
    EXPECT_EQ(KvVorl::parameterAscii.Text(), "3");
    EXPECT_EQ(KvVorl::kv_map, JbSymbol::Intern("map"));
    EXPECT_EQ(KvVorl::managerType, JbSymbol::Intern("@root"));
    EXPECT_EQ(KvVorl::keepOrderInDatabase, JbSymbol::Intern("disableOptimisation"));
    EXPECT_EQ(KvVorl::signedInt.Text(), "signed int");
}

TEST(Vocabulary, EmptyIsNotNull) {
    EXPECT_TRUE(KvVorl::null.IsNull());
    EXPECT_FALSE(KvVorl::empty.IsNull());
    EXPECT_EQ(KvVorl::empty.Text(), "");
    EXPECT_NE(KvVorl::empty, KvVorl::null);
}

TEST(Vocabulary, EveryConstantIsInternedUnderItsText) {
    int count = 0;
// Expands once per entry of the list, checking and counting it; the count reveals a lost entry.
#define VORL_WORD(constant, text)                                                                                      \
    EXPECT_EQ(KvVorl::constant, JbSymbol::Intern(text)) << #constant;                                                  \
    ++count;
#include "vorl/vocabulary.def"
#undef VORL_WORD
    EXPECT_EQ(count, 605);
    EXPECT_EQ(KvVorl::Max_Type_Level, 200);
}
