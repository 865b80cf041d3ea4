#pragma once
// The settlement panel "GameResult": the winner's and the other player's
// boards after a round, the fan list, the silver and experience gained, and
// the level-up board. The boards and what they carry are made with the
// first result or level-up shown, and laid out in the view's area then.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/EngineRect.h"
#include "engine/scene/CEngineBlock.h"

class CEngineImage;
class CEngineSprite;
class CNumberDisplay;

namespace table {

class CDuoTableView;
class CMahjongTileSprite;
class CResultFanList;

// The level-ups a gain of experience brings.
struct LevelUpResult {
  int32_t ups = 0;
  int64_t carry = 0;
  int64_t level = 0;
};

class CGameResultPanel : public CEngineBlock {
 public:
  static constexpr size_t RESULT_BYTES = 1404;
  static constexpr uint32_t EVENT_LEVEL_UP_PAUSE_DONE = 80001219;
  static constexpr int EXPERIENCE_PARTS = 4;
  static constexpr int FAN_PATTERNS = 100;
  static constexpr uint32_t LEVEL_UP_PAUSE_MS = 3000;
  // A level-up stops after this many levels, whatever the record says.
  static constexpr int32_t MAX_LEVEL_UPS = 1000;
  // Offsets in the round result block.
  static constexpr size_t MONEY_A = 0x0C0;
  static constexpr size_t MONEY_B = 0x0E0;
  static constexpr size_t WINNER = 0x218;
  static constexpr size_t FAN_VALUES = 0x3B8;
  static constexpr size_t TASK_MULTIPLIER = 0x550;
  static constexpr size_t BASE_MULTIPLIER = 0x554;
  static constexpr size_t DOUBLING_COUNT = 0x558;

  // The view whose area, chairs and requests the panel uses; null leaves
  // the panel without its widgets.
  explicit CGameResultPanel(CDuoTableView* view = nullptr) : view_(view) {}

  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;

  // Fills the panel from a round result block.
  void ShowResult(std::span<const uint8_t> result);
  // Whether the boards are made (a result or level-up has shown).
  bool IsBuilt() const { return built_; }
  // The boards and their widgets, made hidden once, then laid out: the
  // first result or level-up makes them; a view that serves table after
  // table can make them at once and keep them (Reset hides and empties them).
  void Build();
  void Layout();
  void Reset();
  // Whether the board of the chair is shown; `isWinner` 1 for the stored winner.
  int IsBoardShownForChair(int chair, int& isWinner) const;
  // Whether the single board of a drawn round is shown.
  bool IsDrawBoardShown() const;
  // Whether a shown board of the settlement meets the object.
  bool CoversObject(const CEngineObject& object) const;
  // The shown boards, the level-up board's first moments among them: the tiles their edges cut hide
  // while they show (CDuoTableView::HideTilesCutByBoards).
  std::vector<const CEngineObject*> ShownBoards() const;
  void CreateFanList();
  void CreateWidgets();
  void ShowLevelUp(int32_t level);
  void HideLevelUp();
  void ShowAfterLevelUp();
  // The fan list's share of the panel.
  void FillFanList();
  void AddFanRow(const char* name, const char* value, const char* unit);

  // --- the settlement's figures
  // The fan total shown for a sum of fan values: the multipliers scale it
  // and each doubling doubles a share of it; held to the 32-bit range.
  static int32_t FanTotal(int64_t fanSum, int32_t base, int32_t task, int32_t doublings);
  // Part 0 the win, 1 the fans, 2 the exchange fee, 3 the chair's exchange word 2.
  static std::array<int32_t, EXPERIENCE_PARTS> ExperienceParts(int32_t fanTotal, int32_t exchangeFee,
                                                               int32_t exchangeWord2);
  // Experience a level needs to the next; bounded far above any gain.
  static int64_t LevelNeed(int64_t level);
  static LevelUpResult ComputeLevelUp(int32_t level, int32_t experience, int32_t gained);
  static int32_t LevelTitleFrame(int64_t level);

