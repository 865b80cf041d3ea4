#pragma once
// One laid-out piece of rich text (a character, a line feed or an embedded
// object) and the text format that new character runs are made in.

#include <cstdint>

constexpr uint32_t RUN_FLAG_SINGLE_BYTE = 0x1;
constexpr uint32_t RUN_FLAG_DOUBLE_BYTE = 0x2;
constexpr uint32_t RUN_FLAG_OBJECT = 0x8;
constexpr uint32_t RUN_FLAG_ITALIC = 0x10;
constexpr uint32_t RUN_FLAG_UNDERLINE = 0x20;
constexpr uint32_t RUN_FLAG_BOLD = 0x80;
constexpr uint32_t RUN_FLAG_BUTTON = 0x200;
constexpr uint32_t RUN_FLAG_LINK_START = 0x400;
constexpr uint32_t RUN_FLAG_LINK_END = 0x800;
constexpr uint32_t RUN_FLAG_LINE_BREAK = 0x1000;
constexpr uint32_t RUN_FLAG_LINK = 0x2000;
constexpr uint32_t RUN_FLAG_HIDDEN = 0x8000;

struct TextRun {
  int32_t x;
  int32_t y;  // all runs of a line share their bottom edge
  uint16_t width;
  uint16_t height;
  int32_t lineTop;
  int32_t advance;  // extra room after the run
  uint32_t flags;
  union {
    char text[4];  // one or two bytes, NUL-padded
    uint32_t objectId;
  };
  uint32_t colour;
  const char* face;  // a face table entry, or null
  TextRun* next;

  int32_t Right() const { return x + width + advance; }
  int32_t Bottom() const { return y + height; }
  bool IsHidden() const { return (flags & RUN_FLAG_HIDDEN) != 0; }
  bool IsObject() const { return (flags & RUN_FLAG_OBJECT) != 0; }
};

constexpr int32_t FACE_NAME_SIZE = 32;

struct RichTextFormat {
  int32_t fontSize = 0;
  char faceName[FACE_NAME_SIZE] = {};
  uint32_t colour = 0x010101;
  uint32_t style = 0;
};
