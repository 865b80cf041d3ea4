// The game level of the notification sink over the real store, with the
// view, its activities and the side panel recorded.
#include <gtest/gtest.h>

#include "platform/LittleEndian.h"
#include "shell/app/DuoApp.h"
#include "table/data/CDuoNotifySink.h"
#include "table/data/HandProgress.h"
#include "tests/table/DuoRecording.h"

namespace tabletest {
namespace {

constexpr int32_t kMinFans = 8;
constexpr int32_t kTile = 40;       // colour 1 (40 / 36), face 5 (40 % 9 + 1)
constexpr int32_t kTileShape = 15;  // colour × 10 + face
// Game flags of the hand's phases: in play, doubling, exchanging.
constexpr int32_t kPlay = 0x1, kDoubling = 0x2001, kExchange = 0x4001;

class DuoNotifySinkTest : public testing::Test {
 protected:
  void SetUp() override {
    PayloadBuilder table(kTableInfoBytes);
    table.Word(0x186C, kMinFans).Word(0x20, 4).Word(0x38, kPlay);
    ASSERT_TRUE(store_.StoreTableInfo(table.Bytes()));
    sink_.SetApp(&app_);
  }
  std::vector<std::string> Dispatch(uint32_t id, const std::vector<uint8_t>& record) {
    app_.log.calls.clear();
    fits_ = sink_.Dispatch(id, record.data(), uint32_t(record.size()));
    return app_.log.calls;
  }

