// The two-player view's round on a headless engine: the round start (chat
// line, reset, fifteen-second clock), the clock's places in each phase, the
// dice and the deal, the round end (hands laid open, voices, start button,
// seat records, timers), the settlement panel's buttons, the idle reset and
// the caishen effect. Expected values are worked out by hand from the
// table's rules.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "platform/LittleEndian.h"
#include "shell/app/AppPrompts.h"
#include "shell/frame/GameView.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/boards/CGameResultPanel.h"
#include "table/sprites/CMahjongDigits.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"
#include "tests/table/DuoRecording.h"
#include "tests/table/SkinnedTable.h"
#include "tests/table/StandInPanels.h"

namespace tabletest {
namespace {

using table::CMahjongTileSprite;
using testsupport::StripImage;
using Strings = std::vector<std::string>;

// RoundView counts this event and keeps it from the base view, so the seconds on a shown clock
// don't move in the fixture's tests. That is why GetClock can be compared with the full starting
// time.
constexpr uint32_t kClockTick = 80000107;
constexpr uint32_t kDealSeatShown = 80001109;

// The sizes are chosen so that a test can tell from a width which picture is in use: "dice3_00" is
// 23 wide and "dice4_01" 24, and the four caishen pictures are 80, 102, 136 and 160. Two pictures
// that a test must tell apart need different widths.
constexpr SkinSize kRoundFlowSkin[] = {
    {"btn_StartGame", 100, 40}, {"bit_slogan", 200, 30},    {"clock_hand_big", 64, 64}, {"clock_hand_Start", 50, 50},
    {"dice1_00", 20, 20},       {"dice3_00", 23, 23},       {"dice4_01", 24, 24},       {"dice2_00", 22, 22},
    {"dice6_01", 26, 26},       {"800_caishen", 80, 40},    {"1024_caishen", 102, 40},  {"1366_caishen", 136, 40},
    {"1600_caishen", 160, 40},
};

// The view with what it plays, says and counts written down.
struct RoundView : table::CDuoTableView {
  using CDuoTableView::CDuoTableView;
  // Clock ticks stop here. The deal's events are written down and then passed on, because the base
  // view still has to run the deal itself.
  int32_t HandleEvent(EngineEvent* ev) override {
    if (ev->eventId == kClockTick) {
      ++ticks;
      return 1;
    }
    if (ev->eventId == kDealSeatShown) dealt.push_back(int(ev->param1));
    return CDuoTableView::HandleEvent(ev);
  }
  using CDuoTableView::HandleEvent;
  void PlayTableSound(const char* name) override { sounds.push_back(name); }
  // Kept as "seat:name" with the seat on the table, not the chair in the record: chair 0's
  // self-drawn win gives "3:zimo", since the own chair sits at seat 3.
  void PlayVoice(int seat, const char* name) override { voices.push_back(std::to_string(seat) + ":" + name); }
  // Counts without calling the base method, so whatever the view would do after the deal's end
  // doesn't run in these tests.
  void OnExchangeDealShown() override { ++dealEnds; }
  int ticks = 0;
  int dealEnds = 0;
  std::vector<int> dealt;
  Strings sounds;
  Strings voices;
};

class RoundFlow : public testing::Test {
 protected:
  // The pictures and a first table record are in place before the view joins the engine, so
  // whatever it looks up while joining is already there.
  void SetUp() override {
    for (const SkinSize& size : kRoundFlowSkin) {
      images_.push_back(std::make_unique<StripImage>(size.w, size.h, std::vector<uint32_t>{0xFF808080}));
      engine_.paint->AddImageCopy(&images_.back()->placement, size.name);
    }
    // The flag lives outside the fixture and a round end can set it to 1, so it is cleared here to
    // keep one test's round end out of the next.
    shell::SubsidyAutoFlag() = 0;
    Record(PayloadBuilder(kTableInfoBytes).Word(0x38, 0x2001));
    engine_.objects->AddObject(view_, engine_.root);
    // Left, top, right, bottom: 1000 by 700 with its centre at (510, 370), the point from which
    // the clock's expected places are worked out.
    const EngineRect area{10, 20, 1010, 720};
    view_->SetAreaRect(&area);
  }

  // A failed ASSERT leaves only this helper; the calling test goes on with the record it had
  // before.
  void Record(const PayloadBuilder& record) { ASSERT_TRUE(store_.StoreTableInfo(record.Bytes())); }

