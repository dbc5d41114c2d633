#pragma once
// Entities and their attributes: the content of a project database.
//
// An entity has a kind, a name, attributes, children and perhaps a template. Children are found by their key
// {kind, name}, which is unique among siblings. An embedded entity is a value of one attribute: it has a parent
// (the entity that holds the attribute) but is not among that parent's children, and its name is null.
//
// Reading never writes: ConstAttribute and every getter leave the database as it is. Attribute(name) creates
// the own attribute on request, which then hides the template's.
//
// A name that is referred to but not defined is a placeholder: Entity(key) does not find it, AddEntity
// defines it in place so that its referrers have their target. A removed entity keeps its kind, name and parent
// for as long as anything refers to it; any other use of it raises JbDeletedObjectException.

#include "kestrin/exception.h"
#include "ormlib/refcount.h"
#include "ormlib/schema.h"
#include "ormlib/symbol.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class JbEntity;
class JbTreeEntity;
class JbAttribute;
class JbEntityManager;
class JbUnit;
struct JbRefLink;
struct JbAttributeBlock;
struct JbChildren;
struct JbEntityExtra;
struct JbUndoRecord;
struct JbSaveTransaction;
class JbProjectDescription;
namespace ormlib {
void FreeLink(JbRefLink* link);

/// The changes made on this thread to any database so far. Every change marks its entity's unit dirty, which
/// counts it, so what a caller read may be kept for as long as the count stands still.
inline thread_local std::uint64_t changes = 0;
inline std::uint64_t ChangeCount() { return changes; }
} // namespace ormlib

using JbEntityPtr = JbRefCountPtr<JbEntity>;
using JbConstEntityPtr = JbRefCountPtr<const JbEntity>;

/// The module number of the entity database's messages and exceptions.
constexpr int jbOrmModule = 80;

/// Use of an entity that was removed.
class JbDeletedObjectException : public JbException {
public:
    using JbException::JbException;
};
/// Use of a pointer that holds nothing.
class JbNullPointerException : public JbException {
public:
    using JbException::JbException;
};

[[noreturn]] void ThrowAccessedDeletedObjectException(const JbEntity* entity);

/// The key of a child: unique among the children of one entity.
struct JbEntityKey {
    JbSymbol kind;
    JbSymbol name;
    friend bool operator==(const JbEntityKey& a, const JbEntityKey& b) { return a.kind == b.kind && a.name == b.name; }
    friend bool operator!=(const JbEntityKey& a, const JbEntityKey& b) { return !(a == b); }
};

/// One value of an attribute.
struct JbValue {
    enum Type : std::uint8_t { none, integer, real, text, reference, embedded };
    union {
        std::int32_t integer_;
        double real_;
        struct JbText* text_;
        JbRefLink* link_;
        JbEntity* embedded_;
    };
    Type type = none;
};

/// A pointer to an attribute. It keeps the attribute's entity alive; the attribute itself lives as long as
/// its entity.
template <class A> class JbAttributePtrT {
public:
    JbAttributePtrT() = default;
    JbAttributePtrT(A* attribute);
    template <class B, class = decltype(static_cast<A*>(std::declval<B*>()))>
    JbAttributePtrT(const JbAttributePtrT<B>& o) : owner_(o.Owner()), attribute_(o.get()) {}

    A* get() const { return attribute_; }
    A* operator->() const {
        if (!attribute_)
            JbRefCountPtrBase::PtrIsNull();
        return attribute_;
    }
    A& operator*() const { return *operator->(); }
    bool IsNull() const { return attribute_ == nullptr; }
    explicit operator bool() const { return attribute_ != nullptr; }
    const JbConstEntityPtr& Owner() const { return owner_; }
    friend bool operator==(const JbAttributePtrT& a, const JbAttributePtrT& b) { return a.attribute_ == b.attribute_; }

private:
    JbConstEntityPtr owner_;
    A* attribute_ = nullptr;
};

using JbAttributePtr = JbAttributePtrT<JbAttribute>;
using JbConstAttributePtr = JbAttributePtrT<const JbAttribute>;

