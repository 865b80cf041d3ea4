/*
 * Connects the host's server records and the view's events to the table's activities: refill,
 * rankings, big winners, ticket exchange, lottery, sign-in and subsidy check. Records whose words
 * are read here are measured first, then kept as state and shown through widgets that may be null.
 * The lottery state ties many methods together: a started draw holds back silver changes, and
 * stopping the ring releases them. While a game runs, new chances do not bring up the lottery
 * entry; OnHandEnd does so later. CreateActivityWidgets has to run before that entry or the
 * big-winner panel can appear.
 */
#include "activities/CDuoActivities.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "activities/ActivityButtons.h"
#include "engine/controls/CImageButton.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/ObjectVisibility.h"
#include "panels/dialogs/SkinPieces.h"
#include "shell/app/AppPrompts.h"
#include "panels/safebox/AppSafeBoxLink.h"
#include "platform/LittleEndian.h"

namespace activities {

namespace {

// Sizes each lottery notification needs for the words it reads.
constexpr size_t LOTTERY_RESULT_BYTES = 4 * 21;
constexpr size_t LOTTERY_STATE_BYTES = 4 * 4;
constexpr size_t RESULT_WINNER = 4 * 3;
constexpr size_t RESULT_KIND = 4 * 12;
constexpr size_t RESULT_AMOUNT = 4 * 13;
// The counters take the rest of the required record: from byte 56 to byte 84, which is words 14 to
// 20.
constexpr size_t RESULT_COUNTERS = 4 * 14;
constexpr size_t STATE_WORD = 4 * 3;
constexpr int32_t SILVER_PRIZE = 1;
// The silver change (notification 211600): the user at 0, the kind at 8 (4: a
// reward taken into the game), the amount and the silver now after it.
constexpr size_t SILVER_CHANGE_BYTES = 4 * 5;
constexpr size_t SILVER_CHANGE_KIND = 4 * 2;
constexpr int32_t REWARD_TAKEN = 4;
// The unfolded big-winner list keeps this gap under the lottery entry.
constexpr double ENTRY_GAP = 4;
constexpr const char* EXCHANGE_WAIT_TEXT = "正在处理您的请求，请稍后";
constexpr const char* EXCHANGE_TIMEOUT_TEXT = "请求处理超时，请检查网络后重试。";
// The ticket icon's compact place: in a small area when the game flag's bit 0 is set.
constexpr int32_t COMPACT_WIDTH = 800, COMPACT_HEIGHT = 600;

// Does no bounds check, so the caller must have measured the record first. The amount at byte 52,
// for example, needs 56 bytes, which the check for 84 covers.
int32_t WordAt(net::Bytes record, size_t offset) { return int32_t(platform::ReadLe32(record.data() + offset)); }

// A record longer than needed passes; a shorter one is logged with both sizes and the caller drops
// it or goes on without its words.
bool Fits(const char* what, net::Bytes record, size_t need) {
  if (record.size() >= need) return true;
  WriteRunLog("activities: %s of %zu bytes dropped: %zu needed", what, record.size(), need);
  return false;
}

}  // namespace

// When one of the links is missing, refill_ stays null and the four refill methods below quietly
// do nothing. The safe box link is made first because the refill is built on it.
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
  // The parsed list and its finished texts stay in ranking_, so they outlast the record and this
  // one drawing.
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
  // Parse fails exactly when the record is under 12 bytes, so the Fits call in that branch serves
  // to write the log line. The record goes on to the host in either case.
  const auto own = BigWinnerOwnRank::Parse(record);
  if (!own) {
    Fits("big-winner own rank", record, BigWinnerOwnRank::BYTES);
  } else if (bigWinners_) {
    // Before the first list there is no row to change.
    bigWinners_->own = *own;
    if (bigWinnerPanel_ != nullptr) bigWinnerPanel_->AddRow(*own);
  }
  // The ten-round board reads its own words of the same record.
  host_.UpdateLotteryProgress(record);
}

// A record that is too short leaves the previous ranking in place. The host gets the record
// regardless, with listBuilt false when the record was short, the panel is missing or the ranking
// is switched off.
void CDuoActivities::OnBigWinnerRowsDone(net::Bytes record) {
  bool listBuilt = false;
  if (Fits("big-winner list", record, BigWinnerRanking::BYTES)) {
    bigWinners_ = BigWinnerRanking::Parse(record);
    listBuilt = bigWinnerPanel_ != nullptr && bigWinnerPanel_->BuildList(*bigWinners_);
  }
  host_.OnBigWinnerRowsDone(record, listBuilt);
}

