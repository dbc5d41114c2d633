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

using Outcome = CheckOutcome;

// An empty part is found in any text, so a row that leaves its `text` empty asks nothing of the
// report.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// One sound measurement, parameter, axis and map, made afresh for each row so that rows do not meet.
struct Objects {
    KvParameter parameter;
    KvOnline online;
    KvAxis axis;
    KvMap map;
};

// Holds what the objects share: an integer and a real element type, a table conversion and a
// memory region. The tests change the objects that Fresh makes and leave these shared entities
// alone, because the other objects of the same test refer to them.
class InstrCheck : public TypesTest {
protected:
    KvBase uchar, floating;
    KvConversion table;
    KvMemRegion ram;
    // Counts up with each Fresh and is used in entity names to keep them apart. After Fresh it is
    // one ahead of the number in the set's own names, and rows append it to the names of extra
    // entities, which stay unique because each row begins with a new set.
    int made = 0;

    // The base class must set up first, since the entities are made in its project. The recorder
    // is cleared at the end so that a test starts without reports from the setup.
    void SetUp() override {
        TypesTest::SetUp();
        uchar = Builtin("unsigned char");
        floating = Builtin("float");
        table = Make<KvConversion>(KvVorl::conversion, "CV");
        table.SetKind(KvVorl::interpolationTable);
        KvIntRealTable rows = table.GetIntRealTable();
        rows.Add(0, 0);
        // With 0 at 0 and 25.5 at 255 the table interpolates a factor of 0.1: a physical limit of
        // 10 is the internal value 100. This also spans the whole range of the unsigned char.
        rows.Add(255, 25.5);
        ram = Make<KvMemRegion>(KvVorl::memRegion, "RAM");
        ram.SetRegionType(KvVorl::ramData);
        recorder.Clear();
    }

    // Makes a complete set under new names. The axis is made before the map because the map takes
    // it as its first axis, so each axis starts with exactly one map that uses it; the rules on
    // shared axes count from there.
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

    // Fetches a scheme by kind and name. The tests use it for the project's standard schemes, and
    // pass the kind of another class on purpose to get a scheme that does not fit.
    KvMappingScheme Scheme(JbSymbol kind, const char* name) {
        return KvMappingScheme(manager.GetJbManager().Entity({kind, S(name)}), true);
    }
    template <class T> T NewScheme(JbSymbol kind, const std::string& name) { return Make<T>(kind, name); }
    /// An entity of element type unsigned char in RAM, with the standard scheme of its kind and the table
    /// conversion.
    template <class T> T Instr(JbSymbol kind, const std::string& name, JbSymbol schemeKind) {
        // T has to offer all the setters below. Filling in every one keeps the rules on types,
        // schemes and conversions quiet until a row breaks one of them.
        T entity = Make<T>(kind, name);
        entity.SetElemType(uchar);
        entity.SetMemoryRegion(ram);
        entity.SetMappingScheme(Scheme(schemeKind, "1"));
        entity.SetConversion(table);
        return entity;
    }

    // Calls ImplCheck directly, so the C++ class of the object decides which rules run; the choice
    // by kind that CheckVirtual makes is tested separately. The label "E" is fixed and is what the
    // expected texts start with. Without a level the basic and the limit rules both run.
    Outcome Run(KvEntity& entity, std::int32_t level = kvCheckBasic | kvCheckLimits, bool repair = false) {
        return Checked(recorder,
                       [&](KvINames& blamed) { return entity.ImplCheck(level, blamed, KvICheckOptions(repair), "E"); });
    }

    // Turns the entity into text, so that two states of it can be compared as strings.
    static std::string Printed(const KvRoot& entity) {
        std::string out;
        KvTransaction::Print(entity, out, false);
        return out;
    }
};

// A row breaks one thing of a fresh set and names the entity to check.
struct Row {
    const char* what;
    // Returns a reference into the set it was given, so that set must live as long as the entity
    // is used. The entity returned need not be the one that was changed.
    std::function<KvEntity&(Objects&)> breakIt;
    std::int32_t level;
    Ids ids;
    // The attributes blamed when the finding is accepted, in order and with repeats. Some rules
    // blame an attribute at once and others only when refused, so a row may have ids and no names.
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
            // Taken after the row's change, so a difference later can only come from the check.
            const std::string before = Printed(entity);
            const Outcome out = Run(entity, row.level);
            EXPECT_EQ(out.ids, row.ids) << row.what << "\n" << out.texts;
            EXPECT_EQ(out.names, row.names) << row.what << "\n" << out.texts;
            EXPECT_TRUE(Contains(out.texts, row.text)) << row.what << "\n" << out.texts;
            EXPECT_EQ(Printed(entity), before) << row.what << ": a check without repair changed the entity";
            // The answer is turned to refusal for one run and back before the next row, whose
            // first run needs findings to be accepted.
            recorder.answer = jbError;
            const Outcome refused = Run(entity, row.level);
            recorder.answer = jbInformation;
            // Only the answer is compared for the refused run: a refused finding may end the check
            // early, so its ids can be fewer than those of the row. A caller can leave this
            // comparison out.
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
        // The three levels bring in the rules on references between the objects as well. A finding
        // here would also turn up in the rows of the tables and blur what they show.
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
             // The scheme "4" makes the parameter a lib bit, while the element type that Instr has
             // set is still there.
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
             // Outside a lib bit a missing element type is a finding of its own; here neither rule
             // may speak.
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
             // A typedef of three unsigned chars. As an element type it makes each element of the
             // axis an array, which an axis does not allow.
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
        {"an axis array without type has no element to test",
         [&](Objects& o) -> KvEntity& {
             o.axis.SetElemType(KvBase());
             o.axis.SetConversion(KvConversion());
             // The entity is an array itself but has no element type. The missing type is the only
             // finding; the rule on element types that are arrays has nothing to look at.
             o.axis.GetArraySize().AddInteger(2);
             return o.axis;
         },
         basic,
         {Msg::NoTypeOrElemType},
         {"type", "elemType"}},
        {"a parameter may have an element type of arrays",
         [&](Objects& o) -> KvEntity& {
             KvBase array = CBase("ARR" + std::to_string(made));
             array.SetTypedef(true);
             array.SetType(uchar);
             array.GetArraySize().AddInteger(3);
             // The same kind of element type as in the axis row, accepted here because the array
             // rule does not apply to a parameter.
             o.parameter.SetElemType(array);
             return o.parameter;
         },
         basic,
         {},
         {}},
        {"reversed limits",
         [&](Objects& o) -> KvEntity& {
             // Through the table the limits 10 and 5 become the internal values 100 and 50, still
             // reversed. Hence there are two findings, first the one from the conversion and then
             // the parameter's own.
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
             // Without a conversion the limits 0 and 10 stand for themselves, and both fit an
             // unsigned char.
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
             // The same limits as in the reversed row, checked at the basic level, where no limit
             // is looked at.
             o.parameter.SetLowerLimit(10.0);
             o.parameter.SetUpperLimit(5.0);
             return o.parameter;
         },
         basic,
         {},
         {}},
    });
}

// Turns on the project setting for string conversions of parameters, which the tests below need
// because they give their parameters such a conversion.
class StringConversions : public InstrCheck {
protected:
    void SetUp() override {
        InstrCheck::SetUp();
        KvProjectSettings settings;
        ASSERT_TRUE(manager.GetProjectSettings(settings));
        settings.SetStringConversionForParameter(true);
    }
    // One row is enough, as the tests are about the kind of the conversion and not about the texts
    // in it.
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
    // Only the lower limit is set, so there is one report and only that limit is blamed.
    o.parameter.SetLowerLimit(0.0);
    Outcome out = Run(o.parameter, limits);
    EXPECT_EQ(Count(out.ids, Msg::LimitsNotConvertible), 1u) << out.texts;
    EXPECT_EQ(out.names, (Names{"lowerLimit", "conversion", "conversion"}));
    EXPECT_TRUE(Contains(out.texts, o.parameter.GetRepName() +
                                        " (physical) lower and upper limits are not possible because " +
                                        strings.GetRepName() + " can not be used"))
        << out.texts;

