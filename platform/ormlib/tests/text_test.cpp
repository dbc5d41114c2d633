/*
 * Holds a text format for entities to its exact bytes, values and messages, by writing small
 * project files, opening them and looking at what comes back. In most tests Make lays the texts of
 * the units down in dir, a Database opens that directory, and db.Top with ConstAttribute reads
 * what was loaded. Kinds and attributes come from @Schema.tfa, so a test that needs others writes
 * its schema before the open. Messages gather in the recorder and are compared as text, and forced
 * saves are judged by the files they leave.
 */
#include "fixture.h"

#include <charconv>
#include <cmath>
#include <cstring>

using namespace ormtest;

namespace {

// Being a raw literal, its backslashes reach the file as they stand and are decoded by the reader,
// not by C++. It has to stay in the writer's own form, blanks and order included, because a forced
// save is compared with it byte for byte. It gathers values that are easily lost on the way: the
// least 32-bit integer, a negative zero, an empty text, control characters beside a raw é, an
// attribute without values and a NaN with a payload.
const char* const canonicalA = R"(item Speed {
    description = "engine speed \"n\"\tin 1/min\\"
    number = -2147483648
    limits = 0.1, -0
    names = "", "\x01\x7fé"
    comments = [
        mlString {
            value = "first"
        }
        mlString {}
    ]
    type = &group:"Holder of things"/item:x
    members = &item:Speed, &group:"Holder of things"
    values =
    @template = &item:Base
}
item Base {
    limits = nan(0x7ff0000000000001), inf
}
group "Holder of things" {
    item x {}
    special y {
        number = 7
    }
}
in &group:Shared {
    item fromA {}
}
)";

// Shared is defined here, but A adds the child fromA to it through its "in" block. A save of this
// unit must therefore write own and leave fromA out, or the child would stand in both files.
const char* const canonicalB = R"(group Shared {
    item own {}
}
)";

} // namespace

using TextFormat = Project;

// The test suite takes its name from the alias TextFormat, while the setup and the helpers come
// from Project.
TEST_F(TextFormat, SavingWhatWasLoadedGivesTheSameBytes) {
    Make(canonicalA, canonicalB);
    {
        // The inner block ends the database before the files are read back, so the comparison sees
        // what is left on disk once it is gone.
        Database db;
        ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
        // Nothing changed, so nothing is written.
        JbFileSystem::ResetCheckpoints();
        ASSERT_TRUE(db.Save()) << db.recorder.All();
        // The counter was set to zero just before the save, so a count of 0 shows that the save
        // passed no checkpoint of the file system.
        EXPECT_EQ(JbFileSystem::CheckpointsPassed(), 0u);
        // Forced, every unit is written again, to the byte.
        ASSERT_TRUE(db.manager.FastSave(true, false)) << db.recorder.All();
    }
    EXPECT_EQ(Unit("A"), canonicalA);
    EXPECT_EQ(Unit("B"), canonicalB);
}

TEST_F(TextFormat, TheCommentThatOpensAFileOutlivesARewrite) {
    // A opens with a byte order mark and its first line ends in two carriage returns; both must
    // vanish from the kept comment. The comments behind item A and between the items are not part
    // of the opening block and are lost in the rewrite.
    Make("\xEF\xBB\xBF# What A holds.\r\r\n#\n# Second line.\nitem A {} # gone\n# gone too\nitem B {}\n",
         "\n# not at the top\ngroup Shared {}\n",
         "# The units.\n@unit A {\n}\n@unit B {\n}\n\n# gone\ngroup InDescription {}\n");
    {
        Database db;
        ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
        ASSERT_TRUE(db.manager.FastSave(true, false)) << db.recorder.All();
        ASSERT_TRUE(db.description.Save(true)) << db.recorder.All();
    }
    // The opening block runs up to the first line that is no comment, so its bare "#" line is kept
    // along with the text around it.
    EXPECT_EQ(Unit("A"), "# What A holds.\n#\n# Second line.\nitem A {}\nitem B {}\n");
    // B begins with an empty line, and that is enough for the comment after it not to count as
    // opening the file.
    EXPECT_EQ(Unit("B"), "group Shared {}\n");
    // The description follows the same rule as a unit: its first comment stays and "# gone" is
    // dropped. The empty line between the last @unit and the first entity is part of the written
    // form.
    EXPECT_EQ(ReadFile(dir + "/@ProDat.tfa"), "# The units.\n@unit A {\n}\n@unit B {\n}\n\ngroup InDescription {}\n");
    // Rewritten once, the files are canonical: loading and forcing a save again changes no byte.
    Database again;
    ASSERT_TRUE(again.Open(dir)) << again.recorder.All();
    JbFileSystem::ResetCheckpoints();
    ASSERT_TRUE(again.manager.FastSave(true, false)) << again.recorder.All();
    ASSERT_TRUE(again.description.Save(true)) << again.recorder.All();
    // Even forced saves pass no checkpoint here, since the text they would write is already what
    // the files hold. The first rewrite must therefore reach the final form in one step.
    EXPECT_EQ(JbFileSystem::CheckpointsPassed(), 0u) << "nothing was written";
}

TEST_F(TextFormat, ReadsValuesExactly) {
    Make(canonicalA, canonicalB);
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    JbEntityPtr speed = db.Top("item", "Speed");
    ASSERT_TRUE(speed);
    std::string text;
    EXPECT_TRUE(speed->ConstAttribute(S("description"))->GetString(0, text));
    EXPECT_EQ(text, "engine speed \"n\"\tin 1/min\\");
    // The start value has no sign bit, so the check below can succeed only if a negative zero was
    // really stored. Comparing with 0 would not do, as -0 and 0 compare equal.
    double real = 1;
    EXPECT_TRUE(speed->ConstAttribute(S("limits"))->GetDouble(1, real));
    EXPECT_TRUE(std::signbit(real));
    std::int32_t integer = 0;
    EXPECT_FALSE(speed->ConstAttribute(S("limits"))->GetLong(0, integer)) << "a value of another type is absent";
    // "values =" leaves an attribute that is present and has no values, which differs from an
    // attribute that was not written at all.
    EXPECT_TRUE(speed->ConstAttribute(S("values"))->Empty());
    // The template's limits are hidden by the own attribute, and shown where the entity has none.
    JbEntityPtr base = db.Top("item", "Base");
    // Speed stands before Base in the file, so the template is a reference forward that has to be
    // resolved after its line was read.
    EXPECT_EQ(speed->Base(), base.get());
    double payload = 0;
    base->ConstAttribute(S("limits"))->GetDouble(0, payload);
    // A NaN is equal to nothing, itself included, so the payload can be checked only through its
    // bits. They must match the number written in nan(0x7ff0000000000001).
    std::uint64_t bits;
    std::memcpy(&bits, &payload, sizeof bits);
    EXPECT_EQ(bits, 0x7ff0000000000001ull);
    // A child of an entity of another unit lies in the unit that wrote it.
    JbEntityPtr shared = db.Top("group", "Shared");
    JbEntityPtr fromA = shared->Entity({S("item"), S("fromA")});
    ASSERT_TRUE(fromA);
    // fromA hangs under Shared but belongs to A, the unit whose text holds it, while its parent
    // belongs to B. A save relies on this to write each of them into its own file.
    EXPECT_EQ(fromA->DefaultUnit()->Name(), S("A"));
    EXPECT_EQ(shared->DefaultUnit()->Name(), S("B"));
}

