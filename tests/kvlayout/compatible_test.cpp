/*
 * Checks when one mapping scheme agrees with another as seen from a map or parameter. The tests
 * write schemes as short element lists, let the fixture build them together with the object, and
 * ask IsASAP2CompatibleWith for a verdict: 1 for agreement, -1 for a difference, and 0 where an
 * empty object leaves the question open. The question has a direction, since a type missing from
 * the asking scheme can come from the object while one missing from the other scheme often cannot.
 * The steps behind the verdict, which count elements, compare their order and compare number
 * types, are also tested directly.
 */
#include "kvbase/fixture.h"

#include <optional>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

/// One mapping element: its kind (none when null), its axis number and number type where given.
struct Element {
    JbSymbol kind;
    // Axes are numbered from 1, and -1 makes one element stand for all axes. Without a value
    // nothing is stored, which is different from both.
    std::optional<std::int32_t> axis = std::nullopt;
    const char* type = nullptr;
};

// Builds schemes, maps and parameters from a few words each. Element types are set on the object
// itself, because elements without a data type fall back on them.
class Compatibility : public TypesTest {
protected:
    KvMappingScheme Scheme(JbSymbol kind, const std::vector<Element>& elements) {
        KvMappingScheme scheme = Make<KvMappingScheme>(kind, "scheme" + std::to_string(count++));
        KvMappingElementArray list = scheme.GetMappingElements();
        for (std::uint32_t i = 0; i < elements.size(); ++i) {
            const Element& e = elements[i];
            list.GetEntity(i); // an element even where nothing is set
            // Each property is stored only where it was given. Writing a default instead would
            // hide the cases that depend on a missing kind, axis number or type.
            if (e.kind)
                list.SetKind(e.kind, i);
            if (e.axis)
                list.SetAxisNumber(*e.axis, i);
            if (e.type)
                list.SetDataType(KvNumberType(Builtin(e.type).GetEntityPtr()), i);
        }
        return scheme;
    }
    KvMappingScheme MapScheme(const std::vector<Element>& elements) {
        return Scheme(KvVorl::mappingSchemeMap, elements);
    }
    /// A map of `elemType` with `axes` axes, each an axis of element type `axisType`.
    KvBase Map(std::uint32_t axes, const char* elemType = "int", const char* axisType = "int") {
        KvBase map = Top(KvVorl::kv_map, "map" + std::to_string(count++));
        map.SetEntity(KvVorl::elemType, Builtin(elemType).GetEntityPtr());
        for (std::uint32_t a = 0; a < axes; ++a) {
            KvBase axis = Top(KvVorl::axis, "axis" + std::to_string(count++));
            axis.SetEntity(KvVorl::elemType, Builtin(axisType).GetEntityPtr());
            // The axis is an object of its own. The map gets an unnamed slot appended to its axes,
            // and the slot refers to the axis by path, so the axis type is reached through that
            // reference.
            JbEntityPtr slot = map.GetEntityPtr()
                                   ->Attribute(KvVorl::axes)
                                   ->AddEmbedded(JbAttribute::append, {KvVorl::axisRef, KvVorl::null});
            KvRoot(slot, true).SetPathEntity(KvVorl::axis, axis);
        }
        return map;
    }
    KvBase Parameter(const char* elemType) {
        KvBase parameter = Top(KvVorl::parameter, "parameter" + std::to_string(count++));
        parameter.SetEntity(KvVorl::elemType, Builtin(elemType).GetEntityPtr());
        return parameter;
    }

    // One counter serves schemes, maps, axes and parameters, so the names made within a test
    // differ.
    int count = 0;
};

const JbSymbol& values = KvVorl::values;
const JbSymbol& axisSize = KvVorl::axisSize;
const JbSymbol& axisValues = KvVorl::axisValues;

} // namespace

TEST_F(Compatibility, TheAmountOfElementsOfAKind) {
    struct Case {
        std::vector<Element> elements;
        JbSymbol kind;
        std::int32_t amount;
    };
    // A plain count is the normal answer. A single axisValues element for all axes gives -1, and
    // mixing it with an element for one axis gives -2 in either order. An axis number of -1 on
    // values has no such meaning, so two of them count as 2. An element without a kind gives -2
    // even when the kind asked for is present.
    for (const Case& c :
         {Case{{}, values, 0}, Case{{{values}, {axisValues, 1}}, values, 1},
          Case{{{axisValues, 1}, {axisValues, 2}, {values}}, axisValues, 2}, Case{{{axisValues, -1}}, axisValues, -1},
          Case{{{axisValues, -1}, {axisValues, 1}}, axisValues, -2},
          Case{{{axisValues, 1}, {axisValues, -1}}, axisValues, -2}, Case{{{values}, {values, -1}}, values, 2},
          Case{{{values}, {JbSymbol()}}, values, -2}}) {
        KvMappingScheme scheme = MapScheme(c.elements);
        EXPECT_EQ(KvMappingScheme::_GetAmountOfKind(scheme.GetMappingElements(), c.kind), c.amount)
            << c.elements.size() << " elements, kind " << c.kind.Str();
    }
}

