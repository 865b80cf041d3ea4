#pragma once
// The screens the layout walks visit: five at 100 % and two high-density ones at their desktops'
// usual factors, each walked at its logical size (what the scene is laid out for). A screen whose
// logical size an earlier one already has (3840 x 2160 at 200 % is 1920 x 1080) is that walk again
// and is not repeated: the scaling on its way to the screen is the present path's, tested there.

#include <cstdint>
#include <vector>

#include "platform/WindowScale.h"

namespace tabletest {

struct WalkScreen {
  int32_t w, h;  // logical pixels
};

struct DeviceScreen {
  int32_t w, h;  // device pixels
  int percent;
};
inline constexpr DeviceScreen kDeviceScreens[] = {{800, 600, 100},    {1024, 768, 100},   {1366, 768, 100},
                                                  {1600, 1000, 100},  {1920, 1080, 100},  {2560, 1440, 150},
                                                  {3840, 2160, 200}};

inline const std::vector<WalkScreen>& WalkScreens() {
  static const std::vector<WalkScreen> screens = [] {
    std::vector<WalkScreen> logical;
    for (const DeviceScreen& screen : kDeviceScreens) {
      const WalkScreen walked{platform::ToLogicalPixels(screen.w, screen.percent),
                              platform::ToLogicalPixels(screen.h, screen.percent)};
      bool seen = false;
      for (const WalkScreen& before : logical) seen = seen || (before.w == walked.w && before.h == walked.h);
      if (!seen) logical.push_back(walked);
    }
    return logical;
  }();
  return screens;
}

}  // namespace tabletest
