#pragma once
// The HTML view as a child control of a dialog, made in the place of a
// placeholder window of the dialog. The dialog owns it.

#include "shell/web/FixHtmlView.h"

namespace shell {

// The view as a child control of a dialog, made in the place of a
// placeholder window of the dialog.
class CHtmlCtrl : public CFixHtmlView {
 public:
  // Takes the placeholder's rectangle and parent, destroys it and creates
  // the view there; false when the placeholder is not a child window.
  bool CreateFromStatic(platform::HWND placeholder);
};

}  // namespace shell
