#pragma once
// The C-language description: subsystems, files, defines, types and instances, value entities.

#include "vorl/entity.h"

class KvVal : public KvKind<KvRoot, KvVorl::val> {
public:
    using KvKind::KvKind;
};

class KvValExpression : public KvKind<KvRoot, KvVorl::valExpression> {
public:
    using KvKind::KvKind;
};

class KvSubsystem : public KvKind<KvEntity, KvVorl::subsystem> {
public:
    using KvKind::KvKind;
};

class KvCFile : public KvKind<KvEntity, KvVorl::cFile> {
public:
    using KvKind::KvKind;
};

class KvCDefine : public KvKind<KvEntity, KvVorl::cDefine> {
public:
    using KvKind::KvKind;
};

class KvBase : public KvKind<KvEntity, KvVorl::base> {
public:
    using KvKind::KvKind;
};

class KvCBase : public KvKind<KvBase, KvVorl::cBase> {
public:
    using KvKind::KvKind;
};

class KvCEnumerator : public KvKind<KvBase, KvVorl::cEnumerator> {
public:
    using KvKind::KvKind;
};

class KvCPointer : public KvKind<KvBase, KvVorl::cPointer> {
public:
    using KvKind::KvKind;
};

class KvCTag : public KvKind<KvBase, KvVorl::cTag> {
public:
    using KvKind::KvKind;
};

class KvNumberType : public KvKind<KvBase, KvVorl::numberType> {
public:
    using KvKind::KvKind;
};
