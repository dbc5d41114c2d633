// The evaluated size of one array dimension.

#include "kvvorl/library.h"
#include "vorl/cdesc.h"
#include "vorl/messages.h"

namespace {

/// The integer that an element of an array size stands for; false when it gives none.
bool DimensionValue(const KvRoot& element, std::int32_t& size, bool* isSigned) {
    const JbSymbol kind = element.TypeName();
    if (kind == KvVorl::integer) {
        element.GetInteger(KvVorl::value, size, 0);
        if (isSigned)
            *isSigned = true;
        return true;
    }
    if (kind == KvVorl::cEnumerator)
        return KvCEnumerator(element.GetEntityPtr(), true).GetSemIntValue(size, isSigned);
    if (kind == KvVorl::cDefine) {
        const KvCDefine define(element.GetEntityPtr(), true);
        if (define.GetSemIntValue(size, isSigned))
            return true;
        // A real define counts by its integer part, as C would truncate it in an array bound.
        double real = 0.0;
        if (!define.GetRealValue(real))
            return false;
        size = kvvorl::ToInteger(real);
        if (isSigned)
            *isSigned = true;
        return true;
    }
    return false;
}

} // namespace

std::int32_t KvBaseArraySize::GetSemInteger(std::uint32_t pos, bool* isSigned) const {
    if (!IsValid() || pos >= Size())
        return 0;
    const KvRoot element = Get(pos);
    std::int32_t size = 0;
    const bool evaluated = DimensionValue(element, size, isSigned);
    const KvRoot owner(JbEntityPtr(Held().Parent()), true);
    if (!evaluated)
        owner.SemError(Msg::ArraySizeInvalid, owner.GetRepName(), element.GetRepName(), pos);
    else if (size < 1)
        owner.SemError(Msg::ArraySizeBelowOne, owner.GetRepName(), size, pos);
    return evaluated ? size : 0;
}
