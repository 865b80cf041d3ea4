#include "engine/media/BlitImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

#include "engine/core/EngineLog.h"
#include "engine/media/BlitPixels.h"
#include "engine/media/BlitVariants.h"

namespace {

bool IsPaletteImage(const ImageRecord& image) {
    return (image.flags & (PPS_FLAG_EXTRA_BLOCK | IMAGE_FLAG_OWNS_PALETTE)) != 0;
}

// The palette as 256 words 0x00RRGGBB; entries the record lacks stay black.
void ExpandPalette(const ImageRecord& image, uint32_t* colours) {
    std::fill(colours, colours + 256, 0u);
    const size_t entries = std::min<size_t>(256, image.PaletteBytes() / 3);
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* entry = image.palette + i * 3;
        colours[i] = entry[2] | entry[1] << 8 | static_cast<uint32_t>(entry[0]) << 16;
    }
}

// Steps of a resampling from `from` to `to` pixels in `bits` fixed point; 0
// when either side is below 2.
int64_t ScaleStep(int32_t from, int32_t to, int bits) {
    if (from < 2 || to < 2) return 0;
    return (int64_t{from - 1} << bits) / (to - 1);
}

// The source rectangle of a resampling and the size it is resampled to.
struct ScaleArea {
    int32_t imageWidth, sourceX, sourceY, sourceWidth, sourceHeight, newWidth, newHeight;
};

// Nearest resampling of 32-bit pixels: 10-bit steps with rounding; a side
// whose size does not change is taken as it lies.
class NearestRows32 final : public SourceRows {
 public:
    NearestRows32(const uint32_t* pixels, const ScaleArea& area)
        : pixels_(pixels), area_(area), stepX_(ScaleStep(area.sourceWidth, area.newWidth, 10)),
          stepY_(ScaleStep(area.sourceHeight, area.newHeight, 10)) {}

    void Row(int32_t y, int32_t x, int32_t count, uint8_t* out) const override {
        const uint32_t* row =
            pixels_ + static_cast<size_t>(area_.sourceY + SourceRow(y)) * area_.imageWidth + area_.sourceX;
        auto* to = reinterpret_cast<uint32_t*>(out);
        if (area_.sourceWidth == area_.newWidth) {
            std::memcpy(to, row + x, static_cast<size_t>(count) * sizeof(uint32_t));
            return;
        }
        const int64_t last = area_.sourceWidth - 1;
        int64_t along = x * stepX_ + 512;
        for (int32_t i = 0; i < count; ++i, along += stepX_) to[i] = row[std::min(along >> 10, last)];
    }

    bool RepeatsRowAbove(int32_t y) const override { return y > 0 && SourceRow(y) == SourceRow(y - 1); }

 private:
    int64_t SourceRow(int32_t y) const {
        return area_.sourceHeight == area_.newHeight ? y
                                                     : std::min<int64_t>((y * stepY_ + 512) >> 10, area_.sourceHeight - 1);
    }

    const uint32_t* pixels_;
    ScaleArea area_;
    int64_t stepX_, stepY_;
};

// Bilinear resampling of 32-bit pixels (16.16 steps); the samples on the
// rectangle's first and last rows and columns are clamped to the image
// instead.
class SmoothRows32 final : public SourceRows {
 public:
    SmoothRows32(const SampleImage& image, const ScaleArea& area)
        : image_(image), area_(area), stepX_(ScaleStep(area.sourceWidth, area.newWidth, 16)),
          stepY_(ScaleStep(area.sourceHeight, area.newHeight, 16)) {}

