// The layout of one object's mapping elements: where its values, axis sizes and axis points start, and how
// large it is.

#include "vorl/instr.h"
#include "vorl/layout.h"
#include "vorl/manager.h"
#include "vorl/navigator.h"

#include <algorithm>
#include <cstdint>

namespace {

/// The axis slots a map can hold; an axis number beyond them takes no room.
constexpr std::uint32_t slotCount = 3;

/// An offset that does not fit is held at the largest one instead of wrapping round to a small one.
std::uint32_t Held(std::uint64_t offset) {
    return offset > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(offset);
}

/// A size times a count.
std::uint32_t Times(std::uint32_t size, std::uint32_t count) { return Held(std::uint64_t{size} * count); }

/// A sum of offsets and sizes.
std::uint32_t Plus(std::uint32_t a, std::uint32_t b) { return Held(std::uint64_t{a} + b); }

/// What the layout knows of one axis slot of the object.
struct AxisSlot {
    std::uint32_t points = 1;
    bool isVirtual = false;
    bool embedded = false;
    /// The size of one point: the axis's type, unless an `axisValues` element names a data type.
    std::int32_t pointBytes = 0;

    /// The room the points take inside the object: only embedded points of an axis that is not virtual are.
    std::uint32_t Room() const {
        return embedded && !isVirtual ? Times(static_cast<std::uint32_t>(pointBytes), points) : 0;
    }
};

struct Alignments {
    std::int32_t byte = 1, word = 2, word32 = 4, word64 = 4;
};

/// Replaces `alignment` by what `read` finds. The layout divides by every alignment: one below 1 counts as 1.
template <class Read> void ReadAlignment(std::int32_t& alignment, Read read) {
    std::int32_t value = 0;
    if (read(value))
        alignment = std::max<std::int32_t>(value, 1);
}

void FromRegion(const KvBase& object, Alignments& align) {
    KvMemRegion region;
    if (!object.GetSemMemoryRegion(region))
        return;
    bool bitAddressable = false;
    if (region.GetSemIsBitAddressable(bitAddressable) && bitAddressable)
        return;
    auto field = [&region](JbSymbol which) {
        return [&region, which](std::int32_t& value) { return region.GetSemAlignment(value, which); };
    };
    ReadAlignment(align.byte, field(KvVorl::alignmentByte));
    ReadAlignment(align.word, field(KvVorl::alignmentWord));
    ReadAlignment(align.word32, field(KvVorl::alignmentLong));
    ReadAlignment(align.word64, field(KvVorl::alignmentDouble));
}

void FromScheme(const KvMappingScheme& scheme, Alignments& align) {
    ReadAlignment(align.word64, [&scheme](std::int32_t& value) { return scheme.GetSemAlignmentDouble(value); });
    ReadAlignment(align.word32, [&scheme](std::int32_t& value) { return scheme.GetSemAlignmentLong(value); });
    ReadAlignment(align.word, [&scheme](std::int32_t& value) { return scheme.GetSemAlignmentWord(value); });
    ReadAlignment(align.byte, [&scheme](std::int32_t& value) { return scheme.GetSemAlignmentByte(value); });
}

/// The byte size of the type at the end of the entity's type chain; 0 without one.
std::int32_t TypeBytes(const KvBase& entity, std::int32_t* bits = nullptr) {
    std::int32_t bytes = 0;
    KvBase type;
    if (entity.GetSemType(type, 0)) {
        type.GetSemByteSize(bytes);
        if (bits)
            type.GetSemBitSize(*bits);
    }
    return bytes;
}

AxisSlot SlotOf(const KvAxis& axis) {
    AxisSlot slot;
    std::int32_t points = 0;
    // A count below 0 has no points, as 0 has.
    if (axis.GetSemAxisSize(points))
        slot.points = static_cast<std::uint32_t>(std::max(points, 0));
    axis.GetSemIsVirtual(slot.isVirtual);
    slot.pointBytes = TypeBytes(axis);
    KvMappingScheme scheme;
    if (axis.GetSemMappingScheme(scheme))
        scheme.GetSemIsEmbedded(slot.embedded);
    return slot;
}

/// Raises JbSchemaException where a slot leads to something other than an axis.
std::uint32_t MapSlots(const KvMap& map, AxisSlot (&slots)[slotCount]) {
    KvAxisArray axes;
    if (!map.GetSemAxes(axes))
        return 0;
    for (std::uint32_t m = 0; m < std::min(axes.Size(), slotCount); ++m) {
        KvBase base;
        KvMemberPath path = axes.GetBaseAndMemberPath(base, m);
        if (base.IsValid())
            slots[m] = SlotOf(KvNavigator(base, path).GetCurrent().As<KvAxis>());
    }
    return axes.Size();
}

/// The size of a pointer: that of the number type "int", else 2.
std::uint32_t PointerSize(const KvBase& pointer) {
    KvRoot type;
    std::int32_t bytes = 0;
    const KvManager* manager = pointer.GetKvManager();
    if (manager && manager->GetDefinition(type, KvVorl::numberType, KvVorl::kv_int) &&
        KvBase(type.GetEntityPtr(), true).GetSemByteSize(bytes))
        return static_cast<std::uint32_t>(bytes);
    return 2;
}

/// The next multiple of `alignment` from `offset`, which is not one.
std::uint32_t RoundUp(std::uint32_t offset, std::int32_t alignment) {
    auto a = static_cast<std::uint32_t>(alignment);
    return Held(std::uint64_t{a} * ((offset - 1) / a + 1));
}

/// Aligns the start of an element by its unit size: by the largest class the unit reaches whose alignment the
/// offset misses, once.
std::uint32_t Aligned(std::uint32_t offset, std::int32_t unit, const Alignments& align) {
    auto misses = [offset](std::int32_t a) { return offset % static_cast<std::uint32_t>(a) != 0; };
    if (unit >= 8 && misses(align.word64))
        return RoundUp(offset, align.word64);
    if (unit >= 4 && misses(align.word32))
        return RoundUp(offset, align.word32);
    if (unit >= 2 && misses(align.word))
        return RoundUp(offset, align.word);
    if (unit >= 1 && misses(align.byte))
        return RoundUp(offset, align.byte);
    return offset;
}

/// The walk over the mapping elements of one object.
class Layout {
public:
    Layout(const KvBase& object, std::uint32_t count, std::int32_t stop) : count_(count), stop_(stop) {
        if (object.IsKindOf(KvVorl::kv_map))
            kind_ = Kind::map;
        else if (object.IsKindOf(KvVorl::axis))
            kind_ = Kind::axis;
        FromRegion(object, align_);
        typeBytes_ = TypeBytes(object, &typeBits_);
        KvMappingScheme scheme;
        hasScheme_ = object.GetSemMappingScheme(scheme);
        if (kind_ == Kind::map)
            axisCount_ = MapSlots(KvMap(object.GetEntityPtr(), true), slots_);
        else if (kind_ == Kind::axis)
            slots_[0] = SlotOf(KvAxis(object.GetEntityPtr(), true));
        if (hasScheme_ && scheme.GetSemMappingElements(elements_)) {
            scheme.GetSemAlternate(alternate_);
            scheme.GetSemIsArray(isArray_);
            FromScheme(scheme, align_);
        }
    }

