/*
 * Shows the system's text for errno in a message box and forwards flash requests to an installed
 * callback. The callback sits behind a mutex, so one thread may replace it while another asks for
 * a flash.
 */
#include "engine/core/EngineSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/MessageBox.h"
#include "platform/TextEncoding.h"

namespace {

std::mutex flasherMutex;
std::function<void()> mainWindowFlasher;

}  // namespace

void ShowLastErrorBox(std::string_view operation) {
  // Saved first, since the calls below may change errno.
  int error = errno;
  char buffer[256];
  // GNU strerror_r answers the text, which may or may not be in buffer.
  std::string system = strerror_r(error, buffer, sizeof buffer);
  system = platform::Utf8ToGbk(system).value_or(system);
  char text[400];
  std::snprintf(text, sizeof text, "%s 由于以下错误而失败: %s", std::string(operation).c_str(), system.c_str());
  platform::MessageBox(nullptr, text, "错误", platform::MB_OK | platform::MB_ICONSTOP);
}

void FlashMainWindow() {
  std::function<void()> flasher;
  {
    // Copied under the lock but run outside it, so a flasher may install another without
    // deadlocking.
    std::lock_guard<std::mutex> guard(flasherMutex);
    flasher = mainWindowFlasher;
  }
  if (flasher) flasher();
}

void SetMainWindowFlasher(std::function<void()> flasher) {
  std::lock_guard<std::mutex> guard(flasherMutex);
  mainWindowFlasher = std::move(flasher);
}
