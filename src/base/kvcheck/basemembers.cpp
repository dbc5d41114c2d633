// The steps of the base check that walk members: array elements, struct and union members, the members of a
// tag, calibration members, and the entity's own member list. A repair deletes what does not belong.

#include "kvcheck/basecheck.h"

#include "vorl/messages.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The tags whose members are being walked on this thread, outermost first. A struct may reach itself over any
// number of members, each checked from a navigator of its own: the walk stops where it would enter one again.
thread_local std::vector<const JbEntity*> tagsUnderWalk;

class TagWalk {
public:
    explicit TagWalk(const KvBase& tag) { tagsUnderWalk.push_back(tag.GetEntityPtr().get()); }
    ~TagWalk() { tagsUnderWalk.pop_back(); }
    TagWalk(const TagWalk&) = delete;
    TagWalk& operator=(const TagWalk&) = delete;
};

bool UnderWalk(const KvBase& tag) {
    return std::find(tagsUnderWalk.begin(), tagsUnderWalk.end(), tag.GetEntityPtr().get()) != tagsUnderWalk.end();
}

const JbEntity* CompoundEntry(const KvBaseCheckContext& c, std::uint32_t pos) {
    JbConstAttributePtr list = c.entity.GetEntityPtr()->ConstAttribute(KvVorl::compoundMembers);
    return list ? list->EntityAt(pos) : nullptr;
}

// The name of an entry that is no usable member, for the messages that report it.
std::string EntryName(const KvBaseCheckContext& c, const JbEntity* entry) {
    return c.name + "." + (entry ? entry->Name().Str() : std::string("?"));
}

bool Keep(KvBaseCheckContext& c) {
    c.navigator.GoParent();
    return false;
}

bool Remove(KvBaseCheckContext& c) {
    c.navigator.RemoveGoParent(true);
    return true;
}

// Visits the compound members by position. `member` finds the navigator on the member, leaves it on the entity
// again, and answers whether it removed the member; `broken` takes an entry that names no usable member, and
// answers whether it removed it. A removal does not advance the position, unless it left the list as long.
template <class Member, class Broken> void EachCompoundMember(KvBaseCheckContext& c, Member member, Broken broken) {
    for (std::uint32_t pos = 0; pos < c.navigator.GetCompoundMemberSize();) {
        const std::uint32_t before = c.navigator.GetCompoundMemberSize();
        const JbEntity* entry = CompoundEntry(c, pos);
        bool removed = false;
        if (!kvcheck::UsableMember(entry))
            removed = broken(entry, pos);
        else if (c.navigator.GoCompoundMember(pos))
            removed = member();
        if (!removed || c.navigator.GetCompoundMemberSize() >= before)
            ++pos;
    }
}

// A broken entry is a member that is not the entity's own: removed from the list by a repair.
bool RemoveEntry(KvBaseCheckContext& c, std::uint32_t pos) {
    c.entity.RemoveValue(KvVorl::compoundMembers, pos);
    return true;
}

bool HasOtherParent(const KvBase& member, const KvBase& entity) {
    KvBase parent;
    return member.GetParent(parent) && parent != entity;
}

// A global entity that an array lists under an index name is not one of its elements: it is not entered, since
// its own list may lead back to where the walk stands.
bool NotLocalToTheArray(const KvBaseCheckContext& c, const KvBase& member) {
    KvBase parent;
    if (!member.GetParent(parent))
        return c.navigator.GetKind() == KvVorl::mkArrayElem;
    return parent != c.entity;
}

// ---------------------------------------------------------------------------------------------------------------
// Array elements

// The integer that a text starts with, as C's atoi reads it: an optional sign, digits up to the first other
// character; 0 without digits.
std::int64_t LeadingInteger(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), INT64_C(1) << 40);
    return negative ? -value : value;
}

// An element's name has one bracket per dimension, and each index lies below its dimension's size (a negative
// one passes here: the check reports it).
bool IndexTextFits(const KvBaseCheckContext& c, const std::string& text) {
    if (std::count(text.begin(), text.end(), '[') != c.dimensionCount)
        return false;
    std::size_t open = 0;
    for (std::int32_t k = 0; k < c.dimensionCount; ++k) {
        open = text.find('[', open);
        const std::size_t close = text.find(']', open);
        const std::size_t length = close == std::string::npos ? std::string::npos : close - open - 1;
        if (LeadingInteger(text.substr(open + 1, length)) >= c.dimensions[k])
            return false;
        ++open;
    }
    return true;
}

