// Source sections: the individual flag, the texts with their variables in the three modes, and the check of a
// section tree.

#include "kvbase/fixture.h"
#include "vorl/cal.h"
#include "vorl/check.h"
#include "vorl/instr.h"
#include "vorl/messages.h"

#include <string>
#include <utility>
#include <vector>

namespace vorltest {
namespace {

// The fixture builds small section trees for the tests. The section and axis objects act as
// handles: a copy refers to the same entity, so the helpers pass and return them by value and a
// change made through one copy is seen through the others.
class Sections : public TypesTest {
protected:
    // An empty argument stores no text at all, which is a different state from a stored text: the
    // getters then report false. Names must differ between sections made in one test.
    KvSourceSection Section(const std::string& name, const std::string& begin = "", const std::string& end = "") {
        return Texts(Make<KvSourceSection>(KvVorl::sourceSection, name), begin, end);
    }
    // A child needs both steps: the entity is created inside the parent's entity, which gives it
    // its parent, and it is added to the parent's member list, which makes it a listed member. The
    // text may be set after the listing because the list entry and the local handle refer to the
    // same entity.
    KvSourceSection Local(KvSourceSection& parent, const std::string& name, const std::string& begin = "") {
        KvSourceSection local(parent.GetEntityPtr()->AddEntity({KvVorl::sourceSection, S(name.c_str())}));
        parent.GetMembers().Add(local);
        return Texts(local, begin, "");
    }
    // Sets only the non-empty texts, so a section given only a begin text has no end text.
    KvSourceSection Texts(KvSourceSection section, const std::string& begin, const std::string& end) {
        if (!begin.empty())
            section.SetBeginSection(begin);
        if (!end.empty())
            section.SetEndSection(end);
        return section;
    }
    // Runs one check of the section at the given level bits. The names argument collects the
    // attributes that findings refer to, so tests can ask afterwards which attribute was blamed;
    // repair allows the check to change the entities.
    bool Check(KvSourceSection& section, std::int32_t level, bool repair, KvINames& names) {
        KvICheckOptions options(repair);
        return section.CheckVirtual(level, names, options, std::string());
    }
    // For tests that need only the verdict: the basic level, with the collected names thrown away.
    bool Check(KvSourceSection& section, bool repair = false) {
        KvINames names;
        return Check(section, kvCheckBasic, repair, names);
    }
    /// The map M with an x axis X of four points whose measurement is O, an online of element type `unsigned
    /// char`; the map itself has no y axis.
    KvMap MapWithAxis() {
        // The element type is set on the measurement only, not on the axis. That difference lets a
        // variable reach a type through ONLINE while the same request made directly on the axis
        // stays unresolved.
        KvOnline online = Make<KvOnline>(KvVorl::online, "O");
        online.SetElemType(Builtin("unsigned char"));
        KvAxis axis = Make<KvAxis>(KvVorl::axis, "X");
        axis.SetAxisSize(4);
        axis.SetOnline(online);
        KvMap map = Make<KvMap>(KvVorl::kv_map, "M");
        map.SetXAxis(axis);
        return map;
    }
};

TEST_F(Sections, TheFlagIsStoredReadAndDerived) {
    KvSourceSection plain = Section("Plain");
    // Starts as true so that a getter which finds nothing cannot be confused with one that
    // delivers false.
    bool on = true;
    EXPECT_FALSE(plain.GetIndividualSection());
    EXPECT_FALSE(plain.GetIndividualSection(on));
    // The mode starts as valid, so the expectation below proves that the call clears it when there
    // is neither a stored nor a derived flag.
    KvIMode mode(KvIMode::valid);
    EXPECT_FALSE(plain.GetSemIndividualSection(on, &mode));
    EXPECT_FALSE(mode.IsValid());
    EXPECT_EQ(plain.GetEntityPtr()->AttributeCount(), 0u) << "reading created an attribute";

    // From here the return value and the delivered value differ: the getter returns true because a
    // value is stored, and that value is false.
    plain.SetIndividualSection(false);
    ASSERT_TRUE(plain.GetIndividualSection(on));
    EXPECT_FALSE(on) << "false is stored as well";

    KvSourceSection varying = Section("Varying", "#pragma section $THIS.NAME$");
    // The child has no text of its own, so its flag can only come from the variable in the
    // parent's text.
    KvSourceSection child = Local(varying, "Child");
    for (KvSourceSection s : {varying, child}) {
        KvIMode word;
        // Reset on each pass, otherwise the true left by the first section would hide a missing
        // result for the second.
        on = false;
        ASSERT_TRUE(s.GetSemIndividualSection(on, &word)) << s.InstanceName().Str();
        EXPECT_TRUE(on);
        EXPECT_TRUE(word.IsValid());
        // A derived flag is marked indirect and read-only; a stored one, as tested below for the
        // child, carries neither mark.
        EXPECT_TRUE(word.IsIndirect());
        EXPECT_TRUE(word.IsReadOnly());
    }
    child.SetIndividualSection(false);
    KvIMode word;
    ASSERT_TRUE(child.GetSemIndividualSection(on, &word));
    EXPECT_FALSE(on) << "the stored value wins";
    EXPECT_FALSE(word.IsIndirect());
    EXPECT_FALSE(word.IsReadOnly());

    varying.SetIndividualSection(false);
    ASSERT_TRUE(varying.GetSemIndividualSection(on));
    EXPECT_FALSE(on) << "stored false wins over variables";
}

// The bound of 2 allows the walk from B up to A, one step, but not the walk from C through B to A,
// two steps. Exceeding it terminates by exception after a message has been recorded, instead of
// returning false.
TEST_F(Sections, TheDerivationEndsAtTheTypeLevel) {
    KvSourceSection a = Section("A", "$THIS.NAME$");
    KvSourceSection b = Local(a, "B");
    KvSourceSection c = Local(b, "C");
    TypeLevel bound(2);
    bool on = false;
    EXPECT_NO_THROW(b.GetSemIndividualSection(on));
    EXPECT_TRUE(on);
    EXPECT_THROW(c.GetSemIndividualSection(on), JbTerminate);
    EXPECT_EQ(recorder.Ids().back(), 1003u);
}

// The language is a static member shared beyond this test, so it has to be set back to 0 at the
// end. Only EXPECT macros are used here: a failed ASSERT would return early and leave language 1
// in force.
TEST_F(Sections, TextsAreSetInLanguageZeroFirst) {
    KvSourceSection s = Section("S");
    std::string text;
    EXPECT_FALSE(s.GetBeginSection(text));
    KvManager::languageId = 1;
    EXPECT_FALSE(s.SetBeginSection("later")) << "a section without text takes language 0 first";
    KvManager::languageId = 0;
    // The refused call must leave nothing behind, neither in language 1 nor in language 0.
    EXPECT_FALSE(s.GetBeginSection(text));
    EXPECT_TRUE(s.SetBeginSection("first"));
    KvManager::languageId = 1;
    EXPECT_TRUE(s.GetBeginSection(text));
    EXPECT_EQ(text, "first") << "falls back to language 0";
    // Once language 0 has a text, language 1 accepts its own, which then takes precedence over the
    // fallback.
    EXPECT_TRUE(s.SetBeginSection("zweite"));
    EXPECT_TRUE(s.GetBeginSection(text));
    EXPECT_EQ(text, "zweite");
    KvManager::languageId = 0;
}

TEST_F(Sections, TreeNavigation) {
    KvSourceSection a = Section("A");
    KvSourceSection b = Local(a, "B");
    KvSourceSection c = Local(b, "C");
    KvSourceSection found;
    ASSERT_TRUE(a.GetMember(found, S("B")));
    EXPECT_EQ(found, b);
    // C is a member of B, not of A; the lookup does not descend into grandchildren.
    EXPECT_FALSE(a.GetMember(found, S("C"))) << "only the listed children";
    EXPECT_FALSE(a.GetParent(found));
    ASSERT_TRUE(c.GetParent(found));
    EXPECT_EQ(found, b);
    EXPECT_EQ(c.GetRoot(), a);
    EXPECT_EQ(a.GetRoot(), a);

    KvAttributeArray<KvSourceSection> members;
    KvIMode mode;
    ASSERT_TRUE(a.GetSemMembers(members, &mode));
    EXPECT_EQ(members.Size(), 1u);
    EXPECT_EQ(mode.Word(), KvIMode::valid);
    KvSourceSection heir = Section("Heir");
    // The heir lists nothing itself and gets A's list through the template. The result is still
    // valid, but the mode adds the template bit to show where it came from.
    heir.SetTemplate(a);
    ASSERT_TRUE(heir.GetSemMembers(members, &mode));
    EXPECT_EQ(members.Get(0), b);
    EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::inTemplate);
    EXPECT_FALSE(c.GetSemMembers(members, &mode)) << "a leaf lists nothing";
}

// Pins down which dollar signs make a section individual. A doubled sign is an escape and a single
// character between two signs does not count, but two characters do, and so does a sign without a
// partner. In the last row the escape and $x$ are passed over and the open sign at the end
// decides.
TEST_F(Sections, VariablePresence) {
    struct Case {
        const char* text;
        bool variables;
    };
    int n = 0;
    for (const Case& c : std::vector<Case>{{"", false},
                                           {"plain", false},
                                           {"cost $$5", false},
                                           {"$x$", false},
                                           {"a $$ b $$", false},
                                           {"$ab$", true},
                                           {"lone $", true},
                                           {"$THIS.NAME$", true},
                                           {"$$ then $x$ and $ open", true}}) {
        KvSourceSection s = Section("S" + std::to_string(++n));
        // The first row is stored as a single blank, so that every row has an end text; the begin
        // text stays unset, which shows that variables in the end text alone are enough.
        s.SetEndSection(c.text[0] ? c.text : " ");
        bool on = false;
        // The call may return false when no flag can be derived, so both the return value and the
        // flag are needed. The left operand runs first, so the flag is read after the call has
        // written it.
        EXPECT_EQ(s.GetSemIndividualSection(on) && on, c.variables) << c.text;
    }
}

// The three modes: the text resolved for an entity (resolve), the syntax check (no entity) and the check with
// an entity. Each row gives the result of resolving and the messages of each mode.
TEST_F(Sections, TextsInAllThreeModes) {
    KvMap map = MapWithAxis();
    KvParameter parameter = Make<KvParameter>(KvVorl::parameter, "abc");
    parameter.SetElemType(Builtin("unsigned char"));
    KvBase axis = Make<KvAxis>(KvVorl::axis, "Ax");
    // The variable is declared as the base type to fit the entity column of the table; the size is
    // written through a temporary axis handle on the same entity.
    KvAxis(axis.GetEntityPtr()).SetAxisSize(12);

    using Ids = std::vector<std::uint32_t>;
    // One row drives all three modes on the same text. The two verdicts are independent: $x$ fails
    // the syntax check but passes the check with an entity, while $THIS.AXISSIZE$ on a parameter
    // does the reverse.
    struct Case {
        std::string text;
        KvBase entity;
        std::string resolved;
        Ids resolveIds;
        bool syntaxPasses;
        Ids syntaxIds;
        bool entityPasses;
        Ids entityIds;
    };
    const std::uint32_t lone = Msg::LoneVariableEscape, unknown = Msg::UnknownSectionVariable,
                        unresolved = Msg::SectionVariableUnresolved;
    // Signs are paired from the left. In $$$THIS.NAME$ the first two give a literal dollar and the
    // third opens the variable, so the result is $abc; in $$THIS.NAME$$ both pairs are escapes and
    // the name between them stays plain text. A variable that cannot be resolved is left in the
    // text as written.
    const std::vector<Case> cases = {
        {"x$$y", parameter, "x$y", {}, true, {}, true, {}},
        {"pre_$THIS.NAME$_post", parameter, "pre_abc_post", {}, true, {}, true, {}},
        {"$this.name.toupper()$", parameter, "ABC", {}, true, {}, true, {}},
        {"$THIS.NAME$+$THIS.NAME$", parameter, "abc+abc", {}, true, {}, true, {}},
        {"$$THIS.NAME$$", parameter, "$THIS.NAME$", {}, true, {}, true, {}},
        {"$$$THIS.NAME$", parameter, "$abc", {}, true, {}, true, {}},
        {"$THIS.NAME$ and $", parameter, "abc and $", {lone}, false, {lone}, true, {lone}},
        {"$THIS.MAPPINGSCHEME.NAME$",
         parameter,
         "$THIS.MAPPINGSCHEME.NAME$",
         {unresolved},
         true,
         {},
         false,
         {unresolved}},
        {"$x$", parameter, "$x$", {unknown}, false, {unknown}, true, {unknown}},
        {"abcde$", parameter, "abcde$", {lone}, false, {lone}, true, {lone}},
        {"$THIS.ELEMTYPE.NAME$", parameter, "unsigned char", {}, true, {}, true, {}},
        {"$THIS.ELEMTYPE.NAME$", axis, "$THIS.ELEMTYPE.NAME$", {unresolved}, true, {}, false, {unresolved}},
        {"$THIS.AXISSIZE$", axis, "12", {}, true, {}, true, {}},
        {"$THIS.AXISSIZE$", parameter, "$THIS.AXISSIZE$", {unresolved}, true, {}, false, {unresolved}},
        {"$AXES.X.NAME$/$AXES.X.NAME.TOUPPER()$", map, "X/X", {}, true, {}, true, {}},
        {"$AXES.X.AXISSIZE$", map, "4", {}, true, {}, true, {}},
        {"$AXES.X.ONLINE.NAME.toupper()$", map, "O", {}, true, {}, true, {}},
        {"$AXES.X.ONLINE.ELEMTYPE.NAME$", map, "unsigned char", {}, true, {}, true, {}},
        {"$AXES.X.ELEMTYPE.NAME$", map, "$AXES.X.ELEMTYPE.NAME$", {unresolved}, true, {}, false, {unresolved}},
        {"$AXES.Y.NAME$", map, "$AXES.Y.NAME$", {unresolved}, true, {}, false, {unresolved}},
        {"$AXES.Z.NAME$", map, "$AXES.Z.NAME$", {unresolved}, false, {unknown}, false, {unresolved}},
        {"$AXES.X.SIZE$", map, "$AXES.X.SIZE$", {}, false, {unknown}, false, {}},
        {"$AXES.X.NAME$", parameter, "$AXES.X.NAME$", {unresolved}, true, {}, false, {unresolved}},
    };
    // The loop variable must stay a reference: the section name is computed from its address
    // relative to the start of the vector, which would be meaningless for a copy.
    for (const Case& c : cases) {
        KvSourceSection s = Make<KvSourceSection>(KvVorl::sourceSection, "S" + std::to_string(&c - cases.data()));
        s.SetBeginSection(c.text);
        KvEntity entity(c.entity.GetEntityPtr());
        // The recorder accumulates, so it is cleared before each mode to keep the expected ids
        // separate.
        recorder.Clear();
        std::string out;
        // Resolving succeeds whenever a text exists, even if variables in it remain unresolved;
        // problems show up only as messages.
        ASSERT_TRUE(s.GetSemBeginSection(out, entity)) << c.text;
        EXPECT_EQ(out, c.resolved) << c.text;
        EXPECT_EQ(recorder.Ids(), c.resolveIds) << c.text << "\n" << recorder.All();

        recorder.Clear();
        KvINames names;
        // An empty entity selects the pure syntax check, which knows the valid variable names but
        // cannot tell whether a given entity supplies them.
        EXPECT_EQ(s.ImplCheck_CheckSourceSectionVariables(names, KvEntity()), c.syntaxPasses) << c.text;
        EXPECT_EQ(recorder.Ids(), c.syntaxIds) << c.text << "\n" << recorder.All();
        // The begin text is blamed exactly when the syntax check fails; a passing check must leave
        // the names without it.
        EXPECT_EQ(names.Find(KvVorl::beginSection), !c.syntaxPasses) << c.text;

        recorder.Clear();
        KvINames withEntity;
        EXPECT_EQ(s.ImplCheck_CheckSourceSectionVariables(withEntity, entity), c.entityPasses) << c.text;
        EXPECT_EQ(recorder.Ids(), c.entityIds) << c.text << "\n" << recorder.All();
    }
}

TEST_F(Sections, MessagesCarryTheirInserts) {
    KvMap map = MapWithAxis();
    KvSourceSection s = Section("S", "abcde$", "$AXES.Y.NAME$");
    KvINames names;
    EXPECT_FALSE(s.ImplCheck_CheckSourceSectionVariables(names, KvEntity()));
    ASSERT_EQ(recorder.messages.size(), 1u) << recorder.All();
    // Positions count from 1: in abcde$ the lone sign is the sixth character.
    EXPECT_NE(recorder.messages[0].text.find("at position 6"), std::string::npos) << recorder.All();
    EXPECT_EQ(recorder.messages[0].significance, jbError);
    // $AXES.Y.NAME$ is a known variable, so without an entity there is nothing to object to. That
    // the map lacks a y axis comes out only when it is resolved below.
    EXPECT_EQ(names.Size(), 1u) << "the end text passes the syntax check";
    recorder.Clear();
    std::string begin;
    ASSERT_TRUE(s.GetSemBeginSection(begin, KvEntity(map.GetEntityPtr())));
    EXPECT_EQ(begin, "abcde$");
    ASSERT_EQ(recorder.messages.size(), 1u);
    // The same lone sign that was an error in the syntax check is only a warning here.
    EXPECT_EQ(recorder.messages[0].significance, jbWarning) << "resolving never fails on the syntax";
    recorder.Clear();
    std::string out;
    ASSERT_TRUE(s.GetSemEndSection(out, KvEntity(map.GetEntityPtr())));
    ASSERT_EQ(recorder.messages.size(), 1u);
    // The message also gives the reason in brackets, which depends on the part of the variable
    // that could not be followed.
    EXPECT_NE(recorder.messages[0].text.find("-> sourceSection-Variable $AXES.Y.NAME$ can't be resolved (Can't "
                                             "access y-axis)"),
              std::string::npos)
        << recorder.All();
}

// A missing measurement is treated more mildly than a missing axis: the variable is replaced by
// nothing instead of being left in the text, and the check with an entity still passes.
TEST_F(Sections, AnAxisWithoutMeasurementYieldsAnEmptyTextAndAWarning) {
    KvAxis axis = Make<KvAxis>(KvVorl::axis, "X");
    KvMap map = Make<KvMap>(KvVorl::kv_map, "M");
    map.SetXAxis(axis);
    KvSourceSection s = Section("S", "[$AXES.X.ONLINE.NAME$]");
    std::string out;
    ASSERT_TRUE(s.GetSemBeginSection(out, KvEntity(map.GetEntityPtr())));
    EXPECT_EQ(out, "[]");
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].significance, jbWarning);
    EXPECT_NE(recorder.messages[0].text.find("Axis has no online"), std::string::npos);
    KvINames names;
    EXPECT_TRUE(s.ImplCheck_CheckSourceSectionVariables(names, KvEntity(map.GetEntityPtr())));
    EXPECT_FALSE(s.GetSemEndSection(out, KvEntity(map.GetEntityPtr()))) << "there is no end text";

    // Written twice, the variable is resolved once: one warning, both places empty.
    KvSourceSection twice = Section("T", "[$AXES.X.ONLINE.NAME$|$AXES.X.ONLINE.NAME$]");
    // Resolving runs first and the check second. The check does not write the output string, so
    // the expectation after the loop still sees the resolved text.
    for (bool check : {false, true}) {
        recorder.Clear();
        if (check)
            EXPECT_TRUE(twice.ImplCheck_CheckSourceSectionVariables(names, KvEntity(map.GetEntityPtr())));
        else
            ASSERT_TRUE(twice.GetSemBeginSection(out, KvEntity(map.GetEntityPtr())));
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::SectionVariableUnresolved}) << recorder.All();
    }
    EXPECT_EQ(out, "[|]");
}

