// The activities of a headless two-player view against the local game server
// on loopback: the view's requests go out through the game's request client,
// the server's activity model answers them, and its notifications come back
// through the game's notification sink. Tickets (an exchange that succeeds,
// the refusals with the lists asked again, the time-out and a late answer,
// pages, the price check, the phone number), the ranking board and the level
// record, the lottery from the query to the prize, the subsidy claimed by
// itself after a round, the big winners, and what the server tells on arrival
// with the ten-round chest opened on the server.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "activities/CBigWinnerList.h"
#include "activities/CBigWinnerPanel.h"
#include "activities/CBigWinnerRow.h"
#include "activities/CDuoActivities.h"
#include "activities/CPrizeCell.h"
#include "activities/CTicketContactForm.h"
#include "activities/CTicketDealingPanel.h"
#include "activities/ExchangeResultPanels.h"
#include "activities/LotteryBox.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/scene/CEngineImage.h"
#include "panels/safebox/CDigitEdits.h"
#include "panels/safebox/CInputBox.h"
#include "platform/LittleEndian.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "shell/app/AppPrompts.h"
#include "shell/app/DuoApp.h"
#include "shell/app/GameAppServices.h"
#include "engine/scene/CEngineSprite.h"
#include "table/data/CDuoGameData.h"
#include "table/data/CDuoNotifySink.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"
#include "localgame/ActivityServerModel.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/LoopbackConnect.h"
#include "tests/support/RequestClientFixture.h"
#include "tests/support/StripImage.h"

namespace activities {
namespace {

using namespace testsupport;
using namespace localgame;

constexpr uint32_t kMe = 11, kOther = 22;
constexpr int kScreenW = 1024, kScreenH = 768;
const std::string kPhone = "13912345678";

// The game's application, own chair 0 at a table of "Alice" (0) and "Bob" (1).
struct ServedApp : shell::CDuoApp {
  ServedApp() {
    for (const auto& [chair, user, name] : {std::tuple{0, kMe, "Alice"}, std::tuple{1, kOther, "Bob"}}) {
      shell::PlayerRecord& seat = Seat(chair);
      seat.userId = int32_t(user);
      seat.chair = chair;
      shell::SetFieldText(seat.name, std::string(name));
    }
    CmdLine().chair = 0;
    CmdLine().userId = int32_t(kMe);
  }
};

// What the application's prompts do with the view: the subsidy's check and
// claim go to it; boxes, chat lines and events for it are recorded.
struct ViewPrompts : shell::PromptTarget {
  void ShowMessageBox(const std::string& text, const EngineEvent*, const EngineEvent*, int, uint32_t,
                      const std::string&) override {
    boxes.push_back(text);
  }
  void ShowRechargeMessageBox(const std::string& text, const EngineEvent*, const EngineEvent*, int, uint32_t,
                              const std::string&) override {
    boxes.push_back(text);
  }
  void ShowQuitBox(const std::string&, int, uint32_t, const std::string&) override {}
  void AddChatLine(const std::string& line) override { chat.push_back(line); }
  uint32_t InputBarId() override { return 0; }
  uint32_t TableViewId() override { return view->GetId(); }
  int CheckSubsidyEligibility(std::span<const uint8_t> configuration) override {
    return view->CheckSubsidyEligibility(configuration);
  }
  void RequestSubsidy(int claimArgument, int second) override { view->RequestSubsidy(claimArgument, second); }
  void SendToTableView(const EngineEvent& event) override { events.push_back(event); }
  table::CDuoTableView* view = nullptr;
  std::vector<std::string> boxes, chat;
  std::vector<EngineEvent> events;
};

// The application's services with the view as its main game, as the main
// window hands it to the sink.
struct ServedServices : shell::GameAppServices {
  using GameAppServices::GameAppServices;
  net::IMahjongTableView* GetMainGame() override { return view; }
  net::IMahjongTableView* view = nullptr;
};

int32_t WordAt(const std::vector<uint8_t>& data, size_t offset) {
  return offset + 4 <= data.size() ? int32_t(platform::ReadLe32(data.data() + offset)) : -99;
}
std::string TextAt(const std::vector<uint8_t>& data, size_t offset, size_t width) {
  if (offset + width > data.size()) return "<short>";
  const char* text = reinterpret_cast<const char*>(data.data() + offset);
  return std::string(text, strnlen(text, width));
}

std::vector<PrizeEntry> Prizes(size_t count) {
  std::vector<PrizeEntry> prizes;
  for (size_t i = 0; i < count; ++i) prizes.push_back({int32_t(10 + i), 5, "prize " + std::to_string(i)});
  return prizes;
}

class ServedActivities : public testing::Test {
 protected:
  void SetUp() override {
    Key key;
    ASSERT_TRUE(testsupport::WriteLoopbackSettings("served", settings_, key));
    server_ = std::make_unique<GameServer>(key);
    model_.ServeOn(*server_);
    client_.SetApp(&services_);
    sink_.SetApp(&services_);
    ASSERT_TRUE(testsupport::ConnectOnLoopback(client_, *server_, settings_.string()));

    AddSkin();
    InstallDuoActivities();
    view_ = new table::CDuoTableView(table::DuoTableLinks{&app_, &services_, &client_, &store_});
    engine_.objects->AddObject(view_, engine_.root);
    const EngineRect area{0, 0, kScreenW, kScreenH};
    view_->SetAreaRect(&area);
    services_.view = view_;
    prompts_.view = view_;
    app_.SetPromptTarget(&prompts_);
    activities_ = dynamic_cast<CDuoActivities*>(view_->GetActivities());
    ASSERT_NE(activities_, nullptr);
  }
  void TearDown() override {
    client_.Disconnect();
    server_->StopServing();
    PostedNotification n;
    while (NextPostedNotification(n, 0)) {
    }
    table::InstallDuoActivitiesMaker(nullptr);
    shell::SubsidyAutoFlag() = 0;
    std::filesystem::remove(settings_);
  }

