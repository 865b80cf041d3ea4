#pragma once
// The engine's text input: a rich text box that takes typed characters and
// editing keys, keeps a caret, may show a hint until the user starts, limits
// its length in bytes, may mask what is typed, remembers submitted lines
// and sends its text to an owner on Enter (or on every edit).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/controls/CRichTextBox.h"

struct InputState;

constexpr uint32_t RTB_FLAG_HISTORY = 0x40000;
constexpr uint32_t RTB_FLAG_CHANGE_EVENTS = 0x100000;

class CEditBox : public CRichTextBox {
 public:
  int32_t HandleEvent(EngineEvent* ev) override;
  int32_t ParseObjectTag(const std::string&) override { return 0; }
  void AppendText(const char* text) override;
  void AppendPlainText(const char* text) override;
  void OnMouseDown(int32_t x, int32_t y) override;

  using CRichTextBox::Create;
  // Register the box (AddObject) first.
  virtual void Create(int32_t width, int32_t height, uint32_t flags);
  // The submit event carries a heap text block in param1 (the receiver owns
  // and frees it with delete[]) and this box in param2.
  virtual void SetSubmitEvent(uint32_t targetId, uint32_t eventId, bool hideAfterSubmit);
  // keyState: the INPUT_STATE_ word of the key's input state.
  virtual int32_t HandleEditKey(uint32_t key, uint32_t keyState);
  virtual void OnEnter();
  virtual void FireChange();
  virtual void AddToHistory(const char* text);
  virtual void OnChar(const InputState* state);
  virtual void OnKey(const InputState* state);
  virtual void Paste();
  virtual void FocusNext();
  virtual void ReleaseFocus();
  virtual void OnLengthLimit() {}
  // A new block the caller frees with delete[]; objects read as "[控件]".
  virtual char* GetText() const;
  virtual int32_t GetTextLength() const;
  virtual void SetPasswordMode(bool on);
  virtual void SetNextEdit(CEditBox* next) { next_ = next; }
  virtual void TakeFocus();
  virtual void DisableInput();
  virtual void EnableInput();
  virtual void SetHintText(const char* text, uint32_t colour);
  void SetMaxLength(int32_t limit) { maxLength_ = limit; }
  bool IsHintShown() const { return hintShown_; }
  const std::vector<std::string>& GetHistory() const { return history_; }

 protected:
  // Clears a shown hint: the user starts typing.
  void DropHint();

 private:
  std::string TextOf() const;
  // Appends through `append`, keeping the text within the length limit.
  template <typename Append>
  void AppendWithinLimit(Append append);
  void RecallHistory(int32_t step);

  bool hintShown_ = false;
  bool hideAfterSubmit_ = false;
  CEditBox* next_ = nullptr;
  uint32_t submitTarget_ = 0;
  uint32_t submitEvent_ = 0;
  std::vector<std::string> history_;
  int32_t historyIndex_ = 0;
  int32_t maxLength_ = -1;
};
