/*
 * Turns the own player's clicks, claims and time-outs into server requests and lays the accepted
 * melds on the table. Pointer events enter through OnHandTileEvent; its toggles raise or lower a
 * tile and, once the selection fits, go on to the chow or kong senders. A meld sender tests its
 * local conditions first and lays the meld out only after the reply says done. A held-back reply
 * leaves m_bActionPending and m_nPendingClaim set, and DoAutoAction reads that pair to decide how
 * to go on when the clock runs out.
 */
#include <algorithm>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/core/InputState.h"
#include "net/GameRequestClient.h"
#include "rules/TileModel.h"
#include "shell/app/GameApp.h"
#include "table/view/CMahjongTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/data/IGameData.h"

namespace table {

// The family view's own actions: a claim request answered 10 is laid out on the table, one answered
// 210050 is held back by the server and waits for the automatic player to send it again; any other
// answer changes nothing. The kong requests block the UI thread, so they show the wait cursor.

namespace {

constexpr uint32_t REPLY_DONE = net::RSP_SUCCESS;
constexpr uint32_t REPLY_HELD_BACK = 210050;
// Within these methods RequestWin alone compares a reply with this value; the meld senders treat
// it like other answers that are not done.
constexpr uint32_t REPLY_NOT_SENT = net::RSP_NOT_PROCESSED;
// A kong result's words: the replacement tile and the flags of the new hand.
constexpr int RESULT_WORD_TILE = 1;
constexpr int RESULT_WORD_FLAGS = 3;
// Bit 3 of the flags word, so flags of 0x9 offer the win and flags of 0x4 do not.
constexpr uint32_t FLAG_SELF_DRAWN_WIN = 0x8;
// The own kong's layout record carries the replacement tile in word 10.
constexpr int MELD_WORD_REPLACEMENT = 10;
// Shapes index an array of this length; a shape outside 0 to 63 is left out of the count rather
// than written past its end.
constexpr int SHAPE_COUNTERS = 64;
// These are the values of m_nMeldType on a tile sprite; 0 there means a tile that lies in no meld.
constexpr int MELD_PUNG = 1;
constexpr int MELD_KONG = 2;
constexpr int MELD_CHOW = 3;

// The application's wait cursor while a kong request blocks the UI thread.
class WaitCursor {
 public:
  explicit WaitCursor(shell::CGameApp* app) : app_(app) {
    if (app_ != nullptr) app_->BeginWaitCursor();
  }
  // Runs on every return path of the kong methods, so a refused request or an early exit also
  // gives the normal cursor back.
  ~WaitCursor() {
    if (app_ != nullptr) app_->EndWaitCursor();
  }
  // A copy would call EndWaitCursor a second time for a single BeginWaitCursor.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  shell::CGameApp* app_;
};

// A word is four bytes, so word 10 starts at byte 40. Copying the bytes works at any alignment of
// the record.
void PutWord(uint8_t* record, int word, int32_t value) { std::memcpy(record + 4 * word, &value, sizeof value); }

}  // namespace

// Writes the claim straight into the field, so the hand clicks are not bound anew as they would be
// through SetPendingClaim.
void CMahjongTableView::HoldClaimBack(int32_t claim) {
  m_bActionPending = 1;
  m_nPendingClaim = claim;
}

// Drops the held-back mark and the claim together and records that the turn came from a claim;
// DrawOnTimeout sets m_bTurnByDraw the other way.
void CMahjongTableView::EndClaim() {
  m_bActionPending = 0;
  m_nPendingClaim = CLAIM_NONE;
  m_bTurnByDraw = 0;
}

// Returns 1 only when the pung has been laid out. A refusal and a held-back reply both return 0;
// what tells them apart afterwards is m_bActionPending, which the held-back branch sets.
int CMahjongTableView::CompletePungClaim() {
  if (!HasFreeOwnMeldPlace()) return 0;
  MeldLayoutRecord payload{};
  const uint32_t reply = SendPungFollowupRequest(payload.data());
  if (reply == REPLY_HELD_BACK) {
    HoldClaimBack(CLAIM_PUNG);
    return 0;
  }
  if (reply != REPLY_DONE) return 0;
  EndClaim();
  SetClock(TurnSeconds());
  TurnClockHand(m_nClockDirection, CLOCK_OWN_SEAT);
  // The last argument 0 marks a meld made in live play; RestoreMelds passes 1 for melds read from
  // the table record.
  LayOutMeld(OWN_SEAT, MELD_PUNG, payload.data(), 0);
  RelayoutHandRow(OWN_SEAT);
  ShowTurnArrow(OWN_SEAT, MeldWord(payload.data(), MELD_WORD_TILE));
  return 1;
}

// Settles on two hand tiles, checks that they form a run with the offered tile, and only then
// sends. The return value is the number of runs found, so a success can be greater than 1; 0 means
// nothing was laid out.
int CMahjongTableView::ChowWithSelectedTiles() {
  int32_t selected[HAND_PLACES];
  // GetSelectedTileIds writes only as many entries as it finds, so the list has to be cleared
  // beforehand.
  ClearTileList(selected);
  const int count = GetSelectedTileIds(selected);
  int32_t pair[HAND_PLACES];
  ClearTileList(pair);
  if (count == 2) {
    pair[0] = selected[0];
    pair[1] = selected[1];
  } else if (count == 1 && m_ChowOption.nTileCount == 2) {
    pair[0] = m_ChowOption.anTiles[0];
    pair[1] = m_ChowOption.anTiles[1];
  } else {
    return 0;
  }
  int32_t runs[HAND_PLACES];
  // A pair that makes no run with the offered tile stops here, so it costs no request.
  const int found = FindChowTiles(pair, m_ChowOption.nTile, runs);
  if (found < 1 || !HasFreeOwnMeldPlace()) return 0;
  MeldLayoutRecord payload{};
  const uint32_t reply = SendChowChoiceRequest(pair[0], pair[1], payload.data());
  if (reply == REPLY_HELD_BACK) {
    HoldClaimBack(CLAIM_CHOW);
    return 0;
  }
  if (reply != REPLY_DONE) return 0;
  EnableAllClaimButtons(0);
  EndClaim();
  SetClock(TurnSeconds());
  LayOutMeld(OWN_SEAT, MELD_CHOW, payload.data(), 0);
  DeselectAll();
  RelayoutHandRow(OWN_SEAT);
  ShowTurnArrow(OWN_SEAT, MeldWord(payload.data(), MELD_WORD_TILE));
  FindConcealedKongTiles();
  return found;
}

// Claims the last discard as a kong. The wait cursor begins before the checks and ends with
// whichever return is taken.
int CMahjongTableView::CompleteDiscardKong() {
  WaitCursor wait(GetApplication());
  if (IsLookerOn() || !HasFreeOwnMeldPlace()) return 0;
  MeldLayoutRecord payload{};
  uint32_t result[RESULT_WORDS] = {};
  const uint32_t reply = SendDiscardKongRequest(payload.data(), result);
  if (reply == REPLY_HELD_BACK) {
    HoldClaimBack(CLAIM_KONG);
    RelayoutHandRow(OWN_SEAT);
    return 0;
  }
  if (reply != REPLY_DONE) return 0;
  m_bActionPending = 0;
  m_bTurnByDraw = 0;
  // Goes through SetPendingClaim, unlike the pung and chow, so that the hand clicks are bound anew
  // if the claim mode was still set.
  SetPendingClaim(CLAIM_NONE);
  SetClock(TurnSeconds());
  TurnClockHand(m_nClockDirection, CLOCK_OWN_SEAT);
  LayOutDiscardKong(OWN_SEAT, payload.data(), 0);
  RelayoutHandRow(OWN_SEAT);
  ShowTurnArrow(OWN_SEAT, MeldWord(payload.data(), MELD_WORD_TILE));
  StartReplacementDraw(result);
  return 1;
}

// Handles a kong whose four tiles are all concealed. A reply of 0 reopens the kong choice; other
// answers that are not done, a held-back one included, change nothing here.
int CMahjongTableView::DeclareConcealedKong(int32_t tile) {
  WaitCursor wait(GetApplication());
  if (FindHandTile(OWN_SEAT, tile) < 0) {
    WriteRunLog("table: a concealed kong of tile %d the own hand does not hold is not sent", tile);
    return 0;
  }
  if (!HasFreeOwnMeldPlace()) return 0;
  MeldLayoutRecord payload{};
  uint32_t result[RESULT_WORDS] = {};
  const uint32_t reply = SendOwnKongRequest(tile, payload.data(), result);
  if (reply == 0) {
    // Refused: the player chooses again.
    OnKongButton();
    return 0;
  }
  if (reply != REPLY_DONE) return 0;
  // The server delivers the replacement tile in the result words, not in the layout record, so it
  // must be copied across before LayOutConcealedKong receives the record.
  PutWord(payload.data(), MELD_WORD_REPLACEMENT, int32_t(result[RESULT_WORD_TILE]));
  m_bTurnByDraw = 0;
  SetPendingClaim(CLAIM_NONE);
  // The server gives the kong's replacement tile a whole turn, as it does after every kong.
  SetClock(TurnSeconds());
  LayOutConcealedKong(OWN_SEAT, payload.data(), 0);
  DeselectAll();
  RelayoutHandRow(OWN_SEAT);
  EnableClaimButton(CLAIM_KIND_KONG, 0);
  ShowTurnArrow(OWN_SEAT, MeldWord(payload.data(), MELD_WORD_TILE));
  StartReplacementDraw(result);
  return 1;
}

// Adds a hand tile to an exposed pung of the same face. It takes two requests in a fixed order:
// the first names the pung's tiles, the second asks for the kong itself and brings the layout
// record.
int CMahjongTableView::DeclareAddedKong(int32_t tile) {
  WaitCursor wait(GetApplication());
  if (FindHandTile(OWN_SEAT, tile) < 0) {
    WriteRunLog("table: an added kong of tile %d the own hand does not hold is not sent", tile);
    return 0;
  }
  int32_t pung[HAND_PLACES];
  ClearTileList(pung);
  FindSameFaceTiles(tile, pung);
  // The option is filled before anything is sent and stays filled when a request fails.
  m_KongOption.nTile = tile;
  m_KongOption.nChair = OwnChair();
  if (m_bActionPending == 0) {
    // A held-back kong sent again by the automatic player has had its first request.
    uint32_t first[12] = {};
    // Without an accepted first request the second is not sent.
    if (!SendKongWithTilesRequest(pung[0], pung[1], pung[2], first)) return 0;
  }
  MeldLayoutRecord payload{};
  uint32_t result[RESULT_WORDS] = {};
  const uint32_t reply = SendKongOnOptionRequest(pung[0], pung[1], pung[2], payload.data(), result);
  if (reply == REPLY_HELD_BACK) {
    // While the server holds the kong back the win button goes off and the clock runs on claim
    // time instead of turn time.
    EnableClaimButton(CLAIM_KIND_WIN, 0);
    const IGameData* store = GetGameDataStore();
    if (store != nullptr) SetClock(store->GetClaimSeconds());
    HoldClaimBack(CLAIM_KONG);
    RelayoutHandRow(OWN_SEAT);
    return 0;
  }
  if (reply != REPLY_DONE) return 0;
  PutWord(payload.data(), MELD_WORD_REPLACEMENT, int32_t(result[RESULT_WORD_TILE]));
  EndClaim();
  SetClock(TurnSeconds());
  LayOutAddedKong(OWN_SEAT, payload.data(), 0);
  DeselectAll();
  RelayoutHandRow(OWN_SEAT);
  EnableClaimButton(CLAIM_KIND_KONG, 0);
  ShowTurnArrow(OWN_SEAT, MeldWord(payload.data(), MELD_WORD_TILE));
  StartReplacementDraw(result);
  return 1;
}

// Returns 1 for a refusal as well as for a success: only a missing win option, a looker-on, a
// held-back reply and a request that was not processed give 0.
int CMahjongTableView::RequestWin() {
  if (IsLookerOn()) return 0;
  EnableAllClaimButtons(0);
  if (m_WinOption.bEnabled == 0) return 0;
  // A tile in place 0 means the win is on the own draw; otherwise it is a win on another player's
  // tile, which is a different request.
  const uint32_t reply = HasDrawnTile(OWN_SEAT) ? SendWinRequest() : SendClaimWinRequest();
  if (reply == REPLY_HELD_BACK) {
    HoldClaimBack(CLAIM_WIN);
    return 0;
  }
  return reply == REPLY_NOT_SENT ? 0 : 1;
}

void CMahjongTableView::OfferSelfDrawnWin(uint32_t flags) {
  const CMahjongTileSprite* drawn = m_apHandTiles[OWN_SEAT][0];
  // With no tile in place 0 the win option and its button keep their former state.
  if (drawn == nullptr) return;
  m_WinOption.nTile = drawn->m_nTileId;
  m_WinOption.bEnabled = (flags & FLAG_SELF_DRAWN_WIN) != 0 ? 1 : 0;
  EnableClaimButton(CLAIM_KIND_WIN, m_WinOption.bEnabled);
}

// Returns how many faces have four copies within the own row. An exposed pung counts, because its
// fourth tile can still be added: three tiles in the pung and one standing make 4. Kongs and chows
// are left out.
int CMahjongTableView::CountKongCandidates() {
  int counts[SHAPE_COUNTERS] = {};
  const auto& row = m_apHandTiles[OWN_SEAT];
  // The count runs over the whole row, melds included, while the later search for a tile to raise
  // covers just the hand places.
  const int rowSize = std::min(GetHandRowSize(), HAND_PLACES);
  for (int place = 0; place < rowSize; ++place) {
    const CMahjongTileSprite* sprite = row[size_t(place)];
    if (sprite == nullptr || !sprite->m_bPlaced || sprite->m_nMeldType == MELD_KONG || sprite->m_nMeldType == MELD_CHOW) {
      continue;
    }
    const int shape = rules::GetTileShape(sprite->m_nTileId, 0);
    if (shape >= 0 && shape < SHAPE_COUNTERS) ++counts[shape];
  }
  const int quadruples = int(std::count(counts, counts + SHAPE_COUNTERS, 4));
  // With no candidate there is nothing to raise, and with two or more the player has to choose.
  if (quadruples != 1) return quadruples;
  // The one kong is chosen already: its first standing tile is raised.
  for (int place = 0; place < std::min(GetHandTileCount(), HAND_PLACES); ++place) {
    CMahjongTileSprite* sprite = row[size_t(place)];
    if (sprite == nullptr || !sprite->m_bMovable || !sprite->m_bPlaced) continue;
    const int shape = rules::GetTileShape(sprite->m_nTileId, 0);
    // The search starts at place 0, so a drawn tile that completes the four is raised before its
    // equals further on.
    if (shape >= 0 && shape < SHAPE_COUNTERS && counts[shape] == 4) {
      sprite->m_bSelected = 1;
      break;
    }
  }
  return quadruples;
}

// Param1 carries the sprite and param2 the input state. Returns 0 when the tile is not one that
// answers, and 1 otherwise, even for an event that has no case here.
int CMahjongTableView::OnHandTileEvent(EngineEvent* ev) {
  auto* sprite = reinterpret_cast<CMahjongTileSprite*>(ev->param1);
  // Only a standing tile of the own hand answers the pointer.
  if (sprite == nullptr || sprite->m_nSeat != OWN_SEAT || sprite->m_nRowKind != ROW_HAND || sprite->m_nMeldType != 0) {
    return 0;
  }
  const auto* input = reinterpret_cast<const InputState*>(ev->param2);
  switch (ev->eventId) {
    case EVENT_HAND_ENTER_LOOKER:
      sprite->SetAlpha(LOOKED_AT_ALPHA);
      PlayTableSound("SndDe");
      break;
    case EVENT_HAND_LEAVE_LOOKER:
      sprite->SetAlpha(1.0);
      break;
    case EVENT_HAND_ENTER:
      // A leave without pointer movement keeps its hover mark, so the marks of the other standing
      // tiles are wiped here; otherwise two tiles could look hovered at once.
      for (CMahjongTileSprite* other : m_apHandTiles[OWN_SEAT]) {
        if (other != nullptr && other->m_nRowKind == ROW_HAND && other->m_nMeldType == 0) other->m_bHovered = 0;
      }
      sprite->m_bHovered = 1;
      PlayTableSound("SndDe");
      break;
    case EVENT_HAND_LEAVE:
      // A leave without a move comes from a tile moving away under a still pointer.
      if (input != nullptr && (input->dx != 0 || input->dy != 0)) {
        sprite->m_bHovered = 0;
        PlayTableSound("SndDe");
      }
      break;
    case EVENT_HAND_KONG_CHOICE:
      ToggleKongTile(sprite);
      break;
    case EVENT_HAND_CHOW_CHOICE:
      ToggleChowTile(sprite);
      break;
    case EVENT_HAND_PLAY:
      PlayHandTile(sprite);
      break;
    case EVENT_HAND_RBUTTON_DOWN:
      BeginHandTileDrag(sprite);
      break;
    case EVENT_HAND_RBUTTON_DRAG:
      if (input != nullptr) DragHandTile(sprite, input->x, input->y);
      break;
    case EVENT_HAND_RBUTTON_UP:
      EndHandTileDrag(sprite);
      break;
    default:
      break;
  }
  return 1;
}

// Whether a click may select the tile: an own concealed tile that is not locked.
bool CMahjongTableView::ToggleOwnTile(CMahjongTileSprite* sprite) {
  if (IsLookerOn() || sprite == nullptr || sprite->m_bDisabled || !sprite->m_bMovable) return false;
  sprite->m_bSelected = sprite->m_bSelected ? 0 : 1;
  sprite->Relayout();
  // True means the selection changed, also when the tile was lowered, so callers count the
  // selection again before they act.
  return true;
}

void CMahjongTableView::ToggleChowTile(CMahjongTileSprite* sprite) {
  if (!ToggleOwnTile(sprite)) return;
  int32_t selected[HAND_PLACES];
  ClearTileList(selected);
  // Reaching two raised tiles sends the chow at once; there is no separate confirmation.
  if (GetSelectedTileIds(selected) == 2) ChowWithSelectedTiles();
}

void CMahjongTableView::ToggleKongTile(CMahjongTileSprite* sprite) {
  if (!ToggleOwnTile(sprite)) return;
  int32_t selected[HAND_PLACES];
  ClearTileList(selected);
  // One raised tile is enough to declare. With two raised, lowering one leaves one, and the kong
  // of the remaining tile is declared.
  if (GetSelectedTileIds(selected) != 1) return;
  DeclareOwnKong(selected[0]);
}

void CMahjongTableView::DeclareOwnKong(int32_t tile) {
  int32_t same[HAND_PLACES];
  ClearTileList(same);
  if (FindSameFaceTiles(tile, same) == 0) return;
  // FindHandTile looks through the melds too, which is what lets the test below see an exposed
  // pung.
  const int place = FindHandTile(OWN_SEAT, same[0]);
  if (place < 0) return;
  // The first other tile of the face tells the kind: still in the hand or part of an exposed pung.
  const int meld = m_apHandTiles[OWN_SEAT][size_t(place)]->m_nMeldType;
  if (meld == 0) {
    DeclareConcealedKong(tile);
  } else if (meld == MELD_PUNG) {
    DeclareAddedKong(tile);
  } else {
    WriteRunLog("table: no kong of tile %d: its face lies in a meld of kind %d", tile, meld);
  }
}

// --- the time-out action and the auto-play step

void CMahjongTableView::DoAutoAction() {
  // The tests below run in order of precedence and the first that fits ends the method. The
  // exception is a kong choice dropped on the own turn, which goes on to the drawn tile.
  if (IsLookerOn()) return;
  // Tiles picked for a claim are let go; the claim's own answer below decides what follows.
  if (GetPendingClaim() == CLAIM_CHOW) DeselectAll();
  const bool ownTurn = GetClockDirection() == CLOCK_OWN_SEAT;
  if (m_bActionPending && (GetPendingClaim() == CLAIM_PUNG || GetPendingClaim() == CLAIM_KONG)) {
    CompleteHeldClaim();
    return;
  }
  if (ownTurn && m_WinOption.bEnabled) {
    SetPendingClaim(CLAIM_NONE);
    RequestWin();
    m_bActionPending = 0;
    return;
  }
  if (m_bActionPending && GetPendingClaim() == CLAIM_CHOW) {
    if (ChowWithSelectedTiles() != 0) return;
    m_bActionPending = 0;
    DeselectAll();
    RelayoutHandRow(OWN_SEAT);
    SetPendingClaim(CLAIM_NONE);
    DrawOnTimeout();
    return;
  }
  // No return here: giving up the kong choice still leaves the turn to be played.
  if (ownTurn && GetPendingClaim() == CLAIM_KONG) {
    SetPendingClaim(CLAIM_NONE);
    DeselectAll();
    RelayoutHandRow(OWN_SEAT);
  }
  if (ownTurn && HasDrawnTile(OWN_SEAT)) {
    DeselectAll();
    m_bActionPending = 0;
    PlayDrawnTileOnTimeout();
    return;
  }
  // NextSeat of a seat is the one that discarded just before it, as RestoreLastDiscard also takes
  // it. Its tile still lying there means the own draw is due.
  if (ownTurn && HasLastDiscard(NextSeat(OWN_SEAT))) {
    SetPendingClaim(CLAIM_NONE);
    DrawOnTimeout();
  }
}

void CMahjongTableView::CompleteHeldClaim() {
  if (GetPendingClaim() == CLAIM_PUNG) {
    // Cleared before the request goes out, because another held-back reply stores the claim again
    // through HoldClaimBack.
    SetPendingClaim(CLAIM_NONE);
    CompletePungClaim();
    return;
  }
  SetPendingClaim(CLAIM_NONE);
  // Without a tile in place 0 the kong was claimed on a discard; with one it is a kong on the own
  // draw.
  if (!HasDrawnTile(OWN_SEAT)) {
    CompleteDiscardKong();
    m_bActionPending = 0;
    return;
  }
  // A kong on the own draw: the one selected tile added to its exposed pung, still held back
  // while the request is under way.
  int32_t selected[HAND_PLACES];
  ClearTileList(selected);
  if (GetSelectedTileIds(selected) == 1) {
    int32_t same[HAND_PLACES];
    ClearTileList(same);
    FindSameFaceTiles(selected[0], same);
    const int place = same[0] >= 0 ? FindHandTile(OWN_SEAT, same[0]) : -1;
    if (place >= 0 && m_apHandTiles[OWN_SEAT][size_t(place)]->m_nMeldType == MELD_PUNG &&
        DeclareAddedKong(selected[0]) != 0) {
      return;
    }
  }
  // Cleared only after DeclareAddedKong has run, since that method reads the flag to skip its
  // first request.
  m_bActionPending = 0;
}

void CMahjongTableView::DrawOnTimeout() {
  m_bTurnByDraw = 1;
  SetClock(TurnSeconds());
  DrawTile();
}

void CMahjongTableView::PlayDrawnTileOnTimeout() {
  if (CountFlowersInHand() > 0) {
    const int place = FindFlowerInHand();
    const CMahjongTileSprite* sprite = m_apHandTiles[OWN_SEAT][size_t(place)];
    // FindFlowerInHand also returns 0 when it finds none, so the tile is tested again. A hand with
    // flowers ends the method without a discard.
    if (sprite != nullptr && IsFlower(sprite->m_nTileId)) ReplaceFlower(place);
    return;
  }
  // The drawn tile goes, and the player who let the clock run out is offered auto-play.
  DiscardTile(0);
  ToggleAutoPlay();
}

void CMahjongTableView::DoAutoPlayStep() {
  if (IsLookerOn()) return;
  // An offered pass lets the step act outside the own turn as well, and it comes before playing a
  // tile.
  const bool passOffered = IsClaimButtonEnabled(CLAIM_KIND_PASS) != 0;
  if (GetClockDirection() != CLOCK_OWN_SEAT && !passOffered) return;
  ++m_nAutoPlayStepCount;
  // Works as a delay counted in calls: with a limit of 3 two calls return here and the third acts
  // and starts the count again. A limit of 0 acts on each call; a negative one turns into a huge
  // unsigned number.
  if (uint32_t(m_nAutoPlayStepCount) < uint32_t(m_nAutoPlayStepLimit)) return;
  m_nAutoPlayStepCount = 0;
  if (passOffered) {
    OnPassButton();
    return;
  }
  if (!HasDrawnTile(OWN_SEAT)) return;
  const int place = PickAutoPlayPlace();
  if (place < 0 || place >= HAND_PLACES) return;
  const CMahjongTileSprite* sprite = m_apHandTiles[OWN_SEAT][size_t(place)];
  if (sprite == nullptr) return;
  if (IsFlower(sprite->m_nTileId)) {
    ReplaceFlower(place);
  } else {
    DiscardTile(place);
  }
}

// Starts at place 0, so the drawn tile is the first choice unless it is a joker or locked. With
// nothing but jokers standing the result is -1 and the step plays nothing.
int CMahjongTableView::PickAutoPlayPlace() {
  for (int place = 0; place < std::min(GetHandTileCount(), HAND_PLACES); ++place) {
    const CMahjongTileSprite* sprite = m_apHandTiles[OWN_SEAT][size_t(place)];
    if (sprite != nullptr && sprite->m_bPlaced && sprite->m_bMovable && !IsJoker(sprite->m_nTileId)) return place;
  }
  return -1;
}


}  // namespace table
