// The client program as the hall starts it, without a screen.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <filesystem>
#include <memory>

#include "ScratchFolder.h"
#include "net/GameRequestClient.h"
#include "engine/core/EngineLog.h"
#include "platform/LocalTime.h"
#include "platform/ProcessSpawn.h"
#include "tests/support/ChildWait.h"
#include "tests/support/ForeignLeaks.h"
#include "tests/support/Loopback.h"
#include "localgame/GameServer.h"

namespace {

using localgame::GameServer;

// Runs a copy of the client as a child process and judges it from outside: by its exit code, the
// files it leaves beside itself and the requests the game server takes from it.
class ProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    // A copy, so that its ini and logs land in the scratch folder beside it.
    std::filesystem::copy_file(QOMI_PROGRAM, program_);
    // Child processes inherit the environment, so this has to be set before a test calls Start.
    setenv("QOMI_HEADLESS", "1", 1);
    testsupport::SuppressForeignLeaks(folder_.Path());
  }
  void TearDown() override {
    // Tests that never call StartServer leave server_ null.
    if (server_) server_->StopServing();
    unsetenv("QOMI_HEADLESS");
    testsupport::EndForeignLeakSuppression();
  }
  // Returns the child's pid at once, so a test can act while the program runs; Run waits for the
  // end and gives the exit code.
  int Start(const std::string& text) { return platform::SpawnProcess(program_, {text}); }
  int Run(const std::string& text) { return platform::WaitForChild(Start(text)); }
  // A serving game server sharing the game key with the program's ini, and
  // the hall's text that points the program at it.
  std::string StartServer(uint32_t versionMajor) {
    // The ini has to exist before KeyFromSettings reads it, and before the program starts; both
    // ends then take the same key from Slot2.
    folder_.Write("qomi.ini", "[NETKEYS]\r\nSlot2=0f1e2d3c4b5a69788796a5b4c3d2e1f0\r\n");
    localgame::Key key;
    EXPECT_TRUE(GameServer::KeyFromSettings(folder_.Path() + "qomi.ini", 2, key));
    server_ = std::make_unique<GameServer>(key);
    server_->AnswerFrameworkDefaults();
    server_->SetReply(net::REQ_CHECK_VERSION, {10, GameServer::VersionReply(versionMajor, 1)});
    EXPECT_TRUE(server_->StartServing());
    // The port is known only once the server is serving, so the text is built last. It is the
    // twelfth field.
    return "\"30|127.0.0.1|5|1234|0|777|3|1|0|0|Zhang San|" + std::to_string(server_->Port()) + "\"";
  }

  ScratchFolder folder_;
  // Initialised from folder_, so it must stay declared after it.
  const std::string program_ = folder_.Path() + "qomi";
  std::unique_ptr<GameServer> server_;
};

TEST_F(ProgramTest, WithoutTheHallsTextOrAHallItFailsAfterThePromptAndSavesItsSettings) {
  EXPECT_EQ(Run("30|127.0.0.1|5|1234|0|777|3|1"), 1);
  EXPECT_NE(folder_.Read("qomi.ini").find("[GAMESET]"), std::string::npos);
}

TEST_F(ProgramTest, SettingsSurviveARunUnchanged) {
  folder_.Write("qomi.ini", "[GAMESET]\r\nQuickCatch=1\r\nKeepSilence=1\r\n");
  EXPECT_EQ(Run(""), 1);
  const std::string ini = folder_.Read("qomi.ini");
  EXPECT_NE(ini.find("QuickCatch=1"), std::string::npos) << ini;
  EXPECT_NE(ini.find("KeepSilence=1"), std::string::npos) << ini;
  // The test never wrote this key, so finding it shows that the program really saved the ini and
  // that the two lines above are not just the untouched input.
  EXPECT_NE(ini.find("RejectKanPaiAsk=0"), std::string::npos) << ini;
}

TEST_F(ProgramTest, FromTheHallsTextItPassesTheVersionCheckAndEndsInOrderWhenAskedTo) {
  const int pid = Start(StartServer(8));
  localgame::WireMessage check;
  // Waiting for the check first keeps the signal from arriving before the program has reached the
  // server.
  ASSERT_TRUE(server_->TakeRequest(net::REQ_CHECK_VERSION, check, 20000));
  // The session's end: the message loop ends and the exit runs in full.
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(testsupport::WaitAtMost(pid, std::chrono::seconds(20)), 0);
  EXPECT_NE(folder_.Read("qomi.ini").find("[GAMESET]"), std::string::npos);
}

TEST_F(ProgramTest, AServerThatIsNotThereEndsItWithAFailureAndALogLineNamingTheServer) {
  const std::string port = std::to_string(testsupport::FreeLoopbackPort());
  EXPECT_NE(Run("\"30|127.0.0.1|5|1234|0|777|3|1|0|0|Zhang San|" + port + "\""), 0);
  EXPECT_NE(folder_.Read(DailyLogName(platform::GetLocalTime())).find("无法连接游戏服务器，请稍后再试。 127.0.0.1:" + port),
            std::string::npos);
}

TEST_F(ProgramTest, AVersionTooOldEndsItOnItsOwnAfterTheCheckWithAFailure) {
  EXPECT_EQ(Run(StartServer(9)), 1);
  localgame::WireMessage check;
  // The program has already exited, so its request must be there without waiting.
  EXPECT_TRUE(server_->TakeRequest(net::REQ_CHECK_VERSION, check, 0));
}

}  // namespace
