#include "kvconv/conversions.h"
#include "vorl/instr.h"
#include "vorl/messages.h"
#include "vorl/project.h"

using namespace vorltest;

namespace {

class InstrConversion : public ConversionTest {
protected:
    template <class T> T Object(JbSymbol kind, const std::string& name, const KvConversion& conversion) {
        T object = Make<T>(kind, name);
        object.SetEntity(KvVorl::elemType, Number("unsigned char").GetEntityPtr());
        if (conversion.IsValid())
            object.SetEntity(KvVorl::conversion, conversion.GetEntityPtr());
        return object;
    }
    KvProjectSettings Settings() {
        KvRoot found;
        EXPECT_TRUE(manager.GetDefinition(found, KvVorl::projectSettings, KvVorl::empty));
        return KvProjectSettings(found.GetEntityPtr());
    }
};

} // namespace

TEST_F(InstrConversion, WithoutConversionTheTypeRangeServes) {
    KvOnline m = Object<KvOnline>(KvVorl::online, "m", KvConversion());
    KvIConversion conv;
    bool ok = true;
    EXPECT_TRUE(m.GetSemIConversion(conv, &ok));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    EXPECT_EQ(Elements(conv), (Rows{{0, 0}, {255, 255}}));
}

TEST_F(InstrConversion, TheLimitsBoundTheInternalValues) {
    KvConversion rising = Table("rising", KvVorl::interpolationTable, {{0, 0}, {200, 200}});
    KvParameter p = Object<KvParameter>(KvVorl::parameter, "p", rising);
    p.SetReal(KvVorl::lowerLimit, 0.5);
    p.SetReal(KvVorl::upperLimit, 99.5);
    KvIConversion conv;
    bool ok = true;
    EXPECT_TRUE(p.GetSemIConversion(conv, &ok));
    EXPECT_TRUE(ok) << recorder.All();
    EXPECT_EQ(Elements(conv), (Rows{{0, 0}, {100, 100}}));

    KvConversion falling = Table("falling", KvVorl::interpolationTable, {{0, 100}, {100, 0}});
    KvParameter q = Object<KvParameter>(KvVorl::parameter, "q", falling);
    q.SetReal(KvVorl::lowerLimit, 20.5);
    q.SetReal(KvVorl::upperLimit, 70.5);
    EXPECT_TRUE(q.GetSemIConversion(conv, &ok));
    EXPECT_EQ(Elements(conv), (Rows{{29, 71}, {80, 20}}));
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
}

TEST_F(InstrConversion, LimitsThatNoTextConvertsAreErroneous) {
    Settings().SetBoolean(KvVorl::stringConversionForParameter, true);
    KvConversion texts = Conversion("texts", KvVorl::stringRange);
    texts.GetIntStringTable().Add(0, 9, "small");
    KvParameter p = Object<KvParameter>(KvVorl::parameter, "p", texts);
    p.SetReal(KvVorl::upperLimit, 5);
    KvIConversion conv;
    bool ok = true;
    EXPECT_TRUE(p.GetSemIConversion(conv, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::ErroneousConversionDefault});
    EXPECT_EQ(conv.GetKind(), KvVorl::stringRange);
    EXPECT_EQ(conv.HexToString(3), "small");

    recorder.Clear();
    KvIConversion silent;
    EXPECT_TRUE(p.GetSemIConversion(silent));
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(silent.HexToString(3), "small") << "the probe itself";
}

