/*
 * Pins down how a value is searched along templates, types, definitions and enclosing entities,
 * and which flags the caller gets back. The tests build small graphs of linked or nested entities
 * and resolve an attribute with a chosen chain, either directly or through the semantic getters.
 * In the expected words 1 means a valid value, 2 a read-only attribute, 4 one reached indirectly
 * and 8 one found in the template. Searches count their steps against a bound, and one that
 * reaches it records a message and throws. The bound has to be set before the search, and the
 * recorder cleared between searches whose messages are compared.
 */
#include "support/project.h"
#include "vorl/cdesc.h"
#include "vorl/inherit.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include <functional>

using namespace vorltest;

namespace {

/// A bit that no getter interprets: a getter that starts its word afresh drops it.
constexpr std::int32_t foreign = 0x100;

class Inheritance : public ProjectTest {
protected:
    KvEntity Base(const std::string& name) { return Make<KvEntity>(KvVorl::cBase, name); }
    KvEntity Online(const std::string& name) { return Make<KvEntity>(KvVorl::online, name); }
    // Creates the entity inside its parent rather than at the top level, which is what gives the
    // enclosing searches something to climb. Messages show such an entity by its path, for example
    // s.m.g.
    KvEntity Child(const KvRoot& parent, const std::string& name) {
        return KvEntity(parent.GetEntityPtr()->AddEntity({KvVorl::cBase, S(name.c_str())}));
    }
    // Stores a reference from one entity to another under the given attribute. Linking does not
    // look for cycles, so tests can build loops with it.
    static void Link(KvRoot& from, JbSymbol attr, const KvRoot& to) { from.SetEntity(attr, to.GetEntityPtr()); }

    // Existing project settings are reused and created only if absent. Once the session is on, the
    // flag words of the entities used below gain the read-only bit 2.
    void TuningSession() {
        JbEntityPtr found = manager.GetJbManager().Entity({KvVorl::projectSettings, KvVorl::empty});
        KvProjectSettings settings =
            found ? KvProjectSettings(found) : Make<KvProjectSettings>(KvVorl::projectSettings, "");
        settings.SetTuningSession(true);
    }
};

using Outcome = IntegerAnswer;

// Both outputs start with telltale contents: a value of -1 afterwards means that nothing was
// written, and a surviving foreign bit means that the chain did not start the word afresh.
template <class Chain> Outcome ByteSize(const KvRoot& e) {
    std::int32_t value = -1;
    KvIMode mode(foreign);
    bool found = KvRoot::Resolve<Chain>(e, KvVorl::byteSize, value, &mode);
    return {found, value, mode.Word()};
}

} // namespace

