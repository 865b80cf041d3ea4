#include <algorithm>

#include "engine/core/EngineLog.h"
#include "engine/core/InputState.h"
#include "engine/scene/CEngineCursor.h"
#include "net/GameAppServices.h"
#include "net/GameRequestClient.h"
#include "platform/LittleEndian.h"
#include "rules/TileModel.h"
#include "shell/frame/GameFrame.h"
#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/ObjectVisibility.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CGameResultPanel.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/duo/CDuoTableView.h"
#include "table/data/DeclaredHandRecord.h"
#include "table/sprites/CDuoTileSprite.h"

namespace table {

// The two-player view's tile traffic of a turn: the own discard, draw and flower replacement, the
// server's discard notification with the claims it offers the own player, the own-hand tile
// events and the clearing of the table between rounds.

namespace {

// The discard record (from the notification's word 5 on): word 1 the chair, words 6 and 7 the
// option bits of chairs 0 and 1, word 21 the tile.
constexpr size_t DISCARD_WORD_CHAIR = 1;
constexpr size_t DISCARD_WORD_OPTIONS = 6;
constexpr size_t DISCARD_WORD_TILE = 21;
constexpr size_t DISCARD_NOTICE_BYTES = 4 * (DISCARD_WORD_TILE + 1);
constexpr uint32_t OFFER_PUNG = 0x1;
constexpr uint32_t OFFER_KONG = 0x2;
constexpr uint32_t OFFER_CHOW = 0x4;
constexpr uint32_t OFFER_WIN = 0x8;
constexpr uint32_t OFFER_PASS = 0x20;
constexpr uint32_t RSP_DISCARD_REFUSED = 229450;
// With the table's quick-draw word, an offer of nothing draws this soon.
constexpr uint32_t QUICK_DRAW_MS = 500;
constexpr int32_t CLOCK_TO_RUN_OUT = 1;
// The claim kinds of the claim buttons, in the order they are applied.
constexpr int CLAIM_KIND_WIN = 4;
constexpr int CLAIM_KIND_PASS = 5;
constexpr int CLAIM_KIND_TING = 6;
constexpr int VOICE_FLOWER_OWN = 12;
constexpr uint32_t FLOWER_DRAW_DELAY_MS = 200;
// The drawn tile slides in from this far up left.
constexpr int32_t DRAWN_TILE_OFFSET = 10;
constexpr double DRAWN_TILE_SPEED = 4.0;
constexpr double DRAWN_TILE_ACCELERATION = 1.0;

int32_t Word(net::Bytes data, size_t word) { return int32_t(platform::ReadLe32(data.data() + 4 * word)); }

}  // namespace

// --- the own discard

void CDuoTableView::ThrowTile(int seat, CMahjongTileSprite* sprite) {
  // A tile still shown at the discard point goes to the river first: none is lost.
  MoveLastDiscardToRiver(seat);
  sprite->m_bPlaced = 1;
  sprite->m_bFaceUp = 1;
  sprite->m_bSelected = 0;
  sprite->m_bHovered = 0;
  sprite->m_nSeat = seat;
  sprite->m_nRowKind = ROW_THROWN;
  sprite->m_nDepth = int32_t(CMahjongTileSprite::THROWN_DEPTH);
  m_apLastDiscard[size_t(seat)] = sprite;
  sprite->Relayout();
}

int CDuoTableView::DiscardTile(int place) {
  auto& row = m_apHandTiles[OWN_SEAT];
  if (IsLookerOn() || place < 0 || place >= HAND_PLACES || row[size_t(place)] == nullptr) return 0;
  if (!HasDrawnTile(OWN_SEAT)) return 0;
  const int32_t tile = row[size_t(place)]->m_nTileId;
  CancelObjectTasks(row[0]->GetId());
  ClearClaimState();
  const uint32_t code = SendDiscardRequest(tile);
  if (code == net::RSP_NOT_PROCESSED || code == RSP_DISCARD_REFUSED) return 0;
  PlayTableSound("SndThrow");
  ShowOwnDiscard(tile);
  return 1;
}

void CDuoTableView::ShowOwnDiscard(int32_t tile) {
  m_bTurnByDraw = 0;
  SetPendingClaim(CLAIM_NONE);
  SetClock(ClaimSeconds());
  TurnClockHand(CLOCK_OWN_SEAT, OppositeSeat(OWN_SEAT) * 2);
  PlayVoiceByNumber(OWN_SEAT, tile);
  if (CMahjongTileSprite* thrown = TakeTileFromRow(OWN_SEAT, tile)) ThrowTile(OWN_SEAT, thrown);
  InsertDrawnTile(OWN_SEAT);
  DeselectAll();
  RelayoutHandRow(OWN_SEAT);
}

// --- a discard the server reports

void CDuoTableView::OnTileDiscarded(net::Bytes data) {
  if (data.size() < DISCARD_NOTICE_BYTES) {
    RefuseRecord("table: discard record of %zu bytes refused", data.size());
    return;
  }
  const int32_t chair = Word(data, DISCARD_WORD_CHAIR);
  const int seat = SeatOfChair(chair, "discard");
  if (seat < 0) return;
  // The own discard was shown when it was made, unless the server discarded for the player.
  if (IsPlayer() && chair == OwnChair() && !HasDrawnTile(OWN_SEAT)) return;
  const int32_t tile = Word(data, DISCARD_WORD_TILE);
  const bool known = IsRowFaceUp(seat) != 0;
  if (known ? FindHandTile(seat, tile) < 0 : m_apHandTiles[size_t(seat)][0] == nullptr) {
    RefuseRecord("table: discard of tile %d that seat %d does not hold ignored", int(tile), seat);
    return;
  }
  PlayTableSound("SndThrow");
  PlayVoiceByNumber(seat, tile);
  CMahjongTileSprite* thrown = nullptr;
  if (known) {
    thrown = TakeTileFromRow(seat, tile);
  } else {
    std::swap(thrown, m_apHandTiles[size_t(seat)][0]);
    thrown->m_nTileId = tile;
  }
  ThrowTile(seat, thrown);
  if (known) {
    InsertDrawnTile(seat);
    RelayoutHandRow(seat);
  }
  SetPendingClaim(CLAIM_NONE);
  SetClock(ClaimSeconds());
  m_bTurnByDraw = 0;
  m_bDiscardShown = 1;
  TurnClockHand(seat * 2, PrevSeat(seat) * 2);
  if (!IsPlayer() || seat == OWN_SEAT) return;
  OfferClaims(chair, seat, tile, OwnOfferBits(data));
}

uint32_t CDuoTableView::OwnOfferBits(net::Bytes data) const {
  const int32_t own = OwnChair();
  return own >= 0 && own < CHAIRS ? uint32_t(Word(data, DISCARD_WORD_OPTIONS + size_t(own))) : 0;
}

int CDuoTableView::DeclaredWinOn(int32_t tile) const {
  const uint8_t* declared = m_PendingActionOption.data();
  const int32_t count = std::clamp(int32_t(platform::ReadLe32(declared + DECLARED_COUNT)), 0, DECLARED_MAX_TILES);
  const int32_t minimum = int32_t(platform::ReadLe32(declared + DECLARED_MINIMUM));
  const int32_t shape = rules::GetTileShape(tile, GetTileSetFlags());
  int found = DECLARED_NOT_LISTED;
  for (int32_t i = 0; i < count; ++i) {
    if (int32_t(platform::ReadLe32(declared + DECLARED_SHAPES + 4 * size_t(i))) != shape) continue;
    if (int32_t(platform::ReadLe32(declared + DECLARED_FANS + 4 * size_t(i))) >= minimum) return DECLARED_REACHES;
    found = DECLARED_BELOW_MINIMUM;
  }
  return found;
}

void CDuoTableView::OfferClaims(int32_t chair, int seat, int32_t tile, uint32_t bits) {
  const int declared = (bits & OFFER_WIN) != 0 ? DeclaredWinOn(tile) : DECLARED_NOT_LISTED;
  if (GetGameData() != nullptr && GetGameData()->GetInfoWord6C() != 0) {
    if (bits == 0) {
      // Nothing to claim: the own draw follows at once.
      m_bDiscardShown = 0;
      if (GetClockDirection() == CLOCK_OWN_SEAT) {
        m_nClockExpiredTicks = 0;
        const EngineEvent draw{GetId(), EVENT_DISCARDED, 0, 0};
        StartTimer(QUICK_DRAW_MS, &draw);
      }
      return;
    }
    if (declared == DECLARED_BELOW_MINIMUM) {
      // The win is below the room's minimum: no claim at all, the clock runs out.
      m_bDiscardShown = 0;
      if (GetClockDirection() == CLOCK_OWN_SEAT) SetClock(CLOCK_TO_RUN_OUT);
      return;
    }
  }
  m_PungOption = m_KongOption = m_ChowOption = m_WinOption = m_PassOption = ActionOption{};
  m_aOtherOptions.fill(ActionOption{});
  for (ActionOption* option : {&m_PungOption, &m_KongOption, &m_ChowOption, &m_WinOption, &m_PassOption}) {
    option->nChair = chair;
    option->nTile = tile;
    option->bWinOnDiscard = (bits & OFFER_WIN) != 0 ? 1 : 0;
    std::fill(std::begin(option->anTiles), std::end(option->anTiles), -1);
  }
  int32_t hand[HAND_PLACES];
  GetConcealedTileIds(OWN_SEAT, hand);
  // The finders answer whether the claim exists; the options keep how many tiles they listed (a
  // chow's list holds every pair that makes a run, which its choice reads).
  FindPungTiles(hand, tile, m_PungOption.anTiles);
  m_PungOption.nTileCount = CountTiles(m_PungOption.anTiles);
  FindKongTiles(hand, tile, m_KongOption.anTiles);
  m_KongOption.nTileCount = CountTiles(m_KongOption.anTiles);
  if (PrevSeat(seat) == OWN_SEAT) {
    FindChowTiles(hand, tile, m_ChowOption.anTiles);
    m_ChowOption.nTileCount = CountTiles(m_ChowOption.anTiles);
    m_ChowOption.bWinOnDiscard = 0;
  }
  m_PungOption.bEnabled = (bits & OFFER_PUNG) != 0;
  m_KongOption.bEnabled = (bits & OFFER_KONG) != 0;
  m_ChowOption.bEnabled = (bits & OFFER_CHOW) != 0;
  m_WinOption.bEnabled = declared == DECLARED_REACHES;
  m_PassOption.bEnabled = (bits & OFFER_PASS) != 0;
  const ActionOption* options[] = {&m_PungOption, &m_KongOption, &m_ChowOption, &m_WinOption, &m_PassOption};
  for (int kind = CLAIM_PUNG; kind <= CLAIM_KIND_PASS; ++kind) EnableClaimButton(kind, options[kind - 1]->bEnabled);
  EnableClaimButton(CLAIM_KIND_TING, 0);
}

// --- the own draw and flower replacement

int CDuoTableView::FlashFrameWindow() {
  shell::CGameFrame* frame = shell::CGameFrame::Current();
  if (frame == nullptr || IsLookerOn()) return 0;
  frame->FlashWindow();
  return 1;
}

void CDuoTableView::DrawTile() {
  ShowWinHint(0);
  HideOpponentCanWin();
  ClearClaimState();
  uint32_t reply[DRAW_RESULT_WORDS] = {};
  if (IsLookerOn() || !SendDrawRequest(reply)) return;
  FlashFrameWindow();
  m_bActionPending = 0;
  PlayTableSound("SndCatch");
  const int other = OppositeSeat(OWN_SEAT);
  MoveLastDiscardToRiver(other);
  RelayoutRiver(other);
  CMahjongTileSprite* drawn = TakeWallTileToHand(OWN_SEAT, int(int32_t(reply[2])), int32_t(reply[1]));
  RebindHandClicks();
  if (drawn != nullptr) {
    // The tile slides in from up left; its arrival is the view's drawn-tile event.
    const auto x = int32_t(drawn->GetX());
    const auto y = int32_t(drawn->GetY());
    drawn->SetPosition(x - DRAWN_TILE_OFFSET, y - DRAWN_TILE_OFFSET);
    if (IsJoker(drawn->m_nTileId)) drawn->ShowJokerImage();
    const EngineEvent arrived{GetId(), EVENT_TILE_DRAWN, 0, 0};
    StartMoveTo(drawn, x, y, DRAWN_TILE_SPEED, DRAWN_TILE_ACCELERATION, 0.0, &arrived);
  }
  if (EnableOnlyFlowers() == 0) {
    FindConcealedKongTiles();
    OfferSelfDrawnWin(reply[3]);
  }
}

void CDuoTableView::ReplaceFlower(int place) {
  auto& row = m_apHandTiles[OWN_SEAT];
  if (IsLookerOn() || place < 0 || place >= HAND_PLACES || row[size_t(place)] == nullptr) return;
  const int32_t tile = row[size_t(place)]->m_nTileId;
  PlayVoice(OWN_SEAT, GetActionVoiceName(VOICE_FLOWER_OWN));
  ClearClaimState();
  uint32_t reply[DRAW_RESULT_WORDS] = {};
  if (!SendFlowerRequest(tile, reply)) return;
  SetPendingClaim(CLAIM_NONE);
  m_bTurnByDraw = 0;
  SetClock(TurnSeconds());
  TurnClockHand(GetClockDirection(), CLOCK_OWN_SEAT);
  PlayTableSound("SndCatch");
  if (CMahjongTileSprite* flower = TakeTileFromRow(OWN_SEAT, tile)) {
    if (GetGameData() != nullptr) GetGameData()->AddFlower(OwnChair(), tile);
    if (auto* board = dynamic_cast<CDuoPlayerBoard*>(m_apPlayerBoards[OWN_SEAT])) {
      const EngineEvent shown{GetId(), EVENT_FLOWER_SHOWN, uintptr_t(OwnChair()), uintptr_t(tile)};
      board->PlayFlowerMark(tile - FIRST_FLOWER_TILE, &shown);
    }
    flower->Reset();
    flower->Relayout();
  }
  DeselectAll();
  InsertDrawnTile(OWN_SEAT);
  RelayoutHandRow(OWN_SEAT);
  if (int32_t(reply[1]) == -1) {
    // No replacement follows: the turn passes.
    SetClock(ClaimSeconds());
    TurnClockHand(CLOCK_OWN_SEAT, OppositeSeat(OWN_SEAT) * 2);
    return;
  }
  PostDrawResult(EVENT_FLOWER_DRAW_RESULT, FLOWER_DRAW_DELAY_MS, reply);
}

void CMahjongTableView::PlayHandTile(CMahjongTileSprite* sprite) {
  if (IsLookerOn()) return;
  // A click of the player's own ends auto-play, then counts as the player's move.
  if (m_bAutoPlay) ToggleAutoPlay();
  // A tile left out of the choice (only the flowers may go while the hand holds one) stays.
  if (sprite == nullptr || sprite->m_bDisabled || !sprite->m_bMovable) return;
  const int place = FindHandTile(OWN_SEAT, sprite->m_nTileId);
  if (place < 0) return;
  if (IsFlower(sprite->m_nTileId)) {
    ReplaceFlower(place);
  } else {
    DiscardTile(place);
  }
}

// --- between rounds

void CDuoTableView::ResetForNewRound() {
  // No claim of the last hand waits for its tiles, and a sort effect still running ends.
  m_nPendingClaim = CLAIM_NONE;
  StopSortParticles();
  m_bSortingHand = 0;
  // The next hand builds its own wall.
  FreeAllTileSprites();
  DropPendingDrawResults();
  for (int chair = 0; chair < m_nChairCount; ++chair) {
    const int seat = ChairToSeat(chair);
    auto* board = seat >= 0 && seat < SEATS ? dynamic_cast<CDuoPlayerBoard*>(m_apPlayerBoards[size_t(seat)]) : nullptr;
    if (board == nullptr) continue;
    board->ResetRound();
    board->ShowTingMark(0);
    board->ShowDoubleMark(0, 0);
  }
  ShowOrHide(m_pWinEffect, false);
  ShowGameInfo(0);
  ShowClaimButtonSet(0);
  ShowTasksBar(0);
  HideWinningTilePanel();
  ShowOrHide(m_pBtnWinTilesShow, false);
  ShowWindLabels(0);
  EndTingSelection();
  if (m_pResultPanel != nullptr) m_pResultPanel->Reset();
  if (shell::CGameFrame* frame = shell::CGameFrame::Current()) frame->HideMatchWaiting();
}

// --- own-hand tile events

int CDuoTableView::OnHandTileEvent(EngineEvent* ev) {
  auto* sprite = reinterpret_cast<CMahjongTileSprite*>(ev->param1);
  if (sprite == nullptr || sprite->m_nSeat != OWN_SEAT || sprite->m_nRowKind != ROW_HAND || sprite->m_nMeldType != 0) {
    return 0;
  }
  const bool declared = IsTingDeclared(OwnChair());
  switch (ev->eventId) {
    case EVENT_HAND_ENTER_LOOKER:
      sprite->SetAlpha(LOOKED_AT_ALPHA);
      UseCursor(CURSOR_ID_HAND);
      PlayTableSound("SndDe");
      return 1;
    case EVENT_HAND_LEAVE_LOOKER:
      sprite->SetAlpha(1.0);
      UseCursor(CURSOR_ID_NORMAL);
      return 1;
    case EVENT_HAND_ENTER:
      return LiftHandTile(sprite);
    case EVENT_HAND_LEAVE: {
      // The engine also reports a leave when the tile itself moved away under a still pointer.
      const auto* input = reinterpret_cast<const InputState*>(ev->param2);
      if (input == nullptr || (input->dx == 0 && input->dy == 0)) return 0;
      sprite->m_bHovered = 0;
      sprite->Relayout();
      UseCursor(CURSOR_ID_NORMAL);
      PlayTableSound("SndDe");
      HideTingHints(0);
      return 1;
    }
    case EVENT_HAND_RBUTTON_DOWN:
      BeginHandTileDrag(sprite);
      return 1;
    case EVENT_HAND_RBUTTON_DRAG:
      if (const auto* input = reinterpret_cast<const InputState*>(ev->param2)) DragHandTile(sprite, input->x, input->y);
      return 1;
    case EVENT_HAND_RBUTTON_UP:
      EndHandTileDrag(sprite);
      return 1;
    case EVENT_HAND_CHOW_CHOICE:
      if (!declared) CMahjongTableView::OnHandTileEvent(ev);
      return 1;
    case EVENT_HAND_PLAY:
      if (!declared) PlayHandTile(sprite);
      return 1;
    default:
      // The pung and kong choices and the idle clicks are the family's.
      CMahjongTableView::OnHandTileEvent(ev);
      return 1;
  }
}

int CDuoTableView::LiftHandTile(CMahjongTileSprite* sprite) {
  if (sprite->m_bHovered) return 0;
  const auto& row = m_apHandTiles[OWN_SEAT];
  for (int place = 0; place < GetHandTileCount(); ++place) {
    CMahjongTileSprite* other = row[size_t(place)];
    if (other == nullptr || other == sprite || !other->m_bHovered) continue;
    other->m_bHovered = 0;
    other->Relayout();
  }
  sprite->m_bHovered = 1;
  sprite->Relayout();
  UseCursor(CURSOR_ID_HAND);
  PlayTableSound("SndDe");
  ShowTingHints(sprite->m_nTileId);
  return 1;
}

void CDuoTableView::UseCursor(uint32_t cursor) {
  if (m_pCursor != nullptr) m_pCursor->UseCursor(cursor);
}

}  // namespace table
