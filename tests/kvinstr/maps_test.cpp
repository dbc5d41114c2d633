// Maps: their axis slots, the slot search along the type chain, the setters of the slots, the slot list and the
// map's other values.

#include "kvbase/fixture.h"
#include "vorl/navigator.h"

#include <utility>

namespace vorltest {
namespace {

class Maps : public TypesTest {
protected:
    // With the default size of 0 no size is written at all, so the axis has no size attribute
    // rather than one holding 0.
    KvAxis Axis(const std::string& name, std::int32_t size = 0) {
        KvAxis axis = Make<KvAxis>(KvVorl::axis, name);
        if (size > 0)
            axis.SetAxisSize(size);
        return axis;
    }
    KvMap Map(const std::string& name) { return Make<KvMap>(KvVorl::kv_map, name); }
    /// The axis slot `i` refers to, through the semantic search; empty when there is none.
    KvBase SemAxis(const KvMap& map, std::uint32_t i) {
        KvBase axis;
        // The result can be ignored because the handle is still empty after a failed search, which
        // callers check with IsValid.
        map.GetSemAxis(axis, i);
        return axis;
    }
};

// ---------------------------------------------------------------------------------------------------------------
// Own slots and their setters

TEST_F(Maps, SettingASlotBeyondTheEndAddsEmptySlotsBeforeIt) {
    KvAxis a = Axis("A");
    KvMap map = Map("M");
    EXPECT_FALSE(map.HasAxes());
    // The const form is needed here: calling GetAxes on the non-const map would create the
    // attribute and spoil the count of 0 checked below.
    EXPECT_FALSE(std::as_const(map).GetAxes().IsValid()) << "the reading form";
    KvAxisArray list;
    EXPECT_FALSE(map.GetAxes(list));
    EXPECT_EQ(map.GetEntityPtr()->AttributeCount(), 0u) << "reading created an attribute";

    // Y is slot 1, so an empty slot 0 is created in front of it, and the number of axes counts
    // that empty slot too.
    map.SetYAxis(a);
    EXPECT_EQ(map.GetNumberOfAxes(), 2u);
    KvBase axis;
    bool untunable = true;
    // A false result does not mean that the outputs are untouched: the slot exists, so the flag is
    // overwritten with false although there is no axis to return.
    EXPECT_FALSE(map.GetXAxis(axis, untunable)) << "slot 0 is there but empty";
    EXPECT_FALSE(untunable) << "the flag is read from the empty slot";
    EXPECT_FALSE(axis.IsValid());
    ASSERT_TRUE(map.GetYAxis(axis));
    EXPECT_EQ(axis, a);
    EXPECT_FALSE(map.GetZAxis(axis));
    ASSERT_TRUE(map.GetAxes(list));
    // The list filled in through the output argument is only for reading, whereas the one returned
    // by GetAxes on a non-const map can be changed.
    EXPECT_TRUE(list.IsReadOnly());
    EXPECT_EQ(list.Size(), 2u);
}

TEST_F(Maps, ASetterReplacesTheWholeSlot) {
    KvAxis a = Axis("A"), b = Axis("B");
    KvMap map = Map("M");
    map.SetAxis(a, true, 0);
    map.GetAxes().SetMaxGradient(1.5, 0);
    bool untunable = false;
    KvBase axis;
    ASSERT_TRUE(map.GetAxis(axis, untunable, 0));
    EXPECT_TRUE(untunable);

    // This overload takes no flag; the 0 is the position. The slot is built anew, so the flag and
    // the gradient stored with `a` disappear together with it.
    map.SetAxis(b, 0);
    EXPECT_EQ(map.GetNumberOfAxes(), 1u);
    ASSERT_TRUE(map.GetAxis(axis, untunable, 0));
    EXPECT_EQ(axis, b);
    EXPECT_FALSE(untunable);
    bool flag = true;
    // The list reports a missing flag through its result, while GetAxis above turned the same
    // absence into false.
    EXPECT_FALSE(map.GetAxes().GetUntunable(flag, 0)) << "the new slot holds no flag";
    double gradient = 0.0;
    EXPECT_FALSE(map.GetAxes().GetMaxGradient(gradient, 0));

    // Writing slot 2 of a map with one slot adds an empty slot 1 on the way, which makes three.
    // The member path is created even though it has no steps yet.
    KvMemberPath memberPath = map.SetZAxisAndGetMemberPath(a, true);
    EXPECT_TRUE(memberPath.IsValid());
    EXPECT_EQ(memberPath.Size(), 0u);
    EXPECT_EQ(map.GetNumberOfAxes(), 3u);
    KvMemberPath read;
    ASSERT_TRUE(map.GetZAxis(axis, untunable, read));
    EXPECT_EQ(axis, a);
    EXPECT_TRUE(untunable);
}

TEST_F(Maps, TheFreeSettersAnswerTheNewSlotAndPath) {
    KvAxis a = Axis("A");
    KvMap map = Map("M");
    JbEntityPtr pathEntity;
    // The overload without a flag returns the new slot and hands out the path entity inside it.
    // The path is embedded in the slot, which in turn is an entry of the map's axes.
    JbEntityPtr slot = KvVorl::SetAxisOfMap(map, a, pathEntity, 1);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->Kind(), KvVorl::axisRef);
    EXPECT_EQ(map.GetEntity(KvVorl::axes, 1), slot);
    ASSERT_TRUE(pathEntity);
    EXPECT_EQ(pathEntity->Kind(), KvVorl::path);
    EXPECT_EQ(pathEntity->Parent(), slot.operator->());
    EXPECT_FALSE(KvRoot(slot, true).HasAttribute(KvVorl::untunable));

