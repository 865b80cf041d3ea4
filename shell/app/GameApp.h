#pragma once
// The application object at the framework level shared by the platform's
// games: launch parameters, the state of the room and table (AppState), the
// relay thread with its wait dialog, the connection and version check, and
// the start-up and exit sequences. One object a process; every part reaches
// it through GetGameApp.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/WinTypes.h"
#include "shell/app/AppPrompts.h"
#include "shell/app/AppState.h"
#include "shell/app/GameSettings.h"
#include "shell/app/ServerLink.h"

namespace net {
class CGameCommThread;
}

namespace shell {

class CGameFrameWnd;
class CommWaitDlgView;
class HallPeer;
class CHallLink;

class CGameApp : public AppState {
 public:
  static constexpr uint32_t WM_FRAME_INIT_DONE = 34225;
  // wParam: an event for the table view, posted by a worker of the view's
  // (the main window hands it over on the UI thread).
  static constexpr uint32_t WM_FRAME_TABLE_EVENT = 34330;
  static constexpr int CONNECT_FAILED_WAIT_MS = 2000;
  static constexpr int VERSION_FAILED_WAIT_MS = 3000;
  static constexpr int ENTER_FAILED_WAIT_MS = 2000;
  static constexpr int TEXT_AND_QUIT_WAIT_MS = 5000;
  static constexpr int COMM_THREAD_STOP_MS = 1000;
  static constexpr int SMALL_SCREEN_WIDTH = 800;
  static constexpr int MAX_EXIT_REQUESTS = 2;
  static constexpr int URL_OPENING_SECONDS = 15;
  static constexpr size_t URL_SHOWN_CHARS = 32;
  static constexpr size_t URL_MAX_CHARS = 1023;

  CGameApp(std::string appName, int defaultPort, int versionMajor, int versionMinor);
  ~CGameApp() override;
  CGameApp(const CGameApp&) = delete;
  CGameApp& operator=(const CGameApp&) = delete;

  // InitInstance, the message loop when it succeeded, ExitInstance: the
  // process's exit code.
  int Run();
  // TRUE runs the message loop; FALSE ends the process (ExitInstance still runs).
  virtual bool InitInstance();
  // The process's exit code.
  virtual int ExitInstance();

  // --- start-up steps
  bool ParseCommandLine();
  bool StartCommThread();
  // The relay thread's wait dialog on the screen, painted while the UI thread waits.
  void ShowWaitDialog();
  // Asks the relay thread to stop and waits for it up to `timeoutMs`; a
  // thread that does not stop is left to end with the process, never killed.
  void StopCommThread(int timeoutMs = COMM_THREAD_STOP_MS);
  bool ConnectServer();
  // Why the program cannot work (GBK): the line goes to the log and the
  // error stream, and the exit status becomes a failure.
  void ReportFailure(const std::string& text);
  // A failure found before the start-up (no display): InitInstance reports
  // it once the log is open and goes no further.
  void SetStartFailure(std::string text) { startFailure_ = std::move(text); }
  // A quit asked for from outside (a signal), on any thread: the start-up
  // stops at its next step.
  void AskToQuit() { quitAsked_ = true; }
  bool QuitAsked() const { return quitAsked_; }
  // The replay file the program was started with could not be played: the
  // failure is reported and the program ends.
  void EndOnReplayFailure(const std::string& text);
  // Creates and shows the main window with its scene root.
  virtual bool CreateMainFrame();
  void CloseServerConnection();

  // --- entering the game once the hall's init record is in
  bool EnterGame();
  bool EnterTable();
  bool EnterMatch();
  bool QuitTable();

  // --- processes
  // False when the hall program named by the machine file could not be started.
  bool StartHall();
  bool RelaunchSelf();
  bool RelaunchSelfWith(const std::string& text);

