// The navigator: levels built from entities, moves, member paths, removal of empty members, messages and names.

#include "kvnav/fixture.h"
#include "vorl/cal.h"
#include "vorl/instr.h"
#include "vorl/layout.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/project.h"

#include <string>
#include <tuple>
#include <vector>

namespace vorltest {
namespace {

// A navigator is a list of levels with the root at index 0. Built from a top-level entity it holds
// one level, so current and root are the same entity. The dimensions read -1 because the level is
// no array element; -1 marks an index that is not used.
TEST_F(NavigatorTest, ATopLevelInstanceGivesOneRealRootLevel) {
    KvNavigator nav(inst);
    EXPECT_EQ(nav.Size(), 1u);
    EXPECT_FALSE(nav.IsVirtual());
    EXPECT_EQ(nav.GetKind(), KvVorl::mkRoot);
    EXPECT_EQ(nav.GetCurrent(), nav.GetRoot());
    EXPECT_EQ(nav.GetRoot(), inst);
    EXPECT_EQ(std::make_tuple(nav.GetDim1(), nav.GetDim2(), nav.GetDim3()), std::make_tuple(-1, -1, -1));
    EXPECT_EQ(KvNavigator().Size(), 0u);
}

// The instance has no copy of the member, so GoMember resolves it through the type and adds a
// virtual level. Size counts that level while GetRealLevels stays at 1, and the value getters
// start from the last real level, here the instance.
TEST_F(NavigatorTest, AMemberOnlyInTheTypeIsVirtualAndTheGettersAskTheDeepestRealLevel) {
    // Instance and definition get opposite flags, so the answer shows which of the two was asked.
    inst.SetIsStatic(true);
    KvBase a = Definition(s, "a");
    a.SetIsStatic(false);
    KvNavigator nav(inst);
    ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("a")));
    EXPECT_TRUE(nav.IsVirtual());
    EXPECT_EQ(nav.Size(), 2u);
    EXPECT_EQ(nav.GetRealLevels(), 1u);
    EXPECT_EQ(nav.GetCurrent(), a);
    EXPECT_EQ(nav.GetKind(), KvVorl::mkCompoundMember);
    bool on = false;
    ASSERT_TRUE(nav.GetSemIsStatic(on));
    EXPECT_TRUE(on) << "answered for the member definition, not for the instance";
    bool bad = true;
    // Without levels this getter returns false instead of raising, unlike GetCurrent and the Go
    // methods on an empty navigator.
    EXPECT_FALSE(KvNavigator().GetSemIsStatic(bad));
}

TEST_F(NavigatorTest, TheDeepestRealLevelAnswersForModifierRegionAndFiles) {
    KvMemRegion ram = Make<KvMemRegion>(KvVorl::memRegion, "RAM");
    KvCFile header = Make<KvCFile>(KvVorl::cFile, "inst.h"), source = Make<KvCFile>(KvVorl::cFile, "inst.c");
    inst.SetModifier(S("far"));
    inst.SetMemoryRegion(ram);
    inst.SetDeclFile(header);
    inst.SetDefFile(source);
    KvBase a = Definition(s, "a");
    // Modifier and definition file are set on both entities with different values, so these two
    // show which entity wins. The region and the declaration file exist on the instance alone and
    // show that its values are found from the virtual level.
    a.SetModifier(S("near"));
    a.SetDefFile(Make<KvCFile>(KvVorl::cFile, "a.c"));

    KvNavigator nav(inst);
    ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("a")));
    ASSERT_TRUE(nav.IsVirtual());
    JbSymbol modifier;
    KvMemRegion region;
    KvCFile decl, def;
    EXPECT_TRUE(nav.GetSemModifier(modifier));
    EXPECT_TRUE(nav.GetSemMemoryRegion(region));
    EXPECT_TRUE(nav.GetSemDeclFile(decl));
    EXPECT_TRUE(nav.GetSemDefFile(def));
    EXPECT_EQ(modifier, S("far"));
    EXPECT_EQ(region, ram);
    EXPECT_EQ(decl, header);
    EXPECT_EQ(def, source);

    // An empty navigator has no entity to ask, so each of these getters reports failure through
    // its return value.
    KvNavigator none;
    EXPECT_FALSE(none.GetSemModifier(modifier));
    EXPECT_FALSE(none.GetSemMemoryRegion(region));
    EXPECT_FALSE(none.GetSemDeclFile(decl));
    EXPECT_FALSE(none.GetSemDefFile(def));
}

// The list is stored on the entity and can be read there, but the navigator's getter of the same
// name answers false wherever it stands, even on the entity that owns the list.
TEST_F(NavigatorTest, AnEditorListIsAskedOfTheEntityNotOfAPosition) {
    KvOnline m = Make<KvOnline>(KvVorl::online, "m");
    KvEditorList list = Make<KvEditorList>(KvVorl::editorList, "list");
    m.AddSemEditorList(list, kvAppend);
    KvEditorListArray lists;
    ASSERT_TRUE(m.GetSemEditorList(lists)) << "the entity has its list";
    // The mode starts with a known word and the list wrapper keeps its one entry from the
    // successful call above, so a write to either output by a failing call would show.
    KvIMode mode(KvIMode::readOnly);
    for (const KvNavigator& nav : {KvNavigator(m), KvNavigator(inst), KvNavigator()}) {
        EXPECT_FALSE(nav.GetSemEditorList(lists, &mode));
        EXPECT_EQ(lists.Size(), 1u) << "the wrapper stays as it was";
        EXPECT_EQ(mode.Word(), KvIMode::readOnly);
    }
}

