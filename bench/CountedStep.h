#pragma once
// Instruction budgets: one step of a benchmark counted exactly, whatever the
// core's speed. With BENCH_COUNT in the environment a benchmark given
// CountTwoSteps runs two steps only, and its second (the first has warmed
// what a step leaves behind: scratch rows, caches of pictures, lazily made
// tables) is the only code callgrind collects, which it then writes out as
// a part of its own named after the benchmark (bench/run.sh runs the
// programs under valgrind --tool=callgrind --collect-atstart=no). Outside
// callgrind the requests cost a few instructions.

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace bench_count {

inline bool Counting() {
  static const bool counting = std::getenv("BENCH_COUNT") != nullptr;
  return counting;
}

// The steps of one run of a benchmark.
class Steps {
 public:
  explicit Steps(std::string name) : name_(std::move(name)) {}

  template <class Step>
  void operator()(Step&& step) {
    if (Counting() && ++taken_ == 2) {
      CALLGRIND_TOGGLE_COLLECT;
      step();
      benchmark::ClobberMemory();
      CALLGRIND_TOGGLE_COLLECT;
      CALLGRIND_DUMP_STATS_AT(name_.c_str());
      return;
    }
    step();
  }

 private:
  std::string name_;
  int taken_ = 0;
};

// For BENCHMARK(...)->Apply(CountTwoSteps): two steps when counting.
inline void CountTwoSteps(benchmark::internal::Benchmark* benchmark) {
  if (Counting()) benchmark->Iterations(2);
}

}  // namespace bench_count