  void AddSkin() {
    const struct {
      const char* name;
      int w, h, frames;
    } flats[] = {
        {"Act_DealFrameBK", 600, 450, 1}, {"btnPage0", 40, 20, 4},        {"btnPage1", 40, 20, 4},
        {"btnDeal", 60, 20, 4},           {"Act_FrmSucc", 500, 400, 1},   {"Act_FrmFailed", 500, 400, 1},
        {"Act_btnContinue", 80, 30, 4},   {"Act_btnOK", 80, 30, 4},       {"Act_btnCommit", 80, 30, 4},
        {"bit_FormContactBK", 500, 320, 1}, {"系统信息框_确定", 72, 26, 4}, {"系统信息框_取消", 72, 26, 4},
        {"btnShowAct", 60, 60, 4},        {"抽奖底框", 532, 401, 1},      {"开始抽奖", 100, 40, 4},
        {"btn_活动关闭", 20, 20, 4},      {"bit_silverTitle", 400, 80, 1}, {"bit_phoneTextBack", 300, 200, 1},
        {"bit_phoneOK", 60, 24, 4},       {"textbox", 200, 40, 1},        {"choujiang", 60, 60, 4},
        {"choujiangdonghua", 60, 60, 3},  {"digit_获奖数字", 10, 16, 10}, {"签到和排行榜底框", 700, 480, 1},
        {"排行榜内底", 680, 330, 1},      {"排行榜前三勋章", 20, 18, 3},  {"排行榜图标按钮", 60, 60, 1},
        {"大赢家面板前景", 224, 300, 1},  {"btn_大赢家排行榜", 96, 32, 4}, {"活动说明2_01", 196, 48, 1},
        {"活动说明2_02", 196, 52, 1},     {"活动说明2_03", 196, 20, 1},  {"大赢家滚动条", 12, 40, 3},
        {"digit_抽奖数字红", 16, 22, 10},
    };
    for (const auto& f : flats) Add(f.name, f.w, f.h, f.frames);
    for (int i = 0; i < 10; ++i) Add(("bitPrizePic" + std::to_string(i)).c_str(), 100, 80, 1);
    for (int i = 1; i <= 13; ++i) Add(("aniGetTickets" + std::to_string(i)).c_str(), 50, 30, 3);
    for (const char* name : PRIZE_NAMES) Add(name, 100, 60, 2);
  }
  void Add(const char* name, int w, int h, int frames) {
    std::vector<uint32_t> colours;
    for (int f = 0; f < frames; ++f) colours.push_back(0xFF404040u + uint32_t(f));
    skin_.push_back(std::make_unique<StripImage>(w, h, colours));
    engine_.paint->AddImageCopy(&skin_.back()->placement, name);
  }

  // Dispatches what the server sends, as the main window does, until a
  // notification with this id has been handled.
  bool DispatchUntil(uint32_t id, int timeoutMs = 5000) {
    PostedNotification n;
    while (NextPostedNotification(n, timeoutMs)) {
      sink_.Dispatch(n.id, n.data.data(), uint32_t(n.data.size()));
      engine_.Tick();
      if (n.id == id) return true;
    }
    return false;
  }
  // A notification the server sends unasked, handled.
  void Push(uint32_t id, const std::vector<uint8_t>& data) {
    ASSERT_TRUE(server_->Push(id, data));
    ASSERT_TRUE(DispatchUntil(id)) << id;
  }
  void RunFor(int64_t ms) {
    for (int64_t t = 0; t < ms; t += 10) engine_.Tick(10);
  }
  void Event(CEngineObject& target, uint32_t id, uintptr_t param = 0) {
    EngineEvent ev{target.GetId(), id, param, 0};
    target.HandleEvent(&ev);
    engine_.Tick();
  }

