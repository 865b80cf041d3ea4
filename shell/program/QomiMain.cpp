// The client program: started by the game hall with its launch text as the
// one argument.

#include <cstdlib>

#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlMessageBox.h"
#include "rules/DuoTable.h"
#include "shell/CommandLine.h"
#include "shell/DuoApp.h"

namespace {

// Built before the application and destroyed after it, as the game's rules
// model must be (one for the process).
rules::CDuoTable rulesModel{rules::DuoTableParams{}};
shell::CDuoApp theApp;

// QOMI_HEADLESS=1 runs without a screen or sound (tests of the whole program).
bool WantsScreen() {
  const char* headless = std::getenv("QOMI_HEADLESS");
  return headless == nullptr || headless[0] == '\0' || headless[0] == '0';
}

}  // namespace

int main(int argc, char** argv) {
  if (WantsScreen()) {
    platform::SdlDisplay::Install();
    platform::InstallSdlMessageBox();
    theApp.SetRealOutput(true);
  }
  theApp.SetCommandLineText(shell::CommandLineFromArguments(argc, argv));
  return theApp.Run();
}
