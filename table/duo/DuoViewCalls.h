#pragma once
// What the game level of the request client and of the notification sink
// call on the two-player table view, its activities and the side panel. The
// real screens implement these; a view that is not there (yet) is skipped,
// and the store is written all the same.
//
// Records are views of the notification's bytes, alive until the call
// returns; the receiver reads within them and copies what it keeps.

#include <cstdint>
#include <functional>
#include <span>

#include "engine/core/EngineRect.h"
#include "net/GameScreens.h"

namespace table {

using net::Bytes;

class CMahjongTableView;
struct CheckinIdentity;

// Posts a table event from any thread; the UI thread hands it to the view.
using TableEventPoster = std::function<void(uint32_t eventId)>;

// The boards a player opens at the table's middle, from the table's buttons, the activities' entries and
// the server's answers: one shows at a time, whole (see IDuoActivityHost::CloseBoardsBut).
enum class TableBoard { kLotteryBox, kSignIn, kChest, kRanking, kSettings, kRefillBox };

// The activity operations of the view (ranking, level, tickets, prizes, lottery).
class IDuoActivities {
 public:
  virtual ~IDuoActivities() = default;
  virtual void UpdateLotteryProgress(Bytes record) = 0;
  virtual void OnBigWinnerRowsDone(Bytes record) = 0;
  virtual void OnChestOpened(Bytes record) = 0;
  virtual void ShowRankingBoard(Bytes record) = 0;
  virtual void OnLevelUpdate(Bytes record) = 0;
  virtual void OnTicketsConverted(Bytes record) = 0;
  // The tickets, prizes and lottery are the activities' own: nothing happens
  // without them.
  virtual void SetTicketCount(int32_t /*count*/) {}
  virtual void OnTicketsGained(int32_t /*count*/) {}
  virtual void OnTicketExchangeReply(int32_t /*result*/) {}
  virtual void OnPrizeList(Bytes /*record*/) {}
  virtual void OnRecentExchanges(Bytes /*record*/) {}
  virtual void OnLotteryChances(int32_t /*count*/) {}
  virtual void OnLotteryResult(Bytes /*record*/) {}
  virtual void OnLotteryAvailability(Bytes /*record*/) {}
  virtual void OnLotteryInfo(Bytes /*record*/) {}
  // A change of the own silver (notification 211600) that a turning lottery
  // ring has not reached yet: true when the activities keep it and hand it on
  // through the host once the ring stops on the prize.
  virtual bool HoldsSilverChange(Bytes /*record*/) { return false; }
  // The view's events that belong to an activity (the lottery button, the
  // exchange's time-out); false for any other.
  virtual bool OnActivityEvent(uint32_t /*eventId*/, uintptr_t /*param*/) { return false; }
  // The widgets, made once the view stands in the scene; placed again after
  // each layout of the view; told when a hand has ended.
  virtual void CreateActivityWidgets() {}
  virtual void LayoutActivityWidgets() {}
  virtual void OnHandEnd() {}
  // The exchange-ticket icon placed again (named apart from the view's own operation, which calls it).
  virtual void PlaceTicketIcon() {}
  // 0 may claim the subsidy, -1 the activity is closed, -2 the player has
  // silver enough; -1 without the activities.
  virtual int CheckSubsidyEligibility(std::span<const uint8_t> /*configuration*/) { return -1; }
  // The automatic refill from the safe box: the refill box's settings, the
  // check after a hand, a refill up to `target`, and the refill keypad's
  // answer with the amount it was shown for. Nothing without a refill.
  virtual void SetAutoRefill(int64_t /*threshold*/, bool /*on*/) {}
  virtual void CheckAutoRefill() {}
  virtual void AutoRefillFromSafeBox(int64_t /*target*/) {}
  virtual void TakeSilverForAutoRefill(int64_t /*amount*/, int32_t /*answer*/) {}
  // The daily sign-in (nothing without the installed activities): its icon
  // and panel, made hidden through the view, which asks for the calendar;
  // the icon at the area's right edge and the panel in its middle; the
  // worker that talks to the sign-in service, one for the view's life,
  // which tells the view through the poster when it has replies (false
  // when it does not run). Named apart from the view's own sign-in
  // operations, which call these.
  virtual void MakeSignInPanel(CMahjongTableView& /*view*/) {}
  virtual void SetSignInIconShown(bool /*show*/) {}
  virtual void PlaceSignIn(const EngineRect& /*area*/, int32_t /*iconDrop*/) {}
  virtual void ToggleSignIn() {}
  virtual void CloseSignIn() {}
  // The activities' boards (the lottery box, the sign-in board) but the one opening closed.
  virtual void CloseActivityBoardsBut(TableBoard /*opening*/) {}
  virtual bool StartSignInWorker(const CheckinIdentity& /*identity*/, TableEventPoster /*post*/) { return false; }
};

// The two-player view's share of the game-level requests and notifications.
class IDuoTableView {
 public:
  // Ready-hand option records kept at most.
  static constexpr int MAX_ACTION_OPTIONS = 13;
  static constexpr size_t ACTION_OPTION_BYTES = 132;

