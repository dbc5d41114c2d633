#include "support/project.h"
#include "vorl/check.h"
#include "vorl/vorl.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;

using Outcome = CheckOutcome;

class Check : public ProjectTest {
protected:
    KvProjectSettings settings;

    void SetUp() override {
        ProjectTest::SetUp();
        ASSERT_TRUE(manager.GetProjectSettings(settings));
    }

    Outcome Run(KvEntity entity, std::int32_t level = kvCheckBasic | kvCheckLimits, bool repair = false,
                std::string name = "") {
        return Checked(recorder, [&](KvINames& blamed) {
            return entity.CheckVirtual(level, blamed, KvICheckOptions(repair), std::move(name));
        });
    }

    void AddComment(KvEntity& entity, JbSymbol kind, const std::string& text) {
        KvCommentVal comment = KvVorl::GetComments(entity).Add();
        comment.SetKind(kind);
        comment.SetValue(text);
    }
};

std::uint32_t CommentCount(const KvRoot& entity) {
    KvAttributeArrayEmbedded<KvCommentVal> comments;
    return KvVorl::GetComments(entity, comments) ? comments.Size() : 0;
}

/// An entity that lets the tests re-check the entities referring to it.
struct Rechecked : KvEntity {
    using KvEntity::CallInvCheck;
    using KvEntity::KvEntity;
};

TEST_F(Check, AnEntityMarkedAsTemplateItselfPassesUnchecked) {
    settings.SetEntityNameLen(0);
    recorder.answer = jbError;
    KvEntity templ = Make<KvEntity>(KvVorl::subsystem, "templ");
    templ.SetIsTemplate(true);
    Outcome out = Run(templ);
    EXPECT_TRUE(out.passed);
    EXPECT_EQ(out.ids, Ids{});

    KvEntity user = Make<KvEntity>(KvVorl::subsystem, "user");
    user.SetTemplate(templ);
    out = Run(user);
    EXPECT_FALSE(out.passed) << "a mark seen only through the template does not exempt";
    EXPECT_EQ(out.ids, Ids{2080});
}

TEST_F(Check, AnEmptyNameBecomesTheRepresentationName) {
    settings.SetEntityNameLen(2);
    KvEntity e = Make<KvEntity>(KvVorl::subsystem, "long");
    Run(e);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.messages[0].text.find(": " + e.GetRepName() + " the name is longer"), std::string::npos)
        << recorder.messages[0].text;
    Run(e, kvCheckLimits, false, "given");
    EXPECT_EQ(recorder.messages.back().text.find(e.GetRepName()), std::string::npos) << "a given name is kept";
}

TEST_F(Check, KindsWithoutCheckOfTheirOwnAreReportedUnlessKnown) {
    struct Case {
        const char* kind;
        Ids ids;
    };
    for (const Case& c :
         {Case{"xmlElement", {2041}}, Case{"mappingScheme", {2041}}, Case{"ifDataProxy", {2041}},
          Case{"smartVariable", {}}, Case{"ccp", {}}, Case{"cdf", {}}, Case{"subsystem", {}}, Case{"odxFlash", {}}}) {
        KvEntity e = Make<KvEntity>(S(c.kind), "e");
        EXPECT_EQ(Run(e).ids, c.ids) << c.kind;
    }
}

TEST_F(Check, EntitiesOfOtherKindsPassUnchecked) {
    recorder.answer = jbError;
    for (const char* kind : {"alias", "commentKind"}) {
        KvRoot r = Make<KvRoot>(S(kind), "x");
        EXPECT_TRUE(Run(KvEntity(r.GetEntityPtr(), true)).passed) << kind;
        EXPECT_EQ(recorder.Ids(), Ids{}) << kind;
    }
    KvRoot project(manager.GetJbManager().AnyEntity({KvVorl::project, KvVorl::empty}), true);
    if (project.GetEntityPtr()) {
        EXPECT_TRUE(Run(KvEntity(project.GetEntityPtr(), true)).passed);
        EXPECT_EQ(recorder.Ids(), Ids{});
    }
}

