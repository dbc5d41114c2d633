/*
 * Checks how an enumerator gets its integer: from a number of its own, from an enumerator or
 * define that it names, from an expression, or by counting on from the members listed before it.
 * The fixture builds enums member by member, so the order of the Add calls decides the implicit
 * values. Semantic collects the result, the number and the mode of one query, so that a single
 * comparison covers all three. Values that lead back to themselves must end with a message and an
 * exception, while long but finite chains must pass.
 */
#include "support/project.h"
#include "vorl/cdesc.h"
#include "vorl/messages.h"
#include "vorl/values.h"

#include <optional>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

using Outcome = IntegerAnswer;

// The presets show what the query writes. A failure is expected as {false, -99, 0}: the number is
// left alone, but the mode is reset, so the 0x100 must be gone.
Outcome Semantic(const KvCEnumerator& e) {
    std::int32_t value = -99;
    KvIMode mode(0x100);
    bool found = e.GetSemIntValue(value, nullptr, &mode);
    return {found, value, mode.Word()};
}

class Enumerators : public ProjectTest {
protected:
    KvCTag Enum(const std::string& name, JbSymbol kind = KvVorl::kv_enum) {
        KvCTag tag = Make<KvCTag>(KvVorl::cTag, name);
        tag.SetKind(kind);
        return tag;
    }
    /// A new enumerator listed at the end of `tag`, with an explicit value when one is given.
    KvCEnumerator Add(KvCTag& tag, const std::string& name, std::optional<std::int32_t> value = std::nullopt) {
        KvCEnumerator e = Make<KvCEnumerator>(KvVorl::cEnumerator, name);
        // Asks whether a number was passed, not whether it is nonzero: an explicit 0 is stored as
        // well.
        if (value)
            e.SetIntValue(*value);
        // Being listed here is what gives the enumerator its place in the count; making it alone
        // does not.
        tag.AddEntity(KvVorl::members, e.GetEntityPtr());
        return e;
    }
    // Stores a reference as the value, so later changes to the target are seen by the enumerator.
    static void Refer(KvCEnumerator& e, const KvRoot& target) { e.SetEntity(KvVorl::value, target.GetEntityPtr()); }
};

// The additional bit marks a number that was counted and does not come from the enumerator's own
// value.
constexpr std::int32_t valid = KvIMode::valid, implicit = KvIMode::valid | KvIMode::indirect;

} // namespace

TEST_F(Enumerators, ImplicitValuesCountOnFromTheLastValue) {
    KvCTag tag = Enum("gear");
    // Counting starts with 0 for A; B sets 10, and C and D go on with 11 and 12.
    KvCEnumerator a = Add(tag, "A"), b = Add(tag, "B", 10), c = Add(tag, "C"), d = Add(tag, "D");
    EXPECT_EQ(Semantic(a), (Outcome{true, 0, implicit}));
    EXPECT_EQ(Semantic(b), (Outcome{true, 10, valid}));
    EXPECT_EQ(Semantic(c), (Outcome{true, 11, implicit}));
    EXPECT_EQ(Semantic(d), (Outcome{true, 12, implicit}));
    EXPECT_EQ(d.GetSemIntValue(), 12);

    // -1 has to count as an ordinary explicit value. ZERO follows it with 0, the same number a
    // first member would get.
    KvCTag negative = Enum("sign");
    KvCEnumerator minus = Add(negative, "MINUS", -1), zero = Add(negative, "ZERO");
    EXPECT_EQ(Semantic(minus), (Outcome{true, -1, valid}));
    EXPECT_EQ(Semantic(zero), (Outcome{true, 0, implicit}));
}

