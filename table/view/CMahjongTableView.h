#pragma once
// The mahjong family's table view "MainGame": the pool of tile sprites and
// the places they take (wall, hand rows, rivers), a player board per seat,
// the dice, the countdown clock, the start, see-cards and claim buttons, the
// toolbar and the effect images; server notifications become table
// animations and clicks become requests. Seats: 0 left, 1 top, 2 right,
// 3 bottom (the own chair); every per-seat array is indexed by seat.

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/EngineRect.h"
#include "net/GameScreens.h"
#include "platform/LittleEndian.h"
#include "shell/frame/GameView.h"
#include "table/data/ActionOption.h"

class CImageButton;
class CEngineImage;
class CEngineSprite;
class GameCore;
struct EnginePoint;
struct InputState;

namespace net {
class CMahjongRequestClient;
}

namespace table {

class IGameData;
class CMahjongTileSprite;
class CSlider;
class CMahjongDigits;
class CMahjongPlayerBoard;
class SortParticleEmitter;

// What the family view reaches outside itself.
struct TableViewLinks {
  shell::CGameApp* app = nullptr;
  net::IGameApp* services = nullptr;
  net::CMahjongRequestClient* requests = nullptr;
  IGameData* store = nullptr;
  net::IReplayHost* replayHost = nullptr;
};

// What a meld or kong layout reads: 16 little-endian words, the copy of a claim request's payload or
// one rebuilt from the table record's meld lists. Word 3 the meld's chair, word 4 the chair the tile
// came from, word 5 the claimed or kong tile, words 6-8 the other tiles (-1 where there is none).
using MeldLayoutRecord = std::array<uint8_t, 64>;
constexpr int MELD_WORD_CHAIR = 3;
constexpr int MELD_WORD_FROM_CHAIR = 4;
constexpr int MELD_WORD_TILE = 5;
constexpr int MELD_WORD_OWN_TILES = 6;

// Where a board the player opens at the table's middle stands across: at the middle, or, wider than the
// table (beside the open side panel on a small screen), from the table's left edge, above the panel.
inline double OpenedBoardCentreX(const EngineRect& area, double width) {
  return std::max(area.left + (area.right - area.left) / 2.0, area.left + width / 2);
}

inline int32_t MeldWord(const uint8_t* record, int word) {
  return static_cast<int32_t>(platform::ReadLe32(record + 4 * word));
}

class CMahjongTableView : public shell::CGameView, public net::IMahjongTableView {
 public:
  static constexpr int SEATS = 4;
  static constexpr int POOL_SIZE = 168;
  static constexpr int HAND_PLACES = 32;
  static constexpr int RIVER_PLACES = 36;
  static constexpr int TILE_METRICS = 26;
  static constexpr int TILE_METRICS_BY_HEIGHT = 17;
  static constexpr int TURN_WORDS = 21;
  static constexpr int CLOCK_HAND_STEPS = 10;
  // The one-second clock task and a step of the clock hand's turn.
  static constexpr uint32_t EVENT_CLOCK_TICK = 80000107;
  static constexpr uint32_t EVENT_CLOCK_HAND_STEP = 80001156;
  static constexpr uint32_t CLOCK_TICK_MS = 1000;
  static constexpr int CLAIM_OPTIONS = 9;
  static constexpr double BUTTON_DEPTH = 10000.0;
  static constexpr double DICE_DEPTH = 5000.0;
  static constexpr double CLOCK_DIGITS_DEPTH = 10500.0;
  static constexpr double SORT_EFFECT_RAISE = 3000.0;
  static constexpr int TOOLTIP_WIDTH = 120;
  static constexpr uint32_t SLOGAN_COLOUR_KEY = 0xFF00FF;
  // The channel attribute of a sound's volume.
  static constexpr uint32_t CHANNEL_VOLUME = 2;

  // The pointer entering and leaving an own hand tile, for a looker-on and for a player; the right
  // button pressed, dragged and released on one.
  static constexpr uint32_t EVENT_HAND_ENTER_LOOKER = 80001117;
  static constexpr uint32_t EVENT_HAND_LEAVE_LOOKER = 80001118;
  static constexpr uint32_t EVENT_HAND_ENTER = 80001119;
  static constexpr uint32_t EVENT_HAND_LEAVE = 80001120;
  static constexpr uint32_t EVENT_HAND_RBUTTON_DOWN = 80001125;
  static constexpr uint32_t EVENT_HAND_RBUTTON_DRAG = 80001126;
  static constexpr uint32_t EVENT_HAND_RBUTTON_UP = 80001127;
  // A tile a looker-on points at shows a little faded.
  static constexpr double LOOKED_AT_ALPHA = 0.8;
  // Click events of the own hand tiles, by what a click means (the click mode).
  static constexpr uint32_t EVENT_HAND_PUNG_CHOICE = 80001121;
  static constexpr uint32_t EVENT_HAND_KONG_CHOICE = 80001122;
  static constexpr uint32_t EVENT_HAND_CHOW_CHOICE = 80001123;
  static constexpr uint32_t EVENT_HAND_PLAY = 80001124;
  static constexpr uint32_t EVENT_HAND_IDLE = 80001128;
  // Values of m_nPendingClaim and of the clock direction.
  static constexpr int32_t CLAIM_NONE = 0;
  static constexpr int32_t CLAIM_PUNG = 1;
  static constexpr int32_t CLAIM_KONG = 2;
  static constexpr int32_t CLAIM_CHOW = 3;
  static constexpr int32_t CLAIM_WIN = 4;
  // Claim buttons by kind.
  static constexpr int CLAIM_KIND_PUNG = 1;
  static constexpr int CLAIM_KIND_KONG = 2;
  static constexpr int CLAIM_KIND_CHOW = 3;
  static constexpr int CLAIM_KIND_WIN = 4;
  static constexpr int CLAIM_KIND_PASS = 5;
  static constexpr int32_t CLOCK_OWN_SEAT = 6;
  static constexpr int OWN_SEAT = 3;

