// RIX protocol descriptions: the resolution of the cylinder count, the forms of a transfer's end points and the
// element forms of the lists. Everything else is stored and handed out as it stands.

#include "vorl/rix.h"

#include "vorl/inherit.h"

namespace {

// The one value of an attribute that is meant to hold exactly one; null when it holds none or several.
JbEntityPtr SoleValue(const KvRoot& e, JbSymbol attr) {
    // Two or more entries count the same as none, so an ambiguous attribute never yields just its
    // first entry, and callers have a single null test to make.
    if (e.GetSize(attr) != 1)
        return {};
    JbEntityPtr value = e.GetEntity(attr, 0u);
    // The size has already said that one entry stands here. An entry whose entity is null goes to
    // PtrIsNull, which keeps it apart from the none-or-several case that quietly answers null.
    if (!value)
        JbRefCountPtrBase::PtrIsNull();
    return value;
}

// The number that a cylinder count stands for. Only the exact kind `integer` is read as a number; a define or
// an enumerator gives its integer value.
bool CountOf(const JbEntityPtr& value, std::int32_t& count) {
    // The value is dereferenced at once, so a caller has to rule out null first, as
    // GetCylinderCount does. Kind() is compared instead of IsKindOf, so a kind derived from
    // `integer` falls through to the tests below.
    if (value->Kind() == KvVorl::integer) {
        JbConstAttributePtr stored = value->ConstAttribute(KvVorl::value);
        // The number is the first entry of the embedded integer's `value` attribute, which is
        // where SetCylinderCount puts it. An integer without that attribute gives false.
        return stored && stored->GetLong(0, count);
    }
    if (value->IsKindOf(KvVorl::cDefine))
        return KvCDefine(value, true).GetIntValue(count);
    if (value->IsKindOf(KvVorl::cEnumerator))
        return KvCEnumerator(value, true).GetSemIntValue(count, nullptr, nullptr);
    // A value of some other kind has no number. The entity form of GetCylinderCount still hands
    // such a value out, so the two forms can answer differently for the same protocol.
    return false;
}

// A list getter with a wrapper output: found when the list exists and is not empty.
template <class T> bool ReadList(const KvRoot& e, JbSymbol attr, T& out) { return KvVorl::GetAttrArray(e, attr, out); }

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Checks of the protocols

KvRixCheck KvRixChecks::ChecksAt(const KvRoot& protocol, std::uint32_t pos) {
    // Both protocols read their checks through this helper. When there is no entity at the
    // position, the answer is a default-constructed check and not an error, so a caller has to
    // test what it gets.
    KvRoot check;
    if (!protocol.GetEntity(KvVorl::checks, check, pos))
        return {};
    return KvRixCheck(check.GetEntityPtr());
}

// The same arguments as InsertChecks, but through SetEntity, which writes the entry at `pos`,
// where InsertChecks goes through AddEntity.
void KvRixChecks::PutChecks(KvRoot& protocol, const KvRixCheck& check, std::uint32_t pos) {
    protocol.SetEntity(KvVorl::checks, check.GetEntityPtr(), pos);
}

void KvRixChecks::InsertChecks(KvRoot& protocol, const KvRixCheck& check, std::uint32_t pos) {
    protocol.AddEntity(KvVorl::checks, check.GetEntityPtr(), pos);
}

KvRixCheck KvRixProtocol::GetChecks(std::uint32_t pos) const { return ChecksAt(*this, pos); }
void KvRixProtocol::SetChecks(const KvRixCheck& check, std::uint32_t pos) { PutChecks(*this, check, pos); }
void KvRixProtocol::AddChecks(const KvRixCheck& check, std::uint32_t pos) { InsertChecks(*this, check, pos); }

KvRixCheck KvRixRegionProtocol::GetChecks(std::uint32_t pos) const { return ChecksAt(*this, pos); }
void KvRixRegionProtocol::SetChecks(const KvRixCheck& check, std::uint32_t pos) { PutChecks(*this, check, pos); }
void KvRixRegionProtocol::AddChecks(const KvRixCheck& check, std::uint32_t pos) { InsertChecks(*this, check, pos); }
std::uint32_t KvRixRegionProtocol::GetSemChecksSize(KvIMode* mode) const { return _ListSize(KvVorl::checks, mode); }

// ---------------------------------------------------------------------------------------------------------------
// Protocol

bool KvRixProtocol::GetCylinderCount(std::int32_t& count) const {
    JbEntityPtr value = SoleValue(*this, KvVorl::cylinderCount);
    // The short circuit keeps null away from CountOf. One embedded integer 6 gives true and a
    // count of 6; an attribute with two entries gives false, even if both are numbers.
    return value && CountOf(value, count);
}

bool KvRixProtocol::GetCylinderCount(KvRoot& count) const {
    JbEntityPtr value = SoleValue(*this, KvVorl::cylinderCount);
    if (!value)
        return false;
    // The entity is handed out whatever its kind, so a caller can tell a define from a plain
    // number. `count` is left as it was when there is no sole value.
    count = KvRoot(value, true);
    return true;
}

void KvRixProtocol::SetCylinderCount(std::int32_t count) {
    // The embedded integer has to exist before it can take the number. CountOf reads entry 0 of
    // its `value`, so the number appended in the next step is found as long as the new integer
    // starts without values.
    JbEntityPtr number = Alive().Attribute(KvVorl::cylinderCount)->SetEmbedded(0, {KvVorl::integer, KvVorl::null});
    number->Attribute(KvVorl::value)->AddLong(JbAttribute::append, count);
}

void KvRixProtocol::SetCylinderCount(const KvCDefine& define) {
    // The define itself is stored and not its number. CountOf asks the define for its integer
    // value on each read, so no second copy of the number has to be kept in step.
    SetEntity(KvVorl::cylinderCount, define.GetEntityPtr(), 0);
}

bool KvRixProtocol::GetSemCylinderCount(std::int32_t& count, KvIMode* mode) const {
    // Unlike the getters that use Resolve, this one does not name the template chain: the answer
    // is that of GetCylinderCount, and SetIMode receives it together with the attribute and the
    // mode.
    return SetIMode(KvVorl::cylinderCount, mode, GetCylinderCount(count));
}

bool KvRixProtocol::GetSemCylinderCount(KvRoot& count, KvIMode* mode) const {
    return SetIMode(KvVorl::cylinderCount, mode, GetCylinderCount(count));
}

bool KvRixProtocol::GetSemCurrentCylinder(KvBase& variable, KvIMode* mode) const {
    // The PathEntity reader is named here because the output is one KvBase; muxId and segmentTable
    // are read the same way, while lists of paths go into a KvPathArray without it.
    return Resolve<TemplateChain, PathEntity>(*this, KvVorl::currentCylinder, variable, mode);
}

bool KvRixProtocol::GetSemMuxId(KvBase& variable, KvIMode* mode) const {
    return Resolve<TemplateChain, PathEntity>(*this, KvVorl::muxId, variable, mode);
}

// ---------------------------------------------------------------------------------------------------------------
// Region protocol

bool KvRixRegionProtocol::GetSemLumEmulationOffset(std::int32_t& offset, KvIMode* mode) const {
    // The output's type selects how the value is read. The same call fills a number here, a
    // wrapper for ramCells and an array for lumRead; a reader is named as a second argument where
    // the type alone does not settle it.
    return Resolve<TemplateChain>(*this, KvVorl::lumEmulationOffset, offset, mode);
}

bool KvRixRegionProtocol::GetSemLumByteProtocol(std::int32_t& protocol, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::lumByteProtocol, protocol, mode);
}

