/*
 * Moves tile sprites between wall, hand rows, discard points and rivers, and keeps the clock and
 * the pending claim. A sprite lies in one place at a time: the Take methods empty its old place
 * and hand it to the caller, who must put it somewhere or return it to the pool. The restore
 * methods rebuild rivers and flowers from the table record through ReadChairTiles.
 * RestoreLastDiscard takes its tile out of a river, so the rivers must be restored before it.
 */
#include <algorithm>

#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/ObjectVisibility.h"
#include "net/GameAppServices.h"
#include "platform/LittleEndian.h"
#include "rules/TileModel.h"
#include "table/sprites/CMahjongDigits.h"
#include "table/boards/CMahjongPlayerBoard.h"
#include "table/view/CMahjongTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/data/IGameData.h"

namespace table {

// The family view's rows (hand rows, discard points and rivers), the clock and the per-hand turn
// state, and the restore of the rivers and flowers of a table joined in progress.

namespace {

// The rivers and flowers in the table record after its head (offsets in the tail): per chair a
// list of 36 tile ids (-1 ends it) and, after the four lists, a count per chair.
constexpr size_t TAIL_RIVERS = 3440;
// 3440 + 4 × 144 = 4016: the counts come right after the four river lists.
constexpr size_t TAIL_RIVER_COUNTS = 4016;
// Four counts of four bytes further on, 4016 + 16, the flower lists begin with the same layout.
constexpr size_t TAIL_FLOWERS = 4032;
constexpr size_t TAIL_FLOWER_COUNTS = 4608;
// 36 tile ids of four bytes each.
constexpr size_t TAIL_LIST_STRIDE = 144;
constexpr int TAIL_LIST_TILES = 36;
constexpr int TAIL_CHAIRS = 4;

// Meld positions of a pung, chow and kong whose tile marks the meld.
constexpr int PUNG_MARK = 1;
constexpr int CHOW_MARK = 1;
constexpr int KONG_MARK = 3;

using platform::RecordWord;

}  // namespace

// Without the services the player counts as taking part, not as a looker-on.
bool CMahjongTableView::IsLookerOn() const { return links_.services != nullptr && links_.services->IsLookerOn(); }

// The one seat check for the hand rows: an invalid seat gives null, which callers must test before
// using the row.
std::array<CMahjongTileSprite*, CMahjongTableView::HAND_PLACES>* CMahjongTableView::HandRow(int seat) {
  return seat >= 0 && seat < SEATS ? &m_apHandTiles[seat] : nullptr;
}

// Works on copies of the pointers, so the caller has to empty the places the sprites came from.
// Null entries are skipped.
void CMahjongTableView::ReturnToPool(std::initializer_list<CMahjongTileSprite*> sprites) {
  for (CMahjongTileSprite* sprite : sprites) {
    if (sprite == nullptr) continue;
    sprite->Reset();
    sprite->Relayout();
  }
}

// --- hand rows

int CMahjongTableView::HasDrawnTile(int seat) {
  auto* row = HandRow(seat);
  // Place 0 is kept for the drawn tile, so a placed sprite there answers the question.
  return row != nullptr && (*row)[0] != nullptr && (*row)[0]->m_bPlaced ? 1 : 0;
}

int CMahjongTableView::IsRowFaceUp(int seat) {
  auto* row = HandRow(seat);
  // Place 1 speaks for the whole row: a known tile id there means the row's faces are known.
  return row != nullptr && (*row)[1] != nullptr && (*row)[1]->m_nTileId != TILE_NO_TILE ? 1 : 0;
}

// Moves a wall sprite into place 0 of the row and makes it a hand tile. When it returns null,
// neither the wall nor the row has changed.
CMahjongTileSprite* CMahjongTableView::TakeWallTileToHand(int seat, int wallPlace, int32_t tile) {
  auto* row = HandRow(seat);
  if (row == nullptr || wallPlace < 0 || wallPlace >= GetTileCount() || wallPlace >= POOL_SIZE) return nullptr;
  CMahjongTileSprite* sprite = m_apWallTiles[wallPlace];
  // A drawn tile already in place 0 keeps it: the wall tile stays where it is.
  if (sprite == nullptr || (*row)[0] != nullptr) return nullptr;
  sprite->m_bPlaced = 1;
  sprite->m_bMovable = 1;
  sprite->m_nSeat = seat;
  sprite->m_nIndex = 0;
  sprite->m_nRowSize = GetHandTileCount();
  sprite->m_nRowKind = ROW_HAND;
  const bool faceUp = IsRowFaceUp(seat) != 0;
  sprite->m_bFaceUp = faceUp ? 1 : 0;
  // In a row with hidden faces the tile id is dropped, so the sprite does not carry a face that is
  // not to be seen.
  sprite->m_nTileId = faceUp ? tile : TILE_NO_TILE;
  // The wall gives the sprite up here, so that it is not held by the wall and the row at the same
  // time.
  m_apWallTiles[wallPlace] = nullptr;
  (*row)[0] = sprite;
  sprite->Relayout();
  return sprite;
}

// Takes a concealed tile out and closes the gap. It does not lay the row out again; the sprites
// keep their old positions on screen until the caller does so.
CMahjongTileSprite* CMahjongTableView::TakeTileFromRow(int seat, int32_t tile) {
  auto* row = HandRow(seat);
  if (row == nullptr || FindHandTile(seat, tile) < 0) return nullptr;
  int place = std::min(GetHandTileCount(), HAND_PLACES) - 1;
  // FindHandTile may have found the tile in a meld, so this search accepts movable tiles only and
  // can still come up empty.
  while (place >= 0 && !((*row)[place] != nullptr && (*row)[place]->m_bMovable && (*row)[place]->m_nTileId == tile)) {
    --place;
  }
  if (place < 0) return nullptr;
  // Taking place 3 with concealed tiles in 4 and 5 moves 4 to 3 and 5 to 4 and empties 5. The
  // shift ends at an empty place or at the first tile that is not movable, so melds stay put.
  CMahjongTileSprite* taken = (*row)[place];
  // The concealed tiles after it close up; the drawn tile at place 0 leaves no gap to close.
  while (place > 0 && place + 1 < HAND_PLACES && (*row)[place + 1] != nullptr && (*row)[place + 1]->m_bMovable) {
    (*row)[place] = (*row)[place + 1];
    (*row)[place]->m_nIndex = place;
    ++place;
  }
  (*row)[place] = nullptr;
  return taken;
}

// The target is a gap rather than a place. From 2 to 5 the tiles 3 and 4 step down and the moved
// tile ends at 4; from 5 to 2 the tiles 2 to 4 step up and it ends at 2.
void CMahjongTableView::MoveHandTile(int from, int to) {
  auto& row = m_apHandTiles[SEAT_OWN];
  if (to == -1) {
    const int last = GetLastMovableHandIndex(SEAT_OWN);
    if (last < 0) {
      RelayoutHandRow(SEAT_OWN);
      return;
    }
    // A target of -1 means behind the last concealed tile, so the moved tile ends at that tile's
    // place.
    to = last + 1;
  }
  if (from < 0 || from >= HAND_PLACES || row[from] == nullptr) return;
  // Every place the tile passes holds a concealed tile that steps aside; a move across an empty
  // place or a meld would lose a tile, so the row then stays as it is.
  const int first = from < to ? from + 1 : to;
  const int last = from < to ? to - 1 : from - 1;
  // The target may equal HAND_PLACES, since a tile moved upwards ends one below it.
  bool clear = to >= 0 && to <= HAND_PLACES;
  for (int place = first; clear && place <= last; ++place) {
    clear = row[place] != nullptr && row[place]->m_bPlaced && row[place]->m_bMovable;
  }
  if (clear && from < to) {
    CMahjongTileSprite* moved = row[from];
    for (int place = from; place <= to - 2; ++place) {
      row[place] = row[place + 1];
      row[place]->m_nIndex = place;
    }
    row[to - 1] = moved;
    moved->m_nIndex = to - 1;
  } else if (clear && from > to) {
    CMahjongTileSprite* moved = row[from];
    for (int place = from; place >= to + 1; --place) {
      row[place] = row[place - 1];
      row[place]->m_nIndex = place;
    }
    row[to] = moved;
    moved->m_nIndex = to;
  }
  // Runs even when no tile changed places, so the row is laid out afresh after a refused move too.
  RelayoutHandRow(SEAT_OWN);
}

void CMahjongTableView::HideRowFaces(int seat) {
  auto* row = HandRow(seat);
  if (row == nullptr) return;
  for (int place = 0; place < std::min(GetHandTileCount(), HAND_PLACES); ++place) {
    CMahjongTileSprite* sprite = (*row)[place];
    // Only concealed tiles lose their id. Once place 1 is among them, IsRowFaceUp reports the row
    // as hidden and later draws hide their faces too.
    if (sprite != nullptr && sprite->m_bPlaced && sprite->m_bMovable) sprite->m_nTileId = TILE_NO_TILE;
  }
}

// Writes the ids from place 0 when a drawn tile is there and otherwise from place 1, and turns the
// tiles face up.
void CMahjongTableView::SetRowTiles(int seat, const int32_t tiles[HAND_PLACES]) {
  auto* row = HandRow(seat);
  if (row == nullptr || tiles == nullptr) return;
  int place = HasDrawnTile(seat) ? 0 : 1;
  for (int i = 0; i < HAND_PLACES && place < HAND_PLACES; ++i) {
    CMahjongTileSprite* sprite = (*row)[place];
    if (sprite == nullptr) continue;
    // A -1 hides the current place without moving on, so from {a, -1, b} the b lands right after a
    // and shows that place again.
    if (tiles[i] == -1) {
      sprite->m_bPlaced = 0;
      sprite->m_bFaceUp = 0;
      continue;
    }
    sprite->m_nTileId = tiles[i];
    sprite->m_bPlaced = 1;
    sprite->m_bFaceUp = 1;
    ++place;
  }
}

// Writes ids only and leaves the face and placed flags to the caller. Entries of -1 are left out
// and the rest close up; an empty place stops the writing, as the position no longer advances.
int CMahjongTableView::FillRowTiles(int seat, int fromZero, const int32_t tiles[HAND_PLACES]) {
  auto* row = HandRow(seat);
  if (row == nullptr || tiles == nullptr) return 0;
  int place = fromZero ? 0 : 1;
  int written = 0;
  for (int i = 0; i < HAND_PLACES && place < HAND_PLACES; ++i) {
    if (tiles[i] == -1 || (*row)[place] == nullptr) continue;
    (*row)[place++]->m_nTileId = tiles[i];
    ++written;
  }
  return written;
}

// Finds a meld that contains the tile's face and returns the sprite that marks this meld, which
// need not be the tile that matched. Standing tiles of the same face are ignored.
CMahjongTileSprite* CMahjongTableView::FindMeldTile(int seat, int32_t tile) {
  auto* row = HandRow(seat);
  if (row == nullptr) return nullptr;
  const uint32_t flags = 0;
  const rules::TileShape shape = rules::GetTileShape(tile, flags);
  const int size = std::min(GetHandRowSize(), HAND_PLACES);
  for (int place = 0; place < size; ++place) {
    CMahjongTileSprite* sprite = (*row)[place];
    if (sprite == nullptr || !sprite->m_bPlaced || sprite->m_bMovable ||
        rules::GetTileShape(sprite->m_nTileId, flags) != shape) {
      continue;
    }
    // Meld positions run down the row: position m of a meld sits m places below its position 0.
    const int start = place + sprite->m_nIndex;
    int mark = -1;
    if (sprite->m_nMeldType == 1) mark = PUNG_MARK;
    if (sprite->m_nMeldType == 3) mark = CHOW_MARK;
    if (sprite->m_nMeldType == 2) mark = KONG_MARK;
    // A pung tile at place 12 with index 2 gives start 14, and mark 1 then leads to place 13.
    const int markPlace = start - mark;
    // A marker outside the row or on an empty place does not end the search; the next matching
    // tile is tried.
    if (mark >= 0 && markPlace >= 0 && markPlace < size && (*row)[markPlace] != nullptr) return (*row)[markPlace];
  }
  return nullptr;
}

void CMahjongTableView::ShowRowFaceUp(int seat, const int32_t tiles[HAND_PLACES]) {
  const int count = FillRowTiles(seat, 0, tiles);
  if (count == 0) return;
  // A count above 0 also proves that the seat is valid, because FillRowTiles returns 0 for a
  // missing row.
  auto& row = *HandRow(seat);
  // The bounds are inclusive: places 1 to count here, and 0 to count - 1 in the variant that
  // starts from zero.
  ArrangeHand(row, 1, count);
  for (int place = 1; place < std::min(GetHandRowSize(), HAND_PLACES); ++place) {
    if (row[place] != nullptr) row[place]->m_bFaceUp = 1;
  }
  for (int place = 1; place <= count; ++place) ShowPlaceFaceUp(seat, place);
}

// The counterpart of ShowRowFaceUp for a hand whose list includes the tile in place 0.
void CMahjongTableView::ShowRowFaceUpFromZero(int seat, const int32_t tiles[HAND_PLACES]) {
  const int count = FillRowTiles(seat, 1, tiles);
  if (count == 0) return;
  auto& row = *HandRow(seat);
  ArrangeHand(row, 0, count - 1);
  for (int place = 0; place < std::min(GetHandRowSize(), HAND_PLACES); ++place) {
    if (row[place] != nullptr) row[place]->m_bFaceUp = 1;
  }
  for (int place = 0; place < count; ++place) ShowPlaceFaceUp(seat, place);
}

// Does not check the seat or the place, so callers must pass valid ones.
void CMahjongTableView::ShowPlaceFaceUp(int seat, int place) {
  CMahjongTileSprite* sprite = m_apHandTiles[seat][place];
  if (sprite == nullptr) return;
  sprite->m_bPlaced = 1;
  // From here on the tile no longer counts as standing, so the queries for concealed and selected
  // tiles pass over it.
  sprite->m_bMovable = 0;
  sprite->m_nFaceSeat = OppositeSeat(seat);
  sprite->m_nRowKind = ROW_SHOWN;
  sprite->m_nIndex = place;
  sprite->m_nRowSize = GetHandTileCount();
}

void CMahjongTableView::ShowSingleTile(int seat, int32_t tile) {
  auto* row = HandRow(seat);
  if (row == nullptr) return;
  // Reuses the sprite already in place 0 and takes one from the pool only if the place is empty;
  // with no free sprite nothing is shown.
  CMahjongTileSprite* sprite = (*row)[0] != nullptr ? (*row)[0] : FindFreeTileSprite();
  if (sprite == nullptr) return;
  (*row)[0] = sprite;
  sprite->m_bFaceUp = 1;
  sprite->m_nTileId = tile;
  sprite->m_nSeat = seat;
  ShowPlaceFaceUp(seat, 0);
}

// --- discard points and rivers

int CMahjongTableView::HasLastDiscard(int seat) {
  return seat >= 0 && seat < SEATS && m_apLastDiscard[seat] != nullptr && m_apLastDiscard[seat]->m_bPlaced ? 1 : 0;
}

// Takes a chair, not a seat like its neighbours, and converts it. The sprite comes back marked as
// a placed, face-up tile of a hand row, belonging to no place yet.
CMahjongTileSprite* CMahjongTableView::TakeLastDiscard(int chair) {
  const int seat = ChairToSeat(chair);
  if (seat < 0 || seat >= SEATS || m_apLastDiscard[seat] == nullptr) return nullptr;
  CMahjongTileSprite* sprite = m_apLastDiscard[seat];
  m_apLastDiscard[seat] = nullptr;
  sprite->m_nRowKind = ROW_HAND;
  sprite->m_bPlaced = 1;
  sprite->m_bFaceUp = 1;
  return sprite;
}

void CMahjongTableView::MoveLastDiscardToRiver(int seat) {
  if (seat < 0 || seat >= SEATS || m_apLastDiscard[seat] == nullptr) return;
  CMahjongTileSprite* sprite = m_apLastDiscard[seat];
  // Emptied before a river place is looked for, so the discard point is free even when the river
  // is full.
  m_apLastDiscard[seat] = nullptr;
  auto& river = m_apDiscardRiver[seat];
  int place = 0;
  while (place < RIVER_PLACES && river[place] != nullptr) ++place;
  if (place == RIVER_PLACES) {
    // A river holds 36 discards: one more has no place and goes back to the pool.
    ReturnToPool({sprite});
    return;
  }
  sprite->m_bPlaced = 1;
  sprite->m_bFaceUp = 1;
  sprite->m_nSeat = seat;
  sprite->m_nRowKind = ROW_RIVER;
  sprite->m_nIndex = place;
  river[place] = sprite;
  sprite->Relayout();
}

void CMahjongTableView::RelayoutRiver(int seat) {
  if (seat < 0 || seat >= SEATS) return;
  for (CMahjongTileSprite* sprite : m_apDiscardRiver[seat]) {
    if (sprite != nullptr) sprite->Relayout();
  }
}

CMahjongTileSprite* CMahjongTableView::TakeLastRiverTile(int seat) {
  if (seat < 0 || seat >= SEATS) return nullptr;
  auto& river = m_apDiscardRiver[seat];
  // Searches from the end, so the newest discard comes first and the river keeps no gap that the
  // next discard would fill out of order.
  for (int place = RIVER_PLACES - 1; place >= 0; --place) {
    CMahjongTileSprite* sprite = river[place];
    if (sprite != nullptr && sprite->m_bPlaced) {
      river[place] = nullptr;
      return sprite;
    }
  }
  return nullptr;
}

// Puts the newest river tile back on the discard point of the player before the current one.
void CMahjongTableView::RestoreLastDiscard() {
  IGameData* store = GetGameDataStore();
  // The same flag makes RestoreTurnState choose turn time over claim time; with it set no discard
  // is put back.
  if (store == nullptr || store->TestGameFlag100()) return;
  const int current = ChairToSeat(store->GetCurrentChair());
  if (current < 0 || current >= SEATS) return;
  const int seat = NextSeat(current);
  // A discard point that already shows a tile keeps it.
  if (seat < 0 || seat >= SEATS || m_apLastDiscard[seat] != nullptr) return;
  CMahjongTileSprite* sprite = TakeLastRiverTile(seat);
  if (sprite == nullptr) return;
  m_apLastDiscard[seat] = sprite;
  sprite->m_bPlaced = 1;
  sprite->m_nRowKind = ROW_THROWN;
  sprite->Relayout();
}

// --- the restore of a table joined in progress

bool CMahjongTableView::HasRestoreLists() {
  IGameData* store = GetGameDataStore();
  // The flower counts are the last block read, so 4608 + 16 = 4624 bytes cover the rivers as well.
  return store != nullptr && store->GetTableInfoTail().size() >= TAIL_FLOWER_COUNTS + TAIL_CHAIRS * sizeof(int32_t);
}

// Copies a chair's valid tile ids to out and returns their number, or -1 for a count out of range.
// HasRestoreLists must have returned true, since neither the store nor the size of the tail is
// checked here. Tile 2 of chair 1's river is read at 3440 + 144 + 8 = 3592.
int CMahjongTableView::ReadChairTiles(int chair, size_t lists, size_t counts, int32_t out[RIVER_PLACES],
                                      int& damaged) {
  const std::span<const uint8_t> tail = GetGameDataStore()->GetTableInfoTail();
  const int32_t count = RecordWord(tail, counts + 4 * size_t(chair));
  if (count < 0 || count > TAIL_LIST_TILES) {
    ++damaged;
    return -1;
  }
  int read = 0;
  for (int i = 0; i < count; ++i) {
    const int32_t tile = RecordWord(tail, lists + TAIL_LIST_STRIDE * size_t(chair) + 4 * size_t(i));
    // The end mark wins over a count that promises more tiles.
    if (tile == -1) break;
    if (IsTableTile(tile)) {
      out[read++] = tile;
    } else {
      // A bad id is counted and left out, and the tiles after it close up.
      ++damaged;
    }
  }
  return read;
}

void CMahjongTableView::RestoreRivers() {
  if (!HasRestoreLists()) return;
  int damaged = 0;
  for (int chair = 0; chair < std::min<int>(m_nChairCount, TAIL_CHAIRS); ++chair) {
    const int seat = ChairToSeat(chair);
    int32_t tiles[RIVER_PLACES];
    const int count = ReadChairTiles(chair, TAIL_RIVERS, TAIL_RIVER_COUNTS, tiles, damaged);
    // A list with a bad count leaves the seat's river as it was; a count of 0 goes on and empties
    // it.
    if (count < 0 || seat < 0 || seat >= SEATS) continue;
    // The record holds the whole river: what the seat's river showed before goes back to the pool.
    auto& river = m_apDiscardRiver[seat];
    for (CMahjongTileSprite*& sprite : river) {
      ReturnToPool({sprite});
      sprite = nullptr;
    }
    for (int place = 0; place < count; ++place) {
      CMahjongTileSprite* sprite = FindFreeTileSprite();
      // When the pool runs out, the rest of this river is left out.
      if (sprite == nullptr) break;
      sprite->m_bPlaced = 1;
      sprite->m_bFaceUp = 1;
      sprite->m_nTileId = tiles[place];
      sprite->m_nSeat = seat;
      sprite->m_nIndex = place;
      sprite->m_nRowKind = ROW_RIVER;
      river[place] = sprite;
      sprite->Relayout();
    }
  }
  if (damaged > 0) WriteRunLog("table: %d damaged river entries of the table record skipped", damaged);
}

void CMahjongTableView::RestoreFlowers() {
  if (!HasRestoreLists()) return;
  int damaged = 0;
  for (int chair = 0; chair < std::min<int>(m_nChairCount, TAIL_CHAIRS); ++chair) {
    const int seat = ChairToSeat(chair);
    int32_t tiles[RIVER_PLACES];
    const int count = ReadChairTiles(chair, TAIL_FLOWERS, TAIL_FLOWER_COUNTS, tiles, damaged);
    if (seat < 0 || seat >= SEATS || m_apPlayerBoards[seat] == nullptr) continue;
    // Only the number of valid flowers matters, not their ids. The flowers are added to what the
    // board already has, and a count of -1 adds none.
    for (int i = 0; i < count; ++i) m_apPlayerBoards[seat]->AddFlower();
  }
  if (damaged > 0) WriteRunLog("table: %d damaged flower entries of the table record skipped", damaged);
}

// --- the clock and the turn state

int CMahjongTableView::GetClockDirection() const { return m_nClockDirection; }

void CMahjongTableView::SetClockDirection(int direction) {
  m_nClockDirection = direction;
  // The stored direction and frame change even without a clock hand sprite, so the turn logic does
  // not depend on the picture.
  m_nClockFrame = direction;
  if (m_pClockHand == nullptr) return;
  m_pClockHand->SelectFrame(uint32_t(direction));
  m_pClockHand->Invalidate();
}

// Performs one step per call: the first entry from 0 to 8 is shown and overwritten with -1. With
// 6, 7, 8 in the list three calls show the frames 6, 7 and 0. The stored clock direction is not
// touched.
void CMahjongTableView::StepClockHand(int32_t steps[CLOCK_HAND_STEPS]) {
  if (steps == nullptr) return;
  for (int i = 0; i < CLOCK_HAND_STEPS; ++i) {
    if (steps[i] < 0 || steps[i] > 8) continue;
    m_nClockFrame = steps[i] % 8;
    steps[i] = -1;
    if (m_pClockHand != nullptr) {
      m_pClockHand->SelectFrame(uint32_t(m_nClockFrame));
      m_pClockHand->Invalidate();
    }
    return;
  }
}

// The two-player view turns the clock hand itself.
void CMahjongTableView::TurnClockHand(int, int) {}

int32_t CMahjongTableView::GetClock() const { return m_pClockDigits != nullptr ? m_pClockDigits->GetValue() : 0; }

void CMahjongTableView::SetClock(int32_t seconds) {
  // A negative time is ignored and the digits keep their value.
  if (seconds < 0 || m_pClockDigits == nullptr) return;
  m_pClockDigits->SetValue(seconds);
}

void CMahjongTableView::CountDownClock() {
  if (m_pClockDigits != nullptr) m_pClockDigits->SetValue(m_pClockDigits->GetValue() - 1);
}

void CMahjongTableView::ShowClock() {
  if (m_pClockHand != nullptr) m_pClockHand->Show();
  if (m_pClockDigits != nullptr) m_pClockDigits->Show();
  // A second start restarts the one task: two would count the clock down twice a second.
  CancelTask(m_hClockTask);
  const EngineEvent tick{GetId(), EVENT_CLOCK_TICK, 0, 0};
  // The handle is kept because both HideClock and the next ShowClock need it to cancel the task.
  m_hClockTask = StartEventTimer(CLOCK_TICK_MS, 0, &tick);
}

void CMahjongTableView::HideClock() {
  ShowOrHide(m_pClockHand, false);
  ShowOrHide(m_pClockDigits, false);
  // Hiding also ends the ticking, so the hidden clock gets no further tick events from this task.
  CancelTask(m_hClockTask);
  m_hClockTask = 0;
}

int CMahjongTableView::GetPendingClaim() const { return m_nPendingClaim; }

void CMahjongTableView::SetPendingClaim(int mode) {
  // An unchanged mode returns early, so the clicks are bound anew only on a real change. The new
  // mode is stored first, which lets RebindHandClicks see it.
  if (mode == m_nPendingClaim) return;
  m_nPendingClaim = mode;
  RebindHandClicks();
}

// Sets the fields alone: neither the clock's sprites nor the bindings of the hand clicks are
// updated here.
void CMahjongTableView::ResetTurnState() {
  m_bTurnByDraw = 0;
  m_nClockDirection = 0;
  m_nClockFrame = 0;
  m_nPendingClaim = 0;
  m_bDiscardShown = 0;
  m_aTurnState.fill(0);
}

void CMahjongTableView::RestoreTurnState() {
  IGameData* store = GetGameDataStore();
  if (store == nullptr) return;
  m_bTurnByDraw = 1;
  // The clock is set before the chair is checked, so it shows a time even when the current chair
  // has no seat.
  SetClock(store->TestGameFlag100() ? store->GetTurnSeconds() : store->GetClaimSeconds());
  const int seat = ChairToSeat(store->GetCurrentChair());
  if (seat < 0 || seat >= SEATS) {
    WriteRunLog("table: the table record's current chair %d has no seat", store->GetCurrentChair());
    return;
  }
  // The clock hand has eight frames and a seat takes every second one, so seat 3 gives direction
  // 6.
  SetClockDirection(seat * 2);
  // Called directly, as the pending claim has not changed here and SetPendingClaim would not bind
  // the clicks.
  if (seat == SEAT_OWN) RebindHandClicks();
}

// --- meld layouts by seat

void CMahjongTableView::LayOutMeld(int seat, int kind, const uint8_t* record, int fromRecord) {
  // The family's side seats 0 and 2 never meld at the two-chair table.
  if (seat == SEAT_OPPOSITE) LayOutMeldTop(kind, record, fromRecord);
  if (seat == SEAT_OWN) LayOutMeldOwn(kind, record, fromRecord);
}

// The two-player view lays out its own and its opponent's melds itself.
void CMahjongTableView::LayOutMeldOwn(int, const uint8_t*, int) {}
void CMahjongTableView::LayOutMeldTop(int, const uint8_t*, int) {}

// Hands the record to the layout of the side where the seat sits; a seat outside the four does
// nothing. The last argument is passed on unchanged: 0 from live play and 1 from RestoreMelds.
void CMahjongTableView::LayOutDiscardKong(int seat, const uint8_t* record, int fromPool) {
  switch (seat) {
    case SEAT_NEXT: LayOutDiscardKongLeft(record, fromPool); break;
    case SEAT_OPPOSITE: LayOutDiscardKongTop(record, fromPool); break;
    case SEAT_PREVIOUS: LayOutDiscardKongRight(record, fromPool); break;
    case SEAT_OWN: LayOutDiscardKongOwn(record, fromPool); break;
    default: break;
  }
}

}  // namespace table
