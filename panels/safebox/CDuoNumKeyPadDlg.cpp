#include "panels/safebox/CDuoNumKeyPadDlg.h"

namespace panels {

void CDuoNumKeyPadDlg::Submit() {
  const size_t typed = GetTypedCount();
  NumKeyPadDlg::Submit();
  // The base refused the length and kept the keypad open: there is no answer to hand on.
  if (typed < KEYPAD_MIN_DIGITS || typed > KEYPAD_MAX_DIGITS) return;
  const int32_t answer = TakeAnswer();
  const CEngineObject* view = FindObjectByName("MainGame");
  if (view == nullptr) return;
  const EngineEvent told{view->GetId(), CMD_AUTO_REFILL_ANSWER, static_cast<uintptr_t>(amount_),
                         static_cast<uintptr_t>(static_cast<uint32_t>(answer))};
  StartTimer(AUTO_REFILL_ANSWER_DELAY_MS, &told);
}

}  // namespace panels
