#pragma once
// A registered two-player view on a headless screen whose area is the whole
// screen, with skin images of known sizes (frame f of an image is filled
// with its own colour).

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"
#include "tests/table/TableFixtures.h"
#include "tests/table/ViewServices.h"

namespace tabletest {

struct SkinSize {
  const char* name;
  int w;
  int h;
  int frames = 1;
};

template <class View = table::CDuoTableView>
struct SkinnedTableOf {
  // withServices: the view reaches the program's services (its chat lines go
  // to the application's prompt target).
  SkinnedTableOf(int screenW, int screenH, std::initializer_list<SkinSize> skin, bool withServices = false)
      : engine(screenW, screenH) {
    for (const SkinSize& size : skin) {
      std::vector<uint32_t> colours;
      for (int f = 0; f < size.frames; ++f) colours.push_back(0xFF101010u + uint32_t(f));
      images.push_back(std::make_unique<testsupport::StripImage>(size.w, size.h, colours));
      engine.paint->AddImageCopy(&images.back()->placement, size.name);
    }
    view = new View(table::DuoTableLinks{&app, withServices ? &services : nullptr, nullptr, &store});
    engine.objects->AddObject(view, engine.root);
    const EngineRect area{0, 0, screenW, screenH};
    view->SetAreaRect(&area);
    // The parts a hand shows, as the program has them once its first frame is shown.
    view->MakeHandParts();
  }
  void InfoWord(size_t offset, int32_t value) {
    std::memcpy(store.GetTableInfo().data() + offset, &value, sizeof(value));
  }

  HeadlessEngine engine;
  TableApp app;
  table::CDuoGameData store{app};
  ViewServices services{app, nullptr, nullptr, &store};
  std::vector<std::unique_ptr<testsupport::StripImage>> images;
  View* view = nullptr;
};
using SkinnedTable = SkinnedTableOf<>;

// A free tile sprite of the view placed face up and movable at `place` of the
// own hand row of fourteen.
inline table::CMahjongTileSprite* OwnHandTile(table::CMahjongTableView& view, int place, int32_t tile) {
  table::CMahjongTileSprite* sprite = view.FindFreeTileSprite();
  EXPECT_NE(sprite, nullptr);
  sprite->m_nRowKind = table::ROW_HAND;
  sprite->m_nSeat = OWN;
  sprite->m_bPlaced = sprite->m_bMovable = sprite->m_bFaceUp = 1;
  sprite->m_nTileId = tile;
  sprite->m_nIndex = place;
  sprite->m_nRowSize = 14;
  view.m_apHandTiles[OWN][size_t(place)] = sprite;
  return sprite;
}

inline bool Shown(const CEngineObject* object) { return object != nullptr && object->IsShown() != 0; }

}  // namespace tabletest
