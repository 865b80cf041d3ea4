#pragma once
// Engine module 1001: where the engine's raw resource bytes live. Resources
// are registered under a NameKey from loose files, folders, ".jqr" packages
// on disk and packages held in memory, and read on first access: the bytes
// are then kept, followed by one 0 byte so text resources are C strings.
//
// Loose files are not held open between their load and their first read (a
// folder of many files would use up the file descriptors); each package
// keeps one stream, shared by its entries, until Release.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/NameKey.h"

class PackageReader;

constexpr uint32_t RES_MSG_LOAD_FILE = 1038;            // p1: GBK path
constexpr uint32_t RES_MSG_LOAD_FOLDER = 1039;          // p1: GBK folder
constexpr uint32_t RES_MSG_LOAD_PACKAGE = 1040;         // p1: GBK path
constexpr uint32_t RES_MSG_LOAD_PACKAGE_MEMORY = 1041;  // p1: block, p2: its size in bytes

constexpr uint32_t RES_FLAG_LOADED = 0x01;
constexpr uint32_t RES_FLAG_FILE_OWNED = 0x10;  // the entry owns its stream (loose files)
constexpr uint32_t RES_FLAG_PACKAGE = 0x20;     // an entry of a package

// Where unread entries get their bytes: a loose file (opened for each read)
// or a package file (held open). Closed by FreeResource or Release; a closed
// stream reads nothing.
struct ResourceStream {
  std::string diskPath;
  FILE* file = nullptr;  // package streams only
  bool closed = false;

  ~ResourceStream();
  void Close();
};

// Where a resource's bytes are stored. Entries of one package that give the
// same offset and size are one block (a damaged or hostile package may point
// many names at the same bytes); every loose file and memory resource is a
// block of its own. A resource registered again is a new block.
struct ResourceBlock {
  uint64_t source = 0;  // the registration that brought the bytes; 0 for none
  uint32_t offset = 0;
  uint32_t size = 0;

  auto operator<=>(const ResourceBlock&) const = default;
};

struct ResourceEntry {
  NameKey key;
  uint32_t extensionHash = 0;  // of the lower-case extension with its dot
  uint32_t typeClassHash = 0;
  std::shared_ptr<ResourceStream> file;  // null for memory resources and memory packages
  uint32_t flags = 0;
  uint64_t source = 0;  // see ResourceBlock
  uint32_t offset = 0;
  uint32_t size = 0;  // 0 for a loose file until its first read
  // size + 1 bytes, the last one 0; null until the first read. A user may
  // take the bytes over (std::move); the next access reads the file again.
  std::unique_ptr<uint8_t[]> data;
};

class ResourceModule : public EngineModule {
 public:
  ResourceModule() = default;
  ~ResourceModule() override;

  int Init() override { return 1; }
  // Closes every stream; entries keep their cached bytes.
  void Release() override;
  void Update() override {}
  uint32_t GetID() const override { return MODULE_ID_RESOURCE; }
  const char* GetName() const override { return "ResourceModule"; }
  int OnMessage(uint32_t msg, uintptr_t p1, uintptr_t p2) override;

  // Registers the file at path (GBK) under the key of name (or of its own
  // title) and its type class, replacing an earlier resource of that key.
  // outKey is {0, 0, 0} when the file cannot be opened.
  void LoadFile(NameKey* outKey, std::string_view path, const char* name = nullptr);
  // Registers a copy of size bytes under the key of name (title and extension
  // taken from it), replacing an earlier resource of that key.
  void AddMemoryResource(NameKey* outKey, std::string_view name, const uint8_t* data, uint32_t size);
  // LoadFile for every file of the folder (not its sub-folders); answers the
  // number of files found, whether or not each one opened.
  int LoadFolder(std::string_view folder);
  // Registers every entry of a package whose key is not yet known (the
  // first registration of a key wins); answers the number of entries, 0 when
  // the package is missing or damaged (logged and posted as a fault notice).
  int LoadPackage(std::string_view path);
  // The same for a package held in memory; its entries are copied at once.
  int LoadPackageFromMemory(const uint8_t* block, size_t size);

  bool HasResource(NameKey key) const;
  // The key under which the resource of a key string is registered. In a
  // build whose literals are UTF-8 the program's Chinese names are not the
  // packages' GBK ones: there a name not registered as given is also looked
  // up in its GBK spelling. Unregistered either way: the name's own key.
  NameKey KeyOfName(std::string_view keyString) const;
  // The block the resource's bytes come from, without reading them; a
  // block with source 0 when the resource is absent.
  ResourceBlock GetResourceBlock(NameKey key) const;

  // Told of every resource asked for by name: its key string (such as
  // "Frame_Top.imge") and whether it was there. A run's list of the skin
  // names it needs is taken with it.
  using LookupObserver = std::function<void(std::string_view keyString, bool found)>;
  void SetLookupObserver(LookupObserver observer) { lookupObserver_ = std::move(observer); }
  // Called by the modules that look resources up by name.
  void NoteLookup(std::string_view keyString, bool found) const {
    if (lookupObserver_) lookupObserver_(keyString, found);
  }
  // Whether anyone is told: a caller that would make the key string only to
  // tell of it need not make it otherwise.
  bool ObservesLookups() const { return static_cast<bool>(lookupObserver_); }
  // The entry with its bytes read; null when absent or unreadable.
  ResourceEntry* GetResourceEntry(NameKey key);
  uint8_t* GetResourceData(NameKey key);
  void FreeResource(NameKey key);
  void FreeResourceByName(std::string_view fileName);
  // Another name of FreeResourceByName used by callers.
  void MakeKey(std::string_view fileName) { FreeResourceByName(fileName); }

  size_t GetResourceCount() const { return resources_.size(); }
  size_t GetOpenFileCount() const { return openFiles_.size(); }

 private:
  void Register(ResourceEntry entry, bool replace);
  // Registers the reader's entries, read later through stream or copied now
  // from block; answers the number of entries.
  int RegisterPackage(PackageReader& reader, const std::shared_ptr<ResourceStream>& stream,
                      const uint8_t* block);
  // Logs and posts the failure of a package load; answers 0.
  int ReportPackageFailure(std::string text);
  bool ReadEntryData(ResourceEntry& entry);

  std::map<NameKey, ResourceEntry> resources_;
  uint64_t lastSource_ = 0;
  std::vector<std::shared_ptr<ResourceStream>> openFiles_;
  // Texts posted with failure notices, kept while a notice may be read.
  std::vector<std::unique_ptr<std::string>> failureTexts_;
  LookupObserver lookupObserver_;
};
