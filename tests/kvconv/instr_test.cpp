#include "kvconv/conversions.h"
#include "vorl/instr.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include <optional>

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

// An element type that is an instance takes its definition's type, and so its range.
TEST_F(InstrConversion, AnElementTypeThatIsAnInstanceServesItsDefinitionsRange) {
    KvBase definition = Make<KvBase>(KvVorl::cBase, "definition");
    definition.SetEntity(KvVorl::type, Number("unsigned short").GetEntityPtr());
    KvBase type = Make<KvBase>(KvVorl::cBase, "type");
    type.SetInstanceOf(definition);
    KvOnline m(Measurement("m", type).GetEntityPtr());
    KvIConversion conv;
    bool ok = true;
    EXPECT_TRUE(m.GetSemIConversion(conv, &ok));
    EXPECT_TRUE(ok) << recorder.All();
    EXPECT_EQ(Elements(conv), (Rows{{0, 0}, {65535, 65535}}));
}

// The limits are looked for along the definition's chain first, then along the element type's, each on its own.
TEST_F(InstrConversion, EachLimitIsTheFirstAlongTheChain) {
    KvNumberType number(Make<KvBase>(KvVorl::numberType, "number").GetEntityPtr());
    number.SetEntity(KvVorl::type, Number("unsigned char").GetEntityPtr());
    number.SetReal(KvVorl::lowerLimit, 10);
    number.SetReal(KvVorl::upperLimit, 90);
    KvBase typedefined = Make<KvBase>(KvVorl::numberType, "typedefined");
    typedefined.SetByteSize(1);
    typedefined.SetReal(KvVorl::upperLimit, 20);
    KvBase definition = Make<KvBase>(KvVorl::cBase, "definition");
    definition.SetType(typedefined);
    KvOnline m(Measurement("m", number).GetEntityPtr());
    m.SetInstanceOf(definition);
    m.SetEntity(KvVorl::conversion, Table("identity", KvVorl::interpolationTable, {{0, 0}, {255, 255}}).GetEntityPtr());
    KvIConversion conv;
    bool ok = true;
    EXPECT_TRUE(m.GetSemIConversion(conv, &ok));
    EXPECT_TRUE(ok) << recorder.All();
    EXPECT_EQ(Elements(conv), (Rows{{10, 10}, {20, 20}}));
}

// A limit that no entity of a circle of definitions holds ends the request at the bound, naming the entity there.
TEST_F(InstrConversion, ACircleOfDefinitionsEndsTheSearchForALimit) {
    KvBase a = Make<KvBase>(KvVorl::cBase, "a"), b = Make<KvBase>(KvVorl::cBase, "b");
    a.SetInstanceOf(b);
    b.SetInstanceOf(a);
    KvOnline m =
        Object<KvOnline>(KvVorl::online, "m", Table("identity", KvVorl::interpolationTable, {{0, 0}, {255, 255}}));
    m.SetReal(KvVorl::upperLimit, 20);
    m.SetInstanceOf(a);
    KvIConversion conv;
    EXPECT_THROW(m.GetSemIConversion(conv), JbTerminate);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.Ids().back(), 1003u);
    // m is step 0, a the odd steps and b the even ones.
    const KvBase& reached = KvVorl::Max_Type_Level % 2 ? a : b;
    const KvBase& other = KvVorl::Max_Type_Level % 2 ? b : a;
    EXPECT_NE(recorder.messages.back().text.find(reached.GetRepName()), std::string::npos) << recorder.All();
    EXPECT_EQ(recorder.messages.back().text.find(other.GetRepName()), std::string::npos) << recorder.All();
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

// Without a stored range the formula is read over all doubles, where its values overflow far from 0; the
// direction still comes from values it can compute, so that the bounds of the limits stay in order.
TEST_F(InstrConversion, AFallingFormulaWithoutRangeKeepsItsBoundsInOrder) {
    struct Case {
        const char* formula;
        double lowerLimit, upperLimit;
        double lower, upper; // the internal bounds
    };
    const Case cases[] = {
        {"(100 - X) * 2", 10, 120, 40, 95},
        {"-X * X * X", -8, 27, -3, 2}, // computable only near 0 among the far points
    };
    int n = 0;
    for (const auto& [text, lowerLimit, upperLimit, lower, upper] : cases) {
        recorder.Clear();
        KvConversion formula = Conversion("falling" + std::to_string(n), KvVorl::formula, true);
        formula.SetFormula(text);
        KvParameter p = Object<KvParameter>(KvVorl::parameter, "p" + std::to_string(n++), formula);
        p.SetEntity(KvVorl::elemType, Number("double").GetEntityPtr());
        p.SetReal(KvVorl::lowerLimit, lowerLimit);
        p.SetReal(KvVorl::upperLimit, upperLimit);
        KvIConversion conv;
        bool ok = true;
        EXPECT_TRUE(p.GetSemIConversion(conv, &ok));
        EXPECT_TRUE(ok) << text << "\n" << recorder.All();
        EXPECT_EQ(conv.GetKind(), KvVorl::formula) << text;
        EXPECT_EQ(conv.Slope(), -1) << text;
        ASSERT_GE(conv.Size(), 2u) << text;
        EXPECT_NEAR(conv.GetInt1(0), lower, 1e-9) << text;
        EXPECT_NEAR(conv.GetInt1(conv.Size() - 1), upper, 1e-9) << text;
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{}) << text << ": no reversed bounds\n" << recorder.All();
    }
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

