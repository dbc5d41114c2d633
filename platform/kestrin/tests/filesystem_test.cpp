#include "kestrin/filesystem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = JbFileSystem;

namespace {

/// A directory that is removed with everything in it at the end of the test.
class Scratch {
public:
    Scratch() {
        char pattern[] = "/tmp/kestrintest.XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~Scratch() {
        fs::EmptyDirectory(path_);
        fs::RemoveDirectory(path_);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string operator/(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

} // namespace

// A project file can be anything that has a name; one that is no plain file is refused at once, and never waited on.
TEST(FileSystem, ReadsPlainFilesOnly) {
    Scratch dir;
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0644), 0);
    ASSERT_TRUE(fs::MakeDirectory(dir / "folder"));
    ASSERT_TRUE(fs::WriteFileSynced(dir / "plain", "bytes\n"));
    std::string content = "stale";
    for (const char* name : {"pipe", "folder", "missing"}) {
        EXPECT_FALSE(fs::ReadFile(dir / name, content)) << name;
        EXPECT_NE(fs::LastError().find(dir / name), std::string::npos) << fs::LastError();
    }
    EXPECT_TRUE(fs::ReadFile(dir / "plain", content));
    EXPECT_EQ(content, "bytes\n");
}

namespace {

std::vector<std::string> Numbered(const Scratch& dir, std::size_t n, std::vector<std::string>& texts,
                                  std::vector<fs::FileContent>& files) {
    std::vector<std::string> paths;
    texts.clear();
    for (std::size_t i = 0; i < n; ++i) {
        paths.push_back(dir / ("f" + std::to_string(i)).c_str());
        texts.push_back(std::string(i * 37 % 5000, static_cast<char>('a' + i % 26)) + std::to_string(i));
    }
    files.clear();
    for (std::size_t i = 0; i < n; ++i)
        files.push_back({paths[i], texts[i]});
    return paths;
}

} // namespace

// Many files are written in groups; each one ends up whole, and the caller hears of each before it is written.
TEST(FileSystem, WritesManyFilesSyncedInGroups) {
    Scratch dir;
    std::vector<std::string> texts;
    std::vector<fs::FileContent> files;
    const std::vector<std::string> paths = Numbered(dir, 150, texts, files);
    std::vector<std::size_t> heard;
    std::size_t failed = 99;
    ASSERT_TRUE(fs::WriteFilesSynced(files, failed, [&](std::size_t i) { heard.push_back(i); })) << fs::LastError();
    ASSERT_EQ(heard.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(heard[i], i);
        std::string content;
        ASSERT_TRUE(fs::ReadFile(paths[i], content));
        EXPECT_EQ(content, texts[i]) << paths[i];
    }
}

// A failure names the file it struck, and the groups before it are complete. A group holds 64 files: all are
// created and written (one checkpoint each) before they are synced (one more each).
TEST(FileSystem, AFailedWriteOfManyFilesNamesTheFileItStruck) {
    struct Case {
        std::uint64_t checkpoint;
        std::size_t file;
        const char* what;
    };
    const Case cases[] = {{1, 0, "cannot create"},  {64, 63, "cannot create"},  {65, 0, "cannot sync"},
                          {128, 63, "cannot sync"}, {129, 64, "cannot create"}, {135, 64, "cannot sync"},
                          {140, 69, "cannot sync"}};
    for (const Case& c : cases) {
        Scratch dir;
        std::vector<std::string> texts;
        std::vector<fs::FileContent> files;
        const std::vector<std::string> paths = Numbered(dir, 70, texts, files);
        fs::InjectFault(c.checkpoint, fs::Fault::fail);
        std::size_t failed = 0;
        EXPECT_FALSE(fs::WriteFilesSynced(files, failed)) << c.checkpoint;
        fs::InjectFault(0, fs::Fault::none);
        EXPECT_EQ(failed, c.file) << c.checkpoint;
        EXPECT_NE(fs::LastError().find(c.what), std::string::npos) << c.checkpoint << ": " << fs::LastError();
        EXPECT_NE(fs::LastError().find(paths[c.file]), std::string::npos) << c.checkpoint << ": " << fs::LastError();
        for (std::size_t i = 0; i < c.file / 64 * 64; ++i) {
            std::string content;
            EXPECT_TRUE(fs::ReadFile(paths[i], content) && content == texts[i]) << c.checkpoint << ": " << i;
        }
    }
}

// Files written one after another need each text only while it is written: one buffer, overwritten for the next
// file, serves them all, across the groups.
TEST(FileSystem, WritesFileAfterFileFromOneBuffer) {
    Scratch dir;
    std::vector<std::string> texts;
    std::vector<fs::FileContent> files;
    const std::vector<std::string> paths = Numbered(dir, 130, texts, files);
    {
        fs::SyncedFiles written;
        std::string buffer;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            buffer.assign(texts[i]);
            ASSERT_TRUE(written.Write(paths[i], buffer)) << fs::LastError();
            buffer.assign(buffer.size(), '?');
        }
        ASSERT_TRUE(written.Finish()) << fs::LastError();
    }
    for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string content;
        ASSERT_TRUE(fs::ReadFile(paths[i], content));
        EXPECT_EQ(content, texts[i]) << paths[i];
    }
}

