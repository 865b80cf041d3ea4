/*
 * Runs the table view's share of the game: it answers the idle kick, passes selected frame events
 * on to OnFrameDataEvent, sends the subsidy and reward requests and makes the replay panel.
 * Everything outside the view is reached through links_, whose pointers may be null, so the
 * methods test what they need and otherwise do nothing. The idle kick runs in steps:
 * LoadIdleKickSeconds must store a positive time before StartIdleKickTimer has any effect, and the
 * timer's event then arrives in HandleEvent. At the end, replaceable factories decide which
 * concrete view and side panel are built.
 */
#include "shell/frame/GameView.h"

#include <string>
#include <utility>

#include "shell/replay/CGameReplay.h"
#include "shell/replay/CMatchReplay.h"
#include "net/GameAppServices.h"
#include "net/GameRequestClient.h"
#include "platform/LittleEndian.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrame.h"

namespace shell {

namespace {

// The frame's data events that reach the framework's notices.
constexpr uint32_t EVENT_NAMED_RECORD = 80000063;
constexpr size_t NAMED_RECORD_TEXT = 32;
// 80000065 is not in this list, so HandleEvent swallows it without a notice.
constexpr uint32_t kNoticeEvents[] = {80000064, 80000066, 80000067, 80000068, 80000069, 80000070, 80000071};

constexpr int VIEW_BOX_SECONDS = 10;
constexpr uint32_t BOX_STYLE = 0x30;
constexpr const char* BOX_FACE = "jqf抱歉";

}  // namespace

int32_t CGameView::HandleEvent(EngineEvent* ev) {
  if (ev->eventId == EVENT_IDLE_KICK) {
    if (links_.app != nullptr) {
      if (PromptTarget* target = links_.app->GetPromptTarget()) {
        target->ShowQuitBox("由于您长时间没有开始游戏，系统请您离开游戏", VIEW_BOX_SECONDS, BOX_STYLE, BOX_FACE);
      }
    }
  } else if (ev->eventId == EVENT_NAMED_RECORD) {
    // param1 the record, param2 its size: the name is read only inside it.
    const auto* record = reinterpret_cast<const uint8_t*>(ev->param1);
    // The size must exceed 32 before byte 32 may be read; a record whose text there is empty
    // raises no notice.
    if (record != nullptr && ev->param2 > NAMED_RECORD_TEXT && record[NAMED_RECORD_TEXT] != 0) {
      OnFrameDataEvent(ev->eventId, ev->param1);
    }
  } else {
    for (uint32_t id : kNoticeEvents) {
      if (ev->eventId == id) OnFrameDataEvent(id, ev->param1);
    }
  }
  // Every event counts as handled, including ids that matched nothing above.
  return 1;
}

CGameFrame* CGameView::GetGameFrame() const { return CGameFrame::Current(); }

CEventQueue* CGameView::GetEventQueue() const {
  CGameFrame* frame = GetGameFrame();
  return frame != nullptr ? frame->GetEventQueue() : nullptr;
}

// Both room options must be set; one alone does not enable the kick.
bool CGameView::KicksIdlePlayers() const {
  return links_.app != nullptr && links_.app->IsRoomOption(ROOM_OPTION_40) && links_.app->IsRoomOption(ROOM_OPTION_80);
}

void CGameView::LoadIdleKickSeconds() {
  if (!KicksIdlePlayers() || links_.store == nullptr) return;
  const std::span<uint8_t> start = links_.store->GetStartData();
  // Needs 60 bytes of start data. With less, the previous seconds stay, at first NO_IDLE_KICK,
  // which keeps the timer from starting.
  if (start.size() >= START_DATA_IDLE_KICK_SECONDS + 4) {
    m_nIdleKickSeconds = int32_t(platform::ReadLe32(start.data() + START_DATA_IDLE_KICK_SECONDS));
  }
}

void CGameView::StartIdleKickTimer() {
  // Stopping first makes a repeated call restart the full wait instead of adding a second timer.
  StopIdleKickTimer();
  if (!KicksIdlePlayers() || m_hIdleKickTask != 0 || m_nIdleKickSeconds <= 0) return;
  // Addressed to this view's own id, so the expiry comes back to HandleEvent.
  const EngineEvent kick{GetId(), EVENT_IDLE_KICK, 0, 0};
  m_hIdleKickTask = StartTimer(uint32_t(m_nIdleKickSeconds) * 1000u, &kick);
}

void CGameView::StopIdleKickTimer() {
  if (m_hIdleKickTask == 0) return;
  CancelTask(m_hIdleKickTask);
  // Cleared so that a second stop does not cancel an old task id again.
  m_hIdleKickTask = 0;
}

void CGameView::SendRequest201302() {
  if (links_.app == nullptr || links_.requests == nullptr || !links_.app->IsRoomOption(ROOM_OPTION_NO_FORCED_QUIT)) {
    return;
  }
  std::string text;
  // The reply text is not used.
  links_.requests->Request201302(text);
}

void CGameView::ClaimSubsidyEx(int32_t value, int32_t kind) {
  if (links_.app == nullptr || links_.requests == nullptr) return;
  // The wait text is switched on before the request and off again with the same text before the
  // outcome is reported.
  links_.app->SetStatusText("正在领取低保，请稍等......", true);
  std::string text;
  int32_t amount = 0;
  const int result = links_.requests->ClaimSubsidyEx(text, value, kind, &amount);
  links_.app->SetStatusText("正在领取低保，请稍等......", false);
  links_.app->OnSubsidyResult(result != 0, text, kind, amount);
}

void CGameView::RequestSilverReward(int32_t kind) {
  if (links_.app == nullptr || links_.requests == nullptr) return;
  links_.app->SetStatusText("正在领取银子奖励，请稍等......", true);
  std::string text;
  const int result = links_.requests->RequestSilverReward(text, kind);
  links_.app->SetStatusText("正在领取银子奖励，请稍等......", false);
  // A non-zero result ends without a box; only on 0 is the returned text shown.
  if (result != 0) return;
  if (PromptTarget* target = links_.app->GetPromptTarget()) {
    target->ShowMessageBox(text, nullptr, nullptr, VIEW_BOX_SECONDS, BOX_STYLE, BOX_FACE);
  }
}

void CGameView::CreateReplayPanel() {
  CGameApp* app = links_.app;
  // An existing panel makes a second call do nothing, and an unregistered view makes none.
  if (app == nullptr || links_.replayHost == nullptr || m_pReplayPanel != nullptr || !IsRegistered()) return;
  if (!app->IsReplayMode() && !app->IsRoomFlag20000()) return;
  CReplayPanel* panel = app->IsMatchMode() ? static_cast<CReplayPanel*>(new CMatchReplay(links_.replayHost))
                                                : new CGameReplay(links_.replayHost);
  m_pReplayPanel = panel;
  // Registered with the view as its creator, the engine releases it with the view.
  AddObject(panel);
  panel->SetTopmost();
  panel->SetZ(REPLAY_PANEL_DEPTH);
  panel->SetMaxGap(REPLAY_PANEL_MAX_WAIT_MS);
  // A panel made only because of the room flag is not shown here.
  if (app->IsReplayMode()) panel->Show();
  panel->Invalidate();
}

namespace {

TableViewFactory& TableViews() {
  // Built on first use, so an installer that runs during static initialisation of another source
  // file still finds it constructed.
  static TableViewFactory factory;
  return factory;
}

SidePanelFactory& SidePanels() {
  static SidePanelFactory factory;
  return factory;
}

}  // namespace

void InstallTableViewFactory(TableViewFactory factory) { TableViews() = std::move(factory); }

void InstallSidePanelFactory(SidePanelFactory factory) { SidePanels() = std::move(factory); }

// The fallback view has default links, all null, so its requests and idle kick stay inactive.
CGameView* MakeTableView() { return TableViews() ? TableViews()() : new CGameView; }

CEngineArea* MakeSidePanel() { return SidePanels() ? SidePanels()() : new CEngineArea; }

}  // namespace shell
