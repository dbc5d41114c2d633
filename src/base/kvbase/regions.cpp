// Memory regions: their values, the values they take from their enclosing regions, and the setters that keep a
// region inside its parent.

#include "vorl/cdesc.h"
#include "vorl/ifdata.h"
#include "vorl/inherit.h"
#include "vorl/layout.h"
#include "vorl/rix.h"

#include "kvvorl/library.h"

#include <algorithm>

namespace {

// The walk up the enclosing regions. Every step to a parent is counted, so that a cycle of parents ends at the
// bound like a cyclic type chain.
struct ParentChain {
    template <class Look> static bool Start(const KvRoot& region, Look& look) {
        look.Bound(region);
        return Beyond(region, look);
    }
    template <class Look> static bool Beyond(const KvRoot& region, Look& look) {
        KvRoot parent;
        if (!kvvorl::Link(region, KvVorl::parent, parent))
            return false;
        look.Count();
        return look.Enter(parent, ParentChain{});
    }
};

// The entity at position 0 of `holder` as the region sees it: its own or its template's.
bool EmbeddedAt(const KvRoot& region, JbSymbol holder, KvRoot& out) {
    JbConstAttributePtr values = region.GetEntityPtr()->ConstAttribute(holder);
    JbEntityPtr first = values ? values->GetEntity(0) : nullptr;
    if (!first)
        return false;
    out = KvRoot(first, true);
    return true;
}

// A field of the one entity embedded in `holder`, read in the form the output type implies. The mode of a
// semantic getter is filled for the field's name, which the region itself does not hold.
template <const JbSymbol& holder> struct FieldOf {
    template <class T> static bool Read(const KvRoot& region, JbSymbol field, T& out, std::uint32_t) {
        KvRoot inner;
        return EmbeddedAt(region, holder, inner) && KvRoot::ValueForm<T>::Read(inner, field, out, 0);
    }
};
using AlignmentField = FieldOf<KvVorl::alignmentMode>;
using MemoryPageField = FieldOf<KvVorl::memoryPage>;

// The entity at position 0 of a region's own attribute, made when the attribute holds none. `own` comes from
// OwnCopy, so that a mode seen only through the template is copied whole before one field changes: writing into
// the template's entity would change every region made from it.
KvRoot EmbeddedIn(const JbAttributePtr& own, JbSymbol kind) {
    if (JbEntityPtr first = own->GetEntity(0))
        return KvRoot(first, true);
    return KvRoot(own->AddEmbedded(JbAttribute::append, {kind, KvVorl::null}), true);
}

// Takes the field away from the entity in the region's own `holder`; the template's is left alone.
void RemoveOwnField(const KvRoot& region, JbSymbol holder, JbSymbol field) {
    JbConstAttributePtr own = region.GetEntityPtr()->ConstOwnAttribute(holder);
    if (JbEntityPtr first = own ? own->GetEntity(0) : nullptr)
        KvRoot(first, true).RemoveValues(field);
}

// The start and size are stored as signed integers and mean unsigned ones.
struct Unsigned {
    static bool Read(const KvRoot& region, JbSymbol attr, std::uint32_t& out, std::uint32_t pos) {
        std::int32_t stored = 0;
        if (!region.GetInteger(attr, stored, pos))
            return false;
        out = static_cast<std::uint32_t>(stored);
        return true;
    }
};

std::uint32_t UnsignedOrZero(const KvRoot& region, JbSymbol attr) {
    std::uint32_t value = 0;
    Unsigned::Read(region, attr, value, 0);
    return value;
}

// One past the last byte that a 32-bit address reaches.
constexpr std::uint64_t addressSpaceEnd = std::uint64_t{1} << 32;

// The first region from `region` up that holds the list at all decides, even with an empty one.
bool InheritedListHolds(const KvRoot& region, JbSymbol list, JbSymbol kind, JbSymbol name) {
    JbConstAttributePtr found;
    return KvRoot::Resolve<ParentChain>(region, list, found, nullptr) && found->Entity({kind, name});
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Plain values

bool KvMemRegion::GetRegionProtocol(KvRixRegionProtocol& protocol) const {
    return GetEntity(KvVorl::regionProtocol, protocol);
}

void KvMemRegion::SetRegionProtocol(const KvRixRegionProtocol& protocol) {
    SetEntity(KvVorl::regionProtocol, protocol.GetEntityPtr());
}

bool KvMemRegion::GetStartAddress(std::uint32_t& address) const {
    return Unsigned::Read(*this, KvVorl::startAddress, address, 0);
}

std::uint32_t KvMemRegion::GetStartAddress() const { return UnsignedOrZero(*this, KvVorl::startAddress); }

bool KvMemRegion::SetStartAddress(std::uint32_t address) {
    SetInteger(KvVorl::startAddress, static_cast<std::int32_t>(address));
    return true;
}

bool KvMemRegion::GetByteSize(std::uint32_t& size) const { return Unsigned::Read(*this, KvVorl::byteSize, size, 0); }

std::uint32_t KvMemRegion::GetByteSize() const { return UnsignedOrZero(*this, KvVorl::byteSize); }

bool KvMemRegion::SetByteSize(std::uint32_t size) {
    SetInteger(KvVorl::byteSize, static_cast<std::int32_t>(size));
    return true;
}

bool KvMemRegion::GetIfData(KvAttributeArrayEmbedded<KvIfDataProxy>& list) const {
    return kvvorl::SeenList(Alive(), KvVorl::ifData, list, KvVorl::ifDataProxy);
}

KvAttributeArrayEmbedded<KvIfDataProxy> KvMemRegion::GetIfData() {
    return KvAttributeArrayEmbedded<KvIfDataProxy>(OwnCopy(KvVorl::ifData), KvVorl::ifDataProxy);
}

// ---------------------------------------------------------------------------------------------------------------
// The alignment mode and the memory page

bool KvMemRegion::GetIsBitAddressable(bool& on) const {
    return AlignmentField::Read(*this, KvVorl::isBitAddressable, on, 0);
}

void KvMemRegion::SetIsBitAddressable(bool on) {
    EmbeddedIn(OwnCopy(KvVorl::alignmentMode), KvVorl::memAlignmentMode).SetBoolean(KvVorl::isBitAddressable, on);
}

bool KvMemRegion::GetAlignment(std::int32_t& bytes, JbSymbol which) const {
    return AlignmentField::Read(*this, which, bytes, 0);
}

void KvMemRegion::SetAlignment(std::int32_t bytes, JbSymbol which) {
    EmbeddedIn(OwnCopy(KvVorl::alignmentMode), KvVorl::memAlignmentMode).SetInteger(which, bytes);
}

void KvMemRegion::RemoveAlignmentModeAttribute(JbSymbol which) { RemoveOwnField(*this, KvVorl::alignmentMode, which); }

bool KvMemRegion::GetMemoryPage(KvRoot& entity, JbSymbol which) const {
    return MemoryPageField::Read(*this, which, entity, 0);
}

void KvMemRegion::SetMemoryPage(const KvRoot& entity, JbSymbol which) {
    EmbeddedIn(OwnCopy(KvVorl::memoryPage), KvVorl::ccpMemoryPage).SetEntity(which, entity.GetEntityPtr());
}

void KvMemRegion::RemoveMemoryPage(JbSymbol which) { RemoveOwnField(*this, KvVorl::memoryPage, which); }

// ---------------------------------------------------------------------------------------------------------------
// Semantic getters

bool KvMemRegion::GetSemParent(KvMemRegion& parent, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::parent, parent, mode);
}

bool KvMemRegion::GetSemRegionType(JbSymbol& type, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::regionType, type, mode);
}

