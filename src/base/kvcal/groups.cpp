// Mux groups and correction groups: member lists of paths in which each member stands in one group of a kind.

#include "vorl/cal.h"

#include "vorl/instr.h"
#include "vorl/navigator.h"

namespace {

// Takes the member out of the first other group of the same kind that holds it. The groups are found through
// the paths that refer to the member's instance, so that no group is visited that does not name it.
template <class Group, class Member>
void LeaveOtherGroup(const Group& joining, const KvEntity& instance, Member& member) {
    for (KvEntity::RevRefIterator i = instance.RevRefBegin(); i != instance.RevRefEnd(); i.Next()) {
        JbEntityPtr referrer = i.DirectEntity();
        JbEntity* holder = referrer->IsKindOf(KvVorl::path) ? referrer->Parent() : nullptr;
        if (!holder || !holder->IsKindOf(Group::Kind()) || holder == joining.GetEntityPtr().get())
            continue;
        Group other(JbEntityPtr(holder), true);
        if (other.RemoveSemMember(member))
            return;
    }
}

} // namespace

// The member leaves the other group only once it stands in this one, so that a member this list refuses keeps the
// membership it had.
bool KvMuxGroup::AddSemMember(KvOnline& online, std::uint32_t position) {
    const bool moved = RemoveSemMember(online);
    if (!_AddMember(EmbeddedMember, online, KvVorl::memberList, position))
        return false;
    if (!moved)
        LeaveOtherGroup(*this, online, online);
    return true;
}

bool KvMuxGroup::RemoveSemMember(KvOnline& online) { return _RemoveMember(EmbeddedMember, online, KvVorl::memberList); }

bool KvCorrGroup::AddSemMember(const KvNavigator& member, std::uint32_t position) {
    const bool moved = RemoveSemMember(member);
    if (!_AddMember(member, KvVorl::memberList, position))
        return false;
    if (!moved)
        LeaveOtherGroup(*this, member.GetRoot(), member);
    return true;
}

bool KvCorrGroup::RemoveSemMember(const KvNavigator& member) { return _RemoveMember(member, KvVorl::memberList); }
