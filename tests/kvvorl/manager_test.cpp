// The life of a project through its manager: creating, opening under a lock, saving with backups, saving under a
// new directory, ending the work; and what a missing, locked or damaged project and a full disk do.

#include "support/files.h"
#include "support/project.h"
#include "vorl/instr.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include "kestrin/global.h"

#include <cerrno>
#include <cstring>
#include <regex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// GCC tells of the address sanitizer by a macro, Clang through __has_feature. The two questions
// are nested because a compiler without __has_feature could not read a condition that calls it,
// even behind a defined() in the same line. The result is 0 or 1 in any case, so a plain #if works
// with it.
#define VORL_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORL_TEST_ASAN 1
#endif
#endif
#ifndef VORL_TEST_ASAN
#define VORL_TEST_ASAN 0
#endif

using namespace vorltest;
namespace fs = JbFileSystem;

namespace {

/// A project on disk with the unit "Engine", which holds the measurement Speed.
void MakeEngineProject(const std::string& where, const std::string& text = "engine speed") {
    // Recorder and manager are local: the caller's recorder stays empty and the project is closed
    // on return. A failure throws, so a test cannot run on without its project even though the
    // helper returns nothing.
    Recorder recorder;
    KvManager manager(&recorder);
    if (!manager.New(where, false, false, true))
        throw std::runtime_error("cannot make " + where + ": " + recorder.All());
    JbEntityPtr speed = manager.GetJbManager().AddEntity({KvVorl::online, S("Speed")});
    // Moved to its own unit, Speed is stored in Engine.tfa, the file that later tests damage,
    // enlarge or make read-only.
    speed->RecursiveSetToUnit(manager.GetJbManager().AddUnit(S("Engine")), false);
    KvOnline(speed).SetMlString(KvVorl::description, text, 0);
    if (!manager.Save())
        throw std::runtime_error("cannot save " + where + ": " + recorder.All());
}

/// The description of Speed as a manager without a lock finds it; a text in angle brackets when it cannot.
std::string SpeedText(const std::string& where) {
    // Opened without a lock, so the text can be read while another manager holds the project.
    // Opening is not without effect, though: it can finish a save that was cut off after it was
    // decided.
    Recorder recorder;
    KvManager manager(&recorder);
    if (!manager.Open(where, false, false, true))
        return "<cannot open>";
    JbEntityPtr speed = manager.GetJbManager().Entity({KvVorl::online, S("Speed")});
    std::string text;
    if (!speed || !KvOnline(speed).GetMlString(KvVorl::description, text, 0))
        return "<none>";
    return text;
}

void SetSpeedText(KvManager& manager, const std::string& text) {
    // Changes the entity in memory alone; the disk sees it with the next save.
    JbEntityPtr speed = manager.GetJbManager().Entity({KvVorl::online, S("Speed")});
    if (!speed)
        throw std::runtime_error("no Speed");
    KvOnline(speed).SetMlString(KvVorl::description, text, 0);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    // A line end at the end of the text opens no further line: "a\nb\n" gives a and b, since start
    // is then 4, the size. An empty line between others is kept as an empty string.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

/// The texts of the library's messages of one id.
std::vector<std::string> Texts(const Recorder& recorder, std::uint32_t id) {
    std::vector<std::string> texts;
    for (const auto& m : recorder.messages)
        if (m.module == kvModule && m.id == id)
            texts.push_back(m.text);
    return texts;
}

/// A directory's plain files without the lock file, whose text changes with every lock.
std::map<std::string, std::string> Content(const std::string& directory) {
    auto files = Snapshot(directory);
    files.erase("@Lock");
    return files;
}

class Life : public ::testing::Test {
protected:
    TempDir temp;
    std::string path = temp.Path() + "/project";
    Recorder recorder;

    std::string Sub(const std::string& name) const { return temp.Path() + "/" + name; }
    // The two directories and the injected fault belong to the whole process, so what one test
    // sets would otherwise reach the next.
    void TearDown() override {
        JbGlobal::SetCorvaneEmptyDirectory("");
        JbGlobal::SetCorvaneInstallDirectory("");
        fs::ResetCheckpoints();
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Creating

TEST_F(Life, NewCopiesTheEmptyProjectAndMakesItsFilesWritable) {
    std::string installed;
    JbGlobal::GetCorvaneEmptyDirectory(installed);
    const std::string empty = Sub("empty");
    ASSERT_TRUE(fs::MakeDirectory(empty));
    // The test makes its own copy of the installed empty project, because it has to take the write
    // bits away and must not do that to the installation.
    for (const auto& [name, text] : Snapshot(installed)) {
        WriteText(empty + "/" + name, text);
        ASSERT_TRUE(fs::SetWriteBit(empty + "/" + name, false));
    }
    JbGlobal::SetCorvaneEmptyDirectory(empty);

    KvManager manager(&recorder);
    ASSERT_TRUE(manager.New(path)) << recorder.All();
    EXPECT_EQ(Content(path), Snapshot(installed));
    for (const std::string& name : FileNames(path))
        EXPECT_TRUE(fs::HasWriteBit(path + "/" + name)) << name;
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

TEST_F(Life, NewRefusesAnExistingDirectoryAndCopiesNothing) {
    ASSERT_TRUE(fs::MakeDirectory(path));
    // The file tells whether the refused New left the directory's contents alone: nothing may be
    // added, and mine may not go.
    WriteText(path + "/mine", "x");
    KvManager manager(&recorder);
    EXPECT_FALSE(manager.New(path));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::ProjectDirectoryExists});
    EXPECT_EQ(Texts(recorder, Msg::ProjectDirectoryExists),
              std::vector<std::string>{"directory '" + path + "' for new project exists already"});
    EXPECT_EQ(FileNames(path), std::vector<std::string>{"mine"});
}

TEST_F(Life, NewFromAMissingEmptyProjectLeavesNoDirectory) {
    // The copy fails at its source, and New has to leave no trace at the target, or the next New
    // for this path would be refused as existing.
    JbGlobal::SetCorvaneEmptyDirectory(Sub("none"));
    KvManager manager(&recorder);
    EXPECT_FALSE(manager.New(path));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::ChangeDirectoryFailed});
    EXPECT_FALSE(fs::Exists(path));
}

// ---------------------------------------------------------------------------------------------------------------
// The lock

TEST_F(Life, TheLockFileNamesTheHolderAndItsRelease) {
    {
        // While the manager lives the file has two lines, the lock and the holder. The end of the
        // block ends the manager too, and its destructor adds the release as the third.
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.New(path)) << recorder.All();
        const auto lines = Lines(ReadText(path + "/@Lock"));
        ASSERT_EQ(lines.size(), 2u);
        const std::string time = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)";
        EXPECT_TRUE(std::regex_match(
            lines[0], std::regex("Project: \"" + path + "\" locked at: " + time + " from: " + JbGlobal::corvanename())))
            << lines[0];
        EXPECT_EQ(lines[1],
                  "NT User: \"" + JbGlobal::username() + "\" on Computer: \"" + JbGlobal::computername() + "\"");
    }
    const auto lines = Lines(ReadText(path + "/@Lock"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(Project unlocked at: \d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
        << lines[2];
}

TEST_F(Life, WithoutALockNoLockFileIsWritten) {
    {
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.New(path, false, false, true)) << recorder.All();
        EXPECT_FALSE(fs::Exists(path + "/@Lock"));
        // Two managers can have the project open at a time here, as neither asks for the lock.
        KvManager other(&recorder);
        EXPECT_TRUE(other.Open(path, false, false, true));
    }
    EXPECT_FALSE(fs::Exists(path + "/@Lock"));
}

TEST_F(Life, ASecondOpenReleasesTheFirstLock) {
    const std::string a = Sub("a"), b = Sub("b");
    MakeEngineProject(a);
    MakeEngineProject(b);
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.Open(a)) << recorder.All();
    ASSERT_TRUE(manager.Open(b)) << recorder.All();
    // Three lines show a lock given up, two a lock still held. The two opens after this ask the
    // lock itself and not just its text.
    EXPECT_EQ(Lines(ReadText(a + "/@Lock")).size(), 3u);
    EXPECT_EQ(Lines(ReadText(b + "/@Lock")).size(), 2u);
    KvManager other(&recorder);
    EXPECT_TRUE(other.Open(a)) << recorder.All();
    EXPECT_FALSE(other.Open(b));
}

