#include "fixture.h"

#include <string>

using namespace ormtest;

namespace {

// Two schemas that share names in other roles: `shared` is an attribute of two unrelated kinds at other
// positions, `colour` an attribute in one and a kind in the other, `fresh` a name that only the second knows.
const char* const firstSchema = R"(version 4.1.0.0
kind base {
    shared      integer 0..1
    colour      text 0..1
}
kind derived : base {
    extra       real 0..1
}
kind other {
    first       integer 0..1
    shared      real 0..1
}
)";

const char* const secondSchema = R"(version 4.1.0.0
kind colour {
    fresh       integer 0..1
    shared      text 0..1
}
kind base : colour { }
)";

JbMetaEntityManager& Loaded(JbMetaEntityManager& schema, const char* text) {
    std::string error;
    EXPECT_TRUE(schema.Load(text, "@Schema.tfa", error)) << error;
    return schema;
}

} // namespace

TEST(SchemaLookups, EachSchemaFindsItsOwnKindsAndAttributesByName) {
    JbMetaEntityManager first, second;
    Loaded(first, firstSchema);
    Loaded(second, secondSchema);
    struct Case {
        const JbMetaEntityManager* schema;
        const char* kind;
        const char* attribute;
        const char* owner; // null: the kind has no such attribute
        std::uint32_t slot;
    };
    for (const Case& c : {Case{&first, "base", "shared", "base", 0}, Case{&first, "base", "colour", "base", 1},
                          Case{&first, "derived", "colour", "base", 1}, Case{&first, "derived", "extra", "derived", 2},
                          Case{&first, "other", "shared", "other", 1}, Case{&first, "other", "colour", nullptr, 0},
                          Case{&first, "base", "extra", nullptr, 0}, Case{&first, "base", "fresh", nullptr, 0},
                          Case{&first, "base", "base", nullptr, 0}, Case{&first, "base", "no word at all", nullptr, 0},
                          Case{&second, "colour", "fresh", "colour", 0}, Case{&second, "base", "shared", "colour", 1},
                          Case{&second, "base", "colour", nullptr, 0}, Case{&second, "base", "extra", nullptr, 0}}) {
        const JbMetaEntity* kind = c.schema->Find(S(c.kind));
        ASSERT_NE(kind, nullptr) << c.kind;
        EXPECT_EQ(kind->Name(), S(c.kind));
        const JbMetaAttribute* a = kind->Attribute(S(c.attribute));
        EXPECT_EQ(a != nullptr, c.owner != nullptr) << c.kind << "." << c.attribute;
        if (a && c.owner) {
            EXPECT_EQ(a->Name(), S(c.attribute));
            EXPECT_EQ(a->Owner()->Name(), S(c.owner)) << c.kind << "." << c.attribute;
            EXPECT_EQ(a->Slot(), c.slot) << c.kind << "." << c.attribute;
        }
    }
    EXPECT_EQ(first.Find(S("colour")), nullptr);
    EXPECT_EQ(first.Find(S("fresh")), nullptr);
    EXPECT_EQ(second.Find(S("derived")), nullptr);
    EXPECT_EQ(first.Find(JbSymbol()), nullptr);
    EXPECT_EQ(first.Find(S("@root")), nullptr);
    EXPECT_TRUE(first.Find(S("derived"))->IsKindOf(S("base")));
    EXPECT_FALSE(first.Find(S("base"))->IsKindOf(S("derived")));
    EXPECT_TRUE(second.Find(S("base"))->IsKindOf(S("colour")));
    EXPECT_FALSE(first.Find(S("base"))->IsKindOf(S("colour")));
    EXPECT_EQ(first.RootKind()->Attribute(S("shared")), nullptr);
}

// Every attribute of a kind stands at its slot, the ancestors' first, and is found by its name.
TEST(SchemaLookups, EveryAttributeStandsAtItsSlotInEveryKindThatHasIt) {
    for (const JbMetaEntityManager* schema :
         {&Loaded(*new JbMetaEntityManager, firstSchema), &Loaded(*new JbMetaEntityManager, schemaText)}) {
        for (const JbMetaEntity* kind : schema->Kinds()) {
            std::uint32_t slot = 0;
            for (auto a = kind->AttributeBegin(); a != kind->AttributeEnd(); ++a, ++slot) {
                EXPECT_EQ((*a)->Slot(), slot) << kind->Name().Str() << "." << (*a)->Name().Str();
                EXPECT_EQ(kind->Attribute((*a)->Name()), *a) << kind->Name().Str() << "." << (*a)->Name().Str();
            }
            if (const JbMetaEntity* parent = kind->Parent()) {
                for (auto a = parent->AttributeBegin(); a != parent->AttributeEnd(); ++a)
                    EXPECT_EQ(kind->AttributeBegin()[(*a)->Slot()], *a);
            }
        }
        delete schema;
    }
}

