#include "engine/media/BlitRows.h"

#include <algorithm>
#include <cstring>

#include "engine/media/BlitPixels.h"
#include "engine/media/BlitVectorPixels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BLIT_ROWS_X86 1
#endif

namespace {

uint32_t Load(const uint32_t* s) { return LoadPixel(reinterpret_cast<const uint8_t*>(s)); }

// The per-pixel rules, the scalar level's kernels: plain scalar code, which
// the compiler is told not to turn into vector steps, so that the scalar
// level is what a processor without vector units would run. Every row
// kernel takes (destination, source, count, weight) so that one loop over
// rows serves them all.
#define SCALAR_ROW __attribute__((optimize("no-tree-vectorize")))

// One pixel by the rule: full alpha takes the source exactly (its wide
// weight is 256), so the opaque body of a sprite is a copy.
inline void BlendPixelScalar(uint32_t* d, uint32_t pixel) {
    const uint32_t alpha = pixel >> 24;
    if (alpha == 255) {
        *d = pixel;
    } else if (alpha != 0) {
        *d = OverPixel(pixel, *d, alpha);
    }
}

// Two pixels a step: a pair both transparent is skipped and a pair both
// opaque copied in one word, so that the long runs of a sprite (its
// transparent corners, its opaque body) take half the tests.
SCALAR_ROW void BlendRowScalar(uint32_t* d, const uint32_t* s, int32_t count, uint32_t) {
    constexpr uint64_t kAlphas = 0xFF000000FF000000ull;
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        uint64_t pair;
        std::memcpy(&pair, s + i, sizeof pair);
        const uint64_t alphas = pair & kAlphas;
        if (alphas == 0) continue;
        if (alphas == kAlphas) {
            std::memcpy(d + i, &pair, sizeof pair);
            continue;
        }
        BlendPixelScalar(d + i, Load(s + i));
        BlendPixelScalar(d + i + 1, Load(s + i + 1));
    }
    if (i < count) BlendPixelScalar(d + i, Load(s + i));
}

SCALAR_ROW void FadeRowScalar(uint32_t* d, const uint32_t* s, int32_t count, uint32_t weight) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t pixel = Load(s + i);
        if (pixel >> 24) d[i] = OverPixel(pixel, d[i], ((pixel >> 24) * weight) >> 8);
    }
}

// All ones in each 32-bit half of a pair of pixels whose alpha is not 0:
// an alpha of 1 or more plus 255 carries into bit 8 of its half.
inline uint64_t PairOpaqueMask(uint64_t pair) {
    constexpr uint64_t kAlphaLow = 0x000000FF000000FFull, kCarry = 0x0000010000000100ull;
    const uint64_t carries = (((pair >> 24) & kAlphaLow) + kAlphaLow) & kCarry;
    return (carries >> 8) * 0xFFFFFFFFull;
}

// Two pixels a step in one 64-bit word: a pair both transparent is skipped
// and one both opaque stored without reading the destination, so that the
// long runs of a keyed image touch only the pixels they draw (a destination
// read for every pixel made the copy wait on memory whenever the cache was
// contended); a pair at an edge is selected by a mask made from its alphas.
SCALAR_ROW void CopyRowScalar(uint32_t* d, const uint32_t* s, int32_t count, uint32_t) {
    int32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        uint64_t pair;
        std::memcpy(&pair, s + i, sizeof pair);
        const uint64_t opaque = PairOpaqueMask(pair);
        if (opaque == 0) continue;
        if (opaque != ~uint64_t{0}) {
            uint64_t below;
            std::memcpy(&below, d + i, sizeof below);
            pair = (pair & opaque) | (below & ~opaque);
        }
        std::memcpy(d + i, &pair, sizeof pair);
    }
    if (i < count) {
        const uint32_t pixel = Load(s + i);
        if (pixel >> 24) d[i] = pixel;
    }
}

SCALAR_ROW void MixRowScalar(uint32_t* d, const uint32_t* s, int32_t count, uint32_t weight) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t pixel = Load(s + i);
        if (pixel >> 24) d[i] = MixColour(pixel, d[i], weight) | 0xFF000000u;
    }
}

// The whole-row copy below AVX2 is the C library's: named apart from the
// *RowScalar kernels, which stay plain scalar code.
void CopyWholeRowByLibrary(uint32_t* d, const uint32_t* s, int32_t count, uint32_t) {
    std::memcpy(d, s, static_cast<size_t>(count) * sizeof(uint32_t));
}

using RowKernel = void (*)(uint32_t* d, const uint32_t* s, int32_t count, uint32_t weight);

template <RowKernel kRow>
void EachRow(const PixelRows& rows, uint32_t weight) {
    uint32_t* d = rows.destination;
    const uint32_t* s = rows.source;
    for (int32_t y = 0; y < rows.height; ++y, d += rows.destinationStride, s += rows.sourceStride) {
        kRow(d, s, rows.width, weight);
    }
}

#ifdef BLIT_ROWS_X86

#define AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

