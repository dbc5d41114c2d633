// The navigator's moves: down to members and elements, up again (removing what holds nothing on the way), and
// along member paths.

#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/navigator.h"

#include "kvnav/levels.h"
#include "kvnav/tags.h"

namespace {

// Removes the entry that holds `member` from `list` of `owner`; an inherited list is copied first, so that the
// other entries stay.
void RemoveEntry(KvBase& owner, JbSymbol list, const JbEntity& member) {
    JbConstAttributePtr seen = owner.GetEntityPtr()->ConstAttribute(list);
    if (!seen)
        return;
    // The lookup goes by key, and the position it gives is one in the list as seen here.
    // RemoveValue then uses it on the owner, so nothing may change the list between the two steps.
    // A member that the list does not name is left alone.
    const std::uint32_t pos = seen->Find(seen->Entity(member.Key()));
    if (pos != JbAttribute::append)
        owner.RemoveValue(list, pos);
}

} // namespace

// Walks the member and then the chain of its bases, so content that is only inherited keeps the
// member too. The link in instanceOf does not count, since it says what the member is and not what
// it holds, and neither does an attribute that is present but empty. Removable asks this before a
// member is removed without force.
bool kvnav::HoldsNothing(const JbEntity& member) {
    for (const JbEntity* e = &member; e; e = e->Base()) {
        for (auto it = e->AttributeBegin(); it != e->AttributeEnd(); ++it)
            if ((*it)->Name() != KvVorl::instanceOf && !(*it)->Empty())
                return false;
        // Every defined nested entity is content: entities outside the project's units are saved as well, so
        // removing the member would lose them.
        for (auto it = e->EntityBegin(); it != e->EntityEnd(); ++it)
            if (!it->IsUndefined() && !it->IsDeleted())
                return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Down

bool KvNavigator::GoMember(JbSymbol type, JbSymbol name, bool quiet) {
    const KvBase current = GetCurrent();
    KvBase member;
    // The lists of the current entity are tried first, and a hit there becomes a real level:
    // PushReal raises realLevels_ along with the stack. The order decides which kind the level
    // gets when a type and name occur in more than one list: tag member, then calMember, then
    // compound member.
    if (AllReal()) {
        if (current.IsKindOf(KvVorl::cTag) && kvnav::AsTag(current).GetMember(member, type, name)) {
            PushReal(Level{-1, -1, -1, KvVorl::mkTagMember, member});
            return true;
        }
        if (current.GetCalMember(member, type, name)) {
            PushReal(Level{-1, -1, -1, KvVorl::mkCalMember, member});
            return true;
        }
        if (current.GetCompoundMember(member, type, name)) {
            PushReal(Level{-1, -1, -1, KvVorl::mkCompoundMember, member});
            return true;
        }
    }
    KvBase tag;
    // Nothing real was found, so the member is looked for in the tag of the current type. The
    // level is pushed without raising realLevels_, which makes it virtual: its entity is the
    // definition in the tag, not a member of the instance.
    if (current.GetSemType(tag, 0) && tag.IsKindOf(KvVorl::cTag) && kvnav::AsTag(tag).GetMember(member, type, name)) {
        levels_.Push(Level{-1, -1, -1, KvVorl::mkCompoundMember, member});
        return true;
    }
    if (!quiet)
        Assert(__builtin_LINE(), current.GetRepName() + ": GoMember(" + type.Str() + "," + name.Str() +
                                     ") -> member not found in type tree");
    return false;
}

// There is no way round through the type here: a calMember is either found in the current entity
// or the step fails and the position stays as it was.
bool KvNavigator::GoCalMember(JbSymbol type, JbSymbol name, bool quiet) {
    KvBase member;
    if (AllReal() && GetCurrent().GetCalMember(member, type, name)) {
        PushReal(Level{-1, -1, -1, KvVorl::mkCalMember, member});
        return true;
    }
    if (!quiet)
        Assert(__builtin_LINE(), "calMember does not exist");
    return false;
}

// The current entity is viewed as a tag without a test, so the caller has to know that it is one;
// StepToMember and _CheckParentForRoot test it before they call.
bool KvNavigator::GoTagMember(JbSymbol type, JbSymbol name, bool quiet) {
    KvBase member;
    if (AllReal() && kvnav::AsTag(GetCurrent()).GetMember(member, type, name)) {
        PushReal(Level{-1, -1, -1, KvVorl::mkTagMember, member});
        return true;
    }
    if (!quiet)
        Assert(__builtin_LINE(), "cTag member does not exist");
    return false;
}

// Adds a level in any case and checks no bounds; ApplyIndices does that for paths. Unused
// dimensions are passed as -1. For 2, 1, -1 the name looked up is "[2][1]", among the compound
// members that have the array's own type.
void KvNavigator::GoArrayElem(std::int32_t i, std::int32_t j, std::int32_t k) {
    const KvBase current = GetCurrent();
    KvBase element;
    if (AllReal()) {
        // A name that nobody interned names no element; looking it up must not grow the symbol space.
        const JbSymbol name = JbSymbol::Find(_ArrayElemName(i, j, k, true, 0));
        if (name && current.GetCompoundMember(element, current.TypeName(), name)) {
            PushReal(Level{i, j, k, KvVorl::mkArrayElem, element});
            return;
        }
    }
    // A virtual element has no entity of its own, so the level carries the array's entity and the
    // indices alone tell the elements apart. Code that reads the name of such a level has to test
    // the kind first.
    levels_.Push(Level{i, j, k, KvVorl::mkArrayElem, current});
}

// ---------------------------------------------------------------------------------------------------------------
// Up

void KvNavigator::GoParent() {
    // The count of real levels may not exceed the stack. With 4 levels of which 2 are real, the
    // step up leaves 3 and 2; with 3 real levels out of 3 it leaves 2 and 2.
    levels_.Pop();
    realLevels_ = std::min(realLevels_, Size());
}

// The argument is the index of the level to stay on, not a count: GoBackTo(0) keeps the root
// alone. An index at or below the current depth's end changes nothing.
void KvNavigator::GoBackTo(std::uint32_t level) {
    while (Size() > level + 1)
        levels_.Pop();
    realLevels_ = std::min(realLevels_, Size());
}

// The member passed in has to be that of the current level, because the kind is read from there.
// Members of tags and calMembers are declarations of their own, so even empty ones go only by
// force.
bool KvNavigator::Removable(const JbEntity& member) const {
    return GetKind() != KvVorl::mkCalMember && GetKind() != KvVorl::mkTagMember && kvnav::HoldsNothing(member);
}

void KvNavigator::RemoveGoParent(bool force) {
    // A virtual level has nothing stored under the owner, so going up is all there is to do.
    if (IsVirtual()) {
        GoParent();
        return;
    }
    // The root has no owner in the stack and is never removed, not even with force.
    if (Size() < 2)
        return;
    // Both are held as copies, so they outlive the level that GoParent drops at the end. The owner
    // is the level just above: with 3 levels the member is at index 2 and the owner at index 1.
    KvBase member = GetCurrent();
    KvBase owner = levels_[Size() - 2].entity;
    JbEntity& m = *member.GetEntityPtr();
    m.CheckAlive();
    if (force || Removable(m)) {
        JbEntity& o = *owner.GetEntityPtr();
        // The kind tells which of the owner's lists names the member. The entry is taken out
        // before the entity itself, while the member's key can still be read for the lookup.
        switch (GetKind()) {
        case KvVorl::mkCalMember:
            RemoveEntry(owner, KvVorl::calMembers, m);
            break;
        case KvVorl::mkTagMember:
            RemoveEntry(owner, KvVorl::members, m);
            break;
        default:
            RemoveEntry(owner, KvVorl::compoundMembers, m);
            o.Commit();
            break;
        }
        // A list may name an entity that lies elsewhere; the owner's own child of that key is another entity.
        if (m.Parent() == &o)
            o.RemoveEntity(m.Key());
    }
    // The step up happens whether or not the member was removed, which RemoveGoRoot relies on to
    // reach the root.
    GoParent();
}

// Going from the bottom up lets a member whose only content was the level below be found empty in
// its turn. Each round goes up exactly one level, so the count can be fixed at the start: 3 levels
// give two rounds.
void KvNavigator::RemoveGoRoot(bool force) {
    for (std::uint32_t n = Size(); n > 1; --n)
        RemoveGoParent(force);
}

// ---------------------------------------------------------------------------------------------------------------
// Member paths

bool KvNavigator::CheckPath(const KvMemberPath& path, const std::string& what) {
    bool ok = true;
    // Passing a place for the result is what makes the walk report: the helpers call SemError only
    // when ok is not null. With add false the walk goes through GoMember and GoArrayElem and
    // creates nothing.
    _GoPath(path, false, &ok, &what);
    return ok;
}

// Turns one group of indices into one element level. On a path into an array of [4][2], the
// indices 1, 2 match in number, but 2 is not below 2, so the message names 1 as the highest index
// and no level is added. A group already marked unsound is still checked, so that its other errors
// are reported as well.
bool KvNavigator::ApplyIndices(const std::int32_t (&indices)[3], std::uint32_t count, bool add, bool* ok,
                               const std::string& what, bool sound) {
    std::int32_t dims[3];
    const std::int32_t found = GetCurrent().GetSemIntArraySize(dims[0], dims[1], dims[2], nullptr);
    if (static_cast<std::uint32_t>(found) != count) {
        if (ok != nullptr)
            SemError(Msg::PathIndexCount, what, GetRepName(), count, found);
        sound = false;
    }
    // The count may be above 3, as _GoPath counts indices that it does not store, and it may
    // differ from the number of dimensions. Taking the least of the three keeps both arrays within
    // what was filled: 4 indices on 2 dimensions compare 2.
    const std::uint32_t compared = std::min<std::uint32_t>({count, static_cast<std::uint32_t>(found), 3});
    for (std::uint32_t n = 0; n < compared; ++n) {
        if (indices[n] < dims[n])
            continue;
        if (ok != nullptr)
            SemError(Msg::PathIndexTooBig, what, GetRepName(), count, indices[n], dims[n] - 1);
        sound = false;
    }
    if (!sound)
        return false;
    if (add)
        return AddGoArrayElem(indices[0], indices[1], indices[2]);
    GoArrayElem(indices[0], indices[1], indices[2]);
    return true;
}

// The path's entity serves as a description: the step looks for a member of the same type and name
// at the current level. The lookups here only choose the way, and the Go method called then looks
// again and makes the level.
bool KvNavigator::StepToMember(const KvBase& member, bool add, bool* ok, const std::string& what) {
    const KvBase current = GetCurrent();
    const JbSymbol type = member.TypeName(), name = member.InstanceName();
    KvBase found;
    if (kvnav::IsStructOrUnion(current) && kvnav::AsTag(current).GetMember(found, type, name))
        return GoTagMember(type, name, false);
    if (current.GetCalMember(found, type, name))
        return GoCalMember(type, name, false);
    KvBase tag;
    KvBaseMembers members;
    // The type's tag decides whether the member exists at all. GoMember, when add is false, then
    // prefers a real member of the instance and falls back to the definition in the tag.
    if (current.GetSemType(tag, 0) && kvnav::IsStructOrUnion(tag) && kvnav::AsTag(tag).GetMembers(members)) {
        if (members.GetBase(found, type, name))
            return add ? AddGoMember(type, name) : GoMember(type, name, false);
        if (ok != nullptr)
            SemError(Msg::PathNotAMember, what, GetRepName(), member.GetRepName(), current.GetRepName());
        return false;
    }
    if (ok != nullptr)
        SemError(Msg::PathNotAStructure, what, GetRepName(), current.GetRepName());
    return false;
}

// A path is a flat row of indices and members, so indices are gathered until a member or the end
// of the path closes the group. For the entries 2, 1, m the first two only fill the group; at m
// the element [2][1] is entered and then the member m. When a step fails, the navigator stays on
// the last level it reached.
void KvNavigator::_GoPath(const KvMemberPath& path, bool add, bool* ok, const std::string* what) {
    static const std::string none;
    const std::string& referrer = what ? *what : none;
    bool sound = true;
    // Paths count from the root, so the position held before the call does not matter.
    GoBackTo(0);
    std::int32_t indices[3] = {-1, -1, -1};
    std::uint32_t count = 0;
    const std::uint32_t n = path.IsValid() ? path.Size() : 0;
    for (std::uint32_t pos = 0; pos < n; ++pos) {
        const bool isBase = path.IsBase(pos);
        if (path.IsInteger(pos)) {
            const std::int32_t index = path.GetInteger(pos);
            if (index < 0) {
                // A negative index would make a level that claims no index at all; the walk ends at the group.
                if (ok != nullptr)
                    SemError(Msg::PathIndexNegative, referrer, GetRepName(), count, index);
                else
                    Assert(__builtin_LINE(), "index in path is negativ");
                sound = false;
            }
            if (count < 3)
                indices[count] = index;
            ++count;
        }
        // An index that is not the last entry waits for the rest of its group. The last entry
        // falls through, so a path that ends in indices still enters its element.
        if (!isBase && pos + 1 < n)
            continue;
        if (count > 0) {
            sound = ApplyIndices(indices, count, add, ok, referrer, sound);
            if (!sound)
                break;
            // Without this the next group would begin with indices of the last one, and a shorter
            // group would keep some of them.
            indices[0] = indices[1] = indices[2] = -1;
            count = 0;
        }
        if (isBase && !StepToMember(path.GetBase(pos), add, ok, referrer)) {
            sound = false;
            break;
        }
    }
    if (ok)
        *ok = sound;
}

// Writes the levels in the form that _GoPath reads, replacing what the path held. The root is left
// out, since a path counts from it. An element level with 2, 1, -1 gives the two integers 2 and 1.
void KvNavigator::SetMemberPath(KvMemberPath& path) const {
    path.RemoveAll();
    for (std::uint32_t i = 1; i < Size(); ++i) {
        const Level& level = levels_[i];
        switch (level.kind) {
        case KvVorl::mkArrayElem:
            for (std::int32_t index : {level.dim1, level.dim2, level.dim3}) {
                if (index == -1)
                    break;
                path.AddInteger(index);
            }
            break;
        // A compound member belongs to one instance, so the path names the definition it stands
        // for; StepToMember finds that by type and name in the tag.
        case KvVorl::mkCompoundMember: {
            KvBase definition;
            level.entity._GetSemInstanceOf(definition);
            path.AddBase(definition);
            break;
        }
        case KvVorl::mkTagMember:
        case KvVorl::mkCalMember:
            path.AddBase(level.entity);
            break;
        case KvVorl::mkRoot:
            return;
        }
    }
}