// A is individual through its variable and B would inherit that, so a stored false on B
// contradicts the parent. A stored true agrees with what is derived anyway and raises no finding.
TEST_F(Sections, AChildOfAnIndividualSectionMayNotBeStoredFalse) {
    recorder.answer = jbError;
    KvSourceSection a = Section("A", "$THIS.NAME$");
    KvSourceSection b = Local(a, "B");
    b.SetIndividualSection(false);
    KvINames names;
    EXPECT_FALSE(Check(b, kvCheckBasic, false, names));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::ChildSectionNotIndividual});
    EXPECT_TRUE(names.Find(KvVorl::individualSection));
    EXPECT_NE(recorder.All().find("(parent section: A; child section: A.B) "), std::string::npos) << recorder.All();

    recorder.Clear();
    KvINames repaired;
    // The repair is started at the parent, which shows that the check of A descends to B and
    // changes it there.
    Check(a, kvCheckBasic, true, repaired);
    EXPECT_NE(recorder.All().find("-> entity repaired!"), std::string::npos) << recorder.All();
    bool on = false;
    // False means that no value is stored any more, not that the stored value is false; B again
    // derives its flag from A.
    EXPECT_FALSE(b.GetIndividualSection(on)) << "the value is removed";
    recorder.Clear();
    EXPECT_TRUE(Check(b)) << recorder.All();

    b.SetIndividualSection(true);
    EXPECT_TRUE(Check(b)) << "stored true is merely redundant";
    EXPECT_TRUE(recorder.Ids().empty());
    Check(b, true);
    EXPECT_FALSE(b.GetIndividualSection(on)) << "repair removes it silently";
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

