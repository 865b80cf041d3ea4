/*
 * Builds the frame, title, content surface and buttons that the safe box's dialogs have in common.
 * The helpers keep no state of their own and work on the dialog passed in. CreateDialogFrame comes
 * first, since the content surface is measured from the frame; the buttons then go onto that
 * surface and send their clicks to the dialog as events.
 */
#include "panels/safebox/SafeBoxDialogs.h"

#include <utility>

#include "engine/controls/CFramedPanel.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/DialogKeys.h"
#include "engine/scene/CEngineSprite.h"

namespace panels {

namespace {
constexpr uint32_t kButtonChildFlags = 4;
constexpr int32_t kCloseInset = 7;
constexpr int32_t kDialogContentMargin = 15, kDialogButtonGap = 12;
constexpr uint32_t kDialogCaptionColour = 0x2E23;
}  // namespace

void CreateDialogFrame(CFramedPanel& dialog, int32_t width, int32_t height, const char* title) {
  ImagePlacement frame, centre;
  dialog.GetImage(&frame, DIALOG_FRAME_TEMPLATE, 0);
  dialog.GetImage(&centre, DIALOG_FRAME_TEMPLATE, 1);
  dialog.CreateWithParts(&frame, &centre, width, height);
  dialog.SetTitle(title);
}

void DrawDialogTitle(CEngineSprite* titleSurface, const std::string& title) {
  if (titleSurface == nullptr) return;
  titleSurface->Clear();
  titleSurface->SetFont(12, 400, "宋体");
  titleSurface->DrawText(5, 6, title.c_str());
  titleSurface->Invalidate();
}

void HideDialog(CFramedPanel& dialog) {
  dialog.Hide();
  dialog.Invalidate();
}

void RaiseDialog(CFramedPanel& dialog, double depth) {
  dialog.RaiseToDialogLayer();
  dialog.SetZ(depth);
}

// The click event takes the dialog's id at this moment, so the dialog must have its final id
// before any button is made. The depth is likewise computed once, just above the dialog's current
// one.
CImageButton* MakeDialogButton(CFramedPanel& dialog, CEngineSprite& surface, const char* image, uint32_t eventId,
                               uintptr_t param1) {
  auto* button = new CImageButton;
  dialog.AddObject(button);
  ImagePlacement placement;
  dialog.GetImage(&placement, image, 0);
  const EngineEvent click{dialog.GetId(), eventId, param1, 0};
  button->Create(&placement, &click, 0, kButtonChildFlags);
  button->SetSound(BUTTON_SOUND_ENTER, "SndTouchButton");
  button->SetSound(BUTTON_SOUND_PRESS, "SndHitButton");
  button->SetZ(dialog.GetZ() + DIALOG_PART_Z);
  surface.AddChild(button, CHILD_LINK_FOLLOW_ALL);
  return button;
}

CImageButton* MakeDialogCloseButton(CFramedPanel& dialog, CEngineSprite& surface, uint32_t eventId) {
  CImageButton* close = MakeDialogButton(dialog, surface, DIALOG_CLOSE_IMAGE, eventId, 0);
  // Positions are centres, hence the half sizes. A 20 by 20 button in a dialog with right edge 366
  // and top 0 is centred at (349, 11), leaving 7 pixels at the right and 1 at the top.
  close->SetPosition(dialog.GetRight() - kCloseInset - close->GetWidth() / 2, dialog.GetTop() + close->GetHeight() / 2 + 1);
  close->Invalidate();
  DialogKeys::AnswerWith(dialog, nullptr, close);
  return close;
}

// Returns null when the dialog has no frame surface, so callers must check. A content rectangle
// from 10 to 190 gives a surface 150 wide centred at 100, which spans 25 to 175.
CEngineSprite* BuildDialogContent(CFramedPanel& dialog) {
  CEngineSprite* frame = dialog.GetFrameSurface();
  if (frame == nullptr) return nullptr;
  const EngineRect r = dialog.GetContentRect();
  CEngineSprite* surface =
      dialog.CreateSprite(r.right - r.left - 2 * kDialogContentMargin, r.bottom - r.top - 2 * kDialogContentMargin, 0xFF00FF);
  surface->SetTopmost();
  surface->SetTextColour(0, 1.0);
  dialog.SetContent(surface);
  surface->SetPosition(frame->GetLeft() + (r.left + r.right) / 2, frame->GetTop() + (r.top + r.bottom) / 2);
  return surface;
}

void MakeOkCancelButtons(CFramedPanel& dialog, CEngineSprite& surface, uint32_t okEvent, uint32_t cancelEvent,
                         double y) {
  const std::pair<const char*, uint32_t> buttons[] = {{"确定", okEvent}, {"取消", cancelEvent}};
  CImageButton* made[2] = {};
  for (int side = 0; side < 2; ++side) {
    CImageButton* button = MakeDialogButton(dialog, surface, DIALOG_BUTTON_IMAGE, buttons[side].second, 0);
    // The gap counts from the middle to each button's inner edge, so the buttons stand 24 pixels
    // apart: at width 60 their centres lie 42 to either side.
    const double offset = kDialogButtonGap + button->GetWidth() / 2;
    button->SetPosition(surface.GetX() + (side == 0 ? -offset : offset), y);
    button->SetCaptionText(buttons[side].first, kDialogCaptionColour, 12);
    button->Invalidate();
    made[side] = button;
  }
  MakeDialogCloseButton(dialog, surface, cancelEvent);
  // Must follow MakeDialogCloseButton, which makes its own AnswerWith call for this dialog with no
  // first button. In the other order that call would come last instead of this pair.
  DialogKeys::AnswerWith(dialog, made[0], made[1]);
}

}  // namespace panels
