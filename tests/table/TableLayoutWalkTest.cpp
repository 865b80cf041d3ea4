// A walk over the table's states with the default skin: five screens, the
// side panel open, folded and toggled in the middle of each phase (the table
// area the frame gives for each), the phases of a hand (the doubling and the
// exchange with both choices shown, play begun at the exchange's end, play
// with the claim row lit, a ready hand with its hint board, the settlements
// of an own win, a bot's win and a drawn round), and in each
// state the boards a player opens over the table, one at a time and a pair
// drawn by a printed seed. The rules a player's eye asks of every state are
// written once, in CheckLayout; and a toggle leaves every tile and board where
// a table that entered the phase with the panel so has them, nothing kept from
// the layout before (CheckLikeStartedThere).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "shell/frame/GameFrame.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/boards/CGameResultPanel.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/support/BoxChecks.h"
#include "tests/table/DefaultSkinTable.h"
#include "tests/table/PanelToggleWalk.h"
#include "tests/table/HandPhases.h"
#include "tests/table/TableWalkObjects.h"
#include "tests/table/WalkBreaks.h"

namespace tabletest {
namespace {

using table::CDuoTableView;
using table::CMahjongTileSprite;
using testsupport::Inside;
using testsupport::Meet;

// The frame's bottom edge under the table.
constexpr int32_t kBottomMargin = 4;

// --- what the walk looks at

// A board the player opens, with the button or call that opens and closes it.
struct OpenedBoard {
  const char* name;
  std::function<void(CDuoTableView&)> open;
  std::function<void(CDuoTableView&)> close;
  std::function<CEngineObject*(CDuoTableView&)> root;
};

const std::vector<OpenedBoard>& Boards() {
  static const std::vector<OpenedBoard> boards = {
      {"ten-round board", [](CDuoTableView& v) { v.ToggleLotteryBoard(); }, [](CDuoTableView& v) { v.HideLotteryBoard(); },
       [](CDuoTableView& v) -> CEngineObject* { return v.m_pLotteryInfo; }},
      {"ranking board", [](CDuoTableView& v) { v.ToggleRankingBoard(); }, [](CDuoTableView& v) { v.HideRankingBoard(); },
       [](CDuoTableView& v) -> CEngineObject* { return v.m_pRankingFrame; }},
  };
  return boards;
}

class TableLayoutWalk : public testing::Test {
 protected:
  // Every registered object that is the root or below it, shown.
  std::vector<const CEngineObject*> ShownParts(const DefaultSkinTable& t, const CEngineObject* root) const {
    std::vector<const CEngineObject*> parts;
    if (root == nullptr) return parts;
    int misses = 0;
    for (uint32_t id = 1; misses < 4000; ++id) {
      const CEngineObject* o = t.engine.objects->FindObject(id);
      if (o == nullptr) {
        ++misses;
        continue;
      }
      misses = 0;
      if (Shown(o) && HasSize(o) && root->IsSelfOrDescendant(id)) parts.push_back(o);
    }
    return parts;
  }

  // A broken rule is noted with the state and what broke it; the walk goes on and lists them all at its end.
  void Broken(const std::string& state, const std::string& what) { breaks_.Add(state, what); }
  WalkBreaks breaks_;

  // Where every shown tile lies, each named by its place in its row and its face, both flower
  // strips, and every other thing a player needs and board of the table's own.
  std::map<std::string, Box> Places(const DefaultSkinTable& t) const {
    std::map<std::string, Box> places;
    for (int seat : {OWN, TOP}) {
      const table::CDuoPlayerBoard& board = *t.Board(seat);
      const std::string strip = "seat " + std::to_string(seat) + "'s flower strip";
      if (Shown(board.m_pFlowerRowBase)) places.emplace(strip, BoxOf(board.m_pFlowerRowBase));
      for (size_t i = 0; i < board.m_apFlowerMarks.size(); ++i) {
        if (Shown(board.m_apFlowerMarks[i])) places.emplace(strip + " mark " + std::to_string(i), BoxOf(board.m_apFlowerMarks[i]));
      }
    }
    for (const std::vector<Named>& list : {Needed(*t.view), TableBoards(*t.view)}) {
      for (const Named& n : list) {
        if (dynamic_cast<const CMahjongTileSprite*>(n.object) == nullptr) places.emplace(n.name, BoxOf(n.object));
      }
    }
    for (const CMahjongTileSprite* tile : t.view->m_apTileSprites) {
      if (tile == nullptr || !Shown(tile)) continue;
      const std::string name = "seat " + std::to_string(tile->m_nSeat) + " row kind " + std::to_string(tile->m_nRowKind) +
                               " meld " + std::to_string(tile->m_nMeldType) + " of " + std::to_string(tile->m_nRowSize) +
                               " tile " + std::to_string(tile->m_nIndex) + " face " + std::to_string(tile->m_nTileId);
      places.emplace(name, BoxOf(tile));
    }
    return places;
  }