    void Row(int32_t y, int32_t x, int32_t count, uint8_t* out) const override {
        const int64_t along = y * stepY_;
        const int64_t row = std::min<int64_t>(along >> 16, area_.sourceHeight - 1);
        const auto fy = static_cast<int32_t>(along + (int64_t{area_.sourceY} << 16));
        const bool edgeRow = row == 0 || row == area_.sourceHeight - 1;
        auto* to = reinterpret_cast<uint32_t*>(out);
        for (int32_t i = 0; i < count; ++i) {
            const int64_t across = (x + i) * stepX_;
            const int64_t col = std::min<int64_t>(across >> 16, area_.sourceWidth - 1);
            const auto fx = static_cast<int32_t>(across + (int64_t{area_.sourceX} << 16));
            const bool edge = edgeRow || col == 0 || col == area_.sourceWidth - 1;
            to[i] = edge ? SampleClamped16(image_, fx, fy) : SampleBilinear16(image_, fx, fy);
        }
    }

 private:
    SampleImage image_;
    ScaleArea area_;
    int64_t stepX_, stepY_;
};

// Nearest resampling of palette pixels (1 or 2 bytes each): 10-bit steps of
// source size / new size, truncated.
class PaletteRows final : public SourceRows {
 public:
    PaletteRows(const uint8_t* pixels, const ScaleArea& area, size_t pixelSize)
        : pixels_(pixels), area_(area), pixelSize_(pixelSize),
          stepX_((int64_t{area.sourceWidth} << 10) / area.newWidth),
          stepY_((int64_t{area.sourceHeight} << 10) / area.newHeight) {}

    void Row(int32_t y, int32_t x, int32_t count, uint8_t* out) const override {
        const int64_t sy = std::min<int64_t>((y * stepY_) >> 10, area_.sourceHeight - 1);
        const uint8_t* row =
            pixels_ + (static_cast<size_t>(area_.sourceY + sy) * area_.imageWidth + area_.sourceX) * pixelSize_;
        for (int32_t i = 0; i < count; ++i) {
            const int64_t sx = std::min<int64_t>(((x + i) * stepX_) >> 10, area_.sourceWidth - 1);
            std::memcpy(out + static_cast<size_t>(i) * pixelSize_, row + sx * pixelSize_, pixelSize_);
        }
    }

 private:
    const uint8_t* pixels_;
    ScaleArea area_;
    size_t pixelSize_;
    int64_t stepX_, stepY_;
};

// Every row of a resampling, one after another.
void FillRows(const SourceRows& rows, int32_t width, int32_t height, size_t pixelSize, uint8_t* out) {
    for (int32_t y = 0; y < height; ++y) rows.Row(y, 0, width, out + static_cast<size_t>(y) * width * pixelSize);
}

// The top-left corner of the square that turned variants cover.
void SquareCorner(const BlitParams& params, int32_t* left, int32_t* top) {
    const int32_t radius =
        params.radius >= 1 ? params.radius : BoundingRadius(params.width, params.height);
    *left = params.centreX - radius;
    *top = params.centreY - radius;
}

bool IsTurned(double angle) { return std::trunc(angle) != 0; }

// A drawing loop, and whether it covers the turned square instead of the box.
struct Choice {
    BlitVariant draw = nullptr;
    bool turned = false;
};

Choice PickPaletteVariant(const ImageRecord& image, const BlitParams& params,
                          const BlitSource& source) {
    const bool smooth = params.flags & BLIT_FLAG_SMOOTH_ROTATE;
    const bool indexAlpha = image.flags & IMAGE_FLAG_ALPHA;
    if ((params.flags & BLIT_FLAG_INVERT) && (image.flags & IMAGE_FLAG_KEYED)) {
        return {indexAlpha ? InvertIndexMaskRotated : InvertIndexOnlyMaskRotated, true};
    }
    if (indexAlpha) {
        if (params.width != source.width || params.height != source.height) return {};
        if (params.angle == 0) {
            return {(params.flags & BLIT_FLAG_ON_OPAQUE) ? BlitIndexAlphaOnOpaque : BlitIndexAlpha, false};
        }
        return {smooth ? BlitIndexAlphaRotatedSmooth : BlitIndexAlphaRotated, true};
    }
    if (!IsTurned(params.angle)) return {BlitIndex, false};
    return {smooth ? BlitIndexRotatedSmooth : BlitIndexRotated, true};
}

