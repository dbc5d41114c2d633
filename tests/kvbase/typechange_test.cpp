/*
 * Covers what happens to an entity when its type changes, and two values that follow from its type
 * or memory: constness and the numeric range. ChangeSemType sets the link, empties values that the
 * new type chain supplies and may move a top-level instance to another memory region.
 * SetSemIsConst brings the stored constness in line with the region and the sort of entity.
 * _GetTypeMinMax follows the type to a number type and works out the limits from its size and
 * sign. Each group has its own fixture, and many checks read the recorder, since a warning can be
 * part of the result.
 */
#include "kvbase/fixture.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include <cmath>
#include <limits>

using namespace vorltest;

namespace {

class TypeChange : public TypesTest {};

} // namespace

TEST_F(TypeChange, OwnValuesThatTheNewTypeSuppliesAreEmptied) {
    KvBase sized = CBase("sized"), bare = CBase("bare"), instance = CBase("i");
    sized.SetTypedef(true);
    sized.SetByteSize(4);
    // The instance holds three values: a size, which the type sized has too; a bit offset, which
    // it lacks; and a file, which both have. Each shows a different outcome of the second change
    // below.
    instance.SetByteSize(4);
    instance.SetBitOffset(2);
    KvCFile file = Make<KvCFile>(KvVorl::cFile, "f.h");
    instance.SetDeclFile(file);
    sized.SetDeclFile(file);

    EXPECT_TRUE(instance.ChangeSemType(bare)) << "a type without size takes nothing";
    std::int32_t bytes = 0;
    EXPECT_TRUE(instance.GetByteSize(bytes));
    KvBase type;
    EXPECT_TRUE(instance.GetType(type));
    EXPECT_EQ(type, bare);

    // Makes the later check for exactly one message cover the second change alone.
    recorder.Clear();
    EXPECT_TRUE(instance.ChangeSemType(sized));
    EXPECT_FALSE(instance.GetByteSize(bytes));
    // The attribute remains as an empty one on the instance, so code that tests for presence and
    // code that reads the value get different answers here.
    EXPECT_TRUE(instance.GetEntityPtr()->ConstOwnAttribute(KvVorl::byteSize)) << "emptied, not taken away";
    EXPECT_TRUE(instance.GetBitOffset(bytes)) << "what the type lacks stays";
    KvCFile kept;
    // Both entities name f.h, so by the rule for sizes the instance would lose it.
    EXPECT_TRUE(instance.GetDeclFile(kept)) << "files are never taken over";
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::AttributesDeletedForType});
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_NE(recorder.messages[0].text.find("defined in the type: byteSize"), std::string::npos)
        << recorder.messages[0].text;
    EXPECT_TRUE(instance.GetType(type));
    EXPECT_EQ(type, sized);
}

TEST_F(TypeChange, WhatTheTypeChainSuppliesCountsAndTheWarningAnswers) {
    KvBase base = CBase("base"), derived = CBase("derived"), instance = CBase("i");
    KvMappingScheme scheme = Make<KvMappingScheme>(KvVorl::mappingSchemeCBase, "s");
    base.SetMappingScheme(scheme);
    base.SetBitSize(1);
    // derived holds neither value itself; both come from base, one type link further on. The bit
    // sizes differ, 3 here and 1 there, which shows that it matters whether the chain has a value
    // and not whether the two are equal.
    derived.SetType(base);
    instance.SetMappingScheme(scheme);
    instance.SetBitSize(3);
    // The recorder gives this answer to the warning, and the call takes it as a refusal. The
    // return value therefore does not tell whether the type was set: here it is false and the new
    // type is in place.
    recorder.answer = 2;
    EXPECT_FALSE(instance.ChangeSemType(derived)) << "the refused warning is the answer";
    ASSERT_EQ(recorder.messages.size(), 1u);
    const std::string& text = recorder.messages[0].text;
    EXPECT_NE(text.find(": representation model, bitSize"), std::string::npos) << text;
    KvBase type;
    EXPECT_TRUE(instance.GetType(type)) << "the change is made all the same";
    EXPECT_EQ(type, derived);
}

