#pragma once
// The calibration organisation: functions, groups, variant criteria, components, mux and correction groups, source
// sections and editor lists.

#include "vorl/entity.h"
#include "vorl/wrappers.h"

#include <cstdint>
#include <map>
#include <string>

class KvNavigator;
class KvOnline;
class KvCalFunction;
class KvCalGroup;
class KvSourceSection;
class KvEditorList;
class KvEditorListArray;

// Calibration functions and groups
// Each forms a tree: a top-level function (group) may contain local ones of its kind, created in its scope, and
// these again. `members` must name exactly the defined local children.

/// A calibration function: a node of the tree that organises the calibration objects by the software's
/// functions.
class KvCalFunction : public KvKind<KvEntity, KvVorl::calFunction> {
public:
    using KvKind::KvKind;
    using KvRoot::GetParent;

    /// Whether the function is marked hidden; false when it holds no mark.
    bool GetHidden() const { return GetBoolean(KvVorl::hidden); }
    bool GetHidden(bool& hidden) const { return GetBoolean(KvVorl::hidden, hidden); }
    /// Stores the mark; false stores nothing and removes a mark that is there.
    void SetHidden(bool hidden);
    /// The mark of the topmost enclosing function that has one, else the own one: a hidden function hides
    /// everything below it. `mode` keeps its other bits and says valid when a mark was found, indirect when it
    /// is not the own one, and read-only when an enclosing function hides this one.
    bool GetSemHidden(bool& hidden, KvIMode* mode = nullptr) const;

    /// The local functions. The const form wraps the list as the function sees it, read-only (invalid where
    /// there is none); the other one wraps the own list, created where missing.
    bool HasMembers() const { return HasAttribute(KvVorl::members); }
    KvAttributeArray<KvCalFunction> GetMembers() const;
    KvAttributeArray<KvCalFunction> GetMembers();
    /// False (`members` unchanged) when there is no list or it is empty.
    bool GetMembers(KvAttributeArray<KvCalFunction>& members) const;
    bool GetSemMembers(KvAttributeArray<KvCalFunction>& members, KvIMode* mode = nullptr) const;
    /// The listed local function of that name, without kind check; false (`member` unchanged) when none is.
    bool GetMember(KvCalFunction& member, JbSymbol name) const;
    /// The function that contains this one, without kind check; false (`parent` unchanged) for a top-level one.
    bool GetParent(KvCalFunction& parent) const;
    /// The path from the top-level function down, each name quoted: 'A'/'B'.
    std::string GetRepPathMCSName() const;

    /// The rules of KvEntity; with kvCheckLimits also the member list (KvVorl::CheckLocalMemberList) and, in
    /// this function and every one below it, a mark stored as false, which is pointless (warning 2295, which does
    /// not decide the result; repaired by removing the mark).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;

protected:
    bool _GetSemHidden(bool& hidden, std::int32_t depth, bool& indirect) const;
    /// Warns of a mark stored as false here and in every function listed below, each function once.
    void _CheckHiddenFlag(bool repair);
};

/// A calibration group: a node of a tree that gathers calibration objects for people who tune them together.
class KvCalGroup : public KvKind<KvEntity, KvVorl::calGroup> {
public:
    using KvKind::KvKind;
    using KvRoot::GetParent;

    /// Whether the group is marked hidden; false when it holds no mark.
    bool GetHidden() const { return GetBoolean(KvVorl::hidden); }
    bool GetHidden(bool& hidden) const { return GetBoolean(KvVorl::hidden, hidden); }
    /// Stores the mark, false included: a group's false overrides a hidden enclosing group.
    void SetHidden(bool hidden) { SetBoolean(KvVorl::hidden, hidden); }
    /// The own mark, else that of the nearest enclosing group that has one (indirect, and read-only when true).
    bool GetSemHidden(bool& hidden, KvIMode* mode = nullptr) const;

    /// The local groups, as for KvCalFunction.
    bool HasMembers() const { return HasAttribute(KvVorl::members); }
    KvAttributeArray<KvCalGroup> GetMembers() const;
    KvAttributeArray<KvCalGroup> GetMembers();
    bool GetMembers(KvAttributeArray<KvCalGroup>& members) const;
    bool GetSemMembers(KvAttributeArray<KvCalGroup>& members, KvIMode* mode = nullptr) const;
    bool GetMember(KvCalGroup& member, JbSymbol name) const;
    bool GetParent(KvCalGroup& parent) const;

