#pragma once
// RIX protocol descriptions and failure locations.

#include "vorl/cal.h"
#include "vorl/instr.h"
#include "vorl/layout.h"

class KvRixEditorList : public KvKind<KvEntity, KvVorl::rixEditorList> {
public:
    using KvKind::KvKind;

    // The registry of editor lists
    // Its `memberList` refers to exactly the editor lists whose `editorList` names it. Entries are matched by
    // the editor list's key (type and name), not by identity.
    bool HasMemberList() const { return static_cast<bool>(Alive().ConstAttribute(KvVorl::memberList)); }
    /// The list as the entity sees it, read-only (invalid when there is none).
    KvEditorListSet GetMemberList() const { return KvEditorListSet(View(KvVorl::memberList)); }
    /// The own list, created empty when missing.
    KvEditorListSet GetMemberList() { return KvEditorListSet(OwnCopy(KvVorl::memberList)); }
    /// False (and `lists` unchanged) when there is no list, or it is empty.
    bool GetMemberList(KvEditorListSet& lists) const;
    bool GetSemMemberList(KvEditorListSet& lists, KvIMode* mode = nullptr) const;
    std::uint32_t MemberListSize(KvIMode* mode = nullptr) const { return _ListSize(KvVorl::memberList, mode); }
    /// Moves the entry at `from` to `to` (kvAppend: the last position).
    void MoveSemMember(std::uint32_t from, std::uint32_t to) { _MoveMember(KvVorl::memberList, from, to); }
    /// The listed editor list with the key {type, name}; false when there is none.
    bool GetMember(KvEditorList& list, JbSymbol type, JbSymbol name) const;
    /// The entry at `pos`, which must exist; false without the list.
    bool GetSemMember(KvEditorList& list, std::uint32_t pos) const;
    /// Puts `list` at `position` (kvAppend appends), or only moves it there when it is listed; a new entry makes
    /// this registry the list's `editorList`.
    bool AddSemMember(KvEditorList& list, std::uint32_t position);
    /// Removes the entry, and the list's `editorList` where it names this registry; false when it was not listed.
    bool RemoveSemMember(KvEditorList& list);
    /// The entry at `pos` must exist; always true.
    bool RemoveSemMember(std::uint32_t pos);

    /// Reports (2201) the entries whose `editorList` names another registry and (2200) the editor lists that
    /// name this one but are not listed. A null `consistent` repairs; otherwise *consistent becomes false at
    /// every finding.
    void SynchronizeMemberList(bool* consistent);
    /// The generic check, then the synchronisation; a finding blames `memberList`.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;

    using KvEntity::_LookUpMember;
    bool _LookUpMember(EmbeddEntity how, const KvEntity& member, JbSymbol attr) const override;
    bool _IsOfRightType(KvEntity& referrer, EmbeddEntity& how) const override;
    JbEntityPtr _GetEntityPtrOfMember(JbConstAttributePtr list, std::uint32_t pos) override;
    JbConstAttributePtr _GetAttrPtrOfMember(JbEntityPtr member) override;
};

// RIX protocol descriptions
// The library stores these descriptions for the applications and reads no meaning into them. Every getter reads
// the own value or the template's and answers false (leaving its output alone) when there is none; a reference
// getter also answers false for a removed or undefined target. A semantic getter returns the same value and
// completes the caller's mode word for the attribute, valid when a value was found.

class KvRixCheck;
class KvRixRamCells;
class KvRixGenericProtocol;
class KvRixLumTransferArray;
class KvRixUDKTriggerArray;

/// The checks of a protocol or region protocol, shared by both.
class KvRixChecks {
protected:
    static std::uint32_t ChecksSize(const KvRoot& protocol) { return protocol.GetSize(KvVorl::checks); }
    /// The check at `pos`, kind-tested; an empty handle when there is none there.
    static KvRixCheck ChecksAt(const KvRoot& protocol, std::uint32_t pos);
    /// Replaces the reference at `pos`; at the end: appends.
    static void PutChecks(KvRoot& protocol, const KvRixCheck& check, std::uint32_t pos);
    static void InsertChecks(KvRoot& protocol, const KvRixCheck& check, std::uint32_t pos);
};

