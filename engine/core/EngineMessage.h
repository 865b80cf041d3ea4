#pragma once
// The module message: {target module id (0 = the core), message id, p1, p2}.
// p1 and p2 carry integers or pointers, so they are pointer-sized.

#include <cstdint>
#include <vector>

struct EngineMessage {
  uint32_t target = 0;
  uint32_t msg = 0;
  uintptr_t p1 = 0;
  uintptr_t p2 = 0;
};

// The core's first-in-first-out list of posted messages.
using PostedMessageList = std::vector<EngineMessage>;
