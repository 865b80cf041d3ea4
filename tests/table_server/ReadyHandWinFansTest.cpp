// A win offered after a ready declaration promises what the settlement pays:
// random ready hands (seeded, the seed printed) are declared with their
// discard, and the winning tile comes by the player's own draw or by the
// other chair's discard. The fans and the silver of the offer equal the
// fans the round result block pays (its pattern values with the
// multipliers, as the settlement board totals them) and the winner's silver.
// The ready-hand strip of the declared discard, as the banker's exchange
// notice lists it, shows the winning tile's unseen count and, for a win on a
// discard, the settlement's fans without the patterns of the win itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "localgame/DuoGameHost.h"
#include "localgame/ScriptedWall.h"
#include "localgame/TableProtocol.h"
#include "rules/TableRecords.h"
#include "tests/table_server/TableRequests.h"
#include "tests/table_server/TableTestSupport.h"

namespace localgame {
namespace {

using rules::TileId;
using rules::TileShape;

// The suit faces 1-9 and the honours 31-37, four of each.
const std::vector<TileShape>& Shapes() {
  static const std::vector<TileShape> shapes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 31, 32, 33, 34, 35, 36, 37};
  return shapes;
}

// Hands out the tiles of each shape, copy after copy.
class TilePool {
 public:
  TilePool() {
    for (TileShape s : Shapes()) left_[size_t(s)] = 4;
  }
  int Left(TileShape s) const { return left_[size_t(s)]; }
  TileId Take(TileShape s) {
    const int copy = 4 - left_[size_t(s)]--;
    return s < 30 ? copy * 9 + s - 1 : 108 + (s - 31) + 7 * copy;
  }
  // Any shape of which a tile is left.
  TileShape AnyLeft(std::mt19937& random) const {
    std::vector<TileShape> shapes;
    for (TileShape s : Shapes()) {
      if (Left(s) > 0) shapes.push_back(s);
    }
    return shapes[random() % shapes.size()];
  }

