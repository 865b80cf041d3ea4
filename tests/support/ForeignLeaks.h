#pragma once
// The client program started by a test checks its own leaks at exit. Three
// libraries under it lose a few blocks of their own once per process:
// fontconfig (its configuration, when text is first drawn), D-Bus (under
// SDL's video) and the X library (a window list SDL asks for and keeps while
// the web view's window lives inside the client's). Their blocks are not the
// program's concern, so the program started while this is set leaves them
// out of its report.

#include <cstdlib>
#include <fstream>
#include <string>

namespace testsupport {

// Writes the suppression file into the folder (ending in '/') and points the
// leak check of programs started from now on at it.
inline void SuppressForeignLeaks(const std::string& folder) {
  const std::string file = folder + "foreign-leaks.supp";
  std::ofstream(file) << "leak:libfontconfig.so\nleak:libdbus-1.so\nleak:XQueryTree\n";
  setenv("LSAN_OPTIONS", ("suppressions=" + file).c_str(), 1);
}

inline void EndForeignLeakSuppression() { unsetenv("LSAN_OPTIONS"); }

}  // namespace testsupport
