/*
 * Exercises the lists of source sections that entities carry for their declaration and definition
 * sides, and the check of those lists. The first tests read and write the lists directly, through
 * templates, enclosing entities and section trees; the later ones call the fixture's `Check`,
 * which reports on one entity. `Check` empties the recorder and the collected attribute names
 * first, so both describe the latest call only. Whether a finding makes it return false depends on
 * `recorder.answer`, which has to be set before the call and remains in force after it.
 */
#include "kvbase/fixture.h"
#include "vorl/inherit.h"
#include "vorl/messages.h"

#include <string>
#include <vector>

using namespace vorltest;

namespace {

using Sections = KvAttributeArray<KvSourceSection>;
using Ids = std::vector<std::uint32_t>;

class SourceSections : public TypesTest {
protected:
    KvSourceSection Section(const std::string& name) { return Make<KvSourceSection>(KvVorl::sourceSection, name); }
    /// A local section of `parent`, listed in its members.
    KvSourceSection Local(KvSourceSection& parent, const std::string& name) {
        // A local section is both created inside the parent's entity and listed in its members;
        // the tree tests rely on the two together.
        KvSourceSection local(parent.GetEntityPtr()->AddEntity({KvVorl::sourceSection, S(name.c_str())}));
        Sections(parent.GetEntityPtr()->Attribute(KvVorl::members)).Add(local);
        return local;
    }
    // Returns the check's verdict and leaves the attributes it found faulty in `names` for the
    // test to look at.
    bool Check(KvEntity& entity, bool repair = false,
               KvICheckOptions::CheckEnvironment environment = KvICheckOptions::standardEnvironment) {
        recorder.Clear();
        // The check is handed the address of this member, so names from an earlier call would
        // otherwise mix with the new ones.
        names = KvINames();
        return entity._CheckSourceSections(&names, KvICheckOptions(repair, environment));
    }
    // Tells whether the entity has a container at all, even one whose lists are empty.
    static bool HasContainer(const KvRoot& entity) { return entity.GetSize(KvVorl::sourceSection) > 0; }

    KvINames names;
};

} // namespace

TEST_F(SourceSections, TheListsOfAContainerAreReadWithoutCreatingAnything) {
    KvBase instance = CBase("speed");
    Sections list;
    // The form with an output list only reads. Its result says whether a container exists; whether
    // the asked side has a list is told by the list's validity.
    EXPECT_FALSE(instance.GetSourceSections(KvVorl::declFile, list));
    EXPECT_FALSE(instance.GetEntityPtr()->ConstOwnAttribute(KvVorl::sourceSection)) << "reading creates nothing";

    KvSourceSection ram = Section("ram");
    // The form that returns the list is for writing and creates the container and the list when
    // they are not there yet.
    instance.GetSourceSections(KvVorl::defFile).Add(ram);
    ASSERT_TRUE(instance.GetSourceSections(KvVorl::defFile, list));
    EXPECT_TRUE(list.IsReadOnly());
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Get(0), ram);
    ASSERT_TRUE(instance.GetSourceSections(KvVorl::declFile, list)) << "the container is there";
    EXPECT_FALSE(list.IsValid()) << "but holds no declaration list";
    EXPECT_FALSE(instance.GetSourceSections(KvVorl::memberList, list)) << "only the two sides are lists";
    // Even the writing form yields an invalid list for an attribute that is neither side, and the
    // container count below stays at 1.
    EXPECT_FALSE(instance.GetSourceSections(KvVorl::memberList).IsValid());
    EXPECT_EQ(instance.GetSize(KvVorl::sourceSection), 1u) << "one container for both sides";

    // A define keeps its sections in the same way as a variable.
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "LIMIT");
    define.GetSourceSections(KvVorl::declFile).Add(ram);
    ASSERT_TRUE(define.GetSourceSections(KvVorl::declFile, list));
    EXPECT_EQ(list.Size(), 1u);
}

TEST_F(SourceSections, TheSearchFormsReadOneSideEach) {
    KvBase instance = CBase("speed");
    Sections list;
    EXPECT_FALSE(KvVorl::GetDefFileSourceSections(instance, KvVorl::null, list, 0));
    KvSourceSection ram = Section("ram"), rom = Section("rom");
    instance.GetSourceSections(KvVorl::defFile).Add(ram);
    instance.GetSourceSections(KvVorl::declFile).Add(rom);
    // The two sides hold different sections, so a search that read the wrong side would return
    // `rom` here. The last argument is 7 here and 0 below, and one section comes back either way.
    ASSERT_TRUE(KvVorl::GetDefFileSourceSections(instance, KvVorl::null, list, 7));
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Get(0), ram);
    ASSERT_TRUE(KvVorl::GetDeclFileSourceSections(instance, KvVorl::null, list, 0));
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_EQ(list.Get(0), rom);
}

