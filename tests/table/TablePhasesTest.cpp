// The two phases before play on the two-player view, against the test game
// server on loopback: the doubling choice and its announcements, the tile
// exchange with its fee, refusal and results, the phase buttons, banners and
// wind labels. Expected fees and places are worked out by hand from the
// table's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/core/ObjectGeometry.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/LittleEndian.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "table/data/CDuoGameData.h"
#include "table/sprites/CMahjongDigits.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackConnect.h"
#include "tests/support/StripImage.h"
#include "tests/table/DuoRecording.h"
#include "tests/table/SkinnedTable.h"

namespace tabletest {
namespace {

using table::CDuoTableView;
using table::CMahjongTileSprite;
using testsupport::StripImage;
using localgame::GameServer;
using localgame::WireMessage;

// Byte offsets into a player's seat record: the word's index times its four bytes, so the level at
// word 44 lies at byte 176. SeatWord writes at these offsets.
constexpr size_t PLAYER_LEVEL = 44 * 4;
constexpr size_t PLAYER_EXPERIENCE = 45 * 4;
constexpr size_t PLAYER_SEX = 17 * 4;


// Picture names with the width and height the tests work from. The expected places below are built
// on these sizes, for example the half widths 60 and 45 of the two exchange buttons, and banners
// that share one sprite are told apart by width, such as 200 against 220. Changing a size here
// changes those expectations.
constexpr SkinSize kPhasesSkin[] = {
    {"加倍", 100, 40},        {"不加", 80, 40},          {"换牌", 120, 44},        {"不换", 90, 30},
    {"换牌费用底", 214, 20},  {"加倍阶段", 200, 50},     {"等待对方加倍", 220, 60}, {"换牌阶段", 180, 50},
    {"等待对方换牌", 240, 70}, {"text_东", 30, 30},      {"text_西", 32, 30},      {"btn_Hu_big", 50, 50},
    {"btn_Guo_big", 50, 50},  {"不足100番不可听牌", 160, 40}, {"提示胡底", 500, 160},  {"btn_提示加倍", 100, 40},
    {"btn_提示胡", 90, 40},   {"对方加倍底", 405, 112},  {"加倍次数底", 200, 100},  {"胡牌番数底_01", 180, 20},
    {"胡牌番数底_02", 180, 50}, {"胡牌番数底_05", 180, 50}, {"胡牌番数底_03", 180, 16}, {"btn_胡牌番数1", 20, 60},
    {"btn_胡牌番数2", 24, 60},  {"胡牌番数_选中高亮", 80, 50}, {"800_middle3", 26, 38},   {"禁止听牌", 57, 56},
};

// The view with what it draws on the fee line, its effect sounds and the deal's end written down.
struct PhasesView : CDuoTableView {
  using CDuoTableView::CDuoTableView;
  // Writes the text down first and then passes it on, so the fee line is still drawn as in play
  // while the tests read the exact strings in order.
  void DrawExchangeFeeLine(const char* text) override {
    feeLines.emplace_back(text);
    CDuoTableView::DrawExchangeFeeLine(text);
  }
  // The base method is not called, so the tests see the names in the order they were asked for and
  // nothing is played.
  void PlayEffectSound(const char* name) override { sounds.emplace_back(name); }
  // Counts instead of running the base step, so whatever would follow the end of the deal stays
  // out of these tests.
  void OnDealDone() override { ++dealsDone; }
  // Keeps the chair and the count, ignores the option bytes and answers 1; the base method does
  // not run.
  int StoreActionOptions(int chair, int count, const uint8_t*) override {
    storedOptions.push_back({chair, count});
    return 1;
  }
  std::vector<std::string> feeLines;
  std::vector<std::string> sounds;
  std::vector<std::pair<int, int>> storedOptions;
  int dealsDone = 0;
};

// Builds a fresh table for each test: settings, stored table record, pictures, server, connected
// client and then the view, which is handed the client. Tests change the table through InfoWord
// and SeatWord, act through Click, Event or the view's own methods, and read the outcome from the
// view, the chat log or the requests the server received.
class TablePhases : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::WriteLoopbackSettings("tablephases", settings_, key_));
    platform::MSG msg;
    platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_NOREMOVE);
    services_.withScreens = false;
    services_.Seat(0, 11, 1);
    services_.Seat(1, 22, 1);
    ASSERT_TRUE(store_.StoreTableInfo(PayloadBuilder(kTableInfoBytes).Word(0x88, W(-1)).Word(0x8C, W(-1)).Bytes()));
    // Each picture a colour of its own, so that what a canvas shows tells which picture is on top.
    for (const SkinSize& size : kPhasesSkin) {
      // The picture's number, counted from 1, times an odd constant, cut to 24 bits and made
      // opaque: the first gets 0xFF0B1D2F, the second 0xFF163A5E. An odd factor gives no two of
      // these pictures the same colour, which the pixel comparisons of the winning-tile panel rely
      // on.
      const uint32_t colour = 0xFF000000u | (0x0B1D2Fu * uint32_t(images_.size() + 1) & 0xFFFFFFu);
      images_.push_back(std::make_unique<StripImage>(size.w, size.h, std::vector<uint32_t>{colour, 0xFF404040}));
      // The right entry's cell of the winning-tile panel leaves the row's left half clear, by its
      // pixels' alpha as the default skin's picture does.
      if (std::string(size.name) == "胡牌番数底_05") {
        // The flag and the cleared pixels must be in place before the picture is handed to the
        // engine below. For this width of 180 the columns 0 to 89 become clear.
        images_.back()->record.flags |= IMAGE_FLAG_ALPHA;
        for (int y = 0; y < size.h; ++y) {
          for (int x = 0; x < size.w / 2; ++x) images_.back()->At(x, y) = 0;
        }
      }
      engine_.paint->AddImageCopy(&images_.back()->placement, size.name);
    }
    // The server has to be there before the client connects, and the client is connected before
    // the view is built with a pointer to it, so a test can send from its first line.
    server_ = std::make_unique<GameServer>(key_);
    client_ = std::make_unique<table::CDuoRequestClient>();
    client_->SetApp(&services_);
    ASSERT_TRUE(testsupport::ConnectOnLoopback(*client_, *server_, settings_.string()));
    view_ = new PhasesView(table::DuoTableLinks{&app_, &services_, client_.get(), &store_});
    engine_.objects->AddObject(view_, engine_.root);
    SetArea(1024, 768);
    // The parts a hand shows, as the program has them once its first frame is shown.
    view_->MakeHandParts();
    // Clears what building the hand parts left behind: the sprites are reset and neither the wall
    // nor any hand row points at one. Without this FindFreeTileSprite and the tile counts would
    // depend on the set-up.
    for (CMahjongTileSprite* sprite : view_->m_apTileSprites) sprite->Reset();
    view_->m_apWallTiles.fill(nullptr);
    for (auto& row : view_->m_apHandTiles) row.fill(nullptr);
  }

  // The client leaves before the server stops, and the settings file written for this test is
  // removed last, when neither side is running any more.
  void TearDown() override {
    client_->Disconnect();
    server_->StopServing();
    std::filesystem::remove(settings_);
  }

  void SetArea(int w, int h) {
    const EngineRect area{0, 0, w, h};
    view_->SetAreaRect(&area);
  }

  // Writes one little-endian word straight into the stored table record. No handler of the view
  // runs, so the view acts on the new value when it next reads the record.
  void InfoWord(size_t offset, int32_t value) { platform::WriteLe32(store_.GetTableInfo().data() + offset, uint32_t(value)); }
  // The same for a player's record, which comes from the services object and not from the table
  // record. The offset is in bytes.
  void SeatWord(int chair, size_t offset, int32_t value) {
    platform::WriteLe32(services_.GetSeatRecord(chair) + offset, uint32_t(value));
  }

  CMahjongTileSprite* HandTile(int place, int32_t tile) { return OwnHandTile(*view_, place, tile); }

  // The own thirteen tiles 0-12 from place 1, as dealt.
  void DealOwnHand() {
    // Place p gets tile p - 1, so place 5 holds tile 4. Expected tile numbers in the tests below
    // follow from this shift by one.
    for (int place = 1; place <= 13; ++place) HandTile(place, place - 1);
    InfoWord(table::info::HAND_TILE_COUNTS, 13);
  }

  // Sends the click as the view's own event with the sprite's address as first value, and returns
  // the handler's answer: 1 when the click was dealt with, 0 when it was refused. A sixth tile
  // also gives 1, although it is not raised.
  int Click(CMahjongTileSprite* sprite) {
    EngineEvent click{view_->GetId(), CDuoTableView::EVENT_EXCHANGE_CLICK, reinterpret_cast<uintptr_t>(sprite), 0};
    return view_->HandleEvent(&click);
  }

  // Sends an event under the view's own id, the way its buttons' events arrive; the handler's
  // answer is dropped.
  void Event(uint32_t id, uintptr_t first = 0, uintptr_t second = 0) {
    EngineEvent event{view_->GetId(), id, first, second};
    view_->HandleEvent(&event);
  }

  // Waits for a request of this id. A missing one fails the test without ending it: the empty
  // message is returned and Word then reads -99 from it.
  WireMessage Request(uint32_t id) {
    WireMessage message;
    EXPECT_TRUE(server_->TakeRequest(id, message, 20000)) << "no request " << id;
    return message;
  }

  // Reads a little-endian word, or gives -99 when it would run past the end. In a message of 52
  // bytes the last readable offset is 48.
  static int32_t Word(const WireMessage& message, size_t offset) {
    return offset + 4 <= message.data.size() ? int32_t(platform::ReadLe32(message.data.data() + offset)) : -99;
  }

  std::vector<std::string> ChatLines() const { return services_.log.After("AddChatLine:"); }

  // A player's exchange result: chair, count, level, replaced and new tiles, flags, options.
  static std::vector<uint8_t> ExchangeResult(int32_t chair, const std::vector<int32_t>& replaced,
                                             const std::vector<int32_t>& fresh, int32_t level) {
    // Thirty words: the replaced tiles start at byte 20 and the new ones at byte 40, which leaves
    // room for five of each, paired by index. The 7 and the 9 are marks that the own result's test
    // finds again in the view. The list of new tiles must be at least as long as the list of
    // replaced ones.
    PayloadBuilder record(30 * 4);
    record.Word(0, W(chair)).Word(4, W(int32_t(replaced.size()))).Word(8, 7).Word(12, W(level)).Word(16, 9);
    for (size_t i = 0; i < replaced.size(); ++i) record.Word(20 + 4 * i, W(replaced[i])).Word(40 + 4 * i, W(fresh[i]));
    return record.Bytes();
  }

  // Members are destroyed in reverse order, so the engine outlives the rest. The store is built
  // from the application object and the services from the store, so these three must keep their
  // order too.
  HeadlessEngine engine_{1024, 768};
  std::filesystem::path settings_;
  localgame::Key key_;
  std::unique_ptr<GameServer> server_;
  TableApp app_;
  table::CDuoGameData store_{app_};
  DuoRecordingApp services_{store_};
  std::unique_ptr<table::CDuoRequestClient> client_;
  std::vector<std::unique_ptr<StripImage>> images_;
  // A plain pointer: the view is added to the engine's objects and the fixture does not delete it.
  PhasesView* view_ = nullptr;
};

