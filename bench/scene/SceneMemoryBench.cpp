// Resident memory of a loaded table scene: what the process holds after
// building it (engine modules, three frame buffers, images, fonts and glyph
// cells, objects) over what it held before. A program of its own, so that no
// other benchmark's memory is counted or reused.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "bench/scene/TableScene.h"

namespace {

// Resident set size in kilobytes, from /proc/self/statm.
double ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024;
}

void BM_TableSceneResidentMemory(benchmark::State& state) {
  double before = 0, after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    before = ResidentKb();
    state.ResumeTiming();
    auto scene = std::make_unique<TableScene>();
    state.PauseTiming();
    after = ResidentKb();
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["scene_kB"] = after - before;
  state.counters["process_kB"] = after;
}
// Built a few times: the time is the scene's loading time, the counters the
// memory of the last one built.
BENCHMARK(BM_TableSceneResidentMemory)->Iterations(3);

}  // namespace
