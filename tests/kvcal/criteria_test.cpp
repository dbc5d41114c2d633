/*
 * Checks variant criteria: their value lists, the forbidden combinations between values, the
 * places they refer to, and the size of an array that varies with them. A value lives inside its
 * criterion and is separately referenced from the criterion's list, so the two can disagree;
 * several tests build such a state with Value and Remove, run a check that reports it, and then a
 * repair that mends it. The recorder collects the message numbers and supplies the answer to each
 * message; the answer jbError turns a report into a failed check, though some repairs still pass.
 */
#include "kvnav/fixture.h"
#include "vorl/cal.h"
#include "vorl/check.h"
#include "vorl/messages.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

class Criteria : public NavigatorTest {
protected:
    KvVarCriterion criterion;

    void SetUp() override {
        NavigatorTest::SetUp();
        criterion = Make<KvVarCriterion>(KvVorl::varCriterion, "gear");
    }

    // Creates the value inside the criterion and, unless `listed` is false, also enters it in the
    // criterion's list. An unlisted value is the state that the list rule reports as 2200.
    KvVarCriterionValue Value(const std::string& name, bool listed = true) {
        KvVarCriterionValue value(Local(criterion, name));
        if (listed)
            criterion.GetVarCriterionValues().Add(value);
        return value;
    }

    // Runs the check with a new name list and no name prefix. Tests that look at the collected
    // attribute names call the check themselves instead.
    template <class T> bool Check(T& entity, std::int32_t level, bool repair) {
        KvINames names;
        KvICheckOptions options(repair);
        return entity.CheckVirtual(level, names, options, std::string());
    }

    // Reads through the const attribute, so a list that does not exist gives an empty result and
    // is not created by looking.
    static std::vector<std::string> Names(const KvAttributeBase& list) {
        std::vector<std::string> names;
        JbConstAttributePtr a = list.GetConstAttributePtr();
        for (std::uint32_t i = 0; a && i < a->Size(); ++i)
            names.push_back(a->EntityAt(i)->Name().Str());
        return names;
    }

    // Makes the entity under its owner but enters it in no list; the caller has to do that.
    JbEntityPtr Local(const KvRoot& owner, const std::string& name) {
        return owner.GetEntityPtr()->AddEntity({KvVorl::varCriterionValue, S(name.c_str())});
    }

    // Deletes the entity and leaves references to it in place, so a list that held it still shows
    // its name. The assertion ends just this helper on failure, not the calling test.
    void Remove(KvVarCriterionValue& value) {
        ASSERT_TRUE(criterion.GetEntityPtr()->RemoveEntity(value.GetEntityPtr()->Key()));
    }
};

// An array that varies with criteria holds one element per combination of their values that is not forbidden.
TEST_F(Criteria, AnArrayHasOneElementPerAllowedCombinationOfItsCriteria) {
    Value("low");
    KvVarCriterionValue high = Value("high");
    Value("reverse");
    KvVarCriterion mode = Make<KvVarCriterion>(KvVorl::varCriterion, "mode");
    KvVarCriterionValue eco(Local(mode, "eco"));
    KvVarCriterionValue sport(Local(mode, "sport"));
    mode.GetVarCriterionValues().Add(eco);
    mode.GetVarCriterionValues().Add(sport);
    KvBase table = InstanceOf(intType, "table");
    table.AddVarCriterion(criterion);
    recorder.answer = jbError;
    struct Case {
        std::int32_t size;
        bool bothCriteria;
        bool forbidden;      // high with eco
        const char* message; // the sizes it quotes; none when null
    };
    // The cases build on one another because the table and the values are shared. Three gears
    // allow 3 elements; adding two modes gives 3 * 2 = 6; forbidding high with eco leaves 5. Hence
    // 6 passes in the third case and is reported in the fourth, and reordering the cases would
    // change the expected results.
    for (const Case& c :
         {Case{3, false, false, nullptr},
          Case{2, false, false,
               "Array size (2) must agree with the "
               "number of valid combinations of "
               "varCriterionValues (3)"},
          Case{6, true, false, nullptr}, Case{6, true, true, "Array size (6)"}, Case{5, true, true, nullptr}}) {
        table.GetArraySize().RemoveAll();
        table.GetArraySize().AddInteger(c.size);
        // The second criterion stays on the table for the later cases, so the size test keeps it
        // from being added twice. The forbidden pair below is guarded in the same way.
        if (c.bothCriteria && table.GetVarCriterionSize() == 1)
            table.AddVarCriterion(mode);
        if (c.forbidden && high.GetForbiddenComb().Size() == 0)
            high.GetForbiddenComb().Add(eco);
        recorder.Clear();
        KvINames names;
        EXPECT_EQ(table.CheckVarCriterion(nullptr, &names), c.message == nullptr) << c.size << recorder.All();
        if (!c.message) {
            EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
            continue;
        }
        ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::CriterionArraySize}) << recorder.All();
        EXPECT_NE(recorder.messages[0].text.find(c.message), std::string::npos) << recorder.All();
        EXPECT_EQ(NameTexts(names), (std::vector<std::string>{"arraySize", "varCriterion"}));
    }

    // It is a rule of the instance's check at the level of the limits.
    table.GetArraySize().RemoveAll();
    // Five combinations are allowed by now, so a size of 4 breaks the rule.
    table.GetArraySize().AddInteger(4);
    // Counts this one message, because the full check of an instance may report other things as
    // well.
    auto reported = [&] {
        const std::vector<std::uint32_t> ids = recorder.Ids();
        return std::count(ids.begin(), ids.end(), Msg::CriterionArraySize);
    };
    recorder.answer = jbInformation;
    recorder.Clear();
    Check(table, kvCheckBasic, false);
    EXPECT_EQ(reported(), 0) << recorder.All();
    // The recorder is not cleared between the two checks, so the count of 1 belongs to this one,
    // which adds the level of the limits.
    Check(table, kvCheckBasic | kvCheckLimits, false);
    EXPECT_EQ(reported(), 1) << recorder.All();
}

} // namespace