  TableApp shellApp_;
  table::CDuoGameData store_{shellApp_};
  DuoRecordingApp app_{store_};
  table::CDuoNotifySink sink_{shellApp_};
  bool fits_ = false;
};

// 222170: fans words 0-1, amounts 2-3, offer flags 11-12, the tile word 26.
PayloadBuilder Discard(int32_t fans0, int32_t fans1, bool offer0, bool offer1) {
  PayloadBuilder record(27 * 4);
  record.Word(0, W(fans0)).Word(4, W(fans1)).Word(8, 300).Word(12, 400);
  record.Word(44, offer0 ? 0x8 : 0).Word(48, offer1 ? 0x9 : 0x1).Word(104, kTile);
  return record;
}

TEST_F(DuoNotifySinkTest, WinOffersOnADiscard) {
  struct Case {
    const char* what;
    PayloadBuilder record;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"both chairs at the minimum",
       Discard(kMinFans, kMinFans, true, true),
       {"OnTileDiscarded:88", "SetWinOnDiscard:1", Line("ShowWinningTiles", 1, kTileShape), "ShowWinHint:1",
        Line("SetWinHintValues", kMinFans, 300), "ShowOpponentCanWin:400"}},
      {"one below the minimum", Discard(kMinFans - 1, kMinFans - 1, true, true), {"OnTileDiscarded:88"}},
      {"no offer flag", Discard(20, 20, false, false), {"OnTileDiscarded:88"}},
      {"only the opponent", Discard(0, 9, false, true), {"OnTileDiscarded:88", "ShowOpponentCanWin:400"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Dispatch(222170, c.record.Bytes()), c.calls) << c.what;
}

TEST_F(DuoNotifySinkTest, WinOffersAfterDrawKongAndFlower) {
  // 229160: chair 0, tile 1, flags 3, word 8, fans 9, amount 10.
  PayloadBuilder ownDraw(11 * 4);
  ownDraw.Word(0, 0).Word(4, kTile).Word(12, 0x8).Word(36, kMinFans).Word(40, 50);
  const std::vector<std::string> ownOffer = {Line("ShowWinningTiles", 1, kTileShape), "ShowWinHint:1",
                                             Line("SetWinHintValues", kMinFans, 50)};
  EXPECT_EQ(Dispatch(229160, ownDraw.Bytes()), ownOffer);  // the own draw came with its reply
  EXPECT_EQ(Dispatch(229160, ownDraw.Word(32, 1).Bytes()).front(), "OnTileDrawn:44");
  app_.lookerOn = true;
  EXPECT_EQ(Dispatch(229160, ownDraw.Word(32, 0).Bytes()).front(), "OnTileDrawn:44");
  app_.lookerOn = false;

  // 229195: chair 3, tile 10, offered 16, fans 17, amount 18.
  PayloadBuilder kong(19 * 4);
  kong.Word(12, 0).Word(40, kTile).Word(64, 1).Word(68, kMinFans).Word(72, 50);
  EXPECT_EQ(Dispatch(229195, kong.Bytes()), ownOffer);
  app_.lookerOn = true;
  std::vector<std::string> passedOn = {"OnKong229195:76"};
  passedOn.insert(passedOn.end(), ownOffer.begin(), ownOffer.end());
  EXPECT_EQ(Dispatch(229195, kong.Bytes()), passedOn);
  app_.lookerOn = false;
  EXPECT_EQ(Dispatch(229199, kong.Word(12, 1).Bytes()),
            (std::vector<std::string>{"OnKong229199:76", "ShowOpponentCanWin:50"}));

  // 229210: chair 3, tile 5, offered 11, fans 12, amount 13.
  PayloadBuilder flower(14 * 4);
  flower.Word(12, 1).Word(20, kTile).Word(44, 1).Word(48, kMinFans - 1).Word(52, 50);
  EXPECT_EQ(Dispatch(229210, flower.Bytes()), (std::vector<std::string>{"OnFlower:56"}));
}

// A tile record for a chair with no seat changes nothing: neither the view
// nor a win offer that would leave a claim the server refuses.
TEST_F(DuoNotifySinkTest, TileRecordsForAChairWithNoSeatChangeNothing) {
  struct Case {
    const char* what;
    uint32_t id;
    PayloadBuilder record;
  };
  const Case cases[] = {
      {"discard for chair 4, both offered", 222170, Discard(kMinFans, kMinFans, true, true).Word(24, 4)},
      {"discard for chair -1", 222170, Discard(kMinFans, kMinFans, true, true).Word(24, W(-1))},
      {"flower for chair 4, offered", 229210,
       PayloadBuilder(14 * 4).Word(12, 4).Word(20, kTile).Word(44, 1).Word(48, kMinFans).Word(52, 50)},
      {"draw for chair 2, offered", 229160,
       PayloadBuilder(11 * 4).Word(0, 2).Word(4, kTile).Word(12, 0x8).Word(36, kMinFans).Word(40, 50)},
      {"kong for chair 3, offered", 229195,
       PayloadBuilder(19 * 4).Word(12, 3).Word(40, kTile).Word(64, 1).Word(68, kMinFans).Word(72, 50)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dispatch(c.id, c.record.Bytes()), std::vector<std::string>{}) << c.what;
    EXPECT_TRUE(fits_) << c.what;
  }
  int32_t flowers[8] = {};
  EXPECT_EQ(store_.GetFlowers(0, flowers), 0);
  EXPECT_EQ(store_.GetFlowers(1, flowers), 0);
}

TEST_F(DuoNotifySinkTest, RoundStartBy211040And211202Alike) {
  int32_t hand = 7;
  for (uint32_t id : {211040u, 211202u}) {
    PayloadBuilder start(kHandStartBytes);
    start.Word(0x20, W(hand));
    store_.MarkChairStarted(PayloadBuilder(16).Word(12, 1).Bytes());
    shellApp_.ClearGameRunning();
    EXPECT_EQ(Dispatch(id, start.Bytes()), (std::vector<std::string>{"ShowRoundHeader"})) << id;
    EXPECT_TRUE(shellApp_.IsGameRunning()) << id;
    EXPECT_EQ(store_.GetHandNumber(), hand++) << id;
    EXPECT_FALSE(store_.IsChairStarted(1)) << id;
  }
}

TEST_F(DuoNotifySinkTest, RoundResultStoresThenTellsTheView) {
  shellApp_.SetGameRunning();
  store_.SetGameFlags(0x101);
  PayloadBuilder result = HandResult(2, 2);
  result.Word(0, 0x2);
  EXPECT_EQ(Dispatch(211080, result.Bytes()), (std::vector<std::string>{"OnRoundEnd:1580"}));
  EXPECT_FALSE(shellApp_.IsGameRunning());
  EXPECT_TRUE(store_.IsDrawnHand());
  EXPECT_EQ(store_.GetGameFlags(), 0);
}

TEST_F(DuoNotifySinkTest, TableRecordClearsCopiesRefreshesInOrder) {
  store_.SetGameFlags(0);  // between hands, where the record names the table's place
  PayloadBuilder table(kTableInfoBytes + 10);
  table.Word(0x20, 4).Word(0x186C, 12);
  EXPECT_EQ(Dispatch(211160, table.Bytes()),
            (std::vector<std::string>{"ClearTableTiles", "RefreshTableInfo", "RefreshSeatBoards"}));
  EXPECT_EQ(store_.GetMinWinFans(), 12);
  shellApp_.SetMatchMode(true);
  EXPECT_EQ(Dispatch(211160, table.Bytes())[1], "RefreshMatchList");
}

TEST_F(DuoNotifySinkTest, WithoutAViewTheStoreIsStillWritten) {
  app_.withScreens = false;
  PayloadBuilder table(kTableInfoBytes);
  table.Word(0x20, 13).Word(0x38, kDoubling);
  EXPECT_TRUE(Dispatch(211160, table.Bytes()).empty());
  EXPECT_EQ(store_.GetHandNumber(), 13);
  EXPECT_TRUE(Dispatch(229616, PayloadBuilder(8).Word(0, 1).Word(4, 2).Bytes()).empty());
  EXPECT_EQ(platform::ReadLe32(store_.GetTableInfo().data() + 0x1794), 2u);
  EXPECT_TRUE(Dispatch(222170, Discard(kMinFans, kMinFans, true, true).Bytes()).empty());
}

TEST_F(DuoNotifySinkTest, GameIdsToTheView) {
  struct Case {
    uint32_t id;
    PayloadBuilder record;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {229611, PayloadBuilder(132), {"OnTingDeclared:132"}},
      {229622, PayloadBuilder(132), {"OnTingDeclared:132"}},
      {229614, PayloadBuilder(4).Word(0, 1), {"OnTingVoice:1"}},
      {229616, PayloadBuilder(8).Word(0, 0).Word(4, 1), {"OnDoubleChosen:8"}},
      {229619, PayloadBuilder(8).Word(0, 1).Word(4, 3), {"ShowDoublingOffer:1:3"}},
      {229623, PayloadBuilder(12), {"OnChestOpened:12"}},
      {229624, PayloadBuilder(40), {"UpdateLotteryProgress:40"}},
      {229625, PayloadBuilder(8), {"OnBigWinnerRowsDone:8"}},
      {229700, PayloadBuilder(8), {}},
      {400012, PayloadBuilder(8), {}},
      {400013, PayloadBuilder(8), {}},
      {401011, PayloadBuilder(20), {"ShowRankingBoard:20"}},
      {401020, PayloadBuilder(20), {"OnLevelUpdate:20"}},
      {401030, PayloadBuilder(4).Word(0, 5), {"SetTicketCount:5"}},
      {401031, PayloadBuilder(4).Word(0, 6), {"OnTicketsGained:6"}},
      {401032, PayloadBuilder(4).Word(0, 7), {"OnTicketExchangeReply:7"}},
      {401033, PayloadBuilder(16), {"OnPrizeList:16"}},
      {401035, PayloadBuilder(16), {"OnRecentExchanges:16"}},
      {19840342, PayloadBuilder(4).Word(0, 2), {"OnLotteryChances:2"}},
      {19840343, PayloadBuilder(16), {"OnLotteryResult:16"}},
      {19840344, PayloadBuilder(16), {"OnLotteryAvailability:16"}},
      {19840345, PayloadBuilder(16), {"OnLotteryInfo:16"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Dispatch(c.id, c.record.Bytes()), c.calls) << c.id;
    EXPECT_TRUE(fits_) << c.id;
  }
  EXPECT_EQ(platform::ReadLe32(store_.GetTableInfo().data() + 0x1790), 1u);  // chair 0's choice
  store_.SetGameFlags(kDoubling);
  EXPECT_EQ(Dispatch(229617, PayloadBuilder(448).Bytes()), (std::vector<std::string>{"OnExchangePhaseDealt"}));
  EXPECT_TRUE(store_.IsExchangeOpen());
}

TEST_F(DuoNotifySinkTest, TicketConversionReachesBothLevels) {
  EXPECT_EQ(Dispatch(401034, PayloadBuilder(24).Bytes()), (std::vector<std::string>{"OnTicketsConverted:24"}));
  EXPECT_TRUE(fits_);
  // 201160 keeps the family's handling: the store marks the chair, the view hears of it.
  EXPECT_EQ(Dispatch(201160, PayloadBuilder(16).Word(12, 1).Bytes()), (std::vector<std::string>{"OnPlayerStarted:1"}));
  EXPECT_TRUE(store_.IsChairStarted(1));
}

// A silver change goes to the family, unless the activities keep it for the
// stop of a turning lottery ring.
TEST_F(DuoNotifySinkTest, ASilverChangeMayWaitForTheLotteryRing) {
  app_.withScreens = true;
  const std::vector<uint8_t> change = PayloadBuilder(20).Bytes();
  EXPECT_EQ(Dispatch(211600, change), (std::vector<std::string>{"HoldsSilverChange:20", "OnUserSilver:20"}));
  app_.duoView.holdSilver = true;
  EXPECT_EQ(Dispatch(211600, change), (std::vector<std::string>{"HoldsSilverChange:20"}));
  EXPECT_TRUE(fits_);
}

TEST_F(DuoNotifySinkTest, APlayersExchangeNamesItsNewFlowers) {
  ASSERT_TRUE(store_.AddFlower(1, 136));
  store_.SetGameFlags(kExchange);
  PayloadBuilder record(30 * 4 + 132);
  record.Word(0, 1).Word(4, 0).Word(16 * 4, 3).Word(17 * 4, 136).Word(18 * 4, 138).Word(19 * 4, 143);
  record.Word(25 * 4, kExchange);  // the other player is still to exchange
  record.Word(29 * 4, 1);
  EXPECT_EQ(Dispatch(229618, record.Bytes()), (std::vector<std::string>{"OnTilesExchanged:252:2:138:143"}));
  int32_t flowers[8];
  EXPECT_EQ(store_.GetFlowers(1, flowers), 3);
  EXPECT_EQ(flowers[2], 143);
  // The chair's result once more: it came already.
  EXPECT_TRUE(Dispatch(229618, record.Bytes()).empty());
  EXPECT_TRUE(fits_);
  // A listed tile outside the flowers: the record is refused and the list stays.
  EXPECT_TRUE(Dispatch(229618, record.Word(0, 0).Word(16 * 4, 4).Word(20 * 4, 144).Bytes()).empty());
  EXPECT_FALSE(fits_);
  EXPECT_EQ(store_.GetFlowers(0, flowers), 0);
}

TEST_F(DuoNotifySinkTest, AnOpponentWhoQuitIsNamedInTheQuitBoxOverTheRaisedWindow) {
  PayloadBuilder record(28);
  record.Word(4, 1).Word(8, 1).Word(20, W(-20)).Word(24, W(-300));
  app_.Seat(1, 77, 3);
  platform::WriteLe32(app_.GetSeatRecord(1) + 80, 1000);
  const auto calls = Dispatch(211000, record.Bytes());
  EXPECT_EQ(calls.back(), "ShowQuitBox:seat1 已经强行退出，游戏结束。(扣除300两,20分):10:48:jqf抱歉");
  EXPECT_TRUE(app_.log.Has("CloseServerConnection"));  // the framework's handling ran first
  EXPECT_EQ(shellApp_.mainWindowRaises, 1);
  record.Word(8, 0);
  EXPECT_EQ(Dispatch(211000, record.Bytes()).back(), "ShowQuitBox:seat1 已经离开，游戏结束。:10:48:jqf抱歉");
}

// What a forced quit shows the leaver lost: never below 0, the silver never
// above the purse the table knew he had, whatever the record says. The
// player sits in chair 0; chair 1 left.
TEST_F(DuoNotifySinkTest, AForcedQuitShowsALossWithinZeroAndTheLeaversPurse) {
  struct Case {
    const char* what;
    int32_t scoreChange, silverChange, purse;
    const char* shown;
  };
  const Case cases[] = {
      {"a loss within the purse", -20, -300, 1000, "(扣除300两,20分)"},
      {"the whole purse", -20, -1000, 1000, "(扣除1000两,20分)"},
      {"more than the purse", -20, -5000, 1000, "(扣除1000两,20分)"},
      {"the most negative words", INT32_MIN, INT32_MIN, 1000, "(扣除1000两,2147483647分)"},
      {"gains", 20, 300, 1000, "(扣除0两,0分)"},
      {"the most positive words", INT32_MAX, INT32_MAX, 1000, "(扣除0两,0分)"},
      {"a purse below zero", -20, -300, -5, "(扣除0两,20分)"},
      {"an empty purse", -20, -300, 0, "(扣除0两,20分)"},
  };
  app_.Seat(1, 77, 3);
  for (const Case& c : cases) {
    platform::WriteLe32(app_.GetSeatRecord(1) + 80, W(c.purse));
    PayloadBuilder record(28);
    record.Word(4, 1).Word(8, 1).Word(20, W(c.scoreChange)).Word(24, W(c.silverChange));
    const auto calls = Dispatch(211000, record.Bytes());
    ASSERT_FALSE(calls.empty()) << c.what;
    EXPECT_EQ(calls.back(), std::string("ShowQuitBox:seat1 已经强行退出，游戏结束。") + c.shown + ":10:48:jqf抱歉")
        << c.what;
  }
}

// Only an opponent's quit ends the game: a record naming the player's own
// chair or no chair of the table closes nothing and shows nothing; a
// looker-on's every chair of the table is an opponent's.
TEST_F(DuoNotifySinkTest, AQuitOfNoOpponentEndsNothing) {
  struct Case {
    int32_t chair;
    bool lookerOn;
    bool ends;
  };
  const Case cases[] = {{1, false, true},         {0, false, false},         {2, false, false},
                        {-1, false, false},        {INT32_MAX, false, false}, {INT32_MIN, false, false},
                        {0, true, true},           {1, true, true},           {2, true, false}};
  for (const Case& c : cases) {
    app_.lookerOn = c.lookerOn;
    PayloadBuilder record(28);
    record.Word(4, W(c.chair)).Word(8, 1).Word(20, W(-20)).Word(24, W(-300));
    const auto calls = Dispatch(211000, record.Bytes());
    EXPECT_TRUE(fits_) << c.chair;
    EXPECT_EQ(app_.log.Has("CloseServerConnection"), c.ends) << c.chair << " " << c.lookerOn;
    EXPECT_EQ(!calls.empty() && calls.back().starts_with("ShowQuitBox:"), c.ends) << c.chair << " " << c.lookerOn;
  }
  app_.lookerOn = false;
}

TEST_F(DuoNotifySinkTest, RecordsThatDoNotFitAreDroppedAndTheNextArrives) {
  struct Case {
    uint32_t id;
    size_t size;
    std::vector<std::pair<size_t, uint32_t>> words;
    int32_t flags = kPlay;  // the phase the record belongs to
  };
  const Case cases[] = {
      {211160, kTableInfoBytes - 1, {{0x20, 99}, {0x38, kDoubling}}},
      {211040, kHandStartBytes - 1, {{0x20, 99}}},
      {211202, 0, {}},
      {211080, kHandResultBytes + 88, {{0x244, 2}, {0, 2}}},  // two announced, one present
      {211080, kHandResultBytes + 5 * 88, {{0x244, 5}, {0, 2}}},
      {211080, kHandResultBytes - 1, {{0, 2}}},
      {222170, 26 * 4, {{0, 20}, {44, 8}}},
      {229160, 10 * 4, {{12, 8}, {36, 20}}},
      {229195, 18 * 4, {{64, 1}, {68, 20}}},
      {229210, 13 * 4, {{44, 1}, {48, 20}}},
      {229616, 8, {{0, 2}, {4, 1}}},
      {229616, 4, {{0, 0}}},
      {229617, 111 * 4, {{0x38, 0}}, kDoubling},
      {229618, 30 * 4, {{0, 2}}, kExchange},
      {229618, 30 * 4, {{0, 1}, {4, 6}}, kExchange},
      {229618, 30 * 4, {{0, 1}, {64, 9}}, kExchange},
      {229618, 30 * 4 + 131, {{0, 1}, {116, 1}}, kExchange},
      {229614, 3, {}},
      {229619, 7, {}},
      {401030, 3, {}},
      {211000, 27, {{8, 1}}},
  };
  for (const Case& c : cases) {
    store_.SetGameFlags(c.flags);
    const std::vector<uint8_t> before(store_.GetTableInfo().begin(), store_.GetTableInfo().end());
    PayloadBuilder record(c.size);
    for (auto [offset, value] : c.words) {
      if (offset + 4 <= c.size) record.Word(offset, value);
    }
    EXPECT_TRUE(Dispatch(c.id, record.Bytes()).empty()) << c.id << " of " << c.size;
    EXPECT_FALSE(fits_) << c.id << " of " << c.size;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), store_.GetTableInfo().begin())) << c.id;
  }
  EXPECT_FALSE(store_.IsDrawnHand());
  PayloadBuilder good(kTableInfoBytes);
  good.Word(0x20, 21).Word(0x38, kDoubling);
  EXPECT_FALSE(Dispatch(211160, good.Bytes()).empty());
  EXPECT_TRUE(fits_);
  EXPECT_EQ(store_.GetHandNumber(), 21);
}

TEST(HandProgress, TheGameFlagsNameThePhase) {
  using table::HandPhase;
  const std::pair<int32_t, HandPhase> cases[] = {
      {0, HandPhase::Ended},          {0x100, HandPhase::Ended},         {0x1, HandPhase::Play},
      {0x101, HandPhase::Play},       {0x2001, HandPhase::Doubling},     {0x2000, HandPhase::Doubling},
      {0x4001, HandPhase::Exchange},  {0x4101, HandPhase::Exchange},     {0x6001, HandPhase::Exchange},
      {0x6000, HandPhase::Exchange},   {0x6101, HandPhase::Exchange},
  };
  for (auto [flags, phase] : cases) EXPECT_EQ(table::HandPhaseOf(flags), phase) << flags;
}

TEST(HandProgress, WhatEachPhaseLetsIn) {
  using table::HandPhase;
  struct Case {
    uint32_t id;
    HandPhase phase;
    bool taken;
  };
  const Case cases[] = {
      // The exchange deal ends the doubling phase; the players' exchanges follow it, and the
      // second may come once the first opened play.
      {229617, HandPhase::Doubling, true}, {229617, HandPhase::Exchange, false},
      {229617, HandPhase::Play, false},    {229617, HandPhase::Ended, false},
      {229618, HandPhase::Exchange, true}, {229618, HandPhase::Doubling, false},
      {229618, HandPhase::Play, true},     {229618, HandPhase::Ended, false},
      // A settlement ends play; nothing else has one.
      {211080, HandPhase::Play, true},     {211080, HandPhase::Ended, false},
      {211080, HandPhase::Doubling, false}, {211080, HandPhase::Exchange, false},
      // Discards, draws, claims, melds, kongs, flowers and declared ready hands only in play.
      {222170, HandPhase::Play, true},     {222170, HandPhase::Ended, false},
      {229160, HandPhase::Exchange, false}, {229160, HandPhase::Play, true},
      {229170, HandPhase::Doubling, false}, {229175, HandPhase::Ended, false},
      {229180, HandPhase::Exchange, false}, {229185, HandPhase::Ended, false},
      {229190, HandPhase::Doubling, false}, {229190, HandPhase::Play, true},
      {229195, HandPhase::Ended, false},   {229197, HandPhase::Exchange, false},
      {229199, HandPhase::Doubling, false}, {229210, HandPhase::Exchange, false},
      {229611, HandPhase::Doubling, false}, {229622, HandPhase::Ended, false},
      {229611, HandPhase::Play, true},
      // What no phase concerns: choices, voices, offers, activities and chat come at any time.
      {229614, HandPhase::Play, true},     {229614, HandPhase::Ended, false},
      {229614, HandPhase::Doubling, false},
      {229616, HandPhase::Play, true},
      {229619, HandPhase::Doubling, true}, {201160, HandPhase::Play, true},
      {211200, HandPhase::Exchange, true}, {401030, HandPhase::Doubling, true},
      {211000, HandPhase::Exchange, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table::WhyDropped({4, c.phase}, {c.id, std::nullopt, false}) == nullptr, c.taken)
        << c.id << " " << table::DescribeHandPhase(c.phase);
  }
  // A chair's exchange result comes once a hand.
  EXPECT_NE(table::WhyDropped({4, HandPhase::Exchange}, {229618, {}, true}), nullptr);
  EXPECT_NE(table::WhyDropped({4, HandPhase::Play}, {229618, {}, true}), nullptr);
}

// The records that name their place: the hand start and the table record move
// the table forward, or draw it again where it stands; never back.
TEST(HandProgress, ARecordThatNamesItsPlaceMovesTheTableForwardOnly) {
  using table::HandPhase;
  struct Case {
    const char* what;
    uint32_t id;
    table::HandPosition at;
    table::HandPosition named;
    bool taken;
  };
  const Case cases[] = {
      {"the table record of the hand before, in play", 211160, {5, HandPhase::Play}, {4, HandPhase::Play}, false},
      {"the table record of the hand before, ended", 211160, {5, HandPhase::Doubling}, {4, HandPhase::Ended}, false},
      {"the start of the hand before", 211040, {5, HandPhase::Play}, {4, HandPhase::Doubling}, false},
      {"the start of the hand ended", 211202, {4, HandPhase::Ended}, {4, HandPhase::Doubling}, false},
      {"the doubling of the hand ended", 211160, {4, HandPhase::Ended}, {4, HandPhase::Doubling}, false},
      {"the doubling of the hand in play", 211160, {4, HandPhase::Play}, {4, HandPhase::Doubling}, false},
      {"the doubling of the hand exchanging", 211160, {4, HandPhase::Exchange}, {4, HandPhase::Doubling}, false},
      {"the hand in play again", 211160, {4, HandPhase::Play}, {4, HandPhase::Play}, true},
      {"the exchange again", 211160, {4, HandPhase::Exchange}, {4, HandPhase::Exchange}, true},
      {"the doubling again", 211160, {4, HandPhase::Doubling}, {4, HandPhase::Doubling}, true},
      {"the end of the hand in play", 211160, {4, HandPhase::Play}, {4, HandPhase::Ended}, false},
      {"the end of the hand doubling", 211160, {4, HandPhase::Doubling}, {4, HandPhase::Ended}, false},
      {"the table between hands again", 211160, {4, HandPhase::Ended}, {4, HandPhase::Ended}, true},
      {"the start again while the players double", 211040, {4, HandPhase::Doubling}, {4, HandPhase::Doubling}, true},
      {"the exchange of the hand doubling", 211160, {4, HandPhase::Doubling}, {4, HandPhase::Exchange}, true},
      {"the table record of the next hand", 211160, {4, HandPhase::Play}, {5, HandPhase::Doubling}, true},
      {"the start of the next hand", 211040, {4, HandPhase::Ended}, {5, HandPhase::Doubling}, true},
      {"the start of the first hand", 211040, {0, HandPhase::Ended}, {1, HandPhase::Doubling}, true},
      {"the first table record, of no hand", 211160, {0, HandPhase::Ended}, {0, HandPhase::Doubling}, true},
      // A later hand opens at its start: no record opened its later phases here.
      {"a later hand in play", 211160, {4, HandPhase::Play}, {5, HandPhase::Play}, false},
      {"a later hand ended", 211160, {4, HandPhase::Ended}, {5, HandPhase::Ended}, false},
      {"a later hand exchanging", 211160, {4, HandPhase::Ended}, {6, HandPhase::Exchange}, false},
      {"a later hand's start, whatever its flags", 211040, {4, HandPhase::Play}, {5, HandPhase::Ended}, true},
      // At a new origin (a match start, another table, a rejoin) any place is taken.
      {"the first hand of a new match", 211040, {0, HandPhase::Ended}, {1, HandPhase::Doubling}, true},
      {"a hand in play at a rejoin", 211160, {0, HandPhase::Ended}, {3, HandPhase::Play}, true},
      {"a hand ended at a rejoin", 211160, {0, HandPhase::Ended}, {3, HandPhase::Ended}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(table::WhyDropped(c.at, {c.id, c.named, false}) == nullptr, c.taken) << c.what;
}

TEST(HandProgress, TheRecordsThatOpenANewOrigin) {
  const std::pair<uint32_t, bool> cases[] = {
      {211199, true},  {211150, true},  {211700, true},  {211028, true},  {211190, false},
      {211201, false}, {211160, false}, {211040, false}, {211080, false}, {211011, false},
  };
  for (auto [id, opens] : cases) EXPECT_EQ(table::OpensNewOrigin(id), opens) << id;
  // Taken in every phase.
  for (table::HandPhase phase : {table::HandPhase::Doubling, table::HandPhase::Exchange, table::HandPhase::Play,
                                 table::HandPhase::Ended}) {
    EXPECT_EQ(table::WhyDropped({7, phase}, {211700, std::nullopt, false}), nullptr);
  }
}

// A settlement or a record of play whose tiles or chair contradict the
// hand's table is of another hand; one that does not is taken in play.
TEST(HandProgress, ARecordThatContradictsTheTableIsOfAnotherHand) {
  using table::HandPhase;
  for (uint32_t id : {211080u, 222170u, 229210u, 229614u, 229160u, 229195u}) {
    EXPECT_NE(table::WhyDropped({4, HandPhase::Play}, {id, std::nullopt, false, true}), nullptr) << id;
    EXPECT_EQ(table::WhyDropped({4, HandPhase::Play}, {id, std::nullopt, false, false}), nullptr) << id;
  }
  // A record that names its place is judged by the place alone.
  EXPECT_EQ(table::WhyDropped({4, HandPhase::Ended}, {211040, table::HandPosition{5, HandPhase::Doubling}, false, true}),
            nullptr);
}

// Each record is one that once put the client out of step: dropped, it
// reaches neither the store nor the view, counts as handled, and the play
// that follows still arrives.
TEST_F(DuoNotifySinkTest, ARecordOutOfTheHandsPhaseLeavesTheTableAsItWas) {
  struct Case {
    const char* what;
    int32_t flags;
    uint32_t id;
    PayloadBuilder record;
  };
  PayloadBuilder deal(448);
  for (size_t word = 0; word < 112; ++word) deal.Word(4 * word, 1);
  PayloadBuilder exchange(30 * 4);
  exchange.Word(0, 0).Word(4, 1).Word(20, 3).Word(40, 4).Word(25 * 4, kPlay);
  const Case cases[] = {
      {"an exchange deal during play", kPlay, 229617, deal},
      {"an exchange deal between hands", 0, 229617, deal},
      {"a player's exchange between hands", 0, 229618, exchange},
      {"a settlement while the players double", kDoubling, 211080, HandResult(2, 2)},
      {"a settlement while the players exchange", kExchange, 211080, HandResult(2, 2)},
      {"a pung's meld before the hand", 0, 229185, PayloadBuilder(64)},
      {"a chow's meld while the players double", kDoubling, 229190, PayloadBuilder(64)},
      {"a discard while the players exchange", kExchange, 222170, Discard(kMinFans, kMinFans, true, true)},
      {"a kong before the hand", 0, 229195, PayloadBuilder(19 * 4)},
  };
  for (const Case& c : cases) {
    store_.SetGameFlags(c.flags);
    shellApp_.SetGameRunning();
    const std::vector<uint8_t> before(store_.GetTableInfo().begin(), store_.GetTableInfo().end());
    EXPECT_TRUE(Dispatch(c.id, c.record.Bytes()).empty()) << c.what;
    EXPECT_TRUE(fits_) << c.what;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), store_.GetTableInfo().begin())) << c.what;
    EXPECT_TRUE(shellApp_.IsGameRunning()) << c.what;
  }
  store_.SetGameFlags(kPlay);
  EXPECT_EQ(Dispatch(222170, Discard(0, 0, false, false).Bytes()), (std::vector<std::string>{"OnTileDiscarded:88"}));
}

