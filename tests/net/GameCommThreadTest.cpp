// The relay thread: notifications relayed or freed, and the wait dialog's
// state driven by status messages on a manual clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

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

platform::HWND MakeRelayWindow() {
    platform::WNDCLASS windowClass;
    windowClass.lpfnWndProc = platform::DefWindowProc;
    windowClass.lpszClassName = "RelayTestWindow";
    platform::RegisterClass(windowClass);
    return platform::CreateWindowEx(0, "RelayTestWindow", "", 0, 0, 0, 0, 0, platform::HWND_MESSAGE, nullptr);
}

// The notification's id; its records freed and the relay told, as the main window does.
uint32_t HandleRelayed(net::CGameCommThread& relay, const platform::MSG& msg) {
    auto* body = reinterpret_cast<net::SocketNotifyBody*>(msg.lParam);
    const uint32_t id = body->MessageId();
    EXPECT_EQ(body->data[2], 3);
    net::FreeNotifyRecords(reinterpret_cast<net::SocketNotifyHeader*>(msg.wParam), body);
    relay.NotifyHandled();
    return id;
}

// The ids of the notifications relayed to the window so far, handled.
std::vector<uint32_t> TakeRelayed(net::CGameCommThread& relay, platform::HWND window, size_t expected) {
    std::vector<uint32_t> ids;
    platform::MSG msg{};
    Eventually([&] {
        while (platform::PeekMessage(&msg, window, net::WM_SOCKET_NOTIFY, net::WM_SOCKET_NOTIFY, platform::PM_REMOVE)) {
            ids.push_back(HandleRelayed(relay, msg));
        }
        return ids.size() >= expected;
    });
    return ids;
}

TEST_F(GameCommThreadTest, NotificationsBeforeTheRelayWindowAreHeldAndRelayedInTheirOrder) {
    PostNotify(relay_.GetThreadId(), 211040);  // no relay window yet: held
    PostNotify(relay_.GetThreadId(), 211041);
    PostNotify(relay_.GetThreadId(), 211042);

    platform::HWND window = MakeRelayWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(relay_.PostRelayWindow(window));
    PostNotify(relay_.GetThreadId(), 222170);

    EXPECT_EQ(TakeRelayed(relay_, window, 4), (std::vector<uint32_t>{211040, 211041, 211042, 222170}));
    platform::DestroyWindow(window);
    PostNotify(relay_.GetThreadId(), 229160);  // still queued at Stop: freed there
}

// As the client's main window goes at its end with a notification relayed
// to it and not yet handled.
TEST_F(GameCommThreadTest, ANotificationQueuedForTheWindowWhenItGoesIsFreed) {
    platform::HWND window = MakeRelayWindow();
    ASSERT_TRUE(relay_.PostRelayWindow(window));
    PostNotify(relay_.GetThreadId(), 211040);
    platform::MSG msg{};
    ASSERT_TRUE(Eventually([&] {
        return platform::PeekMessage(&msg, window, net::WM_SOCKET_NOTIFY, net::WM_SOCKET_NOTIFY,
                                     platform::PM_NOREMOVE) != 0;
    }));
    platform::DestroyWindow(window);  // the sanitizer's leak check sees anything not freed
}

TEST_F(GameCommThreadTest, HeldNotificationsAreBoundedAndTheFirstOnesKept) {
    const size_t posted = net::CGameCommThread::kMaxHeldNotifications + 5;
    for (size_t i = 0; i < posted; ++i) PostNotify(relay_.GetThreadId(), uint32_t(300000 + i));
    platform::HWND window = MakeRelayWindow();
    ASSERT_TRUE(relay_.PostRelayWindow(window));
    PostNotify(relay_.GetThreadId(), 1);

    const std::vector<uint32_t> ids = TakeRelayed(relay_, window, net::CGameCommThread::kMaxHeldNotifications + 1);
    ASSERT_EQ(ids.size(), net::CGameCommThread::kMaxHeldNotifications + 1);
    for (size_t i = 0; i < net::CGameCommThread::kMaxHeldNotifications; ++i) ASSERT_EQ(ids[i], 300000 + i);
    EXPECT_EQ(ids.back(), 1u);  // the dropped ones never come
    platform::DestroyWindow(window);
}

// A flood the server sends waits at the relay but for a few: what the window's
// thread is given after it (input, as this message) is reached after at most
// those few, and every notification still comes, in its order.
TEST_F(GameCommThreadTest, AMessageAfterAFloodOfNotificationsWaitsOnlyForAFew) {
    platform::HWND window = MakeRelayWindow();
    ASSERT_TRUE(relay_.PostRelayWindow(window));
    constexpr uint32_t kFlood = 1000;
    for (uint32_t i = 0; i < kFlood; ++i) PostNotify(relay_.GetThreadId(), 300000 + i);
    // The status message comes after the flood: once it shows, the thread has relayed what it may.
    relay_.PostStatus("x", 0);
    ASSERT_TRUE(Eventually([&] { return relay_.WaitDialogSnapshot().visible; }));
    constexpr platform::UINT kProbe = platform::WM_USER + 1;
    ASSERT_TRUE(platform::PostMessage(window, kProbe, 0, 0));

    std::vector<uint32_t> ids;
    size_t beforeProbe = SIZE_MAX;  // the probe never came
    platform::MSG msg{};
    Eventually([&] {
        while (platform::PeekMessage(&msg, window, 0, 0, platform::PM_REMOVE)) {
            if (msg.message == kProbe) beforeProbe = ids.size();
            if (msg.message == net::WM_SOCKET_NOTIFY) ids.push_back(HandleRelayed(relay_, msg));
        }
        return ids.size() >= kFlood;
    });
    EXPECT_LE(beforeProbe, size_t(net::CGameCommThread::kMaxUnhandled));
    ASSERT_EQ(ids.size(), kFlood);
    for (uint32_t i = 0; i < kFlood; ++i) ASSERT_EQ(ids[i], 300000 + i);
    platform::DestroyWindow(window);
}

TEST_F(GameCommThreadTest, HeldNotificationsAreFreedWhenTheThreadStopsWithoutAWindow) {
    PostNotify(relay_.GetThreadId(), 211040);
    PostNotify(relay_.GetThreadId(), 211041);
    relay_.Stop();  // the sanitizer's leak check sees anything not freed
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
