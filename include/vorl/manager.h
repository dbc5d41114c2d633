#pragma once
// The project manager: the object through which an application works with one project.

#include "kestrin/filesystem.h"
#include "kestrin/notification.h"
#include "kestrin/resource.h"
#include "ormlib/manager.h"
#include "vorl/iterators.h"
#include "vorl/root.h"

#include <memory>
#include <string>

class KvResponsible;
class KvEntity;
class KvICheckOptions;
class KvNavigator;

// The handle classes that the iterators give; vorl/vorl.h has them all.
// NOLINTNEXTLINE(bugprone-macro-parentheses): the argument is a class name
#define VORL_ITERATOR(Name, kind, Element) class Element;
#include "vorl/iterators.def"

/// Owns one project database, the message source through which the library reports, and the lock of the open
/// project. Every handle reaches its manager through the database.
///
/// A project is a directory P. Beside it lie the working directory P + "@work" (where saves are staged) and the
/// backups P + "@backup" and P + "@backup@old". Paths are made absolute when a project is opened, so that a later
/// change of the current directory does no harm; a trailing separator is dropped.
class KvManager : public JbProjectDescription {
public:
    explicit KvManager(JbNotification* notification = nullptr, JbMonitor* monitor = nullptr);
    /// Ends the work (see Exit) and releases the lock; never saves.
    ~KvManager() override;
    KvManager(const KvManager&) = delete;
    KvManager& operator=(const KvManager&) = delete;

    // The life of a project.
    /// Creates a project at `path`, which must not exist, as a copy of the empty project, and opens it. False
    /// (after 1907 when the directory exists) when it could not be created or opened; the directory made is
    /// removed again, unless another process has opened it meanwhile.
    bool New(const std::string& path, bool reserved = false, bool loadFromDescription = false, bool noLock = false);
    /// Opens the project at `path`: takes its lock (unless `noLock`), loads it and, unless `skipVersionCheck`,
    /// checks its schema version (asking the user about an older or newer one, and migrating an older one on
    /// request) and reads its units. Releases the lock of a previous project first. False when the project is
    /// locked elsewhere, missing, damaged, or the user refused it; this manager then saves nothing until a later
    /// Open succeeds. With `loadFromDescription` the description already held is loaded again, from its own
    /// directory.
    bool Open(const std::string& path, bool reserved = false, bool loadFromDescription = false, bool noLock = false,
              bool skipVersionCheck = false);
    /// Writes every changed unit and the description, all or nothing. False when they could not be written, when
    /// the last Open failed, or when the project was opened under a lock that this manager no longer holds. A
    /// manager opened without a lock writes nothing while another holds the project's lock (1922 with the holder's
    /// lines, as Open reports it).
    bool Save();
    /// Refreshes the backups, then saves. "@backup" receives the project's files as they are before this save;
    /// at the second save since opening, the previous "@backup" moves on to "@backup@old" first. Each backup is
    /// copied whole under another name first and then takes the place of the old one, so that a backup is never
    /// partial; where the new one cannot be made, or "@backup" could not move on, the old one stays as it was. A
    /// failed backup is reported (1931) and does not stop the save; the answer is that of Save. A backup directory
    /// that is a symbolic link is left alone (1915, 1931). A save that was decided but cut off is completed first.
    bool UserSave();
    /// Moves the open project to `path`, which must not exist, nor be or lie in this project's working or backup
    /// directories (1907, 1813): completes a save that was cut off, copies the files under the new project's
    /// working directory, takes the lock there and gives the copy the project's name, so that a copy that was cut
    /// off never opens as a project; then removes the old working directory and gives up the old lock. Units whose
    /// files were not copied are written there by the next save. False when the copy or the new lock failed; the
    /// manager then goes on with the old project and its lock, and no copy is left behind.
    bool SaveAs(const std::string& path);
    /// Ends the work on the directory: removes the working directory when this manager holds the project's lock
    /// and no interrupted save still needs it; a working directory that is a symbolic link is left alone. Neither
    /// saves, nor unlocks, nor closes the database.
    void Exit();
    /// A new manager on the same project, without a lock, without version check and with its units unread.
    std::unique_ptr<KvManager> Clone() const;

    /// The file of `unit` in the project directory and its staging place in the working directory. False (and
    /// both empty) for a name that cannot name a unit: one that is empty, holds a separator or a control
    /// character, or would fall on the description, the schema or the lock file.
    bool _CreatePaths(JbSymbol unit, std::string& path, std::string& workPath) const;
    /// Removes the entries of `directory`, except hidden ones (a leading dot), following no symbolic link, nor
    /// entering a `directory` that is one. Always true: what cannot be removed stays.
    static bool _EmptyDir(const std::string& directory);
    /// Copies the plain files of `source` (not its subdirectories, nor hidden files) into `target`, creating it,
    /// and never over a file that exists there. A copy keeps the source's write bit. False after 1915 (also for a
    /// `target` that is a symbolic link), 1814 or 1924; a file that could not be copied is reported (1901) through
    /// `manager`, whose answer decides.
    static bool _CopyDir(const std::string& source, const std::string& target, KvManager* manager);