// After a settlement, stray records of the hand it ended: a discard, a draw,
// a flower, a declared ready hand, the settlement again and a table record of
// the hand's doubling. Each is dropped: the hand stays ended, the game does
// not run again, nothing reaches the view. The next hand's start is taken,
// and its play arrives; a table record of the hand before is dropped then.
TEST_F(DuoNotifySinkTest, StrayRecordsOfAnEndedHandLeaveItEnded) {
  shellApp_.SetGameRunning();
  Dispatch(211080, HandResult(2, 2).Bytes());
  ASSERT_FALSE(shellApp_.IsGameRunning());
  const std::vector<uint8_t> ended(store_.GetTableInfo().begin(), store_.GetTableInfo().end());
  PayloadBuilder doubling(kTableInfoBytes);
  doubling.Word(0x20, 4).Word(0x38, kDoubling);
  const std::pair<uint32_t, PayloadBuilder> strays[] = {
      {222170, Discard(kMinFans, kMinFans, true, true)},
      {229160, PayloadBuilder(11 * 4).Word(0, 1).Word(4, kTile).Word(12, 0x8).Word(36, kMinFans)},
      {229210, PayloadBuilder(14 * 4).Word(12, 1).Word(16, 137).Word(20, kTile).Word(44, 1).Word(48, kMinFans)},
      {229611, PayloadBuilder(132)},
      {211080, HandResult(2, 2)},
      {211160, doubling},
  };
  for (const auto& [id, record] : strays) {
    EXPECT_TRUE(Dispatch(id, record.Bytes()).empty()) << id;
    EXPECT_TRUE(fits_) << id;
    EXPECT_FALSE(shellApp_.IsGameRunning()) << id;
    EXPECT_TRUE(std::equal(ended.begin(), ended.end(), store_.GetTableInfo().begin())) << id;
  }
  PayloadBuilder start(kHandStartBytes);
  start.Word(0x20, 5).Word(0x38, kDoubling);
  EXPECT_EQ(Dispatch(211040, start.Bytes()), (std::vector<std::string>{"ShowRoundHeader"}));
  EXPECT_EQ(store_.GetHandNumber(), 5);
  store_.SetGameFlags(kPlay);
  PayloadBuilder earlier(kTableInfoBytes);
  earlier.Word(0x20, 4).Word(0x38, kPlay);
  EXPECT_TRUE(Dispatch(211160, earlier.Bytes()).empty());
  EXPECT_EQ(store_.GetHandNumber(), 5);
  EXPECT_EQ(Dispatch(222170, Discard(0, 0, false, false).Bytes()), (std::vector<std::string>{"OnTileDiscarded:88"}));
}

