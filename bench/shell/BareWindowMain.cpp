// The floor of the client's start-up: a program that does only what any
// window of the client's kind must. It opens an SDL2 window as the client
// opens its main window (a borderless pop-up with neither a renderer nor a
// GL context behind it), loads the fonts the client draws its texts with
// (fontconfig's face of the monospaced family for Chinese, opened by
// FreeType, a line of glyphs drawn), sends one frame of the client's size as
// the client presents it (straight into the window's X11 image, waiting for
// no answer; the frame in huge pages, made present in one call, as the
// client's frame buffers are), writes the note the start-up benchmark waits for, and waits to
// be ended.
//
//   bare_window <run log> <width> <height>
#include <SDL.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/core/HugePageAllocator.h"
#include "platform/sdl/SdlNativeWindow.h"

namespace {

// A line of the client's texts: Chinese and Latin glyphs at its usual size.
constexpr char32_t kLine[] = U"欢迎进入游戏大厅 Start-up 0123456789";
constexpr FT_UInt kPixelSize = 12;

// The face the client's text source picks for its named faces, with a line
// drawn; false when there is none.
bool LoadTheClientsFont(FT_Library library) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("monospace"));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  FcChar8* file = nullptr;
  int index = 0;
  FT_Face face = nullptr;
  const bool opened = match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                      FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultTypeMismatch &&
                      FT_New_Face(library, reinterpret_cast<const char*>(file), index, &face) == 0;
  if (match != nullptr) FcPatternDestroy(match);
  if (!opened || FT_Set_Pixel_Sizes(face, 0, kPixelSize) != 0) return false;
  for (const char32_t* c = kLine; *c != 0; ++c) {
    const FT_UInt glyph = FT_Get_Char_Index(face, *c);
    if (glyph != 0 && FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  FT_Library library = nullptr;
  if (width <= 0 || height <= 0 || !FcInit() || FT_Init_FreeType(&library) != 0 || !LoadTheClientsFont(library)) {
    return 1;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("floor", 0, 0, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
  if (window == nullptr || !platform::X11TakesArgbWords(window)) return 1;
  std::vector<Uint32, HugePageAllocator<Uint32>> frame(size_t(width) * size_t(height));
  huge_pages::MakePresent(frame.data(), frame.size() * sizeof(Uint32));
  std::fill(frame.begin(), frame.end(), 0xFF204020u);
  SDL_ShowWindow(window);
  const SDL_Rect whole{0, 0, width, height};
  platform::X11PutArgbRects(window, frame.data(), width, height, width, {&whole, 1});
  if (FILE* log = std::fopen(argv[1], "w")) {
    std::fputs("first frame\r\n", log);
    std::fclose(log);
  }
  SDL_Event event;
  while (SDL_WaitEvent(&event) && event.type != SDL_QUIT) {
  }
  return 0;
}
