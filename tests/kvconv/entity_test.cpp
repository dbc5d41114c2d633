/*
 * Checks conversions as stored entities: their tables and coefficient lists, the values derived
 * from them, and the conversions computed from them. Tests write through the entity's setters and
 * tables, then read back the stored rows, a GetSem getter with its mode word, or the messages in
 * the recorder. Failing getters are given a preset value such as 7 or "kept", which must survive
 * the call. The recorder collects messages over a whole test, so it is cleared before a step that
 * expects an exact list.
 */
#include "kvconv/conversions.h"
#include "vorl/messages.h"

#include <cmath>

using namespace vorltest;

namespace {

class ConversionEntity : public ConversionTest {
protected:
    // Looks just at the entity's own attributes, through const access, so that the check neither
    // creates the attribute nor counts one that a template supplies.
    static bool HasOwn(const KvRoot& e, JbSymbol attr) { return bool(e.GetEntityPtr()->ConstOwnAttribute(attr)); }
    // Reads the rows from the entity itself and not from a computed conversion object, so changes
    // to the stored table show directly. The const parameter selects the getter that does not
    // create a missing table.
    static Rows Stored(const KvConversion& c) {
        Rows rows;
        KvIntRealTable table = c.GetIntRealTable();
        for (std::uint32_t i = 0; i < table.Size(); ++i) {
            double internal = 0, physical = 0;
            table.Get(internal, physical, i);
            rows.emplace_back(internal, physical);
        }
        return rows;
    }
};

} // namespace

TEST_F(ConversionEntity, AStringRowOfOneValueStoresOne) {
    KvConversion c = Conversion("c", KvVorl::stringRange);
    KvIntStringTable table = c.GetIntStringTable();
    table.Add(1, 4, "four");
    // Row 0 first holds the range 1 to 4. Overwriting it with 5 to 5 must also remove the stored
    // int2, or the old upper end 4 would remain, while Get still reports 5 for both ends.
    table.Set(5, 5, "five", 0);
    double int1 = 0, int2 = 0;
    std::string text;
    table.Get(int1, int2, text, 0);
    EXPECT_EQ(int1, 5);
    EXPECT_EQ(int2, 5);
    EXPECT_EQ(text, "five");
    JbEntityPtr row = table.GetAttributePtr()->GetEntity(0);
    JbConstAttributePtr second = row->ConstAttribute(KvVorl::int2);
    EXPECT_TRUE(!second || second->Empty()) << "no int2 is left";
}

TEST_F(ConversionEntity, TheListsAsTheEntitySeesThem) {
    KvConversion c = Conversion("c", KvVorl::rationalFunction);
    KvCoefficientsTable seen;
    EXPECT_FALSE(c.HasCoefficients());
    // The cast selects the const overload, which returns an invalid table when there is no list.
    // The non-const call further down creates the list, so these checks have to come before it.
    EXPECT_FALSE(static_cast<const KvConversion&>(c).GetCoefficients().IsValid());
    EXPECT_FALSE(c.GetCoefficients(seen));
    EXPECT_FALSE(HasOwn(c, KvVorl::coefficients)) << "reading created nothing";
    KvCoefficientsTable written = c.GetCoefficients();
    EXPECT_TRUE(c.HasCoefficients());
    EXPECT_FALSE(c.GetCoefficients(seen)) << "an empty list holds no value";
    written.Add(1.5);
    // The second argument is the position to insert at: the list goes from 1.5 to 2.5, 1.5, and
    // Set then replaces position 1, which leaves 2.5, 3.5.
    written.Add(2.5, 0);
    written.Set(3.5, 1);
    ASSERT_TRUE(c.GetCoefficients(seen));
    double value = 0;
    seen.Get(value, 0);
    EXPECT_EQ(value, 2.5);
    seen.Get(value, 1);
    EXPECT_EQ(value, 3.5);
    KvIMode mode;
    EXPECT_TRUE(c.GetSemCoefficients(seen, &mode));
    EXPECT_EQ(mode.Word(), KvIMode::valid);
}

