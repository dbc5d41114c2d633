/*
 * Tests the expressions that a define can hold as its value: parsing a text into a tree of
 * embedded entities, printing the tree, and evaluating it as signed 32-bit, unsigned 32-bit or
 * real. The public calls turn a fault into a message and a fallback result, so Probe calls the
 * raising forms on the same entity to read the fault codes. CommonDefines has to run before a
 * table that names its defines, because names are looked up while parsing. Further tests break
 * stored trees by hand, drive the limits of depth, and compare random expressions with a model
 * that does its own arithmetic.
 */
#include "support/project.h"
#include "vorl/cdesc.h"
#include "vorl/messages.h"
#include "vorl/values.h"

#include "ormlib/manager.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace vorltest;
using EValType = KvValExpression::EValType;

namespace {

/// Opens the raising forms, to see the code and the text of each fault.
class Probe : public KvValExpression {
public:
    // Works on the same entity as `e`, so a text that ParseFault accepts replaces the expression
    // that `e` sees too.
    explicit Probe(const KvValExpression& e) : KvValExpression(e.GetEntityPtr(), true) {}

    /// The code of the fault that parsing raises; 0 when the text was stored.
    std::int32_t ParseFault(const std::string& input) {
        return Fault([&] { _ParseExpression(input); });
    }
    /// The code of the fault that evaluating raises; 0 when it evaluates.
    std::int32_t EvaluationFault() {
        return Fault([&] {
            EValType type = ValTypeNone;
            _dCalcValExpression(&type);
        });
    }
    /// The text of the last fault.
    std::string text;

private:
    // Runs one step and turns a raised JbException into its code, with 0 for no fault. The
    // exception is thrown as a pointer and must be caught as one; other exceptions pass through to
    // the test.
    template <class Step> std::int32_t Fault(Step&& step) {
        // Cleared first, so that a step without a fault does not leave the text of an earlier one.
        text.clear();
        try {
            step();
            return 0;
        } catch (JbException* e) {
            JbExceptionHolder hold(e);
            EXPECT_EQ(e->Module(), 76) << e->Text();
            text = e->Text();
            return e->Code();
        }
    }
};

struct Value {
    double value;
    EValType type;
};

class Expressions : public ProjectTest {
protected:
    KvCDefine Define(const std::string& name) { return Make<KvCDefine>(KvVorl::cDefine, name); }

    /// A define of `name` holding an embedded constant of `kind` ({valInt} or {valReal}).
    JbEntityPtr Constant(const std::string& name, JbSymbol kind) {
        KvCDefine define = Define(name);
        // Returns the embedded constant, not the define. It has a kind but no number yet, which
        // the caller adds in the matching type.
        return define.GetEntityPtr()->Attribute(KvVorl::value)->AddEmbedded(JbAttribute::append, {kind, JbSymbol()});
    }
    void IntDefine(const std::string& name, std::int32_t value, bool hex = false) {
        Constant(name, KvVorl::valInt)->Attribute(KvVorl::value)->AddLong(JbAttribute::append, value);
        // The flag belongs to the define while Constant returned the embedded entity, so the
        // define is fetched again by its name.
        if (hex)
            KvCDefine(manager.GetJbManager().Entity({KvVorl::cDefine, S(name.c_str())}))
                .SetBoolean(KvVorl::displayIntValueInHex, true);
    }
    void RealDefine(const std::string& name, double value) {
        Constant(name, KvVorl::valReal)->Attribute(KvVorl::value)->AddDouble(JbAttribute::append, value);
    }
    /// A define whose value is the expression `text`.
    KvValExpression ExpressionDefine(const std::string& name, const std::string& text) {
        // The form without an argument puts an empty expression in place of the define's first
        // value; SetExpression then fills it.
        KvValExpression e = Define(name).GetExpressionValue();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that has to return one.
        EXPECT_TRUE(e.SetExpression(text)) << name << " = " << text << "\n" << recorder.All();
        return e;
    }
    Value Evaluate(const KvValExpression& e) {
        EValType type = KvValExpression::ValTypeNone;
        double value = e.CalculateValue(type);
        return {value, type};
    }
    /// The texts of the messages 2403 reported since the last call.
    std::vector<std::string> Reports() {
        // Takes every recorded message whatever its id. The id is put in front of the text, so an
        // unexpected message makes the comparison fail.
        std::vector<std::string> texts;
        for (const auto& m : recorder.messages)
            texts.push_back(std::to_string(m.id) + " " + m.text);
        // Emptied on reading, so each call gives only what came since the last one.
        recorder.Clear();
        return texts;
    }
    // Builds the expected report. With an empty `fault` it gives just the common beginning, for
    // rows that do not spell out their message.
    std::string Invalid(const KvRoot& owner, const std::string& operation, const std::string& fault) {
        return "2403 " + owner.MakeNotificationString() + ": " + owner.GetRepName() +
               " has an invalid (valExpression-) value; " + operation + " " + fault;
    }

    // Defines that the tables name.
    void CommonDefines() {
        IntDefine("A", 5);
        // Zero behind a name: the parser lets it pass as a divisor, so it can provoke faults of
        // evaluation.
        IntDefine("Z", 0);
        IntDefine("H", -1, true);
        IntDefine("M", -3, true);
        IntDefine("P", 7, true); // a positive value stays signed, hex or not
        RealDefine("R", 2.5);
        // A and H must exist before these two texts are parsed. E is 5 * 2 = 10. U is 4294967295 /
        // 2 = 2147483647, as H counts as unsigned.
        ExpressionDefine("E", "A * 2");
        ExpressionDefine("U", "H / 2");
        KvCDefine text = Define("S");
        text.GetEntityPtr()
            ->Attribute(KvVorl::value)
            ->AddEmbedded(JbAttribute::append, {KvVorl::valString, JbSymbol()})
            ->Attribute(KvVorl::value)
            ->AddString(JbAttribute::append, "text");
        // Left without any value, so naming it is refused just like naming the text S.
        Define("N");
    }
};

constexpr EValType real = KvValExpression::ValTypeReal;
constexpr EValType integer = KvValExpression::ValTypeInt;
constexpr EValType unsignedInt = KvValExpression::ValTypeUnsigned;

} // namespace