// The limits and the type narrow a table; every raw value between them reads as the table says, also where
// they leave one row, and the conversion counts as sound.
TEST_F(InstrConversion, ATableNarrowedByTheLimitsReadsAsTheTable) {
    struct Case {
        const char* what;
        JbSymbol kind;
        Rows rows;
        std::optional<double> lower, upper;
        Rows reads; // raw values and what they read
        std::vector<std::uint32_t> ids;
    };
    const Case cases[] = {
        {"a discrete table beyond the type",
         KvVorl::discreteTable,
         {{0, 0}, {200, 100}, {400, 300}},
         std::nullopt,
         std::nullopt,
         {{200, 100}, {227, 100}, {228, 100}, {255, 100}},
         {Msg::UpperBoundOutOfRange}},
        {"limits that enclose one discrete value",
         KvVorl::discreteTable,
         {{0, 0}, {10, 100}, {20, 200}},
         40,
         160,
         {{10, 100}},
         {}},
        {"limits that meet at one interpolated row",
         KvVorl::interpolationTable,
         {{0, 0}, {10, 100}, {20, 200}},
         100,
         100,
         {{10, 100}},
         {}},
    };
    int n = 0;
    for (const auto& [what, kind, rows, lower, upper, reads, ids] : cases) {
        recorder.Clear();
        KvConversion table = Table("t" + std::to_string(n), kind, rows);
        KvParameter p = Object<KvParameter>(KvVorl::parameter, "p" + std::to_string(n++), table);
        if (lower)
            p.SetLowerLimit(*lower);
        if (upper)
            p.SetUpperLimit(*upper);
        KvIConversion conv;
        bool ok = true;
        EXPECT_TRUE(p.GetSemIConversion(conv, &ok));
        EXPECT_TRUE(ok) << what;
        EXPECT_EQ(recorder.Ids(), ids) << what << "\n" << recorder.All();
        EXPECT_EQ(conv.GetKind(), kind) << what;
        for (auto [raw, phys] : reads) {
            EXPECT_EQ(conv.HexToPhys(raw), phys) << what << " at " << raw;
            double stored = 0.0;
            ASSERT_TRUE(table.HexToPhys(stored, raw));
            EXPECT_EQ(stored, phys) << what << ": the conversion itself at " << raw;
        }
    }
}

// A function that cannot be computed at an end of its range takes its direction from values it can compute,
// so that falling limits give ordered bounds.
TEST_F(InstrConversion, AnEndThatCannotBeComputedGivesNoDirection) {
    KvConversion rational = Rational("hundredth", {0.0, 0.0, 100.0, 0.0, 1.0, 0.0}); // internal = 100 / physical
    rational.SetPhysMin(0);
    rational.SetPhysMax(100);
    KvConversion formula = Conversion("over", KvVorl::formula);
    formula.SetFormula("100 / X");
    int n = 0;
    for (const KvConversion& conversion : {rational, formula}) {
        recorder.Clear();
        KvParameter p = Object<KvParameter>(KvVorl::parameter, "q" + std::to_string(n++), conversion);
        p.SetLowerLimit(2);
        p.SetUpperLimit(50);
        KvIConversion conv;
        bool ok = true;
        EXPECT_TRUE(p.GetSemIConversion(conv, &ok));
        EXPECT_TRUE(ok) << conversion.GetRepName();
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{}) << recorder.All();
        EXPECT_EQ(conv.Slope(), -1) << conversion.GetRepName();
        EXPECT_DOUBLE_EQ(conv.HexToPhys(2), 50) << conversion.GetRepName();
        EXPECT_DOUBLE_EQ(conv.HexToPhys(50), 2) << conversion.GetRepName();
        EXPECT_EQ(conv.PhysToHex(4, 0), 25) << conversion.GetRepName();
    }
}

