// Typed walks over the children of an entity: by kind family, in database order, and the reverse references.

#include "vorl/iterators.h"

#include "vorl/entity.h"
#include "vorl/manager.h"

#include "kvvorl/iteration.h"

// ---------------------------------------------------------------------------------------------------------------
// Walks by kind

const JbEntity& KvIterator::Container() const {
    const JbEntity& container = *container_;
    container.CheckAlive();
    return container;
}

const JbEntity& KvIterator::Current() const {
    const JbEntity* entity = *position_;
    if (!entity)
        JbRefCountPtrBase::PtrIsNull();
    // Stepping on from a removed entity would end the walk without a word: its links are gone.
    entity->CheckAlive();
    return *entity;
}

void KvIterator::Incr() {
    const JbEntity::EntityIterator end = Container().EntityEnd();
    Current();
    do
        ++position_;
    while (position_ != end && (*position_)->IsUndefined());
}

JbEntity::EntityIterator KvIterator::NextGroup(const JbEntity& container, JbSymbol kind, const JbMetaEntity* after) {
    const JbEntityManager* database = container.GetManager();
    const JbMetaEntity* family = database ? database->Schema(kind) : nullptr;
    JbEntity::EntityIterator end = container.EntityEnd();
    if (!family)
        return end;
    auto descendant = family->DescendantBegin(after);
    if (descendant == family->DescendantEnd())
        return end;
    for (++descendant; descendant != family->DescendantEnd(); ++descendant) {
        JbEntity::EntityIterator first = container.EntityBegin((*descendant)->Name());
        if (first != end)
            return first;
    }
    return end;
}

JbEntity::EntityIterator KvIterator::Increment(JbSymbol kind, bool skipUndefined) {
    const JbEntity& container = Container();
    const JbEntity::EntityIterator end = container.EntityEnd();
    JbEntity::EntityIterator before = position_;
    // The group of the entity last seen: the jump to a later group of the family starts after it.
    const JbMetaEntity* group = Current().Meta();
    for (++position_; position_ != end; ++position_) {
        const JbEntity* entity = *position_;
        if (entity->Meta() != group) {
            if (!entity->IsKindOf(kind)) {
                position_ = NextGroup(container, kind, group);
                if (position_ == end)
                    break;
                entity = *position_;
            }
            group = entity->Meta();
        }
        if (!skipUndefined || !entity->IsUndefined())
            break;
    }
    return before;
}

JbEntity::EntityIterator KvIterator::Increment(JbSymbol kind, bool (*predicate)(const JbEntityPtr&)) {
    JbEntity::EntityIterator before = position_;
    const JbEntity::EntityIterator end = Container().EntityEnd();
    do
        Increment(kind, true);
    while (position_ != end && !predicate(GetEntityPtr()));
    return before;
}

JbEntity::EntityIterator KvIterator::Increment(JbSymbol kind, bool (*predicate)(const JbEntityPtr&, const void*),
                                               const void* data) {
    JbEntity::EntityIterator before = position_;
    const JbEntity::EntityIterator end = Container().EntityEnd();
    do
        Increment(kind, true);
    while (position_ != end && !predicate(GetEntityPtr(), data));
    return before;
}

KvRoot::KvRootIterator::KvRootIterator(const JbEntityPtr& container, JbSymbol kind, bool skipUndefined)
    : current_(container->FirstInstanceDerivedFrom(kind), container), end_(container->EntityEnd(), container),
      kind_(kind) {
    if (skipUndefined && !bEndOfList() && (*current_.position_)->IsUndefined())
        current_.Increment(kind_, true);
}

KvRoot::KvRootIterator KvRoot::GetRootIterator(JbSymbol kind, bool skipUndefined) const {
    Alive();
    return KvRootIterator(entity_, kind, skipUndefined);
}

// ---------------------------------------------------------------------------------------------------------------
// Walks in database order

void KvOrderedIterator::Step() {
    container_->CheckAlive();
    if (const JbEntity* entity = *position_) {
        // As in the walks by kind: a removed entity has lost its place, and the walk would end early.
        entity->CheckAlive();
        ++position_;
    }
}

void KvOrderedIterator::SkipTo(Filter filter, JbSymbol kind) {
    const JbEntity::EntityOrderedIterator end = container_->EntityOrderedEnd();
    while (position_ != end && !filter(KvRoot(JbEntityPtr(*position_), true), kind))
        ++position_;
}

namespace {

bool OfExactKind(const KvRoot& entity, JbSymbol kind) { return entity.TypeName() == kind; }

bool IsCType(const KvRoot& entity, JbSymbol) {
    if (kvvorl::HasOwnTemplateMark(entity))
        return false;
    if (entity.IsKindOf(KvVorl::numberType) || entity.IsKindOf(KvVorl::cTag))
        return true;
    return entity.IsKindOf(KvVorl::base) && entity.GetBoolean(KvVorl::kv_typedef, 0);
}

bool IsCInstance(const KvRoot& entity, JbSymbol) {
    if (kvvorl::HasOwnTemplateMark(entity) || !entity.IsKindOf(KvVorl::base))
        return false;
    if (entity.GetBoolean(KvVorl::kv_typedef, 0))
        return false;
    return !entity.IsKindOf(KvVorl::numberType) && !entity.IsKindOf(KvVorl::cTag);
}

bool IsTemplate(const KvRoot& entity, JbSymbol) { return kvvorl::HasOwnTemplateMark(entity); }
bool IsNoTemplate(const KvRoot& entity, JbSymbol) { return !kvvorl::HasOwnTemplateMark(entity); }

} // namespace

