// The framework and family levels of the table view and the two-player view:
// what construction leaves, the idle-kick timer on the manual clock, the
// sprite pool and the seat arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "shell/replay/CMatchReplay.h"
#include "platform/IniFile.h"
#include "platform/LittleEndian.h"
#include "shell/app/AppReplayHost.h"
#include "shell/app/AppState.h"
#include "shell/app/GameAppServices.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/table/FamilyTileSprite.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

// Counts the idle-kick events that reach the view.
struct CountingView : shell::CGameView {
  using CGameView::CGameView;
  // The event is counted first and then still passed to the base class, so the view's normal
  // handling of it runs and its result is returned unchanged.
  int32_t HandleEvent(EngineEvent* ev) override {
    if (ev->eventId == EVENT_IDLE_KICK) ++kicks;
    return CGameView::HandleEvent(ev);
  }
  int kicks = 0;
};

// Members are built in declaration order, which matters here: the store takes the application, and
// the view takes pointers to both. The view is a plain pointer that SetUp registers with the
// engine under its root, and the fixture has no delete of its own.
class IdleKickTest : public testing::Test {
 protected:
  void SetUp() override {
    // Both option bits are needed for the idle seconds to load; with ROOM_OPTION_40 alone the view
    // keeps -1, as a test below shows.
    app_.Room().optionA = shell::ROOM_OPTION_40 | shell::ROOM_OPTION_80;
    // The idle seconds are the little-endian word at byte 56 of the start data. The view sees a
    // changed value only after it loads again, so each test calls a load method before it starts
    // the timer.
    platform::WriteLe32(store_.GetStartData().data() + 56, 30);
    engine_.objects->AddObject(view_, engine_.root);
  }

  // The engine's clock in steps of a tenth of a second.
  void Wait(int ms) {
    // The time is rounded up to whole steps: a wait of 250 ms would tick three times and move the
    // clock 300 ms.
    for (int waited = 0; waited < ms; waited += 100) engine_.Tick(100);
  }

  HeadlessEngine engine_{640, 480};
  TableApp app_;
  table::CDuoGameData store_{app_};
  CountingView* view_ = new CountingView(shell::GameViewLinks{&app_, nullptr, nullptr, &store_});
};

// A second start must replace the running timer and not add one beside it, and a timer that has
// run out must not start itself again.
TEST_F(IdleKickTest, TwoStartsLeaveOneTimer) {
  view_->ReadStartData();
  ASSERT_EQ(view_->GetIdleKickSeconds(), 30);
  view_->StartIdleKickTimer();
  Wait(10000);
  view_->StartIdleKickTimer();  // the first is cancelled: 30 s from now
  // This is 35 s after the first start but only 25 s after the second, so a first timer left
  // running would have kicked at 30 s and failed the next check.
  Wait(25000);
  EXPECT_EQ(view_->kicks, 0);
  // Now 31 s have passed since the second start, just past its 30 s, and the one kick is due.
  Wait(6000);
  EXPECT_EQ(view_->kicks, 1);
  // Two more periods of 30 s go by without a new start; the count stays at 1 because the timer
  // fires once.
  Wait(60000);
  EXPECT_EQ(view_->kicks, 1);
}

// Zero and negative seconds both mean no timer. Task 0 stands for "none running", and the long
// wait at the end confirms that no event comes without a task.
TEST_F(IdleKickTest, NoTimerWithoutSeconds) {
  for (int32_t seconds : {0, -1}) {
    platform::WriteLe32(store_.GetStartData().data() + 56, uint32_t(seconds));
    view_->LoadIdleKickSeconds();
    view_->StartIdleKickTimer();
    EXPECT_EQ(view_->GetIdleKickTask(), 0u) << seconds;
  }
  Wait(100000);
  EXPECT_EQ(view_->kicks, 0);
}

