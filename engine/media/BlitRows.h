#pragma once
// Row kernels for the blitter's most frequent loops, vectorised where the
// processor allows and bit for bit the same as the per-pixel rules. Each
// takes a block of rows, so that a whole unturned blit is one call.

#include <cstddef>
#include <cstdint>

// Which kernels run: the best the processor has by default; lower levels
// can be chosen to compare them (a level the processor lacks is not taken).
enum class RowKernelLevel { Scalar, Sse2, Avx2 };
void UseRowKernelLevel(RowKernelLevel level);
RowKernelLevel GetRowKernelLevel();

// `height` rows of `width` 32-bit pixels on both sides; each side steps by
// its own stride (pixels) from one row to the next.
struct PixelRows {
    uint32_t* destination = nullptr;
    const uint32_t* source = nullptr;
    int32_t width = 0;
    int32_t height = 1;
    ptrdiff_t destinationStride = 0;
    ptrdiff_t sourceStride = 0;
};

// Per-pixel alpha onto the destination at full weight: pixels with alpha 0
// are skipped, the rest go through OverPixel(s, d, s >> 24).
void BlendRowsFullAlpha(const PixelRows& rows);
// Per-pixel alpha faded by the constant weight (0..255): pixels with alpha 0
// are skipped, the rest go through OverPixel(s, d, (a x weight) >> 8).
void BlendRowsFadedAlpha(const PixelRows& rows, uint32_t weight);
// Copies the source pixels whose alpha byte is not 0 as whole words.
void CopyRowsWhereOpaque(const PixelRows& rows);
// The source pixels whose alpha byte is not 0 mixed with the constant weight
// (0..255): MixColour(s, d, weight) with alpha 0xFF.
void MixRowsWhereOpaque(const PixelRows& rows, uint32_t weight);

// Copies every pixel of the rows as a whole word (an opaque picture's rows
// into a wider surface).
void CopyRows(const PixelRows& rows);

// Copies `count` pixels: a whole block of rows that lie end to end (with
// vector stores at the vector levels, the C library's copy at the scalar one).
void CopyPixels(uint32_t* destination, const uint32_t* source, size_t count);
