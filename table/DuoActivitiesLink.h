#pragma once
// How the two-player view reaches its activities (ranking, level, lottery,
// big winners, tickets) without knowing them: the activities' library
// installs a maker at start-up, and each view makes its own set through it,
// handing over what the activities use of the view. Without a maker the view
// keeps its own (empty) activity operations.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "table/DuoViewCalls.h"

namespace table {

// What the activities use of the view and of the application behind it.
class IDuoActivityHost {
 public:
  virtual ~IDuoActivityHost() = default;
  virtual bool IsLookerOn() const = 0;
  virtual int GetOwnChair() const = 0;
  virtual uint32_t GetOwnUserId() const = 0;
  virtual bool IsGameRunning() const = 0;
  // Milliseconds of the tick clock (wraps).
  virtual uint32_t GetActivityTicks() const = 0;
  // A table message (request 229510) under `innerId`, not waited for.
  virtual void SendActivityMessage(uint32_t innerId, Bytes data) = 0;
  // Requests 401033 (the prize list again, with its flag) and 401035 (the recent exchanges again).
  virtual void RequestPrizeList(int32_t flag) = 0;
  virtual void RequestRecentExchanges() = 0;
  virtual void AddActivityChatLine(const std::string& markup) = 0;
  // What stays the view's own: the seats' level records, the chest and the
  // conversion of a past exchange activity's tickets into silver.
  virtual void OnLevelUpdate(Bytes record) = 0;
  virtual void OnChestOpened(Bytes record) = 0;
  virtual void OnTicketsConverted(Bytes record) = 0;
  // What the daily sign-in uses of the view: the own level and experience,
  // the sign-in word of the start data (the level the sign-in needs), the
  // ranking board that shares the panel's place, the level request after a
  // claim, and the next day to sign in that the view sends the game server.
  virtual int32_t GetOwnLevel() const { return 0; }
  virtual int32_t GetOwnExperience() const { return 0; }
  virtual int32_t GetSignInGateWord() const { return 0; }
  virtual bool IsRankingBoardShown() const { return false; }
  virtual void CloseRankingBoard() {}
  virtual void RequestOwnLevelInfo(int32_t /*experience*/, int32_t /*levels*/, int32_t /*difference*/) {}
  virtual void SetSignInNextDay(int32_t /*index*/) {}
};

using DuoActivitiesMaker = std::function<std::unique_ptr<IDuoActivities>(IDuoActivityHost& host)>;

void InstallDuoActivitiesMaker(DuoActivitiesMaker maker);
// Null when nothing was installed.
std::unique_ptr<IDuoActivities> MakeDuoActivities(IDuoActivityHost& host);

}  // namespace table
