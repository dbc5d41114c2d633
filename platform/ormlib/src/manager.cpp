/*
 * Reads a project's description, schema and unit files into one tree of entities and gathers
 * changed units for a transaction that writes them back. Load parses and checks the description,
 * InitializeManager turns its entries into linked JbUnit objects, and OpenUnits fills the tree
 * from their files, in that order. FastSave collects changed units, and Save adds replaced files
 * and the description itself. Work deferred by FastSave waits in the manager's pending_, which
 * Save takes over. A read that fails empties the whole tree and leaves opened_ false, so that
 * FastSave refuses to write until OpenUnits succeeds.
 */
#include "kestrin/filesystem.h"
#include "kestrin/notification.h"
#include "save.h"
#include "text.h"

#include <algorithm>
#include <array>
#include <map>
#include <new>

using namespace ormlib;
namespace fs = JbFileSystem;

namespace {

// Messages of the database (module jbOrmModule).
constexpr std::uint32_t msgFault = 1001;
constexpr std::uint32_t msgCannotRead = 1002;
constexpr std::uint32_t msgCannotWrite = 1003;
constexpr std::uint32_t msgReadOnly = 1004;
constexpr std::uint32_t msgUnfit = 1005;
constexpr std::uint32_t msgNotOpened = 1006;
constexpr std::uint32_t msgRecovered = 1008;

// This file may be missing: OpenUnits reads it where it exists and otherwise goes on without it.
const std::string unknownUnitFile = "@unknown.tfa";

// Puts one '/' between the two: "a" and "a/" with "b.tfa" both give "a/b.tfa". An empty directory
// leaves the file name as it is, relative to the current directory.
std::string Join(const std::string& directory, const std::string& file) {
    if (directory.empty())
        return file;
    return directory.back() == '/' ? directory + file : directory + "/" + file;
}

// Folds the ASCII letters A to Z and compares all other bytes exactly, whatever the locale. Names
// that differ in ASCII case alone count as one, since a file system that ignores case would give
// them the same file.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Schemas

namespace ormlib {

// Equal texts give the same pointer, so a schema is parsed once however often its project is
// loaded. On a fault the answer is null and nothing is kept, so the same text is parsed again on
// the next call.
const JbMetaEntityManager* InternSchema(std::string_view text, const std::string& fileName, std::string& error) {
    // Schemas live as long as the process: entities that outlive their database still name their kinds.
    static auto* schemas = new std::map<std::string, JbMetaEntityManager*, std::less<>>;
    // The comparator std::less<> lets the view be looked up as it is, without first copying the
    // whole schema text into a string.
    auto it = schemas->find(text);
    if (it != schemas->end())
        return it->second;
    // Held by a unique_ptr until it has loaded, so that a faulty schema is freed on the early
    // return.
    auto schema = std::make_unique<JbMetaEntityManager>();
    if (!schema->Load(text, fileName, error))
        return nullptr;
    JbMetaEntityManager* kept = schema.release();
    schemas->emplace(std::string(text), kept);
    return kept;
}

// Gives a new manager a kind for its root and a schema_ that is not null. OpenUnits therefore asks
// the schema whether it is loaded instead of testing the pointer.
const JbMetaEntityManager* EmptySchema() {
    static auto* empty = new JbMetaEntityManager;
    return empty;
}

} // namespace ormlib

// ---------------------------------------------------------------------------------------------------------------
// Units

void JbUnit::NewProjectPathName(const std::string& projectPath) {
    // Written whole to the new place on the next save, unless the same bytes already lie there.
    fs::FileBuffer content, disk;
    // Must run before projectPath_ changes: the content comes from the new place, while
    // HoldsDiskText may have to read the unit's file at the old one to compare them.
    bool same = fs::ReadFile(Join(projectPath, fileName_), content) &&
                HoldsDiskText(content.View(), HashBytes(content.View()), disk);
    projectPath_ = projectPath;
    if (same)
        return;
    // The file at the new place is missing or differs, so the unit counts as changed even if no
    // entity was touched.
    onDisk_ = false;
    dirty_ = true;
}

// Tells whether the unit's file holds exactly `text`, with the cheapest test first: the size, then
// a known hash, then the file itself. A text of 900 bytes against a diskSize_ of 905 is told apart
// without any reading. `hash` must be the HashBytes of `text`, since it is kept as the file's hash
// when they agree; `buffer` is mere working space.
bool JbUnit::HoldsDiskText(std::string_view text, std::uint64_t hash, fs::FileBuffer& buffer) {
    if (text.size() != diskSize_)
        return false;
    if (diskHashKnown_)
        return hash == diskHash_;
    // Most units that are opened are never saved, so reading them hashes nothing. The first time a save asks,
    // the file is compared with the text; where they agree, the text's hash is the file's. A file that is gone
    // or differs is left unhashed: the save replaces it, and with it the hash.
    if (!onDisk_ || !fs::ReadFile(Join(projectPath_, fileName_), buffer) || buffer.View() != text)
        return false;
    diskHash_ = hash;
    diskHashKnown_ = true;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The database

JbEntityManager::JbEntityManager(JbSymbol name, void* userData, JbNotification* notification, JbMonitor* monitor)
    : JbTreeEntity(EmptySchema()->RootKind(), name, nullptr), userData_(userData), notification_(notification),
      monitor_(monitor), schema_(EmptySchema()) {
    SetFlags(flagRoot, 0);
    // Creates unknown_ and proDat_, which the other methods use without a test for null.
    ResetUnits();
}

// pending_ is a plain pointer that the manager owns. FastSave and Save take it with std::exchange,
// which leaves null here, so it is not deleted twice.
JbEntityManager::~JbEntityManager() {
    ClearContents();
    delete pending_;
}

// Empties the tree but keeps the unit objects and their links, so that OpenUnits can read the same
// units again.
void JbEntityManager::ClearContents() {
    ClearChildren();
    for (JbEntity* orphan : orphans_) {
        // The database goes; what still refers to its removed entities keeps them, without a parent.
        orphan->parent_ = nullptr;
        // The flag goes together with the parent it speaks of; left set, it would claim a hold on
        // a parent that is now null.
        orphan->flags_ &= ~flagParentHeld;
    }
    orphans_.clear();
    // From here on FastSave and ReadIntoUnit refuse, so an emptied tree cannot be written over
    // full unit files.
    opened_ = false;
}

// allUnits_ owns the units, and units_ holds plain pointers to the main ones among them, so both
// are cleared together. Any JbUnit pointer taken earlier is dead afterwards. The two special units
// lie outside both lists, which is why callers of AllUnits handle them separately.
void JbEntityManager::ResetUnits() {
    allUnits_.clear();
    units_.clear();
    unknown_.reset(new JbUnit(JbSymbol::Intern("@unknown"), unknownUnitFile));
    proDat_.reset(new JbUnit(JbSymbol::Intern("@ProDat"), "@ProDat.tfa"));
}

// Passes the message on and answers whether the handler's answer lies from -1 to 1. An answer of
// 2, or no handler at all, gives false.
bool JbEntityManager::Report(int significance, std::uint32_t id, const std::string& text) const {
    if (!notification_)
        return false;
    int answer = notification_->Notify(significance, jbOrmModule, id, text);
    return answer >= -1 && answer <= 1;
}

// Finds split and update units too, since allUnits_ holds every unit made. The name must match
// exactly, whereas NewUnitObstacle ignores case.
JbUnit* JbEntityManager::Unit(JbSymbol name) const {
    for (const auto& u : allUnits_)
        if (u->name_ == name)
            return u.get();
    if (unknown_->name_ == name)
        return unknown_.get();
    if (proDat_->name_ == name)
        return proDat_.get();
    return nullptr;
}

// Tells the first reason why a unit of this name cannot be added, with the tests on names in
// memory before those that ask the file system.
JbEntityManager::UnitObstacle JbEntityManager::NewUnitObstacle(JbSymbol name) const {
    if (!JbProjectDescription::IsValidUnitName(name.Text()))
        return UnitObstacle::invalidName;
    // A unit's file may be named otherwise than the unit, so the new file must be free as well: two units
    // that share a file overwrite each other, and the description would list that file twice.
    const std::string file = name.Str() + ".tfa";
    // With a unit "Main" whose file is "Part.tfa", the name "part" is taken: its file would be
    // "part.tfa", which is the same name but for case.
    for (const auto& u : allUnits_)
        if (EqualsIgnoringCase(u->name_.Text(), name.Text()) || EqualsIgnoringCase(u->fileName_, file))
            return UnitObstacle::nameTaken;
    if (EqualsIgnoringCase(name.Text(), unknown_->name_.Text()) || EqualsIgnoringCase(name.Text(), "@ProDat"))
        return UnitObstacle::nameTaken;
    // Without a description there is no project path yet, so there is no directory in which to
    // look for the file.
    if (!description_)
        return UnitObstacle::none;
    // The first save would replace a file that the user keeps beside the units.
    if (fs::Exists(Join(description_->ProjectPath(), file)))
        return UnitObstacle::fileTaken;
    // Such a unit could never be saved, and with it nothing else.
    if (!description_->FileNameFits(file))
        return UnitObstacle::nameTooLong;
    return UnitObstacle::none;
}

// Answers null on any obstacle. The manager owns the new unit, and the pointer holds until
// ResetUnits. The description does not list the unit until UpdateDescription has run.
JbUnit* JbEntityManager::AddUnit(JbSymbol name) {
    if (NewUnitObstacle(name) != UnitObstacle::none)
        return nullptr;
    const std::string file = name.Str() + ".tfa";
    auto* unit = new JbUnit(name, file);
    if (description_)
        unit->projectPath_ = description_->ProjectPath();
    // Marked as changed at once, so that the next FastSave takes the unit even if it has no
    // entities yet.
    unit->dirty_ = true;
    allUnits_.emplace_back(unit);
    // A unit added here is a main unit, without a place in another unit's chain of splits or
    // updates.
    units_.push_back(unit);
    return unit;
}

// Lists each main unit with its splits, then each of its updates with theirs: M with the split S
// and the updates U and V gives M, S, U, V. OpenUnits reads in this order. @ProDat and @unknown
// are not included. The walk ends only because the chains have no cycles, which ParseDescription
// makes sure of.
std::vector<JbUnit*> JbEntityManager::AllUnits() const {
    std::vector<JbUnit*> all;
    for (JbUnit* unit : units_)
        for (JbUnit* u = unit; u; u = u->update_)
            for (JbUnit* s = u; s; s = s->split_)
                all.push_back(s);
    return all;
}

// Reads one unit's entities into the tree and notes the state of its file, with which later saves
// are compared. False may leave part of the unit in the tree, so the caller must clear it. The
// buffer is passed in so that one serves all units in turn.
bool JbEntityManager::ReadUnit(JbUnit* unit, JbPathCache& paths, fs::FileBuffer& buffer) {
    std::string path = Join(unit->projectPath_, unit->fileName_);
    // Replacements belong to the description's project, so a unit that lies under another path is
    // read from its file even where the names agree.
    const std::string* replacement = description_ && unit->projectPath_ == description_->ProjectPath()
                                         ? description_->Replacement(unit->fileName_)
                                         : nullptr;
    if (!replacement && !fs::ReadFile(path, buffer)) {
        Report(jbError, msgCannotRead, "cannot read the unit file: " + fs::LastError());
        return false;
    }
    // A view into the replacement or the buffer, not a copy; both must stay unchanged until the
    // header has been taken from it below.
    std::string_view content = replacement ? std::string_view(*replacement) : buffer.View();
    if (monitor_)
        monitor_->UnitStarted(unit->name_.Str(), false);
    JbTextReader reader(*this, unit, unit->fileName_, &paths);
    try {
        if (!reader.Read(content))
            return false;
    } catch (const std::bad_alloc&) {
        // The caller empties the database, which gives the memory back.
        Report(jbError, msgCannotRead, "cannot read the unit file '" + path + "': not enough memory");
        return false;
    }
    // FastSave refuses to write a changed unit with this flag until flagRewrite is set as well.
    if (reader.Unfit())
        unit->flags_ |= JbUnit::flagUnfit;
    // A replacement is a text in memory, so there is no write bit to ask about.
    if (!replacement && !fs::HasWriteBit(path))
        unit->flags_ |= JbUnit::flagReadOnly;
    unit->onDisk_ = true;
    // Must be reset with each read: a hash kept from an earlier content would make HoldsDiskText
    // judge the new one wrongly. It is worked out again when a save asks.
    unit->diskHashKnown_ = false;
    unit->diskSize_ = content.size();
    unit->dirty_ = false;
    // What a file says about itself in its first lines outlives every rewrite; other comments do not.
    unit->header_ = LeadingComment(content);
    return true;
}

// Sizes the tables before reading. Files of 5 MiB together give 5,242,880 / 512 = 10,240 entities;
// the limit of 4,194,304 entities is reached at 2 GiB.
void JbEntityManager::ReserveForUnits() {
    // Most of a project's entities lie at the top, and a project holds one for every few hundred bytes of its
    // files: the table of the root, and the symbols for the entities' names, are made that large at once rather
    // than grown and copied step by step. A project of smaller entities grows them further as usual.
    constexpr std::uint64_t bytesPerEntity = 512;
    // Files that would claim more are hardly unit files, and the guess must not cost more than they could hold.
    constexpr std::uint64_t mostReserved = std::uint64_t(1) << 22;
    std::uint64_t total = 0;
    for (JbUnit* unit : AllUnits()) {
        std::uint64_t size = 0;
        // A file whose size cannot be told adds nothing to the guess; ReadUnit reports it if it
        // cannot be read.
        if (fs::FileSize(Join(unit->projectPath_, unit->fileName_), size))
            total += size;
    }
    if (!children_)
        children_ = new JbChildren;
    const auto entities = static_cast<std::size_t>(std::min(total / bytesPerEntity, mostReserved));
    try {
        children_->Reserve(entities);
        JbSymbol::GlobalSpace().Reserve(entities);
    } catch (const std::bad_alloc&) {
        // Only a guess, and files that large are refused when they are read.
    }
}

// Reads the description's own unit first, then the listed units, then the unknown one. Any earlier
// contents are dropped first, and on failure the database is left empty and not opened. The
// parameter has no effect.
bool JbEntityManager::OpenUnits(bool) {
    ClearContents();
    if (!schema_->IsLoaded()) {
        Report(jbError, msgNotOpened, "no schema was loaded, so the units cannot be opened");
        return false;
    }
    ReserveForUnits();
    JbPathCache paths; // references across units lead to the same shared entities
    fs::FileBuffer content;
    bool ok = ReadUnit(proDat_.get(), paths, content);
    // After the first failure `ok` keeps the remaining units from being read, so one fault is not
    // followed by messages about the others.
    for (JbUnit* unit : AllUnits())
        ok = ok && ReadUnit(unit, paths, content);
    if (ok) {
        std::string unknownPath = Join(unknown_->projectPath_, unknown_->fileName_);
        // A project need not have this file. Where it is missing, the unit is marked clean, so
        // that HasChanges does not report it.
        if (fs::Exists(unknownPath))
            ok = ReadUnit(unknown_.get(), paths, content);
        else
            unknown_->onDisk_ = false, unknown_->dirty_ = false;
    }
    if (!ok) {
        // Never a half-loaded database that could be saved.
        ClearContents();
        // HasChanges looks at these marks and not at opened_, so marks left on listed units would
        // report changes of entities that are gone.
        for (JbUnit* unit : AllUnits())
            unit->dirty_ = false;
        return false;
    }
    opened_ = true;
    return true;
}

// Adds the entities of a text to a unit of an opened database. A failure empties the whole
// database, not just this unit, since part of the text may already be in the tree; the units must
// then be opened again.
bool JbEntityManager::ReadIntoUnit(JbUnit* unit, std::string_view text, const std::string& name) {
    if (!opened_ || !unit) {
        Report(jbError, msgNotOpened, "the units of the project were never opened; '" + name + "' is not read");
        return false;
    }
    // Declared outside the try block, because the reader is gone by the time the results are used;
    // running out of memory leaves `read` false and so ends like a fault in the text.
    bool read = false, unfit = false;
    try {
        JbTextReader reader(*this, unit, name);
        read = reader.Read(text);
        unfit = reader.Unfit();
    } catch (const std::bad_alloc&) {
        Report(jbError, msgCannotRead, "cannot read '" + name + "': not enough memory");
    }
    if (!read) {
        ClearContents();
        for (JbUnit* u : AllUnits())
            u->dirty_ = false;
        return false;
    }
    // The flag is added and not cleared here, so a unit found unfit earlier stays so after a text
    // that fits.
    if (unfit)
        unit->flags_ |= JbUnit::flagUnfit;
    // A unit without a file yet begins with what the text says about itself.
    if (!unit->onDisk_ && unit->header_.empty())
        unit->header_ = LeadingComment(text);
    // The text did not come from the unit's own file, so that file now lags behind the tree.
    unit->dirty_ = true;
    return true;
}

// Looks at the marks of the units alone. Settings and entries of the description that changed are
// not seen here; Save finds those by comparing DescriptionText with the last one.
bool JbEntityManager::HasChanges() const {
    if (proDat_->dirty_ || unknown_->dirty_)
        return true;
    for (const auto& u : allUnits_)
        if (u->dirty_)
            return true;
    return false;
}

// Gathers the changed units, or all of them with `force`, and commits them or leaves them in
// pending_ for Save. With `deferCommit`, true means that the work was accepted, not that it was
// written. The description's own unit is not among them: Save writes that.
bool JbEntityManager::FastSave(bool force, bool deferCommit) {
    if (!opened_) {
        Report(jbError, msgNotOpened, "the units of the project were never opened; nothing is saved");
        return false;
    }
    std::vector<const JbUnit*> wanted;
    for (JbUnit* unit : AllUnits())
        if (unit->dirty_ || force)
            wanted.push_back(unit);
    // Once it has a file, this unit is gathered at every save, changed or not.
    if (unknown_->dirty_ || force || unknown_->onDisk_)
        wanted.push_back(unknown_.get());
    // A changed unit that may not be written refuses the save before anything is written. The others are
    // written as the save is carried out, each text compared with its file in its turn.
    auto mayWrite = [](const JbUnit* u) {
        // A read-only unit is refused in any case, while an unfit one may be written once
        // flagRewrite is set.
        return !u->IsReadOnly() && (!(u->flags_ & JbUnit::flagUnfit) || (u->flags_ & JbUnit::flagRewrite));
    };
    std::vector<const JbUnit*> guarded, writable;
    for (const JbUnit* unit : wanted)
        (mayWrite(unit) ? writable : guarded).push_back(unit);
    bool refused = false;
    if (!guarded.empty()) {
        JbSaveTransaction::UnitTexts texts(*this, guarded);
        for (const JbUnit* constUnit : guarded) {
            auto* unit = const_cast<JbUnit*>(constUnit);
            // A guarded unit whose text equals its file needs no writing. This lets a forced save
            // pass over unchanged read-only units instead of failing on them.
            if (!texts.Differs(unit))
                continue;
            refused = true;
            if (unit->IsReadOnly())
                Report(jbError, msgReadOnly,
                       "the unit " + Quoted(unit->name_.Str()) + " is read-only; its changes cannot be saved");
            else
                Report(
                    jbError, msgUnfit,
                    "the unit '" + unit->name_.Str() +
                        "' holds content that the schema does not know; it is not rewritten until it is marked for it");
        }
    }
    // Built even when the save is refused, because SettleUnits below needs the writable units in
    // the transaction.
    auto owned = std::make_unique<JbSaveTransaction>();
    for (const JbUnit* unit : writable)
        owned->AddUnit(const_cast<JbUnit*>(unit));
    if (refused) {
        // Only this call's units are settled. Work that an earlier deferred call left in pending_
        // stays there.
        owned->SettleUnits(*this);
        return false;
    }
    // Several deferred calls add up to one transaction, so that their units are committed
    // together.
    if (!pending_)
        pending_ = owned.release();
    else
        pending_->Merge(std::move(*owned));
    if (deferCommit)
        return true;
    // Taken out of pending_ before the commit, so that a transaction that fails is not carried
    // into the next save.
    std::unique_ptr<JbSaveTransaction> commit(std::exchange(pending_, nullptr));
    // Without a description there is no project to commit to, so the save counts as failed.
    if (!description_) {
        commit->SettleUnits(*this);
        return false;
    }
    return commit->Commit(*description_, *this);
}

// ---------------------------------------------------------------------------------------------------------------
// The project description

JbProjectDescription::JbProjectDescription(JbEntityManager* manager) : manager_(manager) {}
JbProjectDescription::~JbProjectDescription() = default;

bool JbProjectDescription::TestProjectPath(const std::string& path) { return fs::IsDirectory(path); }

// Checks unit names as well as the file names of units and splits. Refusing separators, "." and
// ".." keeps a name to one entry in the project's directory; the names that the database uses for
// its own files are refused as well.
bool JbProjectDescription::IsValidUnitName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char ch : name) {
        // Where char is signed, the bytes of UTF-8 letters are negative and would pass for control
        // characters below 0x20; as unsigned values they are allowed.
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    }
    std::string_view stem = name;
    // The ending is taken off so that "@prodat.TFA" is refused like "@ProDat". A name that is just
    // ".tfa" stays whole.
    if (stem.size() > 4 && EqualsIgnoringCase(stem.substr(stem.size() - 4), ".tfa"))
        stem = stem.substr(0, stem.size() - 4);
    for (std::string_view reserved : {"@ProDat", "@Schema", "@Lock", "@unknown", "@commit", "@commit.new"})
        if (EqualsIgnoringCase(stem, reserved))
            return false;
    // The names a save gives its staged files, when it stages beside the project's files.
    constexpr std::string_view staged = "@stage.";
    // The whole name is tested here, not the stem: "@stage.1" and "@stage.tfa" are refused, while
    // "@stage" alone is allowed.
    return !(name.size() >= staged.size() && EqualsIgnoringCase(name.substr(0, staged.size()), staged));
}

