#pragma once
// Memory regions and mapping schemes.

#include "vorl/entity.h"
#include "vorl/values.h"
#include "vorl/wrappers.h"

#include <cstdint>
#include <string>

class KvBase;
class KvIfDataProxy;
class KvNumberType;
class KvRixRegionProtocol;

// ---------------------------------------------------------------------------------------------------------------
// Memory regions

/// An address range of the ECU's memory. Regions nest: `parent` names the enclosing one.
///
/// The plain accessors read the region's own value or else its template's, and write the region's own value
/// without any check. The semantic getters say how a value was found; the byte order, the alignment mode and the
/// access lists are taken from the enclosing regions where the region holds none. A walk along `parent` that
/// reaches KvVorl::Max_Type_Level steps (a cycle) ends with the terminating message 1003.
class KvMemRegion : public KvKind<KvEntity, KvVorl::memRegion> {
public:
    using KvKind::KvKind;

    // References and enumerations; a getter answers false (and leaves its output) when there is no value. An
    // enumeration setter raises JbTofaException (76/1011) for a name without enumerator, before any change.
    bool GetParent(KvMemRegion& parent) const { return GetEntity(KvVorl::parent, parent); }
    /// An empty handle removes the value. Nothing keeps the chain of parents free of cycles.
    void SetParent(const KvMemRegion& parent) { SetEntity(KvVorl::parent, parent.GetEntityPtr()); }
    /// The byte order: KvVorl::intel or KvVorl::motorola.
    bool GetDataFormat(JbSymbol& format) const { return GetEnum(KvVorl::dataFormat, format); }
    void SetDataFormat(JbSymbol format) { SetEnum(KvVorl::dataFormat, KvVorl::memDataFormat, format); }
    /// KvVorl::romData, romCode, ramData, intRamData, bootSW, reprogrammingSW or auxRam.
    bool GetRegionType(JbSymbol& type) const { return GetEnum(KvVorl::regionType, type); }
    void SetRegionType(JbSymbol type) { SetEnum(KvVorl::regionType, KvVorl::memRegionType, type); }
    bool GetSegmentPrgType(JbSymbol& type) const { return GetEnum(KvVorl::segmentPrgType, type); }
    void SetSegmentPrgType(JbSymbol type) { SetEnum(KvVorl::segmentPrgType, KvVorl::memSegmentPrgType, type); }
    bool GetSegmentMemoryType(JbSymbol& type) const { return GetEnum(KvVorl::segmentMemoryType, type); }
    void SetSegmentMemoryType(JbSymbol type) { SetEnum(KvVorl::segmentMemoryType, KvVorl::memSegmentMemoryType, type); }
    bool GetSegmentAttribute(JbSymbol& attribute) const { return GetEnum(KvVorl::segmentAttribute, attribute); }
    void SetSegmentAttribute(JbSymbol attribute) {
        SetEnum(KvVorl::segmentAttribute, KvVorl::memSegmentAttribute, attribute);
    }
    bool GetRegionProtocol(KvRixRegionProtocol& protocol) const;
    /// An empty handle removes the value.
    void SetRegionProtocol(const KvRixRegionProtocol& protocol);

    // The start and size are stored signed and read as unsigned 32-bit numbers: a stored -1 is 4294967295.
    /// False, and `address` unchanged, when the region holds none.
    bool GetStartAddress(std::uint32_t& address) const;
    /// 0 when the region holds none.
    std::uint32_t GetStartAddress() const;
    /// Writes without looking at the parent; always true.
    bool SetStartAddress(std::uint32_t address);
    bool GetByteSize(std::uint32_t& size) const;
    std::uint32_t GetByteSize() const;
    bool SetByteSize(std::uint32_t size);

