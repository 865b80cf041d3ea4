/*
 * Matches the argument count and the first argument against the few options that end the program,
 * does the work and returns the exit status. Anything else comes back as an empty optional, which
 * tells the caller to go on with the game. The alert is the one option that opens a box, on the
 * screen or through the headless path.
 */
#include "shell/app/ProgramOptions.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/MessageBox.h"
#include "platform/TextEncoding.h"
#include "platform/sdl/SdlMessageBox.h"
#include "shell/app/ProgramPaths.h"

namespace shell {
namespace {

constexpr const char* kUsage =
    "usage: qomi [--scale=<auto|percent>] [\"<hall command line>\" | <file>.kvrep]\n"
    "       qomi --folders | --alert <text> | --help | --version\n"
    "\n"
    "  \"<hall command line>\"  run as a game hall's child (its launch text, fields separated by '|')\n"
    "  <file>.kvrep           play a recorded game back\n"
    "  --scale=<auto|percent> the window's scale factor (auto: the desktop's), before the above\n"
    "  --folders              print the folders of the player's files (config, state, data)\n"
    "  --alert <text>         show the text in a message box and end when it is closed\n"
    "  --help                 print this help\n"
    "  --version              print the version\n"
    "\n"
    "Environment: QOMI_INI names the settings file instead of qomi.ini in the config folder;\n"
    "QOMI_HEADLESS=1 runs without a screen or sound. See qomi(6).\n";

// Looks at the first character only: "1" and "yes" switch it on, while unset, empty, "0" and "01"
// leave it off.
bool Headless() {
  const char* headless = std::getenv("QOMI_HEADLESS");
  return headless != nullptr && headless[0] != '\0' && headless[0] != '0';
}

// A quit signal ends the box's process at once: nothing is left to save.
void UnblockQuitSignals() {
  // pthread_sigmask changes the calling thread's mask alone, so Alert calls this on the thread
  // that shows the box, before it opens.
  sigset_t quit;
  sigemptyset(&quit);
  for (int number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&quit, number);
  pthread_sigmask(SIG_UNBLOCK, &quit, nullptr);
}

int Alert(std::string_view utf8) {
  UnblockQuitSignals();
  // Text that cannot be turned into GBK goes into the box unchanged rather than being dropped.
  const platform::MessageBoxRequest box{nullptr, platform::Utf8ToGbk(utf8).value_or(std::string(utf8)), APP_NAME,
                                        platform::MB_OK | platform::MB_ICONSTOP};
  if (Headless()) {
    platform::HeadlessMessageBox(box);
  } else {
    platform::SdlMessageBox(box);
  }
  return 0;
}

} // namespace

std::optional<int> RunProgramOption(int argc, char** argv, std::string_view version) {
  if (argc < 2) return std::nullopt;
  const std::string_view option = argv[1];
  // The count must match exactly: "--help" with a further argument, or "--alert" without its text,
  // falls through to the empty optional.
  if (argc == 2 && option == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && option == "--version") {
    // The length is passed along because a string_view need not end in a zero byte.
    std::printf("%s %.*s\n", APP_NAME, int(version.size()), version.data());
    return 0;
  }
  if (argc == 2 && option == "--folders") {
    std::fputs(DescribePlayerFolders().c_str(), stdout);
    return 0;
  }
  if (argc == 3 && option == "--alert") return Alert(argv[2]);
  return std::nullopt;
}

} // namespace shell
