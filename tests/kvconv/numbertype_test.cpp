/*
 * Checks how a number type works out its effective values, either from its own attributes or from
 * the type it refers to. Each test builds small entities in the project with the fixture helpers
 * and asks a getter for the value together with a mode word, which says whether the value is
 * valid, inherited or read-only. The conversion and format getters go further and return something
 * usable even when the attributes are missing or wrong. What they report lands in the shared
 * recorder, whose answer setting can turn an accepted report into a failure. Tests that look at
 * messages more than once clear the recorder in between.
 */
#include "kvconv/conversions.h"
#include "vorl/check.h"
#include "vorl/messages.h"
#include "vorl/project.h"

using namespace vorltest;

namespace {

// The tests compare the whole mode word with a combination of these bits, so an unexpected extra
// flag fails just like a missing one.
constexpr std::int32_t V = KvIMode::valid, R = KvIMode::readOnly, I = KvIMode::indirect;
using Ids = std::vector<std::uint32_t>;

class NumberTypeTest : public ConversionTest {
protected:
    /// A builtin type of one unsigned byte.
    KvNumberType Byte(const std::string& name) {
        // Size and sign together give the range 0 to 255, which comes back as the rows {0, 0} and
        // {255, 255} whenever a test has no usable conversion.
        KvNumberType n = Make<KvNumberType>(KvVorl::numberType, name);
        n.SetBuiltin(true);
        n.SetByteSize(1);
        n.SetSigned(false);
        return n;
    }
    // Sets nothing but the reference to `from`, so a limit, conversion or format found on the
    // result must have been inherited.
    KvNumberType Derived(const std::string& name, const KvNumberType& from) {
        KvNumberType n = Make<KvNumberType>(KvVorl::numberType, name);
        n.SetType(from);
        return n;
    }
    // The settings are reached through a number type, and the returned object acts on the project
    // itself: a change made on the temporary result is seen by later getter calls.
    KvProjectSettings Settings() {
        KvProjectSettings settings;
        EXPECT_TRUE(Number("int").GetProjectSettings(settings));
        return settings;
    }
    /// The ids that a check of `type` at `level` reports, and the attributes it blames.
    std::pair<Ids, KvINames> Check(KvNumberType& type, std::int32_t level) {
        // Without this, ids from an earlier check would be returned again with the new ones.
        recorder.Clear();
        KvINames names;
        type.CheckVirtual(level, names, KvICheckOptions(false), "");
        return {recorder.Ids(), names};
    }
};

} // namespace

// The derived type takes the sign of "int" and gets the indirect flag. Once it has its own value
// that one wins and the flag disappears, but read-only stays.
TEST_F(NumberTypeTest, OnlyABuiltinTypeSaysWhetherItIsSigned) {
    KvNumberType derived = Derived("myInt", Number("int"));
    struct Case {
        KvNumberType type;
        std::int32_t word;
    };
    for (auto [type, word] : std::vector<Case>{{Number("int"), V}, {derived, V | I | R}}) {
        bool isSigned = false;
        KvIMode mode;
        EXPECT_TRUE(type.GetSemSigned(isSigned, &mode)) << type.GetRepName();
        EXPECT_TRUE(isSigned);
        EXPECT_EQ(mode.Word(), word) << type.GetRepName();
    }
    derived.SetSigned(false);
    // Starts as true so that the expected false must have been written by the getter.
    bool isSigned = true;
    KvIMode mode;
    EXPECT_TRUE(derived.GetSemSigned(isSigned, &mode));
    EXPECT_FALSE(isSigned);
    EXPECT_EQ(mode.Word(), V | R) << "read-only also when it is the own value";
}

// Two attributes of the same base behave differently: the real flag does not reach the derived
// type, while the lower limit does, and without becoming read-only.
TEST_F(NumberTypeTest, TheRealFlagIsTheOwnAndTheLimitsAreInherited) {
    KvNumberType builtin = Byte("u8");
    builtin.SetIsReal(true);
    builtin.SetLowerLimit(-4);
    KvNumberType derived = Derived("myU8", builtin);
    bool real = false;
    // Filled with flags on purpose: a getter that only added its bits would give all three instead
    // of V.
    KvIMode word(R | I);
    EXPECT_TRUE(builtin.GetSemIsReal(real, &word) && real);
    EXPECT_EQ(word.Word(), V) << "the word starts empty";
    // The word still holds V from the call before, so the 0 shows that it is reset on failure too.
    EXPECT_FALSE(derived.GetSemIsReal(real, &word));
    EXPECT_EQ(word.Word(), 0);
    double lower = 0, upper = 0;
    KvIMode mode;
    EXPECT_TRUE(derived.GetSemLowerLimit(lower, &mode));
    EXPECT_EQ(lower, -4);
    EXPECT_EQ(mode.Word(), V | I);
    // Only the lower limit was set; each limit is looked up separately.
    EXPECT_FALSE(derived.GetSemUpperLimit(upper));
}

