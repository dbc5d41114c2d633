#include "vorl/cdesc.h"
#include "vorl/conv.h"
#include "vorl/errorfunction.h"
#include "vorl/inherit.h"
#include "vorl/layout.h"
#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"

#include "kvbase/typerange.h"
#include "kvconv/build.h"
#include "kvconv/numbers.h"
#include "kvvorl/library.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

using kvconv::integerMax;
using kvconv::integerMin;
using kvconv::largest;

// ---------------------------------------------------------------------------------------------------------------
// The value range of a type

struct TypeRange {
    double min = integerMin;
    double max = integerMax;
    bool isEnum = false;
    bool isReal = false;
    const KvBase* type = nullptr; ///< the request's range type, or its invalid entity where it has none
};

/// The enumerator's explicit integer value, when it has one.
bool EnumeratorValue(const KvRoot& enumerator, double& value) {
    std::int32_t number = 0;
    if (!KvCEnumerator(enumerator.GetEntityPtr(), true).GetIntValue(number))
        return false;
    value = number;
    return true;
}

/// The enumerator as people see it: its display name, else the project's display format, else its C name.
std::string DisplayText(const JbEntityPtr& enumerator) {
    return KvNavigator(KvBase(enumerator, true)).GetDisplayPathName(true);
}

std::string Cut(std::string text, std::int32_t length) {
    if (length >= 1 && static_cast<std::size_t>(length) < text.size())
        text.resize(static_cast<std::size_t>(length));
    return text;
}

/// A formula's values at the two ends of an interval, where it can compute them, and its direction over it.
struct FormulaEnds {
    std::optional<double> atFrom, atTo;
    double slope = 0.0;
};

/// A point that cannot be computed gives no value: the direction comes from the ends where they can be computed,
/// else from the points nearest to them inside the interval that can.
FormulaEnds EndsOf(const NbFormula& formula, double from, double to) {
    FormulaEnds ends;
    double value = 0.0;
    if (formula.Calculate(value, from))
        ends.atFrom = value;
    if (formula.Calculate(value, to))
        ends.atTo = value;
    auto near = [&](const std::optional<double>& known, double end, double other) -> std::optional<double> {
        if (known)
            return known;
        // Ever farther from the end, a few steps towards the middle; the sums are formed so that they cannot
        // overflow.
        for (int k = 52; k > 1; k = (k + 1) / 2) {
            const double share = std::ldexp(1.0, -k);
            if (formula.Calculate(value, end - share * end + share * other))
                return value;
        }
        // Over an interval as wide as the doubles the values may be too large to compute in all of its half:
        // the distance to the middle then shrinks by orders of magnitude, down to the middle itself.
        const double middle = end / 2 + other / 2, half = end / 2 - other / 2;
        for (int k = 16; k <= 1088; k += 16)
            if (formula.Calculate(value, middle + std::ldexp(half, -k)))
                return value;
        return formula.Calculate(value, middle) ? std::optional<double>(value) : std::nullopt;
    };
    const std::optional<double> low = near(ends.atFrom, from, to), high = near(ends.atTo, to, from);
    if (low && high)
        ends.slope = *high - *low;
    return ends;
}

// ---------------------------------------------------------------------------------------------------------------
// The builder

/// The sink of a formula's findings that makes the text naming the conversion at the first finding: most
/// formulas read without one. It stays with the formula object, so it holds a recipe of the text.
class NamingSink : public KvIErrorFunction {
public:
    NamingSink(KvManager* manager, std::function<std::string()> name, const char* attribute)
        : KvIErrorFunction(manager, std::string(), attribute, false), manager_(manager), name_(std::move(name)),
          attribute_(attribute) {}

    bool Error(bool isWarning, int code, std::string text, int line, int pos) override {
        if (name_) {
            const std::function<std::string()> make = std::move(name_);
            name_ = nullptr;
            KvIErrorFunction::SetManager(manager_, make(), attribute_);
        }
        return KvIErrorFunction::Error(isWarning, code, std::move(text), line, pos);
    }
    // A context set from outside replaces the one still to be made.
    void SetManager(KvManager* manager, std::string context, std::string attribute) override {
        name_ = nullptr;
        KvIErrorFunction::SetManager(manager, std::move(context), std::move(attribute));
    }

private:
    KvManager* manager_;
    std::function<std::string()> name_;
    const char* attribute_;
};

/// The sink of a silent build: it reports nothing, and remembers whether the formula library said anything at all.
class QuietSink : public KvIErrorFunction {
public:
    QuietSink(KvManager* manager, const char* attribute) : KvIErrorFunction(manager, std::string(), attribute, true) {}

    bool Error(bool isWarning, int code, std::string text, int line, int pos) override {
        heard_ = true;
        return KvIErrorFunction::Error(isWarning, code, std::move(text), line, pos);
    }
    bool Heard() const { return heard_; }

private:
    bool heard_ = false;
};

