#include "kvconv/conversions.h"
#include "vorl/check.h"
#include "vorl/messages.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;

using Outcome = CheckOutcome;

class ConversionCheck : public ConversionTest {
protected:
    Outcome Run(KvConversion conversion, std::int32_t level = kvCheckBasic) {
        return Checked(recorder,
                       [&](KvINames& blamed) { return conversion.ImplCheck(level, blamed, KvICheckOptions(), "CV"); });
    }
    KvConversion Strings(const std::string& name, JbSymbol kind, std::initializer_list<std::pair<double, double>> rows,
                         bool real = false) {
        KvConversion c = Conversion(name, kind, real);
        KvIntStringTable table = c.GetIntStringTable();
        for (auto [int1, int2] : rows)
            table.Add(int1, int2, "text");
        return c;
    }
    KvConversion Formula(const std::string& name, const std::string& text, double lower, double upper,
                         bool real = false) {
        KvConversion c = Conversion(name, KvVorl::formula, real);
        c.SetFormula(text);
        c.SetRangeMin(lower);
        c.SetRangeMax(upper);
        return c;
    }
    KvConversion Rational(const std::string& name, std::initializer_list<double> coefficients, double lower,
                          double upper) {
        KvConversion c = Conversion(name, KvVorl::rationalFunction, true);
        KvCoefficientsTable table = c.GetCoefficients();
        for (double k : coefficients)
            table.Add(k);
        c.SetPhysMin(lower);
        c.SetPhysMax(upper);
        return c;
    }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(ConversionCheck, NumberTableRules) {
    struct Case {
        const char* what;
        Rows rows;
        bool real;
        Ids ids;
        const char* text; // a piece of the report
    };
    const Case cases[] = {
        {"a sound table", {{0, 0}, {10, 100}}, false, {}, ""},
        {"one row", {{0, 0}}, false, {Msg::ConversionSizeNotAllowed}, "the conversion size 1 is not allowed"},
        // Accepted, the range finding lets the rows be examined, and the first row lies at the start value.
        {"first below the integer range",
         {{-2147483649.0, 0}, {0, 1}},
         false,
         {Msg::FirstInternalTooLow, Msg::InternalValueNotRising},
         "lower than -0x80000000"},
        {"last above the integer range",
         {{0, 0}, {4294967296.0, 1}},
         false,
         {Msg::LastInternalTooHigh},
         "higher than 0xffffffff"},
        {"an unsigned long read as signed",
         {{0, 0}, {4294967295.0, 1}, {5, 2}},
         false,
         {Msg::InternalValueNotRisingUnsigned},
         "value 0xffffffff is equal or bigger than following value 0x5,  "},
        {"a turn and a flat step",
         {{0, 1}, {1, 2}, {2, 2}, {3, 3}},
         false,
         {Msg::NotMonotone, Msg::NotStrictMonotone, Msg::NotMonotone},
         "CV is not strict monotone"},
        {"a fraction in an integer table",
         {{0, 0}, {1.5, 1}, {2, 2}},
         false,
         {Msg::InternalValueNotInteger},
         "value 1.5 is not an integer"},
        {"a fraction in a real table", {{0, 0}, {1.5, 1}, {2, 2}}, true, {}, ""},
        {"internal values falling",
         {{0, 0}, {5, 1}, {3, 2}},
         false,
         {Msg::InternalValueNotRising},
         "value 0x5 is equal or bigger than following value 0x3"},
        {"real internal values falling",
         {{0, 0}, {0.5, 1}, {0.25, 2}},
         true,
         {Msg::InternalValueNotRising},
         "value 0.5 is equal or bigger than following value 0.25"},
    };
    int n = 0;
    for (const Case& c : cases) {
        Outcome out = Run(Table("T" + std::to_string(n++), KvVorl::interpolationTable, c.rows, c.real));
        EXPECT_EQ(out.ids, c.ids) << c.what << "\n" << out.texts;
        EXPECT_TRUE(Contains(out.texts, c.text)) << c.what << "\n" << out.texts;
        EXPECT_TRUE(out.passed) << c.what << ": accepted findings leave the verdict alone";
    }
}

TEST_F(ConversionCheck, ARefusedRangeFindingStopsTheRowRules) {
    KvConversion table =
        Table("T", KvVorl::discreteTable, {{-2147483649.0, 0}, {-2147483649.0, 1}, {-2147483649.0, 1}});
    recorder.answer = jbError;
    Outcome out = Run(table);
    EXPECT_EQ(out.ids, Ids{Msg::FirstInternalTooLow});
    EXPECT_FALSE(out.passed);
    EXPECT_TRUE(out.names.empty());
}

TEST_F(ConversionCheck, MissingTablesAndForbiddenAttributes) {
    KvConversion missing = Conversion("M", KvVorl::interpolationTable);
    Outcome out = Run(missing);
    EXPECT_EQ(out.ids, Ids{Msg::NumberTableMissing});
    EXPECT_EQ(out.names, std::vector<std::string>{"intRealTable"});

    KvConversion strings = Conversion("S", KvVorl::stringRange);
    EXPECT_EQ(Run(strings).ids, Ids{Msg::StringTableMissing});
    strings.GetIntStringTable();
    EXPECT_EQ(Run(strings).ids, Ids{Msg::ConversionSizeNotAllowed});

    KvConversion both = Table("B", KvVorl::interpolationTable, {{0, 0}, {1, 1}});
    both.SetFormula("X");
    out = Run(both);
    EXPECT_EQ(out.ids, Ids{Msg::MustNotHaveValue});
    EXPECT_EQ(out.names, std::vector<std::string>{"formula"});
}

TEST_F(ConversionCheck, WithoutKindOnlyThatIsReported) {
    KvConversion c = Make<KvConversion>(KvVorl::conversion, "K");
    c.GetIntRealTable().Add(0, 0);
    Outcome out = Run(c, kvCheckBasic | kvCheckDependents);
    EXPECT_EQ(out.ids, Ids{Msg::NoConversionKind});
    EXPECT_EQ(out.names, std::vector<std::string>{"kind"});
}

TEST_F(ConversionCheck, AKindOfAnotherEnumerationIsUnknown) {
    KvConversion c = Make<KvConversion>(KvVorl::conversion, "U");
    c.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_enum);
    Outcome out = Run(c);
    EXPECT_EQ(out.ids, Ids{Msg::UnknownConversionKind});
    EXPECT_TRUE(Contains(out.texts, "unknown conversion kind 'enum'")) << out.texts;
    EXPECT_EQ(out.names, std::vector<std::string>{"kind"});
}

