// The GBK clipboard on a real X server: text set by the program reaches
// another X client (xclip) as UTF-8, and UTF-8 text from xclip comes back as
// the same GBK bytes.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <unistd.h>

#include "tests/support/XvfbSession.h"
#include "platform/Clipboard.h"

namespace platform::test {
namespace {

const std::string kGbk = "\xd6\xd0\xce\xc4 chat <c=255>";  // "中文 chat <c=255>"
const std::string kUtf8 = "\xe4\xb8\xad\xe6\x96\x87 chat <c=255>";

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_ = std::make_unique<XvfbSession>(320, 240);
    ASSERT_TRUE(xvfb_->Started());
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // SDL serves selection requests from its own window.
    window_ = SDL_CreateWindow("clipboard", 0, 0, 10, 10, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    xvfb_.reset();
  }
  std::unique_ptr<XvfbSession> xvfb_;
  SDL_Window* window_ = nullptr;
};

TEST_F(ClipboardTest, ProgramTextReachesOtherClientsAsUtf8) {
  ASSERT_TRUE(SetClipboardText(kGbk));
  // The claim of the selection waits in the connection's buffer until the
  // next pump sends it; an xclip that asked before then finds no owner. So
  // pump first, and on a loaded machine ask again while the answer is empty.
  SDL_PumpEvents();
  std::string text;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  do {
    // xclip asks while this thread keeps answering X requests.
    auto read = std::async(std::launch::async, [] {
      return XvfbSession::Capture({"xclip", "-o", "-selection", "clipboard"});
    });
    while (read.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) SDL_PumpEvents();
    text = read.get();
  } while (text.empty() && std::chrono::steady_clock::now() < giveUp);
  EXPECT_EQ(text, kUtf8);
}

TEST_F(ClipboardTest, OtherClientsTextArrivesAsGbk) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("qomi-clipboard-test-" + std::to_string(::getpid()) + ".txt");
  std::ofstream(file) << kUtf8;
  const pid_t xclip = XvfbSession::Start({"xclip", "-quiet", "-loops", "1", "-i", "-selection", "clipboard", file.string()});
  ASSERT_GT(xclip, 0);
  // xclip serves one request and ends: ask until it owns the selection (it
  // may take a while on a loaded machine), and only with the read itself.
  std::optional<std::string> text;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(text = GetClipboardText()) && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(text, std::optional<std::string>(kGbk));
  XvfbSession::Wait(xclip);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace platform::test