 private:
  std::array<int, 40> left_{};
};

// Four units (pungs or chows) and a pair, as shapes.
std::vector<TileShape> WinningShapes(std::mt19937& random) {
  std::array<int, 40> used{};
  std::vector<TileShape> hand;
  const auto room = [&](TileShape s, int n) { return used[size_t(s)] + n <= 4; };
  while (hand.size() < 12) {
    const TileShape s = Shapes()[random() % Shapes().size()];
    if (random() % 2 == 0 && s <= 7 && room(s, 1) && room(s + 1, 1) && room(s + 2, 1)) {
      for (TileShape t : {s, s + 1, s + 2}) {
        ++used[size_t(t)];
        hand.push_back(t);
      }
    } else if (room(s, 3)) {
      used[size_t(s)] += 3;
      hand.insert(hand.end(), 3, s);
    }
  }
  for (;;) {
    const TileShape s = Shapes()[random() % Shapes().size()];
    if (!room(s, 2)) continue;
    hand.insert(hand.end(), 2, s);
    return hand;
  }
}

// A pattern sum with the block's multipliers, as the settlement board totals it.
int64_t WithMultipliers(const rules::RoundResultBlock& r, int64_t sum) {
  const int64_t multipliers = int64_t{r.baseMultiplier} + r.taskMultiplier;
  const int32_t d = r.doublingCount;
  if (multipliers == 0 && d == 0) return sum;
  return multipliers * sum + (d > 0 ? (int64_t{1} << d) * (sum + 2 * d) : 0);
}

// The fan total the settlement board shows for a round result block.
int64_t SettledFans(const rules::RoundResultBlock& r) {
  int64_t sum = 0;
  for (int32_t value : r.fanValues) sum += value;
  return WithMultipliers(r, sum);
}

// The patterns that tell how and when a win comes (天胡 地胡 人胡 妙手回春 海底捞月 杠上开花 抢杠胡
// 全求人 不求人 报听一发 门前清 自摸), which a ready hand's figure cannot know, and 和绝张, which counts
// the tiles seen when the win comes.
constexpr std::array<int, 13> kPatternsOfTheWinItself = {13, 19, 27, 33, 34, 35, 36, 39, 44, 46, 51, 55, 70};

// The fans the ready-hand strip promises for a win on a discard: the settlement without the patterns
// of the win itself; -1 when the settlement holds 和绝张, which the strip may or may not count.
int64_t HandFans(const rules::RoundResultBlock& r) {
  if (r.fanValues[51] != 0) return -1;
  int64_t sum = 0;
  for (int p = 0; p < rules::FAN_PATTERN_SLOTS; ++p) {
    if (std::find(kPatternsOfTheWinItself.begin(), kPatternsOfTheWinItself.end(), p) == kPatternsOfTheWinItself.end())
      sum += r.fanValues[p];
  }
  return WithMultipliers(r, sum);
}

// What the ready-hand strip shows for a winning shape: its fans and its unseen count, read from the
// 132-byte option record of the discard among those the banker's exchange notice carries.
struct StripFigures {
  int32_t fans = -1;
  int32_t unseen = -1;
};
StripFigures StripFor(const Notice& exchanged, TileShape discard, TileShape winning) {
  constexpr size_t kOwnRecordBytes = sizeof(rules::OwnExchangeRecord), kOptionBytes = 132;
  for (size_t at = kOwnRecordBytes; at + kOptionBytes <= exchanged.data.size(); at += kOptionBytes) {
    const std::vector<uint8_t> option(exchanged.data.begin() + long(at), exchanged.data.begin() + long(at + kOptionBytes));
    if (WordAt(option, 1) != discard) continue;
    for (int k = 0; k < std::min(WordAt(option, 0), 10); ++k) {
      if (WordAt(option, 2 + k) == winning) return {WordAt(option, 22 + k), WordAt(option, 12 + k)};
    }
  }
  return {};
}

struct Offer {
  int32_t fans = 0;
  int32_t silver = 0;
};

TEST(ReadyHandWinFans, AWinOfferedAfterTheDeclarationPromisesWhatTheSettlementPays) {
  const unsigned seed = testing::UnitTest::GetInstance()->random_seed();
  std::printf("seed %u (--gtest_random_seed=N repeats it)\n", seed);
  std::mt19937 random(seed);
  int played = 0, stripsChecked = 0;
  for (int round = 0; round < 60; ++round) {
    const bool selfDrawn = round % 2 == 0;
    TilePool pool;
    std::vector<TileShape> shapes = WinningShapes(random);
    std::shuffle(shapes.begin(), shapes.end(), random);
    std::vector<TileId> won;
    for (TileShape s : shapes) won.push_back(pool.Take(s));
    // The last of the fourteen is the winning tile; the banker holds the
    // others and a tile it declares with.
    const TileId winning = won.back();
    won.pop_back();
    ScriptedDeal deal;
    deal.banker = won;
    deal.banker.push_back(pool.Take(pool.AnyLeft(random)));
    const TileId declaredWith = deal.banker.back();
    for (int i = 0; i < 13; ++i) deal.other.push_back(pool.Take(pool.AnyLeft(random)));
    // The other chair draws a tile and throws it; then the winning tile comes.
    const TileId between = pool.Take(pool.AnyLeft(random));
    deal.front = selfDrawn ? std::vector<TileId>{between, winning} : std::vector<TileId>{winning};
    const GameOptions options = DealFromChair0(deal);
    ASSERT_FALSE(options.wall.empty()) << "round " << round;
    HandClock clock;
    DuoGameHost game(options, clock);
    std::vector<Notice> exchange;
    StartWithoutChoices(game, &exchange);
    const Notice* exchanged = Find(exchange, 0, NTF_EXCHANGED);
    ASSERT_NE(exchanged, nullptr) << "round " << round;
    if (game.Handle(0, REQ_READY_HAND, Discard(0, declaredWith)).code != RSP_OK) continue;  // no ready hand after all
    ASSERT_EQ(game.Handle(1, REQ_DRAW, Head(1, 96)).code, RSP_OK) << "round " << round;
    game.TakeNotices();
    Offer offer;
    if (selfDrawn) {
      ASSERT_EQ(game.Handle(1, REQ_DISCARD, Discard(1, between)).code, RSP_OK) << "round " << round;
      ASSERT_EQ(game.Handle(0, REQ_DRAW, Head(0, 96)).code, RSP_OK) << "round " << round;
      const std::vector<Notice> notices = game.TakeNotices();
      const Notice* drawn = Find(notices, 0, NTF_DRAWN);
      ASSERT_NE(drawn, nullptr) << "round " << round;
      if ((WordAt(drawn->data, 3) & 0x8) == 0) continue;  // the win scores below the room's minimum
      offer = {WordAt(drawn->data, 9), WordAt(drawn->data, 10)};
      ASSERT_EQ(game.Handle(0, REQ_WIN, WinOn(0, 0, winning, rules::WIN_SELF_DRAWN)).code, RSP_OK) << "round " << round;
    } else {
      ASSERT_EQ(game.Handle(1, REQ_DISCARD, Discard(1, winning)).code, RSP_OK) << "round " << round;
      const std::vector<Notice> notices = game.TakeNotices();
      const Notice* discarded = Find(notices, 0, NTF_DISCARDED);
      ASSERT_NE(discarded, nullptr) << "round " << round;
      if ((WordAt(discarded->data, 11) & 0x8) == 0) continue;
      offer = {WordAt(discarded->data, 0), WordAt(discarded->data, 2)};
      ASSERT_EQ(game.Handle(0, REQ_WIN, WinOn(0, 1, winning, rules::WIN_ON_DISCARD)).code, RSP_OK) << "round " << round;
    }
    const std::vector<Notice> ended = game.TakeNotices();
    const Notice* result = Find(ended, 0, NTF_ROUND_RESULT);
    ASSERT_NE(result, nullptr) << "round " << round;
    rules::RoundResultBlock block{};
    ASSERT_TRUE(rules::DecodeRecord(result->data, block)) << "round " << round;
    ASSERT_EQ(block.hand.firstWinner, 0) << "round " << round;
    std::string row;
    for (int p = 0; p < 100; ++p) {
      if (block.fanValues[p] != 0) row += " " + std::to_string(p) + ":" + std::to_string(block.fanValues[p]);
    }
    EXPECT_EQ(offer.fans, SettledFans(block)) << "round " << round << (selfDrawn ? " self-drawn" : " on a discard")
                                              << ", the settlement's patterns" << row;
    // The winner's two money words: what it wins and what the other chair pays on top.
    EXPECT_EQ(offer.silver, int64_t{block.hand.moneyChange[0]} + block.hand.fee[0]) << "round " << round;
    // The strip of the declared discard: the unseen count is what neither the own hand nor a river
    // shows (no tile was thrown yet); a win on a discard pays its fans and the win's own patterns.
    const TileShape winningShape = shapes.back();
    const StripFigures strip = StripFor(*exchanged, rules::GetTileShape(declaredWith, 0), winningShape);
    EXPECT_EQ(strip.unseen, 4 - std::count(shapes.begin(), shapes.end() - 1, winningShape) -
                                (rules::GetTileShape(declaredWith, 0) == winningShape ? 1 : 0))
        << "round " << round;
    const int64_t handFans = HandFans(block);
    if (!selfDrawn && handFans >= 0) {
      EXPECT_EQ(strip.fans, handFans) << "round " << round << ", the settlement's patterns" << row;
      ++stripsChecked;
    }
    ++played;
  }
  // Most random hands are ready once their extra tile is thrown.
  EXPECT_GE(played, 30);
  EXPECT_GE(stripsChecked, 10);
}

}  // namespace
}  // namespace localgame