// Checking C gives two findings: its sibling B is stored as individual, and C itself has variables
// although it has siblings. Either one alone would make the check fail.
TEST_F(Sections, SiblingsMayNotBeIndividual) {
    recorder.answer = jbError;
    KvSourceSection a = Section("A");
    KvSourceSection b = Local(a, "B");
    KvSourceSection c = Local(a, "C", "$THIS.NAME$");
    KvSourceSection d = Local(a, "D");
    b.SetIndividualSection(true);
    KvINames names;
    EXPECT_FALSE(Check(c, kvCheckBasic, false, names));
    EXPECT_EQ(recorder.Ids(),
              (std::vector<std::uint32_t>{Msg::SiblingIndividualSection, Msg::SiblingsForbidSectionVariables}));
    EXPECT_TRUE(names.Find(KvVorl::beginSection)) << "C is the section checked";
    EXPECT_NE(recorder.All().find("(call VORL-Check in 'Advanced'-mode to repair)"), std::string::npos);

    recorder.Clear();
    KvINames other;
    // The section checked is D, but the flag is deleted from its sibling B. The call still returns
    // false although the repair was made.
    EXPECT_FALSE(Check(d, kvCheckBasic, true, other));
    EXPECT_NE(recorder.All().find(" -> 'individualSection'-flag deleted!"), std::string::npos) << recorder.All();
    EXPECT_FALSE(other.Find(KvVorl::beginSection)) << "D has no variables";
    bool on = false;
    EXPECT_FALSE(b.GetIndividualSection(on));

    // A top-level section is alone in no list: variables are allowed there.
    KvSourceSection top = Section("Top", "$THIS.NAME$");
    recorder.Clear();
    EXPECT_TRUE(Check(top)) << recorder.All();
}

