// The game-data store over records written at their documented offsets.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "platform/LittleEndian.h"
#include "shell/app/GameAppServices.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/SoapCommandQueue.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

class GameDataStoreTest : public testing::Test {
 protected:
  // The whole table record as notification 211160 brings it.
  void StoreTable(const PayloadBuilder& record) { ASSERT_TRUE(store_.StoreTableInfo(record.Bytes())); }

  // The store is constructed on this application and therefore has to be declared after it.
  TableApp app_;
  table::CDuoGameData store_{app_};
};

// One record is filled with a different number at each tested offset and stored once, then each
// getter must return the number of its own offset: 0x20 gives 1000, 0x24 gives 1001 and so on down
// the table.
TEST_F(GameDataStoreTest, EveryWordGetterReadsItsOffset) {
  struct Case {
    // A byte offset into the stored record, not a word index.
    size_t offset;
    std::function<int32_t(const table::CDuoGameData&)> get;
  };
  using S = const table::CDuoGameData&;
  const Case cases[] = {
      {0x20, [](S s) { return s.GetHandNumber(); }},    {0x24, [](S s) { return s.GetBaseSilver(); }},
      {0x28, [](S s) { return s.GetBaseScore(); }},     {0x2C, [](S s) { return s.GetBankerChair(); }},
      {0x30, [](S s) { return s.GetInfoWord30(); }},    {0x34, [](S s) { return s.GetCurrentChair(); }},
      {0x38, [](S s) { return s.GetGameFlags(); }},     {0x3C, [](S s) { return s.GetInfoWord3C(); }},
      {0x48, [](S s) { return s.GetTurnSeconds(); }},   {0x4C, [](S s) { return s.GetInfoWord4C(); }},
      {0x58, [](S s) { return s.GetInfoWord58(); }},    {0x6C, [](S s) { return s.GetInfoWord6C(); }},
      {0x70, [](S s) { return s.GetInfoWord70(); }},    {0x74, [](S s) { return s.GetInfoWord74(); }},
      {0x78, [](S s) { return s.GetInfoWord78(); }},    {0x7C, [](S s) { return s.GetInfoWord7C(); }},
      {0x80, [](S s) { return s.GetInfoWord80(); }},    {0x84, [](S s) { return s.GetInfoWord84(); }},
      {0x88, [](S s) { return s.GetJokerTile1(); }},    {0x8C, [](S s) { return s.GetJokerTile2(); }},
      {0x90, [](S s) { return s.GetInfoWord90(); }},    {0x94, [](S s) { return s.GetInfoWord94(); }},
      {0x98, [](S s) { return s.GetInfoWord98(); }},    {0x9C, [](S s) { return s.GetClaimSeconds(); }},
      {0xA0, [](S s) { return s.GetInfoWordA0(); }},    {0x186C, [](S s) { return s.GetMinWinFans(); }},
      {0x17A4, [](S s) { return s.GetRoundWord(); }},   {0x12F4, [](S s) { return s.GetChairTileCount(0); }},
      {0x12F8, [](S s) { return s.GetChairTileCount(1); }},
  };
  PayloadBuilder record(kTableInfoBytes);
  // Each word its own value, so that a getter reading a neighbour fails.
  for (size_t i = 0; i < std::size(cases); ++i) record.Word(cases[i].offset, W(int32_t(1000 + i)));
  StoreTable(record);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].get(store_), int32_t(1000 + i)) << "offset 0x" << std::hex << cases[i].offset;
  }
  EXPECT_EQ(store_.GetChairTileCount(2), 0);  // only two chairs hold hands
}