    // The second limit adds a report and a name of its own, while the conversion is still named
    // twice: it is blamed once per rule and not once per limit.
    o.parameter.SetUpperLimit(1.0);
    out = Run(o.parameter, limits);
    EXPECT_EQ(Count(out.ids, Msg::LimitsNotConvertible), 2u) << out.texts;
    EXPECT_EQ(out.names, (Names{"lowerLimit", "upperLimit", "conversion", "conversion"}));
}

TEST_F(StringConversions, WithoutLimitsAStringConversionServes) {
    Objects o = Fresh();
    o.parameter.SetConversion(Strings("STR", KvVorl::stringRange));
    // With refusal set, any finding at all would fail the check, so passing shows that the string
    // conversion itself is no fault.
    recorder.answer = jbError;
    const Outcome out = Run(o.parameter, limits);
    EXPECT_TRUE(out.passed) << out.texts;
    EXPECT_EQ(out.ids, Ids{}) << out.texts;
}

// Limits that leave one row of a table are converted by that row: nothing to report.
TEST_F(InstrCheck, LimitsThatLeaveOneTableRowAreConverted) {
    for (JbSymbol kind : {KvVorl::discreteTable, KvVorl::interpolationTable}) {
        KvConversion narrow = Make<KvConversion>(KvVorl::conversion, "N" + kind.Str());
        narrow.SetKind(kind);
        KvIntRealTable rows = narrow.GetIntRealTable();
        for (auto [internal, physical] : {std::pair{0.0, 0.0}, {10.0, 100.0}, {20.0, 200.0}})
            rows.Add(internal, physical);
        Objects o = Fresh();
        o.parameter.SetConversion(narrow);
        const bool discrete = kind == KvVorl::discreteTable;
        // The discrete table has the physical values 0, 100 and 200, and 40 to 160 leaves only
        // 100. The interpolation table covers everything in between as well, so its limits must
        // both be 100 to leave a single point.
        o.parameter.SetLowerLimit(discrete ? 40.0 : 100.0);
        o.parameter.SetUpperLimit(discrete ? 160.0 : 100.0);
        const Outcome out = Run(o.parameter, limits);
        EXPECT_TRUE(out.passed) << kind.Str() << "\n" << out.texts;
        EXPECT_EQ(out.ids, Ids{}) << kind.Str() << "\n" << out.texts;
    }
}

TEST_F(InstrCheck, AFailedTypeRuleEndsTheCheck) {
    Objects o = Fresh();
    o.parameter.SetElemType(KvBase());
    // These reversed limits would draw two more findings at the limit level, which makes it
    // visible that the check has stopped before it.
    o.parameter.SetLowerLimit(10.0);
    o.parameter.SetUpperLimit(5.0);
    recorder.answer = jbError;
    const Outcome out = Run(o.parameter, both);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.ids, Ids{Msg::NoTypeOrElemType}) << "no level-2 rule after a refused type finding\n" << out.texts;
}

// The type gives the conversion, unit and format already: the own copies are redundant.
TEST_F(InstrCheck, ARepeatedReferenceIsReportedAndRemovedOnRepair) {
    // The number type carries the conversion, unit and format that the measurement also has. The
    // conversion needs no line below, because Instr has already given the measurement the same
    // table.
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

    // Even a refused report leaves the answer true here, unlike most rules in the tables, so the
    // test expects three reports and a passed check.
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
    // The measurement's own reference is gone, yet the semantic getter still finds the table
    // through the element type: the repair must not change what the measurement means.
    EXPECT_FALSE(o.online.GetConversion(own));
    ASSERT_TRUE(o.online.GetSemConversion(semantic));
    EXPECT_EQ(semantic, table);
    KvPhysUnit semanticUnit;
    ASSERT_TRUE(o.online.GetSemPhysUnit(semanticUnit));
    EXPECT_EQ(semanticUnit, unit);

    const std::string repaired = Printed(o.online);
    // The repaired measurement has nothing left to remove, so a further repair reports nothing and
    // leaves the same text.
    out = Run(o.online, limits, true);
    EXPECT_EQ(out.ids, Ids{}) << out.texts;
    EXPECT_EQ(Printed(o.online), repaired) << "a second repair changes nothing";
}

// In a tuning session a measurement's conversion may not be changed: the repair only reports.
TEST_F(InstrCheck, ARepeatedReferenceThatMayNotBeChangedStays) {
    KvNumberType number = Make<KvNumberType>(KvVorl::numberType, "N");
    number.SetType(uchar);
    number.SetConversion(table);
    Objects o = Fresh();
    o.online.SetElemType(number);
    KvProjectSettings settings;
    ASSERT_TRUE(manager.GetProjectSettings(settings));
    settings.SetTuningSession(true);
    // Confirms the premise first. If the conversion could be written in this session, the
    // expectations below would be testing something else.
    ASSERT_TRUE(o.online.ReadOnly(KvVorl::conversion));
    // Repair is requested, but the report must lack the note on the removal and the reference must
    // still be there afterwards.
    const Outcome out = Run(o.online, limits, true);
    EXPECT_EQ(out.ids, Ids{Msg::RedundantReference}) << out.texts;
    EXPECT_FALSE(Contains(out.texts, "attribute removed")) << out.texts;
    KvConversion own;
    EXPECT_TRUE(o.online.GetConversion(own));
}