TEST_F(Criteria, ACriterionWithoutValuesIsWarnedOfAndNothingMore) {
    recorder.answer = jbError;
    EXPECT_FALSE(Check(criterion, kvCheckBasic | kvCheckLimits, false));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2066});
    EXPECT_NE(recorder.messages.back().text.find("gear has no varCriterionValue"), std::string::npos);
    EXPECT_FALSE(criterion.GetEntityPtr()->ConstOwnAttribute(KvVorl::criterionValue)) << "reading made the list";
    recorder.Clear();
    EXPECT_TRUE(Check(criterion, kvCheckLimits, false)) << "the warning is a basic rule";
    EXPECT_TRUE(recorder.Ids().empty());
}

TEST_F(Criteria, AValueMissingFromTheListIsAppendedAndARemovedOneDropped) {
    Value("first");
    KvVarCriterionValue gone = Value("gone");
    Value("unlisted", false);
    Remove(gone);
    recorder.answer = jbError;
    EXPECT_FALSE(Check(criterion, kvCheckLimits, false));
    // 2047 stands for the list entry whose entity was removed, 2200 for the value that the list
    // lacks. Without repair the list keeps its old content.
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{2047, 2200}));
    EXPECT_NE(recorder.All().find("Member gear.unlisted is not in member-list "), std::string::npos) << recorder.All();
    EXPECT_EQ(Names(criterion.GetVarCriterionValues()), (std::vector<std::string>{"first", "gone"}));

    recorder.Clear();
    // The repair reports the same two findings but passes, although the answer is still jbError.
    EXPECT_TRUE(Check(criterion, kvCheckLimits, true));
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{2047, 2200}));
    EXPECT_EQ(Names(criterion.GetVarCriterionValues()), (std::vector<std::string>{"first", "unlisted"}));
}

TEST_F(Criteria, APlaceholderValueIsDefinedInRepair) {
    KvVarCriterionValue later = Value("later");
    Remove(later);
    ASSERT_TRUE(manager.Save()) << recorder.All();
    // A second manager reads the saved file, so the list's reference is met as loaded, with no
    // entity behind it, and not as the first manager holds it in memory.
    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();
    KvRoot found;
    ASSERT_TRUE(reopened.GetDefinition(found, KvVorl::varCriterion, S("gear")));
    KvVarCriterion again(found.GetEntityPtr());
    recorder.Clear();
    EXPECT_TRUE(Check(again, kvCheckBasic | kvCheckLimits, true)) << recorder.All();
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2047});
    ASSERT_TRUE(again.GetVarCriterionValues().Get(0).IsDefined());
    // The list entry and the lookup by key inside the criterion must lead to the same entity; a
    // repair that defined the value elsewhere would fail here.
    EXPECT_EQ(again.GetVarCriterionValues().Get(0).GetEntityPtr(),
              again.GetEntityPtr()->Entity({KvVorl::varCriterionValue, S("later")}));
}