AVX2_INLINE __m256i LoadAvx2(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

AVX2_INLINE void StoreAvx2(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

AVX2_INLINE __m256i AlphaMaskAvx2() { return _mm256_set1_epi32(static_cast<int>(0xFF000000u)); }

// The lanes below `count` (0..8) set.
AVX2_INLINE __m256i FirstLanesAvx2(int32_t count) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// The result of eight pixels from their source and destination, with the
// kernel's constant (its weight in the form it uses).
using EightStep = __m256i (*)(__m256i src, __m256i dst, __m256i factor);

// The low `count` (1..7) lanes of v stored at p, four, two and one at a
// time: nothing past them is written. A masked store instead made the
// table's whole redraw, whose tiles and their shadows end most rows with
// a few pixels, take 3-4 % longer on the processor measured.
AVX2_INLINE void StoreFirstLanesAvx2(uint32_t* p, __m256i v, int32_t count) {
    __m128i rest = _mm256_castsi256_si128(v);
    if (count >= 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), rest);
        rest = _mm256_extracti128_si256(v, 1);
        p += 4;
    }
    if (count & 2) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), rest);
        rest = _mm_srli_si128(rest, 8);
        p += 2;
    }
    if (count & 1) {
        const auto word = static_cast<uint32_t>(_mm_cvtsi128_si32(rest));
        std::memcpy(p, &word, sizeof(word));
    }
}

// The last `count` (below 8) pixels of a row as one step of eight, loaded
// with masks: the lanes past the row are neither read nor written, and
// their source reads as transparent. (Loading them four, two and one at a
// time instead was slower than the masked loads.)
template <EightStep kEight>
AVX2_INLINE void FinishRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, __m256i factor) {
    if (count == 0) return;
    const __m256i lanes = FirstLanesAvx2(count);
    const __m256i src = _mm256_maskload_epi32(reinterpret_cast<const int*>(s), lanes);
    const __m256i dst = _mm256_maskload_epi32(reinterpret_cast<const int*>(d), lanes);
    StoreFirstLanesAvx2(d, kEight(src, dst, factor), count);
}

// OverPixel for eight pixels with the given weights: a transparent
// destination takes the colour with the weight as alpha, any other the mix
// with alpha max(a, its own); a transparent source leaves the destination.
AVX2_INLINE __m256i OverAvx2(__m256i src, __m256i dst, __m256i weight) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaMask = AlphaMaskAvx2();
    const __m256i mixed = _mm256_blendv_epi8(MixColourAvx2(src, dst, weight), _mm256_max_epu8(src, dst), alphaMask);
    const __m256i copied = _mm256_or_si256(_mm256_andnot_si256(alphaMask, src), _mm256_slli_epi32(weight, 24));
    const __m256i dstClear = _mm256_cmpeq_epi32(_mm256_and_si256(dst, alphaMask), zero);
    const __m256i srcClear = _mm256_cmpeq_epi32(_mm256_and_si256(src, alphaMask), zero);
    return _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, copied, dstClear), dst, srcClear);
}

AVX2_INLINE __m256i BlendEightAvx2(__m256i src, __m256i dst, __m256i) {
    return OverAvx2(src, dst, _mm256_srli_epi32(src, 24));
}

// a x weight < 65536: a 16-bit multiply of the low halves is exact.
AVX2_INLINE __m256i FadedWeightsAvx2(__m256i src, __m256i factor) {
    return _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(src, 24), factor), 8);
}

AVX2_INLINE __m256i FadeEightAvx2(__m256i src, __m256i dst, __m256i factor) {
    return OverAvx2(src, dst, FadedWeightsAvx2(src, factor));
}

AVX2_INLINE __m256i SourceClearAvx2(__m256i src) {
    return _mm256_cmpeq_epi32(_mm256_and_si256(src, AlphaMaskAvx2()), _mm256_setzero_si256());
}

AVX2_INLINE __m256i CopyEightStepAvx2(__m256i src, __m256i dst, __m256i) {
    return _mm256_blendv_epi8(src, dst, SourceClearAvx2(src));
}

AVX2_INLINE __m256i MixEightAvx2(__m256i src, __m256i dst, __m256i factor) {
    const __m256i mixed = _mm256_or_si256(MixColourAvx2(src, dst, factor), AlphaMaskAvx2());
    return _mm256_blendv_epi8(mixed, dst, SourceClearAvx2(src));
}

// The eight pixels' alphas widened as MixColour widens them, in both 16-bit
// lanes of each pixel: one byte shuffle puts each alpha in both lanes, where
// shifting it down and copying it across took three steps more.
AVX2_INLINE __m256i WideAlphasAvx2(__m256i src) {
    const __m256i spread = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1,  //
                                            3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
    const __m256i alphas = _mm256_shuffle_epi8(src, spread);
    return _mm256_add_epi16(alphas, _mm256_srli_epi16(alphas, 7));
}

// Eight pixels over eight opaque destination pixels, which stay opaque: one
// mix each, whose weight 0 keeps the destination and 255 takes the source.
AVX2_INLINE __m256i BlendOverOpaqueAvx2(__m256i src, __m256i dst) {
    return _mm256_or_si256(MixColourWideAvx2(src, dst, WideAlphasAvx2(src)), AlphaMaskAvx2());
}

// Eight pixels: a run of eight transparent ones is skipped and one of eight
// opaque ones copied.
AVX2_INLINE void BlendEightStepAvx2(uint32_t* d, __m256i src) {
    const __m256i alphaMask = AlphaMaskAvx2();
    if (_mm256_testz_si256(src, alphaMask)) return;
    if (_mm256_testc_si256(src, alphaMask)) return StoreAvx2(d, src);
    const __m256i dst = LoadAvx2(d);
    // An opaque destination is the usual case.
    if (_mm256_testc_si256(dst, alphaMask)) return StoreAvx2(d, BlendOverOpaqueAvx2(src, dst));
    StoreAvx2(d, OverAvx2(src, dst, _mm256_srli_epi32(src, 24)));
}

