// The two-player boards: the name on the face, the placement of the flower
// row, the ready-hand and doubling marks by table size, the shared mark image,
// the face and level panel by table width, the level tip and the level
// notification that fills the player records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/controls/CToolTip.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/LittleEndian.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/duo/CDuoTableView.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

using testsupport::StripImage;
using table::CDuoPlayerBoard;

// Face backgrounds: frames 0, 1 and 2 in colours whose red equals their blue,
// so a pixel reads the same as a BGRA word and as a COLORREF.
constexpr uint32_t kFaceNormal = 0x208020;
constexpr uint32_t kFaceHover = 0x90C090;
constexpr int kFaceWidth = 200;
constexpr int kFaceHeight = 40;
constexpr int kBaseWidth = 240;
constexpr int kBaseHeight = 30;

// The two-player view with nothing built and no layout of its own: the
// boards and the tile metrics come from the test.
struct BoardView : table::CDuoTableView {
  using CDuoTableView::CDuoTableView;
  void OnCreate() override {}
  void Layout() override {}
  void RequestLevelInfo() override { ++levelRequests; }
  int levelRequests = 0;
};

// Element name → width (the widths tell which element an image shows).
struct Element {
  const char* name;
  int width, height, frames;
};
const Element kElements[] = {
    {"animation_AutoPlay", 30, 30, 4}, {"animation_Offline", 32, 30, 4}, {"bit_Duan", 20, 20, 10},
    {"animation_Ready", 60, 20, 1},    {"banker_dice", 16, 16, 6},        {"digit_flower", 8, 10, 10},
    {"花字底", kBaseWidth, kBaseHeight, 1}, {"text_听", 34, 30, 1},   {"text_听牌自动打", 90, 30, 1},
    {"加倍字", 60, 30, 1},             {"不加倍", 70, 30, 1},             {"玩家信息框", 135, 44, 1},
    {"春", 24, 24, 3}, {"夏", 24, 24, 3}, {"秋", 24, 24, 3}, {"冬", 24, 24, 3},
    {"梅", 24, 24, 3}, {"兰", 24, 24, 3}, {"竹", 24, 24, 3}, {"菊", 24, 24, 3},
};

using Images = std::vector<std::unique_ptr<StripImage>>;

void AddBoardImages(HeadlessEngine& engine, Images& images) {
  const auto add = [&](const char* name, int w, int h, std::vector<uint32_t> colours) {
    images.push_back(std::make_unique<StripImage>(w, h, std::move(colours)));
    engine.paint->AddImageCopy(&images.back()->placement, name);
  };
  add("PlayerBoardSmall", kFaceWidth, kFaceHeight, {0xFF208020, 0xFF505050, 0xFF90C090});
  for (const Element& e : kElements) add(e.name, e.width, e.height, std::vector<uint32_t>(size_t(e.frames), 0xFF406040));
}

class PlayerBoardTest : public testing::Test {
 protected:
  void SetUp() override {
    AddBoardImages(engine_, images_);
    view_->SetName("MainGame");
    engine_.objects->AddObject(view_, engine_.root);
    auto* frame = new CEngineActor;
    frame->SetName("GameFrame");
    engine_.objects->AddObject(frame, engine_.root);
    frameId_ = frame->GetId();
    view_->m_nHandTileHeight = 60;
    for (int seat : {3, 1}) {
      auto* board = new CDuoPlayerBoard;
      view_->AddObject(board);
      board->Build(seat);
      view_->m_apPlayerBoards[size_t(seat)] = board;
    }
    SetTable(1080, 600);
  }

  void SetTable(int width, int height) {
    const EngineRect rect{0, 0, width, height};
    view_->SetAreaRect(&rect);
    for (int seat : {3, 1}) Board(seat)->PlaceBoard();
  }

  CDuoPlayerBoard* Board(int seat) const {
    return static_cast<CDuoPlayerBoard*>(view_->m_apPlayerBoards[size_t(seat)]);
  }

  static int Width(CEngineObject* image) {
    ImagePlacement placement;
    return image->GetGraphic()->GetPlacement(&placement)->width;
  }
  static int Frame(CEngineObject* image) { return image->GetGraphic()->GetFrame(); }

