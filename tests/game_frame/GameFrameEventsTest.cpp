// The scene root's own events without a server: the match buttons' pause,
// the queued match screens' records, the splitter's fold, the openers, and
// the character images it registers from the hall's folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/EngineFiles.h"
#include "platform/ProgramFolder.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameView.h"
#include "shell/web/PageOpener.h"
#include "shell/frame/SplitterBar.h"
#include "tests/engine_media/MediaFixtures.h"
#include "tests/game_frame/FrameFixture.h"
#include "tests/shell/ScratchFolder.h"

namespace gameframe {
namespace {

// The table view as the frame talks to it: events are kept.
struct RecordingView : shell::CGameView {
  // The id is noted before the base class runs, so an event the base sends back into this view
  // while handling one is listed after it.
  int32_t HandleEvent(EngineEvent* ev) override {
    ids.push_back(ev->eventId);
    return CGameView::HandleEvent(ev);
  }
  std::vector<uint32_t> ids;
};

// Turns each opening into one line of text, the route first and the flag last, so a single list
// comparison checks route, address, flag and order. The hosts are fixed, which makes the expected
// addresses predictable.
struct RecordingPages : shell::PageOpener {
  void OpenUrlInHall(const std::string& url, int flag) override { opened.push_back("hall " + url + " " + std::to_string(flag)); }
  void OpenUrl(const std::string& url, int flag) override { opened.push_back("direct " + url + " " + std::to_string(flag)); }
  void OpenWebRecharge() override { opened.push_back("recharge"); }
  std::string ShopHost() override { return "shop.example"; }
  std::string PayHost() override { return "pay.example"; }
  std::vector<std::string> opened;
};

// Calls the handler directly with the frame's own id, so the handler has returned by the time Send
// does and no engine tick is needed in between.
void Send(TestFrame& frame, uint32_t eventId, uintptr_t param1 = 0, uintptr_t param2 = 0) {
  EngineEvent ev{frame.GetId(), eventId, param1, param2};
  frame.HandleEvent(&ev);
}

TEST(GameFrameEvents, TheSignUpButtonRestsForFiveSeconds) {
  FrameFixture f(MakeRect(0, 0, 1366, 728), true);
  TestFrame& frame = f.Start();
  ASSERT_NE(frame.signUpButton_, nullptr);
  ASSERT_TRUE(frame.signUpButton_->IsInputEnabled());
  Send(frame, shell::EVENT_SIGN_UP);
  EXPECT_FALSE(frame.signUpButton_->IsInputEnabled());
  // 49 ticks of 100 ms make 4900 ms, just short of the five seconds, so the button must still be
  // off. The three ticks of the next loop bring the total to 5200 ms, just past them.
  for (int ms = 0; ms < 4900; ms += 100) f.engine->Tick(100);
  EXPECT_FALSE(frame.signUpButton_->IsInputEnabled());
  for (int ms = 0; ms < 300; ms += 100) f.engine->Tick(100);
  EXPECT_TRUE(frame.signUpButton_->IsInputEnabled());
}

TEST(GameFrameEvents, TheWithdrawButtonRestsToo) {
  FrameFixture f(MakeRect(0, 0, 1366, 728), true);
  TestFrame& frame = f.Start();
  Send(frame, shell::EVENT_WITHDRAW);
  EXPECT_FALSE(frame.withdrawButton_->IsInputEnabled());
  for (int ms = 0; ms < 5200; ms += 100) f.engine->Tick(100);
  EXPECT_TRUE(frame.withdrawButton_->IsInputEnabled());
}

// The sanitizer reports a record that is not freed.
TEST(GameFrameEvents, QueuedMatchScreensFreeTheirRecords) {
  FrameFixture f(MakeRect(0, 0, 1366, 728), true);
  TestFrame& frame = f.Start();
  // The record goes to the frame with the event: the test keeps no pointer to it, so the handler
  // has to see that it is freed. The second parameter repeats the size given to NewEventBlock.
  Send(frame, shell::EVENT_QUEUED_MATCH_END, NewEventBlock(40), 40);
  Send(frame, shell::EVENT_QUEUED_MATCH_RESULT, NewEventBlock(224), 224);
  // No tick runs between the sends, so this result arrives before the engine has advanced the
  // first one.
  Send(frame, shell::EVENT_QUEUED_MATCH_RESULT, NewEventBlock(224), 224);
}

TEST(GameFrameEvents, TheSplitterFoldsAndUnfoldsTheSidePanel) {
  FrameFixture f(MakeRect(0, 0, 1366, 728));
  f.AddImage("左右分隔条_bg", 10, 40);
  TestFrame& frame = f.Start();
  auto* splitter = dynamic_cast<shell::SplitterBar*>(frame.FindObjectByName("SplitterBar"));
  ASSERT_NE(splitter, nullptr);
  // The press goes to the splitter and not to the frame, so the way from the splitter to the
  // frame's layout is tested as well.
  EngineEvent press{splitter->GetId(), shell::SplitterBar::EVENT_ARROW_PRESS, 0, 0};
  splitter->HandleEvent(&press);
  EXPECT_FALSE(splitter->IsFoldStateClear());
  EXPECT_EQ(frame.ShownPanelWidth(), 0);
  // Folded, the table ends at 1355, which leaves 11 pixels up to 1366: the 10 of the splitter
  // image and 1 more. The panel keeps its width of 282 (1648 - 1366) but starts at the window's
  // right edge, out of sight.
  EXPECT_EQ(FrameFixture::AreaOf(frame.GetMainGame()), MakeRect(1, 25, 1355, 724));
  EXPECT_EQ(FrameFixture::AreaOf(frame.GetSubSystem()), MakeRect(1366, 25, 1648, 724));
  splitter->HandleEvent(&press);
  EXPECT_TRUE(splitter->IsFoldStateClear());
  EXPECT_EQ(frame.ShownPanelWidth(), 282);
  // Unfolding takes the panel's 282 pixels back from the table: 1355 - 282 = 1073.
  EXPECT_EQ(FrameFixture::AreaOf(frame.GetMainGame()), MakeRect(1, 25, 1073, 724));
}

TEST(GameFrameEvents, SettingsButtonOpensTheTableViewsSettings) {
  RecordingView* view = nullptr;
  // Start creates the table view through this factory, so it must be installed first. The lambda
  // refers to a local variable and is removed again right after Start, before that variable goes
  // out of scope.
  shell::InstallTableViewFactory([&view] { return view = new RecordingView; });
  FrameFixture f(MakeRect(0, 0, 1366, 728));
  TestFrame& frame = f.Start();
  shell::InstallTableViewFactory(nullptr);
  ASSERT_NE(view, nullptr);
  // Drops whatever the view received during start-up, so the comparison below sees just what the
  // settings event caused.
  view->ids.clear();
  Send(frame, shell::EVENT_FRAME_SETTINGS);
  EXPECT_EQ(view->ids, std::vector<uint32_t>{shell::EVENT_OPEN_SETTINGS});
}

TEST(GameFrameEvents, PagesOpenThroughTheHallOrDirectlyOffline) {
  RecordingPages pages;
  FrameFixture f(MakeRect(0, 0, 1366, 728));
  // Start hands this pointer to the frame in its links, so it is set before. The recorder is
  // declared ahead of the fixture and so outlives the frame.
  f.pages = &pages;
  TestFrame& frame = f.Start();
  // A clothes id of -1 opens nothing, while 12 below ends up in the address as clothesid=12.
  frame.OpenClothesShop(-1);
  EXPECT_TRUE(pages.opened.empty());
  frame.OpenClothesShop(12);
  Send(frame, shell::EVENT_FRAME_SHOP);
  Send(frame, shell::EVENT_CLEAR_SCORE);
  Send(frame, shell::EVENT_FRAME_HELP);
  Send(frame, shell::EVENT_DETAIL_RECHARGE);
  EXPECT_EQ(pages.opened, (std::vector<std::string>{"hall http://shop.example/?clothesid=12 1", "hall shop.example 1",
                                                    "hall http://shop.example/props 1", "recharge", "recharge"}));
}

// Init done: the table view, then the side panel, then the application
// enters the game (here without a server: the request is not answered).
TEST(GameFrameEvents, InitDoneReachesTheTableViewThenTheSidePanel) {
  std::vector<std::string> order;
  struct View : shell::CGameView {
    void OnInitDone() override { order->push_back("MainGame"); }
    // A local struct cannot use the variables of the function around it, so the factory gives each
    // object a pointer to the one shared list.
    std::vector<std::string>* order;
  };
  struct Panel : CEngineArea {
    void OnInitDone() override { order->push_back("SubSystem"); }
    std::vector<std::string>* order;
  };
  shell::InstallTableViewFactory([&order] {
    auto* v = new View;
    v->order = &order;
    return v;
  });
  shell::InstallSidePanelFactory([&order] {
    auto* p = new Panel;
    p->order = &order;
    return p;
  });
  FrameFixture f(MakeRect(0, 0, 1366, 728));
  TestFrame& frame = f.Start();
  shell::InstallTableViewFactory(nullptr);
  shell::InstallSidePanelFactory(nullptr);
  frame.OnInitDone();
  EXPECT_EQ(order, (std::vector<std::string>{"MainGame", "SubSystem"}));
}

// The advert page's browser is a real window: hidden while the areas move.
struct FakeAdvertBar : CEngineActor, shell::AdvertBarView {
  void LoadAdvertPage() override { calls.push_back("load"); }
  // The answer the frame's layout depends on. The question itself is not recorded, so the call
  // lists hold just the actions.
  bool IsAdvertShown() override { return shown; }
  void HideBrowser() override { calls.push_back("hide"); }
  void ShowBrowser() override { calls.push_back("show"); }
  void ClickPageElement(const std::string& text) override { calls.push_back("click " + text); }
  bool shown = true;
  std::vector<std::string> calls;
};

TEST(GameFrameEvents, LayoutHidesTheShownAdvertBrowserMeanwhile) {
  FrameFixture f(MakeRect(0, 0, 1366, 728));
  TestFrame& frame = f.Start();
  auto* advert = new FakeAdvertBar;
  // The frame is never handed the bar: it has to find it by this name below the side panel. The
  // bar is added after Start, so the lookup cannot be done once at start-up.
  advert->SetName("AdvertBar");
  frame.GetSubSystem()->AddObject(advert);
  frame.Layout();
  EXPECT_EQ(advert->calls, (std::vector<std::string>{"hide", "show"}));
  advert->calls.clear();
  advert->shown = false;
  frame.Layout();
  frame.LoadAdvertPage();
  // With the advert not shown, the layout neither hides nor shows the browser, which leaves the
  // explicit load as the single entry.
  EXPECT_EQ(advert->calls, std::vector<std::string>{"load"});
}

TEST(GameFrameEvents, UnknownEventsGoToTheDefaultHandling) {
  FrameFixture f(MakeRect(0, 0, 1366, 728));
  TestFrame& frame = f.Start();
  // Shown first, so that the false below is the work of the event and not the state the frame
  // started in.
  frame.Show();
  Send(frame, EVENT_HIDE_OBJECT);  // the default handling hides the object
  EXPECT_FALSE(frame.IsShown());
}

// Character pictures come from the hall's folder, registered on first use.
class CharacterImages : public ::testing::Test {
 protected:
  // Builds the chain that leads to the pictures: the program folder holds both ini files, and
  // ExePath in wqtz.ini names a program in the hall's folder. The paths are joined without a
  // separator, so Path() has to end in one. The fixture member already exists here, but the frame
  // is not made until a test calls Start, when the folders are set.
  void SetUp() override {
    platform::SetProgramFolder(program_.Path());
    program_.Write("qomi.ini", "[Paths]\nSystemFolder=" + program_.Path() + "\n");
    program_.Write("wqtz.ini", "[SYSTEM]\nExePath=" + hall_.Path() + "hall.exe\n");
  }
  // The program folder is a setting shared by the whole process, so it is reset for the tests that
  // follow.
  void TearDown() override { platform::SetProgramFolder(""); }
  // Whatever size the file name gives, the content is the same small rgba.png. Copying fails if
  // the target exists, so a test adds each picture once.
  void AddPicture(int character, const char* file) {
    const auto png = MediaFixtureDir("images") / "rgba.png";
    const std::string folder = hall_.Path() + "Share/Image/Character/" + std::to_string(character) + "/";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(png, folder + file);
  }
  std::string PictureFile(int character, const char* file) {
    return hall_.Path() + "Share/Image/Character/" + std::to_string(character) + "/" + file;
  }