KvManager::OrderedIterator& KvManager::OrderedIterator::Next(JbSymbol kind) { return Next().Seek(OfExactKind, kind); }
KvManager::OrderedIterator& KvManager::OrderedIterator::NextCType() { return Next().Seek(IsCType, KvVorl::null); }
KvManager::OrderedIterator& KvManager::OrderedIterator::NextCInstance() {
    return Next().Seek(IsCInstance, KvVorl::null);
}
KvManager::OrderedIterator& KvManager::OrderedIterator::NextTemplate() { return Next().Seek(IsTemplate, KvVorl::null); }
KvManager::OrderedIterator& KvManager::OrderedIterator::NextNoTemplate() {
    return Next().Seek(IsNoTemplate, KvVorl::null);
}

KvManager::OrderedIterator KvManager::OrderedBegin() const {
    return OrderedIterator(entityManager_.EntityOrderedBegin(), &entityManager_);
}
KvManager::OrderedIterator KvManager::OrderedEnd() const {
    return OrderedIterator(entityManager_.EntityOrderedEnd(), &entityManager_);
}
KvManager::OrderedIterator KvManager::OrderedBegin(JbSymbol kind) const {
    return OrderedBegin().Seek(OfExactKind, kind);
}
KvManager::OrderedIterator KvManager::OrderedBeginCType() const { return OrderedBegin().Seek(IsCType, KvVorl::null); }
KvManager::OrderedIterator KvManager::OrderedBeginCInstance() const {
    return OrderedBegin().Seek(IsCInstance, KvVorl::null);
}
KvManager::OrderedIterator KvManager::OrderedBeginTemplate() const {
    return OrderedBegin().Seek(IsTemplate, KvVorl::null);
}
KvManager::OrderedIterator KvManager::OrderedBeginNoTemplate() const {
    return OrderedBegin().Seek(IsNoTemplate, KvVorl::null);
}

// ---------------------------------------------------------------------------------------------------------------
// The template mark

bool kvvorl::HasOwnTemplateMark(const KvRoot& entity) {
    JbConstAttributePtr mark = entity.GetEntityPtr()->ConstOwnAttribute(KvVorl::isTemplate);
    const JbEntity* value = mark ? mark->EntityAt(0) : nullptr;
    return value && value->Name() == KvVorl::kv_true;
}

// ---------------------------------------------------------------------------------------------------------------
// Reverse references

KvEntity::RevRefIterator KvEntity::RevRefBegin() const {
    return RevRefIterator(GetEntityPtr(), Alive().ReferenceBegin()).AssertCurrent();
}

KvEntity::RevRefIterator KvEntity::RevRefBegin(JbSymbol kind, JbSymbol attribute) const {
    return RevRefIterator(GetEntityPtr(), Alive().ReferenceBegin()).AssertCurrent(kind, attribute);
}

KvEntity::RevRefIterator KvEntity::RevRefEnd() const { return RevRefIterator(GetEntityPtr(), Alive().ReferenceEnd()); }

const JbEntity& KvEntity::RevRefIterator::Target() const {
    const JbEntity& target = *target_;
    target.CheckAlive();
    return target;
}

KvEntity::RevRefIterator& KvEntity::RevRefIterator::AssertCurrent() {
    while (!AtEnd() && !position_.Entity())
        ++position_;
    return *this;
}

KvEntity::RevRefIterator& KvEntity::RevRefIterator::AssertCurrent(JbSymbol kind, JbSymbol attribute) {
    for (AssertCurrent(); !AtEnd(); ++position_, AssertCurrent()) {
        const JbAttribute* owning = Owning();
        if (owning && (attribute.IsNull() || owning->Name() == attribute) && owning->Parent()->Kind() == kind)
            break;
    }
    return *this;
}

KvEntity::RevRefIterator& KvEntity::RevRefIterator::Next() {
    Target();
    ++position_;
    return AssertCurrent();
}

KvEntity::RevRefIterator& KvEntity::RevRefIterator::Next(JbSymbol kind, JbSymbol attribute) {
    Target();
    ++position_;
    return AssertCurrent(kind, attribute);
}

JbEntityPtr KvEntity::RevRefIterator::Entity() const {
    Target();
    for (JbEntity* owner = position_.Entity();; owner = owner->Parent()) {
        if (!owner)
            JbRefCountPtrBase::PtrIsNull();
        owner->CheckAlive();
        if (!owner->IsEmbedded())
            return JbEntityPtr(owner);
    }
}

JbAttribute* KvEntity::RevRefIterator::Owning() const {
    Target();
    JbAttribute* attribute = position_.Attribute();
    if (!attribute)
        return nullptr;
    for (JbEntity* holder = attribute->Parent(); holder->IsEmbedded(); holder = attribute->Parent()) {
        holder->CheckAlive();
        attribute = holder->AttributeParent();
        if (!attribute)
            return nullptr;
    }
    attribute->Parent()->CheckAlive();
    return attribute;
}

JbEntityPtr KvEntity::RevRefIterator::DirectEntity() const {
    Target();
    return JbEntityPtr(position_.Entity());
}

JbAttributePtr KvEntity::RevRefIterator::DirectAttribute() const {
    Target();
    return JbAttributePtr(position_.Attribute());
}
