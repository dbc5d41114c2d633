/*
 * Runs the consistency check over small projects and compares the messages it sends, and what is
 * left of the project, with what is expected. The tests on undefined entities create a referrer
 * and a target, remove the target, then save and reopen, because only the reopened project holds a
 * placeholder for the lost target. They set an option, run the check on the reopened manager and
 * pick the recorded texts by message id. The fixture's manager and the reopened one report to the
 * same recorder, whose answer decides whether a report counts as accepted, so it has to be set
 * before the run it should affect.
 */
#include "support/project.h"
#include "vorl/check.h"
#include "vorl/vorl.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

class CheckRun : public ProjectTest {
protected:
    KvICheckOptions options;

    // Clears the recorder first, so that the texts read afterwards come from this run alone and
    // not from saving, opening or an earlier check.
    int Run(KvManager& m) {
        recorder.Clear();
        return m.CheckAll(kvCheckBasic | kvCheckLimits, nullptr, options, false);
    }
    /// The texts of the messages `id`, in order.
    std::vector<std::string> Texts(std::uint32_t id) const {
        std::vector<std::string> texts;
        // An id is compared together with its module, since the same number from another module
        // would be a different message.
        for (const auto& m : recorder.messages)
            if (m.module == 76 && m.id == id)
                texts.push_back(m.text);
        return texts;
    }
    // Removes the target by its key and leaves the referrer alone, so the referrer still points to
    // it when the project is saved. A failed ASSERT in here leaves only this helper; the test
    // itself goes on.
    void Remove(const KvRoot& entity) {
        ASSERT_TRUE(manager.GetJbManager().RemoveEntity(entity.GetEntityPtr()->Key()));
    }
    /// Saves and opens the project again: what was referred to but removed is then an undefined placeholder.
    std::unique_ptr<KvManager> Reopened() {
        EXPECT_TRUE(manager.Save()) << recorder.All();
        // The new manager reads the project from disk, so the save has to come first. Entities
        // made through the old manager do not belong to this one; tests look them up again by kind
        // and name.
        auto reopened = std::make_unique<KvManager>(&recorder);
        EXPECT_TRUE(reopened->Open(path, false, false, true)) << recorder.All();
        return reopened;
    }
};

TEST_F(CheckRun, UndefinedEntitiesOfTheNamedKindsAreDeletedSemantically) {
    KvRoot file = Make<KvRoot>(KvVorl::cFile, "gone.c");
    KvRoot define = Make<KvRoot>(KvVorl::cDefine, "GONE");
    KvRoot user = Make<KvRoot>(KvVorl::cBase, "user");
    user.SetEntity(KvVorl::declFile, file.GetEntityPtr());
    // The define is referred to through another attribute than the file, so one referrer yields
    // two placeholders of different kinds.
    user.GetEntityPtr()->Attribute(KvVorl::arraySize)->AddEntity(JbAttribute::append, define.GetEntityPtr().get());
    Remove(file);
    Remove(define);
    auto reopened = Reopened();
    // AnyEntity finds the placeholder too. Seeing it before the run proves that its absence later
    // is the work of the check.
    ASSERT_TRUE(reopened->GetJbManager().AnyEntity({KvVorl::cFile, S("gone.c")}));

    options.AddOption("DeleteUndefinedEntities", 64);
    Run(*reopened);
    const std::vector<std::string> texts = Texts(2038);
    ASSERT_EQ(texts.size(), 2u) << recorder.All();
    // The order of the two messages is left open: the one that names gone.c is taken as the
    // deletion, the other as the entity that was kept.
    const std::string& deleted = texts[0].find("gone.c") != std::string::npos ? texts[0] : texts[1];
    const std::string& kept = texts[0].find("gone.c") != std::string::npos ? texts[1] : texts[0];
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(deleted.rfind("source file 'gone.c' is referenced from cBase user", 0), 0u)
        << "without a location: " << deleted;
    EXPECT_NE(deleted.find("but not defined -> entity successfully deleted!"), std::string::npos) << deleted;
    EXPECT_NE(kept.find("cBase <|user|>: "), std::string::npos) << "at the referrer: " << kept;
    EXPECT_EQ(kept.back(), ' ') << "no outcome for a kind outside the mask: " << kept;

    EXPECT_FALSE(reopened->GetJbManager().AnyEntity({KvVorl::cFile, S("gone.c")}));
    EXPECT_TRUE(reopened->GetJbManager().AnyEntity({KvVorl::cDefine, S("GONE")}));
    KvRoot reopenedUser(reopened->GetJbManager().Entity({KvVorl::cBase, S("user")}), true);
    // Deleting the placeholder also takes the reference out of the referrer; otherwise the next
    // save would write it again.
    EXPECT_FALSE(reopenedUser.HasAttribute(KvVorl::declFile));

    // Only values of 1 or more take effect, and only the exact kinds of the mask.
    options = KvICheckOptions();
    // In two's complement -1 has all bits set, so the define would vanish if the value were used
    // as a mask.
    options.AddOption("DeleteUndefinedEntities", -1);
    Run(*reopened);
    EXPECT_TRUE(reopened->GetJbManager().AnyEntity({KvVorl::cDefine, S("GONE")}));
}

