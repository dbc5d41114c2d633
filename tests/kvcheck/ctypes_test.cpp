/*
 * Runs the rule checks of C tags, enumerators, pointers, C bases and subsystems against small
 * models and compares what they report with what is expected. A test builds its entities with the
 * fixture's helpers, sends one through CheckVirtual at chosen level bits, and gets back whether it
 * passed, the message ids and the names of the blamed attributes. The wording of messages is read
 * separately from the recorder, which all runs of a test share together with its answer to
 * findings. Tests of repairs switch that answer before the repairing run and mostly finish with a
 * second check that must find nothing. A few tests call the GetSem getters directly to see where
 * an attribute's value is taken from.
 */
#include "kvbase/fixture.h"
#include "vorl/check.h"
#include "vorl/messages.h"
#include "vorl/vorl.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;

using Outcome = CheckOutcome;

// Passing a single bit shows which level a rule belongs to. The expectation texts below call
// kvCheckBasic level bit 0 and kvCheckLimits level bit 1.
constexpr std::int32_t basic = kvCheckBasic, limits = kvCheckLimits, both = kvCheckBasic | kvCheckLimits;

// Googletest builds a new fixture object for each test, so integer, region and the recorder's
// answer are set up afresh and a test may change them without affecting the next one.
class CTypes : public TypesTest {
protected:
    KvBase integer;
    KvMemRegion region;

    void SetUp() override {
        TypesTest::SetUp();
        integer = Builtin("int");
        region = Make<KvMemRegion>(KvVorl::memRegion, "ram");
        // Findings are answered as errors by default, which the tests rely on when they expect
        // passed to be false. A test that changes the answer for a repair has to set it back
        // before it checks again.
        recorder.answer = jbError;
    }
    /// A top-level instance lies in memory, which its check asks for.
    template <class T> T Placed(T instance) {
        instance.SetMemoryRegion(region);
        return instance;
    }

    // Wraps one CheckVirtual call in Checked, which supplies the list for the blamed names and
    // returns the result as an Outcome. The defaults are both level bits, no repair and the
    // standard environment, so a bare Run(tag) must leave the model as it is.
    Outcome Run(KvEntity entity, std::int32_t level = both, bool repair = false,
                KvICheckOptions::CheckEnvironment environment = KvICheckOptions::standardEnvironment) {
        return Checked(recorder, [&](KvINames& blamed) {
            return entity.CheckVirtual(level, blamed, KvICheckOptions(repair, environment), "");
        });
    }
    // Yields an empty string when there is no such message, so a search for an expected fragment
    // fails cleanly instead of reading past the end. A search that expects a fragment to be absent
    // would pass on that empty string, so compare the ids as well. The tests read index 0 straight
    // after a Run and count on it being that run's first message.
    std::string Text(std::size_t i = 0) const {
        return i < recorder.messages.size() ? recorder.messages[i].text : std::string();
    }

    // Sets the kind at once, because a tag without one is itself a finding and its member rules
    // are then not applied.
    KvCTag Tag(const std::string& name, JbSymbol kind) {
        KvCTag tag = Make<KvCTag>(KvVorl::cTag, name);
        tag.SetKind(kind);
        return tag;
    }
    // Adds an entry to the member list and nothing else: the member does not become local to the
    // tag. Nested does the reverse, creating a local member that is not listed, and the tests
    // combine the two to bring about mismatches.
    static void List(KvCTag& tag, const KvBase& member) { tag.GetMembers().AddBase(member); }
    KvCEnumerator Enumerator(const std::string& name) { return Make<KvCEnumerator>(KvVorl::cEnumerator, name); }
    KvCDefine Define(const std::string& name) { return Make<KvCDefine>(KvVorl::cDefine, name); }
    // Appends to the value attribute instead of replacing it, so a reference can stand beside
    // values added earlier, as in the case of an integer together with a token define.
    static void Refer(KvBase& from, const KvRoot& to) {
        from.GetValue().GetAttributePtr()->AddEntity(JbAttribute::append, to.GetEntityPtr().get());
    }
    KvCPointer Pointer(const std::string& name) { return Placed(Make<KvCPointer>(KvVorl::cPointer, name)); }
};

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tags

