// The checks of instrumentation entities, number formats and units, and of calibratable entities, parameters,
// measurements, axes and maps. Each table starts from one sound project and breaks one thing per row.

#include "kvbase/fixture.h"
#include "vorl/check.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/project.h"
#include "vorl/transaction.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vorltest {
namespace {

using Ids = std::vector<std::uint32_t>;
using Names = std::vector<std::string>;

struct Outcome {
    bool passed;
    Ids ids;
    Names names;
    std::string texts;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One sound measurement, parameter, axis and map, made afresh for each row so that rows do not meet.
struct Objects {
    KvParameter parameter;
    KvOnline online;
    KvAxis axis;
    KvMap map;
};

class InstrCheck : public TypesTest {
protected:
    KvBase uchar, floating;
    KvConversion table;
    int made = 0;

    void SetUp() override {
        TypesTest::SetUp();
        uchar = Builtin("unsigned char");
        floating = Builtin("float");
        table = Make<KvConversion>(KvVorl::conversion, "CV");
        table.SetKind(KvVorl::interpolationTable);
        KvIntRealTable rows = table.GetIntRealTable();
        rows.Add(0, 0);
        rows.Add(255, 25.5);
        recorder.Clear();
    }

    Objects Fresh() {
        const std::string n = std::to_string(made++);
        Objects o;
        o.parameter = Instr<KvParameter>(KvVorl::parameter, "P" + n, KvVorl::mappingSchemeParameter);
        o.online = Instr<KvOnline>(KvVorl::online, "O" + n, KvVorl::mappingSchemeOnline);
        o.axis = Instr<KvAxis>(KvVorl::axis, "A" + n, KvVorl::mappingSchemeAxis);
        o.axis.SetAxisSize(4);
        o.map = Instr<KvMap>(KvVorl::kv_map, "M" + n, KvVorl::mappingSchemeMap);
        o.map.SetXAxis(o.axis);
        return o;
    }

    KvMappingScheme Scheme(JbSymbol kind, const char* name) {
        return KvMappingScheme(manager.GetJbManager().Entity({kind, S(name)}), true);
    }
    template <class T> T NewScheme(JbSymbol kind, const std::string& name) { return Make<T>(kind, name); }
    /// An entity of element type unsigned char, with the standard scheme of its kind and the table conversion.
    template <class T> T Instr(JbSymbol kind, const std::string& name, JbSymbol schemeKind) {
        T entity = Make<T>(kind, name);
        entity.SetElemType(uchar);
        entity.SetMappingScheme(Scheme(schemeKind, "1"));
        entity.SetConversion(table);
        return entity;
    }

    Outcome Run(KvEntity& entity, std::int32_t level = kvCheckBasic | kvCheckLimits, bool repair = false) {
        recorder.Clear();
        KvINames names;
        KvICheckOptions options;
        options.SetRepair(repair);
        Outcome out{entity.ImplCheck(level, names, options, "E"), recorder.Ids(), {}, recorder.All()};
        for (std::uint32_t i = 0; i < names.Size(); ++i)
            out.names.push_back(names.Get(i).Str());
        return out;
    }

