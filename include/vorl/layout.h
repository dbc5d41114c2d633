#pragma once
// Memory regions and mapping schemes.

#include "vorl/entity.h"

class KvMemRegion : public KvKind<KvEntity, KvVorl::memRegion> {
public:
    using KvKind::KvKind;
};

class KvMappingScheme : public KvKind<KvEntity, KvVorl::mappingScheme> {
public:
    using KvKind::KvKind;
};

class KvMappingSchemeOnline : public KvKind<KvMappingScheme, KvVorl::mappingSchemeOnline> {
public:
    using KvKind::KvKind;
};

class KvMappingSchemeParameter : public KvKind<KvMappingScheme, KvVorl::mappingSchemeParameter> {
public:
    using KvKind::KvKind;
};

class KvMappingSchemeCBase : public KvKind<KvMappingScheme, KvVorl::mappingSchemeCBase> {
public:
    using KvKind::KvKind;
};

class KvMappingSchemeAxis : public KvKind<KvMappingScheme, KvVorl::mappingSchemeAxis> {
public:
    using KvKind::KvKind;
};

class KvMappingSchemeMap : public KvKind<KvMappingScheme, KvVorl::mappingSchemeMap> {
public:
    using KvKind::KvKind;
};