TEST_F(GameDataStoreTest, FlagsAndDiceComeFromTheirBits) {
  PayloadBuilder record(kTableInfoBytes);
  // 0x2101 is 0x2000 for the doubling phase, 0x100 for the tested flag and 0x1 for a game being
  // played. A word other than 0 at 0x54 makes it a silver game, and -1 at 0x90 means that no tile
  // is set there.
  record.Word(0x38, 0x2101).Word(0x54, 7).Word(0x90, W(-1));
  // Sixteen rounds write only four words: (i / 4) * 4 gives the offsets 0x5C, 0x60, 0x64 and 0x68,
  // which receive 1 to 4.
  for (size_t i = 0; i < 16; ++i) record.Word(0x5C + (i / 4) * 4, W(int32_t(i / 4 + 1)));
  StoreTable(record);
  EXPECT_TRUE(store_.IsGamePlaying());
  EXPECT_TRUE(store_.TestGameFlag100());
  EXPECT_TRUE(store_.IsDoublingPhase());
  EXPECT_FALSE(store_.IsExchangeOpen());
  EXPECT_TRUE(store_.IsSilverGame());
  EXPECT_EQ(store_.GetBaseUnitText(), "基础银");
  EXPECT_FALSE(store_.HasInfoWord90());
  uint8_t dice[16];
  store_.GetDiceBlock(dice);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(platform::ReadLe32(dice + 4 * i), uint32_t(i + 1));

  // The builder is reused, so the words not written again keep their values. 0x4000 alone is the
  // exchange phase without the playing bit.
  record.Word(0x38, 0x4000).Word(0x54, 0).Word(0x90, 0);
  StoreTable(record);
  EXPECT_FALSE(store_.IsGamePlaying());
  EXPECT_FALSE(store_.TestGameFlag100());
  EXPECT_TRUE(store_.IsExchangeOpen());
  EXPECT_EQ(store_.GetBaseUnitText(), "基础分");
  EXPECT_TRUE(store_.HasInfoWord90());  // 0 is a tile
  EXPECT_EQ(store_.GetKongText(), "杠");
}

TEST_F(GameDataStoreTest, AShortTableRecordChangesNothing) {
  PayloadBuilder record(kTableInfoBytes);
  record.Word(0x20, 5);
  StoreTable(record);
  // One byte less than the full record is enough for a refusal, and the 9 must not replace the
  // stored 5.
  PayloadBuilder shortRecord(kTableInfoBytes - 1);
  shortRecord.Word(0x20, 9);
  EXPECT_FALSE(store_.StoreTableInfo(shortRecord.Bytes()));
  EXPECT_EQ(store_.GetHandNumber(), 5);
}

TEST_F(GameDataStoreTest, SetterWritesTheRecordBack) {
  // No record has been stored yet; the setters write straight into the store's own block.
  store_.SetCurrentChair(1);
  store_.SetGameFlags(0x101);
  EXPECT_EQ(platform::ReadLe32(store_.GetTableInfo().data() + 0x34), 1u);
  EXPECT_EQ(platform::ReadLe32(store_.GetTableInfo().data() + 0x38), 0x101u);
  store_.ClearTableInfo();
  EXPECT_EQ(store_.GetGameFlags(), 0);
  // The tail is a view into the same block, not a copy. It starts at 196 = 0xC4, just behind the
  // 49 words that a hand start writes to the head.
  EXPECT_EQ(store_.GetTableInfoTail().data(), store_.GetTableInfo().data() + 196);
}

// A hand start is a packed record whose words are spread over the table record. Each word holds
// 500 plus its index, so a value found at an offset names the word it came from.
TEST_F(GameDataStoreTest, HandStartTakesItsWordsAndClearsStartedChairs) {
  // MarkChairStarted takes the chair from the word at byte 12 of the record it is given, here
  // chair 1.
  store_.MarkChairStarted(PayloadBuilder(16).Word(12, 1).Bytes());
  ASSERT_TRUE(store_.IsChairStarted(1));
  PayloadBuilder start(kHandStartBytes);
  for (size_t word = 0; word < 66; ++word) start.Word(4 * word, W(int32_t(500 + word)));
  ASSERT_TRUE(store_.StoreHandStart(start.Bytes()));
  EXPECT_FALSE(store_.IsChairStarted(1));
  // The block is read anew at each call, so the same helper also serves after the refused start
  // below. The cast lets the words be compared as signed numbers.
  const auto at = [&](size_t offset) { return int32_t(platform::ReadLe32(store_.GetTableInfo().data() + offset)); };
  EXPECT_EQ(at(0x00), 500);
  EXPECT_EQ(at(0xC0), 548);  // word 48 ends the head
  EXPECT_EQ(at(0xC4), 0);    // the meld block is not the start's
  EXPECT_EQ(at(0x17A0), 549);
  EXPECT_EQ(at(0x17A4), 550);
  EXPECT_EQ(at(0x1864), 551);
  EXPECT_EQ(at(0x1868), 552);
  EXPECT_EQ(at(0x186C), 555);  // words 53 and 54 are not kept
  EXPECT_EQ(at(0x1870), 556);
  EXPECT_EQ(at(0x1874), 557);
  EXPECT_EQ(at(0x187C), 559);
  EXPECT_EQ(at(0x1880), 560);
  EXPECT_EQ(at(0x188C), 563);
  EXPECT_EQ(at(0x1894), 565);
  EXPECT_EQ(at(0x1898), 0);  // the ranking switch comes only with the whole record

  // A start one word short is refused as a whole: its first word 1 must not replace the 500
  // already there.
  EXPECT_FALSE(store_.StoreHandStart(PayloadBuilder(kHandStartBytes - 4).Word(0, 1).Bytes()));
  EXPECT_EQ(at(0x00), 500);
}