TEST_F(CTypes, ATagWithoutKindIsReportedAtEveryLevel) {
    // Made without the Tag helper so that the kind stays unset.
    KvCTag tag = Make<KvCTag>(KvVorl::cTag, "nokind");
    // A local member that is not listed would be reported as MemberNotListed if the tag had a
    // kind. Its absence from the ids shows that the missing kind ends the member rules.
    KvBase stray = Nested(tag, KvVorl::cBase, "stray");
    stray.SetType(integer);
    // Level 0 sets no bit at all, so the finding there proves that the kind rule does not depend
    // on the level.
    for (std::int32_t level : {0, basic, both}) {
        Outcome out = Run(tag, level);
        EXPECT_FALSE(out.passed) << level;
        EXPECT_EQ(out.ids, Ids{Msg::TagWithoutKind}) << "no member rules without a kind, level " << level;
    }
}

TEST_F(CTypes, ATagHoldsNoTypeAttributes) {
    // The kind is given so that the type attribute is the one thing left to report.
    KvCTag tag = Tag("S", KvVorl::kv_struct);
    tag.SetType(integer);
    Outcome out = Run(tag, basic);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.ids, Ids{Msg::MustNotHaveValue});
    EXPECT_EQ(out.names, std::vector<std::string>{"type"});
    EXPECT_TRUE(Run(tag, limits).passed) << "only level bit 0 looks at them";
}

TEST_F(CTypes, AnEnumListsOnlyEnumerators) {
    KvCTag tag = Tag("colour", KvVorl::kv_enum);
    List(tag, Enumerator("RED"));
    List(tag, CBase("notAnEnumerator"));
    Outcome out = Run(tag);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.ids, Ids{Msg::EnumInvalidMember});
    EXPECT_NE(Text().find("notAnEnumerator"), std::string::npos) << Text();
    EXPECT_TRUE(Run(tag, basic).passed) << "the member rules need level bit 1";
}

// Each case starts from a struct whose one member m is local and listed, then adds a foreign
// entry, an unlisted local member, or both. Three runs follow: a check that must change nothing, a
// repair, and a check that must be silent. In the case "both", the list holds m and x, so its size
// is 2; the repair drops x, which leaves 1, and deletes the local u.
TEST_F(CTypes, AStructListsExactlyItsLocalMembers) {
    struct Case {
        const char* what;
        bool foreign;  // an entry local to another tag
        bool unlisted; // a local member missing from the list
        bool sameName; // the foreign entry is named like the unlisted local member
        Ids ids;
        std::size_t listAfterRepair;
        // Counts only where unlisted is set, since the expectation combines the two; without an
        // unlisted member no u is expected in the tag anyway.
        bool unlistedStays;
    };
    // In the last row the foreign entry u hides the unlisted local u, so the plain check reports
    // MemberNotLocal alone. The repair must still delete the local u in the same run, after the
    // foreign entry has gone; otherwise the final check would report it as not listed.
    const Case cases[] = {
        {"sound", false, false, false, {}, 1, true},
        {"entry of another tag", true, false, false, {Msg::MemberNotLocal}, 1, true},
        {"local member not listed", false, true, false, {Msg::MemberNotListed}, 1, false},
        {"both", true, true, false, {Msg::MemberNotLocal, Msg::MemberNotListed}, 1, false},
        // Until a repair drops the foreign entry, the list holds an entry of the local member's kind and name.
        {"entry of another tag named like a local member", true, true, true, {Msg::MemberNotLocal}, 1, false},
    };
    // Numbers the struct names, as S0 and O0, then S1 and O1, so that the cases do not meet in one
    // name.
    int n = 0;
    for (const Case& c : cases) {
        const std::string suffix = std::to_string(n++);
        KvCTag tag(Struct("S" + suffix, "m", integer).GetEntityPtr());
        const char* foreignName = c.sameName ? "u" : "x";
        KvCTag other(Struct("O" + suffix, foreignName, integer).GetEntityPtr());
        KvBase foreignMember;
        // Fetched in all cases, even where it is not listed, so that the later test of its
        // validity has a real member to look at.
        other.GetDefinition(foreignMember, KvVorl::cBase, S(foreignName));
        if (c.foreign)
            List(tag, foreignMember);
        if (c.unlisted)
            Nested(tag, KvVorl::cBase, "u").SetType(integer);

        Outcome out = Run(tag);
        EXPECT_EQ(out.passed, c.ids.empty()) << c.what;
        EXPECT_EQ(out.ids, c.ids) << c.what << "\n" << recorder.All();
        if (c.foreign) {
            EXPECT_EQ(Text().find("-> member"), std::string::npos) << "no repair note without repair";
        }
        EXPECT_EQ(tag.GetMembers().Size(), c.foreign ? 2u : 1u) << "a check without repair changes nothing";

        // The repairing run is expected to pass although it still reports what it deleted. The
        // error answer returns before the confirming run, so a leftover finding would not go
        // unnoticed.
        recorder.answer = jbInformation;
        EXPECT_TRUE(Run(tag, both, true).passed) << c.what;
        if (!c.ids.empty()) {
            EXPECT_NE(Text().find("-> member deleted!"), std::string::npos) << Text();
        }
        recorder.answer = jbError;
        EXPECT_EQ(tag.GetMembers().Size(), c.listAfterRepair) << c.what;
        KvBase unlisted;
        EXPECT_EQ(tag.GetDefinition(unlisted, KvVorl::cBase, S("u")), c.unlisted && c.unlistedStays) << c.what;
        EXPECT_TRUE(foreignMember.IsValid()) << "the foreign member itself stays";
        Outcome again = Run(tag);
        EXPECT_TRUE(again.passed) << c.what << "\n" << recorder.All();
        EXPECT_EQ(again.ids, Ids{}) << c.what;
    }
}