TEST_F(CheckRun, AnUndefinedEntityThatCannotGoIsReportedAtItsReferrer) {
    KvRoot file = Make<KvRoot>(KvVorl::cFile, "gone.c");
    KvRoot user = Make<KvRoot>(KvVorl::cBase, "user");
    user.SetEntity(KvVorl::declFile, file.GetEntityPtr());
    Remove(file);
    // The unit must be given before the project is saved, so that the reopened user has a default
    // unit that can be locked below.
    user.SetDefaultConfUnit();
    auto reopened = Reopened();
    KvRoot reopenedUser(reopened->GetJbManager().Entity({KvVorl::cBase, S("user")}), true);
    // Taking the reference out would change the user, which its read-only unit forbids. That makes
    // the deletion fail although mask 64 covers files.
    reopenedUser.GetEntityPtr()->DefaultUnit()->SetFlags(JbUnit::flagReadOnly, 0);

    options.AddOption("DeleteUndefinedEntities", 64);
    recorder.answer = jbError;
    EXPECT_EQ(Run(*reopened), 1);
    const std::vector<std::string> texts = Texts(2038);
    ASSERT_EQ(texts.size(), 1u) << recorder.All();
    EXPECT_NE(texts[0].find("cBase <|user|>: "), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("-> could not delete entity!"), std::string::npos) << texts[0];
    // A failed deletion leaves both ends as they were: the placeholder and the reference to it.
    EXPECT_TRUE(reopened->GetJbManager().AnyEntity({KvVorl::cFile, S("gone.c")}));
    EXPECT_TRUE(reopenedUser.HasAttribute(KvVorl::declFile));
}

// A placeholder that holds placeholders is what a reference into a removed entity leaves: it is reported with the
// count of what it holds, and stays, even where its kind may be deleted.
TEST_F(CheckRun, AnUndefinedEntityThatHoldsOthersIsReportedAndKept) {
    KvRoot function = Make<KvRoot>(KvVorl::calFunction, "F");
    // The user refers to the inner entity and not to the function, so after the removal the
    // placeholder for F has to hold one for inner.
    KvRoot inner(function.GetEntityPtr()->AddEntity({KvVorl::cBase, S("inner")}), true);
    KvRoot user = Make<KvRoot>(KvVorl::cBase, "user");
    user.SetEntity(KvVorl::type, inner.GetEntityPtr());
    Remove(function);
    auto reopened = Reopened();
    JbEntityPtr placeholder = reopened->GetJbManager().AnyEntity({KvVorl::calFunction, S("F")});
    ASSERT_TRUE(placeholder && placeholder->IsUndefined());

    options.AddOption("DeleteUndefinedEntities", 1);
    recorder.answer = jbError;
    EXPECT_EQ(Run(*reopened), 1);
    // This case has its own message id; 2038 is the one for placeholders that hold nothing.
    const std::vector<std::string> texts = Texts(2054);
    ASSERT_EQ(texts.size(), 1u) << recorder.All();
    EXPECT_EQ(texts[0],
              "calibration function F is undefined and has 1 member(s) which is/are referenced from another entity; "
              "Please see online help to get further information");
    EXPECT_TRUE(reopened->GetJbManager().AnyEntity({KvVorl::calFunction, S("F")})) << "nothing is deleted";
}

TEST_F(CheckRun, ALogFileUsedTwiceIsReportedAtTheSecondComponent) {
    KvCalComponent first = Make<KvCalComponent>(KvVorl::calComponent, "first");
    KvCalComponent second = Make<KvCalComponent>(KvVorl::calComponent, "second");
    Make<KvCalComponent>(KvVorl::calComponent, "none");
    KvCalComponent third = Make<KvCalComponent>(KvVorl::calComponent, "third");
    first.SetLogFile("Trace.log");
    // The name differs from the first only in case and still counts as the same file. The
    // component without a log file and the one with another name add no message.
    second.SetLogFile("TRACE.LOG");
    third.SetLogFile("other.log");
    recorder.answer = jbError;
    EXPECT_EQ(Run(manager), 1);
    const std::vector<std::string> texts = Texts(2160);
    ASSERT_EQ(texts.size(), 1u) << recorder.All();
    EXPECT_NE(texts[0].find("second log file 'TRACE.LOG' is also contained in calibration component first log file "
                            "'Trace.log'"),
              std::string::npos)
        << texts[0];

    // Each run starts afresh.
    recorder.answer = jbInformation;
    Run(manager);
    EXPECT_EQ(Texts(2160).size(), 1u);
    // The map carries the names met so far from one component to the next. Called with a map of
    // its own, the check accepts two different names and leaves an entry for each.
    std::map<std::string, KvCalComponent> seen;
    EXPECT_TRUE(third.CheckLogFiles(seen));
    EXPECT_TRUE(first.CheckLogFiles(seen));
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
