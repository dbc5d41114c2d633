/*
 * Saves small throwaway projects and checks what ends up on disk, either as raw bytes or by
 * reading them with a fresh database. Make lays out the schema, the description and the units A
 * and B; a Database opens them, is edited through its entities and saves. JbFileSystem counts file
 * operations as checkpoints, and a fault can be armed for the n-th of them. That count and fault
 * belong to no Database, so a test arms the fault after its preparations and resets it before it
 * looks at the result. Tests that loop over n put the old project back by hand between rounds.
 */
#include "fixture.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ormtest;

namespace {

// Both texts must be exactly what a save produces, since tests compare saved files with them byte
// for byte.
const char* const oldA = "item One {\n    number = 1\n}\n";
const char* const oldB = "item Two {\n    number = 2\n}\n";

// Changes both units and adds a third, so that a save writes several files.
void Change(Database& db) {
    // State recognises the new project by these values, 10 and 20, together with the entity Three;
    // change them in both places.
    db.Top("item", "One")->Attribute(S("number"))->SetLong(0, 10);
    db.Top("item", "Two")->Attribute(S("number"))->SetLong(0, 20);
    JbUnit* c = db.manager.AddUnit(S("C"));
    // A failed ASSERT leaves only this function, not the test that called it.
    ASSERT_TRUE(c);
    JbEntityPtr three = db.manager.AddEntity({S("item"), S("Three")});
    // An added entity belongs to the unknown unit at first; this moves it to C, so that C has text
    // of its own to write.
    three->RecursiveSetToUnit(c, true);
}

// "old" or "new" when the project on disk is one of them, whole; a description of the mix otherwise.
std::string State(const std::string& dir) {
    Database db;
    // Opening is more than a look: it completes a save whose commit record lies in the working
    // directory, so State may itself bring the files from old to new.
    if (!db.Open(dir))
        return "does not open: " + db.recorder.All();
    // Zero belongs to neither project, so a value that stays unread shows up as a mix.
    std::int32_t one = 0, two = 0;
    db.Top("item", "One")->ConstAttribute(S("number"))->GetLong(0, one);
    db.Top("item", "Two")->ConstAttribute(S("number"))->GetLong(0, two);
    bool three = static_cast<bool>(db.Top("item", "Three"));
    if (one == 1 && two == 2 && !three)
        return "old";
    if (one == 10 && two == 20 && three)
        return "new";
    // With A written and B not, for example, this gives "mixed: 10 2 0".
    return "mixed: " + std::to_string(one) + " " + std::to_string(two) + " " + std::to_string(three);
}

// The staged files that lie in the working directory, each followed by a space.
std::string StagedFiles(const std::string& dir) {
    std::vector<JbFileSystem::DirectoryEntry> entries;
    // The working directory is a sibling of the project, not a part of it: ".../project" has
    // ".../project@work".
    JbFileSystem::ListDirectory(dir + "@work", entries);
    std::string staged;
    // With position 0, rfind can match only at the start of the name, so this tests for a prefix
    // and passes over the commit record.
    for (const JbFileSystem::DirectoryEntry& e : entries)
        if (e.name.rfind("@stage.", 0) == 0)
            staged += e.name + " ";
    return staged;
}

} // namespace

using Saving = Project;

TEST_F(Saving, WritesOnlyTheUnitsWhoseTextChanged) {
    Make(oldA, oldB);
    Database db;
    ASSERT_TRUE(db.Open(dir));
    db.Top("item", "One")->Attribute(S("number"))->SetLong(0, 1); // the same value: the text does not change
    // Drops the count so far, so that what follows counts the save alone.
    JbFileSystem::ResetCheckpoints();
    ASSERT_TRUE(db.Save()) << db.recorder.All();
    // No checkpoint at all means that the description was left alone too, not only the units.
    EXPECT_EQ(JbFileSystem::CheckpointsPassed(), 0u);
    db.Top("item", "Two")->Attribute(S("number"))->SetLong(0, 3);
    ASSERT_TRUE(db.Save()) << db.recorder.All();
    EXPECT_EQ(Unit("A"), oldA);
    EXPECT_EQ(Unit("B"), "item Two {\n    number = 3\n}\n");
}

