// While a recorded game is played back through the notification sink, whatever its handlers ask
// goes nowhere: the local game server on loopback receives none of it; live requests go out again
// once the playback ends.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/RequestClientFixture.h"

namespace {

constexpr uint32_t kStartGame = 201160;

class PlaybackRequestTest : public testsupport::RequestClientFixture {};

bool ServerReceived(localgame::GameServer& server, uint32_t requestId) {
  for (const localgame::WireMessage& message : server.Received()) {
    if (message.MessageId() == requestId) return true;
  }
  return false;
}

TEST_F(PlaybackRequestTest, ARecordingBeingPlayedSendsNoRequest) {
  ConnectDirect();
  sink_.SetPlayback(true);
  std::string text;
  EXPECT_EQ(client_.RequestStartGame(text), 0);
  EXPECT_FALSE(ServerReceived(*server_, kStartGame));

  sink_.SetPlayback(false);
  text.clear();
  EXPECT_EQ(client_.RequestStartGame(text), 1) << text;
  localgame::WireMessage message;
  EXPECT_TRUE(server_->TakeRequest(kStartGame, message));
}

}  // namespace