TEST_F(Inheritance, TheTypeChainAndItsFlags) {
    struct Case {
        const char* name;
        std::function<KvEntity(const std::string&)> build;
        Outcome expected;
    };
    // Gives an entity with its own size. Removing that one value later leaves the attribute in
    // place but empty, which the search treats differently from an attribute that was never there.
    auto sized = [&](const std::string& name, std::int32_t size) {
        KvEntity e = Base(name);
        e.SetInteger(KvVorl::byteSize, size);
        return e;
    };
    const Case cases[] = {
        {"own value", [&](const std::string& n) { return sized(n, 2); }, {true, 2, 1}},
        {"the template's value",
         [&](const std::string& n) {
             // The template belongs to the entity's own level, so its value is flagged with 8 and
             // not with the indirect bit 4: 8 + 1 = 9.
             KvEntity e = Base(n);
             e.SetTemplate(sized(n + "t", 3));
             return e;
         },
         {true, 3, 9}},
        {"the type's value",
         [&](const std::string& n) {
             KvEntity e = Base(n);
             Link(e, KvVorl::type, sized(n + "T", 4));
             return e;
         },
         {true, 4, 5}},
        {"own empty attribute, the type's value",
         [&](const std::string& n) {
             // The flags describe the first attribute met, the value the first one that is not
             // empty. The own empty attribute settles the word at 1, and the search goes on to the
             // type for the value 4, without adding the indirect bit.
             KvEntity e = sized(n, 1);
             e.RemoveValue(KvVorl::byteSize, 0);
             Link(e, KvVorl::type, sized(n + "T", 4));
             return e;
         },
         {true, 4, 1}},
        {"the template's empty attribute, the type's value",
         [&](const std::string& n) {
             // The same split with the template: its empty attribute fixes the word at 8, and the
             // type's value 4 adds valid, which gives 9 instead of 5.
             KvEntity t = sized(n + "t", 1);
             t.RemoveValue(KvVorl::byteSize, 0);
             KvEntity e = Base(n);
             e.SetTemplate(t);
             Link(e, KvVorl::type, sized(n + "T", 4));
             return e;
         },
         {true, 4, 9}},
        {"nothing", [&](const std::string& n) { return Base(n); }, {false, -1, 0}},
        {"nothing, the template has the attribute",
         [&](const std::string& n) {
             // The template's attribute is flagged although it holds no value, so the word is 8
             // without the valid bit, and the output keeps its -1.
             KvEntity t = sized(n + "t", 1);
             t.RemoveValue(KvVorl::byteSize, 0);
             KvEntity e = Base(n);
             e.SetTemplate(t);
             return e;
         },
         {false, -1, 8}},
        {"instanceOf is searched first and whole",
         [&](const std::string& n) {
             // The search exhausts the instanceOf branch, including the types behind it, before it
             // tries the entity's own type. It goes from e to D to T2 and returns 7; the nearer
             // type with 4 is not reached.
             KvEntity d = Base(n + "D");
             Link(d, KvVorl::type, sized(n + "T2", 7));
             KvEntity e = Base(n);
             Link(e, KvVorl::instanceOf, d);
             Link(e, KvVorl::type, sized(n + "T", 4));
             return e;
         },
         {true, 7, 5}},
        {"instanceOf without the value, then the type",
         [&](const std::string& n) {
             KvEntity e = Base(n);
             Link(e, KvVorl::instanceOf, Base(n + "D"));
             Link(e, KvVorl::type, sized(n + "T", 4));
             return e;
         },
         {true, 4, 5}},
        {"the type hides the element type",
         [&](const std::string& n) {
             // A type that exists takes the place of the element type even if it lacks the value.
             // M holds 6, but the result is not found.
             KvEntity e = Online(n);
             Link(e, KvVorl::type, Base(n + "T"));
             Link(e, KvVorl::elemType, sized(n + "M", 6));
             return e;
         },
         {false, -1, 0}},
        {"the element type of an instrumentation entity",
         [&](const std::string& n) {
             KvEntity e = Online(n);
             Link(e, KvVorl::elemType, sized(n + "M", 6));
             return e;
         },
         {true, 6, 5}},
        {"a removed type counts as none",
         [&](const std::string& n) {
             // The type is removed after the link was made, so the entity still refers to
             // something that is gone. The search must treat this like a missing type and fall
             // back to the element type, giving 6 and not 4.
             KvEntity e = Online(n);
             Link(e, KvVorl::type, sized(n + "T", 4));
             Link(e, KvVorl::elemType, sized(n + "M", 6));
             EXPECT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::cBase, S((n + "T").c_str())}));
             return e;
         },
         {true, 6, 5}},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The cases share one project, so a running number keeps the entity names of one case
        // apart from those of the next.
        KvEntity e = c.build("e" + std::to_string(i++));
        EXPECT_EQ(ByteSize<KvRoot::TypeChain>(e), c.expected) << c.name;
        // The second search passes no flag word. Value and result must not depend on whether the
        // caller asks for flags.
        std::int32_t value = -1;
        EXPECT_EQ(KvRoot::Resolve<KvRoot::TypeChain>(e, KvVorl::byteSize, value, nullptr), c.expected.found)
            << c.name << ", without flags";
        EXPECT_EQ(value, c.expected.value) << c.name << ", without flags";
    }
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
}

TEST_F(Inheritance, ReadOnlyAttributesAreFlagged) {
    KvEntity t = Base("t");
    t.SetInteger(KvVorl::byteSize, 4);
    KvEntity e = Base("e");
    e.SetTemplate(t);
    TuningSession();
    // The read-only bit is added to the usual result: template and valid give 9, and with 2 the
    // word is 11. An entity without the attribute still gets the 2, because the session applies to
    // what could be written there.
    EXPECT_EQ(ByteSize<KvRoot::TypeChain>(e), (Outcome{true, 4, 9 | 2}));
    EXPECT_EQ(ByteSize<KvRoot::TypeChain>(Base("none")), (Outcome{false, -1, 2}));
}

TEST_F(Inheritance, ACyclicChainEndsWithMessage1003AtTheBound) {
    KvEntity i1 = Base("I1");
    KvEntity i2 = Base("I2");
    Link(i1, KvVorl::instanceOf, i2);
    Link(i2, KvVorl::instanceOf, i1);
    // The entity visited n-th has taken n - 1 steps; the one that finds the bound is named.
    for (const auto& [level, named] : {std::pair{200, "I1"}, {3, "I2"}, {1, "I2"}, {0, "I1"}}) {
        TypeLevel bound(level);
        recorder.Clear();
        EXPECT_THROW(ByteSize<KvRoot::TypeChain>(i1), JbTerminate) << level;
        ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::CyclicTypeChain}) << level;
        EXPECT_EQ(recorder.messages.back().text, std::string("cBase ") + named + " has cyclic type chain") << level;
    }
}

