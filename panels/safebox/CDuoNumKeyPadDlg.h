#pragma once
// The automatic refill's password keypad: the base keypad, told no receiver,
// whose accepted password hands the amount to take and the answer to
// "MainGame" on a later engine tick (80001218), after the keypad has closed.
// A password of the wrong length sends nothing.

#include <cstdint>

#include "panels/safebox/NumKeyPadDlg.h"

namespace panels {

constexpr uint32_t CMD_AUTO_REFILL_ANSWER = 80001218;  // param1 the amount, param2 the answer
// No dialog is told of the answer: only the refill acts on it.
constexpr int32_t KEYPAD_RECEIVER_NONE = -1;
constexpr uint32_t AUTO_REFILL_ANSWER_DELAY_MS = 1;

class CDuoNumKeyPadDlg : public NumKeyPadDlg {
 public:
  using NumKeyPadDlg::NumKeyPadDlg;

  void SetAmount(int64_t amount) { amount_ = amount; }
  int64_t GetAmount() const { return amount_; }
  void Submit() override;

 private:
  int64_t amount_ = 0;
};

}  // namespace panels