// An element may be deleted only while the sizes that judge it are known.
bool MayDelete(const KvBaseCheckContext& c) {
    return c.Repair() && !(c.sizeUnknown && c.navigator.GetKind() == KvVorl::mkArrayElem);
}

// Only in repair mode: what cannot be an element of this array, or an element of something that is no array,
// goes. The warnings do not count against the check.
void RepairElements(KvBaseCheckContext& c) {
    const bool array = c.dimensionCount >= 1;
    std::int32_t silently = 0;
    auto superfluous = [&c](const char* what) {
        if (!c.Quiet())
            c.entity.SemWarning(Msg::SuperfluousCompoundMember, c.navigator.GetRepName(), what,
                                "-> definition deleted!");
        return Remove(c);
    };
    EachCompoundMember(
        c,
        [&] {
            const bool element = c.navigator.GetKind() == KvVorl::mkArrayElem;
            if (array && !element)
                return superfluous("NON-array");
            if (!MayDelete(c))
                return Keep(c);
            if (array && !IndexTextFits(c, c.navigator.GetCurrent().InstanceName().Str()))
                return superfluous("array");
            if (!array && element) {
                ++silently;
                return Remove(c);
            }
            return Keep(c);
        },
        [](const JbEntity*, std::uint32_t) { return false; });
    if (silently > 0 && !c.Quiet())
        c.entity.SemWarning(Msg::SuperfluousMembersDeleted, c.name, silently);
}

bool InvalidElement(KvBaseCheckContext& c, Findings& findings) {
    const bool remove = MayDelete(c);
    if (!c.Quiet())
        findings.And(c.entity.SemWarning(Msg::SuperfluousCompoundMember, c.navigator.GetRepName(), "Array",
                                         c.Done(remove, "-> definition deleted!")));
    return remove ? Remove(c) : Keep(c);
}

bool IndicesInRange(KvBaseCheckContext& c, Findings& findings) {
    const std::int32_t index[3] = {c.navigator.GetDim1(), c.navigator.GetDim2(), c.navigator.GetDim3()};
    bool inRange = true;
    for (std::int32_t k = 0; k < c.dimensionCount; ++k) {
        // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): the context holds at most three
        if (index[k] >= 0 && index[k] < c.dimensions[k])
            continue;
        findings.And(
            c.entity.SemError(Msg::IndexInvalid, c.navigator.GetRepName(), k + 1, index[k], c.dimensions[k] - 1));
        inRange = false;
    }
    return inRange;
}

bool CheckMemberHere(KvBaseCheckContext& c, Findings& findings, std::int32_t level, const KvICheckOptions& options) {
    KvINames fresh;
    return findings.And(c.navigator.GetCurrent().CheckVirtual(level, fresh, options, c.navigator.GetRepName()));
}

void CheckElements(KvBaseCheckContext& c, Findings& findings) {
    if (c.navigator.GetKind() == KvVorl::mkArrayElem)
        findings.Error(Msg::ArrayInArray);
    EachCompoundMember(
        c,
        [&] {
            c.hasCompoundMembers = true;
            if (NotLocalToTheArray(c, c.navigator.GetCurrent())) {
                findings.And(c.entity.SemError(Msg::ArrayMemberNotLocal, c.name, c.navigator.GetRepName()));
                return InvalidElement(c, findings);
            }
            if (c.navigator.GetKind() != KvVorl::mkArrayElem)
                return InvalidElement(c, findings);
            if (c.Level(kvCheckLimits) && !IndicesInRange(c, findings))
                return InvalidElement(c, findings);
            CheckMemberHere(c, findings, kvcheck::memberLevel, c.options);
            return Keep(c);
        },
        [&](const JbEntity* entry, std::uint32_t pos) {
            c.hasCompoundMembers = true;
            if (!c.Quiet())
                findings.And(c.entity.SemWarning(Msg::SuperfluousCompoundMember, EntryName(c, entry), "Array",
                                                 c.Done(c.Repair(), "-> definition deleted!")));
            return c.Repair() && RemoveEntry(c, pos);
        });
}

