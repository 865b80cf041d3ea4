// The table view's input: the event routing of the two-player and family
// levels, the auto-play switch with its wait, and the handlers of the
// server's table notifications against records written at their documented
// offsets, on the two-player view in a headless engine; the view's own
// requests go to the local game server on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/InputState.h"
#include "platform/LittleEndian.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "shell/app/AppPrompts.h"
#include "shell/frame/SkinDialogs.h"
#include "rules/TileModel.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackConnect.h"
#include "tests/support/RecordingGameApp.h"
#include "localgame/GameServer.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

using table::CMahjongTileSprite;
using testsupport::CallLog;
using localgame::GameServer;
using localgame::WireMessage;

// Chairs are the server's positions and seats the view's: with chair 0 as the own one, chair 1 is
// shown on seat TOP (logged as 1) and chair 0 on seat OWN (logged as 3). Arrays such as
// m_bExchanged and m_bTingDeclared go by chair, m_apHandTiles and m_apPlayerBoards by seat, so the
// two numbers must not be mixed.
constexpr int32_t OWN_CHAIR = 0;
constexpr int32_t OTHER_CHAIR = 1;

// Builds the log form that the expected lists are written in: the name and the arguments joined by
// colons, so Call("SetClock", 15) gives "SetClock:15" and Call("TurnClockHand", 0, 2) gives
// "TurnClockHand:0:2". The 64-bit argument holds unsigned ids and pointer values without turning
// them negative.
std::string Call(const std::string& name, int64_t a) { return name + ":" + std::to_string(a); }
std::string Call(const std::string& name, int64_t a, int64_t b) { return Call(name, a) + ":" + std::to_string(b); }

// Every operation the routers reach writes its name (and arguments) to the log instead of acting.
struct RoutingView : table::CDuoTableView {
  RoutingView(const table::DuoTableLinks& links, CallLog& log) : CDuoTableView(links), log_(log) {}
  // With both bodies empty the view builds none of its own children here, so a test has to place
  // the sprites it needs itself.
  void OnCreate() override {}
  void Layout() override {}

  // An override that returns a value passes on the 1 from Log, which the router hands back as
  // "taken". For the void operations the 1 that EveryIdReachesItsOperationAndIsTaken expects comes
  // from the router itself.
  int32_t OnViewTaskEvent(EngineEvent* ev) override { return Log(Call("OnViewTaskEvent", ev->eventId)); }
  int32_t OnTableTaskEvent(EngineEvent* ev) override { return Log(Call("OnTableTaskEvent", ev->eventId)); }
  int OnHandTileEvent(EngineEvent* ev) override { return Log(Call("OnHandTileEvent", ev->eventId)); }
  void OnStartButton() override { Log("OnStartButton"); }
  void RequestSeeCards() override { Log("RequestSeeCards"); }
  void OnChowButton() override { Log("OnChowButton"); }
  void OnPungButton() override { Log("OnPungButton"); }
  void OnKongButton() override { Log("OnKongButton"); }
  void OnWinButton() override { Log("OnWinButton"); }
  void OnPassButton() override { Log("OnPassButton"); }
  void ToggleVolumePanel() override { Log("ToggleVolumePanel"); }
  void ToggleMusic() override { Log("ToggleMusic"); }
  void ToggleSound() override { Log("ToggleSound"); }
  void AnimateSortHand() override { Log("AnimateSortHand"); }
  void ToggleAutoPlay() override { Log("ToggleAutoPlay"); }
  void SlideToolbar(int open) override { Log(Call("SlideToolbar", open)); }
  void HideVolumePanelOnLeave(int32_t x, int32_t y) override { Log(Call("HideVolumePanelOnLeave", x, y)); }
  void OnMusicSliderChanged() override { Log("OnMusicSliderChanged"); }
  void OnSoundSliderChanged() override { Log("OnSoundSliderChanged"); }
  void SendSeeCardsAnswer(uint32_t user, int allow) override { Log(Call("SendSeeCardsAnswer", user, allow)); }
  void ShowTableState() override { Log("ShowTableState"); }
  void RefreshSeatBoards() override { Log("RefreshSeatBoards"); }
  // Logs whether a record came, not what is in it. The routing cases pass 1 as the record's
  // address, which would crash if it were read.
  void OnPlayerEntered(const uint8_t* record) override { Log(Call("OnPlayerEntered", record != nullptr)); }
  void OnPlayerLeft(const uint8_t* record) override { Log(Call("OnPlayerLeft", record != nullptr)); }
  void PlayArrangeTableSound() override { Log("PlayArrangeTableSound"); }
  void HideClock() override { Log("HideClock"); }
  void ToggleSettingsBoard() override { Log("ToggleSettingsBoard"); }
  void PlayBackgroundMusic() override { Log("PlayBackgroundMusic"); }
  void OnClockTick() override { Log("OnClockTick"); }
  void ResetIdleTable() override { Log("ResetIdleTable"); }
  void RequestLevelInfo() override { Log("RequestLevelInfo"); }
  int SendDoubleChoice(int choice, int chair) override { return Log(Call("SendDoubleChoice", choice, chair)); }
  int SendTileExchange(int choice, int chair) override { return Log(Call("SendTileExchange", choice, chair)); }
  void SetClock(int32_t seconds) override { Log(Call("SetClock", seconds)); }
  void ToggleLotteryBoard() override { Log("ToggleLotteryBoard"); }
  void OnOpenChestButton() override { Log("OnOpenChestButton"); }
  void OpenShopPage() override { Log("OpenShopPage"); }
  void HideLotteryBoard() override { Log("HideLotteryBoard"); }
  void ShowTingFanWarning(int show) override { Log(Call("ShowTingFanWarning", show)); }
  void ShowWinFanWarning(int show) override { Log(Call("ShowWinFanWarning", show)); }
  void ShowRoomFanRule(int show) override { Log(Call("ShowRoomFanRule", show)); }
  void ToggleRankingBoard() override { Log("ToggleRankingBoard"); }
  void HideRankingBoard() override { Log("HideRankingBoard"); }
  void ToggleSignInPanel() override { Log("ToggleSignInPanel"); }
  void HideSignInPanel() override { Log("HideSignInPanel"); }
  void ShowWinHint(int show) override { Log(Call("ShowWinHint", show)); }
  int RequestDouble() override { return Log("RequestDouble"); }
  void UpdateExchangeFee() override { Log("UpdateExchangeFee"); }
  void ShowWinningTiles(int show, int shape) override { Log(Call("ShowWinningTiles", show, shape)); }
  void HideWinningTilePanel() override { Log("HideWinningTilePanel"); }
  void HideTingHints(int close) override { Log(Call("HideTingHints", close)); }
  // The third argument is appended by hand because Call takes two at most: DoChow(0, 5, 7) logs
  // "DoChow:0:5:7".
  int DoChow(int first, int32_t a, int32_t b) override { return Log(Call("DoChow", first, a) + ":" + std::to_string(b)); }
  int DeclareConcealedKong(int32_t tile) override { return Log(Call("DeclareConcealedKong", tile)); }
  int DeclareAddedKong(int32_t tile) override { return Log(Call("DeclareAddedKong", tile)); }
  void CloseTingHints() override { Log("CloseTingHints"); }
  void FoldWinningTilePanel() override { Log("FoldWinningTilePanel"); }
  // The sprite is logged as a plain number and not followed, so a case may send 77 in place of an
  // address.
  void OnExchangeTileMoved(uintptr_t sprite) override { Log(Call("OnExchangeTileMoved", int64_t(sprite))); }
  void OnExchangeAnimationDone() override { Log("OnExchangeAnimationDone"); }
  void ShowLotteryPrize(int32_t prize) override { Log(Call("ShowLotteryPrize", prize)); }
  void OnIdleMinuteOver() override { Log("OnIdleMinuteOver"); }
  void RequestSubsidyConfig() override { Log("RequestSubsidyConfig"); }
  void RequestSubsidy(int activity, int kind) override { Log(Call("RequestSubsidy", activity, kind)); }
  void ShowSubsidyGranted(int32_t silver) override { Log(Call("ShowSubsidyGranted", silver)); }

  // Returns 1 so that an override can log and report the event as taken in a single statement.
  int Log(const std::string& line) {
    log_.Add(line);
    return 1;
  }
  CallLog& log_;
};

class TableRouting : public testing::Test {
 protected:
  void SetUp() override {
    services_.myChair = OWN_CHAIR;
    // From here on the engine holds the view; the fixture keeps a bare pointer and never deletes
    // it.
    engine_.objects->AddObject(view_, engine_.root);
  }
  // The engine's clock in steps of 10 ms.
  void Wait(int ms) {
    // Rounds up to whole steps: Wait(150) makes 15 ticks and Wait(5) would still advance the clock
    // by 10 ms. Small steps let timers that fall due along the way fire in their turn.
    for (int waited = 0; waited < ms; waited += 10) engine_.Tick(10);
  }
  // Calls the view's handler directly and not through a queue, so the result and the log lines are
  // there as soon as it returns.
  int32_t Send(uint32_t id, uintptr_t param1 = 0, uintptr_t param2 = 0) {
    EngineEvent ev{view_->GetId(), id, param1, param2};
    return view_->HandleEvent(&ev);
  }

  // The order of these members matters: the store is built on app_, and the view takes the
  // addresses of app_, services_ and store_ and a reference to log_. The null link is the place of
  // the request client, so nothing in this fixture may reach for one.
  HeadlessEngine engine_{1024, 768};
  TableApp app_;
  table::CDuoGameData store_{app_};
  testsupport::RecordingGameApp services_;
  CallLog log_;
  RoutingView* view_ = new RoutingView(table::DuoTableLinks{&app_, &services_, nullptr, &store_}, log_);
};

