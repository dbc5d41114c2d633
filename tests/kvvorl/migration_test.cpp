// The schema-version check and the migration: small projects of versions 3.1, 4.0 and 4.2, written as our files of
// those versions wrote them, opened with each answer to each question.

#include "support/files.h"
#include "support/project.h"
#include "vorl/ifdata.h"
#include "vorl/instr.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include "kestrin/global.h"

#include <algorithm>
#include <map>

using namespace vorltest;
namespace fs = JbFileSystem;

namespace {

// Stands in the table of versions for "opens without asking" and must differ from the message ids
// used there.
constexpr std::uint32_t noQuestion = 0;
// The values are positions in the labels "Terminate|Migrate DB|Resume" of the question about an
// older schema. The question about a newer one has two labels, so resuming is 1 there and these
// names do not apply.
enum OlderAnswer : std::uint32_t { terminate = 0, migrate = 1, resume = 2 };

// Version 3 knew interface data as entities of their own, the value of a system constant as a plain text and a
// calibration handle's value as a text or a number.
const char* const schema31 = R"(version 3.1.0.0
kind root { }
kind mlString : root {
    value           text     0..*
}
kind string : root {
    value           text     0..1
}
kind integer : root {
    value           integer  0..1
}
kind entity : root {
    description     ref      0..1   -> mlString
}
kind boolean : root { }
kind responsible : entity { }
kind configurationUnit : entity {
    pathName        text     0..1
}
kind online : entity {
    ifData          ref      0..*   -> ifDataProxy
}
kind ifDataProxy : entity {
    template        ref      0..1   -> ifDataTemplate
}
kind ifDataTemplate : entity {
    blocks          ref      0..*   -> ifDataBlock
}
kind ifDataBlock : entity { }
kind ifDataElementAmlDataTypeEnum : entity { }
kind calibrationSystemConstant : entity {
    key             text     0..1
    text            text     0..1
}
kind calibrationSystemProtocol : entity {
    systemConstants ref      0..*   -> calibrationSystemConstant
}
kind calibrationHandle : entity {
    value           ref      0..1   -> integer string
}
kind calibrationMethod : entity {
    handles         ref      0..*   -> calibrationHandle
}
kind ccp : entity {
    stationAddress  integer  0..1
}
enumerators boolean { true false }
)";

// Holds one case for each conversion: an online entity with embedded interface data, three named
// interface-data entities to be deleted, a constant with a plain text, and two handles, one with
// the number 7 that is kept and one with a text that is not. The expected messages follow the
// order of the entities here.
const char* const engine31 = R"(online Speed {
    description = [
        mlString {
            value = "engine speed"
        }
    ]
    ifData = [
        ifDataProxy {
            template = &ifDataTemplate:Old
        }
    ]
}
ifDataTemplate Old {
    blocks = &ifDataBlock:OldBlock
}
ifDataBlock OldBlock {}
ifDataElementAmlDataTypeEnum OldEnum {}
calibrationSystemProtocol Protocol {
    systemConstants = [
        calibrationSystemConstant {
            key = "k"
            text = "old text"
        }
    ]
}
calibrationMethod Method {
    handles = [
        calibrationHandle {
            value = [
                integer {
                    value = 7
                }
            ]
        }
        calibrationHandle {
            value = [
                string {
                    value = "x"
                }
            ]
        }
    ]
}
)";

// Version 4.0 had an attribute that 4.1 no longer knows.
const char* const schema40 = R"(version 4.0.2.0
kind root { }
kind mlString : root {
    value           text     0..*
}
kind entity : root {
    description     ref      0..1   -> mlString
}
kind boolean : root { }
kind online : entity {
    legacy          text     0..1
}
enumerators boolean { true false }
)";

// The `legacy` attribute is what makes this unit unfit for the new schema. The description has to
// survive, and SpeedText reads it after each attempt.
const char* const engine40 = R"(online Speed {
    description = [
        mlString {
            value = "engine speed"
        }
    ]
    legacy = "dropped by the migration"
}
)";

// A later version knows a kind that this library does not.
const char* const schema42 = R"(version 4.2.0.0
kind root { }
kind mlString : root {
    value           text     0..*
}
kind entity : root {
    description     ref      0..1   -> mlString
}
kind boolean : root { }
kind online : entity { }
kind futureThing : entity { }
enumerators boolean { true false }
)";

// The entity of the unfamiliar kind shows whether a resumed project is loaded in full.
const char* const engine42 = R"(online Speed {
    description = [
        mlString {
            value = "engine speed"
        }
    ]
}
futureThing Later {}
)";

const char* const preDefs = "boolean true {}\nboolean false {}\n";
// Declares two units: "@PreDefs" is read-only and Engine can be written. The unit names match the
// .tfa files that Project supplies.
const char* const description = "@unit \"@PreDefs\" {\n    readOnly = 1\n}\n@unit Engine {\n}\n";

// Writes the files, keyed by name, without going through the library, so that a test can set up
// states the library would not write itself. A directory that cannot be made throws and ends the
// test.
void WriteProject(const std::string& where, const std::map<std::string, std::string>& files) {
    if (!fs::MakeDirectory(where))
        throw std::runtime_error("cannot make " + where);
    for (const auto& [name, text] : files)
        WriteText(where + "/" + name, text);
}

// Both texts are copied into strings, so a pointer into a temporary string is good enough as an
// argument as long as it lives through the call.
std::map<std::string, std::string> Project(const char* schema, const char* engine) {
    return {{"@ProDat.tfa", description}, {"@Schema.tfa", schema}, {"@PreDefs.tfa", preDefs}, {"Engine.tfa", engine}};
}

