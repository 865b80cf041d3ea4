// Tile whereabouts: wall records, hand histograms, melds, discards, flowers.
#include <algorithm>

#include "rules/HandFunctions.h"
#include "rules/MahjongTable.h"

namespace rules {

// Tracks where every tile is, in two forms that must agree: the wall records hold owner and state
// for each tile, and hand holds for each chair a count by shape. A shape is the colour times
// shapeMultiplier plus the face. The state setters touch only the records and the histogram
// methods only the counts, so Discard and the Apply methods call both. Discard also works out the
// claims that the other chairs then answer. An Apply method sets tile states, stores the meld or
// flower, lowers the counts, moves phase and turn, and calls its hook last.
int CMahjongTable::ShapeIndexOf(const WallRecord& record) const {
    return record.colour * shapeMultiplier + record.face;
}

// The pointer leads into the wall vector, so it must not be kept across anything that resizes the
// wall. An unknown tile gives nullptr.
WallRecord* CMahjongTable::RecordOf(TileId tile) {
    const int index = FindWallIndex(tile);
    return index < 0 ? nullptr : &wall[static_cast<size_t>(index)];
}

const WallRecord* CMahjongTable::RecordOf(TileId tile) const {
    const int index = FindWallIndex(tile);
    return index < 0 ? nullptr : &wall[static_cast<size_t>(index)];
}

// Searches the wall from the front and returns the first match. The position found is also what
// the histogram methods take.
int CMahjongTable::FindWallIndex(TileId tile) const {
    for (size_t i = 0; i < wall.size(); ++i)
        if (wall[i].tile == tile) return static_cast<int>(i);
    return -1;
}

TileId CMahjongTable::GetWallTile(int index) const {
    return index >= 0 && static_cast<size_t>(index) < wall.size() ? wall[static_cast<size_t>(index)].tile : TILE_NONE;
}

// Sums the histogram and not the wall records, so it is right only while the two are kept in step.
int CMahjongTable::CountHandTiles(int chair) const {
    if (!IsValidChair(chair)) return 0;
    return static_cast<int>(SumWords(hand[chair].data(), SHAPE_SLOTS));
}

int CMahjongTable::IsTileInHand(int chair, TileId tile) const {
    // Negative ids mean no tile and must not match a wall record that carries one.
    if (tile < 0) return 0;
    const WallRecord* r = RecordOf(tile);
    return r && r->owner == chair && r->state == TILE_IN_HAND;
}

// Places with -1 are skipped, but at least one real tile must be named and one missing tile fails
// the whole list. The test for distinct tiles stops a request from using the same tile twice.
int CMahjongTable::AreTilesInHandN(int chair, const TileId* list, int n) const {
    bool any = false;
    for (int i = 0; i < n; ++i) {
        if (list[i] == -1) continue;
        any |= list[i] >= 0;
        if (!IsTileInHand(chair, list[i])) return 0;
    }
    return any && AllDistinct(list, n);
}

// Clears all max places to -1 first, so out needs that many places even for a short hand. Tiles
// beyond max are left out.
int CMahjongTable::CollectHandTiles(int chair, TileId* out, int max) const {
    FillMinusOne(out, max);
    int count = 0;
    for (const WallRecord& r : wall)
        if (count < max && r.owner == chair && r.state == TILE_IN_HAND) out[count++] = r.tile;
    return count;
}

TileId CMahjongTable::AnyHandTile(int chair) const {
    for (const WallRecord& r : wall)
        if (r.owner == chair && r.state == TILE_IN_HAND) return r.tile;
    return TILE_NONE;
}

int CMahjongTable::GetTileOwner(TileId tile) const {
    const WallRecord* r = RecordOf(tile);
    return r ? r->owner : -1;
}

int CMahjongTable::GetTileState(TileId tile) const {
    const WallRecord* r = RecordOf(tile);
    // An unknown tile gets a state of its own, so it passes no test for a tile in hand or
    // discarded.
    return r ? r->state : TILE_STATE_UNKNOWN;
}

namespace {
// Sets one word of every record holding the tile; the previous value, 0 when none.
int SetEveryRecord(std::vector<WallRecord>& wall, TileId tile, int32_t WallRecord::*field, int32_t value) {
    int previous = 0;
    for (WallRecord& r : wall)
        if (r.tile == tile) {
            // If several records hold the tile, the value of the last one is returned.
            previous = r.*field;
            r.*field = value;
        }
    return previous;
}
}  // namespace

// Leaves the histograms alone. A tile that leaves a hand also needs RemoveTileFromHand.
int CMahjongTable::SetTileState(TileId tile, int32_t newState) {
    return SetEveryRecord(wall, tile, &WallRecord::state, newState);
}

int CMahjongTable::SetTileOwner(TileId tile, int chair) { return SetEveryRecord(wall, tile, &WallRecord::owner, chair); }

// Works only for a tile that lies concealed in another valid chair's hand, and changes both counts
// and the record. All checks come before the first change, so a refusal leaves everything as it
// was.
int CMahjongTable::MoveTileToChair(TileId tile, int chair) {
    WallRecord* r = RecordOf(tile);
    if (!r || !IsValidChair(chair) || r->state != TILE_IN_HAND || r->owner == chair || !IsValidChair(r->owner))
        return 0;
    const int index = ShapeIndexOf(*r);
    if (index < 0 || index >= SHAPE_SLOTS) return 0;
    // The old owner is read from the record here, so the record may be given its new owner only
    // afterwards.
    --hand[r->owner][index];
    ++hand[chair][index];
    r->owner = chair;
    return 1;
}

int CMahjongTable::RemoveFromHistogram(int chair, int index) {
    if (!IsValidChair(chair) || index < 0 || static_cast<size_t>(index) >= wall.size()) return 0;
    const int slot = ShapeIndexOf(wall[static_cast<size_t>(index)]);
    // A count never drops below zero; taking a shape the chair does not hold returns 0.
    if (slot < 0 || slot >= SHAPE_SLOTS || hand[chair][slot] <= 0) return 0;
    --hand[chair][slot];
    return 1;
}

int CMahjongTable::AddToHistogram(int chair, int index) {
    if (!IsValidChair(chair) || index < 0 || static_cast<size_t>(index) >= wall.size()) return 0;
    const int slot = ShapeIndexOf(wall[static_cast<size_t>(index)]);
    if (slot < 0 || slot >= SHAPE_SLOTS) return 0;
    ++hand[chair][slot];
    return 1;
}

// An unknown tile yields index -1, which the histogram methods refuse, so callers can pass -1
// entries without testing them.
int CMahjongTable::RemoveTileFromHand(int chair, TileId tile) { return RemoveFromHistogram(chair, FindWallIndex(tile)); }
int CMahjongTable::AddTileToHand(int chair, TileId tile) { return AddToHistogram(chair, FindWallIndex(tile)); }

// Asks the game's tile callbacks for colour and face, so it also works for a tile that has no wall
// record.
TileShape CMahjongTable::ShapeOfTile(TileId tile) const {
    return GetTileColour(tile) * shapeMultiplier + GetTileFace(tile);
}

int CMahjongTable::GetTileColour(TileId tile) const { return GetTileCallbacks().colour(tile, tileSetFlags); }
int CMahjongTable::GetTileFace(TileId tile) const { return GetTileCallbacks().face(tile, tileSetFlags); }

// Adds to what the histogram already holds, so the caller has to zero it for a fresh count. The
// result is lower than n when entries were negative or had no slot.
int CMahjongTable::AddTilesToHistogram(const TileId* list, int n, ShapeHistogram& histogram) const {
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (list[i] < 0) continue;
        const int slot = ShapeSlot(ShapeOfTile(list[i]));
        if (slot < 0) continue;
        ++histogram[slot];
        ++count;
    }
    return count;
}