void CDuoActivities::CreateBigWinnerPanel(CEngineActor& view) {
  bigWinnerPanel_ = new CBigWinnerPanel(host_);
  view.AddObject(bigWinnerPanel_);
  // The view did not take the panel, so it is deleted here, and the pointer is cleared because the
  // other methods test it before use.
  if (!bigWinnerPanel_->IsRegistered()) {
    delete bigWinnerPanel_;
    bigWinnerPanel_ = nullptr;
    return;
  }
  // The block itself never shows: its frame and button show on their own.
  bigWinnerPanel_->Hide();
}

// --- tickets

void CDuoActivities::RefreshShownTicketPanel() {
  // A panel that is hidden or not yet made is left alone, so callers may use this after any change
  // to the stored ticket data.
  if (ticketPanel_ != nullptr && ticketPanel_->IsShown()) ticketPanel_->Refresh();
}

void CDuoActivities::SetTicketCount(int32_t count) {
  StoredTickets().count = count;
  RefreshShownTicketPanel();
}

void CDuoActivities::OnTicketsGained(int32_t count) {
  int32_t& tickets = StoredTickets().count;
  // The sum is made in 64 bits and then clamped, as a 32-bit overflow would be undefined:
  // 2147483640 tickets and 10 more give 2147483647.
  tickets = int32_t(std::clamp<int64_t>(int64_t(tickets) + count, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max()));
  RefreshShownTicketPanel();
  // Any other count still changes the stored total above, but there are picture strips just for
  // gains of 1 to TICKET_FRAMES, so the animation and the chat line are left out.
  if (count < 1 || count > TICKET_FRAMES) return;
  PlayTicketFrames(count);
  host_.AddActivityChatLine(" <c=" + std::to_string(table::ACTIVITY_CHAT_RED) + ">恭喜您获得 " + std::to_string(count) +
                            " 张兑换券\r\n");
}

void CDuoActivities::PlayTicketFrames(int32_t tickets) {
  CEngineImage* frames = GetTicketFrame(tickets);
  CEngineActor* view = host_.GetActivityCreator();
  if (frames == nullptr || view == nullptr) return;
  frames->Show();
  frames->Invalidate();
  // Once through the strip, then gone.
  view->BeginTaskGroup();
  view->StartFrameAnimation(frames, FRAME_ANIM_FRAMES, -1, frames->GetFrame(), 0, nullptr);
  view->NextTaskGroup();
  // The hide goes into the group after the animation's, so that it follows the last frame instead
  // of removing the strip at once.
  view->QueueShowHide(frames, false, nullptr);
  view->EndTaskGroup();
}

// Zero means success and is handled by OnTicketExchangeReply before this is asked; codes without a
// text of their own share the default one.
const char* CDuoActivities::GetExchangeErrorText(int32_t code) {
  switch (code) {
    case 1: return "一般错误。";
    case 2: return "兑换券不足！";
    case 3: return "抱歉，这个奖品刚刚兑换光了，请换别的兑换吧！";
    case 4: return "抱歉，兑换活动已结束。";
    default: return "未知错误！";
  }
}

void CDuoActivities::SendTicketExchange(int32_t prizeIndex, const ContactFields& fields) {
  host_.SendTicketExchange(prizeIndex, fields.phone, fields.second, fields.third, GetTicketCount());
  host_.SetActivityStatusText(EXCHANGE_WAIT_TEXT, true);
  tickets_.exchangePending = true;
  // The timer's event carries this number so that a stale timer can be told apart: if exchange 1
  // was answered and exchange 2 is pending, the first timer arrives with 1, finds 2 and is
  // ignored.
  const uint32_t serial = ++tickets_.exchangeSerial;
  if (CEngineActor* view = host_.GetActivityCreator()) {
    const EngineEvent timeout{view->GetId(), EVENT_TICKET_EXCHANGE_TIMEOUT, serial, 0};
    view->StartTimer(EXCHANGE_TIMEOUT_MS, &timeout);
  }
}

