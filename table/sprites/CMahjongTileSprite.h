#pragma once
// One mahjong tile on the table: the view keeps a pool of them and gives each
// one in use a row, a seat and a place; the sprite then picks its picture and
// places itself, and carries the tile's interaction state.

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/EngineRect.h"
#include "engine/scene/CEngineBlock.h"

class CEngineImage;
class CEngineSprite;
struct ImagePlacement;

namespace table {

class CMahjongTableView;
class TileShadowCanvases;

// What the placement reads of the view: the own-hand tile size, the tile
// metrics of the screen bucket and the hand size; zeros without a view.
struct TileLayoutMetrics {
  int32_t handTileWidth = 0;
  int32_t handTileHeight = 0;
  int32_t handTileCount = 0;
  int32_t e[26] = {};
};

// Rows of a sprite (m_nRowKind); 0 = free in the view's pool.
constexpr int32_t ROW_FREE = 0;
constexpr int32_t ROW_WALL = 1;
constexpr int32_t ROW_HAND = 2;
constexpr int32_t ROW_RIVER = 5;
constexpr int32_t ROW_THROWN = 6;
constexpr int32_t ROW_SHOWN = 7;
constexpr int32_t ROW_GAME = 8;

constexpr int32_t TILE_NO_TILE = 200;

// Frames of the upright-tile strips.
constexpr int32_t FRAME_JOKER = 42;
constexpr int32_t FRAME_BACK = 47;

// Events the tile's picture sends to the view, param1 the sprite: the mouse
// over a tile for a looker-on and for a player, and the right button.
constexpr uint32_t EVENT_TILE_LOOKER_ENTER = 80001117;
constexpr uint32_t EVENT_TILE_LOOKER_LEAVE = 80001118;
constexpr uint32_t EVENT_TILE_ENTER = 80001119;
constexpr uint32_t EVENT_TILE_LEAVE = 80001120;
constexpr uint32_t EVENT_TILE_RBUTTON_DOWN = 80001125;
constexpr uint32_t EVENT_TILE_RBUTTON_DRAG = 80001126;
constexpr uint32_t EVENT_TILE_RBUTTON_UP = 80001127;
// Sent to a sprite: lay it out again.
constexpr uint32_t EVENT_TILE_RELAYOUT = 80000122;

struct TilePoint {
  int32_t x = 0;
  int32_t y = 0;
};

class CMahjongTileSprite : public CEngineBlock {
 public:
  static constexpr int32_t CONSTRUCTED_DEPTH = 2400;
  static constexpr int32_t OWN_ROW_DEPTH = 2800;
  static constexpr double THROWN_DEPTH = 3000.0;
  static constexpr double THROW_BACK_DEPTH = 2999.0;
  // The backing of the thrown tile is this much larger than the picture, both ways.
  static constexpr int32_t THROW_BACK_GROWTH = 28;
  // Most distances from the table's edge.
  static constexpr int32_t EDGE_DISTANCE = 35;
  static constexpr uint32_t COLOUR_KEY = 0xFF00FF;

  CMahjongTileSprite();
  ~CMahjongTileSprite() override;

  // Shown, and its columns meet those from left to right: a tile a board,
  // label or picker standing over those columns may cover.
  bool ShownAcross(double left, double right) const;

  // Builds the picture (the block's body) and its shadow, and binds the
  // picture's mouse events to the view.
  void OnCreate() override;
  // Set before the sprite is added: it then shows the shadow and backing
  // (and the family's other pictures) of `model`, still as drawn, instead
  // of drawing copies of its own, and the model's shadows of other sizes.
  // A pool's sprites share one of each.
  void SharePicturesOf(CMahjongTileSprite* model) { m_pPictureModel = model; }
  // The backing behind the tile when thrown, or null without its picture.
  // Made when first asked for: most tiles of a pool are never thrown, and
  // a start-up throws none. It stands at its own depth, so when it was made
  // does not show.
  CEngineSprite* ThrowBack();
  bool ThrowBackMade() const { return m_bThrowBackMade; }
  // Set before the sprite is added: the id of the view "MainGame", which
  // its picture's mouse events go to; looked up by name when not given. A
  // pool's maker looks it up once for all its sprites.
  void SetViewId(uint32_t viewId) { m_viewId = viewId; }
  // EVENT_TILE_RELAYOUT lays the sprite out again; others go to the engine.
  int32_t HandleEvent(EngineEvent* ev) override;

