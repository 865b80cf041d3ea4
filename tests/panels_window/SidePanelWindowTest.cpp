// The whole client in a real window, started by the local hall against the
// local game server: text typed into the chat edit goes out as a chat
// request and comes back as a chat line, a face chosen in the picker goes
// out as its code, and the screenshot button writes a JPEG of the window; in
// a room that allows safe-box moves the silver button's menu, the safe box
// window and the quick-set amounts move silver against the server's model;
// the user list's menu names a player's level, and the top bar's shop button
// has the hall open the shop's page.
// The positions are those of the default skin's side panel at the bottom
// right of a 1366 × 768 screen.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/core/EngineLog.h"
#include "tests/support/ProgramUnderHallFixture.h"
#include "localgame/SafeBoxModel.h"
#include "tests/support/ScreenWaits.h"
#include "localgame/GameServer.h"
#include "tests/support/WebServer.h"
#include "tests/support/XvfbSession.h"
#include "tests/table_window/TableRecords.h"

namespace {

using platform::test::XvfbSession;
using testsupport::Area;
using testsupport::Screen;
using localgame::GameServer;
using testsupport::Until;

constexpr int kSideScreenW = 1366, kSideScreenH = 768;
constexpr uint32_t kChatRequest = 201211;
// A player's chat lines go out at most one in two seconds.
constexpr std::chrono::milliseconds kChatInterval{2000};
constexpr uint32_t kCallRequest = 201200;
constexpr uint32_t kEnterMatchRequest = 201220, kMatchEntered = 210500;
constexpr uint32_t kTableList = 211170, kTableInfo = 211160, kMatchStarted = 211199, kMatchEnded = 211190;
constexpr size_t kTableInfoBytes = 6304;
constexpr size_t kCalleeOffset = 16;
constexpr size_t kChatTextOffset = 48;

// The side panel (282 wide) ends 3 pixels inside the window's right edge;
// its input bar (64 high) 3 pixels above the bottom.
constexpr int kPanelLeft = kSideScreenW - 3 - 282, kInputTop = kSideScreenH - 3 - 64;
// The chat edit, and the system-bar buttons 24 wide from 20 pixels in, 34 apart.
constexpr int kEditX = kPanelLeft + 125, kEditY = kInputTop + 50;
constexpr int kButtonY = kInputTop + 18;
constexpr int kFaceButtonX = kPanelLeft + 20, kShotButtonX = kPanelLeft + 88;
// The table's claim row over the own hand: 60-pixel buttons whose middle
// stands 45 + 30 + the hand tiles' height above the table's bottom (4 above
// the screen's); hand tiles are 86 high on the 1366 screen.
constexpr int ClaimRowTop(int handHeight) { return kSideScreenH - 4 - 45 - 60 - handHeight; }
// The face picker: 360 × 288, its right edge 50 pixels inside the panel's;
// wider than the panel, it stands on the claim row rather than on the input bar.
constexpr int kFirstFaceX = kSideScreenW - 3 - 50 - 360 + 18, kFirstFaceY = ClaimRowTop(86) - 288 + 18;
constexpr int kWaitMs = 30000;
// The top bar's shop button "商城", the third left of the window buttons.
constexpr int kShopButtonX = kSideScreenW - 227, kShopButtonY = 13;
constexpr uint32_t kEnterGameRequest = 200110;

// The side panel; its part above the input bar; the face picker.
constexpr Area kPanel{kPanelLeft, 0, kSideScreenW - 3, kSideScreenH - 3};
constexpr Area kAboveInput{kPanelLeft, 0, kSideScreenW - 3, kInputTop};
constexpr Area kFacePicker{kFirstFaceX - 18, kFirstFaceY - 18, kFirstFaceX - 18 + 360, kInputTop};

std::string ChatText(const localgame::WireMessage& request) {
  if (request.data.size() <= kChatTextOffset) return {};
  const char* text = reinterpret_cast<const char*>(request.data.data() + kChatTextOffset);
  return std::string(text, strnlen(text, request.data.size() - kChatTextOffset));
}

class SidePanelWindow : public testsupport::ProgramUnderHallFixture {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<XvfbSession>(screenW_, kSideScreenH);
    ASSERT_TRUE(xvfb_->Started()) << "Xvfb did not start";
    screen_ = std::make_unique<testsupport::ScreenWaits>(*xvfb_, SHOTS_DIR);
    std::filesystem::create_directories(SHOTS_DIR);
    unsetenv("QOMI_HEADLESS");
    // The program's copy with the drawn skin and its cursors beside it.
    StartPeers(QOMI_PROGRAM, {"skins", "cursors"});
    // The machine file names the hall beside the program, whose folder holds
    // the default character: the portraits are drawn.
    std::ofstream(folder_ + "wqtz.ini") << "[SYSTEM]\r\nExePath="
                                        << std::filesystem::path(QOMI_PROGRAM).parent_path().string()
                                        << "/hall/hall.exe\r\n";
  }
  void TearDown() override {
    EndPeers();
    screen_.reset();
    xvfb_.reset();
  }

