// The layout of an object's mapping elements: the size of the object, where its values start and where the
// points of each axis of a map start.

#include "kvbase/fixture.h"

#include <utility>

namespace vorltest {
namespace {

// Describes one element of a layout. Without a pointer size its room follows from its data type,
// from the axis points or from the type of the object.
struct Element {
    JbSymbol kind;
    std::int32_t pointerSize = -1; // none
    // Zero can mean none because axes are numbered from 1 and -1 is needed for one element that
    // covers all axes.
    std::int32_t axis = 0;         // none
    const char* dataType = nullptr;
};

using Offset = std::pair<std::uint32_t, std::uint32_t>;

// Builds objects with small layouts and reads back three results, each as whole bytes and
// remaining bits. The objects refer to their schemes, so a test can change a scheme or an axis
// afterwards and calculate again.
class Offsets : public TypesTest {
protected:
    /// A scheme of `kind` holding `elements` in order.
    KvMappingScheme Scheme(JbSymbol kind, std::initializer_list<Element> elements) {
        KvMappingScheme scheme = Make<KvMappingScheme>(kind, "s" + std::to_string(++schemes_));
        KvMappingElementArray list = scheme.GetMappingElements();
        for (const Element& element : elements) {
            // Writing at the index just past the end appends an element. The index has to be taken
            // before SetKind extends the list, so that the other properties land in the same
            // element.
            std::uint32_t i = list.Size();
            list.SetKind(element.kind, i);
            if (element.pointerSize >= 0)
                list.SetPointerSize(element.pointerSize, i);
            if (element.axis != 0)
                list.SetAxisNumber(element.axis, i);
            if (element.dataType)
                list.SetDataType(KvNumberType(Builtin(element.dataType).GetEntityPtr()), i);
        }
        return scheme;
    }
    KvBase Parameter(const std::string& name, std::int32_t bytes, const KvMappingScheme& scheme) {
        KvBase p = Make<KvBase>(KvVorl::parameter, name);
        // The type gives the size of elements that have no pointer size. It is named after the
        // parameter, so parameters with different names get types of their own.
        p.SetType(Number(name + "_t", bytes, false));
        p.SetMappingScheme(scheme);
        return p;
    }
    /// An axis of `points` points of 2-byte type, its points stored in the map when `embedded`.
    KvAxis Axis(const std::string& name, std::int32_t points, bool embedded) {
        KvAxis axis = Make<KvAxis>(KvVorl::axis, name);
        axis.SetAxisSize(points);
        axis.SetType(Builtin("unsigned short"));
        // This scheme has no elements; it is there to carry the flag that says whether the points
        // lie in the map.
        KvMappingScheme scheme = Scheme(KvVorl::mappingSchemeAxis, {});
        scheme.SetIsEmbedded(embedded);
        axis.SetMappingScheme(scheme);
        return axis;
    }
    /// A map of 4-byte values over the axes.
    KvMap Map(std::initializer_list<KvAxis> axes, const KvMappingScheme& scheme) {
        KvMap map = Make<KvMap>(KvVorl::kv_map, "m" + std::to_string(++maps_));
        map.SetType(Builtin("float"));
        map.SetMappingScheme(scheme);
        // The order of adding fixes the axis numbers that elements refer to: the first axis added
        // is number 1.
        for (const KvAxis& axis : axes)
            map.GetAxes().AddBase(axis);
        return map;
    }

