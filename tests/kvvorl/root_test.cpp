/*
 * Checks the handles through which clients reach entities: how a handle checks the kind, what it
 * still answers once its entity is removed, and how it reads and writes attribute values, own or
 * inherited from a template. Each test makes its entities in the fixture's project and looks at
 * the result through the handle, or through the entity behind it where it matters that no
 * attribute was created. Errors arrive in two ways, as exceptions thrown by pointer and as
 * messages to the notification object.
 */
#include "support/project.h"
#include "vorl/messages.h"
#include "vorl/project.h"

using namespace vorltest;

using Handles = ProjectTest;

TEST_F(Handles, AFailedKindCheckThrowsBadCast) {
    KvEntity online = Make<KvEntity>(KvVorl::online, "n");
    try {
        // An `online` entity is no projectSettings, so the constructor throws. What it throws is a
        // pointer, hence the handler for a pointer type; a catch by reference would not see it.
        KvProjectSettings wrong(online.GetEntityPtr());
        FAIL() << "no exception";
    } catch (JbSchemaException* e) {
        JbExceptionHolder hold(e);
        EXPECT_EQ(e->Module(), 66);
        EXPECT_EQ(e->Code(), 1030);
        EXPECT_EQ(e->Text(), "Bad cast from online to projectSettings");
    }
    // The second argument turns the kind check off. IsValid then says only that there is an entity
    // behind the handle, not that its kind fits.
    KvProjectSettings unchecked(online.GetEntityPtr(), true);
    EXPECT_TRUE(unchecked.IsValid());
    // Braces are needed: with round brackets the line would declare a function. An empty handle
    // passes the constructor and answers ReadOnly with false instead of throwing.
    KvProjectSettings empty{JbEntityPtr()};
    EXPECT_FALSE(empty.IsValid());
    EXPECT_FALSE(empty.ReadOnly());
}

TEST_F(Handles, BadCastIsTheClientsExceptionNotTheKindChecks) {
    try {
        // The module is given as the character 'B', whose code is 66, which is why the description
        // starts with 66/7.
        throw new KvBadCastException('B', 7, "no axis", "client.cpp", 12);
    } catch (JbException* e) {
        JbExceptionHolder hold(e);
        ASSERT_NE(dynamic_cast<KvBadCastException*>(e), nullptr);
        EXPECT_EQ(e->Describe(), "66/7: no axis (client.cpp:12)");
    }
    // The failed kind check throws a JbSchemaException, which a handler for KvBadCastException*
    // would let through. A client that wants both has to catch JbException*.
    KvEntity online = Make<KvEntity>(KvVorl::online, "n");
    bool badCast = false;
    try {
        KvProjectSettings wrong(online.GetEntityPtr());
    } catch (JbException* e) {
        JbExceptionHolder hold(e);
        badCast = dynamic_cast<KvBadCastException*>(e) != nullptr;
        EXPECT_NE(dynamic_cast<JbSchemaException*>(e), nullptr);
    }
    EXPECT_FALSE(badCast);
}

// Two handles are equal when they stand for the same entity, however they were obtained. That
// still holds after the removal, when the handle is no longer valid and asking for its type name
// throws.
TEST_F(Handles, ValidityIdentityAndRemoval) {
    KvEntity a = Make<KvEntity>(KvVorl::online, "a");
    KvRoot same(manager.GetJbManager().Entity({KvVorl::online, S("a")}));
    EXPECT_EQ(a, same);
    EXPECT_TRUE(a.IsDefined());
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::online, S("a")}));
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(a, same);
    EXPECT_THROW_PTR(a.TypeName(), JbDeletedObjectException);
}

