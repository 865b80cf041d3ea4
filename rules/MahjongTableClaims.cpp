// Claim masks, the discard and claim phases, time windows and request checks.
#include "rules/HandFunctions.h"
#include "rules/MahjongTable.h"

namespace rules {

// Decides which claims a chair may make on a tile and whether a request to make one is acceptable.
// Discard fills claimMask through GetClaimMask, and the MustWait methods and IsClaimWindowClosed
// read those masks together with the time since the discard to tell whether another chair must be
// heard first. The phase methods keep the claim and discard phases apart in the shared state word,
// and each Validate method tests that word before it looks at tiles. A validator changes nothing,
// so the melding itself is a separate later step.
int CMahjongTable::CanPungTile(int chair, TileId tile) const {
    return IsValidChair(chair) ? CanPung(hand[chair], tile, joker1, joker2, tileSetFlags) : 0;
}

// Kind 1 is a kong on a discard, 4 a concealed kong and 2 a fourth tile added to an own pung. Any
// other kind gives 0. The shape found for kind 4 is thrown away because callers need only the yes
// or no.
int CMahjongTable::CanKongTile(int chair, TileId tile, int kind) const {
    if (!IsValidChair(chair)) return 0;
    TileShape shape = 0;
    switch (kind) {
        case 1: return CanKong(hand[chair], tile, joker1, joker2, tileSetFlags);
        case 4: return FindConcealedKong(hand[chair], tile, joker1, joker2, tileSetFlags, &shape);
        case 2: return CanUpgradePung(chair, tile);
        default: return 0;
    }
}

int CMahjongTable::CanUpgradePung(int chair, TileId tile) const {
    if (!IsValidChair(chair)) return 0;
    // The first tile stands for the whole pung. Only the melds are looked at, so a caller must
    // check for itself that the tile is in the chair's hand, as ValidateAddedKongRequest does.
    for (const MeldRecord& m : pungs[chair])
        if (IsSameShapeAt(m.tiles[0], tile)) return CLAIM_KONG;
    return 0;
}

int CMahjongTable::CanChowTile(int chair, TileId tile) const {
    return IsValidChair(chair) ? CanChow(hand[chair], tile, joker1, joker2, tileSetFlags) : 0;
}

int CMahjongTable::CanDeclareFlowerTile(int chair, TileId tile) const {
    return IsValidChair(chair) ? CanDeclareFlower(hand[chair], tile, joker1, joker2, tileSetFlags) : 0;
}

int CMahjongTable::CanWinWithTile(int chair, TileId tile) {
    // AnyHandTile gives TILE_NONE for an empty hand, and BuildStartRecord passes that result
    // straight in.
    if (tile == TILE_NONE) return 0;
    WinDetail detail{};
    return TestWinForm(chair, tile, detail, WIN_SELF_DRAWN);
}

// Tests only the kinds asked for and ORs the answers together, so the pung, kong and chow tests
// have to return claim bits rather than a plain 1. The win test alone is given detail.
int CMahjongTable::GetClaimMask(int chair, TileId tile, WinDetail& detail, int kinds) {
    int mask = 0;
    if (kinds & CLAIM_PUNG) mask |= CanPungTile(chair, tile);
    if (kinds & CLAIM_KONG) mask |= CanKongTile(chair, tile, 1);
    // The table options can rule out chows and wins on a discard altogether, whatever the caller
    // asks for.
    if ((kinds & CLAIM_CHOW) && !(tileSetFlags & TILESET_NO_CHOW)) mask |= CanChowTile(chair, tile);
    if ((kinds & CLAIM_WIN) && !(tileSetFlags & TILESET_NO_DISCARD_WIN))
        mask |= TestWinForm(chair, tile, detail, WIN_ON_DISCARD) ? CLAIM_WIN : 0;
    return mask;
}

// Chair a is the claimer and b the discarder. The answer is 1 when a has a claim and no third
// chair has one; b's own mask is ignored. It reads all the masks, so they must be complete before
// the first call.
int CMahjongTable::HasSoleClaim(int a, int b) {
    if (a == b || !IsValidChair(a) || !IsValidChair(b) || claimMask[a] == 0) return 0;
    for (int c = 0; c < chairCount; ++c)
        if (c != a && c != b && claimMask[c] != 0) return 0;
    // A chow bit counts only for the chair right after the discarder.
    if ((claimMask[a] & CLAIM_CHOW) && a != NextChair(b)) return 0;
    return 1;
}

// Echoes four request words into out, then writes the result of each chair that can rob the kong
// at 4 + chair. Entries of other chairs are left untouched, so the caller has to preset them, and
// out needs 4 + chairCount places.
int CMahjongTable::CollectWinClaims(ConstWordSpan request, int32_t* out) {
    out[0] = GetWord(request, REQ_CHAIR);
    out[1] = GetWord(request, REQ_SOURCE);
    out[2] = GetWord(request, REQ_TILE);
    out[3] = GetWord(request, REQ_KIND);
    int count = 0;
    for (int c = 0; c < chairCount; ++c) {
        if (c == out[0] || c == out[1]) continue;
        WinDetail detail{};
        const int r = TestAnyWin(c, out[2], detail, WIN_ROBBING_KONG);
        if (r & CLAIM_WIN) {
            out[4 + c] = r;
            ++count;
        }
    }
    return count;
}

// --- phases and turn ---------------------------------------------------------------

void CMahjongTable::EnterClaimPhase() {
    stateTick = Now();
    // The two phase bits exclude each other, so entering one phase clears the other along with the
    // marks of the last meld.
    state &= ~(STATE_AFTER_CHOW | STATE_AFTER_PUNG | STATE_OWES_REPLACEMENT | STATE_DISCARD_PHASE);
    state |= STATE_CLAIM_PHASE;
}

void CMahjongTable::EnterDiscardPhase() {
    stateTick = Now();
    state &= ~(STATE_AFTER_CHOW | STATE_AFTER_PUNG | STATE_OWES_REPLACEMENT | STATE_CLAIM_PHASE);
    state |= STATE_DISCARD_PHASE;
}

void CMahjongTable::RestartTurn() {
    const uint32_t now = Now();
    turnTick = turnStartTick = now;
    // The per-chair tick is indexed by actingChair, which can be negative when nobody holds the
    // turn.
    if (IsValidChair(actingChair)) chairTurnTick[actingChair] = now;
}

void CMahjongTable::PassTurnToNextChair() {
    // With no acting chair the count starts from chair 0, so the turn goes to the chair after 0.
    // The chair is set before RestartTurn because that stamps the tick of the acting chair.
    SetActingChair(NextChair(actingChair < 0 ? 0 : actingChair));
    RestartTurn();
}

int CMahjongTable::TakeTurnAfterPung(int chair) {
    SetActingChair(chair);
    return actingChair;
}

int CMahjongTable::TakeTurnAfterChow(int chair) {
    SetActingChair(chair);
    return actingChair;
}

int CMahjongTable::CopyHistogramIfOpen(int, const ShapeHistogram& source, ShapeHistogram& target) const {
    // On refusal target keeps its old contents, so the result must be checked before target is
    // used.
    if (state & STATE_REFUSE_REQUESTS) return 0;
    target = source;
    return 1;
}

// The claimer has taken a discard instead of drawing, so the table goes straight to the discard
// phase, with a mark telling how the turn came about.
void CMahjongTable::AfterPung() {
    state &= ~STATE_CLAIM_PHASE;
    state |= STATE_DISCARD_PHASE | STATE_AFTER_PUNG;
    stateTick = Now();
}

void CMahjongTable::AfterChow() {
    state &= ~STATE_CLAIM_PHASE;
    state |= STATE_DISCARD_PHASE | STATE_AFTER_CHOW;
    stateTick = Now();
}

void CMahjongTable::AfterKongOrFlower(int chair) {
    stateTick = Now();
    state &= ~(STATE_AFTER_CHOW | STATE_AFTER_PUNG);
    // A chair that keeps its turn goes to the discard phase and still owes a replacement draw.
    // Otherwise the table goes to the claim phase. ContinueAfterKongOrFlower asks the same
    // question, and both must get the same answer for phase and turn to agree.
    if (!KongGivesTurnAway(chair)) {
        state &= ~STATE_CLAIM_PHASE;
        state |= STATE_DISCARD_PHASE | STATE_OWES_REPLACEMENT;
    } else {
        state &= ~STATE_DISCARD_PHASE;
        state |= STATE_CLAIM_PHASE;
    }
}

void CMahjongTable::ContinueAfterKongOrFlower(int chair) {
    SetActingChair(KongGivesTurnAway(chair) ? NextChair(chair) : chair);
    RestartTurn();
}

// --- time windows ------------------------------------------------------------------------

int CMahjongTable::ClaimTimedOut(int, int32_t* elapsed) {
    *elapsed = static_cast<int32_t>(Now() - turnStartTick);
    // Two seconds of grace are added: with claimSeconds 10 the time is up only after 12000 ms. The
    // 64-bit arithmetic keeps a large setting from overflowing when multiplied.
    return static_cast<int64_t>(*elapsed) > (static_cast<int64_t>(claimSeconds) + 2) * 1000;
}

int CMahjongTable::DiscardTimedOut(int) {
    return static_cast<int64_t>(Now() - turnStartTick) > (static_cast<int64_t>(discardSeconds) + 2) * 1000;
}

int CMahjongTable::IsClaimWindowClosed(int chair) {
    if (state & STATE_REFUSE_REQUESTS) return 0;
    // The window shuts half a second early: with claimSeconds 10 it is closed from 9500 ms on.
    if (static_cast<int64_t>(SinceDiscard()) >= static_cast<int64_t>(claimSeconds) * 1000 - 500) return 1;
    // Before that time it counts as closed if no chair other than the asker and the one before it
    // holds a claim. When the asker is next in turn, the one before it is the discarder.
    for (int c = 0; c < chairCount; ++c)
        if (c != chair && c != PrevChair(chair) && claimMask[c] != 0) return 0;
    return 1;
}

namespace {
bool WindowOpen(uint32_t since, int32_t claimSeconds) {
    // Waiting for others ends a full second early: with claimSeconds 10 it lasts through 8999 ms.
    // A setting of 1 or less never opens the window.
    return static_cast<int64_t>(since) < static_cast<int64_t>(claimSeconds) * 1000 - 1000;
}
}  // namespace

// Uses the masks stored at the discard and does not test the hands again. Once the window has run
// out nobody is waited for, so a silent chair cannot hold up the table.
int CMahjongTable::MustWaitForWinClaims(ConstWordSpan request) {
    if (!RequestChairsValid(request) || !WindowOpen(SinceDiscard(), claimSeconds)) return 0;
    const int chair = GetWord(request, REQ_CHAIR);
    for (int c = 0; c < chairCount; ++c)
        if (c != chair && (claimMask[c] & CLAIM_WIN)) return 1;
    return 0;
}

// Meant for a chow, which yields to a pung, kong or win held by another chair.
int CMahjongTable::MustWaitForHigherClaims(ConstWordSpan request) {
    if (!RequestChairsValid(request) || !WindowOpen(SinceDiscard(), claimSeconds)) return 0;
    const int chair = GetWord(request, REQ_CHAIR);
    for (int c = 0; c < chairCount; ++c)
        if (c != chair && (claimMask[c] & (CLAIM_PUNG | CLAIM_KONG | CLAIM_WIN))) return 1;
    return 0;
}

namespace {
template <class Table>
int AnyRobber(Table& table, ConstWordSpan request, int chairCount) {
    const int chair = GetWord(request, REQ_CHAIR);
    const int source = GetWord(request, REQ_SOURCE);
    for (int c = 0; c < chairCount; ++c) {
        if (c == chair || c == source) continue;
        WinDetail detail{};
        // Hands are tested afresh here, since the stored masks answer for a win on a discard and
        // not for robbing a kong.
        if (table.TestWinForm(c, GetWord(request, REQ_TILE), detail, WIN_ROBBING_KONG)) return 1;
    }
    return 0;
}
}  // namespace

int CMahjongTable::MustWaitForKongRobbing(ConstWordSpan request) {
    return RequestChairsValid(request) && WindowOpen(SinceDiscard(), claimSeconds) &&
           AnyRobber(*this, request, chairCount);
}

int CMahjongTable::MustWaitForKongRobbingSinceKong(ConstWordSpan request) {
    // Time runs from kongTick, which RecordRobbableKong sets, and not from the last discard, which
    // may be long past when a kong is made from the hand.
    return RequestChairsValid(request) && WindowOpen(Now() - kongTick, claimSeconds) &&
           AnyRobber(*this, request, chairCount);
}

// --- the robbable kong ----------------------------------------------------------------------

int CMahjongTable::RecordRobbableKong(ConstWordSpan request) {
    const int32_t kind = GetWord(request, REQ_KIND);
    if (kind & 0x1) {
        SetStateBits(STATE_KONGED_DISCARD_ROBBABLE);
        robbedKongTile = GetWord(request, REQ_TILE);
        robbedKongSource = GetWord(request, REQ_SOURCE);
        robbedKongChair = GetWord(request, REQ_CHAIR);
    } else if (kind & 0x2) {
        SetStateBits(STATE_ADDED_KONG_ROBBABLE);
        robbedKongTile = GetWord(request, REQ_TILE);
        // An added kong has no discarder, so the konging chair stands as its own source.
        robbedKongSource = robbedKongChair = GetWord(request, REQ_CHAIR);
    }
    kongTick = Now();
    return 0;
}

int CMahjongTable::ClearRobbableKong() {
    ClearStateBits(STATE_KONGED_DISCARD_ROBBABLE);
    ClearStateBits(STATE_ADDED_KONG_ROBBABLE);
    ClearStateBits(STATE_ROBBING_EXTRA);
    kongTick = 0;
    robbedKongTile = TILE_NONE;
    robbedKongChair = robbedKongSource = -1;
    return 1;
}

// Discard rewrites the masks but only adds a bit to the flags, so a flag stays until this is
// called.
int CMahjongTable::ClearClaimMasks() {
    claimMask.fill(0);
    claimFlags.fill(0);
    return 1;
}

// --- request checks ------------------------------------------------------------------------

bool CMahjongTable::RequestChairsValid(ConstWordSpan request) const {
    return IsValidChair(GetWord(request, REQ_CHAIR)) && IsValidChair(GetWord(request, REQ_SOURCE));
}

// The lock needs the table option, a chair that holds the streak and a count above or below zero.
// While it runs, discards cannot be claimed for pung, chow or exposed kong.
bool CMahjongTable::JokerLockRunning() const {
    return (tileSetFlags & TILESET_JOKER_LOCK) && jokerStreakChair != -1 && jokerStreakCount != 0;
}

int CMahjongTable::OwnTilesInHand(ConstWordSpan request, int count) const {
    // Places beyond count stay -1. The array holds three tiles, so count must not exceed 3.
    TileId own[3] = {-1, -1, -1};
    for (int i = 0; i < count && i < 3; ++i) own[i] = GetWord(request, REQ_OWN_TILES + i);
    return AreTilesInHandN(GetWord(request, REQ_CHAIR), own, count);
}

// The pung and kong searches only show that fitting tiles exist somewhere in the hand. This ties
// the answer to the tiles the request names.
int CMahjongTable::OwnTilesMatchShape(ConstWordSpan request, int count, TileId tile) const {
    for (int i = 0; i < count; ++i)
        if (!IsSameShapeAt(GetWord(request, REQ_OWN_TILES + i), tile)) return 0;
    return 1;
}

namespace {
// The chair's own concealed tiles, in wall order (32 places).
std::array<TileId, 32> HandList(const CMahjongTable& table, int chair) {
    // Unused places come back as -1, and tiles beyond the 32nd are dropped.
    std::array<TileId, 32> list{};
    table.CollectHandTiles(chair, list.data(), 32);
    return list;
}
}  // namespace

int CMahjongTable::DiscardClaimable(ConstWordSpan request, int ownTiles) {
    const int chair = GetWord(request, REQ_CHAIR);
    const int source = GetWord(request, REQ_SOURCE);
    const TileId tile = GetWord(request, REQ_TILE);
    if (!RequestChairsValid(request) || (state & STATE_REFUSE_REQUESTS) || !(state & STATE_CLAIM_PHASE)) return 0;
    if (chair == source || !OwnTilesInHand(request, ownTiles)) return 0;
    // Discard changes a tile's state but not its owner, so the owner is still the discarder. Once
    // the tile is melded its state is no longer TILE_DISCARDED, and a second claim on it fails
    // here.
    return GetTileOwner(tile) == source && GetTileState(tile) == TILE_DISCARDED && !JokerLockRunning();
}

int CMahjongTable::ValidatePungRequest(ConstWordSpan request) {
    const int chair = GetWord(request, REQ_CHAIR);
    const TileId tile = GetWord(request, REQ_TILE);
    if (!DiscardClaimable(request, 2) || !CanPungTile(chair, tile)) return 0;
    auto list = HandList(*this, chair);
    std::array<TileId, 32> out{};
    // A pung needs two own tiles beside the discard, so the second place of the result must be
    // filled.
    return FindPungTiles(list.data(), 32, tile, joker1, joker2, tileSetFlags, out.data()) && out[1] >= 0 &&
           OwnTilesMatchShape(request, 2, tile);
}

int CMahjongTable::ValidateChowRequest(ConstWordSpan request) {
    const int chair = GetWord(request, REQ_CHAIR);
    const int source = GetWord(request, REQ_SOURCE);
    const TileId tile = GetWord(request, REQ_TILE);
    // Unlike a pung, a chow is open only to the chair that already holds the turn and sits right
    // after the discarder.
    if (!RequestChairsValid(request) || chair != actingChair || (state & STATE_REFUSE_REQUESTS)) return 0;
    if (!(state & STATE_CLAIM_PHASE) || chair == source || chair != NextChair(source)) return 0;
    if (!OwnTilesInHand(request, 2)) return 0;
    if (GetTileOwner(tile) != source || GetTileState(tile) != TILE_DISCARDED || JokerLockRunning()) return 0;
    if (!CanChowTile(chair, tile)) return 0;
    auto list = HandList(*this, chair);
    std::array<TileId, 32> out{};
    FindChowTiles(list.data(), 32, tile, joker1, joker2, tileSetFlags, out.data());
    if (out[0] < 0) return 0;
    // The two named tiles themselves must make the run with the tile.
    const TileId pair[2] = {GetWord(request, 6), GetWord(request, 7)};
    ShapeHistogram named{};
    AddTilesToHistogram(pair, 2, named);
    // A hand with 3, 4, 9, 9 can chow a 5, but a request naming the two nines must fail. A
    // histogram of just the named pair shows that.
    return CanChow(named, tile, joker1, joker2, tileSetFlags) != 0;
}

int CMahjongTable::ValidateKongRequest(ConstWordSpan request) {
    const int chair = GetWord(request, REQ_CHAIR);
    const TileId tile = GetWord(request, REQ_TILE);
    if (!DiscardClaimable(request, 3) || !CanKongTile(chair, tile, 1)) return 0;
    auto list = HandList(*this, chair);
    std::array<TileId, 32> out{};
    // Three own tiles are needed here, so the third place must be filled.
    return FindKongTiles(list.data(), 32, tile, joker1, joker2, tileSetFlags, out.data()) && out[2] >= 0 &&
           OwnTilesMatchShape(request, 3, tile);
}

int CMahjongTable::ValidateConcealedKongRequest(ConstWordSpan request) {
    const int chair = GetWord(request, REQ_CHAIR);
    const TileId tile = GetWord(request, REQ_TILE);
    if (!IsValidChair(chair) || chair != actingChair || (state & STATE_REFUSE_REQUESTS)) return 0;
    // Nobody discarded the fourth tile, so the request must name the chair itself as source.
    if (!(state & STATE_DISCARD_PHASE) || chair != GetWord(request, REQ_SOURCE) || !OwnTilesInHand(request, 3))
        return 0;
    if (GetTileOwner(tile) != chair || GetTileState(tile) != TILE_IN_HAND) return 0;
    if (!CanKongTile(chair, tile, 4)) return 0;
    auto list = HandList(*this, chair);
    std::array<TileId, 32> out{};
    if (!GetConcealedKongTilesFor(list.data(), 32, tile, joker1, joker2, tileSetFlags, out.data())) return 0;
    // The three named tiles and the tile itself must be the very four that the search chose.
    const TileId four[4] = {GetWord(request, 6), GetWord(request, 7), GetWord(request, 8), tile};
    return SameMembers(out.data(), 4, four, 4);
}

int CMahjongTable::ValidateAddedKongRequest(ConstWordSpan request) {
    const int chair = GetWord(request, REQ_CHAIR);
    const TileId tile = GetWord(request, REQ_TILE);
    if (!IsValidChair(chair) || chair != actingChair || (state & STATE_REFUSE_REQUESTS)) return 0;
    if (!(state & STATE_DISCARD_PHASE) || chair != GetWord(request, REQ_SOURCE)) return 0;
    const TileId pung[3] = {GetWord(request, 6), GetWord(request, 7), GetWord(request, 8)};
    if (!HasPungMeldWithTiles(chair, pung, 3)) return 0;
    // CanUpgradePung looks only at the melds, so this is where the fourth tile is shown to be
    // still in the hand.
    if (GetTileOwner(tile) != GetWord(request, REQ_SOURCE) || GetTileState(tile) != TILE_IN_HAND) return 0;
    return CanKongTile(chair, tile, 2) > 0;
}

int CMahjongTable::ValidateFlowerRequest(ConstWordSpan request) {
    const int chair = GetWord(request, REQ_CHAIR);
    // Flower requests carry the flower in the source word, as ApplyFlower expects.
    const TileId flower = GetWord(request, REQ_SOURCE);
    if (!IsValidChair(chair) || chair != actingChair || (state & STATE_REFUSE_REQUESTS)) return 0;
    if (!(state & STATE_DISCARD_PHASE)) return 0;
    if (GetTileOwner(flower) != chair || GetTileState(flower) != TILE_IN_HAND) return 0;
    return CanDeclareFlowerTile(chair, flower) > 0;
}

int CMahjongTable::ValidateKongUpgradeTiles(ConstWordSpan request) {
    if (state & STATE_REFUSE_REQUESTS) return 0;
    const int chair = GetWord(request, REQ_CHAIR);
    const TileId tile = GetWord(request, REQ_TILE);
    const int source = GetWord(request, REQ_SOURCE);
    switch (GetWord(request, REQ_KIND)) {
        case 1:
            return (state & STATE_CLAIM_PHASE) && OwnTilesInHand(request, 3) && GetTileOwner(tile) == source &&
                   GetTileState(tile) == TILE_DISCARDED;
        case 2: {
            const TileId pung[3] = {GetWord(request, 6), GetWord(request, 7), GetWord(request, 8)};
            return (state & STATE_DISCARD_PHASE) && HasPungMeldWithTiles(chair, pung, 3) &&
                   GetTileOwner(tile) == source && GetTileState(tile) == TILE_IN_HAND;
        }
        default:
            // Other kinds pass without their tiles being looked at; for kind 4 that is the work of
            // ValidateConcealedKongRequest.
            return 1;
    }
}

}  // namespace rules
