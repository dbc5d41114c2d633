#pragma once
// The value range of a type, for the callers that name the entity in its messages with a text made on demand.

#include "vorl/cdesc.h"

#include "kvvorl/library.h"

namespace kvbase {

/// KvBase::_GetTypeMinMax of `self`, with `name` opening its messages; the name is made only when one is sent.
/// `clean`, where given, is set to whether the range was found with nothing to report: such a read gives the same
/// range and sends nothing, whether it reports or not.
bool TypeRange(const KvBase& self, double& min, double& max, bool& isEnum, bool& isReal, bool report,
               const kvvorl::LazyText& name, bool* clean = nullptr);
/// TypeRange for a caller that has found the semantic type `type` of `self` already (`self` itself where it has
/// none), so that the chain is not walked again.
bool RangeOfType(const KvBase& self, const KvBase& type, double& min, double& max, bool& isEnum, bool& isReal,
                 bool report, const kvvorl::LazyText& name, bool* clean = nullptr);

} // namespace kvbase
