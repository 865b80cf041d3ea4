#pragma once
// Dialogs made from a dialog template in memory (the Win32 DLGTEMPLATE
// layout: header, menu, class, title, the font when DS_SETFONT is set, then
// the items, each on a 4-byte boundary). The dialog is a window of the
// class "#32770" whose procedure reflects WM_DRAWITEM to the control that
// drew it (OCM_DRAWITEM); its items become child windows of the classes
// "Button" and "Static" (DialogControls.h), their ids in GWLP_ID.

#include "platform/WinTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

class Window;

struct DialogItemTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::string className; // "Button", "Static" ... for the predefined atoms
    std::string title;     // GBK
};

struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    std::int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string title; // GBK
    WORD pointSize = 0; // with DS_SETFONT
    std::string face;
    std::vector<DialogItemTemplate> items;
};

// Dialog units to pixels with the system font's base units (8 × 16): the
// dialogs of this program place themselves once they are made.
constexpr int DialogUnitsToPixelsX(int units) { return units * 8 / 4; }
constexpr int DialogUnitsToPixelsY(int units) { return units * 16 / 8; }

// The template in the block; nothing when the block is damaged (cut short,
// a text without its end, an item past the end, a text GBK cannot hold).
std::optional<DialogTemplate> ReadDialogTemplate(std::span<const std::uint8_t> block);

// Makes the dialog (owned by `object` when given) and its items, sends
// WM_INITDIALOG with `initParam` and shows the dialog when its style has
// WS_VISIBLE. The dialog is a top-level window (the dialogs here have no
// owner). Null when the template is damaged or a window could not be made.
HWND CreateDialogIndirect(std::span<const std::uint8_t> block, Window* object, LPARAM initParam = 0);

} // namespace platform