TEST_F(TextFormat, TakesByteOrderMarksCarriageReturnsCommentsAndAppendedFiles) {
    // Every line of B ends in a carriage return and a line feed, so the carriage return must not
    // become part of a name, a brace or the comment.
    std::string b = "\xEF\xBB\xBF# a comment\r\ngroup Shared {\r\n    item own {} # trailing\r\n}\r\n";
    // The second byte order mark stands in the middle of A, as it does when one file is appended
    // to another. It must be passed over there as at the very beginning, or "item" would not be
    // recognised on that line.
    Make("\xEF\xBB\xBFitem One {}\n" + std::string("\xEF\xBB\xBFitem Two {\n    number = 2\n}\n"), b);
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    EXPECT_TRUE(db.Top("item", "One"));
    EXPECT_TRUE(db.Top("item", "Two"));
    EXPECT_TRUE(db.Top("group", "Shared")->Entity({S("item"), S("own")}));
}

// References read from files are told to their targets once the file is read; each target lists its referrers
// in the order they were read, whichever way through the reader a line took.
TEST_F(TextFormat, ATargetListsItsReferrersInTheOrderTheyWereRead) {
    // The five references of A are read in file order, and own.type follows from B. In B.members
    // the reference stands inside a list and before the one of B.type, so the list must not be
    // reported late.
    Make("item T {}\n"
         "item A {\n    type = &item:T\n}\n"                                          // a path read for the first time
         "item B {\n    members = [\n        &item:T\n    ]\n    type = &item:T\n}\n" // a list, then a path known
         "item C {\n    members = &item:B, &item:T\n}\n"                              // a line of several values
         "item D {\n    type =   &item:T\n}\n", // a line that the quick way leaves
         "group Shared {\n    item own {\n        type = &item:T\n    }\n}\n");
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    JbEntityPtr t = db.Top("item", "T");
    ASSERT_TRUE(t);
    std::vector<std::string> referrers;
    // Only the entity's own name is recorded, not its path, which is why the child of Shared shows
    // up as "own.type".
    for (auto it = t->ReferenceBegin(); it != t->ReferenceEnd(); ++it)
        referrers.push_back(it.Entity()->Name().Str() + "." + it.Attribute()->Name().Str());
    EXPECT_EQ(referrers,
              (std::vector<std::string>{"A.type", "B.members", "B.type", "C.members", "D.type", "own.type"}));
    // The count must agree with the walk over the list: six references, of which item B alone
    // makes two.
    EXPECT_EQ(t->ReferenceCount(), 6u);
}

// A warning reaches the application while a file is read, and the application may change the database on hearing
// it: the references read before the warning stand in their targets' lists by then.
TEST_F(TextFormat, TheApplicationMayChangeTheDatabaseOnHearingAWarningWhileAFileIsRead) {
    // The unknown attribute nosuch comes after own and before item C. When its warning arrives,
    // own's reference has been read and C's has not, and the reader is still inside the block of
    // G, the entity that the recorder removes.
    Make("item T {}\n"
         "group G {\n    item own {\n        type = &item:T\n    }\n    nosuch = 1\n}\n"
         "item C {\n    type = &item:T\n}\n");
    // This recorder changes the database from inside Message, on the reader's own call stack, so
    // reading must be able to go on after G and its child have been taken away.
    struct Removing : Recorder {
        JbEntityManager* manager = nullptr;
        std::uint32_t referrersHeard = 0;
        int Message(int significance, int module, std::uint32_t id, const std::string& text, int flag) override {
            // 1100 reports an attribute that the kind does not have. The pointer is null except
            // while the units are opened, so a message from any other step leaves the database
            // alone.
            if (manager && id == 1100) {
                // The count is taken before the removal, because removing G also takes own's
                // reference out of the list of T.
                referrersHeard = manager->Entity({S("item"), S("T")})->ReferenceCount();
                EXPECT_TRUE(manager->RemoveEntity({S("group"), S("G")}));
            }
            return Recorder::Message(significance, module, id, text, flag);
        }
    } recorder;
    // Manager and description are put together by hand here so that the manager reports to this
    // recorder. The recorder is declared first and so outlives the manager that holds its address.
    JbEntityManager manager{S("theManager"), nullptr, &recorder, nullptr};
    JbProjectDescription description{&manager};
    // The manager can be set up only from a description that has been loaded; && keeps this order
    // and stops after a failed load.
    ASSERT_TRUE(description.Load(dir, "@ProDat.tfa", "@Schema.tfa") && description.InitializeManager(manager));
    recorder.manager = &manager;
    ASSERT_TRUE(manager.OpenUnits(false)) << recorder.All();
    recorder.manager = nullptr;
    EXPECT_EQ(recorder.referrersHeard, 1u) << "own's reference was in the list";
    JbEntityPtr t = manager.Entity({S("item"), S("T")});
    ASSERT_TRUE(t);
    std::vector<std::string> referrers;
    for (auto it = t->ReferenceBegin(); it != t->ReferenceEnd(); ++it)
        referrers.push_back(it.Entity()->Name().Str());
    // own went with G, and C was read after the removal. One entry therefore proves both that the
    // old reference was taken out and that reading went on properly to the end of the file.
    EXPECT_EQ(referrers, std::vector<std::string>{"C"});
    EXPECT_EQ(t->ReferenceCount(), 1u);
}

