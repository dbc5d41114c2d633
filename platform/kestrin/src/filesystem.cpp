/*
 * Wraps the POSIX file calls so that they answer true or false, with the reason for a failure kept
 * per thread in lastError. Operations that rename, remove, create or sync first pass Checkpoint,
 * which counts them and can fail one or end the process. Reading goes through ReadWhole, for which
 * the two ReadFile overloads supply the memory. Writing goes through CreateAndWrite and then
 * SyncAndClose, and SyncedFiles holds the descriptors open between the two. The writing functions
 * do not sync the directory, so a caller that needs the new name itself to be durable follows them
 * with SyncDirectory.
 */
#include "kestrin/filesystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace JbFileSystem {
namespace {

thread_local std::string lastError;

struct FaultPlan {
    std::uint64_t passed = 0;
    std::uint64_t nth = 0;
    Fault fault = Fault::none;
};
// One plan serves the whole process, unlike lastError, which each thread has for itself.
FaultPlan plan;

// Answers false so that a failing caller can report and return in one statement.
bool Fail(const std::string& what, const std::string& path, int error) {
    lastError = what + " '" + path + "': " + std::strerror(error);
    return false;
}

// Reads errno, so it has to be called before anything else can overwrite the value of the failed
// call.
bool Fail(const std::string& what, const std::string& path) { return Fail(what, path, errno); }

/// Every change to the disk passes here first; an injected fault strikes at its numbered checkpoint.
bool Checkpoint(const std::string& what, const std::string& path) {
    // Counted even when no fault is planned, so a plain run tells how many checkpoints an
    // operation has.
    ++plan.passed;
    // Equality makes a fault strike once: with nth = 3 the third checkpoint fails and the fourth
    // passes again. An nth of 0 never matches, as the count is at least 1 here.
    if (plan.fault != Fault::none && plan.passed == plan.nth) {
        // _exit runs no destructors and flushes no streams, so the disk is left as a sudden death
        // would leave it.
        if (plan.fault == Fault::kill)
            _exit(137);
        return Fail(what, path, EIO);
    }
    return true;
}

// Sole owner of a file descriptor, closed at the end of the scope unless released; a negative
// value means that it owns nothing.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
    Descriptor& operator=(Descriptor&&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// write may take fewer bytes than offered, so the loop drops what was taken and offers the rest:
// of 10 bytes with 6 taken, 4 remain. On failure errno is left for the caller's Fail.
bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The text of an open file from its start; what cannot be read is left out.
void ReadAll(int fd, std::string& text) {
    text.clear();
    char buffer[4096];
    // pread takes its own offset, so the text is read from the start without moving the position
    // of the descriptor.
    for (off_t at = 0;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        text.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

// Releases before closing, so that the destructor does not close the same number again, even when
// close reports an error.
bool CloseChecked(Descriptor& file, const std::string& path) {
    if (::close(file.release()) != 0)
        return Fail("cannot close", path);
    return true;
}

} // namespace

// A success does not clear the text, so it has a meaning only after a call that failed; the
// thread's next failure overwrites it through the same reference.
const std::string& LastError() { return lastError; }

// lstat looks at the name itself, so a symbolic link that leads nowhere still exists.
bool Exists(const std::string& path) {
    struct stat s {};
    return ::lstat(path.c_str(), &s) == 0;
}

// stat follows links, so a link to a directory counts as one here, unlike in ListDirectory.
bool IsDirectory(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

bool IsSymbolicLink(const std::string& path) {
    struct stat s {};
    return ::lstat(path.c_str(), &s) == 0 && S_ISLNK(s.st_mode);
}

bool FileSize(const std::string& path, std::uint64_t& size) {
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0)
        return Fail("cannot stat", path);
    size = static_cast<std::uint64_t>(s.st_size);
    return true;
}

bool HasWriteBit(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 && (s.st_mode & S_IWUSR) != 0;
}

bool SetWriteBit(const std::string& path, bool writable) {
    struct stat s {};
    if (::stat(path.c_str(), &s) != 0)
        return Fail("cannot stat", path);
    if (!Checkpoint("cannot change the mode of", path))
        return false;
    // Drops the file type from st_mode and keeps the permission bits with set-user-id,
    // set-group-id and sticky.
    mode_t mode = s.st_mode & 07777;
    // Taking the right away clears it for owner, group and others, but granting gives it to the
    // owner alone: 0664 becomes 0444, and then 0644.
    mode = writable ? (mode | S_IWUSR) : (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
    if (::chmod(path.c_str(), mode) != 0)
        return Fail("cannot change the mode of", path);
    return true;
}

namespace {

// Reads a plain file whole. `room(size)` gives memory for at least `size` bytes, keeping those read so far;
// it is asked first for one byte more than the file holds, so that the end is seen without growing.
template <class Room> bool ReadWhole(const std::string& path, std::size_t& got, Room room) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come; the file is then
    // refused below as no plain file. On a plain file the flag changes nothing.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        return Fail("cannot open", path);
    struct stat s {};
    if (::fstat(file.get(), &s) != 0)
        return Fail("cannot stat", path);
    // fstat succeeded, so errno says nothing about this refusal and the error is given explicitly.
    if (!S_ISREG(s.st_mode))
        return Fail("not a plain file", path, EINVAL);
    // For a file of 100 bytes this asks for 101: the first read can take the 100, and the next
    // still has a byte of room in which to see the end.
    std::size_t size = static_cast<std::size_t>(s.st_size) + 1;
    // A file larger than the memory the process may have is a file that cannot be read, not a reason to end
    // the process.
    auto grow = [&](std::size_t want) -> char* {
        // Both exceptions become null, which the loop below reports as ENOMEM.
        try {
            return room(want);
        } catch (const std::bad_alloc&) {
            return nullptr;
        } catch (const std::length_error&) {
            return nullptr;
        }
    };
    char* data = grow(size);
    got = 0;
    for (;;) {
        if (!data)
            return Fail("cannot read", path, ENOMEM);
        if (got == size) {
            // From 101 bytes the room becomes 101 + 50 + 4096 = 4247; the continue then tests the
            // new pointer before it is used.
            size += size / 2 + 4096; // the file grew while it was read
            data = grow(size);
            continue;
        }
        ssize_t n = ::read(file.get(), data + got, size - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail("cannot read", path);
        }
        if (n == 0)
            return true;
        got += static_cast<std::size_t>(n);
    }
}

} // namespace

bool ReadFile(const std::string& path, std::string& content) {
    content.clear();
    std::size_t got = 0;
    bool ok = ReadWhole(path, got, [&content](std::size_t size) {
        // resize keeps the bytes read so far, as ReadWhole requires, and may move them, so the
        // pointer is taken afresh each time.
        content.resize(size);
        return content.data();
    });
    // Cuts off the spare room that was asked for beyond the end; a failed read leaves the string
    // empty rather than partly filled.
    content.resize(ok ? got : 0);
    return ok;
}

bool ReadFile(const std::string& path, FileBuffer& buffer) {
    // Set before reading, so that View shows nothing of the old file if this read fails.
    buffer.size_ = 0;
    // Has to be 0 already here: ReadWhole asks for room before it sets the count, and the lambda
    // copies that many bytes.
    std::size_t got = 0;
    bool ok = ReadWhole(path, got, [&buffer, &got](std::size_t size) {
        // A block that is large enough is used again as it is. A larger one is allocated before
        // the old one is given up, so a failed allocation leaves data_ and capacity_ matching.
        if (size > buffer.capacity_) {
            std::unique_ptr<char[]> more(new char[size]);
            std::copy(buffer.data_.get(), buffer.data_.get() + got, more.get());
            buffer.data_ = std::move(more);
            buffer.capacity_ = size;
        }
        return buffer.data_.get();
    });
    buffer.size_ = ok ? got : 0;
    return ok;
}

bool WriteFileSynced(const std::string& path, std::string_view content) {
    std::size_t failed = 0;
    return WriteFilesSynced({{path, content}}, failed);
}

namespace {

// A group's files stay open from their write to their sync: a write-back error is told only to descriptors
// that were open when it happened, so a file closed and opened again could be synced without it.
constexpr std::size_t filesInAGroup = 64;

// O_EXCL refuses a name that is taken, even by a dangling link, with EEXIST. The mode 0666 is
// reduced by the process's umask.
int CreateExclusively(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// Creates the file and writes it: its descriptor, or -1 on failure.
int CreateAndWrite(const std::string& path, std::string_view content) {
    if (!Checkpoint("cannot create", path))
        return -1;
    // The file is always a new one: whatever lay under its name, a link above all, symbolic or hard, is replaced
    // and not written through, so that what it leads to keeps its bytes. Mostly the name is free, and it is freed
    // only where the creation finds it taken.
    int fd = CreateExclusively(path);
    if (fd < 0 && errno == EEXIST) {
        // ENOENT means that the name was freed in the meantime, which serves as well. The creation
        // is then tried once more; a name taken again by then is a failure.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            Fail("cannot replace", path);
            return -1;
        }
        fd = CreateExclusively(path);
    }
    Descriptor file(fd);
    if (file.get() < 0) {
        Fail("cannot create", path);
        return -1;
    }
    if (!WriteAll(file.get(), content)) {
        Fail("cannot write", path);
        return -1;
    }
#ifdef SYNC_FILE_RANGE_WRITE
    // Starts the write-back now, while the next files are made and written; the sync still waits for it.
    static_cast<void>(::sync_file_range(file.get(), 0, 0, SYNC_FILE_RANGE_WRITE));
#endif
    // From here the caller owns the descriptor and has to sync and close it.
    return file.release();
}

// Takes over the descriptor at once, so it is closed on the failing paths too.
bool SyncAndClose(const std::string& path, int fd) {
    Descriptor file(fd);
    if (!Checkpoint("cannot sync", path))
        return false;
    if (::fsync(file.get()) != 0)
        return Fail("cannot sync", path);
    return CloseChecked(file, path);
}

} // namespace

// Closes what was written but not synced, as after a failed Write; without Finish the last group
// has no guarantee of being on the disk.
SyncedFiles::~SyncedFiles() {
    for (int fd : open_)
        ::close(fd);
}

bool SyncedFiles::Write(const std::string& path, std::string_view content) {
    // Notes this file's index before trying it, so Failed() is right if the creation fails; a
    // failing group sync overwrites it with the index of an earlier or the same file.
    failed_ = written_++;
    const int fd = CreateAndWrite(path, content);
    if (fd < 0)
        return false;
    open_.push_back(fd);
    paths_.push_back(path);
    // The 64th open file completes the group and has it synced here, which also bounds the number
    // of descriptors held.
    return open_.size() < filesInAGroup || SyncGroup();
}

bool SyncedFiles::Finish() { return SyncGroup(); }

bool SyncedFiles::SyncGroup() {
    // The open files are the last ones written. After 70 files, 64 are synced already and 6 are
    // open, so first is 70 - 6 = 64 and the third of them has index 66.
    const std::size_t first = written_ - open_.size();
    // Emptying both members together starts the next group and keeps the destructor from closing
    // these descriptors a second time.
    std::vector<int> group = std::exchange(open_, {});
    std::vector<std::string> paths = std::exchange(paths_, {});
    bool ok = true;
    for (std::size_t i = 0; i < group.size(); ++i) {
        // After the first failure the remaining files are closed without a sync, and failed_ keeps
        // naming the one that failed.
        if (!ok) {
            ::close(group[i]);
            continue;
        }
        failed_ = first + i;
        ok = SyncAndClose(paths[i], group[i]);
    }
    return ok;
}

bool WriteFilesSynced(const std::vector<FileContent>& files, std::size_t& failed,
                      const std::function<void(std::size_t)>& starting) {
    SyncedFiles written;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (starting)
            starting(i);
        if (!written.Write(files[i].path, files[i].content)) {
            // May be smaller than i, when the write completed a group and an earlier file of it
            // could not be synced.
            failed = written.Failed();
            return false;
        }
    }
    const bool ok = written.Finish();
    failed = written.Failed();
    return ok;
}

bool SyncDirectory(const std::string& path) {
    if (!Checkpoint("cannot sync", path))
        return false;
    Descriptor directory(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0)
        return Fail("cannot open", path);
    // EINVAL means that the file system does not support syncing a directory, which is not counted
    // as a failure.
    if (::fsync(directory.get()) != 0 && errno != EINVAL)
        return Fail("cannot sync", path);
    return true;
}

bool Rename(const std::string& from, const std::string& to) {
    if (!Checkpoint("cannot rename", from))
        return false;
    if (::rename(from.c_str(), to.c_str()) != 0)
        return Fail("cannot rename to '" + to + "'", from);
    return true;
}

bool RenameIfPresent(const std::string& from, const std::string& to) {
    if (!Checkpoint("cannot rename", from))
        return false;
    if (::rename(from.c_str(), to.c_str()) == 0)
        return true;
    // Kept because Exists runs lstat, which sets errno anew. The test below needs both values: the
    // rename's error, and whether lstat failed because `from` is gone or for another reason, such
    // as a directory it may not search.
    const int error = errno;
    // A missing directory on either side fails alike; only a missing `from` is done.
    if (error == ENOENT && !Exists(from) && errno == ENOENT)
        return true;
    return Fail("cannot rename to '" + to + "'", from, error);
}

bool Exchange(const std::string& a, const std::string& b) {
    if (!Checkpoint("cannot exchange", a))
        return false;
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0)
        return Fail("cannot exchange with '" + b + "'", a);
    return true;
}

// unlink removes a symbolic link itself, not its target.
bool RemoveFile(const std::string& path) {
    if (!Checkpoint("cannot remove", path))
        return false;
    if (::unlink(path.c_str()) != 0)
        return Fail("cannot remove", path);
    return true;
}

bool MakeDirectory(const std::string& path) {
    if (!Checkpoint("cannot create the directory", path))
        return false;
    if (::mkdir(path.c_str(), 0777) != 0)
        return Fail("cannot create the directory", path);
    return true;
}

bool RemoveDirectory(const std::string& path) {
    if (!Checkpoint("cannot remove the directory", path))
        return false;
    if (::rmdir(path.c_str()) != 0)
        return Fail("cannot remove the directory", path);
    return true;
}

// The whole content is held in memory, and it is read before the target is touched, so an
// unreadable source leaves the target as it was. The copy is a new file and does not take over the
// source's mode.
bool CopyFile(const std::string& from, const std::string& to) {
    std::string content;
    if (!ReadFile(from, content))
        return false;
    return WriteFileSynced(to, content);
}

bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries) {
    entries.clear();
    DIR* directory = ::opendir(path.c_str());
    if (!directory)
        return Fail("cannot read the directory", path);
    while (dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat s {};
        std::string full = path;
        full.append("/").append(name);
        // An entry that lstat cannot examine stays in the list with both flags false.
        DirectoryEntry e{name, false, false};
        if (::lstat(full.c_str(), &s) == 0) {
            e.isLink = S_ISLNK(s.st_mode);
            // lstat does not follow links, so a link to a directory has isLink set and isDirectory
            // clear.
            e.isDirectory = S_ISDIR(s.st_mode);
        }
        entries.push_back(std::move(e));
    }
    ::closedir(directory);
    // readdir gives no particular order; sorting makes runs over the same entries go the same way,
    // checkpoints included.
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return true;
}