  // roomType, roomOptions: the room's words on the command line and in the hall's init record.
  bool Spawn(uint32_t roomType = 0, uint32_t roomOptions = 0) {
    const std::string type = std::to_string(roomType), options = std::to_string(roomOptions);
    if (!SpawnClient(roomType != 0 ? type + "|" + options : "")) return false;
    const std::string window = ReadyWindow("post 37125 ");
    if (window.empty()) return false;
    hall_->Command("init-game " + window + " 777 3 1 " + type + " " + options);
    return true;
  }
  // A tournament room: the hall's record is the match init record.
  bool SpawnMatch() {
    if (!SpawnClient()) return false;
    const std::string window = ReadyWindow("post 37144 ");
    if (window.empty()) return false;
    hall_->Command("init-match " + window + " 777 3 0 Spring Cup");
    return true;
  }
  // The game is ready: the hall is told the main window, to hand over its
  // init record (welcome line, table); empty when it never came.
  std::string ReadyWindow(const std::string& post) {
    const std::string ready = hall_->Take(post, 30000);
    if (ready.empty()) return {};
    const std::string window = ready.substr(post.size(), ready.find(' ', post.size()) - post.size());
    client_window_ = std::stoul(window);
    return window;
  }
  // The X server keeps the order of its input: the pointer is where the
  // press lands when the client takes it.
  static void Click(int x, int y, const char* button = "1") {
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
    ASSERT_TRUE(XvfbSession::Xdotool({"click", button}));
  }
  Screen Shot(const std::string& name) { return screen_->Shot(name); }
  int Changed(const Screen& a, const Screen& b, const Area& area, int by) const {
    return screen_->Changed(a, b, area, by);
  }
  // The client asked the server to enter the table (the hall's record is in).
  bool AskedToEnter() {
    localgame::WireMessage enter;
    return server_->TakeRequest(kEnterGameRequest, enter, kWaitMs);
  }
  // The side panel once drawn over the black screen and settled.
  Screen DrawnPanel(const std::string& name) {
    const Area panel{PanelLeft(), 0, screenW_ - 3, kSideScreenH - 3};
    return screen_->ShotAfterChange(name, Screen(size_t(screenW_) * kSideScreenH * 3, 0), panel, 10000);
  }
  // The run log's lines that hold the marker reach `count`.
  bool LogLinesReach(const std::string& marker, size_t count) const {
    return testsupport::LogLinesReach(folder_ + kRunLogName, marker, count);
  }

  // The side panel's width by the screen's: 282 from 1280 up, else two
  // ninths of it but at least 250; it ends 3 pixels inside the right edge.
  int PanelLeft() const { return screenW_ - 3 - (screenW_ >= 1280 ? 282 : std::max(250, screenW_ * 2 / 9)); }

  // The screen's width; a test that needs another sets it before SetUp.
  int screenW_ = kSideScreenW;
  std::unique_ptr<XvfbSession> xvfb_;
  std::unique_ptr<testsupport::ScreenWaits> screen_;
  unsigned long client_window_ = 0;
};

// The JPEG files in the folder.
std::vector<std::filesystem::path> JpegsIn(const std::string& folder) {
  std::vector<std::filesystem::path> jpegs;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".jpg") jpegs.push_back(entry.path());
  }
  return jpegs;
}

// A JPEG file written to its end: its last bytes are the end-of-image marker.
bool JpegComplete(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return bytes.size() > 4 && bytes.compare(bytes.size() - 2, 2, "\xFF\xD9") == 0;
}

// The rows of the area in which some pixel differs between two shots.
int ChangedRows(const Screen& a, const Screen& b, const Area& area) {
  int rows = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    bool changed = false;
    for (int x = area.left; x < area.right && !changed; ++x) {
      const size_t i = (size_t(y) * kSideScreenW + x) * 3;
      changed = a.size() > i + 2 && b.size() > i + 2 && (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]);
    }
    rows += changed ? 1 : 0;
  }
  return rows;
}

TEST_F(SidePanelWindow, ChatFacesAndAScreenshotThroughTheRealWindow) {
  ASSERT_TRUE(Spawn());
  ASSERT_TRUE(AskedToEnter()) << "the client never asked to enter the table";
  const Screen before = DrawnPanel("panel-start");
  ASSERT_FALSE(before.empty());

  // Typed text and Enter: the request goes out and its echo is drawn in the
  // chat area. A long line typed and entered right after it is held back by
  // the chat interval: it stays in the input, and a line in the chat says so.
  Click(kEditX, kEditY);
  ASSERT_TRUE(XvfbSession::Xdotool({"type", "--delay", "50", "hello panel"}));
  const std::string longLine = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ+-*/=_";
  ASSERT_TRUE(XvfbSession::Xdotool({"key", "Return"}));
  ASSERT_TRUE(XvfbSession::Xdotool({"type", "--delay", "1", longLine}));
  ASSERT_TRUE(XvfbSession::Xdotool({"key", "Return"}));
  localgame::WireMessage chat;
  ASSERT_TRUE(server_->TakeRequest(kChatRequest, chat, kWaitMs));
  // The client sent the line before the server took it: from here on the
  // interval it holds chat back for is surely running.
  const auto lineSent = std::chrono::steady_clock::now();
  EXPECT_EQ(ChatText(chat), "hello panel");
  const Screen echoed = screen_->ShotAfterChange("panel-echo", before, kAboveInput, 100);
  // Drawn in the chat colours the table view stores; without a table view
  // they are unset and the line is pale, but there.
  EXPECT_GT(Changed(before, echoed, kAboveInput, 8), 100);
  // Under the echo, the two lines of the notice: more rows of the chat area
  // differ from the start than the echo's one line (about 12) could make.
  const Screen held = screen_->ShotWhere("panel-held", [&](const Screen& shot) {
    return ChangedRows(before, shot, kAboveInput) > 30;
  });
  EXPECT_FALSE(server_->TakeRequest(kChatRequest, chat, 0)) << "the held line went out: " << ChatText(chat);

  // Entered again once the interval has passed, the held line goes out on
  // its own, cut to 60 bytes; a line in the chat tells of the cut.
  std::this_thread::sleep_until(lineSent + kChatInterval);
  ASSERT_TRUE(XvfbSession::Xdotool({"key", "Return"}));
  ASSERT_TRUE(server_->TakeRequest(kChatRequest, chat, kWaitMs));
  const auto cutSent = std::chrono::steady_clock::now();
  EXPECT_EQ(ChatText(chat), longLine.substr(0, 60));
  const Screen cut = screen_->ShotAfterChange("panel-cut", held, kAboveInput, 100);

  // A face chosen with the input empty goes out as its code at once, once
  // the chat interval since the line has passed (a face within it is held back).
  Click(kFaceButtonX, kButtonY);
  const Screen faces = screen_->ShotAfterChange("panel-faces", cut, kFacePicker, 5000);
  std::this_thread::sleep_until(cutSent + kChatInterval);
  Click(kFirstFaceX, kFirstFaceY);
  localgame::WireMessage face;
  ASSERT_TRUE(server_->TakeRequest(kChatRequest, face, kWaitMs));
  EXPECT_EQ(ChatText(face), "#打牌");

  // The screenshot button, once the picker has gone: a JPEG of the window in temp/.
  screen_->ShotAfterChange("panel-face-sent", faces, kFacePicker, 5000);
  Click(kShotButtonX, kButtonY);
  ASSERT_TRUE(Until([&] {
    const std::vector<std::filesystem::path> written = JpegsIn(folder_ + "temp");
    return !written.empty() && JpegComplete(written[0]);
  })) << "no screenshot was written";
  const Screen screen = screen_->SettledShot("panel-shot", screen_->Whole());
  const std::vector<std::filesystem::path> jpegs = JpegsIn(folder_ + "temp");
  ASSERT_EQ(jpegs.size(), 1u);
  std::filesystem::copy_file(jpegs[0], std::string(SHOTS_DIR) + "/panel-shot.jpg",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string decoded = folder_ + "decoded.rgb";
  ASSERT_EQ(XvfbSession::Run({"convert", jpegs[0].string(), "-depth", "8", "rgb:" + decoded}), 0);
  std::ifstream in(decoded, std::ios::binary);
  const std::vector<unsigned char> jpeg{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_EQ(jpeg.size(), screen.size());
  // Quality 75 moves edges a little; the window's picture stays within a tolerance.
  const int differing = Changed(screen, jpeg, {0, 0, kSideScreenW, kInputTop}, 60);
  EXPECT_LT(differing, kSideScreenW * kInputTop / 50);
}

// The first row of the panel's column whose pixels differ between two shots, from `top` down.
int FirstChangedRow(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    for (int x = kPanelLeft; x < kSideScreenW - 20; ++x) {
      const size_t i = (size_t(y) * kSideScreenW + x) * 3;
      if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) return y;
    }
  }
  return -1;
}