// The line at p, asked for ahead of the step that will draw it.
AVX2_INLINE void AskFor(const uint32_t* p) { _mm_prefetch(reinterpret_cast<const char*>(p), _MM_HINT_T0); }

// Eight pixels a step, each skipped, copied or blended. Steps of sixteen
// halve the tests of a long transparent or opaque run, but a small sprite's
// rows are mostly edge, where a run of sixteen is seldom either and then
// costs its test on top of the two of eight: a hundred sprites of 64 x 64
// drew a tenth faster by eights, and a 256 x 256 one no slower.
//
// Each step asks for its pixels in the row `ahead` pixels further on (see
// EachRowAskingAheadAvx2), and the row's end for the line of its last pixel,
// on which no step need start: one instruction a step, where a loop over
// the lines before the row cost more than the waits it saved.
AVX2_INLINE void BlendRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, ptrdiff_t ahead) {
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        AskFor(d + ahead + i);
        BlendEightStepAvx2(d + i, LoadAvx2(s + i));
    }
    if (count > 0) AskFor(d + ahead + count - 1);
    FinishRowAvx2<BlendEightAvx2>(d + i, s + i, count - i, AlphaMaskAvx2());
}

// A soft image's rows (see BlendSoftRowSse2): one mix for each eight
// pixels over an opaque destination, whatever their alphas.
AVX2_INLINE void BlendSoftRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t) {
    const __m256i alphaMask = AlphaMaskAvx2();
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i src = LoadAvx2(s + i), dst = LoadAvx2(d + i);
        if (_mm256_testc_si256(dst, alphaMask)) {
            StoreAvx2(d + i, BlendOverOpaqueAvx2(src, dst));
        } else {
            StoreAvx2(d + i, OverAvx2(src, dst, _mm256_srli_epi32(src, 24)));
        }
    }
    FinishRowAvx2<BlendEightAvx2>(d + i, s + i, count - i, alphaMask);
}

AVX2_INLINE void FadeRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t weight) {
    const __m256i alphaMask = AlphaMaskAvx2();
    const __m256i factor = _mm256_set1_epi32(static_cast<int>(weight));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i src = LoadAvx2(s + i);
        if (_mm256_testz_si256(src, alphaMask)) continue;
        const __m256i dst = LoadAvx2(d + i);
        const __m256i faded = FadedWeightsAvx2(src, factor);
        // Over an opaque destination a faded pixel is one mix, which stays
        // opaque; a transparent source pixel's weight 0 gives it back.
        if (_mm256_testc_si256(dst, alphaMask)) {
            StoreAvx2(d + i, _mm256_or_si256(MixColourAvx2(src, dst, faded), alphaMask));
            continue;
        }
        StoreAvx2(d + i, OverAvx2(src, dst, faded));
    }
    FinishRowAvx2<FadeEightAvx2>(d + i, s + i, count - i, factor);
}

// A row shorter than a step of eight, copied with masks.
AVX2_INLINE void CopyShortRowAvx2(uint32_t* d, const uint32_t* s, int32_t count) {
    const __m256i lanes = FirstLanesAvx2(count);
    _mm256_maskstore_epi32(reinterpret_cast<int*>(d), lanes, _mm256_maskload_epi32(reinterpret_cast<const int*>(s), lanes));
}

// A row of eight pixels or more copied 32 bytes a step from its start, the
// last step ending on the row's end (it overlaps the one before: a copy may
// write a pixel twice). Stores aligned to the destination's 32-byte
// boundaries behind an unaligned first step took 1.1-1.2 times as long over
// rows of 64-500 pixels, and masked ends 1.3-1.8 times.
AVX2_INLINE void CopyRowBy32Avx2(uint32_t* d, const uint32_t* s, int32_t count) {
    for (int32_t i = 0; i + 8 < count; i += 8) StoreAvx2(d + i, LoadAvx2(s + i));
    StoreAvx2(d + count - 8, LoadAvx2(s + count - 8));
}

AVX2_INLINE void CopyFourAvx2(uint32_t* d, const uint32_t* s) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
}

// The same by 16-byte steps, four a turn, the last step ending on the row's
// end: memcpy of a known 256 bytes, as the compiler inlines it, is this.
AVX2_INLINE void CopyRowBy16Avx2(uint32_t* d, const uint32_t* s, int32_t count) {
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        CopyFourAvx2(d + i, s + i);
        CopyFourAvx2(d + i + 4, s + i + 4);
        CopyFourAvx2(d + i + 8, s + i + 8);
        CopyFourAvx2(d + i + 12, s + i + 12);
    }
    if (i == count) return;
    for (; i + 4 < count; i += 4) CopyFourAvx2(d + i, s + i);
    CopyFourAvx2(d + count - 4, s + count - 4);
}

// Eight pixels copied where their alpha is not 0.
AVX2_INLINE void CopyEightAvx2(uint32_t* d, __m256i src) {
    const __m256i alphaMask = AlphaMaskAvx2();
    if (_mm256_testz_si256(src, alphaMask)) return;
    const __m256i clear = SourceClearAvx2(src);
    if (_mm256_testz_si256(clear, clear)) return StoreAvx2(d, src);
    StoreAvx2(d, _mm256_blendv_epi8(src, LoadAvx2(d), clear));
}

