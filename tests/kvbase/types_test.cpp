/*
 * Walks through the attributes an entity can hold: flags, integers, links to other entities,
 * lists, members and nested definitions. The same rules return in each group: reading looks at the
 * entity and then at its template, writing touches the entity alone, and a getter that finds
 * nothing returns false. Lists have two getters, a const one that creates nothing and a writable
 * one that creates the entity's own list, so it matters through which kind of handle a test reads.
 * The tables of accessors let one loop run the same checks on several attributes.
 */
#include "kvbase/fixture.h"
#include "vorl/ifdata.h"

#include <functional>
#include <vector>

using namespace vorltest;

namespace {

class BaseAttributes : public TypesTest {
protected:
    // Two separate entities made anew for each test. No link joins them, and a test that needs
    // inheritance sets the template itself.
    KvBase e, templ;
    void SetUp() override {
        TypesTest::SetUp();
        e = CBase("e");
        templ = CBase("templ");
    }
};

// One row of the flag table. The accessors are wrapped in functions so that the loop can call them
// alike, and attr names the stored attribute for the check that reading through a template creates
// none.
struct Flag {
    const char* name;
    JbSymbol attr;
    std::function<bool(const KvBase&, bool&)> get;
    std::function<void(KvBase&, bool)> set;
};

// One row of the integer table, with a remover in addition, as a removed number must read like one
// that was never set.
struct Integer {
    const char* name;
    std::function<bool(const KvBase&, std::int32_t&)> get;
    std::function<void(KvBase&, std::int32_t)> set;
    std::function<void(KvBase&)> remove;
};

} // namespace

TEST_F(BaseAttributes, FlagsReadTheEntityThenItsTemplateAndWriteTheEntity) {
    const std::vector<Flag> flags = {
        {"typedef", KvVorl::kv_typedef, [](const KvBase& b, bool& v) { return b.GetTypedef(v); },
         [](KvBase& b, bool v) { b.SetTypedef(v); }},
        {"isConst", KvVorl::isConst, [](const KvBase& b, bool& v) { return b.GetIsConst(v); },
         [](KvBase& b, bool v) { b.SetIsConst(v); }},
        {"isVolatile", KvVorl::isVolatile, [](const KvBase& b, bool& v) { return b.GetIsVolatile(v); },
         [](KvBase& b, bool v) { b.SetIsVolatile(v); }},
        {"isStatic", KvVorl::isStatic, [](const KvBase& b, bool& v) { return b.GetIsStatic(v); },
         [](KvBase& b, bool v) { b.SetIsStatic(v); }},
    };
    for (const Flag& flag : flags) {
        KvBase own = CBase(std::string("own_") + flag.name), inheriting = CBase(std::string("inh_") + flag.name);
        bool value = true;
        // The value is true beforehand, so a getter that wrote false for a missing flag would be
        // caught.
        EXPECT_FALSE(flag.get(own, value)) << flag.name;
        EXPECT_TRUE(value) << flag.name << ": the output stays when there is no value";
        // False is stored first: a flag set to false is found, while a missing one is not.
        flag.set(own, false);
        EXPECT_TRUE(flag.get(own, value)) << flag.name;
        EXPECT_FALSE(value) << flag.name;
        flag.set(own, true);
        inheriting.SetTemplate(own);
        value = false;
        EXPECT_TRUE(flag.get(inheriting, value) && value) << flag.name << " through the template";
        EXPECT_FALSE(inheriting.GetEntityPtr()->ConstOwnAttribute(flag.attr)) << flag.name;
    }
    e.SetTypedef(true);
    e.SetIsConst(true);
    e.SetIsStatic(true);
    // The getters without output cannot tell a missing flag from a false one: templ has none set
    // and answers false.
    EXPECT_TRUE(e.GetTypedef() && e.GetIsConst() && e.GetIsStatic());
    EXPECT_FALSE(templ.GetTypedef() || templ.GetIsConst() || templ.GetIsStatic());
}