// Directory of the empty project. The migration takes its new @Schema.tfa and @PreDefs.tfa from
// there, so the tests compare against these files instead of a copy of their text.
std::string EmptyDirectory() {
    std::string empty;
    JbGlobal::GetCorvaneEmptyDirectory(empty);
    return empty;
}

// Reads a template from the install directory set at the time of the call. A test that redirects
// this directory has to read the templates before doing so.
std::string InstalledTemplate(const std::string& name) {
    std::string install;
    JbGlobal::GetCorvaneInstallDirectory(install);
    return ReadText(install + "/Examples & Templates/DB Migration/" + name);
}

/// Records everything and answers each question by its id (0 where nothing is said).
struct Answers : Recorder {
    // Maps a message id to the position of the label to choose.
    std::map<std::uint32_t, std::uint32_t> choices;
    // Holds the ids in the order of asking, repeats included, so a test can tell that a question
    // came once for each unit.
    std::vector<std::uint32_t> asked;
    // Records a question twice, as a message and in `asked`, so it also appears in Texts. The
    // labels are joined with "|", as in "Terminate|Resume", and a later question with the same id
    // replaces them.
    std::uint32_t ChooseAction(int significance, int module, std::uint32_t id, const std::string& text, std::uint32_t,
                               const char* const* labels, std::uint32_t count, bool, bool) override {
        messages.push_back({significance, module, id, text});
        asked.push_back(id);
        std::string all;
        for (std::uint32_t i = 0; i < count; ++i)
            all += std::string(i ? "|" : "") + labels[i];
        labelsOf[id] = all;
        // Without a choice the answer is 0, the first label. That is "Terminate" for the questions
        // about the version and about read-only units, but "Migrate" for a unit that does not fit
        // the schema.
        auto it = choices.find(id);
        return it == choices.end() ? 0 : it->second;
    }
    std::map<std::uint32_t, std::string> labelsOf;
    // Compares the module as well as the id, because the database layer reports under a module of
    // its own and its ids must not be mixed in.
    std::vector<std::string> Texts(std::uint32_t id) const {
        std::vector<std::string> texts;
        for (const auto& m : messages)
            if (m.module == kvModule && m.id == id)
                texts.push_back(m.text);
        return texts;
    }
    // True once the database layer has reported anything, whatever the significance. It catches
    // units that load with complaints although no question was asked.
    bool DatabaseWarned() const {
        for (const auto& m : messages)
            if (m.module == jbOrmModule)
                return true;
        return false;
    }
};

// Leaves out the lock file, which appears by merely opening a project; the comparisons are about
// the project's own files.
std::map<std::string, std::string> Content(const std::string& directory) {
    auto files = Snapshot(directory);
    files.erase("@Lock");
    return files;
}

std::string SpeedText(KvManager& manager) {
    JbEntityPtr speed = manager.GetJbManager().Entity({KvVorl::online, S("Speed")});
    std::string text;
    if (!speed || !KvOnline(speed).GetMlString(KvVorl::description, text, 0))
        return "<none>";
    return text;
}

class Migration : public ::testing::Test {
protected:
    // Must stand before `path`: members are initialised in the order of declaration, and `path` is
    // built from this directory.
    TempDir temp;
    std::string path = temp.Path() + "/project";
    Answers answers;

    // The two directories and the checkpoint state belong to the whole process, so a value set by
    // one test would reach the next. This also runs after a failed ASSERT, which leaves the test
    // body early.
    void TearDown() override {
        JbGlobal::SetCorvaneEmptyDirectory("");
        JbGlobal::SetCorvaneInstallDirectory("");
        fs::ResetCheckpoints();
    }
    /// A fresh look at the project, without a lock, answering nothing but "Terminate".
    bool OpensWithoutQuestion(const std::string& where) {
        // Declared before the manager, which keeps a pointer to it, so that it is destroyed after
        // the manager.
        Answers fresh;
        KvManager manager(&fresh);
        // Open has to be the first operand: the questions and warnings examined after it are
        // recorded while it runs. A project that opens but asks or warns counts as not fully
        // migrated.
        return manager.Open(where, false, false, true) && fresh.asked.empty() && !fresh.DatabaseWarned();
    }
};

} // namespace

TEST_F(Migration, TheVersionDecidesTheQuestion) {
    // Takes the current schema and replaces nothing but its version line, so a difference in
    // behaviour can come from the number alone.
    const std::string schema = ReadText(EmptyDirectory() + "/@Schema.tfa");
    const std::string line = "version 4.1.0.0\n";
    // Without this line in the schema the replacement below would start at npos and throw; the
    // assertion stops with a clearer failure.
    ASSERT_NE(schema.find(line), std::string::npos);
    const std::pair<const char*, std::uint32_t> cases[] = {{"4.1.0.0", noQuestion},
                                                           {"4.1.0.9", noQuestion},
                                                           {"4.1.1.0", Msg::SchemaVersionNewer},
                                                           {"4.2.0.0", Msg::SchemaVersionNewer},
                                                           {"5.0.0.0", Msg::SchemaVersionNewer},
                                                           {"4.0.9.0", Msg::SchemaVersionOlder},
                                                           {"3.9.9.9", Msg::SchemaVersionOlder},
                                                           {"0.0.0.0", Msg::SchemaVersionOlder}};
    int i = 0;
    for (const auto& [version, question] : cases) {
        const std::string where = temp.Path() + "/v" + std::to_string(i++);
        std::string text = schema;
        text.replace(text.find(line), line.size(), std::string("version ") + version + "\n");
        WriteProject(where, {{"@ProDat.tfa", description},
                             {"@Schema.tfa", text},
                             {"@PreDefs.tfa", preDefs},
                             {"Engine.tfa", "online Speed {}\n"}});
        // No choices are set, so each question is answered with 0 and the project is refused.
        // Opening therefore succeeds just in the rows without a question.
        Answers told;
        KvManager manager(&told);
        const bool opened = manager.Open(where);
        EXPECT_EQ(opened, question == noQuestion) << version;
        EXPECT_EQ(told.asked,
                  question == noQuestion ? std::vector<std::uint32_t>{} : std::vector<std::uint32_t>{question})
            << version;
        // After a refusal the manager must not hold entities of the project, so Speed is found
        // exactly when Open succeeded.
        EXPECT_EQ(static_cast<bool>(manager.GetJbManager().Entity({KvVorl::online, S("Speed")})), opened) << version;
    }
}