// Sixteen pixels a step: sixteen transparent ones are skipped and sixteen
// whose alpha bytes are all above 0 (their byte-wise minimum is) copied.
AVX2_INLINE void CopyRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t) {
    const __m256i alphaMask = AlphaMaskAvx2();
    int32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i low = LoadAvx2(s + i), high = LoadAvx2(s + i + 8);
        if (_mm256_testz_si256(_mm256_or_si256(low, high), alphaMask)) continue;
        if (_mm256_testz_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(low, high), _mm256_setzero_si256()), alphaMask)) {
            StoreAvx2(d + i, low);
            StoreAvx2(d + i + 8, high);
            continue;
        }
        CopyEightAvx2(d + i, low);
        CopyEightAvx2(d + i + 8, high);
    }
    if (i + 8 <= count) {
        CopyEightAvx2(d + i, LoadAvx2(s + i));
        i += 8;
    }
    FinishRowAvx2<CopyEightStepAvx2>(d + i, s + i, count - i, alphaMask);
}

AVX2_INLINE void MixRowAvx2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t weight) {
    const __m256i alphaMask = AlphaMaskAvx2();
    const __m256i factor = _mm256_set1_epi32(static_cast<int>(weight));
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i src = LoadAvx2(s + i);
        if (_mm256_testz_si256(src, alphaMask)) continue;
        StoreAvx2(d + i, MixEightAvx2(src, LoadAvx2(d + i), factor));
    }
    FinishRowAvx2<MixEightAvx2>(d + i, s + i, count - i, factor);
}

// Four pixels at a time, the same steps as the eight-pixel kernels.
inline __m128i AlphaMaskSse2() { return _mm_set1_epi32(static_cast<int>(0xFF000000u)); }

inline __m128i OverSse2(__m128i src, __m128i dst, __m128i weight) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = AlphaMaskSse2();
    const __m128i mixed = SelectSse2(alphaMask, _mm_max_epu8(src, dst), MixColourSse2(src, dst, weight));
    const __m128i copied = _mm_or_si128(_mm_andnot_si128(alphaMask, src), _mm_slli_epi32(weight, 24));
    const __m128i dstClear = _mm_cmpeq_epi32(_mm_and_si128(dst, alphaMask), zero);
    const __m128i srcClear = _mm_cmpeq_epi32(_mm_and_si128(src, alphaMask), zero);
    return SelectSse2(srcClear, dst, SelectSse2(dstClear, copied, mixed));
}

// The top bits of the alpha bytes of the four pixels whose alpha is 0, and
// of those whose alpha is 255: kAllFour when all are.
constexpr int kAllFour = 0x8888;
inline int ClearMask(__m128i src) { return _mm_movemask_epi8(_mm_cmpeq_epi8(src, _mm_setzero_si128())) & kAllFour; }
inline int FullMask(__m128i src) { return _mm_movemask_epi8(_mm_cmpeq_epi8(src, _mm_set1_epi32(-1))) & kAllFour; }

__m128i LoadSse2(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void StoreSse2(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The first `count` (1..3) pixels at p in the low lanes, the others 0
// (transparent), and the low `count` lanes stored back: no word past them
// is read or written.
inline __m128i LoadPartSse2(const uint32_t* p, int32_t count) {
    const __m128i first = count >= 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))
                                     : _mm_cvtsi32_si128(static_cast<int>(Load(p)));
    return count == 3 ? _mm_unpacklo_epi64(first, _mm_cvtsi32_si128(static_cast<int>(Load(p + 2)))) : first;
}

inline void StorePartSse2(uint32_t* p, __m128i v, int32_t count) {
    if (count >= 2) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
        v = _mm_srli_si128(v, 8);
        p += 2;
    }
    if (count % 2 != 0) {
        const auto word = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
        std::memcpy(p, &word, sizeof(word));
    }
}

// The result of four pixels from their source and destination, with the
// kernel's constant (its weight in the form it uses).
using FourStep = __m128i (*)(__m128i src, __m128i dst, __m128i factor);

// The last count % 4 pixels of a row as one step of four. In a row of four
// pixels or more the step covers the row's last four: its result is taken
// before the row's other steps change any of them and stored after them,
// writing again, unchanged, those of its pixels that they drew (a pixel's
// result depends only on its own source and destination). A shorter row is
// loaded and stored in parts.
template <FourStep kFour>
class RowTailSse2 {
 public:
    RowTailSse2(uint32_t* d, const uint32_t* s, int32_t count, __m128i factor) : width_(count % 4) {
        if (width_ == 0) return;
        if (count >= 4) {
            width_ = 4;
            at_ = d + count - 4;
            result_ = kFour(LoadSse2(s + count - 4), LoadSse2(at_), factor);
        } else {
            at_ = d;
            result_ = kFour(LoadPartSse2(s, width_), LoadPartSse2(d, width_), factor);
        }
    }
    // The pixels before the tail, which the row's other steps draw.
    static int32_t Whole(int32_t count) { return count - count % 4; }
    void Store() const {
        if (width_ == 4) StoreSse2(at_, result_);
        else if (width_ != 0) StorePartSse2(at_, result_, width_);
    }

 private:
    int32_t width_;
    uint32_t* at_ = nullptr;
    __m128i result_ = _mm_setzero_si128();
};

inline __m128i BlendFourSse2(__m128i src, __m128i dst, __m128i) { return OverSse2(src, dst, _mm_srli_epi32(src, 24)); }

