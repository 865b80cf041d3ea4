/*
 * Builds the lottery box on one canvas sprite and runs each draw as a chain of timer steps. A
 * click on the start button resets the ring, starts the first step and tells the owner; the owner
 * hands in the result through StopOn, and the steps go on until the ring lands on that cell at its
 * slowest pace. ShowPrize then shows the silver title or the phone panel, asks the owner for a
 * delay and decides the start button from the counters. Buttons, timers and the canvas all report
 * through HandleEvent, so a draw moves on only by events sent to this block's id.
 */
#include "activities/LotteryBox.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "activities/ActivityButtons.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/controls/DialogKeys.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "panels/safebox/CDigitEdits.h"
#include "panels/dialogs/SkinPieces.h"

namespace activities {

namespace {

constexpr uint32_t CANVAS_KEY = 0xFF00FF;
constexpr double JUST_ABOVE = 0.0000001;
constexpr const char* DIGITS_IMAGE = "digit_获奖数字";
constexpr uint32_t LOTTERY_DIGIT_FLAGS = 0;
constexpr int32_t PHONE_DIGITS = 11;
// The phone panel follows the canvas in everything but showing and hiding.
constexpr uint32_t PHONE_PANEL_LINK = 0x180A2;
constexpr int32_t SILVER_PRIZE = 1;
constexpr int32_t RING_LEFT = 83, RING_TOP = 96, RING_PITCH_X = 122, RING_PITCH_Y = 76;
constexpr uint32_t WHITE = 0xFFFFFF;

// Cells that could not be created stay null in the ring, so the null test here lets the ring turn
// past them.
void ShowFrame(CEngineImage* cell, uint32_t frame) {
  if (cell == nullptr) return;
  cell->SelectFrame(frame);
  cell->Invalidate();
}

}  // namespace

// The canvas comes first because every builder takes its position and depth from it. Without a
// canvas the box stays empty and the member pointers stay null, which is why the methods below
// test them.
void LotteryBox::OnCreate() {
  canvas_ = CreateSprite(CANVAS_WIDTH, CANVAS_HEIGHT, CANVAS_KEY);
  if (canvas_ == nullptr) return;
  canvas_->SetZ(CANVAS_Z);
  canvas_->SetTopmost();
  canvas_->SetInputEnabled(true);
  canvas_->BindEventTo(EVENT_RBUTTON_UP, GetId(), CMD_LOTTERY_CLOSE, 0, 0);
  SetBody(canvas_, CHILD_LINK_FOLLOW_ALL);
  BuildButtons();
  BuildTitle();
  DrawCounters();
  BuildRing();
  BuildPhonePanel();
  // Opened by the player, it joins the dialogs' layer with all it carries, as the table's refill box
  // does: where the open side panel lies over the table (800 x 600) the box shows above the panel.
  canvas_->RaiseToDialogLayer();
  SetName("LotteryBox");
}

void LotteryBox::BuildButtons() {
  const double left = canvas_->GetLeft(), top = canvas_->GetTop(), cz = canvas_->GetZ();
  start_ = MakeActivityButton(*this, *canvas_, "开始抽奖", {GetId(), CMD_LOTTERY_START, 0, 0}, cz + JUST_ABOVE, true);
  if (start_ != nullptr) start_->SetPosition(left + 265, top + 249);
  // Above the canvas like the start button: under it, only a sliver of the close box showed and a
  // click on it reached the canvas.
  close_ = MakeActivityButton(*this, *canvas_, "btn_活动关闭", {GetId(), CMD_LOTTERY_CLOSE, 0, 0}, cz + JUST_ABOVE, true);
  if (close_ != nullptr) close_->SetPosition(canvas_->GetRight() - 12, top + 10);
  DialogKeys::AnswerWith(*this, nullptr, close_);
}

void LotteryBox::BuildTitle() {
  const ImagePlacement title = panels::SkinImage(*this, "bit_silverTitle");
  silverTitle_ = CreateImage(&title);
  if (silverTitle_ == nullptr) return;
  // The title and its digits at +11 lie above the prize cells at +1 and below the phone panel at
  // +100.
  silverTitle_->SetZ(canvas_->GetZ() + 10);
  silverTitle_->SetPosition(canvas_->GetX(), canvas_->GetY() - 250);
  canvas_->AddChild(silverTitle_, CHILD_LINK_FOLLOW_ALL);
  silverDigits_ = new CNumberDisplay;
  AddObject(silverDigits_);
  silverDigits_->CreateDigits(DIGITS_IMAGE, LOTTERY_DIGIT_FLAGS);
  silverDigits_->SetZ(silverTitle_->GetZ() + 1);
  silverDigits_->SetPosition(silverTitle_->GetLeft() + 292, silverTitle_->GetTop() + 43);
  silverTitle_->AddChild(silverDigits_, CHILD_LINK_FOLLOW_ALL);
  // Hidden only after the digits are attached, so that they go with the title through their link.
  silverTitle_->Hide();
}

void LotteryBox::BuildRing() {
  // These are cell centres: the last column is at 83 + 3 * 122 = 449, which leaves the same 83 to
  // the right edge of the 532 wide canvas.
  const auto x0 = int32_t(canvas_->GetLeft() + RING_LEFT);
  const auto y0 = int32_t(canvas_->GetTop() + RING_TOP);
  for (size_t i = 0; i < PRIZE_CELLS; ++i) {
    const ImagePlacement image = panels::SkinImage(*this, PRIZE_NAMES[i]);
    CEngineImage* cell = CreateImage(&image);
    cells_[i] = cell;
    if (cell == nullptr) continue;
    // Clockwise round a 4 x 4 grid from its top-left corner, three cells a side.
    const auto k = int32_t(i % 3);
    int32_t x = x0, y = y0;
    // Each side leaves out its last corner, which begins the next side. Cell 4 is side 1, k = 1,
    // at x0 + 366, y0 + 76; cell 7 is side 2, k = 1, at x0 + 244, y0 + 228; cell 11 is side 3, k =
    // 2, at x0, y0 + 76, just below cell 0.
    switch (i / 3) {
      case 0: x = x0 + RING_PITCH_X * k; break;
      case 1: x = x0 + 3 * RING_PITCH_X, y = y0 + RING_PITCH_Y * k; break;
      case 2: x = x0 + 3 * RING_PITCH_X - RING_PITCH_X * k, y = y0 + 3 * RING_PITCH_Y; break;
      default: y = y0 + 3 * RING_PITCH_Y - RING_PITCH_Y * k; break;
    }
    cell->SetZ(canvas_->GetZ() + 1);
    cell->SetPosition(x, y);
    canvas_->AddChild(cell, CHILD_LINK_FOLLOW_ALL);
  }
}

void LotteryBox::BuildPhonePanel() {
  const ImagePlacement image = panels::SkinImage(*this, "bit_phoneTextBack");
  phonePanel_ = CreateImage(&image);
  if (phonePanel_ == nullptr) return;
  phonePanel_->SetZ(canvas_->GetZ() + 100);
  phonePanel_->SetPosition(canvas_->GetX(), canvas_->GetY());
  canvas_->AddChild(phonePanel_, PHONE_PANEL_LINK);
  const double z = phonePanel_->GetZ() + 1;
  phoneInput_ = new panels::CDigitInputBox;
  AddObject(phoneInput_);
  phoneInput_->SetSkin("textbox");
  phoneInput_->SetMaxLength(PHONE_DIGITS);
  phoneInput_->SetZ(z);
  phoneInput_->SetPosition(phonePanel_->GetX(), phonePanel_->GetY());
  if (phoneInput_->GetDigitEdit() != nullptr) {
    // The edit keeps a plain pointer to this box and calls it on text changes, so the box must
    // outlive the edit's use of it.
    phoneInput_->GetDigitEdit()->SetOwner(
        [](const char* text, void* box) { static_cast<LotteryBox*>(box)->OnPhoneChanged(text); }, this);
  }
  phonePanel_->AddChild(phoneInput_, CHILD_LINK_FOLLOW_ALL);
  phoneInput_->Hide();
  phoneOk_ = MakeActivityButton(*this, *phonePanel_, "bit_phoneOK", {GetId(), CMD_LOTTERY_PHONE_OK, 0, 0}, z, false);
  if (phoneOk_ != nullptr) phoneOk_->SetPosition(phonePanel_->GetX(), phonePanel_->GetBottom() - 76);
  phoneDigits_ = new CNumberDisplay;
  AddObject(phoneDigits_);
  phoneDigits_->CreateDigits(DIGITS_IMAGE, LOTTERY_DIGIT_FLAGS);
  phoneDigits_->SetZ(z);
  phoneDigits_->SetPosition(phonePanel_->GetLeft() + 264, phonePanel_->GetTop() + 43);
  phonePanel_->AddChild(phoneDigits_, CHILD_LINK_FOLLOW_ALL);
  phonePanel_->Hide();
}

void LotteryBox::DrawCounters() {
  if (canvas_ == nullptr) return;
  // The lines are painted into the canvas itself, so old numbers must be wiped and the background
  // drawn again before the new text.
  canvas_->Clear();
  const ImagePlacement background = panels::SkinImage(*this, "抽奖底框");
  if (background.image != nullptr) {
    canvas_->DrawImage(&background, 0, 0, background.width, background.height, 0.0, 1.0);
  }
  canvas_->SetFont(19, 700, "宋体");
  canvas_->SetTextColour(WHITE, 1.0);
  const std::string played = "您已经进行了：" + std::to_string(counters_.Progress()) + " / " +
                             std::to_string(counters_.roundsPerDraw) + "局";
  canvas_->DrawTextCentred(265, 165, played.c_str());
  const std::string left = "今天还剩 " + std::to_string(counters_.RemainingToday()) + " 次抽奖机会";
  canvas_->DrawTextCentred(265, 188, left.c_str());
  canvas_->Invalidate();
}

void LotteryBox::Show() {
  CEngineBlock::Show();
  // StopRing must run before ResetRing, which forgets the sound channel that StopRing needs to
  // silence.
  StopRing();
  ResetRing();
  // Done after the base class has shown the block, because the title follows the canvas in showing
  // and would appear with an old prize.
  if (silverTitle_ != nullptr) silverTitle_->Hide();
  Invalidate();
}

void LotteryBox::Hide() {
  CEngineBlock::Hide();
  StopRing();
  ResetRing();
  Invalidate();
}

void LotteryBox::SetCounters(const LotteryCounters& counters, int32_t delaySeconds) {
  counters_ = counters;
  DrawCounters();
  ScheduleStartEnable(delaySeconds);
}

void LotteryBox::ScheduleStartEnable(int32_t seconds) {
  if (start_ == nullptr) return;
  if (seconds > 0) {
    start_->Enable(false);
    // Whether a draw is earned is settled now and travels in param1; the timer event only applies
    // it. A delay of 5 seconds gives a 5000 ms timer, while zero or less sets the button at once.
    const EngineEvent enable{GetId(), CMD_LOTTERY_ENABLE_START, counters_.CanStart() ? 1u : 0u, 0};
    StartTimer(uint32_t(seconds) * 1000, &enable);
    return;
  }
  start_->Enable(counters_.CanStart());
}

void LotteryBox::StartDraw() {
  // The last prize's title or phone panel is on the screen; the panel's input goes with it.
  ShowOrHide(phonePanel_, false);
  ShowOrHide(silverTitle_, false);
  StopRing();
  ResetRing();
  interval_ = FIRST_STEP_MS;
  const EngineEvent step{GetId(), CMD_LOTTERY_STEP, 0, 0};
  stepTimer_ = StartTimer(interval_, &step);
  if (start_ != nullptr) start_->Enable(false);
  // Told last, so that an owner who calls StopOn from inside this call finds the ring reset.
  // ResetRing clears the target, and a result given before it would be lost.
  owner_.OnDrawStarted();
}

// One step: darkens the cell left behind, moves on, then either stops or lights the new cell and
// starts the next timer. The first step goes from -1 to cell 0, and every return to cell 0 adds a
// lap.
void LotteryBox::OnSpinStep() {
  stepTimer_ = 0;
  previous_ = current_;
  if (current_ >= 0) ShowFrame(cells_[size_t(current_)], 0);
  if (++current_ >= int(PRIZE_CELLS)) {
    current_ = 0;
    ++laps_;
  }
  // Both conditions are needed: the result is in and the ring has slowed fully. Until a target is
  // set, the ring keeps turning at 300 ms a step. No timer is started on this path, so IsTurning
  // turns false.
  if (target_ >= 0 && current_ == target_ && interval_ >= SLOWEST_STEP_MS) {
    if (soundChannel_ != 0) StopSound(soundChannel_);
    soundChannel_ = 0;
    ShowPrize();
    PlaySound("中奖了", 0, nullptr);
    return;
  }
  if (soundChannel_ == 0) {
    soundChannel_ = PlaySound("water", 0, nullptr);
  } else {
    ResumeSound(soundChannel_, true);
  }
  // Faster during the first two laps, then slower until the stop.
  const int64_t next = laps_ > 1 ? int64_t(interval_) + STEP_CHANGE_MS : int64_t(interval_) - STEP_CHANGE_MS;
  interval_ = uint32_t(std::clamp<int64_t>(next, FASTEST_STEP_MS, SLOWEST_STEP_MS));
  const EngineEvent step{GetId(), CMD_LOTTERY_STEP, 0, 0};
  stepTimer_ = StartTimer(interval_, &step);
  ShowFrame(cells_[size_t(current_)], 1);
}

void LotteryBox::StopRing() {
  // A pending timer is the sign of a turning ring; after a normal stop there is none, and
  // OnSpinStep has already ended the sound.
  if (stepTimer_ == 0) return;
  if (soundChannel_ != 0) StopSound(soundChannel_);
  CancelTask(stepTimer_);
  stepTimer_ = 0;
}

void LotteryBox::ResetRing() {
  for (CEngineImage* cell : cells_) ShowFrame(cell, 0);
  laps_ = 0;
  current_ = previous_ = target_ = -1;
  soundChannel_ = 0;
}

void LotteryBox::StopOn(int cell, int32_t kind, int32_t amount, const LotteryCounters& after, bool atOnce) {
  // Only stored while the ring turns: the canvas keeps the old counters until ShowPrize, so the
  // lines do not give away the end of the draw early.
  target_ = cell;
  counters_ = after;
  prizeKind_ = kind;
  prizeAmount_ = amount;
  if (!atOnce) return;
  StopRing();
  ShowPrize();
}

void LotteryBox::ShowPrize() {
  // A target of -1, when no cell matches the prize, lights nothing, but the prize itself is still
  // shown.
  if (target_ >= 0 && target_ < int(PRIZE_CELLS)) ShowFrame(cells_[size_t(target_)], 1);
  if (prizeKind_ == SILVER_PRIZE) {
    if (silverDigits_ != nullptr) silverDigits_->SetValue(prizeAmount_);
    if (silverTitle_ != nullptr) silverTitle_->Show();
    if (phonePanel_ != nullptr) phonePanel_->Hide();
    if (phoneInput_ != nullptr) phoneInput_->Hide();
  } else {
    if (phoneDigits_ != nullptr) phoneDigits_->SetValue(prizeAmount_);
    if (silverTitle_ != nullptr) silverTitle_->Hide();
    if (phonePanel_ != nullptr) phonePanel_->Show();
    if (phoneInput_ != nullptr) {
      phoneInput_->Show();
      phoneInput_->ClearText();
    }
    // The field has just been emptied, so the button stays off until OnPhoneChanged sees a full
    // number.
    if (phoneOk_ != nullptr) phoneOk_->Enable(false);
  }
  // The owner's delay is fetched once the prize is visible; the start button then follows the
  // counters that StopOn stored.
  const int32_t delay = owner_.OnPrizeReached();
  DrawCounters();
  ScheduleStartEnable(delay);
  Invalidate();
}

void LotteryBox::OnPhoneChanged(const char* text) {
  if (phoneOk_ == nullptr) return;
  const std::string typed = text != nullptr ? text : "";
  phoneOk_->Enable(IsValidPhoneNumber(typed));
}

void LotteryBox::SubmitPhone() {
  if (phoneInput_ == nullptr) return;
  // GetText hands over an array that the caller frees, hence the unique_ptr with delete[].
  std::unique_ptr<char[]> text(phoneInput_->GetText());
  const std::string typed = text != nullptr ? text.get() : "";
  if (!IsValidPhoneNumber(typed)) return;
  // The panel needs no test of its own: the input exists only if the panel was created before it.
  phonePanel_->Hide();
  phoneInput_->Hide();
  owner_.OnPhoneConfirmed(typed);
}

int32_t LotteryBox::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case CMD_LOTTERY_START:
      StartDraw();
      return 1;
    case CMD_LOTTERY_STEP:
      OnSpinStep();
      return 1;
    case CMD_LOTTERY_ENABLE_START:
      if (start_ != nullptr) start_->Enable(ev->param1 != 0);
      return 1;
    case CMD_LOTTERY_PHONE_OK:
      SubmitPhone();
      return 1;
    case CMD_LOTTERY_CLOSE:
      // The box does not hide itself; the owner decides what closing means. The close button and a
      // right click on the canvas both arrive here.
      owner_.OnBoxClosed();
      return 1;
    default:
      return CEngineBlock::HandleEvent(ev);
  }
}

}  // namespace activities
