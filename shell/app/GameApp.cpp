/*
 * Carries the game client from start to exit: the constructor registers the application and loads
 * the skin colours, Run goes through InitInstance, the message loop and ExitInstance, and the
 * destructor may start the program anew. InitInstance checks files and arguments first, then
 * starts the relay thread, which carries the status texts, and only then connects to the server.
 * CreateMainFrame comes after that and hands the window to the relay thread and the hall. Failures
 * set exitCode_, which Run returns. The server link, the hall pointers and the prompt target may
 * be null and are tested before use.
 */
#include "shell/app/GameApp.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "shell/frame/CommWaitDlgView.h"
#include "net/GameCommThread.h"
#include "net/PklLog.h"
#include "net/PklSocket.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/EngineLog.h"
#include "platform/AudioDevice.h"
#include "platform/BrowserLauncher.h"
#include "platform/Cursor.h"
#include "platform/DisplayBackend.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/PathName.h"
#include "platform/ProcessSpawn.h"
#include "platform/TextEncoding.h"
#include "platform/WindowApi.h"
#include "shell/hall/AllowListFile.h"
#include "shell/app/ClientUtils.h"
#include "shell/app/CommandLine.h"
#include "shell/frame/GameFrame.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameFrameScreenNames.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "shell/frame/GameFrameWnd.h"
#include "shell/hall/HallPeer.h"
#include "shell/hall/HallLink.h"
#include "shell/app/PlayerFileCheck.h"
#include "shell/app/ProgramPaths.h"
#include "shell/web/WebAddress.h"

