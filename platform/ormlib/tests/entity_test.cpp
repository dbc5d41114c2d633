/*
 * Exercises the in-memory object database through its calls: attributes and their value lists,
 * templates, references and reverse references, children, undo and commit, and the text form. A
 * test opens a small project from disk, edits entities through counted pointers and checks the
 * result by looking things up again, comparing the written text or opening the saved directory
 * with a second database. Undo tests call EnableUndo first, then edit, then call Undo or a commit.
 * Raw addresses are compared where identity, not equality, is the rule.
 */
#include "fixture.h"

#include <algorithm>

using namespace ormtest;

namespace {

// Gives one entry for each reference value, so an entity that names the target twice would come
// twice. The undo test also compares the order of the walk.
std::vector<JbEntity*> Referrers(const JbEntity& target) {
    std::vector<JbEntity*> out;
    for (auto it = target.ReferenceBegin(); it != target.ReferenceEnd(); ++it)
        out.push_back(it.Entity());
    return out;
}

std::string Text(const JbEntity& e) {
    std::string out;
    e.Write2TOFA(out);
    return out;
}

} // namespace

// Starts each test with the same open database: group G holding items a and b, and item T whose
// only attribute is number = 1, all in unit A. Unit B is left empty.
class Entities : public Project {
protected:
    Database db;
    void SetUp() override {
        Make("group G {\n    item a {}\n    item b {}\n}\nitem T {\n    number = 1\n}\n");
        ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    }
    JbEntityPtr Add(const char* kind, const char* name) { return db.manager.AddEntity({S(kind), S(name)}); }
};

// Neither ConstAttribute nor Attribute with false as its second argument may make the missing
// attribute; both give null, and the count stays 1 for the number read from the file.
TEST_F(Entities, ReadingNeverWrites) {
    JbEntityPtr t = db.Top("item", "T");
    EXPECT_FALSE(t->ConstAttribute(S("names")));
    EXPECT_FALSE(t->Attribute(S("names"), false));
    EXPECT_EQ(t->AttributeCount(), 1u);
    JbFileSystem::ResetCheckpoints();
    EXPECT_TRUE(db.Save());
    EXPECT_EQ(JbFileSystem::CheckpointsPassed(), 0u);
}

TEST_F(Entities, AnEmptyOwnAttributeHidesTheTemplates) {
    JbEntityPtr user = Add("item", "U");
    user->Base(db.Top("item", "T").get());
    std::int32_t v = 0;
    EXPECT_TRUE(user->ConstAttribute(S("number"))->GetLong(0, v));
    // U had no number, so the read above fell through to its template T and found 1. Making the
    // attribute without a value is enough to end that: the lookup stops at the empty one until it
    // is removed.
    user->Attribute(S("number"));
    EXPECT_TRUE(user->ConstAttribute(S("number"))->Empty());
    EXPECT_TRUE(user->RemoveAttribute(S("number")));
    EXPECT_TRUE(user->ConstAttribute(S("number"))->GetLong(0, v));
    EXPECT_THROW_PTR(db.Top("item", "T")->Base(user.get()), JbSchemaException);
}

// The lookup by name must see an own attribute however it came (read from the file, made, brought back by
// undo) and stop seeing it once it is removed.
TEST_F(Entities, ALookupByNameSeesEveryOwnAttributeHoweverItCame) {
    const char* const names[] = {"description", "comments", "number", "limits", "names", "type", "members", "values"};
    JbEntityPtr t = db.Top("item", "T");
    EXPECT_TRUE(t->ConstOwnAttribute(S("number"))) << "read from the file";
    for (const char* name : names) {
        t->Attribute(S(name));
        EXPECT_TRUE(t->ConstOwnAttribute(S(name))) << name << " made";
    }
    // Recording starts only now, so Undo goes back to the state with all eight attributes and not
    // to the one read from the file.
    t->EnableUndo();
    for (const char* name : names) {
        EXPECT_TRUE(t->RemoveAttribute(S(name)));
        EXPECT_FALSE(t->ConstOwnAttribute(S(name))) << name << " removed";
    }
    t->Undo();
    for (const char* name : names)
        EXPECT_TRUE(t->ConstOwnAttribute(S(name))) << name << " restored";
}

