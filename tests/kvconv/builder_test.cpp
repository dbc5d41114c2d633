/*
 * Builds conversions between internal and physical values and checks the rows, kind and texts of
 * the result as well as the ids of the reports. A test sets up a conversion, and where needed a
 * base whose type limits the range, then passes both with two bounds to the builder. The outcome
 * has separate parts: the return value tells whether the build succeeded, the flag behind the
 * pointer is cleared when a report is refused, and the object holds a usable fallback even after a
 * failure. The recorder's answer decides between accepted and refused, and since it and its
 * messages outlast a build, tests clear or reset them in between.
 */
#include "kvconv/conversions.h"
#include "vorl/messages.h"

#include <cmath>
#include <optional>

using namespace vorltest;

namespace {

class Builder : public ConversionTest {
protected:
    KvIConversion conv;

    // Fills the shared object. Passing null for ok asks for a silent build; otherwise the caller
    // sets the flag to true beforehand, because the tests only expect a build to clear it. By
    // default texts are allowed and not cut.
    bool Build(double lower, double upper, const KvBase& base, const KvConversion& conversion, bool* ok,
               bool strings = true, std::int32_t length = 0) {
        return KvVorl::BuildIConversion(conv, lower, upper, base, conversion, strings, length, ok, "");
    }
};

} // namespace

TEST_F(Builder, ANumberTableIsClippedToTheBounds) {
    Rows rows{{0, 0}, {10, 100}, {20, 300}};
    KvConversion c = Table("c", KvVorl::interpolationTable, rows);
    bool ok = true;
    EXPECT_TRUE(Build(5, 15, KvBase(), c, &ok)) << recorder.All();
    EXPECT_TRUE(ok);
    EXPECT_EQ(conv.GetKind(), KvVorl::interpolationTable);
    // The bounds become rows of their own by interpolation: 5 lies halfway between 0 and 10 and
    // reads 50, and 15 lies halfway between 100 and 300 and reads 200. The row at 10 is kept.
    EXPECT_EQ(Elements(conv), (Rows{{5, 50}, {10, 100}, {15, 200}}));
    EXPECT_EQ(conv.Slope(), 1);
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{});
}

// Clipping serves the internal values between the bounds as the whole table does: the same physical value for
// each, and a physical value leads back to an internal value between the bounds that reads it.
TEST_F(Builder, AClippedTableReadsAsTheWholeTable) {
    struct Case {
        Rows rows;
        double lower, upper;
    };
    // The cases cover rising and falling tables, bounds on and off the rows, bounds beyond the
    // first or last row, and ranges that shrink to a single value.
    const Case cases[] = {
        {{{0, 0}, {10, 100}, {20, 300}}, 5, 15}, // both bounds on a midpoint
        {{{0, 0}, {10, 100}, {20, 300}}, 3, 17},
        {{{0, 0}, {10, 100}, {20, 300}}, 6, 14}, // the outer rows select nothing between the bounds
        {{{0, 300}, {10, 100}, {20, 0}}, 5, 15},
        {{{0, 300}, {10, 100}, {20, 0}}, 3, 17},
        {{{0, 0}, {200, 100}, {400, 300}}, 0, 255},
        {{{0, 0}, {10, 100}}, 2, 9},
        {{{0, 100}, {10, 0}}, 4, 7},
        {{{0, 0}, {10, 100}}, 1, 4}, // one row serves every value
        {{{0, 0}, {10, 100}, {20, 300}}, 10, 10},
        {{{0, 0}, {10, 100}, {20, 300}}, 12, 12},
    };
    // Counts across both kinds, so that each table made in the loops has a name of its own.
    int n = 0;
    for (JbSymbol kind : {KvVorl::interpolationTable, KvVorl::discreteTable}) {
        for (const auto& [rows, lower, upper] : cases) {
            const std::string what = kind.Str() + " " + testing::PrintToString(rows) + " within " +
                                     std::to_string(lower) + ".." + std::to_string(upper);
            KvConversion c = Table("c" + std::to_string(n++), kind, rows);
            // The unclipped conversion is the yardstick. It is built without a flag, so it adds
            // nothing to the recorder that is checked below.
            KvIConversion whole;
            ASSERT_TRUE(c.GetSemIConversion(whole, KvBase(), false, 0, nullptr)) << what;
            bool ok = true;
            // A fallback is recorded as a failure and the loop moves on, so one bad case does not
            // hide the others.
            if (!Build(lower, upper, KvBase(), c, &ok)) {
                ADD_FAILURE() << what << " fell back\n" << recorder.All();
                continue;
            }
            EXPECT_TRUE(ok) << what;
            EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{}) << what << "\n" << recorder.All();
            for (auto [internal, physical] : Elements(conv)) {
                EXPECT_GE(internal, lower) << what;
                EXPECT_LE(internal, upper) << what;
            }
            // Half steps also read the table between whole internal values, where a shifted row or
            // a wrong slope would show.
            for (double x = lower; x <= upper; x += 0.5) {
                const double phys = conv.HexToPhys(x);
                EXPECT_EQ(phys, whole.HexToPhys(x)) << what << " at " << x;
                // An integer interpolation rounds what lies between two internal values.
                if (kind == KvVorl::interpolationTable && x != std::floor(x))
                    continue;
                const double back = conv.PhysToHex(phys, 0);
                EXPECT_GE(back, lower) << what << " at " << x;
                EXPECT_LE(back, upper) << what << " at " << x;
                // The way back need not give x itself, since several internal values may share a
                // reading in a discrete table. It must give one that reads the same.
                EXPECT_EQ(conv.HexToPhys(back), phys) << what << " at " << x << ": back to " << back;
            }
        }
    }
}

