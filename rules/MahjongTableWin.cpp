// Win evaluation, the family win patterns and the end of a hand.
#include <algorithm>

#include "rules/HandFunctions.h"
#include "rules/MahjongTable.h"

namespace rules {

namespace {
// Works on a copy, so the table's own hand is never changed by a test. The tile is taken out only
// for a self-drawn win, when it already sits in the hand; a discarded or robbed tile was never
// added. This way the checks always get the hand before the win, with the winning tile passed
// separately. A shape without a slot or with a zero count leaves the copy as it was.
ShapeHistogram HandWithoutTile(const ShapeHistogram& hand, TileShape shape, uint32_t context) {
    ShapeHistogram copy = hand;
    const int slot = ShapeSlot(shape);
    if ((context & WIN_SELF_DRAWN) && slot >= 0 && copy[slot] > 0) --copy[slot];
    return copy;
}
}  // namespace

// Tests the form without the chair's meld colours, unlike TestAnyWin, which passes them on. The
// CanWin... request checks below all rest on this one and use only whether the result is positive.
int CMahjongTable::TestWinForm(int chair, TileId tile, WinDetail& detail, uint32_t context) {
    if (!IsValidChair(chair)) return 0;
    const ShapeHistogram copy = HandWithoutTile(hand[chair], ShapeOfTile(tile), context);
    return CheckWinForm(copy, tile, joker1, joker2, tileSetFlags, static_cast<uint32_t>(winRuleWord), detail, context);
}

int CMahjongTable::TestAnyWin(int chair, TileId tile, WinDetail& detail, uint32_t context) {
    if (!IsValidChair(chair)) return 0;
    const ShapeHistogram copy = HandWithoutTile(hand[chair], ShapeOfTile(tile), context);
    return CanWin(copy, tile, joker1, joker2, tileSetFlags, static_cast<uint32_t>(winRuleWord), detail, context,
                  MeldColourPattern(chair));
}

// Tries each pattern family in turn, scores every match with CountFans and keeps the best one.
// detail goes in with whatever the caller has set and is replaced only when some candidate scores
// above zero; otherwise it keeps its contents plus the origin bits added here.
int CMahjongTable::EvaluateWin(int chair, TileId tile, WinDetail& detail, uint32_t context) {
    if (!IsValidChair(chair)) return 0;
    const ShapeHistogram copy = HandWithoutTile(hand[chair], ShapeOfTile(tile), context);
    // The origin of the win is recorded before any check runs, so it is there for the merge into
    // each candidate and stays in detail even when nothing matches. SummariseWin later reads these
    // bits.
    detail.formBits |= static_cast<int32_t>(context & (WIN_ON_DISCARD | WIN_SELF_DRAWN | WIN_ROBBING_KONG));
    const uint32_t rules = static_cast<uint32_t>(winRuleWord);
    const uint32_t pattern = MeldColourPattern(chair);
    using Check = int (*)(const ShapeHistogram&, TileId, TileId, TileId, uint32_t, uint32_t, WinDetail&, uint32_t);
    static constexpr Check checks[] = {CheckPairWithJoker, CheckPairWait,       CheckPungWait,
                                       CheckClosedWait,    CheckEdgeWait,       CheckOpenWait,
                                       CheckSevenPairsForm, CheckKnittedForm,   CheckHonourKindsForm};
    int best = 0;
    WinDetail kept{};
    auto consider = [&](bool success, const WinDetail& form) {
        if (!success) return;
        // CountFans writes its marks into the detail it is given, so the candidate must be merged
        // first, then counted, then kept with those marks.
        WinDetail candidate = form;
        MergeWinDetails(candidate, detail);
        const int score = CountFans(chair, tile, candidate, context);
        // The strict comparison means that on equal scores the earlier check wins, so the order of
        // the table above decides ties.
        if (score > best) {
            best = score;
            kept = candidate;
        }
    };
    for (Check check : checks) {
        // A fresh detail for each check keeps units left by one pattern from showing up in the
        // next.
        WinDetail form{};
        consider(check(copy, tile, joker1, joker2, tileSetFlags, rules, form, context) != 0, form);
    }
    WinDetail form{};
    consider(CheckAllHonoursForm(copy, tile, joker1, joker2, tileSetFlags, rules, form, context, pattern) != 0, form);
    // The same variable serves the second colour-based check, so anything the first one wrote has
    // to go.
    ClearWinDetail(form);
    consider(CheckTwoFiveEightForm(copy, tile, joker1, joker2, tileSetFlags, rules, form, context, pattern) != 0,
             form);
    if (best != 0) detail = kept;
    return best;
}

// Leaves its result in detail.formBits and detail.waitBits; the value returned here is always 0,
// while EvaluateWin keeps only candidates that score above 0. The bits set in formBits have the
// same values as the rule bits that switch them on.
int CMahjongTable::CountFans(int chair, TileId tile, WinDetail& detail, uint32_t context) {
    if (!IsValidChair(chair)) return 0;
    const uint32_t rules = static_cast<uint32_t>(winRuleWord);
    const bool jokers = tileSetFlags & TILESET_JOKERS;
    const ShapeHistogram copy = HandWithoutTile(hand[chair], ShapeOfTile(tile), context);
    int32_t extra = 0;
    // Jokers are counted in the hand without a self-drawn winning tile, which is why noJoker below
    // tests that tile on its own.
    const int jokersHeld = CountJokersInHistogram(copy, joker1, joker2, tileSetFlags, &extra) + extra;
    const int firstKind = detail.unitCount > 0 ? detail.units[0].kind : 0;
    const bool specialForm = firstKind == UNIT_KNITTED || firstKind == UNIT_HONOUR_KINDS ||
                             firstKind == UNIT_ALL_HONOURS || firstKind == UNIT_TWO_FIVE_EIGHT;
    // A pattern is recorded only if the table's rules enable its bit, so the conditions below need
    // not test the rule themselves.
    auto mark = [&](uint32_t bit, bool holds) {
        if ((rules & bit) && holds) detail.formBits |= static_cast<int32_t>(bit);
    };
    auto nobodyPlayed = [&] {
        for (int c = 0; c < chairCount; ++c)
            if (HasAnyMeld(c) || !discards[c].empty()) return false;
        return true;
    };
    // Both counters add to the array, so split and melds end up in one total. With substitute set
    // to 1, the shape that stands in for the joker counts under the joker's colour.
    auto coloursWith = [&](int substitute) {
        int32_t counts[5] = {};
        CountColoursInSplit(chair, tile, detail, context, substitute, counts);
        CountColoursInMelds(chair, substitute, counts);
        return std::array<int32_t, 5>{counts[0], counts[1], counts[2], counts[3], counts[4]};
    };
    const int handTiles = static_cast<int>(SumWords(copy.data(), SHAPE_SLOTS));

    mark(0x100, chair == banker && nobodyPlayed() && flowers[chair].empty());
    // Needs a chair without melds, discards or flowers, that wins either on a discard before its
    // first draw or with its first drawn tile.
    mark(0x200, chair != banker && !HasAnyMeld(chair) && discards[chair].empty() && flowers[chair].empty() &&
                    ((drawCount[chair] == 0 && (context & WIN_ON_DISCARD)) ||
                     (drawCount[chair] == 1 && (context & WIN_SELF_DRAWN))));
    mark(0x800, chair == banker);
    {
        bool allSets = chows[chair].empty();
        int pairs = 0;
        for (int i = 0; i < std::min(detail.unitCount, WIN_UNIT_SLOTS); ++i) {
            const int kind = detail.units[i].kind;
            // Melds other than chows need no test here, since only a chow meld can break the
            // pattern. The pair limit keeps a hand built from several pairs out.
            allSets &= kind == UNIT_PUNG || kind == UNIT_FOUR || kind == UNIT_PAIR;
            pairs += kind == UNIT_PAIR;
        }
        mark(0x1000, allSets && pairs <= 1);
    }
    if (!specialForm) {
        const auto substituted = coloursWith(1);
        const auto plain = coloursWith(0);
        const int n1 = CountNonZero5(substituted.data());
        const int n2 = CountNonZero5(plain.data());
        // One colour among classes 0 to 2 gives 0x2000, exactly one of those together with class 3
        // gives 0x4000, and class 3 alone gives 0x8000. For example, counts of 9, 0, 0, 5, 0 have
        // two non-zero entries including class 3, so 0x4000 is marked. The first test uses the
        // substituted colours, the other two the plain ones.
        mark(0x2000, n1 == 1 && (substituted[0] || substituted[1] || substituted[2]));
        mark(0x4000, n2 == 2 && plain[3] && (plain[0] || plain[1] || plain[2]));
        mark(0x8000, n2 == 1 && plain[3]);
    }
    const bool noJoker = jokersHeld == 0 && !IsJokerTileAt(tile);
    mark(0x10000, jokers && noJoker);
    if (jokers && !noJoker && (rules & 0x20000)) {
        bool holds;
        if (!specialForm) {
            // A split without joker places passes at once; ValidateJokerUnits is asked only when a
            // joker has actually been placed.
            holds = !(CountJokerPlaces(detail) > 0 && ValidateJokerUnits(detail, joker1, joker2, tileSetFlags) == 0);
        } else {
            // The special forms have no ordinary units to validate, so the check is run again for
            // just that form, with a scratch detail that leaves the real one alone.
            const uint32_t form = firstKind == UNIT_TWO_FIVE_EIGHT ? WINRULE_TWO_FIVE_EIGHT
                                                                   : static_cast<uint32_t>(firstKind);
            WinDetail scratch{};
            holds = CheckWinKeepingJokers(copy, tile, joker1, joker2, tileSetFlags, rules, scratch, form) != 0;
        }
        mark(0x20000, holds);
    }
    mark(0x40000, jokers && jokersHeld == 3);
    mark(0x80000, jokers && jokersHeld == 4);
    mark(0x100000, (!exposedKongs[chair].empty() || !concealedKongs[chair].empty() || !addedKongs[chair].empty() ||
                    !flowers[chair].empty()) &&
                       replacementRun != 0);
    // handTiles excludes the winning tile, so 1 means that everything but a single waiting tile
    // has been melded.
    mark(0x200000, handTiles == 1);
    mark(0x400000, (context & WIN_SELF_DRAWN) && IsWallExhausted());
    mark(0x10000000, chows[chair].empty() && pungs[chair].empty() && exposedKongs[chair].empty());
    mark(0x20000000, (context & WIN_ON_DISCARD) && handTiles == 1 && concealedKongs[chair].empty());
    if ((winRuleWord2 & 0x3) == 0x3 && (detail.waitBits & 0x1) && (tileSetFlags & TILESET_JOKER_LOCK) &&
        jokerStreakChair == chair && jokerStreakCount != 0)
        detail.waitBits |= 0x2;
    return 0;
}

// --- win requests --------------------------------------------------------------------------

int CMahjongTable::CanWinOnDiscard(int chair, int source, TileId tile) {
    // The tile must still lie as a discard of the named source, so a request that arrives after
    // the tile was claimed fails here.
    if (!(state & STATE_CLAIM_PHASE) || GetTileOwner(tile) != source || GetTileState(tile) != TILE_DISCARDED)
        return 0;
    WinDetail detail{};
    return source != chair && TestWinForm(chair, tile, detail, WIN_ON_DISCARD) > 0;
}

int CMahjongTable::CanWinSelfDrawn(int chair, int source, TileId tile) {
    // A chair that has just taken a chow or pung is in the discard phase too, but has not drawn a
    // tile, so those two states are excluded.
    if (chair != actingChair || !(state & STATE_DISCARD_PHASE) || (state & (STATE_AFTER_CHOW | STATE_AFTER_PUNG)))
        return 0;
    if (GetTileOwner(tile) != source || GetTileState(tile) != TILE_IN_HAND || source != chair) return 0;
    WinDetail detail{};
    return TestWinForm(chair, tile, detail, WIN_SELF_DRAWN) > 0;
}

int CMahjongTable::CanWinOnKongedDiscard(int chair, int source, TileId tile) {
    if (!(tileSetFlags & TILESET_WIN_ON_KONGED_DISCARD) || !(state & STATE_CLAIM_PHASE)) return 0;
    if (GetTileOwner(tile) != source || GetTileState(tile) != TILE_DISCARDED) return 0;
    // Tile and source must match the recorded kong exactly. Here the source is the chair that
    // discarded the tile, while robbedKongChair made the kong and cannot rob itself.
    if (!(state & STATE_KONGED_DISCARD_ROBBABLE) || robbedKongTile != tile || robbedKongSource != source) return 0;
    WinDetail detail{};
    return robbedKongChair != chair && TestWinForm(chair, tile, detail, WIN_ROBBING_KONG) > 0;
}

int CMahjongTable::CanRobAddedKong(int chair, int source, TileId tile) {
    if (!(tileSetFlags & TILESET_ROB_ADDED_KONG) || !(state & STATE_DISCARD_PHASE)) return 0;
    // Unlike a konged discard, the added tile still counts as in the source's hand, and the phase
    // is the discard phase.
    if (GetTileOwner(tile) != source || GetTileState(tile) != TILE_IN_HAND) return 0;
    if (!(state & STATE_ADDED_KONG_ROBBABLE) || robbedKongTile != tile || robbedKongSource != source) return 0;
    WinDetail detail{};
    return robbedKongChair != chair && TestWinForm(chair, tile, detail, WIN_ROBBING_KONG) > 0;
}

// Only answers whether the request may go ahead and changes nothing. Robbing a kong is tested
// before the other origins, so a request with several context bits is judged by that one;
// DeclareWin picks in the same order.
int CMahjongTable::IsWinAllowed(ConstWordSpan request) {
    if (state & STATE_REFUSE_REQUESTS) return 0;
    const int chair = GetWord(request, REQ_CHAIR);
    const int source = GetWord(request, REQ_SOURCE);
    const TileId tile = GetWord(request, REQ_TILE);
    if (!IsValidChair(chair)) return 0;
    const int32_t context = GetWord(request, REQ_WIN_CONTEXT);
    const int32_t robKind = GetWord(request, REQ_ROB_KIND);
    if (context & WIN_ROBBING_KONG) {
        if (robKind & 1) return CanWinOnKongedDiscard(chair, source, tile);
        if (robKind & 2) return CanRobAddedKong(chair, source, tile);
        return 0;
    }
    if (context & WIN_ON_DISCARD) return CanWinOnDiscard(chair, source, tile);
    if (context & WIN_SELF_DRAWN) return CanWinSelfDrawn(chair, source, tile);
    return 0;
}

int CMahjongTable::DeclareWin(ConstWordSpan request) {
    // Detection skips some chairs, such as the source, so old scores must be cleared or they would
    // count as winners in SummariseWin.
    winScore.fill(0);
    // Detection writes into winDetail even for chairs that do not win, so a failed declaration
    // puts the old details back. winScore is not restored.
    const auto saved = winDetail;
    const int chair = GetWord(request, REQ_CHAIR);
    const int source = GetWord(request, REQ_SOURCE);
    const TileId tile = GetWord(request, REQ_TILE);
    const int32_t context = GetWord(request, REQ_WIN_CONTEXT);
    const int32_t robKind = GetWord(request, REQ_ROB_KIND);
    int winners = 0;
    if (context & WIN_ROBBING_KONG) {
        if (robKind & 1)
            winners = DetectKongedDiscardWins(chair, source, tile);
        else if (robKind & 2)
            winners = DetectAddedKongRobbingWins(chair, source, tile);
    } else if (context & WIN_ON_DISCARD) {
        winners = DetectDiscardWins(chair, source, tile);
    } else if (context & WIN_SELF_DRAWN) {
        winners = DetectSelfDrawnWin(chair, source, tile);
    }
    if (winners > 0) {
        // Must come after detection, which still reads robbedKongChair to skip that chair and to
        // name the loser.
        ClearRobbableKong();
        ClearClaimMasks();
        return winners;
    }
    winDetail = saved;
    return winners;
}

// Evaluates every chair except the source and skipChair, then settles who wins. If nobody scores,
// it returns before touching the winner fields, though winScore and winDetail have been written.
int CMahjongTable::DetectWinsOnTile(int source, TileId tile, uint32_t context, int skipChair) {
    int found = 0;
    for (int c = 0; c < chairCount; ++c) {
        if (c == source || c == skipChair) continue;
        winScore[c] = EvaluateWinFor(c, tile, winDetail[c], context);
        found += winScore[c] > 0;
    }
    if (found > 1 && !(tileSetFlags & TILESET_MULTI_WINNERS) && IsValidChair(source)) {
        bool kept = false;
        // Without the multiple-winner setting, only the first scoring chair in turn order after
        // the source keeps its score. The valid source checked above is needed for the walk to
        // come back round and stop.
        for (int c = NextChair(source); c != source; c = NextChair(c)) {
            if (winScore[c] <= 0) continue;
            if (kept) winScore[c] = 0;
            kept = true;
        }
    }
    if (found == 0) return 0;
    winningTile = tile;
    winLoser = source;
    winnerCount = 0;
    firstWinner = -1;
    // Counted again because the step above may have cleared scores. firstWinner is the lowest
    // winning chair number, not the first in turn order.
    for (int c = 0; c < chairCount; ++c)
        if (winScore[c] > 0) {
            ++winnerCount;
            if (firstWinner < 0) firstWinner = c;
        }
    return winnerCount;
}

int CMahjongTable::DetectDiscardWins(int, int source, TileId tile) {
    return DetectWinsOnTile(source, tile, WIN_ON_DISCARD, -1);
}

int CMahjongTable::DetectKongRobbingWins(int source, TileId tile) {
    const int winners = DetectWinsOnTile(source, tile, WIN_ROBBING_KONG, robbedKongChair);
    // DetectWinsOnTile names the tile's source as loser; when a kong is robbed, the chair that
    // made it takes that place.
    if (winners > 0) winLoser = robbedKongChair;
    return winners;
}

int CMahjongTable::DetectKongedDiscardWins(int, int source, TileId tile) { return DetectKongRobbingWins(source, tile); }

int CMahjongTable::DetectAddedKongRobbingWins(int, int source, TileId tile) {
    return DetectKongRobbingWins(source, tile);
}

int CMahjongTable::DetectSelfDrawnWin(int chair, int, TileId tile) {
    if (!IsValidChair(chair)) return 0;
    winScore[chair] = EvaluateWinFor(chair, tile, winDetail[chair], WIN_SELF_DRAWN);
    if (winScore[chair] <= 0) return 0;
    firstWinner = chair;
    winnerCount = 1;
    winningTile = tile;
    return 1;
}

// --- hand end ---------------------------------------------------------------------------------

void CMahjongTable::SummariseWin() {
    handEndFlags = 0;
    int w = -1;
    // Takes the last winning chair, which is enough for the origin, as all winners of one
    // declaration are evaluated with the same context.
    for (int c = 0; c < chairCount; ++c)
        if (winScore[c] > 0) w = c;
    if (w < 0) return;
    const int32_t form = winDetail[w].formBits;
    if (form & WIN_ON_DISCARD) handEndFlags |= HANDEND_ON_DISCARD;
    if (form & WIN_SELF_DRAWN) handEndFlags |= HANDEND_SELF_DRAWN;
    if (form & WIN_ROBBING_KONG) handEndFlags |= HANDEND_ROBBED_KONG;
    if (winnerCount > 1) handEndFlags |= HANDEND_SEVERAL_WINNERS;
}

int CMahjongTable::GetWinReplyCode(int chair) const {
    // DeclareWin leaves winScore in place when no one wins, so a refusal can still be read from it
    // here.
    return IsValidChair(chair) && winScore[chair] == WIN_REFUSED_SCORE ? RSP_WIN_REFUSED : RSP_NO_WIN;
}

// Kong scores are added whether or not there was a win. PayForOthers has to follow ScoreHook,
// because it redistributes the losses already in scores.
int CMahjongTable::SettleWin(int a, int b, int c, int32_t* scores) {
    if (!(handEndFlags & 0x2) && winnerCount != 0) {
        ScoreHook(a, b, c, scores);
        if (tileSetFlags & TILESET_THREE_CLAIMS_PAY) PayForOthers(settlingResult, b, c, scores);
    }
    KongScores(a, b, c, scores);
    return 0;
}

// Makes one chair carry all losses if at least three claims passed between it and firstWinner in
// either direction. With scores of 24, -8, -8, -8 the chair found pays -24, the other two go to 0
// and the winner keeps 24. Only the first such chair in turn order is charged; it is returned, or
// -1 if there is none.
int CMahjongTable::PayForOthers(WordSpan result, int, int, int32_t* scores) {
    const int w = firstWinner;
    if (!IsValidChair(w)) return -1;
    auto claims = [&](int from, int to) {
        return pungClaims[from][to] + chowClaims[from][to] + kongClaims[from][to];
    };
    for (int c = NextChair(w); c != w; c = NextChair(c)) {
        if (claims(c, w) < 3 && claims(w, c) < 3) continue;
        int64_t losses = 0;
        for (int k = 0; k < chairCount; ++k)
            if (scores[k] < 0) losses += scores[k];
        for (int k = 0; k < chairCount; ++k)
            if (k != w && k != c) scores[k] = 0;
        // The sum is never above zero, so only the lower bound needs a limit.
        scores[c] = static_cast<int32_t>(std::max<int64_t>(losses, INT32_MIN));
        PutWord(result, 138, chairPlayer[c] ? chairPlayer[c]->userId : 0);
        return c;
    }
    return -1;
}

int CMahjongTable::BankerWon(int, int, int) {
    if ((handEndFlags & 0x2) || winnerCount == 0 || !IsValidChair(banker)) return 0;
    // A banker whose win was dropped in favour of an earlier chair has score 0 and does not count
    // as a winner.
    return winScore[banker] > 0;
}

// Products are formed in 64 bits and clamped, so a large rate saturates rather than wraps. With
// moneyRate 0 the money array is not written, so the caller must have set it.
int CMahjongTable::ScaleScores(WordSpan result, int32_t* units, int32_t* money) {
    for (int c = 0; c < chairCount; ++c) {
        const int64_t u = GetWord(result, 14 + c);
        units[c] = static_cast<int32_t>(std::clamp<int64_t>(u * baseScore, INT32_MIN, INT32_MAX));
        if (moneyRate != 0)
            money[c] = static_cast<int32_t>(std::clamp<int64_t>(u * moneyRate, INT32_MIN, INT32_MAX));
    }
    return 0;
}

int CMahjongTable::AccumulateRoundScore(ConstWordSpan result) {
    const int32_t value = GetWord(result, 108);
    if (value != 0) roundValue = static_cast<int32_t>(std::clamp<int64_t>(int64_t(roundValue) + value, INT32_MIN, INT32_MAX));
    return roundValue;
}

void CMahjongTable::UpdatePlayersAfterHand(ConstWordSpan result) {
    // The base class goes first, so handNumber is read as it stands after its update.
    CGameTable::UpdatePlayersAfterHand(result);
    if (handNumber < 1) return;
    // Hands count from 1, so hand 1 uses slot 0 and hand HAND_HISTORY + 1 overwrites it.
    // handTotals still includes the overwritten hands.
    const int slot = (handNumber - 1) % HAND_HISTORY;
    for (int c = 0; c < MAX_CHAIRS; ++c) {
        const int32_t value = GetWord(result, (moneyRate != 0 ? 48 : 40) + c);
        handHistory[c][slot] = value;
        handTotals[c] = static_cast<int32_t>(std::clamp<int64_t>(int64_t(handTotals[c]) + value, INT32_MIN, INT32_MAX));
    }
}

// --- colour helpers -------------------------------------------------------------------------------

int CMahjongTable::ColourClassOfShape(TileShape shape, int substitute) const {
    if (substitute && (tileSetFlags & TILESET_SUBSTITUTE) && shape == GetJokerSubstituteShape(joker1, joker2, tileSetFlags)) {
        TileShape s1 = 0, s2 = 0;
        GetJokerShapes(joker1, joker2, tileSetFlags, &s1, &s2);
        shape = s1;
    }
    return shape / shapeMultiplier;
}

void CMahjongTable::CountColoursInSplit(int, TileId, const WinDetail& detail, uint32_t, int substitute,
                                        int32_t* counts) const {
    for (int i = 0; i < std::clamp(detail.unitCount, 0, WIN_UNIT_SLOTS); ++i)
        for (int32_t place : detail.units[i].places) {
            // Places of zero or below hold no shape and would otherwise be counted as class 0.
            if (place <= 0) continue;
            const int colour = ColourClassOfShape(place, substitute);
            if (colour >= 0 && colour < 5) ++counts[colour];
        }
}

void CMahjongTable::CountColoursInMelds(int chair, int substitute, int32_t* counts) const {
    if (!IsValidChair(chair)) return;
    // Each meld adds one, judged by its first tile, while the split adds one per place. The totals
    // therefore show which colours occur, not how many tiles each has.
    for (const auto* family : {&pungs, &chows, &exposedKongs, &concealedKongs, &addedKongs})
        for (const MeldRecord& m : (*family)[chair]) {
            if (m.tiles[0] < 0) continue;
            const int colour = ColourClassOfShape(ShapeOfTile(m.tiles[0]), substitute);
            if (colour >= 0 && colour < 5) ++counts[colour];
        }
}

// Also returns 1 for a chair without melds; MeldColourPattern rules that case out first. Negative
// entries are empty tile places and are skipped.
int CMahjongTable::AllMeldTilesTwoFiveEight(int chair) const {
    if (!IsValidChair(chair)) return 0;
    for (const auto* family : {&pungs, &chows, &exposedKongs, &concealedKongs, &addedKongs})
        for (const MeldRecord& m : (*family)[chair])
            for (TileId t : m.tiles)
                if (t >= 0 && !IsTwoFiveEight(ShapeOfTile(t))) return 0;
    return 1;
}

uint32_t CMahjongTable::MeldColourPattern(int chair) const {
    if (!HasAnyMeld(chair)) return 0;
    int32_t counts[5] = {};
    CountColoursInMelds(chair, 1, counts);
    uint32_t pattern = 0;
    if (CountNonZero5(counts) == 1) pattern |= 1;
    if (AllMeldTilesTwoFiveEight(chair)) pattern |= 2;
    // Melds that fit neither pattern give 0x10000000, so they differ from 0, which means no melds
    // at all. Melds in two colours made only of twos, fives and eights give 2; with any other tile
    // among them the result is 0x10000000.
    return pattern ? pattern : 0x10000000;
}

}  // namespace rules
