// A whole round of the two-player view against the local game server on
// loopback, on the engine's manual clock: the start button's requests, the
// round start, the doubling and exchange notifications, discards and draws of
// both chairs (the own draw when the clock runs out), the result and the next
// round from the start button. Each step is a server push, a click or time on
// the clock; the view's state after it is checked as a table.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "net/WireFormat.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "shell/app/AppPrompts.h"
#include "table/data/CDuoGameData.h"
#include "table/data/CDuoNotifySink.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"
#include "table/boards/CGameResultPanel.h"
#include "table/sprites/CMahjongDigits.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackConnect.h"
#include "tests/support/StripImage.h"
#include "tests/table/DuoRecording.h"
#include "tests/table/RoundRecords.h"
#include "tests/table/SkinnedTable.h"
#include "tests/table/StandInPanels.h"

namespace tabletest {
namespace {

using table::CMahjongTileSprite;
using testsupport::StripImage;
using localgame::GameServer;
using localgame::WireMessage;

constexpr uint32_t kRoundStart = 211040;
constexpr uint32_t kRoundResult = 211080;
constexpr uint32_t kDoubleChosen = 229616;
constexpr uint32_t kExchangeDeal = 229617;
constexpr uint32_t kExchanged = 229618;
constexpr uint32_t kQuery = 201165;
constexpr uint32_t kStart = 201160;
constexpr uint32_t kDiscard = 222080;
constexpr uint32_t kDraw = 229000;
constexpr uint32_t kTileDiscarded = 222170;
constexpr uint32_t kTileDrawn = 229160;
constexpr int kOwnChair = 0;
constexpr int kOtherChair = 1;

// The application as the program's services give it: the game runs between the round start and
// its result, as the shell's application says.
struct RoundServices : DuoRecordingApp {
  RoundServices(table::CDuoGameData& store, shell::CGameApp& app) : DuoRecordingApp(store), app_(app) {}
  bool IsGameRunning() const override { return app_.IsGameRunning(); }
  net::IMahjongTableView* GetMainGame() override { return view; }
  net::CGameRequestClient* GetRequestClient() override { return client; }
  table::CDuoTableView* view = nullptr;
  net::CGameRequestClient* client = nullptr;

 private:
  shell::CGameApp& app_;
};

constexpr SkinSize kWholeRoundSkin[] = {
    {"btn_StartGame", 100, 40}, {"bit_slogan", 200, 30}, {"clock_hand_big", 64, 64}, {"clock_hand_Start", 50, 50},
    {"dice1_00", 20, 20},
};

// A discard as the server tells it to both chairs: word 6 the chair, words 11 and 12 each chair's
// claim offer, word 26 the tile (nothing offered here).
std::vector<uint8_t> Discarded(int32_t chair, int32_t tile) {
  return PayloadBuilder(27 * 4).Word(24, W(chair)).Word(104, W(tile)).Bytes();
}

// The other chair's draw from a wall place, its tile hidden from the own chair.
std::vector<uint8_t> OtherChairDraws(int32_t wallPlace) {
  return PayloadBuilder(44).Word(0, W(kOtherChair)).Word(4, W(-1)).Word(8, W(wallPlace)).Bytes();
}

// The server's answer to the own draw: the chair, the tile, the wall place, no win offered.
localgame::ScriptedReply OwnDraw(int32_t tile, int32_t wallPlace) {
  localgame::ScriptedReply reply;
  reply.data = PayloadBuilder(32).Word(0, W(kOwnChair)).Word(4, W(tile)).Word(8, W(wallPlace)).Bytes();
  return reply;
}

// The result of a hand the other chair won on the own discard of the tile:
// each chair shows 13 tiles no river holds.
std::vector<uint8_t> Result(int32_t thrown) {
  PayloadBuilder result(kHandResultBytes);
  result.Word(0x204 + 4 * kOtherChair, 1).Word(0x214, W(kOwnChair)).Word(0x218, W(kOtherChair)).Word(0x21C, W(thrown));
  for (int chair = 0; chair < 2; ++chair) {
    const int32_t first = chair == kOwnChair ? 40 : 60;
    for (int i = 0; i < 32; ++i) {
      result.Word(0x2B8 + 128 * size_t(chair) + 4 * size_t(i), W(i < 13 ? first + i : -1));
    }
  }
  return result.Bytes();
}

class WholeRound : public testing::Test {
 protected:
  void SetUp() override {
    localgame::Key key;
    ASSERT_TRUE(testsupport::WriteLoopbackSettings("wholeround", settings_, key));
    for (const SkinSize& size : kWholeRoundSkin) {
      images_.push_back(std::make_unique<StripImage>(size.w, size.h, std::vector<uint32_t>{0xFF808080}));
      engine_.paint->AddImageCopy(&images_.back()->placement, size.name);
    }
    shell::SubsidyAutoFlag() = 0;
    server_ = std::make_unique<GameServer>(key);
    client_.SetApp(&services_);
    ASSERT_TRUE(testsupport::ConnectOnLoopback(client_, *server_, settings_.string()));
    view_ = new table::CDuoTableView(table::DuoTableLinks{&app_, &services_, &client_, &store_});
    services_.view = view_;
    services_.client = &client_;
    sink_.SetApp(&services_);
    engine_.objects->AddObject(view_, engine_.root);
    const EngineRect area{0, 0, 1024, 768};
    view_->SetAreaRect(&area);
  }