/// The values of one attribute of one entity. Positions count from 0; `append` (all bits set, as -1) appends.
/// Setting at the end of the list adds; inserting beyond the end appends. Reading a position beyond the end,
/// or a value of another type, answers false. Writing a value of a type the schema does not allow raises
/// JbSchemaException.
class JbAttribute {
public:
    static constexpr std::uint32_t append = 0xFFFFFFFFu;

    JbAttribute& operator=(const JbAttribute&) = delete;
    // Entities, attributes and links come from a pool of blocks: a project holds them by the hundred thousand.
    // An attribute made by new takes a block of one.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    JbSymbol Name() const;
    const JbMetaAttribute* Meta() const { return meta_; }
    /// The entity that holds the attribute.
    JbEntity* Parent() const;
    std::uint32_t Size() const { return size_; }
    /// Whether the attribute was taken away from its entity.
    bool IsDetached() const { return detached_; }
    bool Empty() const { return size_ == 0; }
    JbValue::Type TypeAt(std::uint32_t pos) const {
        return pos >= size_ ? JbValue::none : grade_ == 0 ? static_cast<JbValue::Type>(type_) : data_[pos].type;
    }
    bool IsEmbedded(std::uint32_t pos) const { return TypeAt(pos) == JbValue::embedded; }

    bool GetLong(std::uint32_t pos, std::int32_t& value) const;
    bool GetDouble(std::uint32_t pos, double& value) const;
    bool GetString(std::uint32_t pos, std::string& value) const;
    /// The text at `pos` without copying; empty when there is none.
    std::string_view StringAt(std::uint32_t pos) const;
    /// The referenced or embedded entity at `pos`; null when the value is neither.
    JbEntity* EntityAt(std::uint32_t pos) const;
    JbEntityPtr GetEntity(std::uint32_t pos) const { return EntityAt(pos); }
    /// The first referenced or embedded entity with this key (embedded entities have a null name).
    JbEntity* Entity(const JbEntityKey& key) const;
    /// The position of the first value that refers to or embeds `entity`; `append` when none does.
    std::uint32_t Find(const JbEntity* entity) const;

    void SetLong(std::uint32_t pos, std::int32_t value);
    void SetDouble(std::uint32_t pos, double value);
    void SetString(std::uint32_t pos, std::string_view value);
    void SetEntity(std::uint32_t pos, JbEntity* target);
    void AddLong(std::uint32_t pos, std::int32_t value);
    void AddDouble(std::uint32_t pos, double value);
    void AddString(std::uint32_t pos, std::string_view value);
    void AddEntity(std::uint32_t pos, JbEntity* target);
    /// A new embedded entity of `key.kind` (the name must be null) in place of the value at `pos`, or added.
    JbEntityPtr SetEmbedded(std::uint32_t pos, const JbEntityKey& key);
    JbEntityPtr AddEmbedded(std::uint32_t pos, const JbEntityKey& key);

    /// Removes the value at `pos`; false beyond the end.
    bool Remove(std::uint32_t pos);
    /// Removes the first value that refers to or embeds an entity with this key; false when none does.
    bool RemoveEntity(const JbEntityKey& key);
    void RemoveAll();
    /// Moves the value at `source` to `target`, shifting those between. False when either is beyond the end.
    bool Move(std::uint32_t target, std::uint32_t source);
    /// Puts the values in a new order at once: the value at position `order[k]` comes to stand at k. False, with
    /// nothing changed, unless `order` names every position exactly once.
    bool Reorder(const std::vector<std::uint32_t>& order);

    /// Whether the number of values lies within the schema's counts and every value has an allowed type.
    bool SchemaConsistency() const;
    /// Appends the attribute's line (or list) in the unit-file form, indented by `indent` blanks.
    void Write2TOFA(std::string& out, std::uint32_t indent = 0) const;

private:
    friend class JbEntity;
    friend class JbEntityManager;
    friend struct JbUndoRecord;
    friend class JbTextReader;
    friend class JbTextWriter;
    /// An attribute made on its own, by new: it lies in a block of one, which names `owner`, until its entity
    /// takes it over.
    JbAttribute(const JbMetaAttribute* meta, JbEntity* owner);
    /// An attribute at `slot` of its entity's block.
    JbAttribute(const JbMetaAttribute* meta, std::uint16_t slot) : meta_(meta), data_(nullptr) { PlaceAt(slot); }
    // Only RelocateTo copies an attribute, and the copy then takes its values over.
    JbAttribute(const JbAttribute&) = default;
    ~JbAttribute();

