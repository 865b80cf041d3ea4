// The daily sign-in at a headless table: the calendar from the test web
// server, the panel opened from it, a double click on the sign-in button
// (one claim that succeeds, one that fails), and closing.
#include "activities/DailySignIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "activities/CDuoActivities.h"
#include "activities/CSignInCell.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/core/ObjectGeometry.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "shell/app/GameAppServices.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/duo/SoapCommandQueue.h"
#include "tests/activities/PostedEvents.h"
#include "tests/activities/StandInActivityHost.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"
#include "tests/support/WebServer.h"
#include "tests/table/StandInPanels.h"
#include "tests/table/TableFixtures.h"

namespace activities {
namespace {

using Clock = std::chrono::steady_clock;

struct SignInHost : StandInActivityHost {
  int32_t level = 3;
  int32_t experience = 150;
  int32_t gate = 0;
  bool rankingShown = false;
  int rankingClosed = 0;
  std::vector<std::array<int32_t, 3>> levelRequests;
  std::vector<int32_t> nextDays;

  int32_t GetOwnLevel() const override { return level; }
  int32_t GetOwnExperience() const override { return experience; }
  int32_t GetSignInGateWord() const override { return gate; }
  void CloseBoardsBut(table::TableBoard opening) override {
    if (opening == table::TableBoard::kRanking || !rankingShown) return;
    rankingShown = false;
    ++rankingClosed;
  }
  void RequestOwnLevelInfo(int32_t experienceGain, int32_t levels, int32_t difference) override {
    levelRequests.push_back({experienceGain, levels, difference});
  }
  void SetSignInNextDay(int32_t index) override { nextDays.push_back(index); }
};

constexpr uint32_t PANE_COLOUR = 0xFF3060A0;

class DailySignInTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new platform::test::WebServer; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  DailySignInTest() {
    // Whatever other views left in the process's queue.
    while (table::GetSoapCommandQueue().Pop()) {
    }
    const std::pair<const char*, std::pair<int, int>> sizes[] = {
        {"签到和排行榜底框", {700, 480}}, {"签到内底框", {340, 320}}, {"签到图标按钮", {60, 60}},
        {"签到格子02", {36, 36}},           {"签到按钮", {80, 30}},     {"Sign_失败底框", {300, 200}},
    };
    for (const auto& [name, size] : sizes) {
      images.push_back(std::make_unique<testsupport::StripImage>(size.first, size.second,
                                                                 std::vector<uint32_t>{PANE_COLOUR}));
      engine.paint->AddImageCopy(&images.back()->placement, name);
    }
    view = new table::CDuoTableView(table::DuoTableLinks{&app, &services, nullptr, &store});
    engine.objects->AddObject(view, engine.root);
    signIn = std::make_unique<DailySignIn>(host);
    signIn->Create(*view);
  }
  ~DailySignInTest() override { signIn.reset(); }

  void Start(const std::string& script) {
    const table::CheckinIdentity identity{table::CheckinBaseUrl(server->Base() + "/" + script), 11, "Alice",
                                          "m11"};
    ASSERT_TRUE(signIn->StartWorker(identity, [this](uint32_t eventId) { posted.Post(eventId); }));
  }
  // Hands the events the worker posts to the sign-in, as the view does,
  // until `done` or 10 s: the replies come only with the worker's posts.
  bool PumpUntil(const std::function<bool()>& done) {
    for (auto until = Clock::now() + std::chrono::seconds(10); Clock::now() < until;) {
      for (const uint32_t eventId : posted.Take(std::chrono::milliseconds(100))) signIn->OnEvent(eventId);
      if (done()) return true;
    }
    return false;
  }
  const SignInPanel& Panel() const { return signIn->Panel(); }
  // The objects linked to a cell's background: the reward animation's rise over it.
  size_t RisingOver(int cell) const {
    const CEngineSprite* background = Panel().GetCell(cell)->GetBackground();
    size_t linked = 0;
    for (uint32_t id = 1; id < 1u << 16; ++id) {
      if (engine.objects->FindObject(id) != nullptr && background->HasChild(id)) ++linked;
    }
    return linked;
  }
  // The figure rising over a cell's background; -1 when none.
  int32_t RisingFigure(int cell) const {
    const CEngineSprite* background = Panel().GetCell(cell)->GetBackground();
    for (uint32_t id = 1; id < 1u << 16; ++id) {
      const auto* figure = dynamic_cast<const CNumberDisplay*>(engine.objects->FindObject(id));
      if (figure != nullptr && background->HasChild(id)) return figure->GetValue();
    }
    return -1;
  }
  const table::SignInRecord& Record() const { return signIn->Record(); }

