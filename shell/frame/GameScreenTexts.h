#pragma once
// The texts and records the scene root's tournament screens and detail board
// build from the application's data and the server's records: each a plain
// function of its inputs, so that the screens only draw what these answer.
// Texts are GBK.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "shell/app/AppStateRecords.h"

namespace shell {

// --- tournament texts
// "比赛倒计时:" with days, hours, minutes as far as a larger unit is written,
// then the seconds.
std::string CountdownText(int32_t seconds);
// The fee beside the sign-up button (with its line break); empty for an
// unknown kind.
std::string SignUpFeeText(const MatchFee& fee);
std::string EliminationText(int32_t round);
// With places that qualify: " 还有%d桌游戏中，前%d名晋级"; else "还有%d桌游戏中".
std::string TablesLeftText(int32_t tables, int32_t places);
// The system line of a tables-left notice, cut to a chat line's length.
std::string TablesLeftNoticeLine(const std::string& notice);
std::string MatchWelcomeLine(int32_t pointsNeeded, int32_t nextLevel);

// The match result record (notification 211191, 224 bytes).
constexpr size_t MATCH_RESULT_RECORD_BYTES = 224;
constexpr size_t MATCH_RESULT_AWARD_TEXT_OFFSET = 44;
constexpr size_t MATCH_RESULT_AWARD_TEXT_BYTES = 136;
// Word i of a little-endian record, 0 past its end.
int32_t RecordWord(std::span<const uint8_t> record, size_t word);
// The zero-terminated text at offset, at most `limit` bytes, never past the record.
std::string RecordText(std::span<const uint8_t> record, size_t offset, size_t limit);
// The reward lines of the result dialog, appended in order to its text box.
std::string MatchRewardText(std::span<const uint8_t> result);
std::string FinalRankText(int32_t rank);

// --- the match summary record (40 words) the match detail board is drawn
// from: notification 211241, or built from a match record.
constexpr size_t MATCH_SUMMARY_BYTES = 160;
constexpr size_t SUMMARY_WORD_USER_ID = 0;
constexpr size_t SUMMARY_WORD_CHARACTER = 4;
constexpr size_t SUMMARY_NAME_OFFSET = 20;
constexpr size_t SUMMARY_NAME_BYTES = 32;
constexpr size_t SUMMARY_SECOND_NAME_OFFSET = 52;
constexpr size_t SUMMARY_SECOND_NAME_BYTES = 16;
constexpr size_t SUMMARY_WORD_RANK_LEVEL = 17;
constexpr size_t SUMMARY_WORD_RANK_POINTS = 18;
constexpr size_t SUMMARY_WORD_POINTS_NEEDED = 19;
constexpr size_t SUMMARY_WORD_WINS = 20;
constexpr size_t SUMMARY_WORD_MATCH_WINS = 29;
using MatchSummary = std::array<uint8_t, MATCH_SUMMARY_BYTES>;
MatchSummary BuildMatchSummary(const MatchRecord& record);

// Byte offsets of the match record's rank fields.
constexpr size_t MATCH_RECORD_RANK_LEVEL = 96;
constexpr size_t MATCH_RECORD_RANK_POINTS = 100;
constexpr size_t MATCH_RECORD_POINTS_NEEDED = 264;
int32_t MatchRecordWordAt(const MatchRecord& record, size_t byteOffset);
void SetMatchRecordWordAt(MatchRecord& record, size_t byteOffset, int32_t value);

// --- detail board figures
// "0.00%" without games, else dropped / total × 100 with two decimals.
std::string DisconnectRateText(int64_t dropped, int64_t total);
// "100%" without games, else wins / total × 100 with two decimals.
std::string WinRateText(int64_t wins, int64_t total);
// The record's lines of the detail board, top to bottom (silver first in a
// silver room, score first elsewhere).
std::array<std::string, 11> PlayerDetailLines(const PlayerRecord& record, bool silverRoom);
// "<c=255>%d胜<c=65280>%d负<c=...>%d平" of this match.
std::string MatchResultsLine(int32_t wins, int32_t losses, int32_t draws);

}  // namespace shell