    // Signed integers.
    bool GetAddressOffset(std::int32_t& offset) const { return GetInteger(KvVorl::addressOffset, offset); }
    void SetAddressOffset(std::int32_t offset) { SetInteger(KvVorl::addressOffset, offset); }
    bool GetAddressOffsetMapping(std::int32_t& offset) const {
        return GetInteger(KvVorl::addressOffsetMapping, offset);
    }
    void SetAddressOffsetMapping(std::int32_t offset) { SetInteger(KvVorl::addressOffsetMapping, offset); }
    bool GetAddressOffsetRSW(std::int32_t& offset) const { return GetInteger(KvVorl::addressOffsetRSW, offset); }
    void SetAddressOffsetRSW(std::int32_t offset) { SetInteger(KvVorl::addressOffsetRSW, offset); }
    bool GetAddressExtension(std::int32_t& extension) const { return GetInteger(KvVorl::addressExtension, extension); }
    void SetAddressExtension(std::int32_t extension) { SetInteger(KvVorl::addressExtension, extension); }
    bool GetOrder(std::int32_t& order) const { return GetInteger(KvVorl::order, order); }
    void SetOrder(std::int32_t order) { SetInteger(KvVorl::order, order); }

    // The calibration interfaces (enumerators of `interface`) that may read, write or flash the region, and the
    // tools (enumerators of `memRegionProcessingTool`) to which it is hidden. A getter answers the null symbol
    // beyond the end; a setter at or beyond the end appends; a removal of a name that is not in the list changes
    // nothing and answers false.
    std::uint32_t GetReadAccessSize() const { return GetSize(KvVorl::readAccess); }
    JbSymbol GetReadAccess(std::uint32_t pos) const { return GetEnum(KvVorl::readAccess, pos); }
    void SetReadAccess(JbSymbol name, std::uint32_t pos) {
        SetEnum(KvVorl::readAccess, KvVorl::kv_interface, name, pos);
    }
    bool RemoveReadAccess(JbSymbol name) { return RemoveEnum(KvVorl::readAccess, KvVorl::kv_interface, name); }
    std::uint32_t GetWriteAccessSize() const { return GetSize(KvVorl::writeAccess); }
    JbSymbol GetWriteAccess(std::uint32_t pos) const { return GetEnum(KvVorl::writeAccess, pos); }
    void SetWriteAccess(JbSymbol name, std::uint32_t pos) {
        SetEnum(KvVorl::writeAccess, KvVorl::kv_interface, name, pos);
    }
    bool RemoveWriteAccess(JbSymbol name) { return RemoveEnum(KvVorl::writeAccess, KvVorl::kv_interface, name); }
    std::uint32_t GetFlashSize() const { return GetSize(KvVorl::flash); }
    JbSymbol GetFlash(std::uint32_t pos) const { return GetEnum(KvVorl::flash, pos); }
    void SetFlash(JbSymbol name, std::uint32_t pos) { SetEnum(KvVorl::flash, KvVorl::kv_interface, name, pos); }
    bool RemoveFlash(JbSymbol name) { return RemoveEnum(KvVorl::flash, KvVorl::kv_interface, name); }
    std::uint32_t GetInvisibleToSize() const { return GetSize(KvVorl::invisibleTo); }
    JbSymbol GetInvisibleTo(std::uint32_t pos) const { return GetEnum(KvVorl::invisibleTo, pos); }
    void SetInvisibleTo(JbSymbol name, std::uint32_t pos) {
        SetEnum(KvVorl::invisibleTo, KvVorl::memRegionProcessingTool, name, pos);
    }

