// What every new project starts with: the units and their configuration units, the enumerators, the number
// types, the mapping schemes, the smart variables and the project-wide singletons. Each entity is held to
// exactly the attributes it should have, since a stray value (a false flag included) is what the checks of
// its kind report.

#include "support/project.h"
#include "vorl/project.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

namespace fs = JbFileSystem;

const std::vector<std::string> unitNames = {"@PreDefs", "@NoFile", "@Global", "@Info", "@Group"};

class EmptyProject : public ProjectTest {
protected:
    JbEntityManager& db() { return manager.GetJbManager(); }

    /// The top-level entity {kind, name}; empty when there is none.
    KvRoot Top(JbSymbol kind, const std::string& name) { return KvRoot(db().Entity({kind, S(name.c_str())})); }

    /// The names of the entity's own attributes, in their order.
    static std::vector<std::string> Attributes(const KvRoot& e) {
        std::vector<std::string> names;
        const JbEntity& entity = *e.GetEntityPtr();
        for (auto it = entity.AttributeBegin(); it != entity.AttributeEnd(); ++it)
            names.push_back((*it)->Name().Str());
        return names;
    }

    static std::string UnitOf(const KvRoot& e) { return e.GetEntityPtr()->DefaultUnit()->Name().Str(); }

    /// The defined top-level entities of exactly this kind, by name.
    std::set<std::string> NamesOfKind(JbSymbol kind) {
        std::set<std::string> names;
        for (auto it = db().EntityOrderedBegin(); it != db().EntityOrderedEnd(); ++it)
            if ((*it)->Kind() == kind && !(*it)->IsUndefined())
                names.insert((*it)->Name().Str());
        return names;
    }

    /// Expects the project's files to be exactly `before`, and shows the new text of each that changed.
    void ExpectFilesUnchanged(const std::map<std::string, std::string>& before) {
        std::map<std::string, std::string> after = Files();
        for (const auto& [name, bytes] : before)
            EXPECT_TRUE(after[name] == bytes) << name << " is now:\n" << after[name];
        EXPECT_EQ(after.size(), before.size());
    }

    /// Every plain file of the project directory with its bytes.
    std::map<std::string, std::string> Files() {
        std::map<std::string, std::string> files;
        std::vector<fs::DirectoryEntry> entries;
        EXPECT_TRUE(fs::ListDirectory(path, entries));
        for (const fs::DirectoryEntry& entry : entries) {
            if (!entry.isDirectory) {
                EXPECT_TRUE(fs::ReadFile(path + "/" + entry.name, files[entry.name]));
            }
        }
        return files;
    }
};

} // namespace

TEST_F(EmptyProject, OpensQuietlyWithTheUnitsOfTheDescription) {
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    std::uint32_t major = 0, minor = 0, release = 0, build = 0;
    db().Schema().Version(major, minor, release, build);
    EXPECT_EQ(std::vector<std::uint32_t>({major, minor, release}), std::vector<std::uint32_t>({4, 1, 0}));

    std::vector<std::string> listed;
    for (auto it = db().UnitBegin(); it != db().UnitEnd(); ++it) {
        JbUnit* unit = *it;
        listed.push_back(unit->Name().Str());
        EXPECT_EQ(unit->IsReadOnly(), unit->Name().Str() == "@PreDefs") << "only the predefined entities are fixed";
        EXPECT_EQ(unit->FileName(), unit->Name().Str() + ".tfa");
        EXPECT_FALSE(unit->UpdateUnit()) << unit->Name().Str();
        EXPECT_FALSE(unit->NextSplitUnit()) << unit->Name().Str();
    }
    EXPECT_EQ(listed, unitNames);

    // Each unit is mirrored by a configuration unit of exactly its name, kept in the description's own unit;
    // there is no other.
    EXPECT_EQ(NamesOfKind(KvVorl::configurationUnit), std::set<std::string>(unitNames.begin(), unitNames.end()));
    for (const std::string& name : unitNames) {
        KvRoot unit = Top(KvVorl::configurationUnit, name);
        ASSERT_TRUE(unit.IsDefined()) << name;
        EXPECT_EQ(unit.GetEntityPtr()->DefaultUnit(), db().GetProDat()) << name;
        EXPECT_TRUE(Attributes(unit).empty()) << name << ": no path points into the installation";
    }

    // A new project holds the schema, the description and one file per unit, nothing else.
    std::set<std::string> names;
    for (const auto& [name, bytes] : Files())
        names.insert(name);
    std::set<std::string> expected = {"@ProDat.tfa", "@Schema.tfa"};
    for (const std::string& unit : unitNames)
        expected.insert(unit + ".tfa");
    EXPECT_EQ(names, expected);
}

