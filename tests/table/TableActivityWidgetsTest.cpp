// The table's own activity widgets: the ten-round lottery board and its chest,
// the shop page (a page offline, the shop window online), the ranking board
// and the buttons that open them, with recording stand-ins for the request
// client and the page opener.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "shell/app/GameAppServices.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"
#include "tests/table/SkinnedTable.h"

namespace tabletest {
namespace {

using table::CDuoTableView;

struct RecordingRequests : table::CDuoRequestClient {
  uint32_t Request229623() override {
    sent.push_back("chest");
    return 10;
  }
  uint32_t RequestRanking() override {
    sent.push_back("ranking");
    return 10;
  }
  uint32_t RequestLevelInfo(int32_t first, int32_t second, int32_t third, uint32_t userId) override {
    sent.push_back("level " + std::to_string(first) + " " + std::to_string(second) + " " + std::to_string(third) +
                   " " + std::to_string(userId));
    return 10;
  }
  std::vector<std::string> sent;
};

struct RecordingShopDialog : shell::ShopDialog {
  explicit RecordingShopDialog(std::vector<std::string>& log) : log_(log) {}
  void ShowAt(int32_t left, int32_t top, int32_t width, int32_t height) override {
    log_.push_back("show " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(width) + " " +
                   std::to_string(height));
  }
  std::vector<std::string>& log_;
};

struct RecordingPages : shell::PageOpener {
  void OpenUrlInHall(const std::string& url, int flag) override { log.push_back("hall " + url + " " + std::to_string(flag)); }
  void OpenUrl(const std::string& url, int flag) override { log.push_back("open " + url + " " + std::to_string(flag)); }
  void OpenWebRecharge() override {}
  std::string ShopHost() override { return shopHost; }
  std::string PayHost() override { return ""; }
  std::unique_ptr<shell::ShopDialog> MakeShopDialog() override {
    log.push_back("make");
    if (!withDialog) return nullptr;
    return std::make_unique<RecordingShopDialog>(log);
  }
  std::string shopHost = "shop.test";
  bool withDialog = true;
  std::vector<std::string> log;
};

constexpr int kMedalW = 20, kMedalH = 18;

// A view on a 1024 x 768 area with the activity widgets' images.
struct ActivityTable {
  explicit ActivityTable(bool lookerOn = false) : engine(1024, 768) {
    app.CmdLine().lookerOn = lookerOn ? 1 : 0;
    const SkinSize skin[] = {{"btn_十局抽大奖", 80, 40, 1},     {"bit_十局一抽奖信息", 400, 300, 1},
                             {"btn_开宝箱", 60, 30, 1},         {"bit_获奖红条", 200, 30, 1},
                             {"签到和排行榜底框", 700, 480, 1}, {"排行榜内底", 680, 330, 1},
                             {"排行榜前三勋章", kMedalW, kMedalH, 3}, {"排行榜图标按钮", 60, 60, 1},
                             {"低保", 64, 48, 1}};
    for (const SkinSize& size : skin) {
      std::vector<uint32_t> colours;
      for (int f = 0; f < size.frames; ++f) colours.push_back(0xFF101010u + uint32_t(f));
      images.push_back(std::make_unique<testsupport::StripImage>(size.w, size.h, colours));
      engine.paint->AddImageCopy(&images.back()->placement, size.name);
    }
    table::DuoTableLinks links{&app, &services, &requests, &store};
    links.pages = &pages;
    view = new CDuoTableView(links);
    engine.objects->AddObject(view, engine.root);
    Area(1024, 768);
  }
  void Area(int32_t w, int32_t h) {
    const EngineRect area{0, 0, w, h};
    view->SetAreaRect(&area);
  }