  // A toggle leaves the table as a table that entered the phase with the panel so: what both show
  // lies alike. The walk's first table to reach a screen, panel and phase leaves its places for the
  // other, which came to it the other way (toggled there or not).
  void CheckLikeStartedThere(const DefaultSkinTable& t, const std::string& key, const std::string& state) {
    const std::map<std::string, Box> places = Places(t);
    const auto [first, fresh] = startedThere_.emplace(key, places);
    if (fresh) return;
    for (const auto& [name, box] : places) {
      const auto there = first->second.find(name);
      if (there == first->second.end()) {
        Broken(state, name + At(box) + " not shown on the table that came here the other way");
      } else if (At(there->second) != At(box)) {
        Broken(state, name + At(box) + " lies" + At(there->second) + " on the table that came here the other way");
      }
    }
    for (const auto& [name, box] : first->second) {
      if (places.count(name) == 0) Broken(state, name + At(box) + " shown only on the table that came here the other way");
    }
  }
  std::map<std::string, std::map<std::string, Box>> startedThere_;

  // The win hint shown over the state cuts no river tile, and hidden shows again what it hid.
  void CheckWinHintOverRivers(DefaultSkinTable& t, const std::string& state) {
    t.view->ShowWinHint(1);
    for (const std::string& cut : RiverTilesCutByWinHint(*t.view)) Broken(state + ", the win hint shown", cut);
    t.view->ShowWinHint(0);
    for (const std::string& hidden : RiverTilesHiddenWithNoBoard(*t.view)) Broken(state + ", the win hint hidden", hidden);
  }

