// Hostile files, each of which once made the program hang or take gigabytes:
// each must now be refused (or, for names that alias one image, shared)
// within a second of processor time and with little memory. They run in a
// forked child so that a relapse fails the test instead of taking the
// machine; each case's time and added peak memory are printed for the record.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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
#include "platform/ProgramFolder.h"
#include "tests/engine_media/BoundedChild.h"
#include "tests/engine_media/GifWriter.h"
#include "tests/engine_media/MediaFixtures.h"
#include "tests/engine_media/MediaTempDir.h"
#include "tests/engine_media/StoreOnlyPaintModule.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Refusing takes milliseconds and little memory (sanitizers included), far
// below what the files once took (0.25 to 5.6 GB, minutes); sharing one
// image of the 64 MiB limit among many names takes that image once, under a
// second on a quiet core and a few on a busy one, where decoding it for
// each name took a minute.
constexpr uint64_t kMemoryBound = 100u << 20;
constexpr auto kTimeBound = 5000ms;
// A relapse is killed at this, so that the test reports it and ends; a
// busy machine may stretch a second of work far beyond a second of waiting.
constexpr auto kKillAfter = 20s;

// Counts the decoding the module asks for.
class CountingPaintModule : public StoreOnlyPaintModule {
 public:
  int LoadImageFile(const uint8_t* data, uint32_t size, uint32_t extensionHash, ImageRecord* out) override {
    ++decodes;
    return StoreOnlyPaintModule::LoadImageFile(data, size, extensionHash, out);
  }
  uint32_t ReadPpsImage(const uint8_t* data, uint32_t size, ImageRecord* out) override {
    ++decodes;
    return StoreOnlyPaintModule::ReadPpsImage(data, size, out);
  }
  int decodes = 0;
};

// A paint module over a resource module, as the engine builds them.
struct PaintStore {
  PaintStore() {
    auto timer = std::make_unique<ManualTimer>();
    clock = timer.get();
    core = std::make_unique<GameCore>(std::move(timer));
    auto res = std::make_unique<ResourceModule>();
    resources = res.get();
    core->LoadModule(std::move(res), true, false);
    auto module = std::make_unique<CountingPaintModule>();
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
  void Add(const char* name, const Bytes& bytes) {
    NameKey key;
    resources->AddMemoryResource(&key, name, bytes.data(), static_cast<uint32_t>(bytes.size()));
  }

  ManualTimer* clock = nullptr;
  std::unique_ptr<GameCore> core;
  ResourceModule* resources = nullptr;
  CountingPaintModule* paint = nullptr;
};

Bytes Hostile(const char* name) { return ReadFixture(MediaFixtureDir("hostile") / name); }

// The work answers 0 when the file was dealt with as it should be.
void ExpectBounded(const std::function<int()>& work, const char* what) {
  const ChildRun run = RunBounded(work, kKillAfter);
  std::printf("[ hostile  ] %s: %lld ms of processor time, %llu KiB added at peak\n", what,
              static_cast<long long>(run.cpuTime.count()), static_cast<unsigned long long>(run.addedPeakBytes >> 10));
  EXPECT_TRUE(run.finished) << what << " did not finish";
  EXPECT_EQ(run.exitCode, 0) << what << " was not dealt with";
  EXPECT_LT(run.cpuTime, kTimeBound) << what;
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

// A package of `names` .pps entries "alias<i>.imge" over the blocks, entry i
// pointing at block i modulo their number.
Bytes Package(const std::vector<Bytes>& blocks, uint32_t names) {
  const size_t dataAt = 176 + 32 * names;
  Bytes out(dataAt, 0);
  Put32(out, 100, names);
  Put32(out, 104, names);
  std::vector<size_t> offsets;
  for (const Bytes& block : blocks) {
    offsets.push_back(out.size());
    out.insert(out.end(), block.begin(), block.end());
  }
  for (uint32_t i = 0; i < names; ++i) {
    const NameKey key = NameKey::FromName("alias" + std::to_string(i) + ".imge");
    const size_t at = 176 + 32 * i;
    Put32(out, at, key.rs);
    Put32(out, at + 4, key.js);
    Put32(out, at + 8, key.h31);
    Put32(out, at + 12, static_cast<uint32_t>(offsets[i % blocks.size()]));
    Put32(out, at + 16, static_cast<uint32_t>(blocks[i % blocks.size()].size()));
    Put32(out, at + 20, HashExtension(".pps"));
  }
  return out;
}

// Lines written to the daily logs while `work` runs.
size_t LogLinesOf(const std::function<void()>& work) {
  MediaTempDir dir;
  const std::string previous = platform::ProgramFolder();
  platform::SetProgramFolder(dir.Path().string());
  work();
  platform::SetProgramFolder(previous);
  size_t lines = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    std::ifstream log(entry.path());
    for (std::string line; std::getline(log, line);) ++lines;
  }
  return lines;
}

}  // namespace

