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
    // The query's own kind list is replaced by the array inside the iterator, so callers may pass
    // nullptr for it. The third entry stays null and ends the list; a null kind2 ends it one entry
    // earlier, after kind1.
    query_.kinds = ownKinds_;
    currentKind_ = ownKinds_;
    // Has to come last, because the search starts from currentKind_ and reads the predicates from
    // query_.
    _FirstMatchFromKind();
}

KvTPIterator& KvTPIterator::operator=(const KvTPIterator& other) {
    if (this != &other) {
        KvIterator::operator=(other);
        Adopt(other);
    }
    return *this;
}

// Copies the query and the place in the kind list. A list from outside is shared by pointer, so it
// has to outlive every iterator that walks it; the ready-made queries meet this with static
// arrays.
void KvTPIterator::Adopt(const KvTPIterator& other) {
    query_ = other.query_;
    currentKind_ = other.currentKind_;
    if (other.query_.kinds != other.ownKinds_)
        return;
    // The kinds live in the iterator: the copy walks its own, never those of an iterator that may be gone.
    std::copy(std::begin(other.ownKinds_), std::end(other.ownKinds_), ownKinds_);
    // Both pointers are moved over to this object's array, the second by its offset: if the other
    // iterator stands on its second kind, at ownKinds_ + 1, the copy stands on its own ownKinds_ +
    // 1.
    query_.kinds = ownKinds_;
    currentKind_ = ownKinds_ + (other.currentKind_ - other.ownKinds_);
}

// A query without any predicate accepts every entity. Undefined entities do not get this far from
// _FirstMatch, which sorts them out before it calls here.
bool KvTPIterator::Matches(const JbEntityPtr& entity, const KvQueryParams& query) {
    if (query.predicate2)
        return query.predicate2(entity, query.data) || (query.predicate && query.predicate(entity));
    return !query.predicate || query.predicate(entity);
}

// Finds the first defined entity of the kind, or of one derived from it, that the predicate takes.
// The search relies on entities of one kind standing together in groups: it walks a group entity
// by entity and jumps to the next fitting group when it runs off the end.
JbEntity::EntityIterator KvTPIterator::_FirstMatch(const JbEntity& container, JbSymbol kind,
                                                   const KvQueryParams& query) {
    JbEntity::EntityIterator end = container.EntityEnd();
    const JbMetaEntity* lastSeen = nullptr;
    for (JbEntity::EntityIterator position = container.FirstInstanceDerivedFrom(kind); position != end; ++position) {
        JbEntity* entity = *position;
        if (!entity->IsKindOf(kind)) {
            // With nothing seen yet, the very first position was already of a foreign kind, so the
            // container has no instance to offer.
            if (!lastSeen)
                return end;
            // The jump starts from the meta entity of the last fitting entity. The entity it lands
            // on has not been tested yet, so it is fetched again and goes through the same checks
            // below instead of being stepped over.
            position = NextGroup(container, kind, lastSeen);
            if (position == end)
                return end;
            entity = *position;
        }
        if (!entity->IsUndefined() && Matches(JbEntityPtr(entity), query))
            return position;
        // Reached by rejected entities of a fitting kind as well, which keeps the starting point
        // for the next jump up to date.
        lastSeen = entity->Meta();
    }
    return end;
}

void KvTPIterator::_FirstMatchFromKind() {
    const JbEntity& container = Container();
    // Set to the end first, so that every way out without a match leaves the iterator at the end.
    position_ = container.EntityEnd();
    if (!currentKind_)
        return;
    // On a match currentKind_ stays on the kind that produced it, and Incr goes on from there. The
    // kinds are walked one after the other without comparing results, so a list should not name
    // both a kind and one derived from it, or the derived entities turn up twice.
    for (; !currentKind_->IsNull(); ++currentKind_) {
        position_ = _FirstMatch(container, *currentKind_, query_);
        if (position_ != container.EntityEnd())
            return;
    }
}

// Moves on within the current kind and, when that is used up, to the first match of the next one.
// An iterator at the end stays there.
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
    // The step to the next kind has to come before the new search, which would otherwise find the
    // first entity of the finished kind again and never end.
    ++currentKind_;
    _FirstMatchFromKind();
}

// ---------------------------------------------------------------------------------------------------------------
// Beginning