TEST_F(Life, TheLockHoldsAgainstASecondManagerOfTheProcess) {
    MakeEngineProject(path);
    KvManager holder(&recorder);
    ASSERT_TRUE(holder.Open(path)) << recorder.All();
    const auto before = Snapshot(path);
    const auto holderLines = Lines(ReadText(path + "/@Lock"));

    Recorder refused;
    // Both managers live in one process, so a lock that the system keeps per process would not
    // hold the second one out. Its own recorder separates its messages from the holder's.
    KvManager second(&refused);
    EXPECT_FALSE(second.Open(path));
    EXPECT_EQ(refused.Ids(), (std::vector<std::uint32_t>{Msg::ProjectInUse, Msg::LockFileLine, Msg::LockFileLine}));
    EXPECT_EQ(Texts(refused, Msg::ProjectInUse),
              std::vector<std::string>{"project " + path + " is in use by another process, see:"});
    EXPECT_EQ(Texts(refused, Msg::LockFileLine),
              (std::vector<std::string>{"    " + holderLines[0], "    " + holderLines[1]}));
    EXPECT_FALSE(second.Save());
    EXPECT_FALSE(second.UserSave());
    EXPECT_EQ(Snapshot(path), before);
    EXPECT_FALSE(fs::Exists(path + "@backup"));
}

TEST_F(Life, AForeignLockLineIsShownInPiecesOfAtMost253Characters) {
    MakeEngineProject(path);
    const std::string longLine(300, 'x');
    // The 300 characters come back as pieces of 253 and 47, each indented like a line of its own,
    // and the empty line is left out.
    WriteText(path + "/@Lock", longLine + "\n\nshort\n");
    // The lock is taken directly on the file, because a manager as holder would replace this text
    // with its own.
    fs::FileLock foreign;
    ASSERT_EQ(foreign.Acquire(path + "/@Lock"), fs::FileLock::Outcome::taken);
    KvManager manager(&recorder);
    EXPECT_FALSE(manager.Open(path));
    EXPECT_EQ(Texts(recorder, Msg::LockFileLine),
              (std::vector<std::string>{"    " + longLine.substr(0, 253), "    " + longLine.substr(253), "    short"}));
}

// A working or backup directory that is a symbolic link is never entered, emptied or filled: what it leads to
// stays as it was, the link stays, and the project is saved all the same.
TEST_F(Life, ALinkBesideTheProjectIsReportedAndLeftAlone) {
    struct Case {
        const char* suffix;
        std::vector<std::uint32_t> ids; // of the two saves, without the backups made
    };
    // The second save needs "@backup@old" for the state before the session. If that cannot be
    // made, "@backup" is not replaced either, which gives the second BackupFailed of the last
    // case; its first save needs no older backup and reports nothing. With "@backup" as the link,
    // both saves report the pair.
    const Case cases[] = {
        {"@work", {}},
        {"@backup", {Msg::CreateDirectoryFailed, Msg::BackupFailed, Msg::CreateDirectoryFailed, Msg::BackupFailed}},
        {"@backup@old", {Msg::CreateDirectoryFailed, Msg::BackupFailed, Msg::BackupFailed}},
    };
    for (const Case& c : cases) {
        const std::string project = Sub(std::string("p") + c.suffix), outside = Sub(std::string("o") + c.suffix);
        MakeEngineProject(project, "0");
        ASSERT_TRUE(fs::MakeDirectory(outside) && fs::MakeDirectory(outside + "/sub"));
        WriteText(outside + "/keep", "k");
        WriteText(outside + "/sub/deep", "d");
        // Making the project left a working directory.
        fs::EmptyDirectory(project + c.suffix);
        fs::RemoveDirectory(project + c.suffix);
        ASSERT_EQ(symlink(outside.c_str(), (project + c.suffix).c_str()), 0);
        Recorder told;
        {
            KvManager manager(&told);
            ASSERT_TRUE(manager.Open(project)) << told.All();
            for (const char* text : {"1", "2"}) {
                SetSpeedText(manager, text);
                ASSERT_TRUE(manager.UserSave()) << c.suffix << ": " << told.All();
            }
        }
        std::vector<std::uint32_t> ids;
        // Successful backups are left out, as their number differs from case to case and is not
        // what the table is about.
        for (std::uint32_t id : told.Ids())
            if (id != Msg::BackupCreated)
                ids.push_back(id);
        EXPECT_EQ(ids, c.ids) << c.suffix << ": " << told.All();
        // Snapshot lists plain files, so the file in the subdirectory is read separately.
        EXPECT_EQ(Snapshot(outside), (std::map<std::string, std::string>{{"keep", "k"}})) << c.suffix;
        EXPECT_EQ(ReadText(outside + "/sub/deep"), "d") << c.suffix;
        EXPECT_TRUE(fs::IsSymbolicLink(project + c.suffix)) << c.suffix;
        EXPECT_EQ(SpeedText(project), "2") << c.suffix;
        if (std::string(c.suffix) == "@work") {
            // This warning comes from jbOrmModule and does not show in Ids(), which is why the
            // list for "@work" is empty.
            const bool warned = std::any_of(told.messages.begin(), told.messages.end(), [](const auto& m) {
                return m.module == jbOrmModule && m.significance == jbWarning;
            });
            EXPECT_TRUE(warned) << told.All();
        }
        if (std::string(c.suffix) == "@backup@old") {
            EXPECT_EQ(SpeedText(project + "@backup"), "0") << "the state before the session stays in @backup";
        }
    }
}

// A save writes its files under new names in the working directory first. Whatever lies there under such a name
// was not made by this save: a link there, symbolic or hard, is replaced, and the file it leads to keeps its text.
TEST_F(Life, ALinkUnderTheNameOfAStagedFileIsReplacedNotWrittenThrough) {
    MakeEngineProject(path);
    const std::string outside = Sub("outside");
    // A hard link looks like a plain file, so a test for symbolic links would not find it. Writing
    // into it would change the outside file, as both names lead to the same data; the staged name
    // has to be freed and made anew.
    for (const bool symbolic : {true, false}) {
        WriteText(outside, "not a unit\n");
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.Open(path)) << recorder.All();
        // The name has to match the one the save uses for Engine.tfa, or the link would lie unused
        // and the test would pass without proof.
        const std::string staged = manager.WorkingDirectory() + "/@stage.Engine.tfa";
        // The working directory may not exist yet before the first save of this manager.
        ASSERT_TRUE(fs::IsDirectory(manager.WorkingDirectory()) || fs::MakeDirectory(manager.WorkingDirectory()));
        const int made = symbolic ? symlink(outside.c_str(), staged.c_str()) : link(outside.c_str(), staged.c_str());
        ASSERT_EQ(made, 0);
        SetSpeedText(manager, symbolic ? "symbolic" : "hard");
        EXPECT_TRUE(manager.Save()) << recorder.All();
        EXPECT_EQ(ReadText(outside), "not a unit\n") << symbolic;
        EXPECT_FALSE(fs::IsSymbolicLink(path + "/Engine.tfa")) << symbolic;
        EXPECT_EQ(SpeedText(path), symbolic ? "symbolic" : "hard");
    }
}

// A lock file that leads elsewhere is never written: the project is reported and not opened, and the file the
// link leads to keeps its text.
TEST_F(Life, ALockFileThatIsALinkIsLeftAloneAndTheProjectNotOpened) {
    MakeEngineProject(path);
    const std::string outside = Sub("outside");
    for (const bool symbolic : {true, false}) {
        WriteText(outside, "not a lock\n");
        // Removes the symbolic link of the round before; the file it leads to stays. In the first
        // round there may be nothing to remove.
        fs::RemoveFile(path + "/@Lock");
        const int made = symbolic ? symlink(outside.c_str(), (path + "/@Lock").c_str())
                                  : link(outside.c_str(), (path + "/@Lock").c_str());
        ASSERT_EQ(made, 0);
        Recorder told;
        KvManager manager(&told);
        // The hard link too must be recognised as a file shared with another name, since taking
        // the lock would write its lines into the outside file.
        EXPECT_FALSE(manager.Open(path)) << symbolic;
        EXPECT_EQ(told.Ids(), std::vector<std::uint32_t>{Msg::ProjectNotAccessible}) << told.All();
        EXPECT_EQ(ReadText(outside), "not a lock\n") << symbolic;
        EXPECT_EQ(fs::IsSymbolicLink(path + "/@Lock"), symbolic);
        EXPECT_FALSE(manager.Save());
    }
}

