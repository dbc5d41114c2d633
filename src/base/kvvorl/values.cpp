// Attribute-name lists and check options.

#include "vorl/values.h"

#include <algorithm>

namespace {

std::vector<JbSymbol>::iterator At(std::vector<JbSymbol>& symbols, std::uint32_t pos) {
    return pos < symbols.size() ? symbols.begin() + pos : symbols.end();
}

} // namespace

void KvINames::Set(JbSymbol symbol, std::uint32_t pos) {
    if (pos < Size())
        symbols_[pos] = symbol;
    else
        symbols_.push_back(symbol);
}

KvINames& KvINames::operator+=(JbSymbol symbol) {
    symbols_.push_back(symbol);
    return *this;
}

KvINames& KvINames::operator+=(const KvINames& other) {
    Add(other, kvAppend);
    return *this;
}

void KvINames::Add(JbSymbol symbol, std::uint32_t pos) { symbols_.insert(At(symbols_, pos), symbol); }

void KvINames::Add(const KvINames& other, std::uint32_t pos) {
    // Inserting a range of the vector into itself is undefined; a list that adds itself adds a copy.
    if (&other == this) {
        const std::vector<JbSymbol> added(symbols_.begin(), symbols_.end());
        symbols_.insert(At(symbols_, pos), added.begin(), added.end());
        return;
    }
    symbols_.insert(At(symbols_, pos), other.symbols_.begin(), other.symbols_.end());
}

void KvINames::Remove(std::uint32_t pos) {
    if (pos < Size())
        symbols_.erase(symbols_.begin() + pos);
}

bool KvINames::Find(JbSymbol symbol) const {
    return std::find(symbols_.begin(), symbols_.end(), symbol) != symbols_.end();
}

bool KvICheckOptions::GetOption(const std::string& name, std::int32_t& value) const {
    auto found =
        std::find_if(options_.begin(), options_.end(), [&](const auto& option) { return option.first == name; });
    if (found == options_.end())
        return false;
    value = found->second;
    return true;
}
