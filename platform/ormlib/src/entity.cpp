/*
 * Holds the entities of a database in memory: their attributes and values, the tables of their
 * children, and the links that lead back from a target to the attributes that refer to it. A write
 * to an attribute checks the value type, lets WillChange save the old state for undo and mark the
 * unit dirty, and then stores the value. Links, embedded entities and children each hold a counted
 * reference, and Detach cuts a removed entity loose while handles may still point to it.
 * Attributes lie in chained blocks, so their addresses stay the same as an entity gains more. A
 * count of live reference iterators is shared by the whole program and delays the deletion of
 * freed links until the last iterator ends.
 */
#include "internal.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

using namespace ormlib;

// ---------------------------------------------------------------------------------------------------------------
// Exceptions

void JbRefCountPtrBase::PtrIsNull() {
    // The class is a template's base so that this one function, and the exception it needs, stay
    // out of the header.
    JbThrow<JbNullPointerException>(jbOrmModule, 1, "access through an empty pointer");
}

// The text is built from the removed entity's own kind and name, which it keeps after Detach. With
// a null pointer the message stops after its opening words.
void ThrowAccessedDeletedObjectException(const JbEntity* entity) {
    std::string text = "access to the removed entity ";
    if (entity)
        text += entity->Kind().Str() + " " + entity->Name().Str();
    JbThrow<JbDeletedObjectException>(jbOrmModule, 2, std::move(text));
}

namespace {

// Does not return, so the checks below use it as a guard with no return of their own behind it.
[[noreturn]] void SchemaViolation(std::string text) { JbThrow<JbSchemaException>(jbOrmModule, 3, std::move(text)); }

const char* ValueKindWord(JbValueKind kind) {
    switch (kind) {
    case jbInteger:
        return "integer";
    case jbReal:
        return "real";
    case jbText:
        return "text";
    case jbReference:
        return "reference";
    }
    // Reached when the number is none of the enumerators, so that an error message can still be
    // formed.
    return "value";
}

// Reference walks in progress. While there is one, freed links are kept, so that a walk standing on one can
// still step on.
std::uint32_t liveReferenceWalks = 0;
// Links already taken out of their target's list but not yet deleted. This vector owns them until
// FlushDeferredLinks runs, when the last reference iterator is destroyed.
std::vector<JbRefLink*> deferredLinks;

void FlushDeferredLinks() {
    for (JbRefLink* link : deferredLinks)
        delete link;
    deferredLinks.clear();
}

} // namespace

namespace ormlib {

// Makes a link that points to its target without the target knowing of it. The caller still has to
// take a reference on the target and to put the link into its list, as Link does at once and
// LinkLater leaves to a later pass.
JbRefLink* NewLink(JbEntity* target, JbAttribute* attribute) {
    auto* link = new JbRefLink(target, attribute);
    link->SetState(JbRefLink::live);
    return link;
}

// Undoes what Link did: out of the target's list, then the link, then the reference on the target.
// The target is read into a local first because the link may be gone by the time it is released.
void FreeLink(JbRefLink* link) {
    JbEntity* target = link->target;
    target->UnlinkReference(link);
    // With no state bit set the link is invisible, so an iterator that still stands on it passes
    // over it.
    link->SetState(0);
    if (liveReferenceWalks > 0)
        deferredLinks.push_back(link);
    else
        delete link;
    // Comes last: this may be the target's final reference, and unlinking needs the target's list.
    target->Release();
}

} // namespace ormlib

// Entities, attributes and reference links come from pools of their size; a class derived from JbEntity
// (the database root) of another size takes general memory.
template <class T> void* PooledNew(std::size_t size) {
    // Compares sizes because operator new is inherited: a derived class without its own arrives
    // here with a larger size, which a slot of the pool could not hold.
    return size == sizeof(T) ? FixedPool<sizeof(T), alignof(T)>::Get() : ::operator new(size);
}

// `size` has to be the one given to PooledNew, as it alone decides whether the memory goes back to
// the pool or to the general heap.
template <class T> void PooledDelete(void* p, std::size_t size) {
    if (size == sizeof(T))
        FixedPool<sizeof(T), alignof(T)>::Put(p);
    else
        ::operator delete(p);
}

// The blocks of attributes: those of a few attributes, as most entities have, come from pools of their size.
namespace {

constexpr std::size_t pooledBlockCapacity = 16;

// One header followed directly by `capacity` attribute slots.
constexpr std::size_t BlockBytes(std::size_t capacity) {
    return sizeof(JbAttributeBlock) + sizeof(JbAttribute) * capacity;
}

template <std::size_t capacity> using BlockPool = FixedPool<BlockBytes(capacity), alignof(JbAttributeBlock)>;

// Builds a table indexed by capacity minus one, so that a capacity known at run time picks a pool
// whose size is fixed at compile time. Entry 0 serves blocks of one attribute, entry 15 blocks of
// sixteen.
template <std::size_t... n> constexpr std::array<void* (*)(), sizeof...(n)> BlockGets(std::index_sequence<n...>) {
    return {&BlockPool<n + 1>::Get...};
}

template <std::size_t... n> constexpr std::array<void (*)(void*), sizeof...(n)> BlockPuts(std::index_sequence<n...>) {
    return {&BlockPool<n + 1>::Put...};
}

constexpr auto blockGets = BlockGets(std::make_index_sequence<pooledBlockCapacity>());
constexpr auto blockPuts = BlockPuts(std::make_index_sequence<pooledBlockCapacity>());

// `capacity` must be at least 1, since it is used minus one as an index: 3 takes blockGets[2],
// while 17 goes to malloc. The header comes back unset, and the caller fills in each of its
// fields.
JbAttributeBlock* GetAttributeBlock(std::size_t capacity) {
    void* block = capacity <= pooledBlockCapacity ? blockGets[capacity - 1]() : std::malloc(BlockBytes(capacity));
    if (!block)
        throw std::bad_alloc();
    return static_cast<JbAttributeBlock*>(block);
}

// The stored capacity tells where the block came from, so it must not change during the block's
// life. Attributes in it are not destroyed here; that has to happen before.
void PutAttributeBlock(JbAttributeBlock* block) {
    if (block->capacity <= pooledBlockCapacity)
        blockPuts[block->capacity - 1](block);
    else
        std::free(block);
}

} // namespace

void* JbEntity::operator new(std::size_t size) { return PooledNew<JbEntity>(size); }
void JbEntity::operator delete(void* p, std::size_t size) { PooledDelete<JbEntity>(p, size); }
void* JbTreeEntity::operator new(std::size_t size) { return PooledNew<JbTreeEntity>(size); }
void JbTreeEntity::operator delete(void* p, std::size_t size) { PooledDelete<JbTreeEntity>(p, size); }

// An attribute made alone still gets a block header in front of it, because it finds its owner
// through that header. The constructor fills in the owner. AdoptAttributes can later take over the
// whole block as it stands.
void* JbAttribute::operator new(std::size_t) {
    JbAttributeBlock* block = GetAttributeBlock(1);
    block->owner = nullptr;
    block->next = nullptr;
    block->used = block->capacity = block->live = 1;
    return block->Slots();
}

// Steps back over the header to the block, which works just for an attribute in slot 0 of a block
// of one. Those that lie in a shared block are destroyed in place by ~JbEntity and do not pass
// through here.
void JbAttribute::operator delete(void* p, std::size_t) { PutAttributeBlock(static_cast<JbAttributeBlock*>(p) - 1); }
void* JbRefLink::operator new(std::size_t size) { return PooledNew<JbRefLink>(size); }
void JbRefLink::operator delete(void* p, std::size_t size) { PooledDelete<JbRefLink>(p, size); }

// Besides the link's own state, looks at where it sits: a removed attribute hides it, and so does
// a dormant embedded entity at any level between the attribute and the entity in the tree. The
// climb stops at the first entity that is not embedded.
bool JbRefLink::Visible() const {
    if (!(State() & live) || Attribute()->IsDetached())
        return false;
    for (const JbEntity* e = Attribute()->Parent(); e && e->IsEmbedded(); e = e->Parent())
        if (e->Flags() & flagDormant)
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Key tables

JbEntity* JbKeyIndex::Find(const JbEntityKey& key) const {
    if (slots.empty())
        return nullptr;
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = Hash()(key) & mask;; i = (i + 1) & mask) {
        const Entry& e = slots[i];
        if (!e.entity)
            return nullptr;
        if (e.key == key)
            return e.entity;
    }
}