int CMahjongTable::CollectTilesOfShapes(const int32_t* shapeFlags, const TileId* tiles, int n, TileId* out) const {
    // Since out is cleared before tiles is read, the two must not be the same buffer.
    FillMinusOne(out, n);
    int count = 0;
    // The result is grouped by rising shape. Tiles of shapes 7, 3, 7 with both shapes flagged come
    // out as the 3 and then the two 7s in their given order.
    for (int s = 0; s < shapeSlotCountA; ++s) {
        if (!shapeFlags[s]) continue;
        for (int i = 0; i < n && count < n; ++i)
            if (tiles[i] >= 0 && ShapeOfTile(tiles[i]) == s) out[count++] = tiles[i];
    }
    return count;
}

TileId CMahjongTable::TakeTileOfShape(std::vector<WallRecord>& wallCopy, int chair, TileShape shape) const {
    // Undoes the shape formula: with a multiplier of 10, shape 23 is colour 2 and face 3.
    for (WallRecord& r : wallCopy)
        if (r.tile >= 0 && r.owner == chair && r.state == TILE_IN_HAND && r.colour == shape / shapeMultiplier &&
            r.face == shape % shapeMultiplier) {
            // The mark makes the next call for the same shape find another tile. It belongs in a
            // copy of the wall, never in the table's own.
            r.state = TILE_PICKED;
            return r.tile;
        }
    return TILE_NONE;
}

