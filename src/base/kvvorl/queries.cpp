// Predicate iteration over kind lists, the ready-made queries of the C-language description and their
// predicates.

#include "vorl/cdesc.h"
#include "vorl/iterators.h"

#include "kvvorl/iteration.h"

#include <algorithm>
#include <iterator>

// ---------------------------------------------------------------------------------------------------------------
// The iterator

KvTPIterator::KvTPIterator(const JbConstEntityPtr& container, JbSymbol kind1, JbSymbol kind2,
                           const KvQueryParams& query)
    : KvIterator(container->EntityEnd(), container), query_(query), ownKinds_{kind1, kind2, KvVorl::null} {
    query_.kinds = ownKinds_;
    currentKind_ = ownKinds_;
    FirstMatchFromKind();
}

KvTPIterator& KvTPIterator::operator=(const KvTPIterator& other) {
    if (this != &other) {
        KvIterator::operator=(other);
        Adopt(other);
    }
    return *this;
}

void KvTPIterator::Adopt(const KvTPIterator& other) {
    query_ = other.query_;
    currentKind_ = other.currentKind_;
    if (other.query_.kinds != other.ownKinds_)
        return;
    // The kinds live in the iterator: the copy walks its own, never those of an iterator that may be gone.
    std::copy(std::begin(other.ownKinds_), std::end(other.ownKinds_), ownKinds_);
    query_.kinds = ownKinds_;
    currentKind_ = ownKinds_ + (other.currentKind_ - other.ownKinds_);
}

bool KvTPIterator::Matches(const JbEntityPtr& entity, const KvQueryParams& query) {
    if (query.predicate2)
        return query.predicate2(entity, query.data) || (query.predicate && query.predicate(entity));
    return !query.predicate || query.predicate(entity);
}

JbEntity::EntityIterator KvTPIterator::FirstMatch(const JbEntity& container, JbSymbol kind,
                                                  const KvQueryParams& query) {
    const JbEntity::EntityIterator end = container.EntityEnd();
    const JbMetaEntity* lastSeen = nullptr;
    for (JbEntity::EntityIterator position = container.FirstInstanceDerivedFrom(kind); position != end; ++position) {
        JbEntity* entity = *position;
        if (!entity->IsKindOf(kind)) {
            if (!lastSeen)
                return end;
            position = NextGroup(container, kind, lastSeen);
            if (position == end)
                return end;
            entity = *position;
        }
        if (!entity->IsUndefined() && Matches(JbEntityPtr(entity), query))
            return position;
        lastSeen = entity->Meta();
    }
    return end;
}

void KvTPIterator::FirstMatchFromKind() {
    const JbEntity& container = Container();
    position_ = container.EntityEnd();
    if (!currentKind_)
        return;
    for (; !currentKind_->IsNull(); ++currentKind_) {
        position_ = FirstMatch(container, *currentKind_, query_);
        if (position_ != container.EntityEnd())
            return;
    }
}

void KvTPIterator::Incr() {
    const JbEntity& container = Container();
    if (position_ == container.EntityEnd())
        return;
    if (!currentKind_ || currentKind_->IsNull()) {
        // Placed on an entity without a kind to walk: there is nothing further to find.
        position_ = container.EntityEnd();
        return;
    }
    if (query_.predicate2)
        Increment(*currentKind_, query_.predicate2, query_.data);
    else if (query_.predicate)
        Increment(*currentKind_, query_.predicate);
    else
        Increment(*currentKind_, true);
    if (position_ != container.EntityEnd())
        return;
    ++currentKind_;
    FirstMatchFromKind();
}

// ---------------------------------------------------------------------------------------------------------------
// Beginning

KvTPIterator KvVorl::TPBegin(JbConstEntityPtr container, const KvQueryParams& query) {
    KvTPIterator first(container->EntityEnd(), container, query, query.kinds);
    first.FirstMatchFromKind();
    return first;
}

KvTPIterator KvVorl::TPBegin(JbConstEntityPtr container, const JbSymbol* kinds, KvQueryParams::Predicate predicate) {
    return TPBegin(std::move(container), KvQueryParams(kinds, predicate));
}

KvTPIterator KvVorl::TPBegin(JbConstEntityPtr container, const JbSymbol* kinds, KvQueryParams::Predicate2 predicate2,
                             const void* datum) {
    return TPBegin(std::move(container), KvQueryParams(kinds, predicate2, datum));
}

KvTPIterator KvVorl::TPBegin(JbConstEntityPtr container, JbSymbol kindToWalk, KvQueryParams::Predicate predicate) {
    return TPBegin(std::move(container), kindToWalk, KvVorl::null, predicate);
}