  // A hand of `count` tiles from place 1 of the seat's row, a drawn tile at place 0 unless -1.
  void Deal(int seat, int count, int32_t drawn = -1) {
    // Deal(OWN, 13, 30) fills places 0 to 13, fourteen sprites; Deal(TOP, 13) leaves place 0 empty
    // and fills 1 to 13. Setting the row kind takes a sprite out of the free ones before the next
    // is looked for.
    for (int place = drawn >= 0 ? 0 : 1; place <= count; ++place) {
      CMahjongTileSprite* sprite = view_->FindFreeTileSprite();
      ASSERT_NE(sprite, nullptr);
      sprite->m_nRowKind = table::ROW_HAND;
      sprite->m_nSeat = seat;
      sprite->m_bPlaced = sprite->m_bMovable = 1;
      sprite->m_nTileId = place == 0 ? drawn : 200;
      sprite->m_nIndex = place;
      view_->m_apHandTiles[size_t(seat)][size_t(place)] = sprite;
    }
  }

  // A sprite counts as free by its row kind alone, whether or not a row still points to it. The
  // whole pool is 168.
  int FreeSprites() const {
    int free = 0;
    for (const CMahjongTileSprite* sprite : view_->m_apTileSprites) free += sprite->m_nRowKind == table::ROW_FREE;
    return free;
  }

  Strings ChatLines() const { return services_.log.After("AddChatLine:"); }

