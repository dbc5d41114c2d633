/*
 * Checks which configuration unit an entity is placed in by default, and how units are registered,
 * filled, saved and refused. The first tests ask only for the computed name, whose sources are an
 * entityTypeDefault for the kind, the files and functions the entity refers to, and a fixed table
 * of kinds. The later tests let SetDefaultConfUnit act on that name and compare three views of the
 * outcome: the unit the database reports, the configurationUnit entity that mirrors it, and the
 * messages in the recorder. A mirror alone is not a unit; it has to be registered before entities
 * can be moved into it.
 */
#include "support/project.h"
#include "vorl/messages.h"
#include "vorl/project.h"

using namespace vorltest;

// The row count catches a lost or an added row, which the samples alone would miss. The three
// predef texts differ by one letter or its case, so they also show that the texts are kept exactly
// as listed.
TEST(DefaultConfUnitMap, OneRowPerListedKind) {
    const auto& map = KvVorl::DefaultConfUnitMap;
    EXPECT_EQ(map.size(), 69u);
    // Asks count() first, so a kind without a row gives the text "none" and at() is reached only
    // for a key that is present.
    auto unit = [&](JbSymbol kind) { return map.count(kind) ? map.at(kind).Str() : std::string("none"); };
    EXPECT_EQ(unit(KvVorl::boolean), "@PreDefs");
    EXPECT_EQ(unit(KvVorl::defaultKind), "@PreDef");
    EXPECT_EQ(unit(KvVorl::orderKind), "@Predef") << "three distinct values";
    EXPECT_EQ(unit(KvVorl::mlString), "@Global");
    EXPECT_EQ(unit(KvVorl::cdf), "@Ecu_add");
    EXPECT_EQ(unit(KvVorl::kv_map), "@NoFile");
    EXPECT_EQ(unit(KvVorl::entityTypeDefault), "@Info");
    EXPECT_EQ(unit(KvVorl::empty), "@undef");
    EXPECT_EQ(unit(KvVorl::calEntity), "none") << "a kind between listed ones has no row";
    EXPECT_EQ(unit(KvVorl::mappingSchemeCBase), "none");
}

// Builds the files, subsystems and type defaults a unit name is computed from. The tests of this
// fixture compare the computed text and do not place anything.
class DefaultUnit : public ProjectTest {
protected:
    std::string Unit(const KvRoot& e) { return e.GetDefaultConfUnit().Str(); }
    // The header flag decides how a file answers for itself: "io.h" as a header gives "io_h",
    // while "io.c" as a source gives "@NoFile" until it has a subsystem.
    KvEntity File(const char* name, bool header) {
        KvEntity file = Make<KvEntity>(KvVorl::cFile, name);
        file.SetBoolean(KvVorl::isHeader, header);
        return file;
    }
    KvEntity Subsystem(const char* name) { return Make<KvEntity>(KvVorl::subsystem, name); }
    // A default is tied to its kind by its name, which is the kind's text. An existing one is
    // looked up first and reused, so the test never works on a second default for the same kind.
    KvEntity TypeDefault(JbSymbol kind) {
        JbEntityPtr e = manager.GetJbManager().AnyEntity({KvVorl::entityTypeDefault, kind});
        return e ? KvEntity(e) : Make<KvEntity>(KvVorl::entityTypeDefault, kind.Str());
    }
    void SetDefaultKind(KvEntity& defaults, JbSymbol kind) {
        // The attribute and its enumeration share one symbol here, hence the repeated argument;
        // the last argument is the enumerator to store.
        defaults.SetEnum(KvVorl::defaultKind, KvVorl::defaultKind, kind);
    }
};