TEST_F(Migration, TheQuestionsNameTheVersionsAndOfferTheirActions) {
    WriteProject(path, Project(schema40, engine40));
    // Both managers report to the same recorder. The texts can still be told apart, since the
    // older and the newer schema have different message ids.
    KvManager older(&answers);
    EXPECT_FALSE(older.Open(path));
    EXPECT_EQ(answers.Texts(Msg::SchemaVersionOlder),
              std::vector<std::string>{"'" + path +
                                       "' has schema version '4.0.2.0', required is at least version '4.1.0.0'. "
                                       "Please migrate your project to a newer version, otherwise KAZ will not work "
                                       "properly! NOTE: Please make a backup of your database BEFORE migration!!!"});
    EXPECT_EQ(answers.labelsOf[Msg::SchemaVersionOlder], "Terminate|Migrate DB|Resume");

    const std::string newer = temp.Path() + "/newer";
    WriteProject(newer, Project(schema42, engine42));
    KvManager later(&answers);
    EXPECT_FALSE(later.Open(newer));
    EXPECT_EQ(answers.Texts(Msg::SchemaVersionNewer),
              std::vector<std::string>{newer +
                                       " has schema version 4.2.0.0, current version is 4.1.0.0. Please use a newer "
                                       "version of KAZ in order to work correctly with this database!"});
    EXPECT_EQ(answers.labelsOf[Msg::SchemaVersionNewer], "Terminate|Resume");
}

TEST_F(Migration, ANewerProjectOpensOnlyWhenResumed) {
    WriteProject(path, Project(schema42, engine42));
    const auto before = Content(path);
    {
        // The inner scope ends the first manager before the files are compared and the project is
        // opened again.
        KvManager manager(&answers);
        EXPECT_FALSE(manager.Open(path));
        EXPECT_FALSE(manager.GetJbManager().UnitsOpened());
        // A manager whose Open was refused must not write either, or it could replace the newer
        // project's files.
        EXPECT_FALSE(manager.Save());
    }
    EXPECT_EQ(Content(path), before);
    // This question offers "Terminate|Resume", so 1 resumes; for an older project the same number
    // would start the migration.
    answers.choices[Msg::SchemaVersionNewer] = 1;
    KvManager manager(&answers);
    ASSERT_TRUE(manager.Open(path)) << answers.All();
    // The kind has no constant in KvVorl, so its symbol is made from the name. Finding the entity
    // shows that the unfamiliar kind was loaded and not skipped.
    EXPECT_TRUE(manager.GetJbManager().Entity({JbSymbol::Intern("futureThing"), S("Later")}));
    EXPECT_EQ(Content(path), before);
}

TEST_F(Migration, AnOlderProjectTerminatedOrResumedStaysAsItIs) {
    for (const auto& [schema, engine] : {std::pair{schema31, engine31}, std::pair{schema40, engine40}}) {
        // Compares pointers, not texts. This works because the pair holds the very pointer
        // `schema31`.
        const std::string where = temp.Path() + (schema == schema31 ? "/v31" : "/v40");
        WriteProject(where, Project(schema, engine));
        const auto before = Content(where);
        // 7 is the position of no label and has to act like "Terminate". The three attempts share
        // one directory, which is possible because none of them may change it.
        for (std::uint32_t answer : {0u, 2u, 7u}) {
            Answers told;
            told.choices[Msg::SchemaVersionOlder] = answer;
            KvManager manager(&told);
            const bool opened = manager.Open(where);
            EXPECT_EQ(opened, answer == OlderAnswer::resume) << schema << " answered " << answer;
            EXPECT_EQ(told.asked, std::vector<std::uint32_t>{Msg::SchemaVersionOlder});
            if (opened) {
                // A resumed project is readable under its old schema, and merely opening it leaves
                // the files as they were.
                EXPECT_EQ(SpeedText(manager), "engine speed");
            } else {
                EXPECT_FALSE(manager.Save());
            }
            EXPECT_EQ(Content(where), before) << schema << " answered " << answer;
        }
    }
}

