#include "engine/media/ImageFileDecoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/LittleEndian.h"

namespace {

// SDL2_image's name of a format; null where it has no decoder.
const char* SdlTypeName(ImageFileFormat format) {
    switch (format) {
        case ImageFileFormat::Gif: return "GIF";
        case ImageFileFormat::Bmp: return "BMP";
        case ImageFileFormat::Png: return "PNG";
        case ImageFileFormat::Jpeg: return "JPG";
        case ImageFileFormat::Ico: return "ICO";
        case ImageFileFormat::Tif: return "TIF";
        case ImageFileFormat::Tga: return "TGA";
        case ImageFileFormat::Pcx: return "PCX";
        default: return nullptr;
    }
}

void StartDecoders() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG | IMG_INIT_TIF); });
}

struct SurfaceFree {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct AnimationFree {
    void operator()(IMG_Animation* animation) const { IMG_FreeAnimation(animation); }
};

SDL_RWops* OpenMemory(const uint8_t* data, size_t size) {
    return SDL_RWFromConstMem(data, static_cast<int>(size));
}

bool FitsRecord(int width, int height, size_t frames, size_t pixelSize) {
    if (width <= 0 || height <= 0 || width > UINT16_MAX || height > UINT16_MAX) return false;
    if (frames == 0 || frames > UINT16_MAX) return false;
    return static_cast<size_t>(width) * height * frames * pixelSize <= kMaxDecodedImageBytes;
}

// One 32-bit frame (bytes blue, green, red, alpha) copied into `to`. Answers
// how many pixels are transparent: alpha 0 for images with alpha, the colour
// key's colour otherwise (those get alpha 0, the rest 0xFF).
size_t CopyTrueColourFrame(SDL_Surface* surface, uint8_t* to, bool keepAlpha, bool keyed,
                           uint32_t keyColour) {
    SurfacePtr converted(SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) return SIZE_MAX;
    size_t transparent = 0;
    const size_t rowBytes = static_cast<size_t>(converted->w) * 4;
    for (int y = 0; y < converted->h; ++y) {
        auto* row = static_cast<const uint8_t*>(converted->pixels) + static_cast<size_t>(y) * converted->pitch;
        uint8_t* out = to + y * rowBytes;
        std::memcpy(out, row, rowBytes);
        for (int x = 0; x < converted->w; ++x) {
            uint8_t* pixel = out + x * 4;
            if (keepAlpha) {
                transparent += pixel[3] == 0;
                continue;
            }
            const uint32_t colour = pixel[2] | pixel[1] << 8 | static_cast<uint32_t>(pixel[0]) << 16;
            const bool isKey = keyed && colour == keyColour;
            pixel[3] = isKey ? 0 : 0xFF;
            transparent += isKey;
        }
    }
    return transparent;
}

bool FromTrueColourSurface(SDL_Surface* surface, ImageRecord* out) {
    if (!FitsRecord(surface->w, surface->h, 1, 4)) return false;
    Uint32 key = 0;
    const bool keyed = SDL_GetColorKey(surface, &key) == 0;
    uint32_t keyColour = 0;
    if (keyed) {
        Uint8 r, g, b;
        SDL_GetRGB(key, surface->format, &r, &g, &b);
        keyColour = r | g << 8 | static_cast<uint32_t>(b) << 16;
        SDL_SetColorKey(surface, SDL_FALSE, 0);  // converting must keep the key's colour
    }
    const bool alpha = surface->format->Amask != 0;
    const uint32_t bytes = static_cast<uint32_t>(surface->w) * surface->h * 4;
    auto pixels = std::make_unique<uint8_t[]>(bytes);
    const size_t transparent = CopyTrueColourFrame(surface, pixels.get(), alpha, keyed, keyColour);
    if (transparent == SIZE_MAX) return false;

    *out = ImageRecord{};
    out->width = static_cast<uint16_t>(surface->w);
    out->height = static_cast<uint16_t>(surface->h);
    out->frameCount = 1;
    out->pixels = pixels.release();
    out->pixelBytes = bytes;
    out->colourKey = keyColour;
    out->flags = (alpha ? IMAGE_FLAG_ALPHA : 0) | (keyed && (alpha || transparent > 0) ? IMAGE_FLAG_KEYED : 0);
    return true;
}

bool FromPaletteSurface(SDL_Surface* surface, ImageRecord* out) {
    const SDL_Palette* palette = surface->format->palette;
    if (!palette || palette->ncolors < 1 || palette->ncolors > 256) return false;
    Uint32 key = 0;
    const bool keyed = SDL_GetColorKey(surface, &key) == 0 && key < 256;
    // Partly transparent palette entries (other than the key) give index + alpha pixels.
    bool alpha = false;
    for (int i = 0; i < palette->ncolors; ++i) {
        if (palette->colors[i].a != 255 && !(keyed && static_cast<Uint32>(i) == key)) alpha = true;
    }
    const size_t pixelSize = alpha ? 2 : 1;
    if (!FitsRecord(surface->w, surface->h, 1, pixelSize)) return false;

    const auto bytes = static_cast<uint32_t>(surface->w * surface->h * pixelSize);
    auto pixels = std::make_unique<uint8_t[]>(bytes);
    size_t transparent = 0;
    for (int y = 0; y < surface->h; ++y) {
        auto* row = static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            const uint8_t index = row[x];
            uint8_t* to = pixels.get() + (static_cast<size_t>(y) * surface->w + x) * pixelSize;
            to[0] = index;
            if (alpha) to[1] = index < palette->ncolors ? palette->colors[index].a : 0;
            transparent += keyed && index == key;
        }
    }
    auto colours = std::make_unique<uint8_t[]>(static_cast<size_t>(palette->ncolors) * 3);
    for (int i = 0; i < palette->ncolors; ++i) {
        colours[i * 3] = palette->colors[i].r;
        colours[i * 3 + 1] = palette->colors[i].g;
        colours[i * 3 + 2] = palette->colors[i].b;
    }
    *out = ImageRecord{};
    out->width = static_cast<uint16_t>(surface->w);
    out->height = static_cast<uint16_t>(surface->h);
    out->frameCount = 1;
    out->pixels = pixels.release();
    out->pixelBytes = bytes;
    out->palette = colours.release();
    out->paletteCount = static_cast<uint16_t>(palette->ncolors);
    out->colourKey = keyed ? key : IMAGE_NO_KEY_INDEX;
    out->flags = IMAGE_FLAG_OWNS_PALETTE | (alpha ? IMAGE_FLAG_ALPHA : 0) |
                 (keyed && (alpha || transparent > 0) ? IMAGE_FLAG_KEYED : 0);
    return true;
}

