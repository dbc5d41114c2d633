#pragma once
// Project-wide entities: responsibles, entity-type defaults, configuration units, project info and settings, aliases
// and comments.

#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/conv.h"
#include "vorl/entity.h"
#include "vorl/ifdata.h"
#include "vorl/instr.h"
#include "vorl/layout.h"
#include "vorl/values.h"
#include "vorl/wrappers.h"

#include <string>

/// One comment: a comment kind and a multi-language text.
class KvCommentVal : public KvKind<KvRoot, KvVorl::commentVal> {
public:
    using KvKind::KvKind;

    /// The comment kind; the null symbol when there is none.
    JbSymbol GetKind() const { return GetEnum(KvVorl::kind); }
    /// Raises JbTofaException (76/1011) when `kind` is no enumerator of `commentKind`.
    void SetKind(JbSymbol kind) { SetEnum(KvVorl::kind, KvVorl::commentKind, kind); }
    /// The text in the current language; empty when there is none.
    std::string GetValue() const;
    /// The text in the current language; false when the comment holds no text yet and that language is not 0.
    bool SetValue(const std::string& text) { return SetMlString(KvVorl::value, text); }
};

namespace KvVorl {
/// A read-only view of the entity's comments (its own, else its template's); false (and `comments` unchanged)
/// when it has none.
bool GetComments(const KvRoot& entity, KvAttributeArrayEmbedded<KvCommentVal>& comments);
/// A writable view of the entity's own comments; the list is created when missing.
KvAttributeArrayEmbedded<KvCommentVal> GetComments(KvRoot entity);
} // namespace KvVorl

/// Another name of an entity: the alias is the instance name.
class KvAlias : public KvKind<KvRoot, KvVorl::alias> {
public:
    using KvKind::KvKind;
};

/// A person responsible for entities.
class KvResponsible : public KvKind<KvEntity, KvVorl::responsible> {
public:
    using KvKind::KvKind;
};

/// The defaults of one kind, named after the kind: how its default configuration unit is chosen, and through
/// its display name the word that names the kind in messages. Every value is the entity's own (or its
/// template's); the semantic getters only add the flags.
class KvEntityTypeDefault : public KvKind<KvEntity, KvVorl::entityTypeDefault> {
public:
    using KvKind::KvKind;

    /// An enumerator of `defaultKind`: subsystem, headerModule, sourceModule, mainFunction, localFunction,
    /// entityName.
    bool GetDefaultKind(JbSymbol& kind) const { return GetEnum(KvVorl::defaultKind, kind); }
    bool GetSemDefaultKind(JbSymbol& kind, KvIMode* mode = nullptr) const;
    void SetDefaultKind(JbSymbol kind) { SetEnum(KvVorl::defaultKind, KvVorl::defaultKind, kind); }
    /// The name of the configuration unit.
    bool GetDefaultUnit(std::string& unit) const { return GetString(KvVorl::defaultUnit, unit); }
    bool GetSemDefaultUnit(std::string& unit, KvIMode* mode = nullptr) const;
    void SetDefaultUnit(const std::string& unit) { SetString(KvVorl::defaultUnit, unit); }
    /// Whether the kind is shown; stored for the applications.
    bool GetShow(bool& show) const { return GetBoolean(KvVorl::show, show); }
    /// False also when there is no value.
    bool GetShow() const { return GetBoolean(KvVorl::show); }
    bool GetSemShow(bool& show, KvIMode* mode = nullptr) const;
    void SetShow(bool show) { SetBoolean(KvVorl::show, show); }
};

/// The mirror of one database unit: a top-level entity named like the unit.
class KvConfigurationUnit : public KvKind<KvEntity, KvVorl::configurationUnit> {
public:
    using KvKind::KvKind;
    /// The same entity, checked to be a configuration unit (an empty handle stays empty).
    explicit KvConfigurationUnit(const KvRoot& handle) : KvKind(handle.GetEntityPtr()) {}

    /// The path of the unit's file as recorded when the unit was registered.
    bool GetPathName(std::string& path) const { return GetString(KvVorl::pathName, path); }
    void SetPathName(const std::string& path) { SetString(KvVorl::pathName, path); }
    /// The stored switch only; the database unit's own read-only flag is neither read nor changed.
    bool GetReadOnly(bool& readOnly) const { return GetBoolean(KvVorl::readOnly, readOnly); }
    void SetReadOnly(bool readOnly) { SetBoolean(KvVorl::readOnly, readOnly); }

    /// The configuration unit of the database unit's update unit (its name compared ignoring case); empty when
    /// the database unit has no update unit, or there is no database unit of this name.
    KvConfigurationUnit GetUpdateUnit() const;
    bool HasUpdateUnit() const { return GetUpdateUnit().IsValid(); }
    /// Moves `entity`, with the entities below it that lie in its unit, into the database unit of this name.
    /// Refused, with a message, for configuration units and the project, for a read-only entity, and when this
    /// configuration unit or its database unit is read-only; false too when there is no such database unit.
    bool MoveToMe(KvRoot& entity);
    /// Registers a new configuration unit: gives it a database unit of its name (one of exactly that name that
    /// no entity mirrors yet is taken over), records the unit file's path and keeps the entity in the project
    /// description. False for a name that no unit may have (empty, a separator or control character, "." or
    /// "..", the name of the description, schema or lock file) or that differs only in case from another unit's.
    bool SynchronizeWithProjectDescriptionManager();

    // Checks
    /// The generic check; at level 1 also that a database unit of exactly this name exists (else 2407, and
    /// false whatever the answer).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

/// The project's identification: one entity of empty name. Each identification text is stored either as a
/// literal text or as a reference to a define whose string value is the text. Positions count from 0.
class KvProjectInfo : public KvKind<KvEntity, KvVorl::projectInfo> {
public:
    using KvKind::KvKind;