class KvRixProtocol : public KvKind<KvEntity, KvVorl::rixProtocol>, private KvRixChecks {
public:
    using KvKind::KvKind;

    std::uint32_t GetChecksSize() const { return ChecksSize(*this); }
    KvRixCheck GetChecks(std::uint32_t pos) const;
    void SetChecks(const KvRixCheck& check, std::uint32_t pos);
    /// Inserts before `pos` (kvAppend appends).
    void AddChecks(const KvRixCheck& check, std::uint32_t pos = kvAppend);

    // The cylinder count: one value, an embedded integer, a define or an enumerator.
    /// The number: the embedded integer (of exactly that kind), the define's integer value or the enumerator's
    /// value. False when `cylinderCount` does not hold exactly one value, or that value gives no number.
    bool GetCylinderCount(std::int32_t& count) const;
    /// The stored value itself, without kind check; false when `cylinderCount` does not hold exactly one value.
    bool GetCylinderCount(KvRoot& count) const;
    /// Position 0 becomes a new embedded integer holding `count`.
    void SetCylinderCount(std::int32_t count);
    /// Position 0 becomes a reference to `define`.
    void SetCylinderCount(const KvCDefine& define);
    bool GetSemCylinderCount(std::int32_t& count, KvIMode* mode = nullptr) const;
    bool GetSemCylinderCount(KvRoot& count, KvIMode* mode = nullptr) const;

    // The variables of the current cylinder and of the mux id: path values. A setter puts a new path on the
    // instance with an empty member path in place of the old one (an empty handle removes the value); the
    // AndGetMemberPath form hands back that member path, writable, for the caller to fill.
    bool GetCurrentCylinder(KvBase& variable) const { return GetPathEntity(KvVorl::currentCylinder, variable); }
    bool GetCurrentCylinder(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::currentCylinder, path); }
    void SetCurrentCylinder(const KvBase& variable) { SetPathEntity(KvVorl::currentCylinder, variable); }
    KvMemberPath SetCurrentCylinderAndGetMemberPath(const KvBase& variable) {
        return SetPathEntityAndGetMemberPath(KvVorl::currentCylinder, variable);
    }
    bool GetSemCurrentCylinder(KvBase& variable, KvIMode* mode = nullptr) const;
    bool GetMuxId(KvBase& variable) const { return GetPathEntity(KvVorl::muxId, variable); }
    bool GetMuxId(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::muxId, path); }
    void SetMuxId(const KvBase& variable) { SetPathEntity(KvVorl::muxId, variable); }
    KvMemberPath SetMuxIdAndGetMemberPath(const KvBase& variable) {
        return SetPathEntityAndGetMemberPath(KvVorl::muxId, variable);
    }
    bool GetSemMuxId(KvBase& variable, KvIMode* mode = nullptr) const;
};

class KvRixRegionProtocol : public KvKind<KvEntity, KvVorl::rixRegionProtocol>, private KvRixChecks {
public:
    using KvKind::KvKind;

    bool GetLumEmulationOffset(std::int32_t& offset) const { return GetInteger(KvVorl::lumEmulationOffset, offset); }
    void SetLumEmulationOffset(std::int32_t offset) { SetInteger(KvVorl::lumEmulationOffset, offset); }
    bool GetSemLumEmulationOffset(std::int32_t& offset, KvIMode* mode = nullptr) const;
    bool GetLumByteProtocol(std::int32_t& protocol) const { return GetInteger(KvVorl::lumByteProtocol, protocol); }
    void SetLumByteProtocol(std::int32_t protocol) { SetInteger(KvVorl::lumByteProtocol, protocol); }
    bool GetSemLumByteProtocol(std::int32_t& protocol, KvIMode* mode = nullptr) const;