// A unit whose text comes back to the bytes of its file is not written again: neither after edits that cancel
// out, nor in a new place where a copy of the project lies, nor when its file changed behind the database.
TEST_F(Saving, AUnitIsWrittenOnlyWhereItsFileHoldsOtherBytes) {
    struct Case {
        const char* name;
        bool moveToCopy;     // save under a new path that holds a copy of the project
        const char* changed; // what A.tfa is made to hold before the save; null to leave it
        bool written;
    };
    const Case cases[] = {
        {"edited back", false, nullptr, false},
        {"moved to a copy", true, nullptr, false},
        {"file changed behind the database", false, "item One {\n    number = 7\n}\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index comes from the distance to the start of the array, giving case0, case1 and
        // case2, so no case sees the files of another.
        dir = temp.Path() + "/case" + std::to_string(&c - cases);
        Make(oldA, oldB);
        Database db;
        ASSERT_TRUE(db.Open(dir));
        JbAttributePtr number = db.Top("item", "One")->Attribute(S("number"));
        // Goes from 1 to 5 and back to 1, so the attribute has been set although the unit's text
        // ends up as its file has it.
        number->SetLong(0, 5);
        number->SetLong(0, 1);
        std::string place = dir;
        if (c.moveToCopy) {
            place = dir + "-copy";
            ASSERT_TRUE(JbFileSystem::MakeDirectory(place));
            for (const char* file : {"@Schema.tfa", "@ProDat.tfa", "A.tfa", "B.tfa"})
                WriteFile(place + "/" + file, ReadFile(dir + "/" + file));
            // From here on the database saves to the copy, whose files already hold the same
            // bytes.
            ASSERT_TRUE(db.description.ProjectPath(place));
        }
        if (c.changed)
            WriteFile(dir + "/A.tfa", c.changed);
        JbFileSystem::ResetCheckpoints();
        ASSERT_TRUE(db.manager.FastSave(false, false)) << db.recorder.All();
        EXPECT_EQ(JbFileSystem::CheckpointsPassed() > 0, c.written);
        // In the last case the file held 7 before the save, so this shows that the database's text
        // replaces what was put there behind its back.
        EXPECT_EQ(ReadFile(place + "/A.tfa"), oldA);
    }
}

TEST_F(Saving, FailingAnyFileOperationLeavesTheOldProjectOrTheNew) {
    Make(oldA, oldB);
    // Counted on a copy, so that the project in dir is still the old one when the first round
    // starts.
    std::uint64_t operations = 0;
    {
        // Count the operations of one whole save.
        TempDir t;
        std::string probe = t.Path() + "/project";
        ASSERT_TRUE(JbFileSystem::MakeDirectory(probe));
        for (const char* f : {"@Schema.tfa", "@ProDat.tfa", "A.tfa", "B.tfa"})
            WriteFile(probe + "/" + f, ReadFile(dir + "/" + f));
        Database db;
        ASSERT_TRUE(db.Open(probe));
        Change(db);
        JbFileSystem::ResetCheckpoints();
        ASSERT_TRUE(db.Save()) << db.recorder.All();
        operations = JbFileSystem::CheckpointsPassed();
        EXPECT_EQ(State(probe), "new");
    }
    // Without a lower bound the loop below could run few rounds or none and still pass.
    ASSERT_GT(operations, 8u);
    for (std::uint64_t n = 1; n <= operations; ++n) {
        // Each round needs the old project to start from; a restore that went wrong would
        // otherwise be blamed on the fault.
        std::string before = State(dir);
        ASSERT_EQ(before, "old") << "before failing operation " << n;
        {
            Database db;
            ASSERT_TRUE(db.Open(dir));
            Change(db);
            // Armed only after opening and editing, so that the fault is meant for the save.
            JbFileSystem::InjectFault(n, JbFileSystem::Fault::fail);
            bool saved = db.Save();
            // Must come before State, whose own opening could otherwise run into the fault.
            JbFileSystem::ResetCheckpoints();
            std::string after = State(dir);
            // A step that has a way around (staging beside the files when the working directory cannot be
            // made) may still succeed; then the new project is there.
            if (saved)
                EXPECT_EQ(after, "new") << "operation " << n;
            else
                EXPECT_TRUE(after == "old" || after == "new") << "operation " << n << ": " << after;
            // After a mere failure, a later save succeeds.
            ASSERT_TRUE(db.Save()) << "operation " << n << ": " << db.recorder.All();
            EXPECT_EQ(State(dir), "new") << "operation " << n;
        }
        // Back to the old project for the next round.
        WriteFile(dir + "/A.tfa", oldA);
        WriteFile(dir + "/B.tfa", oldB);
        // The description must list only A and B again, as the save has added C to it.
        WriteFile(dir + "/@ProDat.tfa", "@unit A {\n}\n@unit B {\n}\n");
        JbFileSystem::RemoveFile(dir + "/C.tfa");
    }
}

// Every injected fault fails with EIO; what the clean-up after it runs into must not stand in for it. A save
// that cannot stage its files takes back every one it staged, the one it failed on as well.
TEST_F(Saving, AFailedSaveReportsTheOperationThatFailed) {
    Make(oldA, oldB);
    // The two counters prove that the loop really reached these kinds of failure; the checks made
    // inside it would otherwise pass by never running.
    std::uint32_t recordingFailures = 0;
    std::uint32_t stagingFailures = 0;
    // The loop finds its own end: if a save has 12 operations, round 13 passes only 12
    // checkpoints, the fault has not struck, and it stops.
    for (std::uint64_t n = 1;; ++n) {
        Database db;
        ASSERT_TRUE(db.Open(dir));
        Change(db);
        JbFileSystem::InjectFault(n, JbFileSystem::Fault::fail);
        bool saved = db.Save();
        // Read before the reset, which clears the count.
        const bool struck = JbFileSystem::CheckpointsPassed() >= n;
        JbFileSystem::ResetCheckpoints();
        if (!struck)
            break;
        const std::string report = db.recorder.All();
        // A save may get around the fault and succeed; only one that fails has to name the error.
        if (!saved) {
            EXPECT_NE(report.find(std::strerror(EIO)), std::string::npos) << "operation " << n << ": " << report;
        }
        if (report.find("cannot record the save") != std::string::npos)
            ++recordingFailures;
        if (report.find("cannot stage") != std::string::npos) {
            ++stagingFailures;
            // Looked at before the second save, which stages files of its own.
            EXPECT_EQ(StagedFiles(dir), "") << "operation " << n;
        }
        ASSERT_TRUE(db.Save()) << db.recorder.All();
        WriteFile(dir + "/A.tfa", oldA);
        WriteFile(dir + "/B.tfa", oldB);
        WriteFile(dir + "/@ProDat.tfa", "@unit A {\n}\n@unit B {\n}\n");
        JbFileSystem::RemoveFile(dir + "/C.tfa");
    }
    EXPECT_GE(recordingFailures, 3u);
    // Change alters A and B and adds C: three files with two ways to fail each make at least six.
    EXPECT_GE(stagingFailures, 6u) << "each staged file fails to be created and to be synced";
}

// The kill ends the whole process, so each save runs in a forked child, and the parent then judges
// what it left on disk.
TEST_F(Saving, AKillAtAnyPointLeavesTheOldProjectOrTheNew) {
    Make(oldA, oldB);
    for (std::uint64_t n = 1;; ++n) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Database db;
            // _exit skips exit handlers and the flushing of buffers inherited from the parent. The
            // codes 2 and 1 tell a failed opening and a failed save apart from a kill, and both
            // fail the check for 137 below.
            if (!db.Open(dir))
                _exit(2);
            Change(db);
            JbFileSystem::InjectFault(n, JbFileSystem::Fault::kill);
            _exit(db.Save() ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The kill has to show as an exit status, not as death by a signal.
        ASSERT_TRUE(WIFEXITED(status));
        std::string after = State(dir);
        // Zero means that the save finished before reaching operation n, so every earlier point
        // has been tried and the loop is done.
        if (WEXITSTATUS(status) == 0) {
            EXPECT_EQ(after, "new") << "the save ran to its end before operation " << n;
            break;
        }
        ASSERT_EQ(WEXITSTATUS(status), 137) << "operation " << n;
        EXPECT_TRUE(after == "old" || after == "new") << "killed at operation " << n << ": " << after;
        WriteFile(dir + "/A.tfa", oldA);
        WriteFile(dir + "/B.tfa", oldB);
        WriteFile(dir + "/@ProDat.tfa", "@unit A {\n}\n@unit B {\n}\n");
        JbFileSystem::RemoveFile(dir + "/C.tfa");
        // Keeps the loop finite should no child ever finish its save.
        ASSERT_LT(n, 100u);
    }
}

TEST_F(Saving, ARefusedSaveSaysSoAndWritesNothing) {
    Make(oldA, oldB);
    ASSERT_EQ(chmod((dir + "/B.tfa").c_str(), 0444), 0);
    Database db;
    ASSERT_TRUE(db.Open(dir));
    EXPECT_TRUE(db.manager.Unit(S("B"))->IsReadOnly());
    db.Top("item", "One")->Attribute(S("number"))->SetLong(0, 5);
    db.Top("item", "Two")->Attribute(S("number"))->SetLong(0, 6);
    // Forgets the messages from opening, so that the one looked for below must come from the save.
    db.recorder.messages.clear();
    EXPECT_FALSE(db.Save());
    EXPECT_NE(db.recorder.All().find("'B' is read-only"), std::string::npos) << db.recorder.All();
    // A is writable and was changed, yet it keeps its old text: one read-only unit among the
    // changed ones holds back the whole save.
    EXPECT_EQ(Unit("A"), oldA);
    EXPECT_EQ(Unit("B"), oldB);
    chmod((dir + "/B.tfa").c_str(), 0644);

    Database never;
    EXPECT_FALSE(never.manager.FastSave(false, false)) << "units that were never opened are not saved";
}

TEST_F(Saving, DefinedEntitiesOfTheUnknownUnitComeBackThere) {
    Make(oldA, oldB);
    {
        Database db;
        ASSERT_TRUE(db.Open(dir));
        // No unit is given, so the entity stays in the unknown unit; the second database then
        // knows of it only from disk.
        JbEntityPtr loose = db.manager.AddEntity({S("item"), S("Loose")});
        EXPECT_EQ(loose->DefaultUnit(), db.manager.UnknownUnit());
        ASSERT_TRUE(db.Save()) << db.recorder.All();
    }
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    JbEntityPtr loose = db.Top("item", "Loose");
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->DefaultUnit(), db.manager.UnknownUnit());
}