TEST_F(Expressions, TextsEvaluateAndPrintBack) {
    CommonDefines();
    struct Case {
        const char* text;
        double value;
        EValType type;
        // The normal form of the text: one blank around each operator, hex constants as signed
        // decimals, reals with a point, and parentheses only where they keep the tree's shape.
        // That is why 1 + (2 + 3) keeps them, although the sum would be the same without. 0 - A
        // prints as -A, because both are stored as the same tree.
        const char* printed;
    };
    // Integers wrap at 32 bits: 65536 * 65536 is 2^32 and gives 0, and -2147483648 / -1 gives
    // -2147483648 again. One unsigned operand makes the operation unsigned: M is 4294967293, so M
    // % 10 is 3, and -1 + H adds 4294967295 twice and wraps to 4294967294. A hex constant is a
    // signed pattern instead: 0xFFFFFFFF is -1, and its negation 1. One real operand makes the
    // operation real, as in 7 / 2. = 3.5.
    const Case cases[] = {
        {"1+2*3", 7, integer, "1 + 2 * 3"},
        {"(1+2)*3", 9, integer, "(1 + 2) * 3"},
        {"-5", -5, integer, "-5"},
        {"-A", -5, integer, "-A"},
        {"-(1+2)", -3, integer, "-(1 + 2)"},
        {"- - 5", 5, integer, "5"},
        {"+A", 5, integer, "A"},
        {"2147483647+1", -2147483648.0, integer, "2147483647 + 1"},
        {"-2147483648", -2147483648.0, integer, "-2147483648"},
        {"- 2147483648", -2147483648.0, integer, "-2147483648"},
        {"-2147483648 / -1", -2147483648.0, integer, "-2147483648 / -1"},
        {"-2147483648 % -1", 0, integer, "-2147483648 % -1"},
        {"(-2147483648) * -1", -2147483648.0, integer, "-2147483648 * -1"},
        {"65536 * 65536", 0, integer, "65536 * 65536"},
        {"12 / -(2 * 3)", -2, integer, "12 / -(2 * 3)"},
        {"2 * ((3 / 2) * 2)", 4, integer, "2 * (3 / 2 * 2)"},
        {"1 - (2 - 3)", 2, integer, "1 - (2 - 3)"},
        {"1 + (2 + 3)", 6, integer, "1 + (2 + 3)"},
        {"1 - 2 - 3", -4, integer, "1 - 2 - 3"},
        {"8 / 4 / 2", 1, integer, "8 / 4 / 2"},
        {"8 / (4 / 2)", 4, integer, "8 / (4 / 2)"},
        {"7 - -5", 12, integer, "7 - -5"},
        {"7 / 2", 3, integer, "7 / 2"},
        {"-7 / 2", -3, integer, "-7 / 2"},
        {"-7 % 3", -1, integer, "-7 % 3"},
        {"7 % -3", 1, integer, "7 % -3"},
        {"0 - 5", -5, integer, "0 - 5"},
        {"0 - A", -5, integer, "-A"},
        {"0 + A", 5, integer, "0 + A"},
        {"1 + 2  ", 3, integer, "1 + 2"},
        {"1\t+\t2", 3, integer, "1 + 2"},
        {"( ( 1 ) )", 1, integer, "1"},
        {"0xFFFFFFFF", -1, integer, "-1"},
        {"0x7fffffff", 2147483647, integer, "2147483647"},
        {"0X10 + 007", 23, integer, "16 + 7"},
        {"-0xFFFFFFFF", 1, integer, "1"},
        {"A * 2 + E", 20, integer, "A * 2 + E"},
        {"E / (A - 1)", 2, integer, "E / (A - 1)"},
        // Defines shown in hex: a negative value is read as its unsigned pattern.
        {"H", 4294967295.0, unsignedInt, "H"},
        {"H + 1", 0, unsignedInt, "H + 1"},
        {"1 + H", 0, unsignedInt, "1 + H"},
        {"H / 2", 2147483647, unsignedInt, "H / 2"},
        {"M % 10", 3, unsignedInt, "M % 10"},
        {"-1 + H", 4294967294.0, unsignedInt, "-1 + H"},
        {"P - 8", -1, integer, "P - 8"},
        {"U", 2147483647, unsignedInt, "U"},
        {"-H", 1, unsignedInt, "-H"},
        // Reals.
        {"1.5 * 2", 3, real, "1.5 * 2"},
        {"1e3", 1000, real, "1000."},
        {"1.E-1", 0.1, real, "0.1"},
        {"5.", 5, real, "5."},
        {".5", 0.5, real, "0.5"},
        {"0.05", 0.05, real, "5.e-002"},
        {"1e16", 1e16, real, "1.e+016"},
        {"1234567890123456.7", 1234567890123456.7, real, "1234567890123456.8"},
        {"0.1 + 0.2", 0.30000000000000004, real, "0.1 + 0.2"},
        {"0.30000000000000004", 0.30000000000000004, real, "0.30000000000000004"},
        {"1.7976931348623157e308", 1.7976931348623157e308, real, "1.7976931348623157e+308"},
        {"4.9e-324", 4.9e-324, real, "5.e-324"},
        {"1e-400", 0, real, "0."},
        {"-0.0", -0.0, real, "-0."},
        {"R * 2", 5, real, "R * 2"},
        {"2 / R", 0.8, real, "2 / R"},
        {"H * 1.0", 4294967295.0, real, "H * 1."},
        {"7 / 2.", 3.5, real, "7 / 2."},
        {"-R", -2.5, real, "-R"},
    };
    for (const Case& c : cases) {
        recorder.Clear();
        KvValExpression first = Define("first").GetExpressionValue();
        ASSERT_TRUE(first.SetExpression(c.text)) << c.text << "\n" << recorder.All();
        Value v = Evaluate(first);
        EXPECT_EQ(v.value, c.value) << c.text;
        // -0.0 and 0.0 compare equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(v.value), std::signbit(c.value)) << c.text;
        EXPECT_EQ(v.type, c.type) << c.text;
        EXPECT_EQ(first.ToString(), c.printed) << c.text;

        // The printed text must lead back to the same value, type and text. The values are
        // compared bit by bit, so a real that lost its last digit in printing, or a zero that lost
        // its sign, would fail.
        KvValExpression again = Define("again").GetExpressionValue();
        ASSERT_TRUE(again.SetExpression(first.ToString())) << c.printed << "\n" << recorder.All();
        Value w = Evaluate(again);
        EXPECT_EQ(std::memcmp(&w.value, &v.value, sizeof(double)), 0) << c.printed;
        EXPECT_EQ(w.type, v.type) << c.printed;
        EXPECT_EQ(again.ToString(), c.printed);
        EXPECT_EQ(recorder.messages.size(), 0u) << c.text << "\n" << recorder.All();
        // Removed so that the next round starts with new defines of the same names.
        for (const char* name : {"first", "again"})
            ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cDefine, S(name)}));
    }
}