// Only an entry local to another entity is foreign: a top-level entity that the list names is local to none, and
// neither the check nor its repair takes it from the list.
TEST_F(CTypes, ATopLevelEntryIsNotLocalElsewhere) {
    KvCTag tag(Struct("S", "m", integer).GetEntityPtr());
    KvBase global = CBase("global");
    List(tag, global);
    for (bool repair : {false, true}) {
        const Ids ids = Run(tag, both, repair).ids;
        // Counts this one id instead of comparing the whole list, which leaves open whether the
        // entry causes other findings.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), Msg::MemberNotLocal), 0) << recorder.All();
        EXPECT_EQ(std::as_const(tag).GetMembers().Size(), 2u) << "repair " << repair;
    }
    KvBase listed;
    EXPECT_TRUE(std::as_const(tag).GetMembers().GetBase(listed, KvVorl::cBase, S("global")));
}

// The list a repair drops from is the one the check read, also where the tag sees it only through its template;
// the template keeps its own.
TEST_F(CTypes, ARepairOfAListSeenThroughTheTemplateReportsWhatItDrops) {
    KvCTag pattern(Struct("T", "m", integer).GetEntityPtr());
    KvCTag tag = Tag("S", KvVorl::kv_struct);
    // The tag has no entries of its own and sees m through its template. Since m is local to the
    // template and not to the tag, it counts as a foreign entry here.
    tag.GetEntityPtr()->Base(pattern.GetEntityPtr().get());
    ASSERT_EQ(std::as_const(tag).GetMembers().Size(), 1u);

    recorder.answer = jbInformation;
    Outcome out = Run(tag, both, true);
    EXPECT_EQ(out.ids, Ids{Msg::MemberNotLocal}) << recorder.All();
    EXPECT_NE(Text().find("-> member deleted!"), std::string::npos) << Text();
    // The tag now shows an empty list while the template still has its entry, so the repair must
    // take effect at the tag and not in the list it shares. Changing the template's list would
    // alter whatever else is based on it.
    EXPECT_EQ(std::as_const(tag).GetMembers().Size(), 0u);
    EXPECT_EQ(std::as_const(pattern).GetMembers().Size(), 1u) << "the template keeps its list";
    recorder.answer = jbError;
    EXPECT_EQ(Run(tag).ids, Ids{});
}