TEST_F(ConversionCheck, StringTableRules) {
    struct Case {
        const char* what;
        JbSymbol kind;
        std::vector<std::pair<double, double>> rows;
        bool real;
        Ids ids;
        const char* text;
    };
    const Case cases[] = {
        {"touching ranges",
         KvVorl::stringRange,
         {{0, 1}, {1, 2}},
         false,
         {Msg::InternalValueNotRising},
         "value 0x1 is equal or bigger than following value 0x1"},
        {"a reversed range",
         KvVorl::stringRange,
         {{5, 3}},
         false,
         {Msg::InternalValueNotRising},
         "value 0x5 is equal or bigger than following value 0x3"},
        {"a real range of one value",
         KvVorl::stringRange,
         {{2, 2}},
         true,
         {Msg::RangeNotIncreasing},
         "lower value 2 for real values"},
        {"a first range at the lowest integer", KvVorl::stringRange, {{-2147483648.0, 0}, {1, 2}}, false, {}, ""},
        {"a fraction in an integer range",
         KvVorl::stringRange,
         {{0.5, 2}},
         false,
         {Msg::InternalValueNotInteger},
         "value 0.5 is not"},
        {"a mask that cannot give its value",
         KvVorl::stringMask,
         {{0x0F, 0x10}},
         false,
         {Msg::MaskCannotGiveResult},
         "mask value 0xf can not give result 0x10"},
        {"a mask that can", KvVorl::stringMask, {{0xFF, 0x10}, {0xFF, 0x10}}, false, {}, ""},
        {"a mask of huge values", KvVorl::stringMask, {{-1e30, 1e30}}, false, {Msg::MaskCannotGiveResult}, ""},
        {"masks of a real conversion",
         KvVorl::stringMask,
         {{1, 1}, {2, 2}},
         true,
         {Msg::MaskNotForReal, Msg::MaskNotForReal},
         "CV not allowed for real values"},
    };
    int n = 0;
    for (const Case& c : cases) {
        KvConversion conversion = Conversion("S" + std::to_string(n++), c.kind, c.real);
        KvIntStringTable table = conversion.GetIntStringTable();
        for (auto [int1, int2] : c.rows)
            table.Add(int1, int2, "text");
        Outcome out = Run(conversion);
        EXPECT_EQ(out.ids, c.ids) << c.what << "\n" << out.texts;
        EXPECT_TRUE(Contains(out.texts, c.text)) << c.what << "\n" << out.texts;
    }
    Outcome real = Run(Strings("R", KvVorl::stringMask, {{1, 1}}, true));
    EXPECT_EQ(real.names, std::vector<std::string>{"isReal"});
}

