// The table view's tile knowledge: hand order, the shown shape of a tile, the
// rules' tile tests and claim collectors with the table's jokers and flags,
// which own tiles a claim may use, the click modes and the action voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/LittleEndian.h"
#include "rules/TileModel.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/table/FamilyTileSprite.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

using table::CMahjongTableView;
using TileList = std::array<int32_t, CMahjongTableView::HAND_PLACES>;

constexpr uint32_t kDuoFlags = 0x80003000;
constexpr uint32_t kJokerFlags = rules::TILESET_JOKERS;
constexpr int32_t kNoSprite = -2;  // a row place without a sprite
constexpr uint32_t kUnbound = 7;   // a binding the view did not give

// A tile sprite that records the click event it is bound to, and in which order.
struct RecordingSprite : FamilyTileSprite {
  void BindEvents(uint32_t eventId) override {
    bound = eventId;
    if (order) order->push_back(this);
  }
  uint32_t bound = kUnbound;
  std::vector<RecordingSprite*>* order = nullptr;
};

// The two-player view with the rule flags, the drawn-tile answer and the
// claim buttons under the test's control.
struct HandView : table::CDuoTableView {
  using CDuoTableView::CDuoTableView;
  uint32_t GetTileSetFlags() const override { return flags; }
  int HasDrawnTile(int seat) override { return seat == OWN_SEAT && drawnTile; }
  void EnableAllClaimButtons(int enable) override { buttonCalls.push_back(enable); }
  uint32_t flags = kDuoFlags;
  bool drawnTile = false;
  std::vector<int> buttonCalls;
};

class HandRulesTest : public testing::Test {
 protected:
  // The table record's words the view reads: sorting flags and joker tiles.
  void SetTable(int32_t word78, int32_t word7C, int32_t joker1, int32_t joker2 = -1) {
    uint8_t* info = store_.GetTableInfo().data();
    platform::WriteLe32(info + 0x78, uint32_t(word78));
    platform::WriteLe32(info + 0x7C, uint32_t(word7C));
    platform::WriteLe32(info + 0x88, uint32_t(joker1));
    platform::WriteLe32(info + 0x8C, uint32_t(joker2));
  }

  // A row of sprites from tile ids: kNoSprite leaves the place empty.
  std::array<table::CMahjongTileSprite*, CMahjongTableView::HAND_PLACES> Row(const std::vector<int32_t>& tiles) {
    std::array<table::CMahjongTileSprite*, CMahjongTableView::HAND_PLACES> row{};
    for (size_t place = 0; place < tiles.size(); ++place) {
      if (tiles[place] == kNoSprite) continue;
      row[place] = NewSprite(tiles[place], true, true);
    }
    return row;
  }

  static std::vector<int32_t> Tiles(const std::array<table::CMahjongTileSprite*, CMahjongTableView::HAND_PLACES>& row,
                                    size_t count) {
    std::vector<int32_t> tiles;
    for (size_t place = 0; place < count; ++place) tiles.push_back(row[place] ? row[place]->m_nTileId : kNoSprite);
    return tiles;
  }

  RecordingSprite* NewSprite(int32_t tile, bool movable, bool placed) {
    sprites_.push_back(std::make_unique<RecordingSprite>());
    RecordingSprite* sprite = sprites_.back().get();
    sprite->m_nTileId = tile;
    sprite->m_bMovable = movable;
    sprite->m_bPlaced = placed;
    sprite->m_nRowKind = table::ROW_HAND;
    sprite->order = &bindOrder_;
    return sprite;
  }

  // The own row from tile ids, every tile movable and placed.
  void SetOwnRow(const std::vector<int32_t>& tiles) {
    auto row = Row(tiles);
    view_->m_apHandTiles[CMahjongTableView::OWN_SEAT] = row;
  }

  table::CMahjongTileSprite* Own(int place) const {
    return view_->m_apHandTiles[CMahjongTableView::OWN_SEAT][size_t(place)];
  }

  TableApp app_;
  table::CDuoGameData store_{app_};
  std::unique_ptr<HandView> view_ = std::make_unique<HandView>(table::DuoTableLinks{&app_, nullptr, nullptr, &store_});
  std::vector<std::unique_ptr<RecordingSprite>> sprites_;
  std::vector<RecordingSprite*> bindOrder_;
};