TEST_F(Criteria, AFailingValueKeepsTheListRuleFromRunning) {
    KvVarCriterionValue v = Value("v");
    KvVarCriterionValue lost = Value("lost", false);
    // `lost` is removed after v refers to it, which makes v's own check fail with 2047. The
    // unlisted value would add 2200 if the list rule ran after that failure.
    v.GetForbiddenComb().Add(lost);
    Remove(lost);
    Value("unlisted", false);
    recorder.answer = jbError;
    EXPECT_FALSE(Check(criterion, kvCheckBasic | kvCheckLimits, false));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2047}) << recorder.All();
}

TEST_F(Criteria, AForbiddenCombinationIsStatedOnOneSideOnly) {
    KvVarCriterionValue v = Value("v");
    KvVarCriterionValue w = Value("w");
    v.GetForbiddenComb().Add(w);
    w.GetForbiddenComb().Add(v);
    recorder.answer = jbError;
    KvINames names;
    KvICheckOptions check(false);
    // Called directly, not through Check, because the collected attribute names are examined
    // below.
    EXPECT_FALSE(v.CheckVirtual(kvCheckBasic, names, check, std::string()));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2277});
    EXPECT_NE(recorder.messages.back().text.find("gear.v: 'Forbidden combination' with gear.w already defined"),
              std::string::npos)
        << recorder.All();
    ASSERT_EQ(names.Size(), 1u);
    EXPECT_EQ(names.Get(0), KvVorl::forbiddenComb);

    recorder.Clear();
    // The repair drops w from v's list, the side being checked, and passes even under the answer
    // jbError. Entries of removed values behave differently: there the refused report still fails
    // the check.
    EXPECT_TRUE(Check(v, kvCheckBasic, true));
    EXPECT_NE(recorder.messages.back().text.find("-> entity repaired!"), std::string::npos);
    EXPECT_TRUE(Names(v.GetForbiddenComb()).empty());
    EXPECT_EQ(Names(w.GetForbiddenComb()), std::vector<std::string>{"v"}) << "the other side keeps the pair";
    recorder.Clear();
    EXPECT_TRUE(Check(w, kvCheckBasic, false));
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

TEST_F(Criteria, NeighbouringRemovedCombinationsAreAllReportedAndRemoved) {
    KvVarCriterionValue v = Value("v");
    KvVarCriterionValue keep = Value("keep");
    KvVarCriterionValue x = Value("x", false);
    KvVarCriterionValue y = Value("y", false);
    for (KvVarCriterionValue* other : {&x, &keep, &y})
        v.GetForbiddenComb().Add(*other);
    // The list is now x, keep, y, y. Once x and y are removed, the last two entries are
    // neighbours, so a loop that steps on after deleting one would skip the other.
    v.GetForbiddenComb().Add(y);
    Remove(x);
    Remove(y);
    recorder.answer = jbError;
    EXPECT_FALSE(Check(v, kvCheckBasic, false));
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{2047, 2047, 2047}));
    recorder.Clear();
    EXPECT_FALSE(Check(v, kvCheckBasic, true)) << "a refused report counts even where its entry is removed";
    EXPECT_EQ(recorder.Ids().size(), 3u);
    EXPECT_EQ(Names(v.GetForbiddenComb()), std::vector<std::string>{"keep"});
    recorder.Clear();
    // A second repair finds just `keep`, so nothing is reported and the check passes.
    EXPECT_TRUE(Check(v, kvCheckBasic, true)) << recorder.All();
    EXPECT_TRUE(recorder.Ids().empty());
}

TEST_F(Criteria, EachValueOfACriterionReportsUnderItsOwnName) {
    KvVarCriterionValue v = Value("v");
    KvVarCriterionValue w = Value("w");
    v.GetForbiddenComb().Add(w);
    w.GetForbiddenComb().Add(v);
    recorder.answer = jbError;
    EXPECT_FALSE(Check(criterion, kvCheckBasic, false));
    // Both values state the pair, and in check mode nothing is removed between them, so each
    // reports the other, in list order.
    ASSERT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{2277, 2277})) << recorder.All();
    EXPECT_NE(recorder.messages[0].text.find("varCriterionValue gear.v: 'Forbidden combination' with gear.w"),
              std::string::npos)
        << recorder.messages[0].text;
    EXPECT_NE(recorder.messages[1].text.find("varCriterionValue gear.w: 'Forbidden combination' with gear.v"),
              std::string::npos)
        << recorder.messages[1].text;
}