TEST_F(TableRouting, EveryIdReachesItsOperationAndIsTaken) {
  // The leave event carries an InputState's address in its second parameter; the coordinates
  // differ from each other so that swapped ones would show as 50:40.
  InputState leave;
  leave.x = 40;
  leave.y = 50;
  const uintptr_t leaving = reinterpret_cast<uintptr_t>(&leave);
  // An empty list in calls means that the event is still answered with 1 but reaches none of the
  // logged operations.
  struct Case {
    uint32_t id;
    uintptr_t param1, param2;
    std::vector<std::string> calls;
  };
  // Some rows depend on their parameters. 80001179 sorts the hand with 2 and 0 but not with 0 and
  // 0 or with 2 and 1. 80001184 turns 5 and 8 into DoChow(0, 5, 7), so the second tile arrives one
  // lower than its parameter. 80001187 with 30 becomes a concealed kong because no pung lies on
  // the table. Where a row lists several calls their order counts too, such as hiding the win hint
  // before the win is handled.
  const Case cases[] = {
      // The family's ranges, at both ends.
      {80001155, 0, 0, {"OnViewTaskEvent:80001155"}},
      {80001166, 0, 0, {"OnViewTaskEvent:80001166"}},
      {80001106, 0, 0, {"OnTableTaskEvent:80001106"}},
      {80001115, 0, 0, {"OnTableTaskEvent:80001115"}},
      {80001116, 0, 0, {"OnHandTileEvent:80001116"}},
      {80001128, 0, 0, {"OnHandTileEvent:80001128"}},
      // The family's buttons.
      {80001129, 0, 0, {"OnStartButton"}},
      {80001130, 0, 0, {"RequestSeeCards"}},
      {80001131, 0, 0, {"OnChowButton"}},
      {80001132, 0, 0, {"OnPungButton"}},
      {80001133, 0, 0, {"OnKongButton"}},
      {80001134, 0, 0, {"OnWinButton"}},
      {80001135, 0, 0, {"OnPassButton"}},
      {80001136, 0, 0, {"ToggleVolumePanel"}},
      {80001137, 0, 0, {"ToggleMusic"}},
      {80001138, 0, 0, {"ToggleSound"}},
      {80001139, 0, 0, {}},
      {80001140, 0, 0, {"AnimateSortHand"}},
      {80001141, 0, 0, {"ToggleAutoPlay"}},
      {80001142, 0, 0, {"SlideToolbar:0"}},
      {80001143, 0, 0, {"SlideToolbar:1"}},
      {80001151, 0, leaving, {"HideVolumePanelOnLeave:40:50"}},
      {80001152, 0, 0, {"OnMusicSliderChanged"}},
      {80001153, 0, 0, {"OnSoundSliderChanged"}},
      {80001154, 0, 0, {}},
      // The scene root's and the settings board's events.
      {80000002, 0, 0, {}},
      {80000007, 77, 1, {"SendSeeCardsAnswer:77:1"}},
      {80000011, 0, 0, {"ShowTableState"}},
      {80000012, 0, 0, {"RefreshSeatBoards"}},
      {80000014, 1, 0, {"OnPlayerEntered:1"}},
      {80000016, 1, 0, {"OnPlayerLeft:1"}},
      {80000017, 1, 0, {}},
      {80000018, 0, 0, {"PlayArrangeTableSound"}},
      {80000053, 0, 0, {"HideClock"}},
      {80000084, 0, 0, {"ToggleSettingsBoard"}},
      {80000085, 0, 0, {"PlayBackgroundMusic"}},
      {80000103, 0, 0, {}},
      {80000107, 0, 0, {"OnClockTick"}},
      {80000109, 0, 0, {"ResetIdleTable"}},
      // The two-player view's own events.
      {80000015, 5, 0, {"RequestLevelInfo"}},
      {80001170, 0, 0, {"SendDoubleChoice:0:0"}},
      {80001171, 0, 0, {"SendDoubleChoice:1:0"}},
      {80001172, 0, 0, {"SendTileExchange:1:0"}},
      {80001173, 0, 0, {"SendTileExchange:0:0"}},
      {80001174, 0, 0, {"ShowWinHint:0", "OnWinButton"}},
      {80001175, 0, 0, {"ShowWinHint:0", "RequestDouble"}},
      {80001177, 0, 0, {"ShowWinningTiles:0:-1"}},
      {80001178, 0, 0, {"HideWinningTilePanel"}},
      {80001179, 2, 0, {"AnimateSortHand"}},
      {80001179, 0, 0, {}},
      {80001179, 2, 1, {}},
      {80001184, 5, 8, {"HideTingHints:1", "DoChow:0:5:7"}},
      {80001185, 7, 0, {}},
      {80001187, 30, 0, {"HideTingHints:1", "DeclareConcealedKong:30"}},
      {80001192, 0, 0, {"SetClock:0"}},
      {80001193, 0, 0, {"ToggleLotteryBoard"}},
      {80001194, 0, 0, {"ToggleLotteryBoard"}},
      {80001195, 0, 0, {"OnOpenChestButton"}},
      {80001196, 0, 0, {"OpenShopPage"}},
      {80001197, 0, 0, {"HideLotteryBoard"}},
      {80001202, 0, 0, {"ShowTingFanWarning:0", "ShowWinFanWarning:0", "ShowRoomFanRule:0"}},
      {80001204, 0, 0, {}},
      {80001210, 0, 0, {"ToggleRankingBoard"}},
      {80001211, 0, 0, {"HideRankingBoard"}},
      {80001212, 0, 0, {"ToggleSignInPanel"}},
      {80001213, 0, 0, {"HideSignInPanel"}},
      {80001176, 0, 0, {"CloseTingHints"}},
      {80001180, 0, 0, {"FoldWinningTilePanel"}},
      {80001181, 77, 0, {"OnExchangeTileMoved:77"}},
      {80001182, 0, 0, {"OnExchangeAnimationDone"}},
      {80001199, 500, 0, {"ShowLotteryPrize:500"}},
      {80001200, 0, 0, {"OnIdleMinuteOver"}},
      {80001207, 2000, 0, {"ShowSubsidyGranted:2000"}},
      // Left to the family, which takes them and does nothing.
      {80001208, 0, 0, {}},
      {80001209, 0, 0, {}},
      {80001226, 0, 0, {}},
  };
  for (const Case& c : cases) {
    // The log is emptied per row because the comparison is with the whole list; a line left from
    // the row before would fail this one. The checks do not stop the loop, so one run reports all
    // the rows that differ.
    log_.calls.clear();
    EXPECT_EQ(Send(c.id, c.param1, c.param2), 1) << c.id;
    EXPECT_EQ(log_.calls, c.calls) << c.id;
  }
}

// The subsidy's buttons and the worker's attempt ask the server only when no automatic attempt runs
// (its flag), and the button not while a hand is played; requests carry the start data's activity.
TEST_F(TableRouting, SubsidyEventsAskOnlyWhenNoAttemptRunsAndNoHandIsPlayed) {
  constexpr int32_t ACTIVITY = 7;
  // The activity number is a 32-bit word at +1084 of the start data. The value 7 has to come back
  // as the first argument of "RequestSubsidy:7:0", which shows that it is read from there.
  std::memcpy(store_.GetStartData().data() + 1084, &ACTIVITY, sizeof ACTIVITY);
  // calls is what the event may trigger under the given flag and playing state, and flagAfter is
  // what the flag must read afterwards, since the worker's event changes it.
  struct Case {
    uint32_t id;
    int flag;
    bool playing;
    std::vector<std::string> calls;
    int flagAfter;
  };
  // The flag works in opposite directions. For the two buttons 1 means that an attempt is running
  // and they stay silent; for 80001241 it is what lets the attempt ask. That event with flag 1 and
  // no hand in play asks for the configuration and leaves 0, while during a hand it asks nothing
  // and leaves 1, so a later pass can still do it.
  const Case cases[] = {
      // The question box's take button.
      {80001205, 0, false, {"RequestSubsidy:7:0"}, 0},
      {80001205, 1, false, {}, 1},
      // The subsidy button.
      {80001206, 0, false, {"RequestSubsidyConfig"}, 0},
      {80001206, 1, false, {}, 1},
      {80001206, 0, true, {}, 0},
      // The worker's attempt: it clears the flag, and during a hand it waits for the next pass.
      {80001241, 1, false, {"RequestSubsidyConfig"}, 0},
      {80001241, 0, false, {}, 0},
      {80001241, 1, true, {}, 1},
      // The message box's recharge buttons are no attempt.
      {80001208, 1, false, {}, 1},
      {80001209, 1, false, {}, 1},
  };
  for (const Case& c : cases) {
    log_.calls.clear();
    shell::SubsidyAutoFlag() = c.flag;
    services_.gameRunning = c.playing;
    EXPECT_EQ(Send(c.id), 1) << c.id;
    EXPECT_EQ(log_.calls, c.calls) << c.id << " flag " << c.flag << " playing " << c.playing;
    EXPECT_EQ(shell::SubsidyAutoFlag().load(), c.flagAfter) << c.id << " flag " << c.flag;
  }
  // The flag lives outside the fixture and outlasts this test. Left at 1 it would silence the
  // subsidy buttons in tests that run later in the same process.
  shell::SubsidyAutoFlag() = 0;
  services_.gameRunning = false;
}

// The pung holds tile 29 and the option names tile 20, so the match has to go by face and not by
// id. Ids nine apart within a suit share a face: 20 and 29 both leave 2 when divided by 9. Without
// such a pung the same event declares a concealed kong, as in the routing table.
TEST_F(TableRouting, AKongOptionOnAnExposedPungIsAnAddedKong) {
  auto* pung = new table::CDuoTileSprite;
  view_->AddObject(pung);
  pung->Reset();
  pung->m_nTileId = 29;  // face 3, like 20
  pung->m_nMeldType = 1;
  view_->m_apHandTiles[OWN][15] = pung;
  Send(80001187, 20);
  EXPECT_TRUE(log_.Has("DeclareAddedKong:20"));
  EXPECT_FALSE(log_.Has("DeclareConcealedKong:20"));
}