// The project's settings for the entity's kind decide whether a text table serves and how long its texts are.
TEST_F(InstrConversion, TheSettingsOfTheKindAllowAndCutTheTexts) {
    KvConversion texts = Conversion("texts", KvVorl::stringRange);
    texts.GetIntStringTable().Add(0, 255, "long text");
    KvOnline m = Object<KvOnline>(KvVorl::online, "m", texts);
    KvParameter p = Object<KvParameter>(KvVorl::parameter, "p", texts);
    struct Case {
        JbSymbol allowed, length;
        std::int32_t cut;
        std::string measurement, parameter;
    };
    for (const Case& c : std::vector<Case>{
             {KvVorl::stringConversionForOnline, KvVorl::stringConversionForOnlineLen, 4, "long", ""},
             {KvVorl::stringConversionForParameter, KvVorl::stringConversionForParameterLen, 0, "", "long text"},
         }) {
        KvProjectSettings settings = Settings();
        for (JbSymbol attr : {KvVorl::stringConversionForOnline, KvVorl::stringConversionForParameter})
            settings.SetBoolean(attr, attr == c.allowed);
        settings.SetInteger(c.length, c.cut);
        for (const auto& [object, text] : {std::pair<KvInstrEntity, std::string>{m, c.measurement}, {p, c.parameter}}) {
            recorder.Clear();
            KvIConversion conv;
            bool ok = true;
            EXPECT_TRUE(object.GetSemIConversion(conv, &ok));
            EXPECT_EQ(conv.GetKind(), text.empty() ? KvVorl::interpolationTable : KvVorl::stringRange)
                << object.GetRepName();
            EXPECT_EQ(conv.HexToString(7), text) << object.GetRepName();
            const std::vector<std::uint32_t> refused{Msg::StringConversionNotAllowed, Msg::ErroneousConversionDefault};
            EXPECT_EQ(recorder.Ids(), text.empty() ? refused : std::vector<std::uint32_t>{}) << recorder.All();
        }
    }
}

// Whether string conversions serve is a matter of the data: a silent request gets what a reporting one gets.
TEST_F(InstrConversion, AStringMaskOfARealTypeFallsBackForEveryCaller) {
    Settings().SetBoolean(KvVorl::stringConversionForOnline, true);
    KvConversion mask = Conversion("mask", KvVorl::stringMask);
    mask.GetIntStringTable().Add(1, 1, "one");
    KvOnline m = Object<KvOnline>(KvVorl::online, "m", mask);
    m.SetEntity(KvVorl::elemType, Number("double").GetEntityPtr());
    KvIConversion reported, silent;
    bool ok = true;
    EXPECT_TRUE(m.GetSemIConversion(reported, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::RealTypeIntegerConversion, Msg::MaskNotForReal,
                                                          Msg::ErroneousConversionDefault}))
        << recorder.All();
    recorder.Clear();
    EXPECT_TRUE(m.GetSemIConversion(silent));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{});
    for (const KvIConversion* conv : {&reported, &silent}) {
        EXPECT_EQ(conv->GetKind(), KvVorl::interpolationTable);
        EXPECT_EQ(conv->HexToString(1), "");
        EXPECT_EQ(conv->HexToPhys(1.5), 1.5);
    }
}

// Without a conversion the type's range serves; an enum without enumerators is none, and when that report is
// refused the fallback is named.
TEST_F(InstrConversion, AMissingConversionIsNamedWhenTheFallbackFails) {
    KvCTag tag = Make<KvCTag>(KvVorl::cTag, "empty");
    tag.SetKind(KvVorl::kv_enum);
    KvOnline m = Object<KvOnline>(KvVorl::online, "m", KvConversion());
    m.SetEntity(KvVorl::elemType, tag.GetEntityPtr());
    recorder.answer = jbError;
    KvIConversion conv;
    bool ok = true;
    EXPECT_TRUE(m.GetSemIConversion(conv, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::NotACorrectEnum, Msg::MissingConversionDefault}))
        << recorder.All();
    EXPECT_NE(recorder.messages.back().text.find("missing conversion -> temporary uses default conversion from "
                                                 "-0x80000000 to 0x7fffffff"),
              std::string::npos)
        << recorder.All();
    EXPECT_EQ(recorder.messages.back().significance, jbWarning);
}

