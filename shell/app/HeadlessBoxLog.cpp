/*
 * Registers a backend that answers from the box's style alone, so a caller gets its result without
 * waiting.
 */
#include "shell/app/HeadlessBoxLog.h"

#include "engine/core/EngineLog.h"
#include "platform/MessageBox.h"

namespace shell {

void InstallHeadlessBoxLog() {
  platform::SetMessageBoxBackend([](const platform::MessageBoxRequest& request) {
    WriteRunLog("headless box: %s", request.text.c_str());
    return platform::DefaultMessageBoxAnswer(request.style);
  });
}

}  // namespace shell