// A manager without a lock of its own does not write over a project that another holds: it is told who holds it,
// and nothing is written, until the holder is gone. It writes no lock file of its own.
TEST_F(Life, AManagerWithoutALockSavesNothingWhileAnotherHoldsTheProject) {
    MakeEngineProject(path);
    // Held by a pointer so that the test can end the holder in the middle.
    auto holder = std::make_unique<KvManager>(&recorder);
    ASSERT_TRUE(holder->Open(path)) << recorder.All();
    const auto holderLines = Lines(ReadText(path + "/@Lock"));
    Recorder told;
    KvManager unlocked(&told);
    ASSERT_TRUE(unlocked.Open(path, false, false, true)) << told.All();
    SetSpeedText(unlocked, "from the unlocked manager");
    // Includes the lock file: an unlocked manager must not touch the holder's text either.
    const auto before = Snapshot(path);
    for (const bool user : {false, true}) {
        told.Clear();
        EXPECT_FALSE(user ? unlocked.UserSave() : unlocked.Save()) << user;
        EXPECT_EQ(told.Ids(), (std::vector<std::uint32_t>{Msg::ProjectInUse, Msg::LockFileLine, Msg::LockFileLine}))
            << user;
        EXPECT_EQ(Texts(told, Msg::LockFileLine),
                  (std::vector<std::string>{"    " + holderLines[0], "    " + holderLines[1]}));
    }
    // A copy taken while the holder may be saving could be half old, half new.
    told.Clear();
    EXPECT_FALSE(unlocked.SaveAs(Sub("copy")));
    EXPECT_EQ(told.Ids().front(), Msg::ProjectInUse) << told.All();
    EXPECT_FALSE(fs::Exists(Sub("copy")));
    EXPECT_EQ(Snapshot(path), before);
    EXPECT_FALSE(fs::Exists(path + "@backup"));
    EXPECT_EQ(holder->Clone()->ProjectPath(), path) << "a clone still opens for reading";

    holder.reset();
    // The lock file now ends with the holder's release. The unlocked manager may save, but must
    // leave this text as it is; after the file is removed, a save must not bring it back.
    const std::string released = ReadText(path + "/@Lock");
    ASSERT_TRUE(unlocked.UserSave()) << told.All();
    EXPECT_EQ(SpeedText(path), "from the unlocked manager");
    EXPECT_EQ(ReadText(path + "/@Lock"), released) << "the lock file is not written";
    ASSERT_TRUE(fs::RemoveFile(path + "/@Lock"));
    SetSpeedText(unlocked, "again");
    ASSERT_TRUE(unlocked.Save()) << told.All();
    EXPECT_FALSE(fs::Exists(path + "/@Lock")) << "none is made";
}

// ---------------------------------------------------------------------------------------------------------------
// Bad input: what does not open leaves the disk as it was, and nothing is saved after it

TEST_F(Life, AMissingProjectIsNotAccessible) {
    KvManager manager(&recorder);
    EXPECT_FALSE(manager.Open(Sub("none")));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::ProjectNotAccessible});
    EXPECT_EQ(Texts(recorder, Msg::ProjectNotAccessible),
              std::vector<std::string>{"project " + Sub("none") + " is not accessible"});
    EXPECT_FALSE(fs::Exists(Sub("none")));
    EXPECT_FALSE(manager.Save());
}

TEST_F(Life, ADamagedProjectDoesNotOpenAndStaysAsItIs) {
    struct Case {
        const char* file;
        const char* text; // null: the file is removed
    };
    // A block or list that is not closed, in a unit, in the description and in the schema; then
    // the schema missing and a unit's file missing.
    const Case cases[] = {
        {"Engine.tfa", "online Speed {\n    description = [\n"},
        {"@ProDat.tfa", "@unit {\n"},
        {"@Schema.tfa", "version 4.1.0.0\nkind {\n"},
        {"@Schema.tfa", nullptr},
        {"Engine.tfa", nullptr},
    };
    for (const Case& c : cases) {
        // The address difference is the index of the case and gives each its own directory.
        const std::string where = Sub(std::string("damaged-") + std::to_string(&c - cases));
        MakeEngineProject(where);
        if (c.text)
            WriteText(where + "/" + c.file, c.text);
        else
            ASSERT_TRUE(fs::RemoveFile(where + "/" + c.file));
        const auto before = Content(where);
        Recorder seen;
        KvManager manager(&seen);
        EXPECT_FALSE(manager.Open(where)) << c.file;
        EXPECT_FALSE(seen.messages.empty()) << c.file << ": the fault is reported";
        // A damaged schema may still have a readable version line, as the third case has; no
        // question about versions may come when the load itself failed.
        for (std::uint32_t question : {Msg::SchemaVersionNewer, Msg::SchemaVersionOlder})
            EXPECT_TRUE(Texts(seen, question).empty()) << c.file << ": the load is tested before the version";
        EXPECT_FALSE(manager.Save()) << c.file;
        EXPECT_FALSE(manager.UserSave()) << c.file;
        EXPECT_EQ(Content(where), before) << c.file;
        EXPECT_FALSE(fs::Exists(where + "@backup")) << c.file;
    }
}

// The address sanitizer's operator new ends the process where an allocation fails instead of throwing, so this
// runs in the builds without it.
#if !VORL_TEST_ASAN
TEST_F(Life, AUnitFileLargerThanTheMemoryIsReportedAndNothingIsThrown) {
    MakeEngineProject(path);
    // Sparse: it takes no room on the disk, but far more than the memory of the process.
    const std::string engine = path + "/Engine.tfa";
    // 2 to the power of 42 is 4 TiB for the file; the child below may use 16 GiB of address space,
    // so reading the file whole cannot get its memory. The limit is set in a child because it
    // would otherwise bind the rest of the tests.
    ASSERT_EQ(truncate(engine.c_str(), off_t(1) << 42), 0);
    const int code = RunInChild([&] {
        const rlimit bound{rlim_t(16) << 30, rlim_t(16) << 30};
        setrlimit(RLIMIT_AS, &bound);
        Recorder seen;
        KvManager manager(&seen);
        try {
            if (manager.Open(path))
                return 1;
        } catch (...) {
            return 2;
        }
        // It is enough that one message names both the file and the system's text for lack of
        // memory; the module it comes from does not matter.
        for (const auto& m : seen.messages)
            if (m.text.find(engine) != std::string::npos && m.text.find(std::strerror(ENOMEM)) != std::string::npos)
                return 0;
        return 3;
    });
    EXPECT_EQ(code, 0) << "1: it opened, 2: an exception left Open, 3: the file or the reason went unnamed";
}
#endif

TEST_F(Life, AfterAFailedSecondOpenNothingIsSaved) {
    const std::string a = Sub("a"), b = Sub("b");
    MakeEngineProject(a, "a");
    MakeEngineProject(b, "b");
    KvManager holderOfB(&recorder);
    ASSERT_TRUE(holderOfB.Open(b));
    // The second open fails once at a lock held by another manager and once at a missing
    // directory. In both cases the manager has lost project a as well: its changed content may go
    // neither back to a nor to a new directory.
    for (const std::string& second : {b, Sub("none")}) {
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.Open(a)) << recorder.All();
        SetSpeedText(manager, "changed");
        EXPECT_FALSE(manager.Open(second)) << second;
        EXPECT_FALSE(manager.Save()) << second;
        EXPECT_FALSE(manager.SaveAs(Sub("elsewhere"))) << second;
    }
    EXPECT_EQ(SpeedText(a), "a");
    EXPECT_EQ(SpeedText(b), "b");
    EXPECT_FALSE(fs::Exists(Sub("none")));
    EXPECT_FALSE(fs::Exists(Sub("elsewhere")));
}

