// Editor lists: the members they hold, and the back reference by which each member names its lists.

#include "vorl/cal.h"

namespace {

// The form in which the member list holds a member of this kind; false for a kind it does not hold.
bool FormOf(const KvEntity& member, KvEntity::EmbeddEntity& how) {
    if (member.IsKindOf(KvVorl::corrGroup))
        how = KvEntity::ReferencedMember;
    else if (member.IsKindOf(KvVorl::instrEntity))
        how = KvEntity::EmbeddedMember;
    else
        return false;
    return true;
}

// Makes this list the last one that the member names, so that a stale reference to it does not stand twice.
void RecordIn(KvEntity& member, const KvEditorList& list) {
    KvEditorListArray lists(member.GetEntityPtr()->Attribute(KvVorl::editorList));
    lists.Remove(list);
    lists.Add(list);
}

} // namespace

// A member that is in the list already only moves, and its back reference is left as it is. A new one names the
// list once it stands in it, so that a member the list refuses names no list that does not hold it.
bool KvEditorList::AddSemMember(KvEntity& member, std::uint32_t position) {
    EmbeddEntity how = EmbeddedMember;
    if (!FormOf(member, how))
        return false;
    const bool moved = _RemoveMember(how, member, KvVorl::memberList);
    const bool added = _AddMember(how, member, KvVorl::memberList, position);
    if (added && !moved)
        RecordIn(member, *this);
    return added;
}

bool KvEditorList::AddSemOnlineMember(KvEntity& member, std::uint32_t position) {
    if (!member.IsKindOf(KvVorl::instrEntity))
        return false;
    const bool moved = _RemoveMember(EmbeddedMember, member, KvVorl::onlineMemberList);
    const bool added = _AddMember(EmbeddedMember, member, KvVorl::onlineMemberList, position);
    if (added && !moved)
        RecordIn(member, *this);
    return added;
}