TEST_F(NavigatorTest, AMaterialisedMemberIsRealUntilItIsRemoved) {
    KvBase a = Definition(s, "a");
    KvBase local = Materialise(inst, "a", a);
    KvNavigator nav(inst);
    ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("a")));
    EXPECT_FALSE(nav.IsVirtual());
    EXPECT_EQ(nav.GetCurrent(), local);

    // The copy is taken out of the definitions of the instance and its list of compound members is
    // emptied too. The navigator still holds the level it found before, so Refresh has to look the
    // name up again; it then finds the type's definition and the level turns virtual.
    inst.RemoveDefinition(KvVorl::cBase, S("a"));
    inst.GetCompoundMembers().RemoveAll();
    nav.Refresh();
    EXPECT_TRUE(nav.IsVirtual());
    EXPECT_EQ(nav.GetCurrent(), a);
}

// An element without an entity of its own keeps the array as its current entity and adds just the
// indices. The member below it is then found through the array's type, which gives three levels of
// which one is real.
TEST_F(NavigatorTest, AnElementNeverCreatedIsVirtualOnTheArrayAndMembersBelowResolveThroughItsType) {
    KvNavigator nav(arr);
    nav.GoArrayElem(2);
    EXPECT_TRUE(nav.IsVirtual());
    EXPECT_EQ(nav.GetCurrent(), arr);
    EXPECT_EQ(std::make_tuple(nav.GetDim1(), nav.GetDim2(), nav.GetDim3()), std::make_tuple(2, -1, -1));
    ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("a")));
    EXPECT_EQ(nav.GetCurrent(), Definition(s, "a"));
    EXPECT_EQ(nav.Size(), 3u);
    EXPECT_EQ(nav.GetRealLevels(), 1u);

    // An element becomes real by an entity whose name is its index text. GoArrayElem(1) finds the
    // one named [1] under the array and makes it the current entity.
    KvBase element = Materialise(arr, "[1]", arr);
    KvNavigator real(arr);
    real.GoArrayElem(1);
    EXPECT_FALSE(real.IsVirtual());
    EXPECT_EQ(real.GetCurrent(), element);
}

// A navigator built from a nested entity rebuilds the levels from the outermost container down to
// that entity. The entity's name and the kind of its container decide the level: index text gives
// an element, a member of an instance a compound member, a member of a tag a tag member.
TEST_F(NavigatorTest, AnEntityNamedByIndicesGivesAnElementLevelBelowItsContainers) {
    KvBase t1 = Materialise(inst, "t", Definition(s, "t"));
    KvBase element = Materialise(grid2, "[3][1]", grid2);
    KvNavigator nav(element);
    ASSERT_EQ(nav.Size(), 2u);
    EXPECT_FALSE(nav.IsVirtual());
    EXPECT_EQ(nav.GetRoot(), grid2);
    EXPECT_EQ(nav.GetKind(1), KvVorl::mkArrayElem);
    EXPECT_EQ(std::make_tuple(nav.GetDim1(), nav.GetDim2(), nav.GetDim3()), std::make_tuple(3, 1, -1));

    // A name without brackets gives a member level. Both levels count as real because the instance
    // holds this copy itself.
    KvNavigator member(t1);
    ASSERT_EQ(member.Size(), 2u);
    EXPECT_EQ(member.GetKind(), KvVorl::mkCompoundMember);
    EXPECT_EQ(member.GetRealLevels(), 2u);

    // The container here is the tag and not an instance, so the tag is the root and the level has
    // the kind for tag members.
    KvBase x = Definition(t, "x");
    KvNavigator tagMember(x);
    ASSERT_EQ(tagMember.Size(), 2u);
    EXPECT_EQ(tagMember.GetKind(), KvVorl::mkTagMember);
    EXPECT_EQ(tagMember.GetRoot(), t);
}

// The constructor reads the indices out of the entity's name. Reading stops after the third index
// or at the first bracket that is not closed, and what was read up to there counts.
TEST_F(NavigatorTest, ElementNamesGiveAtMostThreeIndicesAndAnUnclosedBracketEndsThem) {
    struct Case {
        const char* name;
        KvVorl::memberKind kind;
        std::int32_t d1, d2, d3;
    };
    // For [1][2][3][4] the fourth index is dropped, giving 1, 2, 3. For [5][6 the second bracket
    // is open, so just 5 is left. For [8 there is no complete index, so the entity is taken as an
    // ordinary member and the dimensions stay -1.
    for (const Case& c :
         {Case{"[7]", KvVorl::mkArrayElem, 7, -1, -1}, Case{"[1][2][3][4]", KvVorl::mkArrayElem, 1, 2, 3},
          Case{"[5][6", KvVorl::mkArrayElem, 5, -1, -1}, Case{"[8", KvVorl::mkCompoundMember, -1, -1, -1}}) {
        KvBase element = Materialise(grid2, c.name, grid2);
        KvNavigator nav(element);
        ASSERT_EQ(nav.Size(), 2u) << c.name;
        EXPECT_EQ(nav.GetKind(), c.kind) << c.name;
        EXPECT_EQ(std::make_tuple(nav.GetDim1(), nav.GetDim2(), nav.GetDim3()), std::make_tuple(c.d1, c.d2, c.d3))
            << c.name;
    }
}

