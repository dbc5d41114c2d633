// CCP descriptions: the lists that a description and its event groups hold by position.

#include "vorl/ifdata.h"
#include "vorl/instr.h"
#include "vorl/layout.h"

namespace {

// The target of a new reference: an empty handle raises JbNullPointerException and a removed entity
// JbDeletedObjectException, as any use of such a handle does.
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
    owner.SetEntity(attr, JbEntityPtr(Target(target)), pos);
}

void AddReference(KvRoot& owner, JbSymbol attr, const KvRoot& target, std::uint32_t pos) {
    owner.AddEntity(attr, JbEntityPtr(Target(target)), pos);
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
    SetInteger(KvVorl::optionalCommands, command, pos);
}

void KvCcp::AddOptionalCommand(std::int32_t command, std::uint32_t pos) {
    AddInteger(KvVorl::optionalCommands, command, pos);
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
