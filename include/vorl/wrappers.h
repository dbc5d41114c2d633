#pragma once
// Wrappers of one list attribute of an entity. The entity classes hand out such a wrapper instead of a copy of the
// list; the caller reads and changes the list in place through it.

#include "vorl/entity.h"

#include <cstdint>

class KvBase;
class KvCDefine;
class KvCEnumerator;
class KvVal;

/// A wrapper of one attribute of an entity, or of none (then it is invalid and its size is 0). Copies share the
/// attribute.
///
/// The reading getters of the entity classes make read-only wrappers: they may wrap the template's attribute,
/// so whoever wants to change a list asks the entity for its writable wrapper, which always wraps the entity's
/// own attribute (where the entity had only its template's, a copy of that one). A read-only wrapper over the
/// entity's own list writes like any other; one over the template's list refuses every write with JbException
/// (76/1010), before anything changes, so that no entity made from the template changes with it.
///
/// Positions count from 0. Every operation but IsValid raises JbNullPointerException on an invalid wrapper where
/// it needs the attribute, and JbDeletedObjectException once the attribute's entity is removed.
class KvAttributeBase {
public:
    KvAttributeBase() = default;
    /// Read-only.
    explicit KvAttributeBase(const JbConstAttributePtr& attribute);
    /// Read-only; writes are refused unless the list is the entity's own.
    explicit KvAttributeBase(const KvListView& view);
    /// Writable, with or without the flag, which changes nothing.
    explicit KvAttributeBase(const JbAttributePtr& attribute) : attribute_(attribute) {}
    KvAttributeBase(const JbAttributePtr& attribute, bool) : attribute_(attribute) {}

    const JbAttributePtr& GetAttributePtr() const { return attribute_; }
    JbConstAttributePtr GetConstAttributePtr() const { return attribute_; }
    bool IsValid() const { return !attribute_.IsNull(); }
    /// Whether a reading getter made the wrapper.
    bool IsReadOnly() const { return readOnly_; }

    /// The number of values; 0 without attribute.
    std::uint32_t Size() const { return attribute_ ? Held().Size() : 0; }
    /// Removes the value at `pos`; nothing beyond the end.
    void Remove(std::uint32_t pos);
    void RemoveAll();
    /// Removes the first reference to `entity`; false when there is none, or the handle is empty or removed.
    bool Remove(const KvEntity& entity);
    /// Moves the value at `from` so that it stands at `to` (kvAppend: the last position); the values between
    /// shift by one. Nothing without attribute, or when either position is beyond the end.
    void Move(std::uint32_t from, std::uint32_t to);
    /// Keeps the changes of this attribute where its entity records changes for undo.
    void CommitAttribute();

protected:
    /// The attribute, checked to be there and its entity not removed.
    const JbAttribute& Held() const;
    /// As Held, for a write: raises JbException (76/1010) when the wrapper is over its template's list.
    JbAttribute& Writable() const;
    /// `inner`, a wrapper of an attribute inside an element of this list, made to refuse writes as this one does.
    template <class W> W Inner(W inner) const {
        static_cast<KvAttributeBase&>(inner).foreign_ = foreign_;
        return inner;
    }
    /// The element entity at `pos` (referenced or embedded); empty beyond the end or without attribute.
    KvRoot _GetConstEntity(std::uint32_t pos) const;
    /// The element entity at `pos`; at or beyond the end one new embedded entity of `kind` is appended instead.
    KvRoot _GetEntity(JbSymbol kind, std::uint32_t pos);

