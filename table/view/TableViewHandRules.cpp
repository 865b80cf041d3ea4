/*
 * Answers questions about the own hand by walking its row of sprites, and works out tile shapes
 * from numeric ids. Colour and face combine into a display shape, which orders the row when it is
 * sorted. The joker, flower and claim tests fetch the jokers from the game data store and pass
 * them with the tile set flags to the rules functions. Other methods set the disabled and selected
 * marks on the sprites or bind the click event that fits the turn and the pending claim. Tile
 * lists are fixed arrays of HAND_PLACES entries in which TILE_NONE marks a free entry.
 */
#include <algorithm>

#include "rules/HandFunctions.h"
#include "shell/app/GameApp.h"
#include "table/view/CMahjongTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/data/IGameData.h"

namespace table {

// The family view's tile knowledge: the order a row is shown in, the shape a
// tile is shown by, the rules' tile tests bound to this table's jokers and
// rule flags, which own tiles a claim may use, what a click on an own tile
// means, and the action voices.

namespace {

// The table's joker tiles; a view without a store plays without jokers.
struct Jokers {
  int32_t first = rules::TILE_NONE;
  int32_t second = rules::TILE_NONE;
};

// Read again for each test, so a joker change in the store takes effect at the next call.
Jokers TableJokers(const IGameData* store) {
  if (!store) return {};
  return {store->GetJokerTile1(), store->GetJokerTile2()};
}

bool IsInPlay(const CMahjongTileSprite* sprite) { return sprite && sprite->m_bMovable && sprite->m_bPlaced; }

// A negative id and TILE_NO_TILE both count as an empty place.
bool HoldsTile(const CMahjongTileSprite* sprite) {
  return sprite && sprite->m_nTileId >= 0 && sprite->m_nTileId != TILE_NO_TILE;
}

// Ids 136 to 143 are the first flowers and 144 to 151 the second; TILE_ID_END is exclusive.
constexpr int FLOWER_TILE_FIRST = 136;
constexpr int SECOND_FLOWERS_FIRST = 144;
constexpr int TILE_ID_END = 152;
// The tile set holds at most four tiles of one shape.
constexpr int TILES_PER_SHAPE = 4;

}  // namespace

int CMahjongTableView::CountFlowersInHand() const {
  int count = 0;
  for (int place = 0; place < std::min(GetHandTileCount(), HAND_PLACES); ++place) {
    const CMahjongTileSprite* sprite = m_apHandTiles[OWN_SEAT][size_t(place)];
    if (IsInPlay(sprite) && IsFlower(sprite->m_nTileId)) ++count;
  }
  return count;
}

int CMahjongTableView::HasDisabledTile() const {
  for (int place = 0; place < std::min(GetHandTileCount(), HAND_PLACES); ++place) {
    const CMahjongTileSprite* sprite = m_apHandTiles[OWN_SEAT][size_t(place)];
    if (IsInPlay(sprite) && sprite->m_bDisabled) return 1;
  }
  return 0;
}

// Returns the number of flowers in play. With none, the row is left fully enabled, while
// selections and claim buttons stay untouched.
int CMahjongTableView::EnableOnlyFlowers() {
  const int places = std::min(GetHandTileCount(), HAND_PLACES);
  int flowers = 0;
  for (int place = 0; place < places; ++place) {
    CMahjongTileSprite* sprite = m_apHandTiles[OWN_SEAT][size_t(place)];
    if (!IsInPlay(sprite)) continue;
    sprite->m_bDisabled = 0;
    if (IsFlower(sprite->m_nTileId)) ++flowers;
  }
  if (flowers == 0) return 0;
  // A flower must be replaced before anything else: only flowers stay clickable.
  for (int place = 0; place < places; ++place) {
    CMahjongTileSprite* sprite = m_apHandTiles[OWN_SEAT][size_t(place)];
    if (!IsInPlay(sprite)) continue;
    sprite->m_bDisabled = IsFlower(sprite->m_nTileId) ? 0 : 1;
    sprite->m_bSelected = 0;
  }
  EnableAllClaimButtons(0);
  return flowers;
}

// Tiles are matched by id, not by face, so another copy of an offered tile is disabled too. An
// option with no tiles disables every tile in play.
void CMahjongTableView::EnableChowChoice() {
  const int count = std::clamp(m_ChowOption.nTileCount, 0, ActionOption::TILE_PLACES);
  const int32_t* choice = m_ChowOption.anTiles;
  for (int place = 0; place < std::min(GetHandTileCount(), HAND_PLACES); ++place) {
    CMahjongTileSprite* sprite = m_apHandTiles[OWN_SEAT][size_t(place)];
    if (!IsInPlay(sprite)) continue;
    sprite->m_bDisabled = std::find(choice, choice + count, sprite->m_nTileId) == choice + count ? 1 : 0;
  }
}

// Also lifts the disabled mark, and reaches sprites that are not in play.
void CMahjongTableView::DeselectAll() {
  for (int place = 0; place < std::min(GetHandTileCount(), HAND_PLACES); ++place) {
    if (CMahjongTileSprite* sprite = m_apHandTiles[OWN_SEAT][size_t(place)]) {
      sprite->m_bDisabled = 0;
      sprite->m_bSelected = 0;
    }
  }
}

// Must run before a list is first handed to FindSameFaceTiles, which writes only into TILE_NONE
// entries.
void CMahjongTableView::ClearTileList(int32_t tiles[HAND_PLACES]) const {
  std::fill(tiles, tiles + HAND_PLACES, rules::TILE_NONE);
}

// Suits take 36 ids each, so tile 40 gives 40 / 36 = 1; ids 108 to 135 give 3. A negative id gives
// 0, and one past the end gives -1.
int CMahjongTableView::GetTileColour(int32_t tile) const {
  if (tile < 0) return 0;
  if (tile >= TILE_ID_END) return -1;
  if (tile >= SECOND_FLOWERS_FIRST) return 5;
  if (tile >= FLOWER_TILE_FIRST) return 4;
  return tile < 108 ? tile / 36 : 3;
}

// Faces count from 1, and 0 means no valid tile. Tile 40 gives 40 % 9 + 1 = 5, and tile 115 gives
// (115 - 108) % 7 + 1 = 1.
int CMahjongTableView::GetTileFace(int32_t tile) const {
  if (tile < 0 || tile >= TILE_ID_END) return 0;
  if (tile >= FLOWER_TILE_FIRST) return (tile - FLOWER_TILE_FIRST) % 8 + 1;
  if (tile >= 108) return (tile - 108) % 7 + 1;
  return tile % 9 + 1;
}

// Tile 40 has colour 1 and face 5, hence shape 15. A joker substitute takes the first joker's
// shape while the store's word 7C is 0.
int32_t CMahjongTableView::GetDisplayShape(int32_t tile) const {
  const IGameData* store = GetGameDataStore();
  if (IsJokerSubstitute(tile) && store && store->GetInfoWord7C() == 0) tile = store->GetJokerTile1();
  return GetTileColour(tile) * 10 + GetTileFace(tile);
}

int CMahjongTableView::CountTiles(const int32_t tiles[HAND_PLACES]) const {
  return int(std::count_if(tiles, tiles + HAND_PLACES, [](int32_t tile) { return tile != rules::TILE_NONE; }));
}

// Adds the other copies of the tile's shape to what the list already holds and returns how many
// were added. The tile itself is skipped by id.
int CMahjongTableView::FindSameFaceTiles(int32_t tile, int32_t out[HAND_PLACES]) const {
  int found = 0;
  int32_t* free = std::find(out, out + HAND_PLACES, rules::TILE_NONE);
  for (int place = 0; place < std::min(GetHandRowSize(), HAND_PLACES); ++place) {
    const CMahjongTileSprite* sprite = m_apHandTiles[OWN_SEAT][size_t(place)];
    if (!sprite || !sprite->m_bPlaced || sprite->m_nTileId == tile) continue;
    if (GetTileColour(sprite->m_nTileId) != GetTileColour(tile) || GetTileFace(sprite->m_nTileId) != GetTileFace(tile))
      continue;
    // A full list ends the search here, before the write below could go past the array.
    if (free == out + HAND_PLACES) break;
    *free = sprite->m_nTileId;
    free = std::find(free, out + HAND_PLACES, rules::TILE_NONE);
    ++found;
  }
  return found;
}

// Sorts by moving tile ids between the sprites, which keep their places and their other state; the
// caller lays the row out afterwards. Keys fall from first to last: ids 40, 2, a joker and 78 have
// keys 15, 3, -1 and 27, and become 78, 40, 2, joker.
void CMahjongTableView::ArrangeHand(std::array<CMahjongTileSprite*, HAND_PLACES>& row, int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, HAND_PLACES - 1);
  if (first >= last) return;
  const bool jokersApart = GetGameDataStore() == nullptr || GetGameDataStore()->GetInfoWord78() == 0;
  struct Entry {
    int place;
    int32_t key;
    int32_t tile;
  };
  std::array<Entry, HAND_PLACES> entries{};
  int count = 0;
  int32_t nextJokerKey = -1;
  for (int place = first; place <= last; ++place) {
    CMahjongTileSprite* sprite = row[size_t(place)];
    // An empty place takes no part: it neither gives nor receives a tile.
    if (!HoldsTile(sprite)) continue;
    const int32_t tile = sprite->m_nTileId;
    // Negative keys put jokers after the ordinary tiles, and a different key for each keeps them
    // clear of the four-per-key limit below.
    const int32_t key = jokersApart && IsJoker(tile) ? nextJokerKey-- : GetDisplayShape(tile);
    // A fifth tile of one key (jokers sharing a substitute's shape) stays
    // where it is instead of being lost from the row.
    const auto sameKey = [key](const Entry& entry) { return entry.key == key; };
    if (std::count_if(entries.begin(), entries.begin() + count, sameKey) >= TILES_PER_SHAPE) continue;
    entries[size_t(count++)] = {place, key, tile};
  }
  std::array<int32_t, HAND_PLACES> tiles{};
  std::array<Entry, HAND_PLACES> sorted = entries;
  std::stable_sort(sorted.begin(), sorted.begin() + count,
                   [](const Entry& a, const Entry& b) { return a.key > b.key; });
  for (int i = 0; i < count; ++i) tiles[size_t(i)] = sorted[size_t(i)].tile;
  // Only places recorded in entries are written, so a skipped tile keeps its id and none is
  // duplicated.
  for (int i = 0; i < count; ++i) row[size_t(entries[size_t(i)].place)]->m_nTileId = tiles[size_t(i)];
}

