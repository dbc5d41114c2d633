/*
 * Pins how calibration functions and calibration groups behave as trees: parents and path names,
 * member lists, the inherited hidden mark, and the checks that report or repair a list. Two
 * relations are kept apart throughout: being a local entity of a parent, which Local sets up, and
 * being an entry in the parent's member list, which takes a separate Add. The check tests build a
 * tree with one of them missing or stale, run Check with or without repair, and compare the
 * recorded message ids and the names left in the list. The recorder collects messages across
 * calls, so it is cleared between the runs of one test.
 */
#include "support/project.h"
#include "vorl/cal.h"
#include "vorl/check.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include <string>
#include <vector>

using namespace vorltest;

namespace {

class Trees : public ProjectTest {
protected:
    // Makes the child inside the parent's entity but does not list it, so a test that wants a
    // consistent tree has to call GetMembers().Add as well. Several check tests rely on the child
    // staying unlisted.
    template <class T> T Local(const KvRoot& parent, const std::string& name) {
        JbEntityPtr e = parent.GetEntityPtr()->AddEntity({T::Kind(), S(name.c_str())});
        // An exception is used because the fatal ASSERT macros of GoogleTest only work in
        // functions returning void. It still ends and fails the test.
        if (!e)
            throw std::runtime_error("cannot make " + name);
        return T(e);
    }

    /// A function A with the local B, listed, and B's local C, listed.
    void Tree(KvCalFunction& a, KvCalFunction& b, KvCalFunction& c) {
        // The order runs from the top down, since each Local call needs the entity of its parent.
        // Only A stands at top level, and the handles passed in are overwritten.
        a = Make<KvCalFunction>(KvVorl::calFunction, "A");
        b = Local<KvCalFunction>(a, "B");
        c = Local<KvCalFunction>(b, "C");
        a.GetMembers().Add(b);
        b.GetMembers().Add(c);
    }

    // Names and options are made anew for each call, so nothing carries over from one check to the
    // next except what the recorder holds. The level is a mask of kvCheck bits.
    template <class T> bool Check(T& entity, std::int32_t level, bool repair) {
        KvINames names;
        KvICheckOptions options(repair);
        return entity.CheckVirtual(level, names, options, std::string());
    }

    std::vector<std::string> Names(const KvAttributeBase& list) {
        std::vector<std::string> names;
        JbConstAttributePtr a = list.GetConstAttributePtr();
        for (std::uint32_t i = 0; a && i < a->Size(); ++i)
            names.push_back(a->EntityAt(i) ? a->EntityAt(i)->Name().Str() : "<none>");
        return names;
    }

    /// The project saved and opened again in `reopened`, where the removed entities are placeholders.
    template <class T> T Reopened(KvManager& reopened, JbSymbol kind, const char* name) {
        // The save has to come first, because the second manager reads the project back from the
        // same path. The caller supplies that manager, so it outlives this call and the returned
        // handle can still be used.
        EXPECT_TRUE(manager.Save()) << recorder.All();
        EXPECT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
        KvRoot e;
        EXPECT_TRUE(reopened.GetDefinition(e, kind, S(name)));
        return T(e.GetEntityPtr());
    }
};

} // namespace

TEST_F(Trees, ParentsAndPathNames) {
    KvCalFunction a, b, c;
    Tree(a, b, c);
    KvCalFunction parent;
    // A top-level function has no parent, so the getter answers false and leaves the handle
    // invalid.
    EXPECT_FALSE(a.GetParent(parent));
    EXPECT_FALSE(parent.IsValid());
    ASSERT_TRUE(c.GetParent(parent));
    EXPECT_EQ(parent, b);
    // Each name is quoted on its own and the parts are joined by a slash from the topmost function
    // down, so C in B in A becomes 'A'/'B'/'C'.
    EXPECT_EQ(a.GetRepPathMCSName(), "'A'");
    EXPECT_EQ(b.GetRepPathMCSName(), "'A'/'B'");
    EXPECT_EQ(c.GetRepPathMCSName(), "'A'/'B'/'C'");
}