    // The literal text (false for a define); the semantic form also resolves a define to its string value; the
    // define form gives the referenced entity whatever its kind, so test IsCDefine first.
    bool GetName(std::string& text) const { return GetProjectInfoString(KvVorl::name, text, 0, false); }
    bool GetSemName(std::string& text) const { return GetProjectInfoString(KvVorl::name, text, 0, true); }
    bool GetName(KvCDefine& define) const { return GetProjectInfoCDefine(KvVorl::name, define, 0); }
    void SetName(const std::string& text) { SetProjectInfoString(KvVorl::name, text, 0); }
    void SetName(const KvCDefine& define) { SetProjectInfoCDefine(KvVorl::name, define, 0); }
    bool IsCDefineName(KvIMode* mode = nullptr) const { return IsProjectInfoCDefine(KvVorl::name, 0, mode); }

    bool GetLongName(std::string& text) const { return GetProjectInfoString(KvVorl::longName, text, 0, false); }
    bool GetSemLongName(std::string& text) const { return GetProjectInfoString(KvVorl::longName, text, 0, true); }
    bool GetLongName(KvCDefine& define) const { return GetProjectInfoCDefine(KvVorl::longName, define, 0); }
    void SetLongName(const std::string& text) { SetProjectInfoString(KvVorl::longName, text, 0); }
    void SetLongName(const KvCDefine& define) { SetProjectInfoCDefine(KvVorl::longName, define, 0); }
    bool IsCDefineLongName(KvIMode* mode = nullptr) const { return IsProjectInfoCDefine(KvVorl::longName, 0, mode); }

    bool GetEcu(std::string& text) const { return GetProjectInfoString(KvVorl::ecu, text, 0, false); }
    bool GetSemEcu(std::string& text) const { return GetProjectInfoString(KvVorl::ecu, text, 0, true); }
    bool GetEcu(KvCDefine& define) const { return GetProjectInfoCDefine(KvVorl::ecu, define, 0); }
    void SetEcu(const std::string& text) { SetProjectInfoString(KvVorl::ecu, text, 0); }
    void SetEcu(const KvCDefine& define) { SetProjectInfoCDefine(KvVorl::ecu, define, 0); }
    bool IsCDefineEcu(KvIMode* mode = nullptr) const { return IsProjectInfoCDefine(KvVorl::ecu, 0, mode); }

    bool GetProjectNumber(std::string& text) const {
        return GetProjectInfoString(KvVorl::projectNumber, text, 0, false);
    }
    bool GetSemProjectNumber(std::string& text) const {
        return GetProjectInfoString(KvVorl::projectNumber, text, 0, true);
    }
    bool GetProjectNumber(KvCDefine& define) const { return GetProjectInfoCDefine(KvVorl::projectNumber, define, 0); }
    void SetProjectNumber(const std::string& text) { SetProjectInfoString(KvVorl::projectNumber, text, 0); }
    void SetProjectNumber(const KvCDefine& define) { SetProjectInfoCDefine(KvVorl::projectNumber, define, 0); }
    bool IsCDefineProjectNumber(KvIMode* mode = nullptr) const {
        return IsProjectInfoCDefine(KvVorl::projectNumber, 0, mode);
    }

    bool GetProjectStatus(std::string& text) const {
        return GetProjectInfoString(KvVorl::projectStatus, text, 0, false);
    }
    bool GetSemProjectStatus(std::string& text) const {
        return GetProjectInfoString(KvVorl::projectStatus, text, 0, true);
    }
    bool GetProjectStatus(KvCDefine& define) const { return GetProjectInfoCDefine(KvVorl::projectStatus, define, 0); }
    void SetProjectStatus(const std::string& text) { SetProjectInfoString(KvVorl::projectStatus, text, 0); }
    void SetProjectStatus(const KvCDefine& define) { SetProjectInfoCDefine(KvVorl::projectStatus, define, 0); }
    bool IsCDefineProjectStatus(KvIMode* mode = nullptr) const {
        return IsProjectInfoCDefine(KvVorl::projectStatus, 0, mode);
    }

    bool GetVersionStructure(std::string& text) const {
        return GetProjectInfoString(KvVorl::versionStructure, text, 0, false);
    }
    bool GetSemVersionStructure(std::string& text) const {
        return GetProjectInfoString(KvVorl::versionStructure, text, 0, true);
    }
    bool GetVersionStructure(KvCDefine& define) const {
        return GetProjectInfoCDefine(KvVorl::versionStructure, define, 0);
    }
    void SetVersionStructure(const std::string& text) { SetProjectInfoString(KvVorl::versionStructure, text, 0); }
    void SetVersionStructure(const KvCDefine& define) { SetProjectInfoCDefine(KvVorl::versionStructure, define, 0); }
    bool IsCDefineVersionStructure(KvIMode* mode = nullptr) const {
        return IsProjectInfoCDefine(KvVorl::versionStructure, 0, mode);
    }

    bool GetVersionSerial(std::string& text) const {
        return GetProjectInfoString(KvVorl::versionSerial, text, 0, false);
    }
    bool GetSemVersionSerial(std::string& text) const {
        return GetProjectInfoString(KvVorl::versionSerial, text, 0, true);
    }
    bool GetVersionSerial(KvCDefine& define) const { return GetProjectInfoCDefine(KvVorl::versionSerial, define, 0); }
    void SetVersionSerial(const std::string& text) { SetProjectInfoString(KvVorl::versionSerial, text, 0); }
    void SetVersionSerial(const KvCDefine& define) { SetProjectInfoCDefine(KvVorl::versionSerial, define, 0); }
    bool IsCDefineVersionSerial(KvIMode* mode = nullptr) const {
        return IsProjectInfoCDefine(KvVorl::versionSerial, 0, mode);
    }