TEST_F(GameDataStoreTest, StartedFlagsPerChair) {
  // Chair 7 is the highest one with a flag. Marking 8 is ignored, and clearing 8 or -1 must leave
  // the flag of chair 7 alone.
  store_.MarkChairStarted(PayloadBuilder(16).Word(12, 7).Bytes());
  EXPECT_TRUE(store_.IsChairStarted(7));
  store_.MarkChairStarted(PayloadBuilder(16).Word(12, 8).Bytes());  // no such chair
  EXPECT_FALSE(store_.IsChairStarted(8));
  store_.ClearChairStarted(8);
  store_.ClearChairStarted(-1);
  EXPECT_TRUE(store_.IsChairStarted(7));
  store_.ClearChairStarted(7);
  EXPECT_FALSE(store_.IsChairStarted(7));
}

TEST_F(GameDataStoreTest, HandResultKeepsTheBlockAndItsChairRecords) {
  // The game flags are set beforehand so that the test can see them cleared by the stored hand
  // result.
  store_.SetGameFlags(0x101);
  PayloadBuilder result = HandResult(2, 2);
  result.Word(0, 0x2000000).Word(0x218, 1);
  // The chairs' tiles lie from 0x2B8 on, 128 bytes or 32 places for each chair, and end at the
  // first -1. Chair 0 has 40 and 41 and so counts 2, while chair 1 has only 77 and counts 1. There
  // is no list for chair 2.
  result.Word(0x2B8, 40).Word(0x2BC, 41).Word(0x2C0, W(-1));
  result.Word(0x2B8 + 128, 77).Word(0x2B8 + 128 + 4, W(-1));
  result.Word(kHandResultBytes + kChairResultBytes + 84, 0xABCD);  // last word of chair record 1
  ASSERT_TRUE(store_.StoreHandResult(result.Bytes()));
  EXPECT_EQ(store_.GetGameFlags(), 0);
  EXPECT_TRUE(store_.TestResultFlag2000000());
  // The result flags are bits of the block's first word, where only 0x2000000 was set. The
  // neighbouring flag and the drawn-hand bit 0x2 must therefore read false.
  EXPECT_FALSE(store_.TestResultFlag1000000());
  EXPECT_FALSE(store_.IsDrawnHand());
  EXPECT_EQ(store_.GetResultWord218(), 1);
  EXPECT_EQ(platform::ReadLe32(store_.GetHandResult().data() + kHandResultBytes + kChairResultBytes + 84), 0xABCDu);
  int32_t tiles[32];
  EXPECT_EQ(store_.GetChairTiles(0, tiles), 2);
  EXPECT_EQ(tiles[1], 41);
  EXPECT_EQ(store_.GetChairTiles(1, tiles), 1);
  EXPECT_EQ(store_.GetChairTiles(2, tiles), 0);
}

// The announced number of chair records has to lie between 0 and 4 and the data must contain them
// all. The accepted result at the end has exactly 4, so the refusal of 5 marks the limit.
TEST_F(GameDataStoreTest, HandResultsThatDoNotFitAreRefused) {
  struct Case {
    const char* what;
    int32_t announced;
    size_t present;
    size_t cut;
  };
  const Case cases[] = {
      {"five chair records", 5, 5, 0},
      {"a negative count", -1, 0, 0},
      {"records past the data", 2, 1, 0},
      {"a block cut short", 0, 0, 1},
  };
  store_.SetGameFlags(0x101);
  for (const Case& c : cases) {
    std::vector<uint8_t> record = HandResult(c.announced, c.present).Bytes();
    record.resize(record.size() - c.cut);
    // Bit 0x2 would make this a drawn hand. If a refused record were stored even in part,
    // IsDrawnHand would turn true or the game flags 0x101 would be lost.
    record[0] = 0x2;
    EXPECT_FALSE(store_.StoreHandResult(record)) << c.what;
    EXPECT_EQ(store_.GetGameFlags(), 0x101) << c.what;
    EXPECT_FALSE(store_.IsDrawnHand()) << c.what;
  }
  EXPECT_TRUE(store_.StoreHandResult(HandResult(4, 4).Bytes()));
}

