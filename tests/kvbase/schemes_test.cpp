#include "support/project.h"
#include "vorl/cdesc.h"
#include "vorl/layout.h"

#include <map>

using namespace vorltest;

namespace {

class Schemes : public ProjectTest {
protected:
    template <class T = KvMappingScheme> T Predefined(JbSymbol kind, const char* name) {
        JbEntityPtr e = manager.GetJbManager().Entity({kind, S(name)});
        if (!e)
            throw std::runtime_error("no predefined scheme " + kind.Str() + " " + name);
        return T(e);
    }
    KvMappingSchemeMap Map(const std::string& name) { return Make<KvMappingSchemeMap>(KvVorl::mappingSchemeMap, name); }
    std::uint32_t OwnAttributes(const KvRoot& e) { return e.GetEntityPtr()->AttributeCount(); }
};

constexpr std::int32_t valid = KvIMode::valid, inTemplate = KvIMode::inTemplate;

} // namespace

TEST_F(Schemes, TheEmptyProjectHoldsEveryKind) {
    std::map<std::string, std::vector<std::string>> byKind;
    for (auto it = manager.MappingSchemeBegin(); it != manager.MappingSchemeEnd(); it.Next())
        byKind[it.Get().TypeName().Str()].push_back(it.Get().InstanceName().Str());
    const std::map<std::string, std::vector<std::string>> expected = {
        {"mappingSchemeOnline", {"1", "2"}}, {"mappingSchemeParameter", {"1", "3", "4"}},
        {"mappingSchemeCBase", {"3"}},       {"mappingSchemeAxis", {"1"}},
        {"mappingSchemeMap", {"1"}},
    };
    EXPECT_EQ(byKind, expected);

    auto count = [](auto begin, auto end) {
        std::uint32_t n = 0;
        for (auto it = begin; it != end; it.Next())
            ++n;
        return n;
    };
    EXPECT_EQ(count(manager.MappingSchemeOnlineBegin(), manager.MappingSchemeOnlineEnd()), 2u);
    EXPECT_EQ(count(manager.MappingSchemeParameterBegin(), manager.MappingSchemeParameterEnd()), 3u);
    EXPECT_EQ(count(manager.MappingSchemeCBaseBegin(), manager.MappingSchemeCBaseEnd()), 1u);
    EXPECT_EQ(count(manager.MappingSchemeAxisBegin(), manager.MappingSchemeAxisEnd()), 1u);
    EXPECT_EQ(count(manager.MappingSchemeMapBegin(), manager.MappingSchemeMapEnd()), 1u);
    KvMappingSchemeMap map = manager.MappingSchemeMapBegin().Get();
    EXPECT_EQ(map.InstanceName(), S("1"));
    EXPECT_THROW_PTR(KvMappingSchemeAxis(map.GetEntityPtr()), JbSchemaException);
}

TEST_F(Schemes, TheSchemesKnownByName) {
    bool on = false;
    KvIMode mode;
    auto bits = Predefined<KvMappingSchemeOnline>(KvVorl::mappingSchemeOnline, "2");
    EXPECT_EQ(bits.InstanceName(), KvVorl::onlineBitlib);
    ASSERT_TRUE(bits.GetSemIsLibBit(on, &mode));
    EXPECT_TRUE(on);
    EXPECT_EQ(mode.Word(), valid);
    EXPECT_TRUE(Predefined(KvVorl::mappingSchemeParameter, "4").GetIsLibBit());
    EXPECT_TRUE(Predefined(KvVorl::mappingSchemeParameter, "3").GetIsAscii());
    EXPECT_TRUE(Predefined(KvVorl::mappingSchemeCBase, "3").GetIsAscii());
    EXPECT_FALSE(Predefined(KvVorl::mappingSchemeParameter, "1").GetIsAscii());

    // The map's points of all axes come before its values.
    KvMappingElementArray elements;
    ASSERT_TRUE(Predefined(KvVorl::mappingSchemeMap, "1").GetSemMappingElements(elements, &mode));
    EXPECT_TRUE(elements.IsReadOnly());
    ASSERT_EQ(elements.Size(), 2u);
    JbSymbol kind;
    std::int32_t axis = 0;
    ASSERT_TRUE(elements.GetKind(kind, 0));
    EXPECT_EQ(kind, KvVorl::axisValues);
    ASSERT_TRUE(elements.GetAxisNumber(axis, 0));
    EXPECT_EQ(axis, -1);
    ASSERT_TRUE(elements.GetKind(kind, 1));
    EXPECT_EQ(kind, KvVorl::values);
    EXPECT_FALSE(elements.GetAxisNumber(axis, 1));
}