  // --- tickets
  CTicketDealingPanel* OpenPanel(size_t prizes, int32_t tickets) {
    model_.SetPrizes(Prizes(prizes));
    Push(TICKET_COUNT, ActivityServerModel::Word(tickets));
    Push(PRIZE_LIST, ActivityServerModel::PrizeList(Prizes(prizes)));
    Event(*view_, EVENT_OPEN_TICKET_PANEL);
    CTicketDealingPanel* panel = activities_->GetTicketPanel();
    EXPECT_TRUE(panel != nullptr && panel->IsShown());
    return panel;
  }
  // The phone typed into the form of the chosen prize and committed.
  void Commit(CTicketDealingPanel& panel, const std::string& phone) {
    CTicketContactForm& form = *panel.GetContactForm();
    form.GetPhoneInput()->ClearText();
    form.GetPhoneInput()->AppendText(phone.c_str());
    Event(form, EVENT_TICKET_CHOICE);
    RunFor(50);
  }
  void Exchange(CTicketDealingPanel& panel, int prize) {
    panel.OnDealClicked(prize);
    engine_.Tick();
    Commit(panel, kPhone);
  }
  bool NoRequest(uint32_t id) {
    ActivityRequest request;
    return !model_.Take(id, request, 300);
  }
  // The cells each page shows.
  void ExpectPages(size_t prizes, const std::vector<size_t>& firstPage, const std::vector<size_t>& secondPage) {
    CTicketDealingPanel* panel = OpenPanel(prizes, 100);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetCells().size(), prizes);
    for (int page = 0; page < 2; ++page) {
      Event(*panel, EVENT_TICKET_CHOICE, uintptr_t(page));
      const std::vector<size_t>& shown = page == 0 ? firstPage : secondPage;
      for (size_t i = 0; i < prizes; ++i) {
        const bool expected = std::find(shown.begin(), shown.end(), i) != shown.end();
        EXPECT_EQ(panel->GetCells()[i]->IsShown() != 0, expected) << "page " << page << " cell " << i;
      }
    }
  }
  bool MessageBoxShown() const {
    CEngineObject* box = engine_.objects->FindObjectByName(MESSAGE_BOX_NAME);
    return box != nullptr && box->IsShown();
  }

  HeadlessEngine engine_{kScreenW, kScreenH};
  std::vector<std::unique_ptr<StripImage>> skin_;
  ServedApp app_;
  ViewPrompts prompts_;
  table::CDuoGameData store_{app_};
  table::CDuoRequestClient client_;
  table::CDuoNotifySink sink_{app_};
  ServedServices services_{app_, &client_, &sink_, &store_};
  std::filesystem::path settings_;
  std::unique_ptr<GameServer> server_;
  ActivityServerModel model_;
  table::CDuoTableView* view_ = nullptr;
  CDuoActivities* activities_ = nullptr;
};

TEST_F(ServedActivities, AnExchangeReachesTheServerAndItsSuccessComesBackWithTheNewCount) {
  CTicketDealingPanel* panel = OpenPanel(3, 40);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(store_.GetTicketRecord().count, 40);
  Exchange(*panel, 2);
  ActivityRequest sent;
  ASSERT_TRUE(model_.Take(TICKET_EXCHANGE, sent));
  ASSERT_EQ(sent.data.size(), 148u);
  EXPECT_EQ(WordAt(sent.data, 0), int32_t(kMe));
  EXPECT_EQ(WordAt(sent.data, 12), 0);  // own chair
  EXPECT_EQ(WordAt(sent.data, 24), 2);  // prize index
  EXPECT_EQ(TextAt(sent.data, 32, 32), "Alice");
  EXPECT_EQ(TextAt(sent.data, 64, 12), kPhone);
  EXPECT_EQ(WordAt(sent.data, 140), int32_t(kMe));
  EXPECT_EQ(WordAt(sent.data, 144), 40);
  // The server answers 0 and the count less the price (12).
  ASSERT_TRUE(DispatchUntil(TICKET_COUNT));
  ASSERT_NE(panel->GetSuccessPanel(), nullptr);
  EXPECT_TRUE(panel->GetSuccessPanel()->IsShown());
  EXPECT_EQ(panel->GetFailurePanel(), nullptr);
  EXPECT_EQ(store_.GetTicketRecord().count, 28);
  // Nothing is asked after a success.
  EXPECT_TRUE(NoRequest(PRIZE_LIST));
  EXPECT_TRUE(NoRequest(RECENT_EXCHANGES));
}

// The server's ticket notifications fill the game data's ticket state, which is what the prize
// panel and the contact form read: the count, each block whole as it came, the stored contact texts.
TEST_F(ServedActivities, TheTicketNotificationsFillTheGameDataThatThePanelReads) {
  EXPECT_TRUE(store_.GetPrizeList().empty());
  EXPECT_TRUE(store_.GetRecentExchanges().empty());
  const std::vector<uint8_t> prizes = ActivityServerModel::PrizeList(Prizes(3));
  const std::vector<uint8_t> recent = ActivityServerModel::RecentExchanges({{"Bob", "prize 1"}, {"Carol", "prize 0"}});
  Push(TICKET_COUNT, ActivityServerModel::Word(8));
  Push(TICKETS_GAINED, ActivityServerModel::Word(3));
  Push(PRIZE_LIST, prizes);
  Push(RECENT_EXCHANGES, recent);
  EXPECT_EQ(store_.GetTicketRecord().count, 11);
  ASSERT_EQ(store_.GetPrizeList().size(), 8580u);
  ASSERT_GE(prizes.size(), 8580u);
  EXPECT_TRUE(std::equal(prizes.begin(), prizes.begin() + 8580, store_.GetPrizeList().begin()));
  ASSERT_EQ(store_.GetRecentExchanges().size(), 1440u);
  ASSERT_GE(recent.size(), 28u + 1440u);
  EXPECT_TRUE(std::equal(recent.begin() + 28, recent.begin() + 28 + 1440, store_.GetRecentExchanges().begin()));

  // The panel's cells and its affordability follow the stored list and count: prize 1 costs 11.
  store_.GetTicketRecord().phone = "13912345678";
  store_.GetTicketRecord().second = "QQ 4321";
  store_.GetTicketRecord().third = "Room 5";
  Event(*view_, EVENT_OPEN_TICKET_PANEL);
  CTicketDealingPanel* panel = activities_->GetTicketPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->GetCells().size(), 3u);
  EXPECT_EQ(panel->GetCells()[2]->GetRecord().price, 12);
  EXPECT_EQ(panel->GetCells()[2]->GetRecord().text, "prize 2");
  panel->OnDealClicked(2);
  engine_.Tick();
  EXPECT_TRUE(MessageBoxShown());
  EXPECT_EQ(panel->GetContactForm(), nullptr);
  // The form opens with the stored contact texts.
  panel->OnDealClicked(1);
  engine_.Tick();
  ASSERT_NE(panel->GetContactForm(), nullptr);
  const ContactFields shown = panel->GetContactForm()->ReadFields();
  EXPECT_EQ(shown.phone, "13912345678");
  EXPECT_EQ(shown.second, "QQ 4321");
  EXPECT_EQ(shown.third, "Room 5");
  // A later list replaces the stored one whole.
  Push(PRIZE_LIST, ActivityServerModel::PrizeList(Prizes(1)));
  EXPECT_EQ(platform::ReadLe32(store_.GetPrizeList().data()), 1u);
}

