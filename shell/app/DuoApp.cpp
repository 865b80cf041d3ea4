#include "shell/app/DuoApp.h"

#include "engine/controls/CInfoBox.h"
#include "engine/core/EngineLog.h"
#include "platform/IniFile.h"
#include "platform/WindowApi.h"
#include "rules/RulesLog.h"
#include "shell/app/CrashDumpWriter.h"
#include "shell/app/ProgramPaths.h"
#include "shell/web/WebAddress.h"
#include "shell/web/WebRechargeDlg.h"

namespace shell {

bool CDuoApp::InitInstance() {
  InstallCrashDumpWriter();
  // The rules model's lines go to the daily log beside the program.
  rules::SetLogWriter([](const std::string& line) { WriteDailyLog("%s", line.c_str()); });
  // The actor's message and details boxes are info boxes of the controls library.
  CInfoBox::Install();
  LoadGameSettings();
  if (!CGameApp::InitInstance()) return false;
  if (!CreateMainFrame()) return false;
  if (IsOffline()) FillOfflineTable();
  if (IsReplayMode()) PostInitDone();
  // Otherwise the hall's init record posts the init-done message.
  return true;
}

int CDuoApp::ExitInstance() {
  // Its window and web view go while the display is still there.
  rechargeDlg_->DestroyWindow();
  SaveGameSettings();
  return CMahjongApp::ExitInstance();
}

void CDuoApp::OnDisplayLost() {
  WriteDailyLog("the connection to the display broke; the client ends");
  if (settingsLoaded_) SaveGameSettings();
}

void CDuoApp::LoadGameSettings() {
  settings_.Load(ProgramIni());
  settingsLoaded_ = true;
}

// Nothing is written to a settings file that QOMI_INI names but that is not there.
bool CDuoApp::SaveGameSettings() { return MissingNamedIni().empty() && settings_.Save(ProgramIni()); }

void CDuoApp::OnSubsidyConfig(bool success, const std::string& error, int claimArgument,
                              std::span<const uint8_t> configuration) {
  if (GetPromptTarget() != nullptr)
    PromptSubsidyConfig(*GetPromptTarget(), success, error, claimArgument, configuration);
}

void CDuoApp::OnSubsidyResult(bool success, const std::string& error, int destination, int amount) {
  if (GetPromptTarget() != nullptr) PromptSubsidyResult(*GetPromptTarget(), success, error, destination, amount);
}

void CDuoApp::InstallCrashDumpWriter() {
  // Never destroyed: a fault while the process ends (in a static object's
  // destructor, or the leak checker's abort) still leaves its report.
  [[maybe_unused]] static CCrashDumpWriter* const writer = new CCrashDumpWriter(true);
}

void CDuoApp::PostInitDone() {
  platform::PostMessage(reinterpret_cast<platform::HWND>(GetMainWindow()), WM_FRAME_INIT_DONE, 0, 0);
}

CDuoApp::CDuoApp() : rechargeDlg_(std::make_unique<CWebRechargeDlg>(*this)) {}

CDuoApp::~CDuoApp() = default;

void CDuoApp::OpenRecharge() {
  if (rechargeDlg_->GetSafeHwnd() != nullptr) return;
  rechargeDlg_->Open(rechargeUrl_, GetRechargeAmountForRoom());
}

void CDuoApp::SetRechargeUrl(const std::string& text) {
  if (text.empty()) return;
  if (text.size() > URL_MAX_CHARS || HostOfWebAddress(text).empty()) {
    WriteDailyLog("recharge address refused (%zu bytes): not an http or https address", text.size());
    return;
  }
  rechargeUrl_ = text;
}

}  // namespace shell
