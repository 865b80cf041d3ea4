#pragma once
// The lottery box ("LotteryBox"): a canvas with the two counter lines, a ring
// of twelve prize cells that turns while a draw waits for its result, the
// start and close buttons, the silver prize title and the phone panel where a
// phone-credit winner types the number. The activities decide what it shows;
// the box turns the ring and tells its owner about clicks and the stop.

#include <array>
#include <cstdint>
#include <string>

#include "activities/LotteryCounters.h"
#include "engine/scene/CEngineBlock.h"

class CEngineImage;
class CEngineSprite;
class CImageButton;
class CNumberDisplay;

namespace panels {
class CDigitInputBox;
}

namespace activities {

// The box's own events.
constexpr uint32_t CMD_LOTTERY_START = 80000002;
constexpr uint32_t CMD_LOTTERY_STEP = 80000004;
constexpr uint32_t CMD_LOTTERY_ENABLE_START = 80000007;
constexpr uint32_t CMD_LOTTERY_PHONE_OK = 80000008;
constexpr uint32_t CMD_LOTTERY_CLOSE = 80000009;

class ILotteryBoxOwner {
 public:
  virtual ~ILotteryBoxOwner() = default;
  virtual void OnDrawStarted() = 0;
  // The ring has stopped on the target: the prize shows; answers the seconds
  // the start button then stays disabled.
  virtual int32_t OnPrizeReached() = 0;
  virtual void OnPhoneConfirmed(const std::string& phone) = 0;
  virtual void OnBoxClosed() = 0;
};

class LotteryBox : public CEngineBlock {
 public:
  static constexpr int32_t CANVAS_WIDTH = 532;
  static constexpr int32_t CANVAS_HEIGHT = 401;
  // Above the ranking and sign-in boards (70001) and the ten-round board, below the settings board
  // (80000): two boards the player opened lie one whole above the other.
  static constexpr double CANVAS_Z = 72001;
  static constexpr uint32_t FIRST_STEP_MS = 160;
  static constexpr uint32_t FASTEST_STEP_MS = 40;
  static constexpr uint32_t SLOWEST_STEP_MS = 300;
  static constexpr uint32_t STEP_CHANGE_MS = 20;

  explicit LotteryBox(ILotteryBoxOwner& owner) : owner_(owner) {}

  void OnCreate() override;
  // Shows the box with the ring at rest and without the silver title.
  void Show() override;
  void Hide() override;
  int32_t HandleEvent(EngineEvent* ev) override;

  // New counters: the lines redrawn, the start button enabled after `delay`
  // seconds when a draw is earned.
  void SetCounters(const LotteryCounters& counters, int32_t delaySeconds);
  // The ring stops on `cell` once it has slowed down; with `atOnce` the prize
  // shows now without turning. The counters after the draw are drawn and
  // decide the start button when the prize shows.
  void StopOn(int cell, int32_t kind, int32_t amount, const LotteryCounters& after, bool atOnce);
  void ScheduleStartEnable(int32_t seconds);

  int GetCurrentCell() const { return current_; }
  int GetTargetCell() const { return target_; }
  uint32_t GetStepInterval() const { return interval_; }
  bool IsTurning() const { return stepTimer_ != 0; }
  CImageButton* GetStartButton() const { return start_; }
  CImageButton* GetCloseButton() const { return close_; }
  CImageButton* GetPhoneOk() const { return phoneOk_; }
  panels::CDigitInputBox* GetPhoneInput() const { return phoneInput_; }
  CEngineImage* GetPhonePanel() const { return phonePanel_; }
  CEngineImage* GetSilverTitle() const { return silverTitle_; }
  CEngineImage* GetCell(int i) const { return cells_[size_t(i)]; }
  CEngineSprite* GetCanvas() const { return canvas_; }

 private:
  void BuildButtons();
  void BuildTitle();
  void BuildRing();
  void BuildPhonePanel();
  void DrawCounters();
  void StartDraw();
  void OnSpinStep();
  void StopRing();
  void ResetRing();
  void ShowPrize();
  void SubmitPhone();
  void OnPhoneChanged(const char* text);

  ILotteryBoxOwner& owner_;
  CEngineSprite* canvas_ = nullptr;
  CImageButton* start_ = nullptr;
  CImageButton* close_ = nullptr;
  CEngineImage* silverTitle_ = nullptr;
  CNumberDisplay* silverDigits_ = nullptr;
  CEngineImage* phonePanel_ = nullptr;
  panels::CDigitInputBox* phoneInput_ = nullptr;
  CImageButton* phoneOk_ = nullptr;
  CNumberDisplay* phoneDigits_ = nullptr;
  std::array<CEngineImage*, PRIZE_CELLS> cells_{};
  int current_ = -1;
  int previous_ = -1;
  int target_ = -1;
  int laps_ = 0;
  uint32_t interval_ = FIRST_STEP_MS;
  uint64_t stepTimer_ = 0;
  uint32_t soundChannel_ = 0;
  LotteryCounters counters_;
  int32_t prizeKind_ = 0;
  int32_t prizeAmount_ = 0;
};

}  // namespace activities
