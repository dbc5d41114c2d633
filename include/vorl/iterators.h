#pragma once
// Walks over the entities contained in one entity: by kind, in database order, and by predicate.
//
// An iterator holds one position of the database's walk and a shared reference to the container; it copies no
// entity and allocates nothing, and it builds a handle only when asked for one. It does not notice changes of
// the database made while it is in use: an entity removed after the iterator stepped past it disturbs nothing,
// but stepping on from an entity that was removed while the iterator stood on it raises
// JbDeletedObjectException. A loop takes what it needs, steps, and then changes the database.

#include "vorl/root.h"

#include <type_traits>

class KvTPIterator;

/// A position among the children of a container, which the database keeps grouped by kind (the groups in the
/// order of the schema's kind tree, each in the order its entities were added). Two iterators are equal when
/// their positions are, whatever their containers.
class KvIterator {
public:
    /// No container: good only as the target of an assignment; any step raises JbNullPointerException.
    KvIterator() = default;
    KvIterator(const JbEntity::EntityIterator& position, const JbConstEntityPtr& container)
        : position_(position), container_(container) {}
    KvIterator(const KvIterator&) = default;
    KvIterator& operator=(const KvIterator&) = default;
    virtual ~KvIterator() = default;

    friend bool operator==(const KvIterator& a, const KvIterator& b) { return a.position_ == b.position_; }
    friend bool operator!=(const KvIterator& a, const KvIterator& b) { return a.position_ != b.position_; }

    /// The entity at the position; null at the end.
    JbEntityPtr GetEntityPtr() const { return JbEntityPtr(*position_); }

    /// Steps to the next child of any kind, passing placeholders that are referred to but not defined. Raises
    /// JbNullPointerException at the end.
    virtual void Incr();

protected:
    /// Steps to the next child of the family of `kind` (the kind and the kinds derived from it), passing
    /// placeholders when `skipUndefined`. Answers the position held before the step.
    JbEntity::EntityIterator Increment(JbSymbol kind, bool skipUndefined);
    /// Steps within the family, passing placeholders, at least once and until `predicate` answers true for the
    /// entity reached or the end.
    JbEntity::EntityIterator Increment(JbSymbol kind, bool (*predicate)(const JbEntityPtr&));
    JbEntity::EntityIterator Increment(JbSymbol kind, bool (*predicate)(const JbEntityPtr&, const void*),
                                       const void* data);

    /// The first child of the next group of `container` whose kind belongs to the family of `kind` and comes
    /// after `after` in the schema's kind tree; the end of `container` when there is none.
    static JbEntity::EntityIterator NextGroup(const JbEntity& container, JbSymbol kind, const JbMetaEntity* after);
    const JbEntity& Container() const;

    JbEntity::EntityIterator position_;
    JbConstEntityPtr container_;

private:
    friend class KvRoot::KvRootIterator;
    /// The entity at the position, there and not removed.
    const JbEntity& Current() const;
};

/// An iterator of the family of `kind` that can only step: its kind has no begin, end or element access.
template <const JbSymbol& kind, class Owner> class KvKindStep : public KvIterator {
public:
    KvKindStep() = default;
    /// Steps to the next defined entity of the family; raises JbNullPointerException at the end.
    void Incr() override { Increment(kind, true); }

protected:
    KvKindStep(const JbEntity::EntityIterator& position, const JbConstEntityPtr& container)
        : KvIterator(position, container) {}

private:
    friend Owner;
};