  // Click events of the action buttons.
  static constexpr uint32_t EVENT_START = 80001129;
  static constexpr uint32_t EVENT_ASK_CARD_VIEW = 80001130;
  static constexpr uint32_t EVENT_CHOW = 80001131;
  static constexpr uint32_t EVENT_PUNG = 80001132;
  static constexpr uint32_t EVENT_KONG = 80001133;
  static constexpr uint32_t EVENT_WIN = 80001134;
  static constexpr uint32_t EVENT_PASS = 80001135;
  // The replacement tile after an own kong comes 200 ms after the kong, with the kong's 8-word
  // result record.
  static constexpr uint32_t REPLACEMENT_DELAY_MS = 200;
  static constexpr int RESULT_WORDS = 8;
  static constexpr uint32_t EVENT_VOLUME_BUTTON = 80001136;
  static constexpr uint32_t EVENT_MUSIC_BUTTON = 80001137;
  static constexpr uint32_t EVENT_SOUND_BUTTON = 80001138;
  static constexpr uint32_t EVENT_SORT_BUTTON = 80001140;
  static constexpr uint32_t EVENT_AUTO_PLAY_BUTTON = 80001141;
  static constexpr uint32_t EVENT_HIDE_SKILL_BUTTON = 80001142;
  static constexpr uint32_t EVENT_SHOW_SKILL_BUTTON = 80001143;
  static constexpr uint32_t EVENT_VOLUME_PANEL_LEAVE = 80001151;
  static constexpr uint32_t EVENT_MUSIC_SLIDER = 80001152;
  static constexpr uint32_t EVENT_SOUND_SLIDER = 80001153;
  static constexpr uint32_t EVENT_BUTTON_LAST = 80001154;
  // Ranges the router hands on whole: view tasks, table tasks and own-hand tile input.
  static constexpr uint32_t EVENT_VIEW_TASK_FIRST = 80001155;
  static constexpr uint32_t EVENT_VIEW_TASK_LAST = 80001166;
  // Completions of the view's tasks: the toolbar slid open or closed, the drawn tile in place 0,
  // the sort effect's sparks over, the sort image at the hand, the caishen animation over.
  static constexpr uint32_t EVENT_TOOLBAR_OPENED = 80001158;
  static constexpr uint32_t EVENT_TOOLBAR_CLOSED = 80001159;
  static constexpr uint32_t EVENT_DRAWN_TILE_SETTLED = 80001160;
  static constexpr uint32_t EVENT_SORT_PARTICLES_DONE = 80001162;
  static constexpr uint32_t EVENT_SORT_IMAGE_ARRIVED = 80001163;
  // The sort image has faded out: it is hidden, not left at its last place as the table narrows.
  static constexpr uint32_t EVENT_SORT_IMAGE_FADED = 80001164;
  static constexpr uint32_t EVENT_CAISHEN_DONE = 80001165;
  static constexpr uint32_t EVENT_TABLE_TASK_FIRST = 80001106;
  static constexpr uint32_t EVENT_TABLE_TASK_LAST = 80001115;
  static constexpr uint32_t EVENT_HAND_TILE_FIRST = 80001116;
  // Events of the scene root, the see-cards box and the settings board.
  static constexpr uint32_t EVENT_SEE_CARDS_ANSWER = 80000007;
  static constexpr uint32_t EVENT_TABLE_STATE = 80000011;
  static constexpr uint32_t EVENT_SEAT_BOARDS = 80000012;
  static constexpr uint32_t EVENT_PLAYER_ENTERED = 80000014;
  static constexpr uint32_t EVENT_PLAYER_LEFT = 80000016;
  static constexpr uint32_t EVENT_ARRANGE_TABLE = 80000018;
  static constexpr uint32_t EVENT_HIDE_CLOCK = 80000053;
  static constexpr uint32_t EVENT_OPEN_SETTINGS = 80000084;
  static constexpr uint32_t EVENT_SETTINGS_APPLIED = 80000085;
  static constexpr uint32_t EVENT_IDLE_TABLE = 80000109;
  static constexpr uint32_t EVENT_TABLE_CLICK = 80000110;
  // The view's own: the boards of the players who arrived since the engine's last turn take their chairs.
  static constexpr uint32_t EVENT_SHOW_ARRIVED_MARKS = 80001243;
  // Events of the deal animation: one seat's hand is shown (param1 the seat), the deal is over.
  static constexpr uint32_t EVENT_DEAL_SEAT_SHOWN = 80001109;
  static constexpr uint32_t EVENT_DEAL_DONE = 80001110;

