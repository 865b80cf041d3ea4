#pragma once
// The side panel "SubSystem" beside the table view: it builds its bars when
// it enters the scene (by the room's mode), stacks them, writes the welcome
// line and every chat and notice line that is not the table's own, and is
// the receiver of the client's panel events. The scene root hands it engine
// events; the notification sink reaches it as a net::IEventTarget; both go
// through one routing table.
//
// Three levels of one chain: SubSystem (every game of the platform),
// CMahjongSubSystem (the mahjong games: creation, chat box and input bar,
// chat-box height) and CDuoSubSystem (this game: layout, advert bar). Only a
// CDuoSubSystem is ever built. The panel keeps no pointers to its bars: it
// finds each by name whenever it needs it, and does nothing for a bar that
// is not there. UI thread only.
//
// SubSystem.cpp holds creation, routing and heights, SubSystemLines.cpp the
// lines and the chat send rules, CDuoSubSystem.cpp the layout.

#include <cstdint>
#include <string>

#include "engine/core/EngineEvent.h"
#include "engine/scene/CEngineArea.h"
#include "net/GameScreens.h"
#include "net/RequestRecord.h"
#include "table/duo/DuoViewCalls.h"

class CEngineSprite;
class CToolTip;

namespace panels {

class ChatBox;
class InputBar;
class MatchListBar;
class SidePanelApp;

// Names the panel finds its bars by.
constexpr const char* SUBSYSTEM_NAME = "SubSystem";
constexpr const char* ADVERT_BAR_NAME = "AdvertBar";
constexpr const char* USER_LIST_BAR_NAME = "UserListBar";
constexpr const char* MATCH_LIST_BAR_NAME = "MatchListBar";
constexpr const char* CHAT_BOX_NAME = "ChatBox";
constexpr const char* INPUT_BAR_NAME = "InputBar";
constexpr const char* OPERATE_BAR_NAME = "OpereateBar";
constexpr const char* FACE_BUTTON_NAME = "系统栏表情按钮";
constexpr const char* SILVER_BUTTON_NAME = "系统栏划银按钮";

// Engine core values the heights and the lines read.
constexpr uint32_t CORE_ADVERT_TAB_HEIGHT = 50007;
constexpr uint32_t CORE_ADVERT_PART_HEIGHT = 50008;
constexpr uint32_t CORE_ADVERT_ROW_HEIGHT = 50009;
constexpr uint32_t CORE_SCROLL_BAR_HEIGHT = 50011;
// The advert bar is as tall as this many rows, whatever the chair count.
constexpr int32_t MIN_ADVERT_ROWS = 4;
constexpr uint32_t CORE_OWN_CHAT_COLOUR = 50013;
constexpr uint32_t CORE_NAME_COLOUR = 50014;
constexpr uint32_t CORE_CHAT_TEXT_COLOUR = 50015;

// The chat send rules.
constexpr size_t CHAT_LIMIT_BYTES = 60;
constexpr size_t MEMBER_CHAT_LIMIT_BYTES = 250;
constexpr size_t CHAT_REQUEST_TEXT_BYTES = 61;
constexpr uint32_t CHAT_INTERVAL_MS = 2000;
// What the player is told when a line waits for the interval (it stays in
// the input) or goes out cut (%d: the bytes sent), so that lines typed fast
// do not run together and a long line is not cut unnoticed.
constexpr const char* CHAT_WAIT_NOTICE = " <z=kv系统通知> 发言太快：两句话要间隔2秒，这句话还留在输入框里，请稍后再发送。\r\n";
constexpr const char* CHAT_CUT_NOTICE = " <z=kv系统通知> 这句话太长，只发出了前%d个字节。\r\n";

// A bar of the panel that lays out its own parts after the panel placed it.
class SidePanelBar {
 public:
  virtual ~SidePanelBar() = default;
  virtual void Layout() = 0;
};

class SubSystem : public CEngineArea, public net::IEventTarget, public table::ITableInfoPanel {
 public:
  explicit SubSystem(SidePanelApp& app) : app_(app) {}

  // Every event is answered 1; ids outside the routing table change nothing.
  int32_t HandleEvent(EngineEvent* ev) override;
  // The notification sink's way in: the same routing.
  void HandleEvent(uint32_t eventId, uintptr_t param1, uintptr_t param2) override;
  // Welcome line and the first refresh of the bars.
  void OnInitDone() override;

  // --- operations reached by the routing table (and by the table's hooks)
  void ClearChat();
  void SaveScreenshot();
  void OpenComplaintPage();
  void ToggleFacePicker();
  // Appends the text to the input (append, or input already holding text),
  // else sends it at once.
  void SetChatInput(const std::string& text, bool append);
  void SendChat(const std::string& text);
  void AppendChatText(const std::string& text);
  // The user list's rows built again from the application's records.
  void RefreshUserList();
  // Table information in a tournament room: the match list joins a running match's clock.
  void RefreshMatchList() override;
  // Table information elsewhere: nothing of the panel's depends on it.
  void RefreshTableInfo() override {}

