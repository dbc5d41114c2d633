// CCP descriptions: the lists that a description and its event groups hold by position.

#include "vorl/ifdata.h"
#include "vorl/instr.h"
#include "vorl/layout.h"

namespace {

// A list that the entity sees only through its template is copied before one position of it changes: writing
// into a new, empty own list would hide the template's other values, and the position would land elsewhere.
struct OwnList : KvRoot {
    explicit OwnList(const KvRoot& entity) : KvRoot(entity.GetEntityPtr(), true) {}
    using KvRoot::OwnCopy;
};

// The target of a new reference, refused before the list is touched, so that a failed change leaves no copy of
// the template's list behind.
JbEntity* Target(const KvRoot& target) {
    JbEntity* entity = target.GetEntityPtr().get();
    if (!entity)
        JbRefCountPtrBase::PtrIsNull();
    entity->CheckAlive();
    return entity;
}

void SetReference(KvRoot& owner, JbSymbol attr, const KvRoot& target, std::uint32_t pos) {
    if (!target.GetEntityPtr()) {
        owner.RemoveValue(attr, pos);
        return;
    }
    JbEntity* entity = Target(target);
    OwnList(owner).OwnCopy(attr)->SetEntity(pos, entity);
}

void AddReference(KvRoot& owner, JbSymbol attr, const KvRoot& target, std::uint32_t pos) {
    JbEntity* entity = Target(target);
    OwnList(owner).OwnCopy(attr)->AddEntity(pos, entity);
}

// A removed entity keeps its kind, and the list still refers to it: the caller gets a handle that is not valid,
// as for any removed entity, rather than an exception in the middle of a walk over the list.
template <class T> T Referred(const KvRoot& owner, JbSymbol attr, std::uint32_t pos) {
    const JbEntityPtr entity = owner.GetEntity(attr, pos);
    if (entity && entity->IsDeleted() && entity->IsKindOf(T::Kind()))
        return T(entity, true);
    return T(entity);
}

} // namespace

KvRaster KvCcpEventGroup::GetRaster(std::uint32_t pos) const { return Referred<KvRaster>(*this, KvVorl::raster, pos); }

void KvCcpEventGroup::SetRaster(const KvRaster& raster, std::uint32_t pos) {
    SetReference(*this, KvVorl::raster, raster, pos);
}

void KvCcpEventGroup::AddRaster(const KvRaster& raster, std::uint32_t pos) {
    AddReference(*this, KvVorl::raster, raster, pos);
}

void KvCcp::SetOptionalCommand(std::int32_t command, std::uint32_t pos) {
    OwnCopy(KvVorl::optionalCommands)->SetLong(pos, command);
}

void KvCcp::AddOptionalCommand(std::int32_t command, std::uint32_t pos) {
    OwnCopy(KvVorl::optionalCommands)->AddLong(pos, command);
}

KvRaster KvCcp::GetDaqList(std::uint32_t pos) const { return Referred<KvRaster>(*this, KvVorl::daqLists, pos); }

void KvCcp::SetDaqList(const KvRaster& raster, std::uint32_t pos) {
    SetReference(*this, KvVorl::daqLists, raster, pos);
}

void KvCcp::AddDaqList(const KvRaster& raster, std::uint32_t pos) {
    AddReference(*this, KvVorl::daqLists, raster, pos);
}

KvCcpEventGroup KvCcp::GetEventGroup(std::uint32_t pos) const {
    return Referred<KvCcpEventGroup>(*this, KvVorl::eventGroup, pos);
}

void KvCcp::SetEventGroup(const KvCcpEventGroup& group, std::uint32_t pos) {
    SetReference(*this, KvVorl::eventGroup, group, pos);
}

void KvCcp::AddEventGroup(const KvCcpEventGroup& group, std::uint32_t pos) {
    AddReference(*this, KvVorl::eventGroup, group, pos);
}

KvMemRegion KvCcp::GetDefinedPages(std::uint32_t pos) const {
    return Referred<KvMemRegion>(*this, KvVorl::definedPages, pos);
}

void KvCcp::SetDefinedPages(const KvMemRegion& region, std::uint32_t pos) {
    SetReference(*this, KvVorl::definedPages, region, pos);
}

void KvCcp::AddDefinedPages(const KvMemRegion& region, std::uint32_t pos) {
    AddReference(*this, KvVorl::definedPages, region, pos);
}
