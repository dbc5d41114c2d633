#pragma once
// Measurements, parameters, axes and maps, with their rasters, updates and corrections.

#include "vorl/cdesc.h"

class KvIConversion;

class KvInstrEntity : public KvKind<KvBase, KvVorl::instrEntity> {
public:
    using KvKind::KvKind;

    // Internal conversion
    /// The conversion of the entity's internal values, built from the conversion it holds or inherits along its
    /// type chain and limited to the internal values of its physical limits; the builder's fallback when there
    /// is no usable one. Always true: problems are reported (messages 1200, 1201) only when `ok` is given, and
    /// clear *ok.
    bool GetSemIConversion(KvIConversion& conv, bool* ok = nullptr) const;
};

class KvOnline : public KvKind<KvInstrEntity, KvVorl::online> {
public:
    using KvKind::KvKind;
};

class KvCalEntity : public KvKind<KvInstrEntity, KvVorl::calEntity> {
public:
    using KvKind::KvKind;
};

class KvParameter : public KvKind<KvCalEntity, KvVorl::parameter> {
public:
    using KvKind::KvKind;
};

class KvAxis : public KvKind<KvCalEntity, KvVorl::axis> {
public:
    using KvKind::KvKind;
};

class KvMap : public KvKind<KvCalEntity, KvVorl::kv_map> {
public:
    using KvKind::KvKind;
};

class KvAxisRef : public KvKind<KvRoot, KvVorl::axisRef> {
public:
    using KvKind::KvKind;
};

class KvRaster : public KvKind<KvEntity, KvVorl::raster> {
public:
    using KvKind::KvKind;
};

class KvOnlineUpdate : public KvKind<KvEntity, KvVorl::onlineUpdate> {
public:
    using KvKind::KvKind;
};

class KvCorrection : public KvKind<KvEntity, KvVorl::correction> {
public:
    using KvKind::KvKind;
};