// Keeps the table at most half full: 64 slots take 32 entries, and the 33rd doubles them to 128
// first. A key that is already present keeps its first entity, the one a search of the list from
// the front would meet.
void JbKeyIndex::Insert(const JbEntityKey& key, JbEntity* entity) {
    if ((used + 1) * 2 > slots.size()) {
        std::vector<Entry> old;
        old.swap(slots);
        slots.assign(old.empty() ? 64 : old.size() * 2, Entry{{}, nullptr});
        used = 0;
        // These nested calls cannot grow the table again, as it has just doubled.
        for (const Entry& e : old)
            if (e.entity)
                Insert(e.key, e.entity);
    }
    std::size_t mask = slots.size() - 1;
    for (std::size_t i = Hash()(key) & mask;; i = (i + 1) & mask) {
        Entry& e = slots[i];
        if (!e.entity) {
            e = Entry{key, entity};
            ++used;
            return;
        }
        if (e.key == key)
            return;
    }
}

// Compares the stored tags first and reads an entity when its tag matches. Different keys may
// share a tag, so name and kind still have to be compared. A zero tag marks a free slot and ends
// the probe.
JbEntity* JbChildren::Find(const JbEntityKey& key) const {
    if (slots.empty())
        return nullptr;
    std::size_t mask = slots.size() - 1;
    std::uint32_t tag = Tag(HashKey(key.kind, key.name));
    for (std::size_t i = tag & mask; tags[i]; i = (i + 1) & mask) {
        if (tags[i] != tag)
            continue;
        JbEntity* e = slots[i];
        if (Node(e).name_ == key.name && e->Kind() == key.kind)
            return e;
    }
    return nullptr;
}

// `count` is the total number of children to hold, not the number to add. A table may be three
// quarters full: 6 children fit in 8 slots, 7 need 16, and 100 need 256, since 128 slots hold 96.
// The table does not shrink.
void JbChildren::Reserve(std::size_t count) {
    std::size_t slotCount = slots.empty() ? 8 : slots.size();
    while (count * 4 > slotCount * 3)
        slotCount *= 2;
    if (slotCount > slots.size())
        Rehash(slotCount);
}

// Both new arrays are allocated before anything is swapped, so a failed allocation leaves the
// table as it was. After the swaps the two locals hold the previous contents. The stored tags give
// each child its new home without hashing its key again.
void JbChildren::Rehash(std::size_t slotCount) {
    std::vector<JbEntity*> oldSlots(slotCount, nullptr);
    std::vector<std::uint32_t> oldTags(oldSlots.size(), 0);
    oldSlots.swap(slots);
    oldTags.swap(tags);
    for (std::size_t i = 0; i < oldSlots.size(); ++i)
        if (oldTags[i])
            Place(oldSlots[i], oldTags[i]);
}

// Neither looks for a duplicate nor counts the child, and relies on a free slot: in a full table
// the search would not end.
void JbChildren::Place(JbEntity* child, std::uint32_t tag) {
    std::size_t mask = slots.size() - 1;
    std::size_t i = tag & mask;
    while (tags[i])
        i = (i + 1) & mask;
    slots[i] = child;
    tags[i] = tag;
}

// Enters the child in the hash table alone; its place in the group and in the stored order comes
// from Link. The caller makes sure that the key is not taken. With 8 slots the seventh child makes
// the table grow.
void JbChildren::Insert(JbEntity* child) {
    if ((used + 1) * 4 > slots.size() * 3)
        Grow();
    Place(child, Tag(HashKey(child->Kind(), child->Name())));
    ++used;
}

// Finds the slot through the child's present kind and name, so it must run before a name changes.
// Slots are compared by address, and a child that is not in the table changes nothing.
void JbChildren::Erase(JbEntity* child) {
    if (slots.empty())
        return;
    std::size_t mask = slots.size() - 1;
    std::size_t i = Tag(HashKey(child->Kind(), child->Name())) & mask;
    while (tags[i] && slots[i] != child)
        i = (i + 1) & mask;
    if (!tags[i])
        return;
    slots[i] = nullptr;
    tags[i] = 0;
    --used;
    // Shift back the entries of the run behind, so that lookups need no tombstones.
    for (std::size_t j = (i + 1) & mask; tags[j]; j = (j + 1) & mask) {
        std::size_t home = tags[j] & mask;
        // True when the entry's home lies cyclically after the hole at i and up to j, so that a
        // probe still reaches it and it may stay. Any other entry moves into the hole. With 8
        // slots, a hole at 6 and an entry at 0, home 7 stays but home 6 moves, or a probe from 6
        // would stop at the hole.
        bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (!between) {
            slots[i] = slots[j];
            tags[i] = tags[j];
            slots[j] = nullptr;
            tags[j] = 0;
            i = j;
        }
    }
}

// Groups are sorted by the schema position of their kind. When the kind has no group this answers
// where it would be inserted, which may be one past the end, so callers check both the range and
// the kind.
std::size_t JbChildren::GroupIndex(const JbMetaEntity* kind) const {
    auto it = std::lower_bound(groups.begin(), groups.end(), kind->Preorder(),
                               [](const Group& g, std::uint32_t pre) { return g.kind->Preorder() < pre; });
    return static_cast<std::size_t>(it - groups.begin());
}

// Appends the child to two lists at once: the one of its kind and the one of all children in
// stored order. The hash table is not involved, which lets AddEntity move a child to the end by
// Unlink and Link.
void JbChildren::Link(JbEntity* child) {
    std::size_t gi = GroupIndex(child->meta_);
    if (gi == groups.size() || groups[gi].kind != child->meta_)
        groups.insert(groups.begin() + static_cast<std::ptrdiff_t>(gi), Group{child->meta_, nullptr, nullptr});
    // Taken after the insertion above, which may move the groups to other memory.
    Group& g = groups[gi];
    JbTreeEntity& node = Node(child);
    node.groupPrev_ = g.last;
    node.groupNext_ = nullptr;
    if (g.last)
        Node(g.last).groupNext_ = child;
    else
        g.first = child;
    g.last = child;

    node.orderPrev_ = last;
    node.orderNext_ = nullptr;
    if (last)
        Node(last).orderNext_ = child;
    else
        first = child;
    last = child;
    ++size;
}

// Takes the child out of both lists, and must be given one that Link has put there, since a null
// neighbour is read as the child being first or last.
void JbChildren::Unlink(JbEntity* child) {
    JbTreeEntity& node = Node(child);
    std::size_t gi = GroupIndex(child->meta_);
    if (gi < groups.size() && groups[gi].kind == child->meta_) {
        Group& g = groups[gi];
        (node.groupPrev_ ? Node(node.groupPrev_).groupNext_ : g.first) = node.groupNext_;
        (node.groupNext_ ? Node(node.groupNext_).groupPrev_ : g.last) = node.groupPrev_;
        // An empty group is dropped at once; EntityBegin and the iterators take the first member
        // of a group without testing for one.
        if (!g.first)
            groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(gi));
    }
    (node.orderPrev_ ? Node(node.orderPrev_).orderNext_ : first) = node.orderNext_;
    (node.orderNext_ ? Node(node.orderNext_).orderPrev_ : last) = node.orderPrev_;
    // An iterator that still holds this child finds no successor here, so its walk ends instead of
    // running into a list the child has left.
    node.groupPrev_ = node.groupNext_ = node.orderPrev_ = node.orderNext_ = nullptr;
    --size;
}

// ---------------------------------------------------------------------------------------------------------------
// Attributes

// A project holds more attributes than anything else: each word counts.
static_assert(sizeof(void*) != 8 || sizeof(JbAttribute) <= 24, "an attribute has grown");
static_assert(sizeof(JbAttributeBlock) % alignof(JbAttribute) == 0, "the slots of a block follow its header");
// A block holds up to 65535 attributes. At 24 bytes each that is 1,572,840 bytes and the header,
// well below the limit of 4,194,304.
static_assert(sizeof(JbAttributeBlock) + sizeof(JbAttribute) * 0xFFFFu < (1u << 22),
              "an attribute finds the start of any block it can lie in");
static_assert(offsetof(JbValue, type) == sizeof(double), "a value's payload comes first");
static_assert(sizeof(void*) != 8 || sizeof(JbRefLink) <= 32, "a reference link has grown");
static_assert(alignof(JbAttribute) > 3, "a link keeps its state in the low bits of its attribute's address");
static_assert(sizeof(void*) != 8 || sizeof(JbEntity) <= 56, "an embedded entity has grown");
static_assert(sizeof(void*) != 8 || sizeof(JbTreeEntity) <= 128, "an entity has grown");

// The number of values each grade has room for. Grade 0 is the one value kept in the attribute
// itself; from grade 3 on each is half as large again as the one before, rounded down: 1, 4, 8,
// 12, 18, 27, 40, until maxCapacity ends the growth.
constexpr std::array<std::uint32_t, JbAttribute::grades> JbAttribute::capacities = [] {
    std::array<std::uint32_t, grades> room{1, 4, 8};
    for (std::size_t g = 3; g < room.size(); ++g)
        room[g] = std::min(maxCapacity, room[g - 1] + room[g - 1] / 2);
    return room;
}();