void CDuoActivities::OnExchangeTimeout(uint32_t serial) {
  // An earlier exchange's timer says nothing about the one now pending.
  if (!tickets_.exchangePending || serial != tickets_.exchangeSerial) return;
  // Pairs with the call in SendTicketExchange that passed true for the same text.
  host_.SetActivityStatusText(EXCHANGE_WAIT_TEXT, false);
  tickets_.outcome = EXCHANGE_TIMEOUT_TEXT;
  if (CTicketDealingPanel* panel = GetTicketPanel()) panel->ShowFailurePanel(EXCHANGE_TIMEOUT_TEXT);
}

// Clearing the pending mark first makes the exchange's timer harmless when it fires later, since
// OnExchangeTimeout returns unless an exchange is pending.
void CDuoActivities::OnTicketExchangeReply(int32_t result) {
  tickets_.exchangePending = false;
  CTicketDealingPanel* panel = GetTicketPanel();
  if (result == 0) {
    // Success is kept as an empty text, while a failure or a timeout keeps its message.
    tickets_.outcome = std::string();
    if (panel != nullptr) panel->ShowSuccessPanel();
  } else {
    // The panel then shows the server's current prizes and stock.
    host_.RequestPrizeList(1);
    host_.RequestRecentExchanges();
    tickets_.outcome = GetExchangeErrorText(result);
    if (panel != nullptr) panel->ShowFailurePanel(*tickets_.outcome);
  }
  host_.SetActivityStatusText(EXCHANGE_WAIT_TEXT, false);
}

void CDuoActivities::OnPrizeList(net::Bytes record) {
  // Prices and texts follow the latest list.
  if (!Fits("prize list", record, PrizeList::BLOCK_BYTES)) return;
  // The store keeps the raw bytes and GetPrizes parses them on demand, so this has to come before
  // the panel is refreshed at the end.
  host_.GetTicketStore().SetPrizeList(record);
  tickets_.iconShown = true;
  if (CEngineObject* icon = host_.GetTicketIcon()) {
    icon->Show();
    icon->Invalidate();
  }
  // The icon is handled before the frames because their places are worked out from its edges.
  if (CEngineActor* view = host_.GetActivityCreator()) MakeTicketFrames(*view);
  RefreshShownTicketPanel();
}

void CDuoActivities::MakeTicketFrames(CEngineActor& view) {
  // Made once: later lists find them there.
  if (ticketFrames_[0] != nullptr) return;
  // Picture names count from 1 and the array from 0, so "aniGetTickets1" lands in slot 0. An image
  // that cannot be made leaves null in its slot, which LayoutTicketIcon skips.
  for (int i = 1; i <= TICKET_FRAMES; ++i) {
    const std::string name = "aniGetTickets" + std::to_string(i);
    const ImagePlacement image = panels::SkinImage(view, name.c_str());
    CEngineImage* frames = view.CreateImage(&image);
    if (frames != nullptr) frames->Hide();
    ticketFrames_[size_t(i - 1)] = frames;
  }
  LayoutTicketIcon();
}

void CDuoActivities::LayoutTicketIcon() {
  CEngineObject* icon = host_.GetTicketIcon();
  if (icon == nullptr) return;
  const EngineRect area = host_.GetActivityArea();
  const double w = icon->GetWidth();
  // One small side is enough, but the flag is needed as well: an area of 1000 by 600 is compact
  // with bit 0 set and normal without it.
  const bool compact = (area.right - area.left <= COMPACT_WIDTH || area.bottom - area.top <= COMPACT_HEIGHT) &&
                       (host_.GetActivityGameFlags() & 1) != 0;
  if (compact) {
    // Positions are centres, hence the half width: an icon 60 wide is centred 35 from the area's
    // left, which leaves a gap of 5 at its edge.
    icon->SetPosition(area.left + 5 + w / 2, area.top + 75);
  } else {
    // Its right edge on the area's: 5 pixels further out it would lie over the frame's edge (or the
    // splitter) beside the table.
    icon->SetPosition(area.right - w / 2, area.top + 270 + host_.GetRightColumnDrop());
  }
  icon->Invalidate();
  for (CEngineImage* frames : ticketFrames_) {
    if (frames == nullptr) continue;
    // Subtracting half the height puts the strip's bottom edge 8 above the icon's bottom, however
    // tall the strip is. The horizontal centre is 90 left of the icon's left edge.
    frames->SetPosition(icon->GetLeft() - 90, icon->GetBottom() - 8 - frames->GetHeight() / 2);
    frames->Invalidate();
  }
}