bool KvRixRegionProtocol::GetEditList(KvRixEditorList& registry) const { return GetEntity(KvVorl::editList, registry); }
bool KvRixRegionProtocol::GetSemEditList(KvRixEditorList& registry, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::editList, registry, mode);
}

bool KvRixRegionProtocol::GetRamCells(KvRixRamCells& cells) const { return GetEntity(KvVorl::ramCells, cells); }
// The entity behind the wrapper is passed on as it is, in contrast to AddLumTransfer, which fills
// a new element from the attributes of the one it is given.
void KvRixRegionProtocol::SetRamCells(const KvRixRamCells& cells) { SetEntity(KvVorl::ramCells, cells.GetEntityPtr()); }
bool KvRixRegionProtocol::GetSemRamCells(KvRixRamCells& cells, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::ramCells, cells, mode);
}

bool KvRixRegionProtocol::GetGenericProtocol(KvRixGenericProtocol& protocol) const {
    return GetEntity(KvVorl::genericProtocol, protocol);
}
void KvRixRegionProtocol::SetGenericProtocol(const KvRixGenericProtocol& protocol) {
    SetEntity(KvVorl::genericProtocol, protocol.GetEntityPtr());
}
bool KvRixRegionProtocol::GetSemGenericProtocol(KvRixGenericProtocol& protocol, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::genericProtocol, protocol, mode);
}