// Leaves a gap instead of closing up the list; FindSameFaceTiles fills the first gap again.
void CMahjongTableView::RemoveTileFromList(int32_t tiles[HAND_PLACES], int32_t tile) const {
  std::replace(tiles, tiles + HAND_PLACES, tile, rules::TILE_NONE);
}

int CMahjongTableView::IsFlower(int32_t tile) const {
  const Jokers jokers = TableJokers(GetGameDataStore());
  return rules::IsFlowerTile(tile, jokers.first, jokers.second, GetTileSetFlags());
}

int CMahjongTableView::IsJoker(int32_t tile) const {
  const Jokers jokers = TableJokers(GetGameDataStore());
  return rules::IsJokerTile(tile, jokers.first, jokers.second, GetTileSetFlags());
}

int CMahjongTableView::IsJokerSubstitute(int32_t tile) const {
  const Jokers jokers = TableJokers(GetGameDataStore());
  return rules::IsJokerSubstituteTile(tile, jokers.first, jokers.second, GetTileSetFlags());
}

int CMahjongTableView::FindPungTiles(const int32_t hand[HAND_PLACES], int32_t tile, int32_t out[HAND_PLACES]) const {
  const Jokers jokers = TableJokers(GetGameDataStore());
  const int found = rules::FindPungTiles(hand, HAND_PLACES, tile, jokers.first, jokers.second, GetTileSetFlags(), out);
  // The rules answer in claim bits; only the pung bit counts here, reduced to 1 or 0.
  return (found & rules::CLAIM_PUNG) ? 1 : 0;
}

