/*
 * Shows the player's safe box balance and opens the dialogs that move silver in or out. Create
 * builds the frame, then the content surface, the drawing and the buttons, each step relying on
 * the one before. Afterwards everything arrives through HandleEvent: button clicks open or close
 * dialogs, a click on the advert opens the pay page, and a refresh event asks for the balance
 * again and redraws it if it changed. The layout is computed from the heights of the advert and
 * line images, and the drawing, help text and buttons repeat the same sums, so they must be
 * changed together.
 */
#include "panels/safebox/SafeBoxDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/safebox/DepositDialogs.h"
#include "panels/safebox/SafeBoxApp.h"
#include "panels/safebox/SafeBoxDialogs.h"

namespace panels {

namespace {
constexpr int32_t kSafeBoxWidth = 366, kSafeBoxHeight = 235;
constexpr const char* kAdvert = "保险箱广告";
constexpr const char* kFrameLine = "保险箱框线";
constexpr const char* kMoveButton = "保险箱按钮";
constexpr uint32_t kSafeBoxLineColour = 0x96AFA5, kSafeBoxCaptionColour = 0x2E23;
constexpr int32_t kSafeBoxButtonGap = 24, kSafeBoxCharWidth = 13;
constexpr double kSaveDepth = 89970, kTakeDepth = 89960;
constexpr const char* kHelp =
    "您可以在游戏开始之前取出银子划拨到某个游戏，或者从游戏中划出银子存入到保险箱中，确保安全。";

int32_t ImageHeight(CEngineActor& actor, const char* name) {
  ImagePlacement image;
  actor.GetImage(&image, name, 0);
  return image.height;
}

// Also sets the text colour back to 0, which DrawBalance relies on after drawing its coloured
// lines.
void SetTextFace(CEngineSprite& surface, int32_t size, int32_t weight, int32_t spacing) {
  surface.SetFont(size, weight, SAFE_BOX_FONT_FACE);
  surface.SetTextColour(0, 1.0);
  surface.SetTextSpacing(spacing, 4);
}
}  // namespace

void SafeBoxDlg::Create(int32_t balance, int32_t factor) {
  SetName("SafeBoxDlg");
  SetPasswordFactor(factor);
  SetBalance(balance);
  CreateDialogFrame(*this, kSafeBoxWidth, kSafeBoxHeight, "保险箱");
  BuildContent();
  DrawBalance();
  BuildButtons();
}

void SafeBoxDlg::DrawTitle() { DrawDialogTitle(titleSurface_, title_); }

// A negative balance is ignored and the previous one kept.
void SafeBoxDlg::SetBalance(int32_t balance) {
  if (balance >= 0) balance_ = balance;
}

void SafeBoxDlg::BuildContent() {
  CEngineSprite* frame = GetFrameSurface();
  if (frame == nullptr) return;
  const EngineRect r = GetContentRect();
  CEngineSprite* surface = CreateSprite(r.right - r.left + 1, r.bottom - r.top, 0xFF00FF);
  surface->SetTopmost();
  SetContent(surface);
  surface->SetPosition(frame->GetLeft() + (r.left + r.right) / 2, frame->GetTop() + (r.top + r.bottom) / 2);
}

// DrawBalance calls this at every redraw, but the two sprites are made just once; advert_ serves
// as the mark that they exist.
void SafeBoxDlg::MakeContentParts(CEngineSprite& s) {
  if (advert_ != nullptr) return;
  ImagePlacement advert;
  GetImage(&advert, kAdvert, 0);
  // At least one pixel each way, so an advert image of size 0 still yields a sprite to place and
  // bind.
  advert_ = CreateSprite(std::max(advert.width, 1), std::max(advert.height, 1), 0xFF00FF);
  advert_->DrawImage(&advert, 0, 0, 0, 0, 0.0, 1.0);
  advert_->SetTopmost();
  advert_->SetPosition(s.GetX(), s.GetTop() + advert.height / 2 + 1);
  // A click on the advert reaches this dialog as EVENT_CLICK with the sprite's id in param1, by
  // which HandleEvent tells it from other clicks.
  advert_->BindEventTo(EVENT_CLICK, GetId(), EVENT_CLICK, advert_->GetId(), 0);
  s.AddChild(advert_, CHILD_LINK_FOLLOW_ALL);
  help_ = CreateSprite(std::max(s.GetCanvasWidth() - 40, 1), 30, 0xFF00FF);
  help_->SetTopmost();
  const int32_t y0 = advert.height + 15;
  // With an advert 60 high and a line image 20 high, y0 is 75 and the centre lies at 125. The
  // sprite is 30 high, so it spans 110 to 140, and BuildButtons starts its free space at that same
  // 140.
  help_->SetPosition(s.GetX(), s.GetTop() + y0 + ImageHeight(*this, kFrameLine) + 30);
  s.AddChild(help_, CHILD_LINK_FOLLOW_ALL);
}

// Clearing the surface wipes the lines and texts together, so a new balance means drawing all of
// them again. The advert and help text are sprites of their own and survive the clearing.
void SafeBoxDlg::DrawBalance() {
  CEngineSprite* s = GetContentSurface();
  if (s == nullptr) return;
  MakeContentParts(*s);
  const int32_t w = s->GetCanvasWidth(), h = s->GetCanvasHeight();
  const int32_t a = ImageHeight(*this, kAdvert), y0 = a + 15;
  s->Clear();
  s->SetTextColour(kSafeBoxLineColour, 1.0);
  s->DrawLine(0, 0, w, 0);
  s->DrawLine(0, a + 1, w, a + 1);
  s->DrawLine(0, 0, 0, h);
  s->DrawLine(w - 1, 0, w - 1, h);
  ImagePlacement line;
  GetImage(&line, kFrameLine, 0);
  s->DrawImage(&line, 5, y0 + 5, -1, -1, 0.0, 1.0);
  SetTextFace(*s, 12, 400, 0);
  s->DrawText(13, y0, "您在保险箱存有现银：");
  char amount[32];
  std::snprintf(amount, sizeof amount, "%d 两", balance_);
  SetTextFace(*s, 25, 1200, 1);
  // Centred by an estimate of 13 pixels for each byte of the text, not by measuring it: 8 bytes
  // count as 104 pixels and start at 118 on a surface 340 wide.
  s->DrawText((w - kSafeBoxCharWidth * static_cast<int32_t>(std::strlen(amount))) / 2, y0 + 18, amount);
  s->Invalidate();
  help_->Clear();
  SetTextFace(*help_, 12, 400, 0);
  help_->DrawText(0, 0, kHelp);
  help_->Invalidate();
}

void SafeBoxDlg::BuildButtons() {
  CEngineSprite* s = GetContentSurface();
  if (s == nullptr) return;
  const EngineRect r = GetContentRect();
  const int32_t cw = r.right - r.left, ch = r.bottom - r.top;
  ImagePlacement move, close;
  GetImage(&move, kMoveButton, 0);
  GetImage(&close, DIALOG_BUTTON_IMAGE, 0);
  const int32_t b = move.width, c = close.width;
  const int32_t l = ImageHeight(*this, kFrameLine), y0 = ImageHeight(*this, kAdvert) + 15;
  const int32_t room = y0 + l + 45;
  // The row is centred in what is left below the help text: with room 140 and a content height of
  // 200 it lies 170 below the content's top.
  const double y = GetTop() + r.top + room + (ch - room) / 2;
  // The three buttons and two gaps are centred as one block. With b = 90, c = 60 and a content
  // width of 340 the block is 288 wide and starts at 26, so the centres fall at 71, 185 and 284
  // from the content's left edge.
  const double first = GetLeft() + cw / 2 + r.left - (2 * b + c + 2 * kSafeBoxButtonGap) / 2 + b / 2;
  const double xs[3] = {first, first + kSafeBoxButtonGap + b, first + kSafeBoxButtonGap + b + b / 2 + kSafeBoxButtonGap + c / 2};
  const struct {
    const char* image;
    uint32_t event;
    const char* caption;
  } buttons[3] = {{kMoveButton, CMD_SAFEBOX_OPEN_TAKE, "划拨到游戏"},
                  {kMoveButton, CMD_SAFEBOX_OPEN_SAVE, "存入保险箱"},
                  {DIALOG_BUTTON_IMAGE, CMD_SAFEBOX_CLOSE, "关闭"}};
  CImageButton* made[3] = {};
  for (int i = 0; i < 3; ++i) {
    made[i] = MakeDialogButton(*this, *s, buttons[i].image, buttons[i].event, 0);
    made[i]->SetPosition(xs[i], y);
    made[i]->SetCaptionText(buttons[i].caption, kSafeBoxCaptionColour, 12);
    made[i]->Invalidate();
  }
  takeButton_ = made[0];
  saveButton_ = made[1];
  MakeDialogCloseButton(*this, *s, CMD_SAFEBOX_CLOSE);
  // Outside such a room the balance can still be viewed and the window closed, but neither move
  // can be started. The room is asked about here, while the buttons are built, and not again on a
  // click.
  if (!app_.IsSafeBoxRoom()) {
    takeButton_->Enable(false);
    saveButton_->Enable(false);
  }
}

void SafeBoxDlg::Centre(CEngineObject& object) const {
  object.SetPosition(GetScreenWidth() / 2, GetScreenHeight() / 2);
  object.Invalidate();
}

// The dialog is made at the first opening and reused after that, so the game name it shows is the
// window title of that first time. AddObject has to precede Create, and RaiseDialog has to follow
// it, so that the parts exist when the depth is set.
void SafeBoxDlg::OpenSaveDlg() {
  if (saveDlg_ == nullptr) {
    saveDlg_ = new SaveDepositDlg(app_);
    AddObject(saveDlg_);
    saveDlg_->Create(app_.GetWindowTitle());
    RaiseDialog(*saveDlg_, kSaveDepth);
    saveDlg_->SetDraggable(true);
  }
  Centre(*saveDlg_);
  saveDlg_->Show();
  saveDlg_->FocusAmount();
  saveDlg_->Invalidate();
}

void SafeBoxDlg::OpenTakeDlg() {
  if (takeDlg_ == nullptr) {
    takeDlg_ = new TakeDepositDlg(app_);
    AddObject(takeDlg_);
    takeDlg_->Create(app_.GetWindowTitle());
    RaiseDialog(*takeDlg_, kTakeDepth);
    takeDlg_->SetDraggable(true);
  }
  // Passed at every opening, not just at creation, so that a reused dialog works with the factor
  // held now.
  takeDlg_->SetPasswordFactor(factor_);
  Centre(*takeDlg_);
  takeDlg_->Show();
  takeDlg_->FocusAmount();
  takeDlg_->Invalidate();
}

// On failure the player gets a message and the old balance stays on display.
void SafeBoxDlg::RefreshBalance() {
  std::string text;
  uint32_t record[8] = {};
  if (app_.RequestSafeBoxQuery(text, record) == 0) {
    app_.ShowMessageBox("保险箱打开失败。", nullptr, nullptr, SAFE_BOX_MESSAGE_STYLE);
    return;
  }
  const auto balance = static_cast<int32_t>(record[1]);
  // The record's word is unsigned, so a value above the int32_t range turns negative in the cast,
  // as 0xFFFFFFFF becomes -1, and is dropped. An unchanged balance saves the redraw.
  if (balance == balance_ || balance < 0) return;
  SetBalance(balance);
  DrawBalance();
}

// Hidden dialogs can be skipped, because opening one centres it anyway.
void SafeBoxDlg::RecentreChildren() {
  if (saveDlg_ != nullptr && saveDlg_->IsShown()) Centre(*saveDlg_);
  if (takeDlg_ != nullptr && takeDlg_->IsShown()) Centre(*takeDlg_);
}

int32_t SafeBoxDlg::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_CLICK:
      if (advert_ == nullptr || ev->param1 != advert_->GetId()) break;
      // Without a configured pay address a click on the advert does nothing.
      if (const std::string url = app_.GetPayUrl(); !url.empty()) app_.OpenUrlInHall(url, 1);
      break;
    case CMD_SAFEBOX_OPEN_TAKE:
      OpenTakeDlg();
      break;
    case CMD_SAFEBOX_OPEN_SAVE:
      OpenSaveDlg();
      break;
    case CMD_SAFEBOX_CLOSE:
      HideDialog(*this);
      break;
    case CMD_SAFEBOX_REFRESH:
      RefreshBalance();
      break;
    default:
      break;
  }
  // The base class gets every event too, including those handled above.
  return CFramedPanel::HandleEvent(ev);
}

}  // namespace panels
