/*
 * Exercises the text, list and interface data accessors of a project info entity, together with
 * the check that its texts are literals or string defines. Values are written through the info
 * handle, or through a template that it refers to, and read back in a plain form and a semantic
 * one; the semantic form also looks through a define to its text. The checks work on the same
 * entity through a derived handle and report to the shared recorder, whose answer must be set
 * before the check that is to be refused or accepted. Flag words passed along show whether a value
 * was found and whether it came from the template.
 */
#include "support/project.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include <functional>

using namespace vorltest;

namespace {

// The check of one info text is a step of the entity check; it is reached here through a derived handle.
struct CheckedInfo : KvProjectInfo {
    using KvProjectInfo::CheckProjectInfoString;
    using KvProjectInfo::KvProjectInfo;
};

} // namespace

class ProjectInfo : public ProjectTest {
protected:
    KvProjectInfo info;

    // The base set-up has to run first, because the manager is used right after it. An info that
    // the project already holds is reused, and one is created only when the lookup fails, so the
    // tests work on a single entity either way.
    void SetUp() override {
        ProjectTest::SetUp();
        if (!manager.GetProjectInfo(info))
            info = Make<KvProjectInfo>(KvVorl::projectInfo, "");
    }
    // Builds a define whose value is an embedded object of the given kind. Only valString takes
    // the text; for another kind the number 7 is stored and text is not read, which is why a
    // caller may pass nullptr there.
    KvCDefine Define(const char* name, JbSymbol valueKind, const char* text) {
        KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, name);
        JbEntityPtr value =
            define.GetEntityPtr()->Attribute(KvVorl::value)->AddEmbedded(kvAppend, {valueKind, KvVorl::null});
        if (valueKind == KvVorl::valString)
            value->Attribute(KvVorl::value)->SetString(0, text);
        else
            value->Attribute(KvVorl::value)->SetLong(0, 7);
        return define;
    }
};