TEST_F(Compatibility, SchemesOfAnotherKindOrWithOtherFlagsDiffer) {
    const std::vector<Element> layout = {{axisValues, 1}, {values}};
    KvMappingScheme a = MapScheme(layout), b = MapScheme(layout);
    KvBase map = Map(1);
    // Establishes that the two layouts agree, so that the -1 after the next change can only come
    // from byRows.
    EXPECT_EQ(a.IsASAP2CompatibleWith(b, map), 1);
    b.SetByRows(true);
    EXPECT_EQ(a.IsASAP2CompatibleWith(b, map), -1) << "byRows differs";
    b.SetByRows(false);
    EXPECT_EQ(a.IsASAP2CompatibleWith(b, map), 1) << "a stored false is no different from none";
    // The elements are the same as in a; the kind of scheme alone decides.
    EXPECT_EQ(a.IsASAP2CompatibleWith(Scheme(KvVorl::mappingSchemeAxis, layout), map), -1);
    EXPECT_EQ(a.IsASAP2CompatibleWith(KvMappingScheme(), map), -1);
    EXPECT_EQ(a.IsASAP2CompatibleWith(MapScheme({{values}, {JbSymbol()}}), map), -1) << "an element without kind";
}

// One element for all axes and one for axis 1 mean the same on a map with a single axis. With two
// axes the second scheme says nothing of axis 2, so they differ. The object therefore has to be
// known, and one that is not a map raises an exception instead of yielding a verdict.
TEST_F(Compatibility, OneElementForAllAxesAgainstOneForOneAxisDependsOnTheMap) {
    KvMappingScheme all = MapScheme({{axisValues, -1}, {values}});
    KvMappingScheme first = MapScheme({{axisValues, 1}, {values}});
    EXPECT_EQ(all.IsASAP2CompatibleWith(first, Map(1)), 1);
    EXPECT_EQ(all.IsASAP2CompatibleWith(first, Map(2)), -1);
    EXPECT_EQ(all.IsASAP2CompatibleWith(first, KvBase()), 0) << "an empty object cannot decide";
    EXPECT_THROW_PTR(all.IsASAP2CompatibleWith(first, Parameter("int")), JbSchemaException);
}

TEST_F(Compatibility, FurtherElementsOfOneAxisKindAreNotOutOfOrder) {
    KvMappingScheme three = MapScheme({{axisValues, 1}, {axisValues, 2}, {axisValues, 3}, {values}});
    KvMappingScheme two = MapScheme({{axisValues, 1}, {axisValues, 2}, {values}});
    KvBase map = Map(3);
    // The asking scheme has an element for axis 3 and the other has none. This surplus does not
    // count as a difference, either in the quick comparison of one kind or in the full verdict.
    EXPECT_EQ(KvMappingScheme::_QuickCompareOfMappingElements(three.GetMappingElements(), two.GetMappingElements(),
                                                              axisValues, map),
              1);
    EXPECT_EQ(three.IsASAP2CompatibleWith(two, map), 1);

    struct Case {
        std::vector<Element> own, other;
        bool inOrder;
    };
    // Order is broken when kinds change places, when elements in the same place name different
    // axes, or when values stand between the axes on one side only. An element for all axes
    // matches those for single axes in both directions, and elements left over at the end of the
    // longer list do no harm.
    for (const Case& c :
         {Case{{{axisSize, 1}, {values}}, {{values}, {axisSize, 1}}, false},
          Case{{{axisValues, 1}, {values}}, {{axisValues, 2}, {values}}, false},
          Case{{{axisValues, -1}, {values}}, {{axisValues, 1}, {axisValues, 2}, {values}}, true},
          Case{{{axisValues, 1}, {axisValues, 2}, {values}}, {{axisValues, -1}, {values}}, true},
          Case{{{axisValues, 1}, {values}, {axisValues, 2}}, {{axisValues, 1}, {axisValues, 2}, {values}}, false},
          Case{{{values}}, {{values}, {axisSize, 1}}, true}}) {
        EXPECT_EQ(KvMappingScheme::_CheckOrderOfMappingElements(MapScheme(c.own).GetMappingElements(),
                                                                MapScheme(c.other).GetMappingElements()),
                  c.inOrder)
            << c.own.size() << " against " << c.other.size();
    }
}

TEST_F(Compatibility, NumberTypesCompareBySizeAndSignedness) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    for (const Case& c : {Case{"int", "int", true}, Case{"int", "unsigned int", false}, Case{"int", "short", false},
                          Case{"unsigned char", "unsigned char", true}}) {
        EXPECT_EQ(KvMappingScheme::_CompareNumberType(Builtin(c.a), Builtin(c.b)), c.same) << c.a << " " << c.b;
    }
    // Two missing sizes do not count as equal ones.
    EXPECT_FALSE(KvMappingScheme::_CompareNumberType(CBase("untyped"), CBase("untyped2"))) << "no size";
}

