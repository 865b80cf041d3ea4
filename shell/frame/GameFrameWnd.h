#pragma once
// The client's only top-level window at the framework level: the engine's
// host window filling the work area, where socket notifications are
// dispatched to the notification sink under the engine lock, where the
// hall's records arrive, where the window's timers run (hall watch, match
// notices, close after a partner left, server pulse) and where the match
// notice page and opened web addresses come back from their worker threads.
// UI thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/CGlimwellWnd.h"
#include "shell/hall/HallLink.h"
#include "shell/web/NoticeDownload.h"

namespace net {
class CGameNotifySink;
class CGameRequestClient;
class IGameApp;
struct SocketNotifyBody;
struct SocketNotifyHeader;
}  // namespace net

namespace shell {

class CGameApp;
class GameFrameCalls;

class CGameFrameWnd : public CGlimwellWnd, public HallEvents {
 public:
  static constexpr platform::UINT WM_FRAME_INIT_DONE = 34225;
  // wParam: a chat line for the side panel. It carries a pointer, so it is
  // only ever posted within the process: no message from outside (the hall's
  // transport) is turned into it.
  static constexpr platform::UINT WM_FRAME_SUBSYSTEM_EVENT = 34229;
  static constexpr platform::UINT WM_FRAME_NOTICE_READY = NoticeDownload::WM_FRAME_NOTICE_READY;
  static constexpr platform::UINT WM_FRAME_URL_OPENED = 34328;
  // Posted after a large notification: by the time it is handled, what the
  // notification's handling took is released and its memory is given back.
  static constexpr platform::UINT WM_FRAME_GIVE_BACK_HEAP = 34329;
  static constexpr uint32_t LARGE_NOTIFY_BYTES = 1u << 20;

  static constexpr platform::UINT_PTR TIMER_HALL_WATCH = 1;
  static constexpr platform::UINT_PTR TIMER_NOTICE = 2;
  static constexpr platform::UINT_PTR TIMER_PARTNER_QUIT = 3;
  static constexpr platform::UINT_PTR TIMER_PULSE = 5;
  static constexpr platform::UINT HALL_WATCH_MS = 1000;
  // The watch may come this much late: it rides on a wake-up the window has
  // anyway (an animation's frame) instead of waking a resting client itself.
  static constexpr platform::UINT HALL_WATCH_TOLERANCE_MS = 250;
  static constexpr platform::UINT PARTNER_QUIT_MS = 3000;
  static constexpr int PULSE_SECONDS = 60;
  static constexpr platform::LONG FRAME_STYLE = static_cast<platform::LONG>(0x830A0000u);
  static constexpr const char* WINDOW_CLASS = "GameFrameWnd";

  static constexpr uint32_t EVENT_SHOW_NOTICE_TEXT = 80000072;
  static constexpr uint32_t EVENT_SUBSYSTEM_CHAT_LINE = 80000057;
  static constexpr const char* SUBSYSTEM_NAME = "SubSystem";

  // The request client and the notification sink are those of `services`.
  CGameFrameWnd(CGameApp& app, net::IGameApp& services);
  ~CGameFrameWnd() override;

  // Creates the window over the whole work area with the frame's own style;
  // the style and rectangle asked for are replaced.
  platform::BOOL Create(const char* title, platform::LONG style, platform::DWORD exStyle,
                        const platform::RECT& rect, platform::HWND parent) override;

  // The scene root's calls, once it exists.
  void SetGameFrame(GameFrameCalls* frame) { frame_ = frame; }

  void SetPulseTimer(int seconds);
  void StartPulseTimer() { SetPulseTimer(PULSE_SECONDS); }
  // The match notice download every `seconds` (the match-mode init record);
  // 0 or less starts nothing.
  void StartNoticeTimer(int seconds);
  virtual void OnDisconnected();
  // HallEvents: a partner's departure record (word 3 the chair) closes the
  // window after a while; lookers-on and player details go to the scene root.
  void OnPartnerQuit(std::span<const uint8_t> record) override;
  // Once the server has ended my game, a partner's departure no longer
  // closes the window.
  void ClearActiveTableFlag() { activeTable_ = false; }
  void OnLookerOnArrived(PlayerRecord& record) override;
  void ShowPlayerDetail(const PlayerRecord& record) override;
  void ShowNoticeText(const std::string& text);
  // Fetches the room's notice text in the background; the side panel starts
  // it once it has written its welcome line.
  void StartNoticeDownload();
  // Opens the address in the user's browser on a worker thread; the answer
  // comes back as WM_FRAME_URL_OPENED.
  void StartUrlOpener(const std::string& url);

  // The running timer's id (1, 2, 3 or 5), 0 when it does not run.
  platform::UINT_PTR TimerId(platform::UINT_PTR timer);
  size_t NoticeJobCount() const { return noticeJobs_.size(); }

 protected:
  platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) override;
  virtual platform::LRESULT OnCreate();
  virtual void OnClose();
  void OnTimer(platform::UINT_PTR id);
  void CheckHallAlive();
  void OnServerPacket(net::SocketNotifyHeader* header, net::SocketNotifyBody* body);
  void OnGiveBackHeap();
  void OnNoticeDownloaded(NoticeDownload* job);
  void OnUrlThreadDone();
  void OnSubsystemEvent(const char* line);
  void OnDestroy();
  // The engine event to the side panel; nothing without one.
  void SendToSubSystem(uint32_t eventId, uintptr_t param1);

  CGameApp& app_;
  net::IGameApp& services_;
  GameFrameCalls* frame_ = nullptr;

 private:
  void DispatchNotify(uint32_t id, const uint8_t* data, uint32_t size);
  // The id kept for timer 1, 2, 3 or 5 (0 when it does not run).
  platform::UINT_PTR& TimerSlot(platform::UINT_PTR timer);
  void StartTimer(platform::UINT_PTR timer, platform::UINT periodMs, platform::UINT toleranceMs = 0);
  void StopTimer(platform::UINT_PTR timer);

  platform::UINT_PTR hallWatchTimer_ = 0;
  platform::UINT_PTR noticeTimer_ = 0;
  platform::UINT_PTR partnerQuitTimer_ = 0;
  platform::UINT_PTR pulseTimer_ = 0;
  std::vector<std::unique_ptr<NoticeDownload>> noticeJobs_;
  uint32_t lastNotifyTick_ = 0;  // when the last socket notification came
  bool connectionClosed_ = false;
  bool heapGiveBackPosted_ = false;  // one give-back waits for a run of large notifications
  bool activeTable_ = true;
};

}  // namespace shell