    static constexpr std::uint32_t maxCapacity = (1u << 27) - 1;
    /// The room for values at each grade of a list's growth: one value held inline, then 4, 8 and half as many
    /// again at each step, up to the largest list.
    static constexpr std::uint32_t grades = 45;
    static const std::array<std::uint32_t, grades> capacities;
    /// Lists of this many values and more find an entity by key through an index.
    static constexpr std::uint32_t indexFrom = 32;
    /// The lowest grade with room for `indexFrom` values: the memory of a list of this grade and above holds
    /// an index pointer before the values.
    static constexpr std::uint32_t indexGrade = 6;
    std::uint32_t Capacity() const { return capacities[grade_]; }
    /// The block the attribute lies in, and the slot it takes there.
    const JbAttributeBlock* Home() const;
    void PlaceAt(std::uint16_t slot);
    /// The value at `pos`, which lies below the size.
    JbValue At(std::uint32_t pos) const {
        if (grade_ != 0)
            return data_[pos];
        JbValue v;
        std::memcpy(static_cast<void*>(&v), inline_, sizeof inline_);
        v.type = static_cast<JbValue::Type>(type_);
        return v;
    }
    /// Stores `value` at `pos`, which lies below the capacity.
    void Put(std::uint32_t pos, JbValue value) {
        if (grade_ != 0) {
            data_[pos] = value;
            return;
        }
        std::memcpy(inline_, static_cast<const void*>(&value), sizeof inline_);
        type_ = value.type & 7u;
    }
    void Reserve(std::uint32_t capacity) {
        if (capacity > Capacity())
            Grow(capacity);
    }
    void Grow(std::uint32_t capacity);
    void Store(std::uint32_t pos, bool insert, JbValue value);
    template <class Make> void PutScalar(std::uint32_t pos, bool insert, JbValue::Type type, Make make);
    void ReleaseValue(JbValue& value);
    void ReleaseAll();
    JbValue MakeReference(JbEntity* target, bool removedTargetAllowed = false);
    JbEntityPtr MakeEmbedded(std::uint32_t pos, bool insert, const JbEntityKey& key);
    // Without the checks of the two above: for callers that know the target or kind fits.
    JbValue Link(JbEntity* target);
    /// As Link, but the target is told of the reference later, by LinkLater's caller handing `pending` to
    /// JbEntity::LinkReferences in the order the links were made.
    JbValue LinkLater(JbEntity* target, std::vector<JbRefLink*>& pending);
    static JbValue ReferenceTo(JbRefLink* link) {
        JbValue v;
        v.type = JbValue::reference;
        v.link_ = link;
        return v;
    }
    JbValue NewEmbedded(const JbMetaEntity* kind);
    /// Appends a value read from a file, after Reserve made room: the entity is new, so nothing is recorded
    /// for undo, and its unit is clean once read.
    void AppendLoaded(JbValue value) {
        // The grade is read before the value is stored: read back just after a store to the same word, it would
        // wait for every store before it, the target's reference list among them.
        const bool indexed = grade_ >= indexGrade;
        Put(size_++, value);
        if (indexed && value.type == JbValue::reference)
            IndexLoaded(value);
    }
    void IndexLoaded(JbValue value);
    void Require(JbValue::Type type, const JbMetaEntity* kind = nullptr) const;
    void WillChange();
    /// The memory of the values: for long lists, the index pointer lies before the first value.
    JbValue* ValueMemory() const { return data_ - (grade_ >= indexGrade ? 1 : 0); }
    struct JbKeyIndex* Index() const;
    void SetIndex(struct JbKeyIndex* index);
    void DropIndex();
    /// Moves the attribute into the next free slot of `block`: its values now name that slot as their holder.
    void RelocateTo(JbAttributeBlock& block);