KvTPIterator KvVorl::TPBegin(JbConstEntityPtr container, JbSymbol kind1, JbSymbol kind2,
                             KvQueryParams::Predicate predicate) {
    return KvTPIterator(container, kind1, kind2, KvQueryParams(nullptr, predicate));
}

KvTPIterator KvVorl::TPBegin(JbConstEntityPtr container, JbSymbol kindToWalk, KvQueryParams::Predicate2 predicate2,
                             const void* datum) {
    return TPBegin(std::move(container), kindToWalk, KvVorl::null, predicate2, datum);
}

KvTPIterator KvVorl::TPBegin(JbConstEntityPtr container, JbSymbol kind1, JbSymbol kind2,
                             KvQueryParams::Predicate2 predicate2, const void* datum) {
    return KvTPIterator(container, kind1, kind2, KvQueryParams(nullptr, predicate2, datum));
}

// ---------------------------------------------------------------------------------------------------------------
// What the predicates read: the template mark, the type chain to its end, the tag kind and integer values, each
// read the way the C-language description defines it and no further than a query needs.

namespace {

KvRoot Handle(const JbEntityPtr& entity) { return KvRoot(entity, true); }

bool Marked(const KvRoot& entity) { return entity.GetIsTemplate(); }

bool IsTypedef(const KvRoot& entity) { return entity.GetBoolean(KvVorl::kv_typedef, 0); }

bool IsType(const KvRoot& entity) { return KvBase(entity.GetEntityPtr(), true).IsType(); }

/// The last entity of the type chain of the entity's definition; false when no link was followed and the
/// definition is no type itself (`end` then holds the definition).
bool EndOfTypeChain(const KvRoot& entity, KvRoot& end) {
    KvBase reached;
    bool found = KvBase(entity.GetEntityPtr(), true).GetSemType(reached, 0);
    end = reached;
    return found;
}

/// The tag kind (struct, union or enum) of a tag, own or from its template.
bool TagKind(const KvRoot& tag, JbSymbol& kind) { return tag.GetEnum(KvVorl::kind, kind, 0); }

bool HasTagKind(const KvRoot& tag, const void* data) {
    JbSymbol kind;
    return data && TagKind(tag, kind) && kind == *static_cast<const JbSymbol*>(data);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Predicates

bool KvVorl::TypePredicate(const JbEntityPtr& candidate) {
    KvRoot e = Handle(candidate);
    return IsType(e) && !Marked(e);
}

bool KvVorl::TypedefPredicate(const JbEntityPtr& candidate) {
    KvRoot e = Handle(candidate);
    return IsTypedef(e) && !Marked(e);
}

bool KvVorl::IsTemplatePredicate(const JbEntityPtr& candidate) { return Marked(Handle(candidate)); }

bool KvVorl::TypeIsTemplatePredicate(const JbEntityPtr& candidate) {
    KvRoot e = Handle(candidate);
    return IsType(e) && Marked(e);
}

bool KvVorl::DefinitionIsTemplatePredicate(const JbEntityPtr& candidate) {
    KvRoot e = Handle(candidate);
    return !IsType(e) && Marked(e);
}

bool KvVorl::CDefinePosIntPredicate(const JbEntityPtr& candidate) {
    KvCDefine e(candidate, true);
    std::int32_t value = 0;
    return !Marked(e) && e.GetIntValue(value) && value > 0;
}

bool KvVorl::CEnumeratorPosIntPredicate(const JbEntityPtr& candidate) {
    KvCEnumerator e(candidate, true);
    std::int32_t value = 0;
    return !Marked(e) && e.GetIntValue(value) && value > 0;
}

bool KvVorl::DimensionsPredicate(const JbEntityPtr& candidate) {
    JbSymbol exactKind = Handle(candidate).TypeName();
    if (exactKind == KvVorl::cDefine)
        return CDefinePosIntPredicate(candidate);
    if (exactKind == KvVorl::cEnumerator)
        return CEnumeratorPosIntPredicate(candidate);
    return false;
}

bool KvVorl::TagTypesPredicate2(const JbEntityPtr& candidate, const void* datum) {
    KvRoot e = Handle(candidate);
    return HasTagKind(e, datum) && !Marked(e);
}

bool KvVorl::TagTypedefPredicate2(const JbEntityPtr& candidate, const void* datum) {
    KvRoot e = Handle(candidate);
    KvRoot end;
    return IsTypedef(e) && EndOfTypeChain(e, end) && !Marked(e) && end.TypeName() == KvVorl::cTag &&
           HasTagKind(end, datum);
}

bool KvVorl::TagTypesAndTypedefPredicate2(const JbEntityPtr& candidate, const void* datum) {
    KvRoot e = Handle(candidate);
    KvRoot tag = e;
    if (e.TypeName() != KvVorl::cTag && !(IsTypedef(e) && EndOfTypeChain(e, tag)))
        return false;
    return tag.TypeName() == KvVorl::cTag && !Marked(e) && HasTagKind(tag, datum);
}

bool KvVorl::TypeFilterPredicate(const JbEntityPtr& candidate, const void* datum) {
    KvRoot e = Handle(candidate);
    JbSymbol exactKind = e.TypeName();
    if (exactKind != KvVorl::cBase && exactKind != KvVorl::cTag)
        return true;
    KvRoot tag = e;
    if (exactKind == KvVorl::cBase && !EndOfTypeChain(e, tag))
        return false;
    if (!tag.IsKindOf(KvVorl::cTag) || !datum)
        return true;
    JbSymbol tagKind;
    TagKind(tag, tagKind);
    for (const JbSymbol* listed = static_cast<const JbSymbol*>(datum); !listed->IsNull(); ++listed)
        if (*listed == tagKind)
            return true;
    return false;
}

bool KvVorl::IsTypeOfCScope(JbSymbol candidate) {
    static const JbSymbol scope[] = {KvVorl::parameter,   KvVorl::online,   KvVorl::numberType,
                                     KvVorl::cBase,       KvVorl::kv_map,   KvVorl::axis,
                                     KvVorl::cEnumerator, KvVorl::cPointer, KvVorl::null};
    for (const JbSymbol* listed = scope; !listed->IsNull(); ++listed)
        if (*listed == candidate)
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Ready-made queries

namespace {

// The kind lists of the queries; queries over the same kinds share one list.
const JbSymbol* Defines() {
    static const JbSymbol kinds[] = {KvVorl::cDefine, KvVorl::null};
    return kinds;
}
const JbSymbol* Enumerators() {
    static const JbSymbol kinds[] = {KvVorl::cEnumerator, KvVorl::null};
    return kinds;
}
const JbSymbol* DefinesAndEnumerators() {
    static const JbSymbol kinds[] = {KvVorl::cDefine, KvVorl::cEnumerator, KvVorl::null};
    return kinds;
}
const JbSymbol* Tags() {
    static const JbSymbol kinds[] = {KvVorl::cTag, KvVorl::null};
    return kinds;
}
const JbSymbol* CBases() {
    static const JbSymbol kinds[] = {KvVorl::cBase, KvVorl::null};
    return kinds;
}
const JbSymbol* TagsAndCBases() {
    static const JbSymbol kinds[] = {KvVorl::cTag, KvVorl::cBase, KvVorl::null};
    return kinds;
}

} // namespace

// Query(name, kind list, the predicate and its datum)
#define VORL_QUERY(Name, kinds, ...)                                                                                   \
    const KvQueryParams& KvVorl::Name() {                                                                              \
        static const KvQueryParams query(kinds(), __VA_ARGS__);                                                        \
        return query;                                                                                                  \
    }
VORL_QUERY(PositiveDefineValuesTQP, Defines, CDefinePosIntPredicate)
VORL_QUERY(PositiveEnumeratorValuesTQP, Enumerators, CEnumeratorPosIntPredicate)
VORL_QUERY(DimensionValuesTQP, DefinesAndEnumerators, DimensionsPredicate)
VORL_QUERY(StructTypesTQP, Tags, TagTypesPredicate2, &KvVorl::kv_struct)
VORL_QUERY(UnionTypesTQP, Tags, TagTypesPredicate2, &KvVorl::kv_union)
VORL_QUERY(EnumTypesTQP, Tags, TagTypesPredicate2, &KvVorl::kv_enum)
VORL_QUERY(StructTypedefTQP, CBases, TagTypedefPredicate2, &KvVorl::kv_struct)
VORL_QUERY(UnionTypedefTQP, CBases, TagTypedefPredicate2, &KvVorl::kv_union)
VORL_QUERY(EnumTypedefTQP, CBases, TagTypedefPredicate2, &KvVorl::kv_enum)
VORL_QUERY(StructTypesAndTypedefTQP, TagsAndCBases, TagTypesAndTypedefPredicate2, &KvVorl::kv_struct)
VORL_QUERY(UnionTypesAndTypedefTQP, TagsAndCBases, TagTypesAndTypedefPredicate2, &KvVorl::kv_union)
VORL_QUERY(EnumTypesAndTypedefTQP, TagsAndCBases, TagTypesAndTypedefPredicate2, &KvVorl::kv_enum)
#undef VORL_QUERY