// One buffer serves file after file: each read gives exactly that file's bytes, whether it is larger or smaller
// than the one before, empty, or holds zero bytes; a refused file leaves the buffer empty. The size of each is
// told without reading it.
TEST(FileSystem, ABufferReadsFileAfterFileExactly) {
    Scratch dir;
    std::string large(300000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 7 % 251);
    const std::string texts[] = {"small\n", large, "", std::string("a\0b", 3), large.substr(0, 4096), "z"};
    fs::FileBuffer buffer;
    for (const std::string& text : texts) {
        ASSERT_TRUE(fs::WriteFileSynced(dir / "file", text));
        ASSERT_TRUE(fs::ReadFile(dir / "file", buffer)) << fs::LastError();
        EXPECT_EQ(buffer.View(), text) << text.size();
        std::uint64_t size = 1;
        EXPECT_TRUE(fs::FileSize(dir / "file", size));
        EXPECT_EQ(size, text.size());
    }
    std::uint64_t size = 0;
    EXPECT_FALSE(fs::FileSize(dir / "missing", size));
    ASSERT_TRUE(fs::MakeDirectory(dir / "folder"));
    EXPECT_FALSE(fs::ReadFile(dir / "folder", buffer));
    EXPECT_TRUE(buffer.View().empty());
}

// A directory reached through a symbolic link is not emptied: what the link leads to belongs to somebody else.
// Inside a directory, a link goes as a link.
TEST(FileSystem, EmptyingFollowsNoLink) {
    Scratch dir;
    ASSERT_TRUE(fs::MakeDirectory(dir / "outside") && fs::MakeDirectory(dir / "inside"));
    ASSERT_TRUE(fs::WriteFileSynced(dir / "outside/keep", "k"));
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "link").c_str()), 0);
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "inside/link").c_str()), 0);
    EXPECT_TRUE(fs::IsSymbolicLink(dir / "link"));
    EXPECT_FALSE(fs::IsSymbolicLink(dir / "outside"));
    EXPECT_FALSE(fs::IsSymbolicLink(dir / "missing"));
    EXPECT_FALSE(fs::EmptyDirectory(dir / "link"));
    EXPECT_TRUE(fs::EmptyDirectory(dir / "inside"));
    EXPECT_FALSE(fs::Exists(dir / "inside/link"));
    std::string content;
    EXPECT_TRUE(fs::ReadFile(dir / "outside/keep", content));
}

// Two directories change places in one step; a missing one is no partner.
TEST(FileSystem, ExchangesTwoEntries) {
    Scratch dir;
    ASSERT_TRUE(fs::MakeDirectory(dir / "a") && fs::MakeDirectory(dir / "b"));
    ASSERT_TRUE(fs::WriteFileSynced(dir / "a/was-a", "") && fs::WriteFileSynced(dir / "b/was-b", ""));
    ASSERT_TRUE(fs::Exchange(dir / "a", dir / "b")) << fs::LastError();
    EXPECT_TRUE(fs::Exists(dir / "a/was-b"));
    EXPECT_TRUE(fs::Exists(dir / "b/was-a"));
    EXPECT_FALSE(fs::Exchange(dir / "a", dir / "missing"));
    EXPECT_TRUE(fs::Exists(dir / "a/was-b"));
    fs::InjectFault(1, fs::Fault::fail);
    EXPECT_FALSE(fs::Exchange(dir / "a", dir / "b"));
    fs::ResetCheckpoints();
    EXPECT_TRUE(fs::Exists(dir / "a/was-b"));
}

