// What the navigator answers for its position: instance names, the axes of maps and the measurement of axes
// moved into the instance that holds them, struct cycles and the calibration values of enclosing entities.

#include "kvnav/fixture.h"
#include "vorl/cal.h"
#include "vorl/messages.h"

namespace vorltest {
namespace {

// struct S2 { map m; axis x; online o; };  with m's axis and x's online named inside S2.
class QueriesTest : public NavigatorTest {
protected:
    // Tests compare these handles with the current entity of a navigator, because a virtual level
    // holds the definition from the tag.
    KvBase s2, m, x, o;

    void SetUp() override {
        NavigatorTest::SetUp();
        s2 = Top(KvVorl::cTag, "S2");
        s2.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
        m = Member(s2, KvVorl::kv_map, "m");
        x = Member(s2, KvVorl::axis, "x");
        o = Member(s2, KvVorl::online, "o");
        // The reference names the tag as its entity and the member as its path. It therefore fits
        // no single instance, and the navigator has to put the instance it stands in where the tag
        // is.
        AddAxis(m, s2).AddBase(x);
        x.SetPathEntityAndGetMemberPath(KvVorl::online, s2).AddBase(o);
    }

    // Nesting alone does not make a member. The entity must also be entered in the tag's member
    // list, or GoMember would not find it.
    KvBase Member(const KvBase& tag, JbSymbol kind, const char* name) {
        KvBase member = Nested(tag, kind, name);
        KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(member);
        return member;
    }

    /// A new axis slot of `map` that refers to `base`; the caller fills its member path.
    static KvMemberPath AddAxis(const KvBase& map, const KvBase& base) {
        // Slots are appended, so the order of the calls gives the axis numbers. If the caller adds
        // no step to the returned path, the reference means the base entity itself.
        JbEntityPtr slot = map.GetEntityPtr()
                               ->Attribute(KvVorl::axes)
                               ->AddEmbedded(JbAttribute::append, {KvVorl::axisRef, KvVorl::null});
        return KvRoot(slot, true).SetPathEntityAndGetMemberPath(KvVorl::axis, base);
    }

    // The slot is the reference and not the axis. Values set on it, such as the untunable flag,
    // belong to this one use of the axis by the map.
    static KvRoot Slot(const KvBase& map, std::uint32_t pos) {
        return KvRoot(map.GetEntityPtr()->Attribute(KvVorl::axes)->GetEntity(pos), true);
    }

