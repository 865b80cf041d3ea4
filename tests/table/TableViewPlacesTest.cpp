// The two-player view's wall (sides, starts, depths), the wall kept in step with the table record,
// the deal, the melds of a table joined in progress and the own hand row's queries and drag target.
// Expected values are worked out by hand from the table record's layout and the wall's geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "platform/ProgramFolder.h"
#include "shell/app/GameAppServices.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

using table::CMahjongTileSprite;

// Offsets of the table record.
constexpr size_t kBankerChair = 0x2C;
constexpr size_t kCurrentChair = 0x34;
constexpr size_t kGameFlags = 0x38;
constexpr size_t kWallStart = 0x80;
constexpr size_t kIndicatorPlace = 0x84;
constexpr size_t kIndicatorTile = 0x90;
constexpr size_t kTailDraws = 0x94;
constexpr size_t kWallHead = 0x98;
constexpr size_t kTileCounts = 0x12F4;
constexpr size_t kOwnTiles = 0x12FC;
// The meld lists in the record's tail (which starts at 196): 688 bytes each, entries of 28 bytes,
// 6 per chair, the chairs' counts after 4 × 6 entries.
constexpr size_t kTail = 196;
constexpr size_t kMeldListBytes = 688;
constexpr size_t kMeldCounts = 672;

constexpr int32_t kDoublingFlag = 0x2000;
constexpr int32_t kDiscardPhaseFlag = 0x100;
constexpr int32_t kExchangeFlag = 0x4000;

// A table record of a hand without an indicator tile.
PayloadBuilder TableRecord() {
  PayloadBuilder record(kTableInfoBytes);
  record.Word(kIndicatorPlace, W(-1)).Word(kIndicatorTile, W(-1));
  return record;
}

// list 1-5, chair, entry: tiles (-1 where unused) and the chair the tile came from.
void PutMeld(PayloadBuilder& record, int list, int chair, int entry, std::array<int32_t, 4> tiles, int32_t source) {
  const size_t at = kTail + kMeldListBytes * size_t(list - 1) + (size_t(chair) * 6 + size_t(entry)) * 28;
  for (size_t i = 0; i < 4; ++i) record.Word(at + 4 * i, W(tiles[i]));
  record.Word(at + 16, W(source));
}

void PutMeldCount(PayloadBuilder& record, int list, int chair, int32_t count) {
  record.Word(kTail + kMeldListBytes * size_t(list - 1) + kMeldCounts + 4 * size_t(chair), W(count));
}

// One call of a meld or kong layout: the placer, its seat, kind and flag, and the record's 16 words.
struct LayoutCall {
  std::string placer;
  int seat = 0;
  int kind = 0;
  int fromPool = 0;
  std::array<int32_t, 16> words{};
  friend bool operator==(const LayoutCall&, const LayoutCall&) = default;
};

std::ostream& operator<<(std::ostream& out, const LayoutCall& call) {
  out << call.placer << " seat " << call.seat << " kind " << call.kind << " flag " << call.fromPool << " words";
  for (int32_t word : call.words) out << ' ' << word;
  return out;
}

// A record whose words 3-8 are given, the rest 0.
std::array<int32_t, 16> Words(int32_t chair, int32_t source, int32_t tile, int32_t w6, int32_t w7, int32_t w8) {
  std::array<int32_t, 16> words{};
  words[3] = chair;
  words[4] = source;
  words[5] = tile;
  words[6] = w6;
  words[7] = w7;
  words[8] = w8;
  return words;
}

// The two-player view with what it hands on written down: the layouts it asks for, the events it is
// sent, the sounds it plays and the hand rebinding.
struct RecordingView : table::CDuoTableView {
  using CDuoTableView::CDuoTableView;
  using CDuoTableView::HandleEvent;

  // Records the events it is sent, handling none; the making of its hidden
  // parts on the engine's first turn goes on as in the view a player has.
  int32_t HandleEvent(EngineEvent* ev) override {
    if (ev->eventId == CMD_MAKE_HIDDEN_PARTS) return CDuoTableView::HandleEvent(ev);
    events.push_back(*ev);
    return 0;
  }
  void LayOutMeld(int seat, int kind, const uint8_t* record, int fromPool) override {
    Record("meld", seat, kind, record, fromPool);
    if (layOut) CDuoTableView::LayOutMeld(seat, kind, record, fromPool);
  }
  void LayOutDiscardKong(int seat, const uint8_t* record, int fromPool) override {
    Record("discard kong", seat, 0, record, fromPool);
    if (layOut) CDuoTableView::LayOutDiscardKong(seat, record, fromPool);
  }
  void LayOutAddedKong(int seat, const uint8_t* record, int fromPool) override {
    Record("added kong", seat, 0, record, fromPool);
    if (layOut) CDuoTableView::LayOutAddedKong(seat, record, fromPool);
  }
  void LayOutConcealedKong(int seat, const uint8_t* record, int fromPool) override {
    Record("concealed kong", seat, 0, record, fromPool);
    if (layOut) CDuoTableView::LayOutConcealedKong(seat, record, fromPool);
  }
  void PlayTableSound(const char* name) override { sounds.push_back(name); }
  void RebindHandClicks() override { ++rebinds; }
  // Flowers here are the tiles from 64 on.
  int IsFlower(int32_t tile) const override { return tile >= 64 ? 1 : 0; }

