/*
 * Names byte offsets and flag bits of two raw records and answers the word getters by reading
 * there at the moment of the call, so no value is cached at this level. The reads go through the
 * virtual GetTableInfo and GetHandResult, which are empty here; a derived class that overrides
 * them brings the word getters to life together. What needs more than a single word, such as
 * storing a hand or listing tiles, has only a neutral default here.
 */
#pragma once
// The mahjong family level of the game-data store: getters of single words of
// the table record and of the hand result, texts and layout sizes. The
// records themselves belong to the game level; without them every getter
// answers 0.

#include "table/data/CGameData.h"

namespace table {

// Offsets of the table record (TableInfo) that the getters read.
namespace info {
// Offsets count bytes and each word takes four. The steps are not even: 0x40, 0x44 and 0x50 have
// no name because no getter here reads them.
constexpr size_t HAND_NUMBER = 0x20;
constexpr size_t BASE_SILVER = 0x24;
constexpr size_t BASE_SCORE = 0x28;
constexpr size_t BANKER_CHAIR = 0x2C;
constexpr size_t WORD_30 = 0x30;
constexpr size_t CURRENT_CHAIR = 0x34;
constexpr size_t GAME_FLAGS = 0x38;
constexpr size_t WORD_3C = 0x3C;
constexpr size_t TURN_SECONDS = 0x48;
constexpr size_t WORD_4C = 0x4C;
constexpr size_t SILVER_GAME = 0x54;
constexpr size_t WORD_58 = 0x58;
constexpr size_t DICE = 0x5C;
// The block covers 0x5C to 0x6B, so the next word starts at 0x6C.
constexpr size_t DICE_BYTES = 16;
constexpr size_t WORD_6C = 0x6C;
constexpr size_t WORD_70 = 0x70;
constexpr size_t WORD_74 = 0x74;
constexpr size_t WORD_78 = 0x78;
constexpr size_t WORD_7C = 0x7C;
constexpr size_t WORD_80 = 0x80;
constexpr size_t WORD_84 = 0x84;
constexpr size_t JOKER_TILE_1 = 0x88;
constexpr size_t JOKER_TILE_2 = 0x8C;
constexpr size_t WORD_90 = 0x90;
constexpr size_t WORD_94 = 0x94;
constexpr size_t WORD_98 = 0x98;
constexpr size_t CLAIM_SECONDS = 0x9C;
// The last word read here; a record must hold 164 bytes (0xA0 + 4) for it to be more than 0.
constexpr size_t WORD_A0 = 0xA0;
}  // namespace info

// Game flag bits.
constexpr int32_t GAME_FLAG_PLAYING = 0x1;
// Tested apart from the playing bit: flags of 0x101 have both set, 0x100 only this one.
constexpr int32_t GAME_FLAG_DISCARD_PHASE = 0x100;

// Hand-result flag bits and words.
constexpr int32_t RESULT_FLAG_DRAWN = 0x2;
// This and the bits beside it are tested in word 0 of the hand result.
constexpr int32_t RESULT_FLAG_1000000 = 0x1000000;
constexpr int32_t RESULT_FLAG_2000000 = 0x2000000;
constexpr int32_t RESULT_FLAG_4000000 = 0x4000000;
// A byte offset, not a flag bit like its neighbours: the hand result must hold 540 bytes for it to
// be read.
constexpr size_t RESULT_WORD_218 = 0x218;

// Holds no record itself. A derived class must own the bytes and keep them alive while a span it
// gave out is in use.
class CMahjongGameData : public CGameData {
 public:
  using CGameData::CGameData;

  bool IsGamePlaying() const override { return (GetGameFlags() & GAME_FLAG_PLAYING) != 0; }
  int32_t GetInfoWord58() const override { return InfoWord(info::WORD_58); }
  int32_t GetGameFlags() const override { return InfoWord(info::GAME_FLAGS); }
  // Replaces the whole word. To change one bit, start from GetGameFlags, or the other flags are
  // lost.
  void SetGameFlags(int32_t flags) override { SetInfoWord(info::GAME_FLAGS, flags); }
  int32_t GetHandNumber() const override { return InfoWord(info::HAND_NUMBER); }
  int32_t GetBaseSilver() const override { return InfoWord(info::BASE_SILVER); }
  int32_t GetBaseScore() const override { return InfoWord(info::BASE_SCORE); }
  int32_t GetCurrentChair() const override { return InfoWord(info::CURRENT_CHAIR); }
  int32_t GetBankerChair() const override { return InfoWord(info::BANKER_CHAIR); }
  // Writes into the record itself, so GetCurrentChair gives the new chair from then on; without a
  // record the call has no effect.
  void SetCurrentChair(int32_t chair) override { SetInfoWord(info::CURRENT_CHAIR, chair); }
  void ClearStartedFlags() override {}

