#pragma once
// The two-player game's table view "MainGame": two chairs and 72 tiles, its
// own sprites, boards, layout and claim handling, and the game's own
// features: ready-hand options and declaration, tile exchange, doubling, the
// win hint, the tasks bar, the information and ready-hand boards and the
// activity widgets. The frame's factory makes the one instance.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "shell/web/PageOpener.h"
#include "table/view/CMahjongTableView.h"
#include "table/duo/DuoActivitiesLink.h"
#include "table/duo/DuoViewCalls.h"
#include "table/boards/TablePanels.h"
#include "table/sprites/TilesHiddenUnderBoards.h"

class CEngineBlock;
namespace platform {
class IniFile;
}
class CEngineCursor;
class CNumberDisplay;

namespace shell {
struct PlayerRecord;
}

namespace table {

class CDuoGameData;
class CDuoRequestClient;
class CDuoTileSprite;
class CGameResultPanel;
class CBigWinnerPanel;
class SubsidyWorker;

// What the two-player view reaches outside itself, handed over by the factory.
struct DuoTableLinks {
  shell::CGameApp* app = nullptr;
  net::IGameApp* services = nullptr;
  CDuoRequestClient* requests = nullptr;
  CDuoGameData* store = nullptr;
  net::IReplayHost* replayHost = nullptr;
  // The shop's page and window.
  shell::PageOpener* pages = nullptr;
};

class CDuoTableView : public CMahjongTableView,
                      public IDuoTableView,
                      public IDuoActivities,
                      public IDuoActivityHost,
                      public IAutoRefillHost {
 public:
  static constexpr int CHAIRS = 2;
  static constexpr int TING_AUTO_INTERVAL = 3;
  static constexpr int TING_CELLS = 10;
  static constexpr int BUTTON_SHADOWS = 6;
  // The ready-hand button is the game's sixth claim kind.
  static constexpr int CLAIM_KIND_TING = 6;
  static constexpr int VOICE_OWN_KONG = 2;
  static constexpr int VOICE_KONG_ON_DISCARD = 4;
  static constexpr double REPLAY_PANEL_CENTRE = 100.0;
  // Places the replay panel at the table's top left corner, wholly inside the window.
  static void PlaceReplayPanel(CEngineObject& panel);
  static constexpr double REPLAY_PANEL_TOP_DEPTH = 20000.0;

  explicit CDuoTableView(const DuoTableLinks& links);
  ~CDuoTableView() override;

  CDuoGameData* GetGameData() const { return duoLinks_.store; }
  CDuoRequestClient* GetRequestClient() const { return duoLinks_.requests; }
  shell::CGameApp* GetApp() const { return duoLinks_.app; }
  int GetOwnChair() const override { return OwnChair(); }

  // --- what the installed activities use of the view (IDuoActivityHost)
  bool IsLookerOn() const override { return CMahjongTableView::IsLookerOn(); }
  uint32_t GetOwnUserId() const override;
  bool IsGameRunning() const override;
  uint32_t GetActivityTicks() const override;
  void SendActivityMessage(uint32_t innerId, net::Bytes data) override;
  void RequestPrizeList(int32_t flag) override;
  void RequestRecentExchanges() override;
  void AddActivityChatLine(const std::string& markup) override;
  void ApplySilverChange(net::Bytes record) override;
  CEngineActor* GetActivityCreator() override { return IsRegistered() ? this : nullptr; }
  EngineRect GetActivityArea() const override;
  EngineRect GetOwnLevelPanelRect() const override;
  int32_t GetActivityGameFlags() const override;
  CEngineObject* GetTicketIcon() override;
  TicketStore& GetTicketStore() override;
  void SendTicketExchange(int32_t prizeIndex, const std::string& phone, const std::string& second,
                          const std::string& third, int32_t tickets) override;
  void SetActivityStatusText(const std::string& text, bool shown) override;
  int64_t QuerySafeBoxBalance() override;
  AutoRefillLinks GetAutoRefillLinks() override;
  void DrawRankingBoard(const std::array<RankingRowTexts, RANKING_ROWS>& rows, const RankingRowTexts& own) override;
  int32_t GetOwnLevel() const override;
  int32_t GetOwnExperience() const override;
  int32_t GetSignInGateWord() const override { return StartDataWord(START_SIGN_IN_SWITCH); }
  // A word of the start data; 0 past its end.
  int32_t StartDataWord(size_t offset) const;
  // Null without an application or outside the seats.
  const shell::PlayerRecord* OwnSeatRecord() const;
  bool IsRankingBoardShown() const;
  void CloseBoardsBut(TableBoard opening) override;
  void RequestOwnLevelInfo(int32_t experience, int32_t levels, int32_t difference) override {
    RequestLevelInfo(experience, levels, difference, 0);
  }
  void SetSignInNextDay(int32_t index) override { m_nSignInDays = index; }
  // OnLevelUpdate, UpdateLotteryProgress, OnBigWinnerRowsDone, OnChestOpened
  // and OnTicketsConverted serve the installed activities too.

  // --- engine object
  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;
  using CMahjongTableView::HandleEvent;
  void Layout() override;
  void OnInitDone() override;
  void ResetForNewRound() override;
  void OnGameStart() override;
  void RequestSubsidyConfig() override;
  void RequestSubsidy(int claimArgument, int second) override;
  int CheckSubsidyEligibility(std::span<const uint8_t> configuration) override;
  // In replay mode the panel sits with its centre at (100, 100) above the table.
  void CreateReplayPanel() override;
  // Replay mode: the replay the program was started with is opened; the start data and the table
  // record take the words of its header and table block; both boards are bound in chair order.
  void StartReplayTable();
  // Offline: both chairs' boards bound, the start button and its slogan shown.
  void ShowOfflineTable();
  // The table as the view was made, before any record of a table came: what a
  // table entered anew starts from.
  void ResetTable();

  // --- the game's constants
  int GetTileIdLimit() const override { return 72; }
  uint32_t GetTileSetFlags() const override { return 0x80003000; }
  int GetTileCount() const override { return 72; }
  int GetReservedCount() const override { return 28; }
  int GetHandRowSize() const override { return 18; }
  int GetHandTileCount() const override { return 14; }
  // The two-player set: the first suit and the honours and flowers.
  int IsTableTile(int32_t tile) const override;

  // --- creation
  // Events the view's own widgets send it.
  static constexpr uint32_t EVENT_VOLUME = 80001136;
  static constexpr uint32_t EVENT_MUSIC_SWITCH = 80001137;
  static constexpr uint32_t EVENT_SOUND_SWITCH = 80001138;
  static constexpr uint32_t EVENT_SORT = 80001140;
  static constexpr uint32_t EVENT_AUTO_PLAY = 80001141;
  static constexpr uint32_t EVENT_HIDE_SKILL = 80001142;
  static constexpr uint32_t EVENT_SHOW_SKILL = 80001143;
  static constexpr uint32_t EVENT_VOLUME_PANEL_LEFT = 80001151;
  static constexpr uint32_t EVENT_SKILL_BAR_SHOWN = 80001158;
  static constexpr uint32_t EVENT_SKILL_BAR_HIDDEN = 80001159;
  static constexpr uint32_t EVENT_TEN_ROUND_LOTTERY = 80001193;
  static constexpr uint32_t EVENT_TEN_ROUND_LOTTERY_TIP = 80001194;
  static constexpr uint32_t EVENT_OPEN_CHEST = 80001195;
  static constexpr uint32_t EVENT_GO_CLAIM = 80001196;
  static constexpr uint32_t EVENT_ACTIVITY_CLOSE = 80001197;
  // Children that follow their parent: position, depth, visibility and the rest.
  static constexpr uint32_t FOLLOW_LINK_FLAGS = 0x1BC0EB;
  static constexpr int32_t EXCHANGE_FEE_WIDTH = 214;
  static constexpr int32_t EXCHANGE_FEE_HEIGHT = 20;
  static constexpr int32_t EXCHANGE_FEE_FONT_SIZE = 13;
  static constexpr int32_t EXCHANGE_FEE_FONT_WEIGHT = 400;
  static constexpr uint32_t EXCHANGE_FEE_TEXT_COLOUR = 0xEDFFB9;
  static constexpr double FAN_WARNING_DEPTH = 13000.0;
  // The option boxes' tile pictures from the box's left edge.
  static constexpr int32_t CHOW_OPTION_FIRST_TILE_X = 37;
  static constexpr int32_t KONG_OPTION_FIRST_TILE_X = 23;
  static constexpr int32_t OPTION_TILE_STEP = 26;
  static constexpr uint32_t EVENT_CHEST_OPENED = 80001199;
  static constexpr uint32_t EVENT_LOTTERY_TIMER = 80001200;
  static constexpr uint32_t EVENT_RECHARGE = 80001203;
  static constexpr uint32_t EVENT_SUBSIDY = 80001206;
  // The subsidy worker's attempt, handed to the UI thread: an id of its own, since 80001208 and
  // 80001209 are the recharge buttons of the skinned message box.
  static constexpr uint32_t EVENT_SUBSIDY_ATTEMPT = 80001241;
  static constexpr uint32_t EVENT_RANKING = 80001210;
  static constexpr uint32_t EVENT_RANKING_CLOSE = 80001211;
  static constexpr uint32_t EVENT_AUTO_REFILL = 80001216;
  // The refill check a while after each hand, and the refill keypad's answer
  // (param1 the amount, param2 the answer).
  static constexpr uint32_t CMD_CHECK_AUTO_REFILL = 80001217;
  static constexpr uint32_t CMD_AUTO_REFILL_ANSWER = 80001218;
  static constexpr uint32_t AUTO_REFILL_CHECK_DELAY_MS = 2000;
  // The engine's turn after the view's creation: the parts no first frame
  // shows are made then.
  static constexpr uint32_t CMD_MAKE_HIDDEN_PARTS = 80001242;
  // Events of the game's own timers, buttons and animations.
  static constexpr uint32_t EVENT_LEVEL_INFO = 80000015;
  static constexpr uint32_t EVENT_KONG_DRAW_RESULT = 80001113;
  static constexpr uint32_t EVENT_FLOWER_DRAW_RESULT = 80001114;
  static constexpr uint32_t EVENT_TILE_DRAWN = 80001160;
  static constexpr uint32_t EVENT_TING_BUTTON = 80001169;
  static constexpr uint32_t EVENT_KEEP_STAKE = 80001170;
  static constexpr uint32_t EVENT_DOUBLE_STAKE = 80001171;
  static constexpr uint32_t EVENT_EXCHANGE = 80001172;
  static constexpr uint32_t EVENT_KEEP_TILES = 80001173;
  static constexpr uint32_t EVENT_WIN_HINT_WIN = 80001174;
  static constexpr uint32_t EVENT_WIN_HINT_DOUBLE = 80001175;
  static constexpr uint32_t EVENT_WIN_TILES_UNFOLD = 80001177;
  static constexpr uint32_t EVENT_WIN_TILES_FOLD = 80001178;
  static constexpr uint32_t EVENT_EXCHANGE_SORTED = 80001179;
  static constexpr uint32_t EVENT_FLOWER_SHOWN = 80001183;
  static constexpr uint32_t EVENT_CHOW_OPTION = 80001184;
  static constexpr uint32_t EVENT_CHOW_OPTION_ENTER = 80001185;
  static constexpr uint32_t EVENT_CHOW_OPTION_LEAVE = 80001186;
  static constexpr uint32_t EVENT_KONG_OPTION = 80001187;
  static constexpr uint32_t EVENT_KONG_OPTION_ENTER = 80001188;
  static constexpr uint32_t EVENT_KONG_OPTION_LEAVE = 80001189;
  static constexpr uint32_t EVENT_EXCHANGE_FEE = 80001190;
  static constexpr uint32_t EVENT_TING_ANIMATION = 80001191;
  static constexpr uint32_t EVENT_DISCARDED = 80001192;
  static constexpr uint32_t EVENT_FAN_WARNINGS_OFF = 80001202;
  static constexpr uint32_t EVENT_SIGN_IN = 80001212;
  static constexpr uint32_t EVENT_SIGN_IN_CLOSE = 80001213;
  static constexpr uint32_t EVENT_SIGN_IN_POPUP = 80001214;
  static constexpr uint32_t EVENT_TING_TILE = 80001225;
  static constexpr uint32_t EVENT_TING_HINTS_CLOSE = 80001176;
  static constexpr uint32_t EVENT_WIN_TILES_FOLDED = 80001180;
  static constexpr uint32_t EVENT_EXCHANGE_TILE_MOVED = 80001181;
  static constexpr uint32_t EVENT_EXCHANGE_DONE = 80001182;
  static constexpr uint32_t EVENT_LOTTERY_PRIZE = 80001199;
  static constexpr uint32_t EVENT_SUBSIDY_GRANTED = 80001207;
  static constexpr uint32_t EVENT_SIGN_IN_CLAIM = 80001215;
  static constexpr uint32_t EVENT_EXCHANGE_CLICK = 80001227;
  // A replacement draw's result {chair, tile, wall place, flags word, ...}, sent with its event.
  static constexpr size_t DRAW_RESULT_WORDS = 8;
  using DrawResult = std::array<uint32_t, DRAW_RESULT_WORDS>;
  static constexpr uint32_t EVENT_SHOW_ACT = 80001221;
  static constexpr uint32_t CURSOR_RESOURCE_NORMAL = 288;
  static constexpr uint32_t CURSOR_RESOURCE_HAND = 291;
  static constexpr uint32_t PIXEL_HIT = 4;
  static constexpr uint32_t DIGIT_FLAGS = 2;
  static constexpr double SKILL_BAR_DEPTH = 9999.0;
  // Above the settlement's boards, whose frames reach under the buttons at the table's right edge on the
  // narrow table beside the open side panel (their figures stay clear); under the boards a player opens.
  static constexpr double ACTIVITY_BUTTON_DEPTH = 65000.0;
  static constexpr double RANKING_FRAME_DEPTH = 70001.0;
  static constexpr uint32_t LOTTERY_TIMER_MS = 60000;
  // Slider centres from the volume panel's top left corner.
  static constexpr int32_t MUSIC_SLIDER_X = 42;
  static constexpr int32_t SOUND_SLIDER_X = 119;
  static constexpr int32_t SLIDER_Y = 117;
  static constexpr int32_t SLIDER_START_VALUE = 50;
  void CreateTileSprites() override;
  void CreatePlayerBoards(int chairs) override;
  void CreateActionButtons() override;
  // The exchange fee line and the three chow or kong option boxes with their tile pictures.
  void CreateExchangeFeeText();
  void CreateOptionBoxes(CEngineImage** boxes, CEngineImage** tiles, int tilesPerBox, int32_t firstTileX);
  void CreateToolbar() override;
  void CreatePanels() override;
  void CreateInputCatcher() override;
  void LoadAiWeights() override;
  // A button that sends the event to the view, without a tool tip.
  CImageButton* CreateViewButton(const char* skinName, uint32_t eventId, bool handCursor, uint32_t imageFlags);
  // Null without the side panels' maker.
  CSlider* CreateVolumeSlider(int32_t x, uint32_t changeEvent);
  // The ten-round lottery board with its buttons, images and digits.
  void CreateLotteryGroup();
  // The ranking icon; the board itself comes when it first shows.
  void CreateRankingGroup();
  // The ranking board, made hidden on first use where the last layout stands it.
  CEngineSprite& RankingFrame();
  // The layout's place for the board; the board goes there once it is made.
  void PlaceRankingFrame(double x, double y);
  void PlaceRightColumn(const EngineRect& area);
  int32_t RightColumnDrop(const EngineRect& area) const;
  int32_t GetRightColumnDrop() const override { return RightColumnDrop(GetActivityArea()); }
  // The ten-round board's two counters (rounds up to 50, draws left of 5) and its chest.
  void SetTenRoundCounters(int32_t rounds, int32_t drawsUsed, bool chestAllowed);
  CNumberDisplay* CreateDigits(const char* skinName, double z);
  // The automatic refill buttons of a player or the see-cards buttons of a
  // looker-on, small or large, in the bottom right corner.
  void LayoutCornerButtons(const EngineRect& area, bool small, bool lookerOn);
  // The small automatic refill button shown and the large one hidden, or the reverse.
  void ShowAutoRefillButton(bool small);
  // The table's state (80000011): the family's, then the activity widgets.
  void ShowTableState() override { RefreshActivityWidgets(); }
  // Widgets with a small and a large form switch above this area width.
  static constexpr int32_t SMALL_WIDGETS_MAX_WIDTH = 1080;
  // Words of the start data that switch the activity widgets on.
  static constexpr size_t START_SUBSIDY_SWITCH = 1080;
  static constexpr size_t START_SUBSIDY_ACTIVITY = 1084;
  static constexpr size_t START_RANKING_SWITCH = 1088;
  static constexpr size_t START_SIGN_IN_SWITCH = 1092;
  void PlaceSkillBar(const EngineRect& area);

  // --- two chairs: the own chair is seat 3, the other seat 1
  void GetOtherTwo(int index, int& first, int& second) const override;
  int PrevSeat(int seat) const override;
  int NextSeat(int seat) const override;
  int OppositeSeat(int seat) const override;
  int ChairToSeat(int chair) const override;
  int OppositeChair(int chair) const override;

  // --- the game level's share of the sink and the client (IDuoTableView)
  int StoreActionOptions(int chair, int count, const uint8_t* records) override;
  void SetWinOnDiscard(bool on) override { m_bWinOnDiscard = on ? 1 : 0; }
  int CountRefusedRecords() const override { return CMahjongTableView::CountRefusedRecords(); }
  void ShowRoundHeader() override;
  void OnRoundEnd(net::Bytes record) override;
  void LeaveEndedHand() override;
  // The family's clearing serves the sink too.
  void ClearTableTiles() override { CMahjongTableView::ClearTableTiles(); }
  void RefreshSeatBoards() override;
  void ShowWinningTiles(int show, int shape) override;
  void ShowWinHint(int show) override;
  void SetWinHintValues(int32_t fans, int32_t amount) override;
  void ShowOpponentCanWin(int32_t amount) override;
  void OnTingDeclared(net::Bytes record) override;
  bool ShowsTileAwayFrom(int32_t chair, int32_t tile, bool thrownFits) const override;
  bool ShowsTileAt(int32_t chair, int32_t tile) const override;
  void OnTingVoice(int32_t chair) override;
  void OnDoubleChosen(net::Bytes record) override;
  void OnExchangePhaseDealt() override;
  void OnTilesExchanged(net::Bytes record, int newFlowerCount, const int32_t* newFlowers) override;
  void ShowDoublingOffer(int32_t chair, int32_t count) override;
  // The installed activities, else the view's own share of them.
  IDuoActivities* GetActivities() override { return activities_ ? activities_.get() : this; }
  void OnTileDiscarded(net::Bytes data) override;
  void OnFlower(net::Bytes data) override;

  // --- activities (IDuoActivities)
  void UpdateLotteryProgress(net::Bytes record) override;
  void OnBigWinnerRowsDone(net::Bytes record) override;
  void OnBigWinnerRowsDone(net::Bytes record, bool listBuilt) override;
  void OnChestOpened(net::Bytes record) override;
  void ShowRankingBoard(net::Bytes record) override;
  void OnLevelUpdate(net::Bytes record) override;
  void OnTicketsConverted(net::Bytes record) override;

  // --- the game's claim buttons and own actions
  int CompleteDiscardKong() override;
  int CompletePungClaim() override;
  int DeclareAddedKong(int32_t tile) override;
  int DeclareConcealedKong(int32_t tile) override;
  void EnableAllClaimButtons(int enable) override;
  void EnableClaimButton(int kind, int enable) override;
  void OfferSelfDrawnWin(uint32_t flags) override;
  void OnChowButton() override;
  int OnHandTileEvent(EngineEvent* ev) override;
  void OnKongButton() override;
  void OnPassButton() override;
  void OnPungButton() override;
  void PlaceClaimButtons() override;
  int RequestWin() override;
  void ShowClaimButtonSet(int show) override;
  int DiscardTile(int place) override;
  void ReplaceFlower(int place) override;
  void DoAutoAction() override;
  void DrawTile() override;
  int FindConcealedKongTiles() override;
  virtual void HideChowOptions();
  virtual void HideKongOptions();
  // --- the game's events: replacement draws, the exchange click, flowers on the boards and voices
  // A copy of the result goes with the event after the delay; the view keeps it until then. The
  // timer task is answered.
  uint64_t PostDrawResult(uint32_t eventId, uint32_t delayMs, const uint32_t result[DRAW_RESULT_WORDS]);
  void DropPendingDrawResults();
  size_t PendingDrawResultCount() const { return m_PendingDrawResults.size(); }
  virtual void OnDrawResult(uintptr_t block);
  void StartReplacementDraw(const uint32_t result[RESULT_WORDS]) override {
    PostDrawResult(EVENT_KONG_DRAW_RESULT, REPLACEMENT_DELAY_MS, result);
  }
  virtual void OnOwnTileDrawn();
  // The drawn tile, when it is a flower, replaced (the declared hand's way after a ready hand).
  virtual void ReplaceFirstFlower();
  // 0 when the click is refused.
  virtual int32_t OnExchangeTileClicked(CMahjongTileSprite* sprite);
  virtual void ShowBoardFlower(int32_t chair, int32_t tile);
  // The own re-sort after the own exchange: the raised tiles go down and the hand is sorted.
  virtual void OnExchangeSorted(int32_t exchanged, int32_t chair);
  // The pointer on an option box raises the own tiles it would use, and lowers them again.
  virtual void MarkChowOption(uintptr_t index, bool on);
  virtual void MarkKongOption(uintptr_t index, bool on);
  virtual void ChooseKongOption(int32_t tile);
  // The ready-hint board closed: the claim row as it was offered, the hand lowered, clicks plain.
  virtual void CloseTingHints();
  // The winning-tile panel folded where it stands, its unfold button shown.
  virtual void FoldWinningTilePanel();
  // A tile of the exchange has landed on the wall; a sprite the view does not own is ignored.
  virtual void OnExchangeTileMoved(uintptr_t sprite);
  // The exchange animation is over: the dice, the tasks bar, and on a narrow table the level tips.
  virtual void OnExchangeAnimationDone();
  virtual void ShowLotteryPrize(int32_t prize);
  // The minute after a round or at the panels: an idle table closes the client.
  virtual void OnIdleMinuteOver();
  virtual void OnSubsidyButton();
  virtual void ShowSubsidyGranted(int32_t silver);
  void MarkOwnTiles(const std::function<bool(const CMahjongTileSprite&)>& marked, bool on);
  bool IsTingDeclared(int32_t chair) const override;
  bool IsFemale(int32_t chair) const;
  void PlayVoice(int seat, const char* name) override;
  void PlaySeatVoice(int seat, const char* sound);
  // --- the game's turn: discards, draws, flowers, the claims a discard offers and the own-hand tiles
  // A thrown tile at the seat's discard point (the one shown there before goes to the river).
  void ThrowTile(int seat, CMahjongTileSprite* sprite);
  // The option bits a discard record gives the own chair.
  uint32_t OwnOfferBits(net::Bytes data) const;
  // Whether the declared ready hand wins on the tile: not listed, listed below the room's minimum
  // fans, or listed and reaching it.
  static constexpr int DECLARED_NOT_LISTED = 0;
  static constexpr int DECLARED_BELOW_MINIMUM = 1;
  static constexpr int DECLARED_REACHES = 2;
  int DeclaredWinOn(int32_t tile) const;
  virtual void OfferClaims(int32_t chair, int seat, int32_t tile, uint32_t bits);
  int FlashFrameWindow();
  // Raises the tile the pointer entered, lowering any other: 0 when it is raised already.
  int LiftHandTile(CMahjongTileSprite* sprite);
  void UseCursor(uint32_t cursor);
  // --- the game's wall, deal, clock, information boxes and hand restarts
  void BuildWall() override;
  // The hand sprites at a deal and at a restore: both rows' thirteen places, then the fourteenth
  // places and the own tile ids.
  void DealHands() override;
  void ResetHands() override;
  int GetSideStackCount(int side) override;
  int GetSideWallStart(int side) override;
  void GetWallStackCounts(int32_t counts[4]) override;
  // Place 0 of the chair's row, for a fourteenth tile.
  virtual void GiveDrawnTilePlace(int chair);
  void HideClock() override;
  void ShowClock() override;
  // Turns the clock hand one step every 30 ms through the directions between.
  void TurnClockHand(int from, int to) override;
  // A pung or chow claimed by seat 3 or 1, its tiles in rising shape order.
  void LayOutMeldOwn(int kind, const uint8_t* record, int fromRecord) override;
  void LayOutMeldTop(int kind, const uint8_t* record, int fromRecord) override;
  void PlaceClock() override;
  void OnDealDone() override;
  int32_t OnTableTaskEvent(EngineEvent* ev) override;
  // The end of the exchange phase's deal animation.
  virtual void OnExchangeDealShown();
  void PrepareNextHand() override;
  void RestartHand() override;
  void ShowGameInfoBig(int show) override;
  void ShowGameInfoSmall() override;
  void ShowToolbarButtons() override;
  virtual void ShowStartButton();
  void OnStartButton() override;
  void StartRoundClock();
  // The game start's parts: what a player or looker-on is shown, the tiles the record puts on
  // the table, and the boards' marks from it.
  virtual void ShowGameStartWidgets(std::span<const uint8_t> record);
  virtual void RestoreTableTiles();
  virtual void ArrangeRestoredHand();
  virtual void RestoreBoardMarks(std::span<const uint8_t> record);
  // Both players' doubling words hidden: at the deal's end and in a table record of play.
  void HideDoubleMarks();
  // The application's round history (score ring, totals, rounds played) from the table record.
  void RestoreRoundHistory(std::span<const uint8_t> record);
  // What a record restores with a hand in play or between hands alike: the
  // boards' offline marks, flowers and ready marks, and the round history.
  void RestoreSeatsAndHistory(std::span<const uint8_t> record);
  // Every pool sprite back in the pool and every place empty.
  void FreeAllTileSprites();
  virtual void ShowDoublingBanner(int state, int show);
  virtual void ShowExchangeBanner(int state, int show);
  virtual void PlayEffectSound(const char* name);
  virtual void CreateDiBaoThread();
  // What the view's workers post their events to it with, from their own
  // threads: the UI thread hands each to the view. Empty without a window.
  TableEventPoster PosterForWorkers() const;
  // An automatic subsidy attempt is due: its worker hands it over.
  void RaiseSubsidyFlag();
  // One automatic subsidy attempt: the configuration asked for, when due.
  void AutoRequestSubsidy();
  // The worker's attempt on the UI thread; during a game it waits for the round's end.
  void OnSubsidyAttempt();
  // The subsidy activity of the start data, -1 for none.
  int32_t SubsidyActivityId() const;
  virtual void CreateSoapThread();
  static int32_t IndexOfMax(const int32_t* values, int from, int to);

  // --- the game's ready-hand selection, declaration, hints and the ready-hand board
  // The own-hand click mode of the ready-hand selection.
  static constexpr int32_t CLICK_MODE_TING = 6;
  // A win offered in the action flags of a table record.
  static constexpr uint32_t OFFER_FLAG_WIN = 0x8;
  // A declared hand plays itself on the clock; otherwise the family's tick.
  void OnClockTick() override;
  // The exchange click while tiles are exchanged, the ready-hand click during the selection.
  void BindHandClickEvent(CMahjongTileSprite* sprite) override;
  virtual void EnterTingSelection();
  virtual void DimNonTingTiles();
  virtual void OnTingTileClicked(CDuoTileSprite* sprite);
  virtual int SendTingDeclaration(int32_t tile);
  virtual int DiscardAfterTing(int index);
  virtual int SendTingDiscard(int32_t tile);
  virtual int ReplaceFlowerAfterTing(int index);
  virtual void TingAutoStep(int fromClock);
  virtual void ClearRaisedTiles();
  virtual void RestoreTableState();
  virtual void CreateTingBoard();
  virtual void ShowTingHints(int32_t tile);
  virtual void HideTingHints(int close);
  virtual void PlaceTingBoard();
  // The board's close box at its top right corner, or on the hand's top where the corner is among
  // the hand's tiles.
  void PlaceTingClose();
  // The ready-hand choice ends: its board, raised tiles and chow and kong options go.
  void EndTingSelection();
  static int ShapeToStripFrame(int shape);
  virtual void ShowTingFanWarning(int show);
  virtual void ShowWinFanWarning(int show);
  virtual void ShowRoomFanRule(int show);
  virtual void PlayTingAnimation();
  // --- the game's tile exchange, doubling, tasks bar, win hint, winning-tile panel, banners and wind labels
  virtual void ShowExchangeControls(int show);
  virtual int SendTileExchange(int choice, int chair);
  virtual void UpdateExchangeFee();
  // The fee's percentage at a player's level: 100 below level 21.
  static int32_t ExchangeFeeLevelPercent(int level);
  // Exchanging `tiles` tiles: the full fee, and the fee after the room's discount bands and the level's percentage.
  struct ExchangeFee {
    int64_t full = 0;
    int64_t fee = 0;
  };
  ExchangeFee ComputeExchangeFee(int tiles, int32_t level) const;
  // The fee line: its background and one text centred on it.
  virtual void DrawExchangeFeeLine(const char* text);
  // A sixth tile is refused: the limit shows on the fee line for half a second.
  void ShowExchangeLimit();
  // The chat line and the silver taken for a chair's exchange.
  void ChargeExchangeFee(int32_t chair, const ExchangeFee& fee);
  void ReplaceExchangedTiles(std::span<const uint8_t> record, int count);
  // A banner gets its image; it appears and loops its strip when asked to, and hidden it stops.
  void SetPhaseBanner(CEngineImage* banner, const char* image, bool appear, int show);
  virtual void ShowDoubleChoiceButtons(int show);
  virtual int SendDoubleChoice(int choice, int chair);
  virtual void PlaceDoubleCountBoard(int chair);
  virtual void CreateTasksBar();
  virtual void ShowTasksBar(int show);
  virtual void UpdateTasksBar(int placeOnly);
  // The tile strip's frame of a task's tile: 0-8 the suit, 9-15 the honours.
  static int32_t TaskTileFrame(int32_t tileIndex);
  // The tasks that use the bar of fans and doublings.
  static bool IsFanOrDoublingTask(int32_t kind);
  virtual void CreateWinHintPanel();
  virtual void LayoutWinHint();
  virtual void LayoutOpponentBoard();
  virtual void HideOpponentCanWin();
  // The doubling instead of a win (the hint's button): 1 when the server took it.
  virtual int RequestDouble();
  // The depth of the own hand's tiles and what stands over them, `start` without a hand.
  double DepthAboveOwnHand(double start) const;
  // The doubling-count board at full opacity for a chair, showing count - 1.
  void ShowDoubleCount(int chair, int32_t count);
  virtual void CreateWinningTilePanel();
  virtual void LayoutWinningTilePanel();
  virtual void HideWinningTilePanel();
  // A word of the own declared ready hand, and its number of winning tiles (at most one per cell).
  int32_t DeclaredWord(size_t offset) const;
  int DeclaredWinningTileCount() const;
  void DrawWinningTileCell(int cell, int highlight);
  void ShowOfferedFansOnWinningTile(int32_t fans);
  virtual void LayoutBanners();
  virtual void LayoutPhaseButtons();
  virtual void PlaceWindLabels();
  void LiftOffOwnRiver(CEngineImage& label);
  // On the 600-high table: the upper label drops below the opposite river's rows it meets, and a
  // lifted lower label that meets the clock stands left of it.
  void DropOffOppositeRiver(CEngineImage& label);
  void KeepLeftOfClock(CEngineImage& label);
  void MoveLastDiscardToRiver(int seat) override;
  virtual void ShowWindLabels(int show);
  // A wind label that a settlement board meets would show cut by the board's edge: it is hidden, and
  // shows again where a new layout puts it clear of the boards.
  void ShowWindLabelsClearOfSettlement();
  // The wall and river tiles the edges of the settlement's shown boards cut, and the river tiles the
  // win hint's edges cut, hidden while those show; those hidden before shown again first.
  void HideTilesCutByBoards();
  // Every tile hidden so shown again, for the settlement's boards to find their places over them.
  void ShowTilesCutByBoards() { m_TilesCutByBoards.ShowAgain(); }
  // --- the game's chow and kong choices, the claim state and the claim animations
  virtual void ShowChowOptions(const int32_t* options, int count);
  virtual void ShowKongOptions(int count);
  virtual void ClearClaimState();
  static int CompareShapes(const int32_t* first, const int32_t* second);
  virtual void CollectConcealedKongs();
  virtual int CollectChowOptions(int32_t* pairs, int& count);
  virtual int DoChow(int useFirstPair, int32_t tileA, int32_t tileB);
  static int CompareChowOptions(const int32_t* first, const int32_t* second);
  virtual void CreateClaimAnimations();
  virtual void PlaceClaimAnimations();
  virtual void PlayChowAnimation();
  virtual void PlayPungAnimation();
  virtual void PlayKongAnimation();
  // --- the game's table widgets, sound, the skill bar, the information board and the settlement panel buttons
  virtual void RefreshActivityWidgets();
  void PlayBackgroundMusic() override;
  void ToggleVolumePanel() override;
  void OnMusicSliderChanged() override { OnMusicVolumeChanged(); }
  void OnSoundSliderChanged() override { OnSoundVolumeChanged(); }
  // Sets a sound channel's volume, held to the sound module's range 0.0-1.0 (the effects and voices
  // play louder than their slider).
  void SetChannelVolume(uint32_t channel, double volume);
  virtual void OnMusicVolumeChanged();
  virtual void OnSoundVolumeChanged();
  virtual void ShowSkillBar(int32_t show);
  void SlideToolbar(int open) override { ShowSkillBar(open); }
  virtual void ResetToolbar();
  void ToggleSettingsBoard() override;
  // The settings board and the refill box from the side panels' maker,
  // hidden; once only, whoever asks first.
  virtual void CreateTablePanels();
  // Hidden parts are made off the first frame's path, on the engine's next
  // turn (each is also made at once where it is asked for before that).
  void MakeHiddenPartsLater();
  void MakeHiddenParts();
  // The parts only a hand shows (the win hint and the doubling boards, the ready-hand board, the
  // winning-tile panel, the claim animations), hidden at the first frame: made once, by
  // MakeHiddenParts or by the first function that shows or draws one, and then placed as the last
  // layout placed the others. Functions that only hide or lay out leave parts not yet made alone.
  // Each takes a depth of its own when it shows, so the time of its making shows nowhere.
  void MakeHandParts();
  // The refill button: the refill box shows at the panels' depth.
  virtual void ShowAutoRefillBox();
  // The end of a hand: a player's refill check follows a while later.
  void ScheduleAutoRefillCheck();
  // --- what the refill box reaches (IAutoRefillHost); the refill's settings
  // and the refill itself go on to the installed activities.
  std::string GetUserDataPath() const override;
  void SetAutoRefill(int64_t threshold, bool on) override;
  bool IsGamePlaying() const override;
  bool IsOwnChairStarted() const override;
  bool IsOnlyWatching() const override { return IsLookerOn(); }
  int64_t GetCarriedSilver() const override;
  void AutoRefillFromSafeBox(int64_t threshold) override;
  virtual void CloseResultPanel();
  virtual void ContinueAfterResult();
  virtual void PlayVoiceByNumber(int seat, int32_t tile);
  virtual void ShowGameInfo(int show);
  virtual void DrawGameInfo();
  // Beside the table's middle, placed again with each layout.
  void PlaceGameInfo();
  // The board (the family's big information box), its tile, digits and pictures.
  void CreateGameInfo();
  virtual void ShowSubsidyButton(int show);
  virtual void ShowRankingButton(int show);

  // --- the game's own operations
  virtual void ShowResultPanel();
  // The sprite that shows the tile on the table (not in the wall); null when none does.
  const CMahjongTileSprite* FindShownTile(int32_t tile) const;
  // A refused start check: why, in the chat, once between two hands.
  void SayStartRefused(const std::string& why);
  // Auto-play's discard: the hand place whose tile leaves the best-scoring hand (ties to the lower
  // place), scored with the weights of the program ini's [AI] section.
  static constexpr int AUTO_SHAPES = 49;
  static constexpr int AUTO_COLOURS = 5;
  using AutoHand = std::array<int32_t, HAND_PLACES>;
  using ShapeCounts = std::array<int32_t, AUTO_SHAPES>;
  using ColourCounts = std::array<int32_t, AUTO_COLOURS>;
  virtual int32_t PickAutoDiscard();
  virtual int32_t ScoreHandWithout(const AutoHand& hand, const ShapeCounts& unseen, const ColourCounts& meldColours,
                                   int skip);
  void LoadAiWeights(const platform::IniFile& ini);
  int PickAutoPlayPlace() override;
  void PlayDrawnTileOnTimeout() override;
  // The exchange shop window's size; it opens centred on the view's area.
  static constexpr int32_t SHOP_DIALOG_WIDTH = 554;
  static constexpr int32_t SHOP_DIALOG_HEIGHT = 380;
  virtual void ToggleLotteryBoard();
  virtual void OnOpenChestButton();
  virtual void OpenShopPage();
  virtual void HideLotteryBoard();
  virtual void ToggleRankingBoard();
  virtual void HideRankingBoard();
  virtual void RequestLevelInfo();
  // The table's level request of a new player, sent once after the records
  // already queued: a burst of arrivals costs one request, not one each.
  void RequestLevelInfoAfterQueue();
  // Nothing for a looker-on or a recording; user id 0 is the own user.
  virtual void RequestLevelInfo(int32_t first, int32_t second, int32_t third, uint32_t userId);
  virtual void CreateSignInPanel();
  virtual void ToggleSignInPanel();
  virtual void HideSignInPanel();
  // Hidden from a looker-on.
  virtual void ShowSignInIcon(bool show);
  // The exchange-ticket icon placed again for the area and whether a hand is played.
  virtual void LayoutTicketIcon();

  // --- own fields
  int32_t m_nWeightShape = 0;
  int32_t m_nWeightJiang = 0;
  int32_t m_nWeightPnPn = 0;
  int32_t m_nWeightShun = 0;
  int32_t m_nWeightUse = 0;
  CEngineImage* m_pClockHandStart = nullptr;
  // The clock hand's steps still to show, and the task that delivers them.
  std::array<int32_t, CLOCK_HAND_STEPS> m_aClockHandSteps{};
  uint64_t m_hClockHandTask = 0;
  std::array<int32_t, CHAIRS> m_bTingDeclared{};
  int32_t m_nActionOptionCount = 0;
  std::array<std::array<uint8_t, ACTION_OPTION_BYTES>, MAX_ACTION_OPTIONS> m_ActionOptions{};
  std::array<uint8_t, ACTION_OPTION_BYTES> m_PendingActionOption{};
  // The shape of the winning tile a win is offered on, highlighted on the panel; -1 for none.
  int32_t m_nOfferedWinningShape = -1;
  CEngineImage* m_pTingBoard = nullptr;
  CImageButton* m_pBtnTingClose = nullptr;
  CEngineImage* m_pTingCapLeft = nullptr;
  CEngineImage* m_pTingCapRight = nullptr;
  CEngineImage* m_pTingPointer = nullptr;
  std::array<CEngineSprite*, TING_CELLS> m_apTingCells{};
  int32_t m_bTingSelecting = 0;
  CImageButton* m_pBtnWinTilesHide = nullptr;
  CImageButton* m_pBtnWinTilesShow = nullptr;
  std::array<CEngineSprite*, TING_CELLS> m_apWinTileCells{};
  CEngineImage* m_pWinTilesTop = nullptr;
  CEngineImage* m_pWinTilesBottom = nullptr;
  CGameResultPanel* m_pResultPanel = nullptr;
  TilesHiddenUnderBoards m_TilesCutByBoards;
  // Made by the side panels' library (TablePanels.h); null without it.
  CEngineBlock* m_pSettingsBoard = nullptr;
  CEngineCursor* m_pCursor = nullptr;
  CImageButton* m_pTingButton = nullptr;
  std::array<CEngineImage*, BUTTON_SHADOWS> m_apButtonShadows{};
  int32_t m_nTingAutoTicks = 0;
  int32_t m_nTingAutoInterval = TING_AUTO_INTERVAL;
  CImageButton* m_pDoubleButton = nullptr;
  CImageButton* m_pNoDoubleButton = nullptr;
  std::array<int32_t, CHAIRS> m_abDoubleChosen{};
  CImageButton* m_pWinHintDoubleButton = nullptr;
  CImageButton* m_pWinHintWinButton = nullptr;
  CEngineImage* m_pWinHint = nullptr;
  CNumberDisplay* m_pWinHintFans = nullptr;
  CNumberDisplay* m_pWinHintSilver = nullptr;
  CEngineSprite* m_pOpponentBoard = nullptr;
  CEngineImage* m_pOpponentBoardText = nullptr;
  int32_t m_bWinOnDiscard = 0;
  CEngineImage* m_pDoubleCountBoard = nullptr;
  CEngineImage* m_pDoubleCountLabel = nullptr;
  CNumberDisplay* m_pDoubleCountDigits = nullptr;
  CNumberDisplay* m_pTaskRewardDigits = nullptr;
  CNumberDisplay* m_pTaskDoubleDigits = nullptr;
  CEngineImage* m_pTaskIcon = nullptr;
  CEngineImage* m_pTaskBack = nullptr;
  CEngineImage* m_pTaskBar = nullptr;
  CEngineImage* m_pTaskFailCover = nullptr;
  CEngineImage* m_pTaskDone = nullptr;
  CEngineImage* m_pTaskFans = nullptr;
  CEngineImage* m_pTaskDouble = nullptr;
  CEngineImage* m_pTaskTile = nullptr;
  std::array<int32_t, CHAIRS> m_bExchanged{};
  CImageButton* m_pExchangeButton = nullptr;
  CImageButton* m_pKeepTilesButton = nullptr;
  CEngineSprite* m_pExchangeFeeText = nullptr;
  std::array<int64_t, CHAIRS> m_anExchangeFee{};
  std::array<int32_t, CHAIRS> m_anExchangeWord2{};
  std::array<int32_t, CHAIRS> m_anExchangeLevel{};
  std::array<int32_t, CHAIRS> m_anExchangeWord4{};
  CEngineSprite* m_pInfoTileSprite = nullptr;
  CEngineImage* m_pInfoWindImage = nullptr;
  CEngineImage* m_pInfoHandNumberImage = nullptr;
  CEngineImage* m_pInfoHandLabel = nullptr;
  CEngineImage* m_pInfoDealerRepeatImage = nullptr;
  // The game information board was last drawn in the small screens' pictures.
  bool m_bInfoDrawnSmall = false;
  CEngineImage* m_pWindLabelEast = nullptr;
  CEngineImage* m_pWindLabelWest = nullptr;
  bool m_bWindLabelsShown = false;
  std::array<CEngineImage*, 3> m_apChowOptionBoxes{};
  std::array<CEngineImage*, 9> m_apChowOptionTiles{};
  std::array<int32_t, 6> m_ChowOptions{};
  std::array<CEngineImage*, 3> m_apKongOptionBoxes{};
  std::array<CEngineImage*, 12> m_apKongOptionTiles{};
  std::array<int32_t, 3> m_aKongOptionTiles{};
  CEngineImage* m_pAnimBackdrop = nullptr;
  CEngineImage* m_pAnimTing = nullptr;
  CEngineImage* m_pAnimChow = nullptr;
  CEngineImage* m_pAnimPung = nullptr;
  CEngineImage* m_pAnimKong = nullptr;
  bool handPartsMade_ = false;
  CEngineImage* m_pDoublingBanner = nullptr;
  CEngineImage* m_pExchangeBanner = nullptr;
  CEngineImage* m_pFanWarning = nullptr;
  int32_t m_bExchangeSorting = 0;
  // The chat said why the start check was refused, once between two hands.
  bool startRefusalSaid_ = false;
  CBigWinnerPanel* m_pBigWinnerPanel = nullptr;
  std::unique_ptr<shell::ShopDialog> m_pShopDialog;
  CImageButton* m_pBtnActivityClose = nullptr;
  CImageButton* m_pBtnOpenChest = nullptr;
  CImageButton* m_pBtnGoClaim = nullptr;
  CImageButton* m_pBtnTenRoundLottery = nullptr;
  CImageButton* m_pBtnTenRoundLotteryTip = nullptr;
  CEngineImage* m_pLotteryInfo = nullptr;
  CEngineImage* m_pChestImage = nullptr;
  CEngineImage* m_pPrizeBar = nullptr;
  CNumberDisplay* m_pPrizeDigits = nullptr;
  CNumberDisplay* m_pLotteryDigitsA = nullptr;
  CNumberDisplay* m_pLotteryDigitsB = nullptr;
  CImageButton* m_pBtnSubsidy = nullptr;
  int32_t m_nSubsidyThreshold = 0;
  int32_t m_nSubsidyDailyLimit = 0;
  uint64_t m_hLotteryTimer = 0;
  int32_t m_bLotteryOpen = 0;
  CImageButton* m_pBtnRecharge = nullptr;
  CImageButton* m_pBtnRanking = nullptr;
  // Null until the board first shows; the centre the last layout gave it.
  CEngineSprite* m_pRankingFrame = nullptr;
  std::optional<std::pair<double, double>> m_RankingCentre;
  CEngineSprite* m_pRankingInner = nullptr;
  CEngineSprite* m_pRankingTitle = nullptr;
  CImageButton* m_pBtnRankingClose = nullptr;
  // The top three's medals on the ranking board as last drawn.
  std::vector<CEngineSprite*> m_RankingMedals;
  int32_t m_nSignInDays = 0;
  CImageButton* m_pBtnAutoRefill = nullptr;
  CImageButton* m_pBtnAutoRefillSmall = nullptr;
  CEngineBlock* m_pAutoRefillBox = nullptr;
  CImageButton* m_pBtnAskCardViewSmall = nullptr;
  CImageButton* m_pBtnShowAct = nullptr;
  int32_t m_bTicketRequestPending = 0;
  std::vector<std::unique_ptr<DrawResult>> m_PendingDrawResults;

 private:
  // The round's parts: the boards' detail panels closed, the chat line of its start, the advert
  // page's ranking, the state it clears, the hands laid open at its end with the win voice, the
  // start button or not, the lottery timer and the widgets.
  void CloseBoardDetailPanels();
  // Each player board shows its player as the hand's state asks: by the face during a hand, by the
  // level panel between hands.
  void RefreshPlayerBoards();
  void AddRoundHeaderLine();
  void RefreshAdvertRanking();
  void ClearRoundState();
  void LayOpenHands(std::span<const uint8_t> result);
  void SettleLastDiscards(std::span<const uint8_t> result);
  void PlayWinVoice(std::span<const uint8_t> result);
  void OfferNextRound(int32_t winner);
  void RestartLotteryTimer();
  void ShowRoundEndWidgets(std::span<const uint8_t> record);
  void LayOutClaimedMeld(int seat, int kind, const uint8_t* record, int fromRecord);
  // The claim choices: the claim row hidden while options show, the boxes, the tiles raised above
  // the ready-hand board, the claim records by kind (1-6).
  void HideClaimRow();
  void PlaceOptionBox(CEngineImage* box, double x);
  void ShowOptionTile(CEngineImage* image, int32_t tile);
  void BindOptionBox(CEngineImage* box, const uint32_t events[3], uintptr_t clickA, uintptr_t clickB, int index);
  void RaiseShapeAboveBoard(int32_t tile);
  ActionOption* ClaimOption(int kind);
  void PlayClaimAnimation(CEngineImage* image);
  // The ready hand: whether a stored option discards the shape, and whether one of those options
  // wins on some tile with the room's minimum fans.
  bool IsTingDiscardShape(int32_t shape) const;
  bool TingDiscardReachesMinimum(int32_t shape) const;
  // The ready-hand request's payload with the one tile.
  std::vector<uint8_t> TingPayload(int32_t tile) const;
  // One strip cell: the tile, its fans, its unseen count and the stamp below the minimum.
  void DrawTingCell(CEngineSprite* cell, const uint8_t* option, int32_t index);
  // The one fan-warning banner with the picture, shown animated or hidden.
  void ShowFanWarning(const char* picture, int show);
  // The own tile thrown after its request: clock, turn, voice, discard place and the row.
  void ShowOwnDiscard(int32_t tile);
  // The declared hand's drawn tile: a flower replaced, else the tile thrown.
  void PlayDeclaredDrawnTile();

  DuoTableLinks duoLinks_;
  // A level request waits in the engine's queue.
  bool levelRequestQueued_ = false;
  // Made through the installed maker; gone before the view's parts.
  std::unique_ptr<IDuoActivities> activities_;
  // Stopped and joined before the view goes.
  std::unique_ptr<SubsidyWorker> subsidyWorker_;
};

}  // namespace table