  void Record(const char* placer, int seat, int kind, const uint8_t* record, int fromPool) {
    LayoutCall call{placer, seat, kind, fromPool, {}};
    for (size_t i = 0; i < 16; ++i) call.words[i] = int32_t(platform::ReadLe32(record + 4 * i));
    layouts.push_back(call);
  }

  std::vector<EngineEvent> events;
  std::vector<LayoutCall> layouts;
  std::vector<std::string> sounds;
  int rebinds = 0;
  // Whether the layouts also lay the melds out.
  bool layOut = false;
};

// The view in a headless engine with its pool of 168 sprites, the own chair as given.
class PlacesTable : public testing::Test {
 protected:
  void SetUp() override { Make(0); }

  void Make(int ownChair) {
    app_.CmdLine().chair = ownChair;
    view_ = new RecordingView(table::DuoTableLinks{&app_, &services_, nullptr, &store_});
    engine_.objects->AddObject(view_, engine_.root);
    for (CMahjongTileSprite*& sprite : view_->m_apTileSprites) {
      sprite = new table::CDuoTileSprite;
      view_->AddObject(sprite);
    }
  }

  void Store(const PayloadBuilder& record) { ASSERT_TRUE(store_.StoreTableInfo(record.Bytes())); }

  int FreeSprites() const {
    return int(std::count_if(view_->m_apTileSprites.begin(), view_->m_apTileSprites.end(),
                             [](const CMahjongTileSprite* s) { return s->m_nRowKind == table::ROW_FREE; }));
  }

  // Every sprite in use stands in exactly one place, and every place holds a sprite in use.
  void ExpectEachSpriteInOnePlace() const {
    std::string fault;
    EXPECT_TRUE(view_->CheckTileSprites(fault)) << fault;
  }

  std::set<int> EmptyWallPlaces() const {
    std::set<int> empty;
    for (int place = 0; place < 72; ++place) {
      if (view_->m_apWallTiles[size_t(place)] == nullptr) empty.insert(place);
    }
    return empty;
  }

  HeadlessEngine engine_{1024, 768};
  TableApp app_;
  table::CDuoGameData store_{app_};
  shell::GameAppServices services_{app_, nullptr, nullptr, &store_};
  RecordingView* view_ = nullptr;
};

// --- the wall

struct WallCase {
  int ownChair;
  int firstHalfSeat;   // the seat of wall places 0-35
  int secondHalfSeat;  // and of 36-71
  int side0Start;
  int side1Start;
};

class WallSides : public PlacesTable, public testing::WithParamInterface<WallCase> {
 protected:
  void SetUp() override { Make(GetParam().ownChair); }
};

TEST_P(WallSides, SeventyTwoTilesInTwoSidesOfEighteenStacks) {
  const WallCase& c = GetParam();
  std::array<int32_t, 4> counts{};
  view_->GetWallStackCounts(counts.data());
  EXPECT_EQ(counts, (std::array<int32_t, 4>{18, 18, 0, 0}));
  EXPECT_EQ(view_->GetSideWallStart(0), c.side0Start);
  EXPECT_EQ(view_->GetSideWallStart(1), c.side1Start);
  EXPECT_EQ(view_->GetSideWallStart(2), 0);

  view_->BuildWall();
  for (int place = 0; place < 72; ++place) {
    const CMahjongTileSprite* s = view_->m_apWallTiles[size_t(place)];
    ASSERT_NE(s, nullptr) << place;
    const int seat = place < 36 ? c.firstHalfSeat : c.secondHalfSeat;
    const bool upper = place % 2 == 0;
    EXPECT_EQ(s->m_nRowKind, table::ROW_WALL) << place;
    EXPECT_EQ(s->m_nSeat, seat) << place;
    EXPECT_EQ(s->m_nRowSize, 36) << place;
    EXPECT_EQ(s->m_nIndex, place % 36) << place;
    // The own side stands in front of the opponent's: 1600/1400 against 1200/1000.
    EXPECT_EQ(s->m_nDepth, seat == 3 ? (upper ? 1600 : 1400) : (upper ? 1200 : 1000)) << place;
  }
  for (size_t place = 72; place < view_->m_apWallTiles.size(); ++place) EXPECT_EQ(view_->m_apWallTiles[place], nullptr);
  EXPECT_EQ(FreeSprites(), 168 - 72);
  ExpectEachSpriteInOnePlace();
}

INSTANTIATE_TEST_SUITE_P(OwnChair, WallSides, testing::Values(WallCase{0, 1, 3, 0, 36}, WallCase{1, 3, 1, 36, 0}),
                         [](const testing::TestParamInfo<WallCase>& info) {
                           return "Chair" + std::to_string(info.param.ownChair);
                         });

TEST_F(PlacesTable, TheWallLiesInTheCentreWhileTheDoublingIsChosen) {
  Store(TableRecord().Word(kGameFlags, W(kDoublingFlag | 1)));
  view_->BuildWall();
  for (int place = 0; place < 72; ++place) EXPECT_EQ(view_->m_apWallTiles[size_t(place)]->m_nRowKind, table::ROW_GAME);
}