TEST_F(Saving, SavingUnderANewPathWritesEveryUnitThere) {
    Make(oldA, oldB);
    Database db;
    ASSERT_TRUE(db.Open(dir));
    std::string moved = temp.Path() + "/moved";
    ASSERT_TRUE(JbFileSystem::MakeDirectory(moved));
    // Only the schema is put in the new place. Nothing was edited, but with no unit files there
    // the save has to write both, unlike a move to a full copy.
    WriteFile(moved + "/@Schema.tfa", schemaText);
    EXPECT_EQ(db.manager.Name().Str(), dir) << "the root's name holds the project's path";
    ASSERT_TRUE(db.description.ProjectPath(moved));
    EXPECT_EQ(db.manager.Name().Str(), moved);
    ASSERT_TRUE(db.Save()) << db.recorder.All();
    EXPECT_EQ(ReadFile(moved + "/A.tfa"), oldA);
    EXPECT_EQ(ReadFile(moved + "/B.tfa"), oldB);
    EXPECT_EQ(State(moved), "old");
    JbFileSystem::EmptyDirectory(moved);
    JbFileSystem::RemoveDirectory(moved);
    // The working directory lies beside the new path, so emptying that path does not reach it.
    JbFileSystem::EmptyDirectory(moved + "@work");
    JbFileSystem::RemoveDirectory(moved + "@work");
}