// The full blend of a pixel with alpha 255 takes the source word as it is,
// so a picture known to be opaque throughout, drawn at full alpha without a
// matte, is copied instead. Its resampled rows are opaque too: each is one of
// its pixels, or a mix of four whose weights add up to the whole.
bool BlendsAsCopy(const ImageRecord& image, double alpha, uint32_t matte) {
    return alpha >= 1 && matte == BLIT_NO_MATTE && image.KnownOpaque();
}

// What each row of a 32-bit buffer holds, into `kinds`.
void ClassifyRows(const uint32_t* pixels, int32_t width, int32_t rows, RowAlpha* kinds) {
    for (int32_t y = 0; y < rows; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * width;
        uint32_t every = 0xFFFFFFFFu, any = 0;
        for (int32_t x = 0; x < width; ++x) {
            every &= row[x];
            any |= row[x];
        }
        kinds[y] = (any >> 24) == 0 ? RowAlpha::Clear : (every >> 24) == 0xFF ? RowAlpha::Opaque : RowAlpha::Mixed;
    }
}

// What is known of the rows of pictures, by pixel buffer: an open table
// looked up by a multiplicative hash of the buffer's address (the standard
// map's division took a third of a call's own time), emptied when half full
// so that the buffers of freed pictures are not remembered for ever. The
// rows' kinds are kept in one store of fixed size made with the table, also
// emptied when full: remembering a picture allocates nothing, so a drawing
// keeps no block of its own after the picture has gone (a fuzzer's leak
// look counts blocks not freed).
class KnownRows {
 public:
    // What each of the `rows` rows of a 32-bit picture holds, looked at
    // once per change stamp, when it is drawn a second time with it: a
    // picture whose pixels change for every frame (a clock) is drawn by the
    // plain rules without a look it would throw away. Null until then, and
    // for a picture without a stamp, since nothing says when its pixels
    // change. Valid until the next call.
    const RowAlpha* Of(const ImageRecord& image, int32_t rows) {
        if (image.changeStamp == 0 || static_cast<size_t>(rows) > kKinds) return nullptr;
        Entry& entry = EntryOf(image.pixels);
        if (entry.changeStamp == image.changeStamp && entry.width == image.width && entry.rows == rows) {
            return &kinds_[entry.first];
        }
        if (entry.seenStamp != image.changeStamp) {
            entry.seenStamp = image.changeStamp;
            return nullptr;
        }
        if (entry.rows != rows) {
            if (kindsUsed_ + rows > kKinds) {
                Forget();
                return nullptr;
            }
            entry.first = kindsUsed_;
            kindsUsed_ += static_cast<size_t>(rows);
        }
        entry.changeStamp = image.changeStamp;
        entry.width = image.width;
        entry.rows = rows;
        ClassifyRows(reinterpret_cast<const uint32_t*>(image.pixels), image.width, rows, &kinds_[entry.first]);
        return &kinds_[entry.first];
    }

 private:
    struct Entry {
        const uint8_t* pixels = nullptr;  // null: a free slot
        uint64_t changeStamp = 0;  // the stamp its rows were looked at with
        uint64_t seenStamp = 0;    // the stamp it was last drawn with
        int32_t width = 0;
        int32_t rows = 0;   // how many of the store's kinds are its own
        size_t first = 0;   // where they start
    };
    static constexpr int kSlotBits = 11;
    static constexpr size_t kSlots = size_t{1} << kSlotBits;
    // The rows of a thousand pictures of the screen's height.
    static constexpr size_t kKinds = size_t{1} << 20;