KvTPIterator KvVorl::TPBegin(JbConstEntityPtr container, const KvQueryParams& query) {
    // The iterator starts at the end and keeps a pointer to the query's kind list without copying
    // the list. The search is therefore started separately here, and the list must live as long as
    // the iterator and its copies.
    KvTPIterator first(container->EntityEnd(), container, query, query.kinds);
    first._FirstMatchFromKind();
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
    // The kinds are given as nullptr because this constructor puts both into the iterator's own
    // array. Such an iterator depends on no list from outside.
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
// Predicates. Each sees its candidate through a handle without kind check: a predicate may be handed any entity of
// the kinds its caller lists.

namespace {

KvBase AsBase(const JbEntityPtr& entity) { return KvBase(entity, true); }

/// The tag kind (struct, union or enum) of a tag, own or from its template, is the one `datum` points to.
bool HasTagKind(const KvBase& tag, const void* datum) {
    JbSymbol kind;
    return datum && KvCTag(tag.GetEntityPtr(), true).GetKind(kind) && kind == *static_cast<const JbSymbol*>(datum);
}

} // namespace

// Splits the candidates together with the two template predicates below: a type that is no
// template passes here, a type that is one passes TypeIsTemplatePredicate, and a template that is
// no type passes DefinitionIsTemplatePredicate.
bool KvVorl::TypePredicate(const JbEntityPtr& candidate) {
    KvBase e = AsBase(candidate);
    return e.IsType() && !e.GetIsTemplate();
}

bool KvVorl::TypedefPredicate(const JbEntityPtr& candidate) {
    KvBase e = AsBase(candidate);
    return e.GetTypedef() && !e.GetIsTemplate();
}

bool KvVorl::IsTemplatePredicate(const JbEntityPtr& candidate) { return AsBase(candidate).GetIsTemplate(); }

bool KvVorl::TypeIsTemplatePredicate(const JbEntityPtr& candidate) {
    KvBase e = AsBase(candidate);
    return e.IsType() && e.GetIsTemplate();
}

bool KvVorl::DefinitionIsTemplatePredicate(const JbEntityPtr& candidate) {
    KvBase e = AsBase(candidate);
    return !e.IsType() && e.GetIsTemplate();
}

bool KvVorl::CDefinePosIntPredicate(const JbEntityPtr& candidate) {
    KvCDefine e(candidate, true);
    std::int32_t count = 0;
    // A define without an integer value fails, as do 0 and negative numbers: 1 is the smallest
    // value that passes.
    return !e.GetIsTemplate() && e.GetIntValue(count) && count > 0;
}

bool KvVorl::CEnumeratorPosIntPredicate(const JbEntityPtr& candidate) {
    KvCEnumerator e(candidate, true);
    std::int32_t count = 0;
    return !e.GetIsTemplate() && e.GetIntValue(count) && count > 0;
}

// Chooses the test by the exact kind, so entities of derived kinds are refused even though the
// walk over a kind also delivers those.
bool KvVorl::DimensionsPredicate(const JbEntityPtr& candidate) {
    JbSymbol exactKind = candidate->Kind();
    if (exactKind == KvVorl::cDefine)
        return CDefinePosIntPredicate(candidate);
    if (exactKind == KvVorl::cEnumerator)
        return CEnumeratorPosIntPredicate(candidate);
    return false;
}

bool KvVorl::TagTypesPredicate2(const JbEntityPtr& candidate, const void* datum) {
    KvBase e = AsBase(candidate);
    return HasTagKind(e, datum) && !e.GetIsTemplate();
}

bool KvVorl::TagTypedefPredicate2(const JbEntityPtr& candidate, const void* datum) {
    KvBase e = AsBase(candidate);
    KvBase end;
    // The template test applies to the typedef itself, while the tag kind is taken from the type
    // it finally leads to. A typedef whose type cannot be resolved fails.
    return e.GetTypedef() && e.GetSemType(end, 0) && !e.GetIsTemplate() && end.TypeName() == KvVorl::cTag &&
           HasTagKind(end, datum);
}

bool KvVorl::TagTypesAndTypedefPredicate2(const JbEntityPtr& candidate, const void* datum) {
    KvBase e = AsBase(candidate);
    // Starts as the candidate, so a tag is judged directly. For other kinds GetSemType replaces it
    // with the end of the typedef, and candidates that are no typedef are turned away.
    KvBase tag = e;
    if (e.TypeName() != KvVorl::cTag && !(e.GetTypedef() && e.GetSemType(tag, 0)))
        return false;
    return tag.TypeName() == KvVorl::cTag && !e.GetIsTemplate() && HasTagKind(tag, datum);
}

// Filters tags and lets nearly everything else through. Here datum is a list of symbols ended by
// null, not the single symbol that the other tag predicates take. With the list struct, null, a
// struct tag passes and a union tag fails, while a cBase that resolves to something other than a
// tag passes.
bool KvVorl::TypeFilterPredicate(const JbEntityPtr& candidate, const void* datum) {
    KvBase e = AsBase(candidate);
    JbSymbol exactKind = e.TypeName();
    if (exactKind != KvVorl::cBase && exactKind != KvVorl::cTag)
        return true;
    KvBase tag = e;
    if (exactKind == KvVorl::cBase && !e.GetSemType(tag, 0))
        return false;
    // A missing list means that no tag kind is excluded.
    if (!tag.IsKindOf(KvVorl::cTag) || !datum)
        return true;
    // A tag passes when its kind is one of those listed.
    JbSymbol tagKind;
    KvCTag(tag.GetEntityPtr(), true).GetKind(tagKind);
    for (const JbSymbol* listed = static_cast<const JbSymbol*>(datum); !listed->IsNull(); ++listed)
        if (*listed == tagKind)
            return true;
    return false;
}

bool KvVorl::IsTypeOfCScope(JbSymbol candidate) {
    static const JbSymbol scope[] = {KvVorl::parameter,   KvVorl::online,   KvVorl::numberType,
                                     KvVorl::cBase,       KvVorl::kv_map,   KvVorl::axis,
                                     KvVorl::cEnumerator, KvVorl::cPointer, KvVorl::null};
    // Compares exact symbols, so a kind derived from a listed one is not recognised.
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
    // The array is static because queries and iterators keep just a pointer to it. Being local to
    // a function, it is filled at the first call and not at program start, when the kind symbols
    // might not be set up yet.
    static const JbSymbol kinds[] = {KvVorl::cDefine, KvVorl::null};
    return kinds;
}
const JbSymbol* Enumerators() {
    static const JbSymbol kinds[] = {KvVorl::cEnumerator, KvVorl::null};
    return kinds;
}
const JbSymbol* DefinesAndEnumerators() {
    // The order of the list is the order of the results: all fitting defines come before the first
    // enumerator.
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
// Each line makes an accessor whose query is built once, at its first call, and shared from then
// on. The datum is the address of a kind symbol and is read each time the predicate runs, so it
// must point to something that lasts as long as the query.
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