TEST_F(Saving, UpdateUnitsAndSplitFilesAreUnitsOfTheirOwn) {
    // The two entries are written differently: updates gives a unit name, A2 for the file A2.tfa,
    // while splits gives a file name with its ending.
    Make(oldA, oldB, "@unit A {\n    updates = \"A2\"\n    splits = \"A-more.tfa\"\n}\n@unit B {\n}\n");
    WriteFile(dir + "/A2.tfa", "item Update {\n    number = 3\n}\n");
    WriteFile(dir + "/A-more.tfa", "item More {}\n");
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    JbUnit* a = db.manager.Unit(S("A"));
    ASSERT_TRUE(a && a->NextSplitUnit() && a->UpdateUnit());
    EXPECT_EQ(a->NextSplitUnit()->FileName(), "A-more.tfa");
    EXPECT_EQ(a->UpdateUnit()->Name(), S("A2"));
    EXPECT_EQ(db.Top("item", "Update")->DefaultUnit(), a->UpdateUnit());
    EXPECT_EQ(db.Top("item", "More")->DefaultUnit(), a->NextSplitUnit());
    // Only the entity in A2 changes, so A and its split file must keep their bytes although they
    // are tied to it.
    db.Top("item", "Update")->Attribute(S("number"))->SetLong(0, 4);
    ASSERT_TRUE(db.Save()) << db.recorder.All();
    EXPECT_EQ(ReadFile(dir + "/A2.tfa"), "item Update {\n    number = 4\n}\n");
    EXPECT_EQ(Unit("A"), oldA);
    EXPECT_EQ(ReadFile(dir + "/A-more.tfa"), "item More {}\n");
}

