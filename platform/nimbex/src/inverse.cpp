// The inverse: the input that gives a wanted output. A rational function is solved as a quadratic equation; any
// other formula is searched for between inputs whose outputs lie on either side of the wanted value.

#include "program.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

using nimbex::Finite;
using nimbex::RoundHalfUp;

namespace {

// The doubles in their order as 64-bit integers, so that "halfway" can mean the middle of the doubles between
// two values: halving that count reaches neighbouring doubles in at most 64 steps, from any range.
std::int64_t Ordinal(double x) {
    auto bits = std::bit_cast<std::int64_t>(x);
    return bits < 0 ? -(bits & std::numeric_limits<std::int64_t>::max()) : bits;
}

double FromOrdinal(std::int64_t o) { return o < 0 ? -std::bit_cast<double>(-o) : std::bit_cast<double>(o); }

std::uint64_t OrdinalWidth(double a, double b) {
    return static_cast<std::uint64_t>(Ordinal(b)) - static_cast<std::uint64_t>(Ordinal(a));
}

// The double `steps` places above a; unsigned, as the steps may exceed what a signed integer holds.
double OrdinalStep(double a, std::uint64_t steps) {
    return FromOrdinal(static_cast<std::int64_t>(static_cast<std::uint64_t>(Ordinal(a)) + steps));
}

double Midpoint(double a, double b) {
    // Within a few binades the middle by value is the better guess; across zero or many binades it would crawl.
    bool near = (a > 0.0 && b <= 4.0 * a) || (b < 0.0 && a >= 4.0 * b);
    if (near)
        return a + (b - a) / 2.0;
    return OrdinalStep(a, OrdinalWidth(a, b) / 2);
}

bool Opposite(double g, double h) { return (g < 0.0 && h > 0.0) || (g > 0.0 && h < 0.0); }

/// A point of the search: the input, its output minus the wanted value, and the weight that the interpolation
/// gives it.
struct Sample {
    double x = 0.0;
    double g = 0.0;
    double w = 0.0;
};

template <class F> class Search {
public:
    Search(const F& value, double wanted, double tolerance)
        : value_(value), wanted_(wanted), tolerance_(tolerance > 0.0 ? tolerance : 0.0) {}

    bool Probe(double x, Sample& s) const {
        double y = 0.0;
        if (!value_(x, y))
            return false;
        s.x = x;
        s.g = y - wanted_; // may overflow to an infinity, but keeps its sign
        s.w = s.g;
        return !std::isnan(s.g);
    }

    bool Solve(double lo, double hi, double& x) const;

private:
    bool Refine(Sample a, Sample b, double& x) const;
    bool ProbeInside(double a, double m, double b, Sample& s) const;
    bool Scan(double lo, double hi, double& x) const;
    bool Edge(double a, double b, bool aComputable, Sample& edge) const;
    bool Close(double a, double b) const {
        return b / 2.0 - a / 2.0 <= tolerance_ / 2.0 * std::max(std::fabs(a), std::fabs(b));
    }

    const F& value_;
    double wanted_;
    double tolerance_;
};

template <class F> bool Search<F>::Solve(double lo, double hi, double& x) const {
    Sample a;
    Sample b;
    bool haveA = Probe(lo, a);
    bool haveB = Probe(hi, b);
    if (haveA && a.g == 0.0) {
        x = lo;
        return true;
    }
    if (haveB && b.g == 0.0) {
        x = hi;
        return true;
    }
    if (haveA && haveB && Opposite(a.g, b.g) && Refine(a, b, x))
        return true;
    // The bounds do not enclose an answer, or cannot be computed, or enclose a pole: look inside.
    return lo < hi && Scan(lo, hi, x);
}

// Regula falsi with the Illinois weighting, falling back to halving whenever a step gains too little.
template <class F> bool Search<F>::Refine(Sample a, Sample b, double& x) const {
    const double startResidual = std::min(std::fabs(a.g), std::fabs(b.g));
    if (a.x > b.x)
        std::swap(a, b);
    int kept = 0; // which end the last step kept: -1 the lower, +1 the upper
    bool halveNext = false;
    constexpr int maxSteps = 400;
    for (int step = 0; step < maxSteps && !Close(a.x, b.x); ++step) {
        double m = 0.0;
        if (!halveNext) {
            double t = a.w / (a.w - b.w);
            m = a.x + t * (b.x - a.x);
            if (!Finite(m))
                m = a.x * (1.0 - t) + b.x * t;
        }
        if (halveNext || !(m > a.x && m < b.x))
            m = Midpoint(a.x, b.x);
        if (!(m > a.x && m < b.x))
            break; // neighbouring doubles
        Sample s;
        if (!Probe(m, s) && !ProbeInside(a.x, m, b.x, s))
            return false;
        if (s.g == 0.0) {
            x = s.x;
            return true;
        }
        std::uint64_t before = OrdinalWidth(a.x, b.x);
        if (Opposite(s.g, b.g)) {
            a = s;
            if (kept == 1)
                b.w /= 2.0;
            kept = 1;
        } else {
            b = s;
            if (kept == -1)
                a.w /= 2.0;
            kept = -1;
        }
        halveNext = !halveNext && OrdinalWidth(a.x, b.x) > before / 2;
    }
    const Sample& best = std::fabs(a.g) <= std::fabs(b.g) ? a : b;
    // Across a pole or a jump the outputs do not close in on the wanted value: that is no answer.
    if (std::fabs(best.g) > startResidual)
        return false;
    x = best.x;
    return true;
}

// The search met an input it cannot compute (a hole in the domain, a pole): try others around it.
template <class F> bool Search<F>::ProbeInside(double a, double m, double b, Sample& s) const {
    double left = m;
    double right = m;
    for (int i = 0; i < 8; ++i) {
        left = Midpoint(a, left);
        if (left > a && left < b && Probe(left, s))
            return true;
        right = Midpoint(right, b);
        if (right > a && right < b && Probe(right, s))
            return true;
    }
    return false;
}

// A grid of inputs, even by value and even by the count of doubles between the bounds, so that it sees both the
// middle of a narrow range and every order of magnitude of a wide one. Where the formula can be computed on one
// side of two neighbours and not on the other, the edge between is sought and looked at too: exp(X) is computable
// up to 709.78 only, and its large values lie just below that edge. The first enclosure that holds an answer,
// from below, wins.
template <class F> bool Search<F>::Scan(double lo, double hi, double& x) const {
    constexpr int parts = 64;
    std::array<double, 2 * parts + 1> inputs;
    std::size_t n = 0;
    for (int i = 0; i < parts; ++i) {
        double t = static_cast<double>(i) / parts;
        inputs[n++] = lo * (1.0 - t) + hi * t;
        inputs[n++] = OrdinalStep(lo, OrdinalWidth(lo, hi) / parts * static_cast<std::uint64_t>(i));
    }
    inputs[n++] = hi;
    std::sort(inputs.begin(), inputs.begin() + static_cast<std::ptrdiff_t>(n));

    Sample last; // the last computable sample
    bool haveLast = false;
    auto visit = [&](const Sample& s) {
        if (s.g == 0.0) {
            x = s.x;
            return true;
        }
        bool found = haveLast && Opposite(last.g, s.g) && Refine(last, s, x);
        last = s;
        haveLast = true;
        return found;
    };
    double before = 0.0;
    bool beforeComputable = false;
    for (std::size_t i = 0; i < n; ++i) {
        double at = inputs[i];
        if ((i > 0 && at == inputs[i - 1]) || at < lo || at > hi)
            continue;
        Sample s;
        bool computable = Probe(at, s);
        Sample edge;
        if (i > 0 && computable != beforeComputable && Edge(before, at, beforeComputable, edge) && visit(edge))
            return true;
        if (computable && visit(s))
            return true;
        before = at;
        beforeComputable = computable;
    }
    return false;
}

// Between a computable and a not computable input, the computable input nearest to the other: halving, at most
// 64 steps by the count of doubles.
template <class F> bool Search<F>::Edge(double a, double b, bool aComputable, Sample& edge) const {
    bool moved = false;
    for (int step = 0; step < 130; ++step) {
        double m = Midpoint(a, b);
        if (!(m > a && m < b))
            break;
        Sample s;
        bool computable = Probe(m, s);
        if (computable) {
            edge = s;
            moved = true;
        }
        if (computable == aComputable)
            a = m;
        else
            b = m;
    }
    return moved;
}

// The real roots of A·x² + B·x + C, in no order; -1 when every x is one.
int QuadraticRoots(double A, double B, double C, double (&roots)[2]) {
    if (A == 0.0) {
        if (B == 0.0)
            return C == 0.0 ? -1 : 0;
        roots[0] = -C / B;
        return 1;
    }
    // Scale by a power of two, which is exact, so that the squares below cannot overflow.
    int scale = std::ilogb(std::max({std::fabs(A), std::fabs(B), std::fabs(C)}));
    A = std::ldexp(A, -scale);
    B = std::ldexp(B, -scale);
    C = std::ldexp(C, -scale);
    // The discriminant with the rounding errors of both products recovered, so that nearly equal roots keep
    // their digits.
    double bb = B * B;
    double bbError = std::fma(B, B, -bb);
    double ac = 4.0 * A * C;
    double acError = std::fma(4.0 * A, C, -ac);
    double discriminant = (bb - ac) + (bbError - acError);
    if (discriminant < 0.0)
        return 0;
    // Of the two textbook forms each root takes the one without cancellation.
    double q = -0.5 * (B + std::copysign(std::sqrt(discriminant), B));
    if (q == 0.0) {
        roots[0] = 0.0;
        return 1;
    }
    roots[0] = q / A;
    roots[1] = C / q;
    return 2;
}

} // namespace