TEST_F(Builder, RowsThatDoNotRiseFallBackToTheIdentity) {
    // Two rows with the same internal value count as not rising. The message shows the values in
    // hex, so 10 appears as 0xa.
    KvConversion c = Table("c", KvVorl::interpolationTable, {{10, 1}, {10, 2}});
    bool ok = true;
    EXPECT_FALSE(Build(-2147483648.0, 4294967295.0, KvBase(), c, &ok));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::InternalValueNotRising});
    EXPECT_NE(recorder.messages.at(0).text.find("internal value 0xa is equal or bigger than following value 0xa"),
              std::string::npos)
        << recorder.All();
    EXPECT_TRUE(ok) << "the report was accepted";
    // The fallback maps each bound to itself, so the object stays usable although the build
    // returned false.
    EXPECT_EQ(Elements(conv), (Rows{{-2147483648.0, -2147483648.0}, {4294967295.0, 4294967295.0}}));

    recorder.Clear();
    // The flag is still true from the first build, so its change below can only come from refusing
    // this report.
    recorder.answer = jbError;
    EXPECT_FALSE(Build(0, 100, KvBase(), c, &ok));
    EXPECT_FALSE(ok) << "a rejected report clears the flag";
}

TEST_F(Builder, WithoutFlagTheBuilderIsSilent) {
    // One row is not enough for an interpolation, which gives the builder something to complain
    // about.
    KvConversion c = Table("c", KvVorl::interpolationTable, {{0, 1}});
    EXPECT_FALSE(Build(0, 10, KvBase(), c, nullptr));
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    bool ok = true;
    EXPECT_FALSE(Build(0, 10, KvBase(), c, &ok));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::ConversionSizeNotAllowed});

    recorder.Clear();
    // Reversed bounds are a mistake of the caller and not of the conversion's data, and a null
    // flag does not silence them.
    EXPECT_FALSE(Build(10, 0, KvBase(), c, nullptr));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::BoundsReversed}) << "sent even without a flag";
}

TEST_F(Builder, AMissingTableIsReported) {
    // The conversion is made without any table. The missing table is reported first, then the size
    // that follows from it.
    KvConversion c = Conversion("c", KvVorl::discreteTable);
    bool ok = true;
    EXPECT_FALSE(Build(0, 10, KvBase(), c, &ok));
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::NumberTableMissing, Msg::ConversionSizeNotAllowed}));
}

TEST_F(Builder, TheObjectStartsClean) {
    KvConversion formula = Conversion("f", KvVorl::formula, true);
    formula.SetFormula("X / 4");
    formula.SetInverseFormula("X * 4");
    // The first build leaves formulas and the real mark in the object. The second one must clear
    // them, or the table would be read through the old formula or without rounding.
    ASSERT_TRUE(Build(0, 100, KvBase(), formula, nullptr));
    EXPECT_TRUE(conv.HasFormula());
    EXPECT_TRUE(conv.IsReal());
    EXPECT_EQ(conv.PhysToHex(0.3, 0), 1.2) << "a real conversion is not rounded";

    KvConversion table = Table("t", KvVorl::interpolationTable, {{0, 0}, {10, 100}});
    ASSERT_TRUE(Build(0, 10, KvBase(), table, nullptr));
    EXPECT_FALSE(conv.HasFormula());
    EXPECT_FALSE(conv.HasInverseFormula());
    EXPECT_FALSE(conv.IsReal());
    // 55 lies at 5.5 between the rows, and an integer conversion rounds that to 6.
    EXPECT_EQ(conv.PhysToHex(55, 0), 6);
}