TEST_F(EmptyProject, EveryEntityLiesInTheUnitOfItsKind) {
    // Enumerators and smart variables are fixed, and come anew with a migration; what a project adapts lies
    // where new entities of the same kind are placed, so that a migration keeps it.
    const std::map<std::string, std::string> unitOfKind = {
        {"smartVariable", "@PreDefs"},         {"numberType", "@NoFile"},         {"mappingSchemeOnline", "@Global"},
        {"mappingSchemeParameter", "@Global"}, {"mappingSchemeCBase", "@Global"}, {"mappingSchemeAxis", "@Global"},
        {"mappingSchemeMap", "@Global"},       {"projectInfo", "@Info"},          {"projectSettings", "@Info"},
        {"entityTypeDefault", "@Info"},        {"rixEditorList", "@Group"},       {"configurationUnit", "@ProDat"},
    };
    std::set<JbSymbol> enumerationKinds;
    for (const auto& [kind, enumerators] : db().Schema().Enumerators())
        enumerationKinds.insert(kind);
    std::uint32_t visited = 0;
    for (auto it = db().EntityOrderedBegin(); it != db().EntityOrderedEnd(); ++it, ++visited) {
        KvRoot e{JbEntityPtr(*it)};
        std::string what = e.TypeName().Str() + " " + e.InstanceName().Str();
        ASSERT_FALSE(e.GetEntityPtr()->IsUndefined()) << what << " is referred to but not defined";
        auto home = unitOfKind.find(e.TypeName().Str());
        std::string expected = enumerationKinds.count(e.TypeName()) ? "@PreDefs" : "";
        if (home != unitOfKind.end())
            expected = home->second;
        EXPECT_EQ(UnitOf(e), expected) << what;
    }
    EXPECT_EQ(visited, db().EntitySize());
}

TEST_F(EmptyProject, EveryEnumeratorOfTheSchemaExists) {
    const JbMetaEntity* entity = db().Schema(KvVorl::entity);
    std::size_t listed = 0;
    for (const auto& [kind, enumerators] : db().Schema().Enumerators()) {
        // Enumerators are counted by the whole-project check, never checked: their kinds stay outside `entity`.
        EXPECT_FALSE(db().Schema(kind)->IsKindOf(entity)) << kind.Str();
        for (const std::string& name : enumerators) {
            KvRoot e = Top(kind, name);
            ASSERT_TRUE(e.IsDefined()) << kind.Str() << " " << name;
            EXPECT_TRUE(Attributes(e).empty()) << kind.Str() << " " << name;
            EXPECT_EQ(UnitOf(e), "@PreDefs");
        }
        EXPECT_EQ(NamesOfKind(kind), std::set<std::string>(enumerators.begin(), enumerators.end())) << kind.Str();
        listed += enumerators.size();
    }
    EXPECT_GT(listed, 100u);
    // The setters of the library find the enumerators they store.
    KvRoot region(manager.GetJbManager().AddEntity({KvVorl::memRegion, S("r")}));
    region.SetEnum(KvVorl::regionType, KvVorl::memRegionType, KvVorl::intRamData);
    region.SetBoolean(KvVorl::flash, true);
    EXPECT_EQ(region.GetEnum(KvVorl::regionType), KvVorl::intRamData);
    EXPECT_TRUE(region.GetBoolean(KvVorl::flash));
}

