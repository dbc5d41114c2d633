// Attribute wrappers, the typed lists of mixed elements, and the path values they share with the handles.

#include "vorl/wrappers.h"
#include "vorl/cdesc.h"
#include "vorl/messages.h"

#include "kvvorl/library.h"
#include "kvvorl/paths.h"

// ---------------------------------------------------------------------------------------------------------------
// Path values

namespace kvvorl {

bool IsPath(const JbEntity* element) { return element && element->IsKindOf(KvVorl::path); }

JbEntity* PathAt(const JbAttribute& values, std::uint32_t pos) {
    // Only an embedded path counts: a reference standing where a path belongs (the schema does not enforce the
    // kinds) may lead to a removed entity, whose attributes are gone.
    JbEntity* path = values.IsEmbedded(pos) ? values.EntityAt(pos) : nullptr;
    return path && path->Kind() == KvVorl::path ? path : nullptr;
}

JbEntityPtr PathTarget(const JbEntity& path) {
    JbConstAttributePtr target = path.ConstAttribute(KvVorl::entity);
    return target ? target->GetEntity(0) : nullptr;
}

KvMemberPath ReadMemberPath(const JbEntity& path) { return KvMemberPath(path.ConstAttribute(KvVorl::memberPath)); }

JbEntity& ExistingPath(JbEntity* path) {
    if (!path)
        JbRefCountPtrBase::PtrIsNull();
    return *path;
}

KvBase TargetBase(const JbEntity& path) {
    JbEntityPtr target = PathTarget(path);
    if (!target)
        JbRefCountPtrBase::PtrIsNull();
    return KvBase(target, true);
}

KvMemberPath ReadTargetAndMemberPath(const JbEntity& path, KvBase& base) {
    JbEntityPtr target = PathTarget(path);
    if (!target)
        return KvMemberPath();
    base = target->IsDeleted() ? KvBase(target, true) : KvBase(target);
    return ReadMemberPath(path);
}

KvMemberPath WritableMemberPath(JbEntity& path) { return KvMemberPath(path.Attribute(KvVorl::memberPath)); }

void Retarget(JbEntity& path, const JbEntityPtr& target) {
    if (target) {
        path.Attribute(KvVorl::entity)->SetEntity(0, target.get());
        return;
    }
    if (JbAttributePtr own = path.Attribute(KvVorl::entity, false))
        own->Remove(0);
}

JbEntityPtr PutPath(JbAttribute& values, std::uint32_t pos, bool insert, const JbEntityPtr& target) {
    // The new path goes in first and the old value out only once the reference is made, so that a target the
    // database refuses costs nothing.
    bool replacing = !insert && pos < values.Size();
    JbEntityPtr path = values.AddEmbedded(pos, {KvVorl::path, KvVorl::null});
    if (target) {
        try {
            path->Attribute(KvVorl::entity)->SetEntity(0, target.get());
        } catch (...) {
            values.Remove(values.Find(path.get()));
            throw;
        }
    }
    if (replacing)
        values.Remove(pos + 1);
    return path;
}

} // namespace kvvorl

// ---------------------------------------------------------------------------------------------------------------
// The base of all wrappers

KvAttributeBase::KvAttributeBase(const JbConstAttributePtr& attribute)
    : attribute_(const_cast<JbAttribute*>(attribute.get())), readOnly_(true) {}

KvAttributeBase::KvAttributeBase(const KvListView& view)
    : attribute_(const_cast<JbAttribute*>(view.attribute.get())), readOnly_(true),
      foreign_(view.attribute && !view.own) {}

const JbAttribute& KvAttributeBase::Held() const {
    // A removed entity has dropped its attributes: its state is the one thing to look at before the attribute.
    JbAttribute* held = attribute_.operator->();
    attribute_.Owner()->CheckAlive();
    return *held;
}

JbAttribute& KvAttributeBase::Writable() const {
    Held();
    // Writing into the template's list would change every entity made from it; the entity's writable getter
    // gives its own list to change.
    if (foreign_)
        kvvorl::Throw<JbException>(kvModule, Msg::AssertionFailed,
                                   "a read-only view of the template's list is not written through");
    return *attribute_;
}

void KvAttributeBase::Remove(std::uint32_t pos) { Writable().Remove(pos); }

void KvAttributeBase::RemoveAll() { Writable().RemoveAll(); }

bool KvAttributeBase::Remove(const KvEntity& entity) {
    if (!entity.IsValid())
        return false;
    JbAttribute& values = Writable();
    if (values.Meta()->ValueKind() != jbReference)
        return false;
    const JbEntity* wanted = entity.GetEntityPtr().get();
    for (std::uint32_t pos = 0; pos < values.Size(); ++pos)
        if (values.TypeAt(pos) == JbValue::reference && values.EntityAt(pos) == wanted)
            return values.Remove(pos);
    return false;
}