TEST_F(PlacesTable, ARebuiltWallTakesItsOwnSpritesBackAndAShortPoolStopsIt) {
  view_->BuildWall();
  view_->BuildWall();
  EXPECT_EQ(FreeSprites(), 168 - 72);
  ExpectEachSpriteInOnePlace();

  // Five free sprites: two stacks and the upper tile of a third, then nothing.
  view_->m_apWallTiles.fill(nullptr);
  for (CMahjongTileSprite* s : view_->m_apTileSprites) s->m_nRowKind = table::ROW_RIVER;
  for (int i : {3, 50, 51, 90, 167}) view_->m_apTileSprites[size_t(i)]->Reset();
  view_->BuildWall();
  EXPECT_EQ(EmptyWallPlaces().size(), 72u - 5u);
  for (int place = 0; place < 5; ++place) EXPECT_NE(view_->m_apWallTiles[size_t(place)], nullptr) << place;
  EXPECT_EQ(view_->m_apWallTiles[0], view_->m_apTileSprites[3]);
  EXPECT_EQ(view_->m_apWallTiles[4], view_->m_apTileSprites[167]);
  EXPECT_EQ(FreeSprites(), 0);
}

TEST_F(PlacesTable, ShowWallShowsOrHidesEveryWallTile) {
  view_->BuildWall();
  view_->m_apWallTiles[7] = nullptr;
  view_->ShowWall(0);
  for (int place = 0; place < 72; ++place) {
    if (const CMahjongTileSprite* s = view_->m_apWallTiles[size_t(place)]) {
      EXPECT_EQ(s->m_bPlaced, 0);
      EXPECT_FALSE(s->IsShown());
    }
  }
  view_->ShowWall(1);
  EXPECT_EQ(view_->m_apWallTiles[8]->m_bPlaced, 1);
  EXPECT_TRUE(view_->m_apWallTiles[8]->IsShown());
}

// --- the wall kept in step with the table record

struct SyncCase {
  const char* name;
  int32_t start, head, tailDraws, indicatorPlace, indicatorTile;
  std::set<int> emptied;
  int faceUpPlace;  // -1: every wall tile face down
};

// The log lines about a damaged table record.
int RecordLines(const std::string& log) {
  int lines = 0;
  for (size_t at = log.find("table record"); at != std::string::npos; at = log.find("table record", at + 1)) ++lines;
  return lines;
}

std::set<int> Range(int from, int to) {
  std::set<int> places;
  for (int place = from; place < to; ++place) places.insert(place);
  return places;
}

std::set<int> Plus(std::set<int> a, std::initializer_list<int> b) {
  a.insert(b);
  return a;
}

class WallSync : public PlacesTable, public testing::WithParamInterface<SyncCase> {};

TEST_P(WallSync, EmptiesTheDrawnPlacesAndTurnsTheIndicator) {
  const SyncCase& c = GetParam();
  Store(TableRecord()
            .Word(kWallStart, W(c.start))
            .Word(kWallHead, W(c.head))
            .Word(kTailDraws, W(c.tailDraws))
            .Word(kIndicatorPlace, W(c.indicatorPlace))
            .Word(kIndicatorTile, W(c.indicatorTile)));
  view_->BuildWall();
  view_->SyncWallWithTable();
  EXPECT_EQ(EmptyWallPlaces(), c.emptied);
  EXPECT_EQ(FreeSprites(), 168 - 72 + int(c.emptied.size()));
  for (int place = 0; place < 72; ++place) {
    const CMahjongTileSprite* s = view_->m_apWallTiles[size_t(place)];
    if (s == nullptr) continue;
    EXPECT_EQ(s->m_bFaceUp, place == c.faceUpPlace ? 1 : 0) << place;
    EXPECT_EQ(s->m_nTileId, place == c.faceUpPlace ? c.indicatorTile : table::TILE_NO_TILE) << place;
  }
  ExpectEachSpriteInOnePlace();
}

INSTANTIATE_TEST_SUITE_P(
    Records, WallSync,
    testing::Values(
        // A dealt hand: 27 tiles from the start.
        SyncCase{"Dealt", 10, 37, 0, -1, -1, Range(10, 37), -1},
        SyncCase{"Indicator", 10, 37, 0, 8, 5, Range(10, 37), 8},
        // From the start backwards, two to a stack, the upper tile first: 70, 71, 68.
        SyncCase{"TailFromZero", 0, 27, 3, -1, -1, Plus(Range(0, 27), {70, 71, 68}), -1},
        // The first tail place is the indicator's: its lower tile goes and the count steps by two.
        SyncCase{"TailOverIndicator", 10, 37, 4, 8, 5, Plus(Range(10, 37), {9, 6, 7}), 8},
        // A count that ends on the indicator's step is passed, never met: the walk still ends.
        SyncCase{"CountOnIndicator", 10, 37, 1, 8, 5, Plus(Range(10, 37), {9}), 8},
        SyncCase{"HeadWraps", 60, 5, 0, -1, -1, Plus(Range(60, 72), {0, 1, 2, 3, 4}), -1},
        SyncCase{"HeadAtStart", 20, 20, 0, -1, -1, Range(0, 72), -1},
        // Damaged records: the damaged part is left, the rest applied.
        SyncCase{"StartOutside", 72, 10, 2, 8, 5, {}, 8},
        SyncCase{"HeadOutside", 10, -1, 2, 8, 5, {}, 8},
        SyncCase{"TailCountOutside", 10, 37, 73, -1, -1, {}, -1},
        SyncCase{"IndicatorOutside", 10, 37, 0, 72, 5, Range(10, 37), -1},
        // The game's tiles are 0-35 and 108-143.
        SyncCase{"IndicatorTileOutside", 10, 37, 0, 8, 36, Range(10, 37), -1},
        SyncCase{"HonourIndicator", 10, 37, 0, 8, 108, Range(10, 37), 8}),
    [](const testing::TestParamInfo<SyncCase>& info) { return std::string(info.param.name); });

