/*
 * Tests CalculateInverse, which looks for an input that gives a wanted output, on formulas read
 * from text and on quotients of two quadratics set through SetCoeff. Round trips send sampled
 * inputs through Calculate and back. The other tests state the answer themselves, or only the
 * bounds it must keep. The return value and the written x are checked apart, because a search that
 * finds nothing can still write the nearer bound. For that reason x often starts as NaN or as a
 * value that would show whether it was touched.
 */
#include "support.h"

#include <cmath>
#include <functional>
#include <string>

using namespace nbtest;

namespace {

// The C++ side must do the same operations in the same order as the text, because the results are
// compared for exact equality: a rearranged but mathematically equal expression may differ in its
// last bit. Both bounds are sampled too, so the function must be computable there.
struct Function {
    const char* text;
    std::function<double(double)> f;
    double lower;
    double upper;
};

// Rising and falling functions as conversions have them, each written twice: as a formula and in C++.
const Function monotone[] = {
    {"X * 0.1 + 5", [](double x) { return x * 0.1 + 5; }, 0, 255},
    {"(X - 100) * -0.25", [](double x) { return (x - 100) * -0.25; }, -1000, 1000},
    {"sqrt(X) * 3", [](double x) { return std::sqrt(x) * 3; }, 1, 65535},
    {"exp(X / 50)", [](double x) { return std::exp(x / 50); }, -200, 200},
    {"log(X + 1)", [](double x) { return std::log(x + 1); }, 0, 1e6},
    {"pow(X, 3) / 1000", [](double x) { return std::pow(x, 3) / 1000; }, 1, 500},
    {"1000 / (X + 10)", [](double x) { return 1000 / (x + 10); }, 0, 4000},
    {"-X * X + 7", [](double x) { return -x * x + 7; }, 1, 100},
    {"X / 65536 - 32768", [](double x) { return x / 65536 - 32768; }, -2147483648.0, 4294967295.0},
    {"atan(X / 10)", [](double x) { return std::atan(x / 10); }, -20, 20},
};

// The expected value goes second, because it sets the scale. Below 1 the scale stays 1 and the
// result is an absolute error, which avoids dividing by zero when 0 is expected but says nothing
// about very small values.
double Relative(double a, double b) { return std::fabs(a - b) / std::max(1.0, std::fabs(b)); }

} // namespace

TEST(FormulaInverse, RoundTripsOverTheRange) {
    for (const Function& c : monotone) {
        NbFormula f = Make(c.text, c.lower, c.upper);
        for (int i = 0; i <= 64; ++i) {
            // Takes 65 samples with both bounds among them: for 0 to 255, i = 32 gives 127.5 and i
            // = 64 gives 255.
            double x = c.lower + (c.upper - c.lower) * i / 64;
            double y = 0.0;
            ASSERT_TRUE(f.Calculate(y, x)) << c.text;
            ASSERT_EQ(y, c.f(x)) << c.text << " at " << x;
            // Starting from NaN, a call that answered true without writing would fail the
            // comparison below.
            double back = std::nan("");
            ASSERT_TRUE(f.CalculateInverse(back, y, 1e-13)) << c.text << " of " << y;
            // The limit is a hundred times the tolerance asked for, since y has already been
            // rounded. The bounds below allow no such slack.
            EXPECT_LE(Relative(back, x), 1e-11) << c.text << ": " << back << " for " << x;
            EXPECT_GE(back, c.lower);
            EXPECT_LE(back, c.upper);
        }
    }
}

TEST(FormulaInverse, IntegerInputIsRoundedAtTheEnd) {
    NbFormula f = Make("X * 0.5", 0, 100);
    f.SetIsReal(false);
    // 10.3 / 0.5 = 20.6 becomes 21 and 10.2 / 0.5 = 20.4 becomes 20, so the call succeeds although
    // the whole input no longer gives exactly the wanted value. The last two pairs lie on the
    // bounds.
    for (auto [value, expected] : {std::pair{10.3, 21.0}, {10.2, 20.0}, {0.0, 0.0}, {50.0, 100.0}}) {
        double x = 0.0;
        ASSERT_TRUE(f.CalculateInverse(x, value, 1e-13)) << value;
        EXPECT_EQ(x, expected) << value;
    }
    // The output's rounding does not make the function a staircase for the search.
    NbFormula g = Make("X * 0.5", 0, 100);
    // Only the output is whole here, so the input keeps its fraction: 10.3 / 0.5 = 20.6.
    g.SetOutIsReal(false);
    double x = 0.0;
    ASSERT_TRUE(g.CalculateInverse(x, 10.3, 1e-13));
    EXPECT_NEAR(x, 20.6, 1e-12);
}

