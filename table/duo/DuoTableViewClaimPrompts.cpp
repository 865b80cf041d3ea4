/*
 * Offers the choice between several chows or kongs, looks for concealed kongs and plays the claim
 * images. For a chow, OnChowButton collects the possible pairs, keeps them sorted in m_ChowOptions
 * and shows one box per pair; the boxes send their events to the view, and a chosen pair ends in
 * DoChow, which asks the server and lays out the meld. For a kong, CollectConcealedKongs must fill
 * m_aKongOptionTiles before ShowKongOptions draws from it. The ActionOption records reached
 * through ClaimOption are shared by all of this: they hold the candidate tiles and whether each
 * claim is on offer.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/controls/CImageButton.h"
#include "engine/core/EngineEvent.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/ObjectVisibility.h"
#include "rules/HandFunctions.h"
#include "rules/TileModel.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CDuoTileSprite.h"
#include "table/data/IGameData.h"

namespace table {

// The two-player view's chow and kong choices (a strip of option boxes over the ready-hand board's
// backdrop), the concealed-kong offer after a draw, the claim state and the claim animations.

namespace {

// The boxes send these ids to the view itself, since BindOptionBox puts the view's own id in each
// event.
constexpr uint32_t EVENT_CHOW_OPTION_CLICK = 80001184;
constexpr uint32_t EVENT_CHOW_OPTION_ENTER = 80001185;
constexpr uint32_t EVENT_CHOW_OPTION_LEAVE = 80001186;
constexpr uint32_t EVENT_KONG_OPTION_CLICK = 80001187;
constexpr uint32_t EVENT_KONG_OPTION_ENTER = 80001188;
constexpr uint32_t EVENT_KONG_OPTION_LEAVE = 80001189;
constexpr int32_t OPTION_BOX_GAP = 50;
constexpr double OPTION_BOX_ABOVE_BOARD = 30.0;
// The hand tiles raised over the board for a choice stand one above it; the boxes go one above
// those, since the box drawn over such a tile must also take the click there (an equal depth would
// give the hit to the older object, the tile).
constexpr double OPTION_BOX_DEPTH_OVER_BOARD = 2.0;
// Also fixes the size of the pair buffers: CollectChowOptions writes two tiles per option, so its
// caller provides 2 * 3 = 6 places.
constexpr int MAX_CHOW_OPTIONS = 3;
constexpr int MAX_KONG_OPTIONS = 3;
constexpr int KONG_OPTION_TILES = 4;
constexpr int CHOW_OPTION_TILES = 3;
// Size of the counting table in CollectConcealedKongs; a shape outside 0 to 57 is not counted and
// never listed as a kong.
constexpr int SHAPE_COUNTERS = 58;
constexpr int TILES_PER_KONG = 4;
constexpr int MELD_KONG = 2;
constexpr int MELD_CHOW = 3;
constexpr int32_t MELD_CHOW_KIND = 3;
constexpr int VOICE_CHOW = 8;
// One below the claim pictures, so the backdrop lies behind whichever of them is playing.
constexpr double ANIM_BACKDROP_DEPTH = 10510.0;
constexpr double ANIM_DEPTH = 10511.0;
constexpr int32_t ANIM_OFFSET_X = 260;
constexpr int32_t ANIM_OFFSET_Y = 25;
// The replies DoChow tells apart: done lays the meld out, held back leaves the claim pending, and
// any other value ends the attempt with nothing laid out.
constexpr uint32_t REPLY_DONE = 10;
constexpr uint32_t REPLY_HELD_BACK = 210050;

// A standing own tile: placed and still in the concealed hand.
bool IsStanding(const CMahjongTileSprite* sprite) { return sprite != nullptr && sprite->m_bMovable && sprite->m_bPlaced; }

// A sort order over items that stay where they are: equal values keep their order by address.
int CompareInPlace(int32_t a, int32_t b, const void* first, const void* second) {
  // The values decide first. For the shapes 5, 5, 7 the two fives compare by address, so the one
  // earlier in the array comes first and std::sort gives the same order each time. This holds only
  // while the items themselves stay put, which is why callers sort pointers to them.
  if (a != b) return a < b ? -1 : 1;
  if (first == second) return 0;
  // std::less gives a total order over pointers even where the plain < operator promises none.
  return std::less<const void*>()(first, second) ? -1 : 1;
}

}  // namespace

// Takes pointers into the array of shapes, not tile ids; ShowChowOptions later turns the sorted
// pointers back into indexes.
int CDuoTableView::CompareShapes(const int32_t* first, const int32_t* second) {
  return CompareInPlace(*first, *second, first, second);
}

// Each pointer leads to a pair of tiles, and only the first tile of the pair is compared. The
// result affects the left-to-right order of the boxes, not which chows are possible.
int CDuoTableView::CompareChowOptions(const int32_t* first, const int32_t* second) {
  return CompareInPlace(rules::GetTileShape(first[0], 0), rules::GetTileShape(second[0], 0), first, second);
}

// Touches visibility only. The bEnabled marks of the options stay, so CloseTingHints can still
// restore the buttons from them.
void CDuoTableView::HideClaimRow() {
  for (CImageButton* button : {m_pBtnPass, m_pBtnWin, m_pBtnKong, m_pBtnPung, m_pBtnChow, m_pTingButton}) {
    ShowOrHide(button, false);
  }
}

// Here x is the middle of the box, as both callers add or subtract half a width. With a board at Y
// 200 and Z 100 the box goes to Y 170 and Z 102, over the hand tiles that RaiseShapeAboveBoard
// puts at 101. Without a board it falls back to Y -30 and Z 2.
void CDuoTableView::PlaceOptionBox(CEngineImage* box, double x) {
  // Has to come before m_pTingBoard is read below.
  MakeHandParts();
  const double boardY = m_pTingBoard != nullptr ? m_pTingBoard->GetY() : 0.0;
  const double boardZ = m_pTingBoard != nullptr ? m_pTingBoard->GetZ() : 0.0;
  box->SetPosition(x, std::round(boardY - OPTION_BOX_ABOVE_BOARD));
  box->SetZ(boardZ + OPTION_BOX_DEPTH_OVER_BOARD);
  box->Show();
  box->Invalidate();
}

// The strip is indexed by shape, not by tile id, so the four copies of a tile show the same
// picture. A missing image is skipped and leaves a gap in its box.
void CDuoTableView::ShowOptionTile(CEngineImage* image, int32_t tile) {
  if (image == nullptr) return;
  ImagePlacement picture;
  image->SetImage(GetImage(&picture, "800_middle3", ShapeToStripFrame(rules::GetTileShape(tile, GetTileSetFlags()))),
                  true);
  image->Invalidate();
}

// The events array is read in the order click, enter, leave. The click carries the tiles
// themselves, while enter and leave carry the box's index, by which the handlers look the tiles up
// again.
void CDuoTableView::BindOptionBox(CEngineImage* box, const uint32_t events[3], uintptr_t clickA, uintptr_t clickB,
                                  int index) {
  // The boxes are reused for every choice; without this a box could still send the tiles of an
  // earlier one.
  for (uint32_t source : {EVENT_MOUSE_DOWN, EVENT_MOUSE_ENTER, EVENT_MOUSE_LEAVE}) box->UnbindEvent(source);
  const EngineEvent click{GetId(), events[0], clickA, clickB};
  const EngineEvent enter{GetId(), events[1], uintptr_t(index), 0};
  const EngineEvent leave{GetId(), events[2], uintptr_t(index), 0};
  box->BindEvent(EVENT_MOUSE_DOWN, &click);
  box->BindEvent(EVENT_MOUSE_ENTER, &enter);
  box->BindEvent(EVENT_MOUSE_LEAVE, &leave);
}

// Reads count pairs from options, two tiles each, and needs the opponent's last discard, because
// that tile completes every run shown. Without it nothing changes, not even the claim row.
void CDuoTableView::ShowChowOptions(const int32_t* options, int count) {
  const int seat = ChairToSeat(OppositeChair(OwnChair()));
  if (options == nullptr || seat < 0 || seat >= SEATS || m_apLastDiscard[size_t(seat)] == nullptr) return;
  const int32_t discard = m_apLastDiscard[size_t(seat)]->m_nTileId;
  HideClaimRow();
  count = std::clamp(count, 0, MAX_CHOW_OPTIONS);
  if (count == 0 || m_apChowOptionBoxes[0] == nullptr) return;
  EngineRect area;
  GetAreaRect(&area);
  const int32_t w = int32_t(m_apChowOptionBoxes[0]->GetWidth());
  // There is one gap fewer than boxes. With w 160 and two boxes the strip is 2 * 210 - 50 = 370;
  // in an area from 0 to 1000 it starts at 315 and the box centres fall on 395 and 605.
  const int32_t strip = count * (w + OPTION_BOX_GAP) - OPTION_BOX_GAP;
  const int32_t left = (area.left + area.right - strip) / 2;
  const uint32_t events[3] = {EVENT_CHOW_OPTION_CLICK, EVENT_CHOW_OPTION_ENTER, EVENT_CHOW_OPTION_LEAVE};
  for (int i = 0; i < count; ++i) {
    CEngineImage* box = m_apChowOptionBoxes[size_t(i)];
    if (box == nullptr) continue;
    const int32_t a = options[2 * i], b = options[2 * i + 1];
    // The run's three tiles left to right in rising shape order.
    const int32_t tiles[CHOW_OPTION_TILES] = {discard, a, b};
    int32_t shapes[CHOW_OPTION_TILES];
    std::array<const int32_t*, CHOW_OPTION_TILES> order{};
    for (int k = 0; k < CHOW_OPTION_TILES; ++k) {
      shapes[k] = rules::GetTileShape(tiles[k], GetTileSetFlags());
      order[size_t(k)] = &shapes[k];
    }
    // Sorts pointers and leaves shapes alone, so a pointer's distance from the array start is
    // still the tile's index. If the discard has shape 14 and the pair 13 and 15, the order is
    // indexes 1, 0, 2 and the box shows a, discard, b.
    std::sort(order.begin(), order.end(), [](const int32_t* p, const int32_t* q) { return CompareShapes(p, q) < 0; });
    ImagePlacement background;
    box->SetImage(GetImage(&background, "吃碰杠提示底", 0), true);
    for (int k = 0; k < CHOW_OPTION_TILES; ++k) {
      ShowOptionTile(m_apChowOptionTiles[size_t(CHOW_OPTION_TILES * i + k)], tiles[order[size_t(k)] - shapes]);
    }
    // The second tile goes with one added: the handler takes it off again.
    BindOptionBox(box, events, uintptr_t(a), uintptr_t(b + 1), i);
    PlaceOptionBox(box, left + i * (w + OPTION_BOX_GAP) + w / 2);
  }
}

// The tiles come from m_aKongOptionTiles, so CollectConcealedKongs has to run first; count is cut
// to the three boxes there are.
void CDuoTableView::ShowKongOptions(int count) {
  HideClaimRow();
  count = std::clamp(count, 0, MAX_KONG_OPTIONS);
  if (count == 0 || m_apKongOptionBoxes[0] == nullptr) return;
  EngineRect area;
  GetAreaRect(&area);
  const int32_t w = int32_t(m_apKongOptionBoxes[0]->GetWidth());
  const int32_t strip = count * w + OPTION_BOX_GAP * (count - 1);
  // The strip's right edge, from which the boxes are placed leftwards. With w 160, two boxes and
  // an area from 0 to 1000 it is (1000 + 370) / 2 = 685, so the first box is centred on 605 and
  // the second on 395.
  const int32_t right = (area.left + area.right + strip) / 2;
  const uint32_t events[3] = {EVENT_KONG_OPTION_CLICK, EVENT_KONG_OPTION_ENTER, EVENT_KONG_OPTION_LEAVE};
  for (int i = 0; i < count; ++i) {
    CEngineImage* box = m_apKongOptionBoxes[size_t(i)];
    const int32_t tile = m_aKongOptionTiles[size_t(i)];
    if (box == nullptr) continue;
    ImagePlacement background;
    box->SetImage(GetImage(&background, "吃碰杠提示底", 0), true);
    for (int k = 0; k < KONG_OPTION_TILES; ++k) ShowOptionTile(m_apKongOptionTiles[size_t(KONG_OPTION_TILES * i + k)], tile);
    BindOptionBox(box, events, uintptr_t(tile), 0, i);
    // The first option stands rightmost.
    PlaceOptionBox(box, right - w / 2 - i * (w + OPTION_BOX_GAP));
  }
}

// The bindings go along with the boxes, so a hidden box keeps no event with old tiles in it.
void CDuoTableView::HideChowOptions() {
  for (CEngineImage* box : m_apChowOptionBoxes) {
    if (box == nullptr) continue;
    for (uint32_t source : {EVENT_MOUSE_LEAVE, EVENT_MOUSE_ENTER, EVENT_MOUSE_DOWN}) box->UnbindEvent(source);
    ShowOrHide(box, false);
  }
}

// Hides only; the bindings stay until BindOptionBox replaces them at the next choice.
void CDuoTableView::HideKongOptions() {
  for (CEngineImage* box : m_apKongOptionBoxes) ShowOrHide(box, false);
}

// Called once a claim is answered. The buttons and the bEnabled marks are cleared together,
// because CloseTingHints switches the buttons from the marks and would otherwise bring back a
// claim already settled.
void CDuoTableView::ClearClaimState() {
  EnableAllClaimButtons(0);
  // Walks the kinds as consecutive numbers from pung to ready hand; a number without a record
  // gives null and is passed over.
  for (int kind = CLAIM_KIND_PUNG; kind <= CLAIM_KIND_TING; ++kind) {
    if (ActionOption* option = ClaimOption(kind)) option->bEnabled = 0;
  }
}

// The pointer leads into the view's own members, so writing through it changes the live offer. The
// caller must check for null, which an unknown kind returns.
ActionOption* CDuoTableView::ClaimOption(int kind) {
  switch (kind) {
    case CLAIM_KIND_PUNG: return &m_PungOption;
    case CLAIM_KIND_KONG: return &m_KongOption;
    case CLAIM_KIND_CHOW: return &m_ChowOption;
    case CLAIM_KIND_WIN: return &m_WinOption;
    case CLAIM_KIND_PASS: return &m_PassOption;
    case CLAIM_KIND_TING: return &m_aOtherOptions[0];
    default: return nullptr;
  }
}

// Works in three passes: it disables every standing tile, counts the shapes over the whole row,
// then enables again just the tiles whose shape occurs four times and lists one tile per such
// shape. The player can therefore use only tiles that make a kong.
void CDuoTableView::CollectConcealedKongs() {
  auto& row = m_apHandTiles[OWN_SEAT];
  const int standing = std::min(GetHandTileCount(), HAND_PLACES);
  for (int place = 0; place < standing; ++place) {
    if (IsStanding(row[size_t(place)])) row[size_t(place)]->m_bDisabled = 1;
  }
  int counts[SHAPE_COUNTERS] = {};
  // This pass runs over the whole row, melds included, while the others stop at the standing
  // tiles. An exposed pung plus a standing fourth tile thus counts 4 and is listed too; tiles in
  // kongs and chows are left out, since they are already bound.
  for (int place = 0; place < std::min(GetHandRowSize(), HAND_PLACES); ++place) {
    const CMahjongTileSprite* sprite = row[size_t(place)];
    if (sprite == nullptr || !sprite->m_bPlaced || sprite->m_nMeldType == MELD_KONG || sprite->m_nMeldType == MELD_CHOW) {
      continue;
    }
    const int shape = rules::GetTileShape(sprite->m_nTileId, GetTileSetFlags());
    if (shape >= 0 && shape < SHAPE_COUNTERS) ++counts[shape];
  }
  // Unused places stay at -1, which RaiseShapeAboveBoard ignores.
  m_aKongOptionTiles.fill(-1);
  size_t listed = 0;
  for (int place = 0; place < standing; ++place) {
    CMahjongTileSprite* sprite = row[size_t(place)];
    if (!IsStanding(sprite)) continue;
    const int shape = rules::GetTileShape(sprite->m_nTileId, GetTileSetFlags());
    if (shape < 0 || shape >= SHAPE_COUNTERS || counts[shape] != TILES_PER_KONG) continue;
    sprite->m_bDisabled = 0;
    // All four tiles of a quadruple pass here, but only the first is listed: the later three find
    // its shape already known.
    const bool known = std::any_of(m_aKongOptionTiles.begin(), m_aKongOptionTiles.begin() + listed, [&](int32_t tile) {
      return rules::GetTileShape(tile, GetTileSetFlags()) == shape;
    });
    if (!known && listed < m_aKongOptionTiles.size()) m_aKongOptionTiles[listed++] = sprite->m_nTileId;
  }
}

// Asks the rules for kongs in the hand, stores the candidates in m_KongOption and switches the
// kong button to match. Returns 1 if a kong is offered. Without a drawn tile it returns 0 at once
// and leaves the option and the buttons as they were.
int CDuoTableView::FindConcealedKongTiles() {
  if (HasDrawnTile(OWN_SEAT) == 0) return 0;
  const auto& row = m_apHandTiles[OWN_SEAT];
  int32_t hand[HAND_PLACES];
  ClearTileList(hand);
  for (int place = 0; place < std::min(GetHandRowSize(), HAND_PLACES); ++place) {
    const CMahjongTileSprite* sprite = row[size_t(place)];
    if (sprite == nullptr || !sprite->m_bPlaced || sprite->m_nMeldType == MELD_KONG || sprite->m_nMeldType == MELD_CHOW) {
      continue;
    }
    hand[place] = sprite->m_nTileId;
  }
  const IGameData* store = GetGameDataStore();
  const int32_t joker1 = store != nullptr ? store->GetJokerTile1() : rules::TILE_NONE;
  const int32_t joker2 = store != nullptr ? store->GetJokerTile2() : rules::TILE_NONE;
  // The rules write straight into the option's own tile list, which needs at least HAND_PLACES
  // entries.
  int32_t* candidates = m_KongOption.anTiles;
  const int found = rules::GetConcealedKongTiles(hand, HAND_PLACES, joker1, joker2, GetTileSetFlags(), candidates);
  int offer = 0;
  if ((found & rules::CLAIM_KONG) != 0) {
    int count = int(std::count_if(candidates, candidates + HAND_PLACES, [](int32_t tile) { return tile != -1; }));
    m_KongOption.nTileCount = count;
    bool drawnKong = false;
    for (int k = 0; k < count; ++k) {
      const int place = FindHandTile(OWN_SEAT, candidates[k]);
      if (place < 0) continue;
      // A tile of an exposed meld cannot join a concealed kong.
      if (!row[size_t(place)]->m_bMovable) --count;
      // Place 0 holds the tile just drawn, so a match there means the draw itself belongs to the
      // kong.
      if (row[0] != nullptr && row[0]->m_nTileId == candidates[k]) drawnKong = true;
    }
    // After a declared ready hand the hand may not change: only the tile just drawn may make a kong.
    const int chair = OwnChair();
    const bool ting = chair >= 0 && chair < CHAIRS && m_bTingDeclared[size_t(chair)] != 0;
    // For example, with four usable candidates and a declared ready hand, the offer is 1 if the
    // drawn tile is among them and 0 if the quadruple was in the hand before.
    offer = count > 0 && (!ting || drawnKong) ? 1 : 0;
  }
  m_KongOption.bEnabled = offer;
  EnableClaimButton(CLAIM_KIND_KONG, offer);
  // Passing makes sense only with something to pass on; without an offer the pass button is left
  // as it is rather than switched off, as other claims share it.
  if (offer != 0) EnableClaimButton(CLAIM_KIND_PASS, 1);
  return offer;
}

// Tries each pair of candidates together with the claimed tile and keeps those that form a run,
// one per combination of shapes. If the candidates have shapes 3, 4, 4, 6 and the claimed tile 5,
// both 3-4 and 4-6 turn up twice, but each is stored once and count is 2.
int CDuoTableView::CollectChowOptions(int32_t* pairs, int& count) {
  count = 0;
  const int candidates = std::clamp(m_ChowOption.nTileCount, 0, ActionOption::TILE_PLACES);
  const int32_t* list = m_ChowOption.anTiles;
  const uint32_t flags = GetTileSetFlags();
  for (int i = 0; i < candidates; ++i) {
    for (int j = i + 1; j < candidates; ++j) {
      int32_t pair[HAND_PLACES];
      ClearTileList(pair);
      pair[0] = list[i];
      pair[1] = list[j];
      int32_t runs[HAND_PLACES];
      if (FindChowTiles(pair, m_ChowOption.nTile, runs) == 0) continue;
      const int si = rules::GetTileShape(list[i], flags), sj = rules::GetTileShape(list[j], flags);
      bool stored = false;
      for (int k = 0; k < count && !stored; ++k) {
        const int a = rules::GetTileShape(pairs[2 * k], flags), b = rules::GetTileShape(pairs[2 * k + 1], flags);
        // Both orders are compared, so a pair met the other way round is not offered a second
        // time.
        stored = (a == si && b == sj) || (a == sj && b == si);
      }
      if (stored) continue;
      pairs[2 * count] = list[i];
      pairs[2 * count + 1] = list[j];
      // Stops at the third pair, which fills the caller's buffer.
      if (++count == MAX_CHOW_OPTIONS) return count;
    }
  }
  return count;
}

// With one possible chow it is carried out at once; with several, the boxes are shown and the
// claim waits for a click. Nothing is sent unless the clock points to the own seat and the chow
// button is shown and enabled.
void CDuoTableView::OnChowButton() {
  if (IsLookerOn() || m_nClockDirection != CLOCK_OWN_SEAT) return;
  ShowWinHint(0);
  HideOpponentCanWin();
  if (m_pBtnChow == nullptr || m_pBtnChow->IsShown() == 0 || !m_pBtnChow->IsInputEnabled()) return;
  PlayVoice(OWN_SEAT, GetActionVoiceName(VOICE_CHOW));
  for (int kind : {CLAIM_KIND_KONG, CLAIM_KIND_PUNG, CLAIM_KIND_PASS}) EnableClaimButton(kind, 0);
  SendChowRequest();
  EnableChowChoice();
  RelayoutHandRow(OWN_SEAT);
  int32_t options[2 * MAX_CHOW_OPTIONS] = {};
  int count = 0;
  CollectChowOptions(options, count);
  if (count == 1) {
    // With the first argument set, DoChow takes the first two candidates of m_ChowOption, so the
    // two zeros are not read as tiles.
    DoChow(1, 0, 0);
    return;
  }
  if (count == 0) return;
  MakeHandParts();
  // The board comes before the tiles and boxes, since both take their depth from its Z.
  if (m_pTingBoard != nullptr) m_pTingBoard->Show();
  PlaceTingBoard();
  for (int i = 0; i < std::clamp(m_ChowOption.nTileCount, 0, ActionOption::TILE_PLACES); ++i) {
    RaiseShapeAboveBoard(m_ChowOption.anTiles[i]);
  }
  // The options in the order of their first tiles' shapes.
  std::array<const int32_t*, MAX_CHOW_OPTIONS> order{};
  // Only pointers are sorted, each to the start of a pair, so the two tiles of a pair stay
  // together.
  for (int i = 0; i < count; ++i) order[size_t(i)] = &options[2 * i];
  std::stable_sort(order.begin(), order.begin() + count,
                   [](const int32_t* p, const int32_t* q) { return CompareChowOptions(p, q) < 0; });
  // Kept in a member because MarkChowOption finds a box's tiles here by its index, long after the
  // local list is gone.
  m_ChowOptions.fill(-1);
  for (int i = 0; i < count; ++i) {
    m_ChowOptions[size_t(2 * i)] = order[size_t(i)][0];
    m_ChowOptions[size_t(2 * i + 1)] = order[size_t(i)][1];
  }
  ShowChowOptions(m_ChowOptions.data(), count);
  // ShowChowOptions returns before hiding the row if it finds no last discard, so the row is
  // hidden here as well.
  HideClaimRow();
}

// Returns 1 only if the server accepted the chow and the meld was laid out. A pair that forms no
// run, or a row with no free meld place, is refused before anything changes.
int CDuoTableView::DoChow(int useFirstPair, int32_t tileA, int32_t tileB) {
  int32_t pair[HAND_PLACES];
  ClearTileList(pair);
  pair[0] = useFirstPair != 0 ? m_ChowOption.anTiles[0] : tileA;
  pair[1] = useFirstPair != 0 ? m_ChowOption.anTiles[1] : tileB;
  int32_t runs[HAND_PLACES];
  if (FindChowTiles(pair, m_ChowOption.nTile, runs) == 0 || !HasFreeOwnMeldPlace()) return 0;
  // Happens before the request, so the claim buttons are already off whatever the reply is.
  ClearClaimState();
  MeldLayoutRecord payload{};
  // Fills payload with the meld's layout, which LayOutMeld uses below.
  const uint32_t reply = SendChowChoiceRequest(pair[0], pair[1], payload.data());
  if (reply == REPLY_HELD_BACK) {
    // The player chooses the tiles again.
    m_bActionPending = 1;
    SetPendingClaim(CLAIM_CHOW);
    return 0;
  }
  if (reply != REPLY_DONE) return 0;
  m_bActionPending = 0;
  SetPendingClaim(CLAIM_NONE);
  // This turn came from a claim and not from a draw.
  m_bTurnByDraw = 0;
  SetClock(TurnSeconds());
  // The meld is laid out before the row is arranged and searched for kongs, so both see the hand
  // without the two tiles used.
  LayOutMeld(OWN_SEAT, MELD_CHOW_KIND, payload.data(), 0);
  DeselectAll();
  RelayoutHandRow(OWN_SEAT);
  FindConcealedKongTiles();
  PlayChowAnimation();
  return 1;
}

// Each entry refers to the member pointer itself, so the loop stores the new images straight into
// the view. They start hidden and PlayClaimAnimation shows them one at a time.
void CDuoTableView::CreateClaimAnimations() {
  struct Made {
    CEngineImage*& image;
    const char* skin;
    double depth;
  };
  const Made made[] = {{m_pAnimBackdrop, "动画底", ANIM_BACKDROP_DEPTH},
                       {m_pAnimTing, "动画_听", ANIM_DEPTH},
                       {m_pAnimChow, "动画_吃", ANIM_DEPTH},
                       {m_pAnimKong, "动画_杠", ANIM_DEPTH},
                       {m_pAnimPung, "动画_碰", ANIM_DEPTH}};
  for (const Made& m : made) {
    ImagePlacement picture;
    m.image = CreateImage(GetImage(&picture, m.skin, 0));
    if (m.image != nullptr) m.image->SetZ(m.depth);
  }
  for (const Made& m : made) {
    if (m.image != nullptr) m.image->Hide();
  }
}

void CDuoTableView::PlaceClaimAnimations() {
  EngineRect area;
  GetAreaRect(&area);
  // The middle of the area plus a fixed shift: an area of 1000 by 700 at the origin gives 760,
  // 375.
  const int32_t x = area.left + (area.right - area.left) / 2 + ANIM_OFFSET_X;
  const int32_t y = area.top + (area.bottom - area.top) / 2 + ANIM_OFFSET_Y;
  for (CEngineImage* image : {m_pAnimBackdrop, m_pAnimTing, m_pAnimChow, m_pAnimKong, m_pAnimPung}) {
    if (image == nullptr) continue;
    image->SetPosition(x, y);
    image->Invalidate();
  }
}

// The image must be visible before its frames run. The hiding goes into the next task group, so it
// waits for the frames to finish instead of cutting them off.
void CDuoTableView::PlayClaimAnimation(CEngineImage* image) {
  if (image == nullptr) return;
  image->Show();
  image->Invalidate();
  // One pass through the strip, then the image hides again.
  BeginTaskGroup();
  StartFrameAnimation(image, FRAME_ANIM_FRAMES, -1, 0, 0, nullptr);
  NextTaskGroup();
  QueueShowHide(image, false, nullptr);
  EndTaskGroup();
}

// MakeHandParts comes first so that the image pointer is read only after it has run; the pung and
// kong versions do the same.
void CDuoTableView::PlayChowAnimation() {
  MakeHandParts();
  PlayClaimAnimation(m_pAnimChow);
}

void CDuoTableView::PlayPungAnimation() {
  MakeHandParts();
  PlayClaimAnimation(m_pAnimPung);
}

void CDuoTableView::PlayKongAnimation() {
  MakeHandParts();
  PlayClaimAnimation(m_pAnimKong);
}

}  // namespace table
