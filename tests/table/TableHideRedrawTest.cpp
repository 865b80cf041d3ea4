// Hiding a widget of the table redraws its place: the engine's Hide alone
// leaves the widget's pixels on the screen until something else paints
// there, so each operation that hides a widget which can be on the screen
// must also mark its rectangle for the next paint. A claim word of one
// picture hides after its pass like any other.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/core/EngineEvent.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "table/sprites/CMahjongDigits.h"
#include "tests/table/SkinnedTable.h"

namespace tabletest {
namespace {

constexpr std::initializer_list<SkinSize> kWidgetSkin = {
    {"clock_hand_big", 40, 40, 1},   {"clock_hand_Start", 44, 40, 1}, {"digit_Clock_big", 20, 30, 10},
    {"不足100番不可听牌", 120, 40, 2}, {"btn_胡牌番数1", 30, 60, 4},   {"btn_胡牌番数2", 30, 60, 4},
    {"胡牌番数底_01", 150, 20, 1},   {"胡牌番数底_03", 150, 20, 1},   {"听提示底", 300, 60, 1},
    {"bit_volumebk", 100, 140, 1},   {"btn_Volume", 30, 30, 4},       {"bit_获奖红条", 160, 30, 1},
};

// Whether one of the dirty rectangles holds the whole of r.
bool Covered(const std::vector<EngineRect>& dirty, const EngineRect& r) {
  for (const EngineRect& d : dirty) {
    if (d.left <= r.left && d.top <= r.top && d.right >= r.right && d.bottom >= r.bottom) return true;
  }
  return false;
}

TEST(HideRedraw, EachWidgetHiddenByItsOperationLeavesItsPlaceToBeRepainted) {
  using table::CDuoTableView;
  struct Case {
    const char* what;
    std::function<CEngineObject*(CDuoTableView&)> widget;
    std::function<void(CDuoTableView&)> hide;
  };
  auto send = [](CDuoTableView& v, uint32_t id) {
    EngineEvent ev{v.GetId(), id, 0, 0};
    v.HandleEvent(&ev);
  };
  const Case cases[] = {
      {"the clock hand", [](CDuoTableView& v) { return v.m_pClockHand; }, [](CDuoTableView& v) { v.HideClock(); }},
      {"the clock's digits", [](CDuoTableView& v) { return v.m_pClockDigits; },
       [](CDuoTableView& v) { v.HideClock(); }},
      {"the start phase's clock hand, by the clock's end", [](CDuoTableView& v) { return v.m_pClockHandStart; },
       [](CDuoTableView& v) { v.HideClock(); }},
      {"the start phase's clock hand, by the turn clock", [](CDuoTableView& v) { return v.m_pClockHandStart; },
       [](CDuoTableView& v) { v.ShowClock(); }},
      {"the fan warning", [](CDuoTableView& v) { return v.m_pFanWarning; },
       [](CDuoTableView& v) { v.ShowTingFanWarning(0); }},
      {"the unfold button of the winning tiles", [](CDuoTableView& v) { return v.m_pBtnWinTilesShow; },
       [&](CDuoTableView& v) { send(v, CDuoTableView::EVENT_WIN_TILES_UNFOLD); }},
      {"the fold button of the winning tiles", [](CDuoTableView& v) { return v.m_pBtnWinTilesHide; },
       [](CDuoTableView& v) { v.FoldWinningTilePanel(); }},
      {"the top of the winning-tile panel", [](CDuoTableView& v) { return v.m_pWinTilesTop; },
       [](CDuoTableView& v) { v.FoldWinningTilePanel(); }},
      {"the ready-hand board at a new round", [](CDuoTableView& v) { return v.m_pTingBoard; },
       [](CDuoTableView& v) { v.ResetForNewRound(); }},
      // The own chair (0) opened the chest: word 3 the chair, the prize in word 6.
      {"the prize bar when the chest opens", [](CDuoTableView& v) { return v.m_pPrizeBar; },
       [](CDuoTableView& v) { v.OnChestOpened(PayloadBuilder(28).Word(12, 0).Word(24, 500).Bytes()); }},
      {"the volume panel", [](CDuoTableView& v) { return v.m_pVolumePanel; },
       [](CDuoTableView& v) {
         v.m_pBtnVolume->SetLatched(true);
         v.ToggleVolumePanel();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SkinnedTable t(1024, 768, kWidgetSkin);
    CDuoTableView& v = *t.view;
    CEngineObject* widget = c.widget(v);
    ASSERT_NE(widget, nullptr);
    widget->SetPosition(400, 300);
    widget->Show();
    widget->Invalidate();
    t.engine.Tick(50);
    t.engine.Tick(50);
    ASSERT_TRUE(t.engine.objects->GetDirtyRects().empty());
    const EngineRect place{int32_t(widget->GetLeft()), int32_t(widget->GetTop()), int32_t(widget->GetRight()),
                           int32_t(widget->GetBottom())};
    ASSERT_GT(place.right, place.left);
    c.hide(v);
    EXPECT_EQ(widget->IsShown(), 0);
    EXPECT_TRUE(Covered(t.engine.objects->GetDirtyRects(), place));
  }
}

// A skin whose claim word is one picture: its one pass takes no time, so the word hides at the next
// task runs.
TEST(HideRedraw, AOneFrameClaimWordHidesAfterItsPass) {
  SkinnedTable t(1024, 768, {{"动画_碰", 120, 60, 1}});
  CEngineImage* word = t.view->m_pAnimPung;
  ASSERT_NE(word, nullptr);
  t.view->PlayPungAnimation();
  EXPECT_NE(word->IsShown(), 0);
  t.engine.Tick(50);
  t.engine.Tick(50);
  t.engine.Tick(50);
  EXPECT_EQ(word->IsShown(), 0);
}

}  // namespace
}  // namespace tabletest
