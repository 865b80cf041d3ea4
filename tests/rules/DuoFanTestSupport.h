#pragma once
// Small builders for the fan tests: hands written as text.
//   tiles: '1'-'9' the suit faces, E S W N the winds (31-34), C F P the dragons (35-37)
//   units: "123" a chow, "EEE" a pung, "EEEE" a kong, "55" a pair; a leading '+'
//   marks a chow made from a chow meld.

#include <string>
#include <string_view>

#include "rules/DuoFanView.h"
#include "rules/WinCheck.h"

namespace duotest {

inline rules::TileShape ShapeOf(char c) {
    switch (c) {
        case 'E': return 31;
        case 'S': return 32;
        case 'W': return 33;
        case 'N': return 34;
        case 'C': return 35;
        case 'F': return 36;
        case 'P': return 37;
        default: return c >= '1' && c <= '9' ? c - '0' : 0;
    }
}

// The lowest tile id of a shape in the two-player set.
inline rules::TileId TileOf(char c) {
    rules::TileShape s = ShapeOf(c);
    return s < 30 ? s - 1 : 108 + (s - 31);
}

inline rules::WinDetail Units(std::string_view text, bool sevenPairs = false) {
    rules::WinDetail d;
    rules::ClearWinDetail(d);
    if (sevenPairs) d.formBits |= rules::WINRULE_SEVEN_PAIRS;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') { ++i; continue; }
        bool exposed = text[i] == '+';
        if (exposed) ++i;
        size_t j = text.find(' ', i);
        std::string_view tok = text.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
        i = j == std::string_view::npos ? text.size() : j;
        int32_t p[4] = {0, 0, 0, 0};
        for (size_t k = 0; k < tok.size() && k < 4; ++k) p[k] = ShapeOf(tok[k]);
        int32_t kind = tok.size() == 2 ? rules::UNIT_PAIR
                       : tok.size() == 4 ? rules::UNIT_FOUR
                       : tok[0] == tok[1] ? rules::UNIT_PUNG : rules::UNIT_RUN;
        rules::AddRawUnit(d, kind, p[0], p[1], p[2], p[3]);
        d.units[d.unitCount - 1].spare[0] = exposed ? 1 : 0;
    }
    return d;
}

// Into a histogram or a view's hand.
template <typename Counts>
void AddTiles(Counts& h, std::string_view tiles) {
    for (char c : tiles) {
        if (ShapeOf(c) > 0) ++h[ShapeOf(c)];
    }
}

// Melds of a list, one per space-separated group ("EEE 777").
inline void AddMelds(rules::DuoMeldList& list, std::string_view text, int open = 1) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') { ++i; continue; }
        rules::DuoMeld meld;
        meld.open = open;
        int k = 0;
        while (i < text.size() && text[i] != ' ') {
            if (k < 4) meld.shapes[k++] = ShapeOf(text[i]);
            ++i;
        }
        list.Add(meld);
    }
}

// A view in the middle of a deal: the chair is not the banker (seat wind 33),
// the prevailing wind is 31, the chair has discarded and drawn a few tiles,
// no flower, and every tile of the set is still hidden somewhere.
inline rules::DuoFanView MidDealView(std::string_view hand = {}) {
    rules::DuoFanView v;
    AddTiles(v.hand, hand);
    v.seatWind = 33;
    v.prevailingWind = 31;
    v.discardCount = 3;
    v.drawCount = 4;
    v.tableHasMeldOrDiscard = 1;
    v.bankerDiscardCount = 4;
    auto hide = [&](rules::TileId id) {
        v.hidden[id] = 1;
        ++v.hiddenByShape[rules::GetTileShape(id, 0)];
    };
    for (rules::TileId id = 0; id <= 35; ++id) hide(id);
    for (rules::TileId id = 108; id <= 143; ++id) hide(id);
    return v;
}

}  // namespace duotest