  // --- factories and heights
  virtual void CreateAdvertBar() = 0;
  virtual void CreateUserListBar() = 0;
  void CreateMatchListBar();
  virtual void CreateChatBox() = 0;
  virtual void CreateInputBar() = 0;
  int32_t GetAdvertBarHeight();
  int32_t GetOperateBarHeight();
  int32_t GetMatchListBarHeight();
  int32_t GetUserListBarHeight();
  int32_t GetUserRowHeight();
  virtual int32_t GetChatBoxHeight() = 0;
  int32_t GetInputBarHeight();
  void AddQuickChatPhrases();
  void ToggleDepositMenu();
  void ReloadQuickSetAmounts();

  uint32_t GetLastChatSendTime() const { return lastChatSendTime_; }
  CEngineSprite* GetBackground() const { return background_; }

 protected:
  SidePanelApp& App() const { return app_; }
  ChatBox* FindChatBox() const;
  InputBar* FindInputBar() const;
  MatchListBar* FindMatchListBar() const;
  int32_t ImageHeight(const char* name);
  // Seated players see only their own details, and I am seated.
  bool IsSeatedOnlyRoom() const;
  // The five system-bar buttons (four outside safe-box rooms), handed to the input bar.
  void CreateSystemButtons(InputBar& bar);

  // --- the lines (SubSystemLines.cpp), each given the event's record
  void OnPlayerEnter(const net::PayloadReader& record);
  void OnPlayerLeave(const EngineEvent& ev);
  void OnLookerOnEnter(const net::PayloadReader& record);
  void OnLookerOnLeave(const net::PayloadReader& record);
  void OnRandomTableAssigned();
  void OnTableChanged();
  void ShowSilverNotice(const net::PayloadReader& record);
  void ShowRechargeNotice(const net::PayloadReader& record);
  void ShowLotteryStatusA(const net::PayloadReader& record);
  // The same line as ShowLotteryStatusA.
  void ShowLotteryStatusB(const net::PayloadReader& record) { ShowLotteryStatusA(record); }
  void ShowLotteryResult(const net::PayloadReader& record);
  void ShowLotteryBroadcast(const net::PayloadReader& record);
  void ShowNoticeText(const net::PayloadReader& record);
  void ShowTaskAwardFailure(const net::PayloadReader& record);
  void ShowAmuletNotice(const net::PayloadReader& record);
  void OnChatReceived(const net::PayloadReader& record);
  void ShowChatLine(const net::PayloadReader& record);
  // The line to the chat box through the application (default format, scrolled).
  void AddLine(const std::string& line);
  // The line to the chat text box as it is (no reset, no scrolling).
  void AppendPlain(const std::string& line);
  void AfterTableLine();

  CEngineSprite* background_ = nullptr;

 private:
  struct Route;
  static const Route kRoutes[];
  void Dispatch(const Route& route, EngineEvent& ev);
  void FreeHeapText(const EngineEvent& ev);

  SidePanelApp& app_;
  // The silver button's tip: it would peek out between the button and the menu the button opens.
  CToolTip* silverTip_ = nullptr;
  uint32_t lastChatSendTime_ = 0;
  bool chatSent_ = false;
};

class CMahjongSubSystem : public SubSystem {
 public:
  using SubSystem::SubSystem;
  void OnCreate() override;
  void CreateUserListBar() override;
  void CreateChatBox() override;
  void CreateInputBar() override;
  int32_t GetChatBoxHeight() override;
  CEngineSprite* GetBackgroundStrip() const { return backgroundStrip_; }

 protected:
  CEngineSprite* backgroundStrip_ = nullptr;
};

class CDuoSubSystem : public CMahjongSubSystem {
 public:
  using CMahjongSubSystem::CMahjongSubSystem;
  void Layout() override;
  void CreateAdvertBar() override;

 private:
  void PlaceUserListAndBackdrop(const EngineRect& area, int32_t operate, int32_t advert);
  void PlaceFelt(const EngineRect& area);

  // The table's felt under the whole panel, which its bars leave showing (the user list's rows, the
  // strip beside the advert's tabs): drawn by the panel, it also hides the table's buttons where the
  // open panel lies over the table.
  CEngineSprite* felt_ = nullptr;
};

// A side panel of this game over the application; the engine owns it once
// the scene root registers it.
CEngineArea* MakeSidePanel(SidePanelApp& app);

}  // namespace panels
