#pragma once
// The two-player game's player board: the family board with the flower row,
// the ready-hand and doubling marks, the side panel and the player's level
// (face, level tool tip and level panel).

#include <array>

#include "table/CMahjongPlayerBoard.h"

namespace table {

class CDuoPlayerBoard : public CMahjongPlayerBoard {
 public:
  static constexpr int FLOWER_MARKS = 8;

  void Build(int seat) override;
  void ShowDetailTip() override;
  void ShowRankMark(int chair) override;
  void Clear() override;
  void ShowOffline(int on) override;
  void PlaceBoard() override;
  void Layout() override;
  void AddFlower() override {}
  void ResetRound() override;
  void ShowAutoPlay(int on) override;
  void ShowFlowerCount() override;

  // Indexes outside 0-7 are ignored; `done` may be null.
  virtual void PlayFlowerMark(int index, const EngineEvent* done);
  virtual void ShowFlowerMark(int index);
  virtual void HideFlowerRow();
  virtual void ShowFlowerTiles();
  virtual void ShowTingMark(int on);
  virtual void ShowDoubleMark(int show, int doubled);
  virtual void HideSidePanel();
  virtual void HideLevelPanel();
  virtual int IsStateImageShown() const;
  virtual void CreateTingMarks();
  virtual void PlaceFlowerRow();
  virtual void PlaceTingMarks();
  virtual void PlaceDoubleMark();
  virtual void UpdateLevelTitle(int chair, int32_t level, int32_t experience);

  CEngineImage* m_pFlowerRowBase = nullptr;
  std::array<CEngineImage*, FLOWER_MARKS> m_apFlowerMarks{};
  CEngineImage* m_pTingMark = nullptr;
  CEngineImage* m_pTingAutoMark = nullptr;
  CEngineImage* m_pDoubleMark = nullptr;
  CEngineSprite* m_pSidePanel = nullptr;
  CEngineSprite* m_pLevelPanel = nullptr;
  CEngineImage* m_pLevelInfoFrame = nullptr;
};

}  // namespace table
