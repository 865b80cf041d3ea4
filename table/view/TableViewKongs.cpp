#include <algorithm>

#include "engine/core/EngineLog.h"
#include "table/view/CMahjongTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/data/IGameData.h"

namespace table {

// The family view's kong layouts and the upkeep of the hand rows: the four sprites of a kong go
// into the seat's next meld group with the fields they draw the meld from; the caller relays the
// row out. A layout that cannot finish returns the sprites it took to the pool.

namespace {

constexpr int MELD_PLACES = 4;
// A claimed meld takes this many concealed tiles besides the claimed one.
constexpr int CLAIM_TILES_FROM_HAND = 2;
constexpr int32_t MELD_TYPE_PUNG = 1;
constexpr int32_t MELD_TYPE_KONG = 2;
// The fourth tile of a concealed kong lies on the second, as on an added kong.
constexpr int32_t CONCEALED_KONG_LAYOUT = 1;

// The fields every tile of a laid-out kong shares.
void SetKongTile(CMahjongTileSprite* sprite, int seat, int position, int meldNumber) {
  sprite->m_nSeat = seat;
  sprite->m_nRowKind = ROW_HAND;
  sprite->m_bPlaced = 1;
  sprite->m_bMovable = 0;
  sprite->m_nMeldType = MELD_TYPE_KONG;
  sprite->m_nIndex = position;
  sprite->m_nRowSize = meldNumber;
}

}  // namespace

int CMahjongTableView::FindMeldPlace(int seat, int& meldNumber) {
  auto* row = HandRow(seat);
  meldNumber = 0;
  if (row == nullptr) return -1;
  for (int top = std::min(GetHandRowSize(), HAND_PLACES) - 1; top >= MELD_PLACES - 1; top -= MELD_PLACES) {
    if ((*row)[top] != nullptr) {
      ++meldNumber;
      continue;
    }
    // A group that still holds concealed tiles below its top would lose them.
    for (int place = top - 1; place > top - MELD_PLACES; --place) {
      if ((*row)[place] != nullptr) return -1;
    }
    return top;
  }
  return -1;
}

bool CMahjongTableView::HasFreeOwnMeldPlace() {
  // The claim's tiles leave the row and the rest close up from place 0 before the meld is laid, so
  // the group below the laid melds is free when the tiles left end below it; a full hand's
  // concealed tiles reach into that group until then.
  const auto& row = m_apHandTiles[OWN_SEAT];
  const int size = std::min(GetHandRowSize(), HAND_PLACES);
  const auto concealed = int(std::count_if(row.begin(), row.begin() + size,
                                           [](const CMahjongTileSprite* sprite) { return sprite && sprite->m_bMovable; }));
  int top = size - 1;
  while (top >= MELD_PLACES - 1 && row[size_t(top)] != nullptr && row[size_t(top)]->m_bMovable == 0) top -= MELD_PLACES;
  if (top >= MELD_PLACES - 1 && concealed - CLAIM_TILES_FROM_HAND <= top - (MELD_PLACES - 1)) return true;
  WriteRunLog("table: a claim with no free meld place in the own row is not sent");
  return false;
}

bool CMahjongTableView::TakeRowEndTiles(int seat, int count, CMahjongTileSprite** out) {
  auto* row = HandRow(seat);
  const int last = row != nullptr ? GetLastMovableHandIndex(seat) : -1;
  if (last < count - 1 || last >= HAND_PLACES) return false;
  for (int i = 0; i < count; ++i) {
    if ((*row)[last - i] == nullptr) return false;
  }
  for (int i = 0; i < count; ++i) {
    out[i] = (*row)[last - i];
    (*row)[last - i] = nullptr;
  }
  return true;
}

// --- kongs on a discard

void CMahjongTableView::LayOutDiscardKongLeft(const uint8_t* record, int fromPool) {
  LayOutDiscardKongAt(SEAT_NEXT, record, fromPool);
}

void CMahjongTableView::LayOutDiscardKongTop(const uint8_t* record, int fromPool) {
  LayOutDiscardKongAt(SEAT_OPPOSITE, record, fromPool);
}

void CMahjongTableView::LayOutDiscardKongRight(const uint8_t* record, int fromPool) {
  LayOutDiscardKongAt(SEAT_PREVIOUS, record, fromPool);
}

void CMahjongTableView::LayOutDiscardKongOwn(const uint8_t* record, int fromPool) {
  LayOutDiscardKongAt(SEAT_OWN, record, fromPool);
}

void CMahjongTableView::LayOutDiscardKongAt(int seat, const uint8_t* record, int fromPool) {
  if (record == nullptr || HandRow(seat) == nullptr) return;
  CMahjongTileSprite* own[3] = {};
  if (seat == SEAT_OWN && !fromPool && IsRowFaceUp(SEAT_OWN)) {
    for (int i = 0; i < 3; ++i) {
      own[i] = TakeTileFromRow(SEAT_OWN, MeldWord(record, MELD_WORD_OWN_TILES + i));
      if (own[i] == nullptr) return ReturnToPool({own[0], own[1]});
    }
  } else {
    if (!TakeRowEndTiles(seat, 3, own)) return;
    for (int i = 0; i < 3; ++i) own[i]->m_nTileId = MeldWord(record, MELD_WORD_OWN_TILES + i);
  }
  const int32_t fromChair = MeldWord(record, MELD_WORD_FROM_CHAIR);
  CMahjongTileSprite* claimed = fromPool ? FindFreeTileSprite() : TakeLastDiscard(fromChair);
  if (claimed == nullptr) return ReturnToPool({own[0], own[1], own[2]});
  claimed->m_nRowKind = ROW_HAND;
  claimed->m_nTileId = MeldWord(record, MELD_WORD_TILE);
  // The claimed tile lies at the meld's end nearest the seat it came from, turned toward it.
  const int from = ChairToSeat(fromChair);
  int claimedAt = -1;
  for (int position = 0; position < 3; ++position) {
    if (from == (seat + position + 1) % SEATS) claimedAt = position;
  }
  int meldNumber = 0;
  const int top = FindMeldPlace(seat, meldNumber);
  if (claimedAt < 0 || top < 0) return ReturnToPool({own[0], own[1], own[2], claimed});
  auto& row = m_apHandTiles[seat];
  for (int position = 0, next = 0; position < MELD_PLACES; ++position) {
    CMahjongTileSprite* sprite = position == claimedAt ? claimed : own[next++];
    row[top - position] = sprite;
    SetKongTile(sprite, seat, position, meldNumber);
    sprite->m_bFaceUp = 1;
    sprite->m_nFaceSeat = position == claimedAt ? from : OppositeSeat(seat);
    sprite->m_nMeldLayout = claimedAt;
  }
}

// --- added kongs

void CMahjongTableView::LayOutAddedKong(int seat, const uint8_t* record, int fromPool) {
  auto* row = HandRow(seat);
  if (record == nullptr || row == nullptr) return;
  const int32_t tile = MeldWord(record, MELD_WORD_TILE);
  CMahjongTileSprite* fourth = nullptr;
  if (fromPool) {
    fourth = FindFreeTileSprite();
  } else if (IsRowFaceUp(seat)) {
    fourth = TakeTileFromRow(seat, tile);
    if (fourth != nullptr) InsertDrawnTile(seat);
  } else {
    // A hidden row: the drawn tile goes; the caller fills place 0 with the replacement.
    fourth = (*row)[0];
    (*row)[0] = nullptr;
  }
  if (fourth == nullptr) return;
  fourth->m_nSeat = seat;
  fourth->m_nRowKind = ROW_HAND;
  fourth->m_nTileId = tile;
  const int32_t shape = GetDisplayShape(tile);
  int top = -1;
  for (int place = std::min(GetHandRowSize(), HAND_PLACES) - 1; place >= MELD_PLACES - 1 && top < 0;
       place -= MELD_PLACES) {
    const CMahjongTileSprite* sprite = (*row)[place];
    if (sprite != nullptr && sprite->m_bPlaced && sprite->m_nMeldType == MELD_TYPE_PUNG &&
        GetDisplayShape(sprite->m_nTileId) == shape) {
      top = place;
    }
  }
  // Only a whole pung with its fourth place free takes the tile.
  if (top < 0 || (*row)[top - 1] == nullptr || (*row)[top - 2] == nullptr || (*row)[top - 3] != nullptr) {
    return ReturnToPool({fourth});
  }
  for (int position = 0; position < 3; ++position) (*row)[top - position]->m_nMeldType = MELD_TYPE_KONG;
  const CMahjongTileSprite* first = (*row)[top];
  (*row)[top - 3] = fourth;
  SetKongTile(fourth, seat, 3, first->m_nRowSize);
  fourth->m_bFaceUp = 1;
  fourth->m_nFaceSeat = OppositeSeat(seat);
  fourth->m_nMeldLayout = first->m_nMeldLayout;
}

// --- concealed kongs

void CMahjongTableView::LayOutConcealedKong(int seat, const uint8_t* record, int fromPool) {
  if (seat == SEAT_OWN) {
    LayOutOwnConcealedKong(record, fromPool);
  } else {
    LayOutOtherConcealedKong(seat, record, fromPool);
  }
}

void CMahjongTableView::LayOutOtherConcealedKong(int seat, const uint8_t* record, int fromPool) {
  auto* row = HandRow(seat);
  if (record == nullptr || row == nullptr) return;
  CMahjongTileSprite* tiles[MELD_PLACES] = {};
  if (!TakeRowEndTiles(seat, 3, tiles)) return;
  if (fromPool) {
    tiles[3] = FindFreeTileSprite();
  } else {
    tiles[3] = (*row)[0];
    (*row)[0] = nullptr;
  }
  PlaceConcealedKong(seat, tiles, MeldWord(record, MELD_WORD_TILE), GetGameDataStore()->GetInfoWord74());
}

void CMahjongTableView::LayOutOwnConcealedKong(const uint8_t* record, int fromPool) {
  auto& row = m_apHandTiles[SEAT_OWN];
  if (record == nullptr) return;
  CMahjongTileSprite* tiles[MELD_PLACES] = {};
  if (!fromPool && IsRowFaceUp(SEAT_OWN)) {
    const int words[MELD_PLACES] = {MELD_WORD_OWN_TILES, MELD_WORD_OWN_TILES + 1, MELD_WORD_OWN_TILES + 2,
                                    MELD_WORD_TILE};
    for (int i = 0; i < MELD_PLACES; ++i) {
      tiles[i] = TakeTileFromRow(SEAT_OWN, MeldWord(record, words[i]));
      if (tiles[i] == nullptr) return ReturnToPool({tiles[0], tiles[1], tiles[2]});
    }
    InsertDrawnTile(SEAT_OWN);
  } else {
    if (!TakeRowEndTiles(SEAT_OWN, 3, tiles)) return;
    if (fromPool) {
      for (int i = 0; i < 3; ++i) tiles[i]->m_nTileId = MeldWord(record, MELD_WORD_OWN_TILES + i);
      tiles[3] = FindFreeTileSprite();
    } else {
      tiles[3] = row[0];
      row[0] = nullptr;
    }
  }
  // The own player always sees the kong's fourth tile; a looker-on as the table's rule says.
  const int32_t shown = IsLookerOn() ? GetGameDataStore()->GetInfoWord74() : 1;
  PlaceConcealedKong(SEAT_OWN, tiles, MeldWord(record, MELD_WORD_TILE), shown);
}

void CMahjongTableView::PlaceConcealedKong(int seat, CMahjongTileSprite* tiles[MELD_PLACES], int32_t tile,
                                           int32_t fourthShown) {
  int meldNumber = 0;
  const int top = tiles[3] != nullptr ? FindMeldPlace(seat, meldNumber) : -1;
  if (top < 0) return ReturnToPool({tiles[0], tiles[1], tiles[2], tiles[3]});
  tiles[3]->m_nTileId = tile;
  auto& row = m_apHandTiles[seat];
  for (int position = 0; position < MELD_PLACES; ++position) {
    CMahjongTileSprite* sprite = tiles[position];
    row[top - position] = sprite;
    SetKongTile(sprite, seat, position, meldNumber);
    sprite->m_bFaceUp = position == 3 ? (fourthShown ? 1 : 0) : 0;
    sprite->m_nFaceSeat = OppositeSeat(seat);
    sprite->m_nMeldLayout = CONCEALED_KONG_LAYOUT;
  }
}

// --- hand-row upkeep

void CMahjongTableView::InsertDrawnTile(int seat) {
  auto* row = HandRow(seat);
  if (row == nullptr || (*row)[0] == nullptr || !(*row)[0]->m_bPlaced) return;
  CMahjongTileSprite* drawn = (*row)[0];
  const int32_t tile = drawn->m_nTileId;
  const int last = GetLastMovableHandIndex(seat);
  // The tiles step up one place: one that is not free would be lost.
  if (last < 0 || last + 1 >= HAND_PLACES || (*row)[last + 1] != nullptr) return;
  int target = last + 1;
  if (IsJoker(tile) && GetGameDataStore()->GetInfoWord78() == 0) {
    drawn->m_bJoker = 1;
  } else {
    // Concealed tiles fall in shape from place 1: the tile goes above the last one of its shape
    // or higher, jokers set apart at the end left out of the search.
    const int32_t shape = GetDisplayShape(tile);
    int stop = last;
    while (stop > 0) {
      const CMahjongTileSprite* sprite = (*row)[stop];
      if (sprite != nullptr && !IsJoker(sprite->m_nTileId) && GetDisplayShape(sprite->m_nTileId) >= shape) break;
      --stop;
    }
    for (int place = last; place > stop; --place) {
      (*row)[place + 1] = (*row)[place];
      if ((*row)[place + 1] != nullptr) (*row)[place + 1]->m_nIndex = place + 1;
    }
    target = stop + 1;
  }
  (*row)[target] = drawn;
  drawn->m_nIndex = target;
  (*row)[0] = nullptr;
}

void CMahjongTableView::CloseHandGap(int seat) {
  auto* row = HandRow(seat);
  if (row == nullptr || (*row)[0] != nullptr) return;
  const int count = std::min(GetHandTileCount(), HAND_PLACES - 1);
  int place = 0;
  while (place < count && (*row)[place + 1] != nullptr && (*row)[place + 1]->m_bMovable) {
    (*row)[place] = (*row)[place + 1];
    (*row)[place]->m_nIndex = place;
    ++place;
  }
  // The place the last tile came from is free now.
  (*row)[place] = nullptr;
  if (seat == SEAT_OWN) EnableOnlyFlowers();
}

}  // namespace table