TEST_F(Expressions, FaultsOfTheTextAreReportedAndKeepTheOldExpression) {
    CommonDefines();
    // One parenthesis more than the 128 that are still accepted.
    std::string deep(129, '(');
    deep += "1" + std::string(129, ')');
    struct Case {
        std::string text;
        std::int32_t code;
        // Null where only the code and the common beginning of the report are compared.
        const char* message;
    };
    // Some rows mark limits. 2147483648 is accepted only directly after a minus, so -(2147483648)
    // and 1 - 2147483648 are out of range. A leading blank and a line break are refused, though
    // tabs and trailing blanks are not. Division by zero is found here when the divisor is a
    // constant, also one behind signs and parentheses, or 1e-400, which underflows to 0.
    const Case cases[] = {
        {" 1", 24,
         "Unexpected characters in input stream; expecting int/real constant or reference to '#define' definition!"},
        {"1 2", 29, "Unexpected characters (-> '2') at end of input stream!"},
        {"1 2 ", 29, "Unexpected characters (-> '2 ') at end of input stream!"},
        {"A B", 29, "Unexpected characters (-> 'B') at end of input stream!"},
        {"12abc", 29, "Unexpected characters (-> 'abc') at end of input stream!"},
        {"1 + #", 24, nullptr},
        {"1\n+ 2", 29, nullptr},
        {"", 25, "Unexpected end of input stream; expecting int/real constant or reference to '#define' definition!"},
        {"1 +", 25, nullptr},
        {"-", 25, nullptr},
        {"(1+2", 21, "')' expected!"},
        {"(1+2 3)", 21, nullptr},
        {"2147483648", 20, "Number exceeeds valid range of signed 32bit integer!"},
        {"-(2147483648)", 20, nullptr},
        {"-+2147483648", 20, nullptr},
        {"1 - 2147483648", 20, nullptr},
        {"99999999999999999999", 20, nullptr},
        {"0x", 12, "Hex digit expected!"},
        {"0xg", 12, nullptr},
        {"0x100000000", 13, "Number exceeeds valid range of unsigned 32bit integer!"},
        {".", 14, "Digit expected after '.'!"},
        {".e5", 14, nullptr},
        {"1e", 17, "At least one digit expected for exponent!"},
        {"1.5E+", 17, nullptr},
        {"1e400", 18, "Number exceeeds valid range of 64bit floating point!"},
        {"1.8e308", 18, nullptr},
        {"7/0", 26, "Division by 0!"},
        {"7 / 0.0", 26, nullptr},
        {"7 / -0", 26, nullptr},
        {"7 / (0)", 26, nullptr},
        {"7 / 1e-400", 26, nullptr},
        {"7 % 0", 27, "Division by 0!"},
        {"7 % -(0)", 27, nullptr},
        {"7.5 % 2", 28, "Modulo not allowed with floating point data types!"},
        {"7 % 2.0", 28, nullptr},
        {"Unknown + 1", 22, "Identifier 'Unknown' not found in database in '#define' subtree"},
        {"S", 23, "Referenced definition must be of type 'Evaluatable', 'DEC', 'HEX' or 'REAL'!"},
        {"N", 23, nullptr},
        {deep, 3, "Expression is recursive or too complex!"},
        {std::string(200, '-') + "1", 3, nullptr},
    };
    KvCDefine owner = Define("owner");
    KvValExpression e = owner.GetExpressionValue();
    // The expression that must survive each refused text below.
    ASSERT_TRUE(e.SetExpression("1 + 2"));
    Probe probe(e);
    for (const Case& c : cases) {
        recorder.Clear();
        EXPECT_FALSE(e.SetExpression(c.text)) << c.text;
        std::vector<std::string> reports = Reports();
        ASSERT_EQ(reports.size(), 1u) << c.text;
        if (c.message)
            EXPECT_EQ(reports[0], Invalid(owner, "SetExpression", c.message)) << c.text;
        else
            EXPECT_EQ(reports[0].rfind(Invalid(owner, "SetExpression", ""), 0), 0u) << reports[0];
        // Parses the text a second time, since SetExpression only returns false and keeps the code
        // to itself. The old expression is checked after both attempts.
        EXPECT_EQ(probe.ParseFault(c.text), c.code) << c.text;
        EXPECT_EQ(e.ToString(), "1 + 2") << c.text;
        EXPECT_EQ(Evaluate(e).value, 3) << c.text;
    }
}

TEST_F(Expressions, ParenthesesWithinTheBoundAreNotNesting) {
    std::string text(128, '(');
    text += "1" + std::string(128, ')');
    KvValExpression e = Define("D").GetExpressionValue();
    EXPECT_TRUE(e.SetExpression(text)) << recorder.All();
    EXPECT_EQ(e.ToString(), "1");
    // 127 signs stay within the bound as well; an odd number of negations turns 1 into -1.
    EXPECT_TRUE(e.SetExpression(std::string(127, '-') + "1"));
    EXPECT_EQ(Evaluate(e).value, -1);
}

