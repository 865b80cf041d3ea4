/*
 * Keeps a scaled copy of a logical picture and redraws only the parts reported as changed. Update
 * rebuilds the buffers when the size or percentage differs, then clips each dirty rectangle, maps
 * it to device pixels and scales it: whole factors repeat pixels, other percentages mix up to two
 * neighbouring pixels per axis by the area each covers. The mixing uses tables of taps computed
 * once per size. Both scalers write into pixels_, which Picture exposes.
 */
#include "platform/ScaledFrame.h"

#include "platform/WindowScale.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace platform {
namespace {

constexpr int kWhole = 256; // a tap's weight when one logical pixel covers the device pixel

// `a` weighted by w / 256 and `b` by the rest, channel by channel, rounded.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int w)
{
    if (w == kWhole)
        return a;
    const std::uint32_t wa = static_cast<std::uint32_t>(w), wb = static_cast<std::uint32_t>(kWhole - w);
    // Two channels are worked on in one word, each in a 16-bit lane. The weights add up to 256, so
    // a lane reaches at most 255 * 256 + 128 = 65408 and never carries into its neighbour.
    // Channels 200 and 100 at w = 64 give (12800 + 19200 + 128) >> 8 = 125.
    const std::uint32_t rb = (((a & 0xFF00FFu) * wa + (b & 0xFF00FFu) * wb + 0x800080u) >> 8) & 0xFF00FFu;
    // The other two channels are shifted down first and their results stay in the high bytes,
    // where they belong.
    const std::uint32_t ag = (((a >> 8) & 0xFF00FFu) * wa + ((b >> 8) & 0xFF00FFu) * wb + 0x800080u) & 0xFF00FF00u;
    return rb | ag;
}

RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

} // namespace

RECT ScaledFrame::DeviceRect(const RECT& logical, int percent)
{
    // Rounded out: down for the first device pixel, up for the end.
    const auto down = [percent](LONG v) {
        const long scaled = static_cast<long>(v) * percent;
        // Integer division truncates towards zero, so negatives are handled apart: -5 at 125 % is
        // -625, and -(724 / 100) gives -7 where plain division gives -6.
        return static_cast<LONG>(scaled >= 0 ? scaled / 100 : -((-scaled + 99) / 100));
    };
    const auto up = [percent](LONG v) { return static_cast<LONG>(ToDevicePixels(static_cast<int>(v), percent)); };
    return RECT{down(logical.left), down(logical.top), up(logical.right), up(logical.bottom)};
}

std::vector<ScaledFrame::Tap> ScaledFrame::Taps(int device, int logical, int percent)
{
    // In units where a device pixel is 100 wide and a logical one `percent`.
    std::vector<Tap> taps(static_cast<std::size_t>(device));
    // At 150 % device pixel 1 spans 100 to 200 and the first logical pixel ends at 150, so its
    // weight is 128 and the next one gets the other half. Device pixels 0 and 2 each lie inside
    // one logical pixel and get 256.
    for (int x = 0; x < device; ++x) {
        const long start = 100L * x;
        const int index = std::min(static_cast<int>(start / percent), logical - 1);
        const long boundary = static_cast<long>(index + 1) * percent;
        // The last logical pixel has no neighbour to mix with, so it takes the full weight.
        const bool oneCovers = start + 100 <= boundary || index + 1 >= logical;
        taps[static_cast<std::size_t>(x)] =
            Tap{index, oneCovers ? kWhole : static_cast<int>(((boundary - start) * kWhole + 50) / 100)};
    }
    return taps;
}

void ScaledFrame::Resize(const SurfaceView& frame, int percent)
{
    percent_ = percent;
    logicalWidth_ = frame.width;
    logicalHeight_ = frame.height;
    width_ = ToDevicePixels(frame.width, percent);
    height_ = ToDevicePixels(frame.height, percent);
    pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
    columns_ = Taps(width_, frame.width, percent);
    rows_ = Taps(height_, frame.height, percent);
    rowA_.resize(static_cast<std::size_t>(width_));
    rowB_.resize(static_cast<std::size_t>(width_));
}

