// The check of a conversion: what each kind of conversion needs and must not have, and on request the check of
// the number types and instrumentation entities that use it. It repairs nothing.

#include "vorl/check.h"
#include "vorl/conv.h"
#include "vorl/errorfunction.h"
#include "vorl/instr.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"

#include "kvconv/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

namespace {

// Judges whether a conversion is usable, by rules that depend on its kind, and gathers the outcome
// in one Findings object. ImplCheck near the end is the way in: it runs the generic entity check,
// then CheckByKind, then on request the check of the entities that refer to the conversion.
// CheckByKind builds one ConversionRules and passes it to the branch for number tables, string
// tables, formulas or rational functions. Within the last two branches order matters: the range
// must be read into the rules first, since the later tests work over it, and the inverse formula
// is tested with end values that the forward formula left in Ends. IsFormulaMonotone serves the
// formula branch with recursive sampling.
constexpr double lowestReal = -1.7976931348623157e308;
constexpr double highestReal = 1.7976931348623157e308;
// The integer limits span signed and unsigned 32-bit values together, as one table may use either.
// A value above highestSigned can only be meant as unsigned.
constexpr double lowestInteger = -2147483648.0;
constexpr double highestInteger = 4294967295.0;
constexpr double highestSigned = 2147483647.0;

bool HasFraction(double value) { return value != std::trunc(value); }

// What the rules of one kind share: the findings, whether internal values are real, and the internal (formula)
// or physical (rational function) range that the rules work over.
struct ConversionRules {
    const KvConversion& conversion;
    Findings& findings;
    bool real = false;
    double lower = 0.0;
    double upper = 0.0;