  static int Bindings(CEngineObject* object, uint32_t source) {
    int count = 0;
    for (int32_t pos = 0; object->FindNextBinding(source, &pos) != nullptr;) ++count;
    return count;
  }

  void Playing(bool on) { store_.SetGameFlags(on ? table::GAME_FLAG_PLAYING : 0); }

  void KnowLevel(int chair, int32_t level, int32_t experience) {
    app_.Seat(chair).level = level;
    app_.Seat(chair).levelExperience = experience;
    app_.Seat(chair).levelKnown = 1;
  }

  HeadlessEngine engine_{1280, 1024};
  Images images_;
  TableApp app_;
  table::CDuoGameData store_{app_};
  BoardView* view_ = new BoardView(table::DuoTableLinks{&app_, nullptr, nullptr, &store_});
  uint32_t frameId_ = 0;
};

TEST(PlayerBoardName, ShortNamesStayAndLongOnesAreCutAtAWholeCharacter) {
  const CDuoPlayerBoard board;
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"abcdefghi", "abcdefghi"},
      {"abcdefghij", "abcdefgh.."},
      {"abcdefghijklmnop", "abcdefgh.."},
      {"张三李四", "张三李四"},            // 8 bytes
      {"张三李四王五", "张三李四.."},      // 12 bytes, the cut between characters
      {"abcdefg张x", "abcdefg.."},         // the character over bytes 7 and 8 goes whole
      {"a张三李四王", "a张三李.."},         // the same from an odd start
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(board.ShortenName(name), shown) << name.size();
}

TEST(PlayerBoardLevel, TitlesAndTipsFollowTheLevelSteps) {
  const std::pair<int32_t, const char*> titles[] = {{-5, "初出茅庐"}, {0, "初出茅庐"},  {1, "初出茅庐"},
                                                    {5, "初出茅庐"},  {6, "略知一二"},  {95, "技冠群雄"},
                                                    {96, "罕有敌手"}, {1000, "罕有敌手"}};
  for (const auto& [level, title] : titles) EXPECT_STREQ(CDuoPlayerBoard::LevelTitle(level), title) << level;
  EXPECT_EQ(CDuoPlayerBoard::LevelTipText(20, 5), "20级(5经验)");
  EXPECT_EQ(CDuoPlayerBoard::LevelTipText(21, 7), "21级(7经验)\r\n换牌99折");
  EXPECT_EQ(CDuoPlayerBoard::LevelTipText(30, 0), "30级(0经验)\r\n换牌98折");
  EXPECT_EQ(CDuoPlayerBoard::LevelTipText(95, 1), "95级(1经验)\r\n换牌64折");
  EXPECT_EQ(CDuoPlayerBoard::LevelTipText(100, 2), "100级(2经验)\r\n换牌60折");
  EXPECT_EQ(CDuoPlayerBoard::LevelTipText(250, 3), "250级(3经验)\r\n换牌60折");
}

TEST_F(PlayerBoardTest, BoardsSitAtTheMiddleOfTheirEdge) {
  // Face 200 x 40 on {0, 0, 1080, 600}: the own board 4 px into the bottom edge.
  EXPECT_EQ(Board(3)->GetX(), 540);
  EXPECT_EQ(Board(3)->GetY(), 584);
  EXPECT_EQ(Board(1)->GetX(), 540);
  EXPECT_EQ(Board(1)->GetY(), 20);
  // The auto-play mark right of the own face, left of the opposite one.
  EXPECT_EQ(Board(3)->m_pMarkImage->GetX(), 640 + 35);
  EXPECT_EQ(Board(1)->m_pMarkImage->GetX(), 440 - 50);
  EXPECT_EQ(Board(1)->m_pMarkImage->GetY(), 23);
  // Level panels 135 x 108: W/30 from the left; the own one above its 44 px frame.
  EXPECT_EQ(Board(3)->m_pLevelPanel->GetX(), 36 + 67);
  EXPECT_EQ(Board(3)->m_pLevelPanel->GetY(), 600 - 54 - 44 - 25);
  EXPECT_EQ(Board(1)->m_pLevelPanel->GetY(), 12 + 54);
}