TEST_F(TextFormat, FaultyFilesNameFileLineAndColumnAndDoNotOpen) {
    // "where" is searched for inside the messages. An entry such as "A.tfa:2:14" fixes the column
    // too, while one that ends in a colon, such as "A.tfa:3:", fixes only the line.
    struct Case {
        std::string text;
        std::string where;
    };
    std::string deep;
    for (int i = 0; i < 80; ++i)
        deep += "group g" + std::to_string(i) + " {\n";
    const Case cases[] = {
        {"item A {\n    number = 1x\n}\n", "A.tfa:2:14"},
        {"item A {\n    number = 3000000000\n}\n", "A.tfa:2:14"},
        {"item A {\n    limits = 1e999\n}\n", "A.tfa:2:14"},
        {"item A {}\nitem A {}\n", "A.tfa:2:"},
        {"item A {\n    description = \"open\n}\n", "A.tfa:2:19"},
        {"item A {\n", "A.tfa:2:1"},
        {"item A {\n    number = 1\n    number = 2\n}\n", "A.tfa:3:"},
        {"item A {\n    @template = &item:B\n}\nitem B {\n    @template = &item:A\n}\n", "A.tfa:5:"},
        {deep, "A.tfa:64:"},
        {"item A {\n    description = 5\n}\n", "A.tfa:2:"},
        {"item A {\n    number = \"5\"\n}\n", "A.tfa:2:"},
        {"item A {\n    comments = [\n        mlString {}\n", "A.tfa:4:"},
        {"}\n", "A.tfa:1:1"},
        {"item A {\n    values = [ &item:A\n    ]\n}\n", "A.tfa:2:"},
        // A fault after references and embedded values were read into the block.
        {"item B {}\nitem A {\n    type = &item:B\n    comments = [\n        mlString {\n            value = \"x\"\n"
         "        }\n    ]\n    members = &item:A, &item:B\n    number = oops\n}\n",
         "A.tfa:10:"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The number is appended to the name of dir, so each case has a directory of its own
        // beside it and no file of an earlier case can be read by mistake.
        std::string sub = dir + std::to_string(n++);
        ASSERT_TRUE(JbFileSystem::MakeDirectory(sub));
        WriteFile(sub + "/@Schema.tfa", schemaText);
        WriteFile(sub + "/@ProDat.tfa", "@unit A {\n}\n");
        WriteFile(sub + "/A.tfa", c.text);
        Database db;
        EXPECT_FALSE(db.Open(sub)) << c.text;
        EXPECT_NE(db.recorder.All().find(c.where), std::string::npos) << c.text << "\n" << db.recorder.All();
        EXPECT_EQ(db.manager.EntitySize(), 0u) << "nothing half-loaded stays";
        // Even a forced save has to fail, since writing the empty database would replace the
        // user's faulty file with nothing.
        EXPECT_FALSE(db.manager.FastSave(true, false)) << "what did not open cannot be saved";
        JbFileSystem::EmptyDirectory(sub);
        JbFileSystem::RemoveDirectory(sub);
    }
}

TEST_F(TextFormat, AMessageQuotesALongTokenInPartWithAMark) {
    // The word is one mebibyte long, so a message that quoted it whole would be of that size too.
    const std::string word(std::size_t(1) << 20, 'w');
    // A quotation holds 80 bytes at most, followed by three dots inside the quotes.
    const std::string quoted = "'" + std::string(80, 'w') + "...'";
    // A cut that would fall inside a character of two bytes falls before it.
    std::string wide = "x";
    for (int i = 0; i < 1000; ++i)
        wide += "\xc3\xa9";
    // After the single "x" each character takes two bytes, so byte 80 is the first half of the
    // fortieth. The cut moves back to 79 bytes, which are the x and 39 whole characters, and the
    // quoted text remains valid UTF-8.
    const std::string wideQuoted = "'" + wide.substr(0, 79) + "...'";
    struct Case {
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"item A {\n    number = " + word + "\n}\n", quoted},                            // a fault
        {"item A {\n    " + word + " = 1\n}\n", quoted},                                 // an unknown attribute
        {word + " W {}\n", quoted},                                                      // an unknown kind
        {"item A {}\nitem \"" + wide + "\" {}\nitem \"" + wide + "\" {}\n", wideQuoted}, // a name defined twice
        {"item A {\n    number = 12\n}\n", "'12'"},                                      // no fault: nothing to quote
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string sub = dir + std::to_string(n++);
        ASSERT_TRUE(JbFileSystem::MakeDirectory(sub));
        WriteFile(sub + "/@Schema.tfa", schemaText);
        WriteFile(sub + "/@ProDat.tfa", "@unit A {\n}\n");
        WriteFile(sub + "/A.tfa", c.text);
        Database db;
        // The result is left aside on purpose: the unknown attribute and the unknown kind are only
        // warnings, while the integer and the doubled name are faults. What counts is the text of
        // the messages.
        db.Open(sub);
        const std::string all = db.recorder.All();
        // The short number is the counter-check: a file without a fault must give no message, so
        // there is no quotation to look for.
        if (c.quoted == "'12'") {
            EXPECT_TRUE(all.empty()) << all;
            continue;
        }
        EXPECT_NE(all.find(c.quoted), std::string::npos) << all.substr(0, 300);
        // The limit holds for each message as a whole, so the token may not come back unshortened
        // in another part of it. The substr in the failure texts keeps the test's own output
        // short.
        for (const auto& m : db.recorder.messages)
            EXPECT_LT(m.second.size(), 300u) << m.second.substr(0, 300);
    }
}

TEST_F(TextFormat, FaultyDescriptionsAreRefused) {
    struct Case {
        std::string description;
        std::string where;
    };
    // Faults in a unit's name point at column 7, right behind "@unit ", and most faults in an
    // attribute at column 5, where its name begins. Names are compared without regard to case, as
    // "a" after "A" shows, and a file may serve one unit only, as "A.tfa" among the splits of B
    // shows. A repeated attribute is placed at its second line.
    const Case cases[] = {
        {"@unit \"\" {\n}\n", "@ProDat.tfa:1:7"},
        {"@unit \"a/b\" {\n}\n", "@ProDat.tfa:1:7"},
        {"@unit \"..\" {\n}\n", "@ProDat.tfa:1:7"},
        {"@unit \"@schema\" {\n}\n", "@ProDat.tfa:1:7"},
        {"@unit \"@Lock\" {\n}\n", "@ProDat.tfa:1:7"},
        {"@unit \"@stage.A\" {\n}\n", "@ProDat.tfa:1:7"},
        {"@unit A {\n    splits = \"@commit.new\"\n}\n", "@ProDat.tfa:2:"},
        {"@unit \"x\\ty\" {\n}\n", "@ProDat.tfa:1:7"},
        {"@unit A {\n}\n@unit a {\n}\n", "@ProDat.tfa:3:7"},
        {"@unit A {\n    updates = \"B\", \"A\"\n}\n", "@ProDat.tfa:2:5"},
        {"@unit A {\n    file = \"../A.tfa\"\n}\n", "@ProDat.tfa:2:5"},
        {"@unit A {\n    readOnly = 2\n}\n", "@ProDat.tfa:2:"},
        {"@unit A {\n    colour = 1\n}\n", "@ProDat.tfa:2:"},
        {"@unit A {\n}\n@unit B {\n    splits = \"x.tfa\", \"A.tfa\"\n}\n", "@ProDat.tfa:4:5"},
        {"@unit A {\n}\n@unit B {\n    updates = \"A\"\n}\n", "@ProDat.tfa:4:5"},
        {"@unit A {\n    readOnly = 1\n    readOnly = 0\n}\n", "@ProDat.tfa:3:5"},
        {"@project {\n    readOnly = 0\n    readOnly = 1\n}\n@unit A {\n}\n", "@ProDat.tfa:3:5"},
    };
    for (const auto& [description, where] : cases) {
        TempDir t;
        std::string sub = t.Path() + "/project";
        ASSERT_TRUE(JbFileSystem::MakeDirectory(sub));
        WriteFile(sub + "/@Schema.tfa", schemaText);
        WriteFile(sub + "/@ProDat.tfa", description);
        // An empty unit file opens without complaint, as other tests here rely on, so the refusal
        // must come from the description.
        WriteFile(sub + "/A.tfa", "");
        Database db;
        EXPECT_FALSE(db.Open(sub)) << description;
        EXPECT_NE(db.recorder.All().find(where), std::string::npos) << description << db.recorder.All();
    }
}