// Pixels of the area darker than mid-grey in every channel: text on a light menu.
int DarkPixels(const Screen& shot, const Area& area) {
  int dark = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const size_t i = (size_t(y) * kSideScreenW + x) * 3;
      dark += shot.size() > i + 2 && shot[i] < 0x80 && shot[i + 1] < 0x80 && shot[i + 2] < 0x80 ? 1 : 0;
    }
  return dark;
}

// A looker-on arrives from the hall: his row appears under mine; a right
// click on it opens the player menu at the point, whose call row sends the
// call and shows it in the chat, and whose copy row puts his name on the
// clipboard.
TEST_F(SidePanelWindow, TheUserListShowsWhoIsAtTheTableAndCallsAPlayer) {
  ASSERT_TRUE(Spawn());
  ASSERT_TRUE(AskedToEnter()) << "the client never asked to enter the table";
  const Screen alone = DrawnPanel("users-alone");
  hall_->Command("user " + std::to_string(client_window_) + " 4 888 3 1");
  const Screen two = screen_->ShotAfterChange("users-two", alone, kAboveInput, 20, 0);
  // My row stays; the looker-on's text is drawn in the next one.
  const int text = FirstChangedRow(alone, two, 0, kInputTop);
  ASSERT_GT(text, 0) << "no row appeared";
  const int x = kPanelLeft + 60, y = text + 4;
  // The player menu: its top-left corner lies one pixel right of and below
  // the point; inside its 2-pixel frame the call is the seventh row of 30,
  // the copy the eighth.
  const Area menu{x + 1, y + 1, x + 1 + 60, y + 1 + 2 + 8 * 30};
  const auto menuRow = [&](int row) { return y + 1 + 2 + row * 30 + 15; };

  Click(x, y, "3");
  const Screen menuShown = screen_->ShotAfterChange("users-menu", two, menu, 2000);
  // The level row names the looker-on's level, which the hall's record
  // carries: dark text right of its "级别：".
  const Area levelName{x + 1 + 80, menuRow(4) - 8, x + 1 + 155, menuRow(4) + 8};
  EXPECT_GT(DarkPixels(menuShown, levelName), 10) << "the level row names no level";
  Click(x + 1 + 2 + 60, menuRow(6));
  localgame::WireMessage call;
  ASSERT_TRUE(server_->TakeRequest(kCallRequest, call, kWaitMs));
  ASSERT_GE(call.data.size(), kCalleeOffset + 4);
  uint32_t callee = 0;
  std::memcpy(&callee, call.data.data() + kCalleeOffset, 4);
  EXPECT_EQ(callee, 888u);
  // The menu goes; the call line shows in the chat.
  screen_->ShotAfterChange("users-menu-gone", menuShown, menu, 2000);
  const Area belowRows{kPanelLeft, y + 40, kSideScreenW - 3, kInputTop};
  const Screen called = screen_->ShotAfterChange("users-called", two, belowRows, 50);
  EXPECT_GT(Changed(two, called, belowRows, 8), 50);  // the call line

  Click(x, y, "3");
  const Screen menuAgain = screen_->ShotAfterChange("users-menu-again", called, menu, 2000);
  Click(x + 1 + 2 + 60, menuRow(7));
  EXPECT_TRUE(Until([] { return XvfbSession::Capture({"xclip", "-o", "-selection", "clipboard"}) == "player"; }));
  EXPECT_EQ(XvfbSession::Capture({"xclip", "-o", "-selection", "clipboard"}), "player");
  screen_->ShotAfterChange("users-copied", menuAgain, menu, 2000);

  // A press on the empty row under his gives the rows the focus (one on a
  // player's row hands it to the chat input); the wheel toward the user then
  // scrolls them up by a row.
  Click(x, y + 32);
  const Screen unscrolled = screen_->SettledShot("users-unscrolled", kPanel);
  ASSERT_TRUE(XvfbSession::Xdotool({"click", "5"}));
  const Area rows{kPanelLeft, y - 20, kPanelLeft + 200, y + 20};
  const Screen scrolled = screen_->ShotAfterChange("users-scrolled", unscrolled, rows, 50);
  EXPECT_GT(Changed(unscrolled, scrolled, rows, 8), 50);
}

