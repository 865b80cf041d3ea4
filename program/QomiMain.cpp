// The client program: started by the game hall with its launch text as the
// one argument, or with a replay file as the one argument to watch it, or
// with one of the options of ProgramOptions.h. A first argument
// "--scale=<auto or percent>" sets the window's scale factor.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "activities/CDuoActivities.h"
#include "engine/core/EngineLog.h"
#include "panels/side/AppSidePanelLink.h"
#include "panels/dialogs/PanelDialogs.h"
#include "panels/boards/TablePanels.h"
#include "platform/DisplayBackend.h"
#include "platform/HallTransport.h"
#include "platform/HeapHugePages.h"
#include "platform/IniFile.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "platform/WindowApi.h"
#include "platform/WindowScale.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlMessageBox.h"
#include "platform/sdl/XConnectionLoss.h"
#include "net/ReplayCommandLine.h"
#include "rules/DuoTable.h"
#include "shell/app/CommandLine.h"
#include "shell/app/AppLinks.h"
#include "shell/app/AppReplayHost.h"
#include "shell/app/DuoApp.h"
#include "shell/app/GameSettings.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/app/GameAppServices.h"
#include "shell/app/HeadlessBoxLog.h"
#include "shell/hall/HallLink.h"
#include "shell/frame/MainFrame.h"
#include "shell/frame/PlatformFrameWindow.h"
#include "shell/app/ProgramOptions.h"
#include "shell/app/ProgramPaths.h"
#include "shell/app/QuitSignalWatcher.h"
#include "shell/app/RequestClientLink.h"
#include "table/data/CDuoGameData.h"
#include "table/data/CDuoNotifySink.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"

// QOMI_VERSION, written by the build.
#include "QomiVersion.h"

namespace {

// Before any other initialisation of the program: a quit signal that comes
// while it loads or starts waits for the watcher, which ends it in order.
[[gnu::constructor(101)]] void BlockQuitSignalsFirst() { shell::BlockQuitSignals(); }

// Built before the application and destroyed after it, as the game's rules
// model must be (one for the process).
rules::CDuoTable rulesModel{rules::DuoTableParams{}};
shell::CDuoApp theApp;

// QOMI_HEADLESS=1 runs without a screen or sound (tests of the whole program).
bool WantsScreen() {
  const char* headless = std::getenv("QOMI_HEADLESS");
  return headless == nullptr || headless[0] == '\0' || headless[0] == '0';
}

// The window scale rule over the command line's factor, the setting and the
// desktop's, for the least size the table is laid out for; chosen once,
// before the first window.
void ChooseScale(platform::SdlDisplay& display, int commandLinePercent) {
  platform::ScaleInputs inputs = display.DesktopScaleInputs();
  inputs.commandLinePercent = commandLinePercent;
  inputs.settingPercent = shell::ReadWindowScaleSetting(shell::ProgramIni());
  inputs.leastLogical = {shell::CGameFrame::NORMAL_WIDTH_SMALL, shell::CGameFrame::NORMAL_HEIGHT};
  const platform::WindowScale scale = platform::ChooseWindowScale(inputs);
  display.SetScalePercent(scale.percent);
  static const char* const SOURCES[] = {"command line", "setting", "GDK_SCALE", "Xft.dpi", "Wayland output", "default"};
  WriteRunLog("window scale %d %% (%s%s)", scale.percent, SOURCES[static_cast<int>(scale.source)],
              scale.capped ? ", lowered to fit the screen" : "");
}

}  // namespace