    // References
    bool GetEditList(KvRixEditorList& registry) const;
    void SetEditList(const KvRixEditorList& registry) { SetEntity(KvVorl::editList, registry.GetEntityPtr()); }
    bool GetSemEditList(KvRixEditorList& registry, KvIMode* mode = nullptr) const;
    bool GetRamCells(KvRixRamCells& cells) const;
    void SetRamCells(const KvRixRamCells& cells);
    bool GetSemRamCells(KvRixRamCells& cells, KvIMode* mode = nullptr) const;
    bool GetGenericProtocol(KvRixGenericProtocol& protocol) const;
    void SetGenericProtocol(const KvRixGenericProtocol& protocol);
    bool GetSemGenericProtocol(KvRixGenericProtocol& protocol, KvIMode* mode = nullptr) const;

    std::uint32_t GetChecksSize() const { return ChecksSize(*this); }
    /// The size; `mode` is valid when it is not 0.
    std::uint32_t GetSemChecksSize(KvIMode* mode = nullptr) const;
    KvRixCheck GetChecks(std::uint32_t pos) const;
    void SetChecks(const KvRixCheck& check, std::uint32_t pos);
    /// Inserts before `pos` (kvAppend appends).
    void AddChecks(const KvRixCheck& check, std::uint32_t pos = kvAppend);

    // Lists. The writable getters wrap the own attribute, created when missing; the const getters with an
    // output answer false (leaving it alone) when the list is absent or empty.
    bool HasLumChecksum() const { return HasAttribute(KvVorl::lumChecksum); }
    KvMemRegionArray GetLumChecksum() { return KvMemRegionArray(OwnCopy(KvVorl::lumChecksum)); }
    bool GetLumChecksum(KvMemRegionArray& regions) const;
    bool GetSemLumChecksum(KvMemRegionArray& regions, KvIMode* mode = nullptr) const;
    bool HasLumRead() const { return HasAttribute(KvVorl::lumRead); }
    KvRixLumTransferArray GetLumRead();
    bool GetLumRead(KvRixLumTransferArray& transfers) const;
    bool GetSemLumRead(KvRixLumTransferArray& transfers, KvIMode* mode = nullptr) const;
    bool HasLumWrite() const { return HasAttribute(KvVorl::lumWrite); }
    KvRixLumTransferArray GetLumWrite();
    bool GetLumWrite(KvRixLumTransferArray& transfers) const;
    bool GetSemLumWrite(KvRixLumTransferArray& transfers, KvIMode* mode = nullptr) const;
    bool HasUdkTriggers() const { return HasAttribute(KvVorl::udkTriggers); }
    /// Read-only; invalid when there is no list.
    KvRixUDKTriggerArray GetUdkTriggers() const;
    KvRixUDKTriggerArray GetUdkTriggers();
    bool GetUdkTriggers(KvRixUDKTriggerArray& triggers) const;
    bool GetSemUdkTriggers(KvRixUDKTriggerArray& triggers, KvIMode* mode = nullptr) const;
    bool HasLumChecksumExclude() const { return HasAttribute(KvVorl::lumChecksumExclude); }
    /// Read-only; invalid when there is no list.
    KvPathArray GetLumChecksumExclude() const { return KvPathArray(View(KvVorl::lumChecksumExclude)); }
    KvPathArray GetLumChecksumExclude() { return KvPathArray(OwnCopy(KvVorl::lumChecksumExclude)); }
    bool GetLumChecksumExclude(KvPathArray& paths) const;
    bool GetSemLumChecksumExclude(KvPathArray& paths, KvIMode* mode = nullptr) const;
};

class KvRixGenericProtocol : public KvKind<KvEntity, KvVorl::rixGenericProtocol> {
public:
    using KvKind::KvKind;

