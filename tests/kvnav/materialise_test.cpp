// The navigator makes members and elements into entities where something is to be stored for them, walks the
// ones that exist, and removes those that hold nothing.

#include "kvnav/fixture.h"
#include "vorl/messages.h"

#include "ormlib/manager.h"

namespace vorltest {
namespace {

// Runs the navigator's creating steps, its walk by position and ReduceCompoundTree on the
// fixture's instances, and checks both the navigator and the entities below its root. A made
// member shows in three places: it is nested in its owner, entered in one of the owner's lists and
// linked to a definition. Child, Listed and LinkOf read one of these each. Plain Go steps may
// leave virtual levels, which have no entity, while the AddGo steps and AddToCurrent turn them
// into real ones. Refusals are seen through the recorder, whose answer can also decide whether a
// creation goes ahead.
class MaterialiseTest : public NavigatorTest {
protected:
    /// The number of entries of `owner`'s own list `list`; 0 where it has none.
    static std::uint32_t Listed(const KvBase& owner, JbSymbol list = KvVorl::compoundMembers) {
        JbConstAttributePtr own = owner.GetEntityPtr()->ConstOwnAttribute(list);
        return own ? own->Size() : 0;
    }
    // The result of GetDefinition is dropped on purpose: where nothing of that kind and name is
    // nested, the returned handle has no entity, and the tests check for that.
    static KvBase Child(const KvBase& owner, JbSymbol kind, const char* name) {
        KvBase child;
        owner.GetDefinition(child, kind, S(name));
        return child;
    }
    static KvBase LinkOf(const KvBase& member) {
        KvBase definition;
        member.GetInstanceOf(definition);
        return definition;
    }
};

TEST_F(MaterialiseTest, AnElementOfARealArrayIsMadeListedAndLinkedToTheArray) {
    KvNavigator nav(arr);
    ASSERT_TRUE(nav.AddGoArrayElem(2));
    KvBase element = Child(arr, KvVorl::cBase, "[2]");
    ASSERT_TRUE(element.GetEntityPtr());
    EXPECT_EQ(nav.GetCurrent(), element);
    EXPECT_FALSE(nav.IsVirtual());
    EXPECT_EQ(nav.GetKind(), KvVorl::mkArrayElem);
    // Index 2 is the last of the three elements of arr. Dimensions that are not given read as -1,
    // hence (2, -1, -1).
    EXPECT_EQ(std::make_tuple(nav.GetDim1(), nav.GetDim2(), nav.GetDim3()), std::make_tuple(2, -1, -1));
    // S has no definition for a single element, so the link goes to the array itself; a struct
    // member links to its definition in the tag instead.
    EXPECT_EQ(LinkOf(element), arr);
    KvBase listed;
    EXPECT_TRUE(arr.GetCompoundMember(listed, KvVorl::cBase, S("[2]")));
    EXPECT_EQ(listed, element);

    KvNavigator again(arr);
    ASSERT_TRUE(again.AddGoArrayElem(2));
    EXPECT_EQ(again.GetCurrent(), element);
    EXPECT_EQ(Listed(arr), 1u) << "an element that exists is not listed twice";
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

TEST_F(MaterialiseTest, AMemberBelowAVirtualElementMakesTheElementFirst) {
    KvNavigator nav(arr);
    // GoArrayElem only moves: the navigator now stands on a level without an entity, which
    // AddGoMember must make before it can nest "a" in it.
    nav.GoArrayElem(1);
    ASSERT_TRUE(nav.IsVirtual());
    ASSERT_TRUE(nav.AddGoMember(KvVorl::cBase, S("a")));
    KvBase element = Child(arr, KvVorl::cBase, "[1]");
    ASSERT_TRUE(element.GetEntityPtr());
    KvBase a = Child(element, KvVorl::cBase, "a");
    ASSERT_TRUE(a.GetEntityPtr());
    EXPECT_EQ(LinkOf(element), arr);
    EXPECT_EQ(LinkOf(a), Definition(s, "a"));
    EXPECT_EQ(Listed(arr), 1u);
    EXPECT_EQ(Listed(element), 1u);
    // The levels are arr, [1] and a. The one that was virtual is replaced in place, so the size
    // grows by the new member only.
    EXPECT_EQ(nav.Size(), 3u);
    EXPECT_EQ(nav.GetRealLevels(), 3u);
    EXPECT_EQ(nav.GetElem(1), element);
    EXPECT_EQ(nav.GetCurrent(), a);
    // A navigator built from the entity alone has to retrace the owners up to arr and arrive at
    // the same path.
    KvNavigator rebuilt(a);
    EXPECT_TRUE(rebuilt == nav);
}

TEST_F(MaterialiseTest, AnEntityNestedButNotListedIsListedAgainRatherThanMadeTwice) {
    // Nested puts the entity below its owner but neither lists nor links it. The AddGo steps must
    // complete this half-made state with the same entity.
    KvBase element = Nested(arr, KvVorl::cBase, "[0]");
    KvBase a = Nested(inst, KvVorl::cBase, "a");
    KvNavigator nav(arr);
    ASSERT_TRUE(nav.AddGoArrayElem(0));
    EXPECT_EQ(nav.GetCurrent(), element);
    EXPECT_EQ(LinkOf(element), arr);
    EXPECT_EQ(Listed(arr), 1u);
    KvNavigator member(inst);
    ASSERT_TRUE(member.AddGoMember(KvVorl::cBase, S("a")));
    EXPECT_EQ(member.GetCurrent(), a);
    EXPECT_EQ(LinkOf(a), Definition(s, "a"));
}

TEST_F(MaterialiseTest, AToCurrentMakesEveryVirtualLevel) {
    KvNavigator nav(arr);
    nav.GoArrayElem(2);
    nav.GoMember(KvVorl::cBase, S("t"));
    nav.GoMember(KvVorl::cBase, S("x"));
    // Only arr is real here; [2], t and x are three virtual levels that AddToCurrent has to make
    // from the outside in, each nested in the one before.
    ASSERT_EQ(nav.GetRealLevels(), 1u);
    ASSERT_TRUE(nav.AddToCurrent());
    EXPECT_FALSE(nav.IsVirtual());
    EXPECT_EQ(nav.Size(), 4u);
    EXPECT_EQ(nav.GetCPathName(), "arr[2].t.x");
    KvBase x = nav.GetCurrent();
    EXPECT_EQ(LinkOf(x), Definition(t, "x"));
    // Level 0 is arr, 1 is [2], 2 is t and 3 is x, so the owner of x must be the entity at level
    // 2.
    EXPECT_EQ(x.GetEntityPtr()->Parent(), nav.GetElem(2).GetEntityPtr().get());
    EXPECT_TRUE(KvNavigator(x) == nav);
}

TEST_F(MaterialiseTest, OnATagTheMemberIsTheTagsOwnAndNothingIsMade) {
    KvNavigator nav(s);
    ASSERT_TRUE(nav.AddGoMember(KvVorl::cBase, S("a")));
    EXPECT_EQ(nav.GetKind(), KvVorl::mkTagMember);
    // A tag already owns its member definitions, so the step lands on the definition of "a" and
    // the tag's compound list stays empty.
    EXPECT_EQ(nav.GetCurrent(), Definition(s, "a"));
    EXPECT_EQ(Listed(s), 0u);
}

TEST_F(MaterialiseTest, ACalibrationMemberIsListedAndLinkedToItsOwner) {
    KvNavigator nav(inst);
    ASSERT_TRUE(nav.AddGoCalMember(KvVorl::cBase, S("c")));
    KvBase c = Child(inst, KvVorl::cBase, "c");
    ASSERT_TRUE(c.GetEntityPtr());
    EXPECT_EQ(nav.GetKind(), KvVorl::mkCalMember);
    // S defines no member "c", so there is no definition to link to and the owner takes that
    // place. The entry goes into calMembers and must not show up among the compound members.
    EXPECT_EQ(LinkOf(c), inst);
    EXPECT_EQ(Listed(inst, KvVorl::calMembers), 1u);
    EXPECT_EQ(Listed(inst), 0u);
    KvNavigator again(inst);
    ASSERT_TRUE(again.AddGoCalMember(KvVorl::cBase, S("c")));
    EXPECT_EQ(Listed(inst, KvVorl::calMembers), 1u);
}

TEST_F(MaterialiseTest, AnInheritedListKeepsItsEntriesWhenOneIsAdded) {
    KvBase model = InstanceOf(s, "model");
    KvBase kept = Materialise(model, "t", Definition(s, "t"));
    // From here inst sees the model's list through its template, without having one of its own.
    inst.SetTemplate(model);
    KvNavigator nav(inst);
    ASSERT_TRUE(nav.AddGoMember(KvVorl::cBase, S("a")));
    KvBase seen;
    EXPECT_TRUE(inst.GetCompoundMember(seen, KvVorl::cBase, S("t"))) << "the template's entry is still seen";
    EXPECT_EQ(seen, kept);
    // The own list must take over the inherited t before a is added, which makes 2. With a alone
    // it would count 1 and t would no longer be seen.
    EXPECT_EQ(Listed(inst), 2u);
}

TEST_F(MaterialiseTest, ARefusedCreationLeavesTheNavigatorAndTheTypeAsTheyWere) {
    // A parameter holds array elements only: a member of one cannot be made, and nothing may then be written
    // into the member definition that the virtual level stands on.
    KvBase par = Top(KvVorl::parameter, "par");
    par.SetType(s);
    KvNavigator nav(par);
    ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("t")));
    const KvNavigator before = nav;
    EXPECT_FALSE(nav.AddGoMember(KvVorl::cBase, S("x")));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{4006}) << recorder.All();
    // The message names t and not x: the levels are made from the outside in, and t is the first
    // one the parameter refuses.
    EXPECT_NE(recorder.All().find("create (local) entity cBase t"), std::string::npos) << recorder.All();
    EXPECT_TRUE(nav == before);
    EXPECT_EQ(nav.GetRealLevels(), 1u);
    KvBase definition = Definition(s, "t");
    EXPECT_EQ(Listed(definition), 0u);
    EXPECT_FALSE(Child(definition, KvVorl::cBase, "x").GetEntityPtr());
    EXPECT_FALSE(Child(par, KvVorl::cBase, "t").GetEntityPtr());

