// The client program: started by the game hall with its launch text as the
// one argument.

#include <unistd.h>

#include <cstdlib>

#include "net/MahjongNotifySink.h"
#include "net/MahjongRequestClient.h"
#include "platform/IniFile.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "platform/WindowApi.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlMessageBox.h"
#include "rules/DuoTable.h"
#include "shell/CommandLine.h"
#include "shell/DuoApp.h"
#include "shell/GameAppServices.h"
#include "shell/HallLink.h"
#include "shell/ProgramPaths.h"
#include "shell/QuitSignalWatcher.h"
#include "shell/RequestClientLink.h"

namespace {

// Built before the application and destroyed after it, as the game's rules
// model must be (one for the process).
rules::CDuoTable rulesModel{rules::DuoTableParams{}};
shell::CDuoApp theApp;

constexpr const char* MAIN_WINDOW_CLASS = "QomiMainWindow";

// QOMI_HEADLESS=1 runs without a screen or sound (tests of the whole program).
bool WantsScreen() {
  const char* headless = std::getenv("QOMI_HEADLESS");
  return headless == nullptr || headless[0] == '\0' || headless[0] == '0';
}

platform::LRESULT MainWindowProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) {
  if (message == platform::WM_DESTROY) platform::PostQuitMessage(0);
  if (message == platform::WM_COPYDATA && lParam != 0 && theApp.GetHallLink() != nullptr)
    theApp.GetHallLink()->OnCopyData(*reinterpret_cast<const platform::COPYDATASTRUCT*>(lParam));
  return platform::DefWindowProc(window, message, wParam, lParam);
}

// The main window: closing it ends the message loop.
uintptr_t CreateMainWindow(shell::CGameApp& app) {
  platform::WNDCLASS windowClass;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.lpszClassName = MAIN_WINDOW_CLASS;
  platform::RegisterClass(windowClass);
  const platform::HWND window = platform::CreateWindowEx(
      0, MAIN_WINDOW_CLASS, app.GetWindowTitle().c_str(), platform::WS_OVERLAPPEDWINDOW | platform::WS_VISIBLE,
      platform::CW_USEDEFAULT, platform::CW_USEDEFAULT, platform::CW_USEDEFAULT, platform::CW_USEDEFAULT, nullptr,
      nullptr);
  return reinterpret_cast<uintptr_t>(window);
}

}  // namespace

int main(int argc, char** argv) {
  // The UI thread's queue exists before the signal thread may post to it.
  platform::MSG msg;
  platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_NOREMOVE);
  const platform::DWORD uiThread = platform::GetCurrentThreadId();
  shell::QuitSignalWatcher quitSignals([uiThread] { platform::PostThreadMessage(uiThread, platform::WM_QUIT, 0, 0); });

  if (WantsScreen()) {
    platform::SdlDisplay::Install();
    platform::InstallSdlMessageBox();
    theApp.SetRealOutput(true);
  }
  net::CMahjongRequestClient requestClient;
  net::CMahjongNotifySink notifySink;
  shell::GameAppServices services(theApp, &requestClient, &notifySink);
  requestClient.SetApp(&services);
  // A request waited for on the UI thread keeps the wait dialog painting.
  requestClient.SetWaitHook([] { theApp.PaintWaitDialog(); });
  notifySink.SetApp(&services);
  shell::RequestClientLink serverLink(requestClient);
  theApp.SetServerLink(&serverLink);
  // The hall is the process that started us.
  shell::CHallLink hallLink(theApp, net::ReadHallKey(shell::ProgramIni()), getppid());
  theApp.SetHallLink(&hallLink);
  theApp.SetMainFrameFactory(CreateMainWindow);
  theApp.SetCommandLineText(shell::CommandLineFromArguments(argc, argv));
  return theApp.Run();
}