TEST_F(TextFormat, FaultySchemasAreRefused) {
    // Besides faults of syntax, these texts break rules that can be judged only across kinds, such
    // as circles of parents, parents that do not exist and names given twice.
    const std::string cases[] = {
        "kind a { }\n",                                                                // no version
        "version 4.1.0.0\nkind a : b { }\nkind b : a { }\n",                           // a cycle of kinds
        "version 4.1.0.0\nkind a : c { }\n",                                           // unknown parent
        "version 4.1.0.0\nkind a { x integer 0..1\n x real 0..1\n}\n",                 // an attribute twice
        "version 4.1.0.0\nkind a { x ref 0..1 -> nothing\n}\n",                        // unknown accepted kind
        "version 4.1.0.0\nkind a { x integer 2..1\n}\n",                               // bad count
        "version 4.1.0.0\nkind a { }\nkind a { }\n",                                   // a kind twice
        "version 4.1.0.0\nkind a { x ref 0..1\n}\n",                                   // a reference without kinds
        "version 4.1.0.0\nkind a : c { }\nkind b : a { }\nkind c : b { }\n",           // a longer cycle
        "version 4.1.0.0\nkind a { }\nenumerators a { x\n y }\nenumerators a { z }\n", // a list twice
        "version 4.1.0.0\nkind a { }\nenumerators a { x\n x }\n",                      // an enumerator twice
        "version 4.1.0.0\nkind a { x integer 0..4294967295\n}\n",                      // a count out of range
        "version 4.1.0.0\nkind a { x integer 2147483648..*\n}\n",
        [] { // a chain of kinds without end
            // Each kind is the child of the one before, 200000 deep, without any circle. The
            // loader must answer with an error; following the parents by one nested call for each
            // kind could use up the stack first.
            std::string chain = "version 4.1.0.0\nkind k0 { }\n";
            for (int i = 1; i < 200000; ++i)
                chain += "kind k" + std::to_string(i) + " : k" + std::to_string(i - 1) + " { }\n";
            return chain;
        }(),
    };
    for (const std::string& schema : cases) {
        JbMetaEntityManager m;
        std::string error;
        EXPECT_FALSE(m.Load(schema, "@Schema.tfa", error)) << schema;
        // rfind with position 0 can match only at the start, so this demands that the error begin
        // with the name of the file.
        EXPECT_EQ(error.rfind("@Schema.tfa:", 0), 0u) << error;
        // After a failed load the manager must not pass for loaded, even where some kinds of the
        // text had been read before the fault.
        EXPECT_FALSE(m.IsLoaded());
    }
    JbMetaEntityManager m;
    std::string error;
    EXPECT_FALSE(m.Load("version 4.1.0.0\nkind a { }\n\nenumerators b { x }\n", "@Schema.tfa", error));
    EXPECT_EQ(error.rfind("@Schema.tfa:4:13: ", 0), 0u) << error;
}

TEST_F(TextFormat, UnknownContentIsReportedAndSkippedWhenAccepted) {
    const std::string a = "item A {\n    colour = 3, [ nested ]\n    number = 4\n}\nwidget W {\n    x = 1\n}\n"
                          "item B {\n    members = &widget:W, &item:A\n}\n@unit C {\n}\n";
    Make(a);
    {
        Database refusing;
        // The application's answer to the message decides: with jbError the same text is refused
        // that the default answer lets through below.
        refusing.recorder.answer = jbError;
        EXPECT_FALSE(refusing.Open(dir));
    }
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    EXPECT_NE(db.recorder.All().find("1100 A.tfa:2:"), std::string::npos) << db.recorder.All();
    EXPECT_NE(db.recorder.All().find("2007 A.tfa:5:"), std::string::npos) << db.recorder.All();
    EXPECT_NE(db.recorder.All().find("2007 A.tfa:11:1: '@unit'"), std::string::npos) << db.recorder.All();
    std::int32_t number = 0;
    EXPECT_TRUE(db.Top("item", "A")->ConstAttribute(S("number"))->GetLong(0, number));
    EXPECT_EQ(number, 4);
    // Of the two references in B, the one to the unknown kind is left out and the one to item A
    // stays.
    EXPECT_EQ(db.Top("item", "B")->ConstAttribute(S("members"))->Size(), 1u);
    JbUnit* unit = db.manager.Unit(S("A"));
    EXPECT_TRUE(unit->Flags() & JbUnit::flagUnfit);
    // Such a unit is not rewritten until it is marked for it.
    db.Top("item", "A")->Attribute(S("number"))->SetLong(0, 5);
    // The save fails as a whole and the file keeps its old bytes, since writing it now would
    // destroy the parts that were skipped.
    EXPECT_FALSE(db.Save());
    EXPECT_EQ(Unit("A"), a);
    // Marking the unit is the consent to lose them: afterwards colour, the widget, the reference
    // to it and the @unit block are gone from the file.
    unit->SetFlags(JbUnit::flagRewrite, 0);
    EXPECT_TRUE(db.Save()) << db.recorder.All();
    EXPECT_EQ(Unit("A"), "item A {\n    number = 5\n}\nitem B {\n    members = &item:A\n}\n");
}

TEST_F(TextFormat, AnEmbeddedEntityOfAnUnknownKindIsSkippedWhenAccepted) {
    Make("item A {\n    comments = [\n        widget {\n            value = \"x\"\n        }\n        widget {}\n"
         "        mlString {\n            value = \"kept\"\n        }\n    ]\n    number = 4\n}\n");
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    EXPECT_NE(db.recorder.All().find("2007 A.tfa:3:"), std::string::npos) << db.recorder.All();
    EXPECT_NE(db.recorder.All().find("2007 A.tfa:6:"), std::string::npos) << db.recorder.All();
    JbEntityPtr a = db.Top("item", "A");
    ASSERT_TRUE(a);
    JbConstAttributePtr comments = a->ConstAttribute(S("comments"));
    ASSERT_TRUE(comments);
    // Skipped values leave no gap: the mlString that came third in the text is now value 0 of the
    // list.
    ASSERT_EQ(comments->Size(), 1u);
    EXPECT_EQ(comments->EntityAt(0)->ConstAttribute(S("value"))->StringAt(0), "kept");
    std::int32_t number = 0;
    EXPECT_TRUE(a->ConstAttribute(S("number"))->GetLong(0, number));
    EXPECT_EQ(number, 4);
    // Embedded content that was left out makes the unit unfit for rewriting, just like an unknown
    // attribute or block.
    EXPECT_TRUE(db.manager.Unit(S("A"))->Flags() & JbUnit::flagUnfit);
}

TEST_F(TextFormat, EveryFormOfAPathFindsItsTarget) {
    // The same target written in several ways, and different targets whose paths begin alike: a path read
    // once must not stand in for another that merely starts with the same bytes.
    Make(R"(item R1 {
    type = & item : One
}
item R2 {
    type = &item :Two
}
item R3 {
    type = &item:Two
}
item R4 {
    type = &item:"One"
}
item R5 {
    type = &item:"T\x77o"
}
item R6 {
    type = &item:One # the same bytes again, then a comment
}
item R7 {
    members = &item:One, &item:Two,&group:"Holder of things"/item:x, &group:"Holder of things"
}
item R8 {
    type = &group:"Holder of things"/item:x
}
)",
         "item One {}\nitem Two {}\ngroup \"Holder of things\" {\n    item x {}\n}\n");
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    JbEntity* one = db.Top("item", "One").get();
    JbEntity* two = db.Top("item", "Two").get();
    JbEntity* holder = db.Top("group", "Holder of things").get();
    // All three pointers are checked before holder is used for the path to its child.
    ASSERT_TRUE(one && two && holder);
    JbEntity* x = holder->Entity({S("item"), S("x")}).get();
    ASSERT_TRUE(x);
    const std::pair<const char*, JbEntity*> cases[] = {{"R1", one}, {"R2", two}, {"R3", two}, {"R4", one},
                                                       {"R5", two}, {"R6", one}, {"R8", x}};
    // Targets are compared by address, so every spelling has to lead to the one entity and not to
    // an equal one. In R5 the escape \x77 stands for w, which makes the name Two.
    for (const auto& [referrer, target] : cases) {
        JbConstAttributePtr type = db.Top("item", referrer)->ConstAttribute(S("type"));
        ASSERT_TRUE(type) << referrer;
        EXPECT_EQ(type->Size(), 1u) << referrer;
        EXPECT_EQ(type->EntityAt(0), target) << referrer;
    }
    JbConstAttributePtr members = db.Top("item", "R7")->ConstAttribute(S("members"));
    ASSERT_EQ(members->Size(), 4u);
    const JbEntity* expected[] = {one, two, x, holder};
    // In R7 the third value follows its comma without a blank, and the path of the child comes
    // before that of its parent, which is a prefix of it. Order and borders of the values must
    // both hold.
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(members->EntityAt(i), expected[i]) << i;
    // One is reached from R1, R4, R6 and R7, and Two from R2, R3, R5 and R7, so each has four
    // referrers.
    EXPECT_EQ(one->ReferenceCount(), 4u);
    EXPECT_EQ(two->ReferenceCount(), 4u);
}

