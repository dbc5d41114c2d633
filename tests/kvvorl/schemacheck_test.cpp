/*
 * Exercises how the library turns findings about project entities into text, messages and
 * verdicts. The entity checks walk attributes, fill a list of offending names and send messages
 * through the project's manager to a recorder, whose preset answer stands for the user's reply and
 * decides whether a finding fails the check. The formula tests put an error sink between that same
 * recorder and the caller, so message text, reply handling and error count can be observed
 * separately. Since recorder and name list gather entries until they are emptied, tests that check
 * twice clear them in between, or else compare only what is still meaningful.
 */
#include "support/project.h"
#include "vorl/errorfunction.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include <limits>
#include <string>
#include <tuple>
#include <vector>

using namespace vorltest;

TEST(FormatValue, IntegersInHexadecimalRealsWithFifteenDigits) {
    // The flag selects the real form. The integer form cuts the fraction off towards zero and
    // writes the sign apart from the magnitude, which is why -0.5 gives "-0" and 7.9 gives "0x7".
    // Values outside the 32-bit range are clamped, not wrapped: 1e10 ends at 0xffffffff and -1e10
    // at -0x80000000. NaN has no integer value and reads as 0.
    const std::tuple<double, bool, const char*> cases[] = {
        {0.0, false, "0"},
        {255.0, false, "0xff"},
        {-255.0, false, "-0xff"},
        {-0.5, false, "-0"},
        {7.9, false, "0x7"},
        {-2147483648.0, false, "-0x80000000"},
        {1e10, false, "0xffffffff"},
        {4294967295.0, false, "0xffffffff"},
        {-1e10, false, "-0x80000000"},
        {std::numeric_limits<double>::quiet_NaN(), false, "0"},
        {0.1, true, "0.1"},
        {1.0 / 3.0, true, "0.333333333333333"},
        {1e20, true, "1e+20"},
        {-2.5, true, "-2.5"},
    };
    for (const auto& [value, real, text] : cases)
        EXPECT_EQ(KvVorl::FormatValue(value, real), text) << value << (real ? " real" : " integer");
    // The two named functions each fix one form, so the same 16.0 comes out as "0x10" from one and
    // as "16" from the other.
    EXPECT_EQ(KvVorl::FormatHexValue(16.0), "0x10");
    EXPECT_EQ(KvVorl::FormatRealValue(16.0), "16");
}

TEST(KindDisplayWord, AFewKindsHaveWordsOfTheirOwn) {
    EXPECT_EQ(KvVorl::GetKindDisplayWord(KvVorl::mappingScheme), "representation model");
    EXPECT_EQ(KvVorl::GetKindDisplayWord(KvVorl::calFunction), "function");
    EXPECT_EQ(KvVorl::GetKindDisplayWord(KvVorl::calGroup), "group");
    EXPECT_EQ(KvVorl::GetKindDisplayWord(KvVorl::calComponent), "component");
    EXPECT_EQ(KvVorl::GetKindDisplayWord(KvVorl::mappingSchemeMap), "mappingSchemeMap") << "exact symbols only";
    EXPECT_EQ(KvVorl::GetKindDisplayWord(KvVorl::cylinderCount), "cylinderCount");
}

namespace {

// Copies the list in its own order and keeps repeats, so that one comparison covers which names
// were added, how often and in what sequence.
std::vector<JbSymbol> All(const KvINames& names) {
    std::vector<JbSymbol> out;
    for (std::uint32_t i = 0; i < names.Size(); ++i)
        out.push_back(names.Get(i));
    return out;
}

} // namespace

// A RIX protocol must have at least one cylinder count; nothing else in it is required.
class SchemaConsistency : public ProjectTest {
protected:
    KvEntity protocol;
    KvINames names;

    void SetUp() override {
        ProjectTest::SetUp();
        protocol = Make<KvEntity>(KvVorl::rixProtocol, "p");
    }

