#pragma once
// The C-language description: subsystems, files, defines, types and instances, value entities.

#include "vorl/entity.h"
#include "vorl/iterators.h"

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

class KvCTag;
class KvCBase;
class KvNumberType;
class KvInstrEntity;
class KvCalEntity;
class KvOnline;
class KvParameter;
class KvAxis;
class KvMap;

class KvBase : public KvKind<KvEntity, KvVorl::base> {
public:
    using KvKind::KvKind;

    // Nested entities
    // The entities nested in this type or instance (members, elements, local entities) of one kind and its
    // derived kinds: CTagIterator with CTagBegin() and CTagEnd(), and so on. Begin may stand on a placeholder
    // that is referred to but not defined; every step passes placeholders.
#define VORL_NESTED_ITERATOR(Name, kind, Element)                                                                      \
    using Name##Iterator = KvKindIterator<KvVorl::kind, Element, KvBase>;                                              \
    Name##Iterator Name##Begin() const { return Name##Iterator::Begin(GetEntityPtr()); }                               \
    Name##Iterator Name##End() const { return Name##Iterator::End(GetEntityPtr()); }
    VORL_NESTED_ITERATOR(CTag, cTag, KvCTag)
    VORL_NESTED_ITERATOR(CBase, cBase, KvCBase)
    VORL_NESTED_ITERATOR(NumberType, numberType, KvNumberType)
    VORL_NESTED_ITERATOR(InstrEntity, instrEntity, KvInstrEntity)
    VORL_NESTED_ITERATOR(CalEntity, calEntity, KvCalEntity)
    VORL_NESTED_ITERATOR(Online, online, KvOnline)
    VORL_NESTED_ITERATOR(Parameter, parameter, KvParameter)
    VORL_NESTED_ITERATOR(Axis, axis, KvAxis)
    VORL_NESTED_ITERATOR(Map, kv_map, KvMap)
#undef VORL_NESTED_ITERATOR

    /// The nested entities in database order, across all kinds, placeholders included.
    class OrderedIterator : public KvOrderedIterator {
    public:
        /// The entity seen as a base, without a kind check.
        KvBase operator*() const { return Get(); }
        KvBase Get() const { return KvBase(GetEntityPtr(), true); }
        OrderedIterator& Next() {
            Step();
            return *this;
        }

    private:
        friend class KvBase;
        OrderedIterator(const JbEntity::EntityOrderedIterator& position, const JbConstEntityPtr& container)
            : KvOrderedIterator(position, container) {}
    };
    OrderedIterator OrderedBegin() const {
        return OrderedIterator(GetEntityPtr()->EntityOrderedBegin(), GetEntityPtr());
    }
    OrderedIterator OrderedEnd() const { return OrderedIterator(GetEntityPtr()->EntityOrderedEnd(), GetEntityPtr()); }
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
