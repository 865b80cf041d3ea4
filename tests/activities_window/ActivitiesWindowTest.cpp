// The activities in a real window with the default skin: the lottery ring,
// started by a click on its button, stops on the prize's cell, which shows
// its lit frame; the prize panel turns its page; too few tickets open one
// message box however often a prize is chosen; the contact form refuses a
// ten-digit phone number and sends an eleven-digit one; the big-winner panel
// unfolds under its button and folds again.

#include "tests/activities_window/ActivitiesWindow.h"

#include "activities/CBigWinnerList.h"
#include "activities/CBigWinnerPanel.h"
#include "activities/CPrizeCell.h"
#include "activities/CTicketContactForm.h"
#include "activities/CTicketDealingPanel.h"
#include "activities/LotteryBox.h"
#include "engine/controls/CImageButton.h"
#include "engine/core/ImageRecord.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/LittleEndian.h"
#include "panels/safebox/CInputBox.h"
#include "localgame/ActivityServerModel.h"

// SDL's video start-up keeps a block of the D-Bus library and fontconfig a
// few from parsing its configuration, for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }

namespace activities_window {
namespace {

using localgame::ActivityServerModel;
using localgame::PrizeEntry;

// A frame's pixel of a skin image as the screen shows an opaque one.
RGB SkinPixel(CEngineActor& actor, const char* name, int x, int y, int frame) {
  ImagePlacement placement{};
  if (actor.GetImage(&placement, name, frame) == nullptr || placement.image == nullptr ||
      !placement.image->WantPixels()) {
    return {-1, -1, -1};
  }
  const uint8_t* p = placement.image->pixels + placement.image->PixelOffset(x, y, frame);
  return {p[2], p[1], p[0]};
}

std::vector<PrizeEntry> Prizes(size_t count) {
  std::vector<PrizeEntry> prizes;
  for (size_t i = 0; i < count; ++i) prizes.push_back({int32_t(10 + i), 5, "奖品 " + std::to_string(i + 1)});
  return prizes;
}

class ActivitiesWindowTest : public ActivitiesWindow {
 protected:
  activities::CTicketDealingPanel* OpenPrizePanel(size_t prizes, int32_t tickets) {
    activities_->OnPrizeList(ActivityServerModel::PrizeList(Prizes(prizes)));
    activities_->SetTicketCount(tickets);
    activities_->OpenTicketExchange();
    PumpFor(300);
    activities::CTicketDealingPanel* panel = activities_->GetTicketPanel();
    EXPECT_TRUE(panel != nullptr && panel->IsShown());
    return panel;
  }
  CEngineObject* MessageBox() const { return root_->FindObjectByName(activities::MESSAGE_BOX_NAME); }
  // The form's commit button: centred, 270 pixels below the form's top edge.
  static void ClickCommit(const activities::CTicketContactForm& form) {
    ClickAt(form.GetX(), form.GetY() - form.GetHeight() / 2 + 270);
  }
};

TEST_F(ActivitiesWindowTest, TheRingStopsOnThePrizesCellAndLightsIt) {
  // Ten draws a day, one per five rounds, twelve rounds played, one draw used.
  activities_->OnLotteryInfo(ActivityServerModel::LotteryCounters({0, 0, 10, 5, 0, 12, 1}));
  activities::LotteryBox* box = activities_->GetLotteryBox();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return box->IsShown() != 0; }));
  // The box's background is drawn whole.
  const std::vector<unsigned char> opened = Shot("lottery-box");
  const CEngineSprite* canvas = box->GetCanvas();
  for (const auto& [x, y] : {std::pair{20, 200}, std::pair{500, 380}, std::pair{266, 20}}) {
    EXPECT_TRUE(Near(At(opened, int(canvas->GetLeft()) + x, int(canvas->GetTop()) + y),
                     SkinPixel(*root_, "抽奖底框", x, y, 0), 6))
        << x << "," << y;
  }
  ClickOn(box->GetStartButton());
  ASSERT_EQ(host_.messages.size(), 1u);
  EXPECT_EQ(host_.messages[0].first, activities::GAME_MSG_LOTTERY_DRAW);
  EXPECT_TRUE(box->IsTurning());
  activities_->OnLotteryResult(ActivityServerModel::LotteryResult(host_.userId, {1, 5000}, {0, 0, 10, 5, 0, 12, 2}));
  ASSERT_TRUE(PumpUntil([&] { return !box->IsTurning(); }, 30));
  const int target = box->GetCurrentCell();
  // 5000 stands on cells 3 and 9: the prize's cell shows frame 1, its twin frame 0.
  ASSERT_TRUE(target == 3 || target == 9) << target;
  const int twin = target == 3 ? 9 : 3;
  const std::vector<unsigned char> shot = Shot("lottery-prize");
  const int points[][2] = {{15, 15}, {95, 15}, {15, 51}, {95, 51}, {30, 30}};
  for (const auto& p : points) {
    SCOPED_TRACE(std::to_string(p[0]) + "," + std::to_string(p[1]));
    const RGB lit = SkinPixel(*root_, "5000两", p[0], p[1], 1), unlit = SkinPixel(*root_, "5000两", p[0], p[1], 0);
    ASSERT_FALSE(Near(lit, unlit, 6)) << "the two frames look alike here";
    for (const auto& [cell, expected] : {std::pair{target, lit}, std::pair{twin, unlit}}) {
      const CEngineImage* image = box->GetCell(cell);
      const int left = int(image->GetX() - image->GetWidth() / 2), top = int(image->GetY() - image->GetHeight() / 2);
      EXPECT_TRUE(Near(At(shot, left + p[0], top + p[1]), expected, 6)) << "cell " << cell;
    }
  }
  EXPECT_TRUE(box->GetSilverTitle()->IsShown());
}