TEST_F(DefaultUnit, WithoutEntityTypeDefaultTheFilesDecideElseTheTable) {
    EXPECT_EQ(Unit(Make<KvEntity>(KvVorl::conversion, "c")), "@Conv");
    KvEntity p = Make<KvEntity>(KvVorl::parameter, "p");
    // "@NoFile" is what a parameter gets while no file is known; the same entity changes its
    // answer below as files are added.
    EXPECT_EQ(Unit(p), "@NoFile");
    KvEntity fuel = Subsystem("Fuel");
    KvEntity source = File("engine.c", false);
    source.SetEntity(KvVorl::subsystem, fuel.GetEntityPtr());
    p.SetEntity(KvVorl::defFile, source.GetEntityPtr());
    EXPECT_EQ(Unit(p), "Fuel") << "no declaration file: the subsystem of the definition file";
    // The definition file stays set, so this also shows the precedence: the declaration file wins
    // and gives its own name, while the definition file gave only its subsystem.
    p.SetEntity(KvVorl::declFile, File("engine.h", true).GetEntityPtr());
    EXPECT_EQ(Unit(p), "engine_h") << "the declaration file, its dot replaced";

    EXPECT_EQ(Unit(File("io.h", true)), "io_h");
    KvEntity io = File("io.c", false);
    EXPECT_EQ(Unit(io), "@NoFile");
    io.SetEntity(KvVorl::subsystem, Subsystem("Base").GetEntityPtr());
    EXPECT_EQ(Unit(io), "Base");
    // "@undef" differs from "@NoFile": it is the answer when neither a default nor a table row
    // covers the kind.
    EXPECT_EQ(Unit(Make<KvEntity>(KvVorl::raster, "r")), "@undef") << "no row, no default";
}

TEST_F(DefaultUnit, FilesAreReadThroughTheTemplate) {
    KvEntity templ = Make<KvEntity>(KvVorl::parameter, "t");
    templ.SetEntity(KvVorl::declFile, File("shared.h", true).GetEntityPtr());
    KvEntity p = Make<KvEntity>(KvVorl::parameter, "p");
    // The parameter has no file of its own, so "shared_h" can come only from the template's
    // declaration file.
    p.SetTemplate(templ);
    EXPECT_EQ(Unit(p), "shared_h");
}

TEST_F(DefaultUnit, AnEnumeratorLiesWithItsEnumTagAnAnonymousTagWithItsVariable) {
    // The definition file: only an enum tag passes its own on to the enumerators it lists.
    KvEntity tag = Make<KvEntity>(KvVorl::cTag, "colour");
    KvEntity source = File("colour.c", false);
    source.SetEntity(KvVorl::subsystem, Subsystem("Paint").GetEntityPtr());
    tag.SetEntity(KvVorl::defFile, source.GetEntityPtr());
    KvEntity red = Make<KvEntity>(KvVorl::cEnumerator, "red");
    // The link runs from the tag to the enumerator, so finding the unit of red means searching for
    // the tag that lists it.
    tag.AddEntity(KvVorl::members, red.GetEntityPtr());
    EXPECT_EQ(Unit(red), "@NoFile") << "the tag is no enum tag yet";
    tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_enum);
    EXPECT_EQ(Unit(red), "Paint") << "the subsystem of the enum tag's definition file";
    // The declaration file is the enumerator's own semantic one, which the tag that lists it gives.
    tag.SetEntity(KvVorl::declFile, File("colour.h", true).GetEntityPtr());
    // Turning the tag back into a struct closes the way through the definition file, which would
    // give "Paint". What remains is the declaration file, and that works for a tag of either kind.
    tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
    EXPECT_EQ(Unit(red), "colour_h");

    KvEntity anonymous = Make<KvEntity>(KvVorl::cTag, "_anon1");
    KvEntity variable = Make<KvEntity>(KvVorl::cBase, "v");
    // The variable refers to the tag, not the reverse; the tag's unit is found by going back to
    // the variable that has it as type. A name like "_anon1" is not enough, the anonymous flag
    // must be set.
    variable.SetEntity(KvVorl::type, anonymous.GetEntityPtr());
    variable.SetEntity(KvVorl::declFile, File("v.h", true).GetEntityPtr());
    EXPECT_EQ(Unit(anonymous), "@NoFile") << "not marked anonymous";
    anonymous.SetBoolean(KvVorl::anonymous, true);
    EXPECT_EQ(Unit(anonymous), "v_h");
}

TEST_F(DefaultUnit, ANestedEntityBelongsWhereItsTopLevelEntityBelongs) {
    KvEntity instance = Make<KvEntity>(KvVorl::cBase, "s");
    instance.SetEntity(KvVorl::declFile, File("s.h", true).GetEntityPtr());
    KvRoot member(instance.GetEntityPtr()->AddEntity({KvVorl::cBase, S("m")}));
    // Two levels deep and without files of its own, the element shows that the climb goes on to
    // the top-level instance and does not stop at the parent.
    KvRoot element(member.GetEntityPtr()->AddEntity({KvVorl::cBase, S("[2]")}));
    EXPECT_EQ(Unit(member), "s_h");
    EXPECT_EQ(Unit(element), "s_h");
}

