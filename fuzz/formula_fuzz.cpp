// Feeds bytes to the formula reader and to the computations on what it reads. The first byte chooses the modes,
// the bounds and whether the sink lets reading go on; after it comes either a formula's text or, when the first
// byte is odd, six coefficients of a rational function as raw doubles. Whatever the input, the library must
// keep its promises: findings lie inside the text, a formula reads without errors exactly when SetFormula
// answers true, results are finite, inverses lie within the bounds, approximations are ordered, bounded and
// agree with Calculate, and a copy computes what its original does.

#include "nimbex/formula.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

constexpr double most = std::numeric_limits<double>::max();

struct Bounds {
    double lower;
    double upper;
};

constexpr Bounds bounds[] = {
    {0.0, 1.0},    {-1.0, 1.0},     {0.0, 255.0}, {-2147483648.0, 4294967295.0},
    {-most, most}, {1e-300, 1e300}, {5.0, 5.0},   {10.0, -10.0},
};

constexpr double probes[] = {0.0, 1.0, -1.0, 0.5, 100.0, -3.75, 1e10, -1e300, most};

struct Sink : NbErrorFunction {
    std::string_view text;
    bool goOn = true;
    int errors = 0;
    int lines = 1;

    bool Error(bool isWarning, int, std::string message, int line, int pos) override {
        if (message.empty())
            std::abort();
        bool placed = line >= 1 && line <= lines && pos >= 1 && static_cast<std::size_t>(pos) <= text.size() + 1;
        if (!placed && !(line == 0 && pos == 0))
            std::abort();
        if (!isWarning)
            ++errors;
        return goOn;
    }
};

void Check(bool condition) {
    if (!condition)
        std::abort();
}

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void Compute(const NbFormula& formula, const NbFormula& copy, const Bounds& range, bool inputIsReal,
             bool outputIsReal) {
    for (double x : probes) {
        double y = 0.0;
        double z = 0.0;
        bool ok = formula.Calculate(y, x);
        Check(ok == copy.Calculate(z, x));
        if (!ok)
            continue;
        Check(std::isfinite(y) && Same(y, z));
        Check(outputIsReal || y == std::floor(y));
    }
    double lo = std::fmin(range.lower, range.upper);
    double hi = std::fmax(range.lower, range.upper);
    for (double value : {probes[1], probes[4], probes[5]}) {
        double x = std::nan("");
        if (formula.CalculateInverse(x, value, 1e-13) && inputIsReal)
            Check(x >= lo && x <= hi);
    }
    NbConvTable table;
    if (!formula.CalculateApproximation(table, 1e-5)) {
        Check(table.NumberOfValues() == 0);
        return;
    }
    int n = table.NumberOfValues();
    Check(n >= 1 && n <= NbFormula::maxApproximationPoints);
    double previous = -std::numeric_limits<double>::infinity();
    for (int k = 0; k < n; ++k) {
        double x = 0.0;
        double y = 0.0;
        Check(table.GetValue(x, y, k));
        Check(x > previous && x >= lo && x <= hi && std::isfinite(y));
        Check(inputIsReal || x == std::floor(x));
        double z = 0.0;
        if (outputIsReal)
            Check(formula.Calculate(z, x) && Same(y, z));
        previous = x;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    std::uint8_t mode = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    bool rational = mode & 1;
    bool inputIsReal = !(mode & 2);
    bool outputIsReal = !(mode & 4);
    const Bounds& range = bounds[(mode >> 3) & 7];

    auto* sink = new Sink;
    sink->text = rest;
    sink->goOn = !(mode & 0x40);
    for (char c : rest)
        sink->lines += c == '\n';
    NbFormula formula;
    formula.SetErrorFunction(sink);
    formula.SetIsReal(inputIsReal);
    formula.SetOutIsReal(outputIsReal);
    if (rational) {
        double c[6] = {};
        std::memcpy(c, rest.data(), std::min(rest.size(), sizeof c));
        bool ok = formula.SetCoeff(c[0], c[1], c[2], c[3], c[4], c[5]);
        Check(ok == (sink->errors == 0));
        formula.SetMin(range.lower);
        formula.SetMax(range.upper);
    } else {
        bool ok = formula.SetFormula(rest, range.lower, range.upper);
        Check(ok == (sink->errors == 0) || (!ok && !sink->goOn));
        Check(ok || formula.NumberOfInputs() == 0);
    }
    NbFormula copy(formula);
    Compute(formula, copy, range, inputIsReal, outputIsReal);
    return 0;
}
