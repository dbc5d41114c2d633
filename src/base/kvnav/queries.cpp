// What the navigator answers for its position: the name and dimensions of the part it stands on, the axes of
// a map and the measurement of an axis with their references moved into the instance, the calibration values
// that a member takes from what encloses it, and whether a struct contains itself.

#include "vorl/cal.h"
#include "vorl/inherit.h"
#include "vorl/instr.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"

namespace {

const std::string noReferrer;

// Whether the entity is a pointer, or reaches its type through one: what it points to is not part of it.
bool ThroughPointer(const KvBase& entity) {
    if (entity.IsKindOf(KvVorl::cPointer))
        return true;
    KvBase root;
    entity._GetSemInstanceOf(root);
    if (root.IsKindOf(KvVorl::cPointer))
        return true;
    for (std::int32_t level = root.GetSemMaxLevels(); level > 0; --level) {
        KvBase type;
        if (root.GetSemType(type, level) && type.IsKindOf(KvVorl::cPointer))
            return true;
    }
    return false;
}

// The struct, union or enum tag that the entity is an instance of, where it holds one in place.
bool ContainedTag(const KvBase& entity, KvBase& tag) {
    return entity.GetSemType(tag, 0) && tag.IsKindOf(KvVorl::cTag) && !ThroughPointer(entity);
}

} // namespace

std::int32_t KvNavigator::GetSemIntArraySize() const {
    return GetKind() == KvVorl::mkArrayElem ? 0 : GetCurrent().GetSemIntArraySize(nullptr);
}

bool KvNavigator::GetSemInstanceName(std::string& name, KvIMode* mode) const {
    JbSymbol own;
    GetCurrent().GetSemInstanceName(own, mode);
    switch (GetKind()) {
    case KvVorl::mkArrayElem:
        name = levels_[Size() - 2].entity.InstanceName().Str();
        _GetIndexString(name, Size() - 1, -1, true);
        break;
    default:
        name = own.Str();
        break;
    }
    if (mode && (GetKind() == KvVorl::mkArrayElem || GetKind() == KvVorl::mkCompoundMember))
        mode->SetReadOnly(true);
    return true;
}

bool KvNavigator::_GetContainedTag(KvBase& tag) const { return ContainedTag(GetCurrent(), tag); }

bool KvNavigator::_FindStructCycle(bool& direct) const {
    if (GetKind() != KvVorl::mkCompoundMember && GetKind() != KvVorl::mkTagMember)
        return false;
    KvBase tag;
    if (!ContainedTag(GetCurrent(), tag))
        return false;
    for (std::uint32_t level = Size() - 1; level-- > 0;) {
        const KvBase& holder = levels_[level].entity;
        // Below a pointer lies another object, which neither the pointer nor what holds it contains.
        if (ThroughPointer(holder))
            break;
        KvBase type;
        if (holder.GetSemType(type, 0) && type == tag) {
            direct = level + 2 == Size();
            return true;
        }
    }
    return false;
}

bool KvNavigator::CheckStructCycle(const std::string&) const {
    bool direct = false;
    if (!_FindStructCycle(direct))
        return true;
    return direct ? SemError(Msg::MemberOfItself, GetRepName()) : SemError(Msg::IndirectMemberOfItself, GetRepName());
}

// ---------------------------------------------------------------------------------------------------------------
// Axes and measurements

std::uint32_t KvNavigator::GetSemNumberOfAxes() const {
    return GetCurrent().IsKindOf(KvVorl::kv_map) ? GetCurrent().As<KvMap>().GetSemNumberOfAxes() : 0;
}

bool KvNavigator::GetSemAxis(KvNavigator& axis, std::uint32_t slot, bool& untunable, double& maxGradient, KvIMode* mode,
                             bool* ok, const std::string* what) const {
    if (ok)
        *ok = true;
    const KvBase map = GetCurrent();
    if (!map.IsKindOf(KvVorl::kv_map))
        return false;
    // For a map, a slot that is not there, or names no axis, is a fault of the reference as well.
    if (ok)
        *ok = false;
    KvAxisArray axes;
    if (!map.As<KvMap>().GetSemAxes(axes, mode) || slot >= axes.Size())
        return false;
    const KvRoot entry(axes.GetConstAttributePtr()->GetEntity(slot), true);
    KvBase base;
    KvMemberPath path;
    if (!entry.GetEntityPtr() || !entry.GetPathEntityAndMemberPath(KvVorl::axis, base, path) || !base.GetEntityPtr())
        return false;
    KvNavigator found;
    found = base;
    if (!Reroot(found, path, ok, what))
        return false;
    entry.GetBoolean(KvVorl::untunable, untunable);
    entry.GetReal(KvVorl::maxGradient, maxGradient);
    axis = found;
    return true;
}

