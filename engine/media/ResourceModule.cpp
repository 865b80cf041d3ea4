/*
 * Keeps a table of resources by key, filled from loose files, folders, packages and memory. Loose
 * files and disk packages are registered without their data; GetResourceEntry reads it through the
 * entry's ResourceStream on first request and keeps it. Entries of one disk package share a
 * stream, while a loose file has its own. openFiles_ holds these streams so that Release can close
 * them, after which entries not yet read can no longer be loaded.
 */
#include "engine/media/ResourceModule.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/core/EngineFiles.h"
#include "engine/core/EngineLog.h"
#include "engine/media/ExtensionTypeTable.h"
#include "engine/media/PackageReader.h"
#include "engine/media/ResourceFile.h"
#include "platform/NarrowLiterals.h"
#include "platform/PathName.h"
#include "platform/TextEncoding.h"

namespace {

// Without a title an empty one is used for the key. FreeResourceByName builds its key the same
// way.
ResourceEntry NewEntry(std::string_view fileName, const char* title) {
  ResourceEntry entry;
  entry.key = NameKey::FromName(KeyStringOfFileName(fileName, title ? title : ""));
  entry.extensionHash = HashExtension(GetLowerExtension(fileName));
  entry.typeClassHash = TypeClassOfHash(entry.extensionHash);
  entry.flags = RES_FLAG_LOADED | RES_FLAG_FILE_OWNED;
  return entry;
}

// The extra zero byte lets text resources be used as C strings; it is not counted in the entry's
// size.
std::unique_ptr<uint8_t[]> TerminatedCopy(const uint8_t* data, size_t size) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size + 1]);
  if (size > 0) std::memcpy(copy.get(), data, size);
  copy[size] = 0;
  return copy;
}

// Names of the regular files of a disk folder, in name order.
std::vector<std::string> FilesOfFolder(const std::string& diskFolder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(diskFolder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat info;
    const std::string path = diskFolder + "/" + entry->d_name;
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) names.push_back(entry->d_name);
  }
  ::closedir(dir);
  // readdir has no fixed order. As a later file replaces an earlier one with the same key, sorting
  // makes the winner predictable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

ResourceStream::~ResourceStream() { Close(); }

// Can be called again without effect. The closed mark outlives the file handle, so entries still
// sharing the stream do not reopen it by its path.
void ResourceStream::Close() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  closed = true;
}

ResourceModule::~ResourceModule() { Release(); }

// The table itself stays: data that was already read remains available.
void ResourceModule::Release() {
  for (const auto& stream : openFiles_) stream->Close();
  openFiles_.clear();
}

int ResourceModule::OnMessage(uint32_t msg, uintptr_t p1, uintptr_t p2) {
  const char* text = reinterpret_cast<const char*>(p1);
  switch (msg) {
    case RES_MSG_LOAD_FILE: {
      NameKey ignored;
      if (text != nullptr) LoadFile(&ignored, text);
      return 0;
    }
    case RES_MSG_LOAD_FOLDER:
      return text != nullptr ? LoadFolder(text) : 0;
    case RES_MSG_LOAD_PACKAGE:
      return LoadPackage(text != nullptr ? text : "");
    // Here p1 is the address of the package and p2 its size in bytes; the other load messages take
    // p1 as text.
    case RES_MSG_LOAD_PACKAGE_MEMORY:
      return LoadPackageFromMemory(reinterpret_cast<const uint8_t*>(p1), p2);
    default:
      return GLIMWELL_RETURN_OK;
  }
}

// Loose files and memory resources pass replace as true and take over an existing key. Package
// entries pass false, so the first one registered stays.
void ResourceModule::Register(ResourceEntry entry, bool replace) {
  const auto found = resources_.find(entry.key);
  if (found != resources_.end()) {
    if (!replace) return;
    // Goes through FreeResource so that a replaced loose file's stream is closed and dropped too.
    FreeResource(entry.key);
  }
  const NameKey key = entry.key;
  // Package entries arrive with a number shared by their whole package; an entry without one gets
  // its own.
  if (entry.source == 0) entry.source = ++lastSource_;
  resources_.emplace(key, std::move(entry));
}