TEST_F(BaseAttributes, IntegersAreSetAndRemoved) {
    const std::vector<Integer> numbers = {
        {"byteSize", [](const KvBase& b, std::int32_t& v) { return b.GetByteSize(v); },
         [](KvBase& b, std::int32_t v) { b.SetByteSize(v); }, [](KvBase& b) { b.RemoveByteSize(); }},
        {"bitSize", [](const KvBase& b, std::int32_t& v) { return b.GetBitSize(v); },
         [](KvBase& b, std::int32_t v) { b.SetBitSize(v); }, [](KvBase& b) { b.RemoveBitSize(); }},
        {"byteOffset", [](const KvBase& b, std::int32_t& v) { return b.GetByteOffset(v); },
         [](KvBase& b, std::int32_t v) { b.SetByteOffset(v); }, [](KvBase& b) { b.RemoveByteOffset(); }},
        {"bitOffset", [](const KvBase& b, std::int32_t& v) { return b.GetBitOffset(v); },
         [](KvBase& b, std::int32_t v) { b.SetBitOffset(v); }, [](KvBase& b) { b.RemoveBitOffset(); }},
    };
    for (const Integer& n : numbers) {
        KvBase b = CBase(std::string("n_") + n.name);
        std::int32_t value = 77;
        EXPECT_FALSE(n.get(b, value)) << n.name;
        EXPECT_EQ(value, 77) << n.name;
        // A negative number comes back unchanged, so these setters do not limit the range.
        n.set(b, -5);
        EXPECT_TRUE(n.get(b, value)) << n.name;
        EXPECT_EQ(value, -5) << n.name;
        n.remove(b);
        EXPECT_FALSE(n.get(b, value)) << n.name;
    }
    std::int32_t width = 0;
    e.SetBitFieldWidth(3);
    EXPECT_TRUE(e.GetBitFieldWidth(width));
    EXPECT_EQ(width, 3);
}

TEST_F(BaseAttributes, ALinkToARemovedEntityIsNoLink) {
    KvBase type = CBase("t"), found;
    e.SetType(type);
    EXPECT_TRUE(e.GetType(found));
    EXPECT_EQ(found, type);
    e.SetInstanceOf(type);
    EXPECT_TRUE(e.GetInstanceOf(found));
    // The links on e are not touched here. They fail afterwards because the entity they name is
    // gone, so a stored link is no proof that the getter succeeds.
    manager.GetJbManager().RemoveEntity({KvVorl::cBase, S("t")});
    found = KvBase();
    EXPECT_FALSE(e.GetType(found));
    EXPECT_FALSE(e.GetInstanceOf(found));
    EXPECT_FALSE(found.GetEntityPtr()) << "the output is replaced only on success";
    // Counted with GetSize, since GetType fails for a broken link as well and could not show that
    // the link itself has gone.
    e.SetType(KvBase());
    EXPECT_EQ(e.GetSize(KvVorl::type), 0u) << "an empty handle removes the link";
}

