#pragma once
// The geometry of an engine object as one record: an axis-aligned box of f64
// size around an f64 centre, turned by an angle, with depth, opacity, flags,
// layer and clip rectangle. Copied whole into the object module's records and
// into every draw item.

#include <cstdint>

#include "engine/core/EngineRect.h"

// Object flags (ObjectGeometry::flags). The drawing flags travel with the
// geometry to the blitter.
constexpr uint32_t OBJECT_FLAG_INPUT = 0x1;           // takes part in input hit testing
constexpr uint32_t OBJECT_FLAG_CLIP = 0x2;            // the clip rectangle is in force
constexpr uint32_t OBJECT_FLAG_PIXEL_HIT = 0x4;       // only non-transparent pixels are hit
constexpr uint32_t OBJECT_FLAG_ON_OPAQUE = 0x8;       // alpha images drawn only onto opaque pixels
constexpr uint32_t OBJECT_FLAG_SMOOTH_ROTATE = 0x20;  // turned images sampled bilinearly
constexpr uint32_t OBJECT_FLAG_TOPMOST = 0x40;        // in a layer above the scene; later children follow
constexpr uint32_t OBJECT_FLAG_PASS_THROUGH = 0x80;   // skipped by the module's hit test
constexpr uint32_t OBJECT_FLAG_FOCUSABLE = 0x100;
constexpr uint32_t OBJECT_FLAG_FOCUSED = 0x200;
constexpr uint32_t OBJECT_FLAG_CLIP_FOLLOWS = 0x400;    // Move moves the clip rectangle too
constexpr uint32_t OBJECT_FLAG_INVERT = 0x800;          // a keyed image inverts what lies under it
constexpr uint32_t OBJECT_FLAG_HIDDEN = 0x1000;         // neither drawn nor hit
constexpr uint32_t OBJECT_FLAG_SMOOTH_SCALE = 0x4000;   // scaled 32-bit images resampled bilinearly
constexpr uint32_t OBJECT_FLAG_DRAG_CONFINED = 0x8000;  // cursor kept in the clip rectangle while dragging

constexpr uint32_t DRAW_ORDER_MAX = 1000000;
constexpr uint32_t DRAW_ORDER_TOPMOST = 1000100;
// Dialogs and pop-ups the player opens: above every board, topmost or not.
constexpr uint32_t DRAW_ORDER_DIALOG = DRAW_ORDER_TOPMOST + 100;
// An area lying over another (the side panel over a narrow table): above
// every board of the area below it, under the dialogs.
constexpr uint32_t DRAW_ORDER_OVERLYING_AREA = DRAW_ORDER_TOPMOST + 50;
constexpr double Z_MAX = 999989.0;

struct ObjectGeometry {
  double x = -100000.0;  // centre, scene pixels; far outside any viewport at first
  double y = -100000.0;
  double z = 0.0;      // depth inside a draw order: larger is drawn later
  double angle = 0.0;  // degrees, counter-clockwise on the screen
  double alpha = 1.0;  // opacity, not clamped
  double width = 0.0;
  double height = 0.0;
  uint32_t flags = 0;
  uint32_t drawOrder = 0;  // layer, drawn in ascending (drawOrder, z)
  int32_t shown = 0;       // 1 after Show, 0 after Hide
  EngineRect clip;         // in force while OBJECT_FLAG_CLIP is set
};
