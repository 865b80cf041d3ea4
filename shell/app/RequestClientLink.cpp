/*
 * Passes the ServerLink calls on to the request client and adapts the types on the way. It keeps
 * nothing but a reference, so the client must outlive the link.
 */
#include "shell/app/RequestClientLink.h"

#include "net/GameRequestClient.h"
#include "shell/app/ProgramPaths.h"

namespace shell {

void RequestClientLink::LoadProxySettings(const std::string& hallIniPath) { client_.LoadProxySettings(hallIniPath); }

void RequestClientLink::InitCodec() {
  // The keys come from the program ini, unlike the proxy settings, whose path the caller passes
  // in.
  client_.LoadKeyTable(GetIniPath());
  client_.InitCodec();
}

void RequestClientLink::SetNotifyThread(uint32_t threadId) { client_.SetNotifyThread(threadId); }

bool RequestClientLink::ConnectServer(const std::string& name, const std::string& host, int port,
                                      bool& proxyFailed) {
  int failed = 0;
  const bool connected = client_.ConnectServer(name, host, port, &failed) != 0;
  // Sets the flag but does not clear it, so a caller has to start it at false.
  if (failed != 0) proxyFailed = true;
  return connected;
}

std::string RequestClientLink::GetProxyHost() const { return client_.GetProxyHost(); }

bool RequestClientLink::RequestCheckVersion(std::string& text, int32_t& newerMajor, int32_t& newerMinor) {
  // The copies start from the caller's numbers, so a value the client leaves alone comes back
  // unchanged.
  int major = newerMajor;
  int minor = newerMinor;
  const bool ok = client_.RequestCheckVersion(text, &major, &minor) != 0;
  // Stored whatever the answer, since a failed check is the case in which newer numbers matter.
  newerMajor = major;
  newerMinor = minor;
  return ok;
}

bool RequestClientLink::RequestEnterGame(std::string& text) { return client_.RequestEnterGame(text) != 0; }

bool RequestClientLink::RequestEnterMatch(std::string& text) { return client_.RequestEnterMatch(text) != 0; }

bool RequestClientLink::RequestQuitTable(int32_t userId, int32_t chair) {
  return client_.RequestQuitTable(uint32_t(userId), chair) != 0;
}

void RequestClientLink::Disconnect() { client_.Disconnect(); }

}  // namespace shell