// A burst of 3,000 arrivals on the other chair, each refreshing the user list: once the client has
// handled them (the own silver change after them is in the run log) the rows show the last of them
// above mine, just as they show when that arrival comes once more on its own.
TEST_F(SidePanelWindow, AfterABurstOfArrivalsTheUserListShowsWhatOneArrivalShows) {
  ASSERT_TRUE(Spawn());
  ASSERT_TRUE(AskedToEnter()) << "the client never asked to enter the table";
  const Screen alone = DrawnPanel("burst-alone");
  // The rows under the list's header, left of its scroll bar.
  const Area rows{kPanelLeft + 20, 213, kSideScreenW - 22, 300};
  std::vector<std::vector<uint8_t>> arrivals;
  for (uint32_t i = 0; i < 3000; ++i) {
    arrivals.push_back(localgame::PayloadBuilder(136).Word(0, 1000 + i).Word(16, 0).Bytes());
  }
  const auto silver = [](uint32_t amount) {
    return localgame::PayloadBuilder(20).Word(4, 1).Word(8, 1).Word(16, amount).Bytes();
  };
  ASSERT_TRUE(server_->PushBurst(211011, arrivals));
  ASSERT_TRUE(server_->Push(211600, silver(4321)));
  ASSERT_TRUE(LogLinesReach("own silver now 4321", 1));
  const Screen burst = screen_->SettledShot("burst-rows", rows);
  ASSERT_TRUE(server_->Push(211011, arrivals.back()));
  ASSERT_TRUE(server_->Push(211600, silver(4322)));
  ASSERT_TRUE(LogLinesReach("own silver now 4322", 1));
  const Screen one = screen_->SettledShot("burst-one", rows);
  EXPECT_GT(Changed(alone, burst, rows, 8), 100) << "the rows show no arrival";
  EXPECT_EQ(Changed(burst, one, rows, 0), 0) << "the rows differ from those of the arrival on its own";
}