// "Nearer" is measured in the function's value, not in x. The call answers false and still writes
// that bound.
TEST(FormulaInverse, BeyondTheBoundsGivesTheNearerBound) {
    struct Case {
        const char* text;
        double upper;
        double value;
        double expected;
    };
    // The lower bound is 0 throughout. X * 2 covers 0 to 20, so 100 gives the upper bound and -5
    // the lower; -X falls, which swaps the two. The constant 5 misses 6 equally at both ends, and
    // the lower bound wins. The pole formula gives about -3.33 at 0 and 1.43 at 1, so 1 is nearer
    // to 0.5.
    const Case cases[] = {
        {"X * 2", 10, 100, 10},       {"X * 2", 10, -5, 0}, {"-X", 10, -100, 10}, {"-X", 10, 3, 0}, {"5", 10, 6, 0},
        {"1 / (X - 0.3)", 1, 0.5, 1}, // the sign change at the pole is no answer
        {"sqrt(X - 1)", 10, -1, 10},  // only the upper bound can be computed
    };
    for (const Case& c : cases) {
        NbFormula f = Make(c.text, 0, c.upper);
        double x = std::nan("");
        EXPECT_FALSE(f.CalculateInverse(x, c.value, 1e-13)) << c.text;
        EXPECT_EQ(x, c.expected) << c.text;
    }
    // The root is of a number no greater than -1 everywhere, so neither bound has a value to
    // compare and x must stay as it was.
    NbFormula nowhere = Make("sqrt(-1 - abs(X))", 0, 10);
    double x = 3.0;
    EXPECT_FALSE(nowhere.CalculateInverse(x, 1, 1e-13));
    EXPECT_EQ(x, 3.0);
}

TEST(FormulaInverse, FindsAnswersPastPolesHolesAndFlats) {
    struct Case {
        const char* text;
        double lower;
        double upper;
        double value;
        double expected;
    };
    // For the sum of distances, 7 is reached at 15 - 2 * X = 7, X = 4, and again at X = 11, while
    // both bounds give more than 7. X * X = 4 likewise has -2 and 2, and the lower one is
    // expected.
    const Case cases[] = {
        {"1 / (X - 0.3)", 0, 1, 10, 0.4}, // the bounds lie on one side of the value
        {"1 / (X - 0.3)", 0, 1, -5, 0.1},
        {"sqrt(X)", -5, 5, 2, 4},                  // the lower bound cannot be computed
        {"log(X)", 0, 10, 1, std::exp(1.0)},       // nor here
        {"abs(X - 5) + abs(X - 10)", 0, 20, 7, 4}, // two answers: the lower one
        {"X * X", -10, 10, 4, -2},
    };
    for (const Case& c : cases) {
        NbFormula f = Make(c.text, c.lower, c.upper);
        double x = std::nan("");
        ASSERT_TRUE(f.CalculateInverse(x, c.value, 1e-13)) << c.text;
        EXPECT_NEAR(x, c.expected, 1e-9) << c.text;
    }
    // Between 5 and 10 the sum is 5 throughout, so any input from that stretch is accepted.
    NbFormula flat = Make("abs(X - 5) + abs(X - 10)", 0, 20);
    double x = 0.0;
    ASSERT_TRUE(flat.CalculateInverse(x, 5, 1e-13));
    EXPECT_GE(x, 5.0);
    EXPECT_LE(x, 10.0);
    // Every input answers a constant, and the expected one is 0. As x still holds at least 5 from
    // the search before, this also shows that it was written.
    NbFormula constant = Make("5", 0, 10);
    ASSERT_TRUE(constant.CalculateInverse(x, 5, 1e-13));
    EXPECT_EQ(x, 0.0);
}