TEST_F(CTypes, QuietMembersDropForeignEntriesWithoutReport) {
    KvCTag tag(Struct("S", "m", integer).GetEntityPtr());
    KvCTag other(Struct("O", "x", integer).GetEntityPtr());
    KvBase foreignMember;
    other.GetDefinition(foreignMember, KvVorl::cBase, S("x"));
    List(tag, foreignMember);
    // The same state fails with MemberNotLocal in the standard environment. Here the foreign entry
    // neither fails the check nor leaves a message, with or without repair.
    Outcome out = Run(tag, both, false, KvICheckOptions::quietMembers);
    EXPECT_TRUE(out.passed);
    EXPECT_EQ(out.ids, Ids{});
    out = Run(tag, both, true, KvICheckOptions::quietMembers);
    EXPECT_TRUE(out.passed);
    EXPECT_EQ(out.ids, Ids{});
    EXPECT_EQ(tag.GetMembers().Size(), 1u) << "the repair still drops the entry";
}

TEST_F(CTypes, ARemovedMemberInTheListIsAFindingAndRepairDropsIt) {
    KvCTag tag(Struct("S", "m", integer).GetEntityPtr());
    KvBase gone = Nested(tag, KvVorl::cBase, "gone");
    List(tag, gone);
    // The member has to be listed before it is removed, so that the list is left with an entry
    // whose entity is gone. That is reported as MemberNotValid, not as MemberNotLocal, and the
    // repair note says "removed" where a foreign entry gets "deleted".
    tag.GetEntityPtr()->RemoveEntity(gone.GetEntityPtr()->Key());
    ASSERT_EQ(tag.GetMembers().Size(), 2u) << "the list keeps its entry for the removed member";
    Outcome out = Run(tag);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.ids, Ids{Msg::MemberNotValid});
    recorder.answer = jbInformation;
    Run(tag, both, true);
    EXPECT_NE(Text().find("-> member removed!"), std::string::npos) << Text();
    EXPECT_EQ(tag.GetMembers().Size(), 1u);
}

// ---------------------------------------------------------------------------------------------------------------
// Enumerators

TEST_F(CTypes, AnEnumeratorBelongsToExactlyOneEnum) {
    KvCEnumerator lone = Enumerator("LONE");
    EXPECT_EQ(Run(lone, limits).ids, Ids{Msg::EnumeratorWithoutEnum});
    EXPECT_EQ(Run(lone, basic).ids, Ids{}) << "membership is a level bit 1 rule";
    // Looked up without creating the attribute, after both runs, to show that checking an
    // enumerator without a value leaves it without one.
    EXPECT_FALSE(lone.GetEntityPtr()->ConstAttribute(KvVorl::value)) << "the check creates no value list";

    KvCEnumerator twice = Enumerator("TWICE");
    KvCTag first = Tag("first", KvVorl::kv_enum);
    List(first, twice);
    List(first, twice);
    EXPECT_EQ(Run(twice, limits).ids, Ids{}) << "twice in the same enum counts once";

    KvCTag second = Tag("second", KvVorl::kv_enum);
    // The enumerator now has three entries in two enums. The message must give 2, the number of
    // different enums, not 3.
    List(second, twice);
    Outcome out = Run(twice, limits);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.ids, Ids{Msg::EnumeratorInSeveralEnums});
    EXPECT_NE(Text().find(" 2 "), std::string::npos) << Text();

    KvCEnumerator inStruct = Enumerator("IN_STRUCT");
    KvCTag s = Tag("notAnEnum", KvVorl::kv_struct);
    List(s, inStruct);
    out = Run(inStruct, limits);
    EXPECT_EQ(out.ids, Ids{Msg::EnumeratorInNonEnum});
    EXPECT_NE(Text().find("notAnEnum"), std::string::npos) << Text();
}

