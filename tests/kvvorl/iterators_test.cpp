#include "support/project.h"
#include "vorl/vorl.h"

#include <algorithm>
#include <memory>

using namespace vorltest;

namespace {

/// The names along a walk from `it` to `end`.
template <class Iterator, class End> std::vector<std::string> Names(Iterator it, const End& end) {
    // The iterator arrives by value, so a caller that passes its own one keeps its position.
    std::vector<std::string> names;
    for (; it != end; it.Next())
        names.push_back((*it).InstanceName().Str());
    return names;
}

using Names_ = std::vector<std::string>;

class Walks : public ProjectTest {
protected:
    // Owns the manager that Reopen returns by reference. Calling Reopen again replaces it and
    // leaves the earlier reference dangling.
    std::unique_ptr<KvManager> reopened;

    /// Saves the project and opens it in a second manager, where the names that are referred to but were
    /// removed come back as placeholders.
    KvManager& Reopen() {
        // Saving comes first because the second manager reads the file from path. These are EXPECT
        // and not ASSERT because ASSERT returns without a value, which a function returning a
        // reference can't do.
        EXPECT_TRUE(manager.Save()) << recorder.All();
        reopened = std::make_unique<KvManager>(&recorder);
        EXPECT_TRUE(reopened->Open(path, false, false, true)) << recorder.All();
        return *reopened;
    }

    /// A child of `parent`, of the handle class T.
    template <class T> static T Child(const KvRoot& parent, JbSymbol kind, const std::string& name) {
        // Adding through the parent's own entity nests the child there, so walks over the
        // manager's top level don't meet it.
        return T(parent.GetEntityPtr()->AddEntity({kind, S(name.c_str())}));
    }