TEST_F(Trees, MembersAreFoundByNameAndReadingCreatesNothing) {
    KvCalGroup g = Make<KvCalGroup>(KvVorl::calGroup, "G");
    KvCalGroup found;
    KvAttributeArray<KvCalGroup> members;
    EXPECT_FALSE(g.HasMembers());
    EXPECT_FALSE(g.GetMember(found, S("x")));
    EXPECT_FALSE(g.GetMembers(members));
    // as_const selects the reading overload. The plain GetMembers() makes the list on demand, as
    // the Add further down shows, and would spoil the test for a missing attribute.
    EXPECT_FALSE(std::as_const(g).GetMembers().IsValid());
    // The word starts out valid, so the test can tell a bit that was cleared from one that was
    // never set.
    KvIMode mode(KvIMode::valid);
    EXPECT_FALSE(g.GetSemMembers(members, &mode));
    EXPECT_FALSE(mode.IsValid());
    EXPECT_TRUE(Check(g, kvCheckBasic | kvCheckLimits, false));
    // This has to follow all the reads and the check above, since it looks for a list that any of
    // them might have left behind.
    EXPECT_FALSE(g.GetEntityPtr()->ConstOwnAttribute(KvVorl::members)) << "reading made the list";

    KvCalGroup x = Local<KvCalGroup>(g, "x");
    g.GetMembers().Add(x);
    ASSERT_TRUE(g.GetMember(found, S("x")));
    EXPECT_EQ(found, x);
    EXPECT_FALSE(g.GetMember(found, S("y")));
    ASSERT_TRUE(g.GetSemMembers(members, &mode));
    EXPECT_TRUE(mode.IsValid());
    EXPECT_EQ(members.Size(), 1u);
}

TEST_F(Trees, AFunctionsMembersAreFoundByName) {
    KvCalFunction f = Make<KvCalFunction>(KvVorl::calFunction, "F");
    KvCalFunction found;
    EXPECT_FALSE(f.GetMember(found, S("x")));
    // Must stay ahead of the writable GetMembers() call below, which makes the list.
    EXPECT_FALSE(f.GetEntityPtr()->ConstOwnAttribute(KvVorl::members)) << "reading made the list";
    KvCalFunction x = Local<KvCalFunction>(f, "x");
    f.GetMembers().Add(x);
    ASSERT_TRUE(f.GetMember(found, S("x")));
    EXPECT_EQ(found, x);
    EXPECT_FALSE(f.GetMember(found, S("y")));
}

TEST_F(Trees, AFunctionsMarkComesFromItsTopmostMarkedAncestor) {
    KvCalFunction a, b, c;
    Tree(a, b, c);
    bool hidden = false;
    // Both bits are set beforehand: a failed search has to clear the valid bit and leave
    // inTemplate alone.
    KvIMode mode(KvIMode::valid | KvIMode::inTemplate);
    EXPECT_FALSE(c.GetSemHidden(hidden, &mode));
    EXPECT_FALSE(mode.IsValid());
    EXPECT_TRUE(mode.IsInTemplate()) << "the other bits stay";

    c.SetHidden(true);
    mode = KvIMode();
    ASSERT_TRUE(c.GetSemHidden(hidden, &mode));
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(mode.IsValid());
    EXPECT_FALSE(mode.IsIndirect()) << "its own mark";
    EXPECT_FALSE(mode.IsReadOnly());

    // Attribute() makes the attribute without a value. It sits between A and C, so the walk up has
    // to pass over it instead of taking it for a mark.
    b.GetEntityPtr()->Attribute(KvVorl::hidden); // an empty own attribute is no mark
    a.SetHidden(true);
    // SetBoolean stores the false directly. SetHidden(false) would remove the attribute of a
    // function. The marks are now A true, B empty, C false, and C reads as hidden through A.
    c.SetBoolean(KvVorl::hidden, false);
    mode = KvIMode();
    ASSERT_TRUE(c.GetSemHidden(hidden, &mode));
    EXPECT_TRUE(hidden) << "a false below a hidden ancestor has no effect";
    EXPECT_TRUE(mode.IsValid());
    EXPECT_TRUE(mode.IsIndirect());
    EXPECT_TRUE(mode.IsReadOnly());

    // Now A holds false and C true. A is higher, so C reads as not hidden. The answer is still
    // indirect, but unlike an inherited true it does not make the value read-only.
    a.SetBoolean(KvVorl::hidden, false);
    c.SetHidden(true);
    mode = KvIMode();
    ASSERT_TRUE(c.GetSemHidden(hidden, &mode));
    EXPECT_FALSE(hidden) << "the topmost mark wins, even a false one";
    EXPECT_TRUE(mode.IsIndirect());
    EXPECT_FALSE(mode.IsReadOnly());
}

