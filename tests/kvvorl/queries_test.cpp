/*
 * Checks which entities the queries select from a project database, and in what order. A query
 * walks a list of kinds ended by KvVorl::null and puts the entities of each kind to a predicate,
 * which may also be handed a pointer as its datum. The tests build a small database with the
 * fixture's helpers, start a walk with TPBegin, collect the names it reaches and compare them with
 * an expected list, whose order is part of the check. Other tests call the predicates directly on
 * single entities.
 */
#include "support/project.h"
#include "vorl/vorl.h"

using namespace vorltest;

namespace {

using Names = std::vector<std::string>;

// Builds entities in the fixture's manager, where most of the walks then run. The helpers return
// handles so that a test can go on to mark or link what it made; an entity whose handle is dropped
// stays in the database and is still found.
class Queries : public ProjectTest {
protected:
    /// The names of the matches from `it` on, up to the end of the database root.
    Names Matches(KvTPIterator it) const {
        // The iterator is a copy, so the caller's own one stays where it was. The end is that of
        // the fixture's manager, so a walk through another manager or inside a container needs a
        // loop of its own.
        Names names;
        for (; it != manager.TPEnd(); it.Incr())
            names.push_back((*it)->Name().Str());
        return names;
    }

    /// A define or an enumerator whose value is the integer `n`.
    KvEntity Numbered(JbSymbol kind, const std::string& name, std::int32_t n) {
        KvEntity e = Make<KvEntity>(kind, name);
        // The number does not sit in the entity's own `value`: that attribute holds an embedded,
        // nameless valInt, and the `value` of the valInt holds the integer. For "d4" the path is
        // d4, value, valInt, value, 4.
        JbEntityPtr value =
            e.GetEntityPtr()->Attribute(KvVorl::value)->AddEmbedded(JbAttribute::append, {KvVorl::valInt, JbSymbol()});
        value->Attribute(KvVorl::value)->AddLong(JbAttribute::append, n);
        return e;
    }
    KvEntity Tag(const std::string& name, JbSymbol tagKind) {
        KvEntity tag = Make<KvEntity>(KvVorl::cTag, name);
        // The tag kind is stored as an enumerator of cKind, so `tagKind` has to be an existing one
        // such as kv_struct; SetEnum throws for an unknown enumerator.
        tag.SetEnum(KvVorl::kind, KvVorl::cKind, tagKind);
        return tag;
    }
    /// A C base whose `type` is `type`, a typedef when `isTypedef`.
    KvEntity Typed(const std::string& name, const KvRoot& type, bool isTypedef = true) {
        // `type` may be a tag or another C base, which is how a chain of typedefs is built.
        // Without `isTypedef` the flag stays absent instead of being set to false.
        KvEntity base = Make<KvEntity>(KvVorl::cBase, name);
        base.SetEntity(KvVorl::type, type.GetEntityPtr());
        if (isTypedef)
            base.SetBoolean(KvVorl::kv_typedef, true);
        return base;
    }
    static void MarkAsTemplate(KvRoot& entity) { entity.SetBoolean(KvVorl::isTemplate, true); }
    void Remove(const KvRoot& entity) {
        // ASSERT_TRUE leaves only this helper when it fails; the test that called it runs on with
        // the entity still there.
        ASSERT_TRUE(manager.GetJbManager().RemoveEntity(entity.GetEntityPtr()->Key()));
    }

