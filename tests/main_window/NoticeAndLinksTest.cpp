// The match notice page fetched from a real HTTP server (python3's) and
// shown in the side panel, and web addresses opened through the browser
// starter on a worker thread.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "MainWindowFixture.h"
#include "net/GameCommThread.h"
#include "platform/BrowserLauncher.h"
#include "platform/ProcessSpawn.h"
#include "shell/app/AppLinks.h"
#include "shell/web/FixHtmlView.h"
#include "shell/web/NoticeDownload.h"
#include "shell/frame/SkinDialogs.h"
#include "tests/web_view/AllowListFile.h"

namespace mainwindow {
namespace {

// The port in the zeroed address is 0, which lets the kernel choose one. getsockname reads the
// choice back, and closing the socket gives the port up for the server to bind.
int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  close(s);
  return ntohs(address.sin_port);
}

// A completed connect shows that something listens on the port; on loopback a closed port refuses
// at once.
bool Accepts(int port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(s);
  return ok;
}

// python3's HTTP server over a folder of its own, on loopback.
class HttpServer {
 public:
  // The served folder is declared before the port and the process id, so its path exists when the
  // command line is built.
  HttpServer() : port_(FreePort()) {
    pid_ = platform::SpawnProcess("/usr/bin/python3", {"-m", "http.server", std::to_string(port_), "--bind",
                                                        "127.0.0.1", "--directory", pages_.Path()});
    // The interpreter takes a while to listen, so this tries for about 30 s (3000 times 10 ms). It
    // stops at once if the process could not be started.
    for (int i = 0; i < 3000 && pid_ > 0 && !Accepts(port_); ++i) usleep(10000);
  }
  ~HttpServer() {
    // kill with 0 or a negative number would address process groups, so a failed start must not
    // get there. Waiting afterwards collects the child.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      platform::WaitForChild(pid_);
    }
  }
  bool Started() const { return pid_ > 0 && Accepts(port_); }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }
  // The name is a path below the served folder and so also the path in the address.
  void Page(const std::string& name, const std::string& bytes) { pages_.Write(name, bytes); }

 private:
  ScratchFolder pages_;
  int port_;
  int pid_ = -1;
};

// The game id names the page, notify/game/30.txt. Room and game together name the local copy,
// temp/5_30.txt.
constexpr int GAME_ID = 30;
constexpr int ROOM_NUMBER = 5;

class NoticeTest : public MainWindowTest {
 protected:
  // A failed assertion here keeps the test body from running. The host is written into the room
  // before a test starts the notice timer, as the download takes its address from it.
  void SetUp() override {
    ASSERT_TRUE(server_.Started());
    CreateWindow();
    app_.CmdLine().gameId = GAME_ID;
    app_.Room().roomNumber = ROOM_NUMBER;
    shell::SetFieldText(app_.Room().noticeHost, server_.Host());
  }
  // Room number first, then game id, in the temp folder below the program folder.
  std::string LocalFile() const { return folder_.Path() + "temp/5_30.txt"; }
  bool Exists(const std::string& path) const { return std::filesystem::exists(path); }

  HttpServer server_;
};

// The marker is accepted in capitals, and the text is shown as it came, marker included.
TEST_F(NoticeTest, APageWithTheMarkerInCapitalsIsShownAndItsFileDeleted) {
  server_.Page("notify/game/30.txt", "<NOTIFY>今晚八点比赛开始");
  window_->StartNoticeTimer(1);
  // One second on the manual clock fires the timer once. The download then runs in real time, so
  // the wait below uses PumpUntil.
  Advance(1000);
  ASSERT_TRUE(PumpUntil([this] { return !subSystem_->texts.empty(); }));
  EXPECT_EQ(subSystem_->texts, (std::vector<std::string>{"80000072 <NOTIFY>今晚八点比赛开始"}));
  EXPECT_FALSE(Exists(LocalFile()));
}

// A page that must not reach the side panel, with the name of its test case.
struct RefusedPage {
  const char* name;
  std::string bytes;  // empty: no page at all
};

class RefusedNoticeTest : public NoticeTest, public testing::WithParamInterface<RefusedPage> {};