// A template and the children that another unit holds are written by the path of their entity, in the units of
// those that use them: renaming or removing the entity changes those units too.
TEST_F(Saving, RenamingOrRemovingAnEntityRewritesTheUnitsThatWriteItsPath) {
    // T and G live in unit A, while B refers to both by path, once as a template and once as the
    // parent of child. An edit in A therefore has to reach B's text.
    const char* const a = "item T {\n    number = 1\n}\ngroup G {}\n";
    const char* const b = "item U {\n    @template = &item:T\n}\nin &group:G {\n    item child {}\n}\n";
    struct Case {
        const char* what;
        // Plain function pointers suffice because the lambdas below capture nothing.
        void (*edit)(Database&);
        void (*expect)(Database&);
    };
    const Case cases[] = {
        {"renaming the template", [](Database& db) { ASSERT_TRUE(db.Top("item", "T")->Rename(S("T2"))); },
         [](Database& db) {
             JbEntityPtr u = db.Top("item", "U");
             ASSERT_TRUE(u);
             EXPECT_EQ(u->Base(), db.Top("item", "T2").get());
             std::int32_t number = 0;
             // U has no number of its own, so reading 1 shows that the value still comes through
             // the renamed template.
             EXPECT_TRUE(u->ConstAttribute(S("number")) && u->ConstAttribute(S("number"))->GetLong(0, number));
             EXPECT_EQ(number, 1);
         }},
        {"renaming the parent", [](Database& db) { ASSERT_TRUE(db.Top("group", "G")->Rename(S("G2"))); },
         [](Database& db) {
             ASSERT_TRUE(db.Top("group", "G2"));
             EXPECT_TRUE(db.Top("group", "G2")->Entity({S("item"), S("child")}));
             // Had B kept its old path, it would still speak of G.
             EXPECT_FALSE(db.manager.AnyEntity({S("group"), S("G")}));
         }},
        {"undoing a renaming that was saved",
         [](Database& db) {
             JbEntityPtr g = db.Top("group", "G");
             g->EnableUndo();
             ASSERT_TRUE(g->Rename(S("G2")));
             // This save puts G2 on disk, and the one in the loop follows the undo, so both units
             // have to be written back to G.
             ASSERT_TRUE(db.Save()) << db.recorder.All();
             g->Undo();
         },
         [](Database& db) {
             ASSERT_TRUE(db.Top("group", "G"));
             EXPECT_TRUE(db.Top("group", "G")->Entity({S("item"), S("child")}));
             EXPECT_FALSE(db.manager.AnyEntity({S("group"), S("G2")}));
         }},
        {"removing the parent",
         [](Database& db) {
             ASSERT_TRUE(db.manager.RemoveEntity({S("group"), S("G")}));
         },
         [](Database& db) {
             // The block in B that names G must be gone as well, not only the group in A.
             EXPECT_FALSE(db.manager.AnyEntity({S("group"), S("G")}));
         }},
    };
    for (const Case& c : cases) {
        Make(a, b);
        {
            Database db;
            ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
            c.edit(db);
            ASSERT_TRUE(db.Save()) << db.recorder.All();
        }
        Database db;
        ASSERT_TRUE(db.Open(dir)) << c.what << "\n" << db.recorder.All();
        SCOPED_TRACE(c.what);
        c.expect(db);
        // The cases share one directory, so it is cleared away before the next Make.
        JbFileSystem::EmptyDirectory(dir);
        JbFileSystem::RemoveDirectory(dir);
    }
}

