// The two-player view as the engine creates it: its children in their order
// and counts, the tile metrics of each screen size, the own hand row's
// rectangle and the places of the view's widgets after a layout, all
// computed by hand from the table's description.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineCursor.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/LittleEndian.h"
#include "shell/app/GameAppServices.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "table/boards/CGameResultPanel.h"
#include "table/sprites/CMahjongDigits.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"
#include "tests/table/SkinnedTable.h"
#include "tests/table/StandInPanels.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

using table::CDuoTableView;
using testsupport::StripImage;

// The application with the GAMESET volumes a player chose.
struct VolumeApp : TableApp {
  int GetBkVolume() const override { return 30; }
  int GetSoundVolume() const override { return 80; }
};

// Skin images of known sizes for the widgets the layout places.
constexpr SkinSize kBuildSkin[] = {
    {"btn_StartGame", 100, 40},   {"bit_slogan", 200, 30},       {"btn_AskCardView", 60, 24},
    {"dice1_00", 20, 20},         {"bit_skillbk", 150, 50},      {"btn_AutoPlay", 30, 32},
    {"btn_Volume", 30, 32},       {"btn_Sort", 30, 32},          {"btn_HideSkill", 12, 40},
    {"btn_ShowSkill", 12, 40},    {"bit_volumebk", 180, 280},    {"btn_VolumeOn", 24, 24},
    {"slider_bk", 10, 100},       {"slider_bar", 10, 100},       {"低保", 64, 48},
    {"充值按钮", 70, 50},         {"排行榜图标按钮", 60, 60},   {"自动设银按钮", 90, 30},
    {"自动设银按钮小", 60, 20},   {"btn_AskCardViewSmall", 50, 20}, {"btn_十局抽大奖", 80, 40},
    {"btn_十局抽大奖提示", 80, 40}, {"bit_十局一抽奖信息", 400, 300}, {"签到和排行榜底框", 500, 480},
};

// A registered two-player view on a screen of the given size, with skin
// images of known sizes; the view's area is set by the test.
struct BuiltTable {
  BuiltTable(int screenW, int screenH, bool lookerOn = false) : engine(screenW, screenH) {
    app.CmdLine().lookerOn = lookerOn ? 1 : 0;
    for (const SkinSize& size : kBuildSkin) {
      images.push_back(std::make_unique<StripImage>(size.w, size.h, std::vector<uint32_t>{0xFF808080}));
      engine.paint->AddImageCopy(&images.back()->placement, size.name);
    }
    view = new CDuoTableView(table::DuoTableLinks{&app, &services, nullptr, &store});
    // Named before it is added, as the game frame names its table view.
    view->SetName(shell::MAIN_GAME_NAME);
    engine.objects->AddObject(view, engine.root);
  }
  void Area(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const EngineRect r{left, top, right, bottom};
    view->SetAreaRect(&r);
  }

  InstalledPanels panels;
  HeadlessEngine engine;
  VolumeApp app;
  table::CDuoGameData store{app};
  shell::GameAppServices services{app, nullptr, nullptr, &store};
  std::vector<std::unique_ptr<StripImage>> images;
  CDuoTableView* view = nullptr;
};

struct Centre {
  double x;
  double y;
  friend bool operator==(const Centre&, const Centre&) = default;
};
std::ostream& operator<<(std::ostream& out, const Centre& c) { return out << "(" << c.x << ", " << c.y << ")"; }
Centre At(const CEngineObject* object) { return {object->GetX(), object->GetY()}; }
}  // namespace
}  // namespace tabletest

