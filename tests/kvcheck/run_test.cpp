/*
 * Runs the whole-project check over small projects built in the tests and compares its result, the
 * recorded messages and the progress calls with what is expected. A test builds entities, sets
 * limits or options and the recorder's answer, then calls the fixture's `Run`, which empties the
 * recorder before handing over to `CheckAll`. The messages read afterwards therefore belong to the
 * latest run alone, while `options` and `recorder.answer` stay as set until a test changes them.
 * Progress is observed through a recording display, which tests also use to cancel a run or to
 * change the settings in the middle of it.
 */
#include "support/project.h"
#include "vorl/check.h"
#include "vorl/vorl.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

using Ids = std::vector<std::uint32_t>;

/// A progress display that records what it is told, and cancels once it was asked `cancelAt` times.
struct ProgressLog : JbProgress {
    std::vector<std::string> labels;
    // Indexed by progress level, as are the arrays below: level 0 follows the units and level 1
    // the entities. Levels index without a range check, so only 0 and 1 may arrive here.
    std::vector<std::string> texts[2];
    // -1 stands for a level that was given no position yet; a first `Step` without a `SetPos`
    // before it would bring it to 0.
    std::int32_t pos[2] = {-1, -1};
    std::int32_t max[2] = {-1, -1};
    // Counts the calls of `Step` alone. `SetPos` leaves it untouched, so it still gives the number
    // of steps after the position was set anew.
    std::int32_t steps[2] = {0, 0};
    int asked = 0;
    // 0 never cancels, because `asked` is raised before the comparison and so starts at 1.
    int cancelAt = 0;
    bool acknowledged = false;

    void SetLabel(int level, const std::string& text) override { labels.push_back(std::to_string(level) + text); }
    // True for one call only: with `cancelAt` 2 the answers are false, true, false. A run that
    // asked again after the cancel would be told to go on, and `asked` would show it.
    bool IsCancelled() override { return ++asked == cancelAt; }
    void SetText(int level, const std::string& text) override { texts[level].push_back(text); }
    void SetRange(int level, std::int32_t minimum, std::int32_t maximum, std::int32_t step) override {
        // A failure here counts against whichever test uses the display.
        EXPECT_EQ(minimum, 0);
        EXPECT_EQ(step, 1);
        max[level] = maximum;
    }
    void SetPos(int level, std::int32_t position) override { pos[level] = position; }
    void Step(int level) override {
        ++pos[level];
        ++steps[level];
    }
    void AcknowledgeCancel() override { acknowledged = true; }
    std::int32_t GetPos(int level) const override { return pos[level]; }
    std::int32_t GetMax(int level) const override { return max[level]; }
};

class CheckAll : public ProjectTest {
protected:
    KvICheckOptions options;

    // Returns what `CheckAll` returns; the tests meet 0 for a passed run, 1 for a failed one and
    // `checkCancelled`. The manager is a parameter so that a reopened project can be checked with
    // the same options and recorder.
    int Run(KvManager& m, JbProgress* progress = nullptr, bool place = false) {
        recorder.Clear();
        return m.CheckAll(kvCheckBasic | kvCheckLimits, progress, options, place);
    }
    int Run(JbProgress* progress = nullptr, bool place = false) { return Run(manager, progress, place); }

    // Counts the entities the manager holds now, so that expectations need no fixed number for
    // what a new project already contains.
    std::int32_t TopLevelCount() const {
        std::int32_t n = 0;
        for (auto it = manager.OrderedBegin(); it != manager.OrderedEnd(); it.Next())
            ++n;
        return n;
    }
    // The handle stays in the test's hands after the removal, and tests go on comparing its
    // pointer. A failed assertion leaves only this helper, not the calling test.
    void Remove(const KvRoot& entity) {
        ASSERT_TRUE(manager.GetJbManager().RemoveEntity(entity.GetEntityPtr()->Key()));
    }
};

