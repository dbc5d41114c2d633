/*
 * Checks the typed getters and setters of subsystems, C pointers, tags and number types on
 * entities made through the project fixture. The usual pattern is to query an unset property, then
 * set it and query again: a getter's result tells whether something is stored, and its argument is
 * written only in that case. A pointer's initialisation is kept as a target followed by a path of
 * steps, so it is read back in both forms and compared with a navigator's position. For tags, the
 * const and non-const ways to the member list matter, because only one of them creates a list.
 */
#include "support/project.h"
#include "vorl/cdesc.h"
#include "vorl/conv.h"
#include "vorl/navigator.h"
#include "vorl/wrappers.h"

#include <string>

using namespace vorltest;

namespace {

class Definitions : public ProjectTest {};

} // namespace

TEST_F(Definitions, ASubsystemHasAParentAndKeepsItsEnclosingEntities) {
    KvSubsystem inner = Make<KvSubsystem>(KvVorl::subsystem, "injection");
    KvSubsystem outer = Make<KvSubsystem>(KvVorl::subsystem, "engine");
    // Starts as `inner` so that the comparison after the failed query shows that the argument was
    // left alone.
    KvSubsystem parent = inner;
    EXPECT_FALSE(inner.GetParent(parent));
    EXPECT_EQ(parent, inner);
    inner.SetParent(outer);
    ASSERT_TRUE(inner.GetParent(parent));
    EXPECT_EQ(parent, outer);
    // The enclosing entity of a top-level subsystem is the subsystem itself.
    EXPECT_EQ(inner.GetParent(KvRoot::DirectParent), inner);
    // A null handle removes the parent instead of storing an empty one.
    inner.SetParent(KvSubsystem());
    EXPECT_FALSE(inner.GetParent(parent));
}

TEST_F(Definitions, PointerFlagsAndInitialisation) {
    KvCPointer pointer = Make<KvCPointer>(KvVorl::cPointer, "cursor");
    bool flag = true;
    EXPECT_FALSE(pointer.GetIsVoidPtr(flag));
    EXPECT_FALSE(pointer.GetExplicitCast(flag));
    EXPECT_TRUE(flag);
    // The flags get opposite values so that mixing up their attributes would show. A stored false
    // still makes the getter return true, since the result only says that a value is there.
    pointer.SetIsVoidPtr(true);
    pointer.SetExplicitCast(false);
    ASSERT_TRUE(pointer.GetIsVoidPtr(flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(pointer.GetExplicitCast(flag));
    EXPECT_FALSE(flag);

    KvBase target;
    KvMemberPath steps;
    EXPECT_FALSE(pointer.GetInit(target));
    EXPECT_FALSE(pointer.GetInit(steps));

    KvCBase table = Make<KvCBase>(KvVorl::cBase, "table");
    KvCBase member = Make<KvCBase>(KvVorl::cBase, "entry");
    // Puts `table` in as the target and hands out the path behind it. What is appended to
    // `written` goes straight into the pointer; no further call stores it.
    KvMemberPath written = pointer.SetPathEntityAndGetMemberPath(KvVorl::init, table);
    written.AddBase(member);
    written.AddInteger(3);
    ASSERT_TRUE(pointer.GetInit(target));
    EXPECT_EQ(target, table);
    ASSERT_TRUE(pointer.GetInit(steps));
    EXPECT_TRUE(steps.IsReadOnly());
    // The target is not a step: index 0 is the first step behind it, here `member`, and index 1
    // the integer 3.
    ASSERT_EQ(steps.Size(), 2u);
    EXPECT_EQ(steps.GetBase(0), member);
    EXPECT_EQ(steps.GetInteger(1), 3);
}

TEST_F(Definitions, APointerToNothingStillHasItsInitialisation) {
    KvCPointer pointer = Make<KvCPointer>(KvVorl::cPointer, "cursor");
    // The entry exists but names no entity. The query for the target therefore fails, while the
    // query for the path succeeds with no steps.
    pointer.AddPathEntity(KvVorl::init, KvBase());
    KvBase target;
    KvMemberPath steps;
    EXPECT_FALSE(pointer.GetInit(target));
    EXPECT_TRUE(pointer.GetInit(steps));
    EXPECT_EQ(steps.Size(), 0u);
}

TEST_F(Definitions, APointerIsInitialisedWhereANavigatorStands) {
    KvCTag tag = Make<KvCTag>(KvVorl::cTag, "record");
    tag.SetKind(KvVorl::kv_struct);
    KvBase speed(tag.GetEntityPtr()->AddEntity({KvVorl::cBase, S("speed")}));
    speed.SetType(KvBase(manager.GetJbManager().Entity({KvVorl::numberType, S("int")})));
    // Creating `speed` below the tag does not by itself list it as a member, so it is added to the
    // list as well.
    tag.GetMembers().AddBase(speed);
    KvCBase current = Make<KvCBase>(KvVorl::cBase, "current");
    current.SetType(tag);
    KvCPointer pointer = Make<KvCPointer>(KvVorl::cPointer, "cursor");

    KvNavigator nav(current);
    ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("speed")));
    // The navigator stands one step below its root: the root becomes the target and `speed` the
    // only step of the path.
    pointer.SetInit(nav);
    KvBase target;
    KvMemberPath steps;
    ASSERT_TRUE(pointer.GetInit(target));
    EXPECT_EQ(target, current);
    ASSERT_TRUE(pointer.GetInit(steps));
    ASSERT_EQ(steps.Size(), 1u);
    EXPECT_EQ(steps.GetBase(0), speed);
    EXPECT_TRUE(KvNavigator(target, steps) == nav) << "the stored place leads back to the navigator's";

    pointer.SetInit(KvNavigator(current));
    ASSERT_TRUE(pointer.GetInit(steps));
    EXPECT_EQ(steps.Size(), 0u) << "a navigator on its root leaves an empty path";
    EXPECT_EQ(pointer.GetSize(KvVorl::init), 1u) << "the old initialisation is replaced";

    // The exception has to come before anything is removed, or the old target would be gone in the
    // check that follows.
    EXPECT_THROW_PTR(pointer.SetInit(KvNavigator()), JbNullPointerException);
    ASSERT_TRUE(pointer.GetInit(target));
    EXPECT_EQ(target, current) << "a navigator without levels changes nothing";
}

