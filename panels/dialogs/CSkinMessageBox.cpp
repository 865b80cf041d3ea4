/*
 * Builds a box from the inside out: the text is measured first, the frame is sized around it, and
 * the face, buttons and countdown are then placed relative to the text sprite and the frame.
 * Clicks and timer ticks come back as events to HandleEvent, which leads them to OnOk, OnCancel or
 * OnCountdownTick. OnOk and OnCancel both end in Answer, where answered_ lets a single record out
 * before the box is destroyed. Build has to come before the other parts, because they return early
 * or measure wrongly without textSprite_ and its size.
 */
#include "panels/dialogs/CSkinMessageBox.h"

#include <algorithm>
#include <cstdio>

#include "engine/controls/CImageButton.h"
#include "engine/controls/DialogKeys.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "shell/app/GameApp.h"
#include "shell/frame/SkinDialogs.h"

namespace panels {

namespace {

// The timer runs a few ticks past the count: the answer on the tick after 0
// cancels it before the spare ones arrive.
constexpr int32_t kSpareTicks = 3;
constexpr double kChildZ = 0.02;

void SetBoxTextFace(CEngineSprite* sprite, int32_t fontSize, int32_t weight) {
  sprite->SetFont(fontSize, weight, kBoxFont);
  sprite->SetTextColour(0, 1.0);
}

}  // namespace

int32_t CSkinMessageBox::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_BOX_COUNTDOWN_TICK:
      OnCountdownTick();
      break;
    case EVENT_MESSAGE_BOX_OK:
      OnOk();
      break;
    case EVENT_MESSAGE_BOX_CANCEL:
      OnCancel();
      break;
    default:
      break;
  }
  // The box's own events go on to the base class as well, and its result is what the sender gets.
  return CFramedPanel::HandleEvent(ev);
}

void CSkinMessageBox::DrawTitle() {
  if (titleSurface_ == nullptr) return;
  titleSurface_->Clear();
  titleSurface_->SetFont(12, 400, kBoxFont);
  titleSurface_->DrawText(5, 6, title_.c_str());
  titleSurface_->Invalidate();
}

int32_t CSkinMessageBox::GetFontSize() const {
  // A core value of zero or less counts as unset. Margins, line spacing, text area and digits all
  // scale with this size.
  const int32_t size = GetCoreInt(CORE_VALUE_FONT_SIZE);
  return size > 0 ? size : kDefaultBoxFontSize;
}

// Zero until ShowFace has made the picture, so Build, which needs the width earlier, reads it from
// the skin image instead.
int32_t CSkinMessageBox::GetFaceWidth() const { return face_ != nullptr ? static_cast<int32_t>(face_->GetWidth()) : 0; }

int32_t CSkinMessageBox::GetButtonHeight() {
  ImagePlacement p;
  // Measured on the default OK image, also when Build was given another one.
  GetImage(&p, kBoxOkImage, 0);
  return p.height;
}

std::string CSkinMessageBox::GetTitleText() const {
  const shell::CGameApp* app = shell::GetGameApp();
  return app != nullptr ? app->GetWindowTitle() : std::string();
}

// With font size 14 and the default hooks the margins are 21 and 14 and the text area is 17 * 14 =
// 238 wide and at least 4 * 14 = 56 high. Without a face the content is then 238 + 21 + 21 = 280
// wide, and its height is 28 + 56 + 14 = 98 plus the button height.
void CSkinMessageBox::Build(const char* text, const EngineEvent* ok, const EngineEvent* cancel, int32_t seconds,
                            uint32_t style, const char* face, const char* okImage, const char* cancelImage) {
  if (text == nullptr) text = "";
  style_ = style;
  const int32_t f = GetFontSize(), x = GetMarginX(), y = GetMarginY();
  int32_t faceWidth = 0;
  if ((style & shell::BOX_STYLE_FACE) && face != nullptr && *face != '\0') {
    ImagePlacement p;
    GetImage(&p, face, 0);
    faceWidth = p.width;
  }

  // The 10 by 10 canvas is provisional. The sprite must exist with its font and line spacing set
  // before the text can be measured; ResizeCanvas gives it the real size below.
  textSprite_ = CreateSprite(10, 10, kBoxColourKey);
  // Without the sprite the box stays without frame, buttons and countdown, and the caller's
  // records are not stored.
  if (textSprite_ == nullptr) return;
  SetBoxTextFace(textSprite_, f, 400);
  textSprite_->SetTextSpacing(0, f / 3);
  // A hook that returns non-zero must already have set textWidth_ and textHeight_, since
  // everything below reads them.
  if (SizeTextArea(textSprite_, text, f) == 0) {
    const int32_t width = GetLineChars() * f;
    SetTextSize(width, std::max(textSprite_->MeasureTextHeight(text, width), GetMinLines() * f));
  }
  textSprite_->ResizeCanvas(textWidth_, textHeight_);
  textSprite_->Resize(textWidth_, textHeight_);

  // The face style halves the right margin, even if no face name was given: with font size 14 it
  // is 10 instead of 21.
  const int32_t width = textWidth_ + faceWidth + x + ((style & shell::BOX_STYLE_FACE) ? x / 2 : x);
  const int32_t height = GetButtonHeight() + 2 * y + textHeight_ + f;
  ImagePlacement frame, parts;
  GetImage(&frame, GetTemplateName(), 0);
  GetImage(&parts, GetTemplateName(), 1);
  CreateWithParts(&frame, &parts, width, height);
  SetTitle(GetTitleText().c_str());

  const EngineRect content = GetContentRect();
  // Positions are centres, hence the half sizes; TextLeft and TextTop undo this to get the edges
  // back.
  textSprite_->SetPosition(GetLeft() + content.left + faceWidth + x + textWidth_ / 2.0,
                           GetTop() + content.top + y + textHeight_ / 2.0);
  SetContent(textSprite_);
  DrawMessageText(textSprite_, text);
  ShowFace(face);
  // Layout and StartCountdown take their places from the text sprite, so they must follow its
  // SetPosition.
  Layout(ok, cancel, okImage, cancelImage);
  StartCountdown(seconds);
}