/// The walk over the children of one kind and the kinds derived from it, made by its owner's begin and end.
/// Begin stands on the first child of the family, even a placeholder; every step passes placeholders.
template <const JbSymbol& kind, class Element, class Owner> class KvKindIterator : public KvKindStep<kind, Owner> {
public:
    KvKindIterator() = default;

    /// Steps to the next defined entity of the family; raises JbNullPointerException at the end.
    KvKindIterator& Next() {
        this->Increment(kind, true);
        return *this;
    }
    /// The entity at the position, seen through Element without a kind check; an empty handle at the end.
    Element operator*() const { return Element(this->GetEntityPtr(), true); }
    /// The same, checked against the iterator's kind (JbSchemaException). Plain KvRoot handles are not checked.
    Element Get() const {
        if constexpr (std::is_same_v<Element, KvRoot>)
            return Element(this->GetEntityPtr(), true);
        else
            return Element(this->GetEntityPtr(), kind);
    }

private:
    friend Owner;
    KvKindIterator(const JbEntity::EntityIterator& position, const JbConstEntityPtr& container)
        : KvKindStep<kind, Owner>(position, container) {}
    static KvKindIterator Begin(const JbConstEntityPtr& container) {
        return KvKindIterator(container->FirstInstanceDerivedFrom(kind), container);
    }
    static KvKindIterator End(const JbConstEntityPtr& container) {
        return KvKindIterator(container->EntityEnd(), container);
    }
};

/// The walk over the children of one entity whose kind is a given kind or derives from it.
class KvRoot::KvRootIterator {
public:
    KvRootIterator(const KvRootIterator&) = default;
    KvRootIterator& operator=(const KvRootIterator&) = default;
    ~KvRootIterator() = default;

    bool bEndOfList() const { return current_ == end_; }
    /// The entity at the position without a kind check; an empty handle at the end.
    KvRoot Get() const { return KvRoot(current_.GetEntityPtr(), true); }
    /// Steps to the next child of the family, passing placeholders when `skipUndefined`. Raises
    /// JbNullPointerException at the end.
    void Next(bool skipUndefined) { current_.Increment(kind_, skipUndefined); }

protected:
    /// Stands on the first child of the family; on the first defined one when `skipUndefined`.
    KvRootIterator(const JbEntityPtr& container, JbSymbol kind, bool skipUndefined);

private:
    friend class KvRoot;
    KvIterator current_;
    KvIterator end_;
    JbSymbol kind_;
};

/// A position among the children of a container in the order the database keeps them (for loaded entities,
/// the order of the files), across all kinds. Two iterators are equal when their positions are.
class KvOrderedIterator {
public:
    KvOrderedIterator(const KvOrderedIterator&) = default;
    KvOrderedIterator& operator=(const KvOrderedIterator&) = default;
    ~KvOrderedIterator() = default;

    friend bool operator==(const KvOrderedIterator& a, const KvOrderedIterator& b) {
        return a.position_ == b.position_;
    }
    friend bool operator!=(const KvOrderedIterator& a, const KvOrderedIterator& b) {
        return a.position_ != b.position_;
    }

    /// The entity at the position; null at the end.
    JbEntityPtr GetEntityPtr() const { return JbEntityPtr(*position_); }

protected:
    /// A test of the entity at a position; `kind` is the kind asked for, where the test needs one.
    using Filter = bool (*)(const KvRoot& entity, JbSymbol kind);

    KvOrderedIterator(const JbEntity::EntityOrderedIterator& position, const JbConstEntityPtr& container)
        : position_(position), container_(container) {}

    /// Steps once, whatever the entity reached; at the end nothing happens.
    void Step();
    /// Stays, or steps on, until the end or an entity that passes `filter`.
    void SkipTo(Filter filter, JbSymbol kind);

    JbEntity::EntityOrderedIterator position_;
    JbConstEntityPtr container_;
};

/// What a predicate iteration looks for: the kinds to walk, each with its derived kinds, and the test that an
/// entity must pass. The record refers to the kind list and does not own it.
struct KvQueryParams {
    using Predicate = bool (*)(const JbEntityPtr& entity);
    using Predicate2 = bool (*)(const JbEntityPtr& entity, const void* data);

    KvQueryParams() = default;
    KvQueryParams(const JbSymbol* list, Predicate test) : kinds(list), predicate(test) {}
    KvQueryParams(const JbSymbol* list, Predicate2 test, const void* datum)
        : kinds(list), data(datum), predicate2(test) {}

    /// The kinds in the order walked, ended by the null symbol.
    const JbSymbol* kinds = nullptr;
    /// Handed to predicate2 as its second argument.
    const void* data = nullptr;
    /// The test, when predicate2 is not set. With both set, the first entity of each kind matches when either
    /// answers true, every later one when predicate2 does. With neither, every defined entity matches.
    Predicate predicate = nullptr;
    Predicate2 predicate2 = nullptr;
};

