#include "rules/DuoFanPatterns.h"

#include <algorithm>
#include <bit>
#include <initializer_list>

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
int BigThreeDragons(const FanScoring& s, FanRow&) { return s.honourUnit && PungsOf(s, IsDragon) >= 3; }

int NineGates(const FanScoring& s, FanRow&) {
    if (s.view.HasMelds() || std::popcount(s.unitColours) != 1) return 0;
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
    if (!(s.detail.formBits & WINRULE_SEVEN_PAIRS) || std::popcount(s.unitColours) != 1) return 0;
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
    if (!s.honourUnit) return 0;
    bool shape = AllUnits(s, [](const WinUnit& u) {
        return u.kind == UNIT_PUNG || (u.kind == UNIT_PAIR && IsWind(u.places[0]));
    });
    return shape && CountUnits(s, [](const WinUnit& u) { return u.kind == UNIT_PUNG && IsWind(u.places[0]); }) >= 3;
}
int LittleThreeDragons(const FanScoring& s, FanRow&) {
    if (!s.honourUnit) return 0;
    bool pairs = AllUnits(s, [](const WinUnit& u) { return u.kind != UNIT_PAIR || IsDragon(u.places[0]); });
    return pairs && PungsOf(s, IsDragon) >= 2;
}
int AllHonours(const FanScoring& s, FanRow&) {
    if (s.unitCount > 0 && !s.honourUnit) return 0;
    return AllUnits(s, [](const WinUnit& u) {
        return (IsPungOrKong(u) || u.kind == UNIT_PAIR) && IsHonour(u.places[0]);
    });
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
    if (!s.honourUnit) return 0;
    bool all = AllUnits(s, [](const WinUnit& u) {
        return (IsPungOrKong(u) || u.kind == UNIT_PAIR) && (IsHonour(u.places[0]) || IsTerminal(u.places[0]));
    });
    return all && CountUnits(s, [](const WinUnit& u) { return IsHonour(u.places[0]); }) >= 1 &&
           CountUnits(s, [](const WinUnit& u) { return IsTerminal(u.places[0]); }) >= 1;
}

bool FirstUnitIsRegular(const FanScoring& s) {
    return s.detail.unitCount < 1 || !IsSpecialForm(s.detail.units[0]);
}
int FullFlush(const FanScoring& s, FanRow&) {
    unsigned colours = s.unitColours;
    return FirstUnitIsRegular(s) && std::popcount(colours) == 1 && (colours & 0x7u);
}
int HalfFlush(const FanScoring& s, FanRow&) {
    unsigned colours = s.unitColours;
    return FirstUnitIsRegular(s) && std::popcount(colours) == 2 && (colours & 0x8u) && (colours & 0x7u);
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

int BigThreeWinds(const FanScoring& s, FanRow&) {
    return s.honourUnit && CountUnits(s, [](const WinUnit& u) { return u.kind == UNIT_PUNG && IsWind(u.places[0]); }) >= 3;
}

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
    bool all = AllUnits(s, [](const WinUnit& u) { return IsPungOrKong(u) || u.kind == UNIT_PAIR; });
    return all && CountUnits(s, [](const WinUnit& u) { return u.kind == UNIT_PAIR; }) <= 1;
}

int MeldedHand(const FanScoring& s, FanRow&) {
    return (s.context & WIN_ON_DISCARD) && HandTileCount(s.view) == 1 && s.view.concealedKongs.count == 0;
}
int TwoConcealedKongs(const FanScoring& s, FanRow&) {
    return s.fourTileUnits - s.view.exposedKongs.count - s.view.addedKongs.count == 2;
}
int TwoDragonPungs(const FanScoring& s, FanRow&) { return s.honourUnit && PungsOf(s, IsDragon) == 2; }
int LittleThreeWinds(const FanScoring& s, FanRow&) {
    return s.honourUnit && PungsOf(s, IsWind) == 2 &&
           CountUnits(s, [](const WinUnit& u) { return u.kind == UNIT_PAIR && IsWind(u.places[0]); }) == 1;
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

int DragonPung(const FanScoring& s, FanRow&) {
    return s.honourUnit && CountUnits(s, [](const WinUnit& u) { return u.kind == UNIT_PUNG && IsDragon(u.places[0]); }) >= 1;
}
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
int AllChows(const FanScoring& s, FanRow&) {
    return AllUnits(s, [](const WinUnit& u) {
        return (u.kind == UNIT_RUN || u.kind == UNIT_PAIR) && !IsHonour(u.places[0]);
    });
}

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

int PureDoubleChow(const FanScoring& s, FanRow&) {
    if (s.runUnits < 2) return 0;
    int n = 0;
    uint64_t seen = 0;
    for (const WinUnit* u = UnitsBegin(s); u != UnitsEnd(s); ++u) {
        TileShape first = u->places[0];
        if (u->kind != UNIT_RUN || first <= 0 || first >= SHAPE_SLOTS || (seen & (uint64_t{1} << first))) continue;
        seen |= uint64_t{1} << first;
        n += CountUnits(s, [&](const WinUnit& w) { return w.kind == UNIT_RUN && w.places[0] == first; }) == 2;
    }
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
    if (s.pungUnits == 0) return 0;
    TileShape prevailing = s.view.prevailingWind;
    return CountUnits(s, [&](const WinUnit& u) {
        TileShape t = u.places[0];
        return IsPungOrKong(u) && (IsDragon(t) || IsTerminal(t) || (IsWind(t) && t != prevailing));
    });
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

const std::array<PatternRule, FAN_PATTERN_COUNT> kPatterns = {{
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
    runUnits = 0;
    pungUnits = 0;
    honourUnit = false;
    for (const WinUnit* u = UnitsBegin(*this); u != UnitsEnd(*this); ++u) {
        const TileShape first = u->places[0];
        for (int32_t place : u->places) {
            if (place > 0) unitColours |= 1u << std::min(SuitOf(place), 31);
        }
        if (u->kind == UNIT_RUN && IsSuit(first) && SuitOf(first) < 3) chowStarts[SuitOf(first)] |= 1u << Face(first);
        fourTileUnits += u->kind == UNIT_FOUR;
        runUnits += u->kind == UNIT_RUN;
        pungUnits += IsPungOrKong(*u);
        honourUnit |= IsHonour(first);
    }
    concealedPungs = pungUnits - view.pungs.count - view.exposedKongs.count;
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
