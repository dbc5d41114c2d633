// Handles: kind checks, validity, the read-only rules, and typed access to single values.

#include "vorl/manager.h"
#include "vorl/messages.h"
#include "vorl/project.h"

#include "kvvorl/library.h"

KvRoot::KvRoot(const JbEntityPtr& entity, JbSymbol kind) : entity_(entity) {
    if (entity_)
        TestIsKindOf(kind);
}

void KvRoot::TestIsKindOf(JbSymbol kind) const {
    if (Alive().IsKindOf(kind))
        return;
    kvvorl::Throw<JbSchemaException>(66, 1030, "Bad cast from " + entity_->Kind().Str() + " to " + kind.Str());
}

KvManager* KvRoot::GetKvManager() const {
    JbEntityManager* database = Alive().GetManager();
    return database ? static_cast<KvManager*>(database->UserData()) : nullptr;
}

bool KvRoot::ReadOnly() const {
    if (!IsValid())
        return false;
    KvManager* manager = GetKvManager();
    if (manager && manager->GetJbProjectDescr().ReadOnly())
        return true;
    JbUnit* unit = entity_->UpdateUnit();
    if (!unit)
        JbRefCountPtrBase::PtrIsNull();
    return unit->IsReadOnly();
}

bool kvvorl::LockedByTuning(const KvRoot& entity) {
    if (entity.GetEntityPtr()->Meta()->Flags() & JbMetaEntity::tunable)
        return false;
    KvProjectSettings settings;
    bool tuning = false;
    return entity.GetProjectSettings(settings) && settings.GetSemTuningSession(tuning) && tuning;
}

bool KvRoot::ReadOnly(JbSymbol attribute) const {
    if (ReadOnly())
        return true;
    if (const JbMetaAttribute* a = Alive().Meta()->Attribute(attribute); a && (a->Flags() & JbMetaAttribute::tunable))
        return false;
    return kvvorl::LockedByTuning(*this);
}

bool KvRoot::GetTemplate(KvRoot& out) const {
    JbEntity* base = Alive().Base();
    if (!base)
        return false;
    out.entity_ = base;
    return true;
}

void KvRoot::SetTemplate(const KvRoot& templ) { Alive().Base(templ.entity_.get()); }

namespace {

bool LookUpTop(const JbEntity& from, JbSymbol kind, KvRoot& out) {
    JbEntityManager* database = from.GetManager();
    if (!database)
        return false;
    JbEntityPtr found = database->Entity({kind, KvVorl::empty});
    if (!found)
        return false;
    out = KvRoot(found, true);
    return true;
}

} // namespace

bool KvRoot::GetProjectInfo(KvProjectInfo& out) const {
    KvRoot found;
    if (!LookUpTop(Alive(), KvVorl::projectInfo, found))
        return false;
    out = KvProjectInfo(found.GetEntityPtr(), true);
    return true;
}