TEST_F(CheckAll, ANewProjectDrawsNoFindingAndTheProgressShowsEveryEntity) {
    ProgressLog progress;
    EXPECT_EQ(Run(&progress), 0) << recorder.All();
    EXPECT_EQ(recorder.messages.size(), 0u) << recorder.All();
    EXPECT_EQ(progress.labels, (std::vector<std::string>{"0ConfUnit:", "1Entity:"}));
    // Steps, entity texts and cancel queries each come once per top-level entity, so the three
    // counts must agree.
    EXPECT_EQ(progress.steps[1], TopLevelCount());
    EXPECT_EQ(progress.texts[1].size(), static_cast<std::size_t>(TopLevelCount()));
    EXPECT_EQ(progress.asked, TopLevelCount());
    EXPECT_EQ(progress.max[0], static_cast<std::int32_t>(manager.GetJbManager().UnitSize()));
    EXPECT_GE(progress.pos[0], progress.max[0]) << "every unit is stepped by the end";
    // Stops the test on an empty list, on which `back()` would be undefined.
    ASSERT_FALSE(progress.texts[0].empty());
    EXPECT_EQ(progress.texts[0].back(), "");
    EXPECT_FALSE(progress.acknowledged);
    // The display is optional: the same project gives the same answer without one.
    EXPECT_EQ(Run(nullptr), 0);
}

TEST_F(CheckAll, AFaultFailsTheRunAndACancelEndsItBeforeTheNextCheck) {
    KvProjectSettings settings;
    ASSERT_TRUE(manager.GetProjectSettings(settings));
    settings.SetEntityNameLen(20);
    // The name has 25 characters, 5 more than the limit of 20.
    Make<KvEntity>(KvVorl::subsystem, "a name longer than twenty");
    // With this answer the reported finding fails the run.
    recorder.answer = jbError;
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(recorder.Ids(), Ids{2080});

    ProgressLog progress;
    // The first query lets the run continue and the second ends it, so `asked` must still be 2
    // afterwards.
    progress.cancelAt = 2;
    EXPECT_EQ(Run(&progress), KvManager::checkCancelled);
    EXPECT_TRUE(progress.acknowledged);
    EXPECT_EQ(progress.asked, 2);
    // The abort notice is the only message: the name that is too long, reported as 2080 by the run
    // before, did not come up ahead of the cancel.
    EXPECT_EQ(recorder.Ids(), Ids{2036}) << recorder.All();
    EXPECT_NE(recorder.messages[0].text.find("Check aborted by user at entity "), std::string::npos);
}

// The limits are read once for a run that changes nothing; every entity of it is still held against them, and the
// next run, repairing or not, against what the settings say then.
TEST_F(CheckAll, EveryEntityOfARunMeetsTheLimitsThatTheSettingsHoldThen) {
    KvProjectSettings settings;
    ASSERT_TRUE(manager.GetProjectSettings(settings));
    // Lengths 2, 4 and 6. Name, display name and description get the same text, so one expected
    // count serves all three limits.
    for (const char* name : {"ab", "abcd", "abcdef"}) {
        KvEntity e = Make<KvEntity>(KvVorl::subsystem, name);
        e.SetDisplayName(name);
        e.SetDescription(name);
    }
    struct Case {
        std::int32_t limit;
        bool repair;
        // How many of the three texts exceed the limit: for 3 these are "abcd" and "abcdef", for 5
        // only "abcdef".
        std::size_t over;
    };
    // The limit goes up as well as down between runs, so a value kept from the previous run would
    // give a wrong count. -1 means no limit, whereas 0 is a real limit that every text exceeds.
    // The case after the repairing one still finds "abcdef" too long, so that repair did not
    // shorten it.
    for (const Case& c : {Case{3, false, 2}, Case{5, false, 1}, Case{-1, false, 0}, Case{1, true, 3}, Case{4, false, 1},
                          Case{0, false, 3}}) {
        settings.SetEntityNameLen(c.limit);
        settings.SetDisplayNameLen(c.limit);
        settings.SetDescriptionLen(c.limit);
        options = KvICheckOptions(c.repair);
        Run();
        std::size_t names = 0, displayNames = 0, descriptions = 0;
        for (const auto& m : recorder.messages) {
            // `rfind` from position 0 can match only at the start, so this keeps the messages
            // about subsystems and leaves out other entities of the project that exceed a low
            // limit.
            if (m.text.rfind("subsystem <|", 0) != 0)
                continue;
            names += m.id == Msg::NameTooLong;
            displayNames += m.id == Msg::DisplayNameTooLong;
            descriptions += m.id == Msg::DescriptionTooLong;
        }
        EXPECT_EQ(names, c.over) << "limit " << c.limit << (c.repair ? ", repairing\n" : "\n") << recorder.All();
        EXPECT_EQ(displayNames, c.over) << "limit " << c.limit;
        EXPECT_EQ(descriptions, c.over) << "limit " << c.limit;
    }
}

