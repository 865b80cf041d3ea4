/*
 * Turns server records and player figures into the strings and byte records that the screens draw.
 * The text functions mostly go through Format and write colour markup straight into the result;
 * the record functions read and write little-endian words at fixed offsets. MatchRewardText reads
 * a raw byte span through the bounds-checked RecordWord and RecordText, while BuildMatchSummary
 * copies by byte offset out of a typed MatchRecord. No state is kept between calls, so the
 * functions need no order.
 */
#include "shell/frame/GameScreenTexts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/LittleEndian.h"
#include "shell/app/AppState.h"
#include "shell/app/ClientUtils.h"

namespace shell {

namespace {

constexpr int32_t SECONDS_PER_DAY = 86400;
constexpr int32_t SECONDS_PER_HOUR = 3600;
constexpr size_t CHAT_LINE_BYTES = 255;
// Colours of the texts (COLORREF).
constexpr int32_t COLOUR_WELCOME_RED = 527845;
// COLORREF holds red in the low byte and blue in the third, so 16711680 (0xFF0000) is pure blue
// and 65535 (0x00FFFF) is red plus green, yellow.
constexpr int32_t COLOUR_BLUE = 16711680;
constexpr int32_t COLOUR_AWARD_YELLOW = 65535;
constexpr int32_t COLOUR_POINTS_CYAN = 16776960;
constexpr int32_t COLOUR_WINS = 255;
constexpr int32_t COLOUR_LOSSES = 65280;
constexpr int32_t COLOUR_DRAWS = 0x1CE1FE;

template <typename... Args>
std::string Format(const char* format, Args... args) {
  // snprintf cuts at 511 characters and the zero; text of unknown length is therefore joined
  // outside Format.
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

// The caller must rule out a zero total. 1 of 3 gives "33.33%".
std::string Percent(int64_t part, int64_t total) {
  return Format("%.2f%%", static_cast<double>(part) / total * 100.0);
}

// Works on the record's raw bytes without a range check: both from + bytes and to + bytes must
// stay inside their objects.
void CopyField(MatchSummary& summary, size_t to, const MatchRecord& record, size_t from, size_t bytes) {
  const auto* source = reinterpret_cast<const uint8_t*>(&record);
  std::memcpy(summary.data() + to, source + from, bytes);
}

void PutWord(MatchSummary& summary, size_t word, int32_t value) {
  platform::WriteLe32(summary.data() + word * 4, static_cast<uint32_t>(value));
}

}  // namespace

std::string CountdownText(int32_t seconds) {
  const int32_t days = seconds / SECONDS_PER_DAY;
  const int32_t hours = (seconds - days * SECONDS_PER_DAY) / SECONDS_PER_HOUR;
  // Hours already counted are taken off first: 90061 seconds give 1 day, 1 hour, then (90061 - 25
  // * 3600) / 60 = 1 minute and 1 second.
  const int32_t minutes = (seconds - (days * 24 + hours) * SECONDS_PER_HOUR) / 60;
  std::string text = "比赛倒计时:";
  if (days > 0) text += Format("%d天", days);
  // Once a larger unit is written the smaller ones follow even at zero, so 86405 seconds read 1
  // day, 0 hours, 0 minutes, 5 seconds.
  if (hours > 0 || days > 0) text += Format("%d小时", hours);
  if (minutes > 0 || hours > 0 || days > 0) text += Format("%d分", minutes);
  return text + Format("%d秒", seconds % 60);
}

std::string SignUpFeeText(const MatchFee& fee) {
  if (fee.kind == 1) return Format("报名费%d两\r\n", fee.amount);
  if (fee.kind == 2) return Format("报名费%d玉贝\r\n", fee.amount);
  return std::string();
}

std::string EliminationText(int32_t round) { return Format("定局淘汰第%d轮", round); }

std::string TablesLeftText(int32_t tables, int32_t places) {
  if (places > 0) return Format(" 还有%d桌游戏中，前%d名晋级", tables, places);
  return Format("还有%d桌游戏中", tables);
}

std::string TablesLeftNoticeLine(const std::string& notice) {
  std::string line = " <z=kv系统通知><c=255> " + notice;
  // The limit counts bytes and includes the markup prefix, so the notice itself gets less than
  // 255.
  if (line.size() > CHAT_LINE_BYTES) line.resize(CHAT_LINE_BYTES);
  return line;
}

std::string MatchWelcomeLine(int32_t pointsNeeded, int32_t nextLevel) {
  return Format(" <z=kv系统通知><c=%d> 欢迎加入比赛,您还需要获得:\r\n<c=%d>%d段位分<c=%d>升入<z=bit_Duan,%d><m=jqf加油>\r\n",
                COLOUR_WELCOME_RED, COLOUR_BLUE, pointsNeeded, COLOUR_WELCOME_RED, nextLevel);
}

int32_t RecordWord(std::span<const uint8_t> record, size_t word) {
  // Word 9 needs 40 bytes. A short record answers 0, which MatchRewardText takes as nothing to
  // show.
  if (record.size() < (word + 1) * 4) return 0;
  return static_cast<int32_t>(platform::ReadLe32(record.data() + word * 4));
}

std::string RecordText(std::span<const uint8_t> record, size_t offset, size_t limit) {
  if (offset >= record.size()) return std::string();
  const auto* start = reinterpret_cast<const char*>(record.data()) + offset;
  // The scan stops at the nearer of the field's limit and the record's end, so a text without a
  // terminator is still bounded: offset 44 in 224 bytes leaves 180, and the limit 136 wins.
  return std::string(start, strnlen(start, std::min(limit, record.size() - offset)));
}

// Each reward adds its line only when its word is set; an empty record yields just the two line
// breaks.
std::string MatchRewardText(std::span<const uint8_t> result) {
  std::string text = "\r\n";
  if (RecordWord(result, 9) > 0) {
    const std::string award = RecordText(result, MATCH_RESULT_AWARD_TEXT_OFFSET, MATCH_RESULT_AWARD_TEXT_BYTES);
    // The award is server text, so it is concatenated and never used as a format string.
    text += Format("  <c=%d>", COLOUR_AWARD_YELLOW) + award + "\r\n";
  }
  if (const int32_t silver = RecordWord(result, 8); silver != 0) text += Format("  银两   +%d\r\n", silver);
  if (const int32_t tickets = RecordWord(result, 7); tickets != 0) text += Format("  奖券   +%d\r\n", tickets);
  text += "\r\n";
  if (const int32_t points = RecordWord(result, 6); points > 0) {
    text += Format("  <c=%d>段位分   +%d", COLOUR_POINTS_CYAN, points);
  }
  return text;
}

std::string FinalRankText(int32_t rank) { return Format("第%d名", rank); }

// Takes a byte offset, unlike RecordWord's word index, and does not check it: four bytes must lie
// inside the record from there.
int32_t MatchRecordWordAt(const MatchRecord& record, size_t byteOffset) {
  return static_cast<int32_t>(platform::ReadLe32(reinterpret_cast<const uint8_t*>(&record) + byteOffset));
}

void SetMatchRecordWordAt(MatchRecord& record, size_t byteOffset, int32_t value) {
  platform::WriteLe32(reinterpret_cast<uint8_t*>(&record) + byteOffset, static_cast<uint32_t>(value));
}

MatchSummary BuildMatchSummary(const MatchRecord& record) {
  // Zeroed first, because the copies below leave word 25 and words 34 to 39 untouched.
  MatchSummary summary{};
  CopyField(summary, 0, record, 0, 20);
  // One byte less than the field is copied, so its last byte keeps the initial zero.
  CopyField(summary, SUMMARY_NAME_OFFSET, record, 20, SUMMARY_NAME_BYTES - 1);
  CopyField(summary, SUMMARY_SECOND_NAME_OFFSET, record, 52, SUMMARY_SECOND_NAME_BYTES - 1);
  // A name that filled its field still ends inside the summary's.
  const auto cut = [&summary](size_t offset, size_t bytes) {
    const auto* start = summary.data() + offset;
    const size_t length = strnlen(reinterpret_cast<const char*>(start), bytes - 1);
    // Clears everything after the first zero, so stale bytes behind a short name don't travel
    // along. A 3-byte name has bytes 3 to 31 of its field zeroed.
    std::fill(summary.begin() + long(offset + length), summary.begin() + long(offset + bytes), uint8_t{0});
  };
  cut(SUMMARY_NAME_OFFSET, SUMMARY_NAME_BYTES);
  cut(SUMMARY_SECOND_NAME_OFFSET, SUMMARY_SECOND_NAME_BYTES);
  PutWord(summary, SUMMARY_WORD_RANK_LEVEL, MatchRecordWordAt(record, MATCH_RECORD_RANK_LEVEL));
  PutWord(summary, SUMMARY_WORD_RANK_POINTS, MatchRecordWordAt(record, MATCH_RECORD_RANK_POINTS));
  PutWord(summary, SUMMARY_WORD_POINTS_NEEDED, MatchRecordWordAt(record, MATCH_RECORD_POINTS_NEEDED));
  // Record bytes 108 to 119 land in words 20 to 22, and the next copy continues with words 23 and
  // 24.
  CopyField(summary, SUMMARY_WORD_WINS * 4, record, 108, 12);
  CopyField(summary, (SUMMARY_WORD_WINS + 3) * 4, record, 120, 8);
  // Fills words 26 to 33; SUMMARY_WORD_MATCH_WINS (29) is thus read from record byte 196.
  CopyField(summary, 26 * 4, record, 184, 32);
  return summary;
}

std::string DisconnectRateText(int64_t dropped, int64_t total) {
  // The zero test also keeps Percent from dividing by zero.
  return total == 0 ? "0.00%" : Percent(dropped, total);
}

std::string WinRateText(int64_t wins, int64_t total) { return total == 0 ? "100%" : Percent(wins, total); }

std::array<std::string, 11> PlayerDetailLines(const PlayerRecord& record, bool silverRoom) {
  // Widened before adding so that three large 32-bit counts cannot overflow. Both rates below
  // divide by this sum, which leaves out the dropped games.
  const int64_t total = int64_t{record.won} + record.lost + record.drawn;
  const std::string silver = Format("   银 子 ： %d 两", record.silver);
  const std::string wealth = "财富等级 ： " + GetWealthTitle(record.silver).substr(0, 127);
  const std::string score = Format("   积 分 ： %d", record.score);
  const std::string level = "   级 别 ： " + FieldText(record.levelName);
  std::array<std::string, 11> lines;
  if (silverRoom) {
    lines[0] = silver, lines[1] = wealth, lines[2] = score, lines[3] = level;
  } else {
    lines[0] = score, lines[1] = level, lines[2] = silver, lines[3] = wealth;
  }
  lines[4] = Format("   经 验 ： %d", record.experience);
  lines[5] = "断 线 率 ： " + DisconnectRateText(record.dropped, total);
  lines[6] = Format("   网 速 ： %d", record.netSpeed);
  lines[7] = Format("   赢 局 ： %d", record.won);
  lines[8] = Format("   输 局 ： %d", record.lost);
  lines[9] = Format("   和 局 ： %d", record.drawn);
  lines[10] = "   胜 率 ： " + WinRateText(record.won, total);
  return lines;
}

std::string MatchResultsLine(int32_t wins, int32_t losses, int32_t draws) {
  // Colours and counts alternate in the arguments as in the format. The markup takes decimal
  // colours, so 0x1CE1FE is written as 1892862.
  return Format("<c=%d>%d胜<c=%d>%d负<c=%d>%d平", COLOUR_WINS, wins, COLOUR_LOSSES, losses, COLOUR_DRAWS, draws);
}

}  // namespace shell