// Reading a level that does not exist, or moving down from an empty navigator, raises. That holds
// for an index past the last level too: this navigator on the instance has level 0 alone, so 1 and
// 7 both raise.
TEST_F(NavigatorTest, ALevelThatIsNotThereRaisesAsAnEmptyHandleDoes) {
    KvNavigator empty;
    EXPECT_THROW_PTR(empty.GetCurrent(), JbNullPointerException);
    EXPECT_THROW_PTR(empty.GoMember(KvVorl::cBase, S("a")), JbNullPointerException);
    EXPECT_THROW_PTR(empty.GoArrayElem(1), JbNullPointerException);
    EXPECT_THROW_PTR(empty.GetCPathName(), JbNullPointerException);
    EXPECT_THROW_PTR(empty.GetRepName(), JbNullPointerException);
    KvNavigator nav(inst);
    EXPECT_THROW_PTR(nav.GetElem(1), JbNullPointerException);
    EXPECT_THROW_PTR(nav.GetKind(7), JbNullPointerException);
    // Going up is different: with no levels, GoParent and RemoveGoRoot do nothing, so callers need
    // no check before them.
    empty.GoParent();
    empty.RemoveGoRoot(true);
    EXPECT_EQ(empty.Size(), 0u);
}

// The entity lies inside the instance but is not entered in its member lists, so no level can be
// made for it. The navigator stops at the container without a message, and a caller that needs the
// entity itself must compare GetCurrent with it.
TEST_F(NavigatorTest, AnEntityThatIsNoListedMemberLeavesTheNavigatorOnItsParent) {
    KvBase stray = Nested(inst, KvVorl::cBase, "stray");
    KvNavigator nav(stray);
    EXPECT_EQ(nav.Size(), 1u);
    EXPECT_EQ(nav.GetCurrent(), inst);
    EXPECT_TRUE(recorder.Ids().empty());
}

// Levels are not shared between copies. After GoParent the copy has two levels, while the first
// navigator keeps its three and its indices.
TEST_F(NavigatorTest, CopiesCompareEqualAndMoveOnTheirOwn) {
    KvNavigator nav(inst);
    nav.GoMember(KvVorl::cBase, S("grid"));
    nav.GoArrayElem(1, 2);
    KvNavigator copy = nav;
    EXPECT_TRUE(copy == nav);
    copy.GoParent();
    EXPECT_TRUE(copy != nav);
    EXPECT_EQ(nav.Size(), 3u);
    EXPECT_EQ(nav.GetDim2(), 2);
    // Assignment brings the copy back to the same position. After the moves that follow, its last
    // level has 3 as second index where the other navigator has 2, so the two differ again.
    copy = nav;
    copy.GoArrayElem(1, 3);
    copy.GoParent();
    copy.GoArrayElem(1, 3);
    EXPECT_FALSE(copy == nav);
}

// Equality is about the position and not about what it resolves to: a level that holds the
// definition equals one that holds the instance's copy when the names lead to the same place.
TEST_F(NavigatorTest, AVirtualMemberEqualsTheMaterialisedOneOfTheSameName) {
    KvNavigator virtualNav(inst);
    virtualNav.GoMember(KvVorl::cBase, S("a"));
    // The copy is made after the first navigator has taken its level. That navigator is not
    // refreshed, so it stays virtual and the comparison really mixes both sorts.
    Materialise(inst, "a", Definition(s, "a"));
    KvNavigator realNav(inst);
    realNav.GoMember(KvVorl::cBase, S("a"));
    EXPECT_TRUE(virtualNav.IsVirtual());
    EXPECT_FALSE(realNav.IsVirtual());
    EXPECT_TRUE(virtualNav == realNav);
}

// The count of real levels may not exceed the number of levels. Here two of three are real, since
// x has no copy; GoBackTo(1) keeps level 1 as the last, which leaves size 2, and GoRoot has to
// lower the real count to 1 as well.
TEST_F(NavigatorTest, GoingUpShrinksTheRealLevels) {
    KvBase t1 = Materialise(inst, "t", Definition(s, "t"));
    KvNavigator nav(t1);
    nav.GoMember(KvVorl::cBase, S("x"));
    EXPECT_EQ(nav.GetRealLevels(), 2u);
    EXPECT_EQ(nav.Size(), 3u);
    nav.GoBackTo(1);
    EXPECT_EQ(nav.Size(), 2u);
    EXPECT_FALSE(nav.IsVirtual());
    nav.GoRoot();
    EXPECT_EQ(nav.Size(), 1u);
    EXPECT_EQ(nav.GetRealLevels(), 1u);
}

// The third argument suppresses the report. Without it a failed move records message 1010 with the
// source path, the call and its arguments. In either case the result is false and the navigator
// stays where it was.
TEST_F(NavigatorTest, AMemberNotFoundIsAnAssertionUnlessQuiet) {
    KvNavigator nav(inst);
    EXPECT_FALSE(nav.GoMember(KvVorl::cBase, S("nothing"), true));
    EXPECT_TRUE(recorder.Ids().empty());
    EXPECT_FALSE(nav.GoMember(KvVorl::cBase, S("nothing")));
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{1010});
    EXPECT_NE(recorder.messages[0].text.find("src/base/kvnav"), std::string::npos) << recorder.All();
    EXPECT_NE(recorder.messages[0].text.find(": GoMember(cBase,nothing) -> member not found in type tree"),
              std::string::npos)
        << recorder.All();
    EXPECT_EQ(nav.Size(), 1u);
    // The name exists as a compound member, but these two moves look in the lists of calibration
    // members and tag members. Each reports the miss with its own text.
    recorder.Clear();
    EXPECT_FALSE(nav.GoCalMember(KvVorl::cBase, S("a")));
    EXPECT_FALSE(nav.GoTagMember(KvVorl::cBase, S("a")));
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_NE(recorder.messages[0].text.find("calMember does not exist"), std::string::npos);
    EXPECT_NE(recorder.messages[1].text.find("cTag member does not exist"), std::string::npos);
}

