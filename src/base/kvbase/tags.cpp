// The members of tags, the lookups in member lists, and the question whether a struct holds members of given
// kinds.

#include "vorl/cdesc.h"
#include "vorl/inherit.h"
#include "vorl/messages.h"

#include "kvbase/chain.h"
#include "kvvorl/library.h"

namespace {

/// The kinds that a member list may hold; any other is a fault of whoever wrote the list.
bool IsMemberKind(JbSymbol kind) {
    return kind == KvVorl::parameter || kind == KvVorl::online || kind == KvVorl::numberType || kind == KvVorl::cBase ||
           kind == KvVorl::cPointer || kind == KvVorl::kv_map || kind == KvVorl::axis || kind == KvVorl::cEnumerator;
}

/// Whether `member` is of one of `kinds` (null: of any kind; the list ends at the null symbol).
bool OfKinds(const KvBase& member, const JbSymbol* kinds) {
    if (!kinds)
        return true;
    for (const JbSymbol* kind = kinds; *kind != KvVorl::null; ++kind)
        if (member.IsKindOf(*kind))
            return true;
    return false;
}

/// A match, unless only positive enumerators count and this one is not.
bool Counts(const KvBase& member, bool positiveOnly) {
    if (!positiveOnly || member.TypeName() != KvVorl::cEnumerator)
        return true;
    std::int32_t value = 0;
    return KvCEnumerator(member.GetEntityPtr(), true).GetSemIntValue(value) && value > 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Member lists and value lists

bool KvBaseMembers::GetBase(KvBase& member, JbSymbol name) const {
    const JbAttribute& list = Held();
    for (std::uint32_t pos = 0; pos < list.Size(); ++pos) {
        JbEntityPtr element = list.GetEntity(pos);
        if (!element || element->Name() != name)
            continue;
        if (!IsMemberKind(element->Kind()))
            KvRoot(JbEntityPtr(list.Parent()), true)
                .SemInternalError(Msg::AssertionFailed, "kvbase", __LINE__, "base member has wrong type");
        member = KvBase(element, true);
        return true;
    }
    return false;
}

bool KvBaseValue::GetTypeOfValue(JbSymbol& kind, std::uint32_t pos) const {
    JbEntityPtr element = ElementAt(pos);
    if (!element)
        return false;
    kind = element->Kind();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tags

bool KvCTag::GetMembers(KvBaseMembers& members) const { return kvvorl::SeenList(Alive(), KvVorl::members, members); }

bool KvCTag::GetMember(KvBase& member, JbSymbol type, JbSymbol name) const {
    KvBaseMembers members;
    return GetMembers(members) && members.GetBase(member, type, name);
}

bool KvCTag::GetMember(KvBase& member, JbSymbol name) const {
    KvBaseMembers members;
    return GetMembers(members) && members.GetBase(member, name);
}

bool KvCTag::GetSemKind(JbSymbol& kind, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::kind, kind, mode);
}

bool KvCTag::GetSemAnonymous(bool& anonymous, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::anonymous, anonymous, mode);
}

// ---------------------------------------------------------------------------------------------------------------
// Members of types and instances

bool KvBase::GetSemMembers(KvBaseMembers& members, KvIMode* mode) const {
    if (IsKindOf(KvVorl::cTag))
        return KvCTag(GetEntityPtr(), true).GetSemMembers(members, mode);
    if (!IsKindOf(KvVorl::cBase))
        return false;
    KvBase type;
    if (!GetSemType(type, 0) || !type.IsKindOf(KvVorl::cTag) ||
        !KvCTag(type.GetEntityPtr(), true).GetSemMembers(members))
        return false;
    // The members are the type's: they reach the instance from elsewhere and are not changed through it.
    if (mode) {
        mode->SetValid(true);
        mode->SetReadOnly(true);
        mode->SetIndirect(true);
    }
    return true;
}

bool KvBase::HasMemberOf(const JbSymbol* kinds, bool positiveOnly) const {
    return _HasMemberOf(kinds, positiveOnly, 0);
}

bool KvBase::_HasMemberOf(const JbSymbol* kinds, bool positiveOnly, std::int32_t depth) const {
    // A struct that holds itself, directly or through other structs, would make the descent endless.
    kvbase::Bound(depth, *this);
    KvCTag tag;
    if (TypeName() == KvVorl::cBase) {
        KvBase type;
        if (!GetSemType(type, 0) || !type.IsKindOf(KvVorl::cTag))
            return false;
        tag = KvCTag(type.GetEntityPtr(), true);
    } else {
        tag = KvCTag(GetEntityPtr());
    }
    KvBaseMembers members;
    if (!tag.GetSemMembers(members))
        return false;
    for (std::uint32_t pos = 0; pos < members.Size(); ++pos) {
        KvBase member = members.GetBase(pos);
        if (!member.IsValid())
            continue;
        if (member.IsKindOf(KvVorl::cBase) || member.IsKindOf(KvVorl::cTag)) {
            if (member._HasMemberOf(kinds, false, depth + 1))
                return true;
        } else if (OfKinds(member, kinds) && Counts(member, positiveOnly)) {
            return true;
        }
    }
    return false;
}