TEST_F(ConversionEntity, ResolutionAndOffsetOfTwoRows) {
    struct Case {
        Rows rows;
        double resolution, offset, physMin, physMax;
    };
    // The resolution is the physical difference over the internal one, (20 - 10) / 255 for the
    // rising rows, and the offset is the physical value at internal 0. For the falling rows the
    // resolution is negative and the offset is 20, yet the physical minimum and maximum still come
    // out in ascending order, 10 and 20.
    for (const auto& [rows, resolution, offset, physMin, physMax] : std::vector<Case>{
             {{{0, 10}, {255, 20}}, 10.0 / 255, 10, 10, 20}, {{{0, 20}, {255, 10}}, -10.0 / 255, 20, 10, 20}}) {
        KvConversion c = Table("c" + std::to_string(rows[0].second), KvVorl::interpolationTable, rows);
        double r = 0, o = 0, lo = 0, hi = 0;
        ASSERT_TRUE(c.GetSemResOff(r, o, lo, hi));
        EXPECT_DOUBLE_EQ(r, resolution);
        EXPECT_DOUBLE_EQ(o, offset);
        EXPECT_EQ(lo, physMin);
        EXPECT_EQ(hi, physMax);
    }
    double r = 7;
    double unused = 0;
    // Two rows with the same internal value span no width to divide by, and three rows need not
    // lie on one line. Both are refused, and r keeps its 7.
    EXPECT_FALSE(Table("same", KvVorl::discreteTable, {{4, 1}, {4, 2}}).GetSemResOff(r, unused, unused, unused));
    EXPECT_FALSE(
        Table("three", KvVorl::discreteTable, {{1, 1}, {2, 2}, {3, 3}}).GetSemResOff(r, unused, unused, unused));
    EXPECT_EQ(r, 7);
}

TEST_F(ConversionEntity, SetResolutionAndOffset) {
    KvConversion c = Table("c", KvVorl::interpolationTable, {{0, 0}, {1, 1}, {2, 2}});
    // Each physical bound becomes an internal value by (physical - offset) / resolution: 0 gives
    // (0 - 100) / -1 = 100, and 100 gives 0. The two new rows replace all three old ones and are
    // stored by ascending internal value, so the physical maximum comes first.
    c.SetSemResOff(-1.0, 100.0, 0.0, 100.0);
    EXPECT_EQ(Stored(c), (Rows{{0, 100}, {100, 0}}));
    EXPECT_TRUE(recorder.messages.empty());

    // The range 0 to 0.2 at 0.5 per step covers internal 0 to 0.4, less than one whole step. The
    // rows are then set at -1 and 1, which read -0.5 and 0.5, and a message names the substituted
    // values.
    c.SetSemResOff(0.5, 0.0, 0.0, 0.2);
    EXPECT_EQ(Stored(c), (Rows{{-1, -0.5}, {1, 0.5}}));
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::PhysRangeTooSmall});
    EXPECT_NE(recorder.messages[0].text.find("internal values set to -0x1, 0x1"), std::string::npos) << recorder.All();

    // Zero, not-a-number and infinity cannot serve as a slope. Each must be refused before the
    // table is touched, so the rows of the previous call remain.
    for (double resolution : {0.0, std::nan(""), HUGE_VAL}) {
        recorder.Clear();
        c.SetSemResOff(resolution, 0.0, 0.0, 10.0);
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::AssertionFailed}) << resolution;
        EXPECT_EQ(Stored(c), (Rows{{-1, -0.5}, {1, 0.5}})) << "unchanged";
    }
    recorder.Clear();
    // A formula conversion has no rows to set, and the refused call must not leave an empty table
    // behind.
    KvConversion formula = Conversion("f", KvVorl::formula);
    formula.SetSemResOff(1, 0, 0, 10);
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::AssertionFailed});
    EXPECT_FALSE(formula.HasIntRealTable());
}

