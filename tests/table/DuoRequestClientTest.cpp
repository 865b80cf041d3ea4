// The game level of the request client against the local game server on
// loopback: the payloads as the server received them, and what the replies
// hand to the table view.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/LittleEndian.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "tests/support/LoopbackConnect.h"
#include "tests/table/DuoRecording.h"

namespace tabletest {
namespace {

using localgame::ScriptedReply;
using localgame::GameServer;
using localgame::WireMessage;

// The game's client with reply time-outs a test may shorten.
struct TestDuoClient : table::CDuoRequestClient {
  // Only the ids a test has put into shortTimeouts are answered from the map; every other id gets
  // the game's own value. With shortTimeouts[229000] = 1 a draw gives up early while the rest of
  // the client's requests wait as usual.
  int GetRequestTimeout(uint32_t requestId) const override {
    auto found = shortTimeouts.find(requestId);
    return found != shortTimeouts.end() ? found->second : CDuoRequestClient::GetRequestTimeout(requestId);
  }
  std::map<uint32_t, int> shortTimeouts;
};

// Each test gets a fresh server, store, recording application and connected client, so scripted
// replies and received requests never carry over from one test to the next.
class DuoRequestClientTest : public testing::Test {
 protected:
  void SetUp() override {
    // The key is filled in while the settings file is written, and the server is built from the
    // same key, so the file has to be written first.
    localgame::Key key;
    ASSERT_TRUE(testsupport::WriteLoopbackSettings("duoclient", settings_, key));
    server_ = std::make_unique<GameServer>(key);
    client_.SetApp(&app_);
    ASSERT_TRUE(testsupport::ConnectOnLoopback(client_, *server_, settings_.string()));
  }
  void TearDown() override {
    // The client goes first, while the server is still there to see the link close. Some tests
    // have already disconnected by themselves, so this call may be the second one on the same
    // client.
    client_.Disconnect();
    server_->StopServing();
    std::filesystem::remove(settings_);
  }
  // The payload of the next request with this id.
  std::vector<uint8_t> Received(uint32_t id) {
    WireMessage message;
    // A fatal assertion can't be used in a function that returns a value, so a missing request is
    // only recorded here, with its id. The size assertion in the calling loop is what stops a test
    // before it reads an absent payload.
    EXPECT_TRUE(server_->TakeRequest(id, message)) << id;
    return message.data;
  }