// The start data still says 30 s here, so it is the missing option bit alone that keeps the
// seconds at -1. With the bit back, a load and a start make a task, and the stop must clear the
// task id and also keep the event from coming in the 40 s that follow.
TEST_F(IdleKickTest, RoomsThatKeepIdlePlayersLoadNothing) {
  app_.Room().optionA = shell::ROOM_OPTION_40;
  view_->LoadIdleKickSeconds();
  EXPECT_EQ(view_->GetIdleKickSeconds(), -1);
  view_->StartIdleKickTimer();
  EXPECT_EQ(view_->GetIdleKickTask(), 0u);
  app_.Room().optionA = shell::ROOM_OPTION_40 | shell::ROOM_OPTION_80;
  view_->LoadIdleKickSeconds();
  view_->StartIdleKickTimer();
  EXPECT_NE(view_->GetIdleKickTask(), 0u);
  view_->StopIdleKickTimer();
  EXPECT_EQ(view_->GetIdleKickTask(), 0u);
  Wait(40000);
  EXPECT_EQ(view_->kicks, 0);
}

// The view here is never registered with an engine and has no services. The application and the
// store are declared before it, so they are built first and outlive it.
class DuoTableViewTest : public testing::Test {
 protected:
  TableApp app_;
  table::CDuoGameData store_{app_};
  std::unique_ptr<table::CDuoTableView> view_ =
      std::make_unique<table::CDuoTableView>(table::DuoTableLinks{&app_, nullptr, nullptr, &store_});
};

// The null pointers show that the constructor leaves the buttons, the clock digits, the result
// panel and the tile sprites unmade, so code that runs right after construction meets null in
// these members.
TEST_F(DuoTableViewTest, ConstructionMakesNoObjectsAndSetsTheGamesCounts) {
  const table::CDuoTableView& v = *view_;
  EXPECT_EQ(v.m_nChairCount, 2);
  EXPECT_EQ(v.m_nTableSides, 2);
  EXPECT_EQ(v.m_nTingAutoInterval, 3);
  EXPECT_EQ(v.m_nActionOptionCount, 0);
  EXPECT_EQ(v.m_bMusicOn, 1);
  EXPECT_EQ(v.m_bSoundOn, 1);
  EXPECT_EQ(v.m_fMusicVolume, 0.5f);
  EXPECT_EQ(v.m_fSoundVolume, 0.5f);
  EXPECT_EQ(v.m_nAutoPlayStepLimit, 2);
  EXPECT_EQ(v.m_bKongButtonNormal, 1);
  EXPECT_EQ(v.m_pBtnStart, nullptr);
  EXPECT_EQ(v.m_pClockDigits, nullptr);
  EXPECT_EQ(v.m_pResultPanel, nullptr);
  for (auto* sprite : v.m_apTileSprites) EXPECT_EQ(sprite, nullptr);
  EXPECT_EQ(v.m_bTingDeclared[0] + v.m_bTingDeclared[1], 0);
  EXPECT_EQ(v.GetTileIdLimit(), 72);
  EXPECT_EQ(v.GetTileCount(), 72);
  EXPECT_EQ(v.GetTileSetFlags(), 0x80003000u);
  EXPECT_EQ(v.GetReservedCount(), 28);
  EXPECT_EQ(v.GetHandRowSize(), 18);
  EXPECT_EQ(v.GetHandTileCount(), 14);
  EXPECT_EQ(v.GetGameData(), &store_);
  EXPECT_EQ(v.GetGameDataStore(), &store_);
}

// The two chairs use seats 3 and 1 only, so stepping on from either seat gives the other, and a
// chair past the second gives -1.
TEST_F(DuoTableViewTest, TwoChairsMapToTheOwnSeatAndTheTop) {
  // The view has no services: its own chair is chair 0.
  table::CDuoTableView& v = *view_;
  EXPECT_EQ(v.ChairToSeat(0), 3);
  EXPECT_EQ(v.ChairToSeat(1), 1);
  EXPECT_EQ(v.ChairToSeat(2), -1);
  EXPECT_EQ(v.NextSeat(3), 1);
  EXPECT_EQ(v.NextSeat(1), 3);
  EXPECT_EQ(v.PrevSeat(0), 3);
  EXPECT_EQ(v.OppositeSeat(3), 1);
  EXPECT_EQ(v.OppositeChair(1), 0);
  EXPECT_EQ(v.SeatToChair(3), 0);
  EXPECT_EQ(v.SeatToChair(1), 1);
  // The 7 is no seat, so it marks what a call leaves alone: after the call for seat 3, second
  // still holds it, which shows that only first was written.
  int first = 7, second = 7;
  v.GetOtherTwo(3, first, second);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 7);
  v.GetOtherTwo(1, first, second);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
}

