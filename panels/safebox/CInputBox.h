#pragma once
// The numeric entry field of the dialogs: CInputEdit takes typed characters
// only from the digit keys (the key decides, not the character), may show its
// text in bold and keeps a byte limit; CInputBox frames one on the skin image
// "InputBoxBkg" stretched in nine pieces to any size. The owner reads the
// text when its own buttons are pressed.

#include <cstdint>

#include "engine/controls/CEditBox.h"
#include "engine/core/ImagePlacement.h"
#include "engine/scene/CEngineBlock.h"

class CEngineSprite;

namespace panels {

constexpr uint32_t INPUT_FLAG_KEYBOARD = 0x1;  // typed digits and editing keys are taken
constexpr uint32_t INPUT_FLAG_BOLD = 0x2;      // appended text is bold
constexpr uint32_t INPUT_FLAG_DEFAULT = 0x7;
constexpr const char* INPUT_BOX_SKIN = "InputBoxBkg";
constexpr uint32_t INPUT_EDIT_FLAGS = 0x42000;  // single line with history
constexpr int32_t INPUT_EDIT_INSET = 4;         // the edit is this much smaller than its box
constexpr uint32_t INPUT_EDIT_BACKGROUND = 0xDCF0E6;
constexpr uint32_t INPUT_BOX_CHILD_LINK = 0x1980A2;
constexpr uint32_t INPUT_NO_COLOUR = 0xFF00FF;

// Whether a virtual-key code is one of the digit keys or the keypad's digits.
bool IsDigitKey(uint32_t virtualKey);

class CInputEdit : public CEditBox {
 public:
  int32_t HandleEvent(EngineEvent* ev) override;
  void AppendText(const char* text) override;
  void OnChar(const InputState* state) override;
  void OnKey(const InputState* state) override;
  // Takes the focus where it is: unlike the base it does not come to the front.
  void TakeFocus() override;

  void SetInputFlags(uint32_t flags) { inputFlags_ = flags; }
  uint32_t GetInputFlags() const { return inputFlags_; }

 protected:
  // A typed digit, appended like any text of the owner's.
  void AppendTypedCharacter(const InputState* state);

 private:
  uint32_t inputFlags_ = INPUT_FLAG_DEFAULT;
};

// Gives `box` a shown body of the image's size and a background on it drawn
// with the image, `backgroundZ` above the box; answers the background.
CEngineSprite* CreateInputBoxFrame(CEngineBlock& box, const ImagePlacement& image, double backgroundZ);

class CInputBox : public CEngineBlock {
 public:
  void OnCreate() override;
  // Negative sizes are ignored; 0 means the skin image's size.
  virtual void SetBoxSize(int32_t width, int32_t height);
  virtual void SetBoxWidth(int32_t width);
  virtual void SetBoxHeight(int32_t height);
  virtual void Relayout();
  virtual void TakeFocus();
  virtual void ClearText();
  // Within the edit's limit and bold flag; the edit takes the focus.
  virtual void AppendText(const char* text);
  // A new block the caller frees with delete[]; null without an edit.
  virtual char* GetText() const;
  // Pixels in [left, right) x [top, bottom) of the background; 0xFF00FF paints nothing.
  virtual void FillBackgroundRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);

  void SetMaxLength(int32_t bytes);
  void SetInputFlags(uint32_t flags);
  uint32_t GetInputFlags() const;
  CInputEdit* GetEdit() const { return edit_; }
  CEngineSprite* GetBackground() const { return background_; }

 protected:
  // Body and background of the image's size, both shown; answers the image.
  ImagePlacement CreateFrame(const char* skin);
  // The edit made, sized and linked to the body (not yet focused).
  void AttachEdit(CInputEdit* edit, int32_t width, int32_t height);
  // The background centred on the box's place, the edit centred on it.
  void CentreParts(int32_t width, int32_t height, int32_t editWidth, int32_t editHeight);
  void FillInside();

  int32_t boxWidth_ = 0;
  int32_t boxHeight_ = 0;
  CInputEdit* edit_ = nullptr;
  CEngineSprite* background_ = nullptr;
};

}  // namespace panels