TEST(PlayerBoardPlacement, TheViewsLayoutPlacesTheBoardsItBuilt) {
  HeadlessEngine engine{1280, 1024};
  Images images;
  AddBoardImages(engine, images);
  TableApp app;
  table::CDuoGameData store{app};
  auto* view = new table::CDuoTableView(table::DuoTableLinks{&app, nullptr, nullptr, &store});
  view->SetName("MainGame");
  engine.objects->AddObject(view, engine.root);
  const EngineRect area{100, 50, 1124, 818};
  view->SetAreaRect(&area);
  view->Layout();
  // Own chair 0 at the bottom, chair 1 at the top, both in the middle.
  ASSERT_NE(view->m_apPlayerBoards[3], nullptr);
  ASSERT_NE(view->m_apPlayerBoards[1], nullptr);
  EXPECT_EQ(view->m_apPlayerBoards[3]->GetX(), 612);
  EXPECT_EQ(view->m_apPlayerBoards[3]->GetY(), 818 - 20 + 4);
  EXPECT_EQ(view->m_apPlayerBoards[1]->GetX(), 612);
  EXPECT_EQ(view->m_apPlayerBoards[1]->GetY(), 50 + 20);
}

TEST_F(PlayerBoardTest, FlowerRowIsBesideTheFaceOnlyOnWideTablesOfPlayersBetweenHands) {
  struct Case {
    const char* what;
    int width;
    bool lookerOn;
    int seat;
    int baseX, baseY;
    bool playing = false;
  };
  // Narrow own row: face left 440 - 120 + 60; wide: face centre 540 + 40. In a hand the face shows on
  // every table, the row beside it.
  const Case cases[] = {
      {"own, 1080", 1080, false, 3, 380, 580}, {"own, 1081", 1081, false, 3, 580, 580},
      {"own, looker-on", 1081, true, 3, 380, 580}, {"top, 1080", 1080, false, 1, 755, 18},
      {"top, 1081", 1081, false, 1, 580, 20}, {"own, 1081, in a hand", 1081, false, 3, 380, 580, true},
      {"top, 1081, in a hand", 1081, false, 1, 755, 18, true},
  };
  for (const Case& c : cases) {
    app_.CmdLine().lookerOn = c.lookerOn;
    Playing(c.playing);
    SetTable(c.width, 600);
    const CDuoPlayerBoard* board = Board(c.seat);
    EXPECT_EQ(board->m_pFlowerRowBase->GetX(), c.baseX) << c.what;
    EXPECT_EQ(board->m_pFlowerRowBase->GetY(), c.baseY) << c.what;
    for (int i = 0; i < CDuoPlayerBoard::FLOWER_MARKS; ++i) {
      EXPECT_EQ(board->m_apFlowerMarks[size_t(i)]->GetX(), c.baseX - kBaseWidth / 2 + 15 + 17 + 27 * i) << c.what;
      EXPECT_EQ(board->m_apFlowerMarks[size_t(i)]->GetY(), c.baseY) << c.what;
    }
  }
}

TEST_F(PlayerBoardTest, DoublingMarkFollowsTheTableHeight) {
  view_->m_aTileMetrics[21] = 10;
  view_->m_aTileMetrics[22] = 5;
  struct Case {
    int height;
    int x, ownY, topY;
  };
  // x = W + e - 180; own y = H - 60 - m - a - 115; top y = 10 + 5 + m + 107.
  const Case cases[] = {{599, 950, 374, 122}, {600, 950, 355, 127}, {601, 900, 356, 127},
                        {767, 900, 522, 127}, {768, 900, 521, 129}, {900, 900, 651, 131}};
  for (const Case& c : cases) {
    SetTable(1080, c.height);
    EXPECT_EQ(Board(3)->m_pDoubleMark->GetX(), c.x) << c.height;
    EXPECT_EQ(Board(3)->m_pDoubleMark->GetY(), c.ownY) << c.height;
    EXPECT_EQ(Board(1)->m_pDoubleMark->GetY(), c.topY) << c.height;
  }
}

