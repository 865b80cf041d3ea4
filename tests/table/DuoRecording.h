/*
 * Lets a test drive the two-player table code and then check which calls reached the screens, in
 * what order and with what numbers. The application hands out the caller's real data store next to
 * a view and a side panel that write text lines into one shared log, so calls to different screens
 * stay in sequence. Most view queries leave no line and answer from public fields, which a test
 * sets before the code under test runs.
 */
#pragma once
// Recording stand-ins for the two-player view, its activities and the side
// panel, and an application whose store is the real game-data store.

#include <algorithm>
#include <string>
#include <vector>

#include "table/data/CDuoGameData.h"
#include "table/duo/DuoViewCalls.h"
#include "tests/support/RecordingGameApp.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {

using testsupport::CallLog;
using testsupport::Sized;
using net::Bytes;

// Joins a call name and its number with a colon; a bool argument arrives as 1 or 0, so
// SetWinOnDiscard(true) logs "SetWinOnDiscard:1".
inline std::string Line(const char* name, int64_t a) { return std::string(name) + ":" + std::to_string(a); }
// Builds on the one-number form, so ("StoreActionOptions", 0, 3) gives "StoreActionOptions:0:3".
// Tests that compare whole lines depend on this exact layout.
inline std::string Line(const char* name, int64_t a, int64_t b) { return Line(name, a) + ":" + std::to_string(b); }

// Table view and activities are one object, so calls through either interface land in the same log
// in the order they were made.
struct RecordingDuoView : testsupport::RecordingTableView, table::IDuoTableView, table::IDuoActivities {
  explicit RecordingDuoView(CallLog& log) : RecordingTableView(log), log_(log) {}

  // Empty by default, so ShowsTileAwayFrom answers false for every tile until a test adds some.
  std::vector<int32_t> tilesAway;
  // With -1 every real chair counts as declared; set it to 1 and IsTingDeclared(1) turns false
  // while chair 0 stays true.
  int32_t undeclaredChair = -1;
  // The one tile that ShowsTileAt denies, whichever chair is asked about; -1 leaves every real
  // tile shown.
  int32_t tileNowhere = -1;

  int StoreActionOptions(int chair, int count, const uint8_t* records) override {
    log_.Add(Line("StoreActionOptions", chair, count));
    // Copies the raw bytes, replacing those of the previous call, so a test can inspect them after
    // the caller's buffer is gone. The count must not be negative, because the cast to size_t
    // would turn it into a huge length.
    options.assign(records, records + size_t(count) * ACTION_OPTION_BYTES);
    return 1;
  }
  void SetWinOnDiscard(bool on) override { log_.Add(Line("SetWinOnDiscard", on)); }
  int CountRefusedRecords() const override { return 0; }  // the stand-in takes every record
  void ShowRoundHeader() override { log_.Add("ShowRoundHeader"); }
  void OnRoundEnd(Bytes d) override { log_.Add(Sized("OnRoundEnd", d)); }
  void LeaveEndedHand() override { log_.Add("LeaveEndedHand"); }
  void ClearTableTiles() override { log_.Add("ClearTableTiles"); }
  void RefreshSeatBoards() override { log_.Add("RefreshSeatBoards"); }
  void ShowWinningTiles(int show, int shape) override { log_.Add(Line("ShowWinningTiles", show, shape)); }
  void ShowWinHint(int show) override { log_.Add(Line("ShowWinHint", show)); }
  void SetWinHintValues(int32_t fans, int32_t amount) override { log_.Add(Line("SetWinHintValues", fans, amount)); }
  void ShowOpponentCanWin(int32_t amount) override { log_.Add(Line("ShowOpponentCanWin", amount)); }
  void OnTingDeclared(Bytes d) override { log_.Add(Sized("OnTingDeclared", d)); }
  void OnTingVoice(int32_t chair) override { log_.Add(Line("OnTingVoice", chair)); }
  // The stand-in's table: the tiles that lie away from every chair's hand, and the declared chairs.
  bool ShowsTileAwayFrom(int32_t, int32_t tile, bool) const override {
    // Chair and flag are ignored: a listed tile counts as away for whoever asks.
    return std::find(tilesAway.begin(), tilesAway.end(), tile) != tilesAway.end();
  }
  bool ShowsTileAt(int32_t, int32_t tile) const override { return tile != tileNowhere; }
  bool IsTingDeclared(int32_t chair) const override { return chair != undeclaredChair; }
  void OnDoubleChosen(Bytes d) override { log_.Add(Sized("OnDoubleChosen", d)); }
  void OnExchangePhaseDealt() override { log_.Add("OnExchangePhaseDealt"); }
  // Logs the count and then each flower, so two flowers 35 and 36 end the line with ":2:35:36". A
  // count of 0 ends it with ":0" and never reads the pointer.
  void OnTilesExchanged(Bytes d, int count, const int32_t* flowers) override {
    std::string line = Sized("OnTilesExchanged", d) + ":" + std::to_string(count);
    for (int i = 0; i < count; ++i) line += ":" + std::to_string(flowers[i]);
    log_.Add(line);
  }
  void ShowDoublingOffer(int32_t chair, int32_t count) override { log_.Add(Line("ShowDoublingOffer", chair, count)); }
  table::IDuoActivities* GetActivities() override { return this; }

