#include "engine/core/FrameView.h"

namespace {

uint32_t RgbAt(const uint8_t* p) {
    return p[2] | (p[1] << 8) | (static_cast<uint32_t>(p[0]) << 16);
}

}  // namespace

bool FrameView::IsOpaqueAt(int32_t x, int32_t y) const {
    const ImageRecord* r = m_placement.image;
    if (r == nullptr) return false;
    if (x < 0 || y < 0 || x >= m_placement.width || y >= m_placement.height) return false;
    x += m_placement.sourceX;
    y += m_placement.sourceY;
    const int32_t f = m_placement.frame;
    if (!r->HasPixel(x, y, f)) return false;
    const uint8_t* p = r->pixels + r->PixelOffset(x, y, f);
    if (r->framesPerRow > 1 || r->palette == nullptr) return p[3] != 0;
    if (p[0] == r->colourKey) return false;
    return (r->flags & IMAGE_FLAG_ALPHA) ? p[1] != 0 : true;
}

bool FrameView::IsImageCurrent() const {
    return m_placement.image != nullptr && m_placement.image->id == m_placement.imageId;
}

void FrameView::SetPlacement(const ImagePlacement* placement) {
    m_placement = *placement;
}

void FrameView::MarkDirty() {
    if (m_placement.image != nullptr) m_placement.image->flags |= IMAGE_FLAG_DIRTY;
}

void FrameView::ClearDirty() {
    if (m_placement.image != nullptr) m_placement.image->flags &= ~IMAGE_FLAG_DIRTY;
}

uint32_t FrameView::GetColorKey() const {
    return m_placement.image != nullptr ? m_placement.image->colourKey : IMAGE_DEFAULT_COLOUR_KEY;
}

ImagePlacement* FrameView::GetPlacement(ImagePlacement* out) const {
    *out = m_placement;
    return out;
}

int32_t FrameView::WrapFrame(int64_t f) const {
    const int64_t n = m_placement.image->frameCount;
    return static_cast<int32_t>(((f % n) + n) % n);
}

uint32_t FrameView::GetFrameDelay(int32_t f) const {
    const ImageRecord* r = m_placement.image;
    if (r == nullptr || r->delays == nullptr || r->frameCount == 0) return 0;
    return r->delays[WrapFrame(f)];
}

uint32_t FrameView::GetTotalDuration() const {
    const ImageRecord* r = m_placement.image;
    if (r == nullptr || r->delays == nullptr) return 0;
    uint32_t total = 0;
    for (uint32_t i = 0; i < r->frameCount; ++i) total += r->delays[i];
    return total;
}

int32_t FrameView::GetCapWidth() const {
    return m_placement.image != nullptr ? m_placement.image->capWidth : 0;
}

int32_t FrameView::GetCapHeight() const {
    return m_placement.image != nullptr ? m_placement.image->capHeight : 0;
}

uint32_t FrameView::ColorAt(int32_t x, int32_t y) const {
    const ImageRecord* r = m_placement.image;
    if (r == nullptr || !r->HasPixel(x, y, m_placement.frame)) return 0;
    const uint8_t* p = r->pixels + r->PixelOffset(x, y, m_placement.frame);
    if (r->framesPerRow > 1 || r->palette == nullptr) return RgbAt(p);
    const size_t entry = static_cast<size_t>(p[0]) * 3;
    if (p[0] >= r->paletteCount || entry + 3 > r->PaletteBytes()) return 0;
    const uint8_t* rgb = r->palette + entry;
    return rgb[0] | (rgb[1] << 8) | (static_cast<uint32_t>(rgb[2]) << 16);
}

uint32_t FrameView::AlphaAt(int32_t x, int32_t y) const {
    const ImageRecord* r = m_placement.image;
    if (r == nullptr || !r->HasPixel(x, y, m_placement.frame)) return 0;
    const uint8_t* p = r->pixels + r->PixelOffset(x, y, m_placement.frame);
    if (r->framesPerRow > 1 || r->palette == nullptr) return p[3];
    if (r->flags & IMAGE_FLAG_ALPHA) return p[1];
    return p[0] == r->colourKey ? 0 : 0xFF;
}

uint32_t FrameView::GetFrameCount() const {
    return m_placement.image != nullptr ? m_placement.image->frameCount : 0;
}

NameKey* FrameView::GetImageKey(NameKey* out) const {
    *out = m_placement.key;
    return out;
}

void FrameView::SetSize(int32_t w, int32_t h) {
    m_placement.width = w;
    m_placement.height = h;
}

bool FrameView::IsAnimated() const {
    return m_placement.image != nullptr && m_placement.image->frameCount > 1;
}

uint32_t FrameView::SelectFrame(int32_t f) {
    if (!IsAnimated()) return 0;
    const int32_t frame = WrapFrame(f);
    if (frame != m_placement.frame) MarkDirty();
    m_placement.frame = frame;
    return GetFrameDelay(frame);
}

uint32_t FrameView::NextFrame() {
    if (!IsAnimated()) return 0;
    m_placement.frame = WrapFrame(static_cast<int64_t>(m_placement.frame) + 1);
    return GetFrameDelay(m_placement.frame);
}

void FrameView::FrameAtTime(uint32_t t, int32_t start) {
    if (!IsAnimated() || m_placement.image->delays == nullptr) return;
    const uint32_t total = GetTotalDuration();
    if (total != 0) t %= total;
    uint32_t elapsed = 0;
    for (uint32_t k = 0; k < m_placement.image->frameCount; ++k) {
        const int32_t g = WrapFrame(static_cast<int64_t>(start) + k);
        elapsed += m_placement.image->delays[g];
        if (t < elapsed) {
            if (g != m_placement.frame) SelectFrame(g);
            return;
        }
    }
}
