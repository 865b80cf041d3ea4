#include "engine/media/SmoothTurnRows.h"

#include <limits>

#include "engine/media/BlitPixels.h"
#include "engine/media/BlitRows.h"
#include "engine/media/BlitVectorPixels.h"

#if defined(__x86_64__) || defined(__i386__)
#define SMOOTH_TURN_X86 1
#endif

namespace {

#ifdef SMOOTH_TURN_X86

// Lanes hold fx and fy as unsigned 32-bit words: inside the source they lie
// in [0, size << 16), below 2^32 for sizes up to 65536, so stepping them
// modulo 2^32 gives every lane's exact position. A pixel's index from the
// origin, y x stride + x, is below height x stride, kept within a signed
// 32-bit lane (the gather's index).
bool FitsLanes(const SmoothTurnSource& source) {
    return source.width <= 65536 && source.height <= 65536 &&
           int64_t{source.stride} * source.height <= std::numeric_limits<int32_t>::max();
}

// BilinearMix for eight pixels with fractions u, v (32-bit lanes, 0..255),
// as the scalar rule does it: blue and red, then green and alpha, each pair
// of channels in the two 16-bit halves of a lane, multiplied by the weight
// in both halves. Each channel's sum of four products is at most 255 x 256,
// so it stays in its half, and its high byte is the mixed channel.
__attribute__((target("avx2"))) inline __m256i BilinearMixAvx2(__m256i c00, __m256i c10, __m256i c01, __m256i c11,
                                                               __m256i u, __m256i v) {
    const __m256i w11 = _mm256_srli_epi32(_mm256_mullo_epi16(u, v), 8);  // u x v < 65536
    const __m256i w10 = _mm256_sub_epi32(u, w11);
    const __m256i w01 = _mm256_sub_epi32(v, w11);
    const __m256i w00 = _mm256_sub_epi32(_mm256_add_epi32(_mm256_set1_epi32(256), w11), _mm256_add_epi32(u, v));
    const __m256i low = _mm256_set1_epi32(0x00FF00FF);
    __m256i redBlue = _mm256_setzero_si256(), alphaGreen = redBlue;
    const __m256i corners[4] = {c00, c10, c01, c11};
    const __m256i weights[4] = {w00, w10, w01, w11};
    for (int k = 0; k < 4; ++k) {
        const __m256i both = _mm256_or_si256(weights[k], _mm256_slli_epi32(weights[k], 16));
        redBlue = _mm256_add_epi16(redBlue, _mm256_mullo_epi16(_mm256_and_si256(corners[k], low), both));
        alphaGreen = _mm256_add_epi16(alphaGreen,
                                      _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(corners[k], 8), low), both));
    }
    return _mm256_or_si256(_mm256_andnot_si256(low, alphaGreen), _mm256_srli_epi16(redBlue, 8));
}

// SmoothBlend for eight pixels; `wide` is the call alpha's wide weight. A
// full weight needs no case of its own: the mix then gives the source's
// colour with alpha 0xFF, as the scalar shortcut does.
__attribute__((target("avx2"))) inline __m256i SmoothBlendAvx2(__m256i src, __m256i dst, __m256i wide) {
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    // The source alpha x wide is at most 255 x 256: exact in the low 16 bits.
    const __m256i a = _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(src, 24), wide), 8);
    const __m256i larger = _mm256_max_epi32(a, _mm256_sub_epi32(_mm256_set1_epi32(255), a));
    const __m256i mixed = _mm256_blendv_epi8(MixColourAvx2(src, dst, a), _mm256_slli_epi32(larger, 24), alphaMask);
    const __m256i taken = _mm256_or_si256(_mm256_andnot_si256(alphaMask, src), _mm256_slli_epi32(a, 24));
    const __m256i dstClear = _mm256_cmpeq_epi32(_mm256_and_si256(dst, alphaMask), _mm256_setzero_si256());
    return _mm256_blendv_epi8(mixed, taken, dstClear);
}

// What every block of a run shares.
struct SmoothRunAvx2Constants {
    const int* base;
    __m256i lastX, lastY, stride, wide;
};

