#pragma once
// An edit box on a white field with a one-pixel frame that changes colour
// under the mouse. Its text is grey while it lacks the keyboard focus (the
// text then doubles as the hint) and black while it has it; each change
// writes the text again in the new colour.

#include <cstdint>
#include <string>

#include "engine/controls/CEditBox.h"

constexpr uint32_t OBJECT_TYPE_FRAMED_EDIT = 5;

class CFramedEditBox : public CEditBox {
 public:
  uint32_t GetType() const override { return OBJECT_TYPE_FRAMED_EDIT; }
  int32_t HandleEvent(EngineEvent* ev) override;
  void SetBackgroundImage(const char* name) override;
  void OnFocusOut() override;
  void OnEnter() override;
  void FocusNext() override;
  void TakeFocus() override;

  using CEditBox::Create;
  // Register the box (AddObject) first.
  virtual void Create(int32_t width, int32_t height, bool multiLine);
  // The hint is markup; what it shows becomes the saved text.
  virtual void SetHint(const char* text);
  // 0xFF00FF as a frame colour draws no frame.
  virtual void SetFrameColours(uint32_t frame, uint32_t hoverFrame, uint32_t caret);
  virtual void UseTextColour();
  virtual void UseHintColour();

  const std::string& GetSavedText() const { return savedText_; }

 private:
  void SaveText();
  // Writes the saved text again exactly as it was typed: never as markup.
  void RewriteSavedText();
  void DrawFrame(uint32_t colour);

  std::string savedText_;
  // The hint as given (markup) and as it reads back: while the box holds the
  // hint unchanged, it is rewritten from its markup so its colours stay.
  std::string hint_;
  std::string hintText_;
  uint32_t backgroundColour_ = 0xFFFFFF;
  uint32_t frameColour_ = 0x000000;
  uint32_t hoverFrameColour_ = 0xFF0000;
  uint32_t textColour_ = 0xC3C3C3;
};
