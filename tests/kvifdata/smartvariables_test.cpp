// Smart variables: what the computing ones yield, how they refuse, and the check of one use.

#include "fixture.h"
#include "kvnav/fixture.h"
#include "vorl/layout.h"
#include "vorl/navigator.h"

#include <functional>
#include <tuple>
#include <utility>

namespace vorltest {
namespace {

using Ids = std::vector<std::uint32_t>;

// Fixture for uses that sit in an element instance of `proxy`. Its region carries a start address,
// a size and an offset with three different values, so a getter that read the wrong attribute
// would give a visibly wrong number.
class SmartVariableTest : public IfDataTest {
public:
    KvMemRegion region;

    void SetUp() override {
        IfDataTest::SetUp();
        region = Make<KvMemRegion>(KvVorl::memRegion, "RAM");
        region.SetStartAddress(0x8000);
        region.SetByteSize(0x400);
        // A negative offset shows that the sign survives on the way out: the getter for it fills a
        // signed integer, the two others an unsigned one.
        region.SetAddressOffset(-16);
        // Clearing comes last, so that nothing reported while the region was built counts in a
        // test that compares the whole list of message ids.
        recorder.Clear();
    }

    /// A new use of the smart variable `name` in an element instance of the proxy.
    KvValSmartVariable Use(const char* name) {
        // Each call adds another element instance and turns its value at index 0 into a
        // smart-variable one. Several uses in one test therefore share neither name nor value.
        KvValSmartVariable use = proxy.GetElementInstances().Add().GetValue().SetValSmartVariable(0);
        use.SetSmartVariable(SmartVariable(name));
        return use;
    }
    // Asks for the basic level with default options. `names` collects the attributes that the
    // check blames, and the result tells whether the use passed.
    bool Check(const KvValSmartVariable& use, KvINames& names) {
        const KvICheckOptions options;
        return use._ImplCheck(kvCheckBasic, names, options, "use");
    }
};

// One region serves three of the four getters; each getter is called on the use that names its own
// smart variable, since it refuses any of the other names tried here.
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