// The answer views changed_ and holds until the next call.
std::span<const RECT> ScaledFrame::Update(const SurfaceView& frame, std::span<const RECT> dirty, int percent)
{
    changed_.clear();
    if (frame.width <= 0 || frame.height <= 0 || percent <= 0)
        return changed_;
    const RECT all{0, 0, frame.width, frame.height};
    if (percent != percent_ || frame.width != logicalWidth_ || frame.height != logicalHeight_) {
        // Resize clears the picture, so the caller's list no longer suffices and everything is
        // redrawn.
        Resize(frame, percent);
        dirty = {&all, 1};
    }
    const RECT picture{0, 0, width_, height_};
    for (const RECT& r : dirty) {
        RECT clipped;
        if (!ClipToSurface(r, frame, clipped))
            continue;
        // The scalers index without checks, so the rounded-out rectangle has to stay inside the
        // picture.
        const RECT device = Intersect(DeviceRect(clipped, percent), picture);
        if (IsEmpty(device))
            continue;
        if (percent % 100 == 0)
            ScaleWhole(frame, device);
        else
            ScaleByArea(frame, device);
        changed_.push_back(device);
    }
    return changed_;
}

SurfaceView ScaledFrame::Picture() const { return SurfaceView{pixels_.data(), width_, height_, width_}; }

namespace {

// The device columns [left, right) of one logical row at a whole factor n:
// each logical pixel n times. The whole pixels between the ends go without a
// division each.
void ExpandRow(const std::uint32_t* from, std::uint32_t* to, int left, int right, int n)
{
    // The left end may fall inside a logical pixel. With n = 3, left = 4 and right = 11, columns 4
    // and 5 take pixel 1, 6 to 8 pixel 2, and 9 and 10 pixel 3.
    int logical = left / n;
    int x = std::min(right, (logical + 1) * n);
    std::fill(to + left, to + x, from[logical]);
    ++logical;
    for (; x + n <= right; x += n, ++logical)
        std::fill(to + x, to + x + n, from[logical]);
    if (x < right)
        std::fill(to + x, to + right, from[logical]);
}

#if defined(__x86_64__)
// `count` logical pixels from `from` made pairs in `a` and, unless null, in
// `b` (the two device rows of a logical row at 200 %), eight at a time;
// answers how many it did.
__attribute__((target("avx2"))) int DoubleByEights(const std::uint32_t* from, std::uint32_t* a, std::uint32_t* b,
                                                   int count)
{
    const __m256i low = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), high = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
    int i = 0;
    // Stops before a partial group, so neither loads nor stores pass the end; up to 7 pixels are
    // left to the caller.
    for (; i + 8 <= count; i += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
        const __m256i first = _mm256_permutevar8x32_epi32(v, low), second = _mm256_permutevar8x32_epi32(v, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + 2 * i), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(a + 2 * i + 8), second);
        if (b != nullptr) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(b + 2 * i), first);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(b + 2 * i + 8), second);
        }
    }
    return i;
}

// DoubleByEights is compiled for AVX2 whatever the rest targets, and would fault on a processor
// without it.
bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// At 200 %: the device columns [left, right) of one logical row into one or
// (`b` not null) both of its device rows, written at once.
void DoubleRow(const std::uint32_t* from, std::uint32_t* a, std::uint32_t* b, int left, int right)
{
    const auto put = [a, b](int x, std::uint32_t v) {
        a[x] = v;
        if (b != nullptr)
            b[x] = v;
    };
    int x = left;
    // An odd column is the second half of its logical pixel; writing it alone lets the pairs start
    // even.
    if (x % 2 != 0 && x < right) {
        put(x, from[x / 2]);
        ++x;
    }
    int logical = x / 2;
#if defined(__x86_64__)
    if (HasAvx2()) {
        const int done = DoubleByEights(from + logical, a + x, b != nullptr ? b + x : nullptr, (right - x) / 2);
        logical += done;
        x += 2 * done;
    }
#endif
    for (; x + 2 <= right; x += 2, ++logical) {
        put(x, from[logical]);
        put(x + 1, from[logical]);
    }
    if (x < right)
        put(x, from[logical]);
}

} // namespace