// The two exchange results in either order: the one that opens play first
// and the other after it, or the other way round. Both reach the store and
// the view, and the phase moves forward only.
TEST_F(DuoNotifySinkTest, TheExchangeResultsComeInEitherOrder) {
  PayloadBuilder opens(30 * 4);
  opens.Word(0, 0).Word(16 * 4, 1).Word(17 * 4, 140).Word(25 * 4, 0x101);
  PayloadBuilder waits(30 * 4);
  waits.Word(0, 1).Word(16 * 4, 1).Word(17 * 4, 141).Word(25 * 4, kExchange);
  for (bool opensFirst : {true, false}) {
    PayloadBuilder table(kTableInfoBytes);
    table.Word(0x186C, kMinFans).Word(0x20, opensFirst ? 5 : 6).Word(0x38, kExchange);
    ASSERT_TRUE(store_.StoreTableInfo(table.Bytes()));
    for (const PayloadBuilder* record : opensFirst ? std::vector{&opens, &waits} : std::vector{&waits, &opens}) {
      const int32_t chair = record == &opens ? 0 : 1;
      EXPECT_EQ(Dispatch(229618, record->Bytes()),
                (std::vector<std::string>{Line("OnTilesExchanged:120:1", chair == 0 ? 140 : 141)}))
          << opensFirst;
    }
    EXPECT_EQ(store_.GetGameFlags(), 0x101) << opensFirst;
    int32_t flowers[8] = {};
    EXPECT_EQ(store_.GetFlowers(0, flowers), 1);
    EXPECT_EQ(store_.GetFlowers(1, flowers), 1);
    EXPECT_EQ(flowers[0], 141);
  }
}