// Meant for attributes that come from the class's own operator new, which has put a block header
// in front. The place has to be set first, because Home finds that header from it.
JbAttribute::JbAttribute(const JbMetaAttribute* meta, JbEntity* owner) : meta_(meta), data_(nullptr) {
    // The block of one that new made for it.
    PlaceAt(0);
    const_cast<JbAttributeBlock*>(Home())->owner = owner;
}

JbAttribute::~JbAttribute() { ReleaseAll(); }

// Lets go of every value and of the memory that held them.
void JbAttribute::ReleaseAll() {
    if (size_ == 0 && grade_ == 0)
        return; // nothing held, as after a move
    for (std::uint32_t i = 0; i < size_; ++i) {
        JbValue v = At(i);
        ReleaseValue(v);
    }
    size_ = 0;
    type_ = JbValue::none;
    // Has to come before the memory is freed, as the address of the index is kept in that same
    // memory.
    DropIndex();
    if (grade_ != 0)
        std::free(ValueMemory());
    grade_ = 0;
}

JbSymbol JbAttribute::Name() const { return meta_->Name(); }

// From indexGrade on, the memory of the values begins with one extra place that holds the address
// of the index, null while there is none. Smaller lists have no such place and answer null without
// reading anything.
JbKeyIndex* JbAttribute::Index() const {
    if (grade_ < indexGrade)
        return nullptr;
    JbKeyIndex* index = nullptr;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the block keeps the index's address
    std::memcpy(static_cast<void*>(&index), static_cast<const void*>(ValueMemory()), sizeof index);
    return index;
}

void JbAttribute::SetIndex(JbKeyIndex* index) {
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the block keeps the index's address
    std::memcpy(static_cast<void*>(ValueMemory()), static_cast<const void*>(&index), sizeof index);
}

// Called when a change may leave the index wrong. Nothing is lost by it: Entity builds a new one
// at the next lookup by key.
void JbAttribute::DropIndex() {
    if (JbKeyIndex* index = Index()) {
        delete index;
        SetIndex(nullptr);
    }
}

// Moves the values to memory of a larger grade, at least one step up. From grade 1 a request for
// 20 values passes 8, 12 and 18 and takes the 27 of grade 5. When the size is too large or malloc
// fails it throws before anything has changed.
void JbAttribute::Grow(std::uint32_t capacity) {
    static_assert(capacities.back() == maxCapacity && capacities[grades - 2] < maxCapacity,
                  "the last grade, and only that one, holds the largest list");
    static_assert(capacities[indexGrade] >= indexFrom && capacities[indexGrade - 1] < indexFrom,
                  "lists have an index from their grade on");
    if (capacity > maxCapacity)
        throw std::bad_alloc();
    // Rows of a few values are the common case: they get room for exactly that many before growth slows.
    std::uint32_t grade = grade_ + 1;
    while (capacities[grade] < capacity)
        ++grade;
    const std::uint32_t header = grade >= indexGrade ? 1 : 0;
    auto* memory = static_cast<JbValue*>(std::malloc(sizeof(JbValue) * (capacities[grade] + header)));
    if (!memory)
        throw std::bad_alloc();
    JbValue* fresh = memory + header;
    for (std::uint32_t i = 0; i < size_; ++i)
        fresh[i] = At(i);
    // Read before the old memory goes. The index refers to entities and not to places in the list,
    // so it stays right for the moved values and is carried over.
    JbKeyIndex* index = Index();
    if (grade_ != 0)
        std::free(ValueMemory());
    data_ = fresh;
    grade_ = grade & 63u;
    if (header)
        SetIndex(index);
}

// Moves this attribute into the next free slot of `block`, which must have room. The bits are
// copied as they are, and then whatever points back at the attribute is turned to the new place:
// the links of references and the holders of embedded entities. The block's count of live
// attributes is left to the caller.
void JbAttribute::RelocateTo(JbAttributeBlock& block) {
    auto* moved = ::new (block.Slots() + block.used) JbAttribute(*this);
    moved->PlaceAt(block.used++);
    for (std::uint32_t i = 0; meta_->ValueKind() == jbReference && i < size_; ++i) {
        JbValue v = At(i);
        if (v.type == JbValue::reference)
            v.link_->SetAttribute(moved);
        else if (v.type == JbValue::embedded)
            v.embedded_->holder_ = moved;
    }
    // The values and their memory belong to the new place now.
    size_ = 0;
    grade_ = 0;
    type_ = JbValue::none;
}

// Compares the type of a value with what the schema declares and throws on a mismatch. Writers
// call it before they store, so a refused value leaves the list as it was.
void JbAttribute::Require(JbValue::Type type, const JbMetaEntity* kind) const {
    JbValueKind want = meta_->ValueKind();
    bool ok = (type == JbValue::integer && want == jbInteger) || (type == JbValue::real && want == jbReal) ||
              (type == JbValue::text && want == jbText) ||
              ((type == JbValue::reference || type == JbValue::embedded) && want == jbReference);
    if (!ok)
        SchemaViolation("the attribute '" + meta_->Name().Str() + "' of " + Parent()->Kind().Str() + " holds " +
                        ValueKindWord(want) + " values");
    // The kinds a reference accepts are not enforced here: the checks report a wrong one.
    static_cast<void>(kind);
}

// Must come before each change to the values: the undo record can save the old ones just while
// they are still there. A removed owner is refused first. The owner counts as changed from here
// on, even if the write then fails.
void JbAttribute::WillChange() {
    JbEntity* owner = Parent();
    owner->CheckAlive();
    if (JbUndoRecord* undo = owner->ActiveUndo())
        undo->SaveValues(this);
    owner->Touch();
}

// Lets go of one value, which the caller then removes or overwrites in the list. What undo has
// saved is kept and hidden, so that it can come back; the rest is given up. The type is cleared in
// the caller's copy, not in the list.
void JbAttribute::ReleaseValue(JbValue& value) {
    switch (value.type) {
    case JbValue::text:
        JbText::Free(value.text_);
        break;
    case JbValue::reference:
        // The undo record still needs the link. Setting `saved` alone takes away `live`, which
        // hides the link from the target's readers, while the link and its reference on the target
        // remain.
        if (value.link_->State() & JbRefLink::saved)
            value.link_->SetState(JbRefLink::saved);
        else
            FreeLink(value.link_);
        break;
    case JbValue::embedded: {
        JbEntity* e = value.embedded_;
        if (e->flags_ & flagKeptByUndo) {
            // Dormant instead of detached: the embedded entity keeps its contents for the undo
            // record, and Visible hides the links inside it.
            e->flags_ |= flagDormant;
        } else {
            e->Detach();
        }
        // Gives up the reference that NewEmbedded took for the value. The undo record or a handle
        // may still hold the entity.
        e->Release();
        break;
    }
    default:
        break;
    }
    value.type = JbValue::none;
}

// A write at `pos`: a replacement (or an append at the end), or an insertion.
void JbAttribute::Store(std::uint32_t pos, bool insert, JbValue value) {
    // Decided before the list grows. A position past the end counts as the end: writing at 10 in a
    // list of 3 stores the value at 3.
    bool appended = pos >= size_;
    if (pos > size_)
        pos = size_;
    if (!insert && pos < size_) {
        JbValue old = At(pos);
        ReleaseValue(old);
        DropIndex();
    } else {
        // May move the values to other memory, so the addresses below are worked out after it.
        Reserve(size_ + 1);
        if (pos < size_) {
            std::memmove(static_cast<void*>(data_ + pos + 1), data_ + pos, sizeof(JbValue) * (size_ - pos));
            DropIndex();
        }
        ++size_;
    }
    Put(pos, value);
    // An append leaves what the index holds valid and just adds to it. The index has references
    // alone, so an embedded entity or a scalar is not entered.
    JbKeyIndex* index = Index();
    if (index && appended && value.type == JbValue::reference) {
        // The index only speeds up lookups: when it cannot grow it is dropped and rebuilt on demand, and the
        // value stays stored.
        try {
            index->Insert(value.link_->target->Key(), value.link_->target);
        } catch (const std::bad_alloc&) {
            DropIndex();
        }
    }
}

// Makes every check before it creates the link, and so throws with nothing to undo. It also makes
// room, which Store would otherwise do with a link already in the target's list.
// `removedTargetAllowed` lifts the test for a removed target and no other.
JbValue JbAttribute::MakeReference(JbEntity* target, bool removedTargetAllowed) {
    if (!target)
        SchemaViolation("a reference needs a target");
    if (!removedTargetAllowed)
        target->CheckAlive();
    Require(JbValue::reference, target->Meta());
    if (target->IsEmbedded() || (target->flags_ & flagRoot))
        SchemaViolation("an embedded entity or the root cannot be referred to");
    if (target->GetManager() != Parent()->GetManager())
        SchemaViolation("a reference cannot lead into another database");
    // Room for the value is made first: once the target knows of the reference, storing it cannot fail.
    Reserve(size_ + 1);
    return Link(target);
}

