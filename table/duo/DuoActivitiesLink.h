#pragma once
// How the two-player view reaches its activities (ranking, level, lottery,
// big winners, tickets) without knowing them: the activities' library
// installs a maker at start-up, and each view makes its own set through it,
// handing over what the activities use of the view. Without a maker the view
// keeps its own (empty) activity operations.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/EngineRect.h"
#include "table/duo/DuoViewCalls.h"

class CEngineActor;
class CEngineObject;

namespace net {
class IGameApp;
}

namespace shell {
class CGameApp;
}

namespace table {

class IAutoRefillHost;
class TicketStore;

// What the automatic refill reaches besides the activity host: the view as
// the refill box's host (the settings file, the carried silver), the scene
// its keypad joins, and the application with its services (the safe box's
// requests, wait texts and message boxes). Without all of them there is no
// refill.
struct AutoRefillLinks {
  IAutoRefillHost* view = nullptr;
  CEngineActor* scene = nullptr;
  shell::CGameApp* app = nullptr;
  net::IGameApp* services = nullptr;
};

// The texts of one line of the daily ranking board; empty trend when none is drawn.
struct RankingRowTexts {
  std::string rank, name, silver, yesterday, trend;
  uint32_t trendColour = 0;
  int medalFrame = -1;  // frame of the top-three medal image, -1 without a medal
};
constexpr size_t RANKING_ROWS = 10;

// What the activities use of the view and of the application behind it.
constexpr uint32_t ACTIVITY_CHAT_RED = 255;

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
  // A silver change the activities held back (notification 211600's record),
  // handled as when it came.
  virtual void ApplySilverChange(Bytes record) = 0;
  // Chat markup; the activities write their figures in ACTIVITY_CHAT_RED.
  virtual void AddActivityChatLine(const std::string& markup) = 0;
  // The view, which the widgets are made through and send their clicks to;
  // null while it stands in no scene (then no widget is made).
  virtual CEngineActor* GetActivityCreator() = 0;
  virtual EngineRect GetActivityArea() const = 0;
  // How far the buttons down the area's right edge drop below the opposite player's row (0 where the
  // row does not reach them).
  virtual int32_t GetRightColumnDrop() const { return 0; }
  // The own player's level panel with its name frame where the table shows it (between hands);
  // empty while it does not show.
  virtual EngineRect GetOwnLevelPanelRect() const { return {}; }
  virtual int32_t GetActivityGameFlags() const = 0;
  // The view's ticket icon, null when it has none.
  virtual CEngineObject* GetTicketIcon() = 0;
  // The game data's exchange tickets: the ticket record and the server's latest blocks.
  virtual TicketStore& GetTicketStore() = 0;
  // Request 401032 for the prize, with the contact texts and the tickets as
  // the client knows them; not waited for (the answer is notification 401032).
  virtual void SendTicketExchange(int32_t prizeIndex, const std::string& phone, const std::string& second,
                                  const std::string& third, int32_t tickets) = 0;
  virtual void SetActivityStatusText(const std::string& text, bool shown) = 0;
  // The own silver on the table, and in the safe box (0 when it cannot be asked).
  virtual int64_t GetCarriedSilver() const = 0;
  virtual int64_t QuerySafeBoxBalance() = 0;
  // What stays the view's own: the seats' level records, the ten-round
  // board's counters and chest, and the conversion of a past exchange
  // activity's tickets into silver.
  virtual void OnLevelUpdate(Bytes record) = 0;
  virtual void UpdateLotteryProgress(Bytes record) = 0;
  // listBuilt: whether the big-winner panel built its list from the record.
  virtual void OnBigWinnerRowsDone(Bytes record, bool listBuilt) = 0;
  virtual void OnChestOpened(Bytes record) = 0;
  virtual void OnTicketsConverted(Bytes record) = 0;
  virtual AutoRefillLinks GetAutoRefillLinks() { return {}; }
  // The ranking board drawn with these lines and shown.
  virtual void DrawRankingBoard(const std::array<RankingRowTexts, RANKING_ROWS>& /*rows*/,
                                const RankingRowTexts& /*own*/) {}
  // What the daily sign-in uses of the view: the own level and experience,
  // the sign-in word of the start data (the level the sign-in needs), the
  // other boards closed as the panel opens, the level request after a claim,
  // and the next day to sign in that the view sends the game server.
  virtual int32_t GetOwnLevel() const { return 0; }
  virtual int32_t GetOwnExperience() const { return 0; }
  virtual int32_t GetSignInGateWord() const { return 0; }
  // One board at a time: every table board but the one opening closes.
  virtual void CloseBoardsBut(TableBoard /*opening*/) {}
  virtual void RequestOwnLevelInfo(int32_t /*experience*/, int32_t /*levels*/, int32_t /*difference*/) {}
  virtual void SetSignInNextDay(int32_t /*index*/) {}
};

using DuoActivitiesMaker = std::function<std::unique_ptr<IDuoActivities>(IDuoActivityHost& host)>;

void InstallDuoActivitiesMaker(DuoActivitiesMaker maker);
// Null when nothing was installed.
std::unique_ptr<IDuoActivities> MakeDuoActivities(IDuoActivityHost& host);

}  // namespace table