TEST_F(DefaultUnit, AnEntityTypeDefaultServesItsKindAndTheDerivedKinds) {
    // Parameter and axis have no default of their own yet, so both are served by the one for
    // calEntity, the kind they derive from.
    KvEntity base = TypeDefault(KvVorl::calEntity);
    SetDefaultKind(base, KvVorl::entityName);
    KvEntity p = Make<KvEntity>(KvVorl::parameter, "Speed.Max");
    KvEntity axis = Make<KvEntity>(KvVorl::axis, "X");
    EXPECT_EQ(Unit(p), "Speed_Max");
    EXPECT_EQ(Unit(axis), "X");

    // The default of the exact kind now hides the one for calEntity, but for parameters only; the
    // axis keeps its answer.
    KvEntity own = TypeDefault(KvVorl::parameter);
    SetDefaultKind(own, KvVorl::sourceModule);
    // Once the kind's own default is found, nothing else steps in: neither the name rule of
    // calEntity, which gave "Speed_Max", nor the "@NoFile" a parameter gets without any default.
    EXPECT_EQ(Unit(p), "@undef") << "the kind's own default, without unit and files";
    EXPECT_EQ(Unit(axis), "X");
    // Ten characters that cannot stand in a unit name, each turned into one underscore: eleven
    // letters, ten underscores.
    own.SetString(KvVorl::defaultUnit, "a/b:c*d?e\"f<g>h|i\\j.k");
    EXPECT_EQ(Unit(p), "a_b_c_d_e_f_g_h_i_j_k");
    own.RemoveValues(KvVorl::defaultKind);
    own.SetString(KvVorl::defaultUnit, "Calibration");
    EXPECT_EQ(Unit(p), "Calibration") << "no default kind: the default's unit";
    SetDefaultKind(own, S("unit"));
    EXPECT_EQ(Unit(p), "Calibration");
}

TEST_F(DefaultUnit, SubsystemsAndCalibrationFunctions) {
    KvEntity defaults = TypeDefault(KvVorl::subsystem);
    SetDefaultKind(defaults, KvVorl::subsystem);
    EXPECT_EQ(Unit(Subsystem("Fuel")), "Fuel");

    KvEntity main = Make<KvEntity>(KvVorl::calFunction, "Engine");
    KvRoot inner(main.GetEntityPtr()->AddEntity({KvVorl::calFunction, S("Idle")}));
    // Engine contains Idle, which contains Cold. The parameter refers to Cold, so mainFunction has
    // to climb two levels to reach "Engine", while localFunction stops at "Cold".
    KvRoot innermost(inner.GetEntityPtr()->AddEntity({KvVorl::calFunction, S("Cold")}));
    KvEntity p = Make<KvEntity>(KvVorl::parameter, "p");
    p.SetEntity(KvVorl::calFunction, innermost.GetEntityPtr());
    KvEntity parameters = TypeDefault(KvVorl::parameter);
    // The unit is set beside the default kind as a fallback: it is used by the parameter "free",
    // which has no function, and ignored as long as a function is found.
    parameters.SetString(KvVorl::defaultUnit, "Params");
    SetDefaultKind(parameters, KvVorl::mainFunction);
    EXPECT_EQ(Unit(p), "Engine");
    SetDefaultKind(parameters, KvVorl::localFunction);
    EXPECT_EQ(Unit(p), "Cold");
    EXPECT_EQ(Unit(Make<KvEntity>(KvVorl::parameter, "free")), "Params") << "without function the unit stays";

    KvEntity conversions = TypeDefault(KvVorl::conversion);
    // A conversion without a type default would go to "@Conv". With this one the function rule
    // does not apply to its kind and no unit is given, so the answer is "@undef" and not the
    // table's row.
    SetDefaultKind(conversions, KvVorl::mainFunction);
    EXPECT_EQ(Unit(Make<KvEntity>(KvVorl::conversion, "c")), "@undef") << "functions count for types only";
}

