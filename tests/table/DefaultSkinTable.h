#pragma once
// The table the frame's factory makes, with the default skin the build drew
// (its packages loaded as the program loads them), on the "MainGame" area the
// frame gives on a screen; and what the layout tests read from it.

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/media/ResourceModule.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "shell/frame/SplitterBar.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/table/SkinnedTable.h"
#include "tests/table/TileSpriteFixture.h"
#include "tests/table/ViewServices.h"
#include "tests/table_window/TableRecords.h"

namespace tabletest {

// A screen and the "MainGame" area the frame gives on it; whether the table is wider than 1080,
// where between hands the flower rows lie on the faces' places.
struct Screen {
  int w, h;
  EngineRect area;
  bool wide;
};
inline void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.w << "x" << screen.h; }

struct Box {
  double left, top, right, bottom;
};
inline Box BoxOf(const CEngineObject* object) {
  return {object->GetLeft(), object->GetTop(), object->GetRight(), object->GetBottom()};
}

// A box, or an object's, as a failure names it.
inline std::string At(const Box& b) {
  return " at " + std::to_string(int(b.left)) + "," + std::to_string(int(b.top)) + "-" + std::to_string(int(b.right)) +
         "," + std::to_string(int(b.bottom));
}
inline std::string At(const CEngineObject* o) { return At(BoxOf(o)); }

// Draws later: a higher draw order, then a higher z, then a higher id.
inline bool DrawnOver(const CEngineObject& a, const CEngineObject& b) {
  if (a.GetDrawOrder() != b.GetDrawOrder()) return a.GetDrawOrder() > b.GetDrawOrder();
  if (a.GetZ() != b.GetZ()) return a.GetZ() > b.GetZ();
  return a.GetId() > b.GetId();
}

inline Box Grown(const Box& b, double by) { return {b.left - by, b.top - by, b.right + by, b.bottom + by}; }

// The frame beside the scene. Its splitter, made by the first FoldPanel, holds the side panel's fold
// that a narrow screen's tiles follow (without one they take the panel for open).
class StandingFrame : public shell::CDuoGameFrame {
 public:
  using CDuoGameFrame::CDuoGameFrame;
  ~StandingFrame() override { splitter_ = nullptr; }
  StandingFrame(const StandingFrame&) = delete;
  StandingFrame& operator=(const StandingFrame&) = delete;
  void FoldPanel(bool folded) {
    if (splitter_ == nullptr) {
      bar_ = std::make_unique<shell::SplitterBar>(*this);
      splitter_ = bar_.get();
    }
    splitter_->SetFoldState(folded ? 1 : 0);
  }

 private:
  std::unique_ptr<shell::SplitterBar> bar_;
};

// The view the frame's factory makes, on a headless engine of the screen's
// size with the default skin's packages, under a "GameFrame" and with both
// chairs seated: the own chair is the record's chair 1. The frame that the
// tiles ask for the "MainGame" area stands beside the scene with that area.
template <class View = table::CDuoTableView>
struct DefaultSkinTableOf {
  explicit DefaultSkinTableOf(const Screen& screen) : engine(screen.w, screen.h) {
    auto* resources = static_cast<ResourceModule*>(engine.core->FindModule(MODULE_ID_RESOURCE));
    for (const char* package : {"common.jqr", "Movement.jqr", "抽奖.jqr", "TickAct.jqr", "gameresult.jqr"}) {
      loaded = resources->LoadPackage(std::string(SKIN_DIR) + package) > 0 && loaded;
    }
    app.CmdLine().chair = tablewindow::kOwnChair;
    app.CmdLine().userId = 22;
    auto* named = new CEngineActor;
    named->SetName(shell::GAME_FRAME_NAME);
    engine.objects->AddObject(named, engine.root);
    view = new View(table::DuoTableLinks{&app, &services, nullptr, &store});
    services.view = view;
    view->SetName(shell::MAIN_GAME_NAME);
    engine.objects->AddObject(view, named);
    frame.SetAreaRect(&screen.area);
    view->SetAreaRect(&screen.area);
  }
  table::CDuoPlayerBoard* Board(int seat) const { return dynamic_cast<table::CDuoPlayerBoard*>(view->m_apPlayerBoards[size_t(seat)]); }
  // The level notification of a chair's user, as the server sends it.
  void LevelArrives(int chair, int32_t level) {
    PayloadBuilder record(68);
    record.Word(0, W(app.Seat(chair).userId)).Word(12, W(chair)).Word(28, W(level));
    view->OnLevelUpdate(record.Bytes());
  }