TEST_F(TypeChange, APointerKeepsItsTypeAndArraySize) {
    KvBase target = CBase("target"), array = CBase("arr");
    array.SetType(target);
    // The new type brings an array size of 3 and the pointer has its own of 2. If the pointer were
    // treated like other entities, its own size would be emptied.
    array.GetArraySize().AddInteger(3);
    KvBase pointer = Top(KvVorl::cPointer, "p");
    pointer.GetArraySize().AddInteger(2);
    EXPECT_TRUE(pointer.ChangeSemType(array));
    KvBaseArraySize sizes;
    EXPECT_TRUE(pointer.GetArraySize(sizes));
    EXPECT_EQ(sizes.GetInteger(0), 2);
}

TEST_F(TypeChange, ATypeThatLeadsBackIsRefused) {
    KvBase a = CBase("a"), b = CBase("b"), c = CBase("c");
    b.SetType(a);
    // Setting a to type c would close the ring a, c, b, a: c is an instance of b and the type of b
    // is a. The check has to follow instanceOf as well as type to see it.
    c.SetInstanceOf(b);
    // Gives the refused change something to destroy. b has a size as well, so a would lose its own
    // if values were emptied before the ring is noticed.
    a.SetByteSize(4);
    b.SetByteSize(4);
    EXPECT_FALSE(a.ChangeSemType(a));
    EXPECT_FALSE(a.ChangeSemType(c)) << "c stands for b, whose type is a";
    std::int32_t bytes = 0;
    EXPECT_TRUE(a.GetByteSize(bytes)) << "a refused change removes nothing";
    KvBase type;
    EXPECT_FALSE(a.GetType(type));
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(TypeChange, AnEmptyTypeRemovesTheLinkAndAnElementTypeIsItsOwnLink) {
    KvBase t = CBase("t"), p = Top(KvVorl::parameter, "p"), type;
    p.SetType(t);
    EXPECT_TRUE(p.ChangeSemType(KvBase()));
    EXPECT_FALSE(p.GetType(type));
    // With true as second argument the new type goes to elemType, and the type link stays as it
    // was, here removed.
    EXPECT_TRUE(p._ChangeSemType(Builtin("int"), true));
    KvBase elem;
    EXPECT_TRUE(p.GetEntity(KvVorl::elemType, elem));
    EXPECT_EQ(elem, Builtin("int"));
    EXPECT_FALSE(p.GetType(type));
}

namespace {

/// A top-level instance in a region, and the project's default RAM and bit data regions.
class BitPlacement : public TypesTest {
protected:
    KvMemRegion ram, bits;
    KvBase instance;
    void SetUp() override {
        TypesTest::SetUp();
        ram = Region("ram", KvVorl::ramData, false);
        bits = Region("bits", KvVorl::intRamData, true);
        instance = InstanceOf(Builtin("int"), "x");
    }
    KvMemRegion Region(const std::string& name, JbSymbol type, bool bitAddressable) {
        KvMemRegion region = Make<KvMemRegion>(KvVorl::memRegion, name);
        region.SetEnum(KvVorl::regionType, KvVorl::memRegionType, type);
        region.SetIsBitAddressable(bitAddressable);
        return region;
    }
    // Takes the settings entity that is already in the database and makes one only if there is
    // none. A call of its own, not part of SetUp, so that the test without settings can do without
    // it. It needs both regions, which SetUp has made by then.
    void Settings() {
        JbEntityPtr found = manager.GetJbManager().Entity({KvVorl::projectSettings, KvVorl::empty});
        KvProjectSettings settings =
            found ? KvProjectSettings(found) : Make<KvProjectSettings>(KvVorl::projectSettings, "");
        settings.SetRamDataRegion(ram);
        settings.SetBitDataRegion(bits);
    }
    // Gives "-" when the entity has no region.
    std::string RegionOf(const KvBase& e) {
        KvMemRegion region;
        return e.GetMemoryRegion(region) ? region.InstanceName().Str() : "-";
    }
};

} // namespace

TEST_F(BitPlacement, ATopLevelInstanceMovesToMemoryOfItsSort) {
    Settings();
    // The region follows the new type in each step: bit moves the instance from ram to bits,
    // unsigned char moves it back, and int finds it in byte memory already and leaves it there.
    instance.SetMemoryRegion(ram);
    EXPECT_TRUE(instance.ChangeSemType(Builtin("bit")));
    EXPECT_EQ(RegionOf(instance), "bits");
    EXPECT_TRUE(instance.ChangeSemType(Builtin("unsigned char")));
    EXPECT_EQ(RegionOf(instance), "ram");
    EXPECT_TRUE(instance.ChangeSemType(Builtin("int")));
    EXPECT_EQ(RegionOf(instance), "ram") << "a byte type in byte memory stays";

    KvBase holder = InstanceOf(Builtin("int"), "holder");
    holder.SetMemoryRegion(ram);
    // The holder lies in ram but the member has no region of its own, and the change to bit must
    // not give it one.
    KvBase member = Nested(holder, KvVorl::cBase, "m");
    EXPECT_TRUE(member.ChangeSemType(Builtin("bit")));
    EXPECT_EQ(RegionOf(member), "-") << "only top-level instances move";
}

TEST_F(BitPlacement, NothingMovesWithoutSettings) {
    instance.SetMemoryRegion(ram);
    // Removes settings that the database may already hold; with them the instance could be moved
    // and the test would fail for the wrong reason.
    if (JbEntityPtr settings = manager.GetJbManager().Entity({KvVorl::projectSettings, KvVorl::empty}))
        manager.GetJbManager().RemoveEntity(settings->Key());
    EXPECT_TRUE(instance.ChangeSemType(Builtin("bit")));
    EXPECT_EQ(RegionOf(instance), "ram");
}

// ---------------------------------------------------------------------------------------------------------------
// Constness

namespace {

class Constness : public TypesTest {
protected:
    KvMemRegion Region(const std::string& name, JbSymbol type) {
        KvMemRegion region = Make<KvMemRegion>(KvVorl::memRegion, name);
        region.SetEnum(KvVorl::regionType, KvVorl::memRegionType, type);
        return region;
    }
    // Three results: "true" and "false" are stored values, while "-" means that none is stored.
    // The tests need the last one to tell a removed constness from a false one.
    static std::string Const(const KvBase& e) {
        bool on = false;
        return e.GetIsConst(on) ? (on ? "true" : "false") : "-";
    }
};

} // namespace

TEST_F(Constness, FollowsTheMemoryOfTopLevelInstances) {
    KvMemRegion rom = Region("rom", KvVorl::romData), code = Region("code", KvVorl::romCode),
                ram = Region("ram", KvVorl::ramData);
    KvBase parameter = Top(KvVorl::parameter, "p");
    parameter.SetMemoryRegion(rom);
    parameter.SetSemIsConst();
    EXPECT_EQ(Const(parameter), "true");
    parameter.SetMemoryRegion(code);
    parameter.SetSemIsConst();
    EXPECT_EQ(Const(parameter), "true");
    // Leaving constant memory takes the value away and does not set it to false.
    parameter.SetMemoryRegion(ram);
    parameter.SetSemIsConst();
    EXPECT_EQ(Const(parameter), "-");

    KvBase online = Top(KvVorl::online, "o");
    online.SetMemoryRegion(rom);
    // Set by hand first, as the region rom would make a parameter constant; for an online entity
    // the call removes the value instead.
    online.SetIsConst(true);
    online.SetSemIsConst();
    EXPECT_EQ(Const(online), "-") << "a measurement is never constant";
    online.SetIsConst(false);
    online.SetSemIsConst();
    EXPECT_EQ(Const(online), "false") << "only a true constness is removed";
}

TEST_F(Constness, NestedEntitiesAndTypesHoldNone) {
    KvBase holder = CBase("h");
    KvBase member = Nested(holder, KvVorl::cBase, "m");
    // A nested entity loses even a false value, unlike the top-level online entity, which keeps
    // its false.
    member.SetIsConst(false);
    member.SetSemIsConst();
    EXPECT_EQ(Const(member), "-");
    KvBase type = CBase("t");
    type.SetTypedef(true);
    type.SetIsConst(true);
    type.SetSemIsConst();
    EXPECT_EQ(Const(type), "-");
    KvBase pointerType = Top(KvVorl::cPointer, "pt");
    pointerType.SetTypedef(true);
    pointerType.SetIsConst(true);
    pointerType.SetSemIsConst();
    EXPECT_EQ(Const(pointerType), "true") << "a pointer type keeps its constness";
}

// ---------------------------------------------------------------------------------------------------------------
// Value range

namespace {

// One result of _GetTypeMinMax. The two flags default to false, so expected values can leave them
// out, and the default comparison checks all five fields, with the limits compared exactly.
struct Range {
    bool answer;
    double min, max;
    bool isEnum = false, isReal = false;
    friend bool operator==(const Range&, const Range&) = default;
};

// Lets a failed comparison print the fields in readable form.
std::ostream& operator<<(std::ostream& out, const Range& r) {
    return out << "{" << r.answer << ", " << r.min << ", " << r.max << ", enum " << r.isEnum << ", real " << r.isReal
               << "}";
}

class ValueRange : public TypesTest {
protected:
    // Starts from zeros, so what the call does not write is known. The limits are kept even when
    // the answer is false, as some tests check them in that case too.
    static Range Of(const KvBase& e, bool report = true) {
        Range r{};
        r.answer = e._GetTypeMinMax(r.min, r.max, r.isEnum, r.isReal, report, "");
        return r;
    }
};

} // namespace

TEST_F(ValueRange, NumberTypesGiveTheRangeOfTheirSize) {
    const double singleMax = 3.4028234663852886e38, doubleMax = std::numeric_limits<double>::max();
    // Bytes and bits are added up: 2 bytes and 0 bits make 16 bits, hence 0 to 65535. A bit size
    // of 0 must not hide the byte size.
    KvBase shortBits = Number("u16", 2, false);
    shortBits.SetBitSize(0);
    // A double cannot hold the highest values of 64 bits exactly: 18446744073709551615 rounds to
    // 2^64 and 9223372036854775807 to 2^63. The expected values round in the same way, so the
    // exact comparison holds.
    KvBase wide = Number("u64", 8, false), wideSigned = Number("s64", 8, true);
    for (const auto& [type, range] : std::vector<std::pair<KvBase, Range>>{
             {Builtin("signed char"), {true, -128, 127, false, false}},
             {shortBits, {true, 0, 65535, false, false}},
             {Builtin("int"), {true, -2147483648.0, 2147483647.0, false, false}},
             {Builtin("unsigned int"), {true, 0, 4294967295.0, false, false}},
             {Builtin("bit"), {true, 0, 1, false, false}},
             {Builtin("float"), {true, -singleMax, singleMax, false, true}},
             {Builtin("double"), {true, -doubleMax, doubleMax, false, true}},
             {wide, {true, 0, 18446744073709551615.0, false, false}},
             {wideSigned, {true, -9223372036854775808.0, 9223372036854775807.0, false, false}},
         }) {
        EXPECT_EQ(Of(InstanceOf(type, "of_" + type.InstanceName().Str())), range) << type.InstanceName().Str();
    }
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
}

TEST_F(ValueRange, ASignednessIsInheritedByDerivedNumberTypes) {
    KvBase derived = Top(KvVorl::numberType, "myShort");
    // The derived type has neither size nor sign itself. Both come from signed short: 16 bits with
    // sign give -32768 to 32767.
    derived.SetType(Builtin("signed short"));
    EXPECT_EQ(Of(InstanceOf(derived, "x")), (Range{true, -32768, 32767, false, false}));
}

TEST_F(ValueRange, AnEnumUsesTheIntType) {
    KvBase tag = Top(KvVorl::cTag, "colour");
    tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_enum);
    EXPECT_EQ(Of(InstanceOf(tag, "c")), (Range{true, -2147483648.0, 2147483647.0, true, false}));
    // With both signed int entries gone, unsigned int sets the range, so the lower limit goes from
    // -2147483648 to 0.
    manager.GetJbManager().RemoveEntity({KvVorl::numberType, KvVorl::kv_int});
    manager.GetJbManager().RemoveEntity({KvVorl::numberType, KvVorl::signedInt});
    EXPECT_EQ(Of(InstanceOf(tag, "d")), (Range{true, 0, 4294967295.0, true, false})) << "else unsigned int";
    manager.GetJbManager().RemoveEntity({KvVorl::numberType, KvVorl::unsignedInt});
    recorder.Clear();
    // With no int type left the answer is false, but the limits are still filled: the lowest
    // signed and the highest unsigned 32-bit value. The enum flag stays true.
    EXPECT_EQ(Of(InstanceOf(tag, "e")), (Range{false, -2147483648.0, 4294967295.0, true, false}));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::AssertionFailed});
}