TEST_F(Migration, From40TheSchemaIsReplacedAndUnfitUnitsAreRewritten) {
    auto files = Project(schema40, engine40);
    // Entities that belonged to no unit have a file of their own, which every save writes.
    files["@unknown.tfa"] = "online Extra {\n    legacy = \"x\"\n}\n";
    WriteProject(path, files);
    // For an unfit unit the answer 0 is "Migrate", the single label offered, which marks the unit
    // for rewriting.
    answers.choices = {{Msg::SchemaVersionOlder, OlderAnswer::migrate}, {Msg::UnitNotFitSchema, 0}};
    KvManager manager(&answers);
    ASSERT_TRUE(manager.Open(path)) << answers.All();
    // One question concerns the project, then there is one for each unfit unit: Engine and the
    // file of entities without a unit. @PreDefs fits and is not asked about.
    EXPECT_EQ(answers.asked,
              (std::vector<std::uint32_t>{Msg::SchemaVersionOlder, Msg::UnitNotFitSchema, Msg::UnitNotFitSchema}));
    EXPECT_EQ(answers.Texts(Msg::UnitNotFitSchema),
              (std::vector<std::string>{"File 'Engine' does not fit to new schema version",
                                        "File '@unknown' does not fit to new schema version"}));
    // Rewriting drops the attribute that the new schema lacks and keeps the entity, here with
    // nothing left in it.
    EXPECT_EQ(ReadText(path + "/@unknown.tfa"), "online Extra {}\n");
    EXPECT_EQ(answers.labelsOf[Msg::UnitNotFitSchema], "Migrate");
    EXPECT_EQ(SpeedText(manager), "engine speed");

    // The new schema and predefinitions are the empty project's files byte for byte, not a text
    // written out by the manager.
    EXPECT_EQ(ReadText(path + "/@Schema.tfa"), ReadText(EmptyDirectory() + "/@Schema.tfa"));
    EXPECT_EQ(ReadText(path + "/@PreDefs.tfa"), ReadText(EmptyDirectory() + "/@PreDefs.tfa"));
    // The old files are kept as .bak during the migration so that they can be put back; after a
    // success none may remain.
    EXPECT_FALSE(fs::Exists(path + "/@Schema.tfa.bak"));
    EXPECT_FALSE(fs::Exists(path + "/@PreDefs.tfa.bak"));
    EXPECT_EQ(ReadText(path + "/Engine.tfa").find("legacy"), std::string::npos);

    // The lock was held throughout: never given up, so its file has the two lines of one holder.
    const std::string lock = ReadText(path + "/@Lock");
    EXPECT_EQ(std::count(lock.begin(), lock.end(), '\n'), 2) << lock;
    // While the migrating manager lives, a second one that wants the lock is refused. The look
    // without a lock is still possible and finds nothing left to migrate.
    Answers other;
    KvManager second(&other);
    EXPECT_FALSE(second.Open(path));
    EXPECT_TRUE(OpensWithoutQuestion(path));
    JbEntityPtr speed = manager.GetJbManager().Entity({KvVorl::online, S("Speed")});
    // Changes and saves an entity with the manager that did the migration, to show that it can go
    // on working without being opened again.
    KvOnline(speed).SetMlString(KvVorl::description, "after the migration", 0);
    EXPECT_TRUE(manager.Save()) << answers.All();
}

TEST_F(Migration, AUnitNotMarkedForRewritingKeepsItsFile) {
    WriteProject(path, Project(schema40, engine40));
    // 1 is beyond the single label "Migrate", so the unit is not marked. The project opens
    // nevertheless.
    answers.choices = {{Msg::SchemaVersionOlder, OlderAnswer::migrate}, {Msg::UnitNotFitSchema, 1}};
    KvManager manager(&answers);
    ASSERT_TRUE(manager.Open(path)) << answers.All();
    // The file keeps its old text, `legacy` included, while the description can be read from
    // memory. The unit thus goes on not fitting the new schema on disk.
    EXPECT_EQ(ReadText(path + "/Engine.tfa"), engine40);
    EXPECT_EQ(SpeedText(manager), "engine speed");
}

TEST_F(Migration, AReadOnlyUnitIsReportedAndTerminatingPutsTheOldSchemaBack) {
    const std::string readOnlyDescription = "@unit \"@PreDefs\" {\n    readOnly = 1\n}\n@unit Engine {\n    readOnly = "
                                            "1\n}\n";
    // The answers are 0 for "Terminate" and 1 for "Resume". Each gets a directory of its own, as
    // the second one really changes the project.
    for (std::uint32_t answer : {0u, 1u}) {
        const std::string where = temp.Path() + "/ro" + std::to_string(answer);
        auto files = Project(schema40, engine40);
        files["@ProDat.tfa"] = readOnlyDescription;
        WriteProject(where, files);
        const auto before = Content(where);
        Answers told;
        told.choices = {{Msg::SchemaVersionOlder, OlderAnswer::migrate}, {Msg::ReadOnlyUnitsBeforeMigration, answer}};
        KvManager manager(&told);
        const bool opened = manager.Open(where);
        EXPECT_EQ(told.Texts(Msg::ReadOnly), std::vector<std::string>{"ConfigurationUnit Engine is read-only"})
            << "@PreDefs is read-only too, and not reported";
        EXPECT_EQ(told.labelsOf[Msg::ReadOnlyUnitsBeforeMigration], "Terminate|Resume");
        // The question about read-only units has to come directly after the one about the version.
        // The size test guards the access when fewer questions were asked.
        EXPECT_EQ(told.asked.size() > 1 ? told.asked[1] : 0u, Msg::ReadOnlyUnitsBeforeMigration);
        // Holds for both answers: on "Terminate" the copies are put back, on "Resume" they are no
        // longer needed.
        EXPECT_FALSE(fs::Exists(where + "/@Schema.tfa.bak"));
        EXPECT_FALSE(fs::Exists(where + "/@PreDefs.tfa.bak"));
        if (answer == 0) {
            EXPECT_FALSE(opened);
            // By comparing the whole content, this also covers the old @Schema.tfa and
            // @PreDefs.tfa and shows that no additional file is left behind.
            EXPECT_EQ(Content(where), before);
            EXPECT_FALSE(manager.Save());
        } else {
            EXPECT_TRUE(opened) << told.All();
            EXPECT_EQ(ReadText(where + "/Engine.tfa"), engine40) << "a read-only unit is not rewritten";
            // Resuming migrates what can be written: the schema is the new one, while the
            // read-only Engine file keeps its old text.
            EXPECT_EQ(ReadText(where + "/@Schema.tfa"), ReadText(EmptyDirectory() + "/@Schema.tfa"));
        }
    }
}

