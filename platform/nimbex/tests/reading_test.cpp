/*
 * Tests how formulas are read: the variables counted, the errors and warnings reported with their
 * places, the limits on nesting and on the number of findings, and the state a failed reading
 * leaves behind. Most tests read through a Subject, whose sink records findings in a list that
 * each Read clears first. The sink's answer decides whether reading goes on after a finding. Later
 * tests cover who deletes the sink, what a copy takes over, and the checks on coefficients.
 */
#include "support.h"

#include <string>
#include <vector>

using namespace nbtest;

TEST(FormulaReading, VariablesAreCounted) {
    struct Case {
        const char* text;
        int inputs;
    };
    // Names differ by case, so X + x has two inputs, while repeats count once. Function names,
    // hexadecimal digits and the e of an exponent are no variables.
    const Case cases[] = {
        {"X", 1},           {"x", 1},      {"X1 + X1 * 2", 1},     {"X + x", 2},    {"a + b + c", 3},
        {"42", 0},          {"abs(X)", 1}, {"sin(X) + cos(Y)", 2}, {"_t", 1},       {"pow(X, 2)", 1},
        {"X\n*\r\n2", 1},   {"  X  ", 1},  {"log10(sqrt(X))", 1},  {"0x1F & X", 1}, {".5 * X + 1.e3", 1},
        {"a+b+a*b+c+b", 3}, {"b + a", 2},  {"X * X", 1},           {"Y+X+Y", 2},    {"x+X+x", 2},
    };
    for (const Case& c : cases) {
        Subject s;
        EXPECT_TRUE(s.Read(c.text)) << c.text;
        // An empty list rules out warnings as well as errors.
        EXPECT_TRUE(s.findings->empty()) << c.text << ": " << testing::PrintToString(*s.findings);
        EXPECT_EQ(s.formula.NumberOfInputs(), c.inputs) << c.text;
    }
}

TEST(FormulaReading, ErrorsHaveLineAndPosition) {
    struct Case {
        std::string text;
        std::vector<Finding> findings;
    };
    // Lines and positions count from 1, and positions start again on each line. An error at the
    // end points one past the last character: "X +" gives 4. A malformed number is reported where
    // it starts, a wrong argument count at the closing parenthesis. After an unexpected character
    // reading goes on, so in "X # 2" the 2 then lacks an operator. The two bytes of é give a
    // single finding.
    const Case cases[] = {
        {"", {At(nbEmptyFormula, 1, 1)}},
        {"X +", {At(nbOperandExpected, 1, 4)}},
        {"X + * 2", {At(nbOperandExpected, 1, 5)}},
        {"(X + 1", {At(nbCloseExpected, 1, 7)}},
        {"X 2", {At(nbOperatorExpected, 1, 3)}},
        {"X # 2", {At(nbUnexpectedCharacter, 1, 3), At(nbOperatorExpected, 1, 5)}},
        {"X < 2", {At(nbUnexpectedCharacter, 1, 3), At(nbOperatorExpected, 1, 5)}},
        {"2X", {At(nbMalformedNumber, 1, 1)}},
        {"X * 1e", {At(nbMalformedNumber, 1, 5)}},
        {"1.2.3", {At(nbMalformedNumber, 1, 1)}},
        {"0x + 1", {At(nbMalformedNumber, 1, 1)}},
        {"0x1G", {At(nbMalformedNumber, 1, 1)}},
        {"1e+", {At(nbMalformedNumber, 1, 1)}},
        {"X - 1e+X", {At(nbMalformedNumber, 1, 5)}},
        {"2.5e- * X", {At(nbMalformedNumber, 1, 1)}},
        {"X * 7e5y", {At(nbMalformedNumber, 1, 5)}},
        {"0.5. + X", {At(nbMalformedNumber, 1, 1)}},
        {"X * 1e999", {At(nbNumberOutOfRange, 1, 5)}},
        {"0x1FFFFFFFFFFFFFFFF", {At(nbNumberOutOfRange, 1, 1)}},
        {"sin X", {At(nbOpenExpected, 1, 5)}},
        {"SIN(X)", {At(nbNotAFunction, 1, 1)}},
        {"pow(X)", {At(nbArgumentCount, 1, 6)}},
        {"sin(X, 2)", {At(nbArgumentCount, 1, 9)}},
        {"sin()", {At(nbArgumentCount, 1, 5)}},
        {"X\n+ *\n2", {At(nbOperandExpected, 2, 3)}},
        {"X +\n\n  (2", {At(nbCloseExpected, 3, 5)}},
        {"\xC3\xA9", {At(nbUnexpectedCharacter, 1, 1)}},
        {"\x01X", {At(nbUnexpectedCharacter, 1, 1)}},
        {"(X + 1))", {At(nbOperatorExpected, 1, 8)}},
        {"X = 1", {At(nbUnexpectedCharacter, 1, 3), At(nbOperatorExpected, 1, 5)}},
    };
    for (const Case& c : cases) {
        Subject s;
        EXPECT_FALSE(s.Read(c.text)) << c.text;
        // Findings compare without their text; the wording has a test of its own below.
        EXPECT_EQ(*s.findings, c.findings) << c.text;
        // A failed reading leaves no half-read formula: no inputs are counted and nothing can be
        // calculated.
        EXPECT_EQ(s.formula.NumberOfInputs(), 0) << c.text;
        double y = 0.0;
        EXPECT_FALSE(s.formula.Calculate(y, 1.0)) << c.text;
    }
}