// The view's array holds plain pointers while the local vector owns the sprites. The search goes
// by row kind: a new sprite counts as free, and the first free one in array order is handed out.
TEST_F(DuoTableViewTest, ThePoolHandsOutFreeSpritesUntilNoneIsLeft) {
  std::vector<std::unique_ptr<table::CDuoTileSprite>> pool;
  for (auto& place : view_->m_apTileSprites) {
    pool.push_back(std::make_unique<table::CDuoTileSprite>());
    place = pool.back().get();
  }
  EXPECT_EQ(view_->FindFreeTileSprite(), pool[0].get());
  // The bound leaves out the last sprite, so the search has to pass every other place before it
  // finds one.
  for (size_t i = 0; i + 1 < pool.size(); ++i) pool[i]->m_nRowKind = table::ROW_WALL;
  EXPECT_EQ(view_->FindFreeTileSprite(), pool.back().get());
  pool.back()->m_nRowKind = table::ROW_HAND;
  EXPECT_EQ(view_->FindFreeTileSprite(), nullptr);
  // Reset alone gives a sprite back to the pool, with no separate list of free sprites to update.
  pool[5]->Reset();
  EXPECT_EQ(view_->FindFreeTileSprite(), pool[5].get());
}

TEST_F(DuoTableViewTest, TheSpriteCheckFindsASpriteLostHeldTwiceOrFromNoPool) {
  std::vector<std::unique_ptr<table::CDuoTileSprite>> pool;
  for (auto& place : view_->m_apTileSprites) {
    pool.push_back(std::make_unique<table::CDuoTileSprite>());
    place = pool.back().get();
  }
  table::CDuoTileSprite stranger;
  table::CDuoTableView& v = *view_;
  struct Case {
    const char* what;
    std::function<void()> place;
    const char* fault;  // empty: the pool is consistent
  };
  const Case cases[] = {
      {"every sprite free", [] {}, ""},
      {"one sprite in each kind of place",
       [&] {
         // All four sprites get the hand's row kind although only one goes into a hand row, and
         // the pool still counts as consistent: the check asks whether a placed sprite is in use,
         // not whether its kind fits the place.
         for (int i : {0, 1, 2, 3}) pool[size_t(i)]->m_nRowKind = table::ROW_HAND;
         v.m_apWallTiles[71] = pool[0].get();
         v.m_apHandTiles[3][31] = pool[1].get();
         v.m_apDiscardRiver[1][35] = pool[2].get();
         v.m_apLastDiscard[0] = pool[3].get();
       },
       ""},
      {"a sprite in a river and a hand row",
       [&] {
         // The fault names the river, not the hand row, because the check goes through the hand
         // rows first and meets the sprite for the second time in the river.
         pool[7]->m_nRowKind = table::ROW_RIVER;
         v.m_apDiscardRiver[3][0] = pool[7].get();
         v.m_apHandTiles[1][4] = pool[7].get();
       },
       "river 3/0 holds a sprite placed before"},
      {"a sprite of no pool on the wall", [&] { v.m_apWallTiles[3] = &stranger; }, "wall 0/3 holds a sprite of no pool"},
      {"a sprite in use in no place", [&] { pool[167]->m_nRowKind = table::ROW_THROWN; },
       "pool sprite 167 of row kind 6 stands in no place"},
      {"a free sprite at a discard point", [&] { v.m_apLastDiscard[1] = pool[9].get(); },
       "pool sprite 9 of row kind 0 is free but placed"},
  };
  for (const Case& c : cases) {
    // The cases share one view and one pool, so each starts by freeing every sprite and emptying
    // the places; otherwise the fault of one case would show up in the next.
    v.FreeAllTileSprites();
    c.place();
    std::string fault;
    EXPECT_EQ(v.CheckTileSprites(fault), c.fault[0] == 0) << c.what;
    EXPECT_EQ(fault, c.fault) << c.what;
  }
}

