#pragma once
// What the navigator reads of struct, union and enum tags.

#include "vorl/cdesc.h"

namespace kvnav {

/// The entity seen as a tag, without a kind check: the navigator asks entities it has already found to be tags,
/// or to have a tag's member list.
inline KvCTag AsTag(const KvBase& entity) { return KvCTag(entity.GetEntityPtr(), true); }

/// Whether the entity is a tag whose own kind is struct or union.
inline bool IsStructOrUnion(const KvBase& entity) {
    JbSymbol kind;
    return entity.IsKindOf(KvVorl::cTag) && AsTag(entity).GetKind(kind) &&
           (kind == KvVorl::kv_struct || kind == KvVorl::kv_union);
}

} // namespace kvnav
