// The hall's launch text of any bytes: parsed into the command-line block and
// the room words, then the relaunch text built from them must parse again to
// the same numbers, whatever the text fields held.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/app/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  shell::CmdLineBlock first{};
  shell::RoomBlock firstRoom{};
  if (!shell::ParseCommandLineText(text, first, firstRoom)) return 0;
  shell::CmdLineBlock again{};
  shell::RoomBlock againRoom{};
  if (!shell::ParseCommandLineText(shell::BuildRelaunchCommandLine(first, firstRoom), again, againRoom)) std::abort();
  if (again.gameId != first.gameId || again.userId != first.userId || again.tableNo != first.tableNo ||
      again.chair != first.chair || again.roomId != first.roomId || againRoom.roomType != firstRoom.roomType ||
      againRoom.optionB != firstRoom.optionB) {
    std::abort();
  }
  return 0;
}
