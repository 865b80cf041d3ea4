/*
 * Brings the wall and the exposed melds into line with the table record, times the deal animation
 * and answers questions about the hand rows. SyncWallWithTable and RestoreMelds check record
 * values against their ranges and log what does not fit, so a damaged record costs single tiles or
 * melds rather than the whole table. RestoreMelds repacks record entries into the layout records
 * of live melds, so both take the same LayOut methods. In a hand row place 0 belongs to the drawn
 * tile and the rest of the hand starts at place 1.
 */
#include "table/view/CMahjongTableView.h"

#include <algorithm>
#include <span>

#include "engine/core/EngineLog.h"
#include "engine/core/RotatedGeometry.h"
#include "engine/scene/ObjectVisibility.h"
#include "platform/LittleEndian.h"
#include "rules/HandFunctions.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/data/IGameData.h"

namespace table {

// The family view's wall kept in step with the table record, the deal animation, the melds of a
// table joined in progress and the hand-row queries.

namespace {

// The table record's meld lists (in its tail): per list 4 chairs × 6 entries of 7 words, then one
// count word per chair. An entry holds four tiles (-1 where unused) and the chair the tile came from.
constexpr int RECORD_CHAIRS = 4;
// Also the upper limit for a count word; a larger count would run into the next chair's entries.
constexpr int MELDS_PER_CHAIR = 6;
constexpr size_t MELD_ENTRY_BYTES = 28;
// 4 × 6 × 28 = 672: the byte within a list where its four count words begin.
constexpr size_t MELD_COUNTS = RECORD_CHAIRS * MELDS_PER_CHAIR * MELD_ENTRY_BYTES;
// 672 + 16 = 688 bytes. Five such lists take 3440 bytes, which is where the river lists of the
// same tail start.
constexpr size_t MELD_LIST_BYTES = MELD_COUNTS + 4 * RECORD_CHAIRS;
// Word 4 follows the four tile words 0 to 3.
constexpr int ENTRY_SOURCE_CHAIR = 4;

// Names the layout method that an entry of the list is handed to; pung and chow share LayOutMeld
// and differ in the kind passed.
enum class MeldPlacer { Pung, Chow, DiscardKong, AddedKong, ConcealedKong };

struct MeldList {
  size_t offset;
  MeldPlacer placer;
};

// In the order they are laid out: the concealed kongs come last.
constexpr MeldList kMeldLists[] = {
    {0, MeldPlacer::Pung},
    {MELD_LIST_BYTES, MeldPlacer::Chow},
    {2 * MELD_LIST_BYTES, MeldPlacer::DiscardKong},
    {4 * MELD_LIST_BYTES, MeldPlacer::AddedKong},
    {3 * MELD_LIST_BYTES, MeldPlacer::ConcealedKong},
};

// Meld types of the meld layout.
constexpr int MELD_KIND_PUNG = 1;
constexpr int MELD_KIND_CHOW = 3;

// The gap between one seat's tiles appearing and the next seat's.
constexpr uint32_t DEAL_STEP_MS = 500;
// A tile dragged this far below the top of the row still hits a tile there.
constexpr int32_t HAND_HIT_DEPTH_EXTRA = 10;

using platform::RecordWord;

// Writes the word in little-endian order whatever the host uses; word 5 lands at bytes 20 to 23.
void PutWord(MeldLayoutRecord& record, int word, int32_t value) {
  platform::WriteLe32(record.data() + 4 * size_t(word), uint32_t(value));
}

// The sprite goes back to the pool and the place is emptied.
void ClearPlace(CMahjongTileSprite*& place) {
  // An empty place is left alone, so clearing the same wall place from both the tail and the head
  // has no further effect.
  if (place == nullptr) return;
  place->Reset();
  place->Relayout();
  place = nullptr;
}

// Tiles in melds and tiles laid open are placed but not movable, so this test leaves them out.
bool IsStandingTile(const CMahjongTileSprite* sprite) {
  return sprite != nullptr && sprite->m_bPlaced && sprite->m_bMovable;
}

}  // namespace

// --- the wall

void CMahjongTableView::ShowWall(int show) {
  const int tiles = std::min(GetTileCount(), POOL_SIZE);
  for (int place = 0; place < tiles; ++place) {
    CMahjongTileSprite* sprite = m_apWallTiles[size_t(place)];
    // Places whose tiles have been drawn are empty and stay so; showing the wall does not refill
    // it.
    if (sprite == nullptr) continue;
    sprite->m_bPlaced = show;
    ShowOrHide(sprite, show != 0);
  }
}

// Turns up the indicator tile, then clears the places drawn from the tail and those drawn from the
// head. The indicator and the draws are checked separately, so bad values in one do not stop the
// other.
void CMahjongTableView::SyncWallWithTable() {
  const IGameData* store = GetGameDataStore();
  if (store == nullptr) return;
  const int tiles = std::min(GetTileCount(), POOL_SIZE);
  const auto inWall = [tiles](int32_t place) { return place >= 0 && place < tiles; };
  bool damaged = false;
  if (store->HasInfoWord90()) {
    const int32_t place = store->GetInfoWord84();
    const int32_t tile = store->GetInfoWord90();
    if (!inWall(place) || !IsTableTile(tile)) {
      damaged = true;
    } else if (CMahjongTileSprite* sprite = m_apWallTiles[size_t(place)]) {
      sprite->m_bFaceUp = 1;
      sprite->m_nTileId = tile;
      sprite->Relayout();
    }
  }
  const int32_t start = store->GetInfoWord80();
  const int32_t head = store->GetInfoWord98();
  const int32_t tailDraws = store->GetInfoWord94();
  // Checked as a group before a tile is removed: a start or head outside the wall would index past
  // the sprites.
  if (!inWall(start) || !inWall(head) || tailDraws < 0 || tailDraws > tiles) {
    damaged = true;
  } else {
    // Stepping over the indicator counts two draws, so the count is passed, never only met.
    int32_t drawn = 0;
    int32_t skipped = 0;
    // The step limit ends the loop after one round of the wall even if the draw count does not
    // reach its target.
    for (int step = 0; drawn < tailDraws && step < tiles; ++step) {
      const int place = rules::NextWallTailPosition(start, store->GetInfoWord84(), tiles, &drawn, &skipped);
      if (inWall(place)) ClearPlace(m_apWallTiles[size_t(place)]);
    }
    // The head back at the start has gone all the way round the wall.
    const int headDraws = start == head ? tiles : (head - start + tiles) % tiles;
    // With 136 tiles, start 130 and head 10 the count is (10 − 130 + 136) % 136 = 16, which clears
    // 130 to 135 and then 0 to 9.
    for (int i = 0; i < headDraws; ++i) ClearPlace(m_apWallTiles[size_t((start + i) % tiles)]);
  }
  if (damaged) WriteRunLog("table: the table record's wall positions lie outside the wall; left as they were");
}

// Sets the seats up in turn from the dealer through PrevSeat and starts a timer for each, followed
// by one for the end. The wall is synchronised before the hands are dealt.
void CMahjongTableView::StartDealAnimation() {
  SyncWallWithTable();
  DealHands();
  ResetHands();
  const IGameData* store = GetGameDataStore();
  const int dealer = store != nullptr ? ChairToSeat(store->GetBankerChair()) : -1;
  // The loop below still runs with such a seat: no row is touched for it, but the timers start and
  // the done event still comes.
  if (dealer < 0 || dealer >= SEATS) WriteRunLog("table: the banker chair has no seat; the deal starts nowhere");
  int seat = dealer;
  for (int i = 0; i < m_nChairCount; ++i, seat = PrevSeat(seat)) {
    if (seat >= 0 && seat < SEATS) {
      auto& row = m_apHandTiles[size_t(seat)];
      for (int place = 1; place < GetHandTileCount(); ++place) {
        if (row[size_t(place)] != nullptr) row[size_t(place)]->m_bPlaced = 1;
      }
      // The dealer alone begins with a tile in place 0, the extra tile of the first turn.
      if (seat == dealer && row[0] != nullptr) {
        row[0]->m_bPlaced = 1;
        row[0]->m_nSeat = seat;
      }
    }
    const EngineEvent shown{GetId(), EVENT_DEAL_SEAT_SHOWN, uintptr_t(intptr_t(seat)), 0};
    StartTimer(uint32_t(i) * DEAL_STEP_MS, &shown);
  }
  const EngineEvent done{GetId(), EVENT_DEAL_DONE, 0, 0};
  // With four chairs the seats appear at 0, 500, 1000 and 1500 ms and the deal is done at 2000 ms.
  // A negative chair count is raised to 0, as it would otherwise become a huge delay.
  StartTimer(uint32_t(std::max(m_nChairCount, 0)) * DEAL_STEP_MS, &done);
}

void CMahjongTableView::PlayDiscardSound(int seat) {
  PlayTableSound("SndThrow");
  RelayoutHandRow(seat);
}

// --- the melds of a table joined in progress

void CMahjongTableView::RestoreMelds() {
  for (auto& row : m_apHandTiles) {
    // Place 0 is left out, since a drawn tile may or may not be there.
    for (int place = 1; place < GetHandTileCount(); ++place) {
      if (row[size_t(place)] != nullptr) row[size_t(place)]->m_bPlaced = 1;
    }
  }
  const IGameData* store = GetGameDataStore();
  if (store == nullptr) return;
  const std::span<const uint8_t> tail = store->GetTableInfoTail();
  // The tail must hold all five lists, 3440 bytes; with less no meld is read, and the word reads
  // below rely on this check.
  if (tail.size() < std::size(kMeldLists) * MELD_LIST_BYTES) return;
  const auto isTile = [this](int32_t tile) { return IsTableTile(tile) != 0; };
  int skipped = 0;
  for (const MeldList& list : kMeldLists) {
    const bool threeTiles = list.placer == MeldPlacer::Pung || list.placer == MeldPlacer::Chow;
    for (int chair = 0; chair < std::min(m_nChairCount, RECORD_CHAIRS); ++chair) {
      const int seat = ChairToSeat(chair);
      const int32_t count = RecordWord(tail, list.offset + MELD_COUNTS + 4 * size_t(chair));
      if (count < 0 || count > MELDS_PER_CHAIR || seat < 0 || seat >= SEATS) {
        // A bad count or a chair without a seat adds one to the skipped total, but an empty list
        // for such a chair is no damage.
        skipped += count != 0 ? 1 : 0;
        continue;
      }
      for (int entry = 0; entry < count; ++entry) {
        // Chair 2, entry 1 lies (2 × 6 + 1) × 28 = 364 bytes into its list.
        const size_t at = list.offset + (size_t(chair) * MELDS_PER_CHAIR + size_t(entry)) * MELD_ENTRY_BYTES;
        int32_t words[ENTRY_SOURCE_CHAIR + 1];
        for (int word = 0; word <= ENTRY_SOURCE_CHAIR; ++word) words[word] = RecordWord(tail, at + 4 * size_t(word));
        const int tileCount = threeTiles ? 3 : 4;
        // Only three tiles are tested for a pung or chow, because the fourth word is unused there
        // and would fail the test.
        const bool tilesValid = std::all_of(words, words + tileCount, isTile);
        const int32_t source = words[ENTRY_SOURCE_CHAIR];
        if (!tilesValid || source < 0 || source >= m_nChairCount) {
          ++skipped;
          continue;
        }
        MeldLayoutRecord record{};
        PutWord(record, 3, chair);
        PutWord(record, 4, source);
        PutWord(record, 6, words[0]);
        PutWord(record, 7, words[1]);
        // Word 5 takes the last tile of the meld. A kong a, b, c, d is written as a, b, c, d to
        // words 6, 7, 8, 5, while a pung or chow has its third tile in word 5 and -1 in word 8.
        PutWord(record, 5, threeTiles ? words[2] : words[3]);
        PutWord(record, 8, threeTiles ? -1 : words[2]);
        switch (list.placer) {
          case MeldPlacer::Pung: LayOutMeld(seat, MELD_KIND_PUNG, record.data(), 1); break;
          case MeldPlacer::Chow: LayOutMeld(seat, MELD_KIND_CHOW, record.data(), 1); break;
          case MeldPlacer::DiscardKong: LayOutDiscardKong(seat, record.data(), 1); break;
          case MeldPlacer::AddedKong: LayOutAddedKong(seat, record.data(), 1); break;
          case MeldPlacer::ConcealedKong: LayOutConcealedKong(seat, record.data(), 1); break;
        }
      }
    }
  }
  if (skipped > 0) WriteRunLog("table: %d meld entries of the table record skipped (count, chair or tile out of range)", skipped);
}

// --- hand-row queries

int CMahjongTableView::GetLastMovableHandIndex(int seat) {
  // -1 stands both for an invalid seat and for a row without a standing tile.
  if (seat < 0 || seat >= SEATS) return -1;
  for (int place = std::min(GetHandRowSize(), HAND_PLACES) - 1; place >= 0; --place) {
    if (IsStandingTile(m_apHandTiles[size_t(seat)][size_t(place)])) return place;
  }
  return -1;
}

int CMahjongTableView::GetConcealedTileIds(int seat, int32_t ids[HAND_PLACES]) {
  // The whole list is filled with -1 first, so entries past the returned count can be recognised.
  std::fill(ids, ids + HAND_PLACES, -1);
  if (seat < 0 || seat >= SEATS) return 0;
  int count = 0;
  for (int place = 0; place < GetHandTileCount(); ++place) {
    const CMahjongTileSprite* sprite = m_apHandTiles[size_t(seat)][size_t(place)];
    if (IsStandingTile(sprite)) ids[count++] = sprite->m_nTileId;
  }
  return count;
}

// Unlike GetConcealedTileIds it does not clear the list: the caller does that and provides room
// for HAND_PLACES entries.
int CMahjongTableView::GetSelectedTileIds(int32_t* ids) {
  int count = 0;
  for (int place = 0; place < GetHandTileCount(); ++place) {
    const CMahjongTileSprite* sprite = m_apHandTiles[SEAT_OWN][size_t(place)];
    if (IsStandingTile(sprite) && sprite->m_bSelected) ids[count++] = sprite->m_nTileId;
  }
  return count;
}

// Searches the whole row from its far end, melds included, for the exact tile id, not for the
// face. Callers that need a concealed tile must check the place found.
int CMahjongTableView::FindHandTile(int seat, int32_t tile) {
  if (seat < 0 || seat >= SEATS) return -1;
  for (int place = std::min(GetHandRowSize(), HAND_PLACES) - 1; place >= 0; --place) {
    const CMahjongTileSprite* sprite = m_apHandTiles[size_t(seat)][size_t(place)];
    if (sprite != nullptr && sprite->m_bPlaced && sprite->m_nTileId == tile) return place;
  }
  return -1;
}

// Returns the place under the pointer, leaving out the dragged tile itself. When the point is over
// no other tile and past neither end, the result is the dragged place, which means no move.
int CMahjongTableView::HitTestOwnHand(int dragged, int32_t x, int32_t y) {
  const auto& row = m_apHandTiles[SEAT_OWN];
  for (int place = 0; place < std::min(GetHandRowSize(), HAND_PLACES); ++place) {
    const CMahjongTileSprite* sprite = row[size_t(place)];
    if (!IsStandingTile(sprite) || place == dragged) continue;
    const int32_t left = TruncateToInt(sprite->GetLeft());
    if (PointInRect(MakeRect(left, 0, left + m_nHandTileWidth, m_nHandTileHeight + HAND_HIT_DEPTH_EXTRA), x, y)) {
      return place;
    }
  }
  // Past either end of the row: left of the last tile is nowhere, right of the first is the first place.
  const int last = GetLastMovableHandIndex(SEAT_OWN);
  // Without a drawn tile the row begins at place 1.
  const int first = row[0] != nullptr && row[0]->m_bPlaced ? 0 : 1;
  // MoveHandTile reads the same -1 as the place behind the last concealed tile.
  if (last >= 0 && row[size_t(last)]->GetLeft() > x) return -1;
  if (row[size_t(first)] != nullptr && row[size_t(first)]->GetRight() < x) return first;
  return dragged;
}

// The result 0 is ambiguous: a flower in place 0 or no flower at all. Callers have to test the
// tile or count the flowers first.
int CMahjongTableView::FindFlowerInHand() {
  for (int place = 0; place < GetHandTileCount(); ++place) {
    const CMahjongTileSprite* sprite = m_apHandTiles[SEAT_OWN][size_t(place)];
    if (IsStandingTile(sprite) && IsFlower(sprite->m_nTileId)) return place;
  }
  return 0;
}

}  // namespace table