TEST(FormulaReading, ErrorTextsNameWhatIsWrong) {
    struct Case {
        const char* text;
        const char* words;
    };
    const Case cases[] = {
        {"SIN(X)", "'SIN' is not a function"}, {"2X", "'2X'"},   {"X + * 2", "'*'"}, {"(X", "the end of the formula"},
        {"pow(X)", "two arguments"},           {"X $ 1", "'$'"},
    };
    for (const Case& c : cases) {
        Subject s;
        s.Read(c.text);
        // Has to end the test here, because front() of an empty list is undefined.
        ASSERT_FALSE(s.findings->empty()) << c.text;
        EXPECT_NE(s.findings->front().text.find(c.words), std::string::npos) << s.findings->front();
    }
}

TEST(FormulaReading, LeadingZeroIsDecimalWithAWarning) {
    Subject s;
    ASSERT_TRUE(s.Read("010 + X"));
    ASSERT_EQ(s.findings->size(), 1u);
    EXPECT_TRUE(s.findings->front().warning);
    EXPECT_EQ(s.findings->front().id, nbLeadingZero);
    EXPECT_EQ(s.findings->front().pos, 1);
    double y = 0.0;
    ASSERT_TRUE(s.formula.Calculate(y, 1.0));
    // 10 + 1; read as octal, 010 would be 8 and the sum 9.
    EXPECT_EQ(y, 11.0);
    // Zero itself, and reals, are not suspect.
    EXPECT_TRUE(s.Read("0 + 0.5 + 00.5 * X"));
    // Read emptied the list first, so the warning from the formula before does not show up here.
    EXPECT_TRUE(s.findings->empty());
}

TEST(FormulaReading, AWarningThatIsRefusedStopsTheReading) {
    // This sink answers false to everything, which turns a mere warning into a failed reading.
    Subject s(false);
    EXPECT_FALSE(s.Read("010 + X"));
    EXPECT_EQ(s.findings->size(), 1u);
    EXPECT_EQ(s.formula.NumberOfInputs(), 0);
}

TEST(FormulaReading, SinkDecidesWhetherReadingGoesOn) {
    Subject goingOn(true);
    EXPECT_FALSE(goingOn.Read("X # 2 + + )"));
    // A lower limit only, so the test does not fix how many follow-up errors are reported.
    EXPECT_GE(goingOn.findings->size(), 3u);
    Subject stopping(false);
    EXPECT_FALSE(stopping.Read("X # 2 + + )"));
    EXPECT_EQ(stopping.findings->size(), 1u);
    // Without a sink the first error ends the reading, and still fails it.
    NbFormula silent;
    EXPECT_FALSE(silent.SetFormula("X # 2", 0, 1));
    EXPECT_EQ(silent.NumberOfInputs(), 0);
}

TEST(FormulaReading, ManyErrorsAreCut) {
    Subject s;
    EXPECT_FALSE(s.Read(std::string(1000, '#')));
    // The sink asks to go on each time, yet of 1000 bad characters only 25 are reported.
    EXPECT_EQ(s.findings->size(), 25u);
}

TEST(FormulaReading, NestingIsBounded) {
    auto nested = [](std::size_t depth) { return std::string(depth, '(') + "X" + std::string(depth, ')'); };
    Subject s;
    EXPECT_TRUE(s.Read(nested(32)));
    EXPECT_FALSE(s.Read(nested(33)));
    // The finding points at the 33rd parenthesis, the first one beyond the 32 allowed.
    EXPECT_EQ(*s.findings, std::vector<Finding>{At(nbNestedTooDeeply, 1, 33)});
    // Far too deep ends at once, with one finding.
    EXPECT_FALSE(s.Read(std::string(1000000, '(')));
    EXPECT_EQ(s.findings->size(), 1u);
    std::string calls;
    for (int i = 0; i < 100000; ++i)
        calls += "sin(";
    EXPECT_FALSE(s.Read(calls + "X"));
    // Each "sin(" takes four characters, so the parenthesis of the 33rd call stands at 4 * 32 + 4
    // = 132.
    EXPECT_EQ(*s.findings, std::vector<Finding>{At(nbNestedTooDeeply, 1, 4 * 32 + 4)});
    // A call without parentheses nests as well.
    std::string bare;
    for (int i = 0; i < 100000; ++i)
        bare += "sin ";
    EXPECT_FALSE(s.Read(bare + "X"));
    // One name of 100000 letters before as many parentheses; only the failure is checked, not its
    // place.
    EXPECT_FALSE(s.Read(std::string(100000, 's') + std::string(100000, '(')));
}