// What a run that changes nothing reads once for all its entities is read again once the database changes under it:
// here a progress display lowers the limits while the run goes on, and the entities checked after that are held
// against the lower ones, as in a run that repairs and so reads the limits for each entity.
TEST_F(CheckAll, AChangeDuringTheRunHoldsTheEntitiesAfterItToTheNewLimits) {
    KvProjectSettings settings;
    ASSERT_TRUE(manager.GetProjectSettings(settings));
    for (const char* name : {"ab", "abcd", "abcdef", "abcdefgh"})
        Make<KvEntity>(KvVorl::subsystem, name);
    // Uses the cancel query as a hook into the running check, since it comes once per top-level
    // entity. It never cancels.
    struct Lowering : ProgressLog {
        KvProjectSettings* settings = nullptr;
        bool IsCancelled() override {
            // Entities checked before the third query meet the limit of 100, those after it a
            // limit of 1, which all four names exceed.
            if (++asked == 3)
                settings->SetEntityNameLen(1);
            return false;
        }
    };
    // Indexed by `repair`: element 0 counts for the run that changes nothing, element 1 for the
    // repairing one.
    std::size_t over[2] = {0, 0};
    for (const bool repair : {false, true}) {
        // The previous pass left the limit at 1, so it has to be raised again for both runs to
        // start alike.
        settings.SetEntityNameLen(100);
        Lowering progress;
        progress.settings = &settings;
        options = KvICheckOptions(repair);
        Run(&progress);
        for (const auto& m : recorder.messages)
            over[repair] += m.id == Msg::NameTooLong && m.text.rfind("subsystem <|", 0) == 0;
    }
    // Without this the equality below could hold as 0 == 0, with no subsystem checked after the
    // change.
    EXPECT_GT(over[1], 0u);
    EXPECT_EQ(over[0], over[1]) << recorder.All();
}

TEST_F(CheckAll, VerboseHoldsUntilTheNextRun) {
    options.AddOption("Verbose", 1);
    Run();
    // Said after the run has returned: the option's effect stays with the manager, not just with
    // the run.
    manager.SemInfo(Msg::PlainText, "said");
    EXPECT_EQ(recorder.messages.size(), 1u);
    options = KvICheckOptions();
    Run();
    manager.SemInfo(Msg::PlainText, "said");
    EXPECT_EQ(recorder.messages.size(), 0u) << "an absent option switches it off";
}

TEST_F(CheckAll, EntitiesOfTheUnknownUnitArePlacedOnRequest) {
    KvEntity e = Make<KvEntity>(KvVorl::subsystem, "placed");
    JbUnit* unknown = manager.GetJbManager().UnknownUnit();
    // Placing can only be seen if the new entity really starts in the unknown unit.
    ASSERT_EQ(e.GetEntityPtr()->DefaultUnit(), unknown);
    Run(nullptr, false);
    EXPECT_EQ(e.GetEntityPtr()->DefaultUnit(), unknown);
    Run(nullptr, true);
    EXPECT_NE(e.GetEntityPtr()->DefaultUnit(), unknown);
}

TEST_F(CheckAll, ReferencesToRemovedEntitiesAreReboundToTheirSuccessorOrRemoved) {
    KvEntity target = Make<KvEntity>(KvVorl::cBase, "target");
    KvEntity user = Make<KvEntity>(KvVorl::cBase, "user");
    user.SetEntity(KvVorl::type, target.GetEntityPtr());
    KvEntity tag = Make<KvEntity>(KvVorl::cTag, "tag");
    KvEntity gone1 = Make<KvEntity>(KvVorl::cBase, "gone1");
    KvEntity gone2 = Make<KvEntity>(KvVorl::cBase, "gone2");
    KvEntity kept = Make<KvEntity>(KvVorl::cBase, "kept");
    for (const KvEntity& member : {gone1, gone2, kept})
        tag.AddEntity(KvVorl::members, member.GetEntityPtr());
    Remove(target);
    Remove(gone1);
    Remove(gone2);
    // Same kind and name as the removed `target`, which is what lets the reference be rebound.
    // `gone1` and `gone2` get no such successor, so their references can only be dropped.
    KvEntity successor = Make<KvEntity>(KvVorl::cBase, "target");

    ProgressLog progress;
    Run(&progress);
    EXPECT_EQ(user.GetEntity(KvVorl::type), target.GetEntityPtr()) << "nothing without the option";
    options.AddOption("ReleaseDeletedEntities", 1);
    Run(&progress);
    EXPECT_EQ(user.GetEntity(KvVorl::type), successor.GetEntityPtr());
    ASSERT_EQ(tag.GetSize(KvVorl::members), 1u);
    // `kept` was the third member and is now the first, as the two entries before it are gone.
    EXPECT_EQ(tag.GetEntity(KvVorl::members), kept.GetEntityPtr());
    std::vector<std::string> outcomes;
    // Keeps what follows the last "-> " of each text; the 3 skips the arrow and its blank.
    for (const auto& m : recorder.messages)
        if (m.id == 9000)
            outcomes.push_back(m.text.substr(m.text.rfind("-> ") + 3));
    EXPECT_EQ(outcomes,
              (std::vector<std::string>{"reference repaired successfully", "reference deleted", "reference deleted"}))
        << recorder.All();
}

