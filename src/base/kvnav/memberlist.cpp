// The member lists whose elements lead into instances: each element an embedded path, compared as a navigator.

#include "vorl/navigator.h"

#include "ormlib/manager.h"

#include "kvvorl/library.h"

namespace {

// The navigator that a path element of a member list leads to, walked without messages; false for an element
// that is no path, or names no type or instance that is still there.
bool PathNavigator(const JbEntity* element, KvNavigator& out, KvMemberPath& steps) {
    if (!element || !element->IsKindOf(KvVorl::path))
        return false;
    JbConstAttributePtr target = element->ConstAttribute(KvVorl::entity);
    JbEntity* root = target ? target->EntityAt(0) : nullptr;
    if (!root || root->IsDeleted() || !root->IsKindOf(KvVorl::base))
        return false;
    steps = KvMemberPath(element->ConstAttribute(KvVorl::memberPath));
    out = KvNavigator(KvBase(JbEntityPtr(root), true), steps);
    return true;
}

// Whether the path element may lead to a navigator that starts at an entity with the key `root`: the first
// levels of two equal navigators are entities of one key. Read without building the navigator, so that a lookup
// in a list of thousands of paths builds one only for the paths from the member's own root.
bool MayStartAt(const JbEntity* element, const JbEntityKey& root) {
    if (!element || !element->IsKindOf(KvVorl::path))
        return false;
    JbConstAttributePtr target = element->ConstAttribute(KvVorl::entity);
    const JbEntity* start = target ? target->EntityAt(0) : nullptr;
    return start && start->Key() == root;
}

// The position of the first path of `list` that leads to `member`; kvAppend when none does.
std::uint32_t FindPath(const JbConstAttributePtr& list, const KvNavigator& member) {
    if (!list)
        return kvAppend;
    // A navigator whose root is gone is compared with every path, as the comparison with it may raise.
    const JbEntity* root = member.Size() > 0 ? member.GetRoot().GetEntityPtr().get() : nullptr;
    const bool filter = root && !root->IsDeleted();
    const JbEntityKey key = root ? root->Key() : JbEntityKey{};
    KvNavigator at;
    KvMemberPath steps;
    for (std::uint32_t i = 0; i < list->Size(); ++i) {
        const JbEntity* element = list->EntityAt(i);
        if ((!filter || MayStartAt(element, key)) && PathNavigator(element, at, steps) && at == member)
            return i;
    }
    return kvAppend;
}

} // namespace

bool KvEntity::_GetMember(KvNavigator& member, JbSymbol attr, std::uint32_t pos) const {
    JbConstAttributePtr list = Alive().ConstAttribute(attr);
    if (!list)
        return false;
    JbEntity* element = list->EntityAt(pos);
    if (!element)
        JbRefCountPtrBase::PtrIsNull();
    KvNavigator found;
    KvMemberPath steps;
    if (!PathNavigator(element, found, steps))
        return false;
    // The checked walk starts again from the root and says whether the path fits the structure on the way.
    const bool ok = found.CheckPath(steps, GetRepName());
    member = found;
    return ok;
}

bool KvEntity::_AddMember(const KvNavigator& member, JbSymbol attr, std::uint32_t pos) {
    JbEntity& holder = Alive();
    JbEntityManager* database = holder.GetManager();
    const JbMetaEntity* path = database ? database->Schema(KvVorl::path) : nullptr;
    const JbMetaAttribute* meta = holder.Meta()->Attribute(attr);
    if (member.Size() == 0 || !path || !meta || !meta->IsKindOf(path))
        return false;
    const KvBase root = member.GetRoot();
    JbEntity& target = *root.GetEntityPtr();
    target.CheckAlive();
    if (target.GetManager() != database)
        return false;
    JbAttributePtr list = kvvorl::OwnList(holder, attr);
    JbEntityPtr element = list->AddEmbedded(pos, {KvVorl::path, KvVorl::null});
    element->Attribute(KvVorl::entity)->AddEntity(kvAppend, &target);
    KvMemberPath steps(element->Attribute(KvVorl::memberPath));
    member.SetMemberPath(steps);
    return true;
}

bool KvEntity::_RemoveMember(const KvNavigator& member, JbSymbol attr) {
    const std::uint32_t pos = FindPath(Alive().ConstAttribute(attr), member);
    return pos != kvAppend && OwnCopy(attr)->Remove(pos);
}

bool KvEntity::_LookUpMember(const KvNavigator& member, JbSymbol attr) const {
    return FindPath(Alive().ConstAttribute(attr), member) != kvAppend;
}
