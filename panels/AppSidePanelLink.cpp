/*
 * Adapts the running application to the interface the side panel works against. Most calls pass
 * straight to the application object; table data, chat lines and the request client come from the
 * services object, and paths from the shell. The request client and the main window are looked up
 * at each call, and a call that finds none does nothing. Installing the panel registers a factory,
 * so the panel itself is built when the shell invokes it.
 */
#include "panels/AppSidePanelLink.h"

#include <cstring>

#include "net/GameAppServices.h"
#include "net/GameRequestClient.h"
#include "platform/BrowserLauncher.h"
#include "shell/GameApp.h"
#include "shell/GameFrameWnd.h"
#include "shell/GameView.h"
#include "shell/ProgramPaths.h"
#include "panels/SubSystem.h"

namespace panels {

namespace {

// The table record's word 9.
constexpr size_t BASE_SILVER_OFFSET = 9 * 4;

// The array's size bounds the search for the terminator, so a field filled to its last byte yields
// all N characters instead of reading on into the next field.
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
  // The word occupies bytes 36 to 39, so a table shorter than 40 bytes, an empty one included,
  // answers 0.
  if (table.size() < BASE_SILVER_OFFSET + 4) return 0;
  int32_t value = 0;
  // Copied bytewise because the table is a plain byte span with no promise of int32_t alignment.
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
  // Without a client the text is dropped, and the caller gets no sign of it.
  if (net::CGameRequestClient* client = services_.GetRequestClient()) client->RequestSendChat(text);
}

void AppSidePanelLink::RequestUserQuery(int32_t userId) {
  // The id travels as an unsigned word: -1 would go out as 4294967295.
  if (net::CGameRequestClient* client = services_.GetRequestClient()) client->Request201230(uint32_t(userId));
}

void AppSidePanelLink::OpenUrlInHall(const std::string& url, int flag) { app_.OpenUrlInHall(url, flag); }
void AppSidePanelLink::OpenUrl(const std::string& url, bool withSign) { app_.OpenUrl(url, withSign); }
// The namespace is needed here, as in the two path getters below: the bare name would find this
// member first and call itself without end.
bool AppSidePanelLink::OpenLocalPath(const std::string& path) { return platform::OpenLocalPath(path); }

void AppSidePanelLink::StartNoticeDownload() {
  if (shell::CGameFrameWnd* window = app_.GetMainFrame()) window->StartNoticeDownload();
}

std::string AppSidePanelLink::GetServiceBase() const { return shell::GetServiceBase(); }
std::string AppSidePanelLink::GetTempDir() const { return shell::GetTempDir(); }

void InstallSidePanel(SidePanelApp& app) {
  // The factory keeps a reference to `app`, which must therefore outlive every later call of the
  // factory.
  shell::InstallSidePanelFactory([&app] { return MakeSidePanel(app); });
}

}  // namespace panels
