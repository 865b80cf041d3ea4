// Auto-play on the two-player view: the weights from the program ini, the score of a hand without
// one tile on small hand fixtures, the discard picked from the table as the player sees it, the
// auto-play step and the time-out action. Expected scores are worked out by hand from the weights
// (shape 1, run 50, eyes 100, triplet 200, live bonus 5 unless a case says otherwise).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "platform/IniFile.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/table/DuoRecording.h"

namespace tabletest {
namespace {

using table::CDuoTableView;
using table::CMahjongTileSprite;
using Tiles = std::vector<int32_t>;

// SetUp writes this into the word at 0x48 of the table-info payload, which the store has to accept
// before the view is built.
constexpr int32_t TURN_SECONDS = 15;
// The winds from 108: east (shape 31) copy c is 108 + 7c, south (shape 32) 109 + 7c.
constexpr int32_t East(int copy = 0) { return 108 + 7 * copy; }
// The copies of one wind lie seven ids apart, so South(1) is 116, one above East(1) at 115.
constexpr int32_t South(int copy = 0) { return 109 + 7 * copy; }
constexpr int32_t FLOWER = 137;

// The view with the operations the time-out action and the step choose between written down.
struct AutoView : CDuoTableView {
  using CDuoTableView::CDuoTableView;
  // The overrides below only write a line here and leave the table alone. After a step, the hand,
  // the river and the flags are what the fixture laid out, plus what the calling method changed by
  // itself.
  void Log(const std::string& line) { calls.push_back(line); }
  int SendTileExchange(int choice, int chair) override {
    Log("SendTileExchange:" + std::to_string(choice) + ":" + std::to_string(chair));
    return 1;
  }
  int SendDoubleChoice(int choice, int chair) override {
    Log("SendDoubleChoice:" + std::to_string(choice) + ":" + std::to_string(chair));
    return 1;
  }
  int CompletePungClaim() override {
    Log("CompletePungClaim");
    return 1;
  }
  int CompleteDiscardKong() override {
    Log("CompleteDiscardKong");
    return 1;
  }
  // The answer comes from the case, so a test can play a refused kong and see what the caller does
  // next. ChowWithSelectedTiles works the same way.
  int DeclareAddedKong(int32_t tile) override {
    Log("DeclareAddedKong:" + std::to_string(tile));
    return kongAccepted;
  }
  int ChowWithSelectedTiles() override {
    Log("ChowWithSelectedTiles");
    return chowAccepted;
  }
  int RequestWin() override {
    Log("RequestWin");
    return 1;
  }
  int DiscardTile(int place) override {
    Log("DiscardTile:" + std::to_string(place));
    return 1;
  }
  int DiscardAfterTing(int place) override {
    Log("DiscardAfterTing:" + std::to_string(place));
    return 1;
  }
  void ReplaceFlower(int place) override { Log("ReplaceFlower:" + std::to_string(place)); }
  int ReplaceFlowerAfterTing(int place) override {
    Log("ReplaceFlowerAfterTing:" + std::to_string(place));
    return 1;
  }
  void DrawTile() override { Log("DrawTile"); }
  void ToggleAutoPlay() override { Log("ToggleAutoPlay"); }
  void OnPassButton() override { Log("OnPassButton"); }
  std::vector<std::string> calls;
  int kongAccepted = 1;
  int chowAccepted = 1;
};

class TableAutoPlay : public testing::Test {
 protected:
  // Builds an empty table: the store is filled first, then the view is made on top of it and given
  // an area.
  void SetUp() override {
    ASSERT_TRUE(store_.StoreTableInfo(PayloadBuilder(kTableInfoBytes).Word(0x48, W(TURN_SECONDS)).Bytes()));
    view_ = new AutoView(table::DuoTableLinks{&app_, &services_, nullptr, &store_});
    engine_.objects->AddObject(view_, engine_.root);
    const EngineRect area{0, 0, 1024, 768};
    view_->SetAreaRect(&area);
    // The rows and rivers hold pointers to these sprites, so both sides are cleared. A reset
    // sprite still listed in a row would look like a tile without its values.
    for (CMahjongTileSprite* sprite : view_->m_apTileSprites) sprite->Reset();
    for (auto& row : view_->m_apHandTiles) row.fill(nullptr);
    for (auto& river : view_->m_apDiscardRiver) river.fill(nullptr);
    view_->m_apLastDiscard.fill(nullptr);
    // Set directly rather than read from an ini, so the expected scores don't depend on a file on
    // the machine.
    Weights(1, 50, 100, 200, 5);
  }