// The link holds a counted reference on its target, which FreeLink gives back. That keeps the
// target in memory even after it is removed from the tree, as long as the value exists.
JbValue JbAttribute::Link(JbEntity* target) {
    JbRefLink* link = NewLink(target, this);
    target->AddRef();
    target->LinkReference(link);
    return ReferenceTo(link);
}

// Like Link, but the target does not see the link yet: it is put into `pending`, to be entered
// later by LinkReferences. The reference is taken after push_back, so that a failure there leaves
// just the new link to delete.
JbValue JbAttribute::LinkLater(JbEntity* target, std::vector<JbRefLink*>& pending) {
    JbRefLink* link = NewLink(target, this);
    try {
        pending.push_back(link);
    } catch (...) {
        delete link;
        throw;
    }
    target->AddRef();
    return ReferenceTo(link);
}

// When there is no integer at `pos`, answers false and leaves `value` untouched; the two getters
// below do the same for their types.
bool JbAttribute::GetLong(std::uint32_t pos, std::int32_t& value) const {
    if (TypeAt(pos) != JbValue::integer)
        return false;
    value = At(pos).integer_;
    return true;
}

bool JbAttribute::GetDouble(std::uint32_t pos, double& value) const {
    if (TypeAt(pos) != JbValue::real)
        return false;
    value = At(pos).real_;
    return true;
}

bool JbAttribute::GetString(std::uint32_t pos, std::string& value) const {
    if (TypeAt(pos) != JbValue::text)
        return false;
    value.assign(At(pos).text_->View());
    return true;
}

// The view points into the stored text, so it lasts until that value is replaced or released. A
// place without a text gives an empty view, which looks the same as an empty text.
std::string_view JbAttribute::StringAt(std::uint32_t pos) const {
    return TypeAt(pos) == JbValue::text ? At(pos).text_->View() : std::string_view();
}

// Answers the target of a reference or the embedded entity itself. The pointer is not counted, and
// the target of a reference may have been removed.
JbEntity* JbAttribute::EntityAt(std::uint32_t pos) const {
    if (pos >= size_)
        return nullptr;
    JbValue v = At(pos);
    switch (v.type) {
    case JbValue::reference:
        return v.link_->target;
    case JbValue::embedded:
        return v.embedded_;
    default:
        return nullptr;
    }
}

// Short lists are searched one by one; from indexFrom values on an index is built at the first
// lookup and used from then on. Embedded entities are made without a name and are not in the
// index, which is why a key with a null name goes through the list.
JbEntity* JbAttribute::Entity(const JbEntityKey& key) const {
    if (size_ >= indexFrom && !key.name.IsNull()) {
        JbKeyIndex* index = Index();
        if (!index) {
            index = new JbKeyIndex;
            // The place for the address exists: a list with indexFrom values has reached at least
            // indexGrade, as the assertions in Grow ensure.
            const_cast<JbAttribute*>(this)->SetIndex(index);
            for (std::uint32_t i = 0; i < size_; ++i)
                if (data_[i].type == JbValue::reference)
                    index->Insert(data_[i].link_->target->Key(), data_[i].link_->target);
        }
        return index->Find(key);
    }
    for (std::uint32_t i = 0; i < size_; ++i) {
        JbEntity* e = EntityAt(i);
        if (e && e->Name() == key.name && e->Kind() == key.kind)
            return e;
    }
    return nullptr;
}

// Compares addresses, not keys, and answers `append` when the entity is not there, so the result
// has to be compared with `append` before it is used as a position.
std::uint32_t JbAttribute::Find(const JbEntity* entity) const {
    for (std::uint32_t i = 0; i < size_; ++i)
        if (EntityAt(i) == entity)
            return i;
    return append;
}

// A scalar value is checked against the schema before anything changes, then recorded for undo and stored.
// The text of a value is copied only once the write is certain.
template <class Make> void JbAttribute::PutScalar(std::uint32_t pos, bool insert, JbValue::Type type, Make make) {
    // Both calls can throw, and they come before `make` so that no text has been allocated by
    // then.
    Require(type);
    WillChange();
    JbValue v;
    v.type = type;
    make(v);
    Store(pos, insert, v);
}

// The Set functions pass false and replace the value at `pos`, or append at the end. The Add
// functions pass true and push the values from `pos` on one place back.
void JbAttribute::SetLong(std::uint32_t pos, std::int32_t value) {
    PutScalar(pos, false, JbValue::integer, [&](JbValue& v) { v.integer_ = value; });
}

void JbAttribute::AddLong(std::uint32_t pos, std::int32_t value) {
    PutScalar(pos, true, JbValue::integer, [&](JbValue& v) { v.integer_ = value; });
}

void JbAttribute::SetDouble(std::uint32_t pos, double value) {
    PutScalar(pos, false, JbValue::real, [&](JbValue& v) { v.real_ = value; });
}

void JbAttribute::AddDouble(std::uint32_t pos, double value) {
    PutScalar(pos, true, JbValue::real, [&](JbValue& v) { v.real_ = value; });
}

void JbAttribute::SetString(std::uint32_t pos, std::string_view value) {
    PutScalar(pos, false, JbValue::text, [&](JbValue& v) { v.text_ = JbText::Make(value); });
}

void JbAttribute::AddString(std::uint32_t pos, std::string_view value) {
    PutScalar(pos, true, JbValue::text, [&](JbValue& v) { v.text_ = JbText::Make(value); });
}

// WillChange comes first, so that the undo record saves the list before the new link exists. If
// MakeReference then refuses the target, the values are as they were.
void JbAttribute::SetEntity(std::uint32_t pos, JbEntity* target) {
    WillChange();
    Store(pos, false, MakeReference(target));
}

void JbAttribute::AddEntity(std::uint32_t pos, JbEntity* target) {
    WillChange();
    Store(pos, true, MakeReference(target));
}

// Checks the kind, the value type and the depth before it changes anything. The new entity lies
// one level below the attribute's entity, and that level has to stay under maxDepth. The handle
// returned shares the entity with the stored value.
JbEntityPtr JbAttribute::MakeEmbedded(std::uint32_t pos, bool insert, const JbEntityKey& key) {
    JbEntityManager* manager = Parent()->GetManager();
    const JbMetaEntity* kind = manager ? manager->Schema(key.kind) : nullptr;
    if (!kind)
        SchemaViolation("the kind '" + key.kind.Str() + "' is not in the schema");
    Require(JbValue::embedded, kind);
    if (Parent()->Depth() + 1 >= JbEntity::maxDepth)
        SchemaViolation("entities nest deeper than " + std::to_string(JbEntity::maxDepth) + " levels");
    WillChange();
    JbValue v = NewEmbedded(kind);
    Store(pos, insert, v);
    return v.embedded_;
}

// The reference taken here belongs to the value, and ReleaseValue gives it back. The new entity
// knows its parent and its attribute by plain pointers, which RelocateTo and Detach keep right.
// The caller stores the value.
JbValue JbAttribute::NewEmbedded(const JbMetaEntity* kind) {
    auto* e = new JbEntity(kind, Parent());
    e->flags_ |= JbEntity::flagEmbedded;
    e->holder_ = this;
    e->AddRef();
    JbValue v;
    v.type = JbValue::embedded;
    v.embedded_ = e;
    return v;
}

// `value` must be a reference, since its link is read without a test of the type. Without an index
// nothing needs doing: Entity will find the value when it builds one.
void JbAttribute::IndexLoaded(JbValue value) {
    if (JbKeyIndex* index = Index())
        index->Insert(value.link_->target->Key(), value.link_->target);
}

JbEntityPtr JbAttribute::SetEmbedded(std::uint32_t pos, const JbEntityKey& key) {
    return MakeEmbedded(pos, false, key);
}

JbEntityPtr JbAttribute::AddEmbedded(std::uint32_t pos, const JbEntityKey& key) { return MakeEmbedded(pos, true, key); }

bool JbAttribute::Remove(std::uint32_t pos) {
    if (pos >= size_)
        return false;
    WillChange();
    JbValue old = At(pos);
    ReleaseValue(old);
    // Closes the gap: removing position 1 of 5 moves 3 values forward. At grade 0 the single value
    // lies in the attribute itself and there is nothing to move.
    if (grade_ != 0)
        std::memmove(static_cast<void*>(data_ + pos), data_ + pos + 1, sizeof(JbValue) * (size_ - pos - 1));
    --size_;
    DropIndex();
    return true;
}