// An attribute read from a file or made later stays where it is: the values that name it as their holder (an
// embedded entity, a reference walked from its target) still do so after others come, go and come back by undo.
class AttributePlaces : public Project {};

TEST_F(AttributePlaces, AnAttributeStaysWhereItIsWhileOthersComeAndGo) {
    Make("item T {\n    number = 1\n    comments = mlString {\n        value = \"c\"\n    }\n    members = &item:U\n}\n"
         "item U {\n}\n");
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    JbEntityPtr t = db.Top("item", "T"), u = db.Top("item", "U");
    // Plain addresses, taken once and used to the end: if an attribute were moved, the comparisons
    // would fail and the reads through these pointers would dangle.
    const JbAttribute* number = t->ConstOwnAttribute(S("number")).get();
    const JbAttribute* comments = t->ConstOwnAttribute(S("comments")).get();
    const JbAttribute* members = t->ConstOwnAttribute(S("members")).get();
    // Looks from both sides: by name from the entity, and back from the values, where the embedded
    // entity names comments as its holder and the reverse reference of U names members.
    auto holdersAreKept = [&](const char* when) {
        EXPECT_EQ(t->ConstOwnAttribute(S("number")).get(), number) << when;
        EXPECT_EQ(t->ConstOwnAttribute(S("comments")).get(), comments) << when;
        EXPECT_EQ(comments->EntityAt(0)->AttributeParent(), comments) << when;
        ASSERT_NE(u->ReferenceBegin(), u->ReferenceEnd()) << when;
        EXPECT_EQ(u->ReferenceBegin().Attribute(), members) << when;
        std::int32_t v = 0;
        EXPECT_TRUE(number->GetLong(0, v) && v == 1) << when;
    };
    holdersAreKept("read");
    std::string before;
    t->Write2TOFA(before);

    for (const char* name : {"description", "limits", "names", "type", "values"})
        t->Attribute(S(name));
    holdersAreKept("others made");
    EXPECT_EQ(t->AttributeCount(), 8u);

    // A removed attribute stays alive but detached while a new one of the same name takes its
    // part: 8 less 2 plus 1 is 7. Undo must drop the new number with its 5 and put the old one
    // back at its old address with its 1.
    t->EnableUndo();
    ASSERT_TRUE(t->RemoveAttribute(S("number")));
    ASSERT_TRUE(t->RemoveAttribute(S("description")));
    t->Attribute(S("number"))->SetLong(0, 5);
    EXPECT_TRUE(number->IsDetached());
    EXPECT_EQ(t->AttributeCount(), 7u);
    t->Undo();
    holdersAreKept("brought back");
    EXPECT_FALSE(number->IsDetached());
    // number and description return to their old places, number first and description right after
    // the three attributes from the file, not to the end where the ones made later went.
    std::vector<JbSymbol> order;
    for (auto a = t->AttributeBegin(); a != t->AttributeEnd(); ++a)
        order.push_back((*a)->Name());
    EXPECT_EQ(order, (std::vector<JbSymbol>{S("number"), S("comments"), S("members"), S("description"), S("limits"),
                                            S("names"), S("type"), S("values")}));
    for (const char* name : {"description", "limits", "names", "type", "values"})
        t->RemoveAttribute(S(name));
    std::string after;
    t->Write2TOFA(after);
    EXPECT_EQ(after, before);
}

