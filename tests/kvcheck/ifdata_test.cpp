// The check of interface data against the element types of its block.

#include "kvifdata/fixture.h"
#include "vorl/check.h"
#include "vorl/navigator.h"

#include <climits>
#include <functional>
#include <string>
#include <type_traits>

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;

class IfDataCheck : public IfDataTest {
public:
    // Takes the attribute away altogether, which the rows need for data that lack a format, a data
    // type or a smart variable.
    void RemoveAttribute(KvRoot& entity, JbSymbol attr) { entity.GetEntityPtr()->RemoveAttribute(attr); }
};

// The base for the fault rows: since the untouched data draw nothing, the ids of a row come from
// its one change.
TEST_F(IfDataCheck, TheRealisticDataPass) {
    const Outcome out = CheckProxy();
    EXPECT_TRUE(out.passed) << recorder.All();
    EXPECT_EQ(out.ids, Ids{}) << recorder.All();
}

// One row changes one aspect of the fixture's data and states what the check of the proxy must
// then say.
struct Fault {
    const char* what;
    std::function<void(IfDataCheck&)> make;
    // Compared as a sequence, so the order of the reports and repeated ids count.
    Ids ids;
    bool passed; // with a notification that accepts every report
};

// GoogleTest finds this overload through the namespace of Fault and prints the row's description
// when a test fails; without it the parameter would show up as raw bytes.
void PrintTo(const Fault& fault, std::ostream* out) { *out << fault.what; }