TEST_F(Inheritance, AnOwnValueStartsNoSearch) {
    KvEntity e = Base("e");
    e.SetInteger(KvVorl::byteSize, 2);
    // The entity is its own definition and the bound is 0, so a search that took up the chain
    // would throw. Finding the value at once shows that the own value is read before the bound is
    // tested.
    Link(e, KvVorl::instanceOf, e);
    TypeLevel bound(0);
    EXPECT_EQ(ByteSize<KvRoot::TypeChain>(e), (Outcome{true, 2, 1}));
    EXPECT_EQ(ByteSize<KvRoot::EnclosingOrTypeChain>(e), (Outcome{true, 2, 1}));
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(Inheritance, TheEnclosingChainLooksAboveTheEntity) {
    // Only the outermost entity s has a declaration file. From g the search climbs over m to s and
    // reports the indirect bit; from s itself the same value counts as its own and the word is 1.
    KvEntity file = Make<KvEntity>(KvVorl::cFile, "f.h");
    KvEntity s = Base("s");
    Link(s, KvVorl::declFile, file);
    KvEntity m = Child(s, "m");
    KvEntity g = Child(m, "g");

    KvEntity found;
    KvIMode mode(foreign);
    EXPECT_TRUE(KvRoot::Resolve<KvRoot::EnclosingChain>(g, KvVorl::declFile, found, &mode));
    EXPECT_EQ(found, file);
    EXPECT_EQ(mode.Word(), 5);
    EXPECT_TRUE(KvRoot::Resolve<KvRoot::EnclosingChain>(s, KvVorl::declFile, found, &mode));
    EXPECT_EQ(mode.Word(), 1);

    KvEntity top = Base("top");
    EXPECT_FALSE(KvRoot::Resolve<KvRoot::EnclosingChain>(top, KvVorl::declFile, found, &mode))
        << "the database is no enclosing entity";
    EXPECT_EQ(mode.Word(), 0);

    // The group is entered twice, and the count is 2: entries are counted as stored, duplicates
    // included. ValueCount makes the search deliver the number of values in place of a value.
    KvEntity group = Make<KvEntity>(KvVorl::calGroup, "grp");
    s.AddEntity(KvVorl::calGroup, group.GetEntityPtr());
    s.AddEntity(KvVorl::calGroup, group.GetEntityPtr());
    std::uint32_t count = 0;
    EXPECT_TRUE((KvRoot::Resolve<KvRoot::ParentsChain, KvRoot::ValueCount>(g, KvVorl::calGroup, count, &mode)));
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(mode.Word(), 5);
    EXPECT_TRUE((KvRoot::Resolve<KvRoot::EnclosingChain, KvRoot::ValueCount>(g, KvVorl::calGroup, count, &mode)));
    EXPECT_EQ(mode.Word(), 5);
}

TEST_F(Inheritance, WhereTheEnclosingSearchesMeetTheBound) {
    KvEntity s = Base("s");
    KvEntity g = Child(Child(s, "m"), "g");
    KvEntity found;
    // The search of a getter is bounded from the entity itself; the search for what only the enclosing entities
    // supply is bounded from the parent.
    struct Case {
        std::int32_t level;
        const char* enclosing;
        const char* parents;
    };
    // With a bound of 1 the getter's search passes g and stops at m, whereas the parent search
    // starts at m and stops at s. Each search thus names the entity one level higher than it does
    // with a bound of 0.
    for (const Case& c : {Case{0, "cBase s.m.g", "cBase s.m"}, Case{1, "cBase s.m", "cBase s"}}) {
        TypeLevel bound(c.level);
        recorder.Clear();
        EXPECT_THROW(KvRoot::Resolve<KvRoot::EnclosingChain>(g, KvVorl::mappingScheme, found, nullptr), JbTerminate);
        ASSERT_FALSE(recorder.messages.empty()) << c.level;
        EXPECT_EQ(recorder.messages.back().text, std::string(c.enclosing) + " has cyclic type chain") << c.level;
        recorder.Clear();
        EXPECT_THROW(KvRoot::Resolve<KvRoot::ParentsChain>(g, KvVorl::mappingScheme, found, nullptr), JbTerminate);
        ASSERT_FALSE(recorder.messages.empty()) << c.level;
        EXPECT_EQ(recorder.messages.back().text, std::string(c.parents) + " has cyclic type chain") << c.level;
    }

    // A top-level entity without the value meets a bound of 0 in the getter's search, and has no parents to search.
    TypeLevel bound(0);
    recorder.Clear();
    EXPECT_THROW(KvRoot::Resolve<KvRoot::EnclosingChain>(s, KvVorl::mappingScheme, found, nullptr), JbTerminate);
    ASSERT_FALSE(recorder.messages.empty());
    EXPECT_EQ(recorder.messages.back().text, "cBase s has cyclic type chain");
    recorder.Clear();
    EXPECT_FALSE(KvRoot::Resolve<KvRoot::ParentsChain>(s, KvVorl::mappingScheme, found, nullptr));
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(Inheritance, TheOwnValueAloneKeepsTheCallersBits) {
    KvEntity e = Base("e");
    // The type has the value 4, but TemplateChain looks only at the entity and its template. It
    // finds nothing and leaves the foreign bit alone, unlike the chains that begin with a cleared
    // word.
    Link(e, KvVorl::type, [&] {
        KvEntity t = Base("t");
        t.SetInteger(KvVorl::byteSize, 4);
        return t;
    }());
    EXPECT_EQ(ByteSize<KvRoot::TemplateChain>(e), (Outcome{false, -1, foreign}));
    KvIMode mode(KvIMode::indirect | KvIMode::valid);
    std::int32_t value = -1;
    EXPECT_FALSE(KvRoot::Resolve<KvRoot::TemplateChain>(e, KvVorl::byteSize, value, &mode));
    EXPECT_EQ(mode.Word(), KvIMode::indirect) << "no attribute: indirect stays, valid is cleared";
    // With an own attribute present the indirect bit is now corrected as well: the word goes from
    // 5 to 4 in the failed search and to 1 here.
    e.SetInteger(KvVorl::byteSize, 8);
    EXPECT_TRUE(KvRoot::Resolve<KvRoot::TemplateChain>(e, KvVorl::byteSize, value, &mode));
    EXPECT_EQ(value, 8);
    EXPECT_EQ(mode.Word(), KvIMode::valid);
}

TEST_F(Inheritance, TheAttributeItselfAndPlainTexts) {
    KvEntity t = Base("t");
    // Setting and then removing the value leaves an attribute with no content. A search for the
    // attribute itself stops there, while a search for an integer would pass over it.
    t.SetInteger(KvVorl::byteSize, 1);
    t.RemoveValue(KvVorl::byteSize, 0);
    KvEntity e = Base("e");
    Link(e, KvVorl::type, t);
    JbConstAttributePtr seen;
    KvIMode mode;
    EXPECT_TRUE(KvRoot::Resolve<KvRoot::TypeChain>(e, KvVorl::byteSize, seen, &mode)) << "found even without values";
    // The pointers are compared to show that the type's attribute itself is delivered and not a
    // copy of it.
    EXPECT_EQ(seen.get(), t.GetEntityPtr()->ConstOwnAttribute(KvVorl::byteSize).get());
    EXPECT_EQ(mode.Word(), 5);

    KvEntityTypeDefault defaults = Make<KvEntityTypeDefault>(KvVorl::entityTypeDefault, "online");
    std::string unit = "x";
    // A failed read leaves the text as it was, so a caller can preset a default before asking.
    EXPECT_FALSE(defaults.GetSemDefaultUnit(unit, &mode));
    EXPECT_EQ(unit, "x");
    defaults.SetDefaultUnit("measurements");
    EXPECT_TRUE(defaults.GetSemDefaultUnit(unit, &mode));
    EXPECT_EQ(unit, "measurements");
    EXPECT_EQ(mode.Word(), 1);
}

TEST_F(Inheritance, SetIModeForms) {
    KvEntity t = Base("t");
    t.SetInteger(KvVorl::byteSize, 1);
    KvEntity e = Base("e");
    e.SetTemplate(t);

    KvIMode work(KvIMode::indirect | KvIMode::valid);
    e.SetIMode(KvVorl::byteSize, nullptr, work);
    EXPECT_EQ(work.Word(), 5) << "without a caller's word nothing changes";
    KvIMode caller;
    // With a caller's word the position flags are worked out anew: the attribute is in the
    // template, so indirect goes and inTemplate comes, 5 becomes 9. The result is written to both
    // words.
    e.SetIMode(KvVorl::byteSize, &caller, work);
    EXPECT_EQ(work.Word(), 9);
    EXPECT_EQ(caller.Word(), 9);

    KvIMode keep(foreign | KvIMode::valid);
    e.SetIMode(KvVorl::bitSize, &keep);
    EXPECT_EQ(keep.Word(), foreign | KvIMode::valid) << "no attribute anywhere";
    // The form with a bool hands that bool back, even without a flag word, so a getter can return
    // its result through this call.
    EXPECT_TRUE(e.SetIMode(KvVorl::bitSize, nullptr, true));
    // Passing false clears valid, yet the attribute is in the template and is flagged as such. The
    // foreign bit stays, because this form changes only the flags it knows about.
    EXPECT_FALSE(e.SetIMode(KvVorl::byteSize, &keep, false));
    EXPECT_EQ(keep.Word(), foreign | KvIMode::inTemplate);
    // Once the entity has an attribute of its own, the template flag left from the previous call
    // has to disappear.
    e.SetInteger(KvVorl::byteSize, 2);
    EXPECT_TRUE(e.SetIMode(KvVorl::byteSize, &keep, true));
    EXPECT_EQ(keep.Word(), foreign | KvIMode::valid);
}

// ---------------------------------------------------------------------------------------------------------------
// The semantic getters of every entity

TEST_F(Inheritance, DescriptionsOfTypesAndOfOtherKinds) {
    KvEntity t = Base("t");
    t.SetDescription("the type");
    KvEntity i = Base("i");
    Link(i, KvVorl::type, t);
    std::string text;
    // For this kind the description is searched along the types and the word is started afresh, so
    // foreign is gone and 5 remains. The conversions below have only their template to consult,
    // and there the foreign bit is kept beside the 9.
    KvIMode mode(foreign);
    EXPECT_TRUE(i.GetSemDescription(text, &mode));
    EXPECT_EQ(text, "the type");
    EXPECT_EQ(mode.Word(), 5);

    KvEntity conversion = Make<KvEntity>(KvVorl::conversion, "c");
    KvEntity other = Make<KvEntity>(KvVorl::conversion, "d");
    other.SetDescription("from the template");
    conversion.SetTemplate(other);
    mode = KvIMode(foreign);
    EXPECT_TRUE(conversion.GetSemDescription(text, &mode));
    EXPECT_EQ(text, "from the template");
    EXPECT_EQ(mode.Word(), foreign | 9);

    KvEntity plain = Make<KvEntity>(KvVorl::conversion, "p");
    // With no description anywhere, only valid is cleared. The stale indirect bit stays, as there
    // is no attribute that could correct it.
    mode = KvIMode(KvIMode::indirect | KvIMode::valid);
    text = "unchanged";
    EXPECT_FALSE(plain.GetSemDescription(text, &mode));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(mode.Word(), KvIMode::indirect);
    EXPECT_TRUE(i.GetSemDescription(text, nullptr));
    EXPECT_EQ(text, "the type");
}

TEST_F(Inheritance, DisplayNames) {
    KvEntity t = Base("t");
    t.SetDisplayName("type name");
    KvEntity i = Base("i");
    Link(i, KvVorl::type, t);
    std::string text;
    KvIMode mode;
    EXPECT_FALSE(i.GetSemDisplayName(text, &mode)) << "the display name alone is never inherited";
    EXPECT_TRUE(i.GetSemDisplayNameWithInheritance(text, &mode));
    EXPECT_EQ(text, "type name");
    EXPECT_EQ(mode.Word(), 5);

    // The member has both an enclosing entity with a display name and a type with one. This fixes
    // the order: outward first, then along the type.
    KvEntity s = Base("s");
    s.SetDisplayName("struct instance");
    KvEntity m = Child(s, "m");
    Link(m, KvVorl::type, t);
    EXPECT_TRUE(m.GetSemDisplayNameWithInheritance(text, &mode));
    EXPECT_EQ(text, "struct instance") << "the enclosing entity wins over the type";

    // Only the enclosing entities' own values count, never their types'.
    KvEntity s2 = Base("s2");
    Link(s2, KvVorl::type, t);
    KvEntity m2 = Child(s2, "m2");
    text = "unchanged";
    EXPECT_FALSE(m2.GetSemDisplayNameWithInheritance(text, &mode));
    EXPECT_EQ(text, "unchanged");

    // Along instanceOf, the definition's enclosing entities come before the member's type.
    KvEntity tag = Make<KvEntity>(KvVorl::cTag, "tag");
    tag.SetDisplayName("the tag");
    KvEntity definition(tag.GetEntityPtr()->AddEntity({KvVorl::cBase, S("d")}));
    Link(m2, KvVorl::instanceOf, definition);
    KvEntity t2 = Base("t2");
    t2.SetDisplayName("member type");
    Link(m2, KvVorl::type, t2);
    EXPECT_TRUE(m2.GetSemDisplayNameWithInheritance(text, nullptr));
    EXPECT_EQ(text, "the tag");

    KvEntity unit = Make<KvEntity>(KvVorl::physUnit, "km");
    EXPECT_FALSE(unit.GetSemDisplayNameWithInheritance(text, &mode));
}

TEST_F(Inheritance, EnclosingOrTypeChainBound) {
    // Both entities are top-level, so the outward part finds no one to visit and the steps are
    // those of the plain type chain: 200 ends on I1 and 3 on I2.
    KvEntity i1 = Base("I1");
    KvEntity i2 = Base("I2");
    Link(i1, KvVorl::instanceOf, i2);
    Link(i2, KvVorl::instanceOf, i1);
    std::string text;
    for (const auto& [level, named] : {std::pair{200, "I1"}, {3, "I2"}}) {
        TypeLevel bound(level);
        recorder.Clear();
        EXPECT_THROW(i1.GetSemDisplayNameWithInheritance(text, nullptr), JbTerminate);
        ASSERT_FALSE(recorder.messages.empty());
        EXPECT_EQ(recorder.messages.back().text, std::string("cBase ") + named + " has cyclic type chain");
    }
}

TEST_F(Inheritance, ResponsiblesAndAliases) {
    KvResponsible ann = Make<KvResponsible>(KvVorl::responsible, "ann");
    KvAlias nick = Make<KvAlias>(KvVorl::alias, "nick");
    KvEntity t = Base("t");
    t.SetResponsible(ann);
    t.SetAlias(nick);
    KvEntity i = Base("i");
    Link(i, KvVorl::type, t);

    KvResponsible responsible;
    KvAlias alias;
    KvIMode mode;
    EXPECT_TRUE(i.GetSemResponsible(responsible, &mode));
    EXPECT_EQ(responsible, ann);
    EXPECT_EQ(mode.Word(), 5);
    EXPECT_TRUE(i.GetSemAlias(alias, &mode));
    EXPECT_EQ(alias, nick);
    EXPECT_EQ(mode.Word(), 5);
    // The plain getters stay with the entity and do not follow its type. A template is a different
    // matter: further down the plain getter succeeds for region, whose responsible is set only on
    // its template.
    EXPECT_FALSE(i.GetResponsible(responsible)) << "the plain getter does not inherit";
    EXPECT_EQ(i.GetAlias(), JbSymbol()) << "nor does the alias's name";
    EXPECT_EQ(t.GetAlias(), S("nick"));

    KvEntity region = Make<KvEntity>(KvVorl::memRegion, "r");
    KvEntity regionTemplate = Make<KvEntity>(KvVorl::memRegion, "rt");
    regionTemplate.SetResponsible(ann);
    region.SetTemplate(regionTemplate);
    mode = KvIMode(foreign);
    EXPECT_TRUE(region.GetSemResponsible(responsible, &mode));
    EXPECT_EQ(mode.Word(), foreign | 9);
    EXPECT_TRUE(region.GetResponsible(responsible));

    // The references to ann remain in t after the removal. Semantic and plain getter must both
    // notice that the target is gone and report failure; the handle is emptied first so that a
    // leftover value cannot hide a mistake.
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::responsible, S("ann")}));
    responsible = KvResponsible();
    EXPECT_FALSE(i.GetSemResponsible(responsible, &mode)) << "a removed responsible counts as none";
    EXPECT_FALSE(responsible.IsValid());
    EXPECT_FALSE(t.GetResponsible(responsible));

    // Setting an invalid handle takes the alias away, after which the name is empty and the handle
    // getter fails.
    t.SetAlias(KvAlias());
    EXPECT_EQ(t.GetAlias(), JbSymbol());
    EXPECT_FALSE(t.GetAlias(alias));
}

