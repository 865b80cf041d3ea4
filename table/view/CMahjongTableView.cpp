/*
 * Builds the table view's controls and pictures, converts between chairs and screen seats, checks
 * that the tile sprites stand in consistent places, and sends the player's moves as byte payloads.
 * Chairs are numbered round the table, while seats are relative to the own chair, so a chair goes
 * through ChairToSeat before it indexes a per-seat array. The move requests start from a record
 * with a common head, write integers at fixed offsets and hand the bytes to the request client;
 * without a client they send nothing and return a failure value.
 */
#include "table/view/CMahjongTableView.h"

#include <algorithm>
#include <array>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CToolTip.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "net/GameAppServices.h"
#include "net/MahjongNotifySink.h"
#include "net/MahjongRequestClient.h"
#include "net/RequestRecord.h"
#include "platform/LittleEndian.h"
#include "rules/TileModel.h"
#include "shell/app/GameApp.h"
#include "table/sprites/CFramedSprite.h"
#include "table/sprites/CMahjongDigits.h"
#include "table/boards/CMahjongPlayerBoard.h"
#include "table/data/IGameData.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/sprites/SortParticleEmitter.h"

namespace table {

namespace {

shell::GameViewLinks ViewLinks(const TableViewLinks& links) {
  return {links.app, links.services, links.requests, links.store, links.replayHost};
}

// The claim kinds at +36 of a kong payload.
constexpr int32_t KONG_FROM_OPTION = 1;
constexpr int32_t KONG_WITH_TILES = 2;
constexpr int32_t KONG_ON_DISCARD = 0;
// The win kinds at +24 of a win payload.
constexpr int32_t WIN_ON_CLAIM = 1;
constexpr int32_t WIN_ON_DRAW = 2;
constexpr int32_t WIN_WITH_KIND = 4;

constexpr size_t DISCARD_TILE_COUNT = 100;
constexpr size_t DISCARD_TILES = 104;
constexpr int DISCARD_TILE_PLACES = 64;

// Writes one little-endian integer, and drops it when its four bytes would not fit, so a long tile
// list cannot run past the end of a payload.
void Put(std::vector<uint8_t>& payload, size_t offset, int32_t value) {
  if (offset + 4 <= payload.size()) platform::WriteLe32(payload.data() + offset, uint32_t(value));
}

}  // namespace

CMahjongTableView::CMahjongTableView(const TableViewLinks& links) : CGameView(ViewLinks(links)), links_(links) {}

CMahjongTableView::~CMahjongTableView() = default;

// Without services the own chair reads as 0, so the seat conversions still give a result.
int CMahjongTableView::OwnChair() const { return links_.services ? links_.services->GetMyChair() : 0; }

// --- engine object

void CMahjongTableView::HandleEvent(uint32_t eventId, uintptr_t param1, uintptr_t param2) {
  // Wraps the loose arguments in an event that carries this view's own id and passes it to the
  // overload that takes an event pointer.
  EngineEvent ev{GetId(), eventId, param1, param2};
  HandleEvent(&ev);
}

// --- creation

CImageButton* CMahjongTableView::CreateButton(const char* skinName, const EngineEvent& click, const char* toolTip,
                                              bool handCursor, uint32_t buttonFlags, uint32_t childFlags) {
  auto* button = new CImageButton;
  AddObject(button);
  ImagePlacement placement;
  GetImage(&placement, skinName, 0);
  button->Create(&placement, &click, buttonFlags, childFlags);
  button->SetSound(1, "SndTouchButton");
  button->SetSound(2, "SndHitButton");
  button->SetZ(BUTTON_DEPTH);
  button->SetHandCursor(handCursor);
  if (toolTip != nullptr) {
    auto* tip = new CToolTip;
    AddObject(tip);
    tip->AttachTo(button, toolTip, TOOLTIP_WIDTH);
  }
  return button;
}

void CMahjongTableView::CreateActionButtons() {
  // The reference to the member pointer lets the loop below store each new button straight into
  // its field; a new action button needs only a row in the table.
  struct Made {
    CImageButton*& button;
    const char* skin;
    uint32_t eventId;
  };
  const Made buttons[] = {
      {m_pBtnStart, "btn_StartGame", EVENT_START}, {m_pBtnAskCardView, "btn_AskCardView", EVENT_ASK_CARD_VIEW},
      {m_pBtnPass, "btn_Guo_big", EVENT_PASS},     {m_pBtnWin, "btn_Hu_big", EVENT_WIN},
      {m_pBtnKong, "btn_Gang_big", EVENT_KONG},    {m_pBtnPung, "btn_Peng_big", EVENT_PUNG},
      {m_pBtnChow, "btn_Chi_big", EVENT_CHOW},
  };
  for (const Made& made : buttons) {
    made.button = CreateButton(made.skin, EngineEvent{GetId(), made.eventId, 0, 0}, nullptr, true, 0, 0);
  }
}

void CMahjongTableView::CreateDice() {
  for (CEngineImage*& die : m_apDice) {
    ImagePlacement placement;
    die = CreateImage(GetImage(&placement, "dice1_00", 0));
    die->SetZ(DICE_DEPTH);
    die->Invalidate();
  }
}

void CMahjongTableView::CreateClock() {
  ImagePlacement placement;
  m_pClockHand = CreateImage(GetImage(&placement, "clock_hand_big", 0));
  m_pClockDigits = new CMahjongDigits;
  AddObject(m_pClockDigits);
  m_pClockDigits->CreateDigits("digit_Clock_big", 2);
  m_pClockDigits->SetZeroPad(true);
  m_pClockDigits->SetZ(CLOCK_DIGITS_DEPTH);
  m_pClockDigits->Invalidate();
}

// Draws the picture into the sprite at once, unlike CreateFramedSpriteDrawnWhenShown, which only
// sizes the canvas and gives the sprite the skin name.
CEngineSprite* CMahjongTableView::CreateFramedSprite(const char* skinName) {
  ImagePlacement image;
  GetImage(&image, skinName, 0);
  CEngineSprite* sprite = CreateSprite(image.width, image.height, SLOGAN_COLOUR_KEY);
  sprite->DrawImage(&image, 0, 0, image.width, image.height, 0.0, 1.0);
  return sprite;
}

CEngineSprite* CMahjongTableView::CreateFramedSpriteDrawnWhenShown(const char* skinName) {
  ImagePlacement image;
  GetImage(&image, skinName, 0);
  auto* sprite = new CFramedSprite(*this, skinName);
  // Pictures only: the sprite draws no text.
  sprite->CreateCanvas(image.width, image.height, SLOGAN_COLOUR_KEY, nullptr);
  AddObject(sprite);
  return sprite;
}

void CMahjongTableView::CreatePanels() {
  m_pSlogan = CreateFramedSpriteDrawnWhenShown("bit_slogan");
  m_pSlogan->SetZ(BUTTON_DEPTH);
  ImagePlacement sort;
  m_pSortHandImage = CreateImage(GetImage(&sort, "bit_SortHand", 0));
  m_pSortHandImage->SetZ(m_pSortHandImage->GetZ() + SORT_EFFECT_RAISE);
  m_pSortHandImage->Invalidate();
}

// The sprite is found but not reserved: until the caller changes its m_nRowKind, the next call
// returns the same one. A null result means the pool has no free sprite left.
CMahjongTileSprite* CMahjongTableView::FindFreeTileSprite() const {
  for (CMahjongTileSprite* sprite : m_apTileSprites) {
    if (sprite != nullptr && sprite->m_nRowKind == ROW_FREE) return sprite;
  }
  return nullptr;
}

// Works in two passes: the first counts how often each pool sprite stands in the wall, the discard
// points, the hand rows and the rivers, the second compares those counts with the row kinds. It
// stops at the first fault and describes it in `fault`, which stays untouched when all is well.
bool CMahjongTableView::CheckTileSprites(std::string& fault) const {
  // Places counted by pool slot, the slot found from the sprite's own index
  // (a search of the pool only for a sprite the view did not make): a fuzzed
  // table asks after every step.
  std::array<int, POOL_SIZE> places{};
  const auto slotOf = [this](const CMahjongTileSprite* sprite) -> int {
    // The index is only a hint: it counts when the pool slot it names really holds this sprite, so
    // a stale or foreign value costs a search but gives no wrong slot.
    const int hint = sprite->m_nPoolIndex;
    if (hint >= 0 && hint < POOL_SIZE && m_apTileSprites[size_t(hint)] == sprite) return hint;
    const auto found = std::find(m_apTileSprites.begin(), m_apTileSprites.end(), sprite);
    return found != m_apTileSprites.end() ? int(found - m_apTileSprites.begin()) : -1;
  };
  const auto count = [&](const CMahjongTileSprite* sprite, const char* where, int seat, int place) {
    if (sprite == nullptr) return true;
    const int slot = slotOf(sprite);
    // A slot of -1 ends the test before it can index the array. The count must be exactly 1 after
    // the increment, so a sprite met in a second place, even in another row, is the fault.
    if (slot >= 0 && ++places[size_t(slot)] == 1) return true;
    fault = std::string(where) + " " + std::to_string(seat) + "/" + std::to_string(place) +
            (slot < 0 ? " holds a sprite of no pool" : " holds a sprite placed before");
    return false;
  };
  for (int place = 0; place < POOL_SIZE; ++place) {
    if (!count(m_apWallTiles[place], "wall", 0, place)) return false;
  }
  for (int seat = 0; seat < SEATS; ++seat) {
    if (!count(m_apLastDiscard[seat], "discard point", seat, 0)) return false;
    for (int place = 0; place < HAND_PLACES; ++place) {
      if (!count(m_apHandTiles[seat][place], "hand row", seat, place)) return false;
    }
    for (int place = 0; place < RIVER_PLACES; ++place) {
      if (!count(m_apDiscardRiver[seat][place], "river", seat, place)) return false;
    }
  }
  for (int index = 0; index < POOL_SIZE; ++index) {
    const CMahjongTileSprite* sprite = m_apTileSprites[index];
    if (sprite == nullptr) continue;
    // The slot cannot be -1 here, since the sprite was just read from the pool.
    const int placed = places[size_t(slotOf(sprite))];
    // Being free and standing nowhere must go together: a free sprite with a place and a sprite of
    // another row kind without one are both faults.
    if ((placed == 0) != (sprite->m_nRowKind == ROW_FREE)) {
      fault = "pool sprite " + std::to_string(index) + " of row kind " + std::to_string(sprite->m_nRowKind) +
              (placed == 0 ? " stands in no place" : " is free but placed");
      return false;
    }
  }
  return true;
}

// --- seats and chairs

void CMahjongTableView::GetSideSeats(int seat, int& first, int& second) const {
  // Each row holds the two seats to the sides of the seat that indexes it. With three chairs no
  // row names seat 1, which stays empty: seat 3 has 0 and 2 beside it, and seat 0 has 2 and 3.
  static constexpr int kThree[4][2] = {{2, 3}, {0, 2}, {0, 3}, {0, 2}};
  static constexpr int kFour[4][2] = {{1, 3}, {0, 2}, {1, 3}, {0, 2}};
  if (m_nChairCount != 3 && m_nChairCount != 4) {
    // Other chair counts give -1 for both, whereas a seat out of range at a table of three or four
    // leaves the caller's values as they were.
    first = second = -1;
  } else if (seat >= 0 && seat < SEATS) {
    first = (m_nChairCount == 3 ? kThree : kFour)[seat][0];
    second = (m_nChairCount == 3 ? kThree : kFour)[seat][1];
  }
}

// Gives the two indices of 0 to 2 that are not `index`, so 1 yields 0 and 2. An index out of range
// leaves both results unchanged, so the caller has to set them beforehand.
void CMahjongTableView::GetOtherTwo(int index, int& first, int& second) const {
  static constexpr int kOthers[3][2] = {{2, 1}, {0, 2}, {0, 1}};
  if (index < 0 || index > 2) return;
  first = kOthers[index][0];
  second = kOthers[index][1];
  // With three chairs a pair (1, b) is given as (b, 1).
  if (m_nChairCount == 3 && first == 1) std::swap(first, second);
}

// The own player sits at seat 3 and the others follow in turn order from seat 0. With four chairs
// and own chair 2, seats 0, 1 and 2 are chairs 3, 0 and 1.
int CMahjongTableView::SeatToChair(int seat) const {
  const int own = OwnChair();
  switch (seat) {
    case 3: return own;
    case 0: return NextChair(own);
    case 1: return OppositeChair(own);
    case 2: return PrevChair(own);
    default: return -1;
  }
}

// Adding 3 is stepping back by one without a negative remainder: seat 0 gives 3. With three chairs
// seat 1 is skipped, so seat 2 steps back to 0, just as NextSeat steps from 0 to 2.
int CMahjongTableView::PrevSeat(int seat) const { return m_nChairCount == 3 && seat == 2 ? 0 : (seat + 3) % 4; }

int CMahjongTableView::NextSeat(int seat) const { return m_nChairCount == 3 && seat == 0 ? 2 : (seat + 1) % 4; }

int CMahjongTableView::OppositeSeat(int seat) const { return (seat + 2) % 4; }

int CMahjongTableView::ChairToSeat(int chair) const {
  const int own = OwnChair();
  // The order of the tests matters because OppositeChair counts modulo 4 whatever the table size.
  // With three chairs and own chair 0, chair 2 is both the previous and the opposite one, and
  // testing the previous first puts it at seat 2 instead of the empty seat 1. With two chairs the
  // other player is both next and previous, and lands at seat 0.
  if (chair == own) return 3;
  if (chair == NextChair(own)) return 0;
  if (chair == PrevChair(own)) return 2;
  if (chair == OppositeChair(own)) return 1;
  return -1;
}

int CMahjongTableView::PrevChair(int chair) const {
  // The chair count is added before the subtraction to keep the remainder from going negative:
  // chair 0 of 4 gives 3. A count of 0 gives -1 instead of a division by zero.
  return m_nChairCount > 0 ? (chair + m_nChairCount - 1) % m_nChairCount : -1;
}

int CMahjongTableView::NextChair(int chair) const { return m_nChairCount > 0 ? (chair + 1) % m_nChairCount : -1; }

int CMahjongTableView::OppositeChair(int chair) const { return (chair + 2) % 4; }

// --- table state

void CMahjongTableView::RebuildWall() {
  BuildWall();
  ShowWall(1);
  ResetTurnState();
}
void CMahjongTableView::RelayoutHandRow(int seat) {
  if (seat < 0 || seat >= SEATS) return;
  // The row size is capped at HAND_PLACES because it comes from a method, while the array has a
  // fixed length.
  for (int place = 0; place < std::min(GetHandRowSize(), HAND_PLACES); ++place) {
    if (CMahjongTileSprite* sprite = m_apHandTiles[size_t(seat)][size_t(place)]) sprite->Relayout();
  }
  // The own tiles' clicks depend on where they now stand.
  if (seat == SEAT_OWN) RebindHandClicks();
}

// Clears the round's state: the boards of the chairs in play, the clock task and the hand, discard
// point and river places. The wall places are not touched here. Until the caller has reset the
// sprites, CheckTileSprites would find some that are neither free nor placed.
void CMahjongTableView::ClearTableTiles() {
  for (int chair = 0; chair < m_nChairCount; ++chair) {
    const int seat = ChairToSeat(chair);
    if (seat >= 0 && seat < SEATS && m_apPlayerBoards[size_t(seat)] != nullptr) {
      m_apPlayerBoards[size_t(seat)]->ResetRound();
    }
  }
  CancelTask(m_hClockTask);
  // The handle is zeroed with the cancel so that a later call does not cancel by a stale one.
  m_hClockTask = 0;
  // Only the places empty; the caller resets the pool's sprites.
  for (auto& row : m_apHandTiles) row.fill(nullptr);
  m_apLastDiscard.fill(nullptr);
  for (auto& river : m_apDiscardRiver) river.fill(nullptr);
}

// --- request builders

std::vector<uint8_t> CMahjongTableView::NewPayload(size_t size) const {
  // The head is written only when there are services to take it from; the fields that the builders
  // add themselves start at offset 16 or later.
  net::RequestRecord record(size);
  if (links_.services != nullptr) record.PutHead(*links_.services);
  return {record.data(), record.data() + record.size()};
}

// Lays out a claim: the option's chair at 16, its tile at 20, then the listed values four bytes
// apart from 24. A fourth value therefore lands at 36, which is how the kong requests pass their
// claim kind at the end of the tile list.
std::vector<uint8_t> CMahjongTableView::ClaimPayload(const ActionOption& option,
                                                     std::initializer_list<int32_t> tiles) const {
  std::vector<uint8_t> payload = NewPayload(CLAIM_BYTES);
  Put(payload, 16, option.nChair);
  Put(payload, 20, option.nTile);
  size_t offset = 24;
  for (int32_t tile : tiles) {
    Put(payload, offset, tile);
    offset += 4;
  }
  return payload;
}

// The code starts as RSP_NOT_PROCESSED, so that is also what the caller gets if the client leaves
// it unset.
uint32_t CMahjongTableView::SendDiscardRequest(int32_t tile) {
  if (links_.requests == nullptr || links_.services == nullptr) return net::RSP_NOT_PROCESSED;
  net::RequestRecord record(DISCARD_RECORD_BYTES);
  record.PutHead(*links_.services);
  record.PutWord(20, links_.services->GetTableNo());
  record.PutInt(24, links_.services->GetMyChair());
  record.PutWord(28, links_.services->GetMyUserId());
  record.PutMachineId(32, *links_.services);
  record.PutInt(80, 1);
  record.PutInt(DISCARD_TILE_COUNT, 1);
  // Every place is first marked empty with -1, then the discarded tile overwrites place 0, to
  // match the count of 1 written before. The two steps must keep this order, or the loop would
  // wipe out the tile. The places run from offset 104 to 359.
  for (int place = 0; place < DISCARD_TILE_PLACES; ++place) record.PutInt(DISCARD_TILES + 4 * size_t(place), -1);
  record.PutInt(DISCARD_TILES, tile);
  std::string text;
  uint32_t code = net::RSP_NOT_PROCESSED;
  links_.requests->RequestDiscardTile(text, {record.data(), record.data() + record.size()}, &code);
  return code;
}

bool CMahjongTableView::SendDrawRequest(uint32_t result[8]) {
  if (links_.requests == nullptr || links_.services == nullptr) return false;
  std::vector<uint8_t> payload = NewPayload(DRAW_BYTES);
  Put(payload, 20, int32_t(links_.services->GetTableNo()));
  Put(payload, 24, links_.services->GetMyChair());
  Put(payload, 28, int32_t(links_.services->GetMyUserId()));
  std::string text;
  // Only a return of exactly 1 counts as success; SendKongRequest, SendKongWithTilesRequest and
  // SendFlowerRequest treat theirs the same way.
  return links_.requests->RequestDrawTile(text, payload, result) == 1;
}

int CMahjongTableView::SendPassRequest() {
  if (links_.requests == nullptr) return 0;
  std::vector<uint8_t> payload = NewPayload(PASS_BYTES);
  Put(payload, 16, m_PassOption.nChair);
  Put(payload, 20, m_PassOption.nTile);
  std::string text;
  return links_.requests->RequestPass(text, payload);
}

int CMahjongTableView::SendPungRequest() {
  if (links_.requests == nullptr) return 0;
  std::string text;
  // A pung needs only two tiles from the hand, so the third tile place, at offset 32, is filled
  // with -1.
  return links_.requests->RequestPung(
      text, ClaimPayload(m_PungOption, {m_PungOption.anTiles[0], m_PungOption.anTiles[1], -1}));
}

bool CMahjongTableView::SendKongRequest(uint32_t result[12]) {
  if (links_.requests == nullptr) return false;
  const auto& tiles = m_KongOption.anTiles;
  std::string text;
  return links_.requests->RequestKong(
             text, ClaimPayload(m_KongOption, {tiles[0], tiles[1], tiles[2], KONG_FROM_OPTION}), result) == 1;
}

// Differs from SendKongRequest in that the caller names the three tiles; the chair and the claimed
// tile still come from m_KongOption, which has to be set before the call.
bool CMahjongTableView::SendKongWithTilesRequest(int32_t tile1, int32_t tile2, int32_t tile3, uint32_t result[12]) {
  if (links_.requests == nullptr) return false;
  std::string text;
  return links_.requests->RequestKong(text, ClaimPayload(m_KongOption, {tile1, tile2, tile3, KONG_WITH_TILES}),
                                      result) == 1;
}

int CMahjongTableView::SendChowRequest() {
  if (links_.requests == nullptr) return 0;
  std::string text;
  return links_.requests->RequestChow(
      text, ClaimPayload(m_ChowOption, {m_ChowOption.anTiles[0], m_ChowOption.anTiles[1], -1}));
}

uint32_t CMahjongTableView::SendPungFollowupRequest(uint8_t copy[64]) {
  if (links_.requests == nullptr) return net::RSP_NOT_PROCESSED;
  const std::vector<uint8_t> payload =
      ClaimPayload(m_PungOption, {m_PungOption.anTiles[0], m_PungOption.anTiles[1], -1});
  // The caller's copy holds the very bytes that are sent. It takes the whole payload, so
  // CLAIM_BYTES must not exceed the 64 bytes of the buffer. Without a client the method has
  // already returned and the copy is untouched.
  std::copy(payload.begin(), payload.end(), copy);
  std::string text;
  uint32_t code = net::RSP_NOT_PROCESSED;
  links_.requests->RequestPungFollowup(text, &code, payload);
  return code;
}

// Shared end of the kong variants: they differ in request id and payload only. The copy is filled
// before the client is checked, so the caller has the bytes even when nothing could be sent, and
// the payload must fit its 64 bytes.
uint32_t CMahjongTableView::SendActionVariant(uint32_t requestId, const std::vector<uint8_t>& payload,
                                              uint8_t copy[64], uint32_t result[8]) {
  std::copy(payload.begin(), payload.end(), copy);
  if (links_.requests == nullptr) return net::RSP_NOT_PROCESSED;
  std::string text;
  uint32_t code = net::RSP_NOT_PROCESSED;
  links_.requests->SendActionRequest(text, requestId, payload, result, &code);
  return code;
}

uint32_t CMahjongTableView::SendDiscardKongRequest(uint8_t copy[64], uint32_t result[8]) {
  const auto& tiles = m_KongOption.anTiles;
  return SendActionVariant(net::REQ_KONG_VARIANT_229045,
                           ClaimPayload(m_KongOption, {tiles[0], tiles[1], tiles[2], KONG_ON_DISCARD}), copy, result);
}

uint32_t CMahjongTableView::SendOwnKongRequest(int32_t tile, uint8_t copy[64], uint32_t result[8]) {
  // The other tiles of the same face in the own hand row (a face has four copies).
  std::vector<int32_t> same;
  const int rowSize = std::min(GetHandRowSize(), HAND_PLACES);
  // Stops after three matches, which together with `tile` make up the four copies. Empty places,
  // sprites not placed and `tile` itself are passed over.
  for (int place = 0; place < rowSize && same.size() < 3; ++place) {
    const CMahjongTileSprite* sprite = m_apHandTiles[3][size_t(place)];
    if (sprite == nullptr || !sprite->m_bPlaced || sprite->m_nTileId == tile) continue;
    // Copies of one face have different ids, so colour and face are compared instead of the ids.
    if (rules::GetTileIdColour(sprite->m_nTileId, 0) == rules::GetTileIdColour(tile, 0) &&
        rules::GetTileIdFace(sprite->m_nTileId) == rules::GetTileIdFace(tile)) {
      same.push_back(sprite->m_nTileId);
    }
  }
  // Built by hand because ClaimPayload takes chair and tile from an option, while here the chair
  // is the own one and the tile is the caller's. The matches go to 24, 28 and 32; with fewer than
  // three, the remaining places are not written.
  std::vector<uint8_t> payload = NewPayload(CLAIM_BYTES);
  Put(payload, 16, OwnChair());
  Put(payload, 20, tile);
  for (size_t i = 0; i < same.size(); ++i) Put(payload, 24 + 4 * i, same[i]);
  return SendActionVariant(net::REQ_KONG_VARIANT_229047, payload, copy, result);
}

uint32_t CMahjongTableView::SendKongOnOptionRequest(int32_t tile1, int32_t tile2, int32_t tile3, uint8_t copy[64],
                                                    uint32_t result[8]) {
  // Works on a copy so that m_KongOption keeps the chair it came with for later requests. Only
  // three values follow, so no claim kind is written at 36.
  ActionOption own = m_KongOption;
  own.nChair = OwnChair();
  return SendActionVariant(net::REQ_KONG_VARIANT_229049, ClaimPayload(own, {tile1, tile2, tile3}), copy, result);
}

// Sends the two hand tiles the caller chose in place of those in m_ChowOption, whose chair and
// tile are still used. As in SendActionVariant, the copy is filled even when there is no client.
uint32_t CMahjongTableView::SendChowChoiceRequest(int32_t tile1, int32_t tile2, uint8_t copy[64]) {
  const std::vector<uint8_t> payload = ClaimPayload(m_ChowOption, {tile1, tile2, -1});
  std::copy(payload.begin(), payload.end(), copy);
  if (links_.requests == nullptr) return net::RSP_NOT_PROCESSED;
  std::string text;
  uint32_t code = net::RSP_NOT_PROCESSED;
  links_.requests->Request229030(text, payload, &code);
  return code;
}

bool CMahjongTableView::SendFlowerRequest(int32_t tile, uint32_t result[8]) {
  if (links_.requests == nullptr) return false;
  std::vector<uint8_t> payload = NewPayload(FLOWER_BYTES);
  // The tile stands at 16 here, where the claim and win payloads have a chair.
  Put(payload, 16, tile);
  std::string text;
  return links_.requests->RequestFlowerReplace(text, payload, result) == 1;
}

// Win on the own draw: the chair is the own one and the kind is fixed, while SendClaimWinRequest
// names the chair from the option.
uint32_t CMahjongTableView::SendWinRequest() {
  if (links_.requests == nullptr) return net::RSP_NOT_PROCESSED;
  std::vector<uint8_t> payload = NewPayload(WIN_BYTES);
  Put(payload, 16, OwnChair());
  Put(payload, 20, m_WinOption.nTile);
  Put(payload, 24, WIN_ON_DRAW);
  std::string text;
  return links_.requests->RequestWin(text, payload);
}

uint32_t CMahjongTableView::SendClaimWinRequest() {
  if (links_.requests == nullptr) return net::RSP_NOT_PROCESSED;
  std::vector<uint8_t> payload = NewPayload(WIN_BYTES);
  Put(payload, 16, m_WinOption.nChair);
  Put(payload, 20, m_WinOption.nTile);
  // A nonzero nExtra changes the kind to 4 and travels with it at 28; otherwise the kind is 1 and
  // nothing is written at 28.
  if (m_WinOption.nExtra != 0) {
    Put(payload, 24, WIN_WITH_KIND);
    Put(payload, 28, m_WinOption.nExtra);
  } else {
    Put(payload, 24, WIN_ON_CLAIM);
  }
  std::string text;
  return links_.requests->RequestWin(text, payload);
}

// Without a reply wanted, the client's own result is returned at once. With one, the call waits,
// passes the reply to the notification sink and only then returns the code.
uint32_t CMahjongTableView::SendTableMessage(uint32_t innerId, int32_t length, const void* data, bool withReply) {
  if (links_.requests == nullptr) return net::RSP_NOT_PROCESSED;
  if (!withReply) return links_.requests->SendTableMessage(innerId, length, data, false);
  uint32_t code = net::RSP_NOT_PROCESSED;
  const std::vector<uint8_t> reply = links_.requests->SendTableMessageWait(innerId, &code, length, data);
  // The reply reads as if the server had sent it.
  net::CGameNotifySink* sink = links_.services != nullptr ? links_.services->GetNotifySink() : nullptr;
  // A request that was not processed has no reply to pass on. The sink gets a pointer into a local
  // buffer, so a handler must copy whatever it wants to keep after this call.
  if (sink != nullptr && code != net::RSP_NOT_PROCESSED) {
    sink->Dispatch(net::NTF_TABLE_MESSAGE, reply.data(), uint32_t(reply.size()));
  }
  return code;
}

// --- notifications

// The start checks run a start action the view holds back; this client never holds one back, so
// there is nothing to run.
void CMahjongTableView::RunPendingAction() {}

}  // namespace table