// A calibration member is an entity in the instance's own list, so the level that leads to it is
// real. Going down by name and building from the entity must give the same position.
TEST_F(NavigatorTest, ACalibrationMemberIsAlwaysReal) {
    KvBase cal = Nested(inst, KvVorl::cBase, "c");
    inst.GetCalMembers().AddBase(cal);
    KvNavigator nav(inst);
    ASSERT_TRUE(nav.GoCalMember(KvVorl::cBase, S("c")));
    EXPECT_EQ(nav.GetKind(), KvVorl::mkCalMember);
    EXPECT_FALSE(nav.IsVirtual());
    KvNavigator built(cal);
    EXPECT_TRUE(built == nav);
}

// ---------------------------------------------------------------------------------------------------------------
// Member paths

TEST_F(NavigatorTest, AWrittenPathLeadsBackToTheSamePosition) {
    // Element 2 and its member t get entities while x below them does not, so the positions mix
    // real and virtual levels. The grid position through element 0 has no entity below the root.
    // Comparing real levels later shows that a path also finds the existing entities again.
    KvBase element = Materialise(arr, "[2]", arr);
    Materialise(element, "t", Definition(s, "t"));
    std::vector<KvNavigator> positions;
    KvNavigator nav(arr);
    positions.push_back(nav);
    nav.GoArrayElem(2);
    positions.push_back(nav);
    nav.GoMember(KvVorl::cBase, S("t"));
    positions.push_back(nav);
    nav.GoMember(KvVorl::cBase, S("x"));
    positions.push_back(nav);
    KvNavigator grid(arr);
    grid.GoArrayElem(0);
    grid.GoMember(KvVorl::cBase, S("grid"));
    grid.GoArrayElem(3, 4);
    positions.push_back(grid);
    for (const KvNavigator& at : positions) {
        // SetMemberPath writes the levels below the root, so the path has to be walked from the
        // same root. The constructor and CheckPath are two ways to do that and must end at the
        // same place.
        KvMemberPath walk = Path({});
        at.SetMemberPath(walk);
        KvNavigator back(arr, walk);
        EXPECT_TRUE(back == at) << at.GetCPathName() << " came back as " << back.GetCPathName();
        EXPECT_EQ(back.GetRealLevels(), at.GetRealLevels()) << at.GetCPathName();
        KvNavigator checked(arr);
        EXPECT_TRUE(checked.CheckPath(walk, "ref"));
        EXPECT_TRUE(checked == at);
    }
    // The path starts with a leftover index. A navigator on its root has nothing to write, yet the
    // old step must go, or a later walk would follow it.
    KvMemberPath walk = Path({Index(9)});
    KvNavigator(arr).SetMemberPath(walk);
    EXPECT_EQ(walk.Size(), 0u);
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

// The step in the path is the type's definition and not the instance's copy, so the path does not
// depend on which members have copies.
TEST_F(NavigatorTest, AMaterialisedMemberIsWrittenAsItsDefinition) {
    KvBase a = Definition(s, "a");
    Materialise(inst, "a", a);
    KvNavigator nav(inst);
    nav.GoMember(KvVorl::cBase, S("a"));
    KvMemberPath walk = Path({});
    nav.SetMemberPath(walk);
    ASSERT_EQ(walk.Size(), 1u);
    EXPECT_EQ(walk.GetBase(0), a);
}

TEST_F(NavigatorTest, CheckPathReportsEachFaultAndStopsWhereItWasFound) {
    KvBase grid = Definition(s, "grid");
    KvBase x = Definition(t, "x");
    // An instance of an enum has a tag as its type but no members to step into, which is the case
    // for message 2053.
    KvBase u = Top(KvVorl::cTag, "U");
    u.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_enum);
    KvBase e = InstanceOf(u, "e");
    // The size is the number of levels left after the failed check, so it tells how far the path
    // was followed. A null text means that the ids alone are compared.
    struct Case {
        const char* what;
        KvBase root;
        std::vector<std::tuple<int, KvBase>> steps;
        std::vector<std::uint32_t> ids;
        std::uint32_t size;
        const char* text;
    };
    // The grid has 4 by 5 elements. In inst.grid[1][7] the second index may be 4 at most, and the
    // message counts it as index 2, while the text for a negative index counts from 0. An index on
    // something that is no array is reported as a wrong number of indices. With both faults in one
    // path the wrong number is reported before the index that is too big.
    const std::vector<Case> cases = {
        {"too big",
         inst,
         {Member(grid), Index(1), Index(7)},
         {2050},
         2,
         "ref: reference to cBase variable inst.grid...: index 2 is too big (7 max allowed 4)"},
        {"three indices",
         inst,
         {Member(grid), Index(1), Index(2), Index(3)},
         {2051},
         2,
         "ref: reference to cBase variable inst.grid...: has  3 instead of 2 array indices"},
        {"both", inst, {Member(grid), Index(4), Index(2), Index(3)}, {2051, 2050}, 2, nullptr},
        {"negative",
         arr,
         {Index(-1), Member(grid)},
         {2049},
         1,
         "ref: reference to struct variable arr...: 0. array index value -1 < 0"},
        {"not a member",
         inst,
         {Member(x)},
         {2052},
         1,
         "ref: reference to struct variable inst...: 'cBase variable T.x' is not a member of struct variable inst"},
        {"not a structure",
         e,
         {Member(x)},
         {2053},
         1,
         "ref: reference to enum variable e...: 'enum variable e' is not a structure type"},
        {"no array", inst, {Index(0)}, {2051}, 1, nullptr},
    };
    for (const Case& c : cases) {
        recorder.Clear();
        KvNavigator nav(c.root);
        // The navigator is moved to a member first, since CheckPath must start again from the root
        // and not from the current level. The move is quiet because the enum instance has no such
        // member and would add a message of its own.
        nav.GoMember(KvVorl::cBase, S("a"), true);
        EXPECT_FALSE(nav.CheckPath(Path(c.steps), "ref")) << c.what;
        EXPECT_EQ(recorder.Ids(), c.ids) << c.what << "\n" << recorder.All();
        EXPECT_EQ(nav.Size(), c.size) << c.what;
        // The comparison of ids does not end the test when it fails, so the list is checked for
        // being empty before its first message is read.
        if (c.text && !recorder.messages.empty()) {
            EXPECT_NE(recorder.messages[0].text.find(c.text), std::string::npos) << recorder.All();
        }
    }
}

