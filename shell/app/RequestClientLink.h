#pragma once
// The start-up's way to the game server through the request client: the
// client's integer answers and out-parameters turned into the link's bools
// and references, and the channel's keys read from the program ini.

#include "shell/app/ServerLink.h"

namespace net {
class CGameRequestClient;
}

namespace shell {

class RequestClientLink : public ServerLink {
 public:
  explicit RequestClientLink(net::CGameRequestClient& client) : client_(client) {}

  void LoadProxySettings(const std::string& hallIniPath) override;
  // The cipher keys are configuration shared with the server: they are read
  // before the codec picks its slot.
  void InitCodec() override;
  void SetNotifyThread(uint32_t threadId) override;
  bool ConnectServer(const std::string& name, const std::string& host, int port, bool& proxyFailed) override;
  std::string GetProxyHost() const override;
  bool RequestCheckVersion(std::string& text, int32_t& newerMajor, int32_t& newerMinor) override;
  bool RequestEnterGame(std::string& text) override;
  bool RequestEnterMatch(std::string& text) override;
  bool RequestQuitTable(int32_t userId, int32_t chair) override;
  void Disconnect() override;

 private:
  net::CGameRequestClient& client_;
};

}  // namespace shell