// Each record is 132 bytes and at most 13 are kept. The mark is the first byte of record 12, the
// last that fits, so finding it at index 12 shows the records are copied at the right stride. A
// count of 0 clears the list and needs no records.
TEST_F(DuoTableViewTest, ReadyHandOptionsAreKeptForTheOwnChairOnly) {
  std::vector<uint8_t> records(20 * 132);
  records[12 * 132] = 0x5A;
  view_->StoreActionOptions(1, 2, records.data());
  EXPECT_EQ(view_->m_nActionOptionCount, 0);
  view_->StoreActionOptions(0, 20, records.data());
  EXPECT_EQ(view_->m_nActionOptionCount, 13);
  EXPECT_EQ(view_->m_ActionOptions[12][0], 0x5A);
  view_->StoreActionOptions(0, 0, nullptr);
  EXPECT_EQ(view_->m_nActionOptionCount, 0);
}

// The view registered with the engine as the frame registers it, its replay
// panel reaching this application.
struct ReplayTable {
  // Both modes are set before the view is made and registered, because the tests look for the
  // panel straight after this constructor. That is also why the view is created in the body and
  // not beside the other members.
  explicit ReplayTable(bool replay, bool match) {
    app.SetMatchMode(match);
    if (replay) app.SetReplayMode(true);
    view = new table::CDuoTableView(table::DuoTableLinks{&app, &services, nullptr, &store, &host});
    engine.objects->AddObject(view, engine.root);
  }
  HeadlessEngine engine{640, 480};
  TableApp app;
  table::CDuoGameData store{app};
  shell::GameAppServices services{app, nullptr, nullptr, &store};
  shell::AppReplayHost host{app, services};
  table::CDuoTableView* view = nullptr;
};

TEST(ReplayPanel, PanelOnlyInReplayMode) {
  for (bool match : {false, true}) {
    ReplayTable live(false, match);
    EXPECT_EQ(live.view->GetReplayPanel(), nullptr) << match;

    ReplayTable replay(true, match);
    shell::CReplayPanel* panel = replay.view->GetReplayPanel();
    ASSERT_NE(panel, nullptr) << match;
    EXPECT_EQ(dynamic_cast<shell::CMatchReplay*>(panel) != nullptr, match);
    EXPECT_TRUE(panel->IsVisible());
    // Its centre at (100, 100) unless that would put an edge off the window.
    EXPECT_EQ(panel->GetX(), std::max(100.0, panel->GetWidth() / 2));
    // A panel 160 high keeps its centre at 100 with its top at 20; one 240 high is moved down to a
    // centre of 120, which puts its top at 0.
    EXPECT_EQ(panel->GetY(), std::max(100.0, panel->GetHeight() / 2));
    EXPECT_GE(panel->GetLeft(), 0.0);
    EXPECT_GE(panel->GetTop(), 0.0);
    EXPECT_NEAR(panel->GetZ(), 20000.0, 1.0);
    // Made once: a second call keeps the panel.
    replay.view->CreateReplayPanel();
    EXPECT_EQ(replay.view->GetReplayPanel(), panel);
  }
}

