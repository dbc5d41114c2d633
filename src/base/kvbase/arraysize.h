#pragma once
// The integer dimensions of a type or instance together with the array size they were read from, for the
// callers that go on to look at the size's elements and would otherwise walk the chain a second time.

#include "vorl/cdesc.h"

#include <cstdint>

namespace kvbase {

/// KvBase::GetSemIntArraySize of `self`. `sizes` receives the array size that `self` holds or inherits, and
/// `hasSizes` whether there is one; an element of a string array has none of its own even where it takes its
/// length from its parent's.
std::int32_t IntArraySize(const KvBase& self, std::int32_t& d1, std::int32_t& d2, std::int32_t& d3, KvIMode* mode,
                          KvBaseArraySize& sizes, bool& hasSizes);

} // namespace kvbase
