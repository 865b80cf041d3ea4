#pragma once
// The X server's root window read straight over a connection of the test's own, for states that show
// for a fraction of a second: a shot costs milliseconds, where running a screenshot program costs a
// tenth of a second and more on a busy machine.

#include <vector>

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

  // The whole screen as 8-bit R, G, B triples, row by row; empty on failure.
  std::vector<unsigned char> Take() const;

 private:
  _XDisplay* display_;
};

}  // namespace tablegame