TEST_F(Expressions, ALongRestIsCutBetweenCharacters) {
    KvValExpression e = Define("owner").GetExpressionValue();
    // Two-byte characters, one of which straddles the place where the rest has to be cut.
    std::string rest;
    while (rest.size() < 400)
        rest += "\xC3\xA4";
    Probe probe(e);
    EXPECT_EQ(probe.ParseFault("1 " + rest), 29);
    const std::string& text = probe.text;
    EXPECT_LE(text.size(), 255u);
    std::string head = "Unexpected characters (-> '", tail = "...') at end of input stream!";
    // Guards the lines below: with a shorter text the subtractions of sizes would wrap around.
    ASSERT_GT(text.size(), head.size() + tail.size());
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    std::string kept = text.substr(head.size(), text.size() - tail.size() - head.size());
    // Each character has two bytes, so an odd length would mean that the cut went through one.
    EXPECT_EQ(kept.size() % 2, 0u) << "a character is cut in two";
    EXPECT_EQ(kept, rest.substr(0, kept.size()));
}

TEST_F(Expressions, TheTreeIsStoredAsEmbeddedEntities) {
    IntDefine("X", 3);
    KvValExpression e = Define("D").GetExpressionValue();
    // Gives the first value of a holder; the holder must have one. Operands are wrapped like the
    // whole expression, so it serves on every level.
    auto first = [&](const JbEntityPtr& holder) { return holder->ConstOwnAttribute(KvVorl::value)->GetEntity(0); };

    // The minus is folded into the constant: one integer -5 is stored, and no operation.
    ASSERT_TRUE(e.SetExpression("-5"));
    JbEntityPtr v = first(e.GetEntityPtr());
    EXPECT_EQ(v->Kind(), KvVorl::valInt);
    EXPECT_TRUE(v->IsEmbedded());
    EXPECT_EQ(KvRoot(v).GetInteger(KvVorl::value), -5);
    EXPECT_EQ(e.GetEntityPtr()->ConstOwnAttribute(KvVorl::value)->Size(), 1u);

    ASSERT_TRUE(e.SetExpression("X"));
    v = first(e.GetEntityPtr());
    EXPECT_EQ(v, manager.GetJbManager().Entity({KvVorl::cDefine, S("X")})) << "a reference, not a copy";
    EXPECT_EQ(e.GetEntityPtr()->ConstOwnAttribute(KvVorl::value)->Size(), 1u);

    ASSERT_TRUE(e.SetExpression("-X"));
    v = first(e.GetEntityPtr());
    ASSERT_EQ(v->Kind(), KvVorl::expressionNode);
    KvRoot node(v);
    EXPECT_EQ(node.GetEnum(KvVorl::kv_operator), KvVorl::kv_minus);
    // There is no negation in the tree: -X is stored as 0 - X, with the constant 0 on the left.
    JbEntityPtr left = first(node.GetEntity(KvVorl::kv_left));
    // An operand is an expression of its own, embedded in the node, and holds a constant, a
    // reference or a further node as its value.
    EXPECT_EQ(node.GetEntity(KvVorl::kv_left)->Kind(), KvVorl::valExpression);
    EXPECT_EQ(left->Kind(), KvVorl::valInt);
    EXPECT_EQ(KvRoot(left).GetInteger(KvVorl::value), 0);
    EXPECT_EQ(first(node.GetEntity(KvVorl::kv_right))->Name(), S("X"));

    ASSERT_TRUE(e.SetExpression("2.5 / X"));
    node = KvRoot(first(e.GetEntityPtr()));
    EXPECT_EQ(node.GetEnum(KvVorl::kv_operator), KvVorl::div);
    EXPECT_EQ(KvRoot(first(node.GetEntity(KvVorl::kv_left))).GetReal(KvVorl::value), 2.5);
}

TEST_F(Expressions, TheStoredTreeSurvivesSavingAndOpening) {
    IntDefine("X", -3, true);
    ExpressionDefine("D", "-(X * 2) + 0x10 % 3 - 1.25e-3");
    ASSERT_TRUE(manager.Save()) << recorder.All();
    // A second manager reads the saved project, so the tree can only come from what was written.
    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
    KvCDefine define(reopened.GetJbManager().Entity({KvVorl::cDefine, S("D")}));
    KvValExpression e;
    ASSERT_TRUE(define.GetExpressionValue(e));
    EXPECT_EQ(e.ToString(), "-(X * 2) + 16 % 3 - 1.25e-003");
    // X * 2 wraps to 4294967290, whose negation wraps to 6.
    EValType type = KvValExpression::ValTypeNone;
    // 16 % 3 adds 1 to the 6, and the real constant makes the last subtraction a real one.
    EXPECT_EQ(e.CalculateValue(type), 7.0 - 1.25e-3);
    EXPECT_EQ(type, real);
}

TEST_F(Expressions, NothingStoredIsZeroAndLeavesTheType) {
    KvValExpression e = Define("D").GetExpressionValue();
    EXPECT_EQ(e.ToString(), "");
    // Two different presets prove that the type is not written when nothing is stored. The result
    // is 0, unlike the 1 that stands for a fault.
    EValType type = real;
    EXPECT_EQ(e.CalculateValue(type), 0.0);
    EXPECT_EQ(type, real);
    type = unsignedInt;
    EXPECT_EQ(e.CalculateValue(type), 0.0);
    EXPECT_EQ(type, unsignedInt);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(Expressions, FaultsOfEvaluationGiveOneAndNoType) {
    CommonDefines();
    struct Case {
        const char* text;
        std::int32_t code;
        const char* message;
    };
    // The zeros come from defines, so the parser accepts these texts and only the evaluation
    // fails. R * 2 is the whole number 5 but still real, which the modulo refuses. In the last row
    // both sides fail, and the left one is reported.
    const Case cases[] = {
        {"7 / Z", 4, "Division by 0"},
        {"7 / (A - 5)", 4, nullptr},
        {"7.0 / Z", 4, nullptr},
        {"H / (H - H)", 4, nullptr},
        {"7 % Z", 6, "Division by 0"},
        {"H % (A - A)", 6, nullptr},
        {"R % 2", 5, "Modulo operator not allowed with floating point data types!"},
        {"7 % (R * 2)", 5, nullptr},
        {"(1 / Z) + (2 % Z)", 4, nullptr},
    };
    for (const Case& c : cases) {
        KvCDefine owner = Define("owner");
        KvValExpression e = owner.GetExpressionValue();
        ASSERT_TRUE(e.SetExpression(c.text)) << c.text << recorder.All();
        recorder.Clear();
        EValType type = integer;
        // A fault gives 1.0, which could also be a proper result; only the type ValTypeNone tells
        // the two apart.
        EXPECT_EQ(e.CalculateValue(type), 1.0) << c.text;
        EXPECT_EQ(type, KvValExpression::ValTypeNone) << c.text;
        std::vector<std::string> reports = Reports();
        ASSERT_EQ(reports.size(), 1u) << c.text;
        if (c.message) {
            EXPECT_EQ(reports[0], Invalid(owner, "CalculateValue", c.message));
        }
        EXPECT_EQ(Probe(e).EvaluationFault(), c.code) << c.text;
        ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cDefine, S("owner")}));
    }
}