TEST_F(ConversionCheck, FormulaRules) {
    struct Case {
        const char* what;
        const char* formula;
        double lower, upper;
        bool real;
        Ids ids;
        bool passed;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"a line", "X*0.5+3", 0, 255, false, {}, true, {}},
        {"a parabola with its vertex inside", "X*X", -10, 10, false, {Msg::FormulaNotMonotone}, true, {}},
        {"a parabola beside its vertex", "X*X", 1, 10, true, {}, true, {}},
        {"a turn that the ends do not show", "X*X*X-12*X", -5, 5, true, {Msg::FormulaNotMonotone}, true, {}},
        {"two variables", "X+Y", 0, 10, false, {Msg::FormulaSeveralVariables}, true, {}},
        {"no variable", "5", 0, 10, false, {Msg::FormulaNoVariable}, true, {}},
        // Accepted, the reading errors leave a formula of no variable.
        {"a syntax error", "X*(", 0, 10, false, {8004, 8006, Msg::FormulaNoVariable}, true, {}},
        {"an integer range of one step", "X*X", 0, 1, false, {}, true, {}},
        {"a fractional integer range", "X", 0.5, 10, false, {Msg::NotIntegerValue}, true, {"rangeMin"}},
        {"a reversed range", "X", 10, 0, false, {Msg::MinimumAboveMaximum}, true, {"rangeMin", "rangeMax"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        Outcome out = Run(Formula("F" + std::to_string(n++), c.formula, c.lower, c.upper, c.real));
        EXPECT_EQ(out.ids, c.ids) << c.what << "\n" << out.texts;
        EXPECT_EQ(out.passed, c.passed) << c.what << "\n" << out.texts;
        EXPECT_EQ(out.names, c.names) << c.what;
    }
}

TEST_F(ConversionCheck, ARefusedReadingErrorFailsTheFormula) {
    KvConversion c = Formula("F", "X*(", 0, 10);
    c.SetInverseFormula("(X");
    recorder.answer = jbError;
    Outcome out = Run(c);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.names, (std::vector<std::string>{"formula", "inverseFormula"})) << out.texts;
    EXPECT_EQ(std::count(out.ids.begin(), out.ids.end(), Msg::FormulaNoVariable), 0) << out.texts;
}

TEST_F(ConversionCheck, AFormulaNeedsItsRangeAndText) {
    KvConversion c = Conversion("F", KvVorl::formula);
    Outcome out = Run(c);
    EXPECT_EQ(out.ids, (Ids{Msg::NoRangeMinimum, Msg::NoRangeMaximum, Msg::NoFormula}));
    EXPECT_EQ(out.names, (std::vector<std::string>{"rangeMin", "rangeMax"}));
    recorder.answer = jbError;
    out = Run(c);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.names, (std::vector<std::string>{"rangeMin", "rangeMax", "formula"}));
}

TEST_F(ConversionCheck, TheInverseMustLeadBack) {
    // A real conversion's inverse is read with real output: a correct one passes although its values at the
    // ends are not whole.
    KvConversion exact = Formula("E", "X*2", 0.25, 10.5, true);
    exact.SetInverseFormula("X/2");
    EXPECT_EQ(Run(exact).ids, Ids{});

    // Rounding alone never misses a bound of 0.
    KvConversion throughZero = Formula("Z", "(X+0.1)*3", 0, 10, true);
    throughZero.SetInverseFormula("X/3-0.1");
    EXPECT_EQ(Run(throughZero).ids, Ids{}) << recorder.All();
    KvConversion towardZero = Formula("N", "(X-0.1)*3", -10, 0, true);
    towardZero.SetInverseFormula("X/3+0.1");
    EXPECT_EQ(Run(towardZero).ids, Ids{}) << recorder.All();

    KvConversion wrong = Formula("W", "X*2", 1, 10, false);
    wrong.SetInverseFormula("X/5");
    Outcome out = Run(wrong);
    EXPECT_EQ(out.ids, Ids{Msg::InverseFormulaWrong}) << out.texts;
    EXPECT_TRUE(Contains(out.texts, "IF(F(0x1) = 0\n")) << out.texts;
    EXPECT_EQ(recorder.messages.back().significance, jbWarning);
    EXPECT_TRUE(out.passed);

    recorder.answer = jbError;
    out = Run(wrong);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.names, std::vector<std::string>{"inverseFormula"});

    recorder.answer = jbInformation;
    KvConversion twoInputs = Formula("T", "X*2", 1, 10, false);
    twoInputs.SetInverseFormula("X/Y");
    EXPECT_EQ(Run(twoInputs).ids, Ids{Msg::FormulaSeveralVariables});
}