bool EmptyDirectory(const std::string& path) {
    // Tested first because opendir would follow the link and list the directory behind it.
    if (IsSymbolicLink(path))
        return Fail("will not empty a directory through the symbolic link", path, ELOOP);
    std::vector<DirectoryEntry> entries;
    if (!ListDirectory(path, entries))
        return false;
    for (const DirectoryEntry& entry : entries) {
        std::string full = path + "/" + entry.name;
        if (entry.isDirectory && !entry.isLink) {
            // The contents go first, since rmdir takes only an empty directory. The first failure
            // ends the whole run, with what was removed before it gone.
            if (!EmptyDirectory(full) || !RemoveDirectory(full))
                return false;
        } else if (!RemoveFile(full)) {
            return false;
        }
    }
    return true;
}

bool SameFileSystem(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // Also false when either path cannot be examined, a dangling link among them, since stat
    // follows links.
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

bool NameFits(const std::string& directory, std::string_view name) {
    // Where the system gives no limit, the usual ones serve.
    long nameMax = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = 255;
    long pathMax = ::pathconf(directory.c_str(), _PC_PATH_MAX);
    // With 4096, a directory of 4000 characters takes a name of 94, as 4000 + 1 + 94 = 4095, but
    // not one of 95.
    if (pathMax <= 0)
        pathMax = 4096;
    // The longest path the system takes is one byte short of the limit, which counts the terminating zero.
    return name.size() <= static_cast<std::size_t>(nameMax) &&
           directory.size() + 1 + name.size() < static_cast<std::size_t>(pathMax);
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return path;
    char buffer[4096];
    // Without a current directory to build on, the path is answered as it came, still relative.
    if (!::getcwd(buffer, sizeof buffer))
        return path;
    std::string cwd = buffer;
    if (path.empty() || path == ".")
        return cwd;
    return cwd == "/" ? "/" + path : cwd + "/" + path;
}

std::string PlainPath(const std::string& path) {
    // Tested before Absolute, which would turn an empty path into the current directory.
    if (path.empty())
        return path;
    const std::string absolute = Absolute(path);
    std::vector<std::string_view> parts;
    // The parts are views into `absolute`, which therefore has to stay unchanged until the result
    // is built.
    std::string_view rest = absolute;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // A ".." at the root has nothing to take away and is dropped. "/a//b/../c/" gives a
            // and b, loses b, gains c and ends as "/a/c".
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string plain;
    for (std::string_view part : parts)
        plain.append("/").append(part);
    return plain.empty() ? "/" : plain;
}

std::string Resolved(const std::string& path) {
    const std::string plain = WithoutTrailingSeparators(path);
    const std::size_t slash = plain.rfind('/');
    const std::string name = slash == std::string::npos ? plain : plain.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
        // The last part names a directory that exists, or nothing.
        std::unique_ptr<char, decltype(&std::free)> whole(::realpath(plain.c_str(), nullptr), &std::free);
        return whole ? std::string(whole.get()) : path;
    }
    // "x" gives ".", "/x" gives "/" and "/a/x" gives "/a".
    const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : plain.substr(0, slash);
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(directory.c_str(), nullptr), &std::free);
    if (!resolved)
        return path;
    const std::string base = resolved.get();
    // The root already ends in a slash; adding another would make "//x", which would not compare
    // equal to "/x".
    return base == "/" ? "/" + name : base + "/" + name;
}

