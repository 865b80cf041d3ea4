// The client's side of the web view program, against a stand-in program
// (fake_web_view.py): the hook's answer goes back to the program, and a
// program that floods the client is cut off instead of filling its memory.

#include "platform/WebViewProcess.h"

#include <cstdlib>
#include <fstream>
#include <thread>

#include "tests/platform/WindowTestSupport.h"
#include "tests/support/MessagePump.h"

namespace platform::test {
namespace {

class WebViewProcessTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    SetWebViewProgram(std::string(std::getenv("PROJECT_SOURCE_DIR")) + "/tests/web_view/fake_web_view.py");
    ASSERT_TRUE(parent.Create());
  }
  void TearDown() override {
    SetWebViewProgram({});
    unsetenv("FAKE_WEB_VIEW");
    WindowFixture::TearDown();
  }
  RecordingWindow parent;
};

TEST_F(WebViewProcessTest, TheHookDecidesEachNavigationTheProgramAsksAbout) {
  for (const bool allow : {false, true}) {
    const std::string answerFile = ::testing::TempDir() + "fake_web_view_answer";
    std::remove(answerFile.c_str());
    setenv("FAKE_WEB_VIEW", ("ask:" + answerFile).c_str(), 1);
    std::vector<std::string> asked;
    WebViewProcess::Handlers handlers;
    handlers.beforeNavigate = [&](const std::string& address) {
      asked.push_back(address);
      return allow;
    };
    WebViewProcess process(std::move(handlers));
    ASSERT_TRUE(process.Start(parent.GetSafeHwnd(), RECT{0, 0, 10, 10}));
    ASSERT_TRUE(PumpUntil([&] { return !asked.empty(); }));
    EXPECT_EQ(asked, std::vector<std::string>{"http://a.com/x"});
    std::string answer;
    ASSERT_TRUE(PumpUntil([&] {
      std::ifstream file(answerFile);
      return static_cast<bool>(std::getline(file, answer));
    }));
    EXPECT_EQ(answer, allow ? "41 1" : "41 0");
  }
}

TEST_F(WebViewProcessTest, AProgramThatFloodsTheClientIsCutOff) {
  const std::string doneFile = ::testing::TempDir() + "fake_web_view_flooded";
  std::remove(doneFile.c_str());
  setenv("FAKE_WEB_VIEW", ("flood:" + doneFile).c_str(), 1);
  int loaded = 0;
  bool ended = false;
  WebViewProcess::Handlers handlers;
  handlers.loaded = [&](const std::string&) { ++loaded; };
  handlers.ended = [&] { ended = true; };
  WebViewProcess process(std::move(handlers));
  ASSERT_TRUE(process.Start(parent.GetSafeHwnd(), RECT{0, 0, 10, 10}));
  // The owner thread is busy elsewhere until the program has sent all it
  // could.
  for (int i = 0; i < 2000 && !std::ifstream(doneFile); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(PumpUntil([&] { return ended; }));
  EXPECT_LT(loaded, 6000);
  EXPECT_FALSE(process.Running());
  EXPECT_FALSE(process.Navigate("http://a.com/", {}, nullptr));
}

}  // namespace
}  // namespace platform::test