TEST_F(Handles, TypedValuesFollowThePositionRules) {
    KvEntity e = Make<KvEntity>(KvVorl::online, "e");
    KvEntity templ = Make<KvEntity>(KvVorl::online, "t");
    templ.AddReal(KvVorl::lowerLimit, 1.0);
    e.SetTemplate(templ);
    // e has no value of its own yet, so the 1.0 comes from the template.
    EXPECT_EQ(e.GetReal(KvVorl::lowerLimit, 0), 1.0);
    // The write gives e its own value and leaves the template at 1.0. The size stays 1, as
    // position 0 is replaced and not added to.
    e.SetReal(KvVorl::lowerLimit, 5.0, 0);
    EXPECT_EQ(e.GetSize(KvVorl::lowerLimit), 1u);
    EXPECT_EQ(templ.GetReal(KvVorl::lowerLimit, 0), 1.0);
    // Reading past the last position gives 0.0 and no exception, so the size is what tells a
    // stored zero from a missing value.
    EXPECT_EQ(e.GetReal(KvVorl::lowerLimit, 1), 0.0);

    // The result says whether there is a value, and the value itself goes into the argument.
    // Starting with true shows that the stored false was really written there.
    bool flag = true;
    e.SetBoolean(KvVorl::invisible, false);
    EXPECT_TRUE(e.GetBoolean(KvVorl::invisible, flag));
    EXPECT_FALSE(flag);
    EXPECT_FALSE(e.GetBoolean(KvVorl::untunable, flag)) << "absent";
}

TEST_F(Handles, AddingInsertsBeforeThePositionOrAppends) {
    KvEntity info = Make<KvEntity>(KvVorl::projectInfo, "i");
    info.AddString(KvVorl::ieeeImportFile, "b");
    // The list grows from b to a, b and then to a, b, c: position 0 inserts in front, and no
    // position appends.
    info.AddString(KvVorl::ieeeImportFile, "a", 0);
    info.AddString(KvVorl::ieeeImportFile, "c");
    ASSERT_EQ(info.GetSize(KvVorl::ieeeImportFile), 3u);
    EXPECT_EQ(info.GetString(KvVorl::ieeeImportFile, 0), "a");
    EXPECT_EQ(info.GetString(KvVorl::ieeeImportFile, 1), "b");
    EXPECT_EQ(info.GetString(KvVorl::ieeeImportFile, 2), "c");

    KvEntity map = Make<KvEntity>(KvVorl::kv_map, "m");
    JbEntityPtr slot = map.GetEntityPtr()->Attribute(KvVorl::axes)->AddEmbedded(0, {KvVorl::axisRef, KvVorl::null});
    // The slot is an embedded entity, taken here without a kind check. With booleans the position
    // follows the value, so the second call puts true before the false already there.
    KvRoot axis(slot, true);
    axis.AddBoolean(KvVorl::untunable, false);
    axis.AddBoolean(KvVorl::untunable, true, 0);
    ASSERT_EQ(axis.GetSize(KvVorl::untunable), 2u);
    EXPECT_TRUE(axis.GetBoolean(KvVorl::untunable, 0));
    EXPECT_FALSE(axis.GetBoolean(KvVorl::untunable, 1));
}

TEST_F(Handles, TheKindCheckingConstructorTakesTheKindOrOneDerivedFromIt) {
    KvEntity parameter = Make<KvEntity>(KvVorl::parameter, "p");
    EXPECT_EQ(KvRoot(parameter.GetEntityPtr(), KvVorl::parameter), parameter);
    EXPECT_EQ(KvRoot(parameter.GetEntityPtr(), KvVorl::calEntity), parameter) << "a base kind";
    // The check goes from a kind to its bases only; parameter and online are not derived from each
    // other, so this throws.
    EXPECT_THROW_PTR(KvRoot(parameter.GetEntityPtr(), KvVorl::online), JbSchemaException);
    EXPECT_FALSE(KvRoot(JbEntityPtr(), KvVorl::online).IsValid()) << "an empty handle is not checked";
}

// KvAssert passes a failure to the notification object with the number of its module. The local
// recorder keeps only the failures, so the assertion that holds leaves the list empty.
TEST_F(Handles, AFailedClientAssertionReachesTheNotification) {
    struct Asserts : Recorder {
        std::vector<int> modules;
        int AssertNotify(bool condition, int module) override {
            if (!condition)
                modules.push_back(module);
            return jbError;
        }
    } asserts;
    manager.SetNotification(&asserts);
    KvEntity e = Make<KvEntity>(KvVorl::online, "e");
    e.KvAssert(true);
    EXPECT_TRUE(asserts.modules.empty());
    e.KvAssert(false);
    EXPECT_EQ(asserts.modules, (std::vector<int>{76}));
    // `asserts` is a local object that the manager would outlive, so the fixture's recorder has to
    // be put back before the test ends.
    manager.SetNotification(&recorder);
}

