/*
 * Sorts the view's events by id range and acts on those for buttons, seat boards, chat lines,
 * sound and the clock. HandleEvent picks one handler per event; RouteTableEvent and OnActionButton
 * then switch on the exact id. New arrivals are collected in m_nArrivedChairs and drawn later
 * through one posted event; ShowSeatedChairs, OnPlayerLeft and PlayArrangeTableSound flush that
 * mask before they touch the boards. Auto-play is requested here rather than switched:
 * ToggleAutoPlay sends a table message and does not write m_bAutoPlay itself.
 */
#include <cstdio>
#include <string>

#include "engine/controls/CImageButton.h"
#include "table/boards/TablePanels.h"
#include "engine/core/EngineLog.h"
#include "engine/core/InputState.h"
#include "engine/core/RotatedGeometry.h"
#include "engine/media/MusicModule.h"
#include "engine/scene/CEngineBlock.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "engine/scene/ObjectVisibility.h"
#include "net/GameAppServices.h"
#include "net/MahjongRequestClient.h"
#include "platform/LittleEndian.h"
#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/WindowApi.h"
#include "shell/app/GameApp.h"
#include "table/boards/CMahjongPlayerBoard.h"
#include "table/view/CMahjongTableView.h"
#include "table/data/IGameData.h"

