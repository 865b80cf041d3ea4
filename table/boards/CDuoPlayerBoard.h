#pragma once
// The two-player game's player board: the family board with the flower row,
// the ready-hand and doubling marks, the side panel and the player's level
// (face, level tool tip and level panel).

#include <array>
#include <optional>
#include <string>

#include "table/boards/CMahjongPlayerBoard.h"

class CToolTip;
struct EngineRect;

namespace shell {
class CGameApp;
}

namespace table {

class CDuoTableView;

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
  // The player stands on the board by the level panel (a player between hands) rather than by the face
  // (a player during a hand, at every width, and a looker-on always): the hand's deal closes the panel,
  // and a table made wider or narrower in a hand changes nothing of what the board shows.
  bool StandsByLevelPanel() const;
  // The table is wide enough for the level panel beside the settlement's boards (not beside the open
  // side panel on a small screen, where the face shows the level).
  bool HasRoomForLevelPanel() const;
  // Where the face stands across the table.
  double FaceCentreX(const EngineRect& r) const;
  virtual int IsStateImageShown() const;
  virtual void CreateTingMarks();
  virtual void PlaceFlowerRow();
  // The mark image beside the face, or beyond the flower row where it lies on the hidden face's place.
  void PlaceMarkImage(bool wide);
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
  CEngineSprite* m_pLevelInfoFrame = nullptr;
  // One level tip per surface: a refresh replaces its text.
  CToolTip* m_pFaceTip = nullptr;
  CToolTip* m_pLevelTip = nullptr;

  // The level tool tip's text: level, experience and from level 21 the
  // tile-exchange discount.
  static std::string LevelTipText(int32_t level, int32_t experience);
  static const char* LevelTitle(int32_t level);

 private:
  // The table view "MainGame", null when there is none.
  CDuoTableView* TableView() const;
  int32_t OwnLevelPanelCentreY(const EngineRect& r, int32_t infoHeight) const;
  shell::CGameApp* App() const;
  // The chair's player record is read only for chairs of the seat table.
  bool HasValidChair() const;
  EngineRect TableRect() const;
  void ShowElementFrame(CEngineImage* image, const char* element, int32_t frame);
  void ShowDanMarkOrHide();
  void StartMarkPulse(const char* element);
  void AttachLevelTip(CToolTip*& tip, CEngineObject* target, int32_t level, int32_t experience);
  void BindDetailBoardClick(CEngineObject* target, uint32_t sourceEventId, uint32_t frameEventId);
  // Asks the server for the levels when the chair's player is not the one
  // last asked for: a server repeating arrivals costs no request each.
  void RequestLevelOfNewPlayer();

  // The player of the chair whose level was last asked for; none once cleared.
  std::optional<uint32_t> m_nLevelAskedFor;
};

}  // namespace table