// The same step gives a compound member when the walk starts at an instance of the union and a tag
// member when it starts at the union's tag.
TEST_F(NavigatorTest, AUnionMemberIsFollowedLikeAStructMember) {
    KvBase u = Struct("V", "v", intType);
    u.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_union);
    KvBase w = InstanceOf(u, "w");
    KvNavigator nav(w);
    EXPECT_TRUE(nav.CheckPath(Path({Member(Definition(u, "v"))}), "ref")) << recorder.All();
    EXPECT_EQ(nav.Size(), 2u);
    KvNavigator tag(u);
    EXPECT_TRUE(tag.CheckPath(Path({Member(Definition(u, "v"))}), "ref"));
    EXPECT_EQ(tag.GetKind(), KvVorl::mkTagMember);
}

// GoPath does not report to the user as CheckPath does. A negative index gives the internal
// message 1010, and the navigator stays on the array.
TEST_F(NavigatorTest, GoPathReportsANegativeIndexAsAnAssertionOnly) {
    KvNavigator nav(arr);
    nav.GoPath(Path({Index(-2)}));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{1010});
    EXPECT_NE(recorder.All().find("index in path is negativ"), std::string::npos);
    EXPECT_EQ(nav.Size(), 1u);
    recorder.Clear();
    // An index beyond the array is dropped without a message, so the size is what tells the caller
    // that the path was not followed to its end.
    KvNavigator quiet(arr, Path({Index(7)}));
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
    EXPECT_EQ(quiet.Size(), 1u);
}

// ---------------------------------------------------------------------------------------------------------------
// Removal

TEST_F(NavigatorTest, RemovingGoesUpAndDeletesOnlyMembersThatHoldNothing) {
    KvBase a = Definition(s, "a");
    KvBase empty = Materialise(inst, "a", a);
    KvBase full = Materialise(inst, "t", Definition(s, "t"));
    // A value set on the copy itself makes it worth keeping. The other copy has none and may be
    // deleted.
    full.SetByteOffset(4);

    // The root has no parent to go to and stays as it is.
    KvNavigator root(inst);
    root.RemoveGoParent(false);
    EXPECT_EQ(root.Size(), 1u);

    // An empty copy goes as a whole: the entity is deleted, so older handles to it turn invalid,
    // and its entry leaves the member list of the instance.
    KvNavigator nav(empty);
    nav.RemoveGoParent(false);
    EXPECT_EQ(nav.Size(), 1u);
    EXPECT_FALSE(empty.IsValid());
    KvBase found;
    EXPECT_FALSE(inst.GetCompoundMember(found, KvVorl::cBase, S("a")));

    // The navigator goes up whether or not the member is deleted, so the position does not tell
    // which happened.
    KvNavigator kept(full);
    kept.RemoveGoParent(false);
    EXPECT_EQ(kept.Size(), 1u);
    EXPECT_TRUE(full.IsValid());
    EXPECT_TRUE(inst.GetCompoundMember(found, KvVorl::cBase, S("t")));

    // With true the content of the member no longer counts, and the offset is lost with it.
    KvNavigator forced(full);
    forced.RemoveGoParent(true);
    EXPECT_FALSE(full.IsValid());
    EXPECT_EQ(inst.GetCompoundMembers().Size(), 0u);
}

// Own values are not the only content. An entity nested in the copy would be deleted with it, so
// it keeps the copy alive.
TEST_F(NavigatorTest, AMemberWithANestedEntityOrAnInheritedValueIsKept) {
    KvBase t1 = Materialise(inst, "t", Definition(s, "t"));
    Nested(t1, KvVorl::cBase, "local");
    KvNavigator nav(t1);
    nav.RemoveGoParent(false);
    EXPECT_TRUE(t1.IsValid());

    // The copy sets no offset itself; it gets one through its template. That is enough to keep it
    // when removal is not forced.
    KvBase templ = CBase("templ");
    templ.SetByteOffset(8);
    KvBase a = Materialise(inst, "a", Definition(s, "a"));
    a.SetTemplate(templ);
    KvNavigator withTemplate(a);
    withTemplate.RemoveGoParent(false);
    EXPECT_TRUE(a.IsValid());
}