// The own hand has 32 places from 0x12FC on. Without an end mark the count stops at 32, and tile 0
// in the first place counts as a tile.
TEST_F(GameDataStoreTest, OwnHandCountsUpToTheFirstEnd) {
  PayloadBuilder record(kTableInfoBytes);
  for (size_t i = 0; i < 32; ++i) record.Word(0x12FC + 4 * i, W(int32_t(i)));
  StoreTable(record);
  int32_t tiles[32];
  EXPECT_EQ(store_.GetOwnTiles(tiles), 32);
  EXPECT_EQ(tiles[31], 31);
  // The places after the 14th still hold tiles, but the -1 at index 13 ends the hand, so 13 are
  // counted.
  record.Word(0x12FC + 4 * 13, W(-1));
  StoreTable(record);
  EXPECT_EQ(store_.GetOwnTiles(tiles), 13);
}

TEST_F(GameDataStoreTest, RoundLogLines) {
  PayloadBuilder record(kTableInfoBytes);
  // Hand number 3, banker chair 1, which is Bob, base silver 500 and base score 20. While the word
  // at 0x54 is 0 the line shows the score; once it is 1 the same record shows the silver with its
  // own unit.
  record.Word(0x20, 3).Word(0x2C, 1).Word(0x24, 500).Word(0x28, 20);
  StoreTable(record);
  EXPECT_EQ(store_.FormatRoundBankerLine(), "【第3局】庄：<c=255>Bob <>\r\n     基础分：<c=255>20<> 分\r\n");
  record.Word(0x54, 1);
  StoreTable(record);
  EXPECT_EQ(store_.FormatRoundBankerLine(), "【第3局】庄：<c=255>Bob <>\r\n     基础银：<c=255>500<> 两\r\n");

  struct Case {
    int32_t flags;
    int32_t winner0, winner1;
    const char* line;
  };
  // The words at 0x204 and 0x208 belong to chairs 0 and 1, and any tested value other than 0 names
  // that chair as a winner, 2 just like 1. With no winner the name stays empty. The drawn bit 0x2
  // goes before the winners, so the last case names nobody although chair 0 has a 1.
  const Case cases[] = {
      {0, 0, 0, "【第3局】胡：<c=255> <>\r\n"},
      {0, 0, 1, "【第3局】胡：<c=255>Bob <>\r\n"},
      {0, 2, 1, "【第3局】胡：<c=255>Alice,Bob <>\r\n"},
      {0x2, 1, 0, "【第3局】流局！<>\r\n"},
  };
  for (const Case& c : cases) {
    PayloadBuilder result = HandResult(0, 0);
    result.Word(0, W(c.flags)).Word(0x204, W(c.winner0)).Word(0x208, W(c.winner1));
    ASSERT_TRUE(store_.StoreHandResult(result.Bytes()));
    EXPECT_EQ(store_.FormatRoundResultLine(), c.line);
  }
}

TEST_F(GameDataStoreTest, FlowersAndRoundPosition) {
  int32_t flowers[8] = {};
  EXPECT_EQ(store_.GetFlowers(1, flowers), 0);
  EXPECT_TRUE(store_.AddFlower(1, 144));
  EXPECT_TRUE(store_.AddFlower(1, 145));
  EXPECT_EQ(store_.GetFlowers(1, flowers), 2);
  EXPECT_EQ(flowers[0], 144);
  EXPECT_EQ(flowers[1], 145);
  // Each chair has 0x90 bytes, or 36 places, from 0x1084 on. The second flower of chair 1 is
  // therefore at 0x1084 + 0x90 + 4 = 0x1118.
  EXPECT_EQ(platform::ReadLe32(store_.GetTableInfo().data() + 0x1084 + 0x90 + 4), 145u);
  EXPECT_FALSE(store_.AddFlower(4, 146));
  for (int i = 0; i < 36; ++i) EXPECT_TRUE(store_.AddFlower(0, 144));
  EXPECT_FALSE(store_.AddFlower(0, 144));  // no 37th place
  // The returned count is the number of flowers the chair holds, not the number that fits the
  // array: 36 is reported although flowers has 8 places.
  EXPECT_EQ(store_.GetFlowers(0, flowers), 36);

  PayloadBuilder record(kTableInfoBytes);
  int hand = -1;
  // The tested numbers follow from the count of changes: the wind is half of it, modulo 4, and the
  // hand is the remainder by 2. For 5 that is wind 2 and hand 1; for 9 the half is 4, which wraps
  // to wind 0, with hand 1.
  for (auto [changes, wind, second] : {std::tuple{0, 0, 0}, {5, 2, 1}, {9, 0, 1}}) {
    record.Word(0x17A0, W(changes));
    StoreTable(record);
    EXPECT_EQ(store_.GetRoundPosition(hand), wind) << changes;
    EXPECT_EQ(hand, second) << changes;
  }
}

