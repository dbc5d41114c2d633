/*
 * Checks how initial values of parameters, axes and maps are stored and read back as blocks of
 * numbers or as text. Some tests write a block with SetSemIValues, compare the stored form as text
 * made by Stored, then read it back with GetSemIValues. Others build the stored value by hand
 * through GetValue, to reach forms such as integer rows, defines and expressions, and only read.
 * The range tests also look at the messages gathered in the fixture's recorder, which keeps them
 * until it is cleared. Its answer decides whether a reported finding still lets the read succeed.
 */
#include "kvbase/fixture.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

class InitValues : public TypesTest {
protected:
    /// A top-level axis of `points` points (no size when 0).
    KvBase Axis(const std::string& name, std::int32_t points) {
        KvBase axis = Top(KvVorl::axis, name);
        // Zero leaves the size unset, which is not the same as a stored size of 0. A test that
        // needs a stored 0 has to call SetAxisSize itself.
        if (points != 0)
            SetAxisSize(axis, points);
        return axis;
    }
    static void SetAxisSize(KvBase& axis, std::int32_t points) { axis.As<KvAxis>().SetAxisSize(points); }
    /// A map over new axes of these numbers of points, in slot order.
    KvBase Map(const std::string& name, const std::vector<std::int32_t>& points) {
        KvBase map = Top(KvVorl::kv_map, name);
        // The slot number goes into the axis name, so the axes of one map are told apart at top
        // level. The order of `points` becomes the order of the slots.
        for (std::size_t i = 0; i < points.size(); ++i)
            AddAxis(map, Axis(name + "_axis" + std::to_string(i), points[i]));
        return map;
    }
    static void AddAxis(KvBase& map, const KvBase& axis) {
        // The new axis goes into the slot after the last one, so the order of calls fixes the
        // order of dimensions. The map changes through this local handle, and callers see it
        // because handles refer to one entity.
        KvMap m = map.As<KvMap>();
        m.SetAxis(axis.As<KvAxis>(), m.GetNumberOfAxes());
    }

    /// The elements of the whole block, in storage order.
    static std::vector<double> All(const KvIValues& values) {
        std::vector<double> all;
        // Runs to GetSize, the full number of elements, and not to GetInternalSize, which can be
        // smaller. A block of 12 elements with only the first one set has an internal size of 1
        // but still gives 12 numbers here, the others 0.
        for (std::int32_t i = 0; i < values.GetSize(); ++i)
            all.push_back(values.GetInternalElem(i));
        return all;
    }
};

/// The stored initial value, written out: R(1,2) for a valReal, I(..) a valInt, S'..' a valString, A[..] a
/// valArray, X an expression, D a define, E an enumerator.
std::string Stored(const JbConstAttributePtr& list);

// Calls Stored for the content of an array, and Stored calls back for each entry, so nested arrays
// come out as nested brackets. Content may be null: an array then gives A[], a string S'' and a
// number row R() or I().
std::string StoredEntity(const JbEntity& e) {
    JbConstAttributePtr content = e.ConstAttribute(KvVorl::value);
    const JbSymbol kind = e.Kind();
    if (kind == KvVorl::valArray)
        return "A[" + Stored(content) + "]";
    if (kind == KvVorl::valString)
        return "S'" + (content ? std::string(content->StringAt(0)) : std::string()) + "'";
    if (kind == KvVorl::valReal || kind == KvVorl::valInt) {
        std::string out = kind == KvVorl::valReal ? "R(" : "I(";
        // The null check on content is part of the loop condition, so a row without content skips
        // the loop and still gets its closing bracket.
        for (std::uint32_t i = 0; content && i < content->Size(); ++i) {
            double real = 0.0;
            std::int32_t integer = 0;
            if (i > 0)
                out += ",";
            if (content->GetDouble(i, real)) {
                // std::to_string writes six decimals: 2.5 becomes 2.500000 and is cut to 2.5,
                // while 100 becomes 100.000000, then "100." and at last 100. The decimal point
                // stops the cut, so zeros of the whole part stay. Numbers that differ only after
                // the sixth decimal look equal in this text.
                std::string text = std::to_string(real);
                text.erase(text.find_last_not_of('0') + 1);
                if (text.back() == '.')
                    text.pop_back();
                out += text;
            } else if (content->GetLong(i, integer)) {
                out += std::to_string(integer);
            }
        }
        return out + ")";
    }
    return kind == KvVorl::cDefine ? "D" : kind == KvVorl::cEnumerator ? "E" : "X";
}

// Entries are parted by one space, and a null list gives an empty text, the same as an empty list.
std::string Stored(const JbConstAttributePtr& list) {
    std::string out;
    for (std::uint32_t i = 0; list && i < list->Size(); ++i)
        out += (i > 0 ? " " : "") + StoredEntity(*list->EntityAt(i));
    return out;
}

