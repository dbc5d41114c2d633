// Smart variables: what the computing ones yield, how they refuse, and the check of one use.

#include "fixture.h"
#include "vorl/layout.h"
#include "vorl/navigator.h"

namespace vorltest {
namespace {

using Ids = std::vector<std::uint32_t>;

class SmartVariableTest : public IfDataTest {
public:
    KvMemRegion region;

    void SetUp() override {
        IfDataTest::SetUp();
        region = Make<KvMemRegion>(KvVorl::memRegion, "RAM");
        region.SetStartAddress(0x8000);
        region.SetByteSize(0x400);
        region.SetAddressOffset(-16);
        recorder.Clear();
    }

    /// A new use of the smart variable `name` in an element instance of the proxy.
    KvValSmartVariable Use(const char* name) {
        KvValSmartVariable use = proxy.GetElementInstances().Add().GetValue().SetValSmartVariable(0);
        use.SetSmartVariable(SmartVariable(name));
        return use;
    }
    bool Check(const KvValSmartVariable& use, KvINames& names) {
        const KvICheckOptions options;
        return use._ImplCheck(kvCheckBasic, names, options, "use");
    }
};

TEST_F(SmartVariableTest, TheComputingOnesYieldTheirValues) {
    KvValSmartVariable address = Use("dbAddressOf");
    address.SetEntityValue(region);
    std::uint32_t unsignedValue = 0;
    EXPECT_TRUE(address.GetValueOfDbAddressOf(unsignedValue));
    EXPECT_EQ(unsignedValue, 0x8000u);

    KvValSmartVariable size = Use("byteSizeOf");
    size.SetEntityValue(region);
    EXPECT_TRUE(size.GetValueOfByteSizeOf(unsignedValue));
    EXPECT_EQ(unsignedValue, 0x400u);

    KvValSmartVariable offset = Use("addressOffsetOf");
    offset.SetEntityValue(region);
    std::int32_t signedValue = 0;
    EXPECT_TRUE(offset.GetValueOfAddressOffsetOf(signedValue));
    EXPECT_EQ(signedValue, -16);

    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "SIZE");
    KvValSmartVariable useDefine = Use("useDefine");
    useDefine.SetEntityValue(define);
    KvCDefine out;
    EXPECT_TRUE(useDefine.GetValueOfUseDefine(out));
    EXPECT_EQ(out, define);
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

TEST_F(SmartVariableTest, AGetterOfAnotherNameRefusesAndLeavesItsOutput) {
    KvValSmartVariable use = Use("byteSizeOf");
    use.SetEntityValue(region);
    std::uint32_t address = 7;
    EXPECT_FALSE(use.GetValueOfDbAddressOf(address));
    EXPECT_EQ(address, 7u);
    std::int32_t offset = 7;
    EXPECT_FALSE(use.GetValueOfAddressOffsetOf(offset));
    EXPECT_EQ(offset, 7);
    KvCDefine define;
    EXPECT_FALSE(use.GetValueOfUseDefine(define));
    EXPECT_FALSE(define.GetEntityPtr());
    EXPECT_EQ(recorder.Ids(), (Ids{2318, 2318, 2318})) << recorder.All();
    EXPECT_NE(recorder.messages[0].text.find("'GetValueOfDbAddressOf(...)' must not be called for smart variable "
                                             "'byteSizeOf'"),
              std::string::npos)
        << recorder.All();
}

TEST_F(SmartVariableTest, EachRefusalNamesItsReason) {
    struct Case {
        const char* variable;
        bool withParameter;
        std::string reason;
    } cases[] = {
        {"dbAddressOf", false, "is either missing or undefined"},
        {"addressOffsetOf", false, "is either missing or undefined"},
        {"addressOffsetOf", true, "must not be of kind parameter"},
        {"useDefine", false, "is either empty or undefined"},
    };
    for (const Case& c : cases) {
        recorder.Clear();
        KvValSmartVariable use = Use(c.variable);
        if (c.withParameter)
            use.SetEntityValue(parameter);
        std::uint32_t u = 0;
        std::int32_t i = 0;
        KvCDefine d;
        const std::string name = c.variable;
        const bool answer = name == "dbAddressOf"       ? use.GetValueOfDbAddressOf(u)
                            : name == "addressOffsetOf" ? use.GetValueOfAddressOffsetOf(i)
                                                        : use.GetValueOfUseDefine(d);
        EXPECT_FALSE(answer) << name;
        ASSERT_EQ(recorder.Ids(), (Ids{2319})) << name << recorder.All();
        EXPECT_NE(recorder.messages[0].text.find("'" + name + "' is invalid ('" + c.reason + "')"), std::string::npos)
            << recorder.All();
    }
}

TEST_F(SmartVariableTest, APathValueReadsBackAndResolvesThroughTheNavigator) {
    KvValSmartVariable use = Use("dbAddressOf");
    use.SetPathValue(KvNavigator(parameter));
    KvBase base;
    KvMemberPath members;
    ASSERT_TRUE(use.GetPathValue(base, members));
    EXPECT_EQ(base, parameter);
    EXPECT_EQ(members.IsValid() ? members.Size() : 0u, 0u);
    std::uint32_t address = 7;
    EXPECT_TRUE(use.GetValueOfDbAddressOf(address)) << recorder.All();

    // A direct reference reads as the same base with an empty member path.
    use.SetEntityValue(parameter);
    KvBase direct;
    ASSERT_TRUE(use.GetPathValue(direct, members));
    EXPECT_EQ(direct, parameter);
    EXPECT_FALSE(members.IsValid());
    use.SetEntityValue(region);
    EXPECT_FALSE(use.GetPathValue(direct, members));
}

TEST_F(SmartVariableTest, ARemovedBaseIsReportedAsNotDefined) {
    KvValSmartVariable use = Use("byteSizeOf");
    KvParameter gone = Make<KvParameter>(KvVorl::parameter, "Gone");
    use.SetPathValue(KvNavigator(gone));
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::parameter, S("Gone")}));
    std::uint32_t size = 7;
    EXPECT_FALSE(use.GetValueOfByteSizeOf(size));
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(recorder.Ids(), (Ids{2038})) << recorder.All();
}