// An attribute finds its entity through the block it lies in: one read alone, several read together, those
// made later in blocks of their own, and those of an embedded entity.
TEST_F(AttributePlaces, EveryAttributeNamesItsEntityHoweverItCame) {
    Make("item T {\n    number = 1\n}\nitem U {\n    number = 2\n    names = [\n        \"a\"\n        \"b\"\n    ]\n"
         "    comments = mlString {\n        value = \"c\"\n    }\n    members = &item:T\n}\n");
    Database db;
    ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
    JbEntityPtr t = db.Top("item", "T"), u = db.Top("item", "U");
    JbEntityPtr comment = u->ConstOwnAttribute(S("comments"))->GetEntity(0);
    auto everyOneNamesItsEntity = [&](const char* when) {
        for (const JbEntityPtr& e : {t, u, comment}) {
            for (auto a = e->AttributeBegin(); a != e->AttributeEnd(); ++a) {
                EXPECT_EQ((*a)->Parent(), e.get()) << when << ": " << (*a)->Name().Str();
                EXPECT_EQ(JbConstAttributePtr(*a).Owner().get(), e.get()) << when;
            }
        }
        ASSERT_NE(t->ReferenceBegin(), t->ReferenceEnd()) << when;
        EXPECT_EQ(t->ReferenceBegin().Entity(), u.get()) << when;
    };
    everyOneNamesItsEntity("read");
    EXPECT_EQ(t->AttributeCount(), 1u);
    EXPECT_EQ(u->AttributeCount(), 4u);
    EXPECT_EQ(comment->AttributeCount(), 1u);

    for (const char* name : {"description", "limits", "names", "type", "values"}) {
        t->Attribute(S(name));
        everyOneNamesItsEntity(name);
    }
    // names was read from the file, so just four are new here: 4 and 4 make the 8 expected below.
    for (const char* name : {"description", "limits", "type", "values"})
        u->Attribute(S(name));
    comment->Attribute(S("description"))->SetString(0, "d");
    everyOneNamesItsEntity("made");
    EXPECT_EQ(t->AttributeCount(), 6u);
    EXPECT_EQ(u->AttributeCount(), 8u);
    EXPECT_EQ(comment->AttributeCount(), 2u);
}

// The room of a list grows in steps; whatever its length, every value stays in its place, and from 32 values on
// an index finds the referenced entities by key, after appends, insertions and removals alike.
TEST_F(Entities, AListKeepsItsValuesInOrderAsItGrows) {
    JbAttributePtr members = Add("group", "List")->Attribute(S("members"));
    JbAttributePtr names = db.Top("item", "T")->Attribute(S("names"));
    std::vector<JbEntityPtr> items;
    // Compares both lists with items, leaving out the first from entries: with from = 1, items[1]
    // must stand at position 0. Each entity is looked for by position and by key.
    auto inOrder = [&](std::size_t from) {
        ASSERT_EQ(members->Size(), items.size() - from);
        for (std::size_t i = from; i < items.size(); ++i) {
            auto at = static_cast<std::uint32_t>(i - from);
            ASSERT_EQ(members->EntityAt(at), items[i].get()) << items.size() << " at " << at;
            ASSERT_EQ(members->Entity(items[i]->Key()), items[i].get()) << items.size() << " at " << at;
            ASSERT_EQ(names->StringAt(at), items[i]->Name().Str()) << items.size() << " at " << at;
        }
    };
    // The check runs after each append, so the lengths on both sides of 32, where the index sets
    // in, are covered.
    for (int i = 0; i < 300; ++i) {
        items.push_back(Add("item", ("m" + std::to_string(i)).c_str()));
        members->AddEntity(JbAttribute::append, items.back().get());
        names->AddString(JbAttribute::append, items.back()->Name().Text());
        inOrder(0);
    }
    // Inserting at the front moves all 300 earlier values up by one, m0 from 0 to 1 and m299 from
    // 299 to 300; an index still holding the old positions would now find the wrong entity.
    items.insert(items.begin(), Add("item", "first"));
    members->AddEntity(0, items.front().get());
    names->AddString(0, "first");
    inOrder(0);
    ASSERT_TRUE(members->Remove(0));
    ASSERT_TRUE(names->Remove(0));
    inOrder(1);
    EXPECT_EQ(members->Entity({S("item"), S("first")}), nullptr);
    EXPECT_EQ(members->Entity({S("item"), S("m299")}), items.back().get());
}

