/*
 * Turns the server's table notifications into moves of tiles, clock, boards, voices and chat. A
 * handler checks the record's length and the chair's seat, then typically lets the layout methods
 * move the tiles, relays the row out and sets the clock and its hand. A kong announcement may
 * offer the own player a win; draws, melds and kongs withdraw a pending claim choice. Table
 * messages arrive in an envelope that is unpacked and checked again. Services, boards and game
 * data may be absent, and the helpers then fall back to zero, empty text or no action.
 */
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineBlock.h"
#include "net/GameAppServices.h"
#include "shell/frame/GameFrame.h"
#include "shell/frame/SkinDialogs.h"
#include "platform/LittleEndian.h"
#include "table/sprites/CMahjongDigits.h"
#include "table/boards/CMahjongPlayerBoard.h"
#include "table/view/CMahjongTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "table/data/IGameData.h"

namespace table {

// The family view's handlers of the server's table notifications: ready players, draws, melds,
// kongs, flowers, shown hands, table messages and players who drop. A record too short for the
// words its handler reads, or one naming a chair without a seat, is refused with a line in the
// run log before any sprite moves.

namespace {

constexpr uint32_t NTF_KONG_ON_DISCARD = 229195;
constexpr uint32_t NTF_KONG_CONCEALED = 229197;
constexpr uint32_t NTF_KONG_ADDED = 229199;
// Of the announced kinds this one starts the claim clock; KONG_KIND_OWN selects a different voice.
constexpr int32_t KONG_KIND_CLAIM_CLOCK = 2;
constexpr int32_t KONG_KIND_OWN = 1;
constexpr uint32_t KONG_OPTION_MAY_WIN = 0x8;

// Indexes of the action voices.
constexpr int VOICE_PUNG = 1;
constexpr int VOICE_CONCEALED_KONG = 3;
constexpr int VOICE_OWN_KONG = 5;
constexpr int VOICE_KONG = 7;
constexpr int VOICE_CHOW = 9;
constexpr int VOICE_FLOWER = 13;

// Table messages: a player is back, auto-play on and off, the own client is back after a drop.
constexpr uint32_t TABLE_MESSAGE_FIRST = 19840324;
constexpr uint32_t TABLE_MESSAGE_PLAYER_BACK = 19840324;
constexpr uint32_t TABLE_MESSAGE_IM_BACK = 19840325;
constexpr uint32_t TABLE_MESSAGE_AUTO_PLAY_ON = 19840329;
constexpr uint32_t TABLE_MESSAGE_AUTO_PLAY_OFF = 19840330;
// The range takes in ids that have no handler here; OnTableGameMessage drops those quietly.
constexpr uint32_t TABLE_MESSAGE_LAST = 19840332;
// Size of the envelope before the payload; the inner id is at +8 and the payload length at +16.
constexpr size_t TABLE_MESSAGE_DATA = 20;

constexpr int CLAIM_WIN = 4;
constexpr int CLAIM_PASS = 5;
constexpr int32_t NO_REPLACEMENT = -1;
// 8421504 is 0x808080, a middle grey.
constexpr int32_t STARTED_COLOUR = 8421504;
constexpr int32_t SEE_CARDS_ANSWER_COLOUR = 2906200;
constexpr int32_t OFFLINE_COLOUR = 0;
// The engine core integer that holds the colour of a player-back line.
constexpr uint32_t CORE_PLAYER_BACK_COLOUR = 50014;

// The 320-byte player record: the name at +20 (32 bytes), the character at +76.
constexpr size_t PLAYER_RECORD_BYTES = 320;
constexpr size_t PLAYER_NAME = 20;
constexpr size_t PLAYER_NAME_BYTES = 32;
constexpr size_t PLAYER_CHARACTER = 76;
constexpr double SEE_CARDS_BOX_DEPTH = 100000.0;

// Reads a signed little-endian word without a bounds check, so the caller must have checked the
// length first. Four 0xFF bytes give -1, which is how NO_REPLACEMENT arrives.
int32_t Word(net::Bytes data, size_t offset) { return int32_t(platform::ReadLe32(data.data() + offset)); }

// The record as the meld and kong layouts read it: its first 64 bytes, zeros after its end.
MeldLayoutRecord LayoutRecord(net::Bytes data) {
  // A 48-byte kong record fills the first 48 bytes and leaves the last 16 zero; a longer record is
  // cut at 64.
  MeldLayoutRecord record{};
  std::copy_n(data.begin(), std::min(data.size(), record.size()), record.begin());
  return record;
}

// The format must take one %d and then one %s, in that order. Text beyond 511 bytes is cut.
std::string Printf(const char* format, int32_t colour, const std::string& name) {
  char text[512];
  std::snprintf(text, sizeof text, format, int(colour), name.c_str());
  return text;
}

}  // namespace

// Maps a chair from a record to a seat usable as an array index. The range test comes first, so
// ChairToSeat is not asked about a chair outside the table. On -1 the refusal is already logged
// and counted, and the caller has only to stop.
int CMahjongTableView::SeatOfChair(int32_t chair, const char* what) const {
  const int seat = chair >= 0 && chair < m_nChairCount ? ChairToSeat(chair) : -1;
  if (seat < 0 || seat >= SEATS) {
    RefuseRecord("table: %s for chair %d, which has no seat, ignored", what, int(chair));
    return -1;
  }
  return seat;
}

// Asks for a minimum, not an exact size: longer records pass. The number must cover the last word
// the handler reads, so 48 bytes for a word at +44.
bool CMahjongTableView::Holds(net::Bytes data, size_t bytes, const char* what) const {
  if (data.size() >= bytes) return true;
  RefuseRecord("table: %s record of %zu bytes refused (%zu needed)", what, data.size(), bytes);
  return false;
}

// Counts the refusal even though the method is const, so the counter has to be mutable.
void CMahjongTableView::RefuseRecord(const char* format, ...) const {
  ++m_nRefusedRecords;
  char line[kLogTextLimit + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  // The finished text goes through %s so that a percent sign in it is not read as a format.
  WriteRunLog("%s", line);
}

// Without services nobody counts as a player, so the branches for the own player are skipped.
bool CMahjongTableView::IsPlayer() const { return TableLinks().services != nullptr && !IsLookerOn(); }

int32_t CMahjongTableView::TurnSeconds() const {
  return GetGameDataStore() != nullptr ? GetGameDataStore()->GetTurnSeconds() : 0;
}

int32_t CMahjongTableView::ClaimSeconds() const {
  return GetGameDataStore() != nullptr ? GetGameDataStore()->GetClaimSeconds() : 0;
}

void CMahjongTableView::AddChat(const std::string& line) {
  if (TableLinks().services != nullptr) TableLinks().services->AddChatLine(line);
}

std::string CMahjongTableView::SeatName(int chair) const {
  return TableLinks().services != nullptr ? TableLinks().services->GetSeatDisplayName(chair) : std::string();
}

// The own start gets no chat line, but the board shows ready for every seated chair, the own one
// included.
void CMahjongTableView::OnPlayerStarted(int32_t chair) {
  const int seat = SeatOfChair(chair, "start");
  if (seat < 0) return;
  if (chair != OwnChair()) AddChat(Printf("<c=%d> %s 已经开始\r\n", STARTED_COLOUR, SeatName(chair)));
  if (CMahjongPlayerBoard* board = m_apPlayerBoards[size_t(seat)]) board->ShowReady();
}

// Clears the ready marks. Without services no chair is visited, yet ShowWaitSolo still runs.
void CMahjongTableView::RefreshPlayerBoards() {
  const int chairs = TableLinks().services != nullptr ? TableLinks().services->GetChairCount() : 0;
  for (int chair = 0; chair < chairs; ++chair) {
    const int seat = ChairToSeat(chair);
    // Tested here instead of through SeatOfChair, so a chair without a seat adds no refusal to the
    // log.
    if (seat >= 0 && seat < SEATS && m_apPlayerBoards[size_t(seat)] != nullptr) {
      m_apPlayerBoards[size_t(seat)]->HideReady();
    }
  }
  ShowWaitSolo();
}

// The record names the answering user at +0, a chair at +12, the asker at +16 and the answer at
// +20, where nonzero means allowed. The chat line appears for every answer; the row changes only
// for a refusal that meets all the conditions below.
void CMahjongTableView::OnSeeCardsAnswered(net::Bytes data) {
  net::IGameApp* services = TableLinks().services;
  if (services == nullptr || !Holds(data, 24, "see-cards answer")) return;
  const uint32_t asker = uint32_t(Word(data, 16));
  const bool allowed = Word(data, 20) != 0;
  char line[512];
  std::snprintf(line, sizeof line, " <c=%d>%s%s%s看牌 \r\n", int(SEE_CARDS_ANSWER_COLOUR),
                services->GetUserName(uint32_t(Word(data, 0))).c_str(), allowed ? "允许" : "禁止",
                services->GetUserName(asker).c_str());
  services->AddChatLine(line);
  // A refusal to the own request hides the faces the own looker-on view was shown.
  if (IsLookerOn() && Word(data, 12) == services->GetMyChair() && asker == services->GetMyUserId() && !allowed &&
      IsRowFaceUp(OWN_SEAT)) {
    HideRowFaces(OWN_SEAT);
    RelayoutHandRow(OWN_SEAT);
    PlaySound("SndTanPai", 1, nullptr);
  }
}

// Builds a box whose two buttons send the same event back to this view, with the asker's id and 1
// for accept or 0 for refuse. An asker who cannot be found gets no box.
void CMahjongTableView::OnSeeCardsAsked(net::Bytes data) {
  net::IGameApp* services = TableLinks().services;
  shell::SkinDialogFactory* dialogs = shell::GetSkinDialogs();
  if (services == nullptr || dialogs == nullptr || !Holds(data, 4, "see-cards question")) return;
  const uint32_t asker = uint32_t(Word(data, 0));
  const uint8_t* record = services->FindUser(asker);
  if (record == nullptr) return;
  // The name field may fill its 32 bytes: it ends there at the latest.
  const char* name = reinterpret_cast<const char*>(record + PLAYER_NAME);
  const std::string askerName(name, strnlen(name, PLAYER_NAME_BYTES));
  shell::CGameFrame* frame = shell::CGameFrame::Current();
  const int32_t character = Word(net::Bytes(record, PLAYER_RECORD_BYTES), PLAYER_CHARACTER);
  // Without a frame the box gets an empty face path.
  const std::string face = frame != nullptr ? frame->LoadCharacterImage(character, 1) : std::string();
  const EngineEvent accept{GetId(), EVENT_SEE_CARDS_ANSWER, uintptr_t(asker), 1};
  const EngineEvent refuse{GetId(), EVENT_SEE_CARDS_ANSWER, uintptr_t(asker), 0};
  CEngineBlock* box = dialogs->BuildSeeCardsRequest(this, askerName, face, accept, refuse);
  if (box == nullptr) return;
  box->SetDraggable(true);
  box->SetZ(SEE_CARDS_BOX_DEPTH);
  box->Invalidate();
  PlayTableSound("SndHi");
  if (frame != nullptr) frame->SlideInNotice(box);
}

// Settles the last discard in its river before the new tile enters the hand. The tile word is at
// +4 and goes last in the call to TakeWallTileToHand.
void CMahjongTableView::OnTileDrawn(net::Bytes data) {
  if (!Holds(data, 12, "draw")) return;
  const int32_t chair = Word(data, 0);
  const int seat = SeatOfChair(chair, "draw");
  if (seat < 0) return;
  // The own draw was placed by the draw request's reply.
  if (IsPlayer() && chair == OwnChair() && HasDrawnTile(seat)) return;
  // The discard still lying out belongs to the seat that NextSeat gives, not to the one drawing.
  const int before = NextSeat(seat);
  PlayTableSound("SndCatch");
  MoveLastDiscardToRiver(before);
  RelayoutRiver(before);
  TakeWallTileToHand(seat, Word(data, 8), Word(data, 4));
  RelayoutHandRow(seat);
  // Set to 1 for a draw; claimed melds, kongs on a discard and flowers set it to 0, while
  // concealed and added kongs leave it as it was.
  m_bTurnByDraw = 1;
  SetClock(TurnSeconds());
  // Clock directions are twice the seat number: seat 3 is direction 6.
  TurnClockHand(GetClockDirection(), seat * 2);
  CancelOwnClaimChoice();
  HideTurnArrow();
}

// Uses nothing from the record. The step count is back at zero before the automatic action starts.
void CMahjongTableView::On229165(net::Bytes) {
  m_nAutoPlayStepCount = 0;
  SetClock(0);
  DoAutoAction();
}

// Only the voice is played here; the tiles move when OnPungMeld arrives. Unlike a chow, a pung
// leaves the clock alone.
void CMahjongTableView::OnPung(net::Bytes data) {
  if (!Holds(data, 16, "pung")) return;
  const int seat = SeatOfChair(Word(data, 12), "pung");
  if (seat >= 0) PlayVoice(seat, GetActionVoiceName(VOICE_PUNG));
}

void CMahjongTableView::OnChow(net::Bytes data) {
  if (!Holds(data, 16, "chow")) return;
  const int seat = SeatOfChair(Word(data, 12), "chow");
  if (seat < 0) return;
  PlayVoice(seat, GetActionVoiceName(VOICE_CHOW));
  SetClock(ClaimSeconds());
}

void CMahjongTableView::OnPungMeld(net::Bytes data) { LayOutNotifiedMeld(data, 1, "pung meld"); }

void CMahjongTableView::OnChowMeld(net::Bytes data) { LayOutNotifiedMeld(data, 3, "chow meld"); }

// Shared by pungs and chows, which differ in the kind passed on. The row is relaid after the meld
// is in it, and then the turn passes to the claiming seat with a full turn on the clock.
void CMahjongTableView::LayOutNotifiedMeld(net::Bytes data, int kind, const char* what) {
  // The layout reads the claimed tile's chair and the two own tiles up to +28.
  if (!Holds(data, 32, what)) return;
  const int seat = SeatOfChair(Word(data, 12), what);
  if (seat < 0) return;
  const MeldLayoutRecord record = LayoutRecord(data);
  LayOutMeld(seat, kind, record.data(), 0);
  RelayoutHandRow(seat);
  ShowTurnArrow(seat, Word(data, 20));
  m_bTurnByDraw = 0;
  SetClock(TurnSeconds());
  TurnClockHand(GetClockDirection(), seat * 2);
  CancelOwnClaimChoice();
}

// Plays the voice for everyone, but goes on to offer a win only to a player, not to a looker-on.
void CMahjongTableView::OnKongAnnounced(net::Bytes data) {
  if (!Holds(data, 16, "kong announcement")) return;
  const int seat = SeatOfChair(Word(data, 0), "kong announcement");
  if (seat < 0) return;
  const int32_t kind = Word(data, 12);
  PlayVoice(seat, GetActionVoiceName(kind == KONG_KIND_OWN ? VOICE_OWN_KONG : VOICE_KONG));
  if (kind == KONG_KIND_CLAIM_CLOCK) SetClock(ClaimSeconds());
  if (!IsPlayer()) return;
  // The own chair's option word; a record that stops before it offers nothing.
  const int32_t own = OwnChair();
  // One option word per chair follows the first 16 bytes: chair 2 has its word at +24 and needs a
  // record of 28 bytes. The clamp keeps a negative chair from wrapping to a huge offset before the
  // test below rejects it.
  const size_t optionAt = 16 + 4 * size_t(std::max(own, 0));
  if (own < 0 || optionAt + 4 > data.size()) return;
  if ((uint32_t(Word(data, optionAt)) & KONG_OPTION_MAY_WIN) == 0) return;
  // A win on this kong goes out in the kong form with its kind.
  m_WinOption.nExtra = kind;
  // The option is filled completely before the win and pass buttons are enabled, since a click
  // acts on it.
  m_WinOption.bWinOnDiscard = 0;
  m_WinOption.nTile = Word(data, 8);
  m_WinOption.nChair = Word(data, 4);
  m_WinOption.bEnabled = 1;
  EnableClaimButton(CLAIM_WIN, 1);
  EnableClaimButton(CLAIM_PASS, 1);
}

// One path for three kinds of kong: lay the meld, relay the row, set the clock, then take the
// replacement tile. The meld must come first, because laying it out frees place 0 of a hidden row
// or sorts the drawn tile into an open one, and the replacement goes there.
void CMahjongTableView::OnKong(uint32_t notificationId, net::Bytes data) {
  if (notificationId != NTF_KONG_ON_DISCARD && notificationId != NTF_KONG_CONCEALED &&
      notificationId != NTF_KONG_ADDED) {
    RefuseRecord("table: kong notification %u of no known kind ignored", notificationId);
    return;
  }
  if (!Holds(data, 48, "kong")) return;
  const int seat = SeatOfChair(Word(data, 12), "kong");
  if (seat < 0) return;
  const MeldLayoutRecord record = LayoutRecord(data);
  if (notificationId == NTF_KONG_ON_DISCARD) {
    // The zero makes the layout use the tiles lying on the table instead of fresh sprites from the
    // pool, here and in the other two branches.
    LayOutDiscardKong(seat, record.data(), 0);
    RelayoutHandRow(seat);
    m_bTurnByDraw = 0;
    SetClock(TurnSeconds());
  } else if (notificationId == NTF_KONG_ADDED) {
    LayOutAddedKong(seat, record.data(), 0);
    RelayoutHandRow(seat);
    SetClock(TurnSeconds());
  } else {
    // Of the three kinds, the concealed kong is the one voiced in this handler.
    PlayVoice(seat, GetActionVoiceName(VOICE_CONCEALED_KONG));
    LayOutConcealedKong(seat, record.data(), 0);
    RelayoutHandRow(seat);
    // The replacement tile has a whole turn, as after the other kongs.
    SetClock(TurnSeconds());
  }
  TurnClockHand(GetClockDirection(), seat * 2);
  TakeWallTileToHand(seat, Word(data, 44), Word(data, 40));
  ShowTurnArrow(seat, Word(data, 20));
  CancelOwnClaimChoice();
}

// Removes the flower, adds it to the player's board and takes the replacement, if there is one. A
// flower tile that is not found in an open row does not stop the rest.
void CMahjongTableView::OnFlower(net::Bytes data) {
  if (!Holds(data, 28, "flower")) return;
  const int seat = SeatOfChair(Word(data, 12), "flower");
  if (seat < 0) return;
  PlayVoice(seat, GetActionVoiceName(VOICE_FLOWER));
  if (IsRowFaceUp(seat)) {
    if (CMahjongTileSprite* flower = TakeTileFromRow(seat, Word(data, 16))) {
      flower->Reset();
      flower->Relayout();
    }
    // The flower may have come from within the hand while another tile lay drawn at place 0; that
    // tile is sorted in to make room for the replacement. With place 0 empty the call does
    // nothing.
    InsertDrawnTile(seat);
    RelayoutHandRow(seat);
  } else if (CMahjongTileSprite*& drawn = m_apHandTiles[size_t(seat)][0]; drawn != nullptr) {
    // A hidden row: the flower was the drawn tile.
    CMahjongTileSprite* flower = drawn;
    // drawn is a reference to the row's slot, so the pointer had to be saved before the slot is
    // cleared.
    drawn = nullptr;
    flower->Reset();
    flower->Relayout();
  }
  if (CMahjongPlayerBoard* board = m_apPlayerBoards[size_t(seat)]) board->AddFlower();
  m_bTurnByDraw = 0;
  SetClock(TurnSeconds());
  TurnClockHand(GetClockDirection(), seat * 2);
  const int32_t replacement = Word(data, 20);
  // With no replacement the hand moves on to PrevSeat and claim time replaces the turn time set
  // above. The early return also leaves a pending own claim choice standing.
  if (replacement == NO_REPLACEMENT) {
    TurnClockHand(seat * 2, PrevSeat(seat) * 2);
    SetClock(ClaimSeconds());
    return;
  }
  TakeWallTileToHand(seat, Word(data, 24), replacement);
  CancelOwnClaimChoice();
}

// Shows the faces of the own row from the server's list. A record for another chair is dropped
// without a log line.
void CMahjongTableView::OnHandsShown(net::Bytes data) {
  if (!Holds(data, 12, "shown hand") || Word(data, 4) != OwnChair()) return;
  // The count is the server's word: no more tiles than the list holds or the record carries.
  const size_t carried = (data.size() - 12) / 4;
  const int32_t announced = Word(data, 8);
  // A 52-byte record carries (52 - 12) / 4 = 10 tiles, so an announced 14 is cut to 10. A negative
  // count becomes 0 before the cast, which would otherwise turn it into a huge number.
  const size_t count = std::min({size_t(std::max(announced, 0)), size_t(HAND_PLACES), carried});
  int32_t tiles[HAND_PLACES];
  // Entries beyond the count keep the cleared value, as the whole list is handed on.
  ClearTileList(tiles);
  for (size_t i = 0; i < count; ++i) tiles[i] = Word(data, 12 + 4 * i);
  SetRowTiles(OWN_SEAT, tiles);
  AnimateSortHand();
  RelayoutHandRow(OWN_SEAT);
  PlaySound("SndTanPai", 1, nullptr);
}

// Unpacks the envelope and passes on the payload. A 28-byte record that claims a length of 100
// hands over 8 bytes, and a negative length hands over none.
void CMahjongTableView::OnTableMessage(net::Bytes data) {
  if (!Holds(data, TABLE_MESSAGE_DATA, "table message")) return;
  const uint32_t inner = uint32_t(Word(data, 8));
  if (inner < TABLE_MESSAGE_FIRST || inner > TABLE_MESSAGE_LAST) return;
  // The data length is the sender's word: only what the record carries is read.
  const int32_t length = Word(data, 16);
  const size_t carried = data.size() - TABLE_MESSAGE_DATA;
  OnTableGameMessage(inner, data.subspan(TABLE_MESSAGE_DATA, std::min(size_t(std::max(length, 0)), carried)));
}

void CMahjongTableView::OnTableGameMessage(uint32_t innerId, net::Bytes data) {
  // Ids without a handler leave before the length check, so they are not counted as refused.
  if (innerId != TABLE_MESSAGE_PLAYER_BACK && innerId != TABLE_MESSAGE_AUTO_PLAY_ON &&
      innerId != TABLE_MESSAGE_AUTO_PLAY_OFF) {
    return;
  }
  if (!Holds(data, 4, "table message data")) return;
  const int32_t chair = Word(data, 0);
  if (innerId == TABLE_MESSAGE_AUTO_PLAY_ON) {
    ShowAutoPlayOn(chair);
  } else if (innerId == TABLE_MESSAGE_AUTO_PLAY_OFF) {
    ShowAutoPlayOff(chair);
  } else {
    const int seat = SeatOfChair(chair, "player back");
    CMahjongPlayerBoard* board = seat >= 0 ? m_apPlayerBoards[size_t(seat)] : nullptr;
    // A return counts only for a board marked offline, so a player who never dropped causes no
    // chat line.
    if (board == nullptr || !board->IsOffline()) return;
    AddChat(Printf(" <z=kv系统通知> <c=%d>%s重新回到了游戏!\r\n", GetCoreInt(CORE_PLAYER_BACK_COLOUR), SeatName(chair)));
    board->ShowOffline(0);
    if (m_pClockDigits != nullptr) m_pClockDigits->Show();
  }
}

// A user without a chair is ignored quietly. For the own player no board changes; the table is
// told instead that the client is back. A looker-on takes the ordinary path even for the own
// chair.
void CMahjongTableView::OnPlayerOffline(uint32_t userId) {
  net::IGameApp* services = TableLinks().services;
  if (services == nullptr) return;
  const int32_t chair = services->GetUserChair(userId);
  if (chair < 0) return;
  if (IsPlayer() && chair == OwnChair()) {
    SendTableMessage(TABLE_MESSAGE_IM_BACK, 0, nullptr, false);
    return;
  }
  const int seat = SeatOfChair(chair, "drop");
  if (seat < 0) return;
  AddChat(Printf(" <z=kv系统通知> <c=%d>%s掉线了!\r\n", OFFLINE_COLOUR, SeatName(chair)));
  if (CMahjongPlayerBoard* board = m_apPlayerBoards[size_t(seat)]) board->ShowOffline(1);
}

}  // namespace table