TEST_F(Migration, From31TheInterfaceDataAreReplacedByTheTemplate) {
    // A `ccp` entity in the project decides which of the two templates is used, so the conversion
    // runs once without and once with it.
    for (bool withCcp : {false, true}) {
        const std::string where = temp.Path() + (withCcp ? "/ccp" : "/plain");
        // The pointer from c_str() refers to a temporary that lives until the end of this full
        // statement. Project copies the text within it, so the pointer must not be kept for later
        // use.
        WriteProject(where, Project(schema31, withCcp ? (std::string(engine31) + "ccp \"\" {}\n").c_str() : engine31));
        Answers told;
        told.choices = {{Msg::SchemaVersionOlder, OlderAnswer::migrate}, {Msg::UnitNotFitSchema, 0}};
        KvManager manager(&told);
        ASSERT_TRUE(manager.Open(where)) << told.All();
        JbEntityManager& db = manager.GetJbManager();

        // The three named entities are reported in the order in which they stand in the unit. The
        // proxy embedded in Speed is removed too, but without a message of this kind.
        EXPECT_EQ(told.Texts(Msg::MigrationDeletedEntity),
                  (std::vector<std::string>{"Database migration: <ifDataTemplate Old> deleted.",
                                            "Database migration: <ifDataBlock OldBlock> deleted.",
                                            "Database migration: <ifDataElementAmlDataTypeEnum OldEnum> deleted."}))
            << told.All();
        // Two entities get a new value and a note: the system constant and the handle that held a
        // text. The handle with 7 stays as it is and must not be counted.
        EXPECT_EQ(told.Texts(Msg::MigrationModifiedEntity).size(), 2u) << told.All();
        EXPECT_FALSE(db.Entity({KvVorl::ifDataTemplate, S("Old")}));
        EXPECT_FALSE(db.Entity({KvVorl::ifDataBlock, S("OldBlock")}));
        JbEntityPtr speed = db.Entity({KvVorl::online, S("Speed")});
        ASSERT_TRUE(speed);
        JbConstAttributePtr ifData = speed->ConstAttribute(KvVorl::ifData);
        // Either outcome is accepted, an attribute that is gone or one that is empty; what matters
        // is that no proxy remains.
        EXPECT_TRUE(!ifData || ifData->Empty());
        EXPECT_EQ(SpeedText(manager), "engine speed");

        JbEntityPtr protocol = db.Entity({KvVorl::calibrationSystemProtocol, S("Protocol")});
        ASSERT_TRUE(protocol);
        JbEntityPtr constant = protocol->ConstAttribute(KvVorl::systemConstants)->GetEntity(0);
        // The constant's plain `text` has become a `value` holding an mlString. The old content is
        // not carried over; the note takes its place, so the user has to enter the value again.
        JbEntityPtr text = constant->ConstAttribute(KvVorl::value)->GetEntity(0);
        ASSERT_TRUE(text && text->IsKindOf(KvVorl::mlString));
        EXPECT_EQ(text->ConstAttribute(KvVorl::value)->StringAt(0),
                  "Attention: The value of this calibrationSystemConstant was modified during the database migration "
                  "to version 4.0");

        JbEntityPtr method = db.Entity({KvVorl::calibrationMethod, S("Method")});
        ASSERT_TRUE(method);
        JbConstAttributePtr handles = method->ConstAttribute(KvVorl::handles);
        ASSERT_EQ(handles->Size(), 2u);
        std::int32_t number = -1;
        // The handles keep their order, so position 0 is the one with the number 7 and position 1
        // the one with the text "x".
        const KvCalibrationHandle kept(handles->GetEntity(0)), changed(handles->GetEntity(1));
        EXPECT_TRUE(kept.GetEntity(KvVorl::value)->ConstAttribute(KvVorl::value)->GetLong(0, number));
        EXPECT_EQ(number, 7) << "a number stays";
        EXPECT_FALSE(kept.HasAttribute(KvVorl::description));
        ASSERT_TRUE(changed.GetEntity(KvVorl::value)->IsKindOf(KvVorl::integer));
        // `number` still holds 7 from the first handle, so the 0 expected next shows that this
        // read delivered a value. The text "x" was replaced by the integer 0 and not converted.
        EXPECT_TRUE(changed.GetEntity(KvVorl::value)->ConstAttribute(KvVorl::value)->GetLong(0, number));
        EXPECT_EQ(number, 0);
        std::string note;
        EXPECT_TRUE(changed.GetMlString(KvVorl::description, note, 0));
        EXPECT_EQ(note, "Attention: The value of this calibrationHandle was modified during the database migration to "
                        "version 4.0");

        // The template's entities are written with the unit's own, in the same form as they stand in the
        // template; its comment lines open the new unit's file.
        const std::string unitFile = ReadText(where + "/@if_data.tfa");
        const std::string templ =
            InstalledTemplate(withCcp ? "@if_data_with_ccp-definition.tfa" : "@if_data_without_ccp-definition.tfa");
        // Finds the line break before the first ifDataTemplate, which separates the template's
        // comment lines from its entities.
        const std::size_t entities = templ.find("\nifDataTemplate");
        ASSERT_NE(entities, std::string::npos);
        // The expected file is the template's head, then the new `responsible`, then the entities.
        // The line break at `entities` belongs to neither part, which is why the second one starts
        // at `entities + 1`.
        EXPECT_EQ(unitFile, templ.substr(0, entities) +
                                "responsible \"Database Migration to Version 4.0 (delete me)\" {}\n" +
                                templ.substr(entities + 1));
        JbEntityPtr kaz = db.Entity({KvVorl::ifDataTemplate, S("KAZ")});
        ASSERT_TRUE(kaz);
        // The block KAZ_CCP comes with the second template alone, which gives two blocks instead
        // of one.
        EXPECT_EQ(kaz->ConstAttribute(KvVorl::blocks)->Size(), withCcp ? 2u : 1u);
        EXPECT_EQ(static_cast<bool>(db.Entity({KvVorl::ifDataBlock, S("KAZ_CCP")})), withCcp);

        JbEntityPtr responsible = db.Entity({KvVorl::responsible, S("Database Migration to Version 4.0 (delete me)")});
        ASSERT_TRUE(responsible);
        // The marker entity lives in the new unit, next to the interface data it stands for.
        EXPECT_EQ(responsible->DefaultUnit()->Name(), S("@if_data"));
        JbEntityPtr confUnit = db.Entity({KvVorl::configurationUnit, S("@if_data")});
        ASSERT_TRUE(confUnit);
        // The configurationUnit that describes @if_data belongs to the project's description file
        // and not to the unit it describes. Its path name contains the project directory, so it
        // differs between projects at different places.
        EXPECT_EQ(confUnit->DefaultUnit(), db.GetProDat());
        EXPECT_EQ(KvConfigurationUnit(confUnit).GetString(KvVorl::pathName), where + "/@if_data.tfa");

        EXPECT_TRUE(OpensWithoutQuestion(where)) << "migrated whole";
        EXPECT_TRUE(manager.Save()) << told.All();
    }
}

