#pragma once
// What the side panel uses of the application: the room, table and user
// questions its lines need, the chat request and the ways out of the client
// (hall pages, links, the notice download). The program's answers come from
// the running application (AppSidePanelLink); tests stand one in.

#include <cstdint>
#include <string>

#include "shell/app/AppStateRecords.h"

namespace panels {

class SafeBoxApp;

class SidePanelApp {
 public:
  virtual ~SidePanelApp() = default;

  // --- room and table
  virtual bool IsMatchMode() const = 0;
  virtual int GetChairCount() const = 0;
  // Seated players see only their own details.
  virtual bool IsRoomOption8() const = 0;
  virtual bool IsLookerOn() const = 0;
  virtual bool IsSafeBoxRoom() const = 0;
  virtual bool IsSilverRoom() const = 0;
  // A replay without hall and server.
  virtual bool IsOffline() const = 0;
  virtual std::string GetWelcomeName() const = 0;
  virtual std::string GetLocationText() const = 0;
  // 0-based.
  virtual int32_t GetTableNo() const = 0;
  virtual int32_t GetMyUserId() const = 0;
  virtual int32_t GetGameId() const = 0;
  virtual std::string GetAppName() const = 0;
  // The table's base silver, 0 while the table has not said.
  virtual int32_t GetBaseSilver() const = 0;
  // What the input bar's silver half and the safe box use; null without them.
  virtual SafeBoxApp* GetSafeBoxApp() = 0;

  // --- users (empty names and no flags for a user not at the table)
  virtual std::string GetUserName(int32_t userId) const = 0;
  virtual std::string GetUserDisplayName(int32_t userId) const = 0;
  virtual bool IsMemberUser(int32_t userId) const = 0;
  virtual bool IsPrivilegedUser(int32_t userId) const = 0;
  // Forgets the 30-round score ring and its totals.
  virtual void ResetRoundHistory() = 0;

  // --- the people at the table, for the user list
  // The record of a taken seat (chairs 0-7), null for a free one.
  virtual const shell::PlayerRecord* GetSeatRecord(int chair) const = 0;
  // The looker-on records as the application keeps them, 0 to 63 (user id 0: an empty one).
  virtual const shell::PlayerRecord* GetLookerOnRecord(int index) const = 0;
  // -1 for a user not at the table.
  virtual int GetUserChair(int32_t userId) const = 0;
  virtual int GetMyChair() const = 0;
  virtual bool IsOnlyLookerOn(int32_t userId) const = 0;
  virtual bool IsGameRunning() const = 0;
  // The skin's colours of the user list's header and rows.
  virtual uint32_t GetPlayerViewHeaderColor() const = 0;
  virtual uint32_t GetPlayerViewTextColor() const = 0;

  // --- the match (tournament rooms)
  // The match list as the application keeps it, sorted: my entry first.
  virtual const shell::UserListBlock& GetMatchList() const = 0;
  // Negative while the match runs, its magnitude the match time in seconds.
  virtual int32_t GetMatchClockWord() const = 0;
  virtual bool IsMatchStarted() const = 0;
  virtual std::string GetMatchText() const = 0;
  // Null for a user without a match record.
  virtual const shell::MatchRecord* FindMatchRecord(int32_t userId) const = 0;

  // --- actions
  // Hands a marked-up line back to the side panel as a chat line.
  virtual void AddChatLine(const std::string& line) = 0;
  // The chat request; the text is already cut to what the request carries.
  virtual void SendChatRequest(const std::string& text) = 0;
  virtual void RequestUserQuery(int32_t userId) = 0;
  // Sends the call (201200) and shows it in the own chat as the server shows it to the others.
  virtual void CallPlayer(int32_t userId) = 0;
  // The see-my-tiles answer (229560); false when it was not sent.
  virtual bool RequestWatchPermission(int32_t userId, bool allow) = 0;
  virtual void ShowUserDetail(int32_t userId) = 0;
  virtual void OpenUrlInHall(const std::string& url, int flag) = 0;
  // http and https only; the hall signs only for allowed hosts.
  virtual void OpenUrl(const std::string& url, bool withSign) = 0;
  // Opens a local folder or file with the desktop's opener; false when it was not started.
  virtual bool OpenLocalPath(const std::string& path) = 0;
  virtual void StartNoticeDownload() = 0;
  // [WEB] ServiceBase: the service web server's base address, empty when unset.
  virtual std::string GetServiceBase() const = 0;
  // The advert bar's page: [ADVERT] WWW3, else the room's advert server's
  // page for this game.
  virtual std::string GetAdvertWindowUrl() const = 0;
  // [WEB] ShopHost, empty when unset.
  virtual std::string GetShopHost() const = 0;
  // The folder the screenshots go to (with its trailing '/'), created when missing.
  virtual std::string GetTempDir() const = 0;
};

}  // namespace panels