TEST_F(GameDataStoreTest, ExchangeDealRewritesHandsFlowersAndPhase) {
  PayloadBuilder table(kTableInfoBytes);
  // The doubling phase is on while a game is played. Applying the deal has to swap 0x2000 for
  // 0x4000 and keep the playing bit, so 0x2001 becomes 0x4001.
  table.Word(0x38, 0x2001);
  StoreTable(table);
  PayloadBuilder deal(112 * 4);
  // The deal starts with the two chairs' tile counts, then come the 32 places of the own hand in
  // words 2 to 33. The 36 flower places of chair 0 begin at word 34 and those of chair 1 at word
  // 70, since 34 + 36 = 70.
  deal.Word(0, 14).Word(4, 13).Word(8, 60).Word(8 + 31 * 4, 61);
  deal.Word(34 * 4, 144).Word(70 * 4, 150).Word(106 * 4, 1).Word(107 * 4, 1);
  deal.Word(109 * 4, 3).Word(110 * 4, 12).Word(111 * 4, 4);
  // A deal of 111 words is one too few. It must be refused before anything is written, so the
  // flags still show the doubling phase.
  EXPECT_FALSE(store_.ApplyExchangeResult(PayloadBuilder(111 * 4).Word(0, 9).Bytes()));
  EXPECT_EQ(store_.GetGameFlags(), 0x2001);
  ASSERT_TRUE(store_.ApplyExchangeResult(deal.Bytes()));
  EXPECT_EQ(store_.GetGameFlags(), 0x4001);
  EXPECT_EQ(store_.GetChairTileCount(0), 14);
  EXPECT_EQ(store_.GetChairTileCount(1), 13);
  int32_t tiles[32];
  store_.GetOwnTiles(tiles);
  EXPECT_EQ(tiles[0], 60);
  EXPECT_EQ(tiles[31], 61);
  int32_t flowers[8];
  EXPECT_EQ(store_.GetFlowers(1, flowers), 1);
  EXPECT_EQ(flowers[0], 150);
  EXPECT_EQ(store_.GetInfoWord94(), 3);
  EXPECT_EQ(platform::ReadLe32(store_.GetTableInfo().data() + 0x1798), 12u);
  EXPECT_EQ(platform::ReadLe32(store_.GetTableInfo().data() + 0x179C), 4u);
}

// A player's exchange (229618) with `n` replaced tiles and `flowers` flowers (136 onward, as
// many of them as the record has places for).
PayloadBuilder OwnExchange(int32_t chair, int32_t n, int32_t flowers, int32_t options = 0) {
  // The head has 30 words and each option adds 132 bytes. A negative option count still goes into
  // word 29 but adds no room, so the size never drops below the head.
  PayloadBuilder record(30 * 4 + size_t(std::max(options, 0)) * 132);
  record.Word(0, W(chair)).Word(4, W(n)).Word(16 * 4, W(flowers)).Word(29 * 4, W(options));
  // Word 25 already belongs to the game flags. A ninth flower would land there, so only 8 are
  // written even when 9 are announced.
  for (int32_t i = 0; i < std::min(flowers, 8); ++i) record.Word((17 + size_t(i)) * 4, W(136 + i));
  return record;
}