TEST_F(CTypes, AnEnumeratorsValueMustGiveAnInteger) {
    KvCTag colours = Tag("colours", KvVorl::kv_enum);
    // Lists the new enumerator in one enum, so the membership rule stays quiet and the ids come
    // from the value rules alone.
    auto listed = [&](const std::string& name) {
        KvCEnumerator e = Enumerator(name);
        List(colours, e);
        return e;
    };
    KvCDefine realDefine = Define("REAL_DEFINE");
    realDefine.SetRealValue(1.5);
    KvCDefine intDefine = Define("INT_DEFINE");
    intDefine.SetIntValue(4);
    // The product is 3, yet the define counts as a float because 1.5 is one: the type of the
    // expression decides, not whether its result is whole. In the same way 7 / 2.0 is refused
    // below while 7 / 2 is accepted.
    KvCDefine floatExpression = Define("FLOAT_EXPR");
    ASSERT_TRUE(KvValExpression(floatExpression.SetVal(KvVorl::valExpression).GetEntityPtr()).SetExpression("1.5 * 2"));

    struct Case {
        const char* what;
        KvCEnumerator e;
        std::int32_t level;
        Ids ids;
        // A fragment the first message must contain; it is looked for only where the case expects
        // a finding.
        std::string insert;
    };
    KvCEnumerator plain = listed("PLAIN");
    plain.SetIntValue(3);
    KvCEnumerator byEnumerator = listed("BY_ENUMERATOR");
    Refer(byEnumerator, plain);
    KvCEnumerator byRealDefine = listed("BY_REAL_DEFINE");
    Refer(byRealDefine, realDefine);
    KvCEnumerator byIntDefine = listed("BY_INT_DEFINE");
    Refer(byIntDefine, intDefine);
    KvCEnumerator byFloatDefine = listed("BY_FLOAT_DEFINE");
    Refer(byFloatDefine, floatExpression);
    KvCEnumerator real = listed("REAL");
    real.GetValue().AddVal(KvVorl::valReal).GetValReal().Add(2.5);
    KvCEnumerator floatExpr = listed("FLOAT");
    ASSERT_TRUE(
        KvValExpression(floatExpr.GetValue().AddVal(KvVorl::valExpression).GetEntityPtr()).SetExpression("7 / 2.0"));
    KvCEnumerator intExpr = listed("INT_EXPR");
    ASSERT_TRUE(
        KvValExpression(intExpr.GetValue().AddVal(KvVorl::valExpression).GetEntityPtr()).SetExpression("7 / 2"));
    // Two separate value entities, in contrast to the next enumerator, which has a single valInt
    // holding two numbers. Both must be reported as 2 values, so the rule counts numbers and not
    // just entities.
    KvCEnumerator twoValues = listed("TWO_VALUES");
    twoValues.SetIntValue(1);
    twoValues.GetValue().AddVal(KvVorl::valInt).GetValInt().Add(2);
    KvCEnumerator twoNumbers = listed("TWO_NUMBERS");
    twoNumbers.SetIntValue(1);
    twoNumbers.GetValue().GetVal(0).GetValInt().Add(2);

    // The level column matters as much as the value. A reference to another enumerator is refused
    // at level bit 0, but what a define contains is judged at level bit 1 or with
    // kvCheckReferrers, so the define of a real passes at level bit 0.
    const Case cases[] = {
        {"integer", plain, both, {}, ""},
        {"another enumerator", byEnumerator, basic, {Msg::WrongValueType}, "'cEnumerator'"},
        {"another enumerator, level bit 1 only", byEnumerator, limits, {}, ""},
        {"define of a real, level bit 0", byRealDefine, basic, {}, ""},
        {"define of a real, level bit 1", byRealDefine, limits, {Msg::WrongValueType}, "'valReal'"},
        {"define of a real, level bit 3", byRealDefine, kvCheckReferrers, {Msg::WrongValueType}, "'valReal'"},
        {"define of an integer", byIntDefine, both, {}, ""},
        {"define of a real expression", byFloatDefine, limits, {Msg::WrongValueType}, "'float'-valExpression"},
        {"a real", real, both, {}, ""},
        {"a real expression", floatExpr, basic, {Msg::WrongValueType}, "'float'-valExpression"},
        {"an integer expression", intExpr, both, {}, ""},
        {"two values", twoValues, basic, {Msg::WrongValueCount}, " 2 values"},
        {"two numbers in one", twoNumbers, basic, {Msg::WrongValueCount}, " 2 values"},
    };
    for (const Case& c : cases) {
        Outcome out = Run(c.e, c.level);
        EXPECT_EQ(out.ids, c.ids) << c.what << "\n" << recorder.All();
        EXPECT_EQ(out.passed, c.ids.empty()) << c.what;
        if (!c.ids.empty()) {
            EXPECT_NE(Text().find(c.insert), std::string::npos) << c.what << ": " << Text();
            EXPECT_EQ(out.names, std::vector<std::string>{"value"}) << c.what;
        }
    }
}