// A save that does not go through, refused or failed wherever it stops, still finds the units whose texts came
// back to their files' bytes saved, as one that went through; a changed unit stays to be saved.
TEST_F(Saving, ASaveThatStopsFindsTheUnchangedUnitsSavedAllTheSame) {
    enum class Stop { readOnlyUnit, readOnlyDescription, interruptedSave, failedStage };
    const Stop stops[] = {Stop::readOnlyUnit, Stop::readOnlyDescription, Stop::interruptedSave, Stop::failedStage};
    for (const Stop stop : stops) {
        SCOPED_TRACE(static_cast<int>(stop));
        dir = temp.Path() + "/case" + std::to_string(static_cast<int>(stop));
        Make(oldA, oldB);
        const std::string work = dir + "@work";
        // Made beforehand so that the first operation of the save is not the making of this
        // directory, which a save can get around.
        ASSERT_TRUE(JbFileSystem::MakeDirectory(work));
        if (stop == Stop::readOnlyUnit) {
            ASSERT_EQ(chmod((dir + "/B.tfa").c_str(), 0444), 0);
        }
        if (stop == Stop::readOnlyDescription) {
            ASSERT_EQ(chmod((dir + "/@ProDat.tfa").c_str(), 0444), 0);
        }
        Database db;
        ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
        // The unit staged first changes where a stage fails, so that the one after it is not staged at all.
        const char* const same = stop == Stop::failedStage ? "Two" : "One";
        const char* const changed = stop == Stop::failedStage ? "One" : "Two";
        JbAttributePtr number = db.Top("item", same)->Attribute(S("number"));
        std::int32_t was = 0;
        number->GetLong(0, was);
        number->SetLong(0, 5);
        number->SetLong(0, was);
        db.Top("item", changed)->Attribute(S("number"))->SetLong(0, 6);
        if (stop == Stop::readOnlyDescription) {
            // A new unit changes the description, and it is the read-only description that then
            // stops the save.
            ASSERT_TRUE(db.manager.AddUnit(S("C")));
        }
        if (stop == Stop::interruptedSave) {
            // Written after opening, since opening would complete the save at once. The staged
            // text equals A's file, so completing it would not alter A.
            WriteFile(work + "/@stage.A.tfa", oldA);
            WriteFile(work + "/@commit", "@stage.A.tfa\tA.tfa\nend\n");
        }
        // Operation 1 is part of completing the earlier save in one case, and of staging the
        // changed unit in the other.
        if (stop == Stop::interruptedSave || stop == Stop::failedStage)
            JbFileSystem::InjectFault(1, JbFileSystem::Fault::fail);
        EXPECT_FALSE(db.Save());
        JbFileSystem::ResetCheckpoints();
        // This unit went to 5 and back, so it counts as saved although the save returned false.
        EXPECT_FALSE(db.Top("item", same)->DefaultUnit()->IsDirty());
        EXPECT_TRUE(db.Top("item", changed)->DefaultUnit()->IsDirty());
        EXPECT_EQ(Unit("A"), oldA);
        EXPECT_EQ(Unit("B"), oldB);
        chmod((dir + "/B.tfa").c_str(), 0644);
        chmod((dir + "/@ProDat.tfa").c_str(), 0644);
    }
}

TEST_F(Saving, AWriteProtectedDescriptionIsNotReplaced) {
    Make(oldA, oldB);
    const std::string description = ReadFile(dir + "/@ProDat.tfa");
    ASSERT_EQ(chmod((dir + "/@ProDat.tfa").c_str(), 0444), 0);
    Database db;
    ASSERT_TRUE(db.Open(dir));
    EXPECT_TRUE(db.manager.GetProDat()->IsReadOnly());
    // The new unit needs an entry in the description, which cannot be written.
    ASSERT_TRUE(db.manager.AddUnit(S("C")));
    db.recorder.messages.clear();
    EXPECT_FALSE(db.Save());
    EXPECT_NE(db.recorder.All().find("read-only"), std::string::npos) << db.recorder.All();
    EXPECT_EQ(ReadFile(dir + "/@ProDat.tfa"), description);
    // The refusal comes before any unit file is created, so no C.tfa is left that the description
    // does not list.
    EXPECT_FALSE(JbFileSystem::Exists(dir + "/C.tfa"));
    chmod((dir + "/@ProDat.tfa").c_str(), 0644);
}

TEST_F(Saving, ANewUnitTakesNoFileThatAnotherUnitHas) {
    // Unit A keeps its text in Y.tfa, so the file name Y is taken although no unit is called that.
    Make(oldA, oldB, "@unit A {\n    file = \"Y.tfa\"\n}\n@unit B {\n}\n");
    WriteFile(dir + "/Y.tfa", oldA);
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    // The lower-case y is refused too, as it would be the same file where the file system ignores
    // case.
    for (const char* taken : {"Y", "y", "A", "B"})
        EXPECT_FALSE(db.manager.AddUnit(S(taken))) << taken;
    ASSERT_TRUE(db.manager.AddUnit(S("Z")));
    ASSERT_TRUE(db.Save()) << db.recorder.All();
    EXPECT_EQ(Unit("Y"), oldA);
    Database again;
    EXPECT_TRUE(again.Open(dir)) << again.recorder.All();
}

