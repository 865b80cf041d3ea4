#pragma once
// The mahjong family's player board: the face of a seat's player (name,
// character picture), its state image, the banker's dice, the auto-play or
// offline mark and the flower count.

#include <cstdint>
#include <string>

#include "engine/scene/CEngineBlock.h"

class CEngineImage;
class CEngineSprite;
class CNumberDisplay;

namespace table {

class CMahjongPlayerBoard : public CEngineBlock {
 public:
  int32_t HandleEvent(EngineEvent* ev) override;

  virtual void Build(int seat);
  virtual void ShowDetailTip();
  virtual void ShowRankMark(int chair);
  virtual void Clear();
  virtual void ShowReady();
  virtual void ShowStateImage(const char* element);
  // The banker's two dice values.
  virtual void ShowBankerDice(const int32_t dice[2]);
  virtual void HideBankerDice();
  virtual void HideReady();
  virtual void HideStateImage();
  virtual void ShowOffline(int on);
  virtual int IsOffline() const { return m_bOffline; }
  virtual void PlaceBoard();
  virtual void Layout();
  virtual void AddFlower();
  virtual void SetSeat(int seat) { m_nSeat = seat; }
  virtual void SetHighlight(int on);
  virtual void SetMatchInfo(int32_t first, int32_t second);
  virtual void RefreshLayout();
  virtual void ResetRound();
  virtual void HideAutoPlay();
  virtual void ShowAutoPlay(int on);
  virtual void ShowFlowerCount();
  // A name cut to fit the face.
  virtual std::string ShortenName(const std::string& name);

  int32_t m_nChair = -1;
  int32_t m_nSeat = -1;
  int32_t m_nFlowerCount = 0;
  int32_t m_bHover = 0;
  int32_t m_bOffline = 0;
  int32_t m_bHighlight = 0;
  CNumberDisplay* m_pFlowerDigits = nullptr;
  CEngineImage* m_pMarkImage = nullptr;
  CEngineImage* m_pStateImage = nullptr;
  CEngineSprite* m_pDiceSurface = nullptr;
  CEngineSprite* m_pFace = nullptr;
};

}  // namespace table
