/*
 * Exercises the checks, repairs and orderings of a C file's member list, which must agree with the
 * entities that name the file on their definition or declaration side. Tests set up entities
 * through a shared fixture that writes those sides and the list separately, so the two can be made
 * to disagree on purpose. They then run a check with or without repair and compare the recorded
 * message ids, the message text and the names left in the list. The last part holds a small model
 * of the two orderings: the initial one for a newly built list and the update one for an existing
 * list. The model works on plain vectors and is compared with the real result on pseudo-random
 * lists.
 */
#include "kvbase/fixture.h"
#include "vorl/check.h"
#include "vorl/project.h"
#include "vorl/transaction.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;
using Names = std::vector<std::string>;
using Sections = KvAttributeArray<KvSourceSection>;

// Shared state is one file, the message recorder and the names reported by the last check. Both
// results are cleared by each call of Check, so expectations must be read before the next one.
class CFileCheck : public TypesTest {
protected:
    // The base set-up runs first because creating the file depends on the project it prepares.
    void SetUp() override {
        TypesTest::SetUp();
        file = File("main.c");
    }
    // With `keep` true the file is expected to have a member list, so a check reports a missing
    // one. Tests about other rules pass false to keep that finding out of their ids.
    KvCFile File(const std::string& name, bool keep = true) {
        KvCFile f = Make<KvCFile>(KvVorl::cFile, name);
        f.SetKeepOrderInDatabase(keep);
        return f;
    }
    /// A top-level entity of `kind` that names `in` on `side`, without going through the file's list.
    KvEntity Named(JbSymbol kind, const std::string& name, const KvCFile& in, JbSymbol side = KvVorl::defFile) {
        KvEntity e = Make<KvEntity>(kind, name);
        e.SetEntity(side, in.GetEntityPtr(), 0);
        return e;
    }
    KvSourceSection Section(const std::string& name) { return Make<KvSourceSection>(KvVorl::sourceSection, name); }
    // The child is created below its parent and also appended to the parent's `members`. Both are
    // needed: the parent chain gives nesting and depth, while the position in `members` decides
    // which sibling comes first.
    KvSourceSection Local(KvSourceSection& parent, const std::string& name) {
        KvSourceSection local(parent.GetEntityPtr()->AddEntity({KvVorl::sourceSection, S(name.c_str())}));
        Sections(parent.GetEntityPtr()->Attribute(KvVorl::members)).Add(local);
        return local;
    }
    static void Around(KvEntity& member, std::initializer_list<KvSourceSection> sections,
                       JbSymbol side = KvVorl::defFile) {
        // Base and define entities reach their section lists through different wrappers. Whatever
        // is not a kind of base is treated as a define, so only these two kinds should be passed.
        Sections list = member.IsKindOf(KvVorl::base) ? KvBase(member.GetEntityPtr()).GetSourceSections(side)
                                                      : KvCDefine(member.GetEntityPtr()).GetSourceSections(side);
        for (const KvSourceSection& s : sections)
            list.Add(s);
    }
    /// Appends the members to the file's own list as they stand.
    void List(std::initializer_list<KvEntity> members) {
        KvCFileMembers list(file.GetEntityPtr()->Attribute(KvVorl::memberList));
        for (const KvEntity& m : members)
            list.AddBase(KvBase(m.GetEntityPtr(), true));
    }
    // An absent list and an empty one both give no names, so tests that must tell them apart ask
    // the file as well. An entry without an entity gives "-", which keeps the count and the
    // positions of the others intact.
    static Names Listed(const KvCFile& f) {
        Names out;
        JbConstAttributePtr list = f.GetEntityPtr()->ConstAttribute(KvVorl::memberList);
        for (std::uint32_t pos = 0; list && pos < list->Size(); ++pos)
            out.push_back(list->EntityAt(pos) ? list->EntityAt(pos)->Name().Str() : "-");
        return out;
    }
    // Clearing the recorder and the names first limits every later expectation to this one run.
    // The result is that of the check itself; a recorded finding does not necessarily make it
    // false, as the missing-list test shows.
    bool Check(KvCFile& f, bool repair = false, std::int32_t level = kvCheckBasic | kvCheckLimits) {
        recorder.Clear();
        names = KvINames();
        return f.CheckVirtual(level, names, KvICheckOptions(repair), "");
    }
    /// The list that a repairing check builds anew once the file's list is gone: the initial ordering.
    Names NewList(KvCFile& f) {
        // Removing the list is what selects the initial ordering. If it stayed, the repair would
        // work on the existing entries and apply the update ordering instead.
        f.GetEntityPtr()->RemoveAttribute(KvVorl::memberList);
        Check(f, true);
        return Listed(f);
    }
    /// The text of the first message `id`, without the location that opens it.
    std::string Text(std::uint32_t id) const {
        for (const auto& m : recorder.messages)
            if (m.id == id) {
                // The marker is four characters long, so the text starts at `at + 4`. A message
                // without the marker is returned whole, and an id that was not recorded gives an
                // empty string.
                const std::size_t at = m.text.find("|>: ");
                return at == std::string::npos ? m.text : m.text.substr(at + 4);
            }
        return {};
    }

