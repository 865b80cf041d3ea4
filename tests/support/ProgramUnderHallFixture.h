#pragma once
// The whole client as the local hall starts it against the local game server,
// as the whole-program tests run it: a copy of the program in a scratch
// folder (its ini and logs land there), the server answering the framework's
// requests, and the hall that starts the client and collects it. A fixture
// sets QOMI_HEADLESS as it needs before StartPeers.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ForeignLeaks.h"
#include "localgame/GameServer.h"
#include "tests/support/TestHallProcess.h"

namespace testsupport {

class ProgramUnderHallFixture : public testing::Test {
 protected:
  // `linked` names folders of the program's own folder (skins, cursors)
  // that are linked beside the copy.
  void StartPeers(const std::string& program, const std::vector<std::string>& linked = {}) {
    std::string pattern = (std::filesystem::temp_directory_path() / "qomi-program-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern + "/";
    std::filesystem::copy_file(program, folder_ + "qomi");
    for (const std::string& name : linked) {
      std::filesystem::create_directory_symlink(std::filesystem::path(program).parent_path() / name, folder_ + name);
    }
    std::ofstream(folder_ + "qomi.ini") << "[NETKEYS]\r\nSlot2=0f1e2d3c4b5a69788796a5b4c3d2e1f0\r\n"
                                        << "[HALL]\r\nKey=00112233445566778899aabbccddeeff\r\n";
    localgame::Key key;
    ASSERT_TRUE(localgame::GameServer::KeyFromSettings(folder_ + "qomi.ini", 2, key));
    server_ = std::make_unique<localgame::GameServer>(key);
    server_->AnswerFrameworkDefaults();
    ASSERT_TRUE(server_->StartServing());
    // The hall starts the client: it inherits the suppression.
    SuppressForeignLeaks(folder_);
    hall_ = std::make_unique<TestHallProcess>(std::vector<std::string>{"--ini", folder_ + "qomi.ini"});
    ASSERT_TRUE(hall_->Started());
  }

  // A client still running must end in order on SIGTERM; its hall collects it.
  void EndPeers() {
    if (client_ > 0 && hall_ && kill(client_, SIGTERM) == 0) {
      EXPECT_EQ(hall_->Take("exited ", 20000), "exited 0");
    }
    hall_.reset();
    if (server_) server_->StopServing();
    unsetenv("QOMI_HEADLESS");
    EndForeignLeakSuppression();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // Has the hall start the client on a game command line with the test
  // server's address (user 777, table 3, chair 1) and, when given, the room's
  // type and options words; true once it runs.
  bool SpawnClient(const std::string& roomWords = "") {
    std::string text = "30|127.0.0.1|5|" + std::to_string(hall_->Token()) + "|0|777|3|1|0|0|Zhang San|" +
                       std::to_string(server_->Port());
    if (!roomWords.empty()) text += "|" + roomWords;
    hall_->Command("spawn " + folder_ + "qomi " + text);
    const std::string spawned = hall_->Take("spawned ", 10000);
    if (spawned.empty()) return false;
    client_ = std::stoi(spawned.substr(8));
    return true;
  }

  // The client's socket library log of today ("Game" and the date), where the
  // reason a connection ended is written.
  std::string DayLogPath() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof name, "Game%Y%m%d.log", &local);
    return folder_ + name;
  }

  pid_t client_ = -1;
  std::string folder_;
  std::unique_ptr<localgame::GameServer> server_;
  std::unique_ptr<TestHallProcess> hall_;
};

}  // namespace testsupport