TEST_F(BaseAttributes, ReferenceListsCheckTheKindOfWhatTheyHandOut) {
    KvCalGroup g1 = Make<KvCalGroup>(KvVorl::calGroup, "g1"), g2 = Make<KvCalGroup>(KvVorl::calGroup, "g2");
    e.AddCalGroup(g2);
    // A position makes the call insert: g1 goes to 0 and moves g2 to 1. SetCalGroup below replaces
    // the entry at its position instead.
    e.AddCalGroup(g1, 0);
    EXPECT_EQ(e.GetCalGroupSize(), 2u);
    EXPECT_EQ(e.GetCalGroup(0), g1);
    EXPECT_EQ(e.GetCalGroup(1), g2);
    // A position past the end gives an empty handle and no exception.
    EXPECT_FALSE(e.GetCalGroup(5).GetEntityPtr());
    e.SetCalGroup(g1, 1);
    EXPECT_EQ(e.GetCalGroup(1), g1);

    KvCalFunction f = Make<KvCalFunction>(KvVorl::calFunction, "f");
    e.AddCalFunctionRef(f);
    EXPECT_EQ(e.GetCalFunctionRefSize(), 1u);
    EXPECT_EQ(e.GetCalFunctionRef(0), f);
    KvCalFunction f2 = Make<KvCalFunction>(KvVorl::calFunction, "f2");
    e.SetCalFunctionRef(f2, 0);
    EXPECT_EQ(e.GetCalFunctionRefSize(), 1u) << "setting replaces";
    EXPECT_EQ(e.GetCalFunctionRef(0), f2);
    // The list has one entry, so position 1 equals its size and the call appends.
    e.SetCalFunctionRef(f, 1);
    EXPECT_EQ(e.GetCalFunctionRef(1), f) << "setting at the end adds";
    e.SetCalFunctionRef(f2, 1);
    // The database does not enforce the kinds of references: a function may stand in the list of groups.
    e.AddEntity(KvVorl::calGroup, f.GetEntityPtr());
    // Positions 0 and 1 hold groups, so the function added last is at 2. It went in without
    // complaint, and its kind is checked only when it is handed out.
    EXPECT_THROW_PTR(e.GetCalGroup(2), JbSchemaException);

    KvVarCriterion v = Make<KvVarCriterion>(KvVorl::varCriterion, "v");
    e.AddVarCriterion(v);
    EXPECT_EQ(e.GetVarCriterionSize(), 1u);
    EXPECT_EQ(e.GetVarCriterion(0), v);
    KvVarCriterion w = Make<KvVarCriterion>(KvVorl::varCriterion, "w");
    e.SetVarCriterion(w, 0);
    EXPECT_EQ(e.GetVarCriterionSize(), 1u);
    EXPECT_EQ(e.GetVarCriterion(0), w);
}

TEST_F(BaseAttributes, SingleReferencesToOtherFamilies) {
    KvCalFunction f = Make<KvCalFunction>(KvVorl::calFunction, "f"), out;
    e.SetCalFunction(f);
    EXPECT_TRUE(e.GetCalFunction(out));
    EXPECT_EQ(out, f);
    // Asked while just the shared function is set, to show that neither getter falls back on the
    // other's attribute.
    EXPECT_FALSE(e.GetCalFunctionLocal(out));
    KvCalFunction local = Make<KvCalFunction>(KvVorl::calFunction, "local");
    e.SetCalFunctionLocal(local);
    EXPECT_TRUE(e.GetCalFunctionLocal(out));
    EXPECT_EQ(out, local);
    EXPECT_TRUE(e.GetCalFunction(out));
    EXPECT_EQ(out, f) << "the local function is an attribute of its own";
    KvCalComponent component = Make<KvCalComponent>(KvVorl::calComponent, "c"), componentOut;
    EXPECT_FALSE(e.GetCalComponent(componentOut));
    e.SetCalComponent(component);
    EXPECT_TRUE(e.GetCalComponent(componentOut));
    EXPECT_EQ(componentOut, component);
    KvMemRegion region = Make<KvMemRegion>(KvVorl::memRegion, "ram"), regionOut;
    e.SetMemoryRegion(region);
    EXPECT_TRUE(e.GetMemoryRegion(regionOut));
    EXPECT_EQ(regionOut, region);
    KvCFile file = Make<KvCFile>(KvVorl::cFile, "a.h"), fileOut;
    e.SetDeclFile(file);
    EXPECT_TRUE(e.GetDeclFile(fileOut));
    // Only the declaration file was set, and it does not stand in for the definition file.
    EXPECT_FALSE(e.GetDefFile(fileOut));
}

TEST_F(BaseAttributes, AModifierMustBeAnEnumeratorOfItsKind) {
    JbSymbol modifier;
    EXPECT_FALSE(e.GetModifier(modifier));
    e.SetModifier(S("far"));
    EXPECT_TRUE(e.GetModifier(modifier));
    EXPECT_EQ(modifier, S("far"));
    EXPECT_THROW_PTR(e.SetModifier(S("distant")), JbTofaException);
    EXPECT_TRUE(e.GetModifier(modifier));
    EXPECT_EQ(modifier, S("far")) << "a refused modifier changes nothing";
}