std::string Stored(const KvBase& entity) { return Stored(entity.GetEntityPtr()->ConstOwnAttribute(KvVorl::value)); }

/// The first stored list, row or layer that ends in an element equal to the one before it; empty when none does.
std::string RepeatedTail(const JbConstAttributePtr& list) {
    // A missing list holds no repeat, which also ends the descent at entities without a value
    // attribute.
    if (!list)
        return "";
    const std::uint32_t n = list->Size();
    // The owner of the list tells what it holds: under a valReal the entries are doubles,
    // otherwise they are read as entities. That fits blocks written by SetSemIValues, whose rows
    // are valReal in these tests.
    if (list->Parent()->Kind() == KvVorl::valReal) {
        double last = 0.0, before = 0.0;
        const bool repeated =
            n >= 2 && list->GetDouble(n - 1, last) && list->GetDouble(n - 2, before) && last == before;
        return repeated ? StoredEntity(*list->Parent()) : "";
    }
    // Rows and layers are compared by their written form, which covers their whole nested content
    // in one step.
    if (n >= 2 && StoredEntity(*list->EntityAt(n - 1)) == StoredEntity(*list->EntityAt(n - 2)))
        return Stored(list);
    // The end of this list is fine, so look inside its entries. The first finding is returned, and
    // going on to the last entry is needed because an inner row can have a repeated tail where the
    // outer list has none.
    for (std::uint32_t i = 0; i < n; ++i)
        if (std::string found = RepeatedTail(list->EntityAt(i)->ConstAttribute(KvVorl::value)); !found.empty())
            return found;
    return "";
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Writing and reading back

TEST_F(InitValues, ARowLeavesOutItsRepeatedTailAndReadsBackWhole) {
    struct Case {
        std::vector<double> elements;
        std::int32_t points;
        std::string stored;
    };
    // Numbers the axis names, so that no case meets the stored value of the case before it.
    std::int32_t n = 0;
    // The cases cover the limits of the shortening: a row of equal elements keeps one, a row never
    // set is stored as a single 0, and in 0 0 5 the zeros stay because they are not at the end.
    for (const Case& c : {Case{{1, 2, 2, 2}, 4, "R(1,2)"}, Case{{1, 0, 0, 0}, 4, "R(1,0)"}, Case{{}, 3, "R(0)"},
                          Case{{0, 0, 5}, 3, "R(0,0,5)"}, Case{{3, 3, 3}, 3, "R(3)"}, Case{{2}, 1, "R(2)"}}) {
        KvBase axis = Axis("a" + std::to_string(n++), c.points);
        // Both layouts write to the same axis, so the second pass also checks that a new value
        // replaces the old one. With one dimension the stored text must not depend on the layout.
        for (bool cLayout : {false, true}) {
            KvIValues block(1, c.points, 1, 1);
            for (std::size_t i = 0; i < c.elements.size(); ++i)
                block.SetInternalElem(c.elements[i], static_cast<std::int32_t>(i));
            axis.SetSemIValues(block, cLayout);
            EXPECT_EQ(Stored(axis), c.stored) << c.stored;
            KvIValues read;
            ASSERT_TRUE(axis.GetSemIValues(read, cLayout)) << recorder.All();
            std::vector<double> expected = c.elements;
            // Elements that were never set are expected to read as 0, so the case without elements
            // expects three zeros.
            expected.resize(static_cast<std::size_t>(c.points), 0.0);
            EXPECT_EQ(All(read), expected) << c.stored;
            EXPECT_EQ(read.GetDim(), 1);
        }
    }
}

TEST_F(InitValues, RepeatedRowsAndLayersAreLeftOutInBothLayouts) {
    // Over axes of 3 points (x) and 4 points (y): rows 1 2 3, then 4 5 6 three times.
    KvBase map = Map("m", {3, 4});
    for (bool cLayout : {false, true}) {
        // The C layout swaps the two sizes of the block, 4 by 3 in place of 3 by 4. EIndex gets
        // the matching flag, so x stays the place within a stored row and both layouts must give
        // the same text.
        KvIValues block(2, cLayout ? 4 : 3, cLayout ? 3 : 4, 1);
        for (std::int32_t y = 0; y < 4; ++y)
            for (std::int32_t x = 0; x < 3; ++x)
                block.SetInternalElem(y == 0 ? x + 1.0 : x + 4.0, block.EIndex(!cLayout, x, y));
        map.SetSemIValues(block, cLayout);
        EXPECT_EQ(Stored(map), "R(1,2,3) R(4,5,6)") << "layout " << cLayout;
        KvIValues read;
        ASSERT_TRUE(map.GetSemIValues(read, cLayout));
        EXPECT_EQ(All(read), All(block));
    }

    KvBase cube = Map("c", {2, 2, 3});
    KvIValues first(3, 2, 2, 3);
    // Of the 12 elements only the first is set. Layer 0 has the rows 1 0 and 0 0, stored as R(1,0)
    // R(0). Layer 1 is all 0 and needs one row, and layer 2 equals layer 1 and is left out.
    first.SetInternalElem(1.0, 0);
    cube.SetSemIValues(first, false);
    EXPECT_EQ(Stored(cube), "A[R(1,0) R(0)] A[R(0)]") << "the first layer that is all 0 is stored";
    KvIValues read;
    ASSERT_TRUE(cube.GetSemIValues(read, false));
    EXPECT_EQ(All(read), All(first));
    // Reading must not turn the filled-up zeros into set elements: the internal size ends at the
    // last element that is not 0, here the first.
    EXPECT_EQ(read.GetInternalSize(), 1);
}

TEST_F(InitValues, TextsAndScalarsAreOneValueEntity) {
    KvBase parameter = Top(KvVorl::parameter, "p");
    KvIValues text;
    text.SetIsString(true);
    text.SetString("on");
    parameter.SetSemIValues(text, false);
    EXPECT_EQ(Stored(parameter), "S'on'");
    // The same block is read into again further down, so the second read has to clear the text
    // flag left by the first.
    KvIValues read;
    ASSERT_TRUE(parameter.GetSemIValues(read, false));
    EXPECT_TRUE(read.IsString());
    EXPECT_EQ(read.GetString(), "on");

    KvIValues scalar;
    scalar.SetElem(-2.5, 0);
    // Written with one layout and read with the other, since a single number has no order of
    // elements.
    parameter.SetSemIValues(scalar, true);
    EXPECT_EQ(Stored(parameter), "R(-2.5)") << "what was stored before is replaced";
    ASSERT_TRUE(parameter.GetSemIValues(read, false));
    EXPECT_FALSE(read.IsString());
    EXPECT_EQ(read.GetElem(0), -2.5);
}

// Blocks of every dimension and layout, with runs of equal elements and zeros, read back as they were written,
// and what is stored ends in no repeated element, row or layer.
TEST_F(InitValues, EveryBlockReadsBackAsItWasWritten) {
    // The fixed seed makes a failing round come back on the next run. The standard fixes the
    // output of mt19937, and taking the remainder avoids the distribution classes, whose results
    // may differ between libraries.
    std::mt19937 random(20261229);
    auto draw = [&](int n) { return static_cast<std::int32_t>(random() % static_cast<unsigned>(n)); };
    for (int round = 0; round < 120; ++round) {
        // The dimension changes every round and the layout every four, so the eight pairs of them
        // come up 15 times each in 120 rounds.
        const std::int32_t dim = round % 4;
        const bool cLayout = (round / 4) % 2 == 1;
        std::vector<std::int32_t> points;
        for (std::int32_t d = 0; d < dim; ++d)
            points.push_back(1 + draw(4));
        const std::string name = "e" + std::to_string(round);
        KvBase entity = dim == 0 ? Top(KvVorl::parameter, name) : dim == 1 ? Axis(name, points[0]) : Map(name, points);
        std::int32_t sizes[3] = {1, 1, 1};
        for (std::int32_t d = 0; d < dim; ++d)
            sizes[cLayout ? dim - 1 - d : d] = points[static_cast<std::size_t>(d)];
        KvIValues block(dim, sizes[0], sizes[1], sizes[2]);
        const double palette[] = {0.0, 0.0, 1.0, -3.5, 7.0};
        double last = 0.0;
        for (std::int32_t i = 0; i < block.GetSize(); ++i) {
            // A new number is drawn about once in three elements and kept until the next draw.
            // That makes the runs which the writer has to shorten, and 0 is in the palette twice
            // so that blocks often end in zeros.
            if (draw(3) == 0)
                last = palette[draw(5)];
            block.SetInternalElem(last, i);
        }
        entity.SetSemIValues(block, cLayout);
        KvIValues read;
        ASSERT_TRUE(entity.GetSemIValues(read, cLayout)) << name << recorder.All();
        EXPECT_EQ(All(read), All(block)) << name << " stored " << Stored(entity);
        // All gives the same list whether a trailing 0 is set or only filled up, so the internal
        // size is compared on its own.
        EXPECT_EQ(read.GetInternalSize(), block.GetInternalSize()) << name;

        EXPECT_EQ(RepeatedTail(entity.GetEntityPtr()->ConstOwnAttribute(KvVorl::value)), "")
            << name << " stored " << Stored(entity);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The forms the reader takes

TEST_F(InitValues, RowsRepeatTheirLastElementAndIntegersCount) {
    KvBase axis = Axis("a", 4);
    // Two integers for four points: the 7 fills points 2 and 3 as well.
    KvValInt row = axis.GetValue().AddVal(KvVorl::valInt).GetValInt();
    row.Add(5);
    row.Add(7);
    KvIValues read;
    ASSERT_TRUE(axis.GetSemIValues(read, false));
    EXPECT_EQ(All(read), (std::vector<double>{5, 7, 7, 7}));

    KvBase wrapped = Axis("w", 3);
    KvVal layer = wrapped.GetValue().AddVal(KvVorl::valArray);
    layer.GetValArray().AddVal(KvVorl::valReal).GetValReal().Add(2.5);
    ASSERT_TRUE(wrapped.GetSemIValues(read, false));
    EXPECT_EQ(All(read), (std::vector<double>{2.5, 2.5, 2.5})) << "a row inside an array";
}

TEST_F(InitValues, TwoAndThreeDimensionsTakeRowsInOrWithoutArrays) {
    KvBase map = Map("m", {2, 3});
    // The rows hold one element each for two points, so they widen to 1 1 and 2 2. The third row
    // is not given and takes the second, which shows both kinds of repeating at once.
    KvValArray rows = map.GetValue().AddVal(KvVorl::valArray).GetValArray();
    rows.AddVal(KvVorl::valReal).GetValReal().Add(1);
    rows.AddVal(KvVorl::valInt).GetValInt().Add(2);
    KvIValues read;
    ASSERT_TRUE(map.GetSemIValues(read, false));
    EXPECT_EQ(All(read), (std::vector<double>{1, 1, 2, 2, 2, 2})) << "the last row repeats";

    // Rows held directly in the value of a three-dimensional one stand for every layer.
    KvBase cube = Map("c", {2, 2, 2});
    KvBaseValue direct = cube.GetValue();
    KvValReal first = direct.AddVal(KvVorl::valReal).GetValReal();
    first.Add(1);
    first.Add(2);
    // The second row has one element and widens to 3 3, so a layer reads 1 2 3 3, and both layers
    // get it.
    direct.AddVal(KvVorl::valReal).GetValReal().Add(3);
    ASSERT_TRUE(cube.GetSemIValues(read, false));
    EXPECT_EQ(All(read), (std::vector<double>{1, 2, 3, 3, 1, 2, 3, 3}));

    // A layer that is an empty array reads nothing; the last layer given stands for the rest.
    KvBase layered = Map("l", {1, 1, 3});
    KvBaseValue layers = layered.GetValue();
    // The empty array still takes the place of layer 0. If it were skipped, the 4 would start at
    // the first layer and the result would be 4 4 4.
    layers.AddVal(KvVorl::valArray);
    layers.AddVal(KvVorl::valArray).GetValArray().AddVal(KvVorl::valReal).GetValReal().Add(4);
    ASSERT_TRUE(layered.GetSemIValues(read, true));
    EXPECT_EQ(All(read), (std::vector<double>{0, 4, 4}));
}

TEST_F(InitValues, AScalarComesFromTextsNumbersDefinesEnumeratorsAndExpressions) {
    KvCDefine text = Make<KvCDefine>(KvVorl::cDefine, "TEXT"), real = Make<KvCDefine>(KvVorl::cDefine, "REAL"),
              integer = Make<KvCDefine>(KvVorl::cDefine, "INT"), sum = Make<KvCDefine>(KvVorl::cDefine, "SUM");
    text.SetStringValue("cd");
    real.SetRealValue(0.25);
    integer.SetIntValue(-4);
    // Names another define, so evaluating it means looking up INT: -4 * 3 + 1 gives -11.
    ASSERT_TRUE(sum.GetExpressionValue().SetExpression("INT * 3 + 1"));
    KvCEnumerator enumerator = Make<KvCEnumerator>(KvVorl::cEnumerator, "E");
    enumerator.SetIntValue(12);

    struct Case {
        std::string name;
        // Adds the stored entries of the case to a list that was emptied before. The lambdas refer
        // to defines that are locals of this test, so they may only run while it does.
        std::function<void(KvBaseValue&)> fill;
        std::string text;
        double value;
    };
    const std::vector<Case> cases{
        {"texts",
         [](KvBaseValue& v) {
             // Texts are joined in stored order. For numbers it is different: the case "only the
             // first" has 2 and 3 and reads 2.
             v.AddVal(KvVorl::valString).SetString("ab");
             v.AddVal(KvVorl::valString).SetString("cd");
         },
         "abcd", 0},
        {"define text",
         [&](KvBaseValue& v) {
             v.AddVal(KvVorl::valString).SetString("ab");
             v.AddCDefine(text);
         },
         "abcd", 0},
        {"real", [](KvBaseValue& v) { v.AddVal(KvVorl::valReal).GetValReal().Add(1.5); }, "", 1.5},
        {"integer", [](KvBaseValue& v) { v.AddVal(KvVorl::valInt).GetValInt().Add(-9); }, "", -9},
        {"only the first",
         [](KvBaseValue& v) {
             v.AddVal(KvVorl::valInt).GetValInt().Add(2);
             v.AddVal(KvVorl::valInt).GetValInt().Add(3);
         },
         "", 2},
        {"array",
         [](KvBaseValue& v) { v.AddVal(KvVorl::valArray).GetValArray().AddVal(KvVorl::valInt).GetValInt().Add(6); }, "",
         6},
        {"expression",
         [](KvBaseValue& v) { KvValExpression(v.AddVal(KvVorl::valExpression).GetEntityPtr()).SetExpression("7 % 4"); },
         "", 3},
        {"enumerator", [&](KvBaseValue& v) { v.AddCEnumerator(enumerator); }, "", 12},
        {"define real", [&](KvBaseValue& v) { v.AddCDefine(real); }, "", 0.25},
        {"define integer", [&](KvBaseValue& v) { v.AddCDefine(integer); }, "", -4},
        {"define expression", [&](KvBaseValue& v) { v.AddCDefine(sum); }, "", -11},
    };
    KvBase instance = CBase("i");
    for (const Case& c : cases) {
        KvBaseValue list = instance.GetValue();
        // All cases share one instance. Without this the entries of an earlier case would come
        // first in the list and be read in place of the new ones.
        list.RemoveAll();
        c.fill(list);
        KvIValues read;
        ASSERT_TRUE(instance.GetSemIValues(read, false)) << c.name << recorder.All();
        // An empty expected text marks a numeric case, which must read as a number and leave the
        // text empty. Text cases must leave element 0 at 0.
        EXPECT_EQ(read.IsString(), !c.text.empty()) << c.name;
        EXPECT_EQ(read.GetString(), c.text) << c.name;
        EXPECT_EQ(read.GetElem(0), c.value) << c.name;
    }
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
}

TEST_F(InitValues, AnExpressionThatFailsGivesNoValue) {
    KvCDefine zero = Make<KvCDefine>(KvVorl::cDefine, "ZERO");
    zero.SetIntValue(0);
    KvBase instance = CBase("i");
    // Setting the expression succeeds; the division by zero shows only when the value is read.
    ASSERT_TRUE(
        KvValExpression(instance.GetValue().AddVal(KvVorl::valExpression).GetEntityPtr()).SetExpression("7 / ZERO"));
    KvIValues read;
    KvIMode mode;
    EXPECT_FALSE(instance.GetSemIValues(read, false, &mode));
    EXPECT_FALSE(mode.IsValid());
    EXPECT_EQ(read.GetElem(0), 0.0) << "not the 1.0 of the failed evaluation";
    // The failure is reported once, although the caller also learns of it from the result and from
    // the mode.
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::InvalidExpression});

    KvCDefine failing = Make<KvCDefine>(KvVorl::cDefine, "FAILING");
    ASSERT_TRUE(failing.GetExpressionValue().SetExpression("1 % ZERO"));
    instance.GetValue().RemoveAll();
    instance.GetValue().AddCDefine(failing);
    EXPECT_FALSE(instance.GetSemIValues(read, false)) << "through a define as well";
}

TEST_F(InitValues, AValueNamingARemovedDefineReadsAsOneWithoutValue) {
    KvCDefine gone = Make<KvCDefine>(KvVorl::cDefine, "GONE");
    gone.SetIntValue(3);
    KvBase instance = CBase("i");
    instance.GetValue().AddCDefine(gone);
    // The define goes while the value still names it. The read then succeeds with 0 and does not
    // fail, unlike that of an instance that never had a value.
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cDefine, S("GONE")}));
    KvIValues read;
    EXPECT_TRUE(instance.GetSemIValues(read, false));
    EXPECT_EQ(read.GetElem(0), 0.0);
}

