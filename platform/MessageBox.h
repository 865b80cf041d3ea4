#pragma once
// The message box, Win32-shaped: the same style bits and answer ids. What
// shows it is a replaceable backend: the window layer installs its real one;
// the default headless backend writes the text to stderr and answers the
// box's default button at once.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Buttons (low four bits of the style).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_TYPEMASK = 0xF;
// Icons.
constexpr unsigned MB_ICONSTOP = 0x10;
constexpr unsigned MB_ICONERROR = MB_ICONSTOP;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;
// Default button.
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
  void* owner = nullptr;  // owning window, null for none
  std::string text;       // GBK
  std::string caption;    // GBK; empty = the default caption
  unsigned style = MB_OK;
};

using MessageBoxBackend = std::function<int(const MessageBoxRequest&)>;

// Shows the box through the current backend and returns the answer id.
int MessageBox(void* owner, std::string_view text, std::string_view caption, unsigned style);

// Installs a backend; an empty function restores the headless one.
void SetMessageBoxBackend(MessageBoxBackend backend);

// The id of the style's default button (MB_DEFBUTTONn of its buttons; the
// first button when the style names one it does not have).
int DefaultMessageBoxAnswer(unsigned style);

// The headless backend: the caption and text on stderr (UTF-8), then the
// default answer.
int HeadlessMessageBox(const MessageBoxRequest& request);

}  // namespace platform
