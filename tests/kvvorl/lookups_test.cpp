/*
 * Checks how a manager finds entities by kind and name, follows a unit to the unit that updates
 * it, and reads notification strings back into entities and navigators. The Lookups tests make
 * their entities in the fixture's project and then ask for them, while UpdateChain first writes
 * the project's description as text, since the link between units comes from there.
 * ParseNotification builds a struct type with an array member and an instance of it, lets a handle
 * or navigator name a place in them, and parses that text again. Lookups with an out parameter are
 * judged by their answer and by what the parameter holds.
 */
#include "kvbase/fixture.h"
#include "support/project.h"
#include "vorl/navigator.h"
#include "vorl/project.h"

using namespace vorltest;

using Lookups = ProjectTest;

TEST_F(Lookups, ADefinitionNeedsBothKindAndName) {
    KvEntity p = Make<KvEntity>(KvVorl::parameter, "p");
    KvRoot out;
    // One half of the key matches in each of these two lookups: the right kind with the wrong
    // name, then the right name with the wrong kind. out is still invalid after both, so a miss
    // does not write to it.
    EXPECT_FALSE(manager.GetDefinition(out, KvVorl::parameter, S("q")));
    EXPECT_FALSE(manager.GetDefinition(out, KvVorl::online, S("p")));
    EXPECT_FALSE(out.IsValid()) << "unchanged";
    ASSERT_TRUE(manager.GetDefinition(out, KvVorl::parameter, S("p")));
    EXPECT_EQ(out, p);
    EXPECT_EQ(manager.GetEntityPtr().get(), &manager.GetJbManager());
    EXPECT_EQ(p.GetEntityPtr()->Parent(), manager.GetEntityPtr().get()) << "top-level entities hang at the root";
}

TEST_F(Lookups, TheSingletonsHaveTheEmptyName) {
    JbEntityManager& db = manager.GetJbManager();
    // Whatever the project holds under the two singleton keys is taken out first, so the misses
    // below cannot be hidden by an entity that the fixture's project came with.
    db.RemoveEntity({KvVorl::projectInfo, KvVorl::empty});
    db.RemoveEntity({KvVorl::projectSettings, KvVorl::empty});
    KvProjectInfo info;
    KvProjectSettings settings;
    Make<KvEntity>(KvVorl::projectSettings, "named");
    EXPECT_FALSE(manager.GetProjectInfo(info));
    EXPECT_FALSE(manager.GetProjectSettings(settings)) << "only the one of empty name counts";
    EXPECT_FALSE(settings.IsValid());

    KvEntity madeInfo = Make<KvEntity>(KvVorl::projectInfo, "");
    KvEntity madeSettings = Make<KvEntity>(KvVorl::projectSettings, "");
    ASSERT_TRUE(manager.GetProjectInfo(info));
    ASSERT_TRUE(manager.GetProjectSettings(settings));
    EXPECT_EQ(info, madeInfo);
    EXPECT_EQ(settings, madeSettings);
}

TEST_F(Lookups, TheCLanguageNameSpaceInItsOrder) {
    Make<KvEntity>(KvVorl::cDefine, "x");
    KvBase out;
    EXPECT_FALSE(manager.IsDefinitionAlreadyInCNameSpace(out, S("x"))) << "defines are not in it";
    EXPECT_FALSE(out.IsValid());
    KvEntity online = Make<KvEntity>(KvVorl::online, "x");
    ASSERT_TRUE(manager.IsDefinitionAlreadyInCNameSpace(out, S("x")));
    EXPECT_EQ(out, online);
    // Added after the online of the same name, the parameter still comes back: the order goes by
    // kind and not by age.
    KvEntity parameter = Make<KvEntity>(KvVorl::parameter, "x");
    ASSERT_TRUE(manager.IsDefinitionAlreadyInCNameSpace(out, S("x")));
    EXPECT_EQ(out, parameter) << "a parameter comes before an online";
    KvEntity pointer = Make<KvEntity>(KvVorl::cPointer, "y");
    ASSERT_TRUE(manager.IsDefinitionAlreadyInCNameSpace(out, S("y")));
    EXPECT_EQ(out, pointer);
}