TEST_F(EmptyProject, ForcedSavesRewriteEveryFileToTheSameBytes) {
    std::map<std::string, std::string> before = Files();
    for (const auto& [name, bytes] : before)
        EXPECT_EQ(bytes.rfind("# ", 0), 0u) << name << " opens with a comment saying what it holds";
    fs::ResetCheckpoints();
    ASSERT_TRUE(db().FastSave(true, false)) << recorder.All();
    ASSERT_TRUE(manager.GetJbProjectDescr().Save(true)) << recorder.All();
    EXPECT_EQ(fs::CheckpointsPassed(), 0u) << "every text written equals the file it would replace";
    ExpectFilesUnchanged(before);
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();

    // A new project saved once is still the same after it is opened again.
    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
    ASSERT_TRUE(reopened.GetJbManager().FastSave(true, false)) << recorder.All();
    ASSERT_TRUE(reopened.GetJbProjectDescr().Save(true)) << recorder.All();
    ExpectFilesUnchanged(before);
}

TEST_F(EmptyProject, EditsThatReferToPredefinedEntitiesSave) {
    // Values of new entities refer to the enumerators and the schemes; the read-only unit of the enumerators
    // must not change by that, or no project could be saved.
    std::string predefs;
    ASSERT_TRUE(fs::ReadFile(path + "/@PreDefs.tfa", predefs));
    KvRoot parameter(db().AddEntity({KvVorl::parameter, S("p")}));
    parameter.SetBoolean(KvVorl::untunable, true);
    parameter.SetEntity(KvVorl::mappingScheme, db().Entity({KvVorl::mappingSchemeParameter, KvVorl::parameterAscii}));
    parameter.SetEntity(KvVorl::type, db().Entity({KvVorl::numberType, KvVorl::unsignedChar}));
    KvRoot region(db().AddEntity({KvVorl::memRegion, S("ram")}));
    region.SetEnum(KvVorl::regionType, KvVorl::memRegionType, KvVorl::ramData);
    ASSERT_TRUE(manager.Save()) << recorder.All();
    std::string after;
    ASSERT_TRUE(fs::ReadFile(path + "/@PreDefs.tfa", after));
    EXPECT_EQ(after, predefs);
    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
    KvRoot again(reopened.GetJbManager().Entity({KvVorl::parameter, S("p")}));
    ASSERT_TRUE(again.IsDefined());
    EXPECT_EQ(again.GetEntity(KvVorl::mappingScheme)->Name(), KvVorl::parameterAscii);
}

TEST_F(EmptyProject, NumberTypesOfA32BitTarget) {
    struct Type {
        const char* name;
        std::optional<std::int32_t> bytes, bits;
        std::optional<bool> isSigned, isReal;
    };
    const Type types[] = {
        {"char", 1, {}, true, {}},     {"signed char", 1, {}, true, {}},  {"unsigned char", 1, {}, false, {}},
        {"short", 2, {}, true, {}},    {"signed short", 2, {}, true, {}}, {"unsigned short", 2, {}, false, {}},
        {"int", 4, {}, true, {}},      {"signed int", 4, {}, true, {}},   {"unsigned int", 4, {}, false, {}},
        {"long", 4, {}, true, {}},     {"signed long", 4, {}, true, {}},  {"unsigned long", 4, {}, false, {}},
        {"float", 4, {}, {}, true},    {"double", 8, {}, {}, true},       {"bit", {}, 1, false, {}},
        {"bitword", 2, {}, false, {}},
    };
    std::set<std::string> names;
    for (const Type& t : types) {
        names.insert(t.name);
        KvRoot type = Top(KvVorl::numberType, t.name);
        ASSERT_TRUE(type.IsDefined()) << t.name;
        // A builtin type needs no `type`, and its name need not be a C name; a size is what gives its range.
        std::vector<std::string> expected = {"builtin"};
        EXPECT_TRUE(type.GetBoolean(KvVorl::builtin)) << t.name;
        auto integer = [&](JbSymbol attribute, std::optional<std::int32_t> value) {
            if (!value)
                return;
            expected.push_back(attribute.Str());
            std::int32_t stored = -1;
            EXPECT_TRUE(type.GetInteger(attribute, stored)) << t.name << " " << attribute.Str();
            EXPECT_EQ(stored, *value) << t.name << " " << attribute.Str();
        };
        auto boolean = [&](JbSymbol attribute, std::optional<bool> value) {
            if (!value)
                return;
            expected.push_back(attribute.Str());
            bool stored = !*value;
            EXPECT_TRUE(type.GetBoolean(attribute, stored)) << t.name << " " << attribute.Str();
            EXPECT_EQ(stored, *value) << t.name << " " << attribute.Str();
        };
        integer(KvVorl::byteSize, t.bytes);
        integer(KvVorl::bitSize, t.bits);
        boolean(KvVorl::kv_signed, t.isSigned);
        boolean(KvVorl::isReal, t.isReal);
        EXPECT_EQ(Attributes(type), expected) << t.name << ": nothing that a builtin number type must not have";
    }
    EXPECT_EQ(NamesOfKind(KvVorl::numberType), names);
}