TEST_F(CTypes, AnEnumeratorHoldsNoTypeAttributes) {
    KvCTag colours = Tag("colours", KvVorl::kv_enum);
    KvCEnumerator e = Enumerator("E");
    List(colours, e);
    e.SetType(integer);
    e.SetBoolean(KvVorl::isConst, true);
    Outcome out = Run(e, basic);
    // The extra parentheses keep the preprocessor from splitting the macro arguments at the comma
    // inside the braces. The id appears twice, once for each attribute that is set.
    EXPECT_EQ(out.ids, (Ids{Msg::MustNotHaveValue, Msg::MustNotHaveValue}));
    EXPECT_EQ(out.names, (std::vector<std::string>{"type", "isConst"})) << "in the order of the list";
}

// ---------------------------------------------------------------------------------------------------------------
// Pointers

TEST_F(CTypes, APointerNeedsATypeUnlessItIsVoid) {
    KvCPointer untyped = Pointer("untyped");
    Outcome out = Run(untyped, basic);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.ids, Ids{Msg::NoType});
    EXPECT_EQ(out.names, std::vector<std::string>{"type"});

    KvCPointer voidPointer = Pointer("vp");
    voidPointer.SetIsVoidPtr(true);
    EXPECT_EQ(Run(voidPointer, basic).ids, Ids{});

    // Having a type is not enough: a pointer to an anonymous struct is refused, while the named
    // struct further down, otherwise built alike, is accepted.
    KvCTag anonymous = Tag("anon", KvVorl::kv_struct);
    anonymous.SetAnonymous(true);
    KvCPointer toAnonymous = Pointer("toAnon");
    toAnonymous.SetType(anonymous);
    // Run at both levels so that the single id also shows that the failure at level bit 0 ends the
    // check.
    out = Run(toAnonymous, both);
    EXPECT_EQ(out.ids, Ids{Msg::PointerToAnonymousStruct}) << "and nothing of level bit 1 after it";
    EXPECT_EQ(out.names, std::vector<std::string>{"type"});

    KvCTag named = Tag("named", KvVorl::kv_struct);
    KvCPointer toNamed = Pointer("toNamed");
    toNamed.SetType(named);
    EXPECT_EQ(Run(toNamed, basic).ids, Ids{});
}

TEST_F(CTypes, APointerIsInitialisedByValuesOrByInitNotBoth) {
    KvBase target = InstanceOf(integer, "target");
    KvCPointer p = Pointer("p");
    p.SetType(integer);
    p.SetPathEntity(KvVorl::init, target);
    EXPECT_EQ(Run(p, limits).ids, Ids{});
    // The value 0 is enough to clash with init, because the rule asks whether a value is present
    // and not what it is.
    p.GetValue().AddVal(KvVorl::valInt).GetValInt().Add(0);
    Outcome out = Run(p, limits);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.ids, Ids{Msg::PointerValuesAndInit});
    // Compares the end of the message only, which leaves its beginning open.
    EXPECT_TRUE(Text().ends_with(": " + p.GetRepInstanceName(true) + ": must not have both 'values' and 'init'"))
        << Text();
    EXPECT_EQ(out.names, (std::vector<std::string>{"init", "values"}));
}

