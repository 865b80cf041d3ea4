#pragma once
// The two children of the scene root as the frame and the application use
// them: the table view "MainGame" and the side panel "SubSystem". The real
// classes derive from these and are installed as factories at program start;
// until then (and in tests of the frame) plain areas stand in.

#include <cstdint>
#include <functional>
#include <span>

#include "engine/scene/CEngineArea.h"

namespace shell {

// The table view "MainGame": an area that is laid out, told of the game's
// start and handed the frame's events; these are the view operations the
// frame and the application's prompts call beyond that.
class CGameView : public CEngineArea {
 public:
  // Keeps what the view needs of the start data; runs before the start event.
  virtual void ReadStartData() {}
  // 0 may claim the subsidy, -1 the activity is closed, -2 silver left on the player.
  virtual int CheckSubsidyEligibility(std::span<const uint8_t> /*configuration*/) { return -1; }
  // Shows the wait text and sends the subsidy claim.
  virtual void RequestSubsidy(int /*claimArgument*/, int /*second*/) {}
};

// The advert bar of the side panel ("AdvertBar"): its browser window is a
// real window above the scene, so the frame hides it while it lays out.
class AdvertBarView {
 public:
  virtual ~AdvertBarView() = default;
  virtual void LoadAdvertPage() = 0;
  virtual bool IsAdvertShown() = 0;
  virtual void HideBrowser() = 0;
  virtual void ShowBrowser() = 0;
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