TEST_F(Builder, TheTypeRangeOfANumberType) {
    KvBase m = Measurement("m", Number("unsigned char"));
    bool ok = true;
    // The bounds run from -2^31 to 2^32-1, wide enough for the integer types used here, so the
    // limits of the type decide the rows. With no conversion given, the type's range becomes an
    // identity.
    EXPECT_TRUE(Build(-2147483648.0, 4294967295.0, m, KvConversion(), &ok));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    EXPECT_EQ(conv.GetKind(), KvVorl::interpolationTable);
    EXPECT_EQ(Elements(conv), (Rows{{0, 0}, {255, 255}}));
    EXPECT_EQ(conv.Slope(), 1);

    struct Case {
        const char* type;
        double min, max;
    };
    for (auto [type, min, max] :
         std::vector<Case>{{"signed char", -128, 127}, {"short", -32768, 32767}, {"unsigned int", 0, 4294967295.0}}) {
        KvBase other = Measurement(std::string("m ") + type, Number(type));
        Build(-2147483648.0, 4294967295.0, other, KvConversion(), nullptr);
        // The result is judged by its rows alone; the lowest and highest number of the type each
        // map to themselves.
        EXPECT_EQ(Elements(conv), (Rows{{min, min}, {max, max}})) << type;
    }
}

TEST_F(Builder, ATypeMayGiveItsSizeInBits) {
    KvNumberType twelve = Make<KvNumberType>(KvVorl::numberType, "u12");
    twelve.SetBuiltin(true);
    // Twelve unsigned bits give 0 to 2^12-1, that is 0 to 4095.
    twelve.SetBitSize(12);
    twelve.SetSigned(false);
    KvNumberType derived = Make<KvNumberType>(KvVorl::numberType, "myU12");
    // The derived type has no size of its own, so the builder has to follow it to the built-in
    // type.
    derived.SetType(twelve);
    bool ok = true;
    EXPECT_TRUE(Build(-2147483648.0, 4294967295.0, Measurement("m", derived), KvConversion(), &ok));
    EXPECT_TRUE(ok) << recorder.All();
    EXPECT_EQ(Elements(conv), (Rows{{0, 0}, {4095, 4095}}));
}

TEST_F(Builder, ALibraryBitHasTwoValues) {
    KvRoot scheme = Make<KvRoot>(KvVorl::mappingSchemeOnline, "bits");
    // The mark sits on the mapping scheme, and the entity is given no type. The range 0 to 1
    // therefore has to come from the scheme.
    scheme.SetBoolean(KvVorl::isLibBit, true);
    KvBase m = Make<KvBase>(KvVorl::online, "flag");
    m.SetEntity(KvVorl::mappingScheme, scheme.GetEntityPtr());
    bool ok = true;
    EXPECT_TRUE(Build(-2147483648.0, 4294967295.0, m, KvConversion(), &ok));
    EXPECT_TRUE(ok) << recorder.All();
    EXPECT_EQ(Elements(conv), (Rows{{0, 0}, {1, 1}}));
}

TEST_F(Builder, ARealTypeFallsBackToAnExactRealIdentity) {
    KvBase m = Measurement("m", Number("double"));
    ASSERT_TRUE(Build(-2147483648.0, 4294967295.0, m, KvConversion(), nullptr));
    EXPECT_TRUE(conv.IsReal());
    // Fractions and a very small number would be lost if either direction rounded to whole
    // numbers.
    for (double x : {0.1, -7.25, 1e-7}) {
        EXPECT_EQ(conv.HexToPhys(x), x);
        EXPECT_EQ(conv.PhysToHex(x, 0), x);
    }
}

