// The lock of a project between two real processes: it keeps the other out, shows it the holder, and ends with the
// holder, also when the holder is killed.

#include "support/files.h"
#include "support/project.h"
#include "vorl/messages.h"

#include <algorithm>
#include <csignal>

using namespace vorltest;
namespace fs = JbFileSystem;

namespace {

/// A child process that opens the project under a lock and holds it until it is told to end or is killed.
class Holder {
public:
    // The child answers on ready_, and the parent gives the word to finish on go_. The read of the
    // answer blocks until the child's Open has returned, so a test may look at the project as soon
    // as the constructor is done.
    explicit Holder(const std::string& path) {
        if (pipe(ready_) != 0 || pipe(go_) != 0)
            throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ < 0)
            throw std::runtime_error("fork");
        if (pid_ == 0)
            Hold(path);
        // With the parent's copy of the write end closed, a child that dies before it answers
        // gives end of file here and opened_ becomes false; otherwise the read would wait for
        // good.
        close(ready_[1]);
        close(go_[0]);
        char answer = 0;
        opened_ = read(ready_[0], &answer, 1) == 1 && answer == 'y';
    }
    ~Holder() {
        // Wait sets pid_ to -1, so a child already ended by the test is not signalled again; kill
        // with -1 would reach every process this user may signal.
        if (pid_ > 0)
            Kill();
        close(ready_[0]);
        close(go_[1]);
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    bool Opened() const { return opened_; }
    /// Lets the holder end normally: its manager goes, and gives up the lock.
    int End() {
        char c = 'x';
        if (write(go_[1], &c, 1) != 1)
            return -1;
        return Wait();
    }
    void Kill() {
        // SIGKILL cannot be caught, so the child's manager runs no destructor and its lock can end
        // only through the system. Wait returns once the process is gone, so the next Open in a
        // test does not race with its end.
        kill(pid_, SIGKILL);
        Wait();
    }

private:
    [[noreturn]] void Hold(const std::string& path) {
        close(ready_[0]);
        close(go_[1]);
        int code = 0;
        {
            // The block closes before _exit, which runs no destructors: the manager has to go here
            // to write the release into the lock file. The exit code is about the pipes alone, so
            // a child whose Open was refused still ends with 0.
            Recorder recorder;
            KvManager manager(&recorder);
            char answer = manager.Open(path) ? 'y' : 'n';
            if (write(ready_[1], &answer, 1) != 1)
                code = 2;
            char c = 0;
            if (read(go_[0], &c, 1) != 1)
                code = 3;
        }
        _exit(code);
    }
    int Wait() {
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        // An exit code comes back as it is, a signal as 128 plus its number: SIGKILL, 9, gives
        // 137.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    pid_t pid_ = -1;
    int ready_[2] = {-1, -1};
    int go_[2] = {-1, -1};
    bool opened_ = false;
};

std::vector<std::string> LockLines(const Recorder& recorder) {
    std::vector<std::string> lines;
    for (const auto& m : recorder.messages)
        if (m.module == kvModule && m.id == Msg::LockFileLine)
            lines.push_back(m.text);
    return lines;
}

class TwoProcesses : public ::testing::Test {
protected:
    TempDir temp;
    std::string path = temp.Path() + "/project";
    Recorder recorder;

    void SetUp() override {
        // Made without a lock, the project has no lock file until a test opens it with one.
        KvManager maker(&recorder);
        ASSERT_TRUE(maker.New(path, false, false, true)) << recorder.All();
        maker.GetJbManager().AddEntity({KvVorl::online, S("Speed")});
        ASSERT_TRUE(maker.Save()) << recorder.All();
        recorder.Clear();
    }
};

} // namespace

TEST_F(TwoProcesses, TheLockKeepsTheOtherOutAndEndsWithAKilledHolder) {
    Holder holder(path);
    ASSERT_TRUE(holder.Opened());
    // Taken after the holder has written its lock text, so the comparison below covers the lock
    // file as well.
    const auto before = Snapshot(path);

    KvManager manager(&recorder);
    EXPECT_FALSE(manager.Open(path));
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::ProjectInUse, Msg::LockFileLine, Msg::LockFileLine}));
    const auto lines = LockLines(recorder);
    ASSERT_EQ(lines.size(), 2u);
    // An rfind from position 0 that answers 0 is a test for a prefix; the time after it is left
    // open.
    EXPECT_EQ(lines[0].rfind("    Project: \"" + path + "\" locked at: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("    NT User: \"", 0), 0u) << lines[1];
    EXPECT_FALSE(manager.Save());
    EXPECT_EQ(Snapshot(path), before) << "the refused manager changed nothing";

    holder.Kill();
    recorder.Clear();
    ASSERT_TRUE(manager.Open(path)) << recorder.All();
    EXPECT_TRUE(manager.GetJbManager().Entity({KvVorl::online, S("Speed")}));
    EXPECT_EQ(ReadText(path + "/@Lock").rfind("Project: \"" + path + "\" locked at: ", 0), 0u)
        << "the dead holder's text is replaced";
}

TEST_F(TwoProcesses, AHolderThatEndsGivesUpItsLock) {
    Holder holder(path);
    ASSERT_TRUE(holder.Opened());
    EXPECT_EQ(holder.End(), 0);
    const std::string text = ReadText(path + "/@Lock");
    EXPECT_NE(text.find("\nProject unlocked at: "), std::string::npos) << text;
    KvManager manager(&recorder);
    EXPECT_TRUE(manager.Open(path)) << recorder.All();
}

TEST_F(TwoProcesses, AnotherProcessCannotTakeTheLockOfThisOne) {
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.Open(path)) << recorder.All();
    Holder other(path);
    EXPECT_FALSE(other.Opened());
    EXPECT_EQ(other.End(), 0);
    const std::string lock = ReadText(path + "/@Lock");
    // Two line ends are this manager's own entry; a release written by the refused child would
    // have added a third.
    EXPECT_EQ(std::count(lock.begin(), lock.end(), '\n'), 2) << "the refused process wrote nothing into the lock file";
    manager.GetJbManager().AddEntity({KvVorl::online, S("Rpm")});
    EXPECT_TRUE(manager.Save()) << recorder.All();
}

TEST_F(TwoProcesses, AManagerWithoutALockWritesNothingWhileAnotherProcessHoldsTheProject) {
    Holder holder(path);
    ASSERT_TRUE(holder.Opened());
    KvManager manager(&recorder);
    ASSERT_TRUE(manager.Open(path, false, false, true)) << recorder.All();
    manager.GetJbManager().AddEntity({KvVorl::online, S("Rpm")});
    const auto before = Snapshot(path);
    EXPECT_FALSE(manager.Save());
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::ProjectInUse, Msg::LockFileLine, Msg::LockFileLine}));
    EXPECT_EQ(LockLines(recorder)[0].rfind("    Project: \"" + path + "\" locked at: ", 0), 0u);
    EXPECT_EQ(Snapshot(path), before);

    holder.Kill();
    recorder.Clear();
    ASSERT_TRUE(manager.Save()) << recorder.All();
    KvManager reader(&recorder);
    ASSERT_TRUE(reader.Open(path)) << recorder.All();
    EXPECT_TRUE(reader.GetJbManager().Entity({KvVorl::online, S("Rpm")}));
}