// Eight pixels over eight opaque destination pixels, which stay opaque: one
// mix each, whose weight 0 keeps the destination and 255 takes the source.
// The eight alphas are widened at once, then spread to both lanes of their
// pixels.
inline void MixEightOverOpaqueSse2(uint32_t* d, __m128i low, __m128i high, __m128i dLow, __m128i dHigh) {
    const __m128i wide = WidenSse2(_mm_packs_epi32(_mm_srli_epi32(low, 24), _mm_srli_epi32(high, 24)));
    StoreSse2(d, _mm_or_si128(MixColourWideSse2(low, dLow, _mm_unpacklo_epi16(wide, wide)), AlphaMaskSse2()));
    StoreSse2(d + 4, _mm_or_si128(MixColourWideSse2(high, dHigh, _mm_unpackhi_epi16(wide, wide)), AlphaMaskSse2()));
}

// Eight pixels through OverPixel with their own alphas as weights: one mix
// each when all eight destination pixels are opaque.
inline void BlendEightSse2(uint32_t* d, __m128i low, __m128i high) {
    const __m128i dLow = LoadSse2(d), dHigh = LoadSse2(d + 4);
    if (FullMask(_mm_and_si128(dLow, dHigh)) == kAllFour) return MixEightOverOpaqueSse2(d, low, high, dLow, dHigh);
    StoreSse2(d, OverSse2(low, dLow, _mm_srli_epi32(low, 24)));
    StoreSse2(d + 4, OverSse2(high, dHigh, _mm_srli_epi32(high, 24)));
}

// Eight pixels: a run of eight transparent ones is skipped, one of eight
// opaque ones copied and any other blended.
inline void BlendEightStepSse2(uint32_t* d, __m128i low, __m128i high) {
    if (ClearMask(_mm_or_si128(low, high)) == kAllFour) return;
    if (FullMask(_mm_and_si128(low, high)) == kAllFour) {
        StoreSse2(d, low);
        StoreSse2(d + 4, high);
        return;
    }
    BlendEightSse2(d, low, high);
}

void BlendRowSse2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t) {
    const RowTailSse2<BlendFourSse2> tail(d, s, count, _mm_setzero_si128());
    const int32_t whole = tail.Whole(count);
    int32_t i = 0;
    // Eight pixels a step, as in the AVX2 kernel.
    for (; i + 8 <= whole; i += 8) BlendEightStepSse2(d + i, LoadSse2(s + i), LoadSse2(s + i + 4));
    if (i < whole) StoreSse2(d + i, BlendFourSse2(LoadSse2(s + i), LoadSse2(d + i), _mm_setzero_si128()));
    tail.Store();
}

// A soft image (glows, shadows: partial alpha nearly everywhere) has few
// runs of eight that are transparent or opaque, so the kernel above mostly
// pays for tests that find none. Over an opaque destination each pixel is one
// mix whatever its alpha (weight 0 keeps the destination, 255 takes the
// source), so this one tests only the destination.
void BlendSoftRowSse2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t) {
    const RowTailSse2<BlendFourSse2> tail(d, s, count, _mm_setzero_si128());
    const int32_t whole = tail.Whole(count);
    int32_t i = 0;
    for (; i + 8 <= whole; i += 8) BlendEightSse2(d + i, LoadSse2(s + i), LoadSse2(s + i + 4));
    if (i < whole) StoreSse2(d + i, BlendFourSse2(LoadSse2(s + i), LoadSse2(d + i), _mm_setzero_si128()));
    tail.Store();
}

// Whether the block's source is soft: at least three in four runs of eight
// in its middle row are neither transparent nor opaque. Blocks of a few rows
// (a palette chunk, a scaled row) are not sampled.
constexpr int32_t kSampledHeight = 8;

bool IsSoftSource(const PixelRows& rows) {
    if (rows.height < kSampledHeight) return false;
    const uint32_t* row = rows.source + rows.height / 2 * rows.sourceStride;
    int32_t runs = 0, partial = 0;
    for (int32_t i = 0; i + 8 <= rows.width; i += 8, ++runs) {
        const __m128i low = LoadSse2(row + i), high = LoadSse2(row + i + 4);
        partial += ClearMask(_mm_or_si128(low, high)) != kAllFour && FullMask(_mm_and_si128(low, high)) != kAllFour;
    }
    return runs > 0 && 4 * partial >= 3 * runs;
}

// The faded weights (a x weight) >> 8 of four pixels: `factor` holds
// weight << 8 in each 16-bit lane, so that the high half of the unsigned
// product is the shifted one. FadedWeightsSse2 gives them in the pixels'
// 32-bit lanes (the upper 16-bit lane holds 0 x factor), FadedWideAlphasSse2
// widened in both 16-bit lanes.
inline __m128i FadedWeightsSse2(__m128i src, __m128i factor) {
    return _mm_mulhi_epu16(_mm_srli_epi32(src, 24), factor);
}

inline __m128i FadedWideAlphasSse2(__m128i src, __m128i factor) {
    return WidenSse2(_mm_mulhi_epu16(AlphasSse2(src), factor));
}

// Over an opaque destination a faded pixel is one mix, which stays opaque;
// a transparent source pixel's weight 0 gives the destination back.
inline __m128i FadeOverOpaqueSse2(__m128i src, __m128i dst, __m128i factor) {
    return _mm_or_si128(MixColourWideSse2(src, dst, FadedWideAlphasSse2(src, factor)), AlphaMaskSse2());
}

inline __m128i FadeFourStepSse2(__m128i src, __m128i dst, __m128i factor) {
    return OverSse2(src, dst, FadedWeightsSse2(src, factor));
}

inline void FadeFourSse2(uint32_t* d, __m128i src, __m128i factor) {
    if (ClearMask(src) == kAllFour) return;
    StoreSse2(d, FadeFourStepSse2(src, LoadSse2(d), factor));
}