    bool GetVariant(std::string& text) const { return GetProjectInfoString(KvVorl::variant, text, 0, false); }
    bool GetSemVariant(std::string& text) const { return GetProjectInfoString(KvVorl::variant, text, 0, true); }
    bool GetVariant(KvCDefine& define) const { return GetProjectInfoCDefine(KvVorl::variant, define, 0); }
    void SetVariant(const std::string& text) { SetProjectInfoString(KvVorl::variant, text, 0); }
    void SetVariant(const KvCDefine& define) { SetProjectInfoCDefine(KvVorl::variant, define, 0); }
    bool IsCDefineVariant(KvIMode* mode = nullptr) const { return IsProjectInfoCDefine(KvVorl::variant, 0, mode); }

    bool GetVersionStatus(std::string& text) const {
        return GetProjectInfoString(KvVorl::versionStatus, text, 0, false);
    }
    bool GetSemVersionStatus(std::string& text) const {
        return GetProjectInfoString(KvVorl::versionStatus, text, 0, true);
    }
    bool GetVersionStatus(KvCDefine& define) const { return GetProjectInfoCDefine(KvVorl::versionStatus, define, 0); }
    void SetVersionStatus(const std::string& text) { SetProjectInfoString(KvVorl::versionStatus, text, 0); }
    void SetVersionStatus(const KvCDefine& define) { SetProjectInfoCDefine(KvVorl::versionStatus, define, 0); }
    bool IsCDefineVersionStatus(KvIMode* mode = nullptr) const {
        return IsProjectInfoCDefine(KvVorl::versionStatus, 0, mode);
    }

    bool GetCustomer(std::string& text) const { return GetProjectInfoString(KvVorl::customer, text, 0, false); }
    bool GetSemCustomer(std::string& text) const { return GetProjectInfoString(KvVorl::customer, text, 0, true); }
    bool GetCustomer(KvCDefine& define) const { return GetProjectInfoCDefine(KvVorl::customer, define, 0); }
    void SetCustomer(const std::string& text) { SetProjectInfoString(KvVorl::customer, text, 0); }
    void SetCustomer(const KvCDefine& define) { SetProjectInfoCDefine(KvVorl::customer, define, 0); }
    bool IsCDefineCustomer(KvIMode* mode = nullptr) const { return IsProjectInfoCDefine(KvVorl::customer, 0, mode); }

    // The description versions: a list of info texts, literal texts and defines alike.
    std::uint32_t GetDesVersionSize() const { return GetSize(KvVorl::desVersion); }
    /// The number of description versions; valid when there is at least one.
    std::uint32_t GetSemDesVersionSize(KvIMode* mode = nullptr) const;
    bool GetDesVersion(std::string& text, std::uint32_t pos) const {
        return GetProjectInfoString(KvVorl::desVersion, text, pos, false);
    }
    bool GetSemDesVersion(std::string& text, std::uint32_t pos) const {
        return GetProjectInfoString(KvVorl::desVersion, text, pos, true);
    }
    bool GetDesVersion(KvCDefine& define, std::uint32_t pos) const {
        return GetProjectInfoCDefine(KvVorl::desVersion, define, pos);
    }
    void SetDesVersion(const std::string& text, std::uint32_t pos) {
        SetProjectInfoString(KvVorl::desVersion, text, pos);
    }
    void SetDesVersion(const KvCDefine& define, std::uint32_t pos) {
        SetProjectInfoCDefine(KvVorl::desVersion, define, pos);
    }
    void AddDesVersion(const std::string& text, std::uint32_t pos = kvAppend) {
        AddProjectInfoString(KvVorl::desVersion, text, pos);
    }
    void AddDesVersion(const KvCDefine& define, std::uint32_t pos = kvAppend) {
        AddProjectInfoCDefine(KvVorl::desVersion, define, pos);
    }
    bool IsCDefineDesVersion(std::uint32_t pos) const { return IsProjectInfoCDefine(KvVorl::desVersion, pos, nullptr); }

    // The last import: plain texts.
    bool GetIeeeImportFile(std::string& file) const { return GetString(KvVorl::ieeeImportFile, file); }
    bool GetSemIeeeImportFile(std::string& file, KvIMode* mode = nullptr) const;
    void SetIeeeImportFile(const std::string& file) { SetString(KvVorl::ieeeImportFile, file); }
    bool GetIeeeImportTime(std::string& time) const { return GetString(KvVorl::ieeeImportTime, time); }
    bool GetSemIeeeImportTime(std::string& time, KvIMode* mode = nullptr) const;
    void SetIeeeImportTime(const std::string& time) { SetString(KvVorl::ieeeImportTime, time); }