class Builder {
public:
    Builder(KvIConversion& conv, double lower, double upper, const KvBase& base, const KvConversion& conversion,
            const kvconv::StringRule& strings, bool* ok, const kvvorl::LazyText& name, kvconv::BuildReads& reads)
        : conv_(conv), lower_(lower), upper_(upper), low_(lower), high_(upper), base_(base), conversion_(conversion),
          strings_(strings), ok_(ok), name_(name), reads_(reads), narrowing_(reads.narrowing) {
        range_.type = &base_;
    }

    bool Build();

private:
    void Context();
    bool TypeRangeOf();
    void GivenBounds();
    void TypeBounds();
    void ConversionEntity();
    void ConversionRange();
    double RangeEnd(bool low, double otherwise);
    void ByKind();
    const kvconv::BuildReads::Rows& NumberRows();
    void NumberTable();
    void InterpolatedPoints(std::span<const std::pair<double, double>> rows, double low, double high);
    void DiscretePoints(std::span<const std::pair<double, double>> rows, double low, double high);
    void Formula();
    void InverseFormula(const FormulaEnds& ends);
    void NarrowFormula();
    void RoundTrip(const NbFormula& inverse, const FormulaEnds& ends);
    kvconv::BuildReads::Text& FormulaText(std::optional<kvconv::BuildReads::Text>& kept, bool inverse);
    NbFormula* Read(const char* attribute, kvconv::BuildReads::Text& read, NbFormula* held,
                    std::unique_ptr<NbFormula>& parsed, bool& failed);
    std::unique_ptr<NbFormula> Parse(const char* attribute, kvconv::BuildReads::Text& read, bool& failed);
    void RationalFunction();
    void NarrowRationalFunction();
    void LimitToBounds(NbFormula& function, const kvconv::BuildReads::Rational& read);
    void StringTable();
    void Fallback();
    void EnumFallback();
    void IdentityFallback();

    // A finding is sent only when the caller asked for them; a rejected one clears the caller's flag.
    template <class... Inserts> bool Error(std::uint32_t id, const Inserts&... inserts) {
        return Note(ok_ && manager_ && manager_->SemError(id, inserts...));
    }
    template <class... Inserts> bool Warning(std::uint32_t id, const Inserts&... inserts) {
        return Note(ok_ && manager_ && manager_->SemWarning(id, inserts...));
    }
    template <class... Inserts> bool BaseWarning(std::uint32_t id, const Inserts&... inserts) {
        return Note(ok_ && base_.SemWarning(id, inserts...));
    }
    bool Note(bool accepted) {
        if (ok_ != nullptr && !accepted)
            *ok_ = false;
        return accepted;
    }
    void Clear() {
        if (ok_)
            *ok_ = false;
    }
    std::string Value(double value, bool real) const { return KvVorl::FormatValue(value, real); }
    /// The type that the range comes from, as messages name it.
    std::string TypeName() const { return range_.type->IsValid() ? range_.type->GetRepName() : "no type"; }
    /// A new formula object with its sink, silent unless findings are reported.
    NbFormula* NewFormula(const char* attribute, KvIErrorFunction*& sink) const {
        auto* formula = new NbFormula();
        sink = NewSink(attribute);
        formula->SetErrorFunction(sink);
        return formula;
    }
    KvIErrorFunction* NewSink(const char* attribute) const {
        // A silent sink reports nothing, and so needs no name.
        if (ok_ != nullptr)
            return new NamingSink(manager_, name_.Recipe(), attribute);
        return new QuietSink(manager_, attribute);
    }
    /// Reports 2211 or 2213 unless the formula has exactly one variable.
    bool OneVariable(int inputs, const char* word, const std::string& text) {
        if (inputs == 1)
            return true;
        if (inputs > 1)
            Error(Msg::FormulaSeveralVariables, name_.Get(), word, text);
        else
            Error(Msg::FormulaNoVariable, name_.Get(), word, text);
        return false;
    }

    KvIConversion& conv_;
    double lower_, upper_;
    double low_, high_; // the bounds as they are clipped
    const KvBase& base_;
    const KvConversion& conversion_;
    const kvconv::StringRule& strings_;
    bool* ok_;
    const kvvorl::LazyText& name_;
    kvconv::BuildReads& reads_;
    const bool narrowing_; // `conv_` holds this request's build over the whole range

    const KvRoot* messageEntity_ = nullptr; // the entity that the messages of the build are sent for
    KvManager* manager_ = nullptr;
    TypeRange range_;
    JbSymbol kind_;
    bool convIsReal_ = false;
    bool failed_ = false;
    bool result_ = true;
};

