/*
 * Reads a package's header and directory, checks them, and hands out entries by index or through a
 * cursor. Both file constructors go through ReadDirectory, which measures the file and loads the
 * raw bytes; the memory reader points straight into its block. Either way Parse decides whether
 * the package is accepted, and the later reads rely on the bounds it has checked. The status holds
 * the reason for a refusal.
 */
#include "engine/media/PackageReader.h"

#include <cstdio>
#include <cstring>

#include "engine/media/ResourceFile.h"
#include "platform/LittleEndian.h"

namespace {

PackageDirEntry ParseDirEntry(const uint8_t* p) {
  PackageDirEntry e;
  e.rs = platform::ReadLe32(p);
  e.js = platform::ReadLe32(p + 4);
  e.h31 = platform::ReadLe32(p + 8);
  e.offset = platform::ReadLe32(p + 12);
  e.size = platform::ReadLe32(p + 16);
  e.extensionHash = platform::ReadLe32(p + 20);
  e.reserved[0] = platform::ReadLe32(p + 24);
  e.reserved[1] = platform::ReadLe32(p + 28);
  return e;
}

// Only a full read counts; a size of 0 succeeds once the seek does.
bool ReadAt(FILE* file, uint64_t offset, uint8_t* buffer, size_t size) {
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
         std::fread(buffer, 1, size, file) == size;
}

// A failed seek or tell gives 0, which ReadDirectory then reports as TooShort.
uint64_t FileLength(FILE* file) {
  if (::fseeko(file, 0, SEEK_END) != 0) return 0;
  const off_t length = ::ftello(file);
  return length < 0 ? 0 : static_cast<uint64_t>(length);
}

}  // namespace

PackageReader::PackageReader(std::string_view path) {
  FILE* file = path.size() > PACKAGE_MAX_PATH ? nullptr : OpenResourceFile(path);
  ReadDirectory(path, file);
  if (file != nullptr) std::fclose(file);
}

PackageReader::PackageReader(std::string_view path, FILE* file) { ReadDirectory(path, file); }

void PackageReader::ReadDirectory(std::string_view path, FILE* file) {
  if (path.size() > PACKAGE_MAX_PATH) {
    status_ = PackageStatus::PathTooLong;
    return;
  }
  // The status keeps its initial NotFound.
  if (file == nullptr) return;

  const uint64_t length = FileLength(file);
  std::vector<uint8_t> directory;
  // Each status is set before the step that may fail, so an early way out leaves the right reason
  // behind.
  status_ = PackageStatus::TooShort;
  if (length >= PACKAGE_HEADER_SIZE && ReadAt(file, 0, header_, PACKAGE_HEADER_SIZE)) {
    const uint64_t directoryBytes = uint64_t{DirectoryCount(header_)} * PACKAGE_DIR_ENTRY_SIZE;
    status_ = PackageStatus::DirectoryPastEnd;
    // Checked before the resize, so a wild count cannot ask for gigabytes. A 240-byte file has 64
    // bytes after the header, room for two records.
    if (directoryBytes <= length - PACKAGE_HEADER_SIZE) {
      directory.resize(directoryBytes);
      if (ReadAt(file, PACKAGE_HEADER_SIZE, directory.data(), directory.size())) {
        Parse(header_, directory.data(), directoryBytes, length);
      }
    }
  }
  if (IsOpen()) {
    path_ = path;
    for (char& c : path_) {
      // The byte 0x2F never occurs inside a two-byte GBK character, so replacing byte by byte
      // splits none.
      if (c == '/') c = '\\';
    }
  } else {
    Clear();
  }
}

PackageReader::~PackageReader() { Clear(); }

uint32_t PackageReader::DirectoryCount(const uint8_t* header) {
  return platform::ReadLe32(header + PACKAGE_DIR_COUNT_OFFSET);
}