TEST_F(PlayerBoardTest, ReadyHandMarksByTableWidth) {
  // Own: y = 600 - 60 - 35 - 15 - 5, 10 lower up to 1080.
  SetTable(1080, 600);
  EXPECT_EQ(Board(3)->m_pTingMark->GetX(), 525);
  EXPECT_EQ(Board(3)->m_pTingMark->GetY(), 495);
  EXPECT_EQ(Board(3)->m_pTingAutoMark->GetX(), 540);
  SetTable(1200, 600);
  EXPECT_EQ(Board(3)->m_pTingAutoMark->GetY(), 485);
  // Top: at a fifth of the table's width, 8 below the face's middle (600, 20).
  EXPECT_EQ(Board(1)->m_pTingMark->GetX(), 1200 / 5);
  EXPECT_EQ(Board(1)->m_pTingMark->GetY(), 28);
  Board(3)->ShowTingMark(1);
  Board(1)->ShowTingMark(1);
  EXPECT_TRUE(Board(3)->m_pTingAutoMark->IsShown());
  EXPECT_FALSE(Board(3)->m_pTingMark->IsShown());
  EXPECT_TRUE(Board(1)->m_pTingMark->IsShown());
  Board(3)->ShowTingMark(0);
  EXPECT_FALSE(Board(3)->m_pTingAutoMark->IsShown());
}

TEST_F(PlayerBoardTest, DoublingMarkShowsTheChoiceAndHides) {
  CDuoPlayerBoard* board = Board(3);
  board->ShowDoubleMark(1, 0);  // shown, not doubled: "不加倍"
  EXPECT_TRUE(board->m_pDoubleMark->IsShown());
  EXPECT_EQ(Width(board->m_pDoubleMark), 70);
  board->ShowDoubleMark(1, 1);
  EXPECT_EQ(Width(board->m_pDoubleMark), 60);
  board->ShowDoubleMark(0, 0);
  EXPECT_FALSE(board->m_pDoubleMark->IsShown());
}

TEST_F(PlayerBoardTest, TheSharedMarkImageEndsOnTheDanMarkOrHidden) {
  CDuoPlayerBoard* board = Board(3);
  for (bool match : {false, true}) {
    app_.SetMatchMode(match);
    app_.Match(0).hasValue = 1;
    app_.Match(0).value = 3;
    // Taking the chair leaves the process's random sequence alone, in match rooms too.
    std::srand(77);
    const int expected = std::rand();
    std::srand(77);
    board->ShowRankMark(0);
    EXPECT_EQ(std::rand(), expected) << match;
    board->ShowAutoPlay(1);
    EXPECT_TRUE(board->m_pMarkImage->IsShown());
    EXPECT_EQ(Width(board->m_pMarkImage), 30);
    board->ShowOffline(1);
    EXPECT_EQ(Width(board->m_pMarkImage), 32);
    board->ShowAutoPlay(0);
    EXPECT_EQ(board->IsOffline(), 1);
    EXPECT_EQ(board->m_pMarkImage->GetAlpha(), 1.0);
    EXPECT_EQ(bool(board->m_pMarkImage->IsShown()), match) << match;
    if (match) {
      EXPECT_EQ(Width(board->m_pMarkImage), 20);
      EXPECT_EQ(Frame(board->m_pMarkImage), 3);
    }
    board->Clear();
    board->ShowAutoPlay(0);  // no chair: no dan mark
    EXPECT_FALSE(board->m_pMarkImage->IsShown());
    EXPECT_FALSE(board->IsShown());
  }
}

TEST_F(PlayerBoardTest, FlowerRowLightsTheChairsFlowers) {
  CDuoPlayerBoard* board = Board(3);
  board->ShowRankMark(0);
  board->ShowFlowerTiles();  // no flowers: all eight unlit
  for (CEngineImage* mark : board->m_apFlowerMarks) {
    EXPECT_TRUE(mark->IsShown());
    EXPECT_EQ(Frame(mark), 0);
  }
  // Chair 0's flowers: count at +4804, tiles from +4228; 150 is no flower of the row.
  uint8_t* info = store_.GetTableInfo().data();
  const int32_t flowers[] = {136, 143, 150, 138};
  platform::WriteLe32(info + 4804, 4);
  for (size_t i = 0; i < 4; ++i) platform::WriteLe32(info + 4228 + 4 * i, uint32_t(flowers[i]));
  board->ShowFlowerTiles();
  const int lit[] = {2, 0, 2, 0, 0, 0, 0, 2};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(Frame(board->m_apFlowerMarks[i]), lit[i]) << i;
  platform::WriteLe32(info + 4804, 1000);  // a damaged count reads no further than the row
  board->ShowFlowerTiles();
  board->HideFlowerRow();
  EXPECT_FALSE(board->m_pFlowerRowBase->IsShown());
  board->PlayFlowerMark(8, nullptr);
  board->PlayFlowerMark(-1, nullptr);
}

