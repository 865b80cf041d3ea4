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

// Events the face sends to its board.
constexpr uint32_t EVENT_BOARD_HOVER_ON = 80000001;
constexpr uint32_t EVENT_BOARD_HOVER_OFF = 80000002;

class CMahjongPlayerBoard : public CEngineBlock {
 public:
  static constexpr double STATE_IMAGE_DEPTH = 10000.0;
  // Names longer than this many bytes are cut for the face.
  static constexpr size_t NAME_BYTES_KEPT = 9;

  int32_t HandleEvent(EngineEvent* ev) override;

  // The board's build, faces, marks and placement belong to the game's board.
  virtual void Build(int seat) = 0;
  virtual void ShowDetailTip() = 0;
  virtual void ShowRankMark(int chair) = 0;
  virtual void Clear() = 0;
  virtual void ShowReady();
  virtual void ShowStateImage(const char* element);
  // The banker's two dice values.
  virtual void ShowBankerDice(const int32_t dice[2]);
  virtual void HideBankerDice();
  virtual void HideReady();
  virtual void HideStateImage();
  virtual void ShowOffline(int on) = 0;
  virtual int IsOffline() const { return m_bOffline; }
  virtual void PlaceBoard() = 0;
  virtual void Layout() = 0;
  virtual void AddFlower() = 0;
  virtual void SetSeat(int seat) { m_nSeat = seat; }
  virtual void SetHighlight(int on);
  virtual void SetMatchInfo(int32_t first, int32_t second);
  virtual void RefreshLayout();
  virtual void ResetRound() = 0;
  virtual void HideAutoPlay();
  virtual void ShowAutoPlay(int on) = 0;
  virtual void ShowFlowerCount() = 0;
  // A name cut to fit the face: one of 10 bytes or more keeps its first 8
  // bytes (7 when a two-byte character would be split) and ends with "..".
  virtual std::string ShortenName(const std::string& name) const;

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