inline std::ostream& operator<<(std::ostream& out, const EngineRect& r) {
  return out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace tabletest {
namespace {

TEST(TableBuild, CreationMakesEveryChildInTheBuildersOrder) {
  BuiltTable t(1024, 768);
  CDuoTableView& v = *t.view;
  // The pool: 168 game sprites, each its own object, reset and hidden.
  std::set<const table::CMahjongTileSprite*> distinct;
  for (const table::CMahjongTileSprite* sprite : v.m_apTileSprites) {
    ASSERT_NE(dynamic_cast<const table::CDuoTileSprite*>(sprite), nullptr);
    distinct.insert(sprite);
    EXPECT_FALSE(sprite->IsShown() != 0);
    EXPECT_EQ(sprite->m_nTileId, 200);
    EXPECT_EQ(sprite->m_nSeat, -1);
    EXPECT_EQ(sprite->m_nIndex, -1);
    EXPECT_EQ(sprite->m_nRowKind, table::ROW_FREE);
    // The pointer over its picture, and its right button, reach the view.
    for (uint32_t source : {EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE, EVENT_RBUTTON_DOWN}) {
      int32_t pos = 0;
      const EngineEvent* target = sprite->m_pTileImage->FindNextBinding(source, &pos);
      ASSERT_NE(target, nullptr) << source;
      EXPECT_EQ(target->targetId, v.GetId()) << source;
    }
    // No backing before a tile is thrown.
    EXPECT_FALSE(sprite->ThrowBackMade());
  }
  EXPECT_EQ(distinct.size(), 168u);
  // Own chair 0 on the bottom seat, chair 1 on the top one.
  EXPECT_EQ(v.m_nChairCount, 2);
  ASSERT_NE(dynamic_cast<table::CDuoPlayerBoard*>(v.m_apPlayerBoards[3]), nullptr);
  ASSERT_NE(dynamic_cast<table::CDuoPlayerBoard*>(v.m_apPlayerBoards[1]), nullptr);
  EXPECT_EQ(v.m_apPlayerBoards[0], nullptr);
  EXPECT_EQ(v.m_apPlayerBoards[2], nullptr);
  // The cursor is the engine's input listener.
  ASSERT_NE(v.m_pCursor, nullptr);
  EXPECT_EQ(t.engine.objects->FindObjectByName("object_cursor"), v.m_pCursor);
  EXPECT_EQ(t.engine.input->GetInputListener(), v.m_pCursor->GetId());

  // Object ids follow the order of creation: clock, cursor, boards, dice,
  // tile sprites, action buttons, toolbar, panels (the family's last).
  const std::vector<std::pair<const char*, const CEngineObject*>> order = {
      {"clock hand", v.m_pClockHand},
      {"clock digits", v.m_pClockDigits},
      {"cursor", v.m_pCursor},
      {"own board", v.m_apPlayerBoards[3]},
      {"top board", v.m_apPlayerBoards[1]},
      {"first die", v.m_apDice[0]},
      {"last die", v.m_apDice[3]},
      {"first sprite", v.m_apTileSprites[0]},
      {"last sprite", v.m_apTileSprites[167]},
      {"start button", v.m_pBtnStart},
      {"chow button", v.m_pBtnChow},
      {"auto-play button", v.m_pBtnAutoPlay},
      {"show-toolbar button", v.m_pBtnShowSkill},
      {"toolbar", v.m_pSkillPanel},
      {"volume panel", v.m_pVolumePanel},
      {"music slider", v.m_pMusicSlider},
      {"sound slider", v.m_pSoundSlider},
      {"settlement panel", v.m_pResultPanel},
      {"lottery button", v.m_pBtnTenRoundLottery},
      {"subsidy button", v.m_pBtnSubsidy},
      {"ranking button", v.m_pBtnRanking},
      {"auto refill button", v.m_pBtnAutoRefill},
      {"show-activity button", v.m_pBtnShowAct},
      {"small see-cards button", v.m_pBtnAskCardViewSmall},
      {"slogan", v.m_pSlogan},
      {"sort effect", v.m_pSortHandImage},
  };
  for (size_t i = 0; i < order.size(); ++i) {
    ASSERT_NE(order[i].second, nullptr) << order[i].first;
    if (i > 0) {
      EXPECT_LT(order[i - 1].second->GetId(), order[i].second->GetId()) << order[i].first;
    }
  }
  // Volumes from the settings, the 60-second timer running.
  EXPECT_FLOAT_EQ(v.m_fMusicVolume, 0.3f);
  EXPECT_FLOAT_EQ(v.m_fSoundVolume, 0.8f);
  EXPECT_NE(v.m_hLotteryTimer, 0u);
  // Hidden groups, and the chest button disabled until the chest opens.
  EXPECT_FALSE(v.m_pLotteryInfo->IsShown() != 0);
  EXPECT_EQ(v.m_pRankingFrame, nullptr) << "the ranking board comes when it first shows";
  EXPECT_FALSE(v.m_pBtnOpenChest->IsInputEnabled());
  EXPECT_NEAR(v.m_pSkillPanel->GetZ(), 9999.0, 0.5);
  // Above the settlement's boards (at 60001); a button draws its image just above its own depth.
  EXPECT_NEAR(v.m_pBtnSubsidy->GetZ(), 65000.0, 1.0);
}

TEST(TableBuild, ShowActButtonIsMadeOncePerView) {
  BuiltTable t(1024, 768);
  CImageButton* first = t.view->m_pBtnShowAct;
  ASSERT_NE(first, nullptr);
  t.view->CreatePanels();
  EXPECT_EQ(t.view->m_pBtnShowAct, first);
}

// The toolbar, the volume panel and the slogan are made blank and hidden:
// each draws its picture when it first shows, as the plain framed sprite
// holds it.
TEST(TableBuild, TheToolbarTheVolumePanelAndTheSloganAreDrawnWhenTheyFirstShow) {
  BuiltTable t(1024, 768);
  CDuoTableView& v = *t.view;
  const auto pixels = [](const CEngineSprite& sprite) {
    const uint32_t* p = sprite.GetPixels();
    return std::vector<uint32_t>(p, p + size_t(sprite.GetCanvasWidth()) * size_t(sprite.GetCanvasHeight()));
  };
  for (const auto& [sprite, picture] : {std::pair{v.m_pSkillPanel, "bit_skillbk"},
                                        {v.m_pVolumePanel, "bit_volumebk"},
                                        {v.m_pSlogan, "bit_slogan"}}) {
    ASSERT_NE(sprite, nullptr) << picture;
    EXPECT_EQ(sprite->IsShown(), 0) << picture;
    const std::vector<uint32_t> framed = pixels(*v.CreateFramedSprite(picture));
    const std::vector<uint32_t> blank(framed.size(), 0);
    ASSERT_NE(framed, blank) << picture;
    EXPECT_EQ(pixels(*sprite), blank) << picture;
    sprite->Show();
    EXPECT_EQ(pixels(*sprite), framed) << picture;
    sprite->Hide();
    sprite->Show();
    EXPECT_EQ(pixels(*sprite), framed) << picture;
  }
}

TEST(TableBuild, SlidersFollowTheVolumePanel) {
  BuiltTable t(1024, 768);
  t.Area(0, 0, 1024, 768);
  CDuoTableView& v = *t.view;
  const double left = v.m_pVolumePanel->GetLeft(), top = v.m_pVolumePanel->GetTop();
  EXPECT_EQ(At(v.m_pMusicSlider), (Centre{left + 42, top + 117}));
  EXPECT_EQ(At(v.m_pSoundSlider), (Centre{left + 119, top + 117}));
  v.m_pVolumePanel->Show();
  EXPECT_TRUE(v.m_pMusicSlider->IsShown() != 0);
  v.m_pBtnMusicSwitch->Show();
  v.m_pBtnSoundSwitch->Show();
  v.m_pVolumePanel->Hide();
  for (const CEngineObject* child : std::initializer_list<const CEngineObject*>{
           v.m_pMusicSlider, v.m_pSoundSlider, v.m_pBtnMusicSwitch, v.m_pBtnSoundSwitch}) {
    EXPECT_FALSE(child->IsShown() != 0);
  }
}

TEST(TableBuild, ClearingEmptiesThePlacesAndStopsTheClock) {
  BuiltTable t(1024, 768);
  CDuoTableView& v = *t.view;
  struct Ticks : CEngineObject {
    int32_t HandleEvent(EngineEvent* ev) override {
      if (ev->eventId == 80000107) ++ticks;
      return 1;
    }
    int ticks = 0;
  };
  auto* counter = new Ticks;
  t.engine.objects->AddObject(counter, t.engine.root);
  const EngineEvent tick{counter->GetId(), 80000107, 0, 0};
  v.m_hClockTask = v.StartEventTimer(1000, -1, &tick);
  table::CMahjongTileSprite* sprite = v.m_apTileSprites[5];
  v.m_apHandTiles[3][0] = v.m_apHandTiles[1][31] = sprite;
  v.m_apLastDiscard[1] = sprite;
  v.m_apDiscardRiver[3][35] = v.m_apDiscardRiver[0][0] = sprite;
  sprite->m_nRowKind = table::ROW_HAND;
  v.ClearTableTiles();
  for (int tick = 0; tick < 30; ++tick) t.engine.Tick(100);
  EXPECT_EQ(counter->ticks, 0);
  for (const auto& row : v.m_apHandTiles)
    for (auto* place : row) EXPECT_EQ(place, nullptr);
  for (const auto& river : v.m_apDiscardRiver)
    for (auto* place : river) EXPECT_EQ(place, nullptr);
  for (auto* place : v.m_apLastDiscard) EXPECT_EQ(place, nullptr);
  // The sprites themselves are the caller's to reset.
  EXPECT_EQ(sprite->m_nRowKind, table::ROW_HAND);
}

TEST(TableBuild, RebuildingTheWallStandsItUpAndClearsTheTurn) {
  BuiltTable t(1024, 768);
  CDuoTableView& v = *t.view;
  v.m_nPendingClaim = 3;
  v.m_bTurnByDraw = 1;
  v.m_nClockDirection = 6;
  v.RebuildWall();
  // The two-player wall: 72 places, each a sprite of the pool, shown.
  std::set<const table::CMahjongTileSprite*> wall;
  for (int place = 0; place < 72; ++place) {
    const table::CMahjongTileSprite* sprite = v.m_apWallTiles[size_t(place)];
    ASSERT_NE(sprite, nullptr) << place;
    wall.insert(sprite);
    EXPECT_EQ(sprite->m_nRowKind, table::ROW_WALL) << place;
    EXPECT_EQ(sprite->m_bPlaced, 1) << place;
    EXPECT_TRUE(sprite->IsShown() != 0) << place;
  }
  EXPECT_EQ(wall.size(), 72u);
  EXPECT_EQ(v.m_nPendingClaim, 0);
  EXPECT_EQ(v.m_bTurnByDraw, 0);
  EXPECT_EQ(v.m_nClockDirection, 0);
  // Again: the same 72 places, no sprite taken twice from the pool.
  v.RebuildWall();
  int inUse = 0;
  for (const table::CMahjongTileSprite* sprite : v.m_apTileSprites) inUse += sprite->m_nRowKind != table::ROW_FREE;
  EXPECT_EQ(inUse, 72);
}

// --- metrics

struct MetricsCase {
  int screenW;
  int screenH;
  int32_t areaW;
  int32_t areaH;
  int handW;
  int handH;
  std::array<int32_t, 26> tiles;
  std::array<int32_t, 17> byHeight;
};

constexpr std::array<int32_t, 26> kSmall = {36, 20, 26, 28, 10, 20, 36, 10, 26, 28, 10, 20, 36,
                                            10, 26, 28, 10, 14, 27, 15, 26, 29, 9,  14, 27, 15};
constexpr std::array<int32_t, 26> kMedium = {36, 20, 26, 28, 10, 25, 44, 11, 32, 35, 11, 25, 44,
                                             11, 32, 35, 11, 18, 34, 18, 32, 36, 10, 18, 34, 18};
constexpr std::array<int32_t, 26> kLarge = {36, 20, 26, 28, 10, 25, 44, 11, 32, 35, 11, 25, 44,
                                            11, 32, 35, 11, 20, 39, 21, 36, 43, 11, 20, 39, 21};
constexpr std::array<int32_t, 26> kHuge = {44, 24, 32, 34, 12, 29, 50, 13, 36, 41, 13, 29, 50,
                                           13, 36, 41, 13, 24, 46, 24, 42, 49, 13, 24, 46, 24};
constexpr std::array<int32_t, 17> kLow = {11, 20, 14, 17, 5, 20, 36, 10, 26, 28, 10, 20, 36, 10, 26, 28, 10};
constexpr std::array<int32_t, 17> kMiddle = {13, 23, 16, 18, 6, 20, 36, 10, 26, 28, 10, 20, 36, 10, 26, 28, 10};
constexpr std::array<int32_t, 17> kHigh = {14, 26, 20, 22, 7, 25, 44, 11, 32, 35, 11, 25, 44, 11, 32, 35, 11};

TEST(TableMetrics, EachScreenSizeTakesItsBucketsValues) {
  const MetricsCase cases[] = {
      {1366, 768, 1000, 700, 58, 86, kLarge, kMiddle},   // large from 1366
      {1365, 768, 1000, 700, 54, 78, kMedium, kMiddle},  // medium below it
      {1600, 1000, 1300, 901, 64, 94, kHuge, kHigh},     // huge from 1600
      {1599, 901, 1300, 901, 58, 86, kLarge, kHigh},
      {1600, 900, 1200, 600, 50, 72, kSmall, kMiddle},   // a table 600 high is small at any width
      {1600, 900, 799, 700, 50, 72, kSmall, kMiddle},    // and one narrower than 800
      {1024, 768, 800, 601, 54, 78, kMedium, kMiddle},
      {1023, 768, 1000, 700, 50, 72, kSmall, kMiddle},   // a screen below 1024
      {800, 600, 800, 600, 50, 72, kSmall, kLow},
      {1024, 601, 1000, 601, 54, 78, kMedium, kMiddle},  // 601 takes the second height column
  };
  for (const MetricsCase& c : cases) {
    BuiltTable t(c.screenW, c.screenH);
    t.Area(0, 0, c.areaW, c.areaH);
    const CDuoTableView& v = *t.view;
    const std::string label = std::to_string(c.screenW) + "x" + std::to_string(c.screenH) + " area " +
                              std::to_string(c.areaW) + "x" + std::to_string(c.areaH);
    EXPECT_EQ(v.m_nHandTileWidth, c.handW) << label;
    EXPECT_EQ(v.m_nHandTileHeight, c.handH) << label;
    EXPECT_EQ(v.m_aTileMetrics, c.tiles) << label;
    EXPECT_EQ(v.m_aTileMetricsByHeight, c.byHeight) << label;
  }
}

TEST(TableMetrics, LayoutStoresTheChatColours) {
  BuiltTable t(800, 600);
  t.Area(0, 0, 800, 600);
  EXPECT_EQ(t.view->GetCoreInt(50013), 0x787800);
  EXPECT_EQ(t.view->GetCoreInt(50014), 0xE6641E);
  EXPECT_EQ(t.view->GetCoreInt(50015), 0x404040);
}

TEST(TableMetrics, OwnHandRowRectangle) {
  struct Case {
    int screenW, screenH;
    EngineRect expected;
  };
  // 1024 x 768: 14 tiles of 54 + 12 = 768 wide from 128, bottom 768 - 7 - 35,
  // 78 + 10 high. 800 x 600: 14 x 50 + 12 = 712 from 44, bottom 600 - 5 - 35.
  // 1366 x 899: 14 x 58 + 12 = 824 from 271, bottom 899 - 7 - 35, 86 + 10 high.
  // 1600 x 900: 14 x 64 + 12 = 908 from 346, bottom 900 - 9 - 35, 94 + 10 high.
  const Case cases[] = {
      {1024, 768, {128, 638, 896, 726}},
      {800, 600, {44, 478, 756, 560}},
      {1366, 899, {271, 761, 1095, 857}},
      {1600, 900, {346, 752, 1254, 856}},
  };
  for (const Case& c : cases) {
    BuiltTable t(c.screenW, c.screenH);
    t.Area(0, 0, c.screenW, c.screenH);
    EngineRect row{1, 2, 3, 4};
    t.view->GetHandRowRect(1, row);
    EXPECT_EQ(row, (EngineRect{1, 2, 3, 4})) << "only the own seat has a row rectangle";
    t.view->GetHandRowRect(3, row);
    EXPECT_EQ(row, c.expected) << c.screenW << "x" << c.screenH;
  }
}

// --- layout

TEST(TableLayout, WidgetsAt1024By768) {
  BuiltTable t(1024, 768);
  t.Area(0, 0, 1024, 768);
  CDuoTableView& v = *t.view;
  // Start button 100 x 40: 768 - 78 - 35 - 20 + 10; the slogan 8 below it.
  EXPECT_EQ(At(v.m_pBtnStart), (Centre{512, 645}));
  EXPECT_EQ(At(v.m_pSlogan), (Centre{517, 688}));
  EXPECT_EQ(At(v.m_pBtnAskCardView), (Centre{30, 756}));
  // Dice: (768 - 99) / 2 - 35, 53 either side of the middle.
  EXPECT_EQ(At(v.m_apDice[0]), (Centre{459, 299}));
  EXPECT_EQ(At(v.m_apDice[1]), (Centre{565, 299}));
  EXPECT_EQ(At(v.m_apDice[2]), (Centre{459, 299}));
  // The skill bar 150 x 50 slid out to the left, 60 above the bottom; its
  // buttons from round(bar left + 3) = -142.
  EXPECT_EQ(At(v.m_pSkillPanel), (Centre{-70, 683}));
  EXPECT_EQ(At(v.m_pBtnAutoPlay), (Centre{-127, 730}));
  EXPECT_EQ(At(v.m_pBtnVolume), (Centre{-126, 686}));
  EXPECT_EQ(At(v.m_pBtnSort), (Centre{-126, 641}));
  EXPECT_EQ(At(v.m_pBtnHideSkill), (Centre{10, 683}));
  EXPECT_EQ(At(v.m_pBtnShowSkill), (Centre{10, 683}));
  // The volume panel 180 x 280 right of the bar's width; its switches.
  EXPECT_EQ(At(v.m_pVolumePanel), (Centre{240, 615}));
  EXPECT_EQ(At(v.m_pBtnMusicSwitch), (Centre{193, 710}));
  EXPECT_EQ(At(v.m_pBtnSoundSwitch), (Centre{267, 710}));
  // Activity buttons on the right edge; the subsidy button flush with it.
  EXPECT_EQ(At(v.m_pBtnSubsidy), (Centre{992, 693}));
  EXPECT_EQ(At(v.m_pBtnRecharge), (Centre{984, 75}));
  EXPECT_EQ(At(v.m_pBtnRanking), (Centre{989, 140}));
  EXPECT_EQ(At(v.m_pBtnTenRoundLottery), (Centre{984, 20}));
  EXPECT_EQ(At(v.m_pBtnTenRoundLotteryTip), (Centre{984, 20}));
  // The lottery board in the middle; its chest button follows it.
  EXPECT_EQ(At(v.m_pLotteryInfo), (Centre{512, 384}));
  EXPECT_EQ(At(v.m_pBtnOpenChest), (Centre{642, 194}));
  // 1024 is at most 1080: the small automatic refill button, shown, flush with the table's right edge
  // and 2 pixels below its bottom.
  EXPECT_EQ(At(v.m_pBtnAutoRefillSmall), (Centre{994, 760}));
  EXPECT_TRUE(v.m_pBtnAutoRefillSmall->IsShown() != 0);
  EXPECT_FALSE(v.m_pBtnAutoRefill->IsShown() != 0);
}

TEST(TableLayout, WidgetsAt800By600) {
  BuiltTable t(800, 600);
  t.Area(0, 0, 800, 600);
  CDuoTableView& v = *t.view;
  // 600 - 72 - 35 - 20 + 10, 15 lower on a screen 600 high.
  EXPECT_EQ(At(v.m_pBtnStart), (Centre{400, 498}));
  EXPECT_EQ(At(v.m_pSlogan), (Centre{405, 541}));
  EXPECT_EQ(At(v.m_apDice[1]), (Centre{453, 215}));
  EXPECT_EQ(At(v.m_pSkillPanel), (Centre{-70, 515}));
  EXPECT_EQ(At(v.m_pVolumePanel), (Centre{240, 447}));
  EXPECT_EQ(At(v.m_pBtnSubsidy), (Centre{768, 525}));
  EXPECT_EQ(At(v.m_pBtnAutoRefillSmall), (Centre{770, 592}));
}

TEST(TableLayout, OpenSkillBarStaysOpen) {
  BuiltTable t(1024, 768);
  CDuoTableView& v = *t.view;
  v.m_pBtnHideSkill->Show();
  t.Area(0, 0, 1024, 768);
  t.Area(0, 0, 1024, 768);
  EXPECT_EQ(At(v.m_pSkillPanel), (Centre{77, 683}));
  EXPECT_EQ(At(v.m_pBtnAutoPlay), (Centre{20, 730}));
  EXPECT_EQ(At(v.m_pBtnSort), (Centre{21, 641}));
  EXPECT_EQ(At(v.m_pBtnShowSkill), (Centre{157, 683}));
  v.m_pBtnHideSkill->Hide();
  t.Area(0, 0, 1024, 768);
  EXPECT_LT(v.m_pSkillPanel->GetX(), 0);
}

// The family's own places of the toolbar, which the game's layout then
// replaces: the panel 150 x 50 slid out with 40 pixels showing, its buttons
// in a row from int(panel left + 3) = -107, the switches from the volume
// panel's corner (0, 475).
TEST(TableLayout, FamilyToolbarPlaces) {
  BuiltTable t(1024, 768);
  t.Area(0, 0, 1024, 768);
  CDuoTableView& v = *t.view;
  v.CMahjongTableView::Layout();
  EXPECT_EQ(At(v.m_pSkillPanel), (Centre{-35, 745}));
  EXPECT_EQ(At(v.m_pBtnAutoPlay), (Centre{-92, 748}));
  EXPECT_EQ(At(v.m_pBtnVolume), (Centre{-61, 748}));
  EXPECT_EQ(At(v.m_pBtnSort), (Centre{-31, 748}));
  EXPECT_EQ(At(v.m_pBtnHideSkill), (Centre{5, 745}));
  EXPECT_EQ(At(v.m_pVolumePanel), (Centre{90, 615}));
  EXPECT_EQ(At(v.m_pBtnMusicSwitch), (Centre{57, 740}));
  EXPECT_EQ(At(v.m_pBtnSoundSwitch), (Centre{161, 740}));
  v.m_pBtnHideSkill->Show();
  v.CMahjongTableView::Layout();
  EXPECT_EQ(At(v.m_pSkillPanel), (Centre{75, 745}));
  EXPECT_EQ(At(v.m_pBtnAutoPlay), (Centre{18, 748}));
}

// The table's state tells the advert bar and switches the activity widgets on:
// the recharge button for everybody, one of the refill buttons only for a player.
TEST(TableLayout, TableStateShowsTheActivityWidgets) {
  struct Case {
    int32_t width;
    bool lookerOn;
  };
  for (const Case c : {Case{1080, false}, Case{1081, false}, Case{1024, true}}) {
    BuiltTable t(1366, 768, c.lookerOn);
    for (size_t offset : {1080u, 1084u, 1088u, 1092u}) platform::WriteLe32(t.store.GetStartData().data() + offset, 1);
    const EngineRect area{0, 0, c.width, 700};
    t.view->SetAreaRect(&area);
    CDuoTableView& v = *t.view;
    v.m_pBtnRecharge->Hide();
    v.m_pBtnAutoRefill->Hide();
    v.m_pBtnAutoRefillSmall->Hide();
    const int told = t.app.advertBarNotices;
    v.HandleEvent(uint32_t{80000011}, 0, 0);
    const std::string label = std::to_string(c.width) + (c.lookerOn ? " looker-on" : " player");
    EXPECT_EQ(t.app.advertBarNotices, told + 1) << label;
    EXPECT_TRUE(v.m_pBtnRecharge->IsShown() != 0) << label;
    EXPECT_EQ(v.m_pBtnAutoRefillSmall->IsShown() != 0, !c.lookerOn && c.width <= 1080) << label;
    EXPECT_EQ(v.m_pBtnAutoRefill->IsShown() != 0, !c.lookerOn && c.width > 1080) << label;
    // The family's share: a player's start button.
    EXPECT_EQ(v.m_pBtnStart->IsShown() != 0, !c.lookerOn) << label;
  }
}

TEST(TableLayout, SmallAndLargeCornerButtons) {
  struct Case {
    int32_t width;
    bool lookerOn;
    bool small;
  };
  const Case cases[] = {{1080, false, true}, {1081, false, false}, {1080, true, true}, {1200, true, false}};
  for (const Case& c : cases) {
    BuiltTable t(1366, 768, c.lookerOn);
    t.Area(0, 0, c.width, 700);
    const CDuoTableView& v = *t.view;
    const std::string label = std::to_string(c.width) + (c.lookerOn ? " looker-on" : " player");
    if (!c.lookerOn) {
      EXPECT_EQ(v.m_pBtnAutoRefillSmall->IsShown() != 0, c.small) << label;
      EXPECT_EQ(v.m_pBtnAutoRefill->IsShown() != 0, !c.small) << label;
      if (!c.small) {
        // Flush with the table's right edge, 2 pixels below its bottom.
        EXPECT_EQ(At(v.m_pBtnAutoRefill), (Centre{c.width - 45.0, 700 - 15.0 + 2})) << label;
      }
      continue;
    }
    // A looker-on never sees an automatic refill button.
    EXPECT_FALSE(v.m_pBtnAutoRefill->IsShown() != 0) << label;
    EXPECT_FALSE(v.m_pBtnAutoRefillSmall->IsShown() != 0) << label;
    EXPECT_EQ(v.m_pBtnAskCardViewSmall->IsShown() != 0, c.small) << label;
    EXPECT_EQ(v.m_pBtnAskCardView->IsShown() != 0, !c.small) << label;
    if (c.small) {
      EXPECT_EQ(At(v.m_pBtnAskCardViewSmall), (Centre{c.width - 25.0 + 2, 700 - 10.0 + 2})) << label;
    }
  }
}

// The button the layout shows reaches the screen: grey where the small
// refill button (60 x 20 here, flush with the right edge, from x 964) lies,
// black around it.
TEST(TableLayout, TheShownCornerButtonIsDrawn) {
  BuiltTable t(1024, 768);
  t.engine.root->SetScreenColour(0);
  t.Area(0, 0, 1024, 768);
  t.engine.Tick();
  const std::span<const uint32_t> screen = t.engine.paint->GetPresentBuffer();
  ASSERT_EQ(screen.size(), 1024u * 768u);
  auto at = [&](int x, int y) { return screen[size_t(y) * 1024 + size_t(x)] & 0xFFFFFFu; };
  EXPECT_EQ(at(994, 760), 0x808080u);
  EXPECT_EQ(at(964, 754), 0x808080u);
  EXPECT_EQ(at(1023, 754), 0x808080u);
  EXPECT_EQ(at(963, 754), 0u);
}

}  // namespace
}  // namespace tabletest