  void UpdateLotteryProgress(Bytes d) override { log_.Add(Sized("UpdateLotteryProgress", d)); }
  void OnBigWinnerRowsDone(Bytes d) override { log_.Add(Sized("OnBigWinnerRowsDone", d)); }
  void OnChestOpened(Bytes d) override { log_.Add(Sized("OnChestOpened", d)); }
  void ShowRankingBoard(Bytes d) override { log_.Add(Sized("ShowRankingBoard", d)); }
  void OnLevelUpdate(Bytes d) override { log_.Add(Sized("OnLevelUpdate", d)); }
  void SetTicketCount(int32_t n) override { log_.Add(Line("SetTicketCount", n)); }
  void OnTicketsGained(int32_t n) override { log_.Add(Line("OnTicketsGained", n)); }
  void OnTicketExchangeReply(int32_t n) override { log_.Add(Line("OnTicketExchangeReply", n)); }
  void OnPrizeList(Bytes d) override { log_.Add(Sized("OnPrizeList", d)); }
  void OnTicketsConverted(Bytes d) override { log_.Add(Sized("OnTicketsConverted", d)); }
  void OnRecentExchanges(Bytes d) override { log_.Add(Sized("OnRecentExchanges", d)); }
  void OnLotteryChances(int32_t n) override { log_.Add(Line("OnLotteryChances", n)); }
  void OnLotteryResult(Bytes d) override { log_.Add(Sized("OnLotteryResult", d)); }
  void OnLotteryAvailability(Bytes d) override { log_.Add(Sized("OnLotteryAvailability", d)); }
  void OnLotteryInfo(Bytes d) override { log_.Add(Sized("OnLotteryInfo", d)); }
  // Logs the question as well as answering it, so a test can see that it was asked; the answer is
  // whatever holdSilver holds at that moment.
  bool HoldsSilverChange(Bytes d) override {
    log_.Add(Sized("HoldsSilverChange", d));
    return holdSilver;
  }

  // Option records from the latest StoreActionOptions call, packed end to end at
  // ACTION_OPTION_BYTES each.
  std::vector<uint8_t> options;
  bool holdSilver = false;

 private:
  CallLog& log_;
};

struct RecordingSidePanel : testsupport::RecordingEventTarget, table::ITableInfoPanel {
  explicit RecordingSidePanel(CallLog& log) : RecordingEventTarget(log, "SubSystem") {}
  void RefreshMatchList() override { log_.Add("RefreshMatchList"); }
  void RefreshTableInfo() override { log_.Add("RefreshTableInfo"); }
};

// The recording application over the real store; own chair 0, as the store's application.
struct DuoRecordingApp : testsupport::RecordingGameApp {
  // Keeps only a reference, so the store must outlive this application.
  explicit DuoRecordingApp(table::CDuoGameData& store) : store_(store) { myChair = 0; }
  net::IGameData* GetGameData() override { return &store_; }
  // With withScreens off, both this and GetSubSystem return null, which lets a test run the code
  // as if no screen were open.
  net::IMahjongTableView* GetMainGame() override { return withScreens ? &duoView : nullptr; }
  net::IEventTarget* GetSubSystem() override { return withScreens ? &sidePanel : nullptr; }

  // Both recorders bind to the inherited log, which is ready here because base classes are
  // constructed before members.
  RecordingDuoView duoView{log};
  RecordingSidePanel sidePanel{log};

 private:
  table::CDuoGameData& store_;
};

}  // namespace tabletest