// ToggleAutoPlay only logs in this view, so m_bAutoPlay stays 1 and each of the five ids meets
// auto-play switched on. Two lines are expected per click, the toggle first and then the button's
// own operation.
TEST_F(TableRouting, ClaimButtonsEndAutoPlayFirst) {
  view_->m_bAutoPlay = 1;
  for (uint32_t id = 80001131; id <= 80001135; ++id) {
    log_.calls.clear();
    Send(id);
    ASSERT_EQ(log_.calls.size(), 2u) << id;
    EXPECT_EQ(log_.calls[0], "ToggleAutoPlay") << id;
  }
  // Buttons outside the claim range run their own operation alone, although auto-play is still on.
  for (uint32_t id : {80001129u, 80001136u, 80001140u}) {
    log_.calls.clear();
    Send(id);
    EXPECT_EQ(log_.calls.size(), 1u) << id;
  }
}

// A click has to meet three conditions to end auto-play: it is on, the point lies inside the
// view's area and no other object is under the pointer.
TEST_F(TableRouting, TableClickEndsAutoPlayOnlyOnTheBareTable) {
  EngineRect area = MakeRect(0, 0, 800, 600);
  view_->SetAreaRect(&area);
  struct Case {
    int autoPlay;
    int32_t x, y;
    uint32_t hovered;
    bool toggles;
  };
  // The area is 800 by 600, so x 900 and y 700 each put the click outside it on one axis, and
  // hovered 42 stands for an object under the pointer. The first row alone meets all three
  // conditions.
  const Case cases[] = {
      {1, 100, 100, 0, true},   {0, 100, 100, 0, false}, {1, 900, 100, 0, false},
      {1, 100, 700, 0, false},  {1, 100, 100, 42, false},
  };
  for (const Case& c : cases) {
    log_.calls.clear();
    view_->m_bAutoPlay = c.autoPlay;
    InputState click;
    click.x = c.x;
    click.y = c.y;
    click.hovered = c.hovered;
    EXPECT_EQ(Send(80000110, 0, reinterpret_cast<uintptr_t>(&click)), 1);
    EXPECT_EQ(log_.Has("ToggleAutoPlay"), c.toggles) << c.x << "," << c.y << " hovered " << c.hovered;
  }
}

TEST_F(TableRouting, ExchangeClickIsRefusedUnlessAFreeOwnTile) {
  auto* own = new table::CDuoTileSprite;
  auto* top = new table::CDuoTileSprite;
  // Both sprites begin as placed, movable hand tiles that differ in their seat alone, so the first
  // refusal below can come from nothing but the seat.
  for (auto* sprite : {own, top}) {
    view_->AddObject(sprite);
    sprite->Reset();
    sprite->m_nRowKind = table::ROW_HAND;
    sprite->m_bPlaced = sprite->m_bMovable = 1;
    sprite->m_nTileId = 9;
  }
  own->m_nSeat = OWN;
  top->m_nSeat = TOP;
  view_->m_apHandTiles[OWN][1] = own;
  view_->m_apHandTiles[TOP][1] = top;
  const auto click = [&](CMahjongTileSprite* sprite) { return Send(80001227, reinterpret_cast<uintptr_t>(sprite)); };

  // A refused click returns 0 and leaves the tile down. The reasons are tried one at a time and
  // undone again: the other seat's tile, no tile, a tile in a meld, and an exchange already made
  // by the own chair.
  EXPECT_EQ(click(top), 0);
  EXPECT_EQ(click(nullptr), 0);
  own->m_nMeldType = 1;
  EXPECT_EQ(click(own), 0);
  own->m_nMeldType = 0;
  view_->m_bExchanged[OWN_CHAIR] = 1;
  EXPECT_EQ(click(own), 0);
  EXPECT_EQ(own->m_bSelected, 0);
  EXPECT_FALSE(log_.Has("UpdateExchangeFee"));

  // The same tile is accepted once the exchange mark is off. A first click raises it and a second
  // lowers it again, and both return 1.
  view_->m_bExchanged[OWN_CHAIR] = 0;
  EXPECT_EQ(click(own), 1);
  EXPECT_EQ(own->m_bSelected, 1);
  EXPECT_EQ(click(own), 1);
  EXPECT_EQ(own->m_bSelected, 0);
  EXPECT_TRUE(log_.Has("UpdateExchangeFee"));
}