    void SetNotification(JbNotification* notification);
    JbNotification* GetNotification() const { return entityManager_.Notification(); }
    JbMonitor* GetMonitor() const { return entityManager_.Monitor(); }
    void SetMonitor(JbMonitor* monitor) {
        entityManager_.SetMonitor(monitor);
        JbProjectDescription::SetMonitor(monitor);
    }
    /// The message source; null while there is no notification object.
    JbResource* GetResource() const { return messageSource_.get(); }
    JbEntityManager& GetJbManager() { return entityManager_; }
    const JbEntityManager& GetJbManager() const { return entityManager_; }
    JbProjectDescription& GetJbProjectDescr() { return *this; }
    const JbProjectDescription& GetJbProjectDescr() const { return *this; }
    /// Whether a directory exists at `path`.
    static bool TestProjectName(const std::string& path) { return TestProjectPath(path); }

    /// The language of multi-language texts, for all managers of the process.
    static std::uint32_t languageId;
    static std::uint32_t LanguageId() { return languageId; }

    /// The person that the application registered as working with the project; false when none is.
    bool GetLoginResponsible(KvResponsible& out) const;
    /// Registers `responsible`; a handle of no entity, or of a removed one, clears the registration.
    void SetLoginResponsible(const KvResponsible& responsible);

    /// The entity of key {type, name} among the top-level entities, into `out` (no kind check).
    bool GetDefinition(KvRoot& out, JbSymbol type, JbSymbol name) const;

    // Lookups
    /// The database root, which holds every top-level entity.
    JbEntityPtr GetEntityPtr() { return JbEntityPtr(&entityManager_); }
    JbConstEntityPtr GetEntityPtr() const { return JbConstEntityPtr(&entityManager_); }
    /// The project-info entity (key {projectInfo, ""}); false, and `out` unchanged, when there is none.
    bool GetProjectInfo(KvProjectInfo& out) const;
    /// The project-settings entity (key {projectSettings, ""}); false, and `out` unchanged, when there is none.
    bool GetProjectSettings(KvProjectSettings& out) const;
    /// The first top-level entity called `name` among the kinds of the C-language name space, asked in the order
    /// parameter, online, numberType, cBase, map, axis, cEnumerator, cPointer; false, `out` unchanged, when none.
    bool IsDefinitionAlreadyInCNameSpace(KvBase& out, JbSymbol name) const;
    /// Whether a configuration unit of that name exists, ignoring case.
    bool HasConfUnit(JbSymbol name) const;
    /// The first configuration unit whose name equals `name` ignoring (ASCII) case; with `followUpdate` the last
    /// unit of its update chain instead. Empty when there is none. Costs one step per configuration unit, however
    /// many other entities there are.
    KvConfigurationUnit GetConfUnit(JbSymbol name, bool followUpdate) const;
    /// Reads a notification string ("kind <|name|>" segments joined by ".", an array element named by its
    /// indices "[i][j]") back into the entity it names. With an empty `out` the first segment is a top-level
    /// entity; otherwise it is a child of `out`. Types and instances are walked with `navigator`, so members and
    /// elements that exist only virtually are reached too. False for malformed text, for indices that are not
    /// exactly one per dimension of the array and within it, and at the first segment that names nothing;
    /// `out` and `navigator` then stand where the segments before it led.
    bool ParseNotificationString(std::string text, KvRoot& out, KvNavigator& navigator) const;

    // Messages without a location; each answers whether the notification accepted it, and false when there is
    // no notification object.
    template <class... Inserts> bool SemError(std::uint32_t id, const Inserts&... inserts) const {
        return messageSource_ && Accepted(messageSource_->Error(id, {JbInsert(inserts)...}));
    }
    template <class... Inserts> bool SemWarning(std::uint32_t id, const Inserts&... inserts) const {
        return messageSource_ && Accepted(messageSource_->Warning(id, {JbInsert(inserts)...}));
    }
    /// Reported only while the verbose switch is on (set by the whole-project check); true otherwise.
    template <class... Inserts> bool SemInfo(std::uint32_t id, const Inserts&... inserts) const {
        if (!verbose_)
            return true;
        return messageSource_ && Accepted(messageSource_->Information(id, {JbInsert(inserts)...}));
    }
    void SetVerbose(bool verbose) { verbose_ = verbose; }

