// XML trees and ODX flash descriptions: their accessors, their check and a round trip through saving.

#include "support/project.h"
#include "vorl/check.h"
#include "vorl/vorl.h"

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;

// Looks at the entity's own attribute through the const access and so creates nothing.
// `GetAttributes()` without an argument would create the list that is being asked about.
bool HasOwn(const KvRoot& entity, JbSymbol attr) { return !entity.GetEntityPtr()->ConstOwnAttribute(attr).IsNull(); }

// A flash description with texts everywhere:
//   root "FLASH" ("session", attribute id = "7")
//     "BLOCK" ("a", attribute size = "16")
//     "BLOCK" ("b")
class Xml : public ProjectTest {
public:
    // The flash description is an entity and the root element of its tree at once, which is why
    // the helper for attributes takes it like any other element.
    KvOdxFlash flash;
    KvXmlElement first, second;
    KvXmlAttribute rootId, firstSize;

    void SetUp() override {
        ProjectTest::SetUp();
        flash = Make<KvOdxFlash>(KvVorl::odxFlash, "Flash");
        flash.SetName("FLASH");
        // Index 0 lies beyond the end of an empty list, so this appends the first text.
        flash.GetValue().SetString("session", 0);
        rootId = Attribute(flash, "id", "7");
        first = flash.GetSubElements().Add();
        first.SetName("BLOCK");
        first.GetValue().SetString("a", 0);
        firstSize = Attribute(first, "size", "16");
        second = flash.GetSubElements().Add();
        second.SetName("BLOCK");
        second.GetValue().SetString("b", 0);
    }
    // The element comes in by value, but it is a handle: what is added here lands in the tree of
    // the caller.
    static KvXmlAttribute Attribute(KvXmlElement element, const char* key, const char* value) {
        KvXmlAttribute attribute = element.GetAttributes().Add();
        attribute.SetKey(key);
        attribute.GetValue().SetString(value, 0);
        return attribute;
    }
    /// A smart-variable value that names no smart variable, which the schema requires.
    static void AddBrokenUse(KvMlStringAndValSmartVariableValueArray values) { values.SetValSmartVariable(kvAppend); }

    using Outcome = CheckOutcome;
    // Runs both check levels through the virtual call and hands back the result together with the
    // ids that were reported.
    Outcome Check(KvEntity entity) {
        return Checked(recorder, [&](KvINames& blamed) {
            return entity.CheckVirtual(kvCheckBasic | kvCheckLimits, blamed, KvICheckOptions(false), "");
        });
    }
};

// The baseline: the tree as set up has no findings, so whatever the tests below report comes from
// what they add.
TEST_F(Xml, ATreeOfTextsPasses) {
    const Outcome out = Check(flash);
    EXPECT_TRUE(out.passed) << recorder.All();
    EXPECT_EQ(out.ids, Ids{}) << recorder.All();
}

// A broken value goes into two elements, an attribute of the root and an attribute of a
// sub-element. Each brings a pair of messages, 2042 and then 2319, so four faults make eight ids,
// and the loop in steps of two reads the 2042 of each pair.
TEST_F(Xml, EveryPartOfTheTreeIsCheckedEvenAfterAFault) {
    AddBrokenUse(first.GetValue());
    AddBrokenUse(second.GetValue());
    AddBrokenUse(rootId.GetValue());
    AddBrokenUse(firstSize.GetValue());
    const Outcome out = Check(flash);
    EXPECT_FALSE(out.passed);
    // Each value lacks the smart variable that its kind requires, and names none.
    EXPECT_EQ(out.ids, (Ids{2042, 2319, 2042, 2319, 2042, 2319, 2042, 2319})) << recorder.All();
    // Every lack is reported under the name given to the top of the tree.
    for (std::size_t i = 0; i < recorder.messages.size(); i += 2)
        EXPECT_NE(recorder.messages[i].text.find(flash.GetRepName() + " attribute 'smartVariable'"), std::string::npos)
            << recorder.messages[i].text;
}

TEST_F(Xml, AFailedGenericCheckHidesTheTree) {
    // On its own this value would bring 2042 and 2319. Their absence below shows that the walk
    // through the tree never began.
    AddBrokenUse(first.GetValue());
    for (const char* text : {"one", "two"}) {
        KvCommentVal comment = KvVorl::GetComments(flash).Add();
        comment.SetKind(KvVorl::internal);
        comment.SetValue(text);
    }
    // The error answer is what makes message 1012 fail the generic check, and that failure ends
    // the check.
    recorder.answer = jbError;
    const Outcome out = Check(flash);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.ids, Ids{1012}) << recorder.All();
}

