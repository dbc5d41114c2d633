// Path values of an entity's attributes.

#include "vorl/cdesc.h"
#include "vorl/wrappers.h"

#include "kvvorl/paths.h"

namespace {

// A target the database will refuse is refused before the own attribute is made, which would hide the
// template's values.
const JbEntityPtr& Referable(const KvBase& base) {
    const JbEntityPtr& target = base.GetEntityPtr();
    if (target)
        target->CheckAlive();
    return target;
}

// The entity a path refers to, when it is one that a handle may be given: there, not removed, defined.
bool UsableTarget(const JbEntity& path, KvBase& out) {
    JbEntityPtr target = kvvorl::PathTarget(path);
    if (!target || target->IsDeleted() || target->IsUndefined())
        return false;
    out = KvBase(target, true);
    return true;
}

} // namespace

bool KvRoot::GetPathEntity(JbSymbol attr, KvBase& out, std::uint32_t pos) const {
    JbConstAttributePtr values = Seen(attr);
    const JbEntity* path = values ? kvvorl::PathAt(*values, pos) : nullptr;
    return path && UsableTarget(*path, out);
}

bool KvRoot::GetPathMemberPath(JbSymbol attr, KvMemberPath& out, std::uint32_t pos) const {
    JbConstAttributePtr values = Seen(attr);
    const JbEntity* path = values ? kvvorl::PathAt(*values, pos) : nullptr;
    if (!path)
        return false;
    KvMemberPath found = kvvorl::ReadMemberPath(*path);
    if (!found.IsValid())
        return false;
    out = found;
    return true;
}

bool KvRoot::GetPathEntityAndMemberPath(JbSymbol attr, KvBase& out, KvMemberPath& path, std::uint32_t pos) const {
    JbConstAttributePtr values = Seen(attr);
    const JbEntity* found = values ? kvvorl::PathAt(*values, pos) : nullptr;
    if (!found)
        return false;
    UsableTarget(*found, out);
    path = kvvorl::ReadMemberPath(*found);
    return true;
}

void KvRoot::SetPathEntity(JbSymbol attr, const KvBase& base, std::uint32_t pos) {
    if (base.IsValid()) {
        kvvorl::PutPath(*OwnCopy(attr), pos, false, base.GetEntityPtr());
        return;
    }
    // As every removal of one value: a list seen only through the template is copied first, so that the value
    // goes and the others stay, and a removal that finds nothing creates nothing.
    RemoveValue(attr, pos);
}

KvMemberPath KvRoot::SetPathEntityAndGetMemberPath(JbSymbol attr, const KvBase& base, std::uint32_t pos) {
    const JbEntityPtr& target = Referable(base);
    return kvvorl::WritableMemberPath(*kvvorl::PutPath(*OwnCopy(attr), pos, false, target));
}

void KvRoot::AddPathEntity(JbSymbol attr, const KvBase& base, std::uint32_t pos) {
    const JbEntityPtr& target = Referable(base);
    kvvorl::PutPath(*OwnCopy(attr), pos, true, target);
}

KvMemberPath KvRoot::AddPathEntityAndGetMemberPath(JbSymbol attr, const KvBase& base, std::uint32_t pos) {
    const JbEntityPtr& target = Referable(base);
    return kvvorl::WritableMemberPath(*kvvorl::PutPath(*OwnCopy(attr), pos, true, target));
}