bool Builder::Build() {
    // The object starts clean, so that nothing of an earlier conversion stays in it. One that holds the build of
    // the same request over the whole range keeps its formula objects, which are narrowed to the new bounds.
    if (narrowing_) {
        conv_.EraseConversion();
        conv_.SetHasApproximation(false);
    } else {
        conv_ = KvIConversion();
    }
    Context();
    GivenBounds();
    TypeBounds();
    ConversionEntity();
    if (!failed_) {
        ConversionRange();
        ByKind();
    }
    result_ = true;
    if (!failed_)
        return true;
    Fallback();
    if (conversion_.IsValid())
        result_ = false;
    return result_;
}

void Builder::Context() {
    messageEntity_ = base_.IsValid() ? static_cast<const KvRoot*>(&base_) : &conversion_;
    manager_ = messageEntity_->IsValid() ? messageEntity_->GetKvManager() : nullptr;
}

void Builder::GivenBounds() {
    if (lower_ > upper_) {
        std::string lower = Value(lower_, false), upper = Value(upper_, false);
        result_ = messageEntity_->IsValid() && messageEntity_->SemError(Msg::BoundsReversed, name_.Get(), lower, upper);
    }
}

void Builder::TypeBounds() {
    if (base_.IsValid()) {
        if (!reads_.type)
            reads_.type = kvbase::RangeType(base_);
        range_.type = &*reads_.type;
        if (!TypeRangeOf())
            result_ = false;
        if (lower_ <= upper_ && lower_ <= range_.max && range_.min <= upper_) {
            low_ = std::max(lower_, range_.min);
            high_ = std::min(upper_, range_.max);
        } else if (ok_ != nullptr) {
            std::string min = Value(range_.min, range_.isReal), max = Value(range_.max, range_.isReal);
            if (lower_ > range_.max) {
                std::string lower = Value(lower_, range_.isReal);
                result_ = BaseWarning(Msg::LowerBoundOutOfRange, name_.Get(), lower, TypeName(), min, max) && result_;
            } else if (range_.min > upper_) {
                std::string upper = Value(upper_, range_.isReal);
                result_ = BaseWarning(Msg::UpperBoundOutOfRange, name_.Get(), upper, TypeName(), min, max) && result_;
            }
        }
    }
    if (!result_)
        Clear();
}

// A reporting build reads the range again, so that its findings are sent, unless the silent read found nothing
// to report.
bool Builder::TypeRangeOf() {
    const bool report = ok_ != nullptr;
    if (reads_.silentRange && (!report || reads_.silentRange->clean)) {
        const kvconv::BuildReads::Range& kept = *reads_.silentRange;
        range_.min = kept.min;
        range_.max = kept.max;
        range_.isEnum = kept.isEnum;
        range_.isReal = kept.isReal;
        return kept.fits;
    }
    bool clean = false;
    const bool fits =
        kvbase::RangeOfFound(*range_.type, range_.min, range_.max, range_.isEnum, range_.isReal, report, name_, &clean);
    if (!report)
        reads_.silentRange =
            kvconv::BuildReads::Range{range_.min, range_.max, range_.isEnum, range_.isReal, fits, clean};
    return fits;
}

void Builder::ConversionEntity() {
    if (!conversion_.IsValid()) {
        failed_ = true;
        return;
    }
    if (!reads_.kindAndReal) {
        bool real = false;
        conversion_.GetSemIsReal(real);
        reads_.kindAndReal = std::pair{conversion_.GetEnum(KvVorl::kind), real};
    }
    kind_ = reads_.kindAndReal->first;
    convIsReal_ = reads_.kindAndReal->second;
    conv_.SetIsReal(convIsReal_);
    // Without a type there is nothing to compare the conversion with; a silent build names nothing.
    if (!ok_ || !base_.IsValid() || range_.isReal == convIsReal_)
        return;
    std::string conversionName = conversion_.GetRepName();
    if (range_.isReal)
        Error(Msg::RealTypeIntegerConversion, name_.Get(), conversionName);
    else
        Error(Msg::IntegerTypeRealConversion, name_.Get(), conversionName);
}

void Builder::ConversionRange() {
    if (kind_ != KvVorl::interpolationTable && kind_ != KvVorl::discreteTable && kind_ != KvVorl::formula)
        return;
    if (!reads_.rangeLimits) {
        const double rangeMin = RangeEnd(true, convIsReal_ ? -largest : integerMin);
        const double rangeMax = RangeEnd(false, convIsReal_ ? largest : integerMax);
        reads_.rangeLimits = std::pair{rangeMin, rangeMax};
    }
    const auto [rangeMin, rangeMax] = *reads_.rangeLimits;
    low_ = std::max(low_, rangeMin);
    high_ = std::min(high_, rangeMax);
    if (!ok_)
        return;
    // The values are written out only for a message that goes out.
    const bool real = convIsReal_;
    auto value = [real, this](double v) { return Value(v, real); };
    if (range_.max < rangeMin || range_.min > rangeMax) {
        Error(Msg::RangesDoNotOverlap, name_.Get(), value(rangeMin), value(rangeMax), TypeName(), value(range_.min),
              value(range_.max));
        return;
    }
    if (kind_ == KvVorl::formula)
        return;
    if (rangeMin < range_.min)
        Warning(Msg::LowerBoundOutOfRange, name_.Get(), value(rangeMin), TypeName(), value(range_.min),
                value(range_.max));
    if (rangeMax == range_.max + 1)
        Warning(Msg::UpperBoundOneAbove, name_.Get(), value(rangeMax), TypeName(), value(range_.min),
                value(range_.max));
    else if (rangeMax > range_.max + 1)
        Warning(Msg::UpperBoundOutOfRange, name_.Get(), value(rangeMax), TypeName(), value(range_.min),
                value(range_.max));
}