TEST_F(Definitions, TagKindAnonymityAndMembers) {
    KvCTag tag = Make<KvCTag>(KvVorl::cTag, "gear");
    JbSymbol kind;
    EXPECT_FALSE(tag.GetKind(kind));
    tag.SetKind(KvVorl::kv_enum);
    ASSERT_TRUE(tag.GetKind(kind));
    EXPECT_EQ(kind, KvVorl::kv_enum);
    EXPECT_THROW_PTR(tag.SetKind(S("class")), JbTofaException);
    ASSERT_TRUE(tag.GetKind(kind));
    EXPECT_EQ(kind, KvVorl::kv_enum) << "a refused kind changes nothing";

    bool anonymous = true;
    // Without an argument an unset flag simply reads as false; the form with an argument also
    // tells that nothing is stored.
    EXPECT_FALSE(tag.GetAnonymous());
    EXPECT_FALSE(tag.GetAnonymous(anonymous));
    EXPECT_TRUE(anonymous);
    tag.SetAnonymous(true);
    EXPECT_TRUE(tag.GetAnonymous());

    EXPECT_FALSE(tag.HasMembers());
    // Called for its effect only: non-const access creates the missing list, which stays empty.
    tag.GetEntityPtr()->Attribute(KvVorl::members);
    EXPECT_TRUE(tag.HasMembers()) << "an empty list counts";
    KvCTag derived = Make<KvCTag>(KvVorl::cTag, "derived");
    derived.SetTemplate(tag);
    EXPECT_TRUE(derived.HasMembers()) << "so does the template's";

    // The const reference selects the reading overload, which falls back to the template's list.
    // Called on `derived` itself, GetMembers gives `derived` a list of its own, as the addition of
    // `first` shows.
    const KvCTag& reader = derived;
    EXPECT_EQ(reader.GetMembers().Size(), 0u);
    EXPECT_TRUE(reader.GetMembers().IsReadOnly());
    EXPECT_TRUE(derived.GetEntityPtr()->ConstOwnAttribute(KvVorl::members).IsNull()) << "reading created the list";
    KvCEnumerator first = Make<KvCEnumerator>(KvVorl::cEnumerator, "FIRST");
    derived.GetMembers().AddBase(first);
    EXPECT_FALSE(derived.GetEntityPtr()->ConstOwnAttribute(KvVorl::members).IsNull());
    ASSERT_EQ(reader.GetMembers().Size(), 1u);
    EXPECT_EQ(reader.GetMembers().GetBase(0), first);
    EXPECT_EQ(tag.GetMembers().Size(), 0u) << "the template keeps its list";
    // With neither a list nor a template there is nothing to fall back to, so the path is invalid
    // rather than empty.
    KvCTag bare = Make<KvCTag>(KvVorl::cTag, "bare");
    const KvCTag& bareReader = bare;
    EXPECT_FALSE(bareReader.GetMembers().IsValid());
}

