#pragma once
// Replaces the message box backend for the lifetime of the object: every box
// is recorded and answered with a fixed answer.

#include <vector>

#include "platform/MessageBox.h"

class MessageBoxRecorder {
 public:
  explicit MessageBoxRecorder(int answer = platform::IDOK) {
    platform::SetMessageBoxBackend([this, answer](const platform::MessageBoxRequest& request) {
      boxes.push_back(request);
      return answer;
    });
  }
  ~MessageBoxRecorder() { platform::SetMessageBoxBackend({}); }
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  std::vector<platform::MessageBoxRequest> boxes;
};