// The inherited reference is the first one along the chains: the definition's chain, each entity before the links
// that leave it, then the element type's chain. The check through the dispatch, which walks a chain without
// branches first, finds the same.
TEST_F(InstrCheck, TheInheritedReferenceIsTheFirstAlongTheChains) {
    // Shows which link won. The measurement's own conversion is always the table, so a case is
    // redundant when the first inherited conversion is the table, and not when it is this one.
    KvConversion other = Make<KvConversion>(KvVorl::conversion, "CV2");
    other.SetKind(KvVorl::interpolationTable);
    // An empty conversion gives a number type that has none, which lets a chain run through it to
    // the next type.
    auto number = [&](const std::string& name, const KvConversion& conversion) {
        KvNumberType type = Make<KvNumberType>(KvVorl::numberType, name);
        type.SetType(uchar);
        if (conversion.GetEntityPtr())
            type.SetConversion(conversion);
        return type;
    };
    struct Case {
        const char* what;
        std::function<void(Objects&)> arrange;
        bool redundant;
    };
    const Case cases[] = {
        {"the definition's own",
         [&](Objects& o) {
             // The second set supplies the definition. Its measurement has the table conversion
             // from the start, so the two are already equal.
             KvOnline definition = Fresh().online;
             o.online.SetInstanceOf(definition);
         },
         true},
        {"the definition's, before the element type's",
         [&](Objects& o) {
             KvOnline definition = Fresh().online;
             // The definition comes first and has the other conversion. If the element type were
             // asked first, its table would make the reference look redundant.
             definition.SetConversion(other);
             o.online.SetInstanceOf(definition);
             o.online.SetElemType(number("N1", table));
         },
         false},
        {"the element type's, where the definition's chain has none",
         [&](Objects& o) {
             KvOnline definition = Fresh().online;
             // Takes the definition's conversion away; its element type has none either, so the
             // search goes on to the measurement's own element type.
             definition.RemoveValues(KvVorl::conversion);
             o.online.SetInstanceOf(definition);
             o.online.SetElemType(number("N2", table));
         },
         true},
        {"the definition's element type's, before the own element type's",
         [&](Objects& o) {
             KvOnline definition = Fresh().online;
             definition.RemoveValues(KvVorl::conversion);
             // The definition has no conversion, but its element type does. That link belongs to
             // the definition's chain and therefore comes before the measurement's own element
             // type, which has the table.
             definition.SetElemType(number("N3", other));
             o.online.SetInstanceOf(definition);
             o.online.SetElemType(number("N4", table));
         },
         false},
        {"the definition's element type's, where the definition has none",
         [&](Objects& o) {
             KvOnline definition = Fresh().online;
             definition.RemoveValues(KvVorl::conversion);
             // The case before with the conversions exchanged: now the table is found first and
             // the reference is redundant.
             definition.SetElemType(number("N5", table));
             o.online.SetInstanceOf(definition);
             o.online.SetElemType(number("N6", other));
         },
         true},
        {"the element type's type's, along a chain without branches",
         [&](Objects& o) {
             KvNumberType inner = number("N7", table);
             // The outer type has no conversion, so the table is found one link further on, at the
             // inner type.
             KvNumberType outer = number("N8", KvConversion());
             outer.SetType(inner);
             o.online.SetElemType(outer);
         },
         true},
        {"the element type's, before its type's, along a chain without branches",
         [&](Objects& o) {
             KvNumberType inner = number("N9", table);
             // The outer type's own conversion hides the table of the inner type.
             KvNumberType outer = number("N10", other);
             outer.SetType(inner);
             o.online.SetElemType(outer);
         },
         false},
    };
    auto redundant = [](const Outcome& out) {
        return std::count(out.ids.begin(), out.ids.end(), Msg::RedundantReference) > 0;
    };
    for (const Case& row : cases) {
        Objects o = Fresh();
        row.arrange(o);
        const Outcome out = Run(o.online, limits);
        EXPECT_EQ(redundant(out), row.redundant) << row.what << "\n" << out.texts;
        // The second run goes through CheckVirtual, which may search differently, and it has to
        // come to the same result as the direct call.
        const Outcome dispatched = Checked(recorder, [&](KvINames& blamed) {
            return o.online.CheckVirtual(limits, blamed, KvICheckOptions(), std::string());
        });
        EXPECT_EQ(redundant(dispatched), row.redundant) << row.what << ", through the dispatch\n" << dispatched.texts;
    }
}

TEST_F(InstrCheck, AReferenceOtherThanTheInheritedOneStays) {
    KvNumberType number = Make<KvNumberType>(KvVorl::numberType, "N");
    number.SetType(uchar);
    KvConversion other = Make<KvConversion>(KvVorl::conversion, "OTHER");
    number.SetConversion(other);
    Objects o = Fresh();
    o.online.SetElemType(number);
    // Repair is on, so a comparison that looked only for the presence of an inherited conversion
    // would remove the measurement's own one here.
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
        // ImplCheckConvFormat is told the type of the format and does not have to read it, so the
        // test derives it from which of the two formats the case uses.
        const KvNumFormat::FormatType type =
            c.format == integer ? KvNumFormat::FormatInteger : KvNumFormat::FormatString;
        // The next call goes straight to the entity without the helper used by Run, so the
        // recorder has to be emptied here.
        recorder.Clear();
        EXPECT_TRUE(o.parameter.ImplCheckConvFormat(type)) << c.what << ": an accepted misfit answers true";
        EXPECT_EQ(recorder.Ids(), c.fits ? Ids{} : Ids{Msg::ConversionFormatMismatch}) << c.what;
        if (!c.fits) {
            const std::string expected = c.conversion.GetKind().Str() + " '" + c.conversion.GetRepName() + "' in " +
                                         KvNavigator(o.parameter).GetRepName() + " does not fit to " +
                                         c.format.GetRepName();
            EXPECT_TRUE(Contains(recorder.All(), expected)) << c.what << "\n" << recorder.All();
        }
        // The same pair once more through the whole check at the limit level, now refused: the
        // misfit has to fail it and blame the format and the conversion.
        recorder.answer = jbError;
        const Outcome out = Run(o.parameter, limits);
        recorder.answer = jbInformation;
        EXPECT_EQ(out.passed, c.fits) << c.what << "\n" << out.texts;
        if (!c.fits) {
            EXPECT_EQ(out.names, (Names{"numFormat", "conversion"})) << c.what;
        }
    }
}

// The check of an entity is chosen by its kind: each of these reaches its class's rules.
TEST_F(InstrCheck, TheDispatchReachesEachKindsRules) {
    Objects o = Fresh();
    o.parameter.SetMaxDelta(101);
    o.online.SetMappingScheme(KvMappingScheme());
    o.axis.RemoveValues(KvVorl::axisSize);
    // A separate map without any axis. The map of the set is not used because it lies over the
    // axis that has just lost its size.
    KvMap empty = Instr<KvMap>(KvVorl::kv_map, "EMPTY", KvVorl::mappingSchemeMap);
    KvNumFormat broken = Make<KvNumFormat>(KvVorl::numFormat, "%q");
    struct Case {
        // Storing the object as a plain KvEntity drops its C++ class, so only the kind of the
        // entity can lead the check to the right rules.
        KvEntity entity;
        std::uint32_t id;
    };
    const Case cases[] = {
        {o.parameter, Msg::PercentAbove100},
        {o.online, Msg::NoMappingScheme},
        {o.axis, Msg::NoAxisSize},
        {empty, Msg::NoAxis},
    };
    for (const Case& c : cases) {
        recorder.Clear();
        KvEntity entity = c.entity;
        KvINames names;
        KvICheckOptions options;
        entity.CheckVirtual(basic, names, options, "");
        const Ids ids = recorder.Ids();
        // Looks for the one expected id among all reports, since a broken object may draw others
        // besides.
        EXPECT_NE(std::find(ids.begin(), ids.end(), c.id), ids.end()) << entity.GetRepName() << "\n" << recorder.All();
    }
    recorder.Clear();
    // The broken format is tested apart from the table because the test asks only that the check
    // fails and does not fix an id for it.
    KvEntity format = broken;
    KvINames names;
    recorder.answer = jbError;
    EXPECT_FALSE(format.CheckVirtual(basic, names, KvICheckOptions(), "")) << recorder.All();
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
    // The format's text is sound; the finding comes from the parameter that uses it with a string
    // mask.
    out = Run(integer, kvCheckDependents);
    EXPECT_EQ(out.ids, Ids{Msg::ConversionFormatMismatch}) << out.texts;
    EXPECT_FALSE(out.passed);

    KvNumFormat broken = Make<KvNumFormat>(KvVorl::numFormat, "%q");
    // The parameter now uses the broken format, so there is a user that could be tested, and the
    // expectation below shows that it is left out.
    o.parameter.SetNumFormat(broken);
    recorder.answer = jbInformation;
    out = Run(broken, kvCheckDependents);
    EXPECT_EQ(out.ids, Ids{}) << "level 4 alone reads the text silently; an unknown type tests no user\n" << out.texts;
    recorder.answer = jbError;
    // The same format at the basic level, where its text is judged and the fault is reported.
    out = Run(broken, basic);
    EXPECT_FALSE(out.ids.empty()) << out.texts;
    EXPECT_FALSE(out.passed);
}