// A name of another space is another symbol, even where its text is that of a schema word: no number makes it one.
TEST(SchemaLookups, ANameOfAnotherSpaceIsNoWordOfTheSchema) {
    JbMetaEntityManager schema;
    Loaded(schema, firstSchema);
    JbSymbolSpace space;
    for (const char* text : {"base", "shared", "colour", "derived"}) {
        JbSymbol name = space.Intern(text);
        EXPECT_EQ(space.NumberWord(name), 0u) << text;
        EXPECT_EQ(JbSymbol::GlobalSpace().NumberWord(name), 0u) << text;
        EXPECT_EQ(name.Word(), 0u) << text;
        EXPECT_NE(S(text).Word(), 0u) << text;
        EXPECT_EQ(schema.Find(name), nullptr) << text;
        for (const JbMetaEntity* kind : schema.Kinds())
            EXPECT_EQ(kind->Attribute(name), nullptr) << text;
    }
}

// Two projects of different schemas open at once: each entity finds its attributes by its own kind, along a
// template chain of kinds whose attributes stand at other slots too, and in a kind of more attributes than the
// entity keeps bits for.
class TwoSchemas : public Project {
protected:
    std::string otherDir = temp.Path() + "/other";
    Database db, otherDb;

    void SetUp() override {
        Make("item T {\n    number = 1\n}\n");
        ASSERT_TRUE(db.Open(dir)) << db.recorder.All();
        std::string wide = "kind wide {\n";
        for (int i = 0; i < 70; ++i)
            wide += "    a" + std::to_string(i) + " integer 0..1\n";
        ASSERT_TRUE(JbFileSystem::MakeDirectory(otherDir));
        WriteFile(otherDir + "/@Schema.tfa",
                  "version 4.1.0.0\nkind item {\n    colour integer 0..1\n    number integer "
                  "0..1\n}\nkind entity {\n    number real 0..1\n    colour integer 0..1\n}\n" +
                      wide + "}\n");
        WriteFile(otherDir + "/@ProDat.tfa", "@unit A {\n}\n");
        WriteFile(otherDir + "/A.tfa", "item T {\n    number = 2\n}\n");
        ASSERT_TRUE(otherDb.Open(otherDir)) << otherDb.recorder.All();
    }
    static std::int32_t Long(const JbEntity& e, const char* name) {
        std::int32_t value = -1;
        JbConstAttributePtr a = e.ConstAttribute(S(name));
        return a && a->GetLong(0, value) ? value : -1;
    }
};

TEST_F(TwoSchemas, EachEntityFindsItsAttributesByItsOwnKind) {
    JbEntityPtr item = db.Top("item", "T"), otherItem = otherDb.Top("item", "T");
    EXPECT_EQ(Long(*item, "number"), 1);
    EXPECT_EQ(Long(*otherItem, "number"), 2);
    EXPECT_THROW_PTR(item->Attribute(S("colour")), JbSchemaException);
    otherItem->Attribute(S("colour"))->SetLong(0, 7);
    EXPECT_EQ(Long(*otherItem, "colour"), 7);
    EXPECT_EQ(item->ConstAttribute(S("colour")), nullptr);
    EXPECT_EQ(item->ConstAttribute(S("no word at all")), nullptr);
    EXPECT_EQ(item->ConstAttribute(JbSymbol()), nullptr);

    // In the other schema `entity` is no ancestor of `item`, and holds `number` and `colour` at other slots.
    JbEntityPtr e = otherDb.manager.AddEntity({S("entity"), S("E")});
    e->Attribute(S("colour"))->SetLong(0, 3);
    e->Attribute(S("number"))->SetDouble(0, 2.5);
    JbEntityPtr user = otherDb.manager.AddEntity({S("item"), S("U")});
    user->Base(e.get());
    EXPECT_EQ(Long(*user, "colour"), 3);
    EXPECT_EQ(Long(*user, "number"), -1); // the template's `number` holds a real
    user->Base(otherItem.get());
    EXPECT_EQ(Long(*user, "colour"), 7);
    EXPECT_EQ(Long(*user, "number"), 2);
}

TEST_F(TwoSchemas, AKindOfMoreAttributesThanBitsFindsEachOfThem) {
    JbEntityPtr w = otherDb.manager.AddEntity({S("wide"), S("W")});
    w->Attribute(S("a3"))->SetLong(0, 3);
    EXPECT_EQ(w->ConstOwnAttribute(S("a67")), nullptr);
    EXPECT_EQ(Long(*w, "a3"), 3);
    w->Attribute(S("a67"))->SetLong(0, 67);
    w->Attribute(S("a69"))->SetLong(0, 69);
    for (int i = 0; i < 70; ++i)
        EXPECT_EQ(Long(*w, ("a" + std::to_string(i)).c_str()), i == 3 || i == 67 || i == 69 ? i : -1) << i;
    EXPECT_TRUE(w->RemoveAttribute(S("a3")));
    EXPECT_EQ(Long(*w, "a67"), 67);
    EXPECT_EQ(w->ConstOwnAttribute(S("a3")), nullptr);
}