    /// The interface data of the project as a whole, read-only; false when there is none.
    bool GetIfData(KvAttributeArrayEmbedded<KvIfDataProxy>& data) const;
    /// The interface data, writable; the attribute is created when missing.
    KvAttributeArrayEmbedded<KvIfDataProxy> GetIfData();

protected:
    /// The text at `pos`: a literal text, or with `resolve` also the string value of a define.
    bool GetProjectInfoString(JbSymbol attr, std::string& text, std::uint32_t pos, bool resolve) const;
    /// The entity referred to at `pos`, whatever its kind.
    bool GetProjectInfoCDefine(JbSymbol attr, KvCDefine& define, std::uint32_t pos) const;
    /// Whether the element at `pos` is a literal text, respectively a define; `mode` is filled anew.
    bool IsProjectInfoString(JbSymbol attr, std::uint32_t pos, KvIMode* mode) const;
    bool IsProjectInfoCDefine(JbSymbol attr, std::uint32_t pos, KvIMode* mode) const;
    /// Replaces (Set) or inserts (Add) the element at `pos` by a literal text or a reference to a define.
    void SetProjectInfoString(JbSymbol attr, const std::string& text, std::uint32_t pos);
    void AddProjectInfoString(JbSymbol attr, const std::string& text, std::uint32_t pos);
    void SetProjectInfoCDefine(JbSymbol attr, const KvCDefine& define, std::uint32_t pos);
    void AddProjectInfoCDefine(JbSymbol attr, const KvCDefine& define, std::uint32_t pos);
    /// Whether every element is a literal text or a define with a string value (elements that refer to nothing
    /// are passed over); otherwise reports 2170 under `nameText`, appends `attr` to `names` when refused, and
    /// answers the report's answer.
    bool CheckProjectInfoString(JbSymbol attr, KvINames& names, const std::string& nameText) const;

public:
    // Checks
    /// The generic check, then that every identification text is a text or a define with a string value
    /// (2170), and, when those pass, that no two interface-data proxies use the same template (2309).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;

private:
    /// The element at `pos` when it is of exactly that kind; null otherwise.
    const JbEntity* ElementOfKind(JbSymbol attr, std::uint32_t pos, JbSymbol kind) const;
    bool IsElementOfKind(JbSymbol attr, std::uint32_t pos, JbSymbol kind, KvIMode* mode) const;
};

/// The named sets of default files in the project settings. Each set is named after the kind it serves (such as
/// cBase) and holds file slots (declFile, defFile, declFileType, declFileInstance, defFileInstance), each referring
/// to one C file. The forms that take a set name do nothing, or answer false, when no set has that name.
class KvProjectSettingsDefaultFiles : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The name of the set at `index`; false when there is none.
    bool GetNameOfDefaultFiles(JbSymbol& name, std::uint32_t index) const;
    bool HasDefaultFiles(JbSymbol setName) const;
    /// The file in `slot` of a set. A slot that refers to something other than a C file raises JbSchemaException.
    bool GetFile(KvCFile& file, JbSymbol slot, std::uint32_t index) const;
    bool GetFile(KvCFile& file, JbSymbol slot, JbSymbol setName) const;
    /// Makes `slot` of a set refer to `file` (in its first place).
    void SetFile(const KvCFile& file, JbSymbol slot, std::uint32_t index);
    void SetFile(const KvCFile& file, JbSymbol slot, JbSymbol setName);
    /// Empties `slot` of a set.
    void RemoveFile(JbSymbol slot, std::uint32_t index);
    void RemoveFile(JbSymbol slot, JbSymbol setName);

private:
    /// The set at `index`; null when there is none.
    JbEntityPtr SetAt(std::uint32_t index) const;
    /// As SetAt, to write into the set.
    JbEntityPtr WritableSetAt(std::uint32_t index);
    std::uint32_t IndexOf(JbSymbol setName) const;
};

/// The project-wide defaults and limits: one entity of empty name. Nothing has a built-in default: every getter
/// answers false, and leaves its output as it was, when the setting is not stored. Values are read from the
/// entity, else from its template; the semantic getters read the same and also say where the value came from.
class KvProjectSettings : public KvKind<KvEntity, KvVorl::projectSettings> {
public:
    using KvKind::KvKind;

    // Formats and the project's default conversion, number format and physical unit.
    /// The format of display path names of navigator positions.
    bool GetDisplayFormat(std::string& format) const { return GetString(KvVorl::displayFormat, format); }
    void SetDisplayFormat(const std::string& format) { SetString(KvVorl::displayFormat, format); }
    bool GetSemDisplayFormat(std::string& format, KvIMode* mode = nullptr) const;
    bool GetConversion(KvConversion& conversion) const { return GetEntity(KvVorl::conversion, conversion); }
    void SetConversion(const KvConversion& conversion) { SetEntity(KvVorl::conversion, conversion.GetEntityPtr()); }
    bool GetSemConversion(KvConversion& conversion, KvIMode* mode = nullptr) const;
    bool GetNumFormat(KvNumFormat& format) const { return GetEntity(KvVorl::numFormat, format); }
    void SetNumFormat(const KvNumFormat& format) { SetEntity(KvVorl::numFormat, format.GetEntityPtr()); }
    bool GetSemNumFormat(KvNumFormat& format, KvIMode* mode = nullptr) const;
    bool GetPhysUnit(KvPhysUnit& unit) const { return GetEntity(KvVorl::physUnit, unit); }
    void SetPhysUnit(const KvPhysUnit& unit) { SetEntity(KvVorl::physUnit, unit.GetEntityPtr()); }
    bool GetSemPhysUnit(KvPhysUnit& unit, KvIMode* mode = nullptr) const;
    /// The default format of texts; must be a string format.
    bool GetStringFormat(std::string& format) const { return GetString(KvVorl::stringFormat, format); }
    void SetStringFormat(const std::string& format) { SetString(KvVorl::stringFormat, format); }
    bool GetSemStringFormat(std::string& format, KvIMode* mode = nullptr) const;
    /// The default format of numbers; must be a number format.
    bool GetNumberFormatA(std::string& format) const { return GetString(KvVorl::numberFormat, format); }
    void SetNumberFormat(const std::string& format) { SetString(KvVorl::numberFormat, format); }
    bool GetSemNumberFormat(std::string& format, KvIMode* mode = nullptr) const;

    // Default files.
    /// The default declaration file; must be a header.
    bool GetDeclFile(KvCFile& file) const { return GetEntity(KvVorl::declFile, file); }
    void SetDeclFile(const KvCFile& file) { SetEntity(KvVorl::declFile, file.GetEntityPtr()); }
    bool GetSemDeclFile(KvCFile& file, KvIMode* mode = nullptr) const;
    /// The default definition file; must not be a header.
    bool GetDefFile(KvCFile& file) const { return GetEntity(KvVorl::defFile, file); }
    void SetDefFile(const KvCFile& file) { SetEntity(KvVorl::defFile, file.GetEntityPtr()); }
    bool GetSemDefFile(KvCFile& file, KvIMode* mode = nullptr) const;
    /// A further definition file; must not be a header.
    bool GetStaticDefFile(KvCFile& file) const { return GetEntity(KvVorl::staticDefFile, file); }
    void SetStaticDefFile(const KvCFile& file) { SetEntity(KvVorl::staticDefFile, file.GetEntityPtr()); }
    bool GetSemStaticDefFile(KvCFile& file, KvIMode* mode = nullptr) const;
    /// The named default-file sets into `files` (read-only); false when there is none.
    bool GetDefaultFiles(KvProjectSettingsDefaultFiles& files) const;
    /// The sets, read-only; an invalid wrapper when the attribute is absent.
    KvProjectSettingsDefaultFiles GetDefaultFiles() const;
    /// The sets, writable; the attribute is created when missing.
    KvProjectSettingsDefaultFiles GetDefaultFiles();