// --- the exchange fee

TEST_F(TablePhases, ExchangeFeesFollowTheFactorTheBandsAndTheLevel) {
  // A band takes its percentage when the base silver, not the fee, lies between floor and ceiling,
  // both included: a base of 1000 matches 1000 to 1000 but not 0 to 999.
  struct Band {
    int32_t percent, floor, ceiling;
  };
  // The full fee is the base times n(n - 1) / 2 for n tiles: 0, 1, 3, 6 and 10 times the base for
  // one to five tiles. The bands and then the level reduce or raise that amount to the fee.
  struct Case {
    const char* name;
    int32_t base;
    bool discounts;
    std::vector<Band> bands;
    int tiles;
    int32_t level;
    int64_t full, fee;
  };
  // Bands multiply one after the other and round down each time: 21 at 50 percent is 10, and again
  // 5. The level's percentage comes last and rounds up: 60 percent of 21 is 12.6 and costs 13. In
  // the case with the largest bands the amount stops at INT64_MAX / 100, so that multiplying by a
  // percentage still fits in 64 bits, and 60 percent of it is then rounded up.
  const Case cases[] = {
      {"three tiles at level 30 save 2 percent", 1000, false, {}, 3, 30, 3000, 2940},
      {"four tiles at level 96 pay 60 percent", 1000, false, {}, 4, 96, 6000, 3600},
      {"one tile costs nothing", 1000, true, {{50, 0, 5000}}, 1, 96, 0, 0},
      {"level 20 pays the banded fee", 1000, true, {{80, 500, 2000}}, 3, 20, 3000, 2400},
      {"level 150 pays 60 percent as level 96", 1000, false, {}, 3, 150, 3000, 1800},
      {"two bands of 80 and 50 leave 40 percent", 1000, true, {{80, 0, 5000}, {50, 1000, 1000}}, 5, 0, 10000, 4000},
      {"below band 0 no band applies", 1000, true, {{50, 2000, 5000}, {50, 0, 5000}, {50, 0, 5000}}, 3, 0, 3000, 3000},
      {"a band outside its range is passed", 1000, true, {{80, 0, 999}, {50, 0, 5000}}, 3, 0, 3000, 1500},
      {"without the discount word no band applies", 1000, false, {{50, 0, 5000}}, 3, 0, 3000, 3000},
      {"a band above 100 percent raises the fee", 1000, true, {{150, 0, 5000}}, 3, 0, 3000, 4500},
      {"a base silver on band 0's floor and ceiling", 1000, true, {{50, 1000, 1000}}, 3, 0, 3000, 1500},
      {"bands of any size stop at the fee's bound", 2000000000, true,
       {{INT32_MAX, 0, INT32_MAX}, {INT32_MAX, 0, INT32_MAX}, {INT32_MAX, 0, INT32_MAX}}, 5, 96, 20000000000,
       INT64_MAX / 100 * 60 / 100 + 1},
      {"each band truncates", 7, true, {{50, 0, 10}, {50, 0, 10}}, 3, 0, 21, 5},
      {"the level rounds up", 7, false, {}, 3, 96, 21, 13},
      {"fees beyond 32 bits", 2000000000, false, {}, 5, 96, 20000000000, 12000000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InfoWord(0x24, c.base);
    InfoWord(table::info::EXCHANGE_DISCOUNT_ON, c.discounts ? 1 : 0);
    for (size_t band = 0; band < 3; ++band) {
      // The cases share one table record, so the three bands are written each time and missing
      // ones get zeros. A band left over from the case before would otherwise change the fee.
      const Band b = band < c.bands.size() ? c.bands[band] : Band{0, 0, 0};
      InfoWord(table::info::EXCHANGE_DISCOUNTS + 4 * band, b.percent);
      InfoWord(table::info::BAND_FLOORS + 4 * band, b.floor);
      InfoWord(table::info::BAND_CEILINGS + 4 * band, b.ceiling);
    }
    const CDuoTableView::ExchangeFee fee = view_->ComputeExchangeFee(c.tiles, c.level);
    EXPECT_EQ(fee.full, c.full);
    EXPECT_EQ(fee.fee, c.fee);
  }
}

// Checks levels on both sides of several steps, such as 20 and 21 or 95 and 96, where the
// percentage drops from 100 to 99 and from 64 to 60. Levels below the first band, even negative
// ones, pay 100 percent, and those above the last stay at 60.
TEST(TablePhaseLevels, TheLevelPercentChangesAtEachBandsFirstLevel) {
  const std::pair<int, int32_t> cases[] = {{-5, 100}, {20, 100}, {21, 99}, {25, 99}, {26, 98}, {40, 96},
                                           {41, 94},  {55, 90},  {61, 85}, {71, 79}, {80, 76}, {81, 72},
                                           {90, 68},  {91, 64},  {95, 64}, {96, 60}, {500, 60}};
  for (const auto& [level, percent] : cases) EXPECT_EQ(CDuoTableView::ExchangeFeeLevelPercent(level), percent) << level;
}

TEST_F(TablePhases, TheFeeLineFollowsTheRaisedTilesAndASixthIsRefusedForHalfASecond) {
  InfoWord(0x24, 1000);
  InfoWord(0x38, table::GAME_FLAG_EXCHANGE);
  SeatWord(0, PLAYER_LEVEL, 30);
  DealOwnHand();
  view_->ShowExchangeControls(1);
  ASSERT_TRUE(Shown(view_->m_pExchangeButton));
  EXPECT_TRUE(Shown(view_->m_pKeepTilesButton));
  // With no tile raised there is nothing to exchange, so the button is shown but takes no input
  // until a tile is raised.
  EXPECT_FALSE(view_->m_pExchangeButton->IsInputEnabled());
  EXPECT_EQ(view_->feeLines.back(), "请点击要换的牌");

  // At level 30 two percent are saved. With a base of 1000 the full fees for one to five tiles are
  // 0, 1000, 3000, 6000 and 10000, which leaves 0, 980, 2940, 5880 and 9800. The saving is left
  // out when nothing is paid.
  const std::vector<std::string> lines = {"费用:0两", "费用:980两(优惠20两)", "费用:2940两(优惠60两)",
                                          "费用:5880两(优惠120两)", "费用:9800两(优惠200两)"};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(Click(view_->m_apHandTiles[OWN][i + 1]), 1);
    EXPECT_EQ(view_->feeLines.back(), lines[i]);
  }
  EXPECT_TRUE(view_->m_pExchangeButton->IsInputEnabled());

  // The click is dealt with, since it answers 1, but the tile stays down and the fee line gives
  // way to the limit text.
  CMahjongTileSprite* sixth = view_->m_apHandTiles[OWN][6];
  EXPECT_EQ(Click(sixth), 1);
  EXPECT_FALSE(sixth->m_bSelected);
  EXPECT_EQ(view_->feeLines.back(), "上限:5张");
  // 24 ticks of 20 make 480, just short of the half second, so the limit text must still stand.
  // Ten more reach 680, and by then the fee of the five raised tiles is back.
  for (int i = 0; i < 24; ++i) engine_.Tick(20);
  EXPECT_EQ(view_->feeLines.back(), "上限:5张");
  for (int i = 0; i < 10; ++i) engine_.Tick(20);
  EXPECT_EQ(view_->feeLines.back(), lines.back());

  // Lowering a tile takes it off the fee; lowering all of them disables the exchange again.
  for (int place = 5; place >= 1; --place) Click(view_->m_apHandTiles[OWN][size_t(place)]);
  EXPECT_EQ(view_->feeLines.back(), "请点击要换的牌");
  EXPECT_FALSE(view_->m_pExchangeButton->IsInputEnabled());
}