// At most five tiles can be chosen for the exchange. The sixth click is still answered with 1, so
// the limit shows in m_bSelected and not in the return value.
TEST_F(TableRouting, ASixthExchangeTileStaysDown) {
  std::vector<table::CDuoTileSprite*> tiles;
  for (int place = 1; place <= 6; ++place) {
    auto* sprite = new table::CDuoTileSprite;
    view_->AddObject(sprite);
    sprite->Reset();
    sprite->m_nRowKind = table::ROW_HAND;
    sprite->m_nSeat = OWN;
    sprite->m_bPlaced = sprite->m_bMovable = 1;
    // Gives the six tiles the distinct ids 4, 8, 12, 16, 20 and 24.
    sprite->m_nTileId = place * 4;
    view_->m_apHandTiles[OWN][size_t(place)] = sprite;
    tiles.push_back(sprite);
  }
  for (auto* sprite : tiles) EXPECT_EQ(Send(80001227, reinterpret_cast<uintptr_t>(sprite)), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(tiles[size_t(i)]->m_bSelected, 1) << i;
  EXPECT_EQ(tiles[5]->m_bSelected, 0);
}

TEST_F(TableRouting, ADrawResultIsReadOnlyFromABlockTheViewSent) {
  // A pointer the view never handed out is not read; a sent one is freed once taken.
  uint32_t stray[8] = {0, 5, 3, 0, 0, 0, 0, 0};
  Send(80001114, reinterpret_cast<uintptr_t>(stray));
  EXPECT_EQ(view_->m_apHandTiles[OWN][0], nullptr);

  // The third word of the result names the wall place, here 3, and the sprite put there is the one
  // that must turn up in the hand.
  auto* wall = new table::CDuoTileSprite;
  view_->AddObject(wall);
  wall->Reset();
  view_->m_apWallTiles[3] = wall;
  const uint32_t result[8] = {0, 5, 3, 0, 0, 0, 0, 0};
  // The block goes out with an event due in 200 ms and counts as pending until that event is
  // handled. After 150 ms nothing has moved; after 250 ms the block is gone and the sprite has
  // left wall place 3 for hand place 0, where the drawn tile lies.
  view_->PostDrawResult(80001114, 200, result);
  EXPECT_EQ(view_->PendingDrawResultCount(), 1u);
  Wait(150);
  EXPECT_EQ(view_->m_apHandTiles[OWN][0], nullptr);
  Wait(100);
  EXPECT_EQ(view_->PendingDrawResultCount(), 0u);
  EXPECT_EQ(view_->m_apHandTiles[OWN][0], wall);
  EXPECT_EQ(view_->m_apWallTiles[3], nullptr);

  // A block whose timer is cancelled stays with the view until it goes (the leak check sees to that).
  view_->CancelTask(view_->PostDrawResult(80001113, 200, result));
  // 300 ms is well past the 200 ms delay, yet the count stays at 1: the cancelled event never
  // arrives to take the block.
  Wait(300);
  EXPECT_EQ(view_->PendingDrawResultCount(), 1u);
}

// --- auto-play

struct AutoPlayView : table::CDuoTableView {
  using CDuoTableView::CDuoTableView;
  void OnCreate() override {}
  void Layout() override {}
  // Keeps requests off the network and records the id with the one word sent, or -1 when the data
  // is not exactly four bytes long. The result 10 is the code that the discard cases further down
  // treat as accepted.
  uint32_t SendTableMessage(uint32_t innerId, int32_t length, const void* data, bool) override {
    const int32_t word = length == 4 ? int32_t(platform::ReadLe32(static_cast<const uint8_t*>(data))) : -1;
    sent.push_back(Call("SendTableMessage", innerId, word));
    return 10;
  }
  std::vector<std::string> sent;
};

class AutoPlay : public testing::Test {
 protected:
  void SetUp() override {
    services_.myChair = OWN_CHAIR;
    engine_.objects->AddObject(view_, engine_.root);
    // Flag 1 stands for a hand in play; with 0 ToggleAutoPlay sends nothing, as
    // OnAsksToEndItAndOutsideAHandNothingIsSent shows.
    store_.SetGameFlags(1);
    // Moves the engine's time to 100 seconds, well away from zero and far beyond the five-second
    // wait.
    engine_.Tick(100000);
  }
  std::vector<std::string> ChatLines() const { return services_.log.After("AddChatLine:"); }

  HeadlessEngine engine_{1024, 768};
  TableApp app_;
  table::CDuoGameData store_{app_};
  testsupport::RecordingGameApp services_;
  AutoPlayView* view_ = new AutoPlayView(table::DuoTableLinks{&app_, &services_, nullptr, &store_});
};

// The switch is refused until 5000 ms have passed since auto-play ended, and the chat line gives
// the seconds left, with a started second counted whole. After 1200 ms 3800 ms remain and the line
// says 4; after 4999 ms one remains and it says 1; at exactly 5000 ms the request goes out.
TEST_F(AutoPlay, SwitchingOnAgainWaitsFiveSecondsAfterItEnded) {
  struct Case {
    int64_t after;
    const char* chat;  // null: the request goes out
  };
  const Case cases[] = {
      {1200, " <z=kv系统通知> #b您还需要4秒才能再次开启托管功能!\r\n"},
      {4999, " <z=kv系统通知> #b您还需要1秒才能再次开启托管功能!\r\n"},
      {5000, nullptr},
  };
  for (const Case& c : cases) {
    view_->sent.clear();
    services_.log.calls.clear();
    // Each case begins its own wait at the present moment, so the ticks of the case before do not
    // count.
    view_->m_nAutoPlayOffTime = int32_t(view_->GetTime());
    engine_.Tick(c.after);
    view_->ToggleAutoPlay();
    if (c.chat != nullptr) {
      EXPECT_TRUE(view_->sent.empty()) << c.after;
      EXPECT_EQ(ChatLines(), std::vector<std::string>{c.chat}) << c.after;
    } else {
      // The word sent is 0, the own chair, and no chat line comes with an accepted switch.
      EXPECT_EQ(view_->sent, std::vector<std::string>{"SendTableMessage:19840329:0"});
      EXPECT_TRUE(ChatLines().empty());
    }
  }
}

// The same switch sends 19840330 to end auto-play when it is on and 19840329 to begin it when it
// is off. With the game flags at 0 neither state sends anything, so both are tried.
TEST_F(AutoPlay, OnAsksToEndItAndOutsideAHandNothingIsSent) {
  view_->m_bAutoPlay = 1;
  view_->ToggleAutoPlay();
  EXPECT_EQ(view_->sent, std::vector<std::string>{"SendTableMessage:19840330:0"});
  view_->sent.clear();
  store_.SetGameFlags(0);
  view_->ToggleAutoPlay();
  view_->m_bAutoPlay = 0;
  view_->ToggleAutoPlay();
  EXPECT_TRUE(view_->sent.empty());
}

// A claim click while auto-play is on ends it once: the button's id and the
// claim's own handler both want it ended, the server is asked once and its
// one answer writes one notice. The next time auto-play is on, a click asks
// again.
TEST_F(AutoPlay, AClaimClickAsksOnceToEndIt) {
  const std::vector<std::string> offAsked{"SendTableMessage:19840330:0"};
  const std::vector<std::string> offLine{" <z=kv系统通知> #b游戏托管已解除!\r\n"};
  for (uint32_t id : {80001131u, 80001132u, 80001133u, 80001134u, 80001135u}) {
    // Puts the view into auto-play as the server's notice would. The records are cleared after it,
    // not before, so that whatever switching on writes is not counted with the click.
    view_->ShowAutoPlayOn(0);
    view_->sent.clear();
    services_.log.calls.clear();
    EngineEvent click{view_->GetId(), id, 0, 0};
    view_->OnActionButton(&click);
    std::vector<std::string> offs;
    // Keeps just the requests to end auto-play, as the claim's handler may send other messages. A
    // second entry would mean that the button and the claim had each asked.
    std::copy_if(view_->sent.begin(), view_->sent.end(), std::back_inserter(offs),
                 [](const std::string& call) { return call.rfind("SendTableMessage:19840330", 0) == 0; });
    EXPECT_EQ(offs, offAsked) << id;
    // Plays the part of the server's answer. The click has only asked; it is this call that writes
    // the notice and ends the state, which lets the next round of the loop ask again.
    view_->ShowAutoPlayOff(0);
    EXPECT_EQ(ChatLines(), offLine) << id;
  }
}

// --- notification handlers

struct RecordingBoard : table::CDuoPlayerBoard {
  // Log lines from a board begin with its seat, so a call that reached the wrong board shows in
  // the text.
  explicit RecordingBoard(CallLog& log) : log_(log) {}
  void ShowReady() override { log_.Add(Call("ShowReady", m_nSeat)); }
  void HideReady() override { log_.Add(Call("HideReady", m_nSeat)); }
  // The mark is stored as well as logged because the view reads it back: a returning player gets a
  // chat line only if the board was marked offline.
  void ShowOffline(int on) override {
    m_bOffline = on;
    log_.Add(Call("ShowOffline", m_nSeat, on));
  }
  void AddFlower() override { log_.Add(Call("AddFlower", m_nSeat)); }
  void PlayFlowerMark(int index, const EngineEvent*) override { log_.Add(Call("PlayFlowerMark", m_nSeat, index)); }
  CallLog& log_;
};

// The sprites move for real; the clock, the clock hand, the voices and the buttons are logged.
struct HandlerView : table::CDuoTableView {
  HandlerView(const table::DuoTableLinks& links, CallLog& log) : CDuoTableView(links), log_(log) {}
  void OnCreate() override {}
  void Layout() override {}
  void SetClock(int32_t seconds) override { log_.Add(Call("SetClock", seconds)); }
  // The direction has to be kept even though nothing is drawn, since the view takes the start of
  // its next turn from it. Two turns in a row then log "TurnClockHand:0:2" and
  // "TurnClockHand:2:6"; without the assignment the second would start from 0 again.
  void TurnClockHand(int from, int to) override {
    m_nClockDirection = to;
    log_.Add(Call("TurnClockHand", from, to));
  }
  void ClearClaimState() override { log_.Add("ClearClaimState"); }
  void PlayVoiceByNumber(int seat, int32_t tile) override { log_.Add(Call("PlayVoiceByNumber", seat, tile)); }
  void ShowTingHints(int32_t tile) override { log_.Add(Call("ShowTingHints", tile)); }
  void HideTingHints(int close) override { log_.Add(Call("HideTingHints", close)); }
  void EnableClaimButton(int kind, int enable) override { log_.Add(Call("EnableClaimButton", kind, enable)); }
  void CancelOwnClaimChoice() override { log_.Add("CancelOwnClaimChoice"); }
  void PlayVoice(int seat, const char* name) override { log_.Add(Call(std::string("PlayVoice:") + name, seat)); }
  void ShowAutoPlayOn(int chair) override { log_.Add(Call("ShowAutoPlayOn", chair)); }
  void ShowAutoPlayOff(int chair) override { log_.Add(Call("ShowAutoPlayOff", chair)); }
  // Word 7, at +28 of the record, is added to the line to show that the record itself was passed
  // on: a pung with 11 there logs "LayOutMeld:1:1:11".
  void LayOutMeld(int seat, int kind, const uint8_t* record, int) override {
    log_.Add(Call("LayOutMeld", seat, kind) + ":" + std::to_string(table::MeldWord(record, 7)));
  }
  void AnimateSortHand() override { log_.Add("AnimateSortHand"); }
  // The list ends at the first -1 or after HAND_PLACES entries, so an empty hand logs just the
  // seat.
  void SetRowTiles(int seat, const int32_t tiles[HAND_PLACES]) override {
    std::string line = Call("SetRowTiles", seat);
    for (int i = 0; i < HAND_PLACES && tiles[i] != -1; ++i) line += ":" + std::to_string(tiles[i]);
    log_.Add(line);
  }
  // Logs the length of the data, not its content, unlike AutoPlayView:
  // "SendTableMessage:19840330:4" means four bytes were sent.
  uint32_t SendTableMessage(uint32_t innerId, int32_t length, const void*, bool) override {
    log_.Add(Call("SendTableMessage", innerId, length));
    return 10;
  }
  void ShowTurnArrow(int seat, int32_t tile) override { log_.Add(Call("ShowTurnArrow", seat, tile)); }
  void HideTurnArrow() override { log_.Add("HideTurnArrow"); }
  void ShowWaitSolo() override { log_.Add("ShowWaitSolo"); }
  CallLog& log_;
};

class TableNotifications : public testing::Test {
 protected:
  // Seats the own user 501 on chair 0 and the opponent 502 on chair 1, and gives both seats a
  // logging board. The connection comes last, when the app that the client is given already knows
  // its user and chair.
  void SetUp() override {
    services_.myChair = OWN_CHAIR;
    services_.myUserId = 501;
    services_.Seat(OWN_CHAIR, 501, 12);
    services_.Seat(OTHER_CHAIR, 502, 12);
    engine_.objects->AddObject(view_, engine_.root);
    for (int seat : {TOP, OWN}) {
      auto* board = new RecordingBoard(log_);
      view_->AddObject(board);
      board->m_nSeat = seat;
      view_->m_apPlayerBoards[size_t(seat)] = board;
    }
    // The word at +0x48 is the seconds of a turn and the one at +0x9C the seconds for a claim.
    // They differ so that "SetClock:15" and "SetClock:8" tell which of the two the view used.
    platform::WriteLe32(store_.GetTableInfo().data() + 0x48, 15);
    platform::WriteLe32(store_.GetTableInfo().data() + 0x9C, 8);
    ConnectServer();
  }
  void TearDown() override {
    client_.Disconnect();
    // The server is missing when writing the settings failed, because the assertion in
    // ConnectServer returns before it is created and the teardown still runs. The client is
    // disconnected first, while its server is still there.
    if (server_) server_->StopServing();
    std::filesystem::remove(settings_);
  }
  // The view's requests go to the local game server on loopback, which answers them as scripted.
  void ConnectServer() {
    localgame::Key key;
    // Fills in the settings path and the key together; the server must be built with that same
    // key, so this has to come first.
    ASSERT_TRUE(testsupport::WriteLoopbackSettings("tableinput", settings_, key));
    server_ = std::make_unique<GameServer>(key);
    client_.SetApp(&services_);
    ASSERT_TRUE(testsupport::ConnectOnLoopback(client_, *server_, settings_.string()));
  }
  // The payload of the next request `id` the server received; empty when none came. The view's
  // requests wait for their replies, so one that was sent has arrived.
  std::vector<uint8_t> Request(uint32_t id) {
    // Taking a request removes it from the server, so a second call looks for the next one. No
    // request and an empty payload look the same here, so callers that read a word check the size
    // first.
    WireMessage message;
    return server_->TakeRequest(id, message, 100) ? message.data : std::vector<uint8_t>{};
  }
  // Puts a fresh sprite on the given wall place. The pointer is returned so that a test can follow
  // this one sprite from the wall into a hand.
  table::CDuoTileSprite* WallTile(int place) {
    auto* sprite = new table::CDuoTileSprite;
    view_->AddObject(sprite);
    sprite->Reset();
    sprite->m_nRowKind = table::ROW_WALL;
    view_->m_apWallTiles[size_t(place)] = sprite;
    return sprite;
  }
  std::vector<std::string> Chat() const { return services_.log.After("AddChatLine:"); }

  HeadlessEngine engine_{1024, 768};
  TableApp app_;
  table::CDuoGameData store_{app_};
  testsupport::RecordingGameApp services_;
  std::filesystem::path settings_;
  std::unique_ptr<GameServer> server_;
  table::CDuoRequestClient client_;
  CallLog log_;
  HandlerView* view_ = new HandlerView(table::DuoTableLinks{&app_, &services_, &client_, &store_}, log_);
};

// The record holds the chair at +0, the tile at +4 and the wall place at +8. The sprite moves from
// wall place 7 to hand place 0 of the top seat, the clock gets the 15 seconds of a turn and its
// hand turns from the initial 0 to 2, the direction of the top seat; 6 is the own one.
TEST_F(TableNotifications, TheOpponentsDrawTakesTheWallTileAndTurnsTheClock) {
  table::CDuoTileSprite* tile = WallTile(7);
  view_->OnTileDrawn(PayloadBuilder(12).Word(0, OTHER_CHAIR).Word(4, 20).Word(8, 7).Bytes());
  EXPECT_EQ(view_->m_apHandTiles[TOP][0], tile);
  EXPECT_EQ(view_->m_apWallTiles[7], nullptr);
  EXPECT_EQ(view_->m_bTurnByDraw, 1);
  const std::vector<std::string> expected = {"SetClock:15", "TurnClockHand:0:2", "CancelOwnClaimChoice",
                                             "HideTurnArrow"};
  EXPECT_EQ(log_.calls, expected);
}

TEST_F(TableNotifications, ADrawThatCannotBeShownMovesNothing) {
  table::CDuoTileSprite* tile = WallTile(7);
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
  };
  // Chair 5 and chair -1 have no seat at this table, and the 8-byte record ends just before the
  // wall place at +8. In none of these may the tile leave the wall or the clock start.
  const Case cases[] = {
      {"chair without a seat", PayloadBuilder(12).Word(0, 5).Word(4, 20).Word(8, 7).Bytes()},
      {"negative chair", PayloadBuilder(12).Word(0, W(-1)).Word(4, 20).Word(8, 7).Bytes()},
      {"record too short", PayloadBuilder(8).Word(0, OTHER_CHAIR).Word(4, 20).Bytes()},
  };
  for (const Case& c : cases) {
    view_->OnTileDrawn(c.record);
    EXPECT_EQ(view_->m_apWallTiles[7], tile) << c.what;
    EXPECT_TRUE(log_.calls.empty()) << c.what;
  }
  // The own draw already placed by the draw request's reply.
  auto* drawn = new table::CDuoTileSprite;
  view_->AddObject(drawn);
  drawn->Reset();
  drawn->m_bPlaced = 1;
  view_->m_apHandTiles[OWN][0] = drawn;
  view_->OnTileDrawn(PayloadBuilder(12).Word(0, OWN_CHAIR).Word(4, 20).Word(8, 7).Bytes());
  EXPECT_EQ(view_->m_apWallTiles[7], tile);
  EXPECT_TRUE(log_.calls.empty());
}