// An enumeration value is a reference to an enumerator entity, so a name without such an entity is
// refused. The refused write and the removal that finds nothing must both leave the region without
// the attribute.
TEST_F(Handles, EnumerationsNeedTheirEnumerator) {
    KvEntity region = Make<KvEntity>(KvVorl::memRegion, "r");
    try {
        region.SetEnum(KvVorl::regionType, KvVorl::memRegionType, S("nonsense"));
        FAIL() << "no exception";
    } catch (JbTofaException* e) {
        JbExceptionHolder hold(e);
        EXPECT_EQ(e->Module(), 76);
        EXPECT_EQ(e->Code(), 1011);
        EXPECT_EQ(e->Text(), "KvRoot::SetEnum: Entity does not exist memRegionType nonsense");
    }
    EXPECT_FALSE(region.HasAttribute(KvVorl::regionType));
    EXPECT_FALSE(region.RemoveEnum(KvVorl::regionType, KvVorl::memRegionType, KvVorl::romData));
    EXPECT_FALSE(region.GetEntityPtr()->ConstOwnAttribute(KvVorl::regionType)) << "a removal that finds nothing";
    region.SetEnum(KvVorl::regionType, KvVorl::memRegionType, KvVorl::romData);
    EXPECT_EQ(region.GetEnum(KvVorl::regionType), KvVorl::romData);
    EXPECT_TRUE(region.RemoveEnum(KvVorl::regionType, KvVorl::memRegionType, KvVorl::romData));
}

TEST_F(Handles, MultiLanguageTexts) {
    KvEntity e = Make<KvEntity>(KvVorl::online, "e");
    // Language 0 has to come first: while the text is empty, a write for language 1 is refused.
    EXPECT_FALSE(e.SetMlString(KvVorl::description, "x", 1));
    EXPECT_FALSE(e.GetEntityPtr()->ConstOwnAttribute(KvVorl::description)) << "a refused write creates nothing";
    EXPECT_TRUE(e.SetMlString(KvVorl::description, "A", 0));
    // Language 1 was skipped, so it is filled with an empty text and the size becomes 3: "A", "",
    // "x".
    EXPECT_TRUE(e.SetMlString(KvVorl::description, "x", 2));
    EXPECT_EQ(e.GetMlStringSize(KvVorl::description), 3u);
    std::string text;
    EXPECT_TRUE(e.GetMlString(KvVorl::description, text, 1));
    EXPECT_EQ(text, "");
    // Without an explicit language GetMlString uses this setting. There are only three texts, so
    // language 5 has none.
    KvManager::languageId = 5;
    EXPECT_TRUE(e.GetMlString(KvVorl::description, text));
    EXPECT_EQ(text, "A") << "falls back to language 0";
    // The setting is static and would carry over into later tests if it were not put back.
    KvManager::languageId = 0;
    EXPECT_TRUE(e.AddMlString(KvVorl::description, "y", 0));
    EXPECT_TRUE(e.GetMlString(KvVorl::description, text, 0));
    EXPECT_EQ(text, "y");
}

// A message names its entity by the whole path from the outermost owner inwards, each step with
// its kind and name. SemError returns what the notification decides: jbError gives false, the
// answer -1 gives true.
TEST_F(Handles, MessagesCarryTheNotificationString) {
    KvEntity s = Make<KvEntity>(KvVorl::online, "s");
    JbEntityPtr member = s.GetEntityPtr()->AddEntity({KvVorl::online, S("c")});
    KvRoot c(member);
    EXPECT_EQ(c.MakeNotificationString(), "online <|s|>.online <|c|>");
    EXPECT_EQ(c.GetRepInstanceName(true), "s.c");
    EXPECT_EQ(c.GetParent(KvRoot::TopLevelParent), s);
    recorder.answer = jbError;
    EXPECT_FALSE(c.SemError(Msg::PlainText, "refused"));
    recorder.answer = -1;
    EXPECT_TRUE(c.SemError(Msg::PlainText, "accepted"));
    ASSERT_EQ(recorder.messages.size(), 2u);
    // The path is put in front of the text, followed by a colon.
    EXPECT_EQ(recorder.messages[1].text, "online <|s|>.online <|c|>: accepted");
}

// The message is sent first and the exception thrown after it, so exactly one message is on record
// when the search is broken off.
TEST_F(Handles, ARunawaySearchEndsWithOneTerminatingMessage) {
    KvEntity e = Make<KvEntity>(KvVorl::online, "loop");
    EXPECT_THROW(e.MaxLevelTerminate(), JbTerminate);
    ASSERT_EQ(recorder.Ids(), std::vector<std::uint32_t>{Msg::CyclicTypeChain});
    EXPECT_EQ(recorder.messages.back().text, "online data loop has cyclic type chain");
}

