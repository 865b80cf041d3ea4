#pragma once
// Cursors with Win32 semantics: the standard shapes, cursors loaded from .cur
// files or made from pixels, the current cursor, the show-cursor counter (the
// cursor shows while it is 0 or more), the mouse position and the cursor clip.
// The display backend shows the current cursor over its windows and confines
// the mouse to the clip.

#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;
constexpr int IDC_APPSTARTING = 32650;

// What a cursor looks like: a standard shape (systemId != 0) or an image.
struct CursorShape {
    int systemId = 0;
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<std::uint32_t> pixels; // BGRA words, width × height, top row first
};

// Cursor files larger than this are refused unread (a 256 x 256 cursor of
// 32-bit pixels takes about 260 KB).
constexpr std::size_t kMaxCursorFileBytes = 1u << 20;

// The program's own resources, as the instance argument of LoadCursor. Its
// cursors are shipped as files "cursors/<number>.cur" in the program folder.
const void* ProgramInstance();

// With a null instance a standard cursor; with ProgramInstance() the
// program's cursor of that resource number. Null for an unknown id or a
// missing or damaged file. The same id always answers the same handle.
HCURSOR LoadCursor(const void* instance, int cursorId);
// A cursor from a .cur file (the first image of the file: 1, 4, 8, 24 or
// 32 bits a pixel with its mask); null when the file is missing, damaged or
// too large. The path is the program's GBK text with '\' or '/'
// separators, converted for the disk like every file name of the program.
HCURSOR LoadCursorFromFile(const std::string& path);
HCURSOR LoadCursorFromBytes(const std::uint8_t* data, std::size_t size);
HCURSOR CreateCursorFromPixels(int hotX, int hotY, int width, int height, const std::uint32_t* bgra);
BOOL DestroyCursor(HCURSOR cursor);
std::shared_ptr<const CursorShape> GetCursorShape(HCURSOR cursor);

// Answers the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Adds 1 (show) or subtracts 1 and answers the new count; starts at 0.
int ShowCursor(BOOL show);
// The mouse point in screen coordinates, as the display backend knows it.
BOOL GetCursorPos(POINT* point);

// Confines the cursor to a rectangle in screen coordinates, cut to the
// screen (an edge outside it moves onto it; the rectangle never turns
// inside out). Null, or a rectangle that covers the whole screen, releases
// the cursor. FALSE, changing nothing, for a
// rectangle whose right or bottom lies before its left or top.
BOOL ClipCursor(const RECT* rect);
// The clip in force, or the whole screen while the cursor is free.
BOOL GetClipCursor(RECT* rect);

} // namespace platform