// One end of the internal range, as GetSemRangeMin or GetSemRangeMax gives it: the stored bound, else a table's
// first or last row, which the build reads anyway; only what neither answers is left to the getter.
double Builder::RangeEnd(bool low, double otherwise) {
    double value = 0.0;
    if (conversion_.GetReal(low ? KvVorl::rangeMin : KvVorl::rangeMax, value))
        return value;
    if (kind_ != KvVorl::formula) {
        const std::vector<std::pair<double, double>>& rows = NumberRows().rows;
        if (!rows.empty())
            return low ? rows.front().first : rows.back().first;
    }
    value = otherwise;
    if (low)
        conversion_.GetSemRangeMin(value);
    else
        conversion_.GetSemRangeMax(value);
    return value;
}

void Builder::ByKind() {
    bool stringKind = kind_ == KvVorl::stringRange || kind_ == KvVorl::stringMask;
    if (kind_ == KvVorl::interpolationTable || kind_ == KvVorl::discreteTable) {
        conv_.SetKind(kind_);
        NumberTable();
    } else if (kind_ == KvVorl::formula) {
        conv_.SetKind(kind_);
        // What the formula library says of the texts is heard only where they are read with a reporting sink.
        if (narrowing_ && !ok_)
            NarrowFormula();
        else
            Formula();
    } else if (kind_ == KvVorl::rationalFunction) {
        conv_.SetKind(kind_);
        if (narrowing_)
            NarrowRationalFunction();
        else
            RationalFunction();
    } else if (stringKind && strings_.Allowed()) {
        conv_.SetKind(kind_);
        StringTable();
    } else {
        failed_ = true;
        if (stringKind)
            Warning(Msg::StringConversionNotAllowed, name_.Get());
    }
}

// Every row of the table, read once for each build; the table is clipped to the bounds where it is built.
const kvconv::BuildReads::Rows& Builder::NumberRows() {
    if (!reads_.numberTable) {
        kvconv::BuildReads::Rows read;
        read.present = conversion_.HasIntRealTable();
        KvIntRealTable table;
        if (conversion_.GetIntRealTable(table)) {
            read.rows.reserve(table.Size());
            for (std::uint32_t i = 0; i < table.Size(); ++i) {
                double internal = 0.0, physical = 0.0;
                table.Get(internal, physical, i);
                read.rows.emplace_back(internal, physical);
            }
        }
        reads_.numberTable = std::move(read);
    }
    return *reads_.numberTable;
}

void Builder::NumberTable() {
    const std::vector<std::pair<double, double>>& rows = NumberRows().rows;
    // A table that is there but empty is not missing: only its size is reported.
    if (!reads_.numberTable->present) {
        Error(Msg::NumberTableMissing, name_.Get());
        failed_ = true;
    }
    if (rows.size() < 2) {
        Error(Msg::ConversionSizeNotAllowed, name_.Get(), static_cast<std::int32_t>(rows.size()));
        failed_ = true;
        return;
    }
    conv_.SetSlope(rows[1].second - rows[0].second);
    // Bounds that the caller gave reversed have been reported; the values between them are served still.
    double from = low_, to = high_;
    if (lower_ > upper_)
        std::swap(from, to);
    std::size_t last = 1;
    for (;; ++last) {
        const auto& p = rows[last - 1];
        const auto& c = rows[last];
        if (p.first >= c.first) {
            std::string previous = Value(p.first, convIsReal_), current = Value(c.first, convIsReal_);
            Error(Msg::InternalValueNotRising, name_.Get(), previous, current);
            failed_ = true;
            return;
        }
        if (c.first >= to || last + 1 == rows.size())
            break;
    }
    const double low = std::max(from, rows.front().first), high = std::min(to, rows[last].first);
    // A range that does not meet the type's leaves no internal value to serve.
    if (low > high) {
        failed_ = true;
        return;
    }
    const std::span<const std::pair<double, double>> reached(rows.data(), last + 1);
    if (kind_ == KvVorl::interpolationTable)
        InterpolatedPoints(reached, low, high);
    else
        DiscretePoints(reached, low, high);
}

