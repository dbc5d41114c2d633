/*
 * Checks how an entity finds its type by following instanceOf links to a root and then type links
 * from there. SetUp builds one chain that most tests share, and tests for cycles or element types
 * add entities of their own. Levels are numbered from the far end of the chain, so the last type
 * is 0 and the root has the highest number. The mode word that some calls fill tells where an
 * answer came from. Cycles are cut off by a level bound, which those tests set to 20 to keep the
 * walk short.
 */
#include "kvbase/fixture.h"
#include "vorl/messages.h"

using namespace vorltest;

namespace {

/// Instance I (instanceOf D), D of type T1, T1 of type T2, T2 without type.
class TypeChain : public TypesTest {
protected:
    KvBase t2, t1, d, i;
    void SetUp() override {
        TypesTest::SetUp();
        t2 = CBase("T2");
        t1 = CBase("T1");
        t1.SetTypedef(true);
        t1.SetType(t2);
        KvBase tag = Top(KvVorl::cTag, "S");
        // D is defined in the tag S, and i below is the entity of the same name inside s, a
        // variable of type S. The instanceOf link ties the two together, so i has no type of its
        // own and gets it from d.
        d = Nested(tag, KvVorl::cBase, "D");
        d.SetType(t1);
        KvBase s = CBase("s");
        s.SetType(tag);
        i = Nested(s, KvVorl::cBase, "D");
        i.SetInstanceOf(d);
    }
    // Gives the name of the type at a level, or "-" if the output stayed empty. The name and the
    // answer are kept apart because a call can fill the output and still return false, as level -1
    // does.
    static std::string At(const KvBase& e, std::int32_t level, bool* answer = nullptr) {
        KvBase out;
        bool found = e.GetSemType(out, level);
        if (answer)
            *answer = found;
        return out.GetEntityPtr() ? out.InstanceName().Str() : "-";
    }
};

} // namespace

TEST_F(TypeChain, LevelsCountFromTheEndOfTheRootsChain) {
    KvBase root;
    i._GetSemInstanceOf(root);
    EXPECT_EQ(root, d);
    // Counts the type links after the root: D to T1 and T1 to T2 make 2. The instanceOf step from
    // i to d adds nothing, so i and d agree.
    EXPECT_EQ(i.GetSemMaxLevels(), 2);
    EXPECT_EQ(d.GetSemMaxLevels(), 2);
    EXPECT_EQ(t2.GetSemMaxLevels(), 0);
    for (const auto& [level, name, answer] : std::vector<std::tuple<std::int32_t, std::string, bool>>{
             {2, "D", true}, {1, "T1", true}, {0, "T2", true}, {3, "-", false}, {-1, "T2", false}}) {
        // Preset to the opposite of what is expected, so a value that was never written cannot
        // pass.
        bool found = !answer;
        EXPECT_EQ(At(i, level, &found), name) << "level " << level;
        EXPECT_EQ(found, answer) << "level " << level;
    }
}

TEST_F(TypeChain, LevelZeroOfAnInstanceWithoutTypeIsTheInstance) {
    KvBase lone = CBase("lone");
    bool found = true;
    EXPECT_EQ(At(lone, 0, &found), "lone");
    EXPECT_FALSE(found);
    lone.SetTypedef(true);
    EXPECT_EQ(At(lone, 0, &found), "lone");
    EXPECT_TRUE(found) << "a typedef is a type by itself";
}

TEST_F(TypeChain, WhatIsAType) {
    EXPECT_FALSE(CBase("plain").IsType());
    EXPECT_TRUE(t1.IsType());
    EXPECT_TRUE(Top(KvVorl::cTag, "tag").IsType());
    EXPECT_TRUE(Top(KvVorl::numberType, "n").IsType());
    KvBase heir = CBase("heir");
    heir.SetTemplate(t1);
    EXPECT_TRUE(heir.IsType()) << "the mark is read through the template";
}

TEST_F(TypeChain, AnElementTypeCountsAsALevelOnlyWithoutType) {
    KvBase e = Number("E", 2, false), p = Top(KvVorl::parameter, "p");
    p.SetEntity(KvVorl::elemType, e.GetEntityPtr());
    // Without a type the element type forms the one level below p: p is 1 and E is 0. Once p has
    // the type T2, the count stays 1 and does not grow to 2, because E drops out.
    EXPECT_EQ(p.GetSemMaxLevels(), 1);
    EXPECT_EQ(At(p, 0), "E");
    EXPECT_EQ(At(p, 1), "p");
    p.SetType(t2);
    EXPECT_EQ(p.GetSemMaxLevels(), 1);
    EXPECT_EQ(At(p, 0), "T2") << "a type hides the element type";
}

TEST_F(TypeChain, TheDirectTypeAndItsOrigin) {
    struct Case {
        const char* what;
        KvBase entity;
        std::string type;
        bool found;
        std::int32_t mode;
    };
    KvBase lone = CBase("lone");
    KvBase owned = Nested(CBase("holder"), KvVorl::cBase, "owned");
    owned.SetInstanceOf(d);
    owned.SetType(t2);
    for (const Case& c : std::vector<Case>{{"member", i, "T1", true, V | R | I},
                                           {"definition", d, "T1", true, V},
                                           {"instance with own type and definition", owned, "T2", true, V | R},
                                           {"none", lone, "-", false, 0}}) {
        KvBase out;
        // Preloaded with a foreign bit that would show up in the result if the call added its
        // marks to the old word.
        KvIMode mode(0x100);
        EXPECT_EQ(c.entity.GetSemType(out, &mode), c.found) << c.what;
        EXPECT_EQ(out.GetEntityPtr() ? out.InstanceName().Str() : "-", c.type) << c.what;
        EXPECT_EQ(mode.Word(), c.mode) << c.what << ": the word starts afresh";
    }
}

