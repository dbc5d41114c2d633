// The declaring and defining files of types, instances and defines, with the member lists that the files keep,
// and the source sections that they name.

#include "vorl/cal.h"
#include "vorl/cdesc.h"

#include "kvbase/lists.h"
#include "kvvorl/library.h"

namespace {

/// Whether the entity's own or inherited `side` names `file` first.
bool Names(const KvEntity& entity, JbSymbol side, const KvCFile& file) {
    KvCFile named;
    return entity.GetEntity(side, named, 0) && named == file;
}

/// Whether the entity's own `side` names `file` first; a value seen only through the template is not the
/// entity's to take away.
bool OwnNames(const KvEntity& entity, JbSymbol side, const KvCFile& file) {
    JbConstAttributePtr own = entity.GetEntityPtr()->ConstOwnAttribute(side);
    return own && own->GetEntity(0) == file.GetEntityPtr();
}

/// The side of an entity other than `side`: a define names only its defining file.
JbSymbol OtherSide(const KvEntity& entity, JbSymbol side) {
    if (!entity.IsKindOf(KvVorl::base))
        return KvVorl::null;
    return side == KvVorl::declFile ? KvVorl::defFile : KvVorl::declFile;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Membership

bool KvCFile::AddSemMember(KvEntity& entity, bool declaration, std::uint32_t pos) {
    const JbSymbol side = declaration && entity.IsKindOf(KvVorl::base) ? KvVorl::declFile : KvVorl::defFile;
    KvCFile old;
    if (!entity.GetEntity(side, old, 0) || old != *this) {
        // The old file keeps the entity in its list while the entity's other side still names it.
        const JbSymbol other = OtherSide(entity, side);
        if (old.IsValid() && old != *this && !(other && Names(entity, other, old)))
            old._TakeOutOfMemberList(entity);
        entity.SetEntity(side, GetEntityPtr(), 0);
    }
    _TakeOutOfMemberList(entity);
    bool keep = false;
    if (!GetKeepOrderInDatabase(keep) || !keep)
        return true;
    return _AddMember(ReferencedMember, entity, KvVorl::memberList, pos);
}

bool KvCFile::RemoveMember(KvEntity& entity) {
    for (JbSymbol side : {KvVorl::declFile, KvVorl::defFile})
        if ((side == KvVorl::defFile || entity.IsKindOf(KvVorl::base)) && OwnNames(entity, side, *this))
            entity.RemoveValue(side, 0);
    return _TakeOutOfMemberList(entity);
}

bool KvCFile::RemoveSemMember(std::uint32_t pos) {
    JbConstAttributePtr seen = Alive().ConstAttribute(KvVorl::memberList);
    if (!seen || pos >= seen->Size())
        return false;
    // An entry that is removed, a placeholder or no type, instance or define has no sides to clear.
    if (JbEntity* member = seen->EntityAt(pos); member && !member->IsDeleted() && !member->IsUndefined() &&
                                                (member->IsKindOf(KvVorl::base) || member->IsKindOf(KvVorl::cDefine))) {
        KvEntity entity(JbEntityPtr(member), true);
        for (JbSymbol side : {KvVorl::declFile, KvVorl::defFile})
            if ((side == KvVorl::defFile || entity.IsKindOf(KvVorl::base)) && OwnNames(entity, side, *this))
                entity.RemoveValue(side, 0);
    }
    return _RemoveMember(pos, KvVorl::memberList);
}

bool KvCFile::GetMember(KvEntity& member, JbSymbol kind, JbSymbol name) const {
    JbConstAttributePtr seen = Alive().ConstAttribute(KvVorl::memberList);
    JbEntity* found = seen ? seen->Entity({kind, name}) : nullptr;
    if (!found)
        return false;
    member = KvEntity(JbEntityPtr(found), true);
    return true;
}

bool KvCFile::GetSemMember(KvEntity& member, std::uint32_t pos) const {
    JbConstAttributePtr seen = Alive().ConstAttribute(KvVorl::memberList);
    JbEntity* found = seen ? seen->EntityAt(pos) : nullptr;
    if (!found)
        return false;
    member = KvEntity(JbEntityPtr(found), true);
    return true;
}

bool KvCFile::_TakeOutOfMemberList(const KvEntity& entity) {
    const JbEntityKey key{entity.TypeName(), entity.InstanceName()};
    JbConstAttributePtr seen = Alive().ConstAttribute(KvVorl::memberList);
    // A list seen only through the template is copied before the entry goes, so that the others stay.
    return seen && seen->Entity(key) && OwnCopy(KvVorl::memberList)->RemoveEntity(key);
}

void KvBase::SetSemDeclFile(KvCFile& file, std::uint32_t pos) { file.AddSemMember(*this, true, pos); }
void KvBase::SetSemDefFile(KvCFile& file, std::uint32_t pos) { file.AddSemMember(*this, false, pos); }
void KvCDefine::SetSemDefFile(KvCFile& file, std::uint32_t pos) { file.AddSemMember(*this, false, pos); }

// ---------------------------------------------------------------------------------------------------------------
// Source sections

using Sections = KvAttributeArray<KvSourceSection>;

bool KvCFile::GetSourceSections(Sections& sections) const {
    return kvvorl::SeenList(Alive(), KvVorl::sourceSection, sections);
}

Sections KvCFile::GetSourceSections() { return kvbase::WriteList<Sections>(Alive(), KvVorl::sourceSection); }
Sections KvBase::GetSourceSections(JbSymbol side) { return _GetSourceSections(side); }
Sections KvCDefine::GetSourceSections(JbSymbol side) { return _GetSourceSections(side); }
