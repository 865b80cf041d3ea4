// Hostile records through the program's whole chain - the notification
// sink, the game-data store and the two-player view in a headless engine -
// at a hand in play: a record the table's rules refuse leaves every sprite
// where it stood and the table record as it was, and says so once in the
// run log where the view is the one that refuses it. The own kongs the hand
// cannot make are refused the same way.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ProgramFolder.h"
#include "table/data/CDuoGameData.h"
#include "table/data/CDuoNotifySink.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/table/RoundRecords.h"
#include "tests/table/SinkToView.h"

namespace tabletest {
namespace {

using table::CMahjongTableView;
using table::CMahjongTileSprite;

constexpr uint32_t kRoundStart = 211040;
constexpr uint32_t kTableInfo = 211160;
constexpr uint32_t kDiscard = 222170;
constexpr uint32_t kPungMeld = 229185;
constexpr uint32_t kKongAnnounced = 229180;
constexpr uint32_t kFlower = 229210;
constexpr uint32_t kDeclared = 229611;
constexpr uint32_t kExchangeDeal = 229617;
constexpr uint32_t kExchanged = 229618;
constexpr int kNotCounted = -1;

constexpr uint32_t kPlayerStarted = 201160;
constexpr bool kWinOffered = true;

// 229210: +12 the chair, +16 the flower, +20 the replacement (-1: none), +24 its wall place; the
// win offer's words: +44 offered, +48 the fans, +52 the amount.
std::vector<uint8_t> Flower(int32_t chair, int32_t tile, bool winOffered = false) {
  PayloadBuilder record(14 * 4);
  record.Word(12, W(chair)).Word(16, W(tile)).Word(20, 30).Word(24, 50);
  if (winOffered) record.Word(44, 1).Word(48, 99).Word(52, 500);
  return record.Bytes();
}

// 229618 of chair 1 with `n` replaced tiles and the listed flowers.
std::vector<uint8_t> Exchange(int32_t chair, int32_t n, const std::vector<int32_t>& flowers) {
  PayloadBuilder record(30 * 4);
  record.Word(0, W(chair)).Word(4, W(n)).Word(16 * 4, W(int32_t(flowers.size()))).Word(25 * 4, 0x101);
  for (size_t i = 0; i < flowers.size() && i < 8; ++i) record.Word((17 + i) * 4, W(flowers[i]));
  return record.Bytes();
}

// 222170: the view's record from +20: +4 the chair, +84 the tile; a win on it offered to chair 0
// (the own chair) by the offer bit at +44, with the fans at +0 and the amount at +8.
std::vector<uint8_t> Discard(int32_t chair, int32_t tile, bool winOffered = false) {
  PayloadBuilder record(27 * 4);
  record.Word(24, W(chair)).Word(104, W(tile));
  if (winOffered) record.Word(44, 0x8).Word(0, 99).Word(8, 500);
  return record.Bytes();
}

std::vector<uint8_t> Cut(std::vector<uint8_t> record) {
  record.pop_back();
  return record;
}

// A hand in play: the round's records as the server sends them, the deal run out on the manual
// clock, both exchanges done and the own chair (the banker, fourteen tiles 0-13) to discard.
class HostileRecords : public testing::Test {
 protected:
  void SetUp() override {
    Push(kRoundStart, RoundStartRecord());
    Push(kExchangeDeal, ExchangeDealRecord());
    Run(4000);
    Push(kExchanged, ExchangedRecord(1, 0x4001));
    Push(kExchanged, ExchangedRecord(0, 0x101));
    Run(1500);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void Push(uint32_t id, const std::vector<uint8_t>& record) { chain_.Push(id, record); }
  void Run(int ms) { chain_.Run(ms); }

  // Every pool sprite's row, seat, place, tile and visibility, then every place's sprite by its
  // pool index (-1 for none).
  std::vector<int32_t> Sprites() const {
    std::vector<int32_t> state;
    for (const CMahjongTileSprite* sprite : view_->m_apTileSprites) {
      state.insert(state.end(), {sprite->m_nRowKind, sprite->m_nSeat, sprite->m_nIndex, sprite->m_nTileId,
                                 sprite->IsShown()});
    }
    const auto place = [&](const CMahjongTileSprite* sprite) {
      for (int i = 0; i < CMahjongTableView::POOL_SIZE; ++i) {
        if (view_->m_apTileSprites[size_t(i)] == sprite) return i;
      }
      return -1;
    };
    for (const CMahjongTileSprite* sprite : view_->m_apWallTiles) state.push_back(place(sprite));
    for (int seat = 0; seat < CMahjongTableView::SEATS; ++seat) {
      for (const CMahjongTileSprite* sprite : view_->m_apHandTiles[size_t(seat)]) state.push_back(place(sprite));
      for (const CMahjongTileSprite* sprite : view_->m_apDiscardRiver[size_t(seat)]) state.push_back(place(sprite));
      state.push_back(place(view_->m_apLastDiscard[size_t(seat)]));
    }
    return state;
  }
  std::vector<uint8_t> TableRecord() const {
    return {store_.GetTableInfo().begin(), store_.GetTableInfo().end()};
  }
  // What a record may leave beside the sprites and the table record: the own win option, its
  // hint and the other chair's win board, and the chairs the store marks as started.
  std::vector<int32_t> Offers() const {
    std::vector<int32_t> state = {view_->m_WinOption.bEnabled, view_->m_bWinOnDiscard,
                                  view_->m_pWinHint != nullptr && view_->m_pWinHint->IsShown(),
                                  view_->m_pOpponentBoard != nullptr && view_->m_pOpponentBoard->IsShown()};
    for (int chair = 0; chair < table::CDuoGameData::CHAIR_FLAG_COUNT; ++chair) state.push_back(store_.IsChairStarted(chair));
    return state;
  }
  // The table's own lines in the run log (the engine's notes of missing pictures are not counted).
  int RunLogLines() const {
    std::ifstream log(folder_ / "GameRun.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    int lines = 0;
    for (size_t at = text.find("table: "); at != std::string::npos; at = text.find("table: ", at + 1)) ++lines;
    return lines;
  }

  // `act` moves no sprite, leaves the table record and the offers and adds `logLines` of the table's
  // lines to the run log.
  void ExpectRefused(const char* what, const std::function<void()>& act, int logLines) {
    SCOPED_TRACE(what);
    const std::vector<int32_t> sprites = Sprites();
    const std::vector<uint8_t> record = TableRecord();
    const std::vector<int32_t> offers = Offers();
    const int lines = RunLogLines();
    act();
    Run(50);
    EXPECT_TRUE(Sprites() == sprites) << "a sprite moved";
    EXPECT_TRUE(TableRecord() == record) << "the table record changed";
    EXPECT_TRUE(Offers() == offers) << "a win offer or a started chair stayed behind";
    if (logLines != kNotCounted) {
      EXPECT_EQ(RunLogLines() - lines, logLines);
    }
    std::string fault;
    EXPECT_TRUE(view_->CheckTileSprites(fault)) << fault;
  }

  const std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("hostile-records." + std::to_string(getpid()));
  SinkToView chain_{folder_};
  TableApp& app_ = chain_.app;
  table::CDuoGameData& store_ = chain_.store;
  table::CDuoNotifySink& sink_ = chain_.sink;
  table::CDuoTableView* const view_ = chain_.view;
};

TEST_F(HostileRecords, ARefusedRecordMovesNoSpriteAndLeavesTheTableRecord) {
  struct Case {
    const char* what;
    uint32_t id;
    std::vector<uint8_t> record;
    int logLines;  // added to the run log; kNotCounted where the sink drops the record
  };
  const Case cases[] = {
      // Flowers: chairs 0-1 and tiles 136-143 only.
      {"a flower of chair 2", kFlower, Flower(2, 136), 1},
      {"a flower of chair -1", kFlower, Flower(-1, 137), 1},
      {"a flower tile below the set", kFlower, Flower(1, 135), 1},
      {"a flower tile above the set", kFlower, Flower(1, 144), 1},
      {"a flower tile outside the set with a win offer", kFlower, Flower(1, 135, kWinOffered), 1},
      {"a flower record too short for its offer", kFlower, Cut(Flower(1, 136)), kNotCounted},
      // Exchanges: chairs 0-1, at most five tiles, at most eight flowers, each of the set.
      {"an exchange of chair 2", kExchanged, Exchange(2, 0, {}), kNotCounted},
      {"six tiles exchanged", kExchanged, Exchange(1, 6, {}), kNotCounted},
      {"nine flowers", kExchanged, Exchange(1, 0, {136, 137, 138, 139, 140, 141, 142, 143, 136}), kNotCounted},
      {"a listed flower outside the set", kExchanged, Exchange(1, 0, {136, 5}), kNotCounted},
      {"an exchange too short for its head", kExchanged, Cut(Exchange(1, 0, {})), kNotCounted},
      // A declared ready hand: chairs 0-1.
      {"a ready hand declared by chair 2", kDeclared, PayloadBuilder(132).Word(0, 2).Bytes(), 1},
      {"a declared record too short for one option", kDeclared, PayloadBuilder(131).Bytes(), 1},
      // Discards and claims of chairs without a seat or of tiles the hand lacks.
      {"a discard of the other chair, which has drawn nothing", kDiscard, Discard(1, 20), 1},
      {"a discard the other chair cannot make, with a win offer to the own chair", kDiscard,
       Discard(1, 20, kWinOffered), 1},
      {"a discard of chair 3", kDiscard, Discard(3, 20), 1},
      {"a discard record too short for its tile", kDiscard, Cut(Discard(1, 20)), kNotCounted},
      {"a pung of chair 2", kPungMeld, PayloadBuilder(32).Word(12, 2).Word(20, 9).Bytes(), 1},
      {"a pung record too short for its tiles", kPungMeld, PayloadBuilder(28).Word(12, 1).Bytes(), kNotCounted},
      {"a kong announced by chair 5", kKongAnnounced, PayloadBuilder(24).Word(0, 5).Word(12, 2).Bytes(), 1},
      // A player who starts on a chair without a seat.
      {"chair 2 started", kPlayerStarted, PayloadBuilder(16).Word(12, 2).Bytes(), 1},
      {"chair -1 started", kPlayerStarted, PayloadBuilder(16).Word(12, W(-1)).Bytes(), 1},
      // Whole records too short for their words.
      {"a table record one byte short", kTableInfo, std::vector<uint8_t>(kTableInfoBytes - 1, 0), kNotCounted},
      {"a round start one byte short", kRoundStart, Cut(RoundStartRecord()), kNotCounted},
      {"an exchange deal one byte short", kExchangeDeal, Cut(ExchangeDealRecord()), kNotCounted},
  };
  for (const Case& c : cases) ExpectRefused(c.what, [&] { Push(c.id, c.record); }, c.logLines);
}

TEST_F(HostileRecords, AnOwnKongOfATileTheHandLacksOrAKongOfNoKnownKindIsRefused) {
  const std::vector<uint8_t> kong = PayloadBuilder(48).Word(12, 1).Word(40, 5).Word(44, 9).Bytes();
  ExpectRefused("a kong notification of no known kind", [&] { view_->OnKong(229196, kong); }, 1);
  ExpectRefused("a concealed kong of a tile the own hand lacks", [&] { EXPECT_EQ(view_->DeclareConcealedKong(50), 0); },
                1);
  ExpectRefused("an added kong of a tile the own hand lacks", [&] { EXPECT_EQ(view_->DeclareAddedKong(50), 0); }, 1);
}

TEST_F(HostileRecords, TheSetUpLeavesTheOwnChairToDiscardFromFourteenTiles) {
  // What the refusals above are measured against: a hand that real records do move.
  int own = 0;
  for (const CMahjongTileSprite* sprite : view_->m_apHandTiles[3]) own += sprite != nullptr;
  EXPECT_EQ(own, 14);
  const std::vector<int32_t> before = Sprites();
  const std::vector<int32_t> offers = Offers();
  Push(kFlower, Flower(1, 136, kWinOffered));
  EXPECT_FALSE(Sprites() == before) << "the other chair's flower drew no replacement";
  EXPECT_FALSE(Offers() == offers) << "the win offered on the other chair's flower shows nowhere";
  int32_t flowers[8];
  EXPECT_EQ(store_.GetFlowers(1, flowers), 1);
  EXPECT_EQ(flowers[0], 136);
}

}  // namespace
}  // namespace tabletest