  // --- the wait dialog
  // Opens a web page in the user's browser (with the hall's signature when
  // asked for and the host may have it) on a worker thread, the wait dialog
  // saying so meanwhile. False when there is no main window, the address is
  // not an http or https one, or it is too long.
  bool OpenUrl(const std::string& url, bool withSign);
  // Whether the hall's signature may go with the address: an http or https
  // address whose host the hall's allow-list ("Share/advert/domain.dat")
  // admits. Every signed link of the client asks this.
  bool MaySignFor(const std::string& url) const;

  void SetStatusText(const std::string& text, bool show);
  void ShowStatusTextFor(const std::string& text, int seconds);
  void ShowTextAndQuit(const std::string& text);

  // --- flags and values
  bool IsOffline() const { return offline_; }
  bool IsReplayMode() const { return replay_; }
  void SetReplayMode(bool on);
  // The replay file the program was started with, opened by the table view once it is ready.
  void OpenReplayAtStart(std::string path) {
    SetReplayMode(true);
    startReplay_ = std::move(path);
  }
  const std::string& GetStartReplayPath() const { return startReplay_; }
  // Offline, once the main window exists: a local table of two generated players with a history
  // of OFFLINE_ROUNDS generated rounds, and the advert bar told of it.
  static constexpr int OFFLINE_ROUNDS = 100;
  void FillOfflineTable();
  bool IsGameRunning() const { return gameRunning_; }
  void SetGameRunning() { gameRunning_ = true; }
  void ClearGameRunning() { gameRunning_ = false; }
  bool IsRelaunchOnExit() const { return relaunchOnExit_; }
  void SetRelaunchOnExit() { relaunchOnExit_ = true; }
  bool IsSmallScreen() const { return smallScreen_; }
  // The shown name of the player on a chair, empty for an empty seat.
  std::string GetSeatName(int chair) const {
    return IsSeatTaken(chair) ? GetUserDisplayName(Seat(chair).userId) : std::string();
  }
  // The user id of the player on a chair, 0 for an empty seat.
  int32_t GetSeatUserId(int chair) const { return IsSeatTaken(chair) ? Seat(chair).userId : 0; }
  // My exit requests of the forced-quit flow: how many went out, and the
  // tick count (ms) of the last one, 0 when none is pending (a refusal
  // clears it).
  int ExitRequestCount() const { return exitRequestCount_; }
  uint32_t LastExitRequestTime() const { return lastExitRequestTime_; }
  void NoteExitRequestSent(uint32_t ticks) {
    ++exitRequestCount_;
    lastExitRequestTime_ = ticks;
  }
  void SetLastExitRequestTime(uint32_t ticks) { lastExitRequestTime_ = ticks; }
  // Whether leaving a running game asks the others first: the room allows
  // it and fewer than two requests went out.
  bool UseForcedQuit() const {
    return !IsRoomOption(ROOM_OPTION_NO_FORCED_QUIT) && exitRequestCount_ < MAX_EXIT_REQUESTS;
  }
  bool IsDisconnectedInGame() const { return disconnectedInGame_; }
  void SetDisconnectedInGame(bool on) { disconnectedInGame_ = on; }
  int32_t NewerVersionMajor() const { return newerMajor_; }
  int32_t NewerVersionMinor() const { return newerMinor_; }
  const std::string& GetAppName() const { return appName_; }
  int GetVersionMajor() const { return versionMajor_; }
  int GetVersionMinor() const { return versionMinor_; }
  int GetDefaultPort() const { return defaultPort_; }
  const SkinColors& Colors() const { return colors_; }
  const std::string& SkinIniPath() const { return skinIniPath_; }
  int GetReservedValue(int) const { return 0; }

  // --- settings the framework answers 0 for
  virtual bool IsQuickCatchOn() const { return false; }
  virtual bool IsKeepSilence() const { return false; }
  virtual bool IsRejectKanPaiAsk() const { return false; }
  virtual bool IsSoundEffectOn() const { return false; }
  // GAMESET BKVolume and SoundVolume, 0-100.
  virtual int GetBkVolume() const { return 0; }
  virtual int GetSoundVolume() const { return 0; }
  virtual bool IsBkMusicOn() const { return false; }
  virtual void SetBkVolume(int /*volume*/) {}
  virtual void SetSoundVolume(int /*volume*/) {}
  virtual bool PlaySoundResource(int /*id*/, unsigned /*flags*/) { return false; }