TEST_F(ConversionCheck, RationalFunctionRules) {
    struct Case {
        const char* what;
        std::vector<double> coefficients;
        double lower, upper;
        Ids ids;
    };
    const Case cases[] = {
        {"a line", {0, 2, 1, 0, 0, 1}, 0, 10, {}},
        {"a constant without divisor", {0, 0, 5, 0, 0, 0}, 0, 10, {Msg::ZeroDivisor, Msg::FormulaNotMonotone}},
        {"a pole at the lower end", {0, 0, 1, 0, 1, -2}, 2, 10, {Msg::FormulaNotMonotone}},
        {"a pole beyond the range", {0, 0, 1, 0, 1, -2}, 3, 10, {}},
        {"the identity of a quotient", {0, 3, 2, 0, 3, 2}, 0, 10, {Msg::FormulaNotMonotone}},
        {"a vertex inside", {1, 0, 0, 0, 0, 1}, -5, 5, {Msg::FormulaNotMonotone}},
        {"a zero seventh coefficient", {0, 2, 1, 0, 0, 1, 0}, 0, 10, {}},
        {"two more coefficients", {0, 2, 1, 0, 0, 1, 4, 5}, 0, 10, {Msg::TooManyCoefficients}},
        // A numerator proportional to the divisor gives one value everywhere.
        {"proportional lines", {0, 2, 2, 0, 1, 1}, 0, 10, {Msg::FormulaNotMonotone}},
        {"proportional parabolas", {2, 0, -4, 1, 0, -2}, 3, 10, {Msg::FormulaNotMonotone}},
        {"a zero numerator", {0, 0, 0, 1, 0, 1}, 0, 10, {Msg::FormulaNotMonotone}},
        {"lines that are not proportional", {0, 2, 1, 0, 1, 1}, 0, 10, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        KvConversion conversion = Conversion("R" + std::to_string(n++), KvVorl::rationalFunction, true);
        KvCoefficientsTable table = conversion.GetCoefficients();
        for (double k : c.coefficients)
            table.Add(k);
        conversion.SetPhysMin(c.lower);
        conversion.SetPhysMax(c.upper);
        Outcome out = Run(conversion);
        EXPECT_EQ(out.ids, c.ids) << c.what << "\n" << out.texts;
    }
    KvConversion none = Conversion("N", KvVorl::rationalFunction, true);
    none.SetPhysMin(0);
    none.SetPhysMax(10);
    EXPECT_EQ(Run(none).ids, Ids{Msg::NoCoefficients});
    recorder.answer = jbError;
    EXPECT_EQ(Run(none).names, std::vector<std::string>{"coefficients"});
    Outcome out = Run(Rational("Z", {0, 0, 5, 0, 0, 0}, 0, 10));
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.names, std::vector<std::string>{"coefficients"});
}

TEST(IsFormulaMonotone, SamplesSevenSegmentsAndLooksCloser) {
    struct Case {
        const char* formula;
        bool real;
        double x0, x1;
        bool monotone;
    };
    const Case cases[] = {
        {"X", true, 0, 100, true},
        {"X*X", true, -1, 1, false},
        {"X*X", false, 0, 1, true}, // one integer step cannot turn
        {"(X-0.3)*(X-0.3)", true, 0, 7, false},
        {"X*X*X", true, -2, 2, true},
        {"5", true, 0, 7, false},
    };
    for (const Case& c : cases) {
        NbFormula formula;
        ASSERT_TRUE(formula.SetFormula(c.formula, c.x0, c.x1)) << c.formula;
        double y0 = 0.0, y1 = 0.0;
        ASSERT_TRUE(formula.Calculate(y0, c.x0) && formula.Calculate(y1, c.x1));
        EXPECT_EQ(KvVorl::IsFormulaMonotone(1, &formula, c.real, c.x0, y0, c.x1, y1), c.monotone) << c.formula;
    }
}

} // namespace