bool KvRoot::GetProjectSettings(KvProjectSettings& out) const {
    KvRoot found;
    if (!LookUpTop(Alive(), KvVorl::projectSettings, found))
        return false;
    out = KvProjectSettings(found.GetEntityPtr(), true);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Own lists

JbAttributePtr kvvorl::OwnList(JbEntity& entity, JbSymbol attr, bool* copied) {
    if (copied)
        *copied = false;
    // An entity without template takes the one lookup of its own attribute, as every setter did before.
    if (entity.Base() && !entity.ConstOwnAttribute(attr))
        if (JbConstAttributePtr inherited = entity.ConstAttribute(attr)) {
            if (copied)
                *copied = true;
            return entity.CopyAttribute(*inherited);
        }
    return entity.Attribute(attr);
}

JbAttributePtr KvRoot::OwnCopy(JbSymbol attr) { return kvvorl::OwnList(Alive(), attr); }

template <class Edit> void KvRoot::EditEntry(JbSymbol attr, Edit edit) {
    JbEntity& e = Alive();
    bool copied = false;
    JbAttributePtr own = kvvorl::OwnList(e, attr, &copied);
    try {
        edit(*own);
    } catch (...) {
        // A refused edit leaves no copy behind: the entity sees the template's list again, as before.
        if (copied)
            e.RemoveAttribute(attr);
        throw;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Single values

std::int32_t KvRoot::GetInteger(JbSymbol attr, std::uint32_t pos) const {
    std::int32_t value = 0;
    GetInteger(attr, value, pos);
    return value;
}

bool KvRoot::GetInteger(JbSymbol attr, std::int32_t& value, std::uint32_t pos) const {
    const JbAttribute* a = Seen(attr);
    return a && a->GetLong(pos, value);
}

void KvRoot::SetInteger(JbSymbol attr, std::int32_t value, std::uint32_t pos) {
    EditEntry(attr, [&](JbAttribute& a) { a.SetLong(pos, value); });
}
void KvRoot::AddInteger(JbSymbol attr, std::int32_t value, std::uint32_t pos) {
    EditEntry(attr, [&](JbAttribute& a) { a.AddLong(pos, value); });
}

double KvRoot::GetReal(JbSymbol attr, std::uint32_t pos) const {
    double value = 0.0;
    GetReal(attr, value, pos);
    return value;
}

bool KvRoot::GetReal(JbSymbol attr, double& value, std::uint32_t pos) const {
    const JbAttribute* a = Seen(attr);
    return a && a->GetDouble(pos, value);
}

void KvRoot::SetReal(JbSymbol attr, double value, std::uint32_t pos) {
    EditEntry(attr, [&](JbAttribute& a) { a.SetDouble(pos, value); });
}
void KvRoot::AddReal(JbSymbol attr, double value, std::uint32_t pos) {
    EditEntry(attr, [&](JbAttribute& a) { a.AddDouble(pos, value); });
}

std::string KvRoot::GetString(JbSymbol attr, std::uint32_t pos) const {
    std::string value;
    GetString(attr, value, pos);
    return value;
}

bool KvRoot::GetString(JbSymbol attr, std::string& value, std::uint32_t pos) const {
    const JbAttribute* a = Seen(attr);
    return a && a->GetString(pos, value);
}

void KvRoot::SetString(JbSymbol attr, const std::string& value, std::uint32_t pos) {
    EditEntry(attr, [&](JbAttribute& a) { a.SetString(pos, value); });
}

void KvRoot::AddString(JbSymbol attr, const std::string& value, std::uint32_t pos) {
    EditEntry(attr, [&](JbAttribute& a) { a.AddString(pos, value); });
}

namespace {

// The referenced entity at `pos`, which an enumeration or boolean value must have.
const JbEntity& Enumerator(const JbAttribute* a, std::uint32_t pos) {
    const JbEntity* e = a->EntityAt(pos);
    if (!e)
        JbRefCountPtrBase::PtrIsNull();
    return *e;
}

bool HasValueAt(const JbAttribute* a, std::uint32_t pos) { return a && pos < a->Size(); }

// Whether a referenced entity is one that a handle is handed out for: there, not removed, not a placeholder.
bool IsUsable(const JbEntity* e) { return e && !e->IsDeleted() && !e->IsUndefined(); }

} // namespace

bool KvRoot::GetBoolean(JbSymbol attr, std::uint32_t pos) const {
    bool value = false;
    GetBoolean(attr, value, pos);
    return value;
}

bool KvRoot::GetBoolean(JbSymbol attr, bool& value, std::uint32_t pos) const {
    const JbAttribute* a = Seen(attr);
    if (!HasValueAt(a, pos))
        return false;
    value = Enumerator(a, pos).Name() == KvVorl::kv_true;
    return true;
}

JbEntityPtr KvRoot::BooleanEntity(bool value) const {
    JbEntityManager* database = Alive().GetManager();
    return database ? database->Entity({KvVorl::boolean, value ? KvVorl::kv_true : KvVorl::kv_false}) : nullptr;
}

void KvRoot::SetBoolean(JbSymbol attr, bool value, std::uint32_t pos) {
    JbEntityPtr enumerator = BooleanEntity(value);
    if (!enumerator)
        JbRefCountPtrBase::PtrIsNull();
    EditEntry(attr, [&](JbAttribute& a) { a.SetEntity(pos, enumerator.get()); });
}

void KvRoot::AddBoolean(JbSymbol attr, bool value, std::uint32_t pos) {
    JbEntityPtr enumerator = BooleanEntity(value);
    if (!enumerator)
        JbRefCountPtrBase::PtrIsNull();
    EditEntry(attr, [&](JbAttribute& a) { a.AddEntity(pos, enumerator.get()); });
}

JbSymbol KvRoot::GetEnum(JbSymbol attr, std::uint32_t pos) const {
    JbSymbol value;
    GetEnum(attr, value, pos);
    return value;
}

bool KvRoot::GetEnum(JbSymbol attr, JbSymbol& value, std::uint32_t pos) const {
    const JbAttribute* a = Seen(attr);
    if (!HasValueAt(a, pos))
        return false;
    value = Enumerator(a, pos).Name();
    return true;
}

JbEntityPtr KvRoot::TestEnumExistence(JbSymbol kind, JbSymbol value) const {
    JbEntityManager* database = Alive().GetManager();
    JbEntityPtr found = database ? database->Entity({kind, value}) : nullptr;
    if (found)
        return found;
    kvvorl::Throw<JbTofaException>(76, 1011,
                                   kvvorl::MessageText(Msg::EnumeratorMissing) + kind.Str() + " " + value.Str());
}

void KvRoot::SetEnum(JbSymbol attr, JbSymbol kind, JbSymbol value, std::uint32_t pos) {
    JbEntityPtr enumerator = TestEnumExistence(kind, value);
    EditEntry(attr, [&](JbAttribute& a) { a.SetEntity(pos, enumerator.get()); });
}

void KvRoot::AddEnum(JbSymbol attr, JbSymbol kind, JbSymbol value, std::uint32_t pos) {
    JbEntityPtr enumerator = TestEnumExistence(kind, value);
    EditEntry(attr, [&](JbAttribute& a) { a.AddEntity(pos, enumerator.get()); });
}

bool KvRoot::RemoveEnum(JbSymbol attr, JbSymbol kind, JbSymbol value) {
    TestEnumExistence(kind, value);
    // Only an attribute that holds the value is taken as the own one: a removal that finds nothing creates
    // nothing (an own empty attribute would hide the template's values). A list seen only through the template
    // is copied first, so that its other values stay.
    const JbAttribute* seen = Seen(attr);
    if (!seen || !seen->Entity({kind, value}))
        return false;
    return OwnCopy(attr)->RemoveEntity({kind, value});
}

JbEntityPtr KvRoot::GetEntity(JbSymbol attr, std::uint32_t pos, bool writable) {
    if (!writable)
        return static_cast<const KvRoot&>(*this).GetEntity(attr, pos);
    return OwnCopy(attr)->GetEntity(pos);
}

JbEntityPtr KvRoot::GetEntity(JbSymbol attr, std::uint32_t pos) const {
    const JbAttribute* a = Seen(attr);
    return a ? a->EntityAt(pos) : nullptr;
}

// The handle takes its reference straight from the entity found: no other handle is made on the way.
bool KvRoot::GetEntity(JbSymbol attr, KvRoot& out, std::uint32_t pos, bool writable) {
    JbEntityPtr found = GetEntity(attr, pos, writable);
    if (!IsUsable(found.get()))
        return false;
    out.entity_ = std::move(found);
    return true;
}

bool KvRoot::GetEntity(JbSymbol attr, KvRoot& out, std::uint32_t pos) const {
    const JbAttribute* a = Seen(attr);
    JbEntity* found = a ? a->EntityAt(pos) : nullptr;
    if (!IsUsable(found))
        return false;
    out.entity_ = found;
    return true;
}

void KvRoot::SetEntity(JbSymbol attr, const JbEntityPtr& target, std::uint32_t pos) {
    if (target) {
        EditEntry(attr, [&](JbAttribute& a) { a.SetEntity(pos, target.get()); });
        return;
    }
    RemoveValue(attr, pos);
}

void KvRoot::AddEntity(JbSymbol attr, const JbEntityPtr& target, std::uint32_t pos) {
    EditEntry(attr, [&](JbAttribute& a) { a.AddEntity(pos, target.get()); });
}

std::uint32_t KvRoot::GetSize(JbSymbol attr) const {
    const JbAttribute* a = Seen(attr);
    return a ? a->Size() : 0;
}

void KvRoot::RemoveValue(JbSymbol attr, std::uint32_t pos) {
    // A list seen only through the template is copied first, so that removing one value keeps the others.
    if (pos < GetSize(attr))
        OwnCopy(attr)->Remove(pos);
}

void KvRoot::RemoveValues(JbSymbol attr) {
    if (GetSize(attr) > 0)
        Own(attr)->RemoveAll();
}

void KvRoot::RemoveAll() { Alive().InternalRemoveAll(false); }
