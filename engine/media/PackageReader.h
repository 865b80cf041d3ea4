#pragma once
// Readers of ".jqr" resource packages: a 176-byte header, a directory of
// 32-byte records, then the entries' bytes, each found by its NameKey. All
// numbers are 32-bit little-endian. The format has no magic and no checksum,
// so the readers check every count, offset and size against the package's
// length and refuse a package that does not fit (IsOpen false, GetStatus
// says why).
//
// PackageReader reads a file and never keeps it open (one it is handed stays
// the caller's); MemoryPackageReader reads a package held in memory, which
// must outlive it.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/NameKey.h"

constexpr size_t PACKAGE_HEADER_SIZE = 176;
constexpr size_t PACKAGE_DIR_ENTRY_SIZE = 32;
constexpr size_t PACKAGE_ENTRY_COUNT_OFFSET = 100;  // entries walked, bound of every index
constexpr size_t PACKAGE_DIR_COUNT_OFFSET = 104;    // directory records stored
constexpr size_t PACKAGE_MAX_PATH = 259;

struct PackageDirEntry {
  uint32_t rs = 0;  // NameKey of the entry's key string, in this order
  uint32_t js = 0;
  uint32_t h31 = 0;
  uint32_t offset = 0;  // from the start of the package
  uint32_t size = 0;
  uint32_t extensionHash = 0;  // HashExtension of the packed file's lower-case extension
  uint32_t reserved[2] = {0, 0};

  NameKey Key() const { return {rs, js, h31}; }
};

enum class PackageStatus {
  Open,
  NotFound,                 // missing file or null block
  PathTooLong,              // more than PACKAGE_MAX_PATH bytes
  TooShort,                 // no room for the header
  DirectoryPastEnd,         // the directory count needs more bytes than there are
  EntryCountPastDirectory,  // more entries than directory records
  EntryPastEnd,             // an entry's bytes lie beyond the package
};

class PackageReader {
 public:
  // Reads the header and the directory of the package file at path (GBK,
  // '/' or '\' separators).
  explicit PackageReader(std::string_view path);
  // The same from the package already open as file (null when it could not
  // be opened), read from its start; the caller keeps and closes the file.
  PackageReader(std::string_view path, FILE* file);
  virtual ~PackageReader();

  // Copies entry index into buffer; false when the index is out of range,
  // the buffer is smaller than the entry or the data cannot be read.
  virtual bool ReadEntry(uint32_t index, uint8_t* buffer, uint32_t bufferSize) const;
  // The entry's bytes in a new buffer of exactly its size (no terminator);
  // null when the reader is closed or the entry cannot be read.
  virtual std::unique_ptr<uint8_t[]> ReadEntryAlloc(uint32_t index) const;
  virtual bool IsOpen() const;

  PackageStatus GetStatus() const { return status_; }
  uint32_t GetEntryCount() const { return entryCount_; }

  void First() { cursor_ = 0; }
  // Moves to the next entry whose extension hash is filter (0: any entry);
  // false at the end, with the cursor left on the last entry looked at.
  bool Next(uint32_t filter);
  // The entry under the cursor (an empty entry when there is none).
  PackageDirEntry GetEntry() const;
  void Clear();

 protected:
  PackageReader() = default;
  // Checks the header and directory against the package length and keeps
  // them; sets the status.
  bool Parse(const uint8_t* header, const uint8_t* directory, uint64_t directoryBytes, uint64_t length);
  // Reads the directory count from a header (to know how much to read).
  static uint32_t DirectoryCount(const uint8_t* header);

  std::vector<PackageDirEntry> directory_;
  uint8_t header_[PACKAGE_HEADER_SIZE] = {};
  std::string path_;  // with '\' separators; empty while not open
  uint32_t cursor_ = 0;
  uint32_t entryCount_ = 0;
  PackageStatus status_ = PackageStatus::NotFound;

 private:
  // Reads and checks the header and directory of the package open as file.
  void ReadDirectory(std::string_view path, FILE* file);
};

class MemoryPackageReader : public PackageReader {
 public:
  MemoryPackageReader(const uint8_t* block, size_t size);
  ~MemoryPackageReader() override = default;

  bool ReadEntry(uint32_t index, uint8_t* buffer, uint32_t bufferSize) const override;
  bool IsOpen() const override;

 private:
  const uint8_t* block_ = nullptr;  // not owned
};
