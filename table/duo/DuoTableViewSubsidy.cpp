#include <array>
#include <span>
#include <string>
#include <utility>

#include "net/GameAppServices.h"
#include "net/GameRequestClient.h"
#include "platform/LittleEndian.h"
#include "platform/WindowApi.h"
#include "shell/app/AppPrompts.h"
#include "shell/app/GameApp.h"
#include "table/data/CDuoGameData.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"
#include "table/duo/SubsidyWorker.h"

namespace table {

// The subsidy: the automatic attempt after a round (its worker and the UI
// thread's share), the configuration and claim requests and who may claim.

namespace {
// Words of the configuration the view keeps: gifts per day and the threshold.
constexpr size_t CONFIG_WORDS = 31;
constexpr size_t CONFIG_GIFTS = 19;
constexpr size_t CONFIG_THRESHOLD = 20;
// The safe box query's balance word.
constexpr size_t SAFE_BOX_BALANCE = 1;
}  // namespace

TableEventPoster CDuoTableView::PosterForWorkers() const {
  const shell::CGameApp* app = GetApp();
  if (app == nullptr) return {};
  const auto window = reinterpret_cast<platform::HWND>(app->GetMainWindow());
  return [window](uint32_t eventId) {
    platform::PostMessage(window, shell::CGameApp::WM_FRAME_TABLE_EVENT, eventId, 0);
  };
}

void CDuoTableView::CreateDiBaoThread() {
  if (IsLookerOn() || subsidyWorker_ != nullptr) return;
  TableEventPoster post = PosterForWorkers();
  if (!post) return;
  // The worker only posts: the attempt runs on the UI thread.
  subsidyWorker_ = std::make_unique<SubsidyWorker>([post = std::move(post)] { post(EVENT_SUBSIDY_ATTEMPT); });
}

void CDuoTableView::RaiseSubsidyFlag() {
  shell::SubsidyAutoFlag() = 1;
  if (subsidyWorker_ != nullptr) subsidyWorker_->FlagRaised();
}

int32_t CDuoTableView::SubsidyActivityId() const {
  const std::span<const uint8_t> start =
      GetGameDataStore() != nullptr ? GetGameDataStore()->GetStartData() : std::span<const uint8_t>{};
  if (start.size() < START_SUBSIDY_ACTIVITY + 4) return -1;
  return int32_t(platform::ReadLe32(start.data() + START_SUBSIDY_ACTIVITY));
}

void CDuoTableView::OnSubsidyAttempt() {
  // While a hand is played the flag stays: the worker hands the attempt over again after it.
  if (!IsGameRunning()) AutoRequestSubsidy();
  if (subsidyWorker_ != nullptr) subsidyWorker_->AttemptDone();
}

void CDuoTableView::AutoRequestSubsidy() {
  std::atomic<int>& pending = shell::SubsidyAutoFlag();
  if (!IsGameRunning() && !IsLookerOn() && SubsidyActivityId() != -1 && pending.load() == 1) RequestSubsidyConfig();
  // Cleared only now: the configuration's handler has seen the automatic mode.
  pending = 0;
}

void CDuoTableView::RequestSubsidyConfig() {
  shell::CGameApp* app = GetApp();
  CDuoRequestClient* requests = GetRequestClient();
  if (app == nullptr || requests == nullptr) return;
  const int32_t activityId = SubsidyActivityId();
  std::string error;
  std::array<uint32_t, CONFIG_WORDS> config{};
  const int result = requests->RequestSubsidyConfig(error, activityId, config.data());
  m_nSubsidyDailyLimit = int32_t(config[CONFIG_GIFTS]);
  m_nSubsidyThreshold = int32_t(config[CONFIG_THRESHOLD]);
  std::array<uint8_t, 4 * CONFIG_WORDS> bytes{};
  for (size_t i = 0; i < CONFIG_WORDS; ++i) platform::WriteLe32(bytes.data() + 4 * i, config[i]);
  app->OnSubsidyConfig(result != 0, error, activityId, bytes);
}

void CDuoTableView::RequestSubsidy(int claimArgument, int second) {
  shell::CGameApp* app = GetApp();
  CDuoRequestClient* requests = GetRequestClient();
  if (app == nullptr || requests == nullptr) return;
  std::string error;
  int32_t amount = 0;
  const int result = requests->ClaimSubsidy(error, claimArgument, second, &amount);
  app->OnSubsidyResult(result != 0, error, second, amount);
}

int CDuoTableView::CheckSubsidyEligibility(std::span<const uint8_t> configuration) {
  return activities_ ? activities_->CheckSubsidyEligibility(configuration) : -1;
}

int64_t CDuoTableView::QuerySafeBoxBalance() {
  CDuoRequestClient* requests = GetRequestClient();
  if (requests == nullptr) return 0;
  std::string error;
  uint32_t balance[8] = {};
  return requests->RequestSafeBoxQuery(error, balance) != 0 ? int64_t(int32_t(balance[SAFE_BOX_BALANCE])) : 0;
}

}  // namespace table
