#pragma once
// The scene root's level shared by the mahjong games: its event handling,
// layout, title bar and left edge, the detail board's placing and its
// clear-score button, the auto-play animation, the other player's exit
// request sliding in, and the pay and props pages.

#include "shell/frame/GameFrame.h"

namespace shell {

class CMahjongGameFrame : public CGameFrame {
 public:
  static constexpr int32_t AUTO_PLAY_LIFT = 35;

  explicit CMahjongGameFrame(const GameFrameLinks& links) : CGameFrame(links) {}
  ~CMahjongGameFrame() override;

  // 1 for every event id of the frame; others go to the default handling.
  int32_t HandleEvent(EngineEvent* ev) override;
  void Layout() override;
  void InitCoreValues() override;
  void DrawTitleBar() override;
  void DrawLeftEdge() override;
  void PlaceUserDetailBoard(int32_t userId, int32_t x, int32_t y) override;
  void PinUserDetailBoard(int32_t userId, bool pinned) override;
  void ShowAutoPlayAnimation(bool show) override;
  void ShowExitRequestDialog(net::Bytes data) override;

  // --- added by this level, in their order
  // Slides a registered box up into the bottom-right corner of the screen.
  virtual void ShowSlidingNotice(CEngineObject* box);
  virtual void OpenPayPage();
  virtual void OpenPropsShop();

 protected:
  // Places the tournament and animation objects on the table area.
  void PlaceTableObjects();
  void DrawCaption(int32_t barHeight);
  void PlaceFrameButtons(int32_t barHeight);
  // Shown on my own board while my score is negative (never to a looker-on).
  void ShowClearScoreButton(int32_t userId);

  CImageButton* clearScoreButton_ = nullptr;
};

}  // namespace shell