TEST_F(Builder, TheConversionMustFitTheTypesNumbers) {
    KvBase m = Measurement("m", Number("unsigned char"));
    KvConversion c = Table("c", KvVorl::interpolationTable, {{0, 0}, {255, 25.5}}, true);
    bool ok = true;
    // The mismatch is only reported: the build still succeeds, and the conversion stays real
    // although the type holds integers.
    EXPECT_TRUE(Build(-2147483648.0, 4294967295.0, m, c, &ok));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::IntegerTypeRealConversion});
    EXPECT_TRUE(conv.IsReal()) << "the conversion says what its values are";
}

TEST_F(Builder, ATableBeyondTheTypeIsReported) {
    KvBase m = Measurement("m", Number("unsigned char"));
    struct Case {
        Rows rows;
        std::vector<std::uint32_t> ids;
    };
    // An unsigned char holds 0 to 255. An upper end of 256 has a message of its own, 300 gets the
    // general one, and a table from 300 to 400 is reported once as not overlapping instead of once
    // for each end.
    for (const auto& [rows, ids] : std::vector<Case>{
             {{{0, 0}, {255, 1}}, {}},
             {{{-1, 0}, {255, 1}}, {Msg::LowerBoundOutOfRange}},
             {{{0, 0}, {256, 1}}, {Msg::UpperBoundOneAbove}},
             {{{0, 0}, {300, 1}}, {Msg::UpperBoundOutOfRange}},
             {{{300, 0}, {400, 1}}, {Msg::RangesDoNotOverlap}},
         }) {
        recorder.Clear();
        KvConversion c = Table("c" + std::to_string(rows[0].first) + "-" + std::to_string(rows[1].first),
                               KvVorl::interpolationTable, rows);
        bool ok = true;
        Build(-2147483648.0, 4294967295.0, m, c, &ok);
        std::vector<std::uint32_t> reported = recorder.Ids();
        // Complaints about the number of rows are taken out, so that only the comparison of the
        // two ranges is judged.
        std::erase(reported, Msg::ConversionSizeNotAllowed);
        EXPECT_EQ(reported, ids) << recorder.All();
    }
}

// The range that is compared with the type's is the stored one where there is one, else that of the rows: the
// number rows, or for a table without them its text rows.
TEST_F(Builder, AStoredRangeOrElseTheRowsAreComparedWithTheType) {
    KvBase m = Measurement("m", Number("unsigned char"));
    struct Case {
        const char* name;
        Rows rows;
        // An empty optional leaves that end of the stored range unset, so the rows supply it.
        std::optional<double> rangeMin, rangeMax;
        std::optional<std::pair<double, double>> texts;
        std::vector<std::uint32_t> ids;
    };
    // In "within" the stored 255 wins over the row at 300, so nothing is reported. In "above" the
    // stored 0 likewise hides the row at -5, and only the upper end of 300 is left to complain
    // about. "texts" has no number rows, so its text row from 0 to 256 is compared.
    for (const Case& c : std::vector<Case>{
             {"within", {{0, 0}, {300, 1}}, std::nullopt, 255, std::nullopt, {}},
             {"below", {{0, 0}, {255, 1}}, -5, std::nullopt, std::nullopt, {Msg::LowerBoundOutOfRange}},
             {"above", {{-5, 0}, {255, 1}}, 0, 300, std::nullopt, {Msg::UpperBoundOutOfRange}},
             {"texts", {}, std::nullopt, std::nullopt, std::pair{0.0, 256.0}, {Msg::UpperBoundOneAbove}},
         }) {
        recorder.Clear();
        KvConversion table = Table(c.name, KvVorl::interpolationTable, c.rows);
        if (c.rangeMin)
            table.SetRangeMin(*c.rangeMin);
        if (c.rangeMax)
            table.SetRangeMax(*c.rangeMax);
        if (c.texts)
            table.GetIntStringTable().Add(c.texts->first, c.texts->second, "text");
        bool ok = true;
        Build(-2147483648.0, 4294967295.0, m, table, &ok);
        std::vector<std::uint32_t> reported = recorder.Ids();
        std::erase(reported, Msg::ConversionSizeNotAllowed);
        // The table without number rows may also be reported as missing, which is not the question
        // here.
        std::erase(reported, Msg::NumberTableMissing);
        EXPECT_EQ(reported, c.ids) << c.name << ": " << recorder.All();
    }
}

