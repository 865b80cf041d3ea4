/*
 * Passes texts to and from SDL's clipboard, converting them on the way. Each call asks anew
 * whether SDL's video subsystem runs; without it the text stays in a mutex-guarded string, which
 * is not carried over to SDL when a display opens later.
 */
#include "platform/Clipboard.h"

#include <SDL.h>

#include <mutex>

#include "platform/TextEncoding.h"

namespace platform {
namespace {

std::mutex gClipboardMutex;
std::string gLocalText;  // UTF-8, used while no display is open

bool HasDisplay() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

bool SetClipboardText(std::string_view gbk) {
  const std::optional<std::string> utf8 = GbkToUtf8(gbk);
  if (!utf8) return false;
  if (HasDisplay()) return SDL_SetClipboardText(utf8->c_str()) == 0;
  std::lock_guard<std::mutex> lock(gClipboardMutex);
  gLocalText = *utf8;
  return true;
}

std::optional<std::string> GetClipboardText() {
  std::string utf8;
  if (HasDisplay()) {
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return std::nullopt;
    // SDL's buffer belongs to the caller, so it is copied before being freed.
    utf8 = text;
    SDL_free(text);
  } else {
    std::lock_guard<std::mutex> lock(gClipboardMutex);
    utf8 = gLocalText;
  }
  if (utf8.empty()) return std::nullopt;
  return Utf8ToGbk(utf8);
}

}  // namespace platform