TEST_F(ConversionEntity, DerivedRanges) {
    KvConversion rising = Table("rising", KvVorl::interpolationTable, {{0, 10}, {255, 20}});
    double value = 0;
    KvIMode mode;
    EXPECT_TRUE(rising.GetSemRangeMin(value, &mode));
    EXPECT_EQ(value, 0);
    // A derived value is marked indirect and readOnly besides valid. The stored range minimum read
    // further down carries valid alone, which is how a caller tells the two apart.
    EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::indirect | KvIMode::readOnly);
    EXPECT_TRUE(rising.GetSemRangeMax(value));
    EXPECT_EQ(value, 255);
    EXPECT_TRUE(rising.GetSemPhysMin(value));
    EXPECT_EQ(value, 10);
    EXPECT_TRUE(rising.GetSemPhysMax(value));
    EXPECT_EQ(value, 20);

    KvConversion falling = Table("falling", KvVorl::interpolationTable, {{0, 20}, {255, 10}});
    EXPECT_TRUE(falling.GetSemPhysMin(value));
    EXPECT_EQ(value, 10);
    EXPECT_TRUE(falling.GetSemPhysMax(value));
    EXPECT_EQ(value, 20);

    KvConversion formula = Conversion("formula", KvVorl::formula);
    value = 3;
    EXPECT_FALSE(formula.GetSemRangeMin(value));
    EXPECT_EQ(value, 3);
    formula.SetRangeMin(0);
    mode.Reset();
    EXPECT_TRUE(formula.GetSemRangeMin(value, &mode));
    EXPECT_EQ(mode.Word(), KvIMode::valid);
    formula.SetRangeMax(10);
    // The upper physical end is the formula at the stored range maximum, 10 * 3 + 1 = 31.
    formula.SetFormula("X * 3 + 1");
    EXPECT_TRUE(formula.GetSemPhysMax(value, &mode));
    EXPECT_EQ(value, 31);
    EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::indirect | KvIMode::readOnly);

    KvConversion mask = Conversion("mask", KvVorl::stringMask);
    mask.GetIntStringTable().Add(1, 1, "one");
    EXPECT_FALSE(mask.GetSemRangeMin(value));

    KvConversion rational = Conversion("rational", KvVorl::rationalFunction);
    KvCoefficientsTable coefficients = rational.GetCoefficients();
    // With b = 4 and f = 1 the function is internal = 4 * physical, so the internal range is
    // computed from the physical limits. Rounding goes outward at both ends, so that the whole
    // numbers enclose the exact range 4.4 to 10.4.
    for (double c : {0.0, 4.0, 0.0, 0.0, 0.0, 1.0})
        coefficients.Add(c);
    rational.SetPhysMin(1.1);
    rational.SetPhysMax(2.6);
    EXPECT_TRUE(rational.GetSemRangeMin(value));
    EXPECT_EQ(value, 4) << "4.4 rounded down";
    EXPECT_TRUE(rational.GetSemRangeMax(value));
    EXPECT_EQ(value, 11) << "10.4 rounded up";
}

// A range end where the formula cannot be computed gives no value, and so nothing is derived from it.
TEST_F(ConversionEntity, NoRangeIsDerivedFromAnEndThatCannotBeComputed) {
    KvConversion formula = Conversion("over", KvVorl::formula);
    formula.SetFormula("100 / X");
    // The formula divides by zero at X = 0. One such end is enough to withhold both physical
    // limits, although 100 / 255 could be computed at the other. Once the range starts at 1, the
    // maximum is 100 / 1, taken from the lower internal end because the formula falls.
    formula.SetRangeMin(0);
    formula.SetRangeMax(255);
    double value = 7;
    EXPECT_FALSE(formula.GetSemPhysMin(value));
    EXPECT_FALSE(formula.GetSemPhysMax(value));
    EXPECT_EQ(value, 7);
    formula.SetRangeMin(1);
    EXPECT_TRUE(formula.GetSemPhysMax(value));
    EXPECT_EQ(value, 100);

    KvConversion rational = Rational("hundredth", {0.0, 0.0, 100.0, 0.0, 1.0, 0.0}); // internal = 100 / physical
    rational.SetPhysMin(0);
    // The end at 100 gives internal 1, but the end at 0 has no value, so neither internal limit is
    // derived.
    rational.SetPhysMax(100);
    value = 7;
    EXPECT_FALSE(rational.GetSemRangeMin(value));
    EXPECT_FALSE(rational.GetSemRangeMax(value));
    EXPECT_EQ(value, 7);
}