// Derivation counts upwards only: special derives from group, so a group is no special. An unknown
// kind name answers false instead of throwing, and the manager answers false to both names asked
// of it.
TEST_F(Entities, AKindIsItselfAndWhatItDerivesFromAndNothingElse) {
    JbEntityPtr item = db.Top("item", "T");
    JbEntityPtr group = db.Top("group", "G");
    struct Case {
        const JbEntity* entity;
        const char* kind;
        bool is;
    };
    for (const Case& c :
         {Case{item.get(), "item", true}, Case{item.get(), "entity", true}, Case{item.get(), "root", true},
          Case{item.get(), "group", false}, Case{group.get(), "special", false},
          Case{item.get(), "no such kind", false}, Case{&db.manager, "@root", false}, Case{&db.manager, "root", false}})
        EXPECT_EQ(c.entity->IsKindOf(S(c.kind)), c.is) << c.entity->Kind().Str() << " as " << c.kind;
}

TEST_F(Entities, TemplateCyclesOfAnyLengthAreRefused) {
    JbEntityPtr a = Add("item", "A"), b = Add("item", "B"), c = Add("item", "C");
    EXPECT_THROW_PTR(a->Base(a.get()), JbSchemaException);
    b->Base(a.get());
    c->Base(b.get());
    // c leads to b and b to a, so a on c would close a ring of three, and b on c one of two. A
    // refused call must leave the template as it was: none for a, and a for b.
    EXPECT_THROW_PTR(a->Base(c.get()), JbSchemaException);
    EXPECT_THROW_PTR(b->Base(c.get()), JbSchemaException);
    EXPECT_EQ(a->Base(), nullptr);
    EXPECT_EQ(b->Base(), a.get());
    // Once free of its users again, an entity may take a former user as its template.
    c->Base(nullptr);
    b->Base(nullptr);
    a->Base(c.get());
    EXPECT_EQ(a->Base(), c.get());
    EXPECT_THROW_PTR(c->Base(a.get()), JbSchemaException);
}

TEST_F(Entities, WritesCheckTheSchema) {
    JbEntityPtr t = db.Top("item", "T");
    try {
        t->Attribute(S("colour"));
        FAIL() << "an attribute the kind lacks";
    } catch (JbSchemaException* e) {
        JbExceptionHolder hold(e);
    }
    try {
        t->Attribute(S("number"))->SetDouble(0, 1.5);
        FAIL() << "a value of the wrong type";
    } catch (JbSchemaException* e) {
        JbExceptionHolder hold(e);
    }
    // The kinds of referenced entities are the checks' business, not the database's.
    t->Attribute(S("type"))->SetEntity(0, db.Top("group", "G").get());
    EXPECT_EQ(t->ConstAttribute(S("type"))->Size(), 1u);
}

TEST_F(Entities, PositionsFollowTheListRules) {
    JbAttributePtr names = db.Top("item", "T")->Attribute(S("names"));
    names->SetString(0, "b"); // setting at the end adds
    names->AddString(7, "c"); // inserting beyond the end appends
    names->AddString(0, "a");
    names->AddString(JbAttribute::append, "d");
    // Before this the list is a b c d. The target position comes first: the value at 3 goes to 0
    // and the rest move up, giving d a b c.
    EXPECT_TRUE(names->Move(0, 3));
    std::vector<std::string> got;
    for (std::uint32_t i = 0; i < names->Size(); ++i)
        got.emplace_back(names->StringAt(i));
    EXPECT_EQ(got, (std::vector<std::string>{"d", "a", "b", "c"}));
    // With four values the last position is 3. Remove and Move refuse 4 with false, where
    // AddString takes a position beyond the end as an append.
    EXPECT_FALSE(names->Remove(4));
    EXPECT_FALSE(names->Move(4, 0));
}