  // --- replies answered with a prompt (nothing without a scene root)
  void OnSilverTooLow(std::span<const int32_t> reply);
  void OnSilverTooHigh(std::span<const int32_t> reply);
  virtual void OnSubsidyConfig(bool success, const std::string& error, int claimArgument,
                               std::span<const uint8_t> configuration);
  virtual void OnSubsidyResult(bool success, const std::string& error, int destination, int amount);
  // The recharge page's base address that the game server names; the
  // framework has no recharge page and keeps none.
  virtual void SetRechargeUrl(const std::string& /*text*/) {}
  // Opens the web recharge dialog unless it is open; the framework has none.
  virtual void OpenRecharge() {}

  // --- what the start-up is wired to
  // The hall's text (the program's arguments).
  void SetCommandLineText(std::string text) { commandLineText_ = std::move(text); }
  void SetServerLink(ServerLink* link) { serverLink_ = link; }
  ServerLink* GetServerLink() const { return serverLink_; }
  void SetHallNotifier(HallNotifier* hall) { hall_ = hall; }
  // The hall link, which also becomes the hall notifier; null without one.
  void SetHallLink(CHallLink* link);
  CHallLink* GetHallLink() const { return hallLink_; }
  // The hall link's operations for the other parts: an empty sign, no
  // page opened (0), the url unsigned and no room switch without a link.
  std::string RequestHallSign();
  // Signed by the hall only for a host of the hall's allow-list.
  std::string BuildSignedUrl(const std::string& url, bool withSign);
  int OpenUrlInHall(const std::string& url, int flag);
  void SwitchToPrevRoom();
  void SwitchToNextRoom();
  // Passes the server's value on to the hall (nothing without a hall link).
  void RelayToHall(uint32_t value) {
    if (hall_ != nullptr) hall_->RelayToHall(mainWindow_, value);
  }
  // The hall's detail record of a player, asked for (nothing without a hall link).
  void RequestPlayerDetail(int32_t userId) {
    if (hall_ != nullptr) hall_->RequestPlayerDetail(userId);
  }
  // The hall that started the client (null without one).
  void SetHallPeer(HallPeer* hall) { hallPeer_ = hall; }
  HallPeer* GetHallPeer() const { return hallPeer_; }
  // The state record to the hall (nothing without a hall link or once the
  // program is to start again); window 0 before the game window exists.
  void ReportStateToHall(uintptr_t gameWindow = 0);
  // The player has left the table: the state to the hall with the main
  // window, the relay thread stopped. The close that follows ends the window
  // without asking the server or the player again.
  void LeaveTable();
  bool HasLeftTable() const { return leftTable_; }
  // The scene root once it exists, null before.
  void SetPromptTarget(PromptTarget* target) { promptTarget_ = target; }
  PromptTarget* GetPromptTarget() const { return promptTarget_; }
  // Makes the main window and its scene root: its window token, 0 on failure.
  using MainFrameFactory = std::function<uintptr_t(CGameApp&)>;
  void SetMainFrameFactory(MainFrameFactory factory) { mainFrameFactory_ = std::move(factory); }
  uintptr_t GetMainWindow() const { return mainWindow_; }
  // The main window's object, null before it exists or after it is gone.
  CGameFrameWnd* GetMainFrame() const;
  // Brings the main window to the foreground (the opponent left: the player should see it).
  virtual void RaiseMainWindow();
  // The system's wait cursor while a request blocks the UI thread. Calls nest: the last end puts
  // back the cursor the first begin found; an end without a begin does nothing.
  void BeginWaitCursor();
  void EndWaitCursor();
  bool IsWaitCursorShown() const { return waitCursorDepth_ > 0; }
  // Repaints the wait dialog while the UI thread waits. With real output the
  // application shows the relay thread's wait dialog itself.
  void SetWaitPainter(std::function<void()> painter) { waitPainter_ = std::move(painter); }
  void PaintWaitDialog() {
    if (waitPainter_) waitPainter_();
  }
  // The program started again by the relaunch (this program by default).
  void SetProgramPath(std::string path) { programPath_ = std::move(path); }
  // The factor the command line named (0: none, or the desktop's): the
  // relaunch names it again, so that the new window keeps this one's size.
  void SetScaleOption(int percent) { scaleOption_ = percent; }
  // Whether the sound device may switch to real output once the window exists.
  void SetRealOutput(bool real) { realOutput_ = real; }
  net::CGameCommThread* CommThread() const { return commThread_.get(); }

