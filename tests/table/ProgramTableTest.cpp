// The whole client under the local hall, headless, against the test game
// server: the table record the server pushes reaches the game level of the
// sink, and the table view the frame made is the two-player view.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <climits>
#include <filesystem>
#include <string>
#include <fstream>
#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <thread>

#include "tests/support/ProgramUnderHallFixture.h"
#include "localgame/GameServer.h"
#include "tests/support/ScreenWaits.h"

namespace {

using localgame::PayloadBuilder;
using localgame::GameServer;

constexpr uint32_t kEnterGameRequest = 200110;

class ProgramTableTest : public testsupport::ProgramUnderHallFixture {
 protected:
  void SetUp() override {
    setenv("QOMI_HEADLESS", "1", 1);
    StartPeers(QOMI_PROGRAM);
  }
  void TearDown() override { EndPeers(); }

  // The program's run log holds the line within the time.
  bool RunLogHas(const std::string& text, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
      std::ifstream log(folder_ + "GameRun.log");
      const std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
      if (lines.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  size_t RunLogBytes() const { return std::filesystem::file_size(folder_ + "GameRun.log"); }
};

// The client (built as this test is) of a hostile server, whose memory is
// measured. An allocator that keeps what was freed would count it as growth:
// AddressSanitizer's quarantine (up to 256 MB) is turned off, and glibc's
// threshold for mapping a large block of its own is fixed (it rises with
// every large block freed, after which such blocks stay in the heap). The
// client's resident memory is then its own, plus the shadow under
// AddressSanitizer, an eighth more; under ThreadSanitizer the shadow is
// several times the memory, and no bound is measured there.
#if defined(__SANITIZE_THREAD__)
constexpr bool kResidentGrowthMeasured = false;
#else
constexpr bool kResidentGrowthMeasured = true;
#endif
#if defined(__SANITIZE_ADDRESS__)
constexpr long kResidentEighthsOfMemory = 9;
#else
constexpr long kResidentEighthsOfMemory = 8;
#endif

class HostileServerTest : public ProgramTableTest {
 protected:
  void SetUp() override {
    Append("ASAN_OPTIONS", "quarantine_size_mb=0", ':');
    Append("GLIBC_TUNABLES", "glibc.malloc.mmap_threshold=131072", ':');
    ProgramTableTest::SetUp();
  }
  void TearDown() override {
    ProgramTableTest::TearDown();
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  // Adds a setting to an environment variable the client inherits; TearDown restores it.
  void Append(const std::string& name, const std::string& setting, char separator) {
    const char* value = getenv(name.c_str());
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    setenv(name.c_str(), (value ? std::string(value) + separator + setting : setting).c_str(), 1);
  }

  // A line of the client's /proc status in kilobytes ("VmRSS", "VmHWM").
  long StatusKb(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(client_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
  }

  // Pushes a table record with no game in play and waits until the client
  // has logged its handling once more: what was pushed before it is handled
  // too. The run log keeps to 100 lines a second: records that log more in
  // the same second leave the line out. A hostile server's records spend half
  // of them on one message alone, each second, and in the Release build the
  // line did not come: after such a flood the record is pushed again every
  // `againMs` until a line comes. False when a minute passed first.
  bool PushIdleTableAndWait(int againMs = 60000) {
    const int marks = RunLogCount(kIdleTable);
    for (int waited = 0; waited < 60000; waited += 50) {
      if (waited % againMs == 0 && !server_->Push(211160, PayloadBuilder(6304).Word(0x20, 3).Bytes())) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (RunLogCount(kIdleTable) > marks) return true;
    }
    return false;
  }

  // What a record cost the client: the most its resident memory grew (in kilobytes) and the
  // longest its UI thread took to answer the hall's marks meanwhile.
  struct RecordCost {
    long growthKb;
    long longestMarkMs;
  };

  // Pushes the record and waits until the client has handled it, sending the hall's marks to
  // the game window `window` every 20 ms meanwhile.
  RecordCost CostOf(uint32_t id, const std::vector<uint8_t>& record, const std::string& window) {
    const long before = StatusKb("VmRSS");
    std::ofstream peak("/proc/" + std::to_string(client_) + "/clear_refs");
    peak << "5" << std::flush;  // the peak starts afresh
    EXPECT_TRUE(peak.good()) << "the peak of the client's memory cannot be reset";
    EXPECT_TRUE(server_->Push(id, record)) << id;
    const long longest = LongestMarkMs(window);
    const long growth = StatusKb("VmHWM") - before;
    std::printf("record %u: the client's peak grew %ld KB, the longest mark took %ld ms\n", unsigned(id), growth,
                longest);
    return {growth, longest};
  }

  // The longest the client's UI thread took to answer the hall's marks, sent every 20 ms to
  // `window` from now until a table record pushed after what came before is handled.
  long LongestMarkMs(const std::string& window) {
    const int marks = RunLogCount(kIdleTable);
    EXPECT_TRUE(server_->Push(211160, PayloadBuilder(6304).Word(0x20, 3).Bytes()));
    long longest = 0;
    const auto start = std::chrono::steady_clock::now();
    while (RunLogCount(kIdleTable) == marks) {
      if (std::chrono::steady_clock::now() - start > std::chrono::minutes(1)) return LONG_MAX;
      const auto sent = std::chrono::steady_clock::now();
      hall_->Command("mark " + window);
      if (hall_->Take("answered ", 60000).empty()) return LONG_MAX;
      const auto answered = std::chrono::steady_clock::now();
      longest = std::max<long>(longest, std::chrono::duration_cast<std::chrono::milliseconds>(answered - sent).count());
      std::this_thread::sleep_until(sent + std::chrono::milliseconds(20));
    }
    return longest;
  }

  int RunLogCount(const std::string& text) const {
    std::ifstream log(folder_ + "GameRun.log");
    const std::string lines((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    int n = 0;
    for (size_t at = lines.find(text); at != std::string::npos; at = lines.find(text, at + 1)) ++n;
    return n;
  }

  static constexpr const char* kIdleTable = "the table record holds no game in play";

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ProgramTableTest, APushedTableRecordReachesTheTwoPlayerView) {
  ASSERT_TRUE(SpawnClient());
  ASSERT_FALSE(hall_->Take("post 37125 ", 30000).empty());  // the main window with its scene root
  PayloadBuilder table(6304);
  table.Word(0x20, 3);
  ASSERT_TRUE(server_->Push(211160, table.Bytes()));
  // The refresh of the seat boards ends in the two-player view's game start, which finds no game
  // in play in this record.
  EXPECT_TRUE(RunLogHas("the table record holds no game in play", 20000));
}

// A hostile server's records, each once the client's fault: a chat text of 290,000 inline images
// (once +250 MB and 1.6 s) as a chat line, a chat message and a side-panel text, a table of 30,000
// players (a run-log line each, the file opened for each), amounts and counts at the ends of their
// range (an overflow the sanitizer build aborts on). Each chat record grows the client by at most
// six times its text (and the shadow, where there is one: see above) and keeps its UI thread from the hall's
// marks for at most 200 ms in this build (the chat message's text escaped whole once took 420 ms
// here); the client takes them all, keeps its log small and still handles the next record.
TEST_F(HostileServerTest, AHostileServersRecordsLeaveTheLogSmallAndTheClientInStep) {
  constexpr uint32_t kMax = 0x7FFFFFFF, kMin = 0x80000000;
  ASSERT_TRUE(SpawnClient());
  const std::string ready = hall_->Take("post 37125 ", 30000);  // "post 37125 <game window> <table>"
  ASSERT_FALSE(ready.empty());
  const std::string window = ready.substr(11, ready.find(' ', 11) - 11);
  ASSERT_TRUE(PushIdleTableAndWait());

  std::string images;
  for (int i = 0; i < 290000; ++i) images += "<z=kv系统通知>";
  // Six times the text's bytes (23,789 KB): what its runs and glyph records take beside it, in a
  // build with or without sanitizers (16-18 MB measured in Release, 21.4 MB in RelWithDebInfo).
  const long kMostKb = kResidentGrowthMeasured ? long(6 * images.size() / 1024) * kResidentEighthsOfMemory / 8 : LONG_MAX;
  const std::pair<uint32_t, std::vector<uint8_t>> chats[] = {
      {211200, PayloadBuilder(36).Word(8, 2).Text(36, images).Bytes()},
      {201210, PayloadBuilder(48).Word(0, 777).Text(48, images).Bytes()},
      {211400, PayloadBuilder(32).Text(32, images).Bytes()},
  };
  for (const auto& [id, record] : chats) {
    const RecordCost cost = CostOf(id, record, window);
    EXPECT_LE(cost.growthKb, kMostKb) << id;
    EXPECT_LE(cost.longestMarkMs, 200) << id;
  }

  constexpr uint32_t kPlayers = 30000;
  PayloadBuilder players(64 + 136 * kPlayers);
  players.Word(8, kPlayers);
  for (uint32_t i = 0; i < kPlayers; ++i) players.Word(64 + 136 * i, 1000 + i);
  for (int record = 0; record < 5; ++record) ASSERT_TRUE(server_->Push(211028, players.Bytes()));

  PayloadBuilder result(1404);
  for (size_t word = 24; word < 56; ++word) result.Word(4 * word, kMax);
  result.Word(0x214, uint32_t(-1)).Word(0x218, uint32_t(-1));
  for (int round = 0; round < 2; ++round) ASSERT_TRUE(server_->Push(211080, result.Bytes()));
  ASSERT_TRUE(server_->Push(229619, PayloadBuilder(8).Word(4, kMin).Bytes()));
  PayloadBuilder lowest(256);
  for (size_t at = 0; at < 256; at += 4) lowest.Word(at, kMin);
  ASSERT_TRUE(server_->Push(229624, lowest.Bytes()));
  ASSERT_TRUE(server_->Push(229625, lowest.Bytes()));
  // A side-panel text record that ends where its text would start (once a copy from a null
  // pointer, which ends this build).
  ASSERT_TRUE(server_->Push(211400, PayloadBuilder(32).Bytes()));

  EXPECT_TRUE(PushIdleTableAndWait(2000));
  EXPECT_LT(RunLogBytes(), 64u << 10);
}

// The memory a chat record of 290,000 images took while it was handled (about 20 MB) is given back
// once it is handled: the client's resident memory ends within 4 MB of where it was. In the Release
// build the heap's kept top once held all of it for good.
TEST_F(HostileServerTest, TheMemoryAHugeChatRecordTookIsGivenBack) {
  ASSERT_TRUE(SpawnClient());
  ASSERT_FALSE(hall_->Take("post 37125 ", 30000).empty());
  ASSERT_TRUE(PushIdleTableAndWait());
  std::string images;
  for (int i = 0; i < 290000; ++i) images += "<z=kv系统通知>";
  const long before = StatusKb("VmRSS");
  std::ofstream("/proc/" + std::to_string(client_) + "/clear_refs") << "5" << std::flush;  // the peak starts afresh
  ASSERT_TRUE(server_->Push(211200, PayloadBuilder(36).Word(8, 2).Text(36, images).Bytes()));
  ASSERT_TRUE(RunLogHas("heap given back after a large notification", 60000));
  ASSERT_TRUE(PushIdleTableAndWait());
  const long after = StatusKb("VmRSS");
  std::printf("the client's resident memory: %ld KB before the record, %ld KB at its peak, %ld KB after\n", before,
              StatusKb("VmHWM"), after);
  if (kResidentGrowthMeasured) {
    EXPECT_LE(after - before, 4 * 1024 * kResidentEighthsOfMemory / 8);
  }
}

// A server repeating one player's arrival (record 211011: player 600 on chair 0) costs the client
// no level request (401020) each: at most one for the player, beside those the table asks for
// by itself, which a record after a few arrivals shows.
TEST_F(HostileServerTest, RepeatedArrivalsOfOnePlayerAskTheLevelsOnce) {
  ASSERT_TRUE(SpawnClient());
  ASSERT_FALSE(hall_->Take("post 37125 ", 30000).empty());
  // The level requests that reached the server, until none came for three seconds.
  const auto takeLevelRequests = [this] {
    int n = 0;
    for (localgame::WireMessage request; server_->TakeRequest(401020, request, 3000);) ++n;
    return n;
  };
  const std::vector<uint8_t> arrival = PayloadBuilder(136).Word(0, 600).Word(16, 0).Bytes();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(server_->Push(211011, arrival));
  ASSERT_TRUE(PushIdleTableAndWait());
  takeLevelRequests();
  for (int i = 0; i < 2000; ++i) ASSERT_TRUE(server_->Push(211011, arrival));
  ASSERT_TRUE(PushIdleTableAndWait());
  EXPECT_LE(takeLevelRequests(), 1);
}

// A quit signal while a flood of arrivals (60,000, below the bound of what may wait for the
// client) is queued ends the client in order at once, not after the queue. The sanitizer build
// is the one that tells: it takes seconds to handle them (3.1-3.4 s for 40,000 when measured),
// where a Release client handles them within about a second anyway.
TEST_F(HostileServerTest, AQuitSignalDoesNotWaitBehindAFloodOfArrivals) {
  ASSERT_TRUE(SpawnClient());
  ASSERT_FALSE(hall_->Take("post 37125 ", 30000).empty());
  ASSERT_TRUE(PushIdleTableAndWait());
  std::vector<std::vector<uint8_t>> arrivals;
  for (uint32_t i = 0; i < 60000; ++i) arrivals.push_back(PayloadBuilder(136).Word(0, 1000 + i).Word(16, 0).Bytes());
  ASSERT_TRUE(server_->PushBurst(211011, arrivals));
  const auto signalled = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(client_, SIGTERM), 0);
  EXPECT_EQ(hall_->Take("exited ", 60000), "exited 0");
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  client_ = -1;
  std::printf("the client ended %lld ms after the signal\n", static_cast<long long>(took.count()));
  EXPECT_LT(took.count(), 2000);
}

// The server closes its end of the connection: the day's log says so.
TEST_F(HostileServerTest, AServersCloseIsWrittenInTheDaysLog) {
  ASSERT_TRUE(SpawnClient());
  ASSERT_FALSE(hall_->Take("post 37125 ", 30000).empty());
  ASSERT_TRUE(PushIdleTableAndWait());
  server_->CloseGracefully();
  EXPECT_TRUE(testsupport::LogLinesReach(DayLogPath(), "the server closed the connection", 1));
}

// The server drops the stream in the middle of a packet right after a flood of quit records too
// short for their layout (each a line in the day's log, past the fiftieth of the second left out):
// why the connection ended is written after the flood's lines all the same.
TEST_F(HostileServerTest, AStreamDroppedMidPacketAfterAFloodIsWrittenInTheDaysLog) {
  ASSERT_TRUE(SpawnClient());
  ASSERT_FALSE(hall_->Take("post 37125 ", 30000).empty());
  ASSERT_TRUE(PushIdleTableAndWait());
  const std::string leftOut = "more lines like \"notification %u does not fit its layout";
  ASSERT_TRUE(server_->PushBurst(211000, std::vector<std::vector<uint8_t>>(500, std::vector<uint8_t>(27, 0))));
  ASSERT_TRUE(testsupport::LogLinesReach(DayLogPath(), leftOut, 1));
  ASSERT_TRUE(server_->PushHalfAndClose(211160, PayloadBuilder(6304).Word(0x20, 3).Bytes()));
  ASSERT_TRUE(testsupport::LogLinesReach(DayLogPath(), "the server closed the connection", 1));
  std::ifstream file(DayLogPath());
  const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_LT(log.find(leftOut), log.find("the server closed the connection"));
}

// The server holds back its answer to the client's request to enter the table, while the client's
// UI thread waits for it and handles nothing, and meanwhile sends 40 records of 1 MB, faster than
// any UI handles them: past the 32 MB of records that may wait for the client the connection ends,
// and the day's log says why.
TEST_F(HostileServerTest, AFloodPastTheBoundOfWaitingRecordsEndsTheConnectionWithItsReasonLogged) {
  localgame::ScriptedReply heldBack;
  heldBack.delayMs = 60000;
  server_->SetReply(kEnterGameRequest, heldBack);
  ASSERT_TRUE(SpawnClient());
  const std::string ready = hall_->Take("post 37125 ", 30000);  // "post 37125 <game window> <table>"
  ASSERT_FALSE(ready.empty());
  hall_->Command("init-game " + ready.substr(11, ready.find(' ', 11) - 11) + " 777 3 1");
  localgame::WireMessage enter;
  ASSERT_TRUE(server_->TakeRequest(kEnterGameRequest, enter, 30000));
  // The client may end the stream before the last of them is sent.
  server_->PushBurst(299999, std::vector<std::vector<uint8_t>>(40, std::vector<uint8_t>(1 << 20, 0x5A)));
  EXPECT_TRUE(testsupport::LogLinesReach(DayLogPath(), "messages waiting for their owner pass the bound; connection dropped", 1));
}

}  // namespace