    // Nests a further protocol inside the first one. The check of the parent therefore reaches it,
    // and its messages carry the whole path from parent to child.
    KvEntity Child(const char* name) {
        return KvEntity(protocol.GetEntityPtr()->AddEntity({KvVorl::rixProtocol, S(name)}));
    }
};

TEST_F(SchemaConsistency, AMissingAttributeHereAndBelowIsReportedUnderTheParentsName) {
    KvEntity child = Child("c");
    // With this answer each reported finding is refused. Parent and child both lack the attribute,
    // so its name is listed twice: the list does not merge equal names, and the parent's finding
    // comes before the child's.
    recorder.answer = jbError;
    EXPECT_FALSE(protocol.CheckSchemaConsistency(names, "Name", true));
    EXPECT_EQ(All(names), (std::vector<JbSymbol>{KvVorl::cylinderCount, KvVorl::cylinderCount}));
    ASSERT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::TooFewValues, Msg::TooFewValues}));
    EXPECT_EQ(recorder.messages[0].text,
              "rixProtocol <|p|>: Name attribute 'cylinderCount' must have at least 1 values (has only 0)");
    EXPECT_EQ(recorder.messages[1].text,
              "rixProtocol <|p|>.rixProtocol <|c|>: Name attribute 'cylinderCount' must have at least 1 values (has "
              "only 0)");
}

TEST_F(SchemaConsistency, TheAnswersDecideAndSilenceStillFails) {
    // The answer -1 accepts a finding. The name is still added to the list, so a filled list does
    // not by itself mean that the check failed; the return value has to be looked at as well.
    recorder.answer = -1;
    EXPECT_TRUE(protocol.CheckSchemaConsistency(names, "Name", true)) << "accepted findings do not fail";
    EXPECT_EQ(names.Size(), 1u);
    recorder.Clear();
    names.Reset();
    // The last argument turns messages off. Nobody is asked then, so nobody can accept the
    // finding, and it fails the check although the recorder would still answer -1.
    EXPECT_FALSE(protocol.CheckSchemaConsistency(names, "Name", false));
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(All(names), std::vector<JbSymbol>{KvVorl::cylinderCount});
}

TEST_F(SchemaConsistency, AnEmptyAttributeCountsItsValuesAndATemplatesValuesCount) {
    protocol.GetEntityPtr()->Attribute(KvVorl::cylinderCount);
    recorder.answer = jbError;
    EXPECT_FALSE(protocol.CheckSchemaConsistency(names, "N", true));
    EXPECT_EQ(recorder.messages.back().text,
              "rixProtocol <|p|>: N attribute 'cylinderCount' must have at least 1 values (has only 0)");

    // The empty attribute has to go before the template is set. With nothing of its own left on
    // the protocol, the one value that satisfies the minimum can only come from the template.
    protocol.GetEntityPtr()->RemoveAttribute(KvVorl::cylinderCount);
    KvEntity templ = Make<KvEntity>(KvVorl::rixProtocol, "t");
    templ.GetEntityPtr()->Attribute(KvVorl::cylinderCount)->AddEmbedded(kvAppend, {KvVorl::integer, KvVorl::null});
    protocol.SetTemplate(templ);
    recorder.Clear();
    names.Reset();
    EXPECT_TRUE(protocol.CheckSchemaConsistency(names, "N", true)) << recorder.All();
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(names.Size(), 0u);
    EXPECT_FALSE(protocol.GetEntityPtr()->ConstOwnAttribute(KvVorl::cylinderCount)) << "the check writes nothing";
}

