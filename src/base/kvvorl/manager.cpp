// The life of a project: create, open under a lock, save with backups, save under a new directory, end the work.

#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include "kestrin/filesystem.h"
#include "kestrin/global.h"
#include "kvvorl/library.h"

#include <vector>

namespace fs = JbFileSystem;

std::uint32_t KvManager::languageId = 0;

namespace {

const std::string descriptionFileName = "@ProDat.tfa";
const std::string schemaFileName = "@Schema.tfa";
const std::string lockFileName = "@Lock";
// The database's save is decided once its manifest bears this name; until the save is carried out, the files
// staged beside the manifest are the only copy of the new project.
const std::string decidedSaveManifest = "@commit";
// A new backup is copied under this name in the working directory, then takes the place of the old one.
const std::string backupStageName = "@backup.new";
// The lines of a foreign lock file are shown in pieces of at most this length.
constexpr std::size_t lockLineLength = 253;

// The form in which a project directory is kept: absolute, so that a later change of the current directory does
// not move the project, and plain (no trailing separator, no "." or ".." component), so that the working and
// backup directories, named by a suffix, lie beside the project and not inside it.
std::string ProjectDirectory(const std::string& path) { return fs::PlainPath(path); }

std::string Join(const std::string& directory, const std::string& name) { return directory + "/" + name; }

std::string Parent(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool IsHidden(const std::string& name) { return !name.empty() && name.front() == '.'; }

// Removes a directory that this manager made itself, with everything in it.
void RemoveTree(const std::string& directory) {
    fs::EmptyDirectory(directory);
    fs::RemoveDirectory(directory);
}

enum class WriteBit { keep, set };

// The copy of one plain file. A partial copy is not left behind, since a later look for the file would take it
// for whole.
bool CopyOneFile(const std::string& from, const std::string& to, WriteBit writeBit) {
    if (!fs::CopyFile(from, to)) {
        fs::RemoveFile(to);
        return false;
    }
    if (writeBit == WriteBit::set || fs::HasWriteBit(from))
        return fs::SetWriteBit(to, true);
    // A unit whose file has no write bit is read-only; its copy stays so.
    return fs::SetWriteBit(to, false);
}

struct CopyOutcome {
    bool ok = false;       // the copy counts as done: every failed file was accepted by the notification
    bool complete = false; // every plain file was copied
};

CopyOutcome CopyPlainFiles(const std::string& source, const std::string& target, KvManager* manager,
                           WriteBit writeBit) {
    auto report = [manager](std::uint32_t id, const auto&... inserts) {
        return manager && manager->SemError(id, inserts...);
    };
    // A link is no directory to copy into: what it leads to is not ours.
    if (fs::IsSymbolicLink(target) || (!fs::IsDirectory(target) && !fs::MakeDirectory(target))) {
        report(Msg::CreateDirectoryFailed, target);
        return {};
    }
    if (!fs::IsDirectory(source)) {
        report(Msg::ChangeDirectoryFailed, source);
        return {};
    }
    std::vector<fs::DirectoryEntry> entries;
    if (!fs::ListDirectory(source, entries)) {
        report(Msg::EmptyProjectNotAccessible, source);
        return {};
    }
    CopyOutcome outcome{true, true};
    for (const fs::DirectoryEntry& entry : entries) {
        const std::string from = Join(source, entry.name);
        if (entry.isDirectory || IsHidden(entry.name) || fs::IsDirectory(from))
            continue;
        const std::string to = Join(target, entry.name);
        if (!fs::Exists(to) && CopyOneFile(from, to, writeBit))
            continue;
        outcome.complete = false;
        outcome.ok = report(Msg::CopyFileFailed, from, to) && outcome.ok;
    }
    return outcome;
}

std::string LockText(const std::string& path) {
    return "Project: \"" + path + "\" locked at: " + JbGlobal::Time() + " from: " + JbGlobal::corvanename() +
           "\nNT User: \"" + JbGlobal::username() + "\" on Computer: \"" + JbGlobal::computername() + "\"\n";
}

bool LockedElsewhere(const std::string& directory) {
    fs::FileLock probe;
    return probe.Acquire(Join(directory, lockFileName), false) == fs::FileLock::Outcome::held;
}

void ReleaseLock(fs::FileLock& lock) {
    if (!lock.IsHeld())
        return;
    lock.Append("Project unlocked at: " + JbGlobal::Time() + "\n");
    lock.Release();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction

KvManager::KvManager(JbNotification* notification, JbMonitor* monitor)
    : JbProjectDescription(nullptr), entityManager_(JbSymbol::Intern("theManager"), nullptr, notification, monitor) {
    entityManager_.SetUserData(this);
    SetEntityManager(&entityManager_);
    JbProjectDescription::SetNotification(entityManager_.Notification());
    JbProjectDescription::SetMonitor(entityManager_.Monitor());
    if (notification)
        messageSource_ = std::make_unique<JbResource>(notification, kvModule, &kvvorl::StringTable());
}

KvManager::~KvManager() {
    Exit();
    _UnlockProject();
    loginResponsible_.reset();
}

void KvManager::SetNotification(JbNotification* notification) {
    if (notification == entityManager_.Notification())
        return;
    entityManager_.SetNotification(notification);
    // The description reports too; it must not keep a notification object that the application may have freed.
    JbProjectDescription::SetNotification(notification);
    messageSource_.reset();
    if (notification)
        messageSource_ = std::make_unique<JbResource>(notification, kvModule, &kvvorl::StringTable());
}

bool KvManager::GetLoginResponsible(KvResponsible& out) const {
    if (!loginResponsible_)
        return false;
    out = *loginResponsible_;
    return true;
}

void KvManager::SetLoginResponsible(const KvResponsible& responsible) {
    loginResponsible_.reset();
    if (responsible.IsValid())
        loginResponsible_ = std::make_unique<KvResponsible>(responsible);
}

// ---------------------------------------------------------------------------------------------------------------
// Creating and opening

bool KvManager::New(const std::string& path, bool reserved, bool loadFromDescription, bool noLock) {
    const std::string directory = ProjectDirectory(path);
    if (TestProjectPath(directory)) {
        SemError(Msg::ProjectDirectoryExists, directory);
        return false;
    }
    std::string empty;
    JbGlobal::GetCorvaneEmptyDirectory(empty);
    const bool existed = fs::Exists(directory);
    // The files of a new project are writable, however the installation's are.
    const CopyOutcome copy = CopyPlainFiles(empty, directory, this, WriteBit::set);
    if (copy.ok && Open(directory, reserved, loadFromDescription, noLock, false))
        return true;
    // A directory made here that could not be opened is of no use to anybody, unless another process has opened
    // the whole copy meanwhile.
    if (!existed && fs::IsDirectory(directory)) {
        _UnlockProject();
        if (!copy.complete || !LockedElsewhere(directory))
            RemoveTree(directory);
    }
    return false;
}

bool KvManager::Open(const std::string& path, bool, bool loadFromDescription, bool noLock, bool skipVersionCheck) {
    opened_ = false;
    // A reload locks the directory that it reloads, never another one.
    const std::string directory =
        loadFromDescription && !ProjectPath().empty() ? ProjectPath() : ProjectDirectory(path);
    _UnlockProject();
    if (directory.empty()) {
        SemError(Msg::ProjectNotAccessible, path);
        return false;
    }
    lockWanted_ = !noLock;
    if (!_LockProject(directory, noLock))
        return false;
    saveCounter_ = 0;
    olderBackupDue_ = false;
    if (!LoadProject(directory, loadFromDescription))
        return false;
    opened_ = skipVersionCheck || _CheckSchemaVersion(directory, true);
    return opened_;
}

bool KvManager::LoadProject(const std::string& directory, bool loadFromDescription) {
    const bool loaded = loadFromDescription ? Load(false, false) : Load(directory, descriptionFileName, schemaFileName);
    return loaded && InitializeManager(entityManager_);
}

std::unique_ptr<KvManager> KvManager::Clone() const {
    auto clone = std::make_unique<KvManager>(GetNotification(), GetMonitor());
    clone->Open(ProjectPath(), false, false, true, true);
    return clone;
}

// ---------------------------------------------------------------------------------------------------------------
// The lock

bool KvManager::_LockProject(const std::string& path, bool noLock) {
    if (noLock)
        return true;
    auto lock = std::make_unique<fs::FileLock>();
    if (!TakeLock(*lock, path, path))
        return false;
    lock_ = std::move(lock);
    return true;
}

void KvManager::_UnlockProject() {
    if (lock_)
        ReleaseLock(*lock_);
    lock_.reset();
}

bool KvManager::TakeLock(fs::FileLock& lock, const std::string& directory, const std::string& path) const {
    std::string holder;
    switch (lock.Acquire(Join(directory, lockFileName), true, &holder)) {
    case fs::FileLock::Outcome::taken:
        // The held file is the lock; its text only names the holder. A text that cannot be written (a full disk)
        // leaves the others without that name, but locked out all the same.
        if (lock.Truncate())
            lock.Append(LockText(path));
        return true;
    case fs::FileLock::Outcome::held:
        ReportHolder(path, holder);
        return false;
    default:
        // Missing, unreadable, or no plain file of the project's own: a lock file that is a link is left alone.
        if (messageSource_)
            messageSource_->Error(Msg::ProjectNotAccessible, {path});
        return false;
    }
}

void KvManager::ReportHolder(const std::string& path, const std::string& holder) const {
    if (!messageSource_)
        return;
    messageSource_->Error(Msg::ProjectInUse, {path});
    std::size_t start = 0;
    while (start < holder.size()) {
        std::size_t end = holder.find('\n', start);
        if (end == std::string::npos)
            end = holder.size();
        for (std::size_t piece = start; piece < end; piece += lockLineLength) {
            const std::string line = holder.substr(piece, std::min(lockLineLength, end - piece));
            messageSource_->Information(Msg::LockFileLine, {line});
        }
        start = end + 1;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Saving

bool KvManager::MaySave(fs::FileLock& whileSaving) const {
    if (!opened_ || (lockWanted_ && !HoldsLock())) {
        SemError(Msg::ProjectNotAccessible, ProjectPath());
        return false;
    }
    if (lockWanted_)
        return true;
    // A manager without a lock of its own writes only while nobody else holds the project, and keeps the others out
    // for the time it writes. It writes nothing into the lock file, and makes none where there is none.
    std::string holder;
    switch (whileSaving.Acquire(Join(ProjectPath(), lockFileName), false, &holder)) {
    case fs::FileLock::Outcome::taken:
    case fs::FileLock::Outcome::missing:
        return true;
    case fs::FileLock::Outcome::held:
        ReportHolder(ProjectPath(), holder);
        return false;
    case fs::FileLock::Outcome::refused:
        break;
    }
    SemError(Msg::ProjectNotAccessible, ProjectPath());
    return false;
}

bool KvManager::Save() {
    fs::FileLock whileSaving;
    return MaySave(whileSaving) && WriteUnits();
}

bool KvManager::WriteUnits() {
    if (!entityManager_.FastSave(false, true))
        return false;
    UpdateDescription(entityManager_);
    return JbProjectDescription::Save(false);
}

bool KvManager::UserSave() {
    fs::FileLock whileSaving;
    // A backup is a copy of the files as they are on disk, so a save that was decided must be complete first.
    if (!MaySave(whileSaving) || !RecoverInterruptedSave())
        return false;
    const std::string& project = ProjectPath();
    const std::string backup = project + "@backup";
    const std::string older = backup + "@old";
    // After the first save since opening, "@backup" holds the project as it was before: it is replaced only once
    // "@backup@old" has taken that over, at this save or, where that failed, at a later one.
    const bool ownBackup = fs::IsDirectory(backup) && !fs::IsSymbolicLink(backup);
    const bool moveOn = (saveCounter_ == 1 || olderBackupDue_) && ownBackup;
    const bool backupMayGo = !moveOn || BackUp(backup, older);
    olderBackupDue_ = !backupMayGo;
    if (backupMayGo)
        BackUp(project, backup);
    else
        SemError(Msg::BackupFailed, project, backup);
    if (!WriteUnits()) {
        // A save that was decided is completed later, and changes the project all the same: it counts, so that
        // the next save moves the backup of the state before it on to "@backup@old".
        if (SaveIsPending())
            ++saveCounter_;
        return false;
    }
    ++saveCounter_;
    return true;
}

bool KvManager::BackUp(const std::string& from, const std::string& to) {
    const bool made = ReplaceByCopy(from, to);
    if (made)
        SemWarning(Msg::BackupCreated, from, to);
    else
        SemError(Msg::BackupFailed, from, to);
    return made;
}

bool KvManager::ReplaceByCopy(const std::string& from, const std::string& to) {
    if (!fs::IsDirectory(from)) {
        SemError(Msg::ChangeDirectoryFailed, from);
        return false;
    }
    // A backup is never reached through a link: what a link leads to is not the project's.
    if (fs::IsSymbolicLink(to) || (fs::Exists(to) && !fs::IsDirectory(to))) {
        SemError(Msg::CreateDirectoryFailed, to);
        return false;
    }
    // The copy is made whole under another name first, in the working directory, or in the project directory where
    // that cannot serve, and takes the place of the old one in one step; until then the old one stays as it was.
    const std::string work = WorkingDirectory();
    if (!fs::IsSymbolicLink(work) && !fs::IsDirectory(work))
        fs::MakeDirectory(work);
    const std::string place = !fs::IsSymbolicLink(work) && fs::IsDirectory(work) ? work : ProjectPath();
    const std::string stage = Join(place, backupStageName);
    if (fs::Exists(stage))
        RemoveTree(stage); // left by a copy that was cut off
    if (!CopyPlainFiles(from, stage, this, WriteBit::keep).complete || !fs::SyncDirectory(stage)) {
        RemoveTree(stage);
        return false;
    }
    const bool existed = fs::IsDirectory(to);
    if (!(existed ? fs::Exchange(stage, to) : fs::Rename(stage, to))) {
        RemoveTree(stage);
        return false;
    }
    fs::SyncDirectory(Parent(to));
    // After the exchange the stage holds the old copy.
    if (existed)
        RemoveTree(stage);
    return true;
}

bool KvManager::SaveAs(const std::string& path) {
    const std::string target = ProjectDirectory(path);
    if (TestProjectPath(target) || IsOwnNeighbour(target)) {
        SemError(Msg::ProjectDirectoryExists, target);
        SemError(Msg::SaveAsFailed, target);
        return false;
    }
    fs::FileLock whileSaving;
    if (!MaySave(whileSaving))
        return false;
    // The files are copied as they are on disk, so a save that was decided must be complete first.
    if (!RecoverInterruptedSave()) {
        SemError(Msg::SaveAsFailed, target);
        return false;
    }
    // Not a directory, but something else of that name, or no directory to make it in.
    if (fs::Exists(target) || !fs::IsDirectory(Parent(target))) {
        SemError(Msg::CreateDirectoryFailed, target);
        return false;
    }
    // The copy is made under the new project's working directory and gets the project's name only once it is
    // whole, with its lock taken: a copy that was cut off never opens as a project.
    const std::string stage = target + "@work";
    if (fs::IsSymbolicLink(stage) || (fs::Exists(stage) && !fs::IsDirectory(stage))) {
        SemError(Msg::CreateDirectoryFailed, stage);
        SemError(Msg::SaveAsFailed, target);
        return false;
    }
    if (fs::Exists(stage))
        RemoveTree(stage); // left by a copy that was cut off; no project stands beside it
    const CopyOutcome copy = CopyPlainFiles(ProjectPath(), stage, this, WriteBit::keep);
    // A failed SaveAs leaves no copy behind, so that it can be tried again.
    bool renamed = false;
    auto fail = [&](fs::FileLock* lock) {
        if (lock)
            ReleaseLock(*lock);
        if (copy.ok)
            SemError(Msg::SaveAsFailed, target);
        RemoveTree(renamed ? target : stage);
        return false;
    };
    if (!copy.ok || !CopiedEnough(stage, copy.complete) || !fs::SyncDirectory(stage))
        return fail(nullptr);
    // The new lock is taken before the old one is given up, so that the project is never without one. A project
    // opened under a lock is never saved without one: when the new directory cannot be locked, the manager stays
    // where it was.
    auto lock = std::make_unique<fs::FileLock>();
    const bool locked = TakeLock(*lock, stage, target);
    if (!locked && lockWanted_)
        return fail(lock.get());
    renamed = fs::Rename(stage, target);
    if (!renamed)
        return fail(lock.get());
    fs::SyncDirectory(Parent(target));
    const std::string old = ProjectPath();
    // The setter moves every unit, of every chain, to the new directory; a unit whose file did not arrive there
    // is written by the next save.
    if (!JbProjectDescription::ProjectPath(target))
        return fail(lock.get());
    // The old project keeps no working directory of this manager's: removed while its lock is still held.
    if (HoldsLock())
        _RemoveWorkingDir(old);
    _UnlockProject();
    if (locked)
        lock_ = std::move(lock);
    lockWanted_ = locked;
    saveCounter_ = 0;
    olderBackupDue_ = false;
    return true;
}

bool KvManager::IsOwnNeighbour(const std::string& target) const {
    if (ProjectPath().empty())
        return false;
    auto within = [](const std::string& path, const std::string& directory) {
        return path == directory || path.rfind(directory + "/", 0) == 0;
    };
    const std::string resolved = fs::Resolved(target);
    for (const char* suffix : {"@work", "@backup", "@backup@old"})
        if (within(resolved, fs::Resolved(ProjectPath() + suffix)))
            return true;
    // The new project's working directory is made for the copy and emptied by its Exit: it must not be this
    // project's directory, nor hold it.
    return within(fs::Resolved(ProjectPath()), fs::Resolved(target + "@work"));
}

bool KvManager::CopiedEnough(const std::string& target, bool complete) const {
    if (complete)
        return true;
    // Only units read into memory are written again by a save; the description and the schema, and read-only
    // units, must have arrived as files.
    if (!entityManager_.UnitsOpened())
        return false;
    std::vector<std::string> needed = {DescriptionFile(), SchemaFile()};
    for (const JbUnit* unit : entityManager_.AllUnits())
        if (unit->IsReadOnly())
            needed.push_back(unit->FileName());
    for (const std::string& file : needed)
        if (!fs::Exists(Join(target, file)))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Ending the work, and the directories

void KvManager::Exit() {
    // Only the lock's holder works in the working directory; a clone, a manager without a lock or one that could
    // not lock leaves it to the holder.
    if (!ProjectPath().empty() && HoldsLock())
        _RemoveWorkingDir(ProjectPath());
}

bool KvManager::_RemoveWorkingDir(const std::string& path) {
    const std::string work = fs::WithoutTrailingSeparators(path) + "@work";
    // An interrupted save is carried out from here by the next open. A link is left alone: no save stages there.
    if (fs::IsSymbolicLink(work) || fs::Exists(Join(work, decidedSaveManifest)))
        return false;
    _EmptyDir(work);
    return fs::RemoveDirectory(work);
}

bool KvManager::SaveIsPending() const {
    return fs::Exists(Join(WorkingDirectory(), decidedSaveManifest)) ||
           fs::Exists(Join(ProjectPath(), decidedSaveManifest));
}

bool KvManager::_CreatePaths(JbSymbol unit, std::string& path, std::string& workPath) const {
    path.clear();
    workPath.clear();
    if (unit.IsNull() || !IsValidUnitName(unit.Text()))
        return false;
    const std::string file = unit.Str() + ".tfa";
    path = Join(ProjectPath(), file);
    workPath = Join(WorkingDirectory(), file);
    return true;
}

bool KvManager::_EmptyDir(const std::string& directory) {
    std::vector<fs::DirectoryEntry> entries;
    // A directory reached through a link is not entered.
    if (fs::IsSymbolicLink(directory) || !fs::ListDirectory(directory, entries))
        return true;
    for (const fs::DirectoryEntry& entry : entries) {
        if (IsHidden(entry.name))
            continue;
        const std::string full = Join(directory, entry.name);
        if (entry.isDirectory && !entry.isLink) {
            fs::SetWriteBit(full, true);
            _EmptyDir(full);
            fs::RemoveDirectory(full);
        } else {
            // A symbolic link goes as a link: what it leads to is not ours.
            fs::RemoveFile(full);
        }
    }
    return true;
}

bool KvManager::_CopyDir(const std::string& source, const std::string& target, KvManager* manager) {
    return CopyPlainFiles(source, target, manager, WriteBit::keep).ok;
}

// ---------------------------------------------------------------------------------------------------------------
// Lookups

bool KvManager::GetDefinition(KvRoot& out, JbSymbol type, JbSymbol name) const {
    JbEntityPtr found = entityManager_.Entity({type, name});
    if (!found)
        return false;
    out = KvRoot(found, true);
    return true;
}