TEST_F(ConversionEntity, ValuesThroughAFreshObject) {
    KvConversion c = Table("c", KvVorl::interpolationTable, {{0, 0}, {10, 100}});
    double phys = 0, hex = 0;
    EXPECT_TRUE(c.HexToPhys(phys, 3));
    EXPECT_EQ(phys, 30);
    // The exact inverse of 44 is 4.4, which is rounded to 4 because the conversion is not marked
    // real.
    EXPECT_TRUE(c.PhysToHex(hex, 44));
    EXPECT_EQ(hex, 4);
    // An interpolation table with one row is refused when converting through the entity, and the
    // outputs stay as they were. The quick lookup in QuickLookups does accept such a table at its
    // own row.
    KvConversion broken = Table("broken", KvVorl::interpolationTable, {{0, 0}});
    phys = -1;
    EXPECT_FALSE(broken.HexToPhys(phys, 3));
    EXPECT_EQ(phys, -1);
    std::string text = "kept";
    EXPECT_FALSE(broken.HexToString(text, 3));
    EXPECT_EQ(text, "kept");

    KvConversion verbal = Conversion("verbal", KvVorl::stringRange);
    KvIntStringTable rows = verbal.GetIntStringTable();
    rows.Add(0, 0, "off");
    rows.Add(1, 1, "on");
    ASSERT_TRUE(verbal.HexToString(text, 1));
    EXPECT_EQ(text, "on");
    KvIConversion conv;
    ASSERT_TRUE(verbal.GetSemIConversion(conv, KvBase(), true, 0));
    ASSERT_EQ(conv.Size(), 2u);
    EXPECT_EQ(conv.GetString(0), "off");
    EXPECT_EQ(conv.GetString(1), "on");
    EXPECT_THROW_PTR(conv.GetString(2), JbNullPointerException);
}

TEST_F(ConversionEntity, TheFormulasAndTheDefaultTextAreTheTemplatesWhereTheConversionHasNone) {
    KvConversion templ = Conversion("templ", KvVorl::formula);
    KvConversion c = Conversion("c", KvVorl::formula);
    c.SetTemplate(templ);
    using Getter = bool (KvConversion::*)(std::string&, KvIMode*) const;
    using Setter = void (KvConversion::*)(const std::string&);
    struct Case {
        const char* name;
        Setter set;
        Getter get;
    };
    // Each round takes one attribute through three states in a fixed order: set nowhere, set on
    // the template, set on the conversion. The conversion's own text must come last, because it
    // hides the template's. The rounds use different attributes, so the first check of each still
    // finds nothing set.
    for (const auto& [name, set, get] :
         {Case{"formula", &KvConversion::SetFormula, &KvConversion::GetSemFormula},
          Case{"inverse", &KvConversion::SetInverseFormula, &KvConversion::GetSemInverseFormula},
          Case{"default", &KvConversion::SetTableDefaultValue, &KvConversion::GetSemTableDefaultValue}}) {
        std::string text = "kept";
        KvIMode mode;
        EXPECT_FALSE((c.*get)(text, &mode)) << name;
        EXPECT_EQ(text, "kept") << name;
        (templ.*set)(std::string(name) + " of the template");
        ASSERT_TRUE((c.*get)(text, &mode)) << name;
        EXPECT_EQ(text, std::string(name) + " of the template");
        EXPECT_EQ(mode.Word(), KvIMode::valid | KvIMode::inTemplate) << name;
        (c.*set)(std::string(name) + " of its own");
        ASSERT_TRUE((c.*get)(text, &mode)) << name;
        EXPECT_EQ(text, std::string(name) + " of its own");
        EXPECT_EQ(mode.Word(), KvIMode::valid) << name;
    }
}