// ---------------------------------------------------------------------------------------------------------------

class ConfUnits : public ProjectTest {
protected:
    // Reads the unit the database holds the entity in, in contrast to the name that
    // GetDefaultConfUnit computes.
    JbSymbol UnitOf(const KvRoot& e) { return e.GetEntityPtr()->DefaultUnit()->Name(); }
    // Adds the configurationUnit entity directly to the database and registers nothing, so tests
    // can look at a mirror that has no unit behind it.
    KvConfigurationUnit Mirror(const char* name) {
        return KvConfigurationUnit(manager.GetJbManager().AddEntity({KvVorl::configurationUnit, S(name)}));
    }
};

TEST_F(ConfUnits, ThePlacementMakesTheUnitAndASaveKeepsIt) {
    KvEntity c = Make<KvEntity>(KvVorl::conversion, "c");
    // Made before the placement, so that moving c must take an already contained entity along.
    KvRoot local(c.GetEntityPtr()->AddEntity({KvVorl::conversion, S("inner")}));
    EXPECT_FALSE(c.GetCurrentConfUnit().IsValid()) << "new entities lie in the unknown unit";
    c.SetDefaultConfUnit();
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    KvConfigurationUnit unit = manager.GetConfUnit(S("@Conv"), false);
    ASSERT_TRUE(unit.IsValid());
    EXPECT_EQ(UnitOf(c), S("@Conv"));
    EXPECT_EQ(UnitOf(local), S("@Conv")) << "with what it contains";
    EXPECT_EQ(c.GetCurrentConfUnit(), unit);
    EXPECT_EQ(UnitOf(unit), S("@ProDat")) << "the mirror lives in the project description";
    std::string pathName;
    EXPECT_TRUE(unit.GetPathName(pathName));
    // Without a stored path the name is built from the project path, the unit's name and the
    // extension.
    EXPECT_EQ(pathName, path + "/@Conv.tfa");

    ASSERT_TRUE(manager.Save()) << recorder.All();
    EXPECT_TRUE(JbFileSystem::Exists(path + "/@Conv.tfa"));
    // Reading back through a second manager shows that the placement was written to the unit's
    // file and is not just held in memory.
    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
    KvRoot again;
    ASSERT_TRUE(reopened.GetDefinition(again, KvVorl::conversion, S("c")));
    EXPECT_EQ(UnitOf(again), S("@Conv"));
    // Looked up in lower case on purpose: unit names are found regardless of case.
    EXPECT_EQ(again.GetCurrentConfUnit(), reopened.GetConfUnit(S("@conv"), false));
}

TEST_F(ConfUnits, APlacedEntityAndAConfigurationUnitStayWhereTheyAre) {
    KvEntity c = Make<KvEntity>(KvVorl::conversion, "c");
    c.SetDefaultConfUnit();
    // Saved first, so that HasChanges afterwards speaks about the second placement alone.
    ASSERT_TRUE(manager.Save()) << recorder.All();
    std::uint32_t units = manager.GetJbManager().UnitSize();
    c.SetDefaultConfUnit();
    EXPECT_FALSE(manager.GetJbManager().HasChanges()) << "nothing moved";
    EXPECT_EQ(manager.GetJbManager().UnitSize(), units);

    KvConfigurationUnit stray = Mirror("Stray");
    // A configuration unit is not placed by the rules for other entities; the call leaves it in
    // the unknown unit without a message.
    stray.SetDefaultConfUnit();
    EXPECT_EQ(UnitOf(stray), manager.GetJbManager().UnknownUnit()->Name());
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
}

TEST_F(ConfUnits, ANestedEntityGoesWhereItsParentIs) {
    KvEntity c = Make<KvEntity>(KvVorl::conversion, "c");
    c.SetDefaultConfUnit();
    KvRoot local(c.GetEntityPtr()->AddEntity({KvVorl::conversion, S("later")}));
    KvConfigurationUnit other = Mirror("Other");
    // MoveToMe needs a database unit of that name, so the mirror is registered before it takes
    // anything in.
    ASSERT_TRUE(other.SynchronizeWithProjectDescriptionManager());
    ASSERT_TRUE(other.MoveToMe(local));
    EXPECT_EQ(UnitOf(local), S("Other"));
    // The nested entity is brought back to the unit its parent lies in, although it had been moved
    // to a registered unit of its own.
    local.SetDefaultConfUnit();
    EXPECT_EQ(UnitOf(local), S("@Conv"));
}

