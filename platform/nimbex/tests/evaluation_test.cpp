/*
 * Evaluates formulas through Calculate and compares the results with expected doubles, for the
 * most part exactly rather than within a tolerance. Formulas come as text through Make or
 * SetFormula, or as six coefficients through SetCoeff. Calculate answers by its return value and
 * writes y on success; many tests preset y with NaN or -7 to show whether it was written. The
 * integer settings add a rounding step before evaluation for the input and after it for the
 * output. The last tests change a formula after copying it, to show that copies keep their own
 * program and settings.
 */
#include "support.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>

using namespace nbtest;

namespace {

struct Value {
    const char* text;
    double x;
    double expected;
};

// An ASSERT inside this helper leaves the helper, not the test that called it: the remaining rows
// of that call are skipped and the caller goes on.
void ExpectValues(std::initializer_list<Value> cases) {
    for (const Value& c : cases) {
        NbFormula f = Make(c.text);
        // NaN compares unequal to everything, so a Calculate that returned true without writing y
        // would fail the comparison below.
        double y = std::nan("");
        ASSERT_TRUE(f.Calculate(y, c.x)) << c.text << " at " << c.x;
        EXPECT_EQ(y, c.expected) << c.text << " at " << c.x;
    }
}

} // namespace

TEST(FormulaEvaluation, Numbers) {
    // Hexadecimal numbers are unsigned, so 0xFFFFFFFF is 4294967295 and not -1. Leading zeros do
    // not count against their size: the longest one here has more than the sixteen digits that
    // fill 64 bits, and is still 1.
    ExpectValues({
        {"42", 0, 42.0},
        {"0.25", 0, 0.25},
        {".5", 0, 0.5},
        {"5.", 0, 5.0},
        {"1e3", 0, 1000.0},
        {"2.5E-3", 0, 0.0025},
        {"1e+2", 0, 100.0},
        {"0x1F", 0, 31.0},
        {"0XfF", 0, 255.0},
        {"0xFFFFFFFF", 0, 4294967295.0},
        {"0x0000000000000000000001", 0, 1.0},
        {"0.1", 0, 0.1},
        {"1.7976931348623157e308", 0, most},
        {"4.9e-324", 0, 4.9e-324},
    });
}

// Each number is the double nearest to it, whether its digits give the value at once or need the full conversion:
// the ends of what a double holds exactly, long mantissas, fractions and exponents on either side of them.
TEST(FormulaEvaluation, NumbersAreTheNearestDouble) {
    // 9007199254740993 is 2^53 + 1, halfway between two doubles, and goes to the even one,
    // 9007199254740992; 9007199254740995 goes up to 9007199254740996 by the same rule. 1e22 is the
    // largest power of ten that a double holds exactly, so 1e23 cannot be reached by one exact
    // scaling step. The long runs of zeros make the digit count or the exponent look extreme while
    // the value stays ordinary.
    const char* const texts[] = {
        "9007199254740992",
        "9007199254740993",
        "9007199254740995",
        "18014398509481985",
        "1e22",
        "1e23",
        "1e-22",
        "1e-23",
        "4.35e22",
        "0.1",
        "0.3",
        "123456789012345678901234567890",
        "1.7976931348623157e308",
        "2.2250738585072014e-308",
        "4.9e-324",
        "0.000000000000000000000000000001e30",
        "1000000000000000000000000000000e-30",
        "1e000000000000000000000000000000000000001",
        "3.14159265358979323846264338327950288",
        "7.00000000000000000000000000000000000001",
        "0.821",
        "12.25",
        "9.5367431640625e-7",
        "1E+5",
        "1.e3",
        ".0625",
        "00000000000000000000000000000000000000001.5",
    };
    for (const char* text : texts) {
        double expected = 0.0;
        std::string_view s(text);
        // The standard library supplies the expected value. Just the error code is checked, not
        // how far it read, so the list must hold plain decimal numbers: of 0x1F it would read the
        // 0 and stop.
        ASSERT_EQ(std::from_chars(s.data(), s.data() + s.size(), expected).ec, std::errc()) << text;
        NbFormula f = Make(text);
        double y = std::nan("");
        ASSERT_TRUE(f.Calculate(y, 0)) << text;
        EXPECT_EQ(y, expected) << text;
    }
}

