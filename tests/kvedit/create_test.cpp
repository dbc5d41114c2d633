// Creation: the refusals, where the new entity lands and what lists name it, the type extension and the creation
// defaults of the project settings.

#include "kvbase/fixture.h"
#include "kvedit/fixture.h"
#include "support/files.h"
#include "vorl/conv.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/project.h"
#include "vorl/rix.h"
#include "vorl/transaction.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace vorltest {
namespace {

using KvTransaction::CM_CHECKED;
using KvTransaction::CM_DEFAULTS;
using KvTransaction::CM_PLAIN;
using Ids = std::vector<std::uint32_t>;

// Wraps KvTransaction::Create so that the tests can name a scope, a kind and a name and leave out
// the rest. The checked mode is the default here. The other helpers look at the result without
// changing the project.
class CreateTest : public EditingTest<TypesTest> {
protected:
    // The manager's own entity is the scope of global definitions.
    KvRoot Root() { return KvRoot(manager.GetEntityPtr(), true); }
    /// A new top-level entity of any kind.
    KvRoot Any(JbSymbol kind, const std::string& name) { return Make<KvRoot>(kind, name); }
    KvRoot Create(const KvRoot& scope, JbSymbol type, const std::string& name, int extension = 0,
                  KvTransaction::CREATION_MODE mode = CM_CHECKED) {
        return KvTransaction::Create(scope, type, name, extension, mode);
    }
    KvRoot Global(JbSymbol type, const std::string& name, int extension = 0,
                  KvTransaction::CREATION_MODE mode = CM_CHECKED) {
        return Create(Root(), type, name, extension, mode);
    }
    // Looks among the direct children of `parent`. The result is invalid when there is no such
    // child, which the tests use to show that something was not created.
    KvRoot Lookup(const KvRoot& parent, JbSymbol kind, const std::string& name) {
        return KvRoot(parent.GetEntityPtr()->AnyEntity({kind, S(name.c_str())}), true);
    }
    /// The names of the entities that `owner` lists in `list`, in order.
    static std::vector<std::string> Listed(const KvRoot& owner, JbSymbol list) {
        std::vector<std::string> names;
        // Const access keeps the check from creating the list. A missing list and an empty one
        // both give an empty vector.
        JbConstAttributePtr values = owner.GetEntityPtr()->ConstAttribute(list);
        for (std::uint32_t pos = 0; values && pos < values->Size(); ++pos)
            names.emplace_back(values->EntityAt(pos)->Name().Text());
        return names;
    }
    KvProjectSettings Settings() {
        KvProjectSettings settings;
        EXPECT_TRUE(manager.GetProjectSettings(settings));
        return settings;
    }
};

TEST_F(CreateTest, RefusalsReportWhyAndCreateNothing) {
    // These entities are what the cases below collide with. "speed" and "rpm" differ in kind and
    // so give two different refusals for a new cBase, and "Main" clashes with a unit name that
    // differs only in case.
    Top(KvVorl::cBase, "speed");
    Top(KvVorl::online, "rpm");
    Global(KvVorl::configurationUnit, "Main");
    KvRoot tag = Top(KvVorl::cTag, "rec");
    Nested(tag, KvVorl::cBase, "a");
    KvRoot parameter = Top(KvVorl::parameter, "gain");
    struct Case {
        KvRoot scope;
        JbSymbol type;
        const char* name;
        Ids ids;
        const char* text;
    };
    const Case cases[] = {
        {Root(), KvVorl::project, "p", {4011}, "Operation <Create> not allowed -> too dangerous"},
        {Root(), S("noSuchKind"), "x", {4012}, "invalid entity type <noSuchKind>"},
        {Root(), KvVorl::cBase, "9lives", {2096}, "'9'(0x39)"},
        {tag, KvVorl::cBase, "a", {4013}, "already a local definition"},
        {Root(), KvVorl::cFile, "ma*in.c", {2153}, "the file name 'ma*in.c'"},
        {Root(), KvVorl::configurationUnit, "@Lock", {2406}, "@Lock is an invalid configuration unit name"},
        {Root(), KvVorl::configurationUnit, "@Schema.tfa", {2406}, "invalid configuration unit name"},
        {Root(), KvVorl::configurationUnit, "@prodat", {2406}, "invalid configuration unit name"},
        // The database keeps files of its own under these names, in any case.
        {Root(), KvVorl::configurationUnit, "@lock", {2406}, "invalid configuration unit name"},
        {Root(), KvVorl::configurationUnit, "@Unknown", {2406}, "invalid configuration unit name"},
        {Root(), KvVorl::configurationUnit, "", {2406}, "invalid configuration unit name"},
        {Root(), KvVorl::configurationUnit, "../out", {2406}, "invalid configuration unit name"},
        {Root(), KvVorl::configurationUnit, "a\tb", {2406}, "invalid configuration unit name"},
        {Root(), KvVorl::configurationUnit, "MAIN", {4014}, "(maybe the names differ only in the case)"},
        {Root(), KvVorl::configurationUnit, "Main", {4014}, "(maybe the names differ only in the case)"},
        {Root(), KvVorl::cBase, "speed", {4013}, "already a definition with this name"},
        {Root(), KvVorl::cBase, "rpm", {4014}, "(C-language scope!)"},
        {parameter, KvVorl::cEnumerator, "E1", {4006}, "'create (cEnumerator) entity "},
        {tag, KvVorl::conversion, "c", {4006}, "'create (local) entity "},
        {parameter, KvVorl::cBase, "x", {4006}, "is not possible in this scope"},
    };
    // The saved project is compared as a whole at the end, so a refusal that left a trace anywhere
    // would show.
    const auto before = Saved();
    for (const Case& c : cases) {
        recorder.answer = jbError; // the answers to the C-name faults decide; the other refusals end anyway
        // Even the plain mode, which leaves out other steps, has to make these refusals.
        EXPECT_FALSE(Create(c.scope, c.type, c.name, 0, CM_PLAIN).IsValid()) << c.name;
        // The text has to be read before Reported(), which empties the recorder and so lets each
        // case start without messages.
        EXPECT_NE(LastText().find(c.text), std::string::npos) << c.name << ": " << recorder.All();
        EXPECT_EQ(Reported(), c.ids) << c.name;
    }
    recorder.answer = jbInformation;
    EXPECT_EQ(Saved(), before);
}

TEST_F(CreateTest, AGlobalEntityLandsInItsDefaultUnitAndIsSaved) {
    KvRoot created = Global(KvVorl::conversion, "linear");
    ASSERT_TRUE(created.IsValid()) << recorder.All();
    EXPECT_TRUE(Reported().empty());
    EXPECT_EQ(created, Lookup(Root(), KvVorl::conversion, "linear"));
    // A checked creation moves the entity into the unit that its kind has by default. The plain
    // one below stays in the unknown unit.
    EXPECT_EQ(created.GetEntityPtr()->DefaultUnit()->Name(), created.GetDefaultConfUnit());

    KvRoot plain = Global(KvVorl::conversion, "plain", 0, CM_PLAIN);
    EXPECT_EQ(plain.GetEntityPtr()->DefaultUnit(), manager.GetJbManager().UnknownUnit());
    Saved();
    // A second manager reads the project from disk, which shows that both entities were written,
    // including the one in the unknown unit.
    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
    KvRoot back;
    EXPECT_TRUE(reopened.GetDefinition(back, KvVorl::conversion, S("linear")));
    EXPECT_TRUE(reopened.GetDefinition(back, KvVorl::conversion, S("plain")));
}

TEST_F(CreateTest, ANewConfigurationUnitIsRegistered) {
    KvRoot unit = Global(KvVorl::configurationUnit, "Engine");
    ASSERT_TRUE(unit.IsValid()) << recorder.All();
    EXPECT_TRUE(Reported().empty());
    ASSERT_NE(manager.GetJbManager().Unit(S("Engine")), nullptr);
    // The new unit gets a member before the save, and its file Engine.tfa is expected afterwards.
    KvRoot moved = Global(KvVorl::conversion, "c");
    EXPECT_TRUE(KvConfigurationUnit(unit.GetEntityPtr()).MoveToMe(moved));
    Saved();
    EXPECT_TRUE(JbFileSystem::Exists(path + "/Engine.tfa"));
}

TEST_F(CreateTest, ANewConfigurationUnitNeverTakesTheNameOfAFileThatIsNoUnit) {
    // The link leads to a file outside the project. Writing a unit called "link" would go through
    // it and overwrite that file.
    const std::string outside = temp.Path() + "/outside.txt";
    WriteText(outside, "kept outside");
    WriteText(path + "/notes.tfa", "the user's notes");
    ASSERT_EQ(symlink(outside.c_str(), (path + "/link.tfa").c_str()), 0);
    ASSERT_TRUE(JbFileSystem::MakeDirectory(path + "/folder.tfa"));
    // An ordinary file, a symbolic link and a directory each block the name. The refusal must
    // leave no trace in the manager or in the database.
    for (const char* name : {"notes", "link", "folder"}) {
        EXPECT_FALSE(Global(KvVorl::configurationUnit, name).IsValid()) << name;
        EXPECT_NE(LastText().find(std::string("a file ") + name + ".tfa that is no unit of the project"),
                  std::string::npos)
            << recorder.All();
        EXPECT_EQ(Reported(), Ids{Msg::CreateNameClash}) << name;
        EXPECT_FALSE(manager.HasConfUnit(S(name))) << name;
        EXPECT_EQ(manager.GetJbManager().Unit(S(name)), nullptr) << name;
    }
    // A free name still works in the same directory, so the refusals above come from the files and
    // not from the project's state.
    EXPECT_TRUE(Global(KvVorl::configurationUnit, "fresh").IsValid()) << recorder.All();
    Saved();
    // Checked after the save, because that is when unit files are written.
    EXPECT_EQ(ReadText(path + "/notes.tfa"), "the user's notes");
    EXPECT_EQ(ReadText(outside), "kept outside");
    EXPECT_TRUE(JbFileSystem::IsDirectory(path + "/folder.tfa"));
    EXPECT_TRUE(JbFileSystem::Exists(path + "/fresh.tfa"));
}

TEST_F(CreateTest, EveryConfigurationUnitThatIsMadeCanBeSaved) {
    // Around the longest file name that file systems take: the unit's file must be written, and staged first.
    std::vector<std::string> made;
    std::vector<std::size_t> refused;
    // The range begins with names that are accepted and ends with names that are refused, so the
    // limit lies inside it without being written down here. The assertions after the loop make
    // sure of both ends.
    for (std::size_t length = 230; length <= 300; ++length) {
        const std::string name(length, 'u');
        if (Global(KvVorl::configurationUnit, name).IsValid()) {
            made.push_back(name);
            continue;
        }
        refused.push_back(length);
        EXPECT_EQ(Reported(), Ids{Msg::InvalidUnitName}) << length;
        EXPECT_FALSE(manager.HasConfUnit(S(name.c_str()))) << length;
    }
    ASSERT_FALSE(made.empty());
    ASSERT_FALSE(refused.empty());
    // The two assertions before this line have to come first, since back() and front() must not be
    // called on an empty vector.
    EXPECT_EQ(refused.back(), 300u);
    // Compares the number of refused lengths with the distance from the first refused one to 300.
    // If the first were 250, there would have to be 51; one accepted length in between would make
    // the count too small.
    EXPECT_EQ(refused.size(), 300 - refused.front() + 1) << "every longer name is refused as well";
    // Accepting a name is a promise that its file can be written, so the save has to succeed with
    // all these units at once.
    ASSERT_TRUE(manager.Save()) << recorder.All();
    for (const std::string& name : made)
        EXPECT_TRUE(JbFileSystem::Exists(path + "/" + name + ".tfa")) << name.size();
}

TEST_F(CreateTest, EnumeratorsAreGlobalAndListedByTheirTag) {
    KvRoot tag = Top(KvVorl::cTag, "colour");
    // The tag must be an enumeration to take an enumerator.
    KvCTag(tag.GetEntityPtr()).SetKind(KvVorl::kv_enum);
    for (auto mode : {CM_PLAIN, CM_CHECKED}) {
        const std::string name = mode == CM_PLAIN ? "red" : "green";
        KvRoot enumerator = Create(tag, KvVorl::cEnumerator, name, 0, mode);
        ASSERT_TRUE(enumerator.IsValid()) << recorder.All();
        // The tag is passed as the scope, but the enumerator becomes a child of the project root,
        // since enumerators share one scope in C.
        EXPECT_EQ(enumerator, Lookup(Root(), KvVorl::cEnumerator, name));
        EXPECT_FALSE(Lookup(tag, KvVorl::cEnumerator, name).IsValid());
    }
    // "red" was made in plain mode, which does not enter it into the tag's list.
    EXPECT_EQ(Listed(tag, KvVorl::members), std::vector<std::string>{"green"});
    // A global name is taken whatever scope asks for it.
    EXPECT_FALSE(Create(tag, KvVorl::cEnumerator, "red").IsValid());
    EXPECT_EQ(Reported(), Ids{4013});
}

TEST_F(CreateTest, LocalEntitiesAreFiledIntoTheListOfTheirScope) {
    struct Case {
        JbSymbol scopeKind, kind, list;
        // A criterion without values is itself a finding, so the checked creation of its first
        // value reports one message. The other scopes are sound while still empty.
        Ids recheck; // what the check of the scope finds before it holds anything
    };
    const Case cases[] = {
        {KvVorl::cTag, KvVorl::cBase, KvVorl::members, {}},
        {KvVorl::calFunction, KvVorl::calFunction, KvVorl::members, {}},
        {KvVorl::calGroup, KvVorl::calGroup, KvVorl::members, {}},
        {KvVorl::sourceSection, KvVorl::sourceSection, KvVorl::members, {}},
        {KvVorl::varCriterion, KvVorl::varCriterionValue, KvVorl::criterionValue, {2066}},
    };
    int n = 0;
    for (const Case& c : cases) {
        KvRoot scope = Any(c.scopeKind, "scope" + std::to_string(++n));
        // A tag needs its kind to pass the check that precedes the creation.
        if (c.scopeKind == KvVorl::cTag)
            KvCTag(scope.GetEntityPtr()).SetKind(KvVorl::kv_struct);
        KvRoot filed = Create(scope, c.kind, "filed");
        // Ids() is used here because it keeps the messages; they are cleared separately before the
        // plain creation, whose own report is checked below.
        EXPECT_EQ(recorder.Ids(), c.recheck) << recorder.All();
        recorder.Clear();
        // A plain creation leaves the list to its caller.
        KvRoot plain = Create(scope, c.kind, "plain", 0, CM_PLAIN);
        ASSERT_TRUE(plain.IsValid() && filed.IsValid()) << c.scopeKind.Str() << recorder.All();
        EXPECT_EQ(filed, Lookup(scope, c.kind, "filed"));
        // Both entities are children of the scope, but the list names just the one from the
        // checked creation.
        EXPECT_EQ(Listed(scope, c.list), std::vector<std::string>{"filed"}) << c.scopeKind.Str();
        EXPECT_TRUE(Reported().empty()) << recorder.All();
    }
}

TEST_F(CreateTest, AnOnlineTakesCalibrationMembersAndArrayElements) {
    KvBase online = Top(KvVorl::online, "rpm");
    // The size of 3 makes "[2]" below the last valid element.
    online.GetArraySize().AddInteger(3);
    KvRoot member = Create(online, KvVorl::cBase, "x");
    ASSERT_TRUE(member.IsValid()) << recorder.All();
    // A cBase below an online goes into calMembers, while an element of its own kind goes into
    // compoundMembers. Both refer back to the online through instanceOf.
    EXPECT_EQ(Listed(online, KvVorl::calMembers), std::vector<std::string>{"x"});
    EXPECT_EQ(KvRoot(member.GetEntity(KvVorl::instanceOf), true), online);

    KvRoot element = Create(online, KvVorl::online, "[2]");
    ASSERT_TRUE(element.IsValid()) << recorder.All();
    EXPECT_EQ(element, Lookup(online, KvVorl::online, "[2]"));
    EXPECT_EQ(Listed(online, KvVorl::compoundMembers), std::vector<std::string>{"[2]"});
    EXPECT_EQ(KvRoot(element.GetEntity(KvVorl::instanceOf), true), online);
}

TEST_F(CreateTest, TheNavigatorMakesArrayElementsWithinTheDimensions) {
    const KvMemRegion ram = Make<KvMemRegion>(KvVorl::memRegion, "ram");
    struct Case {
        const char* name;
        bool made;
    };
    // For an array of 5 by 2, "[4][1]" is the last element and "[0]" is a whole row. The refused
    // names exceed the first dimension, exceed the second, use a negative index, or have one index
    // too many.
    const Case cases[] = {{"[4][1]", true},  {"[0]", true},   {"[5][0]", false},
                          {"[1][2]", false}, {"[-1]", false}, {"[3][1][0]", false}};
    int n = 0;
    for (const Case& c : cases) {
        // A sound array of its own for each case, so that the check of the scope before a creation finds nothing
        // of the cases before it (an element with fewer indices than dimensions is a fault of the array).
        KvBase grid = InstanceOf(Builtin("int"), "grid" + std::to_string(n++));
        grid.GetArraySize().AddInteger(5);
        grid.GetArraySize().AddInteger(2);
        grid.SetMemoryRegion(ram);
        KvRoot element = Create(grid, KvVorl::cBase, c.name);
        EXPECT_EQ(element.IsValid(), c.made) << c.name << recorder.All();
        if (c.made) {
            EXPECT_EQ(element, Lookup(grid, KvVorl::cBase, c.name));
            EXPECT_EQ(KvRoot(element.GetEntity(KvVorl::instanceOf), true), grid);
            EXPECT_TRUE(Reported().empty()) << recorder.All();
        } else {
            // The refused element must not remain as a child, although creation first makes one
            // provisionally.
            EXPECT_FALSE(Lookup(grid, KvVorl::cBase, c.name).IsValid()) << c.name;
            EXPECT_NE(LastText().find("-> compound member (array-element) not created"), std::string::npos);
            EXPECT_EQ(Reported(), Ids{2118}) << c.name;
        }
        EXPECT_EQ(Listed(grid, KvVorl::compoundMembers),
                  c.made ? std::vector<std::string>{c.name} : std::vector<std::string>{})
            << c.name;
    }
}

TEST_F(CreateTest, TheNavigatorMakesOnlyMembersOfTheType) {
    KvBase intType = Builtin("int");
    // The struct has one member, "a". An instance can therefore take a child "a" and no other in
    // the checked mode.
    KvBase tag = Struct("S", "a", intType);
    KvBase inst = InstanceOf(tag, "inst");
    inst.SetMemoryRegion(Make<KvMemRegion>(KvVorl::memRegion, "ram"));
    // The type extension went to the provisional child, which the navigator's member replaces.
    KvRoot member = Create(inst, KvVorl::cBase, "a", KvTransaction::TE_TEMPLATE);
    ASSERT_TRUE(member.IsValid()) << recorder.All();
    // The template flag asked for in the call is absent from the member that remains.
    EXPECT_FALSE(member.GetEntityPtr()->ConstAttribute(KvVorl::isTemplate));
    EXPECT_EQ(member, Lookup(inst, KvVorl::cBase, "a"));
    EXPECT_EQ(Listed(inst, KvVorl::compoundMembers), std::vector<std::string>{"a"});
    // The member refers to the member of the struct, not to its plain type.
    EXPECT_EQ(KvRoot(member.GetEntity(KvVorl::instanceOf), true), Lookup(tag, KvVorl::cBase, "a"));

    // "b" is not in the struct, so the navigator makes no member and the provisional child goes
    // away again.
    EXPECT_FALSE(Create(inst, KvVorl::cBase, "b").IsValid());
    EXPECT_NE(LastText().find("-> compound member not created"), std::string::npos) << recorder.All();
    EXPECT_EQ(Reported(), (Ids{2118}));
    EXPECT_FALSE(Lookup(inst, KvVorl::cBase, "b").IsValid());

    // Plain creation leaves the child where it was made, as the navigator itself needs it.
    KvRoot plain = Create(inst, KvVorl::cBase, "b", 0, CM_PLAIN);
    EXPECT_EQ(plain, Lookup(inst, KvVorl::cBase, "b"));
    EXPECT_EQ(Listed(inst, KvVorl::compoundMembers), std::vector<std::string>{"a"});
}

TEST_F(CreateTest, TheNavigatorFormRefusesAnArrayElement) {
    KvBase grid = InstanceOf(Builtin("int"), "grid");
    grid.GetArraySize().AddInteger(5);
    KvNavigator navigator(grid);
    // The navigator now stands on an element for which the array has no entity, so there is no
    // scope that could take a child.
    navigator.GoArrayElem(2);
    EXPECT_FALSE(KvTransaction::Create(navigator, KvVorl::cBase, "x", 0, CM_CHECKED).IsValid());
    EXPECT_NE(LastText().find(": the operation 'create' is not possible in this scope"), std::string::npos);
    EXPECT_EQ(Reported(), Ids{4006});

    // A navigator that stands on the array itself works as a scope, and the element is named in
    // the call instead.
    KvNavigator onGrid(grid);
    KvRoot element = KvTransaction::Create(onGrid, KvVorl::cBase, "[1]", 0, CM_CHECKED);
    EXPECT_EQ(element, Lookup(grid, KvVorl::cBase, "[1]"));
    EXPECT_EQ(KvTransaction::_GetScope(onGrid), Root());
}

TEST_F(CreateTest, TheTypeExtensionStopsAtTheFirstBitThatDoesNotFit) {
    struct Case {
        JbSymbol kind;
        int extension;
        Ids ids;
        std::vector<std::pair<JbSymbol, const char*>> values; // attribute and the enumerator it names
    };
    // The bits are applied from the lowest up. For a tag 0x5 first sets the typedef flag, then
    // stops at a bit that does not fit and reports 4015. 0x2 makes a template, so 0x12 gives a
    // template that is also an enumeration.
    const Case cases[] = {
        {KvVorl::cTag, 0x5, {4015}, {{KvVorl::kv_typedef, "true"}}},
        {KvVorl::cTag, 0x1c, {}, {{KvVorl::kind, "struct"}}},
        {KvVorl::cTag, 0x18, {}, {{KvVorl::kind, "union"}}},
        {KvVorl::cTag, 0x12, {}, {{KvVorl::isTemplate, "true"}, {KvVorl::kind, "enum"}}},
        {KvVorl::parameter, 0x40, {4015}, {}},
        {KvVorl::parameter, 0x3, {}, {{KvVorl::kv_typedef, "true"}, {KvVorl::isTemplate, "true"}}},
        {KvVorl::conversion, 0x2c0, {}, {{KvVorl::kind, "formula"}}},
        {KvVorl::conversion, 0x21, {4015}, {}},
        {KvVorl::cFile, 0x20, {}, {{KvVorl::isHeader, "true"}}},
        {KvVorl::cFile, 0x22, {}, {{KvVorl::isTemplate, "true"}, {KvVorl::isHeader, "true"}}},
        {KvVorl::axisRef, 0x2, {4015}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "e" + std::to_string(++n) + (c.kind == KvVorl::cFile ? ".c" : "");
        // Plain mode adds no defaults, which matters for the exact count of attributes below.
        KvRoot created = Global(c.kind, name, c.extension, CM_PLAIN);
        // A bad extension does not undo the creation: the entity stays, with the bits that were
        // applied before the stop.
        ASSERT_TRUE(created.IsValid()) << name << recorder.All();
        if (!c.ids.empty()) {
            // The message prints the extension in decimal, so 0x40 appears as <64>.
            EXPECT_NE(LastText().find("type extension <" + std::to_string(c.extension) + ">"), std::string::npos);
        }
        EXPECT_EQ(Reported(), c.ids) << name;
        std::uint32_t own = 0;
        for (const auto& [attribute, value] : c.values) {
            // Flags and kinds are stored as references to enumerators, so the check compares the
            // name of the target.
            JbEntityPtr target = created.GetEntity(attribute);
            EXPECT_TRUE(target && target->Name().Str() == value) << name << " " << attribute.Str();
            ++own;
        }
        // Exactly the expected attributes may exist. For a conversion with 0x21 that means none,
        // since the first bit already does not fit.
        EXPECT_EQ(created.GetEntityPtr()->AttributeCount(), own) << name;
    }
}

// Refuses the findings of checks, and answers the warning that a faulty scope is used as told.
struct ScopeWarningAnswer : Recorder {
    int warningAnswer = jbError;
    int Message(int significance, int module, std::uint32_t id, const std::string& text, int n) override {
        // The base class records the message; its answer is dropped in favour of the one below.
        Recorder::Message(significance, module, id, text, n);
        return id == Msg::InvalidButGoingOn ? warningAnswer : jbError;
    }
};

TEST_F(CreateTest, AFaultyScopeTakesTheEntityOnlyWhenTheUserAgrees) {
    ScopeWarningAnswer answers;
    manager.SetNotification(&answers);
    // With a limit of 3 the name "tooLong" makes the scope faulty, while the new names of two
    // letters pass.
    Settings().SetInteger(KvVorl::entityNameLen, 3);
    KvRoot group = Any(KvVorl::calGroup, "tooLong");
    EXPECT_FALSE(Create(group, KvVorl::calGroup, "g1").IsValid());
    // The warning about the scope comes last, after the findings of the check, and its answer
    // decides.
    EXPECT_EQ(answers.Ids().back(), 4005u) << answers.All();
    EXPECT_FALSE(Lookup(group, KvVorl::calGroup, "g1").IsValid());
    // Plain creation does not check the scope.
    answers.Clear();
    EXPECT_TRUE(Create(group, KvVorl::calGroup, "g2", 0, CM_PLAIN).IsValid());
    EXPECT_TRUE(answers.Ids().empty()) << answers.All();

    answers.warningAnswer = jbWarning;
    // The findings are still answered with jbError. Agreeing to the final warning is enough to go
    // on.
    EXPECT_TRUE(Create(group, KvVorl::calGroup, "g3").IsValid());
    EXPECT_EQ(answers.Ids().back(), 4005u);
    // `answers` is a local object, so the manager has to get the fixture's recorder back before it
    // goes out of scope.
    manager.SetNotification(&recorder);
}

TEST_F(CreateTest, AReadOnlyScopeTakesTheEntityOnlyWhenTheUserAgrees) {
    KvRoot unit = Global(KvVorl::configurationUnit, "Frozen");
    KvRoot group = Any(KvVorl::calGroup, "g");
    // The group has to move while the unit can still be changed, before the flag is set.
    ASSERT_TRUE(KvConfigurationUnit(unit.GetEntityPtr()).MoveToMe(group));
    manager.GetJbManager().Unit(S("Frozen"))->SetFlags(JbUnit::flagReadOnly, 0);
    // Drops the messages of the preparation, so that the lists below hold just those of the
    // creation.
    Reported();
    recorder.answer = jbError;
    // The question about a read-only scope is asked in plain mode too, unlike the check for a
    // faulty scope.
    EXPECT_FALSE(Create(group, KvVorl::calGroup, "g1", 0, CM_PLAIN).IsValid());
    EXPECT_NE(LastText().find("is read-only"), std::string::npos);
    EXPECT_EQ(Reported(), Ids{1912});
    recorder.answer = jbWarning;
    EXPECT_TRUE(Create(group, KvVorl::calGroup, "g1", 0, CM_PLAIN).IsValid());
    EXPECT_EQ(Reported(), Ids{1912});
}

TEST_F(CreateTest, ANewEditorListJoinsTheOneRegistry) {
    // A new project already has this registry, so it is looked up, not made.
    KvRixEditorList registry(manager.GetJbManager().Entity({KvVorl::rixEditorList, KvVorl::empty}));
    ASSERT_TRUE(registry.IsValid());
    KvRoot list = Global(KvVorl::editorList, "mine");
    ASSERT_TRUE(list.IsValid());
    EXPECT_TRUE(Reported().empty()) << recorder.All();
    // The link has two sides: the list refers to the registry, and the registry names the list as
    // a member.
    EXPECT_EQ(KvRoot(list.GetEntity(KvVorl::editorList), true), registry);
    EXPECT_EQ(Listed(registry, KvVorl::memberList), std::vector<std::string>{"mine"});

    // A list registered elsewhere leaves that registry for its own.
    KvRoot second = Any(KvVorl::rixEditorList, "second");
    // Both sides are linked to the second registry by hand. The first one still names the list
    // until the synchronization takes it out.
    second.AddEntity(KvVorl::memberList, list.GetEntityPtr());
    list.SetEntity(KvVorl::editorList, second.GetEntityPtr());
    KvEditorList(list.GetEntityPtr()).SynchronizeRixEditorList();
    EXPECT_TRUE(Listed(registry, KvVorl::memberList).empty());
    EXPECT_EQ(Listed(second, KvVorl::memberList), std::vector<std::string>{"mine"});

    // With two registries the list joins the first, and the count is reported.
    KvRoot other = Global(KvVorl::editorList, "other");
    ASSERT_TRUE(other.IsValid());
    EXPECT_NE(LastText().find("(2 instances found)"), std::string::npos) << recorder.All();
    // The new list is valid all the same: more than one registry is reported but does not stop the
    // creation.
    EXPECT_EQ(Reported(), Ids{2274});
    EXPECT_EQ(Listed(registry, KvVorl::memberList), std::vector<std::string>{"other"});
}

TEST_F(CreateTest, WithoutARegistryTheCountIsReported) {
    // Without the registry the list is still created. It just gets no reference to one, and the
    // report gives a count of 0.
    manager.GetJbManager().RemoveEntity({KvVorl::rixEditorList, KvVorl::empty});
    KvRoot list = Global(KvVorl::editorList, "lonely");
    ASSERT_TRUE(list.IsValid());
    EXPECT_NE(LastText().find("(0 instances found)"), std::string::npos);
    EXPECT_EQ(Reported(), Ids{2274});
    EXPECT_FALSE(list.GetEntityPtr()->ConstAttribute(KvVorl::editorList));
}

TEST_F(CreateTest, RandomCreationsLeaveAProjectThatSavesAndReadsBack) {
    KvBase intType = Builtin("int");
    KvBase tag = Struct("S", "a", intType);
    KvBase inst = InstanceOf(tag, "inst");
    KvBase grid = InstanceOf(intType, "grid");
    grid.GetArraySize().AddInteger(3);
    KvBase online = Top(KvVorl::online, "rpm");
    online.GetArraySize().AddInteger(2);
    // The scopes mix the root, a struct, instances, arrays and groups. With the kinds and names
    // below, many of the combinations are refused and many succeed.
    const KvRoot scopes[] = {Root(),
                             tag,
                             inst,
                             grid,
                             online,
                             Any(KvVorl::calGroup, "group"),
                             Any(KvVorl::varCriterion, "variant"),
                             Top(KvVorl::cTag, "colour")};
    const JbSymbol kinds[] = {KvVorl::cBase,      KvVorl::cEnumerator, KvVorl::calGroup, KvVorl::varCriterionValue,
                              KvVorl::conversion, KvVorl::online,      KvVorl::cFile,    KvVorl::configurationUnit,
                              KvVorl::editorList, KvVorl::responsible, KvVorl::cTag,     KvVorl::parameter};
    const char* const names[] = {"a", "b", "[0]", "[2]", "[1][0]", "x", "Main", "MAIN", "9z", "@Lock", "f*.c", "m.c"};
    const int extensions[] = {0, 0x1, 0x2, 0x4, 0x5, 0x20, 0x80, 0x840};
    // The fixed seed repeats the same run, and mt19937 yields the same numbers on every platform.
    // The remainder is used because the standard distributions may differ between libraries.
    std::mt19937 random(20261229);
    auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    auto saved = Saved();
    int made = 0, refused = 0;
    for (int step = 0; step < 200; ++step) {
        const KvRoot& scope = scopes[pick(std::size(scopes))];
        const JbSymbol kind = kinds[pick(std::size(kinds))];
        const std::string name = names[pick(std::size(names))];
        const int extension = extensions[pick(std::size(extensions))];
        // The three modes are drawn as the numbers 0 to 2.
        const auto mode = static_cast<KvTransaction::CREATION_MODE>(pick(3));
        // In about one step out of three, questions are answered with a refusal; otherwise they
        // are answered so that the creation goes on.
        recorder.answer = pick(3) == 0 ? jbError : jbWarning;
        const KvRoot created = Create(scope, kind, name, extension, mode);
        // Saving after each step pins a failure to the creation that caused it.
        const auto now = Saved();
        // Built before the recorder is cleared, so that a failure shows the messages of its own
        // step.
        const std::string trace = std::to_string(step) + " " + kind.Str() + " " + name + " in " +
                                  scope.InstanceName().Str() + " mode " + std::to_string(mode) + "\n" + recorder.All();
        if (created.IsValid()) {
            ++made;
            EXPECT_TRUE(created.IsDefined()) << trace;
        } else {
            ++refused;
            // A refused creation must leave the project exactly as it was after the step before. A
            // successful one may change it and becomes the new basis.
            EXPECT_EQ(now, saved) << trace;
        }
        recorder.Clear();
        saved = now;
    }
    // Guards against a run in which nearly all steps end the same way and the checks above say
    // little.
    EXPECT_GT(made, 20);
    EXPECT_GT(refused, 20);
    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
    // Compares the reopened project with the one in memory, so a value lost in writing or reading
    // shows up.
    EXPECT_EQ(Text(reopened), Text(manager));
}

// ---------------------------------------------------------------------------------------------------------------
// Creation defaults

class CreationDefaults : public CreateTest {
protected:
    // A handle to the project's settings: what a test sets through it is what later creations
    // find.
    KvProjectSettings settings;
    void SetUp() override {
        // The base has to set up the project first, because Settings() asks the manager for it.
        CreateTest::SetUp();
        settings = Settings();
    }
};

TEST_F(CreationDefaults, TableConversionsStartWithTwoRows) {
    for (int extension : {0x40, 0x80, 0x100}) {
        KvConversion conversion(
            Global(KvVorl::conversion, "c" + std::to_string(extension), extension, CM_DEFAULTS).GetEntityPtr());
        // Reads through the const overload, because the check further down expects the table to be
        // missing for 0x100 and this read must not make one.
        const KvIntRealTable table = static_cast<const KvConversion&>(conversion).GetIntRealTable();
        // The values start at -1, which is in neither row, so a Get that fills in nothing would be
        // noticed.
        double i = -1, p = -1;
        if (extension == 0x100) {
            EXPECT_FALSE(conversion.GetEntityPtr()->ConstAttribute(KvVorl::intRealTable));
            continue;
        }
        ASSERT_EQ(table.Size(), 2u);
        // The two rows map 0 to 0 and 1 to 1, so a new table is the identity.
        EXPECT_TRUE(table.Get(i, p, 0) && i == 0.0 && p == 0.0);
        EXPECT_TRUE(table.Get(i, p, 1) && i == 1.0 && p == 1.0);
    }
}

TEST_F(CreationDefaults, AnOnlineInstanceTakesItsRegionUpdateAndSchemeWhereItHasNone) {
    KvRoot ram = Any(KvVorl::memRegion, "ram");
    KvRoot update = Any(KvVorl::onlineUpdate, "fast");
    KvRoot conversion = Any(KvVorl::conversion, "ident");
    settings.SetEntity(KvVorl::ramDataRegion, ram.GetEntityPtr());
    settings.SetEntity(KvVorl::onlineUpdate, update.GetEntityPtr());
    settings.SetEntity(KvVorl::conversion, conversion.GetEntityPtr());
    KvRoot online = Global(KvVorl::online, "rpm", 0, CM_DEFAULTS);
    ASSERT_TRUE(online.IsValid()) << recorder.All();
    EXPECT_EQ(online.GetEntity(KvVorl::memoryRegion), ram.GetEntityPtr());
    EXPECT_EQ(online.GetEntity(KvVorl::update), update.GetEntityPtr());
    EXPECT_EQ(online.GetEntity(KvVorl::conversion), conversion.GetEntityPtr());
    // This reference was not set by the test: it is the one the settings of a new project already
    // hold, if any.
    EXPECT_EQ(online.GetEntity(KvVorl::mappingScheme), settings.GetEntity(KvVorl::mappingSchemeOnline));

    // An attribute that the template supplies, even empty, is left alone.
    KvRoot templ = Top(KvVorl::online, "templ");
    // Access that is not const creates the attribute without a value, and this alone must keep the
    // default region away.
    templ.GetEntityPtr()->Attribute(KvVorl::memoryRegion);
    templ.SetBoolean(KvVorl::isTemplate, true);
    KvRoot fromTemplate = Global(KvVorl::online, "other", 0, CM_CHECKED);
    fromTemplate.SetTemplate(templ);
    // The entity was made without defaults so that its template could be set first. The defaults
    // are then applied by hand, as they depend on what the template supplies.
    KvTransaction::_ApplyCreationDefaults(fromTemplate);
    EXPECT_FALSE(fromTemplate.GetEntityPtr()->ConstOwnAttribute(KvVorl::memoryRegion));
    // The template has no update, so that default is still taken: the decision is made for each
    // attribute separately.
    EXPECT_EQ(fromTemplate.GetEntity(KvVorl::update), update.GetEntityPtr());
}

TEST_F(CreationDefaults, AMapTakesACopyOfTheDisplayKind) {
    settings.SetDisplayKind(true, false, true);
    KvRoot map = Global(KvVorl::kv_map, "curve", 0, CM_DEFAULTS);
    ASSERT_TRUE(map.IsValid()) << recorder.All();
    JbEntityPtr own = map.GetEntity(KvVorl::displayKind);
    JbEntityPtr shared = settings.GetEntity(KvVorl::displayKind);
    ASSERT_TRUE(own && shared);
    // The map must own a separate entity with equal content. A shared one would let a change to
    // the map's display reach the settings.
    EXPECT_NE(own, shared);
    std::string a, b;
    own->Write2TOFA(a);
    shared->Write2TOFA(b);
    EXPECT_EQ(a, b);
    Saved();
    KvManager reopened(&recorder);
    // The copy must also survive a save, since a project that could not be opened again would be
    // worse than a missing default.
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
}

TEST_F(CreationDefaults, AMemberOfAnInstanceTakesNoDefaults) {
    KvRoot update = Any(KvVorl::onlineUpdate, "fast");
    settings.SetEntity(KvVorl::onlineUpdate, update.GetEntityPtr());
    KvBase online = Top(KvVorl::online, "rpm");
    // The member lies below an existing online, and the default update that a global online would
    // take must not be set on it.
    KvRoot member = Create(online, KvVorl::online, "x", 0, CM_DEFAULTS);
    ASSERT_TRUE(member.IsValid()) << recorder.All();
    EXPECT_FALSE(member.GetEntityPtr()->ConstAttribute(KvVorl::update));
}

TEST_F(CreationDefaults, FilesComeFromTheDefaultSetsElseFromTheSettings) {
    KvCFile header(Global(KvVorl::cFile, "decl.h").GetEntityPtr());
    KvCFile source(Global(KvVorl::cFile, "def.c").GetEntityPtr());
    KvCFile types(Global(KvVorl::cFile, "types.h").GetEntityPtr());
    // A set is a child of the settings, listed in its `defaultFiles`.
    KvRoot set(settings.GetEntityPtr()->AddEntity({KvVorl::defaultFiles, S("cTag")}), true);
    settings.AddEntity(KvVorl::defaultFiles, set.GetEntityPtr());
    // The set is named after the kind it serves, here cTag, and takes precedence over the general
    // files below.
    set.SetEntity(KvVorl::declFileType, types.GetEntityPtr());
    settings.SetEntity(KvVorl::declFile, header.GetEntityPtr());
    settings.SetEntity(KvVorl::defFile, source.GetEntityPtr());

    KvRoot tag = Global(KvVorl::cTag, "rec", 0, CM_DEFAULTS);
    EXPECT_EQ(tag.GetEntity(KvVorl::declFile), types.GetEntityPtr());
    // The settings do have a definition file, but a tag does not take it.
    EXPECT_FALSE(tag.GetEntityPtr()->ConstAttribute(KvVorl::defFile));

    KvRoot instance = Global(KvVorl::cBase, "inst", 0, CM_DEFAULTS);
    // There is no set for cBase, so both files come from the settings.
    EXPECT_EQ(instance.GetEntity(KvVorl::declFile), header.GetEntityPtr());
    EXPECT_EQ(instance.GetEntity(KvVorl::defFile), source.GetEntityPtr());

    // A define takes the declaration file of the settings as its definition file.
    settings.RemoveValues(KvVorl::defFile);
    KvRoot define = Global(KvVorl::cDefine, "LIMIT", 0, CM_DEFAULTS);
    EXPECT_EQ(define.GetEntity(KvVorl::defFile), header.GetEntityPtr());
}

TEST_F(CreationDefaults, AFileThatKeepsItsOrderListsWhatTakesItAsDefault) {
    KvCFile header(Global(KvVorl::cFile, "decl.h").GetEntityPtr());
    KvCFile source(Global(KvVorl::cFile, "def.c").GetEntityPtr());
    KvCFile types(Global(KvVorl::cFile, "types.h").GetEntityPtr());
    for (KvCFile* file : {&header, &source, &types})
        file->SetBoolean(KvVorl::keepOrderInDatabase, true);
    KvRoot set(settings.GetEntityPtr()->AddEntity({KvVorl::defaultFiles, S("cTag")}), true);
    settings.AddEntity(KvVorl::defaultFiles, set.GetEntityPtr());
    set.SetEntity(KvVorl::declFileType, types.GetEntityPtr());
    settings.SetEntity(KvVorl::declFile, header.GetEntityPtr());
    settings.SetEntity(KvVorl::defFile, source.GetEntityPtr());

    ASSERT_TRUE(Global(KvVorl::cTag, "rec", 0, CM_DEFAULTS).IsValid()) << recorder.All();
    ASSERT_TRUE(Global(KvVorl::cBase, "inst", 0, CM_DEFAULTS).IsValid()) << recorder.All();
    // Without a definition file in the settings, LIMIT falls back to the header and so joins its
    // list behind "inst".
    settings.RemoveValues(KvVorl::defFile);
    ASSERT_TRUE(Global(KvVorl::cDefine, "LIMIT", 0, CM_DEFAULTS).IsValid()) << recorder.All();

    EXPECT_EQ(Listed(types, KvVorl::memberList), (std::vector<std::string>{"rec"}));
    EXPECT_EQ(Listed(header, KvVorl::memberList), (std::vector<std::string>{"inst", "LIMIT"}));
    // LIMIT is absent, since the source file was no longer in the settings when it was made.
    EXPECT_EQ(Listed(source, KvVorl::memberList), (std::vector<std::string>{"inst"}));
}

TEST_F(CreationDefaults, ANewSourceFileTakesTheIncludes) {
    KvCFile common(Global(KvVorl::cFile, "common.h").GetEntityPtr());
    settings.GetIncludes().Add(common);
    KvRoot source = Global(KvVorl::cFile, "main.c", 0, CM_DEFAULTS);
    EXPECT_EQ(Listed(source, KvVorl::includes), std::vector<std::string>{"common.h"});
    // TE_HEADER marks the file as a header, and that keeps the default includes away from it.
    KvRoot header = Global(KvVorl::cFile, "main.h", KvTransaction::TE_HEADER, CM_DEFAULTS);
    EXPECT_FALSE(header.GetEntityPtr()->ConstAttribute(KvVorl::includes));
}

TEST_F(CreationDefaults, TheLoginResponsibleIsTakenWhenTheSettingsSaySo) {
    KvResponsible me(Global(KvVorl::responsible, "me").GetEntityPtr());
    // Naming a login responsible is not enough: the first conversion is made before the setting is
    // switched on and must stay without one.
    manager.SetLoginResponsible(me);
    KvRoot before = Global(KvVorl::conversion, "before", 0, CM_DEFAULTS);
    EXPECT_FALSE(before.GetEntityPtr()->ConstAttribute(KvVorl::responsible));
    settings.SetBoolean(KvVorl::useDefaultResponsible, true);
    KvRoot after = Global(KvVorl::conversion, "after", 0, CM_DEFAULTS);
    EXPECT_EQ(after.GetEntity(KvVorl::responsible), me.GetEntityPtr());
}

TEST_F(CreationDefaults, TheConstFlagFollowsTheDefaultRegion) {
    KvRoot rom = Any(KvVorl::memRegion, "rom");
    // The region's type decides about the flag: data in ROM makes the parameter const.
    rom.SetEnum(KvVorl::regionType, KvVorl::memRegionType, KvVorl::romData);
    settings.SetEntity(KvVorl::romDataRegion, rom.GetEntityPtr());
    KvRoot parameter = Global(KvVorl::parameter, "gain", 0, CM_DEFAULTS);
    EXPECT_EQ(parameter.GetEntity(KvVorl::memoryRegion), rom.GetEntityPtr());
    EXPECT_TRUE(parameter.GetBoolean(KvVorl::isConst));
    // A checked creation applies no defaults, so neither the region nor the flag that follows from
    // it appears.
    KvRoot checked = Global(KvVorl::parameter, "offset", 0, CM_CHECKED);
    EXPECT_FALSE(checked.GetEntityPtr()->ConstAttribute(KvVorl::memoryRegion));
    EXPECT_FALSE(checked.GetEntityPtr()->ConstAttribute(KvVorl::isConst));
}

TEST_F(CreationDefaults, AVirtualAxisTakesNoMemory) {
    KvRoot rom = Any(KvVorl::memRegion, "rom");
    settings.SetEntity(KvVorl::romDataRegion, rom.GetEntityPtr());
    KvRoot stored = Global(KvVorl::axis, "stored", 0, CM_DEFAULTS);
    EXPECT_EQ(stored.GetEntity(KvVorl::memoryRegion), rom.GetEntityPtr()) << recorder.All();
    // A stored axis also takes the mapping scheme that the settings hold for axes.
    EXPECT_EQ(stored.GetEntity(KvVorl::mappingScheme), settings.GetEntity(KvVorl::mappingSchemeAxis));
    // The flag is itself a default: the next axis takes it from the settings and must then go
    // without a region, although one is still set there.
    settings.SetBoolean(KvVorl::isVirtual, true);
    KvRoot computed = Global(KvVorl::axis, "computed", 0, CM_DEFAULTS);
    EXPECT_TRUE(computed.GetBoolean(KvVorl::isVirtual));
    EXPECT_FALSE(computed.GetEntityPtr()->ConstAttribute(KvVorl::memoryRegion));
}

TEST_F(CreationDefaults, WithoutSettingsThereAreNoDefaults) {
    // After this the fixture's `settings` handle refers to a removed entity, so the test does not
    // use it again.
    manager.GetJbManager().RemoveEntity({KvVorl::projectSettings, KvVorl::empty});
    KvRoot parameter = Global(KvVorl::parameter, "gain", 0, CM_DEFAULTS);
    ASSERT_TRUE(parameter.IsValid()) << recorder.All();
    // The creation succeeds in the mode with defaults, and the parameter is left without a mapping
    // scheme.
    EXPECT_FALSE(parameter.GetEntityPtr()->ConstAttribute(KvVorl::mappingScheme));
}

} // namespace
} // namespace vorltest
