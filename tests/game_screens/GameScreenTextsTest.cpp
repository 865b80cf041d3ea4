// The texts and records of the tournament screens and the detail board, as
// tables of inputs and the texts they must give.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/LittleEndian.h"
#include "shell/frame/GameScreenTexts.h"

namespace screens_test {
namespace {

using namespace shell;

// One row of the countdown table: the seconds given and the whole text expected.
struct CountdownCase {
  int32_t seconds;
  const char* text;
};

// Larger units that are zero are left out until the first one that counts; after it even zeros are
// written. 3724 is 3600 + 120 + 4, so it starts at the hour, while 86460 is 86400 + 60 and shows 0
// hours between its day and its minute. Seconds always appear, even for 0.
TEST(GameScreenTextsTest, CountdownWritesTheSmallerUnitsOnceALargerOneIsWritten) {
  const CountdownCase cases[] = {{3724, "比赛倒计时:1小时2分4秒"},    {86460, "比赛倒计时:1天0小时1分0秒"},
                                 {60, "比赛倒计时:1分0秒"},           {0, "比赛倒计时:0秒"},
                                 {59, "比赛倒计时:59秒"},             {3600, "比赛倒计时:1小时0分0秒"},
                                 {172800, "比赛倒计时:2天0小时0分0秒"}};
  for (const CountdownCase& c : cases) EXPECT_EQ(CountdownText(c.seconds), c.text) << c.seconds;
}

TEST(GameScreenTextsTest, TheFeeTextNamesItsKind) {
  EXPECT_EQ(SignUpFeeText({1, 200}), "报名费200两\r\n");
  EXPECT_EQ(SignUpFeeText({2, 5}), "报名费5玉贝\r\n");
  // A kind other than 1 or 2 gives an empty text, without even the line break.
  EXPECT_EQ(SignUpFeeText({3, 200}), "");
}

TEST(GameScreenTextsTest, TablesLeftAddsThePlacesOnlyWhenThereAreSome) {
  EXPECT_EQ(TablesLeftText(3, 0), "还有3桌游戏中");
  // With places to win the text also begins with a blank, which the short form lacks.
  EXPECT_EQ(TablesLeftText(3, 8), " 还有3桌游戏中，前8名晋级");
  EXPECT_EQ(EliminationText(2), "定局淘汰第2轮");
  // A notice line is cut to 255 characters.
  EXPECT_EQ(TablesLeftNoticeLine(std::string(1000, 'a')).size(), 255u);
}

TEST(GameScreenTextsTest, RatesAvoidDividingByNoGames) {
  EXPECT_EQ(DisconnectRateText(0, 0), "0.00%");
  // With no games the two rates part ways: 0.00% for disconnects but 100%, without decimals, for
  // wins.
  EXPECT_EQ(WinRateText(0, 0), "100%");
  EXPECT_EQ(DisconnectRateText(1, 8), "12.50%");
  EXPECT_EQ(DisconnectRateText(1, 4), "25.00%");
  EXPECT_EQ(WinRateText(3, 4), "75.00%");
}

// Three won, one lost and none drawn make four games, so one drop gives 25.00% and the wins
// 75.00%.
PlayerRecord Player() {
  PlayerRecord r{};
  std::strcpy(r.levelName, "新手");
  r.silver = 1500;
  r.score = -20;
  r.experience = 7;
  r.dropped = 1;
  r.netSpeed = 30;
  r.won = 3;
  r.lost = 1;
  return r;
}

TEST(GameScreenTextsTest, ASilverRoomListsTheSilverFirstAndAScoreRoomTheScore) {
  const auto silver = PlayerDetailLines(Player(), true);
  EXPECT_EQ(silver[0], "   银 子 ： 1500 两");
  EXPECT_EQ(silver[2], "   积 分 ： -20");
  EXPECT_EQ(silver[3], "   级 别 ： 新手");
  const auto score = PlayerDetailLines(Player(), false);
  EXPECT_EQ(score[0], "   积 分 ： -20");
  EXPECT_EQ(score[1], "   级 别 ： 新手");
  EXPECT_EQ(score[2], "   银 子 ： 1500 两");
  EXPECT_EQ(score[1 + 2], silver[1]);  // the wealth title moves with the silver
  EXPECT_EQ(score[5], "断 线 率 ： 25.00%");
  EXPECT_EQ(score[10], "   胜 率 ： 75.00%");
  EXPECT_EQ(score[6], "   网 速 ： 30");
}

TEST(GameScreenTextsTest, HugeCountsDoNotOverflowTheTotal) {
  PlayerRecord r = Player();
  // The three counts add up to 6442450941, more than 32 bits hold; a wrapped total would not give
  // one third.
  r.won = r.lost = r.drawn = 0x7FFFFFFF;
  EXPECT_EQ(PlayerDetailLines(r, false)[10], "   胜 率 ： 33.33%");
}

// The four values go to words 6 to 9, bytes 24 to 39, and the text to byte 44. The text is copied
// without its zero byte and relies on the zeros already in the record.
std::vector<uint8_t> Result(int32_t points, int32_t tickets, int32_t silver, int32_t award, const char* text) {
  std::vector<uint8_t> r(MATCH_RESULT_RECORD_BYTES, 0);
  const int32_t words[] = {points, tickets, silver, award};
  for (size_t i = 0; i < 4; ++i) platform::WriteLe32(r.data() + (6 + i) * 4, uint32_t(words[i]));
  std::memcpy(r.data() + 44, text, std::strlen(text));
  return r;
}

TEST(GameScreenTextsTest, RewardLinesLeaveOutWhatWasNotWonButKeepTheBlankLines) {
  EXPECT_EQ(MatchRewardText(Result(0, 0, 0, 0, "")), "\r\n\r\n");
  // The lines come in the order award, silver, tickets, points, not in the order of the record's
  // words.
  EXPECT_EQ(MatchRewardText(Result(12, 3, 500, 5, "奖品")),
            "\r\n  <c=65535>奖品\r\n  银两   +500\r\n  奖券   +3\r\n\r\n  <c=16776960>段位分   +12");
  EXPECT_EQ(MatchRewardText(Result(0, 0, 0, 0, "奖品")), "\r\n\r\n");  // no award id: no award line
}

TEST(GameScreenTextsTest, TheAwardTextEndsAtItsFieldAndAShortRecordReadsAsZero) {
  std::vector<uint8_t> r = Result(0, 0, 0, 1, "");
  // The filling runs on to byte 224, past the award field of 136 bytes, so the text must stop at
  // the field's end and not at the next zero.
  std::memset(r.data() + 44, 'x', 180);  // no zero byte in the field
  EXPECT_EQ(MatchRewardText(r), "\r\n  <c=65535>" + std::string(136, 'x') + "\r\n\r\n");
  // Word 7 covers bytes 28 to 31 and is whole, so it reads as -1. Word 8 would need bytes 32 to
  // 35, and the record ends after 33. Text from byte 28 gets the six bytes that are left.
  const std::vector<uint8_t> shortRecord(34, 0xFF);
  EXPECT_EQ(RecordWord(shortRecord, 7), -1);
  EXPECT_EQ(RecordWord(shortRecord, 8), 0);  // only two of its bytes are there
  EXPECT_EQ(RecordText(shortRecord, 28, 136), std::string(6, '\xFF'));
}

TEST(GameScreenTextsTest, TheSummaryTakesTheMatchRecordsFieldsCutToItsWidths) {
  MatchRecord m{};
  auto* bytes = reinterpret_cast<uint8_t*>(&m);
  for (size_t i = 0; i < 5; ++i) platform::WriteLe32(bytes + i * 4, uint32_t(100 + i));
  std::memset(bytes + 20, 'N', 32);  // a name without its zero byte
  std::memset(bytes + 52, 'S', 16);
  // Pairs of a byte offset in the match record and the value put there, each value different so
  // that a mixed-up field shows.
  const std::pair<size_t, int32_t> fields[] = {{96, 4},   {100, 350}, {264, 400}, {108, 9},  {112, 8},
                                               {116, 7},  {120, 6},   {124, 5},   {196, 3},  {200, 2},
                                               {204, 1},  {184, 11},  {212, 12}};
  for (const auto& [offset, value] : fields) platform::WriteLe32(bytes + offset, uint32_t(value));
  const MatchSummary s = BuildMatchSummary(m);
  const auto word = [&s](size_t i) { return RecordWord(s, i); };
  EXPECT_EQ(word(0), 100);
  EXPECT_EQ(word(4), 104);
  // A field filled to the brim loses its last byte to the closing zero: 32 bytes give 31
  // characters, 16 give 15.
  EXPECT_EQ(RecordText(s, 20, 32), std::string(31, 'N'));
  EXPECT_EQ(RecordText(s, 52, 16), std::string(15, 'S'));
  // Words 17 to 33 of the summary, which start at byte 68, right after the second text. Words 25,
  // 27, 28 and 32 stay zero.
  const std::vector<int32_t> expected = {4, 350, 400, 9, 8, 7, 6, 5, 0, 11, 0, 0, 3, 2, 1, 0, 12};
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(word(17 + i), expected[i]) << "word " << 17 + i;
  for (size_t i = 34; i < 40; ++i) EXPECT_EQ(word(i), 0);
}

}  // namespace
}  // namespace screens_test