// The expected values are what C gives for the same expression on integers.
TEST(FormulaEvaluation, PrecedenceAndAssociativityAreCs) {
    // Each row gives another answer under a wrong grouping. In 1 << 2 + 1 the sum comes first,
    // giving 1 << 3 = 8; in 1 | 6 ^ 3 & 5 the steps are 3 & 5 = 1, 6 ^ 1 = 7, 1 | 7 = 7; 64 / 4 /
    // 2 is 8 from the left but 32 from the right. The divisions come out whole, because division
    // here is not the integer division of C.
    ExpectValues({
        {"1 + 2 * 3", 0, 7},      {"(1 + 2) * 3", 0, 9},  {"10 - 4 - 3", 0, 3},     {"64 / 4 / 2", 0, 8},
        {"2 * 3 % 4", 0, 2},      {"7 % 4 * 2", 0, 6},    {"1 << 2 + 1", 0, 8},     {"2 - 1 << 1", 0, 2},
        {"100 >> 2 >> 1", 0, 12}, {"1 << 3 << 2", 0, 32}, {"6 & 3 | 8", 0, 10},     {"1 | 6 ^ 3 & 5", 0, 7},
        {"12 ^ 10 | 1", 0, 7},    {"8 | 1 << 2", 0, 12},  {"6 & 4 << 1", 0, 0},     {"-2 * 3", 0, -6},
        {"-X * X", 3, -9},        {"- - 3", 0, 3},        {"7 - -2", 0, 9},         {"~0 & 0xFF", 0, 255},
        {"~X + 1", 5, -5},        {"-(X) * +2", 4, -8},   {"X * 2 + X / 4", 8, 18},
    });
}

TEST(FormulaEvaluation, DivisionIsExactAndModuloIsTheRemainder) {
    // The remainder takes the sign of the left operand, as std::fmod does: -7 % 4 is -3 and 7 % -4
    // is 3. Fractions are kept, so 7.5 % 2 is 1.5.
    ExpectValues({
        {"7 / 2", 0, 3.5},
        {"X / 3", 1, 1.0 / 3.0},
        {"7 % 4", 0, 3},
        {"-7 % 4", 0, -3},
        {"7 % -4", 0, 3},
        {"7.5 % 2", 0, 1.5},
        {"X % 0.25", 1.3, std::fmod(1.3, 0.25)},
    });
}

TEST(FormulaEvaluation, BitOperatorsCutTowardZeroAndNeverWrap) {
    // Operands lose their fraction toward zero, so 7.9 acts as 7 and -0.9 as 0. A right shift of a
    // negative number rounds down instead: -9 >> 1 is -5. Shifting 1 left by 63 must give plus
    // 2^63, where a signed 64-bit integer would turn negative.
    ExpectValues({
        {"X & 3", 7.9, 3},
        {"X & 3", -0.9, 0},
        {"X | 1", -4, -3},
        {"X ^ 0xFF", 0x0F, 0xF0},
        {"(X >> 4) & 0x0F", 0x1234, 3},
        {"X >> 1", -9, -5},
        {"X >> 63", -1, -1},
        {"1 << 40", 0, 1099511627776.0},
        {"X << 63", 1, 9223372036854775808.0},
        {"X << 0", 5.7, 5},
        {"~X", -1, 0},
        {"~X", 0x7FFFFFFF, -2147483648.0},
    });
}

