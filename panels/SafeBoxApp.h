#pragma once
// What the safe box and its dialogs use of the application: its message
// boxes. The program's answers come from the running application; tests
// stand one in.

#include <cstdint>
#include <string>

#include "engine/core/EngineEvent.h"

namespace panels {

// A plain message: one OK button, the countdown answers OK.
constexpr uint32_t SAFE_BOX_MESSAGE_STYLE = 0x30;
// A question: OK and Cancel, the countdown answers Cancel.
constexpr uint32_t SAFE_BOX_QUESTION_STYLE = 0x35;
constexpr int32_t SAFE_BOX_MESSAGE_SECONDS = 10;
constexpr const char* SAFE_BOX_MESSAGE_FACE = "jqf打牌";

class SafeBoxApp {
 public:
  virtual ~SafeBoxApp() = default;
  // With the countdown and face above; events null for none.
  virtual void ShowMessageBox(const std::string& text, const EngineEvent* ok, const EngineEvent* cancel,
                              uint32_t style) = 0;
};

}  // namespace panels
