/*
 * Tests the member lists of correction groups and mux groups, whose entries are paths: a root
 * entity plus the steps to a place inside it. The rule behind most cases is that a place stands in
 * at most one group of a kind, so adding it again moves it, either within its group or out of
 * another one, while groups of the other kind keep it. Places turns a list into C path names so
 * that content and order are compared together. The fixed cases cover nesting, array elements,
 * editor lists and repair, and a random walk then applies the rule to many mixed changes.
 */
#include "kvnav/fixture.h"
#include "vorl/cal.h"
#include "vorl/check.h"
#include "vorl/instr.h"
#include "vorl/messages.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace vorltest;

namespace {

class Groups : public NavigatorTest {
protected:
    /// What each entry of a group's list leads to, as the C path of its place.
    template <class Group> std::vector<std::string> Places(const Group& group) {
        std::vector<std::string> places;
        const KvPathArray list = group.GetMemberList();
        for (std::uint32_t i = 0; i < list.Size(); ++i) {
            // The call fills root and returns the steps below it, and the navigator joins the two
            // again. An entry with root inst and a step to a reads "inst.a", and one without steps
            // reads "inst".
            KvBase root;
            KvMemberPath steps = list.GetBaseAndMemberPath(root, i);
            places.push_back(KvNavigator(root, steps).GetCPathName());
        }
        return places;
    }

    KvOnline Online(const std::string& name) { return KvOnline(Top(KvVorl::online, name).GetEntityPtr()); }

    // The navigator starts at the whole array and then steps to an element. Both share a root, so
    // the groups have to tell them apart by their steps.
    KvNavigator Element(const KvBase& array, std::int32_t i, std::int32_t j) {
        KvNavigator at(array);
        at.GoArrayElem(i, j);
        return at;
    }

    // The names are handed in by the caller because the tests also look at what a check leaves in
    // them. A failed check keeps its names there, and a repaired one leaves none.
    bool Check(KvCorrGroup& group, bool repair, KvINames& names) {
        KvICheckOptions options(repair);
        return group.CheckVirtual(kvCheckBasic, names, options, std::string());
    }
};

} // namespace

TEST_F(Groups, AddingAMemberOfTheGroupMovesIt) {
    KvMuxGroup mux = Make<KvMuxGroup>(KvVorl::muxGroup, "mux");
    std::vector<KvOnline> online;
    for (const char* name : {"m0", "m1", "m2", "m3"}) {
        online.push_back(Online(name));
        ASSERT_TRUE(mux.AddSemMember(online.back(), kvAppend));
    }
    // m3 is already in the group, so it moves: m0 m1 m2 m3 becomes m3 m0 m1 m2 and the size stays
    // four. The move from 0 to the end then restores the old order.
    ASSERT_TRUE(mux.AddSemMember(online[3], 0));
    EXPECT_EQ(Places(mux), (std::vector<std::string>{"m3", "m0", "m1", "m2"}));
    mux.MoveSemMember(0, kvAppend);
    EXPECT_EQ(Places(mux), (std::vector<std::string>{"m0", "m1", "m2", "m3"}));
    // The suffix selects removal by position. Taking out position 1 drops m1, and the next line
    // drops m3 by entity. A second removal of m3 finds nothing and answers false.
    EXPECT_TRUE(mux.RemoveSemMember(1u));
    EXPECT_TRUE(mux.RemoveSemMember(online[3]));
    EXPECT_FALSE(mux.RemoveSemMember(online[3]));
    EXPECT_EQ(Places(mux), (std::vector<std::string>{"m0", "m2"}));
    KvOnline member;
    ASSERT_TRUE(mux.GetSemMember(member, 1));
    EXPECT_EQ(member, online[2]);
    // Two members are left, so position 2 is the first one past the end. Both forms of the getter
    // refuse it.
    EXPECT_FALSE(mux.GetSemMember(member, 2));
    KvNavigator at;
    ASSERT_TRUE(mux.GetSemMember(at, 0));
    EXPECT_EQ(at, KvNavigator(online[0]));
    EXPECT_FALSE(mux.GetSemMember(at, 2));
}