    const JbMetaAttribute* meta_;
    // A single value lies in the attribute itself, its type in `type_`; more lie in an array of their own. A
    // project holds more attributes than anything else, so an attribute takes 24 bytes: it finds its entity
    // through its block, and the room of a list is one of a few grades.
    union {
        JbValue* data_;
        unsigned char inline_[sizeof(double)];
    };
    std::uint32_t size_ = 0;
    std::uint32_t home_ : 22;                // how many bytes before it its block begins
    std::uint32_t grade_ : 6 = 0;            // of its room for values; 0 while a single value lies inline
    std::uint32_t type_ : 3 = JbValue::none; // of the value held inline
    std::uint32_t detached_ : 1 = 0;         // taken away from its entity
};

/// The own attributes of an entity lie side by side in blocks: one made to measure for those read from a file,
/// more as attributes are added. An attribute never moves, and one taken away stays in its place, detached, as
/// long as its entity lives, so that pointers to it stay valid and undo can bring it back.
struct JbAttributeBlock {
    JbEntity* owner; // the entity whose attributes these are
    JbAttributeBlock* next;
    std::uint16_t used, capacity;
    std::uint16_t live; // in an entity's first block: how many of its attributes are not taken away
    JbAttribute* Slots() { return reinterpret_cast<JbAttribute*>(this + 1); }
    const JbAttribute* Slots() const { return reinterpret_cast<const JbAttribute*>(this + 1); }
};

inline const JbAttributeBlock* JbAttribute::Home() const {
    return reinterpret_cast<const JbAttributeBlock*>(reinterpret_cast<const char*>(this) - home_);
}
inline void JbAttribute::PlaceAt(std::uint16_t slot) {
    home_ = (sizeof(JbAttributeBlock) + sizeof(JbAttribute) * slot) & ((1u << 22) - 1);
}
inline JbEntity* JbAttribute::Parent() const { return Home()->owner; }

/// An entity of the database.
class JbEntity {
public:
    /// Flag bits.
    static constexpr std::uint32_t flagDeleted = 1u << 0;
    static constexpr std::uint32_t flagGlobal = 1u << 2; // a child of the database root
    static constexpr std::uint32_t flagEmbedded = 1u << 3;
    static constexpr std::uint32_t flagMarked = 1u << 4; // free for callers' walks
    static constexpr std::uint32_t flagUndefined = 1u << 6;
    /// The deepest nesting of children and embedded entities; the text files are bounded alike.
    static constexpr std::uint32_t maxDepth = 64;

    JbEntity(const JbEntity&) = delete;
    JbEntity& operator=(const JbEntity&) = delete;
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

    void AddRef() const { ++refs_; }
    void Release() const {
        if (--refs_ == 0)
            Free();
    }
    /// The number of pointers that share the entity now, the database's own among them.
    std::uint32_t ShareCount() const { return refs_; }

    // What stays readable of a removed entity.
    JbSymbol Kind() const;
    const JbMetaEntity* Meta() const { return meta_; }
    JbSymbol Name() const;
    JbEntityKey Key() const { return {Kind(), Name()}; }
    std::uint32_t Flags() const { return flags_; }
    void SetFlags(std::uint32_t set, std::uint32_t clear) { flags_ = (flags_ | set) & ~clear; }
    bool IsDeleted() const { return flags_ & flagDeleted; }
    bool IsUndefined() const { return flags_ & flagUndefined; }
    bool IsEmbedded() const { return flags_ & flagEmbedded; }
    /// The entity that contains this one, or holds it when it is embedded; null for the root.
    JbEntity* Parent() const { return parent_; }
    /// The attribute that holds an embedded entity; null otherwise.
    JbAttribute* AttributeParent() const { return IsEmbedded() ? holder_ : nullptr; }
    /// The database, found through the parents; null once it is gone.
    JbEntityManager* GetManager() const;
    /// The name as messages show it: quoted with "'" unless it is a plain C identifier or number.
    std::string RepInstanceName() const;
    // Every entity has its kind from its making on.
    bool IsKindOf(JbSymbol kind) const { return meta_->IsKindOf(kind); } // NOLINT(clang-analyzer-core.CallAndMessage)