bool KvRixRegionProtocol::GetLumChecksum(KvMemRegionArray& regions) const {
    return ReadList(*this, KvVorl::lumChecksum, regions);
}
bool KvRixRegionProtocol::GetSemLumChecksum(KvMemRegionArray& regions, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::lumChecksum, regions, mode);
}

KvRixLumTransferArray KvRixRegionProtocol::GetLumRead() { return KvRixLumTransferArray(OwnCopy(KvVorl::lumRead)); }
// False stands for a missing list and for an empty one alike, so a caller that has to tell them
// apart cannot use this form.
bool KvRixRegionProtocol::GetLumRead(KvRixLumTransferArray& transfers) const {
    return ReadList(*this, KvVorl::lumRead, transfers);
}
bool KvRixRegionProtocol::GetSemLumRead(KvRixLumTransferArray& transfers, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::lumRead, transfers, mode);
}

KvRixLumTransferArray KvRixRegionProtocol::GetLumWrite() { return KvRixLumTransferArray(OwnCopy(KvVorl::lumWrite)); }
bool KvRixRegionProtocol::GetLumWrite(KvRixLumTransferArray& transfers) const {
    return ReadList(*this, KvVorl::lumWrite, transfers);
}
bool KvRixRegionProtocol::GetSemLumWrite(KvRixLumTransferArray& transfers, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::lumWrite, transfers, mode);
}

KvRixUDKTriggerArray KvRixRegionProtocol::GetUdkTriggers() const {
    return KvRixUDKTriggerArray(View(KvVorl::udkTriggers));
}
// Overload resolution picks this form for a non-const object even when the caller just reads. To
// go through View, call it on a const reference; the form with an output array reads through
// ReadList.
KvRixUDKTriggerArray KvRixRegionProtocol::GetUdkTriggers() {
    return KvRixUDKTriggerArray(OwnCopy(KvVorl::udkTriggers));
}
bool KvRixRegionProtocol::GetUdkTriggers(KvRixUDKTriggerArray& triggers) const {
    return ReadList(*this, KvVorl::udkTriggers, triggers);
}
bool KvRixRegionProtocol::GetSemUdkTriggers(KvRixUDKTriggerArray& triggers, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::udkTriggers, triggers, mode);
}

bool KvRixRegionProtocol::GetLumChecksumExclude(KvPathArray& paths) const {
    return ReadList(*this, KvVorl::lumChecksumExclude, paths);
}
bool KvRixRegionProtocol::GetSemLumChecksumExclude(KvPathArray& paths, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::lumChecksumExclude, paths, mode);
}

// ---------------------------------------------------------------------------------------------------------------
// Generic protocol

bool KvRixGenericProtocol::GetSemTableReadOffset(std::int32_t& offset, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::tableReadOffset, offset, mode);
}
bool KvRixGenericProtocol::GetSemSegmentTable(KvBase& table, KvIMode* mode) const {
    return Resolve<TemplateChain, PathEntity>(*this, KvVorl::segmentTable, table, mode);
}
bool KvRixGenericProtocol::GetTimeTables(KvPathArray& tables) const {
    return ReadList(*this, KvVorl::timeTables, tables);
}
bool KvRixGenericProtocol::GetSemTimeTables(KvPathArray& tables, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::timeTables, tables, mode);
}

