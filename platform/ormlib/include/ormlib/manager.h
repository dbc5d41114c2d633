#pragma once
// The database of a project: its units (the files), its schema, and the project description that lists them.

#include "ormlib/entity.h"
#include "ormlib/schema.h"

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class JbNotification;
namespace JbFileSystem {
class FileBuffer;
}
class JbMonitor;
class JbProjectDescription;

/// One unit: the entities stored in one file of the project directory. The project description may give a
/// unit an update unit and further split files; each of those is a unit of its own.
class JbUnit {
public:
    /// Flag bits.
    static constexpr std::uint32_t flagReadOnly = 1u << 0;
    static constexpr std::uint32_t flagRewrite = 1u << 1; // write on the next save even though unfitting
    static constexpr std::uint32_t flagUnfit = 1u << 10;  // the file holds content the schema does not know

    JbUnit(const JbUnit&) = delete;
    JbUnit& operator=(const JbUnit&) = delete;

    JbSymbol Name() const { return name_; }
    /// The file's name inside the project directory.
    const std::string& FileName() const { return fileName_; }
    std::uint32_t Flags() const { return flags_; }
    void SetFlags(std::uint32_t set, std::uint32_t clear) { flags_ = (flags_ | set) & ~clear; }
    bool IsReadOnly() const { return flags_ & flagReadOnly; }

    /// The first unit of this unit's update chain; null when it has none.
    JbUnit* UpdateUnit() const { return update_; }
    /// The next unit of the update chain this unit belongs to.
    JbUnit* NextUpdateUnit() const { return update_; }
    /// The next split file of this unit.
    JbUnit* NextSplitUnit() const { return split_; }
    /// The unit that this one is a split file or an update of; null for a unit of the description's list.
    JbUnit* Owner() const { return owner_; }

    /// Records that the unit's file lies in a new project directory (after a save under a new path).
    void NewProjectPathName(const std::string& projectPath);
    /// Whether an entity of the unit changed since the last load or save.
    bool IsDirty() const { return dirty_; }
    void MarkDirty() {
        dirty_ = true;
        ++ormlib::changes;
    }

private:
    friend class JbEntityManager;
    friend class JbProjectDescription;
    friend class JbTextReader;
    friend class JbTextWriter;
    friend struct JbSaveTransaction;
    JbUnit(JbSymbol name, std::string fileName) : name_(name), fileName_(std::move(fileName)) {}
    /// Whether `text`, whose hash is `hash`, holds the bytes of the unit's file as last read or written.
    /// `buffer` takes the file where it has to be read.
    bool HoldsDiskText(std::string_view text, std::uint64_t hash, JbFileSystem::FileBuffer& buffer);

    JbSymbol name_;
    std::string fileName_;
    std::string projectPath_;
    std::uint32_t flags_ = 0;
    JbUnit* update_ = nullptr;
    JbUnit* split_ = nullptr;
    JbUnit* owner_ = nullptr;
    bool dirty_ = false;
    bool onDisk_ = false;        // the file existed when the units were opened or saved
    std::string header_;         // the comment lines that open the file, written back before its entities
    bool diskHashKnown_ = false; // a file that was read is hashed only once a save asks
    std::uint64_t diskHash_ = 0; // of the file's bytes as last read or written
    std::uint64_t diskSize_ = 0;
};

using JbUnitPtr = JbUnit*;

/// The database of one project. It is at the same time the root entity, which contains every top-level
/// entity; its name holds the project's path once a description was loaded into it, and follows the path
/// when the project moves.
class JbEntityManager : public JbTreeEntity {
public:
    JbEntityManager(JbSymbol name, void* userData, JbNotification* notification, JbMonitor* monitor);
    ~JbEntityManager();

    void* UserData() const { return userData_; }
    void SetUserData(void* userData) { userData_ = userData; }
    JbNotification* Notification() const { return notification_; }
    void SetNotification(JbNotification* notification) { notification_ = notification; }
    JbMonitor* Monitor() const { return monitor_; }
    void SetMonitor(JbMonitor* monitor) { monitor_ = monitor; }