    // Defaults of new entities.
    bool GetSubsystem(KvSubsystem& subsystem) const { return GetEntity(KvVorl::subsystem, subsystem); }
    void SetSubsystem(const KvSubsystem& subsystem) { SetEntity(KvVorl::subsystem, subsystem.GetEntityPtr()); }
    bool GetSemSubsystem(KvSubsystem& subsystem, KvIMode* mode = nullptr) const;
    bool GetCalComponent(KvCalComponent& component) const { return GetEntity(KvVorl::calComponent, component); }
    void SetCalComponent(const KvCalComponent& component) { SetEntity(KvVorl::calComponent, component.GetEntityPtr()); }
    bool GetSemCalComponent(KvCalComponent& component, KvIMode* mode = nullptr) const;
    bool GetCalFunction(KvCalFunction& function) const { return GetEntity(KvVorl::calFunction, function); }
    void SetCalFunction(const KvCalFunction& function) { SetEntity(KvVorl::calFunction, function.GetEntityPtr()); }
    bool GetSemCalFunction(KvCalFunction& function, KvIMode* mode = nullptr) const;
    bool GetRomDataRegion(KvMemRegion& region) const { return GetEntity(KvVorl::romDataRegion, region); }
    void SetRomDataRegion(const KvMemRegion& region) { SetEntity(KvVorl::romDataRegion, region.GetEntityPtr()); }
    bool GetRamDataRegion(KvMemRegion& region) const { return GetEntity(KvVorl::ramDataRegion, region); }
    void SetRamDataRegion(const KvMemRegion& region) { SetEntity(KvVorl::ramDataRegion, region.GetEntityPtr()); }
    bool GetBitDataRegion(KvMemRegion& region) const { return GetEntity(KvVorl::bitDataRegion, region); }
    void SetBitDataRegion(const KvMemRegion& region) { SetEntity(KvVorl::bitDataRegion, region.GetEntityPtr()); }
    /// The element type of new instrumentation instances.
    bool GetDataType(KvBase& type) const { return GetEntity(KvVorl::dataType, type); }
    void SetDataType(const KvBase& type) { SetEntity(KvVorl::dataType, type.GetEntityPtr()); }
    bool GetSemDataType(KvBase& type, KvIMode* mode = nullptr) const;
    bool GetOnlineUpdate(KvOnlineUpdate& update) const { return GetEntity(KvVorl::onlineUpdate, update); }
    void SetOnlineUpdate(const KvOnlineUpdate& update) { SetEntity(KvVorl::onlineUpdate, update.GetEntityPtr()); }
    bool GetSemOnlineUpdate(KvOnlineUpdate& update, KvIMode* mode = nullptr) const;
    bool GetIncrement(double& increment) const { return GetReal(KvVorl::increment, increment); }
    void SetIncrement(double increment) { SetReal(KvVorl::increment, increment); }
    bool GetSemIncrement(double& increment, KvIMode* mode = nullptr) const;
    bool GetIncrementFactor(double& factor) const { return GetReal(KvVorl::incrementFactor, factor); }
    void SetIncrementFactor(double factor) { SetReal(KvVorl::incrementFactor, factor); }
    bool GetSemIncrementFactor(double& factor, KvIMode* mode = nullptr) const;
    bool GetMaxDelta(std::int32_t& delta) const { return GetInteger(KvVorl::maxDelta, delta); }
    void SetMaxDelta(std::int32_t delta) { SetInteger(KvVorl::maxDelta, delta); }
    bool GetSemMaxDelta(std::int32_t& delta, KvIMode* mode = nullptr) const;
    bool GetMaxDiff(std::int32_t& diff) const { return GetInteger(KvVorl::maxDiff, diff); }
    void SetMaxDiff(std::int32_t diff) { SetInteger(KvVorl::maxDiff, diff); }
    bool GetSemMaxDiff(std::int32_t& diff, KvIMode* mode = nullptr) const;
    bool GetIsVirtual(bool& on) const { return GetBoolean(KvVorl::isVirtual, on); }
    void SetIsVirtual(bool on) { SetBoolean(KvVorl::isVirtual, on); }
    bool GetSemIsVirtual(bool& on, KvIMode* mode = nullptr) const;
    /// The enumerator of kind opCalculation.
    bool GetOpCalculation(KvRoot& calculation) const { return GetEntity(KvVorl::opCalculation, calculation); }
    void SetOpCalculation(const KvRoot& calculation) { SetEntity(KvVorl::opCalculation, calculation.GetEntityPtr()); }
    bool GetSemOpCalculation(KvRoot& calculation, KvIMode* mode = nullptr) const;
    bool GetMappingSchemeOnline(KvMappingSchemeOnline& scheme) const {
        return GetEntity(KvVorl::mappingSchemeOnline, scheme);
    }
    void SetMappingSchemeOnline(const KvMappingSchemeOnline& scheme) {
        SetEntity(KvVorl::mappingSchemeOnline, scheme.GetEntityPtr());
    }
    bool GetSemMappingSchemeOnline(KvMappingSchemeOnline& scheme, KvIMode* mode = nullptr) const;
    bool GetMappingSchemeParameter(KvMappingSchemeParameter& scheme) const {
        return GetEntity(KvVorl::mappingSchemeParameter, scheme);
    }
    void SetMappingSchemeParameter(const KvMappingSchemeParameter& scheme) {
        SetEntity(KvVorl::mappingSchemeParameter, scheme.GetEntityPtr());
    }
    bool GetSemMappingSchemeParameter(KvMappingSchemeParameter& scheme, KvIMode* mode = nullptr) const;
    bool GetMappingSchemeAxis(KvMappingSchemeAxis& scheme) const {
        return GetEntity(KvVorl::mappingSchemeAxis, scheme);
    }
    void SetMappingSchemeAxis(const KvMappingSchemeAxis& scheme) {
        SetEntity(KvVorl::mappingSchemeAxis, scheme.GetEntityPtr());
    }
    bool GetSemMappingSchemeAxis(KvMappingSchemeAxis& scheme, KvIMode* mode = nullptr) const;
    bool GetMappingSchemeMap(KvMappingSchemeMap& scheme) const { return GetEntity(KvVorl::mappingSchemeMap, scheme); }
    void SetMappingSchemeMap(const KvMappingSchemeMap& scheme) {
        SetEntity(KvVorl::mappingSchemeMap, scheme.GetEntityPtr());
    }
    bool GetSemMappingSchemeMap(KvMappingSchemeMap& scheme, KvIMode* mode = nullptr) const;
    /// Whether new entities get the login responsible.
    bool GetUseDefaultResponsible(bool& on) const { return GetBoolean(KvVorl::useDefaultResponsible, on); }
    void SetUseDefaultResponsible(bool on) { SetBoolean(KvVorl::useDefaultResponsible, on); }
    bool GetSemUseDefaultResponsible(bool& on, KvIMode* mode = nullptr) const;
    /// How new maps are shown: the three switches of the one mapDisplayKind (false where a switch is absent).
    bool GetDisplayKind(bool& left, bool& up, bool& switchAxis) const;
    bool GetSemDisplayKind(bool& left, bool& up, bool& switchAxis, KvIMode* mode = nullptr) const;
    void SetDisplayKind(bool left, bool up, bool switchAxis);
    /// Whether the settings have a list of includes, even an empty one.
    bool HasIncludes() const { return Alive().ConstAttribute(KvVorl::includes) != nullptr; }
    /// The includes copied into new files that are no headers, read-only; false when there are none.
    bool GetIncludes(KvAttributeArray<KvCFile>& files) const;
    /// The includes, read-only; an invalid wrapper when the attribute is absent.
    KvAttributeArray<KvCFile> GetIncludes() const;
    /// The includes, writable; the attribute is created when missing.
    KvAttributeArray<KvCFile> GetIncludes();
    bool GetSemIncludes(KvAttributeArray<KvCFile>& files, KvIMode* mode = nullptr) const;

