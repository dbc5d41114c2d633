#pragma once
// The calibration organisation: functions, groups, variant criteria, components, mux and correction groups, source
// sections and editor lists.

#include "vorl/entity.h"
#include "vorl/wrappers.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_set>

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
    KvPathArray GetMemberList() const { return KvPathArray(View(KvVorl::memberList)); }
    KvPathArray GetMemberList() { return KvPathArray(OwnCopy(KvVorl::memberList)); }
    /// False (`list` unchanged) when there is no list or it is empty.
    bool GetMemberList(KvPathArray& list) const;
    /// The number of members; `mode` is valid when there is one.
    std::uint32_t MemberListSize(KvIMode* mode = nullptr) const { return _ListSize(KvVorl::memberList, mode); }
    bool GetSemMemberList(KvPathArray& list, KvIMode* mode = nullptr) const;

    /// The measurement at `pos`: the entity at the end of its path, without kind check; false beyond the end, for
    /// an entry that names none, and for a path that ends on no entity (a member not made yet) or does not fit the
    /// structure (reported under the group's name).
    bool GetSemMember(KvOnline& member, std::uint32_t pos) const;
    /// A navigator along the path at `pos`; false beyond the end, and for a path that does not fit the
    /// structure (reported under the group's name).
    bool GetSemMember(KvNavigator& member, std::uint32_t pos) const;
    /// Puts the measurement at `pos` (kvAppend appends): moves it there when the group holds it, else first
    /// takes it out of the mux group that holds it. A measurement nested in an instance is stored as that
    /// instance with the member path down to it. False when the list cannot hold it, and for a nested measurement
    /// that no member list of its instance leads to (it has no path).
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
    KvPathArray GetMemberList() const { return KvPathArray(View(KvVorl::memberList)); }
    KvPathArray GetMemberList() { return KvPathArray(OwnCopy(KvVorl::memberList)); }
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
        return KvAttributeArray<KvSourceSection>(View(KvVorl::members));
    }
    KvAttributeArray<KvSourceSection> GetMembers() {
        return KvAttributeArray<KvSourceSection>(OwnCopy(KvVorl::members));
    }
    /// False (and `members` unchanged) when there is no list, or it is empty.
    bool GetMembers(KvAttributeArray<KvSourceSection>& members) const;
    /// The list with its origin (in template, read-only where it may not be changed here); false when there is
    /// none or it is empty.
    bool GetSemMembers(KvAttributeArray<KvSourceSection>& members, KvIMode* mode = nullptr) const;
    /// The enclosing section, without a kind check; false (and `parent` unchanged) for a top-level one.
    bool GetParent(KvRoot& parent) const;
    using KvRoot::GetParent;

    // Source sections
    // Sections form trees: a section may hold local sections, listed in its `members`. A section is individual
    // when the code around each of its entities is written for that entity alone: its flag says so, or, without
    // one, its texts hold variables or its parent is individual.
    bool GetIndividualSection() const { return GetBoolean(KvVorl::individualSection); }
    bool GetIndividualSection(bool& individual) const { return GetBoolean(KvVorl::individualSection, individual); }
    void SetIndividualSection(bool individual) { SetBoolean(KvVorl::individualSection, individual); }
    /// The texts written before and after the entities of the section, in the current language, else language 0.
    bool GetBeginSection(std::string& text) const { return GetMlString(KvVorl::beginSection, text); }
    bool SetBeginSection(const std::string& text) { return SetMlString(KvVorl::beginSection, text); }
    bool GetEndSection(std::string& text) const { return GetMlString(KvVorl::endSection, text); }
    bool SetEndSection(const std::string& text) { return SetMlString(KvVorl::endSection, text); }

    /// The top of the tree; a top-level section is its own root.
    KvSourceSection GetRoot() const;
    /// The flag, own (valid) or derived (valid, indirect, and read-only when true); false when neither the
    /// section nor any section above it says or has variables. Ends with message 1003 at KvVorl::Max_Type_Level.
    bool GetSemIndividualSection(bool& individual, KvIMode* mode = nullptr) const;

private:
    bool _GetSemIndividualSection(bool& individual, std::int32_t depth) const;
    /// Whether a text holds a variable: a "$" without a closing one, or two with at least two characters between
    /// them ("$$" and "$x$" do not count).
    static bool _HasSourceSectionVariables(const std::string& text);
    bool _HasSourceSectionVariables() const;

