/*
 * Lets panel code run in a test without a real application behind it. An answer backed by a public
 * field is read from it at each call, so a test can change the room between two steps and the
 * panel sees it the next time it asks. The other answers are constants, mostly the neutral false,
 * null, -1 or empty text. Requests leave no trace here, so a test that wants to see them must
 * override the method. The fields are not checked against each other, and a test has to set those
 * that belong together.
 */
#pragma once
// The side panel's questions answered from plain fields, as for an offline
// seat in a silver room of the two-chair game with nobody else about: no
// players, no lists, no links, and every request taken and dropped. A run
// sets the fields it needs and overrides the answers it works out.

#include <cstdint>
#include <string>

#include "panels/side/SidePanelApp.h"

namespace panels_test {

class PlainSidePanelApp : public panels::SidePanelApp {
 public:
  bool IsMatchMode() const override { return matchMode; }
  int GetChairCount() const override { return 2; }
  bool IsRoomOption8() const override { return roomOption8; }
  bool IsLookerOn() const override { return lookerOn; }
  bool IsSafeBoxRoom() const override { return safeBoxRoom; }
  bool IsSilverRoom() const override { return silverRoom; }
  bool IsOffline() const override { return offline; }
  std::string GetWelcomeName() const override { return welcomeName; }
  std::string GetLocationText() const override { return locationText; }
  int32_t GetTableNo() const override { return tableNo; }
  int32_t GetMyUserId() const override { return me; }
  int32_t GetGameId() const override { return gameId; }
  std::string GetAppName() const override { return "qomi"; }
  int32_t GetBaseSilver() const override { return baseSilver; }
  // Independent of IsSafeBoxRoom: setting safeBoxRoom alone leaves this null, so
  // SafeBoxRoomFixture sets both.
  panels::SafeBoxApp* GetSafeBoxApp() override { return safeBox; }
  std::string GetUserName(int32_t) const override { return ""; }
  std::string GetUserDisplayName(int32_t) const override { return ""; }
  bool IsMemberUser(int32_t) const override { return false; }
  bool IsPrivilegedUser(int32_t) const override { return false; }
  void ResetRoundHistory() override {}
  void AddChatLine(const std::string&) override {}
  void SendChatRequest(const std::string&) override {}
  void RequestUserQuery(int32_t) override {}
  // Null for every chair, the player's own included, although GetMyChair names one.
  const shell::PlayerRecord* GetSeatRecord(int) const override { return nullptr; }
  const shell::PlayerRecord* GetLookerOnRecord(int) const override { return nullptr; }
  // No user is seated, not even the one GetMyUserId returns: with the defaults this gives -1 for
  // user 1 while GetMyChair gives 0.
  int GetUserChair(int32_t) const override { return -1; }
  int GetMyChair() const override { return myChair; }
  bool IsOnlyLookerOn(int32_t) const override { return false; }
  bool IsGameRunning() const override { return gameRunning; }
  uint32_t GetPlayerViewHeaderColor() const override { return headerColour; }
  uint32_t GetPlayerViewTextColor() const override { return textColour; }
  // Refers to the field itself, so a later change to matchList shows through a reference the
  // caller has kept.
  const shell::UserListBlock& GetMatchList() const override { return matchList; }
  int32_t GetMatchClockWord() const override { return matchClock; }
  bool IsMatchStarted() const override { return matchStarted; }
  std::string GetMatchText() const override { return matchText; }
  const shell::MatchRecord* FindMatchRecord(int32_t) const override { return nullptr; }
  void CallPlayer(int32_t) override {}
  bool RequestWatchPermission(int32_t, bool) override { return false; }
  void ShowUserDetail(int32_t) override {}
  void OpenUrlInHall(const std::string&, int) override {}
  void OpenUrl(const std::string&, bool) override {}
  bool OpenLocalPath(const std::string&) override { return false; }
  void StartNoticeDownload() override {}
  std::string GetServiceBase() const override { return serviceBase; }
  std::string GetTempDir() const override { return tempDir; }
  std::string GetAdvertWindowUrl() const override { return advertUrl; }
  std::string GetShopHost() const override { return shopHost; }

  // Silver room and offline start true, the other switches false; a test for an online seat has to
  // clear offline itself.
  bool matchMode = false, roomOption8 = false, lookerOn = false, safeBoxRoom = false, silverRoom = true;
  bool offline = true, gameRunning = false;
  std::string welcomeName, locationText;
  int32_t tableNo = 0, me = 1, gameId = 1, baseSilver = 0;
  // Borrowed: the test that sets it keeps ownership, and nothing here deletes it.
  panels::SafeBoxApp* safeBox = nullptr;
  int myChair = 0;
  uint32_t headerColour = 0, textColour = 0;
  // The empty braces matter if the block has no constructor of its own: its plain members then
  // start at zero instead of holding indeterminate values.
  shell::UserListBlock matchList{};
  int32_t matchClock = 0;
  bool matchStarted = false;
  std::string matchText;
  std::string serviceBase, tempDir, advertUrl, shopHost;
};

}  // namespace panels_test