  static platform::test::WebServer* server;
  tabletest::InstalledPanels panels;
  HeadlessEngine engine{1024, 768};
  tabletest::TableApp app;
  table::CDuoGameData store{app};
  shell::GameAppServices services{app, nullptr, nullptr, &store};
  std::vector<std::unique_ptr<testsupport::StripImage>> images;
  table::CDuoTableView* view = nullptr;
  SignInHost host;
  PostedEvents posted;
  std::unique_ptr<DailySignIn> signIn;
};

platform::test::WebServer* DailySignInTest::server = nullptr;

TEST_F(DailySignInTest, ClaimsTodayOnceAndShowsTheFailureOfTheSecondClick) {
  ASSERT_EQ(table::GetSoapCommandQueue().Size(), 1u);  // the calendar is asked for
  signIn->Toggle();
  EXPECT_FALSE(Panel().IsShown());  // no calendar yet
  Start("days30");
  ASSERT_TRUE(PumpUntil([&] { return Record().rewards.size() == 30; }));
  EXPECT_EQ(host.nextDays, std::vector<int32_t>{3});

  host.rankingShown = true;
  signIn->Toggle();
  EXPECT_EQ(host.rankingClosed, 1);
  ASSERT_TRUE(Panel().IsShown());
  // Opened by the player, it lies with all it carries above the side panel's layer, which lies over
  // the table on a narrow screen.
  for (const CEngineObject* part : std::initializer_list<const CEngineObject*>{
           Panel().GetFrame(), Panel().GetSignInButton(), Panel().GetTodayIcon(), Panel().GetCell(2)->GetTick()}) {
    EXPECT_GT(part->GetDrawOrder(), DRAW_ORDER_OVERLYING_AREA);
  }
  EXPECT_EQ(Record().replyShown, 1);
  EXPECT_EQ(Record().currentDay, 4);
  EXPECT_TRUE(Panel().GetSignInButton()->IsShown());
  EXPECT_TRUE(Panel().GetSignInButton()->IsInputEnabled());
  EXPECT_FALSE(Panel().GetSignInMark()->IsShown());
  EXPECT_TRUE(Panel().GetTodayIcon()->IsShown());
  EXPECT_TRUE(Panel().GetCell(2)->GetTick()->IsShown());
  EXPECT_FALSE(Panel().GetCell(3)->GetTick()->IsShown());

  // A double click: the first claim succeeds, the second fails.
  EXPECT_TRUE(signIn->OnEvent(SignInPanel::EVENT_CLAIM));
  EXPECT_TRUE(signIn->OnEvent(SignInPanel::EVENT_CLAIM));
  ASSERT_TRUE(PumpUntil([&] { return Panel().GetFailurePanel() != nullptr; }));
  EXPECT_TRUE(Record().rewards[3].isRewarded);
  EXPECT_EQ(Record().queryStatus, 4);
  EXPECT_EQ(Record().currentDay, 5);
  EXPECT_EQ(Record().claimStatus, 0);
  EXPECT_TRUE(Panel().IsShown());
  EXPECT_TRUE(Panel().GetCell(3)->GetTick()->IsShown());
  // The reward rises over the day just claimed, not over the next one.
  EXPECT_EQ(RisingOver(3), 3u);
  EXPECT_EQ(RisingOver(4), 0u);
  EXPECT_EQ(RisingFigure(3), 100);  // the experience won, not the calendar's silver of the day
  EXPECT_FALSE(Panel().GetSignInButton()->IsShown());
  EXPECT_TRUE(Panel().GetSignInMark()->IsShown());
  // The chat tells what the day gave: day 4's experience.
  EXPECT_EQ(host.chatLines, std::vector<std::string>{" <c=255>签到成功，获得 100 点经验\r\n"});
  // Day 4 gives 100 experience: level 3 needs 200, so 150 + 100 passes one level leaving 50.
  ASSERT_EQ(host.levelRequests.size(), 1u);
  EXPECT_EQ(host.levelRequests[0], (std::array<int32_t, 3>{100, 1, 100}));
  const CEngineSprite* failure = Panel().GetFailurePanel();
  EXPECT_TRUE(failure->IsShown());
  EXPECT_EQ(failure->GetX(), 512);
  EXPECT_EQ(failure->GetY(), 384);
  EXPECT_TRUE(signIn->OnEvent(SignInPanel::EVENT_FAILURE_CLOSE));
  EXPECT_FALSE(failure->IsShown());

  signIn->Toggle();
  EXPECT_FALSE(Panel().IsShown());
  EXPECT_FALSE(Panel().GetSignInMark()->IsShown());
  EXPECT_FALSE(Panel().GetTodayIcon()->IsShown());
  EXPECT_FALSE(Panel().GetCell(3)->GetBackground()->IsShown());
}

// On a silver day the chat tells the silver the service paid.
TEST_F(DailySignInTest, ASilverDaysClaimTellsTheSilverPaid) {
  Start("days30week");
  ASSERT_TRUE(PumpUntil([&] { return Record().rewards.size() == 30; }));
  signIn->Toggle();
  ASSERT_EQ(Record().currentDay, 7);
  signIn->OnEvent(SignInPanel::EVENT_CLAIM);
  ASSERT_TRUE(PumpUntil([&] { return Record().queryStatus == 4; }));
  EXPECT_EQ(host.chatLines, std::vector<std::string>{" <c=255>签到成功，获得 500 两银子\r\n"});
  EXPECT_EQ(RisingFigure(6), 500);
}

// The worker posts the view one event a reply and nothing of the view's
// runs meanwhile: no timer waits for replies at a table at rest.
TEST_F(DailySignInTest, TheWorkerPostsEachReplyAndTheViewRunsNoTimerForThem) {
  // A task is added on the object module's next update.
  engine.Tick();
  const size_t tasks = engine.objects->GetTaskCount();
  Start("days30");
  engine.Tick();
  EXPECT_EQ(engine.objects->GetTaskCount(), tasks);
  std::vector<uint32_t> events;
  for (auto until = Clock::now() + std::chrono::seconds(10); events.empty() && Clock::now() < until;) {
    events = posted.Take(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(events, std::vector<uint32_t>{DailySignIn::EVENT_REPLIES});
  EXPECT_TRUE(signIn->OnEvent(events.front()));
  EXPECT_EQ(Record().rewards.size(), 30u);
  for (int tick = 0; tick < 10; ++tick) engine.Tick(100);
  EXPECT_EQ(engine.objects->GetTaskCount(), tasks);
}

TEST_F(DailySignInTest, AnUnreadableClaimFailsAndTheWorkerGoesOn) {
  Start("texttype");
  signIn->OnEvent(SignInPanel::EVENT_CLAIM);
  ASSERT_TRUE(PumpUntil([&] { return Panel().GetFailurePanel() != nullptr; }));
  EXPECT_TRUE(Panel().GetFailurePanel()->IsShown());
  EXPECT_TRUE(host.levelRequests.empty());
  // The query, queued first, was unreadable too: nothing stored.
  EXPECT_TRUE(Record().rewards.empty());
  EXPECT_EQ(Record().queryStatus, 0);
}

// The reward's objects rise and fade over the claimed cell, then go: claims pile up no objects.
TEST_F(DailySignInTest, TheRewardAnimationsObjectsGoOnceTheyHaveFaded) {
  auto* cell = new CSignInCell;
  view->AddObject(cell);
  cell->SetDay(4, true, 4, 1);
  // The view's first turn, which makes its hidden parts, lies behind.
  engine.Tick(0);
  const size_t before = engine.objects->GetObjectCount();
  cell->PlayRewardAnimation(300);
  EXPECT_GE(engine.objects->GetObjectCount(), before + 3);
  // A fade of 0.02 a step takes 50 steps.
  for (int ms = 0; ms < 5000; ms += 30) engine.Tick(30);
  EXPECT_EQ(engine.objects->GetObjectCount(), before);
}

// The frame and its parts come with the first showing, where the last
// placing put the frame, and laid out on it as the frame's own parts; the
// placings after it move them all.
TEST_F(DailySignInTest, TheFrameIsBuiltWhenFirstShownWhereTheViewPlacedIt) {
  EXPECT_TRUE(Panel().IsCreated());
  EXPECT_FALSE(Panel().IsBuilt());
  EXPECT_EQ(Panel().GetFrame(), nullptr);
  signIn->Place(EngineRect{100, 50, 900, 650}, 0);
  signIn->Hide();
  EXPECT_FALSE(Panel().IsBuilt());
  Start("days30");
  ASSERT_TRUE(PumpUntil([&] { return Record().rewards.size() == 30; }));
  EXPECT_FALSE(Panel().IsBuilt());

  signIn->Toggle();
  ASSERT_TRUE(Panel().IsShown());
  const CEngineSprite* frame = Panel().GetFrame();
  EXPECT_EQ(frame->GetX(), 500);
  EXPECT_EQ(frame->GetY(), 350);
  // The left pane (340 wide) stands left of the middle, 3 apart; day 1 at
  // (-300, -120) from the middle; the sign-in button at (-180, 140).
  EXPECT_EQ(Panel().GetLeftPane()->GetX(), 500 - 170 - 3);
  EXPECT_EQ(Panel().GetLeftPane()->GetY(), 350);
  EXPECT_EQ(Panel().GetCell(0)->GetX(), 200);
  EXPECT_EQ(Panel().GetCell(0)->GetY(), 230);
  EXPECT_EQ(Panel().GetSignInButton()->GetX(), 320);
  EXPECT_EQ(Panel().GetSignInButton()->GetY(), 490);
  EXPECT_EQ(frame->GetPixelColour(350, 240), 0xA06030u);  // the pane colour, read back as 0xBBGGRR
  EXPECT_TRUE(Panel().GetSignInButton()->IsShown());

  signIn->Toggle();
  EXPECT_FALSE(Panel().IsShown());
  EXPECT_FALSE(Panel().GetSignInButton()->IsShown());
  signIn->Place(EngineRect{0, 0, 800, 600}, 0);
  EXPECT_EQ(frame->GetX(), 400);
  EXPECT_EQ(Panel().GetLeftPane()->GetX(), 400 - 170 - 3);
  EXPECT_EQ(Panel().GetSignInButton()->GetY(), 440);
}

// Pixels of the sprite that differ from its top left corner's.
int MarkedPixels(const CEngineSprite* sprite) {
  int marked = 0;
  const uint32_t plain = sprite->GetPixelColour(0, 0);
  for (int32_t y = 0; y < sprite->GetCanvasHeight(); ++y) {
    for (int32_t x = 0; x < sprite->GetCanvasWidth(); ++x) marked += sprite->GetPixelColour(x, y) != plain;
  }
  return marked;
}

TEST_F(DailySignInTest, EachRefreshStartsThePaneFromItsImage) {
  Start("days30b");
  ASSERT_TRUE(PumpUntil([&] { return Record().rewards.size() == 30; }));
  host.gate = 9;  // the own level 3 is below: the pane says so and the button is off
  signIn->Toggle();
  ASSERT_TRUE(Panel().IsShown());
  EXPECT_FALSE(Panel().GetSignInButton()->IsInputEnabled());
  ASSERT_GT(MarkedPixels(Panel().GetLeftPane()), 0);
  // A milestone or another way in still claims; the refresh after it has no line for today.
  signIn->OnEvent(SignInPanel::EVENT_CLAIM);
  ASSERT_TRUE(PumpUntil([&] { return Record().queryStatus == 4; }));
  EXPECT_EQ(MarkedPixels(Panel().GetLeftPane()), 0);
}

}  // namespace
}  // namespace activities

namespace activities {
namespace {

// A view of the program: its activities made through the installed maker.
struct InstalledView {
  InstalledView() {
    while (table::GetSoapCommandQueue().Pop()) {
    }
    InstallDuoActivities();
    icon = std::make_unique<testsupport::StripImage>(60, 40, std::vector<uint32_t>{PANE_COLOUR});
    engine.paint->AddImageCopy(&icon->placement, "签到图标按钮");
    view = new table::CDuoTableView(table::DuoTableLinks{&app, &services, nullptr, &store});
    engine.objects->AddObject(view, engine.root);
  }
  ~InstalledView() { table::InstallDuoActivitiesMaker(nullptr); }
  const SignInPanel& Panel() const {
    return dynamic_cast<const CDuoActivities&>(*view->GetActivities()).SignIn().Panel();
  }