TEST_F(Inheritance, ListsAndPathValues) {
    KvEntity t = Base("t");
    KvBaseArraySize(t.GetEntityPtr()->Attribute(KvVorl::arraySize)).AddInteger(3);
    KvEntity i = Base("i");
    Link(i, KvVorl::type, t);
    KvBaseArraySize sizes;
    KvIMode mode;
    ASSERT_TRUE(KvRoot::Resolve<KvRoot::TypeChain>(i, KvVorl::arraySize, sizes, &mode));
    EXPECT_TRUE(sizes.IsReadOnly());
    ASSERT_EQ(sizes.Size(), 1u);
    EXPECT_EQ(sizes.GetInteger(0), 3);
    EXPECT_EQ(mode.Word(), 5);
    // Obtaining the attribute for writing creates it on i with no entries. The sizes still come
    // from the type, but the own attribute now decides the flags, so the word drops from 5 to 1.
    KvBaseArraySize(i.GetEntityPtr()->Attribute(KvVorl::arraySize));
    EXPECT_TRUE(KvRoot::Resolve<KvRoot::TypeChain>(i, KvVorl::arraySize, sizes, &mode))
        << "an empty own list is passed over";
    EXPECT_EQ(mode.Word(), 1);

    KvEntity measured = Online("measured");
    KvEntity axisType = Make<KvEntity>(KvVorl::axis, "axisType");
    // The value stored under online has two parts, an entity and the steps of a path into it. The
    // two searches below read one part each: PathEntity delivers the entity, and a member path as
    // output delivers the steps, here the single index 2.
    axisType.AddPathEntityAndGetMemberPath(KvVorl::online, KvBase(measured.GetEntityPtr())).AddInteger(2);
    KvEntity axis = Make<KvEntity>(KvVorl::axis, "axis");
    Link(axis, KvVorl::type, axisType);
    KvBase online;
    ASSERT_TRUE((KvRoot::Resolve<KvRoot::TypeChain, KvRoot::PathEntity>(axis, KvVorl::online, online, &mode)));
    EXPECT_EQ(online, measured);
    EXPECT_EQ(mode.Word(), 5);
    KvMemberPath steps;
    ASSERT_TRUE(KvRoot::Resolve<KvRoot::TypeChain>(axis, KvVorl::online, steps, &mode));
    ASSERT_EQ(steps.Size(), 1u);
    EXPECT_EQ(steps.GetInteger(0), 2);
    // The value sits on the type, which the template search does not follow.
    EXPECT_FALSE(KvRoot::Resolve<KvRoot::TemplateChain>(axis, KvVorl::online, steps, &mode));
}