// A point on each bound, on the line through the rows around it, and the rows between.
void Builder::InterpolatedPoints(std::span<const std::pair<double, double>> rows, double low, double high) {
    auto at = [&](double x) {
        std::size_t k = 1;
        while (k + 1 < rows.size() && x > rows[k].first)
            ++k;
        const auto& p = rows[k - 1];
        const auto& c = rows[k];
        if (x == c.first)
            return c.second;
        return p.second + (c.second - p.second) * (x - p.first) / (c.first - p.first);
    };
    conv_.AppendConvElem(low, at(low));
    for (const auto& [internal, physical] : rows)
        if (low < internal && internal < high)
            conv_.AppendConvElem(internal, physical);
    if (low < high)
        conv_.AppendConvElem(high, at(high));
}

// A discrete table reads the row nearest to an internal value, so what a row serves ends at the midpoints to its
// neighbours. Each row that serves a value between the bounds keeps a point there, moved onto the bound when it
// lies beyond; where a moved point would shift the midpoint to its neighbour, a second point of the same value
// as one of the two puts the midpoint back.
void Builder::DiscretePoints(std::span<const std::pair<double, double>> rows, double low, double high) {
    auto midpoint = [&](std::size_t k) { return (rows[k].first + rows[k + 1].first) / 2; };
    auto serving = [&](double x) {
        std::size_t k = 0;
        while (k + 1 < rows.size() && x > midpoint(k))
            ++k;
        return k;
    };
    const std::size_t first = serving(low), end = serving(high);
    double previous = 0.0;
    for (std::size_t k = first; k <= end; ++k) {
        const double point = std::clamp(rows[k].first, low, high);
        if (k > first) {
            const double wanted = midpoint(k - 1), now = (previous + point) / 2;
            const double mirrored = rows[k - 1].first + rows[k].first;
            if (now > wanted)
                conv_.AppendConvElem(mirrored - previous, rows[k].second);
            else if (now < wanted)
                conv_.AppendConvElem(mirrored - point, rows[k - 1].second);
        }
        conv_.AppendConvElem(point, rows[k].second);
        previous = point;
    }
}

kvconv::BuildReads::Text& Builder::FormulaText(std::optional<kvconv::BuildReads::Text>& kept, bool inverse) {
    if (!kept) {
        kvconv::BuildReads::Text read;
        read.present = inverse ? conversion_.GetInverseFormula(read.text) : conversion_.GetFormula(read.text);
        kept = std::move(read);
    }
    return *kept;
}

// The formula object of a text within the present bounds; `failed` tells whether the text had errors. A reporting
// build takes the object `held` that the silent build of the same request read from the text with nothing said of
// it: the library reads a text alike within any bounds, and would say nothing again. The object then gets the sink
// of a reporting read. Otherwise the text is read anew into `parsed`.
NbFormula* Builder::Read(const char* attribute, kvconv::BuildReads::Text& read, NbFormula* held,
                         std::unique_ptr<NbFormula>& parsed, bool& failed) {
    if (narrowing_ && ok_ != nullptr && read.clean && held != nullptr) {
        held->SetErrorFunction(NewSink(attribute));
        held->SetMin(low_);
        held->SetMax(high_);
        failed = false;
        return held;
    }
    parsed = Parse(attribute, read, failed);
    return parsed.get();
}

std::unique_ptr<NbFormula> Builder::Parse(const char* attribute, kvconv::BuildReads::Text& read, bool& failed) {
    KvIErrorFunction* sink = nullptr;
    std::unique_ptr<NbFormula> formula(NewFormula(attribute, sink));
    formula->SetFormula(read.text, low_, high_);
    failed = sink->SetErrorCount(0) > 0;
    if (!ok_)
        read.clean = !static_cast<QuietSink*>(sink)->Heard();
    return formula;
}

void Builder::Formula() {
    FormulaEnds ends;
    kvconv::BuildReads::Text& read = FormulaText(reads_.formula, false);
    const std::string& text = read.text;
    if (!read.present) {
        Error(Msg::NoFormula, name_.Get());
        failed_ = true;
    } else {
        bool failed = false;
        std::unique_ptr<NbFormula> parsed;
        NbFormula* formula = Read("formula", read, conv_.GetFormula(), parsed, failed);
        formula->SetIsReal(convIsReal_);
        formula->SetOutIsReal(true);
        if (failed) {
            failed_ = true;
            Clear();
        } else if (!OneVariable(formula->NumberOfInputs(), "formula", text)) {
            failed_ = true;
        } else {
            ends = EndsOf(*formula, low_, high_);
            conv_.SetSlope(ends.slope);
            if (parsed)
                conv_.SetFormula(parsed.release());
        }
    }
    InverseFormula(ends);
}