TEST_F(Entities, ReorderPutsEveryValueAtItsNewPlaceAndUndoRestoresTheOld) {
    JbEntityPtr t = db.Top("item", "T");
    for (const char* n : {"a", "b", "c", "d"})
        t->Attribute(S("names"))->AddString(JbAttribute::append, n);
    auto read = [&] {
        JbConstAttributePtr names = t->ConstAttribute(S("names"));
        std::vector<std::string> got;
        for (std::uint32_t i = 0; i < names->Size(); ++i)
            got.emplace_back(names->StringAt(i));
        return got;
    };
    JbAttributePtr names = t->Attribute(S("names"));
    // None of the three is a permutation of 0 to 3. Each is refused as a whole: the list must
    // still be a b c d after them.
    EXPECT_FALSE(names->Reorder({0, 1, 2})) << "too short";
    EXPECT_FALSE(names->Reorder({0, 1, 1, 3})) << "a position twice";
    EXPECT_FALSE(names->Reorder({0, 1, 2, 4})) << "beyond the end";
    EXPECT_EQ(read(), (std::vector<std::string>{"a", "b", "c", "d"}));
    t->EnableUndo();
    // Entry i names the old position whose value goes to place i: {3, 0, 2, 1} takes d, a, c, b
    // out of a b c d.
    EXPECT_TRUE(names->Reorder({3, 0, 2, 1}));
    EXPECT_EQ(read(), (std::vector<std::string>{"d", "a", "c", "b"}));
    t->Undo();
    EXPECT_EQ(read(), (std::vector<std::string>{"a", "b", "c", "d"}));
}

// The two walks differ in order. Children are added as s, h, c after a and b from the file; the
// stored order keeps that, while the grouped walk puts the items first, then the group, then the
// special.
TEST_F(Entities, ChildrenAreGroupedByKindAndKeptInStoredOrder) {
    JbEntityPtr g = db.Top("group", "G");
    g->AddEntity({S("special"), S("s")});
    g->AddEntity({S("group"), S("h")});
    g->AddEntity({S("item"), S("c")});
    std::vector<std::string> grouped, stored, derived;
    for (auto it = g->EntityBegin(); it != g->EntityEnd(); ++it)
        grouped.push_back((*it)->Name().Str());
    for (auto it = g->EntityOrderedBegin(); it != g->EntityOrderedEnd(); ++it)
        stored.push_back((*it)->Name().Str());
    // Instances of group and of the kinds derived from it lie next to each other in the grouped
    // walk, so the loop may stop at the first entity of another kind.
    for (auto it = g->FirstInstanceDerivedFrom(S("group")); it != g->EntityEnd() && it->IsKindOf(S("group")); ++it)
        derived.push_back((*it)->Name().Str());
    EXPECT_EQ(grouped, (std::vector<std::string>{"a", "b", "c", "h", "s"}));
    EXPECT_EQ(stored, (std::vector<std::string>{"a", "b", "s", "h", "c"}));
    EXPECT_EQ(derived, (std::vector<std::string>{"h", "s"}));
    EXPECT_EQ((*g->EntityBegin(S("special")))->Name(), S("s"));
    // Removing the entity just visited does not disturb the walk.
    std::vector<std::string> seen;
    for (auto it = g->EntityBegin(); it != g->EntityEnd();) {
        JbEntity* e = *it;
        // The iterator steps on before its entity is removed, and the name is read before that
        // too, since the plain pointer does not keep the entity alive.
        ++it;
        seen.push_back(e->Name().Str());
        EXPECT_TRUE(g->RemoveEntity(e->Key()));
    }
    EXPECT_EQ(seen, grouped);
    EXPECT_EQ(g->EntitySize(), 0u);
}

// A reference taken away under a walk is freed only once no walk could stand on it; an iterator that was never
// placed must not count as one walk fewer.
TEST_F(Entities, AReferenceWalkSurvivesAnIdleIteratorAndTheRemovalOfItsReference) {
    JbEntityPtr g = db.Top("group", "G");
    JbEntityPtr a = g->Entity({S("item"), S("a")});
    JbEntityPtr b = g->Entity({S("item"), S("b")});
    JbEntityPtr t = db.Top("item", "T");
    t->Attribute(S("type"))->SetEntity(0, a.get());
    b->Attribute(S("type"))->SetEntity(0, a.get());
    auto it = a->ReferenceBegin();
    ASSERT_NE(it, a->ReferenceEnd());
    // Noted now, because the walk may come first to either of the two referrers; the check after
    // the removal expects the other one.
    JbEntity* first = it.Entity();
    {
        JbEntity::ReferenceIterator idle;
        EXPECT_EQ(idle, a->ReferenceEnd());
    }
    // Removes the very reference the walk stands on; the next step must still find its way to the
    // following one.
    ASSERT_TRUE(it.Attribute()->Remove(0));
    ++it;
    ASSERT_NE(it, a->ReferenceEnd());
    EXPECT_EQ(it.Entity(), first == t.get() ? b.get() : t.get());
    ++it;
    EXPECT_EQ(it, a->ReferenceEnd());
    EXPECT_EQ(Referrers(*a).size(), 1u);
}