// The width of this range, most - (-most), overflows to infinity, so a search cannot work with it
// as an ordinary number.
TEST(FormulaInverse, WholeRangeOfDoubles) {
    struct Case {
        const char* text;
        double value;
        // A predicate instead of one expected number, because some formulas have several right
        // answers, such as -2 and 2 for X * X = 4. For -3e-300 it compares by quotient, since
        // Relative would accept almost any tiny x.
        std::function<bool(double)> answers;
    };
    const Case cases[] = {
        {"X", 0.1, [](double x) { return Relative(x, 0.1) < 1e-13; }},
        {"X * 2", 1e300, [](double x) { return Relative(x, 5e299) < 1e-13; }},
        {"X * 2", -3e-300, [](double x) { return std::fabs(x / -1.5e-300 - 1) < 1e-13; }},
        {"exp(X)", 10, [](double x) { return Relative(x, std::log(10.0)) < 1e-13; }},
        {"1 / X", 1e-300, [](double x) { return Relative(x, 1e300) < 1e-13; }},
        {"1 / X", -4, [](double x) { return Relative(x, -0.25) < 1e-13; }},
        {"X * X", 4, [](double x) { return std::fabs(std::fabs(x) - 2) < 1e-13; }},
        // Far out neighbouring doubles are further apart than a period: the answer is then the double next to
        // which the sine crosses the value.
        {"sin(X)", 0.5,
         [](double x) {
             auto g = [](double t) { return std::sin(t) - 0.5; };
             double inf = std::numeric_limits<double>::infinity();
             // Accepts x when the sine is close to 0.5 there, or when the difference changes sign
             // between x and the double just below or just above it. The infinities only give
             // nextafter its direction.
             return std::fabs(g(x)) < 1e-9 || g(std::nextafter(x, -inf)) * g(x) <= 0 ||
                    g(x) * g(std::nextafter(x, inf)) <= 0;
         }},
    };
    for (const Case& c : cases) {
        NbFormula f = Make(c.text, -most, most);
        double x = std::nan("");
        ASSERT_TRUE(f.CalculateInverse(x, c.value, 1e-13)) << c.text;
        EXPECT_TRUE(c.answers(x)) << c.text << ": " << x;
    }
}

TEST(FormulaInverse, RefusesWhatIsNotANumber) {
    NbFormula f = Make("X", 0, 1);
    // Must survive the three refused calls below; it is checked once after the last.
    double x = 7.0;
    EXPECT_FALSE(f.CalculateInverse(x, std::nan(""), 1e-13));
    EXPECT_FALSE(f.CalculateInverse(x, std::numeric_limits<double>::infinity(), 1e-13));
    // Make reports a failure if the text does not read, so the NaN bound has to pass SetFormula
    // and be refused by the inverse.
    NbFormula nanBounds = Make("X", std::nan(""), 1);
    EXPECT_FALSE(nanBounds.CalculateInverse(x, 0.5, 1e-13));
    EXPECT_EQ(x, 7.0);
    // An unusable tolerance searches to the precision of a double.
    NbFormula g = Make("X * 3", 0, 1);
    ASSERT_TRUE(g.CalculateInverse(x, 1, std::nan("")));
    // Doubles near 1/3 lie about 5.6e-17 apart, so this limit admits at most the direct neighbour
    // of the expected value.
    EXPECT_NEAR(x, 1.0 / 3.0, 1e-16);
    ASSERT_TRUE(g.CalculateInverse(x, 1, -1));
    EXPECT_NEAR(x, 1.0 / 3.0, 1e-16);
    // A coarse tolerance is met, not exceeded.
    ASSERT_TRUE(g.CalculateInverse(x, 1, 1e-3));
    EXPECT_NEAR(x, 1.0 / 3.0, 1e-3);
}