// A paste of 989 KB into the chat input is cut to what the input holds: the most the client's memory
// grows while it takes the paste and sends the line is far below what the whole text in the input
// cost (+56 MB once), and the line goes out as any long line does, cut to 60 bytes.
TEST_F(SidePanelWindow, AHugePasteIntoTheChatInputIsCutToWhatTheInputHolds) {
  ASSERT_TRUE(Spawn());
  ASSERT_TRUE(AskedToEnter()) << "the client never asked to enter the table";
  DrawnPanel("paste-start");
  std::string text;
  while (text.size() < 989 * 1024) text += "0123456789abcdefghijklmnopqrstuvwxyz";
  std::ofstream(folder_ + "paste.txt") << text;
  ASSERT_EQ(XvfbSession::Run({"xclip", "-selection", "clipboard", "-i", folder_ + "paste.txt"}), 0);
  const auto statusKb = [this](const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(client_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1L;
  };
  const long before = statusKb("VmRSS");
  std::ofstream(("/proc/" + std::to_string(client_) + "/clear_refs").c_str()) << "5" << std::flush;
  Click(kEditX, kEditY);
  ASSERT_TRUE(XvfbSession::Xdotool({"key", "ctrl+v"}));
  ASSERT_TRUE(XvfbSession::Xdotool({"key", "Return"}));
  localgame::WireMessage chat;
  ASSERT_TRUE(server_->TakeRequest(kChatRequest, chat, kWaitMs));
  EXPECT_EQ(ChatText(chat), text.substr(0, 60));
  const long growthKb = statusKb("VmHWM") - before;
  std::printf("the paste and its line grew the client's peak by %ld KB\n", growthKb);
  EXPECT_LT(growthKb, 20 * 1024);
}

// The top bar's shop button asks the hall to open the shop by its host; the
// hall opens that host's page (here with curl, which fetches it from the
// test web server as a browser would).
// A player's result whose level name is empty, as the local game server
// sends it after each round: the user list's menu still names the player's
// level, the room's name of its level id.
TEST_F(SidePanelWindow, AfterAResultTheMenuStillNamesTheLevel) {
  ASSERT_TRUE(Spawn());
  ASSERT_TRUE(AskedToEnter()) << "the client never asked to enter the table";
  const Screen before = DrawnPanel("level-start");
  // The user result (211510): my chair (1) at +4, score base 77 at +32,
  // level id 2 at +44, the level's name from +48 empty.
  std::vector<uint8_t> result(64, 0);
  const auto put = [&](size_t at, uint32_t word) { std::memcpy(result.data() + at, &word, 4); };
  put(4, 1);
  put(32, 77);
  put(44, 2);
  ASSERT_TRUE(server_->Push(211510, result));
  // My row shows the new score.
  const Screen after = screen_->ShotAfterChange("level-result", before, kAboveInput, 10, 0);
  const int text = FirstChangedRow(before, after, 0, kInputTop);
  ASSERT_GT(text, 0) << "my row did not change";
  const int x = kPanelLeft + 60, y = text + 4;
  const Area menu{x + 1, y + 1, x + 1 + 60, y + 1 + 2 + 8 * 30};
  Click(x, y, "3");
  const Screen menuShown = screen_->ShotAfterChange("level-menu", after, menu, 2000);
  const int levelRow = y + 1 + 2 + 4 * 30 + 15;
  EXPECT_GT(DarkPixels(menuShown, {x + 1 + 80, levelRow - 8, x + 1 + 155, levelRow + 8}), 10)
      << "the level row names no level";
}

TEST_F(SidePanelWindow, TheShopButtonHasTheHallOpenTheShopPage) {
  platform::test::WebServer web;
  ASSERT_NE(web.Port(), 0);
  const std::string host = "127.0.0.1:" + std::to_string(web.Port());
  std::ofstream(folder_ + "qomi.ini", std::ios::app) << "[WEB]\r\nShopHost=" << host << "\r\n";
  hall_->Command("opener /usr/bin/curl");
  ASSERT_FALSE(hall_->Take("opener-set", kWaitMs).empty());
  ASSERT_TRUE(Spawn());
  ASSERT_TRUE(AskedToEnter()) << "the client never asked to enter the table";
  DrawnPanel("shop-start");
  Click(kShopButtonX, kShopButtonY);
  EXPECT_EQ(hall_->Take("open-url ", kWaitMs), "open-url http://" + host);
  EXPECT_EQ(hall_->Take("opened ", kWaitMs), "opened http://" + host);
  EXPECT_TRUE(Until([&] { return !web.Find("\"path\": \"/\"").empty(); })) << "the shop page was never fetched";
}

// A tournament room: the side panel holds the match list. The server lists
// the match's players (me third of the four, one knocked out), the match
// begins and its clock line changes every second until the match ends.
TEST_F(SidePanelWindow, TheMatchListShowsTheRankedPlayersAndTheClockRunsUntilTheEnd) {
  std::ofstream(folder_ + "qomi.ini", std::ios::app) << "[Test]\r\nIsMatch=1\r\n";
  // Entered a running match: my 65-word record (four games played), then
  // the state block (started; the match clock word: 3725 s of match).
  localgame::PayloadBuilder entered((65 + 17) * 4);
  entered.Word(0, 777).Word(52 * 4, 4).Word((65 + 2) * 4, 500).Word((65 + 8) * 4, uint32_t(-3725));
  server_->SetReply(kEnterMatchRequest, {kMatchEntered, entered.Bytes()});
  ASSERT_TRUE(SpawnMatch());
  localgame::WireMessage enter;
  ASSERT_TRUE(server_->TakeRequest(kEnterMatchRequest, enter, kWaitMs));
  const Screen empty = DrawnPanel("match-empty");

  // The list: a 24-byte head (count, leading group of 2, 3 players left, the
  // group valid) and 64-byte entries (user, score, rank at +12, state at
  // +16, knocked out at +20, the name at +32).
  const struct {
    uint32_t user, score, rank, out;
    const char* name;
  } players[] = {{888, 2400, 1, 0, "first"}, {999, 1800, 2, 0, "second"}, {777, 1200, 3, 0, "Zhang San"},
                 {555, 300, 4, 1, "fourth"}};
  localgame::PayloadBuilder list(24 + 64 * 4);
  list.Word(4, 4).Word(8, 2).Word(12, 3).Word(20, 1);
  for (size_t i = 0; i < 4; ++i) {
    const size_t at = 24 + 64 * i;
    list.Word(at, players[i].user).Word(at + 4, players[i].score).Word(at + 12, players[i].rank);
    list.Word(at + 20, players[i].out).Text(at + 32, players[i].name);
  }
  ASSERT_TRUE(server_->Push(kTableList, list.Bytes()));
  const Screen listed = screen_->ShotAfterChange("match-listed", empty, kAboveInput, 1000);
  EXPECT_GT(Changed(empty, listed, kAboveInput, 8), 1000);

  // The match begins; the table information joins the running match's clock,
  // whose line changes from one second to the next.
  ASSERT_TRUE(server_->Push(kMatchStarted, std::vector<uint8_t>(8, 0)));
  ASSERT_TRUE(server_->Push(kTableInfo, std::vector<uint8_t>(kTableInfoBytes, 0)));
  const Screen tick1 = screen_->ShotWhere("match-clock-1", [&](const Screen& shot) {
    return Changed(listed, shot, kAboveInput, 8) > 10;
  });
  const Screen tick2 = screen_->ShotWhere("match-clock-2", [&](const Screen& shot) {
    return Changed(tick1, shot, kAboveInput, 8) > 10;
  });
  const int running = Changed(tick1, tick2, kAboveInput, 8);
  EXPECT_GT(running, 10);

  // The end stops the clock: the panel comes to stay as it is for three of
  // the clock's seconds.
  ASSERT_TRUE(server_->Push(kMatchEnded, std::vector<uint8_t>(8, 0)));
  Screen ended1 = Shot("match-ended-1"), ended2 = ended1;
  auto still = std::chrono::steady_clock::now();
  const bool stopped = Until([&] {
    ended2 = Shot("match-ended-2");
    if (Changed(ended1, ended2, kAboveInput, 8) > 0) {
      ended1 = ended2;
      still = std::chrono::steady_clock::now();
    }
    return std::chrono::steady_clock::now() - still >= std::chrono::seconds(3);
  });
  EXPECT_TRUE(stopped) << "the clock never stopped";
  const int changed = Changed(ended1, ended2, kAboveInput, 8);
  EXPECT_LT(changed, running / 2);
}

}  // namespace