  CResultFanList* m_pFanList = nullptr;
  std::array<uint8_t, RESULT_BYTES> m_Result{};
  CEngineSprite* m_pWinnerBoard = nullptr;
  CEngineSprite* m_pLoserBoard = nullptr;
  CEngineImage* m_pFanTitle = nullptr;
  CEngineImage* m_pFanTitleFrame = nullptr;
  CNumberDisplay* m_pFanTotal = nullptr;
  CNumberDisplay* m_pWinSilver = nullptr;
  CNumberDisplay* m_pLoseSilver = nullptr;
  CEngineImage* m_pDrawBoard = nullptr;
  CEngineImage* m_pDrawText = nullptr;
  CEngineImage* m_pExpTitle = nullptr;
  CNumberDisplay* m_pExpTotal = nullptr;
  std::array<CEngineImage*, EXPERIENCE_PARTS> m_apExpLabel{};
  std::array<CNumberDisplay*, EXPERIENCE_PARTS> m_apExpValue{};
  CEngineSprite* m_pLevelUpBoard = nullptr;
  CEngineImage* m_pLevelUpText = nullptr;
  CEngineImage* m_pTitleUnlocked = nullptr;
  CEngineImage* m_pLevelUpAnim = nullptr;
  CNumberDisplay* m_pLevelDigits = nullptr;
  CNumberDisplay* m_pDiscount = nullptr;
  CNumberDisplay* m_pDiscountBig = nullptr;
  CNumberDisplay* m_pDiscountLabel = nullptr;
  CEngineImage* m_pLevelTitle = nullptr;
  // The winner of the last round that had one.
  int32_t m_nWinner = 0;
  // The level-up board's pause, 0 when none runs.
  uint64_t m_hLevelUpPause = 0;

 private:
  int32_t ResultWord(size_t offset) const;
  void ClearFanList();
  CEngineSprite* CreateBoard(const char* skinName);
  CNumberDisplay* CreateNumber(const char* digits, CEngineObject* board, double x, double y, double z);
  CEngineImage* CreateImageOn(const char* skinName, uint32_t frame, CEngineObject* board, double x, double y,
                              double z);
  // The experience of a won round for the chair that gained silver, and
  // the level request; answers the levels the own player gained.
  int ShowChairExperience(int chair, int32_t fanTotal);
  // Shows the winner's and the loser's boards where Layout puts them.
  void ShowBoards();
  // The boards moved off what they must leave seen (see Layout).
  void KeepOwnSideSeen(CEngineSprite* ownLoss, const EngineRect& area);
  void KeepOffLevelPanels(CEngineObject& board);
  void LeaveNoSliver(CEngineObject& board, bool drop);
  // A board whose sides cut river tiles moves sideways to where each lies wholly under it or beside it.
  void KeepRiverTilesWholeBeside(CEngineObject& board, const EngineRect& area);
  // An upper board that meets the opposite hand laid open drops below it.
  void KeepBelowOppositeHand(CEngineObject& board);
  // Where the upper and the lower board meet (a short table), they move apart as far as they can.
  void PartBoards(CEngineObject& upper, CEngineObject& lower, const EngineRect& area);
  // The lowest edge of the opposite hand laid open across the board's width; the area's top without one.
  double OppositeHandBottom(const CEngineObject& board, const EngineRect& area) const;
  // Whether the board, its top at that height, leaves no sliver of a tile row beside its edges and
  // cuts no river tile.
  bool LeavesNoSliver(const CEngineObject& board, double top) const;
  std::vector<const CEngineObject*> OtherShownBoards(const CEngineObject& board) const;
  bool RestUnderOtherBoard(const CEngineObject& board, const CEngineObject& tile, double top, double bottom) const;

  CDuoTableView* view_ = nullptr;
  bool built_ = false;
};

}  // namespace table