// Goes through the list even when there is an index, because the index gives the entity and not
// its position. Removes the first match alone.
bool JbAttribute::RemoveEntity(const JbEntityKey& key) {
    for (std::uint32_t i = 0; i < size_; ++i) {
        JbEntity* e = EntityAt(i);
        if (e && e->Name() == key.name && e->Kind() == key.kind)
            return Remove(i);
    }
    return false;
}

// Unlike ReleaseAll, this is a recorded change and keeps the memory for later values.
void JbAttribute::RemoveAll() {
    if (size_ == 0)
        return;
    WillChange();
    for (std::uint32_t i = 0; i < size_; ++i) {
        JbValue v = At(i);
        ReleaseValue(v);
    }
    size_ = 0;
    DropIndex();
}

// `target` is the position the value has afterwards: moving source 0 to target 2 turns a b c d
// into b c a d. Two different valid positions mean at least two values, so these lie in memory of
// their own and data_ can be used directly.
bool JbAttribute::Move(std::uint32_t target, std::uint32_t source) {
    if (target >= size_ || source >= size_)
        return false;
    if (target == source)
        return true;
    WillChange();
    JbValue moving = data_[source];
    if (source < target)
        std::memmove(static_cast<void*>(data_ + source), data_ + source + 1, sizeof(JbValue) * (target - source));
    else
        std::memmove(static_cast<void*>(data_ + target + 1), data_ + target, sizeof(JbValue) * (source - target));
    data_[target] = moving;
    return true;
}

// order[k] is the old position of the value that ends up at k: with 2, 0, 1 the list a b c becomes
// c a b. Anything but a permutation is refused before the undo record is told.
bool JbAttribute::Reorder(const std::vector<std::uint32_t>& order) {
    if (order.size() != size_)
        return false;
    // With the length equal, every position in range and none repeated, each old value is used
    // exactly once, so none is lost or doubled.
    std::vector<bool> seen(size_, false);
    for (std::uint32_t from : order) {
        if (from >= size_ || seen[from])
            return false;
        seen[from] = true;
    }
    WillChange();
    // A value holds no trace of its position, so the values move as they are, like those that Move shifts.
    std::vector<JbValue> old;
    old.reserve(size_);
    for (std::uint32_t k = 0; k < size_; ++k)
        old.push_back(At(k));
    for (std::uint32_t k = 0; k < size_; ++k)
        Put(k, old[order[k]]);
    return true;
}