    // The whole-project check
    /// The answer of CheckAll when the user cancelled the run.
    static constexpr int checkCancelled = 123000999;
    /// Checks every entity in database order at `level` (see KvEntity::CheckVirtual), showing the units and
    /// entities on levels 0 and 1 of `progress` (may be null), which may cancel the run. Reads the options
    /// "Verbose" (above 0: SemInfo reports, else not, from now on), "ReleaseDeletedEntities" (1 or more: every
    /// reference to a removed entity is bound to the entity now standing at its place, or removed) and
    /// "DeleteUndefinedEntities" (a mask of kinds whose referenced placeholders may be deleted: 1 calFunction,
    /// 2 responsible, 4 conversion, 8 physUnit, 16 numFormat, 32 sourceSection, 64 cFile). With `place`, defined
    /// entities of the unknown unit move into their default configuration unit. Answers 0 when every check
    /// passed, 1 when one failed, checkCancelled when the user cancelled (what was mended so far stays).
    int CheckAll(std::int32_t level, JbProgress* progress, const KvICheckOptions& options, bool place);

    // Iteration
    // One iterator per kind over the top-level entities of the kind and its derived kinds, with its begin and
    // end: ParameterIterator, ParameterBegin(), ParameterEnd() and so on, as vorl/iterators.def lists them. A
    // loop compares with End after every Next. Begin may stand on a placeholder that is referred to but not
    // defined; every step passes placeholders.
#define VORL_ITERATOR(Name, kind, Element)                                                                             \
    using Name##Iterator = KvKindIterator<KvVorl::kind, Element, KvManager>;                                           \
    Name##Iterator Name##Begin() const { return Name##Iterator::Begin(&entityManager_); }                              \
    Name##Iterator Name##End() const { return Name##Iterator::End(&entityManager_); }
#define VORL_STEP_ITERATOR(Name, kind) using Name##Iterator = KvKindStep<KvVorl::kind, KvManager>;
#include "vorl/iterators.def"

    /// Every top-level entity, of every kind, grouped by kind.
    class RootIterator : public KvIterator {
    public:
        RootIterator() = default;
        /// Steps to the next entity, passing placeholders; raises JbNullPointerException at the end.
        RootIterator& Next() {
            Incr();
            return *this;
        }
        /// The entity, without a kind check.
        KvRoot operator*() const { return Get(); }
        KvRoot Get() const { return KvRoot(GetEntityPtr(), true); }

    private:
        friend class KvManager;
        RootIterator(const JbEntity::EntityIterator& position, const JbConstEntityPtr& container)
            : KvIterator(position, container) {}
    };
    /// Stands on the first top-level entity, even a placeholder.
    RootIterator RootBegin() const { return RootIterator(entityManager_.EntityBegin(), &entityManager_); }
    RootIterator RootEnd() const { return RootIterator(entityManager_.EntityEnd(), &entityManager_); }

    /// Every top-level entity in database order (the order of the files), across all kinds. The filtered begin
    /// and step forms move on to the next entity that passes their test; none passes placeholders by itself.
    /// Templates are the entities whose own `isTemplate` is true; a value from their template does not count.
    class OrderedIterator : public KvOrderedIterator {
    public:
        /// The entity, without a kind check.
        KvRoot operator*() const { return Get(); }
        KvRoot Get() const { return KvRoot(GetEntityPtr(), true); }
        /// Steps once, to whatever entity follows.
        OrderedIterator& Next() {
            Step();
            return *this;
        }
        /// Steps to the next entity of exactly `kind`.
        OrderedIterator& Next(JbSymbol kind);
        /// Steps to the next C type: a number type, a tag, or a base whose `typedef` is true; not a template.
        OrderedIterator& NextCType();
        /// Steps to the next C instance: a base that is no C type and no template.
        OrderedIterator& NextCInstance();
        OrderedIterator& NextTemplate();
        OrderedIterator& NextNoTemplate();

    private:
        friend class KvManager;
        OrderedIterator(const JbEntity::EntityOrderedIterator& position, const JbConstEntityPtr& container)
            : KvOrderedIterator(position, container) {}
        OrderedIterator& Seek(Filter filter, JbSymbol kind) {
            SkipTo(filter, kind);
            return *this;
        }
    };
    OrderedIterator OrderedBegin() const;
    OrderedIterator OrderedEnd() const;
    /// The first entity of exactly `kind`.
    OrderedIterator OrderedBegin(JbSymbol kind) const;
    OrderedIterator OrderedBeginCType() const;
    OrderedIterator OrderedBeginCInstance() const;
    OrderedIterator OrderedBeginTemplate() const;
    OrderedIterator OrderedBeginNoTemplate() const;