// ---------------------------------------------------------------------------------------------------------------
// Struct, union, tag and calibration members

// Whether the member at the navigator contains what holds it, over any number of steps: then it is not entered.
bool ContainsItsHolder(KvBaseCheckContext& c, Findings& findings) {
    bool direct = false;
    if (c.navigator._FindStructCycle(direct)) {
        if (!c.navigator.CheckStructCycle(c.name))
            findings.Fail();
        return true;
    }
    KvBase tag;
    if (c.navigator._GetContainedTag(tag) && UnderWalk(tag)) {
        findings.And(c.navigator.SemError(Msg::IndirectMemberOfItself, c.navigator.GetRepName()));
        return true;
    }
    return false;
}

KvBaseMembers TagMembers(const KvBase& tag) {
    const KvCTag handle(tag.GetEntityPtr(), true);
    return handle.GetMembers();
}

void CheckTagMembersInPlace(KvBaseCheckContext& c, Findings& findings, const KvBase& tag) {
    TagWalk walk(tag);
    const KvBaseMembers members = TagMembers(tag);
    for (std::uint32_t i = 0; i < members.Size(); ++i) {
        const KvBase member = members.GetBase(i);
        // An entry that names nothing usable is a fault of the tag's list, which the tag's check reports.
        if (!kvcheck::UsableMember(member.GetEntityPtr().get()))
            continue;
        if (!c.navigator.GoMember(member.TypeName(), member.InstanceName(), false))
            continue;
        // A member whose chain has no end is not walked along it here: its own check reports the cycle.
        if (!kvcheck::TypeChainEnds(c.navigator.GetCurrent()) || !ContainsItsHolder(c, findings))
            CheckMemberHere(c, findings, kvcheck::memberLevel, c.options);
        c.navigator.GoParent();
    }
}

bool NotLocal(KvBaseCheckContext& c, Findings& findings, const std::string& member) {
    if (!c.Quiet())
        findings.And(c.entity.SemError(Msg::MemberNotLocal, c.name, member, c.Done(c.Repair(), "-> member deleted!")));
    return c.Repair();
}

void InstanceOfNamesTheDefinition(KvBaseCheckContext& c, Findings& findings, const KvBase& member,
                                  const KvBase& definition) {
    if (!kvcheck::TypeChainEnds(member))
        return;
    KvBase root;
    member._GetSemInstanceOf(root, 0);
    if (root == member)
        findings.And(c.entity.SemError(Msg::InstanceOfMissing, kvcheck::RepName(member)));
    else if (root != definition)
        findings.And(c.entity.SemError(Msg::InstanceOfWrongEntity, kvcheck::RepName(member), kvcheck::RepName(root)));
}

void CompoundMembersBelongToTheTag(KvBaseCheckContext& c, Findings& findings, const KvBase& tag) {
    const KvBaseMembers members = TagMembers(tag);
    EachCompoundMember(
        c,
        [&] {
            c.hasCompoundMembers = true;
            const KvBase member = c.navigator.GetCurrent();
            if (HasOtherParent(member, c.entity))
                return NotLocal(c, findings, kvcheck::RepName(member)) ? Remove(c) : Keep(c);
            KvBase definition;
            if (members.IsValid() && members.GetBase(definition, member.TypeName(), member.InstanceName())) {
                InstanceOfNamesTheDefinition(c, findings, member, definition);
                return Keep(c);
            }
            if (!c.Quiet())
                findings.And(c.entity.SemWarning(Msg::SuperfluousCompoundMember, member.InstanceName().Str(), "struct",
                                                 c.Done(c.Repair(), "-> definition deleted!")));
            return c.Repair() ? Remove(c) : Keep(c);
        },
        [&](const JbEntity* entry, std::uint32_t pos) {
            c.hasCompoundMembers = true;
            return NotLocal(c, findings, EntryName(c, entry)) && RemoveEntry(c, pos);
        });
}