TEST_F(Trees, AGroupsOwnMarkWins) {
    KvCalGroup a = Make<KvCalGroup>(KvVorl::calGroup, "A");
    KvCalGroup b = Local<KvCalGroup>(a, "B");
    KvCalGroup c = Local<KvCalGroup>(b, "C");
    // Only A is marked. C finds nothing on itself or on B and takes the true from A, which makes
    // the answer indirect and read-only.
    a.SetHidden(true);
    bool hidden = false;
    KvIMode mode;
    ASSERT_TRUE(c.GetSemHidden(hidden, &mode));
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(mode.IsValid() && mode.IsIndirect() && mode.IsReadOnly());

    // A group stores the false, so it shields B and what lies below from A's true. For a function
    // the topmost mark would decide instead.
    b.SetHidden(false);
    mode = KvIMode();
    ASSERT_TRUE(b.GetSemHidden(hidden, &mode));
    EXPECT_FALSE(hidden);
    EXPECT_TRUE(mode.IsValid());
    EXPECT_FALSE(mode.IsIndirect());
    ASSERT_TRUE(c.GetSemHidden(hidden, &mode));
    EXPECT_FALSE(hidden) << "the nearest mark";
    EXPECT_TRUE(mode.IsIndirect());
    EXPECT_FALSE(mode.IsReadOnly());
}

TEST_F(Trees, SettingAFunctionFalseRemovesTheMarkAGroupStoresIt) {
    KvCalFunction f = Make<KvCalFunction>(KvVorl::calFunction, "f");
    // On a function without a mark this must not leave an empty attribute behind.
    f.SetHidden(false);
    EXPECT_FALSE(f.GetEntityPtr()->ConstOwnAttribute(KvVorl::hidden)) << "nothing to remove, nothing made";
    f.SetHidden(true);
    EXPECT_TRUE(f.GetHidden());
    f.SetHidden(false);
    // Starting from true and expecting the getter to answer false shows that the mark is gone, not
    // merely stored as false. The group below answers true with the value false.
    bool hidden = true;
    EXPECT_FALSE(f.GetHidden(hidden));

    KvCalGroup g = Make<KvCalGroup>(KvVorl::calGroup, "g");
    g.SetHidden(false);
    ASSERT_TRUE(g.GetHidden(hidden));
    EXPECT_FALSE(hidden);
}

TEST_F(Trees, TheSearchForTheMarkIsBounded) {
    KvCalFunction a, b, c;
    Tree(a, b, c);
    KvCalGroup g = Make<KvCalGroup>(KvVorl::calGroup, "g");
    KvCalGroup h = Local<KvCalGroup>(g, "h");
    // With the bound at 1, C has two ancestors and h has one, and both searches end in
    // JbTerminate. A has no parent to climb to and is still answered. The trees are built before
    // the bound is declared.
    TypeLevel bound(1);
    bool hidden = false;
    EXPECT_THROW(c.GetSemHidden(hidden), JbTerminate);
    EXPECT_EQ(recorder.Ids().back(), 1003u);
    EXPECT_THROW(h.GetSemHidden(hidden), JbTerminate);
    EXPECT_NO_THROW(a.GetSemHidden(hidden));
}

TEST_F(Trees, AChildMissingFromTheListIsReportedAndAppended) {
    KvCalFunction a = Make<KvCalFunction>(KvVorl::calFunction, "A");
    KvCalFunction b = Local<KvCalFunction>(a, "B");
    KvCalFunction c = Local<KvCalFunction>(a, "C");
    // The local children are B and C while the list holds C twice, so B is the one finding. The
    // doubled C raises none.
    a.GetMembers().Add(c);
    a.GetMembers().Add(c);
    recorder.answer = jbError;
    EXPECT_FALSE(Check(a, kvCheckBasic | kvCheckLimits, false));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2200});
    EXPECT_NE(recorder.messages.back().text.find("calibration function A: Member A.B is not in member-list"),
              std::string::npos)
        << recorder.All();
    EXPECT_EQ(Names(a.GetMembers()), (std::vector<std::string>{"C", "C"})) << "a check changes nothing";

    recorder.Clear();
    EXPECT_TRUE(Check(a, kvCheckBasic | kvCheckLimits, true)) << "the repair forgives its finding";
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2200});
    EXPECT_NE(recorder.messages.back().text.find("-> member added!"), std::string::npos);
    EXPECT_EQ(Names(a.GetMembers()), (std::vector<std::string>{"C", "C", "B"})) << "appended; a repeat is accepted";

    recorder.Clear();
    // A second check without repair shows that the repaired list satisfies the rule and does not
    // just silence the message once.
    EXPECT_TRUE(Check(a, kvCheckBasic | kvCheckLimits, false));
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