  void TearDown() override {
    client_.Disconnect();
    server_->StopServing();
    std::filesystem::remove(settings_);
  }

  // Pushes a notification and runs the engine until the sink has handled it.
  void Push(uint32_t id, const std::vector<uint8_t>& data) {
    ASSERT_TRUE(server_->Push(id, data));
    const size_t before = handled_.size();
    for (int waited = 0; waited < 5000 && handled_.size() == before; waited += 5) {
      Pump();
      usleep(5000);
    }
    ASSERT_GT(handled_.size(), before) << "notification " << id << " never arrived";
    Run(50);
  }

  // Delivers the notifications that arrived, as the frame window does.
  void Pump() {
    platform::MSG msg;
    while (platform::PeekMessage(&msg, nullptr, net::WM_SOCKET_NOTIFY, net::WM_SOCKET_NOTIFY, platform::PM_REMOVE)) {
      auto* header = reinterpret_cast<net::SocketNotifyHeader*>(msg.wParam);
      auto* body = reinterpret_cast<net::SocketNotifyBody*>(msg.lParam);
      handled_.push_back(body->MessageId());
      sink_.Dispatch(body->MessageId(), body->data, uint32_t(body->length));
      net::FreeNotifyRecords(header, body);
    }
  }

  void Run(int ms) {
    for (int t = 0; t < ms; t += 10) engine_.Tick(10);
  }

  // The ids of the requests the server has received, in order.
  std::vector<uint32_t> Requests() {
    std::vector<uint32_t> ids;
    for (const WireMessage& message : server_->Received()) ids.push_back(message.MessageId());
    return ids;
  }

  int OwnTiles() const {
    int count = 0;
    for (int place = 0; place < 14; ++place) count += view_->m_apHandTiles[3][size_t(place)] != nullptr;
    return count;
  }

  int OtherTiles() const {
    int count = 0;
    for (int place = 0; place < 14; ++place) count += view_->m_apHandTiles[1][size_t(place)] != nullptr;
    return count;
  }

  // Tiles thrown: both rivers and the discards still lying in the middle.
  int ThrownTiles() const {
    int count = 0;
    for (const auto& river : view_->m_apDiscardRiver) {
      for (const CMahjongTileSprite* sprite : river) count += sprite != nullptr;
    }
    for (const CMahjongTileSprite* sprite : view_->m_apLastDiscard) count += sprite != nullptr;
    return count;
  }

  // The phase widgets shown, by name.
  std::string PhaseWidgets() const {
    std::string shown;
    const std::pair<const CEngineObject*, const char*> widgets[] = {
        {view_->m_pDoubleButton, "doubling buttons"}, {view_->m_pDoublingBanner, "doubling banner"},
        {view_->m_pExchangeButton, "exchange buttons"}, {view_->m_pExchangeBanner, "exchange banner"},
        {view_->m_pWindLabelEast, "wind labels"}};
    for (const auto& [widget, name] : widgets) {
      if (widget == nullptr || widget->IsShown() == 0) continue;
      shown += (shown.empty() ? "" : ", ") + std::string(name);
    }
    return shown;
  }

  int WallTiles() const {
    int count = 0;
    for (const CMahjongTileSprite* sprite : view_->m_apWallTiles) count += sprite != nullptr;
    return count;
  }

