/*
 * Checks editor lists, the members they hold, and the registry that holds the lists. Membership is
 * stored twice: a list has an entry for the member, and the member names the list in its own
 * attribute. The operations with Sem in their name keep both sides in step, while the plain
 * wrappers write one side, which the tests use to create disagreements. SynchronizeMemberList then
 * lets the members' references decide, with a pointer to check and report or with null to repair,
 * and SynchronizeMembers lets the lists decide.
 */
#include "kvbase/fixture.h"
#include "vorl/cal.h"
#include "vorl/check.h"
#include "vorl/instr.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/project.h"
#include "vorl/rix.h"

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <utility>

using namespace vorltest;

namespace {

// struct S { online a; online b; };  measurement rec of S;  parameters p, q;  measurement m;  group g.
class EditorLists : public TypesTest {
protected:
    // The registry that a new project already contains; SetUp finds it and does not create it.
    KvRixEditorList registry;
    KvEditorList list, other;
    KvParameter p, q;
    KvOnline m, rec;
    KvCorrGroup g;
    // `tag` is the struct S. `defA` and `defB` are its member definitions, which are not the same
    // entities as the members a and b inside `rec`.
    KvBase tag, defA, defB;

    void SetUp() override {
        TypesTest::SetUp();
        KvManager::RixEditorListIterator it = manager.RixEditorListBegin();
        ASSERT_NE(it, manager.RixEditorListEnd()) << "the empty project has its registry";
        registry = it.Get();
        list = Make<KvEditorList>(KvVorl::editorList, "L");
        other = Make<KvEditorList>(KvVorl::editorList, "L2");
        p = Make<KvParameter>(KvVorl::parameter, "p");
        q = Make<KvParameter>(KvVorl::parameter, "q");
        m = Make<KvOnline>(KvVorl::online, "m");
        g = Make<KvCorrGroup>(KvVorl::corrGroup, "g");
        tag = Top(KvVorl::cTag, "S");
        tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
        for (const char* name : {"a", "b"}) {
            // Nesting the entity under the struct is not enough: a navigator finds a member
            // through the members list, so it is entered there as well.
            KvBase member = Nested(tag, KvVorl::online, name);
            member.SetType(Builtin("int"));
            KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(member);
        }
        defA = Definition("a");
        defB = Definition("b");
        rec = Make<KvOnline>(KvVorl::online, "rec");
        rec.SetType(tag);
    }

    // Uses an expectation and not an assertion, because a fatal assertion cannot leave a function
    // that returns a value.
    KvBase Definition(const char* name) {
        KvBase member;
        EXPECT_TRUE(tag.GetDefinition(member, KvVorl::online, S(name)));
        return member;
    }
    /// A navigator on member `name` of rec, made an entity.
    KvNavigator MemberOfRec(const char* name) {
        // AddGoMember creates the member's entity inside `rec`, where GoMember would leave the
        // navigator on a virtual position backed by the definition.
        KvNavigator nav(rec);
        EXPECT_TRUE(nav.AddGoMember(KvVorl::online, S(name)));
        return nav;
    }
    /// The names of the lists that `member` names, in order.
    static std::vector<std::string> Lists(const KvRoot& member) {
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < member.GetSize(KvVorl::editorList); ++i)
            names.push_back(member.GetEntity(KvVorl::editorList, i)->Name().Str());
        return names;
    }
    /// The entries of a list: the member's name, and ".x" for each member below an instance.
    static std::vector<std::string> Entries(const KvEditorListMemberListSet& entries) {
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < entries.Size(); ++i) {
            KvEntity member = entries.GetEntity(i);
            std::string name = member.GetEntityPtr() ? member.GetEntityPtr()->Name().Str() : "?";
            KvMemberPath path = entries.GetMemberPath(i);
            for (std::uint32_t j = 0; path.IsValid() && j < path.Size(); ++j)
                name += "." + path.GetBase(j).InstanceName().Str();
            names.push_back(name);
        }
        return names;
    }
    // The const reference matters: it selects the reading form of GetMemberList, so looking at a
    // list does not create it.
    std::vector<std::string> Members(const KvEditorList& l) { return Entries(l.GetMemberList()); }
    std::vector<std::string> Online(const KvEditorList& l) { return Entries(l.GetOnlineMemberList()); }

    /// The synchronisation in check mode: whether it found nothing, and what it reported.
    bool Consistent(KvEditorList& l) {
        // Messages from before the call are dropped, so what the recorder holds afterwards comes
        // from this check alone.
        recorder.Clear();
        bool consistent = true;
        // The non-null pointer is what selects check mode. The flag starts as true and is expected
        // to be cleared when something is found.
        l.SynchronizeMemberList(&consistent);
        return consistent;
    }
};

using Names = std::vector<std::string>;
using Ids = std::vector<std::uint32_t>;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Attributes

TEST_F(EditorLists, ReadingCreatesNoAttribute) {
    KvEditorListMemberListSet entries;
    // Both flags are set beforehand: the failed read must clear the first and leave the second.
    KvIMode mode(KvIMode::valid | KvIMode::readOnly);
    EXPECT_FALSE(std::as_const(list).GetMemberList().IsValid());
    EXPECT_FALSE(list.GetMemberList(entries));
    EXPECT_FALSE(list.GetSemOnlineMemberList(entries, &mode));
    EXPECT_FALSE(mode.IsValid());
    EXPECT_TRUE(mode.IsReadOnly()) << "the caller's word is completed, not reset";
    EXPECT_EQ(list.MemberListSize(&mode), 0u);
    EXPECT_EQ(list.OnlineMemberListSize(), 0u);
    KvRixEditorList none;
    EXPECT_FALSE(list.GetSemEditorList(none));
    std::string text = "kept";
    EXPECT_FALSE(list.GetSemTitle(text));
    EXPECT_EQ(text, "kept");
    // Goes over the attributes read above and must come before the writable GetMemberList below,
    // which creates one of them.
    for (JbSymbol attr : {KvVorl::memberList, KvVorl::onlineMemberList, KvVorl::editorList, KvVorl::title})
        EXPECT_FALSE(list.GetEntityPtr()->ConstAttribute(attr)) << attr.Str();

    EXPECT_TRUE(list.GetMemberList().IsValid()) << "the writable form creates the list";
    EXPECT_TRUE(list.HasMemberList());
    // The attribute now exists but has no entry, so this reader returns false although
    // HasMemberList is true.
    EXPECT_FALSE(list.GetMemberList(entries)) << "an empty list holds no entry";
}