// Within limits the conversion is built once and narrowed to them; a request that reports still hears what the
// inverse formula lacks, at the bounds of the limits.
TEST_F(InstrConversion, WithinLimitsTheInverseIsStillJudged) {
    struct Case {
        const char* inverse;
        std::uint32_t id;
        const char* text;
        Rows elements; // the wrong inverse converts the limits as it can
    };
    const Case cases[] = {
        {"X / Y",
         Msg::FormulaSeveralVariables,
         "has more than one variable in inverse formula \"X / Y\"",
         {{5, 10}, {50, 100}}},
        {"X / 3",
         Msg::InverseFormulaWrong,
         "inverse formula is not a correct inverse e.g.: IF(F(0x3) = 0x2",
         {{3, 6}, {34, 68}}},
    };
    int n = 0;
    for (const auto& [inverse, id, text, elements] : cases) {
        recorder.Clear();
        KvConversion formula = Conversion("f" + std::to_string(n), KvVorl::formula);
        formula.SetFormula("X * 2");
        formula.SetInverseFormula(inverse);
        KvParameter p = Object<KvParameter>(KvVorl::parameter, "p" + std::to_string(n++), formula);
        p.SetLowerLimit(10);
        p.SetUpperLimit(100);
        KvIConversion conv;
        bool ok = true;
        EXPECT_TRUE(p.GetSemIConversion(conv, &ok));
        EXPECT_TRUE(ok) << inverse;
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{id}) << recorder.All();
        EXPECT_NE(recorder.All().find(text), std::string::npos) << recorder.All();
        EXPECT_EQ(Elements(conv), elements) << inverse;
    }
}

// The name of a conversion in its formulas' messages is made when a message goes out, which may be after the
// getter has returned: the formula object keeps its sink.
// Within limits as without them: there the reporting build takes the formula objects that the silent one read.
TEST_F(InstrConversion, AFormulaReadLaterStillNamesItsConversion) {
    KvConversion formula = Conversion("doubled", KvVorl::formula);
    formula.SetFormula("X * 2 + 1");
    formula.SetInverseFormula("(X - 1) / 2");
    for (bool limited : {false, true}) {
        KvParameter p = Object<KvParameter>(KvVorl::parameter, limited ? "limited" : "p", formula);
        if (limited) {
            p.SetReal(KvVorl::lowerLimit, 11);
            p.SetReal(KvVorl::upperLimit, 101);
        }
        KvIConversion reported, silent;
        bool ok = true;
        recorder.Clear();
        ASSERT_TRUE(p.GetSemIConversion(reported, &ok));
        ASSERT_TRUE(p.GetSemIConversion(silent));
        ASSERT_TRUE(recorder.messages.empty()) << recorder.All();
        EXPECT_DOUBLE_EQ(reported.HexToPhys(limited ? 5 : 0), limited ? 11 : 1) << p.GetRepName();
        for (const auto& [held, attribute] :
             {std::pair{reported.GetFormula(), "formula"}, std::pair{reported.GetInvFormula(), "inverse formula"}}) {
            ASSERT_NE(held, nullptr) << attribute;
            EXPECT_FALSE(held->SetFormula("X * (2", 0, 255));
            ASSERT_EQ(recorder.messages.size(), 1u) << recorder.All();
            const std::string opening =
                p.GetRepName() + ": " + formula.GetRepName() + ":  attribute " + attribute + ": ";
            EXPECT_EQ(recorder.messages[0].text.rfind(opening, 0), 0u) << recorder.messages[0].text;
            recorder.Clear();
        }
        for (NbFormula* held : {silent.GetFormula(), silent.GetInvFormula()}) {
            ASSERT_NE(held, nullptr);
            EXPECT_FALSE(held->SetFormula("X * (2", 0, 255));
        }
        EXPECT_TRUE(recorder.messages.empty()) << "a silent build reports nothing: " << recorder.All();
    }
}

// What the formula library says of a formula text reaches a request that reports, within limits as without
// them, and a refused warning fails the conversion there too.
TEST_F(InstrConversion, AWarningOnTheFormulaTextIsReportedWithinLimits) {
    KvConversion formula = Conversion("octal", KvVorl::formula);
    formula.SetFormula("X * 02");
    int n = 0;
    for (bool limits : {false, true}) {
        for (int answer : {jbInformation, jbError}) {
            recorder.Clear();
            recorder.answer = answer;
            const std::string what = std::string(limits ? "within limits" : "without limits") +
                                     (answer == jbError ? ", refused" : ", accepted");
            KvParameter p = Object<KvParameter>(KvVorl::parameter, "w" + std::to_string(n++), formula);
            if (limits) {
                p.SetLowerLimit(10);
                p.SetUpperLimit(100);
            }
            KvIConversion conv;
            bool ok = true;
            EXPECT_TRUE(p.GetSemIConversion(conv, &ok));
            EXPECT_NE(recorder.All().find("not as octal"), std::string::npos) << what << "\n" << recorder.All();
            EXPECT_EQ(ok, answer != jbError) << what;
            EXPECT_EQ(conv.GetKind(), answer == jbError ? KvVorl::interpolationTable : KvVorl::formula) << what;
        }
    }
}
