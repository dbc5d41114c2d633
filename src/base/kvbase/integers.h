#pragma once
// The integer value of an expression, as defines and enumerators read it.

#include "vorl/cdesc.h"

#include <cstdint>

namespace kvbase {

/// The result of an expression with an integer result, an unsigned one as its 32-bit pattern; false for a real
/// result and for an expression that fails (which its evaluation reports).
bool IntegerResult(const KvValExpression& expression, std::int32_t& value, bool& isSigned);

} // namespace kvbase
