// The address of a navigator position, checked against the layout the compiler gives the same structs.

#include "kvbase/fixture.h"
#include "vorl/navigator.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace vorltest {
namespace {

// Where a uint32_t is aligned to four bytes, two bytes of padding follow a, so b lies at 4 and the
// struct takes 8 bytes. Adding up member sizes would give 2 and 6 instead, which is why these
// structs can expose a wrong layout.
struct Inner {
    std::uint16_t a;
    std::uint32_t b;
};
// With the same alignment in starts at 4, grid at 28 and tail at 40. The padding after c and the
// array of padded structs make a wrong offset or step visible in the later members.
struct Outer {
    std::uint8_t c;
    Inner in[3];
    std::uint16_t grid[2][3];
    std::uint8_t tail;
};

using Address = std::pair<std::uint32_t, std::int32_t>;

// Describes Outer a second time as model objects, with sizes and offsets taken from the compiler,
// and places an instance named o at base. The tests move a navigator over that instance and
// compare the calculated address with the one pointer arithmetic gives.
class Addresses : public TypesTest {
protected:
    // Must not be 0: CalculateAddress refuses a root at offset 0, so a test starting at o would
    // get no address.
    static constexpr std::uint32_t base = 0x1000;
    KvBase u8, u16, u32, inner, outer, root;

    void SetUp() override {
        TypesTest::SetUp();
        u8 = Number("u8", 1, false);
        u16 = Number("u16", 2, false);
        u32 = Number("u32", 4, false);
        // sizeof includes the padding, and this size is the step from one in[i] to the next. A sum
        // of the member sizes would misplace in[1] and in[2].
        inner = Tag("Inner", sizeof(Inner));
        Member(inner, "a", u16, offsetof(Inner, a));
        Member(inner, "b", u32, offsetof(Inner, b));
        outer = Tag("Outer", sizeof(Outer));
        Member(outer, "c", u8, offsetof(Outer, c));
        Member(outer, "in", inner, offsetof(Outer, in)).GetArraySize().AddInteger(3);
        // The sizes are appended from the outermost dimension inwards. Swapping 2 and 3 would make
        // a row two elements long and put grid[1][0] 4 bytes after the start instead of 6.
        KvBase grid = Member(outer, "grid", u16, offsetof(Outer, grid));
        grid.GetArraySize().AddInteger(2);
        grid.GetArraySize().AddInteger(3);
        Member(outer, "tail", u8, offsetof(Outer, tail));
        root = InstanceOf(outer, "o");
        // A root's byte offset serves as its absolute address, while a member's offset counts from
        // the start of its owner.
        root.SetByteOffset(static_cast<std::int32_t>(base));
    }

    KvBase Tag(const std::string& name, std::size_t bytes) {
        KvBase tag = Top(KvVorl::cTag, name);
        tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
        tag.SetByteSize(static_cast<std::int32_t>(bytes));
        return tag;
    }
    // Creating the member nested in the tag is followed by entering it in the tag's member list.
    // The returned handle refers to the same member, so callers can still add array sizes or a bit
    // offset afterwards.
    KvBase Member(const KvBase& tag, const std::string& name, const KvBase& type, std::size_t offset) {
        KvBase member = Nested(tag, KvVorl::cBase, name);
        member.SetType(type);
        member.SetByteOffset(static_cast<std::int32_t>(offset));
        KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(member);
        return member;
    }
    // Gives the byte address and the bit within that byte. The start value of 7 and 7 keeps
    // outputs that were never written from passing for a real result, and a failed calculation is
    // reported without ending the test.
    static Address Of(const KvNavigator& nav) {
        Address out{7, 7};
        EXPECT_TRUE(nav.CalculateAddress(out.first, out.second));
        return out;
    }
    // Moves the distance of part from the start of o to base, so part has to point into o. For
    // in[1].b that is 4 + 8 + 4 = 16 bytes, hence 0x1010.
    static std::uint32_t Expected(const Outer& o, const void* part) {
        return base + static_cast<std::uint32_t>(static_cast<const char*>(part) - reinterpret_cast<const char*>(&o));
    }
};

TEST_F(Addresses, EveryMemberAndElementLiesWhereTheCompilerPutsIt) {
    const Outer o{};
    KvNavigator nav(root);
    EXPECT_EQ(Of(nav), Address(base, 0));
    for (const char* name : {"c", "tail"}) {
        // GoMember descends from the current position, so without going back to the root the
        // second name would be looked up below c.
        nav.GoRoot();
        ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S(name)));
        EXPECT_EQ(Of(nav).first, Expected(o, name[0] == 'c' ? &o.c : &o.tail)) << name;
    }
    for (std::int32_t i = 0; i < 3; ++i) {
        nav.GoRoot();
        ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("in")));
        nav.GoArrayElem(i);
        EXPECT_EQ(Of(nav), Address(Expected(o, &o.in[i]), 0)) << "in[" << i << "]";
        ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("a")));
        EXPECT_EQ(Of(nav), Address(Expected(o, &o.in[i].a), 0)) << "in[" << i << "].a";
        // Leads from a back to the element in[i], index included, so b is found in the same
        // element without selecting it again.
        nav.GoParent();
        ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("b")));
        EXPECT_EQ(Of(nav), Address(Expected(o, &o.in[i].b), 0)) << "in[" << i << "].b";
    }
    for (std::int32_t i = 0; i < 2; ++i)
        for (std::int32_t j = 0; j < 3; ++j) {
            nav.GoRoot();
            ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("grid")));
            nav.GoArrayElem(i, j);
            EXPECT_EQ(Of(nav), Address(Expected(o, &o.grid[i][j]), 0)) << "grid[" << i << "][" << j << "]";
        }
}