// Checks the counts and the kinds of the entities. Writers do not enforce either, so a list can
// fail here after writes that all succeeded.
bool JbAttribute::SchemaConsistency() const {
    if (static_cast<std::int64_t>(size_) < meta_->MinCount())
        return false;
    // The test for `unbounded` is needed because that is -1, which any size would exceed.
    if (meta_->MaxCount() != JbMetaAttribute::unbounded && static_cast<std::int64_t>(size_) > meta_->MaxCount())
        return false;
    for (std::uint32_t i = 0; i < size_; ++i) {
        JbEntity* e = EntityAt(i);
        if (e && !meta_->IsKindOf(e->Meta()))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Entities

JbEntity::JbEntity(const JbMetaEntity* meta, JbEntity* parent) : meta_(meta), parent_(parent) {}

JbEntity::~JbEntity() {
    ClearAttributes();
    if (base_)
        std::exchange(base_, nullptr)->Release();
    // The attributes taken away go last: an undo record could have given them back.
    for (JbAttributeBlock* block = attributes_; block;) {
        // Goes over the used slots, the detached ones included: those still own the values that
        // were kept for undo.
        for (std::uint16_t i = 0; i < block->used; ++i)
            block->Slots()[i].~JbAttribute();
        // The next block is read before this one is given back.
        PutAttributeBlock(std::exchange(block, block->next));
    }
    // The other half of what Detach did for a removed entity: it leaves the manager's set of
    // orphans while the parent is still there, and then gives up its reference on the parent.
    if ((flags_ & flagParentHeld) && parent_) {
        if (parent_->flags_ & flagRoot)
            static_cast<JbEntityManager*>(parent_)->orphans_.erase(this);
        parent_->Release();
    }
}

// The children go first, then the attributes, whose embedded entities tell the undo record that they go, and then
// the record.
JbTreeEntity::~JbTreeEntity() {
    ClearChildren();
    // ~JbEntity clears the attributes once more after this. By then all of them are detached and
    // are passed over, so no value is released twice.
    ClearAttributes();
    if (extra_)
        delete extra_->undo;
    delete std::exchange(extra_, nullptr);
}

// Deletes the entity as the type it was made as, so that destructor and pool match: embedded ones
// are plain JbEntity, the others JbTreeEntity. The root is left alone, as its life is not ruled by
// the count.
void JbEntity::Free() const {
    if (flags_ & flagRoot)
        return;
    if (IsEmbedded())
        delete this;
    else
        delete static_cast<const JbTreeEntity*>(this);
}

JbSymbol JbEntity::Kind() const { return meta_->Name(); }

// Makes the record on first use, so that an entity without undo pays nothing for it. Not to be
// called on an embedded entity, which has no tree part.
JbEntityExtra& JbEntity::Extra() {
    JbTreeEntity& tree = *Tree();
    if (!tree.extra_)
        tree.extra_ = new JbEntityExtra;
    return *tree.extra_;
}

JbUndoRecord* JbEntity::UndoRecord() const {
    const JbTreeEntity* tree = Tree();
    return tree && tree->extra_ ? tree->extra_->undo : nullptr;
}

// Climbs to the topmost parent, so the cost grows with the depth. Null when the top is not a root,
// as for an embedded entity that has been detached.
JbEntityManager* JbEntity::GetManager() const {
    const JbEntity* e = this;
    while (e->parent_)
        e = e->parent_;
    return (e->flags_ & flagRoot) ? static_cast<JbEntityManager*>(const_cast<JbEntity*>(e)) : nullptr;
}

// Names made of ASCII letters, digits and underscores stand as they are, and others are put in
// quotes: Motor_1 stays, Motor 1 becomes 'Motor 1', and an empty name gives two quotes.
std::string JbEntity::RepInstanceName() const {
    std::string_view name = Name().Text();
    bool plain = !name.empty();
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            plain = false;
    if (plain)
        return std::string(name);
    return "'" + std::string(name) + "'";
}

// The number of parents above: 0 for the root, 1 for its children. Embedded levels count too.
std::uint32_t JbEntity::Depth() const {
    std::uint32_t depth = 0;
    for (const JbEntity* e = this; e->parent_; e = e->parent_)
        ++depth;
    return depth;
}

// The nearest entity that is not embedded, which may be this one. It has the unit and the undo
// record for everything embedded in it. A detached embedded entity has no parent and answers
// itself.
const JbEntity* JbEntity::Owner() const {
    const JbEntity* e = this;
    while (e->IsEmbedded() && e->parent_)
        e = e->parent_;
    return e;
}

JbEntity* JbEntity::Owner() { return const_cast<JbEntity*>(static_cast<const JbEntity*>(this)->Owner()); }

// Looks at the parents alone: an entity is not above itself.
bool JbEntity::HasSuperEntity(const JbEntity* ancestor) const {
    for (const JbEntity* e = parent_; e; e = e->parent_)
        if (e == ancestor)
            return true;
    return false;
}

void JbEntity::Touch() {
    ++ormlib::changes; // also for an entity that no unit holds yet
    JbEntity* owner = Owner();
    if (owner->unit_)
        owner->unit_->MarkDirty();
}

// A record that is busy counts as none, so changes made in that time are not recorded.
JbUndoRecord* JbEntity::ActiveUndo() {
    JbEntity* owner = Owner();
    JbUndoRecord* undo = owner->UndoRecord();
    return undo && !undo->busy ? undo : nullptr;
}

// Passes over detached attributes, since a removed one stays in its slot and a second one of the
// same description may have been made after it.
JbAttribute* JbEntity::OwnMadeFrom(const JbMetaAttribute* meta) const {
    // Every own attribute is made from its entity's kind, so its description tells it from the others.
    for (JbAttributeBlock* block = attributes_; block; block = block->next)
        for (std::uint16_t i = 0; i < block->used; ++i) {
            JbAttribute* a = block->Slots() + i;
            if (a->meta_ == meta && !a->detached_)
                return a;
        }
    return nullptr;
}

// The first block keeps the count for the whole chain. It differs from the used slots once an
// attribute has been removed.
std::uint32_t JbEntity::AttributeCount() const { return attributes_ ? attributes_->live : 0; }

JbEntity::AttributeIterator JbEntity::AttributeBegin() const { return AttributeIterator(attributes_); }
JbEntity::AttributeIterator JbEntity::AttributeEnd() const { return AttributeIterator(); }

// Looks at the entity's own attributes and leaves the template out; InheritedAttribute is the one
// that follows the chain.
JbConstAttributePtr JbEntity::ConstOwnAttribute(JbSymbol name) const {
    CheckAlive();
    return FindOwn(name);
}

const JbAttribute* JbEntity::InheritedAttribute(JbSymbol name) const {
    // The template chain is free of cycles (Base refuses them), so this walk ends. A template may be of another
    // kind, which has the attribute at another slot or not at all.
    for (const JbEntity* e = this; e; e = e->base_)
        if (JbAttribute* a = e->FindOwn(name))
            return a;
    return nullptr;
}

// An unknown name raises an exception just when the attribute is to be created; otherwise the
// answer is null.
JbAttributePtr JbEntity::Attribute(JbSymbol name, bool create) {
    CheckAlive();
    const JbMetaAttribute* meta = meta_->Attribute(name);
    if (JbAttribute* a = FindOwn(meta))
        return a;
    if (!create)
        return nullptr;
    if (!meta)
        SchemaViolation("the kind " + Kind().Str() + " has no attribute '" + name.Str() + "'");
    // The list is saved before the new attribute joins it, so that undo can tell which attributes
    // were there.
    if (JbUndoRecord* undo = ActiveUndo())
        undo->SaveAttributeList(this);
    JbAttribute* a = NewAttribute(meta);
    Touch();
    return a;
}

// Answers a block with `count` free slots, chaining a new one to the end when the last has too
// few. Blocks already there are not moved, so pointers to attributes stay valid. Added one by one,
// blocks of 2, 2, 4 and 8 follow each other, for 2, 4, 8 and 16 slots in all. The limit is what a
// 16-bit count can hold.
JbAttributeBlock* JbEntity::AttributeRoom(std::size_t count, bool toMeasure) {
    if (AttributeCount() + count > 0xFFFFu)
        SchemaViolation("too many attributes");
    JbAttributeBlock* last = nullptr;
    std::size_t slots = 0;
    for (JbAttributeBlock* b = attributes_; b; b = b->next) {
        slots += b->capacity;
        last = b;
    }
    if (last && static_cast<std::size_t>(last->capacity - last->used) >= count)
        return last;
    // Attributes added one by one get blocks as large as what the entity has; those read from a file, one of
    // the right size, even for a single one.
    std::size_t capacity = toMeasure ? count : std::min<std::size_t>(std::max<std::size_t>(slots, 2), 0xFFFFu);
    JbAttributeBlock* block = GetAttributeBlock(capacity);
    block->owner = this;
    block->next = nullptr;
    block->used = 0;
    block->capacity = static_cast<std::uint16_t>(capacity);
    block->live = 0;
    (last ? last->next : attributes_) = block;
    return block;
}

// Takes over attributes that were made with new for this entity; the caller's pointers must not be
// used afterwards, as all but a single first one move to another address.
void JbEntity::AdoptAttributes(JbAttribute* const* attributes, std::size_t count) {
    if (count == 0)
        return;
    if (count == 1 && !attributes_) {
        // An attribute made alone lies in a block of one that names this entity: the block becomes its first.
        attributes_ = const_cast<JbAttributeBlock*>(attributes[0]->Home());
        attributes_->live = 1;
        ownNames_ |= SlotBit(attributes[0]->Meta());
        return;
    }
    JbAttributeBlock* block = AttributeRoom(count, true);
    for (std::size_t i = 0; i < count; ++i) {
        attributes[i]->RelocateTo(*block);
        ownNames_ |= SlotBit(attributes[i]->Meta());
        // Frees the emptied block of one. RelocateTo has left the attribute without values, so the
        // destructor has nothing to release.
        delete attributes[i];
    }
    // The first block exists by now, as AttributeRoom makes it when there was none, and it counts
    // for all blocks.
    attributes_->live = static_cast<std::uint16_t>(attributes_->live + count);
}

// Builds the attribute in place, and reads the slot number before it is counted as used. The bit
// in ownNames_ is not cleared when an attribute is removed, so a set bit means that the entity may
// have it, and a clear one that it does not.
JbAttribute* JbEntity::NewAttribute(const JbMetaAttribute* meta) {
    JbAttributeBlock* block = AttributeRoom(1, false);
    auto* a = ::new (block->Slots() + block->used) JbAttribute(meta, block->used);
    ++block->used;
    ++attributes_->live;
    ownNames_ |= SlotBit(meta);
    return a;
}

// Hides the attribute instead of taking it out of its block, so the others keep their addresses.
// Its slot is not used again; an attribute of the same name made later gets a new one.
bool JbEntity::RemoveAttribute(JbSymbol name) {
    CheckAlive();
    JbAttribute* a = FindOwn(name);
    if (!a)
        return false;
    JbUndoRecord* undo = ActiveUndo();
    if (undo) {
        undo->SaveAttributeList(this);
        undo->SaveValues(a);
    }
    // It stays in its place, hidden from readers; the record restores it, with the values it keeps until then.
    a->detached_ = true;
    --attributes_->live;
    Touch();
    // Without a record nothing can bring the values back, so they go now. With one they wait,
    // still owned by the hidden attribute.
    if (!undo)
        a->RemoveAll();
    return true;
}

// Releases the values without telling undo and without marking anything as changed, as an entity
// does when it goes. Detached attributes are passed over because their values may belong to an
// undo record. The objects stay in their blocks until the entity is destroyed.
void JbEntity::ClearAttributes() {
    for (JbAttributeBlock* block = attributes_; block; block = block->next)
        for (std::uint16_t i = 0; i < block->used; ++i) {
            JbAttribute& a = block->Slots()[i];
            if (!a.detached_) {
                a.ReleaseAll();
                a.detached_ = true;
            }
        }
    if (attributes_)
        attributes_->live = 0;
}

void JbEntity::InternalRemoveAll(bool keepChildren) {
    CheckAlive();
    // The names are gathered first, since each removal changes what the iterator walks over.
    std::vector<JbSymbol> names;
    for (auto a = AttributeBegin(); a != AttributeEnd(); ++a)
        names.push_back((*a)->Name());
    // The last first, as they were always taken.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        RemoveAttribute(*name);
    if (!keepChildren) {
        // Has to run while the children are there: it goes down to them to find the units that
        // wrote them.
        TouchPathWriters(false);
        ClearChildren();
    }
    Touch();
}

// Hides a child that has been referred to but not defined yet; AnyEntity below answers that one
// too.
JbEntityPtr JbEntity::Entity(const JbEntityKey& key) const {
    CheckAlive();
    JbChildren* children = Children();
    if (!children)
        return nullptr;
    JbEntity* e = children->Find(key);
    return e && !e->IsUndefined() ? e : nullptr;
}

JbEntityPtr JbEntity::AnyEntity(const JbEntityKey& key) const {
    CheckAlive();
    JbChildren* children = Children();
    return children ? children->Find(key) : nullptr;
}

// Does not test whether the key is taken, and does not mark anything as changed: both are left to
// the caller. Answers null for an unknown kind, a null name or an embedded parent, but throws when
// the entity would lie too deep.
JbEntityPtr JbEntity::NewChild(const JbEntityKey& key, bool defined) {
    JbEntityManager* manager = GetManager();
    const JbMetaEntity* kind = manager ? manager->Schema(key.kind) : nullptr;
    JbTreeEntity* tree = Tree();
    // An embedded entity has no children: the unit files could not hold them.
    if (!kind || key.name.IsNull() || !tree)
        return nullptr;
    if (Depth() + 1 >= maxDepth)
        SchemaViolation("entities nest deeper than " + std::to_string(maxDepth) + " levels");
    if (!tree->children_)
        tree->children_ = new JbChildren;
    JbChildren* children = tree->children_;
    auto* child = new JbTreeEntity(kind, key.name, this);
    child->AddRef(); // held by the children table
    if (!defined)
        child->flags_ |= flagUndefined;
    if (flags_ & flagRoot)
        child->flags_ |= flagGlobal;
    // A child of the root starts in the manager's unknown unit, any other in the unit of its
    // parent.
    child->unit_ = (flags_ & flagRoot) ? manager->UnknownUnit() : Owner()->unit_;
    children->Insert(child);
    children->Link(child);
    return child;
}

// Null when a defined child has that key already. An undefined one is turned into a defined one in
// place, so the references made to it beforehand stay right.
JbEntityPtr JbEntity::AddEntity(const JbEntityKey& key) {
    CheckAlive();
    JbChildren* children = Children();
    if (JbEntity* existing = children ? children->Find(key) : nullptr) {
        if (!existing->IsUndefined())
            return nullptr;
        // Defined now: it takes its place in the stored order here, not where it was first referred to.
        children->Unlink(existing);
        // Goes to the end of both lists. The hash table needs no change, as the key is the same.
        children->Link(existing);
        existing->flags_ &= ~flagUndefined;
        existing->unit_ = (flags_ & flagRoot) ? GetManager()->UnknownUnit() : Owner()->unit_;
        existing->Touch();
        return existing;
    }
    JbEntityPtr child = NewChild(key, true);
    if (child)
        child->Touch();
    return child;
}

bool JbEntity::RemoveEntity(const JbEntityKey& key) {
    CheckAlive();
    JbChildren* children = Children();
    JbEntity* child = children ? children->Find(key) : nullptr;
    if (!child)
        return false;
    // Keeps the child in memory to the end of the function, whatever references are given up while
    // it is detached.
    JbEntityPtr keep(child);
    child->Touch();
    // Its descendants in other units go with it, and so do the blocks those units wrote for them.
    child->TouchPathWriters(false);
    // Uses the child's key to find its slot, and leaves the table's counted reference to the
    // release further down.
    children->Erase(child);
    children->Unlink(child);
    child->Detach();
    child->Release(); // the table's reference
    return true;
}

// Cuts an entity loose from all it holds while handles may still point to it. Values, children and
// template are given up here and not in the destructor, because entities that refer to each other
// would otherwise keep each other in memory. A second call does nothing.
void JbEntity::Detach() {
    if (flags_ & flagDeleted)
        return;
    if (IsEmbedded()) {
        if (JbUndoRecord* undo = Owner()->UndoRecord())
            undo->Forget(this);
    } else if (JbUndoRecord* undo = UndoRecord()) {
        // What the record holds goes with the entity.
        undo->Keep();
        // The pointer is cleared before the record is deleted, so that nothing that runs in
        // between finds a record on its way out.
        Extra().undo = nullptr;
        delete undo;
    }
    // Set before anything is released, so that a call that comes back to this entity from below
    // returns at once.
    flags_ |= flagDeleted;
    flags_ &= ~flagDormant;
    ClearAttributes();
    ClearChildren();
    if (base_)
        std::exchange(base_, nullptr)->Release();
    // A removed entity keeps its parent, so that its name can still be told in full. Nothing refers to an
    // embedded one, which does not hold its owner: a handle may keep it longer than the owner lives.
    if (parent_ && !(flags_ & flagEmbedded)) {
        // Until now the parent was known by a plain pointer. The reference taken here is given
        // back by the destructor, which flagParentHeld tells to do so.
        parent_->AddRef();
        flags_ |= flagParentHeld;
        if (parent_->flags_ & flagRoot)
            static_cast<JbEntityManager*>(parent_)->orphans_.insert(this);
    } else if (flags_ & flagEmbedded) {
        parent_ = nullptr;
        holder_ = nullptr;
    }
}

// The table is taken off the entity first, so that code run while the children go finds none. Each
// child may be freed by Release, which is why its successor is read before. One that a handle
// still holds lives on as removed.
void JbEntity::ClearChildren() {
    JbTreeEntity* tree = Tree();
    if (!tree || !tree->children_)
        return;
    JbChildren* children = std::exchange(tree->children_, nullptr);
    for (JbEntity* child = children->first; child;) {
        JbTreeEntity& node = *child->Tree();
        JbEntity* next = node.orderNext_;
        node.groupPrev_ = node.groupNext_ = node.orderPrev_ = node.orderNext_ = nullptr;
        child->Detach();
        child->Release();
        child = next;
    }
    delete children;
}

// Counts the direct children, the undefined ones among them, and nothing below or embedded.
std::uint32_t JbEntity::EntitySize() const {
    CheckAlive();
    JbChildren* children = Children();
    return children ? children->size : 0;
}

// Starts at the first group, so children come sorted by the schema position of their kind, and
// within a kind in stored order.
JbEntity::EntityIterator JbEntity::EntityBegin() const {
    CheckAlive();
    JbChildren* children = Children();
    if (!children || children->groups.empty())
        return EntityIterator();
    return EntityIterator(children->groups.front().first);
}

// Starts at the first child of exactly this kind; derived kinds have groups of their own. The
// iterator keeps no note of the kind asked for: ++ goes on into the groups behind.
JbEntity::EntityIterator JbEntity::EntityBegin(JbSymbol kind) const {
    CheckAlive();
    JbEntityManager* manager = GetManager();
    const JbMetaEntity* meta = manager ? manager->Schema(kind) : nullptr;
    JbChildren* children = Children();
    if (!children || !meta)
        return EntityIterator();
    std::size_t gi = children->GroupIndex(meta);
    if (gi < children->groups.size() && children->groups[gi].kind == meta)
        return EntityIterator(children->groups[gi].first);
    return EntityIterator();
}

// The kinds of a subtree follow each other in schema order, so one look is enough: if the first
// group at or after `kind` is not derived from it, none is. For a kind at 10 whose subtree ends at
// 14, groups at 4, 12 and 20 give the one at 12; without it 20 is met and the walk is empty.
JbEntity::EntityIterator JbEntity::FirstInstanceDerivedFrom(JbSymbol kind) const {
    CheckAlive();
    JbEntityManager* manager = GetManager();
    const JbMetaEntity* meta = manager ? manager->Schema(kind) : nullptr;
    JbChildren* children = Children();
    if (!children || !meta)
        return EntityIterator();
    std::size_t gi = children->GroupIndex(meta);
    if (gi < children->groups.size() && children->groups[gi].kind->IsKindOf(meta))
        return EntityIterator(children->groups[gi].first);
    return EntityIterator();
}

JbEntity::EntityIterator JbEntity::EntityEnd() const { return EntityIterator(); }

// At the end of a group the next one is looked up in the parent's table, so groups that came or
// went in the meantime do no harm. A removed entity has no successor and ends the walk.
JbEntity::EntityIterator& JbEntity::EntityIterator::operator++() {
    JbEntity* e = current_.get();
    if (!e)
        return *this;
    JbEntity* next = e->Tree()->groupNext_;
    if (!next && !e->IsDeleted() && e->parent_ && e->parent_->Children()) {
        const JbChildren& c = *e->parent_->Children();
        std::size_t gi = c.GroupIndex(e->meta_) + 1;
        if (gi < c.groups.size())
            next = c.groups[gi].first;
    }
    current_ = next;
    return *this;
}

JbEntity::EntityOrderedIterator JbEntity::EntityOrderedBegin() const {
    CheckAlive();
    JbChildren* children = Children();
    return EntityOrderedIterator(children ? children->first : nullptr);
}

JbEntity::EntityOrderedIterator JbEntity::EntityOrderedEnd() const { return EntityOrderedIterator(); }

JbEntity::EntityOrderedIterator& JbEntity::EntityOrderedIterator::operator++() {
    if (JbEntity* e = current_.get())
        current_ = e->Tree()->orderNext_;
    return *this;
}

// Answers true for the name it has already, and false for a null name, an embedded entity, the
// root or a name that a sibling of the same kind has, an undefined one included.
bool JbEntity::Rename(JbSymbol name) {
    CheckAlive();
    if (name.IsNull() || IsEmbedded() || (flags_ & flagRoot))
        return false;
    JbTreeEntity& tree = *Tree();
    if (name == tree.name_)
        return true;
    JbChildren* siblings = parent_ ? parent_->Children() : nullptr;
    if (siblings && siblings->Find({Kind(), name}))
        return false;
    if (JbUndoRecord* undo = ActiveUndo())
        undo->SaveName(this);
    // The table finds a child by its name, so the entry goes while the old name still holds and
    // comes back after the change. The lists are not touched: the entity keeps its place among its
    // siblings.
    if (siblings)
        siblings->Erase(this);
    tree.name_ = name;
    if (siblings)
        siblings->Insert(this);
    Touch();
    NameChanged();
    return true;
}

void JbEntity::NameChanged() {
    // A long list finds its values through an index by key, which still holds the old name.
    for (JbRefLink* link = FirstReference(); link; link = link->next)
        link->Attribute()->DropIndex();
    TouchPathWriters(true);
}

// Visits the entity, what is embedded in its values, and then its children, and stops at the first
// visit that answers true. It follows plain pointers, so a visit must not add or remove anything.
template <class Visit> bool JbEntity::AnyEntity(JbEntity* e, Visit& visit) {
    if (visit(e))
        return true;
    for (auto a = e->AttributeBegin(); a != e->AttributeEnd(); ++a)
        for (std::uint32_t i = 0; i < (*a)->Size(); ++i)
            if ((*a)->IsEmbedded(i) && AnyEntity((*a)->EntityAt(i), visit))
                return true;
    if (JbChildren* children = e->Children())
        for (JbEntity* c = children->first; c; c = c->Tree()->orderNext_)
            if (AnyEntity(c, visit))
                return true;
    return false;
}

// flagTemplate is set by Base and may outlast the last user, so true means that a search is worth
// doing. The descendants count as well, because their paths lead through this entity.
bool JbEntity::ServesAsTemplate() const {
    if (flags_ & flagTemplate)
        return true;
    if (JbChildren* children = Children())
        for (const JbEntity* c = children->first; c; c = c->Tree()->orderNext_)
            if (c->ServesAsTemplate())
                return true;
    return false;
}

void JbEntity::TouchPathWriters(bool renamed) {
    // A removal changes only the units that wrote descendants under this entity's path; a renaming also those
    // that refer into it, and those of the entities that take it or a descendant as their template. Templates
    // are not linked back to their users, so these are looked for in the whole database.
    auto walk = [&](JbEntity* e, auto& self) -> void {
        // A unit that refers into the subtree depends on the names along the path, so the entity
        // that holds each live reference is marked too.
        if (renamed)
            for (JbRefLink* link = e->FirstReference(); link; link = link->next)
                if (link->State() & JbRefLink::live)
                    link->Attribute()->Parent()->Touch();
        if (e->unit_)
            e->unit_->MarkDirty();
        if (JbChildren* children = e->Children())
            for (JbEntity* c = children->first; c; c = c->Tree()->orderNext_)
                self(c, self);
    };
    walk(this, walk);
    JbEntityManager* manager = renamed && ServesAsTemplate() ? GetManager() : nullptr;
    if (!manager)
        return;
    auto touchUser = [this](JbEntity* e) {
        if (e->base_ && (e->base_ == this || e->base_->HasSuperEntity(this)))
            e->Touch();
        // Answers false each time, so that AnyEntity goes through the whole database.
        return false;
    };
    AnyEntity(manager, touchUser);
}

bool JbEntity::IsTemplateInUse() const {
    // Users are not linked to their templates: the database is searched, but only for entities that were ever
    // taken as one, which most are not.
    JbEntityManager* manager = ServesAsTemplate() ? GetManager() : nullptr;
    if (!manager)
        return false;
    // A user inside this entity's own subtree does not count, as it would go together with its
    // template. Descendants that serve as a template for somebody outside do count.
    auto usesThis = [this](JbEntity* e) {
        const bool inside = e == this || e->HasSuperEntity(this);
        return !inside && !(e->flags_ & flagDeleted) && e->base_ &&
               (e->base_ == this || e->base_->HasSuperEntity(this));
    };
    return AnyEntity(manager, usesThis);
}

// Makes every check before it changes anything; null takes the template away.
void JbEntity::Base(JbEntity* base) {
    CheckAlive();
    if (base == base_)
        return;
    if (base) {
        base->CheckAlive();
        // Beyond the entity itself, only one that some other takes as its template can lie on a cycle: the
        // common case, a new entity, is not walked, so that a file of long template chains loads in linear time.
        bool mayCycle = base == this || (flags_ & flagTemplate);
        for (const JbEntity* e = mayCycle ? base : nullptr; e; e = e->base_)
            if (e == this)
                SchemaViolation("the template of " + Kind().Str() + " " + Name().Str() + " would lead back to it");
        if (base->IsEmbedded() || (base->flags_ & flagRoot) || base->GetManager() != GetManager())
            SchemaViolation("a template must be an entity of the same database");
    }
    if (JbUndoRecord* undo = ActiveUndo())
        undo->SaveBase(this);
    if (base) {
        // Taken before the old template is let go, so that releasing the old one cannot free the
        // new one with it.
        base->AddRef();
        base->flags_ |= flagTemplate;
    }
    if (base_)
        base_->Release();
    base_ = base;
    Touch();
}

// Appends, so readers meet the references in the order they were linked. The reference count is
// not touched here: whoever made the link has raised it.
void JbEntity::LinkReference(JbRefLink* link) {
    // Only entities with a place in the tree are referred to.
    JbTreeEntity& tree = *Tree();
    link->prev = tree.lastReference_;
    link->next = nullptr;
    (tree.lastReference_ ? tree.lastReference_->next : tree.firstReference_) = link;
    tree.lastReference_ = link;
}

// Appending a link writes to the last link of its target, which was made long before and is seldom in the cache:
// done one after another for many links, with the lines asked for a few links ahead, those misses overlap.
void JbEntity::LinkReferences(const std::vector<JbRefLink*>& links) {
    // Works in two steps: the target 16 links ahead is asked for first, and 8 rounds later, when
    // it should be there, its last link is read from it and asked for in turn. Near the end of the
    // list both simply stop.
    constexpr std::size_t ahead = 8;
    auto tree = [](const JbRefLink* link) { return static_cast<JbTreeEntity*>(link->target); };
    const std::size_t count = links.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + 2 * ahead < count)
            __builtin_prefetch(tree(links[i + 2 * ahead]), 1);
        if (i + ahead < count)
            if (const JbRefLink* last = tree(links[i + ahead])->lastReference_)
                __builtin_prefetch(last, 1);
        links[i]->target->LinkReference(links[i]);
    }
}

