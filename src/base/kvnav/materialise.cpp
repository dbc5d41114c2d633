// Members and array elements made into entities where something is to be stored for them, the walk over the
// members that exist, and the removal of those that hold nothing.

#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"
#include "vorl/transaction.h"

#include "kvnav/levels.h"
#include "kvnav/tags.h"
#include "kvvorl/library.h"

#include "ormlib/manager.h"

namespace {

// A new entity {kind, name} nested in `owner`, made by the plain creation of the transactions: it tests the
// name, whether the owner may be changed and may hold such an entity, and reports what it refuses. The list
// entry and the link are the navigator's.
KvBase NewNested(const KvBase& owner, JbSymbol kind, JbSymbol name) {
    const KvRoot made = KvTransaction::Create(owner, kind, name.Str(), 0, KvTransaction::CM_PLAIN);
    return KvBase(made.GetEntityPtr(), true);
}

} // namespace

KvBase KvNavigator::Materialised(KvBase& owner, JbSymbol list, JbSymbol kind, JbSymbol name, const KvBase& definition,
                                 bool commit) {
    JbEntity& o = *owner.GetEntityPtr();
    o.CheckAlive();
    if (name.IsNull() || name.Text().empty())
        return {};
    if (JbConstAttributePtr seen = o.ConstAttribute(list))
        if (JbEntity* listed = seen->Entity({kind, name}); listed && !listed->IsDeleted())
            return KvBase(JbEntityPtr(listed), true);
    KvBase made;
    if (JbEntityPtr nested = o.Entity({kind, name}))
        made = KvBase(nested, true);
    else
        made = NewNested(owner, kind, name);
    if (!made.GetEntityPtr())
        return {};
    kvvorl::OwnList(o, list)->AddEntity(JbAttribute::append, made.GetEntityPtr().get());
    if (commit)
        o.Commit();
    made.SetInstanceOf(definition);
    return made;
}

bool KvNavigator::AddToCurrent() {
    for (std::uint32_t k = realLevels_; k < Size(); ++k) {
        Level& level = levels_[k];
        KvBase owner = levels_[k - 1].entity;
        const bool element = level.kind == KvVorl::mkArrayElem;
        if (element && level.dim1 < 0)
            return false;
        const JbSymbol name = element ? JbSymbol::Intern(_ArrayElemName(level.dim1, level.dim2, level.dim3, true, 0))
                                      : level.entity.InstanceName();
        KvBase made = Materialised(owner, KvVorl::compoundMembers, level.entity.TypeName(), name,
                                   element ? owner : level.entity, true);
        if (!made.GetEntityPtr())
            return false;
        level.entity = made;
    }
    realLevels_ = Size();
    return true;
}

bool KvNavigator::AddGoMember(JbSymbol type, JbSymbol name) {
    KvBase member;
    if (AllReal() && GetCurrent().IsKindOf(KvVorl::cTag) && kvnav::AsTag(GetCurrent()).GetMember(member, type, name)) {
        PushReal(Level{-1, -1, -1, KvVorl::mkTagMember, member});
        return true;
    }
    // Where the levels above cannot be made, the current entity is still a member definition of a type: nothing
    // may be created in it.
    if (!AddToCurrent())
        return false;
    KvBase owner = GetCurrent();
    KvBase definition, tag;
    if (!owner.GetSemType(tag, 0))
        Assert(__builtin_LINE(), "compound has no type");
    else if (!tag.IsKindOf(KvVorl::cTag))
        Assert(__builtin_LINE(), "type of compound is not a cTag");
    else if (!kvnav::AsTag(tag).GetMember(definition, type, name))
        Assert(__builtin_LINE(), "member is not in cTag");
    member = Materialised(owner, KvVorl::compoundMembers, type, name, definition, true);
    if (!member.GetEntityPtr())
        return false;
    PushReal(Level{-1, -1, -1, KvVorl::mkCompoundMember, member});
    return true;
}

bool KvNavigator::AddGoCalMember(JbSymbol type, JbSymbol name) {
    if (!AddToCurrent())
        return false;
    KvBase owner = GetCurrent();
    KvBase member = Materialised(owner, KvVorl::calMembers, type, name, owner, false);
    if (!member.GetEntityPtr())
        return false;
    PushReal(Level{-1, -1, -1, KvVorl::mkCalMember, member});
    return true;
}

bool KvNavigator::AddGoArrayElem(std::int32_t i, std::int32_t j, std::int32_t k) {
    if (i < 0 || !AddToCurrent())
        return false;
    KvBase owner = GetCurrent();
    const JbSymbol name = JbSymbol::Intern(_ArrayElemName(i, j, k, true, 0));
    KvBase element = Materialised(owner, KvVorl::compoundMembers, owner.TypeName(), name, owner, true);
    if (!element.GetEntityPtr())
        return false;
    PushReal(Level{i, j, k, KvVorl::mkArrayElem, element});
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The members that exist

std::uint32_t KvNavigator::GetCompoundMemberSize() const {
    if (Size() == 0 || !AllReal())
        return 0;
    JbConstAttributePtr list = GetCurrent().GetEntityPtr()->ConstAttribute(KvVorl::compoundMembers);
    return list ? list->Size() : 0;
}

bool KvNavigator::GoCompoundMember(std::uint32_t pos) {
    JbConstAttributePtr list =
        Size() > 0 && AllReal() ? GetCurrent().GetEntityPtr()->ConstAttribute(KvVorl::compoundMembers) : nullptr;
    JbEntity* member = list ? list->EntityAt(pos) : nullptr;
    if (!member) {
        Assert(__builtin_LINE(), "a compound member does not exist");
        return false;
    }
    std::int32_t indices[3] = {-1, -1, -1};
    const KvBase entity(JbEntityPtr(member), true);
    if (kvnav::ParseIndices(member->Name().Text(), indices) > 0)
        PushReal(Level{indices[0], indices[1], indices[2], KvVorl::mkArrayElem, entity});
    else
        PushReal(Level{-1, -1, -1, KvVorl::mkCompoundMember, entity});
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Reduction

void KvNavigator::ReduceCompoundTree() {
    if (Size() == 0)
        return;
    RemoveGoRoot(false);
    ReduceMembers(GetRoot());
}

void KvNavigator::ReduceMembers(const KvBase& owner) {
    JbEntity& o = *owner.GetEntityPtr();
    o.CheckAlive();
    // Only an own list is reduced: a template's entries are the template's, and opening a list for writing
    // would make an empty one where there is none.
    if (!o.ConstOwnAttribute(KvVorl::compoundMembers))
        return;
    JbAttributePtr list = o.Attribute(KvVorl::compoundMembers);
    // From the end, so that removing an entry moves none that is still to be tested.
    for (std::uint32_t pos = list->Size(); pos-- > 0;) {
        JbEntity* member = list->EntityAt(pos);
        // An entry that names an entity lying elsewhere is not this owner's to reduce; walking it could lead
        // back here.
        if (!member || member->IsDeleted() || member->Parent() != &o || !_ReduceTree(KvBase(JbEntityPtr(member), true)))
            continue;
        const JbEntityKey key = member->Key();
        list->Remove(pos);
        o.RemoveEntity(key);
        o.Commit();
    }
}

bool KvNavigator::_ReduceTree(const KvBase& entity) {
    ReduceMembers(entity);
    return kvnav::HoldsNothing(*entity.GetEntityPtr());
}