public:
    // Texts with their variables and the check of a section tree
    // The variables between two "$" of the texts are resolved for the entity the text is written for.
    /// The text with its variables resolved for `entity`. False only when there is no text; a variable that
    /// cannot be resolved stays as written and is reported.
    bool GetSemBeginSection(std::string& text, KvEntity entity) const;
    bool GetSemEndSection(std::string& text, KvEntity entity) const;
    /// The listed local section of that name, without kind check; false (`member` unchanged) when none is.
    bool GetMember(KvSourceSection& member, JbSymbol name) const;
    /// The enclosing section; false (`parent` unchanged) for a top-level one.
    bool GetParent(KvSourceSection& parent) const;

    /// The rules of KvEntity; with kvCheckBasic the individual flags of parent, children and siblings and the
    /// variables of the tree; with kvCheckLimits the member list; with kvCheckDependents the entities that name
    /// the section.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
    /// Checks both texts: with an empty `entity` their syntax, else that every variable resolves for it. Each
    /// failing text adds its attribute name to `names`.
    bool ImplCheck_CheckSourceSectionVariables(KvINames& names, KvEntity entity) const;

private:
    using Visited = std::unordered_set<const JbEntity*>;
    bool _CheckInheritanceOfIndividualSectionFlag(const KvSourceSection& parent, KvSourceSection& child,
                                                  KvINames& names, const KvICheckOptions& options);
    bool _CheckSiblingsWithIndividualSectionFlag(const KvSourceSection& owner, KvINames& names,
                                                 const KvICheckOptions& options);
    bool _CheckSiblingsWithIndividualSectionFlag(const KvSourceSection& owner, KvINames& names,
                                                 const KvICheckOptions& options, Visited& visited);
    bool _CheckSourceSectionVariables(KvINames& names);
    bool _CheckSourceSectionVariables(KvINames& names, Visited& visited);
    /// Scans `text` into `result`: resolves for `entity` unless `checkOnly`, which checks the syntax (empty
    /// entity) or that each variable resolves for the entity.
    bool _GetSemSection(std::string text, std::string& result, KvEntity entity, bool checkOnly) const;
    /// One "$AXES." variable, upper-cased, for a map; without entity, whether it is one of the known names.
    bool _GetSemSection_ResolveMapVariable(std::string variable, std::string& value, KvEntity entity) const;
};

class KvRixEditorList;
class KvEditorListMemberListSet;

class KvEditorList : public KvKind<KvEntity, KvVorl::editorList> {
public:
    using KvKind::KvKind;

    // Editor lists
    // A correction group is held by reference, an instrumentation entity as an embedded path to its top-level
    // instance and the member path below it; a measurement in the online list always as a path. Each member names
    // the lists that hold it in its own `editorList`, and the list names its registry in its `editorList`.
    /// The registry; false (and `registry` unchanged) when there is none, or it is removed or a placeholder.
    bool GetEditorList(KvRixEditorList& registry) const;
    /// An empty handle removes the registry.
    void SetEditorList(const KvRixEditorList& registry);
    bool GetSemEditorList(KvRixEditorList& registry, KvIMode* mode = nullptr) const;
    /// Registers the list in `registry` at `position`, as the registry's AddSemMember does.
    bool SetSemEditorList(KvRixEditorList& registry, std::uint32_t position);

    // The lists of members. Has: the entity or its template has the list, even an empty one. The const getter
    // wraps the list as the entity sees it, read-only (invalid when there is none); the other wraps the own
    // list, created empty when missing; the form with an output answers whether the list holds an entry.
    bool HasMemberList() const { return static_cast<bool>(Alive().ConstAttribute(KvVorl::memberList)); }
    KvEditorListMemberListSet GetMemberList() const;
    KvEditorListMemberListSet GetMemberList();
    bool GetMemberList(KvEditorListMemberListSet& members) const;
    bool GetSemMemberList(KvEditorListMemberListSet& members, KvIMode* mode = nullptr) const;
    /// The number of entries as the entity sees them; `mode` is valid when there is one.
    std::uint32_t MemberListSize(KvIMode* mode = nullptr) const { return _ListSize(KvVorl::memberList, mode); }
    /// Moves the entry at `from` to `to` (kvAppend: the last position); the members' back references stay.
    void MoveSemMember(std::uint32_t from, std::uint32_t to) { _MoveMember(KvVorl::memberList, from, to); }
    bool HasOnlineMemberList() const { return static_cast<bool>(Alive().ConstAttribute(KvVorl::onlineMemberList)); }
    KvEditorListMemberListSet GetOnlineMemberList() const;
    KvEditorListMemberListSet GetOnlineMemberList();
    bool GetOnlineMemberList(KvEditorListMemberListSet& members) const;
    bool GetSemOnlineMemberList(KvEditorListMemberListSet& members, KvIMode* mode = nullptr) const;
    std::uint32_t OnlineMemberListSize(KvIMode* mode = nullptr) const {
        return _ListSize(KvVorl::onlineMemberList, mode);
    }
    void MoveSemOnlineMember(std::uint32_t from, std::uint32_t to) { _MoveMember(KvVorl::onlineMemberList, from, to); }

