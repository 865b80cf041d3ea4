#pragma once
// The automatic refill from the safe box: when the refill is on and the
// silver the player carries at the table is below the threshold, the
// shortfall is taken from the safe box, after the protection-password keypad
// when the box has a password. The refill box sets the threshold and the
// switch; the view runs the check a while after each hand and hands on the
// keypad's answer.

#include <cstdint>
#include <string>

class CEngineActor;

namespace panels {
class CDuoNumKeyPadDlg;
class SafeBoxApp;
}  // namespace panels

namespace table {
class IAutoRefillHost;
class IDuoActivityHost;
}  // namespace table

namespace activities {

class CDuoAutoRefill {
 public:
  static constexpr double KEYPAD_DEPTH = 89980;
  // What the requests are left to settle before the next step.
  static constexpr uint32_t SETTLE_MS = 100;

  // All four outlive the refill; the keypad joins `scene`.
  CDuoAutoRefill(table::IDuoActivityHost& host, table::IAutoRefillHost& view, panels::SafeBoxApp& app,
                 CEngineActor& scene)
      : host_(host), view_(view), app_(app), scene_(scene) {}

  void SetAutoRefill(int64_t threshold, bool on);
  // After a hand: the settings read afresh from the player's file, then a
  // refill when one is due. Never for a looker-on.
  void CheckAutoRefill();
  // Brings the carried silver up to `target`: at once when the safe box has
  // no protection password, else through the keypad.
  void AutoRefillFromSafeBox(int64_t target);
  // The keypad's answer: takes `amount` when a keypad of the refill is
  // waiting for it; any other answer does nothing.
  void TakeSilverForAutoRefill(int64_t amount, int32_t answer);

  int64_t GetThreshold() const { return threshold_; }
  bool IsOn() const { return on_; }
  panels::CDuoNumKeyPadDlg* GetKeyPad() const { return keypad_; }

 private:
  void ShowKeyPad(int32_t factor, int32_t amount);
  void Take(int32_t amount, int32_t answer);
  void ReportFailedTake(const std::string& reason);

  table::IDuoActivityHost& host_;
  table::IAutoRefillHost& view_;
  panels::SafeBoxApp& app_;
  CEngineActor& scene_;
  int64_t threshold_ = 0;
  bool on_ = false;
  // Made on the first refill that needs the password; the scene owns it.
  panels::CDuoNumKeyPadDlg* keypad_ = nullptr;
  bool awaitingAnswer_ = false;
};

}  // namespace activities
