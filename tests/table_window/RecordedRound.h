#pragma once
// A short game recorded in this process as a running client records it: a
// request client connected to a local game server of its own on loopback, the
// server sending the table record of a hand in play and then the result of a
// round the own chair wins, each notification recorded by the replay panel
// as it arrives, the file saved.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/replay/CGameReplay.h"
#include "tests/replay/ReplayFixture.h"
#include "tests/support/LoopbackConnect.h"
#include "tests/support/RequestClientFixture.h"
#include "tests/table_window/TableRecords.h"

namespace tablewindow {

// Engine milliseconds between the table record and the round's result.
constexpr uint32_t kRecordedResultDelay = 1500;

// The saved file copied to `folder`/won-round.kvrep (its own name holds the
// local time); empty when anything failed.
inline std::string RecordWonRound(const std::string& folder) {
  const std::string settings = folder + "recorder.ini";
  std::ofstream(settings) << "[NETKEYS]\nSlot2=f0e1d2c3b4a5968778695a4b3c2d1e0f\n";
  localgame::Key key;
  if (!localgame::GameServer::KeyFromSettings(settings, 2, key)) return {};
  localgame::GameServer server(key);
  server.AnswerFrameworkDefaults();

  // The own user 501 on chair 1, the other player on chair 0.
  replay_test::Side live;
  live.host.hallDir = folder + "hall/";
  live.app.Seat(kOwnChair, live.app.myUserId, live.app.tableNo);
  live.app.Seat(kOtherChair, 502, live.app.tableNo);
  testsupport::TestRequestClient client;
  live.app.requestClient = &client;
  client.SetApp(&live.app);
  if (!testsupport::ConnectOnLoopback(client, server, settings)) return {};

  HeadlessEngine engine(800, 600);
  engine.Tick(101);
  auto* recorder = new shell::CGameReplay(&live.host);
  engine.root->AddObject(recorder);
  recorder->StartRecording();
  recorder->WriteTableInfo();
  const struct {
    uint32_t gapBefore;
    uint32_t id;
    std::vector<uint8_t> data;
  } plan[] = {{0, kTableInfo, TableInPlay().Bytes()}, {kRecordedResultDelay, kRoundResult, WonRoundResult().Bytes()}};
  for (const auto& step : plan) {
    engine.Tick(step.gapBefore);
    testsupport::PostedNotification n;
    if (!server.Push(step.id, step.data) || !testsupport::NextPostedNotification(n, 5000)) return {};
    recorder->RecordEvent(n.id, n.data.data(), uint32_t(n.data.size()));
  }
  recorder->Save(true);
  client.Disconnect();
  server.StopServing();

  const std::string copy = folder + "won-round.kvrep";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(live.host.hallDir)) {
    if (entry.path().extension() == ".kvrep") {
      std::filesystem::copy_file(entry.path(), copy);
      return copy;
    }
  }
  return {};
}

}  // namespace tablewindow
