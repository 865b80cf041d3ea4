#pragma once
// An owner-drawn button whose four state pictures (normal, pressed,
// focused, disabled) come side by side from one skin bitmap.

#include <array>
#include <optional>
#include <string>

#include "platform/Window.h"
#include "shell/frame/DialogBitmap.h"

namespace shell {

class CSkinBitmapButton : public platform::Window {
 public:
  enum State { NORMAL, SELECTED, FOCUSED, DISABLED, STATE_COUNT };

  // A visible owner-drawn child of `parent` with the id.
  bool Create(platform::HWND parent, int id, const platform::RECT& rect);
  // The four states from the file, each a quarter of its width (integer
  // division) and its full height; false, keeping the states it had, when
  // the file cannot be read.
  bool LoadFromFile(const std::string& path);
  // Sizes the button to one state picture, its top-left corner kept.
  void SizeToContent();

 protected:
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;

 private:
  std::array<std::optional<DialogBitmap>, STATE_COUNT> m_states;
};

}  // namespace shell
