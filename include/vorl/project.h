#pragma once
// Project-wide entities: responsibles, entity-type defaults, configuration units, project info and settings, aliases
// and comments.

#include "vorl/entity.h"
#include "vorl/values.h"

class KvCommentVal : public KvKind<KvRoot, KvVorl::commentVal> {
public:
    using KvKind::KvKind;
};

class KvAlias : public KvKind<KvRoot, KvVorl::alias> {
public:
    using KvKind::KvKind;
};

class KvResponsible : public KvKind<KvEntity, KvVorl::responsible> {
public:
    using KvKind::KvKind;
};

class KvEntityTypeDefault : public KvKind<KvEntity, KvVorl::entityTypeDefault> {
public:
    using KvKind::KvKind;
};

class KvConfigurationUnit : public KvKind<KvEntity, KvVorl::configurationUnit> {
public:
    using KvKind::KvKind;
};

class KvProjectInfo : public KvKind<KvEntity, KvVorl::projectInfo> {
public:
    using KvKind::KvKind;
};

class KvProjectSettings : public KvKind<KvEntity, KvVorl::projectSettings> {
public:
    using KvKind::KvKind;

    /// Whether a tuning session is on: then only what the schema marks as tunable may be changed. The own
    /// value only; false when there is none.
    bool GetSemTuningSession(bool& on, KvIMode* mode = nullptr) const;
    void SetTuningSession(bool on) { SetBoolean(KvVorl::tuningSession, on); }
};
