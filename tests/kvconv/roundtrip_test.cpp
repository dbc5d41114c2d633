// For every numeric kind of conversion, rising and falling, with integer and real internal values: the physical
// values agree with the same function written here, and physical to internal leads back to the internal value.

#include "kvconv/conversions.h"

#include <cmath>
#include <functional>

using namespace vorltest;

namespace {

// One row of the table that drives the test. `fill` sets up a fresh conversion, and x then runs
// from `from` to `to` in steps of `step`. `inverse` is needed because a discrete table does not
// lead back to x itself but to the internal value of the row that x fell on.
struct Case {
    std::string name;
    bool real;
    std::function<void(KvConversion&)> fill;
    std::function<double(double)> phys;    // the conversion written in C++
    std::function<double(double)> inverse; // the internal value that a physical value of `phys(x)` leads back to
    double from, to, step;
};

/// The function of a table of rows through straight lines, extended beyond its ends.
double Interpolate(const Rows& rows, double x) {
    // k is the upper row of the segment, so the table needs at least two rows. The bound on k
    // keeps the last segment in use for an x beyond the table. With `up` and x = 150, k becomes 2
    // and the result is 10 + 310 * 50 / 155 = 110.
    std::size_t k = 1;
    while (k + 1 < rows.size() && x > rows[k].first)
        ++k;
    auto [x0, y0] = rows[k - 1];
    auto [x1, y1] = rows[k];
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

/// The nearest row of a discrete table, a value on the midpoint taking the lower row.
std::size_t Nearest(const Rows& rows, double x) {
    // The rows must rise by internal value. In `steps` the first midpoint is 5, so x = 5 still
    // gives row 0, while x = 6 gives row 1.
    for (std::size_t k = 1; k < rows.size(); ++k)
        if (x <= (rows[k - 1].first + rows[k].first) / 2)
            return k - 1;
    return rows.size() - 1;
}

// The rows are captured by value, since the returned function is called after the argument is
// gone.
std::function<void(KvConversion&)> Rows2(Rows rows) {
    return [rows](KvConversion& c) {
        KvIntRealTable table = c.GetIntRealTable();
        for (auto [i, r] : rows)
            table.Add(i, r);
    };
}

// The range is one of internal values: the cases pass the same pair here as in `from` and `to`. An
// empty `inverse` skips SetInverseFormula and leaves the way back to the conversion itself.
std::function<void(KvConversion&)> Formulas(std::string formula, std::string inverse, double min, double max) {
    return [=](KvConversion& c) {
        c.SetFormula(formula);
        if (!inverse.empty())
            c.SetInverseFormula(inverse);
        c.SetRangeMin(min);
        c.SetRangeMax(max);
    };
}

// Counting the coefficients from zero, the cases use internal = (c1 * p + c2) / (c4 * p + c5) for
// a physical value p, so the list describes the way from physical to internal. The limits are
// physical: with {0, 4, 20, 0, 0, 1} the internal values 0 and 255 give -5 and 58.75.
std::function<void(KvConversion&)> Rational(std::vector<double> coefficients, double physMin, double physMax) {
    return [=](KvConversion& c) {
        KvCoefficientsTable table = c.GetCoefficients();
        for (double v : coefficients)
            table.Add(v);
        c.SetPhysMin(physMin);
        c.SetPhysMax(physMax);
    };
}

std::vector<Case> Cases() {
    auto same = [](double x) { return x; };
    Rows up{{0, -40}, {100, 10}, {255, 320}};
    Rows down{{0, 500}, {50, 400}, {255, 0}};
    Rows upReal{{-1.5, -40}, {100.25, 10}, {255.5, 320}};
    Rows downReal{{-1.5, 500}, {50.5, 400}, {255.5, 0}};
    Rows steps{{0, 1}, {10, 2}, {20, 4}, {40, 8}};
    Rows stepsDown{{0, 8}, {10, 4}, {20, 2}, {40, 1}};
    auto table = [](Rows rows) { return [rows](double x) { return Interpolate(rows, x); }; };
    auto discrete = [](Rows rows) { return [rows](double x) { return rows[Nearest(rows, x)].second; }; };
    // For x = 7 in `steps` the nearest row is {10, 2}: the physical value is 2, and the way back
    // must give 10, not 7.
    auto nearestHex = [](Rows rows) { return [rows](double x) { return rows[Nearest(rows, x)].first; }; };
    return {
        {"interpolation rising integer", false, Rows2(up), table(up), same, 0, 255, 1},
        {"interpolation falling integer", false, Rows2(down), table(down), same, 0, 255, 1},
        {"interpolation rising real", true, Rows2(upReal), table(upReal), same, -1.5, 255.5, 0.37},
        {"interpolation falling real", true, Rows2(downReal), table(downReal), same, -1.5, 255.5, 0.37},
        {"discrete rising integer", false, Rows2(steps), discrete(steps), nearestHex(steps), 0, 40, 1},
        {"discrete falling integer", false, Rows2(stepsDown), discrete(stepsDown), nearestHex(stepsDown), 0, 40, 1},
        {"discrete rising real", true, Rows2(steps), discrete(steps), nearestHex(steps), 0, 40, 0.25},
        {"discrete falling real", true, Rows2(stepsDown), discrete(stepsDown), nearestHex(stepsDown), 0, 40, 0.25},
        {"formula rising integer", false, Formulas("X * 0.75 - 20", "", 0, 1000),
         [](double x) { return x * 0.75 - 20; }, same, 0, 1000, 1},
        {"formula falling integer", false, Formulas("100 - X / 8", "(100 - X) * 8", 0, 800),
         [](double x) { return 100 - x / 8; }, same, 0, 800, 1},
        {"formula rising real", true, Formulas("exp(x / 100)", "log(x) * 100", -50, 300),
         [](double x) { return std::exp(x / 100); }, same, -50, 300, 0.731},
        {"formula falling real", true, Formulas("1000 / (X + 10)", "", 0, 500),
         [](double x) { return 1000 / (x + 10); }, same, 0, 500, 0.913},
        // internal = 4 * physical + 20, and internal = 200 - 2 * physical
        {"rational rising integer", false, Rational({0, 4, 20, 0, 0, 1}, -5, 58.75),
         [](double x) { return (x - 20) / 4; }, same, 0, 255, 1},
        {"rational falling integer", false, Rational({0, -2, 200, 0, 0, 1}, -27.5, 100),
         [](double x) { return (200 - x) / 2; }, same, 0, 255, 1},
        // internal = (physical + 1) / (physical + 2), rising for physical above -2
        {"rational rising real", true, Rational({0, 1, 1, 0, 1, 2}, 0, 1000),
         [](double x) { return (2 * x - 1) / (1 - x); }, same, 0.5, 0.99, 0.0013},
        {"rational falling real", true, Rational({0, 0, 10, 0, 1, 0}, 1, 100), [](double x) { return 10 / x; }, same,
         0.1, 10, 0.0371},
    };
}

class RoundTrip : public ConversionTest {};

} // namespace

TEST_F(RoundTrip, EveryNumericKind) {
    // These entries pair with the rows of Cases() by position, four of each kind. A case added
    // there needs its kind at the same place here.
    JbSymbol kinds[] = {KvVorl::interpolationTable,
                        KvVorl::interpolationTable,
                        KvVorl::interpolationTable,
                        KvVorl::interpolationTable,
                        KvVorl::discreteTable,
                        KvVorl::discreteTable,
                        KvVorl::discreteTable,
                        KvVorl::discreteTable,
                        KvVorl::formula,
                        KvVorl::formula,
                        KvVorl::formula,
                        KvVorl::formula,
                        KvVorl::rationalFunction,
                        KvVorl::rationalFunction,
                        KvVorl::rationalFunction,
                        KvVorl::rationalFunction};
    std::size_t i = 0;
    for (const Case& c : Cases()) {
        JbSymbol kind = kinds[i++];
        KvConversion conversion = Conversion("c" + std::to_string(i), kind, c.real);
        c.fill(conversion);
        KvIConversion conv;
        bool ok = true;
        ASSERT_TRUE(conversion.GetSemIConversion(conv, KvBase(), false, 0, &ok)) << c.name << "\n" << recorder.All();
        ASSERT_TRUE(ok) << c.name;
        EXPECT_EQ(conv.GetKind(), kind) << c.name;
        EXPECT_EQ(conv.IsReal(), c.real) << c.name;
        // The expected slope comes from the case's name, so a name without the word "rising" is
        // taken to mean a falling conversion.
        bool rising = c.name.find("rising") != std::string::npos;
        EXPECT_EQ(conv.Slope(), rising ? 1 : -1) << c.name;
        int failures = 0;
        // A broken conversion would fail at hundreds of points, so a case ends after five failing
        // ones.
        for (double x = c.from; x <= c.to && failures < 5; x += c.step) {
            double phys = conv.HexToPhys(x);
            double expected = c.phys(x);
            double back = conv.PhysToHex(phys, 0);
            // The tolerance is relative for large values and absolute below 1: an expected 320
            // allows 3.2e-7, an expected 0.5 allows 1e-9.
            double tolerance = 1e-9 * std::max(1.0, std::fabs(expected));
            bool agrees = std::fabs(phys - expected) <= tolerance;
            // Integer conversions must hit the internal value exactly. Real ones get a wider
            // margin than the forward check, because the way back starts from an already rounded
            // physical value.
            bool inverts =
                c.real ? std::fabs(back - c.inverse(x)) <= 1e-7 * std::max(1.0, std::fabs(x)) : back == c.inverse(x);
            if (!agrees || !inverts)
                ++failures;
            EXPECT_TRUE(agrees) << c.name << " at " << x << ": " << phys << " instead of " << expected;
            EXPECT_TRUE(inverts) << c.name << " at " << x << ": back to " << back;
        }
    }
}