TEST_F(PlacesTable, ADamagedWallRecordWritesOneLogLine) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("wall-log." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  view_->BuildWall();
  platform::SetProgramFolder(folder.string() + "/");
  Store(TableRecord().Word(kWallStart, W(99)).Word(kIndicatorPlace, W(-5)).Word(kIndicatorTile, W(3)));
  view_->SyncWallWithTable();
  platform::SetProgramFolder("");
  std::ifstream log(folder / "GameRun.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  EXPECT_EQ(RecordLines(text), 1) << text;
  EXPECT_EQ(EmptyWallPlaces().size(), 0u);
}

// --- the deal

PayloadBuilder DealRecord(int32_t flags, int32_t ownCount, int32_t otherCount) {
  PayloadBuilder record = TableRecord();
  record.Word(kGameFlags, W(flags | 1)).Word(kTileCounts, W(ownCount)).Word(kTileCounts + 4, W(otherCount));
  for (int i = 0; i < 32; ++i) record.Word(kOwnTiles + 4 * size_t(i), W(i < ownCount ? 108 + i : -1));
  return record;
}

TEST_F(PlacesTable, TheDealGivesBothRowsThirteenTilesAndTheOwnRowItsFaces) {
  Store(DealRecord(0, 13, 13));
  view_->DealHands();
  view_->ResetHands();
  for (int seat : {1, 3}) {
    const auto& row = view_->m_apHandTiles[size_t(seat)];
    EXPECT_EQ(row[0], nullptr) << seat;
    for (int place = 1; place <= 13; ++place) {
      const CMahjongTileSprite* s = row[size_t(place)];
      ASSERT_NE(s, nullptr) << seat << "/" << place;
      EXPECT_EQ(s->m_nRowKind, table::ROW_HAND);
      EXPECT_EQ(s->m_bMovable, 1);
      EXPECT_EQ(s->m_nSeat, seat);
      EXPECT_EQ(s->m_nIndex, place);
      EXPECT_EQ(s->m_nRowSize, 14);
      // The own tiles in the store's order from place 1; the opponent's stay unknown.
      EXPECT_EQ(s->m_nTileId, seat == 3 ? 108 + place - 1 : table::TILE_NO_TILE);
      EXPECT_EQ(s->m_bFaceUp, seat == 3 ? 1 : 0);
      EXPECT_EQ(s->m_bPlaced, seat == 3 ? 1 : 0);
    }
    EXPECT_EQ(row[14], nullptr);
  }
  EXPECT_EQ(FreeSprites(), 168 - 26);
  ExpectEachSpriteInOnePlace();
}

TEST_F(PlacesTable, TheChairToMoveTakesPlaceZeroAndTheOwnTilesStartThere) {
  // Own chair 0 is to discard first: its fourteenth tile stands at place 0.
  Store(DealRecord(kDiscardPhaseFlag, 14, 13).Word(kCurrentChair, 0));
  view_->DealHands();
  view_->ResetHands();
  const auto& own = view_->m_apHandTiles[3];
  ASSERT_NE(own[0], nullptr);
  EXPECT_EQ(own[0]->m_nIndex, 0);
  EXPECT_EQ(own[0]->m_nSeat, 3);
  for (int place = 0; place <= 13; ++place) EXPECT_EQ(own[size_t(place)]->m_nTileId, 108 + place) << place;
  EXPECT_EQ(view_->m_apHandTiles[1][0], nullptr);

  // In the exchange every chair holding 14 tiles gets place 0, whoever is to move.
  Store(DealRecord(kExchangeFlag, 13, 14).Word(kCurrentChair, 0));
  view_->DealHands();
  view_->ResetHands();
  EXPECT_EQ(view_->m_apHandTiles[3][0], nullptr);
  ASSERT_NE(view_->m_apHandTiles[1][0], nullptr);
  EXPECT_EQ(view_->m_apHandTiles[1][0]->m_bPlaced, 1);
  EXPECT_EQ(FreeSprites(), 168 - 27);
  ExpectEachSpriteInOnePlace();
}

TEST_F(PlacesTable, ALookerOnSeesNoOwnTilesAndAHostileCountStaysInTheRow) {
  app_.CmdLine().lookerOn = 1;
  Store(DealRecord(0, 13, 13));
  view_->DealHands();
  view_->ResetHands();
  for (int place = 1; place <= 13; ++place) {
    EXPECT_EQ(view_->m_apHandTiles[3][size_t(place)]->m_nTileId, table::TILE_NO_TILE);
    EXPECT_EQ(view_->m_apHandTiles[3][size_t(place)]->m_bFaceUp, 0);
  }
  app_.CmdLine().lookerOn = 0;
  Store(DealRecord(0, 13, 13).Word(kTileCounts, W(500)));
  view_->ResetHands();
  for (int place = 1; place <= 13; ++place) EXPECT_EQ(view_->m_apHandTiles[3][size_t(place)]->m_nTileId, 108 + place - 1);
  EXPECT_EQ(view_->m_apHandTiles[3][14], nullptr);
}

TEST_F(PlacesTable, TheDealShowsTheBankersHandFirstThenTheOtherAndEnds) {
  // Own chair 0, banker chair 1: the top seat first.
  Store(DealRecord(kDiscardPhaseFlag, 13, 14).Word(kBankerChair, 1).Word(kCurrentChair, 1));
  view_->BuildWall();
  view_->StartDealAnimation();
  for (int seat : {1, 3}) {
    for (int place = 1; place <= 13; ++place) EXPECT_EQ(view_->m_apHandTiles[size_t(seat)][size_t(place)]->m_bPlaced, 1);
  }
  EXPECT_EQ(view_->m_apHandTiles[1][0]->m_bPlaced, 1);
  std::vector<std::pair<int, EngineEvent>> seen;
  for (int ms = 0; ms <= 1200; ms += 100) {
    engine_.Tick(ms == 0 ? 0 : 100);
    for (const EngineEvent& ev : view_->events) seen.emplace_back(ms, ev);
    view_->events.clear();
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].first, 0);
  EXPECT_EQ(seen[0].second.eventId, 80001109u);
  EXPECT_EQ(seen[0].second.param1, 1u);
  EXPECT_EQ(seen[1].first, 500);
  EXPECT_EQ(seen[1].second.eventId, 80001109u);
  EXPECT_EQ(seen[1].second.param1, 3u);
  EXPECT_EQ(seen[2].first, 1000);
  EXPECT_EQ(seen[2].second.eventId, 80001110u);
  for (const auto& [ms, ev] : seen) EXPECT_EQ(ev.targetId, view_->GetId());
}