    // Where the region's identification and flash version lie: a path value, an instance and a member path inside
    // it. The getters answer false without one; a setter puts a new path to `base` with an empty member path in
    // place of the old one (an empty handle removes it), and the AndGetMemberPath form hands back that member
    // path, writable, for the caller to fill.
    bool GetIdentName(KvBase& base) const { return GetPathEntity(KvVorl::identName, base); }
    bool GetIdentName(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::identName, path); }
    void SetIdentName(const KvBase& base) { SetPathEntity(KvVorl::identName, base); }
    KvMemberPath SetIdentNameAndGetMemberPath(const KvBase& base) {
        return SetPathEntityAndGetMemberPath(KvVorl::identName, base);
    }
    bool GetIdentVersion(KvBase& base) const { return GetPathEntity(KvVorl::identVersion, base); }
    bool GetIdentVersion(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::identVersion, path); }
    void SetIdentVersion(const KvBase& base) { SetPathEntity(KvVorl::identVersion, base); }
    KvMemberPath SetIdentVersionAndGetMemberPath(const KvBase& base) {
        return SetPathEntityAndGetMemberPath(KvVorl::identVersion, base);
    }
    bool GetFlashVersion(KvBase& base) const { return GetPathEntity(KvVorl::flashVersion, base); }
    bool GetFlashVersion(KvMemberPath& path) const { return GetPathMemberPath(KvVorl::flashVersion, path); }
    void SetFlashVersion(const KvBase& base) { SetPathEntity(KvVorl::flashVersion, base); }
    KvMemberPath SetFlashVersionAndGetMemberPath(const KvBase& base) {
        return SetPathEntityAndGetMemberPath(KvVorl::flashVersion, base);
    }

    // Interface data: embedded `ifDataProxy` entities.
    /// A read-only wrapper of the list; false (and `list` unchanged) when the region holds no element.
    bool GetIfData(KvAttributeArrayEmbedded<KvIfDataProxy>& list) const;
    /// The region's own list, created empty when missing, writable.
    KvAttributeArrayEmbedded<KvIfDataProxy> GetIfData();

    // The alignment mode: one embedded `memAlignmentMode` with the flag `isBitAddressable` and the alignments
    // `alignmentByte`, `alignmentWord`, `alignmentLong`, `alignmentFloat` and `alignmentDouble` (named by
    // `which`, in bytes). The getters read the region's own mode (or its template's) alone. A setter first gives
    // the region a mode of its own: a copy of the template's, or a new one.
    bool GetIsBitAddressable(bool& on) const;
    void SetIsBitAddressable(bool on);
    bool GetAlignment(std::int32_t& bytes, JbSymbol which) const;
    void SetAlignment(std::int32_t bytes, JbSymbol which);
    /// Removes the field from the region's own mode; nothing when the region has no mode of its own.
    void RemoveAlignmentModeAttribute(JbSymbol which);

    // The memory page: one embedded `ccpMemoryPage`, whose reference attributes the caller names by `which`.
    // Reading and writing follow the alignment mode.
    bool GetMemoryPage(KvRoot& entity, JbSymbol which) const;
    /// An empty handle removes the value.
    void SetMemoryPage(const KvRoot& entity, JbSymbol which);
    void RemoveMemoryPage(JbSymbol which);

    // Semantic getters: the region's own value (or its template's).
    bool GetSemParent(KvMemRegion& parent, KvIMode* mode = nullptr) const;
    bool GetSemRegionType(JbSymbol& type, KvIMode* mode = nullptr) const;
    bool GetSemStartAddress(std::uint32_t& address, KvIMode* mode = nullptr) const;
    bool GetSemByteSize(std::uint32_t& size, KvIMode* mode = nullptr) const;
    /// The instance that the path value refers to; false also when it refers to none.
    bool GetSemIdentName(KvBase& base, KvIMode* mode = nullptr) const;
    bool GetSemIdentVersion(KvBase& base, KvIMode* mode = nullptr) const;
    bool GetSemFlashVersion(KvBase& base, KvIMode* mode = nullptr) const;
    /// The member path of the path value, read-only; the path values are never inherited.
    bool GetSemIdentName(KvMemberPath& path, KvIMode* mode = nullptr) const;
    bool GetSemIdentVersion(KvMemberPath& path, KvIMode* mode = nullptr) const;
    bool GetSemFlashVersion(KvMemberPath& path, KvIMode* mode = nullptr) const;
    bool GetSemRegionProtocol(KvRixRegionProtocol& protocol, KvIMode* mode = nullptr) const;
    bool GetSemOrder(std::int32_t& order, KvIMode* mode = nullptr) const;
    /// The sizes of the region's own lists; the parent's do not count. Valid when not 0.
    std::uint32_t GetSemReadAccessSize(KvIMode* mode = nullptr) const;
    std::uint32_t GetSemWriteAccessSize(KvIMode* mode = nullptr) const;
    std::uint32_t GetSemFlashSize(KvIMode* mode = nullptr) const;

    // Semantic getters that inherit along `parent`: the first region from this one up that holds the value
    // gives it (indirect when that is not this region).
    bool GetSemDataFormat(JbSymbol& format, KvIMode* mode = nullptr) const;
    bool GetSemIsBitAddressable(bool& on, KvIMode* mode = nullptr) const;
    bool GetSemAlignment(std::int32_t& bytes, JbSymbol which, KvIMode* mode = nullptr) const;
    /// As GetSemDataFormat; the null symbol when no region up the chain holds a byte order.
    JbSymbol GetDataFormat() const;

    /// Whether the region's type is one that holds data objects: romData, ramData or intRamData.
    bool IsValidMemoryRegion() const;
    /// Whether the interface `name` may read the region. The first region from this one up that holds a list at all
    /// (even an empty one) decides; without any, false.
    bool HasReadAccess(JbSymbol name) const;
    bool HasWriteAccess(JbSymbol name) const;
    bool HasFlash(JbSymbol name) const;
    /// Whether the region's own list hides it from the tool; the parent is not asked.
    bool HasInvisibleTo(JbSymbol tool) const;

    /// Moves the start, refused (false, nothing written) when the parent starts above `address`. The size is not
    /// looked at, so the end may then lie outside the parent.
    bool SetSemStartAddress(std::uint32_t address);
    /// Resizes the region, refused (false, nothing written) when it would end beyond the end of its parent or
    /// beyond the top of the 32-bit address space; a region may end exactly there.
    bool SetSemByteSize(std::uint32_t size);

    // Check
    /// The common rules; when they pass, the interface data: each template's data once, checked for the scope of
    /// regions, and a template named by a second proxy (2309).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