void ResourceModule::LoadFile(NameKey* outKey, std::string_view path, const char* name) {
  *outKey = NameKey{};
  // Checked now so that a missing file registers nothing; read later.
  FILE* file = OpenResourceFile(path);
  if (file == nullptr) return;
  std::fclose(file);

  ResourceEntry entry = NewEntry(path, name);
  entry.file = std::make_shared<ResourceStream>();
  entry.file->diskPath = FindResourceFile(path);
  openFiles_.push_back(entry.file);
  *outKey = entry.key;
  Register(std::move(entry), true);
}

void ResourceModule::AddMemoryResource(NameKey* outKey, std::string_view name, const uint8_t* data,
                                       uint32_t size) {
  // Null data becomes an empty resource whose buffer holds just the terminating zero.
  if (data == nullptr) size = 0;
  ResourceEntry entry = NewEntry(name, nullptr);
  entry.size = size;
  entry.data = TerminatedCopy(data, size);
  *outKey = entry.key;
  Register(std::move(entry), true);
}

int ResourceModule::LoadFolder(std::string_view folder) {
  std::string gbkFolder(folder);
  // The file names are appended directly, so the folder must end in a separator.
  if (gbkFolder.empty() || (gbkFolder.back() != '\\' && gbkFolder.back() != '/')) gbkFolder += '\\';
  const std::string diskFolder = FindResourceFile(gbkFolder);
  if (diskFolder.empty()) return 0;
  int count = 0;
  for (const std::string& name : FilesOfFolder(diskFolder)) {
    NameKey ignored;
    // Names from disk are converted back, because LoadFile expects a GBK path and does its own
    // lookup.
    LoadFile(&ignored, gbkFolder + platform::FromDiskPath(name));
    ++count;
  }
  return count;
}

int ResourceModule::ReportPackageFailure(std::string text) {
  WriteDailyLog("%s", text.c_str());
  // The posted event carries a bare pointer to the text. Each string has its own allocation, so
  // the pointer stays valid when the vector grows.
  failureTexts_.push_back(std::make_unique<std::string>(std::move(text)));
  PostMessage(MODULE_EVENT_TARGET, MODULE_EVENT_FAULT,
              reinterpret_cast<uintptr_t>(failureTexts_.back()->c_str()), 0);
  return 0;
}

int ResourceModule::RegisterPackage(PackageReader& reader, const std::shared_ptr<ResourceStream>& stream,
                                    const uint8_t* block) {
  // The loop below takes an entry before it asks for the next, so it needs at least one.
  if (reader.GetEntryCount() == 0) return 0;
  const uint64_t source = ++lastSource_;
  int visited = 0;
  reader.First();
  do {
    const PackageDirEntry dir = reader.GetEntry();
    ResourceEntry entry;
    entry.key = dir.Key();
    entry.extensionHash = dir.extensionHash;
    entry.typeClassHash = TypeClassOfHash(dir.extensionHash);
    entry.file = stream;
    entry.flags = RES_FLAG_LOADED | RES_FLAG_PACKAGE;
    entry.source = source;
    entry.offset = dir.offset;
    entry.size = dir.size;
    // Entries of a memory package get their data at once, since they have no stream to read it
    // from later.
    if (block != nullptr) entry.data = TerminatedCopy(block + dir.offset, dir.size);
    Register(std::move(entry), false);
    ++visited;
  } while (reader.Next(0));
  // Counts the entries visited, including those skipped because their key was already taken.
  return visited;
}

int ResourceModule::LoadPackage(std::string_view path) {
  const std::string failure = "资源包" + std::string(path) + "加载失败!";
  // One stream for the lazy reads of all the package's entries, opened once
  // for its directory too.
  auto stream = std::make_shared<ResourceStream>();
  stream->diskPath = FindResourceFile(path);
  stream->file = OpenResourceFile(path);
  PackageReader reader(path, stream->file);
  if (!reader.IsOpen()) return ReportPackageFailure(failure);
  // Drops the bytes buffered while the directory was read, so that an entry
  // comes from the package as it is on disk when the entry is first asked for.
  std::fflush(stream->file);
  // Added after the directory was accepted; on failure the stream's destructor closes the file.
  openFiles_.push_back(stream);

  return RegisterPackage(reader, stream, nullptr);
}

int ResourceModule::LoadPackageFromMemory(const uint8_t* block, size_t size) {
  MemoryPackageReader reader(block, size);
  if (!reader.IsOpen()) {
    char failure[64];
    std::snprintf(failure, sizeof failure, "资源包%" PRIxPTR "加载失败!", reinterpret_cast<uintptr_t>(block));
    return ReportPackageFailure(failure);
  }
  return RegisterPackage(reader, nullptr, block);
}

