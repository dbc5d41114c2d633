#pragma once
// The reference project made as an application makes it: every entity by KvTransaction::Create, every value
// by its class's setter, in a new project from the empty one.

#include "reference.h"

#include <string>

namespace bench {

/// Registers "create/ormlib/<objects>", which times the creation of `content` (not its save), with projects
/// made in `work`. The content is created and checked once beforehand; when the check finds anything, the
/// benchmark fails with the findings instead of running. `content` must outlive the run.
void RegisterCreation(const Content* content, const std::string& work, double minTime, int repetitions);

} // namespace bench