TEST_F(Builder, AnEnumFallsBackToItsEnumerators) {
    KvBase tag = Make<KvBase>(KvVorl::cTag, "colour");
    tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_enum);
    for (const char* name : {"A", "B", "C"}) {
        KvBase e = Make<KvBase>(KvVorl::cEnumerator, name);
        // Only B gets a value, 5. A starts at 0 and C follows its predecessor with 6, as in C.
        if (std::string(name) == "B") {
            // The number is not stored on the enumerator directly: its value attribute embeds an
            // integer entity, which in turn holds the 5.
            JbEntityPtr value =
                e.GetEntityPtr()->Attribute(KvVorl::value)->AddEmbedded(kvAppend, {KvVorl::valInt, KvVorl::null});
            value->Attribute(KvVorl::value)->AddLong(kvAppend, 5);
        }
        tag.AddEntity(KvVorl::members, e.GetEntityPtr());
    }
    KvBase m = Measurement("m", tag);
    bool ok = true;
    EXPECT_TRUE(Build(-2147483648.0, 4294967295.0, m, KvConversion(), &ok, true));
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    EXPECT_EQ(conv.GetKind(), KvVorl::stringRange);
    ASSERT_EQ(conv.Size(), 3u);
    EXPECT_EQ(conv.HexToString(0), "A");
    EXPECT_EQ(conv.HexToString(5), "B");
    EXPECT_EQ(conv.HexToString(6), "C");
    // The second internal value of a row is its upper end; the last row ends at 6, the value of C.
    EXPECT_EQ(conv.GetInt2(2), 6);

    // Without texts the enum becomes an identity from its smallest to its largest value, 0 to 6,
    // although 1 to 4 belong to no enumerator.
    EXPECT_TRUE(Build(-2147483648.0, 4294967295.0, m, KvConversion(), &ok, false));
    EXPECT_EQ(conv.GetKind(), KvVorl::interpolationTable);
    EXPECT_EQ(Elements(conv), (Rows{{0, 0}, {6, 6}}));
}

TEST_F(Builder, StringTables) {
    KvConversion c = Conversion("s", KvVorl::stringRange);
    KvIntStringTable table = c.GetIntStringTable();
    table.Add(0, 3, "low");
    // This row reaches past the upper bound of 255 used below and has to be cut there, while its
    // lower end at 4 stays.
    table.Add(4, 300, "high");
    bool ok = true;
    EXPECT_TRUE(Build(0, 255, KvBase(), c, &ok, true, 2));
    EXPECT_EQ(conv.HexToString(2), "lo") << "cut to the length";
    EXPECT_EQ(conv.GetInt2(1), 255) << "clipped to the bounds";

    // Texts are not wanted here, so a text conversion cannot serve and a number table takes its
    // place. The recorder was not cleared, so the single id below also shows that the first build
    // reported nothing.
    EXPECT_FALSE(Build(0, 255, KvBase(), c, &ok, false));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::StringConversionNotAllowed});
    EXPECT_EQ(conv.GetKind(), KvVorl::interpolationTable);
}

TEST_F(Builder, RationalFunctionsTakeSixCoefficients) {
    struct Case {
        double seventh;
        bool built;
        std::vector<std::uint32_t> ids;
    };
    // A seventh coefficient is put up with as long as it is 0; any real use of it, here 2, makes
    // the build fail.
    for (auto [seventh, built, ids] : std::vector<Case>{{0.0, true, {}}, {2.0, false, {Msg::TooManyCoefficients}}}) {
        recorder.Clear();
        KvConversion c = Conversion("r" + std::to_string(seventh), KvVorl::rationalFunction, true);
        KvCoefficientsTable coefficients = c.GetCoefficients();
        // The first three coefficients form the numerator and the next three the denominator, each
        // from the square down to the constant. This gives 2 * physical / 1, so internal 50 reads
        // 25 and leads back to 50.
        for (double value : {0.0, 2.0, 0.0, 0.0, 0.0, 1.0, seventh}) // internal = 2 * physical
            coefficients.Add(value);
        // The physical limits are needed as well, because the coefficients lead from physical to
        // internal values.
        c.SetPhysMin(0);
        c.SetPhysMax(100);
        bool ok = true;
        EXPECT_EQ(Build(-2147483648.0, 4294967295.0, KvBase(), c, &ok), built);
        EXPECT_EQ(recorder.Ids(), ids);
        if (built) {
            EXPECT_EQ(conv.GetKind(), KvVorl::rationalFunction);
            EXPECT_EQ(conv.HexToPhys(50), 25);
            EXPECT_EQ(conv.PhysToHex(25, 0), 50);
        }
    }
}