    /// A navigator on `root`, down the member `name` of its type.
    static KvNavigator At(const KvBase& root, JbSymbol kind, const char* name) {
        // EXPECT is used because ASSERT would need a function that returns void. If the member is
        // missing the navigator comes back still on its root.
        KvNavigator nav(root);
        EXPECT_TRUE(nav.GoMember(kind, S(name)));
        return nav;
    }
};

// The text is put at the front of the messages to name the attribute that was checked.
const std::string what = "axes";

// The slot points to S2.x. Asked at I.m, the navigator replaces the tag with the instance that
// holds the map and arrives at I.x. That level is virtual, so its current entity is the
// definition.
TEST_F(QueriesTest, AnAxisNamedInsideTheStructIsTakenFromTheInstanceThatHoldsTheMap) {
    KvBase inst2 = InstanceOf(s2, "I");
    KvNavigator axis;
    bool ok = false;
    bool untunable = false;
    double gradient = 0.0;
    KvNavigator map = At(inst2, KvVorl::kv_map, "m");
    EXPECT_EQ(map.GetSemNumberOfAxes(), 1u);
    ASSERT_TRUE(map.GetSemAxis(axis, 0, untunable, gradient, nullptr, &ok, &what)) << recorder.All();
    EXPECT_TRUE(ok);
    EXPECT_EQ(axis.GetCPathName(), "I.x");
    EXPECT_EQ(axis.GetRoot(), inst2);
    EXPECT_EQ(axis.GetCurrent(), x);

    // The element level above the map must survive the step to the axis: from A[3].m the axis is
    // A[3].x and not A.x.
    KvBase array = InstanceOf(s2, "A");
    array.GetArraySize().AddInteger(5);
    KvNavigator element(array);
    element.GoArrayElem(3);
    element.GoMember(KvVorl::kv_map, S("m"));
    ASSERT_TRUE(element.GetSemAxis(axis, 0));
    EXPECT_EQ(axis.GetCPathName(), "A[3].x");
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

TEST_F(QueriesTest, TheSlotsFlagsAreGivenAndASlotBeyondTheAxesIsNone) {
    // The flags are set on the slot of the definition. The instance has no copy of the map, so
    // asking there reads this same slot.
    KvRoot slot = Slot(m, 0);
    slot.SetBoolean(KvVorl::untunable, true);
    slot.SetReal(KvVorl::maxGradient, 2.5);
    KvNavigator map = At(InstanceOf(s2, "I"), KvVorl::kv_map, "m");
    KvNavigator axis;
    bool untunable = false;
    double gradient = 0.0;
    KvIMode mode;
    ASSERT_TRUE(map.GetSemAxis(axis, 0, untunable, gradient, &mode));
    EXPECT_TRUE(untunable);
    EXPECT_EQ(gradient, 2.5);
    EXPECT_TRUE(mode.IsValid());
    EXPECT_FALSE(mode.IsReadOnly()) << "the virtual member is the definition, which holds the list";
    // The flag starts as the opposite of what is expected, so the test sees that it was written.
    bool ok = true;
    EXPECT_FALSE(map.GetSemAxis(axis, 1, untunable, gradient, nullptr, &ok, &what));
    EXPECT_FALSE(ok) << "a map without that slot";
    EXPECT_EQ(KvNavigator(inst).GetSemNumberOfAxes(), 0u);
    // A false result has two meanings which the flag tells apart. On a map a missing slot is wrong
    // and gives false; on anything else there is nothing to check and it goes back to true.
    EXPECT_FALSE(KvNavigator(inst).GetSemAxis(axis, 0, untunable, gradient, nullptr, &ok, &what));
    EXPECT_TRUE(ok) << "anything but a map has no axes to be wrong about";
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

TEST_F(QueriesTest, AMapThatTakesItsAxesFromItsTypeSaysReadOnly) {
    KvBase top = Top(KvVorl::kv_map, "top");
    KvBase mapType = Top(KvVorl::kv_map, "mapType");
    KvBase axisTop = Top(KvVorl::axis, "axisTop");
    AddAxis(mapType, axisTop);
    // The map has no slots of its own and takes them from its type. The axis is a top-level
    // entity, so it is the root of its own navigator, and the mode shows that the list is not the
    // map's own.
    top.SetType(mapType);
    KvNavigator axis;
    bool untunable = false;
    double gradient = 0.0;
    KvIMode mode;
    ASSERT_TRUE(KvNavigator(top).GetSemAxis(axis, 0, untunable, gradient, &mode));
    EXPECT_EQ(axis.GetRoot(), axisTop);
    EXPECT_EQ(mode.Word(), V | I | R);
    EXPECT_EQ(KvNavigator(top).GetSemNumberOfAxes(), 1u);
}

TEST_F(QueriesTest, AReferenceIntoAnotherStructOrToATypeIsRefused) {
    KvBase s3 = Top(KvVorl::cTag, "S3");
    s3.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
    KvBase m3 = Member(s3, KvVorl::kv_map, "m3");
    // The axis is named inside S2, but the map is a member of S3. An instance of S3 holds no S2 to
    // put in place of the tag, so the reference cannot be moved into it.
    AddAxis(m3, s2).AddBase(x);
    KvBase typedefBase = CBase("td");
    typedefBase.SetTypedef(true);
    KvBase m4 = Member(s3, KvVorl::kv_map, "m4");
    // A typedef stands for a type and has no instance to read the axis from, which gets a message
    // of its own.
    AddAxis(m4, typedefBase);
    KvBase j = InstanceOf(s3, "J");
    struct Case {
        const char* map;
        std::uint32_t id;
        const char* text;
    };
    for (const Case& c : {Case{"m3", 2181, "axes attribute points to another struct 'struct variable J'"},
                          Case{"m4", 2180, "axes attribute points to a type not an instance"}}) {
        recorder.Clear();
        KvNavigator map = At(j, KvVorl::kv_map, c.map);
        // The navigator is new in each round, so size 0 after the call shows that a refused
        // reference leaves the output alone.
        KvNavigator axis;
        bool untunable = false;
        double gradient = 0.0;
        bool ok = true;
        EXPECT_FALSE(map.GetSemAxis(axis, 0, untunable, gradient, nullptr, &ok, &what)) << c.map;
        EXPECT_FALSE(ok) << c.map;
        EXPECT_EQ(axis.Size(), 0u) << "the output is written only on success";
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{c.id}) << recorder.All();
        EXPECT_NE(recorder.All().find(c.text), std::string::npos) << recorder.All();
        recorder.Clear();
        // The short form runs into the same refusal but has no place for the outcome of the check,
        // so it stays silent. Callers that just look up an axis use it without adding messages.
        EXPECT_FALSE(map.GetSemAxis(axis, 0)) << "without ok nothing is reported";
        EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
    }
}

// Element i of the map array uses element i of the axis array. With 10 maps and 8 axes the maps 8
// and 9 would have none, so asking for the whole array reports dimension 0.
TEST_F(QueriesTest, AMapArrayLargerThanItsAxisArrayIsReportedAndTheAnswerDecides) {
    KvBase maps = Top(KvVorl::kv_map, "maps");
    maps.GetArraySize().AddInteger(10);
    KvBase axes = Top(KvVorl::axis, "axesArray");
    axes.GetArraySize().AddInteger(8);
    AddAxis(maps, axes);
    struct Case {
        int answer;
        bool passes;
    };
    // The recorder's answer decides the result: as an error the axis is refused, as a warning it
    // is given in spite of the message.
    for (const Case& c : {Case{jbError, false}, Case{jbWarning, true}}) {
        recorder.Clear();
        recorder.answer = c.answer;
        KvNavigator axis;
        bool untunable = false;
        double gradient = 0.0;
        bool ok = !c.passes;
        EXPECT_EQ(KvNavigator(maps).GetSemAxis(axis, 0, untunable, gradient, nullptr, &ok, &what), c.passes);
        EXPECT_EQ(ok, c.passes);
        EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2183}) << recorder.All();
        EXPECT_NE(recorder.All().find("axes attribute points to array with dimension 0  too small (8)"),
                  std::string::npos)
            << recorder.All();
    }
    recorder.answer = jbInformation;
    recorder.Clear();
    struct Element {
        std::int32_t index;
        const char* axis;
    };
    // For a single element the index is carried over, so map 4 gets axis element 4. Index 9 is
    // outside the 8 axes, and the navigator then stays on the whole axis array without a message.
    for (const Element& e : {Element{4, "axesArray[4]"}, Element{9, "axesArray"}}) {
        KvNavigator element(maps);
        element.GoArrayElem(e.index);
        KvNavigator axis;
        ASSERT_TRUE(element.GetSemAxis(axis, 0));
        EXPECT_EQ(axis.GetCPathName(), e.axis);
    }
    EXPECT_TRUE(recorder.Ids().empty()) << recorder.All();
}

// The map has one index to pass on and the axis needs two. The first dimensions fit, 2 against 4,
// so just the number of dimensions is reported, and the axis is still given.
TEST_F(QueriesTest, AMapArrayOfFewerDimensionsThanItsAxisIsReported) {
    KvBase maps = Top(KvVorl::kv_map, "maps");
    maps.GetArraySize().AddInteger(2);
    KvBase axes = Top(KvVorl::axis, "axesArray");
    axes.GetArraySize().AddInteger(4);
    axes.GetArraySize().AddInteger(4);
    AddAxis(maps, axes);
    KvNavigator axis;
    bool untunable = false;
    double gradient = 0.0;
    bool ok = true;
    EXPECT_TRUE(KvNavigator(maps).GetSemAxis(axis, 0, untunable, gradient, nullptr, &ok, &what));
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{2182}) << recorder.All();
    EXPECT_NE(recorder.All().find("axes attribute points to an array with to many dimensions (2)"), std::string::npos);
}

