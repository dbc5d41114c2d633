#pragma once
// The inner structures of entities, shared by the database's sources.

#include "kestrin/memory.h"
#include "ormlib/entity.h"
#include "ormlib/manager.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>
#include <vector>

/// A text value: its length, then its bytes.
struct JbText {
    std::uint32_t size;
    char data[1];

    static JbText* Make(std::string_view text) {
        auto* t = static_cast<JbText*>(std::malloc(sizeof(JbText) + text.size()));
        if (!t)
            throw std::bad_alloc();
        t->size = static_cast<std::uint32_t>(text.size());
        if (!text.empty())
            std::memcpy(t->data, text.data(), text.size());
        t->data[text.size()] = '\0';
        return t;
    }
    static void Free(JbText* t) { std::free(t); }
    std::string_view View() const { return {data, size}; }
};

/// Key lookup in a long list of references: built on first use, kept up to date by appends, dropped by any
/// other change.
struct JbKeyIndex {
    struct Hash {
        std::size_t operator()(const JbEntityKey& k) const { return k.kind.Hash() * 31 + k.name.Hash(); }
    };
    struct Entry {
        JbEntityKey key;
        JbEntity* entity;
    };
    std::vector<Entry> slots; // open addressing, power-of-two size
    std::size_t used = 0;

    JbEntity* Find(const JbEntityKey& key) const;
    void Insert(const JbEntityKey& key, JbEntity* entity); // keeps the first entity of a key
};

/// The children of an entity: a table by key, groups by kind in schema order, and the stored order.
struct JbChildren {
    struct Group {
        const JbMetaEntity* kind;
        JbEntity* first;
        JbEntity* last;
    };
    // Open addressing by key. Beside each child lie 32 bits of its key's hash (never 0, which marks a free
    // slot), which also choose its slot, so that a probe reads a child only when they match and growing reads
    // none: a database root holds a hundred thousand children.
    std::vector<JbEntity*> slots;
    std::vector<std::uint32_t> tags;
    std::size_t used = 0;
    std::vector<Group> groups;
    JbEntity* first = nullptr;
    JbEntity* last = nullptr;
    std::uint32_t size = 0;

    JbEntity* Find(const JbEntityKey& key) const;
    void Insert(JbEntity* child);
    void Erase(JbEntity* child);
    /// Makes room for `count` children in all, at once instead of step by step.
    void Reserve(std::size_t count);
    void Link(JbEntity* child); // into its group and the stored order, at the end
    void Unlink(JbEntity* child);
    std::size_t GroupIndex(const JbMetaEntity* kind) const; // of the first group at or after `kind`

private:
    static JbTreeEntity& Node(JbEntity* child) { return *static_cast<JbTreeEntity*>(child); }
    void Grow() { Rehash(slots.empty() ? 8 : slots.size() * 2); }
    void Rehash(std::size_t slotCount);
    void Place(JbEntity* child, std::uint32_t tag);
    // Symbols hash as their addresses, whose low bits are alike: they are mixed before a slot is chosen.
    static std::uint64_t HashKey(JbSymbol kind, JbSymbol name) {
        std::uint64_t h = (kind.Hash() * 31 + name.Hash()) * 0x9E3779B97F4A7C15ull;
        return h ^ (h >> 29);
    }
    static std::uint32_t Tag(std::uint64_t hash) {
        auto tag = static_cast<std::uint32_t>(hash >> 32);
        return tag ? tag : 1;
    }
};

/// What an undo record keeps of the state at EnableUndo. While it restores or keeps, it records nothing.
struct JbUndoRecord {
    struct EntityState {
        JbEntity* entity = nullptr; // held by `held`; null once forgotten
        bool nameSaved = false;
        JbSymbol name;
        bool attributesSaved = false;
        std::vector<JbAttribute*> attributes;
        bool baseSaved = false;
        JbEntity* base = nullptr; // held while saved
    };
    struct AttributeState {
        JbEntity* entity = nullptr; // the attribute's entity; null once forgotten
        JbAttribute* attribute = nullptr;
        std::vector<JbValue> values; // links and embedded entities shared, texts copied
    };

    JbEntity* owner = nullptr;
    bool busy = false;
    std::vector<EntityState> entities;
    std::vector<AttributeState> attributes;
    std::unordered_set<const JbAttribute*> savedAttributes;
    std::vector<JbEntityPtr> held; // every entity whose state is kept

    EntityState& StateOf(JbEntity* entity);
    void SaveValues(JbAttribute* attribute);
    void SaveAttributeList(JbEntity* entity);
    void SaveName(JbEntity* entity);
    void SaveBase(JbEntity* entity);
    /// An embedded entity of the owner goes: what was kept of it is let go.
    void Forget(const JbEntity* entity);
    void Restore();
    void Keep();
    void KeepAttribute(const JbAttribute* attribute);
    /// Appends a reference that may lead to a removed entity, as a copy of one does.
    static void CopyReference(JbAttribute& attribute, JbEntity* target);
    /// Gives a copy the template of its source, which may be removed.
    static void CopyBase(JbEntity& copy, JbEntity* base);

private:
    static void Discard(AttributeState& state);
    void RestoreValues(AttributeState& state);
    void RestoreEntity(EntityState& state);
};