// The table is built before a fixture exists, so each row takes the fixture as a parameter, and
// symbols and entities are touched only when the row runs.
const Fault faults[] = {
    {"a run longer than its bound, reaching into the next element",
     [](IfDataCheck& t) { t.channel1.SetInstanceCount(3); },
     {2311, 2303},
     false},
    {"a run of two on a type without bound, each instance checked",
     [](IfDataCheck& t) {
         // The instance added at index 3 stays empty. The run of two draws 2311 for its length and
         // the empty instance 2303, which shows that the check goes on past the length.
         t.eventData.SetInstanceCount(2);
         t.proxy.GetElementInstances().Add(3);
     },
     {2311, 2303},
     false},
    {"a negative run", [](IfDataCheck& t) { t.channel1.SetInstanceCount(-1); }, {2301}, false},
    {"a run whose end overflows", [](IfDataCheck& t) { t.channel1.SetInstanceCount(INT_MAX); }, {2301}, false},
    {"a missing last instance", [](IfDataCheck& t) { t.proxy.GetElementInstances().Remove(4); }, {2300}, false},
    {"a surplus instance",
     [](IfDataCheck& t) { IfDataTest::Text(t.proxy.GetElementInstances().Add(), "9"); },
     {2304},
     false},
    {"the special value nothing",
     [](IfDataCheck& t) { t.channel2.GetValue().SetInstanceValueSpecial(KvVorl::nothing, 0); },
     {},
     true},
    {"another special value",
     [](IfDataCheck& t) {
         // The symbol is made an enumerator before it is set as a value, and the row then expects
         // the element's own finding, 2305, and nothing else.
         t.Enumerator(KvVorl::ifDataElementInstanceValueSpecial, "bogus");
         t.channel2.GetValue().SetInstanceValueSpecial(S("bogus"), 0);
     },
     {2305},
     false},
    {"a leaf instance with sub-elements",
     [](IfDataCheck& t) { IfDataTest::Text(t.channel1.GetSubElements().Add(), "7"); },
     {2302},
     false},
    {"a structure instance with a value",
     [](IfDataCheck& t) { t.eventData.GetValue().SetString("v", 0); },
     {2302},
     false},
    {"a text on a structure without sub-elements",
     [](IfDataCheck& t) {
         // Without sub-elements and without a value this instance would draw 2303, as a later row
         // shows; with a text in it the finding is 2302 alone.
         t.eventData.GetSubElements().RemoveAll();
         t.eventData.GetValue().SetString("v", 0);
     },
     {2302},
     false},
    {"a blocked structure without name", [](IfDataCheck& t) { t.event.SetName(""); }, {2310}, true},
    {"a structure without format", [](IfDataCheck& t) { t.RemoveAttribute(t.event, KvVorl::format); }, {2314}, false},
    {"a format that is not supported",
     [](IfDataCheck& t) {
         // An unsupported format is reported as such with 2316 and then also counts as no format,
         // which adds 2314.
         t.Enumerator(KvVorl::ifDataElementFormat, "packed");
         t.event.SetFormat(S("packed"));
     },
     {2316, 2314},
     false},
    {"a leaf with a format", [](IfDataCheck& t) { t.channel.SetFormat(KvVorl::unblockedStruct); }, {2315, 2315}, true},
    {"a leaf without AML data type",
     [](IfDataCheck& t) { t.RemoveAttribute(t.channel, KvVorl::amlDataType); },
     {2312},
     false},
    {"a structure with an AML data type",
     [](IfDataCheck& t) { t.event.SetAmlDataType().SetNumberType(t.ubyte); },
     {2313},
     true},
    {"more values than the value bound",
     [](IfDataCheck& t) {
         // The bound is lowered to two below the number of values that the data hold, so the data
         // stay as they were and the type makes them too many.
         KvIfDataElementAmlDataType aml;
         t.rate.GetAmlDataType(aml);
         aml.SetMaxOccursOfValue(2);
     },
     {2311},
     true},
    {"two values of a leaf without value bound",
     [](IfDataCheck& t) { t.channel2.GetValue().SetString("3", 1); },
     {2311},
     true},
    {"a smart-variable value among others",
     [](IfDataCheck& t) { t.addrData.GetValue().SetString("x", 1); },
     {2306},
     false},
    {"another smart variable than the applicable one",
     [](IfDataCheck& t) { t.addr.SetApplicableSmartVariable(t.SmartVariable("byteSizeOf")); },
     {2307},
     true},
    {"no applicable smart variable, and one that is not basic",
     [](IfDataCheck& t) { t.RemoveAttribute(t.addr, KvVorl::applicableSmartVariable); },
     {2307},
     true},
    {"no applicable smart variable, and a basic one",
     [](IfDataCheck& t) {
         // Differs from the row before only in the smart variable that the value names: with
         // "useDefine" the missing applicable one is no longer reported.
         t.RemoveAttribute(t.addr, KvVorl::applicableSmartVariable);
         KvValSmartVariable use;
         KvIfDataElementInstanceValueArray values = t.addrData.GetValue();
         // A failing ASSERT leaves only this function, not the test, so the check would still run
         // and its ids would then differ as well.
         ASSERT_TRUE(values.GetValSmartVariable(use, 0));
         use.SetEntity(KvVorl::smartVariable, t.SmartVariable("useDefine").GetEntityPtr());
     },
     {},
     true},
    {"a leaf instance without values", [](IfDataCheck& t) { t.channel2.GetValue().RemoveAll(); }, {2303}, false},
    {"a structure instance without sub-elements",
     [](IfDataCheck& t) { t.eventData.GetSubElements().RemoveAll(); },
     {2303},
     false},
    {"a leaf two levels down without values",
     [](IfDataCheck& t) { t.sourceData.GetValue().RemoveAll(); },
     {2303},
     false},
    {"a nested structure whose instance has a value",
     [](IfDataCheck& t) { t.triggerData.GetValue().SetString("v", 0); },
     {2302},
     false},
    {"a sub-element instance too many",
     [](IfDataCheck& t) { IfDataTest::Text(t.eventData.GetSubElements().Add(), "40"); },
     {2304},
     false},
    {"an absent element whose leaf has a format",
     [](IfDataCheck& t) { t.x.SetFormat(KvVorl::unblockedStruct); },
     {2315},
     true},
    {"an absent element of an unsupported format",
     [](IfDataCheck& t) {
         // The same format as on `event` above, here on an element that has no data: the type is
         // still reported, but the check passes.
         t.Enumerator(KvVorl::ifDataElementFormat, "packed");
         t.optional.SetFormat(S("packed"));
     },
     {2316, 2316, 2314},
     true},
    {"a smart-variable value whose smart variable is gone",
     [](IfDataCheck& t) {
         // The value has to take its reference while the entity exists. Removing the entity
         // afterwards leaves a value whose reference leads nowhere.
         KvSmartVariable gone = t.Make<KvSmartVariable>(KvVorl::smartVariable, "gone");
         KvValSmartVariable use;
         KvIfDataElementInstanceValueArray values = t.addrData.GetValue();
         ASSERT_TRUE(values.GetValSmartVariable(use, 0));
         use.SetEntity(KvVorl::smartVariable, gone.GetEntityPtr());
         t.Manager().GetJbManager().RemoveEntity(gone.GetEntityPtr()->Key());
     },
     {2319},
     false},
    {"a smart-variable value that names something that is no smart variable: a value of a kind its schema refuses",
     [](IfDataCheck& t) {
         KvValSmartVariable use;
         KvIfDataElementInstanceValueArray values = t.addrData.GetValue();
         ASSERT_TRUE(values.GetValSmartVariable(use, 0));
         // A parameter stands where a smart variable belongs, so two rules speak: 2042 for the
         // refused kind of value and 2319 for the missing smart variable.
         use.SetEntity(KvVorl::smartVariable, t.parameter.GetEntityPtr());
     },
     {2042, 2319},
     false},
    {"a smart-variable value whose path leads to an instance that is gone",
     [](IfDataCheck& t) {
         KvValSmartVariable use;
         KvIfDataElementInstanceValueArray values = t.addrData.GetValue();
         ASSERT_TRUE(values.GetValSmartVariable(use, 0));
         KvParameter gone = t.Make<KvParameter>(KvVorl::parameter, "Gone");
         // The path is stored first and its target removed after it, so the value keeps a path to
         // an entity that no longer exists.
         use.SetPathValue(KvNavigator(gone));
         ASSERT_TRUE(t.Manager().GetJbManager().RemoveEntity(gone.GetEntityPtr()->Key()));
     },
     {2038},
     false},
};

