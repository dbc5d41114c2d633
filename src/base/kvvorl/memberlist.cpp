// Member lists: the generic steps through which files, groups and editor lists read, change and synchronise
// the lists of their members.

#include "vorl/cdesc.h"
#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/wrappers.h"

#include "kvvorl/library.h"
#include "kvvorl/paths.h"

#include <unordered_set>

namespace {

// The element at `pos`, which must be there.
JbEntity& ElementAt(const JbConstAttributePtr& list, std::uint32_t pos) {
    JbEntity* element = list->EntityAt(pos);
    if (!element)
        JbRefCountPtrBase::PtrIsNull();
    return *element;
}

// Whether the element at `pos` holds `member` in the form `how`.
bool Holds(const JbAttribute& list, std::uint32_t pos, KvEntity::EmbeddEntity how, const JbEntity* member) {
    JbEntity* element = list.EntityAt(pos);
    if (how == KvEntity::EmbeddedMember)
        return kvvorl::IsPath(element) && kvvorl::PathTarget(*element).get() == member;
    return element == member;
}

// A member as a handle, checked to be an `entity`. A removed member is handed out as well, as a handle that is
// not valid: a list keeps its removed members until it is repaired, and reading it must not fail on them.
KvEntity MemberHandle(JbEntity* member) {
    if (member->IsDeleted() && member->IsKindOf(KvVorl::entity))
        return KvEntity(JbEntityPtr(member), true);
    return KvEntity(JbEntityPtr(member));
}

// Whether `list` of `holder` can take `member` in the form `how`, as the database would refuse it otherwise
// only after the list was created.
bool Accepts(const JbEntity& holder, const JbMetaAttribute& list, KvEntity::EmbeddEntity how, const JbEntity& member) {
    if (member.IsEmbedded() || member.GetManager() != holder.GetManager())
        return false;
    if (how == KvEntity::ReferencedMember)
        return list.IsKindOf(member.Meta());
    JbEntityManager* database = holder.GetManager();
    const JbMetaEntity* path = database ? database->Schema(KvVorl::path) : nullptr;
    const JbMetaAttribute* target = path ? path->Attribute(KvVorl::entity) : nullptr;
    return list.IsKindOf(path) && target && target->IsKindOf(member.Meta());
}

} // namespace

bool KvEntity::_GetMember(EmbeddEntity& how, KvEntity& member, JbSymbol attr, std::uint32_t pos) const {
    JbConstAttributePtr list = Alive().ConstAttribute(attr);
    if (!list)
        return false;
    JbEntity& element = ElementAt(list, pos);
    if (kvvorl::IsPath(&element)) {
        how = EmbeddedMember;
        JbEntity* target = kvvorl::PathTarget(element).get();
        if (!target)
            return false;
        member = MemberHandle(target);
        return true;
    }
    member = MemberHandle(&element);
    how = ReferencedMember;
    return true;
}

bool KvEntity::_AddMember(EmbeddEntity how, KvEntity& member, JbSymbol attr, std::uint32_t pos) {
    if (how != EmbeddedMember && how != ReferencedMember)
        return false;
    JbEntity& holder = Alive();
    JbEntity& target = *member.GetEntityPtr();
    target.CheckAlive();
    const JbMetaAttribute* meta = holder.Meta()->Attribute(attr);
    if (meta && !Accepts(holder, *meta, how, target))
        return false;
    JbAttributePtr list = kvvorl::OwnList(holder, attr);
    if (!list)
        return false;
    if (how == ReferencedMember) {
        list->AddEntity(pos, &target);
        return true;
    }
    JbEntityPtr path = list->AddEmbedded(pos, {KvVorl::path, KvVorl::null});
    path->Attribute(KvVorl::entity)->AddEntity(kvAppend, &target);
    return true;
}

// A change of a list seen only through the template goes to a copy of it, so that the other members stay; a
// change that finds nothing to do creates nothing.
bool KvEntity::_RemoveMember(std::uint32_t pos, JbSymbol attr) {
    return pos < GetSize(attr) && OwnCopy(attr)->Remove(pos);
}

bool KvEntity::_RemoveMember(EmbeddEntity how, KvEntity& member, JbSymbol attr) {
    const JbEntity* target = &*member.GetEntityPtr();
    JbConstAttributePtr list = Alive().ConstAttribute(attr);
    const std::uint32_t n = list ? list->Size() : 0;
    for (std::uint32_t i = 0; i < n; ++i)
        if (Holds(*list, i, how, target))
            return OwnCopy(attr)->Remove(i);
    return false;
}