TEST_F(TablePhases, TheLimitTextIsNotReplacedOnceTheExchangeHasClosed) {
  InfoWord(0x38, table::GAME_FLAG_EXCHANGE);
  DealOwnHand();
  for (int place = 1; place <= 6; ++place) Click(view_->m_apHandTiles[OWN][size_t(place)]);
  ASSERT_EQ(view_->feeLines.back(), "上限:5张");
  // The phase changes while the limit text waits to be replaced. The 30 ticks that follow make
  // 600, past the half second, so the delayed step has to look at the phase again before it writes
  // a fee.
  InfoWord(0x38, table::GAME_FLAG_DISCARD_PHASE);
  for (int i = 0; i < 30; ++i) engine_.Tick(20);
  EXPECT_EQ(view_->feeLines.back(), "上限:5张");
}

// Three refusals, each answered with 0: a tile that belongs to a meld, a tile of the opponent's
// row, and an own tile once the own exchange result is in. The fee line must not be touched by any
// of them.
TEST_F(TablePhases, ClicksOutsideTheOwnStandingHandOrAfterTheOwnResultAreRefused) {
  DealOwnHand();
  CMahjongTileSprite* meld = view_->m_apHandTiles[OWN][13];
  meld->m_nMeldType = 1;
  EXPECT_EQ(Click(meld), 0);
  // Puts a tile into the opponent's hand by hand: a free sprite gets its row, seat, placed flag
  // and tile number before the row points at it.
  CMahjongTileSprite* other = view_->FindFreeTileSprite();
  other->m_nRowKind = table::ROW_HAND;
  other->m_nSeat = TOP;
  other->m_bPlaced = 1;
  other->m_nTileId = 40;
  view_->m_apHandTiles[TOP][1] = other;
  EXPECT_EQ(Click(other), 0);
  view_->m_bExchanged[0] = 1;
  EXPECT_EQ(Click(view_->m_apHandTiles[OWN][1]), 0);
  EXPECT_FALSE(view_->m_apHandTiles[OWN][1]->m_bSelected);
  EXPECT_TRUE(view_->feeLines.empty());
}

// The request has 52 bytes: the number of tiles at byte 16, the sign-in days at 20, level at 24,
// experience at 28 and five tile slots from byte 32. Unused slots are zero.
TEST_F(TablePhases, KeepingSendsNoTilesAndExchangingSendsTheRaisedOnes) {
  SeatWord(0, PLAYER_LEVEL, 33);
  SeatWord(0, PLAYER_EXPERIENCE, 4567);
  view_->m_nSignInDays = 6;
  DealOwnHand();
  for (int place : {2, 5, 9}) Click(view_->m_apHandTiles[OWN][size_t(place)]);
  view_->ShowExchangeControls(1);

  // Three tiles are raised, yet keeping sends a count of 0 and an empty first slot. Sending also
  // hides both buttons.
  view_->SendTileExchange(0, -1);
  const WireMessage keep = Request(table::REQ_TILE_EXCHANGE);
  EXPECT_EQ(keep.data.size(), 52u);
  EXPECT_EQ(Word(keep, 12), 0);
  EXPECT_EQ(Word(keep, 16), 0);
  EXPECT_EQ(Word(keep, 32), 0);
  EXPECT_FALSE(Shown(view_->m_pExchangeButton));
  EXPECT_FALSE(Shown(view_->m_pKeepTilesButton));

  // Keeping did not lower the raised tiles, so the same three go out now: places 2, 5 and 9 hold
  // tiles 1, 4 and 8, and the fourth slot is 0.
  view_->SendTileExchange(1, -1);
  const WireMessage exchange = Request(table::REQ_TILE_EXCHANGE);
  EXPECT_EQ(Word(exchange, 16), 3);
  EXPECT_EQ(Word(exchange, 20), 6);
  EXPECT_EQ(Word(exchange, 24), 33);
  EXPECT_EQ(Word(exchange, 28), 4567);
  EXPECT_EQ((std::vector<int32_t>{Word(exchange, 32), Word(exchange, 36), Word(exchange, 40), Word(exchange, 44)}),
            (std::vector<int32_t>{1, 4, 8, 0}));

  services_.lookerOn = true;
  EXPECT_EQ(view_->SendTileExchange(1, -1), 0);
  view_->ShowExchangeControls(1);
  EXPECT_FALSE(Shown(view_->m_pExchangeButton));
  // A request that must not come can only be waited for, so these checks use a short limit of 200
  // and not the 20000 of Request.
  WireMessage none;
  EXPECT_FALSE(server_->TakeRequest(table::REQ_TILE_EXCHANGE, none, 200));
}

