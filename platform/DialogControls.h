#pragma once
// The controls of dialogs: the dialog class itself and the "Button" and
// "Static" classes. A button takes the mouse while pressed and tells its
// parent of a click with WM_COMMAND (BN_CLICKED and the low 16 bits of its
// id, as Win32 does); an owner-drawn one is drawn by its parent
// (WM_DRAWITEM), which the dialog class reflects to the button itself as
// OCM_DRAWITEM. A static control draws nothing (it holds a place).
//
// With the keyboard focus a dialog answers Enter and Escape: Enter clicks
// its default button (BS_DEFPUSHBUTTON, while it shows and is enabled),
// Escape sends it WM_COMMAND IDCANCEL, which, unless the dialog's own
// procedure takes it, closes the dialog as WM_CLOSE does.
//
// Dialogs paint into one picture of their client size: the dialog draws
// itself, then DrawOwnerDrawnControls has each owner-drawn button draw over
// it at its place.

#include "platform/WinTypes.h"

#include <cstdint>

namespace platform {

constexpr const char* DIALOG_CLASS = "#32770";

// A picture to draw into: 32-bit pixels as in SurfaceView, pitch in pixels.
struct PaintTarget {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0; // ODS_SELECTED while pressed, ODS_DISABLED
    HWND hwndItem = nullptr;
    PaintTarget* hDC = nullptr; // the dialog's whole picture
    RECT rcItem{};              // the control's place in that picture
};

// Registers the dialog, button and static classes (again: nothing happens).
void RegisterDialogClasses();

// Each visible owner-drawn button of the dialog draws itself into the
// dialog's picture.
void DrawOwnerDrawnControls(HWND dialog, PaintTarget& picture);

} // namespace platform
