// The check of C files, and the agreement of a file's ordered member list with the types, instances and defines
// that name the file as their declaring or defining file.

#include "vorl/cdesc.h"
#include "vorl/check.h"
#include "vorl/messages.h"
#include "vorl/wrappers.h"

#include "kvvorl/library.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace {

bool KeepsOrder(const KvCFile& file) {
    bool keep = false;
    return file.GetKeepOrderInDatabase(keep) && keep;
}

bool IsMemberKind(const JbEntity& entity) { return entity.IsKindOf(KvVorl::base) || entity.IsKindOf(KvVorl::cDefine); }

// Whether `member`'s own or inherited `side` names `file` first. Read on the database itself, so that a kind
// without that side answers no rather than raising.
bool SideNames(const JbEntity& member, JbSymbol side, const JbEntity& file) {
    if (!member.Meta()->Attribute(side))
        return false;
    JbConstAttributePtr named = member.ConstAttribute(side);
    return named && named->EntityAt(0) == &file;
}

// Whether the entry belongs in the file's list: a live type, instance or define that names the file. A removed
// entry, a placeholder, an entry of another kind or a value that is no reference does not.
bool NamesFile(const JbEntity* member, const JbEntity& file) {
    if (!member || member->IsDeleted() || member->IsUndefined() || !IsMemberKind(*member))
        return false;
    return SideNames(*member, KvVorl::defFile, file) || SideNames(*member, KvVorl::declFile, file);
}

// An entity's place in a new list: by kind name, then by instance name, both compared as bytes. The texts are
// taken once, so that the sort compares them without going back to the entities.
struct ListKey {
    std::string_view kind;
    std::string_view name;
    std::size_t at;
    /// The first eight bytes of the name, the first one highest, short names padded with zeros: where these
    /// differ they order the names as the bytes do, and the sort need not read the name's text.
    std::uint64_t head;
};

std::uint64_t Head(std::string_view name) {
    std::uint64_t head = 0;
    for (std::size_t k = 0; k < 8; ++k)
        head = head << 8 | (k < name.size() ? static_cast<unsigned char>(name[k]) : 0u);
    return head;
}

// Of two entities with one key, the later one goes first: each newcomer of a list goes before the first entry
// that is not less than it.
bool GoesBefore(const ListKey& a, const ListKey& b) {
    // Kind names are interned: one text, one address.
    if (a.kind.data() != b.kind.data())
        if (const int kind = a.kind.compare(b.kind))
            return kind < 0;
    if (a.head != b.head)
        return a.head < b.head;
    if (const int name = a.name.compare(b.name))
        return name < 0;
    return a.at > b.at;
}

// ---------------------------------------------------------------------------------------------------------------
// The rules of a file

void AStandardFileIsAHeader(const KvCFile& file, Findings& findings) {
    bool standard = false;
    bool header = false;
    if (file.GetSemStandard(standard) && standard && !(file.GetSemIsHeader(header) && header))
        findings.Error(Msg::StandardFileNotHeader).Blame(KvVorl::isHeader).Blame(KvVorl::standard);
}

void AHeaderHasNoPragma(const KvCFile& file, Findings& findings) {
    std::string pragma;
    bool header = false;
    if (file.GetSemPragma(pragma) && file.GetSemIsHeader(header) && header)
        findings.Error(Msg::HeaderWithPragma).Blame(KvVorl::pragma);
}

// Its findings are reported, but a list out of step does not make the file faulty.
void TheMemberListAgrees(KvCFile& file, const Findings& findings) {
    bool agrees = true;
    file.SynchronizeMemberList(7, findings.Repair() ? nullptr : &agrees);
}

} // namespace

bool KvCFile::ImplCheck(std::int32_t level, KvINames& names, const KvICheckOptions& options, std::string name) {
    Findings findings(*this, level, names, options, std::move(name));
    findings.And(KvEntity::ImplCheck(level, names, options, findings.Name()));
    if (findings.Level(kvCheckBasic)) {
        AStandardFileIsAHeader(*this, findings);
        AHeaderHasNoPragma(*this, findings);
    }
    if (findings.Level(kvCheckLimits))
        TheMemberListAgrees(*this, findings);
    if (findings.Passed() && findings.Level(kvCheckBasic | kvCheckDependents))
        findings.And(_CheckSourceSections(&names, options));
    return findings.Passed();
}

// ---------------------------------------------------------------------------------------------------------------
// The member-list protocol of a file: entries are references, identified by their key

bool KvCFile::_LookUpMember(EmbeddEntity, const KvEntity& member, JbSymbol attr) const {
    JbConstAttributePtr list = Alive().ConstAttribute(attr);
    return list && member.GetEntityPtr() && list->Entity(member.GetEntityPtr()->Key());
}

bool KvCFile::_IsOfRightType(KvEntity& referrer, EmbeddEntity& how) const {
    how = ReferencedMember;
    return referrer.GetEntityPtr() && IsMemberKind(*referrer.GetEntityPtr());
}

JbEntityPtr KvCFile::_GetEntityPtrOfMember(JbConstAttributePtr list, std::uint32_t pos) {
    return list ? list->GetEntity(pos) : nullptr;
}