    recorder.Clear();
    KvNavigator element(par);
    element.GoArrayElem(1);
    EXPECT_FALSE(element.AddGoCalMember(KvVorl::cBase, S("c"))) << "the element is made, its member is refused";
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{4006}) << recorder.All();
    // The element of a parameter is itself of kind parameter, since an element takes the kind of
    // its owner.
    EXPECT_TRUE(Child(par, KvVorl::parameter, "[1]").GetEntityPtr());
    // The element made on the way is kept although the call fails, so the navigator ends on a real
    // level: par and [1].
    EXPECT_EQ(element.Size(), 2u);
    EXPECT_FALSE(element.IsVirtual());
}

TEST_F(MaterialiseTest, AReadOnlyOwnerIsReportedAndItsAnswerDecides) {
    JbUnit* unit = inst.GetEntityPtr()->DefaultUnit();
    ASSERT_TRUE(unit);
    // The first argument holds the flags to set and the second those to clear, as the reversed
    // call at the end shows.
    unit->SetFlags(JbUnit::flagReadOnly, 0);
    struct Case {
        int answer;
        bool made;
    };
    // The refused case has to run first: once the warning case has made "a", the check that it
    // does not exist could not hold any more.
    for (const Case& c : {Case{jbError, false}, Case{jbWarning, true}}) {
        recorder.Clear();
        recorder.answer = c.answer;
        KvNavigator nav(inst);
        EXPECT_EQ(nav.AddGoMember(KvVorl::cBase, S("a")), c.made) << c.answer;
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{1912}) << recorder.All();
        EXPECT_EQ(nav.Size(), c.made ? 2u : 1u);
        EXPECT_EQ(Child(inst, KvVorl::cBase, "a").GetEntityPtr() != nullptr, c.made);
    }
    unit->SetFlags(0, JbUnit::flagReadOnly);
}

