#include "kvbase/fixture.h"
#include "vorl/messages.h"

using namespace vorltest;

namespace {

/// A bit that no getter interprets: a getter that starts its word afresh drops it.
constexpr std::int32_t foreign = 0x100;

/// A struct tag S with member m of type T (byteSize 4), and the instance s of S with its compound member m.
class SemanticGetters : public TypesTest {
protected:
    KvBase t, tag, definition, s, member;
    KvCFile file;
    void SetUp() override {
        TypesTest::SetUp();
        t = CBase("T");
        t.SetTypedef(true);
        t.SetByteSize(4);
        tag = Struct("S", "m", t);
        tag.GetDefinition(definition, KvVorl::cBase, S("m"));
        s = InstanceOf(tag, "s");
        member = Nested(s, KvVorl::cBase, "m");
        member.SetInstanceOf(definition);
        s.GetCompoundMembers().AddBase(member);
        file = Make<KvCFile>(KvVorl::cFile, "f.h");
    }
};

struct Got {
    bool found;
    std::int32_t value;
    std::int32_t mode;
    friend bool operator==(const Got&, const Got&) = default;
};

std::ostream& operator<<(std::ostream& out, const Got& g) {
    return out << "{" << g.found << ", " << g.value << ", " << g.mode << "}";
}

template <class Getter> Got Integer(const KvBase& e, Getter getter) {
    std::int32_t value = -1;
    KvIMode mode(foreign);
    bool found = (e.*getter)(value, &mode);
    return {found, value, mode.Word()};
}

} // namespace

TEST_F(SemanticGetters, SizesAndOffsetsAreAlwaysReadOnly) {
    EXPECT_EQ(Integer(s, &KvBase::GetSemByteSize), (Got{false, -1, R})) << "a struct instance whose tag has no size";
    EXPECT_EQ(Integer(member, &KvBase::GetSemByteSize), (Got{true, 4, V | R | I}));
    member.SetByteSize(2);
    EXPECT_EQ(Integer(member, &KvBase::GetSemByteSize), (Got{true, 2, V | R}));
    t.SetBitOffset(3);
    EXPECT_EQ(Integer(member, &KvBase::GetSemBitOffset), (Got{true, 3, V | R | I}));
    EXPECT_EQ(Integer(t, &KvBase::GetSemBitOffset), (Got{true, 3, V | R}));
    EXPECT_EQ(Integer(t, &KvBase::GetSemByteOffset), (Got{false, -1, R}));
    EXPECT_EQ(Integer(t, &KvBase::GetSemBitSize), (Got{false, -1, R}));
}

TEST_F(SemanticGetters, ABitFieldWidthIsReadOnlyOnAMember) {
    KvBase top = CBase("top");
    top.SetBitFieldWidth(3);
    EXPECT_EQ(Integer(top, &KvBase::GetSemBitFieldWidth), (Got{true, 3, V}));
    member.SetBitFieldWidth(5);
    EXPECT_EQ(Integer(member, &KvBase::GetSemBitFieldWidth), (Got{true, 5, V | R}));
    definition.SetBitFieldWidth(6);
    KvBase other = Nested(s, KvVorl::cBase, "n");
    other.SetInstanceOf(definition);
    EXPECT_EQ(Integer(other, &KvBase::GetSemBitFieldWidth), (Got{true, 6, V | R | I}));
}

TEST_F(SemanticGetters, FilesComeFromTheEnclosingEntities) {
    s.SetDeclFile(file);
    KvCFile out;
    KvIMode mode(foreign);
    EXPECT_TRUE(member.GetSemDeclFile(out, &mode));
    EXPECT_EQ(out, file);
    EXPECT_EQ(mode.Word(), V | I | R);
    EXPECT_TRUE(s.GetSemDeclFile(out, &mode));
    EXPECT_EQ(mode.Word(), V) << "a top-level instance's own file is its own to change";
    t.SetDeclFile(file);
    t.SetDefFile(file);
    EXPECT_TRUE(t.GetSemDeclFile(out, &mode));
    EXPECT_EQ(mode.Word(), V);
    EXPECT_TRUE(t.GetSemDefFile(out, &mode));
    EXPECT_EQ(mode.Word(), V | R) << "a type's definition file is read-only";
    KvBase lone = CBase("lone");
    EXPECT_FALSE(lone.GetSemDefFile(out, &mode));
    EXPECT_EQ(mode.Word(), 0);
}