namespace shell {

namespace {

constexpr uint32_t LOG_FLAGS = 0xA001D;
// The longest pause between two repaints of the wait dialog while the UI thread waits.
constexpr int WAIT_PAINT_MS = 40;

// Holds the first application constructed; a second one neither replaces it nor clears it when it
// ends.
std::atomic<CGameApp*> currentApp{nullptr};

const char* const HALL_PROMPT =
    "该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(rizez2.0)";

// Relay threads that did not stop in time. Never destroyed: such a thread
// may still end on its own and must find its object.
std::vector<std::unique_ptr<net::CGameCommThread>>& AbandonedCommThreads() {
  static auto* threads = new std::vector<std::unique_ptr<net::CGameCommThread>>;
  return *threads;
}

int ScreenWidth() {
  const platform::RECT screen = platform::GetScreenRect();
  return screen.right - screen.left;
}

}  // namespace

CGameApp* GetGameApp() { return currentApp.load(); }

// The program's path is read at the start because /proc/self/exe gains a " (deleted)" suffix once
// the file is replaced or removed, and a relaunch needs the plain path.
CGameApp::CGameApp(std::string appName, int defaultPort, int versionMajor, int versionMinor)
    : appName_(std::move(appName)),
      defaultPort_(defaultPort),
      versionMajor_(versionMajor),
      versionMinor_(versionMinor),
      programPath_(OwnProgramPath()) {
  CGameApp* none = nullptr;
  currentApp.compare_exchange_strong(none, this);
  smallScreen_ = ScreenWidth() <= SMALL_SCREEN_WIDTH;
  SetMatchMode(ReadMatchSwitch(ProgramIni()));
  skinIniPath_ = GetSkinIniPath();
  colors_.Load(skinIniPath_);
}

CGameApp::~CGameApp() {
  // The derived class's part is already destroyed here, so virtual calls made by the relaunch
  // reach this class's versions.
  if (relaunchOnExit_) RelaunchSelf();
  CGameApp* self = this;
  currentApp.compare_exchange_strong(self, nullptr);
}

int CGameApp::Run() {
  if (InitInstance()) {
    platform::MSG msg{};
    // A quit signal ends the loop at the next message: its WM_QUIT may wait
    // behind a flood of notifications that no longer matter.
    while (!QuitAsked() && platform::GetMessage(&msg, nullptr, 0, 0)) {
      platform::TranslateMessage(&msg);
      platform::DispatchMessage(&msg);
    }
  }
  // Runs after a failed start too, so each exit step has to cope with things that were never set
  // up.
  return ExitInstance();
}

bool CGameApp::InitInstance() {
  // ReportFailure writes to this log, so it is opened before the first check that can fail.
  net::LogInit("Game", LOG_FLAGS);
  if (!startFailure_.empty()) {
    ReportFailure(startFailure_);
    return false;
  }
  if (const std::string missing = MissingNamedIni(); !missing.empty()) {
    ReportFailure("the settings file " + missing + " that " + INI_PATH_VARIABLE + " names does not exist");
    return false;
  }
  // Skin files are demanded only with real output; without it the start goes on even if they are
  // missing.
  if (const std::string missing = realOutput_ ? MissingSkinPackage() : ""; !missing.empty()) {
    ReportFailure("the skin package " + missing + " is missing (the build draws the default skin there)");
    return false;
  }
  if (realOutput_ && skinIniPath_.empty()) {
    ReportFailure("the skin description " + MakeProgramPath("skins/skin.ini") +
                  " is missing and [SKIN] Path names no file (the build draws the default skin there)");
    return false;
  }
  if (QuitAsked() || !ParseCommandLine()) return false;
  // Comes after ParseCommandLine, which fills in the user id; an offline run has no such text and
  // checks the paths for id 0.
  if (const std::string fault = FirstPathFault(PlayerPaths(offline_ ? 0 : GetMyUserId())); !fault.empty()) {
    ReportFailure(fault);
    AskUser(fault, platform::MB_OK | platform::MB_ICONSTOP);
    return false;
  }
  if (!net::RegisterSocketWindowClass()) {
    AskUser("Windows通信端口初始化失败。", platform::MB_ICONSTOP);
    return false;
  }
  if (!StartCommThread()) {
    AskUser("通讯线程创建失败。", platform::MB_ICONSTOP);
    return false;
  }
  // Connecting can take a while and shows its failures for some time, so a quit is looked for on
  // both sides of it. One that arrives meanwhile keeps the caller from going on to the main
  // window.
  return !QuitAsked() && ConnectServer() && !QuitAsked();
}

int CGameApp::ExitInstance() {
  try {
    net::LogShutdown();
  } catch (...) {
    // Closing the log must not stop the rest of the exit.
  }
  net::UnregisterSocketWindowClass();
  StopCommThread();
  return exitCode_;
}

// Offline runs need no text from the hall. With an unusable text the result is false in each case,
// but exitCode_ tells them apart: it becomes a failure when the user declines the hall or the hall
// cannot be started, and stays untouched when the hall was started in place of this process.
bool CGameApp::ParseCommandLine() {
  if (offline_) return true;
  if (ParseCommandLineText(commandLineText_, CmdLine(), Room())) return true;
  const std::string notTheHalls = "the command line is not the hall's (it has fewer than " +
                                  std::to_string(MIN_COMMAND_LINE_FIELDS) + " fields separated by '|')";
  if (AskUser(HALL_PROMPT, platform::MB_YESNO | platform::MB_ICONINFORMATION) != platform::IDYES) {
    ReportFailure(notTheHalls);
  } else if (!StartHall()) {
    ReportFailure(notTheHalls + ", and the hall program (ExePath of [SYSTEM] in wqtz.ini: \"" + GetHallExePath() +
                  "\") could not be started");
  }
  return false;
}

bool CGameApp::StartCommThread() {
  auto thread = std::make_unique<net::CGameCommThread>();
  if (!thread->CreateThread()) return false;
  if (!skinIniPath_.empty()) thread->PostSkinIniPath(skinIniPath_);
  // Set only once the thread runs, so a non-null commThread_ means that status texts can be
  // posted.
  commThread_ = std::move(thread);
  // A painter that is already set keeps its place, and no dialog view is made then.
  if (realOutput_ && !waitPainter_) ShowWaitDialog();
  return true;
}

void CGameApp::ShowWaitDialog() {
  auto view = std::make_unique<CommWaitDlgView>(commThread_->WaitDialog());
  // Without a view the start goes on: waitPainter_ stays empty and WaitOnUiThread just sleeps.
  if (!view->Create()) return;
  waitView_ = std::move(view);
  CommWaitDlgView* shown = waitView_.get();
  waitPainter_ = [shown] { shown->Repaint(); };
}

// Stops the relay thread but holds the caller for no longer than about timeoutMs. Stop() can
// block, so it runs on a helper thread while this one waits for its promise.
void CGameApp::StopCommThread(int timeoutMs) {
  // The painter holds a raw pointer to the view, and the view was made from the thread's dialog,
  // so they go in the order painter, view, thread. Without a view of our own the painter is left
  // alone.
  if (waitView_) {
    waitPainter_ = nullptr;
    waitView_.reset();
  }
  // Makes a second call harmless: LeaveTable may have stopped the thread before ExitInstance asks
  // again.
  if (!commThread_) return;
  net::CGameCommThread* thread = commThread_.get();
  // Shared with the helper, because after a timeout this function returns while the helper still
  // has to set the value.
  auto stopped = std::make_shared<std::promise<void>>();
  std::future<void> done = stopped->get_future();
  std::thread stopper([thread, stopped] {
    thread->Stop();
    stopped->set_value();
  });
  if (done.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready) {
    stopper.join();
    commThread_.reset();
    return;
  }
  // The thread is still busy: it keeps its object and ends with the process.
  stopper.detach();
  // Moving the unique_ptr leaves the object at its address, so the pointer used by the detached
  // helper stays valid. commThread_ is null afterwards, and later status texts are dropped.
  AbandonedCommThreads().push_back(std::move(commThread_));
}

bool CGameApp::ConnectServer() {
  if (offline_) return true;
  SetStatusText("正在连接游戏服务器......", true);
  bool proxyFailed = false;
  bool connected = false;
  if (serverLink_ != nullptr) {
    serverLink_->LoadProxySettings(GetHallIniPath());
    serverLink_->InitCodec();
    // The link is given the relay thread as the receiver of its notifications, or 0 when there is
    // none; this has to precede ConnectServer.
    serverLink_->SetNotifyThread(commThread_ ? commThread_->GetThreadId() : 0);
    connected = serverLink_->ConnectServer("", GetServerAddress(), GetServerPort(), proxyFailed);
  }
  if (!connected) {
    // proxyFailed can only be set by the call above, so serverLink_ is not null where the proxy's
    // host is read. A missing link gets the plain server message.
    const std::string text = proxyFailed ? "无法连接代理服务器【" + serverLink_->GetProxyHost() +
                                               "】，请检查设置是否正确。"
                                         : std::string("无法连接游戏服务器，请稍后再试。");
    EndStartUp(text, CONNECT_FAILED_WAIT_MS);
    return false;
  }
  std::string text;
  // A connection alone is not enough: when the version check refuses, the text it filled in is
  // shown and the start ends.
  if (!serverLink_->RequestCheckVersion(text, newerMajor_, newerMinor_)) {
    EndStartUp(text, VERSION_FAILED_WAIT_MS);
    return false;
  }
  SetStatusText("", false);
  return true;
}

// The server's text stays in the wait dialog for a while, the failure is
// reported with the server's address (unless a quit cut the wait for the
// server short) and the hall learns the game ended.
void CGameApp::EndStartUp(const std::string& text, int shownMs) {
  SetStatusText(text, true);
  if (!QuitAsked()) ReportFailure(text + " " + GetServerAddress() + ":" + std::to_string(GetServerPort()));
  WaitOnUiThread(shownMs);
  ReportStateToHall();
}

// Whoever started the program learns why it ended: the log keeps the line,
// the exit status and the error stream tell a script or a terminal.
void CGameApp::ReportFailure(const std::string& text) {
  exitCode_ = EXIT_FAILURE;
  // Passed as an argument and not as the format, since the text may come from the server and
  // contain '%'.
  net::LogPrintf("%s", text.c_str());
  // The error stream gets UTF-8; a text that does not convert from GBK is written as it is.
  std::fprintf(stderr, "%s: %s\n", appName_.c_str(), platform::GbkToUtf8(text).value_or(text).c_str());
}

void CGameApp::EndOnReplayFailure(const std::string& text) {
  ReportFailure(text);
  // With real output the text stays readable for a while before the window closes; otherwise the
  // window is closed straight away.
  if (realOutput_) {
    ShowTextAndQuit(text);
  } else {
    CloseMainWindow();
  }
}

// The scene is drawn from every one of the skin packages: without one of
// them its frame, table or boards stay black.
std::string CGameApp::MissingSkinPackage() {
  for (const char* package : SKIN_PACKAGES) {
    std::error_code error;
    // The error_code form does not throw, so a path that cannot be examined counts as missing.
    if (!std::filesystem::is_regular_file(platform::ToDiskPath(MakeProgramPath(package)), error)) {
      return MakeProgramPath(package);
    }
  }
  return {};
}

bool CGameApp::CreateMainFrame() {
  if (QuitAsked()) return false;
  // A missing factory and a factory that fails both give 0, the value that means no window
  // throughout this class.
  mainWindow_ = mainFrameFactory_ ? mainFrameFactory_(*this) : 0;
  if (mainWindow_ == 0) {
    ReportFailure("the main window could not be created");
    return false;
  }
  AudioDevice::UseRealOutput(realOutput_);
  // Notifications held by the relay thread until now follow in their order.
  if (commThread_) commThread_->PostRelayWindow(reinterpret_cast<platform::HWND>(mainWindow_));
  if (hall_ != nullptr) hall_->AnnounceGameWindow(mainWindow_);
  return true;
}

void CGameApp::CloseServerConnection() {
  if (serverLink_ != nullptr) serverLink_->Disconnect();
}

bool CGameApp::EnterGame() { return IsMatchMode() ? EnterMatch() : EnterTable(); }

bool CGameApp::EnterTable() {
  if (offline_) return true;
  std::string text;
  // A missing link counts as a refusal with an empty text. After the wait the window is asked to
  // close, so a caller that gets false has nothing left to shut down.
  if (serverLink_ == nullptr || !serverLink_->RequestEnterGame(text)) {
    SetStatusText(text, true);
    WaitOnUiThread(ENTER_FAILED_WAIT_MS);
    CloseMainWindow();
    return false;
  }
  SetStatusText("", false);
  // Only entering a table starts the pulse here; EnterMatch, otherwise the same sequence, does
  // not.
  StartPulseTimer();
  return true;
}

bool CGameApp::EnterMatch() {
  if (offline_) return true;
  std::string text;
  if (serverLink_ == nullptr || !serverLink_->RequestEnterMatch(text)) {
    SetStatusText(text, true);
    WaitOnUiThread(ENTER_FAILED_WAIT_MS);
    CloseMainWindow();
    return false;
  }
  SetStatusText("", false);
  return true;
}

bool CGameApp::QuitTable() {
  // The request needs the open connection, so it goes out before the disconnect, which follows
  // even if nothing could be sent.
  const bool sent = serverLink_ != nullptr && serverLink_->RequestQuitTable(GetMyUserId(), GetMyChair());
  CloseServerConnection();
  return sent;
}

bool CGameApp::StartHall() { return StartHallProgram(); }

void CGameApp::SetHallLink(CHallLink* link) {
  // Both pointers name the same object and change together; null takes the hall away from both.
  hallLink_ = link;
  hall_ = link;
}

std::string CGameApp::RequestHallSign() { return hallLink_ != nullptr ? hallLink_->RequestHallSign() : ""; }

std::string CGameApp::BuildSignedUrl(const std::string& url, bool withSign) {
  // The hall's signature goes only to the hosts its list names.
  return hallPeer_ != nullptr ? hallPeer_->BuildSignedUrl(url, withSign && MaySignFor(url)) : url;
}

int CGameApp::OpenUrlInHall(const std::string& url, int flag) {
  return hallLink_ != nullptr ? hallLink_->OpenUrlInHall(url, flag) : 0;
}

void CGameApp::SwitchToPrevRoom() {
  if (hallLink_ != nullptr) hallLink_->SwitchToPrevRoom();
}

void CGameApp::SwitchToNextRoom() {
  if (hallLink_ != nullptr) hallLink_->SwitchToNextRoom();
}

bool CGameApp::RelaunchSelf() {
  // The text builder writes these two fields as constants by itself; the assignments bring the
  // running program's own block in line with it.
  CmdLine().relaunch = 1;
  CmdLine().lookerOn = 0;
  return SpawnRelaunch(BuildRelaunchCommandLine(CmdLine(), Room()));
}

// The text is passed on as given, so it has to be one that ParseCommandLineText accepts in the new
// process.
bool CGameApp::RelaunchSelfWith(const std::string& text) {
  CmdLine().relaunch = 1;
  CmdLine().lookerOn = 0;
  return SpawnRelaunch(text);
}

bool CGameApp::SpawnRelaunch(const std::string& text) {
  std::vector<std::string> args;
  // Must be the first argument, the only place where TakeScaleOption looks. A stored 0 leaves the
  // option out, while 150 gives --scale=150.
  if (scaleOption_ != 0) args.push_back(ScaleOptionText(scaleOption_));
  args.push_back(text);
  return platform::SpawnProcess(programPath_, args) > 0;
}

void CGameApp::BeginWaitCursor() {
  const platform::HCURSOR previous = platform::SetCursor(platform::LoadCursor(nullptr, platform::IDC_WAIT));
  // Only the outermost call remembers the cursor; an inner one would store the wait cursor itself.
  // After two calls the first EndWaitCursor lowers the depth to 1 and changes nothing, and the
  // second restores the cursor.
  if (waitCursorDepth_++ == 0) cursorBeforeWait_ = previous;
}

void CGameApp::EndWaitCursor() {
  // An end without a begin is ignored, which keeps the depth from going below 0.
  if (waitCursorDepth_ == 0) return;
  if (--waitCursorDepth_ == 0) platform::SetCursor(cursorBeforeWait_);
}

CGameFrameWnd* CGameApp::GetMainFrame() const {
  // The cast gives null when the handle belongs to another kind of window, so callers have to test
  // the result.
  return dynamic_cast<CGameFrameWnd*>(platform::Window::FromHandle(reinterpret_cast<platform::HWND>(mainWindow_)));
}

void CGameApp::StartPulseTimer() {
  if (CGameFrameWnd* frame = GetMainFrame()) frame->StartPulseTimer();
}

bool CGameApp::MaySignFor(const std::string& url) const {
  if (!platform::IsWebAddress(url)) return false;
  // The list is asked for at each address and not kept here; the scheme test before it spares that
  // work for other texts.
  const std::vector<std::string> hosts = ReadAllowListFile(GetAdvertDomainFile(), ReadAllowListKey(ProgramIni()));
  return IsHostOnList(HostOfWebAddress(url), hosts);
}

bool CGameApp::OpenUrl(const std::string& url, bool withSign) {
  CGameFrameWnd* frame = GetMainFrame();
  if (frame == nullptr) return false;
  // Links come from chat lines and pages: only web addresses leave the client.
  if (!platform::IsWebAddress(url)) {
    WriteRunLog("address not opened (only http and https are)");
    return false;
  }
  // Shows the start of the address as it was passed in, before signing, so the signature does not
  // appear on the screen.
  ShowStatusTextFor("正在打开" + url.substr(0, URL_SHOWN_CHARS) + "...", URL_OPENING_SECONDS);
  const std::string address = BuildSignedUrl(url, withSign);
  // A cut address would open another page than the one asked for.
  if (address.size() > URL_MAX_CHARS) {
    SetStatusText("", false);
    return false;
  }
  frame->StartUrlOpener(address);
  return true;
}

void CGameApp::SetStatusText(const std::string& text, bool show) {
  if (commThread_) commThread_->PostStatus(show ? text : std::string(), 0);
}

void CGameApp::ShowStatusTextFor(const std::string& text, int seconds) {
  if (commThread_) commThread_->PostStatus(text, seconds);
}

void CGameApp::ShowTextAndQuit(const std::string& text) {
  SetStatusText(text, true);
  WaitOnUiThread(TEXT_AND_QUIT_WAIT_MS);
  SetStatusText("", false);
  CloseMainWindow();
}

void CGameApp::SetReplayMode(bool on) {
  replay_ = on;
  // A replay has no server, so it implies offline; switching replay off leaves offline_ set.
  if (on) offline_ = true;
}

void CGameApp::OnSilverTooLow(std::span<const int32_t> reply) {
  if (promptTarget_ != nullptr) PromptSilverTooLow(*promptTarget_, IsSafeBoxRoom(), reply);
}

void CGameApp::OnSilverTooHigh(std::span<const int32_t> reply) {
  if (promptTarget_ != nullptr) PromptSilverTooHigh(*promptTarget_, IsSafeBoxRoom(), reply);
}

void CGameApp::OnSubsidyConfig(bool success, const std::string& error, int, std::span<const uint8_t>) {
  if (promptTarget_ != nullptr) PromptSubsidyConfigPlain(*promptTarget_, success, error);
}

void CGameApp::OnSubsidyResult(bool success, const std::string& error, int, int amount) {
  if (promptTarget_ != nullptr) PromptSubsidyResultPlain(*promptTarget_, success, error, amount);
}

// Holds the UI thread without dispatching messages: windows do not react meanwhile, and only the
// wait dialog is repainted. With ms at 0 or below it returns at once.
void CGameApp::WaitOnUiThread(int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (auto now = std::chrono::steady_clock::now(); now < deadline; now = std::chrono::steady_clock::now()) {
    // A quit asked for meanwhile (a signal) ends the wait; it stays queued
    // for the message loop, which runs the exit.
    platform::MSG quit;
    if (platform::PeekMessage(&quit, nullptr, platform::WM_QUIT, platform::WM_QUIT, platform::PM_NOREMOVE)) return;
    if (waitPainter_) waitPainter_();
    // The last sleep is cut to the time left: a wait of 100 ms sleeps about 40, 40 and 20.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        deadline - now, std::chrono::milliseconds(WAIT_PAINT_MS)));
  }
}

int CGameApp::AskUser(const std::string& text, unsigned style) {
  return platform::MessageBox(nullptr, text, "", style);
}

void CGameApp::RaiseMainWindow() {
  if (mainWindow_ != 0) platform::RaiseWindow(reinterpret_cast<platform::HWND>(mainWindow_));
}

void CGameApp::CloseMainWindow() {
  if (mainWindow_ != 0) {
    // Posted and not sent, so the caller finishes before the window closes. Without a window
    // nothing would end the loop, so the quit message is posted directly.
    platform::PostMessage(reinterpret_cast<platform::HWND>(mainWindow_), platform::WM_CLOSE, 0, 0);
  } else {
    platform::PostQuitMessage(0);
  }
}

void CGameApp::ReportStateToHall(uintptr_t gameWindow) {
  // With a relaunch pending the hall hears nothing, since a new process is about to take this
  // one's place.
  if (hall_ != nullptr && !relaunchOnExit_) hall_->ReportStateToHall(gameWindow);
}

void CGameApp::LeaveTable() {
  ReportStateToHall(mainWindow_);
  // Status texts have no effect from here on, because SetStatusText and ShowStatusTextFor do
  // nothing without the thread.
  StopCommThread();
  leftTable_ = true;
}

void CGameApp::RefreshUserDetail() {
  if (CGameFrame* frame = CGameFrame::Current()) frame->RefreshUserDetail();
}

// The named object of the running scene, when there is one.
static void SendToSceneObject(const char* name, uint32_t eventId) {
  CGameFrame* frame = CGameFrame::Current();
  CEngineObject* object = frame != nullptr ? frame->FindObjectByName(name) : nullptr;
  if (object == nullptr) return;
  // Addressed with the object's own id and handled before this function returns, not queued.
  // Without a scene or an object of that name the event is dropped.
  EngineEvent ev{object->GetId(), eventId, 0, 0};
  object->HandleEvent(&ev);
}

void CGameApp::NotifyAdvertBar() { SendToSceneObject(ADVERT_BAR_NAME, EVENT_ROUND_HISTORY_CHANGED); }
void CGameApp::NotifyUserListBar() { SendToSceneObject(SCREEN_USER_LIST_BAR, EVENT_USER_LIST_CHANGED); }
void CGameApp::NotifyUserListBarReset() { SendToSceneObject(SCREEN_USER_LIST_BAR, EVENT_USER_LIST_RESET); }

void CGameApp::OnUserListSorted() {
  // Each send looks up its own object, so a missing one does not keep the event from the other.
  SendToSceneObject(SUB_SYSTEM_NAME, EVENT_MATCH_LIST_SORTED);
  SendToSceneObject(MAIN_GAME_NAME, EVENT_MATCH_LIST_SORTED);
}

void CGameApp::OnUserSilverChanged(std::span<const int32_t> record) {
  // Without a running scene the record is dropped, not kept for a later one.
  if (CGameFrame* frame = CGameFrame::Current()) frame->OnUserSilverChanged(record);
}

void CGameApp::OnUserDepositChanged(std::span<const int32_t> record) {
  if (CGameFrame* frame = CGameFrame::Current()) frame->OnUserDepositChanged(record);
}

void CGameApp::OnSeatNamesChanged(std::span<const uint8_t> names) {
  if (CGameFrame* frame = CGameFrame::Current()) frame->OnSeatNamesChanged(names);
}

}  // namespace shell