// This is the same replacement as for the axis of a map, one step further on: the axis I.x names
// the measurement as S2.o, which becomes I.o.
TEST_F(QueriesTest, TheMeasurementOfAnAxisIsTakenFromTheInstanceToo) {
    KvNavigator axisNav = At(InstanceOf(s2, "I"), KvVorl::axis, "x");
    KvNavigator online;
    bool ok = false;
    KvIMode mode;
    ASSERT_TRUE(axisNav.GetSemOnline(online, &mode, &ok, &what));
    EXPECT_TRUE(ok);
    EXPECT_EQ(online.GetCPathName(), "I.o");
    EXPECT_TRUE(mode.IsValid());

    // A reference to a top-level measurement has no tag to replace and is given as it stands. An
    // axis without a measurement, or an entity that is no axis, answers false.
    KvBase plain = Top(KvVorl::axis, "plain");
    KvBase measured = Top(KvVorl::online, "measured");
    plain.SetPathEntity(KvVorl::online, measured);
    ASSERT_TRUE(KvNavigator(plain).GetSemOnline(online));
    EXPECT_EQ(online.GetCPathName(), "measured");
    EXPECT_FALSE(KvNavigator(Top(KvVorl::axis, "bare")).GetSemOnline(online));
    EXPECT_FALSE(KvNavigator(inst).GetSemOnline(online));
}

