#pragma once
// The calibration organisation: functions, groups, variant criteria, components, mux and correction groups, source
// sections and editor lists.

#include "vorl/entity.h"
#include "vorl/wrappers.h"

#include <map>
#include <string>

class KvNavigator;
class KvOnline;

class KvCalFunction : public KvKind<KvEntity, KvVorl::calFunction> {
public:
    using KvKind::KvKind;

    // Local functions
    // `members` lists the local functions. The const getter wraps the list as the entity sees it, read-only (invalid
    // where there is none); the other one wraps the own list, created empty where missing.
    KvAttributeArray<KvCalFunction> GetMembers() const {
        return KvAttributeArray<KvCalFunction>(Alive().ConstAttribute(KvVorl::members));
    }
    KvAttributeArray<KvCalFunction> GetMembers() {
        return KvAttributeArray<KvCalFunction>(Alive().Attribute(KvVorl::members));
    }
    /// False (and `members` unchanged) when there is no list, or it is empty.
    bool GetMembers(KvAttributeArray<KvCalFunction>& members) const;
    /// The list with its origin (in template, read-only where it may not be changed here); false when there is
    /// none or it is empty.
    bool GetSemMembers(KvAttributeArray<KvCalFunction>& members, KvIMode* mode = nullptr) const;
    /// The enclosing function, without a kind check; false (and `parent` unchanged) for a top-level one.
    bool GetParent(KvRoot& parent) const;
    using KvRoot::GetParent;
};

class KvCalGroup : public KvKind<KvEntity, KvVorl::calGroup> {
public:
    using KvKind::KvKind;

    // Local groups
    // `members` lists the local groups. The const getter wraps the list as the entity sees it, read-only (invalid
    // where there is none); the other one wraps the own list, created empty where missing.
    KvAttributeArray<KvCalGroup> GetMembers() const {
        return KvAttributeArray<KvCalGroup>(Alive().ConstAttribute(KvVorl::members));
    }
    KvAttributeArray<KvCalGroup> GetMembers() {
        return KvAttributeArray<KvCalGroup>(Alive().Attribute(KvVorl::members));
    }
    /// False (and `members` unchanged) when there is no list, or it is empty.
    bool GetMembers(KvAttributeArray<KvCalGroup>& members) const;
    /// The list with its origin (in template, read-only where it may not be changed here); false when there is
    /// none or it is empty.
    bool GetSemMembers(KvAttributeArray<KvCalGroup>& members, KvIMode* mode = nullptr) const;
    /// The enclosing group, without a kind check; false (and `parent` unchanged) for a top-level one.
    bool GetParent(KvRoot& parent) const;
    using KvRoot::GetParent;
};

class KvVarCriterionValue : public KvKind<KvEntity, KvVorl::varCriterionValue> {
public:
    using KvKind::KvKind;
};

class KvVarCriterion : public KvKind<KvEntity, KvVorl::varCriterion> {
public:
    using KvKind::KvKind;

    // Values
    // `criterionValue` lists the criterion's local values.
    KvAttributeArray<KvVarCriterionValue> GetVarCriterionValues() {
        return KvAttributeArray<KvVarCriterionValue>(Alive().Attribute(KvVorl::criterionValue));
    }
    /// False (and `values` unchanged) when there is no list, or it is empty.
    bool GetVarCriterionValues(KvAttributeArray<KvVarCriterionValue>& values) const;
    /// The list with its origin (in template, read-only where it may not be changed here); false when there is
    /// none or it is empty.
    bool GetSemVarCriterionValues(KvAttributeArray<KvVarCriterionValue>& values, KvIMode* mode = nullptr) const;
};

class KvCalComponent : public KvKind<KvEntity, KvVorl::calComponent> {
public:
    using KvKind::KvKind;

    // Log files
    /// The file the component's calibration system logs into; unique in the project, letter case ignored.
    bool GetLogFile(std::string& file) const { return GetString(KvVorl::logFile, file); }
    void SetLogFile(const std::string& file) { SetString(KvVorl::logFile, file); }
    bool GetSemLogFile(std::string& file, KvIMode* mode = nullptr) const;
    /// Whether no component in `seen` (upper-cased log file to the first component that named it) has this
    /// component's log file; else error 2160, whose answer is the result. A new name is added to `seen`.
    bool CheckLogFiles(std::map<std::string, KvCalComponent>& seen) const;
};

class KvMuxGroup : public KvKind<KvEntity, KvVorl::muxGroup> {
public:
    using KvKind::KvKind;

    // Members
    // The member list holds embedded paths. A measurement is a member of at most one mux group.
    /// Puts the measurement at `position` (kvAppend appends): moves it there when it is a member, else first
    /// takes it out of the mux group that holds it. False when the list cannot hold it.
    bool AddSemMember(KvOnline& online, std::uint32_t position);
    /// Removes the first path to the measurement; false when there is none.
    bool RemoveSemMember(KvOnline& online);
};

class KvCorrGroup : public KvKind<KvEntity, KvVorl::corrGroup> {
public:
    using KvKind::KvKind;

    // Members
    // The member list holds embedded paths: an instance and the place below it where the navigator stands. One
    // place is a member of at most one correction group.
    /// Puts the navigator's place at `position` (kvAppend appends): moves it there when it is a member, else
    /// first takes it out of the correction group that holds it. False when the list cannot hold it.
    bool AddSemMember(const KvNavigator& member, std::uint32_t position);
    /// Removes the first path that leads to the navigator's place; false when there is none.
    bool RemoveSemMember(const KvNavigator& member);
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
