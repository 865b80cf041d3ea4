#pragma once
// The client's own table late in a hand, as the program runs it: the game's
// frame filling a 1366 x 768 screen over the default skin (the side panel's
// place left empty), with the two-player view as its table, filled by the
// server's table record of a hand in play: both hands, two melds and a few
// flowers a chair, twelve discards in each river and the last of the wall.
// Both chairs then draw and discard as the server tells it. The table
// benchmark times it; the table tests compare its frames with the table
// drawn whole.

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "net/MahjongNotifySink.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "shell/frame/GameView.h"
#include "table/data/CDuoGameData.h"
#include "table/data/CDuoNotifySink.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/table/StandInPanels.h"
#include "tests/table/StillWindow.h"
#include "tests/table/TableFixtures.h"
#include "tests/table/ViewServices.h"
#include "tests/table_window/TableRecords.h"

namespace latehand {

using namespace tablewindow;

constexpr int kScreenW = 1366, kScreenH = 768;
constexpr EngineRect kScreen{0, 0, kScreenW, kScreenH};

// The own chair is 0 (the fixture application's), the other chair 1.
constexpr int kOwn = 0, kOther = 1;
// Discards made before the table is dealt again: the rivers and the wall
// have room for them.
constexpr int kDiscardsPerDeal = 10;

// Tiles of the two-player set: characters 0-35 (face id % 9 + 1), honours
// 108-135 (four of each), flowers 136-143.
constexpr int32_t kEast = 108, kRed = 124;

struct Meld {
  int list;  // 0 pung, 1 chow, 3 concealed kong
  int chair;
  std::array<int32_t, 4> tiles;
};
constexpr Meld kMelds[] = {
    {0, kOwn, {4, 13, 22, -1}},                 // a pung of 5s taken from the other chair
    {1, kOwn, {0, 10, 20, -1}},                 // a chow of 1, 2, 3
    {3, kOther, {kEast, kEast + 1, kEast + 2, kEast + 3}},  // a concealed kong of 東
    {0, kOther, {kRed, kRed + 1, kRed + 2, -1}},            // a pung of 中
};
constexpr std::array<int32_t, 7> kOwnTiles = {3, 12, 21, 5, 14, 7, 16};
constexpr int32_t kOtherHandCount = 7;
constexpr std::array<int32_t, 3> kOwnFlowers = {136, 137, 140};
constexpr std::array<int32_t, 2> kOtherFlowers = {138, 139};
constexpr int kRiver = 12;
// The wall: 72 tiles broken at 20; the kong and the five flowers drew from
// its tail, the rest of the 56 tiles on the table from its head.
constexpr int32_t kBreakPlace = 20, kTailDrawn = 6, kHeadDrawn = 56 - kTailDrawn, kWallTiles = 72;

// The characters and honours not in a meld or the own hand, in order: the
// rivers take the first 24, the draws after the record the rest.
std::vector<int32_t> LooseTiles() {
  std::vector<int32_t> tiles(36);
  std::iota(tiles.begin(), tiles.end(), 0);
  for (int32_t t = 108; t < 136; ++t) tiles.push_back(t);
  auto used = [](int32_t t) {
    for (const Meld& meld : kMelds) {
      if (std::find(meld.tiles.begin(), meld.tiles.end(), t) != meld.tiles.end()) return true;
    }
    return std::find(kOwnTiles.begin(), kOwnTiles.end(), t) != kOwnTiles.end();
  };
  tiles.erase(std::remove_if(tiles.begin(), tiles.end(), used), tiles.end());
  return tiles;
}

// The server's table record: the other chair to move, its tile to draw.
std::vector<uint8_t> FullTableRecord() {
  PayloadBuilder record(kTableInfoBytes);
  record.Word(kHandNumber, 5).Word(kBankerChair, W(kOwn)).Word(kChairToMove, W(kOther));
  record.Word(kGameFlags, W(kPlaying | kDiscardPhase)).Word(kDiscardTime, 15).Word(kResponseTime, 8);
  record.Word(kChowsAllowed, 1);
  record.Word(kWallBreak, W(kBreakPlace)).Word(kIndicatorPlace, W(-1));
  record.Word(kJokers, W(-1)).Word(kJokers + 4, W(-1)).Word(kIndicatorTile, W(-1));
  record.Word(kTailDraws, W(kTailDrawn)).Word(kFrontPlace, W((kBreakPlace + kHeadDrawn) % kWallTiles));
  std::array<std::array<int32_t, 2>, 5> counts{};
  for (const Meld& meld : kMelds) {
    const int entry = counts[size_t(meld.list)][size_t(meld.chair)]++;
    const size_t at = kMeldBlock + kMeldListBytes * size_t(meld.list) + kMeldEntryBytes * size_t(meld.chair * 6 + entry);
    for (size_t i = 0; i < 4; ++i) record.Word(at + 4 * i, W(meld.tiles[i]));
    record.Word(at + 16, W(meld.chair == kOwn ? kOther : kOwn));
  }
  for (size_t list = 0; list < counts.size(); ++list) {
    for (size_t chair = 0; chair < 2; ++chair) {
      record.Word(kMeldBlock + kMeldListBytes * list + kMeldCounts + 4 * chair, W(counts[list][chair]));
    }
  }
  const std::vector<int32_t> loose = LooseTiles();
  for (size_t i = 0; i < kRiver; ++i) {
    record.Word(kDiscards + 0x90 * kOwn + 4 * i, W(loose[i]));
    record.Word(kDiscards + 0x90 * kOther + 4 * i, W(loose[kRiver + i]));
  }
  record.Word(kDiscardCounts + 4 * kOwn, kRiver).Word(kDiscardCounts + 4 * kOther, kRiver);
  for (size_t i = 0; i < kOwnFlowers.size(); ++i) record.Word(kFlowers + 0x90 * kOwn + 4 * i, W(kOwnFlowers[i]));
  for (size_t i = 0; i < kOtherFlowers.size(); ++i) record.Word(kFlowers + 0x90 * kOther + 4 * i, W(kOtherFlowers[i]));
  record.Word(kFlowerCounts + 4 * kOwn, W(kOwnFlowers.size())).Word(kFlowerCounts + 4 * kOther, W(kOtherFlowers.size()));
  record.Word(kHandCounts + 4 * kOwn, W(kOwnTiles.size())).Word(kHandCounts + 4 * kOther, W(kOtherHandCount));
  for (size_t i = 0; i < 32; ++i) record.Word(kOwnHand + 4 * i, W(i < kOwnTiles.size() ? kOwnTiles[i] : -1));
  return record.Bytes();
}

// The frame and its view as the program runs them, with the real store and
// notification sink, on a headless engine that keeps its frames in memory.
class LateHandTable {
 public:
  LateHandTable() {
    for (const char* package : shell::SKIN_PACKAGES) {
      engine_.root->LoadResourcePackage((std::string(SKIN_PROGRAM_DIR) + package).c_str());
    }
    requests_.SetApp(&services_);
    sink_.SetApp(&services_);
    shell::InstallTableViewFactory([this] {
      view_ = new table::CDuoTableView(table::DuoTableLinks{&app_, &services_, &requests_, &store_});
      services_.view = view_;
      return view_;
    });
    auto* frame = new shell::CDuoGameFrame(shell::GameFrameLinks{&app_, nullptr, &window_, nullptr});
    engine_.objects->AddObject(frame, nullptr);
    frame->Layout();
    shell::InstallTableViewFactory(nullptr);
    Deal();
  }

