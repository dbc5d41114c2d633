/*
 * Checks how an entity takes on a template: what it inherits, what it loses when the template
 * changes, and which templates are refused. The tests build entities through the project fixture,
 * set or change the template, and read back through getters that also see the template's values;
 * HasOwn then tells an own attribute from an inherited one. ChangeSemTemplate reports removed
 * attributes as a warning, which the fixture's recorder collects and answers, so tests on messages
 * depend on what the recorder already holds.
 */
#include "support/project.h"
#include "vorl/messages.h"
#include "vorl/project.h"
#include "vorl/values.h"

using namespace vorltest;

namespace {

class Templates : public ProjectTest {
protected:
    KvEntity Base(const std::string& name) { return Make<KvEntity>(KvVorl::cBase, name); }
    static bool HasOwn(const KvRoot& e, JbSymbol attr) { return bool(e.GetEntityPtr()->ConstOwnAttribute(attr)); }

    // Looks for the settings first and makes them only when they are missing, so repeated calls
    // within a test reach the same entity.
    KvProjectSettings Settings() {
        JbEntityPtr found = manager.GetJbManager().Entity({KvVorl::projectSettings, KvVorl::empty});
        return found ? KvProjectSettings(found) : Make<KvProjectSettings>(KvVorl::projectSettings, "");
    }
};

} // namespace

TEST_F(Templates, TheMarkIsNeverInherited) {
    KvEntity t = Base("t");
    t.SetIsTemplate(true);
    KvEntity e = Base("e");
    e.SetTemplate(t);
    EXPECT_TRUE(t.GetIsTemplate());
    EXPECT_FALSE(e.GetIsTemplate());
    bool on = true;
    // Both bits are set beforehand to show that the call clears them: only inTemplate is left
    // afterwards.
    KvIMode mode(KvIMode::indirect | KvIMode::valid);
    EXPECT_FALSE(e.GetSemIsTemplate(on, &mode));
    EXPECT_EQ(mode.Word(), KvIMode::inTemplate) << "valid cleared; the template's attribute shows";

    e.SetIsTemplate(false);
    // Removing the only value leaves the attribute itself in place. The entity then has an own
    // mark without a value, which reads as no mark and leaves the caller's variable alone.
    e.RemoveValue(KvVorl::isTemplate, 0);
    ASSERT_TRUE(HasOwn(e, KvVorl::isTemplate));
    EXPECT_FALSE(e.GetIsTemplate(on)) << "an empty own mark";
    EXPECT_TRUE(on) << "unchanged";
    EXPECT_FALSE(e.GetIsTemplate());

    e.SetIsTemplate(false);
    // The result tells whether a mark is there and `on` tells its value, so an own mark of false
    // gives true with `on` set to false.
    EXPECT_TRUE(e.GetIsTemplate(on));
    EXPECT_FALSE(on);
    EXPECT_TRUE(e.GetSemIsTemplate(on, &mode));
    EXPECT_EQ(mode.Word(), KvIMode::valid);
}

TEST_F(Templates, GetSemTemplateFlags) {
    KvEntity t = Base("t");
    KvEntity e = Base("e");
    KvRoot out;
    // Starts with exactly the two bits that this getter leaves alone, unlike GetSemIsTemplate,
    // which rewrites both.
    KvIMode mode(KvIMode::indirect | KvIMode::inTemplate);
    EXPECT_FALSE(e.GetSemTemplate(out, &mode));
    EXPECT_EQ(mode.Word(), KvIMode::indirect | KvIMode::inTemplate) << "bits 4 and 8 are never touched";
    EXPECT_FALSE(out.GetEntityPtr());

    e.SetTemplate(t);
    mode = KvIMode();
    EXPECT_TRUE(e.GetSemTemplate(out, &mode));
    EXPECT_EQ(out, t);
    EXPECT_EQ(mode.Word(), KvIMode::valid);

    Settings().SetTuningSession(true);
    EXPECT_TRUE(e.GetSemTemplate(out, &mode));
    EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::readOnly) << "a tuning session locks the kind";
    // Cleared so that the readOnly bit checked last can come only from the final call. That call
    // finds no template and still reports the lock.
    mode = KvIMode();
    EXPECT_TRUE(e.GetSemTemplate(out, nullptr));
    EXPECT_FALSE(Base("plain").GetSemTemplate(out, &mode));
    EXPECT_EQ(mode.Word(), KvIMode::readOnly);
}

