// Maps and their axis slots: the plain and semantic values, the slot search along the type chain, the setters
// of the slots and the wrapper of the slot list.

#include "vorl/instr.h"
#include "vorl/navigator.h"

#include "kvinstr/forms.h"
#include "kvvorl/library.h"
#include "kvvorl/paths.h"

#include <algorithm>

using kvinstr::AsDefinitionGivesIt;

namespace {

// ---------------------------------------------------------------------------------------------------------------
// Slots

/// The `axisRef` at `i` of `map`'s list as the map (or its template) holds it; null where there is none.
JbEntityPtr SlotAt(const KvRoot& map, std::uint32_t i) { return map.GetEntity(KvVorl::axes, i); }

/// The path of a slot; null where it holds none.
JbEntity* PathOf(const JbEntity& slot) {
    JbConstAttributePtr axis = slot.ConstAttribute(KvVorl::axis);
    return axis ? kvvorl::PathAt(*axis, 0) : nullptr;
}

/// What one slot refers to: false where the slot holds no path, or the path refers to nothing, to a removed
/// entity or to a placeholder. The member path is the path's, read-only (invalid where it has none).
bool SlotTarget(const JbEntity& slot, KvBase& axis, KvMemberPath* path) {
    const JbEntity* found = PathOf(slot);
    JbEntityPtr target = found ? kvvorl::PathTarget(*found) : nullptr;
    if (!target || target->IsDeleted() || target->IsUndefined())
        return false;
    axis = KvBase(target, true);
    if (path)
        *path = kvvorl::ReadMemberPath(*found);
    return true;
}

/// The own slot `i` of a map. `untunable` is read whenever the slot is there, also when it refers to nothing.
bool OwnSlot(const KvRoot& map, std::uint32_t i, KvBase& axis, bool* untunable, KvMemberPath* path) {
    JbEntityPtr slot = SlotAt(map, i);
    if (!slot)
        return false;
    if (untunable)
        *untunable = KvRoot(slot, true).GetBoolean(KvVorl::untunable);
    return SlotTarget(*slot, axis, path);
}

/// Along the type chain a map gives slot `i` only where every slot below it refers to an axis as well: a type
/// that holds a Y axis alone is no map of two axes, and the search passes it over.
bool SlotCounts(const KvRoot& map, std::uint32_t i) {
    if (i > 2)
        return false;
    KvBase axis;
    for (std::uint32_t lower = 0; lower < i; ++lower)
        if (!OwnSlot(map, lower, axis, nullptr, nullptr))
            return false;
    return true;
}

/// The own slot, else the slot search from the map's definition along `type`.
bool SemSlot(const KvMap& map, std::uint32_t i, KvBase& axis, bool* untunable, KvMemberPath* path) {
    if (OwnSlot(map, i, axis, untunable, path))
        return true;
    bool flag = false;
    if (!kvinstr::DefinitionOrItsTypes(map, [&](const KvBase& reached) {
            return SlotCounts(reached, i) && OwnSlot(reached, i, axis, &flag, path);
        }))
        return false;
    // Only the slot that gives the axis gives its flag.
    if (untunable)
        *untunable = flag;
    return true;
}

/// What a slot leads to: `base` itself, or the place that `path` reaches inside it.
KvBase Reached(const KvBase& base, const KvMemberPath& path) {
    return path.Size() > 0 ? KvNavigator(base, path).GetCurrent() : base;
}

/// The semantic number of points of the axis that `base` is, or that `path` leads to inside it.
bool SizeAlong(const KvBase& base, const KvMemberPath& path, std::int32_t& size) {
    return Reached(base, path).As<KvAxis>().GetSemAxisSize(size);
}

/// The own list of a map's slots, so that setting one slot keeps the others it shows.
JbAttribute& OwnSlots(KvMap& map) {
    JbEntity& e = *map.GetEntityPtr();
    e.CheckAlive();
    return *kvvorl::OwnList(e, KvVorl::axes);
}

/// A new, empty slot in place of slot `i`, with empty slots appended before it where the list is shorter.
/// kvAppend appends one.
JbEntityPtr NewSlot(JbAttribute& slots, std::uint32_t i) {
    const JbEntityKey key{KvVorl::axisRef, KvVorl::null};
    if (i != kvAppend && i < slots.Size())
        return slots.SetEmbedded(i, key);
    JbEntityPtr slot = slots.AddEmbedded(JbAttribute::append, key);
    while (i != kvAppend && slots.Size() <= i)
        slot = slots.AddEmbedded(JbAttribute::append, key);
    return slot;
}

/// A new path to `target` in the slot's `axis`.
JbEntityPtr NewSlotPath(JbEntity& slot, const JbEntityPtr& target) {
    return kvvorl::PutPath(*slot.Attribute(KvVorl::axis), kvAppend, true, target);
}

/// Refuses a removed target before anything changes.
void CheckReferable(const KvBase& target) {
    if (const JbEntityPtr& e = target.GetEntityPtr())
        e->CheckAlive();
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Values

bool KvMap::GetSemMaxDiff(std::int32_t& diff, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::maxDiff, diff, mode);
}

bool KvMap::GetSemOpCalculation(JbSymbol& calculation, KvIMode* mode) const {
    return Resolve<TypeChain>(*this, KvVorl::opCalculation, calculation, mode);
}

namespace {

void ReadDisplayKind(const KvRoot& kind, bool& left, bool& up, bool& switchAxis) {
    left = kind.GetBoolean(KvVorl::left);
    up = kind.GetBoolean(KvVorl::up);
    switchAxis = kind.GetBoolean(KvVorl::switchAxis);
}

} // namespace

bool KvMap::GetDisplayKind(bool& left, bool& up, bool& switchAxis) const {
    KvRoot kind;
    if (!GetEntity(KvVorl::displayKind, kind, 0))
        return false;
    ReadDisplayKind(kind, left, up, switchAxis);
    return true;
}

void KvMap::SetDisplayKind(bool left, bool up, bool switchAxis) {
    KvRoot kind(Alive().Attribute(KvVorl::displayKind)->SetEmbedded(0, {KvVorl::mapDisplayKind, KvVorl::null}), true);
    kind.SetBoolean(KvVorl::left, left);
    kind.SetBoolean(KvVorl::up, up);
    kind.SetBoolean(KvVorl::switchAxis, switchAxis);
}

bool KvMap::GetSemDisplayKind(bool& left, bool& up, bool& switchAxis, KvIMode* mode) const {
    KvRoot kind;
    if (!Resolve<TypeChain>(*this, KvVorl::displayKind, kind, mode))
        return false;
    ReadDisplayKind(kind, left, up, switchAxis);
    return true;
}

bool KvMap::GetSemComparisonQuantity(KvBase& quantity, KvIMode* mode) const {
    return Resolve<TypeChain, PathEntity>(*this, KvVorl::comparisonQuantity, quantity, mode);
}

bool KvMap::GetSemComparisonQuantity(KvMemberPath& path) const {
    return Resolve<TypeChain>(*this, KvVorl::comparisonQuantity, path, nullptr);
}

// ---------------------------------------------------------------------------------------------------------------
// Axes

KvAxisArray KvMap::GetAxes() const { return KvAxisArray(View(KvVorl::axes)); }

KvAxisArray KvMap::GetAxes() { return KvAxisArray(OwnCopy(KvVorl::axes)); }

bool KvMap::GetAxes(KvAxisArray& axes) const { return ValueForm<KvAxisArray>::Read(*this, KvVorl::axes, axes, 0); }

bool KvMap::GetAxis(KvBase& axis, std::uint32_t i) const { return OwnSlot(*this, i, axis, nullptr, nullptr); }

bool KvMap::GetAxis(KvBase& axis, bool& untunable, std::uint32_t i) const {
    return OwnSlot(*this, i, axis, &untunable, nullptr);
}

bool KvMap::GetAxis(KvBase& axis, bool& untunable, KvMemberPath& path, std::uint32_t i) const {
    return OwnSlot(*this, i, axis, &untunable, &path);
}

bool KvMap::GetSemAxis(KvBase& axis, std::uint32_t i) const { return SemSlot(*this, i, axis, nullptr, nullptr); }

bool KvMap::GetSemAxis(KvBase& axis, bool& untunable, std::uint32_t i) const {
    return SemSlot(*this, i, axis, &untunable, nullptr);
}

bool KvMap::GetSemAxis(KvBase& axis, bool& untunable, KvMemberPath& path, std::uint32_t i) const {
    return SemSlot(*this, i, axis, &untunable, &path);
}

bool KvMap::GetSemAxisSize(std::int32_t& size, std::uint32_t i) const {
    KvBase axis;
    KvMemberPath path;
    return SemSlot(*this, i, axis, nullptr, &path) && SizeAlong(axis, path, size);
}

bool KvMap::GetSemAxes(KvAxisArray& axes, KvIMode* mode) const {
    return AsDefinitionGivesIt(*this, Resolve<TypeChain>(*this, KvVorl::axes, axes, mode), mode);
}

std::uint32_t KvMap::GetSemNumberOfAxes() const {
    KvAxisArray axes;
    return GetSemAxes(axes) ? axes.Size() : 0;
}

void KvMap::SetAxis(const KvAxis& axis, std::uint32_t i) {
    JbEntityPtr path;
    KvVorl::SetAxisOfMap(*this, axis, path, i);
}

void KvMap::SetAxis(const KvAxis& axis, bool untunable, std::uint32_t i) {
    KvVorl::SetAxisOfMap(*this, axis, untunable, i);
}

KvMemberPath KvMap::SetAxisAndGetMemberPath(const KvBase& axis, bool untunable, std::uint32_t i) {
    KvMemberPath path;
    KvVorl::SetAxisOfMap(*this, axis, untunable, path, i);
    return path;
}

JbEntityPtr KvVorl::SetAxisOfMap(KvMap& map, const KvBase& toAxis, JbEntityPtr& newPath, std::uint32_t i) {
    CheckReferable(toAxis);
    JbEntityPtr slot = NewSlot(OwnSlots(map), i);
    newPath = NewSlotPath(*slot, toAxis.GetEntityPtr());
    return slot;
}

JbEntityPtr KvVorl::SetAxisOfMap(KvMap& map, const KvBase& toAxis, bool flag, std::uint32_t i) {
    JbEntityPtr newPath;
    KvRoot(SetAxisOfMap(map, toAxis, newPath, i), true).SetBoolean(KvVorl::untunable, flag);
    return newPath;
}

JbEntityPtr KvVorl::SetAxisOfMap(KvMap& map, const KvBase& toAxis, bool flag, KvMemberPath& memberPathOut,
                                 std::uint32_t i) {
    JbEntityPtr newPath = SetAxisOfMap(map, toAxis, flag, i);
    memberPathOut = kvvorl::WritableMemberPath(*newPath);
    return newPath;
}

// ---------------------------------------------------------------------------------------------------------------
// The slot list

JbEntity& KvAxisArray::SlotPath(std::uint32_t i) const { return kvvorl::ExistingPath(PathOf(Slot(i))); }

JbEntity& KvAxisArray::WritableSlotPath(std::uint32_t i) { return kvvorl::ExistingPath(PathOf(WritableElement(i))); }

KvBase KvAxisArray::GetBase(std::uint32_t i) const { return kvvorl::TargetBase(SlotPath(i)); }

KvMemberPath KvAxisArray::GetMemberPath(std::uint32_t i) const { return Inner(kvvorl::ReadMemberPath(SlotPath(i))); }

KvMemberPath KvAxisArray::GetBaseAndMemberPath(KvBase& base, std::uint32_t i) const {
    // A slot without a path reads as one that refers to nothing.
    const JbEntity* path = PathOf(Slot(i));
    return path ? Inner(kvvorl::ReadTargetAndMemberPath(*path, base)) : KvMemberPath();
}

bool KvAxisArray::GetBase(KvBase& base, JbSymbol type, JbSymbol name) const {
    KvMemberPath path;
    return GetBaseAndMemberPath(base, path, type, name);
}

bool KvAxisArray::GetBaseAndMemberPath(KvBase& base, KvMemberPath& path, JbSymbol type, JbSymbol name) const {
    const JbAttribute& slots = Held();
    for (std::uint32_t i = 0; i < slots.Size(); ++i) {
        const JbEntity* slot = slots.EntityAt(i);
        const JbEntity* found = slot ? PathOf(*slot) : nullptr;
        JbEntityPtr target = found ? kvvorl::PathTarget(*found) : nullptr;
        if (target && target->Kind() == type && target->Name() == name) {
            base = KvBase(target, true);
            path = Inner(kvvorl::ReadMemberPath(*found));
            return true;
        }
    }
    return false;
}

bool KvAxisArray::GetUntunable(bool& on, std::uint32_t i) const {
    return KvRoot(JbEntityPtr(&Slot(i)), true).GetBoolean(KvVorl::untunable, on);
}

bool KvAxisArray::GetUntunable(std::uint32_t i) const {
    return KvRoot(JbEntityPtr(&Slot(i)), true).GetBoolean(KvVorl::untunable);
}

bool KvAxisArray::GetMaxGradient(double& gradient, std::uint32_t i) const {
    return KvRoot(JbEntityPtr(&Slot(i)), true).GetReal(KvVorl::maxGradient, gradient);
}

void KvAxisArray::SetBase(const KvBase& base, std::uint32_t i) {
    kvvorl::Retarget(WritableSlotPath(i), base.GetEntityPtr());
}

KvMemberPath KvAxisArray::SetBaseAndMemberPath(const KvBase& base, std::uint32_t i) {
    JbEntity& path = WritableSlotPath(i);
    kvvorl::Retarget(path, base.GetEntityPtr());
    return kvvorl::WritableMemberPath(path);
}

void KvAxisArray::SetUntunable(bool on, std::uint32_t i) {
    KvRoot(JbEntityPtr(&WritableElement(i)), true).SetBoolean(KvVorl::untunable, on);
}

void KvAxisArray::SetMaxGradient(double gradient, std::uint32_t i) {
    KvRoot(JbEntityPtr(&WritableElement(i)), true).SetReal(KvVorl::maxGradient, gradient);
}

JbEntityPtr KvAxisArray::NewSlotTo(const KvBase& base, std::uint32_t position) {
    CheckReferable(base);
    return NewSlotPath(*PutEmbedded(KvVorl::axisRef, position, true), base.GetEntityPtr());
}

void KvAxisArray::AddBase(const KvBase& base, std::uint32_t position) { NewSlotTo(base, position); }

KvMemberPath KvAxisArray::AddBaseAndMemberPath(const KvBase& base, std::uint32_t position) {
    return kvvorl::WritableMemberPath(*NewSlotTo(base, position));
}

bool KvAxisArray::GetAxisSize(std::int32_t& size, std::uint32_t i) const {
    KvBase base;
    KvMemberPath path = GetBaseAndMemberPath(base, i);
    return base.IsValid() && SizeAlong(base, path, size);
}

bool kvinstr::ASlotLeadsToANonAxis(const KvMap& map) {
    KvAxisArray axes;
    if (!map.GetSemAxes(axes))
        return false;
    const JbConstAttributePtr slots = axes.GetConstAttributePtr();
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(axes.Size(), 3); ++i) {
        // The slot followed as the sizes of the axes are read, asking the kinds instead of requiring them.
        const JbEntity* slot = slots->EntityAt(i);
        const JbEntity* path = slot ? PathOf(*slot) : nullptr;
        const KvRoot target(path ? kvvorl::PathTarget(*path) : nullptr, true);
        if (!target.IsValid())
            continue;
        if (!target.IsKindOf(KvVorl::base))
            return true;
        const KvBase reached = Reached(KvBase(target.GetEntityPtr(), true), kvvorl::ReadMemberPath(*path));
        if (reached.IsValid() && !reached.IsKindOf(KvVorl::axis))
            return true;
    }
    return false;
}