    static Offset Size(const KvBase& object) {
        // 77 differs from the offsets expected in these tests, so an output left unwritten cannot
        // pass for a result, least of all for 0.
        Offset out{77, 77};
        EXPECT_TRUE(object.CalculateSize(out.first, out.second));
        return out;
    }
    static Offset Values(const KvBase& object) {
        Offset out{77, 77};
        EXPECT_TRUE(object.CalculateValueOffset(out.first, out.second));
        return out;
    }
    static Offset AxisPoints(const KvBase& map, std::int32_t axis) {
        Offset out{77, 77};
        EXPECT_TRUE(map.CalculateAxisInMapOffset(axis, out.first, out.second));
        return out;
    }

private:
    int schemes_ = 0, maps_ = 0;
};

const JbSymbol& values = KvVorl::values;
const JbSymbol& axisSize = KvVorl::axisSize;
const JbSymbol& axisValues = KvVorl::axisValues;
const JbSymbol& reserved = KvVorl::reserved;

// ---------------------------------------------------------------------------------------------------------------
// Objects without a layout

TEST_F(Offsets, WithoutElementsTheObjectIsItsType) {
    KvBase p = Parameter("p", 2, Scheme(KvVorl::mappingSchemeParameter, {}));
    EXPECT_EQ(Size(p), Offset(2, 0));
    EXPECT_EQ(Values(p), Offset(0, 0));
    // Nothing is known about the size of this object, yet the calculation succeeds with 0 and does
    // not fail.
    KvBase bare = Make<KvBase>(KvVorl::parameter, "bare");
    EXPECT_EQ(Size(bare), Offset(0, 0)) << "no type, no scheme";
    KvBase bits = Make<KvBase>(KvVorl::parameter, "bits");
    KvBase type = Number("b3", 0, false);
    type.SetBitSize(3);
    bits.SetType(type);
    EXPECT_EQ(Size(bits), Offset(0, 3));
}

TEST_F(Offsets, APointerIsAsLargeAsInt) {
    KvBase pointer = Top(KvVorl::cPointer, "ptr");
    // These elements would add up to 16 bytes. They are there to show that a pointer ignores its
    // layout, whichever element count and stop are asked for.
    pointer.SetMappingScheme(Scheme(KvVorl::mappingSchemeCBase, {{reserved, 8}, {values, 8}}));
    const std::pair<std::uint32_t, std::int32_t> asked[] = {{kvAppend, -1}, {kvAppend, 0}, {1u, 2}, {0u, -1}};
    for (auto [count, stop] : asked) {
        Offset out{77, 77};
        ASSERT_TRUE(pointer.CalculateOffset(out.first, out.second, count, stop));
        EXPECT_EQ(out, Offset(4, 0)) << count << " " << stop;
    }
    // The size of a pointer is read from the number type int. Once that is gone a fixed 2 bytes
    // are used.
    manager.GetJbManager().RemoveEntity({KvVorl::numberType, KvVorl::kv_int});
    EXPECT_EQ(Size(pointer), Offset(2, 0)) << "without int";
}

// ---------------------------------------------------------------------------------------------------------------
// Elements and their alignment

TEST_F(Offsets, AnAxisAlignsItsValuesByTheirUnit) {
    // The size field ends at 2 and the values have a unit of 4, so they start at 4 and end at 4 +
    // 8 * 4 = 36. Without alignment they start at 2 and end at 34.
    KvMappingScheme scheme = Scheme(KvVorl::mappingSchemeAxis, {{axisSize, 2}, {values, 4}});
    KvAxis axis = Make<KvAxis>(KvVorl::axis, "A");
    axis.SetAxisSize(8);
    axis.SetMappingScheme(scheme);
    EXPECT_EQ(Values(axis), Offset(4, 0));
    EXPECT_EQ(Size(axis), Offset(36, 0));
    scheme.SetIsArray(true);
    EXPECT_EQ(Values(axis), Offset(2, 0)) << "an array is not aligned";
    EXPECT_EQ(Size(axis), Offset(34, 0));
    // Each flag is cleared before the next is set, so that one cause explains each result.
    scheme.SetIsArray(false);
    axis.SetIsVirtual(true);
    EXPECT_EQ(Values(axis), Offset(2, 0)) << "the values of a virtual axis take no room and are not aligned";
    EXPECT_EQ(Size(axis), Offset(2, 0));
    axis.SetIsVirtual(false);
    scheme.SetIsEmbedded(true);
    EXPECT_EQ(Size(axis), Offset(2, 0)) << "the points of an embedded axis lie in its map";
}

TEST_F(Offsets, TheLargestUnitThatMissesItsAlignmentRoundsOnce) {
    struct Case {
        std::int32_t first, unit, alignDouble, alignLong;
        std::uint32_t start;
    };
    // The check begins with the alignment for the size of the unit and goes down to the smaller
    // ones. The first one the offset misses rounds it up and ends the check. In the third case 2
    // becomes 4 for the double, and the long alignment of 8 is no longer applied. In the last case
    // 5 is a multiple of 1, so the word alignment of 2 decides and gives 6.
    const Case cases[] = {
        {4, 8, 8, 4, 8}, // 4 is no multiple of 8
        {4, 8, 4, 4, 4}, // aligned for the double, so the smaller classes leave it
        {2, 8, 4, 8, 4}, // 2 misses the double alignment first
        {6, 4, 8, 4, 8}, // a unit of 4 is held to the long alignment
        {1, 2, 8, 8, 2}, // a unit of 2 to the word alignment
        {3, 1, 8, 8, 3}, // a byte to the byte alignment
        {5, 4, 8, 0, 6}, // an alignment below 1 counts as 1, and then the word alignment applies
    };
    for (const Case& c : cases) {
        KvMappingScheme scheme = Scheme(KvVorl::mappingSchemeParameter, {{reserved, c.first}, {values, c.unit}});
        scheme.SetAlignmentDouble(c.alignDouble);
        scheme.SetAlignmentLong(c.alignLong);
        // The distance of c from the start of the array is its index, which makes the names
        // distinct. The 1-byte type has no influence, as both elements have their own pointer
        // size.
        KvBase p = Parameter("p" + std::to_string(&c - cases), 1, scheme);
        EXPECT_EQ(Values(p), Offset(c.start, 0)) << c.first << " " << c.unit;
        EXPECT_EQ(Size(p), Offset(c.start + static_cast<std::uint32_t>(c.unit), 0));
    }
}

TEST_F(Offsets, WithoutAlignmentsAnEightByteUnitIsHeldToFourBytes) {
    struct Case {
        std::int32_t first, unit;
        std::uint32_t start;
    };
    // The defaults: 1 for a byte, 2 for a word, 4 for a long and 4 for a double.
    const Case cases[] = {{4, 8, 4}, {6, 8, 8}, {1, 8, 4}, {3, 2, 4}, {3, 1, 3}};
    for (const Case& c : cases) {
        KvBase p = Parameter("d" + std::to_string(&c - cases), 1,
                             Scheme(KvVorl::mappingSchemeParameter, {{reserved, c.first}, {values, c.unit}}));
        EXPECT_EQ(Values(p), Offset(c.start, 0)) << c.first << " " << c.unit;
    }
}

TEST_F(Offsets, TheRegionAlignsUnlessItIsBitAddressable) {
    KvMemRegion region = Make<KvMemRegion>(KvVorl::memRegion, "R");
    KvMemRegion outer = Make<KvMemRegion>(KvVorl::memRegion, "Outer");
    region.SetParent(outer);
    // Only the enclosing region has an alignment. The parameter lies in the inner one, so the 8
    // has to be found through the parent: 2 is rounded up to 8.
    outer.SetAlignment(8, KvVorl::alignmentLong);
    KvMappingScheme scheme = Scheme(KvVorl::mappingSchemeParameter, {{reserved, 2}, {values, 4}});
    KvBase p = Parameter("p", 4, scheme);
    p.SetMemoryRegion(region);
    EXPECT_EQ(Values(p), Offset(8, 0)) << "the alignment of the enclosing region";
    // With the regions left out the default of 4 for a long applies, and 2 is rounded up to 4.
    region.SetIsBitAddressable(true);
    EXPECT_EQ(Values(p), Offset(4, 0)) << "a bit-addressable region's alignments are ignored";
    region.SetIsBitAddressable(false);
    scheme.SetAlignmentLong(2);
    EXPECT_EQ(Values(p), Offset(2, 0)) << "the scheme's alignment overrides the region's";
    region.SetIsBitAddressable(true);
    EXPECT_EQ(Values(p), Offset(2, 0)) << "the scheme's still applies";
}

TEST_F(Offsets, AByteMapFactorTakesRoomOnlyAsASingleByte) {
    KvBase wide =
        Parameter("wide", 4, Scheme(KvVorl::mappingSchemeParameter, {{KvVorl::byteMapFactor, 2}, {values, 1}}));
    EXPECT_EQ(Values(wide), Offset(0, 0));
    // A factor of 2 bytes that took room would put the values at 2 and make the size 3.
    EXPECT_EQ(Size(wide), Offset(1, 0));
    KvBase single = Parameter(
        "single", 4, Scheme(KvVorl::mappingSchemeParameter, {{reserved, 1}, {KvVorl::byteMapFactor, 1}, {values, 4}}));
    EXPECT_EQ(Values(single), Offset(4, 0));
    EXPECT_EQ(Size(single), Offset(8, 0));
}

TEST_F(Offsets, TheValuesOfAnyObjectEndTheSearchForThem) {
    // The values have no pointer size and take 4 bytes from the type: 2 is rounded up to 4, they
    // end at 8, and the last reserved byte brings the size to 9.
    KvBase p = Parameter("p", 4, Scheme(KvVorl::mappingSchemeParameter, {{reserved, 2}, {values}, {reserved, 1}}));
    EXPECT_EQ(Values(p), Offset(4, 0)) << "not the start of the element after the values";
    EXPECT_EQ(Size(p), Offset(9, 0));
}

TEST_F(Offsets, BitsCarryIntoBytes) {
    KvBase p = Make<KvBase>(KvVorl::parameter, "p");
    KvBase type = Number("b5", 0, false);
    type.SetBitSize(5);
    p.SetType(type);
    p.SetMappingScheme(Scheme(KvVorl::mappingSchemeParameter, {{values}, {values}}));
    // Twice 5 bits make 10, which is 1 byte and 2 bits. Elements of bits follow each other without
    // padding.
    EXPECT_EQ(Size(p), Offset(1, 2));
    Offset out;
    // The count says which element the search ends at, and the result is where that element
    // starts, not where it ends.
    ASSERT_TRUE(p.CalculateOffset(out.first, out.second, 2, -1));
    EXPECT_EQ(out, Offset(0, 5)) << "the start of the second element";
    // The pair still holds the 5 bits of the call before, so the zeros expected here must have
    // been written by this one.
    ASSERT_TRUE(p.CalculateOffset(out.first, out.second, 0, -1));
    EXPECT_EQ(out, Offset(0, 0)) << "no element laid out";
}

// ---------------------------------------------------------------------------------------------------------------
// Maps

TEST_F(Offsets, TheAxisPointsOfAMapComeBeforeItsValues) {
    KvAxis x = Axis("X", 3, true), y = Axis("Y", 2, true);
    KvMappingScheme scheme =
        Scheme(KvVorl::mappingSchemeMap,
               {{axisSize, 1, 1}, {axisSize, 1, 2}, {axisValues, -1, 1}, {axisValues, -1, 2}, {values}});
    // Two size fields of 1 byte end at 2. The three points of X take 6 bytes up to 8, the two of Y
    // take 4 up to 12, and the 3 * 2 values of 4 bytes follow.
    KvMap map = Map({x, y}, scheme);
    // Counted before the first calculation, so that an attribute created merely by reading the
    // layout would be noticed.
    const std::uint32_t attributes = map.GetEntityPtr()->AttributeCount();
    EXPECT_EQ(AxisPoints(map, 1), Offset(2, 0));
    EXPECT_EQ(map.GetEntityPtr()->AttributeCount(), attributes) << "the layout wrote to the map";
    EXPECT_EQ(AxisPoints(map, 2), Offset(8, 0));
    EXPECT_EQ(Values(map), Offset(12, 0));
    EXPECT_EQ(Size(map), Offset(12 + 4 * 3 * 2, 0));

    // Points of a data type of their own: X's one-byte points end at 5, and Y's are aligned to 6.
    KvMappingElementArray list = scheme.GetMappingElements();
    list.SetDataType(KvNumberType(Builtin("unsigned char").GetEntityPtr()), 2);
    EXPECT_EQ(AxisPoints(map, 2), Offset(6, 0));
    // The points of Y now end at 10, and the values are aligned to 12, the same start as before.
    // Only the offset of Y shows the change.
    EXPECT_EQ(Values(map), Offset(12, 0));

    // Points that are not embedded take no room.
    KvMappingScheme(x.GetEntity(KvVorl::mappingScheme, 0), true).SetIsEmbedded(false);
    EXPECT_EQ(AxisPoints(map, 2), Offset(2, 0));
    // The points of Y lie from 2 to 6, and the 4-byte values are moved up to 8.
    EXPECT_EQ(Values(map), Offset(8, 0));
    y.SetIsVirtual(true);
    EXPECT_EQ(Values(map), Offset(4, 0)) << "nor do the points of a virtual axis";
    EXPECT_EQ(Size(map), Offset(4 + 24, 0)) << "a virtual axis still has its points in the values";
}

TEST_F(Offsets, InsideOneElementForAllAxesEachAxisStartsAfterThoseBefore) {
    KvAxis x = Axis("X", 3, true), y = Axis("Y", 2, true), z = Axis("Z", 4, true);
    // The reserved byte ends at 1 and the 2-byte points start at 2. X, Y and Z take 6, 4 and 8
    // bytes without gaps, so the values start at 20, which already is a multiple of 4.
    KvMap map = Map({x, y, z}, Scheme(KvVorl::mappingSchemeMap, {{reserved, 1}, {axisValues, -1, -1}, {values}}));
    EXPECT_EQ(AxisPoints(map, 1), Offset(2, 0)) << "aligned by the points of the first axis";
    EXPECT_EQ(AxisPoints(map, 2), Offset(2 + 6, 0));
    EXPECT_EQ(AxisPoints(map, 3), Offset(2 + 6 + 4, 0));
    EXPECT_EQ(Values(map), Offset(20, 0));
    EXPECT_EQ(Size(map), Offset(20 + 4 * 3 * 2 * 4, 0));
}

// In an alternating layout the search for the values ends where the first axis points start, at 2,
// and not after them at 8. The size is not affected and still counts points and values in full: 2
// + 6 + 12 = 20.
TEST_F(Offsets, AnAlternatingLayoutStopsAtTheFirstPoints) {
    KvAxis x = Axis("X", 3, true);
    KvMappingScheme scheme = Scheme(KvVorl::mappingSchemeMap, {{axisSize, 2, 1}, {axisValues, -1, 1}, {values}});
    scheme.SetAlternate(true);
    KvMap map = Map({x}, scheme);
    EXPECT_EQ(Values(map), Offset(2, 0));
    EXPECT_EQ(AxisPoints(map, 1), Offset(2, 0));
    EXPECT_EQ(Size(map), Offset(2 + 6 + 12, 0));
}

TEST_F(Offsets, AnAxisNumberBeyondTheSlotsTakesNoRoom) {
    KvAxis x = Axis("X", 3, true);
    // The map has one axis, and the elements name axes 4 and 2. Both are passed over without an
    // error, so the values start at 0 and the size is that of 3 values of 4 bytes.
    KvMap map = Map({x}, Scheme(KvVorl::mappingSchemeMap, {{axisValues, -1, 4}, {axisValues, -1, 2}, {values}}));
    EXPECT_EQ(Values(map), Offset(0, 0));
    EXPECT_EQ(Size(map), Offset(12, 0));
    KvMap none = Map({}, Scheme(KvVorl::mappingSchemeMap, {{axisSize, 2, 1}, {values}}));
    EXPECT_EQ(Values(none), Offset(0, 0)) << "the size of an axis the map does not have takes no room";
}

// A negative count is treated like 0. Turned into an unsigned number it would become a huge size
// instead. The size field of a lone axis is still there, which leaves 2 bytes.
TEST_F(Offsets, APointCountBelowZeroHasNoPoints) {
    for (std::int32_t points : {0, -1, -5}) {
        // The sign is turned so that the name contains no minus.
        KvAxis x = Axis("X" + std::to_string(-points), points, true);
        KvMap map = Map({x}, Scheme(KvVorl::mappingSchemeMap, {{axisValues, -1, 1}, {values}}));
        EXPECT_EQ(Values(map), Offset(0, 0)) << points;
        EXPECT_EQ(Size(map), Offset(0, 0)) << points;
        KvAxis alone = Make<KvAxis>(KvVorl::axis, "alone" + std::to_string(-points));
        alone.SetAxisSize(points);
        alone.SetType(Builtin("unsigned short"));
        alone.SetMappingScheme(Scheme(KvVorl::mappingSchemeAxis, {{axisSize, 2}, {values}}));
        EXPECT_EQ(Size(alone), Offset(2, 0)) << points;
    }
}

TEST_F(Offsets, ALargeLayoutIsHeldAtTheLargestOffsetRatherThanWrapping) {
    // The true size is 2 to the power of 34, whose lower 32 bits are all 0, so wrapping would
    // report an empty map.
    KvAxis x = Axis("X", 0x10000, true), y = Axis("Y", 0x10000, true);
    KvMap map = Map({x, y}, Scheme(KvVorl::mappingSchemeMap, {{values}}));
    EXPECT_EQ(Size(map), Offset(UINT32_MAX, 0)) << "4 bytes times 65536 times 65536";
    // What comes before or after such values does not carry the sum round to a small offset either.
    KvMap before = Map({x, y}, Scheme(KvVorl::mappingSchemeMap, {{reserved, 3}, {values}}));
    EXPECT_EQ(Size(before), Offset(UINT32_MAX, 0)) << "values after 3 bytes";
    // Adding 4 to the largest offset would wrap to 3, so the addition has to be limited as well as
    // the multiplication.
    KvMap after = Map({x, y}, Scheme(KvVorl::mappingSchemeMap, {{values}, {reserved, 4}}));
    EXPECT_EQ(Size(after), Offset(UINT32_MAX, 0)) << "4 bytes after the values";
}

TEST_F(Offsets, ASlotThatIsNoAxisIsRefused) {
    KvMap map = Map({}, Scheme(KvVorl::mappingSchemeMap, {{values}}));
    // Adding an object of another kind to the axes is accepted; the refusal comes when the layout
    // is calculated.
    map.GetAxes().AddBase(Make<KvBase>(KvVorl::cBase, "notAnAxis"));
    // CalculateSize is called directly because the helper Size expects a successful result.
    std::uint32_t bytes = 0, bits = 0;
    EXPECT_THROW_PTR(map.CalculateSize(bytes, bits), JbSchemaException);
}

} // namespace
} // namespace vorltest
