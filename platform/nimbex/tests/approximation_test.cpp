/*
 * Turns formulas into NbConvTable tables of points through CalculateApproximation and checks that
 * straight lines between the points follow the curve. Read copies a table into a vector, and
 * Interpolate evaluates that vector between two neighbouring points, so a test can compare the
 * table with a C++ lambda of the same formula. Further tests pin down the exact points for
 * straight lines, integer input and unordered bounds, and the refusals, which must return false
 * and leave a new table empty. A table may be used for several calls, and a later success replaces
 * its contents.
 */
#include "support.h"

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace nbtest;

namespace {

using Points = std::vector<std::pair<double, double>>;

// EXPECT_TRUE does not stop the loop: if GetValue fails without writing, the point enters the
// vector as (0, 0) and the comparisons that follow fail too.
Points Read(const NbConvTable& table) {
    Points points;
    for (int k = 0; k < table.NumberOfValues(); ++k) {
        double x = 0.0;
        double y = 0.0;
        EXPECT_TRUE(table.GetValue(x, y, k));
        points.emplace_back(x, y);
    }
    return points;
}

// The straight line through the table's points at x.
double Interpolate(const Points& points, double x) {
    // k becomes the right end of the segment around x. Starting at 1 keeps points[k - 1] valid,
    // and the loop stops at the last point. With points at 0, 10 and 20, x = 12 moves k to 2 and
    // uses the segment from 10 to 20. The vector needs at least two points.
    std::size_t k = 1;
    while (k + 1 < points.size() && points[k].first < x)
        ++k;
    auto [x0, y0] = points[k - 1];
    auto [x1, y1] = points[k];
    // The two x values must differ, or this divides by zero.
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

// The text and the lambda must do the same operations in the same order, because the points are
// compared with f for exact equality.
struct Function {
    const char* text;
    std::function<double(double)> f;
    double lower;
    double upper;
};

} // namespace

TEST(FormulaApproximation, StaysWithinTheTolerance) {
    const Function cases[] = {
        {"X * X", [](double x) { return x * x; }, -1000, 1000},
        {"sqrt(X)", [](double x) { return std::sqrt(x); }, 0, 4294967295.0},
        {"exp(X / 20)", [](double x) { return std::exp(x / 20); }, -100, 100},
        {"1000 / (X + 10)", [](double x) { return 1000 / (x + 10); }, 0, 65535},
        {"sin(X)", [](double x) { return std::sin(x); }, 0, 20},
        {"log(X)", [](double x) { return std::log(x); }, 1e-3, 1e6},
        {"(X - 32) * 5 / 9", [](double x) { return (x - 32) * 5 / 9; }, -2147483648.0, 4294967295.0},
    };
    const double tolerance = 1e-5;
    for (const Function& c : cases) {
        NbFormula formula = Make(c.text, c.lower, c.upper);
        NbConvTable table;
        ASSERT_TRUE(formula.CalculateApproximation(table, tolerance)) << c.text;
        Points points = Read(table);
        // Stops the test before front, back and Interpolate are used on a table too short for
        // them.
        ASSERT_GE(points.size(), 2u) << c.text;
        EXPECT_EQ(points.front().first, c.lower) << c.text;
        EXPECT_EQ(points.back().first, c.upper) << c.text;
        for (std::size_t k = 0; k < points.size(); ++k) {
            // The points lie on the curve itself, not beside it to spread the error, so equality
            // is exact.
            EXPECT_EQ(points[k].second, c.f(points[k].first)) << c.text;
            if (k > 0) {
                EXPECT_LT(points[k - 1].first, points[k].first) << c.text;
            }
        }
        // The tolerance scales with the larger magnitude at the two bounds, but never drops below
        // the plain value. X * X on -1000 to 1000 may miss by 1e6 * 1e-5 = 10, while sin(X) on 0
        // to 20 may miss by 1e-5.
        double allowed = tolerance * std::max({1.0, std::fabs(c.f(c.lower)), std::fabs(c.f(c.upper))});
        for (int i = 0; i <= 10000; ++i) {
            double x = c.lower + (c.upper - c.lower) * i / 10000;
            EXPECT_LE(std::fabs(Interpolate(points, x) - c.f(x)), allowed) << c.text << " at " << x;
        }
    }
}

TEST(FormulaApproximation, AStraightLineNeedsItsEndsOnly) {
    // For -most to most the width upper - lower overflows to infinity, yet the two ends must still
    // be enough.
    for (auto [lower, upper] : {std::pair{-2147483648.0, 4294967295.0}, {-most, most}, {0.0, 255.0}}) {
        NbFormula identity = Make("X", lower, upper);
        NbConvTable table;
        ASSERT_TRUE(identity.CalculateApproximation(table, 1e-5));
        EXPECT_EQ(Read(table), (Points{{lower, lower}, {upper, upper}}));
    }
    NbFormula scaled = Make("X * 0.1 + 5", 0, 255);
    NbConvTable table;
    ASSERT_TRUE(scaled.CalculateApproximation(table, 1e-5));
    EXPECT_EQ(Read(table), (Points{{0, 5}, {255, 255 * 0.1 + 5}}));
}

TEST(FormulaApproximation, IntegerInputGivesIntegerPoints) {
    // The bounds narrow inward to the integers between them: 0.5 becomes 1 and 20.5 becomes 20,
    // not 21. Leaving out one integer would miss the curve there by 1/3, far above the tolerance.
    NbFormula formula = Make("X * X / 3", 0.5, 20.5);
    formula.SetIsReal(false);
    formula.SetOutIsReal(false);
    NbConvTable table;
    ASSERT_TRUE(formula.CalculateApproximation(table, 1e-9));
    Points points = Read(table);
    ASSERT_EQ(points.size(), 20u); // every integer from 1 to 20: no straight line fits closer than that
    for (std::size_t k = 0; k < points.size(); ++k) {
        double x = static_cast<double>(k + 1);
        EXPECT_EQ(points[k].first, x);
        EXPECT_EQ(points[k].second, x * x / 3); // the output unrounded, so that the table follows the curve
    }
    // No integer lies between 0.2 and 0.8, so there is no point to put in the table.
    NbFormula none = Make("X", 0.2, 0.8);
    none.SetIsReal(false);
    EXPECT_FALSE(none.CalculateApproximation(table, 1e-5));
}

TEST(FormulaApproximation, BoundsInAnyOrderAndEqual) {
    // Reversed bounds still give points in ascending x, and equal bounds give a single point.
    NbFormula reversed = Make("X * 2", 10, -10);
    NbConvTable table;
    ASSERT_TRUE(reversed.CalculateApproximation(table, 1e-5));
    EXPECT_EQ(Read(table), (Points{{-10, -20}, {10, 20}}));
    NbFormula point = Make("X * 2", 3, 3);
    ASSERT_TRUE(point.CalculateApproximation(table, 1e-5));
    EXPECT_EQ(Read(table), (Points{{3, 6}}));
}

TEST(FormulaApproximation, RationalFunction) {
    NbFormula r;
    ASSERT_TRUE(r.SetCoeff(0, 1, 0, 0, 1, 1)); // x / (x + 1)
    r.SetMin(0);
    r.SetMax(100);
    NbConvTable table;
    ASSERT_TRUE(r.CalculateApproximation(table, 1e-5));
    Points points = Read(table);
    // The function runs from 0 to about 0.99, so the scale of the tolerance stays at 1 and the
    // limit is 1e-5 itself.
    for (int i = 0; i <= 1000; ++i) {
        double x = i / 10.0;
        EXPECT_LE(std::fabs(Interpolate(points, x) - x / (x + 1)), 1e-5) << x;
    }
}

TEST(FormulaApproximation, FailsHonestlyAndInBoundedSize) {
    struct Case {
        const char* text;
        double lower;
        double upper;
    };
    const Case cases[] = {
        {"1 / (X - 0.3)", 0, 1},                         // a pole
        {"sqrt(X)", -1, 1},                              // not computable at the lower bound
        {"X >> 4", 0, 1000},                             // jumps that no straight line can follow
        {"sin(X)", 0, 1e6},                              // would take too many points
        {"sin(X)", -most, most}, {"X * X", -most, most}, // overflows at the bounds
        {"sin(1 / X)", 1e-9, 1}, {"tan(X)", -100, 100},  {"X + Y", 0, 1}, {"X", std::nan(""), 1},
    };
    for (const Case& c : cases) {
        NbFormula formula = Make(c.text, c.lower, c.upper);
        NbConvTable table;
        EXPECT_FALSE(formula.CalculateApproximation(table, 1e-5)) << c.text;
        EXPECT_EQ(table.NumberOfValues(), 0) << c.text;
    }
    // A point for every input would be needed here: the limit answers first.
    NbFormula steps = Make("sin(X) * 1000", 0, 1e6);
    steps.SetIsReal(false);
    NbConvTable table;
    EXPECT_FALSE(steps.CalculateApproximation(table, 1e-5));
    // The values alternate between 0 and 1000, so no input can be left out, and 0 to 100 with both
    // ends makes 101 points. Jumps do no harm here, since with integer input the table has to
    // match at the integers only.
    NbFormula few = Make("(X & 1) * 1000", 0, 100);
    few.SetIsReal(false);
    ASSERT_TRUE(few.CalculateApproximation(table, 1e-5));
    EXPECT_EQ(table.NumberOfValues(), 101);
}

TEST(FormulaApproximation, TableReadsOnlyWhatItHas) {
    NbConvTable table;
    double x = 1.0;
    double y = 2.0;
    EXPECT_EQ(table.NumberOfValues(), 0);
    EXPECT_FALSE(table.GetValue(x, y, 0));
    NbFormula formula = Make("X", 0, 1);
    ASSERT_TRUE(formula.CalculateApproximation(table, 1e-5));
    // The table has two points, so 2 is the first index past its end. The refused reads must leave
    // x and y as they were.
    EXPECT_FALSE(table.GetValue(x, y, 2));
    EXPECT_FALSE(table.GetValue(x, y, -1));
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
    // A second approximation replaces the first.
    NbFormula other = Make("X * 2", 5, 6);
    ASSERT_TRUE(other.CalculateApproximation(table, 1e-5));
    EXPECT_EQ(Read(table), (Points{{5, 10}, {6, 12}}));
}