  // Payload sizes of the table requests.
  static constexpr size_t DISCARD_RECORD_BYTES = 360;
  static constexpr size_t DRAW_BYTES = 96;
  static constexpr size_t PASS_BYTES = 40;
  static constexpr size_t FLOWER_BYTES = 44;
  static constexpr size_t WIN_BYTES = 48;
  static constexpr size_t CLAIM_BYTES = 64;

  explicit CMahjongTableView(const TableViewLinks& links);
  ~CMahjongTableView() override;

  // --- engine object
  // The game's view builds its own table.
  void OnCreate() override = 0;
  int32_t HandleEvent(EngineEvent* ev) override;
  void Layout() override;
  void OnInitDone() override;
  // Events the sink sends (IEventTarget): handed to the engine handler.
  void HandleEvent(uint32_t eventId, uintptr_t param1, uintptr_t param2) override;

  // --- creation, once, by OnCreate
  virtual void CreateDice();
  // The game makes its own sprites, boards, toolbar and input catcher.
  virtual void CreateTileSprites() = 0;
  virtual void CreatePlayerBoards(int chairs) = 0;
  virtual void CreateActionButtons();
  virtual void CreateToolbar() = 0;
  virtual void CreateClock();
  virtual void CreatePanels();
  virtual void CreateInputCatcher() = 0;
  virtual void LoadAiWeights() {}
  shell::CGameApp* GetApplication() const { return links_.app; }
  IGameData* GetGameDataStore() const { return links_.store; }
  // A button child of the view (hidden, as every new engine object); no
  // tool tip without a text.
  virtual CImageButton* CreateButton(const char* skinName, const EngineEvent& click, const char* toolTip,
                                     bool handCursor, uint32_t buttonFlags, uint32_t childFlags);
  // An engine sprite of the skin image's size with the image drawn on it.
  CEngineSprite* CreateFramedSprite(const char* skinName);
  // The same, hidden, the image drawn when it first shows.
  CEngineSprite* CreateFramedSpriteDrawnWhenShown(const char* skinName);
  // The first free sprite of the pool, null when all are in use.
  CMahjongTileSprite* FindFreeTileSprite() const;
  // Whether every pool sprite stands in exactly one place (wall, hand row,
  // discard point or river) or in none and is free, and every place holds a
  // pool sprite; when not, `fault` says where it first fails. A sprite lost
  // or held twice would be drawn twice or never come back to the pool.
  bool CheckTileSprites(std::string& fault) const;
  // How many records the view's handlers have refused so far: a caller that acts on a record
  // beside the view (a win offer) compares the count before and after handing it over.
  int CountRefusedRecords() const { return m_nRefusedRecords; }

  // --- the family's constants
  virtual int GetTileIdLimit() const { return 168; }
  virtual uint32_t GetTileSetFlags() const { return 0; }
  virtual int CanPlayJoker() const { return 1; }
  virtual int GetTileCount() const { return 152; }
  virtual int GetReservedCount() const { return 0; }
  virtual int GetHandRowSize() const { return 18; }
  virtual int GetHandTileCount() const { return 14; }
  // Whether a tile id belongs to the table's tile set.
  virtual int IsTableTile(int32_t tile) const { return tile >= 0 && tile < GetTileCount(); }

  // --- seats and chairs (the view's own; the store's are not used here)
  virtual void GetSideSeats(int seat, int& first, int& second) const;
  virtual void GetOtherTwo(int index, int& first, int& second) const;
  virtual int SeatToChair(int seat) const;
  virtual int PrevSeat(int seat) const;
  virtual int NextSeat(int seat) const;
  virtual int OppositeSeat(int seat) const;
  virtual int ChairToSeat(int chair) const;
  virtual int PrevChair(int chair) const;
  virtual int NextChair(int chair) const;
  virtual int OppositeChair(int chair) const;

  // --- table state the view's operations share
  // Tile sizes by screen (the chat colours too): width buckets small,
  // medium, large and huge, height buckets up to 600, 900 and above.
  static constexpr int BUCKET_SMALL = 0;
  static constexpr int BUCKET_MEDIUM = 1;
  static constexpr int BUCKET_LARGE = 2;
  static constexpr int BUCKET_HUGE = 3;
  static int GetWidthBucket(int32_t screenWidth, const EngineRect& mainGame);
  static int GetHeightBucket(int32_t screenHeight);
  virtual void SetupTileMetrics();
  // The "MainGame" area of the scene root (the view's own without one).
  EngineRect GetMainGameRect() const;
  virtual void ClearTableTiles();
  virtual void RebuildWall();
  virtual void RelayoutHandRow(int seat);
  virtual void RefreshSeatBoards();

