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

// The machine starts with the variable on top, so that a program which begins with it leaves that step out; a
// program ends with the step `end`.
enum class Op : std::uint8_t {
    end,      // the top is the value
    constant, // push value
    input,    // push the variable
    add,      // the four common operators on the two top entries
    sub,
    mul,
    div,
    addValue, // the top combined with the step's value: a subtraction adds the negated value, which is the same
    mulValue,
    divValue,
    valueSub, // the step's value combined with the top: a constant on the left of an operator
    valueDiv,
    // Two steps on the top as one, the second with the value of the step after it, which it skips: a linear
    // conversion, its inverse, and their two other forms.
    mulAdd,
    addDiv,
    addMul,
    divAdd,
    negate,      // minus the top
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

namespace nimbex {

/// The most entries the program holds at once.
std::size_t StackDepth(std::span<const NbFormula::Step> program);

/// Reads `text` into a program, telling `sink` (which may be null) what is wrong. Answers whether the text is a
/// formula; `inputs` is then its number of distinct variables, and `program` its program: in `room` where it fits,
/// else in `longer`.
bool Compile(std::string_view text, NbErrorFunction* sink, std::span<NbFormula::Step> room,
             std::vector<NbFormula::Step>& longer, const NbFormula::Step*& program, int& inputs);

/// x rounded to the nearest integer, halves upward.
double RoundHalfUp(double x);

/// Neither infinite nor NaN.
inline bool Finite(double v) { return std::fabs(v) <= std::numeric_limits<double>::max(); }

/// The bounds as an ordered range of finite numbers, infinities taken as the largest doubles; false when a bound
/// is NaN.
bool InputRange(double lower, double upper, double& lo, double& hi);

/// The value at x of (c0·x² + c1·x + c2) / (c3·x² + c4·x + c5); false where it is not finite.
bool Rational(const double (&c)[6], double x, double& y);

// A value that is not finite at any step fails the evaluation: exp(1000) is an overflow even when 1 / exp(1000)
// would be 0. The four arithmetic operators, the negation and the square keep such a value what it is (an infinity or
// NaN stays one, and the step's own values are finite), so it is looked for only where it could vanish: in the
// divisor when the top divides, in the operands of a function, after a function, and at the end.
//
// The machine comes in two builds of one loop. The one for the steps of arithmetic calls nothing, so that it needs
// no registers saved and is compiled into the caller; at the first function it hands its state over to the one that
// takes every step, which lies out of line.
// The reader makes only programs whose every operator finds its operands, within stackCapacity; the analysis
// cannot see that, and takes an operator before any operand for a read below the stack.
// NOLINTBEGIN(clang-analyzer-core.UndefinedBinaryOperatorResult,clang-analyzer-core.uninitialized.Assign)
template <bool functions>
bool Machine(const NbFormula::Step* step, double x, double* stack, std::size_t below, double top, double& result);

/// The machine that takes every step, from `step` on, with the stack as the arithmetic left it.
bool RunFunctions(const NbFormula::Step* step, double x, double* stack, std::size_t below, double top, double& result);

template <bool functions>
inline bool Machine(const NbFormula::Step* step, double x, double* stack, std::size_t below, double top,
                    double& result) {
    for (;; ++step) {
        switch (step->op) {
        case Op::end:
            if (!Finite(top))
                return false;
            result = top;
            return true;
        case Op::constant:
            stack[below++] = top;
            top = step->value;
            break;
        case Op::input:
            stack[below++] = top;
            top = x;
            break;
        case Op::add:
            top = stack[--below] + top;
            break;
        case Op::sub:
            top = stack[--below] - top;
            break;
        case Op::mul:
            top = stack[--below] * top;
            break;
        case Op::div:
            if (!Finite(top))
                return false;
            top = stack[--below] / top;
            break;
        case Op::addValue:
            top += step->value;
            break;
        case Op::mulValue:
            top *= step->value;
            break;
        case Op::divValue:
            top /= step->value;
            break;
        case Op::valueSub:
            top = step->value - top;
            break;
        case Op::valueDiv:
            if (!Finite(top))
                return false;
            top = step->value / top;
            break;
        case Op::mulAdd:
            top *= step->value;
            top += (++step)->value;
            break;
        case Op::addDiv:
            top += step->value;
            top /= (++step)->value;
            break;
        case Op::addMul:
            top += step->value;
            top *= (++step)->value;
            break;
        case Op::divAdd:
            top /= step->value;
            top += (++step)->value;
            break;
        case Op::negate:
            top = -top;
            break;
        case Op::square:
            top *= top;
            break;
        case Op::unary:
            if constexpr (!functions)
                return RunFunctions(step, x, stack, below, top, result);
            if (!Finite(top))
                return false;
            top = ApplyUnary(step->fn, top);
            if (!Finite(top))
                return false;
            break;
        case Op::binary: {
            if constexpr (!functions)
                return RunFunctions(step, x, stack, below, top, result);
            double left = stack[--below];
            if (!Finite(left) || !Finite(top))
                return false;
            top = ApplyBinary(step->fn, left, top);
            if (!Finite(top))
                return false;
            break;
        }
        case Op::binaryValue:
            if constexpr (!functions)
                return RunFunctions(step, x, stack, below, top, result);
            if (!Finite(top))
                return false;
            top = ApplyBinary(step->fn, top, step->value);
            if (!Finite(top))
                return false;
            break;
        }
    }
}
// NOLINTEND(clang-analyzer-core.UndefinedBinaryOperatorResult,clang-analyzer-core.uninitialized.Assign)

/// The program's value at x; false when a step gives a value that is not finite.
inline bool Evaluate(const NbFormula::Step* program, double x, double& result) {
    double stack[stackCapacity];
    return Machine<false>(program, x, stack, 0, x, result);
}

} // namespace nimbex