// The database's own test of the attribute decides: too few values, too many, or one of a kind the attribute does
// not take. The message is the one of a shortfall, with the count the attribute has.
TEST_F(SchemaConsistency, TooManyValuesOrOneOfAnotherKindFailLikeTooFew) {
    KvEntity cdf = Make<KvEntity>(KvVorl::cdf, "c");
    struct Case {
        std::vector<const char*> keys;
        const char* text; // of the one message; none when null
    };
    for (const Case& c : {Case{{"k"}, nullptr}, Case{{}, "N attribute 'key' must have at least 1 values (has only 0)"},
                          Case{{"k", "k2"}, "N attribute 'key' must have at least 1 values (has only 2)"}}) {
        // Each round appends one more entry to the same distribution but checks just the new
        // entry, so the entries of earlier rounds, faulty ones included, cannot influence the
        // result.
        JbEntityPtr entry =
            cdf.GetEntityPtr()->Attribute(KvVorl::attr)->AddEmbedded(kvAppend, {KvVorl::cdfAttr, KvVorl::null});
        // The value is filled in so that the key remains the only attribute of the entry that can
        // cause a finding.
        entry->Attribute(KvVorl::value)->AddString(kvAppend, "v");
        for (const char* key : c.keys)
            entry->Attribute(KvVorl::key)->AddString(kvAppend, key);
        recorder.Clear();
        names.Reset();
        recorder.answer = jbError;
        // The expected verdict follows from the text: a case without a text must pass. With two
        // keys the attribute exceeds its limit, and the shared wording then reads "at least 1
        // values (has only 2)".
        EXPECT_EQ(KvRoot(entry, true).CheckSchemaConsistency(names, "N", true), c.text == nullptr) << c.keys.size();
        if (c.text) {
            ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::TooFewValues}) << recorder.All();
            EXPECT_NE(recorder.messages[0].text.find(c.text), std::string::npos) << recorder.All();
            EXPECT_EQ(All(names), std::vector<JbSymbol>{KvVorl::key});
        } else {
            EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
        }
    }

    // The cylinder count takes numbers, defines and enumerators; another protocol is no value of it.
    KvEntity other = Make<KvEntity>(KvVorl::rixProtocol, "other");
    // The single reference satisfies the minimum count of one, so the failure can only come from
    // the kind of the value. The message shows this by reporting a count of 1, not 0.
    protocol.GetEntityPtr()->Attribute(KvVorl::cylinderCount)->AddEntity(kvAppend, other.GetEntityPtr().get());
    recorder.Clear();
    names.Reset();
    EXPECT_FALSE(protocol.CheckSchemaConsistency(names, "N", true));
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::TooFewValues}) << recorder.All();
    EXPECT_NE(recorder.messages[0].text.find("(has only 1)"), std::string::npos) << recorder.All();
}

TEST_F(SchemaConsistency, APlaceholderChildIsNotChecked) {
    // One embedded integer makes a protocol pass on its own account. Both protocols get one, so a
    // failure further down could only be due to the placeholder.
    auto addCount = [](KvEntity& e) {
        e.GetEntityPtr()->Attribute(KvVorl::cylinderCount)->AddEmbedded(kvAppend, {KvVorl::integer, KvVorl::null});
    };
    addCount(protocol);
    KvEntity user = Make<KvEntity>(KvVorl::rixProtocol, "user");
    addCount(user);
    // A reference to a removed child is saved by name, and read back as a placeholder below the protocol.
    JbEntityPtr later = Child("later").GetEntityPtr();
    // The reference has to be added while the child still exists. Removing the child afterwards
    // leaves the user protocol pointing to it, which is what makes the saved project mention a
    // child that has no definition.
    user.GetEntityPtr()->Attribute(KvVorl::cylinderCount)->AddEntity(kvAppend, later.get());
    ASSERT_TRUE(protocol.GetEntityPtr()->RemoveEntity({KvVorl::rixProtocol, S("later")}));
    ASSERT_TRUE(manager.Save()) << recorder.All();

    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
    KvRoot p;
    ASSERT_TRUE(reopened.GetDefinition(p, KvVorl::rixProtocol, S("p")));
    // Proves that the reopened project really contains the placeholder. Without this step the
    // check below could pass simply because there was no child to visit. The placeholder has no
    // cylinder count, so it would be reported if it were treated like an ordinary child.
    JbEntityPtr placeholder = p.GetEntityPtr()->AnyEntity({KvVorl::rixProtocol, S("later")});
    ASSERT_TRUE(placeholder && placeholder->IsUndefined());
    recorder.Clear();
    EXPECT_TRUE(p.CheckSchemaConsistency(names, "N", true)) << recorder.All();
}