    Entry& EntryOf(const uint8_t* pixels) {
        size_t at = (reinterpret_cast<uintptr_t>(pixels) * 0x9E3779B97F4A7C15ull) >> (64 - kSlotBits);
        while (slots_[at].pixels != nullptr && slots_[at].pixels != pixels) at = (at + 1) % kSlots;
        if (slots_[at].pixels == nullptr) {
            if (used_ == kSlots / 2) {
                Forget();
                return EntryOf(pixels);
            }
            ++used_;
            slots_[at].pixels = pixels;
        }
        return slots_[at];
    }

    void Forget() {
        std::fill(slots_.begin(), slots_.end(), Entry{});
        used_ = 0;
        kindsUsed_ = 0;
    }

    std::vector<Entry> slots_ = std::vector<Entry>(kSlots);
    size_t used_ = 0;
    std::unique_ptr<RowAlpha[]> kinds_{new RowAlpha[kKinds]};  // untouched until used
    size_t kindsUsed_ = 0;
};

Choice PickRgbaVariant(const ImageRecord& image, const BlitParams& params, const BlitSource& source,
                       double alpha, uint32_t matte) {
    const bool smooth = params.flags & BLIT_FLAG_SMOOTH_ROTATE;
    if ((params.flags & BLIT_FLAG_INVERT) && (image.flags & IMAGE_FLAG_KEYED)) {
        return {InvertRgbaMaskRotated, true};
    }
    if (image.flags & IMAGE_FLAG_ALPHA) {
        if (params.angle != 0) return {smooth ? BlitRgbaRotatedSmooth : BlitRgbaRotated, true};
        if (params.width != source.width || params.height != source.height) return {};
        if (params.flags & BLIT_FLAG_ON_OPAQUE) return {BlitRgbaOnOpaque, false};
        return {BlendsAsCopy(image, alpha, matte) ? BlitOpaque : BlitRgba, false};
    }
    if (!IsTurned(params.angle)) {
        return {((image.flags & IMAGE_FLAG_KEYED) || alpha < 1) ? BlitKeyed : BlitOpaque, false};
    }
    return {smooth ? BlitRgbaRotatedSmooth : BlitKeyedRotated, true};
}

}  // namespace

void BlitPlacement(BlitSurface* surface, BlitParams* params, const ImagePlacement& placement, double alpha) {
    const ImageRecord* record = placement.image;
    if (!record) return;
    if (record->pixelSource != nullptr) {
        // Rows past the frame's own belong to the frames below it.
        const bool ownRows = placement.sourceY >= 0 && placement.sourceY + placement.height <= record->height;
        if (ownRows) {
            record->WantFrame(placement.frame);
        } else {
            record->WantPixels();
        }
    }
    if (record->pixels == nullptr) return;
    if (record->framesPerRow > 1) {
        // The frame is cut into a buffer kept between calls.
        static thread_local std::vector<uint8_t> cut;
        cut.resize(std::max(cut.size(), static_cast<size_t>(record->width) * record->height * 4));
        ImageRecord frame;
        ImageRecord::CutFrameInto(&frame, record, placement.frame, cut.data());
        BlitImage(surface, params, frame, placement.sourceX, placement.sourceY, placement.width, placement.height,
                  alpha, placement.colourKeyWord);
        return;
    }
    BlitImage(surface, params, *record, placement.sourceX, placement.sourceY + placement.frame * record->height,
              placement.width, placement.height, alpha, placement.colourKeyWord);
}

EngineRect DestBounds(BlitParams* params) {
    if (params->angle == 0) {
        const int32_t left = params->centreX - (params->width + 1) / 2;
        const int32_t top = params->centreY - (params->height + 1) / 2;
        return EngineRect{left, top, left + params->width, top + params->height};
    }
    if (params->radius < 1) params->radius = BoundingRadius(params->width, params->height);
    return EngineRect{params->centreX - params->radius, params->centreY - params->radius,
                      params->centreX + params->radius, params->centreY + params->radius};
}

