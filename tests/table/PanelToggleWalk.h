#pragma once
// What the layout walks over the table share: the screens they visit, the table area the frame
// gives on each with the side panel open or folded, and each state seen as entered and again with
// the panel toggled in its middle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "shell/frame/GameFrame.h"
#include "tests/table/DefaultSkinTable.h"
#include "tests/table/WalkScreens.h"

namespace tabletest {


// The frame's table area: the window less the title bar (25), the left edge (1), the bottom edge (4)
// and the splitter with its gap (9); with the panel open, narrowed by the panel.
inline EngineRect FrameTableArea(int32_t w, int32_t h, bool panelOpen) {
  const int32_t panel = w >= shell::CGameFrame::LARGE_WORK_AREA_WIDTH
                            ? shell::CGameFrame::SIDE_PANEL_WIDTH_LARGE
                            : std::max(shell::CGameFrame::SIDE_PANEL_WIDTH_NORMAL, 2 * w / 9);
  const int32_t folded = w - 9, beside = folded - panel;
  return {1, 25, panelOpen ? beside : folded, h - 4};
}

// Each screen's table, starting with the panel open and with it folded (its tiles told the fold, as
// a narrow screen's follow it), both chairs' levels known:
// `walk` (the table, its screen, whether the panel is open) runs its phases on it.
template <class Walk>
void ForEachWalkTable(Walk walk) {
  for (const WalkScreen& screen : WalkScreens()) {
    for (const bool startsOpen : {true, false}) {
      DefaultSkinTable t(Screen{screen.w, screen.h, FrameTableArea(screen.w, screen.h, startsOpen), false});
      ASSERT_TRUE(t.loaded) << "the default skin's packages in " << SKIN_DIR;
      t.frame.FoldPanel(!startsOpen);
      const EngineRect area = FrameTableArea(screen.w, screen.h, startsOpen);
      t.view->SetAreaRect(&area);
      t.LevelArrives(0, 3);
      t.LevelArrives(1, 7);
      bool open = startsOpen;
      walk(t, screen, open);
    }
  }
}

// The state a phase brought about, as entered and then with the panel toggled (the fold told, frame and
// view given the other area, as the frame's layout does); `visit` (area, the state's name) checks each. `open`
// follows the toggle.
template <class Visit>
void VisitWithPanelToggle(DefaultSkinTable& t, const WalkScreen& screen, bool& open, const std::string& phase,
                          Visit visit) {
  for (const char* moment : {"", " after the panel's toggle"}) {
    if (*moment != '\0') {
      open = !open;
      t.frame.FoldPanel(!open);
      const EngineRect toggled = FrameTableArea(screen.w, screen.h, open);
      t.frame.SetAreaRect(&toggled);
      t.view->SetAreaRect(&toggled);
    }
    visit(FrameTableArea(screen.w, screen.h, open), std::to_string(screen.w) + "x" + std::to_string(screen.h) +
                                                        " panel " + (open ? "open" : "folded") + ", " + phase + moment);
  }
}

}  // namespace tabletest