TEST_F(Expressions, ADefineThatNamesItselfIsTooDeep) {
    KvValExpression d = Define("D").GetExpressionValue();
    // D exists already when its text is parsed, so the name is found and the loop can be stored.
    // Only evaluating runs into it.
    ASSERT_TRUE(d.SetExpression("D + 1"));
    EXPECT_EQ(Probe(d).EvaluationFault(), 3);
    // A has to exist before the text of B can name it; giving A its text afterwards closes the
    // loop.
    KvValExpression a = Define("A").GetExpressionValue();
    KvValExpression b = ExpressionDefine("B", "A * 2");
    ASSERT_TRUE(a.SetExpression("1 - B"));
    EXPECT_EQ(Probe(a).EvaluationFault(), 3);
    EXPECT_EQ(Probe(b).EvaluationFault(), 3);
    EValType type = integer;
    EXPECT_EQ(b.CalculateValue(type), 1.0);
    // One report, owned by B, the define that was asked, although the loop runs through A too.
    EXPECT_EQ(Reports(),
              std::vector<std::string>{Invalid(KvRoot(manager.GetJbManager().Entity({KvVorl::cDefine, S("B")})),
                                               "CalculateValue", "Expression is recursive or too complex!")});
}

TEST_F(Expressions, ChangedDefinesAreFoundWhenEvaluating) {
    IntDefine("A", 5);
    IntDefine("B", 6);
    KvValExpression e = ExpressionDefine("D", "A + B");
    // The expression still refers to the removed define, which becomes a fault only when its value
    // is needed.
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cDefine, S("A")}));
    EXPECT_EQ(Probe(e).EvaluationFault(), 11);
    EXPECT_EQ(e.ToString(), "A + B") << "a removed define keeps its name";

    // B's value becomes a text.
    KvCDefine b(manager.GetJbManager().Entity({KvVorl::cDefine, S("B")}));
    ASSERT_TRUE(e.SetExpression("B"));
    // Changes the value below the reference that `e` holds, which the parser cannot see any more.
    // A wrong kind and no value at all both give 1.
    b.GetEntityPtr()->Attribute(KvVorl::value)->SetEmbedded(0, {KvVorl::valString, JbSymbol()});
    EXPECT_EQ(Probe(e).EvaluationFault(), 1);
    b.GetEntityPtr()->Attribute(KvVorl::value)->RemoveAll();
    EXPECT_EQ(Probe(e).EvaluationFault(), 1);
    // The kind is right now, but the constant has no number in it; that is fault 2, for integers
    // and reals alike.
    b.GetEntityPtr()->Attribute(KvVorl::value)->SetEmbedded(0, {KvVorl::valInt, JbSymbol()});
    EXPECT_EQ(Probe(e).EvaluationFault(), 2);
    b.GetEntityPtr()->Attribute(KvVorl::value)->SetEmbedded(0, {KvVorl::valReal, JbSymbol()});
    EXPECT_EQ(Probe(e).EvaluationFault(), 2);
}

TEST_F(Expressions, IncompleteNodesAreNamed) {
    KvValExpression e = Define("D").GetExpressionValue();
    ASSERT_TRUE(e.SetExpression("(1 + 2) * 3"));
    // The topmost node, the multiplication. It is changed directly from here on, as SetExpression
    // would never store such trees.
    KvRoot node(e.GetEntityPtr()->ConstOwnAttribute(KvVorl::value)->GetEntity(0));
    Probe probe(e);
    EXPECT_EQ(probe.EvaluationFault(), 0);

    // Kept so that the operator can be put back before the operands are broken.
    JbEntityPtr mul = node.GetEntity(KvVorl::kv_operator);
    // kv_true is an existing enum entity, so the attribute is filled, but with something that is
    // no operator.
    node.GetEntityPtr()
        ->Attribute(KvVorl::kv_operator)
        ->SetEntity(0, node.TestEnumExistence(KvVorl::boolean, KvVorl::kv_true).get());
    EXPECT_EQ(probe.EvaluationFault(), 7) << "not an operator";
    EXPECT_EQ(e.ToString(), "(1 + 2) <op> 3");
    node.GetEntityPtr()->Attribute(KvVorl::kv_operator)->RemoveAll();
    EXPECT_EQ(probe.EvaluationFault(), 7);
    node.GetEntityPtr()->Attribute(KvVorl::kv_operator)->AddEntity(0, mul.get());

    JbAttributePtr right = node.GetEntityPtr()->Attribute(KvVorl::kv_right);
    // Emptying the right operand gives 9. With the left one emptied too the answer is 10, so the
    // left one is looked at first.
    right->RemoveAll();
    EXPECT_EQ(probe.EvaluationFault(), 9);
    JbAttributePtr left = node.GetEntityPtr()->Attribute(KvVorl::kv_left);
    left->RemoveAll();
    EXPECT_EQ(probe.EvaluationFault(), 10);
    EXPECT_EQ(e.ToString(), " * ");
    left->AddEntity(0, node.TestEnumExistence(KvVorl::boolean, KvVorl::kv_true).get());
    EXPECT_EQ(probe.EvaluationFault(), 10) << "an operand is an embedded expression";

    // An operand that is not embedded in its node counts as missing, so that every walk stays in the tree: here
    // it would lead back to the node itself.
    JbEntityPtr loose = manager.GetJbManager().AddEntity({KvVorl::valExpression, S("loose")});
    ASSERT_TRUE(loose);
    KvValExpression cycle(loose);
    ASSERT_TRUE(cycle.SetExpression("1 * 2"));
    JbEntityPtr looseNode = loose->ConstOwnAttribute(KvVorl::value)->GetEntity(0);
    // Replaces the embedded right operand by the top-level expression itself, which would be an
    // endless walk if it were followed.
    looseNode->Attribute(KvVorl::kv_right)->SetEntity(0, loose.get());
    Probe looseProbe(cycle);
    EXPECT_EQ(looseProbe.EvaluationFault(), 9);
    EXPECT_EQ(cycle.ToString(), "1 * ");

    // A node without one of its attributes counts as nothing stored.
    node.GetEntityPtr()->RemoveAttribute(KvVorl::kv_left);
    EValType type = real;
    EXPECT_EQ(e.CalculateValue(type), 0.0);
    EXPECT_EQ(type, real);
    EXPECT_TRUE(recorder.messages.empty());
}

