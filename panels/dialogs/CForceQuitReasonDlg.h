#pragma once
// The box in which the player gives a reason for leaving a running game: the
// message, an input box of a few lines under it, OK and Cancel. OK sends the
// caller's record with a heap copy of the typed text in param1 (the receiver
// frees it with FreeEventBlock); no link is ever opened.

#include <cstdint>

#include "panels/dialogs/CSkinMessageBox.h"

class CEditBox;

namespace panels {

constexpr uint32_t kForcedQuitBoxStyle = 0x05;

class CForceQuitReasonDlg : public CSkinMessageBox {
 public:
  virtual void ShowPrompt(const char* message, const EngineEvent* ok, const EngineEvent* cancel, int32_t lines);
  // Bytes the input box takes.
  virtual void SetMaxLength(int32_t bytes);

  int32_t SizeTextArea(CEngineSprite* textSprite, const char* text, int32_t fontSize) override;
  void DrawMessageText(CEngineSprite* textSprite, const char* text) override;
  void OnOk() override;

  CEditBox* GetInputBox() const { return input_; }

 private:
  void CreateInputBox(CEngineSprite* textSprite);

  CEditBox* input_ = nullptr;
  int32_t inputLines_ = 3;
};

}  // namespace panels