    KvCFile file;
    KvINames names;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The rules of a file

TEST_F(CFileCheck, StandardFilesAreHeadersAndHeadersHaveNoPragma) {
    struct Case {
        const char* what;
        std::function<void(KvCFile&)> make;
        Ids ids;
    };
    const std::vector<Case> cases = {
        {"plain file", [](KvCFile&) {}, {}},
        {"standard without header flag", [](KvCFile& f) { f.SetStandard(true); }, {2040}},
        {"standard non-header",
         [](KvCFile& f) {
             f.SetStandard(true);
             f.SetIsHeader(false);
         },
         {2040}},
        {"standard header",
         [](KvCFile& f) {
             f.SetStandard(true);
             f.SetIsHeader(true);
         },
         {}},
        {"header with pragma",
         [](KvCFile& f) {
             f.SetIsHeader(true);
             f.SetPragma("CAL_SEG");
         },
         {2105}},
        {"source with pragma", [](KvCFile& f) { f.SetPragma("CAL_SEG"); }, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The counter gives each file its own name, f0.c, f1.c and so on, and `false` avoids a
        // missing-list message that would add to every expected id list.
        KvCFile f = File("f" + std::to_string(n++) + ".c", false);
        c.make(f);
        Check(f);
        EXPECT_EQ(recorder.Ids(), c.ids) << c.what << "\n" << recorder.All();
        // The check hands back attribute names exactly when it reports something, so the two
        // outputs must be empty or filled together.
        EXPECT_EQ(names.Size() > 0, !c.ids.empty()) << c.what;
    }
    KvCFile both = File("both.h", false);
    both.SetStandard(true);
    both.SetPragma("X");
    Check(both);
    EXPECT_EQ(recorder.Ids(), Ids{2040}) << "a file that is no header may have a pragma";
    EXPECT_EQ(names.Size(), 2u);
    EXPECT_EQ(names.Get(0), KvVorl::isHeader);
    EXPECT_EQ(names.Get(1), KvVorl::standard);
}

TEST_F(CFileCheck, APragmaComesFromTheFileOrForASourceFromTheProject) {
    KvProjectSettings settings;
    ASSERT_TRUE(manager.GetProjectSettings(settings));
    settings.SetString(KvVorl::pragma, "PROJECT_SEG");

    std::string text;
    KvIMode mode;
    ASSERT_TRUE(file.GetSemPragma(text, &mode));
    EXPECT_EQ(text, "PROJECT_SEG");
    EXPECT_TRUE(mode.IsValid() && mode.IsIndirect() && !mode.IsReadOnly());
    EXPECT_FALSE(file.GetEntityPtr()->ConstOwnAttribute(KvVorl::pragma)) << "reading creates nothing";
    EXPECT_TRUE(Check(file)) << recorder.All();

    KvCFile header = File("main.h", false);
    header.SetIsHeader(true);
    // Text and mode still hold the result for the source file. Without this reset, leftovers from
    // that call could be mistaken for output of the header's.
    text.clear();
    mode = KvIMode();
    EXPECT_FALSE(header.GetSemPragma(text, &mode)) << "a header takes nothing from the project";
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(!mode.IsValid() && mode.IsReadOnly());

    header.SetPragma("OWN");
    mode = KvIMode();
    ASSERT_TRUE(header.GetSemPragma(text, &mode));
    EXPECT_EQ(text, "OWN");
    EXPECT_TRUE(mode.IsValid() && !mode.IsReadOnly() && !mode.IsIndirect());
}

// ---------------------------------------------------------------------------------------------------------------
// The member list's agreement with the entities that name the file

TEST_F(CFileCheck, AMissingListIsReportedAndARepairBuildsItByKindAndName) {
    // The entities are created in an order that differs from the expected one, so the result must
    // come from sorting. Base entities come first, by name, then the define, then the pointer.
    // `alpha` names the file on both sides but gets one entry, and `beta` is left out because it
    // names another file.
    Named(KvVorl::cPointer, "p", file);
    Named(KvVorl::cDefine, "LIMIT", file);
    Named(KvVorl::cBase, "zeta", file, KvVorl::declFile);
    KvEntity alpha = Named(KvVorl::cBase, "alpha", file);
    alpha.SetEntity(KvVorl::declFile, file.GetEntityPtr(), 0);
    Named(KvVorl::cBase, "beta", File("other.c"));

    EXPECT_TRUE(Check(file)) << "the list's findings do not fail the check";
    EXPECT_EQ(recorder.Ids(), Ids{2273});
    EXPECT_EQ(Text(2273), "source file 'main.c': memberList is missing -> call 'Ormbase Check' in 'repair' mode");
    EXPECT_FALSE(file.HasMemberList()) << "a check builds nothing";

    EXPECT_TRUE(Check(file, true));
    EXPECT_EQ(recorder.Ids(), Ids{});
    EXPECT_EQ(Listed(file), (Names{"alpha", "zeta", "LIMIT", "p"})) << "each entity once";
    Check(file);
    EXPECT_EQ(recorder.Ids(), Ids{}) << "the built list agrees";
}

TEST_F(CFileCheck, AFileThatKeepsNoOrderLosesAListThatHoldsEntries) {
    KvCFile plain = File("plain.c", false);
    KvEntity a = Named(KvVorl::cBase, "a", plain);
    // The entry is written straight into the list of a file that does not keep its order, which is
    // the contradiction the check has to find.
    KvCFileMembers(plain.GetEntityPtr()->Attribute(KvVorl::memberList)).AddBase(KvBase(a.GetEntityPtr()));

    Check(plain);
    EXPECT_EQ(recorder.Ids(), Ids{2272});
    EXPECT_EQ(Text(2272), "source file 'plain.c' has a superfluous memberList ");
    EXPECT_EQ(Listed(plain), Names{"a"});
    Check(plain, true);
    EXPECT_EQ(recorder.Ids(), Ids{2272});
    EXPECT_EQ(Text(2272), "source file 'plain.c' has a superfluous memberList -> superfluous memberList deleted");
    // The repair takes out the entries but leaves the attribute itself. The file therefore still
    // has a list, and the next run accepts it because it is empty.
    EXPECT_TRUE(plain.HasMemberList());
    EXPECT_EQ(Listed(plain), Names{});
    Check(plain, true);
    EXPECT_EQ(recorder.Ids(), Ids{}) << "an empty list is left alone";
}

// Of the six entries, a and d name the file, one on each side. The other four fail for different
// reasons: b and c name another file, `gone` has been removed from its parent, and `conv` is a
// conversion that names no file.
TEST_F(CFileCheck, EntriesThatDoNotNameTheFileGoAndTheNextIsStillExamined) {
    KvCFile other = File("other.c");
    KvEntity a = Named(KvVorl::cBase, "a", file);
    KvEntity b = Named(KvVorl::cBase, "b", other);
    KvEntity c = Named(KvVorl::cBase, "c", other);
    KvEntity d = Named(KvVorl::cBase, "d", file, KvVorl::declFile);
    KvEntity gone = Named(KvVorl::cBase, "gone", file);
    KvEntity conv = Make<KvEntity>(KvVorl::conversion, "conv");
    // b and c stand next to each other on purpose. Removing b moves c into its slot, so a loop
    // that still advanced its index would pass over c and leave it in the list.
    List({a, b, c, d, gone});
    file.GetEntityPtr()->Attribute(KvVorl::memberList)->AddEntity(kvAppend, conv.GetEntityPtr().get());
    // The removal comes after the entity was listed, so that its entry outlives it.
    gone.GetEntityPtr()->Parent()->RemoveEntity(gone.GetEntityPtr()->Key());

    Check(file);
    EXPECT_EQ(recorder.Ids(), (Ids{2201, 2201, 2201, 2201})) << recorder.All();
    EXPECT_EQ(Text(2201), "source file 'main.c': Member cBase b in member-list is no valid member ");
    EXPECT_EQ(Listed(file).size(), 6u) << "a check removes nothing";

    Check(file, true);
    EXPECT_EQ(recorder.Ids(), (Ids{2201, 2201, 2201, 2201}));
    EXPECT_EQ(Text(2201), "source file 'main.c': Member cBase b in member-list is no valid member -> member removed!");
    EXPECT_EQ(Listed(file), (Names{"a", "d"}));
    Check(file, true);
    EXPECT_EQ(recorder.Ids(), Ids{}) << "a second repair finds nothing";
}

// c names the file but is left out of the list. The repair appends it, giving a, b, c, and the
// section order then moves it behind a, because both are in ram while b is in rom.
TEST_F(CFileCheck, AMissingMemberIsAddedAmongItsSectionNeighbours) {
    KvSourceSection ram = Section("ram");
    KvSourceSection rom = Section("rom");
    KvEntity a = Named(KvVorl::cBase, "a", file);
    KvEntity b = Named(KvVorl::cBase, "b", file);
    KvEntity c = Named(KvVorl::cBase, "c", file);
    Around(a, {ram});
    Around(b, {rom});
    List({a, b});
    Around(c, {ram});

    // Starting at true proves that the false seen below was written by the call.
    bool agrees = true;
    file.SynchronizeMemberList(3, &agrees);
    EXPECT_FALSE(agrees);
    EXPECT_EQ(recorder.Ids(), Ids{2200});
    EXPECT_EQ(Text(2200), "source file 'main.c': Member cBase c is not in member-list ");

    Check(file, true);
    EXPECT_EQ(Text(2200), "source file 'main.c': Member cBase c is not in member-list -> member added!");
    EXPECT_EQ(Listed(file), (Names{"a", "c", "b"})) << "appended, then put after its neighbour";
}

TEST_F(CFileCheck, AMemberThatNamesTheFileOnBothSidesIsMissingOnce) {
    KvEntity a = Named(KvVorl::cBase, "a", file, KvVorl::declFile);
    a.SetEntity(KvVorl::defFile, file.GetEntityPtr(), 0);
    // An empty list is still a list, so the finding is the missing member, 2200, and not the
    // missing list, 2273.
    List({});
    Check(file);
    EXPECT_EQ(recorder.Ids(), Ids{2200});
    Check(file, true);
    EXPECT_EQ(recorder.Ids(), Ids{2200});
    EXPECT_EQ(Listed(file), Names{"a"});
}

// Reordering does not wait for a repair. Here c shares ram with a, and the run of ram members ends
// at b, so c is put at index 1. `plain` has no sections and is not moved itself; it ends up last
// because c was inserted ahead of it.
TEST_F(CFileCheck, ACheckWithoutRepairPutsTheListInSectionOrder) {
    KvSourceSection ram = Section("ram");
    KvSourceSection rom = Section("rom");
    KvEntity a = Named(KvVorl::cBase, "a", file);
    KvEntity b = Named(KvVorl::cBase, "b", file);
    KvEntity c = Named(KvVorl::cBase, "c", file);
    KvEntity plain = Named(KvVorl::cBase, "plain", file);
    Around(a, {ram});
    Around(b, {rom});
    Around(c, {ram});
    List({a, b, plain, c});

    EXPECT_TRUE(Check(file));
    EXPECT_EQ(recorder.Ids(), Ids{});
    EXPECT_EQ(Listed(file), (Names{"a", "c", "b", "plain"}));
}

// The list belongs to the template `model` and the file merely sees it. A check must not create an
// own list just to reorder it, and a repair must write to the file's own list so that the template
// keeps a, b, c.
TEST_F(CFileCheck, AListSeenOnlyThroughTheTemplateIsNotTakenOverByACheck) {
    KvCFile model = File("model.c");
    KvSourceSection ram = Section("ram");
    KvSourceSection rom = Section("rom");
    KvEntity a = Named(KvVorl::cBase, "a", file);
    KvEntity b = Named(KvVorl::cBase, "b", file);
    KvEntity c = Named(KvVorl::cBase, "c", file);
    Around(a, {ram});
    Around(b, {rom});
    Around(c, {ram});
    KvCFileMembers list(model.GetEntityPtr()->Attribute(KvVorl::memberList));
    for (const KvEntity& m : {a, b, c})
        list.AddBase(KvBase(m.GetEntityPtr()));
    file.SetTemplate(model);

    Check(file);
    EXPECT_FALSE(file.GetEntityPtr()->ConstOwnAttribute(KvVorl::memberList));
    Check(file, true);
    EXPECT_EQ(Listed(file), (Names{"a", "c", "b"})) << "a repair orders its own copy";
    EXPECT_EQ(Listed(model), (Names{"a", "b", "c"}));
}

// These members would normally be reordered to a, c, b. The read-only unit has to prevent that,
// since a plain check otherwise writes to the list.
TEST_F(CFileCheck, AFileInAReadOnlyUnitIsNotReorderedByACheck) {
    KvSourceSection ram = Section("ram");
    KvSourceSection rom = Section("rom");
    KvEntity a = Named(KvVorl::cBase, "a", file);
    KvEntity b = Named(KvVorl::cBase, "b", file);
    KvEntity c = Named(KvVorl::cBase, "c", file);
    Around(a, {ram});
    Around(b, {rom});
    Around(c, {ram});
    List({a, b, c});
    file.GetEntityPtr()->DefaultUnit()->SetFlags(JbUnit::flagReadOnly, 0);
    ASSERT_TRUE(file.ReadOnly());
    Check(file);
    EXPECT_EQ(Listed(file), (Names{"a", "b", "c"}));
}

// ---------------------------------------------------------------------------------------------------------------
// The orderings

TEST_F(CFileCheck, NestedSectionsOrderByTheirPlaceInTheTree) {
    KvSourceSection top = Section("top");
    KvSourceSection first = Local(top, "first");
    KvSourceSection second = Local(top, "second");
    KvSourceSection inner = Local(second, "inner");
    KvEntity outer = Named(KvVorl::cBase, "m_outer", file);
    KvEntity late = Named(KvVorl::cBase, "m_late", file);
    KvEntity deep = Named(KvVorl::cBase, "m_deep", file);
    KvEntity early = Named(KvVorl::cBase, "m_early", file);
    Around(outer, {top});
    Around(late, {second});
    Around(deep, {inner});
    Around(early, {first});
    List({outer, late, deep, early});

    // Against outer, early scores 1, the depth of their common section top. Against late it scores
    // 0, because first precedes second in top's members, so early is put in late's place at index
    // 1.
    Check(file);
    EXPECT_EQ(Listed(file), (Names{"m_outer", "m_early", "m_late", "m_deep"})) << "siblings in the tree's order";

    // A new list is sorted by name first: m_deep, m_early, m_late, m_outer. The initial ordering puts a member
    // before one whose section lies inside its own, and each sibling before the later ones.
    EXPECT_EQ(NewList(file), (Names{"m_outer", "m_early", "m_late", "m_deep"}));
}

// Both orderings start from a, b, c, d, where only b and c have sections. The update ordering
// finds nothing to compare for a and d. The initial one moves d to index 1, in front of b, the
// first member with sections.
TEST_F(CFileCheck, TheOrderingsTreatMembersWithoutSectionsDifferently) {
    KvSourceSection ram = Section("ram");
    KvEntity a = Named(KvVorl::cBase, "a", file);
    KvEntity b = Named(KvVorl::cBase, "b", file);
    KvEntity c = Named(KvVorl::cBase, "c", file);
    KvEntity d = Named(KvVorl::cBase, "d", file);
    Around(b, {ram});
    Around(c, {ram});

    List({a, b, c, d});
    Check(file);
    EXPECT_EQ(Listed(file), (Names{"a", "b", "c", "d"})) << "the update ordering leaves them";

    EXPECT_EQ(NewList(file), (Names{"a", "d", "b", "c"})) << "the initial one puts them before the first with sections";
}

TEST_F(CFileCheck, EqualSectionListsStayTogetherInBothOrderings) {
    KvSourceSection ram = Section("ram");
    KvSourceSection rom = Section("rom");
    // By name: a (ram), b (rom), c (ram), d (ram), e (rom).
    std::vector<KvEntity> m;
    for (const char* name : {"a", "b", "c", "d", "e"})
        m.push_back(Named(KvVorl::cBase, name, file));
    Around(m[0], {ram});
    Around(m[1], {rom});
    Around(m[2], {ram});
    Around(m[3], {ram});
    Around(m[4], {rom});
    // c moves behind a because b ends the run of ram members, then d moves behind c for the same
    // reason. e already follows b. Among equal lists the later member goes after the last equal
    // one, so name order is kept within each group.
    Check(file, true);
    EXPECT_EQ(Listed(file), (Names{"a", "c", "d", "b", "e"}));
    Check(file);
    EXPECT_EQ(Listed(file), (Names{"a", "c", "d", "b", "e"})) << "an ordered list stays as it is";
}

TEST_F(CFileCheck, AHeaderOrdersByTheDeclarationSections) {
    KvCFile header = File("main.h");
    header.SetIsHeader(true);
    KvSourceSection ram = Section("ram");
    KvSourceSection rom = Section("rom");
    KvEntity a = Named(KvVorl::cBase, "a", header, KvVorl::declFile);
    KvEntity b = Named(KvVorl::cBase, "b", header, KvVorl::declFile);
    KvEntity c = Named(KvVorl::cBase, "c", header, KvVorl::declFile);
    Around(a, {ram}, KvVorl::declFile);
    Around(b, {rom}, KvVorl::declFile);
    Around(c, {ram}, KvVorl::declFile);
    Around(b, {ram}, KvVorl::defFile);
    // The list is built by name as a, b, c. On the declaration side a and c share ram and b is in
    // rom, so c goes ahead of b.
    Check(header, true);
    EXPECT_EQ(Listed(header), (Names{"a", "c", "b"}));
}

// ---------------------------------------------------------------------------------------------------------------
// Membership operations

TEST_F(CFileCheck, AddSemMemberMovesAnEntryAndGivesNoListToAFileThatKeepsNone) {
    KvEntity a = Named(KvVorl::cBase, "a", file);
    KvEntity b = Named(KvVorl::cBase, "b", file);
    KvEntity c = Named(KvVorl::cBase, "c", file);
    List({a, b, c});
    // c is already listed at index 2. It must be moved rather than inserted again, or the list
    // would hold it twice.
    EXPECT_TRUE(file.AddSemMember(c, false, 0));
    EXPECT_EQ(Listed(file), (Names{"c", "a", "b"})) << "the entry is taken out and put at the position";

    KvCFile plain = File("plain.c", false);
    // With true the call sets a's declaration side, and its definition side still names `file`.
    // The entry in that file's list must therefore survive, while `plain` gains a member but no
    // list because it keeps no order.
    EXPECT_TRUE(plain.AddSemMember(a, true, kvAppend));
    EXPECT_FALSE(plain.HasMemberList());
    KvCFile seen;
    EXPECT_TRUE(KvBase(a.GetEntityPtr()).GetDeclFile(seen) && seen == plain);
    EXPECT_TRUE(KvBase(a.GetEntityPtr()).GetDefFile(seen) && seen == file) << "the other side stays";
    EXPECT_EQ(Listed(file), (Names{"c", "a", "b"})) << "and so does the entry, which that side names";
}

// No check runs between the copy and the expectation, so the copy operation itself must place a2.
// Appending alone would leave it behind b.
TEST_F(CFileCheck, ACopyTakesItsPlaceBesideItsSource) {
    KvSourceSection ram = Section("ram");
    KvSourceSection rom = Section("rom");
    KvEntity a = Named(KvVorl::cBase, "a", file);
    KvEntity b = Named(KvVorl::cBase, "b", file);
    Around(a, {ram});
    Around(b, {rom});
    List({a, b});
    KvRoot copy = a;
    ASSERT_TRUE(KvTransaction::Copy(copy, S("a2"))) << recorder.All();
    EXPECT_EQ(Listed(file), (Names{"a", "a2", "b"}));
}

// Removing an entry also undoes the references behind it, but only those to this file. Otherwise
// the next repair would find an entity that still names the file and add it again.
TEST_F(CFileCheck, RemoveSemMemberClearsTheSidesThatNameTheFile) {
    KvCFile other = File("other.c");
    KvEntity a = Named(KvVorl::cBase, "a", file);
    a.SetEntity(KvVorl::declFile, other.GetEntityPtr(), 0);
    KvEntity b = Named(KvVorl::cBase, "b", file, KvVorl::declFile);
    List({a, b});

    EXPECT_TRUE(file.RemoveSemMember(0));
    EXPECT_EQ(Listed(file), Names{"b"});
    KvCFile seen;
    EXPECT_FALSE(KvBase(a.GetEntityPtr()).GetDefFile(seen));
    EXPECT_TRUE(KvBase(a.GetEntityPtr()).GetDeclFile(seen) && seen == other) << "the other file stays";
    // One entry is left, so index 1 is just past the end.
    EXPECT_FALSE(file.RemoveSemMember(1)) << "nothing there";

    KvCFile empty = File("empty.c");
    EXPECT_FALSE(empty.RemoveSemMember(0));
    EXPECT_FALSE(empty.HasMemberList()) << "nothing is created";

    KvEntity member;
    EXPECT_TRUE(file.GetSemMember(member, 0) && member == b);
    EXPECT_FALSE(file.GetSemMember(member, 1));
    // Lookup by kind and name covers the file's members only: a still exists as an entity but is
    // no longer found here.
    EXPECT_TRUE(file.GetMember(member, KvVorl::cBase, S("b")));
    EXPECT_FALSE(file.GetMember(member, KvVorl::cBase, S("a")));
}

// a sits in the list of a file it does not name, while the two files it does name do not list it.
// One call must remove the stale entry and add the entry on both sides, creating the header's list
// on the way. A second call must change nothing.
TEST_F(CFileCheck, SynchronizeCFileMovesAnEntityIntoTheListsOfItsOwnFiles) {
    KvCFile old = File("old.c");
    KvCFile header = File("main.h");
    KvEntity a = Named(KvVorl::cBase, "a", file);
    a.SetEntity(KvVorl::declFile, header.GetEntityPtr(), 0);
    KvCFileMembers(old.GetEntityPtr()->Attribute(KvVorl::memberList)).AddBase(KvBase(a.GetEntityPtr()));
    List({});

    KvBase(a.GetEntityPtr()).SynchronizeCFile();
    EXPECT_EQ(Listed(old), Names{});
    EXPECT_EQ(Listed(file), Names{"a"});
    EXPECT_EQ(Listed(header), Names{"a"});
    KvBase(a.GetEntityPtr()).SynchronizeCFile();
    EXPECT_EQ(Listed(file), Names{"a"}) << "listed once";

    KvEntity define = Named(KvVorl::cDefine, "LIMIT", header);
    KvCFileMembers(old.GetEntityPtr()->Attribute(KvVorl::memberList)).AddCDefine(KvCDefine(define.GetEntityPtr()));
    KvCDefine(define.GetEntityPtr()).SynchronizeCFile();
    EXPECT_EQ(Listed(old), Names{});
    EXPECT_EQ(Listed(header), (Names{"a", "LIMIT"}));
}

TEST_F(CFileCheck, TheWholeProjectCheckChecksTheFiles) {
    Named(KvVorl::cBase, "a", file);
    recorder.Clear();
    manager.CheckAll(kvCheckBasic | kvCheckLimits, nullptr, KvICheckOptions(false), false);
    const Ids ids = recorder.Ids();
    // The whole project is checked, so messages about other entities may be present too. The test
    // therefore looks for the id instead of comparing the full list.
    EXPECT_NE(std::find(ids.begin(), ids.end(), 2273u), ids.end()) << recorder.All();
}

// ---------------------------------------------------------------------------------------------------------------
// The orderings against a plain reading of their rules, which compares every member with every one before it

namespace {

// A section's parent, or null at the top. An outermost section hangs below an entity that has no
// parent itself, and that entity does not count as a section.
const JbEntity* Up(const JbEntity* s) {
    const JbEntity* p = s->Parent();
    return p && p->Parent() ? p : nullptr;
}
const JbEntity* RootOf(const JbEntity* s) {
    while (Up(s))
        s = Up(s);
    return s;
}
// Depth counted from 1: in top, second, inner the levels are 1, 2 and 3. The argument must not be
// null.
std::int32_t LevelOf(const JbEntity* s) {
    std::int32_t n = 1;
    while ((s = Up(s)))
        ++n;
    return n;
}

// `lists[i]` and `names[i]` describe the same member, so every move must shift both. Sections are
// compared by address, so the entities must outlive the model.
struct PlainOrder {
    std::vector<std::vector<const JbEntity*>> lists;
    Names names;

    // Takes the member at i out and puts it at j, shifting those between back by one; j must not
    // exceed i. With a, b, c, d, moving 3 to 1 gives a, d, b, c.
    void Move(std::size_t i, std::size_t j) {
        std::rotate(lists.begin() + static_cast<std::ptrdiff_t>(j), lists.begin() + static_cast<std::ptrdiff_t>(i),
                    lists.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        std::rotate(names.begin() + static_cast<std::ptrdiff_t>(j), names.begin() + static_cast<std::ptrdiff_t>(i),
                    names.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
    // Compares two different sections of the same tree through their nearest common ancestor, at
    // level d. The return value serves the initial ordering and `out` the update one; 0 in either
    // means x belongs before y. Callers compare the roots first, since without a common ancestor
    // the level could not be taken. For x = second and y = first below top, d is 1, so it returns
    // 1 and sets `out` to 2.
    static std::int32_t Nested(const JbEntity* x, const JbEntity* y, std::int32_t& out) {
        const JbEntity *a = nullptr, *xc = nullptr, *yc = nullptr;
        // y's chain is climbed from the bottom, so the first match is the deepest common section.
        // The trailing pointers keep the child through which each chain reached it, which is what
        // the sibling comparison needs.
        for (const JbEntity *q = y, *qBelow = y; q && !a; qBelow = q, q = Up(q))
            for (const JbEntity *p = x, *pBelow = x; p; pBelow = p, p = Up(p))
                if (p == q) {
                    a = q;
                    yc = qBelow;
                    xc = pBelow;
                    break;
                }
        const std::int32_t d = LevelOf(a);
        out = d;
        if (a == y)
            return d;
        // x encloses y. The initial ordering gets 0 and puts the enclosing section first, but
        // `out` stays d, so the update ordering sees only a score and does not move x ahead.
        if (a == x)
            return 0;
        JbConstAttributePtr members = a->ConstAttribute(KvVorl::members);
        for (std::uint32_t k = 0; members && k < members->Size(); ++k) {
            // The chains part below the common section, so whichever branch comes first in its
            // `members` wins. Finding y's branch first scores one level more for the update
            // ordering than mere nesting.
            if (members->EntityAt(k) == yc) {
                out = d + 1;
                return d;
            }
            if (members->EntityAt(k) == xc) {
                out = 0;
                return 0;
            }
        }
        return -1;
    }
    // Scores member i against an earlier member j for the initial ordering. When i belongs in
    // front, including when its list is a shorter beginning of j's, it performs the move itself
    // and returns 0. The caller must have checked that both lists are filled and their first
    // sections share a root.
    std::int32_t Ci(std::size_t i, std::size_t j) {
        const auto cur = lists[i], sj = lists[j];
        std::size_t k = 0;
        for (; k < sj.size(); ++k) {
            if (k >= cur.size()) {
                Move(i, j);
                return 0;
            }
            if (cur[k] == sj[k])
                continue;
            if (RootOf(cur[k]) != RootOf(sj[k]))
                return static_cast<std::int32_t>(k);
            std::int32_t out = 0;
            const std::int32_t r = Nested(cur[k], sj[k], out);
            if (r != 0)
                return static_cast<std::int32_t>(k) + r;
            Move(i, j);
            return 0;
        }
        // Equal lists get the highest possible score, so nothing beats them. If j's list is a
        // shorter beginning of i's, the score is its length.
        return cur.size() == sj.size() ? 2147483647 : static_cast<std::int32_t>(k);
    }
    void Initial() {
        for (std::size_t i = 1; i < lists.size(); ++i) {
            // A member whose predecessor has no sections stays where it is, whatever its own
            // sections are.
            if (lists[i - 1].empty())
                continue;
            if (lists[i].empty()) {
                std::size_t first = 0;
                // The search ends before i, because the member at i - 1 is known to have sections.
                while (lists[first].empty())
                    ++first;
                Move(i, first);
                continue;
            }
            std::int64_t best = -1;
            std::int32_t bestScore = -1;
            for (std::size_t j = 0; j < i; ++j) {
                if (!lists[j].empty() && RootOf(lists[j][0]) == RootOf(lists[i][0])) {
                    const std::int32_t c = Ci(i, j);
                    // The member has already been moved, so slot i now holds a different one and
                    // the scan has to stop.
                    if (c == 0)
                        break;
                    if (c > 0) {
                        // A falling score means the closest relatives have been passed, so the
                        // member goes right behind the best one. Equal scores advance `best`
                        // instead, which keeps a later member behind its equals.
                        if (best != -1 && bestScore > c) {
                            Move(i, static_cast<std::size_t>(best + 1));
                            break;
                        }
                        best = static_cast<std::int64_t>(j);
                        bestScore = c;
                    }
                } else if (best != -1) {
                    // The run of members from the same tree is over, so the place behind the best
                    // match is final.
                    Move(i, static_cast<std::size_t>(best + 1));
                    break;
                }
            }
        }
    }
    // Scores for the update ordering by adding the level of each equal section, so deeper matches
    // weigh more: equal lists holding one third-level section score 3. Unlike Ci it moves nothing
    // and leaves a shorter list behind a longer one with the same beginning. `limit` carries the
    // score of the first equal list through the scan for one member.
    std::int32_t Cu(std::size_t i, std::size_t j, std::int32_t& limit) const {
        const auto &cur = lists[i], &sj = lists[j];
        std::int32_t count = 0;
        for (std::size_t k = 0; k < sj.size(); ++k) {
            if (k >= cur.size())
                return count;
            if (cur[k] == sj[k]) {
                count += LevelOf(cur[k]);
                continue;
            }
            if (RootOf(cur[k]) != RootOf(sj[k]))
                return count;
            std::int32_t o = 0;
            Nested(cur[k], sj[k], o);
            // An earlier sibling overrides whatever was counted so far, since 0 tells the caller
            // to move the member in front.
            if (o == 0)
                return 0;
            if (limit != -1 && count + o > limit)
                return limit;
            return count + o;
        }
        if (cur.size() == sj.size() && limit == -1)
            limit = count;
        return count;
    }
    void Update() {
        for (std::size_t i = 1; i < lists.size(); ++i) {
            std::int64_t best = -1;
            std::int32_t bestScore = -1, limit = -1;
            for (std::size_t j = 0; j < i; ++j) {
                // A member without sections fails this test for every j, so `best` stays -1 and it
                // is not moved. As an earlier member it ends a run, just as one from another tree
                // does.
                if (!lists[i].empty() && !lists[j].empty() && RootOf(lists[j][0]) == RootOf(lists[i][0])) {
                    const std::int32_t c = Cu(i, j, limit);
                    if (c == 0) {
                        Move(i, j);
                        break;
                    }
                    if (c > 0) {
                        if (best != -1 && bestScore > c) {
                            Move(i, static_cast<std::size_t>(best + 1));
                            break;
                        }
                        best = static_cast<std::int64_t>(j);
                        bestScore = c;
                    }
                } else if (best != -1) {
                    Move(i, static_cast<std::size_t>(best + 1));
                    break;
                }
            }
        }
    }
};

} // namespace

// Each round compares both orderings with the model, using a new file so that members of earlier
// rounds do not take part. The sections number 21: ten in each of the two trees and the single
// one.
TEST_F(CFileCheck, TheOrderingsGiveWhatTheirRulesGiveOnRandomLists) {
    // Two trees three levels deep and a single section; members take up to three sections from anywhere, so
    // that equal, nested, sibling and foreign lists all occur.
    std::vector<KvSourceSection> sections;
    for (const char* name : {"a", "b"}) {
        KvSourceSection top = Section(name);
        sections.push_back(top);
        for (int i = 0; i < 3; ++i) {
            KvSourceSection mid = Local(top, "m" + std::to_string(i));
            sections.push_back(mid);
            for (int k = 0; k < 2; ++k)
                sections.push_back(Local(mid, "l" + std::to_string(k)));
        }
    }
    sections.push_back(Section("c"));

    // The fixed seed makes every run produce the same lists, so the round number in a failure
    // message is enough to find the case again.
    std::uint32_t seed = 7;
    auto next = [&](std::uint32_t n) {
        // Unsigned arithmetic wraps by definition, which this generator relies on. The low eight
        // bits are dropped because they repeat in short cycles, and n must be greater than zero.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 150; ++round) {
        KvCFile f = File("r" + std::to_string(round) + ".c");
        PlainOrder byName;
        std::vector<KvEntity> members;
        // A few lists per round, so that runs of equal ones occur, each of up to three sections from anywhere.
        std::vector<std::vector<const JbEntity*>> palette(1 + next(6));
        // Lists have zero to three sections, and the same section may be drawn more than once.
        for (auto& list : palette)
            for (std::uint32_t k = next(4); k > 0; --k)
                list.push_back(sections[next(static_cast<std::uint32_t>(sections.size()))].GetEntityPtr().get());
        const std::uint32_t n = 5 + next(30);
        for (std::uint32_t i = 0; i < n; ++i) {
            char name[16];
            // The zero-padded index makes name order equal to creation order. `byName` relies on
            // this, as it is filled in creation order but stands for a list sorted by name.
            std::snprintf(name, sizeof name, "r%d_%03u", round, i);
            KvEntity m = Named(KvVorl::cBase, name, f);
            std::vector<const JbEntity*> list = palette[next(static_cast<std::uint32_t>(palette.size()))];
            // About one member in four loses its sections, on top of those that drew an empty
            // list, so members without sections turn up between the others.
            if (next(4) == 0)
                list.clear();
            KvAttributeArray<KvSourceSection> own = KvBase(m.GetEntityPtr()).GetSourceSections(KvVorl::defFile);
            for (const JbEntity* s : list)
                own.Add(KvSourceSection(JbEntityPtr(const_cast<JbEntity*>(s))));
            byName.lists.push_back(list);
            byName.names.push_back(name);
            members.push_back(m);
        }
        // The update ordering of a list in random order.
        PlainOrder shuffled;
        KvCFileMembers list(f.GetEntityPtr()->Attribute(KvVorl::memberList));
        std::vector<std::uint32_t> order(n);
        std::iota(order.begin(), order.end(), 0u);
        // Each step swaps the last open slot with one at or below it, so `order` remains a
        // permutation and every member is listed exactly once.
        for (std::uint32_t i = n; i > 1; --i)
            std::swap(order[i - 1], order[next(i)]);
        // The real list and the model are filled from the same index, so both start in the same
        // order.
        for (std::uint32_t at : order) {
            list.AddBase(KvBase(members[at].GetEntityPtr()));
            shuffled.lists.push_back(byName.lists[at]);
            shuffled.names.push_back(byName.names[at]);
        }
        // This has to come before the list is rebuilt, as the rebuild discards the shuffled
        // entries. A check without repair is enough to reorder them.
        Check(f);
        shuffled.Update();
        EXPECT_EQ(Listed(f), shuffled.names) << "update, round " << round;

        // The initial ordering of a new list, which starts in the order of the names.
        const Names initial = NewList(f);
        // `byName` was not touched by the update part, so it still starts in name order, just as
        // the rebuilt list does.
        byName.Initial();
        EXPECT_EQ(initial, byName.names) << "initial, round " << round;
    }
}