TEST_F(InstrConversion, AnUnusableConversionIsReported) {
    KvConversion broken = Table("broken", KvVorl::interpolationTable, {{4, 1}});
    KvOnline m = Object<KvOnline>(KvVorl::online, "m", broken);
    KvIConversion conv;
    bool ok = true;
    EXPECT_TRUE(m.GetSemIConversion(conv, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(recorder.Ids(),
              (std::vector<std::uint32_t>{Msg::ConversionSizeNotAllowed, Msg::ErroneousConversionDefault}));
    EXPECT_NE(recorder.messages.back().text.find("from 0 to 0xff"), std::string::npos) << recorder.All();
}

TEST_F(InstrConversion, AFallingFormulaWithoutRangeKeepsItsBoundsInOrder) {
    KvConversion formula = Conversion("falling", KvVorl::formula, true);
    formula.SetFormula("(100 - X) * 2");
    KvParameter p = Object<KvParameter>(KvVorl::parameter, "p", formula);
    p.SetEntity(KvVorl::elemType, Number("double").GetEntityPtr());
    p.SetReal(KvVorl::lowerLimit, 10);
    p.SetReal(KvVorl::upperLimit, 120);
    KvIConversion conv;
    bool ok = true;
    EXPECT_TRUE(p.GetSemIConversion(conv, &ok));
    EXPECT_TRUE(ok) << recorder.All();
    EXPECT_EQ(conv.GetKind(), KvVorl::formula);
    EXPECT_EQ(conv.Slope(), -1);
    ASSERT_GE(conv.Size(), 2u);
    EXPECT_DOUBLE_EQ(conv.GetInt1(0), 40);
    EXPECT_DOUBLE_EQ(conv.GetInt1(conv.Size() - 1), 95);
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{}) << "no reversed bounds";
}

// The probe that turns the limits into internal values and the conversion built within them read one formula;
// the conversion must still hold the bounds of the limits and the modes of its own formula and inverse, and a
// silent request must give what a reporting one gives.
TEST_F(InstrConversion, AFormulaWithinLimitsIsBoundedByThemWhetherOrNotItReports) {
    KvConversion formula = Conversion("doubled", KvVorl::formula);
    formula.SetFormula("X * 2 + 1");
    formula.SetInverseFormula("(X - 1) / 2");
    KvParameter p = Object<KvParameter>(KvVorl::parameter, "p", formula);
    p.SetReal(KvVorl::lowerLimit, 11);
    p.SetReal(KvVorl::upperLimit, 21);
    KvIConversion reported, silent;
    bool ok = true;
    EXPECT_TRUE(p.GetSemIConversion(reported, &ok));
    EXPECT_TRUE(ok) << recorder.All();
    EXPECT_TRUE(p.GetSemIConversion(silent));
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    for (const KvIConversion* conv : {&reported, &silent}) {
        EXPECT_EQ(conv->GetKind(), KvVorl::formula);
        EXPECT_EQ(Elements(*conv), (Rows{{5, 11}, {10, 21}}));
        EXPECT_DOUBLE_EQ(conv->HexToPhys(7), 15);
        EXPECT_DOUBLE_EQ(conv->PhysToHex(15, 0), 7);
        ASSERT_NE(conv->GetInvFormula(), nullptr);
        EXPECT_FALSE(conv->GetInvFormula()->GetOutIsReal()) << "the inverse gives internal values";
        EXPECT_TRUE(conv->GetInvFormula()->GetIsReal());
    }
}

// A formula that does not read fails both builds of a request alike, silent or not.
TEST_F(InstrConversion, AFormulaThatDoesNotReadFallsBackWithinLimitsAlike) {
    KvConversion broken = Conversion("broken", KvVorl::formula);
    broken.SetFormula("X * (2");
    KvParameter p = Object<KvParameter>(KvVorl::parameter, "p", broken);
    p.SetReal(KvVorl::lowerLimit, 3);
    p.SetReal(KvVorl::upperLimit, 9);
    KvIConversion reported, silent;
    bool ok = true;
    EXPECT_TRUE(p.GetSemIConversion(reported, &ok));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.back().id, Msg::ErroneousConversionDefault) << recorder.All();
    recorder.Clear();
    EXPECT_TRUE(p.GetSemIConversion(silent));
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
    EXPECT_EQ(Elements(silent), Elements(reported));
    EXPECT_EQ(silent.GetKind(), reported.GetKind());
}

// The name of a conversion in its formulas' messages is made when a message goes out, which may be after the
// getter has returned: the formula object keeps its sink.
TEST_F(InstrConversion, AFormulaReadLaterStillNamesItsConversion) {
    KvConversion formula = Conversion("doubled", KvVorl::formula);
    formula.SetFormula("X * 2 + 1");
    formula.SetInverseFormula("(X - 1) / 2");
    KvParameter p = Object<KvParameter>(KvVorl::parameter, "p", formula);
    KvIConversion reported, silent;
    bool ok = true;
    ASSERT_TRUE(p.GetSemIConversion(reported, &ok));
    ASSERT_TRUE(p.GetSemIConversion(silent));
    ASSERT_TRUE(recorder.messages.empty()) << recorder.All();
    ASSERT_NE(reported.GetFormula(), nullptr);
    EXPECT_FALSE(reported.GetFormula()->SetFormula("X * (2", 0, 255));
    ASSERT_EQ(recorder.messages.size(), 1u) << recorder.All();
    EXPECT_EQ(
        recorder.messages[0].text.rfind(p.GetRepName() + ": " + formula.GetRepName() + ":  attribute formula: ", 0), 0u)
        << recorder.messages[0].text;
    recorder.Clear();
    ASSERT_NE(silent.GetFormula(), nullptr);
    EXPECT_FALSE(silent.GetFormula()->SetFormula("X * (2", 0, 255));
    EXPECT_TRUE(recorder.messages.empty()) << "a silent build reports nothing: " << recorder.All();
}