// The members of an enum are enumerators, which are global.
void EnumeratorsAreGlobal(KvBaseCheckContext& c, Findings& findings, const KvBase& tag) {
    const KvBaseMembers members = TagMembers(tag);
    for (std::uint32_t i = 0; i < members.Size(); ++i) {
        const KvBase member = members.GetBase(i);
        KvBase parent;
        if (kvcheck::UsableMember(member.GetEntityPtr().get()) && member.GetParent(parent))
            findings.And(c.entity.SemError(Msg::EnumeratorNotGlobal, c.name, kvcheck::RepName(member)));
    }
}

void InstanceOfTagIsChecked(KvBaseCheckContext& c, Findings& findings) {
    KvBase tag;
    if (!c.entity.GetSemType(tag, 0) || !tag.IsValid() || !tag.IsKindOf(KvVorl::cTag))
        return;
    JbSymbol kind;
    KvCTag(tag.GetEntityPtr(), true).GetSemKind(kind);
    if (kind == KvVorl::kv_struct || kind == KvVorl::kv_union) {
        CheckTagMembersInPlace(c, findings, tag);
        CompoundMembersBelongToTheTag(c, findings, tag);
    } else {
        EnumeratorsAreGlobal(c, findings, tag);
    }
}

// The rule of a struct or union tag for its own list reports a member that is local elsewhere, and drops it in a
// repair; here such a member is only kept out of the walk, so that one fault draws one message.
bool ListRuleReportsForeignMembers(const KvBase& tag) {
    JbSymbol kind;
    return KvCTag(tag.GetEntityPtr(), true).GetSemKind(kind) && (kind == KvVorl::kv_struct || kind == KvVorl::kv_union);
}

void OwnTagMembersAreChecked(KvBaseCheckContext& c, Findings& findings) {
    TagWalk walk(c.entity);
    const KvBaseMembers members = TagMembers(c.entity);
    const KvICheckOptions repairOnly(c.Repair());
    const bool listRuleReports = ListRuleReportsForeignMembers(c.entity);
    for (std::uint32_t i = 0; i < members.Size(); ++i) {
        const KvBase member = members.GetBase(i);
        if (!kvcheck::UsableMember(member.GetEntityPtr().get()))
            continue;
        if (HasOtherParent(member, c.entity)) {
            if (!listRuleReports)
                findings.And(c.entity.SemError(Msg::MemberNotLocal, c.name, kvcheck::RepName(member), ""));
            continue;
        }
        if (!c.navigator.GoMember(member.TypeName(), member.InstanceName(), false))
            continue;
        CheckMemberHere(c, findings, kvcheck::memberLevel, repairOnly);
        c.navigator.GoParent();
    }
}