    // With Always a walk shows nothing but the kinds and their order; with Never it has to run
    // through the whole list and stop at the end.
    static bool Always(const JbEntityPtr&) { return true; }
    static bool Never(const JbEntityPtr&) { return false; }
    static bool NameStartsWith(const JbEntityPtr& e, const void* prefix) {
        // The datum arrives as an untyped pointer and must be a null-terminated string. Searching
        // backwards from position 0 compares at the start only: "apex" with "a" gives 0, "beta"
        // with "a" gives npos.
        return e->Name().Text().rfind(static_cast<const char*>(prefix), 0) == 0;
    }
};

// The order follows the kind list, defines before enumerators, and not the order of creation: e3
// is made first and comes out last. Zero, a negative number and a missing value all fail the test
// for a positive value.
TEST_F(Queries, DimensionValuesAreThePositiveDefinesThenThePositiveEnumerators) {
    Numbered(KvVorl::cEnumerator, "e3", 3);
    Numbered(KvVorl::cDefine, "d4", 4);
    Numbered(KvVorl::cDefine, "d0", 0);
    Numbered(KvVorl::cEnumerator, "eMinus", -1);
    Make<KvEntity>(KvVorl::cDefine, "noValue");
    KvEntity templ = Numbered(KvVorl::cDefine, "d9", 9);
    MarkAsTemplate(templ);
    // d7 takes a template but is not one itself, so it still matches, while the marked d9 is left
    // out.
    Numbered(KvVorl::cDefine, "d7", 7).SetTemplate(templ);
    EXPECT_EQ(Matches(manager.TPBegin(KvVorl::DimensionValuesTQP())), (Names{"d4", "d7", "e3"}));
    EXPECT_EQ(Matches(manager.TPBegin(KvVorl::PositiveDefineValuesTQP())), (Names{"d4", "d7"}));
    EXPECT_EQ(Matches(manager.TPBegin(KvVorl::PositiveEnumeratorValuesTQP())), (Names{"e3"}));
}

// Callers may keep the address of a record or compare records by address. The datum of the union
// query is the address of the kv_union symbol, so a predicate reads the wanted tag kind through
// that pointer.
TEST_F(Queries, EveryCallGivesTheSameRecord) {
    EXPECT_EQ(&KvVorl::StructTypesTQP(), &KvVorl::StructTypesTQP());
    EXPECT_EQ(KvVorl::StructTypesTQP().kinds, KvVorl::UnionTypesTQP().kinds) << "one list for the same kinds";
    EXPECT_EQ(KvVorl::UnionTypesTQP().data, &KvVorl::kv_union);
    EXPECT_EQ(KvVorl::DimensionValuesTQP().predicate, &KvVorl::DimensionsPredicate);
    EXPECT_EQ(KvVorl::DimensionValuesTQP().kinds[1], KvVorl::cEnumerator);
}

// Sorts tags, typedefs and plain variables by the tag kind that their type leads to. U is reached
// directly by tU, over two steps by ttU, and through `instanceOf` by instanceOfTU, which has no
// type of its own. plainU has the same type as tU but lacks the typedef flag, so the typedef
// queries pass over it.
TEST_F(Queries, TagsAndTypedefsOfOneTagKind) {
    KvEntity s = Tag("S", KvVorl::kv_struct);
    KvEntity u = Tag("U", KvVorl::kv_union);
    KvEntity hidden = Tag("Hidden", KvVorl::kv_union);
    // A tag marked as a template drops out of the union queries even though its kind fits.
    MarkAsTemplate(hidden);
    Typed("tS", s);
    KvEntity tU = Typed("tU", u);
    Typed("ttU", tU);
    Typed("plainU", u, false);
    KvEntity instance = Make<KvEntity>(KvVorl::cBase, "instanceOfTU");
    instance.SetEntity(KvVorl::instanceOf, tU.GetEntityPtr());
    instance.SetBoolean(KvVorl::kv_typedef, true);
    struct Case {
        // A reference is enough here, since each call of a query function gives the same lasting
        // record.
        const KvQueryParams& query;
        Names matches;
    };
    // In the combined queries the tags come first and the typedefs after them, each group in the
    // order of creation.
    for (const Case& c : {
             Case{KvVorl::StructTypesTQP(), {"S"}},
             Case{KvVorl::UnionTypesTQP(), {"U"}},
             Case{KvVorl::EnumTypesTQP(), {}},
             Case{KvVorl::StructTypedefTQP(), {"tS"}},
             Case{KvVorl::UnionTypedefTQP(), {"tU", "ttU", "instanceOfTU"}},
             Case{KvVorl::UnionTypesAndTypedefTQP(), {"U", "tU", "ttU", "instanceOfTU"}},
             Case{KvVorl::StructTypesAndTypedefTQP(), {"S", "tS"}},
             Case{KvVorl::EnumTypesAndTypedefTQP(), {}},
         })
        EXPECT_EQ(Matches(manager.TPBegin(c.query)), c.matches) << c.matches.size();
    const void* unionKind = &KvVorl::kv_union;
    EXPECT_FALSE(KvVorl::TagTypedefPredicate2(u.GetEntityPtr(), unionKind)) << "the tag itself is no typedef";
    EXPECT_TRUE(KvVorl::TagTypesAndTypedefPredicate2(u.GetEntityPtr(), unionKind));
    // Without a datum there is no tag kind to compare with, and the answer is false instead of a
    // crash.
    EXPECT_FALSE(KvVorl::TagTypesPredicate2(u.GetEntityPtr(), nullptr));
}

// The tag kind at the end of the type chain decides: E is an enum, so tE shows up under the enum
// queries and leaves the struct and union ones empty. plainE has the type but no typedef flag and
// is not listed.
TEST_F(Queries, AnEnumTypedefIsFoundByTheEnumQueriesAlone) {
    KvEntity e = Tag("E", KvVorl::kv_enum);
    Typed("tE", e);
    Typed("plainE", e, false);
    EXPECT_EQ(Matches(manager.TPBegin(KvVorl::EnumTypedefTQP())), (Names{"tE"}));
    EXPECT_EQ(Matches(manager.TPBegin(KvVorl::EnumTypesTQP())), (Names{"E"}));
    EXPECT_EQ(Matches(manager.TPBegin(KvVorl::EnumTypesAndTypedefTQP())), (Names{"E", "tE"}));
    EXPECT_EQ(Matches(manager.TPBegin(KvVorl::StructTypedefTQP())), (Names{}));
    EXPECT_EQ(Matches(manager.TPBegin(KvVorl::UnionTypedefTQP())), (Names{}));
}

// Puts one entity of each sort to the five predicates. A tag or a number type counts as a type by
// its kind, a C base only with the typedef flag. A template mark takes the type property away from
// a tag.
TEST_F(Queries, TheTemplatePredicates) {
    KvEntity type = Tag("T", KvVorl::kv_struct);
    KvEntity markedType = Tag("MT", KvVorl::kv_struct);
    MarkAsTemplate(markedType);
    KvEntity instance = Make<KvEntity>(KvVorl::cBase, "i");
    KvEntity markedInstance = Make<KvEntity>(KvVorl::cBase, "mi");
    MarkAsTemplate(markedInstance);
    KvEntity fromMarked = Make<KvEntity>(KvVorl::cBase, "fromMarked");
    // The mark is not inherited: the entity takes a marked template, yet each of the template
    // predicates is false for it.
    fromMarked.SetTemplate(markedInstance);
    KvEntity typedefd = Make<KvEntity>(KvVorl::cBase, "td");
    typedefd.SetBoolean(KvVorl::kv_typedef, true);
    KvEntity number = Make<KvEntity>(KvVorl::numberType, "n");
    struct Case {
        KvEntity entity;
        // The last two split the template mark by kind: for a marked tag the type is a template,
        // for a marked C base the definition is.
        bool type, typedef_, isTemplate, typeIsTemplate, definitionIsTemplate;
    };
    for (const Case& c : {
             Case{type, true, false, false, false, false},
             Case{markedType, false, false, true, true, false},
             Case{instance, false, false, false, false, false},
             Case{markedInstance, false, false, true, false, true},
             Case{fromMarked, false, false, false, false, false},
             Case{typedefd, true, true, false, false, false},
             Case{number, true, false, false, false, false},
         }) {
        const JbEntityPtr& e = c.entity.GetEntityPtr();
        const std::string name = c.entity.InstanceName().Str();
        EXPECT_EQ(KvVorl::TypePredicate(e), c.type) << name;
        EXPECT_EQ(KvVorl::TypedefPredicate(e), c.typedef_) << name;
        EXPECT_EQ(KvVorl::IsTemplatePredicate(e), c.isTemplate) << name;
        EXPECT_EQ(KvVorl::TypeIsTemplatePredicate(e), c.typeIsTemplate) << name;
        EXPECT_EQ(KvVorl::DefinitionIsTemplatePredicate(e), c.definitionIsTemplate) << name;
    }
}

// The check of the number and the check of the kind are separate steps. A C base with the value 5
// passes the first and fails the second, so CDefinePosIntPredicate alone is no test for a
// dimension.
TEST_F(Queries, DimensionsCountOnlyDefinesAndEnumerators) {
    KvEntity base = Numbered(KvVorl::cBase, "b", 5);
    EXPECT_TRUE(KvVorl::CDefinePosIntPredicate(base.GetEntityPtr())) << "reads any entity's value";
    EXPECT_FALSE(KvVorl::DimensionsPredicate(base.GetEntityPtr())) << "but only these two kinds count";
}

TEST_F(Queries, TheKindListDecidesTheOrderAndARepeatedKindIsWalkedAgain) {
    Make<KvEntity>(KvVorl::cTag, "t");
    Make<KvEntity>(KvVorl::parameter, "p");
    Make<KvEntity>(KvVorl::online, "o");
    // Each entry of the list starts a walk of its own and nothing removes duplicates, so p is met
    // before t and once more after it.
    const JbSymbol repeated[] = {KvVorl::parameter, KvVorl::cTag, KvVorl::parameter, KvVorl::null};
    EXPECT_EQ(Matches(manager.TPBegin(repeated, Always)), (Names{"p", "t", "p"}));
    // A base kind takes in the kinds derived from it. The first entry gives o; instrEntity then
    // gives o again and p, while the tag t is not among them. Within instrEntity o precedes p
    // although p was made first.
    const JbSymbol afterBase[] = {KvVorl::online, KvVorl::instrEntity, KvVorl::null};
    EXPECT_EQ(Matches(manager.TPBegin(afterBase, Always)), (Names{"o", "o", "p"}));
    // The first null ends the list, so the parameter behind it is not looked at and the walk
    // starts at its end.
    const JbSymbol none[] = {KvVorl::null, KvVorl::parameter, KvVorl::null};
    KvTPIterator empty = manager.TPBegin(none, Always);
    EXPECT_TRUE(empty == manager.TPEnd());
    empty.Incr();
    EXPECT_TRUE(empty == manager.TPEnd()) << "a step at the end does nothing";
    // When a kind yields nothing, the search for the first match has to move on to the next kind
    // instead of stopping.
    const JbSymbol firstHasNoMatch[] = {KvVorl::cDefine, KvVorl::cTag, KvVorl::null};
    EXPECT_EQ(Matches(manager.TPBegin(firstHasNoMatch, Always)), (Names{"t"}));
    EXPECT_EQ(Matches(manager.TPBegin(afterBase, Never)), Names{});
    EXPECT_TRUE(manager.TPBegin(KvQueryParams()) == manager.TPEnd()) << "a record without kinds";
}

// An entity that is referred to but no longer defined comes back as a placeholder when the project
// is loaded. The kind walk beneath the query still delivers such placeholders, so the query has to
// drop them itself.
TEST_F(Queries, PlaceholdersNeverMatch) {
    KvEntity user = Make<KvEntity>(KvVorl::cBase, "user");
    for (const char* name : {"gone", "here", "gone2"}) {
        KvEntity p = Make<KvEntity>(KvVorl::parameter, name);
        if (std::string(name).rfind("gone", 0) == 0) {
            // The reference has to be made before the removal, so that the saved project names a
            // parameter it does not contain. "here" gets no reference and stays defined.
            user.AddEntity(KvVorl::compoundMembers, p.GetEntityPtr());
            Remove(p);
        }
    }
    ASSERT_TRUE(manager.Save()) << recorder.All();
    KvManager again(&recorder);
    ASSERT_TRUE(again.Open(path, false, false, true)) << recorder.All();
    // Without a placeholder at the front the checks below would prove nothing, so the test stops
    // here if there is none.
    ASSERT_FALSE((*again.ParameterBegin()).IsDefined()) << "the kind walk begins on a placeholder";
    Names found;
    // Matches compares with the end of the fixture's manager, so this walk through the second
    // manager needs its own loop.
    for (KvTPIterator it = again.TPBegin(KvVorl::parameter, Always); it != again.TPEnd(); it.Incr())
        found.push_back((*it)->Name().Str());
    EXPECT_EQ(found, (Names{"here"}));
    KvQueryParams everyParameter;
    const JbSymbol parameters[] = {KvVorl::parameter, KvVorl::null};
    everyParameter.kinds = parameters;
    // No predicate is set in this record, so the check for placeholders cannot depend on one being
    // called.
    KvTPIterator unfiltered = again.TPBegin(everyParameter);
    ASSERT_TRUE(unfiltered != again.TPEnd());
    EXPECT_EQ((*unfiltered)->Name(), S("here")) << "without a test, every defined entity matches";
    // One step leads from "here" to the end, so no placeholder turns up behind it either.
    unfiltered.Incr();
    EXPECT_TRUE(unfiltered == again.TPEnd());
}

// Here the kinds are passed one by one and not as an array of the caller's, so each iterator has
// to hold its own list. If the lists were shared, starting the inner walk would replace the
// cDefine of the outer one and d2 would be lost or joined by other kinds.
TEST_F(Queries, NestedQueriesOfOneAndTwoKindsKeepTheirKinds) {
    for (const char* name : {"d1", "d2"})
        Numbered(KvVorl::cDefine, name, 1);
    Numbered(KvVorl::cEnumerator, "e1", 1);
    Tag("S", KvVorl::kv_struct);
    Names pairs;
    for (KvTPIterator outer = manager.TPBegin(KvVorl::cDefine, Always); outer != manager.TPEnd(); outer.Incr())
        for (KvTPIterator inner = manager.TPBegin(KvVorl::cTag, KvVorl::cEnumerator, NameStartsWith, "");
             inner != manager.TPEnd(); inner.Incr())
            pairs.push_back((*outer)->Name().Str() + "/" + (*inner)->Name().Str());
    EXPECT_EQ(pairs, (Names{"d1/S", "d1/e1", "d2/S", "d2/e1"}));

    // A copy walks its own kinds, also once the iterator it was copied from is gone.
    std::unique_ptr<KvTPIterator> original(
        new KvTPIterator(KvVorl::TPBegin(&manager.GetJbManager(), KvVorl::cTag, KvVorl::cDefine, Always)));
    KvTPIterator copy = *original;
    // Assignment onto an iterator that was built empty is checked apart from copy construction,
    // since each has to bring the kinds along.
    KvTPIterator assigned;
    assigned = *original;
    original.reset();
    EXPECT_EQ(Matches(copy), (Names{"S", "d1", "d2"}));
    EXPECT_EQ(Matches(assigned), (Names{"S", "d1", "d2"}));
}

// The datum reaches the predicate unchanged, whether the query names an array of kinds or a single
// kind.
TEST_F(Queries, TheTwoArgumentPredicateGetsItsDatum) {
    for (const char* name : {"alpha", "beta", "apex"})
        Make<KvEntity>(KvVorl::cDefine, name);
    const JbSymbol kinds[] = {KvVorl::cDefine, KvVorl::null};
    EXPECT_EQ(Matches(manager.TPBegin(kinds, NameStartsWith, "a")), (Names{"alpha", "apex"}));
    EXPECT_EQ(Matches(manager.TPBegin(KvVorl::cDefine, NameStartsWith, "b")), (Names{"beta"}));
    // With both tests set, the first entity of a kind passes by either, every later one by the second alone.
    KvQueryParams both(kinds, NameStartsWith, "z");
    // No name starts with "z". alpha, the first define, gets in through Always; beta and apex are
    // put to NameStartsWith alone and fail, which leaves just alpha.
    both.predicate = Always;
    EXPECT_EQ(Matches(manager.TPBegin(both)), (Names{"alpha"}));
}

// A walk can start in an entity instead of the database root and then stays inside it: m1 and m2
// lie in the tag, while "top" has the same kind but lies at the root and is not met.
TEST_F(Queries, AnyContainerCanBeQueried) {
    KvBase tag = Make<KvBase>(KvVorl::cTag, "S");
    for (const char* name : {"m1", "m2"})
        tag.GetEntityPtr()->AddEntity({KvVorl::cBase, S(name)});
    Make<KvEntity>(KvVorl::cBase, "top");
    const JbConstEntityPtr container = tag.GetEntityPtr();
    // The end has to be built from the same container, as the manager's end belongs to the root.
    const KvIterator end(container->EntityEnd(), container);
    Names names;
    for (KvTPIterator it = KvVorl::TPBegin(container, KvVorl::cBase, Always); it != end; it.Incr())
        names.push_back((*it)->Name().Str());
    EXPECT_EQ(names, (Names{"m1", "m2"}));
    // An iterator that was never given a query throws on a step, unlike one that has reached its
    // end, where a step is harmless.
    KvTPIterator unset;
    EXPECT_THROW_PTR(unset.Incr(), JbNullPointerException);
}

// The datum is a list of tag kinds ended by null. A tag is judged by its own kind and a typedef by
// the tag behind it. A parameter passes with any list, a C base without a type with none.
TEST_F(Queries, TheTypeFilterKeepsTheListedTagKinds) {
    KvEntity s = Tag("S", KvVorl::kv_struct);
    KvEntity e = Tag("E", KvVorl::kv_enum);
    KvEntity noKind = Make<KvEntity>(KvVorl::cTag, "N");
    KvEntity tS = Typed("tS", s);
    KvEntity tE = Typed("tE", e);
    KvEntity plain = Make<KvEntity>(KvVorl::cBase, "plain");
    KvEntity param = Make<KvEntity>(KvVorl::parameter, "p");
    const JbSymbol structsAndUnions[] = {KvVorl::kv_struct, KvVorl::kv_union, KvVorl::null};
    struct Case {
        KvEntity entity;
        bool listed, anyList;
    };
    for (const Case& c : {
             Case{s, true, true},
             Case{e, false, true},
             Case{noKind, false, true},
             Case{tS, true, true},
             Case{tE, false, true},
             Case{plain, false, false},
             Case{param, true, true},
         }) {
        EXPECT_EQ(KvVorl::TypeFilterPredicate(c.entity.GetEntityPtr(), structsAndUnions), c.listed)
            << c.entity.InstanceName().Str();
        // A null list lifts the restriction on the tag kind, so the enum and even the tag without
        // a kind pass; "plain" still fails, as it leads to no type.
        EXPECT_EQ(KvVorl::TypeFilterPredicate(c.entity.GetEntityPtr(), nullptr), c.anyList)
            << c.entity.InstanceName().Str();
    }
}

// a has the type b and b the type a, so following the chain would never reach a tag. The second
// link can only be set once both entities exist.
TEST_F(Queries, ACyclicTypeChainEndsTheQuery) {
    KvEntity a = Make<KvEntity>(KvVorl::cBase, "a");
    KvEntity b = Typed("b", a);
    a.SetEntity(KvVorl::type, b.GetEntityPtr());
    a.SetBoolean(KvVorl::kv_typedef, true);
    // TPBegin already looks for the first match, so the exception comes from there and not from a
    // later step. One message is recorded before it.
    EXPECT_THROW(manager.TPBegin(KvVorl::StructTypedefTQP()), JbTerminate);
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{1003}));
}

// The kinds are listed one by one and not taken from a common base: parameter belongs to the
// scope, calEntity, from which it is derived, does not.
TEST_F(Queries, TheCNameScope) {
    for (JbSymbol kind : {KvVorl::parameter, KvVorl::online, KvVorl::numberType, KvVorl::cBase, KvVorl::kv_map,
                          KvVorl::axis, KvVorl::cEnumerator, KvVorl::cPointer})
        EXPECT_TRUE(KvVorl::IsTypeOfCScope(kind)) << kind.Str();
    for (JbSymbol kind : {KvVorl::cTag, KvVorl::cDefine, KvVorl::calEntity, KvVorl::base, KvVorl::null})
        EXPECT_FALSE(KvVorl::IsTypeOfCScope(kind)) << kind.Str();
}

} // namespace
