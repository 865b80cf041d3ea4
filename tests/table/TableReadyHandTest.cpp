// The own ready hand on the two-player view against the local game server on loopback: the stored
// options and the button, the choice of a discard by the room's minimum fans, the declaration and
// its discard as the server receives them, the automatic play of a declared hand on the clock, the
// clock at 0, the declaration notifications and the hint board with its strip. Expected values are
// worked out by hand from the table's rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/LittleEndian.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackConnect.h"
#include "tests/support/StripImage.h"
#include "tests/table/DuoRecording.h"
#include "tests/table/ReceivedRequests.h"
#include "tests/table/SkinnedTable.h"

namespace tabletest {
namespace {

using table::CMahjongTileSprite;
using testsupport::StripImage;
using localgame::GameServer;
using localgame::WireMessage;
using Tiles = std::vector<int32_t>;

constexpr int32_t TURN_SECONDS = 15;
constexpr int32_t CLAIM_SECONDS = 8;
constexpr size_t OPTION_BYTES = 132;
constexpr int32_t FLOWER = 136;

constexpr SkinSize kReadyHandSkin[] = {
    {"btn_Guo_big", 50, 50},    {"btn_Hu_big", 50, 50},    {"btn_Gang_big", 50, 50},   {"btn_Peng_big", 50, 50},
    {"btn_Chi_big", 50, 50},    {"btn_Ting_big", 50, 50},  {"听提示底", 400, 200},     {"btn_听关闭", 20, 20},
    {"听底图_01Left", 10, 70},  {"听底图_01Right", 12, 70}, {"听底图_02", 60, 64},     {"听底图_03", 16, 16},
    {"800_middle3", 26, 38},    {"禁止听牌", 57, 56},       {"text_听", 30, 30},         {"text_听牌自动打", 30, 30},
    {"不足100番不可听牌", 200, 40}, {"不足100番不可胡牌", 210, 40}, {"动画_听", 40, 40},
};

// The view with its table messages, effect sounds and time-out actions written down.
struct TingView : table::CDuoTableView {
  using CDuoTableView::CDuoTableView;
  uint32_t SendTableMessage(uint32_t innerId, int32_t, const void*, bool) override {
    messages.push_back(innerId);
    return 1;
  }
  void PlayEffectSound(const char* name) override { sounds.push_back(name); }
  void DoAutoAction() override { ++autoActions; }
  void DoAutoPlayStep() override { ++autoPlaySteps; }
  int RequestWin() override {
    ++wins;
    return 1;
  }
  void ShowWinHint(int show) override { hints.push_back("ShowWinHint:" + std::to_string(show)); }
  void SetWinHintValues(int32_t fans, int32_t silver) override {
    hints.push_back("SetWinHintValues:" + std::to_string(fans) + ":" + std::to_string(silver));
  }
  void ShowOpponentCanWin(int32_t silver) override { hints.push_back("ShowOpponentCanWin:" + std::to_string(silver)); }
  std::vector<std::string> hints;
  std::vector<uint32_t> messages;
  std::vector<std::string> sounds;
  int autoActions = 0;
  int autoPlaySteps = 0;
  int wins = 0;
};

// An option record: the discard's shape, the winning shapes with their unseen counts and fans.
struct Option {
  int32_t discard;
  Tiles shapes;
  Tiles unseen;
  Tiles fans;
  int32_t minimum;
};

std::vector<uint8_t> OptionRecords(const std::vector<Option>& options) {
  std::vector<uint8_t> bytes;
  for (const Option& o : options) {
    PayloadBuilder record(OPTION_BYTES);
    record.Word(0, W(int32_t(o.shapes.size()))).Word(4, W(o.discard)).Word(128, W(o.minimum));
    for (size_t i = 0; i < o.shapes.size(); ++i) {
      record.Word(8 + 4 * i, W(o.shapes[i])).Word(48 + 4 * i, W(o.unseen[i])).Word(88 + 4 * i, W(o.fans[i]));
    }
    const std::vector<uint8_t> one = record.Bytes();
    bytes.insert(bytes.end(), one.begin(), one.end());
  }
  return bytes;
}

class TableReadyHand : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::WriteLoopbackSettings("tableting", settings_, key_));
    platform::MSG msg;
    platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_NOREMOVE);
    services_.withScreens = false;
    ASSERT_TRUE(store_.StoreTableInfo(
        PayloadBuilder(kTableInfoBytes).Word(0x48, W(TURN_SECONDS)).Word(0x9C, W(CLAIM_SECONDS)).Bytes()));
    // Each picture in a colour of its own, so that a cell shows which pictures were drawn on it.
    uint32_t colour = 0xFF102030;
    for (const SkinSize& size : kReadyHandSkin) {
      colour += 0x00050709;
      images_.push_back(std::make_unique<StripImage>(size.w, size.h, std::vector<uint32_t>(40, colour)));
      engine_.paint->AddImageCopy(&images_.back()->placement, size.name);
    }
    server_ = std::make_unique<GameServer>(key_);
    client_.SetApp(&services_);
    ASSERT_TRUE(testsupport::ConnectOnLoopback(client_, *server_, settings_.string()));
    view_ = new TingView(table::DuoTableLinks{&app_, &services_, &client_, &store_});
    engine_.objects->AddObject(view_, engine_.root);
    const EngineRect area{0, 0, 1024, 768};
    view_->SetAreaRect(&area);
    // The parts a hand shows, as the program has them once its first frame is shown.
    view_->MakeHandParts();
    for (CMahjongTileSprite* sprite : view_->m_apTileSprites) sprite->Reset();
    for (auto& row : view_->m_apHandTiles) row.fill(nullptr);
  }

  void TearDown() override {
    client_.Disconnect();
    server_->StopServing();
    std::filesystem::remove(settings_);
  }

  CMahjongTileSprite* HandTile(int place, int32_t tile) { return OwnHandTile(*view_, place, tile); }

  // The own turn with thirteen tiles from place 1 and the drawn tile at place 0.
  void OwnTurn(const Tiles& tiles, int32_t drawn) {
    for (size_t i = 0; i < tiles.size(); ++i) HandTile(int(i) + 1, tiles[i]);
    HandTile(0, drawn);
    view_->SetClockDirection(6);
    view_->SetClock(TURN_SECONDS);
  }

  void Store(const std::vector<Option>& options) {
    const std::vector<uint8_t> records = OptionRecords(options);
    view_->StoreActionOptions(0, int(options.size()), records.data());
  }

  auto* TingSprite(int place) { return dynamic_cast<table::CDuoTileSprite*>(view_->m_apHandTiles[OWN][size_t(place)]); }

  std::vector<uint32_t> RequestIds(size_t count) { return ReceivedIds(*server_, count); }
  std::vector<uint8_t> Payload(uint32_t id) { return ReceivedPayload(*server_, id); }
  static int32_t Word(const std::vector<uint8_t>& payload, size_t offset) { return PayloadWord(payload, offset); }

  table::CDuoPlayerBoard* Board(int seat) {
    return dynamic_cast<table::CDuoPlayerBoard*>(view_->m_apPlayerBoards[size_t(seat)]);
  }

  HeadlessEngine engine_{1024, 768};
  std::filesystem::path settings_;
  localgame::Key key_;
  std::unique_ptr<GameServer> server_;
  TableApp app_;
  table::CDuoGameData store_{app_};
  DuoRecordingApp services_{store_};
  table::CDuoRequestClient client_;
  std::vector<std::unique_ptr<StripImage>> images_;
  TingView* view_ = nullptr;
};

