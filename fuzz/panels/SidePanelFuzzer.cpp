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

#include "panels/side/SubSystem.h"
#include "platform/BrowserLauncher.h"
#include "platform/WebViewProcess.h"
#include "tests/panels/PlainSidePanelApp.h"
#include "tests/support/HeadlessEngine.h"

// fontconfig keeps a few blocks of its configuration once text is first drawn.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// The plain offline seat, with names and the links the panel's pages and notices ask for.
class FuzzApp : public panels_test::PlainSidePanelApp {
 public:
  FuzzApp() {
    welcomeName = "room";
    locationText = "place";
    serviceBase = "http://service.test/";
    advertUrl = "http://advert.test/";
    shopHost = "shop.test";
  }
  // Every id has a name, and ids 1 to 3 are members or privileged, so every branch is reachable.
  std::string GetUserName(int32_t user) const override { return "u" + std::to_string(user & 0xFF); }
  std::string GetUserDisplayName(int32_t user) const override { return GetUserName(user); }
  bool IsMemberUser(int32_t user) const override { return user == 2; }
  bool IsPrivilegedUser(int32_t user) const override { return user == 3; }
  void AddChatLine(const std::string& line) override {
    EngineEvent ev{0, 80000057, reinterpret_cast<uintptr_t>(line.c_str()), 0};
    if (panel != nullptr) panel->HandleEvent(&ev);
  }

  panels::SubSystem* panel = nullptr;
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