// Samples eight positions (16.16, one a 32-bit lane) and blends them onto
// d. Only the lanes set in `live` are read and written, so a run's last
// pixels are drawn by the same steps (reading nothing past the run). Edge
// pixels are taken unmixed by reading all four neighbours at the pixel
// itself: the weights add up to 256, so BilinearMix of four equal pixels is
// that pixel, and no read leaves the source rectangle.
template <bool kWhole>
__attribute__((target("avx2"))) inline void SmoothEightAvx2(uint32_t* d, __m256i fx, __m256i fy, __m256i live,
                                                            const SmoothRunAvx2Constants& k) {
    const __m256i zero = _mm256_setzero_si256(), byte = _mm256_set1_epi32(255);
    const __m256i x = _mm256_srli_epi32(fx, 16), y = _mm256_srli_epi32(fy, 16);
    const __m256i edge = _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi32(x, zero), _mm256_cmpeq_epi32(y, zero)),
                                         _mm256_or_si256(_mm256_cmpeq_epi32(x, k.lastX), _mm256_cmpeq_epi32(y, k.lastY)));
    const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(y, k.stride), x);
    const __m256i right = _mm256_andnot_si256(edge, _mm256_set1_epi32(1)), down = _mm256_andnot_si256(edge, k.stride);
    const __m256i below = _mm256_add_epi32(at, down);
    auto gather = [&](__m256i index) __attribute__((target("avx2"))) {
        return _mm256_mask_i32gather_epi32(zero, k.base, index, live, 4);
    };
    const __m256i pixel =
        BilinearMixAvx2(gather(at), gather(_mm256_add_epi32(at, right)), gather(below),
                        gather(_mm256_add_epi32(below, right)), _mm256_and_si256(_mm256_srli_epi32(fx, 8), byte),
                        _mm256_and_si256(_mm256_srli_epi32(fy, 8), byte));
    auto* to = reinterpret_cast<__m256i*>(d);
    if constexpr (kWhole) {
        _mm256_storeu_si256(to, SmoothBlendAvx2(pixel, _mm256_loadu_si256(to), k.wide));
    } else {
        auto* words = reinterpret_cast<int*>(d);
        _mm256_maskstore_epi32(words, live, SmoothBlendAvx2(pixel, _mm256_maskload_epi32(words, live), k.wide));
    }
}

__attribute__((target("avx2"))) int32_t SmoothRunAvx2(uint32_t* d, int32_t count, const SmoothTurnSource& source,
                                                      uint32_t fx, uint32_t fy, int32_t stepX, int32_t stepY,
                                                      uint32_t wide) {
    const SmoothRunAvx2Constants k{reinterpret_cast<const int*>(source.origin), _mm256_set1_epi32(source.width - 1),
                                   _mm256_set1_epi32(source.height - 1), _mm256_set1_epi32(source.stride),
                                   _mm256_set1_epi32(static_cast<int>(wide))};
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i fxs = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(fx)),
                                   _mm256_mullo_epi32(lanes, _mm256_set1_epi32(stepX)));
    __m256i fys = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(fy)),
                                   _mm256_mullo_epi32(lanes, _mm256_set1_epi32(stepY)));
    const __m256i advanceX = _mm256_set1_epi32(stepX * 8), advanceY = _mm256_set1_epi32(stepY * 8);
    int32_t i = 0;
    for (; i + 8 <= count; i += 8) {
        SmoothEightAvx2<true>(d + i, fxs, fys, _mm256_set1_epi32(-1), k);
        fxs = _mm256_add_epi32(fxs, advanceX);
        fys = _mm256_add_epi32(fys, advanceY);
    }
    if (i < count) SmoothEightAvx2<false>(d + i, fxs, fys, _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), lanes), k);
    // Clean upper register halves for the SSE code that runs next (see EachRowAvx2).
    _mm256_zeroupper();
    return count;
}

// The four-pixel forms. SSE2 has no gather (nor a 32-bit multiply): the
// neighbours are read lane by lane into small arrays, the pixel itself four
// times on the edge as above.
inline __m128i BilinearMixSse2(const __m128i (&corners)[4], __m128i u, __m128i v) {
    const __m128i w11 = _mm_srli_epi32(_mm_mullo_epi16(u, v), 8);
    const __m128i w10 = _mm_sub_epi32(u, w11);
    const __m128i w01 = _mm_sub_epi32(v, w11);
    const __m128i w00 = _mm_sub_epi32(_mm_add_epi32(_mm_set1_epi32(256), w11), _mm_add_epi32(u, v));
    const __m128i low = _mm_set1_epi32(0x00FF00FF);
    __m128i redBlue = _mm_setzero_si128(), alphaGreen = redBlue;
    const __m128i weights[4] = {w00, w10, w01, w11};
    for (int k = 0; k < 4; ++k) {
        const __m128i both = _mm_or_si128(weights[k], _mm_slli_epi32(weights[k], 16));
        redBlue = _mm_add_epi16(redBlue, _mm_mullo_epi16(_mm_and_si128(corners[k], low), both));
        alphaGreen = _mm_add_epi16(alphaGreen, _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(corners[k], 8), low), both));
    }
    return _mm_or_si128(_mm_andnot_si128(low, alphaGreen), _mm_srli_epi16(redBlue, 8));
}

