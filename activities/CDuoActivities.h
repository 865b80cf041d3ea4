#pragma once
// The two-player view's activities: the daily ranking, the lottery, the big
// winners and the exchange tickets. The notification sink reaches them
// through the view (table::IDuoActivities); they reach the view and the
// application through table::IDuoActivityHost. This class keeps what each
// activity shows, but for the exchange tickets' count, lists and contact
// texts, which the game data keeps (table::TicketStore); the widgets draw
// from them.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "activities/BigWinnerRanking.h"
#include "activities/CBigWinnerPanel.h"
#include "activities/LotteryBox.h"
#include "activities/CDuoAutoRefill.h"
#include "activities/DailySignIn.h"
#include "activities/LotteryCounters.h"
#include "activities/CTicketDealingPanel.h"
#include "activities/RankingList.h"
#include "activities/SubsidyRules.h"
#include "activities/TicketRecords.h"
#include "panels/safebox/SafeBoxApp.h"
#include "table/duo/DuoActivitiesLink.h"
#include "table/data/TicketStore.h"

class CEngineImage;
class CImageButton;

namespace activities {

// The view's events handled here.
constexpr uint32_t EVENT_LOTTERY_BUTTON = 80001201;
constexpr uint32_t EVENT_OPEN_TICKET_PANEL = 80001221;
constexpr uint32_t EVENT_TICKET_EXCHANGE_TIMEOUT = 80001224;

// Inner ids of the lottery's table messages.
constexpr uint32_t GAME_MSG_LOTTERY_PHONE = 19840339;
constexpr uint32_t GAME_MSG_LOTTERY_DRAW = 19840340;
constexpr uint32_t GAME_MSG_LOTTERY_QUERY = 19840341;

struct RankingBoard {
  bool shown = false;
  RankingList list;
  std::array<RankingRowTexts, RankingList::ROWS> rows;
  RankingRowTexts own;
};

struct LotteryState {
  bool open = false;
  int32_t chances = 0;
  bool entryShown = false;
  bool entryAnimated = false;
  bool boxShown = false;
  // A result that came while the box was hidden shows at once.
  bool prizeShown = false;
  // From the start of a draw until the ring stops or the box closes.
  bool turning = false;
  int targetCell = -1;
  int32_t prizeKind = 0;
  int32_t prizeAmount = 0;
  LotteryCounters counters;
  int32_t minDelay = 3;
  int32_t startDelaySeconds = 0;
  bool queried = false;
  uint32_t lastQueryTicks = 0;
};

// The tickets' own state of the view; the count, the lists and the contact
// texts are the game data's (table::TicketStore).
struct TicketState {
  bool iconShown = false;
  bool exchangePending = false;
  // Each exchange's number: its time-out counts only while it is the pending one.
  uint32_t exchangeSerial = 0;
  // The last exchange's outcome: empty text for success.
  std::optional<std::string> outcome;
};

class CDuoActivities : public table::IDuoActivities, private ILotteryBoxOwner, private ITicketPanelOwner {
 public:
  // Queries of the lottery closer than this show the box without asking again.
  static constexpr uint32_t LOTTERY_QUERY_REUSE_MS = 5000;
  // Gains of 1 to this many tickets play their animation and chat line.
  static constexpr int32_t TICKET_FRAMES = 13;
  static constexpr uint32_t EXCHANGE_TIMEOUT_MS = 10000;

  explicit CDuoActivities(table::IDuoActivityHost& host);

  // --- notifications (table::IDuoActivities)
  void UpdateLotteryProgress(net::Bytes record) override;
  void OnBigWinnerRowsDone(net::Bytes record) override;
  void OnChestOpened(net::Bytes record) override;
  void ShowRankingBoard(net::Bytes record) override;
  void OnLevelUpdate(net::Bytes record) override;
  void SetTicketCount(int32_t count) override;
  void OnTicketsGained(int32_t count) override;
  void OnTicketExchangeReply(int32_t result) override;
  void OnPrizeList(net::Bytes record) override;
  void OnTicketsConverted(net::Bytes record) override;
  void OnRecentExchanges(net::Bytes record) override;
  void OnLotteryChances(int32_t count) override;
  void OnLotteryResult(net::Bytes record) override;
  void OnLotteryAvailability(net::Bytes record) override;
  void OnLotteryInfo(net::Bytes record) override;
  bool HoldsSilverChange(net::Bytes record) override;
  bool OnActivityEvent(uint32_t eventId, uintptr_t param) override;
  void CreateActivityWidgets() override;
  void LayoutActivityWidgets() override;
  void OnHandEnd() override;
  void PlaceTicketIcon() override { LayoutTicketIcon(); }
  int CheckSubsidyEligibility(std::span<const uint8_t> configuration) override;
  // --- the automatic refill, where the view gives what it needs
  void SetAutoRefill(int64_t threshold, bool on) override;
  void CheckAutoRefill() override;
  void AutoRefillFromSafeBox(int64_t target) override;
  void TakeSilverForAutoRefill(int64_t amount, int32_t answer) override;
  CDuoAutoRefill* GetAutoRefill() const { return refill_.get(); }

