#pragma once
// What the navigator reads of struct, union and enum tags.

#include "vorl/cdesc.h"

namespace kvnav {

/// The tag's own member list (or its template's) when it holds a member.
inline bool TagMembers(const KvBase& tag, KvBaseMembers& members) {
    JbConstAttributePtr list = tag.GetEntityPtr()->ConstAttribute(KvVorl::members);
    if (!list || list->Empty())
        return false;
    members = KvBaseMembers(list);
    return true;
}

/// The member {type, name} of the tag's own member list.
inline bool TagMember(const KvBase& tag, KvBase& member, JbSymbol type, JbSymbol name) {
    KvBaseMembers members;
    return TagMembers(tag, members) && members.GetBase(member, type, name);
}

/// Whether the entity is a tag whose own kind is struct or union.
inline bool IsStructOrUnion(const KvBase& entity) {
    JbSymbol kind;
    return entity.IsKindOf(KvVorl::cTag) && entity.GetEnum(KvVorl::kind, kind) &&
           (kind == KvVorl::kv_struct || kind == KvVorl::kv_union);
}

} // namespace kvnav