bool FromSurface(SDL_Surface* surface, ImageRecord* out) {
    if (surface->format->format == SDL_PIXELFORMAT_INDEX8) return FromPaletteSurface(surface, out);
    return FromTrueColourSurface(surface, out);
}

// The delay (hundredths of a second) of each frame of a GIF, from its
// graphic control extensions, read with every length checked. SDL2_image
// replaces a zero delay with its own default, so the raw words are read here.
std::vector<uint32_t> ReadGifDelays(const uint8_t* data, size_t size) {
    std::vector<uint32_t> delays;
    size_t at = 13;
    if (size < at) return {};
    if (data[10] & 0x80) at += 3u << ((data[10] & 7) + 1);  // global colour table
    auto skipSubBlocks = [&](size_t& pos) {
        while (pos < size && data[pos] != 0) pos += data[pos] + 1u;
        return pos++ < size;
    };
    uint32_t pending = 0;
    while (at < size) {
        const uint8_t block = data[at];
        if (block == 0x3B) break;
        if (block == 0x21 && at + 1 < size) {
            if (data[at + 1] == 0xF9 && at + 5 < size) pending = platform::ReadLe16(data + at + 4);
            at += 2;
            if (!skipSubBlocks(at)) return {};
        } else if (block == 0x2C && at + 10 <= size) {
            const uint8_t packed = data[at + 9];
            at += 10;
            if (packed & 0x80) at += 3u << ((packed & 7) + 1);  // local colour table
            at += 1;                                           // LZW code size
            if (!skipSubBlocks(at)) return {};
            delays.push_back(pending);
            pending = 0;
        } else {
            return {};
        }
    }
    return delays;
}

// Frames of an animation stacked vertically as keyed 32-bit pixels (the
// transparent pixels have alpha 0), with their delays.
bool FromAnimation(const IMG_Animation& animation, const std::vector<uint32_t>& hundredths,
                   ImageRecord* out) {
    const auto frames = static_cast<size_t>(animation.count);
    if (!FitsRecord(animation.w, animation.h, frames, 4)) return false;
    const size_t frameBytes = static_cast<size_t>(animation.w) * animation.h * 4;
    auto pixels = std::make_unique<uint8_t[]>(frameBytes * frames);
    auto delays = std::make_unique<uint32_t[]>(frames);
    size_t transparent = 0;
    for (size_t f = 0; f < frames; ++f) {
        SDL_Surface* frame = animation.frames[f];
        if (frame->w != animation.w || frame->h != animation.h) return false;
        const size_t count = CopyTrueColourFrame(frame, pixels.get() + f * frameBytes, true, false, 0);
        if (count == SIZE_MAX) return false;
        transparent += count;
        const uint32_t delay = hundredths.size() == frames ? hundredths[f] * 10
                                                            : static_cast<uint32_t>(std::max(animation.delays[f], 0));
        delays[f] = delay > 0 ? delay : kDefaultFrameDelay;
    }
    *out = ImageRecord{};
    out->width = static_cast<uint16_t>(animation.w);
    out->height = static_cast<uint16_t>(animation.h);
    out->frameCount = static_cast<uint16_t>(frames);
    out->pixels = pixels.release();
    out->pixelBytes = static_cast<uint32_t>(frameBytes * frames);
    out->delays = delays.release();
    out->colourKey = IMAGE_DEFAULT_COLOUR_KEY;
    out->flags = IMAGE_FLAG_OWNS_DELAYS | (transparent > 0 ? IMAGE_FLAG_KEYED : 0);
    return true;
}

}  // namespace

bool DecodeImageFile(const uint8_t* data, size_t size, ImageFileFormat format, ImageRecord* out) {
    const char* type = SdlTypeName(format);
    if (!data || size == 0 || size > INT32_MAX || !type) return false;
    StartDecoders();
    if (format == ImageFileFormat::Gif) {
        std::unique_ptr<IMG_Animation, AnimationFree> animation(
            IMG_LoadAnimationTyped_RW(OpenMemory(data, size), 1, type));
        if (animation && animation->count >= 2) return FromAnimation(*animation, ReadGifDelays(data, size), out);
    }
    SurfacePtr surface(IMG_LoadTyped_RW(OpenMemory(data, size), 1, type));
    if (!surface) return false;
    return FromSurface(surface.get(), out);
}