std::string WithoutTrailingSeparators(std::string path) {
    // Stops at one character, so "///" becomes "/" and not an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

FileLock::~FileLock() { Release(); }

FileLock::Outcome FileLock::Acquire(const std::string& path, bool create, std::string* holder) {
    // Gives up an earlier lock first, so after an outcome other than `taken` this object holds
    // nothing.
    Release();
    // Opening for reading alone changes nothing on the disk and passes no checkpoint.
    if (create && !Checkpoint("cannot open", path))
        return Outcome::refused;
    // O_NONBLOCK keeps the open from waiting on a named pipe, which the check for a plain file
    // then refuses.
    const int flags = (create ? O_RDWR | O_CREAT : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    Descriptor file(::open(path.c_str(), flags, 0666));
    if (file.get() < 0) {
        // Saved before Fail builds its text, because the outcome below depends on it too.
        const int error = errno;
        Fail("cannot open", path, error);
        return !create && error == ENOENT ? Outcome::missing : Outcome::refused;
    }
    struct stat s {};
    if (::fstat(file.get(), &s) != 0) {
        Fail("cannot stat", path);
        return Outcome::refused;
    }
    if (!S_ISREG(s.st_mode) || s.st_nlink != 1) {
        Fail("not a plain file of its own", path, EPERM);
        return Outcome::refused;
    }
    // flock belongs to the open file, so a second lock object of the same process is refused as well.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK) {
            Fail("cannot lock", path, error);
            return Outcome::refused;
        }
        Fail("locked by another holder", path, error);
        // flock is advisory, so the text can be read while another holds the lock; it may be
        // caught between the holder's Truncate and Append.
        if (holder)
            ReadAll(file.get(), *holder);
        return Outcome::held;
    }
    // The object takes the descriptor over only once the lock is held; the returns above close it
    // through Descriptor.
    fd_ = file.release();
    return Outcome::taken;
}

