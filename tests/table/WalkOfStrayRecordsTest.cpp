// Whole hands of the local game's rules-driven server, two bots at the table,
// recorded as the client in chair 0 receives them and played into the
// program's notification sink, store and two-player view on a headless
// engine: two hands of a match, one of the next match (which counts from
// hand 1 again), then two at another table the players are moved to. Stray
// records are mixed in: repeats of any record the client got (every kind, in
// every phase), records swapped, records of a hand after its settlement, a
// settlement in the middle of play, the last hand's settlement and ready
// voice again in the next hand, table records of any phase of the hand, of
// an earlier one or of the next. After every record the table's place never
// went back within a match and what the view shows agrees with it; the last
// hand, played on, ends with the table (store and view) exactly as the same
// records without the strays leave it, and where the server's table stands.
// Every seed is printed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "localgame/DuoBot.h"
#include "table/boards/CGameResultPanel.h"
#include "table/data/HandProgress.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/table/SinkToView.h"
#include "tests/table_server/TableTestSupport.h"

namespace tabletest::strayrecords {
namespace {

using table::HandPhase;
using table::HandPosition;

constexpr uint32_t kRoundStart = 211040;
constexpr uint32_t kRoundResult = 211080;
constexpr uint32_t kTableInfo = 211160;
constexpr uint32_t kDiscard = 222170;
constexpr uint32_t kFlower = 229210;
constexpr uint32_t kDeclared = 229611;
constexpr uint32_t kExchangeDeal = 229617;
constexpr uint32_t kExchanged = 229618;
constexpr uint32_t kReadyVoice = 229614;
// The hands recorded: strays come in all but the last, which is played on.
constexpr int kHands = 5;
// The server's new origins: after the second hand the next match begins at
// the same table, after the third the players move to another table.
struct NewOrigin {
  int afterRound;
  int32_t table;
};
constexpr NewOrigin kNewOrigins[] = {{2, 12}, {3, 13}};
constexpr int kLastLeg = int(std::size(kNewOrigins));
constexpr int kFollowingHand = 2;
// The seeds of the random walk.
constexpr uint32_t kSeeds = 10;

// A record as chair 0 receives it, with the hand it belongs to and the leg
// (the match at its table) of that hand.
struct Record {
  uint32_t id = 0;
  std::vector<uint8_t> data;
  int hand = 0;
  int leg = 0;
};

struct Recording {
  std::vector<Record> records;
  HandPosition serverAtEnd;
};

// The bots play `kHands` hands from the seed; chair 0's notifications in their order.
Recording RecordHands(uint32_t seed) {
  localgame::HandClock clock;
  localgame::GameOptions options;
  options.seed = seed;
  localgame::DuoGameHost game(options, clock);
  std::vector<localgame::DuoBot> bots{localgame::DuoBot(0, seed * 7 + 1), localgame::DuoBot(1, seed * 13 + 2)};
  Recording recording;
  int leg = 0;
  const auto take = [&] {
    for (localgame::Notice& notice : game.TakeNotices()) {
      if (notice.chair == 0) {
        recording.records.push_back({notice.id, std::move(notice.data), game.Table().GetHandNumber(), leg});
      }
    }
  };
  localgame::RunBots(game, bots, [&](const localgame::BotStep&) {
    take();
    if (leg < kLastLeg && game.RoundsEnded() == kNewOrigins[leg].afterRound) {
      ++leg;
      EXPECT_TRUE(game.BeginMatch(kNewOrigins[leg - 1].table));
      take();
    }
    return game.RoundsEnded() < kHands;
  });
  recording.serverAtEnd = {game.Table().GetHandNumber(),
                           game.GetPhase() == localgame::Phase::Ended ? HandPhase::Ended : HandPhase::Play};
  return recording;
}

std::vector<uint8_t> WithWord(std::vector<uint8_t> data, size_t offset, int32_t value) {
  if (data.size() >= offset + 4) platform::WriteLe32(data.data() + offset, uint32_t(value));
  return data;
}

// The sink, store and view of the program, fed one record at a time.
class Table {
 public:
  explicit Table(const std::filesystem::path& folder) : chain_(folder) {}

  void Push(const Record& record) {
    // The deal and the exchange's deal run out before the next record.
    chain_.Push(record.id, record.data, record.id == kExchangeDeal || record.id == kRoundStart ? 4000 : 50);
  }
  HandPosition Where() const { return store_.GetHandPosition(); }