void KvAttributeBase::Move(std::uint32_t from, std::uint32_t to) {
    if (from == to || !attribute_)
        return;
    JbAttribute& values = Writable();
    if (to == kvAppend)
        to = values.Size() - 1;
    values.Move(to, from);
}

void KvAttributeBase::CommitAttribute() {
    const JbAttribute& values = Held();
    values.Parent()->CommitAttribute(values.Name());
}

KvRoot KvAttributeBase::_GetConstEntity(std::uint32_t pos) const {
    return attribute_ ? KvRoot(ElementAt(pos), true) : KvRoot();
}

KvRoot KvAttributeBase::_GetEntity(JbSymbol kind, std::uint32_t pos) {
    JbAttribute& values = Writable();
    if (pos < values.Size())
        return KvRoot(values.GetEntity(pos), true);
    return KvRoot(values.AddEmbedded(kvAppend, {kind, KvVorl::null}), true);
}

JbEntity& KvAttributeBase::Element(std::uint32_t pos) const {
    JbEntity* element = Held().EntityAt(pos);
    if (!element)
        JbRefCountPtrBase::PtrIsNull();
    return *element;
}

JbEntity& KvAttributeBase::WritableElement(std::uint32_t pos) const {
    JbEntity* element = Writable().EntityAt(pos);
    if (!element)
        JbRefCountPtrBase::PtrIsNull();
    return *element;
}

void KvAttributeBase::PutReference(const KvRoot& target, std::uint32_t pos, bool insert) {
    JbAttribute& values = Writable();
    if (insert)
        values.AddEntity(pos, target.GetEntityPtr().get());
    else
        values.SetEntity(pos, target.GetEntityPtr().get());
}

JbEntityPtr KvAttributeBase::PutEmbedded(JbSymbol kind, std::uint32_t pos, bool insert) {
    JbAttribute& values = Writable();
    return insert ? values.AddEmbedded(pos, {kind, KvVorl::null}) : values.SetEmbedded(pos, {kind, KvVorl::null});
}

std::int32_t KvAttributeBase::IntegerAt(std::uint32_t pos) const {
    std::int32_t value = 0;
    if (JbEntityPtr element = ElementAt(pos); element && element->Kind() == KvVorl::integer)
        if (JbConstAttributePtr stored = element->ConstAttribute(KvVorl::value))
            stored->GetLong(0, value);
    return value;
}

void KvAttributeBase::PutInteger(std::int32_t value, std::uint32_t pos, bool insert) {
    PutEmbedded(KvVorl::integer, pos, insert)->Attribute(KvVorl::value)->AddLong(JbAttribute::append, value);
}

// ---------------------------------------------------------------------------------------------------------------
// Typed lists of mixed elements

KvBase KvMemberPath::GetBase(std::uint32_t pos) const { return KvBase(ElementAt(pos), true); }
void KvMemberPath::SetBase(const KvBase& member, std::uint32_t pos) { PutReference(member, pos, false); }
void KvMemberPath::AddBase(const KvBase& member, std::uint32_t pos) { PutReference(member, pos, true); }

KvCDefine KvBaseArraySize::GetCDefine(std::uint32_t pos) const { return KvCDefine(ElementAt(pos), true); }
KvCEnumerator KvBaseArraySize::GetCEnumerator(std::uint32_t pos) const { return KvCEnumerator(ElementAt(pos), true); }
void KvBaseArraySize::SetCDefine(const KvCDefine& define, std::uint32_t pos) { PutReference(define, pos, false); }
void KvBaseArraySize::AddCDefine(const KvCDefine& define, std::uint32_t pos) { PutReference(define, pos, true); }
void KvBaseArraySize::SetCEnumerator(const KvCEnumerator& enumerator, std::uint32_t pos) {
    PutReference(enumerator, pos, false);
}
void KvBaseArraySize::AddCEnumerator(const KvCEnumerator& enumerator, std::uint32_t pos) {
    PutReference(enumerator, pos, true);
}

KvVal KvBaseValue::GetVal(std::uint32_t pos) const { return KvVal(ElementAt(pos), true); }
KvCEnumerator KvBaseValue::GetCEnumerator(std::uint32_t pos) const { return KvCEnumerator(ElementAt(pos), true); }
KvCDefine KvBaseValue::GetCDefine(std::uint32_t pos) const { return KvCDefine(ElementAt(pos), true); }
KvVal KvBaseValue::SetVal(JbSymbol kind, std::uint32_t pos) { return KvVal(PutEmbedded(kind, pos, false), true); }
KvVal KvBaseValue::AddVal(JbSymbol kind, std::uint32_t pos) { return KvVal(PutEmbedded(kind, pos, true), true); }
void KvBaseValue::SetCEnumerator(const KvCEnumerator& enumerator, std::uint32_t pos) {
    PutReference(enumerator, pos, false);
}
void KvBaseValue::AddCEnumerator(const KvCEnumerator& enumerator, std::uint32_t pos) {
    PutReference(enumerator, pos, true);
}
void KvBaseValue::SetCDefine(const KvCDefine& define, std::uint32_t pos) { PutReference(define, pos, false); }
void KvBaseValue::AddCDefine(const KvCDefine& define, std::uint32_t pos) { PutReference(define, pos, true); }