TEST_F(SemanticGetters, AnEnumeratorTakesTheFileOfItsEnumTag) {
    KvBase e = Top(KvVorl::cEnumerator, "E"), enumTag = Top(KvVorl::cTag, "colour");
    KvCFile out;
    KvIMode mode(foreign);
    EXPECT_FALSE(e.GetSemDeclFile(out, &mode));
    EXPECT_EQ(mode.Word(), R | I) << "read-only and indirect also when no tag lists the enumerator";
    enumTag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_enum);
    enumTag.GetEntityPtr()->Attribute(KvVorl::members)->AddEntity(kvAppend, e.GetEntityPtr().get());
    enumTag.SetDeclFile(file);
    EXPECT_TRUE(e.GetSemDeclFile(out, &mode));
    EXPECT_EQ(out, file);
    EXPECT_EQ(mode.Word(), V | R | I);
}

TEST_F(SemanticGetters, TheModifierFallsBackToTheFiles) {
    s.SetDefFile(file);
    file.SetEnum(KvVorl::modifier, KvVorl::cModifier, S("near"));
    JbSymbol modifier;
    KvIMode mode(foreign);
    EXPECT_TRUE(s.GetSemModifier(modifier, &mode));
    EXPECT_EQ(modifier, S("near"));
    EXPECT_EQ(mode.Word(), V | I) << "a top-level instance may still set its own";
    EXPECT_TRUE(member.GetSemModifier(modifier, &mode));
    EXPECT_EQ(mode.Word(), V | I | R);
    s.SetModifier(S("far"));
    EXPECT_TRUE(member.GetSemModifier(modifier, &mode));
    EXPECT_EQ(modifier, S("far")) << "the enclosing entity's own modifier comes first";
    EXPECT_TRUE(s.GetSemModifier(modifier, &mode));
    EXPECT_EQ(mode.Word(), V);
}

TEST_F(SemanticGetters, RegionsAndFlagsOfTheEnclosingEntities) {
    KvMemRegion region = Make<KvMemRegion>(KvVorl::memRegion, "ram"), out;
    s.SetMemoryRegion(region);
    s.SetIsStatic(true);
    KvIMode mode(foreign);
    EXPECT_TRUE(member.GetSemMemoryRegion(out, &mode));
    EXPECT_EQ(out, region);
    EXPECT_EQ(mode.Word(), V | I | R);
    bool on = false;
    EXPECT_TRUE(member.GetSemIsStatic(on, &mode) && on);
    EXPECT_EQ(mode.Word(), V | I | R);
    EXPECT_FALSE(member.GetSemIsVolatile(on, &mode));
    EXPECT_EQ(mode.Word(), R) << "what the enclosing entity would supply is not the member's";
    EXPECT_TRUE(s.GetSemMemoryRegion(out, &mode));
    EXPECT_EQ(mode.Word(), V);
}

TEST_F(SemanticGetters, OwnOnlyGettersKeepTheCallersWord) {
    KvBaseMembers members;
    KvIMode mode(foreign | I);
    EXPECT_FALSE(t.GetSemCompoundMembers(members, &mode));
    EXPECT_EQ(mode.Word(), foreign | I) << "without the attribute the word keeps its bits";
    EXPECT_TRUE(s.GetSemCompoundMembers(members, &mode));
    EXPECT_EQ(members.Size(), 1u);
    EXPECT_EQ(mode.Word(), foreign | V);
    bool on = false;
    EXPECT_TRUE(t.GetSemTypedef(on, &mode) && on);
    mode = KvIMode();
    EXPECT_FALSE(member.GetSemIsConst(on, &mode)) << "constness is never inherited";
    EXPECT_EQ(mode.Word(), R);
    t.SetIsConst(true);
    EXPECT_FALSE(member.GetSemIsConst(on, &mode));
}