namespace {

constexpr uint32_t kRoomTypeSilver = 0x4, kRoomOptionSafeBox = 0x1000000;
// A room whose table stays open: another room's table closes itself a
// minute after it opened without a hand, sooner than a loaded machine goes
// through a safe-box test's steps.
constexpr uint32_t kRoomOptionTableStays = 0x2;
constexpr int kCarried = 1000, kBalance = 2000;
constexpr int MenuRowY(int row) { return kInputTop - 2 - (8 - row) * 20 + 10; }
constexpr int kScreenMidY = kSideScreenH / 2;
// The player's ask for the next hand, and the record that starts a hand
// (the table record's first words).
constexpr uint32_t kStartRequest = 201160, kRoundStart = 211040;
constexpr size_t kRoundStartBytes = 264;

class SafeBoxWindow : public SidePanelWindow {
 protected:
  // Places on a screen of any width, the side panel open at its right.
  // The fifth system-bar button.
  int SilverButtonX() const { return PanelLeft() + 20 + 4 * 34; }
  // The deposit menu: rows 20 high inside a 2-pixel frame, its bottom on the
  // input bar, its right edge 50 pixels inside the panel's.
  int MenuX() const { return screenW_ - 3 - 50 - 52; }
  int MidX() const { return screenW_ / 2; }
  // Where the menu opens, and the middle of the screen where the safe box and
  // its dialogs open.
  Area Menu() const { return {MenuX() - 40, MenuRowY(0) - 8, MenuX() + 40, kInputTop - 2}; }
  Area Middle() const { return {MidX() - 150, kScreenMidY - 130, MidX() + 150, kScreenMidY + 130}; }
  // The safe box's balance.
  Area BalanceDigits() const { return {MidX() - 60, kScreenMidY - 35, MidX() + 60, kScreenMidY}; }
  // The table left of the side panel, below the lottery entry in its top
  // corner, whose loop never lets the area settle.
  Area Table() const { return {0, 110, PanelLeft(), kSideScreenH - 10}; }
  // The start button, in the middle of the table left of the side panel.
  int StartX() const { return (1 + PanelLeft() - 8) / 2; }
  int StartY() const { return 630; }

  void SetUp() override {
    SidePanelWindow::SetUp();
    if (HasFatalFailure()) return;
    // The hall folder with its users/ folder, where the player's own file lives.
    std::ofstream(folder_ + "wqtz.ini") << "[SYSTEM]\r\nExePath=" << folder_ << "hall/hall\r\n";
    std::filesystem::create_directories(folder_ + "hall/users");
    model_.SetAccount(777, {.balance = kBalance, .carried = kCarried, .chair = 1});
    model_.ServeOn(*server_);
  }
  std::string UserFile() const {
    std::ifstream in(folder_ + "hall/users/777.dat", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Key(const std::string& key) { ASSERT_TRUE(XvfbSession::Xdotool({"key", key})); }
  // The server received the safe-box move requests so far.
  bool MovesReach(size_t count) {
    return Until([&] { return model_.Moves().size() >= count; });
  }
  // The client showed so many skinned message boxes (its run log notes each).
  bool BoxesShown(size_t count) { return LogLinesReach("shown box: ", count); }
  Screen SettledShot(const std::string& name, const Area& area) { return screen_->SettledShot(name, area); }
  Screen ShotAfterChange(const std::string& name, const Screen& before, const Area& area, int pixels) {
    return screen_->ShotAfterChange(name, before, area, pixels);
  }
  // The screen once a message box's frame shows: the box and what it covers
  // change in one frame, so its first sight is the whole of it. It is not
  // waited on to stay still: the box counts its seconds down, and after ten
  // closes by itself, long before two shots of a loaded machine could agree.
  Screen ShotOfBox(const std::string& name, const Screen& before) {
    return screen_->ShotWhere(name, [&](const Screen& now) { return Changed(before, now, Middle(), 8) >= 200; });
  }
  // The client at the silver table of a room with the safe box; the hall's
  // record is in once the client asks to enter the table.
  Screen StartAtTheTable() {
    if (!Spawn(kRoomTypeSilver, kRoomOptionSafeBox | kRoomOptionTableStays) || !AskedToEnter()) return {};
    return DrawnPanel("silver-start");
  }
  // The silver button opens the menu above the input bar; the row is chosen.
  Screen ChooseFromTheMenu(const std::string& name, const Screen& before, int row, int changed) {
    Click(SilverButtonX(), kButtonY);
    const Screen menu = ShotAfterChange(name + "-menu", before, Menu(), 1000);
    Click(MenuX(), MenuRowY(row));
    return changed > 0 ? ShotAfterChange(name, menu, Middle(), changed) : menu;
  }

  localgame::SafeBoxModel model_;
};

TEST_F(SafeBoxWindow, SilverSavedThroughTheMenuAndTheSafeBox) {
  const Screen start = StartAtTheTable();
  ASSERT_FALSE(start.empty());

  // The silver button opens the menu above the input bar.
  Click(SilverButtonX(), kButtonY);
  const Screen menu = ShotAfterChange("silver-menu", start, Menu(), 1000);
  EXPECT_GT(Changed(start, menu, Menu(), 8), 1000);
  EXPECT_LT(Changed(start, menu, {MenuX() - 40, kInputTop + 30, MenuX() + 40, kSideScreenH - 4}, 8), 50);

  // "保 险 箱" opens the window with the server's balance.
  Click(MenuX(), MenuRowY(7));
  const Screen box = ShotAfterChange("silver-safebox", menu, Middle(), 5000);
  EXPECT_GT(Changed(menu, box, Middle(), 8), 5000);

  // A save of 500: the save dialog over the window, the amount typed, its OK.
  Click(MidX() + 8, kScreenMidY + 87);
  const Screen save = ShotAfterChange("silver-save-dialog", box, Middle(), 200);
  ASSERT_TRUE(XvfbSession::Xdotool({"type", "--delay", "80", "500"}));
  const Screen typed = ShotAfterChange("silver-save", save, Middle(), 20);
  Click(MidX() - 49, kScreenMidY + 77);
  ASSERT_TRUE(BoxesShown(1));
  const Screen confirm = ShotOfBox("silver-save-confirm", typed);
  // The question's OK: the server moves the silver, and the result shows.
  Click(MidX() - 46, kScreenMidY + 43);
  ASSERT_TRUE(MovesReach(1));
  ASSERT_TRUE(BoxesShown(2));
  const Screen saved = ShotOfBox("silver-saved", confirm);
  const std::vector<localgame::SafeBoxMove> moves = model_.Moves();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].requestId, localgame::SAFE_BOX_SAVE);
  EXPECT_EQ(moves[0].amount, 500);
  EXPECT_EQ(model_.Account(777).balance, kBalance + 500);
  // The result's OK closes the window; opened again it shows the new balance.
  Click(MidX(), kScreenMidY + 44);
  const Screen closed = ShotAfterChange("silver-closed", saved, Middle(), 1000);
  ChooseFromTheMenu("silver-safebox-again", closed, 7, 5000);
  const Screen again = ShotAfterChange("silver-safebox-again", box, BalanceDigits(), 100);
  EXPECT_GT(Changed(box, again, BalanceDigits(), 8), 100);
  // Its close button.
  Click(MidX() + 79, kScreenMidY + 87);
  const Screen closedAgain = ShotAfterChange("silver-closed-again", again, Middle(), 1000);

