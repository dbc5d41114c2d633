#pragma once
// The calibration organisation: functions, groups, variant criteria, components, mux and correction groups, source
// sections and editor lists.

#include "vorl/entity.h"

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
};

class KvCorrGroup : public KvKind<KvEntity, KvVorl::corrGroup> {
public:
    using KvKind::KvKind;
};

class KvSourceSection : public KvKind<KvEntity, KvVorl::sourceSection> {
public:
    using KvKind::KvKind;
};

class KvEditorList : public KvKind<KvEntity, KvVorl::editorList> {
public:
    using KvKind::KvKind;
};