TEST_F(ServedActivities, RefusalsShowTheirReasonAndTheListsTheServerSendsAgain) {
  CTicketDealingPanel* panel = OpenPanel(2, 100);
  ASSERT_NE(panel, nullptr);
  const struct {
    int32_t code;
    const char* reason;
  } refusals[] = {{1, "一般错误。"},
                  {2, "兑换券不足！"},
                  {3, "抱歉，这个奖品刚刚兑换光了，请换别的兑换吧！"},
                  {4, "抱歉，兑换活动已结束。"},
                  {5, "未知错误！"}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.code);
    // The server's lists change meanwhile: prize 1 runs out, one exchange is reported.
    model_.SetExchangeResult(r.code);
    model_.SetPrizes({{10, 5, "prize 0"}, {11, 0, "prize 1"}});
    model_.SetRecentExchanges({{"Bob", "prize " + std::to_string(r.code)}});
    Exchange(*panel, 0);
    ActivityRequest asked;
    ASSERT_TRUE(model_.Take(TICKET_EXCHANGE, asked));
    // The refusal asks for both lists again, and the server sends them.
    ASSERT_TRUE(DispatchUntil(TICKET_EXCHANGE));
    ASSERT_TRUE(model_.Take(PRIZE_LIST, asked));
    EXPECT_EQ(asked.data.size(), 8608u);
    EXPECT_EQ(WordAt(asked.data, 16), 1);  // asked after a failed exchange
    ASSERT_TRUE(model_.Take(RECENT_EXCHANGES, asked));
    EXPECT_EQ(asked.data.size(), 1468u);
    ASSERT_TRUE(DispatchUntil(RECENT_EXCHANGES));
    ASSERT_NE(panel->GetFailurePanel(), nullptr);
    EXPECT_TRUE(panel->GetFailurePanel()->IsShown());
    EXPECT_EQ(panel->GetFailurePanel()->GetReason(), r.reason);
    ASSERT_EQ(activities_->GetRecentExchanges().size(), 1u);
    EXPECT_EQ(activities_->GetRecentExchanges()[0].prizeText, "prize " + std::to_string(r.code));
    // Continue: the prize panel shows the new list.
    Event(*panel->GetFailurePanel(), EVENT_TICKET_CHOICE);
    EXPECT_FALSE(panel->GetFailurePanel()->IsShown());
    EXPECT_TRUE(panel->IsShown());
    EXPECT_FALSE(panel->GetCells()[1]->GetDealButton()->IsInputEnabled());
  }
  EXPECT_EQ(store_.GetTicketRecord().count, 100);
}

