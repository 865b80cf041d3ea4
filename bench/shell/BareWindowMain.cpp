// The floor of the client's start-up: a program that only opens an SDL2
// window as the client opens its main window (a borderless pop-up drawn by
// SDL's software renderer over the window's X11 image, with no GL context
// behind it), uploads one frame of the client's size through a streaming
// texture as the client does, shows it, writes the note the start-up
// benchmark waits for, and waits to be ended.
//
//   bare_window <run log> <width> <height>
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (width <= 0 || height <= 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("floor", 0, 0, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  SDL_Texture* texture =
      renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height)
               : nullptr;
  if (texture == nullptr) return 1;
  const std::vector<Uint32> frame(size_t(width) * size_t(height), 0xFF204020u);
  SDL_UpdateTexture(texture, nullptr, frame.data(), width * 4);
  SDL_ShowWindow(window);
  SDL_RenderCopy(renderer, texture, nullptr, nullptr);
  SDL_RenderPresent(renderer);
  if (FILE* log = std::fopen(argv[1], "w")) {
    std::fputs("first frame\r\n", log);
    std::fclose(log);
  }
  SDL_Event event;
  while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
  }
  return 0;
}