TEST_F(Life, ADirectoryThatCannotBeWrittenRefusesTheLockAndTheSave) {
    MakeEngineProject(path);
    // The child runs as another user and must be able to pass through the temporary directory to
    // reach the project.
    ASSERT_EQ(chmod(temp.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0555), 0);
    const auto before = Content(path);
    // Permissions bind only a user other than root: the attempt runs in a child that gives up its rights.
    const int code = RunInChild([&] {
        // The codes name the step that went wrong: 10 the rights could not be given up, 11 the
        // open with a lock was not refused as expected, 12 the open without a lock failed, 13 Save
        // went through or failed without a message, 14 UserSave went through.
        if (geteuid() == 0 && setuid(65534) != 0)
            return 10;
        Recorder child;
        KvManager locked(&child);
        if (locked.Open(path) || child.Ids() != std::vector<std::uint32_t>{Msg::ProjectNotAccessible})
            return 11;
        KvManager unlocked(&child);
        if (!unlocked.Open(path, false, false, true))
            return 12;
        SetSpeedText(unlocked, "changed");
        child.Clear();
        if (unlocked.Save() || child.messages.empty())
            return 13;
        if (unlocked.UserSave())
            return 14;
        return 0;
    });
    // Restored before the checks, so that a failed one leaves no directory behind that cannot be
    // cleaned up.
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Content(path), before);
    EXPECT_EQ(SpeedText(path), "engine speed");
}

// ---------------------------------------------------------------------------------------------------------------
// Saving

TEST_F(Life, SavedChangesAreFoundOnReopeningAndTheDestructorNeverSaves) {
    MakeEngineProject(path);
    {
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.Open(path)) << recorder.All();
        SetSpeedText(manager, "saved");
        ASSERT_TRUE(manager.Save()) << recorder.All();
        SetSpeedText(manager, "never saved");
    }
    EXPECT_EQ(SpeedText(path), "saved");
}

TEST_F(Life, UserSaveKeepsTwoGenerationsOfBackups) {
    MakeEngineProject(path, "0");
    const std::string backup = path + "@backup", older = path + "@backup@old";
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.Open(path)) << recorder.All();
    // states[i] is the project after i saves. Save 2 finds state 0 in "@backup", copies it on to
    // "@backup@old" and puts state 1 in its place. Save 3 replaces "@backup" with state 2 but
    // leaves the older one: it keeps the state before the session, not the last but one.
    std::vector<std::map<std::string, std::string>> states{Content(path)};
    for (int save = 1; save <= 3; ++save) {
        recorder.Clear();
        SetSpeedText(manager, std::to_string(save));
        ASSERT_TRUE(manager.UserSave()) << recorder.All();
        EXPECT_EQ(Content(backup), states.back()) << "save " << save;
        std::vector<std::string> expected;
        // The older backup is made first, since the newer copy would overwrite its source.
        if (save == 2)
            expected.push_back("created a backup of project \"" + backup + "\" in \"" + older + "\"");
        expected.push_back("created a backup of project \"" + path + "\" in \"" + backup + "\"");
        EXPECT_EQ(Texts(recorder, Msg::BackupCreated), expected) << "save " << save;
        if (save == 1) {
            EXPECT_FALSE(fs::Exists(older));
        } else {
            EXPECT_EQ(Content(older), states.front()) << "save " << save;
        }
        states.push_back(Content(path));
    }
    EXPECT_EQ(SpeedText(path), "3");
}

// When "@backup@old" cannot take over the state before the session at the second save, "@backup" keeps it, and
// every later save tries again before it replaces "@backup": the state before the session is never given up.
TEST_F(Life, TheStateBeforeTheSessionWaitsInTheBackupUntilTheOlderBackupTakesIt) {
    MakeEngineProject(path, "0");
    const std::string backup = path + "@backup", older = path + "@backup@old";
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.Open(path)) << recorder.All();
    SetSpeedText(manager, "1");
    ASSERT_TRUE(manager.UserSave()) << recorder.All();
    // A plain file of this name keeps the directory from being made.
    WriteText(older, "in the way");
    for (const char* text : {"2", "3"}) {
        recorder.Clear();
        SetSpeedText(manager, text);
        ASSERT_TRUE(manager.UserSave()) << recorder.All();
        // The directory cannot be made, so the copy to "@backup@old" fails, and with it the copy
        // to "@backup", which would destroy the state still waiting there; the save itself goes
        // on.
        EXPECT_EQ(recorder.Ids(),
                  (std::vector<std::uint32_t>{Msg::CreateDirectoryFailed, Msg::BackupFailed, Msg::BackupFailed}))
            << recorder.All();
        EXPECT_EQ(SpeedText(backup), "0") << text;
    }
    fs::RemoveFile(older);
    recorder.Clear();
    SetSpeedText(manager, "4");
    // With the way free, state 0 goes from "@backup" to "@backup@old", then the project as saved
    // last, 3, to "@backup". States 1 and 2 are in no backup.
    ASSERT_TRUE(manager.UserSave()) << recorder.All();
    EXPECT_EQ(SpeedText(older), "0");
    EXPECT_EQ(SpeedText(backup), "3");
    EXPECT_EQ(SpeedText(path), "4");
}

TEST_F(Life, UserSaveWithoutAProjectTouchesNoDirectory) {
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    // Without a project there is no path to put before names such as "@backup", and they would lie
    // in the current directory. So the test goes to an empty directory and looks whether anything
    // appeared.
    ASSERT_EQ(chdir(temp.Path().c_str()), 0);
    KvManager manager(&recorder);
    const bool saved = manager.UserSave();
    // Back before the first check, as the current directory belongs to the whole process.
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(FileNames(temp.Path()).empty());
    std::vector<fs::DirectoryEntry> entries;
    fs::ListDirectory(temp.Path(), entries);
    EXPECT_TRUE(entries.empty());
}

TEST_F(Life, AFailedUserSaveDoesNotCount) {
    MakeEngineProject(path);
    // A unit whose file has no write bit is read-only: a change to it cannot be saved.
    ASSERT_TRUE(fs::SetWriteBit(path + "/Engine.tfa", false));
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.Open(path)) << recorder.All();
    JbEntityPtr speed = manager.GetJbManager().Entity({KvVorl::online, S("Speed")});
    // Undo must be on before the change: taking the change back is what leaves the read-only unit
    // with nothing to write, so that the next save can succeed.
    speed->EnableUndo();
    SetSpeedText(manager, "changed");
    EXPECT_FALSE(manager.UserSave());
    EXPECT_EQ(Texts(recorder, Msg::BackupCreated).size(), 1u) << "the backup was made before the save failed";
    speed->Undo();
    ASSERT_TRUE(manager.UserSave()) << recorder.All();
    // Had the failed save counted, this one would be the second and would have made "@backup@old".
    EXPECT_FALSE(fs::Exists(path + "@backup@old")) << "the first save that counts";
    ASSERT_TRUE(manager.UserSave()) << recorder.All();
    EXPECT_TRUE(fs::Exists(path + "@backup@old"));
}

TEST_F(Life, SaveAsIntoAnExistingDirectoryKeepsTheOldProjectAndItsLock) {
    MakeEngineProject(path);
    const std::string target = Sub("target");
    ASSERT_TRUE(fs::MakeDirectory(target));
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.Open(path)) << recorder.All();
    EXPECT_FALSE(manager.SaveAs(target));
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::ProjectDirectoryExists, Msg::SaveAsFailed}));
    EXPECT_EQ(Texts(recorder, Msg::SaveAsFailed),
              std::vector<std::string>{"save as to directory \"" + target + "\" failed"});
    EXPECT_TRUE(FileNames(target).empty());
    // The failed SaveAs must change nothing: the lock still keeps others out, and the next save
    // goes to the old path.
    Recorder other;
    KvManager second(&other);
    EXPECT_FALSE(second.Open(path)) << "still locked";
    SetSpeedText(manager, "changed");
    ASSERT_TRUE(manager.Save()) << recorder.All();
    EXPECT_EQ(SpeedText(path), "changed");
}

