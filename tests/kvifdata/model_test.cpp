// The accessors of the interface-data model, and a round trip of every kind through saving.

#include "kvifdata/fixture.h"

using namespace vorltest;

namespace {

using IfDataModel = IfDataTest;

// These tests pin down how the accessors of templates, blocks, element types, instances and
// proxies treat missing, mistyped and replaced values. Most start from the fixture's template and
// proxy, or from a bare entity where absence matters. A recurring rule is that getters with an
// output parameter report by their return value whether something was there and write nothing to
// the entity, while the writable list getters create the attribute. HasOwn makes that visible: it
// looks through the const accessor for an attribute on the entity itself. The last test saves the
// whole model, opens it in a second manager and runs the checks on what was read back.
bool HasOwn(const KvRoot& entity, JbSymbol attr) { return !entity.GetEntityPtr()->ConstOwnAttribute(attr).IsNull(); }

TEST_F(IfDataModel, TheBlocksOfATemplate) {
    KvIfDataTemplate empty = Make<KvIfDataTemplate>(KvVorl::ifDataTemplate, "Empty");
    EXPECT_EQ(empty.GetBlockSize(), 0u);
    // Reading past the end gives a handle without an entity instead of throwing.
    EXPECT_FALSE(empty.GetBlock(0).GetEntityPtr());

    EXPECT_EQ(templ.GetBlockSize(), 1u);
    EXPECT_EQ(templ.GetBlock(0), block);
    KvIfDataBlock other = Make<KvIfDataBlock>(KvVorl::ifDataBlock, "Other");
    // AddBlock with a position inserts, so the block that stood at 0 moves to 1.
    templ.AddBlock(other, 0);
    EXPECT_EQ(templ.GetBlock(0), other);
    EXPECT_EQ(templ.GetBlock(1), block);
    templ.SetBlock(block, 0);
    EXPECT_EQ(templ.GetBlock(0), block);

    // A reference to anything but a block is a misuse of the template.
    empty.AddEntity(KvVorl::blocks, ubyte.GetEntityPtr());
    EXPECT_THROW_PTR(empty.GetBlock(0), JbSchemaException);

    // The template from a plain handle is checked.
    EXPECT_EQ(KvIfDataTemplate(KvRoot(templ.GetEntityPtr())), templ);
    // Building a typed handle from a KvRoot compares the kind of the entity, and a block is
    // refused as a template.
    EXPECT_THROW_PTR(KvIfDataTemplate(KvRoot(block.GetEntityPtr())), JbSchemaException);
}

TEST_F(IfDataModel, TheScopesOfABlock) {
    KvIfDataBlock bare = Make<KvIfDataBlock>(KvVorl::ifDataBlock, "Bare");
    // A block without kinds serves no scope at all: the absence is read neither as global nor as a
    // match for null.
    for (JbSymbol scope : {KvVorl::null, KvVorl::global, KvVorl::parameter})
        EXPECT_FALSE(bare.HasKind(scope)) << scope.Str();
    // null here means that nothing is stored at this position, even though HasKind(null) has just
    // answered false.
    EXPECT_EQ(bare.GetKind(0), KvVorl::null);
    bare.SetKind(KvVorl::online, 0);
    bare.SetKind(KvVorl::global, 1);
    EXPECT_EQ(bare.GetKindSize(), 2u);
    EXPECT_EQ(bare.GetKind(1), KvVorl::global);
    EXPECT_TRUE(bare.HasKind(KvVorl::global));
    // Scopes are matched exactly; listing global does not make the block count for parameter.
    EXPECT_FALSE(bare.HasKind(KvVorl::parameter));
    // A symbol that is no known scope throws, and the next line shows that the old value at this
    // position survives.
    EXPECT_THROW_PTR(bare.SetKind(S("nowhere"), 0), JbTofaException);
    EXPECT_EQ(bare.GetKind(0), KvVorl::online);

    // Starts as true so that reading the stored false visibly changes it. The return value tells
    // whether the rule is set, not what it says.
    bool on = true;
    EXPECT_FALSE(bare.GetUnknownMappingRule(on));
    bare.SetUnknownMappingRule(false);
    EXPECT_TRUE(bare.GetUnknownMappingRule(on));
    EXPECT_FALSE(on);
}

TEST_F(IfDataModel, AReadOnlyListIsGivenOnlyWhereThereAreValues) {
    KvIfDataBlock bare = Make<KvIfDataBlock>(KvVorl::ifDataBlock, "Bare");
    KvAttributeArrayEmbedded<KvIfDataElementType> types;
    EXPECT_FALSE(bare.GetElementTypes(types));
    EXPECT_FALSE(HasOwn(bare, KvVorl::elementTypes)) << "reading never writes";

    // The form without a parameter is for writing: calling it is enough to create the attribute,
    // though still with no values.
    KvAttributeArrayEmbedded<KvIfDataElementType> writable = bare.GetElementTypes();
    EXPECT_TRUE(HasOwn(bare, KvVorl::elementTypes));
    EXPECT_EQ(writable.Size(), 0u);
    EXPECT_FALSE(writable.IsReadOnly());
    // For the reading form an attribute with no values is the same as a missing one, so callers
    // never receive an empty list with the answer true.
    EXPECT_FALSE(bare.GetElementTypes(types)) << "an empty attribute";
    EXPECT_FALSE(types.IsValid()) << "the output stays as it was";

    // Added through the writable list, then seen through a separate read-only one: both work on
    // the same attribute of the block.
    writable.Add().SetName("A");
    ASSERT_TRUE(bare.GetElementTypes(types));
    EXPECT_TRUE(types.IsReadOnly());
    EXPECT_EQ(types.Size(), 1u);
    std::string name;
    EXPECT_TRUE(types.Get(0).GetName(name));
    EXPECT_EQ(name, "A");
}

TEST_F(IfDataModel, BoundsAreNumbersOrEnumerators) {
    KvIfDataElementType type = block.GetElementTypes().Add();
    // One attribute can hold a number or an enumerator, so there is a getter for each form, and
    // both answer false while nothing is set.
    EXPECT_FALSE(type.HasMaxOccursOfElement());
    std::int32_t number = 0;
    JbSymbol enumerator;
    EXPECT_FALSE(type.GetMaxOccursOfElement(number));
    EXPECT_FALSE(type.GetMaxOccursOfElement(enumerator));

    type.SetMaxOccursOfElement(KvVorl::unbounded);
    EXPECT_TRUE(type.HasMaxOccursOfElement());
    EXPECT_FALSE(type.IsMaxOccursOfElementOfType(KvVorl::integer));
    EXPECT_TRUE(type.IsMaxOccursOfElementOfType(KvVorl::ifDataElementOccurs));
    EXPECT_TRUE(type.GetMaxOccursOfElement(enumerator));
    EXPECT_EQ(enumerator, KvVorl::unbounded);
    // A getter for the other form answers false instead of converting, so a caller has to try both
    // or ask for the type first.
    EXPECT_FALSE(type.GetMaxOccursOfElement(number));

    type.SetMaxOccursOfElement(3);
    EXPECT_TRUE(type.IsMaxOccursOfElementOfType(KvVorl::integer));
    EXPECT_TRUE(type.GetMaxOccursOfElement(number));
    EXPECT_EQ(number, 3);
    EXPECT_FALSE(type.GetMaxOccursOfElement(enumerator));
    EXPECT_EQ(type.GetSize(KvVorl::maxOccursOfElement), 1u) << "the number replaces the enumerator";
    EXPECT_THROW_PTR(type.SetMaxOccursOfElement(S("often")), JbTofaException);

    KvIfDataElementAmlDataType aml = type.SetAmlDataType();
    aml.SetMaxOccursOfValue(4);
    EXPECT_TRUE(aml.GetMaxOccursOfValue(number));
    EXPECT_EQ(number, 4);
    aml.SetMaxOccursOfValue(KvVorl::unbounded);
    EXPECT_TRUE(aml.IsMaxOccursOfValueOfType(KvVorl::ifDataElementOccurs));
    EXPECT_FALSE(aml.GetMaxOccursOfValue(number));
    // Cleared because it still holds unbounded from the element bound above; otherwise the
    // comparison below would pass without anything being read.
    enumerator = JbSymbol();
    EXPECT_TRUE(aml.GetMaxOccursOfValue(enumerator));
    EXPECT_EQ(enumerator, KvVorl::unbounded);
    aml.SetMaxOccursOfValue(5);
    EXPECT_FALSE(aml.GetMaxOccursOfValue(enumerator)) << "a number is no enumerator";
}

TEST_F(IfDataModel, TheThreeFormsOfADataType) {
    KvIfDataElementAmlDataType aml;
    ASSERT_TRUE(channel.GetAmlDataType(aml));
    EXPECT_TRUE(aml.IsDataTypeOfType(KvVorl::numberType));
    EXPECT_FALSE(aml.IsDataTypeOfType(KvVorl::ifDataElementAmlDataTypeEnum));
    KvNumberType number;
    ASSERT_TRUE(aml.GetNumberType(number));
    EXPECT_EQ(number, ubyte);

    // Number type, enumeration and special type share one attribute, so setting this one displaces
    // UBYTE.
    aml.SetAmlDataTypeEnum(eventKinds);
    EXPECT_TRUE(aml.IsDataTypeOfType(KvVorl::ifDataElementAmlDataTypeEnum));
    KvIfDataElementAmlDataTypeEnum enumeration;
    ASSERT_TRUE(aml.GetAmlDataTypeEnum(enumeration));
    EXPECT_EQ(enumeration, eventKinds);
    // GetNumberType does not look at the kind: it succeeds here and hands out a handle on the
    // enumeration. Ask IsDataTypeOfType first where the kind matters.
    EXPECT_TRUE(aml.GetNumberType(number)) << "whatever the kind";
    EXPECT_EQ(number.GetEntityPtr(), eventKinds.GetEntityPtr());

    // The special type must be registered before it can be set. "binary" below never is, so
    // setting it throws.
    Enumerator(KvVorl::ifDataElementAmlDataTypeSpecial, "asciiText");
    aml.SetAmlDataTypeSpecial(S("asciiText"));
    EXPECT_TRUE(aml.IsDataTypeOfType(KvVorl::ifDataElementAmlDataTypeSpecial));
    JbSymbol special;
    EXPECT_TRUE(aml.GetAmlDataTypeSpecial(special));
    EXPECT_EQ(special, S("asciiText"));
    EXPECT_THROW_PTR(aml.SetAmlDataTypeSpecial(S("binary")), JbTofaException);

    // A new AML data type replaces the old one.
    KvIfDataElementAmlDataType fresh = channel.SetAmlDataType();
    EXPECT_EQ(channel.GetSize(KvVorl::amlDataType), 1u);
    // The new data type starts out empty; it takes over nothing from the one it replaced.
    EXPECT_FALSE(fresh.IsDataTypeOfType(KvVorl::root));
}

TEST_F(IfDataModel, SemanticGettersReadTheOwnValueAndKeepTheCallersFlags) {
    KvIfDataElementType unnamed = block.GetElementTypes().Add();
    std::string name = "kept";
    // valid is set beforehand on purpose: a failed getter has to clear it, while indirect and
    // inTemplate stay as the caller gave them.
    KvIMode mode(KvIMode::valid | KvIMode::indirect | KvIMode::inTemplate);
    EXPECT_FALSE(unnamed.GetSemName(name, &mode));
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(mode.Word(), KvIMode::indirect | KvIMode::inTemplate);

    mode = KvIMode(KvIMode::indirect | KvIMode::inTemplate);
    EXPECT_TRUE(channel.GetSemName(name, &mode));
    EXPECT_EQ(name, "CHANNEL");
    // On success the word becomes exactly valid, so the two flags passed in are gone. They survive
    // only a failed read.
    EXPECT_EQ(mode.Word(), KvIMode::valid);

    std::string text;
    EXPECT_TRUE(templ.GetSemDeviceIdent(text));
    EXPECT_EQ(text, "ECU-1");
    EXPECT_TRUE(templ.GetSemProtocolVersion(text));
    EXPECT_EQ(text, "1.3");

    KvAttributeArrayEmbedded<KvIfDataElementAmlDataTypeEnumMember> members;
    ASSERT_TRUE(eventKinds.GetMembers(members));
    std::int32_t value = -1;
    EXPECT_TRUE(members.Get(1).GetSemEnumerator(text));
    EXPECT_EQ(text, "ONCHANGE");
    EXPECT_TRUE(members.Get(1).GetSemValue(value));
    EXPECT_EQ(value, 1);
}

TEST_F(IfDataModel, TheValuesOfAnInstance) {
    KvIfDataElementInstanceValueArray values;
    KvIfDataElementInstance empty = proxy.GetElementInstances().Add();
    // A new instance has no value attribute, and asking for it in the reading form must not create
    // one.
    EXPECT_FALSE(empty.GetValue(values));
    EXPECT_FALSE(HasOwn(empty, KvVorl::value));

    values = empty.GetValue();
    values.SetString("a", 0);
    values.SetString("b", 1);
    // The list has two entries, so index 5 lies past the end. The text lands at index 2 and no gap
    // is filled in.
    values.SetString("c", 5);
    EXPECT_EQ(values.Size(), 3u) << "beyond the end appends";
    std::string text;
    EXPECT_TRUE(values.GetString(text, 2));
    EXPECT_EQ(text, "c");
    EXPECT_FALSE(values.GetString(text, 3));
    // An index that exists is overwritten in place and the size stays at 3.
    values.SetString("B", 1);
    EXPECT_TRUE(values.GetString(text, 1));
    EXPECT_EQ(text, "B");
    EXPECT_EQ(values.Size(), 3u);

    // Turns entry 0 from the text "a" into a smart-variable use; the entries after it keep their
    // positions.
    KvValSmartVariable use = values.SetValSmartVariable(0);
    EXPECT_TRUE(values.IsValueOfType(KvVorl::valSmartVariable, 0));
    KvValSmartVariable read;
    EXPECT_TRUE(values.GetValSmartVariable(read, 0));
    EXPECT_EQ(read, use);
    EXPECT_FALSE(values.GetValSmartVariable(read, 1));
    EXPECT_FALSE(values.GetString(text, 0)) << "a smart-variable value holds no text of its own";

    values.SetInstanceValueSpecial(KvVorl::nothing, 1);
    JbSymbol special;
    EXPECT_TRUE(values.GetInstanceValueSpecial(special, 1));
    EXPECT_EQ(special, KvVorl::nothing);
    EXPECT_FALSE(values.GetInstanceValueSpecial(special, 2));
    // The unknown special value throws before entry 2 is touched, so it still reads "c" and the
    // list keeps its length.
    EXPECT_THROW_PTR(values.SetInstanceValueSpecial(S("something"), 2), JbTofaException);
    EXPECT_TRUE(values.GetString(text, 2));
    EXPECT_EQ(text, "c") << "a refused special value changes nothing";
    EXPECT_EQ(values.Size(), 3u);
}

TEST_F(IfDataModel, ATextReplacesASmartVariableOrASharedEnumerator) {
    KvIfDataElementInstanceValueArray values = channel2.GetValue();
    // Entry 0 now refers to an enumerator entity that belongs to the manager and that other values
    // can refer to as well.
    values.SetInstanceValueSpecial(KvVorl::nothing, 0);
    // channel2 had a single value, so index 1 is appended.
    values.SetValSmartVariable(1);
    std::string enumeratorBefore;
    JbEntityPtr nothing = manager.GetJbManager().Entity({KvVorl::ifDataElementInstanceValueSpecial, KvVorl::nothing});
    // Keeps the written form of the enumerator, to be compared once the texts are set.
    nothing->Write2TOFA(enumeratorBefore);

    // SetString has to put a new text in place of the reference. Writing into the entity referred
    // to would alter the enumerator for each value that uses it.
    values.SetString("zero", 0);
    values.SetString("one", 1);
    std::string text, enumeratorAfter;
    for (std::uint32_t i : {0u, 1u})
        EXPECT_TRUE(values.IsValueOfType(KvVorl::string, i)) << i;
    EXPECT_TRUE(values.GetString(text, 0));
    EXPECT_EQ(text, "zero");
    EXPECT_TRUE(values.GetString(text, 1));
    EXPECT_EQ(text, "one");
    nothing->Write2TOFA(enumeratorAfter);
    EXPECT_EQ(enumeratorBefore, enumeratorAfter);
}

TEST_F(IfDataModel, ABlockTakesACopyOfAProxysData) {
    KvProjectInfo info;
    ASSERT_TRUE(manager.GetProjectInfo(info));
    KvIfDataProxy emptyProxy = info.GetIfData().Add();
    // Called for its side effect: the proxy now has the attribute but no instances, which is a
    // different case from the null proxy below.
    emptyProxy.GetElementInstances();
    EXPECT_FALSE(block.CopyElementInstancesFromProxy(emptyProxy));
    EXPECT_FALSE(block.CopyElementInstancesFromProxy(KvIfDataProxy()));
    // Neither refused copy may leave an empty attribute behind on the block.
    EXPECT_FALSE(HasOwn(block, KvVorl::elementInstances));

    ASSERT_TRUE(block.CopyElementInstancesFromProxy(proxy));
    KvAttributeArrayEmbedded<KvIfDataElementInstance> copied;
    ASSERT_TRUE(block.GetElementInstances(copied));
    // Counts top-level instances: two of CHANNEL and one each of EVENT, OPTIONAL and ADDR. Nested
    // ones such as RATE belong to their parent.
    EXPECT_EQ(copied.Size(), 5u);
    EXPECT_NE(copied.Get(0), channel1) << "a copy, not the same entities";
    // Changes the proxy after the copy was taken; the block's instance must go on reading "1".
    channel1.GetValue().SetString("changed", 0);
    KvIfDataElementInstanceValueArray values;
    ASSERT_TRUE(copied.Get(0).GetValue(values));
    std::string text;
    EXPECT_TRUE(values.GetString(text, 0));
    EXPECT_EQ(text, "1");
}

TEST_F(IfDataModel, AProxyNamesItsTemplate) {
    KvIfDataTemplate read;
    ASSERT_TRUE(proxy.GetTemplate(read));
    EXPECT_EQ(read, templ);

    KvProjectInfo info;
    ASSERT_TRUE(manager.GetProjectInfo(info));
    KvIfDataProxy other = info.GetIfData().Add();
    EXPECT_FALSE(other.GetTemplate(read));
    // The untyped setter lets a block in as the template. GetTemplate answers false to this, where
    // GetBlock throws on an entity of the wrong kind.
    other.SetEntity(KvVorl::kv_template, block.GetEntityPtr());
    EXPECT_FALSE(other.GetTemplate(read)) << "a block is no template";
    // read still holds the template from the first call, so a failed getter leaves its output
    // alone.
    EXPECT_EQ(read, templ);
}

TEST_F(IfDataModel, EveryKindReadsBackTheSameAfterSaving) {
    // The second manager gets its own recorder, so its messages stay apart from those of the
    // fixture's manager.
    Recorder other;
    KvManager reopened(&other);
    // A fatal failure inside a helper ends just that helper; the macro stops this test too, before
    // it uses a manager that was not filled.
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen(reopened, other));