int CMahjongTableView::FindKongTiles(const int32_t hand[HAND_PLACES], int32_t tile, int32_t out[HAND_PLACES]) const {
  const Jokers jokers = TableJokers(GetGameDataStore());
  const int found = rules::FindKongTiles(hand, HAND_PLACES, tile, jokers.first, jokers.second, GetTileSetFlags(), out);
  return (found & rules::CLAIM_KONG) ? 1 : 0;
}

int CMahjongTableView::FindChowTiles(const int32_t hand[HAND_PLACES], int32_t tile, int32_t out[HAND_PLACES]) const {
  const Jokers jokers = TableJokers(GetGameDataStore());
  const int found = rules::FindChowTiles(hand, HAND_PLACES, tile, jokers.first, jokers.second, GetTileSetFlags(), out);
  return (found & rules::CLAIM_CHOW) ? 1 : 0;
}

void CMahjongTableView::BindHandClickEvent(CMahjongTileSprite* sprite) {
  if (!sprite) return;
  // The turn comes before the claim: while the clock points elsewhere, even a pending claim leaves
  // the tile idle.
  if (m_nClockDirection != CLOCK_OWN_SEAT) {
    sprite->BindEvents(EVENT_HAND_IDLE);
    return;
  }
  switch (m_nPendingClaim) {
    case CLAIM_CHOW: sprite->BindEvents(EVENT_HAND_CHOW_CHOICE); break;
    case CLAIM_PUNG: sprite->BindEvents(EVENT_HAND_PUNG_CHOICE); break;
    case CLAIM_KONG: sprite->BindEvents(EVENT_HAND_KONG_CHOICE); break;
    // Without a drawn tile there is nothing to discard yet, so a click must not play one.
    case CLAIM_NONE: sprite->BindEvents(HasDrawnTile(OWN_SEAT) ? EVENT_HAND_PLAY : EVENT_HAND_IDLE); break;
    // A win and the two-player game's own modes keep the binding the tile
    // has: that level binds its ids before it calls this.
    default: break;
  }
}

void CMahjongTableView::RebindHandClicks() {
  const shell::CGameApp* app = GetApplication();
  if (app && app->IsLookerOn()) return;
  for (int place = std::min(GetHandRowSize(), HAND_PLACES) - 1; place >= 0; --place) {
    CMahjongTileSprite* sprite = m_apHandTiles[OWN_SEAT][size_t(place)];
    if (IsInPlay(sprite)) BindHandClickEvent(sprite);
  }
}

// An index outside the table yields an empty name. Some names recur on purpose of the index: 2, 4
// and 6 all give gang0.
const char* CMahjongTableView::GetActionVoiceName(int index) const {
  static constexpr const char* VOICES[] = {"peng0", "peng1", "gang0", "gang1", "gang0", "gang2", "gang0",
                                           "gang2", "chi0",  "chi1",  "hu0",   "hu1",   "hua0",  "hua1"};
  return index >= 0 && index < int(std::size(VOICES)) ? VOICES[index] : "";
}

}  // namespace table