TEST_F(Groups, AMeasurementStandsInOneMuxGroup) {
    KvMuxGroup a = Make<KvMuxGroup>(KvVorl::muxGroup, "a");
    KvMuxGroup b = Make<KvMuxGroup>(KvVorl::muxGroup, "b");
    KvCorrGroup corr = Make<KvCorrGroup>(KvVorl::corrGroup, "corr");
    KvOnline m = Online("m");
    KvOnline other = Online("other");
    // A second member is put into the group first, to show that only m leaves it when m joins the
    // other group.
    a.AddSemMember(other, kvAppend);
    a.AddSemMember(m, kvAppend);
    corr.AddSemMember(KvNavigator(m), kvAppend);
    ASSERT_TRUE(b.AddSemMember(m, kvAppend));
    EXPECT_EQ(Places(a), std::vector<std::string>{"other"});
    EXPECT_EQ(Places(b), std::vector<std::string>{"m"});
    EXPECT_EQ(Places(corr), std::vector<std::string>{"m"}) << "a group of the other kind keeps it";
}

TEST_F(Groups, TheEntityFormsMeanTheEntityItself) {
    KvMuxGroup mux = Make<KvMuxGroup>(KvVorl::muxGroup, "mux");
    // Gives member a of the instance an entity of its own, so that it can be wrapped as a
    // KvOnline. Without one, only a navigator can name the member.
    KvBase a = Materialise(inst, "a", Definition(s, "a"));
    KvOnline member(a.GetEntityPtr(), true);
    KvOnline whole(inst.GetEntityPtr(), true);
    ASSERT_TRUE(mux.AddSemMember(member, kvAppend));
    ASSERT_TRUE(mux.AddSemMember(whole, kvAppend));
    EXPECT_EQ(Places(mux), (std::vector<std::string>{"inst.a", "inst"})) << "a nested member is a path below its root";
    // The stored root is the instance, not the member's own entity. The member is reached by the
    // steps below it.
    KvBase root;
    mux.GetMemberList().GetBaseAndMemberPath(root, 0);
    EXPECT_EQ(root, inst);
    KvOnline found;
    ASSERT_TRUE(mux.GetSemMember(found, 0));
    EXPECT_EQ(found, member);

    // A virtual place has a path but no entity. A navigator can add it, but the getter that hands
    // out an entity has nothing to return and must not offer the definition in its place.
    KvNavigator virtualMember(inst);
    ASSERT_TRUE(virtualMember.GoMember(KvVorl::cBase, S("t")));
    ASSERT_TRUE(virtualMember.IsVirtual());
    ASSERT_TRUE(mux.AddSemMember(virtualMember, kvAppend));
    found = KvOnline();
    EXPECT_FALSE(mux.GetSemMember(found, 2)) << "no entity stands there, only the struct type's definition";
    EXPECT_FALSE(found.IsValid());
    // Takes the virtual entry out again, so the comparisons below start from the two real ones.
    ASSERT_TRUE(mux.RemoveSemMember(2u));

    // Nested in the instance, but in none of its member lists: no path leads there, and it never stands in for
    // the instance.
    KvOnline stray(inst.GetEntityPtr()->AddEntity({KvVorl::online, S("stray")}), true);
    EXPECT_FALSE(mux.AddSemMember(stray, 0));
    EXPECT_FALSE(mux.RemoveSemMember(stray));
    EXPECT_EQ(Places(mux), (std::vector<std::string>{"inst.a", "inst"}));
    KvCorrGroup corr = Make<KvCorrGroup>(KvVorl::corrGroup, "corr");
    // The same rule seen from the parameter's side: setting the group of a parameter that no path
    // reaches adds nothing to the group.
    KvParameter strayParameter(inst.GetEntityPtr()->AddEntity({KvVorl::parameter, S("strayParameter")}), true);
    strayParameter.SetSemCorrGroup(corr, kvAppend);
    EXPECT_EQ(corr.MemberListSize(), 0u) << "the instance does not join in its place";

    // Both entries have the root inst, so the match has to compare the whole path. The entry
    // without steps moves to the front, and removing it later leaves inst.a in place.
    ASSERT_TRUE(mux.AddSemMember(whole, 0));
    EXPECT_EQ(Places(mux), (std::vector<std::string>{"inst", "inst.a"})) << "the instance moved, not its member";
    ASSERT_TRUE(mux.RemoveSemMember(whole));
    EXPECT_EQ(Places(mux), std::vector<std::string>{"inst.a"});
    EXPECT_FALSE(mux.RemoveSemMember(whole));
}