TEST_F(ValueRange, WhatHasNoNumberTypeIsReportedWhenAsked) {
    KvBase tag = Struct("S", "m", Builtin("int"));
    KvBase plain = CBase("plain");
    // Both passes expect the same answer and limits; the report argument decides only whether the
    // two messages appear. The first comes from the struct, the second from the entity without any
    // type.
    for (bool report : {true, false}) {
        recorder.Clear();
        EXPECT_EQ(Of(InstanceOf(tag, report ? "s1" : "s2"), report), (Range{false, -2147483648.0, 4294967295.0}));
        EXPECT_EQ(Of(plain, report), (Range{false, -2147483648.0, 4294967295.0}));
        EXPECT_EQ(recorder.Ids(), report ? (std::vector<std::uint32_t>{Msg::NoNumberTypeButTag, Msg::NoNumberType})
                                         : std::vector<std::uint32_t>{});
    }
}

TEST_F(ValueRange, ANumberTypeWithoutSizeIsAlwaysReported) {
    KvBase unsized = Top(KvVorl::numberType, "unsized");
    recorder.Clear();
    // Passes false for report and still expects the message. The answer is true with 0 to 127 as
    // substitute range, so a caller cannot tell from the answer that the size was missing.
    EXPECT_EQ(Of(InstanceOf(unsized, "u"), false), (Range{true, 0, 127}));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::TypeWithoutSize});
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_NE(recorder.messages[0].text.find("cBase variable u the number type unsized has no size"), std::string::npos)
        << recorder.messages[0].text;
    // -1 byte and 4 bits add up to -8 + 4 = -4 bits, which is handled like a missing size. The
    // type is signed, yet the lower limit is 0.
    KvBase negative = Number("negative", -1, true);
    negative.SetBitSize(4);
    recorder.Clear();
    EXPECT_EQ(Of(InstanceOf(negative, "n")), (Range{true, 0, 127})) << "sizes that add up to no bit";
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::TypeWithoutSize});
}

TEST_F(ValueRange, ALibraryBitIsZeroOrOne) {
    KvMappingScheme libBit(manager.GetJbManager().Entity({KvVorl::mappingSchemeParameter, S("4")}));
    KvBase p = Top(KvVorl::parameter, "p");
    p.SetMappingScheme(libBit);
    EXPECT_EQ(Of(p), (Range{true, 0, 1})) << "a library bit has no type";
    KvBase bitType = CBase("bitType");
    // The scheme sits on the type and not on the instance, so it has to be found through
    // instanceOf. bitType has no number type that could give a range instead.
    bitType.SetMappingScheme(libBit);
    EXPECT_EQ(Of(InstanceOf(bitType, "b")), (Range{true, 0, 1})) << "the scheme of the type decides";
}