    static std::string Printed(const KvRoot& entity) {
        std::string out;
        KvTransaction::Print(entity, out, false);
        return out;
    }
};

// A row breaks one thing of a fresh set and names the entity to check.
struct Row {
    const char* what;
    std::function<KvEntity&(Objects&)> breakIt;
    std::int32_t level;
    Ids ids;
    Names names;
    const char* text = ""; // a piece of the report
};

class Rows : public InstrCheck {
protected:
    // Runs each row with every finding accepted, then refused: an accepted finding never fails the check, a
    // refused one always does, and a check without repair leaves the entity as it was.
    void RunAll(const std::vector<Row>& rows, bool refusedFails = true) {
        for (const Row& row : rows) {
            Objects o = Fresh();
            KvEntity& entity = row.breakIt(o);
            const std::string before = Printed(entity);
            const Outcome out = Run(entity, row.level);
            EXPECT_EQ(out.ids, row.ids) << row.what << "\n" << out.texts;
            EXPECT_EQ(out.names, row.names) << row.what << "\n" << out.texts;
            EXPECT_TRUE(Contains(out.texts, row.text)) << row.what << "\n" << out.texts;
            EXPECT_EQ(Printed(entity), before) << row.what << ": a check without repair changed the entity";
            recorder.answer = jbError;
            const Outcome refused = Run(entity, row.level);
            recorder.answer = jbInformation;
            if (refusedFails) {
                EXPECT_EQ(refused.passed, row.ids.empty()) << row.what << "\n" << refused.texts;
            }
        }
    }
};

constexpr std::int32_t basic = kvCheckBasic, limits = kvCheckLimits, both = kvCheckBasic | kvCheckLimits;

TEST_F(InstrCheck, TheSoundObjectsPass) {
    Objects o = Fresh();
    for (KvEntity* entity : std::vector<KvEntity*>{&o.parameter, &o.online, &o.axis, &o.map}) {
        for (std::int32_t level : {basic, both, both | kvCheckReferrers}) {
            const Outcome out = Run(*entity, level);
            EXPECT_TRUE(out.passed) << entity->GetRepName() << "\n" << out.texts;
            EXPECT_EQ(out.ids, Ids{}) << entity->GetRepName() << "\n" << out.texts;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Instrumentation entities

TEST_F(Rows, InstrumentationRules) {
    RunAll({
        {"a lib bit with an element type",
         [&](Objects& o) -> KvEntity& {
             o.parameter.SetMappingScheme(Scheme(KvVorl::mappingSchemeParameter, "4"));
             return o.parameter;
         },
         basic,
         {Msg::LibBitWithElemType},
         {"elemType"},
         "is a lib bit"},
        {"a lib bit without an element type needs no type",
         [&](Objects& o) -> KvEntity& {
             o.parameter.SetMappingScheme(Scheme(KvVorl::mappingSchemeParameter, "4"));
             o.parameter.SetElemType(KvBase());
             return o.parameter;
         },
         basic,
         {},
         {}},
        {"no type",
         [&](Objects& o) -> KvEntity& {
             o.online.SetElemType(KvBase());
             return o.online;
         },
         basic,
         {Msg::NoTypeOrElemType},
         {"type", "elemType"},
         "E has not a type or element type"},
        {"an axis of arrays",
         [&](Objects& o) -> KvEntity& {
             KvBase array = CBase("ARR" + std::to_string(made));
             array.SetTypedef(true);
             array.SetType(uchar);
             array.GetArraySize().AddInteger(3);
             o.axis.SetElemType(array);
             return o.axis;
         },
         basic,
         {Msg::ElemTypeWithArray},
         {"elemType"}},
        {"a parameter may have an element type of arrays",
         [&](Objects& o) -> KvEntity& {
             KvBase array = CBase("ARR" + std::to_string(made));
             array.SetTypedef(true);
             array.SetType(uchar);
             array.GetArraySize().AddInteger(3);
             o.parameter.SetElemType(array);
             return o.parameter;
         },
         basic,
         {},
         {}},
        {"reversed limits",
         [&](Objects& o) -> KvEntity& {
             o.parameter.SetLowerLimit(10.0);
             o.parameter.SetUpperLimit(5.0);
             return o.parameter;
         },
         // The conversion reports the internal limits it derives, reversed as well.
         limits,
         {Msg::BoundsReversed, Msg::LimitsReversed},
         {"lowerLimit", "upperLimit"},
         "E: lower limit 10 is higher than upper limit 5 (physical values)"},
        {"limits without a conversion: the identity serves them",
         [&](Objects& o) -> KvEntity& {
             o.parameter.SetConversion(KvConversion());
             o.parameter.SetLowerLimit(0.0);
             o.parameter.SetUpperLimit(10.0);
             return o.parameter;
         },
         limits,
         {},
         {}},
        {"limits reversed only at level 2",
         [&](Objects& o) -> KvEntity& {
             o.parameter.SetLowerLimit(10.0);
             o.parameter.SetUpperLimit(5.0);
             return o.parameter;
         },
         basic,
         {},
         {}},
    });
}

class StringConversions : public InstrCheck {
protected:
    void SetUp() override {
        InstrCheck::SetUp();
        KvProjectSettings settings;
        ASSERT_TRUE(manager.GetProjectSettings(settings));
        settings.SetStringConversionForParameter(true);
    }
    KvConversion Strings(const std::string& name, JbSymbol kind) {
        KvConversion c = Make<KvConversion>(KvVorl::conversion, name);
        c.SetKind(kind);
        c.GetIntStringTable().Add(1, 1, "on");
        return c;
    }
    static std::uint32_t Count(const Ids& ids, std::uint32_t id) {
        return static_cast<std::uint32_t>(std::count(ids.begin(), ids.end(), id));
    }
};

// The conversion's own report of the limits it cannot convert (1201) comes first; the conversion then counts as
// unusable, named twice.
TEST_F(StringConversions, LimitsNeedAConversionOfPhysicalValues) {
    KvConversion strings = Strings("STR", KvVorl::stringRange);
    Objects o = Fresh();
    o.parameter.SetConversion(strings);
    o.parameter.SetLowerLimit(0.0);
    Outcome out = Run(o.parameter, limits);
    EXPECT_EQ(Count(out.ids, Msg::LimitsNotConvertible), 1u) << out.texts;
    EXPECT_EQ(out.names, (Names{"lowerLimit", "conversion", "conversion"}));
    EXPECT_TRUE(Contains(out.texts, o.parameter.GetRepName() +
                                        " (physical) lower and upper limits are not possible because " +
                                        strings.GetRepName() + " can not be used"))
        << out.texts;

    o.parameter.SetUpperLimit(1.0);
    out = Run(o.parameter, limits);
    EXPECT_EQ(Count(out.ids, Msg::LimitsNotConvertible), 2u) << out.texts;
    EXPECT_EQ(out.names, (Names{"lowerLimit", "upperLimit", "conversion", "conversion"}));
}

TEST_F(StringConversions, WithoutLimitsAStringConversionServes) {
    Objects o = Fresh();
    o.parameter.SetConversion(Strings("STR", KvVorl::stringRange));
    recorder.answer = jbError;
    const Outcome out = Run(o.parameter, limits);
    EXPECT_TRUE(out.passed) << out.texts;
    EXPECT_EQ(out.ids, Ids{}) << out.texts;
}

TEST_F(InstrCheck, AFailedTypeRuleEndsTheCheck) {
    Objects o = Fresh();
    o.parameter.SetElemType(KvBase());
    o.parameter.SetLowerLimit(10.0);
    o.parameter.SetUpperLimit(5.0);
    recorder.answer = jbError;
    const Outcome out = Run(o.parameter, both);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.ids, Ids{Msg::NoTypeOrElemType}) << "no level-2 rule after a refused type finding\n" << out.texts;
}

// The type gives the conversion, unit and format already: the own copies are redundant.
TEST_F(InstrCheck, ARepeatedReferenceIsReportedAndRemovedOnRepair) {
    KvNumberType number = Make<KvNumberType>(KvVorl::numberType, "N");
    number.SetType(uchar);
    number.SetConversion(table);
    KvPhysUnit unit = Make<KvPhysUnit>(KvVorl::physUnit, "rpm");
    KvNumFormat format = Make<KvNumFormat>(KvVorl::numFormat, "%8.2f");
    number.SetPhysUnit(unit);
    number.SetNumFormat(format);
    Objects o = Fresh();
    o.online.SetElemType(number);
    o.online.SetPhysUnit(unit);
    o.online.SetNumFormat(format);
    const std::string before = Printed(o.online);

    recorder.answer = jbError;
    Outcome out = Run(o.online, limits);
    EXPECT_EQ(out.ids, (Ids{Msg::RedundantReference, Msg::RedundantReference, Msg::RedundantReference})) << out.texts;
    EXPECT_TRUE(out.passed) << "the warning never fails the check";
    EXPECT_TRUE(Contains(out.texts, o.online.GetRepName() + " has attribute " + table.GetRepName() +
                                        " which is the same than the inherited one \n"))
        << out.texts;
    EXPECT_EQ(Printed(o.online), before);

    recorder.answer = jbInformation;
    out = Run(o.online, limits, true);
    EXPECT_EQ(out.ids.size(), 3u) << out.texts;
    EXPECT_TRUE(Contains(out.texts, "inherited one -> attribute removed, reusing inherited one!")) << out.texts;
    KvConversion own, semantic;
    EXPECT_FALSE(o.online.GetConversion(own));
    ASSERT_TRUE(o.online.GetSemConversion(semantic));
    EXPECT_EQ(semantic, table);
    KvPhysUnit semanticUnit;
    ASSERT_TRUE(o.online.GetSemPhysUnit(semanticUnit));
    EXPECT_EQ(semanticUnit, unit);

    const std::string repaired = Printed(o.online);
    out = Run(o.online, limits, true);
    EXPECT_EQ(out.ids, Ids{}) << out.texts;
    EXPECT_EQ(Printed(o.online), repaired) << "a second repair changes nothing";
}

TEST_F(InstrCheck, AReferenceOtherThanTheInheritedOneStays) {
    KvNumberType number = Make<KvNumberType>(KvVorl::numberType, "N");
    number.SetType(uchar);
    KvConversion other = Make<KvConversion>(KvVorl::conversion, "OTHER");
    number.SetConversion(other);
    Objects o = Fresh();
    o.online.SetElemType(number);
    const Outcome out = Run(o.online, limits, true);
    EXPECT_EQ(out.ids, Ids{}) << out.texts;
    KvConversion own;
    EXPECT_TRUE(o.online.GetConversion(own));
}

TEST_F(StringConversions, TheFormatMustFitTheConversion) {
    KvConversion mask = Strings("MASK", KvVorl::stringMask);
    KvNumFormat integer = Make<KvNumFormat>(KvVorl::numFormat, "%d");
    KvNumFormat text = Make<KvNumFormat>(KvVorl::numFormat, "%s");
    struct Case {
        const char* what;
        KvConversion conversion;
        KvNumFormat format;
        bool fits;
    };
    const Case cases[] = {
        {"a string mask printed as a number", mask, integer, false},
        {"a string mask printed as a text", mask, text, true},
        {"a table printed as a text", table, text, false},
        {"a table printed as a number", table, integer, true},
    };
    for (const Case& c : cases) {
        Objects o = Fresh();
        o.parameter.SetConversion(c.conversion);
        o.parameter.SetNumFormat(c.format);
        const KvNumFormat::FormatType type =
            c.format == integer ? KvNumFormat::FormatInteger : KvNumFormat::FormatString;
        recorder.Clear();
        EXPECT_TRUE(o.parameter.ImplCheckConvFormat(type)) << c.what << ": an accepted misfit answers true";
        EXPECT_EQ(recorder.Ids(), c.fits ? Ids{} : Ids{Msg::ConversionFormatMismatch}) << c.what;
        if (!c.fits) {
            const std::string expected = c.conversion.GetKind().Str() + " '" + c.conversion.GetRepName() + "' in " +
                                         KvNavigator(o.parameter).GetRepName() + " does not fit to " +
                                         c.format.GetRepName();
            EXPECT_TRUE(Contains(recorder.All(), expected)) << c.what << "\n" << recorder.All();
        }
        recorder.answer = jbError;
        const Outcome out = Run(o.parameter, limits);
        recorder.answer = jbInformation;
        EXPECT_EQ(out.passed, c.fits) << c.what << "\n" << out.texts;
        if (!c.fits) {
            EXPECT_EQ(out.names, (Names{"numFormat", "conversion"})) << c.what;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Number formats and units

TEST_F(StringConversions, AFormatChecksItsTextAndOnRequestItsUsers) {
    KvConversion mask = Strings("MASK", KvVorl::stringMask);
    KvNumFormat integer = Make<KvNumFormat>(KvVorl::numFormat, "%d");
    Objects o = Fresh();
    o.parameter.SetConversion(mask);
    o.parameter.SetNumFormat(integer);

    Outcome out = Run(integer, basic);
    EXPECT_EQ(out.ids, Ids{}) << "level 1 tests the text alone\n" << out.texts;
    recorder.answer = jbError;
    out = Run(integer, kvCheckDependents);
    EXPECT_EQ(out.ids, Ids{Msg::ConversionFormatMismatch}) << out.texts;
    EXPECT_FALSE(out.passed);

    KvNumFormat broken = Make<KvNumFormat>(KvVorl::numFormat, "%q");
    o.parameter.SetNumFormat(broken);
    recorder.answer = jbInformation;
    out = Run(broken, kvCheckDependents);
    EXPECT_EQ(out.ids, Ids{}) << "level 4 alone reads the text silently; an unknown type tests no user\n" << out.texts;
    recorder.answer = jbError;
    out = Run(broken, basic);
    EXPECT_FALSE(out.ids.empty()) << out.texts;
    EXPECT_FALSE(out.passed);
}

TEST_F(InstrCheck, AUnitKeepsTheRulesOfEveryEntity) {
    KvPhysUnit unit = Make<KvPhysUnit>(KvVorl::physUnit, "rpm");
    KvINames names;
    KvICheckOptions options;
    EXPECT_TRUE(unit.ImplCheck(both, names, options, ""));
    EXPECT_EQ(recorder.Ids(), Ids{});
}

} // namespace
} // namespace vorltest