// Eight pixels a step, as in BlendRowSse2: a run of eight transparent pixels
// is skipped and one over eight opaque destination pixels mixed without the
// cases of a transparent destination.
void FadeRowSse2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t weight) {
    const __m128i factor = _mm_set1_epi16(static_cast<int16_t>(weight << 8));
    const RowTailSse2<FadeFourStepSse2> tail(d, s, count, factor);
    const int32_t whole = tail.Whole(count);
    int32_t i = 0;
    for (; i + 8 <= whole; i += 8) {
        const __m128i low = LoadSse2(s + i), high = LoadSse2(s + i + 4);
        if (ClearMask(_mm_or_si128(low, high)) == kAllFour) continue;
        const __m128i dLow = LoadSse2(d + i), dHigh = LoadSse2(d + i + 4);
        if (FullMask(_mm_and_si128(dLow, dHigh)) == kAllFour) {
            StoreSse2(d + i, FadeOverOpaqueSse2(low, dLow, factor));
            StoreSse2(d + i + 4, FadeOverOpaqueSse2(high, dHigh, factor));
            continue;
        }
        StoreSse2(d + i, OverSse2(low, dLow, FadedWeightsSse2(low, factor)));
        StoreSse2(d + i + 4, OverSse2(high, dHigh, FadedWeightsSse2(high, factor)));
    }
    if (i < whole) FadeFourSse2(d + i, LoadSse2(s + i), factor);
    tail.Store();
}

inline __m128i SourceClearSse2(__m128i src) { return _mm_cmpeq_epi32(_mm_srli_epi32(src, 24), _mm_setzero_si128()); }

inline __m128i CopyFourStepSse2(__m128i src, __m128i dst, __m128i) { return SelectSse2(SourceClearSse2(src), dst, src); }

// Four pixels copied where their alpha is not 0.
inline void CopyFourSse2(uint32_t* d, __m128i src) {
    const int clear = ClearMask(src);
    if (clear == kAllFour) return;
    if (clear == 0) return StoreSse2(d, src);
    StoreSse2(d, CopyFourStepSse2(src, LoadSse2(d), _mm_setzero_si128()));
}

// Eight pixels a step: eight transparent ones are skipped and eight whose
// alpha bytes are all above 0 (their byte-wise minimum is) copied.
void CopyRowSse2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t) {
    const RowTailSse2<CopyFourStepSse2> tail(d, s, count, _mm_setzero_si128());
    const int32_t whole = tail.Whole(count);
    int32_t i = 0;
    for (; i + 8 <= whole; i += 8) {
        const __m128i low = LoadSse2(s + i), high = LoadSse2(s + i + 4);
        if (ClearMask(_mm_or_si128(low, high)) == kAllFour) continue;
        if (ClearMask(_mm_min_epu8(low, high)) == 0) {
            StoreSse2(d + i, low);
            StoreSse2(d + i + 4, high);
            continue;
        }
        CopyFourSse2(d + i, low);
        CopyFourSse2(d + i + 4, high);
    }
    if (i < whole) CopyFourSse2(d + i, LoadSse2(s + i));
    tail.Store();
}

inline __m128i MixFourSse2(__m128i src, __m128i dst, __m128i factor) {
    return SelectSse2(SourceClearSse2(src), dst, _mm_or_si128(MixColourSse2(src, dst, factor), AlphaMaskSse2()));
}

void MixRowSse2(uint32_t* d, const uint32_t* s, int32_t count, uint32_t weight) {
    const __m128i factor = _mm_set1_epi32(static_cast<int>(weight));
    const RowTailSse2<MixFourSse2> tail(d, s, count, factor);
    const int32_t whole = tail.Whole(count);
    for (int32_t i = 0; i < whole; i += 4) {
        const __m128i src = LoadSse2(s + i);
        if (ClearMask(src) != kAllFour) StoreSse2(d + i, MixFourSse2(src, LoadSse2(d + i), factor));
    }
    tail.Store();
}

// A large copy (a backdrop as big as the screen) with every store aligned,
// 64 bytes a step. Measured on a processor with fast string moves (ERMS),
// the string move copied a screen a third slower than this loop, and no
// faster when the copy was small; the C library's copy was no faster either.
void CopyPixelsAligned(uint32_t* d, const uint32_t* s, size_t count) {
    constexpr size_t kVector = 4;  // pixels in 16 bytes
    size_t i = 0;
    const size_t head = (0 - reinterpret_cast<uintptr_t>(d)) % 16 / sizeof(uint32_t);
    for (; i < std::min(head, count); ++i) d[i] = s[i];
    for (; i + 4 * kVector <= count; i += 4 * kVector) {
        const __m128i a = LoadSse2(s + i), b = LoadSse2(s + i + kVector);
        const __m128i c = LoadSse2(s + i + 2 * kVector), e = LoadSse2(s + i + 3 * kVector);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + i), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + i + kVector), b);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + i + 2 * kVector), c);
        _mm_store_si128(reinterpret_cast<__m128i*>(d + i + 3 * kVector), e);
    }
    for (; i < count; ++i) d[i] = s[i];
}