bool ResourceModule::HasResource(NameKey key) const { return resources_.count(key) != 0; }

// Tries the name as given and then, when literals are UTF-8, its GBK form. If neither is
// registered, the key of the given spelling is returned, so a result does not mean the resource
// exists.
NameKey ResourceModule::KeyOfName(std::string_view keyString) const {
  const NameKey key = NameKey::FromName(keyString);
  if (!platform::NARROW_LITERALS_ARE_UTF8 || HasResource(key)) return key;
  const std::optional<std::string> gbk = platform::Utf8ToGbk(keyString);
  if (!gbk || *gbk == keyString) return key;
  const NameKey gbkKey = NameKey::FromName(*gbk);
  return HasResource(gbkKey) ? gbkKey : key;
}

ResourceBlock ResourceModule::GetResourceBlock(NameKey key) const {
  const auto found = resources_.find(key);
  if (found == resources_.end()) return {};
  const ResourceEntry& entry = found->second;
  // A loose file's size is known only once it is read: the file alone names its block.
  if (!(entry.flags & RES_FLAG_PACKAGE)) return {entry.source, 0, 0};
  return {entry.source, entry.offset, entry.size};
}

// Changes the entry only after a complete read, so a failed one leaves it as it was and the next
// request tries again.
bool ResourceModule::ReadEntryData(ResourceEntry& entry) {
  ResourceStream* stream = entry.file.get();
  if (stream == nullptr || stream->closed) return false;
  FILE* file = stream->file;
  const bool ownFile = file == nullptr;  // a loose file: open it for this read only
  if (ownFile) file = std::fopen(stream->diskPath.c_str(), "rb");
  if (file == nullptr) return false;

  bool ok = true;
  uint64_t size = entry.size;
  // A loose file's length is taken at read time. A package entry keeps the size from the
  // directory, since the end of the file is not its own end.
  if (entry.flags & RES_FLAG_FILE_OWNED) {
    ok = ::fseeko(file, 0, SEEK_END) == 0;
    const off_t length = ::ftello(file);
    // The size is stored in 32 bits, so a longer file is refused instead of being cut.
    ok = ok && length >= 0 && static_cast<uint64_t>(length) < UINT32_MAX;
    size = ok ? static_cast<uint64_t>(length) : 0;
  }
  std::unique_ptr<uint8_t[]> data;
  if (ok) {
    data.reset(new uint8_t[size + 1]);
    data[size] = 0;
    ok = ::fseeko(file, static_cast<off_t>(entry.offset), SEEK_SET) == 0 &&
         std::fread(data.get(), 1, size, file) == size;
  }
  if (ownFile) std::fclose(file);
  if (!ok) return false;
  entry.size = static_cast<uint32_t>(size);
  entry.data = std::move(data);
  return true;
}

ResourceEntry* ResourceModule::GetResourceEntry(NameKey key) {
  const auto found = resources_.find(key);
  if (found == resources_.end()) return nullptr;
  ResourceEntry& entry = found->second;
  // Reads from disk once; later calls return the kept data, even if the file has changed since.
  if (entry.data != nullptr || ReadEntryData(entry)) return &entry;
  return nullptr;
}

// The entry keeps ownership: the pointer dies when the resource is freed or replaced.
uint8_t* ResourceModule::GetResourceData(NameKey key) {
  ResourceEntry* entry = GetResourceEntry(key);
  return entry != nullptr ? entry->data.get() : nullptr;
}

void ResourceModule::FreeResource(NameKey key) {
  const auto found = resources_.find(key);
  if (found == resources_.end()) return;
  ResourceEntry& entry = found->second;
  const uint32_t owned = RES_FLAG_LOADED | RES_FLAG_FILE_OWNED;
  // A package's stream is left open, because its other entries may still have to read from it.
  if ((entry.flags & owned) == owned && entry.file != nullptr) {
    entry.file->Close();
    openFiles_.erase(std::remove(openFiles_.begin(), openFiles_.end(), entry.file), openFiles_.end());
  }
  resources_.erase(found);
}

void ResourceModule::FreeResourceByName(std::string_view fileName) {
  FreeResource(NewEntry(fileName, nullptr).key);
}
