#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/ObjectVisibility.h"
#include "net/GameAppServices.h"
#include "platform/LittleEndian.h"
#include "platform/SaturatingInt.h"
#include "shell/app/AppPrompts.h"
#include "shell/app/GameApp.h"
#include "table/duo/CDuoTableView.h"

namespace table {

// The view's own share of the activities: the ten-round board's counters and
// chest, and the conversion of a past exchange activity's tickets. The rest
// of the activities is the installed library's; without it the table shows
// none and its notifications change nothing here.

namespace {

// The big-winner row: rounds played at +12, draws used at +16.
constexpr size_t PROGRESS_ROUNDS = 12;
constexpr size_t PROGRESS_DRAWS = 16;
// The big-winner list: the activity's switch at +0, rounds at +176, draws at +180.
constexpr size_t LIST_ROUNDS = 176;
constexpr size_t LIST_DRAWS = 180;
// The chest's result: chair +12, rounds +16, the next counter +20, the prize +24.
constexpr size_t CHEST_CHAIR = 12;
constexpr size_t CHEST_ROUNDS = 16;
constexpr size_t CHEST_NEXT = 20;
constexpr size_t CHEST_PRIZE = 24;
constexpr int32_t COUNTED_ROUNDS = 50;
constexpr int32_t CHEST_ROUNDS_NEEDED = 10;
constexpr int32_t DRAWS_PER_PERIOD = 5;
constexpr uint32_t CHEST_FRAME_MS = 200;
// The conversion: chair +16, tickets +20, silver +24.
constexpr size_t CONVERTED_CHAIR = 16;
constexpr size_t CONVERTED_TICKETS = 20;
constexpr size_t CONVERTED_SILVER = 24;
constexpr int CONVERSION_BOX_SECONDS = 30;
constexpr uint32_t CONVERSION_BOX_STYLE = 0x34;
constexpr const char* CONVERSION_BOX_FACE = "jqf财神";
constexpr int CHAT_RED = 255;

using platform::RecordWord;

bool RecordHolds(const char* what, net::Bytes record, size_t need) {
  if (record.size() >= need) return true;
  WriteRunLog("table: %s of %zu bytes dropped: %zu needed", what, record.size(), need);
  return false;
}

}  // namespace

void CDuoTableView::SetTenRoundCounters(int32_t rounds, int32_t drawsUsed, bool chestAllowed) {
  const int32_t counted = std::min(rounds, COUNTED_ROUNDS);
  if (m_pLotteryDigitsA != nullptr) m_pLotteryDigitsA->SetValue(counted);
  if (m_pLotteryDigitsB != nullptr) m_pLotteryDigitsB->SetValue(platform::SaturatingSubtract(DRAWS_PER_PERIOD, drawsUsed));
  if (m_pBtnOpenChest != nullptr) {
    m_pBtnOpenChest->Enable(chestAllowed && counted >= CHEST_ROUNDS_NEEDED && drawsUsed <= DRAWS_PER_PERIOD);
  }
}

void CDuoTableView::UpdateLotteryProgress(net::Bytes record) {
  if (!RecordHolds("lottery progress", record, PROGRESS_DRAWS + 4)) return;
  SetTenRoundCounters(RecordWord(record, PROGRESS_ROUNDS), RecordWord(record, PROGRESS_DRAWS), true);
}

// Without the installed activities there is no big-winner panel to build a
// list, so the lottery buttons stay hidden.
void CDuoTableView::OnBigWinnerRowsDone(net::Bytes record) { OnBigWinnerRowsDone(record, false); }

// The lottery buttons go with the big-winner list: a list switched off (or
// one that could not be built) hides them.
void CDuoTableView::OnBigWinnerRowsDone(net::Bytes record, bool listBuilt) {
  for (CImageButton* button : {m_pBtnTenRoundLottery, m_pBtnTenRoundLotteryTip}) ShowOrHide(button, listBuilt);
  if (listBuilt && RecordHolds("big-winner list", record, LIST_DRAWS + 4)) {
    SetTenRoundCounters(RecordWord(record, LIST_ROUNDS), RecordWord(record, LIST_DRAWS), RecordWord(record, 0) != 0);
  }
}

void CDuoTableView::OnChestOpened(net::Bytes record) {
  if (!RecordHolds("chest result", record, CHEST_PRIZE + 4) || RecordWord(record, CHEST_CHAIR) != OwnChair()) return;
  ShowOrHide(m_pPrizeBar, false);
  if (m_pChestImage != nullptr) {
    const EngineEvent done{GetId(), EVENT_CHEST_OPENED, uintptr_t(uint32_t(RecordWord(record, CHEST_PRIZE))), 0};
    StartFrameAnimation(m_pChestImage, FRAME_ANIM_FRAMES, -1, 0, CHEST_FRAME_MS, &done);
  }
  const int32_t rounds = RecordWord(record, CHEST_ROUNDS);
  if (m_pLotteryDigitsA != nullptr) m_pLotteryDigitsA->SetValue(rounds);
  if (m_pLotteryDigitsB != nullptr) m_pLotteryDigitsB->SetValue(RecordWord(record, CHEST_NEXT));
  if (m_pBtnOpenChest != nullptr) m_pBtnOpenChest->Enable(rounds > CHEST_ROUNDS_NEEDED && rounds <= COUNTED_ROUNDS);
}

namespace {

// The player's own conversion is told to him ("您…"); another chair's names
// its player, whom the line's reader is not.
std::string ConversionChatLine(bool own, const std::string& player, int32_t tickets, int32_t silver) {
  char line[512];
  if (own) {
    std::snprintf(line, sizeof line,
                  "<z=kv系统通知>您在上次兑换活动中剩余的<c=%d>%d<c=%d>张兑换券已折算为<c=%d>%d<c=%d>两银子并发放到游戏中，"
                  "祝您游戏愉快！\r\n",
                  CHAT_RED, tickets, 0, CHAT_RED, silver, 0);
  } else {
    std::snprintf(line, sizeof line,
                  "<z=kv系统通知>%s在上次兑换活动中剩余的<c=%d>%d<c=%d>张兑换券已折算为<c=%d>%d<c=%d>两银子并发放到游戏中。\r\n",
                  player.c_str(), CHAT_RED, tickets, 0, CHAT_RED, silver, 0);
  }
  return line;
}

}  // namespace

void CDuoTableView::OnTicketsConverted(net::Bytes record) {
  shell::CGameApp* app = duoLinks_.app;
  if (app == nullptr || !RecordHolds("ticket conversion", record, CONVERTED_SILVER + 4)) return;
  const int32_t chair = RecordWord(record, CONVERTED_CHAIR);
  const int32_t tickets = RecordWord(record, CONVERTED_TICKETS);
  const int32_t silver = RecordWord(record, CONVERTED_SILVER);
  const bool lookerOn = app->IsLookerOn();
  const bool ownChair = !lookerOn && chair == app->GetMyChair();
  // The notice speaks of "your" tickets: only the player whose they were sees it.
  if (ownChair && app->GetPromptTarget() != nullptr) {
    char notice[256];
    std::snprintf(notice, sizeof notice,
                  "您在上次兑换活动中剩余的%d张兑换券已折算为%d两银子并发放到游戏中，祝您游戏愉快！", tickets, silver);
    app->GetPromptTarget()->ShowMessageBox(notice, nullptr, nullptr, CONVERSION_BOX_SECONDS, CONVERSION_BOX_STYLE,
                                           CONVERSION_BOX_FACE);
  }
  const bool seatWritten = (app->GetRoomOptions() & net::ROOM_OPTION_8) != 0 && !lookerOn
                               ? ownChair
                               : chair >= 0 && chair < CHAIRS;
  if (seatWritten) {
    int32_t& seatSilver = app->Seat(chair).silver;
    seatSilver = int32_t(std::clamp<int64_t>(int64_t(seatSilver) + silver, INT32_MIN, INT32_MAX));
    AddActivityChatLine(ConversionChatLine(ownChair, shell::FieldText(app->Seat(chair).name), tickets, silver));
  }
  app->NotifyUserListBar();
}

}  // namespace table