TEST_F(Criteria, ListsAreReadWithTheirOrigin) {
    KvAttributeArray<KvVarCriterionValue> values;
    // The const view selects the overload that reads into `values`; the criterion has no list yet,
    // so it returns false.
    EXPECT_FALSE(std::as_const(criterion).GetVarCriterionValues(values));
    // Starts as valid so that the failed read below has a flag to clear; a default mode would
    // prove nothing.
    KvIMode mode(KvIMode::valid);
    EXPECT_FALSE(criterion.GetSemVarCriterionValues(values, &mode));
    EXPECT_FALSE(mode.IsValid());
    KvVarCriterionValue v = Value("v");
    ASSERT_TRUE(criterion.GetSemVarCriterionValues(values, &mode));
    EXPECT_TRUE(mode.IsValid());
    EXPECT_EQ(values.Get(KvVorl::varCriterionValue, S("v")), v);

    KvVarCriterion templ = Make<KvVarCriterion>(KvVorl::varCriterion, "templ");
    KvVarCriterionValue inTempl(Local(templ, "t"));
    templ.GetVarCriterionValues().Add(inTempl);
    KvVarCriterion user = Make<KvVarCriterion>(KvVorl::varCriterion, "user");
    user.SetTemplate(templ);
    mode = KvIMode();
    // The user has no list of its own, so the values come from the template.
    ASSERT_TRUE(user.GetSemVarCriterionValues(values, &mode));
    EXPECT_TRUE(mode.IsInTemplate());
    EXPECT_EQ(values.Get(0), inTempl);

    KvAttributeArray<KvVarCriterionValue> forbidden;
    EXPECT_FALSE(v.GetForbiddenComb(forbidden));
    EXPECT_FALSE(v.GetSemForbiddenComb(forbidden));
    v.GetForbiddenComb().Add(inTempl);
    // The mode still says "in template" from the read above, so this also shows that the flag is
    // cleared for a list of the value's own.
    ASSERT_TRUE(v.GetSemForbiddenComb(forbidden, &mode));
    EXPECT_FALSE(mode.IsInTemplate());
    EXPECT_EQ(forbidden.Get(0), inTempl);
}

TEST_F(Criteria, TheMeasurementAndTheCharacteristicArePlaces) {
    KvBase base;
    KvMemberPath steps;
    EXPECT_FALSE(criterion.GetVarMeasurement(base));
    EXPECT_FALSE(criterion.GetSemVarSelCharacteristic(steps));

    KvNavigator place(inst);
    // The measurement is the member x inside t of `inst`, so its path has steps. A place is read
    // back in two parts, base and member path, and both are needed to rebuild the navigator.
    ASSERT_TRUE(place.GoMember(KvVorl::cBase, S("t")));
    ASSERT_TRUE(place.GoMember(KvVorl::cBase, S("x")));
    criterion.SetVarMeasurement(place);
    KvNavigator element(grid2);
    element.GoArrayElem(1, 2);
    criterion.SetVarSelCharacteristic(element);

    KvIMode mode;
    ASSERT_TRUE(criterion.GetSemVarMeasurement(base, &mode));
    EXPECT_TRUE(mode.IsValid());
    EXPECT_EQ(base, inst);
    ASSERT_TRUE(criterion.GetVarMeasurement(steps));
    EXPECT_EQ(KvNavigator(base, steps), place);
    KvMemberPath semSteps;
    ASSERT_TRUE(criterion.GetSemVarMeasurement(semSteps, &mode));
    EXPECT_EQ(KvNavigator(base, semSteps), place);
    KvMemberPath plainSteps;
    KvBase semBase;
    ASSERT_TRUE(criterion.GetVarSelCharacteristic(plainSteps));
    // The plain and the semantic readers are crossed on purpose: here the plain path is joined
    // with the semantic base, and below the plain base with the semantic path. Both pairs must
    // give the same element.
    ASSERT_TRUE(criterion.GetSemVarSelCharacteristic(semBase, &mode));
    EXPECT_EQ(semBase, grid2);
    EXPECT_EQ(KvNavigator(semBase, plainSteps), element);
    ASSERT_TRUE(criterion.GetVarSelCharacteristic(base));
    ASSERT_TRUE(criterion.GetSemVarSelCharacteristic(steps, &mode));
    EXPECT_EQ(base, grid2);
    EXPECT_EQ(KvNavigator(base, steps), element);
    EXPECT_NE(KvNavigator(base, steps), place);

    // A navigator that stands on its root has no steps, so the two steps of the earlier place must
    // disappear along with its base.
    criterion.SetVarMeasurement(KvNavigator(grid2));
    ASSERT_TRUE(criterion.GetVarMeasurement(base));
    ASSERT_TRUE(criterion.GetVarMeasurement(steps));
    EXPECT_EQ(base, grid2);
    EXPECT_EQ(steps.Size(), 0u) << "the new place replaces the old path";
}
