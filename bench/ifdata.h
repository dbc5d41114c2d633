#pragma once
// The whole-project check of the reference project when a tenth of its objects carry interface data: one
// template whose block serves every object kind, and on every tenth object a proxy whose instances follow it.

#include "reference.h"

#include <string>

namespace bench {

/// Registers "check with interface data/ormlib/<objects>" on the project written at `project`.
void RegisterInterfaceData(const Content& content, const std::string& project, double minTime, int repetitions);

} // namespace bench