// The searches share the caller's counter: it holds the steps taken, and a search that starts on a counter at
// the bound ends at once.
TEST_F(Inheritance, TheSearchesCountInTheCallersCounter) {
    // From i the way leads over the definition d to its type t, which holds the 4: two steps. From
    // m the outward search finds nothing at m or at i and has counted both, so it also ends with
    // 2.
    KvEntity t = Base("t");
    t.SetInteger(KvVorl::byteSize, 4);
    KvEntity d = Base("d");
    Link(d, KvVorl::type, t);
    KvEntity i = Base("i");
    Link(i, KvVorl::instanceOf, d);
    KvEntity m = Child(i, "m");

    struct Case {
        const char* what;
        std::function<bool(std::int32_t&, std::int32_t*)> search;
        bool found;
        std::int32_t value, steps;
    };
    const Case cases[] = {
        {"type chain, own value",
         [&](std::int32_t& v, std::int32_t* s) { return KvVorl::GetTypeChainValue(t, v, s, KvVorl::byteSize, 0); },
         true, 4, 0},
        {"type chain through the definition to its type",
         [&](std::int32_t& v, std::int32_t* s) { return KvVorl::GetTypeChainValue(i, v, s, KvVorl::byteSize, 0); },
         true, 4, 2},
        {"parent chain: the enclosing instance has none",
         [&](std::int32_t& v, std::int32_t* s) { return KvVorl::GetParentChainValue(m, v, s, KvVorl::byteSize, 0); },
         false, -1, 2},
        {"parents, then the enclosing instance's type chain is not consulted",
         [&](std::int32_t& v, std::int32_t* s) {
             return KvVorl::GetParentOrTypeChainValue(m, v, s, KvVorl::byteSize, 0);
         },
         false, -1, 2},
        {"parents or type chain, from the instance",
         [&](std::int32_t& v, std::int32_t* s) {
             return KvVorl::GetParentOrTypeChainValue(i, v, s, KvVorl::byteSize, 0);
         },
         true, 4, 2},
    };
    // Each case starts with a counter of 0, since the searches add to what they are given and
    // would otherwise carry on from the case before.
    for (const Case& c : cases) {
        std::int32_t value = -1, steps = 0;
        EXPECT_EQ(c.search(value, &steps), c.found) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(steps, c.steps) << c.what;
    }
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();

    // The entity t has the value itself, yet the search throws without delivering it. Here the
    // counter is tested before the own value is read, the opposite of Resolve with a bound of 0.
    std::int32_t value = -1, steps = KvVorl::Max_Type_Level;
    EXPECT_THROW(KvVorl::GetTypeChainValue(t, value, &steps, KvVorl::byteSize, 0), JbTerminate);
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::CyclicTypeChain});
    EXPECT_EQ(value, -1);
}

