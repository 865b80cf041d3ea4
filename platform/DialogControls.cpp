#include "platform/DialogControls.h"

#include "platform/InputState.h"
#include "platform/WinMessages.h"
#include "platform/WindowApi.h"

#include <mutex>

namespace platform {
namespace {

constexpr LONG_PTR BUTTON_PRESSED = 1; // the button's GWLP_USERDATA

bool IsOwnerDrawn(HWND hwnd)
{
    return GetClassName(hwnd) == "Button" && (GetWindowLong(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
}

void SetPressed(HWND button, bool pressed)
{
    if ((GetWindowLongPtr(button, GWLP_USERDATA) == BUTTON_PRESSED) == pressed)
        return;
    SetWindowLongPtr(button, GWLP_USERDATA, pressed ? BUTTON_PRESSED : 0);
    InvalidateRect(GetParent(button), nullptr, FALSE);
}

bool InsideClient(HWND hwnd, LPARAM lParam)
{
    RECT rect;
    GetClientRect(hwnd, &rect);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetCapture(hwnd);
        SetPressed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (GetCapture() == hwnd)
            SetPressed(hwnd, InsideClient(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP: {
        if (GetCapture() != hwnd)
            return 0;
        ReleaseCapture();
        SetPressed(hwnd, false);
        // The parent may destroy the button when told: nothing of it is used after.
        if (InsideClient(hwnd, lParam))
            SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd) & 0xFFFF, BN_CLICKED),
                        reinterpret_cast<LPARAM>(hwnd));
        return 0;
    }
    case WM_CAPTURECHANGED:
        SetPressed(hwnd, false);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM && lParam != 0) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        SendMessage(item->hwndItem, OCM_DRAWITEM, wParam, lParam);
        return TRUE;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

void RegisterDialogClasses()
{
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterClass(WNDCLASS{0, DialogProc, nullptr, DIALOG_CLASS});
        RegisterClass(WNDCLASS{0, ButtonProc, nullptr, "Button"});
        RegisterClass(WNDCLASS{0, DefWindowProc, nullptr, "Static"});
    });
}

void DrawOwnerDrawnControls(HWND dialog, PaintTarget& picture)
{
    for (HWND child : GetChildWindows(dialog)) {
        if (!IsWindowVisible(child) || !IsOwnerDrawn(child))
            continue;
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(child));
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = GetWindowLongPtr(child, GWLP_USERDATA) == BUTTON_PRESSED ? ODS_SELECTED : 0;
        if ((GetWindowLong(child, GWL_STYLE) & WS_DISABLED) != 0)
            item.itemState |= ODS_DISABLED;
        item.hwndItem = child;
        item.hDC = &picture;
        GetWindowRect(child, &item.rcItem);
        SendMessage(dialog, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    }
}

} // namespace platform