// Each define names the one before it twice. Evaluated anew at every mention, the last would take 2^64 steps.
TEST_F(Expressions, EachDefineIsEvaluatedOnce) {
    IntDefine("D0", 1);
    std::vector<KvValExpression> chain;
    for (int i = 1; i <= 65; ++i) {
        std::string before = "D" + std::to_string(i - 1);
        // D0 is 1 and each define doubles the one before, so define number i is 2^i. It stands at
        // index i - 1 of the chain.
        chain.push_back(ExpressionDefine("D" + std::to_string(i), before + " + " + before));
    }
    Value d30 = Evaluate(chain[29]);
    // D30 is 2^30 and still fits. D31 is 2^31 and wraps to the smallest integer, and D32 wraps to
    // 0.
    EXPECT_EQ(d30.value, 1073741824.0);
    EXPECT_EQ(Evaluate(chain[30]).value, -2147483648.0);
    EXPECT_EQ(Evaluate(chain[31]).value, 0.0);
    // Every define adds two levels, operand and define; the 64th ends at level 127, just below the bound.
    Value d64 = Evaluate(chain[63]);
    EXPECT_EQ(d64.value, 0.0);
    EXPECT_EQ(d64.type, integer);
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    // D65 adds two more levels and so passes the bound that D64 just keeps.
    EXPECT_EQ(Probe(chain[64]).EvaluationFault(), 3);
}

// A define met first near the top and then again further down fails where evaluating it again would reach the
// bound, as if it had been evaluated anew.
TEST_F(Expressions, ADefineNamedAgainDeeperStillCountsItsDepth) {
    IntDefine("D0", 1);
    for (int i = 1; i <= 60; ++i)
        ExpressionDefine("D" + std::to_string(i), "D" + std::to_string(i - 1) + " + 1");
    // D60 goes 119 levels deep below where it is named.
    auto e = [&](int extra) {
        std::string text = "D60";
        for (int i = 0; i < extra; ++i)
            text = "1 * (" + text + ")";
        return ExpressionDefine("T" + std::to_string(extra), "D60 + " + text);
    };
    // In e(6) the second D60 stands on level 8, and 8 + 119 = 127 is the last level allowed; e(7)
    // would reach 128. The first D60 is evaluated on level 2 before that, and its ready result
    // must not hide this. D60 is 61, so the sum is 122.
    Value fits = Evaluate(e(6));
    EXPECT_EQ(fits.value, 122);
    EXPECT_EQ(Probe(e(7)).EvaluationFault(), 3);
    // Without the earlier mention, eight products put D60 on the same level as in e(7), and it
    // fails in the same way.
    EXPECT_EQ(Probe(ExpressionDefine("alone", "1 * (1 * (1 * (1 * (1 * (1 * (1 * (1 * D60)))))))")).EvaluationFault(),
              3);
}

TEST_F(Expressions, ATreeThatTheDatabaseCannotNestIsRefused) {
    // A top-level define's expression has room for this many levels of operations.
    const std::uint32_t room = (JbEntity::maxDepth - 4) / 2;
    std::string fits = "1", deeper = "1";
    // Sums group to the left: each addition takes the whole sum so far as its left operand, so the
    // tree gets one operation deeper each time.
    for (std::uint32_t i = 0; i < room; ++i)
        fits += " + 1";
    deeper = fits + " + 1";
    KvValExpression e = Define("D").GetExpressionValue();
    ASSERT_TRUE(e.SetExpression(fits)) << recorder.All();
    EXPECT_EQ(Evaluate(e).value, room + 1);
    Probe probe(e);
    EXPECT_EQ(probe.ParseFault(deeper), 3);
    EXPECT_EQ(e.ToString(), fits) << "the stored expression is kept";
    // Plus signs leave nothing in the tree, yet they count as nesting; a text of this length has
    // to be refused early instead of being followed sign by sign to its end.
    EXPECT_EQ(probe.ParseFault("1" + std::string(200000, '+') + "1"), 3) << "signs nest";
    std::string sum = "1";
    for (int i = 0; i < 100000; ++i)
        sum += "+1";
    EXPECT_EQ(probe.ParseFault(sum), 3) << "a long sum is too deep long before its end";
}

TEST_F(Expressions, TheDefineGivesItsExpression) {
    KvCDefine d = Define("D");
    KvValExpression e;
    // The form with an argument only reads: without a value it answers false and creates nothing.
    EXPECT_FALSE(d.GetExpressionValue(e));
    IntDefine("I", 4);
    KvCDefine i(manager.GetJbManager().Entity({KvVorl::cDefine, S("I")}));
    ASSERT_TRUE(i.GetExpressionValue(e)) << "any first value, without a kind check";
    EXPECT_EQ(e.TypeName(), KvVorl::valInt);
    // The form without an argument replaces the integer by a new, empty expression; the size of 1
    // shows that nothing is appended.
    KvValExpression fresh = i.GetExpressionValue();
    EXPECT_EQ(fresh.TypeName(), KvVorl::valExpression);
    EXPECT_EQ(i.GetSize(KvVorl::value), 1u);
    EXPECT_EQ(fresh.ToString(), "");
    ASSERT_TRUE(i.GetExpressionValue(e));
    EXPECT_EQ(e, fresh);
}