TEST(HostileMedia, ImageFilesAreRefusedQuicklyAndSmall) {
  struct Case {
    std::string name;
    Bytes data;
    ImageFileFormat format;
  };
  auto file = [](const char* name, ImageFileFormat format) { return Case{name, Hostile(name), format}; };
  const Case cases[] = {
      file("png-45-bytes-hang.png", ImageFileFormat::Png),
      file("gif-212-bytes-5.6GB.gif", ImageFileFormat::Gif),
      // 262 million pixels for giflib to decode, from under a megabyte, into 4 KB of animation.
      {"GIF of 1,000 frames of 512 x 512 on a 1 x 1 screen",
       RepeatFrame(EncodeGif(1, 1, 512, 512, 1, [](uint32_t, int, int) { return uint8_t{1}; }), 1000),
       ImageFileFormat::Gif},
      file("tga-21-bytes-3GB.tga", ImageFileFormat::Tga),
      file("tga-18-bytes-empty-rle.tga", ImageFileFormat::Tga),
      file("tif-size-twice-large-first.tif", ImageFileFormat::Tif),
      file("tif-size-twice-small-first.tif", ImageFileFormat::Tif),
      file("tif-tiled-160MiB-of-tiles.tif", ImageFileFormat::Tif),
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.data.empty()) << c.name;
    ASSERT_LT(c.data.size(), 1u << 20) << c.name;
    ExpectBounded(
        [&] {
          ImageRecord record;
          const bool decoded = DecodeImageFile(c.data.data(), c.data.size(), c.format, &record);
          ImageRecord::Free(&record);
          return decoded ? 1 : 0;
        },
        c.name.c_str());
  }
}

// Files are routed by their signature, so every slot of a skin reaches the
// TIFF decoder, whatever its name says.
TEST(HostileMedia, TiffNamedAsAnotherFormatIsRefusedAsWell) {
  const Bytes data = Hostile("tif-size-twice-large-first.tif");
  for (ImageFileFormat format : {ImageFileFormat::Bmp, ImageFileFormat::Png, ImageFileFormat::Tga}) {
    ImageRecord record;
    EXPECT_FALSE(DecodeImageFile(data.data(), data.size(), format, &record));
    ImageRecord::Free(&record);
  }
}

TEST(HostileMedia, PpsInAReservedModeIsRefusedBeforeItsPixelsExist) {
  const Bytes data = Hostile("pps-bomb-256MiB-reserved-mode.pps");
  ExpectBounded(
      [&] {
        ImageRecord record;
        const uint32_t decoded = DecodePps(data.data(), data.size(), &record);
        ImageRecord::Free(&record);
        return decoded != 0 ? 1 : 0;
      },
      "pps-bomb-256MiB-reserved-mode.pps");
}

TEST(HostileMedia, PackageOfAliasedBombsLoadsNothing) {
  const Bytes package = Hostile("jqr-alias-8x-pps-bomb.jqr");
  ExpectBounded(
      [&] {
        PaintStore store;
        return store.LoadEveryImage(package) + (store.paint->GetStoredImageBytes() != 0) +
               (store.paint->decodes != 1);
      },
      "jqr-alias-8x-pps-bomb.jqr");
}

// 64 names of one stored block of a 64 MiB image: one decode, one image.
TEST(HostileMedia, PackageOfAliasesOfALargeImageDecodesItOnce) {
  const Bytes package = Hostile("jqr-64-aliases-of-64MiB-pps.jqr");
  ExpectBounded(
      [&] {
        PaintStore store;
        const int loaded = store.LoadEveryImage(package);
        const ImageRecord* first = store.paint->GetImage("alias0.imge");
        const ImageRecord* last = store.paint->GetImage("alias63.imge");
        const bool shared = first && last && first != last && first->pixels == last->pixels &&
                            first->width == 4096 && first->pixels[4 * 4096 * 4096 - 2] == 0x80;
        return loaded == 64 && store.paint->decodes == 1 && shared &&
                       store.paint->GetStoredImageBytes() == kMaxDecodedImageBytes
                   ? 0
                   : 1;
      },
      "jqr-64-aliases-of-64MiB-pps.jqr");
}