// ---------------------------------------------------------------------------------------------------------------
// Transfers, triggers, checks and RAM cells

bool KvRixLumTransfer::EndPointIs(JbSymbol endPoint, JbSymbol kind) const {
    // The kind has to match exactly, so a derived kind does not count. A missing end point or
    // several of them give false for whichever kind is asked, so false does not prove that the end
    // point has another kind.
    JbEntityPtr value = SoleValue(*this, endPoint);
    return value && value->Kind() == kind;
}

bool KvRixUDKTrigger::GetSemSyncTriggerByte(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::syncTriggerByte, text, mode);
}
bool KvRixUDKTrigger::GetSemUpdateInterval(std::string& text, KvIMode* mode) const {
    return Resolve<TemplateChain, Text>(*this, KvVorl::updateInterval, text, mode);
}
bool KvRixUDKTrigger::GetSemGenericTable(KvOnlineUpdate& table, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::genericTable, table, mode);
}
bool KvRixUDKTrigger::GetSemUpdateText(std::string& text, KvIMode* mode) const {
    // The update text is read as MlText, while the trigger byte and the interval are read as Text.
    // All three fill a std::string, so the tag has to be right: the output type cannot tell them
    // apart.
    return Resolve<TemplateChain, MlText>(*this, KvVorl::updateText, text, mode);
}

bool KvRixCheck::GetRegions(KvMemRegionArray& regions) const { return ReadList(*this, KvVorl::regions, regions); }
bool KvRixCheck::GetSemRegions(KvMemRegionArray& regions, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::regions, regions, mode);
}

bool KvRixRamCells::GetUnsigned(JbSymbol attr, std::uint32_t& value) const {
    std::int32_t bits = 0;
    if (!GetInteger(attr, bits))
        return false;
    // The attribute is read as a signed 32-bit number and its bits are taken over unchanged. A
    // stored -1 comes out as 4294967295 and -2147483648 as 2147483648. On failure `value` keeps
    // what it had.
    value = static_cast<std::uint32_t>(bits);
    return true;
}

bool KvRixRamCells::GetSemUnsigned(JbSymbol attr, std::uint32_t& value, KvIMode* mode) const {
    // As with the cylinder count, the value comes from GetUnsigned and no template chain is named
    // here; SetIMode gets the answer along with the mode.
    return SetIMode(attr, mode, GetUnsigned(attr, value));
}

bool KvRixLumTransferArray::GetLumTransfer(KvRixLumTransfer& transfer, std::uint32_t pos) const {
    // An invalid array is turned away before ElementAt is asked. On both false answers `transfer`
    // stays untouched, so a caller may loop until the first false without losing the last element.
    if (!IsValid())
        return false;
    JbEntityPtr element = ElementAt(pos);
    if (!element)
        return false;
    transfer = KvRixLumTransfer(element, true);
    return true;
}

void KvRixLumTransferArray::AddLumTransfer(const KvRixLumTransfer& transfer, std::uint32_t pos) {
    // The test stands before PutEmbedded, so an invalid transfer is caught while the list is still
    // unchanged and no empty element has been put in.
    if (!transfer.IsValid())
        JbRefCountPtrBase::PtrIsNull();
    const JbEntityPtr& original = transfer.GetEntityPtr();
    // The list gets an element of its own, and the attributes are copied into it one by one. The
    // caller's transfer stays a separate entity, so writing to the copy does not disturb the
    // iteration over the original.
    const JbEntityPtr copy = PutEmbedded(KvVorl::rixLumTransfer, pos, true);
    for (auto attribute = original->AttributeBegin(); attribute != original->AttributeEnd(); ++attribute)
        copy->CopyAttribute(**attribute);
}
