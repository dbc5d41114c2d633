// Axes: their values along the type chain, the rounding of the integer forms, and the number of points with
// its search.

#include "kvbase/fixture.h"
#include "vorl/messages.h"

#include <cmath>
#include <limits>

namespace vorltest {
namespace {

class Axes : public TypesTest {
protected:
    KvAxis Axis(const std::string& name) { return Make<KvAxis>(KvVorl::axis, name); }
    // A define with an integer value, the kind that can serve as a size. Tests that need a define
    // without a number make one with a text instead.
    KvCDefine Define(const std::string& name, std::int32_t value) {
        KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, name);
        define.SetIntValue(value);
        return define;
    }
    KvCEnumerator Enumerator(const std::string& name, std::int32_t value) {
        KvCEnumerator enumerator = Make<KvCEnumerator>(KvVorl::cEnumerator, name);
        enumerator.SetIntValue(value);
        return enumerator;
    }
    /// An axis that is an instance of `definition`.
    KvAxis InstanceOf(const KvBase& definition, const std::string& name) {
        KvAxis axis = Axis(name);
        axis.SetInstanceOf(definition);
        return axis;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// The stored number of points

TEST_F(Axes, TheSizeIsAnIntegerADefineOrAnEnumerator) {
    // Without a size, the reading forms differ: the ones with an output answer false and leave it
    // alone, the plain number is 0, and those that must return a type or a handle throw.
    KvAxis axis = Axis("A");
    std::int32_t size = -7;
    EXPECT_FALSE(axis.HasAxisSize());
    EXPECT_FALSE(axis.GetAxisSize(size));
    EXPECT_EQ(size, -7);
    EXPECT_EQ(axis.GetAxisSize(), 0);
    EXPECT_THROW_PTR(axis.AxisSizeType(), JbNullPointerException);
    EXPECT_THROW_PTR(axis.GetAxisSizeCDefine(), JbNullPointerException);
    EXPECT_THROW_PTR(axis.GetAxisSizeCEnumerator(), JbNullPointerException);
    // Checked after all the reads above, since any of them could have created the attribute.
    EXPECT_EQ(axis.GetEntityPtr()->AttributeCount(), 0u) << "reading created an attribute";

    KvCDefine eight = Define("EIGHT", 8);
    axis.SetAxisSize(eight);
    EXPECT_TRUE(axis.HasAxisSize());
    EXPECT_TRUE(axis.AxisSizeIsCDefine());
    EXPECT_EQ(axis.GetAxisSizeCDefine(), eight);
    // The number is read through the define, so callers need not know which kind of size is
    // stored.
    ASSERT_TRUE(axis.GetAxisSize(size));
    EXPECT_EQ(size, 8);
    KvCEnumerator none;
    EXPECT_FALSE(axis.GetAxisSizeCEnumerator(none)) << "the size is a define";
    EXPECT_FALSE(none.IsValid());

    axis.SetAxisSize(5);
    EXPECT_TRUE(axis.AxisSizeIsInteger());
    EXPECT_EQ(axis.AxisSizeType(), KvVorl::integer);
    EXPECT_EQ(axis.GetAxisSize(), 5);
    KvCDefine define;
    EXPECT_FALSE(axis.GetAxisSizeCDefine(define));
    // The attribute holds one element whatever its kind; setting another kind replaces it and does
    // not add to it.
    EXPECT_EQ(axis.GetSize(KvVorl::axisSize), 1u) << "the integer replaced the define";

    KvCEnumerator three = Enumerator("THREE", 3);
    axis.SetAxisSize(three);
    EXPECT_TRUE(axis.AxisSizeIsCEnumerator());
    ASSERT_TRUE(axis.GetAxisSizeCEnumerator(none));
    EXPECT_EQ(none, three);
    EXPECT_EQ(axis.GetAxisSizeCEnumerator(), three);
    EXPECT_EQ(axis.GetAxisSize(), 3);

    axis.SetAxisSize(KvCEnumerator());
    EXPECT_FALSE(axis.HasAxisSize()) << "an empty handle removes the size";
}

// Two sizes that exist but yield no number: an integer element without a value and a define that
// holds a text. Both count as no size at all.
TEST_F(Axes, ASizeThatGivesNoIntegerIsNone) {
    KvAxis axis = Axis("A");
    // An integer element without its value.
    axis.GetEntityPtr()->Attribute(KvVorl::axisSize)->SetEmbedded(0, {KvVorl::integer, KvVorl::null});
    std::int32_t size = 99;
    EXPECT_FALSE(axis.GetAxisSize(size));
    EXPECT_EQ(size, 99);

    KvCDefine text = Make<KvCDefine>(KvVorl::cDefine, "TEXT");
    text.SetStringValue("eight");
    axis.SetAxisSize(text);
    EXPECT_FALSE(axis.GetAxisSize(size));
    // The plain form gives 0 here as well, so only the form with an output can tell "no number"
    // from a stored 0.
    EXPECT_EQ(axis.GetAxisSize(), 0);
}

// Even the stored number, not only the semantic one, looks into the template when the axis has no
// size of its own.
TEST_F(Axes, TheTemplateGivesTheSizeAndAnOwnSizeHidesIt) {
    KvAxis templ = Axis("T");
    templ.SetAxisSize(4);
    KvAxis axis = Axis("A");
    axis.SetTemplate(templ);
    EXPECT_EQ(axis.GetAxisSize(), 4);
    axis.SetAxisSize(Define("SIX", 6));
    EXPECT_EQ(axis.GetAxisSize(), 6);
    // Setting the size on the axis must not write through to the template.
    EXPECT_EQ(templ.GetAxisSize(), 4);
}

// ---------------------------------------------------------------------------------------------------------------
// The semantic number of points

TEST_F(Axes, AnInstanceTakesTheSizeOfItsDefinitionAsReadOnly) {
    // The definition alone has a size at first, so the instance can only get the 6 through its
    // reference.
    KvAxis definition = Axis("D");
    definition.SetAxisSize(6);
    KvAxis instance = InstanceOf(definition, "I");
    std::int32_t size = 0;
    ASSERT_TRUE(instance.GetSemAxisSize(size));
    EXPECT_EQ(size, 6);
    KvRoot element;
    KvIMode mode;
    ASSERT_TRUE(instance.GetSemAxisSize(element, &mode));
    EXPECT_EQ(element.TypeName(), KvVorl::integer);
    EXPECT_EQ(mode.Word(), V | I | R);

    // Its own size is its own; as an instance it is still not the instance's to change.
    instance.SetAxisSize(2);
    // The mode object is used again; the reset keeps marks of the previous call out of the next
    // comparison.
    mode.Reset();
    ASSERT_TRUE(instance.GetSemAxisSize(element, &mode));
    EXPECT_EQ(KvRoot(element).GetInteger(KvVorl::value), 2);
    EXPECT_EQ(mode.Word(), V | R);
    mode.Reset();
    // The definition is not an instance of anything, so its own size comes without the read-only
    // mark.
    ASSERT_TRUE(definition.GetSemAxisSize(element, &mode));
    EXPECT_EQ(mode.Word(), V);
}

TEST_F(Axes, TheSearchFollowsTheTypesOfTheEndOfTheInstanceChainOnly) {
    // I -> M -> D by instanceOf; D's type T1 -> T2 holds the size. M holds a size that is passed over.
    KvAxis t2 = Axis("T2");
    t2.SetAxisSize(Define("N", 9));
    KvAxis t1 = Axis("T1");
    t1.SetType(t2);
    KvAxis d = Axis("D");
    d.SetType(t1);
    KvAxis m = InstanceOf(d, "M");
    // This 3 is nearer than the 9 of T2, and the search must still not take it: it goes to D at
    // the end of the instance chain first and follows only the types from there.
    m.SetAxisSize(3);
    KvAxis i = InstanceOf(m, "I");

    std::int32_t size = 0;
    ASSERT_TRUE(i.GetSemAxisSize(size));
    EXPECT_EQ(size, 9);
    KvCDefine define;
    ASSERT_TRUE(i.GetSemAxisSizeCDefine(define));
    EXPECT_EQ(define.InstanceName(), S("N"));
    KvCEnumerator enumerator;
    EXPECT_FALSE(i.GetSemAxisSizeCEnumerator(enumerator));

    // A size that gives no integer lets the search go on.
    KvCDefine text = Make<KvCDefine>(KvVorl::cDefine, "TEXT");
    text.SetStringValue("x");
    // T1 now comes before T2 on the way. Its define has no number, so the search for an integer
    // goes on to the 9, while the search for a define stops at T1.
    t1.SetAxisSize(text);
    ASSERT_TRUE(i.GetSemAxisSize(size));
    EXPECT_EQ(size, 9);
    ASSERT_TRUE(i.GetSemAxisSizeCDefine(define));
    EXPECT_EQ(define, text) << "the define test asks only for the kind";

    KvAxis lone = Axis("L");
    size = 77;
    EXPECT_FALSE(lone.GetSemAxisSize(size));
    EXPECT_EQ(size, 77);
    KvRoot element;
    // The mode starts with a mark already set, to show that a search without a result does not
    // leave a valid one behind.
    KvIMode mode(R);
    EXPECT_FALSE(lone.GetSemAxisSize(element, &mode));
    EXPECT_FALSE(mode.IsValid());
}

TEST_F(Axes, ACyclicTypeChainEndsTheSearchWithMessage1003) {
    TypeLevel level(8);
    KvAxis a = Axis("A");
    KvAxis b = Axis("B");
    KvAxis c = Axis("C");
    // B and C are each the type of the other. A leads to B as its definition, and from there the
    // walk would go B, C, B, C without end.
    b.SetType(c);
    c.SetType(b);
    a.SetInstanceOf(b);
    std::int32_t size = 0;
    // The search is broken off by an exception, not by a false answer, so a cycle cannot be
    // mistaken for a missing size.
    EXPECT_THROW(a.GetSemAxisSize(size), JbTerminate);
    ASSERT_FALSE(recorder.Ids().empty());
    EXPECT_EQ(recorder.Ids().back(), 1003u);
    EXPECT_EQ(recorder.Ids().size(), 1u) << "the search ends at the first message";
}

// ---------------------------------------------------------------------------------------------------------------
// Values

TEST_F(Axes, TheValuesOfADefinitionAreReadOnlyOnlyWhereTheDefinitionOwnsThem) {
    // Being virtual and the deposit belong to the definition and are read-only in an instance,
    // even where the instance holds its own value. The monotony is merely inherited.
    KvAxis definition = Axis("D");
    definition.SetIsVirtual(true);
    definition.SetDeposit(KvVorl::difference);
    definition.SetMonotony(KvVorl::increasing);
    KvAxis instance = InstanceOf(definition, "I");

    bool on = false;
    JbSymbol symbol;
    KvIMode mode;
    ASSERT_TRUE(instance.GetSemIsVirtual(on, &mode));
    EXPECT_TRUE(on);
    EXPECT_EQ(mode.Word(), V | I | R);
    mode.Reset();
    ASSERT_TRUE(instance.GetSemMonotony(symbol, &mode));
    EXPECT_EQ(symbol, KvVorl::increasing);
    EXPECT_EQ(mode.Word(), V | I) << "the monotony is inherited without the instance rule";

    // An own value of an instance is read-only all the same for the two values the definition decides.
    instance.SetIsVirtual(false);
    instance.SetDeposit(KvVorl::absolute);
    mode.Reset();
    ASSERT_TRUE(instance.GetSemIsVirtual(on, &mode));
    EXPECT_FALSE(on);
    EXPECT_EQ(mode.Word(), V | R);
    mode.Reset();
    ASSERT_TRUE(instance.GetSemDeposit(symbol, &mode));
    EXPECT_EQ(symbol, KvVorl::absolute);
    EXPECT_EQ(mode.Word(), V | R);
    mode.Reset();
    ASSERT_TRUE(definition.GetSemDeposit(symbol, &mode));
    EXPECT_EQ(mode.Word(), V);

    KvAxis lone = Axis("L");
    EXPECT_FALSE(lone.GetSemIsVirtual(on));
    // A symbol that the attribute does not know is refused with an exception, and nothing is
    // stored, as the next line confirms.
    EXPECT_THROW_PTR(lone.SetDeposit(S("sideways")), JbTofaException);
    EXPECT_FALSE(lone.GetDeposit(symbol));
}

TEST_F(Axes, TheIntegerFormsOfRealValuesRoundHalvesUpward) {
    struct Case {
        double stored;
        std::int32_t read;
    };
    // A half goes up, towards the larger number: 2.5 gives 3, but -2.5 gives -2, while -2.6 gives
    // -3. Values outside the range stop at its ends, so 1e12 reads as 2147483647. The smallest
    // integer is written as a difference because 2147483648 does not fit into a 32-bit int.
    const Case cases[] = {{2.5, 3},   {-2.5, -2}, {-3.0, -3},         {2.4, 2},
                          {-2.6, -3}, {0.0, 0},   {1e12, 2147483647}, {-1e12, -2147483647 - 1}};
    KvAxis definition = Axis("D");
    KvAxis axis = InstanceOf(definition, "A");
    using Getter = bool (KvAxis::*)(std::int32_t&) const;
    using SemGetter = bool (KvAxis::*)(std::int32_t&, KvIMode*) const;
    // The member pointer types select the integer overloads, as the same getters also exist for
    // double. This lets one loop run all the cases over three attributes.
    struct Value {
        JbSymbol attr;
        Getter get;
        SemGetter sem;
    };
    const Value values[] = {
        {KvVorl::equidistantStart, &KvAxis::GetEquidistantStart, &KvAxis::GetSemEquidistantStart},
        {KvVorl::equidistantShift, &KvAxis::GetEquidistantShift, &KvAxis::GetSemEquidistantShift},
        {KvVorl::threshold, &KvAxis::GetThreshold, &KvAxis::GetSemThreshold},
    };
    for (const Value& value : values) {
        for (const Case& c : cases) {
            // Written as a real number by its attribute, so that the integer getters have
            // something to round.
            definition.SetReal(value.attr, c.stored);
            std::int32_t out = 12345;
            // The plain getter does not follow the reference to the definition; only the semantic
            // one below does.
            EXPECT_FALSE((axis.*value.get)(out)) << "the instance holds none";
            KvIMode mode;
            ASSERT_TRUE((axis.*value.sem)(out, &mode)) << value.attr.Str();
            EXPECT_EQ(out, c.read) << value.attr.Str() << " " << c.stored;
            EXPECT_EQ(mode.Word(), V | I);
            ASSERT_TRUE((definition.*value.get)(out));
            EXPECT_EQ(out, c.read) << value.attr.Str() << " " << c.stored;
        }
    }
    // The integer setter stores a real number, which the real getter then returns exactly.
    axis.SetEquidistantStart(std::int32_t{-3});
    double real = 0.0;
    ASSERT_TRUE(axis.GetEquidistantStart(real));
    EXPECT_EQ(real, -3.0);
    // The definition still holds the last case, -1e12, so reading 0.25 also shows that an own
    // threshold comes first.
    axis.SetThreshold(0.25);
    ASSERT_TRUE(axis.GetSemThreshold(real));
    EXPECT_EQ(real, 0.25);
}

TEST_F(Axes, TheOtherValuesFollowTheTypeChain) {
    KvAxis type = Axis("T");
    KvAxis axis = Axis("A");
    axis.SetType(type);
    type.SetMaxDiff(12);
    type.SetMonotonyCheck(true);
    type.SetEquidistantShift(0.5);
    std::int32_t diff = 0;
    bool check = false;
    double shift = 0.0;
    KvIMode mode;
    EXPECT_FALSE(axis.GetMaxDiff(diff));
    ASSERT_TRUE(axis.GetSemMaxDiff(diff, &mode));
    EXPECT_EQ(diff, 12);
    EXPECT_EQ(mode.Word(), V | I);
    // The plain form gives false when the axis has no value of its own, although its type says
    // true.
    EXPECT_FALSE(axis.GetMonotonyCheck());
    ASSERT_TRUE(axis.GetSemMonotonyCheck(check));
    EXPECT_TRUE(check);
    ASSERT_TRUE(axis.GetSemEquidistantShift(shift));
    EXPECT_EQ(shift, 0.5);
    // An own value ends the search at the axis, and the mark for an inherited one must disappear
    // from the mode.
    axis.SetMaxDiff(3);
    mode.Reset();
    ASSERT_TRUE(axis.GetSemMaxDiff(diff, &mode));
    EXPECT_EQ(diff, 3);
    EXPECT_EQ(mode.Word(), V);
}

TEST_F(Axes, TheMeasurementIsAPathValue) {
    KvBase online = Make<KvBase>(KvVorl::online, "speed");
    KvAxis type = Axis("T");
    KvAxis axis = Axis("A");
    axis.SetType(type);
    KvBase found;
    KvMemberPath memberPath;
    // Each of the two forms, for the base and for the member path, must fail on its own when
    // neither the axis nor its type has a measurement.
    EXPECT_FALSE(axis.GetSemOnline(found));
    EXPECT_FALSE(axis.GetSemOnline(memberPath));

    KvMemberPath written = type.SetOnlineAndGetMemberPath(online);
    // The member path is extended after the measurement was set. The 2 must still be found when
    // reading through the axis, so the returned handle works on the stored path.
    written.AddInteger(2);
    KvIMode mode;
    ASSERT_TRUE(axis.GetSemOnline(found, &mode));
    EXPECT_EQ(found, online);
    EXPECT_EQ(mode.Word(), V | I);
    ASSERT_TRUE(axis.GetSemOnline(memberPath));
    ASSERT_EQ(memberPath.Size(), 1u);
    EXPECT_EQ(memberPath.GetInteger(0), 2);
    // What the type holds stays invisible to the plain getter of the axis.
    EXPECT_FALSE(axis.GetOnline(found));

    axis.SetOnline(online);
    ASSERT_TRUE(axis.GetOnline(found));
    EXPECT_EQ(found, online);
    EXPECT_FALSE(axis.GetOnline(memberPath)) << "a new path has no member path";
    // An empty handle removes the measurement, just as it removes a size.
    axis.SetOnline(KvBase());
    EXPECT_FALSE(axis.GetOnline(found));
}

} // namespace
} // namespace vorltest