TEST_F(ConfUnits, ANameNoUnitMayHaveCreatesNothing) {
    KvEntity defaults = Make<KvEntity>(KvVorl::entityTypeDefault, "conversion");
    // With the entity's name as unit name, the conversion "@lock" asks for a unit "@lock". The
    // name is refused with one message, no unit is made and the entity stays in the unknown unit.
    defaults.SetEnum(KvVorl::defaultKind, KvVorl::defaultKind, KvVorl::entityName);
    KvEntity lock = Make<KvEntity>(KvVorl::conversion, "@lock");
    lock.SetDefaultConfUnit();
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::InvalidUnitName});
    EXPECT_FALSE(manager.HasConfUnit(S("@lock")));
    EXPECT_EQ(UnitOf(lock), manager.GetJbManager().UnknownUnit()->Name());
}

TEST_F(ConfUnits, RegistrationRefusesNamesThatLeadOutOfTheProjectOrOntoItsFiles) {
    // A mirror does not count as a unit, so this number must hold through the whole loop, although
    // each round adds an entity.
    const std::uint32_t units = manager.GetJbManager().UnitSize();
    for (const char* name :
         {"..", ".", "a/b", "..\\x", "@ProDat", "@prodat.tfa", "@Schema", "@Lock", "@unknown", "tab\there"}) {
        KvConfigurationUnit unit = Mirror(name);
        EXPECT_FALSE(unit.SynchronizeWithProjectDescriptionManager()) << name;
        EXPECT_EQ(manager.GetJbManager().UnitSize(), units) << name;
        // A registered mirror is moved into the project description; a refused one must not arrive
        // there.
        EXPECT_NE(UnitOf(unit), S("@ProDat")) << name;
        std::string pathName;
        EXPECT_FALSE(unit.GetPathName(pathName)) << name;
    }
    ASSERT_TRUE(manager.Save()) << recorder.All();
    std::vector<JbFileSystem::DirectoryEntry> entries;
    // Lists the directory around the project, where names with ".." or a separator would have left
    // their files. The prefix test accepts only entries that belong to the project.
    ASSERT_TRUE(JbFileSystem::ListDirectory(temp.Path(), entries));
    for (const auto& entry : entries)
        EXPECT_TRUE(entry.name.rfind("project", 0) == 0) << entry.name << " written beside the project";
}

TEST_F(ConfUnits, RegistrationTakesOverAUnitThatLostItsMirrorButNotOneOfOtherCase) {
    KvConfigurationUnit fuel = Mirror("Fuel");
    ASSERT_TRUE(fuel.SynchronizeWithProjectDescriptionManager());
    JbUnit* unit = manager.GetJbManager().Unit(S("Fuel"));
    ASSERT_TRUE(unit);
    // A unit that differs only in case from a registered one is refused, since lookups treat both
    // names as the same.
    EXPECT_FALSE(Mirror("FUEL").SynchronizeWithProjectDescriptionManager());

    // Removing the mirror leaves the database unit in place. The new mirror is then tied to that
    // unit, as the equal pointers show, and no second one is made.
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::configurationUnit, S("Fuel")}));
    KvConfigurationUnit again = Mirror("Fuel");
    EXPECT_TRUE(again.SynchronizeWithProjectDescriptionManager());
    EXPECT_EQ(manager.GetJbManager().Unit(S("Fuel")), unit);
}

