#pragma once
// The calibration organisation: functions, groups, variant criteria, components, mux and correction groups, source
// sections and editor lists.

#include "vorl/entity.h"
#include "vorl/wrappers.h"

#include <map>
#include <string>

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
};

class KvCorrGroup : public KvKind<KvEntity, KvVorl::corrGroup> {
public:
    using KvKind::KvKind;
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
};
