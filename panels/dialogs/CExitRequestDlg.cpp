/*
 * Fits the skinned message box to a request from another player that is agreed to or refused.
 * BuildRequest keeps the name's length and the reason, then calls Build with the first line only.
 * SizeTextArea and DrawMessageText use the kept values to make room for the reason and draw it
 * under a double rule.
 */
#include "panels/dialogs/CExitRequestDlg.h"

#include <algorithm>
#include <cstring>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "shell/frame/SkinDialogs.h"

namespace panels {

namespace {

constexpr int32_t kMinLineChars = 12;
// Colours of the double rule under the first line.
constexpr uint32_t kRuleDark = 0xBDD0B4;
constexpr uint32_t kRuleLight = 0xDEEED7;

}  // namespace

void CExitRequestDlg::ShowRequest(const char* name, const char* reason, const char* face, const EngineEvent* agree,
                                  const EngineEvent* refuse, int32_t seconds) {
  BuildRequest(name, "请求退出!", reason, face, agree, refuse, seconds);
}

void CExitRequestDlg::BuildRequest(const char* name, const char* words, const char* reason, const char* face,
                                   const EngineEvent* agree, const EngineEvent* refuse, int32_t seconds) {
  if (name == nullptr) name = "";
  // The length and the reason are set before Build because the sizing and drawing overrides depend
  // on them. Null pointers become empty strings.
  nameLength_ = static_cast<int32_t>(std::strlen(name));
  reason_ = reason != nullptr ? reason : "";
  const std::string text = std::string("<c=255>") + name + "<c=0> " + words;
  Build(text.c_str(), agree, refuse, seconds, kRequestBoxStyle, face, nullptr, nullptr);
}

// The buttons are one skin image captioned with their word, so a skin needs
// no picture per word.
CImageButton* CExitRequestDlg::MakeCaptionedButton(const char* caption, uint32_t eventId) {
  CImageButton* button = MakeButton(kNoticeButtonImage, kNoticeButtonImage, eventId);
  if (button != nullptr) button->SetCaptionText(caption, 0, 12);
  return button;
}

CImageButton* CExitRequestDlg::CreateOkButton(const char*) { return MakeCaptionedButton("同意", EVENT_MESSAGE_BOX_OK); }

CImageButton* CExitRequestDlg::CreateCancelButton(const char*) {
  return MakeCaptionedButton("拒绝", EVENT_MESSAGE_BOX_CANCEL);
}

void CExitRequestDlg::StartCountdown(int32_t seconds) {
  countdown_ = seconds;
  // With zero or fewer seconds the value is kept but no timer starts.
  if (seconds <= 0) return;
  const EngineEvent tick{GetId(), EVENT_BOX_COUNTDOWN_TICK, 0, 0};
  // The timer gets three more than the countdown, 13 for 10 seconds, so it does not run out first.
  StartEventTimer(1000, seconds + 3, &tick);
}

void CExitRequestDlg::ShowFace(const char* face) {
  CSkinMessageBox::ShowFace(face);
  if (face_ == nullptr) return;
  ImagePlacement p;
  GetImage(&p, kNoticeFaceBackground, 0);
  CEngineImage* back = CreateImage(&p);
  if (back == nullptr) return;
  back->SetPosition(face_->GetX(), face_->GetY());
  // Just behind the face, by so small a step that other parts of the box are unlikely to fall
  // between them.
  back->SetZ(face_->GetZ() - 1e-7);
  if (IsShown()) back->Show();
  face_->AddChild(back, CHILD_LINK_FOLLOW_ALL);
}

int32_t CExitRequestDlg::SizeTextArea(CEngineSprite* textSprite, const char*, int32_t fontSize) {
  // Each byte of the name counts as half a character. A 6-byte name gives 8, raised to 12, or 144
  // wide at font size 12; a 20-byte name gives 15, or 180.
  const int32_t width = std::max((nameLength_ + 10) / 2, kMinLineChars) * fontSize;
  // No reason (the see-cards request) takes no line.
  const int32_t reasonHeight = reason_.empty() ? 0 : textSprite->MeasureTextHeight(reason_.c_str(), width);
  // The two extra font heights hold the first line and the rule. At size 12 the rule is drawn at
  // 17 and 18 and the reason starts at 24, so this must agree with DrawMessageText.
  SetTextSize(width, reasonHeight + 2 * fontSize);
  return 1;
}

void CExitRequestDlg::DrawMessageText(CEngineSprite* textSprite, const char* text) {
  const int32_t f = GetFontSize();
  textSprite->Clear();
  textSprite->SetTextColour(0, 1.0);
  textSprite->SetFont(f, 700, kBoxFont);
  textSprite->DrawText(0, 0, text);
  textSprite->SetTextColour(kRuleDark, 1.0);
  textSprite->DrawLine(0, f + 5, textWidth_ - 1, f + 5);
  textSprite->SetTextColour(kRuleLight, 1.0);
  textSprite->DrawLine(0, f + 6, textWidth_ - 1, f + 6);
  textSprite->SetTextColour(0, 1.0);
  textSprite->SetFont(f, 400, kBoxFont);
  textSprite->DrawText(0, 2 * f, reason_.c_str());
  textSprite->Invalidate();
}

}  // namespace panels