void ScaledFrame::ScaleWhole(const SurfaceView& frame, const RECT& device)
{
    const int n = percent_ / 100;
    const std::size_t span = static_cast<std::size_t>(device.right - device.left) * sizeof(std::uint32_t);
    for (int y = device.top; y < device.bottom;) {
        const int logicalY = y / n;
        // The end row, not a count: with n = 3, y = 4 and bottom = 9 it is 6, so rows 4 and 5 go
        // first, then 6 to 8.
        const int rowsOfIt = std::min<int>(device.bottom, (logicalY + 1) * n);
        const std::uint32_t* from = frame.pixels + static_cast<std::size_t>(logicalY) * frame.pitch;
        std::uint32_t* first = pixels_.data() + static_cast<std::size_t>(y) * width_;
        if (n == 2) {
            // The second row is null when the rectangle holds only one of the two device rows.
            DoubleRow(from, first, rowsOfIt - y == 2 ? first + width_ : nullptr, device.left, device.right);
        } else {
            ExpandRow(from, first, device.left, device.right, n);
            // The other device rows of this logical row are the same.
            for (int copy = y + 1; copy < rowsOfIt; ++copy)
                std::memcpy(pixels_.data() + static_cast<std::size_t>(copy) * width_ + device.left, first + device.left,
                            span);
        }
        y = rowsOfIt;
    }
}

void ScaledFrame::ScaleByArea(const SurfaceView& frame, const RECT& device)
{
    // One logical row scaled across the device columns of the rectangle.
    const auto across = [&](int logicalY, std::vector<std::uint32_t>& out) {
        const std::uint32_t* from = frame.pixels + static_cast<std::size_t>(logicalY) * frame.pitch;
        for (int x = device.left; x < device.right; ++x) {
            const Tap& tap = columns_[static_cast<std::size_t>(x)];
            const int next = std::min(tap.index + 1, logicalWidth_ - 1);
            out[static_cast<std::size_t>(x)] = Mix(from[tap.index], from[next], tap.weight);
        }
    };
    // -1 matches no row. Each rectangle starts over because the buffers are filled only between
    // its own left and right.
    int inA = -1, inB = -1; // the logical rows rowA_ and rowB_ hold
    for (int y = device.top; y < device.bottom; ++y) {
        const Tap& tap = rows_[static_cast<std::size_t>(y)];
        const int next = std::min(tap.index + 1, logicalHeight_ - 1);
        if (inA != tap.index) {
            // Moving down one logical row, rowB_ often already holds the row needed, so a swap
            // saves scaling it again.
            if (inB == tap.index) {
                std::swap(rowA_, rowB_);
                std::swap(inA, inB);
            } else {
                across(tap.index, rowA_);
                inA = tap.index;
            }
        }
        std::uint32_t* out = pixels_.data() + static_cast<std::size_t>(y) * width_;
        if (tap.weight == kWhole) {
            std::copy(rowA_.begin() + device.left, rowA_.begin() + device.right, out + device.left);
            continue;
        }
        if (inB != next) {
            across(next, rowB_);
            inB = next;
        }
        for (int x = device.left; x < device.right; ++x)
            out[x] = Mix(rowA_[static_cast<std::size_t>(x)], rowB_[static_cast<std::size_t>(x)], tap.weight);
    }
}

std::vector<std::uint32_t> ScalePicture(const SurfaceView& picture, int percent, int& width, int& height)
{
    ScaledFrame scaled;
    // An empty dirty list is enough, as this relies on a new ScaledFrame seeing a different size
    // and redrawing everything.
    scaled.Update(picture, {}, percent);
    const SurfaceView out = scaled.Picture();
    width = out.width;
    height = out.height;
    return std::vector<std::uint32_t>(out.pixels, out.pixels + static_cast<std::size_t>(out.width) * out.height);
}

} // namespace platform