TEST_F(InitValues, AnEquidistantAxisComputesItsPointsReadOnly) {
    KvBase axis = Axis("a", 3);
    axis.SetReal(KvVorl::equidistantStart, 1.0);
    axis.SetReal(KvVorl::equidistantShift, 0.5);
    // A stored value that differs from the computed points, to show which of the two is used. The
    // points are start plus index times shift: 1, 1.5 and 2.
    axis.GetValue().AddVal(KvVorl::valReal).GetValReal().Add(9);
    KvIValues read;
    KvIMode mode;
    ASSERT_TRUE(axis.GetSemIValues(read, true, &mode));
    EXPECT_EQ(All(read), (std::vector<double>{1, 1.5, 2})) << "the stored value is not read";
    EXPECT_TRUE(mode.IsReadOnly());
    EXPECT_TRUE(mode.IsValid());

    // With a falling axis the read fails and gives no elements, even though `read` still held
    // three from the call before.
    axis.SetReal(KvVorl::equidistantShift, -1.0);
    EXPECT_FALSE(axis.GetSemIValues(read, true, &mode));
    EXPECT_FALSE(mode.IsValid());
    EXPECT_EQ(read.GetInternalSize(), 0);
    EXPECT_EQ(read.GetRSize(0), 3) << "the shape stays";

    // An instance takes start and shift from its definition.
    KvBase definition = Axis("d", 2);
    definition.SetReal(KvVorl::equidistantStart, 10.0);
    definition.SetReal(KvVorl::equidistantShift, 5.0);
    // This axis has no size of its own either. The two points 10 and 15 show that the size comes
    // from the definition along with start and shift.
    KvBase instance = Top(KvVorl::axis, "i");
    instance.SetInstanceOf(definition);
    ASSERT_TRUE(instance.GetSemIValues(read, false));
    EXPECT_EQ(All(read), (std::vector<double>{10, 15}));
}

