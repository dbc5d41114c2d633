/*
 * Builds defines in a test project, runs their check and compares the answer, the reported message
 * ids and the blamed attributes with what each case expects. The fixture's Check empties the
 * recorder and the name list before it runs, so a test reads the results of its last run alone.
 * What the recorder answers to a finding is shared state that stays until a test sets it again:
 * jbError makes a warning or error fail the check, jbInformation accepts it. The table test takes
 * each define through a refused run, an accepted run and, where there is a finding, a repair; the
 * other tests set up one situation each.
 */
#include "support/project.h"
#include "vorl/cal.h"
#include "vorl/cdesc.h"
#include "vorl/check.h"

#include <functional>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;

class DefineCheck : public ProjectTest {
protected:
    KvCDefine Define(const std::string& name) { return Make<KvCDefine>(KvVorl::cDefine, name); }
    // The recorder's answer is not touched here, so a test picks it beforehand and it holds for
    // later calls too. `names` is kept as a member for Blamed to read afterwards.
    bool Check(KvCDefine& define, bool repair = false, std::int32_t level = kvCheckBasic) {
        recorder.Clear();
        names = KvINames();
        return define.CheckVirtual(level, names, KvICheckOptions(repair), "");
    }
    // Searches the names left by the last Check; before a first Check the list is empty and the
    // answer is false.
    bool Blamed(JbSymbol attribute) const {
        for (std::uint32_t pos = 0; pos < names.Size(); ++pos)
            if (names.Get(pos) == attribute)
                return true;
        return false;
    }
    // The getter runs first and fills `on`, then both its answer and the value must be true. A
    // flag that is absent and one that is stored as false therefore look the same.
    static bool Flag(const KvCDefine& define, bool (KvCDefine::*getter)(bool&) const) {
        bool on = false;
        return (define.*getter)(on) && on;
    }
    // The getter's answer is ignored, so a define without a text yields whatever the getter left,
    // starting from an empty string.
    static std::string Text(const KvCDefine& define) {
        std::string text;
        define.GetStringValue(text);
        return text;
    }

    KvINames names;
};

struct Case {
    const char* what;
    std::function<void(KvCDefine&)> make;
    // Expected of the check without repair, in the order of the reports; empty means that the
    // define passes.
    Ids ids;
    const char* suffix; // in the repair's message; a repair with a suffix mends the finding
};

} // namespace

TEST_F(DefineCheck, TheValueAndItsFlagsAreChecked) {
    const std::vector<Case> cases = {
        {"no value", [](KvCDefine&) {}, {2026}, ""},
        {"integer", [](KvCDefine& d) { d.SetIntValue(3); }, {}, ""},
        {"hexadecimal integer",
         [](KvCDefine& d) {
             d.SetIntValue(3);
             d.SetDisplayIntValueInHex(true);
         },
         {},
         ""},
        {"integer of two numbers",
         [](KvCDefine& d) {
             d.SetIntValue(3);
             // The second entry makes the value a list of 3 and 4, where an integer define takes a
             // single number.
             d.GetVal().AddInteger(KvVorl::value, 4);
         },
         {2027},
         ""},
        {"integer as character",
         [](KvCDefine& d) {
             d.SetIntValue(3);
             // The character flag belongs to a string and the hexadecimal flag to an integer, so
             // either one on the other kind of value draws 2404.
             d.SetDisplayStringValueAsChar(true);
         },
         {2404},
         "-> invalid flags removed!"},
        {"real in hexadecimal",
         [](KvCDefine& d) {
             d.SetRealValue(1.5);
             d.SetDisplayIntValueInHex(true);
         },
         {2404},
         "-> invalid flags removed!"},
        {"real without number", [](KvCDefine& d) { d.SetVal(KvVorl::valReal); }, {2027}, ""},
        {"string in hexadecimal",
         [](KvCDefine& d) {
             d.SetStringValue("on");
             d.SetDisplayIntValueInHex(true);
         },
         {2404},
         "-> invalid flags removed!"},
        {"string of two characters as character",
         [](KvCDefine& d) {
             d.SetStringValue("AB");
             d.SetDisplayStringValueAsChar(true);
         },
         {2027},
         "-> cut to one character"},
        {"empty string as character",
         [](KvCDefine& d) {
             d.SetStringValue("");
             d.SetDisplayStringValueAsChar(true);
         },
         {2027},
         ""},
        {"string as tokens",
         [](KvCDefine& d) {
             d.SetStringValue("a b");
             d.SetDisplayStringValueAsTokenString(true);
         },
         {},
         ""},
        {"expression as tokens",
         [](KvCDefine& d) {
             ASSERT_TRUE(d.GetExpressionValue().SetExpression("1 + 2"));
             d.SetDisplayStringValueAsTokenString(true);
         },
         {2404},
         "-> invalid flags removed!"},
        {"array", [](KvCDefine& d) { d.SetVal(KvVorl::valArray); }, {2029}, ""},
    };
    // Gives each row a define of its own, D0, D1 and so on, so that no row sees what an earlier
    // one stored.
    int n = 0;
    for (const Case& c : cases) {
        KvCDefine define = Define("D" + std::to_string(n++));
        c.make(define);
        recorder.answer = jbError;
        EXPECT_EQ(Check(define), c.ids.empty()) << c.what;
        EXPECT_EQ(recorder.Ids(), c.ids) << c.what << "\n" << recorder.All();
        EXPECT_EQ(Blamed(KvVorl::value), !c.ids.empty()) << c.what;

        // The same define is checked again with its findings accepted, so the answer must now be
        // true for every row.
        recorder.answer = jbInformation;
        EXPECT_TRUE(Check(define)) << "accepted: " << c.what;
        if (c.ids.empty())
            continue;
        Check(define, true);
        ASSERT_FALSE(recorder.messages.empty()) << c.what;
        // An empty suffix is found in any text, so for rows without one this line asks only that a
        // first message exists.
        EXPECT_NE(recorder.messages[0].text.find(c.suffix), std::string::npos) << recorder.messages[0].text;
        // Checks again without repair: "AB" as a character, for example, was cut to "A" and must
        // now draw nothing. Rows without a suffix still have their finding and are left out.
        if (*c.suffix) {
            Check(define);
            EXPECT_TRUE(recorder.Ids().empty()) << "after the repair: " << c.what << "\n" << recorder.All();
        }
    }
}