    // The range starts as the widest one for the type of the internal values. Tables keep it;
    // RangeIsGiven overwrites each end that the conversion supplies, so a missing end still leaves
    // a number to compute with.
    ConversionRules(const KvConversion& c, Findings& f) : conversion(c), findings(f) {
        c.GetSemIsReal(real);
        lower = real ? lowestReal : lowestInteger;
        upper = real ? highestReal : highestInteger;
    }
    std::string Value(double value) const { return KvVorl::FormatValue(value, real); }
    static std::string Real(double value) { return KvVorl::FormatRealValue(value); }
    static std::string Hex(double value) { return KvVorl::FormatHexValue(value); }
};

// Each kind passes the attributes that belong to other kinds. They are tested in one call, which
// also receives the set of names that the findings collect.
void OnlyItsKindsAttributesHoldValues(ConversionRules& rules, std::initializer_list<JbSymbol> forbidden) {
    KvINames mustStayEmpty;
    for (JbSymbol attribute : forbidden)
        mustStayEmpty += attribute;
    rules.findings.And(
        KvVorl::CheckAttributesNotSet(rules.conversion, mustStayEmpty, rules.findings.Names(), std::string()));
}

// ---------------------------------------------------------------------------------------------------------------
// Number tables

void InternalEndsFitTheIntegerRange(ConversionRules& rules, const KvIntRealTable& table) {
    double internal = 0.0, physical = 0.0;
    table.Get(internal, physical, 0);
    if (internal < lowestInteger)
        rules.findings.Error(Msg::FirstInternalTooLow, ConversionRules::Hex(lowestInteger));
    // Cleared so that the value of the first row cannot be mistaken for that of the last.
    internal = 0.0;
    table.Get(internal, physical, table.Size() - 1);
    if (internal > highestInteger)
        rules.findings.Error(Msg::LastInternalTooHigh, ConversionRules::Hex(highestInteger));
}

// Internal values rise strictly from row to row; physical values rise or fall throughout, never standing still.
void RowsRiseAndAreMonotone(ConversionRules& rules, const KvIntRealTable& table) {
    Findings& findings = rules.findings;
    // For integers the start lies one below the lowest value, so a first row at -2147483648 still
    // passes the strict comparison below.
    double previous = rules.real ? lowestReal : lowestInteger - 1.0;
    double previousPhysical = 0.0;
    // Empty until a row has been compared with its predecessor. It also stays empty after row 1 if
    // that row's internal value did not rise.
    std::optional<bool> rising;
    for (std::uint32_t row = 0; row < table.Size(); ++row) {
        double internal = 0.0, physical = 0.0;
        table.Get(internal, physical, row);
        if (!rules.real && HasFraction(internal))
            findings.Error(Msg::InternalValueNotInteger, ConversionRules::Real(internal)).Blame(KvVorl::intRealTable);
        if (internal <= previous) {
            // Once either value exceeds 2147483647 the pair is shown in hexadecimal: 4294967295
            // followed by 5 is reported this way, 7 followed by 5 in the plain format.
            if (!rules.real && (internal > highestSigned || previous > highestSigned))
                findings
                    .Error(Msg::InternalValueNotRisingUnsigned, ConversionRules::Hex(previous),
                           ConversionRules::Hex(internal))
                    .Blame(KvVorl::intRealTable);
            else
                findings.Error(Msg::InternalValueNotRising, rules.Value(previous), rules.Value(internal))
                    .Blame(KvVorl::intRealTable);
        } else if (row > 0) {
            // An equal physical value counts as not rising. Physical values 1, 2, 2 therefore give
            // both messages at the last row, while 3, 2, 2 give only the one for standing still.
            bool up = physical > previousPhysical;
            if (row > 1 && rising && *rising != up)
                findings.Error(Msg::NotMonotone).Blame(KvVorl::intRealTable);
            rising = up;
            if (physical == previousPhysical)
                findings.Error(Msg::NotStrictMonotone).Blame(KvVorl::intRealTable);
        }
        // Taken over even from a faulty row, so each row is judged against its direct predecessor:
        // with 5, 3, 4 only the 3 is reported.
        previous = internal;
        previousPhysical = physical;
    }
}

// A missing table or one with fewer than two rows ends the check here, because a single row has no
// direction to test. The default value is not among the forbidden attributes, unlike for formulas
// and rational functions.
void CheckNumberTable(ConversionRules& rules) {
    OnlyItsKindsAttributesHoldValues(rules, {KvVorl::coefficients, KvVorl::formula, KvVorl::inverseFormula,
                                             KvVorl::intStringTable, KvVorl::rangeMin, KvVorl::rangeMax,
                                             KvVorl::physMin, KvVorl::physMax});
    Findings& findings = rules.findings;
    if (!rules.conversion.HasIntRealTable()) {
        findings.Error(Msg::NumberTableMissing).Blame(KvVorl::intRealTable);
        return;
    }
    const KvIntRealTable table = rules.conversion.GetIntRealTable();
    if (table.Size() < 2) {
        findings.Error(Msg::ConversionSizeNotAllowed, table.Size()).Blame(KvVorl::intRealTable);
        return;
    }
    if (!rules.real)
        InternalEndsFitTheIntegerRange(rules, table);
    // The row test is left out once anything has failed, including the generic check whose result
    // ImplCheck put into the same findings.
    if (findings.Passed())
        RowsRiseAndAreMonotone(rules, table);
}

// ---------------------------------------------------------------------------------------------------------------
// String tables

void IntegerBoundsAreWhole(ConversionRules& rules, double int1, double int2) {
    for (double value : {int1, int2})
        if (HasFraction(value))
            rules.findings.Error(Msg::InternalValueNotInteger, ConversionRules::Real(value))
                .Blame(KvVorl::intStringTable);
}

// The first range may start at the lowest value there is: only a later one must lie above its predecessor.
void RangeRowIsOrdered(ConversionRules& rules, double previous, bool first, double int1, double int2) {
    Findings& findings = rules.findings;
    if (first ? int1 < previous : int1 <= previous)
        findings.Error(Msg::InternalValueNotRising, rules.Value(previous), rules.Value(int1))
            .Blame(KvVorl::intStringTable);
    // Equal ends are accepted here, so an integer row from 5 to 5 covers the single value 5. For
    // real conversions the next test reports such a row.
    if (int1 > int2)
        findings.Error(Msg::InternalValueNotRising, rules.Value(int1), rules.Value(int2)).Blame(KvVorl::intStringTable);
    if (rules.real && int1 == int2)
        findings.Error(Msg::RangeNotIncreasing, ConversionRules::Real(int1)).Blame(KvVorl::intStringTable);
}

// A row matches when the internal value, masked with int1, equals int2. A bit in int2 that the
// mask clears makes that impossible: mask 0x0F with value 0x12 leaves 0x10 and is reported, while
// value 0x05 passes.
void MaskRowCanMatch(ConversionRules& rules, double int1, double int2) {
    if (rules.real) {
        rules.findings.Error(Msg::MaskNotForReal).Blame(KvVorl::isReal);
        return;
    }
    // The detour over 64 bits gives negative numbers a defined result: -1 and 4294967295 both
    // become 0xFFFFFFFF. Converting a negative double straight to an unsigned type would be
    // undefined behaviour.
    auto lowBits = [](double value) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(kvconv::TruncateToInt64(value)));
    };
    const std::uint32_t mask = lowBits(int1), value = lowBits(int2);
    if (value & ~mask)
        rules.findings.Error(Msg::MaskCannotGiveResult, ConversionRules::Hex(int1), ConversionRules::Hex(int2))
            .Blame(KvVorl::intStringTable);
}