TEST_F(HandRulesTest, TheViewClassifiesTilesWithSecondFlowersApart) {
  SetTable(0, 1, -1);
  struct Case {
    int32_t tile, colour, face;
  };
  const Case cases[] = {{-5, 0, 0},  {-1, 0, 0},  {0, 0, 1},   {8, 0, 9},   {35, 0, 9},  {36, 1, 1},
                        {107, 2, 9}, {108, 3, 1}, {114, 3, 7}, {135, 3, 7}, {136, 4, 1}, {143, 4, 8},
                        {144, 5, 1}, {151, 5, 8}, {152, -1, 0}, {200, -1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(view_->GetTileColour(c.tile), c.colour) << c.tile;
    EXPECT_EQ(view_->GetTileFace(c.tile), c.face) << c.tile;
    EXPECT_EQ(view_->GetDisplayShape(c.tile), c.colour * 10 + c.face) << c.tile;
  }
}

TEST_F(HandRulesTest, ArrangeHandOrdersFromTheHighestShownShape) {
  struct Case {
    const char* what;
    uint32_t flags;
    int32_t word78, word7C, joker1;
    std::vector<int32_t> row;
    int first, last;
    std::vector<int32_t> expected;
  };
  const Case cases[] = {
      // Shapes 1, 45, 32, 37, 1, 9, 35: flowers, dragons 37 and 35, winds, then the suits down.
      {"plain", kDuoFlags, 0, 1, -1, {0, 140, 109, 114, 27, 8, 112}, 0, 6, {140, 114, 112, 109, 8, 0, 27}},
      {"from place 1", kDuoFlags, 0, 1, -1, {5, 0, 140, 109}, 1, 3, {5, 140, 109, 0}},
      {"one place", kDuoFlags, 0, 1, -1, {0, 140, 109}, 2, 2, {0, 140, 109}},
      {"empty range", kDuoFlags, 0, 1, -1, {0, 140, 109}, 2, 1, {0, 140, 109}},
      // Joker tile 4 (shape 5): 13 and 31 are jokers and go last in the order met.
      {"jokers last", kJokerFlags, 0, 1, 4, {13, 0, 31, 109, 8}, 0, 4, {109, 8, 0, 13, 31}},
      {"jokers by shape", kJokerFlags, 1, 1, 4, {13, 0, 31, 109, 8}, 0, 4, {109, 8, 13, 31, 0}},
      // 114 (shape 37) substitutes the joker: it sorts as shape 5 unless shown as itself.
      {"substitute as joker", kJokerFlags, 0, 0, 4, {114, 8, 0, 112}, 0, 3, {112, 8, 114, 0}},
      {"substitute as itself", kJokerFlags, 0, 1, 4, {114, 8, 0, 112}, 0, 3, {114, 112, 8, 0}},
      // Jokers and substitutes share shape 5: the fifth of them (121 at place 4) stays put.
      {"fifth tile", kJokerFlags, 1, 0, 4, {4, 13, 114, 22, 121, 0, 109}, 0, 6, {109, 4, 13, 114, 121, 22, 0}},
      {"empty places", kDuoFlags, 0, 1, -1, {8, kNoSprite, 140, table::TILE_NO_TILE, 0}, 0, 4,
       {140, kNoSprite, 8, table::TILE_NO_TILE, 0}},
      {"last past the row", kDuoFlags, 0, 1, -1, {0, 140}, 0, 40, {140, 0}},
  };
  for (const Case& c : cases) {
    view_->flags = c.flags;
    SetTable(c.word78, c.word7C, c.joker1);
    auto row = Row(c.row);
    view_->ArrangeHand(row, c.first, c.last);
    EXPECT_EQ(Tiles(row, c.row.size()), c.expected) << c.what;
  }
}

TEST_F(HandRulesTest, TileTestsUseTheTablesJokersAndRuleFlags) {
  SetTable(0, 0, 4);
  view_->flags = kJokerFlags;
  EXPECT_TRUE(view_->IsJoker(13));
  EXPECT_FALSE(view_->IsJoker(12));
  EXPECT_TRUE(view_->IsJokerSubstitute(121));
  EXPECT_TRUE(view_->IsFlower(136));
  EXPECT_FALSE(view_->IsFlower(135));
  view_->flags = kDuoFlags;  // the two-player game plays without jokers
  EXPECT_FALSE(view_->IsJoker(13));
  SetTable(0, 0, 0);
  view_->flags = kJokerFlags;
  EXPECT_FALSE(view_->IsJoker(13));
  EXPECT_TRUE(view_->IsJoker(9));
}

TEST_F(HandRulesTest, ClaimCollectorsAnswerWithTheTilesToUse) {
  enum Finder { PUNG, KONG, CHOW };
  struct Case {
    const char* what;
    Finder finder;
    uint32_t flags;
    int32_t joker1;
    std::vector<int32_t> hand;
    int32_t tile;
    int expected;
    std::vector<int32_t> out;
  };
  const Case cases[] = {
      // 11, 20 and 29 have shape 3, as the claimed tile 2.
      {"pung", PUNG, kDuoFlags, -1, {11, 0, 20, 29}, 2, 1, {11, 20}},
      {"kong", KONG, kDuoFlags, -1, {11, 0, 20, 29}, 2, 1, {11, 20, 29}},
      {"no kong of two", KONG, kDuoFlags, -1, {11, 0, 20}, 2, 0, {}},
      {"pung of jokers without jokers", PUNG, kDuoFlags, 4, {13, 22}, 31, 1, {13, 22}},
      {"a joker is never punged", PUNG, kJokerFlags, 4, {13, 22}, 31, 0, {}},
      {"another joker tile", PUNG, kJokerFlags, 0, {13, 22}, 31, 1, {13, 22}},
      // Shapes 1, 2 and 4 with a 3: the pairs 1-2 and 2-4.
      {"chow pairs", CHOW, kDuoFlags, -1, {0, 1, 3}, 2, 1, {0, 1, 1, 3}},
      {"chow of a joker", CHOW, kJokerFlags, 4, {3, 5}, 4, 0, {}},
      {"chow of the same tile without jokers", CHOW, kDuoFlags, 4, {3, 5}, 4, 1, {3, 5}},
  };
  for (const Case& c : cases) {
    view_->flags = c.flags;
    SetTable(0, 0, c.joker1);
    TileList hand;
    hand.fill(-1);
    std::copy(c.hand.begin(), c.hand.end(), hand.begin());
    TileList out;
    out.fill(99);
    int found = 0;
    switch (c.finder) {
      case PUNG: found = view_->FindPungTiles(hand.data(), c.tile, out.data()); break;
      case KONG: found = view_->FindKongTiles(hand.data(), c.tile, out.data()); break;
      case CHOW: found = view_->FindChowTiles(hand.data(), c.tile, out.data()); break;
    }
    EXPECT_EQ(found, c.expected) << c.what;
    TileList expectedOut;
    expectedOut.fill(-1);
    if (c.expected) std::copy(c.out.begin(), c.out.end(), expectedOut.begin());
    if (c.expected || c.finder != CHOW) {
      EXPECT_EQ(out, expectedOut) << c.what;
    }
  }
}

TEST_F(HandRulesTest, ClickModeFollowsThePendingClaimOnTheOwnTurn) {
  struct Case {
    int32_t direction, pending;
    bool drawn;
    uint32_t expected;
  };
  const Case cases[] = {
      {2, 0, true, 80001128},  {2, 3, false, 80001128}, {0, 1, true, 80001128}, {6, 3, false, 80001123},
      {6, 1, false, 80001121}, {6, 2, true, 80001122},  {6, 0, true, 80001124}, {6, 0, false, 80001128},
      {6, 4, true, kUnbound},  {6, 6, false, kUnbound}, {6, -1, true, kUnbound},
  };
  for (const Case& c : cases) {
    view_->m_nClockDirection = c.direction;
    view_->m_nPendingClaim = c.pending;
    view_->drawnTile = c.drawn;
    RecordingSprite* sprite = NewSprite(0, true, true);
    view_->CMahjongTableView::BindHandClickEvent(sprite);
    EXPECT_EQ(sprite->bound, c.expected) << c.direction << " " << c.pending << " " << c.drawn;
  }
  view_->CMahjongTableView::BindHandClickEvent(nullptr);
}

// The two-player game binds its own clicks first: the exchange click while tiles are exchanged,
// the ready-hand click during the selection on the own turn; the family's rules then run.
TEST_F(HandRulesTest, TheGameBindsTheExchangeAndReadyHandClicks) {
  struct Case {
    int32_t flags, direction, pending;
    uint32_t expected;
  };
  const Case cases[] = {
      {0x4000, 6, 0, 80001227}, {0x4000, 6, 6, 80001227}, {0, 6, 6, 80001225},
      {0, 2, 6, 80001128},      {0, 6, 0, 80001124},      {0x2000, 6, 6, 80001225},
  };
  for (const Case& c : cases) {
    store_.SetGameFlags(c.flags);
    view_->m_nClockDirection = c.direction;
    view_->m_nPendingClaim = c.pending;
    view_->drawnTile = true;
    RecordingSprite* sprite = NewSprite(0, true, true);
    view_->BindHandClickEvent(sprite);
    EXPECT_EQ(sprite->bound, c.expected) << c.flags << " " << c.direction << " " << c.pending;
  }
}

TEST_F(HandRulesTest, RebindingVisitsThePlayersMovableTilesFromTheLastPlace) {
  std::vector<RecordingSprite*> row(18, nullptr);
  for (int place : {0, 2, 13, 17}) row[size_t(place)] = NewSprite(place, true, true);
  row[5] = NewSprite(5, false, true);
  row[6] = NewSprite(6, true, false);
  for (size_t place = 0; place < row.size(); ++place) view_->m_apHandTiles[3][place] = row[place];
  view_->m_nClockDirection = 2;  // another seat's turn: every tile is idle
  view_->RebindHandClicks();
  EXPECT_EQ(bindOrder_, (std::vector<RecordingSprite*>{row[17], row[13], row[2], row[0]}));
  for (int place : {0, 2, 13, 17}) EXPECT_EQ(row[size_t(place)]->bound, 80001128u) << place;
  EXPECT_EQ(row[5]->bound, kUnbound);
  EXPECT_EQ(row[6]->bound, kUnbound);

  bindOrder_.clear();
  app_.CmdLine().lookerOn = 1;
  view_->RebindHandClicks();
  EXPECT_TRUE(bindOrder_.empty());
}

TEST_F(HandRulesTest, OnlyFlowersStayClickableWhileTheHandHoldsOne) {
  // Places 0-13 are the hand; place 14 is outside it.
  SetOwnRow({0, 136, 9, 144, 27, 1, 2, 3, 4, 5, 6, 7, 8, 10, 140});
  Own(2)->m_bDisabled = 1;
  Own(4)->m_bSelected = 1;
  Own(5)->m_bMovable = 0;
  Own(5)->m_bDisabled = 1;
  EXPECT_EQ(view_->CountFlowersInHand(), 2);
  EXPECT_EQ(view_->HasDisabledTile(), 1);
  EXPECT_EQ(view_->EnableOnlyFlowers(), 2);
  for (int place = 0; place < 14; ++place) {
    if (place == 5) continue;
    const bool flower = place == 1 || place == 3;
    EXPECT_EQ(Own(place)->m_bDisabled, flower ? 0 : 1) << place;
    EXPECT_EQ(Own(place)->m_bSelected, 0) << place;
  }
  EXPECT_EQ(Own(5)->m_bDisabled, 1);  // not movable: untouched
  EXPECT_EQ(Own(14)->m_bDisabled, 0);
  EXPECT_EQ(view_->buttonCalls, std::vector<int>{0});
}

TEST_F(HandRulesTest, WithoutFlowersEveryTileIsEnabledAndTheButtonsStay) {
  SetOwnRow({0, 9, 27, 1, 140});
  for (int place = 0; place < 5; ++place) Own(place)->m_bDisabled = 1;
  Own(1)->m_bSelected = 1;
  Own(4)->m_bPlaced = 0;  // a flower not in play does not count
  EXPECT_EQ(view_->CountFlowersInHand(), 0);
  EXPECT_EQ(view_->EnableOnlyFlowers(), 0);
  for (int place = 0; place < 4; ++place) EXPECT_EQ(Own(place)->m_bDisabled, 0) << place;
  EXPECT_EQ(Own(1)->m_bSelected, 1);
  EXPECT_EQ(Own(4)->m_bDisabled, 1);
  EXPECT_TRUE(view_->buttonCalls.empty());
  EXPECT_EQ(view_->HasDisabledTile(), 0);
}

TEST_F(HandRulesTest, AChowChoiceLeavesOnlyTheOfferedTilesEnabled) {
  SetOwnRow({0, 1, 3, 5, 8});
  view_->m_ChowOption.nTileCount = 2;
  view_->m_ChowOption.anTiles[0] = 3;
  view_->m_ChowOption.anTiles[1] = 1;
  view_->m_ChowOption.anTiles[2] = 8;  // beyond the count: not offered
  view_->EnableChowChoice();
  const int expected[] = {1, 0, 0, 1, 1};
  for (int place = 0; place < 5; ++place) EXPECT_EQ(Own(place)->m_bDisabled, expected[place]) << place;

  // A damaged count reads no further than the list, never into the next record.
  std::fill(std::begin(view_->m_WinOption.anTiles), std::end(view_->m_WinOption.anTiles), 5);
  view_->m_ChowOption.nTileCount = 1000;
  view_->EnableChowChoice();
  EXPECT_EQ(Own(4)->m_bDisabled, 0);
  EXPECT_EQ(Own(3)->m_bDisabled, 1);
  view_->m_ChowOption.nTileCount = -1;
  view_->EnableChowChoice();
  for (int place = 0; place < 5; ++place) EXPECT_EQ(Own(place)->m_bDisabled, 1) << place;

  Own(0)->m_bSelected = 1;
  view_->DeselectAll();
  for (int place = 0; place < 5; ++place) {
    EXPECT_EQ(Own(place)->m_bDisabled, 0) << place;
    EXPECT_EQ(Own(place)->m_bSelected, 0) << place;
  }
}

TEST_F(HandRulesTest, SameFaceTilesComeFromTheWholeOwnRow) {
  // 9, 18 and 27 share colour 0 and face 1 with tile 0; place 17 is a meld tile.
  std::vector<int32_t> tiles(18, 5);
  tiles[0] = 0;
  tiles[3] = 18;
  tiles[7] = 136;
  tiles[10] = 144;
  tiles[17] = 9;
  tiles[15] = 27;
  SetOwnRow(tiles);
  Own(15)->m_bPlaced = 0;
  Own(17)->m_bMovable = 0;
  TileList out;
  out.fill(-1);
  out[0] = 77;
  EXPECT_EQ(view_->FindSameFaceTiles(0, out.data()), 2);
  EXPECT_EQ(out[0], 77);
  EXPECT_EQ(out[1], 18);
  EXPECT_EQ(out[2], 9);
  EXPECT_EQ(view_->CountTiles(out.data()), 3);
  // The second flowers (colour 5) are not of the first flowers' kind.
  out.fill(-1);
  EXPECT_EQ(view_->FindSameFaceTiles(136, out.data()), 0);

  view_->RemoveTileFromList(out.data(), -1);
  out[4] = 18;
  out[9] = 18;
  view_->RemoveTileFromList(out.data(), 18);
  EXPECT_EQ(view_->CountTiles(out.data()), 0);
  out.fill(3);
  view_->ClearTileList(out.data());
  EXPECT_EQ(view_->CountTiles(out.data()), 0);
}

TEST_F(HandRulesTest, ActionVoiceNames) {
  const char* names[] = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                         "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
  for (int index = 0; index < 14; ++index) EXPECT_STREQ(view_->GetActionVoiceName(index), names[index]) << index;
  EXPECT_STREQ(view_->GetActionVoiceName(-1), "");
  EXPECT_STREQ(view_->GetActionVoiceName(14), "");
}

}  // namespace
}  // namespace tabletest