/// A list of references to memory regions held by another entity.
class KvMemRegionArray : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The region at `pos`, without kind check; empty beyond the end.
    KvMemRegion GetMemRegion(std::uint32_t pos) const { return KvMemRegion(ElementAt(pos), true); }
    /// Replaces the value at `pos` by a reference to `region`; at the end: appends.
    void SetMemRegion(const KvMemRegion& region, std::uint32_t pos) { PutReference(region, pos, false); }
    /// Inserts a reference to `region` before `pos` (kvAppend appends).
    void AddMemRegion(const KvMemRegion& region, std::uint32_t pos = kvAppend) { PutReference(region, pos, true); }
};

// ---------------------------------------------------------------------------------------------------------------
// Mapping schemes

class KvMappingElementArray;

/// How an object lies in memory. Every value is the scheme's own or its template's; nothing is inherited from
/// elsewhere. A getter with an output answers whether there is a value and leaves the output alone otherwise; the
/// boolean getters without argument answer false when there is none. Enumeration setters raise JbTofaException
/// (76/1011) for a name without enumerator. The schemes named KvVorl::onlineBitlib and KvVorl::parameterBitlib
/// lay out bits whatever their `isLibBit` says, and KvVorl::parameterAscii and KvVorl::cBaseAscii texts; no
/// accessor here treats them apart.
class KvMappingScheme : public KvKind<KvEntity, KvVorl::mappingScheme> {
public:
    using KvKind::KvKind;