TEST_F(Sections, AnEntryThatIsNotDefinedIsASiblingToo) {
    recorder.answer = jbError;
    KvSourceSection a = Section("A");
    KvSourceSection b = Local(a, "B");
    KvSourceSection c = Local(a, "C");
    b.SetIndividualSection(true);
    KvINames names;
    EXPECT_FALSE(Check(b, kvCheckBasic, false, names));
    // Removes the entity of C but not its entry in A's list, so the list still has two entries
    // while only B is defined.
    ASSERT_TRUE(a.GetEntityPtr()->RemoveEntity(c.GetEntityPtr()->Key()));
    ASSERT_EQ(std::as_const(a).GetMembers().Size(), 2u);
    recorder.Clear();
    EXPECT_FALSE(Check(b, kvCheckBasic, false, names)) << "the list still holds two entries";
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::SiblingIndividualSection}) << recorder.All();
}

// C has two ancestors with variables, B and A, so checking it directly gives two messages.
// Starting at A instead, B is reached first and its single conflict with A stops the descent, so
// C's two messages do not appear.
TEST_F(Sections, VariablesMayNotNestBelowVariables) {
    recorder.answer = jbError;
    KvSourceSection a = Section("A", "$THIS.NAME$");
    KvSourceSection b = Local(a, "B", "$THIS.NAME.TOUPPER()$");
    KvSourceSection c = Local(b, "C", "$THIS.NAME$");
    KvINames names;
    EXPECT_FALSE(Check(c, kvCheckBasic, false, names));
    EXPECT_EQ(recorder.Ids(),
              (std::vector<std::uint32_t>{Msg::ParentHasSectionVariables, Msg::ParentHasSectionVariables}))
        << "once per ancestor with variables";
    EXPECT_TRUE(names.Find(KvVorl::endSection));
    recorder.Clear();
    EXPECT_FALSE(Check(a));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::ParentHasSectionVariables})
        << "B's finding ends the descent before C\n"
        << recorder.All();
}