TEST(FormulaEvaluation, FunctionsAgreeWithTheStandardLibrary) {
    struct Case {
        const char* text;
        std::function<double(double)> f;
        double x;
    };
    // The results must match to the last bit, so each lambda keeps the order of its text. X * 0.1
    // * 3 and 0.1 * 3 * X are separate rows because 0.1 * 3 is not the double 0.3, and regrouping
    // one into the other can change the last digit.
    const Case cases[] = {
        {"abs(X)", [](double x) { return std::fabs(x); }, -2.5},
        {"sqrt(X)", [](double x) { return std::sqrt(x); }, 2},
        {"exp(X)", [](double x) { return std::exp(x); }, 1.5},
        {"log(X)", [](double x) { return std::log(x); }, 10},
        {"log10(X)", [](double x) { return std::log10(x); }, 2000},
        {"pow(X, 1.5)", [](double x) { return std::pow(x, 1.5); }, 3},
        {"pow(2, X)", [](double x) { return std::pow(2, x); }, -3},
        {"sin(X)", [](double x) { return std::sin(x); }, 0.7},
        {"cos(X)", [](double x) { return std::cos(x); }, 0.7},
        {"tan(X)", [](double x) { return std::tan(x); }, 0.7},
        {"asin(X)", [](double x) { return std::asin(x); }, 0.7},
        {"acos(X)", [](double x) { return std::acos(x); }, 0.7},
        {"atan(X)", [](double x) { return std::atan(x); }, 7},
        {"sinh(X)", [](double x) { return std::sinh(x); }, 0.7},
        {"cosh(X)", [](double x) { return std::cosh(x); }, 0.7},
        {"tanh(X)", [](double x) { return std::tanh(x); }, 0.7},
        {"X * 0.1 * 3", [](double x) { return x * 0.1 * 3; }, 7},
        {"0.1 * 3 * X", [](double x) { return 0.1 * 3 * x; }, 7},
        {"(X - 32) * 5 / 9", [](double x) { return (x - 32) * 5 / 9; }, 100},
        {"1000 / (X + 0.5) - 2", [](double x) { return 1000 / (x + 0.5) - 2; }, 3},
        {"sqrt(X * X + 1) / (1 + exp(-X))", [](double x) { return std::sqrt(x * x + 1) / (1 + std::exp(-x)); }, 1.25},
    };
    for (const Case& c : cases) {
        NbFormula f = Make(c.text);
        double y = 0.0;
        ASSERT_TRUE(f.Calculate(y, c.x)) << c.text;
        EXPECT_EQ(y, c.f(c.x)) << c.text;
    }
}

TEST(FormulaEvaluation, WhatCannotBeComputedAnswersFalse) {
    struct Case {
        const char* text;
        double x;
    };
    // Several rows would give an ordinary number if infinity were carried along: 1 / exp(1000)
    // would be 0, and infinity to the power 0 would be 1. They must fail all the same. The bit
    // operators refuse operands such as 1e19, beyond the signed 64-bit range of about 9.22e18, as
    // well as shift counts of 64 or -1. X + Y fails because one value is given for two inputs.
    const Case cases[] = {
        {"1 / X", 0},
        {"0 / X", 0},
        {"X % 0", 5},
        {"X % (X - X)", 5},
        {"sqrt(X)", -1},
        {"log(X)", 0},
        {"log(X)", -1},
        {"log10(X)", -1},
        {"asin(X)", 2},
        {"acos(X)", -1.5},
        {"pow(X, 0.5)", -4},
        {"pow(X, -1)", 0},
        {"exp(X)", 1000},
        // The intermediate overflows, though the quotient would not.
        {"1 / exp(X)", 1000},
        {"sinh(X)", 1000},
        {"X * X", 1e200},
        {"X * 1e308 * 10", 1},
        {"X << 64", 1},
        {"1 << X", -1},
        {"X & 1", 1e19},
        {"X | 1", -1e19},
        {"~X", 1e19},
        {"X / (1 / 0)", 1},
        {"1 / 0 + X", 1},
        {"X + Y", 1},
        // An overflow stays a failure where a later step would turn it back into a number.
        {"1 / (X * 1e308 * 10)", 1},
        {"atan(X * 1e308 * 10)", 1},
        {"pow(X * 1e308 * 10, 0)", 1},
        {"X % (X * 1e308 * 10)", 1},
        {"(X * 1e308 * 10) * 0", 1},
        {"tanh(X * 1e308 * 10 - X * 1e308 * 10)", 1},
        {"X * 1e308 + 1e308", 1},
        {"X / 0 - 1", 1},
    };
    for (const Case& c : cases) {
        NbFormula f = Make(c.text);
        // A refused calculation must leave the caller's variable alone, which the -7 shows
        // afterwards.
        double y = -7.0;
        EXPECT_FALSE(f.Calculate(y, c.x)) << c.text << " at " << c.x;
        EXPECT_EQ(y, -7.0) << c.text;
    }
    // Even the formula X, which computes nothing, refuses NaN and infinity as input. A formula
    // that was given neither text nor coefficients has no answer either.
    NbFormula f = Make("X");
    double y = 0.0;
    EXPECT_FALSE(f.Calculate(y, std::nan("")));
    EXPECT_FALSE(f.Calculate(y, std::numeric_limits<double>::infinity()));
    NbFormula empty;
    EXPECT_FALSE(empty.Calculate(y, 1.0));
}

