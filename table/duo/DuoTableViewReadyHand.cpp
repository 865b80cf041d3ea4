/*
 * Takes the own player from the server's list of ready-hand discards to a declared hand that plays
 * itself. Stored options decide which hand tiles stay clickable, a chosen tile is checked against
 * the minimum fans and sent, and from then on the clock's ticks win, replace flowers or discard
 * for the player. Notifications set the same per-chair declared flag that the automatic steps
 * test. The hint board, its strip of winning tiles and the fan warnings are created once, then
 * placed, shown and hidden around the selection. Much of this is guarded against lookers-on, who
 * may watch but not act.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/controls/CImageButton.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "net/GameAppServices.h"
#include "net/RequestRecord.h"
#include "platform/LittleEndian.h"
#include "rules/TileModel.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/data/CDuoRequestClient.h"
#include "table/duo/CDuoTableView.h"
#include "table/data/DeclaredHandRecord.h"
#include "table/sprites/CDuoTileSprite.h"

namespace table {

// The two-player view's ready hand: the options the server lists, the selection over the hint
// board, the declaration with its discard, the automatic play of a declared hand on the clock,
// the notifications of a declaration, and the hint board with its strip of winning tiles.

namespace {

// A ready-hand option record and the declared record share these offsets; an option's word 1 is
// the discard's shape, a declared record's word 0 the declaring chair.
constexpr size_t RECORD_COUNT = 0;
constexpr size_t OPTION_DISCARD = 4;
// Three parallel lists of ten 4-byte words lie back to back: shapes at 8 to 47, unseen counts at
// 48 to 87, fans at 88 to 127. The minimum follows at 128. Index j names the same winning tile in
// all three lists.
constexpr size_t RECORD_SHAPES = 8;
constexpr size_t RECORD_UNSEEN = 48;
constexpr size_t RECORD_FANS = 88;
constexpr size_t RECORD_MIN_FANS = 128;
constexpr int32_t RECORD_MAX_TILES = 10;

// The ready-hand request: the count of tile words at word 25, the tiles from word 26.
constexpr size_t TING_WORD_TABLE = 20;
constexpr size_t TING_WORD_CHAIR = 24;
constexpr size_t TING_WORD_USER = 28;
constexpr size_t TING_MACHINE_ID = 32;
constexpr size_t TING_WORD_ONE = 80;
constexpr size_t TING_WORD_TILE_COUNT = 100;
constexpr size_t TING_WORD_TILES = 104;

constexpr uint32_t FAN_WARNING_MS = 1000;
constexpr uint32_t TING_ANIMATION_DELAY_MS = 800;
constexpr uint32_t FAN_WARNING_FRAME_MS = 120;
// Automatic steps after the declaration: at once, or after ten ticks while a kong or a win is
// offered, so that the player may still take it by hand.
constexpr int32_t TING_AUTO_EVERY_TICK = 1;
constexpr int32_t TING_AUTO_WITH_OFFER = 10;

// The hint board's objects above it and the strip's cells.
constexpr double TING_BOARD_DEPTH = 13000.0;
constexpr int32_t TING_CELL_FONT_SIZE = 15;
constexpr int32_t TING_CELL_FONT_WEIGHT = 400;
constexpr uint32_t TING_CELL_TEXT_COLOUR = 0xC3C5;
constexpr int32_t STRIP_TILE_X = 0;
constexpr int32_t STRIP_TILE_Y = 15;
constexpr int32_t STRIP_TILE_W = 26;
constexpr int32_t STRIP_TILE_H = 38;
constexpr int32_t STAMP_X = 0;
constexpr int32_t STAMP_Y = 5;
constexpr int32_t STAMP_W = 57;
constexpr int32_t STAMP_H = 56;
constexpr int32_t FANS_X = 28;
constexpr int32_t FANS_Y = 15;
constexpr int32_t UNSEEN_X = 28;
constexpr int32_t UNSEEN_Y = 35;
// The strip stands this far above the selected tile's top.
constexpr int32_t STRIP_ABOVE_TILE = 40;
// Without own tiles the board's centre stands this far above the area's bottom.
constexpr int32_t BOARD_ABOVE_BOTTOM = 100;
constexpr int32_t CLOSE_BUTTON_INSET = 2;

int32_t RecordWord(const uint8_t* record, size_t offset) { return int32_t(platform::ReadLe32(record + offset)); }

// A record's number of winning tiles, held to the ten places it has.
int32_t RecordTileCount(const uint8_t* record, size_t offset) {
  // The count comes from the record and bounds loops over the ten-word lists and the strip's
  // cells, so 12 becomes 10 and -1 becomes 0.
  return std::clamp(RecordWord(record, offset), 0, RECORD_MAX_TILES);
}

int32_t RecordList(const uint8_t* record, size_t list, int32_t index) {
  return RecordWord(record, list + 4 * size_t(index));
}

}  // namespace

// --- the options and the selection

int CDuoTableView::StoreActionOptions(int chair, int count, const uint8_t* records) {
  // Options of another chair leave the stored ones untouched; an empty list for the own chair
  // clears them. The result is 1 in each case, so it does not tell a caller whether anything was
  // stored.
  if (chair != OwnChair()) return 1;
  if (count <= 0 || records == nullptr) {
    m_nActionOptionCount = 0;
    return 1;
  }
  // Never more than the view has places for.
  m_nActionOptionCount = std::min(count, int(MAX_ACTION_OPTIONS));
  for (int i = 0; i < m_nActionOptionCount; ++i) {
    // The source may be m_ActionOptions itself, as when RestoreTableState stores the options
    // again, so the copy must allow overlapping memory.
    std::memmove(m_ActionOptions[size_t(i)].data(), records + size_t(i) * ACTION_OPTION_BYTES, ACTION_OPTION_BYTES);
  }
  if (ActionOption* ting = ClaimOption(CLAIM_KIND_TING)) ting->bEnabled = 1;
  EnableClaimButton(CLAIM_KIND_TING, 1);
  return 1;
}

// Tiles are matched by shape and not by id, so two hand tiles of the same shape get the same
// answer.
bool CDuoTableView::IsTingDiscardShape(int32_t shape) const {
  for (int i = 0; i < m_nActionOptionCount; ++i) {
    if (RecordWord(m_ActionOptions[size_t(i)].data(), OPTION_DISCARD) == shape) return true;
  }
  return false;
}

// Starts the choice of the discard that declares the ready hand. It needs the own turn, at least
// one stored option, no pending action and no exchange sorting still under way; a chair that has
// declared cannot enter again.
void CDuoTableView::EnterTingSelection() {
  if (IsTingDeclared(OwnChair()) || m_nActionOptionCount <= 0 || m_bActionPending != 0 || m_bExchangeSorting != 0 ||
      IsLookerOn() || GetClockDirection() != CLOCK_OWN_SEAT) {
    return;
  }
  // The board may not exist yet if the hidden parts have not been made, so they are made here
  // before the board is shown and placed.
  MakeHandParts();
  if (m_pTingBoard != nullptr) m_pTingBoard->Show();
  PlaceTingBoard();
  const double above = m_pTingBoard != nullptr ? m_pTingBoard->GetZ() + 1.0 : TING_BOARD_DEPTH + 1.0;
  for (CMahjongTileSprite* tile : m_apHandTiles[OWN_SEAT]) {
    auto* sprite = dynamic_cast<CDuoTileSprite*>(tile);
    if (sprite == nullptr || !sprite->m_bMovable || !sprite->m_bPlaced || sprite->m_nRowKind != ROW_HAND) continue;
    if (!IsTingDiscardShape(rules::GetTileShape(sprite->m_nTileId, GetTileSetFlags()))) continue;
    // Only tiles whose discard gives a ready hand rise one step above the board: with the board at
    // 13000 they take 13001. The rest of the hand keeps its depth. ClearRaisedTiles later drops
    // the m_bKeepZ mark set here.
    sprite->m_nDepth = int32_t(above);
    sprite->m_bKeepZ = 1;
    sprite->Relayout();
  }
  HideClaimRow();
  DimNonTingTiles();
  RelayoutHandRow(OWN_SEAT);
  SetPendingClaim(CLICK_MODE_TING);
  m_bTingSelecting = 1;
}

void CDuoTableView::DimNonTingTiles() {
  for (CMahjongTileSprite* sprite : m_apHandTiles[OWN_SEAT]) {
    if (sprite == nullptr || !sprite->m_bMovable || !sprite->m_bPlaced) continue;
    // Each movable, placed tile is disabled first and freed again only if it stands in the hand
    // row with a listed shape. Both values are written, so marks left from an earlier selection do
    // not survive.
    sprite->m_bDisabled = 1;
    if (sprite->m_nRowKind == ROW_HAND &&
        IsTingDiscardShape(rules::GetTileShape(sprite->m_nTileId, GetTileSetFlags()))) {
      sprite->m_bDisabled = 0;
    }
  }
}

void CDuoTableView::BindHandClickEvent(CMahjongTileSprite* sprite) {
  if (sprite == nullptr) return;
  const IGameData* store = GetGameDataStore();
  if (store != nullptr && (store->GetGameFlags() & GAME_FLAG_EXCHANGE) != 0) {
    // During the exchange a click picks a tile to swap, so this binding is final and the base
    // class does not get to bind another.
    sprite->BindEvents(EVENT_EXCHANGE_CLICK);
    return;
  }
  if (GetPendingClaim() == CLICK_MODE_TING && GetClockDirection() == CLOCK_OWN_SEAT) {
    sprite->BindEvents(EVENT_TING_TILE);
  }
  CMahjongTableView::BindHandClickEvent(sprite);
}

// One winning tile with enough fans is sufficient. With a minimum of 100, fans of 80 and 120 pass,
// while 80 and 90 do not. A discard with no matching option, or an option with no winning tiles,
// gives false.
bool CDuoTableView::TingDiscardReachesMinimum(int32_t shape) const {
  for (int i = 0; i < m_nActionOptionCount; ++i) {
    const uint8_t* option = m_ActionOptions[size_t(i)].data();
    if (RecordWord(option, OPTION_DISCARD) != shape) continue;
    const int32_t minimum = RecordWord(option, RECORD_MIN_FANS);
    for (int32_t j = 0; j < RecordTileCount(option, RECORD_COUNT); ++j) {
      if (RecordList(option, RECORD_FANS, j) >= minimum) return true;
    }
  }
  return false;
}

// A click declares and discards in one step. The tile must be enabled and movable, its index must
// name a filled hand place, and a drawn tile must be present, since the declaration gives a tile
// away.
void CDuoTableView::OnTingTileClicked(CDuoTileSprite* sprite) {
  if (IsLookerOn() || sprite == nullptr || sprite->m_bDisabled || !sprite->m_bMovable) return;
  const int index = sprite->m_nIndex;
  if (index < 0 || index >= HAND_PLACES || m_apHandTiles[OWN_SEAT][size_t(index)] == nullptr) return;
  if (!HasDrawnTile(OWN_SEAT)) return;
  const int32_t tile = sprite->m_nTileId;
  // Too few fans only shows the warning for a second. The return comes before the claim state is
  // cleared or anything is sent, so the player stays in the selection and can choose another tile.
  if (!TingDiscardReachesMinimum(rules::GetTileShape(tile, GetTileSetFlags()))) {
    ShowTingFanWarning(1);
    const EngineEvent off{GetId(), EVENT_FAN_WARNINGS_OFF, 0, 0};
    StartTimer(FAN_WARNING_MS, &off);
    return;
  }
  ClearClaimState();
  // A result of 0 stops here, before the discard is shown and the chair is marked as declared. The
  // table thus does not show a declaration that was not sent.
  if (SendTingDeclaration(tile) == 0) return;
  const EngineEvent animation{GetId(), EVENT_TING_ANIMATION, 0, 0};
  StartTimer(TING_ANIMATION_DELAY_MS, &animation);
  // Closing the board can show the claim buttons again, the ready-hand button among them. That
  // button is therefore disabled further down, after this call.
  HideTingHints(1);
  ShowOwnDiscard(tile);
  const int32_t own = OwnChair();
  // Set without waiting for the notification, because the hints and the automatic play test this
  // flag. OnTingDeclared sets it again to the same value.
  if (own >= 0 && own < CHAIRS) m_bTingDeclared[size_t(own)] = 1;
  if (m_pTingButton != nullptr) m_pTingButton->Enable(false);
}

// --- the requests and the automatic play of a declared hand

std::vector<uint8_t> CDuoTableView::TingPayload(int32_t tile) const {
  // The declaration and the later discards share this layout. The record ends right after its
  // single tile word, 104 + 4 = 108 bytes, which agrees with the tile count of 1. Without services
  // the words they would supply are not put in.
  net::RequestRecord record(TING_WORD_TILES + 4);
  if (net::IGameApp* services = TableLinks().services) {
    record.PutHead(*services);
    record.PutWord(TING_WORD_TABLE, services->GetTableNo());
    record.PutInt(TING_WORD_CHAIR, services->GetMyChair());
    record.PutWord(TING_WORD_USER, services->GetMyUserId());
    record.PutMachineId(TING_MACHINE_ID, *services);
  }
  record.PutInt(TING_WORD_ONE, 1);
  record.PutInt(TING_WORD_TILE_COUNT, 1);
  record.PutInt(TING_WORD_TILES, tile);
  return {record.data(), record.data() + record.size()};
}

int CDuoTableView::SendTingDeclaration(int32_t tile) {
  if (duoLinks_.requests == nullptr) return 0;
  std::string text;
  return duoLinks_.requests->Request229610(text, TingPayload(tile));
}

int CDuoTableView::SendTingDiscard(int32_t tile) {
  if (duoLinks_.requests == nullptr) return 0;
  std::string text;
  return duoLinks_.requests->RequestTingDiscard(text, TingPayload(tile));
}

// Discards for a hand that is already declared and returns 1 only if the request went out. The
// sound and the move of the tile come after the send, so a result of 0 leaves the tile in the
// hand.
int CDuoTableView::DiscardAfterTing(int index) {
  const auto& row = m_apHandTiles[OWN_SEAT];
  if (index < 0 || index >= HAND_PLACES || row[size_t(index)] == nullptr) return 0;
  if (!HasDrawnTile(OWN_SEAT) || !IsTingDeclared(OwnChair())) return 0;
  const int32_t tile = row[size_t(index)]->m_nTileId;
  ClearClaimState();
  CancelObjectTasks(row[0]->GetId());
  if (SendTingDiscard(tile) == 0) return 0;
  PlayTableSound("SndThrow");
  ShowOwnDiscard(tile);
  return 1;
}

int CDuoTableView::ReplaceFlowerAfterTing(int index) {
  if (index < 0 || index >= HAND_PLACES || m_apHandTiles[OWN_SEAT][size_t(index)] == nullptr) return 0;
  // The family's replacement posts the result when a replacement tile follows.
  const size_t pending = PendingDrawResultCount();
  // ReplaceFlower's own outcome is not used here; success is read from the queue of draw results,
  // which must have grown across the call.
  ReplaceFlower(index);
  return PendingDrawResultCount() > pending ? 1 : 0;
}

// Acts for a declared hand on the own turn, or while passing on a claim is possible. A nonzero
// fromClock counts towards the interval first; zero acts at once.
void CDuoTableView::TingAutoStep(int fromClock) {
  if (IsLookerOn()) return;
  if (GetClockDirection() != CLOCK_OWN_SEAT && !IsClaimButtonEnabled(CLAIM_KIND_PASS)) return;
  if (fromClock != 0) {
    ++m_nTingAutoTicks;
    // With an interval of 1 the first tick acts. With 10, ticks one to nine return here and the
    // tenth goes on, then the count starts again from 0.
    if (m_nTingAutoTicks < m_nTingAutoInterval) return;
  }
  m_nTingAutoTicks = 0;
  if (!IsTingDeclared(OwnChair())) return;
  // A win goes before any discard and ends the step, so an offered win is not thrown away with the
  // drawn tile.
  if (m_WinOption.bEnabled) {
    SetPendingClaim(CLAIM_NONE);
    RequestWin();
    return;
  }
  if (HasDrawnTile(OWN_SEAT)) PlayDeclaredDrawnTile();
}

void CDuoTableView::PlayDeclaredDrawnTile() {
  // Flowers are replaced before anything is discarded, one flower a step. Only a hand without
  // flowers gives up the tile at place 0.
  if (CountFlowersInHand() > 0) {
    ReplaceFlowerAfterTing(FindFlowerInHand());
  } else {
    DiscardAfterTing(0);
  }
}

// Takes the tick over from the base class only while the clock is above 0 and the own declared
// hand holds a drawn tile. It must then count the clock down itself, as the base handler does not
// run.
void CDuoTableView::OnClockTick() {
  const bool declaredTurn = GetClockDirection() == CLOCK_OWN_SEAT && HasDrawnTile(OWN_SEAT) &&
                            IsTingDeclared(OwnChair()) && !IsLookerOn();
  if (GetClock() <= 0 || !declaredTurn) {
    CMahjongTableView::OnClockTick();
    return;
  }
  m_nClockExpiredTicks = 0;
  CountDownClock();
  // Worked out afresh on each tick and before TingAutoStep compares against it, so an offer that
  // appears or ends changes the wait from the next tick on.
  m_nTingAutoInterval = m_KongOption.bEnabled || m_WinOption.bEnabled ? TING_AUTO_WITH_OFFER : TING_AUTO_EVERY_TICK;
  TingAutoStep(1);
}

// Takes back the m_bKeepZ mark that EnterTingSelection put on the raised tiles. It runs over the
// whole hand, because the raised tiles are not remembered anywhere.
void CDuoTableView::ClearRaisedTiles() {
  const int places = std::min(GetHandTileCount(), HAND_PLACES);
  for (int place = 0; place < places; ++place) {
    auto* sprite = dynamic_cast<CDuoTileSprite*>(m_apHandTiles[OWN_SEAT][size_t(place)]);
    if (sprite == nullptr) continue;
    sprite->m_bKeepZ = 0;
    sprite->Relayout();
  }
}

// --- the notifications of a declaration

void CDuoTableView::OnTingVoice(int32_t chair) {
  // The chair indexes m_bTingDeclared, so the bound is the smaller of the table's chair count and
  // the array's size. A refused chair changes nothing.
  if (chair < 0 || chair >= std::min(m_nChairCount, int32_t(CHAIRS))) {
    RefuseRecord("table: ready-hand voice of chair %d skipped: not a chair of the table", int(chair));
    return;
  }
  m_bTingDeclared[size_t(chair)] = 1;
  if (auto* board = dynamic_cast<CDuoPlayerBoard*>(BoardOfChair(chair))) board->ShowTingMark(1);
  if (chair != OwnChair()) PlayEffectSound(IsFemale(chair) ? "female_ting" : "male_ting");
}

void CDuoTableView::OnTingDeclared(net::Bytes record) {
  // The length is tested before the first word is read, and it covers the whole option that is
  // copied below for the own chair.
  if (record.size() < ACTION_OPTION_BYTES) {
    RefuseRecord("table: declared ready-hand record of %zu bytes refused", record.size());
    return;
  }
  const int32_t chair = RecordWord(record.data(), DECLARED_CHAIR);
  if (chair < 0 || chair >= CHAIRS) {
    RefuseRecord("table: declared ready hand of chair %d skipped: not a chair of the table", int(chair));
    return;
  }
  m_bTingDeclared[size_t(chair)] = 1;
  if (chair == OwnChair()) {
    std::copy_n(record.begin(), ACTION_OPTION_BYTES, m_PendingActionOption.begin());
    if (ActionOption* ting = ClaimOption(CLAIM_KIND_TING)) ting->bEnabled = 0;
    EnableClaimButton(CLAIM_KIND_TING, 0);
    LayoutWinningTilePanel();
    ShowWinningTiles(1, -1);
  }
  // Only the declaring chair's board takes the mark: the other chair has declared nothing.
  if (auto* board = dynamic_cast<CDuoPlayerBoard*>(BoardOfChair(chair))) board->ShowTingMark(1);
}

// --- the restore after a table record

void CDuoTableView::RestoreTableState() {
  // Rebuilds the buttons and offers from the stored data. The claim state is cleared first and the
  // offers are put back after it; in the other order they would be wiped again. A looker-on gets
  // no button set and no offers.
  PlaceClaimButtons();
  ClearClaimState();
  ShowClaimButtonSet(IsLookerOn() ? 0 : 1);
  // Passes the view's own options back in. The records stay as they are, but the ready-hand option
  // and its button are enabled again after the clearing above.
  StoreActionOptions(OwnChair(), m_nActionOptionCount,
                     m_nActionOptionCount > 0 ? m_ActionOptions[0].data() : nullptr);
  CDuoGameData* store = GetGameData();
  if (IsLookerOn() || store == nullptr) return;
  const int seat = ChairToSeat(store->GetCurrentChair());
  const uint32_t flags = uint32_t(store->GetInfoWord3C());
  const bool winOffered = (flags & OFFER_FLAG_WIN) != 0;
  const int32_t fans = store->GetExchangeWinFans();
  const bool reachesMinimum = fans >= store->GetMinWinFans();
  if (seat == OWN_SEAT) {
    EnableOnlyFlowers();
    FindConcealedKongTiles();
    OfferSelfDrawnWin(flags);
    if (!winOffered) return;
    // An offered win below the room's minimum shows the warning in place of the hint. With a
    // minimum of 100, 88 fans warn for a second, while 100 or more show the hint with fans and
    // silver.
    if (!reachesMinimum) {
      ShowWinFanWarning(1);
      const EngineEvent off{GetId(), EVENT_FAN_WARNINGS_OFF, 0, 0};
      StartTimer(FAN_WARNING_MS, &off);
      return;
    }
    ShowWinHint(1);
    SetWinHintValues(fans, store->GetExchangeWinSilver());
  } else if (seat == OppositeSeat(OWN_SEAT) && winOffered && reachesMinimum) {
    ShowOpponentCanWin(store->GetExchangeWinSilver());
  }
}

// --- the hint board

void CDuoTableView::CreateTingBoard() {
  // Without the board picture none of the other parts are made, so the functions that use them
  // test for null. Depths build on the board's 13000: the pointer stands at 13001, the caps, cells
  // and close button at 13002.
  ImagePlacement picture;
  m_pTingBoard = CreateImage(GetImage(&picture, "听提示底", 0));
  if (m_pTingBoard == nullptr) return;
  m_pTingBoard->SetZ(TING_BOARD_DEPTH);
  const auto above = double(int32_t(m_pTingBoard->GetZ() + 2.0));
  m_pTingCapLeft = CreateImage(GetImage(&picture, "听底图_01Left", 0));
  m_pTingCapRight = CreateImage(GetImage(&picture, "听底图_01Right", 0));
  for (CEngineImage* cap : {m_pTingCapLeft, m_pTingCapRight}) {
    if (cap != nullptr) cap->SetZ(above);
  }
  m_pBtnTingClose = CreateViewButton("btn_听关闭", EVENT_TING_HINTS_CLOSE, true, 0);
  if (m_pBtnTingClose != nullptr) {
    m_pBtnTingClose->SetZ(above);
    PlaceTingClose();
    m_pTingBoard->AddChild(m_pBtnTingClose, CHILD_LINK_FOLLOW_ALL);
  }
  m_pTingPointer = CreateImage(GetImage(&picture, "听底图_03", 0));
  if (m_pTingPointer != nullptr) m_pTingPointer->SetZ(above - 1.0);
  // The cells take the size of their background, drawn on each with its
  // tile when the cell is shown.
  GetImage(&picture, "听底图_02", 0);
  for (CEngineSprite*& cell : m_apTingCells) {
    cell = CreateSprite(picture.width, picture.height, SLOGAN_COLOUR_KEY);
    if (cell == nullptr) continue;
    cell->SetZ(above);
    cell->SetFont(TING_CELL_FONT_SIZE, TING_CELL_FONT_WEIGHT, "宋体");
    cell->SetTextColour(TING_CELL_TEXT_COLOUR, 1.0);
    cell->Hide();
  }
  for (CEngineImage* image : {m_pTingBoard, m_pTingCapLeft, m_pTingCapRight, m_pTingPointer}) {
    if (image != nullptr) image->Hide();
  }
}

// Layers are drawn from back to front: background, tile, the stamp for too few fans, then the
// texts. The stamp reaches over the place of the texts, so they are drawn last to stay readable.
void CDuoTableView::DrawTingCell(CEngineSprite* cell, const uint8_t* option, int32_t index) {
  ImagePlacement picture;
  cell->Clear();
  GetImage(&picture, "听底图_02", 0);
  cell->DrawImage(&picture, 0, 0, int32_t(cell->GetWidth()), int32_t(cell->GetHeight()), 0.0, 1.0);
  GetImage(&picture, "800_middle3", ShapeToStripFrame(RecordList(option, RECORD_SHAPES, index)));
  cell->DrawImage(&picture, STRIP_TILE_X, STRIP_TILE_Y, STRIP_TILE_W, STRIP_TILE_H, 0.0, 1.0);
  const int32_t fans = RecordList(option, RECORD_FANS, index);
  if (fans < RecordWord(option, RECORD_MIN_FANS)) {
    GetImage(&picture, "禁止听牌", 0);
    cell->DrawImage(&picture, STAMP_X, STAMP_Y, STAMP_W, STAMP_H, 0.0, 1.0);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%d番", int(fans));
  cell->DrawText(FANS_X, FANS_Y, text);
  std::snprintf(text, sizeof text, "%d张", int(RecordList(option, RECORD_UNSEEN, index)));
  cell->DrawText(UNSEEN_X, UNSEEN_Y, text);
  cell->Invalidate();
}

// Shows the winning tiles for one possible discard above that tile. It works only during the
// selection and before the declaration, and a tile that no option lists leaves the strip as it is.
void CDuoTableView::ShowTingHints(int32_t tile) {
  if (IsTingDeclared(OwnChair()) || m_bTingSelecting == 0) return;
  MakeHandParts();
  int32_t x = 0;
  int32_t y = 0;
  for (int place = 0; place < GetHandRowSize() && place < HAND_PLACES; ++place) {
    const CMahjongTileSprite* sprite = m_apHandTiles[OWN_SEAT][size_t(place)];
    if (sprite == nullptr || sprite->m_nTileId != tile) continue;
    x = int32_t(sprite->GetX());
    y = int32_t(sprite->GetTop() - STRIP_ABOVE_TILE);
  }
  const int32_t shape = rules::GetTileShape(tile, GetTileSetFlags());
  int32_t n = 0;
  for (int i = 0; i < m_nActionOptionCount; ++i) {
    const uint8_t* option = m_ActionOptions[size_t(i)].data();
    if (RecordWord(option, OPTION_DISCARD) != shape) continue;
    n = RecordTileCount(option, RECORD_COUNT);
    for (int32_t j = 0; j < n; ++j) {
      if (m_apTingCells[size_t(j)] != nullptr) DrawTingCell(m_apTingCells[size_t(j)], option, j);
    }
  }
  if (n == 0 || m_pTingCapLeft == nullptr || m_pTingCapRight == nullptr || m_apTingCells[0] == nullptr) return;
  // Each part is shown and redrawn: Show alone leaves the screen as it was, and the strip never showed.
  if (m_pTingPointer != nullptr) {
    m_pTingPointer->SetPosition(x, y);
    ShowOrHide(m_pTingPointer, true);
  }
  const double cellWidth = m_apTingCells[0]->GetWidth();
  const auto total = int32_t(cellWidth * n + m_pTingCapLeft->GetWidth() + m_pTingCapRight->GetWidth());
  m_pTingCapLeft->SetPosition(x - total / 2, y);
  ShowOrHide(m_pTingCapLeft, true);
  const auto w = int32_t(cellWidth);
  const double left = m_pTingCapLeft->GetRight();
  for (int32_t j = 0; j < n; ++j) {
    CEngineSprite* cell = m_apTingCells[size_t(j)];
    if (cell == nullptr) continue;
    // Positions are centres, so each cell is set half a width back from its right edge. With cells
    // 60 wide the centres lie 30, 90 and 150 to the right of the left cap's edge.
    cell->SetPosition(int32_t(left + w * (j + 1) - w / 2), y);
    ShowOrHide(cell, true);
  }
  const CEngineSprite* last = m_apTingCells[size_t(n - 1)];
  const double lastRight = last != nullptr ? last->GetRight() : left;
  m_pTingCapRight->SetPosition(int32_t(lastRight + m_pTingCapRight->GetWidth() / 2), y);
  ShowOrHide(m_pTingCapRight, true);
}

// With close 0 only the strip goes and the selection continues. Any other value also closes the
// board, ends the selection and drops the chow and kong options. During the doubling and exchange
// phases it does nothing.
void CDuoTableView::HideTingHints(int close) {
  const IGameData* store = GetGameDataStore();
  if (store != nullptr && (store->GetGameFlags() & (GAME_FLAG_DOUBLING | GAME_FLAG_EXCHANGE)) != 0) return;
  for (CEngineSprite* cell : m_apTingCells) ShowOrHide(cell, false);
  for (CEngineImage* image : {m_pTingCapRight, m_pTingCapLeft, m_pTingPointer}) ShowOrHide(image, false);
  if (close == 0) return;
  // Only the board's choices (the ready hand, the chow and the kong options) hid the claim row: a
  // close without the board up, as every time-out makes, must not put the row over the table.
  const bool boardWasUp = m_pTingBoard != nullptr && m_pTingBoard->IsShown() != 0;
  ShowOrHide(m_pTingBoard, false);
  ClearRaisedTiles();
  HideChowOptions();
  HideKongOptions();
  m_bTingSelecting = 0;
  if (!boardWasUp) return;
  // Brings back the row that was hidden for the board. Each button is shown whether or not its
  // claim is enabled.
  for (CImageButton* button : {m_pBtnPass, m_pBtnKong, m_pBtnWin, m_pBtnPung, m_pBtnChow, m_pTingButton}) {
    if (button == nullptr) continue;
    button->Show();
    button->Invalidate();
  }
}

// Ends the selection like a close, but leaves the claim row as it is. The board and the flag are
// reset here directly, so this happens even in the phases where HideTingHints returns early.
void CDuoTableView::EndTingSelection() {
  HideTingHints(0);
  ShowOrHide(m_pTingBoard, false);
  ClearRaisedTiles();
  HideChowOptions();
  HideKongOptions();
  m_bTingSelecting = 0;
}

void CDuoTableView::PlaceTingBoard() {
  if (m_pTingBoard == nullptr) return;
  EngineRect area;
  GetAreaRect(&area);
  const int32_t width = area.right - area.left;
  const int32_t height = area.bottom - area.top;
  const double boardWidth = m_pTingBoard->GetWidth();
  auto x = int32_t(area.left + width / 2);
  if (x + boardWidth / 2 > width) x = int32_t(width - boardWidth / 2);
  int32_t y = area.top + height - BOARD_ABOVE_BOTTOM;
  const int places = std::min(GetHandTileCount(), HAND_PLACES);
  for (int place = 0; place < places; ++place) {
    const CMahjongTileSprite* sprite = m_apHandTiles[OWN_SEAT][size_t(place)];
    if (sprite == nullptr) continue;
    // The first tile found sets the height, and the board's lower edge meets that tile's lower
    // edge. A tile ending at 700 and a board 120 high put the centre at 640.
    y = int32_t(sprite->GetBottom() - m_pTingBoard->GetHeight() / 2);
    break;
  }
  m_pTingBoard->SetPosition(x, y);
  m_pTingBoard->Invalidate();
  PlaceTingClose();
}

void CDuoTableView::PlaceTingClose() {
  if (m_pBtnTingClose == nullptr) return;
  const double half = m_pBtnTingClose->GetHeight() / 2;
  const double x = m_pTingBoard->GetRight() - m_pBtnTingClose->GetWidth() / 2 - CLOSE_BUTTON_INSET;
  double y = m_pTingBoard->GetTop() + half + CLOSE_BUTTON_INSET;
  // The board lies behind the hand; where its corner is among the hand's tiles, the box stands on
  // the hand's top, where it covers no tile.
  const std::optional<int32_t> handTop = OwnHandTop(x - m_pBtnTingClose->GetWidth() / 2, x + m_pBtnTingClose->GetWidth() / 2);
  // A button 20 high on a board whose top is 560 would be centred at 572 and end at 582. If the
  // hand's top there is 575, the centre moves up to 565 and the button ends at 575.
  if (handTop.has_value() && y + half > *handTop) y = *handTop - half;
  m_pBtnTingClose->SetPosition(x, y);
  m_pBtnTingClose->Invalidate();
}

int CDuoTableView::ShapeToStripFrame(int shape) {
  // The strip holds the first suit from picture 0, the second from 9 and the honours from 27.
  if (shape >= 1 && shape <= 9) return shape - 1;
  // Shape numbers skip 10 and 20 to 30, the pictures do not skip in the same way, so each range
  // has its own offset: 11 gives 9, 19 gives 17, 31 gives 27 and 37 gives 33. Any other shape
  // falls back to picture 0.
  if (shape >= 11 && shape <= 19) return shape - 2;
  if (shape >= 31 && shape <= 37) return shape - 4;
  return 0;
}

// --- the fan warnings

void CDuoTableView::ShowFanWarning(const char* picture, int show) {
  // The three warnings below share this one object, so a new one replaces the text of the last,
  // and hiding any of them hides whichever is up.
  if (m_pFanWarning == nullptr) return;
  ImagePlacement image;
  m_pFanWarning->SetImage(GetImage(&image, picture, 0), true);
  if (show != 0) {
    m_pFanWarning->Show();
    StartFrameAnimation(m_pFanWarning, FRAME_ANIM_LOOP, -1, 0, FAN_WARNING_FRAME_MS, nullptr);
  } else {
    ShowOrHide(m_pFanWarning, false);
    // The frames loop without an end of their own, so the object's tasks are cancelled when it is
    // hidden.
    CancelObjectTasks(m_pFanWarning->GetId());
  }
}

void CDuoTableView::ShowTingFanWarning(int show) { ShowFanWarning("不足100番不可听牌", show); }
void CDuoTableView::ShowWinFanWarning(int show) { ShowFanWarning("不足100番不可胡牌", show); }
void CDuoTableView::ShowRoomFanRule(int show) { ShowFanWarning("本房间超过100番方可胡牌", show); }
void CDuoTableView::PlayTingAnimation() {
  // The claim pictures are among the parts made late, so they are created here if this animation
  // is the first to need them.
  MakeHandParts();
  PlayClaimAnimation(m_pAnimTing);
}

}  // namespace table
