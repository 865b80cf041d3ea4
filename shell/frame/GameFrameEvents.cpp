// The scene root's program events and the ways out of the table: the leave
// request with its confirmations, the quit board of a running tournament,
// the forced-quit request with a reason, the answer to another player's
// exit request; the tournament sign-up and withdraw buttons; and the
// openers of the settings board and the web pages.

#include <algorithm>
#include <cstdio>

#include "engine/controls/CEventQueue.h"
#include "engine/controls/CImageButton.h"
#include "engine/controls/DialogKeys.h"
#include "engine/scene/CEngineSprite.h"
#include "net/GameRequestClient.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/frame/FrameWindow.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "shell/frame/GameView.h"
#include "shell/web/PageOpener.h"
#include "shell/frame/SkinDialogs.h"

namespace shell {

namespace {

// Goes into the <c=...> tag of the waiting reminder, the chat line that OnExitRequest adds while
// an earlier exit request is still open.
constexpr uint32_t REMINDER_COLOUR = 2906200;
constexpr int BOX_SECONDS = 5;
constexpr uint32_t STYLE_NO_QUIT_BOX = 0x31;
constexpr uint32_t STYLE_PENALTY_BOX = 0x35;  // the countdown ends with Cancel
constexpr int32_t QUIT_BOARD_IMAGE_X = 23;
constexpr int32_t QUIT_BOARD_IMAGE_Y = 67;
constexpr int32_t QUIT_BOARD_BUTTON_Y = 163;
// The button offsets count from the board's left and top edges, while SetPosition places a button
// by its centre.
constexpr int32_t QUIT_BOARD_OK_X = 145;
constexpr int32_t QUIT_BOARD_CANCEL_X = 200;
constexpr double BUTTON_Z_ABOVE_BOARD = 0.1;
constexpr int32_t FORCE_QUIT_INPUT_LINES = 3;
constexpr double DETAIL_FADE_STEP = 0.2;

constexpr const char* NO_QUIT_TEXT =
    "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
constexpr const char* PENALTY_TEXT = "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？";

// Only the pointer events carry an InputState in param2; for queued records the same field is a
// length. The result can be null, so callers test it before reading a position.
const InputState* InputOf(const EngineEvent& ev) { return reinterpret_cast<const InputState*>(ev.param2); }

// The record that the event queue handed over in param1 (its length in param2).
net::Bytes QueuedRecord(const EngineEvent& ev) {
  // A null param1 forces the length to 0, so the handler gets an empty record whatever param2
  // says.
  return net::Bytes(reinterpret_cast<const uint8_t*>(ev.param1), ev.param1 != 0 ? ev.param2 : 0);
}

}  // namespace

CMahjongGameFrame::~CMahjongGameFrame() = default;

// Returns 1 for each id listed here, even when a null check made its case do nothing. Other ids go
// on to CGameFrame::HandleEvent, whose answer is passed back.
int32_t CMahjongGameFrame::HandleEvent(EngineEvent* ev) {
  switch (ev->eventId) {
    case EVENT_MATCH_BEGIN_SHOWN:
      // OnMatchBegin attaches this event to the end of its fade, so the request goes out once the
      // opening animation has faded.
      if (Requests() != nullptr) Requests()->Request201221();
      break;
    case EVENT_FORCE_QUIT_OK: {
      const auto* reason = reinterpret_cast<const char*>(ev->param1);
      if (Requests() != nullptr) Requests()->RequestExit(reason != nullptr ? reason : "");
      // 0 means no request pending, so the time is never stored as 0.
      App().NoteExitRequestSent(std::max<uint32_t>(GetTime(), 1));
      // The handler owns the reason's heap block. It is freed after RequestExit has read it, and
      // also when there is no request client.
      FreeEventBlock(ev->param1);
      // With the pointer cleared, the next ShowForceQuitDialog builds a new dialog without asking
      // this one whether it is shown.
      forceQuitDialog_ = nullptr;
      break;
    }
    case EVENT_FORCE_QUIT_CANCEL:
      forceQuitDialog_ = nullptr;
      break;
    case EVENT_EXIT_ANSWER:
      if (Requests() != nullptr) Requests()->RequestExitReply(uint32_t(ev->param1), uint32_t(ev->param2));
      break;
    case EVENT_ROUND_CHECK:
      SendRoundCheck();
      break;
    case EVENT_QUEUED_MATCH_END:
      if (eventQueue_ != nullptr) eventQueue_->DispatchNext();
      OnMatchEnd(QueuedRecord(*ev));
      // The record points into this block, so the block must outlive the OnMatchEnd call. The
      // result case below keeps the same order.
      FreeEventBlock(ev->param1);
      break;
    case EVENT_QUEUED_MATCH_RESULT:
      if (eventQueue_ != nullptr) eventQueue_->DispatchNext();
      ShowMatchResult(QueuedRecord(*ev));
      FreeEventBlock(ev->param1);
      break;
    case EVENT_SIGN_UP:
      RequestSignUp();
      break;
    case EVENT_WITHDRAW:
      RequestWithdraw();
      break;
    case EVENT_BUY_CHARACTER:
      // shownCharacter_ is -1 when the last card asked for had no match record; OpenClothesShop
      // ignores negative values.
      OpenClothesShop(shownCharacter_);
      break;
    case EVENT_USER_ACTION:
      OnUserAction(shownUserId_);
      break;
    case EVENT_CLEAR_SCORE:
      OpenPropsShop();
      break;
    case EVENT_DETAIL_RECHARGE:
      OpenPayPage();
      break;
    case EVENT_COUNTDOWN_TICK:
      UpdateCountdown();
      break;
    case EVENT_PLAYER_CARD:
      if (const InputState* input = InputOf(*ev))
        ShowPlayerCard(int32_t(ev->param1), input->x, input->y);
      break;
    case EVENT_PLAYER_CARD_HIDE: {
      const InputState* input = InputOf(*ev);
      // Moving from a player onto the detail board itself must not close it. With no input state
      // or no board this is false, and HideUserDetail then makes its own checks on the board and
      // the user.
      const bool onBoard = input != nullptr && detailBoard_ != nullptr && input->hovered == detailBoard_->GetId();
      if (!onBoard) HideUserDetail(int32_t(ev->param1));
      break;
    }
    case EVENT_DETAIL_ENTER:
      if (!detailPinned_ && detailBoard_ != nullptr) {
        // HideUserDetail's fade ends by hiding the board, so it has to be cancelled before fading
        // back in. From alpha 0.4, steps of 0.2 reach 1.0 in three.
        CancelObjectTasks(detailBoard_->GetId());
        StartFade(detailBoard_, DETAIL_FADE_STEP, 1.0, 0, nullptr);
      }
      break;
    case EVENT_DETAIL_LEAVE: {
      const InputState* input = InputOf(*ev);
      // The position is tested again because a leave event alone does not prove that the pointer
      // is outside the board's area. A pinned board stays up either way.
      if (!detailPinned_ && detailBoard_ != nullptr && input != nullptr && !detailBoard_->HitTest(input->x, input->y))
        HideUserDetail(shownUserId_);
      break;
    }
    case EVENT_DETAIL_CLOSE:
      // Unpinning lets the enter and leave events work again the next time the board opens. The
      // board and the clear-score button go at once, without the fade that HideUserDetail uses.
      detailPinned_ = false;
      for (CEngineObject* part : {static_cast<CEngineObject*>(detailBoard_), static_cast<CEngineObject*>(clearScoreButton_)}) {
        if (part == nullptr) continue;
        part->Hide();
        part->Invalidate();
      }
      break;
    case EVENT_FRAME_SETTINGS:
      OpenSettings();
      break;
    case EVENT_FRAME_HELP:
      OpenRecharge();
      break;
    case EVENT_FRAME_SHOP:
      OpenShopPage();
      break;
    case EVENT_FRAME_CLOSE:
    case EVENT_CLOSE_WINDOW:
      // Closing here sends no leave request. LeaveGame posts the same close, but only after its
      // own request was not refused.
      Window().PostClose();
      break;
    case EVENT_LEAVE_GAME:
      LeaveGame();
      break;
    case EVENT_TOGGLE_MAXIMIZE:
      ToggleMaximize();
      break;
    case EVENT_MINIMIZE:
      MinimizeWindow();
      break;
    case EVENT_TITLE_DRAG:
      OnDragMove();
      break;
    case EVENT_TITLE_PRESS:
      if (const InputState* input = InputOf(*ev)) OnDragStart(input->x, input->y);
      break;
    case EVENT_TITLE_RELEASE:
      OnDragEnd();
      break;
    case EVENT_AWARD_PAGE:
      OpenAwardPage();
      break;
    case EVENT_EXCHANGE_PAGE:
      OpenExchangePage();
      break;
    default:
      return CGameFrame::HandleEvent(ev);
  }
  return 1;
}

// The tests run in order and the first match decides: a looker-on, a failed leave check, a recent
// exit request, the forced-quit room, the no-quit room, and last the penalty question. Moving the
// reminder below the forced-quit test would let the player open a new request while one is
// waiting.
void CGameFrame::OnExitRequest() {
  if (App().IsLookerOn()) {
    LeaveGame();
    return;
  }
  // A leave check that fails or is refused leaves through the server's own
  // leave request; its success also brings the room's current type word.
  if (Requests() == nullptr || Requests()->RequestLeaveCheck() == 0) {
    LeaveGame();
    return;
  }
  const uint32_t last = App().LastExitRequestTime();
  // Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFF00 to
  // 0x00000100 it gives 512. A last value of 0 means no request, which is tested before elapsed
  // counts.
  const uint32_t elapsed = GetTime() - last;
  if (App().IsGameRunning() && last != 0 && elapsed < EXIT_REQUEST_REMINDER_MS) {
    char line[160];
    std::snprintf(line, sizeof line, " <c=%d>已经请求退出，请耐心等候其他玩家回应(%d秒)。\r\n", REMINDER_COLOUR,
                  int(EXIT_REQUEST_REMINDER_MS / 1000 - elapsed / 1000));
    AddChatLine(line);
    return;
  }
  if (App().UseForcedQuit()) {
    ShowForceQuitDialog();
    return;
  }
  if (App().IsNoQuitRoom()) {
    // Neither button has an event, so the box only informs and the player stays at the table.
    ShowMessageBox(NO_QUIT_TEXT, nullptr, nullptr, BOX_SECONDS, STYLE_NO_QUIT_BOX, SKIN_FACE_PLAYING);
    return;
  }
  // OK sends this event back to the frame, where HandleEvent runs LeaveGame. Cancel has no event,
  // and the style makes the countdown end as Cancel, so an unanswered box keeps the player in the
  // game.
  const EngineEvent leave{GetId(), EVENT_LEAVE_GAME, 0, 0};
  ShowMessageBox(PENALTY_TEXT, &leave, nullptr, BOX_SECONDS, STYLE_PENALTY_BOX, SKIN_FACE_QUESTION);
}

void CGameFrame::LeaveGame() {
  std::string refusal;
  // A nonzero answer is a refusal, whose text is shown while the table and the window stay.
  // Without a request client the result is 0 and the player leaves directly.
  const int refused = Requests() != nullptr
                          ? Requests()->RequestLeaveGame(refusal, uint32_t(App().GetMyUserId()), App().GetMyChair())
                          : 0;
  if (refused != 0) {
    ShowMessageBox(refusal, nullptr, nullptr, BOX_SECONDS, 0, std::string());
    return;
  }
  App().LeaveTable();
  Window().PostClose();
}

void CGameFrame::ShowQuitBoard() {
  // The board is built on the first call and reused later; each call centres it again, since the
  // table area may have changed.
  if (quitBoard_ == nullptr) {
    ImagePlacement board;
    ImagePlacement sureQuit;
    GetImage(&board, SKIN_SYSTEM_BOARD, 0);
    GetImage(&sureQuit, SKIN_SURE_QUIT, 0);
    quitBoard_ = CreateSprite(board.width, board.height, SPRITE_DEFAULT_COLOUR_KEY);
    if (quitBoard_ == nullptr) return;
    quitBoard_->DrawImage(&board, 0, 0, 0, 0, 0.0, 1.0);
    quitBoard_->DrawImage(&sureQuit, QUIT_BOARD_IMAGE_X, QUIT_BOARD_IMAGE_Y, -1, -1, 0.0, 1.0);
    quitBoard_->RaiseToDialogLayer();
    quitBoard_->SetDraggable(true);
    // The targets differ: OK asks the frame to close the window, while Cancel tells the board to
    // hide itself. The list reads the board's id, so it can only be filled once the board exists.
    const struct {
      const char* image;
      EngineEvent click;
      int32_t x;
    } buttons[] = {{SKIN_BUTTON_GAMESET_OK, {GetId(), EVENT_CLOSE_WINDOW, 0, 0}, QUIT_BOARD_OK_X},
                   {SKIN_BUTTON_GAMESET_CANCEL, {quitBoard_->GetId(), EVENT_HIDE_OBJECT, 0, 0}, QUIT_BOARD_CANCEL_X}};
    CImageButton* made[2] = {};
    for (size_t i = 0; i < 2; ++i) {
      const auto& spec = buttons[i];
      auto* button = new CImageButton;
      AddObject(button);
      ImagePlacement image;
      GetImage(&image, spec.image, 0);
      button->Create(&image, &spec.click, 0, OBJECT_FLAG_PIXEL_HIT);
      button->SetZ(quitBoard_->GetZ() + BUTTON_Z_ABOVE_BOARD);
      // Placed against the board's present corner; the follow link set next carries the button
      // along when the board is centred below or dragged.
      button->SetPosition(quitBoard_->GetLeft() + spec.x, quitBoard_->GetTop() + QUIT_BOARD_BUTTON_Y);
      quitBoard_->AddChild(button, CHILD_LINK_FOLLOW_ALL);
      made[i] = button;
    }
    DialogKeys::AnswerWith(*quitBoard_, made[0], made[1]);
  }
  const EngineRect r = GetMainGameRect();
  quitBoard_->SetPosition(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2);
  quitBoard_->Show();
  quitBoard_->Invalidate();
}

void CGameFrame::RequestSignUp() {
  if (Requests() != nullptr) Requests()->Request201231();
  if (signUpButton_ == nullptr) return;
  // Disabled until the timer's event reaches the button, so quick repeated clicks do not send the
  // request again.
  signUpButton_->Enable(false);
  const EngineEvent enable{signUpButton_->GetId(), EVENT_BLOCK_ENABLED, 0, 0};
  StartTimer(BUTTON_REENABLE_MS, &enable);
}

void CGameFrame::RequestWithdraw() {
  if (Requests() != nullptr) Requests()->Request201232();
  if (withdrawButton_ == nullptr) return;
  withdrawButton_->Enable(false);
  const EngineEvent enable{withdrawButton_->GetId(), EVENT_BLOCK_ENABLED, 0, 0};
  StartTimer(BUTTON_REENABLE_MS, &enable);
}

void CGameFrame::OpenSettings() {
  if (mainGame_ == nullptr) return;
  EngineEvent open{mainGame_->GetId(), EVENT_OPEN_SETTINGS, 0, 0};
  SendEvent(&open);
}

void CGameFrame::OpenShopPage() {
  if (links_.pages == nullptr) return;
  const std::string host = links_.pages->ShopHost();
  if (!host.empty()) links_.pages->OpenUrlInHall(host, 1);
}

void CGameFrame::OpenClothesShop(int32_t character) {
  if (character < 0 || links_.pages == nullptr) return;
  const std::string host = links_.pages->ShopHost();
  if (host.empty()) return;
  char path[40];
  // The prefix takes 12 characters and a non-negative 32-bit number at most 10, so with the
  // terminator 23 of the 40 bytes are used.
  std::snprintf(path, sizeof path, "/?clothesid=%d", character);
  OpenServerPage("http://" + host + path);
}

void CMahjongGameFrame::OpenPayPage() {
  if (links_.pages == nullptr) return;
  const std::string host = links_.pages->PayHost();
  if (!host.empty()) OpenServerPage("http://" + host);
}

void CMahjongGameFrame::OpenPropsShop() {
  if (links_.pages == nullptr) return;
  const std::string host = links_.pages->ShopHost();
  if (!host.empty()) OpenServerPage("http://" + host + "/props");
}

// Uses links_.pages without a test, so a caller must have checked it, as the shop and pay page
// openers do. Offline the page opens through OpenUrl, otherwise inside the hall.
void CGameFrame::OpenServerPage(const std::string& url) {
  if (App().IsOffline())
    links_.pages->OpenUrl(url, 0);
  else
    links_.pages->OpenUrlInHall(url, 1);
}

void CDuoGameFrame::OpenRecharge() {
  if (links_.pages != nullptr) links_.pages->OpenWebRecharge();
}

void CGameFrame::ShowForceQuitDialog() {
  // Keeps to one dialog at a time: a second exit attempt leaves the open one, and the reason being
  // typed, alone.
  if (forceQuitDialog_ != nullptr && forceQuitDialog_->IsShown()) return;
  SkinDialogFactory* dialogs = GetSkinDialogs();
  if (dialogs == nullptr) return;
  char text[256];
  std::snprintf(text, sizeof text,
                "游戏还没结束，强退操作将扣除大量%s。输入理由请求其他玩家同意。（最多30个汉字，最多请求2次）",
                App().IsSilverRoom() ? "银两" : "积分");
  // The OK event starts with param1 as 0; by the time it reaches HandleEvent, param1 is expected
  // to hold the reason's heap copy.
  const EngineEvent ok{GetId(), EVENT_FORCE_QUIT_OK, 0, 0};
  const EngineEvent cancel{GetId(), EVENT_FORCE_QUIT_CANCEL, 0, 0};
  CEngineBlock* dialog =
      dialogs->BuildForcedQuitReason(this, text, ok, cancel, FORCE_QUIT_INPUT_LINES, FORCE_QUIT_REASON_BYTES, "请求强退");
  if (dialog == nullptr) return;
  dialog->SetDraggable(true);
  dialog->SetZ(BOX_Z_BASE);
  PlaySound(SKIN_SOUND_HI, 1, nullptr);
  dialog->Show();
  const EngineRect r = GetMainGameRect();
  dialog->SetPosition((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  dialog->Invalidate();
  // Stored only after the dialog was built, so a failed build leaves the member as it was.
  forceQuitDialog_ = dialog;
}

}  // namespace shell
