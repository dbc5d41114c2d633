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
