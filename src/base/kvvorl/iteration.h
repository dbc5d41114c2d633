#pragma once
// What the walks of the library share: the test of a template that their filters and predicates apply.

#include "vorl/root.h"

namespace kvvorl {

/// Whether the entity's own `isTemplate` holds a first value naming "true". A value seen through the entity's
/// template does not count: the entities made from a template are ordinary entities.
bool HasOwnTemplateMark(const KvRoot& entity);

} // namespace kvvorl
