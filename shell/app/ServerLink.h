#pragma once
// What the application's start-up and table entry need of the game server's
// request client. The request client implements it; tests stand in for it.

#include <cstdint>
#include <string>

namespace shell {

class ServerLink {
 public:
  virtual ~ServerLink() = default;
  // The proxy settings of the hall's ini.
  virtual void LoadProxySettings(const std::string& hallIniPath) = 0;
  virtual void InitCodec() = 0;
  // The thread that receives the socket's notifications.
  virtual void SetNotifyThread(uint32_t threadId) = 0;
  // Connects and greets; proxyFailed is set when the proxy could not be reached.
  virtual bool ConnectServer(const std::string& name, const std::string& host, int port, bool& proxyFailed) = 0;
  virtual std::string GetProxyHost() const = 0;
  // False with the text to show when the version does not match; the newer
  // version numbers of the server are stored where they are higher.
  virtual bool RequestCheckVersion(std::string& text, int32_t& newerMajor, int32_t& newerMinor) = 0;
  virtual bool RequestEnterGame(std::string& text) = 0;
  virtual bool RequestEnterMatch(std::string& text) = 0;
  virtual bool RequestQuitTable(int32_t userId, int32_t chair) = 0;
  virtual void Disconnect() = 0;
};

// What the application tells the hall (the hall link implements it).
class HallNotifier {
 public:
  virtual ~HallNotifier() = default;
  // The state record; window 0 before the game window exists.
  virtual void ReportStateToHall(uintptr_t gameWindow) = 0;
  // The relay thread relays to this window from now on, and the hall learns it.
  virtual void AnnounceGameWindow(uintptr_t gameWindow) = 0;
  // A value the game server asks to pass on to the hall, from the game window.
  virtual void RelayToHall(uintptr_t gameWindow, uint32_t value) = 0;
  // Asks the hall for a player's detail record; it answers later, if at all.
  virtual void RequestPlayerDetail(int32_t /*userId*/) {}
};

}  // namespace shell