  // --- request builders: payloads written field by field for the family client
  virtual uint32_t SendDiscardRequest(int32_t tile);
  virtual bool SendDrawRequest(uint32_t result[8]);
  virtual int SendPassRequest();
  virtual int SendPungRequest();
  virtual bool SendKongRequest(uint32_t result[12]);
  virtual bool SendKongWithTilesRequest(int32_t tile1, int32_t tile2, int32_t tile3, uint32_t result[12]);
  virtual int SendChowRequest();
  virtual uint32_t SendPungFollowupRequest(uint8_t payload[64]);
  virtual uint32_t SendDiscardKongRequest(uint8_t payload[64], uint32_t result[8]);
  virtual uint32_t SendOwnKongRequest(int32_t tile, uint8_t payload[64], uint32_t result[8]);
  virtual uint32_t SendKongOnOptionRequest(int32_t tile1, int32_t tile2, int32_t tile3, uint8_t payload[64],
                                           uint32_t result[8]);
  virtual uint32_t SendChowChoiceRequest(int32_t tile1, int32_t tile2, uint8_t payload[64]);
  virtual bool SendFlowerRequest(int32_t tile, uint32_t result[8]);
  virtual uint32_t SendWinRequest();
  virtual uint32_t SendClaimWinRequest();
  virtual uint32_t SendTableMessage(uint32_t innerId, int32_t length, const void* data, bool withReply);