// --- the exchange results

TEST_F(TablePhases, TheOwnResultReplacesTilesWaitsForTheOpponentAndResortsASecondLater) {
  InfoWord(0x24, 1000);
  InfoWord(0x2C, 0);
  DealOwnHand();
  for (int place : {2, 3}) Click(view_->m_apHandTiles[OWN][size_t(place)]);
  app_.Seat(0).silver = 5000;
  // Two tiles at a base of 1000 cost 1000, and level 30 takes 2 percent off: 980. The silver goes
  // from 5000 to 4020, and the saving of 20 is named in the chat line.
  view_->OnTilesExchanged(ExchangeResult(0, {1, 2}, {50, 51}, 30), 0, nullptr);

  EXPECT_EQ(view_->m_apHandTiles[OWN][2]->m_nTileId, 50);
  EXPECT_EQ(view_->m_apHandTiles[OWN][3]->m_nTileId, 51);
  EXPECT_EQ(view_->m_bExchanged[0], 1);
  EXPECT_EQ(view_->m_anExchangeFee[0], 980);
  EXPECT_EQ(view_->m_anExchangeLevel[0], 30);
  EXPECT_EQ(view_->m_anExchangeWord2[0], 7);
  EXPECT_EQ(view_->m_anExchangeWord4[0], 9);
  EXPECT_EQ(app_.Seat(0).silver, 4020);
  EXPECT_EQ(ChatLines(), (std::vector<std::string>{"seat0换牌消耗银两980两<c=255>(优惠20两)<c=0>!\r\n"}));
  EXPECT_EQ(view_->sounds, (std::vector<std::string>{"huanpai"}));
  EXPECT_TRUE(Shown(view_->m_pExchangeBanner));
  EXPECT_EQ(view_->storedOptions, (std::vector<std::pair<int, int>>{{0, 0}}));
  // The new tiles are in place but still raised and unsorted. The 60 ticks below make 1200, past
  // the one second after which the hand is sorted and the tiles are lowered.
  EXPECT_EQ(view_->m_bExchangeSorting, 1);
  EXPECT_EQ(view_->dealsDone, 0);
  EXPECT_TRUE(view_->m_apHandTiles[OWN][2]->m_bSelected);
  for (int i = 0; i < 60; ++i) engine_.Tick(20);
  EXPECT_EQ(view_->m_bExchangeSorting, 0);
  EXPECT_FALSE(view_->m_apHandTiles[OWN][2]->m_bSelected);
}

// The record lists tiles 1 to 3, which the own hand holds too, so a result applied without looking
// at its chair would show up at once in place 2.
TEST_F(TablePhases, TheOpponentsResultChargesItsFeeAndTouchesNoOwnTile) {
  InfoWord(0x24, 1000);
  DealOwnHand();
  view_->ShowExchangeControls(1);
  app_.Seat(1).silver = 100;
  // Level 0 pays the whole fee of three tiles: no saving is written.
  view_->OnTilesExchanged(ExchangeResult(1, {1, 2, 3}, {60, 61, 62}, 0), 0, nullptr);
  // 100 less the full 3000: the silver may go below zero. The own exchange stays open, with its
  // button shown and no waiting banner, and m_bExchanged keeps 0 for the opponent.
  EXPECT_EQ(app_.Seat(1).silver, -2900);
  EXPECT_EQ(ChatLines(), (std::vector<std::string>{"seat1换牌消耗银两3000两!\r\n"}));
  EXPECT_EQ(view_->m_apHandTiles[OWN][2]->m_nTileId, 1);
  EXPECT_TRUE(Shown(view_->m_pExchangeButton));
  EXPECT_EQ(view_->m_bExchanged[1], 0);
  EXPECT_FALSE(Shown(view_->m_pExchangeBanner));

  // One tile costs nothing: no line, no silver.
  view_->OnTilesExchanged(ExchangeResult(1, {4}, {63}, 0), 0, nullptr);
  EXPECT_EQ(ChatLines().size(), 1u);
  EXPECT_EQ(app_.Seat(1).silver, -2900);
}

// Five tiles at a base of 2000000000 cost 20000000000, more than 32 bits hold. The stored fee and
// the chat line keep the whole number, while the silver stops at INT32_MIN and does not wrap round
// to a positive sum.
TEST_F(TablePhases, ASilverSumBeyondThirtyTwoBitsStopsAtItsEnd) {
  InfoWord(0x24, 2000000000);
  app_.Seat(1).silver = -100;
  view_->OnTilesExchanged(ExchangeResult(1, {1, 2, 3, 4, 5}, {60, 61, 62, 63, 64}, 0), 0, nullptr);
  EXPECT_EQ(view_->m_anExchangeFee[1], 20000000000);
  EXPECT_EQ(app_.Seat(1).silver, INT32_MIN);
  EXPECT_EQ(ChatLines(), (std::vector<std::string>{"seat1换牌消耗银两20000000000两!\r\n"}));
}

// The exchange's flowers were replaced from the wall's tail: the record counts those draws, and
// their tiles leave the wall with the result (44 of the 72 after the deal of 26 and two flowers).
TEST_F(TablePhases, TilesDrawnFromTheTailForTheExchangeLeaveTheWall) {
  view_->RebuildWall();
  InfoWord(0x80, 0);
  InfoWord(0x84, -1);
  InfoWord(0x90, -1);
  InfoWord(0x98, 26);
  view_->SyncWallWithTable();
  const auto standing = [this] {
    return std::count_if(view_->m_apWallTiles.begin(), view_->m_apWallTiles.end(),
                         [](const CMahjongTileSprite* s) { return s != nullptr; });
  };
  // 72 tiles less the 26 that word 0x98 counts as dealt.
  ASSERT_EQ(standing(), 46);
  // Changing the word alone moves no tile. The wall is brought in line when the exchange result is
  // handled, and the two tiles then go from its far end, place 71 among them.
  InfoWord(0x94, 2);
  view_->OnTilesExchanged(ExchangeResult(1, {}, {}, 0), 0, nullptr);
  EXPECT_EQ(standing(), 44);
  EXPECT_EQ(view_->m_apWallTiles[71], nullptr);
}