// Names of one block share its image: each has a record of its own, the
// pixels are held once and go with the last name.
TEST(HostileMedia, AliasedEntriesShareOneImage) {
  PaintStore store;
  EXPECT_EQ(store.LoadEveryImage(Package({GreyPps(512)}, 8)), 8);  // 1 MiB decoded
  EXPECT_EQ(store.paint->decodes, 1);
  EXPECT_EQ(store.paint->GetStoredImageCount(), 8u);
  EXPECT_EQ(store.paint->GetStoredImageBytes(), 1u << 20);
  const ImageRecord* first = store.paint->GetImage("alias0.imge");
  const ImageRecord* second = store.paint->GetImage("alias1.imge");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->id, second->id);
  EXPECT_EQ(first->pixels, second->pixels);

  for (int i = 0; i < 7; ++i) store.paint->UnloadImage(("alias" + std::to_string(i)).c_str());
  EXPECT_EQ(first->pixels, nullptr);  // an unloaded name's record is empty
  EXPECT_EQ(store.paint->GetStoredImageBytes(), 1u << 20);
  EXPECT_EQ(store.paint->GetImage("alias7.imge")->pixels[0], 0x80);
  store.paint->UnloadImage("alias7");
  EXPECT_EQ(store.paint->GetStoredImageBytes(), 0u);

  // With every name gone the block is decoded again for the next one.
  EXPECT_NE(store.paint->GetImage("alias3.imge"), nullptr);
  EXPECT_EQ(store.paint->decodes, 2);
}

// Images of distinct blocks stop at the budget, and one refused for it is
// not decoded again until a stored image has been freed.
TEST(HostileMedia, DistinctImagesStopAtTheImageBudget) {
  const Bytes pps = GreyPps(512);  // 1 MiB decoded
  ASSERT_LT(pps.size(), 1000u);
  PaintStore store;
  store.paint->SetImageBudget(3u << 20);
  EXPECT_EQ(store.LoadEveryImage(Package(std::vector<Bytes>(8, pps), 8)), 3);
  EXPECT_EQ(store.paint->GetStoredImageBytes(), 3u << 20);
  EXPECT_EQ(store.paint->GetStoredImageCount(), 3u);
  EXPECT_EQ(store.paint->decodes, 8);
  const size_t lines = LogLinesOf([&] {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(store.paint->GetImage("alias7.imge"), nullptr);
  });
  EXPECT_EQ(lines, 0u);
  EXPECT_EQ(store.paint->decodes, 8);

  store.paint->UnloadImage("alias0");
  EXPECT_EQ(store.paint->GetStoredImageBytes(), 2u << 20);
  EXPECT_NE(store.paint->GetImage("alias7.imge"), nullptr);
  EXPECT_EQ(store.paint->GetStoredImageBytes(), 3u << 20);
  EXPECT_EQ(store.paint->decodes, 9);
}

// A refused image is decoded and logged once, however often it is asked
// for, until its resource is loaded again.
TEST(HostileMedia, RefusedImageIsRememberedUntilItsResourceIsLoadedAgain) {
  PaintStore store;
  const Bytes tga = Hostile("tga-18-bytes-empty-rle.tga");
  const Bytes pps = Hostile("pps-bomb-256MiB-reserved-mode.pps");
  store.Add("bad.tga", tga);
  store.Add("bomb.pps", pps);
  const size_t lines = LogLinesOf([&] {
    for (int i = 0; i < 5; ++i) {
      ImagePlacement placement;
      EXPECT_EQ(store.paint->GetImagePlacement(&placement, "bad", 0)->image, nullptr);
      EXPECT_EQ(store.paint->GetImage("bomb.imge"), nullptr);
    }
  });
  EXPECT_EQ(store.paint->decodes, 2);
  EXPECT_EQ(lines, 2u);

  store.Add("bad.tga", tga);
  EXPECT_EQ(store.paint->GetImage("bad.imge"), nullptr);
  EXPECT_EQ(store.paint->GetImage("bad.imge"), nullptr);
  EXPECT_EQ(store.paint->decodes, 3);
}

// A view that keeps asking for a refused image (once a second) costs no
// decoding after the first.
TEST(HostileMedia, ViewRetryingARefusedImageDecodesItOnce) {
  PaintStore store;
  store.Add("good.tga", ReadFixture(MediaFixtureDir("images") / "image.tga"));
  ImagePlacement placement;
  store.paint->GetImagePlacement(&placement, "good", 0);
  ASSERT_NE(placement.image, nullptr);
  FrameView view;
  view.SetPlacement(&placement);
  store.paint->UnloadImage("good");
  store.Add("good.tga", Hostile("tga-18-bytes-empty-rle.tga"));  // the skin now holds a damaged file
  for (int i = 0; i < 10; ++i) {
    store.clock->Advance(1001);
    store.core->Tick();
    EXPECT_EQ(store.paint->RefreshViewImage(&view), 0);
  }
  EXPECT_EQ(store.paint->decodes, 2);
}
