/*
 * Carries the traffic between the game and the hall's window. Outgoing requests are posted
 * messages or WM_COPYDATA records; HallWindow connects the transport on first use, so callers need
 * no connect step of their own. Incoming records enter through OnCopyData, which deciphers them
 * and picks a handler by kind. An init record fills the app's room, table and seats, and a game
 * init can also bring the room list that the room switch later searches. The outcome of an init
 * goes to the main window as a posted message.
 */
#include "shell/hall/HallLink.h"

#include <algorithm>

#include "net/GameCommThread.h"
#include "net/HallSignQueries.h"
#include "net/PklLog.h"
#include "platform/Cursor.h"
#include "platform/HallTransport.h"
#include "platform/LittleEndian.h"
#include "platform/MessageQueue.h"
#include "platform/Timer.h"
#include "platform/WindowApi.h"
#include "rules/RecordCodec.h"
#include "shell/app/GameApp.h"
#include "shell/web/WebAddress.h"

namespace shell {

namespace {

constexpr size_t WORD = 4;
constexpr size_t ROOM_BLOCK_WORDS = 111;
constexpr size_t TABLE_BLOCK_WORDS = 44;
constexpr size_t PLAYER_WORDS = 80;
constexpr size_t LEVEL_TEXT_WORDS = 90;
constexpr size_t ROOM_LIST_HEAD_WORDS = 32;
constexpr size_t ROOM_LIST_ENTRY_WORDS = 16;
// Word offsets in the match record, where the blocks follow each other: 143 + 44 table words =
// 187, and 187 + 80 player words = 267.
constexpr size_t MATCH_TABLE_WORD = 143;
constexpr size_t MATCH_PLAYER_WORD = 187;
constexpr size_t MATCH_BLOCK_WORD = 267;
constexpr size_t STATE_WORDS = GAME_DATA_STATE_BYTES / WORD;
// The address follows the five words that OpenUrlInHall writes first: 5 * 4 = 20 bytes.
constexpr size_t URL_OFFSET = 20;
constexpr size_t MAX_URL_CHARS = 255;
constexpr int32_t STATUS_SKIPPED_BY_FILTER = 12;
constexpr int32_t NO_ROOM = -1;

const char* const GAME_INIT_FAILED = "游戏程序初始化失败!";
const char* const MATCH_INIT_FAILED = "比赛程序初始化失败!";

// Makes no range check of its own; callers compare the record's size first.
int32_t WordAt(std::span<const uint8_t> bytes, size_t index) {
  return int32_t(platform::ReadLe32(bytes.data() + index * WORD));
}

// Words of a record in the order given, zero-filled to its size.
std::vector<uint8_t> WordsRecord(size_t bytes, std::initializer_list<int32_t> words) {
  // `bytes` must have room for all the words, four bytes each, as the loop writes them without a
  // check.
  std::vector<uint8_t> record(bytes, 0);
  size_t at = 0;
  for (int32_t word : words) platform::WriteLe32(record.data() + WORD * at++, uint32_t(word));
  return record;
}

// The part of the record that the layout puts at `word`, `count` words long.
std::span<const uint8_t> WordSpan(std::span<const uint8_t> record, size_t word, size_t count) {
  return record.subspan(word * WORD, count * WORD);
}

}  // namespace

CHallLink::CHallLink(CGameApp& app, const net::HallKey& key, int hallPid)
    : app_(app), key_(key), hallPid_(hallPid), signQueries_(std::make_shared<net::CHallSignQueries>(key)) {}

// Uninstalled before it is closed, so that nothing picks up a closed transport. Without a
// connection nothing was installed and there is nothing to undo.
CHallLink::~CHallLink() {
  if (!transport_) return;
  platform::InstallHallTransport(nullptr);
  transport_->Close();
}

// Makes at most one connection attempt in the object's life: connectTried_ is set before Connect,
// so a failure is logged once and not retried. While the app is offline or the token is 0 the
// attempt is not used up. The handle is returned whether or not a connection exists, so callers
// that need a live hall ask IsHallAlive.
platform::HWND CHallLink::HallWindow() {
  const auto token = uint32_t(app_.GetHallWindow());
  if (!connectTried_ && !app_.IsOffline() && token != 0) {
    connectTried_ = true;
    auto transport = std::make_shared<platform::HallTransport>();
    transport->SetRefusalReporter([](const std::string& why) { net::LogPrintf("%s", why.c_str()); });
    if (transport->Connect(token, hallPid_)) {
      transport_ = transport;
      platform::InstallHallTransport(transport);
    } else {
      net::LogPrintf("no hall under window %u", unsigned(token));
    }
  }
  return platform::TokenToHandle(token);
}

platform::HWND CHallLink::MainWindow() const { return reinterpret_cast<platform::HWND>(app_.GetMainWindow()); }

bool CHallLink::IsHallAlive() {
  // Called for its side effect, the first connection attempt; the handle is not needed.
  HallWindow();
  return transport_ && transport_->IsAlive();
}

void CHallLink::AnnounceGameWindow(uintptr_t gameWindow) {
  const auto window = reinterpret_cast<platform::HWND>(gameWindow);
  net::CGameCommThread* relay = app_.CommThread();
  // Comes before the check for a live hall, so the relay learns its window even when there is no
  // hall.
  if (relay != nullptr) relay->PostRelayWindow(window);
  if (!IsHallAlive()) return;
  // The windows the hall learns of, and the only ones it may address.
  transport_->ExposeWindow(window);
  if (relay != nullptr && relay->WaitDialogWindow() != nullptr) {
    // The dialog shares the query list with RequestHallSign, which names this dialog's window to
    // the hall as the place to answer.
    relay->WaitDialog().SetSignQueries(signQueries_);
    transport_->ExposeWindow(relay->WaitDialogWindow());
  }
  // Posted last: the hall may answer as soon as it learns the window, which must be exposed by
  // then. A match is told the user id, a normal game the table number.
  if (app_.IsMatchMode()) {
    platform::PostMessage(HallWindow(), WM_HALL_GAME_READY_MATCH, gameWindow, app_.GetMyUserId());
  } else {
    platform::PostMessage(HallWindow(), WM_HALL_GAME_READY, gameWindow, app_.CmdLine().tableNo);
  }
}

void CHallLink::ReportStateToHall(uintptr_t gameWindow) {
  if (!IsHallAlive()) return;
  const bool dropped = app_.IsDisconnectedInGame();
  // Ten words are given; the rest of the 47-word record stays zero. A dropped connection shows
  // both in the seventh word and in the record's kind.
  const std::vector<uint8_t> record = WordsRecord(
      GAME_DATA_STATE_BYTES,
      {int32_t(gameWindow), app_.GetMyUserId(), app_.CmdLine().tableNo, app_.GetMyChair(), app_.NewerVersionMajor(),
       app_.CmdLine().lookerOn, dropped ? 1 : 0, app_.GetGameId(), app_.NewerVersionMinor(), app_.GetRoomId()});
  static_assert(STATE_WORDS == 47);
  SendRecord(gameWindow, dropped ? GAME_DATA_STATE_DISCONNECTED : GAME_DATA_STATE, record);
}

void CHallLink::RelayToHall(uintptr_t gameWindow, uint32_t value) {
  if (app_.IsOffline()) return;
  platform::PostMessage(HallWindow(), WM_HALL_RELAY_211025, gameWindow, platform::LPARAM(value));
}

void CHallLink::RequestPlayerDetail(int32_t userId) {
  if (app_.IsOffline()) return;
  platform::PostMessage(HallWindow(), WM_HALL_PLAYER_DETAIL, app_.GetMainWindow(), userId);
}

bool CHallLink::PostToHallClass(platform::UINT message) {
  // Looks the hall up by window class instead of by the app's token, so no connection attempt is
  // made here. False when no such window exists or the post fails.
  const platform::HWND hall = platform::FindWindow(platform::HALL_WINDOW_CLASS, nullptr);
  return hall != nullptr && platform::PostMessage(hall, message, platform::WPARAM(app_.GetMyUserId()), 0) != 0;
}

bool CHallLink::SendRecord(uintptr_t window, uint32_t kind, std::span<const uint8_t> record) {
  platform::COPYDATASTRUCT data;
  data.dwData = kind;
  data.cbData = platform::DWORD(record.size());
  data.lpData = record.data();
  // The call waits for the receiver, so `data` and the record need to live only until it returns,
  // and the timeout bounds the wait. The hall's own result is not fetched: true means the message
  // was processed, not that the hall accepted it.
  return platform::SendMessageTimeout(HallWindow(), platform::WM_COPYDATA, window,
                                      reinterpret_cast<platform::LPARAM>(&data), platform::SMTO_NORMAL,
                                      HALL_SEND_TIMEOUT_MS, nullptr) != 0;
}

bool CHallLink::SendEnciphered(uintptr_t window, uint32_t kind, std::span<const uint8_t> record) {
  return SendRecord(window, kind, net::EncryptHallData(key_, record));
}

// --- sign texts and web pages

std::string CHallLink::RequestHallSign() {
  if (!IsHallAlive()) return {};
  net::CGameCommThread* relay = app_.CommThread();
  const platform::HWND dialog = relay != nullptr ? relay->WaitDialogWindow() : nullptr;
  const platform::HCURSOR before = platform::SetCursor(platform::LoadCursor(nullptr, platform::IDC_WAIT));
  // Listed before the request is posted, so even an immediate answer finds its query. The message
  // carries the reference number, by which the wait below recognises its own answer.
  const uint32_t reference = signQueries_->Add(app_.GetMyUserId());
  platform::PostMessage(HallWindow(), WM_HALL_SIGN_REQUEST, reinterpret_cast<platform::WPARAM>(dialog),
                        platform::LPARAM(reference));
  // Records the hall sends to this thread meanwhile are handled, so none
  // of them can hold up the answer.
  platform::MessageQueue::Current()->WaitHandlingSent(
      [&] { return signQueries_->IsSignalled(reference); },
      std::chrono::steady_clock::now() + std::chrono::milliseconds(SIGN_WAIT_MS));
  // Reached after an answer and after a timeout alike, so the wait cursor does not stay.
  platform::SetCursor(before);
  // The query stays listed: a late answer finds it and only stores its text.
  return signQueries_->Close(reference);
}

std::string CHallLink::BuildSignedUrl(const std::string& url, bool withSign) {
  if (!withSign) return url;
  // User 7 gives "uid=7&sign=" and the sign text, which is empty when no hall is alive. The call
  // can block for up to SIGN_WAIT_MS.
  return AppendUrlQuery(url, "uid=" + std::to_string(app_.GetMyUserId()) + "&sign=" + RequestHallSign());
}

int CHallLink::OpenUrlInHall(const std::string& url, int flag) {
  // The result tells only whether a live hall was there to send to; a failed send still gives 1.
  if (!IsHallAlive()) return 0;
  std::vector<uint8_t> record = WordsRecord(
      GAME_DATA_TEXT_BYTES,
      {int32_t(app_.GetMainWindow()), app_.GetMyUserId(), app_.GetGameId(), app_.CmdLine().roomId, flag});
  // Copies at most 255 bytes of the address; what a shorter one leaves over stays zero.
  std::copy_n(url.begin(), std::min(url.size(), MAX_URL_CHARS), record.begin() + URL_OFFSET);
  SendEnciphered(app_.GetMainWindow(), GAME_DATA_TEXT, record);
  return 1;
}

// --- room switch

int CHallLink::IndexInRoomList(int32_t roomId) const {
  auto it = std::find_if(roomList_.begin(), roomList_.end(),
                         [roomId](const RoomListEntry& entry) { return entry.roomId == roomId; });
  return it == roomList_.end() ? -1 : int(it - roomList_.begin());
}

// Looks only at the direct neighbour in the list's order, with no wrap-around: the first room has
// no previous one and the last no next one. A neighbour that does not fit gives NO_ROOM; the
// search does not go on past it.
int32_t CHallLink::FindSwitchRoom(bool next) const {
  if (app_.IsGameRunning()) return NO_ROOM;
  const int mine = IndexInRoomList(app_.CmdLine().roomId);
  if (mine < 0) return NO_ROOM;
  const int candidate = next ? mine + 1 : mine - 1;
  if (candidate < 0 || candidate >= int(roomList_.size())) return NO_ROOM;
  const RoomListEntry& entry = roomList_[size_t(candidate)];
  const int chair = app_.GetMyChair();
  const bool seated = chair >= 0 && chair < SEAT_COUNT;
  const int32_t silver = seated ? app_.Seat(chair).silver : 0;
  const int32_t score = seated ? app_.Seat(chair).score : 0;
  // Stays true for list modes other than 0 and 1, which set no bounds.
  bool fits = true;
  // The lower bound is exclusive and the upper inclusive: with bounds 100 and 500 a score of 100
  // is refused, while 101 and 500 fit.
  if (roomListMode_ == 0) fits = entry.mode0Bounds[0] < score && score <= entry.mode0Bounds[1];
  if (roomListMode_ == 1) fits = silver > entry.mode1Bounds[0] && score <= entry.mode1Bounds[1];
  return fits ? entry.roomId : NO_ROOM;
}

void CHallLink::SwitchToPrevRoom() { SendRoomSwitch(FindSwitchRoom(false)); }

void CHallLink::SwitchToNextRoom() { SendRoomSwitch(FindSwitchRoom(true)); }

void CHallLink::SendRoomSwitch(int32_t target) {
  // Tested again although FindSwitchRoom did so: its NO_ROOM also stands for a missing or
  // unfitting neighbour, and in that case the record is still sent, with -1 as target.
  if (app_.IsGameRunning() || IndexInRoomList(app_.CmdLine().roomId) < 0) return;
  const std::vector<uint8_t> record =
      WordsRecord(GAME_DATA_ROOM_SWITCH_BYTES, {roomListMode_, app_.GetMyUserId(), app_.GetGameId(),
                                                app_.CmdLine().roomId, app_.CmdLine().tableNo, app_.GetMyChair(), target});
  // The game closes only after the send succeeded, so a failed one leaves the player at the table.
  if (IsHallAlive() && SendEnciphered(0, GAME_DATA_ROOM_SWITCH, record))
    platform::PostMessage(MainWindow(), platform::WM_CLOSE, 0, 0);
}

// --- records from the hall

void CHallLink::OnCopyData(const platform::COPYDATASTRUCT& data) {
  const uint32_t kind = uint32_t(data.dwData);
  // Other kinds are dropped before any deciphering. HALL_DATA_13 passes this test but has no
  // handler and ends in the default case.
  if (kind != HALL_DATA_INIT && kind != HALL_DATA_USER && kind != HALL_DATA_PARTNER_QUIT &&
      kind != HALL_DATA_PLAYER_DETAIL && kind != HALL_DATA_13)
    return;
  const auto* bytes = static_cast<const uint8_t*>(data.lpData);
  // A null pointer is read as an empty record, whatever cbData says.
  const std::vector<uint8_t> record =
      net::DecryptHallData(key_, std::span<const uint8_t>(bytes, bytes != nullptr ? data.cbData : 0));
  switch (kind) {
    case HALL_DATA_INIT:
      ApplyInit(record);
      break;
    case HALL_DATA_USER:
      OnHallUserEnter(record);
      break;
    case HALL_DATA_PARTNER_QUIT:
      OnHallPartnerQuit(record);
      break;
    case HALL_DATA_PLAYER_DETAIL:
      OnHallUserDetail(record);
      break;
    default:
      break;
  }
}

void CHallLink::ApplyInit(std::span<const uint8_t> record) {
  const bool match = app_.IsMatchMode();
  if (match ? OnHallMatchInit(record) : OnHallGameInit(record)) {
    // The period is in seconds and the timer takes milliseconds: 5 becomes 5000. Zero or less
    // starts no timer.
    if (match && app_.Room().noticePeriod > 0)
      platform::SetTimer(MainWindow(), NOTICE_TIMER, platform::UINT(app_.Room().noticePeriod) * 1000, nullptr);
    platform::PostMessage(MainWindow(), CGameApp::WM_FRAME_INIT_DONE, 0, 0);
    return;
  }
  const char* text = match ? MATCH_INIT_FAILED : GAME_INIT_FAILED;
  net::LogPrintf("%s", text);
  app_.SetStatusText(text, true);
  // Leaves the failure text on screen for a while before the close is posted.
  app_.WaitOnUiThread(INIT_FAILED_WAIT_MS);
  platform::PostMessage(MainWindow(), platform::WM_CLOSE, 0, 0);
}

bool CHallLink::OnHallGameInit(std::span<const uint8_t> record) {
  // (111 + 44) * 4 = 620 bytes, the fixed part that must be there before the counts can be read.
  const size_t head = (ROOM_BLOCK_WORDS + TABLE_BLOCK_WORDS) * WORD;
  if (record.size() < head) return false;
  RoomBlock room{};
  TableBlock table{};
  rules::DecodeRecord(record, room);
  rules::DecodeRecord(record.subspan(ROOM_BLOCK_WORDS * WORD), table);
  // The layout by its counts; any count that cannot be is a damaged record.
  const int64_t players = table.playerCount, lookersOn = table.lookerOnCount, rooms = room.roomListCount;
  if (players < 0 || lookersOn < 0 || rooms < 0) return false;
  // After the head come the players, the lookers-on, 360 bytes of level names and, only if rooms
  // are listed, a 128-byte list head with 64 bytes per room. The offsets are computed in 64 bits,
  // so that large counts fail the size test below instead of wrapping round.
  const uint64_t playersAt = head;
  const uint64_t levelsAt = playersAt + uint64_t(players + lookersOn) * PLAYER_RECORD_BYTES;
  const uint64_t roomHeadAt = levelsAt + LEVEL_TEXT_WORDS * WORD;
  const uint64_t entriesAt = roomHeadAt + ROOM_LIST_HEAD_WORDS * WORD;
  const uint64_t end = rooms > 0 ? entriesAt + uint64_t(rooms) * ROOM_LIST_ENTRY_WORDS * WORD : roomHeadAt;
  if (end > record.size()) return false;

  // Nothing in the app was changed up to here, so a record refused above leaves it as it was. The
  // last check of this method can still fail after everything is stored.
  app_.Room() = room;
  app_.Table() = table;
  const int myChair = app_.GetMyChair();
  const bool filtering = app_.IsRoomOption(ROOM_OPTION_40) && !app_.IsRoomOption(ROOM_OPTION_NO_FORCED_QUIT);
  int copied = 0;
  for (int64_t i = 0; i < std::min<int64_t>(players, SEAT_COUNT); ++i) {
    PlayerRecord player{};
    rules::DecodeRecord(record.subspan(playersAt + size_t(i) * PLAYER_RECORD_BYTES), player);
    if (player.chair < 0 || player.chair >= SEAT_COUNT) continue;
    // The own seat is exempt from the filter, since the check at the end has to find this user.
    if (filtering && player.chair != myChair && player.status == STATUS_SKIPPED_BY_FILTER) continue;
    app_.Seat(player.chair) = player;
    ++copied;
  }
  // Replaces the hall's count with the number of records taken, as some may have been skipped.
  app_.Table().playerCount = copied;
  // Steps over all the players the record holds, even those beyond SEAT_COUNT that the loop did
  // not read.
  const size_t lookersAt = playersAt + size_t(players) * PLAYER_RECORD_BYTES;
  for (int64_t i = 0; i < std::min<int64_t>(lookersOn, LOOKER_ON_COUNT); ++i)
    rules::DecodeRecord(record.subspan(lookersAt + size_t(i) * PLAYER_RECORD_BYTES), app_.LookerOn(int(i)));
  if (room.hasLevelNames != 0) TakeLevelNames(record.subspan(levelsAt, LEVEL_TEXT_WORDS * WORD));
  // The list head repeats the count in its word 2. If the two differ, the earlier list and mode
  // are both kept.
  if (rooms > 0 && WordAt(record, roomHeadAt / WORD + 2) == rooms) {
    roomListMode_ = WordAt(record, roomHeadAt / WORD + 3);
    roomList_.clear();
    for (int64_t i = 0; i < std::min<int64_t>(rooms, MAX_ROOM_LIST_ENTRIES); ++i) {
      RoomListEntry entry{};
      rules::DecodeRecord(record.subspan(entriesAt + size_t(i) * ROOM_LIST_ENTRY_WORDS * WORD), entry);
      roomList_.push_back(entry);
    }
  }
  // Init succeeds only if the hall's data has this user with the looker-on flag and chair that the
  // program was started with.
  const PlayerRecord* me = app_.FindUser(app_.GetMyUserId());
  return me != nullptr && me->lookerOn == app_.CmdLine().lookerOn && me->chair == myChair;
}

// Splits at '|' and stops at the first empty name: "A|B||C" sets levels 0 and 1 and never reaches
// C. Without a zero byte the whole span is text.
void CHallLink::TakeLevelNames(std::span<const uint8_t> text) {
  const auto end = std::find(text.begin(), text.end(), uint8_t{0});
  const std::string names(text.begin(), end);
  size_t start = 0;
  for (int level = 0; level < MAX_LEVEL_NAMES && start <= names.size(); ++level) {
    size_t bar = names.find('|', start);
    if (bar == std::string::npos) bar = names.size();
    if (bar == start) break;
    app_.SetLevelName(level, names.substr(start, bar - start));
    start = bar + 1;
  }
}

bool CHallLink::OnHallMatchInit(std::span<const uint8_t> record) {
  if (record.size() < MATCH_INIT_BYTES) return false;
  // Words 111-142 run on into the table block, which words 143-186 then
  // replace whole.
  rules::DecodeRecord(WordSpan(record, 0, ROOM_BLOCK_WORDS), app_.Room());
  rules::DecodeRecord(WordSpan(record, MATCH_TABLE_WORD, TABLE_BLOCK_WORDS), app_.Table());
  rules::DecodeRecord(WordSpan(record, MATCH_PLAYER_WORD, PLAYER_WORDS), app_.Seat(0));
  // The match block is all that follows byte 267 * 4 = 1068.
  app_.SetMatchBlock(record.subspan(MATCH_BLOCK_WORD * WORD));
  // The player record went into seat 0, so the own chair has to be 0 as well.
  app_.CmdLine().chair = 0;
  if (MainWindow() != nullptr) platform::SetWindowText(MainWindow(), app_.GetMatchText());
  return true;
}

void CHallLink::OnHallUserEnter(std::span<const uint8_t> record) {
  if (record.size() < PLAYER_RECORD_BYTES) return;
  for (int i = 0; i < LOOKER_ON_COUNT; ++i) {
    PlayerRecord& free = app_.LookerOn(i);
    // User id 0 marks a free place. If none is free, the arrival is dropped, with neither the
    // count changed nor an event sent.
    if (free.userId != 0) continue;
    rules::DecodeRecord(record, free);
    ++app_.Table().lookerOnCount;
    if (events_ != nullptr) events_->OnLookerOnArrived(free);
    return;
  }
}

void CHallLink::OnHallPartnerQuit(std::span<const uint8_t> record) {
  if (record.size() < PARTNER_QUIT_MIN_BYTES || events_ == nullptr || !events_->IsPartnerQuitHandled()) return;
  // Word 2 must name this table and word 0 this game's hall window; a notice for another table or
  // hall is ignored.
  if (WordAt(record, 2) != app_.GetTableNo() || WordAt(record, 0) != app_.GetHallWindow()) return;
  // A looker-on asks the server for nothing, but the event below is still raised.
  if (!app_.IsLookerOn() && app_.GetServerLink() != nullptr)
    app_.GetServerLink()->RequestQuitTable(WordAt(record, 1), WordAt(record, 3));
  events_->OnPartnerQuit(record);
}

void CHallLink::OnHallUserDetail(std::span<const uint8_t> record) {
  if (record.size() < PLAYER_RECORD_BYTES || events_ == nullptr) return;
  // Decoded into a local record, so showing the details changes no seat.
  PlayerRecord player{};
  rules::DecodeRecord(record, player);
  events_->ShowPlayerDetail(player);
}

}  // namespace shell
