#pragma once
// The settlement panel "GameResult": the winner's and the other player's
// boards after a round, the fan list, the silver and experience gained, and
// the level-up board.

#include <array>
#include <cstdint>
#include <span>

#include "engine/scene/CEngineBlock.h"

class CEngineImage;
class CEngineSprite;
class CNumberDisplay;

namespace table {

class CResultFanList;

class CGameResultPanel : public CEngineBlock {
 public:
  static constexpr size_t RESULT_BYTES = 1404;
  static constexpr uint32_t EVENT_LEVEL_UP_PAUSE_DONE = 80001219;
  static constexpr int EXPERIENCE_PARTS = 4;

  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;

  // Fills the panel from a round result block.
  void ShowResult(std::span<const uint8_t> result);
  void Layout();
  void Reset();
  // Whether the board of the chair is shown; `isWinner` 1 for the stored winner.
  int IsBoardShownForChair(int chair, int& isWinner) const;
  void CreateFanList();
  void CreateWidgets();
  void ShowLevelUp(int32_t level);
  void HideLevelUp();
  void ShowAfterLevelUp();
  // The fan list's share of the panel.
  void FillFanList();
  void AddFanRow(const char* name, const char* value, const char* unit);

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
};

}  // namespace table