TEST(FormulaReading, LongFormulasRead) {
    // Prefix operators and long chains of operators do not nest, so length alone is no error.
    Subject s;
    // An odd number of signs leaves one minus, so 2 becomes -2.
    ASSERT_TRUE(s.Read(std::string(100001, '-') + "X"));
    double y = 0.0;
    ASSERT_TRUE(s.formula.Calculate(y, 2.0));
    EXPECT_EQ(y, -2.0);
    std::string sum = "X";
    for (int i = 0; i < 100000; ++i)
        sum += " + 1";
    ASSERT_TRUE(s.Read(sum));
    ASSERT_TRUE(s.formula.Calculate(y, 0.5));
    // Each partial sum is a whole number plus 0.5, which a double holds exactly, so exact equality
    // is right here.
    EXPECT_EQ(y, 100000.5);
}

TEST(FormulaReading, AFailedReadingForgetsTheFormerFormula) {
    Subject s;
    ASSERT_TRUE(s.Read("X * 2"));
    double y = 0.0;
    ASSERT_TRUE(s.formula.Calculate(y, 3.0));
    EXPECT_FALSE(s.Read("X *"));
    // A mark that shows whether the refused calls write to y.
    y = -1.0;
    EXPECT_FALSE(s.formula.Calculate(y, 3.0));
    EXPECT_EQ(y, -1.0);
    EXPECT_FALSE(s.formula.CalculateInverse(y, 6.0, 1e-13));
    NbConvTable table;
    EXPECT_FALSE(s.formula.CalculateApproximation(table, 1e-5));
}

namespace {

// Counts its own deletions in a variable of the test, since a member could no longer be read once
// the sink is gone.
struct Counted : NbErrorFunction {
    explicit Counted(int& deletions) : deletions_(deletions) {}
    ~Counted() override { ++deletions_; }
    bool Error(bool, int, std::string, int, int) override {
        ++calls;
        return true;
    }
    int calls = 0;
    int& deletions_;
};

} // namespace

TEST(FormulaReading, TheObjectOwnsItsSink) {
    int deletions = 0;
    {
        NbFormula f;
        auto* first = new Counted(deletions);
        f.SetErrorFunction(first);
        f.SetErrorFunction(first); // the same sink again is no change of owner
        EXPECT_EQ(deletions, 0);
        f.SetErrorFunction(new Counted(deletions));
        EXPECT_EQ(deletions, 1);
        // If the copies shared the sink, it would be deleted again with each of them and the count
        // would pass 2.
        NbFormula copy(f);
        NbFormula assigned;
        assigned = f;
    }
    // One deletion came from the replacement and one from the end of the formula's scope.
    EXPECT_EQ(deletions, 2);
}

TEST(FormulaReading, ACopyHasNoSink) {
    int deletions = 0;
    NbFormula f;
    auto* sink = new Counted(deletions);
    f.SetErrorFunction(sink);
    NbFormula copy(f);
    EXPECT_FALSE(copy.SetFormula("X +", 0, 1));
    // The sink pointer is still valid here because f owns it and is alive. The copy's reading
    // failed, but told this sink nothing.
    EXPECT_EQ(sink->calls, 0);
    EXPECT_FALSE(f.SetFormula("X +", 0, 1));
    EXPECT_EQ(sink->calls, 1);
}

TEST(FormulaReading, CoefficientsAreChecked) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double c[6];
        std::vector<Finding> findings;
    };
    // Each coefficient that is NaN or infinite gives a finding of its own, so two bad ones give
    // two. Their place is 0, 0, as there is no text to point into. A divisor whose three
    // coefficients are all zero is refused too.
    const Case cases[] = {
        {{0, 1, 0, 0, 0, 1}, {}},
        {{nan, 1, 0, 0, 0, 1}, {At(nbBadCoefficient, 0, 0)}},
        {{0, 1, inf, 0, -inf, 1}, {At(nbBadCoefficient, 0, 0), At(nbBadCoefficient, 0, 0)}},
        {{0, 1, 0, 0, 0, 0}, {At(nbZeroDivisor, 0, 0)}},
    };
    for (const Case& c : cases) {
        Subject s;
        // Gives the object a working formula first, so that refused coefficients are seen to
        // discard it: were it kept, Calculate would still succeed below.
        ASSERT_TRUE(s.Read("X * 7"));
        bool ok = s.formula.SetCoeff(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5]);
        EXPECT_EQ(ok, c.findings.empty());
        EXPECT_EQ(*s.findings, c.findings);
        EXPECT_EQ(s.formula.NumberOfInputs(), ok ? 1 : 0);
        double y = 0.0;
        EXPECT_EQ(s.formula.Calculate(y, 2.0), ok);
    }
}