TEST_F(TablePhases, KeepingLowersTheTilesAndTheDiscardPhaseBeginsPlay) {
  DealOwnHand();
  Click(view_->m_apHandTiles[OWN][4]);
  InfoWord(0x2C, 1);
  // The result says that it opens play.
  std::vector<uint8_t> opens = ExchangeResult(0, {}, {}, 50);
  // Word 25 is little-endian, so its second byte holds bits 8 to 15, and the flag shifted down by
  // eight lands there.
  opens[25 * 4 + 1] = table::GAME_FLAG_DISCARD_PHASE >> 8;
  view_->OnTilesExchanged(opens, 0, nullptr);
  // No tile was replaced, so the raised one is simply lowered, with no sorting, sound or chat
  // line. As the record opens play, the end of the deal is reported once.
  EXPECT_FALSE(view_->m_apHandTiles[OWN][4]->m_bSelected);
  EXPECT_EQ(view_->m_bExchangeSorting, 0);
  EXPECT_TRUE(view_->sounds.empty());
  EXPECT_TRUE(view_->storedOptions.empty());
  EXPECT_EQ(view_->dealsDone, 1);
  EXPECT_TRUE(ChatLines().empty());
}

TEST_F(TablePhases, ARecordOfNoChairOrTooManyTilesChangesNothing) {
  DealOwnHand();
  // Two chairs outside 0 and 1, a count of six where a record has room for five tiles, and a
  // record of 20 bytes that ends before its tile lists. Each has to be dropped before anything of
  // it is used.
  for (const auto& record : {ExchangeResult(2, {1}, {50}, 0), ExchangeResult(-1, {1}, {50}, 0),
                             PayloadBuilder(30 * 4).Word(4, 6).Bytes(), PayloadBuilder(20).Bytes()}) {
    view_->OnTilesExchanged(record, 0, nullptr);
  }
  EXPECT_EQ(view_->m_bExchanged[0], 0);
  EXPECT_EQ(view_->m_apHandTiles[OWN][2]->m_nTileId, 1);
  EXPECT_TRUE(ChatLines().empty());
}

// --- the doubling choice