TEST_F(Migration, From31AnExistingInterfaceDataUnitIsReused) {
    auto files = Project(schema31, engine31);
    // The project already has the unit @if_data together with its configurationUnit, the state in
    // which creating it once more would give a duplicate.
    files["@ProDat.tfa"] = std::string(description) + "@unit \"@if_data\" {\n}\n\nconfigurationUnit \"@if_data\" {}\n";
    files["@if_data.tfa"] = "responsible Kept {}\n";
    WriteProject(path, files);
    answers.choices = {{Msg::SchemaVersionOlder, OlderAnswer::migrate}, {Msg::UnitNotFitSchema, 0}};
    KvManager manager(&answers);
    ASSERT_TRUE(manager.Open(path)) << answers.All();
    JbEntityManager& db = manager.GetJbManager();
    // The entity that was in the unit before stays there; the template's entities are added to it
    // and do not replace the file's content.
    EXPECT_EQ(db.Entity({KvVorl::responsible, S("Kept")})->DefaultUnit()->Name(), S("@if_data"));
    EXPECT_TRUE(db.Entity({KvVorl::responsible, S("Database Migration to Version 4.0 (delete me)")}));
    EXPECT_TRUE(db.Entity({KvVorl::ifDataTemplate, S("KAZ")}));
    std::uint32_t units = 0;
    // Adds up the comparisons as 0 or 1, which counts the units of that name. A lookup by name
    // would not reveal a second one.
    for (const JbUnit* unit : db.AllUnits())
        units += unit->Name() == S("@if_data");
    EXPECT_EQ(units, 1u);
}

TEST_F(Migration, From31AReadOnlyInterfaceDataUnitReceivesNothing) {
    auto files = Project(schema31, engine31);
    files["@ProDat.tfa"] = std::string(description) + "@unit \"@if_data\" {\n    readOnly = 1\n}\n\n" +
                           "configurationUnit \"@if_data\" {}\n";
    files["@if_data.tfa"] = "responsible Kept {}\n";
    WriteProject(path, files);
    // Resuming despite read-only units is chosen here, and the migration still has to fail: it can
    // leave other read-only units alone, but it must write the template's entities into this one.
    answers.choices = {{Msg::SchemaVersionOlder, OlderAnswer::migrate},
                       {Msg::ReadOnlyUnitsBeforeMigration, 1},
                       {Msg::UnitNotFitSchema, 0}};
    const auto before = Content(path);
    KvManager manager(&answers);
    EXPECT_FALSE(manager.Open(path));
    // Read-only units are reported under the same id earlier on. The last message is the refusal
    // itself, which is worded differently and names the configurationUnit.
    EXPECT_NE(answers.Texts(Msg::ReadOnly).back().find("configurationUnit '@if_data' is read-only"), std::string::npos)
        << answers.All();
    EXPECT_EQ(Content(path), before) << "the refusal comes before anything is written, the new schema too";
    EXPECT_FALSE(manager.Save());
}

TEST_F(Migration, AMissingTemplateStopsTheMigrationBeforeAnythingChanges) {
    WriteProject(path, Project(schema31, engine31));
    const auto before = Content(path);
    // Points the installation at a directory that does not exist, so the template cannot be read.
    // The project has no `ccp`, so the file named in the message is the one without the
    // definition.
    JbGlobal::SetCorvaneInstallDirectory(temp.Path() + "/nowhere");
    answers.choices = {{Msg::SchemaVersionOlder, OlderAnswer::migrate}};
    KvManager manager(&answers);
    EXPECT_FALSE(manager.Open(path));
    EXPECT_EQ(answers.Texts(Msg::OpenFileFailed),
              std::vector<std::string>{
                  "can not open file \"" + temp.Path() +
                  "/nowhere/Examples & Templates/DB Migration/@if_data_without_ccp-definition.tfa\"; reason: \"2\""});
    // The template has to be read before the first write. Otherwise the project would be left with
    // the new schema but without the interface data.
    EXPECT_EQ(Content(path), before);
    EXPECT_FALSE(manager.Save());
}

