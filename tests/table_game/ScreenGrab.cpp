// Built optimised (see CMakeLists.txt): a grab turns every pixel it reads.
#include "tests/table_game/ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tablegame {

ScreenGrab::ScreenGrab() : display_(XOpenDisplay(nullptr)) {}

ScreenGrab::~ScreenGrab() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

std::vector<unsigned char> ScreenGrab::Take(int width, int height, const testsupport::Area& area) const {
  if (display_ == nullptr) return {};
  XImage* image = XGetImage(display_, DefaultRootWindow(display_), area.left, area.top, unsigned(area.right - area.left),
                            unsigned(area.bottom - area.top), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<unsigned char> pixels;
  // The 24-bit screens of the tests keep a pixel in 32 bits, blue in the lowest byte.
  if (image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->blue_mask == 0xFF && image->byte_order == LSBFirst) {
    pixels.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < image->height; ++y) {
      const auto* in = reinterpret_cast<const unsigned char*>(image->data + size_t(y) * size_t(image->bytes_per_line));
      unsigned char* out = pixels.data() + (size_t(area.top + y) * size_t(width) + size_t(area.left)) * 3;
      for (int x = 0; x < image->width; ++x, in += 4, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    }
  }
  XDestroyImage(image);
  return pixels;
}

}  // namespace tablegame
