#pragma once
// The end of the program when its connection to the X server breaks (the
// server died or dropped the client). Xlib's own handler calls exit(), whose
// destructors then destroy the windows through SDL on the dead connection,
// and Xlib loops on it. Ours runs the program's last action (a line in the
// log, the settings saved; it must not touch the display), then ends the
// process at once with kDisplayLostStatus. The handler covers every X
// connection of the process (SDL's from its start, a message box's own).

namespace platform {

// The status the program ends with when its display connection breaks, the
// one Xlib's own handler ends with.
constexpr int kDisplayLostStatus = 1;

// The action run once, on the thread whose X call found the break, before
// the process ends; null for none.
void SetDisplayLostAction(void (*action)());

// Makes Xlib end the process as above when a connection breaks.
void EndProcessOnXConnectionLoss();

} // namespace platform
