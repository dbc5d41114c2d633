// Mux groups and correction groups: member lists of paths in which each place stands in one group of a kind.

#include "vorl/cal.h"

#include "vorl/inherit.h"
#include "vorl/instr.h"
#include "vorl/navigator.h"

#include "kvvorl/library.h"

namespace {

// Takes the place out of the first other group of the same kind that holds it. The groups are found through the
// paths that refer to the place's instance, so that no group is visited that does not name it.
template <class Group> void LeaveOtherGroup(const Group& joining, const KvNavigator& member) {
    const KvBase root = member.GetRoot();
    for (KvEntity::RevRefIterator i = root.RevRefBegin(); i != root.RevRefEnd(); i.Next()) {
        JbEntityPtr path = i.DirectEntity();
        if (!path || !path->IsKindOf(KvVorl::path) || !path->AttributeParent() ||
            path->AttributeParent()->Name() != KvVorl::memberList)
            continue;
        JbEntity* holder = path->Parent();
        if (!holder || holder == joining.GetEntityPtr().get() || holder->IsDeleted() ||
            !holder->IsKindOf(Group::Kind()))
            continue;
        Group other(JbEntityPtr(holder), true);
        if (other.RemoveSemMember(member))
            return;
    }
}

// A new member leaves the other group of the kind only once it stands in this one, so that a member the list
// refuses keeps the membership it had. A member that stands in the group already only moves.
template <class Group> bool Joined(const Group& group, const KvNavigator& member, bool added) {
    if (added)
        LeaveOtherGroup(group, member);
    return added;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Mux groups

bool KvMuxGroup::GetMemberList(KvPathArray& list) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::memberList, list);
}
bool KvMuxGroup::GetSemMemberList(KvPathArray& list, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::memberList, list, mode);
}

// A path to a member that is no entity yet ends on the member's definition in the struct type, and one that does
// not fit the structure ends on an entity above the member: neither is the measurement.
bool KvMuxGroup::GetSemMember(KvOnline& member, std::uint32_t pos) const {
    KvNavigator place;
    if (!GetSemMember(place, pos) || place.Size() == 0 || place.IsVirtual())
        return false;
    member = KvOnline(place.GetCurrent().GetEntityPtr(), true);
    return true;
}

bool KvMuxGroup::GetSemMember(KvNavigator& member, std::uint32_t pos) const {
    return pos < GetSize(KvVorl::memberList) && _GetMember(member, KvVorl::memberList, pos);
}

namespace {

// The navigator that stands on the measurement itself. One nested where no member list of its instance leads
// stops above it, on an entity that is not the measurement: it has no place of its own.
bool PlaceOf(const KvOnline& member, KvNavigator& place) {
    place = KvNavigator(member);
    return place.Size() > 0 && place.GetCurrent() == member;
}

} // namespace

bool KvMuxGroup::AddSemMember(KvOnline& member, std::uint32_t pos) {
    KvNavigator place;
    return PlaceOf(member, place) && AddSemMember(place, pos);
}
bool KvMuxGroup::AddSemMember(const KvNavigator& member, std::uint32_t pos) {
    if (member.Size() == 0)
        return false;
    if (RemoveSemMember(member))
        return _AddMember(member, KvVorl::memberList, pos);
    return Joined(*this, member, _AddMember(member, KvVorl::memberList, pos));
}
bool KvMuxGroup::RemoveSemMember(KvOnline& member) {
    KvNavigator place;
    return PlaceOf(member, place) && RemoveSemMember(place);
}
bool KvMuxGroup::RemoveSemMember(const KvNavigator& member) { return _RemoveMember(member, KvVorl::memberList); }

// ---------------------------------------------------------------------------------------------------------------
// Correction groups

bool KvCorrGroup::GetMemberList(KvPathArray& list) const {
    return kvvorl::SeenList(*GetEntityPtr(), KvVorl::memberList, list);
}
bool KvCorrGroup::GetSemMemberList(KvPathArray& list, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::memberList, list, mode);
}

bool KvCorrGroup::GetSemMember(KvNavigator& member, std::uint32_t pos) const {
    return pos < GetSize(KvVorl::memberList) && _GetMember(member, KvVorl::memberList, pos);
}

bool KvCorrGroup::AddSemMember(const KvNavigator& member, std::uint32_t pos) {
    if (member.Size() == 0)
        return false;
    if (RemoveSemMember(member))
        return _AddMember(member, KvVorl::memberList, pos);
    return Joined(*this, member, _AddMember(member, KvVorl::memberList, pos));
}
bool KvCorrGroup::RemoveSemMember(const KvNavigator& member) { return _RemoveMember(member, KvVorl::memberList); }

bool KvCorrGroup::GetCalFunction(KvCalFunction& function) const { return GetEntity(KvVorl::calFunction, function, 0); }
void KvCorrGroup::SetCalFunction(const KvCalFunction& function) {
    SetEntity(KvVorl::calFunction, function.GetEntityPtr(), 0);
}
bool KvCorrGroup::GetSemCalFunction(KvCalFunction& function, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::calFunction, function, mode);
}

KvEditorListArray KvCorrGroup::GetEditorList() const { return KvEditorListArray(View(KvVorl::editorList)); }
KvEditorListArray KvCorrGroup::GetEditorList() { return KvEditorListArray(OwnCopy(KvVorl::editorList)); }
bool KvCorrGroup::GetEditorList(KvEditorListArray& lists) const {
    return kvvorl::SeenList(Alive(), KvVorl::editorList, lists);
}
bool KvCorrGroup::GetSemEditorList(KvEditorListArray& lists, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::editorList, lists, mode);
}
bool KvCorrGroup::AddSemEditorList(KvEditorList& list, std::uint32_t pos) { return list.AddSemMember(*this, pos); }