  tabletest::InstalledPanels panels;
  HeadlessEngine engine{1024, 768};
  tabletest::TableApp app;
  table::CDuoGameData store{app};
  shell::GameAppServices services{app, nullptr, nullptr, &store};
  std::unique_ptr<testsupport::StripImage> icon;
  table::CDuoTableView* view = nullptr;
};

TEST(DailySignInView, TheViewBuildsPlacesAndRoutesThePanel) {
  InstalledView t;
  ASSERT_TRUE(t.Panel().IsCreated());
  EXPECT_EQ(table::GetSoapCommandQueue().Size(), 1u);  // the calendar is asked for
  const EngineRect area{100, 50, 900, 650};
  t.view->SetAreaRect(&area);
  t.view->Layout();
  // Under the ranking icon at the right edge; the frame comes when the panel first shows.
  EXPECT_EQ(t.Panel().GetIcon()->GetX(), 900 - 30 - 5);
  EXPECT_EQ(t.Panel().GetIcon()->GetY(), 50 + 205);
  EXPECT_FALSE(t.Panel().IsBuilt());
  // The sign-in button's click queues a claim.
  EngineEvent claim{t.view->GetId(), SignInPanel::EVENT_CLAIM, 0, 0};
  EXPECT_EQ(t.view->HandleEvent(&claim), 1);
  ASSERT_EQ(table::GetSoapCommandQueue().Size(), 2u);
  table::GetSoapCommandQueue().Pop();
  EXPECT_EQ(table::GetSoapCommandQueue().Pop(), table::SoapCommandQueue::COMMAND_CLAIM);
  t.view->ShowSignInIcon(true);
  EXPECT_TRUE(t.Panel().GetIcon()->IsShown());
  t.app.CmdLine().lookerOn = 1;
  t.view->ShowSignInIcon(true);
  EXPECT_FALSE(t.Panel().GetIcon()->IsShown());
}

}  // namespace
}  // namespace activities