    bool GetTableReadOffset(std::int32_t& offset) const { return GetInteger(KvVorl::tableReadOffset, offset); }
    void SetTableReadOffset(std::int32_t offset) { SetInteger(KvVorl::tableReadOffset, offset); }
    bool GetSemTableReadOffset(std::int32_t& offset, KvIMode* mode = nullptr) const;

    /// A path value, as the current cylinder of a protocol.
    bool GetSegmentTable(KvBase& table) const { return GetPathEntity(KvVorl::segmentTable, table); }
    bool GetSegmentTable(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::segmentTable, path); }
    void SetSegmentTable(const KvBase& table) { SetPathEntity(KvVorl::segmentTable, table); }
    KvMemberPath SetSegmentTableAndGetMemberPath(const KvBase& table) {
        return SetPathEntityAndGetMemberPath(KvVorl::segmentTable, table);
    }
    bool GetSemSegmentTable(KvBase& table, KvIMode* mode = nullptr) const;

    bool HasTimeTables() const { return HasAttribute(KvVorl::timeTables); }
    /// Read-only; invalid when there is no list.
    KvPathArray GetTimeTables() const { return KvPathArray(View(KvVorl::timeTables)); }
    KvPathArray GetTimeTables() { return KvPathArray(OwnCopy(KvVorl::timeTables)); }
    bool GetTimeTables(KvPathArray& tables) const;
    bool GetSemTimeTables(KvPathArray& tables, KvIMode* mode = nullptr) const;
};

/// One LUM transfer, embedded in a region protocol. Each end point holds one value: a reference to a memory
/// region or a path. The accessors of one form do not look at the other: ask the form tests first.
class KvRixLumTransfer : public KvKind<KvEntity, KvVorl::rixLumTransfer> {
public:
    using KvKind::KvKind;

    /// Whether the end point holds exactly one value, of exactly that kind (a derived kind does not count).
    bool IsSourcePath() const { return EndPointIs(KvVorl::source, KvVorl::path); }
    bool IsSourceMemRegion() const { return EndPointIs(KvVorl::source, KvVorl::memRegion); }
    bool IsTargetPath() const { return EndPointIs(KvVorl::target, KvVorl::path); }
    bool IsTargetMemRegion() const { return EndPointIs(KvVorl::target, KvVorl::memRegion); }

    /// The entity at position 0 without kind check, an embedded path included.
    bool GetSource(KvMemRegion& region) const { return GetEntity(KvVorl::source, region); }
    void SetSource(const KvMemRegion& region) { SetEntity(KvVorl::source, region.GetEntityPtr()); }
    /// The instance of the path; false for a region reference.
    bool GetSource(KvBase& instance) const { return GetPathEntity(KvVorl::source, instance); }
    bool GetSource(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::source, path); }
    /// A new path on `instance` with an empty member path; an empty handle removes the value.
    void SetSource(const KvBase& instance) { SetPathEntity(KvVorl::source, instance); }
    KvMemberPath SetSourceAndGetMemberPath(const KvBase& instance) {
        return SetPathEntityAndGetMemberPath(KvVorl::source, instance);
    }

    bool GetTarget(KvMemRegion& region) const { return GetEntity(KvVorl::target, region); }
    void SetTarget(const KvMemRegion& region) { SetEntity(KvVorl::target, region.GetEntityPtr()); }
    bool GetTarget(KvBase& instance) const { return GetPathEntity(KvVorl::target, instance); }
    bool GetTarget(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::target, path); }
    void SetTarget(const KvBase& instance) { SetPathEntity(KvVorl::target, instance); }
    KvMemberPath SetTargetAndGetMemberPath(const KvBase& instance) {
        return SetPathEntityAndGetMemberPath(KvVorl::target, instance);
    }

private:
    bool EndPointIs(JbSymbol endPoint, JbSymbol kind) const;
};

