#pragma once
// The formula benchmarks: "formula/nimbex" and "formula/yardstick", each evaluating the same conversion
// formulas over the same inputs.

namespace bench {

void RegisterFormulaEvaluation(double minTime, int repetitions);

} // namespace bench
