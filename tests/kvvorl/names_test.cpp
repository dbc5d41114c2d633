#include "support/project.h"
#include "vorl/cdesc.h"
#include "vorl/messages.h"
#include "vorl/project.h"

using namespace vorltest;

namespace {

class TypeWords : public ProjectTest {
protected:
    KvBase Tag(const std::string& name, JbSymbol tagKind) {
        KvCTag tag = Make<KvCTag>(KvVorl::cTag, name);
        tag.SetKind(tagKind);
        return tag;
    }
    KvBase Typed(JbSymbol kind, const std::string& name, const KvBase& type, bool isTypedef) {
        KvBase e = Make<KvBase>(kind, name);
        e.SetType(type);
        if (isTypedef)
            e.SetTypedef(true);
        return e;
    }
};

} // namespace

TEST_F(TypeWords, TypesAndInstancesSayWhatTheyAre) {
    KvBase structTag = Tag("S", KvVorl::kv_struct);
    KvBase unionTag = Tag("U", KvVorl::kv_union);
    KvBase number = Make<KvBase>(KvVorl::numberType, "myInt");
    KvBase unionType = Typed(KvVorl::cBase, "U_t", unionTag, true);
    struct Case {
        KvBase entity;
        const char* word;
    };
    const Case cases[] = {
        {structTag, "struct tag"},
        {Tag("E", KvVorl::kv_enum), "enum tag"},
        {Make<KvBase>(KvVorl::cTag, "unknown"), "cTag tag"},
        {Typed(KvVorl::cBase, "S_t", structTag, true), "struct type"},
        {Typed(KvVorl::cBase, "u", unionType, false), "union variable"},
        {Typed(KvVorl::cBase, "i", number, false), "cBase variable"},
        {Typed(KvVorl::cBase, "int_t", number, true), "cBase type"},
        {Make<KvBase>(KvVorl::cBase, "bare"), "cBase"},
        {Typed(KvVorl::cBase, "bareType", KvBase(), true), "cBase type"},
        {Make<KvBase>(KvVorl::online, "m"), "online data"},
        {Typed(KvVorl::online, "mType", KvBase(), true), "online type"},
        {number, "number type"},
        {Make<KvBase>(KvVorl::parameter, "p"), "parameter"},
        {Typed(KvVorl::parameter, "pType", KvBase(), true), "parameter type"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.entity.GetRepTypeName(), c.word) << c.entity.InstanceName().Str();
    EXPECT_EQ(cases[4].entity.GetRepName(), "union variable u");
}

TEST_F(TypeWords, OtherKindsHaveTheirWordOrTheirKindsText) {
    EXPECT_EQ(Make<KvEntity>(KvVorl::cDefine, "D").GetRepTypeName(), "#define");
    EXPECT_EQ(Make<KvEntity>(KvVorl::cFile, "a.c").GetRepTypeName(), "source file");
    EXPECT_EQ(Make<KvEntity>(KvVorl::raster, "r").GetRepTypeName(), "raster");
    EXPECT_EQ(KvRoot().GetRepTypeName(), "**Entity is not valid**");
}

TEST_F(TypeWords, ADisplayNameReplacesTheFixedWordButNotWhatATypeIs) {
    KvEntity defaults = Make<KvEntity>(KvVorl::entityTypeDefault, "instrEntity");
    ASSERT_TRUE(defaults.SetMlString(KvVorl::displayName, "Messgroesse"));
    KvEntity numbers = Make<KvEntity>(KvVorl::entityTypeDefault, "numberType");
    ASSERT_TRUE(numbers.SetMlString(KvVorl::displayName, "Zahl"));
    EXPECT_EQ(Make<KvBase>(KvVorl::online, "m").GetRepTypeName(), "Messgroesse data") << "from the base kind";
    EXPECT_EQ(Make<KvBase>(KvVorl::numberType, "n").GetRepTypeName(), "Zahl type") << "not the fixed word";
    EXPECT_EQ(Make<KvBase>(KvVorl::cBase, "c").GetRepTypeName(), "cBase");
}

// The defaults of the nearest kind up the line give the word, whether the project holds a few defaults or more
// than are walked.
TEST_F(TypeWords, TheNearestKindsDisplayNameHolds) {
    for (const auto& [kind, word] :
         {std::pair{"entity", "Objekt"}, {"instrEntity", "Messgroesse"}, {"online", "Signal"}})
        ASSERT_TRUE(Make<KvEntity>(KvVorl::entityTypeDefault, kind).SetMlString(KvVorl::displayName, word));
    const KvBase online = Make<KvBase>(KvVorl::online, "m");
    const KvBase parameter = Make<KvBase>(KvVorl::parameter, "p");
    const KvBase variable = Make<KvBase>(KvVorl::cBase, "c");
    for (const int more : {0, 1}) {
        if (more)
            for (const char* other : {"raster", "cDefine", "cFile", "memRegion", "physUnit", "numFormat", "calFunction",
                                      "calGroup", "editorList", "axis"})
                Make<KvEntity>(KvVorl::entityTypeDefault, other);
        EXPECT_EQ(online.GetRepTypeName(), "Signal data") << "more defaults " << more;
        EXPECT_EQ(parameter.GetRepTypeName(), "Messgroesse") << "more defaults " << more;
        EXPECT_EQ(variable.GetRepTypeName(), "Objekt") << "more defaults " << more;
    }
}

// The message about a cyclic chain opens with the representation name, which must not walk the chain again.
TEST_F(TypeWords, AVariableOnACyclicChainIsNamedWithoutItsType) {
    KvBase a = Make<KvBase>(KvVorl::cBase, "a");
    KvBase b = Make<KvBase>(KvVorl::cBase, "b");
    a.SetType(b);
    b.SetType(a);
    EXPECT_EQ(a.GetRepTypeName(), "cBase");
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    KvBase end;
    EXPECT_THROW(a.GetSemType(end, 0), JbTerminate);
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::CyclicTypeChain});
    EXPECT_NE(recorder.messages[0].text.find("has cyclic type chain"), std::string::npos);
}