TEST_F(Entities, ARemovedEntityKeepsItsNameForItsReferrers) {
    JbEntityPtr g = db.Top("group", "G");
    JbEntityPtr a = g->Entity({S("item"), S("a")});
    JbEntityPtr t = db.Top("item", "T");
    t->Attribute(S("type"))->SetEntity(0, a.get());
    ASSERT_TRUE(g->RemoveEntity(a->Key()));
    EXPECT_TRUE(a->IsDeleted());
    EXPECT_EQ(a->Name(), S("a"));
    EXPECT_EQ(a->Parent(), g.get());
    EXPECT_THROW_PTR(a->ConstAttribute(S("number")), JbDeletedObjectException);
    EXPECT_EQ(Text(*t), "item T {\n    number = 1\n    type = &group:G/item:a\n}\n");
    ASSERT_TRUE(db.Save());
    Database again;
    ASSERT_TRUE(again.Open(dir)) << again.recorder.All();
    // The file of T names an item that no file defines, so loading gives the reference an
    // undefined entity as its target. The lookup among the children of G does not show it.
    JbEntityPtr target = again.Top("item", "T")->ConstAttribute(S("type"))->GetEntity(0);
    EXPECT_TRUE(target->IsUndefined());
    EXPECT_FALSE(again.Top("group", "G")->Entity({S("item"), S("a")}));
    // Defining it again gives the referrer its target.
    JbEntityPtr defined = again.Top("group", "G")->AddEntity({S("item"), S("a")});
    EXPECT_EQ(defined, target);
    EXPECT_FALSE(defined->IsUndefined());
}

TEST_F(Entities, AnEmbeddedEntityHeldBeyondItsOwnerIsSafelyGone) {
    JbEntityPtr comment;
    {
        JbEntityPtr owner = Add("item", "Owner");
        // The name in the key is an empty symbol. The pointer to the embedded entity then outlives
        // both the removal and the test's own pointer to the owner, which goes at the end of the
        // block.
        comment = owner->Attribute(S("comments"))->AddEmbedded(JbAttribute::append, {S("mlString"), JbSymbol()});
        ASSERT_TRUE(db.manager.RemoveEntity(owner->Key()));
    }
    // What leads out of the entity gives null instead of a pointer to something freed, the kind is
    // still known, and reading an attribute throws.
    EXPECT_TRUE(comment->IsDeleted());
    EXPECT_EQ(comment->Kind(), S("mlString"));
    EXPECT_EQ(comment->GetManager(), nullptr);
    EXPECT_EQ(comment->Parent(), nullptr);
    EXPECT_EQ(comment->DefaultUnit(), nullptr);
    EXPECT_THROW_PTR(comment->ConstAttribute(S("value")), JbDeletedObjectException);
}

// Long lists are looked up through an index by key, which must follow a renaming of the entities listed.
TEST_F(Entities, ALongReferenceListFindsItsMembersByTheirNamesOfNow) {
    JbAttributePtr members = Add("group", "List")->Attribute(S("members"));
    std::vector<JbEntityPtr> items;
    for (int i = 0; i < 40; ++i) {
        items.push_back(Add("item", ("m" + std::to_string(i)).c_str()));
        members->AddEntity(JbAttribute::append, items.back().get());
    }
    // 40 entries are more than the 32 from which a list is indexed. Looking up before the renaming
    // matters: an index built by then has to follow the change instead of being built fresh
    // afterwards.
    ASSERT_EQ(members->Entity({S("item"), S("m7")}), items[7].get());
    ASSERT_TRUE(items[7]->Rename(S("renamed")));
    EXPECT_EQ(members->Entity({S("item"), S("renamed")}), items[7].get());
    EXPECT_EQ(members->Entity({S("item"), S("m7")}), nullptr);
    // The same after undo gives the old name back.
    items[8]->EnableUndo();
    ASSERT_TRUE(items[8]->Rename(S("other")));
    EXPECT_EQ(members->Entity({S("item"), S("other")}), items[8].get());
    items[8]->Undo();
    EXPECT_EQ(members->Entity({S("item"), S("m8")}), items[8].get());
    EXPECT_EQ(members->Entity({S("item"), S("other")}), nullptr);
}

