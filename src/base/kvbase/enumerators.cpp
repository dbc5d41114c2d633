// Enumerators: their explicit values, and the implicit values counted along their enum.

#include "vorl/cdesc.h"
#include "vorl/inherit.h"

#include "kvbase/integers.h"

#include <unordered_map>

namespace {

/// What the explicit values met so far said about signedness: the caller's flag takes the last one.
struct Signedness {
    bool written = false;
    bool isSigned = false;

    void Write(bool value) {
        written = true;
        isSigned = value;
    }
    void WriteTo(bool* out) const {
        if (out && written)
            *out = isSigned;
    }
};

bool Usable(const JbEntity* entity) { return entity && !entity->IsDeleted() && !entity->IsUndefined(); }

KvRoot Handle(JbEntity* entity) { return KvRoot(JbEntityPtr(entity), true); }

/// The enum that lists the enumerator: the first tag that refers to it through `members`, when that tag is
/// an enum. Null otherwise.
JbEntityPtr EnumOf(const KvRoot& enumerator) {
    KvEntity asEntity(enumerator.GetEntityPtr(), true);
    KvEntity::RevRefIterator referrer = asEntity.RevRefBegin(KvVorl::cTag, KvVorl::members);
    if (referrer == asEntity.RevRefEnd())
        return nullptr;
    JbEntityPtr tag = referrer.Entity();
    JbSymbol kind;
    if (tag->IsDeleted() || !KvRoot(tag, true).GetEnum(KvVorl::kind, kind) || kind != KvVorl::kv_enum)
        return nullptr;
    return tag;
}

/// One reading of enumerator values. Explicit values may name other enumerators, whose values may in turn be
/// implicit and so depend on the enumerators before them: each enumerator reached that way is valued once,
/// and a chain of such steps that reaches the bound runs in a circle.
class Evaluation {
public:
    Signedness sign;

    /// The explicit value of the enumerator.
    bool Explicit(const KvRoot& enumerator, std::int32_t& value) {
        JbConstAttributePtr values = enumerator.GetEntityPtr()->ConstAttribute(KvVorl::value);
        JbEntity* first = values ? values->EntityAt(0) : nullptr;
        if (!first)
            return false;
        const JbSymbol kind = first->Kind();
        if (kind == KvVorl::valInt)
            return Integer(*first, value);
        if (kind == KvVorl::valExpression)
            return Expression(first, value);
        if (kind == KvVorl::cEnumerator)
            return Usable(first) && Referenced(Handle(first), value);
        if (kind == KvVorl::cDefine)
            return Usable(first) && Define(first, value);
        return false;
    }

    /// The explicit value, else the implicit one; `implicit` tells which.
    bool Semantic(const KvRoot& enumerator, std::int32_t& value, bool& implicit) {
        if (Explicit(enumerator, value)) {
            implicit = false;
            return true;
        }
        JbEntityPtr tag = EnumOf(enumerator);
        if (!tag)
            return false;
        const JbEntity* target = enumerator.GetEntityPtr().get();
        bool found = false;
        Walk(*tag, [&](JbEntity& member, std::int32_t counted) {
            if (&member != target)
                return false;
            value = counted;
            found = true;
            return true;
        });
        implicit = found;
        return found;
    }

    /// Visits the enumerators of the enum in list order with their values, until `visit` answers true. Other
    /// members do not count, nor do enumerators that were removed.
    template <class Visit> void Walk(const JbEntity& tag, Visit&& visit) {
        JbConstAttributePtr members = tag.ConstAttribute(KvVorl::members);
        if (!members)
            return;
        std::int32_t counter = -1;
        for (std::uint32_t pos = 0; pos < members->Size(); ++pos) {
            JbEntity* member = members->EntityAt(pos);
            if (!member || member->IsDeleted() || !member->IsKindOf(KvVorl::cEnumerator))
                continue;
            std::int32_t given = 0;
            // The implicit value follows C: it wraps past the largest integer.
            counter = Explicit(Handle(member), given)
                          ? given
                          : static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
            if (visit(*member, counter))
                return;
        }
    }

private:
    struct Known {
        bool found;
        std::int32_t value;
        Signedness sign;
    };

    bool Integer(const JbEntity& valInt, std::int32_t& value) {
        JbConstAttributePtr number = valInt.ConstAttribute(KvVorl::value);
        if (!number || !number->GetLong(0, value))
            return false;
        sign.Write(true);
        return true;
    }

    bool Expression(JbEntity* expression, std::int32_t& value) {
        bool isSigned = true;
        if (!kvbase::IntegerResult(KvValExpression(JbEntityPtr(expression), true), value, isSigned))
            return false;
        sign.Write(isSigned);
        return true;
    }

    bool Define(JbEntity* define, std::int32_t& value) {
        bool isSigned = true;
        if (!KvCDefine(JbEntityPtr(define), true).GetSemIntValue(value, &isSigned))
            return false;
        sign.Write(isSigned);
        return true;
    }

    // The semantic value of an enumerator that an explicit value names.
    bool Referenced(const KvRoot& enumerator, std::int32_t& value) {
        const JbEntity* key = enumerator.GetEntityPtr().get();
        auto known = known_.find(key);
        if (known == known_.end()) {
            if (depth_ >= KvVorl::Max_Type_Level)
                enumerator.MaxLevelTerminate();
            const Signedness outer = sign;
            sign = Signedness();
            ++depth_;
            Known result{};
            bool implicit = false;
            result.found = Semantic(enumerator, result.value, implicit);
            --depth_;
            result.sign = sign;
            sign = outer;
            known = known_.emplace(key, result).first;
        }
        if (known->second.sign.written)
            sign = known->second.sign;
        if (known->second.found)
            value = known->second.value;
        return known->second.found;
    }

    std::int32_t depth_ = 0;
    std::unordered_map<const JbEntity*, Known> known_;
};

} // namespace

bool KvCEnumerator::GetIntValue(std::int32_t& value, bool* isSigned) const {
    Alive();
    Evaluation evaluation;
    std::int32_t found = 0;
    if (!evaluation.Explicit(*this, found))
        return false;
    value = found;
    evaluation.sign.WriteTo(isSigned);
    return true;
}

bool KvCEnumerator::GetSemIntValue(std::int32_t& value, bool* isSigned, KvIMode* mode) const {
    Alive();
    Evaluation evaluation;
    std::int32_t found = 0;
    bool implicit = false;
    KvIMode word;
    if (evaluation.Semantic(*this, found, implicit)) {
        value = found;
        word.SetValid(true);
        word.SetIndirect(implicit);
    }
    evaluation.sign.WriteTo(isSigned);
    if (mode) {
        SetIMode(KvVorl::value, mode, word);
        // An own `value` that gives no integer is not where an implicit value comes from.
        mode->SetIndirect(implicit);
    }
    return word.IsValid();
}

std::int32_t KvCEnumerator::GetSemIntValue(bool* isSigned) const {
    std::int32_t value = 0;
    GetSemIntValue(value, isSigned, nullptr);
    return value;
}

void KvCEnumerator::SetIntValue(std::int32_t value) {
    // Where the enumerator has no list of its own, the template's is taken over, so that only its head changes.
    JbEntityPtr number = OwnCopy(KvVorl::value)->SetEmbedded(0, {KvVorl::valInt, KvVorl::null});
    number->Attribute(KvVorl::value)->AddLong(JbAttribute::append, value);
}
