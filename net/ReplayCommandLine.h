#pragma once
// Opening a replay from the command line: a client started with the path of
// a replay file as its argument (a file manager's "open with") loads it
// into the replay panel at once instead of waiting for the hall.

#include <optional>
#include <string>
#include <string_view>

namespace net {

// The GBK path of the replay file named by the program's arguments joined by
// blanks (so a path with blanks given unquoted is whole again): the text
// when it ends in ".kvrep" in any case, nothing otherwise (the hall's launch
// text never does). Whether the file is there and whole is for the replay
// panel to find out and say.
std::optional<std::string> ReplayPathFromCommandLine(std::string_view text);

}  // namespace net