    // The steps that the typed wrappers share.
    /// The element entity at `pos`; null beyond the end or where the value is no entity.
    JbEntityPtr ElementAt(std::uint32_t pos) const { return Held().GetEntity(pos); }
    /// The element entity at `pos`, to read; raises JbNullPointerException where there is none.
    JbEntity& Element(std::uint32_t pos) const;
    /// As Element, to write into the element.
    JbEntity& WritableElement(std::uint32_t pos) const;
    /// Whether the element at `pos` is of exactly this kind.
    bool ElementIs(JbSymbol kind, std::uint32_t pos) const { return Element(pos).Kind() == kind; }
    /// A reference to `target` in place of the value at `pos`, or inserted before it.
    void PutReference(const KvRoot& target, std::uint32_t pos, bool insert);
    /// A new embedded entity of `kind` in place of the value at `pos`, or inserted before it.
    JbEntityPtr PutEmbedded(JbSymbol kind, std::uint32_t pos, bool insert);
    /// The `value` at position 0 of the embedded integer at `pos`; 0 where the element holds none.
    std::int32_t IntegerAt(std::uint32_t pos) const;
    /// A new embedded integer holding `value`, in place of the value at `pos` or inserted before it.
    void PutInteger(std::int32_t value, std::uint32_t pos, bool insert);

private:
    JbAttributePtr attribute_;
    bool readOnly_ = false;
    bool foreign_ = false;
};

/// A list of references to entities of class T.
template <class T> class KvAttributeArray : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The entity referred to at `pos`, without kind check; empty beyond the end.
    T Get(std::uint32_t pos) const { return T(ElementAt(pos), true); }
    /// The entity referred to whose key is {type, name}, without kind check; empty when none is.
    T Get(JbSymbol type, JbSymbol name) const { return T(JbEntityPtr(Held().Entity({type, name})), true); }
    /// Inserts a reference to `entity` before `pos` (kvAppend appends).
    void Add(const T& entity, std::uint32_t pos = kvAppend) { PutReference(entity, pos, true); }
};

/// A list of embedded entities of class T. The element kind is the kind that Add creates; a list made without
/// one creates nothing.
template <class T> class KvAttributeArrayEmbedded : public KvAttributeBase {
public:
    KvAttributeArrayEmbedded() = default;
    /// Read-only.
    KvAttributeArrayEmbedded(const JbConstAttributePtr& attribute, JbSymbol kind)
        : KvAttributeBase(attribute), kind_(kind) {}
    /// Read-only; writes are refused unless the list is the entity's own.
    KvAttributeArrayEmbedded(const KvListView& view, JbSymbol kind) : KvAttributeBase(view), kind_(kind) {}
    KvAttributeArrayEmbedded(const JbAttributePtr& attribute, JbSymbol kind)
        : KvAttributeBase(attribute), kind_(kind) {}

    /// The element at `pos`, without kind check; empty beyond the end.
    T Get(std::uint32_t pos) const { return T(ElementAt(pos), true); }
    /// As the const form; empty for a list without element kind.
    T Get(std::uint32_t pos) { return kind_ ? T(ElementAt(pos), true) : T(); }
    /// A new element inserted before `pos` (kvAppend appends); empty, and nothing changes, for a list without
    /// element kind.
    T Add(std::uint32_t pos = kvAppend) { return kind_ ? T(PutEmbedded(kind_, pos, true), true) : T(); }

private:
    JbSymbol kind_;
};

/// A place below an instance, the `memberPath` of a path value: for each array level one embedded integer per
/// index, for each member a reference to the member's definition. Empty (or invalid) for the instance itself.
/// The element operations need an element at the position.
class KvMemberPath : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// Whether the element is an array index.
    bool IsInteger(std::uint32_t pos) const { return ElementIs(KvVorl::integer, pos); }
    /// Whether the element refers to a member (a kind derived from `base`).
    bool IsBase(std::uint32_t pos) const { return Element(pos).IsKindOf(KvVorl::base); }
    KvRoot Get(std::uint32_t pos) const { return KvRoot(ElementAt(pos), true); }
    /// The member, without kind check.
    KvBase GetBase(std::uint32_t pos) const;
    /// The array index; 0 where the element is none.
    std::int32_t GetInteger(std::uint32_t pos) const { return IntegerAt(pos); }
    void SetBase(const KvBase& member, std::uint32_t pos);
    void AddBase(const KvBase& member, std::uint32_t pos = kvAppend);
    void SetInteger(std::int32_t index, std::uint32_t pos) { PutInteger(index, pos, false); }
    void AddInteger(std::int32_t index, std::uint32_t pos = kvAppend) { PutInteger(index, pos, true); }
};

