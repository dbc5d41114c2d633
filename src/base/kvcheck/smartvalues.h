#pragma once
// The check of one smart-variable value, shared by the checks of the entities that hold such values.

#include "vorl/ifdata.h"

#include <cstdint>
#include <string>

namespace kvvorl {

/// The check of the value itself (KvValSmartVariable::_ImplCheck), under `name`, with the options of the check
/// that holds it.
bool SmartValuePasses(const KvValSmartVariable& value, std::int32_t level, KvINames& names,
                      const KvICheckOptions& options, const std::string& name);

} // namespace kvvorl