TEST_F(SemanticGetters, CalibrationValuesComeFromTheEnclosingEntitiesThenTheTypeChain) {
    KvCalFunction f = Make<KvCalFunction>(KvVorl::calFunction, "f"), g = Make<KvCalFunction>(KvVorl::calFunction, "g");
    KvCalFunction out;
    KvIMode mode;
    t.SetCalFunction(g);
    EXPECT_TRUE(member.GetSemCalFunction(out, &mode));
    EXPECT_EQ(out, g);
    EXPECT_EQ(mode.Word(), V | I);
    s.SetCalFunction(f);
    EXPECT_TRUE(member.GetSemCalFunction(out, &mode));
    EXPECT_EQ(out, f) << "the enclosing instance comes before the type";
    EXPECT_FALSE(member.GetSemCalFunctionLocal(out, &mode));

    KvCalGroup group = Make<KvCalGroup>(KvVorl::calGroup, "grp"), groupOut;
    t.AddCalGroup(group);
    EXPECT_EQ(member.GetSemCalGroupSize(), 0u) << "groups come only from the enclosing entities";
    s.AddCalGroup(group);
    EXPECT_EQ(member.GetSemCalGroupSize(&mode), 1u);
    EXPECT_EQ(mode.Word(), V | I);
    EXPECT_TRUE(member.GetSemCalGroup(groupOut, 0, &mode));
    EXPECT_EQ(groupOut, group);
    EXPECT_FALSE(member.GetSemCalGroup(groupOut, 1));
    EXPECT_EQ(member.GetSemVarCriterionSize(), 0u);
}

TEST_F(SemanticGetters, ListsOfTheTypeChain) {
    KvBaseValue values;
    KvIMode mode;
    EXPECT_FALSE(member.GetSemValue(values, &mode));
    definition.GetValue().AddVal(KvVorl::valInt);
    EXPECT_TRUE(member.GetSemValue(values, &mode));
    EXPECT_TRUE(values.IsReadOnly());
    EXPECT_EQ(mode.Word(), V | I);
    KvBaseMembers cal;
    EXPECT_FALSE(member.GetSemCalMembers(cal));
    KvMappingScheme scheme = Make<KvMappingScheme>(KvVorl::mappingSchemeCBase, "1"), schemeOut;
    t.SetMappingScheme(scheme);
    EXPECT_TRUE(member.GetSemMappingScheme(schemeOut, &mode));
    EXPECT_EQ(schemeOut, scheme);
    EXPECT_EQ(mode.Word(), V | I | R);
    EXPECT_TRUE(t.GetSemMappingScheme(schemeOut, &mode));
    EXPECT_EQ(mode.Word(), V);
}

// ---------------------------------------------------------------------------------------------------------------
// Array sizes

namespace {

struct Dims {
    std::int32_t count, d1, d2, d3;
    friend bool operator==(const Dims&, const Dims&) = default;
};

class ArraySizes : public TypesTest {
protected:
    KvBase integer;
    KvMappingScheme ascii;
    void SetUp() override {
        TypesTest::SetUp();
        integer = Builtin("int");
        ascii = Make<KvMappingScheme>(KvVorl::mappingSchemeCBase, "ascii");
        ascii.SetBoolean(KvVorl::isAscii, true);
    }
    /// An instance of `type` with the given dimensions.
    KvBase Array(const std::string& name, const KvBase& type, std::initializer_list<std::int32_t> dims) {
        KvBase a = InstanceOf(type, name);
        for (std::int32_t d : dims)
            a.GetArraySize().AddInteger(d);
        return a;
    }
    static Dims Read(const KvBase& e, KvIMode* mode = nullptr) {
        Dims d{};
        d.count = e.GetSemIntArraySize(d.d1, d.d2, d.d3, mode);
        return d;
    }
};

std::ostream& operator<<(std::ostream& out, const Dims& d) {
    return out << d.count << " [" << d.d1 << ", " << d.d2 << ", " << d.d3 << "]";
}

} // namespace

