// The source sections that a type, an instance or a define names in its container.

#include "vorl/cal.h"
#include "vorl/entity.h"
#include "vorl/wrappers.h"

namespace {

using Sections = KvAttributeArray<KvSourceSection>;

bool IsSide(JbSymbol selector) { return selector == KvVorl::declFile || selector == KvVorl::defFile; }

/// The embedded container of a type, instance or define, as the entity sees it.
JbEntityPtr SeenContainer(const JbEntity& entity) {
    JbConstAttributePtr held = entity.ConstAttribute(KvVorl::sourceSection);
    return held ? held->GetEntity(0) : JbEntityPtr();
}

} // namespace

bool KvEntity::_GetSourceSections(JbSymbol selector, Sections& out) const {
    JbEntityPtr container = SeenContainer(Alive());
    if (!container || !IsSide(selector))
        return false;
    out = Sections(JbConstAttributePtr(container->ConstAttribute(selector)));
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