    /// The schema; empty until a project description was loaded into the manager.
    const JbMetaEntityManager& Schema() const { return *schema_; }
    /// The kind of that name; null when the schema lacks it.
    const JbMetaEntity* Schema(JbSymbol kind) const { return schema_->Find(kind); }

    /// The unit of entities that belong to no unit yet. Its file is "@unknown.tfa".
    JbUnit* UnknownUnit() const { return unknown_.get(); }
    /// The unit of the project description itself ("@ProDat.tfa").
    JbUnit* GetProDat() const { return proDat_.get(); }
    /// The unit of that name, of any chain; null when there is none.
    JbUnit* Unit(JbSymbol name) const;
    /// What stands against a new unit of a name (see AddUnit).
    enum class UnitObstacle {
        none,
        invalidName, // no valid unit name (IsValidUnitName)
        nameTaken,   // a unit has the name or the file, ignoring case
        fileTaken,   // the project directory holds a file of that name that is no unit's
        nameTooLong, // the file's name or path is too long for the file system, as a save stages it
    };
    UnitObstacle NewUnitObstacle(JbSymbol name) const;
    /// A new unit of the description's list, with the file name + ".tfa". Null when anything stands against it
    /// (NewUnitObstacle).
    JbUnit* AddUnit(JbSymbol name);
    /// The units of the description's list (their update and split units are reached through them).
    using UnitIterator = std::vector<JbUnit*>::const_iterator;
    UnitIterator UnitBegin() const { return units_.begin(); }
    UnitIterator UnitEnd() const { return units_.end(); }
    std::uint32_t UnitSize() const { return static_cast<std::uint32_t>(units_.size()); }
    /// Every unit in walk order: each listed unit, its split units, then its update chain with their splits.
    std::vector<JbUnit*> AllUnits() const;

    /// Reads every unit file. Faults are reported; false when a file is faulty or unreadable, or the user
    /// refused content the schema does not know. The database is then empty again.
    bool OpenUnits(bool force);
    bool UnitsOpened() const { return opened_; }
    /// Stages the changed units for writing. Unless `deferCommit`, also writes them into place; otherwise the
    /// description's Save does that, all files at once. False, with nothing written, when a changed unit is
    /// read-only or unfitting, or the units were never opened.
    bool FastSave(bool force, bool deferCommit);
    /// Whether any unit changed since the last load or save.
    bool HasChanges() const;
    /// Reads the entities of `text` into an opened database and into `unit`, as though the text stood at the end
    /// of the unit's file; the unit is written by the next save. `name` names the text in the reports. False after
    /// a fault, which was reported, or when the user refused content the schema does not know: the database is
    /// then empty, as after a failed OpenUnits.
    bool ReadIntoUnit(JbUnit* unit, std::string_view text, const std::string& name);

    /// Reports a message of the database; answers whether it was accepted (-1, 0 or 1).
    bool Report(int significance, std::uint32_t id, const std::string& text) const;

    /// The project description that loaded this database; null before.
    JbProjectDescription* Description() const { return description_; }

private:
    friend class JbProjectDescription;
    friend class JbEntity;
    friend class JbTextReader;

    void ClearContents();
    void ResetUnits();
    /// Reads a unit's file into `buffer`, whose memory serves every unit of one load, and then its entities.
    bool ReadUnit(JbUnit* unit, struct JbPathCache& paths, JbFileSystem::FileBuffer& buffer);
    /// Makes room among the root's children and the symbols for the entities that the unit files hold, judged by
    /// their size.
    void ReserveForUnits();

    void* userData_;
    JbNotification* notification_;
    JbMonitor* monitor_;
    const JbMetaEntityManager* schema_;
    std::vector<std::unique_ptr<JbUnit>> allUnits_; // owns every unit of every chain
    std::vector<JbUnit*> units_;                    // the description's list
    std::unique_ptr<JbUnit> unknown_;
    std::unique_ptr<JbUnit> proDat_;
    JbProjectDescription* description_ = nullptr;
    bool opened_ = false;
    struct JbSaveTransaction* pending_ = nullptr;
    std::unordered_set<JbEntity*> orphans_; // removed top-level entities that are still referred to
};