TEST_F(PlacesTable, ADiscardSoundsAndRelaysTheRow) {
  view_->PlayDiscardSound(1);
  view_->PlayDiscardSound(3);
  EXPECT_EQ(view_->sounds, (std::vector<std::string>{"SndThrow", "SndThrow"}));
  // Only the own row's tiles are clicked.
  EXPECT_EQ(view_->rebinds, 1);
}

// --- the melds of a table joined in progress

TEST_F(PlacesTable, MeldsAreRestoredFromTheFiveListsInTheirOrder) {
  PayloadBuilder record = TableRecord();
  // Pungs, chows, kongs on a discard, concealed kongs, added kongs; chair 0 is the own chair.
  PutMeld(record, 1, 0, 0, {4, 5, 6, -1}, 1);
  PutMeld(record, 1, 0, 1, {7, 8, 9, -1}, 1);
  PutMeldCount(record, 1, 0, 2);
  PutMeld(record, 2, 1, 0, {10, 14, 18, -1}, 0);
  PutMeldCount(record, 2, 1, 1);
  PutMeld(record, 3, 1, 0, {20, 21, 22, 23}, 0);
  PutMeldCount(record, 3, 1, 1);
  PutMeld(record, 4, 0, 0, {30, 31, 32, 33}, 0);
  PutMeldCount(record, 4, 0, 1);
  PutMeld(record, 5, 1, 0, {110, 111, 112, 113}, 1);
  PutMeldCount(record, 5, 1, 1);
  // Chairs 2 and 3 of the record are no chairs of this table.
  PutMeld(record, 1, 2, 0, {50, 51, 52, -1}, 0);
  PutMeldCount(record, 1, 2, 1);
  Store(record);
  view_->DealHands();
  view_->RestoreMelds();
  const std::vector<LayoutCall> expected = {
      {"meld", 3, 1, 1, Words(0, 1, 6, 4, 5, -1)},
      {"meld", 3, 1, 1, Words(0, 1, 9, 7, 8, -1)},
      {"meld", 1, 3, 1, Words(1, 0, 18, 10, 14, -1)},
      {"discard kong", 1, 0, 1, Words(1, 0, 23, 20, 21, 22)},
      {"added kong", 1, 0, 1, Words(1, 1, 113, 110, 111, 112)},
      {"concealed kong", 3, 0, 1, Words(0, 0, 33, 30, 31, 32)},
  };
  EXPECT_EQ(view_->layouts, expected);
  for (int seat : {1, 3}) {
    for (int place = 1; place <= 13; ++place) EXPECT_EQ(view_->m_apHandTiles[size_t(seat)][size_t(place)]->m_bPlaced, 1);
  }
}