TEST_F(Check, RepeatedCommentKindsAreReportedForEveryPairOrRemoved) {
    for (bool repair : {false, true}) {
        KvEntity e = Make<KvEntity>(KvVorl::subsystem, repair ? "mended" : "reported");
        AddComment(e, KvVorl::internal, "one");
        AddComment(e, KvVorl::declFileBegin, "other");
        AddComment(e, KvVorl::internal, "two");
        AddComment(e, KvVorl::internal, "three");
        Outcome out = Run(e, kvCheckBasic, repair);
        if (!repair) {
            EXPECT_EQ(out.ids, (Ids{1012, 1012, 1012}));
            EXPECT_EQ(out.names, (std::vector<std::string>{"comments", "comments", "comments"}));
            EXPECT_EQ(CommentCount(e), 4u);
            EXPECT_NE(recorder.messages[0].text.find("kind 'internal' -> using first comment only"), std::string::npos)
                << recorder.messages[0].text;
        } else {
            EXPECT_EQ(out.ids, (Ids{1012, 1012}));
            EXPECT_EQ(out.names, std::vector<std::string>{});
            ASSERT_EQ(CommentCount(e), 2u);
            EXPECT_EQ(e.GetComment(KvVorl::internal), "one");
            EXPECT_TRUE(e.HasComment(KvVorl::declFileBegin));
            EXPECT_NE(recorder.messages[0].text.find("-> superfluous comment deleted"), std::string::npos);
            EXPECT_EQ(Run(e, kvCheckBasic).ids, Ids{}) << "nothing left to report";
        }
    }
}

TEST_F(Check, DuplicateCommentsOfTheTemplateAreReadWithoutCopyingThem) {
    KvEntity templ = Make<KvEntity>(KvVorl::subsystem, "templ");
    AddComment(templ, KvVorl::internal, "one");
    AddComment(templ, KvVorl::internal, "two");
    KvEntity user = Make<KvEntity>(KvVorl::subsystem, "user");
    user.SetTemplate(templ);
    EXPECT_EQ(Run(user, kvCheckBasic).ids, Ids{1012});
    EXPECT_FALSE(user.GetEntityPtr()->ConstOwnAttribute(KvVorl::comments)) << "reading never writes";
}

TEST_F(Check, TheLimitsOfTheProjectSettings) {
    recorder.answer = jbError;
    KvEntity e = Make<KvEntity>(KvVorl::subsystem, "abc");
    e.SetDisplayName("shown");
    e.SetDescription("described");
    EXPECT_EQ(Run(e).ids, Ids{}) << "no limits, no tests";
    struct Case {
        std::int32_t limit;
        Ids ids;
    };
    for (const Case& c :
         {Case{-1, {}}, Case{0, {2080, 2082, 2083}}, Case{3, {2082, 2083}}, Case{5, {2083}}, Case{9, {}}}) {
        settings.SetEntityNameLen(c.limit);
        settings.SetDisplayNameLen(c.limit);
        settings.SetDescriptionLen(c.limit);
        Outcome out = Run(e);
        EXPECT_EQ(out.ids, c.ids) << "limit " << c.limit;
        EXPECT_EQ(out.passed, c.ids.empty());
    }
    settings.SetDisplayNameLen(3);
    Run(e, kvCheckLimits);
    EXPECT_NE(recorder.messages[0].text.find("display name 'shown' is longer than allowed (5 max allowed: 3)"),
              std::string::npos)
        << recorder.messages[0].text;
    EXPECT_EQ(Run(e, kvCheckBasic).ids, Ids{}) << "the limits belong to level 2";
}

TEST_F(Check, WithoutTheSettingsEntityNoLimitIsTested) {
    settings.SetEntityNameLen(0);
    KvEntity e = Make<KvEntity>(KvVorl::subsystem, "abc");
    EXPECT_EQ(Run(e).ids, Ids{2080});
    ASSERT_TRUE(manager.GetJbManager().RemoveEntity(settings.GetEntityPtr()->Key()));
    EXPECT_EQ(Run(e).ids, Ids{});
}