    KvMemberPath members;
    // The overload with a flag returns the path entity instead and always stores the flag, so a
    // false passed here is a stored false and reads back with a true result. Slot 0 existed as an
    // empty slot, so the count stays 2.
    pathEntity = KvVorl::SetAxisOfMap(map, a, false, members, 0);
    EXPECT_TRUE(members.IsValid());
    bool flag = true;
    ASSERT_TRUE(map.GetAxes().GetUntunable(flag, 0));
    EXPECT_FALSE(flag);
    EXPECT_EQ(map.GetNumberOfAxes(), 2u);
}

TEST_F(Maps, SettingASlotKeepsTheOthersOfTheTemplate) {
    KvAxis a = Axis("A"), b = Axis("B");
    KvMap templ = Map("T");
    templ.SetXAxis(a);
    templ.SetYAxis(a);
    KvMap map = Map("M");
    map.SetTemplate(templ);
    // The map has no slots of its own yet. Starting from an empty list would put an empty slot 0
    // before the new slot 1 and lose the X axis of the template; instead slot 0 still gives `a`,
    // and the template's own Y slot is not written to.
    map.SetYAxis(b);
    KvBase axis;
    ASSERT_TRUE(map.GetXAxis(axis));
    EXPECT_EQ(axis, a);
    ASSERT_TRUE(map.GetYAxis(axis));
    EXPECT_EQ(axis, b);
    ASSERT_TRUE(templ.GetYAxis(axis));
    EXPECT_EQ(axis, a) << "the template is not changed";
}

TEST_F(Maps, ARemovedAxisIsRefusedBeforeAnythingChanges) {
    KvAxis a = Axis("A"), gone = Axis("G");
    KvMap map = Map("M");
    map.SetXAxis(a, true);
    // The handle `gone` outlives its entity, so the setter below receives a handle whose entity
    // has been deleted.
    manager.GetJbManager().RemoveEntity({KvVorl::axis, S("G")});
    // As a setter replaces the whole slot, the check must come before the old slot is dropped;
    // otherwise the failure would lose both axis A and its flag.
    EXPECT_THROW_PTR(map.SetXAxis(gone), JbDeletedObjectException);
    KvBase axis;
    bool untunable = false;
    ASSERT_TRUE(map.GetXAxis(axis, untunable));
    EXPECT_EQ(axis, a);
    EXPECT_TRUE(untunable);
}

// ---------------------------------------------------------------------------------------------------------------
// The semantic slots

TEST_F(Maps, AnOwnSlotNeedsNoLowerSlotButATypeSlotDoes) {
    KvAxis a = Axis("A"), b = Axis("B"), c = Axis("C"), d = Axis("D");
    // M holds slot 1 alone; its type T holds slots 0 and 1; T's type U holds slot 0 and, alone, slot 2.
    KvMap u = Map("U");
    u.SetXAxis(d);
    u.SetZAxis(d);
    KvMap t = Map("T");
    t.SetType(u);
    t.SetXAxis(b);
    t.SetYAxis(c);
    KvMap m = Map("M");
    m.SetType(t);
    m.SetYAxis(a);

    EXPECT_EQ(SemAxis(m, 1), a) << "the own slot";
    // Setting Y gave M an empty slot 0. The search does not stop at that empty slot but goes on to
    // the type.
    EXPECT_EQ(SemAxis(m, 0), b) << "the type's slot";
    EXPECT_FALSE(SemAxis(m, 2).IsValid()) << "U's slot 2 counts only with a slot 1 of U";
    // U now holds slots 0, 1 and 2 without a gap, and its Z slot, written earlier, becomes visible
    // to M.
    u.SetYAxis(d);
    EXPECT_EQ(SemAxis(m, 2), d);
    KvBase axis;
    EXPECT_FALSE(m.GetSemAxis(axis, 3)) << "there is no fourth slot";
    // M has the empty slot 0 and slot 1, so two more entries fill positions 2 and 3. The plain
    // getter has no upper limit of three slots, unlike the semantic one.
    m.GetAxes().AddBase(a);
    m.GetAxes().AddBase(a);
    ASSERT_EQ(m.GetNumberOfAxes(), 4u);
    EXPECT_TRUE(m.GetAxis(axis, 3)) << "the own slot is read as it is";
}

TEST_F(Maps, TheSemanticAxisHandsBackTheFoundSlotsMemberPath) {
    KvAxis a = Axis("A"), b = Axis("B");
    KvMap u = Map("U");
    u.SetXAxis(a, false);
    KvMemberPath written = u.SetYAxisAndGetMemberPath(b, true);
    // The handle refers to the stored path, so a step added after the setter has returned is still
    // part of the slot.
    written.AddInteger(2);
    KvMap m = Map("M");
    m.SetType(u);

    KvBase axis;
    bool untunable = false;
    KvMemberPath found;
    ASSERT_TRUE(m.GetSemAxis(axis, untunable, found, 1));
    EXPECT_EQ(axis, b);
    EXPECT_TRUE(untunable);
    ASSERT_EQ(found.Size(), 1u);
    EXPECT_EQ(found.GetInteger(0), 2);
    // `found` still refers to the path of the previous slot. The call has to replace it even when
    // the new slot has no member path, or the caller would combine axis A with a step that belongs
    // to B.
    ASSERT_TRUE(m.GetSemAxis(axis, untunable, found, 0));
    EXPECT_EQ(axis, a);
    EXPECT_FALSE(untunable);
    EXPECT_EQ(found.Size(), 0u) << "the x slot has no member path";
    EXPECT_FALSE(m.GetSemAxis(axis, untunable, found, 2)) << "no type holds a z slot";
}

TEST_F(Maps, ATypeHoldingOnlyAYSlotIsPassedOver) {
    KvAxis a = Axis("A"), b = Axis("B"), c = Axis("C");
    KvMap u = Map("U");
    u.SetXAxis(b, true);
    u.SetYAxis(c, true);
    KvMap t = Map("T");
    t.SetType(u);
    // The empty slot 0 created here is what disqualifies T's Y slot when the search comes from M.
    // The flags of T and U differ, so a flag taken from the wrong slot would show.
    t.SetYAxis(a, false);
    KvMap m = Map("M");
    m.SetType(t);

    KvBase axis;
    bool untunable = false;
    ASSERT_TRUE(m.GetSemYAxis(axis, untunable));
    EXPECT_EQ(axis, c);
    EXPECT_TRUE(untunable) << "the flag of the slot found";
    ASSERT_TRUE(m.GetSemXAxis(axis, untunable));
    EXPECT_EQ(axis, b);
    ASSERT_TRUE(t.GetSemYAxis(axis, untunable)) << "its own slot counts for T itself";
    EXPECT_EQ(axis, a);
    EXPECT_FALSE(untunable);
}

TEST_F(Maps, AnInstanceSearchesFromTheEndOfItsInstanceChain) {
    KvAxis a = Axis("A"), b = Axis("B");
    KvMap type = Map("T");
    type.SetXAxis(a);
    KvMap definition = Map("D");
    definition.SetType(type);
    KvMap middle = Map("Mid");
    middle.SetInstanceOf(definition);
    middle.SetXAxis(b);
    KvMap instance = Map("I");
    instance.SetInstanceOf(middle);
    EXPECT_EQ(SemAxis(instance, 0), a) << "the definitions between are not asked";

    KvAxisArray list;
    KvIMode mode;
    ASSERT_TRUE(instance.GetSemAxes(list, &mode));
    EXPECT_TRUE(list.IsReadOnly());
    // The list search does consider Mid and stops there, so for the same instance entry 0 of the
    // list is `b` while the semantic slot 0 is `a`.
    EXPECT_EQ(list.GetBase(0), b) << "the whole list is found along the type chain";
    EXPECT_EQ(mode.Word(), V | I | R);
    EXPECT_EQ(instance.GetSemNumberOfAxes(), 1u);
    // Reset between the reads so that each word shows the bits of one read only.
    mode.Reset();
    ASSERT_TRUE(middle.GetSemAxes(list, &mode));
    EXPECT_EQ(mode.Word(), V | R) << "an instance's own list is its definition's to change";
    mode.Reset();
    ASSERT_TRUE(type.GetSemAxes(list, &mode));
    EXPECT_EQ(mode.Word(), V);
    EXPECT_EQ(Map("N").GetSemNumberOfAxes(), 0u);
}

TEST_F(Maps, ACyclicTypeChainEndsTheSlotSearchWithMessage1003) {
    // Sets the bound on the chain to a small number. M and T are each other's type and neither has
    // a slot, so without a bound the search would go round forever.
    TypeLevel level(6);
    KvMap m = Map("M"), t = Map("T");
    m.SetType(t);
    t.SetType(m);
    KvBase axis;
    EXPECT_THROW(m.GetSemAxis(axis, 1), JbTerminate);
    EXPECT_EQ(recorder.Ids(), std::vector<std::uint32_t>{1003u});
}

TEST_F(Maps, TheSizeOfASlotIsThatOfTheAxisItsPathLeadsTo) {
    // struct S { axis ax[...]; }; S inst;  the map's X axis is inst.ax.
    KvBase tag = Top(KvVorl::cTag, "S");
    tag.SetEnum(KvVorl::kind, KvVorl::cKind, KvVorl::kv_struct);
    KvAxis member(Nested(tag, KvVorl::axis, "ax").GetEntityPtr());
    member.SetAxisSize(4);
    KvBaseMembers(tag.GetEntityPtr()->Attribute(KvVorl::members)).AddBase(member);
    KvBase inst = InstanceOf(tag, "inst");

    KvMap map = Map("M");
    // The path begins at the instance and takes one step to the member, so the slot leads to the
    // axis of size 4. `inst` alone is a struct and has no axis size.
    map.SetXAxisAndGetMemberPath(inst, false).AddBase(member);
    map.SetYAxis(Axis("Y", 7));
    std::int32_t size = 0;
    ASSERT_TRUE(map.GetSemXAxisSize(size));
    EXPECT_EQ(size, 4);
    ASSERT_TRUE(map.GetSemYAxisSize(size));
    EXPECT_EQ(size, 7);
    EXPECT_FALSE(map.GetSemZAxisSize(size));
    ASSERT_TRUE(map.GetAxes().GetAxisSize(size, 0));
    EXPECT_EQ(size, 4);

    KvMap type = Map("T");
    type.SetXAxis(Axis("X", 3));
    KvMap typed = Map("Typed");
    // The typed map has no slots of its own, so the axis of size 3 is found through its type.
    typed.SetType(type);
    ASSERT_TRUE(typed.GetSemXAxisSize(size));
    EXPECT_EQ(size, 3);

    // A slot that leads to something other than an axis.
    map.GetAxes().SetBase(inst, 1);
    // Slot 1 now leads to the struct instance with no step into it. A wrong kind of target throws,
    // whereas an absent slot, like Z above, merely gives false.
    EXPECT_THROW_PTR(map.GetSemYAxisSize(size), JbSchemaException);
    EXPECT_THROW_PTR(map.GetAxes().GetAxisSize(size, 1), JbSchemaException);
}

// ---------------------------------------------------------------------------------------------------------------
// The slot list

TEST_F(Maps, TheSlotListFindsAndChangesSlots) {
    KvAxis a = Axis("A"), b = Axis("B");
    KvMap map = Map("M");
    KvAxisArray list = map.GetAxes();
    EXPECT_FALSE(list.IsReadOnly());
    list.AddBase(a);
    // The 0 is a position, so B is inserted before A and the list becomes B, A.
    list.AddBaseAndMemberPath(b, 0).AddInteger(1);
    ASSERT_EQ(list.Size(), 2u);
    EXPECT_EQ(list.GetBase(0), b);
    EXPECT_EQ(list.GetBase(1), a);
    EXPECT_EQ(list.GetMemberPath(0).GetInteger(0), 1);
    EXPECT_FALSE(list.GetMemberPath(1).IsValid()) << "AddBase writes no member path";

    KvBase found;
    KvMemberPath memberPath;
    // Searches by kind and name and returns the member path of the entry it found, here the one
    // step stored with B.
    ASSERT_TRUE(list.GetBaseAndMemberPath(found, memberPath, KvVorl::axis, S("B")));
    EXPECT_EQ(found, b);
    EXPECT_EQ(memberPath.Size(), 1u);
    EXPECT_FALSE(list.GetBase(found, KvVorl::axis, S("C")));
    EXPECT_FALSE(list.GetBase(found, KvVorl::kv_map, S("A"))) << "the kind must be the same";

    // SetBase changes the entity and keeps the member path.
    list.SetBaseAndMemberPath(a, 0).AddInteger(2);
    EXPECT_EQ(list.GetBase(0), a);
    EXPECT_EQ(list.GetMemberPath(0).Size(), 2u);
    list.SetUntunable(true, 1);
    list.SetMaxGradient(0.75, 1);
    EXPECT_TRUE(list.GetUntunable(1));
    EXPECT_FALSE(list.GetUntunable(0));
    double gradient = 0.0;
    ASSERT_TRUE(list.GetMaxGradient(gradient, 1));
    EXPECT_EQ(gradient, 0.75);
    // The slot handle is laid over the same embedded entity that the list works on, so values
    // written through the list are read back through the slot.
    KvAxisRef slot(map.GetEntity(KvVorl::axes, 1));
    EXPECT_TRUE(slot.GetUntunable());
    ASSERT_TRUE(slot.GetMaxGradient(gradient));
    EXPECT_EQ(gradient, 0.75);
}

TEST_F(Maps, TheUncheckedOperationsNeedTheSlotAndItsPath) {
    KvMap map = Map("M");
    KvAxisArray list = map.GetAxes();
    list.AddBase(KvBase()); // a path to nothing
    // Adds a slot with no path entity at all. Slot 0 has a path that names nothing and slot 1 has
    // no path, two cases that the calls below partly treat differently.
    map.GetEntityPtr()->Attribute(KvVorl::axes)->AddEmbedded(JbAttribute::append, {KvVorl::axisRef, KvVorl::null});
    ASSERT_EQ(list.Size(), 2u);

    EXPECT_THROW_PTR(list.GetBase(0), JbNullPointerException);
    EXPECT_THROW_PTR(list.GetBase(1), JbNullPointerException);
    EXPECT_THROW_PTR(list.GetMemberPath(1), JbNullPointerException);
    // SetBase writes into an existing path, so it throws for slot 1, yet the same call works
    // further down for slot 0.
    EXPECT_THROW_PTR(list.SetBase(Axis("Z"), 1), JbNullPointerException);
    EXPECT_THROW_PTR(list.GetUntunable(2), JbNullPointerException);
    EXPECT_THROW_PTR(list.GetBase(2), JbNullPointerException);

    KvBase kept = Axis("K");
    for (std::uint32_t i : {0u, 1u}) {
        // This combined getter tolerates both incomplete slots: it leaves the caller's entity
        // unchanged and returns a path of size 0. Only a position without a slot throws.
        KvMemberPath memberPath = list.GetBaseAndMemberPath(kept, i);
        EXPECT_EQ(memberPath.Size(), 0u);
        EXPECT_EQ(kept.InstanceName(), S("K"));
    }
    EXPECT_THROW_PTR(list.GetBaseAndMemberPath(kept, 2), JbNullPointerException);
    std::int32_t size = 5;
    EXPECT_FALSE(list.GetAxisSize(size, 0));
    EXPECT_EQ(size, 5);

    list.SetBase(Axis("A", 2), 0);
    ASSERT_TRUE(list.GetAxisSize(size, 0));
    EXPECT_EQ(size, 2);
    // A default handle answers a size of 0 without an exception, but reading an entry from it
    // throws.
    KvAxisArray invalid;
    EXPECT_EQ(invalid.Size(), 0u);
    EXPECT_THROW_PTR(invalid.GetBase(0), JbNullPointerException);
}

TEST_F(Maps, AnAxisSlotHandle) {
    KvAxis a = Axis("A");
    KvMap map = Map("M");
    map.SetXAxis(a);
    KvAxisRef slot(map.GetEntity(KvVorl::axes, 0));
    EXPECT_TRUE(slot.HasAxis());
    KvBase axis;
    ASSERT_TRUE(slot.GetAxis(axis));
    EXPECT_EQ(axis, a);
    KvMemberPath memberPath;
    // SetXAxis wrote no member path, so the overload that takes a path fails although the slot has
    // an axis.
    EXPECT_FALSE(slot.GetAxis(memberPath));
    memberPath = slot.SetAxisAndGetMemberPath(a);
    memberPath.AddInteger(0);
    KvMemberPath read;
    KvBase both;
    ASSERT_TRUE(slot.GetAxisAndMemberPath(both, read));
    EXPECT_EQ(both, a);
    EXPECT_EQ(read.Size(), 1u);
    // An empty handle clears the axis but not the slot, which is why the map's getter below fails
    // too.
    slot.SetAxis(KvAxis());
    EXPECT_FALSE(slot.HasAxis());
    // The argument clears `axis` first, so the old axis is not passed in.
    EXPECT_FALSE(map.GetXAxis(axis = KvBase()));
    // The constructor checks the kind of entity it is given, and a map is not an axis slot.
    EXPECT_THROW_PTR(KvAxisRef(map.GetEntityPtr()), JbSchemaException);
}

// ---------------------------------------------------------------------------------------------------------------
// The other values

TEST_F(Maps, TheDisplayKindIsOneEmbeddedEntity) {
    KvMap type = Map("T");
    KvMap map = Map("M");
    map.SetType(type);
    bool left = true, up = true, switchAxis = true;
    // All three flags start as true, so a failing getter that cleared its outputs would be caught.
    EXPECT_FALSE(map.GetDisplayKind(left, up, switchAxis));
    EXPECT_FALSE(map.GetSemDisplayKind(left, up, switchAxis));
    EXPECT_TRUE(left && up && switchAxis) << "outputs unchanged";

    type.SetDisplayKind(true, false, true);
    KvIMode mode;
    ASSERT_TRUE(map.GetSemDisplayKind(left, up, switchAxis, &mode));
    EXPECT_EQ(std::vector<bool>({left, up, switchAxis}), std::vector<bool>({true, false, true}));
    EXPECT_EQ(mode.Word(), V | I);
    type.SetDisplayKind(false, true, false);
    EXPECT_EQ(type.GetSize(KvVorl::displayKind), 1u) << "the setter replaces the old one";
    ASSERT_TRUE(type.GetDisplayKind(left, up, switchAxis));
    EXPECT_EQ(std::vector<bool>({left, up, switchAxis}), std::vector<bool>({false, true, false}));

    // A flag the entity does not hold reads as false.
    KvRoot(type.GetEntityPtr()->Attribute(KvVorl::displayKind)->SetEmbedded(0, {KvVorl::mapDisplayKind, KvVorl::null}),
           true)
        .SetBoolean(KvVorl::up, true);
    // The embedded entity was replaced by one that stores only `up`; the getter still succeeds and
    // gives false for the other two.
    ASSERT_TRUE(type.GetDisplayKind(left, up, switchAxis));
    EXPECT_EQ(std::vector<bool>({left, up, switchAxis}), std::vector<bool>({false, true, false}));
}

TEST_F(Maps, TheOtherValuesFollowTheTypeChain) {
    KvMap type = Map("T");
    KvMap map = Map("M");
    map.SetType(type);
    KvBase quantity = Make<KvBase>(KvVorl::online, "q");
    type.SetMaxDiff(4);
    type.SetOpCalculation(KvVorl::table);
    // The quantity and its member path are stored together, and both are written on the type, so
    // the map itself has neither.
    type.SetComparisonQuantityAndGetMemberPath(quantity).AddInteger(3);
    std::int32_t diff = 0;
    JbSymbol calculation;
    KvBase found;
    KvMemberPath memberPath;
    KvIMode mode;
    ASSERT_TRUE(map.GetSemMaxDiff(diff, &mode));
    EXPECT_EQ(diff, 4);
    EXPECT_EQ(mode.Word(), V | I);
    ASSERT_TRUE(map.GetSemOpCalculation(calculation));
    EXPECT_EQ(calculation, KvVorl::table);
    ASSERT_TRUE(map.GetSemComparisonQuantity(found));
    EXPECT_EQ(found, quantity);
    // The overload is chosen by the output: an entity handle receives the quantity, a member path
    // handle receives the steps to it.
    ASSERT_TRUE(map.GetSemComparisonQuantity(memberPath));
    EXPECT_EQ(memberPath.GetInteger(0), 3);
    // The plain getter does not follow the type, and the cleared handle keeps the result of the
    // earlier read out of the call.
    EXPECT_FALSE(map.GetComparisonQuantity(found = KvBase()));
    // The attribute accepts only its own enumerators, so an unknown symbol is refused with an
    // exception.
    EXPECT_THROW_PTR(map.SetOpCalculation(S("guess")), JbTofaException);
    // This setter writes no member path, so the map now has its own quantity while the read of the
    // path still fails.
    map.SetComparisonQuantity(quantity);
    EXPECT_FALSE(map.GetComparisonQuantity(memberPath));
}

} // namespace
} // namespace vorltest