    /// The header text of unit files, for outside tools.
    bool GetTfaFileHeader(std::string& header) const { return GetString(KvVorl::tfaFileHeader, header); }
    void SetTfaFileHeader(const std::string& header) { SetString(KvVorl::tfaFileHeader, header); }
    bool GetSemTfaFileHeader(std::string& header, KvIMode* mode = nullptr) const;

    // Limits of the generic entity check (absent or negative: no limit).
    bool GetFileNameLen(std::int32_t& length) const { return GetInteger(KvVorl::fileNameLen, length); }
    void SetFileNameLen(std::int32_t length) { SetInteger(KvVorl::fileNameLen, length); }
    bool GetSemFileNameLen(std::int32_t& length, KvIMode* mode = nullptr) const;
    bool GetEntityNameLen(std::int32_t& length) const { return GetInteger(KvVorl::entityNameLen, length); }
    void SetEntityNameLen(std::int32_t length) { SetInteger(KvVorl::entityNameLen, length); }
    bool GetSemEntityNameLen(std::int32_t& length, KvIMode* mode = nullptr) const;
    bool GetDisplayNameLen(std::int32_t& length) const { return GetInteger(KvVorl::displayNameLen, length); }
    void SetDisplayNameLen(std::int32_t length) { SetInteger(KvVorl::displayNameLen, length); }
    bool GetSemDisplayNameLen(std::int32_t& length, KvIMode* mode = nullptr) const;
    bool GetDescriptionLen(std::int32_t& length) const { return GetInteger(KvVorl::descriptionLen, length); }
    void SetDescriptionLen(std::int32_t length) { SetInteger(KvVorl::descriptionLen, length); }
    bool GetSemDescriptionLen(std::int32_t& length, KvIMode* mode = nullptr) const;
    bool GetMaxArraySize(std::int32_t& size) const { return GetInteger(KvVorl::maxArraySize, size); }
    void SetMaxArraySize(std::int32_t size) { SetInteger(KvVorl::maxArraySize, size); }
    bool GetSemMaxArraySize(std::int32_t& size, KvIMode* mode = nullptr) const;
    bool GetMaxAxisSize(std::int32_t& size) const { return GetInteger(KvVorl::maxAxisSize, size); }
    void SetMaxAxisSize(std::int32_t size) { SetInteger(KvVorl::maxAxisSize, size); }
    bool GetSemMaxAxisSize(std::int32_t& size, KvIMode* mode = nullptr) const;