TEST_F(GameDataStoreTest, OwnExchangeReplacesTilesOfTheOwnHandOnly) {
  PayloadBuilder table(kTableInfoBytes);
  // The hand is 10, 20, 10, 30, 10 with a tile count of 4, so the last 10 lies beyond the part the
  // exchange may touch.
  table.Word(0x12F4, 4).Word(0x12FC, 10).Word(0x1300, 20).Word(0x1304, 10).Word(0x1308, 30).Word(0x130C, 10);
  table.Word(0x38, 0x4001);  // the exchange
  StoreTable(table);
  PayloadBuilder own = OwnExchange(0, 2, 1);
  // The tiles given away start at word 5 and their replacements at word 10, matched by position:
  // 10 becomes 11 and 30 becomes 31. The hand then reads 11, 20, 11, 31, 10.
  own.Word(5 * 4, 10).Word(6 * 4, 30).Word(10 * 4, 11).Word(11 * 4, 31);
  // Word 17 replaces the helper's flower 136 with 138. Word 25 carries the new game flags, so the
  // exchange phase 0x4001 ends with 0x101.
  own.Word(15 * 4, 6).Word(17 * 4, 138).Word(25 * 4, 0x101).Word(26 * 4, 8).Word(27 * 4, 3).Word(28 * 4, 900);
  ASSERT_TRUE(store_.ApplyOwnExchange(own.Bytes()));
  int32_t tiles[32];
  store_.GetOwnTiles(tiles);
  EXPECT_EQ(tiles[0], 11);
  EXPECT_EQ(tiles[1], 20);
  EXPECT_EQ(tiles[2], 11);  // every occurrence
  EXPECT_EQ(tiles[3], 31);
  EXPECT_EQ(tiles[4], 10);  // past the chair's tile count
  EXPECT_EQ(store_.GetInfoWord94(), 6);
  EXPECT_EQ(store_.GetInfoWord3C(), 8);
  EXPECT_EQ(store_.GetGameFlags(), 0x101);
  EXPECT_EQ(store_.GetExchangeWinFans(), 3);
  EXPECT_EQ(store_.GetExchangeWinSilver(), 900);
  int32_t flowers[8];
  EXPECT_EQ(store_.GetFlowers(0, flowers), 1);
  EXPECT_EQ(flowers[0], 138);

  // The own chair is 0, so an exchange of chair 1 is accepted but must not turn the own 20 into
  // 21.
  PayloadBuilder other = OwnExchange(1, 1, 0);
  other.Word(5 * 4, 20).Word(10 * 4, 21);
  ASSERT_TRUE(store_.ApplyOwnExchange(other.Bytes()));
  store_.GetOwnTiles(tiles);
  EXPECT_EQ(tiles[1], 20);
}

TEST_F(GameDataStoreTest, OwnExchangesThatDoNotFitAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> record;
  };
  std::vector<uint8_t> shortHead = OwnExchange(0, 1, 0).Bytes();
  shortHead.pop_back();
  std::vector<uint8_t> missingOption = OwnExchange(0, 1, 0, 2).Bytes();
  missingOption.resize(missingOption.size() - 1);
  // The limits are chairs 0 and 1, at most 5 tiles, at most 8 flowers, and flower tiles from 136
  // to 143. The largest option count has to be refused although its size in bytes, 132 times
  // 0x7FFFFFFF, no longer fits 32 bits.
  const Case cases[] = {
      {"chair 2", OwnExchange(2, 1, 0).Bytes()},
      {"chair -1", OwnExchange(-1, 1, 0).Bytes()},
      {"six tiles", OwnExchange(0, 6, 0).Bytes()},
      {"negative tiles", OwnExchange(0, -1, 0).Bytes()},
      {"nine flowers", OwnExchange(0, 1, 9).Bytes()},
      {"a listed flower below the set", OwnExchange(0, 1, 2).Word(18 * 4, 135).Bytes()},
      {"a listed flower above the set", OwnExchange(0, 1, 8).Word(24 * 4, 144).Bytes()},
      {"a short head", shortHead},
      {"an option cut short", missingOption},
      {"a huge option count", PayloadBuilder(OwnExchange(0, 1, 0).Bytes().size()).Word(29 * 4, 0x7FFFFFFF).Bytes()},
  };
  store_.SetGameFlags(0x4001);
  for (const Case& c : cases) {
    std::vector<uint8_t> record = c.record;
    // Word 25 holds the game flags, so a record applied before all its checks were done would show
    // as 0x999. Even the short head, 119 bytes long, still contains this word.
    platform::WriteLe32(record.data() + 25 * 4, 0x999);
    EXPECT_FALSE(store_.ApplyOwnExchange(record)) << c.what;
    EXPECT_EQ(store_.GetGameFlags(), 0x4001) << c.what;
  }
  // Five tiles, eight flowers and one complete option for chair 1 sit right at the limits and are
  // accepted.
  EXPECT_TRUE(store_.ApplyOwnExchange(OwnExchange(1, 5, 8, 1).Bytes()));
}