class IfDataFault : public IfDataCheck, public ::testing::WithParamInterface<Fault> {};

// GoogleTest makes a new fixture for each row, so a row may change the data freely and need not
// restore anything.
TEST_P(IfDataFault, DrawsItsMessage) {
    const Fault& fault = GetParam();
    fault.make(*this);
    const Outcome out = CheckProxy();
    EXPECT_EQ(out.ids, fault.ids) << recorder.All();
    EXPECT_EQ(out.passed, fault.passed) << recorder.All();
}

// Makes one test of each row, so a row added to the table runs without any change here.
INSTANTIATE_TEST_SUITE_P(SingleFaults, IfDataFault, ::testing::ValuesIn(faults));

} // namespace

namespace {

TEST_F(IfDataCheck, MessagesNameTheBlockAndLabelTheirPlace) {
    // The bound is two, so a run of three draws 2311, and its third instance, index 2, is judged
    // as a CHANNEL although it belongs to the next element.
    channel1.SetInstanceCount(3);
    const Outcome out = CheckProxy();
    // An ASSERT, because the lines below index both messages.
    ASSERT_EQ(out.ids, (Ids{2311, 2303}));
    // Located at the block and opened by its name, also for the data of a proxy.
    const std::string opening = "ifDataBlock <|Params|>: ifDataBlock Params: ";
    // Searching backwards from position 0 can match only at the start, so this tests that the text
    // begins with the opening.
    EXPECT_EQ(recorder.messages[0].text.rfind(opening, 0), 0u) << recorder.messages[0].text;
    EXPECT_NE(recorder.messages[0].text.find("{0} (CHANNEL)' exceeds the 'maxOccurs' of '2'"), std::string::npos)
        << recorder.messages[0].text;
    // The run's third instance is the one that has no value.
    EXPECT_NE(recorder.messages[1].text.find("{2} (CHANNEL)' has no value"), std::string::npos)
        << recorder.messages[1].text;
}

} // namespace