  std::filesystem::path settings_;
  std::unique_ptr<GameServer> server_;
  // The order of these members matters: the store is constructed on shellApp_ and app_ on the
  // store, and C++ constructs members in the order they are declared.
  TableApp shellApp_;
  table::CDuoGameData store_{shellApp_};
  DuoRecordingApp app_{store_};
  TestDuoClient client_;
};

// Each case sends one request through the client and compares single words of the payload the
// server took. Values such as 501, 33 and 12 are not among the arguments, so the client has to add
// them itself.
TEST_F(DuoRequestClientTest, GameRequestsAsTheServerReceivesThem) {
  struct Field {
    size_t offset;
    uint32_t value;
  };
  struct Case {
    const char* what;
    uint32_t id;
    std::function<void()> send;
    size_t size;
    // Only the listed words are compared; a word that is not listed may hold anything without
    // failing the case.
    std::vector<Field> fields;
  };
  std::string text;
  // The source record has room for more, but with the count 1 at offset 100 both requests that use
  // it must end after the tile at 104: 104 + 4 = 108 bytes. The 99 at offset 108 is a second tile
  // that must stay behind.
  std::vector<uint8_t> ting = PayloadBuilder(360).Word(100, 1).Word(104, 77).Word(108, 99).Bytes();
  std::vector<uint8_t> twenty = PayloadBuilder(20).Word(16, 3).Bytes();
  std::vector<uint8_t> exchange = PayloadBuilder(52).Word(16, 5).Word(48, 120).Bytes();
  uint32_t exchangeReply[13] = {};
  int32_t doubled = -1;
  // The lambdas capture the locals above by reference, so those have to stay in scope until the
  // loop is done. The two largest requests are 28 bytes longer than the blocks the store keeps for
  // them: 8580 + 28 = 8608 and 1440 + 28 = 1468. The -6 is compared in its unsigned form, since
  // Field holds uint32_t.
  const Case cases[] = {
      {"229623", 229623, [&] { client_.Request229623(); }, 28,
       {{0, 501}, {4, 33}, {8, 12}, {12, 0}, {16, 0}, {24, 0}}},
      {"220612", 220612, [&] { client_.Request220612(); }, 20, {{0, 501}, {12, 0}, {16, 0}}},
      {"220613", 220613, [&] { client_.Request220613(5, -6); }, 24, {{0, 501}, {16, 5}, {20, uint32_t(-6)}}},
      {"ranking", 401011, [&] { client_.RequestRanking(); }, 104, {{0, 501}, {4, 77}, {8, 0x31303575}, {12, 0}}},
      {"own level", 401020, [&] { client_.RequestLevelInfo(1, 2, 3, 0); }, 128,
       {{0, 501}, {4, 33}, {8, 12}, {12, 0}, {16, 0x31303575}, {48, 77}, {52, 1}, {56, 2}, {60, 3}}},
      {"another's level", 401020, [&] { client_.RequestLevelInfo(1, 2, 3, 999); }, 128, {{0, 999}}},
      // Room and chair change places in the prize list's request.
      {"prize list again", 401033, [&] { client_.RequestPrizeList(1); }, 8608,
       {{0, 501}, {4, 0}, {8, 12}, {12, 33}, {16, 1}, {20, 0}, {8604, 0}}},
      {"recent exchanges again", 401035, [&] { client_.RequestRecentExchanges(); }, 1468,
       {{0, 501}, {4, 33}, {8, 12}, {12, 0}, {16, 0}, {1464, 0}}},
      {"ready-hand discard of one tile", 229613, [&] { client_.RequestTingDiscard(text, ting); }, 108,
       {{100, 1}, {104, 77}}},
      {"229610", 229610, [&] { client_.Request229610(text, ting); }, 108, {{104, 77}}},
      {"doubling choice", 229616, [&] { client_.RequestDoubleChoice(text, twenty); }, 20, {{16, 3}}},
      {"double", 229619, [&] { client_.RequestDouble(text, twenty, &doubled); }, 20, {{16, 3}}},
      {"tile exchange", 229618, [&] { client_.RequestTileExchange(text, exchange, exchangeReply); }, 52,
       {{16, 5}, {48, 120}}},
  };
  for (const Case& c : cases) {
    c.send();
    // The request is taken before the next case sends. Two cases share the id 401020, and without
    // this order the second could be checked against the payload of the first.
    const std::vector<uint8_t> payload = Received(c.id);
    // This has to be fatal, because the reads below trust the size: the word at 8604 needs all
    // 8608 bytes of the prize list's request.
    ASSERT_EQ(payload.size(), c.size) << c.what;
    for (const Field& f : c.fields) {
      EXPECT_EQ(platform::ReadLe32(payload.data() + f.offset), f.value) << c.what << " at " << f.offset;
    }
  }
}

TEST_F(DuoRequestClientTest, ALookerOnAsksNoLevelAndNothingWaitedForFailsOnADownLink) {
  app_.lookerOn = true;
  // The level request returns 10, the same value RequestRanking gives below, although nothing is
  // sent for a looker-on.
  EXPECT_EQ(client_.RequestLevelInfo(1, 2, 3, 0), 10u);
  client_.RequestRanking();
  // Waiting for the ranking request gives the check below its force: a level request sent earlier
  // on the same link would have reached the server by now.
  Received(401011);
  for (const WireMessage& m : server_->Received()) EXPECT_NE(m.MessageId(), 401020u);
  // With the link down, the two requests that are not waited for still return their usual 10 and
  // 1. Request229623 waits for its reply and so reports 10100.
  client_.Disconnect();
  EXPECT_EQ(client_.RequestRanking(), 10u);
  EXPECT_EQ(client_.Request220612(), 1);
  EXPECT_EQ(client_.Request229623(), 10100u);
}

// An action reply: 8 result words, the option count, the options.
std::vector<uint8_t> ActionReply(int32_t announced, size_t present, uint32_t word0 = 0) {
  // The announced count and the number of options really present are separate, so a test can make
  // the reply lie. With present = 3 the reply has 36 + 3 * 132 = 432 bytes, and its last option
  // starts at 300 with the word 102.
  PayloadBuilder reply(36 + present * 132);
  reply.Word(0, word0).Word(4, 0x1111).Word(28, 0x8888).Word(32, W(announced));
  for (size_t i = 0; i < present; ++i) reply.Word(36 + i * 132, uint32_t(100 + i));
  return reply.Bytes();
}

// For each scripted reply the test checks three things: the method's return value, the calls the
// view recorded, and the bytes of the last option kept.
TEST_F(DuoRequestClientTest, RepliesHandTheirOptionsToTheView) {
  struct Case {
    const char* what;
    uint32_t id;
    ScriptedReply reply;
    int result;
    std::vector<std::string> calls;
    size_t firstWordOfLastOption;  // index of the last option kept, its first word is 100 + index
  };
  // No more than 13 options are kept, so twenty present give 13 with the last at index 12. The
  // count is also cut to what the data holds, and a negative count gives none. A 100-byte reply is
  // shorter than one 132-byte record and hands on an empty list, while 264 bytes without a head
  // are exactly two. The flower replacement logs chair 0 although its request record says 1.
  const Case cases[] = {
      {"draw with two options", 229000, {10, ActionReply(2, 2)}, 1, {"StoreActionOptions:1:2"}, 1},
      {"draw refused", 229000, {229101, ActionReply(2, 2)}, 0, {}, 0},
      {"a hundred-byte option reply", 229025, {10, PayloadBuilder(100).Bytes()}, 1, {"StoreActionOptions:1:0"}, 0},
      {"two option records", 229030, {10, PayloadBuilder(264).Word(132, 101).Bytes()}, 1,
       {"StoreActionOptions:1:2"}, 1},
      {"twenty announced and present", 229047, {10, ActionReply(20, 20)}, 1, {"StoreActionOptions:1:13"}, 12},
      {"twenty announced, three present", 229045, {10, ActionReply(20, 3)}, 1, {"StoreActionOptions:1:3"}, 2},
      {"a negative count", 229049, {10, ActionReply(-5, 3)}, 1, {"StoreActionOptions:1:0"}, 0},
      {"flower replacement for chair 0", 229060, {10, ActionReply(1, 1, 0)}, 1, {"StoreActionOptions:0:1"}, 0},
      {"kong variant refused", 229045, {210050, ActionReply(2, 2)}, 0, {}, 0},
  };
  // The request records carry chair 1 in the head.
  const std::vector<uint8_t> record = PayloadBuilder(96).Word(12, 1).Bytes();
  for (const Case& c : cases) {
    server_->SetReply(c.id, c.reply);
    // The log grows over the whole test, so it is emptied for each case; otherwise the comparison
    // would include the calls of earlier cases.
    app_.log.calls.clear();
    std::string text;
    uint32_t result[8] = {};
    uint32_t code = 0;
    int got = 0;
    // The methods differ in their parameters, so the id picks the call. The ids 229045, 229047 and
    // 229049 share the default branch, which passes the id on to the general method.
    switch (c.id) {
      case 229000: got = client_.RequestDrawTile(text, record, result); break;
      case 229025: got = client_.RequestPungFollowup(text, &code, record); break;
      case 229030: got = client_.Request229030(text, record, &code); break;
      case 229060: got = client_.RequestFlowerReplace(text, record, result); break;
      default: got = client_.SendActionRequest(text, c.id, record, result, &code); break;
    }
    EXPECT_EQ(got, c.result) << c.what;
    EXPECT_EQ(app_.log.calls, c.calls) << c.what;
    // The two ids left out are called without the result array, so its words would still be zero.
    if (c.result == 1 && c.id != 229025 && c.id != 229030) {
      EXPECT_EQ(result[1], 0x1111u) << c.what;
      EXPECT_EQ(result[7], 0x8888u) << c.what;
    }
    // Index 0 also stands for cases that keep no option, so the bytes are checked only from the
    // second option on. For index 12 the view must hold 13 * 132 = 1716 bytes, with the word 112
    // at offset 1584.
    if (!c.calls.empty() && c.firstWordOfLastOption > 0) {
      const size_t last = c.firstWordOfLastOption;
      ASSERT_EQ(app_.duoView.options.size(), (last + 1) * 132) << c.what;
      EXPECT_EQ(platform::ReadLe32(app_.duoView.options.data() + last * 132), 100 + last) << c.what;
    }
    // The refused draw carries 0x1111 in word 1 of its reply, yet the caller must find -1 there:
    // the client marks the refusal instead of copying the reply's words.
    if (c.reply.code == 229101) {
      EXPECT_EQ(result[1], uint32_t(-1)) << c.what;
    }
  }
}

TEST_F(DuoRequestClientTest, AnUnansweredRequestHandsNothingOn) {
  server_->SetReply(229000, {10, ActionReply(1, 1), 0, true});
  // The short time-out keeps the test from waiting as long as the game would for a reply that does
  // not come.
  client_.shortTimeouts[229000] = 1;
  std::string text;
  uint32_t result[8] = {};
  EXPECT_EQ(client_.RequestDrawTile(text, PayloadBuilder(96).Bytes(), result), 0);
  EXPECT_TRUE(app_.log.calls.empty());
  app_.withScreens = false;  // and without a view a reply is simply taken
  // This reply replaces the one scripted above. The short time-out for 229000 is still set, so the
  // reply has to arrive within it.
  server_->SetReply(229000, {10, ActionReply(1, 1)});
  EXPECT_EQ(client_.RequestDrawTile(text, PayloadBuilder(96).Bytes(), result), 1);
}


// Tiles fill anTiles from its first place and the remaining places keep the default of
// ActionOption. The payloads below show that default: an option with 41 and 42 is sent as 41, 42,
// -1. The list must not be longer than anTiles.
table::ActionOption Option(int32_t chair, int32_t tile, std::initializer_list<int32_t> tiles, int32_t extra = 0) {
  table::ActionOption option;
  option.nChair = chair;
  option.nTile = tile;
  size_t i = 0;
  for (int32_t t : tiles) option.anTiles[i++] = t;
  option.nExtra = extra;
  return option;
}

TEST_F(DuoRequestClientTest, TheViewsBuildersWriteTheirPayloads) {
  table::CDuoTableView view(table::DuoTableLinks{&shellApp_, &app_, &client_, &store_});
  view.m_PungOption = Option(1, 40, {41, 42});
  view.m_KongOption = Option(1, 50, {51, 52, 53});
  view.m_ChowOption = Option(1, 60, {61, 62});
  view.m_PassOption = Option(1, 70, {});
  view.m_WinOption = Option(1, 80, {});
  // The own row: tile 4 is colour 0, face 5, as are 13, 22 and 31; 40 is colour 1.
  std::vector<std::unique_ptr<table::CDuoTileSprite>> row;
  // The own concealed kong of tile 4 is expected to send 4, 13, 31, 22. The walk passes over 40,
  // which is another tile, and over the first 22, which is not placed, so the 22 it finds last
  // comes after 31.
  for (auto [tile, placed] : {std::pair{4, 1}, {13, 1}, {40, 1}, {22, 0}, {31, 1}, {22, 1}}) {
    row.push_back(std::make_unique<table::CDuoTileSprite>());
    row.back()->m_nTileId = tile;
    row.back()->m_bPlaced = placed;
    // The vector owns the sprites and the view gets plain pointers. They stay valid as the vector
    // grows, because only the unique_ptrs move.
    view.m_apHandTiles[3][row.size() - 1] = row.back().get();
  }
  uint8_t copy[64] = {};
  uint32_t result[12] = {};
  const int32_t data[2] = {7, 8};
  struct Field {
    size_t offset;
    int32_t value;
  };
  struct Case {
    const char* what;
    std::function<void()> send;
    uint32_t id;
    size_t size;
    std::vector<Field> fields;
    bool copied = false;
  };
  // The order of the win cases counts: the last of them sets nExtra to 3 and leaves it so, which
  // turns the word at 24 from 1 into 4 and puts 3 at 28. At 36 a kong taken from the option sends
  // 1 and one with chosen tiles 2.
  const Case cases[] = {
      {"discard", [&] { view.SendDiscardRequest(77); }, 222080, 108,
       {{0, 501}, {4, 33}, {8, 12}, {12, 0}, {16, 0}, {20, 12}, {24, 0}, {28, 501}, {32, 0x4843414D}, {64, 0},
        {80, 1}, {84, 0}, {100, 1}, {104, 77}}},
      {"draw", [&] { view.SendDrawRequest(result); }, 229000, 96, {{0, 501}, {16, 0}, {20, 12}, {24, 0}, {28, 501}}},
      {"pass", [&] { view.SendPassRequest(); }, 229005, 40, {{16, 1}, {20, 70}, {24, 0}, {36, 0}}},
      {"pung", [&] { view.SendPungRequest(); }, 229010, 64, {{16, 1}, {20, 40}, {24, 41}, {28, 42}, {32, -1}}},
      {"kong from the option", [&] { view.SendKongRequest(result); }, 229015, 64,
       {{16, 1}, {20, 50}, {24, 51}, {28, 52}, {32, 53}, {36, 1}}},
      {"kong with tiles", [&] { view.SendKongWithTilesRequest(5, 6, 7, result); }, 229015, 64,
       {{16, 1}, {20, 50}, {24, 5}, {28, 6}, {32, 7}, {36, 2}}},
      {"chow", [&] { view.SendChowRequest(); }, 229020, 64, {{16, 1}, {20, 60}, {24, 61}, {28, 62}, {32, -1}}},
      {"pung follow-up", [&] { view.SendPungFollowupRequest(copy); }, 229025, 64,
       {{16, 1}, {20, 40}, {24, 41}, {28, 42}, {32, -1}}, true},
      {"kong on the discard", [&] { view.SendDiscardKongRequest(copy, result); }, 229045, 64,
       {{16, 1}, {20, 50}, {24, 51}, {32, 53}, {36, 0}}, true},
      {"own concealed kong", [&] { view.SendOwnKongRequest(4, copy, result); }, 229047, 64,
       {{16, 0}, {20, 4}, {24, 13}, {28, 31}, {32, 22}, {36, 0}}, true},
      {"added kong", [&] { view.SendKongOnOptionRequest(5, 6, 7, copy, result); }, 229049, 64,
       {{16, 0}, {20, 50}, {24, 5}, {28, 6}, {32, 7}}, true},
      {"chow with chosen tiles", [&] { view.SendChowChoiceRequest(61, 63, copy); }, 229030, 64,
       {{16, 1}, {20, 60}, {24, 61}, {28, 63}, {32, -1}}, true},
      {"flower", [&] { view.SendFlowerRequest(140, result); }, 229060, 44, {{16, 140}, {20, 0}, {40, 0}}},
      {"win on the own draw", [&] { view.SendWinRequest(); }, 229080, 48, {{16, 0}, {20, 80}, {24, 2}, {28, 0}}},
      {"win on a claim", [&] { view.SendClaimWinRequest(); }, 229080, 48, {{16, 1}, {20, 80}, {24, 1}, {28, 0}}},
      {"win on a claim with a kind", [&] { view.m_WinOption.nExtra = 3; view.SendClaimWinRequest(); }, 229080, 48,
       {{24, 4}, {28, 3}}},
      {"table message", [&] { view.SendTableMessage(19840325, 8, data, false); }, 229510, 28,
       {{0, 33}, {4, 501}, {8, 19840325}, {12, 0}, {16, 8}, {20, 7}, {24, 8}}},
  };
  for (const Case& c : cases) {
    c.send();
    // Several cases share an id, 229080 even three times, so each payload is taken before the next
    // one is sent.
    const std::vector<uint8_t> payload = Received(c.id);
    ASSERT_EQ(payload.size(), c.size) << c.what;
    for (const Field& f : c.fields) {
      EXPECT_EQ(int32_t(platform::ReadLe32(payload.data() + f.offset)), f.value) << c.what << " at " << f.offset;
    }
    if (c.copied) {
      // The caller's copy must match the whole payload, not just the listed words. Each case
      // marked as copied has 64 bytes, the size of the array, as the assertion above has made
      // sure.
      EXPECT_TRUE(std::equal(payload.begin(), payload.end(), copy)) << c.what;
    }
  }
}

TEST_F(DuoRequestClientTest, BuildersReportWhatTheServerAnswered) {
  table::CDuoTableView view(table::DuoTableLinks{&shellApp_, &app_, &client_, &store_});
  uint32_t result[12] = {};
  // The reply is 48 bytes, which are the 12 words of the result array; the mark in its last word
  // shows that the copy reaches result[11].
  server_->SetReply(229015, {10, PayloadBuilder(48).Word(44, 0xBEEF).Bytes()});
  EXPECT_TRUE(view.SendKongRequest(result));
  EXPECT_EQ(result[11], 0xBEEFu);
  server_->SetReply(229015, {210050, {}});
  EXPECT_FALSE(view.SendKongRequest(result));
  server_->SetReply(222080, {210050, {}});
  // The discard hands back the server's code itself, where the kong and the draw turn a refusal
  // into false.
  EXPECT_EQ(view.SendDiscardRequest(3), 210050u);
  server_->SetReply(229000, {229101, {}});
  EXPECT_FALSE(view.SendDrawRequest(result));
  EXPECT_EQ(result[1], uint32_t(-1));
  client_.Disconnect();
  EXPECT_EQ(view.SendPassRequest(), 1);  // not waited for: sent as far as the client knows
  // The win is waited for, so the lost link shows as 10100 here.
  EXPECT_EQ(view.SendWinRequest(), 10100u);
}

}  // namespace
}  // namespace tabletest
