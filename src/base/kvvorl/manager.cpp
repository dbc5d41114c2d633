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
// The lines of a foreign lock file are shown in pieces of at most this length.
constexpr std::size_t lockLineLength = 253;

// The form in which a project directory is kept: absolute, so that a later change of the current directory does
// not move the project, and without trailing separators, so that the working and backup directories, named by a
// suffix, lie beside the project and not inside it.
std::string ProjectDirectory(const std::string& path) {
    if (path.empty())
        return path;
    return fs::WithoutTrailingSeparators(fs::Absolute(path));
}

std::string Join(const std::string& directory, const std::string& name) { return directory + "/" + name; }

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
    if (!fs::IsDirectory(target) && !fs::MakeDirectory(target)) {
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
    // A directory that did not receive the whole empty project is of no use to anybody. A whole one that could
    // not be opened may be locked by another process already, and stays.
    if (!copy.complete && !existed && fs::IsDirectory(directory)) {
        _UnlockProject();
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
    if (!TakeLock(*lock, path))
        return false;
    lock_ = std::move(lock);
    return true;
}

void KvManager::_UnlockProject() {
    if (lock_)
        ReleaseLock(*lock_);
    lock_.reset();
}

bool KvManager::TakeLock(fs::FileLock& lock, const std::string& path) const {
    std::string holder;
    switch (lock.Acquire(Join(path, lockFileName), true, &holder)) {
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

bool KvManager::CanSave() const { return opened_ && (!lockWanted_ || HoldsLock()); }

bool KvManager::Save() {
    if (!CanSave()) {
        SemError(Msg::ProjectNotAccessible, ProjectPath());
        return false;
    }
    return WriteUnits();
}

bool KvManager::WriteUnits() {
    if (!entityManager_.FastSave(false, true))
        return false;
    UpdateDescription(entityManager_);
    return JbProjectDescription::Save(false);
}

bool KvManager::UserSave() {
    if (!CanSave()) {
        SemError(Msg::ProjectNotAccessible, ProjectPath());
        return false;
    }
    const std::string& project = ProjectPath();
    const std::string backup = project + "@backup";
    const std::string older = backup + "@old";
    if (saveCounter_ == 1 && TestProjectPath(backup))
        BackUp(backup, older);
    BackUp(project, backup);
    if (!Save())
        return false;
    ++saveCounter_;
    return true;
}

void KvManager::BackUp(const std::string& from, const std::string& to) {
    if (TestProjectPath(to))
        _EmptyDir(to);
    if (CopyPlainFiles(from, to, this, WriteBit::keep).complete)
        SemWarning(Msg::BackupCreated, from, to);
    else
        SemError(Msg::BackupFailed, from, to);
}

bool KvManager::SaveAs(const std::string& path) {
    const std::string target = ProjectDirectory(path);
    if (TestProjectPath(target)) {
        SemError(Msg::ProjectDirectoryExists, target);
        SemError(Msg::SaveAsFailed, target);
        return false;
    }
    if (!CanSave()) {
        SemError(Msg::ProjectNotAccessible, ProjectPath());
        return false;
    }
    const bool existed = fs::Exists(target);
    const CopyOutcome copy = CopyPlainFiles(ProjectPath(), target, this, WriteBit::keep);
    if (!copy.ok || !CopiedEnough(target, copy.complete)) {
        if (copy.ok)
            SemError(Msg::SaveAsFailed, target);
        if (!existed && fs::IsDirectory(target))
            RemoveTree(target);
        return false;
    }
    // The new lock is taken before the old one is given up, so that the project is never without one. A project
    // opened under a lock is never saved without one: when the new directory cannot be locked, the manager stays
    // where it was.
    auto lock = std::make_unique<fs::FileLock>();
    const bool locked = TakeLock(*lock, target);
    if (!locked && lockWanted_) {
        SemError(Msg::SaveAsFailed, target);
        return false;
    }
    // The setter moves every unit, of every chain, to the new directory; a unit whose file did not arrive there
    // is written by the next save.
    if (!JbProjectDescription::ProjectPath(target)) {
        ReleaseLock(*lock);
        return false;
    }
    _UnlockProject();
    if (locked)
        lock_ = std::move(lock);
    lockWanted_ = locked;
    saveCounter_ = 0;
    return true;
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
    // An interrupted save is carried out from here by the next open.
    if (fs::Exists(Join(work, decidedSaveManifest)))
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
    if (!fs::ListDirectory(directory, entries))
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