TEST_F(InitValues, AxisSizesComeFromDefinesEnumeratorsAndTheDefinition) {
    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "N");
    define.SetIntValue(3);
    KvCEnumerator enumerator = Make<KvCEnumerator>(KvVorl::cEnumerator, "TWO");
    enumerator.SetIntValue(2);
    // Size 0 leaves the attribute unset, so the entities added below are its only content.
    KvBase byDefine = Axis("byDefine", 0), byEnumerator = Axis("byEnumerator", 0);
    byDefine.GetEntityPtr()->Attribute(KvVorl::axisSize)->AddEntity(0, define.GetEntityPtr().get());
    byEnumerator.GetEntityPtr()->Attribute(KvVorl::axisSize)->AddEntity(0, enumerator.GetEntityPtr().get());
    KvBase instance = Top(KvVorl::axis, "instance");
    instance.SetInstanceOf(byDefine);
    KvBase typed = Top(KvVorl::axis, "typed");
    typed.SetType(byEnumerator);
    // One axis for each way to a size: a define, an enumerator, the definition and the type. The
    // last two have no size themselves and take 3 and 2 from the axes they refer to.
    for (const auto& [axis, points] :
         std::vector<std::pair<KvBase, std::int32_t>>{{byDefine, 3}, {byEnumerator, 2}, {instance, 3}, {typed, 2}}) {
        // The loop variable is const, so the value is added through a copy of the handle. Both
        // refer to one entity, which is why the read through `axis` finds it.
        KvBase(axis).GetValue().AddVal(KvVorl::valReal).GetValReal().Add(1);
        KvIValues read;
        EXPECT_TRUE(axis.GetSemIValues(read, false)) << axis.InstanceName().Str();
        EXPECT_EQ(read.GetRSize(0), points) << axis.InstanceName().Str();
    }
}

