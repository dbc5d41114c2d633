#pragma once
// The calibration organisation: functions, groups, variant criteria, components, mux and correction groups, source
// sections and editor lists.

#include "vorl/entity.h"
#include "vorl/wrappers.h"

class KvNavigator;
class KvOnline;

class KvCalFunction : public KvKind<KvEntity, KvVorl::calFunction> {
public:
    using KvKind::KvKind;
};

class KvCalGroup : public KvKind<KvEntity, KvVorl::calGroup> {
public:
    using KvKind::KvKind;
};

class KvVarCriterion : public KvKind<KvEntity, KvVorl::varCriterion> {
public:
    using KvKind::KvKind;
};

class KvVarCriterionValue : public KvKind<KvEntity, KvVorl::varCriterionValue> {
public:
    using KvKind::KvKind;
};

class KvCalComponent : public KvKind<KvEntity, KvVorl::calComponent> {
public:
    using KvKind::KvKind;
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