int32_t CSkinMessageBox::SizeTextArea(CEngineSprite*, const char*, int32_t) { return 0; }

void CSkinMessageBox::DrawMessageText(CEngineSprite* textSprite, const char* text) {
  const int32_t measured = textSprite->MeasureTextHeight(text, textWidth_);
  textSprite->Clear();
  // Centres the message vertically: 28 measured in an area of 56 starts at 14. A message taller
  // than the area starts at 0, so its beginning stays visible.
  textSprite->DrawText(0, std::max(0, (textHeight_ - measured) / 2), text);
  textSprite->Invalidate();
}

double CSkinMessageBox::TextLeft() const { return textSprite_->GetX() - textWidth_ / 2.0; }

double CSkinMessageBox::TextTop() const { return textSprite_->GetY() - textHeight_ / 2.0; }

void CSkinMessageBox::AttachAt(CEngineObject* child, double left, double top, double z) {
  child->SetPosition(left + child->GetWidth() / 2.0, top + child->GetHeight() / 2.0);
  child->SetZ(z);
  // A part added while the box is on show must be shown here; in a hidden box it is left as it is.
  if (IsShown()) child->Show();
  child->Invalidate();
  AddChild(child, CHILD_LINK_FOLLOW_ALL);
}

void CSkinMessageBox::Layout(const EngineEvent* ok, const EngineEvent* cancel, const char* okImage,
                             const char* cancelImage) {
  if (textSprite_ == nullptr) return;
  // The button row starts one font size below the text area, the gap that Build included in the
  // height.
  const double rowTop = TextTop() + textHeight_ + GetFontSize();
  const double centre = GetX();
  const bool two = style_ & shell::BOX_STYLE_TWO_BUTTONS;
  okButton_ = CreateOkButton(okImage);
  if (okButton_ != nullptr) {
    const double w = okButton_->GetWidth();
    // Two buttons leave a gap of 20 around the centre. With the centre at 400 and an OK button 60
    // wide, OK spans 330 to 390 and Cancel starts at 410; a single OK spans 370 to 430.
    AttachAt(okButton_, two ? centre - 10 - w : centre - w / 2.0, rowTop, GetZ() + kChildZ);
  }
  // The record is copied, so the caller's own need not outlive the call. The cancel record is kept
  // only in the two-button style; otherwise cancel_ keeps its initial value.
  if (ok != nullptr) ok_ = *ok;
  if (two) {
    cancelButton_ = CreateCancelButton(cancelImage);
    if (cancelButton_ != nullptr) AttachAt(cancelButton_, centre + 10, rowTop, GetZ() + kChildZ);
    if (cancel != nullptr) cancel_ = *cancel;
  }
  CreateCloseButton();
  // The close box answers as the box's cancel: the second button may be another errand (a recharge).
  DialogKeys::AnswerWith(*this, okButton_, closeButton_);
}

CImageButton* CSkinMessageBox::MakeButton(const char* image, const char* fallback, uint32_t eventId) {
  auto* button = new CImageButton;
  AddObject(button);
  // A button that was not registered has no other owner, so it is deleted here. Callers must
  // expect null.
  if (!button->IsRegistered()) {
    delete button;
    return nullptr;
  }
  ImagePlacement p;
  GetImage(&p, image != nullptr && *image != '\0' ? image : fallback, 0);
  // The click is addressed to the box's own id, which is why the box has to be registered before
  // it is built.
  const EngineEvent click{GetId(), eventId, 0, 0};
  button->Create(&p, &click, 0, 0);
  button->SetSound(BUTTON_SOUND_ENTER, "SndTouchButton");
  button->SetSound(BUTTON_SOUND_PRESS, "SndHitButton");
  return button;
}