  // What the view shows agrees with where the table stands: between hands
  // no game runs, no clock turns and the settlement or the start button
  // shows; in a hand the game runs, and neither shows.
  std::string Disagreement() const {
    const HandPosition at = Where();
    const bool running = app_.IsGameRunning(), start = Shown(view_->m_pBtnStart),
               panel = Shown(view_->m_pResultPanel), clock = Shown(view_->m_pClockHand);
    if (at.phase == HandPhase::Ended) {
      if (at.hand == 0) return "";  // no hand yet
      if (running) return "a game runs between hands";
      if (clock) return "the clock turns between hands";
      if (!start && !panel) return "neither the settlement nor the start button shows between hands";
      return "";
    }
    if (!running) return "no game runs in a hand";
    if (start) return "the start button shows in a hand";
    if (panel) return "the settlement shows in a hand";
    if (at.phase == HandPhase::Play && !clock) return "no clock in play";
    return "";
  }

  // The table as the player sees it and as the store holds it.
  struct State {
    std::vector<uint8_t> tableInfo, handResult;
    std::vector<int32_t> places;
    std::vector<int32_t> shown;
    bool operator==(const State&) const = default;
  };
  State Snapshot() const {
    State state;
    state.tableInfo.assign(store_.GetTableInfo().begin(), store_.GetTableInfo().end());
    state.handResult.assign(store_.GetHandResult().begin(), store_.GetHandResult().end());
    const auto tile = [](const table::CMahjongTileSprite* sprite) {
      return sprite == nullptr ? -2 : sprite->IsShown() ? sprite->m_nTileId : -3;
    };
    for (const table::CMahjongTileSprite* sprite : view_->m_apWallTiles) state.places.push_back(tile(sprite));
    for (int seat = 0; seat < table::CMahjongTableView::SEATS; ++seat) {
      for (const auto* sprite : view_->m_apHandTiles[size_t(seat)]) state.places.push_back(tile(sprite));
      for (const auto* sprite : view_->m_apDiscardRiver[size_t(seat)]) state.places.push_back(tile(sprite));
      state.places.push_back(tile(view_->m_apLastDiscard[size_t(seat)]));
    }
    state.shown = {view_->IsTingDeclared(0),
                   view_->IsTingDeclared(1),
                   app_.IsGameRunning(),
                   Shown(view_->m_pBtnStart),
                   Shown(view_->m_pResultPanel),
                   Shown(view_->m_pClockHand),
                   Shown(view_->m_pWinHint),
                   view_->m_WinOption.bEnabled,
                   view_->m_bWinOnDiscard};
    return state;
  }
  bool WinHintShown() const { return Shown(view_->m_pWinHint); }
  const table::CDuoGameData& Store() const { return store_; }

 private:
  static bool Shown(const CEngineObject* object) { return object != nullptr && object->IsShown() != 0; }