TEST_F(Saving, AnInterruptedSaveThatCannotBeCompletedSaysSo) {
    Make(oldA, oldB);
    const std::string work = dir + "@work";
    ASSERT_TRUE(JbFileSystem::MakeDirectory(work));
    // The staged text has 10 where A's file has 1, so it can be seen whether the save was
    // completed.
    WriteFile(work + "/@stage.A.tfa", "item One {\n    number = 10\n}\n");
    // The commit record pairs a staged file with its target, separated by a tab, and closes with
    // an end line.
    WriteFile(work + "/@commit", "@stage.A.tfa\tA.tfa\nend\n");
    {
        Database db;
        // Armed before opening here, because it is opening that completes the interrupted save.
        JbFileSystem::InjectFault(1, JbFileSystem::Fault::fail);
        EXPECT_FALSE(db.Open(dir));
        JbFileSystem::ResetCheckpoints();
        EXPECT_NE(db.recorder.All().find("interrupted save"), std::string::npos) << db.recorder.All();
        EXPECT_NE(db.recorder.All().find("@stage.A.tfa"), std::string::npos) << db.recorder.All();
    }
    // The failed attempt must leave the record and the staged file in place, or this second
    // opening would have nothing to complete.
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    EXPECT_EQ(Unit("A"), "item One {\n    number = 10\n}\n");
}

TEST_F(Saving, RenamingATemplateLeavesUnitsThatDoNotUseItAlone) {
    const char* const b = "item Other {\n    colour = 1\n}\n"; // unfitting, so it must not be rewritten
    Make("item T {\n    number = 1\n}\nitem V {\n    @template = &item:T\n}\n", b);
    {
        Database db;
        ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
        // Makes sure that B really is unfitting, without which its unchanged text would prove
        // less.
        ASSERT_TRUE(db.manager.Unit(S("B"))->Flags() & JbUnit::flagUnfit);
        ASSERT_TRUE(db.Top("item", "T")->Rename(S("T2")));
        ASSERT_TRUE(db.Save()) << db.recorder.All();
    }
    EXPECT_EQ(Unit("A"), "item T2 {\n    number = 1\n}\nitem V {\n    @template = &item:T2\n}\n");
    EXPECT_EQ(Unit("B"), b);
}

namespace {

// Removes the entity Two of unit B when the save tells that it writes unit A.
struct RemovingMonitor : JbMonitor {
    // Null once the removal has been made, which is also how the test learns that it happened.
    JbEntityManager* manager = nullptr;
    void UnitStarted(const std::string& unit, bool writing) override {
        // The pointer is cleared before the removal is called, so the entity is removed once even
        // if the monitor is told of A again.
        if (writing && unit == "A" && manager)
            std::exchange(manager, nullptr)->RemoveEntity({S("item"), S("Two")});
    }
};

} // namespace

// The texts are those of the database as the save found it, also where the monitor changes it in between.
TEST_F(Saving, WhatTheMonitorChangesWhileTheSaveWritesIsNotInItsTexts) {
    Make(oldA, oldB);
    Database db;
    ASSERT_TRUE(db.Open(dir));
    db.Top("item", "One")->Attribute(S("number"))->SetLong(0, 10);
    // Both units are changed, so B is still among those to be written when Two disappears.
    db.Top("item", "Two")->Attribute(S("number"))->SetLong(0, 20);
    RemovingMonitor monitor;
    monitor.manager = &db.manager;
    db.manager.SetMonitor(&monitor);
    ASSERT_TRUE(db.Save()) << db.recorder.All();
    // The monitor is destroyed before the database, which must not keep a pointer to it.
    db.manager.SetMonitor(nullptr);
    EXPECT_FALSE(monitor.manager) << "the monitor heard of unit A";
    EXPECT_EQ(Unit("A"), "item One {\n    number = 10\n}\n");
    // Two has left the database by now, yet B's file has it with its new value, 20.
    EXPECT_EQ(Unit("B"), "item Two {\n    number = 20\n}\n");
}
