// (event id, record) pairs handed to the side panel the way the notification
// sink and the scene root hand them: the first byte picks the event, the
// rest is the record, copied into a block of exactly its size so that a read
// past it is found. Texts are made NUL-terminated as their senders make
// them; heap texts are handed over to be freed by the panel.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "panels/side/SidePanelApp.h"
#include "panels/side/SubSystem.h"
#include "platform/BrowserLauncher.h"
#include "platform/WebViewProcess.h"
#include "tests/support/HeadlessEngine.h"

// fontconfig keeps a few blocks of its configuration once text is first drawn.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

class FuzzApp : public panels::SidePanelApp {
 public:
  bool IsMatchMode() const override { return false; }
  int GetChairCount() const override { return 2; }
  bool IsRoomOption8() const override { return false; }
  bool IsLookerOn() const override { return false; }
  bool IsSafeBoxRoom() const override { return false; }
  bool IsSilverRoom() const override { return true; }
  bool IsOffline() const override { return true; }
  std::string GetWelcomeName() const override { return "room"; }
  std::string GetLocationText() const override { return "place"; }
  int32_t GetTableNo() const override { return 0; }
  int32_t GetMyUserId() const override { return 1; }
  int32_t GetGameId() const override { return 1; }
  std::string GetAppName() const override { return "qomi"; }
  int32_t GetBaseSilver() const override { return 0; }
  panels::SafeBoxApp* GetSafeBoxApp() override { return nullptr; }
  // Every id has a name, and ids 1 to 3 are members or privileged, so every branch is reachable.
  std::string GetUserName(int32_t user) const override { return "u" + std::to_string(user & 0xFF); }
  std::string GetUserDisplayName(int32_t user) const override { return GetUserName(user); }
  bool IsMemberUser(int32_t user) const override { return user == 2; }
  bool IsPrivilegedUser(int32_t user) const override { return user == 3; }
  void ResetRoundHistory() override {}
  void AddChatLine(const std::string& line) override {
    EngineEvent ev{0, 80000057, reinterpret_cast<uintptr_t>(line.c_str()), 0};
    if (panel != nullptr) panel->HandleEvent(&ev);
  }
  void SendChatRequest(const std::string&) override {}
  void RequestUserQuery(int32_t) override {}
  // Nobody at the table and an empty match: the events that rebuild the lists find nothing.
  const shell::PlayerRecord* GetSeatRecord(int) const override { return nullptr; }
  const shell::PlayerRecord* GetLookerOnRecord(int) const override { return nullptr; }
  int GetUserChair(int32_t) const override { return -1; }
  int GetMyChair() const override { return 0; }
  bool IsOnlyLookerOn(int32_t) const override { return false; }
  bool IsGameRunning() const override { return false; }
  uint32_t GetPlayerViewHeaderColor() const override { return 0; }
  uint32_t GetPlayerViewTextColor() const override { return 0; }
  const shell::UserListBlock& GetMatchList() const override { return matchList_; }
  int32_t GetMatchClockWord() const override { return 0; }
  bool IsMatchStarted() const override { return false; }
  std::string GetMatchText() const override { return ""; }
  const shell::MatchRecord* FindMatchRecord(int32_t) const override { return nullptr; }
  void CallPlayer(int32_t) override {}
  bool RequestWatchPermission(int32_t, bool) override { return false; }
  void ShowUserDetail(int32_t) override {}
  void OpenUrlInHall(const std::string&, int) override {}
  void OpenUrl(const std::string&, bool) override {}
  bool OpenLocalPath(const std::string&) override { return false; }
  void StartNoticeDownload() override {}
  std::string GetServiceBase() const override { return "http://service.test/"; }
  std::string GetTempDir() const override { return ""; }
  std::string GetAdvertWindowUrl() const override { return "http://advert.test/"; }
  std::string GetShopHost() const override { return "shop.test"; }

  panels::SubSystem* panel = nullptr;

 private:
  const shell::UserListBlock matchList_{};
};

constexpr uint32_t kEvents[] = {
    19840395, 19840396, 19840398, 19840401, 80000014, 80000015, 80000016, 80000017, 80000018, 80000019,
    80000020, 80000021, 80000057, 80000058, 80000059, 80000060, 80000061, 80000066, 80000067, 80000068,
    80000069, 80000070, 80000071, 80000072, 80000073, 80000074, 80000075, 80000076, 80000077, 80000078,
    80000083, 80000104,
};

bool IsText(uint32_t id) {
  return id == 80000057 || id == 80000072 || id == 80000073 || id == 80000074 || id == 80000078;
}
bool IsHeapText(uint32_t id) { return id == 80000060 || id == 80000076; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 16 * 1024) return 0;
  static HeadlessEngine engine(800, 600);
  static FuzzApp app;
  static const bool ready = [] {
    // Links the fuzzer makes must not start programs.
    platform::SetBrowserStarter([](const std::string&, const std::string&) { return true; });
    // nor a web view for the advert bar's pages.
    platform::SetWebViewProgram("/nonexistent/qomi-webview");
    auto* panel = new panels::CDuoSubSystem(app);
    panel->SetName(panels::SUBSYSTEM_NAME);
    engine.root->AddObject(panel);
    const EngineRect area{550, 30, 800, 600};
    panel->SetAreaRect(&area);
    app.panel = panel;
    return true;
  }();
  (void)ready;
  static int inputs = 0;
  const uint32_t id = kEvents[data[0] % (sizeof kEvents / sizeof kEvents[0])];
  const size_t bytes = size - 1;
  if (IsHeapText(id)) {
    char* text = new char[bytes + 1];
    std::memcpy(text, data + 1, bytes);
    text[bytes] = '\0';
    app.panel->HandleEvent(id, reinterpret_cast<uintptr_t>(text), 0);
  } else if (IsText(id)) {
    const std::string text(reinterpret_cast<const char*>(data + 1), bytes);
    app.panel->HandleEvent(id, reinterpret_cast<uintptr_t>(text.c_str()), 0);
  } else {
    std::vector<uint8_t> record(data + 1, data + size);
    app.panel->HandleEvent(id, bytes != 0 ? reinterpret_cast<uintptr_t>(record.data()) : 0, bytes);
  }
  engine.Tick(2001);
  // The chat keeps its last 1000 lines; clearing now and then keeps runs short.
  if (++inputs % 64 == 0) app.panel->ClearChat();
  return 0;
}
