// The lottery box on a headless engine's manual clock: the ring speeds up,
// slows down and stops on the prize's cell only at 300 ms a step; a result
// while the box is hidden shows at once; the phone number needs exactly
// eleven digits before anything is sent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/CDuoActivities.h"
#include "activities/LotteryBox.h"
#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "panels/safebox/CDigitEdits.h"
#include "tests/activities/LotteryBoxTestData.h"
#include "tests/activities/StandInActivityHost.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace activities {
namespace {

using controls_test::StripImage;

// A change of a user's silver as the server tells it: the user, the chair,
// the kind (4: a reward taken into the game), the amount, the silver now;
// `words` of them.
Record SilverChange(uint32_t user, int32_t kind, size_t words = 5) {
  Record record(4 * words, 0);
  const int32_t all[] = {int32_t(user), 0, kind, 5000, 105000};
  for (size_t i = 0; i < words; ++i) Put(record, 4 * i, all[i]);
  return record;
}

class LotteryBoxTest : public controls_test::ControlsFixture {
 protected:
  LotteryBoxTest() {
    for (const FlatPicture& p : kLotteryBoxPictures) AddFlat(p.name, p.width, p.height, p.colour, p.frames);
    for (const char* name : PRIZE_NAMES) {
      auto image = std::make_unique<StripImage>(100, 60, std::vector<uint32_t>{0xFF303030, 0xFFFFE000});
      AddImage(name, *image);
      skins.push_back(std::move(image));
    }
    host.creator = owner;
    host.area = {0, 0, 800, 560};
    activities.CreateActivityWidgets();
  }
  void AddFlat(const char* name, int w, int h, uint32_t colour, int frames) {
    auto image = std::make_unique<StripImage>(w, h, std::vector<uint32_t>(size_t(frames), colour));
    AddImage(name, *image);
    skins.push_back(std::move(image));
  }
  void OpenWithCounters(int32_t played, int32_t used) {
    activities.OnLotteryInfo(Counters(10, 5, played, used, 0));
    Tick();
  }
  void Send(uint32_t id, uintptr_t p1 = 0) {
    EngineEvent ev{Box()->GetId(), id, p1, 0};
    Box()->HandleEvent(&ev);
  }
  std::vector<uint32_t> SentIds() const {
    std::vector<uint32_t> ids;
    for (const auto& m : host.messages) ids.push_back(m.first);
    return ids;
  }
  // Runs the clock until the ring stops (or a long time has passed).
  void RunUntilStopped() {
    for (int i = 0; i < 2000 && Box()->IsTurning(); ++i) Tick(10);
  }

