/*
 * Checks an address or path, then hands it to the configured program as a single argument. Both
 * open functions end in StartOpener, which uses the replacement starter if one is set and
 * otherwise spawns the program. The mutex guards the two settings, which may change between calls.
 */
#include "platform/BrowserLauncher.h"

#include <spawn.h>
#include <sys/wait.h>

#include <mutex>
#include <thread>

extern char** environ;

namespace platform {
namespace {

std::mutex gMutex;
std::string gProgram = "xdg-open";
BrowserStarter gStarter;

bool SpawnBrowser(const std::string& program, const std::string& address) {
  // The argv array takes non-const pointers, hence the writable copies.
  std::string programArg = program, addressArg = address;
  char* argv[] = {programArg.data(), addressArg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
  // Reap the opener when it ends so it leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

// Folds the case of s only, so the prefix must be given in lower case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool StartOpener(std::string_view argument) {
  std::string program;
  BrowserStarter starter;
  {
    // Copied under the lock and called after it is released, so a starter may itself change the
    // settings without a deadlock.
    std::lock_guard<std::mutex> lock(gMutex);
    program = gProgram;
    starter = gStarter;
  }
  const std::string text(argument);
  return starter ? starter(program, text) : SpawnBrowser(program, text);
}

}  // namespace

bool IsWebAddress(std::string_view address) {
  for (char c : address) {
    // The cast keeps bytes from 0x80 up, as in UTF-8 text, from counting as negative and being
    // refused.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return (StartsWithNoCase(address, "http://") && address.size() > 7) ||
         (StartsWithNoCase(address, "https://") && address.size() > 8);
}

bool OpenWebAddress(std::string_view address) {
  if (!IsWebAddress(address)) return false;
  return StartOpener(address);
}

bool OpenLocalPath(std::string_view path) {
  if (path.empty() || path[0] != '/') return false;
  for (char c : path) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return StartOpener(path);
}

void SetBrowserProgram(std::string program) {
  std::lock_guard<std::mutex> lock(gMutex);
  gProgram = std::move(program);
}

void SetBrowserStarter(BrowserStarter starter) {
  std::lock_guard<std::mutex> lock(gMutex);
  gStarter = std::move(starter);
}

}  // namespace platform