TEST_F(Schemes, Flags) {
    using GetValue = bool (KvMappingScheme::*)() const;
    using Get = bool (KvMappingScheme::*)(bool&) const;
    using GetSem = bool (KvMappingScheme::*)(bool&, KvIMode*) const;
    struct Flag {
        GetValue value;
        Get get;
        GetSem getSem;
        void (KvMappingScheme::*set)(bool);
        JbSymbol attr;
    };
    const Flag flags[] = {
        {&KvMappingScheme::GetIsAscii, &KvMappingScheme::GetIsAscii, &KvMappingScheme::GetSemIsAscii,
         &KvMappingScheme::SetIsAscii, KvVorl::isAscii},
        {&KvMappingScheme::GetIsLibBit, &KvMappingScheme::GetIsLibBit, &KvMappingScheme::GetSemIsLibBit,
         &KvMappingScheme::SetIsLibBit, KvVorl::isLibBit},
        {&KvMappingScheme::GetIsValBlk, &KvMappingScheme::GetIsValBlk, &KvMappingScheme::GetSemIsValBlk,
         &KvMappingScheme::SetIsValBlk, KvVorl::isValBlk},
        {&KvMappingScheme::GetByRows, &KvMappingScheme::GetByRows, &KvMappingScheme::GetSemByRows,
         &KvMappingScheme::SetByRows, KvVorl::byRows},
        {&KvMappingScheme::GetAlternate, &KvMappingScheme::GetAlternate, &KvMappingScheme::GetSemAlternate,
         &KvMappingScheme::SetAlternate, KvVorl::alternate},
        {&KvMappingScheme::GetIsEmbedded, &KvMappingScheme::GetIsEmbedded, &KvMappingScheme::GetSemIsEmbedded,
         &KvMappingScheme::SetIsEmbedded, KvVorl::isEmbedded},
        {&KvMappingScheme::GetIsArray, &KvMappingScheme::GetIsArray, &KvMappingScheme::GetSemIsArray,
         &KvMappingScheme::SetIsArray, KvVorl::isArray},
    };
    KvMappingScheme templ = Map("T");
    KvMappingScheme s = Map("S");
    s.SetTemplate(templ);
    for (const Flag& f : flags) {
        bool on = true;
        KvIMode mode;
        EXPECT_FALSE((s.*f.value)()) << f.attr.Str();
        EXPECT_FALSE((s.*f.get)(on)) << f.attr.Str();
        EXPECT_FALSE((s.*f.getSem)(on, &mode)) << f.attr.Str();
        EXPECT_TRUE(on) << "unchanged: " << f.attr.Str();
        EXPECT_EQ(mode.Word(), 0);

        (templ.*f.set)(true);
        EXPECT_TRUE((s.*f.value)()) << f.attr.Str();
        ASSERT_TRUE((s.*f.getSem)(on, &mode)) << f.attr.Str();
        EXPECT_TRUE(on);
        EXPECT_EQ(mode.Word(), valid | inTemplate) << f.attr.Str();

        (s.*f.set)(false);
        EXPECT_FALSE((s.*f.value)()) << f.attr.Str();
        ASSERT_TRUE((s.*f.get)(on)) << "a stored false is a value: " << f.attr.Str();
        EXPECT_FALSE(on);
        ASSERT_TRUE((s.*f.getSem)(on, &mode));
        EXPECT_EQ(mode.Word(), valid) << f.attr.Str();
        EXPECT_EQ(s.GetEnum(f.attr), KvVorl::kv_false) << "stored as the enumerator";
    }
}