  // The table record once more: the hand as it was before any discard here.
  void Deal() {
    const std::vector<uint8_t> record = FullTableRecord();
    sink_.Dispatch(table::NTF_TABLE_INFO, record.data(), uint32_t(record.size()));
    discards_ = 0;
    engine_.Tick();
  }

  // A chair draws from the wall's head, as the server tells it: the own
  // chair is told its tile, the other chair's stays hidden.
  void Draws(int chair) {
    const int32_t place = (kBreakPlace + kHeadDrawn + discards_) % kWallTiles;
    const int32_t tile = chair == kOwn ? NextTile() : -1;
    const std::vector<uint8_t> draw = PayloadBuilder(44).Word(0, W(chair)).Word(4, W(tile)).Word(8, W(place)).Bytes();
    sink_.Dispatch(net::NTF_TILE_DRAWN, draw.data(), uint32_t(draw.size()));
    engine_.objects->Render();
  }

  // ... and throws the tile it drew; the frame draws what changed.
  void Discards(int chair) {
    TellsDiscard(chair);
    Renders();
  }
  // The discard told, its frame not drawn yet.
  void TellsDiscard(int chair) {
    const std::vector<uint8_t> discard =
        PayloadBuilder(27 * 4).Word(24, W(chair)).Word(104, W(NextTile())).Bytes();
    sink_.Dispatch(net::NTF_TILE_DISCARDED, discard.data(), uint32_t(discard.size()));
    ++discards_;
  }
  void Renders() { engine_.objects->Render(); }
  // The areas of the frames drawn since the engine was made, as the window
  // would be told them (joined into one past a number of them).
  const std::vector<EngineRect>& DrawnAreas() const { return engine_.paint->GetPendingRects(); }

