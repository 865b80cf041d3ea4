// The blitter with every record field, placement, angle, flag and source
// rectangle taken from the input: it must stay inside the image's buffer and
// the surface whatever it is given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/media/BlitImage.h"

namespace {

// Reads fixed-size values off the front of the input; zeros once it runs out.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  template <typename T>
  T Take() {
    T value{};
    const size_t n = std::min(sizeof(T), size_ - at_);
    std::memcpy(&value, data_ + at_, n);
    at_ += n;
    return value;
  }
  std::vector<uint8_t> Rest() { return std::vector<uint8_t>(data_ + at_, data_ + size_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in(data, size);
  ImageRecord image;
  image.width = in.Take<uint8_t>() % 48;
  image.height = in.Take<uint8_t>() % 48;
  image.frameCount = in.Take<uint8_t>() % 4;
  image.flags = in.Take<uint8_t>() & 0x3F;
  image.colourKey = in.Take<uint16_t>() % 300;
  image.paletteCount = in.Take<uint8_t>();
  BlitParams params;
  const int16_t angle = in.Take<int16_t>();
  params.angle = in.Take<uint8_t>() & 1 ? angle : angle / 7.0;
  params.centreX = in.Take<int8_t>();
  params.centreY = in.Take<int8_t>();
  params.worldX = in.Take<int8_t>();
  params.worldY = in.Take<int8_t>();
  params.width = in.Take<int8_t>();
  params.height = in.Take<int8_t>();
  params.radius = in.Take<int8_t>();
  params.flags = in.Take<uint16_t>();
  params.clip = MakeRect(in.Take<int8_t>(), in.Take<int8_t>(), in.Take<int8_t>(), in.Take<int8_t>());
  const int32_t sourceX = in.Take<int8_t>(), sourceY = in.Take<int8_t>();
  const int32_t sourceW = in.Take<int8_t>(), sourceH = in.Take<int8_t>();
  const double alpha = in.Take<uint8_t>() / 200.0 - 0.1;
  const uint32_t matte = in.Take<uint8_t>() & 1 ? BLIT_NO_MATTE : in.Take<uint32_t>();

  // A palette block as large as the record says (an extra block takes 32 bytes).
  std::vector<uint8_t> palette(image.PaletteBytes(), 0x5A);
  if (image.paletteCount) image.palette = palette.data();
  std::vector<uint8_t> pixels = in.Rest();
  image.pixels = pixels.empty() ? nullptr : pixels.data();
  image.pixelBytes = static_cast<uint32_t>(pixels.size());

  std::vector<uint32_t> target(40 * 30, 0x80402010);
  BlitSurface surface{target.data(), 40, 30, 4, 0xFF00FF};
  BlitImage(&surface, &params, image, sourceX, sourceY, sourceW, sourceH, alpha, matte);
  return 0;
}