TEST_F(TablePhases, TheWaitingBannerShowsOnlyWhenTheOwnChoiceComesFirst) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> choices;
    bool banner;
  };
  const Case cases[] = {
      {"own first", {{0, 1}}, true},
      {"opponent first", {{1, 0}}, false},
      {"opponent first, own second", {{1, 0}, {0, 2}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one view, so both choices are forgotten and the banner and buttons put back
    // before each run.
    view_->m_abDoubleChosen = {};
    view_->ShowDoublingBanner(0, 0);
    view_->ShowDoubleChoiceButtons(1);
    for (const auto& [chair, choice] : c.choices) {
      view_->OnDoubleChosen(PayloadBuilder(8).Word(0, W(chair)).Word(4, W(choice)).Bytes());
    }
    EXPECT_EQ(Shown(view_->m_pDoublingBanner), c.banner);
    // The own buttons go away with the own choice alone. In these lists an own choice, where there
    // is one, comes last, so the last chair tells whether the buttons still stand.
    EXPECT_EQ(Shown(view_->m_pDoubleButton), c.choices.back().first != 0);
  }
}

// The voice follows the word at PLAYER_SEX of the player who chose: 1 on chair 1 gives the female
// sounds, and chair 0, where the test sets nothing, gives the male ones. A choice of 2 is
// announced like a choice of 1.
TEST_F(TablePhases, EveryChoiceIsAnnouncedWithItsVoiceAndAnyNonZeroChoiceDoubles) {
  SeatWord(1, PLAYER_SEX, 1);
  const struct {
    int32_t chair, choice;
    const char* line;
    const char* sound;
  } cases[] = {
      {0, 1, "seat0选择了加倍!\n", "male_jiabei"},
      {0, 0, "seat0选择了不加倍!\n", "bujiabeiman"},
      {1, 2, "seat1选择了加倍!\n", "female_jiabei"},
      {1, 0, "seat1选择了不加倍!\n", "bujiabeiwoman"},
  };
  for (const auto& c : cases) {
    view_->OnDoubleChosen(PayloadBuilder(8).Word(0, W(c.chair)).Word(4, W(c.choice)).Bytes());
    EXPECT_EQ(ChatLines().back(), c.line);
    EXPECT_EQ(view_->sounds.back(), c.sound);
    EXPECT_EQ(view_->m_abDoubleChosen[size_t(c.chair)], 1);
  }
  const size_t lines = ChatLines().size();
  // Chair 2 does not exist at this table, so no line may be added.
  view_->OnDoubleChosen(PayloadBuilder(8).Word(0, 2).Word(4, 1).Bytes());
  EXPECT_EQ(ChatLines().size(), lines);
}

// The choice travels at byte 16 of a request of 20 bytes, 0 for keeping the stake and 1 for
// doubling. Sending hides both buttons, but the event itself still sends when it arrives with the
// buttons hidden.
TEST_F(TablePhases, TheButtonsSendTheirChoiceAndALookerOnNeitherSeesNorSends) {
  view_->ShowDoubleChoiceButtons(1);
  ASSERT_TRUE(Shown(view_->m_pDoubleButton));
  Event(CDuoTableView::EVENT_KEEP_STAKE);
  const WireMessage keep = Request(table::REQ_DOUBLE_CHOICE);
  EXPECT_EQ(keep.data.size(), 20u);
  EXPECT_EQ(Word(keep, 12), 0);
  EXPECT_EQ(Word(keep, 16), 0);
  EXPECT_FALSE(Shown(view_->m_pDoubleButton));
  EXPECT_FALSE(Shown(view_->m_pNoDoubleButton));
  Event(CDuoTableView::EVENT_DOUBLE_STAKE);
  EXPECT_EQ(Word(Request(table::REQ_DOUBLE_CHOICE), 16), 1);

  services_.lookerOn = true;
  view_->ShowDoubleChoiceButtons(1);
  EXPECT_FALSE(Shown(view_->m_pDoubleButton));
  EXPECT_EQ(view_->SendDoubleChoice(1, -1), 0);
  WireMessage none;
  EXPECT_FALSE(server_->TakeRequest(table::REQ_DOUBLE_CHOICE, none, 200));
}

// --- banners, buttons and labels

TEST_F(TablePhases, BannersShowAndLoopOnlyInTheirWaitingState) {
  // The first value picks the picture, seen by its width of 200 or 220, and the second asks for it
  // to be shown. The banner appears only when both are 1; the other picture is set but stays
  // hidden.
  view_->ShowDoublingBanner(0, 1);
  EXPECT_FALSE(Shown(view_->m_pDoublingBanner));
  EXPECT_EQ(view_->m_pDoublingBanner->GetWidth(), 200);
  view_->ShowDoublingBanner(1, 1);
  EXPECT_TRUE(Shown(view_->m_pDoublingBanner));
  EXPECT_EQ(view_->m_pDoublingBanner->GetWidth(), 220);
  view_->ShowDoublingBanner(1, 0);
  EXPECT_FALSE(Shown(view_->m_pDoublingBanner));

  view_->ShowExchangeBanner(1, 1);
  EXPECT_TRUE(Shown(view_->m_pExchangeBanner));
  EXPECT_EQ(view_->m_pExchangeBanner->GetWidth(), 240);
  view_->ShowExchangeBanner(0, 0);
  EXPECT_FALSE(Shown(view_->m_pExchangeBanner));
  EXPECT_EQ(view_->m_pExchangeBanner->GetWidth(), 180);
}

TEST_F(TablePhases, PhaseButtonsBannersAndLabelsFollowTheArea) {
  struct Case {
    int w, h;
    bool ownDeals;
    // Places are the centres of the pictures. At a width of 1024 both buttons and the gap of 80
    // take 290, so the row starts at 512 - 145 and the first centre lies 60 further on. At 800 the
    // gap is 50 and the row takes 260.
    double exchangeX, keepX, buttonLift;
    double exchangeBannerY, warningY, doublingBannerY;
  };
  // total = 120 + gap + 90; y = h - 35 - lift - the hand's height - 15.
  const Case cases[] = {
      {1024, 768, true, 512 - 145 + 60, 512 + 145 - 45, 11, 434, 409, 434 + 128},
      {800, 600, false, 400 - 130 + 60, 400 + 130 - 45, 0, 350, 325, 350 + 100},
      {1280, 900, true, 640 - 145 + 60, 640 + 145 - 45, 11, 550, 520, 500 + 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    InfoWord(0x2C, c.ownDeals ? 0 : 1);
    SetArea(c.w, c.h);
    view_->Layout();
    EXPECT_EQ(view_->m_pExchangeButton->GetX(), c.exchangeX);
    EXPECT_EQ(view_->m_pDoubleButton->GetX(), c.exchangeX);
    EXPECT_EQ(view_->m_pKeepTilesButton->GetX(), c.keepX);
    EXPECT_EQ(view_->m_pNoDoubleButton->GetX(), c.keepX);
    for (CImageButton* button : {view_->m_pExchangeButton, view_->m_pKeepTilesButton, view_->m_pDoubleButton,
                                 view_->m_pNoDoubleButton}) {
      EXPECT_EQ(button->GetY(), c.h - 35 - c.buttonLift - view_->m_nHandTileHeight - 15);
    }
    EXPECT_EQ(view_->m_pExchangeBanner->GetX(), c.w / 2 + 80);
    EXPECT_EQ(view_->m_pExchangeBanner->GetY(), c.exchangeBannerY);
    EXPECT_EQ(view_->m_pFanWarning->GetX(), c.w / 2 + 80 - 95);
    EXPECT_EQ(view_->m_pFanWarning->GetY(), c.warningY);
    EXPECT_EQ(view_->m_pDoublingBanner->GetY(), c.doublingBannerY);
    // The two wind labels change places with the dealer: East stands above the middle when the own
    // chair deals and below it otherwise, with West on the other side.
    const double above = c.h / 2 - 105, below = c.h / 2 + 35;
    EXPECT_EQ(view_->m_pWindLabelEast->GetX(), c.w / 2);
    EXPECT_EQ(view_->m_pWindLabelEast->GetY(), c.ownDeals ? above : below);
    EXPECT_EQ(view_->m_pWindLabelWest->GetY(), c.ownDeals ? below : above);
  }
  view_->ShowWindLabels(1);
  EXPECT_TRUE(Shown(view_->m_pWindLabelEast) && Shown(view_->m_pWindLabelWest));
  view_->ShowWindLabels(0);
  EXPECT_FALSE(Shown(view_->m_pWindLabelEast) || Shown(view_->m_pWindLabelWest));
}

TEST_F(TablePhases, ARestoredRecordShowsItsPhaseAndTakesAwayTheBannersOfThePhasesBehindIt) {
  // The own choice is in and the opponent's is not: "等待对方加倍" stands (and, for the play case,
  // "等待对方换牌" too) when the table record arrives.
  struct Case {
    const char* name;
    int32_t flags;
    bool exchangeButtons, doubleButtons, doublingBanner, exchangeBanner;
    int32_t clock;  // the phases before play have fifteen seconds; play the discard time
  };
  const Case cases[] = {
      {"doubling: still waiting for the opponent", table::GAME_FLAG_DOUBLING, false, true, true, true, 15},
      {"exchange", table::GAME_FLAG_EXCHANGE, true, false, false, true, 15},
      {"both flags: the exchange", table::GAME_FLAG_DOUBLING | table::GAME_FLAG_EXCHANGE, true, false, false, true, 15},
      {"play", 0x100, false, false, false, false, 12},
  };
  InfoWord(0x48, 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both banners are put up before each case, so a banner found hidden afterwards was taken away
    // by the restored record and not merely left out.
    view_->ShowDoublingBanner(1, 1);
    view_->ShowExchangeBanner(1, 1);
    // When both phase flags are set the exchange wins, as it is the later phase. The wind labels
    // are hidden during doubling and shown in the other cases.
    InfoWord(0x38, 0x1 | c.flags);
    view_->OnGameStart();
    EXPECT_EQ(Shown(view_->m_pExchangeButton), c.exchangeButtons);
    EXPECT_EQ(Shown(view_->m_pKeepTilesButton), c.exchangeButtons);
    EXPECT_EQ(Shown(view_->m_pDoubleButton), c.doubleButtons);
    EXPECT_EQ(Shown(view_->m_pDoublingBanner), c.doublingBanner);
    EXPECT_EQ(Shown(view_->m_pExchangeBanner), c.exchangeBanner);
    EXPECT_EQ(Shown(view_->m_pWindLabelEast), !c.doubleButtons);
    EXPECT_EQ(view_->GetClock(), c.clock);
  }
}

// --- the exchange deal

TEST_F(TablePhases, TheExchangeDealStopsTheClockSlidesTheWallOutAndHidesTheWaitingBanner) {
  view_->ShowDoublingBanner(1, 1);
  view_->StartRoundClock();
  ASSERT_TRUE(Shown(view_->m_pClockDigits));
  view_->SetClock(12);
  // Four wall tiles are set up by hand as the first places of a row of 36, in the row kind they
  // have before the slide. The slide is over once they have become ROW_WALL.
  for (int place = 0; place < 4; ++place) {
    CMahjongTileSprite* sprite = view_->FindFreeTileSprite();
    sprite->m_nRowKind = table::ROW_GAME;
    sprite->m_nSeat = OWN;
    sprite->m_nIndex = place;
    sprite->m_nRowSize = 36;
    view_->m_apWallTiles[size_t(place)] = sprite;
  }
  CMahjongTileSprite* free = view_->FindFreeTileSprite();
  view_->OnExchangePhaseDealt();
  EXPECT_FALSE(Shown(view_->m_pDoublingBanner));
  // The doubling clock is gone, digits and all, and counts no more.
  EXPECT_FALSE(Shown(view_->m_pClockDigits));
  // 1200 is more than a second, so a clock that still ran would have gone below 12.
  for (int i = 0; i < 60; ++i) engine_.Tick(20);
  EXPECT_EQ(view_->GetClock(), 12);
  // Checked as soon as the slide is over: the dice and the deal come after it.
  const std::array<CMahjongTileSprite*, 4> wall{view_->m_apWallTiles[0], view_->m_apWallTiles[1],
                                                view_->m_apWallTiles[2], view_->m_apWallTiles[3]};
  const auto slid = [&wall] {
    return std::all_of(wall.begin(), wall.end(), [](const CMahjongTileSprite* s) { return s->m_nRowKind == table::ROW_WALL; });
  };
  // Stops at the first tick at which the slide is over, with 200 ticks as a bound so that a slide
  // that never ends fails the check and does not hang the test.
  for (int i = 0; i < 200 && !slid(); ++i) engine_.Tick(20);
  EXPECT_TRUE(slid());
  // A sprite that was not in the wall must not be drawn into the slide.
  EXPECT_EQ(free->m_nRowKind, table::ROW_FREE);
}

// --- the win hint and the doubling count

TEST_F(TablePhases, TheHintTheOpponentBoardAndTheCountBoardStandAboveTheOwnHand) {
  // Heights below 600 use a lower place. The hint's centre is at 600 - 200 - 80 = 320 for a height
  // of 600 but at 599 - 180 - 80 = 339 for 599, where 80 is half the hint's height. The two boards
  // move by 20 in the same way, the opponent's count board upwards.
  const struct {
    int h;
    double hintY, opponentY, ownCountY, otherCountY;
  } cases[] = {
      {768, 768 - 200 - 80, 768 - 190 - 56, 768 - 190 - 50, 190 - 50},
      {600, 600 - 200 - 80, 600 - 190 - 56, 600 - 190 - 50, 190 - 50},
      {599, 599 - 180 - 80, 599 - 190 - 56 + 20, 599 - 190 - 50 + 20, 190 - 50 - 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    SetArea(1000, c.h);
    view_->LayoutWinHint();
    view_->LayoutOpponentBoard();
    EXPECT_EQ(view_->m_pWinHint->GetX(), 500);
    EXPECT_EQ(view_->m_pWinHint->GetY(), c.hintY);
    EXPECT_EQ(view_->m_pOpponentBoard->GetX(), 500);
    EXPECT_EQ(view_->m_pOpponentBoard->GetY(), c.opponentY);
    view_->PlaceDoubleCountBoard(0);
    EXPECT_EQ(view_->m_pDoubleCountBoard->GetY(), c.ownCountY);
    view_->PlaceDoubleCountBoard(1);
    EXPECT_EQ(view_->m_pDoubleCountBoard->GetX(), 500);
    EXPECT_EQ(view_->m_pDoubleCountBoard->GetY(), c.otherCountY);
  }

  // Without a tile in the own hand's second place the depths start from their own bases.
  view_->ShowWinHint(1);
  EXPECT_TRUE(Shown(view_->m_pWinHint));
  EXPECT_EQ(view_->m_pWinHint->GetZ(), 1100);
  view_->ShowOpponentCanWin(2560);
  EXPECT_TRUE(Shown(view_->m_pOpponentBoard));
  // 1000100 lies beyond the engine's depths: the board stands at the highest.
  EXPECT_EQ(view_->m_pOpponentBoard->GetZ(), Z_MAX);
  // With a tile in that place the hint stands 100 above its depth, 50000 giving 50100, so it
  // covers the hand. Without one the base is 1000.
  HandTile(1, 5)->SetZ(50000);
  view_->ShowWinHint(1);
  EXPECT_EQ(view_->m_pWinHint->GetZ(), 50100);
  view_->ShowWinHint(0);
  EXPECT_FALSE(Shown(view_->m_pWinHint));
  view_->HideOpponentCanWin();
  EXPECT_FALSE(Shown(view_->m_pOpponentBoard));

  services_.lookerOn = true;
  view_->ShowWinHint(1);
  view_->ShowOpponentCanWin(100);
  EXPECT_FALSE(Shown(view_->m_pWinHint));
  EXPECT_FALSE(Shown(view_->m_pOpponentBoard));
}

// The board is made blank: showing it draws it whole, its background first,
// as it was drawn the last time it showed.
TEST_F(TablePhases, ShowingTheOpponentBoardDrawsItWhole) {
  // Compares the canvas before and after it was wiped: if showing the board drew only the parts
  // that had changed, the background would be missing the second time.
  CEngineSprite& board = *view_->m_pOpponentBoard;
  const auto pixels = [&board] {
    const uint32_t* p = board.GetPixels();
    return std::vector<uint32_t>(p, p + size_t(board.GetCanvasWidth()) * size_t(board.GetCanvasHeight()));
  };
  view_->ShowOpponentCanWin(2560);
  const std::vector<uint32_t> drawn = pixels();
  board.Clear();
  // Its background covers the whole board, the text a line of it.
  const std::vector<uint32_t> blank = pixels();
  // Counts the pixels that differ from the wiped canvas. More than half must, which the line of
  // text alone would not reach, so this shows that the background was really drawn before the two
  // drawings are compared.
  size_t covered = 0;
  for (size_t i = 0; i < blank.size(); ++i) covered += blank[i] != drawn[i];
  EXPECT_GT(covered, blank.size() / 2);
  view_->HideOpponentCanWin();
  view_->ShowOpponentCanWin(2560);
  EXPECT_EQ(pixels(), drawn);
}

TEST_F(TablePhases, ADoublingNoticeShowsTheCountLessOneThenFades) {
  // The count less one, held at zero: 3 shows 2, while 1, 0 and -4 show 0. Each offer also hides
  // the opponent's board, which is shown again at the start of every pass to prove it.
  for (const auto& [count, shown] : {std::pair{0, 0}, {1, 0}, {3, 2}, {-4, 0}}) {
    view_->ShowOpponentCanWin(100);
    view_->ShowDoublingOffer(1, count);
    EXPECT_EQ(view_->m_pDoubleCountDigits->GetValue(), shown) << count;
    EXPECT_TRUE(Shown(view_->m_pDoubleCountBoard));
    EXPECT_EQ(view_->m_pDoubleCountBoard->GetAlpha(), 1.0);
    EXPECT_FALSE(Shown(view_->m_pOpponentBoard));
    EXPECT_EQ(view_->sounds.back(), "SND加倍");
  }
  // 900 after the last offer the board is still fully opaque. The 4000 that follow are enough for
  // the whole fade.
  for (int i = 0; i < 45; ++i) engine_.Tick(20);
  EXPECT_EQ(view_->m_pDoubleCountBoard->GetAlpha(), 1.0);
  for (int i = 0; i < 200; ++i) engine_.Tick(20);
  EXPECT_EQ(view_->m_pDoubleCountBoard->GetAlpha(), 0.0);
}

TEST_F(TablePhases, DoublingInsteadOfWinningNeedsTheWinButtonAndPassesOnADiscard) {
  view_->EnableClaimButton(CDuoTableView::CLAIM_KIND_WIN, 0);
  // With the win button disabled there is no win to give up, so nothing may be sent.
  view_->RequestDouble();
  WireMessage none;
  EXPECT_FALSE(server_->TakeRequest(table::REQ_DOUBLE, none, 200));

  // The reply is set before the event, since the server answers as soon as the request arrives.
  // Its word 3 is the new doubling count, which the digits show as 2.
  server_->SetReply(table::REQ_DOUBLE, {10, PayloadBuilder(4).Word(0, 3).Bytes()});
  view_->SetWinHintValues(128, 2560);
  EXPECT_TRUE(view_->m_pBtnWin->IsInputEnabled());
  view_->SetWinOnDiscard(true);
  view_->ShowWinHint(1);
  Event(CDuoTableView::EVENT_WIN_HINT_DOUBLE);
  const WireMessage doubled = Request(table::REQ_DOUBLE);
  EXPECT_EQ(doubled.data.size(), 20u);
  EXPECT_EQ(Word(doubled, 12), 0);
  EXPECT_EQ(Word(doubled, 16), 1);
  EXPECT_FALSE(Shown(view_->m_pWinHint));
  EXPECT_EQ(view_->m_pDoubleCountDigits->GetValue(), 2);
  // Giving up the win takes away the option and the button, so the same win cannot be claimed
  // after the doubling.
  EXPECT_EQ(view_->m_WinOption.bEnabled, 0);
  EXPECT_FALSE(view_->m_pBtnWin->IsInputEnabled());
  EXPECT_EQ(view_->sounds.back(), "SND加倍");
  // As the win was on a discard, a second request has to follow the doubling one; Request fails
  // the test if it does not come.
  Request(229005);
}

// --- the winning-tile panel

class WinningTilePanel : public TablePhases {
 protected:
  // One winning tile: its shape, how many of it are still unseen, and the fans it would bring.
  struct Entry {
    int32_t shape, unseen, fans;
  };
  // Fills the pending option record and marks the own hand as declared, without which no panel is
  // shown. The count is at byte 4, then come three lists of ten words at 8, 48 and 88, and the
  // minimum at 128. More than ten entries would run from one list into the next.
  void Declare(const std::vector<Entry>& entries, int32_t minimum) {
    view_->m_bTingDeclared[0] = 1;
    auto& record = view_->m_PendingActionOption;
    record.fill(0);
    platform::WriteLe32(&record[4], uint32_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      platform::WriteLe32(&record[8 + 4 * i], uint32_t(entries[i].shape));
      platform::WriteLe32(&record[48 + 4 * i], uint32_t(entries[i].unseen));
      platform::WriteLe32(&record[88 + 4 * i], uint32_t(entries[i].fans));
    }
    platform::WriteLe32(&record[128], uint32_t(minimum));
  }
  std::vector<int> ShownCells() const {
    std::vector<int> cells;
    for (int i = 0; i < CDuoTableView::TING_CELLS; ++i) {
      if (Shown(view_->m_apWinTileCells[size_t(i)])) cells.push_back(i);
    }
    return cells;
  }
  // Colours are read in the cell's own coordinates. Even cells are the left entries of a row and
  // odd cells the right ones, so the same part of an entry is found at different x values.
  uint32_t Pixel(int cell, int x, int y) const { return view_->m_apWinTileCells[size_t(cell)]->GetPixelColour(x, y); }
};

TEST_F(WinningTilePanel, OneTileStandsAloneAndThreeFillTheirLastRow) {
  // Panel height: rows of 50, a top of 20 and a bottom of 16; its bottom 200 above the area's.
  struct Case {
    int count;
    std::vector<int> cells;
    double topY;
    std::vector<double> cellYs;
    double bottomY;
  };
  const Case cases[] = {
      {1, {0}, 768 - 86 - 200 + 10, {527}, 552 + 8},
      {3, {0, 1, 2, 3}, 768 - 136 - 200 + 10, {477, 477, 527, 527}, 552},
  };
  SetArea(1024, 768);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // One tile makes one row, 50 + 20 + 16 = 86 high; three make two rows, 136 high. The panel's
    // bottom is at 568, so a single row starts at 482 and its cell has its centre at 482 + 20 + 25
    // = 527. Three tiles still show four cells, because the last row is filled up.
    Declare(std::vector<Entry>(size_t(c.count), Entry{5, 2, 12}), 10);
    view_->LayoutWinningTilePanel();
    view_->ShowWinningTiles(1, -1);
    EXPECT_EQ(ShownCells(), c.cells);
    EXPECT_TRUE(Shown(view_->m_pWinTilesTop) && Shown(view_->m_pWinTilesBottom) && Shown(view_->m_pBtnWinTilesHide));
    EXPECT_EQ(view_->m_pWinTilesTop->GetX(), 1024 - 90);
    EXPECT_EQ(view_->m_pWinTilesTop->GetY(), c.topY);
    for (size_t i = 0; i < c.cellYs.size(); ++i) {
      EXPECT_EQ(view_->m_apWinTileCells[i]->GetX(), 1024 - 90) << i;
      EXPECT_EQ(view_->m_apWinTileCells[i]->GetY(), c.cellYs[i]) << i;
    }
    EXPECT_EQ(view_->m_pWinTilesBottom->GetY(), c.bottomY);
    const int panelHeight = (c.count + 1) / 2 * 50 + 36;
    EXPECT_EQ(view_->m_pBtnWinTilesHide->GetX(), 1024 - 180 - 2);
    EXPECT_EQ(view_->m_pBtnWinTilesHide->GetY(), 768 - panelHeight / 2 - 200);
    EXPECT_EQ(view_->m_pBtnWinTilesShow->GetX(), 1024 - 12);
    view_->HideWinningTilePanel();
    EXPECT_TRUE(ShownCells().empty());
    EXPECT_FALSE(Shown(view_->m_pWinTilesTop) || Shown(view_->m_pWinTilesBottom));
  }
}

TEST_F(WinningTilePanel, TheBottomOverlapsTheLastRowMoreTheLongerTheList) {
  // From the bottom of the last cell: +5 for two tiles, 0 for three or four, then 5 more for each two.
  const std::pair<int, double> cases[] = {{2, 5}, {3, 0}, {4, 0}, {5, -5}, {6, -10},
                                          {7, -10}, {8, -15}, {9, -15}, {10, -20}};
  for (const auto& [count, offset] : cases) {
    Declare(std::vector<Entry>(size_t(count), Entry{5, 2, 12}), 10);
    view_->LayoutWinningTilePanel();
    // The right cell of the last row: 3 for three or four tiles, 5 for five or six. The panel is
    // not shown in this test, so the places come from the layout alone.
    const int lastRowCell = (count + 1) / 2 * 2 - 1;
    EXPECT_EQ(view_->m_pWinTilesBottom->GetY(), view_->m_apWinTileCells[size_t(lastRowCell)]->GetBottom() + offset)
        << count;
  }
}

TEST_F(WinningTilePanel, TilesBelowTheMinimumOrUnseenNoMoreAreCoveredAndTheOfferedOneIsHighlighted) {
  // Cell 0 reaches the minimum exactly, cell 1 is one below it, cell 2 has none left unseen.
  Declare({{5, 2, 10}, {6, 2, 9}, {7, 0, 30}}, 10);
  view_->ShowWinningTiles(1, 5);
  // A corner that neither tile nor stamp covers gives the background's colour. An entry that
  // cannot win is covered, so the point where its tile would be has the background's colour too.
  const uint32_t background = Pixel(0, 170, 48);
  EXPECT_NE(Pixel(0, 25, 20), background);
  // This point lies on the frame that marks the offered tile, here shape 5 in the left cell; for a
  // right cell the same spot is at x = 101.
  EXPECT_NE(Pixel(0, 17, 1), background);
  EXPECT_EQ(Pixel(1, 107, 20), Pixel(1, 170, 48));
  EXPECT_EQ(Pixel(2, 25, 20), Pixel(2, 170, 48));
  // The right entry's stamp lies in the row's left half, which its background leaves clear: it goes
  // with the rest of the entry and does not stand over the left one.
  EXPECT_EQ(Pixel(1, 20, 20), Pixel(1, 80, 25));

  // A shape that is not listed, and -1, highlight nothing.
  for (int highlight : {9, -1}) {
    view_->ShowWinningTiles(1, highlight);
    EXPECT_EQ(Pixel(0, 17, 1), background) << highlight;
  }
  // Shape 6 is listed, but it is one fan below the minimum, and a covered entry shows no highlight
  // even when its tile is the one offered.
  view_->ShowWinningTiles(1, 6);
  EXPECT_EQ(Pixel(1, 101, 1), Pixel(1, 170, 48));
}

// The entries are valid throughout, so it is the missing declaration and then the looker-on that
// keep the panel away. The last part lifts both and claims 99 entries, where showing has to stop
// at the ten cells there are.
TEST_F(WinningTilePanel, ALookerOnOrAnUndeclaredHandShowsNoPanel) {
  Declare({{5, 2, 12}, {6, 2, 12}}, 10);
  view_->m_bTingDeclared[0] = 0;
  view_->ShowWinningTiles(1, -1);
  EXPECT_TRUE(ShownCells().empty());
  view_->m_bTingDeclared[0] = 1;
  services_.lookerOn = true;
  view_->ShowWinningTiles(1, -1);
  EXPECT_TRUE(ShownCells().empty());
  EXPECT_FALSE(Shown(view_->m_pWinTilesTop));
  services_.lookerOn = false;
  // A count beyond the ten cells is held to them.
  platform::WriteLe32(&view_->m_PendingActionOption[4], 99);
  view_->ShowWinningTiles(1, -1);
  EXPECT_EQ(ShownCells().size(), 10u);
}

}  // namespace
}  // namespace tabletest