TEST(FormulaEvaluation, LinearFormulasAndSquaresRoundAsWritten) {
    // Each operation rounds once, in the order written, however the program is laid out.
    for (double x : {0.0, 1.0, 0.1, 3.7, -255.25, 1e-300, 65535.0}) {
        // These shapes invite shortcuts that round differently: multiplying by 1 / 3 instead of
        // dividing by 3, merging * 2 * 3 into one factor, or fusing a multiplication with the
        // addition after it, which rounds once instead of twice. Taking X - (-1.5) as x + 1.5 is
        // exact, and pow(X, 2) must equal x * x.
        ExpectValues({{"X * 0.728 - 1.5", x, x * 0.728 - 1.5},
                      {"(X - (-1.5)) / 0.728", x, (x + 1.5) / 0.728},
                      {"X / 3 + 0.1", x, x / 3 + 0.1},
                      {"1000 / (X + 0.5)", x, 1000 / (x + 0.5)},
                      {"pow(X, 2)", x, x * x},
                      {"pow(X, 2) / 3 + sqrt(X * X)", x, x * x / 3 + std::sqrt(x * x)},
                      {"X * 2 * 3 + 4", x, x * 2 * 3 + 4},
                      {"(X + 0.5) * 0.3", x, (x + 0.5) * 0.3},
                      {"(X * 0.3 + 0.7) / 0.9 + 0.1", x, (x * 0.3 + 0.7) / 0.9 + 0.1}});
    }
}

TEST(FormulaEvaluation, ConstantsOnEitherSideAndSignedZerosKeepTheirValue) {
    // A constant may stand on either side of an operator and a subtraction may be of zero: the answer is what the
    // operation gives in the order written, to the sign of a zero.
    const Value cases[] = {
        {"0 - X", 0, 0.0},
        {"-0 - X", 0, -0.0},
        {"X - 0", -0.0, -0.0},
        {"X + 0", -0.0, 0.0},
        {"0 + X", -0.0, 0.0},
        {"X - -0", 0, 0.0},
        {"-1 * X", 0, -0.0},
        {"X * -1", 0, -0.0},
        {"-X", 0, -0.0},
        {"- -X", -0.0, -0.0},
        {"2 - X", 3, -1},
        {"1 / X", -4, -0.25},
        {"12 / X / 2", 3, 2},
        {"3 - (X - 1)", 1, 3},
        {"2 / (X + 2)", -3, -2},
        {"100 - X * 2", 0.5, 99},
        {"(2 - X) * (X - 2)", 5, -9},
        {"1 - 1 / (1 - X)", 2, 2},
        {"X * X - 2 * X", 3, 3},
    };
    for (const Value& c : cases) {
        NbFormula f = Make(c.text);
        double y = std::nan("");
        ASSERT_TRUE(f.Calculate(y, c.x)) << c.text << " at " << c.x;
        EXPECT_EQ(y, c.expected) << c.text << " at " << c.x;
        // The comparison above takes 0.0 and -0.0 as equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(y), std::signbit(c.expected)) << c.text << " at " << c.x;
    }
    double y = -7.0;
    EXPECT_FALSE(Make("2 / (X - X)").Calculate(y, 1));
    EXPECT_FALSE(Make("2 - 1 / (X - X)").Calculate(y, 1));
    EXPECT_EQ(y, -7.0);
}

