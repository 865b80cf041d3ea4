#include "activities/CDuoActivities.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "engine/core/EngineLog.h"
#include "panels/AppSafeBoxLink.h"
#include "platform/LittleEndian.h"

namespace activities {

namespace {

// Sizes each lottery notification needs for the words it reads.
constexpr size_t LOTTERY_RESULT_BYTES = 4 * 21;
constexpr size_t LOTTERY_STATE_BYTES = 4 * 4;
constexpr size_t RESULT_WINNER = 4 * 3;
constexpr size_t RESULT_KIND = 4 * 12;
constexpr size_t RESULT_AMOUNT = 4 * 13;
constexpr size_t RESULT_COUNTERS = 4 * 14;
constexpr size_t STATE_WORD = 4 * 3;
constexpr int32_t SILVER_PRIZE = 1;
constexpr uint32_t CHAT_RED = 255;

int32_t WordAt(net::Bytes record, size_t offset) { return int32_t(platform::ReadLe32(record.data() + offset)); }

bool Fits(const char* what, net::Bytes record, size_t need) {
  if (record.size() >= need) return true;
  WriteRunLog("activities: %s of %zu bytes dropped: %zu needed", what, record.size(), need);
  return false;
}

}  // namespace

CDuoActivities::CDuoActivities(table::IDuoActivityHost& host) : host_(host) {
  const table::AutoRefillLinks links = host.GetAutoRefillLinks();
  if (links.view == nullptr || links.scene == nullptr || links.app == nullptr || links.services == nullptr) return;
  safeBox_ = std::make_unique<panels::AppSafeBoxLink>(*links.app, *links.services);
  refill_ = std::make_unique<CDuoAutoRefill>(host, *links.view, *safeBox_, *links.scene);
}

// --- automatic refill

void CDuoActivities::SetAutoRefill(int64_t threshold, bool on) {
  if (refill_) refill_->SetAutoRefill(threshold, on);
}

void CDuoActivities::CheckAutoRefill() {
  if (refill_) refill_->CheckAutoRefill();
}

void CDuoActivities::AutoRefillFromSafeBox(int64_t target) {
  if (refill_) refill_->AutoRefillFromSafeBox(target);
}

void CDuoActivities::TakeSilverForAutoRefill(int64_t amount, int32_t answer) {
  if (refill_) refill_->TakeSilverForAutoRefill(amount, answer);
}

// --- ranking and level

void CDuoActivities::ShowRankingBoard(net::Bytes record) {
  ranking_.list = RankingList::Parse(record);
  for (size_t i = 0; i < RankingList::ROWS; ++i) ranking_.rows[i] = TopRowTexts(ranking_.list.rows[i]);
  ranking_.own = OwnRowTexts(ranking_.list.own);
  ranking_.shown = true;
  host_.DrawRankingBoard(ranking_.rows, ranking_.own);
}

void CDuoActivities::OnLevelUpdate(net::Bytes record) { host_.OnLevelUpdate(record); }

void CDuoActivities::OnChestOpened(net::Bytes record) { host_.OnChestOpened(record); }

// --- big winners

void CDuoActivities::UpdateLotteryProgress(net::Bytes record) {
  const auto own = BigWinnerOwnRank::Parse(record);
  if (!own) {
    Fits("big-winner own rank", record, BigWinnerOwnRank::BYTES);
    return;
  }
  // Before the first list there is no row to change.
  if (bigWinners_) bigWinners_->own = *own;
}

void CDuoActivities::OnBigWinnerRowsDone(net::Bytes record) {
  if (!Fits("big-winner list", record, BigWinnerRanking::BYTES)) return;
  bigWinners_ = BigWinnerRanking::Parse(record);
}

// --- tickets

void CDuoActivities::SetTicketCount(int32_t count) { tickets_.count = count; }

void CDuoActivities::OnTicketsGained(int32_t count) {
  tickets_.count = int32_t(std::clamp<int64_t>(int64_t(tickets_.count) + count, std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()));
  if (count < 1 || count > TICKET_FRAMES) return;
  host_.AddActivityChatLine(" <c=" + std::to_string(CHAT_RED) + ">恭喜您获得 " + std::to_string(count) +
                            " 张兑换券\r\n");
}

const char* CDuoActivities::GetExchangeErrorText(int32_t code) {
  switch (code) {
    case 1: return "一般错误。";
    case 2: return "兑换券不足！";
    case 3: return "抱歉，这个奖品刚刚兑换光了，请换别的兑换吧！";
    case 4: return "抱歉，兑换活动已结束。";
    default: return "未知错误！";
  }
}

void CDuoActivities::OnTicketExchangeReply(int32_t result) {
  tickets_.exchangePending = false;
  if (result == 0) {
    tickets_.outcome = std::string();
    return;
  }
  // The panel then shows the server's current prizes and stock.
  host_.RequestPrizeList(1);
  host_.RequestRecentExchanges();
  tickets_.outcome = GetExchangeErrorText(result);
}

void CDuoActivities::OnPrizeList(net::Bytes record) {
  const auto list = PrizeList::Parse(record);
  if (!list) {
    Fits("prize list", record, PrizeList::BLOCK_BYTES);
    return;
  }
  // Prices and texts follow the latest list.
  tickets_.prizes = list->prizes;
  tickets_.iconShown = true;
}

void CDuoActivities::OnTicketsConverted(net::Bytes record) { host_.OnTicketsConverted(record); }

void CDuoActivities::OnRecentExchanges(net::Bytes record) {
  const auto recent = RecentExchanges::Parse(record);
  if (!recent) {
    Fits("recent exchanges", record, RecentExchanges::HEAD_BYTES + RecentExchanges::BLOCK_BYTES);
    return;
  }
  tickets_.recent = recent->entries;
}

// --- lottery

void CDuoActivities::SetLotteryChances(int32_t count) {
  lottery_.open = true;
  if (host_.IsGameRunning()) return;
  lottery_.entryShown = true;
  lottery_.entryAnimated = count > 0;
}

void CDuoActivities::OnLotteryChances(int32_t count) {
  lottery_.chances = count;
  SetLotteryChances(count);
}

void CDuoActivities::ShowLotteryBox() {
  lottery_.boxShown = true;
  lottery_.prizeShown = false;
  lottery_.targetCell = -1;
}

void CDuoActivities::HideLotteryBox() {
  lottery_.boxShown = false;
  lottery_.prizeShown = false;
  lottery_.targetCell = -1;
}

void CDuoActivities::OnLotteryInfo(net::Bytes record) {
  if (!Fits("lottery progress", record, LotteryCounters::BYTES)) return;
  lottery_.counters = LotteryCounters::Read(record.data());
  lottery_.chances = lottery_.counters.DrawsAvailable();
  SetLotteryChances(lottery_.chances);
  lottery_.minDelay = lottery_.counters.minDelay;
  lottery_.startDelaySeconds = StartDelaySeconds(lottery_.counters.delay);
  ShowLotteryBox();
}

void CDuoActivities::OnLotteryResult(net::Bytes record) {
  if (!Fits("lottery result", record, LOTTERY_RESULT_BYTES)) return;
  if (uint32_t(WordAt(record, RESULT_WINNER)) != host_.GetOwnUserId()) return;
  lottery_.counters = LotteryCounters::Read(record.data() + RESULT_COUNTERS);
  lottery_.chances = lottery_.counters.DrawsAvailable();
  SetLotteryChances(lottery_.chances);
  lottery_.prizeKind = WordAt(record, RESULT_KIND);
  lottery_.prizeAmount = WordAt(record, RESULT_AMOUNT);
  const bool wasShown = lottery_.boxShown;
  if (wasShown) {
    lottery_.prizeShown = false;
  } else {
    ShowLotteryBox();
  }
  const int cell = FindPrizeCell(lottery_.prizeKind, lottery_.prizeAmount, prizeCells_);
  lottery_.targetCell = cell >= 0 && cell < int(PRIZE_CELLS) ? cell : 0;
  // A turning ring stops on the target by itself; a box opened by the
  // result shows the prize at once.
  if (!wasShown) ShowLotteryPrize();
}

void CDuoActivities::ShowLotteryPrize() {
  lottery_.prizeShown = true;
  if (lottery_.prizeKind == SILVER_PRIZE) {
    host_.AddActivityChatLine(" 恭喜你获得" + std::to_string(lottery_.prizeAmount) + "两银子!\n");
  }
  lottery_.startDelaySeconds = StartDelaySeconds(lottery_.counters.delay, lottery_.minDelay);
}

void CDuoActivities::OnLotteryAvailability(net::Bytes record) {
  if (!Fits("lottery state", record, LOTTERY_STATE_BYTES)) return;
  if (WordAt(record, STATE_WORD) < 0) {
    lottery_.open = false;
    HideLotteryBox();
    lottery_.entryShown = false;
    lottery_.entryAnimated = false;
    return;
  }
  lottery_.open = true;
  if (!host_.IsGameRunning()) lottery_.entryShown = true;
}

void CDuoActivities::OnLotteryButton() {
  if (lottery_.boxShown) {
    HideLotteryBox();
    return;
  }
  const uint32_t now = host_.GetActivityTicks();
  // Unsigned difference: right across the tick clock's wrap.
  if (lottery_.queried && now - lottery_.lastQueryTicks < LOTTERY_QUERY_REUSE_MS) {
    ShowLotteryBox();
    return;
  }
  lottery_.queried = true;
  lottery_.lastQueryTicks = now;
  std::array<uint8_t, 4> chair{};
  platform::WriteLe32(chair.data(), uint32_t(host_.GetOwnChair()));
  host_.SendActivityMessage(GAME_MSG_LOTTERY_QUERY, chair);
}

bool CDuoActivities::OnActivityEvent(uint32_t eventId, uintptr_t /*param*/) {
  if (eventId != EVENT_LOTTERY_BUTTON) return false;
  OnLotteryButton();
  return true;
}

void InstallDuoActivities() {
  table::InstallDuoActivitiesMaker(
      [](table::IDuoActivityHost& host) { return std::make_unique<CDuoActivities>(host); });
}

}  // namespace activities