TEST_F(NumberTypeTest, AnInheritedConversionIsReadOnlyUnlessTheProjectAllowsIt) {
    KvNumberType builtin = Byte("u8");
    KvConversion conversion = Table("c", KvVorl::interpolationTable, {{0, 0}, {255, 25.5}});
    KvNumFormat format = Make<KvNumFormat>(KvVorl::numFormat, "%4.1f");
    builtin.SetConversion(conversion);
    builtin.SetNumFormat(format);
    KvNumberType derived = Derived("myU8", builtin);
    // Reads both attributes afresh on each call, so a changed project setting shows without
    // rebuilding the types.
    auto words = [&] {
        KvConversion c;
        KvNumFormat f;
        KvPhysUnit u;
        KvIMode mc, mf;
        EXPECT_TRUE(derived.GetSemConversion(c, &mc) && derived.GetSemNumFormat(f, &mf));
        EXPECT_FALSE(derived.GetSemPhysUnit(u));
        EXPECT_EQ(c, conversion);
        EXPECT_EQ(f, format);
        return std::make_pair(mc.Word(), mf.Word());
    };
    EXPECT_EQ(words(), std::make_pair(V | I | R, V | I | R));
    // The setting lifts read-only from the inherited conversion only; the inherited number format
    // keeps it.
    Settings().SetConversionDefaults(true);
    EXPECT_EQ(words(), std::make_pair(V | I, V | I | R));
    Settings().SetConversionDefaults(false);
    EXPECT_EQ(words(), std::make_pair(V | I | R, V | I | R));

    KvConversion own;
    KvIMode mode;
    // The setting is off again here, so the missing read-only flag comes from the conversion being
    // the type's own.
    EXPECT_TRUE(builtin.GetSemConversion(own, &mode));
    EXPECT_EQ(mode.Word(), V);
}

TEST_F(NumberTypeTest, WithoutConversionTheTypeRangeServesSilently) {
    KvNumberType builtin = Byte("u8");
    KvIConversion conv;
    bool ok = true;
    EXPECT_TRUE(builtin.GetSemIConversion(conv, true, &ok));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    EXPECT_EQ(Elements(conv), (Rows{{0, 0}, {255, 255}}));
}

// The limits are physical values and are converted back through the factor 10 of the table. The
// lower limit 95 would be internal 9.5 and becomes 9, so the first row is 90, slightly below the
// limit; 500 becomes exactly 50.
TEST_F(NumberTypeTest, TheLimitsBoundTheInternalValues) {
    KvNumberType builtin = Byte("u8");
    builtin.SetConversion(Table("tenfold", KvVorl::interpolationTable, {{0, 0}, {100, 1000}}));
    builtin.SetLowerLimit(95);
    builtin.SetUpperLimit(500);
    KvIConversion conv;
    bool ok = true;
    EXPECT_TRUE(builtin.GetSemIConversion(conv, false, &ok));
    EXPECT_TRUE(ok) << recorder.All();
    EXPECT_EQ(Elements(conv), (Rows{{9, 90}, {50, 500}})) << "the lower limit rounds down to an internal value";
}