TEST_F(Handles, TuningSessionLeavesOnlyTunableAttributesWritable) {
    KvEntity p = Make<KvEntity>(KvVorl::parameter, "p");
    KvProjectSettings settings;
    // Existing settings are reused, and new ones are made only if the project has none.
    if (!p.GetProjectSettings(settings))
        settings = Make<KvProjectSettings>(KvVorl::projectSettings, "");
    EXPECT_FALSE(p.ReadOnly(KvVorl::description));
    // The switch sits in the project's settings and yet changes what the parameter's handle
    // answers: description becomes read-only, value stays writable.
    settings.SetTuningSession(true);
    EXPECT_TRUE(p.ReadOnly(KvVorl::description));
    EXPECT_FALSE(p.ReadOnly(KvVorl::value)) << "initial values are tuned";
}

TEST_F(Handles, RemovingOneValueOfAnInheritedListKeepsTheOthers) {
    KvEntity templ = Make<KvEntity>(KvVorl::online, "t");
    KvEntity e = Make<KvEntity>(KvVorl::online, "e");
    templ.AddReal(KvVorl::lowerLimit, 1.0);
    templ.AddReal(KvVorl::lowerLimit, 2.0);
    e.SetTemplate(templ);
    // e has no list of its own, so it cannot simply drop an entry. It ends up with its own list of
    // what remains: from the inherited 1.0 and 2.0, position 0 goes and 2.0 moves up to it.
    e.RemoveValue(KvVorl::lowerLimit, 0);
    ASSERT_EQ(e.GetSize(KvVorl::lowerLimit), 1u);
    EXPECT_EQ(e.GetReal(KvVorl::lowerLimit, 0), 2.0);
    EXPECT_EQ(templ.GetSize(KvVorl::lowerLimit), 2u) << "the template keeps its values";
    e.RemoveValue(KvVorl::upperLimit, 0);
    EXPECT_FALSE(e.GetEntityPtr()->ConstOwnAttribute(KvVorl::upperLimit)) << "nothing to remove creates nothing";
}

// A handle found through a reference may be the handle that asks: it steps on, and keeps what it held where the
// reference leads to nothing it would hand out.
TEST_F(Handles, AHandleStepsAlongReferencesOntoItselfAndStaysWhereNoneLeads) {
    KvEntity a = Make<KvEntity>(KvVorl::online, "a");
    KvEntity b = Make<KvEntity>(KvVorl::online, "b");
    KvEntity c = Make<KvEntity>(KvVorl::online, "c");
    KvEntity templ = Make<KvEntity>(KvVorl::online, "t");
    // The references run from a to b and from the template to c. b has none of its own and gets to
    // c through the template.
    a.SetEntity(KvVorl::conversion, b.GetEntityPtr());
    templ.SetEntity(KvVorl::conversion, c.GetEntityPtr());
    b.SetTemplate(templ);
    KvRoot walker(a.GetEntityPtr());
    // The handle that asks is also the one that receives the result, so the search must not depend
    // on it once the result is written.
    ASSERT_TRUE(walker.GetEntity(KvVorl::conversion, walker));
    EXPECT_EQ(walker, b);
    ASSERT_TRUE(walker.GetEntity(KvVorl::conversion, walker)) << "through the template";
    EXPECT_EQ(walker, c);
    // c refers to nothing: the call returns false and the walker stays on c instead of becoming
    // empty.
    EXPECT_FALSE(walker.GetEntity(KvVorl::conversion, walker));
    EXPECT_EQ(walker, c);
    EXPECT_EQ(c.GetEntity(KvVorl::conversion), JbEntityPtr());

    // a still refers to b after the removal. The form with an output handle treats this as no
    // result and leaves `out` alone; the form that returns the entity does not look at its state.
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity({KvVorl::online, S("b")}));
    KvRoot out = templ;
    EXPECT_FALSE(a.GetEntity(KvVorl::conversion, out)) << "a removed target";
    EXPECT_EQ(out, templ);
    EXPECT_EQ(a.GetEntity(KvVorl::conversion), b.GetEntityPtr()) << "the entity itself, whatever its state";
}
