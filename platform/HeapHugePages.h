#pragma once
// The program's heap in huge pages. A start draws hundreds of canvases and
// pictures on heap memory it touches for the first time; on a virtual
// machine each 4 KB page's first touch is a costly fault, so a start spent
// more on them than on drawing. Called first thing in a program, this grows
// the heap once by a reserve and marks the reserve for huge pages: the heap
// then takes one fault every 2 MB while it stays within the reserve (beyond
// it, or where the system gives no huge pages, the heap works as before).
// The price is memory: the heap's pages come 2 MB at a time, and what a
// burst of large blocks touched stays resident in the kept reserve until
// GiveBackFreeHeap is called.

#include <cstddef>

namespace platform {

// The heap grows by at least this much at a time, and keeps as much free.
constexpr size_t kHeapReserveBytes = size_t{64} << 20;

// Free heap memory smaller than this is not worth a give-back.
constexpr size_t kLeastGiveBackBytes = size_t{1} << 20;

// Grows the heap by the reserve and advises huge pages over it; false when
// the heap could not be grown or advised (it then works as before). All
// threads then allocate from this one heap: another thread's heap would keep
// the reserve's size resident on its top too, where no give-back reaches it.
bool AdviseHugePagesForHeap();

// Gives the pages of the heap's free top back to the system, keeping the
// heap's size and its advice (they read as zero when next touched): where a
// large release left its memory. Returns the bytes given back (0 where the
// allocator is not the C library's, as under a sanitizer). Costs a walk of
// the free blocks: for after a large release, not for every turn.
size_t GiveBackFreeHeap();

}  // namespace platform
