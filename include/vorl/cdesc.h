#pragma once
// The C-language description: subsystems, files, defines, types and instances, value entities.

#include "vorl/entity.h"
#include "vorl/iterators.h"

class KvVal : public KvKind<KvRoot, KvVorl::val> {
public:
    using KvKind::KvKind;
};

class KvINames;
class KvICheckOptions;

class KvValExpression : public KvKind<KvRoot, KvVorl::valExpression> {
public:
    using KvKind::KvKind;

    // Value expressions
    // Integer or real arithmetic over numbers and defines, as it may stand for the value of a define, an
    // enumerator or an initial value: written as text, stored as a tree of embedded entities, evaluated on
    // demand. A fault in the text or in the stored tree is reported as message 2403 and never thrown.

    /// How a value was computed. The value itself is always handed out as a double.
    enum EValType : std::int32_t { ValTypeNone = 0, ValTypeReal = 1, ValTypeInt = 2, ValTypeUnsigned = 3 };

    /// Parses `text` ("A * 2 + 0x10", blanks allowed after every token) and stores it in place of what the
    /// expression held. False, after reporting the fault, when the text does not parse; nothing changes then.
    bool SetExpression(const std::string& text);
    /// The stored expression as text, which SetExpression reads back into the same expression; empty when
    /// nothing is stored.
    std::string ToString() const;
    /// The value, with `type` telling how it was computed (integer arithmetic wraps at 32 bits). An expression
    /// that stores nothing gives 0.0 and leaves `type` as it was. A fault is reported and gives 1.0 with
    /// ValTypeNone.
    double CalculateValue(EValType& type) const;
    /// Whether the expression is complete and evaluates; a fault is reported.
    bool HasValidExpression() const;
    /// The check of the expression for the check of its owner, which passes its name for the messages: the
    /// required attributes, and with level bit 0 the evaluation. A fault adds `value` to `names`.
    bool _ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, const std::string& name) const;

protected:
    /// As SetExpression, but raises the fault (JbException, module 76) instead of reporting it.
    void _ParseExpression(const std::string& text);
    /// As CalculateValue, but raises the fault; `type` is left as it was when nothing is stored.
    double _dCalcValExpression(EValType* type) const;
    std::string _csFormatValExpression() const;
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

    // The value expression of a define
    /// The first element of `value` (own or the template's), without a kind check; false, and `out` unchanged,
    /// when there is none or it is removed or a placeholder.
    bool GetExpressionValue(KvValExpression& out) const;
    /// A new, empty expression in place of the first element of the own `value`, for SetExpression to fill.
    KvValExpression GetExpressionValue();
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
