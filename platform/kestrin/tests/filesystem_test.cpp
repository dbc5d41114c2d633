#include "kestrin/filesystem.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>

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