    // The fourth variable yields an entity instead of a number, so its output is a handle that
    // must equal the define put in.
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "SIZE");
    KvValSmartVariable useDefine = Use("useDefine");
    useDefine.SetEntityValue(define);
    KvCDefine out;
    EXPECT_TRUE(useDefine.GetValueOfUseDefine(out));
    EXPECT_EQ(out, define);
    // Success is silent: none of the four getters may have sent a message.
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

// The region would do as a value for both the address and the offset, and still these getters
// refuse: the name of the smart variable decides first. Such a mismatch is message 2318, while an
// unusable value under the right name is 2319.
TEST_F(SmartVariableTest, AGetterOfAnotherNameRefusesAndLeavesItsOutput) {
    KvValSmartVariable use = Use("byteSizeOf");
    use.SetEntityValue(region);
    // The 7 is a marker. The region would give 0x8000, and an address that cannot be computed
    // gives 0, so a 7 afterwards proves that the getter wrote nothing.
    std::uint32_t address = 7;
    EXPECT_FALSE(use.GetValueOfDbAddressOf(address));
    EXPECT_EQ(address, 7u);
    std::int32_t offset = 7;
    EXPECT_FALSE(use.GetValueOfAddressOffsetOf(offset));
    EXPECT_EQ(offset, 7);
    KvCDefine define;
    EXPECT_FALSE(use.GetValueOfUseDefine(define));
    EXPECT_FALSE(define.GetEntityPtr());
    // One message for each of the three calls; a refusal is reported every time and not just once
    // per use.
    EXPECT_EQ(recorder.Ids(), (Ids{2318, 2318, 2318})) << recorder.All();
    // The text carries both the getter that was called and the variable that the use really names.
    EXPECT_NE(recorder.messages[0].text.find("'GetValueOfDbAddressOf(...)' must not be called for smart variable "
                                             "'byteSizeOf'"),
              std::string::npos)
        << recorder.All();
}

// Every row pairs a variable with a value its getter does not take: none at all, one of the wrong
// kind, or one whose target has gone. The variable's name and the reason must both turn up in the
// message.
TEST_F(SmartVariableTest, EachRefusalNamesItsReason) {
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "SIZE");
    KvCDefine removed = Make<KvCDefine>(KvVorl::cDefine, "REMOVED");
    struct Case {
        // `variable` also selects the getter in the loop, and `fill` puts the value in or leaves
        // it out.
        const char* variable;
        std::function<void(KvValSmartVariable&)> fill;
        std::string reason;
    } cases[] = {
        {"dbAddressOf", [](KvValSmartVariable&) {}, "is either missing or undefined"},
        {"dbAddressOf", [&](KvValSmartVariable& use) { use.SetEntityValue(define); }, "must not be of kind cDefine"},
        {"addressOffsetOf", [](KvValSmartVariable&) {}, "is either missing or undefined"},
        {"addressOffsetOf", [&](KvValSmartVariable& use) { use.SetEntityValue(parameter); },
         "must not be of kind parameter"},
        {"addressOffsetOf", [&](KvValSmartVariable& use) { use.SetPathValue(KvNavigator(parameter)); },
         "must not be of kind path"},
        {"useDefine", [](KvValSmartVariable&) {}, "is either empty or undefined"},
        // A define that has gone is no longer there to be used, although the value still refers to it.
        {"useDefine",
         [&](KvValSmartVariable& use) {
             // The reference is set while the define still exists and only then does the define
             // go, which leaves the value pointing at something removed.
             use.SetEntityValue(removed);
             // The removal is not undone, so `removed` serves this row alone; the other define
             // stays for the row that needs a living one.
             ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cDefine, S("REMOVED")}));
         },
         "is either empty or undefined"},
    };
    for (const Case& c : cases) {
        KvValSmartVariable use = Use(c.variable);
        c.fill(use);
        // `fill` may itself cause messages, for instance through the removal. Clearing after it
        // leaves just those of the getter.
        recorder.Clear();
        std::uint32_t u = 7;
        std::int32_t i = 7;
        KvCDefine d;
        const std::string name = c.variable;
        // Only one getter runs per row, and it touches one of the three outputs. Comparing all
        // three below keeps the test free of a branch for each kind.
        const bool answer = name == "dbAddressOf"       ? use.GetValueOfDbAddressOf(u)
                            : name == "addressOffsetOf" ? use.GetValueOfAddressOffsetOf(i)
                                                        : use.GetValueOfUseDefine(d);
        EXPECT_FALSE(answer) << name << " " << c.reason;
        EXPECT_EQ(std::make_tuple(u, i, d.GetEntityPtr()), std::make_tuple(7u, 7, JbEntityPtr())) << "untouched";
        // This has to be an ASSERT, because the next statement reads `messages[0]` and needs a
        // message to be there.
        ASSERT_EQ(recorder.Ids(), (Ids{2319})) << name << recorder.All();
        EXPECT_NE(recorder.messages[0].text.find("'" + name + "' is invalid ('" + c.reason + "')"), std::string::npos)
            << recorder.All();
    }
}

// A value of the right kind that merely lacks the attribute is no refusal: the getter answers
// true, writes 0 and stays silent. A caller cannot tell this 0 from a stored address of 0 by the
// result.
TEST_F(SmartVariableTest, WhatCannotBeComputedIsZeroAndTrue) {
    KvMemRegion bare = Make<KvMemRegion>(KvVorl::memRegion, "BARE");
    KvValSmartVariable address = Use("dbAddressOf");
    address.SetEntityValue(bare);
    // Starting from 7 proves that the 0 below was written by the getter and was not simply left
    // over.
    std::uint32_t unsignedValue = 7;
    EXPECT_TRUE(address.GetValueOfDbAddressOf(unsignedValue));
    EXPECT_EQ(unsignedValue, 0u);
    KvValSmartVariable offset = Use("addressOffsetOf");
    offset.SetEntityValue(bare);
    std::int32_t signedValue = 7;
    EXPECT_TRUE(offset.GetValueOfAddressOffsetOf(signedValue));
    EXPECT_EQ(signedValue, 0);

    // useDefine hands out whatever the value refers to.
    KvValSmartVariable useDefine = Use("useDefine");
    // A parameter stands where a define is expected. This getter does not test the kind, unlike
    // the address getter, which refuses a define.
    useDefine.SetEntityValue(parameter);
    KvCDefine define;
    EXPECT_TRUE(useDefine.GetValueOfUseDefine(define));
    // The entity pointers are compared because the same entity now sits in two different handle
    // classes.
    EXPECT_EQ(define.GetEntityPtr(), parameter.GetEntityPtr());
    EXPECT_EQ(recorder.Ids(), Ids{}) << recorder.All();
}