bool FileLock::Truncate() {
    if (fd_ < 0)
        return false;
    // ftruncate leaves the file position where it was, so it is moved back to the start as well.
    // On a lock taken without `create` the file is open for reading only, and this fails.
    return ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
}

bool FileLock::Append(std::string_view text) {
    if (fd_ < 0)
        return false;
    // The file is not opened with O_APPEND, so the end has to be sought before each text.
    if (::lseek(fd_, 0, SEEK_END) < 0)
        return false;
    // True means that the text has also been synced.
    return WriteAll(fd_, text) && ::fsync(fd_) == 0;
}

void FileLock::Release() {
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
        // Marks the lock as given up, so that a second call, as from the destructor, does nothing.
        // The file itself stays in place.
        fd_ = -1;
    }
}

void InjectFault(std::uint64_t nth, Fault fault) {
    // Restarting the count makes `nth` count from this call: 1 strikes at the next checkpoint.
    plan.passed = 0;
    plan.nth = nth;
    plan.fault = fault;
}

std::uint64_t CheckpointsPassed() { return plan.passed; }

void ResetCheckpoints() {
    plan.passed = 0;
    // With no fault set, the old `nth` may stay, since Checkpoint tests the fault first.
    plan.fault = Fault::none;
}

} // namespace JbFileSystem