int main(int argc, char** argv) {
  // The player's files go to the folders of the program's layout; nothing is
  // logged before.
  shell::UsePlayerFolders();
  if (const std::optional<int> status = shell::RunProgramOption(argc, argv, QOMI_VERSION)) return *status;
  int scaleOption = 0;
  const bool scaleOptionRead = shell::TakeScaleOption(argc, argv, scaleOption);
  theApp.SetScaleOption(scaleOption);
  platform::AdviseHugePagesForHeap();
  // This run's log, whatever stops the start-up.
  BeginRunLog();
  // The UI thread's queue exists before the signal thread may post to it.
  platform::MSG msg;
  platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_NOREMOVE);
  const platform::DWORD uiThread = platform::GetCurrentThreadId();
  // The screen opens on the UI thread while it is still the only thread (see
  // OpenDisplay), rather than with the wait dialog's window.
  if (WantsScreen()) {
    platform::SdlDisplay& display = platform::SdlDisplay::Install();
    platform::InstallSdlMessageBox();
    // Set before the display opens: its connection may break at any time.
    platform::SetDisplayLostAction([] { theApp.OnDisplayLost(); });
    platform::OpenDisplay();
    if (display.Started()) {
      ChooseScale(display, scaleOption);
      theApp.SetRealOutput(true);
    } else {
      theApp.SetStartFailure("no display (" + display.StartError() +
                             "); name a running one in DISPLAY or WAYLAND_DISPLAY, or set QOMI_HEADLESS=1 to run "
                             "without a screen");
    }
  } else {
    shell::InstallHeadlessBoxLog();
  }
  if (!scaleOptionRead) theApp.SetStartFailure("--scale takes auto or a percent from 100 to 400");
  // The game level of the request client.
  table::CDuoRequestClient requestClient;
  // The exit starts on the UI thread; whatever it may be waiting for (the
  // server's reply, the hall's answer, the player's answer to a box) stops
  // being waited for now.
  shell::QuitSignalWatcher quitSignals([uiThread, &requestClient] {
    theApp.AskToQuit();
    requestClient.GiveUpWaiting();
    platform::GiveUpHallWaits();
    platform::EndSdlMessageBoxes();
    platform::PostThreadMessage(uiThread, platform::WM_QUIT, 0, 0);
  });

  // The scene root's skinned boxes come from the side panels' library.
  panels::InstallPanelDialogs();
  // So are the table's sliders and settings board.
  panels::InstallTablePanels(theApp);
  // The game level of the sink, then the store it and the client write.
  table::CDuoNotifySink notifySink(theApp);
  table::CDuoGameData gameData(theApp);
  shell::GameAppServices services(theApp, &requestClient, &notifySink, &gameData);
  requestClient.SetApp(&services);
  // A request waited for on the UI thread keeps the wait dialog painting.
  requestClient.SetWaitHook([] { theApp.PaintWaitDialog(); });
  notifySink.SetApp(&services);
  // "MainGame" is the game's table view, linked to what it reaches outside
  // itself; its replay panel reaches the application through the replay host.
  shell::AppReplayHost replayHost(theApp, services, shell::ReadReplayUploadSettings(shell::ProgramIni()));
  // Each two-player view makes its activities through the activities' library.
  activities::InstallDuoActivities();
  // The frame's page buttons and the table's shop open pages through the application.
  shell::AppPageOpener pages(theApp);
  shell::InstallTableViewFactory([&services, &requestClient, &gameData, &replayHost, &pages] {
    return new table::CDuoTableView(
        table::DuoTableLinks{&theApp, &services, &requestClient, &gameData, &replayHost, &pages});
  });
  // The scene root's side panel answers its questions through the application.
  panels::AppSidePanelLink sidePanelLink(theApp, services);
  panels::InstallSidePanel(sidePanelLink);
  shell::RequestClientLink serverLink(requestClient);
  theApp.SetServerLink(&serverLink);
  // The hall is the process that started us.
  shell::CHallLink hallLink(theApp, net::ReadHallKey(shell::ProgramIni()), getppid());
  theApp.SetHallLink(&hallLink);
  theApp.SetHallPeer(&hallLink);
  // Links of pages and boxes, and the frame's page buttons, go through the application.
  shell::AppLinks links(theApp);
  // The main window lives until the program ends; the message loop ends with it.
  std::unique_ptr<shell::CMainFrame> mainFrame;
  shell::PlatformFrameWindow frameWindow;
  theApp.SetMainFrameFactory([&](shell::CGameApp& app) -> uintptr_t {
    mainFrame = std::make_unique<shell::CMainFrame>(app, services);
    hallLink.SetEvents(mainFrame.get());
    // The scene root; the engine owns it once the window starts it.
    auto* sceneRoot = new shell::CDuoGameFrame(shell::GameFrameLinks{&app, &requestClient, &frameWindow, &pages});
    mainFrame->SetGameFrame(sceneRoot);
    app.SetPromptTarget(sceneRoot);
    if (!mainFrame->CreateAndShow(app.GetWindowTitle(), sceneRoot)) {
      // No window, so the engine never took the scene root.
      mainFrame->SetGameFrame(nullptr);
      delete sceneRoot;
      return 0;
    }
    frameWindow.SetWindow(mainFrame->GetSafeHwnd());
    return reinterpret_cast<uintptr_t>(mainFrame->GetSafeHwnd());
  });
  const std::string arguments = shell::CommandLineFromArguments(argc, argv);
  if (std::optional<std::string> replay = net::ReplayPathFromCommandLine(arguments)) {
    theApp.OpenReplayAtStart(*replay);
  } else {
    theApp.SetCommandLineText(arguments);
  }
  return theApp.Run();
}