// The prize list and the recent exchanges: each copied whole into one block made at the first copy,
// a short one refused with the last kept.
TEST_F(GameDataStoreTest, TheTicketBlocksAreEachKeptWholeInOneBlock) {
  struct Case {
    const char* name;
    size_t bytes;
    // Pointers to the setter and the getter let one loop put both blocks through the same steps.
    bool (table::TicketStore::*set)(std::span<const uint8_t>);
    std::span<const uint8_t> (table::TicketStore::*get)() const;
  };
  const Case cases[] = {
      {"prize list", 8580, &table::TicketStore::SetPrizeList, &table::TicketStore::GetPrizeList},
      {"recent exchanges", 1440, &table::TicketStore::SetRecentExchanges, &table::TicketStore::GetRecentExchanges},
  };
  table::TicketStore& tickets = store_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE((tickets.*c.get)().empty());
    EXPECT_FALSE((tickets.*c.set)(PayloadBuilder(c.bytes - 1).Word(0, 2).Bytes()));
    EXPECT_TRUE((tickets.*c.get)().empty());
    // Eight bytes too many are accepted, but only the block's own size is kept; the 9 in its last
    // word shows that the copy reaches the end.
    ASSERT_TRUE((tickets.*c.set)(PayloadBuilder(c.bytes + 8).Word(0, 3).Word(c.bytes - 4, 9).Bytes()));
    const std::span<const uint8_t> first = (tickets.*c.get)();
    ASSERT_EQ(first.size(), c.bytes);
    EXPECT_EQ(platform::ReadLe32(first.data() + c.bytes - 4), 9u);
    // The span taken before this call stays usable because the new list is written into the same
    // block. Its last word must go from 9 to 0, which shows that the old content is replaced to
    // the end.
    ASSERT_TRUE((tickets.*c.set)(PayloadBuilder(c.bytes).Word(0, 4).Bytes()));
    EXPECT_EQ((tickets.*c.get)().data(), first.data());
    EXPECT_EQ(platform::ReadLe32(first.data()), 4u);
    EXPECT_EQ(platform::ReadLe32(first.data() + c.bytes - 4), 0u);
    EXPECT_FALSE((tickets.*c.set)(PayloadBuilder(c.bytes - 1).Word(0, 5).Bytes()));
    EXPECT_EQ(platform::ReadLe32((tickets.*c.get)().data()), 4u);
  }
}

// A store whose chair count a test may set (the game keeps 4).
struct ThreeChairStore : table::CDuoGameData {
  using CDuoGameData::CDuoGameData;
  // The chair total is a member of the store that the tests cannot reach from outside, so a
  // derived class sets it.
  void SetChairTotal(int total) { m_nChairTotal = total; }
};

TEST(GameDataSeats, ChairsAndSeatsAroundTheOwnChair) {
  TableApp app;
  ThreeChairStore store(app);
  // The own chair always sits at seat 3 and the others follow in order. The tested values fit seat
  // = (chair - own + 3) modulo 4: with own chair 0, chair 1 gives 4 modulo 4 = 0. A chair or seat
  // outside the table gives -1.
  EXPECT_EQ(store.ChairToSeat(0), 3);
  EXPECT_EQ(store.ChairToSeat(1), 0);
  EXPECT_EQ(store.ChairToSeat(2), 1);
  EXPECT_EQ(store.ChairToSeat(3), 2);
  EXPECT_EQ(store.ChairToSeat(5), -1);
  EXPECT_EQ(store.SeatToChair(3), 0);
  EXPECT_EQ(store.SeatToChair(0), 1);
  EXPECT_EQ(store.SeatToChair(1), 2);
  EXPECT_EQ(store.SeatToChair(2), 3);
  EXPECT_EQ(store.SeatToChair(4), -1);
  EXPECT_EQ(store.NextSeat(3), 0);
  EXPECT_EQ(store.PrevSeat(0), 3);
  EXPECT_EQ(store.OppositeSeat(3), 1);
  // The store isn't told about the change; it reads the own chair from the application on each
  // call. Chair 0 now gives (0 - 1 + 3) = 2, and seat 1 leads back to chair 3.
  app.CmdLine().chair = 1;
  EXPECT_EQ(store.ChairToSeat(0), 2);
  EXPECT_EQ(store.SeatToChair(1), 3);
  int first = 9, second = 9;
  store.GetSideSeats(0, first, second);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 3);
  store.GetSideSeats(4, first, second);
  EXPECT_EQ(first, 1);  // unchanged
  store.GetOtherTwo(0, first, second);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 1);
  store.GetOtherTwo(3, first, second);
  EXPECT_EQ(first, 2);

  // With three chairs seat 1 is left empty: the neighbour after 0 is 2, the one before 2 is 0, and
  // the side seats of 2 are 0 and 3.
  store.SetChairTotal(3);
  EXPECT_EQ(store.NextSeat(0), 2);
  EXPECT_EQ(store.PrevSeat(2), 0);
  store.GetSideSeats(2, first, second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 3);
  // The expected size depends on the screen of the machine running the test: 104 on a small one,
  // otherwise 168.
  EXPECT_EQ(store.GetLayoutSize5(), app.IsSmallScreen() ? 3 * 16 + 56 : 3 * 32 + 72);
  // Two players have nobody at their sides, so both outputs are set to -1. That differs from an
  // invalid seat, which leaves them as they were.
  store.SetChairTotal(2);
  store.GetSideSeats(0, first, second);
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);
}