TEST_F(Addresses, AnElementOfAThreeDimensionalArray) {
    // Only addresses within the array are taken; its elements are never read and need no values.
    std::uint16_t cube[2][3][4];
    KvBase array = InstanceOf(u16, "cube");
    array.SetByteOffset(static_cast<std::int32_t>(base));
    for (std::int32_t d : {2, 3, 4})
        array.GetArraySize().AddInteger(d);
    KvNavigator nav(array);
    // The element number is (1 * 3 + 2) * 4 + 3 = 23, which at 2 bytes each gives 46 bytes, or
    // 0x102E.
    nav.GoArrayElem(1, 2, 3);
    const auto* start = reinterpret_cast<const char*>(&cube);
    EXPECT_EQ(Of(nav),
              Address(base + static_cast<std::uint32_t>(reinterpret_cast<const char*>(&cube[1][2][3]) - start), 0));
}

TEST_F(Addresses, AnElementNamedByFewerIndicesStandsAtTheStartOfItsRowOrLayer) {
    KvBase grid = InstanceOf(u16, "grid"); // unsigned short grid[3][5] at 0x2000
    grid.SetByteOffset(0x2000);
    KvBase cube = InstanceOf(u16, "cube"); // unsigned short cube[2][3][4] at 0x3000
    cube.SetByteOffset(0x3000);
    // A byte size of 0 with a bit size of 1 makes the elements step in bits, so the result can
    // have a bit part other than 0.
    KvBase bit = Number("bit1", 0, false);
    bit.SetBitSize(1);
    KvBase flags = InstanceOf(bit, "flags"); // a 1-bit flags[3][5] at 0x100, rows padded to a byte
    flags.SetByteOffset(0x100);
    for (std::int32_t d : {3, 5}) {
        grid.GetArraySize().AddInteger(d);
        flags.GetArraySize().AddInteger(d);
    }
    for (std::int32_t d : {2, 3, 4})
        cube.GetArraySize().AddInteger(d);
    struct Case {
        KvBase array;
        std::int32_t i, j, k;
        Address address;
    };
    // An index of -1 means not given and counts as 0. grid[2] skips 2 * 5 elements of 2 bytes,
    // 0x14 in all; cube[1][2] skips (1 * 3 + 2) * 4 elements, 0x28 bytes. A row of flags has 5
    // bits but occupies a whole byte, so flags[2][3] is bit 3 of the byte at 0x102 and not bit 13
    // of a packed run.
    const Case cases[] = {
        {grid, 2, -1, -1, {0x2014, 0}}, {grid, 2, 0, -1, {0x2014, 0}}, {grid, 1, 3, -1, {0x2010, 0}},
        {cube, 1, -1, -1, {0x3018, 0}}, {cube, 1, 2, -1, {0x3028, 0}}, {cube, 0, 1, -1, {0x3008, 0}},
        {flags, 1, -1, -1, {0x101, 0}}, {flags, 2, 3, -1, {0x102, 3}},
    };
    for (const Case& c : cases) {
        KvNavigator nav(c.array);
        nav.GoArrayElem(c.i, c.j, c.k);
        EXPECT_EQ(Of(nav), c.address) << c.array.InstanceName().Str() << "[" << c.i << "][" << c.j << "][" << c.k
                                      << "]";
    }
}

TEST_F(Addresses, AnElementOfAnAsciiArrayIsAWholeString) {
    KvMappingScheme ascii = Make<KvMappingScheme>(KvVorl::mappingSchemeParameter, "ascii");
    // With this flag the last dimension is the length of a string, so the indices select among the
    // dimensions before it.
    ascii.SetIsAscii(true);
    KvBase names = InstanceOf(u8, "names"); // char names[3][10]: three strings of ten characters
    names.SetByteOffset(0x4000);
    names.SetMappingScheme(ascii);
    for (std::int32_t d : {3, 10})
        names.GetArraySize().AddInteger(d);
    KvBase table = InstanceOf(u8, "table"); // char table[2][3][10]: two rows of three strings
    table.SetByteOffset(0x5000);
    table.SetMappingScheme(ascii);
    for (std::int32_t d : {2, 3, 10})
        table.GetArraySize().AddInteger(d);
    KvNavigator nav(names);
    nav.GoArrayElem(2);
    EXPECT_EQ(Of(nav), Address(0x4000 + 2 * 10, 0));
    KvNavigator row(table);
    // Two indices are complete for this array of three dimensions: (1 * 3 + 2) * 10 = 50 bytes, or
    // 0x5032.
    row.GoArrayElem(1, 2);
    EXPECT_EQ(Of(row), Address(0x5000 + 1 * 3 * 10 + 2 * 10, 0));
}