  // The rules of every state. `state` names it; `opened` are the boards the player opened.
  void CheckLayout(DefaultSkinTable& t, const EngineRect& area, const std::string& state,
                   const std::vector<const OpenedBoard*>& opened) {
    // The screen shows the scene as it now is (the boards opened over it are the window walk's).
    if (opened.empty()) {
      if (const std::string undrawn = FrameUnlikeWhole(t.engine); !undrawn.empty()) Broken(state, undrawn);
    }
    // The frame's 4-pixel edge under the table is the table's: the own player's face stands on it.
    const Box table{0, double(area.top), double(area.right), double(area.bottom + kBottomMargin)};
    const std::vector<Named> needed = Needed(*t.view);
    const std::vector<Named> boards = TableBoards(*t.view);
    // Nothing lies outside the table's area.
    for (const std::vector<Named>* list : {&needed, &boards}) {
      for (const Named& n : *list) {
        if (!Inside(BoxOf(n.object), table)) Broken(state, n.name + At(n.object) + " out of the table");
      }
    }
    // The doubling's words show in the doubling and the exchange only.
    if (!t.store.IsDoublingPhase() && !t.store.IsExchangeOpen()) {
      for (int seat : {OWN, TOP}) {
        const CEngineObject* words = t.Board(seat)->m_pDoubleMark;
        if (Shown(words)) Broken(state, "the doubling words of seat " + std::to_string(seat) + At(words) + " past the exchange");
      }
    }
    // No board of the table's own covers what a player needs.
    for (const Named& board : boards) {
      for (const Named& n : needed) {
        if (board.overRiversWhole && RiverTile(n.object) && UnderBoards(BoxOf(n.object), boards)) continue;
        if (Meet(BoxOf(board.object), BoxOf(n.object))) {
          Broken(state, board.name + At(board.object) + " on " + n.name + At(n.object));
        }
      }
    }
    // A settlement's board covers a tile wholly or not at all, and a river tile hides only under one.
    for (const std::string& cut : TilesCutByBoards(*t.view)) Broken(state, cut);
    for (const std::string& hidden : RiverTilesHiddenWithNoBoard(*t.view)) Broken(state, hidden);
    // Two settlement boards shown at once never mix.
    for (const std::string& mixed : SettlementBoardsMixed(*t.view)) Broken(state, mixed);
    // The players' boards, the flower rows and the tool strip.
    for (const std::string& amiss : TableEdgesAmiss(*t.view)) Broken(state, amiss);
    // A board the player opened lies on the table, drawn whole above what it covers, and the middle of
    // each of its buttons reaches the button.
    std::vector<std::pair<const OpenedBoard*, std::vector<const CEngineObject*>>> shown;
    for (const OpenedBoard* board : opened) {
      CEngineObject* root = board->root(*t.view);
      if (Shown(root)) shown.emplace_back(board, ShownParts(t, root));
    }
    // The board opened last shows.
    if (!opened.empty() && !Shown(opened.back()->root(*t.view))) Broken(state, std::string(opened.back()->name) + " opened does not show");
    for (const auto& [board, parts] : shown) {
      const std::string name = std::string(board->name);
      // A board wider than the table (beside the open panel) stands from the table's left edge.
      const double width = BoxOf(board->root(*t.view)).right - BoxOf(board->root(*t.view)).left;
      const Box room{table.left, table.top, std::max(table.right, table.left + width + 1), table.bottom};
      for (const CEngineObject* part : parts) {
        if (!Inside(BoxOf(part), room)) Broken(state, name + "'s part" + At(part) + " out of the table");
      }
      std::vector<Named> under = needed;
      under.insert(under.end(), boards.begin(), boards.end());
      for (const auto& [other, otherParts] : shown) {
        if (other == board) continue;
        for (const CEngineObject* part : otherParts) under.push_back({std::string(other->name) + "'s part", part});
      }
      for (const Named& n : under) {
        const bool any = std::any_of(parts.begin(), parts.end(), [&](const CEngineObject* p) { return Meet(BoxOf(p), BoxOf(n.object)); });
        if (!any) continue;
        const bool over = std::all_of(parts.begin(), parts.end(), [&](const CEngineObject* p) { return DrawnOver(*p, *n.object); });
        const bool below = std::all_of(parts.begin(), parts.end(), [&](const CEngineObject* p) { return DrawnOver(*n.object, *p); });
        // Another opened board may lie whole above this one.
        const bool otherOpened = n.name.find("'s part") != std::string::npos;
        if (!over && !(otherOpened && below)) Broken(state, name + " not drawn whole over " + n.name + At(n.object));
      }
    }
    // The middle of every lit button reaches it: the claim row, the start button and the opened boards'.
    // A button under an opened board is out of reach until the board closes.
    const auto underOpened = [&](const CEngineObject* button) {
      return std::any_of(shown.begin(), shown.end(), [&](const auto& board) {
        return std::any_of(board.second.begin(), board.second.end(),
                           [&](const CEngineObject* p) { return Meet(BoxOf(p), BoxOf(button)); });
      });
    };
    std::vector<const CEngineObject*> buttons;
    for (const Named& n : needed) {
      if (dynamic_cast<const CImageButton*>(n.object) != nullptr && !underOpened(n.object)) buttons.push_back(n.object);
    }
    for (const auto& [board, parts] : shown) {
      for (const CEngineObject* part : parts) {
        if (dynamic_cast<const CImageButton*>(part) != nullptr) buttons.push_back(part);
      }
    }
    for (const CEngineObject* button : buttons) {
      if (!button->IsInputEnabled()) continue;
      const int32_t x = int32_t((button->GetLeft() + button->GetRight()) / 2);
      const int32_t y = int32_t((button->GetTop() + button->GetBottom()) / 2);
      const CEngineObject* hit = t.engine.objects->HitTest(x, y);
      if (hit != button && (hit == nullptr || hit->GetParent() != button)) {
        Broken(state, "the button" + At(button) + " reached by" + (hit != nullptr ? At(hit) : std::string(" nothing")));
      }
    }
  }
};

// Each screen, starting with the panel open and with it folded; in each phase the layout is checked,
// the panel toggled and the layout checked again, with no board, each board the player opens and a
// pair of them drawn by the seed.
TEST_F(TableLayoutWalk, EveryStateKeepsWhatAPlayerNeedsSeenAndOnTheTable) {
  const unsigned seed = testing::UnitTest::GetInstance()->random_seed();
  std::printf("the walk's seed %u (--gtest_random_seed=N repeats it)\n", seed);
  std::mt19937 pick(seed);
  int states = 0;
  ForEachWalkTable([&](DefaultSkinTable& t, const WalkScreen& size, bool& open) {
    for (const HandPhase<DefaultSkinTable>& phase : HandPhases<DefaultSkinTable>()) {
      phase.enter(t);
      VisitWithPanelToggle(t, size, open, phase.name, [&](const EngineRect& area, const std::string& state) {
        CheckLayout(t, area, state, {});
        CheckLikeStartedThere(t, std::to_string(size.w) + "x" + std::to_string(size.h) +
                                     (open ? " open, " : " folded, ") + phase.name,
                              state);
        ++states;
        CheckWinHintOverRivers(t, state);
        for (const OpenedBoard& board : Boards()) {
          board.open(*t.view);
          CheckLayout(t, area, state + ", " + board.name + " opened", {&board});
          board.close(*t.view);
          ++states;
        }
        const size_t a = pick() % Boards().size(), b = (a + 1 + pick() % (Boards().size() - 1)) % Boards().size();
        Boards()[a].open(*t.view);
        Boards()[b].open(*t.view);
        CheckLayout(t, area, state + ", " + Boards()[a].name + " and " + Boards()[b].name + " opened",
                    {&Boards()[a], &Boards()[b]});
        Boards()[b].close(*t.view);
        Boards()[a].close(*t.view);
        ++states;
      });
      phase.leave(t);
    }
  });
  std::printf("%d states walked\n", states);
  breaks_.Report(states);
}

}  // namespace
}  // namespace tabletest