  void Weights(int32_t shape, int32_t shun, int32_t jiang, int32_t pnpn, int32_t use) {
    view_->m_nWeightShape = shape;
    view_->m_nWeightShun = shun;
    view_->m_nWeightJiang = jiang;
    view_->m_nWeightPnPn = pnpn;
    view_->m_nWeightUse = use;
  }

  // Takes a free sprite from the view's own set and marks it placed and face up. It is in no row
  // yet: the caller must set the row kind and store the pointer in a hand, river or last-discard
  // place.
  CMahjongTileSprite* Sprite(int seat, int32_t tile) {
    CMahjongTileSprite* sprite = view_->FindFreeTileSprite();
    EXPECT_NE(sprite, nullptr);
    sprite->m_nSeat = seat;
    sprite->m_bPlaced = sprite->m_bFaceUp = 1;
    sprite->m_nTileId = tile;
    return sprite;
  }

  // Own standing tiles from place 0 (kNone leaves a place empty).
  static constexpr int32_t kNone = -1;
  // Only adds tiles. Places that are kNone or past the end of the list keep what they held, so a
  // second call can change one place of a hand already laid.
  void Hand(const Tiles& tiles) {
    for (size_t place = 0; place < tiles.size(); ++place) {
      if (tiles[place] == kNone) continue;
      CMahjongTileSprite* sprite = Sprite(OWN, tiles[place]);
      sprite->m_nRowKind = table::ROW_HAND;
      sprite->m_bMovable = 1;
      sprite->m_nIndex = int(place);
      view_->m_apHandTiles[OWN][place] = sprite;
    }
  }

  // The score without the tile at `skip`, every tile unseen four times but those listed.
  int32_t Score(const Tiles& shapesAsTiles, int skip, const std::vector<std::pair<int, int32_t>>& unseenBy = {},
                const CDuoTableView::ColourCounts& meldColours = {}) {
    // -1 marks an empty place, so a fixture may be shorter than the array. No sprites are
    // involved: the scoring is called on plain values.
    CDuoTableView::AutoHand hand;
    hand.fill(-1);
    std::copy(shapesAsTiles.begin(), shapesAsTiles.end(), hand.begin());
    // The tiles of the hand are not taken off these counts. A pair therefore counts as live unless
    // the case lists its shape with 0.
    CDuoTableView::ShapeCounts unseen;
    unseen.fill(4);
    for (const auto& [shape, count] : unseenBy) unseen[size_t(shape)] = count;
    return view_->ScoreHandWithout(hand, unseen, meldColours, skip);
  }

