#pragma once
// A window's picture at device pixels, kept up to date from the scene's
// logical frame one changed rectangle at a time. At a whole factor each
// logical pixel becomes a square of device pixels, exactly; at a fractional
// one each device pixel takes the logical pixels it covers weighted by how
// much of it each covers (area filtering: the skin's edges and text stay
// sharp but for one blended device pixel). Every device pixel depends only on
// the logical pixels under it, so scaling the changed rectangles of a frame
// gives the same picture as scaling the whole frame.

#include "platform/DisplayBackend.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class ScaledFrame {
public:
    // The device pixels a logical rectangle reaches at a factor: every device
    // pixel that any of its logical pixels covers a part of.
    static RECT DeviceRect(const RECT& logical, int percent);

    // Scales the dirty rectangles of `frame` (logical pixels) into the
    // picture at `percent` and answers the device rectangles that changed.
    // A new factor or frame size scales the whole frame.
    std::span<const RECT> Update(const SurfaceView& frame, std::span<const RECT> dirty, int percent);

    SurfaceView Picture() const;
    int Percent() const { return percent_; }

private:
    // Per device column (or row): the logical one it starts in and that
    // one's weight out of 256; the next logical one takes the rest.
    struct Tap {
        int index;
        int weight;
    };
    static std::vector<Tap> Taps(int device, int logical, int percent);
    void Resize(const SurfaceView& frame, int percent);
    void ScaleWhole(const SurfaceView& frame, const RECT& device);
    void ScaleByArea(const SurfaceView& frame, const RECT& device);

    int percent_ = 0;
    int logicalWidth_ = 0;
    int logicalHeight_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
    std::vector<Tap> columns_;
    std::vector<Tap> rows_;
    std::vector<RECT> changed_;
    std::vector<std::uint32_t> rowA_, rowB_; // a fractional factor's two logical rows scaled across
};

// A whole picture scaled as the screen shows it (a screenshot, a cursor).
std::vector<std::uint32_t> ScalePicture(const SurfaceView& picture, int percent, int& width, int& height);

} // namespace platform