TEST_F(ServedActivities, AnUnansweredExchangeTimesOutAndALateAnswerIsStillTaken) {
  CTicketDealingPanel* panel = OpenPanel(1, 100);
  ASSERT_NE(panel, nullptr);
  model_.SetExchangeResult(std::nullopt);
  Exchange(*panel, 0);
  ActivityRequest sent;
  ASSERT_TRUE(model_.Take(TICKET_EXCHANGE, sent));
  RunFor(9900);
  EXPECT_EQ(panel->GetFailurePanel(), nullptr);
  RunFor(200);
  ASSERT_NE(panel->GetFailurePanel(), nullptr);
  EXPECT_TRUE(panel->GetFailurePanel()->IsShown());
  EXPECT_EQ(panel->GetFailurePanel()->GetReason(), "请求处理超时，请检查网络后重试。");
  // The time-out asks for nothing.
  EXPECT_TRUE(NoRequest(PRIZE_LIST));
  Push(TICKET_EXCHANGE, ActivityServerModel::Word(0));
  ASSERT_NE(panel->GetSuccessPanel(), nullptr);
  EXPECT_TRUE(panel->GetSuccessPanel()->IsShown());
}

TEST_F(ServedActivities, ThreePrizesFillThreeCellsOfTheFirstPage) {
  ExpectPages(3, {0, 1, 2}, {});
}

TEST_F(ServedActivities, TenPrizesShowOnlyTheFirstEight) {
  ExpectPages(10, {0, 1, 2, 3}, {4, 5, 6, 7});
}

TEST_F(ServedActivities, ThePriceIsEnoughAndOneTicketLessIsNot) {
  // Prize 0 costs 10.
  CTicketDealingPanel* panel = OpenPanel(1, 9);
  ASSERT_NE(panel, nullptr);
  panel->OnDealClicked(0);
  engine_.Tick();
  EXPECT_TRUE(MessageBoxShown());
  EXPECT_EQ(panel->GetContactForm(), nullptr);
  EXPECT_TRUE(panel->IsShown());
  Push(TICKETS_GAINED, ActivityServerModel::Word(1));
  panel->OnDealClicked(0);
  engine_.Tick();
  ASSERT_NE(panel->GetContactForm(), nullptr);
  EXPECT_TRUE(panel->GetContactForm()->IsShown());
  EXPECT_FALSE(panel->IsShown());
  EXPECT_TRUE(NoRequest(TICKET_EXCHANGE));
}

TEST_F(ServedActivities, OnlyAnElevenDigitPhoneLeavesTheForm) {
  CTicketDealingPanel* panel = OpenPanel(1, 100);
  ASSERT_NE(panel, nullptr);
  panel->OnDealClicked(0);
  engine_.Tick();
  for (const std::string phone : {"", "1391234567"}) {
    SCOPED_TRACE(phone);
    Commit(*panel, phone);
    EXPECT_TRUE(MessageBoxShown());
    EXPECT_TRUE(panel->GetContactForm()->IsShown());
    EXPECT_TRUE(NoRequest(TICKET_EXCHANGE));
  }
  // Twelve digits typed: the first eleven go out.
  Commit(*panel, kPhone + "9");
  EXPECT_FALSE(panel->GetContactForm()->IsShown());
  ActivityRequest sent;
  ASSERT_TRUE(model_.Take(TICKET_EXCHANGE, sent));
  EXPECT_EQ(TextAt(sent.data, 64, 12), kPhone);
}

// The local session's player who has played today the five rounds of one draw (his account's
// count) meets the lottery before any draw with those rounds ("5 / 5局", not more rounds than a
// draw takes) and its ranking's own line with its name and a rank after the three listed.
TEST_F(ServedActivities, TheLocalSessionsLotteryAndRankingReadAsItsPlayerMeetsThem) {
  model_.ScriptLocalSession();
  model_.SetDailyCounts(5, 0, 0);
  Event(*view_, EVENT_LOTTERY_BUTTON);
  ActivityRequest asked;
  ASSERT_TRUE(model_.Take(LOTTERY_QUERY, asked));
  ASSERT_TRUE(DispatchUntil(LOTTERY_PROGRESS));
  const activities::LotteryCounters& counters = activities_->Lottery().counters;
  EXPECT_EQ(counters.drawsUsed, 0);
  EXPECT_EQ(counters.Progress(), 5);
  EXPECT_EQ(counters.roundsPerDraw, 5);
  EXPECT_EQ(counters.DrawsAvailable(), 1);
  view_->m_pBtnRanking->SetInputEnabled(true);
  view_->ToggleRankingBoard();
  ASSERT_TRUE(model_.Take(RANKING_LIST, asked));
  ASSERT_TRUE(DispatchUntil(RANKING_LIST));
  EXPECT_EQ(activities_->Ranking().own.rank, "4");
  EXPECT_EQ(activities_->Ranking().own.name, "player");
}

