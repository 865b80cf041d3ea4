/*
 * Makes the image buttons and panel bodies of the activities. MakeTableButton registers a button
 * with its creator before dressing it, and MakeActivityButton builds on that and links the result
 * to a parent, so a refused registration comes back as null from both.
 */
#include "activities/ActivityButtons.h"

#include "engine/controls/CImageButton.h"
#include "panels/dialogs/SkinPieces.h"
#include "panels/boards/TableBoardParts.h"

namespace activities {

CImageButton* MakeTableButton(CEngineActor& creator, const char* image, const EngineEvent& click, double z,
                              bool handCursor) {
  auto* button = new CImageButton;
  creator.AddObject(button);
  // Until registration succeeds the button still belongs to this function, so a refused one is
  // deleted here before any set-up.
  if (!button->IsRegistered()) {
    delete button;
    return nullptr;
  }
  const ImagePlacement placement = panels::SkinImage(creator, image);
  button->Create(&placement, &click, 0, 0);
  button->SetHandCursor(handCursor);
  button->SetSound(BUTTON_SOUND_ENTER, "SndTouchButton");
  button->SetSound(BUTTON_SOUND_PRESS, "SndHitButton");
  button->SetZ(z);
  return button;
}

CImageButton* MakeActivityButton(CEngineActor& creator, CEngineObject& parent, const char* image,
                                 const EngineEvent& click, double z, bool handCursor) {
  CImageButton* button = MakeTableButton(creator, image, click, z, handCursor);
  if (button != nullptr) parent.AddChild(button, CHILD_LINK_FOLLOW_ALL);
  return button;
}

CEngineImage* MakeActivityBody(CEngineBlock& panel, const char* image) {
  return panels::MakeBoardBackground(panel, image);
}

}  // namespace activities