// The description's own handler goes before the manager's. With neither, the message is dropped
// and the answer is false.
bool JbProjectDescription::Report(int significance, std::uint32_t id, const std::string& text) const {
    JbNotification* n = notification_ ? notification_ : (manager_ ? manager_->Notification() : nullptr);
    if (!n)
        return false;
    int answer = n->Notify(significance, jbOrmModule, id, text);
    return answer >= -1 && answer <= 1;
}

// A directory beside the project: "a/b/" gives "a/b@work". Were the trailing separator kept, it
// would lie inside the project instead.
std::string JbProjectDescription::WorkingDirectory() const { return fs::WithoutTrailingSeparators(path_) + "@work"; }

// A file is written under its staged name first, so that name has to fit, both in the project and
// in the working directory.
bool JbProjectDescription::FileNameFits(const std::string& file) const {
    const std::string staged = StagedName(file);
    return fs::NameFits(fs::WithoutTrailingSeparators(path_), staged) && fs::NameFits(WorkingDirectory(), staged);
}

// Moves the project to another directory, which must exist; otherwise nothing changes. No file is
// written here: units whose bytes do not already lie there are marked as changed and wait for the
// next save.
bool JbProjectDescription::ProjectPath(const std::string& path) {
    if (!TestProjectPath(path))
        return false;
    path_ = path;
    if (manager_) {
        manager_->name_ = JbSymbol::Intern(path);
        for (JbUnit* unit : manager_->AllUnits())
            unit->NewProjectPathName(path);
        manager_->unknown_->NewProjectPathName(path);
        manager_->proDat_->NewProjectPathName(path);
        // NewProjectPathName has just marked this unit as changed if its file is not there. Where
        // it never had any content on disk, the mark is kept for an opened database alone.
        if (!manager_->unknown_->onDisk_ && manager_->unknown_->diskSize_ == 0)
            manager_->unknown_->dirty_ = manager_->opened_;
    }
    // The empty text also tells Save that no description stands at the new place, so that a
    // read-only setting does not refuse the first write there.
    descriptionTextOnDisk_.clear(); // the description is written anew there
    return true;
}

