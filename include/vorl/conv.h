#pragma once
// Conversions between internal and physical values, number formats and physical units.

#include "vorl/entity.h"

class KvConversion : public KvKind<KvEntity, KvVorl::conversion> {
public:
    using KvKind::KvKind;
};

class KvNumFormat : public KvKind<KvEntity, KvVorl::numFormat> {
public:
    using KvKind::KvKind;
};

class KvPhysUnit : public KvKind<KvEntity, KvVorl::physUnit> {
public:
    using KvKind::KvKind;
};
