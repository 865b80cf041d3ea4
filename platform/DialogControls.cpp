/*
 * Supplies the window procedures of dialogs and push buttons and the drawing of owner-drawn
 * buttons. A button captures the mouse while held and sends its parent WM_COMMAND when released
 * inside. DrawOwnerDrawnControls sends the dialog a WM_DRAWITEM for each visible owner-drawn
 * button, which DialogProc hands back to that button as OCM_DRAWITEM; ButtonProc leaves that
 * message to DefWindowProc. The pressed state lives in the button's user data, where the mouse
 * handling writes it and the drawing reads it.
 */
#include "platform/DialogControls.h"

#include "platform/InputState.h"
#include "platform/MessageBox.h"
#include "platform/WinMessages.h"
#include "platform/WindowApi.h"

#include <mutex>

namespace platform {
namespace {

constexpr LONG_PTR BUTTON_PRESSED = 1; // the button's GWLP_USERDATA

bool IsOwnerDrawn(HWND hwnd)
{
    // The style's type bits form one number, not separate flags, so they are masked out and
    // compared as a whole.
    return GetClassName(hwnd) == "Button" && (GetWindowLong(hwnd, GWL_STYLE) & BS_TYPEMASK) == BS_OWNERDRAW;
}

void SetPressed(HWND button, bool pressed)
{
    // An unchanged state causes no repaint, so this may be called on each mouse move.
    if ((GetWindowLongPtr(button, GWLP_USERDATA) == BUTTON_PRESSED) == pressed)
        return;
    SetWindowLongPtr(button, GWLP_USERDATA, pressed ? BUTTON_PRESSED : 0);
    // The parent is repainted, as it is the dialog that starts the drawing of its buttons.
    InvalidateRect(GetParent(button), nullptr, FALSE);
}

bool InsideClient(HWND hwnd, LPARAM lParam)
{
    RECT rect;
    GetClientRect(hwnd, &rect);
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // Right and bottom are outside: on a button 80 wide, x = 79 hits and x = 80 misses.
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // With the capture, moves and the release reach the button even when the mouse has left
        // it.
        SetCapture(hwnd);
        SetPressed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        // Dragging off the held button lets it up and dragging back presses it again. Without the
        // capture a move is mere hovering.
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
        // Another window may take the capture before the release; the button must not stay drawn
        // as pressed.
        SetPressed(hwnd, false);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The visible, enabled button of the dialog with the default push style, else null.
HWND DefaultButton(HWND dialog)
{
    for (HWND child : GetChildWindows(dialog)) {
        const LONG style = GetWindowLong(child, GWL_STYLE);
        if (GetClassName(child) == "Button" && (style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && IsWindowVisible(child) &&
            (style & WS_DISABLED) == 0)
            return child;
    }
    return nullptr;
}

// Enter clicks the default button; Escape asks the dialog to cancel (IDCANCEL),
// which, where its own procedure does not take it, closes the dialog as its
// close box does.
bool AnswerKey(HWND hwnd, WPARAM key)
{
    if (key == static_cast<WPARAM>(VK_RETURN)) {
        // Enter counts as answered even when no default button is found, so it does not go on to
        // DefWindowProc.
        if (const HWND button = DefaultButton(hwnd))
            SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button) & 0xFFFF, BN_CLICKED),
                        reinterpret_cast<LPARAM>(button));
        return true;
    }
    if (key == static_cast<WPARAM>(VK_ESCAPE)) {
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return true;
    }
    return false;
}

LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DRAWITEM:
        if (lParam == 0)
            break;
        // The item is passed on by pointer and is valid only during this call.
        SendMessage(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem, OCM_DRAWITEM, wParam, lParam);
        return TRUE;
    case WM_KEYDOWN:
        if (AnswerKey(hwnd, wParam))
            return 0;
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            // Escape arrives here by way of AnswerKey, as does a button whose id is IDCANCEL.
            SendMessage(hwnd, WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

void RegisterDialogClasses()
{
    static std::once_flag once;
    // Repeated calls, also from several threads, register the classes once.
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
        // Lives on the stack, which is enough because SendMessage returns after the item has been
        // handled.
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(child));
        item.itemAction = ODA_DRAWENTIRE;
        // Assigned before the disabled flag is added, so a button can report both states.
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