bool KvEntity::_LookUpMember(EmbeddEntity how, const KvEntity& member, JbSymbol attr) const {
    if (how == EmbeddedMember) {
        KvBase base(member.GetEntityPtr());
        if (!base.GetEntityPtr())
            return false;
        return _LookUpMember(KvNavigator(base), attr);
    }
    JbConstAttributePtr list = Alive().ConstAttribute(attr);
    const JbEntity* target = member.GetEntityPtr().get();
    return list && target && list->Find(target) != JbAttribute::append;
}

void KvEntity::_MoveMember(JbSymbol attr, std::uint32_t from, std::uint32_t to) {
    const std::uint32_t n = GetSize(attr);
    if (to == kvAppend && n > 0)
        to = n - 1;
    if (from != to && from < n && to < n)
        KvAttributeBase(OwnCopy(attr)).Move(from, to);
}

bool KvEntity::_IsOfRightType(KvEntity&, EmbeddEntity&) const { return false; }

JbEntityPtr KvEntity::_GetEntityPtrOfMember(JbConstAttributePtr, std::uint32_t) { return nullptr; }

JbConstAttributePtr KvEntity::_GetAttrPtrOfMember(JbEntityPtr) { return nullptr; }

std::uint32_t KvEntity::_ListSize(JbSymbol attr, KvIMode* mode) const {
    const std::uint32_t n = GetSize(attr);
    SetIMode(attr, mode, n > 0);
    return n;
}

// ---------------------------------------------------------------------------------------------------------------
// Synchronisation with the members' back references

void KvEntity::_RemoveStrayMembers(JbSymbol attr, bool* consistent, const StrayName& strayName) {
    JbConstAttributePtr list = Alive().ConstAttribute(attr);
    if (!list)
        return;
    std::uint32_t n = list->Size();
    for (std::uint32_t i = 0; i < n;) {
        std::optional<std::string> stray = strayName(list, i);
        if (!stray) {
            ++i;
            continue;
        }
        SemError(Msg::MemberNotValid, GetRepName(), *stray, consistent ? "" : "-> member removed!");
        if (consistent) {
            *consistent = false;
            ++i;
            continue;
        }
        // The element that followed now stands at i.
        JbAttributePtr own = OwnCopy(attr);
        own->Remove(i);
        list = own;
        --n;
    }
}

void KvEntity::_UpdateMemberList_RemoveMembersNotPointing2List(JbSymbol attr, bool* consistent) {
    const JbEntity& holder = Alive();
    _RemoveStrayMembers(attr, consistent, [&](const JbConstAttributePtr& list, std::uint32_t pos) {
        JbEntityPtr member = _GetEntityPtrOfMember(list, pos);
        JbConstAttributePtr back = _GetAttrPtrOfMember(member);
        if (back && back->EntityAt(0) == &holder)
            return std::optional<std::string>();
        return std::optional<std::string>(kvvorl::NameEvenIfRemoved(member ? member.get() : list->EntityAt(pos)));
    });
}

void KvEntity::_UpdateMemberList_AddMembersPointing2List(JbSymbol attr, bool* consistent) {
    JbEntity& holder = Alive();
    // A referrer that names the holder twice (a type declared and defined in one file) is one missing member.
    std::unordered_set<const JbEntity*> reported;
    for (auto it = holder.ReferenceBegin(); it != holder.ReferenceEnd(); ++it) {
        JbEntity* from = it.Entity();
        if (!from || from->IsDeleted() || from->IsUndefined() || !from->IsKindOf(KvVorl::entity))
            continue;
        KvEntity referrer(JbEntityPtr(from), true);
        EmbeddEntity how = ReferencedMember;
        if (!_IsOfRightType(referrer, how) || _LookUpMember(how, referrer, attr) || !reported.insert(from).second)
            continue;
        const std::string listName = GetRepName();
        const std::string memberName = referrer.GetRepName();
        SemError(Msg::MemberNotListed, listName, memberName, consistent ? "" : "-> member added!");
        if (consistent) {
            *consistent = false;
            continue;
        }
        _AddMember(how, referrer, attr, kvAppend);
    }
}
