#include "rules/DuoFanPatterns.h"

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace rules {

// Where these rules deliberately differ from the published Chinese Official
// rules (the patterns that share a name and a value with those rules score the
// same example hands otherwise):
//  - Patterns of this game only: 大七星 88 (seven pairs of all honours),
//    四喜七对子 48, 三元七对子 48, 天胡 48, 地胡 32, 天听 32, 人胡 24,
//    大三风 24 (three wind pungs), 小三风 6, 报听一发 4, 报听 4, 无花牌 4,
//    梅兰菊竹 4, 春夏秋冬 4. 花牌 counts towards the total like any fan, and
//    the minimum total for a win is a setting (1 by default), not 8.
//  - 小四喜 needs every unit to be a pung or a pair: no chow as the fourth set.
//  - 箭刻 and 大三风 count pung units only: a kong of a dragon or a wind earns
//    neither.
//  - 双龙会 is read from the whole hand (two each of 1, 2, 3, 5, 7, 8, 9 of one
//    suit), so the seven pairs 11 22 33 55 77 88 99 score it and not 七对;
//    四同顺 also scores in the seven-pairs form (three consecutive faces held
//    four times each) and then replaces 七对.
//  - A seven-pairs hand is tested only for the patterns of its own list (see
//    the counter): no 混一色 or 全带幺 there.
//  - Exclusions are only those of the table below, and an exclusion only acts
//    when the excluding pattern was tested earlier in the counting order. So
//    大四喜 still scores 圈风刻 and 门风刻, a dragon pung earns both 箭刻 and a
//    幺九刻 count, and a seat-wind pung counts in 幺九刻 besides 门风刻.
//  - Waits (边张, 坎张, 单钓将) are read from the one split being scored, not
//    from every way the winning tile could complete the hand.
//  - 杠上开花 needs a kong and a replacement run, not a self-drawn replacement.

namespace {

using Exclusions = std::array<int8_t, FAN_MAX_EXCLUSIONS + 1>;

bool IsWind(TileShape s) { return s >= 31 && s <= 34; }
bool IsDragon(TileShape s) { return s >= 35 && s <= 37; }
bool IsHonour(TileShape s) { return s >= 31 && s <= 37; }
// Shapes 1-9, 11-19 and 21-29, a bit each.
constexpr uint64_t kSuitShapes = 0x3FEFFBFE;
bool IsSuit(TileShape s) { return static_cast<uint32_t>(s) < 64 && (kSuitShapes >> s & 1); }
int Face(TileShape s) { return s % 10; }
int SuitOf(TileShape s) { return s / 10; }
bool IsTerminal(TileShape s) { return IsSuit(s) && (Face(s) == 1 || Face(s) == 9); }

// Bits set in a unit mask (at most eight, so a short loop beats the library
// call a build without the population-count instruction makes).
int UnitsIn(unsigned mask) {
    int n = 0;
    for (; mask != 0; mask &= mask - 1) ++n;
    return n;
}
bool OneBit(unsigned set) { return set != 0 && (set & (set - 1)) == 0; }

bool IsPungOrKong(const WinUnit& u) { return u.kind == UNIT_PUNG || u.kind == UNIT_FOUR; }
bool IsSpecialForm(const WinUnit& u) {
    return u.kind == UNIT_KNITTED || u.kind == UNIT_HONOUR_KINDS || u.kind == UNIT_ALL_HONOURS ||
           u.kind == UNIT_TWO_FIVE_EIGHT;
}
bool IsExposedChow(const WinUnit& u) { return u.kind == UNIT_RUN && u.spare[0] != 0; }

const WinUnit* UnitsBegin(const FanScoring& s) { return s.detail.units; }
const WinUnit* UnitsEnd(const FanScoring& s) {
    return s.detail.units + s.unitCount;
}

template <typename Pred>
int CountUnits(const FanScoring& s, Pred pred) {
    return static_cast<int>(std::count_if(UnitsBegin(s), UnitsEnd(s), pred));
}
template <typename Pred>
bool AllUnits(const FanScoring& s, Pred pred) {
    return std::all_of(UnitsBegin(s), UnitsEnd(s), pred);
}

int PungsOf(const FanScoring& s, bool (*shapeTest)(TileShape)) {
    return CountUnits(s, [&](const WinUnit& u) { return IsPungOrKong(u) && shapeTest(u.places[0]); });
}

bool HasFaces(unsigned set, std::initializer_list<int> faces) {
    for (int f : faces) {
        if (!(set & (1u << f))) return false;
    }
    return true;
}

bool AnySuitHasRun(const std::array<unsigned, 3>& sets, int first, int last, int step, int length) {
    for (unsigned set : sets) {
        for (int f = first; f <= last; ++f) {
            bool all = true;
            for (int k = 0; k < length && all; ++k) all = (set & (1u << (f + k * step))) != 0;
            if (all) return true;
        }
    }
    return false;
}

// Per suit, a bit per face held by a pung or kong unit.
std::array<unsigned, 3> PungFacesBySuit(const FanScoring& s) {
    std::array<unsigned, 3> faces{};
    for (const WinUnit* u = UnitsBegin(s); u != UnitsEnd(s); ++u) {
        if (IsPungOrKong(*u) && IsSuit(u->places[0]) && SuitOf(u->places[0]) < 3) {
            faces[SuitOf(u->places[0])] |= 1u << Face(u->places[0]);
        }
    }
    return faces;
}

// Shapes held by pair (or four-tile) units of the seven-pairs form.
uint64_t PairShapes(const FanScoring& s) {
    uint64_t shapes = 0;
    for (const WinUnit* u = UnitsBegin(s); u != UnitsEnd(s); ++u) {
        if ((u->kind == UNIT_PAIR || u->kind == UNIT_FOUR) && u->places[0] > 0 && u->places[0] < SHAPE_SLOTS) {
            shapes |= uint64_t{1} << u->places[0];
        }
    }
    return shapes;
}
bool HasPairsOf(const FanScoring& s, TileShape from, TileShape to) {
    uint64_t shapes = PairShapes(s);
    for (TileShape t = from; t <= to; ++t) {
        if (!(shapes & (uint64_t{1} << t))) return false;
    }
    return true;
}

bool NoMeldOrDiscardExceptAdded(const DuoFanView& v) {
    return v.pungs.count == 0 && v.chows.count == 0 && v.exposedKongs.count == 0 &&
           v.concealedKongs.count == 0 && v.discardCount == 0;
}

int HandTileCount(const DuoFanView& v) {
    int n = 0;
    for (int32_t c : v.hand) n += c;
    return n;
}

int FlowerListHas(const DuoFanView& v, TileId first) {
    if (v.flowerCount < 4) return 0;
    for (TileId t = first; t < first + 4; ++t) {
        if (std::find(v.flowers, v.flowers + std::min(v.flowerCount, DUO_FLOWER_CAPACITY), t) ==
            v.flowers + std::min(v.flowerCount, DUO_FLOWER_CAPACITY)) {
            return 0;
        }
    }
    return 1;
}

// Chow units not made from the chair's chow melds that hold the winning shape,
// and how many of them hold it at the given place (0 first, 1 middle, 2 last).
struct ChowHolding {
    int holding = 0;
    int at[3] = {0, 0, 0};
};
ChowHolding ConcealedChowsHolding(const FanScoring& s) {
    ChowHolding h;
    for (const WinUnit* u = UnitsBegin(s); u != UnitsEnd(s); ++u) {
        if (u->kind != UNIT_RUN || IsExposedChow(*u)) continue;
        for (int p = 0; p < 3; ++p) {
            if (u->places[p] == s.tileShape) {
                ++h.holding;
                ++h.at[p];
                break;
            }
        }
    }
    return h;
}

// ---- the tests: each answers the count it found (0 = no match) ----

int BigFourWinds(const FanScoring& s, FanRow&) {
    if (!s.honourUnit) return 0;
    int n = CountUnits(s, [](const WinUnit& u) {
        return IsWind(u.places[0]) && IsHonourOrJokerFacePung(u, TILE_NONE, TILE_NONE, DUO_TILESET_FLAGS);
    });
    return n >= 4;
}
int BigThreeDragons(const FanScoring& s, FanRow&) { return UnitsIn(s.pungOrKongMask & s.dragonFirst) >= 3; }

int NineGates(const FanScoring& s, FanRow&) {
    if (s.view.HasMelds() || !OneBit(s.unitColours)) return 0;
    int faces[3][10] = {};
    for (const WinUnit* u = UnitsBegin(s); u != UnitsEnd(s); ++u) {
        if (!IsSuit(u->places[0]) || SuitOf(u->places[0]) > 2) continue;
        for (int p = 0; p < 3; ++p) {
            if (IsSuit(u->places[p]) && SuitOf(u->places[p]) < 3) ++faces[SuitOf(u->places[p])][Face(u->places[p])];
        }
    }
    for (auto& suit : faces) {
        bool ok = suit[1] >= 3 && suit[9] >= 3;
        for (int f = 2; f <= 8 && ok; ++f) ok = suit[f] >= 1;
        if (ok) return 1;
    }
    return 0;
}

int FourKongs(const FanScoring& s, FanRow&) { return s.fourTileUnits == 4; }

int SevenShiftedPairs(const FanScoring& s, FanRow&) {
    if (!(s.detail.formBits & WINRULE_SEVEN_PAIRS) || !OneBit(s.unitColours)) return 0;
    unsigned faces = 0;
    int pairs = 0;
    for (const WinUnit* u = UnitsBegin(s); u != UnitsEnd(s); ++u) {
        if (u->kind != UNIT_PAIR || !IsSuit(u->places[0])) return 0;
        faces |= 1u << Face(u->places[0]);
        ++pairs;
    }
    return pairs == 7 && AnySuitHasRun({faces, 0, 0}, 1, 3, 1, 7);
}
int SevenHonourPairs(const FanScoring& s, FanRow&) {
    return (s.detail.formBits & WINRULE_SEVEN_PAIRS) && HasPairsOf(s, 31, 37);
}
int WindSevenPairs(const FanScoring& s, FanRow&) {
    return (s.detail.formBits & WINRULE_SEVEN_PAIRS) && HasPairsOf(s, 31, 34);
}
int DragonSevenPairs(const FanScoring& s, FanRow&) {
    return (s.detail.formBits & WINRULE_SEVEN_PAIRS) && HasPairsOf(s, 35, 37);
}

int LittleFourWinds(const FanScoring& s, FanRow&) {
    const bool shape = (s.pungMask | (s.pairMask & s.windFirst)) == s.allUnits;
    return shape && UnitsIn(s.pungMask & s.windFirst) >= 3;
}
int LittleThreeDragons(const FanScoring& s, FanRow&) {
    const bool pairs = (s.pairMask & ~s.dragonFirst) == 0;
    return pairs && UnitsIn(s.pungOrKongMask & s.dragonFirst) >= 2;
}
int AllHonours(const FanScoring& s, FanRow&) {
    return ((s.pungOrKongMask | s.pairMask) & s.honourFirst) == s.allUnits;
}
int FourConcealedPungs(const FanScoring& s, FanRow&) { return s.concealedPungs >= 4; }

int TwinDragons(const FanScoring& s, FanRow& row) {
    for (int suit = 0; suit < 3; ++suit) {
        bool ok = true;
        for (int f : {1, 2, 3, 5, 7, 8, 9}) ok = ok && s.full[suit * 10 + f] == 2;
        if (ok) {
            row[FAN_SEVEN_PAIRS] = 0;
            return 1;
        }
    }
    return 0;
}

int QuadrupleChow(const FanScoring& s, FanRow& row) {
    const DuoFanView& v = s.view;
    if (v.pungs.count + v.KongCount() != 0) return 0;
    if (row[FAN_SEVEN_PAIRS] != 0) {
        for (int suit = 0; suit < 3; ++suit) {
            for (int f = 1; f <= 7; ++f) {
                int base = suit * 10 + f;
                if (s.full[base] == 4 && s.full[base + 1] == 4 && s.full[base + 2] == 4) {
                    row[FAN_SEVEN_PAIRS] = 0;
                    return 1;
                }
            }
        }
        return 0;
    }
    if (s.runUnits < 4) return 0;
    for (const WinUnit* u = UnitsBegin(s); u != UnitsEnd(s); ++u) {
        if (u->kind != UNIT_RUN) continue;
        TileShape first = u->places[0];
        if (CountUnits(s, [&](const WinUnit& w) { return w.kind == UNIT_RUN && w.places[0] == first; }) >= 4) return 1;
    }
    return 0;
}

int HeavenlyHand(const FanScoring& s, FanRow&) { return !s.view.tableHasMeldOrDiscard && s.view.isBanker; }

int FourShiftedPungs(const FanScoring& s, FanRow&) {
    if (s.view.chows.count != 0 || s.pungUnits < 4) return 0;
    if (CountUnits(s, [](const WinUnit& u) { return u.kind == UNIT_RUN && IsSuit(u.places[0]); }) != 0) return 0;
    return AnySuitHasRun(PungFacesBySuit(s), 1, 6, 1, 4);
}

int FourShiftedChows(const FanScoring& s, FanRow&) {
    if (s.view.pungs.count + s.view.KongCount() != 0 || s.runUnits < 4) return 0;
    if (!AllUnits(s, [](const WinUnit& u) { return u.kind == UNIT_RUN || u.kind == UNIT_PAIR; })) return 0;
    const auto& starts = s.chowStarts;
    if (AnySuitHasRun(starts, 1, 4, 1, 4)) return 1;
    return std::any_of(starts.begin(), starts.end(), [](unsigned set) { return HasFaces(set, {1, 3, 5, 7}); });
}

int ThreeKongs(const FanScoring& s, FanRow&) { return s.fourTileUnits == 3; }

int EarthlyHand(const FanScoring& s, FanRow&) {
    const DuoFanView& v = s.view;
    return !v.isBanker && NoMeldOrDiscardExceptAdded(v) && v.drawCount - v.flowerCount == 1 &&
           (s.context & WIN_SELF_DRAWN);
}

int HeavenlyReady(const FanScoring& s, FanRow&) {
    return s.view.firstTurnReady || (s.assume && !s.view.HasMelds() && s.view.discardCount == 0);
}

int TerminalsAndHonours(const FanScoring& s, FanRow&) {
    const bool all = ((s.pungOrKongMask | s.pairMask) & (s.honourFirst | s.terminalFirst)) == s.allUnits;
    return all && s.honourFirst != 0 && s.terminalFirst != 0;
}

bool FirstUnitIsRegular(const FanScoring& s) {
    return s.detail.unitCount < 1 || !IsSpecialForm(s.detail.units[0]);
}
int FullFlush(const FanScoring& s, FanRow&) {
    unsigned colours = s.unitColours;
    return FirstUnitIsRegular(s) && OneBit(colours) && (colours & 0x7u);
}
int HalfFlush(const FanScoring& s, FanRow&) {
    unsigned colours = s.unitColours;
    return FirstUnitIsRegular(s) && OneBit(colours & (colours - 1)) && (colours & 0x8u) && (colours & 0x7u);
}

int TripleChow(const FanScoring& s, FanRow&) {
    const DuoFanView& v = s.view;
    if (v.pungs.count + v.exposedKongs.count + v.concealedKongs.count > 1 || s.runUnits < 3) return 0;
    for (const WinUnit* u = UnitsBegin(s); u != UnitsEnd(s); ++u) {
        if (u->kind != UNIT_RUN) continue;
        TileShape first = u->places[0];
        if (CountUnits(s, [&](const WinUnit& w) { return w.kind == UNIT_RUN && w.places[0] == first; }) >= 3) return 1;
    }
    return 0;
}

int ThreeShiftedPungs(const FanScoring& s, FanRow&) {
    if (s.pungUnits < 3) return 0;
    bool regular = AllUnits(s, [](const WinUnit& u) {
        return u.kind == UNIT_RUN || u.kind == UNIT_PUNG || u.kind == UNIT_PAIR || u.kind == UNIT_FOUR;
    });
    if (!regular || PungsOf(s, IsSuit) < 3) return 0;
    return AnySuitHasRun(PungFacesBySuit(s), 1, 7, 1, 3);
}

int BigThreeWinds(const FanScoring& s, FanRow&) { return UnitsIn(s.pungMask & s.windFirst) >= 3; }

int HumanHand(const FanScoring& s, FanRow&) {
    const DuoFanView& v = s.view;
    return !v.isBanker && NoMeldOrDiscardExceptAdded(v) && v.drawCount == v.flowerCount &&
           (s.context & WIN_ON_DISCARD) && v.bankerDiscardCount == 1 && v.bankerFirstDiscard == s.tile;
}

int PureStraight(const FanScoring& s, FanRow&) {
    if (s.runUnits < 3) return 0;  // nine faces take three chows
    unsigned faces[3] = {};
    for (const WinUnit* u = UnitsBegin(s); u != UnitsEnd(s); ++u) {
        if (u->kind != UNIT_RUN) continue;
        for (int p = 0; p < 3; ++p) {
            if (IsSuit(u->places[p]) && SuitOf(u->places[p]) < 3) faces[SuitOf(u->places[p])] |= 1u << Face(u->places[p]);
        }
    }
    return std::any_of(std::begin(faces), std::end(faces), [](unsigned f) { return (f & 0x3FEu) == 0x3FEu; });
}

int ThreeShiftedChows(const FanScoring& s, FanRow&) {
    if (s.runUnits < 3) return 0;
    const auto& starts = s.chowStarts;
    return AnySuitHasRun(starts, 1, 5, 1, 3) || AnySuitHasRun(starts, 1, 3, 2, 3);
}

int ThreeConcealedPungs(const FanScoring& s, FanRow&) { return s.concealedPungs >= 3; }

int UpperFour(const FanScoring& s, FanRow&) {
    return AllUnits(s, [](const WinUnit& u) { return !IsHonour(u.places[0]) && Face(u.places[0]) >= 6; });
}
int LowerFour(const FanScoring& s, FanRow&) {
    return AllUnits(s, [](const WinUnit& u) {
        if (IsHonour(u.places[0])) return false;
        return std::all_of(std::begin(u.places), std::end(u.places), [](int32_t p) { return p <= 0 || Face(p) <= 4; });
    });
}

int LastTileDraw(const FanScoring& s, FanRow&) { return (s.context & WIN_SELF_DRAWN) && s.view.wallExhausted; }
int LastTileClaim(const FanScoring& s, FanRow&) { return (s.context & WIN_ON_DISCARD) && s.view.wallExhausted; }
int OutWithReplacement(const FanScoring& s, FanRow&) {
    return s.view.KongCount() >= 1 && s.view.replacementRun != 0;
}
int RobbingKong(const FanScoring& s, FanRow&) { return (s.context & WIN_ROBBING_KONG) != 0; }

int AllPungs(const FanScoring& s, FanRow&) {
    if (s.view.chows.count != 0) return 0;
    return (s.pungOrKongMask | s.pairMask) == s.allUnits && UnitsIn(s.pairMask) <= 1;
}

int MeldedHand(const FanScoring& s, FanRow&) {
    return (s.context & WIN_ON_DISCARD) && HandTileCount(s.view) == 1 && s.view.concealedKongs.count == 0;
}
int TwoConcealedKongs(const FanScoring& s, FanRow&) {
    return s.fourTileUnits - s.view.exposedKongs.count - s.view.addedKongs.count == 2;
}
int TwoDragonPungs(const FanScoring& s, FanRow&) { return UnitsIn(s.pungOrKongMask & s.dragonFirst) == 2; }
int LittleThreeWinds(const FanScoring& s, FanRow&) {
    return UnitsIn(s.pungOrKongMask & s.windFirst) == 2 && UnitsIn(s.pairMask & s.windFirst) == 1;
}
int OutsideHand(const FanScoring& s, FanRow&) {
    return AllUnits(s, [](const WinUnit& u) {
        return IsHonour(u.places[0]) || IsTerminal(u.places[0]) || (IsSuit(u.places[2]) && Face(u.places[2]) == 9);
    });
}
int FullyConcealed(const FanScoring& s, FanRow&) {
    const DuoFanView& v = s.view;
    return (s.context & WIN_SELF_DRAWN) && v.pungs.count == 0 && v.chows.count == 0 && v.exposedKongs.count == 0;
}
int TwoMeldedKongs(const FanScoring& s, FanRow&) { return s.view.exposedKongs.count + s.view.addedKongs.count == 2; }
int ReadyFirstRound(const FanScoring& s, FanRow&) {
    return s.view.readyDeclared && s.view.actionsNow == s.view.actionsAtDeclaration + 1;
}
int NoFlowers(const FanScoring& s, FanRow&) { return s.view.flowerCount == 0; }
int ReadyDeclared(const FanScoring& s, FanRow&) { return s.view.readyDeclared || s.assume; }
int PlantFlowers(const FanScoring& s, FanRow&) { return FlowerListHas(s.view, 136); }
int SeasonFlowers(const FanScoring& s, FanRow&) { return FlowerListHas(s.view, 140); }

int LastOfKind(const FanScoring& s, FanRow&) {
    if (s.tile < 0 || s.tile >= DUO_TILE_SLOTS || s.tileShape <= 0 || s.tileShape >= SHAPE_SLOTS) return 0;
    return s.view.hiddenByShape[s.tileShape] - s.view.hidden[s.tile] == 0;
}

int DragonPung(const FanScoring& s, FanRow&) { return (s.pungMask & s.dragonFirst) != 0; }
int PrevalentWind(const FanScoring& s, FanRow&) {
    TileShape wind = s.view.prevailingWind;
    if (!s.honourUnit && IsHonour(wind)) return 0;
    return CountUnits(s, [&](const WinUnit& u) { return IsPungOrKong(u) && u.places[0] == wind; }) >= 1;
}
int SeatWind(const FanScoring& s, FanRow&) {
    TileShape wind = s.view.seatWind;
    if (!s.honourUnit && IsHonour(wind)) return 0;
    return CountUnits(s, [&](const WinUnit& u) { return IsPungOrKong(u) && u.places[0] == wind; }) >= 1;
}
int ConcealedHand(const FanScoring& s, FanRow&) {
    const DuoFanView& v = s.view;
    return !(s.context & WIN_SELF_DRAWN) && v.pungs.count == 0 && v.chows.count == 0 && v.exposedKongs.count == 0;
}
int AllChows(const FanScoring& s, FanRow&) { return ((s.runMask | s.pairMask) & ~s.honourFirst) == s.allUnits; }

// Kinds of tile held four times in the hand, the exposed pungs and chows, and
// the winning tile unless it was drawn (kongs do not count).
int KindsHeldFourTimes(const ShapeHistogram& held) {
    int n = 0;
    for (int shape = 1; shape <= 49; ++shape) n += held[shape] == 4;
    return n;
}

int TileHog(const FanScoring& s, FanRow&) {
    // Without kongs and with every pung standing, that is the full hand.
    const DuoFanView& v = s.view;
    const bool noKongs = v.exposedKongs.begin() == v.exposedKongs.end() &&
                         v.concealedKongs.begin() == v.concealedKongs.end() &&
                         v.addedKongs.begin() == v.addedKongs.end();
    if (noKongs && std::all_of(v.pungs.begin(), v.pungs.end(), [](const DuoMeld& m) { return m.open != 0; }))
        return KindsHeldFourTimes(s.full);
    ShapeHistogram held = WidenCounts(v.hand);
    for (const DuoMeldList* list : {&v.pungs, &v.chows}) {
        for (const DuoMeld& meld : *list) {
            for (int p = 0; p < 3; ++p) {
                if (meld.shapes[p] > 0 && meld.shapes[p] < SHAPE_SLOTS) ++held[meld.shapes[p]];
            }
        }
    }
    if (!(s.context & WIN_SELF_DRAWN) && s.tileShape > 0 && s.tileShape < SHAPE_SLOTS) ++held[s.tileShape];
    return KindsHeldFourTimes(held);
}

int TwoConcealedPungs(const FanScoring& s, FanRow&) { return s.concealedPungs >= 2; }
int ConcealedKong(const FanScoring& s, FanRow&) { return s.view.concealedKongs.count >= 1; }
int AllSimples(const FanScoring& s, FanRow&) {
    return AllUnits(s, [](const WinUnit& u) {
        if (u.kind == UNIT_RUN) return Face(u.places[0]) != 1 && Face(u.places[2]) != 9;
        return !IsHonour(u.places[0]) && !IsTerminal(u.places[0]);
    });
}

// The chows of one first tile that come exactly twice.
int PureDoubleChow(const FanScoring& s, FanRow&) {
    if (s.runUnits < 2) return 0;
    uint64_t once = 0, twice = 0, more = 0;  // first tiles seen at least that often
    for (const WinUnit* u = UnitsBegin(s); u != UnitsEnd(s); ++u) {
        const TileShape first = u->places[0];
        if (u->kind != UNIT_RUN || first <= 0 || first >= SHAPE_SLOTS) continue;
        const uint64_t bit = uint64_t{1} << first;
        more |= twice & bit;
        twice |= once & bit;
        once |= bit;
    }
    int n = 0;
    for (uint64_t pairs = twice & ~more; pairs != 0; pairs &= pairs - 1) ++n;
    return n;
}

int ShortStraight(const FanScoring& s, FanRow& row) {
    if (row[FAN_SEVEN_PAIRS] != 0) {
        std::array<unsigned, 3> faces{};
        for (const WinUnit* u = UnitsBegin(s); u != UnitsEnd(s); ++u) {
            if (u->kind == UNIT_PAIR && IsSuit(u->places[0]) && SuitOf(u->places[0]) < 3) {
                faces[SuitOf(u->places[0])] |= 1u << Face(u->places[0]);
            }
        }
        return AnySuitHasRun(faces, 1, 4, 1, 6);
    }
    return s.runUnits >= 2 && AnySuitHasRun(s.chowStarts, 1, 4, 3, 2);
}

int TwoTerminalChows(const FanScoring& s, FanRow&) {
    if (s.runUnits < 2) return 0;
    const auto& starts = s.chowStarts;
    return std::any_of(starts.begin(), starts.end(), [](unsigned set) { return HasFaces(set, {1, 7}); });
}

int TerminalPung(const FanScoring& s, FanRow&) {
    unsigned winds = s.pungOrKongMask & s.windFirst;
    for (unsigned rest = winds; rest != 0; rest &= rest - 1) {
        if (s.detail.units[std::countr_zero(rest)].places[0] == s.view.prevailingWind) winds &= ~(rest & -rest);
    }
    return UnitsIn(s.pungOrKongMask & (s.dragonFirst | s.terminalFirst)) + UnitsIn(winds);
}

int MeldedKong(const FanScoring& s, FanRow&) { return s.view.exposedKongs.count + s.view.addedKongs.count >= 1; }
int NoHonours(const FanScoring& s, FanRow&) {
    for (TileShape t = 31; t <= 37; ++t) {
        if (s.full[t] != 0) return 0;
    }
    return 1;
}

int EdgeWait(const FanScoring& s, FanRow&) {
    if (s.runUnits == 0 || !IsSuit(s.tileShape) || (Face(s.tileShape) != 3 && Face(s.tileShape) != 7)) return 0;
    ChowHolding h = ConcealedChowsHolding(s);
    int edge = Face(s.tileShape) == 3 ? h.at[2] : h.at[0];
    return h.holding >= 1 && edge == h.holding;
}
int ClosedWait(const FanScoring& s, FanRow&) {
    if (s.runUnits == 0 || !IsSuit(s.tileShape)) return 0;
    ChowHolding h = ConcealedChowsHolding(s);
    return h.holding >= 1 && h.at[1] == h.holding;
}
int SingleWait(const FanScoring& s, FanRow&) {
    bool pairs = AllUnits(s, [&](const WinUnit& u) { return u.kind != UNIT_PAIR || u.places[0] == s.tileShape; });
    return pairs && ConcealedChowsHolding(s).holding == 0;
}
int SelfDrawn(const FanScoring& s, FanRow&) { return (s.context & WIN_SELF_DRAWN) != 0; }
int FlowerTiles(const FanScoring& s, FanRow&) { return std::clamp(s.view.flowerCount, 0, DUO_FLOWER_CAPACITY); }

// Patterns whose entry is written by the seven-pairs step of the counter, not
// by a test of their own.
int NoTest(const FanScoring&, FanRow&) { return 0; }

struct PatternRule {
    FanTest test;
    Exclusions notWith;
};

constexpr int8_t E = -1;  // end of an exclusion list

constexpr std::array<PatternRule, FAN_PATTERN_COUNT> kPatterns = {{
    /* 0 底番 */ {NoTest, {E}},
    /* 1 大四喜 */ {BigFourWinds, {E}},
    /* 2 大三元 */ {BigThreeDragons, {E}},
    /* 3 九莲宝灯 */ {NineGates, {E}},
    /* 4 四杠 */ {FourKongs, {E}},
    /* 5 连七对 */ {SevenShiftedPairs, {E}},
    /* 6 大七星 */ {SevenHonourPairs, {E}},
    /* 7 小四喜 */ {LittleFourWinds, {E}},
    /* 8 小三元 */ {LittleThreeDragons, {E}},
    /* 9 字一色 */ {AllHonours, {E}},
    /* 10 四暗刻 */ {FourConcealedPungs, {E}},
    /* 11 双龙会 */ {TwinDragons, {E}},
    /* 12 四同顺 */ {QuadrupleChow, {E}},
    /* 13 天胡 */ {HeavenlyHand, {E}},
    /* 14 四节高 */ {FourShiftedPungs, {E}},
    /* 15 三元七对子 */ {DragonSevenPairs, {6, E}},
    /* 16 四喜七对子 */ {WindSevenPairs, {6, E}},
    /* 17 四步高 */ {FourShiftedChows, {E}},
    /* 18 三杠 */ {ThreeKongs, {4, E}},
    /* 19 地胡 */ {EarthlyHand, {E}},
    /* 20 天听 */ {HeavenlyReady, {E}},
    /* 21 混幺九 */ {TerminalsAndHonours, {9, E}},
    /* 22 七对 */ {NoTest, {E}},
    /* 23 清一色 */ {FullFlush, {3, 11, E}},
    /* 24 三同顺 */ {TripleChow, {14, 12, 25, E}},
    /* 25 三节高 */ {ThreeShiftedPungs, {12, 14, 24, E}},
    /* 26 大三风 */ {BigThreeWinds, {1, 7, E}},
    /* 27 人胡 */ {HumanHand, {E}},
    /* 28 清龙 */ {PureStraight, {E}},
    /* 29 三步高 */ {ThreeShiftedChows, {17, E}},
    /* 30 三暗刻 */ {ThreeConcealedPungs, {10, E}},
    /* 31 大于五 */ {UpperFour, {E}},
    /* 32 小于五 */ {LowerFour, {E}},
    /* 33 妙手回春 */ {LastTileDraw, {E}},
    /* 34 海底捞月 */ {LastTileClaim, {E}},
    /* 35 杠上开花 */ {OutWithReplacement, {E}},
    /* 36 抢杠胡 */ {RobbingKong, {E}},
    /* 37 碰碰胡 */ {AllPungs, {1, 9, 10, 14, 21, E}},
    /* 38 混一色 */ {HalfFlush, {E}},
    /* 39 全求人 */ {MeldedHand, {E}},
    /* 40 双暗杠 */ {TwoConcealedKongs, {4, 18, E}},
    /* 41 双箭刻 */ {TwoDragonPungs, {2, 8, E}},
    /* 42 小三风 */ {LittleThreeWinds, {E}},
    /* 43 全带幺 */ {OutsideHand, {9, 21, E}},
    /* 44 不求人 */ {FullyConcealed, {10, 3, E}},
    /* 45 双明杠 */ {TwoMeldedKongs, {4, 18, E}},
    /* 46 报听一发 */ {ReadyFirstRound, {E}},
    /* 47 无花牌 */ {NoFlowers, {E}},
    /* 48 报听 */ {ReadyDeclared, {E}},
    /* 49 梅兰菊竹 */ {PlantFlowers, {E}},
    /* 50 春夏秋冬 */ {SeasonFlowers, {E}},
    /* 51 和绝张 */ {LastOfKind, {36, E}},
    /* 52 箭刻 */ {DragonPung, {2, 8, 41, E}},
    /* 53 圈风刻 */ {PrevalentWind, {E}},
    /* 54 门风刻 */ {SeatWind, {E}},
    /* 55 门前清 */ {ConcealedHand, {10, E}},  // and 九莲宝灯 on a discard: Excluded
    /* 56 平胡 */ {AllChows, {11, E}},
    /* 57 四归一 */ {TileHog, {12, E}},
    /* 58 双暗刻 */ {TwoConcealedPungs, {10, 30, 40, E}},
    /* 59 暗杠 */ {ConcealedKong, {4, 18, E}},
    /* 60 断幺 */ {AllSimples, {E}},
    /* 61 一般高 */ {PureDoubleChow, {11, 12, 24, E}},
    /* 62 连六 */ {ShortStraight, {62, 28, 5, E}},
    /* 63 老少副 */ {TwoTerminalChows, {11, 28, E}},
    /* 64 幺九刻 */ {TerminalPung, {1, 3, 7, 9, 21, E}},
    /* 65 明杠 */ {MeldedKong, {4, 18, 45, E}},
    /* 66 无字 */ {NoHonours, {23, E}},
    /* 67 边张 */ {EdgeWait, {E}},
    /* 68 坎张 */ {ClosedWait, {E}},
    /* 69 单钓将 */ {SingleWait, {4, 39, E}},
    /* 70 自摸 */ {SelfDrawn, {33, 35, 44, E}},
    /* 71 花牌 */ {FlowerTiles, {E}},
}};

bool Excluded(int pattern, const FanScoring& s, const FanRow& row) {
    for (int8_t other : kPatterns[pattern].notWith) {
        if (other < 0) break;
        if (row[other] != 0) return true;
    }
    return pattern == FAN_CONCEALED_HAND && (s.context & WIN_ON_DISCARD) && row[FAN_NINE_GATES] != 0;
}

int WritePattern(int pattern, int count, FanRow& row) {
    if (count <= 0) return 0;
    row[pattern] = FanPatternValues[pattern] * count;
    return 8;
}

struct FanStep {
    int8_t pattern;
    int8_t onlyWithout = -1;  // run only while this entry is 0
    int8_t onlyWith = -1;     // run only when this entry is set
    bool handFans = true;     // also run when scoring the fans a hand would score
};

constexpr bool WHEN_WON = false;

// The regular form, in counting order.
constexpr FanStep kRegularOrder[] = {
    {FAN_HEAVENLY_HAND, -1, -1, WHEN_WON}, {FAN_EARTHLY_HAND, -1, -1, WHEN_WON}, {FAN_HUMAN_HAND, -1, -1, WHEN_WON},
    {FAN_HEAVENLY_READY}, {FAN_BIG_FOUR_WINDS}, {FAN_BIG_THREE_DRAGONS}, {FAN_NINE_GATES}, {FAN_FOUR_KONGS},
    {FAN_LITTLE_FOUR_WINDS}, {FAN_LITTLE_THREE_DRAGONS}, {FAN_ALL_HONOURS}, {FAN_FOUR_CONCEALED_PUNGS},
    {FAN_TWIN_DRAGONS}, {FAN_QUADRUPLE_CHOW}, {FAN_FOUR_SHIFTED_PUNGS}, {FAN_FOUR_SHIFTED_CHOWS},
    {FAN_THREE_KONGS}, {FAN_TERMINALS_AND_HONOURS}, {FAN_FULL_FLUSH}, {FAN_TRIPLE_CHOW},
    {FAN_THREE_SHIFTED_PUNGS}, {FAN_PURE_STRAIGHT}, {FAN_THREE_SHIFTED_CHOWS}, {FAN_THREE_CONCEALED_PUNGS},
    {FAN_UPPER_FOUR}, {FAN_LOWER_FOUR}, {FAN_BIG_THREE_WINDS}, {FAN_LAST_TILE_DRAW, -1, -1, WHEN_WON},
    {FAN_LAST_TILE_CLAIM, -1, -1, WHEN_WON}, {FAN_OUT_WITH_REPLACEMENT, -1, -1, WHEN_WON},
    {FAN_ROBBING_KONG, -1, -1, WHEN_WON}, {FAN_ALL_PUNGS}, {FAN_HALF_FLUSH}, {FAN_MELDED_HAND, -1, -1, WHEN_WON},
    {FAN_TWO_CONCEALED_KONGS}, {FAN_TWO_DRAGON_PUNGS}, {FAN_LITTLE_THREE_WINDS}, {FAN_OUTSIDE_HAND},
    {FAN_FULLY_CONCEALED, -1, -1, WHEN_WON}, {FAN_TWO_MELDED_KONGS}, {FAN_LAST_OF_KIND},
    {FAN_READY_FIRST_ROUND, -1, -1, WHEN_WON}, {FAN_NO_FLOWERS}, {FAN_READY_DECLARED}, {FAN_SEASON_FLOWERS},
    {FAN_PLANT_FLOWERS}, {FAN_DRAGON_PUNG}, {FAN_PREVALENT_WIND}, {FAN_SEAT_WIND},
    {FAN_CONCEALED_HAND, -1, -1, WHEN_WON}, {FAN_ALL_CHOWS}, {FAN_TILE_HOG}, {FAN_TWO_CONCEALED_PUNGS},
    {FAN_CONCEALED_KONG}, {FAN_ALL_SIMPLES}, {FAN_PURE_DOUBLE_CHOW}, {FAN_SHORT_STRAIGHT},
    {FAN_TWO_TERMINAL_CHOWS}, {FAN_TERMINAL_PUNG}, {FAN_MELDED_KONG}, {FAN_NO_HONOURS}, {FAN_EDGE_WAIT},
    {FAN_CLOSED_WAIT}, {FAN_SINGLE_WAIT}, {FAN_SELF_DRAWN, -1, -1, WHEN_WON}, {FAN_FLOWER_TILES},
};

// The seven-pairs form, after the step that decides its seven-pairs entry.
constexpr FanStep kSevenPairsOrder[] = {
    {FAN_HEAVENLY_HAND, -1, -1, WHEN_WON}, {FAN_EARTHLY_HAND, -1, -1, WHEN_WON}, {FAN_HUMAN_HAND, -1, -1, WHEN_WON},
    {FAN_HEAVENLY_READY}, {FAN_TWIN_DRAGONS}, {FAN_QUADRUPLE_CHOW}, {FAN_FULL_FLUSH, FAN_SEVEN_SHIFTED_PAIRS},
    {FAN_UPPER_FOUR}, {FAN_LOWER_FOUR}, {FAN_LAST_TILE_DRAW, -1, -1, WHEN_WON},
    {FAN_LAST_TILE_CLAIM, -1, -1, WHEN_WON}, {FAN_OUT_WITH_REPLACEMENT, -1, -1, WHEN_WON},
    {FAN_ROBBING_KONG, -1, -1, WHEN_WON}, {FAN_LAST_OF_KIND}, {FAN_READY_FIRST_ROUND, -1, -1, WHEN_WON},
    {FAN_NO_FLOWERS}, {FAN_READY_DECLARED}, {FAN_SEASON_FLOWERS}, {FAN_PLANT_FLOWERS}, {FAN_DRAGON_PUNG},
    {FAN_TILE_HOG}, {FAN_ALL_SIMPLES}, {FAN_SHORT_STRAIGHT}, {FAN_ALL_CHOWS, -1, FAN_QUADRUPLE_CHOW},
    {FAN_NO_HONOURS}, {FAN_SELF_DRAWN, -1, -1, WHEN_WON}, {FAN_FLOWER_TILES},
};

// One step of an order, its pattern known when compiled: the count calls each
// test directly (most are inlined) instead of through a table of seventy
// functions, and looks up no exclusions for a test that found nothing.
template <const auto& order, size_t k>
void RunStep(const FanScoring& s, FanRow& row, bool handFans) {
    constexpr FanStep step = order[k];
    if (handFans && !step.handFans) return;
    if (step.onlyWithout >= 0 && row[step.onlyWithout] != 0) return;
    if (step.onlyWith >= 0 && row[step.onlyWith] == 0) return;
    constexpr FanTest test = kPatterns[step.pattern].test;
    const int count = test(s, row);
    if (count > 0 && !Excluded(step.pattern, s, row)) WritePattern(step.pattern, count, row);
}

template <const auto& order, size_t... k>
void RunOrder(const FanScoring& s, FanRow& row, bool handFans, std::index_sequence<k...>) {
    (RunStep<order, k>(s, row, handFans), ...);
}

}  // namespace

FanTest FanPatternTest(int pattern) {
    return pattern >= 0 && pattern < FAN_PATTERN_COUNT ? kPatterns[pattern].test : NoTest;
}

int WriteFanMatch(int pattern, int count, const FanScoring& s, FanRow& row) {
    return Excluded(pattern, s, row) ? 0 : WritePattern(pattern, count, row);
}

FanScoring::FanScoring(const DuoFanView& view, const WinDetail& detail, TileId tile, uint32_t context, int assume)
    : view(view), detail(detail), tile(tile), tileShape(GetTileShape(tile, 0)), context(context), assume(assume),
      unitCount(std::clamp(detail.unitCount, 0, WIN_UNIT_SLOTS)) {
    BuildFullHistogram(view, full, MELD_MASK_ALL);
    if (!(context & WIN_SELF_DRAWN) && tileShape > 0 && tileShape < SHAPE_SLOTS) ++full[tileShape];
    // What the tests share, gathered in one pass over the units.
    unitColours = 0;
    chowStarts = {};
    fourTileUnits = 0;
    allUnits = (1u << unitCount) - 1;
    runMask = pungMask = pungOrKongMask = pairMask = 0;
    windFirst = dragonFirst = honourFirst = terminalFirst = 0;
    for (int k = 0; k < unitCount; ++k) {
        const WinUnit* u = &detail.units[k];
        const TileShape first = u->places[0];
        const unsigned bit = 1u << k;
        runMask |= u->kind == UNIT_RUN ? bit : 0;
        pungMask |= u->kind == UNIT_PUNG ? bit : 0;
        pungOrKongMask |= IsPungOrKong(*u) ? bit : 0;
        pairMask |= u->kind == UNIT_PAIR ? bit : 0;
        windFirst |= IsWind(first) ? bit : 0;
        dragonFirst |= IsDragon(first) ? bit : 0;
        honourFirst |= IsHonour(first) ? bit : 0;
        terminalFirst |= IsTerminal(first) ? bit : 0;
    }
    runUnits = UnitsIn(runMask);
    pungUnits = UnitsIn(pungOrKongMask);
    honourUnit = honourFirst != 0;
    for (const WinUnit* u = UnitsBegin(*this); u != UnitsEnd(*this); ++u) {
        const TileShape first = u->places[0];
        for (int32_t place : u->places) {
            if (place > 0) unitColours |= 1u << std::min(SuitOf(place), 31);
        }
        if (u->kind == UNIT_RUN && IsSuit(first) && SuitOf(first) < 3) chowStarts[SuitOf(first)] |= 1u << Face(first);
        fourTileUnits += u->kind == UNIT_FOUR;
    }
    concealedPungs = pungUnits - view.pungs.count - view.exposedKongs.count;
}

void RunRegularOrder(const FanScoring& scoring, FanRow& row, bool handFans) {
    RunOrder<kRegularOrder>(scoring, row, handFans, std::make_index_sequence<std::size(kRegularOrder)>());
}

void RunSevenPairsOrder(const FanScoring& scoring, FanRow& row, bool handFans) {
    RunOrder<kSevenPairsOrder>(scoring, row, handFans, std::make_index_sequence<std::size(kSevenPairsOrder)>());
}

int ScoreSevenPairsKind(const FanScoring& scoring, FanRow& row) {
    for (int pattern : {FAN_SEVEN_SHIFTED_PAIRS, FAN_SEVEN_HONOUR_PAIRS, FAN_WIND_SEVEN_PAIRS, FAN_DRAGON_SEVEN_PAIRS}) {
        if (RunFanPattern(pattern, scoring, row)) return pattern;
    }
    WritePattern(FAN_SEVEN_PAIRS, 1, row);
    return FAN_SEVEN_PAIRS;
}

const std::array<int8_t, FAN_MAX_EXCLUSIONS + 1>& FanExclusions(int pattern) {
    static const Exclusions none = {E};
    return pattern >= 0 && pattern < FAN_PATTERN_COUNT ? kPatterns[pattern].notWith : none;
}

int FanTierOfPattern(int pattern) {
    // First pattern of each tier from the highest value down.
    static constexpr int kTierStarts[] = {1, 7, 12, 17, 22, 28, 31, 33, 37, 43, 52, 61, 72};
    static constexpr auto kTiers = [] {
        std::array<int8_t, FAN_PATTERN_COUNT> tiers{};
        for (int pattern = 1; pattern < FAN_PATTERN_COUNT; ++pattern) {
            int k = 0;
            while (pattern >= kTierStarts[k + 1]) ++k;
            tiers[pattern] = static_cast<int8_t>(12 - k);
        }
        return tiers;
    }();
    if (pattern <= 0) return 0;
    return pattern < FAN_PATTERN_COUNT ? kTiers[pattern] : -1;
}

}  // namespace rules
