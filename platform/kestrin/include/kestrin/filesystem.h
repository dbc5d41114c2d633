#pragma once
// The file system, for the entity database and the project manager. Every path is used as given; nothing
// here changes the process's current directory. Each call answers false on failure; LastError() then says
// why. Operations that change the disk pass through one checkpoint, where tests inject failures.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace JbFileSystem {

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
    bool isLink = false;
};

/// The reason for the last failure of this thread's calls.
const std::string& LastError();

bool Exists(const std::string& path);
bool IsDirectory(const std::string& path);
/// Whether `path` itself, its last part, is a symbolic link (whatever it leads to, if anything).
bool IsSymbolicLink(const std::string& path);
/// The size of a file in bytes.
bool FileSize(const std::string& path, std::uint64_t& size);
/// Whether the file's owner may write it (the write bit).
bool HasWriteBit(const std::string& path);
bool SetWriteBit(const std::string& path, bool writable);

/// Reads a file whole. A file too large for the memory the process may have fails like an unreadable one.
bool ReadFile(const std::string& path, std::string& content);
/// The bytes of a file read whole, in memory that serves one read after another without being cleared first.
class FileBuffer {
public:
    std::string_view View() const { return {data_.get(), size_}; }

private:
    friend bool ReadFile(const std::string& path, FileBuffer& buffer);
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
};
/// Reads a file whole into `buffer`, in place of what it held.
bool ReadFile(const std::string& path, FileBuffer& buffer);
/// Writes `content` to a new file in place of whatever had that name (a link is replaced, not written through) and
/// syncs it to the disk before closing.
bool WriteFileSynced(const std::string& path, std::string_view content);
/// A file to write with WriteFilesSynced.
struct FileContent {
    std::string path;
    std::string_view content;
};
/// Writes each file as WriteFileSynced would, in groups: every file of a group is written before the first of
/// them is synced, so that the disk takes the group at once rather than file by file. `starting` (may be
/// null) hears the index of each file before it is written. On failure `failed` is the index of the file that
/// failed; that file and the ones before it may then be written in part or not synced.
bool WriteFilesSynced(const std::vector<FileContent>& files, std::size_t& failed,
                      const std::function<void(std::size_t)>& starting = nullptr);
/// Files written one after another as WriteFilesSynced writes them, for a caller that has each text only in its
/// turn: the disk writes a file while the next one is made, and the group is synced once it is whole.
class SyncedFiles {
public:
    SyncedFiles() = default;
    ~SyncedFiles();
    SyncedFiles(const SyncedFiles&) = delete;
    SyncedFiles& operator=(const SyncedFiles&) = delete;
    /// Writes the next file, and syncs its group when the file completes it.
    bool Write(const std::string& path, std::string_view content);
    /// Syncs the files of the last group.
    bool Finish();
    /// After a failure: the index, in the order of Write, of the file that failed.
    std::size_t Failed() const { return failed_; }

private:
    bool SyncGroup();
    std::vector<int> open_; // the files of the group, from their write to their sync
    std::vector<std::string> paths_;
    std::size_t written_ = 0, failed_ = 0;
};
/// Makes a directory's entries (new files, renames) durable.
bool SyncDirectory(const std::string& path);
/// Replaces `to` by `from` in one step.
bool Rename(const std::string& from, const std::string& to);
/// As Rename, but where `from` is gone (moved before) there is nothing to do, which is no failure.
bool RenameIfPresent(const std::string& from, const std::string& to);
/// Swaps two existing entries of one file system in one step, so that each name is always taken. False, with
/// both left as they were, where the file system cannot.
bool Exchange(const std::string& a, const std::string& b);
bool RemoveFile(const std::string& path);
bool MakeDirectory(const std::string& path);
bool RemoveDirectory(const std::string& path);
/// Copies a plain file, overwriting the target, and syncs the copy.
bool CopyFile(const std::string& from, const std::string& to);
/// The entries of a directory, without "." and "..", sorted by name.
bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);
/// Removes everything inside a directory; a symbolic link is removed as a link, never followed. A `path` that is
/// itself a symbolic link is refused (false) and left alone.
bool EmptyDirectory(const std::string& path);
/// Whether two existing paths lie on the same file system, so that a rename between them is atomic.
bool SameFileSystem(const std::string& a, const std::string& b);
/// Whether a file of the name `name` may be made in `directory` as far as the lengths of its name and path go.
bool NameFits(const std::string& directory, std::string_view name);
/// The absolute form of a path (no file system access beyond the current directory).
std::string Absolute(const std::string& path);
/// The plain absolute form of a path: without empty or "." components and without trailing separators, each ".."
/// taken away with the component before it, as the shell's `cd` does. Empty for an empty path.
std::string PlainPath(const std::string& path);
/// The path with its directory part resolved through every symbolic link, "." and "..", and its last part as it
/// stands, so that two names of one place compare equal before the place exists. Unchanged when the directory
/// part does not exist.
std::string Resolved(const std::string& path);
/// The path with trailing separators removed ("/" stays "/").
std::string WithoutTrailingSeparators(std::string path);

/// An exclusive lock on a file, held by this object's open file: against other processes and against other
/// lock objects of this process alike. It ends when the object is destroyed or the process dies.
class FileLock {
public:
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /// What Acquire found.
    enum class Outcome {
        taken,   // the lock is this object's now
        held,    // another holder has it
        refused, // the file cannot be opened, or is no plain file of its own (see Acquire)
        missing, // there is no such file, and it was not to be made
    };
    /// Opens the file, creating it when `create`, and locks it without waiting. The file is never reached through
    /// a symbolic link, and one that is no plain file, or that has further hard links, is refused, so that the
    /// lock never writes into a file that lives elsewhere too. When another holder has it, `holder` (may be null)
    /// receives the file's text, read from the file that was opened. Without `create` the file is opened for reading
    /// only: such a lock keeps the others out, but cannot write a text of its own.
    Outcome Acquire(const std::string& path, bool create = true, std::string* holder = nullptr);
    bool IsHeld() const { return fd_ >= 0; }
    /// Replaces the file's content (under the lock).
    bool Truncate();
    bool Append(std::string_view text);
    void Release();

private:
    int fd_ = -1;
};

/// Fault injection for tests: the n-th checkpoint from now (1 = the next one) fails, or kills the process.
enum class Fault { none, fail, kill };
void InjectFault(std::uint64_t nth, Fault fault);
/// The number of checkpoints passed since the last InjectFault or ResetCheckpoints.
std::uint64_t CheckpointsPassed();
void ResetCheckpoints();

} // namespace JbFileSystem
