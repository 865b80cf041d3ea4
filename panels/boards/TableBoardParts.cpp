/*
 * Builds the common parts of skinned boards on a block: MakeBoardBackground makes the body, and
 * the other makers hang text, check boxes and buttons on it. The background therefore comes first,
 * and its depth is the base for the depths of the parts. The makers return null when a part cannot
 * be created, so callers have to test the result.
 */
#include "panels/boards/TableBoardParts.h"

#include "engine/controls/CCheckBox.h"
#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/dialogs/SkinPieces.h"

namespace panels {

CEngineImage* MakeBoardBackground(CEngineBlock& board, const char* image) {
  const ImagePlacement placement = SkinImage(board, image);
  if (placement.image == nullptr) return nullptr;
  CEngineImage* background = board.CreateImage(&placement);
  if (background == nullptr) return nullptr;
  background->SetTopmost();
  background->SetDraggable(true);
  board.SetBody(background, CHILD_LINK_FOLLOW_ALL);
  return background;
}

int32_t BoardLineHeight(CEngineBlock& board) { return SkinImage(board, CHECK_BOX_IMAGE).height; }

CEngineSprite* MakeBoardText(CEngineBlock& board, CEngineImage& background, int32_t width, int32_t height,
                             double cx, double cy, const char* text, int32_t tx, int32_t ty, uint32_t pressEvent) {
  CEngineSprite* sprite = board.CreateSprite(width, height, SPRITE_DEFAULT_COLOUR_KEY);
  if (sprite == nullptr) return nullptr;
  // Font and colour are set before the text is drawn, as they apply to drawing that follows.
  sprite->SetFont(12, 400, "宋体");
  sprite->SetTextColour(0, 1.0);
  sprite->Clear();
  sprite->DrawText(tx, ty, text);
  sprite->SetZ(background.GetZ() + BOARD_PART_Z);
  sprite->SetPosition(cx, cy);
  // Without a press event the text is left without input and binding, a plain caption.
  if (pressEvent != 0) {
    sprite->SetInputEnabled(true);
    sprite->BindEventTo(EVENT_MOUSE_DOWN, board.GetId(), pressEvent, 0, 0);
  }
  sprite->Invalidate();
  background.AddChild(sprite, CHILD_LINK_FOLLOW_ALL);
  return sprite;
}

CCheckBox* MakeBoardCheckBox(CEngineBlock& board, CEngineImage& background, int32_t state, double cx, double cy) {
  auto* box = new CCheckBox;
  board.AddObject(box);
  // A box the board did not register has no other owner, so it is deleted here; once registered it
  // must not be.
  if (!box->IsRegistered()) {
    delete box;
    return nullptr;
  }
  const ImagePlacement image = SkinImage(board, CHECK_BOX_IMAGE);
  box->Create(&image, state);
  box->SetZ(background.GetZ() + BOARD_PART_Z);
  box->SetPosition(cx, cy);
  box->Invalidate();
  background.AddChild(box, CHILD_LINK_FOLLOW_ALL);
  return box;
}

CImageButton* MakeBoardButton(CEngineBlock& board, CEngineImage& background, const char* image, uint32_t eventId) {
  auto* button = new CImageButton;
  board.AddObject(button);
  // The same ownership rule as for the check box: only an unregistered button is deleted.
  if (!button->IsRegistered()) {
    delete button;
    return nullptr;
  }
  const ImagePlacement placement = SkinImage(board, image);
  const EngineEvent click{board.GetId(), eventId, 0, 0};
  button->Create(&placement, &click, 0, 0);
  button->SetSound(BUTTON_SOUND_ENTER, "SndTouchButton");
  button->SetSound(BUTTON_SOUND_PRESS, "SndHitButton");
  button->SetZ(background.GetZ() + BOARD_BUTTON_Z);
  background.AddChild(button, CHILD_LINK_FOLLOW_ALL);
  return button;
}

// Any state other than 0 counts as checked and becomes 0; 0 becomes 1.
void ToggleCheckBox(CCheckBox& box) { box.SetState(box.GetState() != 0 ? 0 : 1); }

}  // namespace panels