    // Attributes.
    /// The own attribute, else the template's (along the template chain); null when none has it.
    JbConstAttributePtr ConstAttribute(JbSymbol name) const { return SeenAttribute(name); }
    JbConstAttributePtr ConstOwnAttribute(JbSymbol name) const;
    /// As ConstAttribute, without holding the entity: for a caller that is done with the attribute before anything
    /// changes the database.
    const JbAttribute* SeenAttribute(JbSymbol name) const {
        CheckAlive();
        if (const JbAttribute* a = FindOwn(name))
            return a;
        return base_ ? base_->InheritedAttribute(name) : nullptr;
    }
    /// The own attribute, created empty when `create` is true and it is missing. Raises JbSchemaException when
    /// the kind has no such attribute.
    JbAttributePtr Attribute(JbSymbol name, bool create = true);
    /// Makes the own attribute of the same name a copy of `source` (of this or another entity of the same
    /// database): its values, with embedded entities copied deeply. Raises JbSchemaException when the kind has
    /// no such attribute.
    JbAttributePtr CopyAttribute(const JbAttribute& source);
    /// Takes the own attribute away, so that the template's shows again. False when there was none.
    bool RemoveAttribute(JbSymbol name);
    /// The own attributes, in the order in which they were added.
    class AttributeIterator;
    AttributeIterator AttributeBegin() const;
    AttributeIterator AttributeEnd() const;
    std::uint32_t AttributeCount() const;

    // Children.
    class EntityIterator;
    class EntityOrderedIterator;
    class ReferenceIterator;
    /// The defined child with this key; null when there is none (placeholders are not found).
    JbEntityPtr Entity(const JbEntityKey& key) const;
    /// The child with this key, defined or not.
    JbEntityPtr AnyEntity(const JbEntityKey& key) const;
    /// Defines the child with this key: a new one, or the placeholder of that key. Null when a defined child
    /// has the key, the kind is unknown, or this entity is embedded. Raises JbSchemaException beyond the nesting
    /// bound.
    JbEntityPtr AddEntity(const JbEntityKey& key);
    /// Removes the child with this key, placeholder or not. False when there is none.
    bool RemoveEntity(const JbEntityKey& key);
    /// The number of children, placeholders included.
    std::uint32_t EntitySize() const;
    /// Children grouped by kind in schema order; within a kind, in the order they were added.
    EntityIterator EntityBegin() const;
    /// The first child of exactly this kind.
    EntityIterator EntityBegin(JbSymbol kind) const;
    /// The first child whose kind is `kind` or derives from it.
    EntityIterator FirstInstanceDerivedFrom(JbSymbol kind) const;
    EntityIterator EntityEnd() const;
    /// Children in the order they were added (for loaded entities: the order of the files).
    EntityOrderedIterator EntityOrderedBegin() const;
    EntityOrderedIterator EntityOrderedEnd() const;

    /// Renames the entity; false when a sibling has the new key or the name is null.
    bool Rename(JbSymbol name);
    /// Whether `ancestor` contains this entity (directly or further up; embedded entities count as contained).
    bool HasSuperEntity(const JbEntity* ancestor) const;
    /// The nearest enclosing entity that is not embedded (the entity itself when it is not embedded).
    const JbEntity* Owner() const;
    JbEntity* Owner();
    /// Clears the entity: its attributes, and its children too unless `keepChildren`.
    void InternalRemoveAll(bool keepChildren);

    // The template.
    JbEntity* Base() const { return base_; }
    /// Sets or clears the template. Raises JbSchemaException when it would make the template chain a cycle.
    void Base(JbEntity* base);
    /// Whether an entity outside this one takes it, or an entity inside it, as its template: removed, it would
    /// leave that entity without the values it inherits.
    bool IsTemplateInUse() const;

    // Reverse references.
    bool HasReverseReferences() const;
    /// The number of references to this entity.
    std::uint32_t ReferenceCount() const;
    ReferenceIterator ReferenceBegin() const;
    ReferenceIterator ReferenceEnd() const;

    // Units.
    /// The unit the entity is stored in. Embedded entities answer their owner's.
    JbUnit* DefaultUnit() const;
    JbUnit* MainUnit() const { return DefaultUnit(); }
    /// The unit its changes are written to.
    JbUnit* UpdateUnit() const { return DefaultUnit(); }
    /// Moves the entity into `unit`, and its children too (those in its old unit only unless `all`).
    bool RecursiveSetToUnit(JbUnit* unit, bool all);