void Builder::InverseFormula(const FormulaEnds& ends) {
    kvconv::BuildReads::Text& read = FormulaText(reads_.inverse, true);
    if (!read.present)
        return;
    const std::string& text = read.text;
    bool failed = false;
    std::unique_ptr<NbFormula> parsed;
    NbFormula* inverse = Read("inverse formula", read, conv_.GetInvFormula(), parsed, failed);
    inverse->SetIsReal(true);
    inverse->SetOutIsReal(convIsReal_);
    if (failed) {
        failed_ = true;
        Clear();
        return;
    }
    if (!OneVariable(inverse->NumberOfInputs(), "inverse formula", text))
        return;
    if (parsed)
        conv_.SetInvFormula(parsed.release());
    RoundTrip(*inverse, ends);
}

// The formula objects of a silent build over the whole range serve within the new bounds; a silent build has
// nothing to say of them.
void Builder::NarrowFormula() {
    if (NbFormula* formula = conv_.GetFormula()) {
        formula->SetMin(low_);
        formula->SetMax(high_);
        conv_.SetSlope(EndsOf(*formula, low_, high_).slope);
    }
    if (NbFormula* inverse = conv_.GetInvFormula()) {
        inverse->SetMin(low_);
        inverse->SetMax(high_);
    }
}

// The inverse must lead the physical values at both ends back to the bounds; an end whose physical value is not
// known is not tested. Only a report says anything of it.
void Builder::RoundTrip(const NbFormula& inverse, const FormulaEnds& ends) {
    if (!ok_)
        return;
    for (auto [phys, bound] : {std::pair{ends.atFrom, low_}, std::pair{ends.atTo, high_}}) {
        double back = 0.0;
        if (!phys)
            continue;
        if (!inverse.Calculate(back, *phys))
            return;
        if (std::fabs(back - bound) > kvconv::RoundTripTolerance(bound, low_, high_)) {
            std::string given = Value(bound, convIsReal_), obtained = Value(back, convIsReal_);
            Warning(Msg::InverseFormulaWrong, name_.Get(), given, obtained);
            return;
        }
    }
}

// A rational function maps physical values to internal ones; it is held as the inverse formula, limited to the
// physical values whose internal values lie within the bounds.
void Builder::RationalFunction() {
    if (!reads_.rational) {
        kvconv::BuildReads::Rational read;
        // A stored value stands; only without one the getter derives it.
        if (!conversion_.GetReal(KvVorl::physMin, read.physMin))
            conversion_.GetSemPhysMin(read.physMin);
        if (!conversion_.GetReal(KvVorl::physMax, read.physMax))
            conversion_.GetSemPhysMax(read.physMax);
        KvCoefficientsTable coefficients;
        read.read = conversion_.GetSemCoefficients(coefficients);
        const std::uint32_t size = read.read ? coefficients.Size() : 0;
        read.coefficients.reserve(size);
        for (std::uint32_t i = 0; i < size; ++i) {
            double value = 0.0;
            coefficients.Get(value, i);
            read.coefficients.push_back(value);
        }
        reads_.rational = std::move(read);
    }
    double physMin = reads_.rational->physMin, physMax = reads_.rational->physMax;
    conv_.SetSlope(1.0);
    double c[6] = {};
    if (reads_.rational->read) {
        const std::vector<double>& coefficients = reads_.rational->coefficients;
        for (std::uint32_t i = 0; i < coefficients.size(); ++i) {
            const double value = coefficients[i];
            if (i < 6) {
                c[i] = value;
            } else if (value != 0.0) {
                Warning(Msg::TooManyCoefficients, name_.Get());
                failed_ = true;
            }
        }
    }
    if (failed_)
        return;
    KvIErrorFunction* sink = nullptr;
    std::unique_ptr<NbFormula> function(NewFormula("coefficients", sink));
    const bool set = function->SetCoeff(c[0], c[1], c[2], c[3], c[4], c[5]);
    function->SetMin(-largest);
    function->SetMax(largest);
    function->SetIsReal(true);
    function->SetOutIsReal(true);
    // Coefficients that make no function fail the build whether or not their report was accepted; a refused
    // report clears the caller's flag.
    const bool refused = sink->SetErrorCount(0) > 0;
    if (!set || refused) {
        failed_ = true;
        if (refused)
            Clear();
        return;
    }
    const FormulaEnds ends = EndsOf(*function, physMin, physMax);
    function->SetOutIsReal(convIsReal_);
    kvconv::BuildReads::Rational& read = *reads_.rational;
    read.slope = ends.slope < 0.0 ? -1 : 1;
    read.lowEnd = read.slope > 0 ? ends.atFrom : ends.atTo;
    read.highEnd = read.slope > 0 ? ends.atTo : ends.atFrom;
    LimitToBounds(*function, read);
    conv_.SetInvFormula(function.release());
}

void Builder::NarrowRationalFunction() {
    NbFormula& function = *conv_.GetInvFormula();
    function.SetMin(-largest);
    function.SetMax(largest);
    LimitToBounds(function, *reads_.rational);
}

