#pragma once
// Small values that travel across the interface.

#include "vorl/root.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// Where a value found by a semantic getter came from: valid (a value was found), read-only (it cannot be
/// edited here), indirect (it was found on another entity), in template (it comes from the entity's template).
/// Other bits are carried along and never interpreted.
class KvIMode {
public:
    static constexpr std::int32_t valid = 1, readOnly = 2, indirect = 4, inTemplate = 8;

    KvIMode() = default;
    explicit KvIMode(std::int32_t word) : word_(word) {}

    std::int32_t Word() const { return word_; }
    bool IsValid() const { return word_ & valid; }
    bool IsReadOnly() const { return word_ & readOnly; }
    bool IsIndirect() const { return word_ & indirect; }
    bool IsInTemplate() const { return word_ & inTemplate; }
    void SetValid(bool on) { Set(valid, on); }
    void SetReadOnly(bool on) { Set(readOnly, on); }
    void SetIndirect(bool on) { Set(indirect, on); }
    void SetInTemplate(bool on) { Set(inTemplate, on); }
    void Reset() { word_ = 0; }

private:
    void Set(std::int32_t bit, bool on) { word_ = on ? (word_ | bit) : (word_ & ~bit); }
    std::int32_t word_ = 0;
};

// Attribute names and check options

/// An ordered list of schema symbols, duplicates kept: checks append the names of the faulty attributes to it,
/// and callers pass attribute lists in it. Positions count from 0.
class KvINames {
public:
    std::uint32_t Size() const { return static_cast<std::uint32_t>(symbols_.size()); }
    /// The symbol at `pos`; the null symbol beyond the end.
    JbSymbol Get(std::uint32_t pos) const { return pos < Size() ? symbols_[pos] : JbSymbol(); }
    /// Replaces the symbol at `pos`; at or beyond the end it is appended.
    void Set(JbSymbol symbol, std::uint32_t pos);
    KvINames& operator+=(JbSymbol symbol);
    KvINames& operator+=(const KvINames& other);
    /// Inserts before the symbol at `pos`; kvAppend, or a position at or beyond the end, appends.
    void Add(JbSymbol symbol, std::uint32_t pos = kvAppend);
    /// Inserts all of `other`, in its order, before the symbol at `pos`; `other` may be this list.
    void Add(const KvINames& other, std::uint32_t pos = kvAppend);
    /// Removes the symbol at `pos`; the later ones move down. Nothing beyond the end.
    void Remove(std::uint32_t pos);
    void Reset() { symbols_.clear(); }
    /// Whether the symbol occurs in the list.
    bool Find(JbSymbol symbol) const;

private:
    std::vector<JbSymbol> symbols_;
};

/// How a consistency check runs: whether it repairs what it reports, the setting it runs in, and named integer
/// options that the whole-project check reads ("Verbose", "DeleteUndefinedEntities", "ReleaseDeletedEntities").
class KvICheckOptions {
public:
    /// Any 32-bit value may be given; the checks tell only quietMembers from the rest, which behave as
    /// standardEnvironment.
    enum CheckEnvironment : std::int32_t {
        standardEnvironment = 0,
        /// Superfluous compound members, members that are not local to their owner and empty source-section
        /// containers are neither reported nor counted against the check; a repair still mends them.
        quietMembers = 2,
    };

    KvICheckOptions() = default;
    explicit KvICheckOptions(bool repair, CheckEnvironment environment = standardEnvironment)
        : repair_(repair), environment_(environment) {}

    bool Repair() const { return repair_; }
    void SetRepair(bool repair) { repair_ = repair; }
    CheckEnvironment Environment() const { return environment_; }
    void SetEnvironment(CheckEnvironment environment) { environment_ = environment; }

    /// Appends the option. An option of the same name that is already there keeps winning: GetOption finds the
    /// first.
    void AddOption(const std::string& name, std::int32_t value) { options_.emplace_back(name, value); }
    /// The value of the first option of exactly that name (case matters); false, and `value` unchanged, when
    /// there is none.
    bool GetOption(const std::string& name, std::int32_t& value) const;

private:
    bool repair_ = false;
    CheckEnvironment environment_ = standardEnvironment;
    std::vector<std::pair<std::string, std::int32_t>> options_;
};