    // A failed ASSERT leaves only this helper, and the calling test goes on.
    void Remove(const KvRoot& entity) {
        ASSERT_TRUE(manager.GetJbManager().RemoveEntity(entity.GetEntityPtr()->Key()));
    }
};

/// `a` followed by `b`.
Names_ operator+(Names_ a, const Names_& b) {
    // The left operand is a copy, so the caller's list stays as it was. A braced list can't be an
    // operand of +, which is why callers write Names_({...}).
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The entities are made with the kinds mixed, so schema order and creation order differ: m1 is
// made before p1 but comes last in the instrEntity walk. Within one kind creation order remains,
// as o1 and o2 show although four entities lie between them.
TEST_F(Walks, EachKindWalksItsFamilyInSchemaOrder) {
    const KvManager& m = manager;
    // Taken before anything is made, so the last check can expect exactly eight more.
    const std::size_t predefined = Names(m.EntityBegin(), m.EntityEnd()).size();
    Make<KvEntity>(KvVorl::cTag, "tag");
    Make<KvEntity>(KvVorl::kv_map, "m1");
    Make<KvEntity>(KvVorl::parameter, "p1");
    Make<KvEntity>(KvVorl::online, "o1");
    Make<KvEntity>(KvVorl::raster, "r1");
    Make<KvEntity>(KvVorl::parameter, "p2");
    Make<KvEntity>(KvVorl::axis, "a1");
    Make<KvEntity>(KvVorl::online, "o2");
    // The base walk meets the project's own number types between the tag and o1, so their names
    // are read from the project and spliced into the expected list.
    const Names_ numberTypes = Names(m.NumberTypeBegin(), m.NumberTypeEnd());
    ASSERT_FALSE(numberTypes.empty()) << "the empty project has its number types";
    struct Case {
        const char* walk;
        Names_ seen;
        Names_ expected;
    };
    for (const Case& c : {
             Case{"instrEntity", Names(m.InstrEntityBegin(), m.InstrEntityEnd()), {"o1", "o2", "p1", "p2", "a1", "m1"}},
             Case{"calEntity", Names(m.CalEntityBegin(), m.CalEntityEnd()), {"p1", "p2", "a1", "m1"}},
             Case{"parameter", Names(m.ParameterBegin(), m.ParameterEnd()), {"p1", "p2"}},
             Case{"map", Names(m.MapBegin(), m.MapEnd()), {"m1"}},
             Case{"base", Names(m.BaseBegin(), m.BaseEnd()),
                  Names_{"tag"} + numberTypes + Names_({"o1", "o2", "p1", "p2", "a1", "m1"})},
             Case{"raster", Names(m.RasterBegin(), m.RasterEnd()), {"r1"}},
             Case{"cFile", Names(m.CFileBegin(), m.CFileEnd()), {}},
             Case{"cKind", Names(m.CKindBegin(), m.CKindEnd()), {"struct", "union", "enum"}},
         })
        EXPECT_EQ(c.seen, c.expected) << c.walk;
    EXPECT_EQ(Names(m.EntityBegin(), m.EntityEnd()).size(), predefined + 8) << "the enumerators are no entities";
}

TEST_F(Walks, AKindWithoutEntitiesBeginsAtItsEnd) {
    EXPECT_TRUE(manager.ParameterBegin() == manager.ParameterEnd());
    EXPECT_TRUE(manager.CFileBegin() == manager.CFileEnd());
    EXPECT_TRUE(manager.RasterBegin() == manager.RasterEnd());
    EXPECT_EQ(Names(manager.ProjectInfoBegin(), manager.ProjectInfoEnd()), Names_{""}) << "the one project info";
}

// With p as the only entity made, the parameter, calEntity and instrEntity walks all begin on it.
// The handle class changes with the walk while TypeName still reports the entity's own kind.
TEST_F(Walks, GetChecksTheKindAndDerivedKindsPass) {
    Make<KvEntity>(KvVorl::parameter, "p");
    KvParameter p = manager.ParameterBegin().Get();
    EXPECT_EQ(p.InstanceName(), S("p"));
    KvCalEntity asCal = manager.CalEntityBegin().Get();
    EXPECT_EQ(asCal.TypeName(), KvVorl::parameter);
    KvInstrEntity asInstr = manager.InstrEntityBegin().Get();
    EXPECT_EQ(asInstr.TypeName(), KvVorl::parameter);
    // At the end the handle is empty rather than checked.
    EXPECT_FALSE(manager.ParameterEnd().Get().IsValid());
}

// Nothing is made here: these names and their order come with the empty project.
TEST_F(Walks, EnumerationKindsGivePlainHandles) {
    KvRoot intel = manager.MemDataFormatBegin().Get();
    EXPECT_EQ(intel.InstanceName(), S("intel"));
    EXPECT_EQ(intel.TypeName(), KvVorl::memDataFormat);
    EXPECT_EQ(Names(manager.InterfaceBegin(), manager.InterfaceEnd()), (Names_{"lum", "diag", "can"}));
}

TEST_F(Walks, StepsOfTheVirtualAndThePlainFormAgree) {
    for (const char* name : {"a", "b", "c"})
        Make<KvEntity>(KvVorl::cPointer, name);
    Names_ byIncr;
    KvManager::CPointerIterator it = manager.CPointerBegin();
    // The reference is to the same iterator that the condition tests, so Incr through the base
    // class moves it. With a copy in its place the loop would not end.
    for (KvIterator& base = it; it != manager.CPointerEnd(); base.Incr())
        byIncr.push_back((*it).InstanceName().Str());
    EXPECT_EQ(byIncr, Names(manager.CPointerBegin(), manager.CPointerEnd()));
    EXPECT_EQ(byIncr, (Names_{"a", "b", "c"}));
}

// Three names walked within three give nine pairs. If the walks shared a position, the outer one
// would lose its place after the first round.
TEST_F(Walks, NestedWalksAreIndependent) {
    for (const char* name : {"a", "b", "c"})
        Make<KvEntity>(KvVorl::parameter, name);
    Names_ pairs;
    for (auto outer = manager.ParameterBegin(); outer != manager.ParameterEnd(); outer.Next())
        for (auto inner = manager.ParameterBegin(); inner != manager.ParameterEnd(); inner.Next())
            pairs.push_back((*outer).InstanceName().Str() + (*inner).InstanceName().Str());
    EXPECT_EQ(pairs, (Names_{"aa", "ab", "ac", "ba", "bb", "bc", "ca", "cb", "cc"}));
}

TEST_F(Walks, RemovingTheEntityJustVisitedDisturbsNothing) {
    for (const char* name : {"a", "b", "c", "d"})
        Make<KvEntity>(KvVorl::parameter, name);
    Make<KvEntity>(KvVorl::axis, "x");
    Names_ seen;
    for (auto it = manager.CalEntityBegin(); it != manager.CalEntityEnd();) {
        // The handle is taken and the iterator moved on before the removal, because stepping from
        // a removed entity throws, as the next test shows.
        KvCalEntity visited = *it;
        it.Next();
        seen.push_back(visited.InstanceName().Str());
        Remove(visited);
    }
    EXPECT_EQ(seen, (Names_{"a", "b", "c", "d", "x"}));
    EXPECT_TRUE(manager.CalEntityBegin() == manager.CalEntityEnd());
}

TEST_F(Walks, SteppingOnFromARemovedEntityThrowsRatherThanEndingEarly) {
    for (const char* name : {"a", "b", "c"})
        Make<KvEntity>(KvVorl::parameter, name);
    // The iterator stands on "a" when that is removed. With "b" and "c" still ahead, a quiet end
    // would hide them from the caller, so the step has to throw.
    auto it = manager.ParameterBegin();
    Remove(*it);
    EXPECT_THROW_PTR(it.Next(), JbDeletedObjectException);
    // The root walk follows the same rule, here with the first entity the project brings along.
    KvManager::RootIterator root = manager.RootBegin();
    KvRoot first = *root;
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity(first.GetEntityPtr()->Key()));
    EXPECT_THROW_PTR(root.Next(), JbDeletedObjectException);
}

// Covers an iterator at its end and three that were default constructed and so have no container.
// The last two are stepped through Incr, the form that the base class offers.
TEST_F(Walks, StepsAtTheEndOrWithoutContainerThrow) {
    auto end = manager.ParameterEnd();
    EXPECT_THROW_PTR(end.Next(), JbNullPointerException);
    KvManager::ParameterIterator unset;
    EXPECT_THROW_PTR(unset.Next(), JbNullPointerException);
    KvManager::SmartVariableIterator stepOnly;
    EXPECT_THROW_PTR(stepOnly.Incr(), JbNullPointerException);
    KvIterator plain;
    EXPECT_THROW_PTR(plain.Incr(), JbNullPointerException);
}

TEST_F(Walks, PlaceholdersStandAtTheBeginningOnlyAndAreSkippedByEverySkippingStep) {
    KvEntity user = Make<KvEntity>(KvVorl::cBase, "user");
    Names_ names = {"u0", "d1", "u2", "d3", "u4"};
    for (const std::string& name : names) {
        KvEntity p = Make<KvEntity>(KvVorl::parameter, name);
        // Names starting with "u" are referred to by user and then removed, and those starting
        // with "d" stay defined. The reference has to be added before the removal, since only a
        // name that is still referred to comes back as a placeholder.
        if (name[0] == 'u') {
            user.AddEntity(KvVorl::compoundMembers, p.GetEntityPtr());
            Remove(p);
        }
    }
    KvManager& again = Reopen();
    // The begin form doesn't skip, so it stands on the undefined u0. Stepping does skip: the walk
    // gives u0, d1, d3 and passes over u2 and u4.
    auto begin = again.ParameterBegin();
    ASSERT_TRUE(begin != again.ParameterEnd());
    EXPECT_FALSE((*begin).IsDefined());
    Names_ walk = Names(begin, again.ParameterEnd());
    EXPECT_EQ(walk.size(), 3u) << "the first placeholder, then the two defined parameters";
    EXPECT_EQ(Names_(walk.begin() + 1, walk.end()), (Names_{"d1", "d3"}));

    KvRoot root(JbEntityPtr(&again.GetJbManager()), true);
    // With true the begin form skips as well, so this walk starts on d1 and not on u0.
    KvRoot::KvRootIterator skipping = root.GetRootIterator(KvVorl::parameter, true);
    ASSERT_FALSE(skipping.bEndOfList());
    EXPECT_EQ(skipping.Get().InstanceName(), S("d1"));
    // With false in both the begin form and the step, all five names appear. The question mark
    // tags the undefined ones, and three of them are expected: u0, u2 and u4.
    KvRoot::KvRootIterator all = root.GetRootIterator(KvVorl::parameter, false);
    Names_ every;
    for (; !all.bEndOfList(); all.Next(false))
        every.push_back(all.Get().InstanceName().Str() + (all.Get().IsDefined() ? "" : "?"));
    EXPECT_EQ(every.size(), names.size());
    EXPECT_EQ(std::count_if(every.begin(), every.end(), [](const std::string& n) { return n.back() == '?'; }), 3);
    EXPECT_FALSE(all.Get().IsValid()) << "an empty handle at the end";
}

TEST_F(Walks, TheRootWalkVisitsEveryKindAndPassesPlaceholders) {
    KvEntity user = Make<KvEntity>(KvVorl::cBase, "user");
    KvEntity who = Make<KvEntity>(KvVorl::responsible, "who");
    // The reference from user keeps "who" alive as a name, so after the removal and the reopening
    // it stands as a placeholder ahead of "me".
    user.SetEntity(KvVorl::responsible, who.GetEntityPtr());
    Remove(who);
    Make<KvEntity>(KvVorl::responsible, "me");
    Make<KvEntity>(KvVorl::parameter, "p");
    KvManager& again = Reopen();
    KvManager::RootIterator it = again.RootBegin();
    ASSERT_TRUE(it != again.RootEnd());
    EXPECT_EQ((*it).InstanceName(), S("who")) << "responsibles are the first kind group";
    EXPECT_FALSE(it.Get().IsDefined());
    std::uint32_t visited = 0, defined = 0;
    for (; it != again.RootEnd(); it.Next())
        ++visited;
    // Counts the defined children straight from the database, independently of the iterator under
    // test. The walk must come to one more, for the placeholder on which it began.
    const JbEntity& database = again.GetJbManager();
    for (auto e = database.EntityBegin(); e != database.EntityEnd(); ++e)
        defined += !(*e)->IsUndefined();
    EXPECT_EQ(visited, defined + 1) << "every defined child and the placeholder it began on";
    EXPECT_GT(defined, 30u) << "the enumerators are walked too";
}

// An end carries no trace of its container, so the end of a tag's walk equals that of the
// manager's. A walk with nothing to visit already begins there.
TEST_F(Walks, EndsOfDifferentContainersCompareEqual) {
    KvBase tag = Make<KvBase>(KvVorl::cTag, "s");
    EXPECT_TRUE(tag.ParameterEnd() == manager.ParameterEnd());
    EXPECT_TRUE(tag.CTagBegin() == tag.CTagEnd()) << "no nested tag";
}

// The children are made as m2, inner, m1, local, with a tag between two C bases, so that kind
// order and creation order give different lists.
TEST_F(Walks, NestedEntitiesOfATypeByKindAndInOrder) {
    KvBase tag = Make<KvBase>(KvVorl::cTag, "s");
    Child<KvBase>(tag, KvVorl::cBase, "m2");
    Child<KvBase>(tag, KvVorl::cTag, "inner");
    Child<KvBase>(tag, KvVorl::cBase, "m1");
    Child<KvBase>(tag, KvVorl::parameter, "local");
    EXPECT_EQ(Names(tag.CBaseBegin(), tag.CBaseEnd()), (Names_{"m2", "m1"}));
    EXPECT_EQ(Names(tag.CTagBegin(), tag.CTagEnd()), (Names_{"inner"}));
    EXPECT_EQ(Names(tag.InstrEntityBegin(), tag.InstrEntityEnd()), (Names_{"local"}));
    EXPECT_EQ(Names(tag.OrderedBegin(), tag.OrderedEnd()), (Names_{"m2", "inner", "m1", "local"}));
    KvCTag inner = tag.CTagBegin().Get();
    EXPECT_EQ(inner.InstanceName(), S("inner"));
    // One step leads from m2 to inner. A walk across kinds gives a handle that converts to the
    // common base class, and the entity keeps its own kind.
    auto ordered = tag.OrderedBegin();
    ordered.Next();
    KvBase seenAsBase = ordered.Get();
    EXPECT_EQ(seenAsBase.TypeName(), KvVorl::cTag);
    EXPECT_TRUE(manager.CBaseBegin() == manager.CBaseEnd()) << "nested entities are not top-level";

    // Unlike the ordered walk above, this one groups by kind: both C bases come before the tag,
    // although inner was made between them.
    KvRoot::KvRootIterator children = tag.GetRootIterator(KvVorl::root, false);
    Names_ all;
    for (; !children.bEndOfList(); children.Next(true))
        all.push_back(children.Get().InstanceName().Str());
    EXPECT_EQ(all, (Names_{"m2", "m1", "inner", "local"}));
}

// ---------------------------------------------------------------------------------------------------------------
// Database order

class OrderedWalks : public Walks {
protected:
    // Handles to the entities whose typedef or template attributes decide which filter accepts
    // them. SetUp fills them in.
    KvBase typedefBase, plainBase, templ, fromTypedefTemplate, fromMarkedTemplate, markedFalse, exactBase;
    /// What each filter finds in the empty project.
    Names_ cTypes, cInstances, templates;

