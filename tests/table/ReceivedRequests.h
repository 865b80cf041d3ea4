#pragma once
// What the local game server received, as the table tests read it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/LittleEndian.h"
#include "localgame/GameServer.h"

namespace tabletest {

// The ids of the requests the server has received, in order, once it has at
// least `count` (a request that is not waited for may still be on its way
// when the operation returns); what it has after two seconds otherwise.
inline std::vector<uint32_t> ReceivedIds(localgame::GameServer& server, size_t count) {
  std::vector<uint32_t> ids;
  for (int tries = 0; tries < 200; ++tries) {
    ids.clear();
    for (const localgame::WireMessage& message : server.Received()) ids.push_back(message.MessageId());
    if (ids.size() >= count) break;
    usleep(10000);
  }
  return ids;
}

// The payload of the first request with this id (a test failure when none came).
inline std::vector<uint8_t> ReceivedPayload(localgame::GameServer& server, uint32_t id) {
  for (const localgame::WireMessage& message : server.Received()) {
    if (message.MessageId() == id) return message.data;
  }
  ADD_FAILURE() << "no request " << id;
  return {};
}

// A payload's word at the offset, or -99 when the payload is too short for it.
inline int32_t PayloadWord(const std::vector<uint8_t>& payload, size_t offset) {
  return offset + 4 <= payload.size() ? int32_t(platform::ReadLe32(payload.data() + offset)) : -99;
}

}  // namespace tabletest
