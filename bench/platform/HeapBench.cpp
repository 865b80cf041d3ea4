// What a large release leaves resident in a process whose heap keeps the
// huge-page reserve, as the client's does: another thread takes 24 MiB in
// blocks of the sizes a large notification's handling takes (a few of
// megabytes, many small), touches and frees them; then the process gives
// its heap back (/1) or not (/0). kept_MiB is how much larger the resident
// size stays than before. Each run is a child process of its own, so that
// the reserve is set up once in a heap nothing else used. The sanitizers'
// allocator has no such heap: the test build only runs it.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/HeapHugePages.h"
#include "tests/engine_media/BoundedChild.h"

namespace {

void TakeTouchAndFreeOnAnotherThread() {
  std::thread([] {
    std::vector<std::pair<void*, size_t>> blocks;
    for (int big = 0; big < 4; ++big) blocks.emplace_back(std::malloc(4 << 20), 4 << 20);
    for (int small = 0; small < 8192; ++small) blocks.emplace_back(std::malloc(1 << 10), 1 << 10);
    for (const auto& [block, size] : blocks) std::memset(block, 1, size);
    for (const auto& [block, size] : blocks) std::free(block);
  }).join();
}

// The bytes a child kept resident after the release; -1 when it failed.
long KeptByAChild(bool giveBack) {
  int channel[2];
  if (pipe(channel) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    platform::AdviseHugePagesForHeap();
    const auto before = static_cast<long>(bounded_child::StatusBytes("VmRSS"));
    TakeTouchAndFreeOnAnotherThread();
    if (giveBack) platform::GiveBackFreeHeap();
    const long kept = static_cast<long>(bounded_child::StatusBytes("VmRSS")) - before;
    _exit(write(channel[1], &kept, sizeof kept) == sizeof kept ? 0 : 1);
  }
  close(channel[1]);
  long kept = -1;
  if (child < 0 || read(channel[0], &kept, sizeof kept) != sizeof kept) kept = -1;
  close(channel[0]);
  int status = 0;
  if (child > 0) waitpid(child, &status, 0);
  return kept;
}

void BM_HeapKeptAfterALargeRelease(benchmark::State& state) {
  long kept = 0;
  for (auto _ : state) {
    kept = KeptByAChild(state.range(0) != 0);
    if (kept == -1) state.SkipWithError("the child failed");
  }
  state.counters["kept_MiB"] = static_cast<double>(kept) / (1 << 20);
}
BENCHMARK(BM_HeapKeptAfterALargeRelease)->Arg(0)->Arg(1)->Iterations(1);

}  // namespace