TEST_F(BaseAttributes, ObjectArraySizes) {
    std::int32_t count = 9, size = 0;
    EXPECT_FALSE(e.GetObjectArrayDim(count));
    EXPECT_EQ(count, 9);
    e.AddObjectArraySize(4);
    // Inserted at the front, so the list is 2, 4: the count is 2 and position 1 holds 4.
    e.AddObjectArraySize(2, 0);
    EXPECT_TRUE(e.GetObjectArrayDim(count));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(e.GetObjectArraySize(size, 1));
    EXPECT_EQ(size, 4);
    e.SetObjectArraySize(7, 0);
    EXPECT_TRUE(e.GetObjectArraySize(size, 0));
    EXPECT_EQ(size, 7);
    // Empties the list but leaves the attribute. The count then becomes 0 although the call
    // returns false, while with no attribute at all it kept its 9.
    e.RemoveObjectArraySize();
    EXPECT_FALSE(e.GetObjectArrayDim(count));
    EXPECT_EQ(count, 0) << "an existing empty list counts 0";
}

TEST_F(BaseAttributes, ReadingAListCreatesNothingAndTheWritableGetterCreatesTheOwnList) {
    // The const reference picks the reading getters. Called on e itself, GetArraySize is the
    // writable one and creates the list, which would spoil the check below.
    const KvBase& reader = e;
    KvBaseArraySize seen = reader.GetArraySize();
    EXPECT_FALSE(seen.IsValid());
    EXPECT_FALSE(reader.GetValue().IsValid());
    EXPECT_FALSE(reader.GetIfData().IsValid());
    EXPECT_FALSE(e.GetEntityPtr()->ConstOwnAttribute(KvVorl::arraySize)) << "reading created the attribute";

    KvBaseArraySize writable = e.GetArraySize();
    EXPECT_TRUE(writable.IsValid());
    EXPECT_FALSE(writable.IsReadOnly());
    EXPECT_TRUE(e.GetEntityPtr()->ConstOwnAttribute(KvVorl::arraySize));
    KvBaseArraySize out;
    EXPECT_FALSE(reader.GetArraySize(out)) << "an empty list is none";
    // Written through the first handle and seen through the reader, so both work on the same
    // stored list. One entry is enough to turn the reader's answer to true.
    writable.AddInteger(2);
    EXPECT_TRUE(reader.GetArraySize(out));
    EXPECT_TRUE(out.IsReadOnly());
    EXPECT_EQ(out.Size(), 1u);
    EXPECT_TRUE(reader.GetArraySize().IsReadOnly());
}

TEST_F(BaseAttributes, AnEmptyMemberListExistsButHoldsNoMember) {
    // Called to create the list. HasCompoundMembers then sees that it exists, while the reading
    // getter wants at least one member, so the two disagree on an empty list.
    e.GetCompoundMembers();
    KvBaseMembers members;
    EXPECT_TRUE(e.HasCompoundMembers());
    // The cast picks the reading getter, as e is not const.
    EXPECT_FALSE(static_cast<const KvBase&>(e).GetCompoundMembers(members));
    EXPECT_FALSE(e.HasCalMembers());
    EXPECT_FALSE(e.HasValue());
}

TEST_F(BaseAttributes, MembersAreFoundByKeyInTheListAsTheEntitySeesIt) {
    KvBase a = Nested(e, KvVorl::cBase, "a"), b = Nested(e, KvVorl::cPointer, "b"), found;
    e.GetCompoundMembers().AddBase(a);
    e.GetCompoundMembers().AddBase(b);
    KvBase heir = CBase("heir");
    heir.SetTemplate(e);
    EXPECT_TRUE(heir.GetCompoundMember(found, KvVorl::cPointer, S("b")));
    EXPECT_EQ(found, b);
    EXPECT_FALSE(heir.GetCompoundMember(found, KvVorl::cBase, S("b")));
    // Compound members and cal members are two lists: a is in the first and is not found through
    // the second until it is added there.
    EXPECT_FALSE(heir.GetCalMember(found, KvVorl::cBase, S("a")));
    e.GetCalMembers().AddBase(a);
    EXPECT_TRUE(heir.GetCalMember(found, KvVorl::cBase, S("a")));
    EXPECT_EQ(found, a);
}

