#pragma once
// A notification read from a fuzzer's input for a notification sink: the
// first byte picks an id of the target's list (or, past the list, the next
// four bytes are the id), the rest is the payload, copied into a block of its
// own exact size so that a read past it is found.
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "net/GameNotifySink.h"

struct NotifyInput {
  uint32_t id = 0;
  size_t length = 0;
  std::unique_ptr<uint8_t[]> block;

  // Null for an empty payload, as the network layer hands one over.
  const uint8_t* Payload() const { return length != 0 ? block.get() : nullptr; }
};

// Nothing when the input is too short to name an id.
inline std::optional<NotifyInput> ReadNotifyInput(const uint8_t* data, size_t size, std::span<const uint32_t> ids) {
  if (size < 1) return std::nullopt;
  NotifyInput input;
  size_t offset = 1;
  if (data[0] < ids.size()) {
    input.id = ids[data[0]];
  } else {
    if (size < 5) return std::nullopt;
    std::memcpy(&input.id, data + 1, 4);
    offset = 5;
  }
  input.length = size - offset;
  input.block.reset(new uint8_t[input.length != 0 ? input.length : 1]);
  std::memcpy(input.block.get(), data + offset, input.length);
  return input;
}

// Through both ways into a sink: the handler and the record of notifications.
inline void Deliver(net::CGameNotifySink& sink, const NotifyInput& input) {
  sink.Dispatch(input.id, input.Payload(), uint32_t(input.length));
  sink.RecordNotify(input.id, input.Payload(), uint32_t(input.length));
}
