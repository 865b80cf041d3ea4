#pragma once
// Where the input method shows its composition window: at the caret of the
// control that edits text. Nothing happens without an open display.

namespace platform {

void SetTextInputArea(int left, int top, int height);

}  // namespace platform
