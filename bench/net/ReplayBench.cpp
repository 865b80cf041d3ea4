// Loading a long replay: a file of 200,000 event records (a long session at
// a busy table) checked whole and made into the image the replay panel plays
// from, its body inflated up to the event records (the rest is inflated as
// playback reaches it). Before timing, the loaded image, inflated to its end,
// is compared with the one written. The load followed by the whole body's
// inflation (what a replay played or sought to its end costs over all) is
// timed too.
//
// Each load gets fresh pages from the system, as the client's one load of a
// replay does: the allocator is told to map every large block anew and give
// it back when freed, rather than keep the 13 MB of the last load warm. The
// load is timed twice: where the system gives transparent huge pages, and
// with them turned off for the process (as many systems have them), so that
// its pages come 4 KB at a time.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "net/ReplayFormat.h"
#include "platform/LittleEndian.h"

namespace {

constexpr uint32_t kEvents = 200000;
constexpr uint32_t kPlayers = 2;
constexpr const char* kAppName = "qomi";

// Event records as the recorder writes them: a time word, a message id and
// the payload length, then the payload (the sizes of the game's common
// notifications: a discard, a draw, a claim, a table message).
std::vector<uint8_t> ReplayImageOfEvents(const net::ReplayLayout& layout) {
    std::vector<uint8_t> image(layout.FirstEventOffset(kPlayers), 0);
    std::memcpy(image.data() + layout.nameOffset, kAppName, std::strlen(kAppName));
    platform::WriteLe32(&image[layout.TableBlockOffset() + layout.tablePlayerCount], kPlayers);
    platform::WriteLe32(&image[layout.chair], 0);
    platform::WriteLe32(&image[layout.recordCount], kEvents);
    platform::WriteLe32(&image[layout.snapshotOffset], net::REPLAY_NO_SNAPSHOT);
    const uint32_t payloads[] = {24, 40, 64, 96};
    for (uint32_t i = 0; i < kEvents; ++i) {
        const uint32_t length = payloads[i % 4];
        const size_t at = image.size();
        image.resize(at + 12 + length, uint8_t(i));
        platform::WriteLe32(&image[at], i * 250);
        platform::WriteLe32(&image[at + 4], 229100 + i % 7);
        platform::WriteLe32(&image[at + 8], length);
    }
    platform::WriteLe32(&image[layout.bodyLength], uint32_t(image.size() - layout.headerBytes));
    return image;
}

void LoadReplay(benchmark::State& state, bool inflateWhole) {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    const net::ReplayLayout& layout = net::kReplayLayoutA;
    const std::vector<uint8_t> image = ReplayImageOfEvents(layout);
    const std::vector<uint8_t> file = net::BuildReplayFile(layout, image);
    net::ReplayImage loaded;
    if (net::ReadReplayFile(layout, file, kAppName, kPlayers, loaded) != net::ReplayFault::Ok ||
        !loaded.Reach(image.size()) || !std::ranges::equal(loaded.bytes, image) || loaded.recordCount != kEvents) {
        state.SkipWithError("the written replay does not load back");
        return;
    }
    for (auto _ : state) {
        // The last load's image goes back to the system first, and the file
        // is read into a string as the client reads it (the load keeps it).
        state.PauseTiming();
        loaded = net::ReplayImage{};
        std::string read(file.begin(), file.end());
        state.ResumeTiming();
        benchmark::DoNotOptimize(net::ReadReplayFile(layout, std::move(read), kAppName, kPlayers, loaded));
        if (inflateWhole) benchmark::DoNotOptimize(loaded.Reach(loaded.bytes.size()));
        benchmark::DoNotOptimize(loaded.bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
}

void LoadReplayOnly(benchmark::State& state) { LoadReplay(state, false); }
void LoadReplayAndInflateWhole(benchmark::State& state) { LoadReplay(state, true); }

void BM_LoadReplay200kEvents(benchmark::State& state) { LoadReplayOnly(state); }
BENCHMARK(BM_LoadReplay200kEvents)->Unit(benchmark::kMillisecond);

void BM_LoadAndInflateWholeReplay200kEvents(benchmark::State& state) { LoadReplayAndInflateWhole(state); }
BENCHMARK(BM_LoadAndInflateWholeReplay200kEvents)->Unit(benchmark::kMillisecond);

// The floor of an image filled whole (a load inflated to its end): a block
// of the image's size from the allocator the load uses, written once every
// 4 KB and nothing more. Where the system runs on a virtual machine whose
// host keeps page tables of its own, the first touch of each fresh 4 KB page
// costs the host microseconds that no page fault here shows (the time falls
// on whatever instruction touches the page first, the inflate's in a load):
// without huge pages a whole image of this size cannot take less than this.
// The load alone inflates only its first step, and pays for those pages only.
void FreshImagePages(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    const size_t imageBytes = ReplayImageOfEvents(net::kReplayLayoutA).size();
    LargeBytes block;
    for (auto _ : state) {
        state.PauseTiming();
        block = LargeBytes{};
        state.ResumeTiming();
        block = LargeBytes(imageBytes);
        for (size_t at = 0; at < imageBytes; at += 4096) block[at] = uint8_t(at);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(imageBytes));
}

// Runs a benchmark with transparent huge pages turned off for the process.
// The flag holds until taken back: the other benchmarks, interleaved with
// these, run with huge pages again.
void WithoutHugePages(benchmark::State& state, void (*run)(benchmark::State&)) {
    if (prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0) {
        state.SkipWithError("transparent huge pages cannot be turned off");
        return;
    }
    run(state);
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
}

void BM_LoadReplay200kEventsWithoutHugePages(benchmark::State& state) { WithoutHugePages(state, LoadReplayOnly); }
BENCHMARK(BM_LoadReplay200kEventsWithoutHugePages)->Unit(benchmark::kMillisecond);

void BM_LoadAndInflateWholeReplay200kEventsWithoutHugePages(benchmark::State& state) {
    WithoutHugePages(state, LoadReplayAndInflateWhole);
}
BENCHMARK(BM_LoadAndInflateWholeReplay200kEventsWithoutHugePages)->Unit(benchmark::kMillisecond);

void BM_FreshImagePagesWithoutHugePages(benchmark::State& state) { WithoutHugePages(state, FreshImagePages); }
BENCHMARK(BM_FreshImagePagesWithoutHugePages)->Unit(benchmark::kMillisecond);

}  // namespace