TEST_F(ServedActivities, TheRankingBoardShowsTheServersListAndTheLevelRecordReachesTheSeat) {
  view_->m_pBtnRanking->SetInputEnabled(true);
  model_.SetRanking({{"甲", 90000, 1, 2}, {"乙", 50000, 2, 1}, {"丙", 0, 3, 3}, {"丁", 30000, 4, 4}},
                    {"Alice", 0, 7, 9});
  view_->ToggleRankingBoard();
  ActivityRequest asked;
  ASSERT_TRUE(model_.Take(RANKING_LIST, asked));
  EXPECT_EQ(asked.data.size(), 104u);
  EXPECT_EQ(WordAt(asked.data, 0), int32_t(kMe));
  ASSERT_TRUE(DispatchUntil(RANKING_LIST));
  const RankingBoard& board = activities_->Ranking();
  const struct {
    const char *rank, *name, *silver, *yesterday, *trend;
    int medal;
  } rows[] = {{"1", "甲", "90000", "2", "   ↑", 0}, {"2", "乙", "50000", "1", "   ↓", 1},
              {"-", "-", "-", "-", "", -1},         {"4", "丁", "30000", "4", "   -", -1},
              {"-", "-", "-", "-", "", -1}};
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(board.rows[i].rank, rows[i].rank);
    EXPECT_EQ(board.rows[i].name, rows[i].name);
    EXPECT_EQ(board.rows[i].silver, rows[i].silver);
    EXPECT_EQ(board.rows[i].yesterday, rows[i].yesterday);
    EXPECT_EQ(board.rows[i].trend, rows[i].trend);
    EXPECT_EQ(board.rows[i].medalFrame, rows[i].medal);
  }
  // The own line without silver in the top ten is blank.
  EXPECT_EQ(board.own.rank, "-");
  EXPECT_EQ(board.own.name, "Alice");
  EXPECT_EQ(board.own.trend, "");
  EXPECT_TRUE(view_->m_pRankingFrame->IsShown());
  EXPECT_EQ(view_->m_RankingMedals.size(), 2u);

  // Levels: the own record reaches chair 0; one naming a user not in its chair is dropped.
  model_.SetLevel(kMe, {0, 7, 350});
  view_->RequestLevelInfo();
  ASSERT_TRUE(model_.Take(LEVEL_INFO, asked));
  EXPECT_EQ(asked.data.size(), 128u);
  ASSERT_TRUE(DispatchUntil(LEVEL_INFO));
  EXPECT_EQ(app_.Seat(0).level, 7);
  EXPECT_EQ(app_.Seat(0).levelExperience, 350);
  EXPECT_EQ(app_.Seat(0).levelKnown, 1);
  Push(LEVEL_INFO, ActivityServerModel::LevelRecord(kMe, {1, 9, 10}));
  EXPECT_EQ(app_.Seat(1).levelKnown, 0);
  Push(LEVEL_INFO, ActivityServerModel::LevelRecord(kOther, {1, 9, 10}));
  EXPECT_EQ(app_.Seat(1).level, 9);
}

TEST_F(ServedActivities, TheLotteryFromTheQueryToASilverPrizeAndAPhonePrize) {
  // Ten draws a day, one per five rounds; twelve rounds played, one draw used.
  model_.SetLottery({0, 0, 10, 5, 0, 12, 1});
  model_.SetPrize({1, 5000});
  Event(*view_, EVENT_LOTTERY_BUTTON);
  ActivityRequest asked;
  ASSERT_TRUE(model_.Take(LOTTERY_QUERY, asked));
  EXPECT_EQ(WordAt(asked.data, 0), 0);  // own chair
  ASSERT_TRUE(DispatchUntil(LOTTERY_PROGRESS));
  LotteryBox* box = activities_->GetLotteryBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->IsShown());
  // progress = min(12 - 5, 5 * 9) = 7: one draw, start enabled.
  EXPECT_EQ(activities_->Lottery().counters.Progress(), 7);
  EXPECT_EQ(activities_->Lottery().counters.DrawsAvailable(), 1);
  EXPECT_TRUE(box->GetStartButton()->IsInputEnabled());

  Event(*box, CMD_LOTTERY_START);
  ASSERT_TRUE(model_.Take(LOTTERY_DRAW, asked));
  EXPECT_EQ(WordAt(asked.data, 0), 0);
  ASSERT_TRUE(DispatchUntil(LOTTERY_RESULT));
  for (int i = 0; i < 3000 && box->IsTurning(); ++i) engine_.Tick(10);
  EXPECT_FALSE(box->IsTurning());
  // 5000 stands on cells 3 and 9.
  EXPECT_TRUE(box->GetCurrentCell() == 3 || box->GetCurrentCell() == 9) << box->GetCurrentCell();
  EXPECT_TRUE(box->GetSilverTitle()->IsShown());
  // The second draw used: progress min(12 - 10, 5 * 8) = 2, eight draws left, start off.
  EXPECT_EQ(activities_->Lottery().counters.drawsUsed, 2);
  EXPECT_EQ(activities_->Lottery().counters.Progress(), 2);
  EXPECT_EQ(activities_->Lottery().counters.RemainingToday(), 8);
  EXPECT_FALSE(box->GetStartButton()->IsInputEnabled());

  // A phone prize: the number goes to the server with its terminating zero.
  model_.SetPrize({2, 50});
  model_.SetLottery({0, 0, 10, 5, 0, 20, 2});
  Push(LOTTERY_PROGRESS, ActivityServerModel::LotteryCounters(model_.Lottery()));
  Event(*box, CMD_LOTTERY_START);
  ASSERT_TRUE(model_.Take(LOTTERY_DRAW, asked));
  ASSERT_TRUE(DispatchUntil(LOTTERY_RESULT));
  for (int i = 0; i < 3000 && box->IsTurning(); ++i) engine_.Tick(10);
  ASSERT_TRUE(box->GetPhonePanel()->IsShown());
  box->GetPhoneInput()->GetEdit()->TakeFocus();
  for (char digit : kPhone) {
    engine_.input->OnKeyDown(uint32_t(digit), 1, 0);
    engine_.input->OnChar(static_cast<unsigned char>(digit), 1, 0);
    engine_.input->OnKeyUp(uint32_t(digit), 1, 0);
    engine_.Tick();
  }
  Event(*box, CMD_LOTTERY_PHONE_OK);
  ASSERT_TRUE(model_.Take(LOTTERY_PHONE, asked));
  EXPECT_EQ(asked.data, std::vector<uint8_t>(kPhone.c_str(), kPhone.c_str() + 12));
  EXPECT_FALSE(box->IsShown());
}