    /// The rules of KvEntity; with kvCheckLimits also the member list (KvVorl::CheckLocalMemberList).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;

protected:
    bool _GetSemHidden(bool& hidden, std::int32_t depth) const;
};

// Variant criteria
// A criterion has local values; a value may forbid its combination with other values, stated at one of the two.

/// A value of a variant criterion.
class KvVarCriterionValue : public KvKind<KvEntity, KvVorl::varCriterionValue> {
public:
    using KvKind::KvKind;

    /// The values this one may not be combined with. The const form answers false (`values` unchanged) when
    /// there is no list or it is empty; the other wraps the own list, created where missing.
    KvAttributeArray<KvVarCriterionValue> GetForbiddenComb();
    bool GetForbiddenComb(KvAttributeArray<KvVarCriterionValue>& values) const;
    bool GetSemForbiddenComb(KvAttributeArray<KvVarCriterionValue>& values, KvIMode* mode = nullptr) const;

    /// The rules of KvEntity; with kvCheckBasic also every entry of the forbidden combinations: one that names
    /// no defined value (2047, repaired by removing it), and a combination that the other value states as well
    /// (2277, repaired by removing it here).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

/// A variant criterion: the measurement that tells which variant runs, the characteristic that selects one, and
/// the values between which it chooses.
class KvVarCriterion : public KvKind<KvEntity, KvVorl::varCriterion> {
public:
    using KvKind::KvKind;

    /// The local values. The writable form wraps the own list, created where missing; the const one answers
    /// false (`values` unchanged) when there is no list or it is empty.
    KvAttributeArray<KvVarCriterionValue> GetVarCriterionValues();
    bool GetVarCriterionValues(KvAttributeArray<KvVarCriterionValue>& values) const;
    bool GetSemVarCriterionValues(KvAttributeArray<KvVarCriterionValue>& values, KvIMode* mode = nullptr) const;

    /// The measurement as a path: the instance it lies in, and the member path below that instance. The entity
    /// form answers false (`base` unchanged) when the path names none, a removed one or a placeholder.
    bool GetVarMeasurement(KvBase& base) const;
    bool GetVarMeasurement(KvMemberPath& path) const;
    /// Stores the navigator's place: its root instance and the member path down to its position.
    void SetVarMeasurement(const KvNavigator& measurement);
    bool GetSemVarMeasurement(KvBase& base, KvIMode* mode = nullptr) const;
    bool GetSemVarMeasurement(KvMemberPath& path, KvIMode* mode = nullptr) const;
    /// The characteristic that selects the variant, in the same form.
    bool GetVarSelCharacteristic(KvBase& base) const;
    bool GetVarSelCharacteristic(KvMemberPath& path) const;
    void SetVarSelCharacteristic(const KvNavigator& characteristic);
    bool GetSemVarSelCharacteristic(KvBase& base, KvIMode* mode = nullptr) const;
    bool GetSemVarSelCharacteristic(KvMemberPath& path, KvIMode* mode = nullptr) const;

    /// The rules of KvEntity; with kvCheckBasic a criterion without values (warning 2066) and the check of each
    /// defined value; with kvCheckLimits, once all that passed, the value list as KvVorl::CheckLocalMemberList
    /// checks a member list.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

// Calibration components

/// A calibration component: a part of the software with a log file of its own.
class KvCalComponent : public KvKind<KvEntity, KvVorl::calComponent> {
public:
    using KvKind::KvKind;