  SinkToView chain_;
  const TableApp& app_ = chain_.app;
  const table::CDuoGameData& store_ = chain_.store;
  const table::CDuoTableView* const view_ = chain_.view;
};

// What is done to the recorded records before the one at `at`: a record put
// in (or made from the table as it stands), or the one at `at` swapped with
// the next, or nothing. `check` runs then, on the table it reached.
struct Stray {
  size_t at = 0;
  bool swap = false;
  Record record;
  std::function<Record(const Table&)> make;
  std::string what;
  std::function<void(const Table&)> check;
  // A record of the last hand: in play the table tells it by what it shows.
  bool ofLastHand = false;
};

class HandWalk : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder_); }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The index of the first record of the following hand: strays come before it.
  static size_t FollowingHandStart(const Recording& recording) {
    return IndexOf(recording, kFollowingHand, kRoundStart, 0, kLastLeg);
  }
  static size_t IndexOf(const Recording& recording, int hand, uint32_t id, int nth = 0, int leg = 0) {
    for (size_t i = 0; i < recording.records.size(); ++i) {
      const Record& r = recording.records[i];
      if (r.leg == leg && r.hand == hand && r.id == id && nth-- == 0) return i;
    }
    return recording.records.size();
  }
  // The last record of the id before `at` in an earlier hand (or leg) than the one at `at`.
  static std::optional<Record> LastHandsRecord(const Recording& recording, size_t at, uint32_t id) {
    const Record& here = recording.records[at];
    for (size_t i = at; i-- > 0;) {
      const Record& r = recording.records[i];
      if (r.id == id && (r.hand != here.hand || r.leg != here.leg)) return r;
    }
    return std::nullopt;
  }

  // Plays the records with the strays and without them; checks as the file's head says.
  void Walk(const Recording& recording, std::vector<Stray> strays) {
    std::sort(strays.begin(), strays.end(), [](const Stray& a, const Stray& b) { return a.at < b.at; });
    Table::State plain;
    {
      Table clean(folder_);
      for (const Record& record : recording.records) clean.Push(record);
      EXPECT_EQ(clean.Where(), recording.serverAtEnd) << "without strays";
      plain = clean.Snapshot();
    }
    Table walked(folder_);
    std::vector<Record> records = recording.records;
    size_t next = 0;
    HandPosition last = walked.Where();
    const auto step = [&](const Record& record, const std::string& what) {
      walked.Push(record);
      const HandPosition at = walked.Where();
      // A new origin starts the count again: within a match the table only goes forward.
      if (!table::OpensNewOrigin(record.id)) {
        EXPECT_GE(at, last) << what << ": the table went back from hand " << last.hand << " "
                            << table::DescribeHandPhase(last.phase);
      }
      last = at;
      EXPECT_EQ(walked.Disagreement(), "") << what << " at hand " << at.hand << " " << table::DescribeHandPhase(at.phase);
    };
    for (size_t i = 0; i < records.size(); ++i) {
      for (; next < strays.size() && strays[next].at == i; ++next) {
        const Stray& stray = strays[next];
        SCOPED_TRACE(stray.what);
        if (stray.swap && i + 1 < records.size()) std::swap(records[i], records[i + 1]);
        if (stray.make) step(stray.make(walked), "the stray " + stray.what);
        const bool inPlay = walked.Where().phase == HandPhase::Play;
        const Table::State before = walked.Snapshot();
        if (stray.record.id != 0) step(stray.record, "the stray " + stray.what);
        if (stray.ofLastHand && inPlay) {
          ++lastHandStrays_;
          if (!(walked.Snapshot() == before)) ++lastHandStraysTaken_;
        }
        if (stray.check) stray.check(walked);
      }
      step(records[i], "record " + std::to_string(i) + " (" + std::to_string(records[i].id) + ")");
      if (HasFailure()) return;
    }
    EXPECT_EQ(walked.Where(), recording.serverAtEnd);
    const Table::State state = walked.Snapshot();
    EXPECT_TRUE(state.tableInfo == plain.tableInfo) << "the table record";
    EXPECT_TRUE(state.handResult == plain.handResult) << "the hand result";
    EXPECT_EQ(state.places, plain.places) << "the tiles on the table";
    EXPECT_EQ(state.shown, plain.shown) << "what shows";
  }

  // Strays drawn from the seed, before the following hand.
  static std::vector<Stray> RandomStrays(const Recording& recording, uint32_t seed) {
    std::mt19937 random(seed);
    const size_t end = FollowingHandStart(recording);
    std::vector<Stray> strays;
    const auto pick = [&](size_t below) { return below == 0 ? 0 : size_t(random() % below); };
    const int32_t flags[] = {0x2001, 0x6001, 0x4001, 0x101, 0};
    const auto tableRecord = [&](const Record& record, const std::string& which) {
      Stray stray;
      const int32_t phaseFlags = flags[random() % std::size(flags)];
      stray.record = record;
      stray.record.data = WithWord(record.data, 0x38, phaseFlags);
      stray.what = which + " table record of hand " + std::to_string(record.hand) + " flags " + std::to_string(phaseFlags);
      return stray;
    };
    const int count = 4 + int(random() % 8);
    for (int n = 0; n < count; ++n) {
      const size_t at = 1 + pick(end - 1);
      const Record& here = recording.records[at];
      Stray stray;
      switch (random() % 8) {
        case 0: {  // any record of this hand or one before once more, but the server's new origins
          stray.record = recording.records[pick(at)];
          if (table::OpensNewOrigin(stray.record.id)) continue;
          stray.what = "repeat of " + std::to_string(stray.record.id);
          break;
        }
        case 1: {  // the record and the next swapped
          if (at + 1 >= end) continue;
          stray.swap = true;
          break;
        }
        case 2:    // a record of the hand after its settlement
        case 3: {  // the settlement of a hand in its middle
          const size_t settlement = IndexOf(recording, here.hand, kRoundResult, 0, here.leg);
          if (settlement >= end) continue;
          if (random() % 2 == 0) {
            stray.record = recording.records[pick(settlement)];
            if (table::OpensNewOrigin(stray.record.id)) continue;
            stray.what = "record " + std::to_string(stray.record.id) + " after the settlement";
            stray.at = settlement + 1;
            strays.push_back(std::move(stray));
            continue;
          }
          stray.record = recording.records[settlement];
          stray.what = "settlement in the middle of hand " + std::to_string(here.hand);
          break;
        }
        case 4:    // the last hand's settlement again
        case 5: {  // the last hand's ready voice again
          const uint32_t id = random() % 2 == 0 ? kRoundResult : kReadyVoice;
          const std::optional<Record> last = LastHandsRecord(recording, at, id);
          if (!last) continue;
          stray.record = *last;
          stray.ofLastHand = true;
          stray.what = "the last hand's " + std::to_string(id) + " again";
          break;
        }
        case 6: {  // a table record of this hand or one before, in any phase
          if (here.hand < 1) continue;
          const int hand = 1 + int(random() % uint32_t(here.hand));
          const size_t table = IndexOf(recording, hand, kTableInfo, 0, here.leg);
          if (table >= at) continue;
          stray = tableRecord(recording.records[table], "behind:");
          break;
        }
        default: {  // the next hand's table record, in any phase
          const size_t table = IndexOf(recording, here.hand + 1, kTableInfo, 0, here.leg);
          if (table >= recording.records.size()) continue;
          stray = tableRecord(recording.records[table], "ahead:");
        }
      }
      stray.at = at;
      strays.push_back(std::move(stray));
    }
    return strays;
  }

  // The last hand's settlements and ready voices put in this hand's play, and those the table took.
  int lastHandStrays_ = 0;
  int lastHandStraysTaken_ = 0;
  const std::filesystem::path folder_ =
      std::filesystem::temp_directory_path() / ("hand-walk." + std::to_string(getpid()));
};

