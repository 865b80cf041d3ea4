#pragma once
// The two-player game's application: its settings, its own start-up and exit
// steps and the subsidy prompts of this game.

#include <memory>

#include "shell/app/GameSettings.h"
#include "shell/app/MahjongApp.h"

namespace shell {

class CWebRechargeDlg;

class CDuoApp : public CMahjongApp {
 public:
  CDuoApp();
  ~CDuoApp() override;

  bool InitInstance() override;
  int ExitInstance() override;

  // The last steps when the display connection broke, before the process
  // ends at once: the day's log says so and the settings are saved; nothing
  // else of the program runs, since its windows live on that connection.
  // Settings not read yet are not written over.
  void OnDisplayLost();

  GameSettings& Settings() { return settings_; }
  void LoadGameSettings();
  bool SaveGameSettings();

  bool IsQuickCatchOn() const override { return settings_.quickCatch != 0; }
  bool IsKeepSilence() const override { return settings_.keepSilence != 0; }
  bool IsRejectKanPaiAsk() const override { return settings_.rejectKanPaiAsk != 0; }
  bool IsSoundEffectOn() const override { return settings_.soundEffect != 0; }
  int GetBkVolume() const override { return settings_.bkVolume; }
  int GetSoundVolume() const override { return settings_.soundVolume; }
  bool IsBkMusicOn() const override { return settings_.bkMusic != 0; }
  void SetBkVolume(int volume) override { settings_.bkVolume = volume; }
  void SetSoundVolume(int volume) override { settings_.soundVolume = volume; }
  int GetRechargeAmountForRoom() const { return GetRechargeAmount(Room().rechargeValue); }
  // Keeps an http or https address of at most URL_MAX_CHARS as the recharge
  // page's base: the server's text becomes a page the player's browser
  // opens, so any other text is logged and the address kept so far stays.
  void SetRechargeUrl(const std::string& text) override;
  const std::string& GetRechargeUrl() const { return rechargeUrl_; }
  // Nothing while the dialog's window exists; else opens it with the
  // recharge address and the room's suggested amount.
  void OpenRecharge() override;
  CWebRechargeDlg& RechargeDialog() { return *rechargeDlg_; }

  void OnSubsidyConfig(bool success, const std::string& error, int claimArgument,
                       std::span<const uint8_t> configuration) override;
  void OnSubsidyResult(bool success, const std::string& error, int destination, int amount) override;

 protected:
  // The process-wide crash-dump writer, quiet; the first one installed stays.
  virtual void InstallCrashDumpWriter();
  // Posts WM_FRAME_INIT_DONE to the main window.
  virtual void PostInitDone();

 private:
  GameSettings settings_;
  bool settingsLoaded_ = false;
  std::string rechargeUrl_;
  std::unique_ptr<CWebRechargeDlg> rechargeDlg_;
};

}  // namespace shell