  // --- table state, controls, toolbar, volume, music and see-cards (event routing)
  virtual void ShowTableState();
  virtual void OnPlayerEntered(const uint8_t* playerRecord);
  virtual void OnPlayerLeft(const uint8_t* playerRecord);
  virtual void OnStartButton();
  virtual void OnClockTick();
  virtual void ToggleAutoPlay();
  virtual void AnimateSortHand();
  virtual void StartSortParticles();
  virtual void StepSortParticles();
  // The toolbar, the volume panel, its sliders and the music belong to the game.
  virtual void SlideToolbar(int open) = 0;
  virtual void ShowSkillButtons(int closed);
  virtual void ToggleVolumePanel() = 0;
  virtual void HideVolumePanelOnLeave(int32_t x, int32_t y);
  virtual void ToggleMusic();
  virtual void ToggleSound();
  virtual void OnMusicSliderChanged() = 0;
  virtual void OnSoundSliderChanged() = 0;
  virtual void RequestSeeCards();
  virtual void SendSeeCardsAnswer(uint32_t askerUserId, int allow);
  virtual void PlayBackgroundMusic() = 0;
  virtual void PlayArrangeTableSound();
  virtual void PlayTableSound(const char* name);
  // The settings board (the game's own; none in the family).
  virtual void ToggleSettingsBoard() {}
  // --- wall, hand rows and tile places
  virtual void GetHandRowRect(int seat, EngineRect& out);
  // The box around the seat's shown river tiles; false when none shows.
  bool GetShownRiverRect(int seat, EngineRect& out) const;
  // The wall's sides and the hands' sprites at the deal belong to the game.
  virtual void BuildWall() = 0;
  virtual void ShowWall(int show);
  virtual void GetWallStackCounts(int32_t counts[4]) = 0;
  virtual int GetSideStackCount(int side) = 0;
  virtual int GetSideWallStart(int side) = 0;
  virtual void SyncWallWithTable();
  virtual void StartDealAnimation();
  virtual void PlayDiscardSound(int seat);
  virtual void DealHands() = 0;
  virtual void ResetHands() = 0;
  virtual void RestoreMelds();
  virtual int GetLastMovableHandIndex(int seat);
  virtual int GetConcealedTileIds(int seat, int32_t ids[HAND_PLACES]);
  virtual int GetSelectedTileIds(int32_t* ids);
  virtual int FindHandTile(int seat, int32_t tile);
  virtual int HitTestOwnHand(int place, int32_t x, int32_t y);
  virtual int FindFlowerInHand();
  // Rows, rivers and discard points: a sprite taken from the pool, the wall or
  // a row is in exactly one place or back in the pool when an operation ends.
  virtual CMahjongTileSprite* TakeWallTileToHand(int seat, int wallPlace, int32_t tile);
  virtual CMahjongTileSprite* TakeTileFromRow(int seat, int32_t tile);
  virtual int HasDrawnTile(int seat);
  virtual int IsRowFaceUp(int seat);
  virtual void MoveHandTile(int from, int to);
  virtual void HideRowFaces(int seat);
  virtual void SetRowTiles(int seat, const int32_t tiles[HAND_PLACES]);
  // The tile of the meld holding the tile's shape that marks the meld.
  virtual CMahjongTileSprite* FindMeldTile(int seat, int32_t tile);
  virtual int HasLastDiscard(int seat);
  virtual void RestoreLastDiscard();
  // The number of tiles written.
  virtual int FillRowTiles(int seat, int fromZero, const int32_t tiles[HAND_PLACES]);
  virtual CMahjongTileSprite* TakeLastDiscard(int chair);
  virtual void ShowRowFaceUp(int seat, const int32_t tiles[HAND_PLACES]);
  virtual void ShowRowFaceUpFromZero(int seat, const int32_t tiles[HAND_PLACES]);
  virtual void ShowSingleTile(int seat, int32_t tile);
  virtual void MoveLastDiscardToRiver(int seat);
  virtual void RelayoutRiver(int seat);
  virtual CMahjongTileSprite* TakeLastRiverTile(int seat);
  // Restores from the table record: a damaged entry is skipped and the
  // record gets one line in the run log.
  virtual void RestoreRivers();
  virtual void RestoreFlowers();
  virtual void RestoreTurnState();
  virtual void DeselectAll();
  // --- hand arrangement, claim finding, click modes and voices
  // Tile lists are HAND_PLACES ids, -1 where empty; the own row is seat 3.
  virtual int CountFlowersInHand() const;
  virtual int HasDisabledTile() const;
  virtual int EnableOnlyFlowers();
  virtual void ClearTileList(int32_t tiles[HAND_PLACES]) const;
  // The view's own classification: flowers 144-151 have colour 5.
  virtual int GetTileColour(int32_t tile) const;
  virtual int GetTileFace(int32_t tile) const;
  // Colour * 10 + face; a joker substitute shows the first joker tile's face
  // unless the table shows substitutes as themselves.
  virtual int32_t GetDisplayShape(int32_t tile) const;
  virtual int CountTiles(const int32_t tiles[HAND_PLACES]) const;
  virtual int FindSameFaceTiles(int32_t tile, int32_t out[HAND_PLACES]) const;
  // Reorders the tile ids of places first..last of a row, highest display
  // shape first; the sprites keep their places.
  virtual void ArrangeHand(std::array<CMahjongTileSprite*, HAND_PLACES>& row, int first, int last);
  virtual void RemoveTileFromList(int32_t tiles[HAND_PLACES], int32_t tile) const;
  // The rules' tile tests and claim collectors with the table's joker tiles
  // and rule flags.
  virtual int IsFlower(int32_t tile) const;
  virtual int IsJoker(int32_t tile) const;
  virtual int IsJokerSubstitute(int32_t tile) const;
  virtual int FindPungTiles(const int32_t hand[HAND_PLACES], int32_t tile, int32_t out[HAND_PLACES]) const;
  virtual int FindKongTiles(const int32_t hand[HAND_PLACES], int32_t tile, int32_t out[HAND_PLACES]) const;
  virtual int FindChowTiles(const int32_t hand[HAND_PLACES], int32_t tile, int32_t out[HAND_PLACES]) const;
  virtual int GetPendingClaim() const;
  virtual void SetPendingClaim(int mode);
  virtual void BindHandClickEvent(CMahjongTileSprite* sprite);
  virtual void RebindHandClicks();
  virtual void EnableChowChoice();
  virtual const char* GetActionVoiceName(int index) const;
  // The game's voices by the seat's sex.
  virtual void PlayVoice(int seat, const char* name) = 0;
  // --- rows, rivers, clock and turn state
  // The clock hand's direction is seat x 2 (6 = the own seat); frames 0-7.
  virtual int GetClockDirection() const;
  virtual void SetClockDirection(int direction);
  virtual void TurnClockHand(int from, int to);
  // Shows the first frame 0-8 of the list (8 as 0) and marks it used (-1).
  virtual void StepClockHand(int32_t steps[CLOCK_HAND_STEPS]);
  virtual void SetClock(int32_t seconds);
  virtual int32_t GetClock() const;
  virtual void CountDownClock();
  virtual void ResetTurnState();
  // Meld layouts read a MeldLayoutRecord; fromRecord and
  // fromPool: the meld is rebuilt from the table record, its tiles taken from
  // the row by position (and a kong's fourth from the pool), none from the
  // discard points.
  virtual void LayOutMeld(int seat, int kind, const uint8_t* record, int fromRecord);
  virtual void LayOutMeldOwn(int kind, const uint8_t* record, int fromRecord);
  virtual void LayOutMeldTop(int kind, const uint8_t* record, int fromRecord);
  virtual void LayOutDiscardKong(int seat, const uint8_t* record, int fromPool);
  // --- own-hand input and own actions
  virtual int CompletePungClaim();
  virtual int ChowWithSelectedTiles();
  virtual int CompleteDiscardKong();
  virtual int DeclareConcealedKong(int32_t tile);
  virtual int DeclareAddedKong(int32_t tile);
  virtual int RequestWin();
  virtual void OfferSelfDrawnWin(uint32_t flags);
  virtual int CountKongCandidates();
  virtual int OnHandTileEvent(EngineEvent* ev);
  virtual void PlayHandTile(CMahjongTileSprite* sprite);
  virtual void ToggleChowTile(CMahjongTileSprite* sprite);
  virtual void ToggleKongTile(CMahjongTileSprite* sprite);
  // The replacement tile event with a copy of the kong's result record, which the game's view owns
  // until the event has used it.
  virtual void StartReplacementDraw(const uint32_t result[RESULT_WORDS]) = 0;
  virtual void DoAutoAction();
  virtual void DoAutoPlayStep();
  // The time-out's parts: a held-back pung or kong sent again, the own draw, and the drawn tile
  // played (a flower replaced, else the tile thrown and auto-play asked for).
  virtual void CompleteHeldClaim();
  virtual void DrawOnTimeout();
  virtual void PlayDrawnTileOnTimeout();
  // The hand place an auto-play step plays: the first concealed tile that is no joker; -1 for none.
  virtual int PickAutoPlayPlace();
  // The turn's own steps belong to the game.
  virtual int DiscardTile(int place) = 0;
  virtual void DrawTile() = 0;
  virtual void ReplaceFlower(int place) = 0;
  virtual int FindConcealedKongTiles() = 0;
  // --- action and claim buttons
  virtual void PlaceClaimButtons();
  virtual void ShowClaimButtonSet(int show);
  virtual void EnableAllClaimButtons(int enable);
  virtual void EnableClaimButton(int kind, int enable);
  virtual void CancelOwnClaimChoice();
  virtual int IsClaimButtonEnabled(int kind) const;
  // The top edge of the claim buttons' row where it is placed, shown or not
  // (windows over the table keep clear of it); none before the row is made.
  std::optional<int32_t> ClaimRowTop() const;
  // The top of the own side's rows between two columns of the scene: the claim row's, or that of
  // the own wall where its tiles stand between them, whichever is higher.
  std::optional<int32_t> OwnSideTop(int32_t left, int32_t right) const;
  // The top of the own hand's shown tiles between two columns of the scene; none where none stands.
  std::optional<int32_t> OwnHandTop(double left, double right) const;
  // Whether the kong or chow button shows its own image rather than a choice's (any other: true).
  bool ShowsOwnClaimImage(int kind) const;
  virtual int OnActionButton(EngineEvent* ev);
  virtual void OnPassButton();
  virtual void OnPungButton();
  virtual void OnKongButton();
  virtual void OnChowButton();
  virtual void OnWinButton();
  // --- kong layout and hand-row upkeep
  virtual void LayOutDiscardKongLeft(const uint8_t* record, int fromPool);
  virtual void LayOutDiscardKongTop(const uint8_t* record, int fromPool);
  virtual void LayOutDiscardKongRight(const uint8_t* record, int fromPool);
  virtual void LayOutDiscardKongOwn(const uint8_t* record, int fromPool);
  virtual void LayOutAddedKong(int seat, const uint8_t* record, int fromPool);
  virtual void LayOutConcealedKong(int seat, const uint8_t* record, int fromPool);
  virtual void LayOutOtherConcealedKong(int seat, const uint8_t* record, int fromPool);
  virtual void LayOutOwnConcealedKong(const uint8_t* record, int fromPool);
  virtual void InsertDrawnTile(int seat);
  virtual void CloseHandGap(int seat);
  // --- dice, deal steps and table effects
  virtual void ShowDiceThrow();
  virtual void OnDiceThrowDone();
  virtual void StartPauseTimer();
  virtual void OnDealDone();
  virtual void PlaceClock();
  virtual void OfferOwnTurnActions();
  virtual void ShowClock();
  virtual void HideClock();
  virtual void ShowGameInfoSmall();
  virtual void ShowGameInfoBig(int show);
  virtual void ShowToolbarButtons();
  virtual void ShowBankerDice();
  virtual void PrepareNextHand();
  virtual void RestartHand();
  virtual void ResetIdleTable();
  virtual void MarkHandStarted();
  virtual void MarkHandEnded();
  virtual void MarkHandStateTwo();
  virtual void ShowCaishenEffect();
  virtual int32_t OnTableTaskEvent(EngineEvent* ev);
  virtual int32_t OnViewTaskEvent(EngineEvent* ev);
  // --- hand dragging, waiting image, auto-play notices, tile metric scaling and the turn arrow
  virtual void BeginHandTileDrag(CMahjongTileSprite* sprite);
  virtual void DragHandTile(CMahjongTileSprite* sprite, int32_t x, int32_t y);
  virtual void EndHandTileDrag(CMahjongTileSprite* sprite);
  virtual void ShowWaitSolo();
  virtual void HideWaitSolo();
  virtual void ShowAutoPlayOn(int chair);
  virtual void ShowAutoPlayOff(int chair);
  virtual void SetAutoPlayState(int on);
  virtual void GetSeatCentre(int seat, EnginePoint& out);
  virtual void ShowTurnArrow(int seat, int32_t tile);
  virtual void HideTurnArrow();
  // The turn arrow, made hidden at its first use; null without its picture.
  CEngineImage* TurnArrow();
  static constexpr double TURN_ARROW_DEPTH = 5000.0;