// The current entity of a virtual level is the definition in the type, which other instances use
// too. Even a forced removal must just go up and leave it.
TEST_F(NavigatorTest, AVirtualLevelIsOnlyLeft) {
    KvNavigator nav(inst);
    nav.GoMember(KvVorl::cBase, S("a"));
    nav.RemoveGoParent(true);
    EXPECT_EQ(nav.Size(), 1u);
    EXPECT_TRUE(Definition(s, "a").IsValid());
}

// These members are no copies of a definition, so being empty is no reason to delete them. Without
// force the navigator goes up and the entity stays.
TEST_F(NavigatorTest, TagAndCalibrationMembersGoOnlyWhenForced) {
    KvBase cal = Nested(inst, KvVorl::cBase, "c");
    inst.GetCalMembers().AddBase(cal);
    KvNavigator nav(cal);
    nav.RemoveGoParent(false);
    EXPECT_TRUE(cal.IsValid());
    // The first removal has already moved the navigator to the instance, so it is built anew on
    // the member before the forced one.
    nav = KvNavigator(cal);
    nav.RemoveGoParent(true);
    EXPECT_FALSE(cal.IsValid());
    EXPECT_EQ(inst.GetCalMembers().Size(), 0u);

    KvBase x = Definition(t, "x");
    KvNavigator tag(x);
    tag.RemoveGoParent(false);
    EXPECT_TRUE(x.IsValid());
    tag = KvNavigator(x);
    tag.RemoveGoParent(true);
    EXPECT_FALSE(x.IsValid());
    // The forced removal takes the entry out of the tag's member list as well as deleting the
    // entity.
    EXPECT_EQ(t.GetEntityPtr()->ConstAttribute(KvVorl::members)->Size(), 0u);
}

TEST_F(NavigatorTest, AForcedRemovalOfAnEntryThatLiesElsewhereRemovesTheEntryOnly) {
    // The list names an entity of another instance; the owner has a child of its own with the same key.
    KvBase other = CBase("other");
    KvBase foreign = Nested(other, KvVorl::cBase, "a");
    KvBase own = Nested(inst, KvVorl::cBase, "a");
    inst.GetCompoundMembers().AddBase(foreign);
    KvNavigator nav(inst);
    ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("a")));
    ASSERT_EQ(nav.GetCurrent(), foreign);
    // Both entities have the kind and name of the current level. A removal that looked for that
    // key below the instance would delete its own child, which the list does not name, so just the
    // entry may go.
    nav.RemoveGoParent(true);
    EXPECT_EQ(inst.GetCompoundMembers().Size(), 0u);
    EXPECT_TRUE(own.IsValid());
    EXPECT_TRUE(foreign.IsValid());
    (void)own;
}

TEST_F(NavigatorTest, AnInheritedListKeepsItsOtherEntries) {
    KvBase templ = InstanceOf(s, "templInst");
    KvBase a = Materialise(inst, "a", Definition(s, "a"));
    KvBase t1 = Materialise(inst, "t", Definition(s, "t"));
    // The list of `copy` is its template's: removing one entry must not hide the other.
    KvBase copy = InstanceOf(s, "copy");
    copy.SetTemplate(inst);
    KvNavigator nav(copy);
    ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("a")));
    ASSERT_EQ(nav.GetCurrent(), a);
    // The member was found through the template's list. After the removal the copy must no longer
    // find a but still find t, while the template keeps its list and its entity.
    nav.RemoveGoParent(true);
    KvBase found;
    EXPECT_FALSE(copy.GetCompoundMember(found, KvVorl::cBase, S("a")));
    EXPECT_TRUE(copy.GetCompoundMember(found, KvVorl::cBase, S("t")));
    EXPECT_TRUE(inst.GetCompoundMember(found, KvVorl::cBase, S("a")));
    EXPECT_TRUE(a.IsValid()) << "lies in the template, not in the owner";
    (void)templ;
    (void)t1;
}

// The four levels are arr, [1], t and x. Removal has to go from the deepest up: t holds x and the
// element holds t, so each becomes empty once the one below it has gone.
TEST_F(NavigatorTest, RemoveGoRootClearsEveryEmptyLevel) {
    KvBase element = Materialise(arr, "[1]", arr);
    KvBase t1 = Materialise(element, "t", Definition(s, "t"));
    KvBase x1 = Materialise(t1, "x", Definition(t, "x"));
    KvNavigator nav(x1);
    ASSERT_EQ(nav.Size(), 4u);
    nav.RemoveGoRoot(false);
    EXPECT_EQ(nav.Size(), 1u);
    EXPECT_FALSE(element.IsValid());
    EXPECT_EQ(arr.GetCompoundMembers().Size(), 0u);

    // The root is the starting entity and not a member, so it outlives even a forced removal.
    KvNavigator alone(arr);
    alone.RemoveGoRoot(true);
    EXPECT_EQ(alone.Size(), 1u);
    EXPECT_TRUE(arr.IsValid());
}

// ---------------------------------------------------------------------------------------------------------------
// Messages and names