// The sprites a restored table ends with: chair 0 (own) has 7 concealed tiles, a pung claimed from
// chair 1 and a concealed kong; chair 1 has 10 concealed tiles and a kong on chair 0's discard.
TEST_F(PlacesTable, RestoredMeldsStandAtTheEndsOfTheirRows) {
  PayloadBuilder record = DealRecord(0, 7, 10);
  PutMeld(record, 1, 0, 0, {4, 5, 6, -1}, 1);
  PutMeldCount(record, 1, 0, 1);
  PutMeld(record, 4, 0, 0, {30, 31, 32, 33}, 0);
  PutMeldCount(record, 4, 0, 1);
  PutMeld(record, 3, 1, 0, {20, 21, 22, 23}, 0);
  PutMeldCount(record, 3, 1, 1);
  Store(record);
  view_->layOut = true;
  view_->DealHands();
  view_->ResetHands();
  view_->RestoreMelds();

  struct Expected {
    int place;
    int32_t tile;
    int faceUp, meldType, index, meldNumber, faceSeat;
  };
  const auto expect = [this](int seat, const Expected& e) {
    const CMahjongTileSprite* s = view_->m_apHandTiles[size_t(seat)][size_t(e.place)];
    ASSERT_NE(s, nullptr) << seat << "/" << e.place;
    EXPECT_EQ(s->m_nTileId, e.tile) << seat << "/" << e.place;
    EXPECT_EQ(s->m_bFaceUp, e.faceUp) << seat << "/" << e.place;
    EXPECT_EQ(s->m_nMeldType, e.meldType) << seat << "/" << e.place;
    EXPECT_EQ(s->m_nIndex, e.index) << seat << "/" << e.place;
    EXPECT_EQ(s->m_nRowSize, e.meldNumber) << seat << "/" << e.place;
    EXPECT_EQ(s->m_nFaceSeat, e.faceSeat) << seat << "/" << e.place;
    EXPECT_EQ(s->m_bPlaced, 1) << seat << "/" << e.place;
    EXPECT_EQ(s->m_bMovable, 0) << seat << "/" << e.place;
    EXPECT_EQ(s->m_nSeat, seat) << seat << "/" << e.place;
    EXPECT_EQ(s->m_nRowKind, table::ROW_HAND) << seat << "/" << e.place;
  };
  const auto& own = view_->m_apHandTiles[3];
  // The own concealed tiles stay at places 1-7; the pung took places 11-13 and the kong's three
  // tiles 8-10 from the row's end.
  for (int place = 1; place <= 7; ++place) {
    ASSERT_NE(own[size_t(place)], nullptr);
    EXPECT_EQ(own[size_t(place)]->m_nTileId, 108 + place - 1);
    EXPECT_EQ(own[size_t(place)]->m_bMovable, 1);
  }
  for (int place : {0, 8, 9, 14}) EXPECT_EQ(own[size_t(place)], nullptr) << place;
  // The pung in the top four places, meld number 0, turned toward the seat it was claimed from.
  std::multiset<int32_t> pung;
  for (int place = 15; place <= 17; ++place) {
    ASSERT_NE(own[size_t(place)], nullptr) << place;
    pung.insert(own[size_t(place)]->m_nTileId);
    EXPECT_EQ(own[size_t(place)]->m_nMeldType, 1);
    EXPECT_EQ(own[size_t(place)]->m_nIndex, 17 - place);
    EXPECT_EQ(own[size_t(place)]->m_nRowSize, 0);
    EXPECT_EQ(own[size_t(place)]->m_bFaceUp, 1);
    EXPECT_EQ(own[size_t(place)]->m_nFaceSeat, 1);
  }
  EXPECT_EQ(pung, (std::multiset<int32_t>{4, 5, 6}));
  // The concealed kong below it: three hidden tiles and the fourth, from the pool, shown to its owner.
  expect(3, {13, 30, 0, 2, 0, 1, 1});
  expect(3, {12, 31, 0, 2, 1, 1, 1});
  expect(3, {11, 32, 0, 2, 2, 1, 1});
  expect(3, {10, 33, 1, 2, 3, 1, 1});
  // The opponent's kong on the own discard: the claimed tile at position 1, all faces toward the own seat.
  const auto& top = view_->m_apHandTiles[1];
  expect(1, {17, 20, 1, 2, 0, 0, 3});
  expect(1, {16, 23, 1, 2, 1, 0, 3});
  expect(1, {15, 21, 1, 2, 2, 0, 3});
  expect(1, {14, 22, 1, 2, 3, 0, 3});
  for (int place = 1; place <= 10; ++place) {
    ASSERT_NE(top[size_t(place)], nullptr);
    EXPECT_EQ(top[size_t(place)]->m_nTileId, table::TILE_NO_TILE);
    EXPECT_EQ(top[size_t(place)]->m_bPlaced, 1);
  }
  for (int place : {0, 11, 12, 13}) EXPECT_EQ(top[size_t(place)], nullptr) << place;
  // 26 dealt sprites and the two kongs' fourth tiles; the discard points are untouched.
  EXPECT_EQ(FreeSprites(), 168 - 28);
  for (const CMahjongTileSprite* s : view_->m_apLastDiscard) EXPECT_EQ(s, nullptr);
  ExpectEachSpriteInOnePlace();
}

TEST_F(PlacesTable, AnExhaustedPoolStopsTheKongsAndLosesNoSprite) {
  PayloadBuilder record = DealRecord(0, 7, 10);
  PutMeld(record, 1, 0, 0, {4, 5, 6, -1}, 1);
  PutMeldCount(record, 1, 0, 1);
  PutMeld(record, 4, 0, 0, {30, 31, 32, 33}, 0);
  PutMeldCount(record, 4, 0, 1);
  PutMeld(record, 3, 1, 0, {20, 21, 22, 23}, 0);
  PutMeldCount(record, 3, 1, 1);
  Store(record);
  view_->layOut = true;
  view_->BuildWall();
  view_->DealHands();
  view_->ResetHands();
  // The rivers take every sprite the wall and the hands left.
  for (int i = 0; CMahjongTileSprite* s = view_->FindFreeTileSprite(); ++i) {
    s->m_nRowKind = table::ROW_RIVER;
    view_->m_apDiscardRiver[size_t(i % 2 == 0 ? 1 : 3)][size_t(i / 2)] = s;
  }
  view_->RestoreMelds();
  // The pung needs no pool sprite.
  for (int place = 15; place <= 17; ++place) EXPECT_EQ(view_->m_apHandTiles[3][size_t(place)]->m_nMeldType, 1);
  ExpectEachSpriteInOnePlace();
}

