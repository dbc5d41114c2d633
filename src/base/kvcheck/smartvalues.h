#pragma once
// The check of one smart-variable value, shared by the checks of the entities that hold such values.

#include "vorl/ifdata.h"

#include <cstdint>
#include <string>

namespace kvvorl {

/// Whether `value` holds what its kind requires (reported under `name`) and, at level 1, names a smart variable
/// that exists (else 2319, with `smartVariable` appended to `names`).
bool SmartValuePasses(const KvValSmartVariable& value, std::int32_t level, KvINames& names, const std::string& name);

} // namespace kvvorl