TEST_F(Check, FileNames) {
    struct Case {
        const char* name;
        std::int32_t limit;
        Ids ids;
    };
    recorder.answer = jbError;
    for (const Case& c :
         {Case{"a?.c", -1, {2153}}, Case{"dir\\twelveletter.c", 8, {2081}}, Case{"dir\\twelveletter.c", 0, {}},
          Case{"C:twelveletter.c", 12, {}}, Case{"short.c", 8, {}}, Case{"a|b.h", 0, {2153}}}) {
        settings.SetFileNameLen(c.limit);
        KvEntity file = Make<KvEntity>(KvVorl::cFile, c.name);
        Outcome out = Run(file, kvCheckLimits);
        EXPECT_EQ(out.ids, c.ids) << c.name;
        EXPECT_EQ(out.names, c.ids.empty() ? std::vector<std::string>{} : std::vector<std::string>{"name"}) << c.name;
        manager.GetJbManager().RemoveEntity(file.GetEntityPtr()->Key());
    }
    settings.SetFileNameLen(8);
    Run(Make<KvEntity>(KvVorl::cFile, "dir\\twelveletter.c"), kvCheckLimits);
    EXPECT_NE(recorder.messages[0].text.find("the file name twelveletter is longer than allowed (12 max allowed: 8)"),
              std::string::npos)
        << recorder.messages[0].text;

    EXPECT_EQ(Run(Make<KvEntity>(KvVorl::cFile, "long?name.c"), kvCheckLimits).ids, Ids{2153})
        << "a refused 2153 ends the test";

    KvEntityTypeDefault defaults = Make<KvEntityTypeDefault>(KvVorl::entityTypeDefault, "cFile");
    defaults.SetDefaultUnit("unit<1>");
    Outcome out = Run(defaults, kvCheckLimits);
    EXPECT_EQ(out.ids, Ids{2153});
    EXPECT_EQ(out.names, std::vector<std::string>{"defaultUnit"});
}

TEST_F(Check, ValidCNames) {
    recorder.answer = jbError;
    KvEntity reporter = Make<KvEntity>(KvVorl::subsystem, "r");
    struct Case {
        const char* text;
        std::vector<std::string> faults; // the character and code of each report
    };
    for (const Case& c :
         {Case{"name_1", {}}, Case{"_x", {}}, Case{"[2][3]", {}}, Case{" lead", {}}, Case{"in ner", {"' '(0x20)"}},
          Case{"a b-c", {"'-'(0x2d)", "' '(0x20)"}}, Case{"a-b c", {"'-'(0x2d)"}}, Case{"a-b", {"'-'(0x2d)"}},
          Case{"a-b-c", {"'-'(0x2d)"}}, Case{"[2]x", {"'['(0x5b)"}}, Case{"1a", {"'1'(0x31)"}}, Case{"", {"' '(00)"}},
          Case{"a\xc3\xa4", {"'\xc3'(0xc3)"}}, Case{" ", {}}, Case{"x", {}}, Case{"a ", {"' '(0x20)"}}}) {
        recorder.Clear();
        const bool valid = KvVorl::IsValidCName(c.text, reporter, KvRoot());
        EXPECT_EQ(valid, c.faults.empty()) << c.text;
        ASSERT_EQ(recorder.messages.size(), c.faults.size()) << c.text << "\n" << recorder.All();
        for (std::size_t i = 0; i < c.faults.size(); ++i)
            EXPECT_NE(recorder.messages[i].text.find("'" + std::string(c.text) + "' is not a valid c language name. " +
                                                     c.faults[i] + " not allowed"),
                      std::string::npos)
                << recorder.messages[i].text;
    }
}