  // --- the sink's table notifications
  void OnPlayerStarted(int32_t chair) override;
  void RefreshPlayerBoards() override;
  void OnSeeCardsAsked(net::Bytes data) override;
  void OnSeeCardsAnswered(net::Bytes data) override;
  void OnTileDrawn(net::Bytes data) override;
  void OnPung(net::Bytes data) override;
  void OnChow(net::Bytes data) override;
  void OnFlower(net::Bytes data) override;
  void OnHandsShown(net::Bytes data) override;
  void OnTableMessage(net::Bytes data) override;
  void OnKong(uint32_t notificationId, net::Bytes data) override;
  void OnPlayerOffline(uint32_t userId) override;
  void On229165(net::Bytes data) override;
  // 229180, 229185 and 229190 of the sink.
  void On229180(net::Bytes data) override { OnKongAnnounced(data); }
  void On229185(net::Bytes data) override { OnPungMeld(data); }
  void On229190(net::Bytes data) override { OnChowMeld(data); }
  virtual void OnKongAnnounced(net::Bytes data);
  virtual void OnPungMeld(net::Bytes data);
  virtual void OnChowMeld(net::Bytes data);
  // Inner ids of the table messages, with the data the record carries.
  virtual void OnTableGameMessage(uint32_t innerId, net::Bytes data);
  void RunPendingAction() override;