TEST(FormulaEvaluation, IntegerOutputRoundsToTheNearest) {
    // Halves go up, toward plus infinity: 2.5 gives 3 but -2.5 gives -2, where std::round would
    // give -3. The last small fraction and the large number rule out a bare floor(x + 0.5):
    // 0.49999999999999994 + 0.5 rounds to 1, and 4503599627370497 + 0.5 rounds to the even
    // 4503599627370498.
    const Value cases[] = {
        {"X / 2", 5, 3},
        {"X / 2", -5, -2},
        {"X / 2", 3, 2},
        {"X / 2", -3, -1},
        {"X", 2.4999, 2},
        {"X", -2.6, -3},
        {"X", 0.49999999999999994, 0},
        {"X * 0.1", 25, 3},
        {"X", 4503599627370497.0, 4503599627370497.0},
    };
    for (const Value& c : cases) {
        NbFormula f = Make(c.text);
        f.SetOutIsReal(false);
        double y = 0.0;
        ASSERT_TRUE(f.Calculate(y, c.x)) << c.text;
        EXPECT_EQ(y, c.expected) << c.text << " at " << c.x;
    }
}

TEST(FormulaEvaluation, IntegerInputRoundsBeforeEvaluation) {
    NbFormula f = Make("X * 10");
    f.SetIsReal(false);
    EXPECT_FALSE(f.GetIsReal());
    // The input is rounded by the same rule before the multiplication: 2.5 becomes 3 and gives 30,
    // -2.5 becomes -2 and gives -20. Rounding just the result would leave 2.4 at 24 instead of 20.
    for (auto [x, expected] : {std::pair{2.5, 30.0}, {-2.5, -20.0}, {2.4, 20.0}, {7.0, 70.0}}) {
        double y = 0.0;
        ASSERT_TRUE(f.Calculate(y, x));
        EXPECT_EQ(y, expected) << x;
    }
}

TEST(FormulaEvaluation, RationalFunction) {
    struct Case {
        double c[6];
        double x;
        double expected;
    };
    // The first three coefficients are the numerator from the square down to the constant, the
    // last three the denominator: 0, 2, 1 over 0, 0, 1 at 3 is 2 * 3 + 1 = 7. At 1e200 the square
    // overflows even where its coefficient is 0, and 0 times infinity is NaN, so the row that
    // expects 5 needs care too.
    const Case cases[] = {
        {{0, 2, 1, 0, 0, 1}, 3, 7},     {{1, 0, 0, 0, 0, 4}, 3, 2.25},
        {{0, 1, 0, 0, 1, 1}, 1, 0.5},   {{2, 0, 1, 1, 0, 0}, 1e200, 2}, // far out the squares would overflow
        {{0, 0, 5, 0, 0, 1}, 1e200, 5}, {{0, 1, -1, 0, 2, 3}, -0.25, (-0.25 - 1) / (2 * -0.25 + 3)},
    };
    for (const Case& c : cases) {
        NbFormula f;
        ASSERT_TRUE(f.SetCoeff(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5]));
        double y = 0.0;
        ASSERT_TRUE(f.Calculate(y, c.x)) << c.x;
        // Allows four units in the last place, unlike the exact comparisons for formulas written
        // as text.
        EXPECT_DOUBLE_EQ(y, c.expected) << c.x;
    }
    NbFormula pole;
    // This is 1 / (x - 2): no answer at 2, and 1 at 3.
    ASSERT_TRUE(pole.SetCoeff(0, 0, 1, 0, 1, -2));
    double y = 0.0;
    EXPECT_FALSE(pole.Calculate(y, 2.0));
    EXPECT_TRUE(pole.Calculate(y, 3.0));
    EXPECT_EQ(y, 1.0);
}