TEST_F(DefineCheck, ARepairTurnsOffTheFlagsThatDoNotFitAndCutsTheCharacter) {
    KvCDefine real = Define("REAL");
    real.SetRealValue(2.5);
    real.SetDisplayIntValueInHex(true);
    real.SetDisplayStringValueAsChar(true);
    real.SetDisplayStringValueAsTokenString(true);
    Check(real, true);
    EXPECT_EQ(recorder.Ids(), Ids{2404}) << "one warning for all the flags";
    EXPECT_FALSE(Flag(real, &KvCDefine::GetDisplayIntValueInHex));
    EXPECT_FALSE(Flag(real, &KvCDefine::GetDisplayStringValueAsChar));
    EXPECT_FALSE(Flag(real, &KvCDefine::GetDisplayStringValueAsTokenString));

    KvCDefine text = Define("TEXT");
    text.SetStringValue("XYZ");
    text.SetDisplayIntValueInHex(true);
    text.SetDisplayStringValueAsChar(true);
    // The two findings are handled in one run: the hexadecimal flag goes with 2404, and the
    // character flag stays and then shortens "XYZ" to "X" with 2027.
    Check(text, true);
    EXPECT_EQ(recorder.Ids(), (Ids{2404, 2027}));
    EXPECT_FALSE(Flag(text, &KvCDefine::GetDisplayIntValueInHex));
    EXPECT_TRUE(Flag(text, &KvCDefine::GetDisplayStringValueAsChar)) << "the character flag fits a string";
    EXPECT_EQ(Text(text), "X");
}

TEST_F(DefineCheck, ARepairOfAValueSeenThroughTheTemplateLeavesTheTemplateAlone) {
    KvCDefine model = Define("MODEL");
    model.SetStringValue("AB");
    KvCDefine copy = Define("COPY");
    copy.SetTemplate(model);
    // The copy has no text of its own and reads "AB" from the model. The flag makes that one
    // character too long, and the repair has to store "A" at the copy.
    copy.SetDisplayStringValueAsChar(true);
    Check(copy, true);
    EXPECT_EQ(recorder.Ids(), Ids{2027});
    EXPECT_EQ(Text(copy), "A");
    EXPECT_EQ(Text(model), "AB");
}

TEST_F(DefineCheck, ANameThatIsNoCIdentifierFails) {
    KvCDefine define = Define("2FAST");
    // A valid value keeps the name, which starts with a digit, as the only thing to report.
    define.SetIntValue(1);
    recorder.answer = jbError;
    EXPECT_FALSE(Check(define));
    EXPECT_EQ(recorder.Ids(), Ids{2096});
    EXPECT_TRUE(Blamed(KvVorl::name));
    EXPECT_FALSE(Blamed(KvVorl::value));
}

TEST_F(DefineCheck, TheSourceSectionsAreCheckedOnlyWhenTheRestPassed) {
    KvCDefine define = Define("LIMIT");
    define.GetSourceSections(KvVorl::defFile); // an empty container, a notice
    recorder.answer = jbError;
    EXPECT_FALSE(Check(define));
    EXPECT_EQ(recorder.Ids(), Ids{2026}) << "no value: the sections are not looked at";

    define.SetIntValue(1);
    // The recorder still answers jbError, yet the check passes: the empty container is a notice,
    // which does not fail it.
    EXPECT_TRUE(Check(define));
    EXPECT_EQ(recorder.Ids(), Ids{2286});
    EXPECT_TRUE(Check(define, false, kvCheckLimits));
    EXPECT_TRUE(recorder.Ids().empty()) << "neither level bit 0 nor 2: no section check";

    KvSourceSection top = Make<KvSourceSection>(KvVorl::sourceSection, "top");
    define.GetSourceSections(KvVorl::defFile).Add(top);
    // Adding the same section a second time is what 2284 reports; one entry alone would be no
    // duplicate.
    define.GetSourceSections(KvVorl::defFile).Add(top);
    EXPECT_FALSE(Check(define, false, kvCheckDependents));
    EXPECT_EQ(recorder.Ids(), Ids{2284});
}