TEST_F(ConfUnits, MovesThatAreRefused) {
    KvConfigurationUnit target = Mirror("Target");
    ASSERT_TRUE(target.SynchronizeWithProjectDescriptionManager());
    KvEntity other = Mirror("Other");
    KvRoot project(manager.GetJbManager().AddEntity({KvVorl::project, S("p")}));
    recorder.answer = -1;
    EXPECT_FALSE(target.MoveToMe(other));
    EXPECT_FALSE(target.MoveToMe(project));
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::UnitOrProjectNotMovable, Msg::UnitOrProjectNotMovable}));
    EXPECT_EQ(
        recorder.messages[0].text,
        "configurationUnit <|Other|>: The entities 'configurationUnit' and 'project' must not be moved to another "
        "configurationUnit");

    // The recorder collects across calls, so it is emptied before each group to let the id lists
    // be compared exactly.
    recorder.Clear();
    KvRoot enumerator(manager.GetJbManager().Entity({KvVorl::boolean, KvVorl::kv_true}));
    EXPECT_FALSE(target.MoveToMe(enumerator)) << "the predefined entities are read-only";
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::ReadOnly});
    EXPECT_EQ(recorder.messages[0].text, "configurationUnit <|Target|>: boolean true is read-only");
    EXPECT_EQ(UnitOf(enumerator), S("@PreDefs"));

    recorder.Clear();
    KvConfigurationUnit predefs = manager.GetConfUnit(S("@PreDefs"), false);
    // The project may or may not already have a mirror for this unit; the refusal has to come from
    // the unit itself in both cases.
    if (!predefs.IsValid())
        predefs = Mirror("@PreDefs");
    KvEntity c = Make<KvEntity>(KvVorl::conversion, "c");
    EXPECT_FALSE(predefs.MoveToMe(c)) << "a read-only unit takes nothing in";
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::ReadOnly});
    EXPECT_EQ(recorder.messages[0].text, "configurationUnit <|@PreDefs|>: configurationUnit '@PreDefs' is read-only");
    EXPECT_EQ(UnitOf(c), manager.GetJbManager().UnknownUnit()->Name());

    KvConfigurationUnit lost = Mirror("Lost");
    EXPECT_FALSE(lost.MoveToMe(c)) << "no database unit of that name";
    // The earlier refusals left c where it was and still movable.
    EXPECT_TRUE(target.MoveToMe(c));
    EXPECT_EQ(UnitOf(c), S("Target"));
}

TEST_F(ConfUnits, StoredSwitchesAreNotTheUnitsOwn) {
    KvConfigurationUnit unit = Mirror("Own");
    ASSERT_TRUE(unit.SynchronizeWithProjectDescriptionManager());
    bool readOnly = true;
    // The result tells whether a value is stored, not whether the unit is read-only. Nothing is
    // stored yet, so the call answers false.
    EXPECT_FALSE(unit.GetReadOnly(readOnly));
    unit.SetReadOnly(true);
    EXPECT_TRUE(unit.GetReadOnly(readOnly));
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(manager.GetJbManager().Unit(S("Own"))->IsReadOnly());
    // A stored path takes the place of the derived one and is handed back as given, without
    // directory or extension.
    unit.SetPathName("elsewhere");
    std::string pathName;
    EXPECT_TRUE(unit.GetPathName(pathName));
    EXPECT_EQ(pathName, "elsewhere");
    KvEntity plain = Make<KvEntity>(KvVorl::conversion, "c");
    // The constructor checks the kind of the entity, so a conversion cannot be handled as a unit.
    EXPECT_THROW_PTR(KvConfigurationUnit wrong(plain), JbSchemaException);
    KvConfigurationUnit same{KvRoot(unit.GetEntityPtr())};
    EXPECT_EQ(same, unit);
}

TEST_F(DefaultUnit, TheFunctionComesAlongTheTypeChainAndTheDefaultsFromTheirTemplate) {
    KvEntity function = Make<KvEntity>(KvVorl::calFunction, "Ignition");
    KvEntity type = Make<KvEntity>(KvVorl::cBase, "T");
    type.SetEntity(KvVorl::calFunction, function.GetEntityPtr());
    KvEntity p = Make<KvEntity>(KvVorl::parameter, "p");
    // The parameter has no function itself; it is found one step along, at the element type.
    p.SetEntity(KvVorl::elemType, type.GetEntityPtr());

    // The name "shared" is no kind the test asks about, so this default takes effect only as a
    // template of the parameters' default, which has no default kind of its own.
    KvEntity shared = Make<KvEntity>(KvVorl::entityTypeDefault, "shared");
    SetDefaultKind(shared, KvVorl::mainFunction);
    KvEntity parameters = TypeDefault(KvVorl::parameter);
    parameters.SetTemplate(shared);
    EXPECT_EQ(Unit(p), "Ignition") << "the element type's function, by the template's default kind";
}
