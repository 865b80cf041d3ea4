#pragma once
// The daily sign-in at the table: the calendar as the sign-in service last
// told it, the panel that shows it, and the worker that talks to the
// service. The worker hands its parsed replies over and posts the view an
// event for them; the UI thread collects them then, and alone applies them:
// a calendar is stored, a claim marks the day, refreshes and animates the
// panel and asks for the level figures, or shows the failure panel. Nothing
// polls while no reply comes.

#include <cstdint>
#include <memory>
#include <string>

#include "activities/SignInPanel.h"
#include "table/duo/CheckinUrl.h"
#include "table/duo/DuoViewCalls.h"
#include "activities/SignInRecord.h"
#include "activities/SoapThread.h"

namespace table {
class CMahjongTableView;
class IDuoActivityHost;
}  // namespace table

namespace activities {

class DailySignIn {
 public:
  // Posted by the worker once it has replies: the view collects them.
  static constexpr uint32_t EVENT_REPLIES = 80001240;

  explicit DailySignIn(table::IDuoActivityHost& host) : host_(host) {}

  // The panel made hidden; the calendar is asked for.
  void Create(table::CMahjongTableView& view);
  void ShowIcon(bool show);
  void Place(const EngineRect& area, int32_t iconDrop) { panel_.Place(area, iconDrop); }
  void Toggle();
  void Hide() { panel_.Hide(); }
  // One worker for the view's life, which tells the view of its replies
  // through `post`; false without a panel to show their outcome.
  bool StartWorker(const table::CheckinIdentity& identity, table::TableEventPoster post);
  // The panel's and the worker's events; false for any other.
  bool OnEvent(uint32_t eventId);

  const table::SignInRecord& Record() const { return record_; }
  const SignInPanel& Panel() const { return panel_; }

 private:
  void Refresh();
  void ApplyReplies();
  void ApplyQuery(const table::SignInQueryReply& reply);
  void ApplyClaim(const std::optional<table::SignInClaimReply>& reply);
  int32_t ClaimedAmount(int32_t day) const;
  std::string ClaimedLine(int32_t day) const;

  table::IDuoActivityHost& host_;
  table::CMahjongTableView* view_ = nullptr;
  table::SignInRecord record_;
  SignInPanel panel_;
  // Last: stopped and joined before the rest goes.
  std::unique_ptr<table::SoapThread> worker_;
};

}  // namespace activities