TEST_F(MaterialiseTest, AnElementWithoutAFirstIndexIsNeverMade) {
    KvNavigator nav(arr);
    EXPECT_FALSE(nav.AddGoArrayElem(-1));
    EXPECT_EQ(nav.Size(), 1u);
    // Taking the step first and asking AddToCurrent to make it afterwards must fail just like the
    // direct call.
    nav.GoArrayElem(-1);
    EXPECT_FALSE(nav.AddToCurrent());
    EXPECT_EQ(Listed(arr), 0u);
    EXPECT_EQ(arr.GetEntityPtr()->EntitySize(), 0u);
}

TEST_F(MaterialiseTest, AddGoPathMakesWhatThePathNames) {
    KvBase grid = Definition(s, "grid");
    KvNavigator nav(arr);
    // Index 2 selects the element of arr, then comes the member grid, and the adjoining indices 3
    // and 4 together select one element of the 4 by 5 array, the last one.
    nav.AddGoPath(Path({Index(2), Member(grid), Index(3), Index(4)}));
    EXPECT_EQ(nav.GetCPathName(), "arr[2].grid[3][4]");
    EXPECT_FALSE(nav.IsVirtual());
    // Both indices form a single entity named "[3][4]", not a "[4]" nested in a "[3]".
    KvBase element = Child(Child(Child(arr, KvVorl::cBase, "[2]"), KvVorl::cBase, "grid"), KvVorl::cBase, "[3][4]");
    ASSERT_TRUE(element.GetEntityPtr());
    EXPECT_EQ(nav.GetCurrent(), element);

    KvNavigator faulty(arr);
    faulty.AddGoPath(Path({Index(5)}));
    // AddGoPath returns nothing that is checked here, so the size shows that the navigator stayed
    // on arr, whose indices end at 2.
    EXPECT_EQ(faulty.Size(), 1u) << "an index beyond the array is not made";
    EXPECT_FALSE(Child(arr, KvVorl::cBase, "[5]").GetEntityPtr());
}