TEST_F(ActivitiesWindowTest, ThePrizePanelTurnsItsPage) {
  activities::CTicketDealingPanel* panel = OpenPrizePanel(10, 100);
  ASSERT_NE(panel, nullptr);
  const auto& cells = panel->GetCells();
  ASSERT_EQ(cells.size(), 10u);
  const std::vector<unsigned char> first = Shot("prize-panel-page-1");
  ClickOn(panel->GetPageButton(1));
  EXPECT_EQ(panel->GetCurrentPage(), 1);
  for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i]->IsShown() != 0, i >= 4 && i < 8) << i;
  const std::vector<unsigned char> second = Shot("prize-panel-page-2");
  // Prize 5's picture stands where prize 1's stood.
  EXPECT_EQ(cells[4]->GetX(), cells[0]->GetX());
  const int left = int(cells[4]->GetX() - 40), top = int(cells[4]->GetY() - 40);
  int changed = 0;
  for (int y = top; y < top + 60; ++y) {
    for (int x = left; x < left + 80; ++x) changed += Near(At(first, x, y), At(second, x, y), 8) ? 0 : 1;
  }
  EXPECT_GT(changed, 20);
}

TEST_F(ActivitiesWindowTest, TooFewTicketsOpenOneMessageBox) {
  // Prize 1 costs 10, prize 3 costs 12; five tickets.
  activities::CTicketDealingPanel* panel = OpenPrizePanel(4, 5);
  ASSERT_NE(panel, nullptr);
  ClickOn(panel->GetCells()[0]->GetDealButton());
  CEngineObject* box = MessageBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsShown());
  const uint32_t id = box->GetId();
  ClickOn(panel->GetCells()[2]->GetDealButton());
  ASSERT_NE(MessageBox(), nullptr);
  EXPECT_EQ(MessageBox()->GetId(), id);
  EXPECT_EQ(panel->GetContactForm(), nullptr);
  EXPECT_TRUE(panel->IsShown());
  Shot("too-few-tickets");
}

