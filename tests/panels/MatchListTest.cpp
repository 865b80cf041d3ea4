// The match list of a tournament room in the real side panel: rows and
// their styles from the application's match list, my rank over the players
// left, the match clock, the title's font and the row menu. Geometry by
// hand from the fixture's skin: the panel {550, 30, 800, 600} puts the bar
// at {554, 30, 796, 180}; rows are 20 high.

#include <cstring>

#include "engine/controls/CImageFontText.h"
#include "engine/controls/CPopupMenu.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "net/GameNotifySink.h"
#include "panels/users/MatchListBar.h"
#include "panels/users/MatchListText.h"
#include "panels/side/SidePanelEvents.h"
#include "platform/Clipboard.h"
#include "shell/frame/GameFrameEvents.h"
#include "tests/panels/SidePanelFixture.h"

namespace panels_test {
namespace {

using panels::MatchListBar;
using panels::MatchListBlock;

constexpr int kBarLeft = 554, kBarTop = 30;
constexpr int kMatchRowHeight = 20;
// The row frames, BGRA: highlighted, then styles 1 to 4, then a spare one.
const std::vector<uint32_t> kRowFrames = {0xFF101010, 0xFF202020, 0xFF303030, 0xFF404040, 0xFF505050, 0xFF606060};
// The same as COLORREF, as the row surface reports them.
constexpr uint32_t kFrameColour[] = {0x101010, 0x202020, 0x303030, 0x404040, 0x505050};

panels::MatchEntry Entry(int32_t user, int32_t rank, const char* name, int32_t score = 0, int32_t state = 0,
                         int32_t knockedOut = 0) {
  panels::MatchEntry e{};
  e.userId = user;
  e.rank = rank;
  e.score = score;
  e.state = state;
  e.knockedOut = knockedOut;
  // strncpy pads a short name with zeros but writes no terminator when the name fills the field,
  // so names given here should stay below 32 bytes.
  std::strncpy(e.name, name, sizeof e.name);
  return e;
}

class MatchListTest : public SidePanelFixture {
 protected:
  MatchListTest() {
    AddFrames(panels::MATCH_ROW_IMAGE, 200, kMatchRowHeight, kRowFrames);
    AddFlat("digitUserRank", 10, 16, 0xFF00C0C0, 10);
    AddFlat("digitUserRest", 8, 12, 0xFF00C000, 10);
    AddFlat("bitDivision", 6, 12, 0xFFC00000, 1);
    // Set here so that it is in place before a test makes its panel.
    app.matchMode = true;
  }
  // The application's list: a head and the entries in list order.
  void SetList(const std::vector<panels::MatchEntry>& entries, int32_t left, int32_t leading = 0,
               bool leadingValid = false) {
    // Starting from an empty block keeps entries of an earlier, longer list from showing through.
    app.matchList = shell::UserListBlock{};
    app.matchList.count = int32_t(entries.size());
    // The block is the general user list's, so the match values travel in fields named for other
    // uses: the leading group's size here, the players left in word3, and in favourFlag whether
    // the leading size counts.
    app.matchList.favouredCount = leading;
    app.matchList.word3 = left;
    app.matchList.favourFlag = leadingValid ? 1 : 0;
    // Copies 64 raw bytes over a slot of another type. The number of slots is not checked here, so
    // callers must keep their lists within the block.
    for (size_t i = 0; i < entries.size(); ++i) std::memcpy(&app.matchList.entries[i], &entries[i], 64);
  }
  MatchListBar* Bar() { return Find<MatchListBar>(panels::MATCH_LIST_BAR_NAME); }
  // Needs a panel already made, because the bar that was looked up is used without a check.
  panels::CMatchListText* List() { return Bar()->GetPlayerList(); }
  // Walks the list's text runs, which gives the rows in list order, and finds each object by its
  // id. An id that finds nothing gives a null from dynamic_cast too, so such runs and objects of
  // other types are passed over.
  std::vector<MatchListBlock*> Rows() {
    std::vector<MatchListBlock*> rows;
    for (const TextRun* r = List()->GetFirstRun(); r != nullptr; r = r->next) {
      if (auto* row = dynamic_cast<MatchListBlock*>(owner->FindObject(r->objectId)); row && r->IsObject())
        rows.push_back(row);
    }
    return rows;
  }
  // Call SetList first if rows are wanted. The clock tests leave it out and work with an empty
  // list.
  panels::CDuoSubSystem* Rebuilt() {
    panels::CDuoSubSystem* panel = MakePanel();
    Send(panel, shell::EVENT_MATCH_LIST_SORTED);
    RunFor(200);  // the list's redraw places the rows
    return panel;
  }
  // Hands the command straight to the list, past the pointer and any disabled menu row. The row
  // travels as its id; menu commands send 0 and act on the row selected before.
  void Command(uint32_t id, const MatchListBlock* row = nullptr) {
    EngineEvent ev{List()->GetId(), id, row != nullptr ? row->GetId() : 0, 0};
    List()->HandleEvent(&ev);
  }
  // The qualified name switches virtual dispatch off, so this is the position CEngineObject itself
  // holds, whatever a derived class answers for GetX.
  static double AnchorX(CEngineObject* o) { return o->CEngineObject::GetX(); }
  static double AnchorY(CEngineObject* o) { return o->CEngineObject::GetY(); }
  // Compares whole entries, arguments included, so a call for another user does not count.
  bool HasCall(const std::string& call) const {
    return std::find(app.calls.begin(), app.calls.end(), call) != app.calls.end();
  }
};

// --- row styles

struct StyleCase {
  int32_t index, leading;
  bool valid;
  int32_t style;
};

class MatchRowStyleTest : public ::testing::TestWithParam<StyleCase> {};

// Index 0 is my own row and gets 5 in both cases. With a valid leading count of 3, indexes 1 and 2
// are in the group and get 2 and 1, while 3 and 4 lie outside and get 4 and 3. In both groups odd
// and even indexes take turns.
TEST_P(MatchRowStyleTest, MineFirstThenTheLeadingGroupsStripesThenTheOthers) {
  const StyleCase c = GetParam();
  EXPECT_EQ(panels::MatchRowStyle(c.index, c.leading, c.valid), c.style);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchRowStyleTest,
                         ::testing::Values(StyleCase{0, 3, true, 5}, StyleCase{0, 0, false, 5},
                                           StyleCase{1, 3, true, 2}, StyleCase{2, 3, true, 1},
                                           StyleCase{3, 3, true, 4}, StyleCase{4, 3, true, 3},
                                           // Without header word 5 the leading count means nothing.
                                           StyleCase{1, 3, false, 4}, StyleCase{2, 3, false, 3}));

TEST_F(MatchListTest, RowsFollowTheListWithTheirFramesAndMineBoldInFrameOne) {
  // The leading count of 2 takes in my own row, so only index 1 gets a leading stripe, style 2.
  // Indexes 2 to 4 get 3, 4 and 3.
  SetList({Entry(kMe, 7, "我自己"), Entry(11, 1, "甲"), Entry(12, 2, "乙"), Entry(13, 3, "丙"), Entry(14, 4, "丁")},
          20, 2, true);
  Rebuilt();
  const std::vector<MatchListBlock*> rows = Rows();
  ASSERT_EQ(rows.size(), 5u);
  const int32_t styles[] = {5, 2, 3, 4, 3};
  // Styles 2 to 4 use the frame of their own number, while style 5, my row, uses frame 1.
  const uint32_t frames[] = {kFrameColour[1], kFrameColour[2], kFrameColour[3], kFrameColour[4], kFrameColour[3]};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i]->GetStyle(), styles[i]) << i;
    // The corner pixel lies clear of the text and so shows the bare frame.
    EXPECT_EQ(rows[i]->GetSurface()->GetPixelColour(0, 0), frames[i]) << i;
    EXPECT_EQ(rows[i]->GetSurface()->GetCanvasHeight(), kMatchRowHeight);
  }
  EXPECT_EQ(rows[0]->GetUserId(), kMe);
  EXPECT_EQ(rows[3]->GetPlayerName(), "丙");
  // One under the other, in list order.
  EXPECT_EQ(rows[1]->GetY() - rows[0]->GetY(), kMatchRowHeight);
}