bool KvNavigator::GetSemAxis(KvNavigator& axis, std::uint32_t slot) const {
    bool untunable = false;
    double maxGradient = 0.0;
    return GetSemAxis(axis, slot, untunable, maxGradient);
}

bool KvNavigator::GetSemOnline(KvNavigator& online, KvIMode* mode, bool* ok, const std::string* what) const {
    if (ok)
        *ok = true;
    const KvBase axis = GetCurrent();
    if (!axis.IsKindOf(KvVorl::axis))
        return false;
    KvBase base;
    if (!KvRoot::Resolve<KvRoot::TypeChain, KvRoot::PathEntity>(axis, KvVorl::online, base, mode)) {
        if (ok)
            *ok = false;
        return false;
    }
    KvNavigator found;
    found = base;
    KvMemberPath path;
    if (KvRoot::Resolve<KvRoot::TypeChain>(axis, KvVorl::online, path, nullptr) && !Reroot(found, path, ok, what))
        return false;
    online = found;
    return true;
}

bool KvNavigator::Reroot(KvNavigator& target, const KvMemberPath& path, bool* ok, const std::string* what) const {
    bool walked = true;
    target._GoPath(path, false, ok ? &walked : nullptr, what);
    bool moved = true;
    const bool found = _FindRef(target, ok ? &moved : nullptr, what);
    if (ok)
        *ok = found && walked && moved;
    return found;
}

// ---------------------------------------------------------------------------------------------------------------
// Re-rooting

bool KvNavigator::_FindRef(KvNavigator& nav, bool* ok, const std::string* what) const {
    const std::string& referrer = what ? *what : noReferrer;
    if (ok)
        *ok = true;
    KvNavigator target = nav;
    const KvBase root = GetRoot(), targetRoot = target.GetRoot();
    if (root.IsKindOf(KvVorl::cBase)) {
        if (targetRoot.IsKindOf(KvVorl::cTag)) {
            if (!IntoHoldingInstance(target, ok, referrer))
                return false;
        } else if (targetRoot.IsType()) {
            // A type has no memory: an instance cannot refer to one, whatever kind of type it is.
            if (ok != nullptr)
                targetRoot.SemError(Msg::PointsToType, referrer);
            return false;
        }
    } else if (root.IsKindOf(KvVorl::cTag) && targetRoot.IsKindOf(KvVorl::cTag) &&
               root.InstanceName() != targetRoot.InstanceName()) {
        if (ok != nullptr)
            target.SemError(Msg::PointsToOtherStruct, referrer, target.GetRepName());
        return false;
    }
    if (!AlignArrays(target, nav, ok, referrer))
        return false;
    nav = target;
    return true;
}

bool KvNavigator::IntoHoldingInstance(KvNavigator& target, bool* ok, const std::string& what) const {
    const KvNavigator reference = target;
    const KvBase tag = reference.GetRoot();
    // A calibration member at the end of the reference names the member itself.
    std::uint32_t end = reference.Size();
    if (end > 1 && reference.GetKind(end - 1) == KvVorl::mkCalMember)
        --end;
    target = *this;
    while (target.GetKind() == KvVorl::mkCalMember)
        target.GoParent();
    while (target.GetKind() == KvVorl::mkArrayElem)
        target.GoParent();
    if (target.GetKind() == KvVorl::mkCompoundMember)
        target.GoParent();
    KvBase type;
    if (!target.GetCurrent().GetSemType(type, 0))
        return true;
    if (type != tag) {
        if (ok != nullptr)
            target.SemError(Msg::PointsToOtherStruct, what, target.GetRepName());
        return false;
    }
    // The levels below the struct type are taken again below the instance.
    for (std::uint32_t level = 1; level < end; ++level) {
        const KvBase& entity = reference.GetElem(level);
        switch (reference.GetKind(level)) {
        case KvVorl::mkArrayElem:
            target.GoArrayElem(reference.GetDim1(level), reference.GetDim2(level), reference.GetDim3(level));
            break;
        case KvVorl::mkCalMember:
            target.GoCalMember(entity.TypeName(), entity.InstanceName(), false);
            break;
        default:
            target.GoMember(entity.TypeName(), entity.InstanceName(), false);
            break;
        }
    }
    return true;
}

