#pragma once
// A two-player table view registered on a headless engine of a given screen
// size, inside a scene root whose "MainGame" rectangle and side-panel
// splitter the tests choose, with tile sprites added the way the view adds
// them. The view builds nothing itself: the tests set its tile metrics.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineRect.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/frame/FrameWindow.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "shell/frame/SplitterBar.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"
#include "tests/table/StillWindow.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {

// The scene root as the sprites read it: its table view and its splitter.
struct SpriteFrame : shell::CDuoGameFrame {
  using CDuoGameFrame::CDuoGameFrame;
  void Adopt(shell::CGameView* view, shell::SplitterBar* splitter) {
    mainGame_ = view;
    splitter_ = splitter;
  }
};

// The view without objects of its own; it keeps the events it gets.
struct BareView : table::CDuoTableView {
  using CDuoTableView::CDuoTableView;
  void OnCreate() override {}
  void Layout() override {}
  int32_t HandleEvent(EngineEvent* ev) override {
    got.push_back(*ev);
    return 1;
  }
  std::vector<EngineEvent> got;
};

// Tile metrics of the medium (1024) and small (800) screen buckets.
inline void SetMediumMetrics(table::CMahjongTableView& v) {
  v.m_nHandTileWidth = 54;
  v.m_nHandTileHeight = 78;
  v.m_aTileMetrics = {36, 20, 26, 28, 10, 25, 44, 11, 32, 35, 11, 25, 44,
                      11, 32, 35, 11, 18, 34, 18, 32, 36, 10, 18, 34, 18};
}
inline void SetSmallMetrics(table::CMahjongTableView& v) {
  v.m_nHandTileWidth = 50;
  v.m_nHandTileHeight = 72;
  v.m_aTileMetrics = {36, 20, 26, 28, 10, 20, 36, 10, 26, 28, 10, 20, 36,
                      10, 26, 28, 10, 14, 27, 15, 26, 29, 9, 14, 27, 15};
}

struct SpriteTable {
  SpriteTable(int screenWidth, int screenHeight, EngineRect tableRect, bool lookerOn = false)
      : engine(screenWidth, screenHeight) {
    app.CmdLine().lookerOn = lookerOn ? 1 : 0;
    view = new BareView(table::DuoTableLinks{&app, nullptr, nullptr, &store});
    view->SetName(shell::MAIN_GAME_NAME);
    engine.objects->AddObject(view, engine.root);
    view->SetAreaRect(&tableRect);
    frame.Adopt(view, &splitter);
  }
  // A flat picture of `frames` frames under name; frame f has colour base + f.
  void Picture(const std::string& name, int w, int h, int frames = 1, uint32_t base = 0xFF204060) {
    std::vector<uint32_t> colours;
    for (int f = 0; f < frames; ++f) colours.push_back(base + uint32_t(f));
    testsupport::StripImage image(w, h, std::move(colours));
    engine.paint->AddImageCopy(&image.placement, name.c_str());
  }
  // A sprite of the view's pool, created and reset as the view does it,
  // sharing the pictures of `model` when one is given.
  table::CDuoTileSprite* NewSprite(table::CDuoTileSprite* model = nullptr) {
    auto* sprite = new table::CDuoTileSprite;
    sprite->SharePicturesOf(model);
    view->AddObject(sprite);
    sprite->Reset();
    sprite->Hide();
    return sprite;
  }
  const ImageRecord* Record(const std::string& name) {
    ImagePlacement placement;
    engine.root->GetImage(&placement, name.c_str(), 0);
    return placement.image;
  }

  HeadlessEngine engine;
  TableApp app;
  table::CDuoGameData store{app};
  StillWindow window;
  SpriteFrame frame{shell::GameFrameLinks{&app, nullptr, &window, nullptr}};
  shell::SplitterBar splitter{frame};
  BareView* view = nullptr;  // owned by the engine
};

}  // namespace tabletest