  // The order of these members matters: store_ is built from app_ and services_ from store_.
  // Destruction runs in reverse, so the engine that holds the view goes last.
  HeadlessEngine engine_{1024, 768};
  TableApp app_;
  table::CDuoGameData store_{app_};
  DuoRecordingApp services_{store_};
  AutoView* view_ = nullptr;
};

// --- the score of a hand without one tile

TEST_F(TableAutoPlay, HandFixturesScoreTheirPairsTripletsRunsAndColours) {
  struct Case {
    const char* name;
    Tiles hand;
    // A place in the hand, not a shape. 31 lies beyond each fixture's tiles, so nothing is left
    // out; the row with 0 drops its first tile.
    int skip;
    std::vector<std::pair<int, int32_t>> unseen;
    // Melded tiles counted by colour. Index 0 is the colour of the Tile(n) hands here, as the rows
    // that keep or drop the colour term show.
    CDuoTableView::ColourCounts meldColours;
    int32_t score;
  };
  // The second part of each sum is the colour term, the tile count squared times the shape weight.
  // The live bonus goes to a further pair but not to the eyes: two live pairs give 100 + 105 + 16
  // = 221. With both dead the second pair earns nothing, leaving 116.
  const Case cases[] = {
      // Two live pairs: one is the eyes (100), the other may grow (105); four tiles of one colour: 4 x 4.
      {"two live pairs", {Tile(1), Tile(1, 1), Tile(5), Tile(5, 1)}, 31, {}, {}, 205 + 16},
      {"two dead pairs", {Tile(1), Tile(1, 1), Tile(5), Tile(5, 1)}, 31, {{1, 0}, {5, 0}}, {}, 100 + 16},
      {"one live pair is the eyes", {Tile(1), Tile(1, 1)}, 31, {}, {}, 100 + 4},
      {"a live triplet", {Tile(7), Tile(7, 1), Tile(7, 2)}, 31, {}, {}, 205 + 9},
      {"a dead triplet", {Tile(7), Tile(7, 1), Tile(7, 2)}, 31, {{7, 0}}, {}, 200 + 9},
      {"a complete run counts twice", {Tile(2), Tile(3), Tile(4)}, 31, {}, {}, 100 + 9},
      {"an open run waits on the tile above", {Tile(2), Tile(3)}, 31, {{1, 0}}, {}, 50 + 4},
      {"an open run whose tile above is gone", {Tile(2), Tile(3)}, 31, {{4, 0}}, {}, 0 + 4},
      {"four of a kind is neither pair nor triplet", {Tile(6), Tile(6, 1), Tile(6, 2), Tile(6, 3)}, 31, {}, {}, 16},
      {"four of a kind still runs", {Tile(6), Tile(6, 1), Tile(6, 2), Tile(6, 3), Tile(7), Tile(8)}, 31, {}, {},
       100 + 36},
      {"the skipped tile is left out", {Tile(1), Tile(1, 1), Tile(1, 2)}, 0, {}, {}, 100 + 4},
      {"melds of the hand's colour keep the colour term", {Tile(2), Tile(3), Tile(4)}, 31, {}, {2, 0, 0, 0, 0},
       100 + 9},
      {"melds of another colour drop it", {Tile(2), Tile(3), Tile(4)}, 31, {}, {0, 0, 0, 3, 0}, 100},
      {"melds of two colours drop it", {Tile(2), Tile(3), Tile(4)}, 31, {}, {3, 0, 0, 3, 0}, 100},
      {"honours make no run", {East(), South(), 110}, 31, {}, {}, 9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Score(c.hand, c.skip, c.unseen, c.meldColours), c.score) << c.name;
  }
}

// --- the discard

TEST_F(TableAutoPlay, TheDiscardLeavesTheBestHand) {
  // Without the east wind: 1 1 2 3 4 9 keeps the pair (100), the run 1 2 3 (100) and six tiles
  // of one colour (36): 236; without the 9 or the 4: 226; without a 1: 126.
  Hand({Tile(1), Tile(1, 1), Tile(2), Tile(3), Tile(4), Tile(9), East()});
  // Place 6 is the east wind. The colour term is summed per colour: throwing the 9 leaves five
  // tiles of one colour and a lone wind, 5 x 5 + 1 x 1 = 26, so 100 + 100 + 26 = 226 loses to 236.
  EXPECT_EQ(view_->PickAutoDiscard(), 6);
}

TEST_F(TableAutoPlay, TiesGoToTheLowerPlaceAndTheRiverDecidesWhatIsStillToCome) {
  // 2 3 7 8: every discard leaves one open run (50) and three tiles (9): place 0.
  Hand({Tile(2), Tile(3), Tile(7), Tile(8)});
  EXPECT_EQ(view_->PickAutoDiscard(), 0);
  // All four 9s lie in the opponent's river: 7 8 waits on nothing, so 7 goes.
  for (int copy = 0; copy < 4; ++copy) {
    CMahjongTileSprite* sprite = Sprite(TOP, Tile(9, copy));
    sprite->m_nRowKind = table::ROW_RIVER;
    view_->m_apDiscardRiver[TOP][size_t(copy)] = sprite;
  }
  // Throwing 2 or 3 keeps the dead 7 8 and scores only the colour term, 9. Throwing 7 or 8 keeps 2
  // 3, which still waits on the 4, for 59. The tie between places 2 and 3 goes to 2.
  EXPECT_EQ(view_->PickAutoDiscard(), 2);
  // Face-down river tiles are not seen.
  for (int copy = 0; copy < 4; ++copy) view_->m_apDiscardRiver[TOP][size_t(copy)]->m_bFaceUp = 0;
  EXPECT_EQ(view_->PickAutoDiscard(), 0);
}

TEST_F(TableAutoPlay, WithNoCandidateAboveZeroPlaceZeroGoesAndNegativeScoresLeaveTheFirstEmptyPlace) {
  Weights(0, 0, 0, 0, 0);
  Hand({kNone, Tile(2), Tile(5)});
  EXPECT_EQ(view_->PickAutoDiscard(), 0);
  // Every candidate scores below the empty places' 0: the lowest place without a candidate wins.
  Weights(-1, 0, 0, 0, 0);
  EXPECT_EQ(view_->PickAutoDiscard(), 0);
  view_->m_apHandTiles[OWN][0] = Sprite(OWN, Tile(9));
  // Sprite does not set this. Without it the 9 would not be a tile the player can throw.
  view_->m_apHandTiles[OWN][0]->m_bMovable = 1;
  // Places 0 to 2 now hold tiles, and throwing one leaves two of a colour: 2 x 2 x -1 = -4. Place
  // 3 is the first empty one and its 0 beats that.
  EXPECT_EQ(view_->PickAutoDiscard(), 3);
}

// --- the weights

TEST_F(TableAutoPlay, WeightsComeFromTheIniWithTheirDefaultsAndANonNumberReadsAsZero) {
  // The process id in the name keeps test runs going on at the same time from sharing the file.
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("autoplay." + std::to_string(getpid()) + ".ini");
  // The unnamed stream closes at the end of this statement, so the text is on disk before the
  // weights are loaded. The run and triplet weights are left out to show their defaults.
  std::ofstream(path) << "[AI]\nweight_shape=3\nweight_Jiang=70\nweight_use=abc\n";
  view_->LoadAiWeights(platform::IniFile(path.string()));
  EXPECT_EQ(view_->m_nWeightShape, 3);
  EXPECT_EQ(view_->m_nWeightShun, 50);
  EXPECT_EQ(view_->m_nWeightJiang, 70);
  EXPECT_EQ(view_->m_nWeightPnPn, 200);
  // A key that is present but not a number gives 0, not the default 5; the default is for a
  // missing key.
  EXPECT_EQ(view_->m_nWeightUse, 0);
  // The loaded weights score: one live pair is the eyes (70), two tiles x 2 x 3.
  EXPECT_EQ(Score({Tile(1), Tile(1, 1)}, 31), 70 + 12);
  std::filesystem::remove(path);
  // The file is gone now, so the defaults must replace the 3, 70 and 0 loaded before rather than
  // leave them standing.
  view_->LoadAiWeights(platform::IniFile(path.string()));
  EXPECT_EQ(view_->m_nWeightShape, 1);
  EXPECT_EQ(view_->m_nWeightJiang, 100);
  EXPECT_EQ(view_->m_nWeightUse, 5);
}

// --- the auto-play step

TEST_F(TableAutoPlay, TheStepActsOnEverySecondTickOnTheOwnTurnOrWithThePassButton) {
  Hand({Tile(1), Tile(1, 1), Tile(2), Tile(3), Tile(4), Tile(9), East()});
  ASSERT_NE(view_->m_pBtnPass, nullptr);
  view_->m_pBtnPass->Enable(false);
  // Direction 2 is another seat's turn. With the pass button off as well, the steps do nothing and
  // do not even count, so waiting time can't bring the next action forward.
  view_->m_nClockDirection = 2;
  for (int i = 0; i < 3; ++i) view_->DoAutoPlayStep();
  EXPECT_TRUE(view_->calls.empty());
  EXPECT_EQ(view_->m_nAutoPlayStepCount, 0);
  // Direction 6 is the own seat. The first step only counts and the second acts.
  view_->m_nClockDirection = 6;
  view_->DoAutoPlayStep();
  EXPECT_TRUE(view_->calls.empty());
  view_->DoAutoPlayStep();
  EXPECT_EQ(view_->calls, std::vector<std::string>{"DiscardTile:6"});
  // A flower is replaced before anything is thrown.
  view_->calls.clear();
  // Only place 3 changes, from the 3 to the flower. The east wind is still at place 6 because the
  // discard above was only logged, so the flower has to win over a throw that is still possible.
  Hand({kNone, kNone, kNone, FLOWER});
  view_->DoAutoPlayStep();
  view_->DoAutoPlayStep();
  EXPECT_EQ(view_->calls, std::vector<std::string>{"ReplaceFlower:3"});
  // A claim offer is passed.
  view_->calls.clear();
  // With the turn elsewhere again, only the enabled pass button can make the step act.
  view_->m_nClockDirection = 2;
  view_->m_pBtnPass->Enable(true);
  view_->DoAutoPlayStep();
  view_->DoAutoPlayStep();
  EXPECT_EQ(view_->calls, std::vector<std::string>{"OnPassButton"});
}

// --- the time-out action

TEST_F(TableAutoPlay, TheTimeOutDecidesWhatThePlayerLeftUndecided) {
  struct Case {
    const char* name;
    int32_t flags;
    int32_t direction;
    // The claim held back: 1 is a pung, 2 a kong and 3 a chow, as the rows show; 0 is none.
    int32_t pending;
    int32_t actionPending;
    Tiles hand;  // from place 0; place 0 is the drawn tile
    // Selects the tile at place 0, so it needs a hand with a tile there. The added-kong rows use
    // it together with the drawn tile.
    bool selectFirst;
    bool declared;
    bool winOffered;
    bool opponentDiscard;
    int kongAccepted;
    int chowAccepted;
    std::vector<std::string> calls;
    // An accepted pung, added kong or chow leaves the action pending. A refused added kong or chow
    // clears it, and so do the kong on a discard and the throw of the drawn tile.
    int32_t actionPendingAfter;
  };
  // The drawn 5 matches the pung of 5s laid in the loop, so the added-kong rows have a tile to add
  // to it.
  const Tiles drawn = {Tile(5), Tile(1), Tile(2)};
  const Tiles waiting = {kNone, Tile(1), Tile(2)};
  const Case cases[] = {
      {"exchange phase", 0x4000, 6, 0, 0, drawn, false, false, false, false, 1, 1, {"SendTileExchange:0:-1"}, 0},
      {"doubling phase", 0x2000, 6, 0, 0, drawn, false, false, false, false, 1, 1, {"SendDoubleChoice:0:-1"}, 0},
      {"held-back pung", 0, 6, 1, 1, waiting, false, false, false, false, 1, 1, {"CompletePungClaim"}, 1},
      {"held-back kong on a discard", 0, 6, 2, 1, waiting, false, false, false, false, 1, 1, {"CompleteDiscardKong"},
       0},
      {"held-back added kong sent", 0, 6, 2, 1, drawn, true, false, false, false, 1, 1,
       {"DeclareAddedKong:" + std::to_string(Tile(5))}, 1},
      {"held-back added kong refused", 0, 6, 2, 1, drawn, true, false, false, false, 0, 1,
       {"DeclareAddedKong:" + std::to_string(Tile(5))}, 0},
      {"held-back chow accepted", 0, 6, 3, 1, waiting, false, false, false, false, 1, 1, {"ChowWithSelectedTiles"}, 1},
      {"held-back chow refused draws", 0, 6, 3, 1, waiting, false, false, false, false, 1, 0,
       {"ChowWithSelectedTiles", "DrawTile"}, 0},
      {"win offered", 0, 6, 0, 0, drawn, false, false, true, false, 1, 1, {"RequestWin"}, 0},
      {"drawn tile thrown and auto-play asked", 0, 6, 0, 1, drawn, false, false, false, false, 1, 1,
       {"DiscardTile:0", "ToggleAutoPlay"}, 0},
      {"declared hand throws its own way", 0, 6, 0, 0, drawn, false, true, false, false, 1, 1, {"DiscardAfterTing:0"},
       0},
      {"drawn flower replaced", 0, 6, 0, 0, {FLOWER, Tile(1)}, false, false, false, false, 1, 1, {"ReplaceFlower:0"},
       0},
      {"declared hand's flower", 0, 6, 0, 0, {Tile(1), FLOWER}, false, true, false, false, 1, 1,
       {"ReplaceFlowerAfterTing:1"}, 0},
      {"the opponent's discard lies: draw", 0, 6, 0, 0, waiting, false, false, false, true, 1, 1, {"DrawTile"}, 0},
      {"another seat's turn", 0, 2, 0, 0, waiting, false, false, false, true, 1, 1, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One view serves all the rows of the table, so tiles, last discards and the log of the row
    // before are wiped first. The fields set below are written for each row, even when the value
    // is 0.
    for (auto& row : view_->m_apHandTiles) row.fill(nullptr);
    for (CMahjongTileSprite* sprite : view_->m_apTileSprites) sprite->Reset();
    view_->m_apLastDiscard.fill(nullptr);
    view_->calls.clear();
    store_.SetGameFlags(c.flags);
    Hand(c.hand);
    // The added kong's pung lies in the own row's meld places.
    CMahjongTileSprite* pung = Sprite(OWN, Tile(5, 1));
    pung->m_nRowKind = table::ROW_HAND;
    pung->m_nMeldType = 1;
    // Laid for each row, not just the added-kong ones, so the other rows also show that a meld in
    // the own row is not taken for a tile to throw.
    view_->m_apHandTiles[OWN][17] = pung;
    if (c.selectFirst) view_->m_apHandTiles[OWN][0]->m_bSelected = 1;
    view_->m_nClockDirection = c.direction;
    view_->m_nPendingClaim = c.pending;
    view_->m_bActionPending = c.actionPending;
    view_->m_bTingDeclared[0] = c.declared ? 1 : 0;
    view_->m_WinOption.bEnabled = c.winOffered ? 1 : 0;
    view_->kongAccepted = c.kongAccepted;
    view_->chowAccepted = c.chowAccepted;
    view_->SetClock(0);
    if (c.opponentDiscard) view_->m_apLastDiscard[TOP] = Sprite(TOP, Tile(8));
    // Names the base class method itself. The operations it calls inside are still virtual and end
    // up in the log.
    view_->CDuoTableView::DoAutoAction();
    EXPECT_EQ(view_->calls, c.calls);
    EXPECT_EQ(view_->m_bActionPending, c.actionPendingAfter);
    // Holds for the row that draws because of the opponent's discard. The refused chow also draws,
    // but it logs two calls and is not checked here.
    if (c.calls.size() == 1 && c.calls[0] == "DrawTile") {
      EXPECT_EQ(view_->m_bTurnByDraw, 1);
    }
  }
  // A looker-on decides nothing.
  services_.lookerOn = true;
  view_->calls.clear();
  view_->CDuoTableView::DoAutoAction();
  EXPECT_TRUE(view_->calls.empty());
}

}  // namespace
}  // namespace tabletest