// Replacements are kept, so texts given to ReplaceFile before Load still take effect. The path and
// the file names stay too, which loading again relies on.
void JbProjectDescription::ReInitialize() {
    loaded_ = false;
    readOnly_ = false;
    entries_.clear();
    schemaText_.clear();
    descriptionTextOnDisk_.clear();
}

bool JbProjectDescription::Load(bool, bool) {
    if (path_.empty())
        return false;
    // The references passed are to the very members that the other Load assigns. That works
    // because ReInitialize leaves these three alone and assigning a string to itself changes
    // nothing.
    return Load(path_, descriptionFile_, schemaFile_);
}

// Reads and checks the description and the schema, but no units. loaded_ is set at the very end,
// so after any failure InitializeManager refuses.
bool JbProjectDescription::Load(const std::string& path, const std::string& descriptionFile,
                                const std::string& schemaFile) {
    ReInitialize();
    path_ = path;
    descriptionFile_ = descriptionFile;
    schemaFile_ = schemaFile;
    // Comes before any reading, or the description could be from one state of the project and the
    // schema from another. It needs the path set above.
    if (!RecoverInterruptedSave())
        return false;
    std::string description;
    if (!fs::ReadFile(Join(path, descriptionFile), description)) {
        Report(jbError, msgCannotRead, "cannot read the project description: " + fs::LastError());
        return false;
    }
    std::string error;
    if (!ParseDescription(description, error)) {
        Report(jbError, msgFault, error);
        return false;
    }
    if (const std::string* replacement = Replacement(schemaFile)) {
        schemaText_ = *replacement;
    } else if (!fs::ReadFile(Join(path, schemaFile), schemaText_)) {
        Report(jbError, msgCannotRead, "cannot read the schema: " + fs::LastError());
        return false;
    }
    // Only checks the text here; the schema stays interned, so InitializeManager later gets it
    // without parsing it again.
    if (!InternSchema(schemaText_, schemaFile, error)) {
        Report(jbError, msgFault, error);
        return false;
    }
    descriptionTextOnDisk_ = description;
    // The file's text may have comments and another layout, so it cannot be compared with
    // generated text. Save compares this generated form with a later one to see whether a setting
    // changed.
    lastDirectives_ = DescriptionText();
    loaded_ = true;
    return true;
}