bool KvMemRegion::GetSemStartAddress(std::uint32_t& address, KvIMode* mode) const {
    return Resolve<TemplateChain, Unsigned>(*this, KvVorl::startAddress, address, mode);
}

bool KvMemRegion::GetSemByteSize(std::uint32_t& size, KvIMode* mode) const {
    return Resolve<TemplateChain, Unsigned>(*this, KvVorl::byteSize, size, mode);
}

bool KvMemRegion::GetSemIdentName(KvBase& base, KvIMode* mode) const {
    return Resolve<TemplateChain, PathEntity>(*this, KvVorl::identName, base, mode);
}

bool KvMemRegion::GetSemIdentVersion(KvBase& base, KvIMode* mode) const {
    return Resolve<TemplateChain, PathEntity>(*this, KvVorl::identVersion, base, mode);
}

bool KvMemRegion::GetSemFlashVersion(KvBase& base, KvIMode* mode) const {
    return Resolve<TemplateChain, PathEntity>(*this, KvVorl::flashVersion, base, mode);
}

bool KvMemRegion::GetSemIdentName(KvMemberPath& path, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::identName, path, mode);
}

bool KvMemRegion::GetSemIdentVersion(KvMemberPath& path, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::identVersion, path, mode);
}

bool KvMemRegion::GetSemFlashVersion(KvMemberPath& path, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::flashVersion, path, mode);
}

