#pragma once
// The skinned in-scene message box: a framed panel with a wrapped message,
// an optional face picture, one or two image buttons, a close button, an
// optional countdown that answers by itself and an optional link opened on
// confirmation. It returns nothing to its caller: the caller's OK or Cancel
// event record is sent on the answer, then the box destroys itself. The
// request dialogs derive from it and change its parts through the hooks.

#include <cstdint>
#include <string>

#include "engine/controls/CFramedPanel.h"
#include "engine/core/EngineEvent.h"

class CEngineImage;
class CEngineSprite;
class CImageButton;

namespace panels {

// Events the box sends itself.
constexpr uint32_t EVENT_BOX_COUNTDOWN_TICK = 80000001;
constexpr uint32_t EVENT_MESSAGE_BOX_OK = 80000002;
constexpr uint32_t EVENT_MESSAGE_BOX_CANCEL = 80000003;

constexpr const char* kBoxTemplate = "系统信息框模板";
constexpr const char* kBoxOkImage = "系统信息框_确定";
constexpr const char* kBoxCancelImage = "系统信息框_取消";
constexpr const char* kBoxCloseImage = "系统信息框_关闭";
constexpr const char* kBoxFont = "宋体";
constexpr uint32_t kBoxColourKey = 0xFF00FF;
// The engine core value that holds the rich-text font size.
constexpr uint32_t CORE_VALUE_FONT_SIZE = 5;
constexpr int32_t kDefaultBoxFontSize = 14;

class CSkinMessageBox : public CFramedPanel {
 public:
  int32_t HandleEvent(EngineEvent* ev) override;
  void DrawTitle() override;

  // Register the box (AddObject) first. Null events send nothing; null image
  // names take the defaults.
  virtual void Build(const char* text, const EngineEvent* ok, const EngineEvent* cancel, int32_t seconds,
                     uint32_t style, const char* face, const char* okImage, const char* cancelImage);
  virtual void Layout(const EngineEvent* ok, const EngineEvent* cancel, const char* okImage, const char* cancelImage);
  virtual CImageButton* CreateOkButton(const char* image);
  virtual CImageButton* CreateCancelButton(const char* image);
  virtual void CreateCloseButton();
  virtual void StartCountdown(int32_t seconds);
  virtual void ShowFace(const char* face);
  // Non-zero when the hook set the text area's size itself.
  virtual int32_t SizeTextArea(CEngineSprite* textSprite, const char* text, int32_t fontSize);
  virtual void DrawMessageText(CEngineSprite* textSprite, const char* text);
  virtual int32_t GetButtonHeight();
  virtual int32_t GetTextHeight() const { return textHeight_; }
  virtual int32_t GetTextWidth() const { return textWidth_; }
  virtual int32_t GetLineChars() const { return 17; }
  virtual int32_t GetMinLines() const { return 4; }
  virtual int32_t GetFaceWidth() const;
  virtual int32_t GetFontSize() const;
  virtual int32_t GetMarginX() const { return GetFontSize() * 3 / 2; }
  virtual int32_t GetMarginY() const { return GetFontSize(); }
  virtual const char* GetTemplateName() const { return kBoxTemplate; }
  virtual std::string GetTitleText() const;
  virtual void OnCountdownTick();
  virtual void OnOk();
  virtual void OnCancel();
  virtual void SetLink(const char* link, int32_t kind);

  uint32_t GetStyle() const { return style_; }
  int32_t GetCountdown() const { return countdown_; }
  CImageButton* GetOkButton() const { return okButton_; }
  CImageButton* GetCancelButton() const { return cancelButton_; }
  CImageButton* GetCloseButton() const { return closeButton_; }
  CEngineImage* GetFace() const { return face_; }
  CEngineSprite* GetTextSprite() const { return textSprite_; }
  CEngineSprite* GetCountdownDigits() const { return digits_; }

 protected:
  // The text area's left and top edges in scene coordinates.
  double TextLeft() const;
  double TextTop() const;
  // A button on the image (or the fallback), clicking {box, eventId}, with
  // the box's sounds; registered, not yet placed.
  CImageButton* MakeButton(const char* image, const char* fallback, uint32_t eventId);
  // Sends the record, cancels the box's tasks and releases the box.
  void Answer(EngineEvent record);
  bool IsAnswered() const { return answered_; }
  void SetTextSize(int32_t width, int32_t height) {
    textWidth_ = width;
    textHeight_ = height;
  }

  int32_t countdown_ = 0;
  CEngineSprite* digits_ = nullptr;
  CImageButton* okButton_ = nullptr;
  CImageButton* cancelButton_ = nullptr;
  CImageButton* closeButton_ = nullptr;
  CEngineImage* face_ = nullptr;
  CEngineSprite* textSprite_ = nullptr;
  uint32_t style_ = 0;
  int32_t textWidth_ = 0;
  int32_t textHeight_ = 0;
  EngineEvent ok_;
  EngineEvent cancel_;
  std::string link_;
  int32_t linkKind_ = 0;

 private:
  void DrawCountdownDigits();
  // Places a child by its left and top edges and links it to the box.
  void AttachAt(CEngineObject* child, double left, double top, double z);
  bool answered_ = false;
};

}  // namespace panels