TEST_F(CTypes, OnlyIntegersAndTokenDefinesInitialiseAPointer) {
    KvCDefine tokens = Define("TOKENS");
    tokens.SetStringValue("&x");
    // This flag is what makes a string define acceptable; the define TEXT goes without it and is
    // described as 'non-TokenString'.
    tokens.SetDisplayStringValueAsTokenString(true);
    KvCDefine text = Define("TEXT");
    text.SetStringValue("abc");
    KvCDefine real = Define("REAL");
    real.SetRealValue(0.5);
    // Has no value at all, so its description is plain cDefine, whereas the define of a real gives
    // valReal-cDefine.
    KvCDefine empty = Define("EMPTY");

    struct Case {
        const char* what;
        // Run once on a fresh pointer. The lambdas capture the defines by reference, which holds
        // because the defines outlive the table.
        std::function<void(KvCPointer&)> fill;
        std::string description;
    };
    const Case cases[] = {
        {"integer and token define",
         [&](KvCPointer& p) {
             p.GetValue().AddVal(KvVorl::valInt).GetValInt().Add(5);
             Refer(p, tokens);
         },
         ""},
        {"text define", [&](KvCPointer& p) { Refer(p, text); }, "'non-TokenString'-cDefine"},
        {"real define", [&](KvCPointer& p) { Refer(p, real); }, "valReal-cDefine"},
        {"empty define", [&](KvCPointer& p) { Refer(p, empty); }, "cDefine"},
        {"a real", [&](KvCPointer& p) { p.GetValue().AddVal(KvVorl::valReal).GetValReal().Add(1.0); }, "valReal"},
    };
    int n = 0;
    for (const Case& c : cases) {
        KvCPointer p = Pointer("p" + std::to_string(n++));
        p.SetType(integer);
        c.fill(p);
        Outcome out = Run(p, limits);
        // A case without a description is one that must pass, so there is no message to compare.
        if (c.description.empty()) {
            EXPECT_EQ(out.ids, Ids{}) << c.what << "\n" << recorder.All();
            continue;
        }
        EXPECT_EQ(out.ids, Ids{Msg::PointerInitNotAllowed}) << c.what << "\n" << recorder.All();
        EXPECT_TRUE(Text().ends_with(": " + p.GetRepName() + " init value of the type <" + c.description +
                                     "> not allowed for pointer definitions"))
            << Text();
        EXPECT_EQ(out.names, std::vector<std::string>{"values"});
    }
}

TEST_F(CTypes, APointerThatFailsTheBaseCheckStopsThere) {
    KvProjectSettings settings;
    ASSERT_TRUE(manager.GetProjectSettings(settings));
    // With a limit of 2, the eight letters of "longname" make the base check fail.
    settings.SetEntityNameLen(2);
    // Left without a type on purpose: if the pointer rules still ran, NoType would be among the
    // ids.
    KvCPointer p = Pointer("longname");
    Outcome out = Run(p, both);
    EXPECT_FALSE(out.passed);
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(out.ids.empty());
    for (std::uint32_t id : out.ids)
        EXPECT_NE(id, Msg::NoType) << "no pointer rule after a failed base check";
}