    // Undo.
    /// Starts recording this entity's changes (and those of its embedded entities) for Undo or Commit.
    void EnableUndo();
    bool IsUndoEnabled() const;
    /// Restores the state at EnableUndo: values, their order, the name, the template and reverse references.
    void Undo();
    /// Keeps the changes and stops recording.
    void Commit();
    /// Keeps the changes of one attribute; recording goes on for the others.
    void CommitAttribute(JbSymbol name);
    /// Keeps the changes as a deep copy named `name` beside this entity, and restores this entity. References
    /// that stayed inside the entity point into the copy. False when the name is taken; nothing then changes.
    bool CommitAs(JbSymbol name);

    // Text.
    /// Appends the entity in the unit-file form, indented by `indent` blanks.
    void Write2TOFA(std::string& out, std::uint32_t indent = 0) const;
    /// Appends the entity's own block, without its children, in the unit-file form.
    void QuickWrite2TOFA(std::string& out, std::uint32_t indent = 0) const;
    /// The entity's reference path, as unit files write it ("&kind:name/kind:name").
    std::string PathText() const;

    /// Raises JbDeletedObjectException for a removed entity.
    void CheckAlive() const {
        if (flags_ & flagDeleted)
            ThrowAccessedDeletedObjectException(this);
    }

protected:
    JbEntity(const JbMetaEntity* meta, JbEntity* parent);
    // Not virtual, so that an entity carries no table: Release tells an embedded entity from one in the tree,
    // and the database root is never released.
    ~JbEntity();

private:
    /// Deletes the entity that the last pointer let go of; the database root stays.
    void Free() const;
    friend class JbAttribute;
    friend class JbTreeEntity;
    friend class JbEntityManager;
    friend class JbProjectDescription;
    friend void ormlib::FreeLink(JbRefLink* link);
    friend struct JbChildren;
    friend struct JbUndoRecord;
    friend class JbTextReader;
    friend class JbTextWriter;

    /// The entity's place in the tree; null for an embedded entity, which has none.
    JbTreeEntity* Tree();
    const JbTreeEntity* Tree() const;
    JbChildren* Children() const;
    JbRefLink* FirstReference() const;
    JbEntityPtr NewChild(const JbEntityKey& key, bool defined);
    void Detach();
    /// Marks the units that write this entity's path: those of its descendants and, when it was `renamed`,
    /// those of the referrers, and every unit when it or a descendant serves as a template.
    void TouchPathWriters(bool renamed);
    /// Whether this entity or one inside it was ever taken as a template.
    bool ServesAsTemplate() const;
    /// Calls `visit` for every entity of the database that holds `e`, embedded ones included, until it answers
    /// true; answers whether one did.
    template <class Visit> static bool AnyEntity(JbEntity* e, Visit& visit);
    /// After a change of the name: the key indexes of the lists that refer to it, and the units that write it.
    void NameChanged();
    void ClearAttributes();
    void ClearChildren();
    void Touch();
    JbUndoRecord* ActiveUndo();
    JbAttribute* FindOwn(JbSymbol name) const { return FindOwn(meta_->Attribute(name)); }
    /// The own attribute of this entity or of one along its template chain.
    const JbAttribute* InheritedAttribute(JbSymbol name) const;
    /// The own attribute that `meta`, an attribute of the entity's kind, describes; null for a null `meta`.
    JbAttribute* FindOwn(const JbMetaAttribute* meta) const {
        return meta && (ownNames_ & SlotBit(meta)) ? OwnMadeFrom(meta) : nullptr;
    }
    /// The own attribute made from `meta`, among those that the entity has had.
    JbAttribute* OwnMadeFrom(const JbMetaAttribute* meta) const;
    /// The bit that stands for an attribute in `ownNames_`: its slot, which is the same in every kind that has it,
    /// taken modulo 64 in a kind of more attributes.
    static std::uint64_t SlotBit(const JbMetaAttribute* meta) { return std::uint64_t{1} << (meta->Slot() & 63); }
    /// Appends a new own attribute, recording nothing for undo and marking no unit.
    JbAttribute* NewAttribute(const JbMetaAttribute* meta);
    /// The block with room for `count` more attributes at its end, beside the others. A new one has room for
    /// exactly `count` when those are all that come, else room to grow.
    JbAttributeBlock* AttributeRoom(std::size_t count, bool toMeasure);
    /// Appends attributes made for this entity (all of other names than its own), in one allocation.
    void AdoptAttributes(JbAttribute* const* attributes, std::size_t count);
    std::uint32_t Depth() const;
    void LinkReference(JbRefLink* link);
    /// Links each reference into its target's list, in their order.
    static void LinkReferences(const std::vector<JbRefLink*>& links);
    void UnlinkReference(JbRefLink* link);
    void SetMeta(const JbMetaEntity* meta) { meta_ = meta; }
    /// What an entity in the tree keeps beyond the common; made on first use.
    JbEntityExtra& Extra();
    /// The undo record that the entity keeps, when it keeps one: only one in the tree does, for its embedded
    /// entities too.
    JbUndoRecord* UndoRecord() const;

