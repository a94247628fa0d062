// The INN check and RNM generation, each on a 10- and a 12-digit INN
// (INN 7707083893 and 500100732259, register number 1, serial number 0012345678).

#include "platform/runtime/RegistrationNumbers.h"

#include <benchmark/benchmark.h>

namespace {

const std::u16string kINN10 = u"7707083893";
const std::u16string kINN12 = u"500100732259";

void BM_IsINNValid(benchmark::State& state) {
    const std::u16string& inn = state.range(0) == 10 ? kINN10 : kINN12;
    for (auto _ : state)
        benchmark::DoNotOptimize(IsINNValid(inn));
}
BENCHMARK(BM_IsINNValid)->Arg(10)->Arg(12);

void BM_BuildRNM(benchmark::State& state) {
    const std::u16string& inn = state.range(0) == 10 ? kINN10 : kINN12;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildRNM(u"1", inn, u"0012345678"));
}
BENCHMARK(BM_BuildRNM)->Arg(10)->Arg(12);

} // namespace
