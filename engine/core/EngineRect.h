#pragma once
// The engine's rectangle: four signed 32-bit words, used as a Win32 RECT.

#include <cstdint>

struct EngineRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  friend bool operator==(const EngineRect&, const EngineRect&) = default;
};

constexpr EngineRect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return EngineRect{left, top, right, bottom};
}