  HeadlessEngine engine;
  TableApp app;
  table::CDuoGameData store{app};
  shell::GameAppServices services{app, nullptr, nullptr, &store};
  RecordingRequests requests;
  RecordingPages pages;
  std::vector<std::unique_ptr<testsupport::StripImage>> images;
  CDuoTableView* view = nullptr;
};

TEST(TableActivityWidgets, LotteryBoardTogglesWithoutItsPrizeBar) {
  ActivityTable t;
  CDuoTableView& v = *t.view;
  // A prize shown on the board before it was closed.
  v.m_pPrizeBar->Show();
  v.ToggleLotteryBoard();
  EXPECT_TRUE(Shown(v.m_pLotteryInfo));
  EXPECT_FALSE(Shown(v.m_pPrizeBar));
  EXPECT_TRUE(Shown(v.m_pBtnOpenChest)) << "the board's children follow it";
  v.m_pPrizeBar->Show();
  v.ToggleLotteryBoard();
  EXPECT_FALSE(Shown(v.m_pLotteryInfo));
  EXPECT_FALSE(Shown(v.m_pPrizeBar));

  v.ToggleLotteryBoard();
  v.m_pPrizeBar->Show();
  v.HideLotteryBoard();
  EXPECT_FALSE(Shown(v.m_pLotteryInfo));
  EXPECT_FALSE(Shown(v.m_pPrizeBar));
}

TEST(TableActivityWidgets, TheChestIsAskedForOncePerEnabledButton) {
  ActivityTable t;
  CDuoTableView& v = *t.view;
  // The chest button starts disabled: a click asks nothing.
  v.OnOpenChestButton();
  EXPECT_TRUE(t.requests.sent.empty());
  v.m_pBtnOpenChest->Enable(true);
  v.OnOpenChestButton();
  v.OnOpenChestButton();
  EXPECT_EQ(t.requests.sent, std::vector<std::string>{"chest"});
  EXPECT_FALSE(v.m_pBtnOpenChest->IsInputEnabled());
}

TEST(TableActivityWidgets, ShopPageOfflineAndTheShopWindowCentredOnTheArea) {
  {
    ActivityTable t;
    t.app.SetReplayMode(true);
    t.view->OpenShopPage();
    t.pages.shopHost = "";
    t.view->OpenShopPage();
    EXPECT_EQ(t.pages.log, std::vector<std::string>{"open http://shop.test/egg/exchangeredpack.aspx 0"});
  }
  ActivityTable t;
  t.view->OpenShopPage();
  // One window, kept, placed anew on each call: 1024 / 2 - 277, 768 / 2 - 190; 801 / 2 - 277, 601 / 2 - 190.
  t.Area(801, 601);
  t.view->OpenShopPage();
  EXPECT_EQ(t.pages.log, (std::vector<std::string>{"make", "show 235 194 554 380", "show 123 110 554 380"}));

  ActivityTable without;
  without.pages.withDialog = false;
  without.view->OpenShopPage();
  without.view->OpenShopPage();
  EXPECT_EQ(without.pages.log, (std::vector<std::string>{"make", "make"}));
}

TEST(TableActivityWidgets, RankingBoardOpensWithOneRequestAndClosesByItsIcon) {
  ActivityTable t;
  CDuoTableView& v = *t.view;
  // The icon takes no input while hidden: nothing is asked.
  v.m_pBtnRanking->SetInputEnabled(false);
  v.ToggleRankingBoard();
  EXPECT_FALSE(Shown(v.m_pRankingFrame));
  EXPECT_TRUE(t.requests.sent.empty());

  v.m_pBtnRanking->SetInputEnabled(true);
  v.ToggleRankingBoard();
  EXPECT_TRUE(Shown(v.m_pRankingFrame));
  v.ToggleRankingBoard();
  EXPECT_FALSE(Shown(v.m_pRankingFrame));
  EXPECT_EQ(t.requests.sent, std::vector<std::string>{"ranking"});

  v.ToggleRankingBoard();
  v.HideRankingBoard();
  EXPECT_FALSE(Shown(v.m_pRankingFrame));
  EXPECT_EQ(t.requests.sent, (std::vector<std::string>{"ranking", "ranking"}));
}

// The board is made when it first shows, in the middle of the area the
// last layout gave (800 x 600, not the screen's middle), its parts laid out
// on it, above the sign-in panel; later layouts move it with its parts.
TEST(TableActivityWidgets, RankingBoardMadeOnFirstShowStandsWhereTheLayoutPutIt) {
  ActivityTable t;
  CDuoTableView& v = *t.view;
  t.Area(800, 600);
  v.Layout();
  EXPECT_EQ(v.m_pRankingFrame, nullptr);
  v.HideRankingBoard();
  EXPECT_FALSE(v.IsRankingBoardShown());
  EXPECT_EQ(v.m_pRankingFrame, nullptr);
  v.m_pBtnRanking->SetInputEnabled(true);
  v.ToggleRankingBoard();
  ASSERT_NE(v.m_pRankingFrame, nullptr);
  EXPECT_TRUE(Shown(v.m_pRankingFrame));
  EXPECT_TRUE(Shown(v.m_pRankingInner));
  EXPECT_NEAR(v.m_pRankingFrame->GetZ(), 70001.0, 0.5);
  const auto expectCentre = [&](double x, double y) {
    EXPECT_EQ(v.m_pRankingFrame->GetX(), x);
    EXPECT_EQ(v.m_pRankingFrame->GetY(), y);
    EXPECT_EQ(v.m_pRankingInner->GetX(), x);
    EXPECT_EQ(v.m_pRankingTitle->GetY(), y - 213);
    EXPECT_EQ(v.m_pBtnRankingClose->GetY(), y + 200);
  };
  expectCentre(400, 300);
  t.Area(1024, 768);
  v.Layout();
  expectCentre(512, 384);
}

// Medal centres: the board's centre (512, 384) - (240, 165), plus 52 + 26 per row.
TEST(TableActivityWidgets, RankingBoardKeepsOnlyTheMedalsOfTheLastList) {
  ActivityTable t;
  CDuoTableView& v = *t.view;
  std::array<table::RankingRowTexts, table::RANKING_ROWS> rows;
  for (size_t i = 0; i < 3; ++i) rows[i].medalFrame = int(i);
  table::RankingRowTexts own;
  v.DrawRankingBoard(rows, own);
  EXPECT_TRUE(Shown(v.m_pRankingFrame));
  ASSERT_EQ(v.m_RankingMedals.size(), 3u);
  const double ys[] = {271, 297, 323};
  for (size_t i = 0; i < 3; ++i) {
    const CEngineSprite* medal = v.m_RankingMedals[i];
    EXPECT_EQ(medal->GetX(), 272) << i;
    EXPECT_EQ(medal->GetY(), ys[i]) << i;
    EXPECT_EQ(medal->GetWidth(), kMedalW);
    // Frame f of the image is 0x101010 + f, read back as 0xBBGGRR.
    EXPECT_EQ(medal->GetPixelColour(kMedalW / 2, kMedalH / 2) & 0xFFFFFF, 0x101010u + (uint32_t(i) << 16)) << i;
  }
  const uint32_t firstId = v.m_RankingMedals[0]->GetId();

  rows[1].medalFrame = -1;
  rows[2].medalFrame = -1;
  v.DrawRankingBoard(rows, own);
  ASSERT_EQ(v.m_RankingMedals.size(), 1u);
  EXPECT_EQ(t.engine.objects->FindObject(firstId), nullptr) << "the earlier medals are released";
  // The board moved with the mouse: the medals follow it.
  v.m_pRankingFrame->SetPosition(412, 284);
  EXPECT_EQ(v.m_RankingMedals[0]->GetX(), 172);
}

TEST(TableActivityWidgets, SubsidyAndRankingButtonsShowForPlayersOnly) {
  for (bool lookerOn : {false, true}) {
    ActivityTable t(lookerOn);
    CDuoTableView& v = *t.view;
    v.ShowSubsidyButton(1);
    v.ShowRankingButton(1);
    EXPECT_EQ(Shown(v.m_pBtnSubsidy), !lookerOn);
    EXPECT_EQ(Shown(v.m_pBtnRanking), !lookerOn);
    v.ShowSubsidyButton(0);
    v.ShowRankingButton(0);
    EXPECT_FALSE(Shown(v.m_pBtnSubsidy));
    EXPECT_FALSE(Shown(v.m_pBtnRanking));
  }
}

TEST(TableActivityWidgets, LevelInfoIsAskedWithFourZerosByPlayersOfALiveTable) {
  ActivityTable player;
  player.requests.sent.clear();
  player.view->RequestLevelInfo();
  EXPECT_EQ(player.requests.sent, std::vector<std::string>{"level 0 0 0 0"});
  ActivityTable lookerOn(true);
  lookerOn.requests.sent.clear();
  lookerOn.view->RequestLevelInfo();
  EXPECT_TRUE(lookerOn.requests.sent.empty());
}

// The level requests of new players wait for the engine's next tick and go as one; a view
// outside an engine, which nothing would tick for it, sends at once.
TEST(TableActivityWidgets, NewPlayersLevelRequestsGoAsOneOnTheNextTick) {
  ActivityTable table;
  table.requests.sent.clear();
  for (int i = 0; i < 5; ++i) table.view->RequestLevelInfoAfterQueue();
  EXPECT_TRUE(table.requests.sent.empty());
  table.engine.Tick();
  EXPECT_EQ(table.requests.sent, std::vector<std::string>{"level 0 0 0 0"});

  table::DuoTableLinks links{&table.app, &table.services, &table.requests, &table.store};
  CDuoTableView loose(links);
  table.requests.sent.clear();
  loose.RequestLevelInfoAfterQueue();
  EXPECT_EQ(table.requests.sent, std::vector<std::string>{"level 0 0 0 0"});
}

}  // namespace
}  // namespace tabletest