// A flower record of a flower a chair laid out already, or of an own flower
// the own request did not lay out: nothing reaches the view and no win is
// offered on it. The own request's flower, and a new flower of the
// opponent, are taken.
TEST_F(DuoNotifySinkTest, AFlowerNoChairCanLayOutOffersNoWin) {
  const auto flower = [](int32_t chair, int32_t tile) {
    return PayloadBuilder(14 * 4).Word(12, W(chair)).Word(16, W(tile)).Word(20, kTile).Word(44, 1).Word(48, kMinFans);
  };
  ASSERT_TRUE(store_.AddFlower(1, 136));
  ASSERT_TRUE(store_.AddFlower(0, 137));
  EXPECT_TRUE(Dispatch(229210, flower(1, 136).Bytes()).empty());
  EXPECT_TRUE(Dispatch(229210, flower(1, 137).Bytes()).empty());
  EXPECT_TRUE(Dispatch(229210, flower(0, 136).Bytes()).empty());
  EXPECT_TRUE(Dispatch(229210, flower(0, 138).Bytes()).empty());
  const std::vector<std::string> ownOffer = {Line("ShowWinningTiles", 1, kTileShape), "ShowWinHint:1",
                                             Line("SetWinHintValues", kMinFans, 0)};
  EXPECT_EQ(Dispatch(229210, flower(0, 137).Bytes()), ownOffer);
  EXPECT_EQ(Dispatch(229210, flower(1, 138).Bytes()), (std::vector<std::string>{"OnFlower:56", "ShowOpponentCanWin:0"}));
}