// Coefficients that give no function leave no rational function, whoever asks and whatever the answer.
TEST_F(Builder, CoefficientsWithoutAFunctionFallBackForEveryCaller) {
    KvConversion c = Conversion("zero", KvVorl::rationalFunction, true);
    KvCoefficientsTable coefficients = c.GetCoefficients();
    // All three coefficients of the denominator are 0, so there is nothing to divide by.
    for (double value : {0.0, 1.0, 0.0, 0.0, 0.0, 0.0})
        coefficients.Add(value);
    c.SetPhysMin(0);
    c.SetPhysMax(10);
    bool ok = true;
    EXPECT_FALSE(Build(0, 100, KvBase(), c, &ok));
    EXPECT_TRUE(ok) << "the report was accepted";
    EXPECT_EQ(recorder.messages.size(), 1u) << recorder.All();
    EXPECT_EQ(conv.GetKind(), KvVorl::interpolationTable);
    KvIConversion silent;
    // A silent build of the same data must end in the same fallback, or the result would depend on
    // who asks.
    EXPECT_FALSE(KvVorl::BuildIConversion(silent, 0, 100, KvBase(), c, true, 0, nullptr, ""));
    EXPECT_EQ(silent.GetKind(), conv.GetKind());
    EXPECT_EQ(Elements(silent), Elements(conv));
    // Refusing the report changes only the flag; the build returns false either way.
    recorder.answer = jbError;
    EXPECT_FALSE(Build(0, 100, KvBase(), c, &ok));
    EXPECT_FALSE(ok) << "a refused report clears the flag";
}

TEST_F(Builder, FormulaErrorsAreReportedWithTheirPlace) {
    KvConversion c = Conversion("f", KvVorl::formula);
    // The text breaks off after the plus sign, so the parser misses an operand and reports where.
    c.SetFormula("X * (2 + ");
    bool ok = true;
    EXPECT_FALSE(Build(0, 100, KvBase(), c, &ok));
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_NE(recorder.messages[0].text.find("attribute formula: Pos: "), std::string::npos) << recorder.All();
    EXPECT_EQ(recorder.messages[0].id, std::uint32_t(nbOperandExpected));
    // An accepted error lets the builder carry on, and it then finds no usable formula and says
    // so. A refused one, as below, stops after the first message.
    EXPECT_EQ(recorder.Ids().back(), Msg::FormulaNoVariable) << "an accepted error leaves no formula";
    EXPECT_TRUE(ok);
    recorder.Clear();
    recorder.answer = jbError;
    EXPECT_FALSE(Build(0, 100, KvBase(), c, &ok));
    EXPECT_EQ(recorder.Ids().size(), 1u) << "a rejected error ends the formula" << recorder.All();
    EXPECT_FALSE(ok);
    // The answer is set back first, so that the builds below run with accepted reports again.
    recorder.answer = jbInformation;
    KvIConversion silent;
    EXPECT_FALSE(KvVorl::BuildIConversion(silent, 0, 100, KvBase(), c, true, 0, nullptr, ""));
    // The count is still the one from the refused build, since the recorder was not cleared; the
    // silent build added nothing.
    EXPECT_EQ(recorder.Ids().size(), 1u) << "silent";

    recorder.Clear();
    c.SetFormula("X * Y");
    ok = true;
    EXPECT_FALSE(Build(0, 100, KvBase(), c, &ok));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::FormulaSeveralVariables});
    c.SetFormula("X * 2");
    // The inverse does not undo the formula: 100 becomes 200 and leads back to about 66.7. This is
    // reported, but the build succeeds because the formula itself is usable.
    c.SetInverseFormula("X / 3");
    recorder.Clear();
    EXPECT_TRUE(Build(0, 100, KvBase(), c, &ok));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::InverseFormulaWrong});
}

