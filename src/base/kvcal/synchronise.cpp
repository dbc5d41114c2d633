// The two sides of an editor list's memberships and of its registration, compared and brought into agreement.
// Each pass gathers what one side holds into a set first, so that a list of many members is compared in one
// walk over each side.

#include "vorl/cal.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/rix.h"

#include "kvvorl/library.h"
#include "kvvorl/paths.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <vector>

namespace {

// The navigator along a path entry, built without changing anything; false for an entry that is no path or
// names no type or instance that is still there.
bool PathNavigator(const JbEntity& element, KvNavigator& nav) {
    if (!kvvorl::IsPath(&element))
        return false;
    JbEntityPtr root = kvvorl::PathTarget(element);
    if (!root || root->IsDeleted() || !root->IsKindOf(KvVorl::base))
        return false;
    nav = KvNavigator(KvBase(root, true), kvvorl::ReadMemberPath(element));
    return nav.Size() > 0;
}

// The root of a path entry that names no member below it, where the entry's navigator would stand on the root
// alone: found without building that navigator. Null where the navigator could not be built; `levels` tells
// whether the entry names members below its root, and is then the one case left to the navigator.
JbEntityPtr RootOfPlainPath(const JbEntity& element, bool& levels) {
    JbConstAttributePtr path = element.ConstAttribute(KvVorl::memberPath);
    levels = path && path->Size() > 0;
    if (levels)
        return nullptr;
    JbEntityPtr root = kvvorl::PathTarget(element);
    return root && !root->IsDeleted() && root->IsKindOf(KvVorl::base) ? root : nullptr;
}

bool Usable(const JbEntity* e) { return e && !e->IsDeleted() && !e->IsUndefined(); }

bool Names(const JbEntity& member, const JbEntity& list) {
    JbConstAttributePtr back = member.ConstAttribute(KvVorl::editorList);
    return back && back->Find(&list) != JbAttribute::append;
}

// Makes the member name `list` and keeps that change at once.
void Record(const JbEntityPtr& member, JbEntity& list) {
    KvRoot(member, true).AddEntity(KvVorl::editorList, JbEntityPtr(&list));
    member->CommitAttribute(KvVorl::editorList);
}

// The name of an entry's member in messages; an entry without member is named by what it refers to.
std::string MemberName(const JbEntityPtr& member, const JbEntity* element) {
    const JbEntity* named = member.get();
    if (!named && kvvorl::IsPath(element))
        named = kvvorl::PathTarget(*element).get();
    return kvvorl::NameEvenIfRemoved(named ? named : element);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The answers of an editor list to the member-list steps

bool KvEditorList::_IsOfRightType(KvEntity& referrer, EmbeddEntity& how) const {
    if (referrer.IsKindOf(KvVorl::corrGroup))
        how = ReferencedMember;
    else if (referrer.IsKindOf(KvVorl::instrEntity))
        how = EmbeddedMember;
    else
        return false;
    return true;
}

// A path whose end is not an entity stands for no member: nothing there can name the list.
JbEntityPtr KvEditorList::_GetEntityPtrOfMember(JbConstAttributePtr list, std::uint32_t pos) {
    JbEntity* element = list ? list->EntityAt(pos) : nullptr;
    if (!element)
        return nullptr;
    if (!kvvorl::IsPath(element))
        return element->IsKindOf(KvVorl::corrGroup) ? JbEntityPtr(element) : nullptr;
    bool levels = false;
    if (JbEntityPtr root = RootOfPlainPath(*element, levels); !levels)
        return root;
    KvNavigator nav;
    if (!PathNavigator(*element, nav) || nav.IsVirtual())
        return nullptr;
    return nav.GetCurrent().GetEntityPtr();
}

JbConstAttributePtr KvEditorList::_GetAttrPtrOfMember(JbEntityPtr member) {
    if (!member || member->IsDeleted() || !member->Meta()->Attribute(KvVorl::editorList))
        return nullptr;
    return member->ConstAttribute(KvVorl::editorList);
}

// ---------------------------------------------------------------------------------------------------------------
// The passes

namespace {

// The members that the entries of both lists stand for, sorted in one block: a list of many members is gathered
// without an allocation per member, and a lookup reads a few lines of that block.
class HeldMembers {
public:
    HeldMembers(KvEditorList& list, const JbEntity& holder,
                JbEntityPtr (KvEditorList::*member)(JbConstAttributePtr, std::uint32_t)) {
        for (JbSymbol attr : {KvVorl::memberList, KvVorl::onlineMemberList}) {
            JbConstAttributePtr entries = holder.ConstAttribute(attr);
            const std::uint32_t n = entries ? entries->Size() : 0;
            held_.reserve(held_.size() + n);
            for (std::uint32_t i = 0; i < n; ++i)
                if (JbEntityPtr found = (list.*member)(entries, i))
                    held_.push_back(found.get());
        }
        std::sort(held_.begin(), held_.end());
    }

    // The members noted by a walk over the entries of both lists, in any order.
    explicit HeldMembers(std::vector<const JbEntity*> members) : held_(std::move(members)) {
        std::sort(held_.begin(), held_.end());
    }

    bool Holds(const JbEntity* member) const { return std::binary_search(held_.begin(), held_.end(), member); }

private:
    std::vector<const JbEntity*> held_;
};

// What one synchronisation of a list learns on its way, for its later passes: the members that its entries stand
// for, which the passes that remove entries read anyway, and the referrers that the pass of `memberList` passed
// over for `onlineMemberList`. It holds only while the database stands still since the synchronisation began, and
// lives no longer than that synchronisation, so that each entry and each reference is read once in a check.
struct Gathered {
    const JbEntity* holder = nullptr;
    std::uint64_t changes = 0;
    std::vector<const JbEntity*> members;
    std::optional<HeldMembers> held;
    std::vector<JbEntity::ReferenceIterator> online;
    bool onlineGathered = false;

    bool Holds(const JbEntity& list) const { return holder == &list && changes == ormlib::ChangeCount(); }
};

// The synchronisation under way on this thread; one that a message starts in between stands in for it until it ends.
thread_local Gathered* gathered = nullptr;

Gathered* GatheredFor(const JbEntity& list) { return gathered && gathered->Holds(list) ? gathered : nullptr; }

} // namespace

// An entry stays when its member names the list anywhere in its `editorList`. An entry whose member cannot be
// found, or is removed, is no valid member either: it is reported and, in repair, removed.
void KvEditorList::_UpdateMemberList_RemoveMembersNotPointing2List(JbSymbol attr, bool* consistent) {
    const JbEntity& holder = Alive();
    Gathered* noting = GatheredFor(holder);
    _RemoveStrayMembers(attr, consistent, [&](const JbConstAttributePtr& list, std::uint32_t pos) {
        JbEntityPtr member = _GetEntityPtrOfMember(list, pos);
        if (noting && member)
            noting->members.push_back(member.get());
        JbConstAttributePtr back = _GetAttrPtrOfMember(member);
        if (back && back->Find(&holder) != JbAttribute::append)
            return std::optional<std::string>();
        return std::optional<std::string>(MemberName(member, list->EntityAt(pos)));
    });
}

// A missing member is reported by the pass of the list where it belongs, so once per synchronisation; a member
// that names the list twice is reported once.
void KvEditorList::_UpdateMemberList_AddMembersPointing2List(JbSymbol attr, bool* consistent) {
    JbEntity& holder = Alive();
    Gathered* known = GatheredFor(holder);
    std::optional<HeldMembers> own;
    if (!known || !known->held)
        own.emplace(*this, holder, &KvEditorList::_GetEntityPtrOfMember);
    const HeldMembers& held = own ? *own : *known->held;
    // The pass of `memberList` gathers the referrers that the pass of `onlineMemberList` would consider, so that
    // the latter need not walk the references again while nothing changed.
    const bool fromGathered = known && known->onlineGathered && attr == KvVorl::onlineMemberList;
    std::vector<JbEntity::ReferenceIterator>* forOnline =
        known && !known->onlineGathered && attr == KvVorl::memberList ? &known->online : nullptr;
    // The members reported by this pass, so that one that names the list twice is reported once.
    std::unordered_set<const JbEntity*> reported;
    auto consider = [&](const JbEntity::ReferenceIterator& at) {
        JbEntity* from = at.Entity();
        if (!Usable(from) || !from->IsKindOf(KvVorl::entity) || held.Holds(from) || reported.count(from))
            return;
        KvEntity referrer(JbEntityPtr(from), true);
        EmbeddEntity how = ReferencedMember;
        if (!_IsOfRightType(referrer, how))
            return;
        const JbSymbol belongs = from->IsKindOf(KvVorl::online) ? KvVorl::onlineMemberList : KvVorl::memberList;
        if (forOnline && belongs == KvVorl::onlineMemberList)
            forOnline->push_back(at);
        if (belongs != attr)
            return;
        reported.insert(from);
        KvNavigator nav;
        if (how == EmbeddedMember)
            nav = KvNavigator(KvBase(referrer.GetEntityPtr(), true));
        // A member that its navigator cannot reach (it is not listed in what contains it) cannot be held as a
        // path: it is reported without the claim that it was added.
        const bool reachable = how == ReferencedMember || nav.GetCurrent().GetEntityPtr().get() == from;
        const std::string memberName = how == EmbeddedMember ? nav.GetRepName() : referrer.GetRepName();
        SemError(Msg::MemberNotListed, GetRepName(), memberName, consistent || !reachable ? "" : "-> member added!");
        if (consistent) {
            *consistent = false;
            return;
        }
        if (!reachable)
            return;
        if (how == ReferencedMember || nav.Size() == 1)
            _AddMember(how, referrer, attr, kvAppend);
        else
            _AddMember(nav, attr, kvAppend);
    };
    if (fromGathered) {
        // Once anything changes on the way (a repair, or the application on hearing a message), the walk goes on
        // from the reference just handled, as a walk over all of them would.
        const std::uint64_t changes = ormlib::ChangeCount();
        for (const JbEntity::ReferenceIterator& at : known->online) {
            consider(at);
            if (ormlib::ChangeCount() == changes)
                continue;
            auto it = at;
            for (++it; it != holder.ReferenceEnd(); ++it)
                consider(it);
            return;
        }
        return;
    }
    for (auto it = holder.ReferenceBegin(); it != holder.ReferenceEnd(); ++it)
        consider(it);
    if (forOnline && known->Holds(holder))
        known->onlineGathered = true;
}

void KvEditorList::SynchronizeMemberList(bool* consistent) {
    Gathered here;
    here.holder = &Alive();
    here.changes = ormlib::ChangeCount();
    struct Scope {
        Gathered* outer = gathered;
        explicit Scope(Gathered& inner) { gathered = &inner; }
        ~Scope() { gathered = outer; }
    } scope(here);
    _UpdateMemberList_RemoveMembersNotPointing2List(KvVorl::memberList, consistent);
    _UpdateMemberList_RemoveMembersNotPointing2List(KvVorl::onlineMemberList, consistent);
    if (here.Holds(*here.holder))
        here.held.emplace(std::move(here.members));
    _UpdateMemberList_AddMembersPointing2List(KvVorl::memberList, consistent);
    _UpdateMemberList_AddMembersPointing2List(KvVorl::onlineMemberList, consistent);
}

// ---------------------------------------------------------------------------------------------------------------
// The lists as the master

// The members the entries stand for, without making any of them an entity.
void KvEditorList::SynchronizeMembers() const {
    KvEditorList self(*this);
    JbEntity& holder = Alive();
    const HeldMembers held(self, holder, &KvEditorList::_GetEntityPtrOfMember);
    // The referrers are gathered first: a referrer that names the list twice loses both references, as a walk
    // that starts again after each removal would find it once more.
    std::vector<JbEntityPtr> stale;
    std::unordered_set<const JbEntity*> seen;
    for (auto it = holder.ReferenceBegin(); it != holder.ReferenceEnd(); ++it) {
        JbEntity* from = it.Entity();
        if (!Usable(from) || held.Holds(from) || !seen.insert(from).second)
            continue;
        if (from->IsKindOf(KvVorl::corrGroup) || from->IsKindOf(KvVorl::instrEntity))
            stale.push_back(JbEntityPtr(from));
    }
    for (const JbEntityPtr& member : stale) {
        bool removed = false;
        for (;;) {
            JbConstAttributePtr back = member->ConstAttribute(KvVorl::editorList);
            const std::uint32_t pos = back ? back->Find(&holder) : JbAttribute::append;
            if (pos == JbAttribute::append)
                break;
            KvRoot(member, true).RemoveValue(KvVorl::editorList, pos);
            removed = true;
        }
        if (removed)
            member->CommitAttribute(KvVorl::editorList);
    }
    self.FollowList(KvVorl::memberList);
    self.FollowList(KvVorl::onlineMemberList);
}

// Every entry's member, made an entity where it is not one yet, names the list.
void KvEditorList::FollowList(JbSymbol attr) const {
    JbEntity& holder = Alive();
    JbConstAttributePtr list = holder.ConstAttribute(attr);
    for (std::uint32_t i = 0; list && i < list->Size(); ++i) {
        JbEntity* element = list->EntityAt(i);
        JbEntityPtr member;
        KvNavigator nav;
        bool levels = true;
        if (kvvorl::IsPath(element) && (member = RootOfPlainPath(*element, levels), !levels)) {
            // The navigator on the root alone would make nothing, and would stand on the root.
            if (member && !member->IsKindOf(KvVorl::instrEntity))
                continue;
        } else if (PathNavigator(*element, nav)) {
            if (!nav.AddToCurrent() || nav.IsVirtual())
                continue;
            member = nav.GetCurrent().GetEntityPtr();
            if (!member->IsKindOf(KvVorl::instrEntity))
                continue;
        } else if (attr == KvVorl::memberList && !kvvorl::IsPath(element) && element->IsKindOf(KvVorl::corrGroup)) {
            member = JbEntityPtr(element);
        }
        if (Usable(member.get()) && !Names(*member, holder))
            Record(member, holder);
        list = holder.ConstAttribute(attr);
    }
}

void KvEditorList::SynchronizeRixEditorList() const {
    JbEntity& holder = Alive();
    JbConstAttributePtr own = holder.ConstAttribute(KvVorl::editorList);
    JbEntity* registry = own ? own->EntityAt(0) : nullptr;
    std::vector<JbEntityPtr> others;
    std::unordered_set<const JbEntity*> seen;
    for (auto it = holder.ReferenceBegin(); it != holder.ReferenceEnd(); ++it) {
        JbEntity* from = it.Entity();
        if (Usable(from) && from != registry && from->IsKindOf(KvVorl::rixEditorList) && seen.insert(from).second)
            others.push_back(JbEntityPtr(from));
    }
    const JbEntityKey key = holder.Key();
    for (const JbEntityPtr& other : others) {
        bool removed = false;
        for (;;) {
            JbConstAttributePtr lists = other->ConstAttribute(KvVorl::memberList);
            JbEntity* listed = lists ? lists->Entity(key) : nullptr;
            if (!listed)
                break;
            KvRoot(other, true).RemoveValue(KvVorl::memberList, lists->Find(listed));
            removed = true;
        }
        if (removed)
            other->CommitAttribute(KvVorl::memberList);
    }
    if (!Usable(registry) || !registry->IsKindOf(KvVorl::rixEditorList))
        return;
    JbConstAttributePtr lists = registry->ConstAttribute(KvVorl::memberList);
    if (!lists || !lists->Entity(key))
        KvRoot(JbEntityPtr(registry), true).AddEntity(KvVorl::memberList, JbEntityPtr(&holder));
}