class PlacesTableOfChairOne : public PlacesTable {
 protected:
  void SetUp() override { Make(1); }
};

TEST_F(PlacesTableOfChairOne, SeatsOfRestoredMeldsFollowTheOwnChair) {
  PayloadBuilder record = TableRecord();
  PutMeld(record, 1, 0, 0, {4, 5, 6, -1}, 1);
  PutMeldCount(record, 1, 0, 1);
  PutMeld(record, 4, 1, 0, {30, 31, 32, 33}, 1);
  PutMeldCount(record, 4, 1, 1);
  Store(record);
  view_->RestoreMelds();
  const std::vector<LayoutCall> expected = {
      {"meld", 1, 1, 1, Words(0, 1, 6, 4, 5, -1)},
      {"concealed kong", 3, 0, 1, Words(1, 1, 33, 30, 31, 32)},
  };
  EXPECT_EQ(view_->layouts, expected);
}

struct HostileMeldCase {
  const char* name;
  void (*damage)(PayloadBuilder&);
  std::vector<std::string> laidOut;  // the placers still called, in order
};

// Every case starts from a pung and a concealed kong of chair 0 and a chow of chair 1.
PayloadBuilder GoodMelds() {
  PayloadBuilder record = TableRecord();
  PutMeld(record, 1, 0, 0, {4, 5, 6, -1}, 1);
  PutMeldCount(record, 1, 0, 1);
  PutMeld(record, 2, 1, 0, {10, 14, 18, -1}, 0);
  PutMeldCount(record, 2, 1, 1);
  PutMeld(record, 4, 0, 0, {30, 31, 32, 33}, 0);
  PutMeldCount(record, 4, 0, 1);
  return record;
}

class HostileMelds : public PlacesTable, public testing::WithParamInterface<HostileMeldCase> {};