TEST_F(Groups, TheGroupOfANestedMeasurementIsTheOneHoldingItsPath) {
    KvMuxGroup outer = Make<KvMuxGroup>(KvVorl::muxGroup, "outer");
    KvMuxGroup inner = Make<KvMuxGroup>(KvVorl::muxGroup, "inner");
    KvBase a = Materialise(inst, "a", Definition(s, "a"));
    KvOnline member(a.GetEntityPtr(), true);
    KvOnline whole(inst.GetEntityPtr(), true);
    KvMuxGroup found;
    // The member joins first, while the instance is in no group. That makes the next line
    // meaningful: an entry rooted at the instance exists, but it has steps and so does not speak
    // for the instance itself.
    ASSERT_TRUE(inner.AddSemMember(member, kvAppend));
    EXPECT_FALSE(whole.GetSemMuxGroup(found)) << "a group of its member does not hold the instance";
    ASSERT_TRUE(member.GetSemMuxGroup(found)) << "stored at the instance with the member path";
    EXPECT_EQ(found, inner);
    ASSERT_TRUE(outer.AddSemMember(whole, kvAppend));
    ASSERT_TRUE(whole.GetSemMuxGroup(found));
    EXPECT_EQ(found, outer);
    ASSERT_TRUE(member.GetSemMuxGroup(found));
    EXPECT_EQ(found, inner);

    KvCorrGroup corr = Make<KvCorrGroup>(KvVorl::corrGroup, "corr");
    KvParameter array(grid2.GetEntityPtr(), true);
    KvCorrGroup holder;
    // The same distinction for arrays: the entry's root is grid2, but its steps lead to [1][2], so
    // asking for the group of the whole array finds none.
    ASSERT_TRUE(corr.AddSemMember(Element(grid2, 1, 2), kvAppend));
    EXPECT_FALSE(array.GetSemCorrGroup(holder)) << "a group of one element does not hold the array";
}

TEST_F(Groups, AnElementStandsInOneCorrectionGroupAndItsNeighboursStay) {
    KvCorrGroup a = Make<KvCorrGroup>(KvVorl::corrGroup, "a");
    KvCorrGroup b = Make<KvCorrGroup>(KvVorl::corrGroup, "b");
    // Group a takes [1][2] and [0][0], then b takes [1][2]. Only that entry leaves a, although its
    // neighbour has the same root.
    ASSERT_TRUE(a.AddSemMember(Element(grid2, 1, 2), kvAppend));
    ASSERT_TRUE(a.AddSemMember(Element(grid2, 0, 0), kvAppend));
    ASSERT_TRUE(b.AddSemMember(Element(grid2, 1, 2), kvAppend));
    EXPECT_EQ(Places(a), std::vector<std::string>{"grid2[0][0]"});
    EXPECT_EQ(Places(b), std::vector<std::string>{"grid2[1][2]"});
    // An empty navigator names no place and is refused, so the list stays as it was.
    EXPECT_FALSE(b.AddSemMember(KvNavigator(), kvAppend));
    EXPECT_TRUE(b.RemoveSemMember(Element(grid2, 1, 2)));
    EXPECT_FALSE(b.RemoveSemMember(Element(grid2, 1, 2)));
}

TEST_F(Groups, ReadingAListCreatesNothing) {
    KvCorrGroup corr = Make<KvCorrGroup>(KvVorl::corrGroup, "corr");
    KvMuxGroup mux = Make<KvMuxGroup>(KvVorl::muxGroup, "mux");
    KvIMode mode(KvIMode::valid);
    KvPathArray list;
    KvEditorListArray lists;
    KvCalFunction function;
    KvNavigator at;
    KvOnline online;
    EXPECT_EQ(corr.MemberListSize(&mode), 0u);
    EXPECT_FALSE(mode.IsValid());
    EXPECT_EQ(mux.MemberListSize(), 0u);
    // The calls are joined by || and each has to answer false for the chain to go on, so a pass
    // means that all of them ran.
    EXPECT_FALSE(corr.HasMemberList() || corr.GetMemberList(list) || corr.GetSemMemberList(list));
    EXPECT_FALSE(mux.HasMemberList() || mux.GetMemberList(list) || mux.GetSemMemberList(list));
    EXPECT_FALSE(corr.HasEditorList() || corr.GetEditorList(lists) || corr.GetSemEditorList(lists));
    EXPECT_FALSE(std::as_const(corr).GetEditorList().IsValid());
    EXPECT_FALSE(corr.GetCalFunction(function) || corr.GetSemCalFunction(function));
    EXPECT_FALSE(corr.GetSemMember(at, 0) || mux.GetSemMember(at, 0) || mux.GetSemMember(online, 0));
    KvINames names;
    EXPECT_TRUE(Check(corr, false, names));
    // Comes last because it looks for attributes that any of the reads above, or the check, might
    // have made.
    for (JbSymbol attr : {KvVorl::memberList, KvVorl::editorList, KvVorl::calFunction}) {
        EXPECT_FALSE(corr.GetEntityPtr()->ConstOwnAttribute(attr)) << attr.Str();
        EXPECT_FALSE(mux.GetEntityPtr()->ConstOwnAttribute(KvVorl::memberList));
    }
}

