// The schema-version check of a project being opened, and the migration of an older project to the schema of
// this library. The migration works under the lock of the Open that started it. It builds the migrated project in
// memory, the new schema and predefined entities included, and one save writes all of it: until that save is
// decided, the project on the disk is the old one.

#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/project.h"
#include "vorl/transaction.h"

#include "kestrin/filesystem.h"
#include "kestrin/global.h"
#include "kvvorl/library.h"

#include <vector>

namespace fs = JbFileSystem;

namespace {

// The schema version that this library is built for. The build number is not compared.
constexpr std::uint32_t currentMajor = 4, currentMinor = 1, currentRelease = 0, currentBuild = 0;

const char* const olderLabels[] = {"Terminate", "Migrate DB", "Resume"};
enum OlderAnswer : std::uint32_t { terminate = 0, migrate = 1, resume = 2 };
const char* const newerLabels[] = {"Terminate", "Resume"};
const char* const readOnlyLabels[] = {"Terminate", "Resume"};
const char* const unfitLabels[] = {"Migrate"};

// The reports of the database that the generic step lets pass without asking: content that the new schema does
// not know (module 80), and the messages of module 71.
constexpr std::uint32_t unknownAttributeReport = 1100, unknownKindReport = 2007;
constexpr int quietModule = 71;

const std::string schemaFileName = "@Schema.tfa";
const std::string preDefsFileName = "@PreDefs.tfa";
const std::string templateDirectory = "Examples & Templates/DB Migration";
const std::string templateWithCcp = "@if_data_with_ccp-definition.tfa";
const std::string templateWithoutCcp = "@if_data_without_ccp-definition.tfa";
const std::string ifDataUnitName = "@if_data";
const std::string migrationResponsible = "Database Migration to Version 4.0 (delete me)";
const std::string constantNote = "Attention: The value of this calibrationSystemConstant was modified during the "
                                 "database migration to version 4.0";
const std::string handleNote =
    "Attention: The value of this calibrationHandle was modified during the database migration to version 4.0";

// The errno-style numbers reported as the cause of a file that cannot be read.
constexpr int causeMissing = 2, causeUnreadable = 5;

std::string Join(const std::string& directory, const std::string& name) { return directory + "/" + name; }

int FailureCause(const std::string& path) { return fs::Exists(path) ? causeUnreadable : causeMissing; }

bool ReadReporting(const KvManager& manager, const std::string& path, std::string& content) {
    if (fs::ReadFile(path, content))
        return true;
    const int cause = FailureCause(path);
    manager.SemError(Msg::OpenFileFailed, path, cause);
    return false;
}

// While it lives, the files that a migration replaces count only until they are saved: a migration that stops
// leaves the files on the disk as the project's own.
class ReplacementsDropped {
public:
    explicit ReplacementsDropped(JbProjectDescription& description) : description_(description) {}
    ~ReplacementsDropped() { description_.DropReplacements(); }
    ReplacementsDropped(const ReplacementsDropped&) = delete;
    ReplacementsDropped& operator=(const ReplacementsDropped&) = delete;

private:
    JbProjectDescription& description_;
};

// While it lives, the reports of content that the new schema does not know are accepted without a question,
// and the messages of the quiet module are hidden: the migration asks about each unfit unit itself.
class UnknownContentAccepted {
public:
    explicit UnknownContentAccepted(JbNotification* notification) : notification_(notification) {
        if (!notification_)
            return;
        notification_->Set2Resume(jbOrmModule, unknownAttributeReport);
        notification_->Set2Resume(jbOrmModule, unknownKindReport);
        notification_->Set2Hidden(quietModule, 0);
    }
    ~UnknownContentAccepted() {
        if (!notification_)
            return;
        notification_->Set2Show(quietModule, 0);
        notification_->UnSetAll(jbOrmModule, unknownKindReport);
        notification_->UnSetAll(jbOrmModule, unknownAttributeReport);
    }
    UnknownContentAccepted(const UnknownContentAccepted&) = delete;
    UnknownContentAccepted& operator=(const UnknownContentAccepted&) = delete;

private:
    JbNotification* notification_;
};

// The defined top-level entities of a kind and the kinds derived from it.
std::vector<JbEntityPtr> TopLevel(const JbEntityManager& database, JbSymbol kind) {
    std::vector<JbEntityPtr> found;
    for (auto it = database.FirstInstanceDerivedFrom(kind); it != database.EntityEnd() && it->IsKindOf(kind); ++it)
        if (!it->IsUndefined())
            found.emplace_back(*it);
    return found;
}

// The embedded entities held in an entity's own attribute: each is visited through its one owner.
std::vector<JbEntityPtr> OwnEmbedded(const JbEntity& owner, JbSymbol attribute) {
    std::vector<JbEntityPtr> found;
    JbConstAttributePtr list = owner.ConstOwnAttribute(attribute);
    for (std::uint32_t pos = 0; list && pos < list->Size(); ++pos)
        if (list->IsEmbedded(pos))
            found.emplace_back(list->EntityAt(pos));
    return found;
}

// A change of the migration to an entity that cannot be saved is reported and left out, so that the project
// can still be saved.
bool Writable(const KvRoot& entity) {
    if (!entity.ReadOnly())
        return true;
    const std::string name = entity.GetRepName();
    entity.SemError(Msg::ReadOnly, name);
    return false;
}

// The text of a system constant's value: an embedded multi-language text in front, language 0.
void MarkSystemConstant(const KvManager& manager, const JbEntityPtr& constant) {
    KvRoot handle(constant);
    if (!Writable(handle))
        return;
    JbAttributePtr value = constant->Attribute(KvVorl::value);
    JbEntityPtr text = value->EntityAt(0);
    if (!text || !text->IsKindOf(KvVorl::mlString))
        text = value->AddEmbedded(0, {KvVorl::mlString, KvVorl::null});
    text->Attribute(KvVorl::value)->SetString(0, constantNote);
    const std::string name = handle.GetRepName();
    manager.SemWarning(Msg::MigrationModifiedEntity, name);
}

bool HoldsIntegerValue(const JbEntity& handle) {
    JbConstAttributePtr value = handle.ConstAttribute(KvVorl::value);
    const JbEntity* first = value ? value->EntityAt(0) : nullptr;
    if (!first || !first->IsKindOf(KvVorl::integer))
        return false;
    JbConstAttributePtr number = first->ConstAttribute(KvVorl::value);
    std::int32_t n = 0;
    return number && number->GetLong(0, n);
}

// A calibration handle's value becomes a number; one that is already a number stays as it is.
void MarkCalibrationHandle(const KvManager& manager, const JbEntityPtr& calibrationHandle) {
    if (HoldsIntegerValue(*calibrationHandle))
        return;
    KvRoot handle(calibrationHandle);
    if (!Writable(handle))
        return;
    JbEntityPtr number = calibrationHandle->Attribute(KvVorl::value)->SetEmbedded(0, {KvVorl::integer, KvVorl::null});
    number->Attribute(KvVorl::value)->SetLong(0, 0);
    handle.SetMlString(KvVorl::description, handleNote, KvManager::LanguageId());
    const std::string name = handle.GetRepName();
    manager.SemWarning(Msg::MigrationModifiedEntity, name);
}

// Removes an entity of the old interface data, with the references that others still hold to it.
bool DeleteOldIfData(const KvManager& manager, const JbEntityPtr& entity) {
    KvRoot handle(entity);
    // The name is told before the entity is gone.
    const std::string name = handle.GetRepName();
    if (!KvTransaction::SemDelete(handle, false))
        return false;
    manager.SemWarning(Msg::MigrationDeletedEntity, name);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The version check

bool KvManager::_CheckSchemaVersion(const std::string& path, bool mayMigrate) {
    std::uint32_t major = 0, minor = 0, release = 0, build = 0;
    entityManager_.Schema().Version(major, minor, release, build);
    if (major == currentMajor && minor == currentMinor && release == currentRelease)
        return entityManager_.OpenUnits(false);
    const std::string& project = ProjectPath();
    const JbInsert inserts[] = {project,      major,        minor,          release,     build,
                                currentMajor, currentMinor, currentRelease, currentBuild};
    const bool older = major < currentMajor || (major == currentMajor && minor < currentMinor);
    if (!older) {
        const std::string text = JbFormatMessage(kvvorl::MessageText(Msg::SchemaVersionNewer), inserts);
        return Ask(jbError, Msg::SchemaVersionNewer, text, newerLabels, 2) == 1 && entityManager_.OpenUnits(false);
    }
    if (!mayMigrate) {
        // The empty project that gave the new schema is itself too old: another migration would only repeat this
        // one.
        if (messageSource_)
            messageSource_->VError(Msg::SchemaVersionOlder, inserts);
        return false;
    }
    const std::string text = JbFormatMessage(kvvorl::MessageText(Msg::SchemaVersionOlder), inserts);
    switch (Ask(jbError, Msg::SchemaVersionOlder, text, olderLabels, 3)) {
    case migrate:
        return _MigrateProject(path, major);
    case resume:
        return entityManager_.OpenUnits(false);
    default:
        return false;
    }
}

std::uint32_t KvManager::Ask(int significance, std::uint32_t id, const std::string& text, const char* const* labels,
                             std::uint32_t count) const {
    JbNotification* notification = GetNotification();
    // Without anybody to ask, the first action is taken.
    return notification ? notification->Ask(significance, kvModule, id, text, 0, labels, count, false, true) : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// The migration

bool KvManager::_MigrateProject(const std::string& path, std::uint32_t major) {
    // Every step works in memory, and one save writes the new schema files with the migrated units, all or
    // nothing: whatever stops the migration, a refusal or a kill, leaves the old project or the migrated one.
    ReplacementsDropped dropped(*this);
    if (!_MigrateProject_Generic(path))
        return false;
    if (major < currentMajor && !_MigrateProject_FromV31(path))
        return false;
    return WriteUnits() && _MigrateProject_FromV40(path);
}

bool KvManager::_MigrateProject_Generic(const std::string& path) {
    std::string empty;
    JbGlobal::GetCorvaneEmptyDirectory(empty);
    for (const std::string& name : {schemaFileName, preDefsFileName}) {
        std::string content;
        if (!fs::ReadFile(Join(empty, name), content)) {
            SemError(Msg::CopyFileFailed, Join(empty, name), Join(path, name));
            return false;
        }
        ReplaceFile(name, std::move(content));
    }
    if (!_MigrateProject_Reload(path) || !_MigrateProject_NewSchemaIsCurrent() ||
        !_MigrateProject_ReadOnlyUnitsAccepted())
        return false;
    for (JbUnit* unit : entityManager_.AllUnits())
        _MigrateTFAFile_Generic(unit);
    // Entities that belonged to no unit are read from a file of their own, which must not keep unknown content
    // either: it is written by every save.
    _MigrateTFAFile_Generic(entityManager_.UnknownUnit());
    return true;
}

bool KvManager::_MigrateProject_Reload(const std::string& path) {
    const bool loaded = LoadProject(path, false);
    UnknownContentAccepted accepted(GetNotification());
    return loaded && entityManager_.OpenUnits(false);
}

// The empty project that gives the new schema may itself be too old: migrating to it would only lead to another
// migration.
bool KvManager::_MigrateProject_NewSchemaIsCurrent() const {
    std::uint32_t major = 0, minor = 0, release = 0, build = 0;
    entityManager_.Schema().Version(major, minor, release, build);
    if (major > currentMajor || (major == currentMajor && minor >= currentMinor))
        return true;
    const JbInsert inserts[] = {ProjectPath(), major,        minor,          release,     build,
                                currentMajor,  currentMinor, currentRelease, currentBuild};
    if (messageSource_)
        messageSource_->VError(Msg::SchemaVersionOlder, inserts);
    return false;
}

// A read-only unit cannot take the migrated content, so the user decides whether to go on without it. The
// predefined entities' unit is read-only by design and replaced as a file, so it is never reported.
bool KvManager::_MigrateProject_ReadOnlyUnitsAccepted() const {
    bool readOnly = false;
    for (const JbUnit* unit : entityManager_.AllUnits()) {
        if (!unit->IsReadOnly() || kvvorl::EqualsIgnoringCase(unit->Name().Text(), "@PreDefs"))
            continue;
        const std::string what = "ConfigurationUnit " + unit->Name().Str();
        SemError(Msg::ReadOnly, what);
        readOnly = true;
    }
    return !readOnly || Ask(jbError, Msg::ReadOnlyUnitsBeforeMigration,
                            kvvorl::MessageText(Msg::ReadOnlyUnitsBeforeMigration), readOnlyLabels, 2) != 0;
}

void KvManager::_MigrateTFAFile_Generic(JbUnitPtr unit) {
    if (!(unit->Flags() & JbUnit::flagUnfit))
        return;
    const std::string name = unit->Name().Str();
    const JbInsert insert[] = {name};
    const std::string text = JbFormatMessage(kvvorl::MessageText(Msg::UnitNotFitSchema), insert);
    if (Ask(jbInformation, Msg::UnitNotFitSchema, text, unfitLabels, 1) != 0)
        return;
    // Marked for rewriting, the unit is also written: a unit that nothing else changes would otherwise keep its
    // unknown content, and every later save of it would be refused.
    // A read-only unit is never written, so it is only marked.
    unit->SetFlags(JbUnit::flagRewrite, 0);
    if (!unit->IsReadOnly())
        unit->MarkDirty();
}

bool KvManager::_MigrateProject_FromV40(const std::string& path) {
    // The saved project is read again, still under the lock taken by the Open that started the migration.
    return LoadProject(path, false) && _CheckSchemaVersion(path, false);
}

bool KvManager::_MigrateProject_FromV31(const std::string&) {
    for (const JbEntityPtr& protocol : TopLevel(entityManager_, KvVorl::calibrationSystemProtocol))
        for (const JbEntityPtr& constant : OwnEmbedded(*protocol, KvVorl::systemConstants))
            MarkSystemConstant(*this, constant);
    for (const JbEntityPtr& method : TopLevel(entityManager_, KvVorl::calibrationMethod))
        for (const JbEntityPtr& handle : OwnEmbedded(*method, KvVorl::handles))
            MarkCalibrationHandle(*this, handle);

    bool ok = KvTransaction::DeleteAttributeAll(this, KvVorl::null, KvVorl::ifData, std::string());
    for (JbSymbol kind :
         {KvVorl::ifDataTemplate, KvVorl::ifDataBlock, KvVorl::ifDataElementType, KvVorl::ifDataElementAmlDataTypeEnum})
        for (const JbEntityPtr& entity : TopLevel(entityManager_, kind))
            ok = DeleteOldIfData(*this, entity) && ok;
    if (!ok)
        return false;

    const bool hasCcp = static_cast<bool>(entityManager_.Entity({KvVorl::ccp, KvVorl::empty}));
    const KvRoot root(GetEntityPtr(), true);
    KvRoot confUnit;
    if (!GetDefinition(confUnit, KvVorl::configurationUnit, JbSymbol::Intern(ifDataUnitName)))
        confUnit = KvTransaction::Create(root, KvVorl::configurationUnit, ifDataUnitName, 0, KvTransaction::CM_CHECKED);
    if (!confUnit.IsValid())
        return false;
    KvRoot responsible =
        KvTransaction::Create(root, KvVorl::responsible, migrationResponsible, 0, KvTransaction::CM_CHECKED);
    if (!responsible.IsValid())
        return false;
    JbUnit* unit = entityManager_.Unit(confUnit.InstanceName());
    if (!unit || !KvConfigurationUnit(confUnit.GetEntityPtr(), true).MoveToMe(responsible))
        return false;

    // Only the template that the project needs must exist. Its entities join the unit as though the template
    // were appended to the unit's file, and are written with the rest of the migration.
    std::string install;
    JbGlobal::GetCorvaneInstallDirectory(install);
    const std::string templ = Join(Join(install, templateDirectory), hasCcp ? templateWithCcp : templateWithoutCcp);
    std::string text;
    return ReadReporting(*this, templ, text) && entityManager_.ReadIntoUnit(unit, text, templ);
}