TEST_F(InitValues, AMapsSizesFollowTheLayout) {
    KvBase map = Map("m", {3, 4});
    map.GetValue().AddVal(KvVorl::valReal).GetValReal().Add(1);
    KvIValues c, f;
    ASSERT_TRUE(map.GetSemIValues(c, true));
    ASSERT_TRUE(map.GetSemIValues(f, false));
    EXPECT_EQ((std::vector<std::int32_t>{c.GetRSize(0), c.GetRSize(1), c.GetRSize(2)}),
              (std::vector<std::int32_t>{4, 3, 1}));
    // GetSize with an index counts in slot order, 3 then 4, even where GetRSize gives the sizes of
    // the C layout, 4 then 3.
    EXPECT_EQ(c.GetSize(0), 3);
    EXPECT_EQ(c.GetSize(1), 4);
    EXPECT_EQ((std::vector<std::int32_t>{f.GetRSize(0), f.GetRSize(1), f.GetRSize(2)}),
              (std::vector<std::int32_t>{3, 4, 1}));

    // A map without axes of its own takes its type's.
    KvBase typed = Top(KvVorl::kv_map, "typed");
    typed.SetType(map);
    ASSERT_TRUE(typed.GetSemIValues(f, false));
    EXPECT_EQ(f.GetDim(), 2);
    EXPECT_EQ(f.GetSize(), 12);
}