TEST_F(EmptyProject, MappingSchemesOfEveryKind) {
    struct Element {
        JbSymbol kind;
        std::optional<std::int32_t> axisNumber;
    };
    struct Scheme {
        JbSymbol kind;
        JbSymbol name;
        const char* displayName;
        std::vector<std::string> flags;
        std::vector<Element> elements;
    };
    const Element values{KvVorl::values, {}};
    const Scheme schemes[] = {
        {KvVorl::mappingSchemeOnline, S("1"), "standard", {}, {values}},
        {KvVorl::mappingSchemeOnline, KvVorl::onlineBitlib, "bit library", {"isLibBit"}, {values}},
        {KvVorl::mappingSchemeParameter, S("1"), "standard", {}, {values}},
        {KvVorl::mappingSchemeParameter, KvVorl::parameterAscii, "ASCII string", {"isAscii"}, {values}},
        {KvVorl::mappingSchemeParameter, KvVorl::parameterBitlib, "bit library", {"isLibBit"}, {values}},
        {KvVorl::mappingSchemeCBase, KvVorl::cBaseAscii, "ASCII string", {"isAscii"}, {values}},
        {KvVorl::mappingSchemeAxis, S("1"), "standard", {}, {values}},
        {KvVorl::mappingSchemeMap, S("1"), "standard", {}, {{KvVorl::axisValues, -1}, values}},
    };
    std::map<JbSymbol, std::set<std::string>> byKind;
    for (const Scheme& s : schemes) {
        std::string what = s.kind.Str() + " " + s.name.Str();
        byKind[s.kind].insert(s.name.Str());
        KvRoot scheme(db().Entity({s.kind, s.name}));
        ASSERT_TRUE(scheme.IsDefined()) << what;
        std::string text;
        EXPECT_TRUE(scheme.GetMlString(KvVorl::displayName, text, 0)) << what;
        EXPECT_EQ(text, s.displayName) << what;
        // Each flag that is not wanted is absent: a stored false would still be a value that a kind forbids.
        // No alignment and no data type either, so the region's alignments and the users' types hold.
        std::vector<std::string> expected = {"displayName"};
        expected.insert(expected.end(), s.flags.begin(), s.flags.end());
        expected.push_back("mappingElements");
        EXPECT_EQ(Attributes(scheme), expected) << what;
        for (const std::string& flag : s.flags)
            EXPECT_TRUE(scheme.GetBoolean(S(flag.c_str()))) << what << " " << flag;
        ASSERT_EQ(scheme.GetSize(KvVorl::mappingElements), s.elements.size()) << what;
        for (std::uint32_t i = 0; i < s.elements.size(); ++i) {
            KvRoot element(scheme.GetEntity(KvVorl::mappingElements, i));
            EXPECT_EQ(element.TypeName(), KvVorl::mappingElement) << what;
            EXPECT_EQ(element.GetEnum(KvVorl::kind), s.elements[i].kind) << what << " element " << i;
            std::int32_t axis = 0;
            EXPECT_EQ(element.GetInteger(KvVorl::axisNumber, axis), s.elements[i].axisNumber.has_value()) << what;
            if (s.elements[i].axisNumber) {
                EXPECT_EQ(axis, *s.elements[i].axisNumber) << what;
            }
        }
    }
    EXPECT_EQ(byKind.size(), 5u) << "a scheme of each of the five kinds";
    for (const auto& [kind, names] : byKind)
        EXPECT_EQ(NamesOfKind(kind), names) << kind.Str();
    EXPECT_TRUE(NamesOfKind(KvVorl::mappingScheme).empty()) << "every scheme is of one of the five kinds";

    // New C-base schemes, which the placement table leaves without a unit, are placed beside the others.
    KvRoot cBaseDefault = Top(KvVorl::entityTypeDefault, "mappingSchemeCBase");
    ASSERT_TRUE(cBaseDefault.IsDefined());
    EXPECT_EQ(Attributes(cBaseDefault), std::vector<std::string>({"defaultUnit"}));
    EXPECT_EQ(cBaseDefault.GetString(KvVorl::defaultUnit), "@Global");
    EXPECT_EQ(NamesOfKind(KvVorl::entityTypeDefault), std::set<std::string>({"mappingSchemeCBase"}));
}

