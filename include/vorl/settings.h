#pragma once
// Project info and project settings: one entity each, of empty name.

#include "vorl/entity.h"
#include "vorl/values.h"

/// Facts about the project as a whole.
class KvProjectInfo : public KvKind<KvEntity, KvVorl::projectInfo> {
public:
    using KvKind::KvKind;
};

/// The project-wide defaults and limits.
class KvProjectSettings : public KvKind<KvEntity, KvVorl::projectSettings> {
public:
    using KvKind::KvKind;

    /// Whether a tuning session is on: then only what the schema marks as tunable may be changed. The own
    /// value only; false when there is none.
    bool GetSemTuningSession(bool& on, KvIMode* mode = nullptr) const;
    void SetTuningSession(bool on) { SetBoolean(KvVorl::tuningSession, on); }
};