CImageButton* CSkinMessageBox::CreateOkButton(const char* image) {
  return MakeButton(image, kBoxOkImage, EVENT_MESSAGE_BOX_OK);
}

CImageButton* CSkinMessageBox::CreateCancelButton(const char* image) {
  return MakeButton(image, kBoxCancelImage, EVENT_MESSAGE_BOX_CANCEL);
}

void CSkinMessageBox::CreateCloseButton() {
  const bool two = style_ & shell::BOX_STYLE_TWO_BUTTONS;
  // With one button the close box acts as OK, so it also opens the link and sends the OK record.
  closeButton_ = MakeButton(kBoxCloseImage, kBoxCloseImage, two ? EVENT_MESSAGE_BOX_CANCEL : EVENT_MESSAGE_BOX_OK);
  if (closeButton_ == nullptr) return;
  AttachAt(closeButton_, GetRight() - 7 - closeButton_->GetWidth(), GetTop() + 1, GetZ() + kChildZ);
}

void CSkinMessageBox::ShowFace(const char* face) {
  if (!(style_ & shell::BOX_STYLE_FACE) || face == nullptr || *face == '\0' || textSprite_ == nullptr) return;
  ImagePlacement p;
  GetImage(&p, face, 0);
  face_ = CreateImage(&p);
  if (face_ == nullptr) return;
  const EngineRect content = GetContentRect();
  // Half a margin from the left: with font size 14 the face starts at 10, and the text, which
  // starts at the face width plus 21, keeps 11 clear of it.
  AttachAt(face_, GetLeft() + content.left + GetMarginX() / 2, GetTop() + content.top + GetMarginY(),
         GetZ() + kChildZ);
  if (style_ & shell::BOX_STYLE_FACE_LOOPS) StartFrameAnimation(face_, FRAME_ANIM_LOOP, -1, 0, 0, nullptr);
}

void CSkinMessageBox::DrawCountdownDigits() {
  char number[16];
  std::snprintf(number, sizeof number, "%d", countdown_);
  digits_->Clear();
  digits_->DrawTextCentred(digits_->GetCanvasWidth() / 2, digits_->GetCanvasHeight() / 2, number);
  digits_->Invalidate();
}

void CSkinMessageBox::StartCountdown(int32_t seconds) {
  // Stored before the check, so GetCountdown also reports a zero or negative value for which no
  // timer runs.
  countdown_ = seconds;
  if (seconds <= 0 || textSprite_ == nullptr) return;
  const int32_t f = GetFontSize();
  char number[16];
  const int32_t length = std::snprintf(number, sizeof number, "%d", seconds);
  // Half a font size for each digit of the starting number, the longest non-negative one shown: 10
  // seconds at size 14 give a canvas 14 wide.
  const int32_t width = length * f / 2;
  digits_ = CreateSprite(width, f, kBoxColourKey);
  if (digits_ != nullptr) {
    SetBoxTextFace(digits_, f, 400);
    DrawCountdownDigits();
    // Vertically the digits are centred on the button row.
    digits_->SetPosition(TextLeft() + textWidth_ - width, TextTop() + textHeight_ + f + GetButtonHeight() / 2);
    digits_->SetZ(textSprite_->GetZ() + 0.01);
    if (IsShown()) digits_->Show();
    AddChild(digits_, CHILD_LINK_FOLLOW_ALL);
  }
  const EngineEvent tick{GetId(), EVENT_BOX_COUNTDOWN_TICK, 0, 0};
  // Started even if the digits sprite could not be made, so the box still answers by itself.
  StartEventTimer(1000, seconds + kSpareTicks, &tick);
}

// The answer comes on the tick after 0: from 3 the ticks bring 2, 1, 0 and then -1, so the box
// answers on the fourth tick.
void CSkinMessageBox::OnCountdownTick() {
  --countdown_;
  if (digits_ != nullptr) DrawCountdownDigits();
  if (countdown_ >= 0) return;
  if (style_ & shell::BOX_STYLE_TIMEOUT_CANCELS) {
    OnCancel();
  } else {
    OnOk();
  }
}

void CSkinMessageBox::Answer(EngineEvent record) {
  if (answered_) return;
  // Set before anything is sent, so a second click, a late tick or a call made during SendEvent
  // finds the box already answered. Destruction comes last because the steps before it still use
  // the box.
  answered_ = true;
  CancelObjectTasks(GetId());
  SendEvent(&record);
  DestroyObject(this, true);
}

void CSkinMessageBox::OnOk() {
  // Answer has the same test, but it would come too late here: the link would open a second time.
  // A timeout without BOX_STYLE_TIMEOUT_CANCELS also comes through here and opens the link.
  if (answered_) return;
  if (!link_.empty()) shell::OpenBoxLink(link_, linkKind_);
  Answer(ok_);
}

void CSkinMessageBox::OnCancel() { Answer(cancel_); }

void CSkinMessageBox::SetLink(const char* link, int32_t kind) {
  link_ = link != nullptr ? link : "";
  linkKind_ = kind;
}

}  // namespace panels