  ScratchFolder program_, hall_;
  FrameFixture f_{MakeRect(0, 0, 1366, 728)};
};

TEST_F(CharacterImages, ThePortraitIsLoadedOnceUnderItsName) {
  AddPicture(5, "32x32.png");
  TestFrame& frame = f_.Start();
  EXPECT_EQ(frame.LoadCharacterImage(5, 1), "Character5Type1");
  ImagePlacement image;
  frame.GetImage(&image, "Character5Type1", 0);
  // 3 is the width of the copied rgba.png, not the 32 of the file name, which shows that the
  // file's content was loaded.
  EXPECT_EQ(image.width, 3);
  std::filesystem::remove(PictureFile(5, "32x32.png"));
  // With the file gone, the name can still be given because the image was registered by the first
  // load.
  EXPECT_EQ(shell::CGameFrame::GetCharacterImageName(5, 1), "Character5Type1");
}

TEST_F(CharacterImages, AMissingPictureFallsBackToCharacterZeroThenToNothing) {
  AddPicture(0, "48x48.png");
  TestFrame& frame = f_.Start();
  // Character 7 has no picture, so the 48x48 one of character 0 is used and the name returned
  // carries the 0. Type 1 needs a 32x32 picture, which neither character has, so the name is
  // empty.
  EXPECT_EQ(frame.LoadCharacterImage(7, 2), "Character0Type2");
  EXPECT_EQ(frame.LoadCharacterImage(7, 1), "");
}

TEST_F(CharacterImages, OtherTypesAreTheFigure) {
  AddPicture(5, "135x270.png");
  TestFrame& frame = f_.Start();
  // Types 3 and 9 both load 135x270.png, yet each keeps its own number in the name, so one file is
  // known under two names.
  EXPECT_EQ(frame.LoadCharacterImage(5, 3), "Character5Type3");
  EXPECT_EQ(frame.LoadCharacterImage(5, 9), "Character5Type9");
}

}  // namespace
}  // namespace gameframe