/// The array dimensions of a type or instance, the first element the first dimension. A dimension is an
/// embedded integer, or a reference to a define or an enumerator that gives the size. The element operations
/// need an element at the position.
class KvBaseArraySize : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    bool IsInteger(std::uint32_t pos) const { return ElementIs(KvVorl::integer, pos); }
    bool IsCDefine(std::uint32_t pos) const { return ElementIs(KvVorl::cDefine, pos); }
    bool IsCEnumerator(std::uint32_t pos) const { return ElementIs(KvVorl::cEnumerator, pos); }
    /// The size stored in an integer element; 0 where the element is none.
    std::int32_t GetInteger(std::uint32_t pos) const { return IntegerAt(pos); }
    KvRoot Get(std::uint32_t pos) const { return KvRoot(ElementAt(pos), true); }
    /// The element as a define or an enumerator, without kind check.
    KvCDefine GetCDefine(std::uint32_t pos) const;
    KvCEnumerator GetCEnumerator(std::uint32_t pos) const;
    void SetInteger(std::int32_t size, std::uint32_t pos) { PutInteger(size, pos, false); }
    void AddInteger(std::int32_t size, std::uint32_t pos = kvAppend) { PutInteger(size, pos, true); }
    void SetCDefine(const KvCDefine& define, std::uint32_t pos);
    void AddCDefine(const KvCDefine& define, std::uint32_t pos = kvAppend);
    void SetCEnumerator(const KvCEnumerator& enumerator, std::uint32_t pos);
    void AddCEnumerator(const KvCEnumerator& enumerator, std::uint32_t pos = kvAppend);

    // Evaluated sizes
    /// The size of dimension `pos`: the integer, or the value of the define or enumerator (a define's real
    /// value truncated toward zero). 0, with no message, without wrapper or beyond the last dimension. An element
    /// that gives no integer (2056, then 0) or a size below 1 (2055) is reported on the entity that owns the
    /// list, and the size is answered all the same. `isSigned`, when given, says whether the value is signed.
    std::int32_t GetSemInteger(std::uint32_t pos, bool* isSigned = nullptr) const;
};

/// A list of members: the compound or calibration members of a type or instance, or the members of a tag.
/// The element operations need an element at the position.
class KvBaseMembers : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The member at `pos`, without kind check.
    KvBase GetBase(std::uint32_t pos) const;
    /// The member whose key is {kind, name}, without kind check; false (`member` unchanged) when there is none.
    bool GetBase(KvBase& member, JbSymbol kind, JbSymbol name) const;
    /// The first member, in list order, with the instance name `name`, without kind check; false (`member`
    /// unchanged) when there is none. A member of a kind that no member list should hold is reported as an
    /// internal fault and answered all the same.
    bool GetBase(KvBase& member, JbSymbol name) const;
    void SetBase(const KvBase& member, std::uint32_t pos);
    void AddBase(const KvBase& member, std::uint32_t pos = kvAppend);
};