TEST_F(CTypes, TheVoidFlagComesFromTheEnclosingEntityOrTheDefinition) {
    KvCPointer own = Pointer("own");
    own.SetIsVoidPtr(false);
    // Preset to the opposite of the expected value, so the test sees that the getter wrote it. The
    // return value says whether the flag was found, not what it is: false is found here.
    bool isVoid = true;
    KvIMode mode;
    EXPECT_TRUE(own.GetSemIsVoidPtr(isVoid, &mode));
    EXPECT_FALSE(isVoid);
    EXPECT_EQ(mode.Word(), V);

    KvCPointer definition = Pointer("definition");
    definition.SetIsVoidPtr(true);
    KvCPointer instance = Pointer("instance");
    // The instance has no flag of its own and takes it from its definition; the mode word then
    // differs from that of a flag set directly.
    instance.SetInstanceOf(definition);
    isVoid = false;
    EXPECT_TRUE(instance.GetSemIsVoidPtr(isVoid, &mode));
    EXPECT_TRUE(isVoid);
    EXPECT_EQ(mode.Word(), V | I | R);

    KvCPointer typed = Pointer("typed");
    typed.SetType(definition);
    EXPECT_FALSE(typed.GetSemIsVoidPtr(isVoid, &mode)) << "the type is not followed";

    // Two pointers that are instances of each other, with no flag on either, so the search would
    // never end. It must stop by throwing.
    KvCPointer a = Pointer("a"), b = Pointer("b");
    a.SetInstanceOf(b);
    b.SetInstanceOf(a);
    EXPECT_THROW(a.GetSemIsVoidPtr(isVoid), JbTerminate);
}

TEST_F(CTypes, CastAndInitFollowTheTypeChain) {
    KvBase target = InstanceOf(integer, "target");
    KvCPointer type = Pointer("PT");
    type.SetTypedef(true);
    type.SetExplicitCast(true);
    type.SetPathEntity(KvVorl::init, target);
    // Sets neither cast nor init itself, so both answers must come from its type. This differs
    // from the void flag, which is not taken from the type.
    KvCPointer p = Pointer("p");
    p.SetType(type);
    bool cast = false;
    KvIMode mode;
    EXPECT_TRUE(p.GetSemExplicitCast(cast, &mode));
    EXPECT_TRUE(cast);
    EXPECT_TRUE(mode.IsIndirect());
    KvBase found;
    EXPECT_TRUE(p.GetSemInit(found, &mode));
    EXPECT_EQ(found, target);
    // These calls use the overloads that return the member path instead of the entity, once on the
    // type itself and once on the pointer through its type.
    KvMemberPath below, direct;
    EXPECT_TRUE(type.GetInit(direct));
    EXPECT_TRUE(p.GetSemInit(below, &mode)) << "a path has its member path, even an empty one";
    // With neither attributes nor a type there is nothing to follow, and the getters report this
    // by returning false.
    KvCPointer bare = Pointer("bare");
    EXPECT_FALSE(bare.GetSemInit(found, &mode));
    EXPECT_FALSE(bare.GetSemExplicitCast(cast, &mode));
}

// ---------------------------------------------------------------------------------------------------------------
// C bases and subsystems

TEST_F(CTypes, ACBaseNeedsATypeThatIsNotItself) {
    // Placed in memory like other top-level instances, so that the missing type is the only thing
    // to report.
    KvBase untyped = Placed(CBase("untyped"));
    EXPECT_EQ(Run(untyped, basic).ids, Ids{Msg::NoType});
    KvBase typed = Placed(InstanceOf(integer, "typed"));
    EXPECT_EQ(Run(typed, basic).ids, Ids{});
    EXPECT_EQ(Run(untyped, limits).ids, Ids{}) << "a level bit 0 rule";
}

TEST_F(CTypes, ASubsystemNamesNoSubsystem) {
    KvSubsystem top = Make<KvSubsystem>(KvVorl::subsystem, "top");
    KvSubsystem child = Make<KvSubsystem>(KvVorl::subsystem, "child");
    child.SetParent(top);
    EXPECT_EQ(Run(child, basic).ids, Ids{});
    KvSubsystem parent;
    KvIMode mode;
    EXPECT_TRUE(child.GetSemParent(parent, &mode));
    EXPECT_EQ(parent, top);
    EXPECT_EQ(mode.Word(), V);
    // The parent stays set, and it passed just before, so the finding comes from the subsystem
    // attribute alone. The same entity is allowed as parent and refused here.
    child.SetEntity(KvVorl::subsystem, top.GetEntityPtr());
    Outcome out = Run(child, basic);
    EXPECT_FALSE(out.passed);
    EXPECT_EQ(out.ids, Ids{Msg::MustNotHaveValue});
    EXPECT_EQ(out.names, std::vector<std::string>{"subsystem"});
}
