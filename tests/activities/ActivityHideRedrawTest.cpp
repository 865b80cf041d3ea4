// Hiding an activity widget that is on the screen redraws its place: the
// engine's Hide alone leaves the widget's pixels there until something else
// paints the area, so each operation that takes down a widget which can be
// showing must also mark its rectangle for the next paint.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "activities/CDuoActivities.h"
#include "activities/CTicketContactForm.h"
#include "activities/CTicketDealingPanel.h"
#include "activities/ExchangeResultPanels.h"
#include "activities/LotteryBox.h"
#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "panels/safebox/CDigitEdits.h"
#include "platform/LittleEndian.h"
#include "tests/activities/LotteryBoxTestData.h"
#include "tests/activities/StandInActivityHost.h"
#include "tests/panels/SafeBoxFixture.h"

namespace activities {
namespace {

// A prize list of one prize costing 10 tickets, 5 in stock.
Record OnePrize() {
  Record block(PrizeList::BLOCK_BYTES, 0);
  platform::WriteLe32(block.data(), 1);
  platform::WriteLe32(block.data() + 4 + 4, 10);
  platform::WriteLe32(block.data() + 4 + 8, 5);
  return block;
}

class HideRedraw;

struct Case {
  const char* name;
  // Brings the widget on the screen and answers it.
  CEngineObject* (*show)(HideRedraw&);
  // The operation that takes it down.
  void (*hide)(HideRedraw&);
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HideRedraw : public panels_test::SafeBoxFixture, public ::testing::WithParamInterface<Case> {
 public:
  HideRedraw() {
    // The lottery box 532 x 401 centred 40 below the area's centre (400, 320).
    for (const FlatPicture& p : kLotteryBoxPictures) AddFlat(p.name, p.width, p.height, p.colour, p.frames);
    for (const char* name : PRIZE_NAMES) AddFlat(name, 100, 60, 0xFF303030, 2);
    // The prize panel 400 x 300 centred on the 800 x 600 screen, the form 300 x 200.
    AddFlat("Act_DealFrameBK", 400, 300, 0xFFE0E0C0, 1);
    AddFlat("btnDeal", 60, 20, 0xFF30C060, 4);
    AddFlat("bitPrizePic0", 100, 80, 0xFF804000, 1);
    AddFlat("bit_FormContactBK", 300, 200, 0xFFC0C0C0, 1);
    AddFlat("Act_btnCommit", 80, 30, 0xFF408040, 4);
    AddFlat("Act_FrmSucc", 350, 250, 0xFF40C040, 1);
    host.creator = owner;
    host.area = {0, 0, 800, 560};
    activities.CreateActivityWidgets();
  }

  void SendToBox(uint32_t id) {
    EngineEvent ev{activities.GetLotteryBox()->GetId(), id, 0, 0};
    activities.GetLotteryBox()->HandleEvent(&ev);
  }
  // The contact form for the one prize, dragged to the screen's top-left corner, off the panel's place.
  CEngineObject* OpenDraggedForm() {
    activities.OnPrizeList(OnePrize());
    activities.SetTicketCount(100);
    activities.OpenTicketExchange();
    CTicketDealingPanel* panel = activities.GetTicketPanel();
    panel->OnDealClicked(0);
    CTicketContactForm* form = panel->GetContactForm();
    if (form == nullptr) return nullptr;
    form->SetPosition(150, 100);
    form->Invalidate();
    return form;
  }

  // The prize panel opened for the one prize, the exchange answered with success.
  CEngineObject* ShowSuccess() {
    activities.OnPrizeList(OnePrize());
    activities.SetTicketCount(100);
    activities.OpenTicketExchange();
    activities.OnTicketExchangeReply(0);
    return activities.GetTicketPanel()->GetSuccessPanel();
  }

  StandInActivityHost host;
  CDuoActivities activities{host};
};

// Whether one of the dirty rectangles holds the whole of r.
bool Covered(const std::vector<EngineRect>& dirty, const EngineRect& r) {
  for (const EngineRect& d : dirty) {
    if (d.left <= r.left && d.top <= r.top && d.right >= r.right && d.bottom >= r.bottom) return true;
  }
  return false;
}

TEST_P(HideRedraw, TheWidgetHiddenByItsOperationLeavesItsPlaceToBeRepainted) {
  const Case& c = GetParam();
  CEngineObject* widget = c.show(*this);
  ASSERT_NE(widget, nullptr);
  ASSERT_NE(widget->IsShown(), 0);
  Tick();
  Tick();
  const EngineRect place{int32_t(widget->GetLeft()), int32_t(widget->GetTop()), int32_t(widget->GetRight()),
                         int32_t(widget->GetBottom())};
  ASSERT_GT(place.right, place.left);
  ASSERT_FALSE(Covered(objects->GetDirtyRects(), place));
  c.hide(*this);
  EXPECT_EQ(widget->IsShown(), 0);
  EXPECT_TRUE(Covered(objects->GetDirtyRects(), place));
}

const Case kCases[] = {
    // A silver prize's title shows above the box until the next draw starts.
    {"TheSilverTitleAtTheNextDraw",
     [](HideRedraw& t) -> CEngineObject* {
       t.activities.OnLotteryResult(Result(t.host.userId, 1, 188));
       return t.activities.GetLotteryBox()->GetSilverTitle();
     },
     [](HideRedraw& t) { t.SendToBox(CMD_LOTTERY_START); }},
    // A phone-credit prize's panel, and the input on it, until the next draw starts.
    {"ThePhonePanelAtTheNextDraw",
     [](HideRedraw& t) -> CEngineObject* {
       t.activities.OnLotteryResult(Result(t.host.userId, 2, 50));
       return t.activities.GetLotteryBox()->GetPhonePanel();
     },
     [](HideRedraw& t) { t.SendToBox(CMD_LOTTERY_START); }},
    {"ThePhoneInputAtTheNextDraw",
     [](HideRedraw& t) -> CEngineObject* {
       t.activities.OnLotteryResult(Result(t.host.userId, 2, 50));
       return t.activities.GetLotteryBox()->GetPhoneInput();
     },
     [](HideRedraw& t) { t.SendToBox(CMD_LOTTERY_START); }},
    // Three rounds of five: the entry shows without its animation.
    {"TheLotteryEntryHidden",
     [](HideRedraw& t) -> CEngineObject* {
       t.activities.OnLotteryInfo(Counters(10, 5, 3, 0, 0));
       return t.activities.GetLotteryEntry();
     },
     [](HideRedraw& t) { t.activities.ShowLotteryEntry(false); }},
    // The ticket icon opens the panel again while the form is open.
    {"TheDraggedContactFormWhenThePrizePanelReopens", [](HideRedraw& t) { return t.OpenDraggedForm(); },
     [](HideRedraw& t) { t.activities.OpenTicketExchange(); }},
    {"TheExchangeResultPanelClosed", [](HideRedraw& t) { return t.ShowSuccess(); },
     [](HideRedraw& t) {
       CEngineObject* panel = t.activities.GetTicketPanel()->GetSuccessPanel();
       EngineEvent close{panel->GetId(), EVENT_TICKET_CLOSE, 0, 0};
       panel->HandleEvent(&close);
     }},
};

INSTANTIATE_TEST_SUITE_P(ActivityWidgets, HideRedraw, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace activities
