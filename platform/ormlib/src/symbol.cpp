#include "ormlib/symbol.h"
#include "internal.h"

#include <cstdlib>
#include <cstring>
#include <new>

const JbSymbol JbSymbol::m_nullSym{};

std::size_t ormlib::HashText(std::string_view text) {
    // Eight bytes a step, and the last few in at most two loads: every name of every file read is interned, and
    // every reference read is looked up, so this runs once per word.
    constexpr std::uint64_t k = 0x9e3779b97f4a7c15ull;
    std::uint64_t h = text.size() * k;
    const char* p = text.data();
    std::size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        h = (h ^ word) * k;
        h ^= h >> 29;
    }
    if (n) {
        // The last one to seven bytes, in at most two loads; each byte counts once at least.
        auto load = [](const char* at, std::size_t size) {
            std::uint32_t v = 0;
            std::memcpy(&v, at, size);
            return static_cast<std::uint64_t>(v);
        };
        std::uint64_t word = n >= 4   ? load(p, 4) | load(p + n - 4, 4) << 32
                             : n >= 2 ? load(p, 2) | load(p + n - 1, 1) << 16
                                      : load(p, 1);
        h = (h ^ word) * k;
    }
    // The table takes the low bits: fold the high ones, which the multiplications filled, into them.
    h ^= h >> 32;
    h *= k;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

namespace {

using ormlib::HashText;

// The slot and the check of a text: its hash's low bits, never 0, which marks a free slot.
std::uint32_t Tag(std::string_view text) {
    auto tag = static_cast<std::uint32_t>(HashText(text));
    return tag ? tag : 1;
}

template <class T> T* Zeroed(std::size_t count) {
    auto* p = static_cast<T*>(std::calloc(count, sizeof(T)));
    if (!p)
        throw std::bad_alloc();
    return p;
}

std::uint32_t RecordLength(const char* record) {
    std::uint32_t length;
    std::memcpy(&length, record, sizeof length);
    return length;
}

std::string_view RecordText(const char* record) {
    return std::string_view(record + sizeof(std::uint32_t), RecordLength(record));
}

constexpr std::size_t blockSize = std::size_t{64} * 1024;

} // namespace

void JbSymbol::Init(JbSymbolSpace& space, std::string_view text) { *this = space.Intern(text); }

JbSymbolSpace& JbSymbol::GlobalSpace() {
    // Built on first use, so that it is ready for any static initialiser that interns a name.
    static JbSymbolSpace* space = new JbSymbolSpace;
    return *space;
}

JbSymbol JbSymbol::Intern(std::string_view text) { return GlobalSpace().Intern(text); }
JbSymbol JbSymbol::Find(std::string_view text) { return GlobalSpace().Find(text); }

JbSymbolSpace::JbSymbolSpace() {
    mask_ = 1023;
    slots_ = Zeroed<const char*>(mask_ + 1);
    tags_ = Zeroed<std::uint32_t>(mask_ + 1);
}

JbSymbolSpace::~JbSymbolSpace() {
    std::free(slots_);
    std::free(tags_);
    while (blocks_) {
        void* next = *static_cast<void**>(blocks_);
        std::free(blocks_);
        blocks_ = next;
    }
}

std::size_t JbSymbolSpace::Slot(std::string_view text, std::uint32_t tag) const {
    std::size_t i = tag & mask_;
    while (tags_[i] && (tags_[i] != tag || !ormlib::SameText(RecordText(slots_[i]), text)))
        i = (i + 1) & mask_;
    return i;
}

JbSymbol JbSymbolSpace::Find(std::string_view text) const {
    std::size_t i = Slot(text, Tag(text));
    return tags_[i] ? JbSymbol(slots_[i]) : JbSymbol();
}

JbSymbol JbSymbolSpace::Intern(std::string_view text) {
    std::uint32_t tag = Tag(text);
    std::size_t i = Slot(text, tag);
    if (tags_[i])
        return JbSymbol(slots_[i]);
    if ((count_ + 1) * 2 > mask_) {
        Grow(count_ + 1);
        i = Slot(text, tag);
    }
    slots_[i] = Allocate(text);
    tags_[i] = tag;
    ++count_;
    return JbSymbol(slots_[i]);
}

void JbSymbolSpace::Reserve(std::size_t more) {
    if (more <= mask_ / 2 - count_)
        return;
    Grow(count_ + more);
}

void JbSymbolSpace::Grow(std::size_t count) {
    std::size_t newMask = mask_ * 2 + 1;
    while (count * 2 > newMask)
        newMask = newMask * 2 + 1;
    auto* slots = Zeroed<const char*>(newMask + 1);
    std::uint32_t* tags = nullptr;
    try {
        tags = Zeroed<std::uint32_t>(newMask + 1);
    } catch (...) {
        std::free(slots);
        throw;
    }
    for (std::size_t i = 0; i <= mask_; ++i) {
        if (!tags_[i])
            continue;
        std::size_t j = tags_[i] & newMask;
        while (tags[j])
            j = (j + 1) & newMask;
        slots[j] = slots_[i];
        tags[j] = tags_[i];
    }
    std::free(slots_);
    std::free(tags_);
    slots_ = slots;
    tags_ = tags;
    mask_ = newMask;
}

std::uint32_t JbSymbolSpace::NumberWord(JbSymbol name) {
    std::uint32_t word = name.Word();
    if (word != 0 || name.IsNull() || this != &JbSymbol::GlobalSpace() || Find(name.Text()) != name)
        return word;
    word = ++words_;
    // The record lies in a block of this space, which is writable: only the handle to it is const.
    std::memcpy(const_cast<char*>(name.text_) - sizeof word, &word, sizeof word);
    return word;
}

const char* JbSymbolSpace::Allocate(std::string_view text) {
    if (text.size() > 0xFFFFFFF0u)
        throw std::bad_alloc();
    // The word number, the length, the characters and a terminating zero; the record begins at the length.
    std::size_t need = 2 * sizeof(std::uint32_t) + text.size() + 1;
    need = (need + alignof(std::uint32_t) - 1) & ~(alignof(std::uint32_t) - 1);
    if (!block_ || need > blockLeft_) {
        std::size_t size = need + sizeof(void*) > blockSize ? need + sizeof(void*) : blockSize;
        void* block = std::malloc(size);
        if (!block)
            throw std::bad_alloc();
        *static_cast<void**>(block) = blocks_;
        blocks_ = block;
        block_ = static_cast<char*>(block) + sizeof(void*);
        blockLeft_ = size - sizeof(void*);
    }
    const std::uint32_t noWord = 0;
    std::memcpy(block_, &noWord, sizeof noWord);
    char* record = block_ + sizeof noWord;
    auto length = static_cast<std::uint32_t>(text.size());
    std::memcpy(record, &length, sizeof length);
    if (!text.empty())
        std::memcpy(record + sizeof length, text.data(), text.size());
    record[sizeof length + text.size()] = '\0';
    block_ += need;
    blockLeft_ -= need;
    return record;
}