class KvRixUDKTrigger : public KvKind<KvEntity, KvVorl::rixUDKTrigger> {
public:
    using KvKind::KvKind;

    bool GetSyncTriggerByte(std::string& text) const { return GetString(KvVorl::syncTriggerByte, text); }
    void SetSyncTriggerByte(const std::string& text) { SetString(KvVorl::syncTriggerByte, text); }
    bool GetSemSyncTriggerByte(std::string& text, KvIMode* mode = nullptr) const;
    bool GetUpdateInterval(std::string& text) const { return GetString(KvVorl::updateInterval, text); }
    void SetUpdateInterval(const std::string& text) { SetString(KvVorl::updateInterval, text); }
    bool GetSemUpdateInterval(std::string& text, KvIMode* mode = nullptr) const;
    bool GetGenericTable(KvOnlineUpdate& table) const { return GetEntity(KvVorl::genericTable, table); }
    void SetGenericTable(const KvOnlineUpdate& table) { SetEntity(KvVorl::genericTable, table.GetEntityPtr()); }
    bool GetSemGenericTable(KvOnlineUpdate& table, KvIMode* mode = nullptr) const;
    /// In the current language, else in language 0.
    bool GetUpdateText(std::string& text) const { return GetMlString(KvVorl::updateText, text); }
    /// In the current language (the rule of KvRoot::SetMlString).
    bool SetUpdateText(const std::string& text) { return SetMlString(KvVorl::updateText, text); }
    bool GetSemUpdateText(std::string& text, KvIMode* mode = nullptr) const;
};

class KvRixCheck : public KvKind<KvEntity, KvVorl::rixCheck> {
public:
    using KvKind::KvKind;

    bool HasRegions() const { return HasAttribute(KvVorl::regions); }
    /// The own list, created empty when missing.
    KvMemRegionArray GetRegions() { return KvMemRegionArray(OwnCopy(KvVorl::regions)); }
    /// False (and `regions` unchanged) when the list is absent or empty.
    bool GetRegions(KvMemRegionArray& regions) const;
    bool GetSemRegions(KvMemRegionArray& regions, KvIMode* mode = nullptr) const;
};

/// RAM cells described by addresses and sizes: unsigned 32-bit numbers, stored as the bits of integers. A getter
/// writes its output only when there is a value.
class KvRixRamCells : public KvKind<KvEntity, KvVorl::rixRamCells> {
public:
    using KvKind::KvKind;

    bool GetMinAddress(std::uint32_t& address) const { return GetUnsigned(KvVorl::minAddress, address); }
    void SetMinAddress(std::uint32_t address) { SetUnsigned(KvVorl::minAddress, address); }
    bool GetSemMinAddress(std::uint32_t& address, KvIMode* mode = nullptr) const {
        return GetSemUnsigned(KvVorl::minAddress, address, mode);
    }
    bool GetMaxAddress(std::uint32_t& address) const { return GetUnsigned(KvVorl::maxAddress, address); }
    void SetMaxAddress(std::uint32_t address) { SetUnsigned(KvVorl::maxAddress, address); }
    bool GetSemMaxAddress(std::uint32_t& address, KvIMode* mode = nullptr) const {
        return GetSemUnsigned(KvVorl::maxAddress, address, mode);
    }
    bool GetNumber(std::uint32_t& number) const { return GetUnsigned(KvVorl::number, number); }
    void SetNumber(std::uint32_t number) { SetUnsigned(KvVorl::number, number); }
    bool GetSemNumber(std::uint32_t& number, KvIMode* mode = nullptr) const {
        return GetSemUnsigned(KvVorl::number, number, mode);
    }
    bool GetBytes(std::uint32_t& bytes) const { return GetUnsigned(KvVorl::bytes, bytes); }
    void SetBytes(std::uint32_t bytes) { SetUnsigned(KvVorl::bytes, bytes); }
    bool GetSemBytes(std::uint32_t& bytes, KvIMode* mode = nullptr) const {
        return GetSemUnsigned(KvVorl::bytes, bytes, mode);
    }
    bool GetBaseAddress(std::uint32_t& address) const { return GetUnsigned(KvVorl::baseAddress, address); }
    void SetBaseAddress(std::uint32_t address) { SetUnsigned(KvVorl::baseAddress, address); }
    bool GetSemBaseAddress(std::uint32_t& address, KvIMode* mode = nullptr) const {
        return GetSemUnsigned(KvVorl::baseAddress, address, mode);
    }

private:
    bool GetUnsigned(JbSymbol attr, std::uint32_t& value) const;
    void SetUnsigned(JbSymbol attr, std::uint32_t value) { SetInteger(attr, static_cast<std::int32_t>(value)); }
    bool GetSemUnsigned(JbSymbol attr, std::uint32_t& value, KvIMode* mode) const;
};