    const JbMetaEntity* meta_;
    JbEntity* parent_;
    // An embedded entity is held by an attribute and lies in its owner's unit; any other lies in a unit of its own.
    union {
        JbAttribute* holder_ = nullptr;
        JbUnit* unit_;
    };
    JbEntity* base_ = nullptr;
    mutable std::uint32_t refs_ = 0;
    std::uint32_t flags_ = 0;
    // A bit for the slot of every own attribute that the entity has had, so that a lookup of one that it lacks
    // answers without reading its attributes. A bit stays set when its attribute goes, and undo restores only
    // attributes whose bits are set.
    std::uint64_t ownNames_ = 0;
    JbAttributeBlock* attributes_ = nullptr;
};

/// An entity with a place in the tree of the database: any but an embedded one, which has no name, no children
/// and no siblings, to which nothing refers, and whose changes its owner records. What those take lies here, so
/// that an embedded entity is smaller.
class JbTreeEntity : public JbEntity {
public:
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

protected:
    JbTreeEntity(const JbMetaEntity* meta, JbSymbol name, JbEntity* parent) : JbEntity(meta, parent), name_(name) {}
    ~JbTreeEntity();

private:
    friend class JbEntity;
    friend class JbEntityManager;
    friend class JbProjectDescription;
    friend struct JbChildren;
    friend struct JbUndoRecord;

    JbSymbol name_;
    JbEntityExtra* extra_ = nullptr;
    JbChildren* children_ = nullptr;
    JbRefLink* firstReference_ = nullptr;
    JbRefLink* lastReference_ = nullptr;
    // Links among the siblings: by kind group, and in stored order.
    JbEntity* groupPrev_ = nullptr;
    JbEntity* groupNext_ = nullptr;
    JbEntity* orderPrev_ = nullptr;
    JbEntity* orderNext_ = nullptr;
};

inline JbTreeEntity* JbEntity::Tree() { return IsEmbedded() ? nullptr : static_cast<JbTreeEntity*>(this); }
inline const JbTreeEntity* JbEntity::Tree() const {
    return IsEmbedded() ? nullptr : static_cast<const JbTreeEntity*>(this);
}
inline JbSymbol JbEntity::Name() const {
    return IsEmbedded() ? JbSymbol() : static_cast<const JbTreeEntity*>(this)->name_;
}
inline JbChildren* JbEntity::Children() const {
    const JbTreeEntity* tree = Tree();
    return tree ? tree->children_ : nullptr;
}
inline JbRefLink* JbEntity::FirstReference() const {
    const JbTreeEntity* tree = Tree();
    return tree ? tree->firstReference_ : nullptr;
}

/// A reference from one attribute value to its target. The target lists them, in the order they were made.
struct JbRefLink {
    JbEntity* target;
    JbRefLink* prev = nullptr;
    JbRefLink* next = nullptr;

