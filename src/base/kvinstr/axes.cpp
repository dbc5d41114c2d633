// Axes: their plain and semantic values, and the number of points with the search that finds it.

#include "vorl/instr.h"

#include "kvinstr/forms.h"

using kvinstr::AsDefinitionGivesIt;

namespace {

/// Element 0 of `axisSize` as `e` (or its template) holds it, when it is neither removed nor a placeholder.
bool SizeElement(const KvRoot& e, KvRoot& element) { return e.GetEntity(KvVorl::axisSize, element, 0); }

/// The number of points `e` itself gives. Any entity may be asked: one whose kind has no `axisSize` gives none.
bool OwnSize(const KvRoot& e, std::int32_t& size) {
    KvRoot element;
    if (!SizeElement(e, element))
        return false;
    // The kinds are compared exactly: the schema allows these three and no kind derived from them.
    JbSymbol kind = element.TypeName();
    if (kind == KvVorl::integer)
        return element.GetInteger(KvVorl::value, size, 0);
    if (kind == KvVorl::cDefine)
        return KvCDefine(element.GetEntityPtr(), true).GetSemIntValue(size);
    if (kind == KvVorl::cEnumerator)
        return KvCEnumerator(element.GetEntityPtr(), true).GetSemIntValue(size);
    return false;
}

/// The element of `e` when it is of exactly `kind`.
template <class T> bool OwnSizeOfKind(const KvRoot& e, T& out) {
    KvRoot element;
    if (!SizeElement(e, element) || element.TypeName() != T::Kind())
        return false;
    out = T(element.GetEntityPtr(), true);
    return true;
}

/// The search for the number of points, with `has` the test of one entity: the axis itself, then its definition
/// and the types below. `indirect` tells whether the answer came from another entity than the axis.
template <class Has> bool SearchSize(const KvAxis& axis, Has has, bool& indirect) {
    indirect = false;
    if (has(axis))
        return true;
    indirect = kvinstr::DefinitionOrItsTypes(axis, has);
    return indirect;
}

template <class Has> bool SearchSize(const KvAxis& axis, Has has) {
    bool indirect = false;
    return SearchSize(axis, has, indirect);
}

/// Element 0 of `axisSize`, which must be there.
JbEntityPtr RequiredSizeElement(const KvAxis& axis) {
    JbEntityPtr element = axis.GetEntity(KvVorl::axisSize, 0);
    if (!element)
        JbRefCountPtrBase::PtrIsNull();
    return element;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Values

bool KvAxis::GetEquidistantStart(std::int32_t& start) const { return GetRoundedReal(KvVorl::equidistantStart, start); }

bool KvAxis::GetEquidistantShift(std::int32_t& shift) const { return GetRoundedReal(KvVorl::equidistantShift, shift); }

bool KvAxis::GetThreshold(std::int32_t& threshold) const { return GetRoundedReal(KvVorl::threshold, threshold); }

bool KvAxis::GetSemIsVirtual(bool& on, KvIMode* mode) const {
    return AsDefinitionGivesIt(*this, Resolve<TypeChain>(*this, KvVorl::isVirtual, on, mode), mode);
}

bool KvAxis::GetSemEquidistantStart(double& start, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::equidistantStart, start, mode);
}

bool KvAxis::GetSemEquidistantStart(std::int32_t& start, KvIMode* mode) const {
    return Resolve<TypeChain, RoundedReal>(*this, KvVorl::equidistantStart, start, mode);
}

bool KvAxis::GetSemEquidistantShift(double& shift, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::equidistantShift, shift, mode);
}

bool KvAxis::GetSemEquidistantShift(std::int32_t& shift, KvIMode* mode) const {
    return Resolve<TypeChain, RoundedReal>(*this, KvVorl::equidistantShift, shift, mode);
}

