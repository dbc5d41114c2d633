#pragma once
// The conversion builder for the callers that name the entity in its messages with a text made on demand.

#include "vorl/conv.h"

#include "kvvorl/library.h"

namespace kvconv {

/// KvVorl::BuildIConversion, with `name` opening the messages; the name is made only when one is sent.
bool BuildIConversion(KvIConversion& conv, double lower, double upper, const KvBase& base,
                      const KvConversion& conversion, bool stringConversion, std::int32_t stringLen, bool* ok,
                      const kvvorl::LazyText& name);

} // namespace kvconv