TEST_F(ConversionEntity, QuickLookups) {
    KvConversion discrete = Table("d", KvVorl::discreteTable, {{0, 1.0}, {10, 2.0}});
    double phys = 0;
    // The value 5 lies exactly between the rows 0 and 10, where the quick lookup and the
    // conversion object decide differently. Code that swaps one for the other changes results at
    // such midpoints.
    EXPECT_TRUE(KvVorl::HexToPhys(discrete, KvVorl::discreteTable, 5, phys));
    EXPECT_EQ(phys, 2.0) << "the midpoint takes the upper row";
    KvIConversion conv;
    discrete.GetSemIConversion(conv, KvBase(), true, 0);
    EXPECT_EQ(conv.HexToPhys(5), 1.0) << "the object takes the lower one";
    phys = -1;
    // Beyond the last row the quick lookup fails and leaves the output alone, with no clamping to
    // the nearest row.
    EXPECT_FALSE(KvVorl::HexToPhys(discrete, KvVorl::discreteTable, 11, phys));
    EXPECT_EQ(phys, -1);
    // The kind passed in decides how the rows are read, not the kind stored on the conversion:
    // read as interpolation, 2.5 gives 1 + 2.5 / 10 = 1.25.
    EXPECT_TRUE(KvVorl::HexToPhys(discrete, KvVorl::interpolationTable, 2.5, phys));
    EXPECT_EQ(phys, 1.25);

    KvConversion single = Table("s", KvVorl::interpolationTable, {{3, 7.5}});
    EXPECT_TRUE(KvVorl::HexToPhys(single, KvVorl::interpolationTable, 3, phys));
    EXPECT_EQ(phys, 7.5);

    KvConversion mask = Conversion("m", KvVorl::stringMask);
    mask.GetIntStringTable().Add(0x0F, 0x0F, "x");
    std::string text;
    EXPECT_TRUE(KvVorl::HexToString(mask, KvVorl::stringMask, 0x0F, text));
    EXPECT_EQ(text, "x");
    text = "kept";
    // 0x1E masked with 0x0F leaves 0x0E, which differs from the row's 0x0F.
    EXPECT_FALSE(KvVorl::HexToString(mask, KvVorl::stringMask, 0x1E, text));
    EXPECT_EQ(text, "kept");
    // The same row read as a range runs from 15 to 15 and still matches 15.9.
    EXPECT_TRUE(KvVorl::HexToString(mask, KvVorl::stringRange, 15.9, text));

    // Lookups that just find no row report nothing. The two calls below pass kinds that do not fit
    // the function, and each of them records an error.
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_FALSE(KvVorl::HexToString(mask, KvVorl::formula, 1, text));
    EXPECT_FALSE(KvVorl::HexToPhys(mask, KvVorl::stringMask, 1, phys));
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::NotStringConversion, Msg::NotNumberTableConversion}));
    EXPECT_EQ(recorder.messages[0].significance, jbError);
}

TEST_F(ConversionEntity, QuickLookupsReadTheTemplateAndCreateNothing) {
    KvConversion templ = Table("t", KvVorl::interpolationTable, {{0, 0}, {10, 5}});
    templ.GetIntStringTable().Add(0, 10, "any");
    KvConversion c = Conversion("c", KvVorl::interpolationTable);
    c.SetTemplate(templ);
    double phys = 0;
    std::string text;
    // The conversion has no table of its own, so the template's rows answer: 4 * 5 / 10 = 2.
    EXPECT_TRUE(KvVorl::HexToPhys(c, KvVorl::interpolationTable, 4, phys));
    EXPECT_EQ(phys, 2);
    EXPECT_TRUE(KvVorl::HexToString(c, KvVorl::stringRange, 4, text));
    EXPECT_EQ(text, "any");
    // A lookup that created an empty table here would hide the template's rows from every later
    // read, which is why the first lookup is repeated at the end.
    EXPECT_FALSE(HasOwn(c, KvVorl::intRealTable));
    EXPECT_FALSE(HasOwn(c, KvVorl::intStringTable));
    EXPECT_TRUE(KvVorl::HexToPhys(c, KvVorl::interpolationTable, 4, phys)) << "the template still shows";
}