TEST_F(Enumerators, OnlyEnumeratorsOfAnEnumCount) {
    KvCTag tag = Enum("mixed");
    KvCEnumerator a = Add(tag, "A");
    tag.AddEntity(KvVorl::members, Make<KvCBase>(KvVorl::cBase, "notAnEnumerator").GetEntityPtr());
    KvCEnumerator b = Add(tag, "B");
    EXPECT_EQ(Semantic(a), (Outcome{true, 0, implicit}));
    EXPECT_EQ(Semantic(b), (Outcome{true, 1, implicit})) << "a member that is no enumerator takes no value";

    KvCTag structure = Enum("record", KvVorl::kv_struct);
    KvCEnumerator inStruct = Add(structure, "X");
    EXPECT_EQ(Semantic(inStruct), (Outcome{false, -99, 0}));
    // The form that returns the number gives 0 on failure, which cannot be told from a real 0;
    // only the form with a result can.
    EXPECT_EQ(inStruct.GetSemIntValue(), 0);

    KvCEnumerator alone = Make<KvCEnumerator>(KvVorl::cEnumerator, "ALONE");
    EXPECT_EQ(Semantic(alone), (Outcome{false, -99, 0}));
    alone.SetIntValue(4);
    EXPECT_EQ(Semantic(alone), (Outcome{true, 4, valid})) << "an explicit value needs no enum";
}

TEST_F(Enumerators, TheEnumIsTheFirstTagThatListsTheEnumerator) {
    KvCTag first = Enum("first");
    Add(first, "A", 5);
    // In `first` it follows 5 and is therefore 6. In `second` it is the only member and would be
    // 0.
    KvCEnumerator shared = Add(first, "SHARED");
    KvCTag second = Enum("second");
    second.AddEntity(KvVorl::members, shared.GetEntityPtr());
    EXPECT_EQ(Semantic(shared), (Outcome{true, 6, implicit}));
}

TEST_F(Enumerators, AnExplicitValueThatGivesNoIntegerLeavesTheImplicitOne) {
    KvCTag tag = Enum("gear");
    Add(tag, "A", 3);
    KvCEnumerator real = Add(tag, "REAL");
    // Stores the real 2.5 as the enumerator's own value. It is no integer, so the count from A
    // applies: 3 + 1 = 4.
    real.GetEntityPtr()
        ->Attribute(KvVorl::value)
        ->AddEmbedded(JbAttribute::append, {KvVorl::valReal, KvVorl::null})
        ->Attribute(KvVorl::value)
        ->AddDouble(JbAttribute::append, 2.5);
    std::int32_t value = -99;
    EXPECT_FALSE(real.GetIntValue(value));
    EXPECT_EQ(value, -99);
    EXPECT_EQ(Semantic(real), (Outcome{true, 4, implicit})) << "the own value that gives none is not its origin";
}

TEST_F(Enumerators, AValueMayNameAnotherEnumeratorOrADefine) {
    KvCTag tag = Enum("gear");
    Add(tag, "A", 7);
    KvCEnumerator b = Add(tag, "B");
    KvCTag other = Enum("other");
    KvCEnumerator alias = Add(other, "ALIAS");
    // ALIAS names B, which has no number of its own and is 7 + 1 = 8. NEXT then counts on from
    // ALIAS and is 9. ALIAS itself is not marked as indirect, because its own value supplied the
    // number.
    Refer(alias, b);
    KvCEnumerator next = Add(other, "NEXT");
    bool isSigned = false;
    std::int32_t value = 0;
    ASSERT_TRUE(alias.GetIntValue(value, &isSigned));
    EXPECT_EQ(value, 8) << "the value named is the semantic one";
    EXPECT_TRUE(isSigned) << "written by the explicit value met on the way";
    EXPECT_EQ(Semantic(alias), (Outcome{true, 8, valid}));
    EXPECT_EQ(Semantic(next), (Outcome{true, 9, implicit}));

    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "BASE");
    define.SetIntValue(-20);
    KvCEnumerator fromDefine = Add(other, "FROM_DEFINE");
    Refer(fromDefine, define);
    ASSERT_TRUE(fromDefine.GetIntValue(value, &isSigned));
    EXPECT_EQ(value, -20);
    EXPECT_TRUE(isSigned);

    // The define now holds a text, so the reference gives no integer. FROM_DEFINE falls back to
    // counting on from NEXT: 9 + 1 = 10.
    define.SetStringValue("text");
    EXPECT_FALSE(fromDefine.GetIntValue(value));
    EXPECT_EQ(Semantic(fromDefine), (Outcome{true, 10, implicit}));
}

