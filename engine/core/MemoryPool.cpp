#include "engine/core/MemoryPool.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// Block header: size in bytes (not counting the header), then the offset of
// the next free block in the chunk, or one of the two markers below.
struct BlockHeader {
  uint32_t size;
  uint32_t next;
};
static_assert(sizeof(BlockHeader) == MemoryPool::kHeaderSize);

constexpr uint32_t kEndOfList = 0xFFFFFFFF;
// Marks a handed-out block, so a second Free of it is recognised.
constexpr uint32_t kHandedOut = 0xFFFFFFFE;
// Largest chunk: offsets and sizes must fit the 32-bit header words.
constexpr size_t kMaxChunk = 0xFFFFFFF0;

std::atomic<size_t> totalReserved{0};

// The live pools, whose bytes in use TotalInUse adds up.
std::mutex& PoolsLock() {
  static std::mutex lock;
  return lock;
}
std::vector<const MemoryPool*>& LivePools() {
  static std::vector<const MemoryPool*> pools;
  return pools;
}

size_t RoundUp(size_t n) { return (n + MemoryPool::kAlignment - 1) & ~(MemoryPool::kAlignment - 1); }

BlockHeader* HeaderAt(uint8_t* data, uint32_t offset) { return reinterpret_cast<BlockHeader*>(data + offset); }

}  // namespace

MemoryPool::MemoryPool(size_t itemSize, size_t count) : nextChunkSize_(RoundUp((itemSize + kHeaderSize) * count)) {
  if (nextChunkSize_ < kHeaderSize) nextChunkSize_ = kHeaderSize;
  AppendChunk(nextChunkSize_);
  const std::lock_guard<std::mutex> hold(PoolsLock());
  LivePools().push_back(this);
}

MemoryPool::~MemoryPool() {
  {
    const std::lock_guard<std::mutex> hold(PoolsLock());
    std::erase(LivePools(), this);
  }
  Destroy();
}

size_t MemoryPool::TotalReserved() { return totalReserved.load(); }

size_t MemoryPool::TotalInUse() {
  const std::lock_guard<std::mutex> hold(PoolsLock());
  size_t total = 0;
  for (const MemoryPool* pool : LivePools()) total += pool->InUse();
  return total;
}

void MemoryPool::MakeSingleFreeBlock(Chunk& chunk) {
  BlockHeader* block = HeaderAt(chunk.Data(), 0);
  block->size = chunk.size - kHeaderSize;
  block->next = kEndOfList;
  chunk.freeHead = 0;
}

MemoryPool::Chunk* MemoryPool::AppendChunk(size_t size) {
  size = RoundUp(size);
  if (size > kMaxChunk) return nullptr;
  Chunk chunk;
  // Not filled: a chunk's pages are touched only as its blocks are handed
  // out, so a large chunk costs no page faults for the part not yet used.
  chunk.storage = std::make_unique_for_overwrite<uint64_t[]>(size / sizeof(uint64_t));
  chunk.size = static_cast<uint32_t>(size);
  MakeSingleFreeBlock(chunk);
  chunks_.push_back(std::move(chunk));
  totalBytes_ += size;
  freeBytes_ += size;
  totalReserved += size;
  return &chunks_.back();
}

void* MemoryPool::AllocFromChunk(Chunk& chunk, uint32_t n) {
  uint8_t* data = chunk.Data();
  uint32_t* link = &chunk.freeHead;  // the word that points at the current block
  for (uint32_t offset = chunk.freeHead; offset != kEndOfList;) {
    BlockHeader* block = HeaderAt(data, offset);
    if (block->size >= n) {
      if (block->size - n < kHeaderSize) {
        *link = block->next;  // taken whole: the few spare bytes stay unused
      } else {
        uint32_t restOffset = offset + static_cast<uint32_t>(kHeaderSize) + n;
        BlockHeader* rest = HeaderAt(data, restOffset);
        rest->size = block->size - n - static_cast<uint32_t>(kHeaderSize);
        rest->next = block->next;
        *link = restOffset;
      }
      block->size = n;
      block->next = kHandedOut;
      return block + 1;
    }
    link = &block->next;
    offset = block->next;
  }
  return nullptr;
}

void* MemoryPool::Alloc(size_t n) {
  if (chunks_.empty()) return nullptr;
  size_t rounded = RoundUp(n);
  if (rounded + kHeaderSize > kMaxChunk) return nullptr;
  uint32_t size = static_cast<uint32_t>(rounded);
  void* p = nullptr;
  for (size_t i = 0; i < chunks_.size() && !p; ++i) p = AllocFromChunk(chunks_[i], size);
  if (!p) {
    Chunk* chunk = AppendChunk(std::max(rounded + kHeaderSize, nextChunkSize_));
    if (!chunk) return nullptr;
    if (nextChunkSize_ * 2 <= kMaxChunk) nextChunkSize_ *= 2;
    p = AllocFromChunk(*chunk, size);
  }
  freeBytes_ -= size;
  SetInUse(InUse() + size);
  return p;
}

size_t MemoryPool::BlockSize(const void* p) { return (static_cast<const BlockHeader*>(p) - 1)->size; }

void MemoryPool::Free(void* p) {
  if (!p) return;
  uint8_t* bytes = static_cast<uint8_t*>(p);
  for (Chunk& chunk : chunks_) {
    uint8_t* data = chunk.Data();
    if (bytes < data + kHeaderSize || bytes >= data + chunk.size) continue;
    if ((bytes - data) % kAlignment != 0) return;  // not a block start
    BlockHeader* block = static_cast<BlockHeader*>(p) - 1;
    if (block->next != kHandedOut) return;
    block->next = chunk.freeHead;
    chunk.freeHead = static_cast<uint32_t>(reinterpret_cast<uint8_t*>(block) - data);
    freeBytes_ += block->size;
    SetInUse(InUse() - block->size);
    return;
  }
}

void MemoryPool::Reset() {
  for (Chunk& chunk : chunks_) MakeSingleFreeBlock(chunk);
  freeBytes_ = totalBytes_;
  SetInUse(0);
}

void MemoryPool::Destroy() {
  SetInUse(0);
  totalReserved -= totalBytes_;
  chunks_.clear();
  totalBytes_ = 0;
  freeBytes_ = 0;
}
