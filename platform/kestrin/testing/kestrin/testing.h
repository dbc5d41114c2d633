#pragma once
// What the tests of every layer share: a temporary directory, and the expectation of an exception thrown as a
// pointer.

#include "kestrin/filesystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

/// Expects `statement` to throw a pointer to `Type` (the exceptions of these layers are thrown as pointers), and
/// frees it.
#define EXPECT_THROW_PTR(statement, Type)                                                                              \
    do {                                                                                                               \
        bool thrown_ = false;                                                                                          \
        try {                                                                                                          \
            statement;                                                                                                 \
        } catch (Type * e_) {                                                                                          \
            thrown_ = true;                                                                                            \
            e_->Delete();                                                                                              \
        }                                                                                                              \
        EXPECT_TRUE(thrown_) << #statement << " does not throw " #Type;                                                \
    } while (0)

namespace kestrintest {

/// A directory that is removed with everything in it at the end of the test.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/vorltest.XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~TempDir() {
        if (JbFileSystem::IsDirectory(path_)) {
            JbFileSystem::EmptyDirectory(path_);
            JbFileSystem::RemoveDirectory(path_);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace kestrintest