TEST_F(Schemes, AlignmentsAndTheDataType) {
    using Get = bool (KvMappingScheme::*)(std::int32_t&) const;
    using GetSem = bool (KvMappingScheme::*)(std::int32_t&, KvIMode*) const;
    struct Alignment {
        Get get;
        GetSem getSem;
        void (KvMappingScheme::*set)(std::int32_t);
        JbSymbol attr;
    };
    const Alignment alignments[] = {
        {&KvMappingScheme::GetAlignmentByte, &KvMappingScheme::GetSemAlignmentByte, &KvMappingScheme::SetAlignmentByte,
         KvVorl::alignmentByte},
        {&KvMappingScheme::GetAlignmentWord, &KvMappingScheme::GetSemAlignmentWord, &KvMappingScheme::SetAlignmentWord,
         KvVorl::alignmentWord},
        {&KvMappingScheme::GetAlignmentLong, &KvMappingScheme::GetSemAlignmentLong, &KvMappingScheme::SetAlignmentLong,
         KvVorl::alignmentLong},
        {&KvMappingScheme::GetAlignmentFloat, &KvMappingScheme::GetSemAlignmentFloat,
         &KvMappingScheme::SetAlignmentFloat, KvVorl::alignmentFloat},
        {&KvMappingScheme::GetAlignmentDouble, &KvMappingScheme::GetSemAlignmentDouble,
         &KvMappingScheme::SetAlignmentDouble, KvVorl::alignmentDouble},
    };
    KvMappingScheme s = Map("S");
    std::int32_t bytes = -1;
    for (const Alignment& a : alignments) {
        EXPECT_FALSE((s.*a.get)(bytes)) << a.attr.Str();
        EXPECT_FALSE((s.*a.getSem)(bytes, nullptr)) << a.attr.Str();
    }
    EXPECT_EQ(bytes, -1);
    std::int32_t value = 1;
    for (const Alignment& a : alignments)
        (s.*a.set)(value *= 2);
    value = 1;
    for (const Alignment& a : alignments) {
        KvIMode mode;
        value *= 2;
        ASSERT_TRUE((s.*a.get)(bytes)) << a.attr.Str();
        EXPECT_EQ(bytes, value) << a.attr.Str();
        ASSERT_TRUE((s.*a.getSem)(bytes, &mode)) << a.attr.Str();
        EXPECT_EQ(bytes, value);
        EXPECT_EQ(mode.Word(), valid);
        EXPECT_EQ(s.GetInteger(a.attr), value) << "stored in " << a.attr.Str();
    }

    JbSymbol kind;
    EXPECT_FALSE(s.GetDataTypeKind(kind));
    s.SetDataTypeKind(S("WbType"));
    ASSERT_TRUE(s.GetSemDataTypeKind(kind));
    EXPECT_EQ(kind, S("WbType"));
    EXPECT_THROW_PTR(s.SetDataTypeKind(S("float")), JbTofaException);
    EXPECT_EQ(s.GetEnum(KvVorl::dataTypeKind), S("WbType"));

    KvNumberType type;
    EXPECT_FALSE(s.GetDataType(type));
    KvNumberType uword = Make<KvNumberType>(KvVorl::numberType, "uword");
    s.SetDataType(uword);
    ASSERT_TRUE(s.GetDataType(type));
    EXPECT_EQ(type, uword);
    KvIMode mode;
    ASSERT_TRUE(s.GetSemDataType(type, &mode));
    EXPECT_EQ(mode.Word(), valid);
    // The scheme's data type is read without a kind check.
    KvBase other = Make<KvBase>(KvVorl::cBase, "other");
    s.SetEntity(KvVorl::dataType, other.GetEntityPtr());
    ASSERT_TRUE(s.GetDataType(type));
    EXPECT_EQ(type.GetEntityPtr(), other.GetEntityPtr());
    s.SetDataType(KvNumberType());
    EXPECT_FALSE(s.GetDataType(type));
}

