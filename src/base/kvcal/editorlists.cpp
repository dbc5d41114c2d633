// Editor lists: the members they hold, the back reference by which each member names its lists, and the
// registry that holds the lists.

#include "vorl/cal.h"
#include "vorl/manager.h"
#include "vorl/navigator.h"
#include "vorl/rix.h"

#include "kvvorl/library.h"
#include "kvvorl/paths.h"

namespace {

// The element at `pos` of `attr` as `holder` sees it, which must be there.
JbEntity& EntryAt(const JbEntity& holder, JbSymbol attr, std::uint32_t pos) {
    JbConstAttributePtr list = holder.ConstAttribute(attr);
    JbEntity* element = list ? list->EntityAt(pos) : nullptr;
    if (!element)
        JbRefCountPtrBase::PtrIsNull();
    return *element;
}

// The form in which an editor list holds a member of this kind; false for a kind it does not hold. The list of
// measurements holds paths alone.
bool FormOf(const KvEntity& member, KvEntity::EmbeddEntity& how, bool online) {
    if (!online && member.IsKindOf(KvVorl::corrGroup))
        how = KvEntity::ReferencedMember;
    else if (member.IsKindOf(KvVorl::instrEntity))
        how = KvEntity::EmbeddedMember;
    else
        return false;
    return true;
}

// The navigator that stands on `member` itself, from its top-level instance; false where the member cannot be
// reached that way (it is not listed as a member of what contains it).
bool NavigatorOn(const KvEntity& member, KvNavigator& nav) {
    nav = KvNavigator(KvBase(member.GetEntityPtr(), true));
    return nav.Size() > 0 && nav.GetCurrent().GetEntityPtr() == member.GetEntityPtr();
}

// The other list of an editor list.
JbSymbol OtherList(JbSymbol attr) { return attr == KvVorl::memberList ? KvVorl::onlineMemberList : KvVorl::memberList; }

// Removes every value of the member's `editorList` that names `list`; a list seen only through the template is
// copied first. Answers whether one was removed.
bool Forget(const JbEntityPtr& member, const JbEntity& list) {
    bool removed = false;
    KvRoot handle(member, true);
    for (;;) {
        JbConstAttributePtr back = member->ConstAttribute(KvVorl::editorList);
        const std::uint32_t pos = back ? back->Find(&list) : JbAttribute::append;
        if (pos == JbAttribute::append)
            return removed;
        handle.RemoveValue(KvVorl::editorList, pos);
        removed = true;
    }
}

// Removes the first value of the member's `editorList` that names `list`.
void ForgetOnce(const JbEntityPtr& member, const JbEntity& list) {
    JbConstAttributePtr back = member->ConstAttribute(KvVorl::editorList);
    const std::uint32_t pos = back ? back->Find(&list) : JbAttribute::append;
    if (pos != JbAttribute::append)
        KvRoot(member, true).RemoveValue(KvVorl::editorList, pos);
}

// Makes the member name `list` once, as the last of its lists.
void RecordIn(const JbEntityPtr& member, JbEntity& list) {
    Forget(member, list);
    KvRoot(member, true).AddEntity(KvVorl::editorList, JbEntityPtr(&list));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Attributes of an editor list

bool KvEditorList::GetEditorList(KvRixEditorList& registry) const { return GetEntity(KvVorl::editorList, registry); }

void KvEditorList::SetEditorList(const KvRixEditorList& registry) {
    SetEntity(KvVorl::editorList, registry.GetEntityPtr());
}

bool KvEditorList::GetSemEditorList(KvRixEditorList& registry, KvIMode* mode) const {
    return SetIMode(KvVorl::editorList, mode, GetEditorList(registry));
}

bool KvEditorList::SetSemEditorList(KvRixEditorList& registry, std::uint32_t position) {
    return registry.AddSemMember(*this, position);
}

KvEditorListMemberListSet KvEditorList::GetMemberList() const {
    return KvEditorListMemberListSet(View(KvVorl::memberList));
}

KvEditorListMemberListSet KvEditorList::GetMemberList() {
    return KvEditorListMemberListSet(OwnCopy(KvVorl::memberList));
}

KvEditorListMemberListSet KvEditorList::GetOnlineMemberList() const {
    return KvEditorListMemberListSet(View(KvVorl::onlineMemberList));
}

KvEditorListMemberListSet KvEditorList::GetOnlineMemberList() {
    return KvEditorListMemberListSet(OwnCopy(KvVorl::onlineMemberList));
}

bool KvEditorList::GetMemberList(KvEditorListMemberListSet& members) const {
    return kvvorl::SeenList(Alive(), KvVorl::memberList, members);
}

bool KvEditorList::GetOnlineMemberList(KvEditorListMemberListSet& members) const {
    return kvvorl::SeenList(Alive(), KvVorl::onlineMemberList, members);
}

bool KvEditorList::GetSemMemberList(KvEditorListMemberListSet& members, KvIMode* mode) const {
    return SetIMode(KvVorl::memberList, mode, GetMemberList(members));
}

bool KvEditorList::GetSemOnlineMemberList(KvEditorListMemberListSet& members, KvIMode* mode) const {
    return SetIMode(KvVorl::onlineMemberList, mode, GetOnlineMemberList(members));
}

bool KvEditorList::AddTitle(const std::string& text) { return AddMlString(KvVorl::title, text, KvManager::languageId); }

bool KvEditorList::AddFormula(const std::string& text) {
    return AddMlString(KvVorl::formula, text, KvManager::languageId);
}

bool KvEditorList::GetSemTitle(std::string& text, KvIMode* mode) const {
    return SetIMode(KvVorl::title, mode, GetTitle(text));
}

bool KvEditorList::GetSemFormula(std::string& text, KvIMode* mode) const {
    return SetIMode(KvVorl::formula, mode, GetFormula(text));
}

// ---------------------------------------------------------------------------------------------------------------
// Members, read

bool KvEditorList::MemberAt(JbSymbol attr, KvEntity& member, std::uint32_t pos) const {
    if (!Alive().ConstAttribute(attr))
        return false;
    EntryAt(Alive(), attr, pos);
    EmbeddEntity how = ReferencedMember;
    return _GetMember(how, member, attr, pos);
}

bool KvEditorList::NavigatorAt(JbSymbol attr, KvNavigator& member, std::uint32_t pos) const {
    return _GetMember(member, attr, pos);
}

bool KvEditorList::GetSemMember(KvEntity& member, std::uint32_t pos) const {
    return MemberAt(KvVorl::memberList, member, pos);
}

bool KvEditorList::GetSemOnlineMember(KvEntity& member, std::uint32_t pos) const {
    return MemberAt(KvVorl::onlineMemberList, member, pos);
}

bool KvEditorList::GetSemMember(KvNavigator& member, std::uint32_t pos) const {
    return NavigatorAt(KvVorl::memberList, member, pos);
}

bool KvEditorList::GetSemOnlineMember(KvNavigator& member, std::uint32_t pos) const {
    return NavigatorAt(KvVorl::onlineMemberList, member, pos);
}

bool KvEditorList::IsCorrGroup(std::uint32_t pos) const {
    const JbEntity& element = EntryAt(Alive(), KvVorl::memberList, pos);
    return !kvvorl::IsPath(&element) && element.IsKindOf(KvVorl::corrGroup);
}

// ---------------------------------------------------------------------------------------------------------------
// Members, changed

// A member that is in the list already only moves, and its back reference is left as it is. A new one names the
// list once it stands in it, so that a member the list refuses names no list that does not hold it. A nested
// entity is matched and held as the path from its top-level instance, never as an entry of that instance.
bool KvEditorList::AddByEntity(JbSymbol attr, KvEntity& member, std::uint32_t position, bool online) {
    EmbeddEntity how = EmbeddedMember;
    if (!FormOf(member, how, online))
        return false;
    if (how == ReferencedMember) {
        if (_RemoveMember(how, member, attr))
            return _AddMember(how, member, attr, position);
        if (!_AddMember(how, member, attr, position))
            return false;
    } else {
        KvNavigator nav;
        if (!NavigatorOn(member, nav))
            return false;
        if (_RemoveMember(nav, attr))
            return _AddMember(nav, attr, position);
        const bool added = nav.Size() == 1 ? _AddMember(how, member, attr, position) : _AddMember(nav, attr, position);
        if (!added)
            return false;
    }
    RecordIn(member.GetEntityPtr(), Alive());
    return true;
}

bool KvEditorList::AddSemMember(KvEntity& member, std::uint32_t position) {
    return AddByEntity(KvVorl::memberList, member, position, false);
}

bool KvEditorList::AddSemOnlineMember(KvEntity& member, std::uint32_t position) {
    return AddByEntity(KvVorl::onlineMemberList, member, position, true);
}

// The member at the navigator becomes an entity before it can name the list. Only instrumentation entities
// stand in a list as paths; another kind could not hold the back reference.
bool KvEditorList::AddByNavigator(JbSymbol attr, KvNavigator& member, std::uint32_t position) {
    if (member.Size() == 0)
        return false;
    if (_RemoveMember(member, attr))
        return _AddMember(member, attr, position);
    if (!member.GetCurrent().IsKindOf(KvVorl::instrEntity) || !member.AddToCurrent())
        return false;
    const KvBase current = member.GetCurrent();
    if (!current.IsKindOf(KvVorl::instrEntity) || !_AddMember(member, attr, position))
        return false;
    RecordIn(current.GetEntityPtr(), Alive());
    return true;
}

bool KvEditorList::AddSemMember(KvNavigator& member, std::uint32_t position) {
    return AddByNavigator(KvVorl::memberList, member, position);
}

bool KvEditorList::AddSemOnlineMember(KvNavigator& member, std::uint32_t position) {
    return AddByNavigator(KvVorl::onlineMemberList, member, position);
}

// The back reference goes only when neither list holds the member any more.
bool KvEditorList::RemoveByEntity(JbSymbol attr, KvEntity& member, bool online, bool backReference) {
    EmbeddEntity how = EmbeddedMember;
    if (!FormOf(member, how, online))
        return false;
    bool removed = false;
    if (how == ReferencedMember) {
        removed = _RemoveMember(how, member, attr);
        if (backReference && !_LookUpMember(how, member, attr))
            ForgetOnce(member.GetEntityPtr(), Alive());
        return removed;
    }
    KvNavigator nav;
    if (!NavigatorOn(member, nav))
        return false;
    removed = _RemoveMember(nav, attr);
    if (backReference && !_LookUpMember(nav, attr) && !_LookUpMember(nav, OtherList(attr)))
        ForgetOnce(member.GetEntityPtr(), Alive());
    return removed;
}

bool KvEditorList::RemoveSemMember(KvEntity& member) { return RemoveByEntity(KvVorl::memberList, member, false, true); }

bool KvEditorList::RemoveSemOnlineMember(KvEntity& member) {
    return RemoveByEntity(KvVorl::onlineMemberList, member, true, true);
}

bool KvEditorList::RemoveMember(KvEntity& member) { return RemoveByEntity(KvVorl::memberList, member, false, false); }

bool KvEditorList::RemoveOnlineMember(KvEntity& member) {
    return RemoveByEntity(KvVorl::onlineMemberList, member, true, false);
}

// A virtual position stands on the array or the member's definition, which hold no back reference of the
// member: only a member that is an entity loses it.
bool KvEditorList::RemoveByNavigator(JbSymbol attr, const KvNavigator& member) {
    if (member.Size() == 0)
        return false;
    const bool removed = _RemoveMember(member, attr);
    if (member.IsVirtual())
        return removed;
    const KvBase current = member.GetCurrent();
    if (current.IsValid() && current.IsKindOf(KvVorl::instrEntity) && !_LookUpMember(member, attr) &&
        !_LookUpMember(member, OtherList(attr)))
        ForgetOnce(current.GetEntityPtr(), Alive());
    return removed;
}

bool KvEditorList::RemoveSemMember(const KvNavigator& member) { return RemoveByNavigator(KvVorl::memberList, member); }

bool KvEditorList::RemoveSemOnlineMember(const KvNavigator& member) {
    return RemoveByNavigator(KvVorl::onlineMemberList, member);
}

bool KvEditorList::RemoveAt(JbSymbol attr, std::uint32_t pos) {
    EntryAt(Alive(), attr, pos);
    const JbEntityPtr member = _GetEntityPtrOfMember(Alive().ConstAttribute(attr), pos);
    _RemoveMember(pos, attr);
    if (!member || member->IsDeleted())
        return true;
    for (JbSymbol list : {KvVorl::memberList, KvVorl::onlineMemberList}) {
        JbConstAttributePtr entries = Alive().ConstAttribute(list);
        for (std::uint32_t i = 0; entries && i < entries->Size(); ++i)
            if (_GetEntityPtrOfMember(entries, i) == member)
                return true;
    }
    ForgetOnce(member, Alive());
    return true;
}

bool KvEditorList::RemoveSemMember(std::uint32_t pos) { return RemoveAt(KvVorl::memberList, pos); }

bool KvEditorList::RemoveSemOnlineMember(std::uint32_t pos) { return RemoveAt(KvVorl::onlineMemberList, pos); }

// ---------------------------------------------------------------------------------------------------------------
// The entries of an editor list

KvEntity KvEditorListMemberListSet::GetEntity(std::uint32_t pos) const {
    JbEntity& element = Element(pos);
    JbEntity* member = kvvorl::IsPath(&element) ? kvvorl::PathTarget(element).get() : &element;
    return KvEntity(JbEntityPtr(member), true);
}

bool KvEditorListMemberListSet::GetEntity(KvNavigator& member, std::uint32_t pos) const {
    JbEntity& element = Element(pos);
    JbEntity* root = kvvorl::IsPath(&element) ? kvvorl::PathTarget(element).get() : nullptr;
    if (!root || root->IsDeleted() || !root->IsKindOf(KvVorl::base))
        return false;
    member = KvNavigator(KvBase(JbEntityPtr(root), true), KvMemberPath(element.ConstAttribute(KvVorl::memberPath)));
    return true;
}

namespace {

// The position of the first entry whose member has the key {type, name}; kvAppend when none has.
std::uint32_t FindByKey(const JbAttribute& list, JbSymbol type, JbSymbol name) {
    const JbEntityKey key{type, name};
    for (std::uint32_t i = 0; i < list.Size(); ++i) {
        JbEntity* element = list.EntityAt(i);
        JbEntity* member = kvvorl::IsPath(element) ? kvvorl::PathTarget(*element).get() : element;
        if (member && member->Key() == key)
            return i;
    }
    return kvAppend;
}

} // namespace

bool KvEditorListMemberListSet::GetEntity(KvEntity& member, JbSymbol type, JbSymbol name) const {
    const std::uint32_t pos = FindByKey(Held(), type, name);
    if (pos == kvAppend)
        return false;
    member = GetEntity(pos);
    return true;
}

KvMemberPath KvEditorListMemberListSet::GetMemberPath(std::uint32_t pos) const {
    JbEntity& element = Element(pos);
    if (!kvvorl::IsPath(&element))
        return KvMemberPath();
    return Inner(KvMemberPath(element.Attribute(KvVorl::memberPath, false)));
}

KvMemberPath KvEditorListMemberListSet::GetEntityAndMemberPath(KvEntity& member, std::uint32_t pos) const {
    JbEntity& element = Element(pos);
    if (!kvvorl::IsPath(&element)) {
        member = KvEntity(JbEntityPtr(&element));
        return KvMemberPath();
    }
    member = KvEntity(kvvorl::PathTarget(element));
    return Inner(KvMemberPath(element.ConstAttribute(KvVorl::memberPath)));
}

bool KvEditorListMemberListSet::GetEntityAndMemberPath(KvEntity& member, KvMemberPath& path, JbSymbol type,
                                                       JbSymbol name) const {
    const std::uint32_t pos = FindByKey(Held(), type, name);
    if (pos == kvAppend)
        return false;
    JbEntity& element = Element(pos);
    member = GetEntity(pos);
    path = kvvorl::IsPath(&element) ? Inner(kvvorl::ReadMemberPath(element)) : KvMemberPath();
    return true;
}

namespace {

// Whether the entries hold `member` as a reference; a removed one still has its kind.
bool HoldsByReference(const KvEntity& member) {
    return member.GetEntityPtr() && member.GetEntityPtr()->IsKindOf(KvVorl::corrGroup);
}

// A new embedded path to `member` in place of the value at `pos`, or inserted before it.
JbEntityPtr NewPath(JbAttribute& list, const KvEntity& member, std::uint32_t pos, bool insert) {
    JbEntityPtr path = insert ? list.AddEmbedded(pos, {KvVorl::path, KvVorl::null})
                              : list.SetEmbedded(pos, {KvVorl::path, KvVorl::null});
    if (member.GetEntityPtr())
        path->Attribute(KvVorl::entity)->AddEntity(kvAppend, member.GetEntityPtr().get());
    return path;
}

} // namespace

void KvEditorListMemberListSet::SetEntity(const KvEntity& member, std::uint32_t pos) {
    SetEntityAndGetMemberPath(member, pos);
}

KvMemberPath KvEditorListMemberListSet::SetEntityAndGetMemberPath(const KvEntity& member, std::uint32_t pos) {
    JbEntity& element = WritableElement(pos);
    JbAttribute& list = Writable();
    if (HoldsByReference(member)) {
        list.SetEntity(pos, member.GetEntityPtr().get());
        return KvMemberPath();
    }
    if (!kvvorl::IsPath(&element))
        return KvMemberPath(NewPath(list, member, pos, false)->Attribute(KvVorl::memberPath));
    JbAttributePtr target = element.Attribute(KvVorl::entity);
    target->RemoveAll();
    if (member.GetEntityPtr())
        target->AddEntity(kvAppend, member.GetEntityPtr().get());
    return KvMemberPath(element.Attribute(KvVorl::memberPath));
}

void KvEditorListMemberListSet::AddEntity(const KvEntity& member, std::uint32_t pos) {
    if (HoldsByReference(member))
        Writable().AddEntity(pos, member.GetEntityPtr().get());
    else
        NewPath(Writable(), member, pos, true);
}

KvMemberPath KvEditorListMemberListSet::AddEntityAndGetMemberPath(const KvEntity& member, std::uint32_t pos) {
    if (HoldsByReference(member)) {
        Writable().AddEntity(pos, member.GetEntityPtr().get());
        return KvMemberPath();
    }
    return KvMemberPath(NewPath(Writable(), member, pos, true)->Attribute(KvVorl::memberPath));
}

bool KvEditorListMemberListSet::AddEntity(const KvNavigator& member, std::uint32_t pos) {
    if (!IsValid() || member.Size() == 0)
        return false;
    JbEntityPtr path = NewPath(Writable(), member.GetRoot(), pos, true);
    KvMemberPath steps(path->Attribute(KvVorl::memberPath));
    member.SetMemberPath(steps);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The registry

bool KvRixEditorList::GetMemberList(KvEditorListSet& lists) const {
    return kvvorl::SeenList(Alive(), KvVorl::memberList, lists);
}

bool KvRixEditorList::GetSemMemberList(KvEditorListSet& lists, KvIMode* mode) const {
    return SetIMode(KvVorl::memberList, mode, GetMemberList(lists));
}

bool KvRixEditorList::GetMember(KvEditorList& list, JbSymbol type, JbSymbol name) const {
    JbConstAttributePtr lists = Alive().ConstAttribute(KvVorl::memberList);
    JbEntity* found = lists ? lists->Entity({type, name}) : nullptr;
    if (!found)
        return false;
    list = KvEditorList(JbEntityPtr(found), true);
    return true;
}

bool KvRixEditorList::GetSemMember(KvEditorList& list, std::uint32_t pos) const {
    if (!Alive().ConstAttribute(KvVorl::memberList))
        return false;
    list = KvEditorList(JbEntityPtr(&EntryAt(Alive(), KvVorl::memberList, pos)), true);
    return true;
}

namespace {

// The position of the entry with the editor list's key; kvAppend when there is none.
std::uint32_t Listed(const JbEntity& registry, const KvEditorList& list) {
    JbConstAttributePtr lists = registry.ConstAttribute(KvVorl::memberList);
    JbEntity* found = lists ? lists->Entity(list.GetEntityPtr()->Key()) : nullptr;
    return found ? lists->Find(found) : kvAppend;
}

// Whether the editor list names `registry` as its own.
bool NamesRegistry(const JbEntity& list, const JbEntity& registry) {
    JbConstAttributePtr own = list.ConstAttribute(KvVorl::editorList);
    return own && own->EntityAt(0) == &registry;
}

} // namespace

bool KvRixEditorList::AddSemMember(KvEditorList& list, std::uint32_t position) {
    list.GetEntityPtr()->CheckAlive();
    const std::uint32_t at = Listed(Alive(), list);
    if (at != kvAppend) {
        _RemoveMember(at, KvVorl::memberList);
        return _AddMember(ReferencedMember, list, KvVorl::memberList, position);
    }
    if (!_AddMember(ReferencedMember, list, KvVorl::memberList, position))
        return false;
    list.SetEditorList(*this);
    return true;
}

bool KvRixEditorList::RemoveSemMember(KvEditorList& list) {
    if (NamesRegistry(*list.GetEntityPtr(), Alive()))
        list.RemoveValue(KvVorl::editorList, 0);
    const std::uint32_t at = Listed(Alive(), list);
    return at != kvAppend && _RemoveMember(at, KvVorl::memberList);
}

bool KvRixEditorList::RemoveSemMember(std::uint32_t pos) {
    JbEntity& list = EntryAt(Alive(), KvVorl::memberList, pos);
    if (!list.IsDeleted() && NamesRegistry(list, Alive()))
        KvRoot(JbEntityPtr(&list), true).RemoveValue(KvVorl::editorList, 0);
    _RemoveMember(pos, KvVorl::memberList);
    return true;
}

bool KvRixEditorList::_LookUpMember(EmbeddEntity, const KvEntity& member, JbSymbol attr) const {
    JbConstAttributePtr lists = Alive().ConstAttribute(attr);
    return lists && member.GetEntityPtr() && lists->Entity(member.GetEntityPtr()->Key());
}

bool KvRixEditorList::_IsOfRightType(KvEntity& referrer, EmbeddEntity& how) const {
    how = ReferencedMember;
    return referrer.IsKindOf(KvVorl::editorList);
}

JbEntityPtr KvRixEditorList::_GetEntityPtrOfMember(JbConstAttributePtr list, std::uint32_t pos) {
    return list ? list->GetEntity(pos) : nullptr;
}

JbConstAttributePtr KvRixEditorList::_GetAttrPtrOfMember(JbEntityPtr member) {
    return member && !member->IsDeleted() ? member->ConstAttribute(KvVorl::editorList) : nullptr;
}

void KvRixEditorList::SynchronizeMemberList(bool* consistent) {
    _UpdateMemberList_RemoveMembersNotPointing2List(KvVorl::memberList, consistent);
    _UpdateMemberList_AddMembersPointing2List(KvVorl::memberList, consistent);
}
