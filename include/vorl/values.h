#pragma once
// Small values that travel across the interface.

#include <cstdint>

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
