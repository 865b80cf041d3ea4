#pragma once
// The scene root "GameFrame": the one engine object at the top of the
// client's scene. It fills the main window, loads the skin packages, draws
// the window frame and the table background, places the table view
// "MainGame" and the side panel "SubSystem", and shows what belongs to the
// window as a whole: the frame buttons and window sizing, the leave and
// forced-quit flows, the tournament screens, the player detail board, the
// system boards and the skinned message boxes.
//
// Three levels as in the other main classes: CGameFrame (every game of the
// platform), CMahjongGameFrame (the mahjong games) and CDuoGameFrame (this
// game); only a CDuoGameFrame is ever built. Children and parts are engine
// objects registered with the engine, which releases them, never the frame.
// UI thread only, under the engine core lock.
//
// The operation bodies are spread over files by concern: GameFrame.cpp
// (children, skin packages, character images, match parts),
// GameFrameLayout.cpp (layout and window sizing), GameFrameEvents.cpp
// (events, leaving, forced quit), GameFrameSkin.cpp (frame and table skin),
// GameFrameMatch.cpp (tournament screens), GameFramePlayerDetail.cpp (the
// detail board) and GameFrameBoards.cpp (boards, boxes and relays).

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/EngineEvent.h"
#include "engine/core/EngineRect.h"
#include "engine/scene/CEngineArea.h"
#include "net/GameScreens.h"
#include "shell/app/AppPrompts.h"
#include "shell/app/AppStateRecords.h"
#include "shell/frame/GameFrameCalls.h"

class CEngineImage;
class CEngineSprite;
class CEventQueue;
class CImageButton;
class CImageFontText;
class CNumberDisplay;
class CRichTextBox;
struct TaskGroup;

namespace net {
class CGameRequestClient;
}

namespace shell {

class CGameApp;
class CGameView;
class FrameWindow;
class PageOpener;
class SplitterBar;

// What the frame works with besides the engine: the application, the
// request client for its own requests, the main window it fills and the way
// its buttons open web pages. All outlive the frame; app and window are
// required.
struct GameFrameLinks {
  CGameApp* app = nullptr;
  net::CGameRequestClient* requests = nullptr;
  FrameWindow* window = nullptr;
  PageOpener* pages = nullptr;
};

class CGameFrame : public CEngineArea, public PromptTarget, public GameFrameCalls, public net::IGameFrame {
 public:
  static constexpr int32_t NORMAL_HEIGHT = 600;
  static constexpr int32_t NORMAL_WIDTH_SMALL = 800;
  static constexpr int32_t NORMAL_WIDTH_LARGE = 1050;
  static constexpr int32_t LARGE_WORK_AREA_WIDTH = 1280;
  static constexpr int32_t SIDE_PANEL_WIDTH_NORMAL = 250;
  static constexpr int32_t SIDE_PANEL_WIDTH_LARGE = 282;
  static constexpr uint32_t CORE_BOX_COUNTER = 50012;
  static constexpr double BOX_Z_BASE = 90000.0;
  static constexpr uint32_t EXIT_REQUEST_REMINDER_MS = 30000;
  static constexpr int32_t FORCE_QUIT_REASON_BYTES = 60;
  static constexpr uint32_t BUTTON_REENABLE_MS = 5000;
  static constexpr size_t MATCH_RESULT_WORDS = 43;

  explicit CGameFrame(const GameFrameLinks& links);
  ~CGameFrame() override;

  // --- engine object and area operations (HandleEvent and Layout: the
  // family level's bodies)
  void OnCreate() override;
  void OnInitDone() override;