TEST_F(Entities, UndoRestoresValuesOrderNameTemplateAndReverseReferences) {
    JbEntityPtr t = db.Top("item", "T");
    JbEntityPtr g = db.Top("group", "G");
    JbEntityPtr r1 = Add("item", "R1"), r2 = Add("item", "R2"), r3 = Add("item", "R3");
    for (const JbEntityPtr& r : {r1, r2, r3})
        r->Attribute(S("type"))->SetEntity(0, t.get());
    t->Attribute(S("comments"))
        ->AddEmbedded(JbAttribute::append, {S("mlString"), JbSymbol()})
        ->Attribute(S("value"))
        ->SetString(0, "kept");
    std::string before = Text(*r2) + Text(*t);

    r2->EnableUndo();
    r2->Attribute(S("type"))->RemoveAll();
    r2->Attribute(S("names"))->AddString(0, "new");
    r2->Base(g.get());
    EXPECT_TRUE(r2->Rename(S("R2b")));
    EXPECT_EQ(Referrers(*t), (std::vector<JbEntity*>{r1.get(), r3.get()}));
    r2->Undo();
    // r2 has to return to its place between r1 and r3; being appended as a new referrer would give
    // r1, r3, r2.
    EXPECT_EQ(Referrers(*t), (std::vector<JbEntity*>{r1.get(), r2.get(), r3.get()}));
    EXPECT_EQ(r2->Name(), S("R2"));
    EXPECT_EQ(db.Top("item", "R2"), r2);

    // Recording is switched on for T alone, yet the change inside its embedded entity has to be
    // undone with it.
    t->EnableUndo();
    JbAttributePtr comments = t->Attribute(S("comments"));
    // Holding the entity across RemoveAll lets the last check compare addresses: undo must bring
    // back this object and not an equal one.
    JbEntityPtr kept = comments->GetEntity(0);
    comments->EntityAt(0)->Attribute(S("value"))->SetString(0, "changed");
    comments->RemoveAll();
    t->Undo();
    EXPECT_EQ(Text(*r2) + Text(*t), before);
    EXPECT_EQ(t->ConstAttribute(S("comments"))->EntityAt(0), kept.get());

    t->EnableUndo();
    t->Attribute(S("number"))->SetLong(0, 9);
    t->Commit();
    std::int32_t v = 0;
    t->ConstAttribute(S("number"))->GetLong(0, v);
    EXPECT_EQ(v, 9);
}

// A unit file holds no children inside an embedded entity: one made there would be saved into a file that no
// longer opens.
TEST_F(Entities, AnEmbeddedEntityTakesNoChildren) {
    JbEntityPtr t = db.Top("item", "T");
    JbEntityPtr comment = t->Attribute(S("comments"))->AddEmbedded(JbAttribute::append, {S("mlString"), JbSymbol()});
    EXPECT_FALSE(comment->AddEntity({S("item"), S("x")}));
    EXPECT_EQ(comment->EntitySize(), 0u);
    EXPECT_EQ(comment->EntityBegin(), comment->EntityEnd());
    EXPECT_EQ(comment->ReferenceBegin(), comment->ReferenceEnd());
    ASSERT_TRUE(db.Save());
    Database again;
    ASSERT_TRUE(again.Open(dir)) << again.recorder.All();
    EXPECT_EQ(again.Top("item", "T")->ConstAttribute(S("comments"))->Size(), 1u);
}

