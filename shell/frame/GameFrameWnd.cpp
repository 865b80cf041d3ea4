/*
 * Runs the client's main window: its messages enter through WindowProc and go to a handler for
 * timers, hall records, worker-thread answers or server notifications. A notification passes
 * through OnServerPacket to DispatchNotify, which calls the sink under the engine lock; a closed
 * connection or an exception there ends in OnDisconnected. The four timers keep their ids in slots
 * reached through TimerSlot, with 0 for a stopped one. Text for the side panel goes through
 * SendToSubSystem as a direct call. Worker threads touch no members here and answer by posted
 * message, so the state needs no lock of its own.
 */
#include "shell/frame/GameFrameWnd.h"

#include <exception>
#include <string>
#include <thread>

#include "engine/core/EngineLog.h"
#include "engine/core/EngineSystem.h"
#include "engine/scene/CEngineArea.h"
#include "engine/scene/ObjectModule.h"
#include "net/GameAppServices.h"
#include "net/GameCommThread.h"
#include "net/GameNotifySink.h"
#include "net/GameRequestClient.h"
#include "net/WireFormat.h"
#include "platform/BrowserLauncher.h"
#include "platform/Cursor.h"
#include "platform/DisplayBackend.h"
#include "platform/HeapHugePages.h"
#include "platform/InputState.h"
#include "platform/LittleEndian.h"
#include "platform/MessageLoop.h"
#include "platform/MonotonicClock.h"
#include "platform/Timer.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrameCalls.h"
#include "shell/hall/HallPeer.h"
#include "shell/app/ProgramPaths.h"

namespace shell {

namespace {

constexpr int QUIT_BOX_SECONDS = 30;
constexpr uint32_t QUIT_BOX_STYLE = 0x31;
constexpr int PARTNER_QUIT_TEXT_SECONDS = 3;
// The chair is read from bytes 12 to 15, so a record needs 16 bytes before OnPartnerQuit may look
// at it.
constexpr size_t PARTNER_RECORD_MIN_BYTES = 16;  // words 0 to 3

// Frees a posted notification's records however the handling ends.
struct NotifyRecords {
  net::SocketNotifyHeader* header;
  net::SocketNotifyBody* body;
  ~NotifyRecords() { net::FreeNotifyRecords(header, body); }
};

// The engine lock held for one dispatch, given back on every path.
class EngineLock {
 public:
  explicit EngineLock(GameCore* core) : core_(core) { core_->Lock(); }
  ~EngineLock() { core_->Unlock(); }
  EngineLock(const EngineLock&) = delete;
  EngineLock& operator=(const EngineLock&) = delete;

