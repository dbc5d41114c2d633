#include "ormlib/symbol.h"
#include "ormlib/symbolmap.h"

#include <gtest/gtest.h>

#include <string>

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

// Room made at once, by several doublings, keeps every text interned before and takes those interned after.
TEST(Symbol, RoomMadeAtOnceKeepsEveryText) {
    JbSymbolSpace space;
    JbSymbol before;
    before.Init(space, "before");
    space.Reserve(0);
    space.Reserve(20000);
    EXPECT_EQ(space.Find("before"), before);
    for (int i = 0; i < 20000; ++i)
        space.Intern("room" + std::to_string(i));
    space.Reserve(10); // room enough already
    for (int i = 0; i < 20000; i += 999)
        EXPECT_EQ(space.Find("room" + std::to_string(i)).Text(), "room" + std::to_string(i));
    EXPECT_EQ(space.Find("before"), before);
    EXPECT_TRUE(space.Find("room20000").IsNull());
    EXPECT_EQ(space.Size(), 20001u);
}

// The schema's lookups by name: every key is found with its own value across the table's growth, a name that
// was never put in is not, and asking for one that is there keeps its value.
TEST(SymbolMap, FindsEveryKeyAcrossGrowth) {
    JbSymbolMap<int> map;
    EXPECT_EQ(map.Find(JbSymbol::Intern("absent")), nullptr);
    const int count = 3000;
    for (int i = 0; i < count; ++i)
        map[JbSymbol::Intern("key" + std::to_string(i))] = i;
    ASSERT_EQ(map.Size(), static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int* found = map.Find(JbSymbol::Intern("key" + std::to_string(i)));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(*found, i);
    }
    EXPECT_FALSE(map.Contains(JbSymbol::Intern("key" + std::to_string(count))));
    EXPECT_EQ(map[JbSymbol::Intern("key7")], 7);
    EXPECT_EQ(map.Size(), static_cast<std::size_t>(count));
    JbSymbolMap<int> copy = map;
    map.Clear();
    EXPECT_FALSE(map.Contains(JbSymbol::Intern("key7")));
    EXPECT_EQ(*copy.Find(JbSymbol::Intern("key2999")), 2999);
}