namespace KvVorl {
// Beginning a predicate iteration over the children of `container`: the iterator stands on the first match,
// or at the container's end. The forms with a kind list walk the caller's list, which must outlive the
// iterator (a null list is empty). The forms with one or two kinds (each with its derived kinds) keep them in
// the iterator, so that any number of such iterations can be in use at once.
KvTPIterator TPBegin(JbConstEntityPtr container, const KvQueryParams& query);
KvTPIterator TPBegin(JbConstEntityPtr container, const JbSymbol* kinds, KvQueryParams::Predicate predicate);
KvTPIterator TPBegin(JbConstEntityPtr container, const JbSymbol* kinds, KvQueryParams::Predicate2 predicate2,
                     const void* datum);
KvTPIterator TPBegin(JbConstEntityPtr container, JbSymbol kindToWalk, KvQueryParams::Predicate predicate);
KvTPIterator TPBegin(JbConstEntityPtr container, JbSymbol kind1, JbSymbol kind2, KvQueryParams::Predicate predicate);
KvTPIterator TPBegin(JbConstEntityPtr container, JbSymbol kindToWalk, KvQueryParams::Predicate2 predicate2,
                     const void* datum);
KvTPIterator TPBegin(JbConstEntityPtr container, JbSymbol kind1, JbSymbol kind2, KvQueryParams::Predicate2 predicate2,
                     const void* datum);
} // namespace KvVorl

/// The walk over the defined children of a container that match a query: the kinds of the list one after the
/// other, each with its derived kinds, so that a kind listed twice, or after one of its base kinds, is walked
/// again. It stands on a match or at the container's end; compare it with an end made of the container's end
/// position (KvManager::TPEnd for the database root).
class KvTPIterator : public KvIterator {
public:
    /// No container: good only as the target of an assignment.
    KvTPIterator() = default;
    /// The given state; `currentKind` points into the query's kind list, at the kind being walked.
    KvTPIterator(const JbEntity::EntityIterator& position, const JbConstEntityPtr& container,
                 const KvQueryParams& query, const JbSymbol* currentKind)
        : KvIterator(position, container), query_(query), currentKind_(currentKind) {}
    KvTPIterator(const JbEntity::EntityIterator& position, const JbConstEntityPtr& container, const JbSymbol* kinds,
                 KvQueryParams::Predicate predicate, const JbSymbol* currentKind)
        : KvTPIterator(position, container, KvQueryParams(kinds, predicate), currentKind) {}
    KvTPIterator(const JbEntity::EntityIterator& position, const JbConstEntityPtr& container, const JbSymbol* kinds,
                 KvQueryParams::Predicate2 predicate2, const void* data, const JbSymbol* currentKind)
        : KvTPIterator(position, container, KvQueryParams(kinds, predicate2, data), currentKind) {}
    KvTPIterator(const KvTPIterator& other) : KvIterator(other) { Adopt(other); }
    KvTPIterator& operator=(const KvTPIterator& other);
    ~KvTPIterator() override = default;

    /// The entity at the position; null at the end.
    JbEntityPtr operator*() const { return GetEntityPtr(); }
    /// Steps to the next match, in this kind or in the next kinds of the list; at the end nothing happens.
    /// Raises JbNullPointerException without a container, JbDeletedObjectException when it was removed.
    void Incr() override;

private:
    friend KvTPIterator KvVorl::TPBegin(JbConstEntityPtr, const KvQueryParams&);
    friend KvTPIterator KvVorl::TPBegin(JbConstEntityPtr, JbSymbol, JbSymbol, KvQueryParams::Predicate);
    friend KvTPIterator KvVorl::TPBegin(JbConstEntityPtr, JbSymbol, JbSymbol, KvQueryParams::Predicate2, const void*);

