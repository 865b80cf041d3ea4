// The relay thread: notifications relayed or freed, and the wait dialog's
// state driven by status messages on a manual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "net/GameCommThread.h"
#include "net/WireFormat.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "platform/TimerClock.h"
#include "platform/WindowApi.h"

namespace {

using namespace std::chrono_literals;

bool Eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

void PostNotify(platform::DWORD thread, uint32_t id) {
    auto* header = new net::SocketNotifyHeader;
    auto* body = new net::SocketNotifyBody;
    body->messageHeader[1] = id;
    body->length = 3;
    body->data = new uint8_t[3]{1, 2, 3};
    ASSERT_TRUE(platform::PostThreadMessage(thread, net::WM_SOCKET_NOTIFY, reinterpret_cast<platform::WPARAM>(header),
                                            reinterpret_cast<platform::LPARAM>(body)));
}

class GameCommThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::TimerClock::UseManual(0);
        ASSERT_TRUE(relay_.CreateThread());
    }
    void TearDown() override {
        relay_.Stop();
        platform::TimerClock::UseSteady();
    }
    net::CGameCommThread relay_;
};

TEST_F(GameCommThreadTest, NotificationsBeforeTheRelayWindowAreFreedThenRelayed) {
    PostNotify(relay_.GetThreadId(), 211040);  // no relay window yet: freed unread

    platform::WNDCLASS windowClass;
    windowClass.lpfnWndProc = platform::DefWindowProc;
    windowClass.lpszClassName = "RelayTestWindow";
    platform::RegisterClass(windowClass);
    platform::HWND window = platform::CreateWindowEx(0, "RelayTestWindow", "", 0, 0, 0, 0, 0,
                                                     platform::HWND_MESSAGE, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(relay_.PostRelayWindow(window));
    PostNotify(relay_.GetThreadId(), 222170);

    platform::MSG msg{};
    ASSERT_TRUE(Eventually([&] {
        return platform::PeekMessage(&msg, window, net::WM_SOCKET_NOTIFY, net::WM_SOCKET_NOTIFY, platform::PM_REMOVE);
    }));
    auto* header = reinterpret_cast<net::SocketNotifyHeader*>(msg.wParam);
    auto* body = reinterpret_cast<net::SocketNotifyBody*>(msg.lParam);
    EXPECT_EQ(body->MessageId(), 222170u);
    EXPECT_EQ(body->data[2], 3);
    net::FreeNotifyRecords(header, body);
    platform::DestroyWindow(window);
    PostNotify(relay_.GetThreadId(), 229160);  // still queued at Stop: freed there
}

TEST_F(GameCommThreadTest, StatusShowsUntilHiddenOrItsSecondsRunOut) {
    relay_.PostStatus("正在连接服务器......", 0);
    ASSERT_TRUE(Eventually([&] { return relay_.WaitDialogSnapshot().visible; }));
    EXPECT_EQ(relay_.WaitDialogSnapshot().statusText, "正在连接服务器......");
    platform::TimerClock::Advance(10000);
    std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(relay_.WaitDialogSnapshot().visible);
    relay_.PostStatus("", 0);
    ASSERT_TRUE(Eventually([&] { return !relay_.WaitDialogSnapshot().visible; }));

    relay_.PostStatus("请稍候", 3);
    ASSERT_TRUE(Eventually([&] { return relay_.WaitDialogSnapshot().visible; }));
    platform::TimerClock::Advance(3000);
    EXPECT_TRUE(Eventually([&] { return !relay_.WaitDialogSnapshot().visible; }));
}

TEST_F(GameCommThreadTest, BarMovesOneStripeRightPerTick) {
    relay_.PostStatus("x", 0);
    ASSERT_TRUE(Eventually([&] { return relay_.WaitDialogSnapshot().visible; }));
    auto before = relay_.WaitDialogSnapshot().stripes;
    platform::TimerClock::Advance(200);
    ASSERT_TRUE(Eventually([&] { return relay_.WaitDialogSnapshot().stripes != before; }));
    auto after = relay_.WaitDialogSnapshot().stripes;
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[(i + 1) % 6], before[i]) << i;
}

TEST(CommWaitDlg, DefaultStripesFadeFromTheHighlight) {
    net::CColorCycleStatic bar;
    const net::RgbColor expected[6] = {{115, 148, 65}, {92, 122, 52}, {69, 96, 39},
                                       {46, 70, 26},   {69, 96, 39},  {92, 122, 52}};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(bar.Stripes()[i], expected[i]) << i;
    bar.SetColors({200, 0, 0}, {0, 0, 0});  // steps of 66 toward black
    EXPECT_EQ(bar.Stripes()[0], (net::RgbColor{2, 0, 0}));
    EXPECT_EQ(bar.Stripes()[5], (net::RgbColor{68, 0, 0}));
}

TEST(CommWaitDlg, SkinGivesBackgroundAndBarColours) {
    auto dir = std::filesystem::temp_directory_path() / ("waitskin." + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto ini = dir / "skin.ini";
    net::CCommWaitDlg dialog;
    std::ofstream(ini) << "[CommColors]\nWaitBarfg=10 20 30\n";
    dialog.LoadSkin(ini.string());
    EXPECT_EQ(dialog.Snapshot().backgroundPath, "");
    EXPECT_EQ(dialog.Snapshot().stripes[3], (net::RgbColor{10, 20, 30}));
    EXPECT_EQ(dialog.Snapshot().barBase, (net::RgbColor{115, 148, 66}));
    std::ofstream(ini) << "[BitmapResource]\nCommDlgBK=wait.bmp\n";
    dialog.LoadSkin(ini.string());
    EXPECT_EQ(dialog.Snapshot().backgroundPath, (dir / "wait.bmp").string());
    std::filesystem::remove_all(dir);
}

} // namespace