void KvCFile::_UpdateMemberList_RemoveMembersNotPointing2List(JbSymbol attr, bool* consistent) {
    const JbEntity& file = Alive();
    // An entry is read through the list alone: a file of many members is walked without a count taken on each.
    _RemoveStrayMembers(attr, consistent, [&](const JbConstAttributePtr& list, std::uint32_t pos) {
        const JbEntity* member = list ? list->EntityAt(pos) : nullptr;
        if (NamesFile(member, file))
            return std::optional<std::string>();
        return std::optional<std::string>(kvvorl::NameEvenIfRemoved(member ? member : list->EntityAt(pos)));
    });
}

// A new list holds every type, instance and define that refers to the file, by kind name and then by name.
void KvCFile::_BuildMemberList() {
    JbEntity& file = Alive();
    std::vector<JbEntity*> members;
    std::unordered_set<const JbEntity*> seen;
    for (auto it = file.ReferenceBegin(); it != file.ReferenceEnd(); ++it) {
        JbEntity* from = it.Entity();
        if (!from || from->IsDeleted() || from->IsUndefined() || !from->IsKindOf(KvVorl::entity))
            continue;
        KvEntity referrer(JbEntityPtr(from), true);
        EmbeddEntity how = ReferencedMember;
        if (_IsOfRightType(referrer, how) && seen.insert(from).second)
            members.push_back(from);
    }
    std::vector<ListKey> order;
    order.reserve(members.size());
    for (std::size_t at = 0; at < members.size(); ++at)
        order.push_back({members[at]->Kind().Text(), members[at]->Name().Text(), at, Head(members[at]->Name().Text())});
    std::sort(order.begin(), order.end(), GoesBefore);
    file.Attribute(KvVorl::memberList);
    for (const ListKey& key : order) {
        const JbEntityPtr entity(members[key.at]);
        KvEntity member(entity, true);
        _AddMember(ReferencedMember, member, KvVorl::memberList, kvAppend);
    }
}

void KvCFile::SynchronizeMemberList(std::int32_t flags, bool* report) {
    JbConstAttributePtr list = Alive().ConstAttribute(KvVorl::memberList);
    if (!KeepsOrder(*this)) {
        if (!list || list->Empty())
            return;
        SemWarning(Msg::SuperfluousMemberList, GetRepName(), report ? "" : "-> superfluous memberList deleted");
        if (!report)
            RemoveValues(KvVorl::memberList);
        return;
    }
    if (!list) {
        if (report) {
            SemWarning(Msg::MemberListMissing, GetRepName());
            *report = false;
            return;
        }
        _BuildMemberList();
        if (flags & 4)
            _OrderMemberList(true);
        return;
    }
    if (flags & 1)
        _UpdateMemberList_RemoveMembersNotPointing2List(KvVorl::memberList, report);
    if (flags & 2)
        _UpdateMemberList_AddMembersPointing2List(KvVorl::memberList, report);
    // A check that mends nothing still puts the list in order, as far as that changes the file alone: not in a
    // unit that may not be written, and not by taking over a list that the file only sees through its template.
    const bool mayReorder = !report || (!ReadOnly() && Alive().ConstOwnAttribute(KvVorl::memberList));
    if ((flags & 4) && mayReorder)
        _OrderMemberList(false);
}

// ---------------------------------------------------------------------------------------------------------------
// An entity puts itself into the lists of its files

namespace {

// Takes the entity out of the own lists of the files that name it, except `keep`; a removal commits the list.
void LeaveOtherFiles(const KvEntity& entity, std::initializer_list<const KvCFile*> keep) {
    const JbEntityKey key = entity.GetEntityPtr()->Key();
    bool removed = true;
    while (removed) {
        removed = false;
        for (auto it = entity.RevRefBegin(KvVorl::cFile, KvVorl::null); it != entity.RevRefEnd();
             it.Next(KvVorl::cFile, KvVorl::null)) {
            KvCFile file(it.Entity(), true);
            if (!file.IsDefined() ||
                std::any_of(keep.begin(), keep.end(), [&](const KvCFile* k) { return *k == file; }))
                continue;
            JbEntity& raw = *file.GetEntityPtr();
            if (!raw.ConstOwnAttribute(KvVorl::memberList))
                continue;
            KvCFileMembers list = file.GetMemberList();
            if (list.Remove(key.kind, key.name)) {
                list.CommitAttribute();
                removed = true;
                break;
            }
        }
    }
}

// Appends the entity to the list of `file` when the file keeps one and does not list it yet.
template <class Member> void JoinFile(const KvCFile& file, const Member& entity) {
    if (!file.IsDefined() || !KeepsOrder(file))
        return;
    KvEntity found;
    if (file.GetMember(found, entity.TypeName(), entity.InstanceName()))
        return;
    KvCFileMembers list(kvvorl::OwnList(*file.GetEntityPtr(), KvVorl::memberList));
    if constexpr (std::is_same_v<Member, KvBase>)
        list.AddBase(entity, kvAppend);
    else
        list.AddCDefine(entity, kvAppend);
    list.CommitAttribute();
}

} // namespace

void KvBase::SynchronizeCFile() {
    KvCFile def;
    KvCFile decl;
    GetEntity(KvVorl::defFile, def, 0);
    GetEntity(KvVorl::declFile, decl, 0);
    LeaveOtherFiles(*this, {&def, &decl});
    JoinFile(def, *this);
    JoinFile(decl, *this);
}

void KvCDefine::SynchronizeCFile() {
    KvCFile def;
    GetEntity(KvVorl::defFile, def, 0);
    LeaveOtherFiles(*this, {&def});
    JoinFile(def, *this);
}