TEST_F(MatchListTest, EachColumnIsDrawnAtItsEighthOfTheRow) {
  // 200 wide rows: rank about x = 25, name about 100, score or "出局" about 175.
  SetList({Entry(kMe, 7, "我", 30), Entry(11, 1, "甲", 50, 0, 1), Entry(12, 2, "乙", 60, -4, 1)}, 20);
  Rebuilt();
  const std::vector<MatchListBlock*> rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  const int width = rows[0]->GetSurface()->GetCanvasWidth();
  // Counts the pixels in a span of columns that differ from the row's corner. At a width of 200
  // the rank is looked for in 17 to 32, the name in 92 to 107, and the gap in 58 to 83.
  const auto inked = [&](MatchListBlock* row, int from, int to) {
    int n = 0;
    const uint32_t frame = row->GetSurface()->GetPixelColour(0, 0);
    for (int y = 0; y < kMatchRowHeight; ++y)
      for (int x = from; x < to; ++x) n += row->GetSurface()->GetPixelColour(x, y) != frame ? 1 : 0;
    return n;
  };
  for (MatchListBlock* row : rows) {
    EXPECT_GT(inked(row, width / 8 - 8, width / 8 + 8), 0);
    EXPECT_GT(inked(row, width / 2 - 8, width / 2 + 8), 0);
    EXPECT_EQ(inked(row, width / 4 + 8, width / 2 - 16), 0);  // nothing between the rank and the name
  }
  // Knocked out: "出局", but in state -4 the score, which looks otherwise.
  const auto ink = [&](MatchListBlock* row, int x, int y) {
    return row->GetSurface()->GetPixelColour(x, y) != row->GetSurface()->GetPixelColour(0, 0);
  };
  int unlike = 0;
  for (int y = 0; y < kMatchRowHeight; ++y)
    for (int x = 3 * width / 4; x < width; ++x) unlike += ink(rows[1], x, y) != ink(rows[2], x, y) ? 1 : 0;
  EXPECT_GT(unlike, 20);
  EXPECT_GT(inked(rows[1], 7 * width / 8 - 12, 7 * width / 8 + 12), 0);
}

