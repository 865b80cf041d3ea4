#pragma once
// Row kernels for the blitter's most frequent loops, vectorised where the
// processor allows and bit for bit the same as the per-pixel rules.

#include <cstdint>

// Which kernels run: the best the processor has by default; lower levels
// can be chosen to compare them (a level the processor lacks is not taken).
enum class RowKernelLevel { Scalar, Sse2, Avx2 };
void UseRowKernelLevel(RowKernelLevel level);
RowKernelLevel GetRowKernelLevel();

// Per-pixel alpha onto the destination at full weight: pixels with alpha 0
// are skipped, the rest go through OverPixel(s, d, s >> 24).
void BlendRowFullAlpha(uint32_t* destination, const uint32_t* source, int32_t count);
// Per-pixel alpha faded by the constant weight (0..255): pixels with alpha 0
// are skipped, the rest go through OverPixel(s, d, (a x weight) >> 8).
void BlendRowFadedAlpha(uint32_t* destination, const uint32_t* source, int32_t count, uint32_t weight);
// Copies the source pixels whose alpha byte is not 0 as whole words.
void CopyRowWhereOpaque(uint32_t* destination, const uint32_t* source, int32_t count);
// The source pixels whose alpha byte is not 0 mixed with the constant weight
// (0..255): MixColour(s, d, weight) with alpha 0xFF.
void MixRowWhereOpaque(uint32_t* destination, const uint32_t* source, int32_t count, uint32_t weight);