namespace table {

// The family view's event routing and its table controls: the table state and seat boards, the
// start button, auto-play, the volume and music switches, the toolbar and the see-cards request.

namespace {

// Table messages that ask the server to switch auto-play on and off.
constexpr uint32_t TABLE_MESSAGE_AUTO_PLAY_ON = 19840329;
constexpr uint32_t TABLE_MESSAGE_AUTO_PLAY_OFF = 19840330;
// The clock stands at 0: the server is told at these counts of idle ticks (3, 13, 23, ...).
constexpr uint32_t TABLE_MESSAGE_IDLE = 19840327;
constexpr int32_t IDLE_REPORT_EVERY = 10;
// Compared with a remainder, so it has to stay below IDLE_REPORT_EVERY or no report is ever sent.
constexpr int32_t IDLE_REPORT_FIRST = 3;
// After auto-play ends, switching it on again waits this long.
constexpr uint32_t AUTO_PLAY_REARM_MS = 5000;
constexpr uint32_t SEE_CARDS_BUTTON_PAUSE_MS = 15000;
constexpr uint32_t SEE_CARDS_ASK_COLOUR = 0x2C5858;
constexpr size_t PLAYER_RECORD_BYTES = 320;
// Byte offset of the chair, a 32-bit little-endian value. Records are read without a length check,
// so the poster has to supply at least 148 bytes.
constexpr size_t PLAYER_RECORD_CHAIR = 144;
// The see-cards answer as the other players' clients get it (notification 229570).
constexpr size_t SEE_CARDS_ANSWER_BYTES = 40;

// The format must hold exactly one int conversion. Text beyond 255 bytes is cut off by snprintf.
std::string Format(const char* format, int value) {
  char text[256];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// --- routing

int32_t CMahjongTableView::HandleEvent(EngineEvent* ev) {
  // The first matching range wins. The results of the handlers are not used, so a button id that
  // OnActionButton does not know is still reported as handled.
  const uint32_t id = ev->eventId;
  if (id >= EVENT_VIEW_TASK_FIRST && id <= EVENT_VIEW_TASK_LAST) {
    OnViewTaskEvent(ev);
  } else if (id >= EVENT_START && id <= EVENT_BUTTON_LAST) {
    OnActionButton(ev);
  } else if (id >= EVENT_TABLE_TASK_FIRST && id <= EVENT_TABLE_TASK_LAST) {
    OnTableTaskEvent(ev);
  } else if (id >= EVENT_HAND_TILE_FIRST && id <= EVENT_HAND_IDLE) {
    OnHandTileEvent(ev);
  } else {
    RouteTableEvent(ev);
  }
  // Every event ends here: none goes on to the framework's handler.
  return 1;
}

// The meaning of the parameters depends on the id: param1 is a user id for a see-cards answer but
// a pointer to a player record for entering and leaving, and param2 is a pointer for a table
// click. The memory behind a pointer must still be valid when the event is handled.
void CMahjongTableView::RouteTableEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_SEE_CARDS_ANSWER:
      SendSeeCardsAnswer(uint32_t(ev->param1), int(ev->param2));
      break;
    case EVENT_TABLE_STATE:
      ShowTableState();
      break;
    case EVENT_SEAT_BOARDS:
      RefreshSeatBoards();
      break;
    case EVENT_PLAYER_ENTERED:
      OnPlayerEntered(reinterpret_cast<const uint8_t*>(ev->param1));
      break;
    case EVENT_SHOW_ARRIVED_MARKS:
      ShowArrivedMarks();
      break;
    case EVENT_PLAYER_LEFT:
      OnPlayerLeft(reinterpret_cast<const uint8_t*>(ev->param1));
      break;
    case EVENT_ARRANGE_TABLE:
      PlayArrangeTableSound();
      break;
    case EVENT_HIDE_CLOCK:
      HideClock();
      break;
    case EVENT_OPEN_SETTINGS:
      ToggleSettingsBoard();
      break;
    case EVENT_SETTINGS_APPLIED:
      PlayBackgroundMusic();
      break;
    case EVENT_CLOCK_TICK:
      OnClockTick();
      break;
    case EVENT_IDLE_TABLE:
      ResetIdleTable();
      break;
    case EVENT_TABLE_CLICK:
      OnTableClick(reinterpret_cast<const InputState*>(ev->param2));
      break;
    default:
      break;
  }
}

void CMahjongTableView::OnTableClick(const InputState* input) {
  // A click on the bare table inside "MainGame" ends auto-play.
  if (!m_bAutoPlay || input == nullptr || input->hovered != 0) return;
  if (PointInRect(GetMainGameRect(), input->x, input->y)) ToggleAutoPlay();
}

int CMahjongTableView::OnActionButton(EngineEvent* ev) {
  const uint32_t id = ev->eventId;
  // A claim made by hand asks for auto-play to end before the claim itself runs. OnWinButton makes
  // the same test again; m_bAutoPlayOffAsked keeps that second call from sending another message.
  if (id >= EVENT_CHOW && id <= EVENT_PASS && m_bAutoPlay) ToggleAutoPlay();
  switch (id) {
    case EVENT_START:
      OnStartButton();
      break;
    case EVENT_ASK_CARD_VIEW:
      RequestSeeCards();
      break;
    case EVENT_CHOW:
      OnChowButton();
      break;
    case EVENT_PUNG:
      OnPungButton();
      break;
    case EVENT_KONG:
      OnKongButton();
      break;
    case EVENT_WIN:
      OnWinButton();
      break;
    case EVENT_PASS:
      OnPassButton();
      break;
    case EVENT_VOLUME_BUTTON:
      ToggleVolumePanel();
      break;
    case EVENT_MUSIC_BUTTON:
      ToggleMusic();
      break;
    case EVENT_SOUND_BUTTON:
      ToggleSound();
      break;
    case EVENT_SORT_BUTTON:
      AnimateSortHand();
      break;
    case EVENT_AUTO_PLAY_BUTTON:
      ToggleAutoPlay();
      break;
    case EVENT_HIDE_SKILL_BUTTON:
      SlideToolbar(0);
      break;
    case EVENT_SHOW_SKILL_BUTTON:
      SlideToolbar(1);
      break;
    case EVENT_VOLUME_PANEL_LEAVE:
      if (const auto* input = reinterpret_cast<const InputState*>(ev->param2)) {
        HideVolumePanelOnLeave(input->x, input->y);
      }
      break;
    case EVENT_MUSIC_SLIDER:
      OnMusicSliderChanged();
      break;
    case EVENT_SOUND_SLIDER:
      OnSoundSliderChanged();
      break;
    default:
      return 0;
  }
  return 1;
}

// --- table state and seat boards

void CMahjongTableView::ShowSeatedChairs(bool withReadyMarks) {
  // Pending arrivals are drawn first, so the posted event finds an empty mask and has nothing left
  // to do. This happens even when there are no services to list the chairs.
  ShowArrivedMarks();
  const net::IGameApp* services = TableLinks().services;
  if (services == nullptr) return;
  for (int chair = 0; chair < services->GetChairCount(); ++chair) {
    if (!services->IsSeatTaken(chair)) continue;
    CMahjongPlayerBoard* board = BoardOfChair(chair);
    if (board == nullptr) continue;
    board->ShowRankMark(chair);
    if (withReadyMarks && GetGameDataStore() != nullptr && GetGameDataStore()->IsChairStarted(chair)) {
      board->ShowReady();
    }
  }
}

// Null means either that the chair maps to no seat, which is logged, or that the seat has no
// board. Callers have to test for it.
CMahjongPlayerBoard* CMahjongTableView::BoardOfChair(int chair) const {
  const int seat = ChairToSeat(chair);
  if (seat < 0 || seat >= SEATS) {
    WriteRunLog("table: chair %d has no seat", chair);
    return nullptr;
  }
  return m_apPlayerBoards[size_t(seat)];
}

void CMahjongTableView::ShowTableState() {
  ShowSeatedChairs(true);
  const net::IGameApp* services = TableLinks().services;
  if (services == nullptr || IsLookerOn()) return;
  const shell::CGameApp* app = GetApplication();
  // In such a room the start button is not offered at all: the waiting display appears if no game
  // is running, and otherwise nothing more is shown.
  if (services->IsRoomOption2() && app != nullptr && app->GetCmdField9() == 0) {
    if (!services->IsGameRunning()) ShowWaitSolo();
    return;
  }
  // A hand in play has no start: the button would stand over the own hand.
  const IGameData* store = GetGameDataStore();
  // Without a data store the hand counts as not in play, so the button is shown.
  if (store == nullptr || !store->IsGamePlaying()) SetStartButtonShown(true);
}

// The button and the slogan go together; the casts give the list one common element type.
void CMahjongTableView::SetStartButtonShown(bool show) {
  for (CEngineObject* object : {static_cast<CEngineObject*>(m_pBtnStart), static_cast<CEngineObject*>(m_pSlogan)}) {
    ShowOrHide(object, show);
  }
}

// Ready marks are left out here because the game is starting, and OnGameStart follows once the
// boards are up to date.
void CMahjongTableView::RefreshSeatBoards() {
  ShowSeatedChairs(false);
  OnGameStart();
}

void CMahjongTableView::OnPlayerEntered(const uint8_t* playerRecord) {
  if (playerRecord == nullptr) return;
  const int chair = int(int32_t(platform::ReadLe32(playerRecord + PLAYER_RECORD_CHAIR)));
  if (BoardOfChair(chair) != nullptr) ShowArrivedMarkLater(chair);
}

void CMahjongTableView::ShowArrivedMarkLater(int chair) {
  // Only a damaged own chair puts a board on a chair past the bits: that one is marked at once.
  if (chair >= 32) {
    BoardOfChair(chair)->ShowRankMark(chair);
    return;
  }
  // An empty mask means that no show event is pending. Three arrivals in a row therefore post one
  // event, and the later two just add their bits.
  if (m_nArrivedChairs == 0) {
    EngineEvent show{GetId(), EVENT_SHOW_ARRIVED_MARKS, 0, 0};
    PostEvent(&show);
  }
  // The event is posted before the bit is set, which works because a posted event is handled after
  // this method has returned.
  m_nArrivedChairs |= 1u << chair;
}

void CMahjongTableView::ShowArrivedMarks() {
  // The board reads the chair's player as it is now: the last of a burst's arrivals.
  for (int chair = 0; m_nArrivedChairs != 0; ++chair) {
    const uint32_t bit = 1u << chair;
    if ((m_nArrivedChairs & bit) == 0) continue;
    // The bit is cleared before the board is drawn, and it is cleared even if the chair has no
    // board, so the loop always ends. With chairs 0 and 2 pending the mask goes from 5 to 4 to 0,
    // and the loop stops after chair 2.
    m_nArrivedChairs &= ~bit;
    if (CMahjongPlayerBoard* board = BoardOfChair(chair)) board->ShowRankMark(chair);
  }
}

// Pending marks are drawn before the board is cleared. In the other order, a player who came and
// left within one burst would get a mark on the board just emptied.
void CMahjongTableView::OnPlayerLeft(const uint8_t* playerRecord) {
  if (playerRecord == nullptr) return;
  // Clearing the board also clears its chair's start.
  ShowArrivedMarks();
  const int chair = int(int32_t(platform::ReadLe32(playerRecord + PLAYER_RECORD_CHAIR)));
  if (CMahjongPlayerBoard* board = BoardOfChair(chair)) board->Clear();
}

void CMahjongTableView::PlayArrangeTableSound() {
  ShowArrivedMarks();
  const int players = TableLinks().services != nullptr ? TableLinks().services->GetPlayerCount() : 0;
  for (int chair = 0; chair < players; ++chair) {
    CMahjongPlayerBoard* board = BoardOfChair(chair);
    if (board == nullptr) continue;
    // Clearing also drops the chair's start, so each board is rebuilt with its rank mark alone.
    board->Clear();
    board->ShowRankMark(chair);
  }
  PlayTableSound("snd_ArrageTable");
}

void CMahjongTableView::OnInitDone() {
  if (CMahjongPlayerBoard* board = m_apPlayerBoards[OWN_SEAT]) board->ShowRankMark(OwnChair());
}

// --- start button and auto-play

void CMahjongTableView::OnStartButton() {
  m_nAutoPlayStepCount = 0;
  IGameData* store = GetGameDataStore();
  // Spectators cannot start, and a press during a hand must not reset the table under it. The
  // auto-play step count is already zero by then.
  if (IsLookerOn() || (store != nullptr && store->IsGamePlaying())) return;
  SetStartButtonShown(false);
  ResetForNewRound();
  // The marks are drawn after the reset and before the request, so the table is ready when the
  // server answers.
  ShowSeatedChairs(true);
  RequestStartOrQuit();
}

void CMahjongTableView::RequestStartOrQuit() {
  if (TableLinks().requests == nullptr) return;
  std::string error;
  // A result of 1 means started. An offline client carries on whatever the result.
  const bool started = TableLinks().requests->RequestStartGame(error) == 1;
  const shell::CGameApp* app = GetApplication();
  if (started || (app != nullptr && app->IsOffline())) {
    m_nAutoPlayStepCount = 0;
    return;
  }
  // Without a start the table cannot go on: the client ends.
  platform::MessageBox(nullptr, error, "", platform::MB_OK | platform::MB_ICONINFORMATION);
  if (app != nullptr && app->GetMainWindow() != 0) {
    // The close message is posted, not sent, so this handler finishes before the window begins to
    // close.
    platform::PostMessage(reinterpret_cast<platform::HWND>(app->GetMainWindow()), platform::WM_CLOSE, 0, 0);
  }
}

// Works only while a hand is being played. Switching off is asked once, with m_bAutoPlayOffAsked
// blocking repeats; switching on is refused with a chat line until the pause since the last
// switch-off is over.
void CMahjongTableView::ToggleAutoPlay() {
  IGameData* store = GetGameDataStore();
  if (store == nullptr || !store->IsGamePlaying()) return;
  const int32_t chair = OwnChair();
  if (m_bAutoPlay) {
    if (m_bAutoPlayOffAsked) return;
    m_bAutoPlayOffAsked = true;
    SendTableMessage(TABLE_MESSAGE_AUTO_PLAY_OFF, sizeof chair, &chair, false);
    return;
  }
  const uint32_t now = GetTime();
  const uint32_t offAt = uint32_t(m_nAutoPlayOffTime);
  // An off time of 0 means that there is nothing to wait for. The unsigned subtraction stays right
  // when the millisecond counter wraps.
  if (offAt != 0 && now - offAt < AUTO_PLAY_REARM_MS) {
    // With offAt 10000 and now 12500, 2500 ms remain, and 2500 / 1000 + 1 tells the player 3
    // seconds. The added 1 keeps the line from ever saying 0.
    const int seconds = int((offAt + AUTO_PLAY_REARM_MS - now) / 1000 + 1);
    if (TableLinks().services != nullptr) {
      TableLinks().services->AddChatLine(
          Format(" <z=kv系统通知> #b您还需要%d秒才能再次开启托管功能!\r\n", seconds));
    }
    return;
  }
  SendTableMessage(TABLE_MESSAGE_AUTO_PLAY_ON, sizeof chair, &chair, false);
}

// --- sound, music and the volume panel

void CMahjongTableView::PlayTableSound(const char* name) {
  const shell::CGameApp* app = GetApplication();
  if (app != nullptr && app->IsKeepSilence()) return;
  PlaySound(name, 1, nullptr);
}

// The panel stays while the pointer is over its button. Otherwise the latch is released together
// with the panel, so that the button does not look pressed with nothing open.
void CMahjongTableView::HideVolumePanelOnLeave(int32_t x, int32_t y) {
  if (m_pBtnVolume == nullptr || !m_pBtnVolume->IsVisible() || m_pBtnVolume->HitTest(x, y)) return;
  m_pBtnVolume->SetLatched(false);
  if (m_pVolumePanel != nullptr) {
    m_pVolumePanel->Hide();
    m_pVolumePanel->Invalidate();
  }
}

// The button must not be null; both callers test it first.
void CMahjongTableView::SetSwitchImage(CImageButton* button, bool on) {
  ImagePlacement image;
  button->SetImage(GetImage(&image, on ? "btn_VolumeOn" : "btn_VolumeOff", 0), true);
}

void CMahjongTableView::ToggleMusic() {
  m_bMusicOn = !m_bMusicOn;
  if (m_pBtnMusicSwitch == nullptr) return;
  SetSwitchImage(m_pBtnMusicSwitch, m_bMusicOn);
  if (MusicModule* music = GetMusicModule()) {
    // The channel is turned down to 0, not stopped, and m_fMusicVolume is kept, so switching on
    // again restores the old level.
    music->SetChannelAttribute(uint32_t(m_hMusicChannel), CHANNEL_VOLUME, m_bMusicOn ? m_fMusicVolume : 0.0f);
  }
}

void CMahjongTableView::ToggleSound() {
  m_bSoundOn = !m_bSoundOn;
  if (m_pBtnSoundSwitch == nullptr) return;
  if (m_bSoundOn) {
    // Switching off overwrites m_fSoundVolume with 0, unlike the music volume, so the level is
    // read back from the slider.
    m_fSoundVolume = m_pSoundSlider != nullptr ? float(m_pSoundSlider->GetValueFraction()) : m_fSoundVolume;
  } else {
    m_fSoundVolume = 0.0f;
  }
  SetSwitchImage(m_pBtnSoundSwitch, m_bSoundOn);
}

void CMahjongTableView::ShowSkillButtons(int closed) {
  // Exactly one of the two is meant to show: the hide button while closed is 0, the show button
  // otherwise.
  const std::pair<CImageButton*, bool> buttons[] = {{m_pBtnHideSkill, closed == 0}, {m_pBtnShowSkill, closed != 0}};
  for (const auto& [button, show] : buttons) ShowOrHide(button, show);
}

// --- the one-second clock

void CMahjongTableView::OnClockTick() {
  // A running clock resets the expired count, which arms the time-out action for the next time the
  // clock reaches 0.
  if (GetClock() > 0) {
    m_nClockExpiredTicks = 0;
    CountDownClock();
    if (m_bAutoPlay && !IsLookerOn()) DoAutoPlayStep();
    return;
  }
  // The time-out action once per countdown; then, while nobody acts, the server hears of it now
  // and then.
  if (m_nClockExpiredTicks == 0) DoAutoAction();
  // The first tick at 0 acts and makes the count 1; the third tick makes it 3 and sends the first
  // report.
  ++m_nClockExpiredTicks;
  if (m_nClockExpiredTicks > 0 && m_nClockExpiredTicks % IDLE_REPORT_EVERY == IDLE_REPORT_FIRST && !IsLookerOn()) {
    SendTableMessage(TABLE_MESSAGE_IDLE, 0, nullptr, false);
  }
}

// --- see-cards

void CMahjongTableView::RequestSeeCards() {
  net::IGameApp* services = TableLinks().services;
  IGameData* store = GetGameDataStore();
  if (services == nullptr || !IsLookerOn() || services->IsRoomOption8()) return;
  // The request makes sense only for a spectator during a hand whose nearest row is still face
  // down.
  if (store == nullptr || !store->IsGamePlaying() || IsRowFaceUp(OWN_SEAT)) return;
  if (TableLinks().requests != nullptr) TableLinks().requests->RequestSeeCards();
  PlayTableSound("SndHitButton");
  if (m_pBtnAskCardView != nullptr) {
    // The button comes back after a pause, so that the players are not asked again and again.
    m_pBtnAskCardView->Enable(false);
    // Tasks already pending for the button are dropped first, since an older re-enable would cut
    // the new pause short.
    CancelObjectTasks(m_pBtnAskCardView->GetId());
    // Addressed to the button's own id, so the button is enabled again without the view taking
    // part.
    const EngineEvent again{m_pBtnAskCardView->GetId(), EVENT_BLOCK_ENABLED, 0, 0};
    StartTimer(SEE_CARDS_BUTTON_PAUSE_MS, &again);
  }
  char line[512];
  // The tag takes the colour in decimal, so 0x2C5858 is written as 2906200. A long name is cut at
  // the buffer's end.
  std::snprintf(line, sizeof line, " <c=%d>请求%s给我看牌\r\n", int(SEE_CARDS_ASK_COLOUR),
                services->GetSeatDisplayName(services->GetMyChair()).c_str());
  services->AddChatLine(line);
}

void CMahjongTableView::SendSeeCardsAnswer(uint32_t askerUserId, int allow) {
  net::IGameApp* services = TableLinks().services;
  if (services == nullptr) return;
  if (TableLinks().requests != nullptr) TableLinks().requests->RequestWatchPermission(askerUserId, uint32_t(allow));
  // The own chat shows the answer as the other players see it.
  uint8_t record[SEE_CARDS_ANSWER_BYTES] = {};
  const uint32_t words[] = {services->GetMyUserId(), services->GetRoomId(), services->GetTableNo(),
                            uint32_t(services->GetMyChair()), askerUserId, uint32_t(allow)};
  // Six words fill the first 24 bytes in the order listed; the other 16 stay zero.
  for (size_t i = 0; i < std::size(words); ++i) platform::WriteLe32(record + 4 * i, words[i]);
  OnSeeCardsAnswered(net::Bytes(record, sizeof record));
}

}  // namespace table
