/*
 * Hands the caret to SDL as a rectangle one unit wide, once SDL's video is initialised.
 */
#include "platform/TextInputArea.h"

#include <SDL.h>

namespace platform {

void SetTextInputArea(int left, int top, int height) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_Rect rect{left, top, 1, height};
  SDL_SetTextInputRect(&rect);
}

}  // namespace platform