    void SetUp() override {
        Walks::SetUp();
        using It = KvManager::OrderedIterator;
        // The baselines must be taken before the first Make below, because the tests append their
        // own names to them. Taken later, they would contain those names twice.
        cTypes = Filtered(manager.OrderedBeginCType(), &It::NextCType);
        cInstances = Filtered(manager.OrderedBeginCInstance(), &It::NextCInstance);
        templates = Filtered(manager.OrderedBeginTemplate(), &It::NextTemplate);
        // The order of creation from here on is the order that the tests expect, so an entity
        // added or moved here changes their lists too.
        Make<KvEntity>(KvVorl::parameter, "p");
        Make<KvEntity>(KvVorl::cTag, "tag");
        typedefBase = Make<KvBase>(KvVorl::cBase, "td");
        typedefBase.SetBoolean(KvVorl::kv_typedef, true);
        plainBase = Make<KvBase>(KvVorl::cBase, "plain");
        templ = Make<KvBase>(KvVorl::cBase, "templ");
        templ.SetBoolean(KvVorl::isTemplate, true);
        Make<KvEntity>(KvVorl::numberType, "num");
        fromTypedefTemplate = Make<KvBase>(KvVorl::cBase, "inheritsTypedef");
        // Has no typedef mark of its own and gets it through its template, so the filter for C
        // types accepts it.
        fromTypedefTemplate.SetTemplate(typedefBase);
        fromMarkedTemplate = Make<KvBase>(KvVorl::cBase, "inheritsMark");
        // Being a template isn't passed on: this one inherits from a marked entity, yet it is
        // expected among the instances and not among the templates.
        fromMarkedTemplate.SetTemplate(templ);
        markedFalse = Make<KvBase>(KvVorl::cBase, "markedFalse");
        // An explicit false counts like no mark at all, so this one stays an instance.
        markedFalse.SetBoolean(KvVorl::isTemplate, false);
        exactBase = Make<KvBase>(KvVorl::base, "b");
        Make<KvEntity>(KvVorl::raster, "r");
    }