TEST_F(Sections, AFailingBasicCheckSkipsTheMemberList) {
    recorder.answer = jbError;
    KvSourceSection a = Section("A", "$THIS.NAME$");
    KvSourceSection b = Local(a, "B");
    b.SetIndividualSection(false);
    // Created inside A without being added to its member list, which is the second defect this
    // test needs; the first is the false stored on B.
    a.GetEntityPtr()->AddEntity({KvVorl::sourceSection, S("Unlisted")});
    KvINames names;
    EXPECT_FALSE(Check(a, kvCheckBasic | kvCheckLimits, false, names));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::ChildSectionNotIndividual}) << recorder.All();
    recorder.Clear();
    // With the stored flag gone B derives it from A, the basic check passes and the later step can
    // report the unlisted section.
    b.RemoveValues(KvVorl::individualSection);
    EXPECT_FALSE(Check(a, kvCheckBasic | kvCheckLimits, false, names));
    EXPECT_FALSE(recorder.Ids().empty()) << "now the unlisted local section is found";
}

// C lists its own ancestors, so following the member lists runs A, B, C and back to A. The checks
// must notice this and return; an unguarded descent would never end. Starting at both the leaf and
// the root covers the walk from either end.
TEST_F(Sections, AMembersListLeadingBackUpEndsTheWalks) {
    recorder.answer = jbError;
    KvSourceSection a = Section("A");
    KvSourceSection b = Local(a, "B");
    KvSourceSection c = Local(b, "C");
    c.GetMembers().Add(a);
    c.GetMembers().Add(b);
    for (KvSourceSection* s : {&c, &a}) {
        KvINames names;
        EXPECT_TRUE(Check(*s, kvCheckBasic | kvCheckDependents, false, names)) << recorder.All();
    }
}

