#include "vorl/conv.h"

#include "kvconv/numbers.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

std::unique_ptr<NbFormula> Clone(const std::unique_ptr<NbFormula>& formula) {
    return formula ? std::make_unique<NbFormula>(*formula) : nullptr;
}

/// The straight line through (x0, y0) and (x1, y1) at x. A segment of no width gives its end value. A segment on
/// which both ends map to themselves is the identity and gives x exactly: the line through two distant points
/// would otherwise turn 0.1 into 0.0999....
double Line(double x0, double y0, double x1, double y1, double x) {
    if (x1 == x0)
        return y1;
    if (x0 == y0 && x1 == y1)
        return x;
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0);
}

/// Sets a formula object's switch for one computation, and puts it back however the computation ends.
class ModeForCall {
public:
    ModeForCall(NbFormula& formula, bool output) : formula_(formula), output_(output) {
        saved_ = output ? formula.GetOutIsReal() : formula.GetIsReal();
        Set(true);
    }
    ~ModeForCall() { Set(saved_); }
    ModeForCall(const ModeForCall&) = delete;
    ModeForCall& operator=(const ModeForCall&) = delete;

private:
    void Set(bool real) { output_ ? formula_.SetOutIsReal(real) : formula_.SetIsReal(real); }
    NbFormula& formula_;
    bool output_;
    bool saved_ = false;
};

/// Zero without its sign: -0 equals 0, but it reads back and prints as "-0". Formulas give it for the zero of a
/// negated or falling term, and rounding up a small negative value gives it too.
double UnsignedZero(double value) { return value == 0.0 ? 0.0 : value; }

constexpr double inverseTolerance = 1e-13;
constexpr double approximationTolerance = 1e-5;

} // namespace

// A formula cloned before a later member throws is freed with its member.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
KvIConversion::KvIConversion(const KvIConversion& other)
    : kind_(other.kind_), hasApproximation_(other.hasApproximation_), elements_(other.elements_),
      formula_(Clone(other.formula_)), inverseFormula_(Clone(other.inverseFormula_)), isReal_(other.isReal_),
      slope_(other.slope_) {}
// NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)

KvIConversion& KvIConversion::operator=(const KvIConversion& other) {
    if (this == &other)
        return *this;
    kind_ = other.kind_;
    isReal_ = other.isReal_;
    hasApproximation_ = other.hasApproximation_;
    slope_ = other.slope_;
    elements_ = other.elements_;
    formula_ = Clone(other.formula_);
    inverseFormula_ = Clone(other.inverseFormula_);
    return *this;
}

KvIConversion::~KvIConversion() = default;

// An emptied list is filled again even where the flag still says it holds the approximation: the flag alone
// would leave a formula conversion without points for good.
unsigned int KvIConversion::Size() const {
    if (elements_.empty() && (kind_ == KvVorl::formula || kind_ == KvVorl::rationalFunction))
        const_cast<KvIConversion*>(this)->BuildApproximation();
    return static_cast<unsigned int>(elements_.size());
}

const KvIConversion::ConvElem& KvIConversion::Element(unsigned int i) const {
    if (i >= elements_.size())
        JbRefCountPtrBase::PtrIsNull();
    return elements_[i];
}

void KvIConversion::SetFormula(NbFormula* formula) {
    formula_.reset(formula);
    SetHasApproximation(false);
}

void KvIConversion::SetInvFormula(NbFormula* formula) {
    inverseFormula_.reset(formula);
    SetHasApproximation(false);
}

void KvIConversion::SetSlope(double difference) { slope_ = difference > 0 ? 1 : difference == 0 ? 0 : -1; }

// Most conversions hold a handful of rows, built one at a time: room for them at once spares the growing.
constexpr std::size_t usualRows = 8;

void KvIConversion::AppendConvElem(double a, double b, std::string text) {
    if (elements_.empty())
        elements_.reserve(usualRows);
    elements_.push_back({a, b, 0.0, std::move(text)});
}

