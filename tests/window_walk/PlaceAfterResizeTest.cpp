// What shows after the window changed its size is laid out and drawn as a
// window made at that size: the layout depends on the size and the side
// panel's fold, never on the sizes the window had before. Held for the table's
// area and every sprite of the table a player looks at in a hand being
// played, the game information board with its picture and title row on it
// among them, over every ordered pair of sizes with the panel open and
// folded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/table/HandPhases.h"
#include "tests/window_walk/WholeWindow.h"

namespace windowwalk {
namespace {

struct Size {
  int32_t w, h;
};

// The frame's normal sizes on a small and a large work area, a maximized one, and two others.
const Size kSizes[] = {{1920, 1080}, {1366, 768}, {1050, 600}, {800, 600}, {1024, 768}};

std::string Name(const Size& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// The engine's side of a window filling a screen that takes a new size: the surface takes the
// size and the frame lays out.
void Resize(WholeWindow& w, const Size& s) {
  w.window.window = {0, 0, s.w, s.h};
  w.window.workArea = w.window.window;
  w.engine.paint->Resize(s.w, s.h);
  w.engine.objects->SetViewportCentre(s.w / 2, s.h / 2);
  w.engine.objects->SetViewportSize(s.w, s.h);
  w.frame->Layout();
  w.engine.Tick(40);
}

void FoldPanel(WholeWindow& w, bool open) {
  if (w.PanelOpen() != open) w.TogglePanel();
}

// A hand being played, the game information board shown.
void PlayAHand(WholeWindow& w) {
  for (const tabletest::HandPhase<WholeWindow>& phase : tabletest::HandPhases<WholeWindow>()) {
    if (phase.name == "play with the claim row lit") phase.enter(w);
  }
}

// The table's area and the box of every shown sprite of the table a player looks at, one a line.
std::string TableLayout(const WholeWindow& w) {
  EngineRect area;
  w.view->GetAreaRect(&area);
  std::string text = "the table's area" + tabletest::At(tabletest::Box{double(area.left), double(area.top),
                                                                       double(area.right), double(area.bottom)});
  std::vector<tabletest::Named> sprites = tabletest::Needed(*w.view);
  for (const tabletest::Named& board : tabletest::TableBoards(*w.view)) sprites.push_back(board);
  for (const auto& [name, o] : std::initializer_list<std::pair<const char*, const CEngineObject*>>{
           {"the information board's wind", w.view->m_pInfoWindImage},
           {"the information board's hand number", w.view->m_pInfoHandNumberImage},
           {"the information board's title", w.view->m_pInfoHandLabel}}) {
    if (tabletest::Shown(o)) sprites.push_back({name, o});
  }
  for (const tabletest::Named& sprite : sprites) text += "\n" + sprite.name + tabletest::At(sprite.object);
  return text;
}

using PlaceAfterResize = WholeWindowTest;

TEST_F(PlaceAfterResize, TheTableLiesAsInAWindowMadeAtItsSize) {
  for (const bool open : {true, false}) {
    const std::string fold = open ? ", panel open" : ", panel folded";
    for (const Size& to : kSizes) {
      // One window at a time: the process has one sound output, which a second engine's shutdown
      // would close under the first.
      std::string expected;
      {
        WholeWindow fresh(to.w, to.h);
        FoldPanel(fresh, open);
        PlayAHand(fresh);
        ASSERT_TRUE(tabletest::Shown(fresh.view->m_pGameInfoBig)) << Name(to) << fold << ": the information board does not show";
        expected = TableLayout(fresh);
      }
      for (const Size& from : kSizes) {
        if (from.w == to.w && from.h == to.h) continue;
        WholeWindow resized(from.w, from.h);
        FoldPanel(resized, open);
        PlayAHand(resized);
        Resize(resized, to);
        EXPECT_EQ(TableLayout(resized), expected) << Name(from) << " resized to " << Name(to) << fold;
      }
    }
  }
}

}  // namespace
}  // namespace windowwalk
