// The scene root filling a real window on an X server: its frame drawn at
// the filled and the normal size, the fit button switching between them when
// xdotool clicks it, the pixels of the frame parts read back from
// screenshots (kept as PPM files in the build folder).

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/CGlimwellWnd.h"
#include "platform/MessageLoop.h"
#include "platform/sdl/SdlDisplay.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/app/GameApp.h"
#include "shell/frame/PlatformFrameWindow.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XvfbSession.h"

// SDL's video start-up and fontconfig keep a few blocks for the life of the
// process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }

namespace {

using platform::test::PumpFor;
using platform::test::PumpUntil;
using platform::test::XvfbSession;
using RGB = std::array<int, 3>;

constexpr int kScreenW = 1366, kScreenH = 768;
constexpr RGB kFrameGreen{34, 177, 76};  // the frame pieces without their images
constexpr RGB kFitColour{0, 0, 255}, kMaxColour{255, 255, 0}, kCloseColour{255, 0, 0}, kMinColour{255, 255, 255};

// A one-colour PNG file, written with zlib's own CRC and deflate.
void WritePng(const std::string& path, int w, int h, RGB colour) {
  auto be32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xFF));
  };
  auto chunk = [&](std::string& out, const char* kind, const std::string& data) {
    be32(out, uint32_t(data.size()));
    const std::string body = std::string(kind, 4) + data;
    out += body;
    be32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  };
  std::string header;
  be32(header, uint32_t(w));
  be32(header, uint32_t(h));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB
  std::string raw;
  for (int y = 0; y < h; ++y) {
    raw.push_back('\0');
    for (int x = 0; x < w; ++x)
      for (int c : colour) raw.push_back(char(c));
  }
  uLongf packedSize = compressBound(uLong(raw.size()));
  std::string packed(packedSize, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
           uLong(raw.size()));
  packed.resize(packedSize);
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", "");
  std::ofstream(path, std::ios::binary) << png;
}

// The host window's root: it registers the scene root once the skin files
// are in, and hands the window's layouts on to it.
struct HostRoot : CEngineArea {
  void Layout() override {
    if (frame != nullptr) frame->Layout();
  }
  shell::CGameFrame* frame = nullptr;
};

struct TestApp : shell::CGameApp {
  TestApp() : shell::CGameApp("qomi", 21475, 1, 0) {}
};

class GameFrameWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb = new XvfbSession(kScreenW, kScreenH);
    ASSERT_TRUE(xvfb->Started()) << "Xvfb did not start";
    platform::SdlDisplay::Install();
    std::filesystem::create_directories(SHOTS_DIR);
  }
  static void TearDownTestSuite() {
    delete xvfb;
    xvfb = nullptr;
  }
  static RGB At(const std::vector<unsigned char>& shot, int x, int y) {
    const size_t i = (size_t(y) * kScreenW + x) * 3;
    return {shot[i], shot[i + 1], shot[i + 2]};
  }
  // Screenshots until the picture is ready (or 10 s pass); the last one is
  // kept as a PPM file.
  static std::vector<unsigned char> ScreenshotWhen(const std::string& name,
                                                   const std::function<bool(const std::vector<unsigned char>&)>& ready) {
    std::vector<unsigned char> shot;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      PumpFor(100);
      shot = xvfb->KeepScreenshot(std::string(SHOTS_DIR) + "/" + name);
    } while ((shot.empty() || !ready(shot)) && std::chrono::steady_clock::now() < giveUp);
    return shot;
  }
  static void Click(int x, int y) {
    ASSERT_TRUE(XvfbSession::Xdotool({"mousemove", std::to_string(x), std::to_string(y)}));
    PumpFor(200);
    ASSERT_TRUE(XvfbSession::Xdotool({"click", "1"}));
  }

  static XvfbSession* xvfb;
};

XvfbSession* GameFrameWindowTest::xvfb = nullptr;