    /// The names of the entities that the begin form and then the step form of one filter reach.
    template <class Step> Names_ Filtered(KvManager::OrderedIterator it, Step step) {
        Names_ names;
        // The step is a pointer to a member function and is called without arguments. It has to
        // belong to the same filter as the begin form that made the iterator, or the first entity
        // and the later ones would be chosen by different rules.
        for (; it != manager.OrderedEnd(); (it.*step)())
            names.push_back(it.Get().InstanceName().Str());
        return names;
    }
};

TEST_F(OrderedWalks, TheFiltersOfDatabaseOrder) {
    using It = KvManager::OrderedIterator;
    const Names_ mine = {"p",           "tag", "td", "plain", "templ", "num", "inheritsTypedef", "inheritsMark",
                         "markedFalse", "b",   "r"};
    Names_ all = Names(manager.OrderedBegin(), manager.OrderedEnd());
    // Guards the next line: with fewer names than expected, the subtraction would point before the
    // start of the list.
    ASSERT_GE(all.size(), mine.size());
    EXPECT_EQ(Names_(all.end() - static_cast<std::ptrdiff_t>(mine.size()), all.end()), mine)
        << "the order in which they were made, across kinds, after the predefined entities";

    // Types and instances don't cover everything between them: the raster r and the template templ
    // appear in neither list.
    EXPECT_EQ(Filtered(manager.OrderedBeginCType(), &It::NextCType),
              cTypes + Names_({"tag", "td", "num", "inheritsTypedef"}));
    EXPECT_EQ(Filtered(manager.OrderedBeginCInstance(), &It::NextCInstance),
              cInstances + Names_({"p", "plain", "inheritsMark", "markedFalse", "b"}));
    EXPECT_EQ(Filtered(manager.OrderedBeginTemplate(), &It::NextTemplate), templates + Names_({"templ"}));
    Names_ noTemplates = Filtered(manager.OrderedBeginNoTemplate(), &It::NextNoTemplate);
    // The extra one is templ, the only template that SetUp makes.
    EXPECT_EQ(noTemplates.size(), all.size() - templates.size() - 1);
    EXPECT_EQ(std::count(noTemplates.begin(), noTemplates.end(), "templ"), 0);

    Names_ exact;
    // The kind is given to the step too, since a plain Next would go on to the next entity of
    // whatever kind. Filtered can't be used here because it passes no argument.
    for (It it = manager.OrderedBegin(KvVorl::base); it != manager.OrderedEnd(); it.Next(KvVorl::base))
        exact.push_back(it.Get().InstanceName().Str());
    EXPECT_EQ(exact, (Names_{"b"})) << "exactly the kind: no tag, parameter or C base";
}

TEST_F(OrderedWalks, TheLastMatchStepsToTheEnd) {
    KvManager::OrderedIterator it = manager.OrderedBeginTemplate();
    ASSERT_TRUE(it != manager.OrderedEnd());
    // The step returns the iterator, so its result can be compared at once. One step is enough
    // because templ is the only match.
    EXPECT_TRUE(it.NextTemplate() == manager.OrderedEnd());
    // The loop has no test for the end and relies on SetUp having made "num".
    for (it = manager.OrderedBegin(KvVorl::numberType); it.Get().InstanceName() != S("num");)
        it.Next(KvVorl::numberType);
    // A step's filter doesn't depend on how the walk began: this one started among number types
    // and goes on among C types. After num only inheritsTypedef is left, so the second step
    // reaches the end.
    EXPECT_TRUE(it.NextCType().Get().InstanceName() == S("inheritsTypedef"));
    EXPECT_TRUE(it.NextCType() == manager.OrderedEnd());
}

TEST_F(OrderedWalks, RemovingWhatWasVisitedDisturbsNothingButRemovingTheCurrentOneThrows) {
    Names_ seen;
    for (auto it = manager.OrderedBeginCInstance(); it != manager.OrderedEnd();) {
        KvRoot visited = *it;
        // Moving on comes before the removal here as well. The second half of the test leaves out
        // that step and expects the exception.
        it.NextCInstance();
        seen.push_back(visited.InstanceName().Str());
        Remove(visited);
    }
    EXPECT_EQ(seen, cInstances + Names_({"p", "plain", "inheritsMark", "markedFalse", "b"}));
    auto it = manager.OrderedBeginCType();
    Remove(*it);
    EXPECT_THROW_PTR(it.NextCType(), JbDeletedObjectException);
}

// Uses the plain fixture, since the SetUp of the ordered one would already have added types,
// instances and a template.
TEST_F(Walks, TheCTypesOfTheEmptyProjectAreItsNumberTypes) {
    using It = KvManager::OrderedIterator;
    Names_ types;
    for (It it = manager.OrderedBeginCType(); it != manager.OrderedEnd(); it.NextCType())
        types.push_back(it.Get().InstanceName().Str());
    EXPECT_EQ(types, Names(manager.NumberTypeBegin(), manager.NumberTypeEnd()));
    EXPECT_TRUE(manager.OrderedBeginCInstance() == manager.OrderedEnd());
    EXPECT_TRUE(manager.OrderedBeginTemplate() == manager.OrderedEnd());
    EXPECT_TRUE(manager.OrderedBegin() != manager.OrderedEnd()) << "the predefined enumerators";
    // The new entity has nothing nested in it, so its own ordered walk is empty although the
    // project's is not.
    KvBase empty = Make<KvBase>(KvVorl::cBase, "e");
    EXPECT_TRUE(empty.OrderedBegin() == empty.OrderedEnd());
}

} // namespace