TEST_F(Definitions, NumberTypeAccessors) {
    KvNumberType type = Make<KvNumberType>(KvVorl::numberType, "uint8");
    using Getter = bool (KvNumberType::*)(bool&) const;
    using Setter = void (KvNumberType::*)(bool);
    struct Case {
        JbSymbol attr;
        Getter get;
        Setter set;
    };
    for (const Case& c :
         {Case{KvVorl::builtin, &KvNumberType::GetBuiltin, &KvNumberType::SetBuiltin},
          Case{KvVorl::logicalBuiltin, &KvNumberType::GetLogicalBuiltin, &KvNumberType::SetLogicalBuiltin},
          Case{KvVorl::isReal, &KvNumberType::GetIsReal, &KvNumberType::SetIsReal},
          Case{S("signed"), &KvNumberType::GetSigned, &KvNumberType::SetSigned}}) {
        // The preset true makes a stored false visible. The closing GetBoolean reads by attribute
        // symbol, which ties each setter to the attribute in its row.
        bool flag = true;
        EXPECT_FALSE((type.*c.get)(flag)) << c.attr.Str();
        EXPECT_TRUE(flag);
        (type.*c.set)(false);
        EXPECT_TRUE((type.*c.get)(flag)) << c.attr.Str();
        EXPECT_FALSE(flag) << c.attr.Str();
        (type.*c.set)(true);
        EXPECT_TRUE(type.GetBoolean(c.attr)) << c.attr.Str();
    }
    EXPECT_TRUE(type.GetBuiltin());
    EXPECT_TRUE(type.GetIsReal());
    EXPECT_TRUE(type.GetSigned());

    // 7.0 is neither limit, so an unset getter that wrote its argument would be noticed.
    double limit = 7.0;
    EXPECT_FALSE(type.GetLowerLimit(limit));
    EXPECT_FALSE(type.GetUpperLimit(limit));
    EXPECT_EQ(limit, 7.0);
    type.SetLowerLimit(-128.0);
    type.SetUpperLimit(127.5);
    ASSERT_TRUE(type.GetLowerLimit(limit));
    EXPECT_EQ(limit, -128.0);
    ASSERT_TRUE(type.GetUpperLimit(limit));
    EXPECT_EQ(limit, 127.5);

    KvConversion conversion = Make<KvConversion>(KvVorl::conversion, "ident");
    KvNumFormat format = Make<KvNumFormat>(KvVorl::numFormat, "%3.0");
    KvPhysUnit unit = Make<KvPhysUnit>(KvVorl::physUnit, "rpm");
    KvConversion c;
    KvNumFormat f;
    KvPhysUnit u;
    EXPECT_FALSE(type.GetConversion(c) || type.GetNumFormat(f) || type.GetPhysUnit(u));
    type.SetConversion(conversion);
    type.SetNumFormat(format);
    type.SetPhysUnit(unit);
    ASSERT_TRUE(type.GetConversion(c) && type.GetNumFormat(f) && type.GetPhysUnit(u));
    EXPECT_EQ(c, conversion);
    EXPECT_EQ(f, format);
    EXPECT_EQ(u, unit);
    // As with a subsystem's parent, a null handle clears the reference.
    type.SetPhysUnit(KvPhysUnit());
    EXPECT_FALSE(type.GetPhysUnit(u));
}