// A navigator that has not moved stands for its base alone. The value must read back as that base
// without any member, and the address getter must accept it, whereas addressOffsetOf refuses a
// path.
TEST_F(SmartVariableTest, APathValueReadsBackAndResolvesThroughTheNavigator) {
    KvValSmartVariable use = Use("dbAddressOf");
    use.SetPathValue(KvNavigator(parameter));
    KvBase base;
    KvMemberPath members;
    ASSERT_TRUE(use.GetPathValue(base, members));
    EXPECT_EQ(base, parameter);
    // An absent member path and an empty one mean the same here, so both count as size 0.
    EXPECT_EQ(members.IsValid() ? members.Size() : 0u, 0u);
    std::uint32_t address = 7;
    EXPECT_TRUE(use.GetValueOfDbAddressOf(address)) << recorder.All();

    // A direct reference reads as the same base with an empty member path.
    use.SetEntityValue(parameter);
    KvBase direct;
    ASSERT_TRUE(use.GetPathValue(direct, members));
    EXPECT_EQ(direct, parameter);
    EXPECT_FALSE(members.IsValid());
    // A region can be the direct value of a use but is no base of a path, so reading it as a path
    // answers false.
    use.SetEntityValue(region);
    EXPECT_FALSE(use.GetPathValue(direct, members));
}

TEST_F(SmartVariableTest, AUseNamesItsSmartVariableWhileThatExists) {
    KvValSmartVariable use = Use("byteSizeOf");
    EXPECT_EQ(use.GetSmartVariable(), SmartVariable("byteSizeOf"));
    // An empty handle is the way to take the name away; the use itself stays and can be given
    // another variable, as the next step does.
    use.SetSmartVariable(KvSmartVariable());
    EXPECT_FALSE(use.GetSmartVariable().IsValid()) << "an empty handle removes the name";

    KvSmartVariable own = Make<KvSmartVariable>(KvVorl::smartVariable, "ownVariable");
    use.SetSmartVariable(own);
    EXPECT_EQ(use.GetSmartVariable(), own);
    // The use is not touched here, only its target goes. Reading the name must notice this and
    // give an invalid handle rather than one to a removed entity.
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::smartVariable, S("ownVariable")}));
    EXPECT_FALSE(use.GetSmartVariable().IsValid()) << "a removed smart variable is none";
}

// The recorder answers every message with an error, which turns any finding into a failure. The
// first check still passes because it reports nothing that could be answered.
TEST_F(SmartVariableTest, ASmartVariableHasTheGenericCheckAlone) {
    KvSmartVariable variable = SmartVariable("byteSizeOf");
    recorder.answer = jbError;
    KvINames names;
    const KvICheckOptions options;
    EXPECT_TRUE(variable.ImplCheck(kvCheckBasic | kvCheckLimits, names, options, "")) << recorder.All();
    // Two comments of the same kind `internal` on one entity are what brings message 1012.
    for (const char* text : {"one", "two"}) {
        KvCommentVal comment = KvVorl::GetComments(variable).Add();
        comment.SetKind(KvVorl::internal);
        comment.SetValue(text);
    }
    // The direct call and the virtual one must agree: the same single message and the same
    // failure. Without clearing in each round, the second would see 1012 twice.
    for (bool dispatched : {false, true}) {
        recorder.Clear();
        EXPECT_FALSE(dispatched ? variable.CheckVirtual(kvCheckBasic, names, options, "sv")
                                : variable.ImplCheck(kvCheckBasic, names, options, "sv"));
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{1012}) << recorder.All();
    }
}

// The path is set while its base exists, then the base is removed. The outcome is message 2038
// alone, not the 2319 that a removed define brings.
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

// A variable with an implicit value needs none in its use, while the computing ones do. A value
// too many is reported but passes; a missing one fails the check.
TEST_F(SmartVariableTest, TheCheckWeighsTheValueAgainstImplicitness) {
    KvSmartVariable custom = Make<KvSmartVariable>(KvVorl::smartVariable, "ECU_ID");
    custom.SetImplicitValue(true);
    bool implicit = false;
    ASSERT_TRUE(custom.GetImplicitValue(implicit));
    EXPECT_TRUE(implicit);

    // `passes` and `ids` are separate because a message does not decide the result: the row with
    // ECU_ID and a value has a 2319 and still passes.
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
        // Clearing happens before the use is made, so a message from building it would show up in
        // the comparison as well.
        recorder.Clear();
        KvValSmartVariable use = Use(c.variable);
        if (c.withValue)
            use.SetEntityValue(region);
        KvINames names;
        EXPECT_EQ(Check(use, names), c.passes) << c.variable << recorder.All();
        EXPECT_EQ(recorder.Ids(), c.ids) << c.variable << recorder.All();
    }
}