    /// Begins a query over one or two kinds that the iterator keeps itself (a null `kind2` for one kind), so that
    /// any number of such iterators can be in use at once.
    KvTPIterator(const JbConstEntityPtr& container, JbSymbol kind1, JbSymbol kind2, const KvQueryParams& query);
    /// Takes the query and the current kind of `other`, pointing into its own copy of the kinds when `other`
    /// kept them itself.
    void Adopt(const KvTPIterator& other);
    /// Stands on the first match, from the current kind on, or at the end with the current kind on the list's
    /// end.
    void _FirstMatchFromKind();
    /// The first match of one kind family in `container`, or its end.
    static JbEntity::EntityIterator _FirstMatch(const JbEntity& container, JbSymbol kind, const KvQueryParams& query);
    static bool Matches(const JbEntityPtr& entity, const KvQueryParams& query);

    KvQueryParams query_;
    const JbSymbol* currentKind_ = nullptr;
    JbSymbol ownKinds_[3];
};

namespace KvVorl {

// Ready-made queries; each call answers the same record. None selects an entity whose own `isTemplate` says
// it is a template.
/// C defines with a positive integer value.
const KvQueryParams& PositiveDefineValuesTQP();
/// Enumerators with a positive explicit integer value.
const KvQueryParams& PositiveEnumeratorValuesTQP();
/// Both, the defines first: the candidates for array dimensions.
const KvQueryParams& DimensionValuesTQP();
/// Tags of one tag kind.
const KvQueryParams& StructTypesTQP();
const KvQueryParams& UnionTypesTQP();
const KvQueryParams& EnumTypesTQP();
/// Typedefs whose type chain ends in a tag of one tag kind.
const KvQueryParams& StructTypedefTQP();
const KvQueryParams& UnionTypedefTQP();
const KvQueryParams& EnumTypedefTQP();
/// The tags of one tag kind, then the typedefs of such tags.
const KvQueryParams& StructTypesAndTypedefTQP();
const KvQueryParams& UnionTypesAndTypedefTQP();
const KvQueryParams& EnumTypesAndTypedefTQP();

// Predicates for queries. "Marked as a template" means the entity's own `isTemplate` says so; a value from its
// template does not count. The two-argument forms that compare a tag kind take a pointer to a JbSymbol
// (KvVorl::kv_struct, kv_union or kv_enum) as their datum.
/// A type (a typedef, a tag or a number type) not marked as a template.
bool TypePredicate(const JbEntityPtr& candidate);
/// Its `typedef`, own or from its template, is true, and it is not marked as a template.
bool TypedefPredicate(const JbEntityPtr& candidate);
bool IsTemplatePredicate(const JbEntityPtr& candidate);
/// A type marked as a template.
bool TypeIsTemplatePredicate(const JbEntityPtr& candidate);
/// Something that is not a type, marked as a template.
bool DefinitionIsTemplatePredicate(const JbEntityPtr& candidate);
/// Not marked as a template, and the integer value of the define is above 0.
bool CDefinePosIntPredicate(const JbEntityPtr& candidate);
/// Not marked as a template, and the explicit integer value of the enumerator (KvCEnumerator::GetIntValue) is
/// above 0; an implicit value does not count.
bool CEnumeratorPosIntPredicate(const JbEntityPtr& candidate);
/// A define or an enumerator (of exactly these kinds) as the two predicates above; false for any other kind.
bool DimensionsPredicate(const JbEntityPtr& candidate);
/// A tag of the tag kind `*datum`, not marked as a template.
bool TagTypesPredicate2(const JbEntityPtr& candidate, const void* datum);
/// A typedef whose type chain ends in a tag of the tag kind `*datum`, not marked as a template.
bool TagTypedefPredicate2(const JbEntityPtr& candidate, const void* datum);
/// Either of the two above.
bool TagTypesAndTypedefPredicate2(const JbEntityPtr& candidate, const void* datum);
/// For a tag, or a C base whose type chain ends in a tag: whether `datum` is null or lists the tag's kind (`datum`
/// points to tag-kind symbols ended by the null symbol). False for a C base whose type chain has no end; true
/// for everything else.
bool TypeFilterPredicate(const JbEntityPtr& candidate, const void* datum);

/// Whether an entity of exactly this kind shares the C-language name scope: parameter, online, numberType,
/// cBase, map, axis, cEnumerator and cPointer. Derived kinds do not count.
bool IsTypeOfCScope(JbSymbol candidate);

} // namespace KvVorl
