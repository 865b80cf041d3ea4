#pragma once
// The local game scripts/run.sh starts, for the tests of the whole client:
// the client's folder laid out as the build lays it out, the session script
// started in it as a process group of its own with its output (what the
// terminal shows) in the folder's "session.log", and the screen kept as PPM
// pictures in a shots folder. The game server's and the hall's logs are in
// the session folder of its state folder, the client's own folder.

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/ScratchFolder.h"
#include "tests/support/ForeignLeaks.h"
#include "tests/support/XvfbSession.h"

namespace testsupport {

// The logs of the session's game server and hall, in the client's folder.
inline constexpr const char* kGameServerLog = "session/game_server.log";
inline constexpr const char* kHallLog = "session/hall.log";

// The program ini of the laid-out client: the game and hall keys.
inline constexpr const char* kClientIni =
    "[NETKEYS]\r\nSlot2=0f1e2d3c4b5a69788796a5b4c3d2e1f0\r\n[HALL]\r\nKey=00112233445566778899aabbccddeeff\r\n";

// The client beside the build's skins, cursors and the hall folder's shared
// pictures, with kClientIni for its qomi.ini; with its web view
// program when asked (without it no page is shown).
inline void LayOutClientFolder(const ScratchFolder& folder, const std::string& program, bool webView = false) {
  namespace fs = std::filesystem;
  const fs::path built = fs::path(program).parent_path();
  fs::copy_file(program, folder.Path() + "qomi");
  if (webView) fs::create_symlink(built / "qomi-webview", folder.Path() + "qomi-webview");
  fs::create_directory_symlink(built / "skins", folder.Path() + "skins");
  fs::create_directory_symlink(built / "cursors", folder.Path() + "cursors");
  // The shared folder is the session's own (the session writes its
  // allow-list there); the built pictures are linked into it.
  fs::create_directories(folder.Path() + "hall/Share");
  for (const auto& entry : fs::directory_iterator(built / "hall" / "Share"))
    fs::create_directory_symlink(entry.path(), folder.Path() + "hall/Share/" + entry.path().filename().string());
  folder.Write("qomi.ini", kClientIni);
}

// Starts the session script for the folder's client and the server program,
// which gets the extra arguments; ended as a group (kill(-pid, ...)).
inline pid_t StartLocalSession(const ScratchFolder& folder, const std::string& script, const std::string& server,
                               const std::vector<std::string>& serverArgs = {}) {
  std::vector<std::string> argv{"setsid", "bash", "-c", "out=$1; shift; exec \"$@\" >\"$out\" 2>&1", "session",
                                folder.Path() + "session.log", script, folder.Path() + "qomi", server};
  argv.insert(argv.end(), serverArgs.begin(), serverArgs.end());
  return platform::test::XvfbSession::Start(argv);
}

// Waits until the named file of the folder holds the text; false when the
// limit passed first.
inline bool WaitForText(const ScratchFolder& folder, const std::string& name, const std::string& text,
                        std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (folder.Read(name).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// The usual start of a whole-program test of the local game: the client's
// folder laid out with its web view, the session started and the client's
// first frame drawn. The session's pid, or -1 when it did not start or drew
// nothing in time (then it is ended; the folder's session.log says why).
inline pid_t StartLocalSessionToFirstFrame(const ScratchFolder& folder, const std::string& program,
                                           const std::string& script, const std::string& server) {
  LayOutClientFolder(folder, program, true);
  SuppressForeignLeaks(folder.Path());
  const pid_t session = StartLocalSession(folder, script, server);
  if (session <= 0) return -1;
  if (WaitForText(folder, "GameRun.log", "first frame")) return session;
  kill(-session, SIGTERM);
  return -1;
}

// The live processes of a session (zombies have ended), as "pid command".
inline std::vector<std::string> LiveProcessesOf(pid_t session) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (command) state ppid pgrp session ...
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0, group = 0, sid = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld %ld %ld", &state, &parent, &group, &sid) != 4) continue;
    if (sid == session && state != 'Z') found.push_back(line.substr(0, close + 1));
  }
  return found;
}

// Waits until no process of the session lives; answers those still living
// when the limit passed.
inline std::vector<std::string> WaitForNoLiveProcesses(pid_t session, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!LiveProcessesOf(session).empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return LiveProcessesOf(session);
}

// The screen's pixels (RGB rows), also kept as <dir>/<name>.ppm; empty when
// it could not be taken.
inline std::vector<unsigned char> SaveScreen(const platform::test::XvfbSession& screen, const std::string& dir,
                                             const std::string& name) {
  std::filesystem::create_directories(dir);
  return screen.KeepScreenshot(dir + "/" + name);
}

}  // namespace testsupport