TEST_F(Life, SaveAsMovesTheProjectAndItsLock) {
    MakeEngineProject(path);
    const std::string target = Sub("target");
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.Open(path)) << recorder.All();
    // One counted save before the move: were the count carried along, the first UserSave at the
    // target would be the second and make "@backup@old" there.
    ASSERT_TRUE(manager.UserSave());
    SetSpeedText(manager, "moved");
    // The slash at the end is dropped from the path; kept, it would put "@backup" inside the
    // target.
    ASSERT_TRUE(manager.SaveAs(target + "/")) << recorder.All();
    EXPECT_EQ(manager.ProjectPath(), target);
    EXPECT_EQ(Lines(ReadText(path + "/@Lock")).size(), 3u) << "the old lock is given up";
    const auto lines = Lines(ReadText(target + "/@Lock"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Project: \"" + target + "\" locked at: ", 0), 0u) << lines[0];
    Recorder other;
    KvManager second(&other);
    EXPECT_FALSE(second.Open(target));
    EXPECT_TRUE(second.Open(path)) << other.All();

    ASSERT_TRUE(manager.UserSave()) << recorder.All();
    EXPECT_EQ(SpeedText(target), "moved");
    EXPECT_EQ(SpeedText(path), "engine speed");
    EXPECT_TRUE(fs::Exists(target + "@backup"));
    EXPECT_FALSE(fs::Exists(target + "@backup@old")) << "the count of saves starts again";
}

TEST_F(Life, SaveAsWithoutALockTakesTheNewOne) {
    MakeEngineProject(path);
    KvManager manager(&recorder);
    // The project is opened without a lock, and yet SaveAs locks the target: the choice made at
    // Open does not carry over.
    ASSERT_TRUE(manager.Open(path, false, false, true)) << recorder.All();
    ASSERT_TRUE(manager.SaveAs(Sub("target"))) << recorder.All();
    EXPECT_EQ(Lines(ReadText(Sub("target") + "/@Lock")).size(), 2u);
    Recorder other;
    KvManager second(&other);
    EXPECT_FALSE(second.Open(Sub("target")));
}

// The project's own working and backup directories, and what lies inside them, are emptied by the old project's
// next use: a new project is never put there, whatever name leads there.
TEST_F(Life, SaveAsRefusesTheProjectsOwnWorkingAndBackupDirectories) {
    MakeEngineProject(path);
    ASSERT_EQ(symlink(temp.Path().c_str(), Sub("alias").c_str()), 0);
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.Open(path)) << recorder.All();
    ASSERT_TRUE(manager.UserSave()) << recorder.All();
    // The UserSave has made "@backup" but not "@backup@old": a name is refused for what the
    // project will use it for, even if nothing is there yet. The last target reaches the same
    // place through the link alias, so comparing the texts of the paths is not enough.
    for (const std::string& target : {path + "@work", path + "@backup", path + "@backup@old", path + "@backup/inner",
                                      path + "@work/inner/", Sub("alias") + "/project@backup@old"}) {
        recorder.Clear();
        EXPECT_FALSE(manager.SaveAs(target)) << target;
        EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::ProjectDirectoryExists, Msg::SaveAsFailed}))
            << target;
        EXPECT_EQ(manager.ProjectPath(), path);
    }
    EXPECT_FALSE(fs::Exists(path + "@backup@old"));
    EXPECT_FALSE(fs::Exists(path + "@backup/inner"));
    EXPECT_FALSE(fs::Exists(path + "@work/inner"));
}

// A new project's working directory is made and emptied under its name: SaveAs never puts a project whose working
// directory is the open project, or holds it, since making the copy, or the new project's first Exit, would empty it.
TEST_F(Life, SaveAsRefusesATargetWhoseWorkingDirectoryHoldsTheOpenProject) {
    for (const std::string& project : {Sub("b@work"), Sub("c@work/inner")}) {
        // For b@work the target is b, whose working directory would be the open project itself;
        // for c@work/inner it is c, whose working directory would hold the project.
        const std::string target = project.substr(0, project.find("@work"));
        if (project != target + "@work") {
            ASSERT_TRUE(fs::MakeDirectory(target + "@work"));
        }
        MakeEngineProject(project);
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.Open(project)) << recorder.All();
        recorder.Clear();
        EXPECT_FALSE(manager.SaveAs(target)) << project;
        EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::ProjectDirectoryExists, Msg::SaveAsFailed}))
            << recorder.All();
        EXPECT_FALSE(fs::Exists(target)) << project;
        EXPECT_EQ(manager.ProjectPath(), project);
        SetSpeedText(manager, "still here");
        ASSERT_TRUE(manager.Save()) << recorder.All();
        EXPECT_EQ(SpeedText(project), "still here");
    }
}

// A save that was decided, and then cut off when half its files were in place, is completed before SaveAs copies
// the files: the new project holds the save whole, as the old one does.
TEST_F(Life, SaveAsCompletesAnInterruptedSaveFirst) {
    MakeEngineProject(path, "old");
    {
        KvManager maker(&recorder);
        ASSERT_TRUE(maker.Open(path)) << recorder.All();
        // A second unit gives the save two files to put in place, so that it can stop between
        // them.
        JbEntityPtr wheel = maker.GetJbManager().AddEntity({KvVorl::online, S("Wheel")});
        wheel->RecursiveSetToUnit(maker.GetJbManager().AddUnit(S("Chassis")), false);
        KvOnline(wheel).SetMlString(KvVorl::description, "old wheel", 0);
        ASSERT_TRUE(maker.Save()) << recorder.All();
    }
    const std::string target = Sub("target");
    // The test does not know which file operation lies between the two files, so it lets the first
    // fail, then the second and so on, until a failure leaves one file new, the other old and the
    // commit file present. The bound ends the search if there is none.
    for (std::uint64_t n = 1;; ++n) {
        ASSERT_LT(n, 100u) << "no failure left a save half carried out";
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.Open(path)) << recorder.All();
        KvOnline wheel(manager.GetJbManager().Entity({KvVorl::online, S("Wheel")}));
        // Each round starts from a complete old state, since the round before may have left the
        // project half or wholly new.
        SetSpeedText(manager, "old");
        wheel.SetMlString(KvVorl::description, "old wheel", 0);
        ASSERT_TRUE(manager.Save()) << recorder.All();
        SetSpeedText(manager, "new");
        wheel.SetMlString(KvVorl::description, "new wheel", 0);
        fs::InjectFault(n, fs::Fault::fail);
        const bool saved = manager.Save();
        // Without the reset, a fault not yet reached could still strike in the steps that follow.
        fs::ResetCheckpoints();
        const bool engineNew = ReadText(path + "/Engine.tfa").find("\"new\"") != std::string::npos;
        const bool chassisNew = ReadText(path + "/Chassis.tfa").find("new wheel") != std::string::npos;
        const bool half = engineNew != chassisNew;
        if (saved || !fs::Exists(path + "@work/@commit") || !half)
            continue;
        recorder.Clear();
        // The same manager goes on after its failed save; the copy would be half old and half new
        // if the files were taken as they lie.
        ASSERT_TRUE(manager.SaveAs(target)) << recorder.All();
        break;
    }
    for (const std::string& where : {target, path}) {
        EXPECT_EQ(SpeedText(where), "new") << where;
        Recorder heard;
        KvManager reader(&heard);
        ASSERT_TRUE(reader.Open(where, false, false, true)) << heard.All();
        std::string wheel;
        KvOnline(reader.GetJbManager().Entity({KvVorl::online, S("Wheel")})).GetMlString(KvVorl::description, wheel, 0);
        EXPECT_EQ(wheel, "new wheel") << where;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Ending the work

TEST_F(Life, ExitLeavesTheWorkingDirectoryToTheLockHolder) {
    MakeEngineProject(path);
    const std::string work = path + "@work";
    KvManager holder(&recorder);
    ASSERT_TRUE(holder.Open(path)) << recorder.All();
    SetSpeedText(holder, "changed");
    ASSERT_TRUE(holder.Save()) << recorder.All();
    ASSERT_TRUE(fs::IsDirectory(work));

    // Clone, unlocked manager and failed manager are asked to Exit in turn while the holder still
    // works: removing the directory would take away the place where its saves stage their files.
    holder.Clone()->Exit();
    EXPECT_TRUE(fs::IsDirectory(work)) << "a clone";
    {
        KvManager unlocked(&recorder);
        ASSERT_TRUE(unlocked.Open(path, false, false, true));
        unlocked.Exit();
    }
    EXPECT_TRUE(fs::IsDirectory(work)) << "a manager without a lock";
    {
        Recorder refused;
        KvManager failed(&refused);
        EXPECT_FALSE(failed.Open(path));
        failed.Exit();
    }
    EXPECT_TRUE(fs::IsDirectory(work)) << "a manager whose Open failed";
    holder.Exit();
    EXPECT_FALSE(fs::Exists(work));
}

TEST_F(Life, ExitKeepsWhatAnInterruptedSaveStillNeeds) {
    MakeEngineProject(path);
    const std::string manifest = path + "@work/@commit";
    for (std::uint64_t n = 1;; ++n) {
        ASSERT_LT(n, 100u) << "no failure left the save decided but not carried out";
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.Open(path)) << recorder.All();
        // The number makes the text differ from that of the round before, so each save has
        // something to write.
        SetSpeedText(manager, "decided " + std::to_string(n));
        fs::InjectFault(n, fs::Fault::fail);
        const bool saved = manager.Save();
        fs::ResetCheckpoints();
        // Wanted is a save that failed but whose commit file exists, which means it is decided and
        // must still be completed; Exit would lose it by removing the working directory.
        if (saved || !fs::Exists(manifest))
            continue;
        manager.Exit();
        EXPECT_TRUE(fs::Exists(manifest)) << "operation " << n;
        break;
    }
    // The next open carries out the save.
    EXPECT_EQ(SpeedText(path).rfind("decided ", 0), 0u);
    EXPECT_FALSE(fs::Exists(manifest));
}

