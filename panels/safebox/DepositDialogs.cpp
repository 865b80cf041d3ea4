/*
 * Runs the two dialogs that move silver into and out of the safe box. CDepositDialog builds the
 * frame, the amount field and the buttons from looks_, and handles cancelling and the read result;
 * each subclass adds its texts, the field's place and its requests. A confirmed amount is read
 * once into amount_ and used by the later send step, which comes after a question for saving and
 * after a password query for taking. A successful move refreshes the safe box, remembers the
 * amount in the ini and shows a result whose closing event closes the safe box.
 */
#include "panels/safebox/DepositDialogs.h"

#include <cstdio>
#include <memory>

#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/safebox/CComboBox.h"
#include "panels/safebox/NumKeyPadDlg.h"
#include "panels/safebox/SafeBoxApp.h"
#include "panels/safebox/SafeBoxDialogs.h"
#include "platform/IniFile.h"

namespace panels {

namespace {
constexpr int32_t kWidth = 260, kHeight = 190;
constexpr int32_t kAmountBoxWidth = 100, kAmountLimit = 8;
constexpr uint32_t kLineColour = 0x64A08C;

void DrawLabel(CEngineSprite& surface, int32_t x, int32_t y, const char* text) {
  surface.SetFont(12, 400, SAFE_BOX_FONT_FACE);
  surface.SetTextSpacing(0, 4);
  surface.DrawText(x, y, text);
}

void DrawGameName(CEngineSprite& surface, int32_t x, int32_t y, const std::string& name) {
  surface.SetFont(20, 800, SAFE_BOX_FONT_FACE);
  surface.SetTextSpacing(1, 4);
  surface.DrawText(x, y, name.c_str());
}

// The format must take a string and then a number, in that order. Text beyond 511 bytes is cut
// off.
std::string Format(const char* format, const std::string& text, int32_t number) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, text.c_str(), number);
  return buffer;
}
}  // namespace

// ---- shared

void CDepositDialog::Create(const std::string& gameName) {
  SetName(looks_.name);
  // The name comes before the content, because the subclasses draw gameName_ while the content is
  // being built.
  SetGameName(gameName);
  CreateDialogFrame(*this, kWidth, kHeight, looks_.title);
  BuildDialogContent();
}

void CDepositDialog::DrawTitle() { DrawDialogTitle(titleSurface_, title_); }

void CDepositDialog::BuildDialogContent() {
  // The qualifier is needed: inside the class the plain name would mean this method.
  CEngineSprite* surface = panels::BuildDialogContent(*this);
  if (surface == nullptr) return;
  DrawTexts(*surface);
  // Two thirds down plus 15: on a canvas 150 high the line is at 115.
  const int32_t lineY = 2 * surface->GetCanvasHeight() / 3 + 15;
  surface->SetTextColour(kLineColour, 1.0);
  surface->DrawLine(0, lineY, surface->GetCanvasWidth(), lineY);
  // The line was drawn in the text colour, so black is set again for whatever is drawn next.
  surface->SetTextColour(0, 1.0);
  BuildAmountBox(*surface);
  BuildButtons(*surface);
}

void CDepositDialog::BuildAmountBox(CEngineSprite& surface) {
  amountBox_ = new CComboBox;
  // The field's parts take their Z from the field in its OnCreate, so its own Z is set before it
  // is added.
  amountBox_->SetZ(GetZ() + DIALOG_PART_Z);
  AddObject(amountBox_);
  // The width has to be set before the first AddItem below, which makes the drop list from it.
  amountBox_->SetComboWidth(kAmountBoxWidth);
  amountBox_->SetMaxLength(kAmountLimit);
  PlaceAmountBox(*amountBox_, surface);
  amountBox_->Show();
  surface.AddChild(amountBox_, CHILD_LINK_FOLLOW_ALL);
  LoadAmounts();
  // AddItem copies the text, so the temporary string may end with the statement. The oldest amount
  // goes in first, which makes it the first to be dropped.
  for (int32_t amount : remembered_.Amounts()) amountBox_->AddItem(std::to_string(amount).c_str());
}

void CDepositDialog::BuildButtons(CEngineSprite& surface) {
  const EngineRect r = GetContentRect();
  // The buttons sit at seven eighths of the content's height, less 2: in a content area 160 high,
  // 138 below its top.
  MakeOkCancelButtons(*this, surface, looks_.okEvent, looks_.cancelEvent, GetTop() + r.top + 7 * (r.bottom - r.top) / 8 - 2);
}