// A rename that finds its file moved already has nothing to do; one that cannot reach the target fails, whatever
// the kernel calls the reason.
TEST(FileSystem, RenamesWhatIsStillThere) {
    Scratch dir;
    ASSERT_TRUE(fs::WriteFileSynced(dir / "staged", "new\n") && fs::WriteFileSynced(dir / "target", "old\n"));
    ASSERT_TRUE(fs::RenameIfPresent(dir / "staged", dir / "target")) << fs::LastError();
    std::string content;
    ASSERT_TRUE(fs::ReadFile(dir / "target", content));
    EXPECT_EQ(content, "new\n");
    EXPECT_TRUE(fs::RenameIfPresent(dir / "staged", dir / "target")) << fs::LastError();
    EXPECT_TRUE(fs::RenameIfPresent(dir / "missing/staged", dir / "target")) << fs::LastError();
    ASSERT_TRUE(fs::WriteFileSynced(dir / "staged", "newer\n"));
    EXPECT_FALSE(fs::RenameIfPresent(dir / "staged", dir / "missing/target"));
    EXPECT_NE(fs::LastError().find(dir / "staged"), std::string::npos) << fs::LastError();
    EXPECT_TRUE(fs::Exists(dir / "staged"));
    fs::InjectFault(1, fs::Fault::fail);
    EXPECT_FALSE(fs::RenameIfPresent(dir / "staged", dir / "target"));
    fs::ResetCheckpoints();
    EXPECT_TRUE(fs::Exists(dir / "staged"));
}

// Two names of one place resolve alike, also where the last part does not exist yet.
TEST(FileSystem, ResolvesTheDirectoryOfAPath) {
    Scratch dir;
    ASSERT_TRUE(fs::MakeDirectory(dir / "real"));
    ASSERT_EQ(symlink((dir / "real").c_str(), (dir / "alias").c_str()), 0);
    const std::string real = fs::Resolved(dir / "real");
    EXPECT_EQ(fs::Resolved(dir / "alias/new"), real + "/new");
    EXPECT_EQ(fs::Resolved(dir / "real/./sub/../new/"), dir / "real/./sub/../new/") << "no such directory part";
    EXPECT_EQ(fs::Resolved(dir / "alias/../real/new"), real + "/new");
    EXPECT_EQ(fs::Resolved(dir / "alias/."), real);
    EXPECT_NE(fs::Resolved(dir / "alias"), real) << "a link as the last part stays a name";
}

// The lock is taken only on a plain file of its own: never through a symbolic link, never on a file that has
// another name too, so that the lock text is never written into a file outside. Another holder's text is read
// from the file that was opened.
TEST(FileSystem, ALockIsTakenOnAPlainFileOfItsOwnOnly) {
    Scratch dir;
    ASSERT_TRUE(fs::WriteFileSynced(dir / "outside", "secret\n"));
    ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "symbolic").c_str()), 0);
    ASSERT_EQ(link((dir / "outside").c_str(), (dir / "hard").c_str()), 0);
    ASSERT_TRUE(fs::MakeDirectory(dir / "folder"));
    using Outcome = fs::FileLock::Outcome;
    for (const char* name : {"symbolic", "hard", "folder"}) {
        fs::FileLock lock;
        std::string holder = "none";
        EXPECT_EQ(lock.Acquire(dir / name, true, &holder), Outcome::refused) << name;
        EXPECT_FALSE(lock.IsHeld()) << name;
        EXPECT_EQ(holder, "none") << name;
    }
    std::string content;
    ASSERT_TRUE(fs::ReadFile(dir / "outside", content));
    EXPECT_EQ(content, "secret\n");

    fs::FileLock first, second;
    EXPECT_EQ(second.Acquire(dir / "lock", false), Outcome::missing);
    EXPECT_FALSE(fs::Exists(dir / "lock"));
    ASSERT_EQ(first.Acquire(dir / "lock"), Outcome::taken);
    ASSERT_TRUE(first.Append("held by the first\n"));
    std::string holder;
    EXPECT_EQ(second.Acquire(dir / "lock", false, &holder), Outcome::held);
    EXPECT_EQ(holder, "held by the first\n");
    first.Release();
    EXPECT_EQ(second.Acquire(dir / "lock", false), Outcome::taken);
    fs::FileLock third;
    fs::InjectFault(1, fs::Fault::fail);
    EXPECT_EQ(third.Acquire(dir / "other"), Outcome::refused) << "making the file is a change to the disk";
    fs::ResetCheckpoints();
    EXPECT_FALSE(fs::Exists(dir / "other"));
}