bool NbFormula::CalculateInverse(double& result, double value, double tolerance) const {
    double lo = 0.0;
    double hi = 0.0;
    if (kind_ == Kind::none || !Finite(value) || !nimbex::InputRange(lower_, upper_, lo, hi))
        return false;
    double x = 0.0;
    bool found =
        kind_ == Kind::rational ? InverseRational(lo, hi, value, tolerance, x) : Inverse(lo, hi, value, tolerance, x);
    if (!found) {
        // Beyond what the bounds reach: the nearer bound, so that a caller who ignores the answer still gets
        // the input that comes closest.
        double yLo = 0.0;
        double yHi = 0.0;
        bool haveLo = Value(lo, yLo);
        bool haveHi = Value(hi, yHi);
        if (!haveLo && !haveHi)
            return false;
        x = haveLo && (!haveHi || std::fabs(yLo - value) <= std::fabs(yHi - value)) ? lo : hi;
    }
    result = inputIsReal_ ? x : RoundHalfUp(x);
    return found;
}

bool NbFormula::Inverse(double lower, double upper, double value, double tolerance, double& x) const {
    auto f = [this](double at, double& y) { return Value(at, y); };
    return Search<decltype(f)>(f, value, tolerance).Solve(lower, upper, x);
}

bool NbFormula::InverseRational(double lower, double upper, double value, double tolerance, double& x) const {
    const double* c = coeff_;
    // value = n(x) / d(x) is n(x) - value·d(x) = 0; each coefficient with a single rounding.
    double A = std::fma(-value, c[3], c[0]);
    double B = std::fma(-value, c[4], c[1]);
    double C = std::fma(-value, c[5], c[2]);
    if (!Finite(A) || !Finite(B) || !Finite(C)) {
        double s = 1.0 / std::fabs(value);
        double sign = value < 0.0 ? -1.0 : 1.0;
        A = std::fma(-sign, c[3], c[0] * s);
        B = std::fma(-sign, c[4], c[1] * s);
        C = std::fma(-sign, c[5], c[2] * s);
    }
    double roots[2] = {};
    int count = QuadraticRoots(A, B, C, roots);
    if (count < 0) {
        // The function is this value wherever it is defined: take the input nearest to zero.
        roots[0] = std::clamp(0.0, lower, upper);
        count = 1;
    }
    // A root on a bound may come out a rounding error beyond it.
    double slack = std::max(tolerance > 0.0 ? tolerance : 0.0, 1e-15) * std::max(std::fabs(lower), std::fabs(upper));
    bool found = false;
    for (int i = 0; i < count; ++i) {
        double r = roots[i];
        if (!Finite(r))
            continue;
        if (r < lower && r >= lower - slack)
            r = lower;
        if (r > upper && r <= upper + slack)
            r = upper;
        double y = 0.0;
        // A root of both numerator and divisor is a gap in the function, not an answer.
        if (r >= lower && r <= upper && Value(r, y) && (!found || r < x)) {
            x = r;
            found = true;
        }
    }
    return found;
}