TEST_F(ArraySizes, DimensionsAndStrings) {
    KvBase matrix = Array("matrix", integer, {3, 5});
    EXPECT_EQ(Read(matrix), (Dims{2, 3, 5, -1}));
    EXPECT_EQ(matrix.GetSemIntArraySize(), 2);
    KvBase text = Array("text", integer, {16});
    text.SetMappingScheme(ascii);
    EXPECT_EQ(Read(text), (Dims{0, 16, -1, -1})) << "one string of 16 characters";
    EXPECT_EQ(text.GetSemIntArraySize(), 0);
    KvBase texts = Array("texts", integer, {4, 16});
    texts.SetMappingScheme(ascii);
    EXPECT_EQ(Read(texts), (Dims{1, 4, 16, -1}));
    KvBase element = Nested(texts, KvVorl::cBase, "[1]");
    element.SetInstanceOf(texts);
    element.SetMappingScheme(ascii);
    KvIMode mode(foreign);
    EXPECT_EQ(Read(element, &mode), (Dims{0, 16, -1, -1})) << "an element of a string array is one string";
    EXPECT_EQ(mode.Word() & (V | R), R);
    KvIMode scalarMode;
    EXPECT_EQ(Read(integer, &scalarMode), (Dims{0, -1, -1, -1}));
    EXPECT_FALSE(scalarMode.IsValid());
    KvMappingScheme three(manager.GetJbManager().Entity({KvVorl::mappingSchemeParameter, S("3")}));
    three.SetBoolean(KvVorl::isAscii, false);
    KvBase named = Array("named", integer, {2, 8});
    named.SetMappingScheme(three);
    EXPECT_EQ(named.GetSemIntArraySize(), 1) << "parameter scheme 3 is a string scheme by its name";
}

TEST_F(ArraySizes, InheritedAlongTheChainButNeverByElementsOrPointers) {
    KvBase arrayType = CBase("A3");
    arrayType.SetTypedef(true);
    arrayType.SetType(integer);
    arrayType.GetArraySize().AddInteger(3);
    KvBase instance = InstanceOf(arrayType, "x");
    KvBaseArraySize sizes;
    KvIMode mode;
    EXPECT_TRUE(instance.GetSemArraySize(sizes, &mode));
    EXPECT_EQ(sizes.GetSemInteger(0), 3);
    EXPECT_EQ(mode.Word(), V | I | R);

    KvBase element = Nested(instance, KvVorl::cBase, "[2]");
    element.SetInstanceOf(instance);
    EXPECT_FALSE(element.GetSemArraySize(sizes, &mode));
    EXPECT_EQ(mode.Word(), R) << "an array element has no array size";

    KvBase pointer = Top(KvVorl::cPointer, "p");
    pointer.SetType(arrayType);
    EXPECT_FALSE(pointer.GetSemArraySize(sizes, &mode));
    EXPECT_TRUE(pointer._GetSemArraySize(sizes, &mode)) << "the plain chain has no pointer rule";

    KvBase parameter = Top(KvVorl::parameter, "par");
    parameter.SetEntity(KvVorl::elemType, arrayType.GetEntityPtr());
    EXPECT_TRUE(parameter.GetSemArraySize(sizes, &mode));
    EXPECT_EQ(mode.Word(), V | I | R);
}

