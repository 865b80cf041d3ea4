#pragma once
// The two children of the scene root as the frame and the application use
// them: the table view "MainGame" and the side panel "SubSystem". The real
// classes derive from these and are installed as factories at program start;
// until then (and in tests of the frame) plain areas stand in.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/scene/CEngineArea.h"

class CEventQueue;

namespace net {
class CGameRequestClient;
class IGameApp;
class IGameData;
class IReplayHost;
}  // namespace net

namespace shell {

class CGameApp;
class CGameFrame;
class CReplayPanel;

// What a table view reaches outside itself, handed over by its factory (no
// process-wide application pointer): the application, its services as the
// client and the sink see them, the request client and the game-data store.
struct GameViewLinks {
  CGameApp* app = nullptr;
  net::IGameApp* services = nullptr;
  net::CGameRequestClient* requests = nullptr;
  net::IGameData* store = nullptr;
  // What the replay panel reaches of the application.
  net::IReplayHost* replayHost = nullptr;
};

// The table view "MainGame" at the framework level: an area that is laid out,
// told of the game's start and handed the frame's events; it keeps the replay
// panel, the idle-kick timer of rooms that send idle players away, and the
// waits of the subsidy and silver-reward requests.
class CGameView : public CEngineArea {
 public:
  static constexpr uint32_t EVENT_IDLE_KICK = 80000103;
  static constexpr int32_t NO_IDLE_KICK = -1;
  // Word 14 of the start data.
  static constexpr size_t START_DATA_IDLE_KICK_SECONDS = 56;
  static constexpr double REPLAY_PANEL_DEPTH = 10000.0;
  static constexpr uint32_t REPLAY_PANEL_MAX_WAIT_MS = 5000;

  CGameView() = default;
  explicit CGameView(const GameViewLinks& links) : links_(links) {}

  int32_t HandleEvent(EngineEvent* ev) override;

  // The replay panel, made only in replay mode (or where the room's
  // replay-panel switch is on) and only once the view is registered; shown
  // in replay mode.
  virtual void CreateReplayPanel();
  virtual void ResetForNewRound() {}
  virtual void OnGameStart() {}
  // Keeps the idle-kick seconds of the start data in rooms that send idle
  // players away; the frame calls it before it sends the table-state event.
  virtual void LoadIdleKickSeconds();
  void ReadStartData() { LoadIdleKickSeconds(); }
  // At most one idle-kick timer runs.
  virtual void StartIdleKickTimer();
  virtual void StopIdleKickTimer();
  virtual void SendRequest201302();
  virtual void RequestSubsidyConfig() {}
  // 0 may claim the subsidy, -1 the activity is closed, -2 silver left on the player.
  virtual int CheckSubsidyEligibility(std::span<const uint8_t> /*configuration*/) { return -1; }
  // Shows the wait text and sends the subsidy claim.
  virtual void RequestSubsidy(int /*claimArgument*/, int /*second*/) {}
  virtual void ClaimSubsidyEx(int32_t value, int32_t kind);
  virtual void RequestSilverReward(int32_t kind);
  // The framework's notices for the frame's data events (80000063 with a
  // named record, 80000064 and 80000066-80000071); nothing at this level.
  virtual void OnFrameDataEvent(uint32_t /*eventId*/, uintptr_t /*data*/) {}

  net::IGameData* GetGameData() const { return links_.store; }
  CGameFrame* GetGameFrame() const;
  // The frame's serial event queue; null outside match mode.
  CEventQueue* GetEventQueue() const;
  CReplayPanel* GetReplayPanel() const { return m_pReplayPanel; }
  int32_t GetIdleKickSeconds() const { return m_nIdleKickSeconds; }
  uint64_t GetIdleKickTask() const { return m_hIdleKickTask; }

 protected:
  const GameViewLinks& Links() const { return links_; }

  CReplayPanel* m_pReplayPanel = nullptr;
  uint64_t m_hIdleKickTask = 0;
  int32_t m_nIdleKickSeconds = NO_IDLE_KICK;

 private:
  bool KicksIdlePlayers() const;

  GameViewLinks links_;
};

// The advert bar of the side panel ("AdvertBar"): its browser window is a
// real window above the scene, so the frame hides it while it lays out. The
// table view clicks the page's links with a given text (its ranking refresh).
class AdvertBarView {
 public:
  virtual ~AdvertBarView() = default;
  virtual void LoadAdvertPage() = 0;
  virtual bool IsAdvertShown() = 0;
  virtual void HideBrowser() = 0;
  virtual void ShowBrowser() = 0;
  virtual void ClickPageElement(const std::string& text) = 0;
};

// Makers of the children, each answering a new unregistered object that the
// engine owns once the frame registers it.
using TableViewFactory = std::function<CGameView*()>;
using SidePanelFactory = std::function<CEngineArea*()>;

// Installed once at program start; an empty factory restores the plain area.
void InstallTableViewFactory(TableViewFactory factory);
void InstallSidePanelFactory(SidePanelFactory factory);
CGameView* MakeTableView();
CEngineArea* MakeSidePanel();

}  // namespace shell
