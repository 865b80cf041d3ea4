/*
 * Opens the main window and decides what closing it means. OnClose picks one path in order:
 * already left, match, free to leave, or ask the player first. The paths that may go at once end
 * in Leave, which tells the server, leaves the table and destroys the window. When the player must
 * be asked, OnClose only shows a box and the window stays.
 */
#include "shell/frame/MainFrame.h"

#include "engine/scene/CEngineArea.h"
#include "net/GameAppServices.h"
#include "net/GameRequestClient.h"
#include "platform/InputState.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrameCalls.h"

namespace shell {

namespace {

constexpr int CLOSE_BOX_SECONDS = 5;
constexpr uint32_t NO_LEAVING_STYLE = 0x31;
constexpr uint32_t CONFIRM_LEAVE_STYLE = 0x35;

}  // namespace

bool CMainFrame::CreateAndShow(const std::string& title, CEngineArea* sceneRoot) {
  // On failure nothing has been started, so the caller has no engine to stop.
  if (!Create(title.c_str(), 0, 0, platform::RECT{}, nullptr)) return false;
  Start(sceneRoot);
  platform::ShowWindow(GetSafeHwnd(), platform::SW_SHOW);
  platform::SetFocus(GetSafeHwnd());
  platform::UpdateWindow(GetSafeHwnd());
  return true;
}

void CMainFrame::OnClose() {
  // The scene root's leave closes the window once the server let the player go.
  if (app_.HasLeftTable()) {
    DestroyWindow();
    return;
  }
  if (app_.IsMatchMode()) {
    const int state = app_.MatchState();
    // States 500 to 599 open the quit board; 499 or 600 leaves directly. Without a frame the
    // window just stays open.
    if (state >= MATCH_RUNNING_FIRST && state < MATCH_ENDED_FIRST) {
      if (frame_ != nullptr) frame_->ShowQuitBoard();
      return;
    }
    Leave();
    return;
  }
  net::CGameRequestClient* client = services_.GetRequestClient();
  // The order matters: a looker-on or a missing client never sends the leave check. An answer of 0
  // means leaving needs no question.
  if (app_.IsLookerOn() || client == nullptr || client->RequestLeaveCheck() == 0) {
    Leave();
    return;
  }
  PromptTarget* prompts = app_.GetPromptTarget();
  if (prompts == nullptr) return;  // nothing to ask with yet: the window stays
  if (app_.IsNoQuitRoom()) {
    prompts->ShowMessageBox(
        "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)", nullptr,
        nullptr, CLOSE_BOX_SECONDS, NO_LEAVING_STYLE, "jqf打牌");
    return;
  }
  // The scene root leaves when the box's confirm button sends this.
  const EngineEvent confirm{GetRootObject() != nullptr ? GetRootObject()->GetId() : 0, EVENT_LEAVE_GAME, 0, 0};
  // The event hangs on the confirm button only; the null beside it means the other choice sends
  // nothing.
  prompts->ShowMessageBox("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？", &confirm, nullptr,
                          CLOSE_BOX_SECONDS, CONFIRM_LEAVE_STYLE, "jqf疑问");
}

bool CMainFrame::Leave() {
  net::CGameRequestClient* client = services_.GetRequestClient();
  if (client != nullptr) {
    const auto userId = uint32_t(app_.GetMyUserId());
    const int32_t chair = app_.GetMyChair();
    if (app_.IsRoomOption(ROOM_OPTION_40)) {
      std::string text;
      // In these rooms the server can refuse: a non-zero result shows its text and returns before
      // the table is left.
      if (client->RequestLeaveGame(text, userId, chair) != 0) {
        if (PromptTarget* prompts = app_.GetPromptTarget()) {
          prompts->ShowMessageBox(text, nullptr, nullptr, CLOSE_BOX_SECONDS, 0, "");
        }
        return false;
      }
    } else {
      // This request's result is not looked at, so these rooms cannot hold the player back.
      client->RequestQuitTable(userId, chair);
    }
  }
  // Reached without a client too, so the player can still leave when no server connection object
  // exists.
  app_.LeaveTable();
  DestroyWindow();
  return true;
}

}  // namespace shell