namespace {

TEST_F(IfDataCheck, OnlyTheFirstInstanceOfARunIsAskedForItsCount) {
    // channel2 is the second instance of the run that channel1 opens. Its own count of 5 would
    // exceed the bound of 2 if it were read.
    channel2.SetInstanceCount(5);
    EXPECT_EQ(CheckProxy().ids, Ids{}) << recorder.All();
}

TEST_F(IfDataCheck, AProxyWithoutDataPassesWhateverItsBlockRequires) {
    // One missing instance draws 2300 in the table above; having none at all means that the proxy
    // carries no data, and nothing is required of it.
    proxy.GetElementInstances().RemoveAll();
    const Outcome out = CheckProxy();
    EXPECT_TRUE(out.passed);
    EXPECT_EQ(out.ids, Ids{});
}

TEST_F(IfDataCheck, AScopeThatNoBlockServesIsReportedAtTheProxy) {
    // The case with data comes first, because removing the instances cannot be undone within the
    // test.
    for (bool withData : {true, false}) {
        if (!withData)
            proxy.GetElementInstances().RemoveAll();
        // Has to be set again on each pass, since the pass before ends with jbError.
        recorder.answer = jbInformation;
        Outcome out = CheckProxy(KvVorl::axis, "the axis");
        EXPECT_EQ(out.ids, Ids{2308});
        EXPECT_TRUE(out.passed);
        EXPECT_NE(
            recorder.messages[0].text.find("the axis: No corresponding 'ifDataBlock' found in 'ifDataTemplate XCP'"),
            std::string::npos)
            << recorder.messages[0].text;
        recorder.answer = jbError;
        out = CheckProxy(KvVorl::axis, "the axis");
        EXPECT_EQ(out.ids, Ids{2308});
        EXPECT_FALSE(out.passed) << "the notification decides";
    }
}

TEST_F(IfDataCheck, TheFirstDefinedBlockOfTheScopeServes) {
    // A removed block before it and a demanding one after it are not used.
    KvIfDataBlock gone = Make<KvIfDataBlock>(KvVorl::ifDataBlock, "Gone");
    gone.SetKind(KvVorl::parameter, 0);
    templ.AddBlock(gone, 0);
    // Removed only after the template refers to it, so the first entry of the block list leads to
    // nothing and has to be skipped.
    Manager().GetJbManager().RemoveEntity(gone.GetEntityPtr()->Key());
    KvIfDataBlock later = Make<KvIfDataBlock>(KvVorl::ifDataBlock, "Later");
    later.SetKind(KvVorl::parameter, 0);
    // This element has no counterpart in the data, so choosing this block instead of the fixture's
    // would draw a finding.
    later.GetElementTypes().Add().SetName("NEVER");
    templ.AddBlock(later);
    EXPECT_EQ(CheckProxy().ids, Ids{}) << recorder.All();

    // Nor is a reference to anything but a block.
    templ.AddEntity(KvVorl::blocks, ubyte.GetEntityPtr(), 0);
    EXPECT_EQ(CheckProxy().ids, Ids{}) << recorder.All();

    // The scope may stand at any position of the block's kinds.
    block.SetKind(KvVorl::axis, 0);
    // The parameter scope moves from the first to the second position; a search that looked at the
    // first kind alone would find no block.
    block.SetKind(KvVorl::parameter, 1);
    EXPECT_EQ(CheckProxy().ids, Ids{}) << recorder.All();
}

TEST_F(IfDataCheck, ABlockChecksItsOwnData) {
    KvINames names;
    KvICheckOptions options(false);
    recorder.Clear();
    // The block has element types while the data are at the proxy, so the first required instance,
    // index 0, is already missing.
    EXPECT_FALSE(block.CheckVirtual(kvCheckBasic, names, options, ""));
    EXPECT_EQ(recorder.Ids(), Ids{2300}) << "types without data";
    EXPECT_NE(recorder.messages[0].text.find("Instance index '0' exceeds maximum"), std::string::npos);

    // With the proxy's data copied in, the block must pass just as the proxy does.
    ASSERT_TRUE(block.CopyElementInstancesFromProxy(proxy));
    recorder.Clear();
    EXPECT_TRUE(block.CheckVirtual(kvCheckBasic, names, options, ""));
    EXPECT_EQ(recorder.Ids(), Ids{}) << recorder.All();

    // The reverse case: one instance and no element type, so that instance is surplus.
    KvIfDataBlock bare = Make<KvIfDataBlock>(KvVorl::ifDataBlock, "Bare");
    IfDataTest::Text(bare.GetElementInstances().Add(), "1");
    recorder.Clear();
    EXPECT_FALSE(bare.CheckVirtual(kvCheckBasic, names, options, ""));
    EXPECT_EQ(recorder.Ids(), Ids{2304}) << "data without types";
}

// The checks of the interface descriptions are members of their own classes, with the name as a constant
// reference; the virtual slot they leave is the generic check of every entity.
template <class Class>
constexpr bool OwnCheck =
    std::is_same_v<decltype(&Class::ImplCheck),
                   bool (Class::*)(std::int32_t, KvINames&, const KvICheckOptions&, const std::string&)>;
// The type of &Class::ImplCheck names the class that declares the member. A class that merely
// inherited the check would give a pointer to a member of its base, and this would not compile.
static_assert(OwnCheck<KvIfDataTemplate> && OwnCheck<KvIfDataBlock> && OwnCheck<KvIfDataElementAmlDataTypeEnum> &&
              OwnCheck<KvIfDataElementAmlDataTypeEnumMember> && OwnCheck<KvSmartVariable> && OwnCheck<KvKeyValueVal> &&
              OwnCheck<KvXmlElement> && OwnCheck<KvCalibrationMethod> && OwnCheck<KvCalibrationHandle> &&
              OwnCheck<KvCalibrationSystemProtocol> && OwnCheck<KvCcp> && OwnCheck<KvCcpCanParam> &&
              OwnCheck<KvCcpChecksum> && OwnCheck<KvCcpEventGroup>);

TEST_F(IfDataCheck, TheBlocksCheckIsCalledByKindAndTheVirtualSlotKeepsTheGenericOne) {
    KvINames names;
    KvICheckOptions options(false);
    // The same block seen as its base class. Which ImplCheck a call reaches depends on this static
    // type, while CheckVirtual goes by the kind of the entity.
    KvEntity& entity = block;
    recorder.Clear();
    EXPECT_TRUE(entity.ImplCheck(kvCheckBasic, names, options, "B")) << recorder.All();
    EXPECT_EQ(recorder.Ids(), Ids{}) << "the generic rules alone";
    // Nothing is cleared before this call, which is possible because the generic check has
    // reported nothing.
    EXPECT_FALSE(block.ImplCheck(kvCheckBasic, names, options, "B"));
    EXPECT_EQ(recorder.Ids(), Ids{2300});
    recorder.Clear();
    EXPECT_FALSE(entity.CheckVirtual(kvCheckBasic, names, options, "B"));
    EXPECT_EQ(recorder.Ids(), Ids{2300}) << "the dispatch calls the block's own check";
}

TEST_F(IfDataCheck, TheProjectInfoChecksItsDataInTheGlobalScope) {
    KvProjectInfo info;
    ASSERT_TRUE(manager.GetProjectInfo(info));
    KvINames names;
    KvICheckOptions options(false);
    recorder.Clear();
    info.CheckVirtual(kvCheckBasic, names, options, "");
    // The fixture's block serves parameters only, so the global scope of the project info finds no
    // block.
    EXPECT_EQ(recorder.Ids(), Ids{2308});
    // Adds the global scope at the second position and keeps the first; the data of the project
    // info then have a block and pass.
    block.SetKind(KvVorl::global, 1);
    recorder.Clear();
    EXPECT_TRUE(info.CheckVirtual(kvCheckBasic, names, options, ""));
    EXPECT_EQ(recorder.Ids(), Ids{}) << recorder.All();
}

TEST_F(IfDataCheck, ARejectedWarningFailsTheCheck) {
    // The table has the same fault with an accepting notification, where the check passes; here it
    // is refused.
    addr.SetApplicableSmartVariable(SmartVariable("byteSizeOf"));
    recorder.answer = jbError;
    const Outcome out = CheckProxy();
    EXPECT_EQ(out.ids, Ids{2307});
    EXPECT_FALSE(out.passed);
}

TEST_F(IfDataCheck, TheCheckWritesNothing) {
    std::string before, after;
    // Writes the whole project out as text before and after, so a change to any entity that
    // appears in the text shows, not just one to the checked two.
    manager.GetJbManager().Write2TOFA(before);
    CheckProxy();
    KvINames names;
    KvICheckOptions options(false);
    block.CheckVirtual(kvCheckBasic, names, options, "");
    manager.GetJbManager().Write2TOFA(after);
    EXPECT_EQ(before, after);
}

} // namespace

