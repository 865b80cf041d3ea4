#pragma once
// The X server's root window read straight over a connection of the test's own, for states that show
// for a fraction of a second: a shot of a part of it costs milliseconds, where running a screenshot program costs a
// tenth of a second and more on a busy machine.

#include <vector>

#include "tests/support/ScreenWaits.h"

// Xlib's connection, its header left out: its macros clash with the engine's names.
struct _XDisplay;

namespace tablegame {

class ScreenGrab {
 public:
  // On the X server that DISPLAY names.
  ScreenGrab();
  ~ScreenGrab();
  ScreenGrab(const ScreenGrab&) = delete;
  ScreenGrab& operator=(const ScreenGrab&) = delete;

  // A screen `width` x `height` as 8-bit R, G, B triples, row by row, of which only the area (inside
  // it) is read, the rest black: the less is read, the more shots a second; empty on failure.
  std::vector<unsigned char> Take(int width, int height, const testsupport::Area& area) const;

 private:
  _XDisplay* display_;
};

}  // namespace tablegame