TEST_F(Builder, ACorrectInverseLeadsBackToABoundOfZero) {
    KvConversion c = Conversion("f", KvVorl::formula, true);
    c.SetFormula("(X+0.1)*3");
    // In floating point, 0 becomes 0.30000000000000004 and leads back to about 1.4e-17 instead of
    // 0. A tolerance relative to the expected 0 would itself be 0 and would reject this correct
    // inverse.
    c.SetInverseFormula("X/3-0.1");
    bool ok = true;
    EXPECT_TRUE(Build(0, 10, KvBase(), c, &ok));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{}) << recorder.All();
    // This inverse misses by 0.1 at both bounds, far more than rounding can explain.
    c.SetInverseFormula("X/3-0.2");
    EXPECT_TRUE(Build(0, 10, KvBase(), c, &ok));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::InverseFormulaWrong}) << "a wrong one still misses";
}

// A bound that no limit gives lies at the end of the doubles; the other bound is still led back within its own
// scale, so that a wrong inverse is found there.
TEST_F(Builder, AnInverseIsJudgedAtTheBoundThatALimitGives) {
    // The largest finite double. Doubling it overflows to infinity, so no inverse can be judged at
    // that bound.
    const double largest = 1.7976931348623157e308;
    struct Case {
        const char* inverse;
        double lower, upper;
        std::vector<std::uint32_t> ids;
    };
    // At the bound of 10 the formula gives 20. X/3 leads that back to about 6.7 and is reported,
    // X/2 gives 10 and is not; the cases at -10 mirror this.
    const Case cases[] = {
        {"X/3", -largest, 10, {Msg::InverseFormulaWrong}},
        {"X/3", -10, largest, {Msg::InverseFormulaWrong}},
        {"X/2", -largest, 10, {}},
        {"X/2", -10, largest, {}},
    };
    int n = 0;
    for (const auto& [inverse, lower, upper, ids] : cases) {
        recorder.Clear();
        KvConversion c = Conversion("f" + std::to_string(n++), KvVorl::formula, true);
        c.SetFormula("X*2");
        c.SetInverseFormula(inverse);
        bool ok = true;
        EXPECT_TRUE(Build(lower, upper, KvBase(), c, &ok)) << inverse;
        EXPECT_EQ(recorder.Ids(), ids) << inverse << " within " << lower << ".." << upper << "\n" << recorder.All();
    }
}

TEST_F(Builder, TextsOfRealTypes) {
    KvBase m = Measurement("m", Number("double"));
    KvConversion mask = Conversion("mask", KvVorl::stringMask, true);
    mask.GetIntStringTable().Add(1, 1, "one");
    KvConversion range = Conversion("range", KvVorl::stringRange, true);
    range.GetIntStringTable().Add(2, 2, "two");
    range.GetIntStringTable().Add(3, 4, "three");
    // Both conversions hold texts but are refused for a double with different messages: the mask
    // for its kind, the range for its rows.
    for (const auto& [conversion, id] : std::vector<std::pair<KvConversion, std::uint32_t>>{
             {mask, Msg::MaskNotForReal}, {range, Msg::RangeNotIncreasing}}) {
        recorder.Clear();
        bool ok = true;
        EXPECT_FALSE(Build(-2147483648.0, 4294967295.0, m, conversion, &ok));
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{id}) << recorder.All();
        EXPECT_EQ(conv.GetKind(), KvVorl::interpolationTable);
        // The fallback follows the type: a number table that stays real, so fractions are kept.
        EXPECT_TRUE(conv.IsReal());
        // The object is the data's answer, whoever asks: a silent build falls back alike, and says nothing.
        recorder.Clear();
        KvIConversion silent;
        EXPECT_FALSE(
            KvVorl::BuildIConversion(silent, -2147483648.0, 4294967295.0, m, conversion, true, 0, nullptr, ""));
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{});
        EXPECT_EQ(silent.GetKind(), conv.GetKind());
        EXPECT_EQ(Elements(silent), Elements(conv));
    }
}