TEST_F(Schemes, MappingKinds) {
    KvMappingScheme s = Map("S");
    EXPECT_EQ(s.GetMappingKindSize(), 0u);
    EXPECT_EQ(s.GetMappingKind(0), JbSymbol());
    KvIMode mode(valid);
    EXPECT_EQ(s.GetSemMappingKindSize(&mode), 0u);
    EXPECT_EQ(mode.Word(), 0);
    EXPECT_FALSE(s.HasMappingKind(KvVorl::axisDefine));

    s.SetMappingKind(KvVorl::axisDefine, kvAppend);
    EXPECT_EQ(s.GetMappingKindSize(), 1u);
    EXPECT_EQ(s.GetMappingKind(0), KvVorl::axisDefine);
    EXPECT_EQ(s.GetMappingKind(1), JbSymbol());
    EXPECT_TRUE(s.HasMappingKind(KvVorl::axisDefine));
    EXPECT_FALSE(s.HasMappingKind(KvVorl::axisSizeOfDataType));
    EXPECT_EQ(s.GetSemMappingKindSize(&mode), 1u);
    EXPECT_EQ(mode.Word(), valid);

    EXPECT_FALSE(s.RemoveMappingKind(KvVorl::axisSizeOfDataType));
    EXPECT_EQ(s.GetMappingKindSize(), 1u);
    EXPECT_THROW_PTR(s.RemoveMappingKind(S("byColumns")), JbTofaException);
    EXPECT_THROW_PTR(s.SetMappingKind(S("byColumns"), 0), JbTofaException);
    EXPECT_EQ(s.GetMappingKind(0), KvVorl::axisDefine);
    s.SetMappingKind(KvVorl::axisSizeOfDataType, 0);
    EXPECT_EQ(s.GetMappingKindSize(), 1u);
    EXPECT_TRUE(s.RemoveMappingKind(KvVorl::axisSizeOfDataType));
    EXPECT_EQ(s.GetMappingKindSize(), 0u);

    // A template's list is the scheme's own.
    KvMappingScheme made = Map("Made");
    made.SetTemplate(s);
    s.SetMappingKind(KvVorl::axisDefine, 0);
    EXPECT_TRUE(made.HasMappingKind(KvVorl::axisDefine));
    EXPECT_EQ(made.GetSemMappingKindSize(&mode), 1u);
    EXPECT_EQ(mode.Word(), valid | inTemplate);
    EXPECT_TRUE(made.RemoveMappingKind(KvVorl::axisDefine));
    EXPECT_EQ(made.GetMappingKindSize(), 0u);
    EXPECT_EQ(s.GetMappingKindSize(), 1u) << "the template keeps its list";
}

TEST_F(Schemes, TheElementListForms) {
    KvMappingScheme s = Map("S");
    const KvMappingScheme& read = s;
    KvMappingElementArray elements;
    EXPECT_FALSE(s.HasMappingElements());
    EXPECT_FALSE(read.GetMappingElements().IsValid());
    EXPECT_FALSE(s.GetMappingElements(elements));
    EXPECT_EQ(OwnAttributes(s), 0u) << "reading creates nothing";

    KvMappingElementArray own = s.GetMappingElements();
    EXPECT_TRUE(own.IsValid());
    EXPECT_FALSE(own.IsReadOnly());
    EXPECT_FALSE(s.HasMappingElements()) << "an empty list";
    EXPECT_FALSE(s.GetMappingElements(elements));
    KvIMode mode;
    EXPECT_FALSE(s.GetSemMappingElements(elements, &mode));
    EXPECT_TRUE(read.GetMappingElements().IsReadOnly());

    own.SetKind(KvVorl::values, 0);
    EXPECT_TRUE(s.HasMappingElements());
    ASSERT_TRUE(s.GetMappingElements(elements));
    EXPECT_TRUE(elements.IsReadOnly());
    EXPECT_EQ(elements.Size(), 1u);
    ASSERT_TRUE(s.GetSemMappingElements(elements, &mode));
    EXPECT_EQ(mode.Word(), valid);
}

TEST_F(Schemes, AnElementBeyondTheEndIsAppendedOnce) {
    KvMappingScheme s = Map("S");
    KvMappingElementArray elements = s.GetMappingElements();
    elements.SetAxisNumber(3, 5);
    ASSERT_EQ(elements.Size(), 1u);
    std::int32_t axis = 0;
    ASSERT_TRUE(elements.GetAxisNumber(axis, 0));
    EXPECT_EQ(axis, 3);

    elements.SetKind(KvVorl::values, 1);
    EXPECT_EQ(elements.Size(), 2u);
    KvRoot third = elements.GetEntity(5);
    EXPECT_EQ(elements.Size(), 3u);
    EXPECT_EQ(third.TypeName(), KvVorl::mappingElement);
    EXPECT_EQ(elements.GetConstEntity(2), third);
    EXPECT_EQ(elements.GetEntity(0), elements.GetConstEntity(0));
    EXPECT_FALSE(elements.GetConstEntity(3).GetEntityPtr());

    JbSymbol kind = KvVorl::reserved;
    EXPECT_FALSE(elements.GetKind(kind, 7));
    EXPECT_FALSE(elements.GetKind(kind, 0)) << "element 0 holds no kind";
    EXPECT_EQ(kind, KvVorl::reserved);
    EXPECT_FALSE(KvMappingElementArray().GetConstEntity(0).GetEntityPtr());

    // A name without enumerator is refused before an element is appended.
    EXPECT_THROW_PTR(elements.SetKind(S("padding"), 9), JbTofaException);
    EXPECT_THROW_PTR(elements.SetDataTypeKind(S("float"), 9), JbTofaException);
    EXPECT_EQ(elements.Size(), 3u);
}