// The strays that once cost the client the rest of a hand or the next one,
// each on the hands of seed 1.
TEST_F(HandWalk, EachStrayThatOnceCostMoreThanItsHand) {
  const Recording recording = RecordHands(1);
  ASSERT_LT(FollowingHandStart(recording), recording.records.size());
  const auto& records = recording.records;
  const size_t settled1 = IndexOf(recording, 1, kRoundResult), settled2 = IndexOf(recording, 2, kRoundResult);
  const size_t exchanged1 = IndexOf(recording, 1, kExchanged);
  const size_t discard1 = IndexOf(recording, 1, kDiscard), discard2 = IndexOf(recording, 2, kDiscard, 2);
  ASSERT_LT(settled2, FollowingHandStart(recording));
  ASSERT_LT(discard2, settled2);
  ASSERT_EQ(records[exchanged1 + 1].id, kExchanged);
  const auto at = [](int hand, HandPhase phase) {
    return [hand, phase](const Table& table) { EXPECT_EQ(table.Where(), (HandPosition{hand, phase})); };
  };
  // The records of the first hand's end, once more: the last discard, the
  // table record in the doubling and between hands.
  Record lastDiscard;
  for (size_t i = 0; i < settled1; ++i) {
    if (records[i].id == kDiscard) lastDiscard = records[i];
  }
  Record doubling = records[IndexOf(recording, 1, kTableInfo)];
  doubling.data = WithWord(doubling.data, 0x38, 0x2001);
  Record ended = doubling;
  ended.data = WithWord(ended.data, 0x38, 0);
  Record inPlay = doubling;
  inPlay.data = WithWord(inPlay.data, 0x38, 0x101);
  // The second hand's table record past its start, in the first hand.
  Record nextEnded = records[IndexOf(recording, 2, kTableInfo)];
  nextEnded.data = WithWord(nextEnded.data, 0x38, 0);
  Record nextInPlay = nextEnded;
  nextInPlay.data = WithWord(nextInPlay.data, 0x38, 0x101);
  // A flower and a declared ready hand of the own chair, a flower the own chair has not laid
  // out, with a win offered on its replacement (+44 offered, +48 fans, +52 silver).
  const auto ownFlower = [](const Table& table) {
    int32_t flowers[36] = {};
    const int count = std::clamp(table.Store().GetFlowers(0, flowers), 0, 36);
    int32_t tile = table::FIRST_FLOWER_TILE;
    while (std::find(flowers, flowers + count, tile) != flowers + count) ++tile;
    return Record{kFlower, PayloadBuilder(14 * 4).Word(12, 0).Word(16, W(tile)).Word(20, 5).Word(44, 1).Word(48, 99).Word(52, 500).Bytes(), 1};
  };
  const Record declared{kDeclared, PayloadBuilder(132).Bytes(), 1};
  struct Case {
    const char* what;
    std::vector<Stray> strays;
  };
  const Case cases[] = {
      {"a discard, a flower, a ready hand and table records of the hand after its settlement",
       {{settled1 + 1, false, lastDiscard, {}, "the last discard", at(1, HandPhase::Ended)},
        {settled1 + 1, false, {}, ownFlower, "a flower", at(1, HandPhase::Ended)},
        {settled1 + 1, false, declared, {}, "a ready hand", at(1, HandPhase::Ended)},
        {settled1 + 1, false, doubling, {}, "the doubling's table record", at(1, HandPhase::Ended)},
        {settled1 + 1, false, ended, {}, "the table record between hands", at(1, HandPhase::Ended)},
        {settled1 + 1, false, lastDiscard, {}, "the last discard again", at(1, HandPhase::Ended)}}},
      {"the table record of the hand before in play", {{discard2, false, inPlay, {}, "hand 1", at(2, HandPhase::Play)}}},
      {"the start of the hand before", {{discard2, false, records[IndexOf(recording, 1, kRoundStart)], {}, "hand 1",
                                          at(2, HandPhase::Play)}}},
      {"a settlement in the middle of the hand",
       {{discard2, false, records[settled2], {}, "hand 2's", at(2, HandPhase::Ended)},
        {discard2 + 1, false, {}, {}, "and its play after it", at(2, HandPhase::Ended)}}},
      {"the first hand's settlement in the second hand's play",
       {{discard2, false, records[settled1], {}, "hand 1's settlement", at(2, HandPhase::Play)}}},
      {"table records of the next hand past its start, in the first hand's play",
       {{discard1, false, nextEnded, {}, "ended", at(1, HandPhase::Play)},
        {discard1, false, nextInPlay, {}, "in play", at(1, HandPhase::Play)}}},
      {"a flower the own chair has not laid out, with a win offered",
       {{discard1, false, {}, ownFlower, "flower", [](const Table& table) { EXPECT_FALSE(table.WinHintShown()); }}}},
      {"the exchange result that opens play before the other",
       {{exchanged1, true, {}, {}, "swapped", {}},
        {exchanged1 + 2, false, {}, {}, "both taken", [](const Table& table) {
           EXPECT_TRUE(table.Store().HasExchangeResult(0) && table.Store().HasExchangeResult(1));
           EXPECT_EQ(table.Where().phase, HandPhase::Play);
         }}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Walk(recording, c.strays);
  }
}

TEST_F(HandWalk, StrayRecordsCostNoMoreThanTheirHand) {
  std::set<uint32_t> kinds;
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::printf("hand walk seed %u\n", seed);
    const Recording recording = RecordHands(seed);
    ASSERT_LT(FollowingHandStart(recording), recording.records.size());
    for (const Record& record : recording.records) kinds.insert(record.id);
    Walk(recording, RandomStrays(recording, seed));
    if (HasFailure()) return;
  }
  // The table tells a record of the last hand by what it shows: a tile
  // lying elsewhere, a ready hand not declared. One whose tiles happen to fit
  // the hand so far is taken; the walk says how many were.
  std::printf("hand walk: %d of %d records of the last hand taken in play\n", lastHandStraysTaken_, lastHandStrays_);
  EXPECT_LE(lastHandStraysTaken_ * 5, lastHandStrays_);
  std::printf("hand walk record kinds:");
  for (uint32_t id : kinds) std::printf(" %u", id);
  std::printf("\n");
  // The kinds the walk must have met: each phase's, play's, the settlement's and the new origins'.
  for (uint32_t id : {kRoundStart, kTableInfo, 201160u, 229616u, kExchangeDeal, kExchanged, kDiscard, 229160u, kFlower,
                      kDeclared, kReadyVoice, kRoundResult, 211199u, 211700u}) {
    EXPECT_TRUE(kinds.count(id) == 1) << id;
  }
}

}  // namespace
}  // namespace tabletest::strayrecords