TEST(FormulaEvaluation, CopiesAreIndependent) {
    NbFormula f = Make("X * 3 + 1", 0, 10);
    f.SetOutIsReal(false);
    NbFormula copy(f);
    NbFormula assigned;
    assigned = f;
    // Changing the source after both copies were made shows anything still shared. The copies must
    // go on computing 0.4 * 3 + 1 = 2.2, rounded to 2 by the integer output setting they took
    // over.
    f.SetFormula("X - 100", 0, 10);
    f.SetOutIsReal(true);
    for (const NbFormula* g : {&copy, &assigned}) {
        double y = 0.0;
        ASSERT_TRUE(g->Calculate(y, 0.4));
        EXPECT_EQ(y, 2.0);
        EXPECT_FALSE(g->GetOutIsReal());
        EXPECT_EQ(g->NumberOfInputs(), 1);
    }
    NbFormula rational;
    ASSERT_TRUE(rational.SetCoeff(0, 2, 0, 0, 0, 1));
    NbFormula rationalCopy(rational);
    double x = 0.0;
    ASSERT_TRUE(rationalCopy.Calculate(x, 4.0));
    EXPECT_EQ(x, 8.0);
}

// Short programs and long ones are kept differently: copies, assignments and new readings between the two each
// compute their own formula.
TEST(FormulaEvaluation, ShortAndLongProgramsCopyAndReplaceEachOther) {
    const std::string shortText = "X * 2 + 1";
    std::string longText = "X";
    for (int i = 1; i <= 40; ++i)
        longText += " + sqrt(X * " + std::to_string(i) + ")";
    // Adds the terms from left to right as the text does, since another order could round
    // differently and break the exact comparison.
    auto longValue = [](double x) {
        double sum = x;
        for (int i = 1; i <= 40; ++i)
            sum += std::sqrt(x * i);
        return sum;
    };
    auto expect = [](const NbFormula& f, double x, double expected, const char* what) {
        double y = 0.0;
        ASSERT_TRUE(f.Calculate(y, x)) << what;
        EXPECT_EQ(y, expected) << what;
    };
    NbFormula longOne = Make(longText);
    NbFormula shortOne = Make(shortText);
    NbFormula copyOfLong(longOne);
    NbFormula copyOfShort(shortOne);
    NbFormula assigned = Make(shortText);
    // One object goes from short to long and back to short, so each change of storage is checked
    // in both directions. The short formula gives 3 * 2 + 1 = 7.
    assigned = longOne;
    expect(assigned, 3, longValue(3), "short, then a long one assigned");
    assigned = shortOne;
    expect(assigned, 3, 7, "long, then a short one assigned");
    // The sources now swap their formulas, while the copies made earlier must still answer with
    // the old ones.
    longOne.SetFormula(shortText, 0, 10);
    shortOne.SetFormula(longText, 0, 10);
    expect(longOne, 3, 7, "long, then a short one read");
    expect(shortOne, 3, longValue(3), "short, then a long one read");
    expect(copyOfLong, 3, longValue(3), "a copy of a long one");
    expect(copyOfShort, 3, 7, "a copy of a short one");
    // A text that cannot be read also discards the formula held before: Calculate then fails
    // instead of answering with the long formula.
    EXPECT_FALSE(shortOne.SetFormula("X +", 0, 10));
    double y = -7.0;
    EXPECT_FALSE(shortOne.Calculate(y, 3));
    EXPECT_EQ(y, -7.0);
}
