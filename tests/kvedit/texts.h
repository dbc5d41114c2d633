#pragma once
// How the tests of editing compare a project with the same project read back.

#include "vorl/manager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vorltest {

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