TEST_F(Compatibility, AnArraySchemeWantsOneNumberTypeForAllItsElements) {
    KvMappingScheme own = Scheme(KvVorl::mappingSchemeParameter, {{axisSize, 1}, {values}});
    // unsigned short and short have the same size and differ only in signedness, which is enough
    // to break the rule of one number type.
    KvMappingScheme mixed =
        Scheme(KvVorl::mappingSchemeParameter, {{axisSize, 1, "unsigned short"}, {values, {}, "short"}});
    mixed.SetIsArray(true);
    EXPECT_EQ(own.IsASAP2CompatibleWith(mixed, Parameter("short")), -1);

    KvMappingScheme uniform = Scheme(KvVorl::mappingSchemeParameter, {{axisSize, 1}, {values}});
    uniform.SetIsArray(true);
    EXPECT_EQ(own.IsASAP2CompatibleWith(uniform, Parameter("short")), 1) << "both take the object's element type";
    // Without an object there is no element type to fill in for the untyped elements, so the
    // question stays open.
    EXPECT_EQ(own.IsASAP2CompatibleWith(uniform, KvBase()), 0);

    KvMappingScheme mapOwn = MapScheme({{axisValues, -1}, {values}});
    KvMappingScheme mapArray = MapScheme({{axisValues, -1}, {values}});
    // Both schemes have the same elements and only one is an array, which by itself is no
    // obstacle. The verdict follows the map: untyped values take its element type and untyped axis
    // values take that of the axes, so int with int agrees and int with short does not.
    mapArray.SetIsArray(true);
    EXPECT_EQ(mapOwn.IsASAP2CompatibleWith(mapArray, Map(2, "int", "int")), 1);
    EXPECT_EQ(mapOwn.IsASAP2CompatibleWith(mapArray, Map(2, "int", "short")), -1) << "the axes' types differ";
}

TEST_F(Compatibility, ElementsOfOneKindHaveAgreeingTypes) {
    struct Case {
        std::vector<Element> own, other;
        std::int32_t verdict;
        const char* what;
    };
    // The object asked about has element type int. It supplies a missing type of values only for
    // the asking scheme, so leaving out the type on one side or on the other gives opposite
    // verdicts. For an axis size it supplies the other side's type too. For axis values a type on
    // one side alone is a difference, while axis 2, untyped on both sides, passes.
    for (const Case& c : {
             Case{{{values, {}, "int"}}, {{values, {}, "int"}}, 1, "same types"},
             Case{{{values, {}, "int"}}, {{values, {}, "unsigned int"}}, -1, "other signedness"},
             Case{{{values}}, {{values, {}, "int"}}, 1, "own type from the object"},
             Case{{{values}}, {{values, {}, "short"}}, -1, "own type from the object, differing"},
             Case{{{values, {}, "int"}}, {{values}}, -1, "the other side's type is not taken from the object"},
             Case{{{axisSize, 1, "int"}, {values}}, {{axisSize, 1}, {values}}, 1, "axis size from the object"},
             Case{{{axisValues, 1, "int"}, {values}}, {{axisValues, 1}, {values}}, -1, "axis values need both types"},
             Case{{{axisValues, 1, "int"}, {axisValues, 2}, {values}},
                  {{axisValues, 1, "int"}, {axisValues, 2}, {values}},
                  1,
                  "different axes are not compared"},
         }) {
        KvMappingScheme own = Scheme(KvVorl::mappingSchemeParameter, c.own);
        KvMappingScheme other = Scheme(KvVorl::mappingSchemeParameter, c.other);
        EXPECT_EQ(own.IsASAP2CompatibleWith(other, Parameter("int")), c.verdict) << c.what;
    }
    KvMappingScheme own = Scheme(KvVorl::mappingSchemeParameter, {{values}});
    KvMappingScheme other = Scheme(KvVorl::mappingSchemeParameter, {{values, {}, "int"}});
    // The same pair of elements agrees when an int parameter is given; the empty object turns the
    // answer into undecided, not into a difference.
    EXPECT_EQ(own.IsASAP2CompatibleWith(other, KvBase()), 0);
}

// The object answers yes or no and uses only the scheme stored on itself. The scheme is first
// missing, then present on the type, then set on the parameter, and only the last step makes the
// answer true.
TEST_F(Compatibility, AnObjectAsksWithItsOwnScheme) {
    const std::vector<Element> layout = {{values}};
    KvMappingScheme scheme = Scheme(KvVorl::mappingSchemeParameter, layout);
    KvMappingScheme same = Scheme(KvVorl::mappingSchemeParameter, layout);
    KvMappingScheme other = Scheme(KvVorl::mappingSchemeParameter, layout);
    // The elements are those of the other two schemes, so this flag is the only cause of the final
    // refusal.
    other.SetIsAscii(true);

    KvBase parameter = Parameter("int");
    EXPECT_FALSE(parameter.IsASAP2CompatibleWith(same)) << "no scheme of its own";
    KvBase type = Parameter("int");
    type.SetMappingScheme(scheme);
    parameter.SetType(type);
    EXPECT_FALSE(parameter.IsASAP2CompatibleWith(same)) << "an inherited scheme does not count";
    parameter.SetMappingScheme(scheme);
    EXPECT_TRUE(parameter.IsASAP2CompatibleWith(same));
    EXPECT_FALSE(parameter.IsASAP2CompatibleWith(other));
}