  HeadlessEngine engine_{1024, 768};
  InstalledPanels panels_;
  std::filesystem::path settings_;
  std::unique_ptr<GameServer> server_;
  TableApp app_;
  table::CDuoGameData store_{app_};
  RoundServices services_{store_, app_};
  table::CDuoRequestClient client_;
  table::CDuoNotifySink sink_{app_};
  std::vector<std::unique_ptr<StripImage>> images_;
  std::vector<uint32_t> handled_;
  table::CDuoTableView* view_ = nullptr;
};


TEST_F(WholeRound, FromTheStartButtonToTheNextRound) {
  // What the view shows after a step; -1 where a count or clock value is not checked.
  struct State {
    bool startButton;
    bool startPicture;  // the clock picture of the phases before play
    bool clockHand;
    int32_t clock;
    int handState;
    int wallTiles;
    bool panel;
    int ownTiles;    // sprites in the own row's hand places
    int otherTiles;  // and in the other chair's
    int thrown;      // both rivers and the discards lying in the middle
    const char* widgets;  // the phase widgets shown
  };
  struct Step {
    const char* name;
    std::function<void()> run;
    State state;
    std::vector<uint32_t> requests;  // sent by the step, in order
  };
  auto click = [this] { view_->HandleEvent(table::CMahjongTableView::EVENT_START, 0, 0); };
  // The own discards take the tile at place 0, the one drawn last; the server then tells both chairs.
  int32_t ownThrown = -1;
  auto discard = [&] {
    ASSERT_NE(view_->m_apHandTiles[3][0], nullptr);
    ownThrown = view_->m_apHandTiles[3][0]->m_nTileId;
    EXPECT_EQ(view_->DiscardTile(0), 1);
  };
  const Step steps[] = {
      {"the start button asks and starts", click,
       {false, false, false, -1, 0, 0, false, 0, 0, 0, ""}, {kQuery, kStart}},
      {"the round starts in the doubling phase", [&] { Push(kRoundStart, RoundStartRecord()); },
       {false, true, false, 15, 1, 72, false, 0, 0, 0, "doubling buttons"}, {}},
      {"the own doubling choice", [&] { Push(kDoubleChosen, PayloadBuilder(8).Word(0, kOwnChair).Bytes()); },
       {false, true, false, 15, 1, 72, false, 0, 0, 0, "doubling banner"}, {}},
      {"the other doubling choice", [&] { Push(kDoubleChosen, PayloadBuilder(8).Word(0, kOtherChair).Bytes()); },
       {false, true, false, 15, 1, 72, false, 0, 0, 0, "doubling banner"}, {}},
      // The wall slides out, the dice fall and the hands are dealt: the banker's fourteen tiles.
      {"the exchange phase's deal",
       [&] {
         Push(kExchangeDeal, ExchangeDealRecord());
         Run(4000);
       },
       {false, true, false, -1, 1, 45, false, 14, 13, 0, "exchange buttons, wind labels"}, {}},
      {"the other chair's exchange", [&] { Push(kExchanged, ExchangedRecord(kOtherChair, 0x4001)); },
       {false, true, false, -1, 1, 45, false, 14, 13, 0, "exchange buttons, wind labels"}, {}},
      // Play begins: the clock hand with the discard time for the own chair.
      {"the own exchange begins play", [&] { Push(kExchanged, ExchangedRecord(kOwnChair, 0x101)); },
       {false, false, true, 15, 1, 45, false, 14, 13, 0, "wind labels"}, {}},
      // The thrown tile lies in the middle; the other chair has the response time to claim it.
      {"the own discard", discard,
       {false, false, true, 8, 1, 45, false, 13, 13, 1, "wind labels"}, {kDiscard}},
      {"the server tells the own discard", [&] { Push(kTileDiscarded, Discarded(kOwnChair, ownThrown)); },
       {false, false, true, 8, 1, 45, false, 13, 13, 1, "wind labels"}, {}},
      {"the other chair draws", [&] { Push(kTileDrawn, OtherChairDraws(48)); },
       {false, false, true, 15, 1, 44, false, 13, 14, 1, "wind labels"}, {}},
      {"the other chair discards, offering nothing", [&] { Push(kTileDiscarded, Discarded(kOtherChair, 20)); },
       {false, false, true, 8, 1, 44, false, 13, 13, 2, "wind labels"}, {}},
      // Nobody claims: when the response time has run out the clock draws for the own chair.
      {"the clock runs out: the own draw",
       [&] {
         server_->SetReply(kDraw, OwnDraw(21, 49));
         Run(9000);
       },
       {false, false, true, 15, 1, 43, false, 14, 13, 2, "wind labels"}, {kDraw}},
      {"the own discard of the drawn tile", discard,
       {false, false, true, 8, 1, 43, false, 13, 13, 3, "wind labels"}, {kDiscard}},
      {"the other chair wins: hands open, settlement, start button", [&] { Push(kRoundResult, Result(ownThrown)); },
       {true, false, false, -1, 0, 43, true, -1, -1, -1, "wind labels"}, {}},
      {"the panel closes: the table is cleared", [&] { view_->CloseResultPanel(); },
       {true, false, false, -1, 0, 0, false, 0, 0, 0, ""}, {}},
      {"the next round from the start button", click,
       {false, false, false, -1, 0, 0, false, 0, 0, 0, ""}, {kQuery, kStart}},
      {"the next round starts", [&] { Push(kRoundStart, RoundStartRecord(6)); },
       {false, true, false, 15, 1, 72, false, 0, 0, 0, "doubling buttons"}, {}},
  };
  view_->ShowStartButton();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const size_t sent = Requests().size();
    step.run();
    Run(100);
    std::vector<uint32_t> requests;
    for (int tries = 0; tries < 100 && requests.size() < step.requests.size(); ++tries) {
      const std::vector<uint32_t> all = Requests();
      requests.assign(all.begin() + long(sent), all.end());
      if (requests.size() < step.requests.size()) usleep(10000);
    }
    EXPECT_EQ(requests, step.requests);
    const State& s = step.state;
    EXPECT_EQ(Shown(view_->m_pBtnStart), s.startButton);
    EXPECT_EQ(Shown(view_->m_pClockHandStart), s.startPicture);
    EXPECT_EQ(Shown(view_->m_pClockHand), s.clockHand);
    if (s.clock >= 0) {
      EXPECT_EQ(view_->GetClock(), s.clock);
    }
    EXPECT_EQ(view_->m_nHandState, s.handState);
    EXPECT_EQ(WallTiles(), s.wallTiles);
    EXPECT_EQ(Shown(view_->m_pResultPanel), s.panel);
    EXPECT_EQ(PhaseWidgets(), s.widgets);
    for (const auto& [count, expected] : {std::pair{OwnTiles(), s.ownTiles}, std::pair{OtherTiles(), s.otherTiles},
                                          std::pair{ThrownTiles(), s.thrown}}) {
      if (expected >= 0) {
        EXPECT_EQ(count, expected);
      }
    }
  }
  // The round header of each round reached the chat.
  int headers = 0;
  for (const std::string& call : services_.log.calls) {
    headers += call.find("【第5局】基础银") != std::string::npos || call.find("【第6局】基础银") != std::string::npos;
  }
  EXPECT_EQ(headers, 2);
}

TEST_F(WholeRound, TheStartButtonWaitsForTheSubsidyAndTheServersCheck) {
  struct Case {
    const char* name;
    int subsidyPending;
    uint32_t queryReply;
    uint32_t roomOptions;
    std::vector<uint32_t> requests;
    bool startButtonAfter;
  };
  const Case cases[] = {
      {"the subsidy offer is answered first", 1, 10, 0, {}, true},
      {"the check refused: nothing more", 0, 12345, 0, {kQuery}, true},
      {"a room that starts by the check alone", 0, 10, 0xC0, {kQuery, kQuery}, false},
      {"every other room", 0, 10, 0x40, {kQuery, kStart}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell::SubsidyAutoFlag() = c.subsidyPending;
    services_.roomOptions = c.roomOptions;
    localgame::ScriptedReply reply;
    reply.code = c.queryReply;
    server_->SetReply(kQuery, reply);
    const size_t sent = Requests().size();
    view_->ShowStartButton();
    view_->OnStartButton();
    Run(100);
    usleep(50000);
    const std::vector<uint32_t> all = Requests();
    EXPECT_EQ(std::vector<uint32_t>(all.begin() + long(sent), all.end()), c.requests);
    EXPECT_EQ(Shown(view_->m_pBtnStart), c.startButtonAfter);
  }
  shell::SubsidyAutoFlag() = 0;
}

// A refused start check says why in the chat, once until the check is
// accepted (or a hand starts), however often the button is pressed.
TEST_F(WholeRound, ARefusedStartCheckSaysWhyOnce) {
  const std::string line = std::string("AddChatLine: <z=kv系统通知><c=255>") + net::START_REFUSED_TEXT + "\r\n";
  const auto said = [&] { return std::count(services_.log.calls.begin(), services_.log.calls.end(), line); };
  const auto press = [&](uint32_t code) {
    localgame::ScriptedReply reply;
    reply.code = code;
    server_->SetReply(kQuery, reply);
    view_->ShowStartButton();
    view_->OnStartButton();
    Run(100);
  };
  for (int n = 0; n < 3; ++n) press(12345);
  EXPECT_EQ(said(), 1);
  EXPECT_TRUE(Shown(view_->m_pBtnStart));
  press(10);
  press(12345);
  EXPECT_EQ(said(), 2);
}

}  // namespace
}  // namespace tabletest
