#pragma once
// The engine's chunked first-fit allocator for short-lived records (event
// copies, draw items, tasks, input states). A pool serves best blocks of one
// size: freed blocks go to the front of their chunk's free list and are never
// merged; Reset forgets a whole generation of blocks at once.
//
// Every block starts with an 8-byte header (its size, the next free block as
// an offset within the chunk). Sizes are rounded up to whole 8-byte units so
// that every block is aligned for the 64-bit records stored in it; give the
// item size as sizeof of the record.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class MemoryPool {
 public:
  static constexpr size_t kHeaderSize = 8;
  static constexpr size_t kAlignment = 8;

  // The first chunk holds (itemSize + 8) × count bytes (rounded up to 8).
  MemoryPool(size_t itemSize, size_t count);
  ~MemoryPool();
  MemoryPool(const MemoryPool&) = delete;
  MemoryPool& operator=(const MemoryPool&) = delete;

  // n bytes (rounded up to 8), or null when the pool has no chunk (destroyed)
  // or n cannot be described by a block header.
  void* Alloc(size_t n);
  // Returns a block to its chunk; a pointer outside the pool's chunks, null,
  // or a block that is not handed out is ignored.
  void Free(void* p);
  // Every chunk becomes one free block again; no memory goes back to the heap.
  void Reset();
  // Frees every chunk; Alloc answers null afterwards.
  void Destroy();

  size_t GetFreeBytes() const { return freeBytes_; }
  size_t GetTotalBytes() const { return totalBytes_; }
  size_t GetNextChunkSize() const { return nextChunkSize_; }
  size_t GetChunkCount() const { return chunks_.size(); }
  // The recorded size of a handed-out block (its header).
  static size_t BlockSize(const void* p);

  // Counters over all pools of the process.
  static size_t TotalReserved();
  static size_t TotalInUse();

 private:
  struct Chunk {
    std::unique_ptr<uint64_t[]> storage;  // 8-byte aligned; every user fills its blocks
    uint32_t size = 0;                    // bytes of the data area
    uint32_t freeHead = 0;                // offset of the first free block
    uint8_t* Data() const { return reinterpret_cast<uint8_t*>(storage.get()); }
  };

  Chunk* AppendChunk(size_t size);
  void* AllocFromChunk(Chunk& chunk, uint32_t n);
  size_t InUse() const { return inUse_.load(std::memory_order_relaxed); }
  void SetInUse(size_t bytes) { inUse_.store(bytes, std::memory_order_relaxed); }
  static void MakeSingleFreeBlock(Chunk& chunk);

  size_t freeBytes_ = 0;
  size_t totalBytes_ = 0;
  size_t nextChunkSize_ = 0;
  // Written only by the pool's user, read by TotalInUse from any thread: each
  // pool counts its own bytes, so that handing out a block costs no locked
  // instruction (which would wait for every store before it).
  std::atomic<size_t> inUse_{0};
  std::vector<Chunk> chunks_;
};