TEST_F(DuoNotifySinkTest, ARefusedExitRequestClearsTheApplicationsRequestTime) {
  shellApp_.NoteExitRequestSent(555);
  PayloadBuilder answer(24);
  answer.Word(0, 22).Word(16, 11).Word(20, 1);
  Dispatch(201213, answer.Bytes());
  EXPECT_EQ(shellApp_.LastExitRequestTime(), 555u);  // agreed: the request stands
  Dispatch(201213, answer.Word(20, 0).Bytes());
  EXPECT_EQ(shellApp_.LastExitRequestTime(), 0u);
}

// 225805: the recharge page's base address, a text up to its NUL inside the
// record; only an http or https address of at most 1023 bytes replaces the one kept.
TEST(RechargeAddress, TheServersAddressIsKeptWhenItIsAWebAddress) {
  shell::CDuoApp app;
  table::CDuoNotifySink sink(app);
  const auto push = [&sink](const std::string& bytes) {
    return sink.Dispatch(225805, reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
  };
  const std::string kept = "https://pay.example.com/recharge";
  const std::pair<std::string, std::string> cases[] = {
      {std::string("https://pay.example.com/recharge\0junk", 37), kept},
      {"http://other.example.com/p", "http://other.example.com/p"},
      {"https://pay.example.com/recharge", kept},
      {"file:///etc/passwd", kept},
      {"javascript:alert(1)", kept},
      {"http://a.com/" + std::string(1011, 'x'), kept},
      {"no terminator, not an address", kept},
      {"", kept},
  };
  EXPECT_TRUE(app.GetRechargeUrl().empty());
  for (const auto& [record, expected] : cases) {
    EXPECT_TRUE(push(record));
    EXPECT_EQ(app.GetRechargeUrl(), expected) << record.substr(0, 40);
  }
  EXPECT_TRUE(sink.Dispatch(225805, nullptr, 0));
  EXPECT_EQ(app.GetRechargeUrl(), kept);
  const std::string longest = "http://a.com/" + std::string(1010, 'x');
  EXPECT_TRUE(push(longest));
  EXPECT_EQ(app.GetRechargeUrl(), longest);
}

// A settlement that shows a tile lying elsewhere on this hand's table (the
// last hand's, again), a ready voice of a chair that declared nothing, a
// discard or flower of a tile lying elsewhere, and a win on the other chair's
// discard of a tile it did not throw are dropped in play; the real
// settlement that follows ends the hand.
TEST_F(DuoNotifySinkTest, RecordsOfAnotherHandAreDroppedInPlayAndTheRealSettlementIsTaken) {
  shellApp_.SetGameRunning();
  // Chair 0 shows tile 40, chair 1 tile 41; the winning tile is none of them.
  PayloadBuilder settlement = HandResult(2, 2);
  settlement.Word(0x21C, W(-1)).Word(0x2B8, 40).Word(0x2BC, W(-1)).Word(0x2B8 + 128, 41).Word(0x2BC + 128, W(-1));
  app_.duoView.tilesAway = {41};
  app_.duoView.undeclaredChair = 1;
  const std::pair<uint32_t, std::vector<uint8_t>> strays[] = {
      {211080, settlement.Bytes()},
      {229614, PayloadBuilder(4).Word(0, 1).Bytes()},
      {222170, Discard(0, 0, false, false).Word(104, 41).Bytes()},
      {229210, PayloadBuilder(14 * 4).Word(12, 1).Word(16, 137).Word(20, 41).Bytes()},
  };
  for (const auto& [id, record] : strays) {
    EXPECT_TRUE(Dispatch(id, record).empty()) << id;
    EXPECT_TRUE(fits_) << id;
    EXPECT_EQ(store_.GetHandPosition(), (table::HandPosition{4, table::HandPhase::Play})) << id;
    EXPECT_TRUE(shellApp_.IsGameRunning()) << id;
  }
  EXPECT_EQ(Dispatch(229614, PayloadBuilder(4).Word(0, 0).Bytes()), (std::vector<std::string>{"OnTingVoice:0"}));
  app_.duoView.tilesAway.clear();
  // A win on the other chair's discard of a tile its row does not show.
  PayloadBuilder onDiscard = settlement;
  onDiscard.Word(0x214, 1).Word(0x218, 0).Word(0x21C, 42);
  app_.duoView.tileNowhere = 42;
  EXPECT_TRUE(Dispatch(211080, onDiscard.Bytes()).empty());
  EXPECT_EQ(store_.GetHandPosition(), (table::HandPosition{4, table::HandPhase::Play}));
  app_.duoView.tileNowhere = -1;
  EXPECT_EQ(Dispatch(211080, settlement.Bytes()), (std::vector<std::string>{"OnRoundEnd:1580"}));
  EXPECT_EQ(store_.GetHandPosition(), (table::HandPosition{4, table::HandPhase::Ended}));
  EXPECT_FALSE(shellApp_.IsGameRunning());
}

// A match start, a move to another table and a table assignment make the
// next named place the table's, whichever hand it names; without one, the
// first hand after the seventh is an earlier hand's.
TEST_F(DuoNotifySinkTest, ANewMatchOrTableCountsItsHandsFromTheFirst) {
  PayloadBuilder ended(kTableInfoBytes);
  ended.Word(0x20, 7).Word(0x38, 0);
  PayloadBuilder start(kHandStartBytes);
  start.Word(0x20, 1).Word(0x38, kDoubling);
  PayloadBuilder moved(68 + 136);
  moved.Word(8, 13).Word(12, 0).Word(16, 1).Word(68 + 16, 0);
  PayloadBuilder assigned(64);
  const std::pair<uint32_t, PayloadBuilder> origins[] = {
      {211199, PayloadBuilder(0)}, {211700, moved}, {211028, assigned}};
  for (const auto& [id, origin] : origins) {
    ASSERT_TRUE(store_.StoreTableInfo(ended.Bytes()));
    EXPECT_TRUE(Dispatch(211040, start.Bytes()).empty()) << id;
    EXPECT_EQ(store_.GetHandNumber(), 7) << id;
    Dispatch(id, origin.Bytes());
    EXPECT_EQ(store_.GetHandPosition(), table::HandPosition{}) << id;
    EXPECT_EQ(Dispatch(211040, start.Bytes()), (std::vector<std::string>{"ShowRoundHeader"})) << id;
    EXPECT_EQ(store_.GetHandPosition(), (table::HandPosition{1, table::HandPhase::Doubling})) << id;
  }
}

}  // namespace
}  // namespace tabletest
