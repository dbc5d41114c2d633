#include "ormlib/symbol.h"

#include <cstdlib>
#include <cstring>
#include <new>

const JbSymbol JbSymbol::m_nullSym{};

namespace {

std::size_t HashText(std::string_view text) {
    // Eight bytes a step: every name of every file read is interned, so this runs once per word.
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

std::uint32_t JbSymbol::Length() const { return RecordLength(text_); }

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
    slots_ = static_cast<const char**>(std::calloc(mask_ + 1, sizeof(const char*)));
    if (!slots_)
        throw std::bad_alloc();
}

JbSymbolSpace::~JbSymbolSpace() {
    std::free(slots_);
    while (blocks_) {
        void* next = *static_cast<void**>(blocks_);
        std::free(blocks_);
        blocks_ = next;
    }
}

std::size_t JbSymbolSpace::Slot(std::string_view text, std::size_t hash) const {
    std::size_t i = hash & mask_;
    while (slots_[i] && RecordText(slots_[i]) != text)
        i = (i + 1) & mask_;
    return i;
}

JbSymbol JbSymbolSpace::Find(std::string_view text) const {
    std::size_t i = Slot(text, HashText(text));
    return slots_[i] ? JbSymbol(slots_[i]) : JbSymbol();
}

JbSymbol JbSymbolSpace::Intern(std::string_view text) {
    std::size_t hash = HashText(text);
    std::size_t i = Slot(text, hash);
    if (slots_[i])
        return JbSymbol(slots_[i]);
    if ((count_ + 1) * 2 > mask_) {
        Grow();
        i = Slot(text, hash);
    }
    slots_[i] = Allocate(text);
    ++count_;
    return JbSymbol(slots_[i]);
}

void JbSymbolSpace::Grow() {
    std::size_t newMask = mask_ * 2 + 1;
    auto* fresh = static_cast<const char**>(std::calloc(newMask + 1, sizeof(const char*)));
    if (!fresh)
        throw std::bad_alloc();
    for (std::size_t i = 0; i <= mask_; ++i) {
        if (!slots_[i])
            continue;
        std::size_t j = HashText(RecordText(slots_[i])) & newMask;
        while (fresh[j])
            j = (j + 1) & newMask;
        fresh[j] = slots_[i];
    }
    std::free(slots_);
    slots_ = fresh;
    mask_ = newMask;
}

const char* JbSymbolSpace::Allocate(std::string_view text) {
    if (text.size() > 0xFFFFFFF0u)
        throw std::bad_alloc();
    std::size_t need = sizeof(std::uint32_t) + text.size() + 1;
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
    char* record = block_;
    auto length = static_cast<std::uint32_t>(text.size());
    std::memcpy(record, &length, sizeof length);
    if (!text.empty())
        std::memcpy(record + sizeof length, text.data(), text.size());
    record[sizeof length + text.size()] = '\0';
    block_ += need;
    blockLeft_ -= need;
    return record;
}