TEST_F(ProjectInfo, EveryInfoTextHoldsALiteralOrADefine) {
    // One row per attribute ties together the accessors that belong to it, so the loop below can
    // put them all through the same sequence. A new text attribute needs only a new row. The
    // lambdas capture by reference and must not outlive this test.
    struct Text {
        JbSymbol attr;
        std::function<void(const std::string&)> setText;
        std::function<void(const KvCDefine&)> setDefine;
        std::function<bool(std::string&)> get, getSem;
        std::function<bool()> isDefine;
    };
    KvProjectInfo& i = info;
    const Text texts[] = {
        {KvVorl::name, [&](auto& t) { i.SetName(t); }, [&](auto& d) { i.SetName(d); },
         [&](auto& t) { return i.GetName(t); }, [&](auto& t) { return i.GetSemName(t); },
         [&] { return i.IsCDefineName(); }},
        {KvVorl::longName, [&](auto& t) { i.SetLongName(t); }, [&](auto& d) { i.SetLongName(d); },
         [&](auto& t) { return i.GetLongName(t); }, [&](auto& t) { return i.GetSemLongName(t); },
         [&] { return i.IsCDefineLongName(); }},
        {KvVorl::ecu, [&](auto& t) { i.SetEcu(t); }, [&](auto& d) { i.SetEcu(d); },
         [&](auto& t) { return i.GetEcu(t); }, [&](auto& t) { return i.GetSemEcu(t); },
         [&] { return i.IsCDefineEcu(); }},
        {KvVorl::projectNumber, [&](auto& t) { i.SetProjectNumber(t); }, [&](auto& d) { i.SetProjectNumber(d); },
         [&](auto& t) { return i.GetProjectNumber(t); }, [&](auto& t) { return i.GetSemProjectNumber(t); },
         [&] { return i.IsCDefineProjectNumber(); }},
        {KvVorl::projectStatus, [&](auto& t) { i.SetProjectStatus(t); }, [&](auto& d) { i.SetProjectStatus(d); },
         [&](auto& t) { return i.GetProjectStatus(t); }, [&](auto& t) { return i.GetSemProjectStatus(t); },
         [&] { return i.IsCDefineProjectStatus(); }},
        {KvVorl::versionStructure, [&](auto& t) { i.SetVersionStructure(t); },
         [&](auto& d) { i.SetVersionStructure(d); }, [&](auto& t) { return i.GetVersionStructure(t); },
         [&](auto& t) { return i.GetSemVersionStructure(t); }, [&] { return i.IsCDefineVersionStructure(); }},
        {KvVorl::versionSerial, [&](auto& t) { i.SetVersionSerial(t); }, [&](auto& d) { i.SetVersionSerial(d); },
         [&](auto& t) { return i.GetVersionSerial(t); }, [&](auto& t) { return i.GetSemVersionSerial(t); },
         [&] { return i.IsCDefineVersionSerial(); }},
        {KvVorl::variant, [&](auto& t) { i.SetVariant(t); }, [&](auto& d) { i.SetVariant(d); },
         [&](auto& t) { return i.GetVariant(t); }, [&](auto& t) { return i.GetSemVariant(t); },
         [&] { return i.IsCDefineVariant(); }},
        {KvVorl::versionStatus, [&](auto& t) { i.SetVersionStatus(t); }, [&](auto& d) { i.SetVersionStatus(d); },
         [&](auto& t) { return i.GetVersionStatus(t); }, [&](auto& t) { return i.GetSemVersionStatus(t); },
         [&] { return i.IsCDefineVersionStatus(); }},
        {KvVorl::customer, [&](auto& t) { i.SetCustomer(t); }, [&](auto& d) { i.SetCustomer(d); },
         [&](auto& t) { return i.GetCustomer(t); }, [&](auto& t) { return i.GetSemCustomer(t); },
         [&] { return i.IsCDefineCustomer(); }},
    };
    KvCDefine define = Define("VERSION", KvVorl::valString, "from the define");
    for (const Text& t : texts) {
        const std::string name = t.attr.Str();
        std::string text = "unchanged";
        // Before the first write both reads must fail and leave the output as it was. The
        // attribute must still be missing afterwards, since creating it on a read would change the
        // project.
        EXPECT_FALSE(t.get(text)) << name;
        EXPECT_FALSE(t.getSem(text)) << name;
        EXPECT_EQ(text, "unchanged") << name;
        EXPECT_FALSE(info.GetEntityPtr()->ConstOwnAttribute(t.attr)) << name << ": reading writes nothing";

        t.setText("literal " + name);
        EXPECT_TRUE(t.get(text)) << name;
        EXPECT_EQ(text, "literal " + name);
        EXPECT_FALSE(t.isDefine()) << name;

        // Setting a define replaces the literal stored just before. The plain read now fails,
        // while the semantic read follows the reference and delivers the text held by the define.
        t.setDefine(define);
        EXPECT_FALSE(t.get(text)) << name << ": the plain read takes literals only";
        EXPECT_TRUE(t.isDefine()) << name;
        EXPECT_TRUE(t.getSem(text)) << name;
        EXPECT_EQ(text, "from the define") << name;

        // Going back to a literal must not append: a size of 2 would mean that the reference had
        // stayed beside the new text.
        t.setText("again");
        EXPECT_EQ(info.GetSize(t.attr), 1u) << name << ": the literal replaces the reference";
        EXPECT_FALSE(t.isDefine()) << name;
        EXPECT_TRUE(t.getSem(text)) << name;
        EXPECT_EQ(text, "again") << name;
    }
    // With a define handle as output, the same getter returns the reference itself instead of its
    // text.
    KvCDefine out;
    info.SetEcu(define);
    ASSERT_TRUE(info.GetEcu(out));
    EXPECT_EQ(out, define);
}

