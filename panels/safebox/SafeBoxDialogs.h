#pragma once
// What the safe box's framed dialogs share: the frame template, the title
// drawn small at the top left, and their captioned buttons.

#include <cstdint>
#include <string>

class CEngineActor;
class CEngineSprite;
class CFramedPanel;
class CImageButton;

namespace panels {

constexpr const char* DIALOG_FRAME_TEMPLATE = "系统信息框模板";
// The face of the safe box's own texts.
constexpr const char* SAFE_BOX_FONT_FACE = "宋体";
constexpr const char* DIALOG_CLOSE_IMAGE = "系统信息框_关闭";
constexpr const char* DIALOG_BUTTON_IMAGE = "系统通知框_按钮";
constexpr double DIALOG_PART_Z = 0.02;

// Frames 0 and 1 of the template; the title set.
void CreateDialogFrame(CFramedPanel& dialog, int32_t width, int32_t height, const char* title);
// The title at (5, 6) of the title surface, after clearing it.
void DrawDialogTitle(CEngineSprite* titleSurface, const std::string& title);
// Hidden and redrawn.
void HideDialog(CFramedPanel& dialog);
// A dialog made, put above every board in the dialogs' layer, at its depth
// among the dialogs: given once its parts exist, so that they all take it.
void RaiseDialog(CFramedPanel& dialog, double depth);
// An image button of the dialog with the two button sounds, its click sent to
// the dialog, a child of the surface; not yet placed.
CImageButton* MakeDialogButton(CFramedPanel& dialog, CEngineSprite& surface, const char* image, uint32_t eventId,
                               uintptr_t param1);
// The title bar's close button at the dialog's top right.
CImageButton* MakeDialogCloseButton(CFramedPanel& dialog, CEngineSprite& surface, uint32_t eventId);
// The content surface: 15-pixel margins inside the content rectangle, black text.
CEngineSprite* BuildDialogContent(CFramedPanel& dialog);
// "确定" and "取消" either side of the surface's centre at y, and the title
// bar's close button with the cancel event.
void MakeOkCancelButtons(CFramedPanel& dialog, CEngineSprite& surface, uint32_t okEvent, uint32_t cancelEvent,
                         double y);

}  // namespace panels
