#pragma once
// The box shown when another player asks to leave a running game: the
// requester's face and name, the reason, and the buttons "同意" and "拒绝".
// Its countdown shows no number and ends with a refusal.

#include <cstdint>
#include <string>

#include "panels/dialogs/CSkinMessageBox.h"

namespace panels {

constexpr const char* kNoticeTemplate = "系统通知框模板";
constexpr const char* kNoticeButtonImage = "系统通知框_按钮";
constexpr const char* kNoticeFaceBackground = "系统通知框_头像背景";
constexpr uint32_t kRequestBoxStyle = 0x15;

class CExitRequestDlg : public CSkinMessageBox {
 public:
  virtual void ShowRequest(const char* name, const char* reason, const char* face, const EngineEvent* agree,
                           const EngineEvent* refuse, int32_t seconds);

  CImageButton* CreateOkButton(const char* image) override;
  CImageButton* CreateCancelButton(const char* image) override;
  void CreateCloseButton() override {}
  void StartCountdown(int32_t seconds) override;
  void ShowFace(const char* face) override;
  int32_t SizeTextArea(CEngineSprite* textSprite, const char* text, int32_t fontSize) override;
  void DrawMessageText(CEngineSprite* textSprite, const char* text) override;
  const char* GetTemplateName() const override { return kNoticeTemplate; }
  std::string GetTitleText() const override { return std::string(); }

 protected:
  // The request of the named player ("<name> <words>") with the reason under it.
  void BuildRequest(const char* name, const char* words, const char* reason, const char* face,
                    const EngineEvent* agree, const EngineEvent* refuse, int32_t seconds);

 private:
  CImageButton* MakeCaptionedButton(const char* caption, uint32_t eventId);

  int32_t nameLength_ = 0;
  std::string reason_;
};

}  // namespace panels
