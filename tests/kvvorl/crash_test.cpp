// A process killed while it saves: at every step of two saves with backups in a row, and at random moments of
// them, and at every step of a SaveAs. Whenever it dies, the project opens whole, as it was before the save that
// was cut off or as that save left it, and can be saved again; its backups and a new project are whole or absent.

#include "support/files.h"
#include "support/project.h"
#include "vorl/vorl.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace vorltest;

namespace {

namespace fs = JbFileSystem;

/// Everything the project holds: each top-level entity in its file form with the unit it is stored in, sorted;
/// a text in angle brackets when the project does not open.
std::string Content(const std::string& path) {
    Recorder recorder;
    KvManager manager(&recorder);
    if (!manager.Open(path, false, false, true))
        return "<cannot open> " + recorder.All();
    std::vector<std::string> texts;
    const JbEntity& root = manager.GetJbManager();
    for (auto it = root.EntityOrderedBegin(); it != root.EntityOrderedEnd(); ++it) {
        if ((*it)->IsUndefined())
            continue;
        std::string text = "in " + (*it)->DefaultUnit()->Name().Str() + ":\n";
        (*it)->Write2TOFA(text);
        texts.push_back(std::move(text));
    }
    std::sort(texts.begin(), texts.end());
    std::string all;
    for (const std::string& text : texts)
        all += text;
    return all;
}

KvOnline Online(KvManager& manager, const char* name) {
    JbEntityPtr e = manager.GetJbManager().Entity({KvVorl::online, S(name)});
    if (!e)
        throw std::runtime_error(std::string("no ") + name);
    return KvOnline(e);
}

/// The first save changes a unit, removes an entity from it and adds a unit, so that the description changes
/// too; the second renames an entity and changes the new unit.
void FirstEdit(KvManager& manager) {
    Online(manager, "Speed").SetMlString(KvVorl::description, "engine speed, filtered", 0);
    JbEntityPtr torque = manager.GetJbManager().Entity({KvVorl::online, S("Torque")});
    KvRoot handle(torque);
    if (!KvTransaction::Delete(handle, false))
        throw std::runtime_error("cannot delete Torque");
    JbEntityPtr wheel = manager.GetJbManager().AddEntity({KvVorl::online, S("Wheel")});
    wheel->RecursiveSetToUnit(manager.GetJbManager().AddUnit(S("Chassis")), false);
    KvOnline(wheel).SetMlString(KvVorl::description, "wheel speed", 0);
}

void SecondEdit(KvManager& manager) {
    KvRoot speed = Online(manager, "Speed");
    if (!KvTransaction::Rename(speed, S("EngineSpeed")))
        throw std::runtime_error("cannot rename Speed");
    Online(manager, "Wheel").SetMlString(KvVorl::description, "front wheel speed", 0);
}

class KilledSave : public ::testing::Test {
protected:
    TempDir temp;
    std::string pristine = temp.Path() + "/pristine";
    std::string path = temp.Path() + "/project";
    std::string before, afterFirst, afterSecond;
    std::uint64_t firstSteps = 0, secondSteps = 0; // the second with the end of the work
    std::chrono::microseconds duration{0};

    void SetUp() override {
        Recorder recorder;
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.New(pristine, false, false, true)) << recorder.All();
        JbUnit* engine = manager.GetJbManager().AddUnit(S("Engine"));
        for (const char* name : {"Speed", "Torque"}) {
            JbEntityPtr e = manager.GetJbManager().AddEntity({KvVorl::online, S(name)});
            e->RecursiveSetToUnit(engine, false);
            KvOnline(e).SetMlString(KvVorl::description, std::string("engine ") + name, 0);
        }
        manager.GetJbManager().AddEntity({KvVorl::online, S("Unplaced")}); // in the unknown unit
        ASSERT_TRUE(manager.Save()) << recorder.All();
        manager.Exit();