TEST_F(EditorLists, TitleAndFormulaAreTextsOfTheCurrentLanguage) {
    EXPECT_TRUE(list.SetTitle("speed"));
    EXPECT_TRUE(list.SetFormula("x*2"));
    std::string title, formula;
    KvIMode mode;
    EXPECT_TRUE(list.GetSemTitle(title, &mode));
    EXPECT_TRUE(mode.IsValid());
    EXPECT_TRUE(list.GetFormula(formula));
    EXPECT_EQ(title, "speed");
    EXPECT_EQ(formula, "x*2");
}

TEST_F(EditorLists, AddingATextInsertsItAtTheCurrentLanguage) {
    EXPECT_TRUE(list.AddTitle("speed"));
    EXPECT_TRUE(list.AddFormula("x*2"));
    std::string text;
    KvIMode mode;
    EXPECT_TRUE(list.GetSemFormula(text, &mode));
    EXPECT_EQ(text, "x*2");
    EXPECT_TRUE(mode.IsValid());
    // The second AddTitle puts its text at the current language and pushes "speed" to position 1,
    // where SetTitle would have overwritten it.
    EXPECT_TRUE(list.AddTitle("Drehzahl"));
    EXPECT_TRUE(list.GetSemTitle(text));
    EXPECT_EQ(text, "Drehzahl");
    ASSERT_TRUE(list.GetMlString(KvVorl::title, text, 1));
    EXPECT_EQ(text, "speed") << "the earlier text moved on, it was not replaced";
    EXPECT_FALSE(other.GetSemFormula(text, &mode));
    EXPECT_FALSE(mode.IsValid());
}