TEST_F(SmartVariableTest, AMissingValueIsNamedOnceAndFailsWhateverTheAnswer) {
    KvValSmartVariable use = Use("byteSizeOf");
    KvINames names;
    EXPECT_FALSE(Check(use, names)) << "the getter refuses, whatever the notification answers";
    EXPECT_EQ(recorder.Ids(), (Ids{2319, 2319})) << recorder.All();
    // Although two messages are sent, the attribute to blame is entered just once.
    ASSERT_EQ(names.Size(), 1u);
    EXPECT_EQ(names.Get(0), KvVorl::value);

    // Without the basic level only the schema is asked, and it has nothing to say.
    recorder.Clear();
    KvINames none;
    const KvICheckOptions options;
    EXPECT_TRUE(use._ImplCheck(kvCheckLimits, none, options, "use")) << recorder.All();
    EXPECT_EQ(recorder.Ids(), Ids{});
    EXPECT_EQ(none.Size(), 0u);
}

TEST_F(SmartVariableTest, AUseThatNamesNoSmartVariableIsAFinding) {
    // The use is built by hand because `Use` would give it a smart variable.
    KvValSmartVariable use = proxy.GetElementInstances().Add().GetValue().SetValSmartVariable(0);
    KvINames names;
    EXPECT_FALSE(Check(use, names));
    EXPECT_FALSE(recorder.Ids().empty());
    // Only the last id is fixed: the finding that the use names no smart variable closes the list,
    // whatever the checks before it reported.
    EXPECT_EQ(recorder.Ids().back(), 2319u) << recorder.All();
}

// A use whose reference leads to a smart variable that has gone, or to something that is none, names no smart
// variable: the check and every getter find that, and nothing is thrown.
TEST_F(SmartVariableTest, AUseOfSomethingThatIsNoSmartVariableIsAFinding) {
    // The entity is looked up again through this handle for its removal, so the handle must
    // outlive the table of targets that captures it.
    KvSmartVariable gone = Make<KvSmartVariable>(KvVorl::smartVariable, "dbAddressOf2");
    // A parameter is a value of a kind that the schema does not take there, which its own test reports first.
    const std::pair<std::function<void(KvValSmartVariable&)>, Ids> targets[] = {
        {[&](KvValSmartVariable& use) { use.SetEntity(KvVorl::smartVariable, parameter.GetEntityPtr()); },
         Ids{2042, 2319}},
        {[&](KvValSmartVariable& use) {
             // The use takes the variable while it exists; removing it afterwards leaves a
             // reference to nothing.
             use.SetSmartVariable(gone);
             ASSERT_TRUE(manager.GetJbManager().RemoveEntity(gone.GetEntityPtr()->Key()));
         },
         Ids{2319}},
    };
    // The region stays in place as a value that suits dbAddressOf, so the findings can come only
    // from the broken reference to the smart variable.
    for (const auto& [target, ids] : targets) {
        KvValSmartVariable use = Use("dbAddressOf");
        use.SetEntityValue(region);
        target(use);
        recorder.Clear();
        KvINames names;
        EXPECT_FALSE(Check(use, names)) << recorder.All();
        EXPECT_EQ(recorder.Ids(), ids) << recorder.All();
        EXPECT_NE(recorder.All().find("is either missing or undefined"), std::string::npos) << recorder.All();

        recorder.Clear();
        std::uint32_t u = 7;
        std::int32_t i = 7;
        KvCDefine d;
        // With no smart variable to name, a getter has nothing to compare its own name with. All
        // four therefore report 2319, and not the 2318 of a name that differs.
        EXPECT_FALSE(use.GetValueOfDbAddressOf(u));
        EXPECT_FALSE(use.GetValueOfByteSizeOf(u));
        EXPECT_FALSE(use.GetValueOfAddressOffsetOf(i));
        EXPECT_FALSE(use.GetValueOfUseDefine(d));
        EXPECT_EQ(std::make_tuple(u, i, d.GetEntityPtr()), std::make_tuple(7u, 7, JbEntityPtr())) << "untouched";
        EXPECT_EQ(recorder.Ids(), (Ids{2319, 2319, 2319, 2319})) << recorder.All();
    }
}