/// The embedded transfers of a region protocol's `lumRead` or `lumWrite`.
class KvRixLumTransferArray : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The transfer at `pos`, without kind check; empty beyond the end.
    KvRixLumTransfer GetLumTransfer(std::uint32_t pos) { return KvRixLumTransfer(ElementAt(pos), true); }
    /// False (and `transfer` unchanged) when there is none at `pos`.
    bool GetLumTransfer(KvRixLumTransfer& transfer, std::uint32_t pos) const;
    /// A new transfer in place of the element at `pos` (at the end: appended).
    KvRixLumTransfer SetLumTransfer(std::uint32_t pos) {
        return KvRixLumTransfer(PutEmbedded(KvVorl::rixLumTransfer, pos, false));
    }
    /// A new transfer inserted before `pos` (kvAppend appends).
    KvRixLumTransfer AddLumTransfer(std::uint32_t pos = kvAppend) {
        return KvRixLumTransfer(PutEmbedded(KvVorl::rixLumTransfer, pos, true));
    }
    /// Inserts a copy of `transfer`, end points included, before `pos` (kvAppend appends). A transfer is always
    /// embedded in the list that holds it, so the list cannot refer to one held elsewhere. Raises
    /// JbNullPointerException for an empty or removed handle.
    void AddLumTransfer(const KvRixLumTransfer& transfer, std::uint32_t pos = kvAppend);
};

/// The triggers that a region protocol's `udkTriggers` refers to.
class KvRixUDKTriggerArray : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The trigger at `pos`, without kind check; empty beyond the end.
    KvRixUDKTrigger GetUdkTrigger(std::uint32_t pos) const { return KvRixUDKTrigger(ElementAt(pos), true); }
    /// Replaces the reference at `pos` (at the end: appends).
    void SetUdkTrigger(const KvRixUDKTrigger& trigger, std::uint32_t pos) { PutReference(trigger, pos, false); }
    /// Inserts before `pos` (kvAppend appends).
    void AddUdkTrigger(const KvRixUDKTrigger& trigger, std::uint32_t pos = kvAppend) {
        PutReference(trigger, pos, true);
    }
};

// Failure locations
// A failure location describes the kind of a failure as groups of bits, each with its texts. The texts of a
// group are addressed at the current language (KvManager::languageId) only: no fallback to language 0.

class KvFailureBitGroup;

/// The `texts` of a bit group: embedded mlString entities, one text per language id in each.
class KvFailureTextsArray : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The current language's text of the element at `pos`; false (`text` unchanged) where there is no element
    /// or it holds no text in that language.
    bool Get(std::string& text, std::uint32_t pos) const;
    /// Writes the current language's text of the element at `pos`; languages up to it that the element lacks
    /// are filled with empty texts. False, and nothing changes, where there is no element at `pos`.
    bool Set(const std::string& text, std::uint32_t pos);
    /// Inserts an element before `pos` (kvAppend appends) holding `text` at the current language, with empty
    /// texts before it.
    void Add(const std::string& text, std::uint32_t pos = kvAppend);
};