TEST_F(EditorLists, RegistryIsNamedByTheListAndListsItByKey) {
    ASSERT_TRUE(list.SetSemEditorList(registry, kvAppend));
    // Registered from the other side and at position 0, so the registry now holds L2 before L.
    // Both calls write the registry's entry and the list's reference.
    ASSERT_TRUE(registry.AddSemMember(other, 0));
    KvRixEditorList named;
    ASSERT_TRUE(list.GetEditorList(named));
    EXPECT_EQ(named, registry);
    EXPECT_EQ(registry.MemberListSize(), 2u);
    KvEditorList found;
    ASSERT_TRUE(registry.GetSemMember(found, 0));
    EXPECT_EQ(found, other);
    ASSERT_TRUE(registry.GetMember(found, KvVorl::editorList, S("L")));
    EXPECT_EQ(found, list);
    EXPECT_FALSE(registry.GetMember(found, KvVorl::editorList, S("none")));
    EXPECT_FALSE(registry.GetMemberList().Get(KvVorl::editorList, S("none")).GetEntityPtr());

    // Registering again only moves; the list's own reference is not written again.
    list.SetEditorList(KvRixEditorList());
    // The list's reference was just cleared while the registry still holds it. Adding therefore
    // counts as a move: the size stays 2, L comes first, and the reference stays empty.
    ASSERT_TRUE(registry.AddSemMember(list, 0));
    EXPECT_EQ(registry.MemberListSize(), 2u);
    EXPECT_EQ(registry.GetMemberList().Get(0), list);
    EXPECT_FALSE(list.GetEditorList(named));

    // Puts the reference back so that the removal below has something to clear.
    list.SetEditorList(registry);
    EXPECT_TRUE(registry.RemoveSemMember(list));
    EXPECT_FALSE(list.GetEditorList(named));
    EXPECT_FALSE(registry.RemoveSemMember(list));
    // The unsigned literal selects the overload that takes a position. L is gone, so position 0 is
    // L2.
    EXPECT_TRUE(registry.RemoveSemMember(0u));
    EXPECT_FALSE(other.GetEditorList(named));
    EXPECT_EQ(registry.MemberListSize(), 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// Adding and removing

TEST_F(EditorLists, AddingHoldsEachKindInItsFormAndNamesTheList) {
    EXPECT_TRUE(list.AddSemMember(p, kvAppend));
    EXPECT_TRUE(list.AddSemMember(g, kvAppend));
    // Inserted in front of p and g, which moves the correction group to position 2, the index used
    // further down.
    EXPECT_TRUE(list.AddSemMember(m, 0)) << "a measurement added this way goes to the member list";
    EXPECT_TRUE(list.AddSemOnlineMember(m, kvAppend));
    EXPECT_EQ(Members(list), (Names{"m", "p", "g"}));
    EXPECT_EQ(Online(list), (Names{"m"}));
    EXPECT_FALSE(list.IsCorrGroup(1));
    EXPECT_TRUE(list.IsCorrGroup(2));
    EXPECT_EQ(Lists(p), (Names{"L"}));
    EXPECT_EQ(Lists(g), (Names{"L"}));

    // Refused because of the kind; the group stays in the member list, where it was added above.
    EXPECT_FALSE(list.AddSemOnlineMember(g, kvAppend)) << "the measurements hold no correction group";
    KvEntity plain(CBase("plain").GetEntityPtr());
    // A plain C base is not a member that an editor list accepts, so adding is refused and there
    // is nothing to remove.
    EXPECT_FALSE(list.AddSemMember(plain, kvAppend));
    EXPECT_FALSE(list.RemoveSemMember(plain));

    KvEntity member;
    ASSERT_TRUE(list.GetSemMember(member, 2));
    EXPECT_EQ(member, g);
    KvNavigator nav;
    // A correction group is held as a direct reference and not as a path, so the navigator form
    // fails where the entity form succeeded.
    EXPECT_FALSE(list.GetSemMember(nav, 2)) << "a correction group is no path";
    ASSERT_TRUE(list.GetSemMember(nav, 1));
    EXPECT_EQ(nav.GetCurrent(), p);
    EXPECT_FALSE(other.GetSemMember(member, 0)) << "no list";
    // A missing list gives false, but a position beyond the end of an existing list throws.
    // Callers need to check the size first.
    EXPECT_THROW_PTR(list.GetSemMember(member, 3), JbNullPointerException);
}

TEST_F(EditorLists, TheMeasurementsAreReadAsEntitiesAndAsPaths) {
    ASSERT_TRUE(list.AddSemOnlineMember(m, kvAppend));
    KvNavigator b = MemberOfRec("b");
    ASSERT_TRUE(list.AddSemOnlineMember(b, kvAppend));
    KvEditorListMemberListSet entries;
    KvIMode mode;
    EXPECT_FALSE(list.GetSemMemberList(entries, &mode)) << "only the measurements were added";
    EXPECT_FALSE(mode.IsValid());
    ASSERT_TRUE(list.GetSemOnlineMemberList(entries, &mode));

    KvEntity member;
    ASSERT_TRUE(list.GetSemOnlineMember(member, 0));
    EXPECT_EQ(member, m);
    KvNavigator nav;
    ASSERT_TRUE(list.GetSemOnlineMember(nav, 1));
    EXPECT_EQ(nav.GetRoot(), rec);
    EXPECT_EQ(nav.GetCurrent().InstanceName(), S("b"));
    // Delivers the entity through its argument and returns the member path, which is invalid for
    // an entry that has none.
    KvMemberPath steps = entries.GetEntityAndMemberPath(member, 0);
    EXPECT_EQ(member, m);
    EXPECT_FALSE(steps.IsValid()) << "a plain entry has no member path";
    EXPECT_FALSE(other.GetSemOnlineMember(member, 0)) << "no list";

    ASSERT_TRUE(list.AddSemMember(p, kvAppend));
    ASSERT_TRUE(list.GetSemMemberList(entries, &mode));
    EXPECT_TRUE(mode.IsValid());
    EXPECT_EQ(Entries(entries), (Names{"p"}));
}

TEST_F(EditorLists, AddingAMemberAgainMovesItAndLeavesTheBackReference) {
    // Pointers to the common base let one loop handle parameters and groups without copying the
    // handles.
    for (KvEntity* e : std::initializer_list<KvEntity*>{&p, &q, &g})
        ASSERT_TRUE(list.AddSemMember(*e, kvAppend));
    // Written to p alone, so p names L before L2. If the move below rewrote the reference to L,
    // the order would become L2, L.
    p.GetEditorList().Add(other);
    EXPECT_TRUE(list.AddSemMember(g, 0));
    // The list went from p, q, g to g, p, q, and moving p to the end gives g, q, p.
    EXPECT_TRUE(list.AddSemMember(p, kvAppend));
    EXPECT_EQ(Members(list), (Names{"g", "q", "p"}));
    EXPECT_EQ(Lists(p), (Names{"L", "L2"})) << "a move does not touch the back reference";

    // A stale back reference is not doubled.
    KvParameter stale = Make<KvParameter>(KvVorl::parameter, "stale");
    stale.GetEditorList().Add(list);
    stale.GetEditorList().Add(other);
    // The parameter named L, L2 without being an entry of L. Adding takes out the old reference to
    // L and appends a new one, hence L2, L.
    EXPECT_TRUE(list.AddSemMember(stale, 1));
    EXPECT_EQ(Lists(stale), (Names{"L2", "L"}));
    EXPECT_EQ(Members(list), (Names{"g", "stale", "q", "p"}));
}

TEST_F(EditorLists, ANestedEntityIsItselfNotItsInstance) {
    KvNavigator a = MemberOfRec("a");
    // Wraps the member's own entity, so the call below receives no navigator and has to find the
    // instance and path from the entity itself.
    KvOnline member(a.GetCurrent().GetEntityPtr());
    ASSERT_TRUE(list.AddSemMember(member, kvAppend));
    EXPECT_EQ(Members(list), (Names{"rec.a"})) << "held as its instance and the member path";
    // The entry does begin with `rec`, but its path goes on to a, so it does not match `rec`
    // alone.
    EXPECT_FALSE(list.RemoveSemMember(rec)) << "the instance is not its member";
    EXPECT_EQ(Members(list), (Names{"rec.a"}));
    EXPECT_TRUE(list.AddSemMember(rec, 0));
    EXPECT_EQ(Members(list), (Names{"rec", "rec.a"})) << "the instance is an entry of its own";
    EXPECT_TRUE(list.AddSemMember(member, 0));
    EXPECT_EQ(Members(list), (Names{"rec.a", "rec"})) << "the member moves, the instance stays";
    // Moving and adding around the shared instance must not mix up the two back references: the
    // member and `rec` each name L once.
    EXPECT_EQ(Lists(member), (Names{"L"}));
    EXPECT_EQ(Lists(rec), (Names{"L"}));
    EXPECT_TRUE(list.RemoveSemMember(member));
    EXPECT_EQ(Members(list), (Names{"rec"}));
    EXPECT_TRUE(Lists(member).empty());
    EXPECT_EQ(Lists(rec), (Names{"L"}));
    EXPECT_TRUE(Consistent(list)) << recorder.All();
}

TEST_F(EditorLists, AddingByNavigatorMakesTheMemberAnEntityFirst) {
    KvNavigator nav(rec);
    ASSERT_TRUE(nav.GoMember(KvVorl::online, S("b")));
    // Guards the premise: the position must still be virtual, or the test would not show that
    // adding creates the entity.
    ASSERT_TRUE(nav.IsVirtual());
    ASSERT_TRUE(list.AddSemOnlineMember(nav, kvAppend));
    // The member is in both lists now, yet it names L a single time. This is why the first removal
    // below keeps the back reference and the second drops it.
    ASSERT_TRUE(list.AddSemMember(nav, kvAppend));
    EXPECT_FALSE(nav.IsVirtual());
    const KvBase b = nav.GetCurrent();
    EXPECT_NE(b, defB);
    EXPECT_EQ(Lists(b), (Names{"L"})) << "named once, whatever the list";
    EXPECT_TRUE(Lists(defB).empty()) << "the definition is no member";
    EXPECT_EQ(Members(list), (Names{"rec.b"}));
    ASSERT_TRUE(list.AddSemMember(nav, 0)) << "again: a move";
    EXPECT_EQ(Members(list), (Names{"rec.b"}));

    EXPECT_TRUE(list.RemoveSemMember(nav));
    EXPECT_EQ(Lists(b), (Names{"L"})) << "the other list still holds the member";
    EXPECT_TRUE(list.RemoveSemOnlineMember(nav));
    EXPECT_TRUE(Lists(b).empty());
    EXPECT_FALSE(list.RemoveSemOnlineMember(nav));
}

TEST_F(EditorLists, RemovingAVirtualPositionLeavesTheDefinitionAlone) {
    // The definition itself is an instrumentation entity that names the list.
    ASSERT_TRUE(list.AddSemMember(defA, kvAppend));
    KvNavigator nav(rec);
    ASSERT_TRUE(nav.GoMember(KvVorl::online, S("a")));
    ASSERT_TRUE(nav.IsVirtual());
    // The wrapper writes the entry and leaves the position virtual. On a virtual position the
    // navigator's current base is the definition, which itself names L and is an entry of L.
    list.GetMemberList().AddEntity(nav);
    // Must take away the entry for the path and nothing else; clearing the reference through the
    // current base would cut the definition off from its own entry.
    EXPECT_TRUE(list.RemoveSemMember(nav));
    EXPECT_EQ(Lists(defA), (Names{"L"}));
    EXPECT_EQ(Members(list).size(), 1u);
}

TEST_F(EditorLists, RemovingTakesTheBackReferenceUnlessOnlyTheEntryGoes) {
    for (KvEntity* e : std::initializer_list<KvEntity*>{&p, &q, &g})
        ASSERT_TRUE(list.AddSemMember(*e, kvAppend));
    ASSERT_TRUE(list.AddSemOnlineMember(m, kvAppend));
    EXPECT_TRUE(list.RemoveSemMember(g));
    EXPECT_TRUE(Lists(g).empty());
    // With g gone the list is p, q, so position 0 is p. Removal by position clears the back
    // reference just as removal by entity does.
    EXPECT_TRUE(list.RemoveSemMember(0u));
    EXPECT_TRUE(Lists(p).empty());
    EXPECT_TRUE(list.RemoveSemOnlineMember(0u));
    EXPECT_TRUE(Lists(m).empty());
    // The plain form leaves q naming the list, which is the disagreement that the repair at the
    // end of the test resolves.
    EXPECT_TRUE(list.RemoveMember(q));
    EXPECT_EQ(Lists(q), (Names{"L"})) << "only the entry went";
    EXPECT_FALSE(list.RemoveMember(q));
    EXPECT_TRUE(Members(list).empty());
    // The list still exists but is empty, so position 0 is already beyond its end.
    EXPECT_THROW_PTR(list.RemoveSemMember(0u), JbNullPointerException);

    // The next repair lists it again.
    list.SynchronizeMemberList(nullptr);
    EXPECT_EQ(recorder.Ids(), (Ids{2200}));
    EXPECT_NE(recorder.messages.back().text.find("-> member added!"), std::string::npos);
    EXPECT_EQ(Members(list), (Names{"q"}));
}

// ---------------------------------------------------------------------------------------------------------------
// The entries' wrapper

TEST_F(EditorLists, EntriesAreReadAndWrittenInTheirForms) {
    KvEditorListMemberListSet entries = list.GetMemberList();
    entries.AddEntity(p);
    entries.AddEntity(g);
    // The returned path belongs to the new entry, so the step added to it below turns the entry
    // from "rec" into "rec.a".
    KvMemberPath steps0 = entries.AddEntityAndGetMemberPath(rec);
    steps0.AddBase(defA);
    EXPECT_EQ(Entries(entries), (Names{"p", "g", "rec.a"}));
    EXPECT_FALSE(entries.GetMemberPath(0).IsValid()) << "a plain path has none";

    KvEntity found;
    KvMemberPath steps;
    // Puts a bare entry for `rec` in front of the one with a path. The lookup by kind and name
    // stops at the first match and so gives an empty path.
    entries.AddEntity(rec, 0);
    ASSERT_TRUE(entries.GetEntityAndMemberPath(found, steps, KvVorl::online, S("rec")));
    EXPECT_EQ(found, rec);
    EXPECT_EQ(steps.Size(), 0u) << "the first entry of the instance, whatever the member path";
    EXPECT_FALSE(entries.GetEntity(found, KvVorl::parameter, S("none")));
    // Takes the extra entry away again, which restores the positions used below: p at 0, g at 1,
    // rec.a at 2.
    entries.Remove(0u);
    KvNavigator below;
    EXPECT_FALSE(entries.GetEntity(below, 1));
    ASSERT_TRUE(entries.GetEntity(below, 2));
    EXPECT_EQ(below.GetRoot(), rec);
    // The size counts the root as well as the step to a, so one step gives 2.
    EXPECT_EQ(below.Size(), 2u);

    // A replacement keeps the member path; a correction group becomes a reference.
    entries.SetEntity(q, 2);
    EXPECT_EQ(Entries(entries), (Names{"p", "g", "q.a"}));
    // Positions 0 and 1 change form in both directions: the path to p becomes a reference to g,
    // and the reference to g becomes a path to p.
    entries.SetEntity(g, 0);
    entries.SetEntity(p, 1);
    EXPECT_EQ(Entries(entries), (Names{"g", "p", "q.a"}));
    EXPECT_TRUE(list.IsCorrGroup(0));
    // The group replaces p as a direct reference, so there is no path to hand back.
    EXPECT_FALSE(entries.SetEntityAndGetMemberPath(g, 1).IsValid());

    KvNavigator nav;
    EXPECT_FALSE(entries.GetEntity(nav, 0));
    EXPECT_THROW_PTR(entries.GetEntity(9), JbNullPointerException);
    // A default-made wrapper has no list behind it, so adding returns false and does not throw.
    EXPECT_FALSE(KvEditorListMemberListSet().AddEntity(nav));
}

// ---------------------------------------------------------------------------------------------------------------
// Synchronisation

TEST_F(EditorLists, CheckModeReportsAndWritesNothingRepairRestores) {
    // Created ahead of the cases and removed inside the one that needs it, because the entry has
    // to be written while the entity still exists.
    KvParameter removed = Make<KvParameter>(KvVorl::parameter, "gone");
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        Ids ids;
        // The content expected after the repair. `ids` applies to the check and the repair alike,
        // since both report the same findings.
        Names members, online;
    };
    const std::vector<Case> cases = {
        {"a member names the list but is missing",
         [&] { q.GetEditorList().Add(list); },
         {2200},
         {"p", "g", "q"},
         {"m"}},
        {"a measurement missing goes to the measurements",
         [&] { list.RemoveOnlineMember(m); },
         {2200},
         {"p", "g"},
         {"m"}},
        {"two adjacent entries without back reference",
         [&] {
             // The entries of p and g are neighbours, so removing the first moves the second into
             // its place. A loop that steps on regardless would miss it and report 2201 once.
             p.RemoveValue(KvVorl::editorList, 0);
             g.RemoveValue(KvVorl::editorList, 0);
         },
         {2201, 2201},
         {},
         {"m"}},
        {"an entry of a removed member",
         [&] {
             // The order matters: entry and back reference are both made first, and then the
             // member is deleted from under them.
             list.GetMemberList().AddEntity(removed, 1);
             removed.GetEditorList().Add(list);
             EXPECT_TRUE(manager.GetJbManager().RemoveEntity(removed.GetEntityPtr()->Key()));
         },
         {2201},
         {"p", "g"},
         {"m"}},
        {"a path naming nothing", [&] { list.GetOnlineMemberList().AddEntity(KvEntity()); }, {2201}, {"p", "g"}, {"m"}},
        {"a path to a member that is no entity",
         [&] {
             // GoMember leaves the position virtual, so the entry leads to a place where no entity
             // can hold a back reference.
             KvNavigator nav(rec);
             nav.GoMember(KvVorl::online, S("a"));
             list.GetMemberList().AddEntity(nav, 0);
         },
         {2201},
         {"p", "g"},
         {"m"}},
    };
    for (const Case& c : cases) {
        // Emptying the attributes directly leaves the back references behind, so they are cleared
        // separately below. Without both steps a case would start with what the one before it
        // left.
        list.GetEntityPtr()->Attribute(KvVorl::memberList)->RemoveAll();
        list.GetEntityPtr()->Attribute(KvVorl::onlineMemberList)->RemoveAll();
        for (KvEntity* e : std::initializer_list<KvEntity*>{&p, &q, &g, &m})
            e->RemoveValues(KvVorl::editorList);
        ASSERT_TRUE(list.AddSemMember(p, kvAppend));
        ASSERT_TRUE(list.AddSemMember(g, kvAppend));
        ASSERT_TRUE(list.AddSemOnlineMember(m, kvAppend));
        // Proves that the starting state is consistent, so the findings below come from breakIt
        // alone.
        ASSERT_TRUE(Consistent(list)) << c.what << "\n" << recorder.All();
        c.breakIt();
        // Taken after the damage, for comparison with the state once the check has run.
        const Names members = Members(list), online = Online(list);
        EXPECT_FALSE(Consistent(list)) << c.what;
        EXPECT_EQ(recorder.Ids(), c.ids) << c.what;
        for (const auto& message : recorder.messages)
            EXPECT_EQ(message.text.find("->"), std::string::npos) << c.what << ": no suffix in check mode";
        EXPECT_EQ(Members(list), members) << c.what << ": check mode writes nothing";
        EXPECT_EQ(Online(list), online) << c.what;

        recorder.Clear();
        list.SynchronizeMemberList(nullptr);
        EXPECT_EQ(recorder.Ids(), c.ids) << c.what;
        EXPECT_EQ(Members(list), c.members) << c.what;
        EXPECT_EQ(Online(list), c.online) << c.what;
        // A repair has to be complete in one run: the check that follows must find nothing.
        EXPECT_TRUE(Consistent(list)) << c.what << "\n" << recorder.All();
    }
}

TEST_F(EditorLists, AMeasurementInTheMemberListStaysThere) {
    // A missing measurement would be added to the measurements, but one that the member list
    // already holds counts as listed and is not moved or doubled.
    ASSERT_TRUE(list.AddSemMember(m, kvAppend));
    EXPECT_TRUE(Consistent(list)) << recorder.All();
    list.SynchronizeMemberList(nullptr);
    EXPECT_EQ(Members(list), (Names{"m"}));
    EXPECT_TRUE(Online(list).empty());
}

TEST_F(EditorLists, TheListsLeadWhenMembersFollow) {
    ASSERT_TRUE(list.AddSemMember(p, kvAppend));
    ASSERT_TRUE(list.AddSemMember(g, kvAppend));
    q.GetEditorList().Add(list);
    // The same reference twice, so a synchronisation that removed just the first match would leave
    // one behind.
    q.GetEditorList().Add(list);
    p.RemoveValues(KvVorl::editorList);
    KvNavigator nav(rec);
    ASSERT_TRUE(nav.GoMember(KvVorl::online, S("a")));
    // The entry's member is still virtual and cannot name the list until an entity has been made
    // for it.
    list.GetOnlineMemberList().AddEntity(nav);

    list.SynchronizeMembers();
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
    EXPECT_TRUE(Lists(q).empty()) << "both stale references go";
    EXPECT_EQ(Lists(p), (Names{"L"}));
    EXPECT_EQ(Lists(g), (Names{"L"}));
    // The navigator was placed before the entity existed and has to look again to see it.
    nav.Refresh();
    ASSERT_FALSE(nav.IsVirtual()) << "the path member was made an entity";
    EXPECT_EQ(Lists(nav.GetCurrent()), (Names{"L"}));
    EXPECT_TRUE(Consistent(list)) << recorder.All();
}

TEST_F(EditorLists, TheRegistryAgreesWithTheListsThatNameIt) {
    ASSERT_TRUE(registry.AddSemMember(list, kvAppend));
    ASSERT_TRUE(registry.AddSemMember(other, kvAppend));
    KvRixEditorList second = Make<KvRixEditorList>(KvVorl::rixEditorList, "second");
    KvEditorList third = Make<KvEditorList>(KvVorl::editorList, "L3");
    third.SetEditorList(registry);
    other.SetEditorList(second);
    bool consistent = true;
    registry.SynchronizeMemberList(&consistent);
    EXPECT_FALSE(consistent);
    // 2201 is L2, which is listed but names the other registry; 2200 is L3, which names this
    // registry but is not listed. The entries are gone through before the missing lists.
    EXPECT_EQ(recorder.Ids(), (Ids{2201, 2200}));
    EXPECT_EQ(registry.MemberListSize(), 2u);
    recorder.Clear();
    registry.SynchronizeMemberList(nullptr);
    EXPECT_EQ(recorder.Ids(), (Ids{2201, 2200}));
    KvEditorListSet lists = registry.GetMemberList();
    ASSERT_EQ(lists.Size(), 2u);
    // The size is 2 before and after the repair, so the content has to be compared: L stays and L3
    // has taken the place of L2.
    EXPECT_EQ(lists.Get(0), list);
    EXPECT_EQ(lists.Get(1), third);
    KvEditorListSet seen;
    KvIMode mode;
    ASSERT_TRUE(registry.GetMemberList(seen));
    EXPECT_EQ(seen.Size(), 2u);
    ASSERT_TRUE(registry.GetSemMemberList(seen, &mode));
    EXPECT_TRUE(mode.IsValid());
    KvRixEditorList empty = Make<KvRixEditorList>(KvVorl::rixEditorList, "empty");
    EXPECT_FALSE(empty.GetSemMemberList(seen, &mode));
    EXPECT_FALSE(mode.IsValid());

    // A list in two registries leaves the one it does not name and joins its own.
    second.GetMemberList().Add(list);
    list.SetEditorList(second);
    // L is in both registries and names the second. It leaves the first, which keeps L3, and it is
    // already in the second, so that one does not grow.
    list.SynchronizeRixEditorList();
    EXPECT_EQ(registry.MemberListSize(), 1u);
    EXPECT_EQ(second.MemberListSize(), 1u);
    // L2 has named the second registry since the start of the test but was never entered there;
    // this call enters it.
    other.SynchronizeRixEditorList();
    EXPECT_EQ(second.MemberListSize(), 2u);
    other.SynchronizeRixEditorList();
    EXPECT_EQ(second.MemberListSize(), 2u) << "not listed twice";
}

TEST_F(EditorLists, TheChecksRunTheSynchronisation) {
    ASSERT_TRUE(list.AddSemMember(p, kvAppend));
    ASSERT_TRUE(registry.AddSemMember(list, kvAppend));
    q.GetEditorList().Add(list);
    KvINames names;
    // The level is 0, yet the missing q is found, so the synchronisation does not depend on a
    // level. Both list attributes are named as failing.
    EXPECT_FALSE(list.ImplCheck(0, names, KvICheckOptions(false), ""));
    EXPECT_TRUE(names.Find(KvVorl::memberList));
    EXPECT_TRUE(names.Find(KvVorl::onlineMemberList));
    EXPECT_EQ(Members(list), (Names{"p"}));

    // The repair answers the generic check alone, and also registers the list.
    registry.RemoveValue(KvVorl::memberList, 0);
    names.Reset();
    EXPECT_TRUE(list.ImplCheck(0, names, KvICheckOptions(true), ""));
    EXPECT_EQ(Members(list), (Names{"p", "q"}));
    EXPECT_EQ(registry.MemberListSize(), 1u);
    names.Reset();
    EXPECT_TRUE(list.ImplCheck(0, names, KvICheckOptions(false), ""));
    EXPECT_EQ(names.Size(), 0u);

    other.SetEditorList(registry);
    names.Reset();
    EXPECT_FALSE(registry.ImplCheck(0, names, KvICheckOptions(false), ""));
    EXPECT_TRUE(names.Find(KvVorl::memberList));
    // The same disagreement as above, L2 naming a registry that does not list it, now repaired:
    // the registry grows from 1 to 2.
    EXPECT_TRUE(registry.ImplCheck(0, names, KvICheckOptions(true), ""));
    EXPECT_EQ(registry.MemberListSize(), 2u);
}

// Random changes through the semantic operations keep both sides in agreement; breaking either side is found
// and mended.
namespace {

// The member that an entry stands for, read without the synchronisation: the correction group, or the entity at
// the end of the path; empty where the path ends on no entity.
KvEntity EntryMember(const KvEditorListMemberListSet& entries, std::uint32_t i) {
    KvNavigator nav;
    // The navigator form fails for a correction group, which is no path, so the entity is then
    // read directly.
    if (!entries.GetEntity(nav, i))
        return entries.GetEntity(i);
    return nav.IsVirtual() ? KvEntity() : KvEntity(nav.GetCurrent().GetEntityPtr(), true);
}

// What is wrong between the lists and the members, told in words; empty when both sides agree: every entry's
// member names its list, and every list that a member names holds it, and is named once.
std::string Disagreement(const std::vector<KvEditorList>& lists, const std::vector<KvEntity>& members) {
    std::string faults;
    // First direction: every entry must lead to a member that names the list. The const reference
    // selects the reading wrappers, which are invalid for a missing list and are skipped by the
    // loop condition.
    for (const KvEditorList& l : lists)
        for (const KvEditorListMemberListSet& entries : {l.GetMemberList(), l.GetOnlineMemberList()})
            for (std::uint32_t i = 0; entries.IsValid() && i < entries.Size(); ++i) {
                const KvEntity member = EntryMember(entries, i);
                // Find answers with JbAttribute::append when the entity is not there. The tests
                // are ordered so that a missing entity or attribute is caught before it is used.
                if (!member.IsValid() || member.GetEntityPtr()->ConstAttribute(KvVorl::editorList) == nullptr ||
                    member.GetEntityPtr()->ConstAttribute(KvVorl::editorList)->Find(l.GetEntityPtr().get()) ==
                        JbAttribute::append)
                    faults += l.GetRepName() + " holds an entry whose member does not name it\n";
            }
    // Second direction: every list that a member names must hold it in one of its two lists, and a
    // set of the names seen so far exposes a repeated one.
    for (const KvEntity& member : members) {
        std::set<const JbEntity*> named;
        for (std::uint32_t i = 0; i < member.GetSize(KvVorl::editorList); ++i) {
            JbEntityPtr l = member.GetEntity(KvVorl::editorList, i);
            if (!named.insert(l.get()).second)
                faults += member.GetRepName() + " names " + l->Name().Str() + " twice\n";
            bool held = false;
            // Const, so that looking into the list does not create its attributes.
            const KvEditorList holder(l, true);
            for (const KvEditorListMemberListSet& entries : {holder.GetMemberList(), holder.GetOnlineMemberList()})
                for (std::uint32_t k = 0; entries.IsValid() && k < entries.Size(); ++k)
                    held = held || EntryMember(entries, k) == member;
            if (!held)
                faults += member.GetRepName() + " names " + l->Name().Str() + ", which does not hold it\n";
        }
    }
    return faults;
}

} // namespace

TEST_F(EditorLists, RandomChangesKeepBothSidesInAgreement) {
    std::vector<KvEditorList> lists{list, other};
    std::vector<KvEntity> members{p, q, m, g, rec};
    std::vector<KvNavigator> places{KvNavigator(rec)};
    for (const char* name : {"a", "b"}) {
        // Creates the entities of rec.a and rec.b up front, so the random steps can reach them
        // both as entities and through navigators.
        places.push_back(MemberOfRec(name));
        members.push_back(KvEntity(places.back().GetCurrent().GetEntityPtr()));
    }
    // The fixed seed gives the same sequence on every run, so a reported step number can be
    // reproduced.
    std::mt19937 random(7);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int step = 0; step < 600; ++step) {
        KvEditorList& l = lists[pick(lists.size())];
        KvEntity& e = members[pick(members.size())];
        KvNavigator& place = places[pick(places.size())];
        const std::uint32_t size = l.MemberListSize(), onlineSize = l.OnlineMemberListSize();
        // About one step in four appends. The others pick from 0 to the size of the member list,
        // where the size itself means the end: with 3 entries the choice is 0 to 3.
        const std::uint32_t at = pick(4) == 0 ? kvAppend : static_cast<std::uint32_t>(pick(size + 1));
        // The results are ignored because some steps are bound to be refused, such as a correction
        // group among the measurements. A refused step has to leave both sides in agreement as
        // well.
        switch (pick(10)) {
        case 0:
            l.AddSemMember(e, at);
            break;
        case 1:
            l.AddSemOnlineMember(e, at);
            break;
        case 2:
            l.RemoveSemMember(e);
            break;
        case 3:
            l.RemoveSemOnlineMember(e);
            break;
        case 4:
            // Removal by position throws on an empty list, so the sizes taken above decide which
            // list is used, if either.
            if (size > 0)
                l.RemoveSemMember(static_cast<std::uint32_t>(pick(size)));
            else if (onlineSize > 0)
                l.RemoveSemOnlineMember(static_cast<std::uint32_t>(pick(onlineSize)));
            break;
        case 5:
            l.AddSemMember(place, at);
            break;
        case 6:
            l.AddSemOnlineMember(place, onlineSize == 0 ? kvAppend : static_cast<std::uint32_t>(pick(onlineSize)));
            break;
        case 7:
            l.RemoveSemMember(place);
            break;
        case 8:
            l.RemoveSemOnlineMember(place);
            break;
        // Covers the draws 8 and 9. Moving needs at least two entries to change anything.
        default:
            if (size > 1)
                l.MoveSemMember(static_cast<std::uint32_t>(pick(size)), static_cast<std::uint32_t>(pick(size)));
            else if (onlineSize > 1)
                l.MoveSemOnlineMember(static_cast<std::uint32_t>(pick(onlineSize)), kvAppend);
            break;
        }
        // Disagreement compares the two sides on its own, without the synchronisation, so a fault
        // in the check cannot hide one in the operations. The loop below then confirms that the
        // check agrees.
        ASSERT_EQ(Disagreement(lists, members), "") << "step " << step;
        for (KvEditorList& each : lists)
            ASSERT_TRUE(Consistent(each)) << "step " << step << "\n" << recorder.All();
    }

    // Break each side once: the check finds both, a repair restores the agreement.
    other.RemoveSemMember(q);
    // q is taken out of both lists of L2 first, so the reference added below is certain to have no
    // entry.
    other.RemoveSemOnlineMember(q);
    ASSERT_EQ(Disagreement(lists, members), "");
    // An entry of L for p, which then loses all its references, must give 2201. The reference from
    // q to L2, which does not hold it, must give 2200.
    list.GetMemberList().AddEntity(p, 0);
    p.RemoveValues(KvVorl::editorList);
    q.GetEditorList().Add(other);
    ASSERT_NE(Disagreement(lists, members), "");
    recorder.Clear();
    KvINames names;
    bool passed = true;
    for (KvEditorList& each : lists)
        passed = each.CheckVirtual(kvCheckBasic, names, KvICheckOptions(false), std::string()) && passed;
    EXPECT_FALSE(passed);
    const Ids found = recorder.Ids();
    // Searches for the numbers and does not compare the whole list, because how many reports there
    // are depends on where the random steps ended.
    EXPECT_NE(std::find(found.begin(), found.end(), 2201u), found.end()) << recorder.All();
    EXPECT_NE(std::find(found.begin(), found.end(), 2200u), found.end()) << recorder.All();
    for (KvEditorList& each : lists)
        each.CheckVirtual(kvCheckBasic, names, KvICheckOptions(true), std::string());
    EXPECT_EQ(Disagreement(lists, members), "");
    for (KvEditorList& each : lists)
        EXPECT_TRUE(Consistent(each)) << recorder.All();
}