// ---------------------------------------------------------------------------------------------------------------
// Names, dimensions and cycles

TEST_F(QueriesTest, TheInstanceNameOfAnElementIsTheArraysWithItsIndices) {
    // An empty list of indices stands for the array itself.
    struct Case {
        std::vector<std::int32_t> element;
        const char* name;
        std::int32_t word;
    };
    // The element's name is put together from the array's name and the indices, here 2 and 0. The
    // mode then has R in addition to V.
    for (const Case& c : {Case{{}, "grid2", V}, Case{{2, 0}, "grid2[2][0]", V | R}}) {
        KvNavigator nav(grid2);
        if (!c.element.empty())
            nav.GoArrayElem(c.element[0], c.element[1]);
        std::string name;
        KvIMode mode;
        EXPECT_TRUE(nav.GetSemInstanceName(name, &mode));
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(mode.Word(), c.word) << c.name;
    }
    std::string name;
    KvIMode mode;
    // A virtual member gives its plain name and not the path from the instance. Its mode matches
    // that of an element.
    At(inst, KvVorl::cBase, "a").GetSemInstanceName(name, &mode);
    EXPECT_EQ(name, "a");
    EXPECT_EQ(mode.Word(), V | R);
}

// The form without outputs returns just the number of dimensions: 2 on the array and 0 on an
// element, where both are used up.
TEST_F(QueriesTest, AnElementHasNoElementsOfItsOwn) {
    KvNavigator nav(grid2);
    EXPECT_EQ(nav.GetSemIntArraySize(), 2);
    nav.GoArrayElem(1, 1);
    EXPECT_EQ(nav.GetSemIntArraySize(), 0);
}