// ---------------------------------------------------------------------------------------------------------------
// Random integer expressions against 32-bit arithmetic done here, with 64-bit integers reduced afterwards.

namespace {

// An expression together with what is expected of it, computed beside the text and without the
// code under test. When `fault` is set, `value` has no meaning and is not compared.
struct Model {
    std::string text;
    std::int64_t value = 0; // exact as a signed or unsigned 32-bit integer
    bool isUnsigned = false;
    bool constant = false;    // what the parser folds into one number
    std::uint32_t height = 0; // of the tree that the parser builds
    std::int32_t fault = 0;   // the first fault of evaluation
    int binding = 3;          // how tightly the text holds together: 1 a sum, 2 a product, 3 an operand
};

// Keeps the low 32 bits and reads them as signed or unsigned: 2147483648 becomes -2147483648 as
// signed, and -1 becomes 4294967295 as unsigned.
std::int64_t Reduce(std::int64_t v, bool isUnsigned) {
    auto bits = static_cast<std::uint32_t>(v);
    return isUnsigned ? static_cast<std::int64_t>(bits) : static_cast<std::int64_t>(static_cast<std::int32_t>(bits));
}

class Generator {
public:
    explicit Generator(std::uint32_t seed) : random_(seed) {}

    Model Make(int depth) {
        // At depth 0 the pick is limited to literals and names, which ends the recursion. Above
        // that, four picks in ten make an operation.
        int pick = Pick(depth <= 0 ? 4 : 10);
        if (pick < 3)
            return Literal();
        if (pick == 3)
            return Name();
        if (pick == 4)
            return Negation(Make(depth - 1));
        if (pick == 5) {
            Model m = Make(depth - 1);
            // Parentheses make the text hold together like an operand but leave no trace in the
            // tree, so the height stays.
            m.text = Grouped(m, true);
            m.binding = single;
            return m;
        }
        return Operation(Make(depth - 1), "+-*/%"[Pick(5)], Make(depth - 1));
    }

private:
    enum { sum = 1, product = 2, single = 3 };

    static std::string Grouped(const Model& m, bool parenthesised) {
        return parenthesised ? "(" + m.text + ")" : m.text;
    }

    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    Model Literal() {
        static const std::int64_t edges[] = {0, 1, 2, 3, 7, 65536, 2147483647, 0x80000000, 0xFFFFFFFF, 0x7FFFFFFF};
        std::int64_t v =
            Pick(3) == 0 ? std::uniform_int_distribution<std::int64_t>(0, 2147483647)(random_) : edges[Pick(10)];
        Model m;
        m.constant = true;
        // Above 2147483647 only hex is accepted, so such values have to be written that way; of
        // the others about one in four is, too.
        if (v > 2147483647 || Pick(4) == 0) {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, Pick(2) ? "0x%llX" : "0x%llx", static_cast<unsigned long long>(v));
            m.text = buffer;
        } else {
            m.text = std::to_string(v);
        }
        // A hex constant is a signed pattern, unlike a define shown in hex: 0xFFFFFFFF is -1 here.
        m.value = Reduce(v, false);
        return m;
    }

    // The defines of the fixture: A = 5, H = -1 and M = -3 shown in hex (so unsigned), Z = 0.
    Model Name() {
        struct Define {
            const char* name;
            std::int64_t value;
            bool isUnsigned;
        };
        static const Define defines[] = {
            {"A", 5, false}, {"H", 0xFFFFFFFF, true}, {"M", 0xFFFFFFFD, true}, {"Z", 0, false}};
        const Define& d = defines[Pick(4)];
        Model m;
        m.text = d.name;
        m.value = d.value;
        m.isUnsigned = d.isUnsigned;
        return m;
    }

    Model Negation(Model operand) {
        // The magnitude of the smallest integer may stand directly after a minus, and nowhere else.
        if (Pick(6) == 0) {
            Model m;
            m.text = "-2147483648";
            m.value = -2147483648LL;
            m.constant = true;
            return m;
        }
        Model m = operand;
        // A sum or product needs parentheses, as the minus would otherwise take only its first
        // operand.
        m.text = "-" + Grouped(operand, operand.binding < single);
        m.binding = single;
        // The parser folds the sign into a constant, which adds no node. Anything else becomes 0 -
        // operand, one level higher, and keeps its fault.
        if (!operand.constant) {
            m.height = operand.height + 1;
            m.fault = operand.fault;
        }
        // Wraps like the subtraction from 0: for H, -4294967295 has the low bits of 1, and for
        // 0x80000000 the result is -2147483648 again.
        m.value = Reduce(-operand.value, operand.isUnsigned);
        return m;
    }

