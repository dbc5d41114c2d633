#pragma once
// The value range of a type, for the callers that name the entity in its messages with a text made on demand.

#include "vorl/cdesc.h"

#include "kvvorl/library.h"

namespace kvbase {

/// The entity whose range TypeRange reads for `self`: its semantic type at level zero, else `self` itself.
KvBase RangeType(const KvBase& self);
/// KvBase::_GetTypeMinMax of `self`, with `name` opening its messages; the name is made only when one is sent.
/// `clean`, where given, is set to whether the range was found with nothing to report: such a read gives the same
/// range and sends nothing, whether it reports or not.
bool TypeRange(const KvBase& self, double& min, double& max, bool& isEnum, bool& isReal, bool report,
               const kvvorl::LazyText& name, bool* clean = nullptr);
/// TypeRange for a caller that has found the semantic type `type` of `self` at level zero already (`self` itself
/// where it has none), so that the chain is not walked again.
bool RangeOfType(const KvBase& self, const KvBase& type, double& min, double& max, bool& isEnum, bool& isReal,
                 bool report, const kvvorl::LazyText& name, bool* clean = nullptr);
/// TypeRange of `found`, an entity that RangeType gave. The type chain ended at it, so only a definition of its own
/// leads on; without one it is its own range type, and the chain from it holds it alone.
bool RangeOfFound(const KvBase& found, double& min, double& max, bool& isEnum, bool& isReal, bool report,
                  const kvvorl::LazyText& name, bool* clean = nullptr);

} // namespace kvbase
