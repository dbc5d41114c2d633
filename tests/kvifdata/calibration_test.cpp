// Calibration methods with their handles, and calibration-system protocols with their constants.

#include "fixture.h"

namespace vorltest {
namespace {

using Ids = std::vector<std::uint32_t>;

// Exercises calibration methods with their handles, and calibration-system protocols with their
// constants, on a project that is set up afresh for each test. SetUp adds one method and one
// protocol without content, the tests fill them through their accessors, and Run calls the class's
// own check and gathers its messages through the shared recorder. The recorder keeps what it
// hears, so it has to be cleared before a check whose ids are compared through it. The last test
// saves the project and repeats its checks in a second manager, where the entities are found again
// by key.
class CalibrationTest : public IfDataTest {
public:
    KvCalibrationMethod method;
    KvCalibrationSystemProtocol protocol;

    void SetUp() override {
        IfDataTest::SetUp();
        method = Make<KvCalibrationMethod>(KvVorl::calibrationMethod, "InCircuit");
        protocol = Make<KvCalibrationSystemProtocol>(KvVorl::calibrationSystemProtocol, "Xcp");
        // Drops whatever creating the two entities may have reported, so that a test starts with
        // an empty recorder.
        recorder.Clear();
    }
    /// The check of the entity's own class, which a call through KvEntity would not reach.
    template <class Entity> Outcome Run(Entity& entity) {
        // The static type Entity picks the ImplCheck that runs, so the argument must be the typed
        // handle, not a KvEntity made from it.
        return Checked(
            recorder, [&](KvINames& blamed) { return entity.ImplCheck(kvCheckBasic, blamed, KvICheckOptions(), "E"); });
    }
};

TEST_F(CalibrationTest, AMethodWithoutHandlesPassesAndReadingCreatesNothing) {
    KvAttributeArrayEmbedded<KvCalibrationHandle> handles;
    EXPECT_FALSE(method.GetHandles(handles));
    EXPECT_TRUE(Run(method).passed) << recorder.All();
    // ConstOwnAttribute looks at the method's own attributes, so a null answer shows that neither
    // the getter nor the check has created an empty list.
    EXPECT_FALSE(method.GetEntityPtr()->ConstOwnAttribute(KvVorl::handles));
    // The form without an argument hands out the list for editing. Its result is dropped on
    // purpose: the getter after it must still answer false, whether or not an empty list now
    // exists.
    method.GetHandles();
    EXPECT_FALSE(method.GetHandles(handles)) << "an empty list reads as none";
    std::int32_t version = 0;
    EXPECT_FALSE(method.GetVersionNumber(version));
    method.SetVersionNumber(3);
    EXPECT_TRUE(method.GetVersionNumber(version));
    EXPECT_EQ(version, 3);
}

TEST_F(CalibrationTest, AHandleHoldsANumberOrASmartVariableValue) {
    KvCalibrationHandle handle = method.GetHandles().Add();
    KvValSmartVariable use = handle.SetValSmartVariableValue();
    use.SetSmartVariable(SmartVariable("dbAddressOf"));
    // Differs from the 5 written below, so the last comparison cannot pass on a leftover value.
    std::int32_t number = 7;
    EXPECT_TRUE(handle.IsValueOfType(KvVorl::valSmartVariable));
    EXPECT_FALSE(handle.GetIntegerValue(number));
    KvValSmartVariable read;
    ASSERT_TRUE(handle.GetValSmartVariableValue(read));
    EXPECT_EQ(read, use);

    handle.SetIntegerValue(5);
    // Writing the integer replaces the smart variable instead of joining it: the size stays 1 and
    // the type changes over.
    EXPECT_EQ(handle.GetSize(KvVorl::value), 1u);
    EXPECT_TRUE(handle.IsValueOfType(KvVorl::integer));
    EXPECT_FALSE(handle.IsValueOfType(KvVorl::valSmartVariable));
    ASSERT_TRUE(handle.GetIntegerValue(number));
    EXPECT_EQ(number, 5);
}

TEST_F(CalibrationTest, EveryFaultyHandleIsReported) {
    auto handles = method.GetHandles();
    // Handles 0 and 2 are faulty and handle 1 is sound, so the check has to go on after the first
    // fault and past a good handle.
    for (int i = 0; i < 3; ++i) {
        KvCalibrationHandle handle = handles.Add();
        if (i == 1) {
            handle.SetIntegerValue(1);
            continue;
        }
        // A dbAddressOf without the object it applies to: found by the check and again by the getter.
        handle.SetValSmartVariableValue().SetSmartVariable(SmartVariable("dbAddressOf"));
    }
    const Outcome out = Run(method);
    EXPECT_FALSE(out.passed);
    // Two faulty handles with two reports each, one from the check and one from the getter, make
    // four ids.
    EXPECT_EQ(out.ids, (Ids{2319, 2319, 2319, 2319})) << recorder.All();
}

// The checks read every list as the entity sees it: a constant without values, and a method or protocol whose
// lists come from its template, gain no attribute of their own.
TEST_F(CalibrationTest, TheChecksCreateNoAttribute) {
    KvCalibrationSystemConstant bare = protocol.GetCalibrationSystemConstants().Add();
    // The constant gets a key but its value is left alone, because the editing form of GetValue
    // might itself create the attribute that the test expects to be absent.
    bare.SetKey("EMPTY");
    method.GetHandles().Add().SetIntegerValue(1);
    KvCalibrationMethod inheriting = Make<KvCalibrationMethod>(KvVorl::calibrationMethod, "Inheriting");
    // Nothing is written to the inheriting method itself, so the handles its check sees come from
    // the template.
    inheriting.SetTemplate(method);
    KvCalibrationSystemProtocol inheritingProtocol =
        Make<KvCalibrationSystemProtocol>(KvVorl::calibrationSystemProtocol, "InheritingXcp");
    inheritingProtocol.SetTemplate(protocol);
    std::string before, after;
    // Taken after the last edit and before the first check, so a difference between the two texts
    // can come only from the checks.
    manager.GetJbManager().Write2TOFA(before);
    for (KvCalibrationMethod* entity : {&method, &inheriting})
        EXPECT_TRUE(Run(*entity).passed) << entity->GetRepName() << recorder.All();
    for (KvCalibrationSystemProtocol* entity : {&protocol, &inheritingProtocol})
        EXPECT_TRUE(Run(*entity).passed) << entity->GetRepName() << recorder.All();
    manager.GetJbManager().Write2TOFA(after);
    EXPECT_EQ(before, after);
    // The equal texts rule out a change by the checks; these three also rule out an attribute
    // created earlier, for instance by SetTemplate.
    EXPECT_FALSE(bare.GetEntityPtr()->ConstOwnAttribute(KvVorl::value));
    EXPECT_FALSE(inheriting.GetEntityPtr()->ConstOwnAttribute(KvVorl::handles));
    EXPECT_FALSE(inheritingProtocol.GetEntityPtr()->ConstOwnAttribute(KvVorl::systemConstants));
}

TEST_F(CalibrationTest, AProtocolChecksItsConstantsAndKeepsItsSettings) {
    KvCalibrationSystemConstant constant = protocol.GetCalibrationSystemConstants().Add();
    constant.SetKey("SEED");
    KvSmartVariable custom = Make<KvSmartVariable>(KvVorl::smartVariable, "ECU_ID");
    // An implicit variable needs no entity value. Giving it the parameter below is what draws the
    // message about a superfluous value.
    custom.SetImplicitValue(true);
    KvValSmartVariable use = constant.GetValue().SetValSmartVariable(0);
    use.SetSmartVariable(custom);
    use.SetEntityValue(parameter);
    recorder.Clear();

    // With this answer a message does not fail the check: Run passes although 2319 has been
    // reported. The ids therefore have to be compared as well.
    recorder.answer = jbInformation;
    EXPECT_TRUE(Run(protocol).passed) << recorder.All();
    EXPECT_EQ(recorder.Ids(), (Ids{2319}));
    EXPECT_NE(recorder.All().find("superfluous value"), std::string::npos) << recorder.All();

    EXPECT_FALSE(protocol.HasEpromIds());
    KvPathArray paths;
    EXPECT_FALSE(protocol.GetEpromIds(paths));
    // Called for what it may create, not for its result: an empty list must still count as having
    // no ids.
    protocol.GetEpromIds();
    EXPECT_FALSE(protocol.HasEpromIds());
    protocol.SetEcuCalibrationOffset(-4);
    std::int32_t offset = 0;
    ASSERT_TRUE(protocol.GetEcuCalibrationOffset(offset));
    EXPECT_EQ(offset, -4);
}

// The kinds beside the interface-data grammar, each filled through its accessors: a smart variable of its own,
// a method with both forms of handle, a protocol with its identification, offset and constants, and a flash
// description whose tree holds texts and smart-variable values. Each passes, and reads back the same.
TEST_F(CalibrationTest, EveryOtherKindPassesAndReadsBackTheSameAfterSaving) {
    // The size 0x100 is what byteSizeOf must yield at the end of the test, after the reopen.
    KvMemRegion region = Make<KvMemRegion>(KvVorl::memRegion, "RAM");
    region.SetStartAddress(0x8000);
    region.SetByteSize(0x100);
    KvSmartVariable ecuId = Make<KvSmartVariable>(KvVorl::smartVariable, "ECU_ID");
    ecuId.SetKind(KvVorl::basic);
    ecuId.SetImplicitValue(true);
    // Gives a value its variable and, except for ECU_ID, the region it applies to. ECU_ID is
    // implicit, so an entity value there would be reported as superfluous. The name is made a
    // std::string so that the comparison is by text and not by pointer.
    auto fill = [&](KvValSmartVariable use, const char* variable) {
        use.SetSmartVariable(std::string(variable) == "ECU_ID" ? ecuId : SmartVariable(variable));
        if (std::string(variable) != "ECU_ID")
            use.SetEntityValue(region);
    };

    method.SetVersionNumber(2);
    method.GetHandles().Add().SetIntegerValue(0x10);
    fill(method.GetHandles().Add().SetValSmartVariableValue(), "dbAddressOf");

    protocol.GetEpromIds().AddBase(parameter);
    protocol.SetEcuCalibrationOffset(-0x20);
    KvCalibrationSystemConstant constant = protocol.GetCalibrationSystemConstants().Add();
    constant.SetKey("SIZE");
    // The text takes position 0 and the variable position 1; the read after the reopen asks for
    // position 1.
    constant.GetValue().SetString("bytes", 0);
    fill(constant.GetValue().SetValSmartVariable(1), "byteSizeOf");

    KvOdxFlash flash = Make<KvOdxFlash>(KvVorl::odxFlash, "Flash");
    flash.SetName("FLASH");
    flash.GetValue().SetString("session", 0);
    fill(flash.GetValue().SetValSmartVariable(1), "ECU_ID");
    KvXmlAttribute attribute = flash.GetAttributes().Add();
    attribute.SetKey("offset");
    fill(attribute.GetValue().SetValSmartVariable(0), "addressOffsetOf");
    KvXmlElement element = flash.GetSubElements().Add();
    element.SetName("BLOCK");
    fill(element.GetValue().SetValSmartVariable(0), "dbAddressOf");

    const KvEntity checked[] = {ecuId, method, protocol, flash};
    // Looks the entity up by key in the given manager, so handles of the first project also serve
    // to find their counterparts in the reopened one. Both the result and the ids are tested,
    // since a message need not fail a check.
    auto passes = [](KvManager& in, const KvEntity& entity, Recorder& heard) {
        KvEntity same(in.GetJbManager().Entity(entity.GetEntityPtr()->Key()));
        KvINames names;
        const KvICheckOptions options(false);
        heard.Clear();
        EXPECT_TRUE(same.CheckVirtual(kvCheckBasic | kvCheckLimits, names, options, "")) << heard.All();
        EXPECT_EQ(heard.Ids(), Ids{}) << entity.GetRepName() << heard.All();
    };
    for (const KvEntity& entity : checked)
        passes(manager, entity, recorder);

    Recorder other;
    // The manager holds a pointer to the recorder, so the recorder is declared first and destroyed
    // last.
    KvManager reopened(&other);
    // A fatal failure in a helper leaves just the helper. The wrapper ends the test too, so that a
    // project that did not open is not read.
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen(reopened, other));
    for (const KvEntity& entity : checked)
        passes(reopened, entity, other);

    KvCalibrationSystemProtocol read(reopened.GetJbManager().Entity(protocol.GetEntityPtr()->Key()));
    KvAttributeArrayEmbedded<KvCalibrationSystemConstant> constants;
    ASSERT_TRUE(read.GetCalibrationSystemConstants(constants));
    KvMlStringAndValSmartVariableValueArray values;
    ASSERT_TRUE(constants.Get(0).GetValue(values));
    KvValSmartVariable use;
    ASSERT_TRUE(values.GetValSmartVariable(use, 1));
    std::uint32_t size = 0;
    // The size is worked out from the region in the reopened project, so the reference must have
    // survived the save along with the value.
    EXPECT_TRUE(use.GetValueOfByteSizeOf(size));
    EXPECT_EQ(size, 0x100u) << "the value still leads to the region";
}

} // namespace
} // namespace vorltest
