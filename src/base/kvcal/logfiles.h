#pragma once
// The log files of one whole-project check, held in a hash: the run only asks whether a file was named before,
// never for the files in order.

#include "vorl/cal.h"

#include <string>
#include <unordered_map>

namespace kvcal {

/// Each upper-cased log file of a run, with the first component that named it.
using LogFiles = std::unordered_map<std::string, KvCalComponent>;

/// The rule of KvCalComponent::CheckLogFiles over `seen`, with the same reports and answer.
bool CheckLogFiles(const KvCalComponent& component, LogFiles& seen);

} // namespace kvcal
