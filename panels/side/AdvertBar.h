#pragma once
// The side panel's advert bar ("AdvertBar"): a web page of the platform in a
// browser window under a strip with one tab button. The browser is a real
// child window of the main window, laid over the bar after each layout of
// the side panel; the scene root hides it while the scene moves. A window of
// another program lies over every picture of the scene, so the browser also
// hides for as long as anything the player opened above the panel (a board,
// a dialog, a menu, the face picker) meets its place.
//
// Three levels of one chain: AdvertBar (every game: events, page loading,
// clicks on the page, showing and hiding the browser), CMahjongAdvertBar
// (the mahjong games: where the tab and the browser go) and CDuoAdvertBar
// (this game: the single advert tab, no score history). Only a
// CDuoAdvertBar is ever built. UI thread only.

#include <cstdint>
#include <string>

#include "engine/scene/CEngineBlock.h"
#include "panels/side/CAdvertHtmlCtrl.h"
#include "panels/side/SubSystem.h"
#include "shell/frame/GameView.h"

class CEngineSprite;
class CImageButton;

namespace panels {

class SidePanelApp;

// The bar's own events.
constexpr uint32_t CMD_SHOW_ADVERT_TAB = 19840402;  // the tab clicked or entered
constexpr uint32_t CMD_SHOW_SCORE_TAB = 19840403;
constexpr uint32_t EVENT_ADVERT_RETURN_TIMER = 19840404;
constexpr uint32_t EVENT_HISTORY_SCROLLED = 19840362;  // param1 the scroll bar's position record
constexpr uint32_t CMD_HISTORY_RIGHT = 19840363;
constexpr uint32_t CMD_HISTORY_LEFT = 19840364;

constexpr const char* ADVERT_TAB_IMAGE = "btnAdvertTab";
// Over the browser's place while its program has ended and no page shows;
// the tab brings the page again.
constexpr const char* ADVERT_PAGE_GONE_TEXT = "页面已关闭，点击标签重新打开。";
constexpr int32_t ADVERT_TAB = 0;
// Addresses are held in this many bytes with their end; longer ones are
// refused rather than cut to another address.
constexpr size_t ADVERT_URL_BUFFER = 260;

class AdvertBar : public CEngineBlock, public shell::AdvertBarView, public SidePanelBar {
 public:
  explicit AdvertBar(SidePanelApp& app) : app_(app) {}
  ~AdvertBar() override;

  int32_t HandleEvent(EngineEvent* ev) override;
  // The side panel's layout has placed the bar.
  void Layout() override { LayoutBrowser(); }

  // Offline the shop's front page, else the application's advert page.
  void LoadAdvertPage() override;
  virtual void LayoutBrowser() = 0;
  void ClickPageElement(const std::string& text) override;
  // The address the game server sent; false when it was refused.
  virtual bool Navigate(std::string_view address);
  virtual void DrawScoreHistory() = 0;
  virtual void OnScoreHistoryChanged() = 0;
  virtual void OnHistoryScrolled(uintptr_t position) = 0;
  virtual void ScrollHistoryLeft() = 0;
  virtual void ScrollHistoryRight() = 0;
  virtual void ShowAdvertTab() = 0;
  virtual void ShowScoreTab() = 0;
  // Only a score tab starts the return timer; the return always lands on
  // the advert page.
  virtual void OnAutoReturnTimer() { ShowAdvertTab(); }
  bool IsAdvertShown() override;
  void HideBrowser() override;
  void ShowBrowser() override;

  CImageButton* GetAdvertTab() const { return advertTab_; }
  int32_t GetActiveTab() const { return activeTab_; }
  CAdvertHtmlCtrl& GetBrowser() { return browser_; }
  // The browser's place (scene coordinates) and whether its window shows
  // there: the bar wants it and nothing opened above the panel meets it.
  const EngineRect& GetBrowserPlace() const { return browserPlace_; }
  bool IsBrowserShown() const { return browserWanted_ && !browserCovered_; }
  bool IsBrowserWanted() const { return browserWanted_; }

 protected:
  SidePanelApp& App() const { return app_; }
  bool HasBrowserWindow() const { return browser_.GetSafeHwnd() != nullptr; }
  // The browser's place as the layout set it (bar coordinates of the scene).
  void PlaceBrowser(const EngineRect& place);
  // The page-gone line shown over the browser's place exactly while the
  // browser's page is gone.
  void ShowWhetherPageGone();
  // From now on the browser hides while what the player opened meets it.
  void WatchBrowserCovering();
  // The bar wants the browser shown or hidden.
  void WantBrowser(bool shown);

  CImageButton* advertTab_ = nullptr;
  CEngineSprite* pageGone_ = nullptr;
  EngineRect browserPlace_{};
  bool browserWanted_ = false;
  bool browserCovered_ = false;
  uint32_t coverWatch_ = 0;
  int32_t activeTab_ = ADVERT_TAB;
  CAdvertHtmlCtrl browser_;

 private:
  // Shows the browser's window exactly while IsBrowserShown.
  void ApplyBrowserShown();

  SidePanelApp& app_;
};

class CMahjongAdvertBar : public AdvertBar {
 public:
  using AdvertBar::AdvertBar;
  // The tab one pixel in from the bar's left edge, standing on the tab
  // strip's lower edge; the browser under the strip, as wide as the bar.
  void LayoutBrowser() override;
};

class CDuoAdvertBar : public CMahjongAdvertBar {
 public:
  using CMahjongAdvertBar::CMahjongAdvertBar;
  // The browser window over the main window and the one latched tab.
  void OnCreate() override;
  void ShowAdvertTab() override;
  // This game keeps no score history on the bar.
  void DrawScoreHistory() override {}
  void OnScoreHistoryChanged() override {}
  void OnHistoryScrolled(uintptr_t /*position*/) override {}
  void ScrollHistoryLeft() override {}
  void ScrollHistoryRight() override {}
  void ShowScoreTab() override {}

 private:
  void CreateBrowser();
  void CreateAdvertTab();
};

}  // namespace panels