TEST_F(Inheritance, TheFormsReadOneValueOfTheEntityOrItsTemplate) {
    KvEntity t = Online("t");
    t.SetInteger(KvVorl::byteSize, 4);
    t.AddReal(KvVorl::lowerLimit, 1.5);
    t.SetMlString(KvVorl::description, "text");
    KvEntity e = Online("e");
    e.SetTemplate(t);

    // The type of the output variable selects how the attribute is read: as integer, real, text,
    // count, attribute or list. The values belong to t and reach e through the template.
    std::int32_t bytes = 0;
    EXPECT_TRUE(KvVorl::GetAttrValue(e, KvVorl::byteSize, bytes, 0));
    EXPECT_EQ(bytes, 4);
    EXPECT_FALSE(KvVorl::GetAttrValue(e, KvVorl::byteSize, bytes, 1)) << "no value at that position";
    double limit = 0;
    EXPECT_TRUE(KvVorl::GetAttrValue(e, KvVorl::lowerLimit, limit, 0));
    EXPECT_EQ(limit, 1.5);
    std::string text;
    EXPECT_TRUE(KvVorl::GetAttrValue(e, KvVorl::description, text, 7)) << "a text ignores the position";
    EXPECT_EQ(text, "text");
    std::uint32_t count = 9;
    EXPECT_FALSE(KvVorl::GetAttrValue(e, KvVorl::bitSize, count, 0));
    EXPECT_EQ(count, 9u);
    // Asking for the attribute in this way creates it without values. It then exists for a reader
    // of the attribute, but a count of 0 is reported as not found and the output keeps its 9.
    t.GetEntityPtr()->Attribute(KvVorl::bitSize);
    EXPECT_FALSE(KvVorl::GetAttrValue(e, KvVorl::bitSize, count, 0)) << "an empty attribute has no count";
    JbConstAttributePtr attribute;
    EXPECT_TRUE(KvVorl::GetAttrValue(e, KvVorl::bitSize, attribute, 0)) << "but the attribute is there";

    KvBaseArraySize sizes;
    EXPECT_FALSE(KvVorl::GetAttrArray(e, KvVorl::arraySize, sizes));
    EXPECT_FALSE(sizes.IsValid());
    // The list is filled on the template only. Reading it through e gives a read-only view and
    // must not create an attribute of its own on e.
    KvBaseArraySize(t.GetEntityPtr()->Attribute(KvVorl::arraySize)).AddInteger(3);
    ASSERT_TRUE(KvVorl::GetAttrArray(e, KvVorl::arraySize, sizes));
    EXPECT_TRUE(sizes.IsReadOnly());
    EXPECT_EQ(sizes.GetInteger(0), 3);
    EXPECT_FALSE(e.GetEntityPtr()->ConstOwnAttribute(KvVorl::arraySize)) << "reading creates nothing";
}