TEST_F(EditorLists, TheSynchronisationRunsWhenTheGenericCheckFails) {
    KvProjectSettings settings;
    ASSERT_TRUE(manager.GetProjectSettings(settings));
    // A permitted length of 0 makes the list's own name too long, which gives the 2080 expected
    // below.
    settings.SetEntityNameLen(0);
    recorder.answer = jbError; // the generic check fails on the name
    q.GetEditorList().Add(list);
    // The check has to come first: it leaves q unlisted, so the repair meets the same disagreement
    // and reports the same numbers.
    for (bool repair : {false, true}) {
        recorder.Clear();
        KvINames names;
        EXPECT_FALSE(list.ImplCheck(kvCheckLimits, names, KvICheckOptions(repair), "")) << repair;
        EXPECT_EQ(recorder.Ids(), (Ids{2080, 2200})) << repair;
        // The attribute is named as failing while q is missing. In repair the list is mended, and
        // the result is false just because of the name.
        EXPECT_EQ(names.Find(KvVorl::memberList), !repair);
    }
    EXPECT_EQ(Members(list), (Names{"q"}));
    // Leaves q's back reference in place, which brings back the disagreement for the check at
    // level 0. That check reports no 2080, since the name rule belongs to the limits.
    list.RemoveMember(q);
    recorder.Clear();
    KvINames names;
    EXPECT_FALSE(list.ImplCheck(0, names, KvICheckOptions(false), "")) << "no level skips it";
    EXPECT_EQ(recorder.Ids(), (Ids{2200}));
}