// The function serves the physical values whose internal values lie within the bounds. An end whose internal
// value cannot be computed lies beyond every bound.
void Builder::LimitToBounds(NbFormula& function, const kvconv::BuildReads::Rational& read) {
    double physMin = read.physMin, physMax = read.physMax;
    const bool rising = read.slope > 0;
    conv_.SetSlope(read.slope);
    if (!read.lowEnd || low_ > *read.lowEnd)
        function.CalculateInverse(rising ? physMin : physMax, low_, 1e-13);
    if (!read.highEnd || high_ < *read.highEnd)
        function.CalculateInverse(rising ? physMax : physMin, high_, 1e-13);
    function.SetMin(physMin);
    function.SetMax(physMax);
}

void Builder::StringTable() {
    conv_.SetSlope(1.0);
    KvIntStringTable table;
    if (!conversion_.HasIntStringTable()) {
        Error(Msg::StringTableMissing, name_.Get());
        failed_ = true;
    }
    if (!conversion_.GetIntStringTable(table)) {
        Error(Msg::ConversionSizeNotAllowed, name_.Get(), 0);
        failed_ = true;
        return;
    }
    bool mask = kind_ == KvVorl::stringMask;
    for (std::uint32_t i = 0; i < table.Size(); ++i) {
        double int1 = 0.0, int2 = 0.0;
        std::string text;
        table.Get(int1, int2, text, i);
        text = Cut(std::move(text), strings_.Length());
        if (mask) {
            conv_.AppendConvElem(int1, int2, text);
            if (range_.isReal) {
                Error(Msg::MaskNotForReal, name_.Get());
                failed_ = true;
            }
            continue;
        }
        if (high_ >= int1 && int2 >= low_)
            conv_.AppendConvElem(std::max(int1, low_), std::min(int2, high_), text);
        if (range_.isReal && int2 <= int1) {
            std::string lowest = Value(int1, true);
            Error(Msg::RangeNotIncreasing, name_.Get(), lowest);
            failed_ = true;
        }
    }
    if (conv_.Size() == 0)
        failed_ = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Fallbacks

void Builder::Fallback() {
    // Whatever the conversion said, the fallback serves the values of the type.
    conv_.SetIsReal(range_.isReal);
    if (range_.isEnum)
        EnumFallback();
    if (failed_)
        IdentityFallback();
}

void Builder::EnumFallback() {
    conv_.EraseConversion();
    JbConstAttributePtr members = range_.type->GetEntityPtr()->ConstAttribute(KvVorl::members);
    double value = -1.0, smallest = 0.0, largestValue = 0.0;
    bool seen = false;
    for (std::uint32_t i = 0; members && i < members->Size(); ++i) {
        JbEntityPtr member = members->GetEntity(i);
        if (!member || member->Kind() != KvVorl::cEnumerator)
            continue;
        KvRoot enumerator(member, true);
        if (!EnumeratorValue(enumerator, value))
            value += 1;
        smallest = seen ? std::min(smallest, value) : value;
        largestValue = seen ? std::max(largestValue, value) : value;
        seen = true;
        if (strings_.Allowed()) {
            conv_.AppendConvElem(value, value, Cut(DisplayText(member), strings_.Length()));
            failed_ = false;
        }
    }
    if (strings_.Allowed()) {
        conv_.SetKind(KvVorl::stringRange);
        conv_.SetSlope(1.0);
    } else if (seen) {
        conv_.SetKind(KvVorl::interpolationTable);
        conv_.AppendConvElem(smallest, smallest);
        conv_.AppendConvElem(largestValue, largestValue);
        conv_.SetSlope(1.0);
        failed_ = false;
    }
}

void Builder::IdentityFallback() {
    if (ok_ != nullptr && range_.isEnum && manager_) {
        std::string typeName = range_.type->GetRepName();
        if (!manager_->SemError(Msg::NotACorrectEnum, typeName)) {
            *ok_ = false;
            result_ = false;
        }
    }
    double min = std::max(range_.min, integerMin);
    double max = std::min(range_.max, integerMax);
    conv_.EraseConversion();
    conv_.SetKind(KvVorl::interpolationTable);
    conv_.AppendConvElem(min, min);
    conv_.AppendConvElem(max, max);
    conv_.SetSlope(1.0);
}

// ---------------------------------------------------------------------------------------------------------------
// Quick lookups

/// Tells the notification object that a lookup was asked of a table of the wrong kind.
void WrongKind(const KvRoot& entity, std::uint32_t id) {
    KvManager* manager = entity.GetKvManager();
    if (JbNotification* notification = manager ? manager->GetNotification() : nullptr)
        notification->Message(jbError, kvModule, id, kvvorl::MessageText(id), 0);
}

double RowValue(const JbEntity& row, JbSymbol attr, double otherwise) {
    double value = otherwise;
    if (JbConstAttributePtr stored = row.ConstAttribute(attr))
        stored->GetDouble(0, value);
    return value;
}

/// The name in the messages of a conversion built for a caller: the one it gives, else the conversion's or the
/// type's.
std::string ReporterName(const std::string& given, const KvConversion& conversion, const KvBase& type) {
    if (!given.empty())
        return given;
    return conversion.IsValid() ? conversion.GetRepName() : type.IsValid() ? type.GetRepName() : "***";
}

/// The source of that name for a LazyText. The formulas' sinks keep its recipe, which holds its own copies.
struct NameOfReporter {
    const std::string& given;
    const KvConversion& conversion;
    const KvBase& type;

    static std::string Make(const NameOfReporter& n) { return ReporterName(n.given, n.conversion, n.type); }
    static kvvorl::LazyText::Maker Keep(const NameOfReporter& n) {
        return [given = n.given, conversion = KvConversion(n.conversion), type = KvBase(n.type)] {
            return ReporterName(given, conversion, type);
        };
    }
};

} // namespace

