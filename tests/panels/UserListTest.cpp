// The user list in the real side panel: rows rebuilt from the application's
// records, each column drawn in its place, hover and scroll redraws, the
// player menu and its commands. Geometry by hand from the fixture's skin:
// the bar lies at {554, 200, 796, 298}, its header is 22 high, the scroll
// bars 16, so the rows start at y = 222 and three of them (60 pixels) show.

#include <cstring>
#include <random>

#include "engine/scene/CEngineSprite.h"
#include "panels/users/CSkinPopupMenu.h"
#include "panels/users/CUserListScrollBar.h"
#include "panels/users/UserListBar.h"
#include "platform/Clipboard.h"
#include "shell/frame/GameFrameEvents.h"
#include "tests/panels/SidePanelFixture.h"

namespace panels_test {
namespace {

using panels::CUserList;
using panels::UserListBar;

constexpr int kBarLeft = 554, kRowsTop = 222;
constexpr int32_t kLooker = 5005, kOtherLooker = 6006;
// COLORREF of the row frames as drawn.
constexpr uint32_t kHoverFrame = 0x505070, kOddFrame = 0x507050, kEvenFrame = 0x705050;

shell::PlayerRecord Player(int32_t id, const char* name, int chair, bool lookerOn, int32_t score = 0) {
  shell::PlayerRecord r{};
  r.userId = id;
  std::strncpy(r.name, name, sizeof r.name);
  r.chair = chair;
  r.lookerOn = lookerOn ? 1 : 0;
  r.score = score;
  r.silver = 500;
  return r;
}

class UserListTest : public SidePanelFixture {
 protected:
  UserListTest() {
    AddScrollBarPictures();
    AddFlat("SystemDivide", 2, 16, 0xFF000000, 1);
    app.seats[1] = Player(kMe, "我自己", 1, false, 1234);
  }
  UserListBar* Bar() { return Find<UserListBar>(panels::USER_LIST_BAR_NAME); }
  CUserList* List() { return Bar()->GetUserList(); }
  CEngineSprite* Rows() { return List()->GetSurface(); }
  // The frame colour at the left edge of row i on the row surface.
  uint32_t FrameOf(int i) { return Rows()->GetPixelColour(0, i * kUserRowHeight + 1); }
  // Pixels inked over the row's frame inside a band of row i, where its text goes.
  // Columns of the band with any ink in row i: the width its text takes.
  int InkColumns(int i, int from, int to) {
    int n = 0;
    for (int x = from; x < to; ++x) {
      bool inked = false;
      for (int y = i * kUserRowHeight + 12; y < (i + 1) * kUserRowHeight && !inked; ++y)
        inked = Rows()->GetPixelColour(x, y) != FrameOf(i);
      n += inked ? 1 : 0;
    }
    return n;
  }
  int TextPixels(int i, int from, int to) {
    int n = 0;
    for (int y = i * kUserRowHeight + 12; y < (i + 1) * kUserRowHeight; ++y)
      for (int x = from; x < to; ++x) n += Rows()->GetPixelColour(x, y) != FrameOf(i) ? 1 : 0;
    return n;
  }
  void Rebuild(panels::SubSystem* panel) {
    Send(panel, shell::EVENT_REFRESH_USER_LIST);
    Tick();
  }
  // Rows below the three shown are scrolled up to the last place first.
  void OpenMenuOn(int row) {
    int place = row;
    for (; place > 2; --place) Bar()->ScrollDown();
    input->OnMouseMove(kBarLeft + 60, kRowsTop + place * kUserRowHeight + 5, 0);
    input->OnRButtonDown(kBarLeft + 60, kRowsTop + place * kUserRowHeight + 5, 0);
    Tick();
  }
  void Choose(uint32_t id) {
    EngineEvent ev{List()->GetId(), id, 0, 0};
    List()->HandleEvent(&ev);
  }
  panels::CSkinPopupMenuItem* MenuRow(int i) { return List()->GetPopupMenu()->GetItem(i); }
  // The panel made and placed as the frame does it, before the engine's next turn.
  void PlaceWithoutATurn() {
    auto* panel = new panels::CDuoSubSystem(app);
    panel->SetName(panels::SUBSYSTEM_NAME);
    owner->AddObject(panel);
    const EngineRect area{550, 30, 800, 600};
    panel->SetAreaRect(&area);
  }
};

struct RebuildCase {
  const char* what;
  bool option8, lookerOn;
  int seated;   // 1: me, 2: me and the other player
  int lookers;  // lookers-on after them
  std::vector<int32_t> users;
};

class UserListRebuildTest : public UserListTest, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(UserListRebuildTest, RowsFollowSeatsThenLookersOnFilledToFiveWithAlternatingStripes) {
  const RebuildCase c = GetParam();
  app.roomOption8 = c.option8;
  app.lookerOn = c.lookerOn;
  if (c.seated == 2) app.seats[0] = Player(kOther, "张三", 0, false);
  for (int i = 0; i < c.lookers; ++i) app.lookersOn[size_t(i * 2)] = Player(7000 + i, "看客", 1, true);
  Rebuild(MakePanel());
  ASSERT_EQ(List()->GetRowCount(), int(c.users.size()));
  for (int i = 0; i < int(c.users.size()); ++i) {
    EXPECT_EQ(List()->GetRowUserId(i), c.users[size_t(i)]) << i;
    EXPECT_EQ(FrameOf(i), i % 2 == 0 ? kEvenFrame : kOddFrame) << i;
  }
  EXPECT_EQ(Rows()->GetHeight(), kUserRowHeight * double(c.users.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserListRebuildTest,
    ::testing::Values(RebuildCase{"AloneFilledToFive", false, false, 1, 0, {kMe, 0, 0, 0, 0}},
                      RebuildCase{"TwoSeatsFourLookersOn", false, false, 2, 4, {kOther, kMe, 7000, 7001, 7002, 7003}},
                      RebuildCase{"OwnDetailsOnlyHidesTheOtherSeat", true, false, 2, 1, {kMe, 7000, 0, 0, 0}},
                      RebuildCase{"ALookerOnSeesEverySeat", true, true, 2, 1, {kOther, kMe, 7000, 0, 0}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(UserListTest, EachColumnIsDrawnInItsOwnPlace) {
  app.lookersOn[0] = Player(kLooker, "看客甲", 1, true);
  Rebuild(MakePanel());
  // Score room: name 0-138, score 138-198, level 198-278, silver 278-338, watched 338-418.
  EXPECT_GT(TextPixels(0, 34, 138), 0);    // my name beside the portrait place
  EXPECT_GT(TextPixels(0, 142, 198), 0);   // my score
  EXPECT_GT(TextPixels(0, 282, 338), 0);   // my silver
  EXPECT_EQ(TextPixels(0, 338, 418), 0);   // a seated player watches nobody
  EXPECT_GT(TextPixels(1, 342, 418), 0);   // the looker-on watches my seat: my name
  EXPECT_EQ(TextPixels(2, 0, 418), 0);     // an empty row
  EXPECT_EQ(TextPixels(0, 138, 142), 0);   // texts start 4 pixels into their column
  TextStyle style{};
  Bar()->GetHeader()->GetTextFormat(&style);
  EXPECT_EQ(style.weight, 600);
  EXPECT_EQ(style.colour & 0xFFFFFF, 0x102030u);
}

// The silver column shows the silver and the score column the score: a one-digit silver is
// drawn far narrower than a six-digit score.
TEST_F(UserListTest, TheSilverColumnShowsTheSilverAndTheScoreColumnTheScore) {
  app.seats[1].score = 123456;
  app.seats[1].silver = 7;
  Rebuild(MakePanel());
  // Score room: score 138-198, silver 278-338.
  const int score = InkColumns(0, 142, 198), silver = InkColumns(0, 282, 338);
  EXPECT_GT(silver, 0);
  EXPECT_LT(silver * 3, score);
}

TEST_F(UserListTest, AHoverRedrawsTwoRowsAndAScrollNone) {
  app.seats[0] = Player(kOther, "张三", 0, false);
  app.lookersOn[0] = Player(kLooker, "看客甲", 1, true);
  Rebuild(MakePanel());
  const auto mark = [&] {
    for (int i = 0; i < 5; ++i) Rows()->SetPixel(kUserRowHeight - 1, i * kUserRowHeight + 1, 0x0000FF);
  };
  const auto redrawn = [&] {
    std::vector<int> rows;
    for (int i = 0; i < 5; ++i)
      if (Rows()->GetPixelColour(kUserRowHeight - 1, i * kUserRowHeight + 1) != 0x0000FF) rows.push_back(i);
    return rows;
  };
  MoveTo(kBarLeft + 60, kRowsTop + 5);
  EXPECT_EQ(FrameOf(0), kHoverFrame);
  mark();
  MoveTo(kBarLeft + 60, kRowsTop + kUserRowHeight + 5);
  EXPECT_EQ(redrawn(), (std::vector<int>{0, 1}));
  EXPECT_EQ(FrameOf(0), kEvenFrame);
  EXPECT_EQ(FrameOf(1), kHoverFrame);
  mark();
  Bar()->ScrollDown();
  Tick();
  EXPECT_TRUE(redrawn().empty());
  EXPECT_EQ(Rows()->GetTop(), kRowsTop - kUserRowHeight);
}

// The wheel goes to the focus: a press on an empty row leaves it with the
// list (one on a player's row hands it to the chat input).
TEST_F(UserListTest, WithTheFocusTheWheelScrollsTheRowsByARow) {
  Rebuild(MakePanel());
  ClickAt(kBarLeft + 60, kRowsTop + kUserRowHeight + 5);
  input->OnMouseWheel(kBarLeft + 60, kRowsTop + 5, -120, 0);
  Tick();
  EXPECT_EQ(Rows()->GetTop(), kRowsTop - kUserRowHeight);
  input->OnMouseWheel(kBarLeft + 60, kRowsTop + 5, 120, 0);
  Tick();
  EXPECT_EQ(Rows()->GetTop(), kRowsTop);
}

TEST_F(UserListTest, LineStepsStopAtBothEndsAndShortRowsStayAtTheTop) {
  Rebuild(MakePanel());
  UserListBar* bar = Bar();
  // Five rows of 20 in a view of 60: at most 40.
  for (int i = 0; i < 4; ++i) bar->ScrollDown();
  EXPECT_EQ(bar->GetVerticalBar()->GetPosition(), 40);
  EXPECT_EQ(Rows()->GetTop(), kRowsTop - 40);
  bar->ScrollUp();
  EXPECT_EQ(Rows()->GetTop(), kRowsTop - 20);
  for (int i = 0; i < 3; ++i) bar->ScrollUp();
  EXPECT_EQ(Rows()->GetTop(), kRowsTop);
  // The header moves across with the rows, never up or down.
  bar->ScrollRight();
  EXPECT_EQ(Rows()->GetLeft(), kBarLeft - 10);
  EXPECT_EQ(bar->GetHeader()->GetLeft(), kBarLeft - 10);
  EXPECT_EQ(bar->GetHeader()->GetTop(), 200);

  // A view taller than its rows: nothing to scroll, the rows keep to the top.
  Bar()->Resize(242, 22 + 200 + 16);
  Bar()->Layout();
  bar->ScrollDown();
  EXPECT_EQ(bar->GetVerticalBar()->GetMaxPosition(), 0);
  EXPECT_EQ(Rows()->GetTop(), Bar()->GetTop() + 22);
}

TEST_F(UserListTest, ALeftPressAddressesThePlayerAndEmptyRowsOrTheLowerEdgeDoNothing) {
  app.seats[0] = Player(kOther, "张三", 0, false);
  Rebuild(MakeRecordingPanel());
  ClickAt(kBarLeft + 60, kRowsTop + 5);
  EXPECT_EQ(List()->GetSelectedRow(), 0);
  EXPECT_EQ(music->played, (std::vector<std::string>{"SndSelectBlock"}));
  ClickAt(kBarLeft + 60, kRowsTop + 2 * kUserRowHeight + 5);  // an empty row
  EXPECT_EQ(List()->GetSelectedRow(), 0);
  int texts = 0;
  for (const std::string& line : log) texts += line == "input.SetInputText 张三，" ? 1 : 0;
  EXPECT_EQ(texts, 1);

  // The surface's lower edge answers the row count, which selects nothing.
  List()->SetClipRect(EngineRect{0, 0, 800, 600});
  const int edge = int(Rows()->GetTop() + Rows()->GetHeight());
  EXPECT_EQ(List()->RowAt(kBarLeft + 60, edge), List()->GetRowCount());
  InputState state{};
  state.x = kBarLeft + 60;
  state.y = edge;
  EngineEvent press{List()->GetId(), panels::CMD_USER_ROW_MENU, 0, reinterpret_cast<uintptr_t>(&state)};
  List()->HandleEvent(&press);
  EXPECT_EQ(List()->GetSelectedRow(), 0);
  EXPECT_FALSE(List()->GetPopupMenu()->IsShown());
}

struct MenuCase {
  const char* what;
  int row;  // 0 the other player, 1 me, 2 a looker-on of my seat, 3 one of the other seat
  bool meLooking, running;
  bool callEnabled, watchEnabled;
};

class UserListMenuTest : public UserListTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(UserListMenuTest, TheMenuEnablesCallAndWatchByWhoIsWho) {
  const MenuCase c = GetParam();
  app.lookerOn = c.meLooking;
  app.gameRunning = c.running;
  app.seats[0] = Player(kOther, "张三", 0, false, 77);
  app.lookersOn[0] = Player(kLooker, "看客甲", 1, true);
  app.lookersOn[1] = Player(kOtherLooker, "看客乙", 0, true);
  Rebuild(MakePanel());
  OpenMenuOn(c.row);
  ASSERT_TRUE(List()->GetPopupMenu()->IsShown());
  EXPECT_EQ(MenuRow(panels::USER_MENU_CALL_ROW)->IsInputEnabled(), c.callEnabled);
  EXPECT_EQ(MenuRow(panels::USER_MENU_WATCH_ROW)->IsInputEnabled(), c.watchEnabled);
  EXPECT_EQ(MenuRow(panels::USER_MENU_WATCH_ROW)->GetCaption(), "允许旁观看牌");
  EXPECT_EQ(MenuRow(panels::USER_MENU_NAME_ROW)->GetCaption(), List()->GetRowName(c.row));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UserListMenuTest,
    ::testing::Values(MenuCase{"OtherPlayer", 0, false, true, true, false}, MenuCase{"Myself", 1, false, true, false, false},
                      MenuCase{"LookerOnOfMySeat", 2, false, true, true, true},
                      MenuCase{"NoGameRunning", 2, false, false, true, false},
                      MenuCase{"LookerOnOfTheOtherSeat", 3, false, true, true, false},
                      MenuCase{"IAmALookerOn", 0, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.what); });

// The player menu is no part of the first frame: the engine's first turn
// after the list is made makes it, hidden, with all its rows.
TEST_F(UserListTest, TheMenuIsMadeByTheEnginesNextTurn) {
  PlaceWithoutATurn();
  EXPECT_EQ(List()->GetPopupMenu(), nullptr);
  Tick();
  const panels::CSkinPopupMenu* menu = List()->GetPopupMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_FALSE(menu->IsShown());
  EXPECT_NE(menu->GetItem(panels::USER_MENU_COPY_ROW), nullptr);
  EXPECT_EQ(menu->GetItem(panels::USER_MENU_COPY_ROW + 1), nullptr);
  Tick();
  EXPECT_EQ(List()->GetPopupMenu(), menu);
}

// Made later, the menu lies 100 above the list as it lay when the menu was
// asked for, as a menu made at once does, not where the list went since.
TEST_F(UserListTest, AMenuMadeLaterLiesAboveTheListAsItWasAskedFor) {
  auto* list = new CUserList(app);
  owner->AddObject(list);
  list->Create(200, 100);
  list->SetZ(7);
  list->CreatePopupMenuLater();
  list->SetZ(50);
  Tick();
  ASSERT_NE(list->GetPopupMenu(), nullptr);
  EXPECT_EQ(list->GetPopupMenu()->GetZ(), 107);
}

// A right press before that turn makes the menu itself, for the row pressed;
// the turn then makes no second one.
TEST_F(UserListTest, APressBeforeTheEnginesTurnMakesTheMenu) {
  app.seats[0] = Player(kOther, "张三", 0, false, 77);
  PlaceWithoutATurn();
  InputState state{};
  state.x = kBarLeft + 60;
  state.y = kRowsTop + 5;
  EngineEvent press{List()->GetId(), panels::CMD_USER_ROW_MENU, 0, reinterpret_cast<uintptr_t>(&state)};
  List()->HandleEvent(&press);
  const panels::CSkinPopupMenu* menu = List()->GetPopupMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->IsShown());
  EXPECT_EQ(List()->GetSelectedRow(), 0);
  EXPECT_EQ(MenuRow(panels::USER_MENU_NAME_ROW)->GetCaption(), "张三");
  EXPECT_EQ(MenuRow(panels::USER_MENU_SCORE_ROW)->GetCaption(), "积分：77分");
  Tick();
  EXPECT_EQ(List()->GetPopupMenu(), menu);
  EXPECT_TRUE(menu->IsShown());
}

TEST_F(UserListTest, TheMenuOpensAtThePointPulledBackInsideThePanel) {
  app.seats[0] = Player(kOther, "张三", 0, false, 77);
  Rebuild(MakePanel());
  OpenMenuOn(0);
  const CEngineObject* menu = List()->GetPopupMenu();
  // 166 x 244 (eight rows of 30 and the frame): right of and below the point...
  EXPECT_EQ(menu->GetLeft(), kBarLeft + 60 + 1);
  EXPECT_EQ(menu->GetTop(), kRowsTop + 5 + 1);
  EXPECT_EQ(menu->GetWidth(), 166);
  EXPECT_EQ(menu->GetHeight(), 244);
  EXPECT_EQ(MenuRow(panels::USER_MENU_COPY_ROW)->GetTop(), menu->GetTop() + 2 + 7 * 30);
  EXPECT_EQ(MenuRow(panels::USER_MENU_SCORE_ROW)->GetCaption(), "积分：77分");
  // ...and pulled back at the panel's right edge (800).
  input->OnMouseMove(775, kRowsTop + 5, 0);
  input->OnRButtonDown(775, kRowsTop + 5, 0);
  Tick();
  EXPECT_EQ(menu->GetRight(), 800);
}

TEST_F(UserListTest, WatchPermissionChangesOnlyAfterTheRequestWentOut) {
  app.gameRunning = true;
  app.lookersOn[0] = Player(kLooker, "看客甲", 1, true);
  Rebuild(MakePanel());
  app.watchRequestsSucceed = false;
  OpenMenuOn(1);
  Choose(panels::CMD_USER_WATCH);
  EXPECT_FALSE(List()->IsWatchPermitted(kLooker));
  EXPECT_TRUE(app.lines.empty());

  app.watchRequestsSucceed = true;
  app.names[kLooker] = "看客甲";
  OpenMenuOn(1);
  Choose(panels::CMD_USER_WATCH);
  EXPECT_TRUE(List()->IsWatchPermitted(kLooker));
  EXPECT_EQ(app.lines, (std::vector<std::string>{" <c=2906200>我自己允许看客甲看牌 \r\n"}));
  OpenMenuOn(1);
  EXPECT_EQ(MenuRow(panels::USER_MENU_WATCH_ROW)->GetCaption(), "禁止旁观看牌");
  Choose(panels::CMD_USER_WATCH);
  EXPECT_FALSE(List()->IsWatchPermitted(kLooker));
  EXPECT_EQ(app.calls.back(), "AddChatLine  <c=2906200>我自己禁止看客甲看牌 \r\n");

  // A hand's result forgets every permission; new player data rebuilds the rows.
  OpenMenuOn(1);
  Choose(panels::CMD_USER_WATCH);
  EngineEvent reset{Bar()->GetId(), shell::EVENT_USER_LIST_RESET, 0, 0};
  Bar()->HandleEvent(&reset);
  EXPECT_FALSE(List()->IsWatchPermitted(kLooker));
  app.lookersOn[0].userId = 0;
  EngineEvent changed{Bar()->GetId(), shell::EVENT_USER_LIST_CHANGED, 0, 0};
  Bar()->HandleEvent(&changed);
  EXPECT_EQ(List()->GetRowUserId(1), 0);
}

TEST_F(UserListTest, CallingAPlayerSoundsAndSendsUnlessTheRoomHidesDetails) {
  app.seats[0] = Player(kOther, "张三", 0, false);
  Rebuild(MakePanel());
  app.roomOption8 = true;  // the rows stay as built: the call itself asks the room
  OpenMenuOn(0);
  music->played.clear();
  Choose(panels::CMD_USER_CALL);
  EXPECT_TRUE(music->played.empty());
  for (const std::string& call : app.calls) EXPECT_NE(call.rfind("CallPlayer", 0), 0u) << call;

  app.roomOption8 = false;
  OpenMenuOn(0);
  music->played.clear();
  Choose(panels::CMD_USER_CALL);
  EXPECT_EQ(music->played, (std::vector<std::string>{"SndFa"}));
  EXPECT_EQ(app.calls.back(), "CallPlayer 2002");
  EXPECT_FALSE(List()->GetPopupMenu()->IsShown());
}

TEST_F(UserListTest, CopyingTheNamePutsItOnTheClipboard) {
  app.seats[0] = Player(kOther, "张三", 0, false);
  Rebuild(MakePanel());
  OpenMenuOn(0);
  Choose(panels::CMD_USER_COPY_NAME);
  EXPECT_EQ(platform::GetClipboardText(), std::optional<std::string>("张三"));
}

// A burst of arrivals and departures, each refreshing the list: the rows follow every record at once,
// but nothing is drawn and no more than one layout is asked for until the engine's next turn,
// which draws what a plain drawing of the rows draws. Over random bursts of random changes.
TEST_F(UserListTest, ABurstOfRefreshesIsDrawnOnceOnTheNextTurnAsThePlainDrawingWould) {
  panels::SubSystem* panel = MakePanel();
  Rebuild(panel);
  std::mt19937 random(84);
  const auto pick = [&random](int n) { return int(random() % uint32_t(n)); };
  for (int burst = 0; burst < 10; ++burst) {
    Rows()->SetPixel(1, 1, 0x0000FF);
    const size_t postedBefore = core->GetPostedCount();
    const int refreshes = 1 + pick(30);
    for (int i = 0; i < refreshes; ++i) {
      const int place = pick(1 + int(shell::LOOKER_ON_COUNT));
      const int32_t id = pick(4) == 0 ? 0 : 7000 + pick(1000);
      if (place == 0) {
        app.seats[0] = id != 0 ? Player(id, "张三", 0, false, id) : shell::PlayerRecord{};
      } else {
        app.lookersOn[size_t(place - 1)] = id != 0 ? Player(id, "看客", pick(2), true) : shell::PlayerRecord{};
      }
      Send(panel, shell::EVENT_REFRESH_USER_LIST);
      // The rows already follow the records: the seats come first.
      EXPECT_EQ(List()->GetRowUserId(0), app.seats[0].userId != 0 ? app.seats[0].userId : kMe);
    }
    EXPECT_EQ(Rows()->GetPixelColour(1, 1), 0x0000FFu) << "drawn during the burst";
    EXPECT_LE(core->GetPostedCount(), postedBefore + 1) << "more than one layout asked for";
    Tick();
    ASSERT_FALSE(Bar()->IsLayoutPending());
    EXPECT_EQ(Rows()->GetHeight(), kUserRowHeight * double(List()->GetRowCount()));
    const auto readRows = [&] {
      const CEngineSprite& rows = *Rows();
      const uint32_t* pixels = rows.GetPixels();
      return std::vector<uint32_t>(pixels, pixels + size_t(rows.GetCanvasWidth()) * size_t(rows.GetCanvasHeight()));
    };
    const std::vector<uint32_t> drawn = readRows();
    List()->RedrawAll();
    ASSERT_EQ(drawn, readRows()) << "burst " << burst;
  }
}

// Off the screen, as when the side panel is folded away, a refresh takes the rows but draws nothing;
// once the panel is placed on the screen again the rows show as a plain drawing draws them.
TEST_F(UserListTest, RowsOffTheScreenAreDrawnOnceThePanelIsPlacedOnIt) {
  panels::SubSystem* panel = MakePanel({800, 30, 1050, 600});
  Rows()->SetPixel(1, 1, 0x0000FF);
  app.seats[0] = Player(kOther, "张三", 0, false);
  Rebuild(panel);
  EXPECT_EQ(List()->GetRowUserId(0), kOther);
  EXPECT_EQ(Rows()->GetPixelColour(1, 1), 0x0000FFu) << "drawn off the screen";
  const EngineRect shown{550, 30, 800, 600};
  panel->SetAreaRect(&shown);
  EXPECT_NE(Rows()->GetPixelColour(1, 1), 0x0000FFu) << "not drawn once placed on the screen";
  const CEngineSprite& rows = *Rows();
  const size_t count = size_t(rows.GetCanvasWidth()) * size_t(rows.GetCanvasHeight());
  const std::vector<uint32_t> drawn(rows.GetPixels(), rows.GetPixels() + count);
  List()->RedrawAll();
  EXPECT_EQ(drawn, std::vector<uint32_t>(rows.GetPixels(), rows.GetPixels() + count));
}

}  // namespace
}  // namespace panels_test