// Bit 0x8 of the own option word offers the win, which is button 4, with the 8 seconds of a claim
// on the clock. No ready hand was declared here and the win is offered all the same, while a win
// on a discard needs the declaration.
TEST_F(TableNotifications, AKongThatMayBeRobbedOffersTheWinInTheKongForm) {
  // +0 the kong's chair, +4 the chair robbed, +8 the tile, +12 the kind, +16 an option word per chair.
  view_->OnKongAnnounced(
      PayloadBuilder(24).Word(0, OTHER_CHAIR).Word(4, OTHER_CHAIR).Word(8, 30).Word(12, 2).Word(16, 0x8).Bytes());
  const std::vector<std::string> expected = {"PlayVoice:gang2:1", "SetClock:8", "EnableClaimButton:4:1",
                                             "EnableClaimButton:5:1"};
  EXPECT_EQ(log_.calls, expected);
  // The request it sends is checked against the local game server with the other claims.
}

TEST_F(TableNotifications, NoWinOfferWithoutTheOwnOptionWord) {
  struct Case {
    const char* what;
    int32_t ownChair;
    bool lookerOn;
    std::vector<uint8_t> record;
  };
  // The option words start at +16, one per chair. In the first row the 0x8 stands in the other
  // chair's word at +20 and must not count. In the last the own chair is 1, whose word would begin
  // at +20, exactly where the 20-byte record ends.
  const Case cases[] = {
      {"bit clear", OWN_CHAIR, false, PayloadBuilder(24).Word(12, 1).Word(16, 0x7).Word(20, 0x8).Bytes()},
      {"looker-on", OWN_CHAIR, true, PayloadBuilder(24).Word(12, 1).Word(16, 0x8).Bytes()},
      {"record ends before the own word", OTHER_CHAIR, false, PayloadBuilder(20).Word(12, 1).Word(16, 0x8).Bytes()},
  };
  for (const Case& c : cases) {
    log_.calls.clear();
    services_.myChair = c.ownChair;
    services_.lookerOn = c.lookerOn;
    view_->OnKongAnnounced(c.record);
    EXPECT_EQ(view_->m_WinOption.bEnabled, 0) << c.what;
    EXPECT_FALSE(log_.Has("EnableClaimButton:4:1")) << c.what;
  }
}

// The number of tiles taken is the smallest of the count word, the tiles the record carries and
// the 32 places of the list, and a negative count gives none. A count of 1000 with 3 tiles carried
// yields 3, and 40 with 40 carried yields 32.
TEST_F(TableNotifications, AShownHandTakesNoMoreTilesThanTheListOrTheRecordHolds) {
  struct Case {
    int32_t count;
    int carried;
    int expected;
  };
  const Case cases[] = {{3, 3, 3}, {1000, 3, 3}, {40, 40, 32}, {-1, 4, 0}};
  for (const Case& c : cases) {
    log_.calls.clear();
    // The tiles start at +12, after the chair at +4 and the count at +8. They are numbered from
    // 100, so a wrong offset or order shows in the expected line.
    PayloadBuilder record(12 + 4 * size_t(c.carried));
    record.Word(4, OWN_CHAIR).Word(8, W(c.count));
    for (int i = 0; i < c.carried; ++i) record.Word(12 + 4 * size_t(i), W(100 + i));
    view_->OnHandsShown(record.Bytes());
    std::string expected = "SetRowTiles:3";
    for (int i = 0; i < c.expected; ++i) expected += ":" + std::to_string(100 + i);
    ASSERT_FALSE(log_.calls.empty()) << c.count;
    EXPECT_EQ(log_.calls[0], expected) << c.count;
  }
  log_.calls.clear();
  // A hand of the other chair lays out nothing through this handler, and the 8-byte record ends
  // before its count word.
  view_->OnHandsShown(PayloadBuilder(16).Word(4, OTHER_CHAIR).Word(8, 1).Bytes());
  view_->OnHandsShown(PayloadBuilder(8).Word(4, OWN_CHAIR).Bytes());
  EXPECT_TRUE(log_.calls.empty());
}

TEST_F(TableNotifications, AClaimedMeldIsLaidOutInItsSeat) {
  // +12 the chair, +16 the chair the tile came from, +20 the tile, +24 and +28 the own tiles.
  view_->OnPungMeld(
      PayloadBuilder(32).Word(12, OTHER_CHAIR).Word(16, OWN_CHAIR).Word(20, 9).Word(24, 10).Word(28, 11).Bytes());
  view_->OnChowMeld(PayloadBuilder(32).Word(12, OWN_CHAIR).Word(20, 3).Word(28, 5).Bytes());
  // The pung names chair 1, so it goes to seat 1 and the clock hand turns from 0 to 2; the chow
  // then goes to seat 3 and the hand turns from 2 to 6. Either claim gives its player a whole turn
  // of 15 seconds.
  const std::vector<std::string> expected = {
      "LayOutMeld:1:1:11", "ShowTurnArrow:1:9", "SetClock:15", "TurnClockHand:0:2", "CancelOwnClaimChoice",
      "LayOutMeld:3:3:5",  "ShowTurnArrow:3:3", "SetClock:15", "TurnClockHand:2:6", "CancelOwnClaimChoice"};
  EXPECT_EQ(log_.calls, expected);
  log_.calls.clear();
  // 28 bytes leave out the last own tile at +28, and chair 2 has no seat at a table for two. Both
  // records are dropped before anything is laid out.
  view_->OnPungMeld(PayloadBuilder(28).Word(12, OTHER_CHAIR).Bytes());
  view_->OnChowMeld(PayloadBuilder(32).Word(12, 2).Bytes());
  EXPECT_TRUE(log_.calls.empty());
}

// Tile 140 lies 4 above 136, which gives the mark index 4. The replacement word at +20 is -1, so
// after the turn's 15 seconds at direction 2 the hand goes on to 6 and the clock to 8 seconds. The
// flower is also kept in the store under its chair.
TEST_F(TableNotifications, AFlowerWithoutReplacementHandsTheTurnOn) {
  view_->OnFlower(PayloadBuilder(28).Word(12, OTHER_CHAIR).Word(16, 140).Word(20, W(-1)).Bytes());
  const std::vector<std::string> expected = {"PlayFlowerMark:1:4", "PlayVoice:hua1:1",  "AddFlower:1",
                                             "SetClock:15",        "TurnClockHand:0:2", "TurnClockHand:2:6",
                                             "SetClock:8"};
  EXPECT_EQ(log_.calls, expected);
  int32_t flowers[8] = {};
  EXPECT_EQ(store_.GetFlowers(OTHER_CHAIR, flowers), 1);
  EXPECT_EQ(flowers[0], 140);
}

