#pragma once
// The automatic refill box ("自动补银框") on the table: the threshold under
// which silver is taken from the safe box, and the switch. It loads both from
// the player's own file when it is built, and on OK writes them there, hands
// them to the table and starts a refill at once when one is due; cancel and
// close only hide it, keeping what the player typed.

#include <cstdint>

#include "engine/scene/CEngineBlock.h"

class CCheckBox;

namespace table {
class IAutoRefillHost;
}

namespace panels {

class CDigitTextEdit;

// A press on the switch's label.
constexpr uint32_t CMD_REFILL_SWITCH_LABEL = 0;
constexpr const char* REFILL_BOX_IMAGE = "自动补银框";
constexpr int32_t REFILL_THRESHOLD_DIGITS = 8;

class CAutoRefillBox : public CEngineBlock {
 public:
  explicit CAutoRefillBox(table::IAutoRefillHost& host) : host_(host) {}

  // Builds the box hidden, then LoadSettings.
  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;
  virtual void ApplySettings();
  void LoadSettings();

  CDigitTextEdit* GetThresholdEdit() const { return edit_; }
  CCheckBox* GetSwitch() const { return switch_; }

 private:
  void BuildExplanation(CEngineImage& background, double centreX, double t, int32_t h);
  void BuildButtons(CEngineImage& background);
  bool RefillIsDue(int64_t threshold) const;
  void HideBox();

  table::IAutoRefillHost& host_;
  CDigitTextEdit* edit_ = nullptr;
  CCheckBox* switch_ = nullptr;
};

}  // namespace panels