  // Reports success but keeps nothing, and so does StoreHandResult; true from this level does not
  // mean that the data can be read back.
  bool StoreHandStart(Bytes) override { return true; }
  bool StoreHandResult(Bytes) override { return true; }
  std::span<uint8_t> GetStartData() override { return {}; }
  // SetInfoWord writes through this overload and InfoWord reads through the const one. Both must
  // lead to the same bytes, or a value just set would not be read back.
  std::span<uint8_t> GetTableInfo() override { return {}; }
  std::span<const uint8_t> GetTableInfo() const override { return {}; }
  std::span<const uint8_t> GetTableInfoTail() const override { return {}; }
  std::span<const uint8_t> GetHandResult() const override { return {}; }

  int32_t GetInfoWord70() const override { return InfoWord(info::WORD_70); }
  // Only -1 counts as none. A 0 counts as present, and that includes the 0 read when there is no
  // record.
  bool HasInfoWord90() const override { return GetInfoWord90() != -1; }
  bool TestGameFlag100() const override { return (GetGameFlags() & GAME_FLAG_DISCARD_PHASE) != 0; }
  int32_t GetInfoWord6C() const override { return InfoWord(info::WORD_6C); }
  int32_t GetInfoWord74() const override { return InfoWord(info::WORD_74); }
  // Any value but 0 means silver. FormatRoundBankerLine then shows GetBaseSilver, otherwise
  // GetBaseScore.
  bool IsSilverGame() const override { return InfoWord(info::SILVER_GAME) != 0; }
  int32_t GetInfoWord78() const override { return InfoWord(info::WORD_78); }
  int32_t GetInfoWord7C() const override { return InfoWord(info::WORD_7C); }
  // Also false while there is no hand result, so false alone does not prove that somebody won.
  bool IsDrawnHand() const override { return (ResultWord(0) & RESULT_FLAG_DRAWN) != 0; }
  bool TestResultFlag2000000() const override { return (ResultWord(0) & RESULT_FLAG_2000000) != 0; }
  bool TestResultFlag1000000() const override { return (ResultWord(0) & RESULT_FLAG_1000000) != 0; }
  bool TestResultFlag4000000() const override { return (ResultWord(0) & RESULT_FLAG_4000000) != 0; }
  int32_t GetResultWord218() const override { return ResultWord(RESULT_WORD_218); }
  int32_t GetInfoWord30() const override { return InfoWord(info::WORD_30); }
  int32_t GetInfoWord98() const override { return InfoWord(info::WORD_98); }
  int32_t GetInfoWord80() const override { return InfoWord(info::WORD_80); }
  int32_t GetInfoWord94() const override { return InfoWord(info::WORD_94); }
  void GetDiceBlock(uint8_t out[16]) const override;
  int32_t GetInfoWord90() const override { return InfoWord(info::WORD_90); }
  int32_t GetInfoWord84() const override { return InfoWord(info::WORD_84); }
  int32_t GetJokerTile1() const override { return InfoWord(info::JOKER_TILE_1); }
  int32_t GetJokerTile2() const override { return InfoWord(info::JOKER_TILE_2); }
  int32_t GetInfoWord3C() const override { return InfoWord(info::WORD_3C); }
  // The array is left untouched; callers must go by the returned count and read no entry beyond
  // it.
  int GetOwnTiles(int32_t[32]) const override { return 0; }
  int GetChairTiles(int, int32_t[32]) const override { return 0; }
  int GetChairTileCount(int) const override { return 0; }
  int32_t GetInfoWord4C() const override { return InfoWord(info::WORD_4C); }
  int32_t GetTurnSeconds() const override { return InfoWord(info::TURN_SECONDS); }
  int32_t GetClaimSeconds() const override { return InfoWord(info::CLAIM_SECONDS); }
  int32_t GetInfoWordA0() const override { return InfoWord(info::WORD_A0); }

  std::string GetBaseUnitText() const override;
  std::string GetKongText() const override;
  std::string GetHandNoteText() const override { return {}; }
  std::string FormatRoundBankerLine() const override;
  std::string FormatRoundResultLine() const override { return {}; }
  // This and the next size are fixed; the other five depend on the screen.
  int GetLayoutSize0() const override { return 250; }
  int GetLayoutSize1() const override { return 24; }
  int GetLayoutSize2() const override;
  int GetLayoutSize3() const override;
  int GetLayoutSize4() const override;
  int GetLayoutSize5() const override;
  int GetLayoutSize6() const override;

 protected:
  // A word of the table record or the hand result; 0 outside the record.
  int32_t InfoWord(size_t offset) const;
  void SetInfoWord(size_t offset, int32_t value);
  int32_t ResultWord(size_t offset) const;
  bool IsSmallScreen() const;
};

}  // namespace table