bool KvNavigator::AlignArrays(KvNavigator& target, const KvNavigator& nav, bool* ok, const std::string& what) const {
    std::int32_t a[3] = {-1, -1, -1};
    const std::int32_t n = target._GetSemIntArraySize(a[0], a[1], a[2], nullptr, target.Size() - 1);
    if (n < 1)
        return true;
    KvNavigator referring = *this;
    while (referring.GetKind() == KvVorl::mkCalMember)
        referring.GoParent();
    if (referring.GetKind() == KvVorl::mkArrayElem) {
        const std::int32_t e[3] = {referring.GetDim1(), referring.GetDim2(), referring.GetDim3()};
        if (e[0] >= 0 && e[0] < a[0])
            target.GoArrayElem(e[0], n >= 2 && e[1] < a[1] ? e[1] : -1, n >= 3 && e[2] < a[2] ? e[2] : -1);
        return true;
    }
    if (!ok)
        return true;
    std::int32_t b[3] = {-1, -1, -1};
    const std::int32_t m = referring._GetSemIntArraySize(b[0], b[1], b[2], nullptr, referring.Size() - 1);
    if (m < 1)
        return true;
    bool fits = true;
    if (m < n)
        fits = nav.SemError(Msg::PointsToTooManyDimensions, what, n);
    for (std::int32_t i = 0; i < n && i < 3; ++i)
        if (b[i] > a[i])
            fits = SemError(Msg::PointsToTooSmallDimension, what, i, a[i]) && fits;
    return fits;
}

// ---------------------------------------------------------------------------------------------------------------
// Calibration values from the enclosing entities

namespace {

// The value of the deepest real level, own or from its enclosing entities; where it has none, the current
// entity's semantic value.
template <class T, class Fallback>
bool AlongPosition(const KvBase& deepest, const KvBase& current, JbSymbol attr, T& out, KvIMode* mode,
                   std::uint32_t pos, Fallback fallback) {
    if (deepest.GetEntityPtr() && KvRoot::Resolve<KvRoot::EnclosingChain>(deepest, attr, out, mode, pos))
        return true;
    return fallback(current, out, mode);
}

// As AlongPosition, for a fallback that searches the enclosing entities and then the type chain. Where the
// deepest real level is the current entity, that search begins with the very steps of the first one, so without
// an origin to fill they are taken once.
template <class T, class Fallback>
bool AlongPositionOrTypes(const KvBase& deepest, const KvBase& current, JbSymbol attr, T& out, KvIMode* mode,
                          Fallback fallback) {
    if (!mode && deepest == current)
        return fallback(current, out, mode);
    return AlongPosition(deepest, current, attr, out, mode, 0, fallback);
}

} // namespace

bool KvNavigator::GetSemCalFunction(KvCalFunction& function, KvIMode* mode) const {
    return AlongPositionOrTypes(
        DeepestReal(), GetCurrent(), KvVorl::calFunction, function, mode,
        [](const KvBase& b, KvCalFunction& out, KvIMode* m) { return b.GetSemCalFunction(out, m); });
}

bool KvNavigator::GetSemCalFunctionLocal(KvCalFunction& function, KvIMode* mode) const {
    return AlongPositionOrTypes(
        DeepestReal(), GetCurrent(), KvVorl::calFunctionLocal, function, mode,
        [](const KvBase& b, KvCalFunction& out, KvIMode* m) { return b.GetSemCalFunctionLocal(out, m); });
}

bool KvNavigator::GetSemCalComponent(KvCalComponent& component, KvIMode* mode) const {
    return AlongPositionOrTypes(
        DeepestReal(), GetCurrent(), KvVorl::calComponent, component, mode,
        [](const KvBase& b, KvCalComponent& out, KvIMode* m) { return b.GetSemCalComponent(out, m); });
}

bool KvNavigator::GetSemCalGroup(KvCalGroup& group, std::uint32_t pos, KvIMode* mode) const {
    return AlongPosition(DeepestReal(), GetCurrent(), KvVorl::calGroup, group, mode, pos,
                         [pos](const KvBase& b, KvCalGroup& out, KvIMode* m) { return b.GetSemCalGroup(out, pos, m); });
}

bool KvNavigator::GetSemVarCriterion(KvVarCriterion& criterion, std::uint32_t pos, KvIMode* mode) const {
    return AlongPosition(
        DeepestReal(), GetCurrent(), KvVorl::varCriterion, criterion, mode, pos,
        [pos](const KvBase& b, KvVarCriterion& out, KvIMode* m) { return b.GetSemVarCriterion(out, pos, m); });
}

std::uint32_t KvNavigator::GetSemCalGroupSize(KvIMode* mode) const {
    const KvBase deepest = DeepestReal();
    const std::uint32_t size = deepest.GetEntityPtr() ? deepest.GetSemCalGroupSize(mode) : 0;
    return size > 0 ? size : GetCurrent().GetSemCalGroupSize(mode);
}

std::uint32_t KvNavigator::GetSemVarCriterionSize(KvIMode* mode) const {
    const KvBase deepest = DeepestReal();
    const std::uint32_t size = deepest.GetEntityPtr() ? deepest.GetSemVarCriterionSize(mode) : 0;
    return size > 0 ? size : GetCurrent().GetSemVarCriterionSize(mode);
}