  // The save dialog again: its amount box's drop button, disabled at first,
  // now offers the 500 saved, in a list under it.
  const Screen box3 = ChooseFromTheMenu("silver-safebox-third", closedAgain, 7, 5000);
  Click(MidX() + 8, kScreenMidY + 87);
  const Screen save2 = ShotAfterChange("silver-save-dialog-again", box3, Middle(), 200);
  Click(MidX() + 5, kScreenMidY + 1);
  const Area underTheButton{MidX() - 90, kScreenMidY + 12, MidX() + 16, kScreenMidY + 32};
  const Screen dropped = ShotAfterChange("silver-save-amounts", save2, underTheButton, 200);
  EXPECT_GT(Changed(save2, dropped, underTheButton, 8), 200);
}

TEST_F(SafeBoxWindow, SilverTakenToTheQuickSetAmountThroughTheMenu) {
  const Screen start = StartAtTheTable();
  ASSERT_FALSE(start.empty());

  // The quick-set dialog: the last amount, which has the focus, becomes 1300.
  const Screen quickSet = ChooseFromTheMenu("silver-quickset", start, 6, 1000);
  for (int i = 0; i < 5; ++i) Key("BackSpace");
  ASSERT_TRUE(XvfbSession::Xdotool({"type", "--delay", "80", "1300"}));
  ShotAfterChange("silver-quickset-typed", quickSet, Middle(), 20);
  Click(MidX() - 49, kScreenMidY + 118);
  const std::string fixed =
      "[FIXDEPOSIT]\r\nFix0=100\r\nFix1=200\r\nFix2=500\r\nFix3=1000\r\nFix4=10000\r\nFix5=1300\r\n";
  EXPECT_TRUE(Until([&] { return UserFile() == fixed; })) << UserFile();
  const Screen quickSetClosed = SettledShot("silver-quickset-closed", Middle());

  // The menu now offers 1300: with 1000 carried the 300 missing are taken (no
  // protection password: at once, without the keypad).
  const Screen menu1300 = ChooseFromTheMenu("silver-1300", quickSetClosed, 5, 0);
  ASSERT_TRUE(MovesReach(1));
  ASSERT_TRUE(BoxesShown(1));
  ShotOfBox("silver-taken", menu1300);
  const std::vector<localgame::SafeBoxMove> after = model_.Moves();
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].requestId, localgame::SAFE_BOX_TAKE);
  EXPECT_EQ(after[0].amount, 300);
  EXPECT_EQ(model_.Account(777).carried, kCarried + 300);
  EXPECT_EQ(model_.Account(777).balance, kBalance - 300);
  Click(MidX(), kScreenMidY + 65);
}

// The screens the safe box is seen over a settlement on: the wide one with
// the side panel open from the start, and 1024 x 768, where the frame folds
// the panel away and the player opens it with the splitter bar.
class SafeBoxOverASettlement : public SafeBoxWindow, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    screenW_ = GetParam();
    SafeBoxWindow::SetUp();
  }
  // The client at the table with the side panel open.
  Screen StartWithThePanelOpen() {
    const Screen start = StartAtTheTable();
    if (start.empty() || screenW_ >= kSideScreenW) return start;
    // The splitter bar's arrow at the middle of the screen's right edge.
    Click(screenW_ - 6, kScreenMidY + 11);
    const Area panel{PanelLeft(), 0, screenW_ - 3, kInputTop};
    return screen_->ShotAfterChange("keypad-panel-opened-" + Size(), start, panel, 10000);
  }
  std::string Size() const { return std::to_string(screenW_) + "x" + std::to_string(kSideScreenH); }
  // The face picker (360 wide, its right edge 50 inside the panel's) reaches
  // into the table left of the panel.
  int FacePickerLeft() const { return screenW_ - 3 - 50 - 360; }
  // The claim row's top: hand tiles 72 high beside the panel opened on the
  // 1024 screen, where the table is less than 800 wide.
  int ClaimRowTop() const { return ::ClaimRowTop(screenW_ >= kSideScreenW ? 86 : 72); }
  // The own wall's row above the claim row: on the 1024 screen its last stack (27 wide, rows 527
  // to 575) ends at 617, past the picker's left edge; on the wide one it ends far left of the picker.
  bool WallReachesThePicker() const { return screenW_ < kSideScreenW; }
  Area WallEnd() const { return {FacePickerLeft() - 20, 527, 617, 576}; }
};