TEST_F(ProjectInfo, ADefineWithoutTextGivesNoValueAndFailsTheCheck) {
    // The define carries the number 7, so the reference is present but has no text to give.
    // IsCDefineName looks at the reference alone and stays true, whereas the semantic read fails
    // without touching its output.
    KvCDefine number = Define("N", KvVorl::valInt, nullptr);
    info.SetName(number);
    std::string text = "unchanged";
    EXPECT_FALSE(info.GetSemName(text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_TRUE(info.IsCDefineName());

    // The derived handle wraps the same entity, so the check sees what was set through info.
    CheckedInfo checked(info.GetEntityPtr());
    KvINames names;
    recorder.answer = jbError;
    EXPECT_FALSE(checked.CheckProjectInfoString(KvVorl::name, names, "project info"));
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::InfoNotString});
    EXPECT_EQ(recorder.messages[0].text,
              "projectInfo <||>: project info attribute name has a value that is not a string or string define");
    EXPECT_TRUE(names.Find(KvVorl::name));
}

TEST_F(ProjectInfo, TheCheckReportsAnAttributeOnceAndNamesItOnlyWhenRefused) {
    CheckedInfo checked(info.GetEntityPtr());
    KvINames names;
    EXPECT_TRUE(checked.CheckProjectInfoString(KvVorl::customer, names, "I")) << "absent";
    // One literal and one define with a text are both acceptable, and an absent attribute was
    // accepted just above, so no message may have been recorded up to here.
    info.AddDesVersion("1.0");
    info.AddDesVersion(Define("V", KvVorl::valString, "2.0"));
    EXPECT_TRUE(checked.CheckProjectInfoString(KvVorl::desVersion, names, "I"));
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();

    // Two embedded objects of a kind that is no text bring the list to four values, two of them
    // unacceptable. A single message is still expected, because the check reports per attribute
    // and not per value.
    for (int i = 0; i < 2; ++i)
        info.GetEntityPtr()->Attribute(KvVorl::desVersion)->AddEmbedded(kvAppend, {KvVorl::integer, KvVorl::null});
    // The answer decides what follows from the same finding: -1 lets the check pass and leaves
    // names empty, while jbError makes it fail and adds the attribute to names.
    recorder.answer = -1;
    EXPECT_TRUE(checked.CheckProjectInfoString(KvVorl::desVersion, names, "I")) << "accepted";
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::InfoNotString}) << "once for the attribute";
    EXPECT_EQ(names.Size(), 0u);
    recorder.answer = jbError;
    EXPECT_FALSE(checked.CheckProjectInfoString(KvVorl::desVersion, names, "I"));
    EXPECT_EQ(names.Size(), 1u);
}

TEST_F(ProjectInfo, DescriptionVersionsAreAListOfBothKinds) {
    KvCDefine define = Define("V", KvVorl::valString, "from define");
    info.AddDesVersion("a");
    info.AddDesVersion(define);
    // Inserting at position 0 moves the others up, giving first, a, define. The plain text read
    // therefore fails at index 2, where the reference now is, and the semantic read fails only at
    // index 3, past the end.
    info.AddDesVersion("first", 0);
    EXPECT_EQ(info.GetDesVersionSize(), 3u);
    std::string text;
    ASSERT_TRUE(info.GetDesVersion(text, 0));
    EXPECT_EQ(text, "first");
    ASSERT_TRUE(info.GetDesVersion(text, 1));
    EXPECT_EQ(text, "a");
    EXPECT_FALSE(info.GetDesVersion(text, 2));
    EXPECT_TRUE(info.IsCDefineDesVersion(2));
    ASSERT_TRUE(info.GetSemDesVersion(text, 2));
    EXPECT_EQ(text, "from define");
    KvCDefine out;
    ASSERT_TRUE(info.GetDesVersion(out, 2));
    EXPECT_EQ(out, define);
    EXPECT_FALSE(info.GetSemDesVersion(text, 3));

    // Setting at an existing position replaces the value there and keeps the length: first, a,
    // define becomes define, b, define.
    info.SetDesVersion("b", 1);
    info.SetDesVersion(define, 0);
    EXPECT_EQ(info.GetDesVersionSize(), 3u);
    EXPECT_TRUE(info.IsCDefineDesVersion(0));
    ASSERT_TRUE(info.GetDesVersion(text, 1));
    EXPECT_EQ(text, "b");
    KvIMode mode;
    EXPECT_EQ(info.GetSemDesVersionSize(&mode), 3u);
    EXPECT_EQ(mode.Word(), KvIMode::valid);
}