// Runs 16 formulas over 5 ranges and 5 values, each with real and whole input: 800 searches that
// must end. Whether an answer is found is left open, and only a real answer that was found is held
// to the bounds.
TEST(FormulaInverse, EndsOnHostileFormulas) {
    const char* texts[] = {
        "sin(1 / X)", "1 / (X - 0.3)", "X >> 3",     "tan(X)",          "sqrt(-abs(X))", "pow(-1, X)",
        "X % 1",      "1 / (X * X)",   "exp(X * X)", "X - X",           "log(abs(X))",   "(X & 1) * 2 - 1",
        "1 / sin(X)", "pow(X, X)",     "0",          "cosh(X) * 1e300",
    };
    // Besides wide ranges there is a tiny one near zero and one that consists of the single point
    // 3.
    const double bounds[][2] = {{-most, most}, {0, 1}, {-2147483648.0, 4294967295.0}, {1e-300, 1e-299}, {3, 3}};
    const double values[] = {0, 0.5, -1e300, 1e-300, 7};
    for (const char* text : texts) {
        for (const auto& b : bounds) {
            for (bool real : {true, false}) {
                NbFormula f = Make(text, b[0], b[1]);
                f.SetIsReal(real);
                for (double value : values) {
                    double x = std::nan("");
                    // Whole input is left out of the bounds check because rounding can leave the
                    // range: no whole number lies between 1e-300 and 1e-299.
                    if (f.CalculateInverse(x, value, 1e-13) && real) {
                        EXPECT_GE(x, b[0]) << text;
                        EXPECT_LE(x, b[1]) << text;
                    }
                }
            }
        }
    }
}

namespace {

// Makes (a·x² + b·x + c) / (d·x² + e·x + f) over the given range. SetCoeff takes no bounds, so
// they are set separately. EXPECT is used because ASSERT cannot stand in a function that returns a
// value.
NbFormula Rational(double a, double b, double c, double d, double e, double f, double lower, double upper) {
    NbFormula r;
    EXPECT_TRUE(r.SetCoeff(a, b, c, d, e, f));
    r.SetMin(lower);
    r.SetMax(upper);
    return r;
}

} // namespace

TEST(FormulaInverse, RationalRoundTrips) {
    struct Case {
        double c[6];
        double lower;
        double upper;
    };
    // Each range must keep to a stretch where the function only rises or only falls, or another
    // root could come back instead of x. That is why the parabola is split at 0 and x / (x² + 1),
    // which turns at -1 and 1, stops at 0.9.
    const Case cases[] = {
        {{0, 2, 1, 0, 0, 1}, -100, 100},       // linear
        {{0, -0.5, 3, 0, 0, 1}, -100, 100},    // falling
        {{0, 1, 0, 0, 1, 10}, 0, 1000},        // a fraction
        {{1, 0, 0, 0, 0, 1}, 0, 50},           // the rising half of a parabola
        {{1, 0, 0, 0, 0, 1}, -50, 0},          // the falling half
        {{0, 100, -5, 0, 0, 0.01}, -1e6, 1e6}, // steep
        {{1, 3, 0, 0, 2, 7}, 0.5, 300},        // quadratic over linear
        {{0, 1, 0, 1, 0, 1}, -0.9, 0.9},       // x / (x² + 1), rising here
    };
    for (const Case& c : cases) {
        NbFormula r = Rational(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5], c.lower, c.upper);
        for (int i = 0; i <= 40; ++i) {
            double x = c.lower + (c.upper - c.lower) * i / 40;
            double y = 0.0;
            ASSERT_TRUE(r.Calculate(y, x));
            double back = std::nan("");
            ASSERT_TRUE(r.CalculateInverse(back, y, 1e-13)) << x;
            EXPECT_LE(Relative(back, x), 1e-10) << back << " for " << x;
        }
    }
}