  std::vector<std::unique_ptr<StripImage>> skins;
  StandInActivityHost host;
  CDuoActivities activities{host};
  // Null until the box first opens.
  LotteryBox* Box() const { return activities.GetLotteryBox(); }
};

TEST_F(LotteryBoxTest, TheRingSpeedsUpThenStopsOnThePrizeCellAtItsSlowestStep) {
  EXPECT_EQ(Box(), nullptr);
  OpenWithCounters(12, 1);
  ASSERT_NE(Box(), nullptr);
  ASSERT_TRUE(Box()->IsShown());
  EXPECT_EQ(Box()->GetStartButton()->IsInputEnabled(), true);
  Send(CMD_LOTTERY_START);
  EXPECT_EQ(SentIds(), std::vector<uint32_t>{GAME_MSG_LOTTERY_DRAW});
  EXPECT_FALSE(Box()->GetStartButton()->IsInputEnabled());
  EXPECT_EQ(Box()->GetStepInterval(), 160u);
  // Each step of the first laps is 20 ms shorter, down to 40 ms.
  const uint32_t expected[] = {140, 120, 100, 80, 60, 40, 40};
  for (uint32_t interval : expected) {
    Send(CMD_LOTTERY_STEP);
    EXPECT_EQ(Box()->GetStepInterval(), interval);
  }
  activities.OnLotteryResult(Result(host.userId, 1, 5000));
  const int target = Box()->GetTargetCell();
  EXPECT_TRUE(target == 3 || target == 9) << target;
  EXPECT_TRUE(Box()->IsTurning());
  RunUntilStopped();
  EXPECT_FALSE(Box()->IsTurning());
  EXPECT_EQ(Box()->GetCurrentCell(), target);
  EXPECT_GE(Box()->GetStepInterval(), 300u);
  EXPECT_EQ(Box()->GetCell(target)->GetFrame(), 1);
  EXPECT_TRUE(Box()->GetSilverTitle()->IsShown());
  EXPECT_FALSE(Box()->GetPhonePanel()->IsShown());
  EXPECT_EQ(host.chatLines, std::vector<std::string>{" 恭喜你获得5000两银子!\n"});
  // Lit frame of the prize's cell on screen.
  Tick();
  const CEngineImage* cell = Box()->GetCell(target);
  EXPECT_TRUE(Near(Shown(int(cell->GetX()), int(cell->GetY())), 0xFFFFE000));
}

// The server pays the prize with its result; the player learns of it (the
// user list's silver, the chat's line) when the ring stops on it. Changes of
// another user or of another kind go on at once, and a box closed while its
// ring turns hands on what it held.
TEST_F(LotteryBoxTest, ThePrizesSilverIsToldWhenTheRingStops) {
  const Record paid = SilverChange(host.userId, 4);
  EXPECT_FALSE(activities.HoldsSilverChange(paid));  // no draw turning
  OpenWithCounters(12, 1);
  Send(CMD_LOTTERY_START);
  activities.OnLotteryResult(Result(host.userId, 1, 5000));
  EXPECT_TRUE(activities.HoldsSilverChange(paid));
  EXPECT_FALSE(activities.HoldsSilverChange(SilverChange(host.userId + 1, 4)));
  EXPECT_FALSE(activities.HoldsSilverChange(SilverChange(host.userId, 1)));
  EXPECT_FALSE(activities.HoldsSilverChange(SilverChange(host.userId, 4, 3)));
  EXPECT_TRUE(host.silverChanges.empty());
  EXPECT_TRUE(host.chatLines.empty());
  RunUntilStopped();
  EXPECT_EQ(host.chatLines, std::vector<std::string>{" 恭喜你获得5000两银子!\n"});
  EXPECT_EQ(host.silverChanges, std::vector<Record>{paid});
  EXPECT_FALSE(activities.HoldsSilverChange(paid));

  Send(CMD_LOTTERY_START);
  EXPECT_TRUE(activities.HoldsSilverChange(paid));
  activities.HideLotteryBox();
  EXPECT_EQ(host.silverChanges.size(), 2u);
}

TEST_F(LotteryBoxTest, WithoutAResultTheRingKeepsTurningAtItsSlowestStep) {
  OpenWithCounters(12, 1);
  Send(CMD_LOTTERY_START);
  for (int i = 0; i < 100; ++i) Send(CMD_LOTTERY_STEP);
  EXPECT_TRUE(Box()->IsTurning());
  EXPECT_EQ(Box()->GetStepInterval(), 300u);
}

TEST_F(LotteryBoxTest, AResultWhileHiddenOpensTheBoxWithThePrizeShownAtOnce) {
  ASSERT_EQ(Box(), nullptr);
  activities.OnLotteryResult(Result(host.userId, 1, 188));
  EXPECT_TRUE(Box()->IsShown());
  EXPECT_FALSE(Box()->IsTurning());
  const int target = Box()->GetTargetCell();
  EXPECT_TRUE(target == 0 || target == 6) << target;
  EXPECT_EQ(Box()->GetCell(target)->GetFrame(), 1);
  EXPECT_TRUE(Box()->GetSilverTitle()->IsShown());
  // Another user's result changes nothing.
  activities.HideLotteryBox();
  activities.OnLotteryResult(Result(host.userId + 1, 1, 188));
  EXPECT_FALSE(Box()->IsShown());
}

TEST_F(LotteryBoxTest, APhonePrizeAsksForElevenDigitsBeforeSending) {
  activities.OnLotteryResult(Result(host.userId, 2, 50));
  EXPECT_EQ(Box()->GetTargetCell(), 0);  // no cell shows phone credit
  ASSERT_TRUE(Box()->GetPhonePanel()->IsShown());
  EXPECT_FALSE(Box()->GetSilverTitle()->IsShown());
  CImageButton* ok = Box()->GetPhoneOk();
  EXPECT_FALSE(ok->IsInputEnabled());
  Box()->GetPhoneInput()->GetEdit()->TakeFocus();
  const std::string digits = "13912345678";
  for (size_t i = 0; i < 10; ++i) {
    input->OnKeyDown(uint32_t(digits[i]), 1, 0);
    input->OnChar(static_cast<unsigned char>(digits[i]), 1, 0);
    input->OnKeyUp(uint32_t(digits[i]), 1, 0);
    Tick();
  }
  EXPECT_FALSE(ok->IsInputEnabled());
  Send(CMD_LOTTERY_PHONE_OK);
  EXPECT_TRUE(host.messages.empty());
  input->OnKeyDown('8', 1, 0);
  input->OnChar('8', 1, 0);
  input->OnKeyUp('8', 1, 0);
  Tick();
  EXPECT_TRUE(ok->IsInputEnabled());
  Send(CMD_LOTTERY_PHONE_OK);
  ASSERT_EQ(SentIds(), std::vector<uint32_t>{GAME_MSG_LOTTERY_PHONE});
  const std::vector<uint8_t> expected = {'1', '3', '9', '1', '2', '3', '4', '5', '6', '7', '8', 0};
  EXPECT_EQ(host.messages[0].second, expected);
  EXPECT_FALSE(Box()->IsShown());
}

TEST_F(LotteryBoxTest, AClosedLotteryHidesTheTurningBoxAndTheEntry) {
  OpenWithCounters(12, 1);
  EXPECT_TRUE(activities.GetLotteryEntry()->IsShown());
  EXPECT_TRUE(activities.GetLotteryAnimation()->IsShown());
  Send(CMD_LOTTERY_START);
  Record closed(16, 0);
  Put(closed, 12, -1);
  activities.OnLotteryAvailability(closed);
  EXPECT_FALSE(Box()->IsShown());
  EXPECT_FALSE(Box()->IsTurning());
  EXPECT_FALSE(activities.GetLotteryEntry()->IsShown());
}

TEST_F(LotteryBoxTest, TooFewRoundsShowTheEntryWithoutItsAnimationAndKeepStartOff) {
  OpenWithCounters(3, 0);
  EXPECT_TRUE(activities.GetLotteryEntry()->IsShown());
  EXPECT_FALSE(activities.GetLotteryAnimation()->IsShown());
  EXPECT_FALSE(Box()->GetStartButton()->IsInputEnabled());
  // The entry sits on the area's left edge, 40 below its top; the box 40 below its centre.
  EXPECT_EQ(activities.GetLotteryEntry()->GetLeft(), 0);
  EXPECT_EQ(activities.GetLotteryEntry()->GetY(), 40);
  EXPECT_EQ(Box()->GetX(), 400);
  EXPECT_EQ(Box()->GetY(), 320);
}

// The box is made when it first opens, where the area it is opened in puts
// it, and laid out on it; it moves with later layouts.
TEST_F(LotteryBoxTest, TheBoxIsMadeWhenItFirstOpensInTheAreaOfThatTime) {
  host.area = {100, 0, 1100, 700};
  activities.LayoutActivityWidgets();
  EXPECT_EQ(Box(), nullptr);
  activities.HideLotteryBox();
  EXPECT_EQ(Box(), nullptr);
  OpenWithCounters(12, 1);
  ASSERT_NE(Box(), nullptr);
  EXPECT_TRUE(Box()->IsShown());
  EXPECT_EQ(Box()->GetX(), 600);
  EXPECT_EQ(Box()->GetY(), 390);
  EXPECT_TRUE(Box()->GetStartButton()->IsShown());
  host.area = {0, 0, 800, 560};
  activities.LayoutActivityWidgets();
  EXPECT_EQ(Box()->GetX(), 400);
  EXPECT_EQ(Box()->GetY(), 320);
}

// The box's buttons are drawn over its canvas: the middle of each reaches it, and a click on the
// close box closes the box.
TEST_F(LotteryBoxTest, TheMiddleOfEachButtonReachesItAndTheCloseBoxCloses) {
  OpenWithCounters(12, 1);
  ASSERT_NE(Box(), nullptr);
  for (CImageButton* button : {Box()->GetStartButton(), Box()->GetCloseButton()}) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->IsShown());
    const CEngineObject* hit = objects->HitTest(int32_t(button->GetX()), int32_t(button->GetY()));
    EXPECT_TRUE(hit == button || (hit != nullptr && hit->GetParent() == button)) << button->GetX() << "," << button->GetY();
  }
  Send(CMD_LOTTERY_CLOSE);
  EXPECT_FALSE(Box()->IsShown());
}

}  // namespace
}  // namespace activities