  // The placement and the picture in the wall, the hand and the river belong to the game's sprite.
  virtual void Relayout() = 0;
  // Back to the free state; margins, scale and children keep their values.
  virtual void Reset();
  // The joker picture of the screen's upright-tile strip.
  virtual void ShowJokerImage();
  // The picture and the look of the row the tile is in. Relayout, which
  // alone calls it, shows the tile at its place next, and that draws the
  // tile and what follows it again.
  virtual void UpdateImage() = 0;
  virtual TilePoint GetWallPosition() = 0;
  virtual TilePoint GetHandPosition() = 0;
  // 35 pixels in front of the seat's upright hand, on the table's centre line.
  virtual TilePoint GetThrownPosition();
  virtual TilePoint GetRiverPosition() = 0;
  // A face-up row centred along the seat's edge; sets m_nDepth.
  virtual TilePoint GetShownPosition();
  // x of the meld row for the top and bottom seats, y for the side seats.
  virtual int32_t GetMeldRowOrigin(int32_t seat);
  // The frame of a tile in the skin's tile strips (0 for no tile).
  virtual int32_t GetStripIndex(int32_t tile) const;
  // A click on the picture reaches the view as eventId with this sprite.
  virtual void BindEvents(uint32_t eventId);

  int32_t m_nTileId = TILE_NO_TILE;
  int32_t m_bFaceUp = 0;
  int32_t m_nFaceSeat = 0;
  int32_t m_bMovable = 0;
  int32_t m_bSelected = 0;
  int32_t m_bPlaced = 0;
  int32_t m_bDisabled = 0;
  int32_t m_nMeldLayout = 0;
  int32_t m_nMeldType = 0;
  int32_t m_nSeat = -1;
  int32_t m_bJoker = 0;
  int32_t m_nIndex = -1;
  // Its slot in the view's pool, -1 when the view did not make it.
  int32_t m_nPoolIndex = -1;
  int32_t m_nRowSize = 0;
  int32_t m_bHovered = 0;
  int32_t m_nDepth = CONSTRUCTED_DEPTH;
  int32_t m_nRowKind = ROW_FREE;
  int32_t m_bOwnLayout = 1;
  int32_t m_nMarginX = 0;
  int32_t m_nMarginY = 0;
  int32_t m_nGapX = 0;
  int32_t m_nGapY = 0;
  int32_t m_nRiverInset = 0;
  double m_dScale = 1.0;
  CEngineImage* m_pTileImage = nullptr;
  CEngineSprite* m_pShadow = nullptr;

 protected:
  // Whether a click on the picture reaches target alone, and the picture takes clicks.
  bool ClickAlreadyGoesTo(const EngineEvent& target) const;
  // The table view "MainGame", null while there is none.
  CMahjongTableView* GetView() const;
  bool IsLookerOn() const;
  TileLayoutMetrics GetLayoutMetrics() const;
  // The "MainGame" rectangle (the game frame's own without one).
  static EngineRect GetTableRect();
  // The screen bucket of the table pictures: 800, 1024, 1366 or 1600.
  int32_t GetScreenBucket() const;
  // Width and height of the picture as it stands now.
  double TileWidth() const;
  double TileHeight() const;
  // The picture: frame of the named strip, resized to it (nothing without a
  // picture). Drawn again once the tile is placed: only a layout, which
  // places the tile next, sets it with `drawn` false and spares the
  // picture a change seen twice.
  void SetTileImage(const char* name, int32_t frame, bool drawn = true);
  // A canvas of the picture's size with the picture drawn in it, or null;
  // the model's canvas of it, shared, when there is one.
  CEngineSprite* CreatePictureCanvas(const char* name, const CEngineSprite* model);
  // The sprite whose pictures this one shares, or null.
  CMahjongTileSprite* m_pPictureModel = nullptr;
  CEngineSprite* m_pThrowBack = nullptr;
  bool m_bThrowBackMade = false;
  std::optional<uint32_t> m_viewId;
  // The shadow shows `picture` resampled to width x height, the canvas of
  // that size its model's sprites share.
  void ResampleShadow(const ImagePlacement& picture, int32_t width, int32_t height);
  // What a layout reads of the view (the view, its tile metrics), read once
  // for the whole of it: a layout changes none of it, and reads it again
  // and again, each time looking the view up by name. Held while Relayout runs.
  class LayoutPass {
   public:
    explicit LayoutPass(CMahjongTileSprite& sprite);
    ~LayoutPass();
    LayoutPass(const LayoutPass&) = delete;
    LayoutPass& operator=(const LayoutPass&) = delete;

   private:
    CMahjongTileSprite& sprite_;
    bool outer_;
  };
  // Placing at a point at a depth, shown; the thrown tile with its backing; hidden.
  void ShowAt(TilePoint at, double depth);
  void ShowThrownAt(TilePoint at);
  void HideThrowBack();
  void HideTile();

 private:
  struct LayoutReads {
    CMahjongTableView* view;
    TileLayoutMetrics metrics;
  };
  // The model's, or this sprite's own without a model.
  std::shared_ptr<TileShadowCanvases> m_pShadowCanvases;
  // Set while a LayoutPass is held.
  std::optional<LayoutReads> m_LayoutReads;
  // The view and its metrics read anew (zeros without a view).
  CMahjongTableView* FindView() const;
  static TileLayoutMetrics ReadLayoutMetrics(const CMahjongTableView* view);
};

}  // namespace table
