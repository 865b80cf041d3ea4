// Hostile files, each of which once made the program hang or take gigabytes:
// each must now be refused quickly, with little memory. They run in a forked
// child so that a relapse fails the test instead of taking the machine.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ManualTimer.h"
#include "engine/core/NameKey.h"
#include "engine/media/ImageFileDecoder.h"
#include "engine/media/PackageReader.h"
#include "engine/media/PaintModule.h"
#include "engine/media/PpsCodec.h"
#include "engine/media/ResourceModule.h"
#include "tests/engine_media/BoundedChild.h"
#include "tests/engine_media/MediaFixtures.h"
#include "tests/engine_media/StoreOnlyPaintModule.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Far below what the files once took (0.25 to 5.6 GB), well above what
// refusing them costs, sanitizers included.
constexpr uint64_t kMemoryBound = 32u << 20;
// Generous for a sanitizer build on a busy machine; refusing takes
// milliseconds.
constexpr auto kTimeBound = 20s;

// A paint module over a resource module, as the engine builds them.
struct PaintStore {
  PaintStore() {
    core = std::make_unique<GameCore>(std::make_unique<ManualTimer>());
    auto res = std::make_unique<ResourceModule>();
    resources = res.get();
    core->LoadModule(std::move(res), true, false);
    auto module = std::make_unique<StoreOnlyPaintModule>();
    paint = module.get();
    core->LoadModule(std::move(module), true, false);
  }
  // Loads every entry of the package as an image; answers how many loaded.
  int LoadEveryImage(const Bytes& package) {
    resources->LoadPackageFromMemory(package.data(), package.size());
    MemoryPackageReader reader(package.data(), package.size());
    int loaded = 0;
    if (!reader.IsOpen() || reader.GetEntryCount() == 0) return 0;
    reader.First();
    do {
      const NameKey key = reader.GetEntry().Key();
      loaded += paint->LoadImageByKey(&key);
    } while (reader.Next(0));
    return loaded;
  }

  std::unique_ptr<GameCore> core;
  ResourceModule* resources = nullptr;
  StoreOnlyPaintModule* paint = nullptr;
};

Bytes Hostile(const char* name) { return ReadFixture(MediaFixtureDir("hostile") / name); }

void ExpectBounded(const ChildRun& run, const char* what) {
  EXPECT_TRUE(run.finished) << what << " did not finish in time";
  EXPECT_EQ(run.exitCode, 0) << what << " was not refused";
  EXPECT_LT(run.addedPeakBytes, kMemoryBound) << what;
}

void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// A run-coded .pps of one opaque grey 32-bit frame of side x side pixels:
// a few kilobytes that decode to side * side * 4 bytes.
Bytes GreyPps(uint32_t side) {
  const uint32_t decoded = side * side * 4;
  Bytes colour;
  for (uint32_t left = side * side; left > 0;) {
    const uint32_t count = std::min<uint32_t>(left, 16383);
    if (count < 64) {
      colour.push_back(static_cast<uint8_t>(count << 2));
    } else {
      colour.push_back(static_cast<uint8_t>((count & 0x3F) << 2 | 2));
      colour.push_back(static_cast<uint8_t>(count >> 6));
    }
    colour.insert(colour.end(), {0x80, 0x80, 0x80});
    left -= count;
  }
  Bytes pps(32 + 20, 0);
  pps[0] = 'p', pps[1] = 'p', pps[2] = 's', pps[3] = 3;
  Put16(pps, 8, 1);
  Put16(pps, 10, side);
  Put16(pps, 12, side);
  Put32(pps, 20, decoded);
  Put32(pps, 32 + 8, static_cast<uint32_t>(colour.size()));
  Put32(pps, 32 + 16, decoded);
  pps.insert(pps.end(), colour.begin(), colour.end());
  Put32(pps, 24, static_cast<uint32_t>(pps.size()));
  return pps;
}

// A package whose `count` entries all point at the same bytes.
Bytes AliasingPackage(const Bytes& entry, uint32_t count) {
  const size_t dataAt = 176 + 32 * count;
  Bytes out(dataAt, 0);
  Put32(out, 100, count);
  Put32(out, 104, count);
  for (uint32_t i = 0; i < count; ++i) {
    const NameKey key = NameKey::FromName("alias" + std::to_string(i) + ".imge");
    const size_t at = 176 + 32 * i;
    Put32(out, at, key.rs);
    Put32(out, at + 4, key.js);
    Put32(out, at + 8, key.h31);
    Put32(out, at + 12, static_cast<uint32_t>(dataAt));
    Put32(out, at + 16, static_cast<uint32_t>(entry.size()));
    Put32(out, at + 20, HashExtension(".pps"));
  }
  out.insert(out.end(), entry.begin(), entry.end());
  return out;
}

}  // namespace

TEST(HostileMedia, ImageFilesAreRefusedQuicklyAndSmall) {
  struct Case {
    const char* file;
    ImageFileFormat format;
  };
  for (const Case c : {Case{"png-45-bytes-hang.png", ImageFileFormat::Png},
                       Case{"gif-212-bytes-5.6GB.gif", ImageFileFormat::Gif},
                       Case{"tga-21-bytes-3GB.tga", ImageFileFormat::Tga}}) {
    const Bytes data = Hostile(c.file);
    ASSERT_FALSE(data.empty()) << c.file;
    ExpectBounded(RunBounded(
                      [&] {
                        ImageRecord record;
                        const bool decoded = DecodeImageFile(data.data(), data.size(), c.format, &record);
                        ImageRecord::Free(&record);
                        return decoded ? 1 : 0;
                      },
                      kTimeBound),
                  c.file);
  }
}

TEST(HostileMedia, PpsInAReservedModeIsRefusedBeforeItsPixelsExist) {
  const Bytes data = Hostile("pps-bomb-256MiB-reserved-mode.pps");
  ExpectBounded(RunBounded(
                    [&] {
                      ImageRecord record;
                      const uint32_t decoded = DecodePps(data.data(), data.size(), &record);
                      ImageRecord::Free(&record);
                      return decoded != 0 ? 1 : 0;
                    },
                    kTimeBound),
                "reserved-mode .pps");
}

TEST(HostileMedia, PackageOfAliasedBombsLoadsNothing) {
  const Bytes package = Hostile("jqr-alias-8x-pps-bomb.jqr");
  ExpectBounded(RunBounded(
                    [&] {
                      PaintStore store;
                      return store.LoadEveryImage(package) + (store.paint->GetStoredImageBytes() != 0);
                    },
                    kTimeBound),
                "aliasing package");
}

// Entries that alias the same small, valid image may each decode, but the
// store as a whole stays within its budget.
TEST(HostileMedia, AliasedEntriesStopAtTheImageBudget) {
  const Bytes pps = GreyPps(512);  // 1 MiB decoded
  ASSERT_LT(pps.size(), 1000u);
  PaintStore store;
  store.paint->SetImageBudget(3u << 20);
  EXPECT_EQ(store.LoadEveryImage(AliasingPackage(pps, 8)), 3);
  EXPECT_EQ(store.paint->GetStoredImageBytes(), 3u << 20);
  EXPECT_EQ(store.paint->GetStoredImageCount(), 3u);

  // Unloading gives the budget back.
  store.paint->UnloadImage("alias0");
  EXPECT_EQ(store.paint->GetStoredImageBytes(), 2u << 20);
  EXPECT_NE(store.paint->GetImage("alias7.imge"), nullptr);
  EXPECT_EQ(store.paint->GetStoredImageBytes(), 3u << 20);
}