    Model Operation(Model a, char op, Model b) {
        // A constant zero to the right of / or % is refused by the parser: take another right operand.
        while ((op == '/' || op == '%') && b.constant && b.value == 0)
            b = Literal();
        Model m;
        // Parentheses only where the grammar needs them, and now and then where it does not.
        int binding = op == '+' || op == '-' ? sum : product;
        // The right operand gets parentheses at equal binding too, because operators group to the
        // left: 1 - (2 - 3) is 2, but 1 - 2 - 3 is -4.
        m.text = Grouped(a, a.binding < binding || Pick(8) == 0) + " " + op + " " +
                 Grouped(b, b.binding <= binding || Pick(8) == 0);
        m.binding = binding;
        m.height = 1 + std::max(a.height, b.height);
        m.isUnsigned = a.isUnsigned || b.isUnsigned;
        // The left operand is evaluated first, so its fault wins.
        m.fault = a.fault ? a.fault : b.fault;
        // One unsigned operand makes both unsigned: next to H, a -1 becomes 4294967295 before the
        // operation.
        std::int64_t x = Reduce(a.value, m.isUnsigned), y = Reduce(b.value, m.isUnsigned);
        if (!m.fault && (op == '/' || op == '%') && y == 0)
            m.fault = op == '/' ? 4 : 6;
        if (m.fault)
            return m;
        switch (op) {
        case '+':
            m.value = Reduce(x + y, m.isUnsigned);
            break;
        case '-':
            m.value = Reduce(x - y, m.isUnsigned);
            break;
        case '*':
            // Two unsigned 32-bit factors can exceed the signed 64-bit range, which would be
            // undefined. Multiplying as unsigned wraps instead and keeps the low 32 bits right.
            m.value = Reduce(static_cast<std::int64_t>(static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(y)),
                             m.isUnsigned);
            break;
        case '/':
            // In 64 bits -2147483648 / -1 is simply 2147483648, which Reduce wraps; in 32 bits
            // this division would overflow.
            m.value = Reduce(x / y, m.isUnsigned);
            break;
        default:
            m.value = Reduce(x % y, m.isUnsigned);
        }
        return m;
    }

    std::mt19937 random_;
};

} // namespace

TEST_F(Expressions, RandomIntegerExpressionsAgreeWithPlainArithmetic) {
    // These four have to match the table in Generator::Name, or the model expects other values.
    IntDefine("A", 5);
    IntDefine("H", -1, true);
    IntDefine("M", -3, true);
    IntDefine("Z", 0);
    KvValExpression first = Define("first").GetExpressionValue();
    KvValExpression again = Define("again").GetExpressionValue();
    Probe probeFirst(first), probeAgain(again);
    // A fixed seed, so that a failing round comes again with the same standard library.
    Generator generator(20240611);
    int evaluated = 0, failed = 0;
    for (int round = 0; round < 3000; ++round) {
        Model m = generator.Make(1 + round % 6);
        // Higher trees do not fit into the database and would be refused with fault 3.
        if (m.height > (JbEntity::maxDepth - 4) / 2)
            continue;
        // ASSERT, because after a refused text the old expression stays, and the checks below
        // would look at the wrong one.
        ASSERT_EQ(probeFirst.ParseFault(m.text), 0) << m.text;
        ASSERT_EQ(probeFirst.EvaluationFault(), m.fault) << m.text;
        std::string printed = first.ToString();
        ASSERT_EQ(probeAgain.ParseFault(printed), 0) << m.text << " printed as " << printed;
        // Printing must settle at once: parsing the printed text and printing it again changes
        // nothing.
        EXPECT_EQ(again.ToString(), printed);
        if (m.fault) {
            EXPECT_EQ(probeAgain.EvaluationFault(), m.fault) << printed;
            ++failed;
            continue;
        }
        Value v = Evaluate(first), w = Evaluate(again);
        // A double holds every 32-bit integer exactly, so equality is the right comparison.
        EXPECT_EQ(v.value, static_cast<double>(m.value)) << m.text;
        EXPECT_EQ(v.type, m.isUnsigned ? unsignedInt : integer) << m.text;
        EXPECT_EQ(w.value, v.value) << printed;
        EXPECT_EQ(w.type, v.type) << printed;
        ++evaluated;
    }
    // Makes sure that the rounds did not mostly skip or fail, and that faults occurred often
    // enough to be tested.
    EXPECT_GT(evaluated, 1000);
    EXPECT_GT(failed, 10);
}

TEST_F(Expressions, TheCheckEvaluatesWithLevelBitZero) {
    IntDefine("Z", 0);
    KvValExpression e = ExpressionDefine("D", "7 / Z");
    KvICheckOptions options;
    KvINames names;
    EXPECT_TRUE(e._ImplCheck(2, names, options, "the owner")) << "without bit 0 only the attributes are checked";
    EXPECT_TRUE(recorder.messages.empty());

    recorder.answer = jbError; // refused: it makes no difference to the verdict
    EXPECT_FALSE(e._ImplCheck(1, names, options, "the owner"));
    ASSERT_EQ(names.Size(), 1u);
    // The collected name says where the finding lies: in the value attribute.
    EXPECT_EQ(names.Get(0), KvVorl::value);
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::InvalidExpression});
    const std::string text = recorder.messages[0].text;
    const std::string expected = "the owner has an invalid (valExpression-) value; Check Division by 0";
    // Only the end is compared, as the message starts with text that does not matter here.
    EXPECT_EQ(text.substr(text.size() - expected.size()), expected);
    // With the milder answer the check below fails all the same, so a fault of evaluation does not
    // depend on the answer.
    recorder.answer = jbInformation;

    recorder.Clear();
    EXPECT_FALSE(e.HasValidExpression());
    EXPECT_EQ(Reports(),
              std::vector<std::string>{
                  Invalid(KvRoot(manager.GetJbManager().Entity({KvVorl::cDefine, S("D")})), "Check", "Division by 0")});
    ASSERT_TRUE(e.SetExpression("7 / (Z + 1)"));
    EXPECT_TRUE(e.HasValidExpression());
    EXPECT_TRUE(recorder.messages.empty());
}

// The notification decides whether the finding fails the check, as for every check.
TEST_F(Expressions, AnEmptyExpressionIsAFindingOfItsAttributes) {
    KvValExpression e = Define("D").GetExpressionValue();
    KvINames names;
    // Here the answer does matter: a missing value is a finding about attributes, and this answer
    // turns it into a failure.
    recorder.answer = jbError;
    EXPECT_FALSE(e._ImplCheck(1, names, KvICheckOptions(), "the owner"));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::TooFewValues}) << "and no evaluation";
    ASSERT_EQ(names.Size(), 1u);
    EXPECT_EQ(names.Get(0), KvVorl::value);
    recorder.Clear();
    EXPECT_FALSE(e.HasValidExpression());
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::TooFewValues});

    // The same finding is still reported, but with this answer the expression passes as valid.
    recorder.answer = jbInformation;
    recorder.Clear();
    EXPECT_TRUE(e.HasValidExpression());
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::TooFewValues});
}
