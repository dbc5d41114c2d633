/*
 * Holds a conversion either as a compiled program or as six coefficients, and evaluates it for one
 * input. Setting either kind clears the object first and marks the kind only after success, so a
 * failed call leaves nothing to compute. The program lies in the object's own array or in a
 * vector, and a pointer selects the one in use. Rounding for integer input and output is wrapped
 * around the raw evaluation, which the inverse and the approximation use directly.
 */
#include "program.h"

#include "kestrin/resource.h"

#include <algorithm>
#include <iterator>

using nimbex::Finite;
using nimbex::RoundHalfUp;

NbConvTable::NbConvTable() = default;
NbConvTable::~NbConvTable() = default;

bool NbConvTable::GetValue(double& x, double& y, int k) const {
    if (k < 0 || static_cast<std::size_t>(k) >= points_.size())
        return false;
    x = points_[static_cast<std::size_t>(k)].first;
    y = points_[static_cast<std::size_t>(k)].second;
    return true;
}

NbFormula::NbFormula() = default;

NbFormula::NbFormula(const NbFormula& other)
    : kind_(other.kind_), inputIsReal_(other.inputIsReal_), outputIsReal_(other.outputIsReal_), inputs_(other.inputs_),
      lower_(other.lower_), upper_(other.upper_), longProgram_(other.longProgram_) {
    std::copy(std::begin(other.coeff_), std::end(other.coeff_), std::begin(coeff_));
    std::copy(std::begin(other.shortProgram_), std::end(other.shortProgram_), std::begin(shortProgram_));
    // The pointer is derived anew, because other.program_ may point into the other object's own
    // array. An empty longProgram_ means that the steps lie in the short one.
    program_ = longProgram_.empty() ? shortProgram_ : longProgram_.data();
}

NbFormula& NbFormula::operator=(const NbFormula& other) {
    if (this == &other)
        return *this;
    kind_ = other.kind_;
    inputIsReal_ = other.inputIsReal_;
    outputIsReal_ = other.outputIsReal_;
    inputs_ = other.inputs_;
    lower_ = other.lower_;
    upper_ = other.upper_;
    std::copy(std::begin(other.coeff_), std::end(other.coeff_), std::begin(coeff_));
    std::copy(std::begin(other.shortProgram_), std::end(other.shortProgram_), std::begin(shortProgram_));
    longProgram_ = other.longProgram_;
    program_ = longProgram_.empty() ? shortProgram_ : longProgram_.data();
    return *this;
}

NbFormula::~NbFormula() = default;

void NbFormula::SetErrorFunction(NbErrorFunction* sink) {
    // Handing over the sink already held must change nothing: reset with the same pointer would
    // delete it and keep the dangling address.
    if (sink != sink_.get())
        sink_.reset(sink);
}

// The bounds, the rounding modes and the sink survive, so SetCoeff goes on with the bounds set
// before.
void NbFormula::Clear() {
    kind_ = Kind::none;
    inputs_ = 0;
    longProgram_.clear();
    program_ = shortProgram_;
    std::fill(std::begin(coeff_), std::end(coeff_), 0.0);
}

bool NbFormula::SetFormula(std::string_view text, double lower, double upper) {
    Clear();
    lower_ = lower;
    upper_ = upper;
    int inputs = 0;
    if (!nimbex::Compile(text, sink_.get(), shortProgram_, longProgram_, program_, inputs))
        return false;
    // With several variables there is no single input to give them: such a formula is never computed.
    kind_ = inputs > 1 ? Kind::several : Kind::formula;
    inputs_ = inputs;
    return true;
}

int NbFormula::NumberOfInputs() const { return inputs_; }

bool NbFormula::SetCoeff(double a, double b, double c, double d, double e, double f) {
    Clear();
    const double given[6] = {a, b, c, d, e, f};
    bool goOn = true;
    bool ok = true;
    for (int i = 0; i < 6 && goOn; ++i) {
        if (Finite(given[i]))
            continue;
        ok = false;
        // 'a' + i is an int; the cast makes it a character insert, so that index 3 names the
        // coefficient d.
        const JbInsert inserts[] = {static_cast<char>('a' + i), given[i]};
        // Without a sink the loop ends at the first bad coefficient; otherwise the sink's answer
        // decides whether the rest are checked.
        goOn = sink_ && sink_->Error(false, nbBadCoefficient,
                                     JbFormatMessage("the coefficient %1 is %2, not a finite number", inserts), 0, 0);
    }
    if (ok && d == 0.0 && e == 0.0 && f == 0.0) {
        ok = false;
        if (sink_)
            sink_->Error(false, nbZeroDivisor, "the divisor has only zero coefficients", 0, 0);
    }
    if (!ok)
        return false;
    std::copy(std::begin(given), std::end(given), std::begin(coeff_));
    kind_ = Kind::rational;
    inputs_ = 1;
    return true;
}

bool NbFormula::Value(double x, double& y) const {
    switch (kind_) {
    case Kind::formula:
        return nimbex::Evaluate(program_, x, y);
    case Kind::rational:
        return nimbex::Rational(coeff_, x, y);
    case Kind::several:
    case Kind::none:
        break;
    }
    return false;
}

// The common evaluation, a formula of real input and output, is the program alone; the rest lies apart, so that
// this one needs no frame.
bool NbFormula::Calculate(double& result, double x) const {
    if (kind_ == Kind::formula && inputIsReal_ && outputIsReal_)
        return Finite(x) && nimbex::Evaluate(program_, x, result);
    return CalculateRounded(result, x);
}

bool NbFormula::CalculateRounded(double& result, double x) const {
    if (!Finite(x))
        return false;
    // A local keeps result untouched when evaluation fails. With integer input and output, X / 2
    // at 2.5 is evaluated at 3, gives 1.5 and returns 2.
    double y = 0.0;
    if (!Value(inputIsReal_ ? x : RoundHalfUp(x), y))
        return false;
    result = outputIsReal_ ? y : RoundHalfUp(y);
    return true;
}