bool KvAxis::GetSemDeposit(JbSymbol& deposit, KvIMode* mode) const {
    return AsDefinitionGivesIt(*this, Resolve<TypeChain>(*this, KvVorl::deposit, deposit, mode), mode);
}

bool KvAxis::GetSemMonotony(JbSymbol& monotony, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::monotony, monotony, mode);
}

bool KvAxis::GetSemMaxDiff(std::int32_t& diff, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::maxDiff, diff, mode);
}

bool KvAxis::GetSemMonotonyCheck(bool& on, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::monotonyCheck, on, mode);
}

bool KvAxis::GetSemThreshold(double& threshold, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::threshold, threshold, mode);
}

bool KvAxis::GetSemThreshold(std::int32_t& threshold, KvIMode* mode) const {
    return Resolve<TypeChain, RoundedReal>(*this, KvVorl::threshold, threshold, mode);
}

bool KvAxis::GetSemOnline(KvBase& online, KvIMode* mode) const {
    return Resolve<TypeChain, PathEntity>(*this, KvVorl::online, online, mode);
}

bool KvAxis::GetSemOnline(KvMemberPath& path) const { return Resolve<TypeChain>(*this, KvVorl::online, path, nullptr); }

// ---------------------------------------------------------------------------------------------------------------
// The number of points

JbSymbol KvAxis::AxisSizeType() const { return RequiredSizeElement(*this)->Kind(); }

KvCDefine KvAxis::GetAxisSizeCDefine() const { return KvCDefine(RequiredSizeElement(*this), true); }

KvCEnumerator KvAxis::GetAxisSizeCEnumerator() const { return KvCEnumerator(RequiredSizeElement(*this), true); }

bool KvAxis::GetAxisSizeCDefine(KvCDefine& define) const { return OwnSizeOfKind(*this, define); }

bool KvAxis::GetAxisSizeCEnumerator(KvCEnumerator& enumerator) const { return OwnSizeOfKind(*this, enumerator); }

bool KvAxis::GetAxisSize(std::int32_t& size) const { return OwnSize(*this, size); }

std::int32_t KvAxis::GetAxisSize() const {
    std::int32_t size = 0;
    return OwnSize(*this, size) ? size : 0;
}

void KvAxis::SetAxisSize(std::int32_t size) {
    Alive()
        .Attribute(KvVorl::axisSize)
        ->SetEmbedded(0, {KvVorl::integer, KvVorl::null})
        ->Attribute(KvVorl::value)
        ->SetLong(0, size);
}

void KvAxis::SetAxisSize(const KvCDefine& define) { SetEntity(KvVorl::axisSize, define.GetEntityPtr(), 0); }

void KvAxis::SetAxisSize(const KvCEnumerator& enumerator) { SetEntity(KvVorl::axisSize, enumerator.GetEntityPtr(), 0); }

bool KvAxis::GetSemAxisSize(std::int32_t& size) const {
    return SearchSize(*this, [&size](const KvRoot& e) { return OwnSize(e, size); });
}

bool KvAxis::GetSemAxisSizeCDefine(KvCDefine& define) const {
    return SearchSize(*this, [&define](const KvRoot& e) { return OwnSizeOfKind(e, define); });
}

bool KvAxis::GetSemAxisSizeCEnumerator(KvCEnumerator& enumerator) const {
    return SearchSize(*this, [&enumerator](const KvRoot& e) { return OwnSizeOfKind(e, enumerator); });
}

bool KvAxis::GetSemAxisSize(KvRoot& sizeEntity, KvIMode* mode) const {
    KvIMode word;
    bool indirect = false;
    if (SearchSize(
            *this, [&sizeEntity](const KvRoot& e) { return SizeElement(e, sizeEntity); }, indirect)) {
        word.SetValid(true);
        word.SetIndirect(indirect);
    }
    SetIMode(KvVorl::axisSize, mode, word);
    return AsDefinitionGivesIt(*this, word.IsValid(), mode);
}