const Tiles kHand = {Tile(1), Tile(1, 1), Tile(2), Tile(3), Tile(4), Tile(5), Tile(6),
                     Tile(7), Tile(8),    Tile(9), Tile(9, 1), Tile(9, 2), Tile(5, 1)};

// --- the options and the button

TEST_F(TableReadyHand, OptionsEnableTheButtonKeepAtMostThirteenAndAnEmptyListKeepsTheButton) {
  std::vector<Option> many(15, Option{2, {3}, {2}, {100}, 100});
  many[12].discard = 7;
  many[13].discard = 8;
  Store(many);
  EXPECT_EQ(view_->m_nActionOptionCount, 13);
  EXPECT_EQ(platform::ReadLe32(view_->m_ActionOptions[12].data() + 4), 7u);
  ASSERT_NE(view_->m_pTingButton, nullptr);
  EXPECT_TRUE(view_->m_pTingButton->IsInputEnabled());

  view_->StoreActionOptions(0, 0, nullptr);
  EXPECT_EQ(view_->m_nActionOptionCount, 0);
  EXPECT_TRUE(view_->m_pTingButton->IsInputEnabled());
  // Another chair's options are not the own player's.
  Store({});
  view_->StoreActionOptions(1, 1, OptionRecords({{2, {3}, {2}, {100}, 100}}).data());
  EXPECT_EQ(view_->m_nActionOptionCount, 0);
}