// After a round the subsidy is claimed without asking while the silver on
// the table and in the safe box stays below half the threshold (1000 of 2000).
TEST_F(ServedActivities, TheAutomaticSubsidyClaimsOnlyBelowHalfTheThreshold) {
  constexpr int32_t kActivity = 7;
  platform::WriteLe32(store_.GetStartData().data() + table::CDuoTableView::START_SUBSIDY_ACTIVITY, kActivity);
  std::vector<int32_t> config(31, 0);
  config[1] = kActivity;
  config[19] = 3;     // gifts a day
  config[20] = 2000;  // threshold
  model_.SetSubsidy(config, 10, 1500);
  const struct {
    int32_t carried, safeBox;
    bool claimed;
  } cases[] = {{900, 50, true}, {1000, 0, false}, {900, 100, false}, {400, 599, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.carried) + " + " + std::to_string(c.safeBox));
    app_.Seat(0).silver = c.carried;
    server_->SetReply(200040, {10, PayloadBuilder(32).Word(4, uint32_t(c.safeBox)).Bytes()});
    prompts_.events.clear();
    shell::SubsidyAutoFlag() = 1;
    view_->AutoRequestSubsidy();
    EXPECT_EQ(shell::SubsidyAutoFlag().load(), 0);
    ActivityRequest asked;
    ASSERT_TRUE(model_.Take(SUBSIDY_CONFIG, asked));
    EXPECT_EQ(WordAt(asked.data, 20), kActivity);
    if (!c.claimed) {
      EXPECT_TRUE(NoRequest(SUBSIDY_CLAIM));
      EXPECT_TRUE(prompts_.events.empty());
      continue;
    }
    ASSERT_TRUE(model_.Take(SUBSIDY_CLAIM, asked));
    EXPECT_EQ(WordAt(asked.data, 52), kActivity);
    EXPECT_EQ(WordAt(asked.data, 56), 0);
    ASSERT_EQ(prompts_.events.size(), 1u);
    EXPECT_EQ(prompts_.events[0].eventId, shell::EVENT_SUBSIDY_GRANTED);
    EXPECT_EQ(prompts_.events[0].param1, 1500u);
  }
  // Automatic attempts show no box and write no line.
  EXPECT_TRUE(prompts_.boxes.empty());
  EXPECT_TRUE(prompts_.chat.empty());
}

// What the server sends unasked: draws to be had, the lottery closed,
// tickets gained and the tickets of a past activity paid out as silver.
TEST_F(ServedActivities, NotificationsTheServerSendsUnasked) {
  Push(LOTTERY_CHANCES, ActivityServerModel::Word(2));
  EXPECT_TRUE(activities_->Lottery().open);
  EXPECT_TRUE(activities_->GetLotteryEntry()->IsShown());
  EXPECT_TRUE(activities_->GetLotteryAnimation()->IsShown());
  Push(LOTTERY_STATE, ActivityServerModel::LotteryState(-1));
  EXPECT_FALSE(activities_->Lottery().open);
  EXPECT_FALSE(activities_->GetLotteryEntry()->IsShown());
  EXPECT_FALSE(activities_->GetLotteryAnimation()->IsShown());

  Push(TICKET_COUNT, ActivityServerModel::Word(5));
  Push(PRIZE_LIST, ActivityServerModel::PrizeList(Prizes(1)));
  Push(TICKETS_GAINED, ActivityServerModel::Word(13));
  EXPECT_EQ(store_.GetTicketRecord().count, 18);
  ASSERT_NE(activities_->GetTicketFrame(13), nullptr);
  EXPECT_TRUE(activities_->GetTicketFrame(13)->IsShown());
  EXPECT_EQ(prompts_.chat, std::vector<std::string>{" <c=255>恭喜您获得 13 张兑换券\r\n"});

  app_.Seat(0).silver = 1000;
  Push(TICKETS_CONVERTED, ActivityServerModel::TicketsConverted(0, 7, 350));
  EXPECT_EQ(app_.Seat(0).silver, 1350);
  ASSERT_FALSE(prompts_.boxes.empty());
  EXPECT_EQ(prompts_.boxes[0],
            "您在上次兑换活动中剩余的7张兑换券已折算为350两银子并发放到游戏中，祝您游戏愉快！");
}

