#pragma once
// The game-data store as the table reads it: the server's table record
// (TableInfo), the record of the hand being started and the result of the
// last hand, seat and chair arithmetic, a few derived texts and layout sizes.
// The application owns exactly one store; the request client, the sink and
// the table's screens all reach the same object.

#include <cstdint>
#include <span>
#include <string>

#include "net/GameScreens.h"

namespace table {

using net::Bytes;

// Seats are screen places relative to the own chair.
constexpr int SEAT_NEXT = 0;
constexpr int SEAT_OPPOSITE = 1;
constexpr int SEAT_PREVIOUS = 2;
constexpr int SEAT_OWN = 3;

class IGameData : public net::IGameData {
 public:
  // Whether a hand is being played (game flag 0x1).
  virtual bool IsGamePlaying() const = 0;
  virtual int32_t GetInfoWord58() const = 0;
  virtual bool IsChairStarted(int chair) const = 0;
  virtual int32_t GetGameFlags() const = 0;
  virtual void SetGameFlags(int32_t flags) = 0;
  virtual int32_t GetHandNumber() const = 0;
  virtual int32_t GetBaseSilver() const = 0;
  virtual int32_t GetBaseScore() const = 0;
  virtual int32_t GetCurrentChair() const = 0;
  virtual int32_t GetBankerChair() const = 0;
  virtual void ClearTableInfo() = 0;
  virtual void SetCurrentChair(int32_t chair) = 0;
  // (MarkChairStarted and SetLastExitRequestTime come from net::IGameData.)
  virtual void ClearStartedFlags() = 0;

  // Seats and chairs.
  virtual void GetSideSeats(int seat, int& first, int& second) const = 0;
  virtual void GetOtherTwo(int index, int& first, int& second) const = 0;
  virtual int SeatToChair(int seat) const = 0;
  virtual int PrevSeat(int seat) const = 0;
  virtual int NextSeat(int seat) const = 0;
  virtual int OppositeSeat(int seat) const = 0;
  virtual int ChairToSeat(int chair) const = 0;
  virtual int PrevChair(int chair) const = 0;
  virtual int NextChair(int chair) const = 0;
  virtual int OppositeChair(int chair) const = 0;
  virtual bool PlaySoundResource(int id, unsigned flags) = 0;

  // Records: false when a record does not fit its layout (nothing is kept then).
  virtual bool StoreHandStart(Bytes record) = 0;
  virtual bool StoreHandResult(Bytes record) = 0;
  // Empty at the levels that keep no records.
  using net::IGameData::GetTableInfo;
  virtual std::span<const uint8_t> GetTableInfo() const = 0;
  virtual std::span<const uint8_t> GetTableInfoTail() const = 0;
  virtual std::span<const uint8_t> GetHandResult() const = 0;

  // Single words of the records.
  virtual int32_t GetInfoWord70() const = 0;
  virtual bool HasInfoWord90() const = 0;
  virtual bool TestGameFlag100() const = 0;
  virtual int32_t GetInfoWord6C() const = 0;
  virtual int32_t GetInfoWord74() const = 0;
  virtual bool IsSilverGame() const = 0;
  virtual int32_t GetInfoWord78() const = 0;
  virtual int32_t GetInfoWord7C() const = 0;
  virtual bool IsDrawnHand() const = 0;
  virtual bool TestResultFlag2000000() const = 0;
  virtual bool TestResultFlag1000000() const = 0;
  virtual bool TestResultFlag4000000() const = 0;
  virtual int32_t GetResultWord218() const = 0;
  virtual int32_t GetInfoWord30() const = 0;
  virtual int32_t GetInfoWord98() const = 0;
  virtual int32_t GetInfoWord80() const = 0;
  virtual int32_t GetInfoWord94() const = 0;
  virtual void GetDiceBlock(uint8_t out[16]) const = 0;
  virtual int32_t GetInfoWord90() const = 0;
  virtual int32_t GetInfoWord84() const = 0;
  virtual int32_t GetJokerTile1() const = 0;
  virtual int32_t GetJokerTile2() const = 0;
  virtual int32_t GetInfoWord3C() const = 0;
  // Lists of 32 tile ids, -1 after the last: the count before the first -1.
  virtual int GetOwnTiles(int32_t out[32]) const = 0;
  virtual int GetChairTiles(int chair, int32_t out[32]) const = 0;
  virtual int GetChairTileCount(int chair) const = 0;
  virtual int32_t GetInfoWord4C() const = 0;
  virtual int32_t GetTurnSeconds() const = 0;
  virtual int32_t GetClaimSeconds() const = 0;
  virtual int32_t GetInfoWordA0() const = 0;

  // Texts (GBK) and layout sizes.
  virtual std::string GetBaseUnitText() const = 0;
  virtual std::string GetKongText() const = 0;
  virtual std::string GetHandNoteText() const = 0;
  virtual std::string FormatRoundBankerLine() const = 0;
  virtual std::string FormatRoundResultLine() const = 0;
  virtual int GetLayoutSize0() const = 0;
  virtual int GetLayoutSize1() const = 0;
  virtual int GetLayoutSize2() const = 0;
  virtual int GetLayoutSize3() const = 0;
  virtual int GetLayoutSize4() const = 0;
  virtual int GetLayoutSize5() const = 0;
  virtual int GetLayoutSize6() const = 0;
};

// The numeral of a hand number for the hand header lines: "零" to "二十",
// "N" for anything else.
std::string GetChineseNumeral(int n);

}  // namespace table
