#pragma once
// The program's heap in huge pages. A start draws hundreds of canvases and
// pictures on heap memory it touches for the first time; on a virtual
// machine each 4 KB page's first touch is a costly fault, so a start spent
// more on them than on drawing. Called first thing in a program, this grows
// the heap once by a reserve and marks the reserve for huge pages: the heap
// then takes one fault every 2 MB while it stays within the reserve (beyond
// it, or where the system gives no huge pages, the heap works as before).
// The price is memory: the heap's pages come 2 MB at a time.

#include <cstddef>

namespace platform {

// The heap grows by at least this much at a time, and keeps as much free.
constexpr size_t kHeapReserveBytes = size_t{64} << 20;

// Grows the heap by the reserve and advises huge pages over it; false when
// the heap could not be grown or advised (it then works as before).
bool AdviseHugePagesForHeap();

}  // namespace platform