  virtual ~IDuoTableView() = default;
  // `count` records of 132 bytes (at most MAX_ACTION_OPTIONS; none when 0).
  virtual int StoreActionOptions(int chair, int count, const uint8_t* records) = 0;
  // Marks the win offered to the own chair on an opponent's discard.
  virtual void SetWinOnDiscard(bool on) = 0;
  // How many records the view has refused so far (the family view's count).
  virtual int CountRefusedRecords() const = 0;
  virtual void ShowRoundHeader() = 0;
  virtual void OnRoundEnd(Bytes record) = 0;
  // The table moved on into a later hand: what the ended hand left (its
  // settlement, the start button) goes.
  virtual void LeaveEndedHand() = 0;
  virtual void ClearTableTiles() = 0;
  virtual void RefreshSeatBoards() = 0;
  virtual void ShowWinningTiles(int show, int shape) = 0;
  virtual void ShowWinHint(int show) = 0;
  virtual void SetWinHintValues(int32_t fans, int32_t amount) = 0;
  virtual void ShowOpponentCanWin(int32_t amount) = 0;
  // Whether the tile shows where a record of the chair's hand cannot take it
  // from: at the other chair, or in a river (`thrownFits`: the chair's last
  // discard, lying thrown, is no such place). Hidden tiles show nowhere.
  virtual bool ShowsTileAwayFrom(int32_t chair, int32_t tile, bool thrownFits) const = 0;
  // Whether the tile shows in one of the chair's rows (its hand, melds, river or thrown).
  virtual bool ShowsTileAt(int32_t chair, int32_t tile) const = 0;
  // Whether the chair declared a ready hand in this hand.
  virtual bool IsTingDeclared(int32_t chair) const = 0;
  virtual void OnTingDeclared(Bytes record) = 0;
  virtual void OnTingVoice(int32_t chair) = 0;
  virtual void OnDoubleChosen(Bytes record) = 0;
  virtual void OnExchangePhaseDealt() = 0;
  // `newFlowers` holds `newFlowerCount` tiles (at most 8).
  virtual void OnTilesExchanged(Bytes record, int newFlowerCount, const int32_t* newFlowers) = 0;
  virtual void ShowDoublingOffer(int32_t chair, int32_t count) = 0;
  // Null while the table shows no activities.
  virtual IDuoActivities* GetActivities() = 0;
};

// The side panel's refresh after a whole table record.
class ITableInfoPanel {
 public:
  virtual ~ITableInfoPanel() = default;
  // In a tournament room: its match list.
  virtual void RefreshMatchList() = 0;
  // In other rooms.
  virtual void RefreshTableInfo() = 0;
};

}  // namespace table