TEST_F(Migration, OnlyTheTemplateTheProjectNeedsMustExist) {
    // Both templates are read before the loop redirects the install directory. Inside it, the
    // second round would look in the first round's directory, which holds one template alone.
    const std::map<bool, std::string> templates = {{false, InstalledTemplate("@if_data_without_ccp-definition.tfa")},
                                                   {true, InstalledTemplate("@if_data_with_ccp-definition.tfa")}};
    for (bool withCcp : {false, true}) {
        const std::string where = temp.Path() + (withCcp ? "/ccp" : "/plain");
        WriteProject(where, Project(schema31, withCcp ? (std::string(engine31) + "ccp \"\" {}\n").c_str() : engine31));
        const std::string needed = withCcp ? "@if_data_with_ccp-definition.tfa" : "@if_data_without_ccp-definition.tfa";
        const std::string install = temp.Path() + "/install-" + (withCcp ? "ccp" : "plain");
        const std::string directory = install + "/Examples & Templates/DB Migration";
        // Creates the levels from the outside in, so that each directory's parent exists when its
        // turn comes.
        for (const std::string& d : {install, install + "/Examples & Templates", directory})
            ASSERT_TRUE(fs::MakeDirectory(d));
        // Just the needed template is put there. A migration that opened both, or chose before
        // looking for `ccp`, would fail in one of the two rounds.
        WriteText(directory + "/" + needed, templates.at(withCcp));
        JbGlobal::SetCorvaneInstallDirectory(install);
        Answers told;
        told.choices = {{Msg::SchemaVersionOlder, OlderAnswer::migrate}, {Msg::UnitNotFitSchema, 0}};
        KvManager manager(&told);
        ASSERT_TRUE(manager.Open(where)) << needed << ": " << told.All();
        EXPECT_TRUE(manager.GetJbManager().Entity({KvVorl::ifDataTemplate, S("KAZ")})) << needed;
        EXPECT_EQ(static_cast<bool>(manager.GetJbManager().Entity({KvVorl::ifDataBlock, S("KAZ_CCP")})), withCcp);
        EXPECT_TRUE(OpensWithoutQuestion(where)) << needed;
    }
}

TEST_F(Migration, AnEmptyProjectThatIsItselfTooOldStartsNoSecondMigration) {
    const std::string empty = temp.Path() + "/old-empty";
    // An empty project whose own schema is 4.0. As the source of the new schema it is too old
    // itself, so opening it raises the version issue a second time.
    WriteProject(empty, {{"@ProDat.tfa", "@unit \"@PreDefs\" {\n    readOnly = 1\n}\n"},
                         {"@Schema.tfa", schema40},
                         {"@PreDefs.tfa", preDefs}});
    JbGlobal::SetCorvaneEmptyDirectory(empty);
    WriteProject(path, Project(schema40, engine40));
    answers.choices = {{Msg::SchemaVersionOlder, OlderAnswer::migrate}};
    KvManager manager(&answers);
    EXPECT_FALSE(manager.Open(path));
    // The user is asked once, about the project. Asking about the empty project as well would
    // offer to migrate the source of the migration.
    EXPECT_EQ(answers.asked, std::vector<std::uint32_t>{Msg::SchemaVersionOlder});
    std::uint32_t reported = 0;
    for (const auto& m : answers.messages)
        reported += m.id == Msg::SchemaVersionOlder && m.significance == jbError && m.module == kvModule;
    EXPECT_EQ(reported, 2u) << "the question, then the error";
    EXPECT_FALSE(manager.Save());
    // The failure leaves the old schema with the old unit, so the project can still be opened by
    // resuming.
    EXPECT_EQ(ReadText(path + "/@Schema.tfa"), schema40);
    EXPECT_EQ(ReadText(path + "/Engine.tfa"), engine40);
}