TEST_F(InitValues, DimensionsThatCannotBeHadGiveNoElements) {
    KvBase axis = Axis("big", 2000);
    KvBase sixteen = Axis("sixteen", 16);
    KvBase huge = Top(KvVorl::kv_map, "huge");
    // The same axis in three slots asks for 2000 * 2000 * 2000, which is 8,000,000,000 elements
    // and more than a 32-bit count can hold.
    for (int i = 0; i < 3; ++i)
        AddAxis(huge, axis);
    KvBase fourAxes = Top(KvVorl::kv_map, "four");
    // Four axes of 16 points make only 65,536 elements, so here it is the number of axes that is
    // refused and not the size.
    for (int i = 0; i < 4; ++i)
        AddAxis(fourAxes, sixteen);
    KvBase noSize = Axis("noSize", 0), zero = Axis("zero", 5), negative = Map("negative", {2, -3});
    // Writes a real 0 over the 5, since Axis called with 0 would set no size and only repeat the
    // noSize case.
    SetAxisSize(zero, 0);
    KvBase noAxes = Top(KvVorl::kv_map, "noAxes");
    for (KvBase e : {huge, fourAxes, noSize, zero, negative, noAxes}) {
        // Every entity gets a value, so the failed read comes from the dimensions and not from a
        // missing value. That other case is tested on its own at the end.
        e.GetValue().AddVal(KvVorl::valReal).GetValReal().Add(1);
        KvIValues read;
        KvIMode mode;
        EXPECT_FALSE(e.GetSemIValues(read, false, &mode)) << e.InstanceName().Str();
        EXPECT_EQ(read.GetInternalSize(), 0) << e.InstanceName().Str();
        EXPECT_FALSE(mode.IsValid());
    }
    KvIValues read;
    huge.GetSemIValues(read, false);
    EXPECT_EQ(read.GetRSize(2), 2000) << "the block keeps its shape";
    noAxes.GetSemIValues(read, false);
    EXPECT_EQ(read.GetDim(), 0);

    KvBase nothing = CBase("nothing");
    KvIMode mode;
    EXPECT_FALSE(nothing.GetSemIValues(read, false, &mode)) << "no value";
    EXPECT_FALSE(mode.IsValid());
}

