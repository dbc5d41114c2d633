// The source sections that a type, an instance or a define names in its container.

#include "vorl/cal.h"
#include "vorl/entity.h"
#include "vorl/wrappers.h"

namespace {

using Sections = KvAttributeArray<KvSourceSection>;

bool IsSide(JbSymbol selector) { return selector == KvVorl::declFile || selector == KvVorl::defFile; }

} // namespace

bool KvEntity::_GetSourceSections(JbSymbol selector, Sections& out) const {
    // The container is the entity's own or its template's, and its lists with it.
    const KvListView held = View(KvVorl::sourceSection);
    JbEntityPtr container = held.attribute ? held.attribute->GetEntity(0) : JbEntityPtr();
    if (!container || !IsSide(selector))
        return false;
    out = Sections(KvListView{container->ConstAttribute(selector), held.own});
    return true;
}

Sections KvEntity::_GetSourceSections(JbSymbol selector) {
    // The container starts as a copy of the template's, so that writing one list leaves the template alone.
    JbAttributePtr own = OwnCopy(KvVorl::sourceSection);
    JbEntityPtr container = own->GetEntity(0);
    if (!container)
        container = own->AddEmbedded(JbAttribute::append, {KvVorl::sourceSectionRef, KvVorl::null});
    return IsSide(selector) ? Sections(container->Attribute(selector)) : Sections();
}