// Reads the @project and @unit blocks into entries_ and passes over entities, which ReadUnit reads
// later from the same file. Entries are checked against each other once all are known. Faults are
// thrown as TextError and end in the catch at the bottom; entries_ must be empty at the start,
// since `places` runs parallel to it.
bool JbProjectDescription::ParseDescription(std::string_view text, std::string& error) {
    Lexer lexer(text);
    // Reads values parted by commas and takes the line end after them, so the closing '}' must
    // stand on a later line. No value at all and a comma at the end are accepted; callers that
    // need exactly one value use `single`.
    auto readValues = [&](std::vector<std::string>& values) {
        for (;;) {
            Token t = lexer.Next();
            if (t == Token::newline || t == Token::end)
                return;
            if (t != Token::text && t != Token::word)
                lexer.Fail("expected a name");
            values.emplace_back(lexer.Value());
            t = lexer.Next();
            if (t == Token::newline || t == Token::end)
                return;
            if (t != Token::comma)
                lexer.Fail("expected ',' or the end of the line");
        }
    };
    // Skips the rest of an entity's head and then its block, counting both kinds of brackets in
    // one depth: "{ a [ b ] }" goes 1, 2, 1, 0 and ends there. Brackets inside quoted texts are
    // part of a text token and do not count.
    auto skipBlock = [&]() {
        std::uint32_t depth = 0;
        for (;;) {
            Token t = lexer.Next();
            if (t == Token::end)
                lexer.Fail("a block is not closed");
            if (t == Token::open || t == Token::openList) {
                if (++depth > 4 * JbEntity::maxDepth)
                    lexer.Fail("blocks nest too deep");
            } else if (t == Token::close || t == Token::closeList) {
                // The depth is unsigned, so taking one from zero would wrap round to a huge number
                // and the block would not end.
                if (depth == 0)
                    lexer.Fail("unbalanced close");
                if (--depth == 0)
                    return;
            }
        }
    };
    // Where each unit's name and settings stand, for the checks across units that follow the reading.
    enum Setting { atName, atFile, atUpdates, atSplits };
    struct Place {
        std::uint32_t line = 1, column = 1;
    };
    std::vector<std::array<Place, 4>> places;
    auto fault = [&](std::size_t entry, Setting setting, std::string message) {
        const Place& p = places[entry][setting];
        return TextError{p.line, p.column, std::move(message)};
    };
    try {
        while (lexer.PeekPastNewlines() != Token::end) {
            Token t = lexer.Next();
            if (t != Token::word)
                lexer.Fail("expected '@project', '@unit' or an entity");
            // A copy, because Value speaks of the last token and changes with the next one taken.
            std::string word(lexer.Value());
            if (word == "@project" || word == "@unit") {
                UnitEntry entry;
                std::array<Place, 4> place;
                if (word == "@unit") {
                    Token n = lexer.Next();
                    if (n != Token::word && n != Token::text)
                        lexer.Fail("expected the unit's name");
                    entry.name = lexer.Value();
                    // All four places start at the name, so a fault in a setting that was not
                    // written, such as a default file name that is already taken, still points at
                    // the unit.
                    place.fill(Place{lexer.Line(), lexer.Column()});
                    if (!IsValidUnitName(entry.name))
                        lexer.Fail(Quoted(entry.name) + " cannot name a unit");
                    // The default, which a "file" setting below replaces.
                    entry.file = entry.name + ".tfa";
                }
                if (lexer.Next() != Token::open)
                    lexer.Fail("expected '{'");
                std::vector<std::string> given; // a setting given twice would leave one of its values unread
                for (;;) {
                    Token a = lexer.PeekPastNewlines();
                    if (a == Token::close) {
                        lexer.Next();
                        break;
                    }
                    if (lexer.Next() != Token::word)
                        lexer.Fail("expected a setting");
                    std::string key(lexer.Value());
                    if (std::find(given.begin(), given.end(), key) != given.end())
                        lexer.Fail(Quoted(key) + " is given twice");
                    given.push_back(key);
                    // Noted before the values are read, since Line and Column then move on to
                    // those.
                    const Place keyPlace{lexer.Line(), lexer.Column()};
                    if (lexer.Next() != Token::equals)
                        lexer.Fail("expected '='");
                    std::vector<std::string> values;
                    readValues(values);
                    auto single = [&]() -> const std::string& {
                        if (values.size() != 1)
                            lexer.Fail(Quoted(key) + " takes one value");
                        return values.front();
                    };
                    if (key == "readOnly") {
                        const std::string& v = single();
                        if (v != "0" && v != "1")
                            lexer.Fail("readOnly is 0 or 1");
                        (word == "@project" ? readOnly_ : entry.readOnly) = v == "1";
                    } else if (word == "@unit" && key == "file") {
                        entry.file = single();
                        place[atFile] = keyPlace;
                    } else if (word == "@unit" && key == "updates") {
                        entry.updates = values;
                        place[atUpdates] = keyPlace;
                    } else if (word == "@unit" && key == "splits") {
                        entry.splits = values;
                        place[atSplits] = keyPlace;
                    } else {
                        lexer.Fail("unknown setting " + Quoted(key));
                    }
                }
                // Entry and place are added together to keep their indexes equal. A @project block
                // has no entry: its one setting went straight into readOnly_.
                if (word == "@unit") {
                    entries_.push_back(std::move(entry));
                    places.push_back(place);
                }
                continue;
            }
            // An entity of the description's own unit: read with the units.
            skipBlock();
        }
        // Names and files must be unique, valid and free of cycles: an update unit that is listed again (or
        // twice in a chain) would make the walk of units endless.
        std::vector<std::string> names, files;
        // Refuses a value seen before, ignoring case, and remembers it otherwise. Units and
        // updates share one list of names: a unit "A" with the update "B" beside a unit "b" is a
        // fault.
        auto claim = [&](std::vector<std::string>& seen, const std::string& value, const char* what, std::size_t i,
                         Setting setting) {
            for (const std::string& s : seen)
                if (EqualsIgnoringCase(s, value))
                    throw fault(i, setting, std::string("the ") + what + " " + Quoted(value) + " is given twice");
            seen.push_back(value);
        };
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const UnitEntry& e = entries_[i];
            claim(names, e.name, "unit", i, atName);
            for (const std::string& u : e.updates) {
                if (!IsValidUnitName(u))
                    throw fault(i, atUpdates, Quoted(u) + " cannot name an update unit");
                claim(names, u, "unit", i, atUpdates);
            }
        }
        // Files are checked in a list of their own, because a file can be taken while the names
        // differ: the update "B" has the file "B.tfa", which a split "b.tfa" of another unit would
        // share.
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const UnitEntry& e = entries_[i];
            if (!IsValidUnitName(e.file))
                throw fault(i, atFile, Quoted(e.file) + " cannot name a unit file");
            claim(files, e.file, "unit file", i, atFile);
            for (const std::string& u : e.updates)
                claim(files, u + ".tfa", "unit file", i, atUpdates);
            for (const std::string& s : e.splits) {
                if (!IsValidUnitName(s))
                    throw fault(i, atSplits, Quoted(s) + " cannot name a split file");
                claim(files, s, "unit file", i, atSplits);
            }
        }
    } catch (const TextError& e) {
        // The message reads like "name:3:5: expected '='", with line and column. The entries are
        // dropped, so that no half-read list is left to be used.
        error = descriptionFile_ + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.message;
        entries_.clear();
        return false;
    }
    return true;
}