// One row is enough here, unlike in a number table. The flag chooses the reading of the two
// numbers in each row: ends of a range if true, mask and value if false.
void CheckStringTable(ConversionRules& rules, bool range) {
    OnlyItsKindsAttributesHoldValues(rules, {KvVorl::coefficients, KvVorl::formula, KvVorl::inverseFormula,
                                             KvVorl::intRealTable, KvVorl::rangeMin, KvVorl::rangeMax, KvVorl::physMin,
                                             KvVorl::physMax});
    Findings& findings = rules.findings;
    if (!rules.conversion.HasIntStringTable()) {
        findings.Error(Msg::StringTableMissing).Blame(KvVorl::intStringTable);
        return;
    }
    const KvIntStringTable table = rules.conversion.GetIntStringTable();
    if (table.Size() == 0) {
        findings.Error(Msg::ConversionSizeNotAllowed, 0).Blame(KvVorl::intStringTable);
        return;
    }
    // Starts at the lowest value itself, not below it; RangeRowIsOrdered makes up for this by
    // allowing equality in the first row.
    double previous = rules.real ? lowestReal : lowestInteger;
    for (std::uint32_t row = 0; row < table.Size(); ++row) {
        double int1 = 0.0, int2 = 0.0;
        std::string text;
        table.Get(int1, int2, text, row);
        if (!rules.real)
            IntegerBoundsAreWhole(rules, int1, int2);
        if (range)
            RangeRowIsOrdered(rules, previous, row == 0, int1, int2);
        else
            MaskRowCanMatch(rules, int1, int2);
        // The upper end is carried on, so ranges may not share a value: in an integer table 0 to
        // 10 followed by 10 to 20 is reported, 11 to 20 is accepted. Mask rows have no order and
        // ignore it.
        previous = int2;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Formulas

// One formula object of the check, with the sink that reports its syntax errors under the conversion's name.
struct CheckedFormula {
    NbFormula formula;
    KvIErrorFunction* sink;

    CheckedFormula(const ConversionRules& rules, const char* word)
        : sink(new KvIErrorFunction(rules.conversion.GetKvManager(), rules.findings.Name(), word, false)) {}
    // The sink must be attached before the text is set, otherwise errors found while reading the
    // text would not be counted there.
    void Read(const std::string& text, double lower, double upper) {
        formula.SetErrorFunction(sink);
        formula.SetFormula(text, lower, upper);
    }
    // Meaningful only after Read; before that the count says nothing about the text.
    bool SyntaxOk() const { return sink->GetErrorCount() == 0; }
};

// A formula of the conversion has exactly one variable, `inputs` being how many it has; false when the report of
// another count was refused.
bool VariableCountAccepted(ConversionRules& rules, int inputs, const char* word, const std::string& text) {
    return inputs > 1 ? rules.findings.Error(Msg::FormulaSeveralVariables, word, text).Accepted()
                      : rules.findings.Error(Msg::FormulaNoVariable, word, text).Accepted();
}

// The own range: a formula's internal range or a rational function's physical range. Both ends must be there;
// an integer conversion's formula range is whole.
void RangeIsGiven(ConversionRules& rules, JbSymbol minimum, JbSymbol maximum, bool integerTest) {
    Findings& findings = rules.findings;
    auto end = [&](JbSymbol attribute, double& value, std::uint32_t missing) {
        double own = 0.0;
        if (!rules.conversion.GetReal(attribute, own)) {
            findings.Error(missing).Blame(attribute);
            return;
        }
        value = own;
        if (integerTest && !rules.real && HasFraction(own))
            findings.Error(Msg::NotIntegerValue, attribute.Str(), ConversionRules::Real(own)).Blame(attribute);
    };
    end(minimum, rules.lower, Msg::NoRangeMinimum);
    end(maximum, rules.upper, Msg::NoRangeMaximum);
    if (findings.Passed() && rules.lower > rules.upper)
        findings.Error(Msg::MinimumAboveMaximum, rules.Value(rules.lower), rules.Value(rules.upper))
            .Blame(minimum)
            .Blame(maximum);
}

// The values of the formula at the two ends of the range, when it could compute them.
struct Ends {
    bool known = false;
    double atLower = 0.0, atUpper = 0.0;
};

// A formula rises or falls throughout the range: at both ends, and then sampled in between.
bool FormulaIsMonotone(const ConversionRules& rules, const NbFormula& formula, Ends& ends) {
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    if (!formula.Calculate(a, rules.lower) || !formula.Calculate(b, rules.upper))
        return false;
    // Stored before the direction is judged, so the end values are available to the inverse test
    // even if a later step here returns false.
    ends = {true, a, b};
    // The step inward is one integer, or a millionth of the range for real values: over 0 to 100
    // it is 0.0001.
    const double delta = rules.real ? std::fabs(rules.upper - rules.lower) * 1e-6 : 1.0;
    if (!formula.Calculate(c, rules.lower + delta) || !formula.Calculate(d, rules.upper - delta))
        return false;
    const double low = c - a, high = b - d;
    // For integers a zero step means that two neighbouring inputs give the same result. With real
    // values so small a step can vanish in rounding, so it proves nothing there.
    if (!rules.real && (low == 0.0 || high == 0.0))
        return false;
    // Opposite directions at the two ends mean a turn in between. For x² over the integers -10 to
    // 10 the steps are 81 - 100 = -19 and 100 - 81 = 19, so the formula is rejected.
    if ((low < 0.0 && high > 0.0) || (high < 0.0 && low > 0.0))
        return false;
    // The cast is needed because the parameter is not const; the function does nothing with the
    // formula but calculate.
    return KvVorl::IsFormulaMonotone(1, const_cast<NbFormula*>(&formula), rules.real, rules.lower, a, rules.upper, b);
}

// The tests build on each other: the variables are counted only if the syntax is right, and the
// direction is tested only with exactly one variable. Syntax errors have already been reported
// through the sink, so no further message is added for them.
void ForwardFormulaIsSound(ConversionRules& rules, const std::string& text, Ends& ends) {
    CheckedFormula checked(rules, "formula");
    checked.Read(text, rules.lower, rules.upper);
    bool ok = true;
    const int inputs = checked.formula.NumberOfInputs();
    if (!checked.SyntaxOk())
        ok = false;
    else if (inputs != 1)
        ok = VariableCountAccepted(rules, inputs, "formula", text);
    else if (!FormulaIsMonotone(rules, checked.formula, ends))
        ok = rules.findings.Error(Msg::FormulaNotMonotone).Accepted();
    if (!ok) {
        rules.findings.Fail();
        rules.findings.Names().Add(KvVorl::formula);
    }
}

// The inverse must lead back from the formula's value at each end to that end, within a relative 1e-5 of the end
// or of the range.
bool InverseLeadsBack(ConversionRules& rules, const NbFormula& inverse, const Ends& ends) {
    const std::pair<double, double> tests[] = {{ends.atLower, rules.lower}, {ends.atUpper, rules.upper}};
    for (auto [value, expected] : tests) {
        double back = 0.0;
        // An inverse that cannot be computed at an end gives nothing to compare, so the test stops
        // without a warning.
        if (!inverse.Calculate(back, value))
            return true;
        if (std::fabs(back - expected) > kvconv::RoundTripTolerance(expected, rules.lower, rules.upper))
            return rules.findings.Warning(Msg::InverseFormulaWrong, rules.Value(expected), rules.Value(back))
                .Accepted();
    }
    return true;
}

void InverseFormulaIsSound(ConversionRules& rules, const std::string& text, const Ends& ends) {
    CheckedFormula checked(rules, "inverse formula");
    // The input is a physical value and so is real for integer conversions too. Both type settings
    // are made before the text is read.
    checked.formula.SetIsReal(true);
    // A real conversion's inverse gives real internal values: rounded, a correct inverse would miss the ends.
    checked.formula.SetOutIsReal(rules.real);
    checked.Read(text, rules.lower, rules.upper);
    bool ok = true;
    const int inputs = checked.formula.NumberOfInputs();
    if (!checked.SyntaxOk())
        ok = false;
    else if (inputs != 1)
        ok = VariableCountAccepted(rules, inputs, "inverse formula", text);
    else if (rules.findings.Passed() && ends.known)
        ok = InverseLeadsBack(rules, checked.formula, ends);
    if (!ok) {
        rules.findings.Fail();
        rules.findings.Names().Add(KvVorl::inverseFormula);
    }
}

// The range comes first because both formulas are read and tested over it, then the forward
// formula, which fills the ends for the inverse. The inverse is optional: without it nothing is
// reported.
void CheckFormula(ConversionRules& rules) {
    OnlyItsKindsAttributesHoldValues(rules, {KvVorl::intRealTable, KvVorl::intStringTable, KvVorl::tableDefaultValue,
                                             KvVorl::physMin, KvVorl::physMax, KvVorl::coefficients});
    RangeIsGiven(rules, KvVorl::rangeMin, KvVorl::rangeMax, true);
    Ends ends;
    std::string text;
    if (rules.conversion.GetString(KvVorl::formula, text))
        ForwardFormulaIsSound(rules, text, ends);
    else if (!rules.findings.Error(Msg::NoFormula).Accepted())
        rules.findings.Names().Add(KvVorl::formula);
    std::string inverse;
    if (rules.conversion.GetString(KvVorl::inverseFormula, inverse))
        InverseFormulaIsSound(rules, inverse, ends);
}

// ---------------------------------------------------------------------------------------------------------------
// Rational functions

bool Between(double value, double low, double high) { return value > low && value < high; }

// Whether (a·x² + b·x + c) / (d·x² + e·x + f) fails to rise or fall strictly over [low, high], for the shapes
// that can be told from the coefficients alone. A numerator proportional to a divisor that is not 0 gives one
// value everywhere, whatever the shape.
bool RationalIsFlatOrTurns(const double k[6], double low, double high) {
    const double a = k[0], b = k[1], c = k[2], d = k[3], e = k[4], f = k[5];
    // Divides by e, so it may be called only where e is not 0. The ends count as part of the
    // range, since the function has no value at a pole there either.
    auto poleInRange = [&] {
        const double pole = -f / e;
        return Between(pole, low, high) || pole == low || pole == high;
    };
    const bool divisor = d != 0.0 || e != 0.0 || f != 0.0;
    // Comparing cross products avoids dividing by coefficients that may be 0. For (2x + 4) / (x +
    // 2) the pairs are 0 and 0, 0 and 0, 4 and 4, so the value is 2 throughout. An all-zero
    // divisor would satisfy this trivially and is therefore excluded.
    if (divisor && a * e == b * d && a * f == c * d && b * f == c * e)
        return true;
    if (a == 0.0 && b == 0.0 && d == 0.0 && e == 0.0)
        return true;
    // A parabola turns at -b / (2a), which is harmful only strictly inside the range. For x² - 4x
    // that is 2: the range 0 to 10 fails, 2 to 10 passes.
    if (a != 0.0 && d == 0.0 && e == 0.0)
        return Between(-b / (2.0 * a), low, high);
    if (a == 0.0 && b == 0.0 && d == 0.0 && e != 0.0)
        return c == 0.0 || poleInRange();
    // Proportional cases are gone by now, and such a quotient rises or falls strictly on each side
    // of its pole. Only a pole within the range spoils it, such as 5 for (x + 1) / (x - 5) over 0
    // to 10.
    if (a == 0.0 && b != 0.0 && d == 0.0 && e != 0.0)
        return poleInRange();
    // Shapes with a quadratic divisor, or a quadratic numerator over a linear one, are let through
    // unless they were found proportional above.
    return false;
}

void CoefficientsAreSound(ConversionRules& rules, const KvCoefficientsTable& table) {
    Findings& findings = rules.findings;
    bool ok = true;
    // Coefficients that a short table does not supply stay 0.
    double k[6] = {};
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(6, table.Size()); ++i)
        table.Get(k[i], i);
    // Further entries are tolerated as long as they are 0; the first other one is reported and
    // ends the search.
    for (std::uint32_t i = 6; i < table.Size(); ++i) {
        double value = 0.0;
        table.Get(value, i);
        if (value != 0.0) {
            ok = findings.Error(Msg::TooManyCoefficients).Accepted();
            break;
        }
    }
    // The report stands to the left of && so that it is made even if ok is already false. The same
    // holds for the next test.
    if (k[3] == 0.0 && k[4] == 0.0 && k[5] == 0.0)
        ok = findings.Error(Msg::ZeroDivisor).Accepted() && ok;
    if (RationalIsFlatOrTurns(k, rules.lower, rules.upper))
        ok = findings.Error(Msg::FormulaNotMonotone).Accepted() && ok;
    if (!ok) {
        findings.Fail();
        findings.Names().Add(KvVorl::coefficients);
    }
}

void CheckRationalFunction(ConversionRules& rules) {
    OnlyItsKindsAttributesHoldValues(rules,
                                     {KvVorl::intRealTable, KvVorl::intStringTable, KvVorl::tableDefaultValue,
                                      KvVorl::formula, KvVorl::inverseFormula, KvVorl::rangeMin, KvVorl::rangeMax});
    // This range is physical, hence no test for whole numbers. It must be read before the
    // coefficients are judged, as poles and turning points are sought within it.
    RangeIsGiven(rules, KvVorl::physMin, KvVorl::physMax, false);
    KvCoefficientsTable table;
    if (!rules.conversion.GetSemCoefficients(table)) {
        if (!rules.findings.Error(Msg::NoCoefficients).Accepted())
            rules.findings.Names().Add(KvVorl::coefficients);
        return;
    }
    CoefficientsAreSound(rules, table);
}

// ---------------------------------------------------------------------------------------------------------------

void CheckByKind(const KvConversion& conversion, Findings& findings) {
    JbSymbol kind;
    if (!conversion.GetEnum(KvVorl::kind, kind)) {
        findings.Error(Msg::NoConversionKind).Blame(KvVorl::kind);
        return;
    }
    ConversionRules rules(conversion, findings);
    if (kind == KvVorl::interpolationTable || kind == KvVorl::discreteTable)
        CheckNumberTable(rules);
    else if (kind == KvVorl::stringRange || kind == KvVorl::stringMask)
        CheckStringTable(rules, kind == KvVorl::stringRange);
    else if (kind == KvVorl::formula)
        CheckFormula(rules);
    else if (kind == KvVorl::rationalFunction)
        CheckRationalFunction(rules);
    else
        findings.Error(Msg::UnknownConversionKind, kind.Str()).Blame(KvVorl::kind);
}

// Number types and instrumentation entities read their limits and values through the conversion, so a change
// of it is checked again on them; their findings name their own attributes, which are not this check's.
template <class User> bool CheckUser(const KvRoot& referrer) {
    User user(referrer.GetEntityPtr(), true);
    KvINames names;
    KvICheckOptions options;
    // Repair is switched off so that checking a conversion does not change the entities that use
    // it.
    options.SetRepair(false);
    return user.ImplCheck(kvCheckReferrers, names, options,
                          KvNavigator(KvBase(referrer.GetEntityPtr(), true)).GetRepName());
}

// One failing user makes the check of the conversion fail. Referrers of other kinds are passed
// over.
void UsersPass(const KvConversion& conversion, Findings& findings) {
    for (KvEntity::RevRefIterator it = conversion.RevRefBegin(); it != conversion.RevRefEnd(); it.Next()) {
        KvRoot referrer(it.Entity(), true);
        if (referrer.IsKindOf(KvVorl::numberType))
            findings.And(CheckUser<KvNumberType>(referrer));
        else if (referrer.IsKindOf(KvVorl::instrEntity))
            findings.And(CheckUser<KvInstrEntity>(referrer));
    }
}

} // namespace

