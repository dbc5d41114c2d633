#include "ormlib/symbol.h"

#include <cstdlib>
#include <cstring>
#include <new>

const JbSymbol JbSymbol::m_nullSym{};

namespace {

std::size_t HashText(std::string_view text) {
    // Eight bytes a step; names are short, and the table is a power of two, so the high bits are folded in.
    constexpr std::uint64_t k = 0x9E3779B97F4A7C15ull;
    std::uint64_t h = text.size() * k;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + i, 8);
        h = (h ^ w) * k;
        h ^= h >> 29;
    }
    std::uint64_t tail = 0;
    if (text.size() > i)
        std::memcpy(&tail, text.data() + i, text.size() - i);
    h = (h ^ tail) * k;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

std::uint32_t RecordLength(const char* record) {
    std::uint32_t length;
    std::memcpy(&length, record, sizeof length);
    return length;
}

std::string_view RecordText(const char* record) {
    return std::string_view(record + sizeof(std::uint32_t), RecordLength(record));
}

constexpr std::size_t blockSize = 64 * 1024;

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
    if (need > blockLeft_) {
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