TEST_F(Templates, ChangingTheTemplateTakesAwayWhatItSupplies) {
    KvEntity t = Base("t");
    t.SetDescription("template text");
    t.SetInteger(KvVorl::byteSize, 4);
    // Both entities refer to the same scheme: an own attribute goes when the template has it too,
    // even if the values are equal.
    KvEntity scheme = Make<KvEntity>(KvVorl::mappingSchemeCBase, "1");
    t.SetEntity(KvVorl::mappingScheme, scheme.GetEntityPtr());
    t.SetIsTemplate(true);

    KvEntity e = Base("e");
    e.SetInteger(KvVorl::byteSize, 2);
    e.SetDescription("own text");
    e.SetEntity(KvVorl::mappingScheme, scheme.GetEntityPtr());
    // The template has no bitSize, so this value must survive the change.
    e.SetInteger(KvVorl::bitSize, 3);
    e.SetIsTemplate(false);

    EXPECT_TRUE(e.ChangeSemTemplate(t));
    KvRoot out;
    ASSERT_TRUE(e.GetTemplate(out));
    EXPECT_EQ(out, t);
    EXPECT_FALSE(HasOwn(e, KvVorl::byteSize));
    EXPECT_FALSE(HasOwn(e, KvVorl::description));
    EXPECT_FALSE(HasOwn(e, KvVorl::mappingScheme));
    EXPECT_EQ(e.GetInteger(KvVorl::byteSize), 4) << "the template's value shows";
    std::string text;
    EXPECT_TRUE(e.GetDescription(text));
    EXPECT_EQ(text, "template text");
    EXPECT_EQ(e.GetInteger(KvVorl::bitSize), 3) << "not supplied by the template";
    bool mark = true;
    EXPECT_TRUE(e.GetIsTemplate(mark)) << "the mark always stays";
    EXPECT_FALSE(mark);

    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::AttributesDeletedForTemplate});
    EXPECT_EQ(recorder.messages[0].significance, jbWarning);
    // The attribute mappingScheme appears here as "representation model". bitSize and the template
    // mark are absent from the text because they stay.
    EXPECT_EQ(recorder.messages[0].text, "cBase <|e|>: following attributes deleted because they are defined in the "
                                         "template: byteSize, description, representation model");
}

TEST_F(Templates, AnAttributeTheTemplatesKindLacksStays) {
    // Two steps up the chain there is a byteSize of 8, but the direct template is a conversion, a
    // kind without that attribute. So the entity keeps its own 2 and loses only the description.
    KvEntity grand = Base("grand");
    grand.SetInteger(KvVorl::byteSize, 8);
    KvEntity conversion = Make<KvEntity>(KvVorl::conversion, "c");
    conversion.SetTemplate(grand);
    conversion.SetDescription("conversion");
    KvEntity e = Base("e");
    e.SetInteger(KvVorl::byteSize, 2);
    e.SetDescription("own");
    EXPECT_TRUE(e.ChangeSemTemplate(conversion));
    EXPECT_EQ(e.GetInteger(KvVorl::byteSize), 2) << "a conversion has no byteSize, whatever its template has";
    EXPECT_FALSE(HasOwn(e, KvVorl::description));
    EXPECT_EQ(recorder.messages.back().text,
              "cBase <|e|>: following attributes deleted because they are defined in the template: description");
}

TEST_F(Templates, TheWarningsAnswerIsTheResult) {
    KvEntity t = Base("t");
    t.SetInteger(KvVorl::byteSize, 4);
    KvEntity e = Base("e");
    e.SetInteger(KvVorl::byteSize, 2);
    // Sets what the recorder answers to a message. ChangeSemTemplate passes this on as its result,
    // so false here does not mean that the template was left unchanged.
    recorder.answer = jbError;
    EXPECT_FALSE(e.ChangeSemTemplate(t));
    EXPECT_EQ(e.GetInteger(KvVorl::byteSize), 4) << "the change is made all the same";

    KvEntity quiet = Base("quiet");
    quiet.SetInteger(KvVorl::bitSize, 1);
    // Drops the warning of the first change; otherwise the check for no messages would fail on it.
    recorder.Clear();
    EXPECT_TRUE(quiet.ChangeSemTemplate(t)) << "nothing taken away, no warning";
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(Templates, AnEmptyHandleClearsTheTemplate) {
    KvEntity t = Base("t");
    t.SetInteger(KvVorl::byteSize, 4);
    KvEntity e = Base("e");
    e.SetTemplate(t);
    // Set after the template, so the entity holds its own 2 over the inherited 4. Clearing the
    // template supplies nothing in its place, and the 2 stays.
    e.SetInteger(KvVorl::byteSize, 2);
    EXPECT_TRUE(e.ChangeSemTemplate(KvRoot()));
    KvRoot out;
    EXPECT_FALSE(e.GetTemplate(out));
    EXPECT_EQ(e.GetInteger(KvVorl::byteSize), 2);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(Templates, ATemplateTheDatabaseRefusesChangesNothing) {
    KvEntity a = Base("a");
    KvEntity b = Base("b");
    KvEntity c = Base("c");
    // Builds the chain c to b to a. Giving a the template c would close it into a circle.
    b.SetTemplate(a);
    c.SetTemplate(b);
    // The entities a, c and removed all have a byteSize, so if own attributes were deleted before
    // the template is refused, a would lose its value and HasOwn below would fail.
    a.SetInteger(KvVorl::byteSize, 1);
    c.SetInteger(KvVorl::byteSize, 3);
    KvEntity removed = Base("removed");
    removed.SetInteger(KvVorl::byteSize, 5);
    KvEntity holder = Make<KvEntity>(KvVorl::muxGroup, "holder");
    JbEntityPtr embedded =
        holder.GetEntityPtr()->Attribute(KvVorl::memberList)->AddEmbedded(kvAppend, {KvVorl::path, KvVorl::null});
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cBase, S("removed")}));

    const struct {
        const char* name;
        KvRoot templ;
    } cases[] = {{"itself", a}, {"leads back", c}, {"removed", removed}, {"embedded", KvRoot(embedded, true)}};
    for (const auto& [name, templ] : cases) {
        EXPECT_FALSE(a.ChangeSemTemplate(templ)) << name;
        EXPECT_TRUE(HasOwn(a, KvVorl::byteSize)) << name;
        KvRoot out;
        EXPECT_FALSE(a.GetTemplate(out)) << name;
    }
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    // The plain setter raises an exception for the same circle that ChangeSemTemplate answers with
    // false.
    EXPECT_THROW_PTR(a.SetTemplate(c), JbSchemaException);
}