  // Members are built in this order and destroyed in reverse, and the later ones need the earlier:
  // the store takes the app, the services take the store, and the view takes all three. Keep the
  // order when adding a member.
  InstalledPanels panels_;
  HeadlessEngine engine_{1024, 768};
  TableApp app_;
  table::CDuoGameData store_{app_};
  DuoRecordingApp services_{store_};
  std::vector<std::unique_ptr<StripImage>> images_;
  // The fixture never deletes the view; SetUp hands it to the engine's object list.
  RoundView* view_ = new RoundView(table::DuoTableLinks{&app_, &services_, nullptr, &store_});
};


// --- the round start

TEST_F(RoundFlow, TheRoundStartClearsTheLastHandAndRunsTheFifteenSecondClock) {
  struct Case {
    const char* name;
    int32_t silverGame;
    bool replay, matchMode;
    int32_t eliminationRound;
    Strings lines;
  };
  // Every case plays hand 3 with 500 as silver base and 40 as score base, and word 0x54 picks
  // which is printed. A knock-out line replaces the ordinary one only when match mode is on and
  // the round is not 0; numerals reach twenty, and 21 falls back to "N".
  const Case cases[] = {
      {"silver room", 1, false, false, 0, {"\r\n<size=12>【第3局】基础银：<c=255>500<>两\r\n"}},
      {"score room", 0, false, false, 0, {"\r\n<size=12>【第3局】基础分：<c=255>40<>分\r\n"}},
      {"a replay has no header", 1, true, false, 0, {}},
      {"knock-out round 3", 1, false, true, 3, {" <c=255><size=16>淘汰赛第三轮\r\n"}},
      {"knock-out round 20", 0, false, true, 20, {" <c=255><size=16>淘汰赛第二十轮\r\n"}},
      {"knock-out round 21 has no numeral", 1, false, true, 21, {" <c=255><size=16>淘汰赛第N轮\r\n"}},
      {"a match room before its knock-out", 1, false, true, 0, {"\r\n<size=12>【第3局】基础银：<c=255>500<>两\r\n"}},
      {"a knock-out word outside a match room", 0, false, false, 3, {"\r\n<size=12>【第3局】基础分：<c=255>40<>分\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log gathers calls over the whole test, so without this a case would also see the chat
    // lines of the cases before it.
    services_.log.calls.clear();
    app_.SetReplayMode(c.replay);
    app_.SetMatchMode(c.matchMode);
    app_.MatchTable().eliminationRound = c.eliminationRound;
    Record(PayloadBuilder(kTableInfoBytes).Word(0x20, 3).Word(0x24, 500).Word(0x28, 40).Word(0x54, W(c.silverGame))
               .Word(0x38, 0x2001));
    // The last hand is still on the table, with its round state.
    Deal(OWN, 13, 30);
    // The two hands now hold 14 + 13 = 27 sprites. If the round start built its wall without
    // freeing them, 168 - 72 - 27 = 69 would be free instead of 96.
    Deal(TOP, 13);
    view_->m_pBtnStart->Show();
    // Each field gets a value other than its reset value, so the zeros checked below can only come
    // from the round start.
    view_->m_bTingDeclared = {1, 1};
    view_->m_bExchanged = {1, 0};
    view_->m_abDoubleChosen = {0, 1};
    view_->m_nActionOptionCount = 4;
    view_->m_anExchangeFee = {2940, 3600};
    view_->m_bExchangeSorting = 1;
    view_->ticks = 0;

    view_->ShowRoundHeader();

    EXPECT_EQ(ChatLines(), c.lines);
    EXPECT_FALSE(Shown(view_->m_pBtnStart));
    // Only the new wall holds sprites: 72 tiles.
    EXPECT_EQ(FreeSprites(), 168 - 72);
    EXPECT_EQ(view_->m_apHandTiles[OWN][0], nullptr);
    EXPECT_EQ(view_->m_bTingDeclared, (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(view_->m_bExchanged, (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(view_->m_abDoubleChosen, (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(view_->m_nActionOptionCount, 0);
    EXPECT_EQ(view_->m_anExchangeFee, (std::array<int64_t, 2>{0, 0}));
    EXPECT_EQ(view_->m_bExchangeSorting, 0);
    EXPECT_EQ(view_->m_nHandState, 1);
    // The start picture, not the hand, with 15 seconds; one tick a second.
    EXPECT_EQ(view_->GetClock(), 15);
    EXPECT_TRUE(Shown(view_->m_pClockHandStart));
    EXPECT_FALSE(Shown(view_->m_pClockHand));
    EXPECT_TRUE(Shown(view_->m_pClockDigits));
    // 2500 ms give ticks at 1000 and 2000 ms; the third would fall at 3000. From the second case
    // on, the clock of the case before is still running, so a start that left the old timer alive
    // would count more than 2.
    for (int i = 0; i < 25; ++i) engine_.Tick(100);
    EXPECT_EQ(view_->ticks, 2);
  }
  app_.SetReplayMode(false);
  app_.SetMatchMode(false);
}

TEST_F(RoundFlow, TheClockStandsOnTheMiddleOfThePictureInUse) {
  // Area {10, 20, 1010, 720}: centre (510, 370); clock hand 64 wide, start picture 50 wide.
  struct Case {
    const char* name;
    int32_t flags;
    double startX, digitsX;
  };
  // The exchange centres the 50-wide start picture, 510 - 25 = 485, while doubling puts its left
  // edge on the centre, 510. The digits begin one pixel left of the picture in use (484 and 477)
  // but two left of it in doubling (508).
  const Case cases[] = {
      {"doubling", 0x2001, 510, 508},
      {"exchange", 0x4001, 485, 484},
      // The exchange's records keep the doubling bit; the information board stands right of the middle.
      {"both: the exchange's places", 0x6001, 485, 484},
      {"play: the start picture stays", 0x101, -7, 477},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Record(PayloadBuilder(kTableInfoBytes).Word(0x38, W(c.flags)));
    // A position that no layout gives. If PlaceClock leaves the start picture alone, -7 is still
    // there afterwards, which is what the play case expects.
    view_->m_pClockHandStart->SetPosition(-7, -7);
    view_->PlaceClock();
    // The 64-wide hand is centred across, 510 - 32 = 478. Its top is 35 above the centre, 370 - 35
    // = 335, in every phase, and the start picture shares that height.
    EXPECT_EQ(view_->m_pClockHand->GetX(), 478);
    EXPECT_EQ(view_->m_pClockHand->GetY(), 335);
    EXPECT_EQ(view_->m_pClockHandStart->GetX(), c.startX);
    EXPECT_EQ(view_->m_pClockHandStart->GetY(), c.startX == -7 ? -7 : 335);
    EXPECT_EQ(view_->m_pClockDigits->GetX(), c.digitsX);
    EXPECT_EQ(view_->m_pClockDigits->GetY(), 336);
  }
}

// --- the dice and the deal

TEST_F(RoundFlow, TheDiceComeFromTheRecordAndTheDealFollowsThem) {
  struct Case {
    const char* name;
    // Stored in the four words from 0x5C on. Zeros in the last two mean there is no second throw,
    // and the deal then starts about a second earlier.
    int32_t dice[4];
    int firstPairMs;  // when the deal's first seat shows
    int diceSounds;
  };
  const Case cases[] = {
      {"one pair", {3, 4, 0, 0}, 1000, 1},
      {"two pairs", {3, 4, 2, 6}, 2000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PayloadBuilder record(kTableInfoBytes);
    record.Word(0x38, 0x4001).Word(0x2C, 0);
    for (int i = 0; i < 4; ++i) record.Word(0x5C + 4 * size_t(i), W(c.dice[i]));
    Record(record);
    view_->sounds.clear();
    view_->dealt.clear();
    view_->dealEnds = 0;
    view_->ShowDiceThrow();
    engine_.Tick(50);
    // The first die shows its value's picture ("dice3_00" is 23 wide), the second the light one.
    EXPECT_EQ(view_->m_apDice[0]->GetWidth(), 23);
    EXPECT_EQ(view_->m_apDice[1]->GetWidth(), 24);
    EXPECT_TRUE(Shown(view_->m_apDice[0]));
    // The second pair stays hidden while the first is shown, even when the record holds both.
    EXPECT_EQ(Shown(view_->m_apDice[2]), false);
    int elapsed = 50;
    // Runs in 10 ms steps up to the first dealt seat, so elapsed measures the length of the throw.
    // The 5000 ms limit ends the loop when no deal comes.
    while (view_->dealt.empty() && elapsed < 5000) {
      engine_.Tick(10);
      elapsed += 10;
      // The first pair is due to end at 1000 ms; 200 ms more leaves room for stages that begin a
      // tick late. Starting from 50 in steps of 10, elapsed hits 1200 exactly.
      if (c.dice[2] > 0 && elapsed == 1200) {
        EXPECT_FALSE(Shown(view_->m_apDice[0]));
        EXPECT_TRUE(Shown(view_->m_apDice[2]));
        EXPECT_EQ(view_->m_apDice[2]->GetWidth(), 22);
      }
    }
    // Each stage of the throw begins on the engine tick after the one before ended.
    EXPECT_GE(elapsed, c.firstPairMs);
    EXPECT_LE(elapsed, c.firstPairMs + 150);
    EXPECT_FALSE(Shown(view_->m_apDice[0]));
    EXPECT_FALSE(Shown(view_->m_apDice[2]));
    // Two seats 500 ms apart, then the deal's end once.
    for (int i = 0; i < 120; ++i) engine_.Tick(10);
    // The loop stopped at the first seat. The 1200 ms since then cover the second seat, due after
    // 500, and the end of the deal, and would also show a seat dealt twice.
    EXPECT_EQ(view_->dealt.size(), 2u);
    EXPECT_EQ(view_->dealEnds, 1);
    EXPECT_EQ(std::count(view_->sounds.begin(), view_->sounds.end(), "SndDice"), c.diceSounds);
  }
}

// --- the round end

// A hand result: word 0 the flags, the winners' words, the throwing and
// winning chairs, the winning tile and the silent-end word; the shown hands
// at 0x2B8 (128 bytes a chair).
std::vector<uint8_t> HandResult(int32_t winner, int32_t thrower, int32_t tile, bool tileInList, int32_t silent = 0) {
  PayloadBuilder result(kHandResultBytes);
  result.Word(0, tileInList ? 0x2000000 : 0);
  // Without the check, a winner of -1 would write to 0x200, the word before the winners' words.
  if (winner >= 0) result.Word(0x204 + 4 * size_t(winner), 1);
  result.Word(0x214, W(thrower)).Word(0x218, W(winner)).Word(0x21C, W(tile)).Word(0x22C, W(silent));
  for (int chair = 0; chair < 2; ++chair) {
    const size_t list = 0x2B8 + 128 * size_t(chair);
    // The winner's list has 14 entries when it includes the winning tile, which then comes first:
    // with tile 44 it reads 44, 1, 2, up to 13. The other list is 0 to 12. Unused entries are -1.
    int count = 13 + (chair == winner && tileInList ? 1 : 0);
    for (int i = 0; i < 32; ++i) result.Word(list + 4 * size_t(i), W(i < count ? (i == 0 && count == 14 ? tile : i) : -1));
  }
  return result.Bytes();
}

TEST_F(RoundFlow, TheRoundEndLaysTheHandsOpenAndSaysWhoWon) {
  struct Case {
    const char* name;
    int32_t winner, thrower;
    bool lookerOn, matchMode;
    int32_t winnerStatus;
    Strings voices;
    bool startButton;
    int32_t statusAfter;
  };
  // A thrower of -1 beside a winner means a self-drawn win, voiced "zimo"; a discard win is "hu1".
  // A win takes the winner's status from 4 to 0 and leaves the other seat's alone, but a match
  // room changes neither. In an ordinary room the button stays hidden when the winner had status
  // 4.
  const Case cases[] = {
      {"own self-drawn win", 0, -1, false, false, 0, {"3:zimo"}, true, 0},
      {"opponent wins on a discard", 1, 0, false, false, 0, {"1:hu1"}, true, 0},
      {"the winner's level-up shows the button itself", 0, -1, false, false, 4, {"3:zimo"}, false, 0},
      {"a looker-on starts nothing", 1, -1, true, false, 4, {"1:zimo"}, false, 0},
      {"a match room starts by itself", 0, 1, false, true, 4, {"3:hu1"}, false, 4},
      // No winner: the button as the panel's close shows it, and no seat record changes.
      {"drawn hand", -1, -1, false, false, 4, {}, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services_.lookerOn = c.lookerOn;
    app_.SetMatchMode(c.matchMode);
    for (int chair = 0; chair < 2; ++chair) app_.Seat(chair).status = c.winnerStatus;
    view_->FreeAllTileSprites();
    // The own hand holds 44 beforehand only for a self-drawn win. In the match-room case place 0
    // starts empty, and the round end itself must put the claimed tile there.
    Deal(OWN, 13, c.winner == 0 && c.thrower == -1 ? 44 : -1);
    // The opponent's extra tile starts as 200, with no known face, so finding 44 at place 0 later
    // shows that the round end wrote it.
    Deal(TOP, 13, c.winner == 1 ? 200 : -1);
    view_->m_pBtnStart->Hide();
    view_->voices.clear();
    view_->sounds.clear();
    // Shown first so that the check for a hidden clock below proves something.
    view_->ShowClock();
    ASSERT_TRUE(store_.StoreHandResult(HandResult(c.winner, c.thrower, 44, c.winner >= 0)));

    view_->OnRoundEnd(store_.GetHandResult());

    EXPECT_EQ(view_->voices, c.voices);
    EXPECT_EQ(view_->sounds, Strings{"SndTanPai"});
    EXPECT_EQ(Shown(view_->m_pBtnStart), c.startButton);
    if (c.winner >= 0) {
      EXPECT_EQ(app_.Seat(c.winner).status, c.statusAfter);
      EXPECT_EQ(app_.Seat(1 - c.winner).status, c.winnerStatus);
    } else {
      EXPECT_EQ(app_.Seat(0).status, 4);
      EXPECT_EQ(app_.Seat(1).status, 4);
    }
    EXPECT_FALSE(Shown(view_->m_pClockHand));
    EXPECT_EQ(view_->m_nHandState, 0);
    // Both hands lie open; the winner's tile lies at place 0 beside its thirteen.
    for (int seat : {OWN, TOP}) {
      for (int place = 1; place <= 13; ++place) {
        const CMahjongTileSprite* sprite = view_->m_apHandTiles[size_t(seat)][size_t(place)];
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->m_nRowKind, table::ROW_SHOWN);
        EXPECT_EQ(sprite->m_bFaceUp, 1);
        EXPECT_NE(sprite->m_nTileId, 44) << "the winning tile stays out of the hand";
      }
    }
    // With no winner this gives TOP, which goes unused because the check below skips drawn hands.
    const int winnerSeat = c.winner == 0 ? OWN : TOP;
    if (c.winner >= 0) {
      ASSERT_NE(view_->m_apHandTiles[size_t(winnerSeat)][0], nullptr);
      EXPECT_EQ(view_->m_apHandTiles[size_t(winnerSeat)][0]->m_nTileId, 44);
    }
  }
  services_.lookerOn = false;
  app_.SetMatchMode(false);
}

TEST_F(RoundFlow, ASilentEndPlaysNoShowHandsSound) {
  // The last argument sets the silent-end word. Otherwise this is a drawn hand, which in the test
  // above does play the sound.
  ASSERT_TRUE(store_.StoreHandResult(HandResult(-1, -1, 0, false, 1)));
  view_->OnRoundEnd(store_.GetHandResult());
  EXPECT_TRUE(view_->sounds.empty());
}

// The side panel's advert page, written down.
struct RecordedAdvertBar : CEngineObject, shell::AdvertBarView {
  void LoadAdvertPage() override {}
  bool IsAdvertShown() override { return true; }
  void HideBrowser() override {}
  void ShowBrowser() override {}
  void ClickPageElement(const std::string& text) override { clicks.push_back(text); }
  Strings clicks;
};

TEST_F(RoundFlow, TheAdvertPageRefreshesItsRankingAtEachHandsStartAndEndOnceTheServerNamedIt) {
  auto* advert = new RecordedAdvertBar;
  // Nothing here gives the view a pointer to this object, so it carries its name before it joins
  // the object list.
  advert->SetName("AdvertBar");
  engine_.objects->AddObject(advert, engine_.root);
  ASSERT_TRUE(store_.StoreHandResult(HandResult(-1, -1, 0, false)));
  // The game server has named no page of its own: the advert page has no ranking.
  view_->ShowRoundHeader();
  view_->OnRoundEnd(store_.GetHandResult());
  EXPECT_EQ(advert->clicks, Strings{});
  // With a page text set, the same two calls that clicked nothing above now click once each, at
  // the start and at the end.
  app_.SetNoticeText("http://127.0.0.1/rank");
  view_->ShowRoundHeader();
  EXPECT_EQ(advert->clicks, Strings{"刷新排名"});
  view_->OnRoundEnd(store_.GetHandResult());
  EXPECT_EQ(advert->clicks, (Strings{"刷新排名", "刷新排名"}));
}

TEST_F(RoundFlow, TheRoundEndRestartsARunningLotteryTimerAndOffersTheSubsidy) {
  Record(PayloadBuilder(kTableInfoBytes).Word(0x1864, 1).Word(0x1868, 2));
  ASSERT_TRUE(store_.StoreHandResult(HandResult(-1, -1, 0, false)));
  // Brings the view to a known state with no timer, whatever joining the engine may have started.
  view_->CancelTask(view_->m_hLotteryTimer);
  view_->m_hLotteryTimer = 0;
  view_->OnRoundEnd(store_.GetHandResult());
  EXPECT_EQ(view_->m_hLotteryTimer, 0u);  // none was running: none starts
  EXPECT_EQ(shell::SubsidyAutoFlag().load(), 1);
  // Any handle other than 0 counts as a running timer. This one is made up, so a different
  // non-zero value afterwards shows that a new timer was started.
  view_->m_hLotteryTimer = 12345;
  view_->OnRoundEnd(store_.GetHandResult());
  EXPECT_NE(view_->m_hLotteryTimer, 0u);
  EXPECT_NE(view_->m_hLotteryTimer, 12345u);
  // The timer from the call before is still running, so this also checks that the option clears it
  // and not merely that none starts.
  services_.roomOptions = 0x2;  // these rooms draw no lottery between hands
  view_->OnRoundEnd(store_.GetHandResult());
  EXPECT_EQ(view_->m_hLotteryTimer, 0u);
  shell::SubsidyAutoFlag() = 0;
}

// --- between hands

TEST_F(RoundFlow, ClosingTheSettlementShowsTheStartButtonOnlyBetweenHands) {
  struct Case {
    const char* name;
    bool running, lookerOn, matchMode;
    bool startButton;
  };
  // Each later case changes one condition of the first, so each is shown to hold the button back
  // by itself.
  const Case cases[] = {
      {"between hands", false, false, false, true},
      {"a hand runs", true, false, false, false},
      {"looker-on", false, true, false, false},
      {"match room", false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    services_.gameRunning = c.running;
    services_.lookerOn = c.lookerOn;
    app_.SetMatchMode(c.matchMode);
    // The button starts hidden and the panel shown, the opposite of the first case's result, so
    // nothing carries over from the case before.
    view_->m_pBtnStart->Hide();
    view_->m_pResultPanel->Show();
    view_->CloseResultPanel();
    EXPECT_FALSE(Shown(view_->m_pResultPanel));
    EXPECT_EQ(Shown(view_->m_pBtnStart), c.startButton);
  }
  services_.gameRunning = false;
  services_.lookerOn = false;
  app_.SetMatchMode(false);
}

TEST_F(RoundFlow, TheTableStateShowsNoStartButtonDuringAHand) {
  for (const int32_t flags : {0x101, 0}) {
    SCOPED_TRACE(flags);
    Record(PayloadBuilder(kTableInfoBytes).Word(0x38, W(flags)));
    view_->m_pBtnStart->Hide();
    view_->ShowTableState();
    EXPECT_EQ(Shown(view_->m_pBtnStart), flags == 0);
  }
}

TEST_F(RoundFlow, TheIdleResetLeavesAHandInPlayAlone) {
  Record(PayloadBuilder(kTableInfoBytes).Word(0x38, 0x101).Word(0x20, 7));
  view_->ResetIdleTable();
  EXPECT_EQ(store_.GetHandNumber(), 7);
  // Same hand number but no phase flags, so no hand is in play and the reset goes through. All 168
  // sprites come back free: unlike the round start, it leaves no wall standing.
  Record(PayloadBuilder(kTableInfoBytes).Word(0x20, 7));
  Deal(OWN, 13);
  view_->ResetIdleTable();  // outside match mode there is no queue to let through
  EXPECT_EQ(store_.GetHandNumber(), 0);
  EXPECT_EQ(FreeSprites(), 168);
}

// --- the caishen effect

TEST(RoundEffects, TheCaishenPictureFollowsTheScreen) {
  struct Case {
    int screenW, screenH;
    EngineRect area;
    int width;
    double lift;
  };
  // The picture is the one named for the largest width that fits the screen: 1280 takes the 1024
  // picture, 1920 the 1600 one. A table area under 800 wide takes the 800 picture on any of these
  // screens, as in the first case. That picture is lifted 12 pixels above the tile, the others 10.
  const Case cases[] = {
      {1366, 768, {0, 0, 700, 700}, 80, 12},  // "MainGame" narrower than 800
      {1366, 768, {0, 0, 1300, 740}, 136, 10},
      {1280, 1024, {0, 0, 1200, 1000}, 102, 10},
      {1920, 1080, {0, 0, 1800, 1000}, 160, 10},
      {800, 600, {0, 0, 800, 600}, 80, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screenW);
    // The screen size is fixed when the engine is built, so each case needs its own engine,
    // pictures and view instead of the fixture's.
    HeadlessEngine engine(c.screenW, c.screenH);
    std::vector<std::unique_ptr<StripImage>> images;
    for (const SkinSize& size : kRoundFlowSkin) {
      images.push_back(std::make_unique<StripImage>(size.w, size.h, std::vector<uint32_t>{0xFF808080, 0xFF404040}));
      engine.paint->AddImageCopy(&images.back()->placement, size.name);
    }
    TableApp app;
    table::CDuoGameData store{app};
    auto* view = new table::CDuoTableView(table::DuoTableLinks{&app, nullptr, nullptr, &store});
    engine.objects->AddObject(view, engine.root);
    view->SetAreaRect(&c.area);
    CMahjongTileSprite* drawn = view->FindFreeTileSprite();
    drawn->m_nRowKind = table::ROW_HAND;
    drawn->m_nSeat = OWN;
    drawn->m_nTileId = 3;
    drawn->m_bPlaced = 1;
    view->m_apHandTiles[OWN][0] = drawn;
    // Fractions show how the picture is placed: the expected values cut them off, so 300.6 gives
    // 300 where rounding would give 301, and 500.7 with a lift of 12 gives 488.
    drawn->SetPosition(300.6, 500.7);
    view->ShowCaishenEffect();
    ASSERT_NE(view->m_pCaishenImage, nullptr);
    EXPECT_EQ(drawn->m_bJoker, 1);
    EXPECT_EQ(view->m_pCaishenImage->GetWidth(), c.width);
    EXPECT_EQ(view->m_pCaishenImage->GetX(), int(drawn->GetX()));
    EXPECT_EQ(view->m_pCaishenImage->GetY(), int(drawn->GetY()) - c.lift);
    EXPECT_TRUE(view->m_pCaishenImage->IsShown());
  }
}

}  // namespace
}  // namespace tabletest