EngineRect MakeClipRect(const BlitSurface* surface, const BlitParams* params) {
    const EngineRect& clip = params->clip;
    const int32_t left = clip.left + params->worldX - params->centreX;
    const int32_t top = clip.top + params->worldY - params->centreY;
    const EngineRect moved{left, top, left + (clip.right - clip.left), top + (clip.bottom - clip.top)};
    EngineRect onSurface;
    return IntersectRects(moved, EngineRect{0, 0, surface->width, surface->height}, &onSurface) ? onSurface
                                                                                                 : EngineRect{};
}

void BlitImage(BlitSurface* surface, BlitParams* params, const ImageRecord& image, int32_t sourceX,
               int32_t sourceY, int32_t sourceWidth, int32_t sourceHeight, double alpha,
               uint32_t matte) {
    if (!surface || !surface->pixels || !params || !image.pixels) return;
    const int32_t requestedWidth = sourceWidth, requestedHeight = sourceHeight;
    const int32_t imageWidth = image.width;
    int32_t imageHeight = image.height;
    if (image.frameCount > 1) imageHeight = static_cast<uint16_t>(image.height * image.frameCount);

    sourceHeight = std::min(sourceHeight, imageHeight - sourceY);
    sourceWidth = std::min(sourceWidth, imageWidth - sourceX);
    if (sourceWidth < 0 || sourceHeight < 0 || sourceX < 0 || sourceY < 0) return;

    const bool palette = IsPaletteImage(image);
    const size_t pixelSize = palette ? ((image.flags & IMAGE_FLAG_ALPHA) ? 2 : 1) : 4;
    if (static_cast<size_t>(imageWidth) * imageHeight * pixelSize > image.pixelBytes) return;
    if (palette && !image.palette) {
        WriteDailyLog("256color pic without rgbquad!");
        return;
    }

    const EngineRect dest = DestBounds(params);
    const bool scaled = params->width != requestedWidth || params->height != requestedHeight;
    if (scaled && (params->width <= 0 || params->height <= 0 || sourceWidth == 0 || sourceHeight == 0)) {
        return;
    }

    BlitSource source{image.pixels, imageWidth, imageHeight, sourceX, sourceY, sourceWidth,
                      sourceHeight, image.colourKey, nullptr};
    uint32_t colours[256];
    if (palette) {
        ExpandPalette(image, colours);
        source.palette = colours;
    }
    // Scaled images are resampled row by row while they are drawn; only a
    // turned one, read anywhere, is resampled whole into a buffer kept
    // between calls.
    const ScaleArea area{imageWidth, sourceX, sourceY, sourceWidth, sourceHeight, params->width, params->height};
    const SampleImage whole{reinterpret_cast<const uint32_t*>(image.pixels), imageWidth, imageHeight};
    std::optional<NearestRows32> nearest;
    std::optional<SmoothRows32> smooth;
    std::optional<PaletteRows> indices;
    if (scaled) {
        if (palette) {
            source.rows = &indices.emplace(image.pixels, area, pixelSize);
        } else if (params->flags & BLIT_FLAG_SMOOTH_SCALE) {
            source.rows = &smooth.emplace(whole, area);
        } else {
            source.rows = &nearest.emplace(whole.pixels, area);
        }
        source.imageWidth = source.width = params->width;
        source.imageHeight = source.height = params->height;
        source.x = source.y = 0;
    }

    const EngineRect clip = (params->flags & BLIT_FLAG_CLIP)
                                ? MakeClipRect(surface, params)
                                : EngineRect{0, 0, surface->width, surface->height};
    const BlitTarget target{surface->pixels, surface->width, surface->height, clip};
    const Choice choice = palette ? PickPaletteVariant(image, *params, source)
                                  : PickRgbaVariant(image, *params, source, alpha, matte);
    if (!choice.draw) return;
    if (choice.draw == BlitRgba && !source.rows) {
        static thread_local KnownRows known;
        source.rowAlpha = known.Of(image, imageHeight);
    }
    int32_t left = dest.left, top = dest.top;
    if (choice.turned) SquareCorner(*params, &left, &top);
    if (choice.turned && source.rows) {
        static thread_local std::vector<uint32_t> resampled;
        const size_t bytes = static_cast<size_t>(source.width) * source.height * pixelSize;
        if (resampled.size() * 4 < bytes) resampled.resize((bytes + 3) / 4);
        auto* out = reinterpret_cast<uint8_t*>(resampled.data());
        FillRows(*source.rows, source.width, source.height, pixelSize, out);
        source.pixels = out;
        source.rows = nullptr;
    }
    choice.draw(target, source, left, top, params->angle, alpha, matte);
}