// The number types that use a format are tested before the instrumentation entities, whatever the order of their
// references.
TEST_F(StringConversions, AFormatTestsNumberTypesFirst) {
    KvConversion mask = Strings("MASK", KvVorl::stringMask);
    KvNumFormat integer = Make<KvNumFormat>(KvVorl::numFormat, "%d");
    Objects o = Fresh();
    o.parameter.SetConversion(mask);
    o.parameter.SetNumFormat(integer);
    // Made after the parameter has taken the format, so the order of the references is the
    // opposite of the order expected in the report.
    KvNumberType number = Make<KvNumberType>(KvVorl::numberType, "N");
    number.SetType(uchar);
    number.SetConversion(mask);
    number.SetNumFormat(integer);
    const Outcome out = Run(integer, kvCheckDependents);
    ASSERT_EQ(out.ids, (Ids{Msg::ConversionFormatMismatch, Msg::ConversionFormatMismatch})) << out.texts;
    const std::size_t typeAt = out.texts.find(" in " + number.GetRepName() + " does not fit");
    const std::size_t parameterAt = out.texts.find(" in " + KvNavigator(o.parameter).GetRepName() + " does not fit");
    // Both places must exist before they are compared: a text that is not found gives npos, the
    // largest value, which could satisfy the comparison by accident.
    ASSERT_NE(typeAt, std::string::npos) << out.texts;
    ASSERT_NE(parameterAt, std::string::npos) << out.texts;
    EXPECT_LT(typeAt, parameterAt) << out.texts;
}

// The increments and the change in percent come from the parameter's own values, else from its definition's chain,
// else from its element type's, whether the chain branches or not.
TEST_F(InstrCheck, ACalibratableEntityTakesItsIncrementsAlongItsTypeChain) {
    struct Case {
        const char* what;
        bool ownElemType;
        bool ownValues;
        Ids ids;
    };
    for (const Case& c : {Case{"the definition's, along a chain without branches",
                               false,
                               false,
                               {Msg::MustNotBeNegative, Msg::MustNotBeNegative, Msg::PercentAbove100}},
                          Case{"the definition's, before the own element type",
                               true,
                               false,
                               {Msg::MustNotBeNegative, Msg::MustNotBeNegative, Msg::PercentAbove100}},
                          Case{"the own, before the definition's", false, true, {}},
                          Case{"the own, with an element type of its own", true, true, {}}}) {
        Objects o = Fresh();
        KvParameter definition = Fresh().parameter;
        // Each value breaks a rule, two by being negative and one by being above 100, so the
        // findings show that the definition's values were read.
        definition.SetIncrement(-1.0);
        definition.SetIncrementFactor(-2.0);
        definition.SetMaxDelta(101);
        o.parameter.SetInstanceOf(definition);
        // Without an element type the link to the definition is the only one left, which makes the
        // chain one without branches. With it the chain forks.
        if (!c.ownElemType)
            o.parameter.RemoveValues(KvVorl::elemType);
        // Sound values of its own: if the check read the definition's instead, or as well, the
        // three findings would appear.
        if (c.ownValues) {
            o.parameter.SetIncrement(1.0);
            o.parameter.SetIncrementFactor(2.0);
            o.parameter.SetMaxDelta(50);
        }
        const Outcome out = Checked(recorder, [&](KvINames& names) {
            return o.parameter.CheckVirtual(kvCheckBasic, names, KvICheckOptions(), "E");
        });
        // Keeps only the ids of the rules in question, since a parameter without an element type
        // of its own may draw others that do not matter here.
        Ids found;
        for (std::uint32_t id : out.ids)
            if (id == Msg::MustNotBeNegative || id == Msg::PercentAbove100)
                found.push_back(id);
        EXPECT_EQ(found, c.ids) << c.what << "\n" << out.texts;
    }
}

TEST_F(InstrCheck, AUnitKeepsTheRulesOfEveryEntity) {
    KvPhysUnit unit = Make<KvPhysUnit>(KvVorl::physUnit, "rpm");
    KvINames names;
    KvICheckOptions options;
    // A unit with nothing but a name is complete, so both levels pass without a report.
    EXPECT_TRUE(unit.ImplCheck(both, names, options, ""));
    EXPECT_EQ(recorder.Ids(), Ids{});
}

// ---------------------------------------------------------------------------------------------------------------
// Calibratable entities, parameters and measurements

TEST_F(Rows, CalibratableRules) {
    // Turns a change to the parameter into the form a row needs. The change is captured by value
    // because the returned function is run later, after this call has ended.
    auto parameterWith = [](std::function<void(KvParameter&)> change) {
        return [change](Objects& o) -> KvEntity& {
            change(o.parameter);
            return o.parameter;
        };
    };
    RunAll({
        {"a change of 100 percent", parameterWith([](KvParameter& p) { p.SetMaxDelta(100); }), basic, {}, {}},
        {"a change of 101 percent",
         parameterWith([](KvParameter& p) { p.SetMaxDelta(101); }),
         basic,
         {Msg::PercentAbove100},
         {"maxDelta"},
         "E attribute maxDelta \"101\" is larger than 100"},
        {"a negative change",
         parameterWith([](KvParameter& p) { p.SetMaxDelta(-1); }),
         basic,
         {Msg::MustNotBeNegative},
         {"maxDelta"},
         "E attribute maxDelta \"-1\" must not be negative"},
        {"a negative increment factor",
         parameterWith([](KvParameter& p) { p.SetIncrementFactor(-2.0); }),
         basic,
         {Msg::MustNotBeNegative},
         {"incrementFactor"},
         "attribute incrementFactor \"-2\""},
        {"a fractional increment of an integer type",
         parameterWith([](KvParameter& p) { p.SetIncrement(0.5); }),
         limits,
         {Msg::NotIntegerValue},
         {"increment"},
         "E: attribute 'increment' <0.5> is not an integer value"},
        {"a fractional increment factor of an integer type",
         parameterWith([](KvParameter& p) { p.SetIncrementFactor(1.25); }),
         limits,
         {Msg::NotIntegerValue},
         {"incrementFactor"}},
        {"a fractional increment of a real type",
         parameterWith([&](KvParameter& p) {
             // The table conversion goes along with the integer type, so that 0.5 is judged
             // against the real type alone.
             p.SetElemType(floating);
             p.SetConversion(KvConversion());
             p.SetIncrement(0.5);
         }),
         limits,
         {},
         {}},
        {"a fractional increment without a type",
         parameterWith([](KvParameter& p) {
             // With no type the rule cannot know that a fraction is allowed, and it treats the
             // increment like that of an integer type.
             p.SetElemType(KvBase());
             p.SetConversion(KvConversion());
             p.SetIncrement(0.5);
         }),
         // Without a type the conversion has no range of internal values either.
         limits,
         {Msg::NoNumberType, Msg::NotIntegerValue},
         {"conversion", "conversion", "increment"}},
        // The conversion is built twice, silently over the whole range and then within the limits: each build
        // reads the range of a type without a size, and reports it.
        {"an element type without a size",
         parameterWith([&](KvParameter& p) {
             // The number type has neither a type nor a size, so no range of values can be derived
             // from it.
             p.SetElemType(Make<KvNumberType>(KvVorl::numberType, "Sizeless"));
             p.SetLowerLimit(0.0);
             p.SetUpperLimit(10.0);
         }),
         limits,
         {Msg::TypeWithoutSize, Msg::TypeWithoutSize, Msg::UpperBoundOutOfRange, Msg::TypeWithoutSize},
         {}},
        {"a negative fractional increment",
         parameterWith([](KvParameter& p) { p.SetIncrement(-0.5); }),
         both,
         {Msg::MustNotBeNegative, Msg::NotIntegerValue},
         {"increment", "increment"}},
        {"a fractional increment at level 1 only",
         parameterWith([](KvParameter& p) { p.SetIncrement(0.5); }),
         basic,
         {},
         {}},
        {"a parameter without a scheme",
         parameterWith([](KvParameter& p) { p.SetMappingScheme(KvMappingScheme()); }),
         basic,
         {Msg::NoMappingScheme},
         {},
         "E has no memory representation model"},
        {"a parameter with the scheme of a measurement",
         parameterWith([&](KvParameter& p) { p.SetMappingScheme(Scheme(KvVorl::mappingSchemeOnline, "1")); }),
         basic,
         {Msg::WrongMappingScheme},
         {},
         "E has incorrect "},
        {"a measurement with the scheme of a parameter",
         [&](Objects& o) -> KvEntity& {
             // The standard scheme of parameters on a measurement: the scheme exists and is sound,
             // but it is of the wrong kind.
             o.online.SetMappingScheme(Scheme(KvVorl::mappingSchemeParameter, "1"));
             return o.online;
         },
         basic,
         {Msg::WrongMappingScheme},
         {},
         " standard"},
        {"a measurement without a scheme",
         [&](Objects& o) -> KvEntity& {
             o.online.SetMappingScheme(KvMappingScheme());
             return o.online;
         },
         basic,
         {Msg::NoMappingScheme},
         {}},
    });
}