TEST_F(Inheritance, WhatOnlyTheEnclosingEntitiesSupply) {
    KvEntity group = Make<KvEntity>(KvVorl::calGroup, "grp");
    KvEntity s = Base("s");
    s.AddEntity(KvVorl::calGroup, group.GetEntityPtr());
    KvEntity g = Child(Child(s, "m"), "g");
    // This type has the group too, so that it would show if a search for parents strayed into
    // types. The entity typed further down has nothing but this type and must find no group.
    KvEntity type = Base("type");
    type.AddEntity(KvVorl::calGroup, group.GetEntityPtr());
    Link(s, KvVorl::type, type);

    KvRoot found;
    KvIMode mode(foreign);
    // Neither g nor m has a group, so the search climbs to s. The word starts with foreign and
    // comes back as 5, meaning cleared first, then indirect and valid.
    EXPECT_TRUE(KvVorl::GetSemFromParents(g, found, KvVorl::calGroup, 0, &mode));
    EXPECT_EQ(found, group);
    EXPECT_EQ(mode.Word(), 5);
    EXPECT_FALSE(KvVorl::GetSemFromParents(g, found, KvVorl::calGroup, 1, &mode)) << "one group only";
    std::uint32_t count = 0;
    // The search begins with the entity it is given: s has no enclosing entity, but its own single
    // group is counted.
    EXPECT_TRUE((KvVorl::GetSemFromParents<KvRoot::ValueCount>(s, count, KvVorl::calGroup, 0, nullptr)));
    EXPECT_EQ(count, 1u);
    KvEntity typed = Base("typed");
    Link(typed, KvVorl::type, type);
    EXPECT_FALSE(KvVorl::GetSemFromParents(typed, found, KvVorl::calGroup, 0, &mode)) << "the type supplies none";
    EXPECT_EQ(mode.Word(), 0);
}
