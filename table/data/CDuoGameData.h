#pragma once
// The two-player level of the game-data store: it owns the start data, the
// server's table record (TableInfo), the last hand's result with the chair
// results behind it, the chairs' started flags and the exchange tickets'
// state, and writes them from the server's records. These are the only
// copies: the application answers its record accessors from here.

#include <array>

#include "table/data/CMahjongGameData.h"
#include "table/data/HandProgress.h"
#include "table/data/TicketStore.h"

namespace table {

// Offsets of the table record that only this level reads or writes.
namespace info {
constexpr size_t HEAD_BYTES = 0xC4;  // the 49 words a hand start rewrites
constexpr size_t FLOWER_LISTS = 0x1084;
constexpr size_t FLOWER_LIST_STRIDE = 0x90;
constexpr int FLOWER_LIST_PLACES = 36;
constexpr size_t FLOWER_COUNTS = 0x12C4;
constexpr size_t HAND_TILE_COUNTS = 0x12F4;
constexpr size_t OWN_HAND = 0x12FC;
constexpr size_t CHAIR_STATE = 0x1770;
constexpr size_t BASE_MULTIPLIER_FLAGS = 0x1790;
constexpr size_t ROUND_TASK_KIND = 0x1798;
constexpr size_t ROUND_TASK_MULTIPLIER = 0x179C;
constexpr size_t BANKER_CHANGES = 0x17A0;
constexpr size_t DEALER_REPEAT = 0x17A4;
constexpr size_t TING_FLAGS = 0x17A8;
constexpr size_t TING_RECORD = 0x17B0;
constexpr size_t SUBSIDY_SWITCH = 0x1864;
constexpr size_t SUBSIDY_ACTIVITY = 0x1868;
constexpr size_t MIN_WIN_FANS = 0x186C;
constexpr size_t EXCHANGE_DISCOUNT_ON = 0x1870;
constexpr size_t EXCHANGE_DISCOUNTS = 0x1874;
constexpr size_t BAND_FLOORS = 0x1880;
constexpr size_t BAND_CEILINGS = 0x188C;
constexpr size_t RANKING_SWITCH = 0x1898;
constexpr size_t SIGN_IN_SWITCH = 0x189C;
}  // namespace info

// The flowers of the tile set.
constexpr int32_t FIRST_FLOWER_TILE = 136;
constexpr int32_t LAST_FLOWER_TILE = 143;
constexpr bool IsFlowerTile(int32_t tile) { return tile >= FIRST_FLOWER_TILE && tile <= LAST_FLOWER_TILE; }

// Game flags of this game.
constexpr int32_t GAME_FLAG_DOUBLING = 0x2000;
constexpr int32_t GAME_FLAG_EXCHANGE = 0x4000;

class CDuoGameData : public CMahjongGameData, public TicketStore {
 public:
  static constexpr size_t START_DATA_BYTES = 1096;
  static constexpr size_t TABLE_INFO_BYTES = 6304;
  static constexpr size_t HAND_START_BYTES = 264;
  static constexpr size_t HAND_RESULT_BYTES = 1404;
  static constexpr size_t CHAIR_RESULT_BYTES = 88;
  static constexpr int CHAIR_RESULT_COUNT = 4;
  static constexpr size_t RESULT_CHAIR_COUNT = 0x244;  // word 145
  static constexpr size_t RESULT_TASK_DONE = 0x54C;
  static constexpr int CHAIR_FLAG_COUNT = 8;
  static constexpr int32_t CHAIR_FLAG_STARTED = 0x2;
  static constexpr int HAND_PLACES = 32;
  static constexpr int HAND_CHAIRS = 2;
  static constexpr size_t EXCHANGE_DEAL_BYTES = 112 * 4;
  static constexpr size_t OWN_EXCHANGE_HEAD_BYTES = 30 * 4;
  static constexpr size_t TING_OPTION_BYTES = 132;
  static constexpr int MAX_EXCHANGED_TILES = 5;
  static constexpr int MAX_FLOWERS = 8;

  explicit CDuoGameData(shell::CGameApp& app);
  ~CDuoGameData() override;