// Works on a local vector and fills the members only after the last check, so a refusal changes
// nothing but the status.
bool PackageReader::Parse(const uint8_t* header, const uint8_t* directory, uint64_t directoryBytes,
                          uint64_t length) {
  const uint32_t entryCount = platform::ReadLe32(header + PACKAGE_ENTRY_COUNT_OFFSET);
  const uint32_t directoryCount = DirectoryCount(header);
  if (PACKAGE_HEADER_SIZE + directoryBytes > length) {
    status_ = PackageStatus::DirectoryPastEnd;
    return false;
  }
  if (entryCount > directoryCount) {
    status_ = PackageStatus::EntryCountPastDirectory;
    return false;
  }
  std::vector<PackageDirEntry> entries(directoryCount);
  for (uint32_t i = 0; i < directoryCount; ++i) {
    entries[i] = ParseDirEntry(directory + size_t{i} * PACKAGE_DIR_ENTRY_SIZE);
    // The sum is taken in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32.
    // Records past entryCount are kept unchecked, and the index tests against entryCount_ keep
    // them from being read.
    if (i < entryCount && uint64_t{entries[i].offset} + entries[i].size > length) {
      status_ = PackageStatus::EntryPastEnd;
      return false;
    }
  }
  std::memcpy(header_, header, PACKAGE_HEADER_SIZE);
  directory_ = std::move(entries);
  entryCount_ = entryCount;
  cursor_ = 0;
  status_ = PackageStatus::Open;
  return true;
}

bool PackageReader::IsOpen() const { return status_ == PackageStatus::Open; }

// Steps before it looks, so the entry under the cursor after First is the caller's to test. The
// zero test comes first because entryCount_ - 1 would wrap.
bool PackageReader::Next(uint32_t filter) {
  if (entryCount_ == 0 || cursor_ >= entryCount_ - 1) return false;
  ++cursor_;
  if (filter == 0) return true;
  while (directory_[cursor_].extensionHash != filter) {
    if (cursor_ >= entryCount_ - 1) return false;
    ++cursor_;
  }
  return true;
}

PackageDirEntry PackageReader::GetEntry() const {
  return cursor_ < entryCount_ ? directory_[cursor_] : PackageDirEntry{};
}

// Leaves status_ alone, so GetStatus can still tell why a package was refused.
void PackageReader::Clear() {
  directory_.clear();
  std::memset(header_, 0, sizeof header_);
  entryCount_ = 0;
  cursor_ = 0;
}

// Opens the file anew by path_ for each call, even when the directory came from a caller's handle.
// After a failed read the buffer may be partly overwritten.
bool PackageReader::ReadEntry(uint32_t index, uint8_t* buffer, uint32_t bufferSize) const {
  if (!IsOpen() || index >= entryCount_ || bufferSize < directory_[index].size) return false;
  FILE* file = OpenResourceFile(path_);
  if (file == nullptr) return false;
  const PackageDirEntry& entry = directory_[index];
  const bool read = ReadAt(file, entry.offset, buffer, entry.size);
  std::fclose(file);
  return read;
}

// Both readers fill the buffer through their own ReadEntry.
std::unique_ptr<uint8_t[]> PackageReader::ReadEntryAlloc(uint32_t index) const {
  if (!IsOpen() || index >= entryCount_) return nullptr;
  const uint32_t size = directory_[index].size;
  // An entry of size 0 still gets a non-null pointer, which tells it from a failure.
  std::unique_ptr<uint8_t[]> data(new uint8_t[size]);
  return ReadEntry(index, data.get(), size) ? std::move(data) : nullptr;
}

MemoryPackageReader::MemoryPackageReader(const uint8_t* block, size_t size) {
  if (block == nullptr) return;
  status_ = PackageStatus::TooShort;
  if (size < PACKAGE_HEADER_SIZE) return;
  const uint64_t directoryBytes = uint64_t{DirectoryCount(block)} * PACKAGE_DIR_ENTRY_SIZE;
  // directoryBytes is still unchecked here; Parse compares it with size before it touches the
  // directory. block_ is set only on success, and IsOpen goes by it.
  if (Parse(block, block + PACKAGE_HEADER_SIZE, directoryBytes, size)) block_ = block;
}

bool MemoryPackageReader::IsOpen() const { return block_ != nullptr; }

bool MemoryPackageReader::ReadEntry(uint32_t index, uint8_t* buffer, uint32_t bufferSize) const {
  if (!IsOpen() || index >= entryCount_ || bufferSize < directory_[index].size) return false;
  // Parse has already held offset and size against the block's length, so the copy stays inside
  // the block.
  std::memcpy(buffer, block_ + directory_[index].offset, directory_[index].size);
  return true;
}