    // Flags.
    /// A character string: the last array dimension is its length.
    bool GetIsAscii() const { return GetBoolean(KvVorl::isAscii); }
    bool GetIsAscii(bool& on) const { return GetBoolean(KvVorl::isAscii, on); }
    void SetIsAscii(bool on) { SetBoolean(KvVorl::isAscii, on); }
    /// One bit of a bit library.
    bool GetIsLibBit() const { return GetBoolean(KvVorl::isLibBit); }
    bool GetIsLibBit(bool& on) const { return GetBoolean(KvVorl::isLibBit, on); }
    void SetIsLibBit(bool on) { SetBoolean(KvVorl::isLibBit, on); }
    bool GetIsValBlk() const { return GetBoolean(KvVorl::isValBlk); }
    bool GetIsValBlk(bool& on) const { return GetBoolean(KvVorl::isValBlk, on); }
    void SetIsValBlk(bool on) { SetBoolean(KvVorl::isValBlk, on); }
    bool GetByRows() const { return GetBoolean(KvVorl::byRows); }
    bool GetByRows(bool& on) const { return GetBoolean(KvVorl::byRows, on); }
    void SetByRows(bool on) { SetBoolean(KvVorl::byRows, on); }
    /// The axis points alternate with the values.
    bool GetAlternate() const { return GetBoolean(KvVorl::alternate); }
    bool GetAlternate(bool& on) const { return GetBoolean(KvVorl::alternate, on); }
    void SetAlternate(bool on) { SetBoolean(KvVorl::alternate, on); }
    /// The axis points are stored inside the object.
    bool GetIsEmbedded() const { return GetBoolean(KvVorl::isEmbedded); }
    bool GetIsEmbedded(bool& on) const { return GetBoolean(KvVorl::isEmbedded, on); }
    void SetIsEmbedded(bool on) { SetBoolean(KvVorl::isEmbedded, on); }
    /// Laid out as an array: no alignment between the elements.
    bool GetIsArray() const { return GetBoolean(KvVorl::isArray); }
    bool GetIsArray(bool& on) const { return GetBoolean(KvVorl::isArray, on); }
    void SetIsArray(bool on) { SetBoolean(KvVorl::isArray, on); }

    // The data type.
    bool GetDataTypeKind(JbSymbol& kind) const { return GetEnum(KvVorl::dataTypeKind, kind); }
    void SetDataTypeKind(JbSymbol kind) { SetEnum(KvVorl::dataTypeKind, KvVorl::dataTypeKind, kind); }
    /// The referenced number type, without kind check.
    bool GetDataType(KvNumberType& type) const;
    /// An empty handle removes the value.
    void SetDataType(const KvNumberType& type);

    // Alignments, in bytes; they override those of the object's memory region.
    bool GetAlignmentByte(std::int32_t& bytes) const { return GetInteger(KvVorl::alignmentByte, bytes); }
    void SetAlignmentByte(std::int32_t bytes) { SetInteger(KvVorl::alignmentByte, bytes); }
    bool GetAlignmentWord(std::int32_t& bytes) const { return GetInteger(KvVorl::alignmentWord, bytes); }
    void SetAlignmentWord(std::int32_t bytes) { SetInteger(KvVorl::alignmentWord, bytes); }
    bool GetAlignmentLong(std::int32_t& bytes) const { return GetInteger(KvVorl::alignmentLong, bytes); }
    void SetAlignmentLong(std::int32_t bytes) { SetInteger(KvVorl::alignmentLong, bytes); }
    bool GetAlignmentFloat(std::int32_t& bytes) const { return GetInteger(KvVorl::alignmentFloat, bytes); }
    void SetAlignmentFloat(std::int32_t bytes) { SetInteger(KvVorl::alignmentFloat, bytes); }
    bool GetAlignmentDouble(std::int32_t& bytes) const { return GetInteger(KvVorl::alignmentDouble, bytes); }
    void SetAlignmentDouble(std::int32_t bytes) { SetInteger(KvVorl::alignmentDouble, bytes); }

    // Mapping kinds: a list of enumerators of `mappingKind`. A getter answers the null symbol beyond the end; a
    // setter at or beyond the end appends; a removal of a name that is not in the list changes nothing.
    std::uint32_t GetMappingKindSize() const { return GetSize(KvVorl::mappingKind); }
    JbSymbol GetMappingKind(std::uint32_t pos) const { return GetEnum(KvVorl::mappingKind, pos); }
    void SetMappingKind(JbSymbol kind, std::uint32_t pos) {
        SetEnum(KvVorl::mappingKind, KvVorl::mappingKind, kind, pos);
    }
    bool RemoveMappingKind(JbSymbol kind) { return RemoveEnum(KvVorl::mappingKind, KvVorl::mappingKind, kind); }
    /// Whether the list holds `kind`.
    bool HasMappingKind(JbSymbol kind) const;