bool KvConversion::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    // Must run before name is moved into the findings below, since it still needs the text. A
    // failure here does not stop the checks by kind.
    const bool generic = KvEntity::ImplCheck(level, names, options, name);
    Findings findings(*this, level, names, options, std::move(name));
    findings.And(generic);
    if (findings.Level(kvCheckBasic))
        CheckByKind(*this, findings);
    if (findings.Level(kvCheckDependents))
        UsersPass(*this, findings);
    return findings.Passed();
}

// Seven segments of the range are sampled; the flattest is looked into more closely, with its neighbours, where
// a turn of the formula would hide between two samples.
bool KvVorl::IsFormulaMonotone(std::int32_t depth, NbFormula* curve, bool realInput, double x0, double y0, double x1,
                               double y1) {
    // Integers that are at most 1 apart have no integer between them, so there is nothing left to
    // sample.
    if (!realInput && x1 - x0 <= 1.0)
        return true;
    constexpr int segments = 7;
    double x[segments + 1], y[segments + 1];
    x[0] = x0;
    y[0] = y0;
    x[segments] = x1;
    y[segments] = y1;
    const double step = (x1 - x0) * 0.14285714285714285;
    for (int i = 1; i < segments; ++i) {
        x[i] = x0 + i * step;
        // Rounding can make samples coincide in a narrow range: 0 to 5 gives 0, 1, 1, 2, 3, 4, 4,
        // 5. Such segments of no width have a difference of 0, which must not be taken for a flat
        // formula.
        if (!realInput)
            x[i] = std::floor(x[i] + 0.5);
        if (!curve->Calculate(y[i], x[i]))
            return false;
    }
    double delta[segments];
    int flattest = 0;
    for (int j = 0; j < segments; ++j) {
        if (x[j] != x[j + 1] && y[j] == y[j + 1])
            return false;
        delta[j] = y[j + 1] - y[j];
        // Looks for the smallest difference that is not 0. A 0 here belongs to a segment without
        // width, so it is replaced by the first real difference.
        if (delta[j] != 0.0 && (delta[flattest] == 0.0 || std::fabs(delta[j]) < std::fabs(delta[flattest])))
            flattest = j;
    }
    for (int k = 1; k < segments; ++k) {
        if (x[k - 1] == x[k] || x[k] == x[k + 1])
            continue;
        if ((delta[k - 1] < 0.0 && delta[k] > 0.0) || (delta[k - 1] > 0.0 && delta[k] < 0.0))
            return false;
    }
    // Calls start at depth 1 and each goes into at most three segments, which limits the work to 1
    // + 3 + 9 = 13 calls with six calculations each. True means that no turn was found at this
    // resolution.
    if (depth >= 3)
        return true;
    auto segment = [&](int m) {
        return IsFormulaMonotone(depth + 1, curve, realInput, x[m], y[m], x[m + 1], y[m + 1]);
    };
    // Take (x - 0.4)² over the real range 0 to 7: all seven differences are positive, the first
    // being smallest at 0.36 - 0.16 = 0.2. Sampling 0 to 1 again shows the values falling until
    // about 0.43 and then rising, so the turn is found.
    const int m = flattest;
    if (!segment(m))
        return false;
    // A difference of 0 marks a neighbour without width, which has nothing to look into.
    if (m > 0 && delta[m - 1] != 0.0 && !segment(m - 1))
        return false;
    if (m < segments - 1 && delta[m + 1] != 0.0 && !segment(m + 1))
        return false;
    return true;
}
