#include "program.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nimbex {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The bit operators take their operands as C takes a double into an integer, by cutting toward zero; a value
// that no 64-bit integer holds has no such meaning and makes the result NaN.
bool ToInteger(double v, double& cut) {
    cut = std::trunc(v);
    return cut >= -9223372036854775808.0 && cut < 9223372036854775808.0;
}

double BitOperation(Fn fn, double a, double b) {
    double ia = 0.0;
    double ib = 0.0;
    if (!ToInteger(a, ia) || !ToInteger(b, ib))
        return nan;
    // Two's complement bits, done unsigned so that nothing overflows.
    auto ua = static_cast<std::uint64_t>(static_cast<std::int64_t>(ia));
    auto ub = static_cast<std::uint64_t>(static_cast<std::int64_t>(ib));
    std::uint64_t bits = fn == Fn::bitAnd ? ua & ub : fn == Fn::bitOr ? ua | ub : ua ^ ub;
    return static_cast<double>(static_cast<std::int64_t>(bits));
}

// A shift is a multiplication by a power of two, done exactly: it cannot wrap, and a right shift of a negative
// number rounds toward minus infinity as an arithmetic shift does.
double Shift(Fn fn, double a, double b) {
    double ia = 0.0;
    double places = 0.0;
    if (!ToInteger(a, ia) || !ToInteger(b, places) || places < 0.0 || places > 63.0)
        return nan;
    int n = static_cast<int>(places);
    return fn == Fn::shiftLeft ? std::ldexp(ia, n) : std::floor(std::ldexp(ia, -n));
}

} // namespace

double ApplyUnary(Fn fn, double a) {
    switch (fn) {
    case Fn::negate:
        return -a;
    case Fn::complement: {
        double ia = 0.0;
        if (!ToInteger(a, ia))
            return nan;
        return static_cast<double>(~static_cast<std::int64_t>(ia));
    }
    case Fn::abs:
        return std::fabs(a);
    case Fn::sqrt:
        return std::sqrt(a);
    case Fn::exp:
        return std::exp(a);
    case Fn::log:
        return std::log(a);
    case Fn::log10:
        return std::log10(a);
    case Fn::sin:
        return std::sin(a);
    case Fn::cos:
        return std::cos(a);
    case Fn::tan:
        return std::tan(a);
    case Fn::asin:
        return std::asin(a);
    case Fn::acos:
        return std::acos(a);
    case Fn::atan:
        return std::atan(a);
    case Fn::sinh:
        return std::sinh(a);
    case Fn::cosh:
        return std::cosh(a);
    case Fn::tanh:
        return std::tanh(a);
    default:
        return nan;
    }
}

double ApplyBinary(Fn fn, double a, double b) {
    switch (fn) {
    case Fn::add:
        return a + b;
    case Fn::sub:
        return a - b;
    case Fn::mul:
        return a * b;
    case Fn::div:
        return a / b;
    case Fn::mod:
        return std::fmod(a, b);
    case Fn::shiftLeft:
    case Fn::shiftRight:
        return Shift(fn, a, b);
    case Fn::bitAnd:
    case Fn::bitOr:
    case Fn::bitXor:
        return BitOperation(fn, a, b);
    case Fn::pow:
        return std::pow(a, b);
    default:
        return nan;
    }
}

Function FindFunction(std::string_view name) {
    struct Entry {
        std::string_view name;
        Function function;
    };
    static constexpr Entry functions[] = {
        {"abs", {Fn::abs, 1}},     {"sqrt", {Fn::sqrt, 1}}, {"exp", {Fn::exp, 1}},   {"log", {Fn::log, 1}},
        {"log10", {Fn::log10, 1}}, {"pow", {Fn::pow, 2}},   {"sin", {Fn::sin, 1}},   {"cos", {Fn::cos, 1}},
        {"tan", {Fn::tan, 1}},     {"asin", {Fn::asin, 1}}, {"acos", {Fn::acos, 1}}, {"atan", {Fn::atan, 1}},
        {"sinh", {Fn::sinh, 1}},   {"cosh", {Fn::cosh, 1}}, {"tanh", {Fn::tanh, 1}},
    };
    // Every function's name has three to five letters: a variable is told from them at once.
    if (name.size() >= 3 && name.size() <= 5)
        for (const Entry& e : functions)
            if (e.name == name)
                return e.function;
    return {Fn::negate, 0};
}

bool RunFunctions(const NbFormula::Step* step, double x, double* stack, std::size_t below, double top, double& result) {
    return Machine<true>(step, x, stack, below, top, result);
}

std::size_t StackDepth(std::span<const NbFormula::Step> program) {
    std::size_t depth = 0;
    std::size_t most = 0;
    for (const NbFormula::Step& step : program) {
        switch (step.op) {
        case Op::constant:
        case Op::input:
            most = std::max(most, ++depth);
            break;
        case Op::add:
        case Op::sub:
        case Op::mul:
        case Op::div:
        case Op::binary:
            --depth;
            break;
        default:
            break;
        }
    }
    return most;
}

bool Rational(const double (&c)[6], double x, double& y) {
    double numerator = (c[0] * x + c[1]) * x + c[2];
    double divisor = (c[3] * x + c[4]) * x + c[5];
    if (!Finite(numerator) || !Finite(divisor)) {
        // Far out the squares overflow; divided through by x² the same quotient stays in range.
        double t = 1.0 / x;
        numerator = (c[2] * t + c[1]) * t + c[0];
        divisor = (c[5] * t + c[4]) * t + c[3];
    }
    if (divisor == 0.0)
        return false;
    y = numerator / divisor;
    return Finite(y);
}

bool InputRange(double lower, double upper, double& lo, double& hi) {
    if (std::isnan(lower) || std::isnan(upper))
        return false;
    constexpr double most = std::numeric_limits<double>::max();
    lo = std::clamp(std::min(lower, upper), -most, most);
    hi = std::clamp(std::max(lower, upper), -most, most);
    return true;
}

double RoundHalfUp(double x) {
    // Not floor(x + 0.5): that sum rounds 0.49999999999999994 up to 1.
    double whole = std::floor(x);
    return x - whole >= 0.5 ? whole + 1.0 : whole;
}

} // namespace nimbex