// The link must be in this entity's list. A missing neighbour is taken to mean the first or last
// place, so a link that was not entered would clear the list's ends.
void JbEntity::UnlinkReference(JbRefLink* link) {
    JbTreeEntity& tree = *Tree();
    (link->prev ? link->prev->next : tree.firstReference_) = link->next;
    (link->next ? link->next->prev : tree.lastReference_) = link->prev;
    // `next` stays, so that a walk standing on this link can step on.
    link->prev = nullptr;
}

bool JbEntity::HasReverseReferences() const {
    for (JbRefLink* link = FirstReference(); link; link = link->next)
        if (link->Visible())
            return true;
    return false;
}

// Walks the whole list each time and leaves hidden links out. This is not the count that keeps the
// entity in memory.
std::uint32_t JbEntity::ReferenceCount() const {
    std::uint32_t n = 0;
    for (JbRefLink* link = FirstReference(); link; link = link->next)
        if (link->Visible())
            ++n;
    return n;
}

JbEntity::ReferenceIterator JbEntity::ReferenceBegin() const { return ReferenceIterator(FirstReference()); }
JbEntity::ReferenceIterator JbEntity::ReferenceEnd() const { return ReferenceIterator(nullptr); }

// Counted before the first step, so that a link freed from now on is kept until the iterator is
// destroyed.
JbEntity::ReferenceIterator::ReferenceIterator(JbRefLink* link) : link_(link) {
    ++liveReferenceWalks;
    SkipHidden();
}