TEST_P(RefusedNoticeTest, IsNeverShownAndItsFileIsLeftUnread) {
  if (!GetParam().bytes.empty()) server_.Page("notify/game/30.txt", GetParam().bytes);
  // After the single second the manual clock stands still, so the test watches one download.
  window_->StartNoticeTimer(1);
  Advance(1000);
  window_->StartNoticeTimer(0);
  // The job's answer, handled by the window, showed nothing.
  ASSERT_TRUE(PumpUntil([this] { return Handled(shell::NoticeDownload::WM_FRAME_NOTICE_READY) > 0; }));
  EXPECT_TRUE(subSystem_->texts.empty());
  EXPECT_TRUE(Exists(LocalFile()));
}

// "<notif" has 6 of the marker's 8 characters. The long page starts with a proper marker and is
// 307208 bytes, so its size is what refuses it. The missing page is expected to leave a local file
// as well.
INSTANTIATE_TEST_SUITE_P(Pages, RefusedNoticeTest,
                         testing::Values(RefusedPage{"StartsWithABlank", " <notify>比赛"},
                                         RefusedPage{"ShorterThanTheMarker", "<notif"},
                                         RefusedPage{"Missing", ""},
                                         RefusedPage{"TooLong", "<notify>" + std::string(300 * 1024, 'x')}),
                         [](const testing::TestParamInfo<RefusedPage>& info) { return std::string(info.param.name); });

// Without cutting, the 11 bytes of the new page would overwrite the start alone, and the panel
// would read "<notify>newold and much longer notice text".
TEST_F(NoticeTest, AnOlderLongerFileIsCutToTheNewPage) {
  folder_.Write("temp/5_30.txt", "<notify>an old and much longer notice text");
  server_.Page("notify/game/30.txt", "<notify>new");
  window_->StartNoticeTimer(1);
  Advance(1000);
  ASSERT_TRUE(PumpUntil([this] { return !subSystem_->texts.empty(); }));
  EXPECT_EQ(subSystem_->texts, (std::vector<std::string>{"80000072 <notify>new"}));
}