struct JbEntityExtra {
    JbUndoRecord* undo = nullptr;
};

namespace ormlib {

/// A hash of a short text such as a name or a path, as the symbol space takes it.
std::size_t HashText(std::string_view text);

/// Whether `size` bytes at `a` and `b` are equal. For the short texts of names and paths, which are compared
/// by the hundred thousand once their hashes matched: eight bytes a step, the last few in two loads, inline.
inline bool SameBytes(const char* a, const char* b, std::size_t size) {
    auto load8 = [](const char* at) {
        std::uint64_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    };
    auto load4 = [](const char* at) {
        std::uint32_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    };
    if (size >= 8) {
        for (std::size_t i = 0; i + 8 < size; i += 8)
            if (load8(a + i) != load8(b + i))
                return false;
        return load8(a + size - 8) == load8(b + size - 8);
    }
    if (size >= 4)
        return load4(a) == load4(b) && load4(a + size - 4) == load4(b + size - 4);
    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
inline bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}

/// Memory for many objects of one size: blocks handed out slot by slot, freed slots kept on a list for reuse.
/// A database holds hundreds of thousands of entities, attributes and references; this spares the general
/// allocator its per-object cost. A pool's first blocks are small, so that a small database stays small; later
/// ones are large blocks, whose first touch costs one page fault for many pages. A block's slots are taken in
/// turn, so that no page is touched before it is used. Used from one thread at a time, like the database.
#if defined(__SANITIZE_ADDRESS__)
#define ORMLIB_POOLS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORMLIB_POOLS 0
#endif
#endif
#ifndef ORMLIB_POOLS
#define ORMLIB_POOLS 1
#endif

template <std::size_t size, std::size_t alignment = alignof(std::max_align_t)> class FixedPool {
public:
    static void* Get() {
        // Under the address sanitizer every object gets memory of its own, so that a use after free is seen.
        if (!ORMLIB_POOLS)
            return ::operator new(size);
        State& s = Pool();
        if (Free* slot = s.free) {
            s.free = slot->next;
            return slot;
        }
        if (s.next == s.end)
            Refill(s);
        char* slot = s.next;
        s.next += slotSize;
        return slot;
    }
    static void Put(void* p) {
        if (!ORMLIB_POOLS) {
            ::operator delete(p);
            return;
        }
        State& s = Pool();
        auto* slot = static_cast<Free*>(p);
        slot->next = s.free;
        s.free = slot;
    }

private:
    struct Free {
        Free* next;
    };
    struct State {
        Free* free = nullptr;
        char* next = nullptr; // the untouched rest of the newest block
        char* end = nullptr;
        std::size_t blocks = 0;
    };
    // Slots keep only the alignment their objects need: rounding to the largest would add a word to each.
    static constexpr std::size_t slotSize = (size + alignment - 1) / alignment * alignment;
    static constexpr std::size_t smallBlockBytes = std::size_t{64} * 1024;
    static constexpr std::size_t smallBlocks = 16;
    static_assert(slotSize <= smallBlockBytes && alignment <= alignof(std::max_align_t));
    static State& Pool() {
        static State state;
        return state;
    }
    static void Refill(State& s) {
        bool large = s.blocks >= smallBlocks;
        std::size_t bytes = large ? JbMemory::largeBlockBytes : smallBlockBytes;
        void* block = large ? JbMemory::AllocateLargeBlock() : std::malloc(bytes);
        if (!block)
            throw std::bad_alloc();
        ++s.blocks;
        s.next = static_cast<char*>(block);
        s.end = s.next + bytes / slotSize * slotSize;
    }
};

/// Internal flag bits of entities, beside the public ones.
constexpr std::uint32_t flagRoot = 1u << 7;
constexpr std::uint32_t flagParentHeld = 1u << 8;  // a removed entity holds its parent
constexpr std::uint32_t flagDormant = 1u << 9;     // an embedded value taken out while an undo record keeps it
constexpr std::uint32_t flagKeptByUndo = 1u << 10; // an embedded value that an undo record holds
constexpr std::uint32_t flagTemplate = 1u << 11;   // some entity took this one as its template

/// Frees a reference link, or defers that while a reference walk could still stand on it.
void FreeLink(JbRefLink* link);
JbRefLink* NewLink(JbEntity* target, JbAttribute* attribute);

/// Interns schema texts, so that every database with the same schema shares one schema object, which lives
/// as long as the process (entities of closed databases still name their kinds through it).
const JbMetaEntityManager* InternSchema(std::string_view text, const std::string& fileName, std::string& error);
const JbMetaEntityManager* EmptySchema();

} // namespace ormlib
