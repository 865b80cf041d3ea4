/*
 * Holds one capture, focus and active window for the whole process and a state byte for each key,
 * all in atomics. SetKeyDown changes the live key table; TakeKeyboardSnapshot copies it, and
 * SetMessageKeyState hands such a copy to one thread, whose GetKeyState then reads it instead of
 * the live table. Capture and focus are swapped before the windows are told, so a handler that
 * asks already gets the new state.
 */
#include "platform/InputState.h"

#include "platform/WinMessages.h"
#include "platform/WindowApi.h"

#include <array>
#include <atomic>

namespace platform {
namespace {

constexpr std::uint8_t KEY_DOWN = 0x80;
constexpr std::uint8_t KEY_TOGGLED = 0x01;

std::atomic<HWND> capture{nullptr};
std::atomic<HWND> focus{nullptr};
std::atomic<HWND> active{nullptr};
std::array<std::atomic<std::uint8_t>, 256> keys{};
// The keyboard of the input message this thread took last, if any.
thread_local bool messageKeysTaken = false;
thread_local detail::KeyboardSnapshot messageKeys{};

bool ValidKey(int virtualKey) { return virtualKey >= 0 && virtualKey < 256; }

} // namespace

HWND SetCapture(HWND hwnd)
{
    // A handle that is not a window changes nothing and answers the present holder; null passes
    // through and clears the capture.
    if (hwnd != nullptr && !IsWindow(hwnd))
        return capture.load();
    HWND previous = capture.exchange(hwnd);
    if (previous != nullptr && previous != hwnd)
        SendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

BOOL ReleaseCapture()
{
    HWND previous = capture.exchange(nullptr);
    if (previous != nullptr)
        SendMessage(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return capture.load(); }

HWND SetFocus(HWND hwnd)
{
    if (hwnd != nullptr && !IsWindow(hwnd))
        return nullptr;
    HWND previous = focus.exchange(hwnd);
    // Setting the focus where it already is sends neither message.
    if (previous == hwnd)
        return previous;
    if (previous != nullptr)
        SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (hwnd != nullptr)
        SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() { return focus.load(); }

HWND GetActiveWindow() { return active.load(); }

short GetKeyState(int virtualKey)
{
    if (!ValidKey(virtualKey))
        return 0;
    const std::uint8_t state = messageKeysTaken ? messageKeys[virtualKey] : keys[virtualKey].load();
    // A byte of 0x81 (down and toggled) becomes 0x8001, which is negative as a short.
    return static_cast<short>(((state & KEY_DOWN) != 0 ? 0x8000 : 0) | ((state & KEY_TOGGLED) != 0 ? 1 : 0));
}

short GetAsyncKeyState(int virtualKey)
{
    return static_cast<short>(ValidKey(virtualKey) && (keys[virtualKey].load() & KEY_DOWN) != 0 ? 0x8000 : 0);
}

namespace detail {

KeyboardSnapshot TakeKeyboardSnapshot()
{
    KeyboardSnapshot snapshot;
    for (std::size_t i = 0; i < snapshot.size(); ++i)
        snapshot[i] = keys[i].load();
    return snapshot;
}

void SetMessageKeyState(const KeyboardSnapshot& snapshot)
{
    messageKeys = snapshot;
    // Nothing sets this back, so from here on the thread's GetKeyState answers from its latest
    // copy.
    messageKeysTaken = true;
}

bool IsInputMessage(UINT message)
{
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

void SetKeyDown(int virtualKey, bool down)
{
    if (!ValidKey(virtualKey))
        return;
    std::uint8_t state = keys[virtualKey].load();
    // Only a change from up to down flips the toggle, so auto-repeat leaves it alone: from 0x00,
    // press gives 0x81, release 0x01, the next press 0x80, release 0x00.
    if (down && (state & KEY_DOWN) == 0)
        state ^= KEY_TOGGLED;
    state = down ? (state | KEY_DOWN) : (state & ~KEY_DOWN);
    keys[virtualKey].store(state);
}

bool IsKeyDown(int virtualKey) { return ValidKey(virtualKey) && (keys[virtualKey].load() & KEY_DOWN) != 0; }

void SetActiveWindow(HWND hwnd) { active.store(hwnd); }

void ForgetInputWindow(HWND hwnd)
{
    // A failed exchange overwrites expected with the handle it found, so it is set again before
    // each one. No message is sent to the window.
    HWND expected = hwnd;
    capture.compare_exchange_strong(expected, nullptr);
    expected = hwnd;
    focus.compare_exchange_strong(expected, nullptr);
    expected = hwnd;
    active.compare_exchange_strong(expected, nullptr);
}

void ResetKeyState()
{
    // The toggle bit stays, so caps lock outlives the reset.
    for (auto& key : keys)
        key.store(key.load() & KEY_TOGGLED);
    for (auto& key : messageKeys)
        key &= KEY_TOGGLED;
}

} // namespace detail

} // namespace platform