// Builds the manager's units from the entries, but reads none of them: the manager is left empty
// and not opened until OpenUnits runs. Needs a Load that succeeded. All earlier JbUnit pointers of
// the manager become invalid.
bool JbProjectDescription::InitializeManager(JbEntityManager& manager) {
    if (!loaded_)
        return false;
    std::string error;
    const JbMetaEntityManager* schema = InternSchema(schemaText_, schemaFile_, error);
    if (!schema)
        return false;
    manager_ = &manager;
    manager.description_ = this;
    manager.name_ = JbSymbol::Intern(path_); // the root's name holds the project's path
    // The old contents go first, while the units and the schema they were read with are still in
    // place.
    manager.ClearContents();
    manager.schema_ = schema;
    manager.SetMeta(schema->RootKind());
    manager.ResetUnits();
    // Answers a plain pointer for linking; allUnits_ owns the unit.
    auto make = [&](const std::string& name, const std::string& file, bool readOnly) {
        auto* unit = new JbUnit(JbSymbol::Intern(name), file);
        unit->projectPath_ = path_;
        if (readOnly)
            unit->flags_ |= JbUnit::flagReadOnly;
        manager.allUnits_.emplace_back(unit);
        return unit;
    };
    for (const UnitEntry& e : entries_) {
        JbUnit* main = make(e.name, e.file, e.readOnly);
        manager.units_.push_back(main);
        // Splits and updates form two separate chains from the main unit: with the splits s and t
        // and the update u, main->split_ is s, s->split_ is t and main->update_ is u. The owner_
        // of each is the main unit, not the one before it.
        JbUnit* last = main;
        for (const std::string& s : e.splits) {
            // Entries list splits by file and not by name, so the name comes from the file:
            // "Part.tfa" gives "Part". Splits share the main unit's readOnly setting.
            JbUnit* split = make(s.size() > 4 ? s.substr(0, s.size() - 4) : s, s, e.readOnly);
            split->owner_ = main;
            last->split_ = split;
            last = split;
        }
        JbUnit* previous = main;
        for (const std::string& u : e.updates) {
            // An update does not take over the main unit's readOnly setting; ReadUnit may still
            // flag it when its file lacks the write bit.
            JbUnit* update = make(u, u + ".tfa", false);
            update->owner_ = main;
            previous->update_ = update;
            previous = update;
        }
    }
    manager.unknown_->projectPath_ = path_;
    manager.proDat_->projectPath_ = path_;
    // Points the special unit at the description file itself, so that OpenUnits reads the file a
    // second time, now for its entities.
    manager.proDat_->fileName_ = descriptionFile_;
    if (readOnly_)
        manager.proDat_->flags_ |= JbUnit::flagReadOnly;
    return true;
}