bool kvconv::BuildIConversion(KvIConversion& conv, double lower, double upper, const KvBase& base,
                              const KvConversion& conversion, const kvconv::StringRule& strings, bool* ok,
                              const kvvorl::LazyText& name, kvconv::BuildReads* reads) {
    if (reads)
        return Builder(conv, lower, upper, base, conversion, strings, ok, name, *reads).Build();
    kvconv::BuildReads own;
    return Builder(conv, lower, upper, base, conversion, strings, ok, name, own).Build();
}

bool KvVorl::BuildIConversion(KvIConversion& conv, double lower, double upper, const KvBase& typeBase,
                              const KvConversion& stored, bool stringConversion, std::int32_t stringLen, bool* ok,
                              std::string reporterName) {
    const NameOfReporter named{reporterName, stored, typeBase};
    const kvvorl::LazyText text(named);
    const kvconv::StringRule strings(stringConversion, stringLen);
    return kvconv::BuildIConversion(conv, lower, upper, typeBase, stored, strings, ok, text);
}

// The lookups read the table as the entity sees it, its template's included, and create nothing. A CDF
// description keeps its tables under other names, so the attribute is the caller's choice.
bool kvconv::LookupText(const KvRoot& entity, JbSymbol table, JbSymbol kind, double hex, std::string& text) {
    if (kind != KvVorl::stringRange && kind != KvVorl::stringMask) {
        WrongKind(entity, Msg::NotStringConversion);
        return false;
    }
    JbConstAttributePtr rows = entity.GetEntityPtr()->ConstAttribute(table);
    std::int64_t v = kvconv::TruncateToInt64(hex);
    for (std::uint32_t i = 0; rows && i < rows->Size(); ++i) {
        JbEntityPtr row = rows->GetEntity(i);
        if (!row)
            continue;
        double int1 = RowValue(*row, KvVorl::int1, 0.0);
        std::int64_t i1 = kvconv::TruncateToInt64(int1);
        std::int64_t i2 = kvconv::TruncateToInt64(RowValue(*row, KvVorl::int2, int1));
        bool match = kind == KvVorl::stringRange ? i1 <= v && v <= i2 : (v & i1) == i2;
        if (match) {
            std::string found;
            KvRoot(row, true).GetMlString(KvVorl::string, found);
            text = found;
            return true;
        }
    }
    return false;
}

bool kvconv::LookupPhys(const KvRoot& entity, JbSymbol table, JbSymbol kind, double hex, double& phys) {
    if (kind != KvVorl::interpolationTable && kind != KvVorl::discreteTable) {
        WrongKind(entity, Msg::NotNumberTableConversion);
        return false;
    }
    JbConstAttributePtr rows = entity.GetEntityPtr()->ConstAttribute(table);
    std::uint32_t n = rows ? rows->Size() : 0;
    auto row = [&](std::uint32_t i) {
        JbEntityPtr r = rows->GetEntity(i);
        return r ? std::pair{RowValue(*r, KvVorl::kv_int, 0.0), RowValue(*r, KvVorl::real, 0.0)} : std::pair{0.0, 0.0};
    };
    for (std::uint32_t k = 0; k < n; ++k) {
        auto [i0, r0] = row(k);
        auto [i1, r1] = row(k + 1 < n ? k + 1 : k);
        if (!(i0 <= hex && hex <= i1))
            continue;
        double d1 = std::fabs(hex - i0), d2 = std::fabs(i1 - hex);
        if (kind == KvVorl::interpolationTable)
            phys = r0 + (r1 - r0) * (d1 + d2 == 0 ? 0.0 : d1 / (d1 + d2));
        else
            phys = d1 < d2 ? r0 : r1;
        return true;
    }
    return false;
}

bool KvVorl::HexToString(const KvRoot& holder, JbSymbol tableKind, double hex, std::string& text) {
    return kvconv::LookupText(holder, KvVorl::intStringTable, tableKind, hex, text);
}

bool KvVorl::HexToPhys(const KvRoot& holder, JbSymbol tableKind, double hex, double& phys) {
    return kvconv::LookupPhys(holder, KvVorl::intRealTable, tableKind, hex, phys);
}