// ---------------------------------------------------------------------------------------------------------------
// Range checks

TEST_F(InitValues, ScalarsOutsideTheTypeOrFractionalAreReported) {
    KvBase instance = InstanceOf(Builtin("unsigned char"), "u");
    KvIValues read;
    struct Case {
        double value;
        std::vector<std::uint32_t> ids;
        std::string insert;
    };
    // The range of the type is 0 to 255. 300 is reported in hexadecimal as 0x12c and -1 as -0x1, a
    // fraction has a message of its own, and 255 is still inside.
    for (const Case& c : {Case{300, {Msg::InitValueOutOfRange}, "(0x12c)"}, Case{2.5, {Msg::NotIntegerValue}, "<2.5>"},
                          Case{-1, {Msg::InitValueOutOfRange}, "(-0x1)"}, Case{255, {}, ""}}) {
        KvIValues scalar;
        scalar.SetElem(c.value, 0);
        instance.SetSemIValues(scalar, false);
        // Cleared after the write, so that the ids compared below come from the read alone.
        recorder.Clear();
        EXPECT_TRUE(instance.GetSemIValues(read, false, nullptr, true)) << c.value;
        EXPECT_EQ(recorder.Ids(), c.ids) << c.value;
        // The case without a finding has no first message to look into.
        if (!c.ids.empty()) {
            EXPECT_NE(recorder.messages[0].text.find(c.insert), std::string::npos) << recorder.All();
        }
        EXPECT_EQ(read.GetElem(0), c.value) << "the value is stored all the same";
        recorder.Clear();
        EXPECT_TRUE(instance.GetSemIValues(read, false)) << "without the check";
        EXPECT_TRUE(recorder.messages.empty());
    }
    // From here on the recorder refuses what is reported to it. The same kind of finding that let
    // the read succeed above now makes it fail, yet the 256 is still delivered.
    recorder.answer = jbError;
    KvIValues over;
    over.SetElem(256, 0);
    instance.SetSemIValues(over, false);
    EXPECT_FALSE(instance.GetSemIValues(read, false, nullptr, true)) << "a refused finding";
    EXPECT_EQ(read.GetElem(0), 256);
}

// The type at the end of the chain may be an instance itself: the range is its definition's, as for any instance.
TEST_F(InitValues, ATypeThatIsAnInstanceChecksAgainstItsDefinitionsRange) {
    KvBase definition = InstanceOf(Builtin("unsigned char"), "definition");
    KvBase type = CBase("type");
    type.SetInstanceOf(definition);
    // The chain runs from u over type and definition to unsigned char. `type` is given nothing but
    // its definition, so a search that stopped there would find no limit for the 300.
    KvBase instance = InstanceOf(type, "u");
    KvIValues scalar, read;
    scalar.SetElem(300, 0);
    instance.SetSemIValues(scalar, false);
    recorder.Clear();
    EXPECT_TRUE(instance.GetSemIValues(read, false, nullptr, true));
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::InitValueOutOfRange})) << recorder.All();
}

// A member is named by its place in the enclosing instance.
TEST_F(InitValues, AMemberOutsideItsTypeIsNamedByItsPlace) {
    KvBase outer = CBase("outer");
    KvBase member = Nested(outer, KvVorl::cBase, "inner");
    member.SetType(Builtin("unsigned char"));
    outer.GetCompoundMembers().AddBase(member);
    KvIValues scalar, read;
    scalar.SetElem(300, 0);
    member.SetSemIValues(scalar, false);
    recorder.Clear();
    EXPECT_TRUE(member.GetSemIValues(read, false, nullptr, true));
    ASSERT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::InitValueOutOfRange})) << recorder.All();
    // The expected name is asked from the navigator and not written out, so the test holds to the
    // agreement of the two and not to one spelling.
    const std::string place = KvNavigator(member).GetRepName();
    EXPECT_NE(recorder.messages[0].text.find(place), std::string::npos) << recorder.All();
}

