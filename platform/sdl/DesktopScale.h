#pragma once
// What the desktop says about scaling, for the window scale rule: GDK_SCALE,
// the X resource Xft.dpi and, for native Wayland windows, the output's scale.

namespace platform {

struct ScaleInputs;

// Fills the desktop's fields of `inputs` (those it does not find stay 0).
// SDL's video must have started.
void ReadDesktopScale(ScaleInputs& inputs);

// The Xft.dpi value in an X resource string ("Xft.dpi:\t192" on a line of
// its own); 0 when there is none or it is not a positive number.
int XftDpiOfResources(const char* resources);

} // namespace platform
