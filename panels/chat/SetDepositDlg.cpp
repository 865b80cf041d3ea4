/*
 * Builds a dialog of six editable amounts and stores them for the user. Create draws the hint and
 * the rows on one content surface, SetAmounts fills the boxes, and the save event reads them back,
 * writes them and hides the dialog. The cancel event only hides it, leaving amounts_ as it was.
 * Both events are still passed on to the base class.
 */
#include "panels/chat/SetDepositDlg.h"

#include <memory>
#include <string>

#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/safebox/CDepositAmountList.h"
#include "panels/safebox/CInputBox.h"
#include "panels/safebox/SafeBoxApp.h"
#include "panels/safebox/SafeBoxDialogs.h"
#include "platform/IniFile.h"

namespace panels {

namespace {
constexpr int32_t kSetWidth = 260, kSetHeight = 270;
constexpr int32_t kBoxWidth = 90, kAmountLimit = 8, kRowTop = 40, kRowStep = 25;
constexpr uint32_t kSetLineColour = 0x64A08C;
}  // namespace

void SetDepositDlg::Create() {
  SetName("SetDepositDlg");
  CreateDialogFrame(*this, kSetWidth, kSetHeight, "快速设银");
  CEngineSprite* surface = BuildDialogContent(*this);
  // Without a surface no boxes are made and boxes_ keeps its null entries, which SetAmounts and
  // SaveAmounts therefore skip.
  if (surface == nullptr) return;
  // The hint must come first: it clears the surface, and the font and colour it leaves set are
  // used for the row labels.
  DrawHint(*surface);
  BuildAmountRows(*surface);
  const EngineRect r = GetContentRect();
  MakeOkCancelButtons(*this, *surface, CMD_QUICKSET_SAVE, CMD_QUICKSET_CANCEL,
                      GetTop() + r.top + 9 * (r.bottom - r.top) / 10 + 2);
}

void SetDepositDlg::DrawTitle() { DrawDialogTitle(titleSurface_, title_); }

void SetDepositDlg::DrawHint(CEngineSprite& s) {
  s.Clear();
  s.SetFont(12, 400, "宋体");
  s.SetTextColour(0, 1.0);
  s.SetTextSpacing(0, 4);
  s.DrawText(0, 0, "你可以直接把游戏当前银子设置为下面六个设定值中的一个。");
  const int32_t y = 5 * s.GetCanvasHeight() / 6 + 5;
  s.SetTextColour(kSetLineColour, 1.0);
  s.DrawLine(0, y, s.GetCanvasWidth(), y);
  s.SetTextColour(0, 1.0);
}

void SetDepositDlg::BuildAmountRows(CEngineSprite& s) {
  for (size_t k = 0; k < QUICK_SET_ROWS; ++k) {
    // The rows start at 40, 65, 90, 115, 140 and 165.
    const int32_t y = kRowTop + kRowStep * static_cast<int32_t>(k);
    s.DrawText(40, y, (std::to_string(k + 1) + ".").c_str());
    s.DrawText(165, y, "两");
    auto* box = new CInputBox;
    box->SetZ(GetZ() + DIALOG_PART_Z);
    AddObject(box);
    box->SetMaxLength(kAmountLimit);
    box->SetBoxWidth(kBoxWidth);
    box->SetPosition(s.GetLeft() + 110, s.GetTop() + y + 7);
    box->Show();
    box->Invalidate();
    s.AddChild(box, CHILD_LINK_FOLLOW_ALL);
    boxes_[k] = box;
  }
  s.Invalidate();
}

void SetDepositDlg::SetAmounts(const QuickSetAmounts& amounts) {
  amounts_ = amounts;
  for (size_t k = 0; k < QUICK_SET_ROWS; ++k) {
    if (boxes_[k] == nullptr) continue;
    boxes_[k]->ClearText();
    boxes_[k]->AppendText(std::to_string(amounts_[k]).c_str());
  }
}

void SetDepositDlg::SaveAmounts() {
  const std::string path = app_.GetUserDataPath();
  platform::IniFile file(path);
  bool written = true;
  for (size_t k = 0; k < QUICK_SET_ROWS; ++k) {
    if (boxes_[k] == nullptr) continue;
    // GetText hands over a heap array, which the pointer frees at the end of each round.
    std::unique_ptr<char[]> text(boxes_[k]->GetText());
    amounts_[k] = ReadAmount(text.get());
    // The write stands before the && so that one failed row does not stop the later rows from
    // being written, while the failure is still remembered.
    written = file.WriteInt("FIXDEPOSIT", "Fix" + std::to_string(k), amounts_[k]) && written;
  }
  if (!written) WriteRunLog("quick-set amounts: could not write %s", path.c_str());
  HideDialog(*this);
}

int32_t SetDepositDlg::HandleEvent(EngineEvent* ev) {
  if (ev->eventId == CMD_QUICKSET_SAVE) SaveAmounts();
  if (ev->eventId == CMD_QUICKSET_CANCEL) HideDialog(*this);
  return CFramedPanel::HandleEvent(ev);
}

}  // namespace panels
