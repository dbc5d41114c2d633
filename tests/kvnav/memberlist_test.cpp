// Member lists whose elements are paths into instances, read and changed through navigators.

#include "kvbase/fixture.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"

#include <vector>

namespace vorltest {
namespace {

/// The member-list steps, open to the test as they are to a class that keeps a list.
class Lists : public KvEntity {
public:
    using KvEntity::_AddMember;
    using KvEntity::_GetMember;
    using KvEntity::_LookUpMember;
    using KvEntity::_RemoveMember;
    using KvEntity::KvEntity;
};

// struct S { int a; int grid[4][5]; };  S inst;  and a mux group whose members are paths.
class NavigatorMembers : public TypesTest {
protected:
    // a and grid are the definitions inside S, not members made in inst; the stored paths name
    // these definitions as their steps.
    KvBase s, inst, a, grid;
    Lists group;

    void SetUp() override {
        TypesTest::SetUp();
        s = Struct("S", "a", Builtin("int"));
        grid = Nested(s, KvVorl::cBase, "grid");
        grid.SetType(Builtin("int"));
        grid.GetArraySize().AddInteger(4);
        grid.GetArraySize().AddInteger(5);
        // Nested only places grid below S; this enters it in the tag's list of members as well.
        KvBaseMembers(s.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(grid);
        s.GetDefinition(a, KvVorl::cBase, S("a"));
        inst = InstanceOf(s, "inst");
        group = Make<Lists>(KvVorl::muxGroup, "g");
    }

    // Only moves, so nothing is made in inst. A negative i leaves out the element step, and j then
    // has no effect: At("grid", 1, 2) stands on inst.grid[1][2], At("a") on inst.a.
    KvNavigator At(const char* member, std::int32_t i = -1, std::int32_t j = -1) {
        KvNavigator nav(inst);
        nav.GoMember(KvVorl::cBase, S(member));
        if (i >= 0)
            nav.GoArrayElem(i, j);
        return nav;
    }
};

TEST_F(NavigatorMembers, AnAddedNavigatorIsFoundAndReadBack) {
    const KvNavigator element = At("grid", 1, 2);
    ASSERT_TRUE(group._AddMember(element, KvVorl::memberList, kvAppend));
    // The list holds neither inst nor the member but a path entity, which refers to the root in
    // one attribute and keeps the steps below it in another.
    const JbEntityPtr element0 = group.GetEntityPtr()->ConstOwnAttribute(KvVorl::memberList)->GetEntity(0);
    ASSERT_TRUE(element0 && element0->IsKindOf(KvVorl::path));
    EXPECT_EQ(element0->ConstAttribute(KvVorl::entity)->EntityAt(0), inst.GetEntityPtr().get());
    KvMemberPath steps(element0->ConstAttribute(KvVorl::memberPath));
    // The steps are grid, 1 and 2. The element is one level of the navigator, but each of its
    // indices is a step of its own.
    ASSERT_EQ(steps.Size(), 3u);
    EXPECT_EQ(steps.GetBase(0), grid);
    EXPECT_EQ(std::make_pair(steps.GetInteger(1), steps.GetInteger(2)), std::make_pair(1, 2));

    EXPECT_TRUE(group._LookUpMember(element, KvVorl::memberList));
    // The same indices in the other order name another element and must not match.
    EXPECT_FALSE(group._LookUpMember(At("grid", 2, 1), KvVorl::memberList));
    EXPECT_FALSE(group._LookUpMember(At("a"), KvVorl::memberList));
    KvNavigator out;
    ASSERT_TRUE(group._GetMember(out, KvVorl::memberList, 0));
    EXPECT_TRUE(out == element);
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

TEST_F(NavigatorMembers, APathThatNoLongerFitsIsReportedUnderTheListsName) {
    ASSERT_TRUE(group._AddMember(At("grid", 3, 4), KvVorl::memberList, kvAppend));
    // The path was stored while the first dimension was 4. Cutting it to 2 leaves only the indices
    // 0 and 1, so the stored index 3 no longer fits when the path is read.
    grid.GetArraySize().SetInteger(2, 0);
    KvNavigator out;
    EXPECT_FALSE(group._GetMember(out, KvVorl::memberList, 0));
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2050});
    EXPECT_NE(
        recorder.messages[0].text.find(group.GetRepName() + ": reference to cBase variable inst.grid...: index 2"),
        std::string::npos)
        << recorder.All();
    // The levels inst and grid could still be entered; the element could not. A caller must
    // therefore not take the navigator for unchanged after a failed read.
    EXPECT_EQ(out.Size(), 2u) << "left where the fault was found";
}

TEST_F(NavigatorMembers, RemovalTakesTheEqualPathOnly) {
    group._AddMember(At("a"), KvVorl::memberList, kvAppend);
    group._AddMember(At("grid", 0, 1), KvVorl::memberList, kvAppend);
    group._AddMember(At("grid", 0, 1), KvVorl::memberList, kvAppend);
    EXPECT_FALSE(group._RemoveMember(At("grid", 1, 0), KvVorl::memberList));
    // Two equal paths are listed and one call removes just one of them: the list goes from 3
    // entries to 2, a and one grid[0][1].
    EXPECT_TRUE(group._RemoveMember(At("grid", 0, 1), KvVorl::memberList));
    JbConstAttributePtr list = group.GetEntityPtr()->ConstOwnAttribute(KvVorl::memberList);
    ASSERT_EQ(list->Size(), 2u);
    KvNavigator out;
    ASSERT_TRUE(group._GetMember(out, KvVorl::memberList, 0));
    EXPECT_TRUE(out == At("a"));
    ASSERT_TRUE(group._GetMember(out, KvVorl::memberList, 1));
    EXPECT_TRUE(out == At("grid", 0, 1));
}

// Paths from another instance of the same type have the same steps: only the root tells them apart.
TEST_F(NavigatorMembers, APathFromAnotherRootIsAnotherMember) {
    const KvBase other = InstanceOf(s, "other");
    // Does for a chosen root what At does for inst.
    auto from = [&](const KvBase& root, const char* member) {
        KvNavigator nav(root);
        nav.GoMember(KvVorl::cBase, S(member));
        return nav;
    };
    // This path comes first on purpose: a removal of inst.a that compared the steps alone would
    // take this entry instead of the last one.
    group._AddMember(from(other, "a"), KvVorl::memberList, kvAppend);
    group._AddMember(At("grid", 0, 1), KvVorl::memberList, kvAppend);
    group._AddMember(At("a"), KvVorl::memberList, kvAppend);
    EXPECT_TRUE(group._LookUpMember(from(other, "a"), KvVorl::memberList));
    // Neither half of a match is enough: other is the root of one entry and grid is a step of
    // another, but no entry has both.
    EXPECT_FALSE(group._LookUpMember(from(other, "grid"), KvVorl::memberList));
    EXPECT_TRUE(group._RemoveMember(At("a"), KvVorl::memberList));
    JbConstAttributePtr list = group.GetEntityPtr()->ConstOwnAttribute(KvVorl::memberList);
    ASSERT_EQ(list->Size(), 2u);
    KvNavigator out;
    ASSERT_TRUE(group._GetMember(out, KvVorl::memberList, 0));
    EXPECT_TRUE(out == from(other, "a")) << "the path from the other instance stays";
    EXPECT_FALSE(group._LookUpMember(At("a"), KvVorl::memberList));
}

// A path is compared with a navigator by the kind and name of each level, its root's too: a path from the member
// "grid" of S is found for a variable "grid" as well, which nothing in the list refers to.
TEST_F(NavigatorMembers, APathIsFoundForEveryRootOfItsRootsKindAndName) {
    KvNavigator fromMember;
    // The assignment makes grid itself the root and only level, which lets the navigator equal one
    // that stands on a variable of that name.
    fromMember = grid;
    ASSERT_TRUE(group._AddMember(fromMember, KvVorl::memberList, kvAppend));
    // This is a separate entity that shares only its kind, cBase, and its name with the member.
    const KvNavigator fromVariable(CBase("grid"));
    ASSERT_TRUE(fromVariable == fromMember);
    EXPECT_TRUE(group._LookUpMember(fromMember, KvVorl::memberList));
    EXPECT_TRUE(group._LookUpMember(fromVariable, KvVorl::memberList));
    // The entry was stored from the member, yet removing it through the variable leaves the list
    // empty. Callers that need the exact root cannot rely on this comparison alone.
    EXPECT_TRUE(group._RemoveMember(fromVariable, KvVorl::memberList));
    EXPECT_EQ(group.GetEntityPtr()->ConstOwnAttribute(KvVorl::memberList)->Size(), 0u);
}

TEST_F(NavigatorMembers, AnInheritedListKeepsItsOtherPaths) {
    group._AddMember(At("a"), KvVorl::memberList, kvAppend);
    group._AddMember(At("grid", 0, 1), KvVorl::memberList, kvAppend);
    Lists heir = Make<Lists>(KvVorl::muxGroup, "heir");
    // heir has no list of its own yet, so the first lookup below is answered from the list of
    // group.
    heir.SetTemplate(group);
    EXPECT_TRUE(heir._LookUpMember(At("a"), KvVorl::memberList));
    // The removal has to work on a list that belongs to heir, filled with the inherited paths
    // except a. Changing the inherited list directly would take a from group as well, which the
    // last check rules out.
    EXPECT_TRUE(heir._RemoveMember(At("a"), KvVorl::memberList));
    EXPECT_FALSE(heir._LookUpMember(At("a"), KvVorl::memberList));
    EXPECT_TRUE(heir._LookUpMember(At("grid", 0, 1), KvVorl::memberList));
    EXPECT_TRUE(group._LookUpMember(At("a"), KvVorl::memberList));
}

TEST_F(NavigatorMembers, TheEmbeddedFormFindsANestedMemberByItsPlace) {
    // Builds by hand what a creating step leaves behind: the member is nested in inst, listed
    // there and linked to its definition.
    KvBase local = Nested(inst, KvVorl::cBase, "a");
    inst.GetCompoundMembers().AddBase(local);
    local.SetInstanceOf(a);
    // EmbeddedMember selects the form that takes an entity instead of a navigator. Being listed in
    // inst does not make local a member of group.
    EXPECT_FALSE(group._LookUpMember(KvEntity::EmbeddedMember, local, KvVorl::memberList));
    ASSERT_TRUE(group._AddMember(KvNavigator(local), KvVorl::memberList, kvAppend));
    EXPECT_TRUE(group._LookUpMember(KvEntity::EmbeddedMember, local, KvVorl::memberList));
    // inst is the root of the listed path, but the path leads on to a, so inst itself does not
    // count as a member.
    EXPECT_FALSE(group._LookUpMember(KvEntity::EmbeddedMember, inst, KvVorl::memberList));
}

TEST_F(NavigatorMembers, ARefusedAddCreatesNothing) {
    Lists file = Make<Lists>(KvVorl::cFile, "f.c");
    // An empty navigator has no root that a path could refer to.
    EXPECT_FALSE(group._AddMember(KvNavigator(), KvVorl::memberList, kvAppend));
    // Here the path is valid and the owner is the reason: a cFile does not take a member list,
    // whereas the mux group does.
    EXPECT_FALSE(file._AddMember(At("a"), KvVorl::memberList, kvAppend));
    // The refusal must come before the list is created, so the attribute has to be absent and not
    // merely empty.
    EXPECT_FALSE(group.GetEntityPtr()->ConstOwnAttribute(KvVorl::memberList));
    EXPECT_FALSE(file.GetEntityPtr()->ConstOwnAttribute(KvVorl::memberList));
    KvNavigator out;
    EXPECT_FALSE(group._GetMember(out, KvVorl::memberList, 0));
    EXPECT_FALSE(group._RemoveMember(At("a"), KvVorl::memberList));
    // Reading from a missing list and removing from it must not create it either.
    EXPECT_FALSE(group.GetEntityPtr()->ConstOwnAttribute(KvVorl::memberList));
}

} // namespace
} // namespace vorltest