 private:
  GameCore* core_;
};

// Where the player sat, for the disconnect box: the room's welcome name and
// location joined by '_'; the one the room gives when it gives only one;
// the table's number (counted from 1) when it gives neither.
std::string SeatPlaceText(const RoomBlock& room, int tableNo) {
  const std::string welcome = FieldText(room.welcomeName), location = FieldText(room.location);
  if (!welcome.empty() && !location.empty()) return welcome + "_" + location;
  // At least one of the two is empty here, so joining them yields the other without a stray '_'.
  if (!welcome.empty() || !location.empty()) return welcome + location;
  // Table numbers count from 0 inside the program: tableNo 0 gives "第1桌".
  return "第" + std::to_string(tableNo + 1) + "桌";
}

}  // namespace

// Both arguments are kept as references, so the application and its services must outlive the
// window.
CGameFrameWnd::CGameFrameWnd(CGameApp& app, net::IGameApp& services) : app_(app), services_(services) {}

CGameFrameWnd::~CGameFrameWnd() {
  // The window goes while this level still handles its WM_DESTROY.
  DestroyWindow();
}

platform::BOOL CGameFrameWnd::Create(const char* title, platform::LONG, platform::DWORD exStyle,
                                     const platform::RECT&, platform::HWND parent) {
  platform::RegisterClass(platform::WNDCLASS{platform::CS_DBLCLKS, platform::DefWindowProc,
                                             platform::LoadCursor(nullptr, platform::IDC_ARROW), WINDOW_CLASS});
  // The work area need not begin at 0,0, so its size is taken as a difference: top 40 and bottom
  // 1080 give a height of 1040.
  const platform::RECT area = platform::GetWorkArea();
  return CreateEx(exStyle, WINDOW_CLASS, title, FRAME_STYLE, area.left, area.top, area.right - area.left,
                  area.bottom - area.top, parent);
}

// Returns a reference so that StartTimer and StopTimer can write the slot. An id other than 1, 2
// or 3 lands on the pulse slot, so pass one of the four timer constants.
platform::UINT_PTR& CGameFrameWnd::TimerSlot(platform::UINT_PTR timer) {
  switch (timer) {
    case TIMER_HALL_WATCH: return hallWatchTimer_;
    case TIMER_NOTICE: return noticeTimer_;
    case TIMER_PARTNER_QUIT: return partnerQuitTimer_;
    default: return pulseTimer_;
  }
}

platform::UINT_PTR CGameFrameWnd::TimerId(platform::UINT_PTR timer) { return TimerSlot(timer); }

void CGameFrameWnd::StartTimer(platform::UINT_PTR timer, platform::UINT periodMs, platform::UINT toleranceMs) {
  // The returned id goes into the slot, where a nonzero value is what lets StopTimer kill the
  // timer later.
  TimerSlot(timer) = platform::SetCoalescableTimer(GetSafeHwnd(), timer, periodMs, nullptr, toleranceMs);
}

void CGameFrameWnd::StopTimer(platform::UINT_PTR timer) {
  platform::UINT_PTR& slot = TimerSlot(timer);
  // An empty slot makes a stop do nothing, so callers may stop a timer without knowing whether it
  // runs.
  if (slot == 0) return;
  platform::KillTimer(GetSafeHwnd(), timer);
  slot = 0;
}

void CGameFrameWnd::SetPulseTimer(int seconds) {
  StopTimer(TIMER_PULSE);
  // The seconds must be positive, since they are multiplied without a check: 60 becomes 60000 ms.
  StartTimer(TIMER_PULSE, platform::UINT(seconds) * 1000);
}

void CGameFrameWnd::StartNoticeTimer(int seconds) {
  // Stopping comes before the check, so a call with 0 also ends a notice timer that was already
  // running.
  StopTimer(TIMER_NOTICE);
  // A period of 0 would fetch without pause.
  if (seconds > 0) StartTimer(TIMER_NOTICE, platform::UINT(seconds) * 1000);
}

platform::LRESULT CGameFrameWnd::OnCreate() {
  const platform::LRESULT result = Default();
  // A result of -1 refuses the window, so the watch timer and the flasher are set up after this
  // check.
  if (result == -1) return result;
  StartTimer(TIMER_HALL_WATCH, HALL_WATCH_MS, HALL_WATCH_TOLERANCE_MS);
  const platform::HWND self = GetSafeHwnd();
  // The lambda holds the window handle by value, and OnDestroy takes it back before that handle
  // goes stale. An active window is not flashed, as the player is already there.
  SetMainWindowFlasher([self] {
    if (platform::GetActiveWindow() != self) platform::FlashWindow(self);
  });
  return result;
}

void CGameFrameWnd::OnClose() { DestroyWindow(); }

void CGameFrameWnd::OnDestroy() {
  SetMainWindowFlasher(nullptr);
  // Timers are killed by window handle, so this has to happen while the window still exists.
  for (platform::UINT_PTR timer : {TIMER_HALL_WATCH, TIMER_NOTICE, TIMER_PARTNER_QUIT, TIMER_PULSE}) StopTimer(timer);
  // Running downloads are cancelled and waited for: nothing outlives its job.
  noticeJobs_.clear();
  // The main window's end ends the message loop.
  platform::PostQuitMessage(0);
}

void CGameFrameWnd::OnTimer(platform::UINT_PTR id) {
  switch (id) {
    case TIMER_HALL_WATCH:
      CheckHallAlive();
      break;
    case TIMER_NOTICE:
      StartNoticeDownload();
      break;
    case TIMER_PARTNER_QUIT:
      // A window timer repeats until killed; stopping it on its first tick makes this one fire
      // once.
      StopTimer(TIMER_PARTNER_QUIT);
      // The flag is tested when the delay ends, not when it starts, so a ClearActiveTableFlag call
      // during the 3 seconds still prevents the close.
      if (activeTable_ && app_.GetMainWindow() != 0) {
        platform::PostMessage(reinterpret_cast<platform::HWND>(app_.GetMainWindow()), platform::WM_CLOSE, 0, 0);
      }
      break;
    case TIMER_PULSE:
      if (net::CGameRequestClient* client = services_.GetRequestClient()) client->RequestPulse();
      break;
    default:
      break;
  }
}

void CGameFrameWnd::CheckHallAlive() {
  if (app_.IsOffline()) return;
  HallPeer* hall = app_.GetHallPeer();
  // A missing hall peer does not count as a dead hall. Here the message loop is ended directly,
  // without going through OnClose.
  if (hall != nullptr && !hall->IsHallAlive()) platform::PostQuitMessage(0);
}

void CGameFrameWnd::StartNoticeDownload() {
  const int gameId = app_.GetGameId();
  // Game 12 in room 3 fetches /notify/game/12.txt and stores it in the temp folder as 3_12.txt, so
  // rooms do not share a file.
  const std::string path = "/notify/game/" + std::to_string(gameId) + ".txt";
  const std::string localFile =
      GetTempDir() + std::to_string(app_.Room().roomNumber) + "_" + std::to_string(gameId) + ".txt";
  auto job = std::make_unique<NoticeDownload>(GetSafeHwnd(), FieldText(app_.Room().noticeHost), path, localFile);
  // The job starts before it is in the list, yet its answer finds it there: the message is handled
  // on this same thread, after this method has returned.
  job->Start();
  noticeJobs_.push_back(std::move(job));
}

void CGameFrameWnd::OnNoticeDownloaded(NoticeDownload* job) {
  // Only a job of ours is looked at; it stays in the list until the window goes.
  bool ours = false;
  // The pointer came in a message, so it is compared with the kept jobs and not dereferenced until
  // one matches.
  for (const auto& kept : noticeJobs_) ours = ours || kept.get() == job;
  if (!ours || !job->Downloaded()) return;
  if (std::optional<std::string> text = NoticeDownload::TakeText(job->LocalFile())) ShowNoticeText(*text);
}

void CGameFrameWnd::ShowNoticeText(const std::string& text) {
  // The event carries a bare pointer into the string, which holds for the duration of this call; a
  // receiver that keeps the text has to copy it.
  SendToSubSystem(EVENT_SHOW_NOTICE_TEXT, reinterpret_cast<uintptr_t>(text.c_str()));
}

void CGameFrameWnd::OnSubsystemEvent(const char* line) {
  if (line != nullptr) SendToSubSystem(EVENT_SUBSYSTEM_CHAT_LINE, reinterpret_cast<uintptr_t>(line));
}

void CGameFrameWnd::SendToSubSystem(uint32_t eventId, uintptr_t param1) {
  // The cast gives null for a missing module as well as for one of another type, and the event is
  // then dropped.
  auto* objects = dynamic_cast<ObjectModule*>(GetCore()->FindModule(MODULE_ID_OBJECT));
  CEngineObject* subSystem = objects != nullptr ? objects->FindObjectByName(SUBSYSTEM_NAME) : nullptr;
  if (subSystem == nullptr) return;
  EngineEvent event{0, eventId, param1, 0};
  subSystem->HandleEvent(&event);
}

void CGameFrameWnd::StartUrlOpener(const std::string& url) {
  // The handle is read here on the UI thread; the detached worker must not use this object, which
  // may be gone before the browser call returns.
  const platform::HWND window = GetSafeHwnd();
  // The thread keeps its own copy: the answer carries nothing that a window
  // destroyed before it arrives would have to free.
  std::thread([url, window] {
    if (!platform::OpenWebAddress(url)) WriteRunLog("address not opened (only http and https are)");
    // Posted after a failure too, so the status text is cleared either way.
    platform::PostMessage(window, WM_FRAME_URL_OPENED, 0, 0);
  }).detach();
}

void CGameFrameWnd::OnUrlThreadDone() { app_.SetStatusText("", false); }

void CGameFrameWnd::OnServerPacket(net::SocketNotifyHeader* header, net::SocketNotifyBody* body) {
  // Takes ownership of both records first, so the early returns below free them as well.
  const NotifyRecords records{header, body};
  // Set ahead of the checks, so ignored notifications also move this time.
  lastNotifyTick_ = platform::GetTickCount();
  net::CGameRequestClient* client = services_.GetRequestClient();
  // A notification whose object id differs from the current client's belongs to another connection
  // object and is dropped.
  if (client == nullptr || header == nullptr || body == nullptr || header->objectId != client->GetObjectId()) return;
  // After the connection was closed here nothing more of it is handled.
  if (connectionClosed_) return;
  const uint32_t id = body->MessageId();
  if (id == net::SOCKET_EVENT_CLOSED || id == net::SOCKET_EVENT_ERROR) {
    OnDisconnected();
    return;
  }
  DispatchNotify(id, body->data, uint32_t(body->length));
  // The records are still held until this method returns, so the heap is trimmed by a later
  // message instead of here. The flag takes the result of the post: if posting fails, the next
  // large notification tries again.
  if (uint32_t(body->length) >= LARGE_NOTIFY_BYTES && !heapGiveBackPosted_) {
    heapGiveBackPosted_ = platform::PostMessage(GetSafeHwnd(), WM_FRAME_GIVE_BACK_HEAP, 0, 0);
  }
}

void CGameFrameWnd::OnGiveBackHeap() {
  // Cleared so that the next large notification can post a new request.
  heapGiveBackPosted_ = false;
  const size_t given = platform::GiveBackFreeHeap();
  // The shift turns bytes into KB: 3145728 bytes are logged as 3072.
  WriteRunLog("heap given back after a large notification (%zu KB of its top)", given >> 10);
}

void CGameFrameWnd::DispatchNotify(uint32_t id, const uint8_t* data, uint32_t size) {
  net::CGameNotifySink* sink = services_.GetNotifySink();
  if (sink == nullptr) return;
  std::string fault;
  try {
    // The lock lives inside the try block, so it is released before a catch handler runs.
    // Reporting, recording and disconnecting below therefore happen without it.
    const EngineLock lock(GetCore());
    sink->Dispatch(id, data, size);
  } catch (const std::exception& error) {
    fault = error.what();
    if (fault.empty()) fault = "exception";
  } catch (...) {
    fault = "unknown exception";
  }
  if (!fault.empty()) {
    // The report has to precede OnDisconnected, which closes the server connection.
    if (net::CGameRequestClient* client = services_.GetRequestClient()) client->ReportNotifyFailure(id, data, size);
  }
  // Failed notifications are recorded too, ahead of the return for the successful ones.
  sink->RecordNotify(id, data, size);
  if (fault.empty()) return;
  // The handler left the table's state half changed: going on would build
  // on it. The connection is closed and the user told.
  WriteRunLog("notification %u (%u bytes) failed: %s; connection closed", id, size, fault.c_str());
  OnDisconnected();
}

void CGameFrameWnd::OnDisconnected() {
  // From here on OnServerPacket drops whatever is still queued for this window, so a second
  // notification does not bring up another box.
  connectionClosed_ = true;
  // Whether a game was running is noted before the connection is closed.
  app_.SetDisconnectedInGame(app_.IsGameRunning());
  app_.CloseServerConnection();
  const RoomBlock& room = app_.Room();
  // The advice to re-enter and the seat's place are for a player in a running game; a looker-on,
  // or anyone between games, gets the plain message.
  const std::string text = app_.IsGameRunning() && !app_.IsLookerOn()
                               ? "断线了！请尽快重入房间续玩。\r\n\r\n您的位置【" +
                                     SeatPlaceText(room, app_.GetTableNo()) + "】。"
                               : std::string("与服务器连接断开。");
  if (app_.GetMainWindow() != 0 && app_.GetPromptTarget() != nullptr) {
    app_.GetPromptTarget()->ShowQuitBox(text, QUIT_BOX_SECONDS, QUIT_BOX_STYLE, "jqf大哭");
  }
}

void CGameFrameWnd::OnPartnerQuit(std::span<const uint8_t> record) {
  if (record.size() < PARTNER_RECORD_MIN_BYTES) return;
  const std::string name = services_.GetSeatDisplayName(int32_t(platform::ReadLe32(record.data() + 12)));
  app_.ShowStatusTextFor(name + "已经退出,游戏结束。", PARTNER_QUIT_TEXT_SECONDS);
  // The 3000 ms match the 3 seconds of the status text, so the player can read it before the
  // window closes.
  StartTimer(TIMER_PARTNER_QUIT, PARTNER_QUIT_MS);
}

void CGameFrameWnd::OnLookerOnArrived(PlayerRecord& record) {
  // The scene root gets the caller's own record viewed as bytes, not a copy, so changes it makes
  // reach the caller.
  if (frame_ != nullptr) frame_->OnLookerOnArrived(reinterpret_cast<uint8_t*>(&record));
}

void CGameFrameWnd::ShowPlayerDetail(const PlayerRecord& record) {
  if (frame_ != nullptr) frame_->ShowHallPlayerDetail(record);
}

platform::LRESULT CGameFrameWnd::WindowProc(platform::UINT message, platform::WPARAM wParam,
                                            platform::LPARAM lParam) {
  switch (message) {
    case platform::WM_CREATE:
      return OnCreate();
    case platform::WM_CLOSE:
      OnClose();
      return 0;
    case platform::WM_DESTROY:
      OnDestroy();
      // The base class must see the destruction as well, after the timers and downloads have been
      // ended.
      return CGlimwellWnd::WindowProc(message, wParam, lParam);
    case platform::WM_TIMER:
      OnTimer(wParam);
      return 0;
    case platform::WM_COPYDATA:
      // The structure belongs to the sender and is valid only while this message is handled. TRUE
      // is answered even when no hall peer takes it.
      if (HallPeer* hall = app_.GetHallPeer(); hall != nullptr && lParam != 0) {
        hall->OnCopyData(*reinterpret_cast<const platform::COPYDATASTRUCT*>(lParam));
      }
      return platform::TRUE;
    case WM_FRAME_INIT_DONE:
      if (frame_ != nullptr) {
        frame_->OnInitDone();
        frame_->LoadAdvertPage();
      } else {
        // No scene root to get ready: the game is entered at once.
        app_.EnterGame();
      }
      return 0;
    case WM_FRAME_NOTICE_READY:
      OnNoticeDownloaded(reinterpret_cast<NoticeDownload*>(wParam));
      return 0;
    case WM_FRAME_URL_OPENED:
      OnUrlThreadDone();
      return 0;
    case WM_FRAME_GIVE_BACK_HEAP:
      OnGiveBackHeap();
      return 0;
    case CGameApp::WM_FRAME_TABLE_EVENT:
      if (PromptTarget* target = app_.GetPromptTarget()) target->SendToTableView({0, uint32_t(wParam), 0, 0});
      return 0;
    case net::WM_SOCKET_NOTIFY:
      OnServerPacket(reinterpret_cast<net::SocketNotifyHeader*>(wParam),
                     reinterpret_cast<net::SocketNotifyBody*>(lParam));
      // Called once the packet is dealt with, including packets that OnServerPacket ignored, so
      // the relay hears about each notification message.
      if (net::CGameCommThread* relay = app_.CommThread()) relay->NotifyHandled();
      return 0;
    case WM_FRAME_SUBSYSTEM_EVENT:
      OnSubsystemEvent(reinterpret_cast<const char*>(wParam));
      return 0;
    default:
      return CGlimwellWnd::WindowProc(message, wParam, lParam);
  }
}

}  // namespace shell
