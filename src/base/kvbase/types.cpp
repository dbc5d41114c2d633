// The plain accessors of types and instances that name classes of other families, their list lookups, and where
// a type or instance stands among the entities.

#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/ifdata.h"
#include "vorl/layout.h"

#include "kvvorl/library.h"

namespace {

/// The entity at `pos` of a reference list, checked against the list's class; empty at or beyond the end.
template <class T> T CheckedAt(const KvRoot& owner, JbSymbol attr, std::uint32_t pos) {
    return T(owner.GetEntity(attr, pos));
}

/// The element {kind, name} of a member list as the entity sees it.
bool MemberOf(const KvBase& owner, JbSymbol attr, KvBase& member, JbSymbol kind, JbSymbol name) {
    // Both member lookups below read through ConstAttribute, and a missing list comes back as a
    // null pointer, so the null test must stay ahead of Empty(). With no list or an empty one the
    // result is false and `member` is left as it was.
    JbConstAttributePtr list = owner.GetEntityPtr()->ConstAttribute(attr);
    return list && !list->Empty() && KvBaseMembers(list).GetBase(member, kind, name);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Single references to other families

bool KvBase::GetCalFunction(KvCalFunction& function) const { return GetEntity(KvVorl::calFunction, function); }
void KvBase::SetCalFunction(const KvCalFunction& function) { SetEntity(KvVorl::calFunction, function.GetEntityPtr()); }
// Reads calFunctionLocal alone: an entity that has only calFunction set gets no answer here.
bool KvBase::GetCalFunctionLocal(KvCalFunction& function) const {
    return GetEntity(KvVorl::calFunctionLocal, function);
}
void KvBase::SetCalFunctionLocal(const KvCalFunction& function) {
    SetEntity(KvVorl::calFunctionLocal, function.GetEntityPtr());
}
bool KvBase::GetCalComponent(KvCalComponent& component) const { return GetEntity(KvVorl::calComponent, component); }
void KvBase::SetCalComponent(const KvCalComponent& component) {
    SetEntity(KvVorl::calComponent, component.GetEntityPtr());
}
bool KvBase::GetMemoryRegion(KvMemRegion& region) const { return GetEntity(KvVorl::memoryRegion, region); }
// _ChangeSemType comes here through PlaceByBitType when a top-level instance must move between
// bit-addressable and other memory. The region set here survives a later type change, because
// memoryRegion is among the attributes IsKeptOnTypeChange names.
void KvBase::SetMemoryRegion(const KvMemRegion& region) { SetEntity(KvVorl::memoryRegion, region.GetEntityPtr()); }
// RangeAlong does not use this accessor. It searches mappingScheme along the type chain, so a
// scheme found there can fix the range at 0 to 1.
bool KvBase::GetMappingScheme(KvMappingScheme& scheme) const { return GetEntity(KvVorl::mappingScheme, scheme); }
void KvBase::SetMappingScheme(const KvMappingScheme& scheme) {
    SetEntity(KvVorl::mappingScheme, scheme.GetEntityPtr());
}

// ---------------------------------------------------------------------------------------------------------------
// Reference lists

KvCalFunction KvBase::GetCalFunctionRef(std::uint32_t pos) {
    // No flag tells success from failure: a position at or beyond the end gives an empty
    // KvCalFunction, so callers have to test the result.
    return CheckedAt<KvCalFunction>(*this, KvVorl::calFunctionRef, pos);
}
void KvBase::SetCalFunctionRef(const KvCalFunction& function, std::uint32_t pos) {
    SetEntity(KvVorl::calFunctionRef, function.GetEntityPtr(), pos);
}
void KvBase::AddCalFunctionRef(const KvCalFunction& function, std::uint32_t pos) {
    AddEntity(KvVorl::calFunctionRef, function.GetEntityPtr(), pos);
}

KvCalGroup KvBase::GetCalGroup(std::uint32_t pos) { return CheckedAt<KvCalGroup>(*this, KvVorl::calGroup, pos); }
void KvBase::SetCalGroup(const KvCalGroup& group, std::uint32_t pos) {
    SetEntity(KvVorl::calGroup, group.GetEntityPtr(), pos);
}
void KvBase::AddCalGroup(const KvCalGroup& group, std::uint32_t pos) {
    AddEntity(KvVorl::calGroup, group.GetEntityPtr(), pos);
}

// Unlike calGroup, varCriterion is not kept on a type change: _ChangeSemType empties the entity's
// whole list when the new type supplies the attribute.
KvVarCriterion KvBase::GetVarCriterion(std::uint32_t pos) {
    return CheckedAt<KvVarCriterion>(*this, KvVorl::varCriterion, pos);
}
void KvBase::SetVarCriterion(const KvVarCriterion& criterion, std::uint32_t pos) {
    SetEntity(KvVorl::varCriterion, criterion.GetEntityPtr(), pos);
}
void KvBase::AddVarCriterion(const KvVarCriterion& criterion, std::uint32_t pos) {
    AddEntity(KvVorl::varCriterion, criterion.GetEntityPtr(), pos);
}

// ---------------------------------------------------------------------------------------------------------------
// Lists

bool KvBase::GetObjectArrayDim(std::int32_t& count) const {
    JbConstAttributePtr sizes = SeenList(KvVorl::objectArraySize);
    if (!sizes)
        return false;
    // Counts the entries and does not multiply them: a list holding 4 and 3 gives 2, not 12. An
    // empty list sets `count` to 0 and returns false, while a missing one leaves `count`
    // untouched.
    count = static_cast<std::int32_t>(sizes->Size());
    return count > 0;
}

KvAttributeArrayEmbedded<KvIfDataProxy> KvBase::GetIfData() const {
    return {View(KvVorl::ifData), KvVorl::ifDataProxy};
}

// Overload choice follows the constness of the object, so a call on a non-const KvBase takes this
// OwnCopy form even if the caller only reads. Go through a const reference to get the View form.
KvAttributeArrayEmbedded<KvIfDataProxy> KvBase::GetIfData() { return {OwnCopy(KvVorl::ifData), KvVorl::ifDataProxy}; }

bool KvBase::GetIfData(KvAttributeArrayEmbedded<KvIfDataProxy>& proxies) const {
    // The qualifier is needed: inside a KvBase member a plain SeenList would find the member
    // function that GetObjectArrayDim calls.
    return kvvorl::SeenList(Alive(), KvVorl::ifData, proxies);
}

bool KvBase::GetCompoundMember(KvBase& member, JbSymbol kind, JbSymbol name) const {
    return MemberOf(*this, KvVorl::compoundMembers, member, kind, name);
}

// Searches calMembers only, so a member listed just under compoundMembers is not found, even with
// the same kind and name.
bool KvBase::GetCalMember(KvBase& member, JbSymbol kind, JbSymbol name) const {
    return MemberOf(*this, KvVorl::calMembers, member, kind, name);
}

// ---------------------------------------------------------------------------------------------------------------
// Structure

bool KvBase::GetParent(KvBase& parent) const {
    JbEntity* container = Alive().Parent();
    // The outermost container does not count as a parent. With root > A > B, B yields A, but A's
    // container is the root, which has no parent itself, so A returns false. PlaceByBitType and
    // SetSemIsConst take that false to mean top-level.
    if (!container || !container->Parent())
        return false;
    parent = KvBase(JbEntityPtr(container), true);
    return true;
}

bool KvBase::GetDefinition(KvBase& definition, JbSymbol kind, JbSymbol name) const {
    JbEntityPtr nested = Alive().Entity({kind, name});
    if (!nested)
        return false;
    definition = KvBase(nested, true);
    return true;
}