    void Run(std::uint32_t& byteOffset, std::uint32_t& bitOffset) {
        if (elements_.Size() == 0) {
            previousSize_ = static_cast<std::uint32_t>(typeBytes_);
            previousBits_ = static_cast<std::uint32_t>(typeBits_);
        } else if (count_ != 0) {
            for (std::uint32_t e = 0; e < elements_.Size(); ++e)
                if (Place(e) || e + 1 == count_)
                    break;
        }
        if (stop_ < 0 && count_ == kvAppend)
            Advance();
        byteOffset = offset_;
        bitOffset = bits_;
    }

private:
    enum class Kind { map, axis, other };

    /// Steps past the element before.
    void Advance() {
        bits_ += previousBits_;
        offset_ = Plus(offset_, Plus(previousSize_, bits_ / 8));
        bits_ %= 8;
    }

    /// The unit size of element `e`; records the point size of its axis where it names a data type for them.
    std::int32_t Unit(std::uint32_t e, JbSymbol kind, std::int32_t axis) {
        std::int32_t unit = 0;
        if (elements_.GetPointerSize(unit, e))
            return unit;
        KvNumberType type;
        if (!elements_.GetDataType(type, e) || !type.GetSemByteSize(unit))
            return typeBytes_;
        if (kind == KvVorl::axisValues) {
            if (axis == -1)
                for (AxisSlot& slot : slots_)
                    slot.pointBytes = unit;
            else if (axis >= 1 && axis <= static_cast<std::int32_t>(slotCount))
                slots_[axis - 1].pointBytes = unit;
        }
        return unit;
    }

    /// The slots a map's element for all axes covers.
    std::uint32_t MapSlotsInUse() const { return std::min(axisCount_, slotCount); }