        // What the two saves leave, how many steps each takes and how long both take, uncut.
        Reset();
        before = Content(path);
        auto saver = std::make_unique<KvManager>(&recorder);
        ASSERT_TRUE(saver->Open(path)) << recorder.All();
        auto start = std::chrono::steady_clock::now();
        FirstEdit(*saver);
        fs::ResetCheckpoints();
        ASSERT_TRUE(saver->UserSave()) << recorder.All();
        firstSteps = fs::CheckpointsPassed();
        auto first = std::chrono::steady_clock::now() - start;
        afterFirst = Content(path);
        start = std::chrono::steady_clock::now();
        SecondEdit(*saver);
        fs::ResetCheckpoints();
        ASSERT_TRUE(saver->UserSave()) << recorder.All();
        secondSteps = fs::CheckpointsPassed();
        // The end of the work and the release of the lock are steps of the second save too.
        fs::ResetCheckpoints();
        saver->Exit();
        saver.reset();
        secondSteps += fs::CheckpointsPassed();
        duration =
            std::chrono::duration_cast<std::chrono::microseconds>(first + std::chrono::steady_clock::now() - start);
        afterSecond = Content(path);
        ASSERT_NE(before, afterFirst);
        ASSERT_NE(afterFirst, afterSecond);
        ASSERT_EQ(before.find("<cannot open>"), std::string::npos) << before;
    }

    static void RemoveTree(const std::string& directory) {
        if (fs::IsDirectory(directory)) {
            fs::EmptyDirectory(directory);
            fs::RemoveDirectory(directory);
        }
    }

    /// The project as it was before either save, without working directory or backups.
    void Reset() {
        for (const char* suffix : {"", "@work", "@backup", "@backup@old"})
            RemoveTree(path + suffix);
        if (!KvManager::_CopyDir(pristine, path, nullptr))
            throw std::runtime_error("cannot copy the project");
    }

    /// The life of the process that is killed: it opens the project under its lock, edits and saves twice, and
    /// ends its work on the directory.
    /// `ready` (when given) is written once the project is open and the first edit done.
    int EditAndSave(std::uint64_t killAt, int ready) {
        Recorder recorder;
        KvManager manager(&recorder);
        if (!manager.Open(path))
            return 2;
        FirstEdit(manager);
        if (ready >= 0 && write(ready, "x", 1) != 1)
            return 3;
        if (killAt > 0)
            fs::InjectFault(killAt, fs::Fault::kill);
        if (!manager.UserSave())
            return 4;
        SecondEdit(manager);
        if (!manager.UserSave())
            return 5;
        manager.Exit();
        return 0;
    }

    /// After a kill: the project opens whole in one of the states allowed, and takes a further save.
    void ExpectWhole(const std::vector<const std::string*>& allowed, const std::string& when) {
        const std::string now = Content(path);
        bool known = std::any_of(allowed.begin(), allowed.end(), [&](const std::string* s) { return *s == now; });
        ASSERT_TRUE(known) << when << ", the project holds:\n" << now;
        // A backup is whole or absent, and the project as it was before the saves is kept in one place or another.
        bool kept = now == before;
        for (const char* suffix : {"@backup", "@backup@old"}) {
            if (!fs::Exists(path + suffix))
                continue;
            const std::string backup = Content(path + suffix);
            EXPECT_TRUE(backup == before || backup == afterFirst) << when << ", " << suffix << " holds:\n" << backup;
            kept = kept || backup == before;
        }
        EXPECT_TRUE(kept) << when;
        Recorder recorder;
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.Open(path)) << when << ": " << recorder.All();
        JbEntityPtr wheel = manager.GetJbManager().AddEntity({KvVorl::online, S("Rear")});
        ASSERT_TRUE(wheel);
        ASSERT_TRUE(manager.UserSave()) << when << ": " << recorder.All();
        manager.Exit();
        EXPECT_NE(Content(path).find("online Rear"), std::string::npos) << when;
    }
};