  // Blocks the UI thread for the time while the wait dialog keeps painting.
  virtual void WaitOnUiThread(int ms);
  // The user list redraws the seats' silver (the table changes it too).
  void NotifyUserListBar() override;
  // The advert bar reloads its page for the round history (the table's state tells it too).
  void NotifyAdvertBar() override;

 protected:
  // Changes the scene root is told of, once it exists.
  void RefreshUserDetail() override;
  void NotifyUserListBarReset() override;
  void OnUserListSorted() override;
  void OnUserSilverChanged(std::span<const int32_t> record) override;
  void OnUserDepositChanged(std::span<const int32_t> record) override;
  void OnSeatNamesChanged(std::span<const uint8_t> names) override;
  // Asks the user; the platform message box by default.
  virtual int AskUser(const std::string& text, unsigned style);
  // Posts WM_CLOSE to the main window (or ends the message loop without one).
  virtual void CloseMainWindow();
  // The main window's pulse request every 60 s once the table is entered.
  virtual void StartPulseTimer();

  bool offline_ = false;
  bool replay_ = false;
  std::string startReplay_;

 private:
  // Starts the program again with the hall's text, after the scale option when one was named.
  bool SpawnRelaunch(const std::string& text);
  // A start-up step that failed: the text shown for `shownMs`, the failure reported.
  void EndStartUp(const std::string& text, int shownMs);
  // The first skin package missing from the program folder, or empty.
  static std::string MissingSkinPackage();

  int waitCursorDepth_ = 0;
  platform::HCURSOR cursorBeforeWait_ = nullptr;
  std::string appName_;
  int defaultPort_;
  int versionMajor_;
  int versionMinor_;
  bool gameRunning_ = false;
  bool relaunchOnExit_ = false;
  int exitCode_ = 0;
  std::atomic<bool> quitAsked_{false};
  bool disconnectedInGame_ = false;
  bool smallScreen_ = false;
  int exitRequestCount_ = 0;
  uint32_t lastExitRequestTime_ = 0;
  bool realOutput_ = false;
  int32_t newerMajor_ = 0;
  int32_t newerMinor_ = 0;
  std::string skinIniPath_;
  SkinColors colors_;
  std::string commandLineText_;
  std::string startFailure_;
  std::string programPath_;
  int scaleOption_ = 0;
  ServerLink* serverLink_ = nullptr;
  HallNotifier* hall_ = nullptr;
  HallPeer* hallPeer_ = nullptr;
  CHallLink* hallLink_ = nullptr;
  PromptTarget* promptTarget_ = nullptr;
  MainFrameFactory mainFrameFactory_;
  std::function<void()> waitPainter_;
  uintptr_t mainWindow_ = 0;
  std::unique_ptr<net::CGameCommThread> commThread_;
  bool leftTable_ = false;
  std::unique_ptr<CommWaitDlgView> waitView_;  // on the screen, with real output only
};

// The process's application object, null outside its lifetime.
CGameApp* GetGameApp();

}  // namespace shell