TEST(FormulaInverse, RationalIsSolvedStably) {
    // x² + 1e8·x = y: the textbook formula loses every digit of the small root to cancellation.
    NbFormula r = Rational(1, 1e8, 0, 0, 0, 1, 0, 1);
    for (double y : {1e-3, 1e-9, 0.5}) {
        double x = 0.0;
        ASSERT_TRUE(r.CalculateInverse(x, y, 1e-13));
        // The small root in a form that adds instead of subtracting, so nothing cancels. For y =
        // 1e-3 it is about 1e-11, whereas in doubles 1e16 + 0.004 rounds to 1e16 and the usual
        // difference would be 0. The other root, near -1e8, is out of range.
        long double exact = 2.0L * y / (1e8L + std::sqrt(1e16L + 4.0L * y));
        EXPECT_LE(std::fabs(static_cast<long double>(x) - exact) / exact, 1e-14L) << y;
    }
    // Nearly linear: the tiny square must not throw the root away.
    NbFormula nearlyLinear = Rational(1e-20, 1, 0, 0, 0, 1, -10, 10);
    double x = 0.0;
    ASSERT_TRUE(nearlyLinear.CalculateInverse(x, 3, 1e-13));
    EXPECT_NEAR(x, 3.0, 1e-15);
    // Huge values in the equation do not overflow it.
    NbFormula scaled = Rational(0, 1, 0, 0, 0, 1, -most, most);
    ASSERT_TRUE(scaled.CalculateInverse(x, most, 1e-13));
    EXPECT_EQ(x, most);
    NbFormula halved = Rational(1, 0, 0, 0, 2, 0, -most, most); // x² / 2x = x / 2
    // Squaring the root on the way would give 4e614, far above the largest double of about
    // 1.8e308.
    ASSERT_TRUE(halved.CalculateInverse(x, 1e307, 1e-13));
    EXPECT_DOUBLE_EQ(x, 2e307);
    EXPECT_FALSE(halved.CalculateInverse(x, 1e308, 1e-13)); // 2e308 is no double
    // The refused call has written the upper bound, where x / 2 is about 9e307, the nearest the
    // range comes to 1e308.
    EXPECT_EQ(x, most);
}

TEST(FormulaInverse, RationalTakesTheRootInRange) {
    struct Case {
        double c[6];
        double lower;
        double upper;
        double value;
        // When false, `expected` is the bound that must be written all the same.
        bool found;
        double expected;
    };
    // For the function with the gap, the bounds give -4 and 6, so 5 is nearer to 2. For 1 / (x -
    // 2) and the value 0, they give -0.5 and about 0.33, so 5 wins again. A constant that misses
    // the value ties at both bounds and gives the lower one.
    const Case cases[] = {
        {{1, 0, 0, 0, 0, 1}, 0, 10, 4, true, 2},    {{1, 0, 0, 0, 0, 1}, -10, 0, 4, true, -2},
        {{1, 0, 0, 0, 0, 1}, -10, 10, 4, true, -2}, // both in range: the lower
        {{1, 0, 0, 0, 0, 1}, 0, 10, -1, false, 0},  // no real root: the nearer bound
        {{1, 0, 0, 0, 0, 1}, 0, 1, 4, false, 1},    // roots beyond the range
        {{0, 0, 1, 0, 1, -2}, 0, 5, 1, true, 3},    // 1 / (x - 2), across its pole
        {{0, 0, 1, 0, 1, -2}, 0, 5, 0, false, 5},   // never 0
        {{1, 0, -1, 0, 1, -1}, -5, 5, 2, false, 5}, // (x² - 1) / (x - 1) has a gap at 1, where it would be 2
        {{0, 0, 5, 0, 0, 1}, -10, 10, 5, true, 0},  // constant: every input, so the one nearest to zero
        {{0, 0, 5, 0, 0, 1}, 2, 3, 5, true, 2},     {{0, 0, 5, 0, 0, 1}, 2, 3, 6, false, 2},
    };
    for (const Case& c : cases) {
        NbFormula r = Rational(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5], c.lower, c.upper);
        double x = std::nan("");
        EXPECT_EQ(r.CalculateInverse(x, c.value, 1e-13), c.found) << c.value;
        EXPECT_NEAR(x, c.expected, 1e-12) << c.value;
    }
}

TEST(FormulaInverse, RationalIntegerInput) {
    NbFormula r = Rational(0, 0.1, 0, 0, 0, 1, 0, 1000);
    r.SetIsReal(false);
    double x = 0.0;
    // 2.56 / 0.1 = 25.6, which rounds to 26.
    ASSERT_TRUE(r.CalculateInverse(x, 2.56, 1e-13));
    EXPECT_EQ(x, 26.0);
}