// Made on first use and kept from then on. Null means that the host has no view to hold it, so
// callers test the result.
CTicketDealingPanel* CDuoActivities::GetTicketPanel() {
  if (ticketPanel_ != nullptr) return ticketPanel_;
  CEngineActor* view = host_.GetActivityCreator();
  if (view == nullptr) return nullptr;
  ticketPanel_ = new CTicketDealingPanel(*this);
  view->AddObject(ticketPanel_);
  ticketPanel_->Hide();
  return ticketPanel_;
}

void CDuoActivities::OpenTicketExchange() {
  // The icon, the panel's only opener, shows once a prize list is there.
  if (!tickets_.iconShown) return;
  CTicketDealingPanel* panel = GetTicketPanel();
  if (panel != nullptr && !panel->IsShown()) panel->ShowCentered();
}

void CDuoActivities::OnTicketsConverted(net::Bytes record) { host_.OnTicketsConverted(record); }

void CDuoActivities::OnRecentExchanges(net::Bytes record) {
  // The check covers head and block together, which keeps the subspan below within the record.
  // Only the block is stored, and that is what GetRecentExchanges parses.
  if (!Fits("recent exchanges", record, RecentExchanges::HEAD_BYTES + RecentExchanges::BLOCK_BYTES)) return;
  host_.GetTicketStore().SetRecentExchanges(record.subspan(RecentExchanges::HEAD_BYTES));
  RefreshShownTicketPanel();
}

// Parses the stored bytes afresh on each call, so the result follows the latest list; bytes that
// do not parse give an empty vector.
std::vector<PrizeRecord> CDuoActivities::GetPrizes() const {
  const auto list = PrizeList::Parse(host_.GetTicketStore().GetPrizeList());
  return list ? list->prizes : std::vector<PrizeRecord>();
}

std::vector<RecentExchange> CDuoActivities::GetRecentExchanges() const {
  const auto recent = RecentExchanges::Parse(host_.GetTicketStore().GetRecentExchanges());
  return recent ? recent->entries : std::vector<RecentExchange>();
}

ContactFields CDuoActivities::GetStoredContacts() const {
  const table::TicketRecord& stored = host_.GetTicketStore().GetTicketRecord();
  return {stored.phone, stored.second, stored.third};
}

// --- lottery

void CDuoActivities::CreateActivityWidgets() {
  CEngineActor* view = host_.GetActivityCreator();
  if (view == nullptr) return;
  CreateLotteryWidgets(*view);
  CreateBigWinnerPanel(*view);
}

// Made on first use, hidden and already in place, because PlaceLotteryBox skips the box while it
// does not exist. Null means that there is no view.
LotteryBox* CDuoActivities::MakeLotteryBox() {
  if (lotteryBox_ != nullptr) return lotteryBox_;
  CEngineActor* view = host_.GetActivityCreator();
  if (view == nullptr) return nullptr;
  lotteryBox_ = new LotteryBox(*this);
  view->AddObject(lotteryBox_);
  // The qualified name runs the block's own Hide without virtual dispatch, so a LotteryBox
  // override would not be entered for a box that was never open.
  lotteryBox_->CEngineBlock::Hide();
  PlaceLotteryBox();
  return lotteryBox_;
}

void CDuoActivities::CreateLotteryWidgets(CEngineActor& view) {
  CImageButton* entry =
      MakeTableButton(view, "choujiang", {view.GetId(), EVENT_LOTTERY_BUTTON, 0, 0}, TABLE_BUTTON_Z, false);
  lotteryEntry_ = entry;
  if (entry == nullptr) return;
  const ImagePlacement frames = panels::SkinImage(view, "choujiangdonghua");
  lotteryAnimation_ = view.CreateImage(&frames);
  if (lotteryAnimation_ != nullptr) {
    // Placed before it is linked, so the offset of one pixel left and two down holds when the
    // entry moves and the strip follows.
    lotteryAnimation_->SetPosition(entry->GetX() - 1, entry->GetY() + 2);
    lotteryAnimation_->SetZ(entry->GetZAbove());
    entry->AddChild(lotteryAnimation_, CHILD_LINK_FOLLOW_ALL);
    lotteryAnimation_->Hide();
  }
  entry->Hide();
}

