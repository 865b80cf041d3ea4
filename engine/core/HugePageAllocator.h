#pragma once
// An allocator for large buffers filled in one go (a replay's image, a
// window's frame). Blocks of 2 MB and more are mapped straight from the
// system on 2 MB boundaries and marked for huge pages; smaller blocks come
// from the ordinary heap. What lies past a block's last whole 2 MB goes to
// small pages: a huge page for it would be zeroed whole for a few bytes (a
// screen canvas is two of them and 2 KB).
//
// A mapped block takes no memory until it is written. Whoever is about to
// fill a part of it makes that part present first (MakePresent), in one call:
// filling it then takes no page fault, where it would take one every 4 KB
// (most of the time a fill takes on a virtual machine) wherever the system
// gives no huge pages.
//
// Elements made without a value are left as they come rather than zeroed: the
// buffer is filled after (fresh mapped memory reads zero anyway; heap memory
// does not, so a caller that reads before it writes gives a value).

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace huge_pages {

constexpr size_t kHugePageBytes = size_t{2} << 20;

inline size_t RoundedUp(size_t bytes, size_t unit) { return (bytes + unit - 1) / unit * unit; }

// The mapping's length: it ends at the small page that holds the last byte.
inline size_t MappedLength(size_t bytes) {
  static const auto smallPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return RoundedUp(bytes, smallPage);
}

inline void* Map(size_t bytes) {
  if (bytes < kHugePageBytes) return ::operator new(bytes);
  const size_t length = MappedLength(bytes);
  // One huge page more than needed, so that a 2 MB boundary falls inside;
  // what lies before and after it goes back at once.
  const size_t mapped = length + kHugePageBytes;
  void* start = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) throw std::bad_alloc();
  const auto first = reinterpret_cast<uintptr_t>(start);
  const uintptr_t aligned = (first + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  if (aligned > first) munmap(start, aligned - first);
  const uintptr_t end = first + mapped, used = aligned + length;
  if (end > used) munmap(reinterpret_cast<void*>(used), end - used);
  // Only advice: without huge pages the block still works.
  madvise(reinterpret_cast<void*>(aligned), bytes / kHugePageBytes * kHugePageBytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

// Makes the pages that hold [begin, begin + bytes) of a block present and
// writable in one call. Only advice: on an older system, which cannot, they
// come at first touch. The range may lie in any block, mapped or from the
// heap: the pages of its first and last bytes are the block's, and so is
// every page between.
inline void MakePresent(void* begin, size_t bytes) {
  if (bytes == 0) return;
  static const auto smallPage = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<uintptr_t>(begin) & ~(smallPage - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(begin) + bytes;
  madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
}

inline void Unmap(void* block, size_t bytes) {
  if (bytes < kHugePageBytes) return ::operator delete(block);
  munmap(block, MappedLength(bytes));
}

}  // namespace huge_pages

template <class T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(size_t n) { return static_cast<T*>(huge_pages::Map(n * sizeof(T))); }
  void deallocate(T* block, size_t n) noexcept { huge_pages::Unmap(block, n * sizeof(T)); }

  // Default-initialised, not value-initialised: no zeroing pass over a block about to be filled.
  template <class U>
  void construct(U* place) {
    ::new (static_cast<void*>(place)) U;
  }
  template <class U, class... Args>
  void construct(U* place, Args&&... args) {
    ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

// Bytes held by that allocator.
using LargeBytes = std::vector<uint8_t, HugePageAllocator<uint8_t>>;
