/*
 * Runs the opening of a hand as a chain of timed stages, and puts the table back between hands.
 * ShowDiceThrow queues one or two throws, whose timer events come back to OnTableTaskEvent; the
 * last one hides its dice and starts the deal through OnDiceThrowDone. The end of the deal leads
 * to OnDealDone, which sorts the hand and brings up the claim buttons, the clock and the toolbar.
 * The methods that reset the table first make sure that no game is under way.
 */
#include <cstdio>

#include "engine/controls/CEventQueue.h"
#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "net/GameAppServices.h"
#include "platform/LittleEndian.h"
#include "shell/app/GameApp.h"
#include "table/sprites/CMahjongDigits.h"
#include "table/boards/CMahjongPlayerBoard.h"
#include "table/view/CMahjongTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/data/IGameData.h"

namespace table {

// The family view's dice, deal steps and table effects: the dice that open a hand, the deal that
// follows them, the caishen effect and the hand's state marks.

namespace {

// Two pairs, 0-1 and 2-3. The store delivers them as four 32-bit little-endian values, 16 bytes in
// all.
constexpr int DICE = 4;
constexpr uint32_t DICE_PAIR_PAUSE_MS = 1000;
constexpr uint32_t EVENT_FIRST_PAIR_DONE = 80001107;
constexpr uint32_t EVENT_DICE_DONE = 80001108;
constexpr uint32_t EVENT_PAUSE = 80001112;
constexpr uint32_t EVENT_CAISHEN_DONE = 80001165;
constexpr uint32_t PAUSE_MS = 300;
constexpr double CAISHEN_DEPTH = 5000.0;

}  // namespace

void CMahjongTableView::ShowDiceThrow() {
  IGameData* store = GetGameDataStore();
  if (store == nullptr) return;
  // The dice the server threw, from the table record: the client draws none of its own.
  uint8_t block[4 * DICE] = {};
  store->GetDiceBlock(block);
  int32_t values[DICE];
  for (int i = 0; i < DICE; ++i) values[i] = int32_t(platform::ReadLe32(block + 4 * i));
  for (int i = 0; i < DICE; ++i) {
    // A value outside 1-6 has no picture: the die keeps the one it had.
    if (m_apDice[size_t(i)] == nullptr || values[i] < 1 || values[i] > 6) continue;
    char name[32];
    // The position in the pair picks the picture set: a 5 gives dice5_00 for dice 0 and 2, and
    // dice5_01 for dice 1 and 3.
    std::snprintf(name, sizeof name, i % 2 == 0 ? "dice%d_00" : "dice%d_01", int(values[i]));
    ImagePlacement placement;
    if (GetImage(&placement, name, 0) != nullptr) m_apDice[size_t(i)]->SetImage(&placement, true);
  }
  PlayTableSound("SndDice");
  // The second throw needs both of its values: 3, 4, 0, 0 is a single throw.
  const bool twoPairs = values[2] > 0 && values[3] > 0;
  // Each NextTaskGroup opens a stage that waits for the one before, so a pair's pause begins after
  // its dice have stopped rolling.
  BeginTaskGroup();
  ThrowDicePair(0);
  NextTaskGroup();
  // param1 tells the handler which dice to hide: 1 for a single throw, 2 for the second pair. The
  // first of two pairs has its own event, because the deal must not start yet.
  const EngineEvent firstDone{GetId(), twoPairs ? EVENT_FIRST_PAIR_DONE : EVENT_DICE_DONE, twoPairs ? 0u : 1u, 0};
  StartTimer(DICE_PAIR_PAUSE_MS, &firstDone);
  if (twoPairs) {
    NextTaskGroup();
    ThrowDicePair(2);
    NextTaskGroup();
    const EngineEvent secondDone{GetId(), EVENT_DICE_DONE, 2, 0};
    StartTimer(DICE_PAIR_PAUSE_MS, &secondDone);
  }
  EndTaskGroup();
}

// The argument is the index of the pair's first die, 0 or 2; anything above 2 would run past the
// array.
void CMahjongTableView::ThrowDicePair(int first) {
  for (int i = first; i < first + 2; ++i) {
    CEngineImage* die = m_apDice[size_t(i)];
    if (die == nullptr) continue;
    // Shown when its stage of the throw begins.
    QueueShowHide(die, true, nullptr);
    // A strip of one frame has nothing to run, and its run would never end: the deal would wait
    // for it for ever.
    if (die->GetFrameCount() > 1) StartFrameAnimation(die, FRAME_ANIM_FRAMES, -1, 0, 0, nullptr);
  }
}

// Acts on both dice or on neither: if one is missing, the other is left as it is.
void CMahjongTableView::HideDicePair(int first) {
  CEngineImage* a = m_apDice[size_t(first)];
  CEngineImage* b = m_apDice[size_t(first + 1)];
  if (a == nullptr || b == nullptr) return;
  for (CEngineImage* die : {a, b}) {
    die->Hide();
    die->Invalidate();
  }
}

void CMahjongTableView::OnDiceThrowDone() { StartDealAnimation(); }

void CMahjongTableView::StartPauseTimer() {
  const EngineEvent pause{GetId(), EVENT_PAUSE, 0, 0};
  StartTimer(PAUSE_MS, &pause);
}

void CMahjongTableView::OnDealDone() {
  AnimateSortHand();
  OfferOwnTurnActions();
  ShowClock();
  ShowToolbarButtons();
  ShowGameInfoBig(1);
  ShowBankerDice();
}

void CMahjongTableView::PlaceClock() {
  EngineRect area{};
  GetAreaRect(&area);
  // The middle of the area, 35 units higher. An area from 100 to 900 across and 0 to 600 down
  // gives 500, 265. Hand and digits share that point.
  const double cx = area.left + (area.right - area.left) / 2;
  const double cy = area.top + (area.bottom - area.top) / 2 - 35;
  for (CEngineObject* object : {static_cast<CEngineObject*>(m_pClockHand), static_cast<CEngineObject*>(m_pClockDigits)}) {
    if (object == nullptr) continue;
    object->SetPosition(cx, cy);
    object->Invalidate();
  }
}

void CMahjongTableView::OfferOwnTurnActions() {
  PlaceClaimButtons();
  // The row is disabled before it is shown, so no button left enabled by an earlier claim can be
  // pressed.
  EnableAllClaimButtons(0);
  ShowClaimButtonSet(1);
  IGameData* store = GetGameDataStore();
  // Concealed kongs are looked for only when the own chair has the turn; other players keep a
  // visible but disabled row.
  if (store == nullptr || IsLookerOn() || store->GetCurrentChair() != OwnChair()) return;
  FindConcealedKongTiles();
}

void CMahjongTableView::ShowGameInfoSmall() {
  if (m_pGameInfoSmall == nullptr) return;
  m_pGameInfoSmall->Show();
  m_pGameInfoSmall->Invalidate();
}

void CMahjongTableView::ShowGameInfoBig(int show) {
  if (m_pGameInfoBig == nullptr) return;
  // The amount is refreshed just before showing. Without digits or a data store the panel still
  // appears, without a new value.
  if (show != 0 && m_pInfoDigits != nullptr && GetGameDataStore() != nullptr) {
    m_pInfoDigits->SetValue(GetGameDataStore()->GetBaseSilver());
  }
  ShowOrHide(m_pGameInfoBig, show != 0);
}

void CMahjongTableView::ShowToolbarButtons() {
  // Spectators get the button that asks to see cards; players get the skill panel and the button
  // that opens it.
  if (IsLookerOn()) {
    if (m_pBtnAskCardView != nullptr) m_pBtnAskCardView->Show();
    return;
  }
  if (m_pSkillPanel != nullptr) m_pSkillPanel->Show();
  if (m_pBtnShowSkill != nullptr) m_pBtnShowSkill->Show();
}

void CMahjongTableView::ShowBankerDice() {
  IGameData* store = GetGameDataStore();
  if (store == nullptr) return;
  CMahjongPlayerBoard* board = BoardOfChair(store->GetBankerChair());
  if (board == nullptr) return;
  uint8_t block[4 * DICE] = {};
  store->GetDiceBlock(block);
  // Only the first pair goes to the banker's board, even after two throws.
  const int32_t dice[2] = {int32_t(platform::ReadLe32(block)), int32_t(platform::ReadLe32(block + 4))};
  board->ShowBankerDice(dice);
}

void CMahjongTableView::PrepareNextHand() {
  const net::IGameApp* services = TableLinks().services;
  if (services == nullptr || services->IsGameRunning()) return;
  // The state changes in match mode too, but there the table is not reset and no start button is
  // offered.
  MarkHandStateTwo();
  const shell::CGameApp* app = GetApplication();
  if (app != nullptr && app->IsMatchMode()) return;
  ResetForNewRound();
  if (IsPlayer()) SetStartButtonShown(true);
}

void CMahjongTableView::RestartHand() {
  const net::IGameApp* services = TableLinks().services;
  const shell::CGameApp* app = GetApplication();
  if (services == nullptr || services->IsGameRunning() || !IsPlayer()) return;
  if (app != nullptr && app->IsReplayMode()) return;
  ResetForNewRound();
  ShowSeatedChairs(true);
  // OnStartButton makes its own test with IsGamePlaying, so a request goes out only if both that
  // and IsGameRunning are false.
  OnStartButton();
}

void CMahjongTableView::ResetIdleTable() {
  IGameData* store = GetGameDataStore();
  if (store == nullptr || store->IsGamePlaying()) return;
  ShowArrivedMarks();
  // The queue exists in match mode only; elsewhere there is nothing to let through.
  if (CEventQueue* queue = GetEventQueue()) queue->DispatchNext();
  store->ClearTableInfo();
  ResetForNewRound();
  const shell::CGameApp* app = GetApplication();
  const net::IGameApp* services = TableLinks().services;
  if (app == nullptr || services == nullptr || app->IsMatchMode()) return;
  // Starts at chair 1, so chair 0's board is not cleared here. Match mode has already returned and
  // keeps all its boards.
  for (int chair = 1; chair < services->GetPlayerCount(); ++chair) {
    if (CMahjongPlayerBoard* board = BoardOfChair(chair)) board->Clear();
  }
}

void CMahjongTableView::MarkHandStarted() { m_nHandState = 1; }
// No turn runs until the next hand: the arrow of the last claim goes.
void CMahjongTableView::MarkHandEnded() {
  m_nHandState = 0;
  HideTurnArrow();
}
void CMahjongTableView::MarkHandStateTwo() { m_nHandState = 2; }

void CMahjongTableView::ShowCaishenEffect() {
  double x = 0;
  double y = 0;
  // The effect sits on the first tile of the own hand. The tile is marked and laid out again
  // before its position is read, since the layout may move it. Without a tile the position stays
  // at 0, 0 before the offset.
  if (CMahjongTileSprite* drawn = m_apHandTiles[SEAT_OWN][0]) {
    drawn->m_bJoker = 1;
    drawn->Relayout();
    x = double(int32_t(drawn->GetX()));
    y = double(int32_t(drawn->GetY()));
  }
  // Created on first use and kept for later hands; the picture is chosen anew each time below.
  if (m_pCaishenImage == nullptr) {
    ImagePlacement first;
    m_pCaishenImage = CreateImage(GetImage(&first, "1366_caishen", 0));
    if (m_pCaishenImage == nullptr) return;
    m_pCaishenImage->SetZ(CAISHEN_DEPTH);
  }
  const int32_t screenWidth = GetScreenWidth();
  const EngineRect mainGame = GetMainGameRect();
  const char* name = "800_caishen";
  // Both the screen and the main area must be wide enough. A 1440 screen with a main area of 900
  // gets 1366_caishen, but with a main area of 700 it gets 800_caishen and the offset of 12.
  if (screenWidth >= 1024 && mainGame.right - mainGame.left >= 800) {
    name = screenWidth < 1366 ? "1024_caishen" : screenWidth < 1600 ? "1366_caishen" : "1600_caishen";
    y -= 10;
  } else {
    y -= 12;
  }
  ImagePlacement placement;
  if (GetImage(&placement, name, 0) != nullptr) m_pCaishenImage->SetImage(&placement, true);
  m_pCaishenImage->SetPosition(x, y);
  m_pCaishenImage->Show();
  m_pCaishenImage->Invalidate();
  const EngineEvent done{GetId(), EVENT_CAISHEN_DONE, 0, 0};
  StartFrameAnimation(m_pCaishenImage, FRAME_ANIM_FRAMES, -1, 0, 0, &done);
}

int32_t CMahjongTableView::OnTableTaskEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_FIRST_PAIR_DONE:
      // The first pair makes room for the second, whose throw begins now and gets its own sound.
      HideDicePair(0);
      PlayTableSound("SndDice");
      break;
    case EVENT_DICE_DONE:
      if (ev->param1 == 1) HideDicePair(0);
      if (ev->param1 == 2) HideDicePair(2);
      OnDiceThrowDone();
      break;
    case EVENT_DEAL_SEAT_SHOWN:
      PlayDiscardSound(int(intptr_t(ev->param1)));
      break;
    case EVENT_DEAL_DONE:
      OnDealDone();
      break;
    default:
      break;
  }
  return 1;
}

}  // namespace table
