#pragma once
// The flat form of a formula: a postfix program for a small stack machine whose top lives in a register.

#include "nimbex/formula.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

namespace nimbex {

enum class Op : std::uint8_t {
    constant, // push value
    input,    // push the variable
    add,      // the four common operators on the two top entries
    sub,
    mul,
    div,
    addValue, // the same with the step's value as right operand
    subValue,
    mulValue,
    divValue,
    inputValue,  // push the variable combined by fn with the step's value: the common start of a conversion
    inputPair,   // the same, then combined by fn2 with value2: a linear conversion in one step
    square,      // the top entry times itself: a power of 2, exactly rounded
    unary,       // fn on the top entry
    binary,      // fn on the two top entries
    binaryValue, // fn on the top entry and the step's value
};

enum class Fn : std::uint8_t {
    // unary
    negate,
    complement,
    abs,
    sqrt,
    exp,
    log,
    log10,
    sin,
    cos,
    tan,
    asin,
    acos,
    atan,
    sinh,
    cosh,
    tanh,
    // binary
    add,
    sub,
    mul,
    div,
    mod,
    shiftLeft,
    shiftRight,
    bitAnd,
    bitOr,
    bitXor,
    pow,
};

/// No evaluation needs more entries than this; the reader refuses formulas that would.
constexpr std::size_t stackCapacity = 256;

/// fn of one or two operands; NaN where it is not defined.
double ApplyUnary(Fn fn, double a);
double ApplyBinary(Fn fn, double a, double b);

/// The name of the function called `name`, and the number of its arguments (0 when there is none).
struct Function {
    Fn fn;
    int arguments;
};
Function FindFunction(std::string_view name);

} // namespace nimbex

struct NbFormula::Step {
    nimbex::Op op;
    nimbex::Fn fn;
    double value;
    nimbex::Fn fn2 = nimbex::Fn::add;
    double value2 = 0.0;
};

namespace nimbex {

/// The most entries the program holds at once.
std::size_t StackDepth(std::span<const NbFormula::Step> program);

/// Reads `text` into `program`, telling `sink` (which may be null) what is wrong. Answers whether the text is
/// a formula; `inputs` is then its number of distinct variables.
bool Compile(std::string_view text, NbErrorFunction* sink, std::vector<NbFormula::Step>& program, int& inputs);

/// x rounded to the nearest integer, halves upward.
double RoundHalfUp(double x);

/// Neither infinite nor NaN.
inline bool Finite(double v) { return std::fabs(v) <= std::numeric_limits<double>::max(); }

/// The bounds as an ordered range of finite numbers, infinities taken as the largest doubles; false when a bound
/// is NaN.
bool InputRange(double lower, double upper, double& lo, double& hi);

/// The value at x of (c0·x² + c1·x + c2) / (c3·x² + c4·x + c5); false where it is not finite.
bool Rational(const double (&c)[6], double x, double& y);

/// One of the four arithmetic operators, the only functions that a fused step holds.
inline double Arithmetic(Fn fn, double a, double b) {
    switch (fn) {
    case Fn::add:
        return a + b;
    case Fn::sub:
        return a - b;
    case Fn::mul:
        return a * b;
    default:
        return a / b;
    }
}

/// The value that a step of the four kinds that push one pushes; the others push nothing.
inline double Pushed(const NbFormula::Step& step, double x) {
    switch (step.op) {
    case Op::constant:
        return step.value;
    case Op::input:
        return x;
    case Op::inputValue:
        return Arithmetic(step.fn, x, step.value);
    default:
        return Arithmetic(step.fn2, Arithmetic(step.fn, x, step.value), step.value2);
    }
}

/// The program's value at x; false when a step gives a value that is not finite.
bool Run(std::span<const NbFormula::Step> program, double x, double& result);

/// As Run. A program of one step (a constant, the variable, or a linear conversion) is computed in place: it is
/// the most common formula, and the general machine would cost it more than the arithmetic.
inline bool Evaluate(std::span<const NbFormula::Step> program, double x, double& result) {
    if (program.size() != 1)
        return Run(program, x, result);
    double value = Pushed(program[0], x);
    if (!Finite(value))
        return false;
    result = value;
    return true;
}

} // namespace nimbex