// --- what is read of the list

struct CountCase {
  const char* what;
  int32_t headCount;
  int entries;
  size_t rows;
};

// MatchListTest already brings the test base class, so the parameter comes from
// WithParamInterface; TestWithParam would bring that base in a second time.
class MatchListCountTest : public MatchListTest, public ::testing::WithParamInterface<CountCase> {};

// A head count of 2 over 5 entries gives 2 rows, 100000 over 100 gives 100, and a negative count
// must give none instead of turning into a huge unsigned number.
TEST_P(MatchListCountTest, TheSmallerOfTheHeadsCountAndTheEntriesKeptIsRead) {
  const CountCase c = GetParam();
  std::vector<panels::MatchEntry> entries;
  for (int i = 0; i < c.entries; ++i) entries.push_back(Entry(100 + i, i + 1, "某"));
  SetList(entries, 5);
  // Written after SetList, which sets the count to the number of entries.
  app.matchList.count = c.headCount;
  Rebuilt();
  EXPECT_EQ(Rows().size(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchListCountTest,
    ::testing::Values(CountCase{"HeadCountsFewer", 2, 5, 2}, CountCase{"HeadCountsMoreThanKept", 100000, 100, 100},
                      CountCase{"NegativeCount", -3, 5, 0}, CountCase{"Empty", 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MatchListTest, ANameFillingItsThirtyTwoBytesIsReadWithinThem) {
  panels::MatchEntry full = Entry(kMe, 1, "");
  // Fills the whole field and so leaves no terminator. A read running on into the next entry would
  // pick up its 0x42 bytes as the letter B and fail the comparison.
  std::memset(full.name, 'a', sizeof full.name);
  SetList({full}, 1);
  app.matchList.entries[1].userId = 0x42424242;  // the bytes after the field
  Rebuilt();
  ASSERT_EQ(Rows().size(), 1u);
  EXPECT_EQ(Rows()[0]->GetPlayerName(), std::string(32, 'a'));
}

// --- my rank

struct CounterCase {
  const char* what;
  int32_t state;
  bool restShown;
  double rankX, rankY;
};

class MatchCounterTest : public MatchListTest, public ::testing::WithParamInterface<CounterCase> {};

// States -1, -2 and -4 show the rank alone, but -3 does not, so the states must be told apart by
// value and not by sign or range. Alone, the rank moves 10 right and 10 down, from {724, 145} to
// {734, 155}.
TEST_P(MatchCounterTest, MyRankStandsAloneInTheSpecialStatesElseOverThePlayersLeft) {
  const CounterCase c = GetParam();
  SetList({Entry(kMe, 12, "我", 0, c.state), Entry(11, 1, "甲")}, 40);
  Rebuilt();
  RunFor(2000);
  MatchListBar* bar = Bar();
  EXPECT_TRUE(bar->GetRankDigits()->IsShown());
  // The rank comes from my own entry, while the 40 beside it comes from the list's head.
  EXPECT_EQ(bar->GetRankDigits()->GetValue(), 12);
  EXPECT_EQ(AnchorX(bar->GetRankDigits()), kBarLeft + c.rankX);
  EXPECT_EQ(AnchorY(bar->GetRankDigits()), kBarTop + c.rankY);
  EXPECT_EQ(bar->GetRestDigits()->IsShown(), c.restShown);
  EXPECT_EQ(bar->GetDivision()->IsShown(), c.restShown);
  if (c.restShown) {
    EXPECT_EQ(bar->GetRestDigits()->GetValue(), 40);
    EXPECT_EQ(AnchorX(bar->GetRestDigits()), kBarLeft + 185);
    EXPECT_EQ(AnchorY(bar->GetRestDigits()), kBarTop + 127);
    EXPECT_EQ(bar->GetDivision()->GetX(), kBarLeft + 178);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchCounterTest,
                         ::testing::Values(CounterCase{"Playing", 0, true, 170, 115},
                                           CounterCase{"Minus1", -1, false, 180, 125},
                                           CounterCase{"Minus2", -2, false, 180, 125},
                                           CounterCase{"Minus4", -4, false, 180, 125},
                                           CounterCase{"Minus3IsNotSpecial", -3, true, 170, 115}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(MatchListTest, NoEntriesOrNobodyLeftHidesTheCounter) {
  SetList({}, 10);
  panels::CDuoSubSystem* panel = Rebuilt();
  EXPECT_FALSE(Bar()->GetRankDigits()->IsShown());
  EXPECT_FALSE(Bar()->GetRestDigits()->IsShown());
  // The other way round: an entry is there but no players are left. The counter goes, while the
  // row stays.
  SetList({Entry(kMe, 3, "我")}, 0);
  Send(panel, shell::EVENT_MATCH_LIST_SORTED);
  EXPECT_FALSE(Bar()->GetRankDigits()->IsShown());
  EXPECT_FALSE(Bar()->GetDivision()->IsShown());
  EXPECT_EQ(Rows().size(), 1u);
}

// --- the clock

TEST(MatchClockLine, TheGameNumberWithARecordElseTheTimeAlone) {
  shell::MatchRecord mine{};
  mine.results[3] = 4;  // games played: the fifth is on
  // 3726 seconds are 1 hour, 2 minutes and 6 seconds, and numbers below ten are padded to two
  // digits.
  EXPECT_EQ(panels::MatchClockLine(3726, &mine),
            " <rgb=115,226,149>总第<rgb=198,255,10> 05 <rgb=115,226,149>局   比赛进行:<rgb=198,255,10>"
            "01小时02分06秒");
  // Without a record there is no game number, and wider leading spaces take its place. Hours are
  // not cut to two digits: 2147483649 seconds are 596523 hours with 849 seconds over, which is 14
  // minutes and 9 seconds.
  EXPECT_EQ(panels::MatchClockLine(1, nullptr),
            "           <rgb=115,226,149>比赛进行:<rgb=198,255,10>00小时00分01秒");
  // The lowest clock word's magnitude and one tick: 2147483649 s.
  EXPECT_EQ(panels::MatchClockLine(2147483649LL, nullptr),
            "           <rgb=115,226,149>比赛进行:<rgb=198,255,10>596523小时14分09秒");
  EXPECT_EQ(panels::SignUpLine(37),
            "    <rgb=115,226,149>本场比赛当前<rgb=255,255,255> 37 <rgb=115,226,149>人报名。");
}

TEST_F(MatchListTest, OneSecondAfterTheStartTheClockShowsOneSecond) {
  panels::CDuoSubSystem* panel = Rebuilt();
  Send(panel, shell::EVENT_MATCH_BEGAN);
  // Stops just short of the first second, so a clock that counted at once on starting would be
  // caught here.
  RunFor(990);
  EXPECT_EQ(Bar()->GetElapsed(), 0);
  RunFor(100);  // the engine starts a task's time at its next pass
  EXPECT_EQ(Bar()->GetElapsed(), 1);
  // The line and its two rules are drawn.
  EXPECT_EQ(Bar()->GetClock()->GetPixelColour(74, 0), 0x426E11u);
  EXPECT_EQ(Bar()->GetClock()->GetPixelColour(75, 19), 0x2C4D09u);
  // The end stops the clock without clearing it: three seconds later it still shows the last
  // value.
  Send(panel, net::EVT_MATCH_ENDED);
  RunFor(3000);
  EXPECT_EQ(Bar()->GetElapsed(), 1);
}

// A negative word means a match already running, with its magnitude the seconds gone by. The
// expected value needs 64 bits, because the magnitude of INT32_MIN does not fit in 32.
struct ClockWordCase {
  int32_t word;
  int64_t afterOneTick;
};

class MatchClockWordTest : public MatchListTest, public ::testing::WithParamInterface<ClockWordCase> {};

TEST_P(MatchClockWordTest, ARunningMatchsClockWordIsJoinedAndTheNextTickAddsOne) {
  const ClockWordCase c = GetParam();
  panels::CDuoSubSystem* panel = Rebuilt();
  // Set after the panel is built and read through RefreshMatchList, so the clock joins at 3725 for
  // -3725 and the one tick within 1100 ms makes it 3726.
  app.matchClock = c.word;
  panel->RefreshMatchList();
  RunFor(1100);
  EXPECT_EQ(Bar()->GetElapsed(), c.afterOneTick);
  // The words 0 and 600 start no task, and the elapsed time stays 0.
  EXPECT_EQ(Bar()->GetClockTask() != 0, c.word < 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchClockWordTest,
                         ::testing::Values(ClockWordCase{-3725, 3726}, ClockWordCase{INT32_MIN, 2147483649LL},
                                           ClockWordCase{0, 0}, ClockWordCase{600, 0}));

TEST_F(MatchListTest, ASecondStartKeepsOneTimer) {
  panels::CDuoSubSystem* panel = Rebuilt();
  Send(panel, shell::EVENT_MATCH_BEGAN);
  RunFor(500);
  Send(panel, shell::EVENT_MATCH_BEGAN);
  // A third way to start the clock, on top of the two start events. It moves the time to 100, and
  // the 3100 ms that follow hold three ticks.
  app.matchClock = -100;
  panel->RefreshMatchList();
  RunFor(3100);
  // One tick a second from 100: two timers would have counted twice as fast.
  EXPECT_EQ(Bar()->GetElapsed(), 103);
}

TEST_F(MatchListTest, TheSignUpCountIsWrittenOnlyBeforeTheStart) {
  panels::CDuoSubSystem* panel = Rebuilt();
  const auto inked = [&] {
    int n = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 230; ++x) n += Bar()->GetClock()->GetPixelAlpha(x, y) != 0 ? 1 : 0;
    return n;
  };
  // The started case goes first, while the surface is still blank; after the other one the drawn
  // line would hide whether anything new was written.
  app.matchStarted = true;
  Send(panel, shell::EVENT_SIGNED_UP_COUNT, 12);
  EXPECT_EQ(inked(), 0);
  app.matchStarted = false;
  Send(panel, shell::EVENT_SIGNED_UP_COUNT, 12);
  EXPECT_GT(inked(), 0);
}

// --- the title

struct TitleCase {
  size_t bytes;
  int32_t width;
  int32_t size;
};

class MatchTitleFontTest : public ::testing::TestWithParam<TitleCase> {};

// The cases fit this rule: the room is the width less 30, and a text fits at 16 pixels a byte. For
// 13 bytes in 238, 208 fits in 208 and gives 32; for 14 bytes, 224 does not, so the size is 2 x
// (208 / 14) = 28.
TEST_P(MatchTitleFontTest, ThirtyTwoWhileTheTextFitsElseTwiceTheRoomEachByteAtLeastOne) {
  const TitleCase c = GetParam();
  // An empty text in a title 20 wide is the delicate case: the room is -10, so even 0 bytes do not
  // fit, and dividing the room by the byte count would divide by zero.
  EXPECT_EQ(panels::MatchTitleFontSize(c.bytes, c.width), c.size);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchTitleFontTest,
                         ::testing::Values(TitleCase{10, 250, 32},   // 160 <= 220
                                           TitleCase{13, 238, 32},   // 208 <= 208
                                           TitleCase{14, 238, 28},   // 2 x (208 / 14 = 14)
                                           TitleCase{300, 250, 1},   // 2 x (220 / 300 = 0)
                                           TitleCase{0, 250, 32},    // an empty text fits
                                           TitleCase{0, 20, 1},      // an empty text, a narrow title
                                           TitleCase{6, 30, 1},      // no room at all
                                           TitleCase{6, 10, 1}));    // less than none

TEST_F(MatchListTest, AnEmptyMatchTextAndAMissingPortraitLeaveTheirPlacesEmpty) {
  // The seat and the text must be in the application before the panel is made and finishes its
  // setup.
  app.seats[1].userId = kMe;
  app.seats[1].character = 4;  // no picture of it in the skin
  app.matchText = "";
  panels::CDuoSubSystem* panel = MakePanel();
  panel->OnInitDone();
  // An alpha of 0 means nothing was drawn at that point. The portrait object itself stays shown.
  EXPECT_EQ(Bar()->GetPortrait()->GetPixelAlpha(24, 24), 0);
  EXPECT_EQ(Bar()->GetTitle()->GetPixelAlpha(100, 15), 0);
  EXPECT_TRUE(Bar()->GetPortrait()->IsShown());
}

// --- presses and the menu

TEST_F(MatchListTest, MyPortraitsPressesAndHoverAskTheServerForMyDetails) {
  panels::CDuoSubSystem* panel = Rebuilt();
  // Looks at the bound events without firing them: all three inputs must carry the same command
  // and my user id to the panel.
  for (uint32_t input : {EVENT_MOUSE_DOWN, EVENT_RBUTTON_DOWN, EVENT_HOVER}) {
    const EngineEvent* bound = Bar()->GetPortrait()->FindBinding(input);
    ASSERT_NE(bound, nullptr) << input;
    EXPECT_EQ(bound->targetId, panel->GetId());
    EXPECT_EQ(bound->eventId, panels::CMD_QUERY_USER);
    EXPECT_EQ(bound->param1, uintptr_t(kMe));
  }
}

TEST_F(MatchListTest, ALeftPressOnARowAsksForThePlayersDetails) {
  SetList({Entry(kMe, 1, "我"), Entry(kOther, 2, "张三")}, 2);
  Rebuilt();
  MatchListBlock* row = Rows()[1];
  // The press needs the row's final place, which is why Rebuilt runs on for a while after sending
  // the event.
  Press(int(row->GetX()), int(row->GetY()));
  Tick();
  EXPECT_TRUE(HasCall("RequestUserQuery " + std::to_string(kOther)));
  EXPECT_EQ(List()->GetSelected(), row);
  EXPECT_TRUE(row->IsHighlighted());
}

// The wheel goes to the focus, which a press on a row gives the list (the
// row's nearest focusable ancestor).
TEST_F(MatchListTest, AfterAPressOnARowTheWheelMovesTheRows) {
  // Twenty rows of 20 make 400 pixels in a bar 150 high, so there is something to scroll.
  std::vector<panels::MatchEntry> entries;
  for (int i = 0; i < 20; ++i) entries.push_back(Entry(100 + i, i + 1, "某"));
  SetList(entries, 20);
  Rebuilt();
  MatchListBlock* pressed = Rows()[1];
  MatchListBlock* lower = Rows()[6];
  const double before = lower->GetY();
  Press(int(pressed->GetX()), int(pressed->GetY()));
  Release(int(pressed->GetX()), int(pressed->GetY()));
  input->OnMouseWheel(int(pressed->GetX()), int(pressed->GetY()), -120, 0);
  RunFor(200);
  // Checked first, because with no scrolling at all the next comparison would hold for rows that
  // never moved.
  ASSERT_GT(List()->GetScrollY(), 0);
  EXPECT_EQ(lower->GetY(), before - List()->GetScrollY());
}

struct CallCase {
  const char* what;
  bool seated, option8;
  bool enabled, called;
};

class MatchCallTest : public MatchListTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(MatchCallTest, TheCallRowIsEnabledWithAChairAndCallsOutsideRoomsKeepingDetailsPrivate) {
  const CallCase c = GetParam();
  app.roomOption8 = c.option8;
  // The chair belongs to the player of the row, not to me.
  if (c.seated) app.seats[0].userId = kOther;
  SetList({Entry(kMe, 1, "我"), Entry(kOther, 2, "张三")}, 2);
  Rebuilt();
  MatchListBlock* row = Rows()[1];
  Command(panels::CMD_MATCH_ROW_RCLICK, row);
  CEngineSprite* popup = List()->GetPopup();
  ASSERT_TRUE(popup->IsShown());
  EXPECT_EQ(popup->GetY(), row->GetY());
  EXPECT_EQ(popup->GetX(), List()->GetRight() - 51 - 20);
  EXPECT_EQ(List()->GetCallRow()->IsInputEnabled(), c.enabled);
  // Sent even when the menu row is disabled, so the list itself has to refuse a player without a
  // chair.
  Command(panels::CMD_MATCH_CALL_PLAYER);
  EXPECT_EQ(HasCall("CallPlayer " + std::to_string(kOther)), c.called);
  // A refused call leaves the menu open; a call that was made closes it.
  EXPECT_EQ(popup->IsShown(), !c.called);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchCallTest,
                         ::testing::Values(CallCase{"AtTheTable", true, false, true, true},
                                           CallCase{"WithoutAChair", false, false, false, false},
                                           CallCase{"DetailsKeptPrivate", true, true, true, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(MatchListTest, TheMenusDetailsAndCopyActOnTheSelectedRowAndHideIt) {
  SetList({Entry(kMe, 1, "我"), Entry(kOther, 2, "张三")}, 2);
  Rebuilt();
  Command(panels::CMD_MATCH_ROW_RCLICK, Rows()[1]);
  Command(panels::CMD_MATCH_COPY_NAME);
  EXPECT_EQ(platform::GetClipboardText(), std::optional<std::string>("张三"));
  EXPECT_FALSE(List()->GetPopup()->IsShown());
  // The copy closed the menu, so it is opened again for the second command.
  Command(panels::CMD_MATCH_ROW_RCLICK, Rows()[1]);
  Command(panels::CMD_MATCH_VIEW_DETAILS);
  EXPECT_TRUE(HasCall("RequestUserQuery " + std::to_string(kOther)));
  EXPECT_FALSE(List()->GetPopup()->IsShown());
}

TEST_F(MatchListTest, LeavingTheSelectedRowTakesItsHighlightAwayAndARebuildForgetsIt) {
  SetList({Entry(kMe, 1, "我"), Entry(kOther, 2, "张三")}, 2);
  panels::CDuoSubSystem* panel = Rebuilt();
  MatchListBlock* row = Rows()[1];
  Command(panels::CMD_MATCH_ROW_RCLICK, row);
  Command(panels::CMD_MATCH_ROW_LEAVE, row);
  EXPECT_FALSE(row->IsHighlighted());
  // Leaving takes the highlight but not the selection, which the menu commands still need to know
  // their row.
  EXPECT_EQ(List()->GetSelected(), row);
  Command(panels::CMD_MATCH_ROW_ENTER, row);
  EXPECT_EQ(row->GetSurface()->GetPixelColour(0, 0), kFrameColour[0]);
  // A press still queued for a row the rebuild replaced names nothing.
  const uint32_t stale = row->GetId();
  Send(panel, shell::EVENT_MATCH_LIST_SORTED);
  RunFor(200);
  EXPECT_EQ(List()->GetSelected(), nullptr);
  // Drops the calls made so far, so that a call found afterwards could only come from the late
  // press.
  app.calls.clear();
  EngineEvent press{List()->GetId(), panels::CMD_MATCH_ROW_CLICK, stale, 0};
  List()->HandleEvent(&press);
  EXPECT_TRUE(app.calls.empty());
  EXPECT_EQ(List()->GetSelected(), nullptr);
}

}  // namespace
}  // namespace panels_test