    // Text conversions: whether each kind gets one when its internal conversion is built, and its text length.
    bool GetStringConversionForOnline(bool& on) const { return GetBoolean(KvVorl::stringConversionForOnline, on); }
    void SetStringConversionForOnline(bool on) { SetBoolean(KvVorl::stringConversionForOnline, on); }
    bool GetSemStringConversionForOnline(bool& on, KvIMode* mode = nullptr) const;
    bool GetStringConversionForParameter(bool& on) const {
        return GetBoolean(KvVorl::stringConversionForParameter, on);
    }
    void SetStringConversionForParameter(bool on) { SetBoolean(KvVorl::stringConversionForParameter, on); }
    bool GetSemStringConversionForParameter(bool& on, KvIMode* mode = nullptr) const;
    bool GetStringConversionForAxis(bool& on) const { return GetBoolean(KvVorl::stringConversionForAxis, on); }
    void SetStringConversionForAxis(bool on) { SetBoolean(KvVorl::stringConversionForAxis, on); }
    bool GetSemStringConversionForAxis(bool& on, KvIMode* mode = nullptr) const;
    bool GetStringConversionForMap(bool& on) const { return GetBoolean(KvVorl::stringConversionForMap, on); }
    void SetStringConversionForMap(bool on) { SetBoolean(KvVorl::stringConversionForMap, on); }
    bool GetSemStringConversionForMap(bool& on, KvIMode* mode = nullptr) const;
    bool GetStringConversionForOnlineLen(std::int32_t& length) const {
        return GetInteger(KvVorl::stringConversionForOnlineLen, length);
    }
    void SetStringConversionForOnlineLen(std::int32_t length) {
        SetInteger(KvVorl::stringConversionForOnlineLen, length);
    }
    bool GetSemStringConversionForOnlineLen(std::int32_t& length, KvIMode* mode = nullptr) const;
    bool GetStringConversionForParameterLen(std::int32_t& length) const {
        return GetInteger(KvVorl::stringConversionForParameterLen, length);
    }
    void SetStringConversionForParameterLen(std::int32_t length) {
        SetInteger(KvVorl::stringConversionForParameterLen, length);
    }
    bool GetSemStringConversionForParameterLen(std::int32_t& length, KvIMode* mode = nullptr) const;
    bool GetStringConversionForAxisLen(std::int32_t& length) const {
        return GetInteger(KvVorl::stringConversionForAxisLen, length);
    }
    void SetStringConversionForAxisLen(std::int32_t length) { SetInteger(KvVorl::stringConversionForAxisLen, length); }
    bool GetSemStringConversionForAxisLen(std::int32_t& length, KvIMode* mode = nullptr) const;
    bool GetStringConversionForMapLen(std::int32_t& length) const {
        return GetInteger(KvVorl::stringConversionForMapLen, length);
    }
    void SetStringConversionForMapLen(std::int32_t length) { SetInteger(KvVorl::stringConversionForMapLen, length); }
    bool GetSemStringConversionForMapLen(std::int32_t& length, KvIMode* mode = nullptr) const;

    bool GetUserTypeLevel(std::int32_t& level) const { return GetInteger(KvVorl::userTypeLevel, level); }
    void SetUserTypeLevel(std::int32_t level) { SetInteger(KvVorl::userTypeLevel, level); }
    bool GetSemUserTypeLevel(std::int32_t& level, KvIMode* mode = nullptr) const;

    // Whether entities without a conversion, physical unit or number format of their own take the project's.
    bool GetConversionDefaults(bool& on) const { return GetBoolean(KvVorl::conversionDefaults, on); }
    void SetConversionDefaults(bool on) { SetBoolean(KvVorl::conversionDefaults, on); }
    bool GetSemConversionDefaults(bool& on, KvIMode* mode = nullptr) const;
    bool GetPhysUnitDefaults(bool& on) const { return GetBoolean(KvVorl::physUnitDefaults, on); }
    void SetPhysUnitDefaults(bool on) { SetBoolean(KvVorl::physUnitDefaults, on); }
    bool GetSemPhysUnitDefaults(bool& on, KvIMode* mode = nullptr) const;
    bool GetNumFormatDefaults(bool& on) const { return GetBoolean(KvVorl::numFormatDefaults, on); }
    void SetNumFormatDefaults(bool on) { SetBoolean(KvVorl::numFormatDefaults, on); }
    bool GetSemNumFormatDefaults(bool& on, KvIMode* mode = nullptr) const;

    // Keywords of the target compiler and tags of generated code.
    bool GetStaticString(std::string& text) const { return GetString(KvVorl::staticString, text); }
    void SetStaticString(const std::string& text) { SetString(KvVorl::staticString, text); }
    bool GetSemStaticString(std::string& text, KvIMode* mode = nullptr) const;
    bool GetExternString(std::string& text) const { return GetString(KvVorl::externString, text); }
    void SetExternString(const std::string& text) { SetString(KvVorl::externString, text); }
    bool GetSemExternString(std::string& text, KvIMode* mode = nullptr) const;
    bool GetHugeString(std::string& text) const { return GetString(KvVorl::hugeString, text); }
    void SetHugeString(const std::string& text) { SetString(KvVorl::hugeString, text); }
    bool GetSemHugeString(std::string& text, KvIMode* mode = nullptr) const;
    bool GetFarString(std::string& text) const { return GetString(KvVorl::farString, text); }
    void SetFarString(const std::string& text) { SetString(KvVorl::farString, text); }
    bool GetSemFarString(std::string& text, KvIMode* mode = nullptr) const;
    bool GetNearString(std::string& text) const { return GetString(KvVorl::nearString, text); }
    void SetNearString(const std::string& text) { SetString(KvVorl::nearString, text); }
    bool GetSemNearString(std::string& text, KvIMode* mode = nullptr) const;
    bool GetMapTag(std::string& tag) const { return GetString(KvVorl::mapTag, tag); }
    void SetMapTag(const std::string& tag) { SetString(KvVorl::mapTag, tag); }
    bool GetSemMapTag(std::string& tag, KvIMode* mode = nullptr) const;
    bool GetAxisTag(std::string& tag) const { return GetString(KvVorl::axisTag, tag); }
    void SetAxisTag(const std::string& tag) { SetString(KvVorl::axisTag, tag); }
    bool GetSemAxisTag(std::string& tag, KvIMode* mode = nullptr) const;
    bool GetParameterTag(std::string& tag) const { return GetString(KvVorl::parameterTag, tag); }
    void SetParameterTag(const std::string& tag) { SetString(KvVorl::parameterTag, tag); }
    bool GetSemParameterTag(std::string& tag, KvIMode* mode = nullptr) const;
    bool GetOnlineTag(std::string& tag) const { return GetString(KvVorl::onlineTag, tag); }
    void SetOnlineTag(const std::string& tag) { SetString(KvVorl::onlineTag, tag); }
    bool GetSemOnlineTag(std::string& tag, KvIMode* mode = nullptr) const;
    // Macro files of generated code.
    bool GetScaledMacroFile(KvCFile& file) const { return GetEntity(KvVorl::scaledMacroFile, file); }
    void SetScaledMacroFile(const KvCFile& file) { SetEntity(KvVorl::scaledMacroFile, file.GetEntityPtr()); }
    bool GetSemScaledMacroFile(KvCFile& file, KvIMode* mode = nullptr) const;
    bool GetBitlibMacroFile(KvCFile& file) const { return GetEntity(KvVorl::bitlibMacroFile, file); }
    void SetBitlibMacroFile(const KvCFile& file) { SetEntity(KvVorl::bitlibMacroFile, file.GetEntityPtr()); }
    bool GetSemBitlibMacroFile(KvCFile& file, KvIMode* mode = nullptr) const;
    bool GetTablesMacroFile(KvCFile& file) const { return GetEntity(KvVorl::tablesMacroFile, file); }
    void SetTablesMacroFile(const KvCFile& file) { SetEntity(KvVorl::tablesMacroFile, file.GetEntityPtr()); }
    bool GetSemTablesMacroFile(KvCFile& file, KvIMode* mode = nullptr) const;