TEST_F(MaterialiseTest, TheExistingMembersAreWalkedByPosition) {
    KvBase element = Materialise(arr, "[1][2]", arr);
    KvBase member = Materialise(inst, "t", Definition(s, "t"));
    KvNavigator nav(arr);
    EXPECT_EQ(nav.GetCompoundMemberSize(), 1u);
    ASSERT_TRUE(nav.GoCompoundMember(0));
    EXPECT_EQ(nav.GetKind(), KvVorl::mkArrayElem);
    // Materialise stores no indices apart from the name, so they are read back from it: "[1][2]"
    // gives 1 and 2, and the third stays -1.
    EXPECT_EQ(std::make_tuple(nav.GetDim1(), nav.GetDim2(), nav.GetDim3()), std::make_tuple(1, 2, -1));
    EXPECT_EQ(nav.GetCurrent(), element);
    KvNavigator byName(inst);
    ASSERT_TRUE(byName.GoCompoundMember(0));
    EXPECT_EQ(byName.GetKind(), KvVorl::mkCompoundMember);
    EXPECT_EQ(byName.GetRealLevels(), 2u);
    EXPECT_EQ(byName.GetCurrent(), member);

    EXPECT_TRUE(recorder.Ids().empty());
    // The navigator now stands on t, which has no members, so position 0 is already past the end.
    // The step is reported and the navigator does not move.
    EXPECT_FALSE(byName.GoCompoundMember(0));
    EXPECT_EQ(byName.Size(), 2u);
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{1010});
    EXPECT_NE(recorder.All().find("a compound member does not exist"), std::string::npos);
}