// The host writes through to the application, so each value set on it is read back from the
// application itself.
TEST(ReplayPanel, HostRestoresTheReplaysTableIntoTheApplication) {
  TableApp app;
  shell::GameAppServices services(app, nullptr, nullptr, nullptr);
  shell::AppReplayHost host(app, services);
  EXPECT_EQ(host.GetGameApp(), &services);
  EXPECT_EQ(host.GetAppName(), "qomi");
  host.SetMyUser(77, 1);
  EXPECT_EQ(app.GetMyUserId(), 77);
  EXPECT_EQ(app.GetMyChair(), 1);
  host.SetRoomTable({33, 12, 2, 42, 128});
  EXPECT_EQ(app.GetRoomId(), 33);
  EXPECT_EQ(app.GetTableNo(), 12);
  EXPECT_EQ(app.GetTablePlayerCount(), 2);
  EXPECT_EQ(app.GetRoomType(), 42);
  EXPECT_EQ(app.GetRoomOptions(), 128);
  // The match table block as the panel writes it: room id, match word, table, count.
  const std::span<uint8_t> block = host.GetMatchTableBlock();
  ASSERT_EQ(block.size(), 244u);
  platform::WriteLe32(block.data() + 0, 5);
  platform::WriteLe32(block.data() + 8, 9);
  platform::WriteLe32(block.data() + 12, 30);
  // Writing to the block changes nothing in the application until this call copies it. The player
  // count of 30 is cut to 8, the number of match seats.
  host.CopyMatchTableInfo();
  EXPECT_EQ(app.GetRoomId(), 5);
  EXPECT_EQ(app.GetTableNo(), 9);
  EXPECT_EQ(app.GetTablePlayerCount(), 8);
  // Match records: seats 0-7, user id in word 0, name at byte 20.
  EXPECT_EQ(host.GetMatchRecord(-1), nullptr);
  EXPECT_EQ(host.GetMatchRecord(8), nullptr);
  uint8_t* record = host.GetMatchRecord(1);
  ASSERT_NE(record, nullptr);
  platform::WriteLe32(record, 22);
  // Four bytes are copied so that the name's closing zero goes with it.
  std::memcpy(record + 20, "Bob", 4);
  host.SetSeatFromMatchRecord(1, 9);
  EXPECT_EQ(app.Seat(1).userId, 22);
  EXPECT_STREQ(app.Seat(1).name, "Bob");
  EXPECT_EQ(app.Seat(1).tableNo, 9);
  host.SetSeatFromMatchRecord(8, 9);  // past the last seat: nothing
}

TEST(ReplayPanel, UploadServerComesFromTheProgramIni) {
  const std::filesystem::path ini =
      std::filesystem::temp_directory_path() / ("replay-upload." + std::to_string(getpid()) + ".ini");
  struct Case {
    std::string text;
    std::string server;
    uint16_t port;
  };
  // The port falls back to 21 when it is missing or does not fit 16 bits. Cut to 16 bits, 70000
  // would have become 4464, so the third case tells a range check from a plain cast.
  const Case cases[] = {
      {"", "", 21},
      {"[REPLAY]\nUploadServer=up.example\nUploadPort=2121\n", "up.example", 2121},
      {"[REPLAY]\nUploadServer=up.example\nUploadPort=70000\n", "up.example", 21},
  };
  for (const auto& [text, server, port] : cases) {
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the next line reads it. Each case overwrites the file of the one before.
    std::ofstream(ini) << text;
    const net::ReplayUploadSettings read = shell::ReadReplayUploadSettings(platform::IniFile(ini.string()));
    EXPECT_EQ(read.server, server) << text;
    EXPECT_EQ(read.port, port) << text;
    EXPECT_TRUE(read.user.empty());
    EXPECT_TRUE(read.password.empty());
  }
  std::filesystem::remove(ini);
}

TEST(TileSprite, StripIndexFollowsColourAndFace) {
  FamilyTileSprite sprite;
  // Tiles 0-107: colour tile / 36, face tile % 9 + 1; 108-135 honours; 136- flowers.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0},    {8, 8},     {36, 9},   {80, 26},
                                               {108, 27}, {114, 33},  {136, 34}, {151, 49},
                                               {200, 0},  {-1, 0}};
  // Tile 80 has colour 80 / 36 = 2 and 80 % 9 = 8, so its frame is 2 * 9 + 8 = 26. Honours go on
  // from frame 27 and flowers from 34, as in 151 - 136 + 34 = 49. Ids outside the set, such as 200
  // and -1, give frame 0.
  for (auto [tile, frame] : cases) EXPECT_EQ(sprite.GetStripIndex(tile), frame) << tile;
  EXPECT_EQ(sprite.m_nDepth, 2400);
  // A reset sprite differs from a new one: its depth drops from 2400 to 0, and its tile id becomes
  // 200, one of the ids that match no tile above.
  sprite.Reset();
  EXPECT_EQ(sprite.m_nDepth, 0);
  EXPECT_EQ(sprite.m_nTileId, 200);
  EXPECT_EQ(sprite.m_nSeat, -1);
}

}  // namespace
}  // namespace tabletest
