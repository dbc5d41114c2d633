#pragma once
// A map from interned names to values, for the schema's lookups of kinds and attributes by name. Symbols are
// pointers, so a probe hashes the pointer and compares it; the table is flat and kept at most half full, which
// makes a lookup one or two reads of adjacent slots.

#include "ormlib/symbol.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class T> class JbSymbolMap {
public:
    /// The value of `name`, or null when the map has none.
    const T* Find(JbSymbol name) const {
        if (count_ == 0)
            return nullptr;
        for (std::size_t i = Home(name);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.first == name)
                return &slot.second;
            if (slot.first.IsNull())
                return nullptr;
        }
    }
    T* Find(JbSymbol name) { return const_cast<T*>(static_cast<const JbSymbolMap&>(*this).Find(name)); }
    bool Contains(JbSymbol name) const { return Find(name) != nullptr; }

    /// The value of `name`, made with T() when the map has none. `name` is not the null symbol.
    T& operator[](JbSymbol name) {
        if (T* found = Find(name))
            return *found;
        if (2 * (count_ + 1) > slots_.size())
            Grow();
        std::size_t i = Home(name);
        while (!slots_[i].first.IsNull())
            i = (i + 1) & mask_;
        slots_[i].first = name;
        ++count_;
        return slots_[i].second;
    }

    std::size_t Size() const { return count_; }
    void Clear() {
        slots_.clear();
        mask_ = 0;
        count_ = 0;
    }

private:
    using Slot = std::pair<JbSymbol, T>;

    std::size_t Home(JbSymbol name) const {
        // Fibonacci hashing spreads the aligned pointers over the slots.
        const auto bits = static_cast<std::uint64_t>(name.Hash()) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(bits >> 32) & mask_;
    }
    void Grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 16 : 2 * old.size(), Slot());
        mask_ = slots_.size() - 1;
        count_ = 0;
        for (Slot& slot : old)
            if (!slot.first.IsNull())
                (*this)[slot.first] = std::move(slot.second);
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
};