TEST_F(MaterialiseTest, OnAVirtualLevelNoMemberCounts) {
    Materialise(inst, "t", Definition(s, "t"));
    KvNavigator nav(arr);
    nav.GoArrayElem(0);
    EXPECT_EQ(nav.GetCompoundMemberSize(), 0u);
    // Assigning an entity restarts the navigator there and drops the levels it had.
    nav = inst;
    nav.GoMember(KvVorl::cBase, S("a"));
    EXPECT_TRUE(nav.IsVirtual());
    // The count is 0 although inst, one level up, lists t: entries of the owner must not be taken
    // for those of the virtual member.
    EXPECT_EQ(nav.GetCompoundMemberSize(), 0u);
    EXPECT_EQ(KvNavigator(inst).GetCompoundMemberSize(), 1u);
}

// ---------------------------------------------------------------------------------------------------------------
// Reduction

TEST_F(MaterialiseTest, ReducingRemovesEveryMemberThatHoldsNothing) {
    Materialise(inst, "a", Definition(s, "a"));
    Materialise(inst, "grid", Definition(s, "grid"));
    KvBase t1 = Materialise(inst, "t", Definition(s, "t"));
    Materialise(t1, "x", Definition(t, "x"));
    KvNavigator nav(inst);
    nav.GoMember(KvVorl::cBase, S("t"));
    // The navigator stands on t, yet a and grid beside it go as well, so the reduction covers the
    // whole instance. t holds nothing only once x is gone, so inner members have to be removed
    // first. The navigator falls back to inst, the level that still exists.
    nav.ReduceCompoundTree();
    EXPECT_EQ(nav.Size(), 1u);
    EXPECT_EQ(Listed(inst), 0u);
    EXPECT_EQ(inst.GetEntityPtr()->EntitySize(), 0u);
    EXPECT_TRUE(recorder.Ids().empty());
}

TEST_F(MaterialiseTest, AMemberHoldingAValueIsKeptWithEveryMemberAroundIt) {
    KvBase element = Materialise(arr, "[1]", arr);
    KvBase t1 = Materialise(element, "t", Definition(s, "t"));
    KvBase x = Materialise(t1, "x", Definition(t, "x"));
    // The offset is the only value stored in the tree. It keeps x, and with it t and [1], which
    // lead to x, while a and [0] are removed.
    x.SetByteOffset(2);
    KvBase emptyA = Materialise(element, "a", Definition(s, "a"));
    Materialise(arr, "[0]", arr);
    KvNavigator(arr).ReduceCompoundTree();
    EXPECT_EQ(Listed(arr), 1u);
    EXPECT_EQ(Child(arr, KvVorl::cBase, "[1]"), element);
    EXPECT_FALSE(Child(arr, KvVorl::cBase, "[0]").GetEntityPtr());
    EXPECT_EQ(Listed(element), 1u);
    EXPECT_FALSE(Child(element, KvVorl::cBase, "a").GetEntityPtr());
    EXPECT_EQ(Child(t1, KvVorl::cBase, "x"), x);
}

TEST_F(MaterialiseTest, ReducingCreatesNoListAndLeavesEntriesThatLieElsewhere) {
    KvNavigator(inst).ReduceCompoundTree();
    // A null pointer means that the list does not exist at all, which is stricter than an empty
    // list.
    EXPECT_FALSE(inst.GetEntityPtr()->ConstOwnAttribute(KvVorl::compoundMembers));
    // An entry that names an entity of another owner is not this one's to remove, and walking it could lead
    // back here.
    KvBase other = InstanceOf(s, "other");
    KvBase foreign = Materialise(other, "a", Definition(s, "a"));
    inst.GetCompoundMembers().AddBase(foreign);
    other.GetCompoundMembers().AddBase(inst);
    KvNavigator(inst).ReduceCompoundTree();
    // The foreign member holds nothing either, so it would have been removed if it were nested in
    // inst. Both the entry and the entity stay.
    EXPECT_EQ(Listed(inst), 1u);
    EXPECT_TRUE(foreign.IsValid());
}

} // namespace
} // namespace vorltest