TEST_F(NavigatorTest, TheNotificationStringNamesEveryLevel) {
    KvBase sTag = Struct("W", "s", intType);
    // The member s gets the dimensions 3 and 2, so the indices 2 and 1 used below are the last
    // element.
    Definition(sTag, "s").GetArraySize().AddInteger(3);
    Definition(sTag, "s").GetArraySize().AddInteger(2);
    KvBase a = InstanceOf(sTag, "a");
    KvNavigator nav(a);
    nav.GoMember(KvVorl::cBase, S("s"));
    nav.GoArrayElem(2, 1);
    // Three forms come from one position. The notification string gives kind and name of each
    // level, the C path joins names with dots and brackets, and the third joins names and indices
    // with underscores alone.
    EXPECT_EQ(nav.MakeNotificationString(), "cBase <|a|>.cBase <|s|>.cBase <|[2][1]|>");
    EXPECT_EQ(nav.GetCPathName(), "a.s[2][1]");
    EXPECT_EQ(nav.GetULPathName(), "a_s_2_1");
    EXPECT_EQ(nav.GetRepName(), "cBase variable a.s[2][1]");

    // With entities for the member and the element the levels are real and the element's name
    // comes from its entity. The string must not change, so a message names the same place either
    // way.
    KvBase s1 = Materialise(a, "s", Definition(sTag, "s"));
    KvBase element = Materialise(s1, "[2][1]", s1);
    EXPECT_EQ(KvNavigator(element).MakeNotificationString(), nav.MakeNotificationString());
    EXPECT_EQ(KvNavigator().MakeNotificationString(), "");
}

// The text starts with the notification string of the position, followed by a colon and the
// message with its argument filled in. The result depends on the handler's answer and not on the
// severity sent: 0, 1 and -1 are accepted, 2 and 3 refused.
TEST_F(NavigatorTest, MessagesAreLocatedAtThePositionAndAnswerAsTheNotificationDoes) {
    KvNavigator nav(inst);
    nav.GoMember(KvVorl::cBase, S("t"));
    for (const auto& [answer, accepted] : {std::pair{0, true}, {1, true}, {-1, true}, {2, false}, {3, false}}) {
        recorder.Clear();
        recorder.answer = answer;
        EXPECT_EQ(nav.SemError(Msg::MemberOfItself, nav.GetRepName()), accepted) << answer;
        EXPECT_EQ(nav.SemWarning(Msg::MemberOfItself, "w"), accepted) << answer;
        EXPECT_EQ(nav.SemInfo(Msg::MemberOfItself, "i"), accepted) << answer;
        ASSERT_EQ(recorder.messages.size(), 3u);
        EXPECT_EQ(recorder.messages[0].text,
                  "cBase <|inst|>.cBase <|t|>: struct variable inst.t is a member of itself");
        EXPECT_EQ(recorder.messages[0].significance, jbError);
        EXPECT_EQ(recorder.messages[1].significance, jbWarning);
        EXPECT_EQ(recorder.messages[2].significance, jbInformation);
    }
}

TEST_F(NavigatorTest, ElementIndexTexts) {
    struct Case {
        std::int32_t i, j, k;
        bool separate;
        std::int32_t base;
        const char* text;
    };
    // The base is added to each printed index, so 4 with base 1 gives [5]. Unused indices at the
    // end are left out, but a -1 in front of a used index is printed, as in [-1][-1][3]. With no
    // index in use the text is empty.
    for (const Case& c :
         {Case{2, 0, -1, true, 0, "[2][0]"}, Case{2, 0, -1, false, 0, "[2,0]"}, Case{4, -1, -1, true, 1, "[5]"},
          Case{1, 2, 3, false, 0, "[1,2,3]"}, Case{-1, -1, 3, true, 0, "[-1][-1][3]"}, Case{-1, -1, -1, true, 0, ""}})
        EXPECT_EQ(KvNavigator::_ArrayElemName(c.i, c.j, c.k, c.separate, c.base), c.text);
}

TEST_F(NavigatorTest, AnElementLevelHasNoDimensionsOfItsOwn) {
    KvNavigator nav(grid2);
    std::int32_t d1 = 0, d2 = 0, d3 = 0;
    EXPECT_EQ(nav.GetSemIntArraySize(d1, d2, d3), 2);
    EXPECT_EQ(std::make_tuple(d1, d2, d3), std::make_tuple(4, 5, -1));
    // The indices have used up both dimensions, so the element counts as a single value: the
    // result is 0 and the mode is read-only and not valid.
    nav.GoArrayElem(1, 1);
    KvIMode mode;
    mode.SetValid(true);
    EXPECT_EQ(nav.GetSemIntArraySize(d1, d2, d3, &mode), 0);
    EXPECT_EQ(std::make_tuple(d2, d3), std::make_tuple(-1, -1));
    EXPECT_FALSE(mode.IsValid());
    EXPECT_TRUE(mode.IsReadOnly());
}