void CalMembersAreChecked(KvBaseCheckContext& c, Findings& findings, const KvBaseMembers& members) {
    const KvICheckOptions repairOnly(c.Repair());
    for (std::uint32_t i = 0; i < members.Size(); ++i) {
        const KvBase member = members.GetBase(i);
        const JbEntity* entry = member.GetEntityPtr().get();
        if (!kvcheck::UsableMember(entry)) {
            findings.And(c.entity.SemError(Msg::OnlineUnionMemberNotLocal, c.name, EntryName(c, entry)));
            continue;
        }
        if (HasOtherParent(member, c.entity)) {
            findings.And(c.entity.SemError(Msg::OnlineUnionMemberNotLocal, c.name, kvcheck::RepName(member)));
            continue;
        }
        if (!c.navigator.GoCalMember(member.TypeName(), member.InstanceName(), false))
            continue;
        CheckMemberHere(c, findings, kvCheckMember, repairOnly);
        c.navigator.GoParent();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The member list

void ListedMembersAreLocal(KvBaseCheckContext& c, Findings& findings) {
    auto superfluous = [&](const std::string& where) {
        if (!c.Quiet())
            findings.And(c.entity.SemWarning(Msg::SuperfluousCompoundMember, where, "array/struct",
                                             c.Done(c.Repair(), "-> definition deleted!")));
        return c.Repair();
    };
    EachCompoundMember(
        c,
        [&] {
            const KvBase member = c.navigator.GetCurrent();
            if (HasOtherParent(member, c.entity))
                return NotLocal(c, findings, kvcheck::RepName(member)) ? Remove(c) : Keep(c);
            KvBase definition;
            if (c.entity.GetDefinition(definition, member.TypeName(), member.InstanceName()) && definition.IsDefined())
                return Keep(c);
            return superfluous(c.navigator.GetCPathName()) ? Remove(c) : Keep(c);
        },
        [&](const JbEntity* entry, std::uint32_t pos) {
            return superfluous(EntryName(c, entry)) && RemoveEntry(c, pos);
        });
}

// A tag's local entities are its member definitions, which the tag's own check covers.
void LocalEntitiesAreListed(KvBaseCheckContext& c, Findings& findings) {
    if (c.entity.TypeName() == KvVorl::cTag)
        return;
    const bool calMembers = c.entity.TypeName() == KvVorl::online && c.entity.HasCalMembers();
    for (KvBase::OrderedIterator it = c.entity.OrderedBegin(); it != c.entity.OrderedEnd();) {
        const KvBase local = it.Get();
        it.Next();
        if (!local.IsDefined())
            continue;
        KvBase listed;
        if (c.entity.GetCompoundMember(listed, local.TypeName(), local.InstanceName()))
            continue;
        if (calMembers && c.entity.GetCalMember(listed, local.TypeName(), local.InstanceName()))
            continue;
        findings.Error(Msg::MemberNotListed, local.InstanceName().Str(), c.Done(c.Repair(), "-> member deleted!"));
        if (c.Repair())
            c.entity.RemoveDefinition(local.TypeName(), local.InstanceName());
    }
}

} // namespace

std::string kvcheck::RepName(const KvBase& entity) {
    if (!entity.IsDefined())
        return entity.GetEntityPtr() ? entity.GetEntityPtr()->Name().Str() : std::string();
    KvNavigator navigator(entity);
    // A local entity that is no member of what holds it is named on its own, not as its holder.
    if (navigator.Size() == 0 || navigator.GetCurrent() != entity)
        navigator = entity;
    return navigator.GetRepName();
}

bool kvcheck::UsableMember(const JbEntity* entry) {
    return entry && !entry->IsDeleted() && !entry->IsUndefined() && entry->IsKindOf(KvVorl::base);
}

void kvcheck::ArrayElementsAreValid(KvBaseCheckContext& c, Findings& findings) {
    if (!c.Level(basicOrMember))
        return;
    if (c.Repair())
        RepairElements(c);
    if (c.dimensionCount >= 1)
        CheckElements(c, findings);
}

void kvcheck::MembersMatchTheirDefinitions(KvBaseCheckContext& c, Findings& findings) {
    if (!c.Level(basicOrMember) || !c.Level(kvCheckLimits))
        return;
    KvBaseMembers calMembers;
    if (c.entity.IsKindOf(KvVorl::cBase) && c.dimensionCount == 0)
        InstanceOfTagIsChecked(c, findings);
    else if (c.entity.IsKindOf(KvVorl::cTag))
        OwnTagMembersAreChecked(c, findings);
    else if (static_cast<const KvBase&>(c.entity).GetCalMembers(calMembers))
        CalMembersAreChecked(c, findings, calMembers);
}

void kvcheck::MemberListIsLocal(KvBaseCheckContext& c, Findings& findings) {
    if (!c.Level(kvCheckBasic) || !c.Level(kvCheckLimits))
        return;
    ListedMembersAreLocal(c, findings);
    LocalEntitiesAreListed(c, findings);
}

void kvcheck::NoForbiddenLocalInstances(KvBaseCheckContext& c, Findings& findings) {
    if (!c.Level(kvCheckBasic) || !c.Level(kvCheckLimits) || c.hasCompoundMembers)
        return;
    const std::uint32_t n = c.navigator.GetCompoundMemberSize();
    if (n == 0)
        return;
    const JbEntity* first = CompoundEntry(c, 0);
    // An element of something that is no array has no position a navigator could name.
    const std::string firstName = UsableMember(first)
                                      ? KvRoot(JbEntityPtr(const_cast<JbEntity*>(first)), true).GetRepName()
                                      : EntryName(c, first);
    if (n == 1)
        findings.And(c.entity.SemError(Msg::ForbiddenLocalInstance, c.navigator.GetRepName(), firstName));
    else
        findings.And(c.entity.SemError(Msg::ForbiddenLocalInstances, c.navigator.GetRepName(), n, firstName));
}