TEST_F(InstrCheck, ARefusedSchemeFindingNamesTheScheme) {
    Objects o = Fresh();
    o.parameter.SetMappingScheme(KvMappingScheme());
    o.online.SetMappingScheme(Scheme(KvVorl::mappingSchemeParameter, "1"));
    // The tables run these two faults accepted and see no name for them; refused, the same faults
    // blame the scheme.
    recorder.answer = jbError;
    for (KvEntity* entity : std::vector<KvEntity*>{&o.parameter, &o.online}) {
        const Outcome out = Run(*entity, basic);
        EXPECT_FALSE(out.passed);
        EXPECT_EQ(out.names, Names{"mappingScheme"}) << out.texts;
    }
}

// The scheme text names the kind and the display name, else the name.
TEST_F(InstrCheck, TheSchemeTextFallsBackToTheName) {
    // A scheme made with just a name. It is of the kind for measurements, so putting it on a
    // parameter draws the message whose text is tested.
    KvMappingSchemeOnline plain = Make<KvMappingSchemeOnline>(KvVorl::mappingSchemeOnline, "plain");
    Objects o = Fresh();
    o.parameter.SetMappingScheme(plain);
    const Outcome out = Run(o.parameter, basic);
    EXPECT_TRUE(Contains(out.texts, "E has incorrect " + plain.GetRepTypeName() + " plain\n")) << out.texts;
    // The standard scheme has a display name, so the message says "standard" and not its name "1".
    o.parameter.SetMappingScheme(Scheme(KvVorl::mappingSchemeOnline, "1"));
    EXPECT_TRUE(Contains(Run(o.parameter, basic).texts, "E has incorrect " + plain.GetRepTypeName() + " standard\n"));
}

TEST_F(InstrCheck, AParameterStopsAfterAFailedCalibratableCheckAMeasurementGoesOn) {
    Objects o = Fresh();
    o.parameter.SetMaxDelta(101);
    // A second fault that only a check which goes on would find. The parameter reports just the
    // percentage, while the measurement below reports both of its faults.
    o.parameter.SetMappingScheme(KvMappingScheme());
    o.online.SetElemType(KvBase());
    o.online.SetMappingScheme(KvMappingScheme());
    recorder.answer = jbError;
    Outcome out = Run(o.parameter, basic);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.ids, Ids{Msg::PercentAbove100}) << out.texts;
    out = Run(o.online, basic);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.ids, (Ids{Msg::NoTypeOrElemType, Msg::NoMappingScheme})) << out.texts;
}

// ---------------------------------------------------------------------------------------------------------------
// Axes

class AxisRows : public Rows {
protected:
    KvMappingSchemeAxis embedded;
    KvMemRegion region;

    // Adds a scheme that embeds its axis and a second memory region, and clears the recorder again
    // because these were made after the base class had done so.
    void SetUp() override {
        Rows::SetUp();
        embedded = Make<KvMappingSchemeAxis>(KvVorl::mappingSchemeAxis, "E");
        embedded.SetIsEmbedded(true);
        region = Make<KvMemRegion>(KvVorl::memRegion, "R");
        recorder.Clear();
    }
    // Builds a row that checks the axis whatever the change touches, so a row may alter the map or
    // the measurement and still judge the axis.
    static std::function<KvEntity&(Objects&)> AxisWith(std::function<void(Objects&)> change) {
        return [change](Objects& o) -> KvEntity& {
            change(o);
            return o.axis;
        };
    }
    /// A second map of the same set with `axis` in slot 0.
    KvMap OtherMap(const KvAxis& axis) {
        // The name uses the current count without raising it, so this may be called once per set.
        // Callers can drop the result: the map stays in the project, and its reference to the axis
        // is what counts.
        KvMap other = Instr<KvMap>(KvVorl::kv_map, "OM" + std::to_string(made), KvVorl::mappingSchemeMap);
        other.SetXAxis(axis);
        return other;
    }
};

TEST_F(AxisRows, Rules) {
    const std::int32_t referrers = kvCheckReferrers;
    RunAll({
        {"no size",
         AxisWith([](Objects& o) { o.axis.RemoveValues(KvVorl::axisSize); }),
         basic,
         {Msg::NoAxisSize},
         {"axisSize"},
         "E has no (or no valid) axis size"},
        {"the scheme of a map",
         AxisWith([&](Objects& o) { o.axis.SetMappingScheme(Scheme(KvVorl::mappingSchemeMap, "1")); }),
         basic,
         {Msg::WrongMappingScheme},
         {}},
        {"virtual, in memory and tunable",
         AxisWith([&](Objects& o) {
             // Two rules meet here. A virtual axis has no place in memory and must be untunable,
             // and each finding names isVirtual beside the attribute it conflicts with.
             o.axis.SetIsVirtual(true);
             o.axis.SetMemoryRegion(region);
         }),
         basic,
         {Msg::VirtualWithMemoryRegion, Msg::VirtualTunable},
         {"memoryRegion", "isVirtual", "untunable", "isVirtual"}},
        {"virtual and untunable",
         AxisWith([](Objects& o) {
             // Resolves both conflicts of the row above, by setting the axis untunable and taking
             // away the region that Instr gave it.
             o.axis.SetIsVirtual(true);
             o.axis.SetUntunable(true);
             o.axis.SetMemoryRegion(KvMemRegion());
         }),
         basic,
         {},
         {}},
        {"equidistant beyond its type",
         AxisWith([](Objects& o) {
             // The last of three points is 250 + 2 * 10 = 270, which is 0x10e and above the 0xff
             // of an unsigned char. The start fits, so there is one finding.
             o.axis.SetAxisSize(3);
             o.axis.SetEquidistantStart(250.0);
             o.axis.SetEquidistantShift(10.0);
         }),
         basic,
         {Msg::InitValueOutOfRange},
         {"equidistantStart", "equidistantShift"},
         "E: init value (0x10e) out of range of "},
        {"equidistant within its type",
         AxisWith([](Objects& o) {
             o.axis.SetAxisSize(3);
             // The last point is 235 + 2 * 10 = 255, exactly the largest value of the type, which
             // still fits.
             o.axis.SetEquidistantStart(235.0);
             o.axis.SetEquidistantShift(10.0);
         }),
         basic,
         {},
         {}},
        {"equidistant from below its type",
         AxisWith([](Objects& o) {
             // The first point is below the range. The last one, -1 + 3 * 1 = 2 with the four
             // points of the set, is inside, so only the start is blamed.
             o.axis.SetEquidistantStart(-1.0);
             o.axis.SetEquidistantShift(1.0);
         }),
         basic,
         {Msg::InitValueOutOfRange},
         {"equidistantStart"},
         "(-0x1) out of range"},
        {"a negative shift",
         AxisWith([](Objects& o) {
             // The start has a fraction too, but the row expects only the negative shift: that
             // finding ends the rules on equidistant points.
             o.axis.SetEquidistantStart(250.5);
             o.axis.SetEquidistantShift(-1.0);
         }),
         basic,
         {Msg::MustNotBeNegative},
         {},
         "E attribute equidistantShift \"-1\" must not be negative"},
        {"fractional points",
         AxisWith([](Objects& o) {
             // Four points end at 0.5 + 3 * 1.5 = 5, inside the range, so only the two fractions
             // are reported, one for each attribute.
             o.axis.SetEquidistantStart(0.5);
             o.axis.SetEquidistantShift(1.5);
         }),
         basic,
         {Msg::NotIntegerValue, Msg::NotIntegerValue},
         {"equidistantStart", "equidistantShift"}},
        {"a fractional threshold",
         AxisWith([](Objects& o) { o.axis.SetThreshold(0.5); }),
         limits,
         {Msg::NotIntegerValue},
         {"threshold"},
         "attribute 'threshold' <0.5>"},
        {"an embedded axis of two maps",
         AxisWith([&](Objects& o) {
             o.axis.SetMappingScheme(embedded);
             // The set's own map already uses the axis, so this second map makes two.
             OtherMap(o.axis);
         }),
         referrers,
         {Msg::EmbeddedAxisShared},
         {},
         "is embedded but will be used from 2 maps"},
        {"an embedded axis in two slots of one map",
         AxisWith([&](Objects& o) {
             o.axis.SetMappingScheme(embedded);
             // The count goes by uses and not by maps: one map that holds the axis in two slots
             // counts as two as well.
             o.map.SetYAxis(o.axis);
         }),
         limits,
         {Msg::EmbeddedAxisShared},
         {},
         "used from 2 maps"},
        {"an axis of two maps, not embedded", AxisWith([&](Objects& o) { OtherMap(o.axis); }), referrers, {}, {}},
        {"a measurement", AxisWith([](Objects& o) { o.axis.SetOnline(o.online); }), referrers, {}, {}},
        {"a parameter as measurement",
         AxisWith([](Objects& o) { o.axis.SetOnline(o.parameter); }),
         referrers,
         {Msg::OnlineRefNotOnline},
         {},
         "E online attribute references parameter "},
        {"a whole array as measurement",
         AxisWith([](Objects& o) {
             // The measurement becomes an array of three, and the axis refers to it without
             // choosing an element.
             o.online.GetArraySize().AddInteger(3);
             o.axis.SetOnline(o.online);
         }),
         referrers,
         {Msg::ReferencesWholeArray},
         {},
         "E must not reference the array "},
        {"measurement rules need level 2 or 8",
         AxisWith([](Objects& o) { o.axis.SetOnline(o.parameter); }),
         basic,
         {},
         {}},
    });
}