TEST_F(SourceSections, WritingTheListsOfATemplatesContainerLeavesTheTemplateAlone) {
    KvBase model = CBase("model");
    KvSourceSection ram = Section("ram"), rom = Section("rom");
    model.GetSourceSections(KvVorl::declFile).Add(ram);
    KvBase copy = CBase("copy");
    copy.SetTemplate(model);
    Sections list;
    // `copy` has nothing of its own yet, so this read goes through to the template's list.
    ASSERT_TRUE(copy.GetSourceSections(KvVorl::declFile, list));
    EXPECT_EQ(list.Size(), 1u);

    // The first write gives `copy` a list of its own that starts with the template's section:
    // `ram` from the model, then `rom`, so 2 entries, while the model keeps its 1.
    copy.GetSourceSections(KvVorl::declFile).Add(rom);
    ASSERT_TRUE(copy.GetSourceSections(KvVorl::declFile, list));
    ASSERT_EQ(list.Size(), 2u) << "the template's sections come along";
    EXPECT_EQ(list.Get(0), ram);
    EXPECT_EQ(list.Get(1), rom);
    ASSERT_TRUE(model.GetSourceSections(KvVorl::declFile, list));
    EXPECT_EQ(list.Size(), 1u);
}

TEST_F(SourceSections, SemanticSectionsComeFromTheEnclosingEntitiesOrTheEnumTag) {
    KvSourceSection ram = Section("ram");
    KvBase outer = CBase("outer");
    outer.GetSourceSections(KvVorl::declFile).Add(ram);
    // The member gets no sections itself; what is found for it below comes from `outer`.
    KvBase member = Nested(outer, KvVorl::cBase, "member");
    Sections list;
    KvIMode mode;
    ASSERT_TRUE(outer.GetSemSourceSections(KvVorl::declFile, list, &mode));
    EXPECT_EQ(mode.Word(), V) << "a top-level instance's own declaration sections are its to change";
    ASSERT_TRUE(member.GetSemSourceSections(KvVorl::declFile, list, &mode));
    EXPECT_EQ(list.Get(0), ram);
    EXPECT_EQ(mode.Word(), V | I | R);
    // `outer` has only a declaration list, yet the question for the definition side succeeds with
    // an empty list, because the container exists.
    ASSERT_TRUE(member.GetSemSourceSections(KvVorl::defFile, list, &mode)) << "the container answers for both sides";
    EXPECT_EQ(list.Size(), 0u);

    KvBase type = CBase("type_t");
    // For a typedef the two sides differ in their mode, though both lists are its own.
    type.SetTypedef(true);
    type.GetSourceSections(KvVorl::defFile).Add(ram);
    ASSERT_TRUE(type.GetSemSourceSections(KvVorl::defFile, list, &mode));
    EXPECT_EQ(mode.Word(), V | R) << "a type's definition is not changed here";
    type.GetSourceSections(KvVorl::declFile).Add(ram);
    ASSERT_TRUE(type.GetSemSourceSections(KvVorl::declFile, list, &mode));
    EXPECT_EQ(mode.Word(), V);

    KvBase tag = Top(KvVorl::cTag, "gear");
    tag.GetSourceSections(KvVorl::declFile).Add(ram);
    KvBase enumerator = Top(KvVorl::cEnumerator, "FIRST");
    // The enumerator finds the tag's sections through this membership; it has none itself.
    KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(enumerator);
    ASSERT_TRUE(enumerator.GetSemSourceSections(KvVorl::declFile, list, &mode));
    EXPECT_EQ(list.Get(0), ram);
    EXPECT_TRUE(mode.IsReadOnly());
    EXPECT_TRUE(mode.IsIndirect());
}

TEST_F(SourceSections, TheRootIsTheTopOfTheTree) {
    KvSourceSection top = Section("top");
    KvSourceSection middle = Local(top, "middle");
    // Three levels, so that the root of `bottom` cannot be mistaken for its direct parent.
    KvSourceSection bottom = Local(middle, "bottom");
    EXPECT_EQ(top.GetRoot(), top);
    EXPECT_EQ(bottom.GetRoot(), top);
    KvSourceSection parent;
    // A top-level section has no parent and answers false, yet it counts as its own root.
    EXPECT_FALSE(top.GetParent(parent));
    ASSERT_TRUE(bottom.GetParent(parent));
    EXPECT_EQ(parent, middle);
}