// Every kong gives its replacement tile a whole turn (15 seconds here) on the
// clock, whatever the clock showed before: the server's turn starts again.
TEST_F(TableNotifications, EveryKongStartsTheTurnClockAgain) {
  for (uint32_t id : {229195u, 229197u, 229199u}) {
    // Leaves two seconds on the clock, as late in a turn. The log is cleared next, so the 15 found
    // below can only come from the kong. No wall tile is placed, so the clock restarts even when
    // no replacement sprite can be moved.
    view_->SetClock(2);
    log_.calls.clear();
    view_->OnKong(id, PayloadBuilder(48).Word(12, OTHER_CHAIR).Word(40, 5).Word(44, 9).Bytes());
    EXPECT_NE(std::find(log_.calls.begin(), log_.calls.end(), "SetClock:15"), log_.calls.end()) << id;
  }
}

// 229196 lies between the handled ids 229195 and 229197 but is none of them. The 44-byte record
// has a handled id but ends before the wall place at +44, so the tile on place 9 stays where it
// is.
TEST_F(TableNotifications, KongsOfNoKnownKindOrTooShortChangeNothing) {
  table::CDuoTileSprite* tile = WallTile(9);
  view_->OnKong(229196, PayloadBuilder(48).Word(12, OTHER_CHAIR).Word(40, 5).Word(44, 9).Bytes());
  view_->OnKong(229195, PayloadBuilder(44).Word(12, OTHER_CHAIR).Word(40, 5).Bytes());
  EXPECT_EQ(view_->m_apWallTiles[9], tile);
  EXPECT_TRUE(log_.calls.empty());
}

TEST_F(TableNotifications, TableMessagesReadOnlyTheDataTheRecordCarries) {
  // +8 the inner id, +16 the data length, +20 the data.
  const auto message = [](uint32_t inner, uint32_t length, std::vector<uint32_t> words) {
    PayloadBuilder record(20 + 4 * words.size());
    record.Word(8, inner).Word(16, length);
    for (size_t i = 0; i < words.size(); ++i) record.Word(20 + 4 * i, words[i]);
    return record.Bytes();
  };
  // A stated length of 400 with one word carried still delivers that word, but a stated length of
  // 2 is too short for it and the message is dropped. The last id calls none of the logged
  // operations. Two of the four messages therefore act, for chair 1 and chair 0.
  view_->OnTableMessage(message(19840329, 4, {1}));
  view_->OnTableMessage(message(19840330, 400, {0}));
  view_->OnTableMessage(message(19840330, 2, {0}));
  view_->OnTableMessage(message(19840333, 4, {0}));
  const std::vector<std::string> expected = {"ShowAutoPlayOn:1", "ShowAutoPlayOff:0"};
  EXPECT_EQ(log_.calls, expected);

  // A player back: a line only for a board marked offline.
  log_.calls.clear();
  view_->OnTableMessage(message(19840324, 4, {OTHER_CHAIR}));
  EXPECT_TRUE(Chat().empty());
  view_->m_apPlayerBoards[TOP]->m_bOffline = 1;
  // The number set on the root object is the colour that the chat line carries in its <c=...> tag;
  // left unset it reads 0, as in the line for a dropped player.
  engine_.root->SetCoreInt(50014, 15098910);
  view_->OnTableMessage(message(19840324, 4, {OTHER_CHAIR}));
  EXPECT_EQ(Chat(), std::vector<std::string>{" <z=kv系统通知> <c=15098910>seat1重新回到了游戏!\r\n"});
  EXPECT_TRUE(log_.Has("ShowOffline:1:0"));
}

// User 502 is the opponent: the board is marked and a line written. For the own user 501 the view
// answers with message 19840325 and no data, and marks nothing. User 999 sits at no seat and
// changes nothing.
TEST_F(TableNotifications, ADroppedPlayerIsMarkedAndTheOwnClientSaysItIsBack) {
  view_->OnPlayerOffline(502);
  EXPECT_EQ(Chat(), std::vector<std::string>{" <z=kv系统通知> <c=0>seat1掉线了!\r\n"});
  EXPECT_TRUE(log_.Has("ShowOffline:1:1"));
  log_.calls.clear();
  view_->OnPlayerOffline(501);
  EXPECT_EQ(log_.calls, std::vector<std::string>{"SendTableMessage:19840325:0"});
  log_.calls.clear();
  view_->OnPlayerOffline(999);
  EXPECT_TRUE(log_.calls.empty());
  EXPECT_EQ(Chat().size(), 1u);
}

// The opponent's start writes a line and shows the mark, the own start shows the mark alone. Chair
// 3 is no chair of this table although 3 is the number of the own seat, so a chair used as a seat
// without conversion would add a third mark.
TEST_F(TableNotifications, StartedPlayersGetTheirReadyMark) {
  view_->OnPlayerStarted(OTHER_CHAIR);
  view_->OnPlayerStarted(OWN_CHAIR);
  view_->OnPlayerStarted(3);
  EXPECT_EQ(Chat(), std::vector<std::string>{"<c=8421504> seat1 已经开始\r\n"});
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"ShowReady:1", "ShowReady:3"}));
}

TEST_F(TableNotifications, ASeeCardsAnswerIsAlwaysWrittenAndARefusalHidesTheFaces) {
  // +0 the answering player, +12 the chair, +16 the asker, +20 allowed.
  view_->OnSeeCardsAnswered(PayloadBuilder(40).Word(0, 502).Word(12, 0).Word(16, 501).Word(20, 1).Bytes());
  view_->OnSeeCardsAnswered(PayloadBuilder(40).Word(0, 502).Word(12, 0).Word(16, 501).Word(20, 0).Bytes());
  const std::vector<std::string> expected = {" <c=2906200>u502允许u501看牌 \r\n", " <c=2906200>u502禁止u501看牌 \r\n"};
  EXPECT_EQ(Chat(), expected);
}

// --- the turn: discards, the claims a discard offers, the own-hand tiles

class TableTurn : public TableNotifications {
 protected:
  void SetUp() override {
    TableNotifications::SetUp();
    Deal();
  }
  // Mine: faces 1 2 3 of the first suit and two 5s, with a 9 drawn; the other seat's hand hidden,
  // a tile drawn. Every place emptied first, the claim options cleared and the log too.
  void Deal() {
    // The sprites of an earlier deal stay with the engine; only the view's places let go of them.
    // This is what allows a test to call Deal again for every case.
    for (auto& row : view_->m_apHandTiles) row.fill(nullptr);
    view_->m_apLastDiscard.fill(nullptr);
    for (auto& river : view_->m_apDiscardRiver) river.fill(nullptr);
    view_->m_apTileSprites.fill(nullptr);
    dealt_ = 0;
    view_->m_PungOption = view_->m_KongOption = view_->m_ChowOption = view_->m_WinOption = table::ActionOption{};
    // Place 0 is that of the drawn tile, here id 8, and the row begins at place 1. Ids 4 and 13
    // are two copies of the same 5, nine apart.
    const int32_t mine[] = {8, 0, 1, 2, 4, 13};
    for (int place = 0; place < 6; ++place) Hand(OWN, place, mine[place]);
    for (int place = 0; place < 6; ++place) Hand(TOP, place, table::TILE_NO_TILE);
    // Comes last so that the comparisons in a test begin with an empty log.
    log_.calls.clear();
  }
  // Besides its place in the hand each sprite is entered in m_apTileSprites, the list by which
  // ANewRoundReturnsEverySpriteAndEmptiesEveryPlace checks them. A tile of TILE_NO_TILE lies face
  // down, which is how the other seat's hidden hand is made.
  table::CDuoTileSprite* Hand(int seat, int place, int32_t tile) {
    auto* sprite = new table::CDuoTileSprite;
    view_->AddObject(sprite);
    sprite->Reset();
    sprite->m_nRowKind = table::ROW_HAND;
    sprite->m_nSeat = seat;
    sprite->m_bPlaced = sprite->m_bMovable = 1;
    sprite->m_nTileId = tile;
    sprite->m_bFaceUp = tile != table::TILE_NO_TILE;
    sprite->m_nIndex = place;
    sprite->m_nRowSize = 14;
    view_->m_apHandTiles[size_t(seat)][size_t(place)] = sprite;
    view_->m_apTileSprites[dealt_++] = sprite;
    return sprite;
  }
  // The discard record as the sink hands it over: word 1 the chair, words 6 and 7 the option bits
  // of chairs 0 and 1, word 21 the tile.
  static std::vector<uint8_t> Discard(int32_t chair, int32_t tile, uint32_t ownBits) {
    // Words are four bytes, so the chair is at +4, the own option bits at +24 and the tile at +84;
    // 88 bytes is the shortest record that still holds the tile.
    return PayloadBuilder(88).Word(4, W(chair)).Word(24 + 4 * OWN_CHAIR, ownBits).Word(84, W(tile)).Bytes();
  }
  void Wait(int ms) {
    for (int waited = 0; waited < ms; waited += 10) engine_.Tick(10);
  }
  // A declared ready hand that wins on the shape of the tile with these fans, the room asking for 100.
  void Declare(int32_t tile, int32_t fans) {
    PayloadBuilder record(132);
    // The shape at +8 is worked out with the view's own tile-set flags, so that it equals the one
    // the view finds for a discard of this tile. The fans go to +88 and the room's minimum to
    // +128, the last word of the 132 bytes.
    record.Word(4, 1).Word(8, W(rules::GetTileShape(tile, view_->GetTileSetFlags()))).Word(88, W(fans)).Word(128, 100);
    const std::vector<uint8_t> bytes = record.Bytes();
    std::copy(bytes.begin(), bytes.end(), view_->m_PendingActionOption.begin());
  }
  size_t dealt_ = 0;
};

