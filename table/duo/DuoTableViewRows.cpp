/*
 * Answers where a tile is shown on the table, runs the turn clock and lays out melds of three
 * tiles at the two seats. The lookups share one search over the sprite list. A turn change fills a
 * member array with dial directions and starts a timer event that carries its address. Both meld
 * entry points lead to one routine, which gathers three sprites, finds a place in the seat's hand
 * row and then marks them as a fixed, face-up meld.
 */
#include <algorithm>
#include <cstdlib>

#include "engine/scene/CEngineImage.h"
#include "engine/scene/ObjectVisibility.h"
#include "rules/TileModel.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongDigits.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/data/IGameData.h"

namespace table {

// The two-player view's clock, its clock-hand turn and the melds claimed at its two seats.

namespace {

constexpr uint32_t CLOCK_HAND_STEP_MS = 30;
constexpr int CLOCK_DIRECTIONS = 8;
// A meld claimed from the other seat lies with its claimed tile's layout.
constexpr int32_t CLAIMED_MELD_LAYOUT = 1;

}  // namespace

// Free and wall sprites are passed over even when they carry the id, so the result is a tile in
// play, or null. The first match in list order wins.
const CMahjongTileSprite* CDuoTableView::FindShownTile(int32_t tile) const {
  for (const CMahjongTileSprite* sprite : m_apTileSprites) {
    if (sprite == nullptr || sprite->m_nTileId != tile || sprite->IsShown() == 0) continue;
    if (sprite->m_nRowKind != ROW_FREE && sprite->m_nRowKind != ROW_WALL) return sprite;
  }
  return nullptr;
}

// False when the tile is not shown at all. An invalid chair becomes seat -1, which no real seat
// equals. At the chair's own seat a river tile still counts as away, and a thrown one does unless
// thrownFits is set.
bool CDuoTableView::ShowsTileAwayFrom(int32_t chair, int32_t tile, bool thrownFits) const {
  const CMahjongTileSprite* sprite = FindShownTile(tile);
  if (sprite == nullptr) return false;
  const int seat = chair >= 0 && chair < CHAIRS ? ChairToSeat(chair) : -1;
  const int32_t row = sprite->m_nRowKind;
  return sprite->m_nSeat != seat || row == ROW_RIVER || (row == ROW_THROWN && !thrownFits);
}

// Not the opposite of ShowsTileAwayFrom: for a river tile at the chair's own seat both return
// true.
bool CDuoTableView::ShowsTileAt(int32_t chair, int32_t tile) const {
  const CMahjongTileSprite* sprite = FindShownTile(tile);
  return sprite != nullptr && chair >= 0 && chair < CHAIRS && sprite->m_nSeat == ChairToSeat(chair);
}

// Accepts 0 to 35 and 108 to 143, both ends included; 36 to 107 and negative ids give 0.
int CDuoTableView::IsTableTile(int32_t tile) const {
  const rules::TileId firstHonour = 108;
  const rules::TileId lastFlower = 143;
  const rules::TileId lastFirstSuit = 35;
  return (tile >= 0 && tile <= lastFirstSuit) || (tile >= firstHonour && tile <= lastFlower) ? 1 : 0;
}

void CDuoTableView::ShowClock() {
  m_nClockExpiredTicks = 0;
  ShowOrHide(m_pClockHandStart, false);
  CMahjongTableView::ShowClock();
  SetAutoPlayState(0);
}

void CDuoTableView::HideClock() {
  CMahjongTableView::HideClock();
  ShowOrHide(m_pClockHandStart, false);
  SetAutoPlayState(0);
}

// Directions count in half seats, so seat n lies at 2n and odd values lie between seats. An odd
// target or from == to starts no steps, but the hints at the end are still updated.
void CDuoTableView::TurnClockHand(int from, int to) {
  m_nClockDirection = to;
  const int own = SEAT_OWN * 2;
  if (from == own || to == own) RebindHandClicks();
  if (from != to && to % 2 == 0) {
    // The hand passes the directions between: backwards round the dial across the table, forwards
    // through 7 to the own seat from seat 0, one step either way to a neighbour.
    m_aClockHandSteps.fill(-1);
    int count = 0;
    switch (std::abs(to - from)) {
      case 4:
        // Adding the dial size keeps the remainder from going negative: from 0 to 4 the steps are
        // 7, 6, 5, 4.
        for (count = 0; count < 4; ++count) m_aClockHandSteps[count] = (from - count - 1 + CLOCK_DIRECTIONS) % CLOCK_DIRECTIONS;
        break;
      case 6:
        // A difference of 6 is two steps across the wrap, so both 0 to 6 and 6 to 0 pass through
        // 7.
        m_aClockHandSteps[0] = CLOCK_DIRECTIONS - 1;
        m_aClockHandSteps[1] = to;
        count = 2;
        break;
      case 2:
        m_aClockHandSteps[0] = to > from ? from + 1 : from - 1;
        m_aClockHandSteps[1] = to;
        count = 2;
        break;
      default: break;
    }
    // The old timer is stopped first, so that two turns never step the hand at once.
    CancelTask(m_hClockHandTask);
    m_hClockHandTask = 0;
    if (count > 0) {
      const EngineEvent step{GetId(), EVENT_CLOCK_HAND_STEP, reinterpret_cast<uintptr_t>(m_aClockHandSteps.data()), 0};
      m_hClockHandTask = StartEventTimer(CLOCK_HAND_STEP_MS, count, &step);
    }
  }
  if (to == own) {
    HideOpponentCanWin();
  } else {
    ShowWinHint(0);
  }
}

void CDuoTableView::LayOutMeldOwn(int kind, const uint8_t* record, int fromRecord) {
  LayOutClaimedMeld(SEAT_OWN, kind, record, fromRecord);
}

void CDuoTableView::LayOutMeldTop(int kind, const uint8_t* record, int fromRecord) {
  LayOutClaimedMeld(SEAT_OPPOSITE, kind, record, fromRecord);
}

// With fromRecord all three sprites come from the end of the row and take their ids from the
// record; otherwise two come from the hand and the third is the last discard. When a later step
// fails, the sprites already taken go to the pool and no meld is laid.
void CDuoTableView::LayOutClaimedMeld(int seat, int kind, const uint8_t* record, int fromRecord) {
  if (record == nullptr) return;
  auto& row = m_apHandTiles[seat];
  const int32_t fromChair = MeldWord(record, MELD_WORD_FROM_CHAIR);
  const int32_t claimedTile = MeldWord(record, MELD_WORD_TILE);
  CMahjongTileSprite* tiles[3] = {};
  if (fromRecord) {
    if (!TakeRowEndTiles(seat, 3, tiles)) return;
    tiles[0]->m_nTileId = MeldWord(record, MELD_WORD_OWN_TILES);
    tiles[1]->m_nTileId = MeldWord(record, MELD_WORD_OWN_TILES + 1);
    tiles[2]->m_nTileId = claimedTile;
  } else {
    // A face-up own row must give up exactly the recorded tiles; in the other case two end tiles
    // are taken and given the recorded ids.
    if (seat == SEAT_OWN && IsRowFaceUp(SEAT_OWN)) {
      for (int i = 0; i < 2; ++i) {
        tiles[i] = TakeTileFromRow(SEAT_OWN, MeldWord(record, MELD_WORD_OWN_TILES + i));
        if (tiles[i] == nullptr) return ReturnToPool({tiles[0]});
      }
    } else {
      // Read before the two tiles leave the row: with last = 12, the tile moved to slot 0 is the
      // one in slot 10.
      const int last = GetLastMovableHandIndex(seat);
      if (!TakeRowEndTiles(seat, 2, tiles)) return;
      for (int i = 0; i < 2; ++i) tiles[i]->m_nTileId = MeldWord(record, MELD_WORD_OWN_TILES + i);
      // The opponent discards next: one of its hidden tiles stands in the drawn tile's place.
      if (seat != SEAT_OWN && last > 2 && row[0] == nullptr && row[last - 2] != nullptr) {
        row[0] = row[last - 2];
        row[last - 2] = nullptr;
        row[0]->m_nIndex = 0;
      }
    }
    if (seat == SEAT_OWN) CloseHandGap(SEAT_OWN);
    tiles[2] = TakeLastDiscard(fromChair);
    if (tiles[2] == nullptr) return ReturnToPool({tiles[0], tiles[1]});
    tiles[2]->m_nSeat = seat;
    tiles[2]->m_nTileId = claimedTile;
  }
  const int from = ChairToSeat(fromChair);
  int meldNumber = 0;
  const int top = FindMeldPlace(seat, meldNumber);
  // A meld is claimed from the other seat only.
  if (top < 0 || from != OppositeSeat(seat)) return ReturnToPool({tiles[0], tiles[1], tiles[2]});
  const uint32_t flags = GetTileSetFlags();
  // Sorting by shape puts the tiles in order whichever of them was claimed.
  std::sort(tiles, tiles + 3, [flags](const CMahjongTileSprite* a, const CMahjongTileSprite* b) {
    return rules::GetTileShape(a->m_nTileId, flags) < rules::GetTileShape(b->m_nTileId, flags);
  });
  for (int position = 0; position < 3; ++position) {
    CMahjongTileSprite* sprite = tiles[position];
    // The meld fills downwards: with top = 5 the sorted tiles go to slots 5, 4 and 3, with indexes
    // 0, 1 and 2.
    row[top - position] = sprite;
    sprite->m_nSeat = seat;
    sprite->m_nRowKind = ROW_HAND;
    sprite->m_nFaceSeat = from;
    sprite->m_nMeldLayout = CLAIMED_MELD_LAYOUT;
    sprite->m_bPlaced = 1;
    sprite->m_bFaceUp = 1;
    sprite->m_bMovable = 0;
    sprite->m_nMeldType = kind;
    sprite->m_nIndex = position;
    // For a meld tile this field holds the meld's number, not a row length.
    sprite->m_nRowSize = meldNumber;
  }
}

}  // namespace table