TEST_F(InitValues, RowElementsAreReportedWithTheirIndices) {
    KvBase map = Map("m", {3, 2});
    map.SetType(Builtin("unsigned char"));
    KvBaseValue rows = map.GetValue();
    KvValInt first = rows.AddVal(KvVorl::valInt).GetValInt();
    first.Add(1);
    // Row 0 has three points and reads 1 256 256. Only the stored 256 is reported, as element
    // [0][1] with the row first, and the copy at [0][2] adds no message.
    first.Add(256);
    KvValReal second = rows.AddVal(KvVorl::valReal).GetValReal();
    // One stored element fills the whole of row 1, so the fraction is reported once and not three
    // times.
    second.Add(0.5);
    KvIValues read;
    EXPECT_TRUE(map.GetSemIValues(read, false, nullptr, true, "the map"));
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::InitElementOutOfRange, Msg::NotIntegerValue}))
        << recorder.All();
    ASSERT_EQ(recorder.messages.size(), 2u);
    EXPECT_NE(recorder.messages[0].text.find("the map: init value (0x100) element [0][1] out of range of"),
              std::string::npos)
        << recorder.All();
    EXPECT_NE(recorder.messages[0].text.find("(0 : 0xff)"), std::string::npos) << recorder.All();
    EXPECT_NE(recorder.messages[1].text.find("the map: attribute 'value' <0.5>"), std::string::npos) << recorder.All();
    EXPECT_EQ(All(read), (std::vector<double>{1, 256, 256, 0.5, 0.5, 0.5})) << "repeated elements are not checked";
}

TEST_F(InitValues, AnEquidistantAxisIsCheckedAtItsEnds) {
    KvBase axis = Axis("a", 4);
    axis.SetType(Builtin("unsigned char"));
    axis.SetReal(KvVorl::equidistantStart, 0.5);
    // The points are 0.5, 100.5, 200.5 and 300.5. The two in the middle have fractions too but
    // bring no message. The last one is reported only as out of range, and its text shows 300
    // without the fraction.
    axis.SetReal(KvVorl::equidistantShift, 100.0);
    KvIValues read;
    EXPECT_TRUE(axis.GetSemIValues(read, false, nullptr, true));
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{Msg::NotIntegerValue, Msg::InitValueOutOfRange}))
        << recorder.All();
    EXPECT_NE(recorder.All().find("'equidistantStart' <0.5>"), std::string::npos) << recorder.All();
    EXPECT_NE(recorder.All().find("(0x12c)"), std::string::npos) << "the last point, 300.5" << recorder.All();
}

TEST_F(InitValues, AnExpressionRowIsNotSupportedForAxesAndMaps) {
    KvBase axis = Axis("a", 2);
    // An expression is accepted as a scalar value elsewhere, but not as a row of an axis.
    KvValExpression(axis.GetValue().AddVal(KvVorl::valExpression).GetEntityPtr()).SetExpression("1");
    KvIValues read;
    // The finding is only reported, so the read succeeds but leaves the block without elements.
    // The caller has to look at the size as well as the result.
    EXPECT_TRUE(axis.GetSemIValues(read, false));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::InitValueKindNotSupported});
    EXPECT_NE(recorder.All().find("<valExpression>"), std::string::npos);
    EXPECT_EQ(read.GetInternalSize(), 0);
    recorder.answer = jbError;
    EXPECT_FALSE(axis.GetSemIValues(read, false));
}

TEST_F(InitValues, TheRowStepChecksAgainstTheRangeItIsGiven) {
    KvBase map = Map("m", {3, 2});
    KvVal row = map.GetValue().AddVal(KvVorl::valReal);
    KvValReal reals = row.GetValReal();
    reals.Add(-1.0);
    reals.Add(4.0);
    KvIValues block(2, 3, 2, 1);
    // Calls the row step directly for row 1 of layer 0, with the range 0 to 10 and the names
    // passed in. The map has no type here, so the limits in the message can only come from these
    // arguments.
    EXPECT_TRUE(map._SetRow(row, block, false, 1, 0, true, true, 0.0, 10.0, "N", "T"));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::InitElementOutOfRange});
    EXPECT_NE(recorder.All().find("N: init value (-1) element [1][0] out of range of T (0 : 10)"), std::string::npos)
        << recorder.All();
    // Row 0 is untouched. Row 1 starts at index 3 and holds the reported -1 all the same, followed
    // by the 4 and its repeat.
    EXPECT_EQ(All(block), (std::vector<double>{0, 0, 0, -1, 4, 4}));
    recorder.Clear();
    // The range now ends at 1, so both -1 and 4 lie outside it, and still no message may come.
    EXPECT_TRUE(map._SetRow(row, block, true, 0, 0, false, false, 0.0, 1.0, "N", "T")) << "unchecked";
    EXPECT_TRUE(recorder.messages.empty());
}
