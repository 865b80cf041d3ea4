// Claims after a discard, their priorities and waiting windows, and the
// permission to win.

#include <algorithm>

#include "rules/DuoTable.h"
#include "rules/HandFunctions.h"
#include "rules/RulesLog.h"

namespace rules {

// Decides who may claim a discarded tile and which claim goes first. Discard opens a window by
// storing a claim mask for each chair and stamping discardTick, and clears the answers and waiting
// priorities of the window before. Requests are then checked against those masks. A claim that
// must give way to a better one is parked in claimPriority_ by RegisterAndWait, and the timeout
// methods read the same state to tell when play may go on. PassClaim withdraws a chair's claim and
// reports whether the best one left has been answered. The win-forbidden flag blocks a win until
// the chair next acts itself.
int CDuoTable::GetClaimPriority(int chair, int discardingChair, int claimBits) const {
    // With two chairs every claim comes from the next chair: one point lower.
    const int next = IsValidChair(discardingChair) && chair == (discardingChair + 1) % 2 ? 1 : 0;
    // The bits are tested from the highest down, so a mask with several claims is ranked by its
    // best one. For chair 1 on a discard of chair 0, a win gives 399 and a kong 299. With multiple
    // winners every win is 400, so no winner outranks another.
    if (claimBits & CLAIM_WIN) return (tileSetFlags & TILESET_MULTI_WINNERS) ? 400 : 400 - next;
    if (claimBits & CLAIM_KONG) return 300 - next;
    if (claimBits & CLAIM_PUNG) return 200 - next;
    if (claimBits & CLAIM_CHOW) return 100 - next;
    return 0;
}

int CDuoTable::GetClaimMask(int chair, TileId tile, WinDetail& detail, int kinds) {
    // A flower can't be claimed, and detail is left untouched in that case.
    if (IsFlowerTileAt(tile)) return 0;
    return CMahjongTable::GetClaimMask(chair, tile, detail, kinds);
}

int CDuoTable::Discard(int chair, const TileId* list) {
    if (!IsValidChair(chair) || !list) return 0;
    if (IsDuoChair(chair)) winForbidden_[chair] = 0;
    ClearRobbableKong();
    // The first entry is the tile that goes on the discard pile and is offered for claims. The
    // loop below takes all listed tiles out of the hand.
    const TileId tile = list[0];
    discards[chair].push_back(tile);
    if (IsJokerTileAt(tile)) {
        OnJokerDiscarded(chair, tile);
    } else {
        OnOtherDiscarded(chair, tile);
    }
    replacementRun = 0;
    for (int i = 0; i < DISCARD_LIST_TILES; ++i) {
        // Unused list entries hold -1, as MakeAutoDiscard fills them.
        if (list[i] == -1) continue;
        SetTileState(list[i], TILE_DISCARDED);
        RemoveTileFromHand(chair, list[i]);
    }
    // The claim window is timed from here, and the old answers must go before the loop below marks
    // chairs that have nothing to decide.
    discardTick = Now();
    answered_.fill(0);
    claimMask[chair] = 0;
    for (int c = 0; c < chairCount; ++c) {
        if (c == chair) continue;
        const bool ready = ChairValue(readyHand_, c) != 0;
        // A ready hand may no longer pung or chow, the same rule the pung and chow validation
        // applies when the request arrives. Only the next chair may chow.
        int kinds = ready ? (CLAIM_KONG | CLAIM_WIN) : (CLAIM_PUNG | CLAIM_KONG | CLAIM_WIN);
        if (c == NextChair(chair) && !ready) kinds |= CLAIM_CHOW;
        WinDetail detail{};
        claimMask[c] = GetClaimMask(c, tile, detail, kinds);
        // A chair without a claim counts as having answered, so PassClaim does not hold up play
        // for it.
        if (claimMask[c] == 0 || ChairHasFlag32or8(c)) {
            claimMask[c] = 0;
            if (IsDuoChair(c)) answered_[c] = 1;
        }
    }
    for (int c = 0; c < chairCount; ++c) {
        if (HasSoleClaim(c, chair)) claimFlags[c] |= 0x20;
    }
    if (IsDuoChair(chair)) answered_[chair] = 1;
    // Priorities left from an earlier discard would outrank new claims and keep
    // IsClaimWindowClosed from reporting a closed window.
    claimPriority_.fill(0);
    return 0;
}

// A claim waiting in the window with a higher priority takes precedence.
int CDuoTable::OutrankedByWaitingClaim(ConstWordSpan request, int claimBits) {
    // The comparison is strict, so equal claims don't block each other, and an empty slot (0)
    // never outranks a real claim. The requester's own slot counts too: after registering a win at
    // 399, its own pung at 199 is refused.
    const int priority = GetClaimPriority(GetWord(request, REQ_CHAIR), GetWord(request, REQ_SOURCE), claimBits);
    return std::any_of(claimPriority_.begin(), claimPriority_.end(), [&](int32_t p) { return p > priority; });
}

int CDuoTable::ValidatePungRequest(ConstWordSpan request) {
    if (!RequestChairsValid(request) || OutrankedByWaitingClaim(request, CLAIM_PUNG) ||
        ChairValue(readyHand_, GetWord(request, REQ_CHAIR))) {
        return 0;
    }
    return CMahjongTable::ValidatePungRequest(request);
}

int CDuoTable::ValidateKongRequest(ConstWordSpan request) {
    // A kong is not refused for a ready hand, in line with the mask Discard builds.
    if (!RequestChairsValid(request) || OutrankedByWaitingClaim(request, CLAIM_KONG)) return 0;
    return CMahjongTable::ValidateKongRequest(request);
}

int CDuoTable::ValidateChowRequest(ConstWordSpan request) {
    if (ChairValue(readyHand_, GetWord(request, REQ_CHAIR))) return 0;
    return CMahjongTable::ValidateChowRequest(request);
}

int CDuoTable::ValidateAddedKongRequest(ConstWordSpan request) {
    if (!RequestChairsValid(request) || OutrankedByWaitingClaim(request, CLAIM_KONG)) return 0;
    return CMahjongTable::ValidateAddedKongRequest(request);
}

// Registers the claim as waiting for a better one: 1 while the window is still
// open long enough, else the claim goes ahead (0).
int CDuoTable::RegisterAndWait(int chair, int priority, uint32_t since) {
    if (!IsDuoChair(chair)) return 0;
    claimPriority_[chair] = priority;
    answered_[chair] = 1;
    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps. With
    // claimSeconds 10 the claim waits up to 8999 ms and goes ahead from 9000 ms; with 1 or less it
    // never waits.
    if (Now() - since >= static_cast<uint32_t>(std::max(claimSeconds - 1, 0)) * 1000u) {
        // The claim is going ahead, so its priority must no longer hold the window open. Its
        // answer stays recorded.
        claimPriority_[chair] = 0;
        return 0;
    }
    return 1;
}

// A claim waits while another chair (neither the claimer nor the discarder)
// holds a claim of higher priority; with two chairs there never is one.
int CDuoTable::WaitForHigherClaim(ConstWordSpan request, int claimBits) {
    if (!RequestChairsValid(request)) return 0;
    const int claimer = GetWord(request, REQ_CHAIR);
    const int source = GetWord(request, REQ_SOURCE);
    const int priority = GetClaimPriority(claimer, source, claimBits);
    for (int c = 0; c < chairCount; ++c) {
        // The rank comes from the mask stored at the discard. A pung at 199 therefore waits while
        // a third chair's mask still holds a win at 400.
        if (c == claimer || c == source || GetClaimPriority(c, source, claimMask[c]) <= priority) continue;
        return RegisterAndWait(claimer, priority, discardTick);
    }
    return 0;
}

// Ranked as a pung, so another chair's kong makes it wait just as a win does.
int CDuoTable::MustWaitForWinClaims(ConstWordSpan request) { return WaitForHigherClaim(request, CLAIM_PUNG); }

int CDuoTable::MustWaitForKongRobbing(ConstWordSpan request) { return WaitForHigherClaim(request, CLAIM_KONG); }

// Applies to a win on another's tile when several chairs may win together: the claimer waits while
// another possible winner has yet to answer.
int CDuoTable::RegisterWinClaim(ConstWordSpan request) {
    if ((state & STATE_REFUSE_REQUESTS) || (GetWord(request, REQ_WIN_CONTEXT) & WIN_SELF_DRAWN) ||
        !(tileSetFlags & TILESET_MULTI_WINNERS) || !RequestChairsValid(request)) {
        return 0;
    }
    const int claimer = GetWord(request, REQ_CHAIR);
    const int source = GetWord(request, REQ_SOURCE);
    for (int c = 0; c < chairCount; ++c) {
        // Registering also marks the claimer as answered, so two winners don't wait for each
        // other.
        if (c == claimer || c == source || !(claimMask[c] & CLAIM_WIN) || ChairValue(answered_, c)) continue;
        return RegisterAndWait(claimer, GetClaimPriority(claimer, source, CLAIM_WIN), discardTick);
    }
    return 0;
}

int CDuoTable::MustWaitForKongRobbingSinceKong(ConstWordSpan request) {
    if (!(tileSetFlags & TILESET_ROB_ADDED_KONG) || !RequestChairsValid(request)) return 0;
    const int claimer = GetWord(request, REQ_CHAIR);
    const int source = GetWord(request, REQ_SOURCE);
    const TileId tile = GetWord(request, REQ_TILE);
    for (int c = 0; c < chairCount; ++c) {
        if (c == claimer || c == source || ChairValue(answered_, c)) continue;
        WinDetail detail{};
        // The win is tested afresh on the kong tile, because the masks in claimMask belong to the
        // last discard. The wait is counted from kongTick for the same reason.
        if (!(TestAnyWin(c, tile, detail, WIN_ROBBING_KONG) & CLAIM_WIN)) continue;
        return RegisterAndWait(claimer, GetClaimPriority(claimer, source, CLAIM_KONG), kongTick);
    }
    return 0;
}

// Lists the chairs that could win on a kong's tile and returns their number. The buffer needs 4 +
// chairCount words: four copied from the request, then one result per chair.
int CDuoTable::CollectWinClaims(ConstWordSpan request, int32_t* out) {
    if (!out) return 0;
    const int a = GetWord(request, REQ_CHAIR);
    const int b = GetWord(request, REQ_SOURCE);
    const TileId tile = GetWord(request, REQ_TILE);
    out[0] = a;
    out[1] = b;
    out[2] = tile;
    out[3] = GetWord(request, REQ_KIND);
    // Every chair's word is written, so none keeps what the caller's buffer held.
    for (int c = 0; c < chairCount; ++c) out[4 + c] = 0;
    // Equal chairs mean a kong added to the chair's own pung, different ones a kong on a discard.
    // Each case has its own rule flag, and without it the result is 0.
    const uint32_t allowed = a != b ? TILESET_WIN_ON_KONGED_DISCARD : TILESET_ROB_ADDED_KONG;
    if (!(tileSetFlags & allowed) || !RequestChairsValid(request)) return 0;
    int count = 0;
    for (int c = 0; c < chairCount; ++c) {
        if (c == a || c == b) continue;
        WinDetail detail{};
        const int result = TestAnyWin(c, tile, detail, WIN_ROBBING_KONG);
        if (!(result & CLAIM_WIN)) continue;
        out[4 + c] = result;
        // The chair has a new decision to make, so its earlier answer is withdrawn.
        // MustWaitForKongRobbingSinceKong skips chairs that have answered.
        if (IsDuoChair(c)) answered_[c] = 0;
        ++count;
    }
    return count;
}

int CDuoTable::IsClaimWindowClosed(int chair) {
    if (state & STATE_REFUSE_REQUESTS) return 0;
    // The window ends half a second early here: with claimSeconds 10, after 9500 ms the masks no
    // longer matter.
    const int64_t windowMs = int64_t{claimSeconds} * 1000 - 500;
    if (static_cast<int64_t>(Now() - discardTick) < windowMs) {
        for (int c = 0; c < chairCount; ++c) {
            if (c != chair && c != PrevChair(chair) && claimMask[c] != 0) return 0;
        }
    }
    // A waiting claim keeps the window open even after the time is up.
    return std::any_of(claimPriority_.begin(), claimPriority_.end(), [](int32_t p) { return p != 0; }) ? 0 : 1;
}

int CDuoTable::ClaimTimedOut(int chair, int32_t* elapsed) {
    if (chair != actingChair || !(state & STATE_CLAIM_PHASE)) return 0;
    const uint32_t ms = Now() - turnStartTick;
    // Reported even when the time is not yet up, but left unwritten if it is not this chair's
    // claim phase.
    if (elapsed) *elapsed = static_cast<int32_t>(ms);
    // Two seconds of grace: with claimSeconds 10 the limit is passed at 12001 ms. Before that it
    // counts as timed out only when no other chair holds a claim.
    if (static_cast<int64_t>(ms) > (int64_t{claimSeconds} + 2) * 1000) return 1;
    for (int c = 0; c < chairCount; ++c) {
        if (c != chair && claimMask[c] != 0) return 0;
    }
    return 1;
}

int CDuoTable::DiscardTimedOut(int) {
    // Three seconds of grace on top of discardSeconds: with 15, the turn times out at 18001 ms.
    return static_cast<int64_t>(Now() - turnStartTick) > (int64_t{discardSeconds} + 3) * 1000;
}

int CDuoTable::HasSoleClaim(int a, int b) {
    if (!IsValidChair(a) || !IsValidChair(b) || ChairHasFlag32or8(a) || a == b || claimMask[a] == 0) return 0;
    // A mask that includes a chow counts only for the chair after b; a mask without one counts for
    // any seat.
    if (!(claimMask[a] & CLAIM_CHOW)) return 1;
    return a == NextChair(b) ? 1 : 0;
}

int CDuoTable::IsWinAllowed(ConstWordSpan request) {
    const int chair = GetWord(request, REQ_CHAIR);
    if (ChairValue(winForbidden_, chair)) {
        LogPrintf("当前不准胡牌,Chair:%d", chair);
        return 0;
    }
    return CMahjongTable::IsWinAllowed(request);
}

int CDuoTable::PassClaim(ConstWordSpan request) {
    const int chair = GetWord(request, REQ_CHAIR);
    // A second pass, or a pass after registering a claim, changes nothing.
    if (!IsDuoChair(chair) || answered_[chair]) return 0;
    claimMask[chair] = 0;
    answered_[chair] = 1;
    for (int bit : {CLAIM_WIN, CLAIM_KONG, CLAIM_PUNG, CLAIM_CHOW}) {
        for (int c = 0; c < chairCount; ++c) {
            // The first chair found at the highest remaining claim decides: 1 if it has already
            // answered, 0 if play must still wait for it.
            if (claimMask[c] & bit) return ChairValue(answered_, c);
        }
    }
    // No claims are left, so play goes on once every chair has answered.
    for (int c = 0; c < chairCount && c < DUO_CHAIRS; ++c) {
        if (!answered_[c]) return 0;
    }
    return 1;
}

// Every own action of a chair lifts its win-forbidden flag.
void CDuoTable::ClearWinForbiddenOfRequester(ConstWordSpan request) {
    const int chair = GetWord(request, REQ_CHAIR);
    if (IsDuoChair(chair)) winForbidden_[chair] = 0;
}

int CDuoTable::ApplyPung(ConstWordSpan request) {
    ClearWinForbiddenOfRequester(request);
    return CMahjongTable::ApplyPung(request);
}

int CDuoTable::ApplyChow(ConstWordSpan request) {
    ClearWinForbiddenOfRequester(request);
    return CMahjongTable::ApplyChow(request);
}

int CDuoTable::ApplyExposedKong(ConstWordSpan request) {
    ClearWinForbiddenOfRequester(request);
    return CMahjongTable::ApplyExposedKong(request);
}

int CDuoTable::ApplyConcealedKong(ConstWordSpan request) {
    ClearWinForbiddenOfRequester(request);
    const int result = CMahjongTable::ApplyConcealedKong(request);
    // The two-player concealed kong keeps its own tile state.
    for (int word : {REQ_OWN_TILES, REQ_OWN_TILES + 1, REQ_OWN_TILES + 2, REQ_TILE}) {
        const TileId tile = GetWord(request, word);
        // This must follow the base call, since it replaces only tiles already in the
        // TILE_KONG_HAND state.
        if (tile != -1 && GetTileState(tile) == TILE_KONG_HAND) SetTileState(tile, TILE_DUO_CONCEALED_KONG);
    }
    return result;
}

int CDuoTable::ApplyAddedKong(ConstWordSpan request) {
    ClearWinForbiddenOfRequester(request);
    return CMahjongTable::ApplyAddedKong(request);
}

int CDuoTable::DrawTile(int chair) {
    if (IsDuoChair(chair)) winForbidden_[chair] = 0;
    return CMahjongTable::DrawTile(chair);
}

}  // namespace rules