    /// Predicate iterations over the top-level entities (see KvVorl::TPBegin); compare with TPEnd().
    KvTPIterator TPBegin(const KvQueryParams& query) const { return KvVorl::TPBegin(&entityManager_, query); }
    KvTPIterator TPBegin(const JbSymbol* kinds, KvQueryParams::Predicate predicate) const {
        return KvVorl::TPBegin(&entityManager_, kinds, predicate);
    }
    KvTPIterator TPBegin(const JbSymbol* kinds, KvQueryParams::Predicate2 predicate2, const void* data) const {
        return KvVorl::TPBegin(&entityManager_, kinds, predicate2, data);
    }
    KvTPIterator TPBegin(JbSymbol kind, KvQueryParams::Predicate predicate) const {
        return KvVorl::TPBegin(&entityManager_, kind, predicate);
    }
    KvTPIterator TPBegin(JbSymbol kind1, JbSymbol kind2, KvQueryParams::Predicate predicate) const {
        return KvVorl::TPBegin(&entityManager_, kind1, kind2, predicate);
    }
    KvTPIterator TPBegin(JbSymbol kind, KvQueryParams::Predicate2 predicate2, const void* data) const {
        return KvVorl::TPBegin(&entityManager_, kind, predicate2, data);
    }
    KvTPIterator TPBegin(JbSymbol kind1, JbSymbol kind2, KvQueryParams::Predicate2 predicate2, const void* data) const {
        return KvVorl::TPBegin(&entityManager_, kind1, kind2, predicate2, data);
    }
    KvIterator TPEnd() const { return KvIterator(entityManager_.EntityEnd(), &entityManager_); }

private:
    static bool Accepted(int significance) { return significance >= -1 && significance <= 1; }

    // Lookups: one segment of a notification string, from where `out` and `navigator` stand.
    bool _ParseNotificationString_Go2Entity(const std::string& type, const std::string& name, KvRoot& out,
                                            KvNavigator& navigator) const;

    // Locking.
    bool _LockProject(const std::string& path, bool noLock);
    void _UnlockProject();
    /// Takes the lock file of `directory` for the project `path`, which its text names and the reports show.
    bool TakeLock(JbFileSystem::FileLock& lock, const std::string& directory, const std::string& path) const;
    /// Reports 1922 for `path` and the lines of the holder's lock file text.
    void ReportHolder(const std::string& path, const std::string& holder) const;
    bool HoldsLock() const { return lock_ && lock_->IsHeld(); }

    // Saving and the directories.
    /// Whether this manager may write the project now; false after a report. A manager without a lock of its own
    /// holds the project's lock in `whileSaving` for as long as it writes, when the project has a lock file.
    bool MaySave(JbFileSystem::FileLock& whileSaving) const;
    bool WriteUnits();
    /// Replaces the backup `to` by a copy of `from`, reporting 1930 or 1931; answers whether it was made.
    bool BackUp(const std::string& from, const std::string& to);
    bool ReplaceByCopy(const std::string& from, const std::string& to);
    /// Whether `target` is, or lies inside, this project's working or backup directory, or this project is, or lies
    /// inside, the working directory that `target` would have.
    bool IsOwnNeighbour(const std::string& target) const;
    bool CopiedEnough(const std::string& target, bool complete) const;
    bool _RemoveWorkingDir(const std::string& path);
    bool SaveIsPending() const;
    bool LoadProject(const std::string& path, bool loadFromDescription);

    // The whole-project check.
    bool _Check_Search4LocalUndefinedEntities(KvEntity& entity, std::int32_t mask, bool repair);
    bool _Check_HandleUndefinedEntity(KvEntity& entity, std::int32_t mask, bool repair);
    void _Check_ReleaseDeletedEntities(KvRoot entity);

    // The schema-version check and the migration.
    bool _CheckSchemaVersion(const std::string& path, bool mayMigrate);
    std::uint32_t Ask(int significance, std::uint32_t id, const std::string& text, const char* const* labels,
                      std::uint32_t count) const;
    bool _MigrateProject(const std::string& path, std::uint32_t major);
    bool _MigrateProject_Generic(const std::string& path);
    bool _MigrateProject_Reload(const std::string& path);
    bool _MigrateProject_NewSchemaIsCurrent() const;
    bool _MigrateProject_ReadOnlyUnitsAccepted() const;
    void _MigrateTFAFile_Generic(JbUnitPtr unit);
    bool _MigrateProject_FromV31(const std::string& path);
    bool _MigrateProject_FromV40(const std::string& path);

    JbEntityManager entityManager_;
    std::unique_ptr<KvResponsible> loginResponsible_;
    int saveCounter_ = 0;
    // "@backup" still holds the project as it was when opened, because "@backup@old" could not take it over
    bool olderBackupDue_ = false;
    std::unique_ptr<JbFileSystem::FileLock> lock_;
    bool lockWanted_ = false; // the project was opened under a lock, so it is saved only under one
    bool opened_ = false;     // the last Open succeeded
    std::unique_ptr<JbResource> messageSource_;
    bool verbose_ = false;
};
