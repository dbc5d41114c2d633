// The lists of local source sections and the enclosing section of a local one.

#include "vorl/cal.h"
#include "vorl/inherit.h"

namespace {

template <class List> bool Filled(const KvRoot& entity, JbSymbol attr, List& list) {
    JbConstAttributePtr seen = entity.GetEntityPtr()->ConstAttribute(attr);
    if (!seen || seen->Empty())
        return false;
    list = List(seen);
    return true;
}

} // namespace

using Sections = KvAttributeArray<KvSourceSection>;

bool KvSourceSection::GetMembers(Sections& members) const { return Filled(*this, KvVorl::members, members); }
bool KvSourceSection::GetSemMembers(Sections& members, KvIMode* mode) const {
    return Resolve<TemplateChain>(*this, KvVorl::members, members, mode);
}
bool KvSourceSection::GetParent(KvRoot& parent) const { return kvvorl::Enclosing(*this, parent); }