// With no stored flag, the answer is derived from the begin and end texts of the section and its
// parent. A stored flag takes precedence over that, even when it is false.
TEST_F(SourceSections, TheIndividualFlagIsStoredOrDerivedFromVariables) {
    struct Case {
        const char* begin;
        bool found;
        bool individual;
    };
    // A single dollar sign, as in "cost $", is enough for a section to count as individual, but
    // "$$ and $x$" is not. Without a variable the question has no answer at all, rather than the
    // answer false.
    for (const Case& c : {Case{"$THIS.NAME$", true, true}, Case{"cost $", true, true}, Case{"$$ and $x$", false, false},
                          Case{"plain", false, false}}) {
        // Building the text into the name keeps the four sections apart.
        KvSourceSection section = Section(std::string("s") + std::to_string(c.found) + c.begin);
        section.SetBeginSection(c.begin);
        // Starts as the opposite of the expected value, so a call that leaves it unwritten fails
        // the test.
        bool individual = !c.individual;
        KvIMode mode;
        EXPECT_EQ(section.GetSemIndividualSection(individual, &mode), c.found) << c.begin;
        if (c.found) {
            EXPECT_EQ(individual, c.individual) << c.begin;
            EXPECT_EQ(mode.Word(), V | I | R) << c.begin;
        }
    }

    KvSourceSection parent = Section("parent");
    // The variable stands in the end text this time, and the child has no text of its own.
    parent.SetEndSection("#pragma $THIS.NAME$");
    KvSourceSection child = Local(parent, "child");
    bool individual = false;
    KvIMode mode;
    ASSERT_TRUE(child.GetSemIndividualSection(individual, &mode)) << "a child inherits its parent's variables";
    EXPECT_TRUE(individual);
    EXPECT_EQ(mode.Word(), V | I | R);

    // Overrides the true that the parent's variable gives. `individual` still holds that true, so
    // the false below must have been written by the call.
    child.SetIndividualSection(false);
    ASSERT_TRUE(child.GetSemIndividualSection(individual, &mode));
    EXPECT_FALSE(individual) << "a stored flag wins";
    EXPECT_EQ(mode.Word(), V);
}

TEST_F(SourceSections, AnEntityWithoutSectionsPasses) {
    KvBase instance = CBase("plain");
    // Asks for a repair as well, since even that must not create a container.
    EXPECT_TRUE(Check(instance, true));
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
    EXPECT_FALSE(instance.GetEntityPtr()->ConstOwnAttribute(KvVorl::sourceSection)) << "a check creates nothing";
    KvCFile file = Make<KvCFile>(KvVorl::cFile, "main.c");
    // Called for its effect: it gives the file an empty list.
    file.GetSourceSections();
    EXPECT_TRUE(Check(file, true));
    EXPECT_TRUE(recorder.Ids().empty()) << "an empty list of a file is not reported";
    KvSubsystem subsystem = Make<KvSubsystem>(KvVorl::subsystem, "engine");
    // For a subsystem the check throws instead of returning false.
    EXPECT_THROW_PTR(Check(subsystem), JbSchemaException);
}

TEST_F(SourceSections, AnEmptyContainerIsANoticeAndARepairRemovesIt) {
    struct Case {
        bool repair;
        KvICheckOptions::CheckEnvironment environment;
        Ids ids;
        const char* suffix;
        bool kept;
    };
    const auto quiet = KvICheckOptions::quietMembers, standard = KvICheckOptions::standardEnvironment;
    int n = 0;
    // The quiet environment suppresses the message but not the repair, so the second case loses
    // its container without a word. The standard environment reports 2286 either way, and the text
    // names the deletion only when it took place.
    for (const Case& c : {Case{false, quiet, {}, "", true}, Case{true, quiet, {}, "", false},
                          Case{false, standard, {2286}, "container ", true},
                          Case{true, standard, {2286}, "-> container deleted!", false}}) {
        KvBase instance = CBase("speed" + std::to_string(n++));
        // Asking for the writable list and adding nothing leaves an empty container behind.
        instance.GetSourceSections(KvVorl::declFile);
        recorder.answer = jbError; // the notice is refused, and still fails nothing
        EXPECT_TRUE(Check(instance, c.repair, c.environment));
        recorder.answer = jbInformation;
        EXPECT_EQ(recorder.Ids(), c.ids) << recorder.All();
        // The quiet cases record no message, so there is no text to look at.
        if (!c.ids.empty()) {
            EXPECT_NE(recorder.messages[0].text.find(c.suffix), std::string::npos) << recorder.messages[0].text;
        }
        EXPECT_EQ(HasContainer(instance), c.kept) << "repair " << c.repair << " environment " << c.environment;
    }
}

