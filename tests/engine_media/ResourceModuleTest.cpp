/*
 * Exercises ResourceModule through loose files, folders, packages and memory blocks, checking what
 * a resource's key becomes and when its bytes are read, replaced, freed or lost. Most tests write
 * files into a temporary folder, register them with the module and look the resources up by
 * NameKey. Packages are built byte by byte in memory, then either saved to that folder or handed
 * over as a block. Counts of open streams and process descriptors show which loads keep a file
 * open. Registration comes before lookup throughout, and the order of registrations decides which
 * of two equal keys is served.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "engine/core/EngineLog.h"
#include "engine/core/GameCore.h"
#include "engine/core/ManualTimer.h"
#include "engine/media/ExtensionTypeTable.h"
#include "engine/media/ResourceModule.h"
#include "platform/NarrowLiterals.h"
#include "tests/engine_core/ScratchProgramFolder.h"
#include "tests/engine_core/TestModule.h"
#include "tests/engine_media/MediaTempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01. The
// buffer must already reach at + 4, since nothing here grows it.
void PutLe32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A package of {key string, extension, data}, laid out by hand.
Bytes MakeResourcePackage(const std::vector<std::tuple<std::string, std::string, std::string>>& entries) {
  // The header takes 176 bytes and each entry record 32, so with two entries the first data byte
  // lies at 176 + 64 = 240. All records are reserved up front because the data is appended behind
  // them.
  Bytes out(176 + 32 * entries.size(), 0);
  PutLe32(out, 100, static_cast<uint32_t>(entries.size()));
  PutLe32(out, 104, static_cast<uint32_t>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& [keyString, extension, data] = entries[i];
    const NameKey key = NameKey::FromName(keyString);
    const size_t at = 176 + 32 * i;
    PutLe32(out, at, key.rs);
    PutLe32(out, at + 4, key.js);
    PutLe32(out, at + 8, key.h31);
    // The data offset is the buffer's current end, so it must be stored before the insert below.
    // For "packed" and "why" the offsets are 240 and 246.
    PutLe32(out, at + 12, static_cast<uint32_t>(out.size()));
    PutLe32(out, at + 16, static_cast<uint32_t>(data.size()));
    PutLe32(out, at + 20, HashExtension(extension));
    out.insert(out.end(), data.begin(), data.end());
  }
  return out;
}

// Stops at the first zero byte, so a matching text also proves that the module put a terminator
// behind the data. Null becomes a visible word, which makes a comparison fail instead of crashing.
std::string Text(const uint8_t* data) { return data ? reinterpret_cast<const char*>(data) : "<null>"; }

// Linux only. The iterator's own descriptor is counted as well, so only the difference between two
// calls means anything.
size_t OpenDescriptors() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                       std::filesystem::directory_iterator{});
}

NameKey Key(const char* keyString) { return NameKey::FromName(keyString); }

class ResourceModuleTest : public ScratchProgramFolder {
 protected:
  std::string Path(const std::string& name) const { return (dir_.Path() / name).string(); }

  // Members are destroyed in reverse order, so module_ goes before the folder object whose files
  // it may hold open.
  MediaTempDir dir_;
  ResourceModule module_;
};

}  // namespace

TEST_F(ResourceModuleTest, LooseFileReadOnFirstAccessWithTerminator) {
  dir_.Write("Notes.TXT", std::string("hello"));
  NameKey key;
  module_.LoadFile(&key, Path("Notes.TXT"));
  // The title keeps its case while the extension is replaced by its type's name: .TXT gives .text,
  // as .png gives .imge in the tests below.
  EXPECT_EQ(key, Key("Notes.text"));
  EXPECT_EQ(module_.GetOpenFileCount(), 1u);
  // The entry comes back with its bytes in place; data can be used without calling GetResourceData
  // first.
  ResourceEntry* entry = module_.GetResourceEntry(key);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->size, 5u);
  EXPECT_EQ(entry->data[5], 0);
  EXPECT_EQ(Text(module_.GetResourceData(key)), "hello");
  EXPECT_EQ(entry->flags, RES_FLAG_LOADED | RES_FLAG_FILE_OWNED);
  EXPECT_EQ(entry->extensionHash, HashExtension(".txt"));
  EXPECT_EQ(entry->typeClassHash, HashExtension(".txt"));

  NameKey named;
  // The third argument replaces the title only; the key's ending still follows the file's
  // extension.
  module_.LoadFile(&named, Path("Notes.TXT"), "SndHit");
  EXPECT_EQ(named, Key("SndHit.text"));

  // Starts out non-null, so the null seen afterwards shows that LoadFile cleared it.
  NameKey missing{1, 2, 3};
  module_.LoadFile(&missing, Path("none.png"));
  EXPECT_TRUE(missing.IsNull());
  module_.LoadFile(&missing, dir_.Path().string());  // a folder is no file
  EXPECT_TRUE(missing.IsNull());
}

TEST_F(ResourceModuleTest, GbkNamesAndCaseFoldedLookup) {
  dir_.Write("Skins/表情索引.txt", std::string("微笑=1|"));
  NameKey key;
  // The path differs from the written one in separator, folder case and extension case, and must
  // still find the file.
  module_.LoadFile(&key, Path("skins\\表情索引.TXT"));
  EXPECT_EQ(key, Key("表情索引.text"));
  EXPECT_EQ(Text(module_.GetResourceData(key)), "微笑=1|");
}

// A package holds the GBK keys of its Chinese names; a build whose literals
// are UTF-8 (the fuzz targets' clang) asks for them in UTF-8 and finds them.
// Names registered as given, and names of nothing, keep their own keys.
TEST_F(ResourceModuleTest, TheKeyOfANameAskedForInUtf8) {
  // Spelled as byte escapes so that the build's literal charset cannot change them: two characters
  // are four bytes in GBK and six in UTF-8.
  const std::string gbkName = "\xbc\xd3\xb1\xb6.imge", utf8Name = "\xe5\x8a\xa0\xe5\x80\x8d.imge";  // 加倍
  const std::string gbkOther = "\xcf\xb5\xcd\xb3.imge";  // 系统: valid UTF-8 bytes too
  Bytes block = MakeResourcePackage({{gbkName, ".png", "gbk"}, {gbkOther, ".png", "other"}, {"bg.imge", ".png", "bg"}});
  ASSERT_EQ(module_.LoadPackageFromMemory(block.data(), block.size()), 3);
  EXPECT_EQ(module_.KeyOfName(gbkName), NameKey::FromName(gbkName));
  EXPECT_EQ(module_.KeyOfName(gbkOther), NameKey::FromName(gbkOther));
  EXPECT_EQ(module_.KeyOfName("bg.imge"), NameKey::FromName("bg.imge"));
  EXPECT_EQ(module_.KeyOfName("none.imge"), NameKey::FromName("none.imge"));
  // Where literals are UTF-8, the name resolves to the registered GBK key; otherwise it counts as
  // an unknown name and keeps its own key.
  EXPECT_EQ(module_.KeyOfName(utf8Name),
            NameKey::FromName(platform::NARROW_LITERALS_ARE_UTF8 ? gbkName : utf8Name));
}

TEST_F(ResourceModuleTest, LoadingAgainReplacesTheEarlierEntry) {
  dir_.Write("a.png", std::string("one"));
  NameKey key;
  module_.LoadFile(&key, Path("a.png"));
  EXPECT_EQ(Text(module_.GetResourceData(key)), "one");
  dir_.Write("a.png", std::string("two!"));
  // Replacing must drop the cached "one" and the earlier stream too; the new text is longer, so a
  // stale size would show.
  module_.LoadFile(&key, Path("a.png"));
  EXPECT_EQ(module_.GetOpenFileCount(), 1u);
  EXPECT_EQ(module_.GetResourceEntry(key)->size, 4u);
  EXPECT_EQ(Text(module_.GetResourceData(key)), "two!");
}

TEST_F(ResourceModuleTest, LooseFileAndPackageOrder) {
  dir_.Write("x.png", std::string("loose"));
  dir_.Write("p.jqr", MakeResourcePackage({{"x.imge", ".png", "packed"}, {"y.imge", ".png", "why"}}));
  NameKey key;

  module_.LoadFile(&key, Path("x.png"));
  // Gives 2 although x.imge is already registered: the result counts the package's entries, not
  // the ones that took effect.
  EXPECT_EQ(module_.LoadPackage(Path("p.jqr")), 2);
  EXPECT_EQ(Text(module_.GetResourceData(Key("x.imge"))), "loose");  // first registration wins

  ResourceModule other;
  EXPECT_EQ(other.LoadPackage(Path("p.jqr")), 2);
  other.LoadFile(&key, Path("x.png"));
  EXPECT_EQ(Text(other.GetResourceData(Key("x.imge"))), "loose");  // a loose file replaces
  EXPECT_EQ(Text(other.GetResourceData(Key("y.imge"))), "why");
  EXPECT_EQ(other.GetResourceEntry(Key("y.imge"))->flags, RES_FLAG_LOADED | RES_FLAG_PACKAGE);
}

TEST_F(ResourceModuleTest, PackageEntriesShareOneStream) {
  dir_.Write("p.jqr",
             MakeResourcePackage({{"a.imge", ".png", "A"}, {"b.sound", ".mid", "B"}, {"e.text", ".txt", ""}}));
  const size_t before = OpenDescriptors();
  EXPECT_EQ(module_.LoadPackage(Path("p.jqr")), 3);
  EXPECT_EQ(module_.GetOpenFileCount(), 1u);
  EXPECT_EQ(OpenDescriptors(), before + 1);
  // The type class follows the ending of the key, not the stored extension, which is .mid here.
  EXPECT_EQ(module_.GetResourceEntry(Key("b.sound"))->typeClassHash, HashExtension(".sound"));
  // An empty entry reads as an empty text, not as the rest of the package.
  ResourceEntry* empty = module_.GetResourceEntry(Key("e.text"));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->size, 0u);
  EXPECT_EQ(Text(empty->data.get()), "");

  // Freeing an entry frees its bytes but keeps the package stream open.
  EXPECT_EQ(Text(module_.GetResourceData(Key("a.imge"))), "A");
  module_.FreeResource(Key("a.imge"));
  // A freed entry is not read again, even though its package stream is still open.
  EXPECT_EQ(module_.GetResourceData(Key("a.imge")), nullptr);
  EXPECT_EQ(module_.GetOpenFileCount(), 1u);
  EXPECT_EQ(Text(module_.GetResourceData(Key("b.sound"))), "B");
}

TEST_F(ResourceModuleTest, TakenDataIsReadAgain) {
  dir_.Write("p.jqr", MakeResourcePackage({{"s.sound", ".wav", "RIFF"}}));
  module_.LoadPackage(Path("p.jqr"));
  ResourceEntry* entry = module_.GetResourceEntry(Key("s.sound"));
  // Moving leaves entry->data null while the entry stays registered, so the next GetResourceData
  // reads the package again. This differs from FreeResource, after which the data is gone.
  std::unique_ptr<uint8_t[]> taken = std::move(entry->data);
  EXPECT_EQ(Text(taken.get()), "RIFF");
  EXPECT_EQ(Text(module_.GetResourceData(Key("s.sound"))), "RIFF");
}

TEST_F(ResourceModuleTest, FolderLoadKeepsNoFileOpen) {
  // Each file holds its own number, so the text read back tells which file was opened.
  for (int i = 0; i < 300; ++i) dir_.Write("skin/f" + std::to_string(i) + ".png", std::to_string(i));
  dir_.Write("skin/sub/deep.png", std::string("no"));
  const size_t before = OpenDescriptors();
  // Only files directly in the folder count; sub/deep.png is left out.
  EXPECT_EQ(module_.LoadFolder(Path("skin")), 300);
  EXPECT_EQ(OpenDescriptors(), before);
  EXPECT_EQ(Text(module_.GetResourceData(Key("f299.imge"))), "299");
  EXPECT_FALSE(module_.HasResource(Key("deep.imge")));
  // Reading f299 opened its file on demand and closed it again.
  EXPECT_EQ(OpenDescriptors(), before);

  ResourceModule other;
  EXPECT_EQ(other.LoadFolder(Path("skin") + "\\"), 300);
  EXPECT_EQ(other.GetResourceCount(), 300u);
  EXPECT_EQ(other.LoadFolder(Path("nothing")), 0);
}

TEST_F(ResourceModuleTest, FreeResourceByNameAndItsAlias) {
  dir_.Write("bg.png", std::string("x"));
  NameKey key;
  module_.LoadFile(&key, Path("bg.png"));
  module_.FreeResourceByName("other\\bg.PNG");  // the title is exact, the extension lower-cased
  EXPECT_FALSE(module_.HasResource(key));
  EXPECT_EQ(module_.GetOpenFileCount(), 0u);
  module_.LoadFile(&key, Path("bg.png"));
  // Despite its name, MakeKey removes the resource here, just as FreeResourceByName does.
  module_.MakeKey("bg.png");
  EXPECT_FALSE(module_.HasResource(key));
}

TEST_F(ResourceModuleTest, MemoryResourcesAndPackages) {
  NameKey key;
  // Has no terminator, so reading "abc" back relies on the module adding one to its copy.
  const uint8_t bytes[3] = {'a', 'b', 'c'};
  module_.AddMemoryResource(&key, "face.txt", bytes, 3);
  EXPECT_EQ(key, Key("face.text"));
  EXPECT_EQ(Text(module_.GetResourceData(key)), "abc");

  Bytes block = MakeResourcePackage({{"m.imge", ".png", "mem"}});
  EXPECT_EQ(module_.LoadPackageFromMemory(block.data(), block.size()), 1);
  block.assign(block.size(), 0);  // the block is not needed afterwards
  EXPECT_EQ(Text(module_.GetResourceData(Key("m.imge"))), "mem");
  EXPECT_EQ(module_.GetOpenFileCount(), 0u);

  // A null block yields 0 and a logged notice, with 0 standing where a package file's notice has
  // the path.
  EXPECT_EQ(module_.OnMessage(RES_MSG_LOAD_PACKAGE_MEMORY, 0, 0), 0);
  EXPECT_NE(ReadFile(DailyLogName(platform::GetLocalTime())).find("资源包0加载失败!"), std::string::npos);
}

TEST_F(ResourceModuleTest, ReleaseLeavesNoDanglingStream) {
  dir_.Write("p.jqr", MakeResourcePackage({{"a.imge", ".png", "A"}, {"b.imge", ".png", "B"}}));
  dir_.Write("c.png", std::string("C"));
  module_.LoadPackage(Path("p.jqr"));
  NameKey key;
  module_.LoadFile(&key, Path("c.png"));
  // Reads a.imge before Release so that its bytes are cached; b.imge and c.png are deliberately
  // left unread.
  EXPECT_EQ(Text(module_.GetResourceData(Key("a.imge"))), "A");
  module_.Release();
  EXPECT_EQ(module_.GetOpenFileCount(), 0u);
  EXPECT_EQ(Text(module_.GetResourceData(Key("a.imge"))), "A");  // cached bytes stay
  EXPECT_EQ(module_.GetResourceData(Key("b.imge")), nullptr);    // unread: nothing to read from
  EXPECT_EQ(module_.GetResourceData(key), nullptr);
  // Freeing an entry whose stream Release has closed must not touch that stream; getting past this
  // call is the check.
  module_.FreeResource(key);
}

TEST_F(ResourceModuleTest, MessagesAndFailureNotices) {
  auto timer = std::make_unique<ManualTimer>();
  // Taken before the move below; the core owns the timer from then on, so the pointer is good only
  // while core lives.
  ManualTimer* clock = timer.get();
  GameCore core(std::move(timer));
  TestModuleLog targetLog;
  ASSERT_EQ(core.LoadModule(std::make_unique<ResourceModule>(), true, true), GLIMWELL_RETURN_OK);
  ASSERT_EQ(core.LoadModule(std::make_unique<TestModule>(MODULE_EVENT_TARGET, targetLog), true, false),
            GLIMWELL_RETURN_OK);
  dir_.Write("p.jqr", MakeResourcePackage({{"a.imge", ".png", "A"}}));
  dir_.Write("bad.jqr", Bytes(10, 0));
  // Named strings, because the messages carry their c_str() pointers as integers and a temporary
  // would be gone too early.
  const std::string good = Path("p.jqr"), bad = Path("bad.jqr");

  EXPECT_EQ(core.SendMessage(MODULE_ID_RESOURCE, 4711, 0, 0), 1);  // any other id: 10000
  auto* module = static_cast<ResourceModule*>(core.FindModule(MODULE_ID_RESOURCE));
  EXPECT_EQ(module->OnMessage(RES_MSG_LOAD_PACKAGE, reinterpret_cast<uintptr_t>(good.c_str()), 0), 1);
  // The file exists, yet the answer is 0; the package and folder messages answer with counts
  // instead.
  EXPECT_EQ(module->OnMessage(RES_MSG_LOAD_FILE, reinterpret_cast<uintptr_t>(good.c_str()), 0), 0);
  // The folder holds p.jqr and bad.jqr, both registered as plain files whatever they contain.
  EXPECT_EQ(module->OnMessage(RES_MSG_LOAD_FOLDER, reinterpret_cast<uintptr_t>(dir_.Path().c_str()), 0), 2);
  EXPECT_EQ(module->OnMessage(RES_MSG_LOAD_PACKAGE, reinterpret_cast<uintptr_t>(bad.c_str()), 0), 0);

  const std::string expected = "资源包" + bad + "加载失败!";
  EXPECT_NE(ReadFile(DailyLogName(platform::GetLocalTime())).find(expected), std::string::npos);
  clock->Advance(11);
  core.Tick();  // the notice reaches the target's queue and its update hands it over
  ASSERT_FALSE(targetLog.received.empty());
  EXPECT_EQ(targetLog.received[0].msg, MODULE_EVENT_FAULT);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(targetLog.received[0].p1)), expected);
}

TEST_F(ResourceModuleTest, PackageCutShortAfterLoadingReadsNothing) {
  const auto path = dir_.Write("p.jqr", MakeResourcePackage({{"a.imge", ".png", "AAAA"}, {"b.imge", ".png", "BBBB"}}));
  EXPECT_EQ(module_.LoadPackage(Path("p.jqr")), 2);
  // The data starts at 240, so "AAAA" fills 240 to 243 and "BBBB" 244 to 247. Cutting the 248
  // bytes to 246 leaves the first entry whole and the second with two bytes.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 2);
  EXPECT_EQ(Text(module_.GetResourceData(Key("a.imge"))), "AAAA");
  EXPECT_EQ(module_.GetResourceData(Key("b.imge")), nullptr);  // a short read gives no data
  // A failed read does not unregister the entry.
  EXPECT_TRUE(module_.HasResource(Key("b.imge")));
}