// Every iterator counts as a walk for as long as it lives, placed or not, since each one's destructor ends one.
JbEntity::ReferenceIterator::ReferenceIterator() { ++liveReferenceWalks; }

JbEntity::ReferenceIterator::ReferenceIterator(const ReferenceIterator& o) : link_(o.link_) { ++liveReferenceWalks; }

// Assignment moves a walk that is live already: the count of walks stays as it is.
JbEntity::ReferenceIterator& JbEntity::ReferenceIterator::operator=(const ReferenceIterator& o) = default;

// The last walk to end deletes the links that were freed during it. An iterator that is kept for
// long therefore holds them all back.
JbEntity::ReferenceIterator::~ReferenceIterator() {
    if (--liveReferenceWalks == 0 && !deferredLinks.empty())
        FlushDeferredLinks();
}

// A link freed under the iterator is hidden, and its `next` still leads on. If that one has been
// freed too it has been kept as well, so the chain can be followed.
void JbEntity::ReferenceIterator::SkipHidden() {
    while (link_ && !link_->Visible())
        link_ = link_->next;
}

JbEntity::ReferenceIterator& JbEntity::ReferenceIterator::operator++() {
    if (link_) {
        link_ = link_->next;
        SkipHidden();
    }
    return *this;
}

// The entity that holds the reference, not its target; it may be an embedded one.
JbEntity* JbEntity::ReferenceIterator::Entity() const { return link_ ? link_->Attribute()->Parent() : nullptr; }
JbAttribute* JbEntity::ReferenceIterator::Attribute() const { return link_ ? link_->Attribute() : nullptr; }

JbUnit* JbEntity::DefaultUnit() const { return Owner()->unit_; }

// With `all` false, just what lay in the same unit as this entity moves along. A child in another
// unit stays and is not entered, so a grandchild below it stays too, even if it is in the old
// unit. Every unit that loses an entity is marked dirty, and so is the new one.
bool JbEntity::RecursiveSetToUnit(JbUnit* unit, bool all) {
    CheckAlive();
    if (!unit || IsEmbedded())
        return false;
    // Noted before the walk, whose first step overwrites it.
    JbUnit* old = unit_;
    auto move = [&](JbEntity* e, auto& self) -> void {
        if (e->unit_ && e->unit_ != unit)
            e->unit_->MarkDirty();
        e->unit_ = unit;
        if (JbChildren* children = e->Children())
            for (JbEntity* c = children->first; c; c = c->Tree()->orderNext_)
                if (all || c->unit_ == old)
                    self(c, self);
    };
    move(this, move);
    unit->MarkDirty();
    return true;
}
