#pragma once
// The smooth turned blit's runs over 32-bit sources, several destination
// pixels at a time where the processor allows (the level chosen with
// UseRowKernelLevel), bit for bit the per-pixel rule: BilinearMix of the four
// neighbours (the pixel alone on the source's edge), then SmoothBlend.

#include <cstdint>

struct SmoothTurnSource {
    const uint8_t* origin = nullptr;  // the source rectangle's top-left pixel, 4 bytes a pixel
    int32_t stride = 0;               // pixels a row of the buffer
    int32_t width = 0, height = 0;    // the source rectangle
};

// Draws the first pixels of a run of `count` destination pixels whose
// source positions, 16.16 fixed point, are (fx + k stepX, fy + k stepY) for
// k = 0 .. count - 1, every one inside [0, width) x [0, height). Returns how
// many it drew (all of them with AVX2, a multiple of four with SSE2, none at
// the scalar level or for sources too large for its 32-bit lanes): the caller
// draws the rest.
int32_t BlendSmoothTurnedRun(uint32_t* destination, int32_t count, const SmoothTurnSource& source, int64_t fx,
                             int64_t fy, int32_t stepX, int32_t stepY, uint32_t alpha);