TEST_F(Addresses, ARootNeedsAnAddressAndAMemberAnOffset) {
    // The same pair goes through all four refused calls, so the comparison at the end shows that
    // none of them wrote to it.
    Address out{7, 7};
    KvBase lone = InstanceOf(u8, "lone");
    EXPECT_FALSE(KvNavigator(lone).CalculateAddress(out.first, out.second));
    lone.SetByteOffset(0);
    EXPECT_FALSE(KvNavigator(lone).CalculateAddress(out.first, out.second)) << "a root at 0 has no address";
    EXPECT_FALSE(KvNavigator().CalculateAddress(out.first, out.second)) << "no position at all";

    KvBase c;
    ASSERT_TRUE(outer.GetDefinition(c, KvVorl::cBase, S("c")));
    // The stored offset of c is 0, which is valid for a member though not for a root. Removing the
    // attribute is what leaves the position without an address. The change reaches o because its
    // type is this tag.
    c.RemoveByteOffset();
    KvNavigator nav(root);
    ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("c")));
    EXPECT_FALSE(nav.CalculateAddress(out.first, out.second));
    EXPECT_EQ(out, Address(7, 7)) << "the outputs are left as they were";
}

TEST_F(Addresses, BitOffsetsCarryIntoBytes) {
    KvBase flags = Top(KvVorl::cTag, "Flags");
    flags.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
    KvBase bit = Member(flags, "bit", u8, 0);
    // 11 bits are one whole byte and 3 bits, so the byte address grows by 1.
    bit.SetBitOffset(11);
    KvBase f = InstanceOf(flags, "f");
    f.SetByteOffset(0x100);
    KvNavigator nav(f);
    ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("bit")));
    EXPECT_EQ(Of(nav), Address(0x101, 3));
    // The navigator keeps its position and reads the offset when it calculates, so the change
    // takes effect without a new navigator.
    bit.SetBitOffset(-5);
    EXPECT_EQ(Of(nav), Address(0x100, 0)) << "a negative bit offset is not added";
}

TEST_F(Addresses, BitLibraryElementsCountTheirBitsFromTheTop) {
    // The number type has neither a byte nor a bit size. Only a bit-library scheme makes an
    // element one bit wide here, and with the plain scheme the calculation fails.
    KvBase bits = InstanceOf(Top(KvVorl::numberType, "sizeless"), "bits");
    bits.SetByteOffset(0x2000);
    bits.GetArraySize().AddInteger(3);
    bits.GetArraySize().AddInteger(5);
    KvMappingScheme flagged = Make<KvMappingScheme>(KvVorl::mappingSchemeParameter, "flagged");
    flagged.SetIsLibBit(true);
    // The project's bit-library scheme of measurements is one by its name, also without the flag.
    KvMappingScheme byName(manager.GetJbManager().Entity({KvVorl::mappingSchemeOnline, KvVorl::onlineBitlib}));
    byName.GetEntityPtr()->RemoveAttribute(KvVorl::isLibBit);
    // If the flag were still set, the second pass of the loop would succeed through it and say
    // nothing about the name.
    ASSERT_FALSE(byName.GetIsLibBit());
    KvMappingScheme plain = Make<KvMappingScheme>(KvVorl::mappingSchemeParameter, "plain");
    KvNavigator nav(bits);
    nav.GoArrayElem(1, 2);
    // Rows of five bits are padded to a byte each: [1][2] is bit 2 of the second byte, counted from the top.
    for (const KvMappingScheme& scheme : {flagged, byName}) {
        bits.SetMappingScheme(scheme);
        // Bit 2 counted from the top is bit 7 - 2 = 5 counted from the bottom.
        EXPECT_EQ(Of(nav), Address(0x2001, 5)) << scheme.InstanceName().Str();
    }
    bits.SetMappingScheme(plain);
    Address out{7, 7};
    EXPECT_FALSE(nav.CalculateAddress(out.first, out.second)) << "an element without byte and bit size";

    KvBase words = InstanceOf(u16, "words");
    words.SetByteOffset(0x1000);
    words.GetArraySize().AddInteger(8);
    KvNavigator third(words);
    third.GoArrayElem(3);
    EXPECT_EQ(Of(third), Address(0x1006, 0));
}

TEST_F(Addresses, ACalibrationMemberLiesAtItsOwner) {
    KvBase cal = Nested(root, KvVorl::cBase, "cal");
    // The member has an offset of its own so that adding it would show: the result would then be
    // 0x1050 and not base.
    cal.SetByteOffset(0x50);
    root.GetCalMembers().AddBase(cal);
    KvNavigator nav(root);
    ASSERT_TRUE(nav.GoCalMember(KvVorl::cBase, S("cal")));
    EXPECT_EQ(Of(nav), Address(base, 0));
}

} // namespace
} // namespace vorltest
