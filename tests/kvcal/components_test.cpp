/*
 * Checks that no two calibration components write the same log file, and how a component comes by
 * its log file. Names are compared without regard to letter case. CheckLogFiles works over a run:
 * the caller passes the same map to every component, and the first one to use a name keeps it.
 * CheckLogFileUnique needs no map and compares one component with the others in the project.
 */
#include "support/project.h"
#include "vorl/cal.h"
#include "vorl/messages.h"

#include <map>
#include <string>
#include <vector>

using namespace vorltest;

namespace {

class Components : public ProjectTest {
protected:
    KvCalComponent Component(const std::string& name, const char* logFile) {
        KvCalComponent component = Make<KvCalComponent>(KvVorl::calComponent, name);
        // A null name leaves the attribute unset, which differs from setting an empty name.
        if (logFile)
            component.SetLogFile(logFile);
        return component;
    }
};

} // namespace

TEST_F(Components, TheFirstComponentOfARunKeepsItsLogFile) {
    struct Case {
        const char* name;
        const char* logFile;
        bool reported;
    };
    const Case cases[] = {
        {"a", "engine.log", false}, {"b", "ENGINE.LOG", true}, {"c", nullptr, false},
        {"d", "other.log", false},  {"e", "Engine.Log", true}, {"f", "engine.log ", false},
    };
    std::map<std::string, KvCalComponent> seen;
    // With this answer a reported clash makes the check return false, so the result can be
    // compared with `reported`.
    recorder.answer = jbError;
    for (const Case& c : cases) {
        recorder.Clear();
        KvCalComponent component = Component(c.name, c.logFile);
        EXPECT_EQ(component.CheckLogFiles(seen), !c.reported) << c.name;
        EXPECT_EQ(recorder.Ids(), c.reported ? std::vector<std::uint32_t>{2160} : std::vector<std::uint32_t>{})
            << c.name;
        EXPECT_EQ(component.CheckLogFiles(seen), !c.reported) << c.name << ": a component never clashes with itself";
    }
    // The keys come from a, d and f. The names of b and e fold to a's key, c has no file, and the
    // trailing blank makes f's name a different one.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.at("ENGINE.LOG").InstanceName(), S("a"));
}

TEST_F(Components, TheMessageNamesBothComponentsAndTheirFilesAsWritten) {
    std::map<std::string, KvCalComponent> seen;
    Component("first", "Engine.log").CheckLogFiles(seen);
    Component("second", "ENGINE.log").CheckLogFiles(seen);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_NE(recorder.messages[0].text.find(
                  "calibration component second log file 'ENGINE.log' is also contained in calibration component first "
                  "log file 'Engine.log'"),
              std::string::npos)
        << recorder.All();
}

TEST_F(Components, OneComponentAgainstAllOthers) {
    KvCalComponent a = Component("a", "x.log");
    Component("b", "X.LOG");
    Component("c", "x.LOG");
    Component("d", "y.log");
    KvCalComponent none = Component("none", nullptr);
    recorder.answer = jbError;
    // b and c differ from a in letter case alone and give one report each; d has another name and
    // gives none.
    EXPECT_FALSE(a.CheckLogFileUnique());
    EXPECT_EQ(recorder.Ids(), (std::vector<std::uint32_t>{2160, 2160}));
    recorder.Clear();
    EXPECT_TRUE(none.CheckLogFileUnique());
    EXPECT_TRUE(Component("e", "z.log").CheckLogFileUnique());
    EXPECT_TRUE(recorder.Ids().empty());
}

TEST_F(Components, TheLogFileIsTheComponentsOwn) {
    KvCalComponent templ = Component("templ", "t.log");
    KvCalComponent user = Component("user", nullptr);
    std::string file;
    KvIMode mode;
    EXPECT_FALSE(user.GetSemLogFile(file, &mode));
    EXPECT_FALSE(mode.IsValid());
    user.SetTemplate(templ);
    // The user still has no log file of its own, so the name now comes from the template and the
    // mode says so.
    ASSERT_TRUE(user.GetSemLogFile(file, &mode));
    EXPECT_EQ(file, "t.log");
    EXPECT_TRUE(mode.IsValid() && mode.IsInTemplate());
}