TEST_F(Schemes, EveryFieldOfAnElement) {
    KvMappingScheme s = Map("S");
    KvMappingElementArray elements = s.GetMappingElements();
    elements.SetKind(KvVorl::axisValues, 0);
    elements.SetKind(KvVorl::reserved, 1);
    KvNumberType ubyte = Make<KvNumberType>(KvVorl::numberType, "ubyte");

    // Element 1 gets every field; element 0 none but its kind.
    elements.SetAxisNumber(-1, 1);
    elements.SetAxisDecrIndex(true, 1);
    elements.SetDataType(ubyte, 1);
    elements.SetMemberName("rows", 1);
    elements.SetPointerSize(4, 1);
    elements.SetDataTypeKind(KvVorl::builtinType, 1);
    elements.SetMultiplied(true, 1);
    elements.SetFixAxisSize(8, 1);
    EXPECT_EQ(elements.Size(), 2u);

    const KvMappingElementArray& read = elements;
    JbSymbol kind;
    std::int32_t n = 0;
    bool on = false;
    std::string name;
    KvNumberType type;
    ASSERT_TRUE(read.GetKind(kind, 1));
    EXPECT_EQ(kind, KvVorl::reserved);
    ASSERT_TRUE(read.GetAxisNumber(n, 1));
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(read.GetAxisDecrIndex(1));
    ASSERT_TRUE(read.GetAxisDecrIndex(on, 1));
    EXPECT_TRUE(on);
    ASSERT_TRUE(read.GetDataType(type, 1));
    EXPECT_EQ(type, ubyte);
    ASSERT_TRUE(read.GetMemberName(name, 1));
    EXPECT_EQ(name, "rows");
    ASSERT_TRUE(read.GetPointerSize(n, 1));
    EXPECT_EQ(n, 4);
    ASSERT_TRUE(read.GetDataTypeKind(kind, 1));
    EXPECT_EQ(kind, KvVorl::builtinType);
    EXPECT_TRUE(read.GetMultiplied(1));
    ASSERT_TRUE(read.GetMultiplied(on, 1));
    ASSERT_TRUE(read.GetFixAxisSize(n, 1));
    EXPECT_EQ(n, 8);

    n = 99;
    on = true;
    name = "kept";
    EXPECT_FALSE(read.GetAxisNumber(n, 0));
    EXPECT_FALSE(read.GetAxisDecrIndex(0));
    EXPECT_FALSE(read.GetAxisDecrIndex(on, 0));
    EXPECT_FALSE(read.GetDataType(type, 0));
    EXPECT_FALSE(read.GetMemberName(name, 0));
    EXPECT_FALSE(read.GetPointerSize(n, 0));
    EXPECT_FALSE(read.GetDataTypeKind(kind, 0));
    EXPECT_FALSE(read.GetMultiplied(0));
    EXPECT_FALSE(read.GetMultiplied(on, 0));
    EXPECT_FALSE(read.GetFixAxisSize(n, 0));
    EXPECT_EQ(n, 99);
    EXPECT_TRUE(on);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(type, ubyte);

    // An element's data type must be a number type; an empty handle removes it.
    KvBase other = Make<KvBase>(KvVorl::cBase, "other");
    elements.GetEntity(1).SetEntity(KvVorl::dataType, other.GetEntityPtr());
    EXPECT_THROW_PTR(read.GetDataType(type, 1), JbSchemaException);
    EXPECT_EQ(type, ubyte);
    elements.SetDataType(KvNumberType(), 1);
    EXPECT_FALSE(read.GetDataType(type, 1));
}

TEST_F(Schemes, ReadingCreatesNothing) {
    KvMappingScheme s = Map("S");
    std::uint32_t before = OwnAttributes(s);
    bool on = false;
    std::int32_t n = 0;
    JbSymbol kind;
    KvNumberType type;
    KvMappingElementArray elements;
    s.GetSemIsAscii(on);
    s.GetSemAlignmentWord(n);
    s.GetSemDataTypeKind(kind);
    s.GetSemDataType(type);
    s.GetSemMappingElements(elements);
    s.GetSemMappingKindSize();
    s.HasMappingKind(KvVorl::axisDefine);
    s.HasMappingElements();
    static_cast<const KvMappingScheme&>(s).GetMappingElements().GetKind(kind, 0);
    EXPECT_EQ(OwnAttributes(s), before);
}
