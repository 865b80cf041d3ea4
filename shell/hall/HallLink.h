#pragma once
// The client's link to the game hall for its whole life: it announces the game
// window, reports the client's state, asks the hall for sign texts, to open
// web pages and to move the player to another room, and applies what the hall
// sends: the init record (room, table, players), single player records and a
// partner's departure. The hall is another process reached through the hall
// transport (platform/HallTransport.h); its window is the token of
// command-line field 3, and in offline mode (token 0) nothing reaches a hall.
// UI thread only, but for the sign answers, which the relay thread's wait
// dialog takes.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "net/HallDataCipher.h"
#include "platform/WinTypes.h"
#include "shell/app/AppStateRecords.h"
#include "shell/hall/HallPeer.h"
#include "shell/app/ServerLink.h"

namespace net {
class CHallSignQueries;
}

namespace platform {
class HallTransport;
}

namespace shell {

class CGameApp;

// Messages posted to the hall.
constexpr platform::UINT WM_HALL_GAME_READY = 37125;
constexpr platform::UINT WM_HALL_GAME_READY_MATCH = 37144;
constexpr platform::UINT WM_HALL_RELAY_211025 = 37127;
constexpr platform::UINT WM_HALL_PLAYER_DETAIL = 37128;
constexpr platform::UINT WM_HALL_SIGN_REQUEST = 37132;
constexpr platform::UINT WM_HALL_CHANGE_CLOTHING = 34543;
constexpr platform::UINT WM_HALL_BECOME_MEMBER = 34544;

// Record kinds from the hall (all enciphered).
constexpr uint32_t HALL_DATA_INIT = 1;
constexpr uint32_t HALL_DATA_USER = 4;
constexpr uint32_t HALL_DATA_PARTNER_QUIT = 6;
constexpr uint32_t HALL_DATA_PLAYER_DETAIL = 7;
constexpr uint32_t HALL_DATA_13 = 13;

// Record kinds to the hall.
constexpr uint32_t GAME_DATA_STATE = 2;
constexpr uint32_t GAME_DATA_STATE_DISCONNECTED = 5;
constexpr uint32_t GAME_DATA_TEXT = 11;
constexpr uint32_t GAME_DATA_ROOM_SWITCH = 15;

constexpr size_t GAME_DATA_STATE_BYTES = 188;
constexpr size_t GAME_DATA_TEXT_BYTES = 544;
constexpr size_t GAME_DATA_ROOM_SWITCH_BYTES = 160;
constexpr size_t PLAYER_RECORD_BYTES = 320;
constexpr size_t PARTNER_QUIT_MIN_BYTES = 16;
constexpr size_t MATCH_INIT_BYTES = 637 * 4;
constexpr int MAX_ROOM_LIST_ENTRIES = 32;
constexpr int MAX_LEVEL_NAMES = 60;

// One 64-byte entry of the hall's room list.
struct RoomListEntry {
  int32_t roomId;
  int32_t mode1Bounds[2];  // words 1, 2
  int32_t mode0Bounds[2];  // words 3, 4
  int32_t reserved[11];
  auto Fields() { return std::tie(roomId, mode1Bounds, mode0Bounds, reserved); }
};

// What the main window and its scene root hear from the hall.
class HallEvents {
 public:
  virtual ~HallEvents() = default;
  // The main window's partner-quit handling (on from its creation).
  virtual bool IsPartnerQuitHandled() const { return true; }
  // The application's looker-on record the hall's record was taken into.
  virtual void OnLookerOnArrived(PlayerRecord& record) = 0;
  // The deciphered kind-6 record.
  virtual void OnPartnerQuit(std::span<const uint8_t> record) = 0;
  // The detail board of the player, placed at the cursor unless it shows
  // this player already.
  virtual void ShowPlayerDetail(const PlayerRecord& record) = 0;
};

class CHallLink : public HallNotifier, public HallPeer {
 public:
  static constexpr int SIGN_WAIT_MS = 6000;
  static constexpr platform::UINT HALL_SEND_TIMEOUT_MS = 5000;
  static constexpr int INIT_FAILED_WAIT_MS = 2000;
  static constexpr platform::UINT_PTR NOTICE_TIMER = 2;

  // hallPid: the process that may speak as the hall (the one that started us).
  CHallLink(CGameApp& app, const net::HallKey& key, int hallPid);
  ~CHallLink() override;
  CHallLink(const CHallLink&) = delete;
  CHallLink& operator=(const CHallLink&) = delete;

  // The main window or its scene root; null before it exists.
  void SetEvents(HallEvents* events) { events_ = events; }

  // HallNotifier
  void ReportStateToHall(uintptr_t gameWindow) override;
  void AnnounceGameWindow(uintptr_t gameWindow) override;
  void RelayToHall(uintptr_t gameWindow, uint32_t value) override;

  // HallPeer: the main window's one-second check (false once the hall has
  // gone) and its WM_COPYDATA (the hall's records).
  bool IsHallAlive() override;
  void OnCopyData(const platform::COPYDATASTRUCT& data) override;

  // The hall's sign text, empty when it does not answer within 6 s.
  std::string RequestHallSign();
  // The url; with withSign, "uid=%d&sign=%s" appended.
  std::string BuildSignedUrl(const std::string& url, bool withSign) override;
  // 0 when the hall is not there, else 1.
  int OpenUrlInHall(const std::string& url, int flag);
  void SwitchToPrevRoom();
  void SwitchToNextRoom();
  // The target room of a switch, -1 when none fits.
  int32_t FindSwitchRoom(bool next) const;
  void SendRoomSwitch(int32_t target);
  // WM_HALL_PLAYER_DETAIL for the user (not offline).
  void RequestPlayerDetail(int32_t userId) override;
  // WM_HALL_CHANGE_CLOTHING or WM_HALL_BECOME_MEMBER to the window of the
  // hall's class, when there is one; false when none took it.
  bool PostToHallClass(platform::UINT message);

  // The init record, game layout or match layout (deciphered): true when applied.
  bool OnHallGameInit(std::span<const uint8_t> record);
  bool OnHallMatchInit(std::span<const uint8_t> record);

  int32_t RoomListMode() const { return roomListMode_; }
  const std::vector<RoomListEntry>& RoomList() const { return roomList_; }

 private:
  platform::HWND HallWindow();
  platform::HWND MainWindow() const;
  void ApplyInit(std::span<const uint8_t> record);
  void OnHallUserEnter(std::span<const uint8_t> record);
  void OnHallPartnerQuit(std::span<const uint8_t> record);
  void OnHallUserDetail(std::span<const uint8_t> record);
  void TakeLevelNames(std::span<const uint8_t> text);
  bool SendRecord(uintptr_t window, uint32_t kind, std::span<const uint8_t> record);
  bool SendEnciphered(uintptr_t window, uint32_t kind, std::span<const uint8_t> record);
  int IndexInRoomList(int32_t roomId) const;

  CGameApp& app_;
  const net::HallKey key_;
  const int hallPid_;
  HallEvents* events_ = nullptr;
  bool connectTried_ = false;
  std::shared_ptr<platform::HallTransport> transport_;
  std::shared_ptr<net::CHallSignQueries> signQueries_;
  int32_t roomListMode_ = 0;
  std::vector<RoomListEntry> roomList_;
};

}  // namespace shell