TEST_F(NavigatorTest, TheDisplayPathFollowsItsFormat) {
    KvProjectSettings settings;
    ASSERT_TRUE(inst.GetProjectSettings(settings));
    KvBase tArr = InstanceOf(intType, "t");
    tArr.GetArraySize().AddInteger(3);
    tArr.GetArraySize().AddInteger(4);
    KvBase one = InstanceOf(intType, "one");
    one.GetArraySize().AddInteger(9);
    struct Case {
        const char* format;
        KvBase root;
        std::int32_t i, j;
        const char* text;
    };
    // In %1i the digit is added to the indices, so 0 and 2 print as [1,3], while %1I prints them
    // unshifted. The letters i and j choose one bracket or separate ones, x and y a single index.
    // An unknown letter prints itself, an unfinished sequence at the end prints nothing, and the
    // owner parts are empty at a root.
    for (const Case& c : {Case{"%n%1I", tArr, 0, 2, "t[0,2]"}, Case{"%n%J", tArr, 0, 2, "t[0][2]"},
                          Case{"%1i|%j|%x,%1y", tArr, 0, 2, "[1,3]|[0][2]|0,3"}, Case{"%Ux", one, 4, -1, "4"},
                          Case{"%1x", one, 4, -1, "5"}, Case{"%%", one, 4, -1, "%"}, Case{"%q", one, 4, -1, "q"},
                          Case{"a%", one, 4, -1, "a"}, Case{"a%U", one, 4, -1, "a"}, Case{"%Y%X", tArr, 1, 3, "31"},
                          Case{"%un", one, -1, -1, "ONE"}, Case{"<%.%P%p>", one, -1, -1, "<>"}}) {
        settings.SetDisplayFormat(c.format);
        KvNavigator nav(c.root);
        // A negative first index leaves the navigator on the whole entity, for the formats that
        // print names.
        if (c.i >= 0)
            nav.GoArrayElem(c.i, c.j);
        EXPECT_EQ(nav.GetDisplayPathName(false), c.text) << c.format;
        EXPECT_EQ(nav.GetDisplayPathName(true), c.text) << c.format;
    }
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

TEST_F(NavigatorTest, TheDisplayPathOfAMemberNamesItsOwner) {
    KvProjectSettings settings;
    ASSERT_TRUE(inst.GetProjectSettings(settings));
    // The owner of grid[1][0] is arr[2], so the owner part carries the indices of its own level.
    // The name part gives the array's name without indices; those come from the separate index
    // sequence.
    settings.SetDisplayFormat("%P%.%n%1J");
    KvNavigator nav(arr);
    nav.GoArrayElem(2);
    nav.GoMember(KvVorl::cBase, S("grid"));
    nav.GoArrayElem(1, 0);
    EXPECT_EQ(nav.GetDisplayPathName(false), "arr[2].grid[1][0]");
    settings.SetDisplayFormat("%p|%n");
    EXPECT_EQ(nav.GetDisplayPathName(false), "arr[2]|grid");
}

// The argument chooses what happens when no format is found: false gives an empty text, true falls
// back to the C path.
TEST_F(NavigatorTest, WithoutAFormatTheDisplayPathIsEmptyOrTheCPath) {
    KvNavigator nav(grid2);
    nav.GoArrayElem(1, 2);
    EXPECT_EQ(nav.GetDisplayPathName(false), "");
    EXPECT_EQ(nav.GetDisplayPathName(true), "grid2[1][2]");
    // A display name set on the entity is itself read as a format, so %x is replaced by the first
    // index. It is read at the call, so the existing navigator sees it.
    grid2.SetDisplayName("G%x");
    EXPECT_EQ(nav.GetDisplayPathName(false), "G1");
}

} // namespace
} // namespace vorltest

namespace vorltest {
namespace {

TEST_F(NavigatorTest, AnEnumSizedDimensionIsIndexedByTheNamesOfItsEnum) {
    // enum E { A, B = 5, LAST };  int byEnum[LAST];
    KvCTag e = Make<KvCTag>(KvVorl::cTag, "E");
    e.SetKind(KvVorl::kv_enum);
    // The handles are kept because value and display name are changed after the enumerators have
    // been entered in the tag.
    std::vector<KvCEnumerator> enumerators;
    for (const char* name : {"A", "B", "LAST"}) {
        enumerators.push_back(Make<KvCEnumerator>(KvVorl::cEnumerator, name));
        e.AddEntity(KvVorl::members, enumerators.back().GetEntityPtr());
    }
    // With B set to 5, A without a value counts as 0 and LAST follows B with 6. Index 3 therefore
    // has no enumerator and is printed as a number.
    enumerators[1].SetIntValue(5);
    KvBase byEnum = InstanceOf(intType, "byEnum");
    byEnum.GetArraySize().AddCEnumerator(enumerators[2]);
    KvProjectSettings settings;
    ASSERT_TRUE(inst.GetProjectSettings(settings));
    settings.SetDisplayFormat("%n%X");
    struct Case {
        std::int32_t index;
        const char* rep;
        const char* display;
    };
    for (const Case& c : {Case{5, "byEnum[B]", "byEnumB"}, Case{3, "byEnum[3]", "byEnum3"},
                          Case{0, "byEnum[A]", "byEnumA"}, Case{6, "byEnum[LAST]", "byEnumLAST"}}) {
        KvNavigator nav(byEnum);
        nav.GoArrayElem(c.index);
        EXPECT_EQ(nav.GetRepInstanceName(), c.rep);
        EXPECT_EQ(nav.GetDisplayPathName(false), c.display);
        EXPECT_EQ(nav.GetCPathName(), "byEnum[" + std::to_string(c.index) + "]") << "C paths stay numeric";
    }
    // A display name takes the place of the enumerator's name inside the brackets.
    enumerators[1].SetDisplayName("Bee");
    KvNavigator nav(byEnum);
    nav.GoArrayElem(5);
    EXPECT_EQ(nav.GetRepInstanceName(), "byEnum[Bee]");
    // Only an enum gives names: the same enumerators listed by a struct are plain numbers.
    e.SetKind(KvVorl::kv_struct);
    // The same navigator is asked again. Names are looked up at the call, so the changed kind of
    // the tag shows at once.
    EXPECT_EQ(nav.GetRepInstanceName(), "byEnum[5]");
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

} // namespace
} // namespace vorltest