    // The mapping elements, in layout order.
    /// Whether the scheme holds at least one element.
    bool HasMappingElements() const { return GetSize(KvVorl::mappingElements) > 0; }
    /// The list as read, read-only; invalid when there is none.
    KvMappingElementArray GetMappingElements() const;
    /// The scheme's own list, created empty when missing, writable.
    KvMappingElementArray GetMappingElements();
    /// A read-only wrapper of the list; false (and `elements` unchanged) when the scheme holds no element.
    bool GetMappingElements(KvMappingElementArray& elements) const;

    // Semantic getters: the scheme's own value (or its template's).
    bool GetSemIsAscii(bool& on, KvIMode* mode = nullptr) const;
    bool GetSemIsLibBit(bool& on, KvIMode* mode = nullptr) const;
    bool GetSemIsValBlk(bool& on, KvIMode* mode = nullptr) const;
    bool GetSemByRows(bool& on, KvIMode* mode = nullptr) const;
    bool GetSemAlternate(bool& on, KvIMode* mode = nullptr) const;
    bool GetSemIsEmbedded(bool& on, KvIMode* mode = nullptr) const;
    bool GetSemIsArray(bool& on, KvIMode* mode = nullptr) const;
    bool GetSemDataTypeKind(JbSymbol& kind, KvIMode* mode = nullptr) const;
    /// The referenced number type, without kind check.
    bool GetSemDataType(KvNumberType& type, KvIMode* mode = nullptr) const;
    bool GetSemAlignmentByte(std::int32_t& bytes, KvIMode* mode = nullptr) const;
    bool GetSemAlignmentWord(std::int32_t& bytes, KvIMode* mode = nullptr) const;
    bool GetSemAlignmentLong(std::int32_t& bytes, KvIMode* mode = nullptr) const;
    bool GetSemAlignmentFloat(std::int32_t& bytes, KvIMode* mode = nullptr) const;
    bool GetSemAlignmentDouble(std::int32_t& bytes, KvIMode* mode = nullptr) const;
    /// A read-only wrapper of the list; false when the scheme holds no element.
    bool GetSemMappingElements(KvMappingElementArray& elements, KvIMode* mode = nullptr) const;
    /// The number of mapping kinds; valid when not 0.
    std::uint32_t GetSemMappingKindSize(KvIMode* mode = nullptr) const;

    // Compatibility
    /// Whether `other` lays `object` out in memory as this scheme does: 1 when it does, -1 when not, 0 when that
    /// depends on the object and `object` is empty. Raises JbSchemaException when a rule needs the object as a
    /// map or an instrumentation entity and it is none.
    std::int32_t IsASAP2CompatibleWith(const KvMappingScheme& other, const KvBase& object) const;
    // The steps of the comparison.
    /// The number of elements of `kind`: -1 for one element for all axes, -2 for a mix of that with others or an
    /// element without kind.
    static std::int32_t _GetAmountOfKind(const KvMappingElementArray& elements, JbSymbol kind);
    /// The comparison of the amounts of `kind` on both sides, as IsASAP2CompatibleWith answers.
    static std::int32_t _QuickCompareOfMappingElements(const KvMappingElementArray& own,
                                                       const KvMappingElementArray& other, JbSymbol kind,
                                                       const KvBase& object);
    /// Whether the elements of `own` come in the order of those of `other`, further elements of one axis kind
    /// aside.
    static bool _CheckOrderOfMappingElements(const KvMappingElementArray& own, const KvMappingElementArray& other);
    /// Whether two number types have the same size and signedness.
    static bool _CompareNumberType(const KvBase& first, const KvBase& second);
};