std::vector<uint8_t> ScalePaletteIndices(const uint8_t* pixels, int32_t imageWidth, int32_t,
                                         int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                                         int32_t sourceHeight, int32_t newWidth, int32_t newHeight,
                                         uint32_t imageFlags) {
    if (newWidth <= 0 || newHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return {};
    const size_t pixelSize = (imageFlags & IMAGE_FLAG_ALPHA) ? 2 : 1;
    std::vector<uint8_t> out(static_cast<size_t>(newWidth) * newHeight * 2, 0);
    const PaletteRows rows(pixels, {imageWidth, sourceX, sourceY, sourceWidth, sourceHeight, newWidth, newHeight},
                           pixelSize);
    FillRows(rows, newWidth, newHeight, pixelSize, out.data());
    return out;
}

std::vector<uint32_t> ScalePixels32(const uint32_t* pixels, int32_t imageWidth, int32_t,
                                    int32_t sourceX, int32_t sourceY, int32_t sourceWidth,
                                    int32_t sourceHeight, int32_t newWidth, int32_t newHeight) {
    if (newWidth <= 0 || newHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return {};
    std::vector<uint32_t> out(static_cast<size_t>(newWidth) * newHeight, 0);
    const NearestRows32 rows(pixels, {imageWidth, sourceX, sourceY, sourceWidth, sourceHeight, newWidth, newHeight});
    FillRows(rows, newWidth, newHeight, sizeof(uint32_t), reinterpret_cast<uint8_t*>(out.data()));
    return out;
}

uint32_t SamplePixelClamped(const SampleImage& image, int32_t x, int32_t y) {
    const int32_t cx = std::clamp(x, 0, image.width - 1);
    const int32_t cy = std::clamp(y, 0, image.height - 1);
    const uint32_t pixel = image.pixels[static_cast<size_t>(cy) * image.width + cx];
    return (cx != x || cy != y) ? pixel & 0x00FFFFFFu : pixel;
}

uint32_t SampleClamped16(const SampleImage& image, int32_t fx, int32_t fy) {
    return SamplePixelClamped(image, fx >> 16, fy >> 16);
}

uint32_t SampleBilinear16(const SampleImage& image, int32_t fx, int32_t fy) {
    // Neighbours are kept inside the image; callers sample inside it anyway.
    const int32_t x = std::clamp(fx >> 16, 0, image.width - 1);
    const int32_t y = std::clamp(fy >> 16, 0, image.height - 1);
    const int32_t right = std::min(x + 1, image.width - 1);
    const int32_t below = std::min(y + 1, image.height - 1);
    auto at = [&](int32_t px, int32_t py) { return image.pixels[static_cast<size_t>(py) * image.width + px]; };
    return BilinearMix(at(x, y), at(right, y), at(x, below), at(right, below),
                       static_cast<uint32_t>(fx >> 8) & 255, static_cast<uint32_t>(fy >> 8) & 255);
}

void BlendPixel(uint32_t* destination, const uint32_t* source, uint8_t alpha) {
    *destination = SmoothBlend(*source, *destination, alpha);
}