TEST_F(EmptyProject, TheSmartVariablesThatComputeAValue) {
    const std::map<std::string, JbSymbol> kinds = {
        {"dbAddressOf", KvVorl::dbAddress},
        {"byteSizeOf", KvVorl::objectByteSize},
        {"addressOffsetOf", KvVorl::memSegmentAddressOffset},
        {"useDefine", KvVorl::basic},
    };
    std::set<std::string> names;
    for (const auto& [name, kind] : kinds) {
        names.insert(name);
        KvRoot variable = Top(KvVorl::smartVariable, name);
        ASSERT_TRUE(variable.IsDefined()) << name;
        EXPECT_EQ(variable.GetEnum(KvVorl::kind), kind) << name;
        // Each needs the object it applies to, so none is implicit.
        EXPECT_EQ(Attributes(variable), std::vector<std::string>({"kind"})) << name;
        EXPECT_TRUE(variable.ReadOnly()) << name;
    }
    EXPECT_EQ(NamesOfKind(KvVorl::smartVariable), names);
}

TEST_F(EmptyProject, ProjectInfoAndSettings) {
    KvRoot any = Top(KvVorl::rixEditorList, "");
    KvProjectInfo info;
    ASSERT_TRUE(any.GetProjectInfo(info));
    EXPECT_TRUE(Attributes(info).empty());
    EXPECT_EQ(NamesOfKind(KvVorl::projectInfo), std::set<std::string>({""}));

    KvProjectSettings settings;
    ASSERT_TRUE(any.GetProjectSettings(settings));
    EXPECT_EQ(NamesOfKind(KvVorl::projectSettings), std::set<std::string>({""}));
    // The formats the library falls back to, and a default scheme per object kind; everything else is
    // absent, which switches it off (no limits, no tuning session, no default files or regions).
    EXPECT_EQ(Attributes(settings),
              std::vector<std::string>({"stringFormat", "numberFormat", "mappingSchemeOnline", "mappingSchemeParameter",
                                        "mappingSchemeAxis", "mappingSchemeMap"}));
    EXPECT_EQ(settings.GetString(KvVorl::stringFormat), "%s");
    EXPECT_EQ(settings.GetString(KvVorl::numberFormat), "%f");
    for (JbSymbol kind : {KvVorl::mappingSchemeOnline, KvVorl::mappingSchemeParameter, KvVorl::mappingSchemeAxis,
                          KvVorl::mappingSchemeMap}) {
        JbEntityPtr scheme = settings.GetEntity(kind);
        ASSERT_TRUE(scheme) << kind.Str();
        EXPECT_EQ(scheme->Kind(), kind);
        EXPECT_EQ(scheme->Name(), S("1")) << kind.Str();
    }
    bool on = true;
    EXPECT_FALSE(settings.GetSemTuningSession(on));
}

TEST_F(EmptyProject, ExactlyOneEditorListRegistry) {
    std::uint32_t registries = 0;
    for (auto it = db().EntityOrderedBegin(); it != db().EntityOrderedEnd(); ++it)
        if ((*it)->IsKindOf(KvVorl::rixEditorList))
            ++registries;
    EXPECT_EQ(registries, 1u);
    KvRoot registry = Top(KvVorl::rixEditorList, "");
    ASSERT_TRUE(registry.IsDefined());
    EXPECT_TRUE(Attributes(registry).empty()) << "no editor list yet";
    EXPECT_FALSE(registry.ReadOnly()) << "every new editor list joins it";
}
