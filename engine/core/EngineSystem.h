#pragma once
// System services of the engine: the error box and the taskbar flash.

#include <functional>
#include <string_view>

// Shows "<operation> 由于以下错误而失败: <system text of errno>" (at most 399
// characters) in a stop box captioned "错误", owned by no window.
void ShowLastErrorBox(std::string_view operation);

// Asks the window layer to flash the main window once when it is not the
// foreground window; game code calls it on a turn or an invitation. Without
// a flasher installed (headless) nothing happens.
void FlashMainWindow();
// Installs what FlashMainWindow runs (the window layer's); empty removes it.
void SetMainWindowFlasher(std::function<void()> flasher);
