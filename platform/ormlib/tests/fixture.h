/*
 * Gives the tests a project directory and a database opened over it. Make has to run before Open,
 * since it writes the schema, the project description and the unit files that Open reads in turn.
 * Save writes the units and then the description, so a second Database can open the same directory
 * and see the result. Messages from loading and saving gather in the recorder, whose text the
 * tests print on failure.
 */
#pragma once
// A small project on disk for the tests of the database: a schema of a few kinds and two units.

#include "kestrin/filesystem.h"
#include "kestrin/notification.h"
#include "kestrin/testing.h"
#include "ormlib/manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ormtest {

inline const char* const schemaText = R"(version 4.1.0.0
kind root {
    description  text 0..1
}
kind mlString : root {
    value        text 0..1
}
kind val : root {
    value        real 0..* tunable
}
kind entity : root {
    comments     ref 0..* -> mlString
    number       integer 0..1
    limits       real 0..2
    names        text 0..*
    type         ref 0..1 -> entity
    members      ref 0..* -> entity
    values       ref 0..* -> val tunable
}
kind item : entity { }
kind group : entity { }
kind special : group { }
)";

/// Collects what the database reports, and answers as told.
struct Recorder : JbNotification {
    int answer = -1; // accept everything, quietly
    std::vector<std::pair<std::uint32_t, std::string>> messages;
    int Message(int significance, int, std::uint32_t id, const std::string& text, int) override {
        messages.emplace_back(id, text);
        // With -1 an error is answered as an error and the rest as information; another value is
        // returned as it stands.
        return answer == -1 ? (significance == jbError ? jbError : jbInformation) : answer;
    }
    std::string All() const {
        std::string out;
        for (const auto& m : messages)
            out += std::to_string(m.first) + " " + m.second + "\n";
        return out;
    }
};

using kestrintest::TempDir;

inline void WriteFile(const std::string& path, const std::string& text) {
    ASSERT_TRUE(JbFileSystem::WriteFileSynced(path, text)) << JbFileSystem::LastError();
}

inline std::string ReadFile(const std::string& path) {
    std::string text;
    JbFileSystem::ReadFile(path, text);
    return text;
}

/// One open database over a project directory.
struct Database {
    // The order of these members matters: the manager takes the recorder's address and the
    // description takes the manager's, so each is built after what it points to and destroyed
    // before it.
    Recorder recorder;
    JbEntityManager manager{JbSymbol::Intern("theManager"), nullptr, &recorder, nullptr};
    JbProjectDescription description{&manager};

    bool Open(const std::string& path) {
        return description.Load(path, "@ProDat.tfa", "@Schema.tfa") && description.InitializeManager(manager) &&
               manager.OpenUnits(false);
    }
    bool Save() {
        // The comma expression drops what UpdateDescription gives and goes on with true, so the
        // description is updated and saved only once FastSave has succeeded.
        return manager.FastSave(false, true) && (description.UpdateDescription(manager), true) &&
               description.Save(false);
    }
    JbEntityPtr Top(const char* kind, const char* name) const {
        return manager.Entity({JbSymbol::Intern(kind), JbSymbol::Intern(name)});
    }
};

/// A project with the test schema and the units A and B, from the texts given.
class Project : public ::testing::Test {
protected:
    TempDir temp;
    // Built from temp, which therefore has to be declared first.
    std::string dir = temp.Path() + "/project";

    void Make(const std::string& a, const std::string& b = "", const std::string& description = "") {
        ASSERT_TRUE(JbFileSystem::MakeDirectory(dir));
        WriteFile(dir + "/@Schema.tfa", schemaText);
        WriteFile(dir + "/@ProDat.tfa", description.empty() ? "@unit A {\n}\n@unit B {\n}\n" : description);
        WriteFile(dir + "/A.tfa", a);
        WriteFile(dir + "/B.tfa", b);
    }
    std::string Unit(const char* name) const { return ReadFile(dir + "/" + name + ".tfa"); }
};

inline JbSymbol S(const char* text) { return JbSymbol::Intern(text); }

} // namespace ormtest