// Adds entries for main units that the description does not list yet, such as those from AddUnit.
// Entries are not removed or changed, so calling it again adds nothing.
void JbProjectDescription::UpdateDescription(JbEntityManager& manager) {
    for (JbUnit* unit : manager.units_) {
        bool listed = std::any_of(entries_.begin(), entries_.end(),
                                  [&](const UnitEntry& e) { return e.name == unit->name_.Text(); });
        if (!listed) {
            UnitEntry entry;
            entry.name = unit->name_.Str();
            entry.file = unit->fileName_;
            entries_.push_back(std::move(entry));
        }
    }
}

// Writes the settings in the form that ParseDescription reads, in the order of the entries and
// without those at their default. The result is empty when there are no entries and readOnly_ is
// not set.
std::string JbProjectDescription::DescriptionText() const {
    std::string out;
    if (readOnly_)
        out.append("@project {\n    readOnly = 1\n}\n");
    for (const UnitEntry& e : entries_) {
        out.append("@unit ");
        AppendName(out, e.name);
        out.append(" {\n");
        // "Main" with the file "Main.tfa" gets no "file" line, since reading supplies that name by
        // itself.
        if (e.file != e.name + ".tfa") {
            out.append("    file = ");
            AppendQuoted(out, e.file);
            out.push_back('\n');
        }
        if (e.readOnly)
            out.append("    readOnly = 1\n");
        // Writes a line such as updates = "a", "b", or nothing for an empty list.
        auto list = [&](const char* key, const std::vector<std::string>& values) {
            if (values.empty())
                return;
            out.append("    ").append(key).append(" =");
            for (std::size_t i = 0; i < values.size(); ++i) {
                out.append(i ? ", " : " ");
                AppendQuoted(out, values[i]);
            }
            out.push_back('\n');
        };
        list("updates", e.updates);
        list("splits", e.splits);
        out.append("}\n");
    }
    return out;
}