TEST(GameDataTexts, ChineseNumerals) {
  // The numerals cover 0 to 20; the values just outside, 21 and -1, both give N.
  const std::pair<int, const char*> cases[] = {{0, "零"},   {1, "一"},  {9, "九"},    {10, "十"},
                                               {11, "十一"}, {19, "十九"}, {20, "二十"}, {21, "N"}, {-1, "N"}};
  for (auto [n, text] : cases) EXPECT_EQ(table::GetChineseNumeral(n), text) << n;
}

TEST(GameDataLinks, TheApplicationAnswersItsRecordsFromTheStore) {
  TableApp app;
  table::CDuoGameData store(app);
  shell::GameAppServices services(app, nullptr, nullptr, &store);
  EXPECT_EQ(services.GetGameData(), &store);
  // Comparing the data pointers shows that the services hand out views of the store's own memory
  // rather than copies.
  EXPECT_EQ(services.GetTableInfo().data(), store.GetTableInfo().data());
  EXPECT_EQ(services.GetTableInfo().size(), 6304u);
  EXPECT_EQ(services.GetStartData().data(), store.GetStartData().data());
  EXPECT_EQ(services.GetStartData().size(), 1096u);
  app.NoteExitRequestSent(1234);
  // The time is set through the store but read back from the application, so the store must pass
  // it on and not keep a value of its own.
  services.GetGameData()->SetLastExitRequestTime(0);
  EXPECT_EQ(app.LastExitRequestTime(), 0u);
}

TEST(SoapCommands, TheQueueIsBoundedAndKeepsOrder) {
  table::SoapCommandQueue queue;
  EXPECT_FALSE(queue.Pop());
  EXPECT_TRUE(queue.Push(table::SoapCommandQueue::COMMAND_CLAIM));
  EXPECT_TRUE(queue.Push(table::SoapCommandQueue::COMMAND_QUERY));
  // Two commands are already waiting, so the loop starts at 2 and fills the queue exactly to
  // MAX_PENDING. The next push has to fail.
  for (size_t i = 2; i < table::SoapCommandQueue::MAX_PENDING; ++i) EXPECT_TRUE(queue.Push(1));
  EXPECT_FALSE(queue.Push(1));
  // The first command pushed comes out first. The fillers are all 1, so only the 2 in front can
  // show a mix-up of the order.
  EXPECT_EQ(queue.Pop(), 2);
  EXPECT_EQ(queue.Pop(), 1);
}

// The sign-in worker sleeps in WaitPop: a push wakes it with the command,
// and its owner's stop wakes it with none and leaves the queue as it was.
TEST(SoapCommands, AWaitingTakerGetsThePushedCommandAndLeavesOnceStopped) {
  table::SoapCommandQueue queue;
  std::atomic<bool> stop{false};
  std::optional<int32_t> taken;
  // It doesn't matter whether the thread is already waiting when the push comes or finds the
  // command on arrival; it gets the command in both cases.
  std::thread taker([&] { taken = queue.WaitPop(stop); });
  EXPECT_TRUE(queue.Push(table::SoapCommandQueue::COMMAND_CLAIM));
  // taken is written by the other thread without a lock, so it may only be read after the join.
  taker.join();
  EXPECT_EQ(taken, table::SoapCommandQueue::COMMAND_CLAIM);

  std::thread stopped([&] { taken = queue.WaitPop(stop); });
  // The flag has to be set before the wake-up. A waiter woken earlier would find it still false
  // and go back to sleep, and the join would never return.
  stop = true;
  queue.WakeWaiters();
  stopped.join();
  EXPECT_FALSE(taken);
  EXPECT_TRUE(queue.Push(table::SoapCommandQueue::COMMAND_QUERY));
  // stop is still true, so the call returns at once with nothing although a command is waiting.
  // The size of 1 shows that the command was not lost.
  EXPECT_FALSE(queue.WaitPop(stop));
  EXPECT_EQ(queue.Size(), 1u);
}

}  // namespace
}  // namespace tabletest
