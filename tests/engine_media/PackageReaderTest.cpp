/*
 * Checks the package reader, the file lookup and the extension classes beneath it. Packages are
 * built in memory byte by byte, then read from memory and from a file through the same interface,
 * so both readers have to agree. Reading goes from opening and validating, to walking the
 * directory with First and Next, to fetching data by index. Damaged and truncated packages must
 * stay closed, and one test packs a folder with the external tool and reads the result back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "engine/media/ExtensionTypeTable.h"
#include "engine/media/PackageReader.h"
#include "engine/media/ResourceFile.h"
#include "tests/engine_media/MediaFixtures.h"
#include "tests/engine_media/MediaTempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the value lowest byte first, whatever the host's byte order. The four bytes must already
// exist in the buffer.
void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Holds the name as it is hashed into the key, class ending included; the real extension is kept
// apart, as the package stores its hash separately.
struct Entry {
  std::string keyString;
  std::string extension;
  std::string data;
};

// The test's own package writer, built from the format's layout alone.
Bytes MakePackage(const std::vector<Entry>& entries) {
  // A header of 176 bytes and 32 bytes for each entry, all zero at first; the data is appended
  // behind them.
  Bytes out(176 + 32 * entries.size(), 0);
  Put32(out, 100, static_cast<uint32_t>(entries.size()));
  Put32(out, 104, static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const NameKey key = NameKey::FromName(entries[i].keyString);
    const size_t at = 176 + 32 * i;
    Put32(out, at, key.rs);
    Put32(out, at + 4, key.js);
    Put32(out, at + 8, key.h31);
    // The buffer's present end is where this entry's data will start, so this must run before the
    // insert. With THREE the directory ends at 176 + 96 = 272, so the data offsets are 272, 279
    // and 283.
    Put32(out, at + 12, static_cast<uint32_t>(out.size()));
    Put32(out, at + 16, static_cast<uint32_t>(entries[i].data.size()));
    Put32(out, at + 20, HashExtension(entries[i].extension));
    out.insert(out.end(), entries[i].data.begin(), entries[i].data.end());
  }
  return out;
}

// Collects the entries in directory order; a filter of 0 accepts them all.
std::vector<PackageDirEntry> Walk(PackageReader& reader, uint32_t filter = 0) {
  std::vector<PackageDirEntry> seen;
  if (reader.GetEntryCount() == 0) return seen;
  reader.First();
  // First stands on entry 0 whatever the filter is, so that entry has to be tested by hand; Next
  // applies the filter itself.
  if (filter == 0 || reader.GetEntry().extensionHash == filter) seen.push_back(reader.GetEntry());
  while (reader.Next(filter)) seen.push_back(reader.GetEntry());
  return seen;
}

// JQRPACK_PATH is a macro that the build must define as a string.
std::string ToolPath() { return JQRPACK_PATH; }

// A sound between two pictures makes a filter skip something, and the last entry has no data at
// all.
const std::vector<Entry> THREE = {
    {"bg.imge", ".png", "PNGDATA"},
    {"SndThrow.sound", ".wav", "RIFF"},
    {"face.imge", ".png", ""},
};

}  // namespace

TEST(PackageReader, WalksAndReadsFromMemoryAndFile) {
  const Bytes package = MakePackage(THREE);
  MediaTempDir dir;
  const auto path = dir.Write("skins/common.jqr", package);

  MemoryPackageReader memory(package.data(), package.size());
  PackageReader file((dir.Path() / "skins\\common.jqr").string());  // '\' as the program spells it
  // Both readers go through the base class, so the same checks run on memory and on the file.
  for (PackageReader* reader : {static_cast<PackageReader*>(&memory), &file}) {
    ASSERT_TRUE(reader->IsOpen());
    const auto entries = Walk(*reader);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].Key(), NameKey::FromName("SndThrow.sound"));
    EXPECT_EQ(entries[1].extensionHash, HashExtension(".wav"));

    uint8_t exact[4];
    EXPECT_TRUE(reader->ReadEntry(1, exact, 4));
    EXPECT_EQ(std::memcmp(exact, "RIFF", 4), 0);
    // One byte too small: the read must fail without writing anything, which the filler 9 would
    // reveal.
    uint8_t small[3] = {9, 9, 9};
    EXPECT_FALSE(reader->ReadEntry(1, small, 3));
    EXPECT_EQ(small[0], 9);
    // Index 3 is the first one past the three entries.
    EXPECT_FALSE(reader->ReadEntry(3, exact, 4));

    const auto data = reader->ReadEntryAlloc(0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data.get(), "PNGDATA", 7), 0);
    EXPECT_EQ(reader->ReadEntryAlloc(7), nullptr);
  }
}

// Next answers whether it moved on: with one entry it fails at once, with three it succeeds twice.
TEST(PackageReader, NextCountsAndFilters) {
  const Bytes one = MakePackage({THREE[0]});
  MemoryPackageReader single(one.data(), one.size());
  single.First();
  EXPECT_FALSE(single.Next(0));

  const Bytes three = MakePackage(THREE);
  MemoryPackageReader reader(three.data(), three.size());
  reader.First();
  EXPECT_TRUE(reader.Next(0));
  EXPECT_TRUE(reader.Next(0));
  EXPECT_FALSE(reader.Next(0));

  reader.First();
  EXPECT_TRUE(reader.Next(HashExtension(".png")));  // skips the sound
  EXPECT_EQ(reader.GetEntry().Key(), NameKey::FromName("face.imge"));
  reader.First();
  EXPECT_FALSE(reader.Next(HashExtension(".mid")));
  EXPECT_EQ(reader.GetEntry().Key(), NameKey::FromName("face.imge"));  // left on the last entry

  // A bare header with a count of zero is still a valid package; it opens and has nothing to walk.
  const Bytes empty = MakePackage({});
  MemoryPackageReader none(empty.data(), empty.size());
  EXPECT_TRUE(none.IsOpen());
  EXPECT_TRUE(Walk(none).empty());
}

TEST(PackageReader, MissingAndOverlongPathsStayClosed) {
  PackageReader missing("/nonexistent/skins/x.jqr");
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(missing.GetStatus(), PackageStatus::NotFound);
  EXPECT_EQ(missing.ReadEntryAlloc(0), nullptr);
  // Such a file does not exist either, so the status shows that the length is reported rather than
  // the absence.
  PackageReader overlong(std::string(300, 'a'));
  EXPECT_EQ(overlong.GetStatus(), PackageStatus::PathTooLong);
  MemoryPackageReader null(nullptr, 0);
  EXPECT_FALSE(null.IsOpen());
}

// Each damaged file goes through both readers, which must give the same status. A fixture missing
// from the map must still be refused, only its status is left open.
TEST(PackageReader, DamagedFixturesAreRefused) {
  const std::map<std::string, PackageStatus> expected = {
      {"directory-past-end.jqr", PackageStatus::DirectoryPastEnd},
      {"entry-count-past-directory.jqr", PackageStatus::EntryCountPastDirectory},
      {"entry-past-end.jqr", PackageStatus::EntryPastEnd},
      {"entry-size-wraps.jqr", PackageStatus::EntryPastEnd},
      {"not-a-package.jqr", PackageStatus::DirectoryPastEnd},
      {"offset-past-end.jqr", PackageStatus::EntryPastEnd},
      {"too-short.jqr", PackageStatus::TooShort},
  };
  for (const auto& path : FixtureFiles("bad-jqr")) {
    SCOPED_TRACE(path.filename().string());
    const Bytes data = ReadFixture(path);
    PackageReader file(path.string());
    MemoryPackageReader memory(data.data(), data.size());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(memory.IsOpen());
    EXPECT_EQ(file.GetEntryCount(), 0u);
    const auto it = expected.find(path.filename().string());
    if (it != expected.end()) {
      EXPECT_EQ(file.GetStatus(), it->second);
      EXPECT_EQ(memory.GetStatus(), it->second);
    }
  }
}

// The package is 283 bytes long, and its last entry is empty at offset 283. The cuts thus fall in
// the header, in the directory or in the data of the first two entries.
TEST(PackageReader, EveryTruncationIsRefused) {
  const Bytes package = MakePackage(THREE);
  for (size_t length = 0; length < package.size(); ++length) {
    MemoryPackageReader reader(package.data(), length);
    EXPECT_FALSE(reader.IsOpen()) << length;
  }
}

TEST(PackageReader, RoundTripThroughTheTool) {
  MediaTempDir dir;
  // The upper-case extension must come back as the hash of ".png" and the class ".imge".
  dir.Write("in/bg.PNG", std::string("png bytes"));
  dir.Write("in/表情索引.txt", std::string("微笑=1|"));
  dir.Write("in/notes.dat", std::string(""));
  // Files in subfolders are not packed, hence three entries and not four.
  dir.Write("in/sub/ignored.png", std::string("x"));
  const auto out = dir.Path() / "out.jqr";
  const std::string command =
      ToolPath() + " '" + (dir.Path() / "in").string() + "' '" + out.string() + "' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  PackageReader reader(out.string());
  ASSERT_TRUE(reader.IsOpen());
  const auto entries = Walk(reader);
  ASSERT_EQ(entries.size(), 3u);
  // key string -> (extension hash, data)
  std::map<std::string, std::pair<uint32_t, std::string>> byKey;
  for (uint32_t i = 0; i < entries.size(); ++i) {
    const auto data = reader.ReadEntryAlloc(i);
    // The directory holds hashed keys, not names, so each entry is matched against the names
    // expected. This also makes the test independent of the order the tool writes.
    for (const char* keyString : {"bg.imge", "表情索引.text", "notes.dat"}) {
      if (entries[i].Key() == NameKey::FromName(keyString)) {
        byKey[keyString] = {entries[i].extensionHash,
                            std::string(reinterpret_cast<const char*>(data.get()), entries[i].size)};
      }
    }
  }
  EXPECT_EQ(byKey["bg.imge"], std::make_pair(HashExtension(".png"), std::string("png bytes")));
  EXPECT_EQ(byKey["表情索引.text"], std::make_pair(HashExtension(".txt"), std::string("微笑=1|")));
  EXPECT_EQ(byKey["notes.dat"], std::make_pair(HashExtension(".dat"), std::string()));
}

// Folder and file names match without regard to case, with either separator, also below a folder
// with a Chinese name.
TEST(ResourceFile, FindsGbkNamesAndIgnoresCase) {
  MediaTempDir dir;
  dir.Write("Skins/表情/Common.JQR", std::string("x"));
  const std::string base = dir.Path().string();
  EXPECT_FALSE(FindResourceFile(base + "/Skins/表情/Common.JQR").empty());
  EXPECT_FALSE(FindResourceFile(base + "\\skins\\表情\\common.jqr").empty());
  EXPECT_TRUE(FindResourceFile(base + "/skins/表情/other.jqr").empty());
  FILE* file = OpenResourceFile(base + "\\SKINS\\表情\\COMMON.jqr");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(OpenResourceFile(base + "/skins"), nullptr);  // a folder is no file
}

// A listed extension is replaced by its class and answers 1; an unlisted one is appended as it is
// and answers 0. This table is matched by exact case, so ".PNG" counts as unlisted.
TEST(ExtensionTypeTable, ClassesByStringAndByHash) {
  struct Case {
    const char* extension;
    const char* keyTail;
    int listed;
  };
  const Case cases[] = {
      {".png", ".imge", 1},  {".pps", ".imge", 1}, {".mid", ".sound", 1}, {".sound", ".sound", 1},
      {".txt", ".text", 1},  {".jqi", ".ini", 1},  {".rm", ".vedio", 1},  {".lua", ".script", 1},
      {".flv", ".flash", 1}, {".cgi", ".http", 1}, {".PNG", ".PNG", 0},   {".dat", ".dat", 0},
  };
  for (const Case& c : cases) {
    // The class is appended in place, so the title starts afresh for each case.
    std::string title = "bg";
    EXPECT_EQ(AppendTypeClass(title, c.extension), c.listed) << c.extension;
    EXPECT_EQ(title, std::string("bg") + c.keyTail);
  }
  // By hash, ".txt" stays ".txt", although the string form above turns it into ".text".
  EXPECT_EQ(TypeClassOfHash(HashExtension(".txt")), HashExtension(".txt"));
  EXPECT_EQ(TypeClassOfHash(HashExtension(".mid")), HashExtension(".sound"));
  EXPECT_EQ(TypeClassOfHash(HashExtension(".jpeg")), HashExtension(".imge"));

  EXPECT_EQ(KeyStringOfFileName("skins\\bg.png"), "bg.imge");
  // Unlike AppendTypeClass, this accepts an upper-case extension.
  EXPECT_EQ(KeyStringOfFileName("Intro.MP3"), "Intro.sound");
  // The dot belongs to the folder, so the name has no extension and gets no class.
  EXPECT_EQ(KeyStringOfFileName("a/b.c/notes"), "notes");
  // A second argument replaces the base name, while the class still comes from the file's
  // extension.
  EXPECT_EQ(KeyStringOfFileName("x.wav", "SndHit"), "SndHit.sound");
}