// The server's big winners reach the panel through the game's sink and the
// view, which also hands the ranking button's click on; the ten-round board
// reads its own words of the same records.
TEST_F(ServedActivities, TheBigWinnersFromTheServerFillThePanelThatTheButtonUnfolds) {
  CBigWinnerPanel* panel = activities_->GetBigWinnerPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(view_->m_pLotteryDigitsA, nullptr);
  // Switch, twenty (id, amount) entries, the own rank (index, amount), then
  // the board's rounds and draws.
  std::vector<uint8_t> list(184, 0);
  auto put = [](std::vector<uint8_t>& record, size_t word, int32_t value) {
    platform::WriteLe32(record.data() + 4 * word, uint32_t(value));
  };
  put(list, 0, 1);
  for (size_t i = 0; i < 20; ++i) put(list, 2 + 2 * i, int32_t(20000 - 1000 * i));
  put(list, 42, 6);
  put(list, 43, 4321);
  put(list, 44, 12);
  put(list, 45, 1);
  Push(BIG_WINNER_LIST, list);
  ASSERT_NE(panel->GetList(), nullptr);
  EXPECT_TRUE(panel->GetRankingButton()->IsShown());
  EXPECT_EQ(panel->GetList()->GetRow(2)->GetAmountText(), "20000两");
  EXPECT_EQ(panel->GetList()->GetRow(21)->GetAmountText(), "1000两");
  EXPECT_EQ(panel->GetList()->GetRow(1)->GetRankText(), "第7名");
  EXPECT_EQ(view_->m_pLotteryDigitsA->GetValue(), 12);

  std::vector<uint8_t> own(20, 0);
  put(own, 1, 2);
  put(own, 2, 18000);
  put(own, 3, 20);
  put(own, 4, 2);
  Push(BIG_WINNER_ROWS, own);
  EXPECT_EQ(panel->GetList()->GetRow(1)->GetRankText(), "第3名");
  EXPECT_EQ(panel->GetList()->GetRow(1)->GetAmountText(), "18000两");
  EXPECT_EQ(view_->m_pLotteryDigitsA->GetValue(), 20);

  Event(*view_, CMD_BIG_WINNER_TOGGLE);
  EXPECT_TRUE(panel->IsUnfolded());
  EXPECT_TRUE(panel->GetForeground()->IsShown());
  EXPECT_DOUBLE_EQ(panel->GetRankingButton()->GetY(), panel->GetForeground()->GetBottom() + 16);
  Event(*view_, CMD_BIG_WINNER_TOGGLE);
  EXPECT_FALSE(panel->IsUnfolded());
  EXPECT_FALSE(panel->GetForeground()->IsShown());
}

// What the server sends when the player comes to the table fills the
// prize panel's latest exchanges and the ten-round board (12 rounds, one
// draw used): the chest opens on the server, which counts the second draw
// (three left) and sends the prize, shown when the chest's animation ends.
TEST_F(ServedActivities, OnArrivalTheLatestExchangesShowAndTheChestOpensOnTheServer) {
  model_.SetTickets(30);
  model_.SetPrizes(Prizes(3));
  model_.SetRecentExchanges({{"Bob", "prize 2"}});
  model_.SetBigWinners(std::vector<int32_t>(20, 1000), {6, 140000, 12, 1});
  model_.SetChestPrize(2000);
  for (const auto& [id, data] : model_.ArrivalNotices()) Push(id, data);
  ASSERT_EQ(activities_->GetRecentExchanges().size(), 1u);
  EXPECT_EQ(activities_->GetRecentExchanges()[0].userName, "Bob");
  EXPECT_EQ(activities_->GetRecentExchanges()[0].prizeText, "prize 2");

  ASSERT_NE(view_->m_pBtnOpenChest, nullptr);
  ASSERT_TRUE(view_->m_pBtnOpenChest->IsInputEnabled());
  Event(*view_, table::CDuoTableView::EVENT_OPEN_CHEST);
  ActivityRequest asked;
  ASSERT_TRUE(model_.Take(CHEST_OPEN, asked));
  EXPECT_EQ(asked.data.size(), 28u);
  EXPECT_EQ(WordAt(asked.data, 0), int32_t(kMe));
  EXPECT_EQ(WordAt(asked.data, 12), 0);  // own chair
  ASSERT_TRUE(DispatchUntil(CHEST_OPEN));
  EXPECT_EQ(view_->m_pLotteryDigitsA->GetValue(), 12);
  EXPECT_EQ(view_->m_pLotteryDigitsB->GetValue(), 3);
  EXPECT_TRUE(view_->m_pBtnOpenChest->IsInputEnabled());
  RunFor(3000);
  ASSERT_NE(view_->m_pPrizeBar, nullptr);
  EXPECT_TRUE(view_->m_pPrizeBar->IsShown());
  EXPECT_EQ(view_->m_pPrizeDigits->GetValue(), 2000);
}

}  // namespace
}  // namespace activities