  bool DealDue() const { return discards_ == kDiscardsPerDeal; }
  // One turn of the engine `ms` after the last, nothing told.
  void Rests(int64_t ms) { engine_.Tick(ms); }
  std::span<const uint32_t> Screen() const { return engine_.paint->GetPresentBuffer(); }
  void RedrawAll() { engine_.objects->RedrawAll(); }
  // Whether the frames leave what opaque pictures hide undrawn (the
  // engine's way) or draw every picture whole (the plain way).
  void SkipHidden(bool skip) { engine_.paint->SetSkipHidden(skip); }
  std::vector<uint32_t> Shown() const {
    const std::span<const uint32_t> shown = engine_.paint->GetPresentBuffer();
    return {shown.begin(), shown.end()};
  }
  size_t ObjectCount() const { return engine_.objects->GetObjectCount(); }
  const ObjectModule& Objects() const { return *engine_.objects; }
  // The backdrop every frame is drawn over.
  std::vector<uint32_t> Backdrop() const {
    BlitSurface surface;
    engine_.paint->GetSurface(&surface);
    return {surface.pixels, surface.pixels + size_t(surface.width) * size_t(surface.height)};
  }
  // Sprites of the pool in the river, the hands, the wall or a meld.
  int TilesOnTable() const {
    int n = 0;
    for (const table::CMahjongTileSprite* sprite : view_->m_apTileSprites) {
      n += sprite != nullptr && sprite->m_nRowKind != table::ROW_FREE;
    }
    return n;
  }

 private:
  tabletest::StillWindow window_{kScreen};
  tabletest::InstalledPanels panels_;
  tabletest::TableApp app_;
  table::CDuoGameData store_{app_};
  table::CDuoRequestClient requests_;
  table::CDuoNotifySink sink_{app_};
  tabletest::ViewServices services_{app_, &requests_, &sink_, &store_};
  // Last, so that the frame and the view it owns go before what they use.
  HeadlessEngine engine_{kScreenW, kScreenH};
  table::CDuoTableView* view_ = nullptr;
  int discards_ = 0;
  const std::vector<int32_t> loose_ = LooseTiles();  // made once: the timed discard only looks its tile up

  int32_t NextTile() const { return loose_[2 * kRiver + size_t(discards_)]; }
};

}  // namespace latehand
