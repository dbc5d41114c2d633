#pragma once
// The value range of a type, for the callers that name the entity in its messages with a text made on demand.

#include "vorl/cdesc.h"

#include "kvvorl/library.h"

namespace kvbase {

/// KvBase::_GetTypeMinMax of `self`, with `name` opening its messages; the name is made only when one is sent.
bool TypeRange(const KvBase& self, double& min, double& max, bool& isEnum, bool& isReal, bool report,
               const kvvorl::LazyText& name);
/// TypeRange for a caller that has found the semantic type `type` of `self` already (`self` itself where it has
/// none), so that the chain is not walked again.
bool RangeOfType(const KvBase& self, const KvBase& type, double& min, double& max, bool& isEnum, bool& isReal,
                 bool report, const kvvorl::LazyText& name);

} // namespace kvbase
