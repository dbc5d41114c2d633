#pragma once
// Interface descriptions for calibration and measurement systems.

#include "vorl/cdesc.h"

class KvIfDataTemplate : public KvKind<KvEntity, KvVorl::ifDataTemplate> {
public:
    using KvKind::KvKind;
};

class KvIfDataBlock : public KvKind<KvEntity, KvVorl::ifDataBlock> {
public:
    using KvKind::KvKind;
};

class KvIfDataElementType : public KvKind<KvEntity, KvVorl::ifDataElementType> {
public:
    using KvKind::KvKind;
};

class KvIfDataElementAmlDataType : public KvKind<KvEntity, KvVorl::ifDataElementAmlDataType> {
public:
    using KvKind::KvKind;
};

class KvIfDataElementAmlDataTypeEnum : public KvKind<KvEntity, KvVorl::ifDataElementAmlDataTypeEnum> {
public:
    using KvKind::KvKind;
};

class KvIfDataElementAmlDataTypeEnumMember : public KvKind<KvEntity, KvVorl::ifDataElementAmlDataTypeEnumMember> {
public:
    using KvKind::KvKind;
};

class KvIfDataElementInstance : public KvKind<KvEntity, KvVorl::ifDataElementInstance> {
public:
    using KvKind::KvKind;
};

class KvIfDataProxy : public KvKind<KvEntity, KvVorl::ifDataProxy> {
public:
    using KvKind::KvKind;
};

class KvSmartVariable : public KvKind<KvEntity, KvVorl::smartVariable> {
public:
    using KvKind::KvKind;
};

class KvValSmartVariable : public KvKind<KvRoot, KvVorl::valSmartVariable> {
public:
    using KvKind::KvKind;
};

class KvKeyValueVal : public KvKind<KvEntity, KvVorl::keyValueVal> {
public:
    using KvKind::KvKind;
};

class KvCalibrationSystemConstant : public KvKind<KvKeyValueVal, KvVorl::calibrationSystemConstant> {
public:
    using KvKind::KvKind;
};

class KvXmlAttribute : public KvKind<KvKeyValueVal, KvVorl::xmlAttribute> {
public:
    using KvKind::KvKind;
};

class KvXmlElement : public KvKind<KvEntity, KvVorl::xmlElement> {
public:
    using KvKind::KvKind;
};

class KvOdxFlash : public KvKind<KvXmlElement, KvVorl::odxFlash> {
public:
    using KvKind::KvKind;
};

class KvCalibrationMethod : public KvKind<KvEntity, KvVorl::calibrationMethod> {
public:
    using KvKind::KvKind;
};

class KvCalibrationHandle : public KvKind<KvEntity, KvVorl::calibrationHandle> {
public:
    using KvKind::KvKind;
};

class KvCalibrationSystemProtocol : public KvKind<KvEntity, KvVorl::calibrationSystemProtocol> {
public:
    using KvKind::KvKind;
};

class KvCcp : public KvKind<KvEntity, KvVorl::ccp> {
public:
    using KvKind::KvKind;
};

class KvCcpCanParam : public KvKind<KvEntity, KvVorl::ccpCanParam> {
public:
    using KvKind::KvKind;
};

class KvCcpChecksum : public KvKind<KvEntity, KvVorl::ccpChecksum> {
public:
    using KvKind::KvKind;
};

class KvCcpEventGroup : public KvKind<KvEntity, KvVorl::ccpEventGroup> {
public:
    using KvKind::KvKind;
};

class KvCdf : public KvKind<KvEntity, KvVorl::cdf> {
public:
    using KvKind::KvKind;
};