TEST_F(QueriesTest, AStructThatHoldsItselfIsACycleButOneThatPointsToItselfIsNot) {
    // struct C { struct C self; struct C* next; };  struct A { struct B b; };  struct B { struct A a; struct A* pa; };
    KvBase c = Top(KvVorl::cTag, "C");
    c.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
    Member(c, KvVorl::cBase, "self").SetType(c);
    Member(c, KvVorl::cPointer, "next").SetType(c);
    KvBase a = Top(KvVorl::cTag, "A"), b = Top(KvVorl::cTag, "B");
    a.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
    b.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
    Member(a, KvVorl::cBase, "b").SetType(b);
    Member(b, KvVorl::cBase, "a").SetType(a);
    Member(b, KvVorl::cPointer, "pa").SetType(a);
    KvBase ci = InstanceOf(c, "ci"), bi = InstanceOf(b, "bi");
    // The path is walked from the root by GoMember, and an empty list of ids means that no cycle
    // is expected there.
    struct Case {
        KvBase root;
        std::vector<std::tuple<JbSymbol, const char*>> path;
        std::vector<std::uint32_t> ids;
    };
    // In ci.self the member has the same type as its direct holder, which gives 2130. In bi.a.b
    // the types run B, A, B, so the repetition has another struct in between and gives 2131.
    // Starting at the tag C itself counts like starting at an instance of it.
    const std::vector<Case> cases = {
        {ci, {{KvVorl::cBase, "self"}}, {2130}},
        {c, {{KvVorl::cBase, "self"}}, {2130}},
        {ci, {{KvVorl::cPointer, "next"}}, {}},
        {ci, {{KvVorl::cPointer, "next"}, {KvVorl::cBase, "self"}}, {}},
        {bi, {{KvVorl::cBase, "a"}, {KvVorl::cBase, "b"}}, {2131}},
        {bi, {{KvVorl::cPointer, "pa"}, {KvVorl::cBase, "b"}}, {}},
        // What lies behind a pointer is another object: the levels above the pointer do not hold it.
        {bi, {{KvVorl::cBase, "a"}, {KvVorl::cBase, "b"}, {KvVorl::cPointer, "pa"}, {KvVorl::cBase, "b"}}, {}},
        {inst, {{KvVorl::cBase, "t"}}, {}},
    };
    // The result of the check follows the answer to its message. Answered as an error, a reported
    // cycle returns false, so true goes with an empty list of ids.
    recorder.answer = jbError;
    for (const Case& k : cases) {
        recorder.Clear();
        KvNavigator nav(k.root);
        for (const auto& [kind, name] : k.path)
            ASSERT_TRUE(nav.GoMember(kind, S(name))) << name;
        EXPECT_EQ(nav.CheckStructCycle(), k.ids.empty()) << nav.GetCPathName();
        EXPECT_EQ(recorder.Ids(), k.ids) << nav.GetCPathName() << "\n" << recorder.All();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Calibration values of the enclosing entities

TEST_F(QueriesTest, AMaterialisedMemberTakesTheCalibrationValuesOfItsInstance) {
    // The instance gets a function and a group, the definition of t a different function.
    // Whichever one is found tells where the search ended.
    KvCalFunction outer = Make<KvCalFunction>(KvVorl::calFunction, "outer");
    KvCalFunction own = Make<KvCalFunction>(KvVorl::calFunction, "own");
    KvCalGroup group = Make<KvCalGroup>(KvVorl::calGroup, "group");
    inst.SetCalFunction(outer);
    inst.AddCalGroup(group);
    Materialise(inst, "a", Definition(s, "a"));
    Definition(s, "t").SetCalFunction(own);

    KvCalFunction found;
    KvIMode mode;
    KvNavigator real = At(inst, KvVorl::cBase, "a");
    ASSERT_TRUE(real.GetSemCalFunction(found, &mode));
    EXPECT_EQ(found, outer);
    EXPECT_EQ(mode.Word(), V | I);
    EXPECT_EQ(real.GetSemCalGroupSize(), 1u);
    KvCalGroup foundGroup;
    ASSERT_TRUE(real.GetSemCalGroup(foundGroup, 0));
    EXPECT_EQ(foundGroup, group);

    // On a virtual member the deepest real level is the instance, which answers first; without a value of its
    // own the member definition's counts.
    ASSERT_TRUE(At(inst, KvVorl::cBase, "t").GetSemCalFunction(found));
    EXPECT_EQ(found, outer);
    // The array has no function of its own, which leaves the definition's as the answer.
    ASSERT_TRUE(At(arr, KvVorl::cBase, "t").GetSemCalFunction(found, &mode));
    EXPECT_EQ(found, own);
    EXPECT_EQ(At(arr, KvVorl::cBase, "t").GetSemCalGroupSize(), 0u);
    KvCalComponent component;
    EXPECT_FALSE(At(arr, KvVorl::cBase, "t").GetSemCalComponent(component));
    EXPECT_FALSE(At(arr, KvVorl::cBase, "t").GetSemCalGroup(foundGroup, 0));
    // Until now neither the array nor the definition had a group, so the size was 0. A group on
    // the definition is then found from the array, but not from the instance, which has its own.
    KvCalGroup definitionGroup = Make<KvCalGroup>(KvVorl::calGroup, "definitionGroup");
    Definition(s, "t").AddCalGroup(definitionGroup);
    EXPECT_EQ(At(arr, KvVorl::cBase, "t").GetSemCalGroupSize(), 1u);
    ASSERT_TRUE(At(arr, KvVorl::cBase, "t").GetSemCalGroup(foundGroup, 0));
    EXPECT_EQ(foundGroup, definitionGroup);
    ASSERT_TRUE(At(inst, KvVorl::cBase, "t").GetSemCalGroup(foundGroup, 0));
    EXPECT_EQ(foundGroup, group) << "the instance's own group comes first";
}

// On a real member the deepest real level is the member itself: asked with or without an origin, the search
// gives its instance's value first, and without one the value its definition supplies.
TEST_F(QueriesTest, ARealMemberFindsTheSameValueWithOrWithoutAnOrigin) {
    KvCalFunction outer = Make<KvCalFunction>(KvVorl::calFunction, "outer");
    KvCalFunction defined = Make<KvCalFunction>(KvVorl::calFunction, "defined");
    Materialise(inst, "a", Definition(s, "a"));
    // The definition gets its values after the copy was made, and the copy itself has none. So the
    // value expected in the second round has to be read through the definition at the time of the
    // call.
    Definition(s, "a").SetCalFunction(defined);
    Definition(s, "a").SetCalFunctionLocal(defined);
    const KvNavigator real = At(inst, KvVorl::cBase, "a");
    // The round with values on the instance comes first, and the second round removes them. Then
    // the definition's value, hidden until then, must come through.
    for (bool enclosing : {true, false}) {
        if (enclosing) {
            inst.SetCalFunction(outer);
            inst.SetCalFunctionLocal(outer);
        } else {
            inst.RemoveValues(KvVorl::calFunction);
            inst.RemoveValues(KvVorl::calFunctionLocal);
        }
        const KvCalFunction expected = enclosing ? outer : defined;
        using Getter = bool (KvNavigator::*)(KvCalFunction&, KvIMode*) const;
        // Default arguments do not apply to a call through a member pointer, so the missing origin
        // is passed as nullptr. Both getters have the same signature and go through the same
        // checks.
        for (Getter get : {&KvNavigator::GetSemCalFunction, &KvNavigator::GetSemCalFunctionLocal}) {
            KvCalFunction plain, withOrigin;
            KvIMode mode;
            ASSERT_TRUE((real.*get)(plain, nullptr)) << enclosing;
            ASSERT_TRUE((real.*get)(withOrigin, &mode)) << enclosing;
            EXPECT_EQ(plain, expected) << enclosing;
            EXPECT_EQ(withOrigin, expected) << enclosing;
        }
    }
}

TEST_F(QueriesTest, TheLocalFunctionAndTheCriteriaComeFromTheInstanceToo) {
    KvCalFunction local = Make<KvCalFunction>(KvVorl::calFunction, "local");
    KvVarCriterion first = Make<KvVarCriterion>(KvVarCriterion::Kind(), "first");
    KvVarCriterion second = Make<KvVarCriterion>(KvVarCriterion::Kind(), "second");
    inst.SetCalFunctionLocal(local);
    inst.AddVarCriterion(first);
    // The same criterion is added twice to get two entries. Position 1 is then replaced, so the
    // list is first, second and its size stays 2.
    inst.AddVarCriterion(first);
    inst.SetVarCriterion(second, 1);
    Materialise(inst, "a", Definition(s, "a"));

    KvNavigator real = At(inst, KvVorl::cBase, "a");
    KvCalFunction found;
    KvIMode mode;
    ASSERT_TRUE(real.GetSemCalFunctionLocal(found, &mode));
    EXPECT_EQ(found, local);
    EXPECT_EQ(mode.Word(), V | I);
    ASSERT_EQ(real.GetSemVarCriterionSize(), 2u);
    KvVarCriterion criterion;
    ASSERT_TRUE(real.GetSemVarCriterion(criterion, 1));
    EXPECT_EQ(criterion, second) << "the setter replaced the second entry";
    // Positions count from 0, so 2 is one past the end and answers false.
    EXPECT_FALSE(real.GetSemVarCriterion(criterion, 2));

    // Neither the array nor the definition of t has these values, so the search ends with nothing
    // found and a size of 0.
    EXPECT_FALSE(At(arr, KvVorl::cBase, "t").GetSemCalFunctionLocal(found));
    EXPECT_EQ(At(arr, KvVorl::cBase, "t").GetSemVarCriterionSize(), 0u);
}

} // namespace
} // namespace vorltest