TEST_F(Life, ACloneOpensTheSameDirectoryWithoutLockAndWithoutItsUnits) {
    MakeEngineProject(path);
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.Open(path)) << recorder.All();
    const std::string lock = ReadText(path + "/@Lock");
    std::unique_ptr<KvManager> clone = manager.Clone();
    EXPECT_EQ(clone->ProjectPath(), path);
    EXPECT_EQ(clone->GetNotification(), &recorder);
    EXPECT_FALSE(clone->GetJbManager().UnitsOpened());
    EXPECT_FALSE(clone->GetJbManager().Entity({KvVorl::online, S("Speed")}));
    EXPECT_FALSE(clone->Save());
    // The clone's end must not write a release into the lock file of the manager it came from.
    clone.reset();
    EXPECT_EQ(ReadText(path + "/@Lock"), lock);
    Recorder other;
    KvManager second(&other);
    EXPECT_FALSE(second.Open(path)) << "the original still holds the lock";
}

// ---------------------------------------------------------------------------------------------------------------
// Directories and paths

TEST_F(Life, DirectoryWorkIgnoresTheCurrentDirectory) {
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(temp.Path().c_str()), 0);
    KvManager manager(&recorder);
    // The relative path is taken against the current directory at this moment. After the change of
    // directory, "@backup" must still lie beside the project, and "../moved" counts from
    // elsewhere, which gives moved in the temporary directory.
    const bool made = manager.New("project");
    const std::string elsewhere = Sub("elsewhere");
    fs::MakeDirectory(elsewhere);
    ASSERT_EQ(chdir(elsewhere.c_str()), 0);
    bool saved = false;
    if (made) {
        manager.GetJbManager().AddEntity({KvVorl::online, S("Speed")});
        saved = manager.UserSave() && manager.SaveAs("../moved");
    }
    // The results wait in made and saved until the old directory is back; a check that ends the
    // test earlier would leave the process elsewhere.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_TRUE(made) << recorder.All();
    EXPECT_TRUE(saved) << recorder.All();
    EXPECT_EQ(manager.ProjectPath(), temp.Path() + "/moved") << "absolute and plain";
    EXPECT_TRUE(fs::Exists(temp.Path() + "/moved/@unknown.tfa"));
    EXPECT_TRUE(fs::Exists(path + "/@unknown.tfa"));
    EXPECT_TRUE(fs::IsDirectory(path + "@backup"));
    EXPECT_TRUE(FileNames(elsewhere).empty());
}

TEST_F(Life, AReloadLocksTheDirectoryItReloads) {
    MakeEngineProject(path);
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.Open(path)) << recorder.All();
    // With the third argument set, Open loads the current project again and pays no heed to the
    // path it is given.
    ASSERT_TRUE(manager.Open(Sub("other"), false, true)) << recorder.All();
    EXPECT_EQ(manager.ProjectPath(), path);
    EXPECT_FALSE(fs::Exists(Sub("other")));
    EXPECT_EQ(Lines(ReadText(path + "/@Lock")).size(), 2u) << "given up, then taken again";
    Recorder other;
    KvManager second(&other);
    EXPECT_FALSE(second.Open(path));
    SetSpeedText(manager, "reloaded");
    EXPECT_TRUE(manager.Save()) << recorder.All();
    EXPECT_EQ(SpeedText(path), "reloaded");
}

TEST_F(Life, AnyFormOfThePathKeepsTheSiblingsBesideTheProject) {
    MakeEngineProject(path);
    ASSERT_TRUE(fs::MakeDirectory(path + "/sub"));
    // Put straight after the first form, "@work" would become project//@work, a directory inside
    // the project. The forms with ".." need the subdirectory sub to exist for the system to follow
    // them.
    const std::string forms[] = {
        path + "//",      path + "/.",       path + "/./", temp.Path() + "/./project", temp.Path() + "//project/",
        path + "/sub/..", path + "/sub/../."};
    for (const std::string& form : forms) {
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.Open(form)) << form << ": " << recorder.All();
        EXPECT_EQ(manager.ProjectPath(), path) << form;
        // The form in the text makes each round a real change.
        SetSpeedText(manager, "changed in " + form);
        ASSERT_TRUE(manager.UserSave()) << form << ": " << recorder.All();
        EXPECT_TRUE(fs::IsDirectory(path + "@backup")) << form;
        EXPECT_TRUE(fs::IsDirectory(path + "@work")) << form;
        std::vector<fs::DirectoryEntry> inside;
        ASSERT_TRUE(fs::ListDirectory(path, inside));
        for (const fs::DirectoryEntry& entry : inside)
            EXPECT_TRUE(entry.name.find("@work") == std::string::npos &&
                        entry.name.find("@backup") == std::string::npos)
                << form << " made " << entry.name << " inside the project";
        manager.Exit();
    }
    EXPECT_EQ(SpeedText(path), "changed in " + forms[std::size(forms) - 1]);
}