TEST_F(TextFormat, TextsWithAndWithoutEscapesReadTheSameInEveryPlace) {
    Make(R"(item T {
    description = "plain"
    names = [
        "tab\there"
        "plain in a list"
        "quote \" and backslash \\"
    ]
    comments = [
        mlString {
            value = "nested\x01"
        }
    ]
}
)");
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    JbEntityPtr t = db.Top("item", "T");
    EXPECT_EQ(t->ConstAttribute(S("description"))->StringAt(0), "plain");
    JbConstAttributePtr names = t->ConstAttribute(S("names"));
    // The text with escapes stands on both sides of the plain one, so a buffer used for decoding
    // must not carry anything over into the value that follows.
    ASSERT_EQ(names->Size(), 3u);
    EXPECT_EQ(names->StringAt(0), "tab\there");
    EXPECT_EQ(names->StringAt(1), "plain in a list");
    EXPECT_EQ(names->StringAt(2), "quote \" and backslash \\");
    JbEntity* comment = t->ConstAttribute(S("comments"))->EntityAt(0);
    ASSERT_TRUE(comment);
    // The embedded mlString has no description, and it must not show that of the item around it.
    // An attribute that is missing is given as a null pointer.
    EXPECT_EQ(comment->ConstAttribute(S("description")), nullptr);
    EXPECT_EQ(comment->ConstAttribute(S("value"))->StringAt(0), "nested\x01");
}

TEST_F(TextFormat, AKindWithManyAttributesAndLongListsKeepsThemAll) {
    // More attributes and values than any first allocation holds, read, written and read back.
    std::string schema = "version 4.1.0.0\nkind root { }\nkind wide : root {\n";
    std::string unit = "wide W {\n";
    for (int i = 0; i < 40; ++i) {
        schema += "    a" + std::to_string(i) + " integer 0..1\n";
        unit += "    a" + std::to_string(i) + " = " + std::to_string(i * 7) + "\n";
    }
    schema += "    many real 0..*\n}\n";
    unit += "    many = ";
    // The values run from 0.5 to 99.5. Halves are exact in binary, so they can be compared with ==
    // after reading.
    for (int i = 0; i < 100; ++i)
        unit += (i ? ", " : "") + std::to_string(i) + ".5";
    unit += "\n}\n";
    ASSERT_TRUE(JbFileSystem::MakeDirectory(dir));
    WriteFile(dir + "/@Schema.tfa", schema);
    WriteFile(dir + "/@ProDat.tfa", "@unit A {\n}\n");
    WriteFile(dir + "/A.tfa", unit);
    {
        Database db;
        ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
        JbEntityPtr w = db.Top("wide", "W");
        ASSERT_TRUE(w);
        // The forty integers a0 to a39 and the list "many" make 41.
        EXPECT_EQ(w->AttributeCount(), 41u);
        for (int i = 0; i < 40; ++i) {
            // Starting from -1 keeps a read that stored nothing from passing as the 0 expected for
            // a0.
            std::int32_t v = -1;
            EXPECT_TRUE(w->ConstAttribute(S(("a" + std::to_string(i)).c_str()))->GetLong(0, v)) << i;
            EXPECT_EQ(v, i * 7) << i;
        }
        JbConstAttributePtr many = w->ConstAttribute(S("many"));
        ASSERT_EQ(many->Size(), 100u);
        for (std::uint32_t i = 0; i < 100; ++i) {
            double v = 0;
            EXPECT_TRUE(many->GetDouble(i, v));
            EXPECT_EQ(v, i + 0.5) << i;
        }
        // The same through the setters, on a new entity.
        JbEntityPtr copy = db.manager.AddEntity({S("wide"), S("Copy")});
        // The attributes are set from a39 down to a0, against the order of the schema, so none can
        // rely on being added at the end. "many" is not set, which leaves 40.
        for (int i = 39; i >= 0; --i)
            copy->Attribute(S(("a" + std::to_string(i)).c_str()))->SetLong(0, i);
        EXPECT_EQ(copy->AttributeCount(), 40u);
        ASSERT_TRUE(db.manager.FastSave(true, false)) << db.recorder.All();
    }
    // Copy is written behind W in the same file, so only as many leading bytes are compared as the
    // first text had.
    EXPECT_EQ(Unit("A").substr(0, unit.size()), unit);
    Database again;
    ASSERT_TRUE(again.Open(dir)) << again.recorder.All();
    std::int32_t v = -1;
    EXPECT_TRUE(again.Top("wide", "Copy")->ConstAttribute(S("a0"))->GetLong(0, v));
    EXPECT_EQ(v, 0);
}

TEST_F(TextFormat, RealsAreWrittenAsTheShortestTextOfTheStandardLibrary) {
    // Hundredths of every magnitude, the powers of ten and the values where exponent notation is shorter,
    // and arbitrary doubles: each is written as std::to_chars writes it.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.01,
                                  -0.01,
                                  0.05,
                                  0.1,
                                  0.2,
                                  0.25,
                                  1,
                                  10,
                                  100,
                                  1000,
                                  1e4,
                                  1e5,
                                  1e6,
                                  1.2e6,
                                  1.25e7,
                                  123456789.5,
                                  9999999999999.99,
                                  1e13,
                                  1e13 + 0.5,
                                  12e12,
                                  0.015,
                                  0.001,
                                  0.009,
                                  4294967295.0,
                                  -2147483648.0,
                                  3.4e38};
    // This covers -30.00 to 300.00 in steps of one hundredth.
    for (int k = -3000; k <= 30000; ++k)
        values.push_back(k / 100.0);
    // A fixed start value gives the same numbers in every run, so a failure can be repeated. The
    // multiplication wraps around at 64 bits, which is defined for unsigned integers.
    std::uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        // k lies between -10^15 and 10^15 - 1. The shift by 0 to 39 places spreads these
        // hundredths over all sizes, from trillions down to a few units.
        auto k = static_cast<std::int64_t>(next() % 2000000000000000ull) - 1000000000000000;
        values.push_back(static_cast<double>(k >> (i % 40)) / 100.0);
        std::uint64_t bits = next();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        // Random bits may form a NaN or an infinity. These are left out, because the format has
        // its own spelling for a NaN, as in canonicalA, and would not agree with to_chars.
        if (std::isfinite(any))
            values.push_back(any);
    }
    for (double p = 1e-3; p < 1e16; p *= 10)
        values.insert(values.end(), {p, 2 * p, 1.5 * p, -p});
    Database db;
    Make("");
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    JbEntityPtr e = db.manager.AddEntity({S("item"), S("Reals")});
    JbAttributePtr limits = e->Attribute(S("limits"));
    for (double v : values)
        limits->AddDouble(JbAttribute::append, v);
    std::string text;
    e->Write2TOFA(text);
    std::size_t at = text.find("limits = ");
    ASSERT_NE(at, std::string::npos);
    // "limits = " is nine characters long, so the position now stands on the first digit or sign.
    at += 9;
    for (double v : values) {
        // A value ends at a comma or, for the last one, at the end of the line. Two characters are
        // then skipped, the comma and its blank.
        std::size_t stop = text.find_first_of(",\n", at);
        ASSERT_NE(stop, std::string::npos);
        // The longest shortest form of a double, such as -1.7976931348623157e+308, has 24
        // characters and fits.
        char expected[32];
        auto r = std::to_chars(expected, expected + sizeof expected, v);
        ASSERT_EQ(text.substr(at, stop - at), std::string(expected, r.ptr)) << v;
        at = stop + 2;
    }
}

