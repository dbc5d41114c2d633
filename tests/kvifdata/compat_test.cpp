// The search for another template that can serve in place of one.

#include "kvifdata/fixture.h"

#include <functional>

using namespace vorltest;

namespace {

// These tests ask GetSemanticTemplate of the fixture's template whether a second template can
// stand in for it. SetUp builds that second template around a deep copy of the first one's element
// types, so the two match until a test edits one of them. Each row of the table holds one such
// edit and the expected answer; the parameterized test applies it to a fresh fixture, runs the
// search through Serves and compares. The rows show that the search is directional: the candidate
// may offer more than the own template, but not less.
class SemanticTemplate : public IfDataTest {
public:
    KvIfDataTemplate copy;
    KvIfDataBlock copyBlock;
    KvIfDataElementType copyChannel, copyEvent, copyRate;

    void SetUp() override {
        // The base must run first: the copy below reads the block it builds.
        IfDataTest::SetUp();
        // A second template of the same device whose block is a deep copy of the first one's types.
        copyBlock = Make<KvIfDataBlock>(KvVorl::ifDataBlock, "Copy");
        copyBlock.SetKind(KvVorl::parameter, 0);
        // Copies the whole attribute with its nested types, so later edits through copyChannel or
        // copyEvent leave the fixture's own types alone.
        copyBlock.GetEntityPtr()->CopyAttribute(*block.GetEntityPtr()->ConstAttribute(KvVorl::elementTypes));
        copy = Make<KvIfDataTemplate>(KvVorl::ifDataTemplate, "XCP2");
        // The device has to agree with the fixture's. The name differs and no protocol version is
        // set, and neither keeps the copy from serving.
        copy.SetDeviceIdent("ECU-1");
        copy.AddBlock(copyBlock);
        auto types = copyBlock.GetElementTypes();
        // Positions follow the order in which the fixture adds its types: 0 is CHANNEL, 1 EVENT, 2
        // OPTIONAL and 3 ADDR. RATE is sub-element 1 of EVENT, after ID.
        copyChannel = types.Get(0);
        copyEvent = types.Get(1);
        copyRate = copyEvent.GetSubElements().Get(1);
    }

