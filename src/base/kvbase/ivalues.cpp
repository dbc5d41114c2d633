// Internal value blocks: their index arithmetic and the short element list.

#include "vorl/values.h"

#include "kvvorl/library.h"

#include <cmath>

namespace {

// Positions are computed as the interface's 32-bit integers; where sizes that nobody checked make them overflow,
// they wrap instead of being undefined.
std::int32_t Wrapped(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t U(std::int32_t value) { return static_cast<std::uint32_t>(value); }

bool CountsAsZero(double value) { return value == 0.0 || std::isnan(value); }

} // namespace

std::int32_t KvIValues::GetSize() const { return Wrapped(U(rSize_[0]) * U(rSize_[1]) * U(rSize_[2])); }

std::int32_t KvIValues::GetSize(std::int32_t i) const { return i >= 0 && i < dim_ ? GetRSize(dim_ - 1 - i) : 1; }

std::int32_t KvIValues::Index(std::int32_t a, std::int32_t b, std::int32_t c) const {
    switch (dim_) {
    case 0:
        return 0;
    case 1:
        return a;
    case 2:
        return Wrapped(U(a) * U(rSize_[0]) + U(b));
    default:
        return Wrapped((U(a) * U(rSize_[1]) + U(b)) * U(rSize_[0]) + U(c));
    }
}

std::int32_t KvIValues::RIndex(std::int32_t a, std::int32_t b, std::int32_t c) const {
    return Wrapped((U(c) * U(rSize_[1]) + U(b)) * U(rSize_[0]) + U(a));
}

void KvIValues::Reserve(std::int32_t n) {
    if (n > 0)
        elems_.reserve(static_cast<std::size_t>(n));
}

double KvIValues::GetInternalElem(std::int32_t i) const { return U(i) < elems_.size() ? elems_[U(i)] : 0.0; }

void KvIValues::SetInternalElem(double value, std::int32_t i) {
    // A negative position taken as unsigned would ask for billions of zeros before it.
    if (i < 0)
        kvvorl::Throw<JbException>(76, 1010, "KvIValues::SetInternalElem: negative position " + std::to_string(i));
    const std::size_t pos = U(i);
    if (!CountsAsZero(value)) {
        if (pos >= elems_.size())
            elems_.resize(pos + 1, 0.0);
        elems_[pos] = value;
        return;
    }
    if (pos >= elems_.size())
        return;
    if (pos + 1 < elems_.size()) {
        elems_[pos] = 0.0;
        return;
    }
    elems_.pop_back();
    while (!elems_.empty() && elems_.back() == 0.0)
        elems_.pop_back();
}

void KvIValues::EraseValues() {
    isString_ = false;
    text_.clear();
    elems_.clear();
}
