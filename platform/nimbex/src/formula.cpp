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
      lower_(other.lower_), upper_(other.upper_), program_(other.program_) {
    std::copy(std::begin(other.coeff_), std::end(other.coeff_), std::begin(coeff_));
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
    program_ = other.program_;
    return *this;
}

NbFormula::~NbFormula() = default;

void NbFormula::SetErrorFunction(NbErrorFunction* sink) {
    if (sink != sink_.get())
        sink_.reset(sink);
}

void NbFormula::Clear() {
    kind_ = Kind::none;
    inputs_ = 0;
    program_.clear();
    std::fill(std::begin(coeff_), std::end(coeff_), 0.0);
}

bool NbFormula::SetFormula(std::string_view text, double lower, double upper) {
    Clear();
    lower_ = lower;
    upper_ = upper;
    int inputs = 0;
    if (!nimbex::Compile(text, sink_.get(), program_, inputs))
        return false;
    kind_ = Kind::formula;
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
        const JbInsert inserts[] = {static_cast<char>('a' + i), given[i]};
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
        // With several variables there is no single input to give them.
        return inputs_ <= 1 && nimbex::Evaluate(program_, x, y);
    case Kind::rational:
        return nimbex::Rational(coeff_, x, y);
    case Kind::none:
        break;
    }
    return false;
}

bool NbFormula::Calculate(double& result, double x) const {
    if (!Finite(x))
        return false;
    double y = 0.0;
    const double input = inputIsReal_ ? x : RoundHalfUp(x);
    // A formula is computed here rather than through Value, so that the common evaluation is one call.
    const bool computed =
        kind_ == Kind::formula ? inputs_ <= 1 && nimbex::Evaluate(program_, input, y) : Value(input, y);
    if (!computed)
        return false;
    result = outputIsReal_ ? y : RoundHalfUp(y);
    return true;
}
