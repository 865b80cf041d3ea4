// A walk over the table's states with the default skin: five screens, the
// side panel open, folded and toggled in the middle of each phase (the table
// area the frame gives for each), the phases of a hand (the doubling and the
// exchange, play with the claim row lit, a ready hand with its hint board,
// the settlements of an own win, a bot's win and a drawn round), and in each
// state the boards a player opens over the table, one at a time and a pair
// drawn by a printed seed. The rules a player's eye asks of every state are
// written once, in CheckLayout.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
#include "tests/table/HandPhases.h"
#include "tests/table/TableWalkObjects.h"

namespace tabletest {
namespace {

using table::CDuoTableView;
using table::CMahjongTileSprite;
using testsupport::Inside;
using testsupport::Meet;

// --- the table areas the frame gives

constexpr int32_t kTableLeft = 1, kTableTop = 25, kBottomMargin = 4, kPanelGap = 1, kSplitter = 8;

// The frame's side panel on a filled work area of the screen's width.
int32_t PanelWidth(int32_t w) {
  return w >= shell::CGameFrame::LARGE_WORK_AREA_WIDTH ? shell::CGameFrame::SIDE_PANEL_WIDTH_LARGE
                                                       : std::max(shell::CGameFrame::SIDE_PANEL_WIDTH_NORMAL, 2 * w / 9);
}

// Beside the open panel where that leaves the table its least width; else the whole width, the
// panel lying over the table's right part.
EngineRect TableArea(int32_t w, int32_t h, bool panelOpen) {
  const int32_t besidePanel = w - PanelWidth(w) - kPanelGap - kSplitter;
  const bool beside = panelOpen && besidePanel - kTableLeft >= shell::CGameFrame::LEAST_TABLE_WIDTH;
  const int32_t right = beside ? besidePanel : w - kPanelGap - kSplitter;
  return {kTableLeft, kTableTop, right, h - kBottomMargin};
}

struct Size {
  int32_t w, h;
};
const Size kSizes[] = {{800, 600}, {1024, 768}, {1366, 768}, {1600, 1000}, {1920, 1080}};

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

// Faults the walk finds that are not mended yet; the count of their breaks is printed.
const KnownFault kOpenFaults[] = {
    // A hand row that keeps the size of its tiles from before the panel's toggle reaches past the table.
    {"", "hand tile", "out of the table"},
    // A settlement's boards over part of a river's rows: the upper board of an own win over the
    // bot's first row (a third to a half of each tile at 1366 x 768 and wider), the drawn round's
    // board over the own river on the 800-wide tables, the winner's board cutting a river's end tile.
    {"settlement", "board", "river tile"},
};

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

  // A broken rule: a failure, or a known open fault counted.
  void Broken(const std::string& state, const std::string& what) {
    if (IsKnown(kOpenFaults, state, what)) {
      ++openFaults_;
      return;
    }
    ADD_FAILURE() << state << ": " << what;
  }
  int openFaults_ = 0;

  // The rules of every state. `state` names it; `opened` are the boards the player opened.
  void CheckLayout(const DefaultSkinTable& t, const EngineRect& area, const std::string& state,
                   const std::vector<const OpenedBoard*>& opened) {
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
    // No board of the table's own covers what a player needs.
    for (const Named& board : boards) {
      for (const Named& n : needed) {
        if (board.overRiversWhole && RiverTile(n.object) && Inside(BoxOf(n.object), BoxOf(board.object))) continue;
        if (Meet(BoxOf(board.object), BoxOf(n.object))) {
          Broken(state, board.name + At(board.object) + " on " + n.name + At(n.object));
        }
      }
    }
    // A board the player opened lies on the table, drawn whole above what it covers, and the middle of
    // each of its buttons reaches the button.
    std::vector<std::pair<const OpenedBoard*, std::vector<const CEngineObject*>>> shown;
    for (const OpenedBoard* board : opened) {
      CEngineObject* root = board->root(*t.view);
      if (Shown(root)) shown.emplace_back(board, ShownParts(t, root));
    }
    // The board opened last shows.
    if (!opened.empty()) {
      EXPECT_TRUE(Shown(opened.back()->root(*t.view))) << state << ": " << opened.back()->name << " opened";
    }
    for (const auto& [board, parts] : shown) {
      const std::string name = std::string(board->name);
      for (const CEngineObject* part : parts) {
        if (!Inside(BoxOf(part), table)) Broken(state, name + "'s part" + At(part) + " out of the table");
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
  for (const Size& size : kSizes) {
    for (const bool startsOpen : {true, false}) {
      DefaultSkinTable t(Screen{size.w, size.h, TableArea(size.w, size.h, startsOpen), false});
      ASSERT_TRUE(t.loaded) << "the default skin's packages in " << SKIN_DIR;
      t.LevelArrives(0, 3);
      t.LevelArrives(1, 7);
      bool open = startsOpen;
      for (const HandPhase<DefaultSkinTable>& phase : HandPhases<DefaultSkinTable>()) {
        phase.enter(t);
        for (const char* moment : {"", " after the panel's toggle"}) {
          if (*moment != '\0') {
            open = !open;
            const EngineRect toggled = TableArea(size.w, size.h, open);
            t.frame.SetAreaRect(&toggled);
            t.view->SetAreaRect(&toggled);
          }
          const EngineRect area = TableArea(size.w, size.h, open);
          const std::string state = std::to_string(size.w) + "x" + std::to_string(size.h) + " panel " +
                                    (open ? "open" : "folded") + ", " + phase.name + moment;
          CheckLayout(t, area, state, {});
          ++states;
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
          if (HasFailure()) return;
        }
        phase.leave(t);
      }
    }
  }
  std::printf("%d states walked, %d breaks of the rules by the faults still open\n", states, openFaults_);
}

}  // namespace
}  // namespace tabletest