TEST_F(Sections, EveryEntityNamingTheSectionIsCheckedOnce) {
    recorder.answer = jbError;
    KvSourceSection s = Section("S", "$THIS.AXISSIZE$");
    KvCDefine user = Make<KvCDefine>(KvVorl::cDefine, "USER");
    // The section goes into two lists of the same user. Two messages therefore mean one visit to
    // the user with one finding per list; a visit per reference would give four.
    for (JbSymbol side : {KvVorl::declFile, KvVorl::defFile})
        user.GetSourceSections(side).Add(s);
    KvINames names;
    EXPECT_FALSE(Check(s, kvCheckDependents, false, names));
    // One check of the user, which finds the section in each of its two lists.
    EXPECT_EQ(recorder.Ids(),
              (std::vector<std::uint32_t>{Msg::SectionVariableUnresolved, Msg::SectionVariableUnresolved}))
        << recorder.All();
    EXPECT_NE(recorder.messages[0].text.find("(Only applicable for axes)"), std::string::npos) << recorder.All();
}

// With no entity the text comes back unchanged, and even the escape $$ is not reduced to one sign.
// The names are still examined: $THIS.NAME$ and $AXES.X.NAME$ are known, while $AXES.Q.NAME$ and
// $odd$ give one warning each.
TEST_F(Sections, WithoutAnEntityNothingIsSubstituted) {
    KvSourceSection s = Section("S", "$$ $THIS.NAME$ $AXES.X.NAME$ $AXES.Q.NAME$ $odd$");
    std::string out;
    ASSERT_TRUE(s.GetSemBeginSection(out, KvEntity()));
    EXPECT_EQ(out, "$$ $THIS.NAME$ $AXES.X.NAME$ $AXES.Q.NAME$ $odd$");
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::UnknownSectionVariable, Msg::UnknownSectionVariable}))
        << recorder.All();
    for (const auto& m : recorder.messages)
        EXPECT_EQ(m.significance, jbWarning);
}

} // namespace
} // namespace vorltest