  HeadlessEngine engine;
  bool loaded = true;
  TableApp app;
  table::CDuoGameData store{app};
  ViewServices services{app, nullptr, nullptr, &store};
  StillWindow window;
  StandingFrame frame{shell::GameFrameLinks{&app, nullptr, &window, nullptr}};
  View* view = nullptr;
};
using DefaultSkinTable = DefaultSkinTableOf<>;

// The placed tiles of a seat's hand row that lie (melds) or stand (the hand).
inline std::vector<const table::CMahjongTileSprite*> RowTiles(const table::CDuoTableView& v, int seat, bool lying) {
  std::vector<const table::CMahjongTileSprite*> tiles;
  for (const table::CMahjongTileSprite* sprite : v.m_apHandTiles[size_t(seat)]) {
    if (sprite != nullptr && sprite->m_bPlaced && (sprite->m_bMovable == 0) == lying) tiles.push_back(sprite);
  }
  return tiles;
}

// The round result of a drawn round (winner -1), or of a won round: the winner's flag and chair,
// the silver of both chairs, two patterns (so the fan list has cards) and a base multiplier.
inline std::vector<uint8_t> RoundResult(int winner) {
  PayloadBuilder round = HandResult(0, 0);
  if (winner < 0) return round.Word(0x218, W(-1)).Bytes();
  round.Word(0x204 + 4 * size_t(winner), 1).Word(0x218, W(winner)).Word(0x214, W(-1));
  round.Word(0x0C0 + 4 * size_t(winner), 3000).Word(0x0C0 + 4 * size_t(1 - winner), W(-3000));
  round.Word(0x3B8 + 4 * 13, 24).Word(0x3B8 + 4 * 38, 6).Word(0x554, 1);
  return round.Bytes();
}

// The shown parts of a seat's player board: its face, or its level panel with the frame under it.
inline std::vector<const CEngineObject*> PlayerBoardParts(const table::CDuoPlayerBoard& board) {
  std::vector<const CEngineObject*> parts;
  for (const CEngineObject* part : std::initializer_list<const CEngineObject*>{
           board.m_pFace, board.m_pLevelPanel, board.m_pLevelInfoFrame}) {
    if (Shown(part)) parts.push_back(part);
  }
  return parts;
}

// The pixels of a skin picture, drawn over the box of the object that shows it, that are not clear
// within an area; -1 without the picture's pixels.
inline int PaintedPixelsIn(HeadlessEngine& engine, const char* name, const Box& drawn, const Box& area) {
  ImagePlacement picture;
  engine.paint->GetImagePlacement(&picture, name, 0);
  if (picture.image == nullptr || !picture.image->WantPixels()) return -1;
  int painted = 0;
  for (int y = int(std::max(area.top, drawn.top)); y < int(std::min(area.bottom, drawn.bottom)); ++y) {
    for (int x = int(std::max(area.left, drawn.left)); x < int(std::min(area.right, drawn.right)); ++x) {
      const uint8_t* pixel = picture.image->pixels + picture.image->PixelOffset(x - int(drawn.left), y - int(drawn.top), 0);
      if (pixel[3] != 0) ++painted;
    }
  }
  return painted;
}

}  // namespace tabletest