  // --- the daily sign-in (table::IDuoActivities)
  void MakeSignInPanel(table::CMahjongTableView& view) override { signIn_.Create(view); }
  void SetSignInIconShown(bool show) override { signIn_.ShowIcon(show); }
  void PlaceSignIn(const EngineRect& area, int32_t iconDrop) override { signIn_.Place(area, iconDrop); }
  void ToggleSignIn() override { signIn_.Toggle(); }
  void CloseSignIn() override { signIn_.Hide(); }
  void CloseActivityBoardsBut(table::TableBoard opening) override;
  bool StartSignInWorker(const table::CheckinIdentity& identity, table::TableEventPoster post) override {
    return signIn_.StartWorker(identity, std::move(post));
  }
  const DailySignIn& SignIn() const { return signIn_; }

  // --- the view's operations
  void OnLotteryButton();
  void SetLotteryChances(int32_t count);
  void ShowLotteryBox();
  void HideLotteryBox();
  void PlaceLotteryBox();
  // At the end of each hand while the lottery is open, or hidden for good.
  void ShowLotteryEntry(bool show);
  // The reason shown for an exchange's result code.
  static const char* GetExchangeErrorText(int32_t code);
  void OpenTicketExchange();
  // The prize panel, made on first use (null outside a scene).
  CTicketDealingPanel* GetTicketPanel();
  void LayoutTicketIcon();
  // The exchange request, the wait text and this exchange's own time-out.
  void SendTicketExchange(int32_t prizeIndex, const ContactFields& fields) override;
  // One exchange's time-out.
  void OnExchangeTimeout(uint32_t serial);
  CEngineImage* GetTicketFrame(int tickets) const { return ticketFrames_[size_t(tickets - 1)]; }
  // What the prize panel reads, from the game data (ITicketPanelOwner).
  int32_t GetTicketCount() const override { return host_.GetTicketStore().GetTicketRecord().count; }
  std::vector<PrizeRecord> GetPrizes() const override;
  std::vector<RecentExchange> GetRecentExchanges() const override;
  ContactFields GetStoredContacts() const override;

  const RankingBoard& Ranking() const { return ranking_; }
  const LotteryState& Lottery() const { return lottery_; }
  const TicketState& Tickets() const { return tickets_; }
  const std::optional<BigWinnerRanking>& BigWinners() const { return bigWinners_; }
  // Null until the widgets are made.
  CBigWinnerPanel* GetBigWinnerPanel() const { return bigWinnerPanel_; }
  // Null until the box first opens.
  LotteryBox* GetLotteryBox() const { return lotteryBox_; }
  CImageButton* GetLotteryEntry() const { return lotteryEntry_; }
  CEngineImage* GetLotteryAnimation() const { return lotteryAnimation_; }

 private:
  // The prize shown: answers the seconds the start button waits.
  int32_t ShowLotteryPrize();
  // The ring no longer turns: the silver changes held meanwhile are handed on.
  void StopTurning();
  void ShowEntryAnimation(bool looping);
  void CreateLotteryWidgets(CEngineActor& view);
  // The box, made hidden on first use (null outside a scene).
  LotteryBox* MakeLotteryBox();
  void CreateBigWinnerPanel(CEngineActor& view);
  void SendOwnChair(uint32_t innerId);
  // ILotteryBoxOwner
  void OnDrawStarted() override;
  int32_t OnPrizeReached() override;
  void OnPhoneConfirmed(const std::string& phone) override;
  void OnBoxClosed() override { HideLotteryBox(); }
  table::TicketRecord& StoredTickets() { return host_.GetTicketStore().GetTicketRecord(); }
  // The shown panel follows the stored data.
  void RefreshShownTicketPanel();
  void MakeTicketFrames(CEngineActor& view);
  void PlayTicketFrames(int32_t tickets);

  table::IDuoActivityHost& host_;
  RankingBoard ranking_;
  LotteryState lottery_;
  TicketState tickets_;
  std::optional<BigWinnerRanking> bigWinners_;
  CBigWinnerPanel* bigWinnerPanel_ = nullptr;
  LotteryBox* lotteryBox_ = nullptr;
  CImageButton* lotteryEntry_ = nullptr;
  CEngineImage* lotteryAnimation_ = nullptr;
  CTicketDealingPanel* ticketPanel_ = nullptr;
  std::array<CEngineImage*, TICKET_FRAMES> ticketFrames_{};
  std::unique_ptr<panels::SafeBoxApp> safeBox_;
  std::unique_ptr<CDuoAutoRefill> refill_;
  // The own silver changes that came while the ring turned, oldest first.
  std::vector<std::vector<uint8_t>> heldSilver_;
  // The prize cell among a result's candidates.
  std::mt19937 prizeCells_{std::random_device{}()};
  DailySignIn signIn_{host_};
};

// Makes every two-player view's activities from here on.
void InstallDuoActivities();

}  // namespace activities