// The fixed texts hold what the random ones cannot give, such as exponents, a point at either end
// and leading zeros. 9007199254740993 is 2^53 + 1, which lies halfway between two doubles and so
// shows how a tie is rounded.
TEST_F(TextFormat, ReadsEveryDecimalAsTheStandardLibraryDoes) {
    // Short decimals take a quicker way than the others, and a line whose name began a line before a quicker one
    // still: each must give the double that std::from_chars gives, to the bit, whatever the digits, the sign and
    // the place of the point.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "0.0",
                                      "-0.000",
                                      "007.50",
                                      "1",
                                      "-1",
                                      "0.1",
                                      "0.3",
                                      "2.675",
                                      "1e5",
                                      ".5",
                                      "5.",
                                      "-.25",
                                      "1E-3",
                                      "123456789012345",
                                      "1234567890123456",
                                      "0.000000000000001",
                                      "9007199254740993",
                                      "4.35",
                                      "99999999999999.9",
                                      "0.1000000000000001"};
    std::uint64_t state = 2024;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of such a generator repeat after short periods. Dropping eleven of them
        // matters because the sign is chosen by next() % 2.
        return state >> 11;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string digits = std::to_string(next() % 1000000000000000000ull).substr(0, 1 + next() % 18);
        // The point may fall before, between or behind the digits. With "12345" the place 2 gives
        // "12.345", while 0 and 5 give "12345" without a point, so these texts never begin or end
        // with one.
        std::size_t point = next() % (digits.size() + 1);
        std::string text = (next() % 2 ? "-" : "") + digits.substr(0, point);
        if (point > 0 && point < digits.size())
            text += "." + digits.substr(point);
        else
            text += digits.substr(point);
        texts.push_back(text);
    }
    std::string line = "    limits = ";
    for (std::size_t i = 0; i < texts.size(); ++i)
        line += (i ? ", " : "") + texts[i];
    // The same line stands in two items, so the second is read when the name of its attribute has
    // already been met and may take the other way through the reader.
    Make("item Decimals {\n" + line + "\n}\nitem Again {\n" + line + "\n}\n");
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    for (const char* name : {"Decimals", "Again"}) {
        SCOPED_TRACE(name);
        JbConstAttributePtr limits = db.Top("item", name)->ConstAttribute(S("limits"));
        ASSERT_EQ(limits->Size(), texts.size());
        for (std::uint32_t i = 0; i < texts.size(); ++i) {
            // The two start from different values, so a read that stored nothing cannot agree with
            // an expected 0.
            double expected = 0, read = 1;
            const std::string& t = texts[i];
            // from_chars has to use up the whole text, otherwise the expected value would belong
            // to a part of it only.
            ASSERT_EQ(std::from_chars(t.data(), t.data() + t.size(), expected).ptr, t.data() + t.size()) << t;
            ASSERT_TRUE(limits->GetDouble(i, read)) << t;
            std::uint64_t a, b;
            // Comparing bits tells -0 from 0 and would show an error in the last place.
            std::memcpy(&a, &expected, sizeof a);
            std::memcpy(&b, &read, sizeof b);
            EXPECT_EQ(a, b) << t;
        }
    }
}

TEST_F(TextFormat, NamesThatShareTheirFirstBytesStayApart) {
    // The reader keeps the kinds and attributes it met last by their first bytes and length: words alike in
    // those, and apart only further on or in their last byte, must each keep their own kind and attribute.
    Make("");
    std::string schema = schemaText;
    // longKindNameA and longKindNameB differ in their last byte only, longKindNamf shares eleven
    // bytes with them but is shorter by one, and kindAB1 and kindAB2 are words of under eight
    // bytes. The two attributes have equal length and differ in their last three letters.
    for (const char* kind : {"longKindNameA", "longKindNameB", "longKindNamf", "kindAB1", "kindAB2"})
        schema += "kind " + std::string(kind) +
                  " : entity {\n    sharedPrefixAttributeOne real 0..1\n"
                  "    sharedPrefixAttributeTwo real 0..1\n}\n";
    // Make has already written a schema to this file, and the longer one must replace it before
    // the database is opened.
    WriteFile(dir + "/@Schema.tfa", schema);
    WriteFile(dir + "/A.tfa",
              "longKindNameA a {\n    sharedPrefixAttributeOne = 1\n    sharedPrefixAttributeTwo = 2\n}\n"
              "longKindNameB b {\n    sharedPrefixAttributeTwo = 3\n}\nlongKindNamf c {}\n"
              "kindAB1 d {\n    sharedPrefixAttributeOne = 4\n}\nkindAB2 e {}\n");
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    // A kind taken for its neighbour would still give five entities, so each is also looked up
    // below by its own kind.
    EXPECT_EQ(db.manager.EntitySize(), 5u);
    for (const auto& [kind, name] :
         {std::pair{"longKindNameA", "a"}, std::pair{"longKindNameB", "b"}, std::pair{"longKindNamf", "c"},
          std::pair{"kindAB1", "d"}, std::pair{"kindAB2", "e"}})
        EXPECT_TRUE(db.Top(kind, name)) << kind;
    double value = 0;
    EXPECT_TRUE(db.Top("longKindNameA", "a")->ConstAttribute(S("sharedPrefixAttributeTwo"))->GetDouble(0, value));
    EXPECT_EQ(value, 2);
    // b was given only the attribute that ends in Two. Were the two names mixed up, its value 3
    // would show here.
    EXPECT_FALSE(db.Top("longKindNameB", "b")->ConstAttribute(S("sharedPrefixAttributeOne")));
    EXPECT_TRUE(db.Top("kindAB1", "d")->ConstAttribute(S("sharedPrefixAttributeOne"))->GetDouble(0, value));
    EXPECT_EQ(value, 4);
}