    // And it still passes.
    KvIfDataTemplate t(reopened.GetJbManager().Entity({KvVorl::ifDataTemplate, S("XCP")}));
    KvIfDataBlock b = t.GetBlock(0);
    KvProjectInfo info;
    ASSERT_TRUE(reopened.GetProjectInfo(info));
    KvAttributeArrayEmbedded<KvIfDataProxy> proxies;
    ASSERT_TRUE(info.GetIfData(proxies));
    KvINames names;
    KvICheckOptions options(false);
    // The same flags, name and scope as the fixture's CheckProxy uses by default, now on data that
    // went through a file.
    EXPECT_TRUE(proxies.Get(0)._Check(kvCheckBasic | kvCheckLimits, names, options, "P", KvVorl::parameter));
    EXPECT_TRUE(t.CheckVirtual(kvCheckBasic | kvCheckLimits, names, options, ""));
    KvIfDataElementAmlDataTypeEnum e(
        reopened.GetJbManager().Entity({KvVorl::ifDataElementAmlDataTypeEnum, S("EventKinds")}));
    EXPECT_TRUE(e.CheckVirtual(kvCheckBasic | kvCheckLimits, names, options, ""));
    // Besides the positive answers there must be no message at all; if there is one, the recorded
    // texts are printed with the failure.
    EXPECT_EQ(other.Ids(), std::vector<std::uint32_t>{}) << other.All();
}

} // namespace