// During a hand a player sees the face on every table, the table made wider or narrower in the hand
// too; between hands the level panel.
TEST_F(PlayerBoardTest, APlayerSeesTheFaceDuringAHandAndTheLevelPanelBetweenHands) {
  CDuoPlayerBoard* board = Board(3);
  KnowLevel(0, 30, 1234);
  Playing(true);
  SetTable(1080, 600);
  board->ShowRankMark(0);
  for (const int width : {1080, 1081, 1920, 800, 1080}) {
    SetTable(width, 600);
    board->ShowDetailTip();
    EXPECT_TRUE(board->m_pFace->IsShown()) << width;
    EXPECT_FALSE(board->m_pLevelPanel->IsShown()) << width;
  }
  EXPECT_EQ(board->m_pFace->GetPixelColour(1, 1), kFaceNormal);
  ASSERT_NE(board->m_pFaceTip, nullptr);

  Playing(false);
  SetTable(1081, 600);
  board->ShowDetailTip();
  EXPECT_FALSE(board->m_pFace->IsShown());
  EXPECT_TRUE(board->m_pLevelPanel->IsShown());
  EXPECT_EQ(Bindings(board->m_pLevelPanel, EVENT_MOUSE_DOWN), 1);
  EXPECT_EQ(board->m_pLevelPanel->FindBinding(EVENT_MOUSE_DOWN)->targetId, frameId_);
  EXPECT_EQ(board->m_pLevelPanel->FindBinding(EVENT_MOUSE_DOWN)->param1, 11u);
  // Refreshed again: the information frame keeps its one tip.
  CToolTip* levelTip = board->m_pLevelTip;
  board->ShowDetailTip();
  EXPECT_EQ(board->m_pLevelTip, levelTip);
  EXPECT_EQ(Bindings(board->m_pLevelInfoFrame, EVENT_MOUSE_ENTER), 1);

  // Between hands a narrow table shows the panel too, once the level is known.
  SetTable(1080, 600);
  Playing(false);
  board->HideLevelPanel();
  app_.Seat(0).levelKnown = 0;
  board->ShowDetailTip();
  EXPECT_FALSE(board->m_pFace->IsShown());
  EXPECT_FALSE(board->m_pLevelPanel->IsShown());
  KnowLevel(0, 30, 1234);
  board->ShowDetailTip();
  EXPECT_TRUE(board->m_pLevelPanel->IsShown());
}

TEST_F(PlayerBoardTest, ALookerOnAlwaysSeesTheFace) {
  app_.CmdLine().lookerOn = 1;
  KnowLevel(0, 30, 1234);
  SetTable(1300, 600);
  CDuoPlayerBoard* board = Board(3);
  board->ShowRankMark(0);
  EXPECT_TRUE(board->m_pFace->IsShown());
  EXPECT_FALSE(board->m_pLevelPanel->IsShown());
  EXPECT_NE(board->m_pFaceTip, nullptr);
  engine_.Tick();
  EXPECT_EQ(view_->levelRequests, 1);
}

// A server repeating a chair's arrival costs one level request per player
// who took the chair, not one per arrival.
TEST_F(PlayerBoardTest, RepeatedArrivalsAskTheLevelsOncePerPlayer) {
  CDuoPlayerBoard* board = Board(3);
  const struct {
    const char* step;
    int32_t player;  // 0: the chair is cleared first
    int arrivals;
    int requestsAfter;
  } steps[] = {
      {"a player arrives again and again", 600, 50, 1},
      {"another player on the chair", 601, 50, 2},
      {"the first player back", 600, 3, 3},
      {"the same player after the chair was cleared", 0, 2, 4},
  };
  for (const auto& s : steps) {
    if (s.player == 0) {
      board->Clear();
    } else {
      app_.Seat(0).userId = s.player;
    }
    for (int i = 0; i < s.arrivals; ++i) board->ShowRankMark(0);
    engine_.Tick();
    EXPECT_EQ(view_->levelRequests, s.requestsAfter) << s.step;
  }
}

