#pragma once
// SDL key codes to Win32 virtual-key codes.

namespace platform {

// 0 for a key without a virtual-key code.
int VirtualKeyFromSdl(int keycode);

} // namespace platform