class AttributesNotSet : public ProjectTest {
protected:
    KvEntity conversion;
    KvINames names;

    void SetUp() override {
        ProjectTest::SetUp();
        conversion = Make<KvEntity>(KvVorl::conversion, "c");
    }
    KvINames list() const {
        KvINames l;
        l += KvVorl::intRealTable;
        l += KvVorl::formula;
        l += KvVorl::arraySize; // not an attribute of conversions
        return l;
    }
};

TEST_F(AttributesNotSet, NothingSetPasses) {
    EXPECT_TRUE(KvVorl::CheckAttributesNotSet(conversion, list(), names, "C"));
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(names.Size(), 0u);
}

TEST_F(AttributesNotSet, ATemplateIsReportedOnce) {
    // The template switch is not among the listed attributes, yet the function reports it by
    // itself, and just once although the list has several entries.
    conversion.SetBoolean(KvVorl::isTemplate, true);
    recorder.answer = jbError;
    EXPECT_FALSE(KvVorl::CheckAttributesNotSet(conversion, list(), names, ""));
    EXPECT_EQ(All(names), std::vector<JbSymbol>{KvVorl::isTemplate});
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::MustNotHaveValue});
    EXPECT_EQ(recorder.messages[0].text, "conversion <|c|>: conversion c: 'isTemplate' must not have a value")
        << "the representation name stands in for an empty name";
}

TEST_F(AttributesNotSet, AValueHereOrInTheTemplateIsReportedAnEmptyAttributeIsNot) {
    // Asking for the attribute through this call creates it without values. The check looks at
    // values and not at the mere presence of an attribute, so this must still pass.
    conversion.GetEntityPtr()->Attribute(KvVorl::intRealTable);
    EXPECT_TRUE(KvVorl::CheckAttributesNotSet(conversion, list(), names, "C"))
        << "an attribute without values can be cleared by no application";

    KvEntity templ = Make<KvEntity>(KvVorl::conversion, "t");
    templ.SetString(KvVorl::formula, "X1");
    conversion.SetTemplate(templ);
    recorder.answer = -1;
    EXPECT_TRUE(KvVorl::CheckAttributesNotSet(conversion, list(), names, "C")) << "accepted";
    EXPECT_EQ(All(names), std::vector<JbSymbol>{KvVorl::formula});
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "conversion <|c|>: C: 'formula' must not have a value");
    // The name list still holds the formula from the accepted run, so only the return value is
    // compared after the answer has changed to a refusal.
    recorder.answer = jbError;
    EXPECT_FALSE(KvVorl::CheckAttributesNotSet(conversion, list(), names, "C"));
}

using FormulaErrors = ProjectTest;

TEST_F(FormulaErrors, AReportOpensWithContextAttributeAndPlace) {
    struct Case {
        const char* context;
        const char* attribute;
        int line, pos;
        const char* text;
    };
    const Case cases[] = {
        {"", "formula", 0, 0, " attribute formula: bad"},
        {"conversion c", "", 1, 3, "conversion c: Pos: 3: bad"},
        {"conversion c", "formula", 2, 5, "conversion c:  attribute formula: Line: 2, Pos: 5: bad"},
        {"", "", -1, 9, "bad"},
    };
    for (const Case& c : cases) {
        recorder.Clear();
        KvIErrorFunction sink(&manager, c.context, c.attribute, false);
        sink.Error(false, 8001, "bad", c.line, c.pos);
        ASSERT_EQ(recorder.messages.size(), 1u);
        EXPECT_EQ(recorder.messages[0].text, c.text);
        EXPECT_EQ(recorder.messages[0].module, 76);
        EXPECT_EQ(recorder.messages[0].id, 8001u);
        EXPECT_EQ(recorder.messages[0].significance, jbError);
    }
}

