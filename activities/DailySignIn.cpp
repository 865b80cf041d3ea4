/*
 * Carries the daily sign-in from the player's click to the service and back to the panel. Create
 * and the claim button push commands into a shared queue that the worker is built on; its replies
 * return through EVENT_REPLIES to ApplyReplies, which sorts them into calendars and claims. Both
 * change record_, from which Refresh draws the panel. Create has to come before StartWorker, which
 * refuses without a view.
 */
#include "activities/DailySignIn.h"

#include <limits>
#include <string>
#include <utility>

#include "activities/LevelRules.h"
#include "activities/SignInPanelPlan.h"
#include "table/view/CMahjongTableView.h"
#include "table/duo/DuoActivitiesLink.h"
#include "table/duo/SoapCommandQueue.h"

namespace activities {

void DailySignIn::Create(table::CMahjongTableView& view) {
  view_ = &view;
  panel_.Create(view);
  // Queued before a worker exists; StartWorker hands the same queue to the worker it makes.
  table::GetSoapCommandQueue().Push(table::SoapCommandQueue::COMMAND_QUERY);
}

void DailySignIn::ShowIcon(bool show) { panel_.ShowIcon(show, host_.IsLookerOn()); }

void DailySignIn::Toggle() {
  if (panel_.IsShown()) {
    panel_.Hide();
    return;
  }
  if (!panel_.IconAcceptsInput()) return;
  host_.CloseBoardsBut(table::TableBoard::kSignIn);
  Refresh();
}

void DailySignIn::Refresh() {
  if (!panel_.Refresh(record_, host_.GetOwnLevel(), host_.GetSignInGateWord())) return;
  if (worker_) worker_->SetReplyShown();
}

bool DailySignIn::StartWorker(const table::CheckinIdentity& identity, table::TableEventPoster post) {
  // A second call keeps the first worker and ignores the new identity and poster.
  if (worker_) return true;
  if (view_ == nullptr) return false;
  worker_ = std::make_unique<table::SoapThread>(table::GetSoapCommandQueue(), identity, [post = std::move(post)] {
    if (post) post(EVENT_REPLIES);
  });
  // A panel shown before the worker was made had no one to tell in Refresh, so the worker learns
  // of it now.
  if (record_.replyShown != 0) worker_->SetReplyShown();
  return true;
}

bool DailySignIn::OnEvent(uint32_t eventId) {
  switch (eventId) {
    case SignInPanel::EVENT_CLAIM:
      table::GetSoapCommandQueue().Push(table::SoapCommandQueue::COMMAND_CLAIM);
      return true;
    case SignInPanel::EVENT_FAILURE_CLOSE:
      panel_.HideFailure();
      return true;
    case EVENT_REPLIES:
      ApplyReplies();
      return true;
    default:
      return false;
  }
}

void DailySignIn::ApplyReplies() {
  if (!worker_) return;
  for (const table::SoapReply& reply : worker_->TakeReplies()) {
    if (reply.command == table::CHECKIN_QUERY) {
      if (reply.query) ApplyQuery(*reply.query);
    } else {
      // Unlike an unreadable query, which is dropped, an empty claim reply is passed on and ends
      // in the failure panel.
      ApplyClaim(reply.claim);
    }
  }
}

void DailySignIn::ApplyQuery(const table::SignInQueryReply& reply) {
  // A calendar that comes after the panel has shown one would change it under the player's eyes.
  if (record_.replyShown != 0) return;
  record_.StoreQueryReply(reply);
  if (!reply.rewards) return;
  if (const std::optional<int32_t> next = record_.NextDayIndex()) host_.SetSignInNextDay(*next);
}

// What the day's sign-in gave: the experience of an experience day (the one
// the level request carries), or the silver the service says it paid.
int32_t DailySignIn::ClaimedAmount(int32_t day) const {
  return IsExperienceDay(day) ? panel_.GetExperienceReward() : record_.claimSilver;
}

std::string DailySignIn::ClaimedLine(int32_t day) const {
  return " <c=" + std::to_string(table::ACTIVITY_CHAT_RED) + ">签到成功，获得 " + std::to_string(ClaimedAmount(day)) +
         (IsExperienceDay(day) ? " 点经验\r\n" : " 两银子\r\n");
}

void DailySignIn::ApplyClaim(const std::optional<table::SignInClaimReply>& reply) {
  // Cleared first so that a missing reply cannot pass on the success of an earlier claim.
  record_.claimStatus = 0;
  if (reply) record_.StoreClaimReply(*reply);
  if (record_.claimStatus != table::SignInRecord::STATUS_SUCCESS) {
    panel_.ShowFailure();
    return;
  }
  const int32_t day = record_.currentDay;
  // Days count from 1, the rewards from 0. Claiming day 3 marks rewards[2] and moves currentDay to
  // 4, while the animation and the chat line below still use the saved 3.
  if (day >= 1 && size_t(day) <= record_.rewards.size()) record_.rewards[size_t(day) - 1].isRewarded = true;
  record_.queryStatus = table::SignInRecord::STATUS_CLAIMED;
  if (day < std::numeric_limits<int32_t>::max()) record_.currentDay = day + 1;
  Refresh();
  if (day >= 1 && size_t(day) <= table::SignInRecord::CALENDAR_DAYS) {
    panel_.PlayRewardAnimation(day - 1, ClaimedAmount(day));
  }
  host_.AddActivityChatLine(ClaimedLine(day));
  // Done for every successful claim, whichever kind of day it was.
  const int32_t reward = panel_.GetExperienceReward();
  const LevelGain gain = ComputeLevelGain(host_.GetOwnLevel(), host_.GetOwnExperience(), reward);
  host_.RequestOwnLevelInfo(reward, gain.levels, gain.difference);
}

}  // namespace activities
