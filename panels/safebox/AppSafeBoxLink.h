#pragma once
// The safe box's questions answered by the running application: its message
// boxes and wait texts, its files, the request client's safe-box requests and
// the input bar's keypad, found by name in the scene root.

#include "panels/safebox/SafeBoxApp.h"

namespace net {
class IGameApp;
}

namespace shell {
class CGameApp;
}

namespace panels {

class AppSafeBoxLink : public SafeBoxApp {
 public:
  // Both outlive the link.
  AppSafeBoxLink(shell::CGameApp& app, net::IGameApp& services) : app_(app), services_(services) {}

  void ShowMessageBox(const std::string& text, const EngineEvent* ok, const EngineEvent* cancel,
                      uint32_t style) override;
  void SetStatusText(const std::string& text, bool shown) override;
  std::string GetWindowTitle() const override;
  // Both paths as the file system takes them.
  std::string GetIniPath() const override;
  std::string GetUserDataPath() const override;
  int32_t GetCarriedSilver() const override;
  bool IsSafeBoxRoom() const override;
  std::string GetPayUrl() const override;
  void OpenUrlInHall(const std::string& url, int flag) override;
  int RequestSafeBoxQuery(std::string& text, uint32_t record[8]) override;
  int RequestSafeBoxSave(std::string& text, int32_t* amount, uint32_t* replyCode) override;
  int RequestSafeBoxPasswordQuery(std::string& text, uint32_t record[6], uint32_t* replyCode) override;
  int RequestSafeBoxTake(std::string& text, int32_t amount, int32_t passwordAnswer) override;
  void ShowKeyPad(int32_t factor, int32_t receiver) override;
  int32_t TakeKeyPadAnswer() override;

 private:
  shell::CGameApp& app_;
  net::IGameApp& services_;
};

}  // namespace panels