// Makes `text` stand for the file: reading uses it from now on, and the next Save writes it to
// disk. A second text for the same name takes the place of the first. Names must match exactly,
// case included.
void JbProjectDescription::ReplaceFile(const std::string& name, std::string text) {
    for (auto& [file, content] : replacements_)
        if (file == name) {
            content = std::move(text);
            return;
        }
    replacements_.emplace_back(name, std::move(text));
}

// The pointer leads into replacements_, so it must not be kept beyond the next ReplaceFile or
// Save. Null means that the file itself is to be read.
const std::string* JbProjectDescription::Replacement(const std::string& name) const {
    for (const auto& [file, content] : replacements_)
        if (file == name)
            return &content;
    return nullptr;
}

// Commits everything that waits in one transaction: units from deferred FastSave calls, replaced
// files and, where it changed, the description. Changed units that FastSave has not gathered are
// not looked for here.
bool JbProjectDescription::Save(bool force) {
    if (!manager_)
        return false;
    std::unique_ptr<JbSaveTransaction> transaction(std::exchange(manager_->pending_, nullptr));
    if (!transaction)
        transaction = std::make_unique<JbSaveTransaction>();
    // A unit read from a replacement and changed since is written as it now stands; where its text turns out to
    // be its file's, the replacement is written.
    for (auto& replacement : std::exchange(replacements_, {})) {
        const std::string& file = replacement.first;
        const auto unit = std::find_if(transaction->files.begin(), transaction->files.end(),
                                       [&](const JbSaveTransaction::File& f) { return f.name == file; });
        // The transaction already has a text under this name that belongs to no unit; that one
        // stays and the replacement is passed over.
        if (unit != transaction->files.end() && !unit->ofUnit)
            continue;
        // Taken before the text is moved into the record below, which leaves the source without
        // its content.
        const std::uint64_t hash = HashBytes(replacement.second);
        JbSaveTransaction::File written{nullptr, file, std::move(replacement.second), hash};
        written.unlessWritten = unit != transaction->files.end();
        transaction->files.push_back(std::move(written));
    }
    JbUnit* proDat = manager_->proDat_.get();
    // The description file also holds entities, and those are in memory only once the units were
    // opened. Written without them, the file would lose them.
    if (manager_->opened_ &&
        (proDat->dirty_ || force || descriptionTextOnDisk_.empty() || DescriptionText() != lastDirectives_)) {
        std::string directives = DescriptionText();
        // The file is put together from the kept header, the settings and the unit's entities,
        // with an empty line before the entities where there are settings.
        std::string text = proDat->header_ + directives;
        std::string entities;
        JbTextWriter::Units(*manager_, {proDat}).Append(proDat, entities);
        if (!entities.empty()) {
            if (!directives.empty())
                text.push_back('\n');
            text.append(entities);
        }
        if (text != descriptionTextOnDisk_) {
            // A rename would replace a write-protected file as readily as any other, and drop its protection.
            if ((readOnly_ || proDat->IsReadOnly()) && !descriptionTextOnDisk_.empty()) {
                Report(jbError, msgReadOnly, "the project description is read-only; its changes cannot be saved");
                transaction->SettleUnits(*manager_);
                return false;
            }
            // The text is copied and not moved, as it is still needed once the commit is done.
            transaction->Add(proDat, descriptionFile_, text, HashBytes(text));
            if (!transaction->Commit(*this, *manager_))
                return false;
            // Remembered only after the commit succeeded. Set earlier, a failed save would make
            // the next one take the new text for the file's and leave it unwritten.
            descriptionTextOnDisk_ = std::move(text);
            lastDirectives_ = std::move(directives);
            return true;
        }
        // The text equals the file, so the unit needs no writing and its mark is taken back.
        proDat->dirty_ = false;
        lastDirectives_ = std::move(directives);
    }
    return transaction->Commit(*this, *manager_);
}

// Completes a save that was cut short, and reports it if there was one. Load stops when this
// fails, so a project in a mixed state is not read.
bool JbProjectDescription::RecoverInterruptedSave() {
    bool recovered = false;
    if (!JbSaveTransaction::Recover(*this, recovered)) {
        // The project stays as the save left it, half old and half new, until this succeeds.
        Report(jbError, msgCannotWrite,
               "an interrupted save of '" + path_ + "' could not be completed: " + fs::LastError());
        return false;
    }
    if (recovered)
        Report(jbInformation, msgRecovered, "an interrupted save of '" + path_ + "' was completed");
    return true;
}