TEST_F(Migration, AFullDiskFailsTheMigrationAndLeavesAProjectThatOpens) {
    for (const char* schema : {schema40, schema31}) {
        // Moves the failure one file operation further in each round, with a new directory each
        // time, until a run ends before reaching operation n.
        for (std::uint64_t n = 1;; ++n) {
            // Bounds the loop: if the migration never got through, the test would otherwise run on
            // without end.
            ASSERT_LT(n, 300u);
            const std::string where = temp.Path() + (schema == schema31 ? "/v31-" : "/v40-") + std::to_string(n);
            WriteProject(where, Project(schema, schema == schema40 ? engine40 : engine31));
            Answers told;
            told.choices = {{Msg::SchemaVersionOlder, OlderAnswer::migrate}, {Msg::UnitNotFitSchema, 0}};
            bool opened = false, struck = false;
            {
                KvManager manager(&told);
                // Set after the manager is made, so that the counting covers the operations of
                // Open.
                fs::InjectFault(n, fs::Fault::fail);
                opened = manager.Open(where);
                // Tells whether the run got as far as operation n. This has to be read before the
                // reset in the next step, which also keeps the fault away from the Save and the
                // second look.
                struck = fs::CheckpointsPassed() >= n;
                fs::ResetCheckpoints();
                // Nothing is demanded when Open succeeds although the fault struck. A failed Open,
                // however, must have told the user something and must leave the manager unable to
                // save.
                if (!opened) {
                    EXPECT_FALSE(told.messages.empty()) << "operation " << n;
                    EXPECT_FALSE(manager.Save()) << "operation " << n;
                }
            }
            // Old or migrated, the project opens; when the migration did not get far, it is the old one, whole.
            Answers again;
            // The state on disk may be old or migrated, so both questions get an answer that
            // changes no unit: resume with the old schema, and do not mark an unfit unit for
            // rewriting.
            again.choices = {{Msg::SchemaVersionOlder, OlderAnswer::resume}, {Msg::UnitNotFitSchema, 1}};
            KvManager look(&again);
            ASSERT_TRUE(look.Open(where, false, false, true)) << "operation " << n << ": " << again.All();
            EXPECT_EQ(SpeedText(look), "engine speed") << "operation " << n;
            // The schema on disk shows how far the migration got. With the old one still there,
            // Open must have failed and the unit must have its old text, as a mixture could lose
            // data at the next save.
            if (ReadText(where + "/@Schema.tfa") == schema) {
                EXPECT_FALSE(opened);
                EXPECT_EQ(ReadText(where + "/Engine.tfa"), schema == schema40 ? engine40 : engine31)
                    << "operation " << n << ": the old schema goes with the old units";
            }
            // The fault was not reached, so this was an undisturbed migration and has to succeed.
            // The break leaves the inner loop, and the next schema starts again at operation 1.
            if (!struck) {
                EXPECT_TRUE(opened) << told.All();
                break;
            }
        }
    }
}

TEST_F(Migration, KilledAtAnyStepTheProjectOpensAsBeforeOrMigratedAndKeepsNoCopies) {
    for (const char* schema : {schema40, schema31}) {
        const std::string where = temp.Path() + (schema == schema31 ? "/v31" : "/v40");
        const auto files = Project(schema, schema == schema40 ? engine40 : engine31);
        // Restores the starting state, including the directory with the suffix "@work" that a
        // killed run may leave beside the project. The same place is used each time because the
        // migrated files can contain its path, as with the path name of @if_data, and are compared
        // whole.
        auto fresh = [&] {
            for (const char* suffix : {"", "@work"})
                if (fs::IsDirectory(where + suffix)) {
                    // The content is cleared out first, then the directory itself is removed.
                    fs::EmptyDirectory(where + suffix);
                    fs::RemoveDirectory(where + suffix);
                }
            WriteProject(where, files);
        };
        // Gives 0 or 1 because the result serves as the exit code of the child process below.
        auto migrate = [&] {
            Answers told;
            told.choices = {{Msg::SchemaVersionOlder, OlderAnswer::migrate}, {Msg::UnitNotFitSchema, 0}};
            KvManager manager(&told);
            return manager.Open(where) ? 0 : 1;
        };
        // An undisturbed run comes first. It gives the number of steps to try and the two
        // contents, before and after, which are the sole outcomes allowed later.
        fresh();
        const auto before = Content(where);
        // The counter starts from zero here, so that `steps` holds the operations of the migration
        // and not those of setting up.
        fs::ResetCheckpoints();
        ASSERT_EQ(migrate(), 0);
        const std::uint64_t steps = fs::CheckpointsPassed();
        const auto migrated = Content(where);
        // If both contents were equal, the comparison below could not tell an old project from a
        // migrated one.
        ASSERT_NE(migrated, before);
        for (std::uint64_t n = 1; n <= steps; ++n) {
            fresh();
            // The fault kills the process in which it strikes, so it is set and met in a child
            // while the test itself goes on.
            const int code = RunInChild([&] {
                fs::InjectFault(n, fs::Fault::kill);
                return migrate();
            });
            // `migrate` can return 0 or 1 alone, so this code means that the child did not finish
            // by itself. Each step up to `steps` has to be reached.
            ASSERT_EQ(code, 137) << "step " << n;
            // A look that is offered the migration declines it; the first open completes a decided save.
            Answers again;
            again.choices = {{Msg::SchemaVersionOlder, OlderAnswer::resume}};
            {
                // This first open after the kill may still write, as it finishes a save that was
                // already decided. It therefore has to be over, with its manager gone, before the
                // content is compared.
                KvManager look(&again);
                ASSERT_TRUE(look.Open(where, false, false, true)) << "step " << n << ": " << again.All();
            }
            // The question tells which side of the decision the kill fell on: asked, the project
            // is the old one; not asked, it must be the migrated one. Any other question is a
            // failure.
            const bool offered = again.asked == std::vector<std::uint32_t>{Msg::SchemaVersionOlder};
            EXPECT_TRUE(offered || again.asked.empty()) << "step " << n << ": " << again.All();
            // Compares the files whole with one of the two known contents, so a state in between
            // is caught at whichever step it arises.
            EXPECT_EQ(Content(where), offered ? before : migrated) << "step " << n << (offered ? ", old" : ", new");
            if (!offered) {
                EXPECT_TRUE(OpensWithoutQuestion(where)) << "step " << n;
            }
            // Looks for leftover copies by the last four characters. The length is tested first,
            // since for a name such as "a" the unsigned `size() - 4` would wrap round and substr
            // would throw.
            for (const std::string& name : FileNames(where))
                EXPECT_TRUE(name.size() < 4 ||
                            (name.substr(name.size() - 4) != ".bak" && name.substr(name.size() - 4) != ".new"))
                    << "step " << n << " left " << name;
        }
    }
}