    /// State bits: live, saved by an undo record; none while it is dead but still passed by an iterator.
    static constexpr std::uint8_t live = 1, saved = 2;
    JbRefLink(JbEntity* to, JbAttribute* attribute) : target(to), holder_(reinterpret_cast<char*>(attribute)) {}
    /// The attribute that holds the value.
    JbAttribute* Attribute() const { return reinterpret_cast<JbAttribute*>(holder_ - State()); }
    void SetAttribute(JbAttribute* attribute) { holder_ = reinterpret_cast<char*>(attribute) + State(); }
    std::uint8_t State() const {
        return static_cast<std::uint8_t>(reinterpret_cast<std::uintptr_t>(holder_) & stateBits);
    }
    void SetState(std::uint8_t state) { holder_ = holder_ - State() + (state & stateBits); }
    bool Visible() const;
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

private:
    // A link takes 32 bytes: the state lies in the low bits of the attribute's address, which are always clear.
    static constexpr std::uintptr_t stateBits = 3;
    char* holder_; // the attribute's address plus the state, which stays within its first bytes
};

/// A position among the own attributes of an entity.
class JbEntity::AttributeIterator {
public:
    AttributeIterator() = default;
    JbAttribute* operator*() const { return const_cast<JbAttribute*>(block_->Slots() + index_); }
    AttributeIterator& operator++() {
        ++index_;
        SkipDetached();
        return *this;
    }
    friend bool operator==(const AttributeIterator& a, const AttributeIterator& b) {
        return a.block_ == b.block_ && a.index_ == b.index_;
    }
    friend bool operator!=(const AttributeIterator& a, const AttributeIterator& b) { return !(a == b); }

private:
    friend class JbEntity;
    explicit AttributeIterator(const JbAttributeBlock* block) : block_(block) { SkipDetached(); }
    void SkipDetached() {
        for (; block_; block_ = block_->next, index_ = 0)
            for (; index_ < block_->used; ++index_)
                if (!block_->Slots()[index_].IsDetached())
                    return;
    }
    const JbAttributeBlock* block_ = nullptr;
    std::uint32_t index_ = 0;
};

/// A position among the children, grouped by kind.
class JbEntity::EntityIterator {
public:
    EntityIterator() = default;
    JbEntity* operator*() const { return current_.get(); }
    JbEntity* operator->() const { return current_.get(); }
    EntityIterator& operator++();
    friend bool operator==(const EntityIterator& a, const EntityIterator& b) { return a.current_ == b.current_; }
    friend bool operator!=(const EntityIterator& a, const EntityIterator& b) { return a.current_ != b.current_; }

private:
    friend class JbEntity;
    explicit EntityIterator(JbEntity* e) : current_(e) {}
    JbEntityPtr current_;
};

/// A position among the children in stored order.
class JbEntity::EntityOrderedIterator {
public:
    EntityOrderedIterator() = default;
    JbEntity* operator*() const { return current_.get(); }
    JbEntity* operator->() const { return current_.get(); }
    EntityOrderedIterator& operator++();
    friend bool operator==(const EntityOrderedIterator& a, const EntityOrderedIterator& b) {
        return a.current_ == b.current_;
    }
    friend bool operator!=(const EntityOrderedIterator& a, const EntityOrderedIterator& b) {
        return a.current_ != b.current_;
    }

private:
    friend class JbEntity;
    explicit EntityOrderedIterator(JbEntity* e) : current_(e) {}
    JbEntityPtr current_;
};

/// A position in an entity's list of references to it. The entity that holds a reference may be embedded.
/// Removing the reference at the current position does not disturb the walk.
class JbEntity::ReferenceIterator {
public:
    ReferenceIterator();
    ReferenceIterator(const ReferenceIterator& o);
    ReferenceIterator& operator=(const ReferenceIterator& o);
    ~ReferenceIterator();

    /// The entity holding the reference.
    JbEntity* Entity() const;
    /// The attribute holding the reference.
    JbAttribute* Attribute() const;
    const JbAttribute* ConstAttribute() const { return Attribute(); }
    ReferenceIterator& operator++();
    friend bool operator==(const ReferenceIterator& a, const ReferenceIterator& b) { return a.link_ == b.link_; }
    friend bool operator!=(const ReferenceIterator& a, const ReferenceIterator& b) { return a.link_ != b.link_; }

private:
    friend class JbEntity;
    explicit ReferenceIterator(JbRefLink* link);
    void SkipHidden();
    JbRefLink* link_ = nullptr;
};

template <class A>
JbAttributePtrT<A>::JbAttributePtrT(A* attribute)
    : owner_(attribute ? attribute->Parent() : nullptr), attribute_(attribute) {}