// Two sections conflict when they belong to the same tree, be they parent and child or siblings.
TEST_F(SourceSections, SectionsOfOneTreeExcludeEachOther) {
    KvSourceSection top = Section("top");
    KvSourceSection a = Local(top, "a"), b = Local(top, "b");
    KvSourceSection other = Section("other");
    KvBase instance = CBase("speed");
    Sections list = instance.GetSourceSections(KvVorl::defFile);
    // `other` stands between members of the first tree to show that conflicts are found across a
    // gap. Of the six pairs, the three with `other` are allowed and the remaining three are
    // reported.
    for (const KvSourceSection& s : {top, other, a, b})
        list.Add(s);
    recorder.answer = jbError;
    EXPECT_FALSE(Check(instance));
    EXPECT_EQ(recorder.Ids(), (Ids{2284, 2284, 2284})) << recorder.All();
    // In the order of reporting: each section is paired with the later ones of the list, so both
    // pairs of `top` come before the siblings.
    const std::vector<std::pair<KvSourceSection, KvSourceSection>> pairs = {{top, a}, {top, b}, {a, b}};
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const std::string& text = recorder.messages[k].text;
        const std::string first = "<" + pairs[k].first.GetRepInstanceName(true) + ">";
        const std::string second = "<" + pairs[k].second.GetRepInstanceName(true) + ">";
        EXPECT_NE(text.find(first + " and " + second), std::string::npos) << text;
    }
    ASSERT_GE(names.Size(), 1u);
    EXPECT_EQ(names.Get(0), KvVorl::sourceSection);

    recorder.answer = jbInformation;
    // The list is unchanged; only the answer to the findings differs.
    EXPECT_TRUE(Check(instance)) << "accepted findings pass";
}

TEST_F(SourceSections, IndividualSectionsComeLast) {
    struct Case {
        std::vector<bool> individual;
        std::vector<std::pair<std::size_t, std::size_t>> reports; // parent and child position of each 2285
    };
    // Only direct neighbours are compared. In the first case positions 0 and 1 clash, and so do 2
    // and 3, but 0 and 3 are not reported; in the last case 1 and 2 clash while 0 and 2 are not
    // reported.
    for (const Case& c : {Case{{true, false, true, false}, {{0, 1}, {2, 3}}}, Case{{false, true, true}, {}},
                          Case{{true, true, false}, {{1, 2}}}}) {
        // Static, so it counts on through the cases and gives each its own entity and section
        // names.
        static int n = 0;
        const std::string prefix = "case" + std::to_string(n++);
        KvBase instance = CBase(prefix);
        Sections list = instance.GetSourceSections(KvVorl::declFile);
        std::vector<KvSourceSection> sections;
        for (std::size_t k = 0; k < c.individual.size(); ++k) {
            sections.push_back(Section(prefix + "section" + std::to_string(k)));
            // Storing the flag in both directions keeps the case independent of what the texts
            // would imply.
            sections.back().SetIndividualSection(c.individual[k]);
            list.Add(sections.back());
        }
        recorder.answer = jbError;
        EXPECT_EQ(Check(instance), c.reports.empty());
        recorder.answer = jbInformation;
        // Parentheses matter here: they make as many copies of 2285 as there are reports, where
        // braces would make a list of the two numbers.
        ASSERT_EQ(recorder.Ids(), Ids(c.reports.size(), 2285)) << recorder.All();
        for (std::size_t r = 0; r < c.reports.size(); ++r) {
            const std::string& text = recorder.messages[r].text;
            // In this message "parent" is the earlier section of the clash and "child" the later
            // one; both are top-level sections here.
            const std::string parent = "parent section: " + sections[c.reports[r].first].GetRepInstanceName(true);
            const std::string child = "child section: " + sections[c.reports[r].second].GetRepInstanceName(true);
            EXPECT_NE(text.find(parent), std::string::npos) << text;
            EXPECT_NE(text.find(child), std::string::npos) << text;
        }
    }
}

