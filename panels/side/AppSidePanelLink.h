/*
 * Joins the panel's abstract SidePanelApp to the live program, so that panel code depends on
 * neither the application class nor the network services. One link object serves the whole panel,
 * including the safe box, whose own link is built on the same two objects. The link has to exist
 * before InstallSidePanel is called with it.
 */
#pragma once
// The side panel's questions answered by the running application, and the
// factory of the scene root's side panel installed at program start.

#include "panels/safebox/AppSafeBoxLink.h"
#include "panels/side/SidePanelApp.h"

namespace net {
// The name is enough here because the link only keeps a reference; AppSafeBoxLink is held by value
// and needs its full header.
class IGameApp;
}

namespace shell {
class CGameApp;
}

namespace panels {

// Holds no game state itself, only two references and the safe box link. The references cannot be
// pointed elsewhere, so a link stays with one application for life.
class AppSidePanelLink : public SidePanelApp {
 public:
  // Both outlive the link.
  AppSidePanelLink(shell::CGameApp& app, net::IGameApp& services)
      : app_(app), services_(services), safeBox_(app, services) {}

  bool IsMatchMode() const override;
  int GetChairCount() const override;
  bool IsRoomOption8() const override;
  bool IsLookerOn() const override;
  bool IsSafeBoxRoom() const override;
  bool IsSilverRoom() const override;
  bool IsOffline() const override;
  std::string GetWelcomeName() const override;
  std::string GetLocationText() const override;
  int32_t GetTableNo() const override;
  int32_t GetMyUserId() const override;
  int32_t GetGameId() const override;
  std::string GetAppName() const override;
  int32_t GetBaseSilver() const override;
  // Points into this link: not null, valid as long as the link lives, and not for the caller to
  // delete.
  SafeBoxApp* GetSafeBoxApp() override { return &safeBox_; }
  std::string GetUserName(int32_t userId) const override;
  std::string GetUserDisplayName(int32_t userId) const override;
  bool IsMemberUser(int32_t userId) const override;
  bool IsPrivilegedUser(int32_t userId) const override;
  void ResetRoundHistory() override;
  void AddChatLine(const std::string& line) override;
  void SendChatRequest(const std::string& text) override;
  const shell::PlayerRecord* GetSeatRecord(int chair) const override;
  const shell::PlayerRecord* GetLookerOnRecord(int index) const override;
  int GetUserChair(int32_t userId) const override;
  int GetMyChair() const override;
  bool IsOnlyLookerOn(int32_t userId) const override;
  bool IsGameRunning() const override;
  uint32_t GetPlayerViewHeaderColor() const override;
  uint32_t GetPlayerViewTextColor() const override;
  // A reference to the application's own list, so nothing is copied when the panel reads it.
  const shell::UserListBlock& GetMatchList() const override;
  int32_t GetMatchClockWord() const override;
  bool IsMatchStarted() const override;
  std::string GetMatchText() const override;
  const shell::MatchRecord* FindMatchRecord(int32_t userId) const override;
  void RequestUserQuery(int32_t userId) override;
  void CallPlayer(int32_t userId) override;
  bool RequestWatchPermission(int32_t userId, bool allow) override;
  void ShowUserDetail(int32_t userId) override;
  void OpenUrlInHall(const std::string& url, int flag) override;
  void OpenUrl(const std::string& url, bool withSign) override;
  bool OpenLocalPath(const std::string& path) override;
  void StartNoticeDownload() override;
  std::string GetServiceBase() const override;
  std::string GetTempDir() const override;
  std::string GetAdvertWindowUrl() const override;
  std::string GetShopHost() const override;

 private:
  shell::CGameApp& app_;
  net::IGameApp& services_;
  // Built from the constructor's arguments and not from the two members above, so it does not
  // depend on their order.
  AppSafeBoxLink safeBox_;
};

// Makes the scene root build this game's side panel over the link; run once
// at program start. The link outlives every scene root.
void InstallSidePanel(SidePanelApp& app);

}  // namespace panels