  bool IsChairStarted(int chair) const override;
  void ClearTableInfo() override { tableInfo_.fill(0); }
  void MarkChairStarted(Bytes record) override;
  void ClearStartedFlags() override;
  bool StoreHandStart(Bytes record) override;
  bool StoreHandResult(Bytes record) override;
  std::span<uint8_t> GetTableInfo() override { return tableInfo_; }
  std::span<const uint8_t> GetTableInfo() const override { return tableInfo_; }
  std::span<const uint8_t> GetTableInfoTail() const override;
  // The result block with the chair results behind it.
  std::span<const uint8_t> GetHandResult() const override { return handResult_; }
  int GetOwnTiles(int32_t out[32]) const override;
  int GetChairTiles(int chair, int32_t out[32]) const override;
  int GetChairTileCount(int chair) const override;
  std::string FormatRoundBankerLine() const override;
  std::string FormatRoundResultLine() const override;

  // The start data block, written in place by the enter reply.
  std::span<uint8_t> GetStartData() override { return startData_; }
  // The whole table record of notification 211160; false when it is shorter.
  bool StoreTableInfo(Bytes record);
  // Where the table stands (HandProgress.h): the hand number and the phase of the game flags.
  HandPosition GetHandPosition() const { return PositionOf(GetHandNumber(), GetGameFlags()); }
  // The server counts hands from its first again (HandProgress.h): no hand
  // is known, and the next record that names a place is taken whichever it names.
  void OpenNewOrigin();
  // Whether the chair's exchange result (229618) came in this hand.
  bool HasExchangeResult(int chair) const { return IsHandChair(chair) && exchangeResultsIn_[size_t(chair)]; }

  bool IsDoublingPhase() const { return (GetGameFlags() & GAME_FLAG_DOUBLING) != 0; }
  bool IsExchangeOpen() const { return (GetGameFlags() & GAME_FLAG_EXCHANGE) != 0; }
  void ClearChairStarted(int chair);
  // False when the chair has no list or its list is full.
  bool AddFlower(int chair, int32_t tile);
  // Copies the chair's flowers (as many as `out` holds): the stored count.
  int GetFlowers(int chair, std::span<int32_t> out) const;
  // The prevailing wind (0 east onward); `hand` 0 for its first hand, 1 for its second.
  int GetRoundPosition(int& hand) const;
  int32_t GetMinWinFans() const { return InfoWord(info::MIN_WIN_FANS); }
  int32_t GetRoundWord() const { return InfoWord(info::DEALER_REPEAT); }
  // The hand's task: its kind (0-68, else none) and multiplier, and whether the last round met it.
  int32_t GetRoundTaskKind() const { return InfoWord(info::ROUND_TASK_KIND); }
  int32_t GetRoundTaskMultiplier() const { return InfoWord(info::ROUND_TASK_MULTIPLIER); }
  bool IsRoundTaskDone() const { return ResultWord(RESULT_TASK_DONE) != 0; }
  // A chair's doubling choice (notification 229616); false for a chair not at the table.
  bool SetBaseMultiplierFlag(int chair, int32_t choice);
  // The exchange deal (229617) and a player's exchange (229618); false when the
  // record does not fit its layout. A player's exchange moves the game flags
  // only forward: the other result may have opened play already.
  bool ApplyExchangeResult(Bytes record);
  bool ApplyOwnExchange(Bytes record);
  // Fans and silver of a win offered right after the exchange.
  int32_t GetExchangeWinFans() const { return exchangeWinFans_; }
  int32_t GetExchangeWinSilver() const { return exchangeWinSilver_; }

  // The tiles a hand result shows in the chair's hand (before the first -1): their count.
  static int ShownHandTiles(Bytes result, int chair, int32_t out[32]);
  // Whether a record fits the layout its store operation reads.
  static bool FitsHandResult(Bytes record);
  static bool FitsOwnExchange(Bytes record);

 private:
  bool IsHandChair(int chair) const { return chair >= 0 && chair < HAND_CHAIRS; }

  std::array<uint8_t, START_DATA_BYTES> startData_{};
  std::array<uint8_t, TABLE_INFO_BYTES> tableInfo_{};
  std::array<uint8_t, HAND_RESULT_BYTES + CHAIR_RESULT_COUNT * CHAIR_RESULT_BYTES> handResult_{};
  // The chairs whose exchange result came since the hand start or the table record.
  std::array<bool, HAND_CHAIRS> exchangeResultsIn_{};
  std::array<int32_t, CHAIR_FLAG_COUNT> chairFlags_{};
  int32_t exchangeWinFans_ = 0;
  int32_t exchangeWinSilver_ = 0;
};

}  // namespace table