/// The mapping elements of a scheme, each an embedded `mappingElement` reached by its position `i`.
///
/// A getter answers false (and leaves its output alone) when there is no element `i` or the element holds no such
/// value; the boolean getters without output then answer false. A setter writes into element `i`, and when `i` is
/// at or beyond the end into one new element appended at the end, however far beyond `i` lies. Enumeration
/// setters raise JbTofaException (76/1011) for a name without enumerator.
class KvMappingElementArray : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The element at `i`; one new element appended at the end when `i` is not below the size.
    KvRoot GetEntity(std::uint32_t i) { return _GetEntity(KvVorl::mappingElement, i); }
    /// The element at `i`; empty when there is no list or `i` is not below the size.
    KvRoot GetConstEntity(std::uint32_t i) const { return _GetConstEntity(i); }

    /// An enumerator of `mappingElementKind`: KvVorl::values, axisSize, axisValues and so on.
    bool GetKind(JbSymbol& kind, std::uint32_t i) const;
    void SetKind(JbSymbol kind, std::uint32_t i);
    /// The 1-based axis the element belongs to; -1 for all axes.
    bool GetAxisNumber(std::int32_t& axis, std::uint32_t i) const;
    void SetAxisNumber(std::int32_t axis, std::uint32_t i);
    bool GetAxisDecrIndex(std::uint32_t i) const;
    bool GetAxisDecrIndex(bool& on, std::uint32_t i) const;
    void SetAxisDecrIndex(bool on, std::uint32_t i);
    /// The number type of one unit of the element; raises JbSchemaException when the reference leads to an
    /// entity of another kind.
    bool GetDataType(KvNumberType& type, std::uint32_t i) const;
    /// An empty handle removes the value.
    void SetDataType(const KvNumberType& type, std::uint32_t i);
    bool GetMemberName(std::string& name, std::uint32_t i) const;
    void SetMemberName(const std::string& name, std::uint32_t i);
    /// The size of one unit of the element in bytes, before its data type.
    bool GetPointerSize(std::int32_t& bytes, std::uint32_t i) const;
    void SetPointerSize(std::int32_t bytes, std::uint32_t i);
    bool GetDataTypeKind(JbSymbol& kind, std::uint32_t i) const;
    void SetDataTypeKind(JbSymbol kind, std::uint32_t i);
    bool GetMultiplied(std::uint32_t i) const;
    bool GetMultiplied(bool& on, std::uint32_t i) const;
    void SetMultiplied(bool on, std::uint32_t i);
    bool GetFixAxisSize(std::int32_t& size, std::uint32_t i) const;
    void SetFixAxisSize(std::int32_t size, std::uint32_t i);

private:
    /// The value of `attr` in element `i`, read in the form the output type implies.
    template <class T> bool Read(JbSymbol attr, T& out, std::uint32_t i) const;
};

class KvMappingSchemeOnline : public KvKind<KvMappingScheme, KvVorl::mappingSchemeOnline> {
public:
    using KvKind::KvKind;

    // Checks
    /// The generic check; at level 1 also that the flags this kind has no use for hold no value (2032).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

class KvMappingSchemeParameter : public KvKind<KvMappingScheme, KvVorl::mappingSchemeParameter> {
public:
    using KvKind::KvKind;

    // Checks
    /// The generic check; at level 1 also that the flags this kind has no use for hold no value (2032).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

class KvMappingSchemeCBase : public KvKind<KvMappingScheme, KvVorl::mappingSchemeCBase> {
public:
    using KvKind::KvKind;

    // Checks
    /// The generic check; at level 1 also that the flags this kind has no use for hold no value (2032).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

class KvMappingSchemeAxis : public KvKind<KvMappingScheme, KvVorl::mappingSchemeAxis> {
public:
    using KvKind::KvKind;

    // Checks
    /// The generic check; at level 1 also that the flags this kind has no use for hold no value (2032).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};

class KvMappingSchemeMap : public KvKind<KvMappingScheme, KvVorl::mappingSchemeMap> {
public:
    using KvKind::KvKind;

    // Checks
    /// The generic check; at level 1 also that the flags this kind has no use for hold no value (2032).
    bool ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) override;
};