TEST_F(Life, EmptyDirFollowsNoLinkAndKeepsHiddenEntries) {
    const std::string dir = Sub("dir"), outside = Sub("outside");
    ASSERT_TRUE(fs::MakeDirectory(dir) && fs::MakeDirectory(outside) && fs::MakeDirectory(dir + "/sub"));
    WriteText(outside + "/keep", "k");
    WriteText(dir + "/a", "a");
    WriteText(dir + "/.hidden", "h");
    WriteText(dir + "/sub/b", "b");
    ASSERT_TRUE(fs::SetWriteBit(dir + "/a", false));
    ASSERT_EQ(symlink(outside.c_str(), (dir + "/toDirectory").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/keep").c_str(), (dir + "/toFile").c_str()), 0);
    // The read-only file, the subdirectory with its file and both links go; of the links that
    // means the link itself, as the check of keep shows. A directory that does not exist counts as
    // empty and is not made.
    EXPECT_TRUE(KvManager::_EmptyDir(dir));
    std::vector<fs::DirectoryEntry> entries;
    ASSERT_TRUE(fs::ListDirectory(dir, entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, ".hidden");
    EXPECT_EQ(ReadText(outside + "/keep"), "k");
    EXPECT_TRUE(KvManager::_EmptyDir(Sub("none")));
    EXPECT_FALSE(fs::Exists(Sub("none")));
}

TEST_F(Life, CopyDirCopiesPlainFilesOnlyNeverOverwritesAndKeepsTheWriteBit) {
    const std::string source = Sub("source"), target = Sub("target");
    ASSERT_TRUE(fs::MakeDirectory(source) && fs::MakeDirectory(target) && fs::MakeDirectory(source + "/sub"));
    WriteText(source + "/a", "new");
    WriteText(source + "/readOnly", "r");
    ASSERT_TRUE(fs::SetWriteBit(source + "/readOnly", false));
    WriteText(source + "/.hidden", "h");
    WriteText(source + "/sub/x", "x");
    WriteText(target + "/a", "old");
    // The existing a makes one copy fail. Answer 0 accepts that and the result is true; answer 2
    // refuses and the result is false. Either way the other file is still copied, so a false
    // result does not mean an empty target.
    for (int answer : {0, 2}) {
        // Left over from the round before, it would be a second file that cannot be copied.
        fs::RemoveFile(target + "/readOnly");
        Recorder told;
        told.answer = answer;
        KvManager manager(&told);
        EXPECT_EQ(KvManager::_CopyDir(source, target, &manager), answer == 0);
        EXPECT_EQ(told.Ids(), std::vector<std::uint32_t>{Msg::CopyFileFailed});
        EXPECT_EQ(Texts(told, Msg::CopyFileFailed),
                  std::vector<std::string>{"can not copy file \"" + source + "/a\" to \"" + target + "/a\""});
        EXPECT_EQ(FileNames(target), (std::vector<std::string>{"a", "readOnly"}));
        EXPECT_EQ(ReadText(target + "/a"), "old");
        EXPECT_FALSE(fs::HasWriteBit(target + "/readOnly"));
    }
    EXPECT_FALSE(KvManager::_CopyDir(source, target, nullptr)) << "nobody accepts the failed file";
}

TEST_F(Life, CopyDirFailsWhenItCannotStartWhateverTheAnswer) {
    WriteText(Sub("file"), "");
    const std::string source = Sub("source");
    ASSERT_TRUE(fs::MakeDirectory(source));
    struct Case {
        std::string source, target;
        std::uint32_t id;
    };
    // The first target would lie below a plain file, and the second source does not exist. The
    // answers -1, 0 and 1 count as consent to other reports, but with no directory to work in
    // there is nothing to go on with.
    const Case cases[] = {{source, Sub("file") + "/target", Msg::CreateDirectoryFailed},
                          {Sub("none"), Sub("target"), Msg::ChangeDirectoryFailed}};
    for (const Case& c : cases)
        for (int answer : {-1, 0, 1}) {
            Recorder told;
            told.answer = answer;
            KvManager manager(&told);
            EXPECT_FALSE(KvManager::_CopyDir(c.source, c.target, &manager)) << c.id << " answered " << answer;
            EXPECT_EQ(told.Ids(), std::vector<std::uint32_t>{c.id});
        }
}

TEST_F(Life, CreatePathsKeepsUnitsInsideTheProject) {
    MakeEngineProject(path);
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.Open(path)) << recorder.All();
    // Filled beforehand to show that the call replaces old text; before each refusal below they
    // are filled again, and must come back empty.
    std::string file = "x", work = "x";
    ASSERT_TRUE(manager._CreatePaths(S("Engine"), file, work));
    EXPECT_EQ(file, path + "/Engine.tfa");
    EXPECT_EQ(work, path + "@work/Engine.tfa");
    // Refused are empty and dot names, names with a separator of either kind or a line break, and
    // the names of the project's own files, which are compared without regard to case and with or
    // without the .tfa ending.
    for (const char* name :
         {"", "..", ".", "../Engine", "a/b", "a\\b", "line\nbreak", "@ProDat", "@schema", "@Lock", "@PRODAT.tfa"}) {
        file = work = "x";
        EXPECT_FALSE(manager._CreatePaths(S(name), file, work)) << name;
        EXPECT_TRUE(file.empty() && work.empty()) << name;
    }
    EXPECT_FALSE(manager._CreatePaths(KvVorl::null, file, work));
}

// ---------------------------------------------------------------------------------------------------------------
// The notification, messages and the login

TEST_F(Life, WithoutANotificationObjectNothingIsReported) {
    KvManager manager;
    EXPECT_EQ(manager.GetResource(), nullptr);
    EXPECT_FALSE(manager.SemError(Msg::ProjectNotAccessible, path));
    EXPECT_FALSE(manager.SemWarning(Msg::BackupCreated, path, path));
    // True stands for nothing to report. Once verbose is on there is something to report and
    // nobody to accept it, so the answer turns to false, as it is for errors and warnings.
    EXPECT_TRUE(manager.SemInfo(Msg::PlainText, "quiet")) << "not verbose: nothing to report";
    manager.SetVerbose(true);
    EXPECT_FALSE(manager.SemInfo(Msg::PlainText, "nobody listens"));
    EXPECT_FALSE(manager.Open(Sub("none")));
    EXPECT_TRUE(manager.New(path)) << "nothing needs asking";
}

TEST_F(Life, SetNotificationReplacesTheReceiverOfEveryReport) {
    MakeEngineProject(path);
    WriteText(path + "/@ProDat.tfa", "@unit {\n");
    Recorder first, second;
    KvManager manager(&first);
    // The receiver is changed after the manager was made, so an object that had kept the first one
    // for itself would still report to it.
    manager.SetNotification(&second);
    EXPECT_EQ(manager.GetNotification(), &second);
    EXPECT_FALSE(manager.Open(path, false, false, true));
    EXPECT_TRUE(first.messages.empty()) << first.All();
    EXPECT_FALSE(second.messages.empty()) << "the description reports to the new receiver";
    manager.SetNotification(nullptr);
    EXPECT_EQ(manager.GetResource(), nullptr);
    second.Clear();
    EXPECT_FALSE(manager.Open(path, false, false, true));
    EXPECT_TRUE(second.messages.empty()) << second.All();
}

TEST_F(Life, SemInfoReportsOnlyWhileVerbose) {
    KvManager manager(&recorder);
    EXPECT_TRUE(manager.SemInfo(Msg::PlainText, "quiet"));
    EXPECT_TRUE(recorder.messages.empty());
    manager.SetVerbose(true);
    // The recorder's answer decides the result: of the numbers tried below, those up to 1 accept
    // the report, and 2 and 3 refuse it.
    recorder.answer = jbError;
    EXPECT_FALSE(manager.SemInfo(Msg::PlainText, "loud"));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].significance, jbInformation);
    EXPECT_EQ(recorder.messages[0].text, "loud");
    for (const auto& [answer, accepted] :
         std::vector<std::pair<int, bool>>{{-1, true}, {0, true}, {1, true}, {2, false}, {3, false}}) {
        recorder.answer = answer;
        EXPECT_EQ(manager.SemError(Msg::PlainText, "x"), accepted) << answer;
        EXPECT_EQ(manager.SemWarning(Msg::PlainText, "x"), accepted) << answer;
    }
}

TEST_F(Life, TheLoginResponsible) {
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.New(path, false, false, true));
    KvResponsible out;
    EXPECT_FALSE(manager.GetLoginResponsible(out));
    KvResponsible anna(manager.GetJbManager().AddEntity({KvVorl::responsible, S("Anna")}));
    manager.SetLoginResponsible(anna);
    ASSERT_TRUE(manager.GetLoginResponsible(out));
    EXPECT_EQ(out, anna);
    manager.SetLoginResponsible(KvResponsible());
    EXPECT_FALSE(manager.GetLoginResponsible(out));
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::responsible, S("Anna")}));
    // anna is still a handle here, but its entity is gone; setting it has the effect of setting
    // none.
    manager.SetLoginResponsible(anna);
    EXPECT_FALSE(manager.GetLoginResponsible(out)) << "a removed responsible is not registered";
}

// ---------------------------------------------------------------------------------------------------------------
// A full disk: the n-th change to the disk fails, for every n

