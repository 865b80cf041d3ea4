#pragma once
// Opening a replay from the command line: a client started with the path of
// a replay file as its one argument (a file manager's "open with") loads it
// into the replay panel at once instead of waiting for the hall.

#include <optional>
#include <string>

namespace net {

// The GBK path of the replay file named by the program's arguments: exactly
// one argument after the program name, naming an existing regular file
// whose extension is ".kvrep" in any case; nothing otherwise (the hall's
// launch text never is one).
std::optional<std::string> ReplayPathFromArguments(int argc, const char* const* argv);

}  // namespace net