TEST_F(Lookups, ConfigurationUnitsAreFoundIgnoringCase) {
    KvEntity first = Make<KvEntity>(KvVorl::configurationUnit, "Main");
    // Asking for "MAIN" gives the unit "Main" as well: an exact spelling later in the order is not
    // preferred. The parameter "main" is there to show that other kinds do not count.
    KvEntity second = Make<KvEntity>(KvVorl::configurationUnit, "MAIN");
    Make<KvEntity>(KvVorl::parameter, "main");
    for (const char* asked : {"main", "Main", "MAIN", "mAiN"}) {
        EXPECT_EQ(manager.GetConfUnit(S(asked), false), first) << asked << ": the first in order wins";
        EXPECT_TRUE(manager.HasConfUnit(S(asked))) << asked;
    }
    EXPECT_FALSE(manager.GetConfUnit(S("Mains"), false).IsValid());
    EXPECT_FALSE(manager.HasConfUnit(S("Mai")));
    EXPECT_EQ(manager.GetConfUnit(S("main"), true), first) << "a unit without update unit is the end of its chain";
    EXPECT_FALSE(manager.HasConfUnit(S("m\xc3\xa4in"))) << "only ASCII letters fold";
}

// A project whose unit A is updated by A2, and whose mirror of A2 is named in other case.
class UpdateChain : public ::testing::Test {
protected:
    TempDir temp;
    std::string path = temp.Path() + "/project";
    Recorder recorder;
    KvManager manager{&recorder};

    void SetUp() override {
        {
            KvManager maker(&recorder);
            ASSERT_TRUE(maker.New(path, false, false, true)) << recorder.All();
        }
        std::string description;
        ASSERT_TRUE(JbFileSystem::ReadFile(path + "/@ProDat.tfa", description));
        // A2 gets no "@unit" block of its own here; the updates line of A names it. The three
        // configurationUnit entities are the mirrors, and the one for A2 is spelled a2, so that
        // finding it depends on ignoring case.
        description += "\n@unit A {\n    updates = \"A2\"\n}\n@unit B {\n}\n"
                       "configurationUnit A {}\nconfigurationUnit a2 {}\nconfigurationUnit B {}\n";
        ASSERT_TRUE(JbFileSystem::WriteFileSynced(path + "/@ProDat.tfa", description));
        for (const char* unit : {"A", "A2", "B"})
            ASSERT_TRUE(JbFileSystem::WriteFileSynced(path + "/" + unit + ".tfa", ""));
        ASSERT_TRUE(manager.Open(path, false, false, true)) << recorder.All();
    }
    KvConfigurationUnit Unit(const char* name) { return manager.GetConfUnit(S(name), false); }
};

TEST_F(UpdateChain, TheUpdateUnitIsFollowedToItsEnd) {
    KvConfigurationUnit a = Unit("A"), a2 = Unit("a2"), b = Unit("B");
    ASSERT_TRUE(a.IsValid() && a2.IsValid() && b.IsValid());
    EXPECT_EQ(a.GetUpdateUnit(), a2) << "its name differs from the database unit's only in case";
    EXPECT_TRUE(a.HasUpdateUnit());
    EXPECT_FALSE(a2.HasUpdateUnit());
    EXPECT_FALSE(b.HasUpdateUnit());
    EXPECT_EQ(manager.GetConfUnit(S("a"), true), a2);
    EXPECT_EQ(manager.GetConfUnit(S("A"), false), a);
    EXPECT_EQ(manager.GetConfUnit(S("b"), true), b);
}

TEST_F(UpdateChain, AMirrorWithoutDatabaseUnitHasNoUpdateUnit) {
    // This mirror exists among the entities alone, as the description names no such unit; a search
    // along the chain then ends at the mirror itself.
    KvConfigurationUnit lost(manager.GetJbManager().AddEntity({KvVorl::configurationUnit, S("Lost")}));
    EXPECT_FALSE(lost.GetUpdateUnit().IsValid());
    EXPECT_EQ(manager.GetConfUnit(S("lost"), true), lost);
}