TEST_F(FormulaErrors, TheAnswerDecidesAndRefusalsCount) {
    struct Case {
        int answer;
        bool warning, goesOn;
        int counted;
    };
    // Answers 2, 3 and -3 stop the work, and answer 6 stops it for an error but not for a warning;
    // the other answers listed let it go on. Only a stop raises the count, and since every case
    // gets a new sink, the count is 0 or 1.
    const Case cases[] = {
        {-2, false, true, 0}, {-1, false, true, 0}, {0, false, true, 0},   {1, true, true, 0},
        {4, false, true, 0},  {5, false, true, 0},  {2, true, false, 1},   {3, false, false, 1},
        {6, true, true, 0},   {6, false, false, 1}, {-3, false, false, 1},
    };
    for (const Case& c : cases) {
        recorder.answer = c.answer;
        KvIErrorFunction sink(&manager, "x", "f", false);
        EXPECT_EQ(sink.Error(c.warning, 8101, "t", 1, 1), c.goesOn) << c.answer << (c.warning ? " warning" : " error");
        EXPECT_EQ(sink.GetErrorCount(), c.counted) << c.answer << (c.warning ? " warning" : " error");
    }
    // The recorder is not cleared between the cases, so message 3 belongs to the fourth case, the
    // first one sent as a warning.
    EXPECT_EQ(recorder.messages.front().significance, jbError);
    EXPECT_EQ(recorder.messages[3].significance, jbWarning);
}

TEST_F(FormulaErrors, ASilentSinkOnlyCounts) {
    // A silent sink decides by itself: the warning goes on and is not counted, while each of the
    // three errors is refused and counted. Setting the count hands back the previous one, here 3.
    KvIErrorFunction sink(&manager, "x", "f", true);
    EXPECT_TRUE(sink.Error(true, 8101, "t", 0, 0));
    EXPECT_FALSE(sink.Error(false, 8004, "t", 0, 0));
    EXPECT_FALSE(sink.Error(false, 8004, "t", 0, 0));
    EXPECT_FALSE(sink.Error(false, 8004, "t", 0, 0));
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(sink.SetErrorCount(0), 3);
    EXPECT_EQ(sink.GetErrorCount(), 0);

    KvIErrorFunction unset;
    EXPECT_FALSE(unset.Error(false, 8004, "t", 0, 0)) << "without a manager nobody decides";
    EXPECT_EQ(unset.GetErrorCount(), 1);
    unset.SetManager(&manager, "later", "");
    EXPECT_EQ(unset.GetErrorCount(), 1) << "the count stays";
    // The copy takes over the manager, the context and the count of 1, and then counts for itself:
    // its next error brings it to 2 while the source stays at 1.
    KvIErrorFunction copy = unset;
    recorder.answer = jbError;
    EXPECT_FALSE(copy.Error(false, 8004, "t", 0, 0));
    EXPECT_EQ(copy.GetErrorCount(), 2);
    EXPECT_EQ(unset.GetErrorCount(), 1);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, "later: t");
}

TEST_F(FormulaErrors, TheFormulaLibraryReportsThroughIt) {
    NbFormula formula;
    formula.SetErrorFunction(new KvIErrorFunction(&manager, "conversion c", "formula", false));
    recorder.answer = jbError;
    // The plus sign lacks its right operand, so the parser must fail and pass its own error code
    // on as the message id.
    EXPECT_FALSE(formula.SetFormula("X1 +", 0.0, 1.0));
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages[0].module, 76);
    EXPECT_EQ(recorder.messages[0].id, static_cast<std::uint32_t>(nbOperandExpected));
    // Searching backwards from index 0 can match only at the very start, so this is a prefix test.
    // The exact position and the wording behind it are left open.
    EXPECT_EQ(recorder.messages[0].text.rfind("conversion c:  attribute formula: Pos: ", 0), 0u)
        << recorder.messages[0].text;
}