// A pointer to an attribute holds its entity, not the attribute: once the entity is removed, the attribute is
// detached and empty, not gone.
TEST_F(Entities, AnAttributeHeldBeyondTheRemovalOfItsEntityIsDetachedAndEmpty) {
    JbConstAttributePtr number = db.Top("item", "T")->ConstOwnAttribute(S("number"));
    ASSERT_TRUE(number);
    ASSERT_TRUE(db.manager.RemoveEntity({S("item"), S("T")}));
    EXPECT_TRUE(number->IsDetached());
    EXPECT_EQ(number->Size(), 0u);
    std::int32_t v = 0;
    EXPECT_FALSE(number->GetLong(0, v));
}

TEST_F(Entities, ACommittedAttributeSurvivesUndoEvenWhenItWasMadeWhileRecording) {
    JbEntityPtr t = db.Top("item", "T");
    t->Attribute(S("names"))->AddString(0, "old");
    t->EnableUndo();
    t->Attribute(S("names"))->AddString(1, "kept");
    t->Attribute(S("limits"))->AddDouble(0, 2.5);
    t->Attribute(S("description"))->SetString(0, "dropped");
    // The commits have to come before Undo, which then spares these two attributes, although
    // limits was made during the recording, and drops description.
    t->CommitAttribute(S("names"));
    t->CommitAttribute(S("limits"));
    t->Undo();
    std::string second;
    ASSERT_TRUE(t->ConstAttribute(S("names")));
    EXPECT_TRUE(t->ConstAttribute(S("names"))->GetString(1, second));
    EXPECT_EQ(second, "kept");
    double limit = 0;
    ASSERT_TRUE(t->ConstAttribute(S("limits"))) << "made while recording, then committed";
    EXPECT_TRUE(t->ConstAttribute(S("limits"))->GetDouble(0, limit));
    EXPECT_EQ(limit, 2.5);
    EXPECT_FALSE(t->ConstAttribute(S("description"))) << "not committed";
}

TEST_F(Entities, CommitAsCopiesDeeplyAndRestoresTheSource) {
    JbEntityPtr g = db.Top("group", "G");
    JbEntityPtr a = g->Entity({S("item"), S("a")});
    JbEntityPtr outside = db.Top("item", "T");
    // References from a to b and from G to a stay inside the group, while the one from G to T
    // leaves it; the copy has to treat them differently.
    a->Attribute(S("type"))->SetEntity(0, g->Entity({S("item"), S("b")}).get());
    g->Attribute(S("members"))->AddEntity(0, a.get());
    g->Attribute(S("members"))->AddEntity(1, outside.get());
    g->EnableUndo();
    g->Attribute(S("number"))->SetLong(0, 5);
    // A refusal must not end the recording: the next call still carries the 5 over to the copy.
    EXPECT_FALSE(g->CommitAs(S("G"))) << "the name is taken";
    ASSERT_TRUE(g->CommitAs(S("Copy")));
    JbEntityPtr copy = db.Top("group", "Copy");
    ASSERT_TRUE(copy);
    // The source goes back to its state at EnableUndo, where it had no number; the change lives on
    // in the copy alone.
    EXPECT_FALSE(g->ConstAttribute(S("number")));
    // References within the group now lead to the copy's own children, as group:Copy/item:a shows,
    // and the one to T still leads to T.
    EXPECT_EQ(Text(*copy), "group Copy {\n    members = &group:Copy/item:a, &item:T\n    number = 5\n"
                           "    item a {\n        type = &group:Copy/item:b\n    }\n    item b {}\n}\n");
    EXPECT_EQ(copy->DefaultUnit(), g->DefaultUnit());
}

TEST_F(Entities, TheTextFormOfAnEntityAloneAndOfOneAttribute) {
    JbEntityPtr g = db.Top("group", "G");
    g->Attribute(S("names"))->AddString(0, "x");
    std::string own, line;
    g->QuickWrite2TOFA(own);
    EXPECT_EQ(own, "group G {\n    names = \"x\"\n}\n") << "without its children";
    // The second argument is the indentation in spaces, here 2. A single value is written without
    // the brackets of a list.
    g->ConstAttribute(S("names"))->Write2TOFA(line, 2);
    EXPECT_EQ(line, "  names = \"x\"\n");
}