// A refused finding of the measurement blames the reference.
TEST_F(AxisRows, ARefusedMeasurementFindingNamesTheReference) {
    Objects o = Fresh();
    o.axis.SetOnline(o.parameter);
    // The same fault as in the table, where it is accepted and no attribute is blamed.
    recorder.answer = jbError;
    const Outcome out = Run(o.axis, kvCheckReferrers);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.names, Names{"online"}) << out.texts;
}

TEST_F(AxisRows, AMeasurementThatCannotBeFollowedFailsTheAxis) {
    Objects o = Fresh();
    // An entity that is no member of the measurement. Added to the path it makes a reference that
    // cannot be resolved.
    KvBase stranger = CBase("X");
    KvMemberPath member = o.axis.SetOnlineAndGetMemberPath(o.online);
    member.AddBase(stranger);
    recorder.answer = jbError;
    const Outcome out = Run(o.axis, kvCheckReferrers);
    // Asks only that something is reported, because the report comes from following the reference
    // and not from a rule of the axis.
    EXPECT_FALSE(out.ids.empty()) << "the reference reports its fault\n" << out.texts;
    EXPECT_FALSE(out.passed) << out.texts;
    EXPECT_EQ(out.names, Names{"online"}) << out.texts;
}

TEST_F(AxisRows, TheLastPointIsQuotedWithTheTypeRange) {
    Objects o = Fresh();
    o.axis.SetAxisSize(3);
    o.axis.SetEquidistantStart(250.0);
    o.axis.SetEquidistantShift(10.0);
    const Outcome out = Run(o.axis, basic);
    EXPECT_TRUE(Contains(out.texts, "E: init value (0x10e) out of range of " + uchar.GetRepName() + " (0 : 0xff)\n"))
        << out.texts;
    // The start of 250 fits the type. Without a size the last point cannot be worked out, so only
    // the missing size remains.
    o.axis.RemoveValues(KvVorl::axisSize);
    EXPECT_EQ(Run(o.axis, basic).ids, Ids{Msg::NoAxisSize}) << "without a size the last point is not tested";
}

// ---------------------------------------------------------------------------------------------------------------
// Maps

class MapRows : public AxisRows {
protected:
    static std::function<KvEntity&(Objects&)> MapWith(std::function<void(Objects&)> change) {
        return [change](Objects& o) -> KvEntity& {
            change(o);
            return o.map;
        };
    }
    // Raises the count with each call, so one row can make several axes. The size is passed on as
    // it is, and rows use 0 to get an axis that is too small.
    KvAxis SizedAxis(std::int32_t size) {
        KvAxis a = Instr<KvAxis>(KvVorl::axis, "X" + std::to_string(made++), KvVorl::mappingSchemeAxis);
        a.SetAxisSize(size);
        return a;
    }
    // The scheme's only mapping element is for the values. There is none for an axis, so a map
    // with this scheme cannot take an embedded one.
    KvMappingSchemeMap WithoutAxisPlace() {
        KvMappingSchemeMap scheme = Make<KvMappingSchemeMap>(KvVorl::mappingSchemeMap, "V" + std::to_string(made));
        KvMappingElementArray elements = scheme.GetMappingElements();
        elements.SetKind(KvVorl::values, 0);
        return scheme;
    }
};