  // --- the frame's own virtual operations, in their order. Where a lower
  // level's body is the one that runs in the game, this level declares the
  // operation without a body of its own.
  virtual void InitCoreValues() = 0;
  virtual void LoadSkinPacks() {}
  virtual void DrawTableBackground() = 0;
  virtual void DrawTitleBar() = 0;
  virtual void DrawLeftEdge() = 0;
  virtual void DrawRightEdge();
  virtual void DrawBottomEdge();
  virtual void PlaceSplitter();
  virtual void CreateFrameParts();
  virtual void CreateChildren() {}
  virtual void SetMainGame(CGameView* view);
  virtual void SetSubSystem(CEngineArea* panel);
  virtual int32_t GetSidePanelWidth();
  virtual void OnEnterReplyStart();
  virtual void OnEnterReplyPlayers();
  virtual void OnEnterReplyTable();
  virtual void OnMatchEntered();
  virtual void ShowBoardNoSignUp();
  virtual void ShowBoardWashout();
  virtual void ShowBoardMatchEnd();
  virtual void ShowBoardMatchLate();
  void ShowBoardSystemCancel() override;
  virtual void ShowBoardSelfCancel();
  virtual void ShowBoardWaitSignUpCheck();
  virtual void ShowBoardSystemRejected();
  virtual void ShowBoardMatchStarted();
  void OnSignUpResult() override;
  void OnWithdrawResult() override;
  virtual void OnExitRequest();
  virtual void LeaveGame();
  virtual void OpenClothesShop(int32_t character);
  virtual void OnUserAction(int32_t /*userId*/) {}
  virtual void RequestSignUp();
  virtual void RequestWithdraw();
  virtual void ShowPlayerCard(int32_t userId, int32_t x, int32_t y);
  virtual void HideUserDetail(int32_t userId);
  virtual void ToggleMaximize() = 0;
  virtual void MinimizeWindow();
  // Draws the player's eye to the window when it is in the background (an offer waits).
  void FlashWindow();
  virtual void OnDragMove();
  virtual void OnDragStart(int32_t x, int32_t y);
  virtual void OnDragEnd();
  virtual void OpenSettings();
  virtual void OpenRecharge() {}
  virtual void OpenShopPage();
  virtual int32_t GetNormalWidth();
  virtual int32_t GetNormalHeight() { return NORMAL_HEIGHT; }
  virtual void PlaceUserDetailBoard(int32_t userId, int32_t x, int32_t y) = 0;
  virtual void PinUserDetailBoard(int32_t userId, bool pinned) = 0;
  virtual void ShowAutoPlayAnimation(bool show) = 0;
  using CEngineActor::ShowMessageBox;
  // Face: a skin image name, empty for none. Events: null for none.
  void ShowMessageBox(const std::string& text, const EngineEvent* ok, const EngineEvent* cancel, int seconds,
                      uint32_t style, const std::string& face) override;
  void ShowQuitBox(const std::string& text, int seconds, uint32_t style, const std::string& face) override;
  virtual void ShowTwoButtonBox(const std::string& text, const std::string& link, int linkKind, int seconds,
                                uint32_t style, const std::string& face, const std::string& okImage,
                                const std::string& cancelImage);
  virtual void ShowMatchResult(net::Bytes record);
  virtual void OnMatchEnd(net::Bytes record);
  virtual void HideMatchResult();
  virtual void QueryShownUser();
  virtual void ShowMatchPlayerBoard(net::Bytes summary);
  virtual void ShowPlayerDetail(const PlayerRecord& record) = 0;
  void ShowHallPlayerDetail(const PlayerRecord& record) override;
  virtual void RefreshUserDetail();
  virtual void ShowMatchWelcome();
  void ShowSystemTextBoard(const std::string& text, uint32_t colour, int fontSize) override;
  void OnMatchRound() override;
  void OnMatchBegin(net::Bytes record) override;
  void OnTablesLeft(net::Bytes record) override;
  void OnMatchUserDetail(net::Bytes summary) override;
  void OnMatchEndedNotice(net::Bytes data) override;
  void OnMatchResultNotice(net::Bytes data) override;
  void OnTableAssigned() override;
  void OnPlayerSeated(uint8_t* seatRecord) override;
  void OnPlayerLeftSeat(uint8_t* seatRecord) override;
  void OnLookerOnArrived(uint8_t* userRecord) override;
  void OnLookerOnLeft(uint8_t* userRecord) override;
  void ShowExitRequestDialog(net::Bytes data) override = 0;
  void OnTableChanged() override;
  virtual void OnUserSilverChanged(std::span<const int32_t> record);
  virtual void OnUserDepositChanged(std::span<const int32_t> record);
  virtual void OnSeatNamesChanged(std::span<const uint8_t> names);
  virtual void ForwardReplayEvent();