// An entity counts as lying in the unit at the end of its database unit's chain, and the placement compares
// that unit with the target, not the names of the two.
TEST_F(UpdateChain, ThePlacementComparesTheEndsOfTheChains) {
    JbEntityManager& db = manager.GetJbManager();
    ASSERT_TRUE(db.RemoveEntity({KvVorl::configurationUnit, S("a2")}));
    ASSERT_TRUE(db.AddEntity({KvVorl::configurationUnit, S("A2")}));
    KvRoot defaults(db.AddEntity({KvVorl::entityTypeDefault, KvVorl::conversion}));
    defaults.SetString(KvVorl::defaultUnit, "A");
    // Puts a new conversion into the unit from, asks for the default placement and answers the
    // name of the unit it then lies in. With the default unit A, whose chain ends at A2, a
    // conversion in A ends at A2 too and is left in A; one in B ends at B and goes to A2.
    auto placed = [&](const char* name, const char* from) {
        KvRoot c(db.AddEntity({KvVorl::conversion, S(name)}));
        EXPECT_TRUE(Unit(from).MoveToMe(c)) << name;
        c.SetDefaultConfUnit();
        return c.GetEntityPtr()->DefaultUnit()->Name();
    };
    EXPECT_EQ(placed("stays", "A"), S("A")) << "A's chain ends at A2, the unit it asks for";
    EXPECT_EQ(placed("moves", "B"), S("A2"));
    EXPECT_TRUE(recorder.messages.empty()) << recorder.All();
}

TEST_F(Lookups, ARemovedEntityIsNamedEvenWhenItsParentsAreRemovedToo) {
    KvEntity s = Make<KvEntity>(KvVorl::online, "s");
    JbEntityPtr c = s.GetEntityPtr()->AddEntity({KvVorl::online, S("c")});
    KvEntity user = Make<KvEntity>(KvVorl::parameter, "user");
    // The handle c outlives the removal of s, which takes its child with it. The text still needs
    // the parent's kind and name, so these have to be readable on a removed entity.
    user.SetEntity(KvVorl::type, c);
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::online, S("s")}));
    ASSERT_TRUE(c->IsDeleted());
    EXPECT_EQ(KvVorl::MakeNotificationString(c), "online <|s|>.online <|c|>");
    EXPECT_EQ(KvRoot(c).MakeNotificationString(), "") << "a handle names only what is valid";
}

// ---------------------------------------------------------------------------------------------------------------
// Notification strings read back

namespace {

// struct W { int s[3][2]; } a;
class ParseNotification : public TypesTest {
protected:
    KvBase tag, a;

    void SetUp() override {
        TypesTest::SetUp();
        tag = Struct("W", "s", Builtin("int"));
        KvBase s;
        ASSERT_TRUE(tag.GetDefinition(s, KvVorl::cBase, S("s")));
        // The sizes are added from the outermost dimension inwards, giving s[3][2]: valid first
        // indices are 0 to 2, second ones 0 and 1.
        s.GetArraySize().AddInteger(3);
        s.GetArraySize().AddInteger(2);
        a = InstanceOf(tag, "a");
    }

    bool Parse(const std::string& text, KvRoot& out, KvNavigator& navigator) {
        return manager.ParseNotificationString(text, out, navigator);
    }
};

} // namespace

TEST_F(ParseNotification, ATopLevelEntityComesBackWithANavigatorOnlyWhenItIsATypeOrInstance) {
    KvRoot out;
    KvNavigator navigator;
    ASSERT_TRUE(Parse(KvRoot(a).MakeNotificationString(), out, navigator));
    EXPECT_EQ(out, a);
    EXPECT_EQ(navigator, KvNavigator(a));

    KvEntity unit = Make<KvEntity>(KvVorl::configurationUnit, "U");
    KvRoot found;
    KvNavigator none;
    ASSERT_TRUE(Parse(KvRoot(unit).MakeNotificationString(), found, none));
    EXPECT_EQ(found, unit);
    EXPECT_EQ(none, KvNavigator()) << "not walked as a type";
}

TEST_F(ParseNotification, VirtualMembersAndElementsComeBackAsTheNavigatorNamedThem) {
    KvNavigator nav(a);
    // a has no member entity of its own yet, so the step to s goes by way of the type and the
    // navigator stands on a virtual place.
    ASSERT_TRUE(nav.GoMember(KvVorl::cBase, S("s")));
    const std::string member = nav.MakeNotificationString();
    nav.GoArrayElem(2, 1);
    for (const std::string& text : {member, nav.MakeNotificationString()}) {
        SCOPED_TRACE(text);
        KvRoot out;
        KvNavigator parsed;
        ASSERT_TRUE(Parse(text, out, parsed));
        EXPECT_EQ(parsed.MakeNotificationString(), text);
        EXPECT_EQ(out, parsed.GetCurrent());
        EXPECT_TRUE(parsed.IsVirtual());
    }
    KvRoot out;
    KvNavigator parsed;
    ASSERT_TRUE(Parse(nav.MakeNotificationString(), out, parsed));
    EXPECT_EQ(parsed, nav);
}