// The same at AVX2, 128 bytes a step with 32-byte aligned stores: half the
// instructions of the 64-byte steps, which were half the frame's copy of its
// backdrop beside a hundred sprites blended; the rest by the loop above.
__attribute__((target("avx2"))) void CopyPixelsAlignedAvx2(uint32_t* d, const uint32_t* s, size_t count) {
    constexpr size_t kVector = 8;  // pixels in 32 bytes
    size_t i = 0;
    const size_t head = (0 - reinterpret_cast<uintptr_t>(d)) % 32 / sizeof(uint32_t);
    if (count >= head + 4 * kVector) {
        for (; i < head; ++i) d[i] = s[i];
        for (; i + 4 * kVector <= count; i += 4 * kVector) {
            const __m256i a = LoadAvx2(s + i), b = LoadAvx2(s + i + kVector);
            const __m256i c = LoadAvx2(s + i + 2 * kVector), e = LoadAvx2(s + i + 3 * kVector);
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + i), a);
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + i + kVector), b);
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + i + 2 * kVector), c);
            _mm256_store_si256(reinterpret_cast<__m256i*>(d + i + 3 * kVector), e);
        }
    }
    _mm256_zeroupper();
    CopyPixelsAligned(d + i, s + i, count - i);
}

// The rows loops ask for destination rows ahead of the one drawn: a
// sprite's rows are a screen stride apart, so the hardware does not fetch
// them ahead, and a kernel that reads the destination waits for each. Too
// few rows ahead leave too few lines in flight to hide the latency behind a
// short row, above all after a full-screen copy has pushed the screen out
// to the third-level cache.
constexpr int32_t kRowsAhead = 2;

// Every cache line the row's pixels lie on: a row that does not start on a
// line boundary spans one line more than its width fills.
__attribute__((always_inline)) inline void PrefetchRow(const uint32_t* row, int32_t width) {
    constexpr uintptr_t kLine = 64;
    const auto start = reinterpret_cast<uintptr_t>(row);
    const uintptr_t end = start + static_cast<uintptr_t>(width) * sizeof(uint32_t);
    for (uintptr_t line = start & ~(kLine - 1); line < end; line += kLine) {
        _mm_prefetch(reinterpret_cast<const char*>(line), _MM_HINT_T0);
    }
}

// The first kRowsAhead rows, asked for before the first is drawn.
__attribute__((always_inline)) inline void PrefetchFirstRows(const PixelRows& rows) {
    for (int32_t y = 0; y < kRowsAhead && y < rows.height; ++y) {
        PrefetchRow(rows.destination + y * rows.destinationStride, rows.width);
    }
}

// While row y (at d) is drawn, row y + kRowsAhead when there is one.
__attribute__((always_inline)) inline void PrefetchRowAhead(const PixelRows& rows, const uint32_t* d, int32_t y) {
    if (y + kRowsAhead < rows.height) PrefetchRow(d + kRowsAhead * rows.destinationStride, rows.width);
}

template <RowKernel kRow>
void EachRowPrefetched(const PixelRows& rows, uint32_t weight) {
    uint32_t* d = rows.destination;
    const uint32_t* s = rows.source;
    PrefetchFirstRows(rows);
    for (int32_t y = 0; y < rows.height; ++y, d += rows.destinationStride, s += rows.sourceStride) {
        PrefetchRowAhead(rows, d, y);
        kRow(d, s, rows.width, weight);
    }
}

// The same loop compiled for AVX2, so that the row kernel is inlined into it.
// It clears the upper halves of the vector registers before it returns: the
// compiler leaves that out of some of these loops, and SSE code run with them
// dirty (ours, the C library's, any caller's) is several times slower.
template <RowKernel kRow>
__attribute__((target("avx2"))) void EachRowAvx2(const PixelRows& rows, uint32_t weight) {
    uint32_t* d = rows.destination;
    const uint32_t* s = rows.source;
    PrefetchFirstRows(rows);
    for (int32_t y = 0; y < rows.height; ++y, d += rows.destinationStride, s += rows.sourceStride) {
        PrefetchRowAhead(rows, d, y);
        kRow(d, s, rows.width, weight);
    }
    _mm256_zeroupper();
}

// A row kernel that asks for the destination's rows ahead within its own
// steps: `ahead` (pixels) from each of its pixels lies the one to ask for.
using AskingRowKernel = void (*)(uint32_t* d, const uint32_t* s, int32_t count, ptrdiff_t ahead);

// The AVX2 loop for such a kernel: the row kRowsAhead below, or in the last
// rows, where there is none, the row itself. It works on a copy of the
// block: the pixel stores might change its fields as far as the compiler
// knows, which had it load them again and count the row's steps anew for
// every row.
template <AskingRowKernel kRow>
__attribute__((target("avx2"))) void EachRowAskingAheadAvx2(const PixelRows& rows) {
    const PixelRows block = rows;
    uint32_t* d = block.destination;
    const uint32_t* s = block.source;
    const ptrdiff_t ahead = kRowsAhead * block.destinationStride;
    for (int32_t y = 0; y < block.height; ++y, d += block.destinationStride, s += block.sourceStride) {
        kRow(d, s, block.width, y + kRowsAhead < block.height ? ahead : 0);
    }
    _mm256_zeroupper();
}

using RowCopy = void (*)(uint32_t* d, const uint32_t* s, int32_t count);

// Rows a stride apart copied at AVX2 by one row copy, with no rows asked for
// ahead (a copy reads no destination).
template <RowCopy kRow>
__attribute__((target("avx2"))) void CopyEachRowAvx2(const PixelRows& rows) {
    const PixelRows block = rows;
    uint32_t* d = block.destination;
    const uint32_t* s = block.source;
    for (int32_t y = 0; y < block.height; ++y, d += block.destinationStride, s += block.sourceStride) {
        kRow(d, s, block.width);
    }
    _mm256_zeroupper();
}