TEST_F(ActivitiesWindowTest, TheContactFormRefusesTenDigits) {
  activities::CTicketDealingPanel* panel = OpenPrizePanel(2, 100);
  ASSERT_NE(panel, nullptr);
  ClickOn(panel->GetCells()[1]->GetDealButton());
  activities::CTicketContactForm* form = panel->GetContactForm();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return form->IsShown() != 0; }));
  ClickOn(form->GetPhoneInput());
  Type("1391234567");
  Shot("contact-form-typed");
  ClickCommit(*form);
  ASSERT_NE(MessageBox(), nullptr);
  EXPECT_TRUE(MessageBox()->IsShown());
  EXPECT_TRUE(form->IsShown());
  EXPECT_TRUE(host_.exchanges.empty());
  Shot("contact-form-ten-digits");

  panel->CloseMessageBox();
  ClickOn(form->GetPhoneInput());
  ASSERT_TRUE(XvfbSession::Xdotool({"key", "End"}));
  Type("8");
  ClickCommit(*form);
  ASSERT_EQ(host_.exchanges.size(), 1u);
  EXPECT_EQ(host_.exchanges[0].prizeIndex, 1);
  EXPECT_EQ(host_.exchanges[0].phone, "13912345678");
  EXPECT_FALSE(form->IsShown());
}

TEST_F(ActivitiesWindowTest, TheBigWinnerPanelUnfolds) {
  // The switch, twenty (id, amount) entries from 90000 down, and the own rank 5 with 12345.
  std::vector<uint8_t> ranking(176, 0);
  auto put = [&](size_t word, int32_t value) { platform::WriteLe32(ranking.data() + 4 * word, uint32_t(value)); };
  put(0, 1);
  for (size_t i = 0; i < 20; ++i) put(2 + 2 * i, int32_t(90000 - 4000 * i));
  put(42, 4);
  put(43, 12345);
  activities_->OnBigWinnerRowsDone(ranking);
  activities::CBigWinnerPanel* panel = activities_->GetBigWinnerPanel();
  ASSERT_NE(panel, nullptr);
  CEngineObject* button = panel->GetRankingButton();
  const CEngineObject* frame = panel->GetForeground();
  ASSERT_NE(button, nullptr);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return button->IsShown() != 0; }));
  // Folded: only the button, in the area's top-left corner.
  const std::vector<unsigned char> folded = Shot("big-winner-folded");
  // A pixel of the button's middle row (the button is 22 high).
  const RGB buttonPixel = SkinPixel(*root_, "btn_大赢家排行榜", 6, 11, 0);
  EXPECT_TRUE(Near(At(folded, 6, 11), buttonPixel, 6));
  const RGB frameEdge = SkinPixel(*root_, "大赢家面板前景", 1, 150, 0);
  EXPECT_FALSE(Near(At(folded, 1, 150), frameEdge, 6));

  ClickOn(button);
  ASSERT_TRUE(PumpUntil([&] { return frame->IsShown() != 0; }));
  const std::vector<unsigned char> unfolded = Shot("big-winner-unfolded");
  EXPECT_TRUE(panel->IsUnfolded());
  // The frame at the corner, its edge over the list and the list in its middle.
  const int left = int(frame->GetLeft()), top = int(frame->GetTop());
  EXPECT_EQ(left, 0);
  EXPECT_EQ(top, 0);
  EXPECT_TRUE(Near(At(unfolded, left + 1, top + 150), frameEdge, 6));
  const CEngineObject* list = panel->GetList();
  const int listLeft = int(list->GetLeft()), listTop = int(list->GetTop());
  // A ranking row below the banner (48) and the own row (52), right of its texts.
  EXPECT_TRUE(Near(At(unfolded, listLeft + 180, listTop + 110), SkinPixel(*root_, "活动说明2_03", 180, 10, 0), 8));
  // The own row writes in gold.
  int gold = 0;
  for (int y = listTop + 48; y < listTop + 100; ++y) {
    for (int x = listLeft; x < listLeft + 196; ++x) gold += Near(At(unfolded, x, y), RGB{0xF3, 0xC7, 0x12}, 40);
  }
  EXPECT_GT(gold, 10);
  // The button hangs under the frame, centred 16 below it.
  EXPECT_TRUE(Near(At(unfolded, int(button->GetLeft()) + 6, int(frame->GetBottom()) + 16), buttonPixel, 6));

  ClickOn(button);
  ASSERT_TRUE(PumpUntil([&] { return frame->IsShown() == 0; }));
  const std::vector<unsigned char> again = Shot("big-winner-folded-again");
  EXPECT_FALSE(Near(At(again, 1, 150), frameEdge, 6));
  EXPECT_EQ(int(button->GetLeft()), 0);
  EXPECT_EQ(int(button->GetTop()), 0);
}

}  // namespace
}  // namespace activities_window
