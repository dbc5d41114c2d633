#pragma once
// RIX protocol descriptions and failure locations.

#include "vorl/cal.h"

class KvRixEditorList : public KvKind<KvEntity, KvVorl::rixEditorList> {
public:
    using KvKind::KvKind;
};

class KvRixProtocol : public KvKind<KvEntity, KvVorl::rixProtocol> {
public:
    using KvKind::KvKind;
};

class KvRixRegionProtocol : public KvKind<KvEntity, KvVorl::rixRegionProtocol> {
public:
    using KvKind::KvKind;
};

class KvRixGenericProtocol : public KvKind<KvEntity, KvVorl::rixGenericProtocol> {
public:
    using KvKind::KvKind;
};

class KvRixLumTransfer : public KvKind<KvEntity, KvVorl::rixLumTransfer> {
public:
    using KvKind::KvKind;
};

class KvRixUDKTrigger : public KvKind<KvEntity, KvVorl::rixUDKTrigger> {
public:
    using KvKind::KvKind;
};

class KvRixCheck : public KvKind<KvEntity, KvVorl::rixCheck> {
public:
    using KvKind::KvKind;
};

class KvRixRamCells : public KvKind<KvEntity, KvVorl::rixRamCells> {
public:
    using KvKind::KvKind;
};

class KvFailureLocation : public KvKind<KvEntity, KvVorl::failureLocation> {
public:
    using KvKind::KvKind;
};

class KvFailureBitGroup : public KvKind<KvRoot, KvVorl::failureBitGroup> {
public:
    using KvKind::KvKind;
};