// byteSizeOf and dbAddressOf on types and instances: the size counts spare bits, and a path is followed to its end.
class SmartVariableOnTypes : public NavigatorTest {
protected:
    /// A new use of `name` in a handle of a calibration method.
    KvValSmartVariable Use(const char* name) {
        // The method is made on the first call and kept. Later calls add further handles to it
        // instead of making a second entity called "M".
        if (!method.GetEntityPtr())
            method = Make<KvCalibrationMethod>(KvVorl::calibrationMethod, "M");
        KvValSmartVariable use = method.GetHandles().Add().SetValSmartVariableValue();
        // The variable is looked up by its key, kind plus name, in the manager of this fixture.
        use.SetSmartVariable(KvSmartVariable(manager.GetJbManager().Entity({KvVorl::smartVariable, S(name)})));
        return use;
    }
    // Holds no entity until the first call of `Use`.
    KvCalibrationMethod method;
};

TEST_F(SmartVariableOnTypes, AByteSizeCountsSpareBitsUnlessItIsABitField) {
    // Spare bits cost one more byte: 2 bytes and 3 bits give 3. A stored bit field width of 3
    // takes that byte away again and gives 2, but a stored width of 0 counts as no bit field, so
    // the last row gives 3 once more.
    struct Case {
        std::int32_t bytes, bits;
        std::int32_t width; // -1: none stored
        std::uint32_t size;
    } cases[] = {{4, 0, -1, 4}, {2, 3, -1, 3}, {2, 3, 3, 2}, {2, 3, 0, 3}};
    int n = 0;
    for (const Case& c : cases) {
        // All rows share one manager, so each needs its own names: N1 and ofN1, N2 and ofN2, and
        // so on.
        const std::string name = "N" + std::to_string(++n);
        KvBase type = Number(name, c.bytes, false);
        type.SetBitSize(c.bits);
        KvBase instance = InstanceOf(type, "of" + name);
        // A width of -1 leaves the attribute unset, while 0 is really stored; the two inputs
        // differ even though their sizes agree.
        if (c.width >= 0)
            instance.SetBitFieldWidth(c.width);
        KvValSmartVariable use = Use("byteSizeOf");
        use.SetEntityValue(instance);
        std::uint32_t size = 99;
        EXPECT_TRUE(use.GetValueOfByteSizeOf(size)) << recorder.All();
        EXPECT_EQ(size, c.size) << c.bytes << " bytes, " << c.bits << " bits, width " << c.width;
    }
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{}) << recorder.All();
}

TEST_F(SmartVariableOnTypes, APathIsMeasuredAtItsEnd) {
    // The size of 64 is there to tell the instance from its member. The ASSERT_NE below makes sure
    // of it, since with equal sizes the test could not show which of them was measured.
    inst.SetByteSize(64);
    std::int32_t whole = 0, member = 0;
    ASSERT_TRUE(inst.GetSemByteSize(whole));
    ASSERT_TRUE(intType.GetSemByteSize(member));
    ASSERT_NE(whole, member);

    KvValSmartVariable use = Use("byteSizeOf");
    KvNavigator nav(inst);
    use.SetPathValue(nav);
    std::uint32_t size = 0;
    EXPECT_TRUE(use.GetValueOfByteSizeOf(size)) << recorder.All();
    EXPECT_EQ(size, static_cast<std::uint32_t>(whole)) << "no member path: the instance itself";

    // The navigator now stands on member `a`, and the value is set anew from it. From here on the
    // size must be that of the member and no longer that of the whole instance.
    ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("a")));
    use.SetPathValue(nav);
    EXPECT_TRUE(use.GetValueOfByteSizeOf(size)) << recorder.All();
    EXPECT_EQ(size, static_cast<std::uint32_t>(member)) << "the member at the end of the path";
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{}) << recorder.All();
}

// A member path that breaks off is refused: the place where the walk stopped is not the object named.
TEST_F(SmartVariableOnTypes, APathThatCannotBeFollowedIsRefused) {
    // Both getters walk the path, so both must refuse one that breaks off, rather than answer for
    // the last place they reached.
    for (const char* variable : {"byteSizeOf", "dbAddressOf"}) {
        KvValSmartVariable use = Use(variable);
        // `x` is a member of T, not of S.
        use.SetPathEntityAndGetMemberPath(KvVorl::value, inst).AddBase(Definition(t, "x"));
        // Building the broken path is not what is tested; only messages from the getter may
        // remain.
        recorder.Clear();
        std::uint32_t out = 7;
        const bool answer =
            std::string(variable) == "byteSizeOf" ? use.GetValueOfByteSizeOf(out) : use.GetValueOfDbAddressOf(out);
        EXPECT_FALSE(answer) << variable;
        EXPECT_EQ(out, 7u) << variable;
        // Where the path breaks, then that the value is refused.
        EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{2052, 2319})) << recorder.All();
    }
}

} // namespace
} // namespace vorltest
