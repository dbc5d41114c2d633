// The speed of formula evaluation: Nimbex beside the yardstick (muparser) on the formulas that conversions hold.

#include "formula.h"

#include "nimbex/formula.h"

#include <muParser.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace bench {
namespace {

// A linear conversion, its inverse, a falling one and one with functions, each in the two languages, which
// differ only in how a power is written.
struct Formula {
    const char* nimbex;
    const char* yardstick;
};
const Formula formulas[] = {{"X*0.728-1.5", "X*0.728-1.5"},
                            {"(X-(-1.5))/0.728", "(X-(-1.5))/0.728"},
                            {"1000/(X+0.5)", "1000/(X+0.5)"},
                            {"pow(X,2)/3+sqrt(X)", "X^2/3+sqrt(X)"}};

// Inputs across the range of an unsigned byte, as internal values of a measurement are.
std::vector<double> Inputs() {
    std::vector<double> x(1024);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i % 256) + 0.25;
    return x;
}

void EvaluateNimbex(benchmark::State& state) {
    std::vector<NbFormula> objects(std::size(formulas));
    for (std::size_t f = 0; f < objects.size(); ++f)
        if (!objects[f].SetFormula(formulas[f].nimbex, 0, 255)) {
            state.SkipWithError("Nimbex cannot read a formula");
            return;
        }
    const std::vector<double> inputs = Inputs();
    for (auto _ : state)
        for (const NbFormula& formula : objects)
            for (double x : inputs) {
                double y = 0.0;
                formula.Calculate(y, x);
                benchmark::DoNotOptimize(y);
            }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(objects.size() * inputs.size()));
}

void EvaluateYardstick(benchmark::State& state) {
    double x = 0.0;
    std::vector<mu::Parser> parsers(std::size(formulas));
    try {
        for (std::size_t f = 0; f < parsers.size(); ++f) {
            parsers[f].DefineVar("X", &x);
            parsers[f].SetExpr(formulas[f].yardstick);
            parsers[f].Eval();
        }
    } catch (const mu::Parser::exception_type&) {
        state.SkipWithError("the yardstick cannot read a formula");
        return;
    }
    const std::vector<double> inputs = Inputs();
    for (auto _ : state)
        for (mu::Parser& parser : parsers)
            for (double input : inputs) {
                x = input;
                double y = parser.Eval();
                benchmark::DoNotOptimize(y);
            }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(parsers.size() * inputs.size()));
}

} // namespace

void RegisterFormulaEvaluation(double minTime, int repetitions) {
    for (auto [name, run] :
         {std::pair{"formula/nimbex", &EvaluateNimbex}, std::pair{"formula/yardstick", &EvaluateYardstick}}) {
        auto* b = benchmark::RegisterBenchmark(name, run);
        b->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(minTime);
        if (repetitions > 1)
            b->Repetitions(repetitions)->DisplayAggregatesOnly(true);
    }
}

} // namespace bench