// Destination rows a multiple of 4,096 bytes apart (a 1024-pixel screen's)
// fall into the same sets of the first-level cache and share their low
// twelve address bits. There, rows narrower than 96 pixels copied by 32-byte
// steps took up to 1.4 times as long as by 16-byte steps (1.35 at 64
// pixels, in turns in one process), and wider ones about as long or less;
// at other strides 32-byte steps took 0.85-1.0 times as long at every width.
constexpr ptrdiff_t kCacheSetStrideBytes = 4096;
constexpr int32_t kWidestRowBy16 = 95;

__attribute__((target("avx2"))) void CopyRowsAvx2(const PixelRows& rows) {
    if (rows.width < 8) return CopyEachRowAvx2<CopyShortRowAvx2>(rows);
    const bool sharedSets = rows.destinationStride * static_cast<ptrdiff_t>(sizeof(uint32_t)) % kCacheSetStrideBytes == 0;
    if (sharedSets && rows.width <= kWidestRowBy16) return CopyEachRowAvx2<CopyRowBy16Avx2>(rows);
    CopyEachRowAvx2<CopyRowBy32Avx2>(rows);
}

#endif

RowKernelLevel BestLevel() {
#ifdef BLIT_ROWS_X86
    return __builtin_cpu_supports("avx2") ? RowKernelLevel::Avx2 : RowKernelLevel::Sse2;
#else
    return RowKernelLevel::Scalar;
#endif
}

RowKernelLevel& Level() {
    static RowKernelLevel level = BestLevel();
    return level;
}

}  // namespace

void UseRowKernelLevel(RowKernelLevel level) { Level() = std::min(level, BestLevel()); }

RowKernelLevel GetRowKernelLevel() { return Level(); }

namespace {

// The rows through the best kernel the chosen level has.
template <RowKernel kScalar, RowKernel kSse2, RowKernel kAvx2>
void RunRows(const PixelRows& rows, uint32_t weight) {
#ifdef BLIT_ROWS_X86
    if (Level() == RowKernelLevel::Avx2) return EachRowAvx2<kAvx2>(rows, weight);
    if (Level() == RowKernelLevel::Sse2) return EachRowPrefetched<kSse2>(rows, weight);
    EachRowPrefetched<kScalar>(rows, weight);
#else
    EachRow<kScalar>(rows, weight);
#endif
}

#ifndef BLIT_ROWS_X86
// Without vector kernels every level runs the per-pixel rules.
constexpr RowKernel FadeRowSse2 = FadeRowScalar, FadeRowAvx2 = FadeRowScalar;
constexpr RowKernel CopyRowSse2 = CopyRowScalar, CopyRowAvx2 = CopyRowScalar;
constexpr RowKernel MixRowSse2 = MixRowScalar, MixRowAvx2 = MixRowScalar;
#endif

}  // namespace

void BlendRowsFullAlpha(const PixelRows& rows) {
#ifdef BLIT_ROWS_X86
    if (Level() == RowKernelLevel::Avx2) {
        if (IsSoftSource(rows)) return EachRowAvx2<BlendSoftRowAvx2>(rows, 0);
        return EachRowAskingAheadAvx2<BlendRowAvx2>(rows);
    }
    if (Level() == RowKernelLevel::Sse2) {
        if (IsSoftSource(rows)) return EachRowPrefetched<BlendSoftRowSse2>(rows, 0);
        return EachRowPrefetched<BlendRowSse2>(rows, 0);
    }
#endif
    // The scalar level, and every level where there are no vector kernels.
    RunRows<BlendRowScalar, BlendRowScalar, BlendRowScalar>(rows, 0);
}

void BlendRowsFadedAlpha(const PixelRows& rows, uint32_t weight) { RunRows<FadeRowScalar, FadeRowSse2, FadeRowAvx2>(rows, weight); }

void CopyRowsWhereOpaque(const PixelRows& rows) { RunRows<CopyRowScalar, CopyRowSse2, CopyRowAvx2>(rows, 0); }

void MixRowsWhereOpaque(const PixelRows& rows, uint32_t weight) { RunRows<MixRowScalar, MixRowSse2, MixRowAvx2>(rows, weight); }

// Rows a stride apart, with no rows asked for ahead (a copy reads no
// destination): at AVX2 by our own steps in order, below it by the C
// library's copy. A hundred 64-pixel sprites drawn at a 4,096-byte stride
// took 1.2-1.5 times as long as memcpy of their rows (a known 256 bytes,
// which the compiler inlines as sixteen 16-byte steps) with the C library's
// copy of each row, and 1.05-1.08 times with our steps, the blitter's own
// work for each picture, about 0.06 of it, included.
void CopyRows(const PixelRows& rows) {
#ifdef BLIT_ROWS_X86
    if (Level() == RowKernelLevel::Avx2) return CopyRowsAvx2(rows);
#endif
    EachRow<CopyWholeRowByLibrary>(rows, 0);
}

void CopyPixels(uint32_t* destination, const uint32_t* source, size_t count) {
#ifdef BLIT_ROWS_X86
    if (Level() == RowKernelLevel::Avx2) return CopyPixelsAlignedAvx2(destination, source, count);
    if (Level() == RowKernelLevel::Sse2) return CopyPixelsAligned(destination, source, count);
#endif
    std::memcpy(destination, source, count * sizeof(uint32_t));
}