    /// The file the component is logged to. No two components may name the same file, letter case ignored.
    bool GetLogFile(std::string& file) const { return GetString(KvVorl::logFile, file); }
    void SetLogFile(const std::string& file) { SetString(KvVorl::logFile, file); }
    bool GetSemLogFile(std::string& file, KvIMode* mode = nullptr) const;
    /// The uniqueness of the log file within one whole-project check: `seen` maps each upper-cased log file to
    /// the first component that named it. A component whose file is in the map already is reported (2160),
    /// with the answer as result; a new file is added. True without a log file.
    bool CheckLogFiles(std::map<std::string, KvCalComponent>& seen) const;
    /// The same rule against every other top-level component of the project, each one that shares the file
    /// reported (2160).
    bool CheckLogFileUnique() const;
};

// Mux and correction groups
// A group lists its members as paths: an instance, and the member path from it down to the member or array
// element. One place belongs to at most one mux group and to at most one correction group: joining a group
// takes it out of the other group of the same kind.

/// A group of measurements that are acquired through one multiplexed channel.
class KvMuxGroup : public KvKind<KvEntity, KvVorl::muxGroup> {
public:
    using KvKind::KvKind;

    /// The member list. The const form wraps it as the group sees it, read-only; the other one the own list,
    /// created where missing.
    bool HasMemberList() const { return HasAttribute(KvVorl::memberList); }
    KvPathArray GetMemberList() const { return KvPathArray(Alive().ConstAttribute(KvVorl::memberList)); }
    KvPathArray GetMemberList() { return KvPathArray(Alive().Attribute(KvVorl::memberList)); }
    /// False (`list` unchanged) when there is no list or it is empty.
    bool GetMemberList(KvPathArray& list) const;
    /// The number of members; `mode` is valid when there is one.
    std::uint32_t MemberListSize(KvIMode* mode = nullptr) const { return _ListSize(KvVorl::memberList, mode); }
    bool GetSemMemberList(KvPathArray& list, KvIMode* mode = nullptr) const;

    /// The measurement at `pos`: the entity at the end of its path, without kind check; false beyond the end or
    /// for an entry that names none.
    bool GetSemMember(KvOnline& member, std::uint32_t pos) const;
    /// A navigator along the path at `pos`; false beyond the end, and for a path that does not fit the
    /// structure (reported under the group's name).
    bool GetSemMember(KvNavigator& member, std::uint32_t pos) const;
    /// Puts the measurement at `pos` (kvAppend appends): moves it there when the group holds it, else first
    /// takes it out of the mux group that holds it. A measurement nested in an instance is stored as that
    /// instance with the member path down to it. False when the list cannot hold it.
    bool AddSemMember(KvOnline& member, std::uint32_t pos);
    bool AddSemMember(const KvNavigator& member, std::uint32_t pos);
    /// Removes the path to exactly the measurement's place (never one to a part of it); false when there is none.
    bool RemoveSemMember(KvOnline& member);
    bool RemoveSemMember(const KvNavigator& member);
    /// Removes the entry at `pos`; false beyond the end.
    bool RemoveSemMember(std::uint32_t pos) { return _RemoveMember(pos, KvVorl::memberList); }
    /// Moves the entry at `from` to `to` (kvAppend: the last position).
    void MoveSemMember(std::uint32_t from, std::uint32_t to) { _MoveMember(KvVorl::memberList, from, to); }
};

/// A group of parameters that are corrected together, within one calibration function.
class KvCorrGroup : public KvKind<KvEntity, KvVorl::corrGroup> {
public:
    using KvKind::KvKind;

    /// The member list, as for KvMuxGroup.
    bool HasMemberList() const { return HasAttribute(KvVorl::memberList); }
    KvPathArray GetMemberList() const { return KvPathArray(Alive().ConstAttribute(KvVorl::memberList)); }
    KvPathArray GetMemberList() { return KvPathArray(Alive().Attribute(KvVorl::memberList)); }
    bool GetMemberList(KvPathArray& list) const;
    std::uint32_t MemberListSize(KvIMode* mode = nullptr) const { return _ListSize(KvVorl::memberList, mode); }
    bool GetSemMemberList(KvPathArray& list, KvIMode* mode = nullptr) const;

    bool GetSemMember(KvNavigator& member, std::uint32_t pos) const;
    /// Puts the navigator's place at `pos` (kvAppend appends): moves it there when the group holds it, else
    /// first takes it out of the correction group that holds it. False when the list cannot hold it.
    bool AddSemMember(const KvNavigator& member, std::uint32_t pos);
    /// Removes the first path to exactly the navigator's place; false when there is none.
    bool RemoveSemMember(const KvNavigator& member);
    bool RemoveSemMember(std::uint32_t pos) { return _RemoveMember(pos, KvVorl::memberList); }
    void MoveSemMember(std::uint32_t from, std::uint32_t to) { _MoveMember(KvVorl::memberList, from, to); }