TEST_F(MapRows, Rules) {
    const std::int32_t referrers = kvCheckReferrers;
    // The false at the end of this call leaves out the demand that a refused finding fails the
    // map; RefusedAxisFindings tests refused maps, with their ids and names.
    RunAll(
        {
            {"no scheme",
             MapWith([](Objects& o) { o.map.SetMappingScheme(KvMappingScheme()); }),
             basic,
             {Msg::NoMappingScheme},
             {"mappingScheme"},
             "E has no memory representation model"},
            {"the scheme of an axis",
             MapWith([&](Objects& o) { o.map.SetMappingScheme(Scheme(KvVorl::mappingSchemeAxis, "1")); }),
             basic,
             {Msg::WrongMappingScheme},
             {}},
            {"no axes",
             MapWith([](Objects& o) { o.map.RemoveValues(KvVorl::axes); }),
             basic,
             {Msg::NoAxis},
             {},
             "E has no axis"},
            {"four axes",
             MapWith([&](Objects& o) {
                 // Slots 1 to 3 are added to slot 0, which the set has filled, making four axes.
                 for (std::uint32_t i = 1; i < 4; ++i)
                     o.map.SetAxis(SizedAxis(2), i);
             }),
             basic,
             {Msg::TooManyAxes},
             {},
             "E has 4 axis, only 3 allowed"},
            {"a comparison quantity of two axes",
             MapWith([&](Objects& o) {
                 // A comparison quantity is allowed beside one axis, as the next row shows, so it
                 // takes the second axis to draw the finding.
                 o.map.SetYAxis(SizedAxis(2));
                 o.map.SetComparisonQuantity(o.online);
             }),
             basic,
             {Msg::ComparisonQuantityNotAllowed},
             {"comparisonQuantity"}},
            {"a comparison quantity of one axis",
             MapWith([](Objects& o) { o.map.SetComparisonQuantity(o.online); }),
             basic,
             {},
             {}},
            {"an alternate scheme of two axes",
             MapWith([&](Objects& o) {
                 KvMappingSchemeMap alternate =
                     Make<KvMappingSchemeMap>(KvVorl::mappingSchemeMap, "ALT" + std::to_string(made));
                 // An alternate scheme goes with a single axis; the second axis set below is what
                 // makes it a fault.
                 alternate.SetAlternate(true);
                 o.map.SetMappingScheme(alternate);
                 o.map.SetYAxis(SizedAxis(2));
             }),
             limits,
             {Msg::AlternateWithSeveralAxes},
             {},
             "is alternate but has 2 axes"},
            {"a parameter in the second slot",
             MapWith([](Objects& o) { o.map.SetYAxis(KvAxis(o.parameter.GetEntityPtr(), true)); }),
             limits,
             {Msg::MapAxisRefNotAxis},
             {},
             "E2. axis attribute references parameter "},
            {"an empty first slot",
             MapWith([&](Objects& o) {
                 // Removing all axes and then setting the second leaves slot 0 without a
                 // reference. The report counts slots from 1, hence the "1." in its text.
                 o.map.RemoveValues(KvVorl::axes);
                 o.map.SetYAxis(SizedAxis(2));
             }),
             limits,
             {Msg::MapAxisRefNotAxis},
             {},
             "E1. axis attribute references   that is no axis"},
            {"an axis without size",
             MapWith([](Objects& o) { o.axis.RemoveValues(KvVorl::axisSize); }),
             limits,
             {Msg::MapAxisWithoutSize},
             {},
             "E 1. axis has no (or no valid) size"},
            {"an axis of size 0",
             MapWith([](Objects& o) { o.axis.SetAxisSize(0); }),
             limits,
             {Msg::MapAxisSizeTooSmall},
             {},
             "E axis 1 has to small size: 0"},
            {"an embedded axis without place",
             MapWith([&](Objects& o) {
                 // Both halves are needed: an embedded axis under the standard scheme of maps
                 // finds its place, as the next row shows.
                 o.axis.SetMappingScheme(embedded);
                 o.map.SetMappingScheme(WithoutAxisPlace());
             }),
             referrers,
             {Msg::NoPlaceForEmbeddedAxis},
             {},
             "has no place for embedded axis "},
            {"an embedded axis with place",
             MapWith([&](Objects& o) { o.axis.SetMappingScheme(embedded); }),
             referrers,
             {},
             {}},
            {"an embedded axis of a map without scheme, level 2 alone",
             MapWith([&](Objects& o) {
                 // The limit level alone does not report the missing scheme, but an embedded axis
                 // has no place in a map without one, and that is reported.
                 o.axis.SetMappingScheme(embedded);
                 o.map.SetMappingScheme(KvMappingScheme());
             }),
             limits,
             {Msg::NoPlaceForEmbeddedAxis},
             {}},
            {"a whole array of axes",
             MapWith([](Objects& o) { o.axis.GetArraySize().AddInteger(2); }),
             limits,
             {Msg::ReferencesWholeArray},
             {}},
        },
        false);
}

// The messages of a map's axes name its scheme by its kind and name, made only for them.
TEST_F(MapRows, TheAxisMessagesNameTheMapsScheme) {
    Objects o = Fresh();
    KvMappingSchemeMap alternate = Make<KvMappingSchemeMap>(KvVorl::mappingSchemeMap, "ALT");
    alternate.SetAlternate(true);
    o.map.SetMappingScheme(alternate);
    o.map.SetYAxis(SizedAxis(2));
    Outcome out = Run(o.map, limits);
    EXPECT_EQ(out.ids, Ids{Msg::AlternateWithSeveralAxes}) << out.texts;
    EXPECT_TRUE(Contains(out.texts, " with " + alternate.GetRepTypeName() + " ALT is alternate but has 2 axes"))
        << out.texts;

    // The second message needs a new set, because the first map has two axes and an alternate
    // scheme.
    o = Fresh();
    KvMappingSchemeMap placeless = WithoutAxisPlace();
    o.axis.SetMappingScheme(embedded);
    o.map.SetMappingScheme(placeless);
    out = Run(o.map, kvCheckReferrers);
    EXPECT_EQ(out.ids, Ids{Msg::NoPlaceForEmbeddedAxis}) << out.texts;
    // The name of this scheme contains the running count, so the expected text is asked from the
    // scheme and not written out.
    EXPECT_TRUE(Contains(out.texts, " with " + placeless.GetRepTypeName() + " " + placeless.GetRepInstanceName(false) +
                                        " has no place for embedded "))
        << out.texts;
}

// Which attributes a refused finding blames, and that one refused slot stops the rules of those after it.
TEST_F(MapRows, RefusedAxisFindings) {
    struct Case {
        const char* what;
        std::function<void(Objects&)> change;
        std::int32_t level;
        Ids ids;
        Names names;
    };
    const Case cases[] = {
        {"no scheme, accepted or not",
         [](Objects& o) { o.map.SetMappingScheme(KvMappingScheme()); },
         basic,
         {Msg::NoMappingScheme},
         {"mappingScheme"}},
        {"no axes", [](Objects& o) { o.map.RemoveValues(KvVorl::axes); }, basic, {Msg::NoAxis}, {"axes"}},
        {"a size finding",
         [](Objects& o) { o.axis.SetAxisSize(0); },
         limits,
         {Msg::MapAxisSizeTooSmall},
         {"mappingScheme", "axes"}},
        {"a parameter in the first slot stops the later slots",
         [&](Objects& o) {
             o.map.SetXAxis(KvAxis(o.parameter.GetEntityPtr(), true));
             // An axis of size 0 would draw a finding of its own in the second slot. It stays
             // silent because the first slot has already failed.
             o.map.SetYAxis(SizedAxis(0));
         },
         limits,
         {Msg::MapAxisRefNotAxis},
         {"axes"}},
        {"a comparison quantity stops the axis rules",
         [&](Objects& o) {
             // Again a fault that only the axis rules would find. The level includes them, so
             // their silence shows that the refused comparison quantity has ended the check.
             o.map.SetYAxis(SizedAxis(0));
             o.map.SetComparisonQuantity(o.online);
         },
         both,
         {Msg::ComparisonQuantityNotAllowed},
         {"comparisonQuantity"}},
    };
    for (const Case& c : cases) {
        Objects o = Fresh();
        c.change(o);
        recorder.answer = jbError;
        const Outcome out = Run(o.map, c.level);
        // Restored before the next case makes its set, which is meant to start from accepted
        // findings.
        recorder.answer = jbInformation;
        EXPECT_FALSE(out.passed) << c.what;
        EXPECT_EQ(out.ids, c.ids) << c.what << "\n" << out.texts;
        EXPECT_EQ(out.names, c.names) << c.what << "\n" << out.texts;
    }
}

// A slot that refers to nothing is reported, not followed, also when the map holds values to read over it.
TEST_F(MapRows, ASlotWithoutAxisIsAFindingAlsoWithValues) {
    Objects o = Fresh();
    // A block of four values, one for each point of the set's axis.
    KvIValues block(1, 4, 1, 1);
    for (std::int32_t x = 0; x < 4; ++x)
        block.SetInternalElem(x, block.EIndex(true, x, 0));
    o.map.SetSemIValues(block, false);
    // Clears the reference of slot 0 but keeps the slot, so the map still has an axis entry that
    // leads to nothing.
    o.map.GetAxes().SetBase(KvBase(), 0);
    KvINames names;
    KvICheckOptions options;
    KvEntity entity = o.map;
    // Starts as the opposite of what is expected, so if the call raises and assigns nothing, the
    // expectation on it fails too. Before the refused run below it is set to true for the same
    // reason.
    bool passed = false;
    // Level 8 alone: the values, which cannot be read over the empty slot, are not judged here.
    EXPECT_NO_THROW(passed = entity.CheckVirtual(kvCheckReferrers, names, options, ""));
    const Ids ids = recorder.Ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), Msg::MapAxisRefNotAxis), ids.end()) << recorder.All();
    EXPECT_TRUE(passed) << "every finding was accepted";
    recorder.answer = jbError;
    passed = true;
    EXPECT_NO_THROW(passed = entity.CheckVirtual(both | kvCheckReferrers, names, options, ""));
    EXPECT_FALSE(passed);
}