TEST_F(KilledSave, AtEveryStepOfTwoSavesTheProjectOpensAsBeforeOrAfterTheSaveCutOff) {
    ASSERT_GT(firstSteps, 0u);
    ASSERT_GT(secondSteps, 0u);
    for (std::uint64_t n = 1; n <= firstSteps + secondSteps; ++n) {
        Reset();
        int code = RunInChild([&] { return EditAndSave(n, -1); });
        const std::string when = "killed at step " + std::to_string(n);
        ASSERT_EQ(code, 137) << when;
        if (n <= firstSteps)
            ExpectWhole({&before, &afterFirst}, when + " of the first save");
        else
            ExpectWhole({&afterFirst, &afterSecond}, when + " of the second save");
    }
    Reset();
    EXPECT_EQ(RunInChild([&] { return EditAndSave(firstSteps + secondSteps + 1, -1); }), 0);
    EXPECT_EQ(Content(path), afterSecond);
}

TEST_F(KilledSave, AtRandomMomentsTheProjectOpensWhole) {
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // Killing later than the saves take would only test the end; a little earlier reaches the opening too.
    std::uniform_int_distribution<std::int64_t> moment(0, std::max<std::int64_t>(duration.count(), 1));
    for (int round = 0; round < 40; ++round) {
        Reset();
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            _exit(EditAndSave(0, ready[1]));
        }
        close(ready[1]);
        char byte = 0;
        bool opened = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        const auto wait = std::chrono::microseconds(moment(random));
        std::this_thread::sleep_for(wait);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string when = "seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", killed " +
                                 std::to_string(wait.count()) + " us into the saves";
        ASSERT_TRUE(opened || WIFSIGNALED(status)) << when;
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << when;
        }
        ExpectWhole({&before, &afterFirst, &afterSecond}, when);
    }
}

// A process killed at every step of a SaveAs: the old project stays as it was, and the new one either does not
// exist as a project or opens whole; a SaveAs tried again after the kill succeeds.
TEST_F(KilledSave, AtEveryStepOfASaveAsTheNewProjectIsWholeOrNone) {
    const std::string target = temp.Path() + "/target";
    auto reset = [&] {
        Reset();
        RemoveTree(target);
        RemoveTree(target + "@work");
    };
    auto moveTo = [&](std::uint64_t killAt) {
        Recorder recorder;
        KvManager manager(&recorder);
        if (!manager.Open(path))
            return 2;
        if (killAt > 0)
            fs::InjectFault(killAt, fs::Fault::kill);
        return manager.SaveAs(target) ? 0 : 3;
    };
    reset();
    const std::string& whole = before;
    ASSERT_NE(whole.find("online Unplaced"), std::string::npos) << whole;
    std::uint64_t steps = 0;
    {
        Recorder recorder;
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.Open(path)) << recorder.All();
        fs::ResetCheckpoints();
        ASSERT_TRUE(manager.SaveAs(target)) << recorder.All();
        steps = fs::CheckpointsPassed();
    }
    ASSERT_EQ(Content(target), whole);
    ASSERT_GT(steps, 0u);
    for (std::uint64_t n = 1; n <= steps; ++n) {
        reset();
        const std::string when = "killed at step " + std::to_string(n);
        ASSERT_EQ(RunInChild([&] { return moveTo(n); }), 137) << when;
        EXPECT_EQ(Content(path), whole) << when;
        if (KvManager::TestProjectName(target)) {
            EXPECT_EQ(Content(target), whole) << when;
        } else {
            EXPECT_EQ(Content(target).rfind("<cannot open>", 0), 0u) << when;
            EXPECT_EQ(RunInChild([&] { return moveTo(0); }), 0) << when << ", tried again";
            EXPECT_EQ(Content(target), whole) << when << ", tried again";
        }
    }
}

} // namespace