int CMahjongTable::PickTilesForShapeCounts(const int32_t* counts, TileId* out, int chair) const {
    FillMinusOne(out, DISCARD_LIST_TILES);
    // Picking marks tiles as taken, so it runs on a copy and the real wall stays unchanged.
    std::vector<WallRecord> copy = wall;
    int count = 0;
    for (int s = 0; s < shapeSlotCountA; ++s)
        for (int k = 0; k < counts[s] && count < DISCARD_LIST_TILES; ++k) {
            const TileId tile = TakeTileOfShape(copy, chair, s);
            // The chair holds fewer tiles of this shape than asked for. The search goes on with
            // the next shape, and the caller can see the shortfall from the returned count.
            if (tile < 0) break;
            out[count++] = tile;
        }
    return count;
}

// Gives the first tile of the shape whatever its owner or state, so it serves as a sample of the
// shape and not as a tile that someone holds.
TileId CMahjongTable::FindTileIdOfShape(TileShape shape) const {
    for (const WallRecord& r : wall)
        if (r.colour == shape / shapeMultiplier && r.face == shape % shapeMultiplier) return r.tile;
    return TILE_NONE;
}

namespace {
int CountNonZero(const int32_t* values, int n) {
    int count = 0;
    for (int i = 0; i < n; ++i) count += values[i] != 0;
    return count;
}
int FirstNonZero(const int32_t* values, int n) {
    for (int i = 0; i < n; ++i)
        if (values[i] != 0) return i;
    // -1 and not 0, because slot 0 is a valid answer.
    return -1;
}
}  // namespace

int CMahjongTable::CountNonZeroA(const int32_t* values) const { return CountNonZero(values, shapeSlotCountA); }
int CMahjongTable::CountNonZeroB(const int32_t* values) const { return CountNonZero(values, shapeSlotCountB); }
int64_t CMahjongTable::SumA(const int32_t* values) const { return SumWords(values, shapeSlotCountA); }
int64_t CMahjongTable::SumB(const int32_t* values) const { return SumWords(values, shapeSlotCountB); }
int CMahjongTable::FirstNonZeroA(const int32_t* values) const { return FirstNonZero(values, shapeSlotCountA); }
int CMahjongTable::FirstNonZeroB(const int32_t* values) const { return FirstNonZero(values, shapeSlotCountB); }
int CMahjongTable::CountNonZero5(const int32_t* counts) const { return CountNonZero(counts, 5); }