    /// Whether a tuning session is on: then only what the schema marks as tunable may be changed.
    bool GetTuningSession(bool& on) const { return GetBoolean(KvVorl::tuningSession, on); }
    void SetTuningSession(bool on) { SetBoolean(KvVorl::tuningSession, on); }
    bool GetSemTuningSession(bool& on, KvIMode* mode = nullptr) const;
    bool GetSegmentSize(std::int32_t& size) const { return GetInteger(KvVorl::segmentSize, size); }
    void SetSegmentSize(std::int32_t size) { SetInteger(KvVorl::segmentSize, size); }
    bool GetSemSegmentSize(std::int32_t& size, KvIMode* mode = nullptr) const;

    // Pragma texts.
    /// The pragma of C files that have none.
    bool GetPragma(std::string& text) const { return GetString(KvVorl::pragma, text); }
    void SetPragma(const std::string& text) { SetString(KvVorl::pragma, text); }
    bool GetSemPragma(std::string& text, KvIMode* mode = nullptr) const;
    bool GetPragmaDefaultString(std::string& text) const { return GetString(KvVorl::pragmaDefaultString, text); }
    void SetPragmaDefaultString(const std::string& text) { SetString(KvVorl::pragmaDefaultString, text); }
    bool GetSemPragmaDefaultString(std::string& text, KvIMode* mode = nullptr) const;
    bool GetPragmaNearString(std::string& text) const { return GetString(KvVorl::pragmaNearString, text); }
    void SetPragmaNearString(const std::string& text) { SetString(KvVorl::pragmaNearString, text); }
    bool GetSemPragmaNearString(std::string& text, KvIMode* mode = nullptr) const;
    bool GetPragmaFarString(std::string& text) const { return GetString(KvVorl::pragmaFarString, text); }
    void SetPragmaFarString(const std::string& text) { SetString(KvVorl::pragmaFarString, text); }
    bool GetSemPragmaFarString(std::string& text, KvIMode* mode = nullptr) const;
    bool GetPragmaHugeString(std::string& text) const { return GetString(KvVorl::pragmaHugeString, text); }
    void SetPragmaHugeString(const std::string& text) { SetString(KvVorl::pragmaHugeString, text); }
    bool GetSemPragmaHugeString(std::string& text, KvIMode* mode = nullptr) const;
    bool GetPragmaRAMString(std::string& text) const { return GetString(KvVorl::pragmaRAMString, text); }
    void SetPragmaRAMString(const std::string& text) { SetString(KvVorl::pragmaRAMString, text); }
    bool GetSemPragmaRAMString(std::string& text, KvIMode* mode = nullptr) const;
    bool GetPrefix4ArtificialObjects(std::string& prefix) const {
        return GetString(KvVorl::prefix4ArtificialObjects, prefix);
    }
    void SetPrefix4ArtificialObjects(const std::string& prefix) { SetString(KvVorl::prefix4ArtificialObjects, prefix); }
    bool GetSemPrefix4ArtificialObjects(std::string& prefix, KvIMode* mode = nullptr) const;

    // Default memory regions. A region qualifies when its regionType is the asked type, it is not invisible to
    // "GUI" and, for bit data, it is bit addressable. The region named by the settings is taken when it
    // qualifies (for RAM data a region of internal RAM qualifies too); otherwise the first qualifying top-level
    // region of exactly that type, each further one being reported (information 2048).
    bool GetSemRomDataRegion(KvMemRegion& region) const;
    bool GetSemRamDataRegion(KvMemRegion& region) const;
    bool GetSemBitDataRegion(KvMemRegion& region) const;
    /// The first top-level RAM, internal-RAM or ROM data region not invisible to "GUI" whose range holds
    /// `address`; each further one is an error (2048).
    bool GetSemAddressBasedRegion(KvMemRegion& region, std::uint32_t address) const;

    // Checks
    /// The generic check, then that the default formats are a string and a number format (2156, 2157, after
    /// what the format check reports), that the declaration file is a header (2154) and that the definition
    /// files are none (2155). Every rule runs, whatever the earlier ones found.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;

private:
    bool _GetSemDefaultRegion(KvMemRegion& region, JbSymbol regionType, bool bitAddressable,
                              std::uint32_t address) const;
};