  // --- members
  int32_t m_nChairCount = 0;
  uint32_t m_nArrivedChairs = 0;  // a bit per chair whose board mark waits for the engine's turn
  int32_t m_nTableSides = 4;
  int32_t m_nClockExpiredTicks = 0;
  int32_t m_nLayoutMode = 1;
  float m_fMusicVolume = 0.5f;
  float m_fSoundVolume = 0.5f;
  int32_t m_nHandState = 0;
  int32_t m_nAutoPlayStepCount = 0;
  int32_t m_nAutoPlayStepLimit = 2;
  int32_t m_hMusicChannel = 0;
  int32_t m_bSortingHand = 0;
  int32_t m_bMusicOn = 1;
  int32_t m_bSoundOn = 1;
  int32_t m_bAutoPlay = 0;
  // The switch-off was asked and the server's answer is awaited: a second
  // click of the same gesture (a claim button, then its handler) asks no more.
  bool m_bAutoPlayOffAsked = false;
  int32_t m_bKongButtonNormal = 1;
  int32_t m_bChowButtonNormal = 1;
  int32_t m_bActionPending = 0;
  int32_t m_nAutoPlayOffTime = 0;
  // The hand tile whose right-button drag runs; null once it has dropped.
  CMahjongTileSprite* m_pDraggedTile = nullptr;
  uint64_t m_hClockTask = 0;
  // The per-hand turn state, reset at each hand.
  int32_t m_bTurnByDraw = 0;
  int32_t m_nClockDirection = 0;
  int32_t m_nClockFrame = 0;
  int32_t m_nPendingClaim = 0;
  int32_t m_bDiscardShown = 0;
  std::array<int32_t, TURN_WORDS - 5> m_aTurnState{};
  int32_t m_nHandTileWidth = 0;
  int32_t m_nHandTileHeight = 0;
  std::array<int32_t, TILE_METRICS> m_aTileMetrics{};
  std::array<int32_t, TILE_METRICS_BY_HEIGHT> m_aTileMetricsByHeight{};
  ActionOption m_PungOption;
  ActionOption m_KongOption;
  ActionOption m_ChowOption;
  ActionOption m_WinOption;
  ActionOption m_PassOption;
  std::array<ActionOption, CLAIM_OPTIONS - 5> m_aOtherOptions{};
  CMahjongDigits* m_pClockDigits = nullptr;
  CEngineImage* m_pClockHand = nullptr;
  CMahjongDigits* m_pInfoDigits = nullptr;
  std::array<CEngineImage*, 4> m_apDice{};
  CEngineImage* m_pCaishenImage = nullptr;
  CEngineImage* m_pWinEffect = nullptr;
  CEngineImage* m_pSortHandImage = nullptr;
  // The sort effect's sparks and their task, while they run.
  std::unique_ptr<SortParticleEmitter> m_pSortParticles;
  uint64_t m_hSortParticleTask = 0;
  std::minstd_rand m_SortRandom{std::random_device{}()};
  CEngineImage* m_pTurnArrow = nullptr;
  CEngineImage* m_pWaitSoloImage = nullptr;
  CEngineSprite* m_pSlogan = nullptr;
  CEngineSprite* m_pGameInfoBig = nullptr;
  CEngineSprite* m_pGameInfoSmall = nullptr;
  CEngineSprite* m_pSkillPanel = nullptr;
  CEngineSprite* m_pVolumePanel = nullptr;
  CSlider* m_pMusicSlider = nullptr;
  CSlider* m_pSoundSlider = nullptr;
  std::array<CMahjongTileSprite*, POOL_SIZE> m_apTileSprites{};
  std::array<CMahjongTileSprite*, POOL_SIZE> m_apWallTiles{};
  std::array<std::array<CMahjongTileSprite*, HAND_PLACES>, SEATS> m_apHandTiles{};
  std::array<CMahjongTileSprite*, SEATS> m_apLastDiscard{};
  std::array<std::array<CMahjongTileSprite*, RIVER_PLACES>, SEATS> m_apDiscardRiver{};
  std::array<CMahjongPlayerBoard*, SEATS> m_apPlayerBoards{};
  CImageButton* m_pBtnStart = nullptr;
  CImageButton* m_pBtnAutoPlay = nullptr;
  CImageButton* m_pBtnVolume = nullptr;
  CImageButton* m_pBtnSort = nullptr;
  CImageButton* m_pBtnMusicSwitch = nullptr;
  CImageButton* m_pBtnSoundSwitch = nullptr;
  CImageButton* m_pBtnHideSkill = nullptr;
  CImageButton* m_pBtnShowSkill = nullptr;
  CImageButton* m_pBtnAskCardView = nullptr;
  CImageButton* m_pBtnPass = nullptr;
  CImageButton* m_pBtnWin = nullptr;
  CImageButton* m_pBtnKong = nullptr;
  CImageButton* m_pBtnPung = nullptr;
  CImageButton* m_pBtnChow = nullptr;