TEST_F(TableTurn, TheOwnDiscardMovesOnlyAfterTheServerTookIt) {
  struct Case {
    uint32_t reply;
    int result;
  };
  // Reply 10 accepts the discard and the other two codes refuse it. The hand is dealt again for
  // each, since the accepted one has already moved tiles.
  for (const Case& c : {Case{10, 1}, Case{10100, 0}, Case{229450, 0}}) {
    Deal();
    server_->SetReply(222080, {c.reply, {}});
    CMahjongTileSprite* two = view_->m_apHandTiles[OWN][3];
    EXPECT_EQ(view_->DiscardTile(3), c.result) << c.reply;
    const std::vector<uint8_t> discard = Request(222080);
    ASSERT_GE(discard.size(), 108u) << c.reply;
    EXPECT_EQ(platform::ReadLe32(&discard[104]), 2u);  // the tile at +104
    if (c.result == 0) {
      // After a refusal the same sprite still stands at place 3, nothing lies in the discard place
      // and the claim clock has not started. The request did reach the server, so this is not a
      // discard given up early.
      EXPECT_EQ(view_->m_apHandTiles[OWN][3], two) << c.reply;
      EXPECT_EQ(view_->m_apLastDiscard[OWN], nullptr) << c.reply;
      EXPECT_FALSE(log_.Has("SetClock:8")) << c.reply;
      continue;
    }
    EXPECT_EQ(view_->m_apLastDiscard[OWN], two);
    EXPECT_EQ(two->m_nRowKind, table::ROW_THROWN);
    EXPECT_EQ(view_->m_apHandTiles[OWN][0], nullptr);  // the drawn tile went into the row
    EXPECT_TRUE(log_.Has("SetClock:8"));
    EXPECT_TRUE(log_.Has("TurnClockHand:6:2"));
    EXPECT_TRUE(log_.Has("PlayVoiceByNumber:3:2"));
  }
}

// The drawn tile's place is empty, so it is not the own turn to discard. The call returns 0 and no
// request reaches the server.
TEST_F(TableTurn, NoDiscardWithoutADrawnTile) {
  view_->m_apHandTiles[OWN][0]->Reset();
  view_->m_apHandTiles[OWN][0] = nullptr;
  EXPECT_EQ(view_->DiscardTile(3), 0);
  EXPECT_TRUE(Request(222080).empty());
}

TEST_F(TableTurn, TheOpponentsDiscardOffersTheClaimsItsBitsName) {
  struct Case {
    uint32_t bits;
    std::vector<std::string> buttons;
  };
  // Bit 0x1 lights button 1, the pung; 0x2 and 0x4 together light buttons 2 and 3; 0x8 stands for
  // the win, button 4. Buttons that are not offered are switched off explicitly, so that none
  // stays lit from an earlier offer.
  const Case cases[] = {
      {0x21, {"EnableClaimButton:1:1", "EnableClaimButton:2:0", "EnableClaimButton:3:0", "EnableClaimButton:4:0",
              "EnableClaimButton:5:1", "EnableClaimButton:6:0"}},
      {0x26, {"EnableClaimButton:1:0", "EnableClaimButton:2:1", "EnableClaimButton:3:1", "EnableClaimButton:4:0",
              "EnableClaimButton:5:1", "EnableClaimButton:6:0"}},
      // A win bit without a declared ready hand offers no win.
      {0x28, {"EnableClaimButton:1:0", "EnableClaimButton:2:0", "EnableClaimButton:3:0", "EnableClaimButton:4:0",
              "EnableClaimButton:5:1", "EnableClaimButton:6:0"}},
  };
  for (const Case& c : cases) {
    Deal();
    // Makes sure of the starting position: the other hand is hidden and has a tile drawn to
    // discard from, and the own row has its drawn tile.
    ASSERT_EQ(view_->IsRowFaceUp(TOP), 0);
    ASSERT_NE(view_->m_apHandTiles[TOP][0], nullptr);
    ASSERT_EQ(view_->HasDrawnTile(OWN), 1);
    view_->OnTileDiscarded(Discard(OTHER_CHAIR, 3, c.bits));
    std::vector<std::string> buttons;
    for (const std::string& call : log_.calls) {
      if (call.rfind("EnableClaimButton", 0) == 0) buttons.push_back(call);
    }
    EXPECT_EQ(buttons, c.buttons) << c.bits;
    EXPECT_EQ(view_->m_apLastDiscard[TOP]->m_nTileId, 3) << c.bits;
    EXPECT_EQ(view_->m_apHandTiles[TOP][0], nullptr) << c.bits;
    EXPECT_EQ(view_->m_PungOption.nTile, 3);
    EXPECT_EQ(view_->m_PungOption.nChair, OTHER_CHAIR);
  }
  // The 4 (id 3) is chowed by faces 2 3 (ids 1 2) and 3 5 (ids 2 4, 2 13): three pairs, six tiles
  // listed and counted. No 4 in the hand: no pung tiles.
  EXPECT_EQ(view_->m_ChowOption.nTileCount, 6);
  // Both counts come from the last case, whose bits name neither claim, and Deal cleared the
  // options before it. The tile lists are therefore built from the hand and not from the offered
  // bits.
  EXPECT_EQ(view_->m_PungOption.nTileCount, 0);
}

TEST_F(TableTurn, AfterAKongAnnouncementAWinOnADiscardStillGoesOutAsOne) {
  view_->OnKongAnnounced(PayloadBuilder(24).Word(0, OTHER_CHAIR).Word(4, OTHER_CHAIR).Word(8, 30).Word(12, 2)
                             .Word(16, 0x8).Bytes());
  // The announcement's kind, 2, is kept in the win option. The discard that follows has to replace
  // it: the win request carries the tile 3 at +20 and must read 0 at +28, not the 2 left from the
  // kong.
  ASSERT_EQ(view_->m_WinOption.nExtra, 2);
  Declare(3, 120);
  view_->OnTileDiscarded(Discard(OTHER_CHAIR, 3, 0x28));
  EXPECT_TRUE(log_.Has("EnableClaimButton:4:1"));
  view_->SendClaimWinRequest();
  const std::vector<uint8_t> win = Request(229080);
  ASSERT_GE(win.size(), 32u);
  EXPECT_EQ(platform::ReadLe32(&win[20]), 3u);
  EXPECT_EQ(platform::ReadLe32(&win[24]), 1u);
  EXPECT_EQ(platform::ReadLe32(&win[28]), 0u);
}

TEST_F(TableTurn, AWinOnADiscardIsOfferedFromExactlyTheMinimumFans) {
  // The minimum itself is enough: 100 fans against 100 light the win button, 99 leave it off.
  for (const auto& [fans, button] : {std::pair{100, "EnableClaimButton:4:1"}, std::pair{99, "EnableClaimButton:4:0"}}) {
    Deal();
    Declare(3, fans);
    view_->OnTileDiscarded(Discard(OTHER_CHAIR, 3, 0x28));
    EXPECT_TRUE(log_.Has(button)) << fans;
  }
}

TEST_F(TableTurn, TheOwnDrawPutsTheOpponentsLastDiscardIntoItsRiver) {
  view_->OnTileDiscarded(Discard(OTHER_CHAIR, 3, 0));
  CMahjongTileSprite* discarded = view_->m_apLastDiscard[TOP];
  ASSERT_NE(discarded, nullptr);
  // Frees place 0 first, as a draw needs an empty place for the new tile.
  view_->m_apHandTiles[OWN][0]->Reset();
  view_->m_apHandTiles[OWN][0] = nullptr;
  WallTile(7);
  // The reply carries the tile at +4 and its wall place at +8, like the draw notice but without a
  // chair at +0. It has to be scripted before DrawTile, which waits for it.
  server_->SetReply(229000, {10, PayloadBuilder(32).Word(4, 20).Word(8, 7).Bytes()});
  view_->DrawTile();
  EXPECT_EQ(view_->m_apLastDiscard[TOP], nullptr);
  // The very sprite that lay as the last discard must be the first of the river; the discard stays
  // open to claims until the next draw settles it.
  EXPECT_EQ(view_->m_apDiscardRiver[TOP][0], discarded);
  ASSERT_NE(view_->m_apHandTiles[OWN][0], nullptr);
  EXPECT_EQ(view_->m_apHandTiles[OWN][0]->m_nTileId, 20);
}

// A replacement keeps the turn with the player, so the clock gets the 15 seconds of a turn. In the
// opponent's case above, without a replacement, the turn passes on and it gets 8.
TEST_F(TableTurn, AnOwnFlowerWithAReplacementGivesTheTurnSeconds) {
  view_->m_apHandTiles[OWN][0]->m_nTileId = 136;
  WallTile(7);
  server_->SetReply(229060, {10, PayloadBuilder(32).Word(4, 20).Word(8, 7).Bytes()});
  view_->ReplaceFlower(0);
  EXPECT_TRUE(log_.Has("SetClock:15"));
  EXPECT_FALSE(log_.Has("SetClock:8"));
}

TEST_F(TableTurn, QuickDrawHalfASecondAfterAnOfferOfNothing) {
  // The word at +0x6C of the table data turns quick draw on. With option bits of 0 there is
  // nothing to claim, so waiting out the claim time would serve no purpose.
  platform::WriteLe32(store_.GetTableInfo().data() + 0x6C, 1);
  view_->OnTileDiscarded(Discard(OTHER_CHAIR, 3, 0));
  EXPECT_EQ(view_->m_bDiscardShown, 0);
  log_.calls.clear();
  // 490 ms is just short of the half second and 510 ms just past it; the clock is then set to 0
  // and nothing else is logged.
  Wait(490);
  EXPECT_FALSE(log_.Has("SetClock:0"));
  Wait(20);
  EXPECT_EQ(log_.calls, std::vector<std::string>{"SetClock:0"});
}