TEST_F(Builder, WhatAConversionLacksIsReported) {
    KvConversion strings = Conversion("s", KvVorl::stringMask);
    KvConversion formula = Conversion("f", KvVorl::formula);
    // Only the inverse is set. It does not stand in for the formula, which is reported as lacking.
    formula.SetInverseFormula("X / 2");
    KvConversion integer = Table("t", KvVorl::interpolationTable, {{0, 0}, {10, 1}});
    KvBase real = Measurement("m", Number("double"));
    struct Case {
        KvBase base;
        KvConversion conversion;
        bool built;
        std::vector<std::uint32_t> ids;
        const char* text;
    };
    const Case cases[] = {
        {KvBase(),
         strings,
         false,
         {Msg::StringTableMissing, Msg::ConversionSizeNotAllowed},
         "s a string table is missing"},
        {KvBase(), formula, false, {Msg::NoFormula}, "f has no formula"},
        // The numbers do not fit, but the table serves.
        {real, integer, true, {Msg::RealTypeIntegerConversion}, "has a real type and conversion t is not suitable"},
    };
    // The default answer accepts reports, so the flag stays true in each case, even where the
    // build fails.
    for (const auto& [base, conversion, built, ids, text] : cases) {
        recorder.Clear();
        bool ok = true;
        EXPECT_EQ(Build(-2147483648.0, 4294967295.0, base, conversion, &ok), built) << text;
        EXPECT_EQ(recorder.Ids(), ids) << recorder.All();
        EXPECT_NE(recorder.All().find(text), std::string::npos) << recorder.All();
        EXPECT_TRUE(ok) << text;
    }
}

TEST_F(Builder, AnEnumWithoutEnumeratorsIsNoCorrectEnum) {
    KvBase tag = Make<KvBase>(KvVorl::cTag, "empty");
    tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_enum);
    KvBase m = Measurement("m", tag);
    bool ok = true;
    // Once the report is accepted, the build succeeds with an identity over the signed 32-bit
    // range. The upper row is therefore 2147483647 and not the larger bound that was passed in.
    EXPECT_TRUE(Build(-2147483648.0, 4294967295.0, m, KvConversion(), &ok, false));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::NotACorrectEnum});
    EXPECT_EQ(Elements(conv), (Rows{{-2147483648.0, -2147483648.0}, {2147483647.0, 2147483647.0}}));
    recorder.answer = jbError;
    // The same data with a refused report makes the build fail and clears the flag, so here the
    // answer also decides the return value.
    EXPECT_FALSE(Build(-2147483648.0, 4294967295.0, m, KvConversion(), &ok, false));
    EXPECT_FALSE(ok);
}

TEST_F(Builder, BoundsOutsideTheTypeAreReportedAtTheBase) {
    KvBase m = Measurement("m", Number("unsigned char"));
    struct Case {
        double lower, upper;
        std::uint32_t id;
    };
    // Both ranges lie wholly outside 0 to 255: 300 is already above the type's highest number, and
    // -1 is still below its lowest.
    for (auto [lower, upper, id] :
         std::vector<Case>{{300, 400, Msg::LowerBoundOutOfRange}, {-9, -1, Msg::UpperBoundOutOfRange}}) {
        recorder.Clear();
        bool ok = true;
        Build(lower, upper, m, KvConversion(), &ok);
        ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{id});
        // The message quotes the range of the type, with 255 written as 0xff.
        EXPECT_NE(recorder.messages[0].text.find("(0 : 0xff)"), std::string::npos) << recorder.All();
        EXPECT_TRUE(ok);
        // Nothing is left between the bounds and the type, so the whole range of the type is used
        // instead.
        EXPECT_EQ(Elements(conv), (Rows{{0, 0}, {255, 255}}));
    }
}

TEST_F(Builder, AnEnumeratorMayTakeItsValueFromADefine) {
    KvCTag tag = Make<KvCTag>(KvVorl::cTag, "gear");
    tag.SetKind(KvVorl::kv_enum);
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "REVERSE");
    define.SetIntValue(9);
    for (const char* name : {"NEUTRAL", "REVERSE_GEAR", "FIRST"}) {
        KvCEnumerator e = Make<KvCEnumerator>(KvVorl::cEnumerator, name);
        // The value is a reference to the define and not an embedded number, so the builder has to
        // read the 9 from there.
        if (std::string(name) == "REVERSE_GEAR")
            e.SetEntity(KvVorl::value, define.GetEntityPtr());
        tag.AddEntity(KvVorl::members, e.GetEntityPtr());
    }
    KvBase m = Measurement("m", tag);
    bool ok = true;
    EXPECT_TRUE(Build(-2147483648.0, 4294967295.0, m, KvConversion(), &ok, true));
    ASSERT_EQ(conv.Size(), 3u);
    EXPECT_EQ(conv.HexToString(9), "REVERSE_GEAR");
    // Counting goes on from the value of the define: FIRST has none of its own and gets 9 + 1.
    EXPECT_EQ(conv.HexToString(10), "FIRST");
}
