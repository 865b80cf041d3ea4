#pragma once
// The few steps that put a request client on a local game server over
// loopback, as the loopback fixtures do before anything else.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "net/GameRequestClient.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "localgame/GameServer.h"

namespace testsupport {

// A settings file of the test's own in the temporary folder, named after
// `stem` and the process, with slot 2 of the key table; `key` is the local game
// server's key read back from it.
inline testing::AssertionResult WriteLoopbackSettings(const std::string& stem, std::filesystem::path& settings,
                                                      localgame::Key& key) {
  settings = std::filesystem::temp_directory_path() / (stem + "." + std::to_string(getpid()) + ".ini");
  std::ofstream(settings) << "[NETKEYS]\nSlot2=00112233445566778899aabbccddeeff\n";
  if (!localgame::GameServer::KeyFromSettings(settings.string(), 2, key)) {
    return testing::AssertionFailure() << "no key in " << settings;
  }
  return testing::AssertionSuccess();
}

// Starts the server (set up as the test needs) and connects the client to it
// directly, with the keys of the settings file the server's key came from;
// the client's notifications are posted to the calling thread, whose queue
// this makes.
inline testing::AssertionResult ConnectOnLoopback(net::CGameRequestClient& client, localgame::GameServer& server,
                                                  const std::string& settings) {
  platform::MSG msg;
  platform::PeekMessage(&msg, nullptr, 0, 0, platform::PM_NOREMOVE);
  if (!client.LoadKeyTable(settings)) return testing::AssertionFailure() << "no keys in " << settings;
  client.InitCodec();
  client.SetNotifyThread(platform::GetCurrentThreadId());
  if (!server.StartServing()) return testing::AssertionFailure() << "the local game server did not start";
  int proxyFailed = 0;
  if (client.ConnectServer("", "127.0.0.1", server.Port(), &proxyFailed) != 1) {
    return testing::AssertionFailure() << "no connection to port " << server.Port();
  }
  return testing::AssertionSuccess();
}

}  // namespace testsupport