// A member that its instance lists stands for its definition and cannot be given a size of its own; the walk
// that passes it on the way to nothing says so.
TEST_F(ArraySizes, AListedMemberOnTheWayMakesTheSizeReadOnly) {
    KvBase tag = Struct("S", "m", integer);
    KvBase holder = InstanceOf(tag, "holder");
    KvBase member = Nested(holder, KvVorl::cBase, "m");
    member.SetInstanceOf(KvBase(tag.GetEntityPtr()->Entity({KvVorl::cBase, S("m")})));
    KvBase user = CBase("user");
    user.SetType(member);
    KvBaseArraySize sizes;
    KvIMode unlisted;
    EXPECT_FALSE(user.GetSemArraySize(sizes, &unlisted));
    EXPECT_EQ(unlisted.Word(), 0);
    for (JbSymbol list : {KvVorl::compoundMembers, KvVorl::calMembers}) {
        KvBaseMembers members(holder.GetEntityPtr()->Attribute(list));
        members.AddBase(member);
        KvIMode listed;
        EXPECT_FALSE(user.GetSemArraySize(sizes, &listed)) << list.Str();
        EXPECT_EQ(listed.Word(), R) << list.Str();
        holder.RemoveValues(list);
    }
}

TEST_F(ArraySizes, ManyPathsToTheSameTypeAreWalkedOnce) {
    KvBase next = DoublyLinkedChain(60);
    KvBaseArraySize sizes;
    EXPECT_FALSE(next.GetSemArraySize(sizes));
}

TEST_F(ArraySizes, InvalidSizesAreReportedAndAnsweredAllTheSame) {
    KvBase a = Array("a", integer, {0, -3, 7});
    KvBaseArraySize sizes = static_cast<const KvBase&>(a).GetArraySize();
    recorder.Clear();
    EXPECT_EQ(sizes.GetSemInteger(0), 0);
    EXPECT_EQ(sizes.GetSemInteger(1), -3);
    bool isSigned = false;
    EXPECT_EQ(sizes.GetSemInteger(2, &isSigned), 7);
    EXPECT_TRUE(isSigned);
    EXPECT_EQ(sizes.GetSemInteger(3), 0);
    EXPECT_EQ(KvBaseArraySize().GetSemInteger(0), 0);
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::ArraySizeBelowOne, Msg::ArraySizeBelowOne}));
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_NE(recorder.messages[1].text.find("cBase variable a: Array size value -3 < 1 (at index 1)"),
              std::string::npos)
        << recorder.messages[1].text;

    // The database does not enforce the kinds of the elements: one that stands for no number is reported.
    KvBase stranger = CBase("stranger");
    a.GetEntityPtr()->Attribute(KvVorl::arraySize)->AddEntity(kvAppend, stranger.GetEntityPtr().get());
    recorder.Clear();
    EXPECT_EQ(sizes.GetSemInteger(3), 0);
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::ArraySizeInvalid});
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_NE(
        recorder.messages[0].text.find("cBase variable a: Invalid array size value 'cBase stranger' (at index 3)"),
        std::string::npos)
        << recorder.messages[0].text;
}

TEST_F(ArraySizes, DefinesAndEnumeratorsGiveTheirValues) {
    KvCDefine real = Make<KvCDefine>(KvVorl::cDefine, "REAL");
    real.SetRealValue(4.7);
    KvCDefine text = Make<KvCDefine>(KvVorl::cDefine, "TEXT");
    text.SetStringValue("four");
    KvCDefine four = Make<KvCDefine>(KvVorl::cDefine, "FOUR");
    four.SetIntValue(4);
    KvCEnumerator enumerator = Make<KvCEnumerator>(KvVorl::cEnumerator, "E");
    enumerator.SetIntValue(6);
    KvBase a = CBase("a");
    for (const KvRoot* element : {static_cast<const KvRoot*>(&real), static_cast<const KvRoot*>(&text),
                                  static_cast<const KvRoot*>(&four), static_cast<const KvRoot*>(&enumerator)})
        a.AddEntity(KvVorl::arraySize, element->GetEntityPtr());
    KvBaseArraySize sizes = static_cast<const KvBase&>(a).GetArraySize();
    recorder.Clear();
    EXPECT_EQ(sizes.GetSemInteger(0), 4) << "a real define counts by its integer part";
    EXPECT_EQ(sizes.GetSemInteger(1), 0) << "a text stands for no number";
    EXPECT_EQ(sizes.GetSemInteger(2), 4);
    EXPECT_EQ(sizes.GetSemInteger(3), 6);
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::ArraySizeInvalid});
}