    // Title and formula, in the current language (KvManager::languageId), else in language 0.
    bool GetTitle(std::string& text) const { return GetMlString(KvVorl::title, text); }
    bool SetTitle(const std::string& text) { return SetMlString(KvVorl::title, text); }
    bool AddTitle(const std::string& text);
    bool GetSemTitle(std::string& text, KvIMode* mode = nullptr) const;
    bool GetFormula(std::string& text) const { return GetMlString(KvVorl::formula, text); }
    bool SetFormula(const std::string& text) { return SetMlString(KvVorl::formula, text); }
    bool AddFormula(const std::string& text);
    bool GetSemFormula(std::string& text, KvIMode* mode = nullptr) const;

    // Members, read. The entry at `pos` must exist (else JbNullPointerException); false without the list.
    /// The member of the entry: the correction group, or the top-level instance of the path.
    bool GetSemMember(KvEntity& member, std::uint32_t pos) const;
    bool GetSemOnlineMember(KvEntity& member, std::uint32_t pos) const;
    /// A navigator on the path's instance and member path; false also for a correction group.
    bool GetSemMember(KvNavigator& member, std::uint32_t pos) const;
    bool GetSemOnlineMember(KvNavigator& member, std::uint32_t pos) const;
    /// Whether the `memberList` entry at `pos` is a correction group.
    bool IsCorrGroup(std::uint32_t pos) const;

    // Members, changed together with their back references. Only correction groups and instrumentation entities
    // are members; the other kinds are refused (false). The entity forms mean the entity itself: a nested one is
    // held as its top-level instance and the member path down to it.
    /// Puts `member` at `position` (kvAppend appends), or moves it there when it is in the list; a new member
    /// records this list in its `editorList`. False when the list cannot hold it.
    bool AddSemMember(KvEntity& member, std::uint32_t position);
    /// As AddSemMember, for the list of measurements.
    bool AddSemOnlineMember(KvEntity& member, std::uint32_t position);
    /// The member at which the navigator stands, made an entity first where it is not one yet.
    bool AddSemMember(KvNavigator& member, std::uint32_t position);
    bool AddSemOnlineMember(KvNavigator& member, std::uint32_t position);
    /// Removes the entry and the member's back reference to this list; false when there was no entry.
    bool RemoveSemMember(KvEntity& member);
    bool RemoveSemOnlineMember(KvEntity& member);
    bool RemoveSemMember(const KvNavigator& member);
    bool RemoveSemOnlineMember(const KvNavigator& member);
    /// The entry at `pos` must exist; always true.
    bool RemoveSemMember(std::uint32_t pos);
    bool RemoveSemOnlineMember(std::uint32_t pos);
    /// Removes the entry only: the member still names this list.
    bool RemoveMember(KvEntity& member);
    bool RemoveOnlineMember(KvEntity& member);

    // Synchronisation of both sides. A null `consistent` repairs; otherwise nothing changes and *consistent
    // becomes false at every finding (2200: a member names the list but is not in it; 2201: an entry whose member
    // does not name the list, or cannot be found).
    void SynchronizeMemberList(bool* consistent);
    /// The lists are the master: members no longer listed lose their back reference, listed ones (made entities
    /// where they are not yet) gain it. Reports nothing.
    void SynchronizeMembers() const;
    /// The registries follow the list's `editorList`: another registry that lists it drops it, its own lists it.
    void SynchronizeRixEditorList() const;
    /// Runs the generic check, then the synchronisation (in repair mode: also of the registry), whatever the
    /// generic check answered. A finding blames `memberList` and `onlineMemberList`.
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;