TEST_F(Check, TheNotificationDecidesACName) {
    KvEntity reporter = Make<KvEntity>(KvVorl::subsystem, "r");
    recorder.answer = jbWarning;
    EXPECT_TRUE(KvVorl::IsValidCName("in ner", reporter, KvRoot()));
    recorder.answer = jbError;
    EXPECT_FALSE(KvVorl::IsValidCName("in ner", reporter, KvRoot()));
    KvEntity builtin = Make<KvEntity>(KvVorl::numberType, "my builtin");
    builtin.SetBoolean(KvVorl::builtin, true);
    recorder.Clear();
    EXPECT_TRUE(builtin.CNameCheck());
    EXPECT_EQ(recorder.Ids(), Ids{}) << "the name of a built-in type needs no identifier";
    KvEntity type = Make<KvEntity>(KvVorl::numberType, "my type");
    EXPECT_FALSE(type.CNameCheck());
    EXPECT_EQ(recorder.Ids(), Ids{2096});
}

TEST_F(Check, ReferrersAreRecheckedExceptThroughListMemberships) {
    settings.SetEntityNameLen(4);
    Rechecked target(Make<KvEntity>(KvVorl::cBase, "t").GetEntityPtr(), true);
    KvEntity typed = Make<KvEntity>(KvVorl::cBase, "typedUser");
    typed.SetEntity(KvVorl::type, target.GetEntityPtr());
    KvEntity tag = Make<KvEntity>(KvVorl::cTag, "holdingTag");
    tag.AddEntity(KvVorl::members, target.GetEntityPtr());
    KvEntity compound = Make<KvEntity>(KvVorl::cBase, "compoundOwner");
    compound.AddEntity(KvVorl::compoundMembers, target.GetEntityPtr());
    recorder.Clear();
    recorder.answer = jbError;
    KvICheckOptions options;
    EXPECT_FALSE(target.CallInvCheck(options));
    ASSERT_EQ(recorder.Ids(), Ids{2080}) << recorder.All();
    EXPECT_NE(recorder.messages[0].text.find("typedUser"), std::string::npos);
    typed.SetEntity(KvVorl::type, JbEntityPtr());
    recorder.Clear();
    EXPECT_TRUE(target.CallInvCheck(options)) << recorder.All();
}

/// Re-checks the referrers of `target` again from inside every report, as a kind's check does when it
/// re-checks the entities that depend on the one it checks.
struct ReEntering : Recorder {
    Rechecked* target = nullptr;
    int depth = 0;
    int deepest = 0;
    std::vector<bool> inner;
    int Message(int significance, int module, std::uint32_t id, const std::string& text, int n) override {
        Recorder::Message(significance, module, id, text, n);
        if (target && depth < 50) {
            ++depth;
            deepest = std::max(deepest, depth);
            inner.push_back(target->CallInvCheck(KvICheckOptions()));
            --depth;
        }
        return jbError;
    }
};

TEST_F(Check, AReCheckUnderWayIsNotEnteredAgain) {
    settings.SetEntityNameLen(4);
    Rechecked target(Make<KvEntity>(KvVorl::cBase, "t").GetEntityPtr(), true);
    KvEntity user = Make<KvEntity>(KvVorl::cBase, "longUser");
    user.SetEntity(KvVorl::type, target.GetEntityPtr());
    ReEntering notification;
    notification.target = &target;
    manager.SetNotification(&notification);
    EXPECT_FALSE(target.CallInvCheck(KvICheckOptions()));
    manager.SetNotification(&recorder);
    EXPECT_EQ(notification.Ids(), Ids{2080});
    EXPECT_EQ(notification.deepest, 1);
    EXPECT_EQ(notification.inner, std::vector<bool>{true}) << "the inner re-check ends at once";
}

TEST_F(Check, TheGenericCheckCreatesNoAttribute) {
    settings.SetEntityNameLen(0);
    settings.SetDisplayNameLen(0);
    settings.SetDescriptionLen(0);
    KvEntity templ = Make<KvEntity>(KvVorl::subsystem, "templ");
    templ.SetDescription("from the template");
    AddComment(templ, KvVorl::internal, "one");
    KvEntity user = Make<KvEntity>(KvVorl::subsystem, "user");
    user.SetTemplate(templ);
    const std::uint32_t before = user.GetEntityPtr()->AttributeCount();
    EXPECT_EQ(Run(user).ids, (Ids{2080, 2083}));
    EXPECT_EQ(user.GetEntityPtr()->AttributeCount(), before);
}