TEST_F(SmartVariableTest, TheCheckWeighsTheValueAgainstImplicitness) {
    KvSmartVariable custom = Make<KvSmartVariable>(KvVorl::smartVariable, "ECU_ID");
    custom.SetImplicitValue(true);
    bool implicit = false;
    ASSERT_TRUE(custom.GetImplicitValue(implicit));
    EXPECT_TRUE(implicit);

    struct Case {
        const char* variable;
        bool withValue;
        bool passes;
        Ids ids;
    } cases[] = {
        {"ECU_ID", false, true, {}},
        {"ECU_ID", true, true, {2319}},              // a superfluous value only warns
        {"dbAddressOf", true, true, {}},             // the region gives an address
        {"dbAddressOf", false, false, {2319, 2319}}, // reported by the check and by the getter
        {"addressOffsetOf", false, false, {2319, 2319}},
    };
    for (const Case& c : cases) {
        recorder.Clear();
        KvValSmartVariable use = Use(c.variable);
        if (c.withValue)
            use.SetEntityValue(region);
        KvINames names;
        EXPECT_EQ(Check(use, names), c.passes) << c.variable << recorder.All();
        EXPECT_EQ(recorder.Ids(), c.ids) << c.variable << recorder.All();
    }
}

TEST_F(SmartVariableTest, AUseThatNamesNoSmartVariableIsAFinding) {
    KvValSmartVariable use = proxy.GetElementInstances().Add().GetValue().SetValSmartVariable(0);
    KvINames names;
    EXPECT_FALSE(Check(use, names));
    EXPECT_FALSE(recorder.Ids().empty());
    EXPECT_EQ(recorder.Ids().back(), 2319u) << recorder.All();
}

} // namespace
} // namespace vorltest
