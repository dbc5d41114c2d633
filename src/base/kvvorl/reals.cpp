// Real attributes read as integers.

#include "vorl/root.h"

#include "kvvorl/library.h"

#include <cmath>

bool KvRoot::GetRoundedReal(JbSymbol attr, std::int32_t& value, std::uint32_t pos) const {
    double stored = 0.0;
    if (!GetReal(attr, stored, pos))
        return false;
    // Rounding from the floor rather than adding 0.5 first keeps the sum from rounding up a value just below a
    // half, and keeps whole negative numbers as they are.
    double whole = std::floor(stored);
    if (stored - whole >= 0.5)
        whole += 1.0;
    value = kvvorl::ToInteger(whole);
    return true;
}