void CDuoActivities::LayoutActivityWidgets() {
  // Has to come first, as the clear top below is read from the entry's new place. An entry 60 high
  // centred at 40 ends at 70, and with the gap of 4 the list starts 74 below the area's top.
  PlaceLotteryBox();
  if (bigWinnerPanel_ != nullptr) {
    // The unfolded list starts under the lottery entry, which stands in the
    // same corner and above it.
    const double entryBottom =
        lotteryEntry_ != nullptr ? lotteryEntry_->GetBottom() - host_.GetActivityArea().top + ENTRY_GAP : 0;
    bigWinnerPanel_->SetClearTop(entryBottom);
    bigWinnerPanel_->UpdateLayout();
  }
  LayoutTicketIcon();
}

void CDuoActivities::PlaceLotteryBox() {
  const EngineRect area = host_.GetActivityArea();
  const int32_t width = area.right - area.left, height = area.bottom - area.top;
  if (lotteryEntry_ != nullptr) {
    // The half width puts the entry's left edge on the area's left edge; the 40 is measured to its
    // centre, not to its top.
    lotteryEntry_->SetPosition(area.left + lotteryEntry_->GetWidth() * 0.5, area.top + 40);
    lotteryEntry_->Invalidate();
  }
  if (lotteryBox_ != nullptr) {
    lotteryBox_->SetPosition(area.left + width / 2, area.top + height / 2 + 40);
    lotteryBox_->Invalidate();
  }
}

void CDuoActivities::ShowEntryAnimation(bool looping) {
  if (lotteryAnimation_ == nullptr) return;
  // Earlier tasks of the strip are cancelled in both cases: a restart then does not run beside the
  // old loop, and a hidden strip is not kept turning.
  if (CEngineActor* view = host_.GetActivityCreator()) view->CancelObjectTasks(lotteryAnimation_->GetId());
  if (!looping) {
    lotteryAnimation_->Hide();
    return;
  }
  lotteryAnimation_->Show();
  if (CEngineActor* view = host_.GetActivityCreator()) {
    view->StartFrameAnimation(lotteryAnimation_, FRAME_ANIM_LOOP, -1, 0, 0, nullptr);
  }
}

void CDuoActivities::SetLotteryChances(int32_t count) {
  lottery_.open = true;
  // During a game the lottery is merely noted as open, and OnHandEnd brings up the entry on the
  // strength of that.
  if (host_.IsGameRunning()) return;
  lottery_.entryShown = true;
  lottery_.entryAnimated = count > 0;
  if (lotteryEntry_ != nullptr) lotteryEntry_->Show();
  // Comes after the entry's Show, because the strip is linked to the entry and shows with it; with
  // a count of 0 this call hides it again.
  ShowEntryAnimation(lottery_.entryAnimated);
  PlaceLotteryBox();
}

void CDuoActivities::ShowLotteryEntry(bool show) {
  if (show) {
    lottery_.entryShown = true;
    lottery_.entryAnimated = lottery_.chances != 0;
    if (lotteryEntry_ != nullptr) lotteryEntry_->Show();
    ShowEntryAnimation(lottery_.entryAnimated);
    PlaceLotteryBox();
    return;
  }
  lottery_.entryShown = false;
  lottery_.entryAnimated = false;
  ShowOrHide(lotteryEntry_, false);
  ShowEntryAnimation(false);
  // Without the entry the box must not stay open, and closing it also releases any silver changes
  // still held.
  HideLotteryBox();
}

void CDuoActivities::OnHandEnd() {
  if (lottery_.open) ShowLotteryEntry(true);
}

void CDuoActivities::OnLotteryChances(int32_t count) {
  lottery_.chances = count;
  SetLotteryChances(count);
}

void CDuoActivities::CloseActivityBoardsBut(table::TableBoard opening) {
  // The box is hidden just when it is marked as shown, which spares an unopened one the stop and
  // reset in HideLotteryBox.
  if (opening != table::TableBoard::kLotteryBox && lottery_.boxShown) HideLotteryBox();
  if (opening != table::TableBoard::kSignIn) signIn_.Hide();
}

