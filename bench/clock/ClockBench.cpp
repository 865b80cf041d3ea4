// The effective clock of the core the benchmarks run on. A virtual machine's
// cores can run at very different speeds from one another and from one
// moment to the next, which moves every figure measured in nanoseconds; a
// chain of dependent register additions takes one cycle per addition on every x86-64
// core of the last decade, so its time gives the clock the other runs saw.

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int64_t kAdditions = 1 << 20;

void BM_DependentAdditions(benchmark::State& state) {
  uint64_t value = 0;
  uint64_t one = 1;
  benchmark::DoNotOptimize(one);
  for (auto _ : state) {
    for (int64_t i = 0; i < kAdditions; i += 8) {
      // Eight additions on one register: each waits for the one before.
#if defined(__x86_64__)
      // A register operand, not an immediate: newer cores fold chains of
      // immediate additions at renaming, several a cycle.
      asm volatile(
          "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\t"
          "add %1, %0\n\tadd %1, %0\n\tadd %1, %0\n\tadd %1, %0"
          : "+r"(value)
          : "r"(one));
#else
      for (int k = 0; k < 8; ++k) {
        value += 1;
        benchmark::DoNotOptimize(value);
      }
#endif
    }
  }
  benchmark::DoNotOptimize(value);
  // Additions per second, shown in GHz.
  state.counters["GHz"] =
      benchmark::Counter(static_cast<double>(kAdditions) * static_cast<double>(state.iterations()) / 1e9,
                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DependentAdditions);

}  // namespace