// The safe box and its password keypad stay drawn above the settlement's
// boards that come up under them: the keypad's keys, the box's title,
// balance and amount are where they were over the bare table, and the
// boards show round them. The next hand does not close them: they stay
// above its tiles and boards, and the keypad still closes by its button.
// Screenshots: keypad-over-settlement-<size>, keypad-over-next-hand-<size>.
TEST_P(SafeBoxOverASettlement, TheSafeBoxAndItsKeypadStayAboveTheBoardsAndTheNextHand) {
  model_.SetAccount(777, {.balance = 50000, .carried = kCarried, .password = "12345678", .factor = 123456789, .chair = 1});
  const Screen start = StartWithThePanelOpen();
  ASSERT_FALSE(start.empty());
  const std::string size = Size();
  ASSERT_TRUE(server_->Push(tablewindow::kTableInfo, tablewindow::TableInPlay().Bytes()));
  const Screen table = SettledShot("keypad-table-" + size, Table());
  // The face picker opened over the hand stands on the claim row, or where
  // the own wall's row above it reaches under the picker, on that row: the
  // rows and the hand under them stay as they were where the picker reaches
  // into the table. Its face button closes it again.
  // The table's shot may come before the hand is drawn: the claim row and
  // the hand are waited for where the picker would reach them.
  const Area pickerOverTable{FacePickerLeft(), 0, PanelLeft(), kInputTop};
  const Area claimRow{FacePickerLeft(), ClaimRowTop(), PanelLeft(), kInputTop};
  const Screen hand = screen_->SettledShot("faces-hand-" + size, Table(),
                                           ShotAfterChange("faces-hand-" + size, start, claimRow, 1000));
  Click(PanelLeft() + 20, kButtonY);
  const Screen faces = ShotAfterChange("faces-over-hand-" + size, hand, pickerOverTable, 10000);
  EXPECT_EQ(Changed(hand, faces, claimRow, 8), 0) << "the face picker covers the claim row";
  if (WallReachesThePicker()) {
    EXPECT_EQ(Changed(hand, faces, WallEnd(), 8), 0) << "the face picker covers the own wall's end";
  }
  // It stands no higher than it must: its foot covers the felt right above the row it stands on.
  const int foot = WallReachesThePicker() ? WallEnd().top : ClaimRowTop();
  EXPECT_GT(Changed(hand, faces, {FacePickerLeft(), foot - 8, PanelLeft(), foot}, 8), 0) << "the face picker stands higher";
  Click(PanelLeft() + 20, kButtonY);
  ShotAfterChange("faces-closed-" + size, faces, pickerOverTable, 10000);
  // The safe box, then an amount beyond what is carried: the keypad asks for the password.
  const Screen box = ChooseFromTheMenu("keypad-safebox-" + size, table, 7, 5000);
  const Screen overTable = ChooseFromTheMenu("keypad-over-table-" + size, box, 4, 500);
  // The round ends under them: the level-up board, then the winner's and the other's boards.
  ASSERT_TRUE(server_->Push(tablewindow::kRoundResult, tablewindow::WonRoundResult().Bytes()));
  Screen boards;
  ASSERT_TRUE(Until([&] {
    boards = Shot("keypad-over-settlement-" + size);
    return Changed(overTable, boards, Table(), 8) >= 60000;
  })) << "no settlement boards came";
  boards = screen_->SettledShot("keypad-over-settlement-" + size, Table(), std::move(boards));
  const Area keypadCore{MidX() - 60, kScreenMidY - 60, MidX() + 60, kScreenMidY + 60};
  EXPECT_EQ(Changed(overTable, boards, keypadCore, 8), 0) << "a board is drawn over the keypad";
  EXPECT_EQ(Changed(overTable, boards, BalanceDigits(), 8), 0) << "a board is drawn over the safe box";

  // The next hand: closing only hides the safe box, and nothing else does,
  // so it stays open over the new hand's boards and tiles, and usable.
  // The start button under the boards (it shows once they have come) asks
  // for the hand; the server deals it.
  localgame::WireMessage startRequest;
  ASSERT_TRUE(Until([&] {
    Click(StartX(), StartY());
    return server_->TakeRequest(kStartRequest, startRequest, 1000);
  })) << "the start button asked for no hand";
  tablewindow::PayloadBuilder nextHand = tablewindow::TableInPlay();
  nextHand.Word(tablewindow::kHandNumber, 4);
  const std::vector<uint8_t> record = nextHand.Bytes();
  ASSERT_TRUE(server_->Push(kRoundStart, std::vector<uint8_t>(record.begin(), record.begin() + kRoundStartBytes)));
  ASSERT_TRUE(server_->Push(tablewindow::kTableInfo, record));
  const Screen dealt = screen_->ShotAfterChange("keypad-over-next-hand-" + size, boards, Table(), 20000);
  EXPECT_EQ(Changed(overTable, dealt, keypadCore, 8), 0) << "the new hand is drawn over the keypad";
  EXPECT_EQ(Changed(overTable, dealt, BalanceDigits(), 8), 0) << "the new hand is drawn over the safe box";
  // The keypad's close button still closes it, over the safe box that stays.
  const Area keypad{MidX() - 90, kScreenMidY - 90, MidX() + 90, kScreenMidY + 90};
  Click(MidX() + 83, kScreenMidY - 97);
  const Screen closed = ShotAfterChange("keypad-closed-in-next-hand-" + size, dealt, keypad, 5000);
  EXPECT_GT(Changed(dealt, closed, keypad, 8), 5000);
  EXPECT_EQ(Changed(box, closed, BalanceDigits(), 8), 0) << "the safe box went with its keypad";
}

INSTANTIATE_TEST_SUITE_P(TwoScreens, SafeBoxOverASettlement, ::testing::Values(kSideScreenW, 1024));

}  // namespace