TEST_F(Groups, TheFunctionAndTheEditorListsOfACorrectionGroup) {
    KvCorrGroup corr = Make<KvCorrGroup>(KvVorl::corrGroup, "corr");
    KvCalFunction f = Make<KvCalFunction>(KvVorl::calFunction, "f");
    corr.SetCalFunction(f);
    KvCalFunction found;
    KvIMode mode;
    ASSERT_TRUE(corr.GetSemCalFunction(found, &mode));
    EXPECT_EQ(found, f);
    EXPECT_TRUE(mode.IsValid());
    // An empty handle clears the reference, and the getter then answers false.
    corr.SetCalFunction(KvCalFunction());
    EXPECT_FALSE(corr.GetCalFunction(found));

    KvEditorList list = Make<KvEditorList>(KvVorl::editorList, "list");
    KvCorrGroup first = Make<KvCorrGroup>(KvVorl::corrGroup, "first");
    ASSERT_TRUE(first.AddSemEditorList(list, kvAppend));
    // The position counts within the editor list's own members, not within the group's lists. The
    // group first joined before, so corr at 0 gives corr, first, as the end of the test confirms.
    ASSERT_TRUE(corr.AddSemEditorList(list, 0));
    KvEditorListArray lists;
    ASSERT_TRUE(corr.GetEditorList(lists));
    EXPECT_EQ(lists.Size(), 1u);
    EXPECT_EQ(lists.Get(0), list);
    ASSERT_TRUE(corr.GetSemEditorList(lists, &mode));
    EXPECT_TRUE(corr.HasEditorList());
    EXPECT_EQ(std::as_const(corr).GetEditorList().Get(0), list);
    KvEditorList second = Make<KvEditorList>(KvVorl::editorList, "second");
    // The plain getter hands out the stored list, so an Add on it shows up in the const view right
    // away.
    corr.GetEditorList().Add(second);
    EXPECT_EQ(std::as_const(corr).GetEditorList().Size(), 2u) << "the writable list is the group's own";
    corr.GetEditorList().Remove(1u);
    const KvAttributeBase held(list.GetEntityPtr()->ConstAttribute(KvVorl::memberList));
    ASSERT_EQ(held.Size(), 2u);
    EXPECT_EQ(held.GetConstAttributePtr()->EntityAt(0), corr.GetEntityPtr().get()) << "the group stands at 0";
}

TEST_F(Groups, AnEntryOfAWholeArrayOrOfNothingIsNoMember) {
    KvCorrGroup corr = Make<KvCorrGroup>(KvVorl::corrGroup, "corr");
    KvBase gone = CBase("gone");
    // Five entries follow: an element, a whole array, a variable about to be removed, an instance
    // and a path to nothing. The second, third and fifth are the ones a check has to report.
    corr.AddSemMember(Element(grid2, 0, 1), kvAppend);
    corr.AddSemMember(KvNavigator(grid2), kvAppend);
    corr.AddSemMember(KvNavigator(gone), kvAppend);
    corr.AddSemMember(KvNavigator(inst), kvAppend);
    // Written straight into the attribute, because AddSemMember refuses a place that leads
    // nowhere.
    corr.GetEntityPtr()->Attribute(KvVorl::memberList)->AddEmbedded(kvAppend, {KvVorl::path, KvVorl::null});
    // The variable is removed only after it was added, which leaves its entry behind without a
    // target.
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cBase, S("gone")}));
    recorder.answer = jbError;
    KvINames names;
    EXPECT_FALSE(Check(corr, false, names));
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{2201, 2201, 2201}));
    EXPECT_NE(recorder.messages[0].text.find("correction group corr: Member cBase variable grid2 in member-list is no "
                                             "valid member "),
              std::string::npos)
        << recorder.All();
    EXPECT_NE(recorder.messages[1].text.find(" gone in member-list is no valid member"), std::string::npos)
        << recorder.All();
    EXPECT_EQ(names.Size(), 3u);
    EXPECT_EQ(names.Get(0), KvVorl::memberList);
    EXPECT_EQ(corr.MemberListSize(), 5u) << "a check changes nothing";

    recorder.Clear();
    // Emptied so that the count at the end speaks for the repair run alone.
    names = KvINames();
    EXPECT_TRUE(Check(corr, true, names)) << "the removals forgive their findings";
    // The bad entries at positions 1 and 2 are neighbours. Three findings show that removing one
    // does not make the walk skip the next, and two of the five entries remain.
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{2201, 2201, 2201}));
    EXPECT_NE(recorder.messages[2].text.find("-> member removed!"), std::string::npos);
    EXPECT_EQ(Places(corr), (std::vector<std::string>{"grid2[0][1]", "inst"}));
    EXPECT_EQ(names.Size(), 0u);
}