/// The project description: the project directory, the description and schema files, and the list of units
/// with their read-only switches, update units and split files.
class JbProjectDescription {
public:
    explicit JbProjectDescription(JbEntityManager* manager = nullptr);
    virtual ~JbProjectDescription();
    JbProjectDescription(const JbProjectDescription&) = delete;
    JbProjectDescription& operator=(const JbProjectDescription&) = delete;

    /// Whether a directory exists at `path`.
    static bool TestProjectPath(const std::string& path);
    /// Whether `name` may name a unit: not empty, no separator or control character, not "." or "..", and
    /// not the name of the description, the schema or the lock file.
    static bool IsValidUnitName(std::string_view name);

    const std::string& ProjectPath() const { return path_; }
    /// Moves the description to a new directory (which must exist). False when it does not.
    bool ProjectPath(const std::string& path);
    const std::string& DescriptionFile() const { return descriptionFile_; }
    const std::string& SchemaFile() const { return schemaFile_; }

    /// Reads the description and the schema of the project at `path`. Faults are reported; false then. An
    /// interrupted save found there is completed first.
    bool Load(const std::string& path, const std::string& descriptionFile, const std::string& schemaFile);
    /// Reads them again from the path and files of the last Load.
    bool Load(bool, bool);
    /// Gives the manager the schema and the units of the description.
    bool InitializeManager(JbEntityManager& manager);
    /// Forgets what was loaded.
    void ReInitialize();
    /// Takes the manager's units (new ones, changed switches) into the description.
    void UpdateDescription(JbEntityManager& manager);
    /// Writes the description when it changed, and every unit the manager staged, all or nothing.
    bool Save(bool force);
    /// Whether the description forbids changes to the project.
    bool ReadOnly() const { return readOnly_; }
    /// Gives the project's file `name` (the schema, or the file of a unit) the content `text` before it is
    /// written: Load and OpenUnits read `text` in place of the file, and the next Save writes it there with the
    /// changed units, all or nothing. So a project can be changed whole, files and units together.
    void ReplaceFile(const std::string& name, std::string text);
    /// Forgets the replacements that no save has taken; the files on the disk count again.
    void DropReplacements() { replacements_.clear(); }

    JbEntityManager* GetEntityManager() const { return manager_; }
    void SetEntityManager(JbEntityManager* manager) { manager_ = manager; }
    JbNotification* Notification() const { return notification_; }
    void SetNotification(JbNotification* notification) { notification_ = notification; }
    void SetMonitor(JbMonitor* monitor) { monitor_ = monitor; }
    /// The working directory beside the project, where saves are staged.
    std::string WorkingDirectory() const;
    /// Whether the project's file `file` can be saved as far as the length of its name goes: staged in the
    /// working directory or beside the project's files, and renamed into place.
    bool FileNameFits(const std::string& file) const;
    /// Carries out a save that was decided but cut off before it was complete (Load does so too). False, after a
    /// report, when it cannot be completed; the project then stays as that save left it.
    bool RecoverInterruptedSave();

    struct UnitEntry {
        std::string name;
        std::string file;
        bool readOnly = false;
        std::vector<std::string> updates; // the update chain, by unit name; each has its file name + ".tfa"
        std::vector<std::string> splits;  // further files of the unit
    };
    const std::vector<UnitEntry>& Units() const { return entries_; }

private:
    friend class JbEntityManager;
    bool Report(int significance, std::uint32_t id, const std::string& text) const;
    bool ParseDescription(std::string_view text, std::string& error);
    std::string DescriptionText() const;
    /// The replacement of a file of the project; null when it has none.
    const std::string* Replacement(const std::string& name) const;

    JbEntityManager* manager_;
    JbNotification* notification_ = nullptr;
    JbMonitor* monitor_ = nullptr;
    std::string path_;
    std::string descriptionFile_, schemaFile_;
    bool loaded_ = false;
    bool readOnly_ = false;
    std::vector<UnitEntry> entries_;
    std::string schemaText_;
    std::string descriptionTextOnDisk_;
    std::string lastDirectives_; // the description's own lines as last read or written
    std::vector<std::pair<std::string, std::string>> replacements_; // file name, content; see ReplaceFile
};
