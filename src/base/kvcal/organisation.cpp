// The lists of local source sections and the enclosing section of a local one.

#include "vorl/cal.h"
#include "vorl/inherit.h"

using Sections = KvAttributeArray<KvSourceSection>;

bool KvSourceSection::GetMembers(Sections& members) const {
    return KvVorl::GetAttrArray(*this, KvVorl::members, members);
}
bool KvSourceSection::GetSemMembers(Sections& members, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::members, members, mode);
}
bool KvSourceSection::GetParent(KvRoot& parent) const { return kvvorl::Enclosing(*this, parent); }