// A slot that leads to something other than an axis gives the map's values no shape: the map's own rule reports
// the slot, and the check answers instead of raising, whether it is asked alone or as a member's.
TEST_F(MapRows, ASlotOfAnotherKindIsAFindingAlsoWithValues) {
    struct Case {
        const char* what;
        std::function<void(Objects&)> change;
        Ids ids;
    };
    const Case cases[] = {
        {"a parameter in the first slot",
         [](Objects& o) { o.map.SetXAxis(KvAxis(o.parameter.GetEntityPtr(), true)); },
         {Msg::MapAxisRefNotAxis}},
        {"a parameter in the second slot",
         [](Objects& o) { o.map.SetYAxis(KvAxis(o.parameter.GetEntityPtr(), true)); },
         {Msg::MapAxisRefNotAxis}},
        {"a measurement in the first slot, nothing in the second",
         [](Objects& o) {
             o.map.SetXAxis(KvAxis(o.online.GetEntityPtr(), true));
             // Appends an empty second slot, so each of the two slots draws a finding of its own.
             o.map.GetAxes().AddBase(KvBase(), kvAppend);
         },
         {Msg::MapAxisRefNotAxis, Msg::MapAxisRefNotAxis}},
        {"a conversion in the first slot",
         [&](Objects& o) { o.map.SetXAxis(KvAxis(table.GetEntityPtr(), true)); },
         {Msg::MapAxisRefNotAxis}},
        {"a member of an instance that is no axis",
         [&](Objects& o) {
             const KvBase tag = Struct("S" + std::to_string(made), "m", uchar);
             const KvBase instance = InstanceOf(tag, "I" + std::to_string(made));
             const KvBase member(tag.GetEntityPtr()->Entity({KvVorl::cBase, S("m")}), true);
             // The path leads through the instance to its member `m`, an unsigned char, so what it
             // finally refers to is no axis.
             o.map.SetXAxisAndGetMemberPath(instance, false).AddBase(member);
         },
         {Msg::MapAxisRefNotAxis}},
    };
    for (const Case& c : cases) {
        Objects o = Fresh();
        c.change(o);
        KvIValues block(1, 4, 1, 1);
        for (std::int32_t x = 0; x < 4; ++x)
            block.SetInternalElem(x + 1, block.EIndex(true, x, 0));
        o.map.SetSemIValues(block, false);
        // The same map checked alone, with its dependents and as a member of something else: each
        // way has to give the same findings.
        for (std::int32_t level : {both, both | kvCheckDependents, both | kvCheckMember}) {
            KvEntity entity = o.map;
            KvINames names;
            bool passed = false;
            recorder.Clear();
            EXPECT_NO_THROW(passed = entity.CheckVirtual(level, names, KvICheckOptions(), "E")) << c.what;
            EXPECT_EQ(recorder.Ids(), c.ids) << c.what << ", level " << level << "\n" << recorder.All();
            EXPECT_TRUE(passed) << c.what << ", level " << level << ": every finding was accepted";

            recorder.answer = jbError;
            recorder.Clear();
            // A separate list, so that names left by the accepted run cannot mix with those of the
            // refused one.
            KvINames refused;
            passed = true;
            EXPECT_NO_THROW(passed = entity.CheckVirtual(level, refused, KvICheckOptions(), "E")) << c.what;
            // Put back at once, so that the next level starts with findings accepted again.
            recorder.answer = jbInformation;
            EXPECT_FALSE(passed) << c.what << ", level " << level;
            EXPECT_EQ(NameTexts(refused), Names{"axes"}) << c.what << ", level " << level << "\n" << recorder.All();
        }
    }
}

// Over slots that lead to axes, directly or along a member path, the values are read and judged against the type.
TEST_F(MapRows, TheValuesOverAxesAreJudged) {
    struct Case {
        const char* what;
        std::function<void(Objects&)> change;
    };
    const Case cases[] = {
        {"an axis", [](Objects&) {}},
        {"an axis member of an instance",
         [&](Objects& o) {
             const std::string n = std::to_string(made);
             // The struct is put together by hand because its member has to be an axis.
             KvBase tag = Top(KvVorl::cTag, "S" + n);
             tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
             KvAxis member(Nested(tag, KvVorl::axis, "ax").GetEntityPtr());
             // Four points, to match the four values set below; the slot has to give the values
             // the same shape as the set's own axis does.
             member.SetAxisSize(4);
             KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(member);
             o.map.SetXAxisAndGetMemberPath(InstanceOf(tag, "I" + n), false).AddBase(member);
         }},
    };
    for (const Case& c : cases) {
        Objects o = Fresh();
        c.change(o);
        KvIValues block(1, 4, 1, 1);
        // One value of 300 at the third point, above the 255 of an unsigned char. Exactly one
        // finding shows that the values were read over the axis and judged.
        block.SetInternalElem(300, block.EIndex(true, 2, 0));
        o.map.SetSemIValues(block, false);
        const Outcome out = Run(o.map, both);
        EXPECT_EQ(out.ids, Ids{Msg::InitElementOutOfRange}) << c.what << "\n" << out.texts;
    }
}

// A map of four axes reports the count; when that passes, the axis rules look at the first three alone.
TEST_F(MapRows, OnlyThreeAxesAreLookedAt) {
    Objects o = Fresh();
    o.map.SetAxis(SizedAxis(2), 1);
    o.map.SetAxis(SizedAxis(2), 2);
    // A size of 0 would be a finding, but in the fourth slot it is not looked at, so the count of
    // axes is all that is reported.
    o.map.SetAxis(SizedAxis(0), 3);
    Outcome out = Run(o.map, both);
    EXPECT_EQ(out.ids, Ids{Msg::TooManyAxes}) << out.texts;
    // Moved to the third slot the same fault is found. The report calls it axis 3, counting from
    // 1, and it is reached only because the finding on the count was accepted.
    o.map.SetAxis(SizedAxis(0), 2);
    out = Run(o.map, both);
    EXPECT_EQ(out.ids, (Ids{Msg::TooManyAxes, Msg::MapAxisSizeTooSmall})) << out.texts;
    EXPECT_TRUE(Contains(out.texts, "E axis 3 has to small size: 0")) << out.texts;
}

// A conversion re-checks its users at the referrer level alone: the number types' rules of that level run, while
// an instrumentation entity has none there and keeps its findings for its own check.
TEST_F(StringConversions, AConversionRechecksItsUsersAtTheReferrerLevel) {
    KvConversion strings = Strings("STR", KvVorl::stringRange);
    Objects o = Fresh();
    o.parameter.SetConversion(strings);
    o.parameter.SetLowerLimit(0.0);
    recorder.answer = jbError;
    // Establishes that the parameter does have a fault, so the silence of the conversion's check
    // below means that the fault was not looked for.
    ASSERT_EQ(Count(Run(o.parameter, limits).ids, Msg::LimitsNotConvertible), 1u) << "its own check finds the limit";
    Outcome out = Run(strings, kvCheckDependents);
    EXPECT_TRUE(out.passed) << out.texts;
    EXPECT_EQ(out.ids, Ids{}) << out.texts;

    // A number type with the string conversion and no type of its own. Unlike the parameter it has
    // rules at the referrer level, so re-checking the conversion's users now fails.
    KvNumberType number = Make<KvNumberType>(KvVorl::numberType, "N");
    number.SetConversion(strings);
    out = Run(strings, kvCheckDependents);
    EXPECT_FALSE(out.passed) << out.texts;
    EXPECT_FALSE(out.ids.empty()) << out.texts;
}

} // namespace
} // namespace vorltest