// --- the choice, the declaration and its request

TEST_F(TableReadyHand, AChoiceIsAllowedOnlyWhenOneWinningTileReachesTheMinimumFans) {
  struct Case {
    const char* name;
    Tiles fans;
    bool declared;
  };
  const Case cases[] = {
      {"every fan total below the minimum", {99, 40, 1}, false},
      {"one total at the minimum", {99, 100, 1}, true},
      {"one above it", {150}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    OwnTurn(kHand, Tile(5, 2));
    Tiles shapes(c.fans.size(), 3);
    Store({{5, shapes, Tiles(c.fans.size(), 1), c.fans, 100}});
    view_->EnterTingSelection();
    ASSERT_EQ(view_->m_bTingSelecting, 1);
    // Place 6 holds a 5 (shape 5), the option's discard.
    view_->OnTingTileClicked(TingSprite(6));
    if (!c.declared) {
      EXPECT_TRUE(RequestIds(0).empty());
      EXPECT_TRUE(view_->m_pFanWarning->IsShown());
      EXPECT_EQ(view_->m_bTingDeclared[0], 0);
      EXPECT_EQ(view_->m_apHandTiles[OWN][6]->m_nTileId, Tile(5));
      for (int i = 0; i < 11; ++i) engine_.Tick(100);
      EXPECT_FALSE(view_->m_pFanWarning->IsShown());
      continue;
    }
    ASSERT_EQ(RequestIds(1), std::vector<uint32_t>{229610});
    const std::vector<uint8_t> payload = Payload(229610);
    EXPECT_EQ(payload.size(), 108u);
    EXPECT_EQ(Word(payload, 24), 0);        // own chair
    EXPECT_EQ(Word(payload, 80), 1);        // word 20
    EXPECT_EQ(Word(payload, 100), 1);       // one tile follows
    EXPECT_EQ(Word(payload, 104), Tile(5)); // the discard
    EXPECT_EQ(view_->m_bTingDeclared[0], 1);
    EXPECT_EQ(view_->m_bTingSelecting, 0);
    EXPECT_FALSE(view_->m_pTingButton->IsInputEnabled());
    EXPECT_EQ(view_->GetClock(), CLAIM_SECONDS);
    EXPECT_EQ(view_->GetClockDirection(), 2);
    ASSERT_NE(view_->m_apLastDiscard[OWN], nullptr);
    EXPECT_EQ(view_->m_apLastDiscard[OWN]->m_nTileId, Tile(5));
    // The drawn tile took the thrown tile's place: the row holds no tile twice and none in place 0.
    EXPECT_EQ(view_->m_apHandTiles[OWN][0], nullptr);
  }
}

TEST_F(TableReadyHand, ADeclarationThatCannotBeSentLeavesHandClockAndTurnAsTheyWere) {
  OwnTurn(kHand, Tile(5, 2));
  Store({{5, {3}, {1}, {100}, 100}});
  view_->EnterTingSelection();
  client_.Disconnect();
  view_->OnTingTileClicked(TingSprite(6));
  EXPECT_EQ(view_->m_bTingDeclared[0], 0);
  EXPECT_EQ(view_->GetClock(), TURN_SECONDS);
  EXPECT_EQ(view_->GetClockDirection(), 6);
  EXPECT_EQ(view_->m_apHandTiles[OWN][6]->m_nTileId, Tile(5));
}

TEST_F(TableReadyHand, TheSelectionOpensOnlyOnTheOwnTurnWithOptionsAndRaisesTheCandidates) {
  OwnTurn(kHand, Tile(5, 2));
  view_->EnterTingSelection();
  EXPECT_EQ(view_->m_bTingSelecting, 0) << "no options";
  Store({{5, {3}, {1}, {100}, 100}, {9, {6}, {1}, {100}, 100}});
  view_->SetClockDirection(2);
  view_->EnterTingSelection();
  EXPECT_EQ(view_->m_bTingSelecting, 0) << "not the own turn";
  view_->SetClockDirection(6);
  view_->EnterTingSelection();
  ASSERT_EQ(view_->m_bTingSelecting, 1);
  EXPECT_TRUE(view_->m_pTingBoard->IsShown());
  EXPECT_EQ(view_->GetPendingClaim(), 6);
  for (int place = 0; place <= 13; ++place) {
    const int32_t face = view_->m_apHandTiles[OWN][size_t(place)]->m_nTileId % 9 + 1;
    const bool candidate = face == 5 || face == 9;
    EXPECT_EQ(TingSprite(place)->m_bKeepZ, candidate ? 1 : 0) << place;
    EXPECT_EQ(TingSprite(place)->m_bDisabled, candidate ? 0 : 1) << place;
  }
  // The close button ends the selection and lowers the raised tiles.
  EXPECT_FALSE(view_->m_pBtnPass->IsShown());
  EXPECT_FALSE(view_->m_pTingButton->IsShown());
  view_->HandleEvent(table::CDuoTableView::EVENT_TING_HINTS_CLOSE, 0, 0);
  EXPECT_EQ(view_->m_bTingSelecting, 0);
  EXPECT_FALSE(view_->m_pTingBoard->IsShown());
  EXPECT_EQ(view_->GetPendingClaim(), 0);
  for (int place = 0; place <= 13; ++place) {
    EXPECT_EQ(TingSprite(place)->m_bKeepZ, 0) << place;
    EXPECT_EQ(TingSprite(place)->m_bDisabled, 0) << place;
  }
  // The claim row the selection hid comes back, with the ready-hand button still offered.
  EXPECT_TRUE(view_->m_pBtnPass->IsShown());
  EXPECT_TRUE(view_->m_pTingButton->IsShown());
  EXPECT_TRUE(view_->m_pTingButton->IsInputEnabled());
}

TEST_F(TableReadyHand, ClosingTheHintsWithoutTheBoardUpLeavesAHiddenClaimRowHidden) {
  view_->ShowClaimButtonSet(0);
  // The time-out closes the hints every time the clock runs out, at the settlement too.
  view_->SetClock(0);
  view_->CDuoTableView::DoAutoAction();
  view_->HideTingHints(1);
  for (CImageButton* button : {view_->m_pBtnPass, view_->m_pBtnWin, view_->m_pBtnKong, view_->m_pBtnPung,
                               view_->m_pBtnChow, view_->m_pTingButton}) {
    EXPECT_FALSE(button->IsShown());
  }
}

// --- the declared hand on the clock

TEST_F(TableReadyHand, ADeclaredHandWaitsTenTicksWithTheWinButtonElseThrowsEachDrawnTile) {
  OwnTurn(kHand, Tile(5, 2));
  view_->m_bTingDeclared[0] = 1;
  view_->SetClock(TURN_SECONDS);
  view_->m_WinOption.bEnabled = 1;
  for (int tick = 1; tick <= 9; ++tick) {
    view_->OnClockTick();
    EXPECT_EQ(view_->wins, 0) << tick;
  }
  view_->OnClockTick();
  EXPECT_EQ(view_->wins, 1);
  EXPECT_EQ(view_->GetClock(), TURN_SECONDS - 10);
  EXPECT_TRUE(RequestIds(0).empty());

  // Without the win button the drawn tile goes at the next tick, with the declared hand's request.
  view_->m_WinOption.bEnabled = 0;
  view_->OnClockTick();
  ASSERT_EQ(RequestIds(1), std::vector<uint32_t>{229613});
  EXPECT_EQ(Word(Payload(229613), 104), Tile(5, 2));
  EXPECT_EQ(view_->m_apHandTiles[OWN][0], nullptr);
  EXPECT_EQ(view_->GetClock(), CLAIM_SECONDS);
  EXPECT_EQ(view_->GetClockDirection(), 2);
  // The turn has passed: later ticks only count down.
  view_->OnClockTick();
  EXPECT_EQ(RequestIds(0).size(), 1u);
}

// One clock tick: only the player's own declared hand holding its drawn tile throws it; any other
// hand on auto-play takes the family's step instead.
TEST_F(TableReadyHand, OnlyTheOwnDeclaredHandWithItsDrawnTileThrowsItOnTheClock) {
  struct Case {
    const char* name;
    int32_t direction;
    bool drawn, declared, lookerOn, autoPlay;
    bool throws;
    int autoPlaySteps;
  };
  const Case cases[] = {
      {"own turn, declared, drawn tile", 6, true, true, false, false, true, 0},
      {"the same on auto-play", 6, true, true, false, true, true, 0},
      {"own turn, declared, no drawn tile, on auto-play", 6, false, true, false, true, false, 1},
      {"own turn, not declared, on auto-play", 6, true, false, false, true, false, 1},
      {"opponent's turn, declared, on auto-play", 2, true, true, false, true, false, 1},
      {"own turn, declared, drawn tile, looking on", 6, true, true, true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (CMahjongTileSprite* sprite : view_->m_apTileSprites) sprite->Reset();
    for (auto& row : view_->m_apHandTiles) row.fill(nullptr);
    for (size_t i = 0; i < kHand.size(); ++i) HandTile(int(i) + 1, kHand[i]);
    CMahjongTileSprite* drawn = c.drawn ? HandTile(0, Tile(5, 2)) : nullptr;
    view_->SetClockDirection(c.direction);
    view_->SetClock(TURN_SECONDS);
    view_->m_bTingDeclared[0] = c.declared ? 1 : 0;
    view_->m_bAutoPlay = c.autoPlay ? 1 : 0;
    services_.lookerOn = c.lookerOn;
    view_->autoPlaySteps = 0;
    const size_t sent = RequestIds(0).size();
    view_->OnClockTick();
    EXPECT_EQ(view_->GetClock(), c.throws ? CLAIM_SECONDS : TURN_SECONDS - 1);
    EXPECT_EQ(view_->autoPlaySteps, c.autoPlaySteps);
    if (c.throws) {
      const std::vector<uint32_t> ids = RequestIds(sent + 1);
      ASSERT_EQ(ids.size(), sent + 1);
      EXPECT_EQ(ids.back(), 229613u);
      EXPECT_EQ(view_->m_apHandTiles[OWN][0], nullptr);
    } else {
      EXPECT_EQ(RequestIds(0).size(), sent);
      EXPECT_EQ(view_->m_apHandTiles[OWN][0], drawn);
    }
  }
  services_.lookerOn = false;
}

TEST_F(TableReadyHand, ADeclaredHandLaysOutADrawnFlowerFirst) {
  OwnTurn(kHand, FLOWER);
  view_->m_bTingDeclared[0] = 1;
  server_->SetReply(229060, {10, PayloadBuilder(32).Word(0, 0).Word(4, W(-1)).Bytes()});
  view_->OnClockTick();
  ASSERT_EQ(RequestIds(1), std::vector<uint32_t>{229060});
  EXPECT_EQ(view_->m_apHandTiles[OWN][0], nullptr);
  // No replacement follows: the turn passes.
  EXPECT_EQ(view_->GetClock(), CLAIM_SECONDS);
  EXPECT_EQ(view_->GetClockDirection(), 2);
}

TEST_F(TableReadyHand, TheClockAtZeroActsOnceAndTellsTheServerAtIdleCountsThreeThirteenTwentyThree) {
  view_->SetClock(0);
  for (int tick = 1; tick <= 25; ++tick) view_->OnClockTick();
  EXPECT_EQ(view_->autoActions, 1);
  EXPECT_EQ(view_->messages, (std::vector<uint32_t>{19840327, 19840327, 19840327}));
  // Counting the clock down starts the idle count again.
  view_->messages.clear();
  view_->SetClock(1);
  view_->OnClockTick();
  for (int tick = 1; tick <= 3; ++tick) view_->OnClockTick();
  EXPECT_EQ(view_->autoActions, 2);
  EXPECT_EQ(view_->messages, std::vector<uint32_t>{19840327});
  // A looker-on is never reported.
  services_.lookerOn = true;
  view_->messages.clear();
  for (int tick = 1; tick <= 30; ++tick) view_->OnClockTick();
  EXPECT_TRUE(view_->messages.empty());
}

// --- the restore after a table record

TEST_F(TableReadyHand, ARestoredTableBringsBackTheButtonAndTheOfferedWin) {
  struct Case {
    const char* name;
    int32_t chairToMove;
    uint32_t flags;
    int32_t fans;
    std::vector<std::string> hints;
    bool warning;
  };
  const Case cases[] = {
      {"own turn, win reaching the minimum", 0, 0x8, 120, {"ShowWinHint:1", "SetWinHintValues:120:5000"}, false},
      {"own turn, win one fan short", 0, 0x8, 99, {}, true},
      {"own turn, no win offered", 0, 0x1, 120, {}, false},
      {"opponent's turn, win reaching the minimum", 1, 0x8, 100, {"ShowOpponentCanWin:5000"}, false},
      {"opponent's turn, win short", 1, 0x8, 99, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    PayloadBuilder exchange(120 + OPTION_BYTES);
    exchange.Word(0, 1).Word(26 * 4, c.flags).Word(27 * 4, W(c.fans)).Word(28 * 4, 5000);
    ASSERT_TRUE(store_.ApplyOwnExchange(exchange.Bytes()));
    store_.SetCurrentChair(c.chairToMove);
    std::memcpy(store_.GetTableInfo().data() + 0x186C, "\x64\0\0\0", 4);
    Store({{5, {3}, {1}, {100}, 100}});
    view_->m_pTingButton->Enable(false);
    view_->RestoreTableState();
    EXPECT_TRUE(view_->m_pTingButton->IsInputEnabled());
    EXPECT_EQ(view_->m_nActionOptionCount, 1);
    EXPECT_EQ(platform::ReadLe32(view_->m_ActionOptions[0].data() + 4), 5u);
    EXPECT_EQ(view_->hints, c.hints);
    EXPECT_EQ(view_->m_pFanWarning->IsShown() != 0, c.warning);
  }
}

// --- the notifications

TEST_F(TableReadyHand, ADeclarationMarksTheDeclaringChairsBoardOnly) {
  ASSERT_NE(Board(TOP), nullptr);
  ASSERT_NE(Board(OWN), nullptr);
  PayloadBuilder other(OPTION_BYTES);
  other.Word(0, 1).Word(4, 1).Word(8, 3).Word(88, 120).Word(128, 100);
  view_->OnTingDeclared(other.Bytes());
  EXPECT_EQ(view_->m_bTingDeclared[1], 1);
  EXPECT_EQ(view_->m_bTingDeclared[0], 0);
  EXPECT_TRUE(Board(TOP)->m_pTingMark->IsShown());
  EXPECT_FALSE(Board(OWN)->m_pTingAutoMark->IsShown());
  EXPECT_EQ(view_->m_PendingActionOption[8], 0);

  PayloadBuilder own(OPTION_BYTES);
  own.Word(0, 0).Word(4, 1).Word(8, 3).Word(88, 120).Word(128, 100);
  view_->OnTingDeclared(own.Bytes());
  EXPECT_EQ(view_->m_bTingDeclared[0], 1);
  EXPECT_TRUE(Board(OWN)->m_pTingAutoMark->IsShown());
  EXPECT_EQ(platform::ReadLe32(view_->m_PendingActionOption.data() + 88), 120u);
  EXPECT_FALSE(view_->m_pTingButton->IsInputEnabled());
}

TEST_F(TableReadyHand, DamagedDeclarationsAndVoicesChangeNothing) {
  view_->OnTingDeclared(PayloadBuilder(OPTION_BYTES - 1).Bytes());
  for (int32_t chair : {-1, 2, 100}) {
    view_->OnTingDeclared(PayloadBuilder(OPTION_BYTES).Word(0, W(chair)).Bytes());
    view_->OnTingVoice(chair);
  }
  EXPECT_EQ(view_->m_bTingDeclared[0] + view_->m_bTingDeclared[1], 0);
  EXPECT_TRUE(view_->sounds.empty());
  // The opponent's voice sounds; the own chair's was heard with its own declaration.
  view_->OnTingVoice(1);
  view_->OnTingVoice(0);
  EXPECT_EQ(view_->sounds, std::vector<std::string>{"male_ting"});
  EXPECT_EQ(view_->m_bTingDeclared[0] + view_->m_bTingDeclared[1], 2);
}

// --- the hint board

TEST_F(TableReadyHand, TheStripShowsOneCellPerWinningTileBetweenTheCaps) {
  OwnTurn(kHand, Tile(5, 2));
  Store({{5, {3, 6, 9}, {2, 1, 0}, {100, 99, 120}, 100}, {9, {6}, {3}, {100}, 100}});
  view_->EnterTingSelection();
  table::CDuoTileSprite* five = TingSprite(6);
  const auto x = int32_t(five->GetX());
  const auto y = int32_t(five->GetTop() - 40);
  view_->ShowTingHints(five->m_nTileId);
  // Three cells of 60 and the caps of 10 and 12: 202 wide, its left cap centred 101 left of the tile.
  EXPECT_EQ(int32_t(view_->m_pTingCapLeft->GetX()), x - 101);
  EXPECT_EQ(int32_t(view_->m_pTingPointer->GetX()), x);
  EXPECT_EQ(int32_t(view_->m_pTingPointer->GetY()), y);
  const double capRight = view_->m_pTingCapLeft->GetRight();
  for (int j = 0; j < 3; ++j) {
    CEngineSprite* cell = view_->m_apTingCells[size_t(j)];
    EXPECT_TRUE(cell->IsShown()) << j;
    EXPECT_EQ(int32_t(cell->GetX()), int32_t(capRight + 60 * (j + 1) - 30)) << j;
  }
  EXPECT_FALSE(view_->m_apTingCells[3]->IsShown());
  EXPECT_EQ(int32_t(view_->m_pTingCapRight->GetX()), int32_t(view_->m_apTingCells[2]->GetRight() + 6));
  // The stamp covers a cell below the minimum only (99 fans: the second cell).
  const uint32_t bare = view_->m_apTingCells[0]->GetPixelColour(50, 58);
  EXPECT_EQ(view_->m_apTingCells[2]->GetPixelColour(50, 58), bare);
  EXPECT_NE(view_->m_apTingCells[1]->GetPixelColour(50, 58), bare);

  // The cells are made blank: showing one draws it whole, so nothing its canvas held before shows through.
  const auto pixels = [](const CEngineSprite& cell) {
    const uint32_t* p = cell.GetPixels();
    return std::vector<uint32_t>(p, p + size_t(cell.GetCanvasWidth()) * size_t(cell.GetCanvasHeight()));
  };
  std::vector<std::vector<uint32_t>> drawn;
  ImagePlacement scribble;
  view_->GetImage(&scribble, "禁止听牌", 0);
  for (int j = 0; j < 3; ++j) {
    CEngineSprite& cell = *view_->m_apTingCells[size_t(j)];
    drawn.push_back(pixels(cell));
    cell.DrawImage(&scribble, 0, 0, cell.GetCanvasWidth(), cell.GetCanvasHeight(), 0.0, 1.0);
    ASSERT_NE(pixels(cell), drawn.back()) << j;
  }
  view_->ShowTingHints(five->m_nTileId);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(pixels(*view_->m_apTingCells[size_t(j)]), drawn[size_t(j)]) << j;

  // A one-tile strip: the fourth and later cells keep their state until the strip is hidden.
  view_->ShowTingHints(TingSprite(10)->m_nTileId);
  EXPECT_EQ(int32_t(view_->m_pTingCapLeft->GetX()), int32_t(TingSprite(10)->GetX()) - 41);
  EXPECT_TRUE(view_->m_apTingCells[2]->IsShown());
  view_->HideTingHints(0);
  for (CEngineSprite* cell : view_->m_apTingCells) EXPECT_FALSE(cell->IsShown());
  EXPECT_TRUE(view_->m_pTingBoard->IsShown());

  // A tile no option discards shows nothing, not even the pointer.
  view_->ShowTingHints(TingSprite(1)->m_nTileId);
  EXPECT_FALSE(view_->m_pTingPointer->IsShown());
  EXPECT_FALSE(view_->m_pTingCapLeft->IsShown());
}

TEST_F(TableReadyHand, TheBoardIsCentredPushedInsideTheAreaAndAlignedWithTheOwnTiles) {
  struct Case {
    EngineRect area;
    int32_t x;
    int32_t y;
  };
  // The 400 x 200 board: centred on a wide area, pushed left on one whose half-width is 190.
  const Case cases[] = {{{0, 0, 1024, 768}, 512, 668}, {{0, 0, 380, 600}, 180, 500}, {{100, 0, 1000, 700}, 550, 600}};
  for (const Case& c : cases) {
    view_->SetAreaRect(&c.area);
    view_->PlaceTingBoard();
    EXPECT_EQ(int32_t(view_->m_pTingBoard->GetX()), c.x);
    EXPECT_EQ(int32_t(view_->m_pTingBoard->GetY()), c.y);
  }
  // With own tiles, the board's bottom lines up with the first tile's bottom.
  CMahjongTileSprite* tile = HandTile(3, Tile(2));
  tile->SetPosition(300, 700);
  view_->PlaceTingBoard();
  EXPECT_EQ(int32_t(view_->m_pTingBoard->GetBottom()), int32_t(tile->GetBottom()));
}

TEST(TableTingStrip, ShapesMapToTheirPicturesInTheTileStrip) {
  const std::pair<int, int> cases[] = {{1, 0}, {9, 8}, {11, 9}, {19, 17}, {31, 27}, {37, 33}};
  for (const auto& [shape, frame] : cases) EXPECT_EQ(table::CDuoTableView::ShapeToStripFrame(shape), frame) << shape;
}

}  // namespace
}  // namespace tabletest
