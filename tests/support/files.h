#pragma once
// Files and processes for the tests of a project's life: reading and writing whole files, the plain files of a
// directory as one value, and running a piece of a test in a child process.

#include "kestrin/filesystem.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vorltest {

/// The whole file; empty when it cannot be read.
inline std::string ReadText(const std::string& path) {
    std::string text;
    JbFileSystem::ReadFile(path, text);
    return text;
}

inline void WriteText(const std::string& path, const std::string& text) {
    if (!JbFileSystem::WriteFileSynced(path, text))
        throw std::runtime_error("cannot write " + path + ": " + JbFileSystem::LastError());
}

/// The plain files of a directory with their contents, by name; subdirectories are left out.
inline std::map<std::string, std::string> Snapshot(const std::string& directory) {
    std::map<std::string, std::string> files;
    std::vector<JbFileSystem::DirectoryEntry> entries;
    JbFileSystem::ListDirectory(directory, entries);
    for (const auto& entry : entries)
        if (!entry.isDirectory)
            files[entry.name] = ReadText(directory + "/" + entry.name);
    return files;
}

/// The names of the plain files of a directory.
inline std::vector<std::string> FileNames(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& [name, text] : Snapshot(directory))
        names.push_back(name);
    return names;
}

/// Runs `body` in a child process and answers its exit code (the child ends with _exit, so that nothing of the
/// parent's state is torn down twice); 128 + the signal when it was killed.
inline int RunInChild(const std::function<int()>& body) {
    pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("fork");
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace vorltest