    void _UpdateMemberList_RemoveMembersNotPointing2List(JbSymbol attr, bool* consistent) override;
    void _UpdateMemberList_AddMembersPointing2List(JbSymbol attr, bool* consistent) override;
    bool _IsOfRightType(KvEntity& referrer, EmbeddEntity& how) const override;
    JbEntityPtr _GetEntityPtrOfMember(JbConstAttributePtr list, std::uint32_t pos) override;
    JbConstAttributePtr _GetAttrPtrOfMember(JbEntityPtr member) override;

private:
    bool AddByEntity(JbSymbol attr, KvEntity& member, std::uint32_t position, bool online);
    bool AddByNavigator(JbSymbol attr, KvNavigator& member, std::uint32_t position);
    bool RemoveByEntity(JbSymbol attr, KvEntity& member, bool online, bool backReference);
    bool RemoveByNavigator(JbSymbol attr, const KvNavigator& member);
    bool RemoveAt(JbSymbol attr, std::uint32_t pos);
    bool MemberAt(JbSymbol attr, KvEntity& member, std::uint32_t pos) const;
    bool NavigatorAt(JbSymbol attr, KvNavigator& member, std::uint32_t pos) const;
    void FollowList(JbSymbol attr) const;
};

/// The editor lists that hold an instrumentation entity or a correction group: its `editorList`.
class KvEditorListArray : public KvAttributeArray<KvEditorList> {
public:
    using KvAttributeArray::KvAttributeArray;

    /// A reference to `list` in place of the one at `pos` (at or beyond the end: appended).
    void Set(const KvEditorList& list, std::uint32_t pos) { PutReference(list, pos, false); }
};

/// The editor lists that a registry holds: its `memberList`.
class KvEditorListSet : public KvEditorListArray {
public:
    using KvEditorListArray::KvEditorListArray;
};

/// The entries of an editor list (`memberList` or `onlineMemberList`): a correction group as a reference, any
/// other member as an embedded path to a top-level instance with the member path below it. The forms that read
/// or change the entry at a position need it to exist (else JbNullPointerException).
class KvEditorListMemberListSet : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The correction group, or the instance the path names (empty when it names none); without kind check.
    KvEntity GetEntity(std::uint32_t pos) const;
    /// A navigator on the path's instance and member path; false for a reference and for a path that names no
    /// type or instance.
    bool GetEntity(KvNavigator& member, std::uint32_t pos) const;
    /// The member of the first entry whose member has the key {type, name}; the member path plays no part. False
    /// (and `member` unchanged) when there is none.
    bool GetEntity(KvEntity& member, JbSymbol type, JbSymbol name) const;
    /// The member path of the path at `pos`, writable (invalid when it has none); empty for a reference.
    KvMemberPath GetMemberPath(std::uint32_t pos) const;
    /// The member as GetEntity, checked to be an `entity`, and its member path read-only.
    KvMemberPath GetEntityAndMemberPath(KvEntity& member, std::uint32_t pos) const;
    /// The lookup by key of GetEntity, with the member path of a path found (read-only; empty for a reference).
    bool GetEntityAndMemberPath(KvEntity& member, KvMemberPath& path, JbSymbol type, JbSymbol name) const;
    /// Replaces the entry at `pos`: a correction group becomes a reference; another member replaces the instance
    /// of a path, which keeps its member path, or a reference by a new path to it.
    void SetEntity(const KvEntity& member, std::uint32_t pos);
    /// As SetEntity; answers the path's member path, writable (created where missing); empty for a correction
    /// group.
    KvMemberPath SetEntityAndGetMemberPath(const KvEntity& member, std::uint32_t pos);
    /// Inserts before `pos` (kvAppend appends): a correction group as a reference, another member as a new path
    /// to it without member path.
    void AddEntity(const KvEntity& member, std::uint32_t pos = kvAppend);
    /// As AddEntity; answers the new path's member path, writable and empty; empty for a correction group.
    KvMemberPath AddEntityAndGetMemberPath(const KvEntity& member, std::uint32_t pos = kvAppend);
    /// Inserts a path to the navigator's position: its root and the member path below. False, with nothing done,
    /// for a wrapper without attribute.
    bool AddEntity(const KvNavigator& member, std::uint32_t pos = kvAppend);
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