// The level requests of a burst of arrivals (new players on both chairs, each
// arriving again and again) go out as one, once the engine runs after the burst.
TEST_F(PlayerBoardTest, ABurstOfArrivalsAsksTheLevelsOnceAfterTheBurst) {
  for (int round = 1; round <= 2; ++round) {
    app_.Sit(0, 600 + round, "Carol");
    app_.Sit(1, 700 + round, "Dave");
    for (int i = 0; i < 20; ++i) {
      Board(3)->ShowRankMark(0);
      Board(1)->ShowRankMark(1);
    }
    EXPECT_EQ(view_->levelRequests, round - 1) << "during burst " << round;
    engine_.Tick();
    EXPECT_EQ(view_->levelRequests, round) << "after burst " << round;
    engine_.Tick();
    EXPECT_EQ(view_->levelRequests, round) << "a tick later, burst " << round;
  }
}

// What a board shows of its chair, and the chairs' starts (a cleared board
// clears its chair's start), as one text to compare.
std::string MarksOf(const std::vector<CDuoPlayerBoard*>& boards, const table::CDuoGameData& store) {
  std::string marks;
  for (const CDuoPlayerBoard* board : boards) {
    marks += "board " + std::to_string(board->m_nSeat) + ": chair " + std::to_string(board->m_nChair) +
             (board->IsShown() ? " shown" : " hidden");
    if (board->m_pMarkImage->IsShown()) marks += " mark " + std::to_string(board->m_pMarkImage->GetGraphic()->GetFrame());
    if (board->m_pLevelPanel->IsShown()) marks += " level panel";
    if (board->m_pFace->IsShown()) {
      marks += " face";
      for (int y = 1; y < kFaceHeight; y += 6)
        for (int x = 1; x < kFaceWidth; x += 9) marks += " " + std::to_string(board->m_pFace->GetPixelColour(x, y));
    }
    if (const auto* click = board->m_pFace->FindBinding(EVENT_MOUSE_DOWN))
      marks += " click for " + std::to_string(click->param1);
    marks += "\n";
  }
  for (int chair : {0, 1}) marks += "chair " + std::to_string(chair) + (store.IsChairStarted(chair) ? " started\n" : "\n");
  return marks;
}

// A burst of arrivals and departures marks the boards on the engine's next
// turn, once, and ends as the plain handling of each record in turn: over
// random bursts, with the players' levels and dan marks changing between
// arrivals and both chairs started before each burst.
TEST_F(PlayerBoardTest, ABurstOfArrivalsEndsWithTheMarksOfEachArrivalInTurn) {
  struct Step {
    int chair;
    bool arrives;
    int32_t player, level;  // level < 0: not known
    int grade;              // < 0: no dan mark
  };
  const std::vector<CDuoPlayerBoard*> boards{Board(3), Board(1)};
  const auto startBurst = [&] {
    for (CDuoPlayerBoard* board : boards) board->Clear();
    for (int chair : {0, 1}) {
      app_.Sit(chair, 0, "");
      app_.Seat(chair).levelKnown = 0;
      app_.Match(chair).hasValue = 0;
      std::vector<uint8_t> start(16, 0);
      platform::WriteLe32(start.data() + 12, uint32_t(chair));
      store_.MarkChairStarted(start);
    }
  };
  const auto seat = [&](const Step& step) {
    app_.Sit(step.chair, step.player, "player" + std::to_string(step.player));
    app_.Seat(step.chair).levelKnown = step.level >= 0 ? 1 : 0;
    app_.Seat(step.chair).level = step.level;
    app_.Match(step.chair).hasValue = step.grade >= 0 ? 1 : 0;
    app_.Match(step.chair).value = step.grade;
  };
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    const auto below = [&](int n) { return int(random() % uint32_t(n)); };
    app_.SetMatchMode(below(2) == 0);
    Playing(below(2) == 0);
    std::vector<Step> burst(size_t(1 + below(30)));
    bool departures = false;
    for (Step& step : burst) {
      step = Step{below(2), below(5) != 0, 600 + below(4), below(3) == 0 ? -1 : below(40), below(3) - 1};
      departures = departures || !step.arrives;
    }

    startBurst();
    const std::string before = MarksOf(boards, store_);
    for (const Step& step : burst) {
      std::vector<uint8_t> record(320, 0);
      platform::WriteLe32(record.data() + 144, uint32_t(step.chair));
      if (step.arrives) seat(step);
      EngineEvent ev{view_->GetId(), step.arrives ? table::CMahjongTableView::EVENT_PLAYER_ENTERED
                                                  : table::CMahjongTableView::EVENT_PLAYER_LEFT,
                     uintptr_t(record.data()), record.size()};
      view_->HandleEvent(&ev);
    }
    if (!departures) {
      EXPECT_EQ(MarksOf(boards, store_), before) << "marked during burst " << seed;
    }
    engine_.Tick();
    const std::string afterTheTurn = MarksOf(boards, store_);

    startBurst();
    for (const Step& step : burst) {
      CDuoPlayerBoard* board = step.chair == 0 ? Board(3) : Board(1);
      if (step.arrives) {
        seat(step);
        board->ShowRankMark(step.chair);
      } else {
        board->Clear();
      }
    }
    engine_.Tick();
    EXPECT_EQ(afterTheTurn, MarksOf(boards, store_)) << "burst " << seed << " of " << burst.size();
  }
}