namespace {

// Random additions, moves and removals on three groups of one kind; after every step each place stands in one
// group at most.
template <class Group>
void RandomWalk(const std::vector<Group>& groups, const std::vector<KvNavigator>& places,
                const std::function<std::vector<std::string>(const Group&)>& placesOf) {
    // A fixed seed makes each run repeat the same steps, so the step number in a failure can be
    // reproduced. The arithmetic is unsigned, where overflow is defined to wrap.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        // The upper bits are used since the low bits of such a generator repeat after short
        // periods. n must not be zero, which is why the callers test the size first.
        return (seed >> 16) % n;
    };
    // A copy of the handles, because the groups passed in are const while the steps change them.
    std::vector<Group> held = groups;
    for (int step = 0; step < 400; ++step) {
        // Fixed at three, so the caller has to pass at least that many groups.
        Group& group = held[next(3)];
        const KvNavigator& place = places[next(static_cast<std::uint32_t>(places.size()))];
        const std::uint32_t size = group.MemberListSize();
        switch (next(4)) {
        case 0:
            // Positions from 0 up to and including the size are drawn, the last one meaning the
            // end. An empty group takes kvAppend.
            ASSERT_TRUE(group.AddSemMember(place, size == 0 ? kvAppend : next(size + 1)));
            break;
        case 1:
            // The result is ignored because the place drawn may stand in another group or in none.
            group.RemoveSemMember(place);
            break;
        case 2:
            if (size > 0)
                group.MoveSemMember(next(size), next(size));
            break;
        default:
            if (size > 0) {
                // The position lies within the list, so unlike removal by place this has to
                // succeed.
                ASSERT_TRUE(group.RemoveSemMember(next(size)));
            }
        }
        // Counts over all three groups after each step, so a place left behind in its former
        // group, or listed twice in one, shows up at the step that caused it.
        std::map<std::string, int> count;
        for (const Group& g : held)
            for (const std::string& p : placesOf(g))
                ++count[p];
        for (const auto& [p, n] : count)
            ASSERT_EQ(n, 1) << p << " after step " << step;
    }
}

} // namespace

TEST_F(Groups, RandomChangesKeepEveryPlaceInOneGroupOfAKind) {
    // The places overlap on purpose: grid2 stands beside two of its own elements. They count as
    // separate places, so adding one must not push out another.
    const std::vector<KvNavigator> places = {KvNavigator(inst),    KvNavigator(grid2),  Element(grid2, 0, 0),
                                             Element(grid2, 3, 4), Element(arr, 1, -1), Element(arr, 2, -1)};
    std::vector<KvCorrGroup> corr;
    std::vector<KvMuxGroup> mux;
    for (const char* name : {"g0", "g1", "g2"}) {
        corr.push_back(Make<KvCorrGroup>(KvVorl::corrGroup, std::string("corr") + name));
        mux.push_back(Make<KvMuxGroup>(KvVorl::muxGroup, std::string("mux") + name));
    }
    // The group type is spelled out because a lambda cannot be deduced as a std::function
    // parameter. Both walks start from the same seed and so draw the same sequence.
    RandomWalk<KvCorrGroup>(corr, places, [this](const KvCorrGroup& g) { return Places(g); });
    RandomWalk<KvMuxGroup>(mux, places, [this](const KvMuxGroup& g) { return Places(g); });
    // The kinds are apart: a place may stand in a group of each.
    std::map<std::string, int> both;
    for (const KvCorrGroup& g : corr)
        for (const std::string& p : Places(g))
            ++both[p];
    for (const KvMuxGroup& g : mux)
        for (const std::string& p : Places(g))
            ++both[p];
    bool shared = false;
    // Within a kind a place occurs at most once, so a count of two means one group of each kind
    // holds it.
    for (const auto& [p, n] : both)
        shared = shared || n == 2;
    EXPECT_TRUE(shared) << "after the same walk, some place stands in a group of each kind";
}