    /// Whether `copy` serves in place of `templ`.
    bool Serves() {
        KvIfDataTemplate found;
        // found starts without an entity, so it must hold one afterwards exactly when the answer
        // is true.
        const bool answer = templ.GetSemanticTemplate(found);
        EXPECT_EQ(answer, found.GetEntityPtr() != nullptr);
        // Comparing with copy makes a hit on some different template count as a failure.
        return answer && found == copy;
    }
};

TEST_F(SemanticTemplate, AnEqualTemplateOfTheSameDeviceServes) {
    // This is the baseline for the table: without a match before any edit, a row expecting false
    // would prove nothing.
    EXPECT_TRUE(Serves());
    KvIfDataTemplate found;
    ASSERT_TRUE(copy.GetSemanticTemplate(found));
    EXPECT_EQ(found, templ) << "and the other way round";
}

TEST_F(SemanticTemplate, ATemplateIsNeverItsOwn) {
    // With the copy on another device, templ is the one template left for ECU-1, so a false answer
    // shows that the search skips the template it starts from.
    copy.SetDeviceIdent("ECU-2");
    // Preset to a real template, so that a failed search clearing or overwriting its output would
    // be noticed.
    KvIfDataTemplate found = copy;
    EXPECT_FALSE(templ.GetSemanticTemplate(found));
    EXPECT_EQ(found, copy) << "the output keeps its value";
}

// One row of the table. make runs after SetUp and may edit either template; serves is the answer
// expected when searching from templ, not from copy.
struct Change {
    const char* what;
    std::function<void(SemanticTemplate&)> make;
    bool serves;
};

// GoogleTest finds this overload by argument type and prints the description for a row instead of
// its raw bytes.
void PrintTo(const Change& change, std::ostream* out) { *out << change.what; }

void Rename(KvIfDataElementType type, const char* name) { type.SetName(name); }

// Gives the copy's event kind a new enumeration "Kinds2" of the members CYCLIC (0) and ONCHANGE (`onChange`).
void UseKinds2(SemanticTemplate& t, std::int32_t onChange) {
    auto other = t.Make<KvIfDataElementAmlDataTypeEnum>(KvVorl::ifDataElementAmlDataTypeEnum, "Kinds2");
    IfDataTest::AddMember(other, "CYCLIC", 0);
    // EventKinds has ONCHANGE = 1. Passing 1 therefore gives a different entity with equal
    // members, and passing 2 changes just one number.
    IfDataTest::AddMember(other, "ONCHANGE", onChange);
    KvIfDataElementAmlDataType aml;
    // Sub-element 0 is ID. The handle refers to the data type inside the copy, so setting the
    // enumeration through it changes the copy itself.
    t.copyEvent.GetSubElements().Get(0).GetAmlDataType(aml);
    aml.SetAmlDataTypeEnum(other);
}

const Change changes[] = {
    {"another device", [](SemanticTemplate& t) { t.copy.SetDeviceIdent("ECU-2"); }, false},
    {"neither has a device",
     [](SemanticTemplate& t) {
         // Removed on both sides: two absent idents count as the same device.
         t.templ.GetEntityPtr()->RemoveAttribute(KvVorl::deviceIdent);
         t.copy.GetEntityPtr()->RemoveAttribute(KvVorl::deviceIdent);
     },
     true},
    {"a further block",
     [](SemanticTemplate& t) { t.copy.AddBlock(t.Make<KvIfDataBlock>(KvVorl::ifDataBlock, "More")); }, true},
    {"fewer blocks", [](SemanticTemplate& t) { t.templ.AddBlock(t.Make<KvIfDataBlock>(KvVorl::ifDataBlock, "More")); },
     false},
    {"a further element type", [](SemanticTemplate& t) { t.copyBlock.GetElementTypes().Add().SetName("NEW"); }, true},
    {"fewer element types", [](SemanticTemplate& t) { t.copyBlock.GetElementTypes().Remove(3); }, false},
    {"a further sub-element type", [](SemanticTemplate& t) { t.copyEvent.GetSubElements().Add().SetName("NEW"); },
     true},
    {"fewer sub-element types", [](SemanticTemplate& t) { t.copyEvent.GetSubElements().Remove(1); }, false},
    {"named types in another order", [](SemanticTemplate& t) { t.copyBlock.GetElementTypes().Move(0, 3); }, true},
    {"a renamed type", [](SemanticTemplate& t) { Rename(t.copyChannel, "CHANNELS"); }, false},
    {"unnamed types at the same place",
     [](SemanticTemplate& t) {
         // Without names the types can pair up by position; both stand at index 0.
         t.channel.GetEntityPtr()->RemoveAttribute(KvVorl::name);
         t.copyChannel.GetEntityPtr()->RemoveAttribute(KvVorl::name);
     },
     true},
    {"an unnamed own type against a named one",
     [](SemanticTemplate& t) { t.channel.GetEntityPtr()->RemoveAttribute(KvVorl::name); }, false},
    {"a named own type against an unnamed one at its place, though its name stands later",
     [](SemanticTemplate& t) { t.copyBlock.GetElementTypes().Add(0); }, false},
    {"another format", [](SemanticTemplate& t) { t.copyEvent.SetFormat(KvVorl::unblockedTaggedStruct); }, false},
    {"another run bound", [](SemanticTemplate& t) { t.copyChannel.SetMaxOccursOfElement(3); }, false},
    {"an enumerator against a number",
     [](SemanticTemplate& t) { t.copyChannel.SetMaxOccursOfElement(KvVorl::unbounded); }, false},
    {"two different enumerators",
     [](SemanticTemplate& t) {
         // The enumerator has to exist before it can be set as a bound, since an unknown symbol is
         // refused with an exception.
         t.Enumerator(KvVorl::ifDataElementOccurs, "many");
         t.channel.SetMaxOccursOfElement(KvVorl::unbounded);
         // unbounded against "many" still serves, whereas the numbers 2 and 3 in an earlier row do
         // not: enumerators are not told apart here.
         t.copyChannel.SetMaxOccursOfElement(S("many"));
     },
     true},
    {"a run bound on one side only",
     [](SemanticTemplate& t) { t.copyChannel.GetEntityPtr()->RemoveAttribute(KvVorl::maxOccursOfElement); }, false},
    {"another number type of the same definition",
     [](SemanticTemplate& t) {
         KvIfDataElementAmlDataType aml;
         t.copyChannel.GetAmlDataType(aml);
         // UBYTE2 is made just like UBYTE, yet it does not serve. Enumerations are treated
         // differently: a separate one with equal members is accepted.
         aml.SetNumberType(t.Make<KvNumberType>(KvVorl::numberType, "UBYTE2"));
     },
     false},
    {"another enumeration of the same members", [](SemanticTemplate& t) { UseKinds2(t, 1); }, true},
    {"an enumeration whose member has another number", [](SemanticTemplate& t) { UseKinds2(t, 2); }, false},
    {"an enumeration against a number type",
     [](SemanticTemplate& t) {
         KvIfDataElementAmlDataType aml;
         t.copyEvent.GetSubElements().Get(0).GetAmlDataType(aml);
         aml.SetNumberType(t.ubyte);
     },
     false},
    {"another value bound",
     [](SemanticTemplate& t) {
         KvIfDataElementAmlDataType aml;
         t.copyRate.GetAmlDataType(aml);
         // The own RATE is unbounded, so this sets a number against an enumerator.
         aml.SetMaxOccursOfValue(4);
     },
     false},
    {"no AML data type on one side",
     [](SemanticTemplate& t) { t.copyChannel.GetEntityPtr()->RemoveAttribute(KvVorl::amlDataType); }, false},
    {"an own block without scope",
     [](SemanticTemplate& t) {
         // The blocks stay equal to each other, but the own block names no scope under which a
         // counterpart could be looked up.
         t.block.GetEntityPtr()->RemoveAttribute(KvVorl::kind);
         t.copyBlock.GetEntityPtr()->RemoveAttribute(KvVorl::kind);
     },
     false},
    {"the first block of the scope does not fit, a later one would",
     [](SemanticTemplate& t) {
         KvIfDataBlock first = t.Make<KvIfDataBlock>(KvVorl::ifDataBlock, "First");
         first.SetKind(KvVorl::parameter, 0);
         // Position 0 puts the empty block before copyBlock, which has the same scope. The search
         // settles on the first block of a scope and does not go on to the fitting one.
         t.copy.AddBlock(first, 0);
     },
     false},
    {"the candidate's block serves the scope at a later position",
     [](SemanticTemplate& t) {
         t.copyBlock.SetKind(KvVorl::axis, 0);
         // The candidate's kinds are now axis, parameter. Its block is still found for parameter,
         // although the own block lists that scope at position 0.
         t.copyBlock.SetKind(KvVorl::parameter, 1);
     },
     true},
    {"not compared: protocol, mapping rule and applicable smart variable",
     [](SemanticTemplate& t) {
         // The own template says 1.3, its block sets no mapping rule and its CHANNEL expects no
         // smart variable, so all three differ at once.
         t.copy.SetProtocolVersion("2.0");
         t.copyBlock.SetUnknownMappingRule(true);
         t.copyChannel.SetApplicableSmartVariable(t.SmartVariable("byteSizeOf"));
     },
     true},
    {"a reference in the candidate's blocks that is no block",
     [](SemanticTemplate& t) { t.copy.AddEntity(KvVorl::blocks, t.ubyte.GetEntityPtr(), 0); }, true},
};

class SemanticTemplateChange : public SemanticTemplate, public ::testing::WithParamInterface<Change> {};

TEST_P(SemanticTemplateChange, DecidesWhetherTheOtherServes) {
    // The edit must come before Serves, which searches the templates as they stand at that moment.
    GetParam().make(*this);
    EXPECT_EQ(Serves(), GetParam().serves);
    // Checked after the search, so a message from it would be in the recorder even where the
    // answer itself is right.
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{}) << "the search reports nothing";
}

// Every row becomes a test of its own with its own SetUp, so edits cannot add up from row to row.
INSTANTIATE_TEST_SUITE_P(Changes, SemanticTemplateChange, ::testing::ValuesIn(changes));

} // namespace