TEST_F(TypeChain, AnInstrumentationEntityWithAnElementTypeHasAReadOnlyType) {
    KvBase p = Top(KvVorl::parameter, "p"), out;
    KvIMode mode;
    EXPECT_FALSE(p.GetSemType(out, &mode));
    EXPECT_EQ(mode.Word(), 0);
    // R is set although the call still answers false: the element type is no direct type, but it
    // makes the type read-only.
    p.SetEntity(KvVorl::elemType, t2.GetEntityPtr());
    EXPECT_FALSE(p.GetSemType(out, &mode));
    EXPECT_EQ(mode.Word(), R);
}

TEST_F(TypeChain, TheEndTypeIsTheDirectTypeOrTheRootItself) {
    KvBase tag = Top(KvVorl::cTag, "tag"), out;
    KvIMode mode;
    EXPECT_FALSE(tag.GetSemEndType(out, &mode)) << "a type without instanceOf and type has none";
    KvBase member = Nested(CBase("holder"), KvVorl::cBase, "m");
    // The root is a tag and has no type, but it is a type itself, so it is the answer. At the end
    // of this test the root is a plain cBase, and the same path gives none.
    member.SetInstanceOf(tag);
    EXPECT_TRUE(member.GetSemEndType(out, &mode));
    EXPECT_EQ(out, tag);
    EXPECT_EQ(mode.Word(), V | I | R);
    EXPECT_TRUE(d.GetSemEndType(out, &mode));
    EXPECT_EQ(out, t1) << "only the direct type, never a deeper one";
    EXPECT_EQ(mode.Word(), V);
    EXPECT_TRUE(i.GetSemEndType(out, &mode));
    EXPECT_EQ(out, t1);
    EXPECT_EQ(mode.Word(), V | I | R);
    KvBase plain = Nested(CBase("holder2"), KvVorl::cBase, "m");
    plain.SetInstanceOf(CBase("noType"));
    EXPECT_FALSE(plain.GetSemEndType(out, &mode)) << "a root that is no type is none";
}

TEST_F(TypeChain, ACyclicChainEndsWithMessage1003) {
    TypeLevel bound(20);
    KvBase a = CBase("A"), b = CBase("B"), out;
    a.SetType(b);
    b.SetType(a);
    EXPECT_THROW(a.GetSemMaxLevels(), JbTerminate);
    EXPECT_THROW(a.GetSemType(out, 0), JbTerminate);
    // With A and B pointing at each other no level is ever the last one, so both the lowest level
    // and a higher one must run into the bound.
    EXPECT_THROW(a.GetSemType(out, 3), JbTerminate);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.back().id, Msg::CyclicTypeChain);
    // A second cycle made of instanceOf links alone, as the search for the root does not follow
    // types.
    KvBase x = CBase("X"), y = CBase("Y");
    x.SetInstanceOf(y);
    y.SetInstanceOf(x);
    EXPECT_THROW(x._GetSemInstanceOf(out), JbTerminate);
    EXPECT_THROW(x._GetSemInstanceOfNoArray(out), JbTerminate);
}

TEST_F(TypeChain, CheckCycleAnswersWithoutMessage) {
    TypeLevel bound(20);
    KvBase a = CBase("A"), b = CBase("B");
    a.SetInstanceOf(b);
    b.SetInstanceOf(a);
    // The caller owns the counter and must set it to 0 before each check. In the cycle it stops at
    // 20, the bound; for i it counts i to d, d to T1 and T1 to T2, which makes 3.
    std::int32_t count = 0;
    recorder.Clear();
    EXPECT_FALSE(a.CheckCycle(count));
    EXPECT_EQ(count, 20);
    EXPECT_TRUE(recorder.messages.empty());
    count = 0;
    EXPECT_TRUE(i.CheckCycle(count));
    EXPECT_EQ(count, 3) << "instanceOf, then two types";
    KvBase p = Top(KvVorl::parameter, "p");
    p.SetEntity(KvVorl::elemType, p.GetEntityPtr());
    count = 0;
    EXPECT_FALSE(p.CheckCycle(count)) << "the element type counts";
}

TEST_F(TypeChain, TheRootWithoutArrayStopsAtAnArrayElement) {
    KvBase array = CBase("arr");
    KvBase element = Nested(array, KvVorl::cBase, "[2]");
    element.SetInstanceOf(d);
    KvBase root;
    // Both searches start at the same instance of d: this one returns the element itself, while
    // the plain one goes on to d. For i, which is no array element, they agree.
    element._GetSemInstanceOfNoArray(root);
    EXPECT_EQ(root, element);
    element._GetSemInstanceOf(root);
    EXPECT_EQ(root, d);
    i._GetSemInstanceOfNoArray(root);
    EXPECT_EQ(root, d);
}
