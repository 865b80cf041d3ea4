#pragma once
// The parts of the table's skinned boards (game settings, automatic refill):
// a draggable background image as the block's body and, hung on it so they
// move, show and hide with it, text lines, check boxes and the box buttons.

#include <cstdint>

#include "engine/core/EngineEvent.h"

class CCheckBox;
class CEngineBlock;
class CEngineImage;
class CEngineSprite;
class CImageButton;

namespace panels {

constexpr uint32_t EVENT_BOX_OK = 19840378;
constexpr uint32_t EVENT_BOX_CANCEL = 19840379;
constexpr const char* CHECK_BOX_IMAGE = "复选框";
constexpr const char* BOX_OK_IMAGE = "系统信息框_确定";
constexpr const char* BOX_CANCEL_IMAGE = "系统信息框_取消";
constexpr const char* BOX_CLOSE_IMAGE = "系统信息框_关闭";
// Parts stand this far above the background; buttons a little higher.
constexpr double BOARD_PART_Z = 0.01;
constexpr double BOARD_BUTTON_Z = 0.1;
// The depth a shown board takes.
constexpr double BOARD_DEPTH = 80000;

// The background image, topmost and draggable, as the block's body; null
// when the skin lacks it.
CEngineImage* MakeBoardBackground(CEngineBlock& board, const char* image);
// The height of the check box image, the boards' line height (0 without it).
int32_t BoardLineHeight(CEngineBlock& board);
// A text sprite width x height centred at (cx, cy) with text at (tx, ty);
// with a press event it takes the mouse and sends {board, pressEvent}.
CEngineSprite* MakeBoardText(CEngineBlock& board, CEngineImage& background, int32_t width, int32_t height,
                             double cx, double cy, const char* text, int32_t tx, int32_t ty, uint32_t pressEvent);
CCheckBox* MakeBoardCheckBox(CEngineBlock& board, CEngineImage& background, int32_t state, double cx, double cy);
// A button sending {board, eventId} with the buttons' sounds; the caller places it.
CImageButton* MakeBoardButton(CEngineBlock& board, CEngineImage& background, const char* image, uint32_t eventId);
void ToggleCheckBox(CCheckBox& box);

}  // namespace panels
