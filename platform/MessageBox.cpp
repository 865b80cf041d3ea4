/*
 * Passes each message box to the installed backend, or to the headless one when there is none. The
 * headless path works out its answer from the style bits alone, so it never waits for a user.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/TextEncoding.h"

namespace platform {

namespace {

std::mutex backendMutex;
MessageBoxBackend currentBackend;

std::vector<int> ButtonsOf(unsigned style) {
  switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      // MB_OK and unknown types both get a single OK button, so the list is never empty and
      // front() is valid below.
      return {IDOK};
  }
}

// Text that does not convert is printed as its raw bytes.
std::string Readable(const std::string& gbk) { return GbkToUtf8(gbk).value_or(gbk); }

}  // namespace

int DefaultMessageBoxAnswer(unsigned style) {
  std::vector<int> buttons = ButtonsOf(style);
  // MB_DEFBUTTON2 is 0x100, so the shift gives index 1: with MB_YESNO that is IDNO. MB_DEFBUTTON3
  // gives 2, past that pair, and falls back to IDYES.
  size_t index = (style & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

int HeadlessMessageBox(const MessageBoxRequest& request) {
  std::fprintf(stderr, "[message box] %s: %s\n", Readable(request.caption).c_str(), Readable(request.text).c_str());
  return DefaultMessageBoxAnswer(request.style);
}

int MessageBox(void* owner, std::string_view text, std::string_view caption, unsigned style) {
  MessageBoxBackend backend;
  {
    std::lock_guard<std::mutex> guard(backendMutex);
    backend = currentBackend;
  }
  // The backend runs unlocked: a modal box keeps the message loop running and
  // the code it runs may show another box.
  MessageBoxRequest request{owner, std::string(text), std::string(caption), style};
  return backend ? backend(request) : HeadlessMessageBox(request);
}

void SetMessageBoxBackend(MessageBoxBackend backend) {
  std::lock_guard<std::mutex> guard(backendMutex);
  currentBackend = std::move(backend);
}

}  // namespace platform