    /// Places element `e`; answers whether the layout stops at its start.
    bool Place(std::uint32_t e) {
        std::int32_t axis = 0;
        elements_.GetAxisNumber(axis, e);
        JbSymbol kind;
        elements_.GetKind(kind, e);
        Advance();
        std::int32_t unit = Unit(e, kind, axis);
        previousSize_ = static_cast<std::uint32_t>(unit);
        previousBits_ = 0;
        // Where the points of the axis asked for lie inside an element for all axes: past those before it.
        std::uint32_t inside = 0;
        bool stops = false;
        if (kind == KvVorl::values) {
            previousBits_ = static_cast<std::uint32_t>(typeBits_);
            if (kind_ == Kind::map) {
                previousSize_ =
                    Times(Times(Times(previousSize_, slots_[0].points), slots_[1].points), slots_[2].points);
                stops = stop_ == 0 || (stop_ > 0 && alternate_);
            } else if (kind_ == Kind::axis) {
                previousSize_ = slots_[0].isVirtual || slots_[0].embedded ? 0 : Times(previousSize_, slots_[0].points);
                stops = stop_ == 0;
            } else {
                stops = stop_ == 0;
            }
        } else if (kind == KvVorl::axisSize) {
            if (kind_ != Kind::axis && static_cast<std::int64_t>(axisCount_) < axis)
                previousSize_ = 0;
        } else if (kind == KvVorl::axisValues) {
            stops = stop_ >= 0 && alternate_;
            if (kind_ == Kind::map && axis == -1) {
                previousSize_ = 0;
                unit = 0;
                for (std::uint32_t m = 0; m < MapSlotsInUse(); ++m) {
                    if (slots_[m].Room() > 0 && unit == 0)
                        unit = slots_[m].pointBytes;
                    if (!alternate_ && stop_ > 0 && m + 1 < static_cast<std::uint32_t>(stop_))
                        inside = Plus(inside, slots_[m].Room());
                    previousSize_ = Plus(previousSize_, slots_[m].Room());
                }
                stops = stops || (stop_ > 0 && static_cast<std::uint32_t>(stop_) <= MapSlotsInUse());
                if (alternate_)
                    inside = 0;
            } else if (kind_ == Kind::map && axis >= 1 && axis <= static_cast<std::int32_t>(slotCount)) {
                const AxisSlot& slot = slots_[axis - 1];
                unit = slot.pointBytes;
                previousSize_ = static_cast<std::uint32_t>(axis) <= axisCount_ ? slot.Room() : 0;
                stops = stops || stop_ == axis;
            } else {
                previousSize_ = 0;
            }
        } else if (kind == KvVorl::byteMapFactor) {
            if (unit != 1)
                previousSize_ = 0;
        }
        if (previousSize_ == 0)
            unit = 0;
        if (!isArray_)
            offset_ = Aligned(offset_, unit, align_);
        if (stops)
            offset_ = Plus(offset_, inside);
        return stops;
    }

    const std::uint32_t count_;
    const std::int32_t stop_;
    Kind kind_ = Kind::other;
    Alignments align_;
    std::int32_t typeBytes_ = 0, typeBits_ = 0;
    bool hasScheme_ = false, alternate_ = false, isArray_ = false;
    KvMappingElementArray elements_;
    std::uint32_t axisCount_ = 0;
    AxisSlot slots_[slotCount];
    std::uint32_t offset_ = 0, bits_ = 0, previousSize_ = 0, previousBits_ = 0;
};

} // namespace

bool KvBase::CalculateOffset(std::uint32_t& byteOffset, std::uint32_t& bitOffset, std::uint32_t count,
                             std::int32_t stop) const {
    if (IsKindOf(KvVorl::cPointer)) {
        byteOffset = PointerSize(*this);
        bitOffset = 0;
        return true;
    }
    Layout(*this, count, stop).Run(byteOffset, bitOffset);
    return true;
}

bool KvBase::CalculateSize(std::uint32_t& bytes, std::uint32_t& bits) const {
    return CalculateOffset(bytes, bits, kvAppend, -1);
}

bool KvBase::CalculateValueOffset(std::uint32_t& byteOffset, std::uint32_t& bitOffset) const {
    return CalculateOffset(byteOffset, bitOffset, kvAppend, 0);
}

bool KvBase::CalculateAxisInMapOffset(std::int32_t axis, std::uint32_t& byteOffset, std::uint32_t& bitOffset) const {
    return CalculateOffset(byteOffset, bitOffset, kvAppend, axis);
}