TEST_F(PlayerBoardTest, TenHoversLeaveOneTipOnTheFace) {
  CDuoPlayerBoard* board = Board(3);
  KnowLevel(0, 30, 1234);
  Playing(true);
  board->ShowRankMark(0);
  CToolTip* tip = board->m_pFaceTip;
  for (int i = 0; i < 10; ++i) {
    EngineEvent on{board->GetId(), table::EVENT_BOARD_HOVER_ON, 0, 0};
    board->HandleEvent(&on);
    EXPECT_EQ(board->m_pFace->GetPixelColour(1, 1), kFaceHover) << i;
    EngineEvent off{board->GetId(), table::EVENT_BOARD_HOVER_OFF, 0, 0};
    board->HandleEvent(&off);
    EXPECT_EQ(board->m_pFace->GetPixelColour(1, 1), kFaceNormal) << i;
  }
  EXPECT_EQ(board->m_pFaceTip, tip);
  // The board's own hover binding and the one tip's.
  EXPECT_EQ(Bindings(board->m_pFace, EVENT_MOUSE_ENTER), 2);
  EXPECT_EQ(Bindings(board->m_pFace, EVENT_MOUSE_LEAVE), 2);
  EXPECT_EQ(board->m_pFace->FindBinding(EVENT_MOUSE_DOWN)->param1, 11u);
}

TEST_F(PlayerBoardTest, LevelRecordsFillOnlyTheRecordsOfTheTablesPlayers) {
  const auto record = [](int32_t userId, int32_t chair, int32_t level, int32_t experience) {
    return PayloadBuilder(68).Word(0, W(userId)).Word(12, W(chair)).Word(28, W(level)).Word(32, W(experience)).Bytes();
  };
  view_->OnLevelUpdate(record(22, 1, 30, 1234));
  EXPECT_EQ(app_.Seat(1).level, 30);
  EXPECT_EQ(app_.Seat(1).levelExperience, 1234);
  EXPECT_EQ(app_.Seat(1).levelKnown, 1);
  EXPECT_TRUE(Board(1)->m_pLevelPanel->IsShown());

  view_->OnLevelUpdate(record(99, 0, 7, 8));  // another user than the one in chair 0
  EXPECT_EQ(app_.Seat(0).levelKnown, 0);
  for (int32_t chair : {-1, 2, 7, 1000}) {
    app_.Sit(7, 99, "Carol");
    view_->OnLevelUpdate(record(99, chair, 7, 8));
    EXPECT_EQ(app_.Seat(7).levelKnown, 0) << chair;
  }
  // A short record reads as zeros: user 11 of chair 0 and level 0.
  view_->OnLevelUpdate(PayloadBuilder(8).Word(0, 11).Bytes());
  EXPECT_EQ(app_.Seat(0).levelKnown, 1);
  EXPECT_EQ(app_.Seat(0).level, 0);

  // A looker-on takes the figures whoever the record names.
  app_.CmdLine().lookerOn = 1;
  view_->OnLevelUpdate(record(99, 1, 40, 5));
  EXPECT_EQ(app_.Seat(1).level, 40);
}

}  // namespace
}  // namespace tabletest