TEST_F(Trees, WithoutTheAdvancedLevelOrAfterAFailedGenericCheckTheListIsNotLookedAt) {
    KvCalFunction a = Make<KvCalFunction>(KvVorl::calFunction, "A");
    KvCalFunction b = Local<KvCalFunction>(a, "B");
    // B offers two things to find, a missing list entry and an explicit false mark. Neither may be
    // reported without kvCheckLimits.
    b.SetBoolean(KvVorl::hidden, false);
    recorder.answer = jbError;
    EXPECT_TRUE(Check(a, kvCheckBasic, false));
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();

    // A name longer than the settings allow fails the generic check.
    KvProjectSettings settings;
    ASSERT_TRUE(manager.GetProjectSettings(settings));
    // "toolong" has seven characters against a limit of four. The unlisted child x would add a
    // 2200 if the list were still examined after the generic failure, yet 2080 stands alone.
    settings.SetEntityNameLen(4);
    KvCalFunction longName = Make<KvCalFunction>(KvVorl::calFunction, "toolong");
    Local<KvCalFunction>(longName, "x");
    EXPECT_FALSE(Check(longName, kvCheckBasic | kvCheckLimits, false));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2080});
}

TEST_F(Trees, ARemovedEntryIsReportedAndDroppedInRepair) {
    KvCalGroup a = Make<KvCalGroup>(KvVorl::calGroup, "A");
    KvCalGroup b = Local<KvCalGroup>(a, "B");
    KvCalGroup c = Local<KvCalGroup>(a, "C");
    a.GetMembers().Add(b);
    a.GetMembers().Add(c);
    // The entity goes but the list entry stays. It can still be named, which is why the message
    // and Names both show B.
    ASSERT_TRUE(a.GetEntityPtr()->RemoveEntity({KvVorl::calGroup, S("B")}));
    recorder.answer = jbError;
    EXPECT_FALSE(Check(a, kvCheckLimits, false));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2047});
    EXPECT_NE(recorder.messages.back().text.find("calibration group A: Local entity B is undefined"), std::string::npos)
        << recorder.All();
    EXPECT_EQ(Names(a.GetMembers()), (std::vector<std::string>{"B", "C"}));

    recorder.Clear();
    // In the running project the dead entry is dropped, leaving only C. After saving and
    // reopening, the entry is a placeholder and is defined instead, as the next test shows.
    EXPECT_TRUE(Check(a, kvCheckLimits, true));
    EXPECT_NE(recorder.messages.back().text.find("-> entity repaired!"), std::string::npos);
    EXPECT_EQ(Names(a.GetMembers()), (std::vector<std::string>{"C"}));
}

TEST_F(Trees, APlaceholderEntryIsDefinedInRepair) {
    KvCalFunction a = Make<KvCalFunction>(KvVorl::calFunction, "A");
    KvCalFunction b = Local<KvCalFunction>(a, "B");
    a.GetMembers().Add(b);
    ASSERT_TRUE(a.GetEntityPtr()->RemoveEntity({KvVorl::calFunction, S("B")}));
    KvManager reopened(&recorder);
    KvCalFunction again = Reopened<KvCalFunction>(reopened, KvVorl::calFunction, "A");
    // This is the state a placeholder has: the handle is valid, but the entity behind it is not
    // defined.
    ASSERT_TRUE(again.GetMembers().Get(0).IsValid());
    ASSERT_FALSE(again.GetMembers().Get(0).IsDefined());

    recorder.Clear();
    recorder.answer = jbError;
    EXPECT_FALSE(Check(again, kvCheckLimits, false));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2047});
    recorder.Clear();
    // The repair creates the missing child. Had the list not pointed at that new child, the check
    // for unlisted children would have added a 2200.
    EXPECT_TRUE(Check(again, kvCheckLimits, true)) << recorder.All();
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2047}) << "the defined child is the listed one";
    EXPECT_TRUE(again.GetMembers().Get(0).IsDefined());
    EXPECT_EQ(Names(again.GetMembers()), std::vector<std::string>{"B"});
    JbEntityPtr child = again.GetEntityPtr()->Entity({KvVorl::calFunction, S("B")});
    // Comparing the pointers shows that entry and child are one entity, not two of the same name.
    EXPECT_EQ(child, again.GetMembers().Get(0).GetEntityPtr());
}