TEST_F(Xml, TheCheckCreatesNoAttribute) {
    // An element without any lists is where a careless read would leave a trace, by creating an
    // empty list.
    KvXmlElement bare = flash.GetSubElements().Add();
    std::string before, after;
    // The whole content is written out before and after the check; a single attribute more would
    // make the texts differ.
    manager.GetJbManager().Write2TOFA(before);
    EXPECT_TRUE(Check(flash).passed) << recorder.All();
    manager.GetJbManager().Write2TOFA(after);
    EXPECT_EQ(before, after);
    for (JbSymbol attr : {KvVorl::value, KvVorl::attributes, KvVorl::subElements})
        EXPECT_FALSE(HasOwn(bare, attr)) << attr.Str();
}

// The form with an output never creates a list and answers false for a missing or an empty one.
// The form without arguments creates it.
TEST_F(Xml, TheListsOfAnElement) {
    KvXmlElement bare = flash.GetSubElements().Add();
    KvAttributeArrayEmbedded<KvXmlAttribute> attributes;
    KvAttributeArrayEmbedded<KvXmlElement> elements;
    KvMlStringAndValSmartVariableValueArray values;
    EXPECT_FALSE(bare.GetAttributes(attributes));
    EXPECT_FALSE(bare.GetSubElements(elements));
    EXPECT_FALSE(bare.GetValue(values));
    // Called only for its effect; the returned list is not needed.
    bare.GetAttributes();
    EXPECT_TRUE(HasOwn(bare, KvVorl::attributes));
    EXPECT_FALSE(bare.GetAttributes(attributes)) << "empty";

    ASSERT_TRUE(flash.GetAttributes(attributes));
    EXPECT_TRUE(attributes.IsReadOnly());
    std::string text;
    EXPECT_TRUE(attributes.Get(0).GetKey(text));
    EXPECT_EQ(text, "id");
    ASSERT_TRUE(flash.GetSubElements(elements));
    // The two blocks from the setup plus `bare` make three.
    EXPECT_EQ(elements.Size(), 3u);
    EXPECT_EQ(elements.Get(1), second);
}

TEST_F(Xml, TheValuesOfAnElement) {
    KvMlStringAndValSmartVariableValueArray values = first.GetValue();
    // The list has one value, so index 3 is beyond its end. The text lands at index 1, and no gap
    // is filled up.
    values.SetString("z", 3);
    EXPECT_EQ(values.Size(), 2u) << "beyond the end appends";
    std::string text;
    EXPECT_TRUE(values.GetString(text, 1));
    EXPECT_EQ(text, "z");
    EXPECT_TRUE(values.IsValueOfType(KvVorl::mlString, 1));
    EXPECT_FALSE(values.GetString(text, 2));

    KvValSmartVariable use;
    EXPECT_FALSE(values.GetValSmartVariable(use, 0));
    EXPECT_FALSE(use.GetEntityPtr()) << "the output stays as it was";
    // Index 0 exists, so its text is exchanged in place and the "z" behind it keeps its position.
    KvValSmartVariable made = values.SetValSmartVariable(0);
    EXPECT_EQ(values.Size(), 2u) << "the text is replaced";
    EXPECT_TRUE(values.GetValSmartVariable(use, 0));
    EXPECT_EQ(use, made);

    // A text where a smart-variable value stood replaces it.
    values.SetString("back", 0);
    EXPECT_TRUE(values.IsValueOfType(KvVorl::mlString, 0));
    EXPECT_TRUE(values.GetString(text, 0));
    EXPECT_EQ(text, "back");
}

TEST_F(Xml, TheKeyComesFromTheTemplateWithItsFlags) {
    KvKeyValueVal source = Make<KvKeyValueVal>(KvVorl::keyValueVal, "Source");
    source.SetKey("id");
    KvKeyValueVal inheriting = Make<KvKeyValueVal>(KvVorl::keyValueVal, "Inheriting");
    // The inheriting entity has no key of its own, so the one found must carry the mark of the
    // template.
    inheriting.SetTemplate(source);
    std::string key;
    KvIMode mode;
    ASSERT_TRUE(inheriting.GetSemKey(key, &mode));
    EXPECT_EQ(key, "id");
    EXPECT_TRUE(mode.IsValid());
    EXPECT_TRUE(mode.IsInTemplate());
}

TEST_F(Xml, AFlashDescriptionReadsBackTheSameAfterSaving) {
    // A tree that would fail its check can still be saved and read back.
    AddBrokenUse(second.GetValue());
    // The second manager gets its own recorder, which keeps messages from reading apart from those
    // of the fixture.
    Recorder other;
    KvManager reopened(&other);
    // A failed ASSERT inside the helper only leaves the helper. This wrapper ends the test as
    // well, before it walks a manager that was never filled.
    ASSERT_NO_FATAL_FAILURE(SaveAndReopen(reopened, other));
    auto it = reopened.OdxFlashBegin();
    ASSERT_TRUE(it != reopened.OdxFlashEnd());
    std::string name;
    EXPECT_TRUE(it.Get().GetName(name));
    EXPECT_EQ(name, "FLASH");
}

} // namespace