// Internal value blocks

/// The internal (not yet converted) values of a type or instance: a scalar or a block of up to three dimensions
/// of doubles, or one text. Positions are storage positions, counted from 0: `rSize[0]` is the size of the
/// fastest-varying index. Only a prefix of the elements is held; every element beyond it reads as 0, and a
/// block filled through SetInternalElem never holds a trailing 0.
///
/// Two orders address the same storage. Index(a, b, c) takes the first index as the slowest (the order of a C
/// array, whose sizes GetSize(i) gives); RIndex(a, b, c) takes it as the fastest (sizes GetRSize(i)). Indices
/// beyond the dimension are 0.
class KvIValues {
public:
    KvIValues() : KvIValues(0, 1, 1, 1) {}
    /// `dim` dimensions (0 for a scalar) with the storage sizes `r0` (fastest) to `r2`; no elements, no text.
    KvIValues(std::int32_t dim, std::int32_t r0, std::int32_t r1, std::int32_t r2) : dim_(dim), rSize_{r0, r1, r2} {}

    bool IsString() const { return isString_; }
    void SetIsString(bool isString) { isString_ = isString; }
    std::int32_t GetDim() const { return dim_; }
    const std::string& GetString() const { return text_; }
    void SetString(const std::string& text) { text_ = text; }

    /// The number of elements the block stands for: the product of the three storage sizes.
    std::int32_t GetSize() const;
    /// The size of index `i` in the order of Index: that of storage size dim-1-i; 1 beyond the dimension.
    std::int32_t GetSize(std::int32_t i) const;
    /// Storage size `i` (0 to 2), the size of index `i` in the order of RIndex; 1 for any other `i`.
    std::int32_t GetRSize(std::int32_t i) const { return i >= 0 && i < 3 ? rSize_[i] : 1; }
    std::int32_t GetESize(bool reversed, std::int32_t i) const { return reversed ? GetRSize(i) : GetSize(i); }
    /// The storage position of (a, b, c) with the first index slowest.
    std::int32_t Index(std::int32_t a, std::int32_t b = 0, std::int32_t c = 0) const;
    /// The storage position of (a, b, c) with the first index fastest.
    std::int32_t RIndex(std::int32_t a, std::int32_t b = 0, std::int32_t c = 0) const;
    std::int32_t EIndex(bool reversed, std::int32_t a, std::int32_t b = 0, std::int32_t c = 0) const {
        return reversed ? RIndex(a, b, c) : Index(a, b, c);
    }

    /// The number of elements held.
    std::int32_t GetInternalSize() const { return static_cast<std::int32_t>(elems_.size()); }
    /// Room for `n` elements; the number held stays.
    void Reserve(std::int32_t n);
    /// The element at storage position `i`; 0 beyond those held, and for a negative position.
    double GetInternalElem(std::int32_t i) const;
    /// Writes the element at storage position `i`, holding zeros up to it where needed. A 0 (or NaN, which counts
    /// as 0) is not held at the end: the list is cut back to its last element that is not 0. Raises JbException
    /// (76/1010) for a negative position.
    void SetInternalElem(double value, std::int32_t i);
    double GetElem(std::int32_t a, std::int32_t b = 0, std::int32_t c = 0) const {
        return GetInternalElem(Index(a, b, c));
    }
    void SetElem(double value, std::int32_t a, std::int32_t b = 0, std::int32_t c = 0) {
        SetInternalElem(value, Index(a, b, c));
    }
    /// Clears the text and the elements and makes the block a numeric one; the dimension and sizes stay.
    void EraseValues();

private:
    bool isString_ = false;
    std::int32_t dim_;
    std::int32_t rSize_[3];
    std::string text_;
    std::vector<double> elems_;
};