  // --- non-virtual operations
  CGameView* GetMainGame() const { return mainGame_; }
  // The serial event queue of match mode, null outside it.
  CEventQueue* GetEventQueue() const { return eventQueue_; }
  CEngineArea* GetSubSystem() const { return subSystem_; }
  // The bar that folds the side panel away; null before the frame's parts exist.
  SplitterBar* GetSplitter() const { return splitter_; }
  // The full width of the side panel, and the width it takes on screen (0 folded).
  void SetSidePanelWidth(int32_t width) { sidePanelWidth_ = width; }
  void SetShownPanelWidth(int32_t width) { shownPanelWidth_ = width; }
  int32_t SidePanelWidth() const { return sidePanelWidth_; }
  int32_t ShownPanelWidth() const { return shownPanelWidth_; }
  // Both widths for the work area as it is now and the panel's fold.
  void MeasurePanelWidths();
  void ShowMatchAnimation(const char* name);
  void HideMatchAnimation();
  // "Character%dType%d", registered from the character's folder on first use;
  // character 0's image when the character has none, "" without either.
  std::string LoadCharacterImage(int32_t character, int32_t type);
  // Whether the main window fills the work area; stored in the fill flag.
  bool CheckMaximized();
  bool IsMaximized() const { return maximized_; }
  bool IsFilled() const { return filled_; }
  void ShowQuitBoard() override;
  void ShowForceQuitDialog();
  // The side panel's advert bar loads its page (the main window asks after OnInitDone).
  void LoadAdvertPage() override;
  // The tournament screens and the detail board.
  void ShowMatchWaiting(int32_t kind, int32_t unused);
  void HideMatchWaiting();
  void HideMatchStatus();
  void StartCountdown();
  void UpdateCountdown();
  void StopCountdown();
  void SendRoundCheck();
  void OpenAwardPage();
  void OpenExchangePage();
  void SlideInNotice(CEngineObject* notice);
  void ShowUserDetail(int32_t userId, bool hideFirst);
  void PlaceDetailBoardAtCursor(int32_t userId);

  // The area rectangle of MainGame (the frame's own without one) and of
  // SubSystem, of the current scene root; zeros without one.
  static EngineRect GetMainGameRect();
  static EngineRect GetSubSystemRect();
  static std::string GetCharacterImageName(int32_t character, int32_t type);
  // The scene root of the running engine, null before it exists.
  static CGameFrame* Current();

  // --- the application's prompts (PromptTarget)
  void AddChatLine(const std::string& line) override;
  uint32_t InputBarId() override;
  uint32_t TableViewId() override;
  int CheckSubsidyEligibility(std::span<const uint8_t> configuration) override;
  void RequestSubsidy(int claimArgument, int second) override;
  void SendToTableView(const EngineEvent& event) override;

  // --- the notification sink's calls (net::IGameFrame)
  void PlaySound(const std::string& name) override;
  using CEngineActor::PlaySound;