// 0x29 holds the win bit 0x8 and the pung bit 0x1, and the hand has 99 fans where 100 are needed.
// With quick draw the clock is cut to one second and even the pung is not offered; without it the
// pung is offered and only the win stays off.
TEST_F(TableTurn, QuickDrawRoomsLetAWinBelowTheMinimumRunOut) {
  platform::WriteLe32(store_.GetTableInfo().data() + 0x6C, 1);
  Declare(3, 99);
  view_->OnTileDiscarded(Discard(OTHER_CHAIR, 3, 0x29));
  EXPECT_TRUE(log_.Has("SetClock:1"));
  EXPECT_FALSE(log_.Has("EnableClaimButton:1:1"));
  // Without the quick-draw word the pung is offered, the win is not.
  Deal();
  platform::WriteLe32(store_.GetTableInfo().data() + 0x6C, 0);
  Declare(3, 99);
  view_->OnTileDiscarded(Discard(OTHER_CHAIR, 3, 0x29));
  EXPECT_TRUE(log_.Has("EnableClaimButton:1:1"));
  EXPECT_TRUE(log_.Has("EnableClaimButton:4:0"));
}

TEST_F(TableTurn, ADiscardOfATileTheHandLacksChangesNothing) {
  // The own chair's discard made by the server: a known row that does not hold the tile.
  CMahjongTileSprite* drawn = view_->m_apHandTiles[OWN][0];
  // No tile of the dealt hand has id 50, so there is no sprite to move and the drawn tile keeps
  // its place.
  view_->OnTileDiscarded(Discard(OWN_CHAIR, 50, 0));
  EXPECT_EQ(view_->m_apHandTiles[OWN][0], drawn);
  EXPECT_EQ(view_->m_apLastDiscard[OWN], nullptr);
  EXPECT_TRUE(log_.calls.empty());
  // A record too short for the tile word.
  view_->OnTileDiscarded(PayloadBuilder(84).Word(4, OTHER_CHAIR).Bytes());
  EXPECT_NE(view_->m_apHandTiles[TOP][0], nullptr);
}

TEST_F(TableTurn, HandTileEventsTakeOnlyStandingOwnTiles) {
  CMahjongTileSprite* first = view_->m_apHandTiles[OWN][1];
  CMahjongTileSprite* second = view_->m_apHandTiles[OWN][2];
  // Passes the sprite in the first parameter and the pointer's state in the second, which may stay
  // null for the events that do not need it.
  const auto send = [&](uint32_t id, CMahjongTileSprite* sprite, const InputState* input = nullptr) {
    EngineEvent ev{view_->GetId(), id, reinterpret_cast<uintptr_t>(sprite), reinterpret_cast<uintptr_t>(input)};
    return view_->OnHandTileEvent(&ev);
  };
  EXPECT_EQ(send(80001119, view_->m_apHandTiles[TOP][1]), 0);
  second->m_nMeldType = 1;
  EXPECT_EQ(send(80001119, second), 0);
  second->m_nMeldType = 0;

  // One tile is hovered at a time. Entering the same tile again changes nothing and returns 0, and
  // entering the next one takes the mark off the first.
  EXPECT_EQ(send(80001119, first), 1);
  EXPECT_EQ(first->m_bHovered, 1);
  EXPECT_EQ(send(80001119, first), 0);
  EXPECT_EQ(send(80001119, second), 1);
  EXPECT_EQ(first->m_bHovered, 0);
  EXPECT_EQ(second->m_bHovered, 1);

  // A move event without any distance must not end the hover, so it is refused with 0; a shift of
  // 3 ends it.
  InputState still;
  EXPECT_EQ(send(80001120, second, &still), 0);
  EXPECT_EQ(second->m_bHovered, 1);
  InputState moved;
  moved.dx = 3;
  EXPECT_EQ(send(80001120, second, &moved), 1);
  EXPECT_EQ(second->m_bHovered, 0);

  // After the own ready-hand declaration a click plays nothing.
  view_->m_bTingDeclared[OWN_CHAIR] = 1;
  EXPECT_EQ(send(80001124, second), 1);
  EXPECT_TRUE(Request(222080).empty());
  view_->m_bTingDeclared[OWN_CHAIR] = 0;
  EXPECT_EQ(send(80001124, second), 1);
  EXPECT_FALSE(Request(222080).empty());
}

TEST_F(TableTurn, AClickPlaysOnlyAChoosableTileOfAPlayerAndEndsAutoPlayFirst) {
  const auto click = [this] {
    EngineEvent ev{view_->GetId(), 80001124, reinterpret_cast<uintptr_t>(view_->m_apHandTiles[OWN][3]), 0};
    view_->OnHandTileEvent(&ev);
  };
  // refuse puts the freshly dealt table into the one state that must block the click on place 3.
  struct Case {
    const char* name;
    std::function<void()> refuse;
  };
  const Case refused[] = {
      // Even during auto-play: a looker-on has none of their own to end.
      {"a looker-on", [this] {
         services_.lookerOn = true;
         view_->m_bAutoPlay = 1;
       }},
      {"a disabled tile", [this] { view_->m_apHandTiles[OWN][3]->m_bDisabled = 1; }},
      {"a tile that may not move", [this] { view_->m_apHandTiles[OWN][3]->m_bMovable = 0; }},
  };
  // Ending auto-play is only sent during a hand. Without this flag the looker-on's empty log would
  // prove nothing, because the request would be held back anyway.
  store_.SetGameFlags(1);
  for (const Case& c : refused) {
    Deal();
    c.refuse();
    click();
    // Deal resets neither of these two, so they are undone here before the next case.
    services_.lookerOn = false;
    view_->m_bAutoPlay = 0;
    EXPECT_TRUE(Request(222080).empty()) << c.name;
    EXPECT_TRUE(log_.calls.empty()) << c.name;
  }

  // During auto-play the click asks to end it, then plays the tile.
  Deal();
  view_->m_bAutoPlay = 1;
  click();
  const std::vector<uint8_t> discard = Request(222080);
  ASSERT_GE(discard.size(), 108u);
  EXPECT_EQ(platform::ReadLe32(&discard[104]), 2u);
  ASSERT_FALSE(log_.calls.empty());
  // The log holds lengths, so the 4 is the size of the word sent and not a chair. Being the first
  // line, it shows that the request to end auto-play went out before the discard wrote its own.
  EXPECT_EQ(log_.calls.front(), "SendTableMessage:19840330:4");
}

TEST_F(TableTurn, ANewRoundReturnsEverySpriteAndEmptiesEveryPlace) {
  // Moves one sprite out of the hand into the discard place first, so the reset has to clear more
  // than the two rows.
  view_->OnTileDiscarded(Discard(OTHER_CHAIR, 3, 0x21));
  view_->ResetForNewRound();
  for (const auto& row : view_->m_apHandTiles) {
    for (const CMahjongTileSprite* sprite : row) EXPECT_EQ(sprite, nullptr);
  }
  for (const CMahjongTileSprite* sprite : view_->m_apLastDiscard) EXPECT_EQ(sprite, nullptr);
  // Goes over the twelve sprites of the deal, six per seat, including the one that had been
  // discarded. A sprite not marked free could not be dealt again.
  for (size_t i = 0; i < dealt_; ++i) EXPECT_EQ(view_->m_apTileSprites[i]->m_nRowKind, table::ROW_FREE) << i;
}

// The see-cards box as the dialog factory gets it.
struct RecordingDialogs : shell::SkinDialogFactory {
  // The builders that return nothing are there because the factory's interface demands them; the
  // see-cards question does not use them.
  CEngineBlock* BuildMessageBox(CEngineActor*, const shell::MessageBoxSpec&) override { return nullptr; }
  CEngineBlock* BuildExitRequest(CEngineActor*, const std::string&, const std::string&, const std::string&,
                                 const EngineEvent&, const EngineEvent&, int32_t) override {
    return nullptr;
  }
  CEngineBlock* BuildForcedQuitReason(CEngineActor*, const std::string&, const EngineEvent&, const EngineEvent&,
                                      int32_t, int32_t, const std::string&) override {
    return nullptr;
  }
  CEngineBlock* BuildSeeCardsRequest(CEngineActor* creator, const std::string& name, const std::string&,
                                     const EngineEvent& accept, const EngineEvent& refuse) override {
    // Keeps the name shown and both answer events so that they can be checked without a click. The
    // box is an empty block handed to the creator, which gives the caller a real object to work
    // with.
    asked.push_back(name);
    answers = {accept, refuse};
    auto* box = new CEngineBlock;
    creator->AddObject(box);
    return box;
  }
  std::vector<std::string> asked;
  std::vector<EngineEvent> answers;
};

TEST_F(TableNotifications, ALookerOnsQuestionOpensTheBoxThatAnswersIt) {
  RecordingDialogs dialogs;
  // The factory is installed for the whole process while dialogs lives on this test's stack, so it
  // has to be taken out again before the test returns. That is done before the fatal size check,
  // which could otherwise leave the function with the pointer still installed.
  shell::InstallSkinDialogs(&dialogs);
  // The player's name is at +20 of the seat record; four bytes take the closing zero along.
  std::memcpy(services_.GetSeatRecord(OTHER_CHAIR) + 20, "Bob", 4);
  // User 999 sits at no seat, and two bytes are too short for the user's id, so no box opens for
  // either.
  view_->OnSeeCardsAsked(PayloadBuilder(4).Word(0, 999).Bytes());
  view_->OnSeeCardsAsked(PayloadBuilder(2).Bytes());
  EXPECT_TRUE(dialogs.asked.empty());
  view_->OnSeeCardsAsked(PayloadBuilder(4).Word(0, 502).Bytes());
  shell::InstallSkinDialogs(nullptr);
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"Bob"});
  ASSERT_EQ(dialogs.answers.size(), 2u);
  // Both answers go back to the view as event 80000007 with the asker in the first parameter and 1
  // or 0 in the second. By the routing table above, accepting then ends in SendSeeCardsAnswer(502,
  // 1) and refusing in SendSeeCardsAnswer(502, 0).
  EXPECT_EQ(dialogs.answers[0].targetId, view_->GetId());
  EXPECT_EQ(dialogs.answers[0].eventId, 80000007u);
  EXPECT_EQ(dialogs.answers[0].param1, 502u);
  EXPECT_EQ(dialogs.answers[0].param2, 1u);
  EXPECT_EQ(dialogs.answers[1].param2, 0u);
}

}  // namespace
}  // namespace tabletest