TEST_F(ProjectInfo, TheModesTellWhereAValueCameFrom) {
    KvProjectInfo templ = Make<KvProjectInfo>(KvVorl::projectInfo, "template");
    info.SetTemplate(templ);
    // The word starts with bits that must not survive. This query clears the whole word even when
    // its answer is false, unlike the import getters further down.
    KvIMode mode(KvIMode::indirect | 64);
    EXPECT_FALSE(info.IsCDefineName(&mode));
    EXPECT_EQ(mode.Word(), 0) << "filled anew";

    templ.SetName(Define("D", KvVorl::valString, "t"));
    EXPECT_TRUE(info.IsCDefineName(&mode));
    EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::inTemplate);
    // An own literal hides the define of the template. The question is whether the name is a
    // define, so the answer is false and the word stays 0 although a name exists.
    info.SetName("own");
    EXPECT_FALSE(info.IsCDefineName(&mode));
    EXPECT_EQ(mode.Word(), 0);
    // The protected test for a literal text, which derived classes may use.
    struct Derived : KvProjectInfo {
        using KvProjectInfo::IsProjectInfoString;
        using KvProjectInfo::KvProjectInfo;
    };
    EXPECT_TRUE(Derived(info.GetEntityPtr(), true).IsProjectInfoString(KvVorl::name, 0, &mode));
    EXPECT_TRUE(mode.IsValid());
    EXPECT_FALSE(Derived(info.GetEntityPtr(), true).IsProjectInfoString(KvVorl::name, 1, &mode))
        << "there is no second value";
    EXPECT_FALSE(mode.IsValid());
    EXPECT_FALSE(Derived(templ.GetEntityPtr(), true).IsProjectInfoString(KvVorl::name, 0, &mode))
        << "the template's name is a define";

    std::string file;
    // The import getters change only their own flags in the caller's word. Bit 64 therefore passes
    // through each call below, while valid and inTemplate follow the value found.
    mode = KvIMode(64);
    EXPECT_FALSE(info.GetSemIeeeImportFile(file, &mode));
    EXPECT_EQ(mode.Word(), 64) << "other bits stay, valid is cleared";
    templ.SetIeeeImportFile("x.a2l");
    EXPECT_TRUE(info.GetSemIeeeImportFile(file, &mode));
    EXPECT_EQ(file, "x.a2l");
    EXPECT_EQ(mode.Word(), 64 | KvIMode::valid | KvIMode::inTemplate);
    // The word still carries inTemplate from the previous call. As the time is set on the info
    // itself, that bit has to be cleared again, leaving 64 and valid.
    info.SetIeeeImportTime("noon");
    EXPECT_TRUE(info.GetSemIeeeImportTime(file, &mode));
    EXPECT_EQ(file, "noon");
    EXPECT_EQ(mode.Word(), 64 | KvIMode::valid);
    // Neither the info nor its template has a version here, so the size is 0 and valid is taken
    // out of the word.
    EXPECT_EQ(info.GetSemDesVersionSize(&mode), 0u);
    EXPECT_EQ(mode.Word(), 64);
}

TEST_F(ProjectInfo, TheInterfaceDataOfTheWholeProject) {
    // The form with an output argument only reads and fails while the attribute is missing.
    KvAttributeArrayEmbedded<KvIfDataProxy> data;
    EXPECT_FALSE(info.GetIfData(data));
    EXPECT_FALSE(info.GetEntityPtr()->ConstOwnAttribute(KvVorl::ifData)) << "reading writes nothing";
    // The form without an argument gives a list that can be written to, and adding to it brings
    // the attribute into being. The reading form then succeeds, but hands out a read-only list
    // showing the same proxy.
    KvIfDataProxy proxy = info.GetIfData().Add();
    ASSERT_TRUE(proxy.IsValid());
    EXPECT_EQ(proxy.TypeName(), KvVorl::ifDataProxy);
    ASSERT_TRUE(info.GetIfData(data));
    EXPECT_TRUE(data.IsReadOnly());
    EXPECT_EQ(data.Size(), 1u);
    EXPECT_EQ(data.Get(0), proxy);
}