TEST_F(EditorLists, AMemberThatNoPathReachesIsNotClaimedAsAdded) {
    // Nested in rec, but not listed among its members: no navigator leads there.
    KvBase stray = Nested(rec, KvVorl::online, "a");
    // Makes the stray member name the list, so it is reported as missing from it. With no path to
    // it there is nothing to add, and the message must not claim that something was.
    stray.AddEntity(KvVorl::editorList, list.GetEntityPtr());
    list.SynchronizeMemberList(nullptr);
    ASSERT_EQ(recorder.Ids(), (Ids{2200}));
    EXPECT_EQ(recorder.messages.back().text.find("->"), std::string::npos) << recorder.All();
    EXPECT_TRUE(Online(list).empty());
    EXPECT_TRUE(Members(list).empty()) << "the instance does not stand in for its member";
}

// A synchronisation reads each entry and reference once while nothing changes; a change made while it reports (here
// by the application, on hearing a message) is seen by the passes that follow, as if each read the lists anew.
TEST_F(EditorLists, AChangeWhileReportingIsSeenByTheLaterPasses) {
    // A recorder that changes the project once, in the middle of a synchronisation, when it hears
    // the message number in `trigger`.
    struct Changer : Recorder {
        std::uint32_t trigger = 0;
        std::function<void()> change;
        int Message(int significance, int module, std::uint32_t id, const std::string& text, int help) override {
            // The message is recorded before the change is made, and the recorder's own answer is
            // passed on.
            const int given = Recorder::Message(significance, module, id, text, help);
            if (id == trigger && change)
                std::exchange(change, nullptr)();
            return given;
        }
    };
    KvOnline late = Make<KvOnline>(KvVorl::online, "late");
    struct Case {
        const char* what;
        std::uint32_t trigger;
        std::function<void()> breakIt;
    };
    // In the first case m has an entry but no reference, which gives 2201. In the second q has a
    // reference but no entry, which gives 2200.
    const std::vector<Case> cases = {
        {"while removing entries", 2201, [&] { m.RemoveValue(KvVorl::editorList, 0); }},
        {"while adding members", 2200, [&] { q.GetEditorList().Add(list); }},
    };
    for (const Case& c : cases) {
        list.GetEntityPtr()->Attribute(KvVorl::memberList)->RemoveAll();
        list.GetEntityPtr()->Attribute(KvVorl::onlineMemberList)->RemoveAll();
        for (KvEntity* e : std::initializer_list<KvEntity*>{&p, &q, &g, &m, &late})
            e->RemoveValues(KvVorl::editorList);
        ASSERT_TRUE(list.AddSemMember(p, kvAppend));
        ASSERT_TRUE(list.AddSemOnlineMember(m, kvAppend));
        c.breakIt();
        // The measurement names the list, which lists it only once the first message was heard.
        late.GetEditorList().Add(list);
        Changer changer;
        changer.trigger = c.trigger;
        // Enters `late` among the measurements when the first message is heard, before `late`
        // itself would be reported as missing.
        changer.change = [&] { list.GetOnlineMemberList().AddEntity(late); };
        manager.SetNotification(&changer);
        bool consistent = true;
        list.SynchronizeMemberList(&consistent);
        // `changer` ends with this pass of the loop, so the manager is given the lasting recorder
        // again before the results are examined.
        manager.SetNotification(&recorder);
        EXPECT_FALSE(consistent) << c.what;
        // One message in all. A second one, 2200 for `late`, would mean that a later pass worked
        // from entries read before the change.
        EXPECT_EQ(changer.Ids(), (Ids{c.trigger})) << c.what << "\n" << changer.All();
        // The synchronisation ran in check mode, so m keeps its entry even where it was reported,
        // and `late` is there through the change alone.
        EXPECT_EQ(Online(list), (Names{"m", "late"})) << c.what;
    }
}
