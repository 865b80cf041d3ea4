// The parts only a hand shows (the win hint and the doubling boards, the ready-hand board, the
// winning-tile panel, the claim animations) are made after the first frame, on the view's
// deferred event, or earlier by whatever shows one first. A table whose parts were made with the
// view, as before, and one left to make them so go through the same random steps: shows, hides,
// layouts at other sizes, ticks that deliver the deferred event. After every step each part made is
// as in the first table (place, size, depth, shown, alpha, picture, input and bindings), a part not
// yet made is one the first table has hidden, and the drawn frames are the same at the end.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/EngineEvent.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "table/duo/CDuoTableView.h"
#include "tests/table/DefaultSkinTable.h"
#include "tests/table/HandPhases.h"
#include "tests/table_window/TableRecords.h"

namespace tabletest {
namespace {

using table::CDuoTableView;

// The view as it was made before: its hand's parts with its claim buttons.
struct EagerView : CDuoTableView {
  using CDuoTableView::CDuoTableView;
  void CreateActionButtons() override {
    CDuoTableView::CreateActionButtons();
    MakeHandParts();
  }
};

using EagerTable = DefaultSkinTableOf<EagerView>;
using LazyTable = DefaultSkinTableOf<>;

// Every part, by name, as the view holds it now.
std::vector<std::pair<std::string, CEngineObject*>> HandParts(const CDuoTableView& v) {
  std::vector<std::pair<std::string, CEngineObject*>> parts = {
      {"win hint", v.m_pWinHint},
      {"win hint fans", v.m_pWinHintFans},
      {"win hint silver", v.m_pWinHintSilver},
      {"win hint double button", v.m_pWinHintDoubleButton},
      {"win hint win button", v.m_pWinHintWinButton},
      {"opponent board", v.m_pOpponentBoard},
      {"opponent board text", v.m_pOpponentBoardText},
      {"double count board", v.m_pDoubleCountBoard},
      {"double count label", v.m_pDoubleCountLabel},
      {"double count digits", v.m_pDoubleCountDigits},
      {"ready-hand board", v.m_pTingBoard},
      {"ready-hand close", v.m_pBtnTingClose},
      {"ready-hand left cap", v.m_pTingCapLeft},
      {"ready-hand right cap", v.m_pTingCapRight},
      {"ready-hand pointer", v.m_pTingPointer},
      {"winning tiles fold", v.m_pBtnWinTilesHide},
      {"winning tiles unfold", v.m_pBtnWinTilesShow},
      {"winning tiles top", v.m_pWinTilesTop},
      {"winning tiles bottom", v.m_pWinTilesBottom},
      {"claim backdrop", v.m_pAnimBackdrop},
      {"claim ready hand", v.m_pAnimTing},
      {"claim chow", v.m_pAnimChow},
      {"claim kong", v.m_pAnimKong},
      {"claim pung", v.m_pAnimPung},
  };
  for (size_t i = 0; i < v.m_apTingCells.size(); ++i) parts.emplace_back("ready-hand cell " + std::to_string(i), v.m_apTingCells[i]);
  for (size_t i = 0; i < v.m_apWinTileCells.size(); ++i) parts.emplace_back("winning tile cell " + std::to_string(i), v.m_apWinTileCells[i]);
  return parts;
}

// What a player sees of a part and what it answers, as one comparable text.
std::string Describe(CEngineObject* o, uint32_t viewId) {
  // A hidden part's depth is that of its making (an object's id) until it shows.
  const std::string z = o->IsShown() != 0 ? std::to_string(o->GetZ()) : "";
  std::string text = std::to_string(o->IsShown()) + " at " + std::to_string(o->GetX()) + "," + std::to_string(o->GetY()) +
                     " z " + z + " size " + std::to_string(o->GetWidth()) + "x" +
                     std::to_string(o->GetHeight()) + " alpha " + std::to_string(o->GetAlpha()) + " order " +
                     std::to_string(o->GetDrawOrder()) + " input " + std::to_string(o->IsInputEnabled());
  if (const auto* image = dynamic_cast<const CEngineImage*>(o)) {
    text += " frame " + std::to_string(image->GetFrame()) + "/" + std::to_string(image->GetFrameCount());
  }
  if (auto* sprite = dynamic_cast<CEngineSprite*>(o)) {
    const uint32_t* pixels = sprite->GetPixels();
    uint64_t sum = 0;
    const size_t count = size_t(sprite->GetCanvasWidth()) * size_t(sprite->GetCanvasHeight());
    for (size_t i = 0; pixels != nullptr && i < count; ++i) sum = sum * 1000003u + pixels[i];
    text += " canvas " + std::to_string(count) + " " + std::to_string(sum);
  }
  for (uint32_t source = EVENT_MOUSE_ENTER; source <= EVENT_MOUSE_LEAVE_WINDOW; ++source) {
    int32_t pos = 0;
    while (const EngineEvent* target = o->FindNextBinding(source, &pos)) {
      text += " on " + std::to_string(source) + (target->targetId == viewId ? " view " : " other ") +
              std::to_string(target->eventId) + "," + std::to_string(target->param1);
    }
  }
  return text;
}

// The own chair's ready hand of one discard choice, as the hand phases store it.
std::vector<uint8_t> ReadyHandOption() {
  PayloadBuilder option(CDuoTableView::ACTION_OPTION_BYTES);
  option.Word(0, 1).Word(4, 4).Word(8, 7).Word(48, 2).Word(88, 120).Word(128, 100);
  return option.Bytes();
}

// The own chair's declared ready hand with `count` winning tiles.
std::vector<uint8_t> Declared(int count) {
  PayloadBuilder record(CDuoTableView::ACTION_OPTION_BYTES);
  record.Word(0, W(tablewindow::kOwnChair)).Word(4, W(count));
  for (int i = 0; i < count; ++i) {
    record.Word(8 + 4 * size_t(i), W(i % 9 + 1)).Word(48 + 4 * size_t(i), 2).Word(88 + 4 * size_t(i), W(8 + 4 * i));
  }
  return record.Word(128, 10).Bytes();
}

// One step on a table; `r` is the step's own draw, the same for both tables.
template <class Table>
void Step(Table& t, int step, uint32_t r) {
  CDuoTableView& v = *t.view;
  switch (step) {
    case 0: TickFor(t, 100 * int(1 + r % 3)); break;
    case 1: {
      static constexpr EngineRect kAreas[] = {{0, 0, 1130, 740}, {0, 26, 1024, 600}, {3, 26, 796, 560}};
      v.SetAreaRect(&kAreas[r % 3]);
      break;
    }
    case 2:
      v.ShowWinHint(1);
      v.SetWinHintValues(int32_t(r % 200), int32_t(r % 5000));
      break;
    case 3: v.ShowWinHint(0); break;
    case 4: v.ShowOpponentCanWin(int32_t(r % 9000)); break;
    case 5: v.HideOpponentCanWin(); break;
    case 6: v.ShowDoubleCount(int(r % 2), int32_t(r % 4)); break;
    case 7:
      v.StoreActionOptions(tablewindow::kOwnChair, 1, ReadyHandOption().data());
      v.SetClockDirection(CDuoTableView::CLOCK_OWN_SEAT);
      v.EnterTingSelection();
      break;
    case 8: v.HideTingHints(1); break;
    case 9: v.OnTingDeclared(Declared(int(1 + r % 8))); break;
    case 10: v.FoldWinningTilePanel(); break;
    case 11: v.ShowWinningTiles(0, -1); break;
    case 12: v.PlayChowAnimation(); break;
    case 13: v.PlayPungAnimation(); break;
    case 14: v.PlayKongAnimation(); break;
    case 15: v.PlayTingAnimation(); break;
    default: break;
  }
}
constexpr int kSteps = 16;
// The steps that show a part: each opens one walk, after a layout or none, so that each is once the
// first to ask for the parts; two more walks begin with the deferred event.
constexpr int kFirstShows[] = {2, 4, 6, 7, 9, 10, 12, 13, 14, 15, 0, 0};

template <class Table>
std::vector<uint32_t> Drawn(Table& t) {
  t.engine.objects->RedrawAll();
  const std::span<const uint32_t> shown = t.engine.paint->GetPresentBuffer();
  return {shown.begin(), shown.end()};
}

TEST(HandParts, MadeWhenFirstShownOrAfterTheFirstFrameTheyAreAsMadeWithTheView) {
  const Screen screen{1366, 768, {0, 26, 1130, 766}, true};
  // Walks where a show made the parts, and where the deferred event did.
  int madeByShow = 0, madeByEvent = 0;
  for (uint32_t seed = 0; seed < std::size(kFirstShows); ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    EagerTable eager(screen);
    LazyTable lazy(screen);
    ASSERT_TRUE(eager.loaded && lazy.loaded);
    ASSERT_NE(eager.view->m_pWinHint, nullptr);
    // Nothing of a hand is made before the first frame.
    for (const auto& [name, part] : HandParts(*lazy.view)) EXPECT_EQ(part, nullptr) << name;
    std::mt19937 random(seed);
    const bool laidOutFirst = random() % 2 == 0;
    for (int n = 0; n < 12; ++n) {
      int step = int(random() % kSteps);
      if (n == 0 && laidOutFirst) step = 1;
      if (n == int(laidOutFirst)) step = kFirstShows[seed];
      const uint32_t r = random();
      const bool made = lazy.view->m_pWinHint != nullptr;
      Step(eager, step, r);
      Step(lazy, step, r);
      if (!made && lazy.view->m_pWinHint != nullptr) ++(step == 0 ? madeByEvent : madeByShow);
      const auto want = HandParts(*eager.view), got = HandParts(*lazy.view);
      for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(n) + " (" + std::to_string(step) + "): " + want[i].first);
        if (got[i].second == nullptr) {
          EXPECT_EQ(want[i].second->IsShown(), 0);
          continue;
        }
        EXPECT_EQ(Describe(got[i].second, lazy.view->GetId()), Describe(want[i].second, eager.view->GetId()));
      }
      // Drawn whole every fourth step (a whole frame costs as much as the rest of a step).
      if (n % 4 == 3) {
        EXPECT_TRUE(Drawn(eager) == Drawn(lazy)) << "step " << n << " (" << step << ")";
      }
    }
    TickFor(eager, 100);
    TickFor(lazy, 100);
    for (const auto& [name, part] : HandParts(*lazy.view)) EXPECT_NE(part, nullptr) << name;
    EXPECT_TRUE(Drawn(eager) == Drawn(lazy));
  }
  EXPECT_GT(madeByShow, 0);
  EXPECT_GT(madeByEvent, 0);
}

}  // namespace
}  // namespace tabletest
