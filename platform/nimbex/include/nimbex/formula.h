#pragma once
// Conversion formulas of one variable: parsed once, then evaluated, inverted and approximated by straight
// segments. A formula is written as in C: numbers in decimal, real or hexadecimal form; the operators
// + - * / % & | ^ ~ << >> with C's precedence and associativity; parentheses; the functions abs sqrt exp log
// log10 pow sin cos tan asin acos atan sinh cosh tanh. Every other name is a variable.
//
// Arithmetic is done in doubles: "/" divides exactly (7/2 is 3.5) and "%" is the remainder with the sign of
// the dividend (7.5 % 2 is 1.5). The bit operators and shifts work on the operands cut toward zero to 64-bit
// signed integers; a shift moves by 0 to 63 places, and never wraps (1 << 40 is 2^40, -9 >> 1 is -5).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbex {
// What a step of a formula's program does; the library's own.
enum class Op : std::uint8_t;
enum class Fn : std::uint8_t;
} // namespace nimbex

/// The numbers of the errors and warnings that a formula object reports to its sink.
enum NbErrorCode : int {
    nbUnexpectedCharacter = 8001,
    nbMalformedNumber = 8002,
    nbNumberOutOfRange = 8003,
    nbOperandExpected = 8004,
    nbOperatorExpected = 8005,
    nbCloseExpected = 8006,
    nbOpenExpected = 8007,
    nbNotAFunction = 8008,
    nbArgumentCount = 8009,
    nbNestedTooDeeply = 8010,
    nbEmptyFormula = 8011,
    nbBadCoefficient = 8012,
    nbZeroDivisor = 8013,
    nbLeadingZero = 8101, ///< a warning: "010" is read as ten, not as an octal number
};

/// Receives what a formula object finds while it reads a formula or takes coefficients.
class NbErrorFunction {
public:
    NbErrorFunction() = default;
    virtual ~NbErrorFunction() = default;

    /// Called once for each finding, in the order of the text. `line` counts from 1, `pos` is the column in that
    /// line counting bytes from 1; a finding without a place in the text (a bad coefficient) has line 0 and pos 0.
    /// Answer true to let the reading go on and report further findings, false to stop it. A warning does not
    /// make the reading fail unless the answer stops it.
    virtual bool Error(bool isWarning, int id, std::string text, int line, int pos) = 0;

protected:
    NbErrorFunction(const NbErrorFunction&) = default;
    NbErrorFunction& operator=(const NbErrorFunction&) = default;
};

/// Points (input, output) of a piecewise-linear approximation, in ascending input order.
class NbConvTable {
public:
    NbConvTable();
    ~NbConvTable();

    int NumberOfValues() const { return static_cast<int>(points_.size()); }
    /// The k-th point, counting from 0. False, with x and y untouched, when there is no such point.
    bool GetValue(double& x, double& y, int k) const;

private:
    friend class NbFormula;
    std::vector<std::pair<double, double>> points_;
};

/// A formula of one variable, or the rational function (a·x² + b·x + c) / (d·x² + e·x + f).
///
/// The bounds are the range of the input in which CalculateInverse looks for an answer and over which
/// CalculateApproximation works; Calculate takes any input. By default input and output are real. An integer
/// input is rounded to the nearest integer before evaluation, an integer output after it; halves round up, so
/// 2.5 gives 3 and -2.5 gives -2.
///
/// Evaluation allocates nothing, and one object may be evaluated from several threads at once.
class NbFormula {
public:
    NbFormula();
    /// A copy has the same formula, bounds and modes, and no sink.
    NbFormula(const NbFormula& other);
    /// Takes the formula, bounds and modes of `other`; each object keeps its own sink.
    NbFormula& operator=(const NbFormula& other);
    virtual ~NbFormula();

    /// Hands over the sink for the findings of later SetFormula and SetCoeff calls. The object owns it and
    /// deletes it when it is destroyed or given another: the sink must be made with new. Null is allowed.
    virtual void SetErrorFunction(NbErrorFunction* sink);

    void SetIsReal(bool real) { inputIsReal_ = real; }
    bool GetIsReal() const { return inputIsReal_; }
    void SetOutIsReal(bool real) { outputIsReal_ = real; }
    bool GetOutIsReal() const { return outputIsReal_; }

    /// Reads `text` and makes it this object's formula, with the input bounds `lower` and `upper`. Each finding
    /// goes to the sink. False when the text has an error: the object then has no formula, whatever it had
    /// before, and every computation answers false.
    bool SetFormula(std::string_view text, double lower, double upper);
    /// The number of distinct variables; 0 for a constant or for no formula, 1 for a rational function.
    int NumberOfInputs() const;

    /// Makes this object the rational function (a·x² + b·x + c) / (d·x² + e·x + f). False, with a finding for
    /// the sink, when a coefficient is not a finite number or d, e and f are all 0: the object then has no
    /// formula.
    bool SetCoeff(double a, double b, double c, double d, double e, double f);
    void SetMin(double lower) { lower_ = lower; }
    void SetMax(double upper) { upper_ = upper; }

    /// The output at `x`. False, with `result` untouched, for a division by zero, an argument outside a
    /// function's domain, a value or intermediate result that is not finite, a formula of more than one
    /// variable, or no formula.
    bool Calculate(double& result, double x) const;

    /// The input within the bounds whose output is `value`, found to a relative `tolerance` or to the precision
    /// of a double, whichever is coarser. The output is taken unrounded; an integer input is rounded at the end.
    /// A rational function is solved in closed form, taking the lower root when two lie within the bounds.
    /// False when no input within the bounds gives the value: `result` is then the bound whose output lies
    /// nearer to `value`, or untouched when the formula cannot be computed at either bound.
    bool CalculateInverse(double& result, double value, double tolerance) const;

    /// Fills `table` with points from the lower to the upper bound such that straight lines between them stay
    /// within `tolerance` of the unrounded output, relative to the larger of 1 and the output's magnitude at the
    /// bounds. An integer input gives integer points. False, with an empty table, when the formula cannot be
    /// computed somewhere on the way or would need more than maxApproximationPoints points.
    bool CalculateApproximation(NbConvTable& table, double tolerance) const;

    static constexpr int maxApproximationPoints = 4097;

    /// One instruction of the program a formula is read into; its form is the library's own.
    struct Step {
        nimbex::Op op;
        nimbex::Fn fn;
        double value;
    };

private:
    enum class Kind : std::uint8_t { none, formula, several, rational }; // several: a formula of several variables

    bool Value(double x, double& y) const;
    bool CalculateRounded(double& result, double x) const;
    bool Inverse(double lower, double upper, double value, double tolerance, double& x) const;
    bool InverseRational(double lower, double upper, double value, double tolerance, double& x) const;
    void Clear();

    Kind kind_ = Kind::none;
    bool inputIsReal_ = true;
    bool outputIsReal_ = true;
    int inputs_ = 0;
    double lower_ = 0.0;
    double upper_ = 0.0;
    double coeff_[6] = {};
    // A program of up to shortProgram steps, as nearly every conversion's is, lies in the object itself, so that
    // reading it allocates nothing; a longer one lies in longProgram_. program_ points to the one in use.
    static constexpr std::size_t shortProgram = 4;
    Step shortProgram_[shortProgram] = {};
    std::vector<Step> longProgram_;
    const Step* program_ = shortProgram_;
    std::unique_ptr<NbErrorFunction> sink_;
};