inline __m128i SmoothBlendSse2(__m128i src, __m128i dst, __m128i wide) {
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i a = _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(src, 24), wide), 8);
    // Both values are below 256: a signed 16-bit maximum is theirs.
    const __m128i larger = _mm_max_epi16(a, _mm_sub_epi32(_mm_set1_epi32(255), a));
    const __m128i mixed = SelectSse2(alphaMask, _mm_slli_epi32(larger, 24), MixColourSse2(src, dst, a));
    const __m128i taken = _mm_or_si128(_mm_andnot_si128(alphaMask, src), _mm_slli_epi32(a, 24));
    const __m128i dstClear = _mm_cmpeq_epi32(_mm_and_si128(dst, alphaMask), _mm_setzero_si128());
    return SelectSse2(dstClear, taken, mixed);
}

int32_t SmoothRunSse2(uint32_t* d, int32_t count, const SmoothTurnSource& source, uint32_t fx, uint32_t fy,
                      int32_t stepX, int32_t stepY, uint32_t wide) {
    const __m128i wides = _mm_set1_epi32(static_cast<int>(wide));
    const auto lastX = static_cast<uint32_t>(source.width - 1), lastY = static_cast<uint32_t>(source.height - 1);
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        alignas(16) uint32_t corners[4][4], u[4], v[4];
        for (int k = 0; k < 4; ++k, fx += static_cast<uint32_t>(stepX), fy += static_cast<uint32_t>(stepY)) {
            const uint32_t x = fx >> 16, y = fy >> 16;
            const bool edge = x == 0 || y == 0 || x == lastX || y == lastY;
            const uint8_t* at = source.origin + (static_cast<size_t>(y) * source.stride + x) * 4;
            const size_t right = edge ? 0 : 4, down = edge ? 0 : static_cast<size_t>(source.stride) * 4;
            corners[0][k] = LoadPixel(at);
            corners[1][k] = LoadPixel(at + right);
            corners[2][k] = LoadPixel(at + down);
            corners[3][k] = LoadPixel(at + down + right);
            u[k] = (fx >> 8) & 255;
            v[k] = (fy >> 8) & 255;
        }
        auto load = [](const uint32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); };
        const __m128i neighbours[4] = {load(corners[0]), load(corners[1]), load(corners[2]), load(corners[3])};
        auto* to = reinterpret_cast<__m128i*>(d + i);
        _mm_storeu_si128(to, SmoothBlendSse2(BilinearMixSse2(neighbours, load(u), load(v)), _mm_loadu_si128(to), wides));
    }
    return i;
}

#endif

}  // namespace

int32_t BlendSmoothTurnedRun(uint32_t* destination, int32_t count, const SmoothTurnSource& source, int64_t fx,
                             int64_t fy, int32_t stepX, int32_t stepY, uint32_t alpha) {
#ifdef SMOOTH_TURN_X86
    if (count <= 0 || !FitsLanes(source)) return 0;
    // The low 32 bits of each position, exact by the range above.
    const auto x = static_cast<uint32_t>(fx), y = static_cast<uint32_t>(fy);
    if (GetRowKernelLevel() == RowKernelLevel::Avx2) {
        return SmoothRunAvx2(destination, count, source, x, y, stepX, stepY, WideWeight(alpha));
    }
    if (GetRowKernelLevel() == RowKernelLevel::Sse2) {
        return SmoothRunSse2(destination, count, source, x, y, stepX, stepY, WideWeight(alpha));
    }
#else
    (void)destination, (void)count, (void)source, (void)fx, (void)fy, (void)stepX, (void)stepY, (void)alpha;
#endif
    return 0;
}