namespace {

// Two internal comments on one entity draw 1012 from the generic check, which gives the tests a
// finding that can be put on any kind of entity. The parameter is a handle, so taking it by value
// still changes the entity.
void AddTwoInternalComments(KvRoot entity) {
    for (const char* text : {"one", "two"}) {
        KvCommentVal comment = KvVorl::GetComments(entity).Add();
        comment.SetKind(KvVorl::internal);
        comment.SetValue(text);
    }
}

TEST_F(IfDataCheck, AnEnumerationChecksEveryMemberUnlessItselfFails) {
    KvINames names;
    KvICheckOptions options(false);
    EXPECT_TRUE(eventKinds.CheckVirtual(kvCheckBasic, names, options, "")) << recorder.All();

    KvAttributeArrayEmbedded<KvIfDataElementAmlDataTypeEnumMember> members = eventKinds.GetMembers();
    AddTwoInternalComments(members.Get(0));
    AddTwoInternalComments(members.Get(1));
    // Refusal is needed here: an accepted finding does not fail a check, and the test is about
    // what happens after a failure.
    recorder.answer = jbError;
    recorder.Clear();
    EXPECT_FALSE(eventKinds.CheckVirtual(kvCheckBasic, names, options, ""));
    EXPECT_EQ(recorder.Ids(), (Ids{1012, 1012})) << "the second member is checked after the first failed";

    // The members still have their double comments, so a single 1012 proves that they were not
    // reached.
    AddTwoInternalComments(eventKinds);
    recorder.Clear();
    EXPECT_FALSE(eventKinds.CheckVirtual(kvCheckBasic, names, options, ""));
    EXPECT_EQ(recorder.Ids(), Ids{1012}) << "a failed generic check hides the members";
}

TEST_F(IfDataCheck, AFailedGenericCheckHidesTheData) {
    AddTwoInternalComments(proxy);
    // Alone this draws 2301, as in the table; behind the failed generic check it must stay silent.
    channel1.SetInstanceCount(-1);
    recorder.answer = jbError;
    const Outcome out = CheckProxy();
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.ids, Ids{1012});
}

} // namespace
