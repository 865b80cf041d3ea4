#pragma once
// Opens web addresses that come from outside (chat, notices, server texts).
// Only http and https addresses go out, to the browser program as one
// argument of a spawned process: no shell ever sees the address.

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Starts `program` with `address` as its one argument; true when it started.
using BrowserStarter = std::function<bool(const std::string& program, const std::string& address)>;

// Whether the address starts with "http://" or "https://" (any case) and
// holds no control characters.
bool IsWebAddress(std::string_view address);
// Refuses (false) anything that is not a web address; the caller logs it.
bool OpenWebAddress(std::string_view address);
// Opens a local file or folder (an absolute path without control
// characters) with the same program, the path as its one argument.
bool OpenLocalPath(std::string_view path);
// The program that opens addresses; "xdg-open" unless configured.
void SetBrowserProgram(std::string program);
// Replaces the starter (tests record instead of spawning); null restores the real one.
void SetBrowserStarter(BrowserStarter starter);

}  // namespace platform