TEST_F(Trees, ARepairDoesNotForgiveAnEarlierFinding) {
    // The list names a top-level function that is gone, and a local child of that name exists unlisted: the
    // placeholder cannot be defined here, while the child is appended.
    KvCalFunction a = Make<KvCalFunction>(KvVorl::calFunction, "A");
    // The list gets the top-level X, not the local child of the same name made on the next line.
    // Removing the top-level one leaves the entry pointing at nothing.
    KvCalFunction x = Make<KvCalFunction>(KvVorl::calFunction, "X");
    Local<KvCalFunction>(a, "X");
    a.GetMembers().Add(x);
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::calFunction, S("X")}));
    KvManager reopened(&recorder);
    KvCalFunction again = Reopened<KvCalFunction>(reopened, KvVorl::calFunction, "A");
    ASSERT_FALSE(again.GetMembers().Get(0).IsDefined());

    recorder.Clear();
    // Finding 2200 is repaired by appending the child, but 2047 is not, so the result stays false.
    // The list then holds the placeholder and the child.
    EXPECT_FALSE(Check(again, kvCheckLimits, true)) << recorder.All();
    // The creation that would define the placeholder tells why it refuses (4013: the name is taken here).
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{2047, Msg::CreateDuplicate, 2200}));
    EXPECT_EQ(again.GetMembers().Size(), 2u);
}

TEST_F(Trees, TheMarkWalkWarnsAtEveryFalseBelowAndEndsOnACycle) {
    KvCalFunction a, b, c;
    Tree(a, b, c);
    b.SetBoolean(KvVorl::hidden, false);
    c.SetBoolean(KvVorl::hidden, false);
    c.GetMembers().Add(a); // leads back up the tree
    recorder.answer = jbError;
    // The result is left open here, and only the 2295 warnings are counted. B and C each have to
    // give one, although C's list leads back to A.
    Check(a, kvCheckBasic | kvCheckLimits, false);
    std::vector<std::uint32_t> warnings;
    for (std::uint32_t id : recorder.Ids())
        if (id == 2295)
            warnings.push_back(id);
    EXPECT_EQ(warnings.size(), 2u) << recorder.All();
    EXPECT_NE(recorder.All().find("calibration function A.B: 'Hidden'-flag is explicitly set to 'false' -> call "
                                  "'Ormbase Check' in 'repair' mode to remove the flag"),
              std::string::npos)
        << recorder.All();

    recorder.Clear();
    Check(a, kvCheckLimits, true);
    EXPECT_NE(recorder.All().find("-> 'hidden'-flag removed!"), std::string::npos) << recorder.All();
    // After the repair the getter answers false because no mark is stored at all, which differs
    // from a stored false.
    bool hidden = true;
    EXPECT_FALSE(b.GetHidden(hidden));
    EXPECT_FALSE(c.GetHidden(hidden));
}

TEST_F(Trees, TheMarkWarningDoesNotDecideTheResult) {
    KvCalFunction a, b, c;
    Tree(a, b, c);
    // The only finding is the mark on C. Even with the recorder answering jbError the check
    // succeeds, so this warning is reported without entering the result.
    c.SetBoolean(KvVorl::hidden, false);
    recorder.answer = jbError;
    EXPECT_TRUE(Check(a, kvCheckBasic | kvCheckLimits, false)) << recorder.All();
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2295});
}

TEST_F(Trees, TheListRuleServesEveryTree) {
    // Calls the list rule directly on another kind of tree. The unlisted child fails it without
    // repair, and with repair it is appended and the call succeeds.
    KvSourceSection s = Make<KvSourceSection>(KvVorl::sourceSection, "S");
    Local<KvSourceSection>(s, "inner");
    recorder.answer = jbError;
    EXPECT_FALSE(KvVorl::CheckLocalMemberList(s, KvICheckOptions(false)));
    EXPECT_TRUE(KvVorl::CheckLocalMemberList(s, KvICheckOptions(true)));
    EXPECT_EQ(Names(KvAttributeBase(s.GetEntityPtr()->ConstAttribute(KvVorl::members))),
              std::vector<std::string>{"inner"});
}
