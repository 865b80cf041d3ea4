#pragma once
// Pictures of the dialogs outside the scene (skin bitmaps of the recharge
// dialog): a file decoded into 32-bit pixels, drawn stretched or in part
// into a dialog's picture.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/DialogControls.h"

namespace shell {

struct DialogBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, row by row
};

// An image file of at most 16 MiB in any format the engine decodes (by
// its content); nothing when it cannot be read or decoded.
std::optional<DialogBitmap> LoadDialogBitmap(const std::string& path);

// Stretches the whole bitmap over `target`'s rectangle (nearest pixel).
void StretchDialogBitmap(platform::PaintTarget& target, const DialogBitmap& bitmap, const platform::RECT& to);
// Copies the part of the bitmap from (sourceX, 0) of the rectangle's size to
// the rectangle, cut to both.
void CopyDialogBitmapPart(platform::PaintTarget& target, const DialogBitmap& bitmap, int sourceX,
                          const platform::RECT& to);

}  // namespace shell