TEST_F(SourceSections, AFilesListIsCheckedAsItStands) {
    KvSourceSection top = Section("top");
    KvSourceSection a = Local(top, "a");
    KvCFile file = Make<KvCFile>(KvVorl::cFile, "main.c");
    // A file has a single list without sides, and both calls reach that same list.
    file.GetSourceSections().Add(top);
    file.GetSourceSections().Add(a);
    recorder.answer = jbError;
    EXPECT_FALSE(Check(file));
    EXPECT_EQ(recorder.Ids(), Ids{2284});
}

TEST_F(SourceSections, ARemovedSectionInAListIsPassedOver) {
    KvSourceSection top = Section("top"), gone = Section("gone");
    gone.SetIndividualSection(true);
    KvBase instance = CBase("speed");
    Sections list = instance.GetSourceSections(KvVorl::declFile);
    list.Add(gone);
    // The order matters: an individual section before a plain one would be reported as 2285 if the
    // removed one still counted.
    list.Add(top);
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity(gone.GetEntityPtr()->Key()));
    recorder.answer = jbError;
    EXPECT_TRUE(Check(instance)) << "no individual section before the plain one any more";
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

TEST_F(SourceSections, ADefinesSectionsResolveOnBothSides) {
    KvSourceSection named = Section("named"), sized = Section("sized");
    named.SetBeginSection("/* $THIS.NAME$ */");
    sized.SetEndSection("/* $THIS.AXISSIZE$ points */");
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "LIMIT");
    // Only the declaration side is filled at first, and a define has a name to put in, so this
    // must pass.
    define.GetSourceSections(KvVorl::declFile).Add(named);
    recorder.answer = jbError;
    EXPECT_TRUE(Check(define)) << recorder.All();
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();

    // The declaration list stays in place, so the second check covers both sides and only the new
    // section fails.
    define.GetSourceSections(KvVorl::defFile).Add(sized);
    EXPECT_FALSE(Check(define));
    EXPECT_EQ(recorder.Ids(), Ids{Msg::SectionVariableUnresolved}) << recorder.All();
    EXPECT_NE(recorder.All().find("$THIS.AXISSIZE$ can't be resolved (Only applicable for axes)"), std::string::npos)
        << recorder.All();
    // The faulty text attribute is noted first and the list that led to it after it.
    ASSERT_EQ(names.Size(), 2u);
    EXPECT_EQ(names.Get(0), KvVorl::endSection);
    EXPECT_EQ(names.Get(1), KvVorl::sourceSection);
}

TEST_F(SourceSections, TheVariablesOfEverySectionMustResolveForTheEntity) {
    struct Case {
        std::vector<std::string> texts; // the begin text of each section, in list order
        Ids reports;
        const char* reason;
    };
    // In the last case the first section resolves and the second does not, so the search has to go
    // past a good section and still gives a single report.
    for (const Case& c :
         {Case{{"plain", "/* $THIS.NAME$ */"}, {}, ""}, Case{{"$THIS.AXISSIZE$"}, {2291}, "(Only applicable for axes)"},
          Case{{"$THIS.NAME$", "$AXES.X.NAME$"}, {2291}, "(Only applicable for maps)"}}) {
        static int n = 0;
        const std::string prefix = "vars" + std::to_string(n++);
        KvBase instance = CBase(prefix);
        Sections list = instance.GetSourceSections(KvVorl::declFile);
        for (std::size_t k = 0; k < c.texts.size(); ++k) {
            KvSourceSection section = Section(prefix + "section" + std::to_string(k));
            // Stops the test if the text is refused, since the check would then see a section
            // without the variable.
            ASSERT_TRUE(section.SetBeginSection(c.texts[k]));
            list.Add(section);
        }
        recorder.answer = jbError;
        EXPECT_EQ(Check(instance), c.reports.empty()) << c.texts.back();
        recorder.answer = jbInformation;
        // Must stop the test on a mismatch, because the first message is read below.
        ASSERT_EQ(recorder.Ids(), c.reports) << recorder.All();
        if (c.reports.empty())
            continue;
        EXPECT_NE(recorder.messages[0].text.find(c.reason), std::string::npos) << recorder.messages[0].text;
        EXPECT_TRUE(names.Find(KvVorl::sourceSection));
        EXPECT_TRUE(names.Find(KvVorl::beginSection));
    }
}
