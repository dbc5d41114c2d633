// Defines: the typed access to their value, and their integer value.

#include "vorl/cdesc.h"
#include "vorl/inherit.h"

#include "kvbase/integers.h"

namespace {

// The value entities of a define, as the define sees its list (its own, else its template's).
JbConstAttributePtr Values(const JbEntity& define) { return define.ConstAttribute(KvVorl::value); }

// The value entity at the head of the list; null when there is none.
JbEntity* FirstValue(const JbEntity& define) {
    JbConstAttributePtr values = Values(define);
    return values ? values->EntityAt(0) : nullptr;
}

// The content of a value entity of exactly `kind`; null for any other kind.
JbConstAttributePtr ContentOf(const JbEntity* value, JbSymbol kind) {
    return value && value->Kind() == kind ? value->ConstAttribute(KvVorl::value) : JbConstAttributePtr();
}

} // namespace

KvVal KvCDefine::GetVal() const {
    KvVal val;
    if (!GetVal(val))
        return KvVal();
    val.TestIsKindOf(KvVorl::val);
    return val;
}

JbEntityPtr KvCDefine::NewValue(JbSymbol kind) {
    // Where the define has no list of its own, the template's is taken over, so that only its head changes.
    return OwnCopy(KvVorl::value)->SetEmbedded(0, {kind, KvVorl::null});
}

KvVal KvCDefine::SetVal(JbSymbol kind) { return KvVal(NewValue(kind), true); }

bool KvCDefine::GetTypeOfValue(JbSymbol& kind) const {
    const JbEntity* first = FirstValue(Alive());
    if (!first)
        return false;
    kind = first->Kind();
    return true;
}

bool KvCDefine::GetIntValue(std::int32_t& value) const {
    JbConstAttributePtr number = ContentOf(FirstValue(Alive()), KvVorl::valInt);
    return number && number->GetLong(0, value);
}

bool KvCDefine::GetRealValue(double& value) const {
    JbConstAttributePtr number = ContentOf(FirstValue(Alive()), KvVorl::valReal);
    return number && number->GetDouble(0, value);
}

bool KvCDefine::GetStringValue(std::string& value) const {
    JbConstAttributePtr values = Values(Alive());
    if (!values)
        return false;
    bool found = false;
    std::string joined;
    for (std::uint32_t pos = 0; pos < values->Size(); ++pos) {
        const JbEntity* element = values->EntityAt(pos);
        if (!element || element->Kind() != KvVorl::valString)
            continue;
        found = true;
        if (JbConstAttributePtr text = element->ConstAttribute(KvVorl::value))
            joined += text->StringAt(0);
    }
    if (found)
        value = std::move(joined);
    return found;
}

void KvCDefine::SetIntValue(std::int32_t value) {
    NewValue(KvVorl::valInt)->Attribute(KvVorl::value)->AddLong(JbAttribute::append, value);
}

void KvCDefine::SetRealValue(double value) {
    NewValue(KvVorl::valReal)->Attribute(KvVorl::value)->AddDouble(JbAttribute::append, value);
}

void KvCDefine::SetStringValue(const std::string& value) {
    NewValue(KvVorl::valString)->Attribute(KvVorl::value)->AddString(JbAttribute::append, value);
}

bool KvCDefine::GetDefFile(KvCFile& file) const { return GetEntity(KvVorl::defFile, file, 0); }
void KvCDefine::SetDefFile(const KvCFile& file) { SetEntity(KvVorl::defFile, file.GetEntityPtr(), 0); }

bool KvCDefine::GetSemVal(KvVal& val, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::value, val, mode);
}

bool KvCDefine::GetSemDefFile(KvCFile& file, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::defFile, file, mode);
}

bool kvbase::IntegerResult(const KvValExpression& expression, std::int32_t& value, bool& isSigned) {
    KvValExpression::EValType type = KvValExpression::ValTypeNone;
    const double result = expression.CalculateValue(type);
    if (type != KvValExpression::ValTypeInt && type != KvValExpression::ValTypeUnsigned)
        return false;
    // Either kind of result is a whole number of 32 bits, which a double holds exactly; an unsigned one is
    // handed out as its bit pattern. A result beyond them would be the evaluation's fault, and is not taken.
    if (!(result >= -2147483648.0 && result < 4294967296.0))
        return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(result)));
    isSigned = type == KvValExpression::ValTypeInt;
    return true;
}

bool KvCDefine::GetSemIntValue(std::int32_t& value, bool* isSigned) const {
    JbEntity* first = FirstValue(Alive());
    if (!first)
        return false;
    if (first->Kind() == KvVorl::valInt) {
        if (isSigned)
            *isSigned = true;
        return GetIntValue(value);
    }
    if (first->Kind() != KvVorl::valExpression)
        return false;
    std::int32_t result = 0;
    bool resultSigned = true;
    if (!kvbase::IntegerResult(KvValExpression(JbEntityPtr(first), true), result, resultSigned))
        return false;
    value = result;
    if (isSigned)
        *isSigned = resultSigned;
    return true;
}
