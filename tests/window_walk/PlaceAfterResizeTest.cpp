// What shows after the window changed its size is drawn as a window made at
// that size draws it: a look depends on the size, never on the sizes the
// window had before (the restore from maximized among them). Held for the
// game information board, its picture and its title row on it, over every
// pair of sizes in a hand being played.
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

// The frame's normal size on a large work area, a maximized one, and two others.
const Size kSizes[] = {{1050, 600}, {1920, 1080}, {800, 600}, {1366, 768}};

std::string Name(const Size& s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// The engine's side of a window resize: the surface takes the new size and the frame lays out.
void Resize(WholeWindow& w, const Size& s) {
  w.window.window = {0, 0, s.w, s.h};
  w.engine.paint->Resize(s.w, s.h);
  w.engine.objects->SetViewportCentre(s.w / 2, s.h / 2);
  w.engine.objects->SetViewportSize(s.w, s.h);
  w.frame->Layout();
  w.engine.Tick(40);
}

// A hand being played, the game information board shown.
void PlayAHand(WholeWindow& w) {
  for (const tabletest::HandPhase<WholeWindow>& phase : tabletest::HandPhases<WholeWindow>()) {
    if (phase.name == "play with the claim row lit") phase.enter(w);
  }
}

// The board's picture and its title row, each box from the board's top-left corner.
std::vector<tabletest::Box> InfoBoard(const WholeWindow& w) {
  const CEngineObject* board = w.view->m_pGameInfoBig;
  if (board == nullptr || board->IsShown() == 0) return {};
  std::vector<tabletest::Box> boxes;
  for (const CEngineObject* o : std::initializer_list<const CEngineObject*>{
           board, w.view->m_pInfoWindImage, w.view->m_pInfoHandNumberImage, w.view->m_pInfoHandLabel}) {
    const tabletest::Box b = o != nullptr && o->IsShown() != 0 ? tabletest::BoxOf(o) : tabletest::Box{};
    boxes.push_back({b.left - board->GetLeft(), b.top - board->GetTop(), b.right - board->GetLeft(), b.bottom - board->GetTop()});
  }
  return boxes;
}

std::string Text(const std::vector<tabletest::Box>& boxes) {
  std::string text;
  for (const tabletest::Box& b : boxes) {
    text += "(" + std::to_string(int(b.left)) + "," + std::to_string(int(b.top)) + ")-(" + std::to_string(int(b.right)) +
            "," + std::to_string(int(b.bottom)) + ") ";
  }
  return text;
}

using PlaceAfterResize = WholeWindowTest;

TEST_F(PlaceAfterResize, TheGameInformationBoardLiesAsAtItsSizeFromTheStart) {
  for (const Size& from : kSizes) {
    for (const Size& to : kSizes) {
      if (from.w == to.w && from.h == to.h) continue;
      WholeWindow resized(from.w, from.h);
      PlayAHand(resized);
      Resize(resized, to);
      // The side panel keeps the player's fold across a resize: the window made at the size has it too.
      WholeWindow fresh(to.w, to.h);
      if (fresh.PanelOpen() != resized.PanelOpen()) fresh.TogglePanel();
      PlayAHand(fresh);
      const std::vector<tabletest::Box> expected = InfoBoard(fresh);
      ASSERT_FALSE(expected.empty()) << Name(to) << ": the board does not show";
      EXPECT_EQ(Text(InfoBoard(resized)), Text(expected)) << Name(from) << " resized to " << Name(to);
    }
  }
}

}  // namespace
}  // namespace windowwalk