void CDepositDialog::LoadAmounts() {
  // Each dialog reads under its own key, so saved and taken amounts are remembered apart.
  remembered_.Load(platform::IniFile(app_.GetIniPath()).GetString(DEPOSIT_SECTION, looks_.iniKey, ""));
}

void CDepositDialog::RememberAmount(int32_t amount) {
  // An amount already known adds no second row and causes no write; it also keeps its old place in
  // the order.
  if (!remembered_.Remember(amount)) return;
  if (amountBox_ != nullptr) amountBox_->AddItem(std::to_string(amount).c_str());
  const std::string path = app_.GetIniPath();
  // A failed write is only logged: the silver has already moved, and the amount stays in the list
  // for as long as the dialog exists.
  if (!platform::IniFile(path).WriteString(DEPOSIT_SECTION, looks_.iniKey, remembered_.Format())) {
    WriteRunLog("safe box: the remembered amounts could not be written to %s", path.c_str());
  }
}

void CDepositDialog::FocusAmount() {
  if (amountBox_ != nullptr) amountBox_->TakeFocus();
}

// Anything not above 0 shows the request for an amount and returns 0, so the callers just stop
// without a message of their own.
int32_t CDepositDialog::ReadTypedAmount() {
  int32_t amount = 0;
  if (amountBox_ != nullptr) {
    std::unique_ptr<char[]> text(amountBox_->GetText());
    amount = ReadAmount(text.get());
  }
  if (amount > 0) return amount;
  ShowMessage("请输入银子数额。");
  return 0;
}

void CDepositDialog::TellSafeBox(uint32_t eventId) {
  // The safe box is looked up by name at each call; when there is none, the event is dropped.
  if (CEngineObject* safeBox = FindObjectByName("SafeBoxDlg")) {
    EngineEvent told{0, eventId, 0, 0};
    safeBox->HandleEvent(&told);
  }
}

void CDepositDialog::ShowMessage(const std::string& text) {
  app_.ShowMessageBox(text, nullptr, nullptr, SAFE_BOX_MESSAGE_STYLE);
}

void CDepositDialog::ShowResult(const std::string& text) {
  // This event returns to HandleEvent, which then tells the safe box to close.
  const EngineEvent read{GetId(), CMD_DEPOSIT_RESULT_READ, 0, 0};
  app_.ShowMessageBox(text, &read, nullptr, SAFE_BOX_MESSAGE_STYLE);
}

int32_t CDepositDialog::HandleEvent(EngineEvent* ev) {
  if (ev->eventId == CMD_DEPOSIT_RESULT_READ) {
    TellSafeBox(CMD_SAFEBOX_CLOSE);
  } else if (ev->eventId == looks_.cancelEvent) {
    HideDialog(*this);
  }
  // Events go on to the base even when they were handled above.
  return CFramedPanel::HandleEvent(ev);
}

// ---- save

SaveDepositDlg::SaveDepositDlg(SafeBoxApp& app)
    : CDepositDialog(app, {"SaveDepositDlg", "存入保险箱", "Save", CMD_SAVE_CONFIRM, CMD_SAVE_CANCEL}) {}

void SaveDepositDlg::DrawTexts(CEngineSprite& s) {
  const int32_t h = s.GetCanvasHeight();
  DrawLabel(s, 0, h / 7, "从");
  DrawGameName(s, 25, h / 7 - 6, gameName_);
  DrawLabel(s, 0, static_cast<int32_t>(0.4 * h + 5), "划出");
  DrawLabel(s, 135, static_cast<int32_t>(0.4 * h + 5), "两存入保险箱");
}

void SaveDepositDlg::PlaceAmountBox(CComboBox& box, const CEngineSprite& s) {
  // The field goes into the gap that DrawTexts leaves between its two labels in the second row.
  box.SetPosition(s.GetLeft() + 80, s.GetTop() + static_cast<int32_t>(s.GetWidth()) / 3 - 3);
}

void SaveDepositDlg::ConfirmSave() {
  // Kept in the member because the request is sent by a later event: SendSave uses the amount
  // named in the question and does not read the field again.
  amount_ = ReadTypedAmount();
  if (amount_ <= 0) return;
  const EngineEvent send{GetId(), CMD_SAVE_SEND, 0, 0};
  app_.ShowMessageBox(Format("确定要从【%s】划出【%d两】银子到保险箱?", gameName_, amount_), &send, nullptr,
                      SAFE_BOX_QUESTION_STYLE);
  HideDialog(*this);
}