TEST_F(MainWindowTest, ClosingDuringADownloadWaitsForNothingLong) {
  // A server that accepts and never answers: the window's end cancels the job.
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The kernel completes connections to a listening socket by itself, so the client connects
  // although accept is not called here.
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  CreateWindow();
  shell::SetFieldText(app_.Room().noticeHost, "127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
  window_->StartNoticeTimer(1);
  Advance(1000);
  // The job has connected: its transfer waits for an answer that never comes.
  pollfd connection{listener, POLLIN, 0};
  // A listening socket becomes readable when a connection is waiting. This makes sure the job is
  // under way before the window goes; otherwise the measured time would prove nothing.
  ASSERT_EQ(poll(&connection, 1, 10000), 1);
  const auto start = std::chrono::steady_clock::now();
  window_->DestroyWindow();
  // Waiting the job out would take its transfer time; a cancelled job ends at
  // once, well within half of it however loaded the machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(shell::NoticeDownload::TRANSFER_TIMEOUT_S / 2));
  // Ending quickly is not enough: the job must also be gone from the window's count.
  EXPECT_EQ(window_->NoticeJobCount(), 0u);
  close(listener);
}

class LinkTest : public MainWindowTest {
 protected:
  void SetUp() override {
    // Replaces the real browser by a list. The starter may run on a worker thread, so the list is
    // guarded by the mutex. Answering true reports a successful start.
    platform::SetBrowserStarter([this](const std::string& program, const std::string& address) {
      std::lock_guard lock(mutex_);
      started_.push_back(program + " " + address);
      return true;
    });
    ASSERT_TRUE(app_.StartCommThread());
    CreateWindow();
    // The hall beside the program, its allow-list admitting one host.
    folder_.Write("wqtz.ini", "[SYSTEM]\r\nExePath=" + folder_.Path() + "hall/hall.exe\r\n");
    // The list lies below the folder of the hall.exe that ExePath names, so the two paths must
    // change together.
    const std::string list = folder_.Path() + "hall/Share/advert/domain.dat";
    std::filesystem::create_directories(std::filesystem::path(list).parent_path());
    // The project's own script writes the list, encoded with the program's key. Its path comes
    // from PROJECT_SOURCE_DIR, which the environment has to set.
    ASSERT_EQ(platform::test::XvfbSession::Run({"/usr/bin/python3",
                                                std::string(std::getenv("PROJECT_SOURCE_DIR")) +
                                                    "/localgame/make_domain_dat.py",
                                                shell::test::kProgramKeyHex, list, "shop.example"}),
              0);
  }
  // The starter refers to this fixture, so it is removed before the fixture is destroyed.
  void TearDown() override { platform::SetBrowserStarter(nullptr); }
  // Returns a copy taken under the lock, so a test can compare it while workers go on.
  std::vector<std::string> Started() {
    std::lock_guard lock(mutex_);
    return started_;
  }
  bool DialogShown() { return app_.CommThread()->WaitDialogSnapshot().visible; }

  std::mutex mutex_;
  std::vector<std::string> started_;
};

// The "&" of the signature stays inside the one address handed to the starter, with no shell to
// split it. The second wait shows that the dialog closes once the opener has answered.
TEST_F(LinkTest, AnAddressOpensSignedAsOneArgumentAndTheWaitTextGoesAfterwards) {
  ASSERT_TRUE(app_.OpenUrl("http://shop.example/clothes?id=3", true));
  ASSERT_TRUE(PumpUntil([this] { return !Started().empty(); }));
  EXPECT_EQ(Started(), (std::vector<std::string>{"xdg-open http://shop.example/clothes?id=3&sign=abc"}));
  ASSERT_TRUE(PumpUntil([this] { return !DialogShown(); }));
}

// The scheme is checked before anything begins: the call answers false, with no dialog and no
// browser, even when a signature is asked for.
TEST_F(LinkTest, OnlyWebAddressesGoOut) {
  EXPECT_FALSE(app_.OpenUrl("file:///etc/passwd", false));
  EXPECT_FALSE(app_.OpenUrl("javascript:alert(1)", true));
  EXPECT_FALSE(DialogShown());
  EXPECT_TRUE(Started().empty());
}

// The hall's signature goes only to hosts its allow-list admits, whoever asks.
TEST_F(LinkTest, AHostOffTheAllowListOpensUnsigned) {
  ASSERT_TRUE(app_.OpenUrl("http://other.example/page?a=1", true));
  ASSERT_TRUE(PumpUntil([this] { return !Started().empty(); }));
  EXPECT_EQ(Started(), (std::vector<std::string>{"xdg-open http://other.example/page?a=1"}));
  ASSERT_TRUE(PumpUntil([this] { return !DialogShown(); }));
  shell::AppLinks links(app_);
  // The host begins with an allowed name but is a different host, so comparing beginnings would
  // wrongly sign it.
  EXPECT_EQ(links.BuildSignedUrl("http://shop.example.evil.test/?a=1", true), "http://shop.example.evil.test/?a=1");
  EXPECT_EQ(links.BuildSignedUrl("http://shop.example/?a=1", true), "http://shop.example/?a=1&sign=abc");
}

// The opener's answer may still be queued when the window goes: it carries
// nothing to free (the leak check of the sanitised build watches this).
TEST_F(LinkTest, TheWindowMayGoWhileTheOpenersAnswerIsQueued) {
  ASSERT_TRUE(app_.OpenUrl("http://shop.example/", false));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Sleeps instead of pumping, so that the opener's answer stays in the queue.
  while (Started().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(Started().size(), 1u);
  // The starter records the address before the worker posts its answer; this pause gives the
  // worker time to post it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  window_->DestroyWindow();
  Pump();
}

// A page view whose allow-list admits one host.
class ShopView : public shell::CFixHtmlView {
 public:
  // Answers 1 for a list that was loaded, and replaces whatever the caller's list held.
  int LoadAllowList(std::vector<std::string>& list) override {
    list = {"shop.example"};
    return 1;
  }
};

TEST_F(LinkTest, APageLinkToAnAllowedHostIsSignedByTheHallAndOpenedThroughTheApplication) {
  shell::AppLinks links(app_);
  ShopView view;
  // The kvtnew scheme marks a page link for the program. The browser receives the same address
  // with http in its place.
  shell::CWebLinkHandler allowed(&view, "kvtnew://shop.example/clothes?id=3", true);
  EXPECT_EQ(allowed.Open(), 1);
  // Each opening ends before the next, so no answer is left queued.
  ASSERT_TRUE(PumpUntil([this] { return Started().size() == 1 && !DialogShown(); }));
  // A host off the allow-list never gets the browser.
  shell::CWebLinkHandler other(&view, "kvtnew://other.example/page?a=1", true);
  // The result is not looked at; what counts is that the list of started addresses stays as it
  // was.
  other.Open();
  EXPECT_EQ(Started(), (std::vector<std::string>{"xdg-open http://shop.example/clothes?id=3&sign=abc"}));
  ASSERT_TRUE(PumpUntil([this] { return !DialogShown(); }));
  EXPECT_EQ(links.BuildSignedUrl("http://shop.example/?a=1", true), "http://shop.example/?a=1&sign=abc");
  // Without the hall's window nothing takes a message for the hall.
  EXPECT_FALSE(links.PostToHall(shell::CWebLinkHandler::WM_HALL_CHANGE_CLOTHING, 0, 0));
}

// The object registers itself as the receiver of web links when built and withdraws when
// destroyed, so no pointer to a dead object remains.
TEST_F(LinkTest, TheLinksAreTheApplicationsOnlyWhileItsLinksObjectLives) {
  {
    shell::AppLinks links(app_);
    EXPECT_EQ(shell::GetWebLinkActions(), &links);
  }
  EXPECT_EQ(shell::GetWebLinkActions(), nullptr);
  // With no links object the address goes straight to the starter and stays unsigned, although
  // kind 1 asks for a signature.
  shell::OpenBoxLink("http://shop.example/box?a=1", 1);
  EXPECT_EQ(Started(), (std::vector<std::string>{"xdg-open http://shop.example/box?a=1"}));
}

// Kind 1 asks for the signature and kind 0 does not. Both starts are in the list as soon as the
// calls return, so no pumping is needed.
TEST_F(LinkTest, ABoxLinkIsSignedByTheHallWhenItsKindAsks) {
  shell::AppLinks links(app_);
  shell::OpenBoxLink("http://shop.example/box?a=1", 1);
  shell::OpenBoxLink("http://shop.example/box?a=2", 0);
  EXPECT_EQ(Started(), (std::vector<std::string>{"xdg-open http://shop.example/box?a=1&sign=abc",
                                                 "xdg-open http://shop.example/box?a=2"}));
}

TEST_F(LinkTest, TheFramesPagesOpenUnsignedWebAddressesOnlyAndTheHostsAreSettings) {
  shell::AppPageOpener pages(app_);
  EXPECT_EQ(pages.ShopHost(), "");
  // Written after the opener was built, so the hosts must be read from the file when asked for.
  // The blanks around the shop host are trimmed.
  folder_.Write("qomi.ini", "[WEB]\nShopHost = shop.example \nPayHost=pay.example\n");
  EXPECT_EQ(pages.ShopHost(), "shop.example");
  EXPECT_EQ(pages.PayHost(), "pay.example");
  // This call gives no answer, so the refusal is seen from the dialog and the later list, which
  // holds the web address alone.
  pages.OpenUrl("file:///etc/passwd", 0);
  EXPECT_FALSE(DialogShown());
  pages.OpenUrl("http://pay.example/?u=1", 0);
  ASSERT_TRUE(PumpUntil([this] { return !Started().empty(); }));
  EXPECT_EQ(Started(), (std::vector<std::string>{"xdg-open http://pay.example/?u=1"}));
  ASSERT_TRUE(PumpUntil([this] { return !DialogShown(); }));
  // Without a hall link the hall opens nothing.
  pages.OpenUrlInHall("shop.example", 1);
}

TEST_F(LinkTest, AnAddressTooLongIsNotCut) {
  // The prefix has 17 characters, so the address has 1117 and is refused unsigned.
  EXPECT_FALSE(app_.OpenUrl("http://x.example/" + std::string(1100, 'a'), false));
  // Twenty characters and 1003 more make 1023. The hall's "&sign=abc" adds 9, giving 1032, so the
  // length has to be checked after signing.
  EXPECT_FALSE(app_.OpenUrl("http://shop.example/" + std::string(1003, 'a'), true));  // the signature makes it too long
  EXPECT_TRUE(Started().empty());
}

}  // namespace
}  // namespace mainwindow