TEST_F(Life, AFullDiskFailsAUserSaveWhollyAndALaterSaveSucceeds) {
    MakeEngineProject(path, "old");
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.Open(path)) << recorder.All();
    // Each round lets the n-th change to the disk fail. CheckpointsPassed tells whether the save
    // got that far, and must be read before the reset. The first n that is not reached means all
    // operations have had their turn, and this round must succeed like one without a fault. The
    // bound stops a loop that would not end.
    for (std::uint64_t n = 1;; ++n) {
        ASSERT_LT(n, 200u);
        SetSpeedText(manager, "new");
        recorder.Clear();
        fs::InjectFault(n, fs::Fault::fail);
        const bool saved = manager.UserSave();
        const bool struck = fs::CheckpointsPassed() >= n;
        fs::ResetCheckpoints();
        const std::string after = SpeedText(path);
        if (!struck) {
            EXPECT_TRUE(saved) << recorder.All();
            EXPECT_EQ(after, "new");
            break;
        }
        // A save can succeed although an operation failed, for instance when a backup could not be
        // made.
        if (saved) {
            EXPECT_EQ(after, "new") << "operation " << n;
        } else {
            // The new text is right after a failure as well, since the fault may strike when the
            // save is already decided and its files are in place.
            EXPECT_TRUE(after == "old" || after == "new") << "operation " << n << ": " << after;
            EXPECT_FALSE(recorder.messages.empty()) << "operation " << n << ": the failure is reported";
        }
        // The same manager saves again without reloading, so it must still know after a failure
        // what is unsaved.
        ASSERT_TRUE(manager.Save()) << "operation " << n << ": " << recorder.All();
        EXPECT_EQ(SpeedText(path), "new");
        // Back to the old text, so that the next round has a change to write.
        SetSpeedText(manager, "old");
        ASSERT_TRUE(manager.Save());
    }
}

// Two saves with backups, each file operation of them failing in turn. A backup is replaced only by a whole new
// one, so every backup directory found holds a whole project; and the project as it was before the session is
// kept in the project or in one of its backups, except where the backup of the first save failed and the save went
// on, as saves do.
TEST_F(Life, AFullDiskNeverCostsTheBackupOfThePreviousState) {
    // What each state of the project holds; "p0" and "p1" are those of an earlier session.
    const std::vector<std::string> states = {"p0", "p1", "s0", "s1", "s2"};
    for (std::uint64_t n = 1;; ++n) {
        ASSERT_LT(n, 300u);
        const std::string project = Sub("p" + std::to_string(n));
        MakeEngineProject(project, "p0");
        {
            KvManager earlier(&recorder);
            ASSERT_TRUE(earlier.Open(project)) << recorder.All();
            // After these two saves "@backup@old" holds p0, "@backup" p1 and the project s0, so
            // the session under test starts with both backups present and has to replace them.
            for (const char* text : {"p1", "s0"}) {
                SetSpeedText(earlier, text);
                ASSERT_TRUE(earlier.UserSave()) << recorder.All();
            }
        }
        const auto files = FileNames(project);
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.Open(project)) << recorder.All();
        // A recorder for each save, as the exception below is about a failed backup of the first
        // one alone.
        std::vector<Recorder> heard(2);
        fs::InjectFault(n, fs::Fault::fail);
        for (std::size_t save = 0; save < 2; ++save) {
            manager.SetNotification(&heard[save]);
            SetSpeedText(manager, save == 0 ? "s1" : "s2");
            manager.UserSave();
        }
        const bool struck = fs::CheckpointsPassed() >= n;
        fs::ResetCheckpoints();
        manager.SetNotification(&recorder);
        const std::string when = "operation " + std::to_string(n) + ": " + heard[0].All() + heard[1].All();
        // s0 is the state before the session; it may be in any of the three places, but has to be
        // in one.
        bool kept = SpeedText(project) == "s0";
        for (const char* suffix : {"@backup", "@backup@old"}) {
            const std::string backup = project + suffix;
            if (!fs::Exists(backup))
                continue;
            const std::string text = SpeedText(backup);
            EXPECT_NE(std::find(states.begin(), states.end(), text), states.end()) << suffix << " " << when;
            EXPECT_EQ(FileNames(backup), files) << suffix << " " << when;
            kept = kept || text == "s0";
        }
        // The whole text is compared, because the backup of "@backup" into "@backup@old" fails
        // under the same message id.
        const auto firstBackupFailed = Texts(heard[0], Msg::BackupFailed);
        const bool wentOnWithout = std::find(firstBackupFailed.begin(), firstBackupFailed.end(),
                                             "could not create a backup of project \"" + project + "\" in \"" +
                                                 project + "@backup\"") != firstBackupFailed.end();
        EXPECT_TRUE(kept || wentOnWithout) << when;
        if (!struck) {
            // Without a fault, the first save puts s0 into "@backup"; the second copies s0 on to
            // "@backup@old" and puts s1 into "@backup".
            EXPECT_EQ(SpeedText(project), "s2");
            EXPECT_EQ(SpeedText(project + "@backup"), "s1");
            EXPECT_EQ(SpeedText(project + "@backup@old"), "s0");
            break;
        }
    }
}

TEST_F(Life, AFullDiskFailsSaveAsAndTheOldProjectGoesOn) {
    for (std::uint64_t n = 1;; ++n) {
        ASSERT_LT(n, 200u);
        // A new pair for each round, since a SaveAs that succeeds leaves the manager at the
        // target.
        const std::string project = Sub("p" + std::to_string(n)), target = Sub("t" + std::to_string(n));
        MakeEngineProject(project, "old");
        KvManager manager(&recorder);
        ASSERT_TRUE(manager.Open(project)) << recorder.All();
        // Saved before the move, the unit has nothing to write: only the move can make the next save write it.
        SetSpeedText(manager, "new");
        ASSERT_TRUE(manager.Save());
        recorder.Clear();
        fs::InjectFault(n, fs::Fault::fail);
        bool moved = manager.SaveAs(target);
        const bool struck = fs::CheckpointsPassed() >= n;
        fs::ResetCheckpoints();
        // Path and answer must agree, whichever operation failed: a manager that says no but
        // already points to the target would write to a directory that was removed.
        EXPECT_EQ(manager.ProjectPath(), moved ? target : project) << "operation " << n;
        if (!moved) {
            EXPECT_FALSE(fs::Exists(target)) << "operation " << n << ": a copy that failed is removed";
            EXPECT_FALSE(fs::Exists(target + "@work")) << "operation " << n;
            EXPECT_TRUE(fs::IsDirectory(project + "@work")) << "operation " << n << ": the old project still works";
            // The second try has no fault. It can succeed only if the first left no target
            // directory in its way, since SaveAs refuses a directory that exists.
            moved = manager.SaveAs(target);
            ASSERT_TRUE(moved) << "operation " << n << ": tried again, " << recorder.All();
            EXPECT_FALSE(fs::Exists(project + "@work")) << "operation " << n << ": the old working directory goes";
        }
        ASSERT_TRUE(manager.Save()) << "operation " << n << ": " << recorder.All();
        EXPECT_EQ(SpeedText(target), "new") << "operation " << n;
        EXPECT_EQ(SpeedText(project), "new") << "operation " << n << ": the old project is left as it was";
        // A SaveAs that succeeded in spite of a fault may have left the old working directory, so
        // its absence is asked here, where no operation failed.
        if (!struck) {
            EXPECT_FALSE(fs::Exists(project + "@work")) << "the old working directory goes";
            break;
        }
    }
}

TEST_F(Life, ANewProjectOnAFullDiskIsNotLeftHalfMade) {
    for (std::uint64_t n = 1;; ++n) {
        ASSERT_LT(n, 100u);
        const std::string project = Sub("p" + std::to_string(n));
        KvManager manager(&recorder);
        fs::InjectFault(n, fs::Fault::fail);
        const bool made = manager.New(project);
        const bool struck = fs::CheckpointsPassed() >= n;
        fs::ResetCheckpoints();
        if (!made) {
            EXPECT_FALSE(fs::Exists(project)) << "operation " << n;
            EXPECT_FALSE(manager.Save());
        } else {
            EXPECT_TRUE(manager.Save()) << recorder.All();
            EXPECT_NE(SpeedText(project), "<cannot open>");
        }
        if (!struck) {
            EXPECT_TRUE(made);
            break;
        }
    }
}
