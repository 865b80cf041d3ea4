// Built optimised (see CMakeLists.txt): a grab turns every pixel of the screen.
#include "tests/table_game/ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tablegame {

ScreenGrab::ScreenGrab() : display_(XOpenDisplay(nullptr)) {}

ScreenGrab::~ScreenGrab() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

std::vector<unsigned char> ScreenGrab::Take() const {
  if (display_ == nullptr) return {};
  const Window root = DefaultRootWindow(display_);
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, root, &attributes) == 0) return {};
  XImage* image = XGetImage(display_, root, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  std::vector<unsigned char> pixels;
  // The 24-bit screens of the tests keep a pixel in 32 bits, blue in the lowest byte.
  if (image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->blue_mask == 0xFF) {
    pixels.resize(size_t(image->width) * size_t(image->height) * 3);
    unsigned char* out = pixels.data();
    for (int y = 0; y < image->height; ++y) {
      const auto* row = reinterpret_cast<const unsigned char*>(image->data + size_t(y) * size_t(image->bytes_per_line));
      for (int x = 0; x < image->width; ++x, out += 3) {
        const unsigned char* p = row + size_t(x) * 4;
        out[0] = image->byte_order == LSBFirst ? p[2] : p[1];
        out[1] = image->byte_order == LSBFirst ? p[1] : p[2];
        out[2] = image->byte_order == LSBFirst ? p[0] : p[3];
      }
    }
  }
  XDestroyImage(image);
  return pixels;
}

}  // namespace tablegame