    /// The function the group belongs to; false (`function` unchanged) when there is none, or it is removed or
    /// a placeholder. An empty handle removes it.
    bool GetCalFunction(KvCalFunction& function) const;
    void SetCalFunction(const KvCalFunction& function);
    bool GetSemCalFunction(KvCalFunction& function, KvIMode* mode = nullptr) const;

    /// The editor lists that hold the group.
    bool HasEditorList() const { return HasAttribute(KvVorl::editorList); }
    KvEditorListArray GetEditorList() const;
    KvEditorListArray GetEditorList();
    /// False (`lists` unchanged) when there is none.
    bool GetEditorList(KvEditorListArray& lists) const;
    bool GetSemEditorList(KvEditorListArray& lists, KvIMode* mode = nullptr) const;
    /// Puts the group into `list` at `pos` (kvAppend appends), as KvEditorList::AddSemMember does, which records
    /// the list in the group's `editorList`; that answer is the result.
    bool AddSemEditorList(KvEditorList& list, std::uint32_t pos);

    /// The rules of KvEntity, then, at every level, an entry that leads to no defined member or to a whole
    /// array (2201, repaired by removing the entry); an element of an array is a member.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

class KvSourceSection : public KvKind<KvEntity, KvVorl::sourceSection> {
public:
    using KvKind::KvKind;

    // Local sections
    // `members` lists the local sections. The const getter wraps the list as the entity sees it, read-only (invalid
    // where there is none); the other one wraps the own list, created empty where missing.
    KvAttributeArray<KvSourceSection> GetMembers() const {
        return KvAttributeArray<KvSourceSection>(Alive().ConstAttribute(KvVorl::members));
    }
    KvAttributeArray<KvSourceSection> GetMembers() {
        return KvAttributeArray<KvSourceSection>(Alive().Attribute(KvVorl::members));
    }
    /// False (and `members` unchanged) when there is no list, or it is empty.
    bool GetMembers(KvAttributeArray<KvSourceSection>& members) const;
    /// The list with its origin (in template, read-only where it may not be changed here); false when there is
    /// none or it is empty.
    bool GetSemMembers(KvAttributeArray<KvSourceSection>& members, KvIMode* mode = nullptr) const;
    /// The enclosing section, without a kind check; false (and `parent` unchanged) for a top-level one.
    bool GetParent(KvRoot& parent) const;
    using KvRoot::GetParent;
};

class KvEditorList : public KvKind<KvEntity, KvVorl::editorList> {
public:
    using KvKind::KvKind;

    // Members
    // A correction group is held by reference, an instrumentation entity as an embedded path; a measurement in
    // the online list always as a path. Each member names the lists that hold it in its own `editorList`.
    /// Puts `member` at `position` (kvAppend appends), or moves it there when it is in the list; a new member
    /// records this list in its `editorList`. False for a member of another kind, or one the list cannot hold.
    bool AddSemMember(KvEntity& member, std::uint32_t position);
    /// As AddSemMember, for the list of measurements.
    bool AddSemOnlineMember(KvEntity& member, std::uint32_t position);
};

/// The editor lists that hold an instrumentation entity or a correction group: its `editorList`.
class KvEditorListArray : public KvAttributeArray<KvEditorList> {
public:
    using KvAttributeArray::KvAttributeArray;

    /// A reference to `list` in place of the one at `pos` (at or beyond the end: appended).
    void Set(const KvEditorList& list, std::uint32_t pos) { PutReference(list, pos, false); }
};

namespace KvVorl {
/// Whether the `members` of a function, group or section name exactly its defined local children of its kind: an
/// entry that names no defined entity is reported (2047), a child that is not listed too (2200). In repair mode a
/// placeholder entry is defined as a local child, a removed or empty entry is dropped, a missing child appended;
/// a repaired finding passes.
bool CheckLocalMemberList(KvCalFunction function, const KvICheckOptions& options);
bool CheckLocalMemberList(KvCalGroup group, const KvICheckOptions& options);
bool CheckLocalMemberList(KvSourceSection section, const KvICheckOptions& options);
} // namespace KvVorl
