#pragma once
// The steps along the links of types and instances that the sources of this folder share.

#include "vorl/cdesc.h"

#include <cstdint>

namespace kvbase {

/// The entity that `attr` refers to at position 0, when it is neither removed nor a placeholder.
inline bool Link(const KvRoot& from, JbSymbol attr, KvBase& to) { return from.GetEntity(attr, to, 0); }
/// The type link: `type`, or with `useElemType` the element type of an instrumentation entity without `type`.
bool TypeLink(const KvBase& from, KvBase& to, bool useElemType);
/// The next entity along instanceOf, else along the type link.
bool AnyLink(const KvBase& from, KvBase& to);
/// Whether the entity is an array element, named by its bracketed indices.
bool IsArrayElement(const KvRoot& entity);
/// Ends a walk with message 1003 for `reached` once it has taken as many steps as a chain may have.
void Bound(std::int32_t steps, const KvRoot& reached);

} // namespace kvbase
