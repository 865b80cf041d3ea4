#pragma once
// The message box backend on a real screen: SDL's message box with the
// style's buttons, icon and default button. The calling thread waits inside
// SDL until the user answers or the program ends: unlike a Win32 box, no
// messages of that thread (timers, paints) are handled meanwhile. (Showing it
// from a helper thread while the caller kept its loop running did not work
// reliably: SDL's X11 box runs in a forked child of the whole process.) That
// child ends with the program, however it ends, and on a quit signal of its
// own.

#include "platform/MessageBox.h"

namespace platform {

// Shows the box; when SDL cannot show one, falls back to the headless
// backend (the text on stderr, the default answer).
int SdlMessageBox(const MessageBoxRequest& request);
// Makes SdlMessageBox the backend of MessageBox.
void InstallSdlMessageBox();
// The program is ending (any thread may say so): an open box closes at once
// and answers as if closed by the user, and later boxes answer so unshown.
void EndSdlMessageBoxes();

} // namespace platform