void SaveDepositDlg::SendSave() {
  if (amount_ <= 0) return;
  const char* wait = "正在存银子，请您稍候......";
  app_.SetStatusText(wait, true);
  std::string text;
  uint32_t code = 0;
  // The request gets a copy it can write to, so amount_ keeps what the player confirmed. The copy
  // is what is remembered on success and what is offered when the limit was exceeded.
  int32_t amount = amount_;
  const int saved = app_.RequestSafeBoxSave(text, &amount, &code);
  app_.SetStatusText(wait, false);
  if (saved != 0) {
    TellSafeBox(CMD_SAFEBOX_REFRESH);
    RememberAmount(amount);
    ShowResult("银子已经存入保险箱！");
    return;
  }
  // On failure the text filled in by the request is shown and nothing is remembered.
  ShowMessage(text);
  if (code == RSP_SAFE_BOX_GIFT_LIMIT && amountBox_ != nullptr) {
    // The server says how much may go: offered at the next opening.
    amountBox_->ClearText();
    amountBox_->AppendText(std::to_string(amount).c_str());
  }
}

int32_t SaveDepositDlg::HandleEvent(EngineEvent* ev) {
  if (ev->eventId == CMD_SAVE_CONFIRM) ConfirmSave();
  if (ev->eventId == CMD_SAVE_SEND) SendSave();
  return CDepositDialog::HandleEvent(ev);
}

// ---- take

TakeDepositDlg::TakeDepositDlg(SafeBoxApp& app)
    : CDepositDialog(app, {"TakeDepositDlg", "划拨到游戏", "Take", CMD_TAKE_CONFIRM, CMD_TAKE_CANCEL}) {}

void TakeDepositDlg::DrawTexts(CEngineSprite& s) {
  const int32_t w = s.GetCanvasWidth(), h = s.GetCanvasHeight();
  DrawLabel(s, 0, h / 7, "从保险箱中取出");
  DrawLabel(s, w - 26, h / 7, "两");
  DrawLabel(s, 0, static_cast<int32_t>(0.4 * h + 5), "到");
  DrawGameName(s, 30, static_cast<int32_t>(0.4 * h - 1), gameName_);
}

void TakeDepositDlg::PlaceAmountBox(CComboBox& box, const CEngineSprite& s) {
  box.SetPosition(s.GetLeft() + 145, s.GetTop() + static_cast<int32_t>(s.GetWidth()) / 7 - 5);
}

// Three outcomes: a protected box opens the keypad and the take waits for its answer; a box
// without a password sends the take at once; any other code shows the server's text and leaves the
// dialog open with the amount still in it.
void TakeDepositDlg::QueryPassword() {
  amount_ = ReadTypedAmount();
  if (amount_ <= 0) return;
  const char* wait = "正在查询保护密码，请稍等......";
  app_.SetStatusText(wait, true);
  std::string text;
  uint32_t record[6] = {}, code = 0;
  const int protectedBox = app_.RequestSafeBoxPasswordQuery(text, record, &code);
  app_.SetStatusText(wait, false);
  if (protectedBox != 0) {
    // Set before the keypad is shown, so that its answer finds the flag in place.
    awaitingAnswer_ = true;
    app_.ShowKeyPad(static_cast<int32_t>(record[1]), KEYPAD_RECEIVER_TAKE_DIALOG);
    HideDialog(*this);
  } else if (code == RSP_SAFE_BOX_NO_PASSWORD) {
    SendTake();
    HideDialog(*this);
  } else {
    ShowMessage(text);
  }
}

void TakeDepositDlg::SendTake() {
  if (amount_ <= 0) return;
  const char* wait = "正在取银子，请您稍等......";
  app_.SetStatusText(wait, true);
  std::string text;
  // The keypad's answer is fetched on both paths, also when no password was asked for.
  const int taken = app_.RequestSafeBoxTake(text, amount_, app_.TakeKeyPadAnswer());
  app_.SetStatusText(wait, false);
  if (taken == 0) {
    ShowMessage(text);
    return;
  }
  // Reached only after a successful take, so a refused amount never gets into the list.
  RememberAmount(amount_);
  TellSafeBox(CMD_SAFEBOX_REFRESH);
  char result[256];
  std::snprintf(result, sizeof result, "银子已经成功划入 %s", gameName_.c_str());
  ShowResult(result);
}

int32_t TakeDepositDlg::HandleEvent(EngineEvent* ev) {
  if (ev->eventId == CMD_TAKE_CONFIRM) QueryPassword();
  if (ev->eventId == CMD_KEYPAD_TAKE_ANSWER && awaitingAnswer_) {
    // Only the answer to this dialog's own password query sends a take.
    awaitingAnswer_ = false;
    // The flag is already cleared here, so a repeated answer event cannot send the same take
    // twice.
    SendTake();
  }
  return CDepositDialog::HandleEvent(ev);
}

}  // namespace panels