TEST_F(ParseNotification, MaterialisedMembersAndElementsComeBackAsEntities) {
    KvBase s;
    ASSERT_TRUE(tag.GetDefinition(s, KvVorl::cBase, S("s")));
    // From here a has its own s, and that has its own element [1][0]. SetInstanceOf links s1 to
    // the member of the type and the element to s1, so the parser can land on real entities.
    KvBase s1 = Nested(a, KvVorl::cBase, "s");
    a.GetCompoundMembers().AddBase(s1);
    s1.SetInstanceOf(s);
    KvBase element = Nested(s1, KvVorl::cBase, "[1][0]");
    s1.GetCompoundMembers().AddBase(element);
    element.SetInstanceOf(s1);

    for (const KvBase& wanted : {s1, element}) {
        const std::string text = KvRoot(wanted).MakeNotificationString();
        SCOPED_TRACE(text);
        KvRoot out;
        KvNavigator parsed;
        ASSERT_TRUE(Parse(text, out, parsed));
        EXPECT_EQ(out, wanted);
        EXPECT_FALSE(parsed.IsVirtual());
        EXPECT_EQ(parsed, KvNavigator(wanted));
    }
}

TEST_F(ParseNotification, MalformedTextAndBadIndicesAnswerFalse) {
    // The first group breaks the form of a segment or names what is not there. The second has
    // wrong indices: [3][1] and [2][2] lie just past the sizes 3 and 2, others have too few, too
    // many, empty or unreadable indices, and the last one indexes a, which is no array.
    const char* const cases[] = {
        "",
        "cBase",
        "cBase <|a",
        "cBase a|>",
        " <|a|>",
        "cBase<|a|>",
        "cBase  <|a|>",
        "cBase <|a|>.",
        "cBase <|a|>x",
        "cBase <|nobody|>",
        "cBase <|a|>.cBase <|nothing|>",
        "cBase <|a|>.cBase <|s|>.cBase <|[3][1]|>",
        "cBase <|a|>.cBase <|s|>.cBase <|[2][2]|>",
        "cBase <|a|>.cBase <|s|>.cBase <|[-1][0]|>",
        "cBase <|a|>.cBase <|s|>.cBase <|[2]|>",
        "cBase <|a|>.cBase <|s|>.cBase <|[2][]|>",
        "cBase <|a|>.cBase <|s|>.cBase <|[]|>",
        "cBase <|a|>.cBase <|s|>.cBase <|[2][1][0]|>",
        "cBase <|a|>.cBase <|s|>.cBase <|[x][1]|>",
        "cBase <|a|>.cBase <|s|>.cBase <|[2][1]x|>",
        "cBase <|a|>.cBase <|s|>.cBase <|[2 ][1]|>",
        "cBase <|a|>.cBase <|s|>.cBase <|[99999999999][0]|>",
        "cBase <|a|>.cBase <|[0]|>",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        KvRoot out;
        KvNavigator navigator;
        EXPECT_FALSE(Parse(text, out, navigator));
    }
    KvRoot out;
    KvNavigator navigator;
    EXPECT_TRUE(Parse("cBase <|a|>.cBase <|s|>.cBase <|[2][1]|>", out, navigator)) << "the table's base is sound";
}

TEST_F(ParseNotification, AFailedSegmentLeavesWhatTheSegmentsBeforeItReached) {
    KvRoot out;
    KvNavigator navigator;
    EXPECT_FALSE(Parse("cBase <|a|>.cBase <|s|>.cBase <|[5][0]|>", out, navigator));
    // Index 5 is past the size 3, so the third segment fails; the navigator keeps the steps to a
    // and to s, which makes two.
    EXPECT_EQ(navigator.Size(), 2u);
    EXPECT_EQ(navigator.GetCurrent().InstanceName(), S("s"));
}
