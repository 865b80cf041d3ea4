// The system boards, message boxes and notice relays of the scene root: the
// reusable system board, the skinned boxes built through the side panels'
// dialog factory and layered by the shared box counter, the other player's
// exit request sliding in, the auto-play animation, and the relays that hand
// notices to MainGame and SubSystem or queue the tournament's end screens.

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/controls/CEventQueue.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/DialogKeys.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/LittleEndian.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/frame/FrameWindow.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameFrameScreenNames.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "shell/frame/SkinDialogs.h"

namespace shell {

namespace {

// Inset in pixels of the text on both sides of the system board. The values here and in the next
// three lines are fixed, so they hold only for a board picture of matching size.
constexpr int32_t SYSTEM_BOARD_MARGIN = 20;
constexpr int32_t SYSTEM_BOARD_TEXT_TOP = 50;
constexpr int32_t SYSTEM_BOARD_OK_X = 135;
constexpr int32_t SYSTEM_BOARD_OK_Y = 163;
// Pixel-exact hits on a button's picture.
constexpr double AUTO_PLAY_Z = 52000.0;
// Handed to the dialog factory with the two answers as the time limit of the exit request.
constexpr int32_t EXIT_REQUEST_SECONDS = 30;
constexpr double EXIT_REQUEST_Z = 90000.0;
// Distance in z between sliding boxes per step of the shared counter; centred boxes use the
// smaller step below with the same counter and base.
constexpr int32_t SLIDE_Z_STEP = 10;
constexpr int32_t BOX_Z_STEP = 2;
constexpr double SLIDE_SPEED = 15.0;
constexpr int32_t SLIDE_EDGE_GAP = 4;
// The exit-request notification: the requester's user id, the reason from byte 20.
constexpr size_t EXIT_REQUEST_REASON_OFFSET = 20;
// What the match end and result records keep of their notifications.
constexpr uint32_t MATCH_END_BYTES = 40;
constexpr uint32_t MATCH_RESULT_BYTES = 224;

// The zero-terminated text at an offset of the data, never past its end.
std::string TextAt(net::Bytes data, size_t offset) {
  // An offset at or past the end gives an empty text: 20 bytes of data read at offset 20 have
  // nothing left.
  if (offset >= data.size()) return std::string();
  const auto* start = reinterpret_cast<const char*>(data.data()) + offset;
  // The length is bounded because the sender may leave out the terminator: with 24 bytes and
  // offset 20, at most 4 characters are taken.
  return std::string(start, strnlen(start, data.size() - offset));
}

}  // namespace

// One board serves every system text. The first call builds it with its button; later calls only
// redraw it, so a new text replaces the one on show instead of stacking a second board.
void CGameFrame::ShowSystemTextBoard(const std::string& text, uint32_t colour, int fontSize) {
  ImagePlacement image;
  // Fetched on every call, not just the first, since the picture is also needed to repaint the
  // background further down. Without it nothing is shown and an existing board keeps its old text.
  GetImage(&image, SKIN_SYSTEM_BOARD, 0);
  if (image.image == nullptr) return;
  if (systemBoard_ == nullptr) {
    systemBoard_ = CreateSprite(image.width, image.height, SPRITE_DEFAULT_COLOUR_KEY);
    if (systemBoard_ == nullptr) return;
    systemBoard_->RaiseToDialogLayer();
    systemBoard_->SetDraggable(true);
    systemBoard_->SetTextMargins(SYSTEM_BOARD_MARGIN, SYSTEM_BOARD_MARGIN);
    auto* ok = new CImageButton;
    AddObject(ok);
    ImagePlacement okImage;
    GetImage(&okImage, SKIN_BUTTON_GAMESET_OK, 0);
    // The button only hides the board, which keeps the sprite alive for the next text.
    const EngineEvent hide{systemBoard_->GetId(), EVENT_HIDE_OBJECT, 0, 0};
    ok->Create(&okImage, &hide, 0, BUTTON_IMAGE_PIXEL_HITS);
    // Placed relative to wherever the board stands at creation. The child link made below then
    // carries the button along when the board is centred, shown, hidden or dragged, so this runs
    // once.
    ok->SetPosition(systemBoard_->GetLeft() + SYSTEM_BOARD_OK_X, systemBoard_->GetTop() + SYSTEM_BOARD_OK_Y);
    ok->SetZ(systemBoard_->GetZ() + 0.1);
    ok->Invalidate();
    systemBoard_->AddChild(ok, CHILD_LINK_FOLLOW_ALL);
    // The board has a single button, so it is given for both answers.
    DialogKeys::AnswerWith(*systemBoard_, ok, ok);
  }
  systemBoard_->SetFont(fontSize, 400, "宋体");
  systemBoard_->SetTextColour(colour, 1.0);
  // Line spacing grows with the font by integer division: size 14 gives 3, and sizes below 4 give
  // 0.
  systemBoard_->SetTextSpacing(0, fontSize / 4);
  // The previous text is part of the canvas, so it must be wiped and the background drawn again
  // before the new text goes on top.
  systemBoard_->Clear();
  systemBoard_->DrawImage(&image, 0, 0, systemBoard_->GetCanvasWidth(), systemBoard_->GetCanvasHeight(), 0.0, 1.0);
  systemBoard_->DrawWrappedText(text.c_str(), SYSTEM_BOARD_TEXT_TOP);
  const EngineRect r = GetMainGameRect();
  // Centred across the table view but a third of the way down: a view from 0,0 to 750,600 gives
  // 375,200.
  systemBoard_->SetPosition(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 3);
  systemBoard_->Show();
  systemBoard_->Invalidate();
  CEngineActor::PlaySound(SCREEN_SOUND_DANG, 1, nullptr);
}

namespace {

// Builds a box and shows it in the middle of the screen, above every box
// opened before (counter: the frame's box counter, raised for this box).
void ShowBox(CEngineActor& frame, int32_t counter, const MessageBoxSpec& spec) {
  // Without a factory, or when it builds no box, the call ends silently with no sound and no log
  // line. The counter was already raised by the caller, which merely leaves a gap in the z values.
  SkinDialogFactory* dialogs = GetSkinDialogs();
  CEngineBlock* box = dialogs != nullptr ? dialogs->BuildMessageBox(&frame, spec) : nullptr;
  if (box == nullptr) return;
  box->Show();
  box->SetDraggable(true);
  box->SetPosition(frame.GetScreenWidth() / 2, frame.GetScreenHeight() / 2);
  // A counter of 3 gives 90006.
  box->SetZ(CGameFrame::BOX_Z_BASE + BOX_Z_STEP * counter);
  box->Invalidate();
  frame.PlaySound(SCREEN_SOUND_MESSAGE, 1, nullptr);
  // What the player was told stays in the run log, for support to read back.
  WriteRunLog("shown box: %s", spec.text.c_str());
}

// Slides a box in from below the screen's bottom edge into its bottom-right
// corner, above every box opened before; its bottom stops `bottomGap` above
// the edge.
void SlideBoxUp(CEngineActor& frame, CEngineObject* box, int32_t counter, int32_t bottomGap) {
  box->SetZ(CGameFrame::BOX_Z_BASE + SLIDE_Z_STEP * counter);
  const double w = box->GetWidth(), h = box->GetHeight();
  const int32_t screenW = frame.GetScreenWidth(), screenH = frame.GetScreenHeight();
  // Positions refer to a box's centre, hence the half sizes. On a 1920 by 1080 screen a 300 by 200
  // box gets x = 1920 - 150 - 4 = 1766, starts at y = 1180 just out of sight, and with a gap of 4
  // stops at 976.
  const double x = screenW - w * 0.5 - SLIDE_EDGE_GAP;
  // The start position is set before the box is shown, so that it doesn't flash up elsewhere
  // first.
  box->SetPosition(x, screenH + h * 0.5);
  box->Show();
  box->Invalidate();
  frame.StartMoveTo(box, static_cast<int32_t>(x), static_cast<int32_t>(screenH - h * 0.5 - bottomGap), SLIDE_SPEED,
                    0.0, SLIDE_SPEED, nullptr);
}

// The record keeps the given number of bytes, zero-filled past a shorter
// notification, so that its reader never looks past the copy.
void QueueMatchScreen(CEventQueue* queue, uint32_t frameId, uint32_t eventId, net::Bytes data, uint32_t bytes) {
  // The queue exists only in match mode; outside it the notice is dropped.
  if (queue == nullptr) return;
  std::vector<uint8_t> record(bytes, 0);
  // Copies the shorter of the two lengths: for a 40-byte record, a 24-byte notice leaves bytes 24
  // to 39 zero, and a 60-byte notice is cut.
  std::copy_n(data.begin(), std::min<size_t>(data.size(), bytes), record.begin());
  queue->Enqueue(frameId, eventId, record.data(), bytes);
}

// What every message box of the frame is given; the two-button and recharge boxes add to it.
MessageBoxSpec CommonBox(const std::string& text, const EngineEvent* ok, const EngineEvent* cancel, int seconds,
                       uint32_t style, const std::string& face) {
  MessageBoxSpec spec;
  spec.text = text;
  // Only the pointer is kept, so the caller's event must live until the box has been built. The
  // callers below use locals that last until ShowBox returns.
  spec.ok = ok;
  spec.cancel = cancel;
  spec.seconds = seconds;
  spec.style = style;
  spec.face = face;
  return spec;
}

}  // namespace

void CGameFrame::ShowMessageBox(const std::string& text, const EngineEvent* ok, const EngineEvent* cancel,
                                int seconds, uint32_t style, const std::string& face) {
  ShowBox(*this, NextBoxCounter(), CommonBox(text, ok, cancel, seconds, style, face));
}

// Confirming leaves the game and cancelling closes the window; both events come back to this frame
// by its own id.
void CGameFrame::ShowQuitBox(const std::string& text, int seconds, uint32_t style, const std::string& face) {
  const EngineEvent leave{GetId(), EVENT_LEAVE_GAME, 0, 0};
  const EngineEvent close{GetId(), EVENT_CLOSE_WINDOW, 0, 0};
  ShowMessageBox(text, &leave, &close, seconds, style, face);
}

// Has the same two outcomes as ShowQuitBox, but goes to ShowBox directly because the link and the
// button pictures have no place in ShowMessageBox's parameters.
void CGameFrame::ShowTwoButtonBox(const std::string& text, const std::string& link, int linkKind, int seconds,
                                  uint32_t style, const std::string& face, const std::string& okImage,
                                  const std::string& cancelImage) {
  const EngineEvent leave{GetId(), EVENT_LEAVE_GAME, 0, 0};
  const EngineEvent close{GetId(), EVENT_CLOSE_WINDOW, 0, 0};
  MessageBoxSpec spec = CommonBox(text, &leave, &close, seconds, style, face);
  spec.okImage = okImage;
  spec.cancelImage = cancelImage;
  spec.link = link;
  spec.linkKind = linkKind;
  ShowBox(*this, NextBoxCounter(), spec);
}

void CDuoGameFrame::ShowRechargeMessageBox(const std::string& text, const EngineEvent* ok,
                                           const EngineEvent* cancel, int seconds, uint32_t style,
                                           const std::string& face) {
  // Must stay in scope until ShowBox returns, as the spec holds its address.
  const EngineEvent recharge{GetId(), EVENT_DETAIL_RECHARGE, 0, 0};
  MessageBoxSpec spec = CommonBox(text, ok, cancel, seconds, style, face);
  spec.recharge = &recharge;
  ShowBox(*this, NextBoxCounter(), spec);
}

void CMahjongGameFrame::ShowExitRequestDialog(net::Bytes data) {
  // The requester's id takes the first four bytes, so shorter data can't name anyone.
  if (data.size() < sizeof(int32_t)) return;
  const int32_t requester = static_cast<int32_t>(platform::ReadLe32(data.data()));
  const PlayerRecord* record = App().FindUser(requester);
  SkinDialogFactory* dialogs = GetSkinDialogs();
  // A requester the application doesn't know gets no dialog, since the face comes from the user's
  // record.
  if (record == nullptr || dialogs == nullptr) return;
  const std::string face = LoadCharacterImage(record->character, 1);
  // Goes through the unsigned 32-bit type so that a negative id isn't sign-extended in a 64-bit
  // parameter: -1 travels as 0xFFFFFFFF.
  const auto id = static_cast<uintptr_t>(static_cast<uint32_t>(requester));
  // Both answers share one event and carry the requester's id; the last parameter tells them
  // apart, 1 for agree and 0 for refuse.
  const EngineEvent agree{GetId(), EVENT_EXIT_ANSWER, id, 1};
  const EngineEvent refuse{GetId(), EVENT_EXIT_ANSWER, id, 0};
  CEngineBlock* box = dialogs->BuildExitRequest(this, App().GetUserDisplayName(requester),
                                                TextAt(data, EXIT_REQUEST_REASON_OFFSET), face, agree, refuse,
                                                EXIT_REQUEST_SECONDS);
  if (box == nullptr) return;
  box->SetDraggable(true);
  box->SetZ(EXIT_REQUEST_Z);
  box->Invalidate();
  CEngineActor::PlaySound(SKIN_SOUND_HI, 1, nullptr);
  ShowSlidingNotice(box);
}

// Rests flush with the screen's bottom edge, whereas SlideInNotice stops 4 pixels above it. Both
// flash the window, as the player may be looking at another one.
void CMahjongGameFrame::ShowSlidingNotice(CEngineObject* box) {
  if (box == nullptr) return;
  SlideBoxUp(*this, box, NextBoxCounter(), 0);
  Window().Flash();
}

void CGameFrame::SlideInNotice(CEngineObject* notice) {
  if (notice == nullptr) return;
  SlideBoxUp(*this, notice, NextBoxCounter(), SLIDE_EDGE_GAP);
  Window().Flash();
}

// The animation is created on the first call, even one that asks to hide it, and is reused
// afterwards. Its position is worked out only at that moment.
void CMahjongGameFrame::ShowAutoPlayAnimation(bool show) {
  if (autoPlayAnimation_ == nullptr) {
    ImagePlacement image;
    autoPlayAnimation_ = CreateImage(GetImage(&image, SCREEN_AUTO_PLAY, 0));
    if (autoPlayAnimation_ == nullptr) return;
    autoPlayAnimation_->SetZ(AUTO_PLAY_Z);
    const EngineRect r = GetMainGameRect();
    autoPlayAnimation_->SetPosition(r.left + (r.right - r.left) / 2,
                                    r.top + (r.bottom - r.top) / 2 - AUTO_PLAY_LIFT);
    autoPlayAnimation_->Invalidate();
  }
  if (show) {
    StartFrameAnimation(autoPlayAnimation_, FRAME_ANIM_LOOP, -1, 0, 0, nullptr);
    autoPlayAnimation_->Show();
  } else {
    // Hiding alone wouldn't end the endless frame animation, so its tasks are cancelled first.
    CancelObjectTasks(autoPlayAnimation_->GetId());
    autoPlayAnimation_->Hide();
  }
  autoPlayAnimation_->Invalidate();
}

void CGameFrame::OnMatchEndedNotice(net::Bytes data) {
  if (matchTaskGroup_ != nullptr) {
    CancelTaskGroup(matchTaskGroup_);
    // Cleared so that a second end notice doesn't cancel the same group again.
    matchTaskGroup_ = nullptr;
  }
  // Queued rather than shown at once, so the end screen waits its turn behind events already in
  // the match queue.
  QueueMatchScreen(eventQueue_, GetId(), EVENT_QUEUED_MATCH_END, data, MATCH_END_BYTES);
}

void CGameFrame::OnMatchResultNotice(net::Bytes data) {
  QueueMatchScreen(eventQueue_, GetId(), EVENT_QUEUED_MATCH_RESULT, data, MATCH_RESULT_BYTES);
}

// Passes the record's address in the first parameter and its size in the second. The list refresh
// comes last, after MainGame and the side panel have received the record.
void CGameFrame::PassPlayerRecord(uint32_t eventId, uint8_t* record) {
  SendToChildren(eventId, reinterpret_cast<uintptr_t>(record), sizeof(PlayerRecord));
  SendToSubSystem(EVENT_REFRESH_USER_LIST);
}

void CGameFrame::OnTableAssigned() {
  SendToChildren(EVENT_TABLE_ASSIGNED);
  SendToSubSystem(EVENT_REFRESH_USER_LIST);
}

void CGameFrame::OnPlayerSeated(uint8_t* seatRecord) {
  PassPlayerRecord(EVENT_PLAYER_SEATED, seatRecord);
}

void CGameFrame::OnPlayerLeftSeat(uint8_t* seatRecord) {
  PassPlayerRecord(EVENT_PLAYER_LEFT_SEAT, seatRecord);
}

void CGameFrame::OnLookerOnArrived(uint8_t* userRecord) {
  PassPlayerRecord(EVENT_LOOKER_ON_ARRIVED, userRecord);
}

void CGameFrame::OnLookerOnLeft(uint8_t* userRecord) {
  SendToChildren(EVENT_LOOKER_ON_LEFT, reinterpret_cast<uintptr_t>(userRecord), sizeof(PlayerRecord));
  if (subSystem_ == nullptr) return;
  // Wipes the caller's record in place. This must follow the send above, whose receivers still
  // need the data, and precede the refresh, so that the list is rebuilt without the departed user.
  // With no side panel the record stays untouched.
  std::memset(userRecord, 0, sizeof(PlayerRecord));
  SendToSubSystem(EVENT_REFRESH_USER_LIST);
}

void CGameFrame::OnTableChanged() {
  SendToChildren(EVENT_TABLE_CHANGED);
  SendToSubSystem(EVENT_REFRESH_USER_LIST);
}

void CGameFrame::OnUserSilverChanged(std::span<const int32_t> record) {
  // The second parameter is a size in bytes, not a count of values: three values give 12.
  SendToChildren(EVENT_SILVER_CHANGED, reinterpret_cast<uintptr_t>(record.data()), record.size_bytes());
}

// Unlike a silver change, this goes to the side panel alone.
void CGameFrame::OnUserDepositChanged(std::span<const int32_t> record) {
  SendToSubSystem(EVENT_DEPOSIT_CHANGED, reinterpret_cast<uintptr_t>(record.data()), record.size_bytes());
}

void CGameFrame::OnSeatNamesChanged(std::span<const uint8_t> names) {
  const auto data = reinterpret_cast<uintptr_t>(names.data());
  // The side panel hears of the names before MainGame, the reverse of the order SendToChildren
  // uses.
  SendToSubSystem(EVENT_SEAT_NAMES_CHANGED, data, names.size());
  SendToMainGame(EVENT_SEAT_NAMES_CHANGED, data, names.size());
}

}  // namespace shell