TEST_F(TextFormat, WordsAndPathsMetBeforeAreTakenOnlyWhole) {
    // A name that began a line before is taken again by its bytes, and a path that ended a line before by the
    // bytes up to the line end: a longer name or path that begins with the same bytes, a path that blanks, a
    // carriage return or a comment follow, and further values after it must each be read as they stand.
    Make("");
    // longAttribute is a full prefix of longAttributeMore, just as the item One is of OneMore. In
    // both pairs the shorter word is met first, so matching its bytes alone would take the longer
    // one for it.
    WriteFile(dir + "/@Schema.tfa", std::string(schemaText) +
                                        "kind wide : entity {\n    longAttribute integer 0..1\n"
                                        "    longAttributeMore integer 0..1\n    other ref 0..* -> entity\n}\n");
    WriteFile(dir + "/A.tfa", "item One {}\nitem OneMore {}\nitem Two {}\n"
                              "wide a {\n    longAttribute = 1\n    other = &item:One\n}\n"
                              "wide b {\n    longAttributeMore = 2\n    other = &item:OneMore\n}\n"
                              "wide c {\n    longAttribute = 3\n    other = &item:One \r\n}\n"
                              "wide d {\n    other = &item:One # the same path\n}\n"
                              "wide e {\n    other = &item:One, &item:Two\n}\n"
                              "wide f {\n    other = [\n        &item:One\n        &item:Two\n    ]\n}\n");
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    // No warning may appear either: a word cut short would leave a rest that the reader has to
    // complain about.
    EXPECT_EQ(db.recorder.All(), "");
    JbEntity* one = db.Top("item", "One").get();
    JbEntity* oneMore = db.Top("item", "OneMore").get();
    JbEntity* two = db.Top("item", "Two").get();
    // A null attribute means that neither of the two integers was written, and number is then not
    // looked at.
    struct Case {
        const char* entity;
        const char* attribute;
        std::int32_t number;
        std::vector<JbEntity*> others;
    };
    const Case cases[] = {{"a", "longAttribute", 1, {one}}, {"b", "longAttributeMore", 2, {oneMore}},
                          {"c", "longAttribute", 3, {one}}, {"d", nullptr, 0, {one}},
                          {"e", nullptr, 0, {one, two}},    {"f", nullptr, 0, {one, two}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entity);
        JbEntityPtr e = db.Top("wide", c.entity);
        ASSERT_TRUE(e);
        // Both names are checked for each entity, so a value stored under the wrong one of them is
        // noticed as well as a missing one.
        for (const char* name : {"longAttribute", "longAttributeMore"})
            EXPECT_EQ(static_cast<bool>(e->ConstAttribute(S(name))), c.attribute && std::strcmp(name, c.attribute) == 0)
                << name;
        if (c.attribute) {
            std::int32_t number = 0;
            ASSERT_TRUE(e->ConstAttribute(S(c.attribute)));
            EXPECT_TRUE(e->ConstAttribute(S(c.attribute))->GetLong(0, number));
            EXPECT_EQ(number, c.number);
        }
        JbConstAttributePtr other = e->ConstAttribute(S("other"));
        ASSERT_TRUE(other);
        // For e and f the first path is a known one with more behind it, on the same line or in a
        // list. A size of 1 would mean that the reader stopped after it.
        ASSERT_EQ(other->Size(), c.others.size());
        for (std::uint32_t i = 0; i < other->Size(); ++i)
            EXPECT_EQ(other->EntityAt(i), c.others[i]) << i;
    }
}