/// The initial values of a C type or instance: embedded value entities (of a kind derived from `val`), or
/// references to enumerators and defines. The element operations need an element at the position.
class KvBaseValue : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// Whether the element is a value entity, of any kind derived from `val`.
    bool IsValue(std::uint32_t pos) const { return Element(pos).IsKindOf(KvVorl::val); }
    bool IsCEnumerator(std::uint32_t pos) const { return ElementIs(KvVorl::cEnumerator, pos); }
    bool IsCDefine(std::uint32_t pos) const { return ElementIs(KvVorl::cDefine, pos); }
    /// The kind of the element at `pos` (of the value entity, or of the enumerator or define referred to);
    /// false, `kind` unchanged, beyond the end.
    bool GetTypeOfValue(JbSymbol& kind, std::uint32_t pos) const;
    // The element in a handle of each class, without kind check.
    KvRoot Get(std::uint32_t pos) const { return KvRoot(ElementAt(pos), true); }
    KvVal GetVal(std::uint32_t pos) const;
    KvCEnumerator GetCEnumerator(std::uint32_t pos) const;
    KvCDefine GetCDefine(std::uint32_t pos) const;
    /// A new, empty value entity of `kind` in place of the element at `pos` (at the end: appended).
    KvVal SetVal(JbSymbol kind, std::uint32_t pos);
    /// A new, empty value entity of `kind` inserted before `pos` (kvAppend appends).
    KvVal AddVal(JbSymbol kind, std::uint32_t pos = kvAppend);
    void SetCEnumerator(const KvCEnumerator& enumerator, std::uint32_t pos);
    void AddCEnumerator(const KvCEnumerator& enumerator, std::uint32_t pos = kvAppend);
    void SetCDefine(const KvCDefine& define, std::uint32_t pos);
    void AddCDefine(const KvCDefine& define, std::uint32_t pos = kvAppend);
};

/// The number table of a conversion: rows of an internal and a physical value.
class KvIntRealTable : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// Writes both values of the row at `pos`, which must exist.
    void Set(double internal, double physical, std::uint32_t pos);
    /// A new row inserted before `pos` (kvAppend appends).
    void Add(double internal, double physical, std::uint32_t pos = kvAppend);
    /// Both values of the row at `pos`; false when there is no such row or it lacks one of them (each value
    /// that is there is still written).
    bool Get(double& internal, double& physical, std::uint32_t pos) const;
};

/// A list of path values: each element an embedded path that refers to a type or instance and names a part of
/// it by its member path.
class KvPathArray : public KvAttributeBase {
public:
    using KvAttributeBase::KvAttributeBase;

    /// The entity that path `pos` refers to, without kind check. Raises JbNullPointerException when there is no
    /// path at `pos` or it refers to none.
    KvBase GetBase(std::uint32_t pos) const;
    /// The member path of path `pos`, read-only; invalid when it has none. Raises JbNullPointerException when
    /// there is no path at `pos`.
    KvMemberPath GetMemberPath(std::uint32_t pos) const;
    /// The entity (checked to be a base unless it is removed) into `base`, and the member path, of path `pos`,
    /// which must exist. When the path refers to nothing, `base` stays and the member path answered is empty.
    KvMemberPath GetBaseAndMemberPath(KvBase& base, std::uint32_t pos) const;
    /// The first path, in list order, that refers to the entity {type, name}, without kind check; false (and
    /// `base` unchanged) when none does.
    bool GetBase(KvBase& base, JbSymbol type, JbSymbol name) const;
    bool GetBaseAndMemberPath(KvBase& base, KvMemberPath& path, JbSymbol type, JbSymbol name) const;
    /// Makes path `pos`, which must exist, refer to `base` (an empty one: to nothing); its member path stays.
    void SetBase(const KvBase& base, std::uint32_t pos);
    /// As SetBase; answers the member path of the path, writable and as it was.
    KvMemberPath SetBaseAndMemberPath(const KvBase& base, std::uint32_t pos);
    /// Inserts a new path to `base` before `pos` (kvAppend appends); an empty `base` leaves it referring to nothing.
    void AddBase(const KvBase& base, std::uint32_t pos = kvAppend);
    /// As AddBase; answers the new path's member path, writable and empty, for the caller to fill.
    KvMemberPath AddBaseAndMemberPath(const KvBase& base, std::uint32_t pos = kvAppend);

private:
    /// The position of the first path to {type, name}; kvAppend when there is none.
    std::uint32_t Find(JbSymbol type, JbSymbol name) const;
    /// The path at `pos`, which must be there (else JbNullPointerException).
    const JbEntity& PathAt(std::uint32_t pos) const;
    JbEntity& WritablePathAt(std::uint32_t pos);
};
