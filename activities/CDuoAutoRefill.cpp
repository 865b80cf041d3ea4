#include "activities/CDuoAutoRefill.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "engine/scene/CEngineActor.h"
#include "panels/safebox/AutoRefillSettings.h"
#include "panels/safebox/CDuoNumKeyPadDlg.h"
#include "panels/safebox/DepositDialogs.h"
#include "panels/safebox/SafeBoxApp.h"
#include "panels/safebox/SafeBoxDialogs.h"
#include "shell/app/ProgramPaths.h"
#include "table/duo/DuoActivitiesLink.h"
#include "table/boards/TablePanels.h"

namespace activities {

namespace {

// A one-button box without a face.
constexpr uint32_t FAILURE_BOX_STYLE = 0;
constexpr const char* APPEAL_PAGE = "/self/restsecurepwdbyappeal.aspx";

// What the carried silver lacks of the target, as the take request carries it.
int32_t Shortfall(int64_t target, int64_t carried) {
  return int32_t(std::clamp<int64_t>(target - carried, 0, std::numeric_limits<int32_t>::max()));
}

void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(CDuoAutoRefill::SETTLE_MS)); }

// The password-appeal page on the service web server; empty when no server is set.
std::string AppealPage() {
  std::string base = shell::GetServiceBase();
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base.empty() ? base : base + APPEAL_PAGE;
}

}  // namespace

void CDuoAutoRefill::SetAutoRefill(int64_t threshold, bool on) {
  threshold_ = threshold;
  on_ = on;
}

void CDuoAutoRefill::CheckAutoRefill() {
  if (host_.IsLookerOn()) return;
  const panels::AutoRefillSettings settings = panels::ReadAutoRefillSettings(view_.GetUserDataPath());
  SetAutoRefill(settings.threshold, settings.on);
  // The refill itself does nothing while the carried silver reaches the threshold.
  if (on_) AutoRefillFromSafeBox(threshold_);
}

void CDuoAutoRefill::AutoRefillFromSafeBox(int64_t target) {
  const int64_t carried = view_.GetCarriedSilver();
  // Outside a safe-box room the take would be refused without a reason.
  if (target <= carried || !app_.IsSafeBoxRoom()) return;
  const int32_t amount = Shortfall(target, carried);
  const char* wait = "正在查询保护密码，请稍等......";
  app_.SetStatusText(wait, true);
  std::string text;
  uint32_t record[6] = {}, code = 0;
  const int protectedBox = app_.RequestSafeBoxPasswordQuery(text, record, &code);
  app_.SetStatusText(wait, false);
  Settle();
  if (protectedBox != 0) {
    ShowKeyPad(int32_t(record[1]), amount);
  } else if (code == panels::RSP_SAFE_BOX_NO_PASSWORD) {
    Take(amount, 0);
  } else {
    app_.ShowMessageBox(text, nullptr, nullptr, FAILURE_BOX_STYLE);
  }
}

void CDuoAutoRefill::ShowKeyPad(int32_t factor, int32_t amount) {
  if (keypad_ == nullptr) {
    keypad_ = new panels::CDuoNumKeyPadDlg(app_);
    scene_.AddObject(keypad_);
    keypad_->Create(factor);
    keypad_->SetDraggable(true);
    panels::RaiseDialog(*keypad_, KEYPAD_DEPTH);
  }
  // A keypad already open keeps what was typed and takes the newer amount.
  keypad_->SetAmount(amount);
  awaitingAnswer_ = true;
  if (keypad_->IsShown() != 0) return;
  keypad_->SetPasswordFactor(factor);
  keypad_->ClearPassword();
  // Only the refill acts on this keypad's answer.
  keypad_->SetReceiver(panels::KEYPAD_RECEIVER_NONE);
  keypad_->SetPosition(scene_.GetScreenWidth() / 2, scene_.GetScreenHeight() / 2);
  keypad_->Show();
  keypad_->Invalidate();
}

void CDuoAutoRefill::TakeSilverForAutoRefill(int64_t amount, int32_t answer) {
  if (keypad_ == nullptr || !awaitingAnswer_) return;
  awaitingAnswer_ = false;
  if (amount <= 0) return;
  Take(int32_t(std::min<int64_t>(amount, std::numeric_limits<int32_t>::max())), answer);
}

void CDuoAutoRefill::Take(int32_t amount, int32_t answer) {
  const char* wait = "正在取银子，请您稍等......";
  app_.SetStatusText(wait, true);
  std::string text;
  const int taken = app_.RequestSafeBoxTake(text, amount, answer);
  app_.SetStatusText(wait, false);
  Settle();
  // Success: the server's silver notice brings the new silver.
  if (taken == 0) ReportFailedTake(text);
}

void CDuoAutoRefill::ReportFailedTake(const std::string& reason) {
  // Between hands the refill waits for the next check to read the file again.
  if (!host_.IsGameRunning()) on_ = false;
  host_.AddActivityChatLine(" <z=kv系统通知> <size=12>自动取银失败：<c=255>" + reason + "<>\r\n");
  const std::string appeal = AppealPage();
  if (reason.find("密码") != std::string::npos && !appeal.empty())
    host_.AddActivityChatLine("您可以前往:<url_text=" + appeal + ", " + appeal + ">进行修改。\r\n");
}

}  // namespace activities