TEST_F(BaseAttributes, SettingAMemberReplacesTheEntryAtItsPosition) {
    KvBase a = Nested(e, KvVorl::cBase, "a"), b = Nested(e, KvVorl::cBase, "b"), found;
    KvBaseMembers members = e.GetCompoundMembers();
    members.AddBase(a);
    // Replaces a by b in the list, but a stays nested in e. That it is no longer found shows that
    // the lookup goes through the list and not through the nested definitions.
    members.SetBase(b, 0);
    ASSERT_EQ(members.Size(), 1u);
    EXPECT_TRUE(e.GetCompoundMember(found, KvVorl::cBase, S("b")));
    EXPECT_FALSE(e.GetCompoundMember(found, KvVorl::cBase, S("a")));
    // The position equals the size of 1, so this appends and leaves b in place.
    members.SetBase(a, 1);
    EXPECT_EQ(members.Size(), 2u) << "setting at the end adds";
}

TEST_F(BaseAttributes, TheInterfaceDataAsTheEntitySeesThem) {
    KvAttributeArrayEmbedded<KvIfDataProxy> proxies;
    const KvBase& seen = e;
    EXPECT_FALSE(seen.GetIfData(proxies));
    EXPECT_FALSE(seen.GetIfData().IsValid()) << "nothing to read";
    EXPECT_FALSE(e.GetEntityPtr()->ConstOwnAttribute(KvVorl::ifData)) << "reading created nothing";
    // Creates the list on e and adds one entry; heir has no list of its own and must read this one
    // through its template.
    e.GetIfData().Add();
    KvBase heir = CBase("heir");
    heir.SetTemplate(e);
    ASSERT_TRUE(static_cast<const KvBase&>(heir).GetIfData(proxies)) << "the template's list";
    EXPECT_EQ(proxies.Size(), 1u);
    EXPECT_EQ(static_cast<const KvBase&>(heir).GetIfData().Size(), 1u);
    EXPECT_EQ(proxies.Get(0).TypeName(), KvVorl::ifDataProxy);
}

TEST_F(BaseAttributes, ParentsAndNestedDefinitions) {
    KvBase member = Nested(e, KvVorl::cBase, "m"), found;
    EXPECT_FALSE(e.GetParent(found)) << "a top-level entity has no parent";
    EXPECT_TRUE(member.GetParent(found));
    EXPECT_EQ(found, e);
    EXPECT_EQ(member.GetParent(KvRoot::TopLevelParent), e) << "the handle's own form stays in reach";
    EXPECT_TRUE(e.GetDefinition(found, KvVorl::cBase, S("m")));
    EXPECT_EQ(found, member);
    EXPECT_FALSE(e.GetDefinition(found, KvVorl::cTag, S("m")));
    // The answer tells whether there was something to remove, so the same call returns false the
    // second time.
    EXPECT_TRUE(e.RemoveDefinition(KvVorl::cBase, S("m")));
    EXPECT_FALSE(e.GetDefinition(found, KvVorl::cBase, S("m")));
    EXPECT_FALSE(e.RemoveDefinition(KvVorl::cBase, S("m")));
}

TEST_F(BaseAttributes, NestedIteratorsWalkTheirKindFamily) {
    EXPECT_TRUE(e.CTagBegin() == e.CTagEnd());
    Nested(e, KvVorl::cTag, "t");
    Nested(e, KvVorl::parameter, "p");
    // A map belongs to the calEntity family like the parameter, and the tag does not. The family
    // iterator therefore passes over t, while the ordered one gives all three in the order they
    // were made.
    Nested(e, KvVorl::kv_map, "m");
    std::vector<std::string> seen;
    for (auto it = e.CalEntityBegin(); it != e.CalEntityEnd(); it.Next())
        seen.push_back((*it).InstanceName().Str());
    EXPECT_EQ(seen, (std::vector<std::string>{"p", "m"}));
    EXPECT_FALSE(e.CTagBegin() == e.CTagEnd());
    std::vector<std::string> ordered;
    for (auto it = e.OrderedBegin(); it != e.OrderedEnd(); it.Next())
        ordered.push_back(it.Get().InstanceName().Str());
    EXPECT_EQ(ordered, (std::vector<std::string>{"t", "p", "m"}));
}