// A text table has no number to compare with the limit 100. The same call is made three times:
// with the report accepted, with it answered as an error, and without a result flag.
TEST_F(NumberTypeTest, LimitsThatATextTableCannotConvertAreReportedByTheType) {
    KvNumberType builtin = Byte("u8");
    KvConversion texts = Conversion("texts", KvVorl::stringRange);
    texts.GetIntStringTable().Add(0, 9, "small");
    builtin.SetConversion(texts);
    builtin.SetUpperLimit(100);

    KvIConversion conv;
    bool ok = true;
    EXPECT_TRUE(builtin.GetSemIConversion(conv, true, &ok));
    EXPECT_TRUE(ok) << "an accepted report leaves the conversion usable";
    // Stops the test on a mismatch, because the next lines index the first message.
    ASSERT_EQ(recorder.Ids(), Ids{Msg::LimitsNotConvertible});
    EXPECT_NE(recorder.messages[0].text.find("number type u8 (physical)"), std::string::npos) << recorder.All();
    EXPECT_NE(recorder.messages[0].text.find("because conversion texts can"), std::string::npos) << recorder.All();
    EXPECT_EQ(conv.HexToString(3), "small");

    recorder.Clear();
    // The same report now counts as a failure: the flag turns false and a second message follows,
    // yet the getter itself still returns true.
    recorder.answer = jbError;
    EXPECT_TRUE(builtin.GetSemIConversion(conv, true, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(recorder.Ids(), (Ids{Msg::LimitsNotConvertible, Msg::ErroneousConversionDefault}));

    recorder.Clear();
    KvIConversion silent;
    // Leaving out the flag suppresses the reports, although the recorder would still answer with
    // an error, and the text table is used as it is.
    EXPECT_TRUE(builtin.GetSemIConversion(silent, true));
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    EXPECT_EQ(silent.HexToString(3), "small") << "the probe itself";
}

// A table with a single row is refused. Unlike the limits report, this clears the flag without the
// recorder being told to answer with an error, and the type's own range takes the place of the
// table.
TEST_F(NumberTypeTest, AnUnusableConversionGivesTheFallbackAndIsReported) {
    KvNumberType builtin = Byte("u8");
    builtin.SetConversion(Table("short", KvVorl::interpolationTable, {{4, 1}}));
    KvIConversion conv;
    bool ok = true;
    EXPECT_TRUE(builtin.GetSemIConversion(conv, false, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(recorder.Ids(), (Ids{Msg::ConversionSizeNotAllowed, Msg::ErroneousConversionDefault}));
    EXPECT_NE(recorder.messages.back().text.find("number type u8: conversion short conversion erroneous"),
              std::string::npos)
        << recorder.All();
    EXPECT_EQ(Elements(conv), (Rows{{0, 0}, {255, 255}}));
}

TEST_F(NumberTypeTest, TheFormatIsTheTypesElseTheDefault) {
    KvNumberType builtin = Byte("u8");
    std::string format;
    EXPECT_TRUE(builtin.GetSemIFormat(format, true, KvNumFormat::FormatReal));
    EXPECT_EQ(format, "%f") << "the project's number format";
    builtin.SetNumFormat(Make<KvNumFormat>(KvVorl::numFormat, "%3d"));
    // The format is set on the builtin type only, so the derived one has to inherit it.
    EXPECT_TRUE(Derived("myU8", builtin).GetSemIFormat(format, true, KvNumFormat::FormatInteger));
    EXPECT_EQ(format, "%3d");
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
}

TEST_F(NumberTypeTest, ABuiltinTypeNamesNoTypeAndADerivedOneNamesOne) {
    KvNumberType builtin = Byte("u8");
    KvNumberType derived = Derived("myU8", builtin);
    EXPECT_EQ(Check(builtin, kvCheckBasic | kvCheckLimits).first, Ids{});
    EXPECT_EQ(Check(derived, kvCheckBasic | kvCheckLimits).first, Ids{});

    builtin.SetType(Number("int"));
    auto [ids, names] = Check(builtin, kvCheckBasic);
    EXPECT_EQ(ids, Ids{Msg::MustNotHaveValue});
    EXPECT_TRUE(names.Find(KvVorl::type));

    // The setter accepts the value; only the check objects. The base is itself faulty by now, but
    // its error is not repeated for the derived type.
    derived.SetSigned(true);
    std::tie(ids, names) = Check(derived, kvCheckBasic);
    EXPECT_EQ(ids, Ids{Msg::MustNotHaveValue});
    EXPECT_TRUE(names.Find(KvVorl::kv_signed));

    KvNumberType orphan = Make<KvNumberType>(KvVorl::numberType, "orphan");
    std::tie(ids, names) = Check(orphan, kvCheckLimits);
    // Only the first id is fixed here, so further reports may follow it.
    EXPECT_EQ(ids.front(), Msg::NoType);
    EXPECT_TRUE(names.Find(KvVorl::type));
    std::tie(ids, names) = Check(orphan, kvCheckBasic);
    EXPECT_EQ(ids, Ids{}) << "the type is a rule of level 2";
}

// Text conversions need a string format and numeric tables a number format; both mismatches and
// both matches are tried.
TEST_F(NumberTypeTest, TheFormatMustFitTheKindOfConversion) {
    KvConversion texts = Conversion("texts", KvVorl::stringRange);
    texts.GetIntStringTable().Add(0, 9, "small");
    KvConversion table = Table("table", KvVorl::interpolationTable, {{0, 0}, {255, 25.5}});
    KvNumFormat integer = Make<KvNumFormat>(KvVorl::numFormat, "%d");
    KvNumFormat text = Make<KvNumFormat>(KvVorl::numFormat, "%s");
    KvNumFormat real = Make<KvNumFormat>(KvVorl::numFormat, "%5.1f");
    struct Case {
        KvNumFormat format;
        KvConversion conversion;
        bool fits;
    };
    recorder.answer = jbError;
    int n = 0;
    for (auto [format, conversion, fits] :
         std::vector<Case>{{integer, texts, false}, {text, table, false}, {text, texts, true}, {real, table, true}}) {
        // A new name per round, t1 to t4, keeps the conversion and format of one case out of the
        // next.
        KvNumberType type = Byte("t" + std::to_string(++n));
        type.SetConversion(conversion);
        type.SetNumFormat(format);
        auto [ids, names] = Check(type, kvCheckBasic);
        EXPECT_EQ(ids, fits ? Ids{} : Ids{Msg::ConversionFormatMismatch}) << format.GetRepName() << recorder.All();
        EXPECT_EQ(names.Find(KvVorl::numFormat), !fits) << format.GetRepName();
    }
    KvNumberType plain = Byte("plain");
    EXPECT_TRUE(plain.ImplCheckConvFormat(KvNumFormat::FormatString)) << "nothing to fit without a conversion";
}
