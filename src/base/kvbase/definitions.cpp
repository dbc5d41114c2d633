// The plain accessors of pointers, tags and number types that reach other entities or lists.

#include "vorl/cdesc.h"
#include "vorl/conv.h"
#include "vorl/navigator.h"

#include "kvbase/lists.h"

bool KvCPointer::GetInit(KvMemberPath& path) const {
    // The target does not matter here: a path that refers to nothing still has its member path.
    KvBase target;
    return GetPathEntityAndMemberPath(KvVorl::init, target, path);
}

void KvCPointer::SetInit(const KvNavigator& target) {
    const KvBase root = target.GetRoot();
    KvMemberPath path = SetPathEntityAndGetMemberPath(KvVorl::init, root);
    target.SetMemberPath(path);
}

bool KvCTag::HasMembers() const { return kvbase::HasList(Alive(), KvVorl::members); }
KvBaseMembers KvCTag::GetMembers() const { return kvbase::ReadList<KvBaseMembers>(Alive(), KvVorl::members); }
KvBaseMembers KvCTag::GetMembers() { return kvbase::WriteList<KvBaseMembers>(Alive(), KvVorl::members); }

bool KvNumberType::GetConversion(KvConversion& conversion) const {
    return GetEntity(KvVorl::conversion, conversion, 0);
}
void KvNumberType::SetConversion(const KvConversion& conversion) {
    SetEntity(KvVorl::conversion, conversion.GetEntityPtr(), 0);
}
bool KvNumberType::GetNumFormat(KvNumFormat& format) const { return GetEntity(KvVorl::numFormat, format, 0); }
void KvNumberType::SetNumFormat(const KvNumFormat& format) { SetEntity(KvVorl::numFormat, format.GetEntityPtr(), 0); }
bool KvNumberType::GetPhysUnit(KvPhysUnit& unit) const { return GetEntity(KvVorl::physUnit, unit, 0); }
void KvNumberType::SetPhysUnit(const KvPhysUnit& unit) { SetEntity(KvVorl::physUnit, unit.GetEntityPtr(), 0); }