TEST_F(GameFrameWindowTest, FrameAtBothSizesAndTheFitButtonSwitchesThem) {
  const std::string skin = std::string(SHOTS_DIR) + "/";
  const struct {
    const char* name;
    RGB colour;
  } buttons[] = {{"btnFrameFit", kFitColour}, {"btnFrameMax", kMaxColour}, {"btnFrameClose", kCloseColour},
                 {"btnFrameMin", kMinColour}};
  for (const auto& b : buttons) WritePng(skin + b.name + ".png", 20, 18, b.colour);

  TestApp app;
  shell::PlatformFrameWindow frameWindow;
  CGlimwellWnd window;
  // Borderless, over the whole screen, which is the work area of a bare X server.
  ASSERT_TRUE(window.Create("frame-window-test", static_cast<platform::LONG>(0x830A0000u), 0,
                            platform::RECT{0, 0, kScreenW, kScreenH}, nullptr));
  ASSERT_EQ(platform::GetWorkArea(), (platform::RECT{0, 0, kScreenW, kScreenH}));
  frameWindow.SetWindow(window.GetSafeHwnd());
  auto* host = new HostRoot;
  window.Start(host);
  for (const auto& b : buttons) host->LoadResourceFile((skin + b.name + ".png").c_str(), b.name);
  auto* frame = new shell::CDuoGameFrame(shell::GameFrameLinks{&app, nullptr, &frameWindow, nullptr});
  host->AddObject(frame);
  host->frame = frame;
  frame->Layout();
  platform::ShowWindow(window.GetSafeHwnd(), platform::SW_SHOW);

  // Filled: the title bar across the top, close, fit and minimise from the
  // right edge (each 20 wide, 4 pixels from the edge), the thin edges.
  const int titleY = 13;
  const auto filled = ScreenshotWhen("filled", [&](const auto& s) { return At(s, 1332, titleY) == kFitColour; });
  ASSERT_FALSE(filled.empty());
  EXPECT_EQ(At(filled, 600, 5), kFrameGreen);
  EXPECT_EQ(At(filled, 1352, titleY), kCloseColour);
  EXPECT_EQ(At(filled, 1332, titleY), kFitColour);
  EXPECT_EQ(At(filled, 1312, titleY), kMinColour);
  EXPECT_EQ(At(filled, 1, 400), kFrameGreen);
  EXPECT_EQ(At(filled, 1365, 400), kFrameGreen);
  EXPECT_EQ(At(filled, 700, 766), kFrameGreen);

  // The fit button restores the normal size (1050 × 600 at 100, 100).
  Click(1332, titleY);
  ASSERT_TRUE(PumpUntil([&] { return !frame->IsMaximized(); }, 10));
  const auto normal = ScreenshotWhen("normal", [&](const auto& s) { return At(s, 1116, 100 + titleY) == kMaxColour; });
  ASSERT_FALSE(normal.empty());
  EXPECT_EQ(At(normal, 300, 105), kFrameGreen);                // the title bar moved with the window
  EXPECT_EQ(At(normal, 1136, 100 + titleY), kCloseColour);     // 100 + 1050 - 10 - 4
  EXPECT_EQ(At(normal, 1116, 100 + titleY), kMaxColour);       // the fit button now offers to fill
  EXPECT_EQ(At(normal, 101, 400), kFrameGreen);                // left edge
  EXPECT_EQ(At(normal, 600, 100 + 599), kFrameGreen);          // bottom edge
  EXPECT_EQ(At(normal, 600, 50), (RGB{0, 0, 0}));              // outside the window: the bare screen
  EXPECT_EQ(At(normal, 1300, 400), (RGB{0, 0, 0}));

  // And fills the work area again.
  Click(1116, 100 + titleY);
  ASSERT_TRUE(PumpUntil([&] { return frame->IsMaximized(); }, 10));
  const auto again = ScreenshotWhen("filled-again", [&](const auto& s) { return At(s, 1332, titleY) == kFitColour; });
  ASSERT_FALSE(again.empty());
  EXPECT_EQ(At(again, 1332, titleY), kFitColour);
  EXPECT_EQ(At(again, 1365, 400), kFrameGreen);
  platform::DestroyWindow(window.GetSafeHwnd());
}

}  // namespace