 protected:
  const TableViewLinks& TableLinks() const { return links_; }
  int OwnChair() const;
  // The toolbar panel and its buttons, then the volume panel, along the
  // area's bottom left.
  void PlaceToolbar(const EngineRect& area);
  // The music and sound switches at these offsets from the volume panel's corner.
  void PlaceVolumeSwitches(int32_t musicX, int32_t soundX, int32_t y);
  bool IsLookerOn() const;
  // Own actions: a claim held back (210050) or completed.
  void HoldClaimBack(int32_t claim);
  void EndClaim();
  // A claimed meld needs a free group of places in the own row; without one nothing is sent.
  bool HasFreeOwnMeldPlace();
  // Flips an own concealed tile's selection; false for a tile a click may not select.
  bool ToggleOwnTile(CMahjongTileSprite* sprite);
  // The own kong of a selected tile: concealed while the face's other tiles stand in the hand,
  // added to an exposed pung; any other meld makes no kong.
  void DeclareOwnKong(int32_t tile);
  void PlaceTurnArrow(double x, double y, double angle);
  // Events of the scene root and the settings board, and a click on the bare table.
  void RouteTableEvent(EngineEvent* ev);
  void OnTableClick(const InputState* input);
  // The board of the chair's seat; null, with a line in the run log, for a chair without a seat.
  CMahjongPlayerBoard* BoardOfChair(int chair) const;
  // Every seated chair shown on its board, with the ready mark of a chair that has started.
  void ShowSeatedChairs(bool withReadyMarks);
  // A burst of arrivals marks each board once, on the engine's next turn; whatever clears or
  // marks the boards first shows the waiting marks, so the boards end as after each arrival.
  void ShowArrivedMarkLater(int chair);
  void ShowArrivedMarks();
  void SetStartButtonShown(bool show);
  // The start request; refused online, the client shows why and ends.
  void RequestStartOrQuit();
  void SetSwitchImage(CImageButton* button, bool on);
  // The seat of a chair named by a notification; -1, with a line in the run log, when it has none.
  int SeatOfChair(int32_t chair, const char* what) const;
  // Whether the record holds `bytes`; a shorter one is refused.
  bool Holds(net::Bytes data, size_t bytes, const char* what) const;
  // Refuses the record being handled: the line goes to the run log and the refusal is counted.
  void RefuseRecord(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  // The client plays (it is not a looker-on).
  bool IsPlayer() const;
  int32_t TurnSeconds() const;
  int32_t ClaimSeconds() const;
  void AddChat(const std::string& line);
  std::string SeatName(int chair) const;
  // A claimed pung (kind 1) or chow (kind 3) of a notification laid out in its seat's row.
  void LayOutNotifiedMeld(net::Bytes data, int kind, const char* what);
  // The seat's hand row; null for a seat outside 0-3.
  std::array<CMahjongTileSprite*, HAND_PLACES>* HandRow(int seat);
  // The top place of the seat's first free meld group (four places from the
  // row's end down) and how many melds lie above it; -1 when none is free.
  int FindMeldPlace(int seat, int& meldNumber);
  // Takes `count` tiles from the seat's last movable tile down, emptying
  // their places; takes nothing and answers false when one is missing.
  bool TakeRowEndTiles(int seat, int count, CMahjongTileSprite** out);
  // Sprites a layout took before it had to stop go back to the pool, hidden.
  static void ReturnToPool(std::initializer_list<CMahjongTileSprite*> sprites);
  // A player's own movable, enabled hand tile while no claim awaits its answer.
  bool CanDragHandTile(const CMahjongTileSprite* sprite) const;
  bool IsOwnPlayingChair(int chair) const;
  // The auto-play mark of the chair's board.
  void MarkAutoPlay(int chair, int on);
  // The own hand's last standing tile when the hand may be sorted now; null otherwise.
  CMahjongTileSprite* FindSortableHandEnd();
  // The sort effect's sparks gone at once, their task cancelled.
  void StopSortParticles();
  static int SortParticleStep(CEngineObject* object, void* params, GameCore* core, uint32_t elapsed);
  void OnDrawnTileSettled();
  void OnSortImageArrived();
  // The sort image's centre x kept on the table; its move to the own hand's sorted end; its fade.
  double SortImageXOnTable(double x) const;
  void MoveSortImageToHand(const CMahjongTileSprite* fallback);
  void FadeSortImage();
  // A layout during the sort effect keeps its image on the table.
  void KeepSortImageOnTable();

 private:
  // The dice pair from die `first`: thrown (shown, its strip run once) or hidden when both exist.
  void ThrowDicePair(int first);
  void HideDicePair(int first);
  void LayOutDiscardKongAt(int seat, const uint8_t* record, int fromPool);
  // Lays out the four tiles of a concealed kong, the fourth showing `tile`;
  // returns them to the pool when the row has no free meld group.
  void PlaceConcealedKong(int seat, CMahjongTileSprite* tiles[4], int32_t tile, int32_t fourthShown);
  void ShowPlaceFaceUp(int seat, int place);
  // Whether the table record is long enough to hold the rivers and flowers.
  bool HasRestoreLists();
  // A chair's tiles from the record's river or flower lists: -1 when the
  // count does not fit the list; tiles outside the set are left out. Every
  // damaged item counts in `damaged`.
  int ReadChairTiles(int chair, size_t lists, size_t counts, int32_t out[RIVER_PLACES], int& damaged);
  // A zeroed payload of `size` bytes with the request head.
  std::vector<uint8_t> NewPayload(size_t size) const;
  // The claim fields +16 chair, +20 tile, then tiles from +24.
  std::vector<uint8_t> ClaimPayload(const ActionOption& option, std::initializer_list<int32_t> tiles) const;
  uint32_t SendActionVariant(uint32_t requestId, const std::vector<uint8_t>& payload, uint8_t copy[64],
                             uint32_t result[8]);

  TableViewLinks links_;
  mutable int m_nRefusedRecords = 0;
};

}  // namespace table
