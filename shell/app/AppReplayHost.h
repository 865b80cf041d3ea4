#pragma once
// The replay panel's view of the application: its modes, the match state a
// match replay records and restores, the hall folder replay files go under,
// the scene root's message box and the server finished match replays are
// uploaded to.

#include <string>
#include <utility>

#include "net/ReplayHost.h"

namespace platform {
class IniFile;
}

namespace shell {

class CGameApp;

// [REPLAY] UploadServer and UploadPort of the program ini; no server (the
// default) uploads nothing. The upload logs in without a user name.
net::ReplayUploadSettings ReadReplayUploadSettings(const platform::IniFile& ini);

class AppReplayHost : public net::IReplayHost {
 public:
  // `services` is the application as the notification sink sees it, through
  // which the panel plays records back.
  AppReplayHost(CGameApp& app, net::IGameApp& services, net::ReplayUploadSettings upload = {})
      : app_(app), services_(services), upload_(std::move(upload)) {}

  net::IGameApp* GetGameApp() override { return &services_; }
  std::string GetAppName() const override;
  bool IsMatchMode() const override;
  void SetReplayMode(bool on) override;
  std::string GetHallDir() const override;

  uint32_t GetRoomType() const override;
  bool IsSilverRoom() const override;
  std::string GetMatchText() const override;
  std::span<uint8_t> GetMatchTableBlock() override;
  uint8_t* GetMatchRecord(int seat) override;

  void SetMyUser(uint32_t userId, int32_t chair) override;
  void SetRoomTable(const net::ReplayRoomTable& table) override;
  void CopyMatchTableInfo() override;
  void SetSeatFromMatchRecord(int seat, uint32_t tableNo) override;
  void ForwardReplayEvent() override;

  // Nothing while there is no scene root.
  void ShowMessageBox(const std::string& text, int seconds) override;
  net::ReplayUploadSettings GetReplayUploadSettings() const override { return upload_; }

 private:
  CGameApp& app_;
  net::IGameApp& services_;
  net::ReplayUploadSettings upload_;
};

}  // namespace shell
