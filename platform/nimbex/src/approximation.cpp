// Straight segments that follow a formula: a segment is halved until the formula stays close to it at its
// quarter points. The pieces still to look at and the points already made are counted together against the
// limit, which bounds both the memory and the number of evaluations.

#include "program.h"

#include <algorithm>
#include <cmath>

using nimbex::Finite;

namespace {

struct Piece {
    double a;
    double fa;
    double b;
    double fb;
};

double Middle(double a, double b) {
    double m = a + (b - a) / 2.0;
    return Finite(m) ? m : a / 2.0 + b / 2.0;
}

// How far f(x) lies from the straight line through the ends of the piece; NaN when that cannot be told.
double Deviation(const Piece& p, double x, double fx) {
    double t = (x / 2.0 - p.a / 2.0) / (p.b / 2.0 - p.a / 2.0);
    return std::fabs(fx - (p.fa * (1.0 - t) + p.fb * t));
}

} // namespace

bool NbFormula::CalculateApproximation(NbConvTable& table, double tolerance) const {
    auto& points = table.points_;
    points.clear();
    double lo = 0.0;
    double hi = 0.0;
    if (kind_ == Kind::none || !nimbex::InputRange(lower_, upper_, lo, hi))
        return false;
    if (!inputIsReal_) {
        lo = std::ceil(lo);
        hi = std::floor(hi);
        if (lo > hi)
            return false;
    }
    double fLo = 0.0;
    double fHi = 0.0;
    if (!Value(lo, fLo) || !Value(hi, fHi))
        return false;
    points.emplace_back(lo, fLo);
    if (lo == hi)
        return true;
    // The checks see the deviation at three points only; between them it may be larger, so they ask for half.
    const double allowed = (tolerance > 0.0 ? tolerance : 0.0) * std::max({1.0, std::fabs(fLo), std::fabs(fHi)}) / 2.0;
    auto fail = [&points] {
        points.clear();
        return false;
    };
    // An integer input is only ever an integer: the points between are whole numbers too.
    auto inner = [this](double a, double b) { return inputIsReal_ ? Middle(a, b) : std::floor(Middle(a, b)); };
    auto fits = [&](const Piece& p, double x) {
        double fx = 0.0;
        return !(x > p.a && x < p.b) || (Value(x, fx) && Deviation(p, x, fx) <= allowed);
    };

    std::vector<Piece> pending{{lo, fLo, hi, fHi}};
    while (!pending.empty()) {
        Piece p = pending.back();
        pending.pop_back();
        if (!inputIsReal_ && p.b - p.a <= 1.0) {
            points.emplace_back(p.b, p.fb);
            continue;
        }
        double m = inner(p.a, p.b);
        double fm = 0.0;
        if (!(m > p.a && m < p.b) || !Value(m, fm))
            return fail(); // a jump no segment can follow, or an input that cannot be computed
        if (Deviation(p, m, fm) <= allowed && fits(p, inner(p.a, m)) && fits(p, inner(m, p.b))) {
            points.emplace_back(p.b, p.fb);
            continue;
        }
        if (points.size() + pending.size() + 2 > static_cast<std::size_t>(maxApproximationPoints))
            return fail();
        // The right half goes first onto the stack, so that the left is finished first and points come in order.
        pending.push_back({m, fm, p.b, p.fb});
        pending.push_back({p.a, p.fa, m, fm});
    }
    return true;
}