 protected:
  CGameApp& App() const { return *links_.app; }
  net::CGameRequestClient* Requests() const { return links_.requests; }
  FrameWindow& Window() const { return *links_.window; }
  // Sends {0, id, param1, param2} straight to MainGame, then SubSystem (each when present).
  void SendToChildren(uint32_t eventId, uintptr_t param1 = 0, uintptr_t param2 = 0);
  void SendToMainGame(uint32_t eventId, uintptr_t param1 = 0, uintptr_t param2 = 0);
  void SendToSubSystem(uint32_t eventId, uintptr_t param1 = 0, uintptr_t param2 = 0);
  // A player's record to the children, and the side panel lists the users again.
  void PassPlayerRecord(uint32_t eventId, uint8_t* record);
  // Raises the message-box counter shared by every box of the frame and
  // answers the new value.
  int32_t NextBoxCounter();
  // Folds the side panel when the work area is at most `limit` pixels wide.
  void FoldOnNarrowWorkArea(int32_t limit);
  void CreateMatchParts();
  // Opens a page of the shop or pay server: directly offline, else through
  // the hall (links_.pages is set).
  void OpenServerPage(const std::string& url);
  // Steps of the tournament screens and the detail board.
  void ShowClosingBoard(const char* board);
  void ShowSignUpBoard(const char* board, int32_t feeGap);
  bool CreateResultDialog();
  void DrawResultPortrait();
  CImageButton* AddResultButton(const char* image, uint32_t eventId, double x, double y);
  void ShowResultShade(const EngineRect& area);
  CEngineSprite* MakeDetailBoard(double z);

  // --- fields
  GameFrameLinks links_;
  CEventQueue* eventQueue_ = nullptr;
  bool maximized_ = true;
  int32_t normalX_ = 100;
  int32_t normalY_ = 100;
  int32_t dragAnchorX_ = -1;
  int32_t dragAnchorY_ = -1;
  int32_t sidePanelWidth_ = 0;
  int32_t shownPanelWidth_ = 0;
  CGameView* mainGame_ = nullptr;
  CEngineArea* subSystem_ = nullptr;
  CEngineSprite* titleBar_ = nullptr;
  CEngineSprite* leftEdge_ = nullptr;
  CEngineSprite* rightEdge_ = nullptr;
  CEngineSprite* bottomEdge_ = nullptr;
  CEngineSprite* caption_ = nullptr;
  int32_t titleBarHeight_ = 25;
  int32_t sideEdgeWidth_ = 3;
  int32_t bottomEdgeHeight_ = 3;
  CImageButton* closeButton_ = nullptr;
  CImageButton* fitButton_ = nullptr;
  CImageButton* minimizeButton_ = nullptr;
  CImageButton* settingsButton_ = nullptr;
  CImageButton* helpButton_ = nullptr;
  CImageButton* shopButton_ = nullptr;
  SplitterBar* splitter_ = nullptr;
  CNumberDisplay* rankDigits_ = nullptr;
  CRichTextBox* resultText_ = nullptr;
  CEngineSprite* resultDialog_ = nullptr;
  CEngineImage* matchAnimation_ = nullptr;
  CEngineImage* waitingAnimation_ = nullptr;
  CEngineImage* autoPlayAnimation_ = nullptr;
  CEngineSprite* quitBoard_ = nullptr;
  CEngineSprite* systemBoard_ = nullptr;
  CImageButton* signUpButton_ = nullptr;
  CImageButton* withdrawButton_ = nullptr;
  TaskGroup* matchTaskGroup_ = nullptr;
  int32_t statusBoardCloseSeconds_ = 15;
  CImageFontText* signUpFeeText_ = nullptr;
  CImageFontText* countdownText_ = nullptr;
  CImageFontText* eliminationText_ = nullptr;
  CImageFontText* tablesLeftText_ = nullptr;
  uint64_t countdownTask_ = 0;
  std::array<int32_t, MATCH_RESULT_WORDS> lastMatchResult_{};
  CEngineSprite* resultShade_ = nullptr;
  CEngineSprite* detailBoard_ = nullptr;
  CImageButton* detailBoardButton_ = nullptr;
  int32_t shownUserId_ = -1;
  int32_t shownCharacter_ = -1;
  bool detailPinned_ = false;
  CEngineObject* forceQuitDialog_ = nullptr;
  bool filled_ = true;
};

}  // namespace shell
