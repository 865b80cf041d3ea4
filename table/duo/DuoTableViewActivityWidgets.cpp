#include "table/duo/CDuoTableView.h"

#include "engine/controls/CImageButton.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "shell/app/GameApp.h"
#include "table/data/CDuoRequestClient.h"

namespace table {

// The view's own share of the activities: the ten-round lottery board and its chest, the shop
// page, the ranking board and the buttons that open them. The activities' notifications and
// panels go through the installed activities.

namespace {

// The ranking board's canvas: the header, the own line at the foot and the top ten from the top.
constexpr const char* RANKING_FONT = "宋体";
constexpr int32_t RANKING_FONT_SIZE = 14;
constexpr int32_t RANKING_HEADER_WEIGHT = 500;
constexpr int32_t RANKING_ROW_WEIGHT = 400;
constexpr uint32_t RANKING_HEADER_COLOUR = 0xF3F3F3;
constexpr uint32_t RANKING_TEXT_COLOUR = 0x344447;
constexpr int32_t RANKING_HEADER_Y = 20;
constexpr struct {
  int32_t x;
  const char* text;
} kRankingHeader[] = {{86, "今日赚银排名"}, {256, "玩家名称"}, {426, "赢得银两"}, {596, "昨日排名"}};
constexpr int32_t RANK_X = 85;
constexpr int32_t NAME_X = 205;
constexpr int32_t SILVER_X = 395;
constexpr int32_t YESTERDAY_X = 595;
constexpr int32_t TREND_X = 651;
// Names and silver are drawn from their top left corner, this far above the line's centre.
constexpr int32_t LINE_TEXT_RISE = 8;
constexpr int32_t OWN_LINE_Y = 309;
constexpr int32_t FIRST_ROW_Y = 52;
constexpr int32_t ROW_PITCH = 26;
// A medal's centre from the board's centre, plus the row's line.
constexpr int32_t MEDAL_DX = -240;
constexpr int32_t MEDAL_DY = -165;
constexpr uint32_t MEDAL_COLOUR_KEY = 0xFF00FF;

void DrawRankingLine(CEngineSprite& canvas, const RankingRowTexts& line, int32_t y) {
  canvas.DrawTextCentred(RANK_X, y, line.rank.c_str());
  canvas.DrawText(NAME_X, y - LINE_TEXT_RISE, line.name.c_str());
  canvas.DrawText(SILVER_X, y - LINE_TEXT_RISE, line.silver.c_str());
  canvas.DrawTextCentred(YESTERDAY_X, y, line.yesterday.c_str());
  if (line.trend.empty()) return;
  canvas.SetTextColour(line.trendColour, 1.0);
  canvas.DrawTextCentred(TREND_X, y, line.trend.c_str());
}

}  // namespace

// --- one board at a time

// The boards a player opens stand at the table's middle: one shows there at a time, whole, rather than
// two with their parts on each other's layers. The rule for every board of the table, the activities'
// among them.
void CDuoTableView::CloseBoardsBut(TableBoard opening) {
  if (opening != TableBoard::kChest) HideLotteryBoard();
  if (opening != TableBoard::kRanking) HideRankingBoard();
  if (opening != TableBoard::kSettings && m_pSettingsBoard != nullptr && m_pSettingsBoard->IsShown() != 0) {
    ToggleSettingsBoard();
  }
  if (opening != TableBoard::kRefillBox) ShowOrHide(m_pAutoRefillBox, false);
  GetActivities()->CloseActivityBoardsBut(opening);
}

// --- the ten-round lottery board

void CDuoTableView::ToggleLotteryBoard() {
  if (m_pLotteryInfo == nullptr) return;
  if (m_pLotteryInfo->IsShown() != 0) {
    HideLotteryBoard();
    return;
  }
  CloseBoardsBut(TableBoard::kChest);
  // The prize bar follows the board; it shows only with a prize.
  ShowOrHide(m_pLotteryInfo, true);
  ShowOrHide(m_pPrizeBar, false);
}

void CDuoTableView::HideLotteryBoard() {
  ShowOrHide(m_pLotteryInfo, false);
  ShowOrHide(m_pPrizeBar, false);
}

void CDuoTableView::OnOpenChestButton() {
  if (m_pBtnOpenChest == nullptr || !m_pBtnOpenChest->IsInputEnabled()) return;
  // One chest per click: the answer enables the button again when another one is due.
  m_pBtnOpenChest->Enable(false);
  if (duoLinks_.requests != nullptr) duoLinks_.requests->Request229623();
}

// --- the shop

void CDuoTableView::OpenShopPage() {
  shell::PageOpener* pages = duoLinks_.pages;
  if (pages == nullptr || duoLinks_.app == nullptr) return;
  if (duoLinks_.app->IsOffline()) {
    const std::string host = pages->ShopHost();
    if (host.empty()) {
      WriteRunLog("table: no shop page opened: no shop host is set");
      return;
    }
    pages->OpenUrl("http://" + host + shell::SHOP_EXCHANGE_PATH, 0);
    return;
  }
  if (m_pShopDialog == nullptr) m_pShopDialog = pages->MakeShopDialog();
  if (m_pShopDialog == nullptr) {
    WriteRunLog("table: no shop window opened: the client has none");
    return;
  }
  EngineRect area;
  GetAreaRect(&area);
  m_pShopDialog->ShowAt((area.right - area.left) / 2 - SHOP_DIALOG_WIDTH / 2,
                        (area.bottom - area.top) / 2 - SHOP_DIALOG_HEIGHT / 2, SHOP_DIALOG_WIDTH,
                        SHOP_DIALOG_HEIGHT);
}

// --- the ranking board and the buttons

void CDuoTableView::ToggleRankingBoard() {
  if (IsRankingBoardShown()) {
    HideRankingBoard();
    return;
  }
  if (m_pBtnRanking == nullptr || !m_pBtnRanking->IsInputEnabled()) return;
  if (duoLinks_.requests != nullptr) duoLinks_.requests->RequestRanking();
  CloseBoardsBut(TableBoard::kRanking);
  // The last list shows until the new one arrives.
  ShowOrHide(&RankingFrame(), true);
}

void CDuoTableView::HideRankingBoard() { ShowOrHide(m_pRankingFrame, false); }

void CDuoTableView::ShowRankingBoard(net::Bytes) {
  // Without the activities no list is read: the board shows as last drawn.
  CloseBoardsBut(TableBoard::kRanking);
  ShowOrHide(&RankingFrame(), true);
}

void CDuoTableView::DrawRankingBoard(const std::array<RankingRowTexts, RANKING_ROWS>& rows,
                                     const RankingRowTexts& own) {
  RankingFrame();
  if (m_pRankingInner == nullptr) return;
  CEngineSprite& canvas = *m_pRankingInner;
  ImagePlacement image;
  GetImage(&image, "排行榜内底", 0);
  canvas.Clear();
  canvas.DrawImage(&image, 0, 0, image.width, image.height, 0.0, 1.0);
  canvas.SetZ(m_pRankingFrame->GetZ() + 1);
  canvas.SetPosition(m_pRankingFrame->GetX(), m_pRankingFrame->GetY());
  canvas.Invalidate();

  canvas.SetFont(RANKING_FONT_SIZE, RANKING_HEADER_WEIGHT, RANKING_FONT);
  canvas.SetTextColour(RANKING_HEADER_COLOUR, 1.0);
  for (const auto& column : kRankingHeader) canvas.DrawTextCentred(column.x, RANKING_HEADER_Y, column.text);
  canvas.SetTextColour(RANKING_TEXT_COLOUR, 1.0);
  DrawRankingLine(canvas, own, OWN_LINE_Y);

  // Only the medals of this list stay on the board.
  for (CEngineSprite* medal : m_RankingMedals) {
    m_pRankingFrame->RemoveChild(medal->GetId());
    DestroyObject(medal, false);
  }
  m_RankingMedals.clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    const int32_t y = FIRST_ROW_Y + ROW_PITCH * int32_t(i);
    canvas.SetFont(RANKING_FONT_SIZE, RANKING_ROW_WEIGHT, RANKING_FONT);
    canvas.SetTextColour(RANKING_TEXT_COLOUR, 1.0);
    DrawRankingLine(canvas, rows[i], y);
    if (rows[i].medalFrame < 0) continue;
    ImagePlacement medalImage;
    GetImage(&medalImage, "排行榜前三勋章", rows[i].medalFrame);
    CEngineSprite* medal = CreateSprite(medalImage.width, medalImage.height, MEDAL_COLOUR_KEY);
    medal->DrawImage(&medalImage, 0, 0, medalImage.width, medalImage.height, 0.0, 1.0);
    medal->SetPosition(m_pRankingFrame->GetX() + MEDAL_DX, m_pRankingFrame->GetY() + MEDAL_DY + y);
    medal->SetZ(m_pRankingFrame->GetZ() + 1);
    m_pRankingFrame->AddChild(medal, CHILD_LINK_FOLLOW_ALL);
    m_RankingMedals.push_back(medal);
  }
  ShowOrHide(m_pRankingFrame, true);
}

void CDuoTableView::ShowSubsidyButton(int show) { ShowOrHide(m_pBtnSubsidy, show != 0 && !IsLookerOn()); }

void CDuoTableView::ShowRankingButton(int show) { ShowOrHide(m_pBtnRanking, show != 0 && !IsLookerOn()); }

// --- the level

void CDuoTableView::RequestLevelInfo() { RequestLevelInfo(0, 0, 0, 0); }

void CDuoTableView::RequestLevelInfoAfterQueue() {
  // Outside an engine nothing would deliver the event: the request goes at once.
  if (!IsRegistered()) {
    RequestLevelInfo();
    return;
  }
  if (levelRequestQueued_) return;
  levelRequestQueued_ = true;
  // Posted events are delivered on the engine's next tick, which the message
  // loop runs only once no posted message (a server record among them) waits.
  EngineEvent event{GetId(), EVENT_LEVEL_INFO, 0, 0};
  PostEvent(&event);
}

}  // namespace table