void CDuoActivities::ShowLotteryBox() {
  host_.CloseBoardsBut(table::TableBoard::kLotteryBox);
  lottery_.boxShown = true;
  lottery_.prizeShown = false;
  // No prize cell is chosen yet. OnLotteryResult depends on this order: it opens the box first and
  // sets the target afterwards, or the target would be lost here.
  lottery_.targetCell = -1;
  PlaceLotteryBox();
  if (LotteryBox* box = MakeLotteryBox()) box->Show();
}

void CDuoActivities::HideLotteryBox() {
  // Closing the box in the middle of a turn must still pass on the held silver changes, since the
  // ring will no longer stop on the prize.
  StopTurning();
  lottery_.boxShown = false;
  lottery_.prizeShown = false;
  lottery_.targetCell = -1;
  if (lotteryBox_ != nullptr) lotteryBox_->Hide();
}

void CDuoActivities::OnLotteryInfo(net::Bytes record) {
  if (!Fits("lottery progress", record, LotteryCounters::BYTES)) return;
  lottery_.counters = LotteryCounters::Read(record.data());
  lottery_.chances = lottery_.counters.DrawsAvailable();
  SetLotteryChances(lottery_.chances);
  lottery_.minDelay = lottery_.counters.minDelay;
  lottery_.startDelaySeconds = StartDelaySeconds(lottery_.counters.delay);
  // The box gets its counters before it is shown, and it is made here if this is the first answer.
  if (LotteryBox* box = MakeLotteryBox()) box->SetCounters(lottery_.counters, lottery_.startDelaySeconds);
  ShowLotteryBox();
}

void CDuoActivities::OnLotteryResult(net::Bytes record) {
  if (!Fits("lottery result", record, LOTTERY_RESULT_BYTES)) return;
  // Results won by other users are ignored, so they change neither the counters nor the ring.
  if (uint32_t(WordAt(record, RESULT_WINNER)) != host_.GetOwnUserId()) return;
  lottery_.counters = LotteryCounters::Read(record.data() + RESULT_COUNTERS);
  lottery_.chances = lottery_.counters.DrawsAvailable();
  SetLotteryChances(lottery_.chances);
  lottery_.prizeKind = WordAt(record, RESULT_KIND);
  lottery_.prizeAmount = WordAt(record, RESULT_AMOUNT);
  // Read before ShowLotteryBox sets the mark; afterwards an already open box could not be told
  // from one opened by this result.
  const bool wasShown = lottery_.boxShown;
  if (wasShown) {
    lottery_.prizeShown = false;
  } else {
    ShowLotteryBox();
  }
  const int cell = FindPrizeCell(lottery_.prizeKind, lottery_.prizeAmount, prizeCells_);
  // A prize that matches no cell falls back to cell 0, so the ring has a valid place to stop: a
  // result of -1 becomes 0.
  lottery_.targetCell = cell >= 0 && cell < int(PRIZE_CELLS) ? cell : 0;
  // A turning ring stops on the target by itself; a box opened by the
  // result shows the prize at once.
  if (lotteryBox_ != nullptr) {
    lotteryBox_->StopOn(lottery_.targetCell, lottery_.prizeKind, lottery_.prizeAmount, lottery_.counters, !wasShown);
  } else if (!wasShown) {
    ShowLotteryPrize();
  }
}

int32_t CDuoActivities::OnPrizeReached() { return ShowLotteryPrize(); }

int32_t CDuoActivities::ShowLotteryPrize() {
  lottery_.prizeShown = true;
  if (lottery_.prizeKind == SILVER_PRIZE) {
    host_.AddActivityChatLine(" 恭喜你获得" + std::to_string(lottery_.prizeAmount) + "两银子!\n");
  }
  // The prize is now visible, so silver changes held during the turn are applied, after the chat
  // line that names the prize.
  StopTurning();
  lottery_.startDelaySeconds = StartDelaySeconds(lottery_.counters.delay, lottery_.minDelay);
  return lottery_.startDelaySeconds;
}

void CDuoActivities::OnDrawStarted() {
  // Set before the request goes out, so that a silver change arriving with the answer is already
  // held back.
  lottery_.turning = true;
  SendOwnChair(GAME_MSG_LOTTERY_DRAW);
}