TEST_F(CheckAll, AReferencedPlaceholderIsReportedAtItsReferrer) {
    KvEntity target = Make<KvEntity>(KvVorl::cBase, "lost");
    KvEntity user = Make<KvEntity>(KvVorl::cBase, "user");
    user.SetEntity(KvVorl::type, target.GetEntityPtr());
    KvEntity other = Make<KvEntity>(KvVorl::cBase, "other");
    other.SetEntity(KvVorl::type, target.GetEntityPtr());
    KvEntity once = Make<KvEntity>(KvVorl::cFile, "once.c");
    user.SetEntity(KvVorl::declFile, once.GetEntityPtr());
    Remove(target);
    Remove(once);
    ASSERT_TRUE(manager.Save()) << recorder.All();
    // Shares the recorder with the first manager, so `Run` clears and fills the same message list
    // for it.
    KvManager reopened(&recorder);
    ASSERT_TRUE(reopened.Open(path, false, false, true)) << recorder.All();

    recorder.answer = jbError;
    EXPECT_EQ(Run(reopened), 1);
    std::vector<std::string> texts;
    // Both ids are accepted because the wording depends on the number of referrers: `target` has
    // two and is reported with a count and an example, `once` has one, which is named directly.
    for (const auto& m : recorder.messages)
        if (m.id == 2038 || m.id == 2039)
            texts.push_back(m.text);
    ASSERT_EQ(texts.size(), 2u) << recorder.All();
    EXPECT_NE(texts[0].find("is referenced from 2 entities e.g. from cBase"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("is referenced from cBase"), std::string::npos) << texts[1];
    EXPECT_EQ(texts[1].back(), ' ') << "no outcome: nothing was deleted";
}

// The run reaches its answer over a map whose axis slot leads to a parameter: the map's rule reports the slot, and
// the answer follows what the application made of that report.
TEST_F(CheckAll, AMapWhoseSlotLeadsToAParameterIsReportedNotRaised) {
    const KvBase uchar(manager.GetJbManager().Entity({KvVorl::numberType, S("unsigned char")}));
    KvMemRegion ram = Make<KvMemRegion>(KvVorl::memRegion, "RAM");
    ram.SetRegionType(KvVorl::ramData);
    KvParameter parameter = Make<KvParameter>(KvVorl::parameter, "notAnAxis");
    KvMap map = Make<KvMap>(KvVorl::kv_map, "map");
    // Both entities get an element type and a memory region so that the axis slot remains the only
    // finding; the ids are compared as a whole below.
    for (KvCalEntity entity : std::initializer_list<KvCalEntity>{parameter, map}) {
        entity.SetElemType(uchar);
        entity.SetMemoryRegion(ram);
    }
    parameter.SetMappingScheme(
        KvMappingScheme(manager.GetJbManager().Entity({KvVorl::mappingSchemeParameter, S("1")}), true));
    map.SetMappingScheme(KvMappingScheme(manager.GetJbManager().Entity({KvVorl::mappingSchemeMap, S("1")}), true));
    // Wrapping the parameter's entity in an axis handle is what gets an entity of the wrong kind
    // into the slot.
    map.SetXAxis(KvAxis(parameter.GetEntityPtr(), true));
    KvIValues values(1, 4, 1, 1);
    values.SetInternalElem(1, 0);
    map.SetSemIValues(values, false);
    for (int answer : {jbInformation, jbError}) {
        recorder.answer = answer;
        // Neither expected answer is -1, so a run that throws before the assignment is noticed
        // here too.
        int result = -1;
        EXPECT_NO_THROW(result = Run());
        EXPECT_EQ(result, answer == jbError ? 1 : 0) << recorder.All();
        EXPECT_EQ(recorder.Ids(), Ids{Msg::MapAxisRefNotAxis}) << recorder.All();
    }
}

} // namespace
