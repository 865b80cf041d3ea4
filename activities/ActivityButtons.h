#pragma once
// The parts of the activities' panels: image buttons made through a creator,
// sending a click event, with the hover and press sounds of the table's
// buttons, hung on a parent so they move, show and hide with it; and the
// panels' bodies.

#include <cstdint>

#include "engine/core/EngineEvent.h"

class CEngineActor;
class CEngineBlock;
class CEngineImage;
class CEngineObject;
class CImageButton;

namespace activities {

// The depth of the table's own buttons.
constexpr double TABLE_BUTTON_Z = 10000;

// A button of the table itself, placed by its maker and hung on nothing;
// null when it cannot be registered.
CImageButton* MakeTableButton(CEngineActor& creator, const char* image, const EngineEvent& click, double z,
                              bool handCursor);

// Null when the button cannot be registered.
CImageButton* MakeActivityButton(CEngineActor& creator, CEngineObject& parent, const char* image,
                                 const EngineEvent& click, double z, bool handCursor);

// The panel's background as its draggable, topmost body; null when the skin
// lacks the image.
CEngineImage* MakeActivityBody(CEngineBlock& panel, const char* image);

// The close button's image of the activities' panels.
constexpr const char* PANEL_CLOSE_IMAGE = "系统信息框_关闭";

}  // namespace activities