bool KvMemRegion::GetSemRegionProtocol(KvRixRegionProtocol& protocol, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::regionProtocol, protocol, mode);
}

bool KvMemRegion::GetSemOrder(std::int32_t& order, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::order, order, mode);
}

std::uint32_t KvMemRegion::GetSemReadAccessSize(KvIMode* mode) const {
    std::uint32_t size = 0;
    Resolve<TemplateChain, ValueCount>(*this, KvVorl::readAccess, size, mode);
    return size;
}

std::uint32_t KvMemRegion::GetSemWriteAccessSize(KvIMode* mode) const {
    std::uint32_t size = 0;
    Resolve<TemplateChain, ValueCount>(*this, KvVorl::writeAccess, size, mode);
    return size;
}

std::uint32_t KvMemRegion::GetSemFlashSize(KvIMode* mode) const {
    std::uint32_t size = 0;
    Resolve<TemplateChain, ValueCount>(*this, KvVorl::flash, size, mode);
    return size;
}

bool KvMemRegion::GetSemDataFormat(JbSymbol& format, KvIMode* mode) const {
    return Resolve<ParentChain>(*this, KvVorl::dataFormat, format, mode);
}

bool KvMemRegion::GetSemIsBitAddressable(bool& on, KvIMode* mode) const {
    return Resolve<ParentChain, AlignmentField>(*this, KvVorl::isBitAddressable, on, mode);
}

bool KvMemRegion::GetSemAlignment(std::int32_t& bytes, JbSymbol which, KvIMode* mode) const {
    return Resolve<ParentChain, AlignmentField>(*this, which, bytes, mode);
}

JbSymbol KvMemRegion::GetDataFormat() const {
    JbSymbol format;
    GetSemDataFormat(format);
    return format;
}

// ---------------------------------------------------------------------------------------------------------------
// Queries and the setters that keep a region inside its parent

bool KvMemRegion::IsValidMemoryRegion() const {
    JbSymbol type;
    return GetRegionType(type) && (type == KvVorl::romData || type == KvVorl::ramData || type == KvVorl::intRamData);
}

bool KvMemRegion::HasReadAccess(JbSymbol name) const {
    return InheritedListHolds(*this, KvVorl::readAccess, KvVorl::kv_interface, name);
}

bool KvMemRegion::HasWriteAccess(JbSymbol name) const {
    return InheritedListHolds(*this, KvVorl::writeAccess, KvVorl::kv_interface, name);
}

bool KvMemRegion::HasFlash(JbSymbol name) const {
    return InheritedListHolds(*this, KvVorl::flash, KvVorl::kv_interface, name);
}

bool KvMemRegion::HasInvisibleTo(JbSymbol tool) const {
    JbConstAttributePtr list = Alive().ConstAttribute(KvVorl::invisibleTo);
    return list && list->Entity({KvVorl::memRegionProcessingTool, tool});
}

bool KvMemRegion::SetSemStartAddress(std::uint32_t address) {
    KvMemRegion parent;
    if (GetParent(parent) && parent.GetStartAddress() > address)
        return false;
    return SetStartAddress(address);
}

bool KvMemRegion::SetSemByteSize(std::uint32_t size) {
    // Counted in 64 bits: a region may end at the top of the address space, and no end wraps round to pass the
    // test.
    std::uint64_t end = std::uint64_t{GetStartAddress()} + size;
    std::uint64_t limit = addressSpaceEnd;
    KvMemRegion parent;
    if (GetParent(parent))
        limit = std::min(limit, std::uint64_t{parent.GetStartAddress()} + parent.GetByteSize());
    if (end > limit)
        return false;
    return SetByteSize(size);
}
