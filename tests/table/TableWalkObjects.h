#pragma once
// What the layout walks look at on the two-player table: what a player
// needs to see whole in a state, and the table's own boards, which nobody
// opened and which may cover none of it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/controls/CImageFontText.h"
#include "engine/scene/CEngineImage.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/boards/CGameResultPanel.h"
#include "table/boards/CResultFanList.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/support/BoxChecks.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/table/DefaultSkinTable.h"

namespace tabletest {

struct Named {
  std::string name;
  const CEngineObject* object;
  // A settlement's board that may lie over river tiles, each whole (alone or with another board
  // edge to edge), as all but the own player's board of a lost round may.
  bool overRiversWhole = false;
};

inline bool RiverTile(const CEngineObject* o) {
  const auto* tile = dynamic_cast<const table::CMahjongTileSprite*>(o);
  return tile != nullptr && tile->m_nRowKind == table::ROW_RIVER;
}

// Every pixel row of the box lies across one of the settlement's boards that may lie over rivers.
inline bool UnderBoards(const Box& box, const std::vector<Named>& boards) {
  for (double y = box.top; y < box.bottom; ++y) {
    const bool under = std::any_of(boards.begin(), boards.end(), [&](const Named& board) {
      const Box b = BoxOf(board.object);
      return board.overRiversWhole && b.left <= box.left && box.right <= b.right && b.top <= y && y + 1 <= b.bottom;
    });
    if (!under) return false;
  }
  return true;
}

inline bool HasSize(const CEngineObject* o) { return o->GetRight() > o->GetLeft() && o->GetBottom() > o->GetTop(); }

inline const table::CDuoPlayerBoard& PlayerBoard(const table::CDuoTableView& v, int seat) {
  return *dynamic_cast<const table::CDuoPlayerBoard*>(v.m_apPlayerBoards[size_t(seat)]);
}

// What a player needs to see whole in the state: the shown tiles of hands, melds and rivers, the
// clocks, the lit buttons of the table and both players' boards.
inline std::vector<Named> Needed(const table::CDuoTableView& v) {
  std::vector<Named> needed;
  for (const table::CMahjongTileSprite* tile : v.m_apTileSprites) {
    if (tile == nullptr || !Shown(tile)) continue;
    const char* row = tile->m_nRowKind == table::ROW_HAND    ? "hand"
                      : tile->m_nRowKind == table::ROW_SHOWN ? "meld"
                      : tile->m_nRowKind == table::ROW_RIVER ? "river"
                                                             : nullptr;
    if (row == nullptr) continue;
    needed.push_back(
        {std::string("seat ") + std::to_string(tile->m_nSeat) + " " + row + " tile " + std::to_string(tile->m_nIndex),
         tile});
  }
  for (const auto& [name, o] : std::initializer_list<std::pair<const char*, const CEngineObject*>>{
           {"the turn clock", v.m_pClockHand},
           {"the exchange's clock", v.m_pClockHandStart},
           {"the start button", v.m_pBtnStart},
           {"the win button", v.m_pBtnWin},
           {"the kong button", v.m_pBtnKong},
           {"the pung button", v.m_pBtnPung},
           {"the chow button", v.m_pBtnChow},
           {"the pass button", v.m_pBtnPass},
           {"the ready button", v.m_pTingButton},
           {"the double button", v.m_pDoubleButton},
           {"the no-double button", v.m_pNoDoubleButton},
           {"the exchange button", v.m_pExchangeButton},
           {"the keep button", v.m_pKeepTilesButton},
           {"the subsidy button", v.m_pBtnSubsidy}}) {
    if (Shown(o)) needed.push_back({name, o});
  }
  for (int seat : {OWN, TOP}) {
    for (const CEngineObject* part : PlayerBoardParts(PlayerBoard(v, seat))) {
      needed.push_back({"seat " + std::to_string(seat) + "'s player board", part});
    }
  }
  return needed;
}

// The table's own boards, which nobody opened: none may cover what a player needs.
inline std::vector<Named> TableBoards(const table::CDuoTableView& v) {
  const table::CGameResultPanel& panel = *v.m_pResultPanel;
  std::vector<Named> boards;
  const bool ownWin = panel.m_nWinner == tablewindow::kOwnChair;
  for (const auto& [name, o, rivers] : std::initializer_list<std::tuple<const char*, const CEngineObject*, bool>>{
           {"the winner's board", panel.m_pWinnerBoard, true},
           {"the loser's board", panel.m_pLoserBoard, ownWin},
           {"the drawn round's board", panel.m_pDrawBoard, true}}) {
    if (Shown(o) && HasSize(o)) boards.push_back({name, o, rivers});
  }
  for (const auto& [name, o] : std::initializer_list<std::pair<const char*, const CEngineObject*>>{
           {"the game information board", v.m_pGameInfoBig},
           {"the east wind label", v.m_pWindLabelEast},
           {"the west wind label", v.m_pWindLabelWest},
           {"the bot's ready mark", PlayerBoard(v, TOP).m_pTingMark},
           {"the bot's state mark", PlayerBoard(v, TOP).m_pStateImage},
           {"the own state mark", PlayerBoard(v, OWN).m_pStateImage},
           {"the win hint", v.m_pWinHint},
           {"the opponent's doubling board", v.m_pOpponentBoard},
           {"the own doubling words", PlayerBoard(v, OWN).m_pDoubleMark},
           {"the bot's doubling words", PlayerBoard(v, TOP).m_pDoubleMark},
           {"the doubling count board", v.m_pDoubleCountBoard}}) {
    if (Shown(o) && HasSize(o)) boards.push_back({name, o});
  }
  return boards;
}

// The table's boards and the level-up board: each shows its words, digits and buttons on its picture.
inline std::vector<Named> BoardsWithContents(const table::CDuoTableView& v) {
  std::vector<Named> boards = TableBoards(v);
  const CEngineObject* levelUp = v.m_pResultPanel->m_pLevelUpBoard;
  if (Shown(levelUp) && HasSize(levelUp)) boards.push_back({"the level-up board", levelUp});
  return boards;
}

// A settlement's board and what it shows a player on it: its words and figures. The level-up board of
// an own win comes first, alone.
inline std::vector<Named> SettlementBoards(const table::CDuoTableView& v) {
  const table::CGameResultPanel& panel = *v.m_pResultPanel;
  std::vector<Named> boards;
  for (const auto& [name, o] : std::initializer_list<std::pair<const char*, const CEngineObject*>>{
           {"the winner's board", panel.m_pWinnerBoard},
           {"the loser's board", panel.m_pLoserBoard},
           {"the drawn round's board", panel.m_pDrawBoard},
           {"the level-up board", panel.m_pLevelUpBoard}}) {
    if (Shown(o) && HasSize(o)) boards.push_back({name, o, true});
  }
  return boards;
}

inline std::vector<const CEngineObject*> BoardFigures(const table::CGameResultPanel& panel, const CEngineObject* board) {
  std::vector<const CEngineObject*> figures;
  if (board == panel.m_pWinnerBoard) {
    figures = {panel.m_pFanTitleFrame, panel.m_pFanTitle, panel.m_pFanTotal, panel.m_pWinSilver,
               panel.m_pExpTitle,      panel.m_pExpTotal, panel.m_pFanList};
    figures.insert(figures.end(), panel.m_apExpLabel.begin(), panel.m_apExpLabel.end());
    figures.insert(figures.end(), panel.m_apExpValue.begin(), panel.m_apExpValue.end());
  } else if (board == panel.m_pLoserBoard) {
    figures = {panel.m_pLoseSilver};
  } else if (board == panel.m_pDrawBoard) {
    figures = {panel.m_pDrawText};
  }
  std::erase_if(figures, [](const CEngineObject* o) { return !Shown(o) || !HasSize(o); });
  return figures;
}

// Two of the settlement's boards shown at once never mix: they lie apart, or one lies wholly above the
// other (each of its parts drawn over each part of the lower it meets) and covers none of the lower's
// words and figures. Each break names the two boards and the parts.
inline std::vector<std::string> SettlementBoardsMixed(const table::CDuoTableView& v) {
  const table::CGameResultPanel& panel = *v.m_pResultPanel;
  const std::vector<Named> boards = SettlementBoards(v);
  const auto parts = [&](const Named& board) {
    std::vector<const CEngineObject*> all = BoardFigures(panel, board.object);
    all.push_back(board.object);
    return all;
  };
  // Why `upper` does not lie whole above `lower`, or empty when it does.
  const auto notAbove = [&](const Named& upper, const Named& lower) -> std::string {
    const std::vector<const CEngineObject*> figures = BoardFigures(panel, lower.object);
    for (const CEngineObject* u : parts(upper)) {
      for (const CEngineObject* l : parts(lower)) {
        if (!testsupport::Meet(BoxOf(u), BoxOf(l))) continue;
        if (!DrawnOver(*u, *l)) return upper.name + "'s part" + At(u) + " drawn under " + lower.name + "'s part" + At(l);
        if (std::find(figures.begin(), figures.end(), l) != figures.end()) {
          return upper.name + "'s part" + At(u) + " covers " + lower.name + "'s figure" + At(l);
        }
      }
    }
    return {};
  };
  std::vector<std::string> breaks;
  for (size_t i = 0; i < boards.size(); ++i) {
    for (size_t j = i + 1; j < boards.size(); ++j) {
      const std::string iAbove = notAbove(boards[i], boards[j]);
      const std::string jAbove = notAbove(boards[j], boards[i]);
      if (!iAbove.empty() && !jAbove.empty()) breaks.push_back(iAbove + "; " + jAbove);
    }
  }
  return breaks;
}

// Boards drawn over the tiles cover a tile wholly or not at all: every shown tile (of the rivers
// alone, with `riversOnly`) a board meets lies wholly under the boards (one, or two edge to edge). Each
// break names the board and the tile.
inline std::vector<std::string> TilesCut(const table::CDuoTableView& v, const std::vector<Named>& boards, bool riversOnly) {
  std::vector<std::string> breaks;
  for (const table::CMahjongTileSprite* tile : v.m_apTileSprites) {
    if (tile == nullptr || !Shown(tile) || !HasSize(tile) || (riversOnly && !RiverTile(tile)) ||
        UnderBoards(BoxOf(tile), boards)) {
      continue;
    }
    for (const Named& board : boards) {
      if (!testsupport::Meet(BoxOf(board.object), BoxOf(tile))) continue;
      breaks.push_back(board.name + At(board.object) + " cuts seat " + std::to_string(tile->m_nSeat) + " row kind " +
                       std::to_string(tile->m_nRowKind) + " tile " + std::to_string(tile->m_nIndex) + At(tile));
    }
  }
  return breaks;
}

// What the players' boards, the flower rows and the tool strip show in any state:
// - a player's board shows its player by the face during a hand, at every width and across the table's
//   resizes, and never by the face between hands (the level panel stands for it then): the hand's deal
//   closes the level panel;
// - a flower mark shows lit (or playing) only for a flower its chair holds in this hand: nothing of the
//   last hand stays lit into the next one's doubling;
// - the tool strip slid in (理牌, 音量, 托管) covers no own tile.
// Each break names what broke the rule.
inline std::vector<std::string> TableEdgesAmiss(const table::CDuoTableView& v) {
  std::vector<std::string> breaks;
  const table::CDuoGameData* store = v.GetGameData();
  const bool playing = store != nullptr && store->IsGamePlaying();
  for (int seat : {OWN, TOP}) {
    const table::CDuoPlayerBoard& board = PlayerBoard(v, seat);
    if (board.m_nChair < 0) continue;
    const std::string who = "seat " + std::to_string(seat) + "'s board";
    if (playing && !Shown(board.m_pFace)) breaks.push_back(who + " shows no face during a hand");
    if (playing && Shown(board.m_pLevelPanel)) breaks.push_back(who + " shows its level panel during a hand");
    if (!playing && Shown(board.m_pFace)) breaks.push_back(who + " shows its face between hands");
    std::array<int32_t, table::CDuoGameData::MAX_FLOWERS> flowers{};
    const int count = store != nullptr ? std::clamp(store->GetFlowers(board.m_nChair, flowers), 0, int(flowers.size())) : 0;
    for (size_t i = 0; i < board.m_apFlowerMarks.size(); ++i) {
      const CEngineImage* mark = board.m_apFlowerMarks[i];
      const bool held = std::find(flowers.begin(), flowers.begin() + count, int32_t(136 + i)) != flowers.begin() + count;
      if (Shown(mark) && mark->GetFrame() != 0 && !held) {
        breaks.push_back(who + "'s flower " + std::to_string(i) + At(mark) + " lit, not a flower of this hand");
      }
    }
  }
  if (Shown(v.m_pSkillPanel)) {
    for (const table::CMahjongTileSprite* tile : v.m_apTileSprites) {
      if (tile == nullptr || !Shown(tile) || tile->m_nSeat != OWN || tile->m_nRowKind == table::ROW_WALL) continue;
      if (testsupport::Meet(BoxOf(v.m_pSkillPanel), BoxOf(tile))) {
        breaks.push_back("the tool strip" + At(v.m_pSkillPanel) + " on the own tile " + std::to_string(tile->m_nIndex) + At(tile));
      }
    }
  }
  return breaks;
}

// A settlement's board covers a tile wholly or not at all, the wall's tiles too.
inline std::vector<std::string> TilesCutByBoards(const table::CDuoTableView& v) { return TilesCut(v, SettlementBoards(v), false); }

// The win hint covers a river tile wholly or not at all. The wall under it stays shown: play still
// draws from it.
inline std::vector<std::string> RiverTilesCutByWinHint(const table::CDuoTableView& v) {
  std::vector<Named> hint;
  if (Shown(v.m_pWinHint) && HasSize(v.m_pWinHint)) hint.push_back({"the win hint", v.m_pWinHint, true});
  return TilesCut(v, hint, true);
}

// A river tile hides only while a settlement's board or the win hint that meets it shows: one that
// hid a tile shows it again as it goes. Each break names the tile.
inline std::vector<std::string> RiverTilesHiddenWithNoBoard(const table::CDuoTableView& v) {
  std::vector<Named> boards = SettlementBoards(v);
  if (Shown(v.m_pWinHint)) boards.push_back({"the win hint", v.m_pWinHint, true});
  std::vector<std::string> breaks;
  for (const table::CMahjongTileSprite* tile : v.m_apTileSprites) {
    if (tile == nullptr || Shown(tile) || !RiverTile(tile)) continue;
    const bool met = std::any_of(boards.begin(), boards.end(),
                                 [&](const Named& board) { return testsupport::Meet(BoxOf(board.object), BoxOf(tile)); });
    if (!met) breaks.push_back("seat " + std::to_string(tile->m_nSeat) + "'s river tile " + std::to_string(tile->m_nIndex) + At(tile) + " hidden with no board over it");
  }
  return breaks;
}

// What the screen shows is the scene drawn whole: a part shown again, moved or changed without being drawn
// again (a wall tile a board hid and then gave back) leaves pixels of the frame before. The frame made
// from the changes so far is compared with the scene drawn whole (which then shows); the break names how
// many pixels differ and their box, or is empty. The engine draws what each object was when last told
// changed, so for the whole scene every object is told changed first: drawn as it now is, a change
// nobody told shows as pixels unlike.
inline std::string FrameUnlikeWhole(HeadlessEngine& engine) {
  engine.objects->Render();
  const std::span<const uint32_t> shown = engine.paint->GetPresentBuffer();
  const std::vector<uint32_t> partial(shown.begin(), shown.end());
  const size_t count = engine.objects->GetObjectCount();
  size_t found = 0;
  for (uint32_t id = 1; found < count; ++id) {
    if (CEngineObject* o = engine.objects->FindObject(id)) {
      ++found;
      engine.objects->ObjectChanged(o);
    }
  }
  engine.objects->RedrawAll();
  const std::span<const uint32_t> whole = engine.paint->GetPresentBuffer();
  const EngineRect screen = engine.objects->GetViewport();
  const size_t width = size_t(std::max(1, screen.right - screen.left));
  size_t differing = 0;
  Box box{1e9, 1e9, -1, -1};
  for (size_t i = 0; i < partial.size() && i < whole.size(); ++i) {
    if (partial[i] == whole[i]) continue;
    ++differing;
    const double x = double(i % width), y = double(i / width);
    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
  }
  if (differing == 0) return {};
  return std::to_string(differing) + " pixels of the screen" + At(box) + " not drawn as the scene now is";
}

}  // namespace tabletest