TEST_F(Enumerators, ValuesThatNameEachOtherEndWithTheCycleMessage) {
    TypeLevel level(20);
    KvCTag tag = Enum("loop");
    KvCEnumerator a = Add(tag, "A"), b = Add(tag, "B");
    Refer(a, b);
    Refer(b, a);
    std::int32_t value = 0;
    EXPECT_THROW(a.GetSemIntValue(value), JbTerminate);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.back().id, Msg::CyclicTypeChain);

    // Through an implicit value: A names B, whose value counts on from A.
    KvCTag implicitLoop = Enum("implicitLoop");
    KvCEnumerator first = Add(implicitLoop, "FIRST"), second = Add(implicitLoop, "SECOND");
    Refer(first, second);
    // Drops the message of the first loop, so that the comparison below proves that this one
    // reports exactly once. The query starts at SECOND, which counts on from FIRST, which names
    // SECOND again.
    recorder.Clear();
    EXPECT_THROW(second.GetSemIntValue(value), JbTerminate);
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::CyclicTypeChain});
}

TEST_F(Enumerators, ALongChainWithinTheBoundIsNoCycle) {
    TypeLevel level(20);
    KvCTag tag = Enum("chain");
    std::vector<KvCEnumerator> chain;
    chain.push_back(Add(tag, "E0", 42));
    // Each enumerator names the one before it, so the last reaches the 42 of E0 through 19
    // references, within the level of 20.
    for (int i = 1; i < 20; ++i) {
        chain.push_back(Add(tag, "E" + std::to_string(i)));
        Refer(chain.back(), chain[chain.size() - 2]);
    }
    EXPECT_EQ(chain.back().GetSemIntValue(), 42);
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
}

TEST_F(Enumerators, SetIntValueReplacesTheHead) {
    KvCEnumerator e = Make<KvCEnumerator>(KvVorl::cEnumerator, "E");
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "D");
    e.SetEntity(KvVorl::value, define.GetEntityPtr());
    // The second entry tells replacing the head apart from replacing the whole list: it has to be
    // still there after SetIntValue.
    e.AddEntity(KvVorl::value, define.GetEntityPtr());
    e.SetIntValue(5);
    JbConstAttributePtr values = e.GetEntityPtr()->ConstAttribute(KvVorl::value);
    ASSERT_EQ(values->Size(), 2u);
    EXPECT_EQ(values->EntityAt(0)->Kind(), KvVorl::valInt);
    EXPECT_EQ(values->EntityAt(1), define.GetEntityPtr().get());
    std::int32_t value = 0;
    bool isSigned = false;
    ASSERT_TRUE(e.GetIntValue(value, &isSigned));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(isSigned);
}

TEST_F(Enumerators, ALargeEnumCountsAsC) {
    KvCTag tag = Enum("large");
    std::vector<KvCEnumerator> all;
    std::vector<std::int32_t> expected;
    // Starts one below zero, as if a member with -1 came before. The explicit values restart it: i
    // = 0 gives -500, i = 96 is then -404, and i = 97 gives 97 * 3 - 500 = -209.
    std::int32_t counter = -1;
    for (int i = 0; i < 1000; ++i) {
        std::optional<std::int32_t> value;
        if (i % 97 == 0)
            value = i * 3 - 500;
        all.push_back(Add(tag, "E" + std::to_string(i), value));
        counter = value ? *value : counter + 1;
        expected.push_back(counter);
        // These members are no enumerators and must not move the count, so `counter` is left alone
        // here.
        if (i % 10 == 0)
            tag.AddEntity(KvVorl::members, Make<KvCBase>(KvVorl::cBase, "b" + std::to_string(i)).GetEntityPtr());
    }
    // Steps of 37 against explicit values every 97 members make the samples fall at different
    // distances from the last explicit one.
    for (std::size_t i = 0; i < all.size(); i += 37)
        EXPECT_EQ(all[i].GetSemIntValue(), expected[i]) << i;
    EXPECT_EQ(all.back().GetSemIntValue(), expected.back());
}