/// The `failureKindDesc` of a failure location: embedded failureBitGroup entities.
class KvFailureBitGroupArray : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The group at `pos`; empty beyond the end.
    KvFailureBitGroup Get(std::uint32_t pos) const;
    /// A new empty group in place of the one at `pos`.
    KvFailureBitGroup Set(std::uint32_t pos);
    /// A new empty group inserted before `pos` (kvAppend appends).
    KvFailureBitGroup Add(std::uint32_t pos = kvAppend);
};

class KvFailureLocation : public KvKind<KvEntity, KvVorl::failureLocation> {
public:
    using KvKind::KvKind;

    /// False (`code` unchanged) when there is none.
    bool GetCode(std::int32_t& code) const { return GetInteger(KvVorl::code, code); }
    void SetCode(std::int32_t code) { SetInteger(KvVorl::code, code); }
    bool GetSemCode(std::int32_t& code, KvIMode* mode = nullptr) const;

    /// The paths of the environment. The const form wraps the list as the location sees it, read-only (invalid
    /// where there is none); the other one the own list, created where missing.
    bool HasEnvironment() const { return HasAttribute(KvVorl::environment); }
    KvPathArray GetEnvironment() const { return KvPathArray(View(KvVorl::environment)); }
    KvPathArray GetEnvironment() { return KvPathArray(OwnCopy(KvVorl::environment)); }
    /// False (`list` unchanged) when there is no list or it is empty.
    bool GetEnvironment(KvPathArray& list) const;
    bool GetSemEnvironment(KvPathArray& list, KvIMode* mode = nullptr) const;

    /// The bit groups, in the forms of the environment's accessors.
    bool HasFailureKindDesc() const { return HasAttribute(KvVorl::failureKindDesc); }
    KvFailureBitGroupArray GetFailureKindDesc() const;
    KvFailureBitGroupArray GetFailureKindDesc();
    bool GetFailureKindDesc(KvFailureBitGroupArray& groups) const;
    bool GetSemFailureKindDesc(KvFailureBitGroupArray& groups, KvIMode* mode = nullptr) const;

    /// The generic rules of KvEntity alone.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

/// One group of bits of a failure kind: where it starts, how wide it is and its texts.
class KvFailureBitGroup : public KvKind<KvRoot, KvVorl::failureBitGroup> {
public:
    using KvKind::KvKind;

    /// Bit position and width; false (`value` unchanged) when not set.
    bool GetStartPosition(std::int32_t& value) const { return GetInteger(KvVorl::startPosition, value); }
    void SetStartPosition(std::int32_t value) { SetInteger(KvVorl::startPosition, value); }
    bool GetNumberOfBits(std::int32_t& value) const { return GetInteger(KvVorl::numberOfBits, value); }
    void SetNumberOfBits(std::int32_t value) { SetInteger(KvVorl::numberOfBits, value); }

    /// The number of texts.
    std::uint32_t GetTextsSize() const { return GetSize(KvVorl::texts); }
    bool HasTexts() const { return HasAttribute(KvVorl::texts); }
    KvFailureTextsArray GetTexts() const { return KvFailureTextsArray(View(KvVorl::texts)); }
    KvFailureTextsArray GetTexts() { return KvFailureTextsArray(OwnCopy(KvVorl::texts)); }
    /// False (`texts` unchanged) when there is no list or it is empty.
    bool GetTexts(KvFailureTextsArray& texts) const;
    /// The current language's text at `pos`; empty where there is none.
    std::string GetTexts(std::uint32_t pos) const;
    /// As KvFailureTextsArray::Set and Add on the own list.
    bool SetTexts(const std::string& text, std::uint32_t pos);
    void AddTexts(const std::string& text, std::uint32_t pos = kvAppend);
};
