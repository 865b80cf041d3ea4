#pragma once
// The scene root of this game: its skin packages, its side panel and table
// view, the four back pieces around the table, its window sizing thresholds,
// the detail board of its players and the recharge pages and box.

#include "shell/frame/MahjongGameFrame.h"

namespace shell {

class CDuoGameFrame : public CMahjongGameFrame {
 public:
  // Side panel folded on work areas at most this wide.
  static constexpr int32_t FOLD_WORK_AREA_WIDTH = 1050;

  explicit CDuoGameFrame(const GameFrameLinks& links) : CMahjongGameFrame(links) {}
  ~CDuoGameFrame() override;

  void OnCreate() override;
  void OnInitDone() override;
  void LoadSkinPacks() override;
  void DrawTableBackground() override;
  void CreateFrameParts() override;
  void CreateChildren() override;
  void ToggleMaximize() override;
  void OpenRecharge() override;
  void ShowPlayerDetail(const PlayerRecord& record) override;
  // The game opens the web recharge dialog in place of the pay page.
  void OpenPayPage() override { OpenRecharge(); }

  // --- added by this level, in their order
  virtual void DrawBackTop();
  virtual void DrawBackLeft();
  virtual void DrawBackRight();
  virtual void DrawBackBottom();
  // A message box whose second button is the recharge button.
  void ShowRechargeMessageBox(const std::string& text, const EngineEvent* ok, const EngineEvent* cancel, int seconds,
                              uint32_t style, const std::string& face) override;

 protected:
  // Redraws one back piece: canvas and object size, centre; z 1000.
  void DrawBackPiece(CEngineSprite* piece, const char* image, int32_t canvasW, int32_t canvasH, int32_t objectW,
                     int32_t objectH, double x, double y);

  CEngineSprite* backTop_ = nullptr;
  CEngineSprite* backLeft_ = nullptr;
  CEngineSprite* backRight_ = nullptr;
  CEngineSprite* backBottom_ = nullptr;
  int32_t backPieceMetric_ = 3;
};

}  // namespace shell