// ---------------------------------------------------------------------------------------------------------------
// Number tables

namespace {

void WriteRow(JbEntity& row, double internal, double physical) {
    row.Attribute(KvVorl::kv_int)->SetDouble(0, internal);
    row.Attribute(KvVorl::real)->SetDouble(0, physical);
}

bool ReadValue(const JbEntity& row, JbSymbol attr, double& value) {
    JbConstAttributePtr stored = row.ConstAttribute(attr);
    return stored && stored->GetDouble(0, value);
}

} // namespace

void KvIntRealTable::Set(double internal, double physical, std::uint32_t pos) {
    WriteRow(WritableElement(pos), internal, physical);
}

void KvIntRealTable::Add(double internal, double physical, std::uint32_t pos) {
    WriteRow(*PutEmbedded(KvVorl::intRealItem, pos, true), internal, physical);
}

bool KvIntRealTable::Get(double& internal, double& physical, std::uint32_t pos) const {
    JbEntityPtr row = ElementAt(pos);
    if (!row)
        return false;
    bool hasInternal = ReadValue(*row, KvVorl::kv_int, internal);
    bool hasPhysical = ReadValue(*row, KvVorl::real, physical);
    return hasInternal && hasPhysical;
}

// ---------------------------------------------------------------------------------------------------------------
// Path lists

const JbEntity& KvPathArray::PathAt(std::uint32_t pos) const {
    return kvvorl::ExistingPath(kvvorl::PathAt(Held(), pos));
}

JbEntity& KvPathArray::WritablePathAt(std::uint32_t pos) {
    return kvvorl::ExistingPath(kvvorl::PathAt(Writable(), pos));
}

KvBase KvPathArray::GetBase(std::uint32_t pos) const { return kvvorl::TargetBase(PathAt(pos)); }

KvMemberPath KvPathArray::GetMemberPath(std::uint32_t pos) const { return Inner(kvvorl::ReadMemberPath(PathAt(pos))); }

KvMemberPath KvPathArray::GetBaseAndMemberPath(KvBase& base, std::uint32_t pos) const {
    return Inner(kvvorl::ReadTargetAndMemberPath(PathAt(pos), base));
}

std::uint32_t KvPathArray::Find(JbSymbol type, JbSymbol name) const {
    const JbAttribute& values = Writable();
    for (std::uint32_t pos = 0; pos < values.Size(); ++pos) {
        const JbEntity* path = kvvorl::PathAt(values, pos);
        JbEntityPtr target = path ? kvvorl::PathTarget(*path) : nullptr;
        if (target && target->Kind() == type && target->Name() == name)
            return pos;
    }
    return kvAppend;
}

bool KvPathArray::GetBase(KvBase& base, JbSymbol type, JbSymbol name) const {
    std::uint32_t pos = Find(type, name);
    if (pos == kvAppend)
        return false;
    base = GetBase(pos);
    return true;
}

bool KvPathArray::GetBaseAndMemberPath(KvBase& base, KvMemberPath& path, JbSymbol type, JbSymbol name) const {
    std::uint32_t pos = Find(type, name);
    if (pos == kvAppend)
        return false;
    base = GetBase(pos);
    path = GetMemberPath(pos);
    return true;
}

void KvPathArray::SetBase(const KvBase& base, std::uint32_t pos) {
    kvvorl::Retarget(WritablePathAt(pos), base.GetEntityPtr());
}

KvMemberPath KvPathArray::SetBaseAndMemberPath(const KvBase& base, std::uint32_t pos) {
    JbEntity& path = WritablePathAt(pos);
    kvvorl::Retarget(path, base.GetEntityPtr());
    return kvvorl::WritableMemberPath(path);
}

void KvPathArray::AddBase(const KvBase& base, std::uint32_t pos) {
    kvvorl::PutPath(Writable(), pos, true, base.GetEntityPtr());
}

KvMemberPath KvPathArray::AddBaseAndMemberPath(const KvBase& base, std::uint32_t pos) {
    return kvvorl::WritableMemberPath(*kvvorl::PutPath(Writable(), pos, true, base.GetEntityPtr()));
}