// The server may pay the prize with its result: the player learns of it, in
// the user list and the chat, when the ring stops on it, not seconds before.
bool CDuoActivities::HoldsSilverChange(net::Bytes record) {
  if (!lottery_.turning || record.size() < SILVER_CHANGE_BYTES) return false;
  if (uint32_t(WordAt(record, 0)) != host_.GetOwnUserId() || WordAt(record, SILVER_CHANGE_KIND) != REWARD_TAKEN)
    return false;
  // The bytes are copied because they are needed after this call, when StopTurning hands them to
  // the host in order of arrival.
  heldSilver_.emplace_back(record.begin(), record.end());
  return true;
}

void CDuoActivities::StopTurning() {
  // The mark is cleared and the member emptied before the loop, so a call back into this class
  // during ApplySilverChange neither holds a record again nor alters the list being walked.
  lottery_.turning = false;
  for (const std::vector<uint8_t>& record : std::exchange(heldSilver_, {})) host_.ApplySilverChange(record);
}

void CDuoActivities::OnPhoneConfirmed(const std::string& phone) {
  // The number and its terminating zero; it is never written to a log.
  std::vector<uint8_t> text(phone.begin(), phone.end());
  text.push_back(0);
  host_.SendActivityMessage(GAME_MSG_LOTTERY_PHONE, text);
  HideLotteryBox();
}

// Sends the chair as four little-endian bytes: chair 1 goes out as 01 00 00 00.
void CDuoActivities::SendOwnChair(uint32_t innerId) {
  std::array<uint8_t, 4> chair{};
  platform::WriteLe32(chair.data(), uint32_t(host_.GetOwnChair()));
  host_.SendActivityMessage(innerId, chair);
}

void CDuoActivities::OnLotteryAvailability(net::Bytes record) {
  if (!Fits("lottery state", record, LOTTERY_STATE_BYTES)) return;
  // A negative state word closes the lottery, taking away the entry and an open box even during a
  // game; zero and above open it.
  if (WordAt(record, STATE_WORD) < 0) {
    lottery_.open = false;
    ShowLotteryEntry(false);
    PlaceLotteryBox();
    return;
  }
  lottery_.open = true;
  if (host_.IsGameRunning()) return;
  lottery_.entryShown = true;
  if (lotteryEntry_ != nullptr) lotteryEntry_->Show();
  PlaceLotteryBox();
}

// Pressing the button again closes an open box. Otherwise a recent query is reused, and without
// one a new query is sent and the box waits for OnLotteryInfo.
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
  SendOwnChair(GAME_MSG_LOTTERY_QUERY);
}

// Sign-in gets the first look at an event. True means that it was dealt with here, also when the
// big-winner panel it was meant for does not exist.
bool CDuoActivities::OnActivityEvent(uint32_t eventId, uintptr_t param) {
  if (signIn_.OnEvent(eventId)) return true;
  switch (eventId) {
    case EVENT_LOTTERY_BUTTON:
      OnLotteryButton();
      return true;
    case EVENT_OPEN_TICKET_PANEL:
      OpenTicketExchange();
      return true;
    case EVENT_TICKET_EXCHANGE_TIMEOUT:
      // The parameter is the serial that SendTicketExchange put into the timer's event.
      OnExchangeTimeout(uint32_t(param));
      return true;
    case CMD_BIG_WINNER_TOGGLE:
      if (bigWinnerPanel_ != nullptr) {
        // The click was addressed to the view, so a new event bearing the panel's own id is built
        // and handed over directly.
        EngineEvent toggle{bigWinnerPanel_->GetId(), CMD_BIG_WINNER_TOGGLE, param, 0};
        bigWinnerPanel_->HandleEvent(&toggle);
      }
      return true;
    default:
      return false;
  }
}

int CDuoActivities::CheckSubsidyEligibility(std::span<const uint8_t> configuration) {
  // The namespace is needed because the member of the same name would hide the free function. The
  // safe box balance goes in as a callable, so the query is made only if the check asks for it.
  return activities::CheckSubsidyEligibility(SubsidyConfig::Parse(configuration), shell::SubsidyAutoFlag().load(),
                                             host_.GetCarriedSilver(), [this] { return host_.QuerySafeBoxBalance(); });
}

void InstallDuoActivities() {
  // The table receives a maker, so it can create the activities for a host without knowing this
  // class.
  table::InstallDuoActivitiesMaker(
      [](table::IDuoActivityHost& host) { return std::make_unique<CDuoActivities>(host); });
}

}  // namespace activities
