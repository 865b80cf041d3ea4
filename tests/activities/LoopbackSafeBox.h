#pragma once
// The safe box of the local game server on loopback for the refill's tests:
// the server with the request client connected to it (set up and ended by the
// test), and the safe-box application whose requests go to that client while
// its boxes and wait texts are recorded.

#include <string>

#include "tests/panels/SafeBoxFixture.h"
#include "tests/support/RequestClientFixture.h"

namespace activities {

struct LoopbackClient : testsupport::RequestClientFixture {
  void TestBody() override {}
  using RequestClientFixture::ConnectDirect;
  using RequestClientFixture::SetUp;
  using RequestClientFixture::TearDown;
  using RequestClientFixture::app_;
  using RequestClientFixture::client_;
  using RequestClientFixture::server_;
};

struct ServerSafeBoxApp : panels_test::RecordingSafeBoxApp {
  explicit ServerSafeBoxApp(net::CGameRequestClient& client) : client_(client) {}
  int RequestSafeBoxPasswordQuery(std::string& text, uint32_t record[6], uint32_t* code) override {
    return client_.RequestSafeBoxPasswordQuery(text, record, code);
  }
  int RequestSafeBoxTake(std::string& text, int32_t amount, int32_t answer) override {
    return client_.RequestSafeBoxTake(text, amount, answer);
  }
  net::CGameRequestClient& client_;
};

}  // namespace activities
