/*
 * Answers the side panel by passing each question or order to the application object, the network
 * services or the shell's helpers, with little logic of its own. What it adds is guarding: fixed
 * text fields become strings, indexes are checked before use, and a missing request client, sink
 * or window turns an order into nothing. Answers are not cached, so the panel sees the state at
 * the moment it asks. InstallSidePanel connects the link to the scene root through a factory that
 * runs later.
 */
#include "panels/side/AppSidePanelLink.h"

#include <cstring>

#include "net/GameAppServices.h"
#include "net/GameNotifySink.h"
#include "net/GameRequestClient.h"
#include "net/RequestRecord.h"
#include "platform/BrowserLauncher.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrame.h"
#include "shell/frame/GameFrameWnd.h"
#include "shell/frame/GameView.h"
#include "shell/app/ProgramPaths.h"
#include "panels/side/SubSystem.h"

namespace panels {

namespace {

// The table record's word 9.
constexpr size_t BASE_SILVER_OFFSET = 9 * 4;
// The call's record: my user id, room, table, my chair, the callee, his chair, 16 zero bytes.
constexpr size_t CALL_RECORD_BYTES = 40;
// The match state block's word 8: seconds to the start before it, minus the
// match time once it runs.
constexpr size_t MATCH_CLOCK_WORD = 8;

// The length stops at the array's size, so a field filled to its last byte without a closing zero
// is still read within bounds: in a 32-byte field, five letters and a zero give 5 characters, and
// 32 letters give all 32.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

bool AppSidePanelLink::IsMatchMode() const { return app_.IsMatchMode(); }
int AppSidePanelLink::GetChairCount() const { return app_.GetChairCount(); }
bool AppSidePanelLink::IsRoomOption8() const { return app_.IsRoomOption(shell::ROOM_OPTION_OWN_DETAILS_ONLY); }
bool AppSidePanelLink::IsLookerOn() const { return app_.IsLookerOn(); }
bool AppSidePanelLink::IsSafeBoxRoom() const { return app_.IsSafeBoxRoom(); }
bool AppSidePanelLink::IsSilverRoom() const { return app_.IsSilverRoom(); }
bool AppSidePanelLink::IsOffline() const { return app_.IsOffline(); }
std::string AppSidePanelLink::GetWelcomeName() const { return FieldText(app_.Room().welcomeName); }
std::string AppSidePanelLink::GetLocationText() const { return FieldText(app_.Room().location); }
int32_t AppSidePanelLink::GetTableNo() const { return app_.GetTableNo(); }
int32_t AppSidePanelLink::GetMyUserId() const { return app_.GetMyUserId(); }
int32_t AppSidePanelLink::GetGameId() const { return app_.GetGameId(); }
std::string AppSidePanelLink::GetAppName() const { return app_.GetAppName(); }

int32_t AppSidePanelLink::GetBaseSilver() const {
  const std::span<uint8_t> table = services_.GetTableInfo();
  // The word fills bytes 36 to 39, so the record needs at least 40 bytes. An empty or shorter one
  // answers 0, which the caller cannot tell from a real value of 0.
  if (table.size() < BASE_SILVER_OFFSET + 4) return 0;
  int32_t value = 0;
  // Copied byte by byte because the record is a plain byte buffer with no promise of alignment for
  // an int32_t.
  std::memcpy(&value, table.data() + BASE_SILVER_OFFSET, sizeof value);
  return value;
}

std::string AppSidePanelLink::GetUserName(int32_t userId) const { return app_.GetUserName(userId); }
std::string AppSidePanelLink::GetUserDisplayName(int32_t userId) const { return app_.GetUserDisplayName(userId); }
bool AppSidePanelLink::IsMemberUser(int32_t userId) const { return app_.HasMemberFlag(userId); }
bool AppSidePanelLink::IsPrivilegedUser(int32_t userId) const { return app_.IsPrivileged(userId); }
void AppSidePanelLink::ResetRoundHistory() { app_.ResetRoundHistory(); }
void AppSidePanelLink::AddChatLine(const std::string& line) { services_.AddChatLine(line); }

void AppSidePanelLink::SendChatRequest(const std::string& text) {
  // Without a request client the text is dropped and the caller is not told.
  if (net::CGameRequestClient* client = services_.GetRequestClient()) client->RequestSendChat(text);
}

void AppSidePanelLink::RequestUserQuery(int32_t userId) {
  if (net::CGameRequestClient* client = services_.GetRequestClient()) client->Request201230(uint32_t(userId));
}

const shell::PlayerRecord* AppSidePanelLink::GetSeatRecord(int chair) const {
  // The range is tested first because the chair is then used to look up the seat. An empty seat
  // gives null just as a wrong chair does.
  if (chair < 0 || chair >= shell::SEAT_COUNT || !app_.IsSeatTaken(chair)) return nullptr;
  // The address of the application's own record, not a copy; the caller must not free it.
  return &app_.Seat(chair);
}

const shell::PlayerRecord* AppSidePanelLink::GetLookerOnRecord(int index) const {
  // Only the index is checked: unlike an empty seat, an unused place among the lookers-on still
  // gives a record, and the caller has to tell it apart.
  if (index < 0 || index >= shell::LOOKER_ON_COUNT) return nullptr;
  return &app_.LookerOn(index);
}

int AppSidePanelLink::GetUserChair(int32_t userId) const { return app_.GetUserChair(userId); }
int AppSidePanelLink::GetMyChair() const { return app_.GetMyChair(); }
bool AppSidePanelLink::IsOnlyLookerOn(int32_t userId) const { return app_.IsOnlyLookerOn(userId); }
bool AppSidePanelLink::IsGameRunning() const { return app_.IsGameRunning(); }
uint32_t AppSidePanelLink::GetPlayerViewHeaderColor() const { return app_.Colors().playerViewHeader; }
uint32_t AppSidePanelLink::GetPlayerViewTextColor() const { return app_.Colors().playerViewText; }
const shell::UserListBlock& AppSidePanelLink::GetMatchList() const { return app_.UserList(); }
// Passed on with its sign, which tells waiting from playing: 30 is half a minute before the start,
// -90 a minute and a half into the match.
int32_t AppSidePanelLink::GetMatchClockWord() const { return app_.MatchStateWord(MATCH_CLOCK_WORD); }
bool AppSidePanelLink::IsMatchStarted() const { return app_.IsMatchStarted(); }
std::string AppSidePanelLink::GetMatchText() const { return app_.GetMatchText(); }
const shell::MatchRecord* AppSidePanelLink::FindMatchRecord(int32_t userId) const {
  return app_.FindMatchRecord(userId);
}

// The server sends the call to everyone at the table but the caller, who
// sees it from the same record handed to his own notification sink.
void AppSidePanelLink::CallPlayer(int32_t userId) {
  net::CGameRequestClient* client = services_.GetRequestClient();
  // A result of 0 counts as not sent, and the caller then sees no call of his own that the others
  // never got.
  if (client == nullptr || client->RequestCallPlayer(uint32_t(userId)) == 0) return;
  // Six words and the 16 zero bytes make 24 + 16 = 40. The head takes the first four words, bytes
  // 0 to 15, so the callee goes to byte 16 and his chair to byte 20.
  net::RequestRecord record(CALL_RECORD_BYTES);
  record.PutHead(services_);
  record.PutWord(16, uint32_t(userId));
  record.PutInt(20, app_.GetUserChair(userId));
  // The request has already gone out by now, so a missing sink only costs the caller his own view
  // of the call.
  if (net::CGameNotifySink* sink = services_.GetNotifySink())
    sink->OnPlayerCalled(net::PayloadReader(record.data(), CALL_RECORD_BYTES));
}

bool AppSidePanelLink::RequestWatchPermission(int32_t userId, bool allow) {
  net::CGameRequestClient* client = services_.GetRequestClient();
  // True means that the client accepted the request, not that the server has agreed. False covers
  // a missing client as well as a result of 0.
  return client != nullptr && client->RequestWatchPermission(uint32_t(userId), allow ? 1 : 0) != 0;
}

void AppSidePanelLink::ShowUserDetail(int32_t userId) {
  // Does nothing while there is no current frame.
  if (shell::CGameFrame* frame = shell::CGameFrame::Current()) frame->ShowUserDetail(userId, true);
}

void AppSidePanelLink::OpenUrlInHall(const std::string& url, int flag) { app_.OpenUrlInHall(url, flag); }
void AppSidePanelLink::OpenUrl(const std::string& url, bool withSign) { app_.OpenUrl(url, withSign); }
bool AppSidePanelLink::OpenLocalPath(const std::string& path) { return platform::OpenLocalPath(path); }

void AppSidePanelLink::StartNoticeDownload() {
  // The main window may not exist, and the download is then not started.
  if (shell::CGameFrameWnd* window = app_.GetMainFrame()) window->StartNoticeDownload();
}

std::string AppSidePanelLink::GetServiceBase() const { return shell::GetServiceBase(); }
std::string AppSidePanelLink::GetTempDir() const { return shell::GetTempDir(); }

std::string AppSidePanelLink::GetAdvertWindowUrl() const {
  // The host comes from the room's record and is joined with the game's id by the shell; an empty
  // host field is passed on as an empty string.
  return shell::GetAdvertWindowUrl(FieldText(app_.Room().advertHost), app_.GetGameId());
}

std::string AppSidePanelLink::GetShopHost() const { return shell::GetShopHost(); }

void InstallSidePanel(SidePanelApp& app) {
  // The factory is kept and called after this function has returned, and it holds app by
  // reference, so app must not be a temporary or a short-lived local.
  shell::InstallSidePanelFactory([&app] { return MakeSidePanel(app); });
}

}  // namespace panels