TEST_F(Enumerators, AnExpressionGivesAValueWhenItsResultIsAnInteger) {
    KvCDefine allBits = Make<KvCDefine>(KvVorl::cDefine, "ALL_BITS");
    allBits.SetIntValue(-1);
    // Shown in hex, a negative define is read as unsigned. ALL_BITS - 1 is thus 4294967295 - 1 =
    // 4294967294, whose 32 bits read as signed are -2.
    allBits.SetDisplayIntValueInHex(true);
    KvCTag tag = Enum("computed");
    KvCEnumerator product = Add(tag, "PRODUCT"), pattern = Add(tag, "PATTERN"), real = Add(tag, "REAL");
    // Embeds an empty expression as the first value and fills it from the text. A failing
    // ASSERT_TRUE leaves only this lambda; the test goes on.
    auto expression = [](KvCEnumerator& e, const char* text) {
        KvValExpression written(
            e.GetEntityPtr()->Attribute(KvVorl::value)->SetEmbedded(0, {KvVorl::valExpression, KvVorl::null}));
        ASSERT_TRUE(written.SetExpression(text)) << text;
    };
    expression(product, "6 * 7");
    expression(pattern, "ALL_BITS - 1");
    expression(real, "1.5");

    std::int32_t value = 0;
    bool isSigned = false;
    ASSERT_TRUE(product.GetIntValue(value, &isSigned));
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(isSigned);
    ASSERT_TRUE(pattern.GetIntValue(value, &isSigned));
    EXPECT_EQ(value, -2) << "the unsigned result as its bit pattern";
    EXPECT_FALSE(isSigned);
    EXPECT_FALSE(real.GetIntValue(value));
    EXPECT_EQ(Semantic(real), (Outcome{true, -1, implicit})) << "one more than the pattern before it";
    // Preset to true so that the false can only come from PATTERN, which the count for REAL starts
    // from.
    isSigned = true;
    ASSERT_TRUE(real.GetSemIntValue(value, &isSigned));
    EXPECT_FALSE(isSigned) << "the last explicit value met on the way was unsigned";

    KvCTag plain = Enum("plain");
    KvCEnumerator first = Add(plain, "FIRST"), second = Add(plain, "SECOND");
    // Tries both presets, because a single one could not tell an untouched flag from one that
    // happened to be written with the same value.
    for (bool before : {false, true}) {
        isSigned = before;
        ASSERT_TRUE(second.GetSemIntValue(value, &isSigned));
        EXPECT_EQ(isSigned, before) << "no explicit value on the way";
    }
    EXPECT_EQ(first.GetSemIntValue(), 0);
}

TEST_F(Enumerators, ThePositiveValueQueryReadsEveryExplicitValue) {
    KvCTag tag = Enum("gear");
    KvCEnumerator first = Add(tag, "FIRST", 2), implicitOne = Add(tag, "IMPLICIT"), alias = Add(tag, "ALIAS"),
                  negative = Add(tag, "NEGATIVE", -4);
    Refer(alias, first);
    struct Case {
        KvCEnumerator e;
        bool positive;
    };
    // IMPLICIT would count to 3 but has no explicit value, so the predicate denies it. ALIAS
    // passes through the 2 of the enumerator it names.
    for (const Case& c : {Case{first, true}, Case{implicitOne, false}, Case{alias, true}, Case{negative, false}})
        EXPECT_EQ(KvVorl::CEnumeratorPosIntPredicate(c.e.GetEntityPtr()), c.positive) << c.e.InstanceName().Str();
}
