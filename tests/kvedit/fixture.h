#pragma once
// What the tests of editing share: the messages since the last look, the project as saved, and the project
// compared with itself read back.

#include "support/files.h"
#include "support/project.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace vorltest {

/// The helpers of the editing tests over the fixture `Base` (ProjectTest or one derived from it).
template <class Base> class EditingTest : public Base {
protected:
    /// The ids of the messages since the last call.
    std::vector<std::uint32_t> Reported() {
        std::vector<std::uint32_t> ids = this->recorder.Ids();
        this->recorder.Clear();
        return ids;
    }
    std::string LastText() const { return this->recorder.messages.empty() ? "" : this->recorder.messages.back().text; }
    /// The files of the project after a save.
    std::map<std::string, std::string> Saved() {
        EXPECT_TRUE(this->manager.Save()) << this->recorder.All();
        return Snapshot(this->path);
    }
};

/// The top-level entities as the database writes them, each with its unit, in sorted order: a reopened project
/// orders them by its files.
inline std::vector<std::string> Text(const KvManager& m) {
    std::vector<std::string> out;
    for (auto it = m.OrderedBegin(); it != m.OrderedEnd(); it.Next()) {
        const JbEntityPtr e = (*it).GetEntityPtr();
        std::string text = e->DefaultUnit()->Name().Str() + ": ";
        e->Write2TOFA(text);
        out.push_back(std::move(text));
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace vorltest
