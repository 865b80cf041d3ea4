// The start-up and exit of the application against the local game server on
// loopback, through the real request client, without a screen.
#include <gtest/gtest.h>

#include <memory>

#include "RecordingApp.h"
#include "ScratchFolder.h"
#include "net/MahjongNotifySink.h"
#include "net/MahjongRequestClient.h"
#include "net/GameRequestClient.h"
#include "engine/core/EngineLog.h"
#include "platform/LittleEndian.h"
#include "platform/LocalTime.h"
#include "platform/MessageLoop.h"
#include "platform/ProgramFolder.h"
#include "rules/RulesLog.h"
#include "shell/app/GameAppServices.h"
#include "shell/app/RequestClientLink.h"
#include "table/data/CDuoGameData.h"
#include "localgame/GameServer.h"

namespace {

using testshell::Log;
using localgame::GameServer;

// SetUp writes it to the program's ini and the server reads it back from there, so client and
// server can't disagree on it.
constexpr const char* GAME_KEY = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

// Application, real request client and server live in one process. The application reaches the
// client through link_, while client and sink reach the application's state through services_.
// Application, hall and window factory write to one log, which gives the order of events across
// them.
class ServerStartupTest : public testing::Test {
 protected:
  void SetUp() override {
    // Has to come before the application runs, as its ini and logs are looked for in this folder.
    platform::SetProgramFolder(folder_.Path());
    // The channel's keys are configuration of the program ini, shared with the server.
    folder_.Write("qomi.ini", std::string("[NETKEYS]\r\nSlot2=") + GAME_KEY + "\r\n");
    localgame::Key key;
    ASSERT_TRUE(GameServer::KeyFromSettings(folder_.Path() + "qomi.ini", 2, key));
    server_ = std::make_unique<GameServer>(key);
    server_->AnswerFrameworkDefaults();
    // The server must be serving before the command line is built below, which needs its port.
    ASSERT_TRUE(server_->StartServing());
    client_.SetApp(&services_);
    sink_.SetApp(&services_);
    app_.SetServerLink(&link_);
    app_.SetHallNotifier(&hall_);
    // Called from within the start-up. Logging the requests received by that moment proves that
    // the version check came before the window, which a look at the server after the run could not
    // show.
    app_.SetMainFrameFactory([this](shell::CGameApp&) -> uintptr_t {
      log_.push_back("main window after " + RequestsSoFar());
      platform::PostQuitMessage(0);  // the message loop ends at once
      return 0x1234;
    });
    app_.SetCommandLineText("\"30|127.0.0.1|5|1234|0|777|3|1|0|0|Zhang San|" + std::to_string(server_->Port()) +
                            "\"");
  }
  void TearDown() override {
    client_.Disconnect();
    server_->StopServing();
    platform::SetProgramFolder("");
  }

  // The ids of the requests the server has received, in order.
  std::string RequestsSoFar() {
    // Joins the ids with single spaces: ids 1 and 2 give "1 2", and no requests give an empty
    // string.
    std::string ids;
    for (const auto& message : server_->Received()) ids += (ids.empty() ? "" : " ") + std::to_string(message.MessageId());
    return ids;
  }

  ScratchFolder folder_;
  // Declared ahead of app_ and hall_, which keep references to it; likewise services_ follows
  // app_, client_, sink_ and store_, and link_ follows client_.
  Log log_;
  std::unique_ptr<GameServer> server_;
  testshell::TestApp app_{log_};
  net::CMahjongRequestClient client_;
  net::CMahjongNotifySink sink_;
  table::CDuoGameData store_{app_};
  shell::GameAppServices services_{app_, &client_, &sink_, &store_};
  shell::RequestClientLink link_{client_};
  testshell::RecordingHall hall_{log_};
};

TEST_F(ServerStartupTest, AMatchingVersionConnectsChecksThenCreatesTheMainWindowAndExitsInOrder) {
  EXPECT_EQ(app_.Run(), 0);
  // 4660 is 0x1234, the window value the factory returns.
  const Log expected = {"crash writer", "main window after 201001", "hall window 4660"};
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(server_->Greeting().empty(), false);
  EXPECT_EQ(app_.NewerVersionMajor(), 0);
  // The exit saved the settings and stopped the relay thread.
  EXPECT_NE(folder_.Read("qomi.ini").find("[GAMESET]"), std::string::npos);
  // Saving the settings must not drop the channel's key, which the test wrote and the application
  // did not set.
  EXPECT_NE(folder_.Read("qomi.ini").find("Slot2="), std::string::npos);
  EXPECT_EQ(app_.CommThread(), nullptr);
}

TEST_F(ServerStartupTest, TheRulesModelLogsToTheDailyLogBesideTheProgram) {
  ASSERT_EQ(app_.Run(), 0);
  // Logged after Run has returned, so the route into the daily log has to outlast the run.
  rules::LogPrintf("chair %d has no tiles", 1);
  EXPECT_NE(folder_.Read(DailyLogName(platform::GetLocalTime())).find("chair 1 has no tiles"), std::string::npos);
}

TEST_F(ServerStartupTest, ANewerServerShowsTheTooOldTextAndTellsTheHallWithoutAMainWindow) {
  // Replaces the default reply, so it must be set before Run sends the check.
  server_->SetReply(net::REQ_CHECK_VERSION, {10, GameServer::VersionReply(9, 0)});
  EXPECT_EQ(app_.Run(), 1);
  // No main window was made, so the hall is told of window 0 and there is no "hall window" entry.
  const Log expected = {"crash writer", "wait 3000 showing 您的游戏程序太旧了,必须下载新的程序才能玩游戏。",
                        "hall state 0"};
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(RequestsSoFar(), "201001");
  EXPECT_EQ(app_.NewerVersionMajor(), 9);
  EXPECT_EQ(app_.GetMainWindow(), 0u);
  EXPECT_EQ(app_.CommThread(), nullptr);
}

TEST_F(ServerStartupTest, EnteringTheTableSendsMyRecordFromTheStateAndKeepsTheStartData) {
  // InitInstance instead of Run leaves the application started, with no exit yet, so the test must
  // call ExitInstance itself at the end.
  ASSERT_TRUE(app_.InitInstance());
  app_.Seat(1).userId = 777;
  app_.Seat(1).flags = 0x11;
  app_.Table().tableNo = 3;
  // A value other than 0, so that the 0 expected at the end shows that entering reset it.
  app_.SetEnterResult(5);
  EXPECT_TRUE(app_.EnterGame());
  localgame::WireMessage enter;
  ASSERT_TRUE(server_->TakeRequest(net::REQ_ENTER_GAME, enter, 0));
  // The last word read below starts at byte 20 and ends at byte 24.
  ASSERT_GE(enter.data.size(), 24u);
  const auto word = [&](size_t offset) { return platform::ReadLe32(enter.data.data() + offset); };
  EXPECT_EQ(word(0), 777u);   // my record's first two words
  EXPECT_EQ(word(4), 0x11u);
  EXPECT_EQ(word(8), 30u);    // game id
  EXPECT_EQ(word(16), 3u);    // table
  EXPECT_EQ(word(20), 1u);    // chair
  // Reply 210200: its data is the start record.
  EXPECT_EQ(platform::ReadLe32(services_.GetStartData().data()), 0x5354u);
  // A second word, further into the record, shows that more than its beginning was kept.
  EXPECT_EQ(platform::ReadLe32(services_.GetStartData().data() + 60), 0x454Eu);
  EXPECT_EQ(app_.GetEnterResult(), 0);
  app_.ExitInstance();
}

}  // namespace