TEST_F(Check, MappingSchemesKeepTheFlagsOfOtherKindsEmpty) {
    struct Case {
        const char* kind;
        JbSymbol flag;
        bool reported;
    };
    for (const Case& c :
         {Case{"mappingSchemeMap", KvVorl::isEmbedded, true}, Case{"mappingSchemeMap", KvVorl::byRows, false},
          Case{"mappingSchemeAxis", KvVorl::isAscii, true}, Case{"mappingSchemeAxis", KvVorl::isEmbedded, false},
          Case{"mappingSchemeOnline", KvVorl::isArray, true}, Case{"mappingSchemeParameter", KvVorl::alternate, true},
          Case{"mappingSchemeCBase", KvVorl::byRows, true}, Case{"mappingSchemeCBase", KvVorl::isAscii, false}}) {
        KvEntity scheme = Make<KvEntity>(S(c.kind), std::string("s") + c.flag.Str());
        scheme.SetBoolean(c.flag, true);
        Outcome out = Run(scheme, kvCheckBasic);
        EXPECT_EQ(out.ids, c.reported ? Ids{2032} : Ids{}) << c.kind << " " << c.flag.Str();
        EXPECT_EQ(out.names, c.reported ? std::vector<std::string>{c.flag.Str()} : std::vector<std::string>{});
        EXPECT_EQ(Run(scheme, kvCheckLimits).ids, Ids{}) << "level 1 only";
    }
}

TEST_F(Check, AConfigurationUnitMirrorsADatabaseUnitOfExactlyItsName) {
    KvEntity unused = Make<KvEntity>(KvVorl::configurationUnit, "NoSuchUnit");
    recorder.answer = jbWarning;
    EXPECT_FALSE(Run(unused, kvCheckBasic).passed) << "false whatever the answer";
    EXPECT_EQ(recorder.Ids(), Ids{2407});
    EXPECT_TRUE(Run(unused, kvCheckLimits).passed);
    EXPECT_EQ(recorder.Ids(), Ids{});

    KvConfigurationUnit global = manager.GetConfUnit(S("@Global"), false);
    ASSERT_TRUE(global.IsValid());
    EXPECT_TRUE(Run(global, kvCheckBasic).passed) << recorder.All();
}

TEST_F(Check, TheProjectInfoNamesOnlyTextsAndEachTemplateOnce) {
    KvProjectInfo info;
    ASSERT_TRUE(manager.GetProjectInfo(info));
    EXPECT_TRUE(Run(info).passed) << recorder.All();

    KvIfDataTemplate templ = Make<KvIfDataTemplate>(KvVorl::ifDataTemplate, "T");
    KvIfDataBlock block = Make<KvIfDataBlock>(KvVorl::ifDataBlock, "Global");
    block.SetKind(KvVorl::global, 0);
    templ.AddBlock(block);
    for (int i = 0; i < 3; ++i)
        info.GetIfData().Add().SetEntity(KvVorl::kv_template, templ.GetEntityPtr());
    Outcome out = Run(info);
    EXPECT_EQ(out.ids, (Ids{2309, 2309}));
    EXPECT_EQ(out.names, (std::vector<std::string>{"ifData", "ifData"}));

    KvCDefine define = Make<KvCDefine>(KvVorl::cDefine, "NUMBER");
    define.GetEntityPtr()
        ->Attribute(KvVorl::value)
        ->AddEmbedded(kvAppend, {KvVorl::valInt, KvVorl::null})
        ->Attribute(KvVorl::value)
        ->SetLong(0, 3);
    info.SetName(define);
    recorder.answer = jbError;
    out = Run(info);
    EXPECT_EQ(out.ids, Ids{2170}) << "a failed text suppresses the interface-data test";
    EXPECT_FALSE(out.passed);
}

} // namespace
