#pragma once
// A new project in a temporary directory, made from the empty project, and a notification that records what
// the library reports. The fixture of the library's tests.

#include "kestrin/exception.h"
#include "kestrin/filesystem.h"
#include "kestrin/notification.h"
#include "kestrin/testing.h"
#include "vorl/manager.h"
#include "vorl/values.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorltest {

/// Records every message and question; answers as told (by default: accepts everything).
struct Recorder : JbNotification {
    struct Entry {
        int significance;
        int module;
        std::uint32_t id;
        std::string text;
    };
    int answer = jbInformation;
    std::uint32_t choice = 0;
    std::vector<Entry> messages;

    int Message(int significance, int module, std::uint32_t id, const std::string& text, int) override {
        messages.push_back({significance, module, id, text});
        return answer;
    }
    [[noreturn]] void Terminate(int significance, int module, std::uint32_t id, const std::string& text) override {
        messages.push_back({significance, module, id, text});
        throw JbTerminate(module, id, text);
    }
    std::uint32_t ChooseAction(int significance, int module, std::uint32_t id, const std::string& text, std::uint32_t,
                               const char* const*, std::uint32_t, bool, bool) override {
        messages.push_back({significance, module, id, text});
        return choice;
    }
    /// The ids of the library's messages, in order.
    std::vector<std::uint32_t> Ids() const {
        std::vector<std::uint32_t> ids;
        for (const Entry& e : messages)
            if (e.module == 76)
                ids.push_back(e.id);
        return ids;
    }
    std::string All() const {
        std::string out;
        for (const Entry& e : messages)
            out += std::to_string(e.module) + "/" + std::to_string(e.id) + " " + e.text + "\n";
        return out;
    }
    void Clear() { messages.clear(); }
};

using kestrintest::TempDir;

/// A new, open project.
class ProjectTest : public ::testing::Test {
protected:
    TempDir temp;
    std::string path = temp.Path() + "/project";
    Recorder recorder;
    KvManager manager{&recorder};

    void SetUp() override { ASSERT_TRUE(manager.New(path, false, false, true)) << recorder.All(); }

    /// A new top-level entity, of the handle class T.
    template <class T> T Make(JbSymbol kind, const std::string& name) {
        JbEntityPtr e = manager.GetJbManager().AddEntity({kind, JbSymbol::Intern(name)});
        if (!e)
            throw std::runtime_error("cannot make " + kind.Str() + " " + name);
        return T(e);
    }

    /// Saves, opens the project again in `reopened` (which takes no lock, and reports to `heard`), and expects
    /// the database to read back as it was saved. Call it under ASSERT_NO_FATAL_FAILURE.
    void SaveAndReopen(KvManager& reopened, const Recorder& heard) {
        std::string before, after;
        manager.GetJbManager().Write2TOFA(before);
        ASSERT_TRUE(manager.Save()) << recorder.All();
        ASSERT_TRUE(reopened.Open(path, false, false, true)) << heard.All();
        reopened.GetJbManager().Write2TOFA(after);
        EXPECT_EQ(before, after);
    }
};

/// Sets KvVorl::Max_Type_Level for one test.
class TypeLevel {
public:
    explicit TypeLevel(std::int32_t level) : saved_(KvVorl::Max_Type_Level) { KvVorl::Max_Type_Level = level; }
    ~TypeLevel() { KvVorl::Max_Type_Level = saved_; }
    TypeLevel(const TypeLevel&) = delete;
    TypeLevel& operator=(const TypeLevel&) = delete;

private:
    std::int32_t saved_;
};

inline JbSymbol S(const char* text) { return JbSymbol::Intern(text); }

/// The names that a check or a list collected, as texts, in order.
inline std::vector<std::string> NameTexts(const KvINames& names) {
    std::vector<std::string> texts;
    for (std::uint32_t i = 0; i < names.Size(); ++i)
        texts.push_back(names.Get(i).Str());
    return texts;
}

/// What an integer semantic getter answered: whether it found a value, the value, and its mode's word.
struct IntegerAnswer {
    bool found;
    std::int32_t value;
    std::int32_t mode;
    friend bool operator==(const IntegerAnswer&, const IntegerAnswer&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const IntegerAnswer& a) {
    return out << "{found " << a.found << ", value " << a.value << ", mode " << a.mode << "}";
}

/// What one check answered, and the messages and faulty attributes it left.
struct CheckOutcome {
    bool passed = false;
    std::vector<std::uint32_t> ids;
    std::vector<std::string> names;
    std::string texts;
};

/// Runs `check` on fresh names, with the recorder cleared first.
template <class Check> CheckOutcome Checked(Recorder& recorder, Check check) {
    recorder.Clear();
    KvINames names;
    CheckOutcome out;
    out.passed = check(names);
    out.ids = recorder.Ids();
    out.names = NameTexts(names);
    out.texts = recorder.All();
    return out;
}

} // namespace vorltest
