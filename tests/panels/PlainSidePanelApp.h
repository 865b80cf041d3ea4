#pragma once
// The side panel's questions answered as for an offline seat in a silver room
// of the two-chair game with nobody else about: no players, no lists, no
// links, and every request taken and dropped. A run overrides what it needs.

#include <cstdint>
#include <string>

#include "panels/side/SidePanelApp.h"

namespace panels_test {

class PlainSidePanelApp : public panels::SidePanelApp {
 public:
  bool IsMatchMode() const override { return false; }
  int GetChairCount() const override { return 2; }
  bool IsRoomOption8() const override { return false; }
  bool IsLookerOn() const override { return false; }
  bool IsSafeBoxRoom() const override { return false; }
  bool IsSilverRoom() const override { return true; }
  bool IsOffline() const override { return true; }
  std::string GetWelcomeName() const override { return ""; }
  std::string GetLocationText() const override { return ""; }
  int32_t GetTableNo() const override { return 0; }
  int32_t GetMyUserId() const override { return 1; }
  int32_t GetGameId() const override { return 1; }
  std::string GetAppName() const override { return "qomi"; }
  int32_t GetBaseSilver() const override { return 0; }
  panels::SafeBoxApp* GetSafeBoxApp() override { return nullptr; }
  std::string GetUserName(int32_t) const override { return ""; }
  std::string GetUserDisplayName(int32_t) const override { return ""; }
  bool IsMemberUser(int32_t) const override { return false; }
  bool IsPrivilegedUser(int32_t) const override { return false; }
  void ResetRoundHistory() override {}
  void AddChatLine(const std::string&) override {}
  void SendChatRequest(const std::string&) override {}
  void RequestUserQuery(int32_t) override {}
  const shell::PlayerRecord* GetSeatRecord(int) const override { return nullptr; }
  const shell::PlayerRecord* GetLookerOnRecord(int) const override { return nullptr; }
  int GetUserChair(int32_t) const override { return -1; }
  int GetMyChair() const override { return 0; }
  bool IsOnlyLookerOn(int32_t) const override { return false; }
  bool IsGameRunning() const override { return false; }
  uint32_t GetPlayerViewHeaderColor() const override { return 0; }
  uint32_t GetPlayerViewTextColor() const override { return 0; }
  const shell::UserListBlock& GetMatchList() const override { return emptyMatch_; }
  int32_t GetMatchClockWord() const override { return 0; }
  bool IsMatchStarted() const override { return false; }
  std::string GetMatchText() const override { return ""; }
  const shell::MatchRecord* FindMatchRecord(int32_t) const override { return nullptr; }
  void CallPlayer(int32_t) override {}
  bool RequestWatchPermission(int32_t, bool) override { return false; }
  void ShowUserDetail(int32_t) override {}
  void OpenUrlInHall(const std::string&, int) override {}
  void OpenUrl(const std::string&, bool) override {}
  bool OpenLocalPath(const std::string&) override { return false; }
  void StartNoticeDownload() override {}
  std::string GetServiceBase() const override { return ""; }
  std::string GetTempDir() const override { return ""; }
  std::string GetAdvertWindowUrl() const override { return ""; }
  std::string GetShopHost() const override { return ""; }

 private:
  const shell::UserListBlock emptyMatch_{};
};

}  // namespace panels_test