TEST_F(TextFormat, ALineOfACommonShapeIsReadAsTheTokensOfAnyOtherLine) {
    // The reader takes a line whose name, and reference, it met before in one pass over its bytes. Each line
    // here begins as such a line does and then differs: it must give the values and messages that its tokens give.
    const std::string before = "item B {}\nitem P {\n    number = 1\n    limits = 2\n    type = &item:B\n"
                               "    description = \"d\"\n    comments = [\n        mlString {\n"
                               "            value = \"v\"\n        }\n    ]\n}\n";
    // Both results are compared whole and not searched for a part, so an extra message counts as a
    // failure too. An empty "saved" stands for a unit that did not open or could not be saved.
    struct Case {
        std::string line;
        std::string messages; // of the open
        std::string saved;    // the block of A, once saved, where it opens
    };
    // Nine digits always fit 32 bits, while ten may or may not: 1234567890 does and 3000000000
    // does not. An integer -0 is saved as 0, but a real keeps its sign. A reference whose target
    // does not exist, such as &item:Bx, is no fault and is written back as it was. "comments = [ "
    // runs on into the next line and fails there, at the brace of A.
    const Case cases[] = {
        {"number = 1x", "1001 A.tfa:14:14: '1x' is not a 32-bit integer\n", ""},
        {"number = 3000000000", "1001 A.tfa:14:14: '3000000000' is not a 32-bit integer\n", ""},
        {"number = -2147483648", "", "item A {\n    number = -2147483648\n}\n"},
        {"number = 007", "", "item A {\n    number = 7\n}\n"},
        {"number = +1", "1001 A.tfa:14:14: '+1' is not a 32-bit integer\n", ""},
        {"number = 1 # a comment", "", "item A {\n    number = 1\n}\n"},
        {"number = 1, 2", "", "item A {\n    number = 1, 2\n}\n"},
        {"number = 1,", "1001 A.tfa:14:16: expected a value, found the end of the line\n", ""},
        {"number =1", "", "item A {\n    number = 1\n}\n"},
        {"number= 1", "", "item A {\n    number = 1\n}\n"},
        {"number =", "", "item A {\n    number =\n}\n"},
        {"number = 1\n    number = 2", "1001 A.tfa:15:5: the attribute 'number' is given twice\n", ""},
        {"number = \"5\"", "1001 A.tfa:14:14: the attribute 'number' does not hold texts\n", ""},
        {"number = 1.5", "1001 A.tfa:14:14: '1.5' is not a 32-bit integer\n", ""},
        {"limits = 1e999", "1001 A.tfa:14:14: '1e999' is not a real number\n", ""},
        {"limits = -0", "", "item A {\n    limits = -0\n}\n"},
        {"limits = 0.1, 1e3", "", "item A {\n    limits = 0.1, 1000\n}\n"},
        {"limits = 1.", "", "item A {\n    limits = 1\n}\n"},
        {"limits = .5", "", "item A {\n    limits = 0.5\n}\n"},
        {"limits = 1234567890123456", "", "item A {\n    limits = 1234567890123456\n}\n"},
        {"type = &item:B \t", "", "item A {\n    type = &item:B\n}\n"},
        {"type = &item:B\r", "", "item A {\n    type = &item:B\n}\n"},
        {"type = &item:Bx", "", "item A {\n    type = &item:Bx\n}\n"},
        {"type = &item:B, &item:B", "", "item A {\n    type = &item:B, &item:B\n}\n"},
        {"type = & item:B", "", "item A {\n    type = &item:B\n}\n"},
        {"type = &item:B/item:C", "", "item A {\n    type = &item:B/item:C\n}\n"},
        {"type = &item:B {", "1001 A.tfa:14:20: expected ',' or the end of the line, found '{'\n", ""},
        {"type = 5", "1001 A.tfa:14:13: expected an embedded entity or a reference\n", ""},
        {"type = &nokind:B",
         "2007 A.tfa:14:20: the kind 'nokind' is not in the schema; the reference is left out\n1005 the unit 'A' holds "
         "content that the schema does not know; it is not rewritten until it is marked for it\n",
         ""},
        {"limits = 1, 2x", "1001 A.tfa:14:17: '2x' is not a real number\n", ""},
        {"limits = 1,2", "", "item A {\n    limits = 1, 2\n}\n"},
        {"limits = 1 , 2", "", "item A {\n    limits = 1, 2\n}\n"},
        {"limits = 1,  2", "", "item A {\n    limits = 1, 2\n}\n"},
        {"limits = 1, 2, 3.25", "", "item A {\n    limits = 1, 2, 3.25\n}\n"},
        {"limits = 1, 2,", "1001 A.tfa:14:19: expected a value, found the end of the line\n", ""},
        {"number = 1, 2000000000000", "1001 A.tfa:14:17: '2000000000000' is not a 32-bit integer\n", ""},
        {"limits = 1, \"2\"", "1001 A.tfa:14:17: the attribute 'limits' does not hold texts\n", ""},
        {"comments = [\n        mlString {}\n    ]", "", "item A {\n    comments = [\n        mlString {}\n    ]\n}\n"},
        {"comments = [\n        mlString {} x\n    ]",
         "1001 A.tfa:15:21: expected one value a line in the list of 'comments'\n", ""},
        {"comments = [\n        mlString{}\n    ]", "", "item A {\n    comments = [\n        mlString {}\n    ]\n}\n"},
        {"comments = [\n        mlString {\n            value = \"v\"\n        }\n        mlString {}\n        # a "
         "comment\n    ]",
         "",
         "item A {\n    comments = [\n        mlString {\n            value = \"v\"\n        }\n        mlString {}\n  "
         "  ]\n}\n"},
        {"limits = [\n        mlString {}\n    ]", "1001 A.tfa:15:9: 'mlString' is not a real number\n", ""},
        {"comments = [\n        mlString {}\n    ] x", "1001 A.tfa:16:7: expected the end of the line after ']'\n", ""},
        {"comments = [\n        mlString {\n        }]", "",
         "item A {\n    comments = [\n        mlString {}\n    ]\n}\n"},
        {"number = 999999999", "", "item A {\n    number = 999999999\n}\n"},
        {"number = -999999999", "", "item A {\n    number = -999999999\n}\n"},
        {"number = 1234567890", "", "item A {\n    number = 1234567890\n}\n"},
        {"number = -2147483649", "1001 A.tfa:14:14: '-2147483649' is not a 32-bit integer\n", ""},
        {"number = -", "1001 A.tfa:14:14: '-' is not a 32-bit integer\n", ""},
        {"number = 1-2", "1001 A.tfa:14:14: '1-2' is not a 32-bit integer\n", ""},
        {"number = -0", "", "item A {\n    number = 0\n}\n"},
        {"number = 12, 1.5", "1001 A.tfa:14:18: '1.5' is not a 32-bit integer\n", ""},
        {"limits = 123456789012345", "", "item A {\n    limits = 123456789012345\n}\n"},
        {"limits = 1.0000000000000001", "", "item A {\n    limits = 1\n}\n"},
        {"limits = -0.0", "", "item A {\n    limits = -0\n}\n"},
        {"limits = 00.5", "", "item A {\n    limits = 0.5\n}\n"},
        {"limits = 1.5e3", "", "item A {\n    limits = 1500\n}\n"},
        {"limits = 1..5", "1001 A.tfa:14:14: '1..5' is not a real number\n", ""},
        {"limits = 1.5.5", "1001 A.tfa:14:14: '1.5.5' is not a real number\n", ""},
        {"limits = --1", "1001 A.tfa:14:14: '--1' is not a real number\n", ""},
        {"description = \"open", "1001 A.tfa:14:19: a quoted text cannot span lines; write \\n\n", ""},
        {"description = \"a\\\"b\"", "", "item A {\n    description = \"a\\\"b\"\n}\n"},
        {"description = \"a\" ", "", "item A {\n    description = \"a\"\n}\n"},
        {"description = 5", "1001 A.tfa:14:19: the attribute 'description' holds texts, in double quotes\n", ""},
        {"description = \"a\", \"b\"", "", "item A {\n    description = \"a\", \"b\"\n}\n"},
        {"description = \"\"", "", "item A {\n    description = \"\"\n}\n"},
        {"comments = [ ", "1001 A.tfa:15:1: expected a value, found '}'\n", ""},
        {"comments = [x", "1001 A.tfa:14:17: expected the end of the line after '[', found a word\n", ""},
        {"comments = [\n        mlString {\n            number = 1\n        }\n    ]",
         "1100 A.tfa:16:20: the kind 'mlString' has no attribute 'number'; its values are left out\n1005 the unit 'A' "
         "holds content that the schema does not know; it is not rewritten until it is marked for it\n",
         ""},
        {"comments = [\n        mlString {\n            item c {}\n        }\n    ]",
         "1001 A.tfa:16:13: expected an attribute of the embedded mlString\n", ""},
        {"comments = [\n        mlString {\n            value = \"v\"\n            value = \"w\"\n        }\n    ]",
         "1001 A.tfa:17:13: the attribute 'value' is given twice\n", ""},
        {"value = \"v\"",
         "1100 A.tfa:14:11: the kind 'item' has no attribute 'value'; its values are left out\n1005 the unit 'A' holds "
         "content that the schema does not know; it is not rewritten until it is marked for it\n",
         ""},
        {"item c {}", "", "item A {\n    item c {}\n}\n"},
        {"item c {", "1001 A.tfa:16:1: the block of item 'A' is not closed\n", ""},
        {"item \"c d\" {}", "", "item A {\n    item \"c d\" {}\n}\n"},
        {"item c", "1001 A.tfa:14:11: expected '{', found the end of the line\n", ""},
        {"number = 1 }", "1001 A.tfa:14:16: expected ',' or the end of the line, found '}'\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Make(before + "item A {\n    " + c.line + "\n}\n");
        Database db;
        bool opened = db.Open(dir);
        std::string saved;
        // The forced save runs only after a successful open. It is refused where unknown content
        // was skipped, and "saved" then stays empty, as those cases expect.
        if (opened && db.manager.FastSave(true, false)) {
            std::string a = Unit("A");
            // B and P are written before A and are the same in every case, so only the part from A
            // onwards is compared.
            saved = a.substr(a.find("item A {"));
        }
        // The messages are read after the save, so whatever the open or the save reports is part
        // of the comparison.
        EXPECT_EQ(db.recorder.All(), c.messages);
        EXPECT_EQ(saved, c.saved);
        // Every case uses the same directory, so it is emptied and removed before Make builds the
        // next one.
        JbFileSystem::EmptyDirectory(dir);
        JbFileSystem::RemoveDirectory(dir);
    }
}

TEST_F(TextFormat, PathsAlikeInTheirFirstAndLastBytesKeepTheirOwnTargets) {
    // The reader remembers the path of a line by its first and last eight bytes and its size: paths alike in
    // those, and apart only in between, must each lead to their own entity, whatever their order.
    Make("item \"left-end-1-right-end\" {}\nitem \"left-end-2-right-end\" {}\n"
         "item A {\n    type = &item:\"left-end-1-right-end\"\n}\n"
         "item B {\n    type = &item:\"left-end-2-right-end\"\n}\n"
         "item C {\n    type = &item:\"left-end-1-right-end\"\n}\n"
         "item D {\n    type = &item:\"left-end-2-right-end\"\n}\n");
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    for (const auto& [name, target] :
         {std::pair{"A", "left-end-1-right-end"}, std::pair{"B", "left-end-2-right-end"},
          std::pair{"C", "left-end-1-right-end"}, std::pair{"D", "left-end-2-right-end"}}) {
        JbConstAttributePtr type = db.Top("item", name)->ConstAttribute(S("type"));
        ASSERT_TRUE(type) << name;
        // The target is looked up by its name and compared by address, which does not depend on
        // how the reader remembered the path.
        EXPECT_EQ(type->EntityAt(0), db.Top("item", target).get()) << name;
    }
}