TEST_P(HostileMelds, SkipTheDamagedItemWithOneLogLine) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("meld-log." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  platform::SetProgramFolder(folder.string() + "/");
  PayloadBuilder record = GoodMelds();
  GetParam().damage(record);
  Store(record);
  view_->RestoreMelds();
  platform::SetProgramFolder("");
  std::ifstream log(folder / "GameRun.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  std::vector<std::string> placers;
  for (const LayoutCall& call : view_->layouts) placers.push_back(call.placer + " " + std::to_string(call.words[5]));
  EXPECT_EQ(placers, GetParam().laidOut);
  EXPECT_EQ(RecordLines(text), 1) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Records, HostileMelds,
    testing::Values(
        HostileMeldCase{"CountAboveTheList", [](PayloadBuilder& r) { PutMeldCount(r, 1, 0, 7); },
                        {"meld 18", "concealed kong 33"}},
        HostileMeldCase{"NegativeCount", [](PayloadBuilder& r) { PutMeldCount(r, 2, 1, -1); },
                        {"meld 6", "concealed kong 33"}},
        HostileMeldCase{"TileOutsideTheSet",
                        [](PayloadBuilder& r) {
                          PutMeld(r, 1, 0, 0, {4, 36, 6, -1}, 1);
                          PutMeld(r, 1, 0, 1, {7, 8, 9, -1}, 1);
                          PutMeldCount(r, 1, 0, 2);
                        },
                        {"meld 9", "meld 18", "concealed kong 33"}},
        HostileMeldCase{"KongMissingATile", [](PayloadBuilder& r) { PutMeld(r, 4, 0, 0, {30, 31, 32, -1}, 0); },
                        {"meld 6", "meld 18"}},
        HostileMeldCase{"TilePastTheFlowers", [](PayloadBuilder& r) { PutMeld(r, 4, 0, 0, {30, 31, 32, 144}, 0); },
                        {"meld 6", "meld 18"}},
        HostileMeldCase{"SourceChairOutside", [](PayloadBuilder& r) { PutMeld(r, 2, 1, 0, {10, 14, 18, -1}, 2); },
                        {"meld 6", "concealed kong 33"}},
        HostileMeldCase{"EveryCountDamaged",
                        [](PayloadBuilder& r) {
                          for (int list = 1; list <= 5; ++list) {
                            for (int chair = 0; chair < 2; ++chair) PutMeldCount(r, list, chair, 0x7FFFFFFF);
                          }
                        },
                        {}}),
    [](const testing::TestParamInfo<HostileMeldCase>& info) { return std::string(info.param.name); });

// --- the own hand row

// The own row at 50 × 72 tiles: place p (1-13) from x = 650 - 50p leftwards, the drawn tile apart at
// 670-720. The row's sprites are bare blocks of that size, outside the engine, without a picture.
class OwnRow : public PlacesTable {
 protected:
  void SetUp() override {
    PlacesTable::SetUp();
    view_->m_nHandTileWidth = 50;
    view_->m_nHandTileHeight = 72;
    for (int place = 0; place <= 13; ++place) {
      CMahjongTileSprite* s = row_.emplace_back(std::make_unique<table::CDuoTileSprite>()).get();
      s->m_nRowKind = table::ROW_HAND;
      s->m_bPlaced = s->m_bMovable = 1;
      s->m_nTileId = 10 + place;
      s->SetSize(50, 72);
      const int left = place == 0 ? 670 : 650 - 50 * place;
      s->SetPosition(left + 25, 700);
      view_->m_apHandTiles[3][size_t(place)] = s;
    }
  }
  void TearDown() override { view_->m_apHandTiles[3].fill(nullptr); }

  std::vector<std::unique_ptr<CMahjongTileSprite>> row_;
};

struct DragCase {
  const char* name;
  bool drawnTile;
  int dragged;
  int32_t x, y;
  int target;
};

class OwnRowDrags : public OwnRow, public testing::WithParamInterface<DragCase> {};

TEST_P(OwnRowDrags, LandOnATileOrPastAnEnd) {
  const DragCase& c = GetParam();
  if (!c.drawnTile) view_->m_apHandTiles[3][0]->m_bPlaced = 0;
  EXPECT_EQ(view_->HitTestOwnHand(c.dragged, c.x, c.y), c.target);
}

INSTANTIATE_TEST_SUITE_P(
    Drags, OwnRowDrags,
    testing::Values(DragCase{"OnPlaceOne", true, 5, 600, 5, 1}, DragCase{"OnPlaceOneRightEdge", true, 5, 649, 0, 1},
                    DragCase{"OnTheDrawnTile", true, 5, 670, 30, 0},
                    // The dragged tile's own place is no target: it stays where it was.
                    DragCase{"OnItself", true, 5, 405, 5, 5},
                    DragCase{"BetweenTheRowAndTheDrawnTile", true, 5, 655, 5, 5},
                    // Ten pixels below the tiles still count; eleven do not.
                    DragCase{"LowInTheRow", true, 5, 610, 81, 1}, DragCase{"BelowTheRow", true, 5, 610, 82, 5},
                    DragCase{"AboveTheRow", true, 5, 610, -1, 5},
                    DragCase{"PastTheLeftEnd", true, 5, -1, 5, -1}, DragCase{"PastTheRightEnd", true, 5, 721, 5, 0},
                    DragCase{"RightOfPlaceOneWithoutADrawnTile", false, 5, 651, 5, 1},
                    DragCase{"OnAnUnplacedDrawnTile", false, 5, 680, 5, 1}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

TEST_F(OwnRow, AMeldTileIsNoDropTarget) {
  view_->m_apHandTiles[3][3]->m_bMovable = 0;
  EXPECT_EQ(view_->HitTestOwnHand(5, 510, 5), 5);
  EXPECT_EQ(view_->HitTestOwnHand(5, 460, 5), 4);
}

TEST_F(OwnRow, QueriesReadThePlacedStandingTiles) {
  auto& row = view_->m_apHandTiles[3];
  EXPECT_EQ(view_->GetLastMovableHandIndex(3), 13);
  EXPECT_EQ(view_->GetLastMovableHandIndex(1), -1);
  // A meld at places 14-16 is placed but not movable.
  for (int place = 14; place <= 16; ++place) {
    CMahjongTileSprite* s = view_->FindFreeTileSprite();
    s->m_nRowKind = table::ROW_HAND;
    s->m_bPlaced = 1;
    s->m_nTileId = 60;
    row[size_t(place)] = s;
  }
  row[13]->m_bPlaced = 0;
  EXPECT_EQ(view_->GetLastMovableHandIndex(3), 12);
  EXPECT_EQ(view_->FindHandTile(3, 60), 16);
  EXPECT_EQ(view_->FindHandTile(3, 12), 2);
  EXPECT_EQ(view_->FindHandTile(3, 23), -1);  // place 13 is not placed
  EXPECT_EQ(view_->FindHandTile(3, 99), -1);

  std::array<int32_t, 32> ids{};
  ids.fill(7);
  EXPECT_EQ(view_->GetConcealedTileIds(3, ids.data()), 13);
  for (int i = 0; i < 13; ++i) EXPECT_EQ(ids[size_t(i)], 10 + i);
  for (int i = 13; i < 32; ++i) EXPECT_EQ(ids[size_t(i)], -1);

  row[2]->m_bSelected = row[9]->m_bSelected = row[15]->m_bSelected = 1;
  row[13]->m_bSelected = 1;  // not placed
  ids.fill(7);
  EXPECT_EQ(view_->GetSelectedTileIds(ids.data()), 2);
  EXPECT_EQ(ids[0], 12);
  EXPECT_EQ(ids[1], 19);
  EXPECT_EQ(ids[2], 7);  // the rest of the list is left as it was
}

TEST_F(OwnRow, TheFirstFlowerIsFoundAmongTheConcealedTiles) {
  auto& row = view_->m_apHandTiles[3];
  EXPECT_EQ(view_->FindFlowerInHand(), 0);
  row[7]->m_nTileId = 65;
  row[11]->m_nTileId = 66;
  EXPECT_EQ(view_->FindFlowerInHand(), 7);
  row[7]->m_bMovable = 0;
  EXPECT_EQ(view_->FindFlowerInHand(), 11);
  // A flower at place 0 reads as none.
  row[11]->m_nTileId = 20;
  row[0]->m_nTileId = 64;
  EXPECT_EQ(view_->FindFlowerInHand(), 0);
}

}  // namespace
}  // namespace tabletest