int CMahjongTable::IndexInList(const std::vector<int32_t>& list, int32_t value) const {
    auto it = std::find(list.begin(), list.end(), value);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

int CMahjongTable::CountJokersInHand(int chair) const {
    if (!IsValidChair(chair)) return 0;
    int32_t extra = 0;
    // The count comes back in two parts, the result and extra, and the hand's total is their sum.
    const int first = CountJokersInHistogram(hand[chair], joker1, joker2, tileSetFlags, &extra);
    return first + extra;
}

TileId CMahjongTable::FindFlowerInHand(int chair) const {
    for (const WallRecord& r : wall)
        if (r.owner == chair && r.state == TILE_IN_HAND && IsFlowerTileAt(r.tile)) return r.tile;
    return TILE_NONE;
}

int CMahjongTable::HasAnyMeld(int chair) const {
    if (!IsValidChair(chair)) return 0;
    return !pungs[chair].empty() || !chows[chair].empty() || !exposedKongs[chair].empty() ||
           !concealedKongs[chair].empty() || !addedKongs[chair].empty();
}

int CMahjongTable::HasPungMeldWithTiles(int chair, const TileId* tiles, int n) const {
    if (!IsValidChair(chair) || !AllDistinct(tiles, n)) return 0;
    for (const MeldRecord& m : pungs[chair])
        if (SameMembers(m.tiles, 3, tiles, n)) return 1;
    return 0;
}

int CMahjongTable::RemovePungMeldWithTiles(int chair, const TileId* tiles, int n) {
    if (!IsValidChair(chair) || !AllDistinct(tiles, n)) return 0;
    auto& list = pungs[chair];
    for (auto it = list.begin(); it != list.end(); ++it)
        if (SameMembers(it->tiles, 3, tiles, n)) {
            // Erasing makes the iterator invalid, so the method returns at once. Only the first
            // matching meld goes.
            list.erase(it);
            return 1;
        }
    return 0;
}

int CMahjongTable::HasAddedKongMeldWithTiles(int chair, const TileId* tiles, int n) const {
    if (!IsValidChair(chair)) return 0;
    for (const MeldRecord& m : addedKongs[chair])
        if (ContainsAll(m.tiles, 4, tiles, n)) return 1;
    return 0;
}

int CMahjongTable::MakeAutoDiscard(WordSpan request) {
    // Discard skips entries of -1, so the list is blanked before the one chosen tile is put in
    // front. That tile is the chair's first in wall order, or TILE_NONE for an empty hand.
    for (int i = 0; i < DISCARD_LIST_TILES; ++i) PutWord(request, REQ_DISCARD_LIST + i, -1);
    PutWord(request, REQ_DISCARD_LIST, AnyHandTile(GetWord(request, REQ_CHAIR)));
    PutWord(request, 20, 1);
    PutWord(request, 25, 1);
    return 1;
}

// --- changing operations ----------------------------------------------------------------

void CMahjongTable::RemoveFromDiscards(int source, TileId tile) {
    // A tile that is not in the list (a later entry of a multi-tile discard) removes nothing.
    if (!IsValidChair(source)) return;
    auto& list = discards[source];
    auto it = std::find(list.begin(), list.end(), tile);
    // Erasing at end() is undefined, so a failed search must be caught first.
    if (it != list.end()) list.erase(it);
}

// Takes the listed tiles out of the hand, then works out who may claim the first of them. The list
// must have DISCARD_LIST_TILES places, with -1 in the unused ones.
int CMahjongTable::Discard(int chair, const TileId* list) {
    if (!IsValidChair(chair)) return 0;
    replacementRun = 0;
    ClearRobbableKong();
    for (int i = 0; i < DISCARD_LIST_TILES; ++i) {
        if (list[i] == -1) continue;
        SetTileState(list[i], TILE_DISCARDED);
        // Record and histogram change together, and both before the claim masks are worked out
        // from the hands.
        RemoveTileFromHand(chair, list[i]);
    }
    discardTick = Now();
    const TileId tile = list[0];
    // Only the first tile enters the discard list and can be claimed.
    discards[chair].push_back(tile);
    if (IsJokerTileAt(tile))
        OnJokerDiscarded(chair, tile);
    else
        OnOtherDiscarded(chair, tile);
    for (int c = 0; c < chairCount; ++c) {
        WinDetail detail{};
        // Pung, kong and win are open to every chair, a chow only to the one that follows the
        // discarder.
        const int kinds = CLAIM_PUNG | CLAIM_KONG | CLAIM_WIN | (c == NextChair(chair) ? CLAIM_CHOW : 0);
        claimMask[c] = GetClaimMask(c, tile, detail, kinds);
    }
    // A second loop is needed because HasSoleClaim compares all the masks, which are complete only
    // now.
    for (int c = 0; c < chairCount; ++c)
        if (HasSoleClaim(c, chair)) claimFlags[c] |= 0x20;
    return 0;
}

void CMahjongTable::OnJokerDiscarded(int chair, TileId) {
    ++jokerDiscards[chair];
    if (!(tileSetFlags & TILESET_JOKER_LOCK)) return;
    // The first chair to discard a joker holds the streak, and a joker from another chair neither
    // takes it over nor adds to it. If chair 1, chair 2 and chair 1 again discard jokers, the
    // streak is chair 1 with a count of 2.
    if (jokerStreakChair == -1) {
        jokerStreakChair = chair;
        jokerStreakCount = 1;
    } else if (jokerStreakChair == chair) {
        ++jokerStreakCount;
    }
}

void CMahjongTable::OnOtherDiscarded(int chair, TileId) {
    // The streak ends only when its holder discards something else. Discards by other chairs leave
    // it running.
    if (jokerStreakChair == chair) {
        jokerStreakChair = -1;
        jokerStreakCount = 0;
    }
}

namespace {
MeldRecord MakeMeld(TileId a, TileId b, TileId c, TileId d, int32_t source) {
    return MeldRecord{{a, b, c, d}, source, {0, 0}};
}
}  // namespace

// Does the common part of pung and chow. It returns the claiming chair, or -1 with nothing changed
// when the chair is not valid. The caller chooses tile states, meld list and counter, and must
// still move phase and turn.
int CMahjongTable::MeldClaimedPair(ConstWordSpan request, int32_t handState, int32_t claimedState,
                                   std::array<std::vector<MeldRecord>, MAHJONG_CHAIRS>& melds,
                                   std::array<std::array<int32_t, MAHJONG_CHAIRS>, MAHJONG_CHAIRS>& claims) {
    const int chair = GetWord(request, REQ_CHAIR);
    const int source = GetWord(request, REQ_SOURCE);
    if (!IsValidChair(chair)) return -1;
    const TileId tile = GetWord(request, REQ_TILE);
    const TileId own[2] = {GetWord(request, 6), GetWord(request, 7)};
    replacementRun = 0;
    ClearRobbableKong();
    // One chair has taken the discard, so the claims of the others on it are void.
    ClearClaimMasks();
    for (TileId t : own)
        if (t != -1) SetTileState(t, handState);
    SetTileState(tile, claimedState);
    // The two own tiles come first and the claimed one third. The -1 in fourth place marks a meld
    // of three.
    melds[chair].push_back(MakeMeld(own[0], own[1], tile, -1, source));
    RemoveFromDiscards(source, tile);
    // Only the two own tiles leave the histogram. The claimed tile was taken out of the
    // discarder's count at the discard and never enters the claimer's.
    for (TileId t : own) RemoveTileFromHand(chair, t);
    if (IsValidChair(source)) ++claims[source][chair];
    return chair;
}

int CMahjongTable::ApplyPung(ConstWordSpan request) {
    const int chair = MeldClaimedPair(request, TILE_PUNG_HAND, TILE_PUNG_CLAIMED, pungs, pungClaims);
    if (chair < 0) return 0;
    // Phase and turn are settled before the hook, so the hook sees the table as the claimer will
    // play on. The method returns 0 whether or not a meld was made.
    AfterPung();
    TakeTurnAfterPung(chair);
    AfterPungHook(request);
    return 0;
}

int CMahjongTable::ApplyChow(ConstWordSpan request) {
    const int chair = MeldClaimedPair(request, TILE_CHOW_HAND, TILE_CHOW_CLAIMED, chows, chowClaims);
    if (chair < 0) return 0;
    AfterChow();
    TakeTurnAfterChow(chair);
    AfterChowHook(request);
    return 0;
}

void CMahjongTable::FinishKongOrFlower(int chair) {
    // Sets the phase first and then the turn; both follow KongGivesTurnAway for the same chair.
    AfterKongOrFlower(chair);
    ContinueAfterKongOrFlower(chair);
}

// Reads the request and starts any kind of kong. On false only k.chair has been set and the table
// is unchanged, so the caller must stop there.
bool CMahjongTable::BeginKong(ConstWordSpan request, KongTiles& k) {
    k.chair = GetWord(request, REQ_CHAIR);
    if (!IsValidChair(k.chair)) return false;
    k.source = GetWord(request, REQ_SOURCE);
    k.tile = GetWord(request, REQ_TILE);
    for (int i = 0; i < 3; ++i) k.own[i] = GetWord(request, REQ_OWN_TILES + i);
    // Counts kongs and flowers in a row: a flower and then a kong give 2. Discard, pung and chow
    // set it back to 0.
    ++replacementRun;
    ClearRobbableKong();
    return true;
}

int CMahjongTable::ApplyExposedKong(ConstWordSpan request) {
    KongTiles k;
    if (!BeginKong(request, k)) return 0;
    const int chair = k.chair, source = k.source;
    const TileId tile = k.tile;
    const TileId* own = k.own;
    // Needed only for this kind of kong, because it takes a discard that others may also have
    // claimed.
    ClearClaimMasks();
    for (int i = 0; i < 3; ++i)
        if (own[i] != -1) SetTileState(own[i], TILE_KONG_HAND);
    SetTileState(tile, TILE_KONG_CLAIMED);
    exposedKongs[chair].push_back(MakeMeld(own[0], own[1], own[2], tile, source));
    RemoveFromDiscards(source, tile);
    // The fourth tile came from the discards and was never in this chair's count, so only the
    // three own tiles are removed.
    for (int i = 0; i < 3; ++i) RemoveTileFromHand(chair, own[i]);
    FinishKongOrFlower(chair);
    if (IsValidChair(source)) ++kongClaims[source][chair];
    AfterExposedKongHook(request);
    return 0;
}

int CMahjongTable::ApplyConcealedKong(ConstWordSpan request) {
    KongTiles k;
    if (!BeginKong(request, k)) return 0;
    const int chair = k.chair;
    const TileId tile = k.tile;
    const TileId* own = k.own;
    for (int i = 0; i < 3; ++i)
        if (own[i] != -1) SetTileState(own[i], TILE_KONG_HAND);
    SetTileState(tile, TILE_KONG_HAND);
    concealedKongs[chair].push_back(MakeMeld(own[0], own[1], own[2], tile, k.source));
    for (int i = 0; i < 3; ++i) RemoveTileFromHand(chair, own[i]);
    // Here the fourth tile comes from the hand too, so all four leave the count.
    RemoveTileFromHand(chair, tile);
    FinishKongOrFlower(chair);
    AfterConcealedKongHook(request);
    return 0;
}

int CMahjongTable::ApplyAddedKong(ConstWordSpan request) {
    KongTiles k;
    if (!BeginKong(request, k)) return 0;
    const int chair = k.chair;
    const TileId tile = k.tile;
    const TileId* own = k.own;
    for (int i = 0; i < 3; ++i) {
        // The state is read once before either change, so the second test still sees the old
        // value. Tiles from the hand and the claimed one keep that difference in the kong.
        const int s = GetTileState(own[i]);
        if (s == TILE_PUNG_HAND) SetTileState(own[i], TILE_KONG_HAND);
        if (s == TILE_PUNG_CLAIMED) SetTileState(own[i], TILE_KONG_CLAIMED);
    }
    SetTileState(tile, TILE_KONG_HAND);
    addedKongs[chair].push_back(MakeMeld(own[0], own[1], own[2], tile, k.source));
    // The three pung tiles left the histogram when the pung was made, so only the added tile is
    // removed now.
    RemoveTileFromHand(chair, tile);
    FinishKongOrFlower(chair);
    AfterAddedKongHook(request);
    return 0;
}

int CMahjongTable::ApplyFlower(ConstWordSpan request) {
    const int chair = GetWord(request, REQ_CHAIR);
    if (!IsValidChair(chair)) return 0;
    // For a flower the source word holds the tile and not a chair.
    const TileId flower = GetWord(request, REQ_SOURCE);
    ++replacementRun;
    ClearRobbableKong();
    SetTileState(flower, TILE_FLOWER_ASIDE);
    flowers[chair].push_back(flower);
    RemoveTileFromHand(chair, flower);
    FinishKongOrFlower(chair);
    AfterFlowerHook(request);
    return 0;
}

// Draws the replacement from the tail before the flower is set aside, then runs the normal flower
// step with a request built here. The drawn tile is returned.
TileId CMahjongTable::ReplaceFlower(int chair, TileId flower) {
    const TileId replacement = DrawFromTail(chair);
    // Only the chair and the flower are filled in and the other words are 0. The array ends at
    // REQ_KIND, so neither ApplyFlower nor its hook may count on words beyond it.
    int32_t request[REQ_KIND + 1] = {};
    request[REQ_CHAIR] = chair;
    request[REQ_SOURCE] = flower;
    ApplyFlower(request);
    return replacement;
}

}  // namespace rules