void KvIConversion::AppendConvElem(double internal, double physical) {
    if (elements_.empty())
        elements_.reserve(usualRows);
    elements_.push_back({internal, 0.0, physical, {}});
}

void KvIConversion::EraseConversion() { elements_.clear(); }

bool KvIConversion::BuildApproximation() {
    bool built = false;
    if (kind_ == KvVorl::rationalFunction)
        built = inverseFormula_ ? BuildAppr(inverseFormula_.get(), true) : formula_ && BuildAppr(formula_.get(), false);
    else if (kind_ == KvVorl::formula)
        built = formula_ ? BuildAppr(formula_.get(), false) : inverseFormula_ && BuildAppr(inverseFormula_.get(), true);
    if (built)
        SetHasApproximation(true);
    return built;
}

bool KvIConversion::BuildAppr(NbFormula* formula, bool inverse) {
    NbConvTable table;
    if (!formula || !formula->CalculateApproximation(table, approximationTolerance))
        return false;
    EraseConversion();
    std::vector<std::pair<double, double>> points(static_cast<std::size_t>(table.NumberOfValues()));
    for (std::size_t k = 0; k < points.size(); ++k)
        table.GetValue(points[k].first, points[k].second, static_cast<int>(k));
    std::size_t n = points.size();
    // An inverse maps physical to internal values: a falling one is walked backwards so that the internal values
    // of the elements ascend.
    bool backwards = inverse && n > 1 && points[0].second > points[1].second;
    const std::pair<double, double>* previous = nullptr;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& point = points[backwards ? n - 1 - i : i];
        if (previous && *previous == point)
            continue;
        if (inverse)
            AppendConvElem(point.second, point.first);
        else
            AppendConvElem(point.first, point.second);
        previous = &point;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Internal to physical

double KvIConversion::HexToPhys(double hex) const {
    double result = 0.0;
    if (kind_ == KvVorl::interpolationTable)
        return TableToPhys(hex);
    if (kind_ == KvVorl::discreteTable)
        return DiscreteToPhys(hex);
    if (kind_ == KvVorl::formula) {
        if (formula_)
            formula_->Calculate(result, hex);
        else if (inverseFormula_)
            inverseFormula_->CalculateInverse(result, hex, inverseTolerance);
    } else if (kind_ == KvVorl::rationalFunction) {
        if (inverseFormula_)
            inverseFormula_->CalculateInverse(result, hex, inverseTolerance);
        else if (formula_)
            formula_->Calculate(result, hex);
    }
    return UnsignedZero(result);
}

// A table that the bounds narrow to one point reads that point everywhere.
double KvIConversion::TableToPhys(double hex) const {
    std::size_t n = elements_.size();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return elements_[0].real;
    std::size_t k = 1;
    while (k < n - 1 && hex > elements_[k].int1)
        ++k;
    const ConvElem& a = elements_[k - 1];
    const ConvElem& b = elements_[k];
    return Line(a.int1, a.real, b.int1, b.real, hex);
}

double KvIConversion::DiscreteToPhys(double hex) const {
    std::size_t n = elements_.size();
    if (n == 0)
        return 0.0;
    for (std::size_t k = 1; k < n; ++k)
        if (hex <= (elements_[k - 1].int1 + elements_[k].int1) / 2)
            return elements_[k - 1].real;
    return elements_[n - 1].real;
}

// ---------------------------------------------------------------------------------------------------------------
// Physical to internal

double KvIConversion::PhysToHex(double phys, int rounding) const {
    if (kind_ == KvVorl::discreteTable)
        return DiscreteToHex(phys, rounding);
    if (kind_ == KvVorl::interpolationTable) {
        bool flat = false;
        double hex = TableToHex(phys, flat);
        return flat ? hex : Round(hex, rounding);
    }
    if (kind_ == KvVorl::formula)
        return Round(FormulaToHex(phys, true), rounding);
    if (kind_ == KvVorl::rationalFunction)
        return Round(FormulaToHex(phys, false), rounding);
    return Round(0.0, rounding);
}

// A flat segment ends the walk with its first internal value, which is not rounded.
double KvIConversion::TableToHex(double phys, bool& flat) const {
    std::size_t n = elements_.size();
    if (n == 0)
        return 0.0;
    if (n == 1)
        return elements_[0].int1;
    bool falling = elements_[1].real < elements_[0].real;
    std::size_t k = 1;
    for (; k < n; ++k) {
        const ConvElem& a = elements_[k - 1];
        const ConvElem& b = elements_[k];
        if ((b.real < a.real) != falling) {
            // The table turns: the segment before the turn is extended.
            const ConvElem& p = elements_[k - 2];
            return Line(p.real, p.int1, a.real, a.int1, phys);
        }
        if (b.real == a.real) {
            flat = true;
            return a.int1;
        }
        if (falling ? phys >= b.real : phys <= b.real)
            return Line(a.real, a.int1, b.real, b.int1, phys);
    }
    const ConvElem& a = elements_[n - 2];
    const ConvElem& b = elements_[n - 1];
    return Line(a.real, a.int1, b.real, b.int1, phys);
}

// Two neighbours of one value say nothing of the direction, and the walk passes them: a clipped table holds such
// pairs where a point on a bound keeps the midpoint to its neighbour.
double KvIConversion::DiscreteToHex(double phys, int rounding) const {
    std::size_t n = elements_.size();
    if (n == 0)
        return 0.0;
    std::size_t first = 1;
    while (first < n && elements_[first].real == elements_[first - 1].real)
        ++first;
    if (first == n)
        return elements_[0].int1;
    bool falling = elements_[first].real < elements_[first - 1].real;
    for (std::size_t k = first; k < n; ++k) {
        const ConvElem& a = elements_[k - 1];
        const ConvElem& b = elements_[k];
        if (b.real == a.real)
            continue;
        if ((b.real < a.real) != falling)
            return a.int1;
        double middle = (a.real + b.real) / 2;
        bool stop = falling ? (rounding < 0   ? phys >= a.real
                               : rounding > 0 ? phys > b.real
                                              : phys >= middle)
                            : (rounding < 0   ? phys <= a.real
                               : rounding > 0 ? phys < b.real
                                              : phys < middle);
        if (stop)
            return a.int1;
    }
    return elements_[n - 1].int1;
}

// The physical-to-internal direction is served by the inverse formula when there is one (its output made real,
// so that the rounding below decides), else by inverting the forward formula (its input made real).
double KvIConversion::FormulaToHex(double phys, bool inverseFirst) const {
    double result = 0.0;
    if (inverseFormula_) {
        ModeForCall real(*inverseFormula_, true);
        inverseFormula_->Calculate(result, phys);
    } else if (formula_) {
        if (inverseFirst) {
            ModeForCall real(*formula_, false);
            formula_->CalculateInverse(result, phys, inverseTolerance);
        } else {
            formula_->CalculateInverse(result, phys, inverseTolerance);
        }
    }
    return result;
}

double KvIConversion::Round(double value, int rounding) const {
    if (isReal_)
        return UnsignedZero(value);
    if (rounding > 0)
        return UnsignedZero(std::ceil(value));
    if (rounding < 0)
        return UnsignedZero(std::floor(value));
    return UnsignedZero(std::floor(value + 0.5));
}

// ---------------------------------------------------------------------------------------------------------------
// Texts

std::string KvIConversion::HexToString(double hex) const {
    if (kind_ == KvVorl::stringRange) {
        for (const ConvElem& e : elements_)
            if (e.int1 <= hex && hex <= e.int2)
                return e.text;
    } else if (kind_ == KvVorl::stringMask) {
        std::int64_t v = kvconv::TruncateToInt64(hex);
        for (const ConvElem& e : elements_)
            if ((v & kvconv::TruncateToInt64(e.int1)) == kvconv::TruncateToInt64(e.int2))
                return e.text;
    }
    return {};
}
