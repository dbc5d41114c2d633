#include "ormlib/symbol.h"

#include <gtest/gtest.h>

TEST(Symbol, EqualTextsGiveOneSymbol) {
    JbSymbol a = JbSymbol::Intern("left");
    JbSymbol b;
    b.Init(JbSymbol::GlobalSpace(), std::string("le") + "ft");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, JbSymbol::Intern("Left"));
}

TEST(Symbol, EmptyTextIsNotTheNullSymbol) {
    JbSymbol empty = JbSymbol::Intern("");
    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(JbSymbol::m_nullSym.IsNull());
    EXPECT_NE(empty, JbSymbol::m_nullSym);
    EXPECT_EQ(JbSymbol::m_nullSym.Text(), "");
}

TEST(Symbol, TextsKeepEveryByte) {
    std::string bytes("a\0b\xff\x01", 5);
    JbSymbol s = JbSymbol::Intern(bytes);
    EXPECT_EQ(s.Text(), bytes);
    for (int i = 0; i < 5000; ++i)
        JbSymbol::Intern("grow" + std::to_string(i));
    EXPECT_EQ(JbSymbol::Intern(bytes), s);
    EXPECT_EQ(JbSymbol::Find("grow4999"), JbSymbol::Intern("grow4999"));
    EXPECT_TRUE(JbSymbol::Find("never interned").IsNull());
}
