// A hall that stops reading, or floods the link with frames it may not send:
// the client's side of the link must never wait for it and never let it fill
// memory or the log. The cases that write run in a forked child, bounded in
// time and memory, so that a relapse fails instead of hanging the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/HallTransport.h"
#include "platform/WinMessages.h"
#include "platform/WindowApi.h"
#include "tests/engine_media/BoundedChild.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TestHallProcess.h"

namespace {

using namespace std::chrono_literals;
using testsupport::TestHallProcess;

constexpr uint64_t kMemoryBound = 100u << 20;
// The child's own start and end under the sanitizers.
constexpr auto kChildTime = 20s;
// A post or close that waits on the deaf hall waits out the stall time (or
// for good); the link's own work takes a small part of it even on a loaded
// machine, so taking the stall time is what tells a wait from the work.
constexpr auto kWaitedOnTheHall = std::chrono::milliseconds(platform::HALL_WRITE_STALL_MS);

// The child's answers.
enum : int { kClosedInTime = 0, kNoConnection = 2, kStillOpen = 3, kBlocked = 4 };

class HallStallTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(hall_.Started());
        hall_.Command("deaf");
        ASSERT_FALSE(hall_.Take("deaf-set", 5000).empty());
    }

    // In a child: connects, posts `bytes` worth of messages to the deaf
    // hall, then waits up to `settle` for the link to close.
    ChildRun PostToDeafHall(size_t bytes, std::chrono::milliseconds settle) {
        const uint32_t token = hall_.Token();
        const int pid = hall_.Pid();
        return RunBounded(
            [=] {
                platform::HallTransport transport;
                if (!transport.Connect(token, pid)) return int(kNoConnection);
                const auto start = std::chrono::steady_clock::now();
                for (size_t sent = 0; sent < bytes && transport.Post(platform::WM_USER, 0, 0);)
                    sent += platform::HALL_FRAME_HEAD_BYTES;
                const bool blocked = std::chrono::steady_clock::now() - start >= kWaitedOnTheHall;
                const auto giveUp = std::chrono::steady_clock::now() + settle;
                while (transport.IsAlive() && std::chrono::steady_clock::now() < giveUp)
                    std::this_thread::sleep_for(10ms);
                const bool open = transport.IsAlive();
                const auto closing = std::chrono::steady_clock::now();
                transport.Close();
                if (blocked || std::chrono::steady_clock::now() - closing >= kWaitedOnTheHall) return int(kBlocked);
                return int(open ? kStillOpen : kClosedInTime);
            },
            kChildTime);
    }

    TestHallProcess hall_;
};

// Four times the queue's bound, far more than any socket buffers: the posts
// come back at once, and the link closes as soon as the bound is passed
// rather than after the stall time.
TEST_F(HallStallTest, PastTheQueueBoundTheLinkClosesAtOnce) {
    const ChildRun run = PostToDeafHall(4 * 1024 * 1024, 0ms);
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, kClosedInTime);
    EXPECT_LT(run.addedPeakBytes, kMemoryBound);
    std::printf("deaf hall, queue bound: peak growth %.1f MB\n", double(run.addedPeakBytes) / (1 << 20));
}

// Half the bound stays queued behind the socket's buffers: the link gives up
// once the hall has taken nothing for the stall time.
TEST_F(HallStallTest, AHallThatTakesNothingForTheStallTimeIsTakenForDead) {
    const ChildRun run =
        PostToDeafHall(512 * 1024, std::chrono::milliseconds(platform::HALL_WRITE_STALL_MS + 2000));
    EXPECT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, kClosedInTime);
    EXPECT_LT(run.addedPeakBytes, kMemoryBound);
}

// A window the hall may address, so that a "mark" record proves every frame
// before it was read.
platform::LRESULT AnswerRecords(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam) {
    if (message == platform::WM_COPYDATA) return 1;
    return platform::DefWindowProc(window, message, wParam, lParam);
}

TEST(HallRefusals, AFloodOfRefusedFramesWritesAFewLinesASecond) {
    TestHallProcess hall;
    ASSERT_TRUE(hall.Started());
    platform::WNDCLASS windowClass;
    windowClass.lpfnWndProc = AnswerRecords;
    windowClass.lpszClassName = "HallRefusalTest";
    platform::RegisterClass(windowClass);
    platform::HWND window =
        platform::CreateWindowEx(0, "HallRefusalTest", "", 0, 0, 0, 1, 1, platform::HWND_MESSAGE, nullptr);
    std::vector<std::string> lines;
    const auto start = std::chrono::steady_clock::now();
    {
        platform::HallTransport transport;
        transport.SetRefusalReporter([&](const std::string& line) { lines.push_back(line); });
        ASSERT_TRUE(transport.Connect(hall.Token(), hall.Pid()));
        // The hall takes the connection on a thread of its own: frames it is
        // told to send before then find no client and are dropped, the mark
        // among them, and its answer never comes.
        ASSERT_EQ(hall.Take("connected ", 20000), "connected " + std::to_string(getpid()));
        transport.ExposeWindow(window);
        const std::string target = std::to_string(platform::HandleToToken(window));
        // Posted messages: the hall posts nothing to us.
        for (int i = 0; i < 2000; ++i) hall.Command("frame 1 " + target + " 16 0 0 0");
        hall.Command("mark " + target);
        EXPECT_FALSE(hall.Take("answered ", 20000, [] { platform::test::PumpFor(5); }).empty());
        EXPECT_TRUE(transport.IsAlive());
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    platform::DestroyWindow(window);
    // Each second the flood lasted (a loaded machine stretches it) lets in
    // its lines and one line counting those left out; far fewer than 2000.
    ASSERT_GE(lines.size(), size_t(platform::HALL_REFUSALS_LOGGED_PER_SECOND));
    EXPECT_LE(lines.size(), size_t(platform::HALL_REFUSALS_LOGGED_PER_SECOND + 1) * size_t(seconds.count() + 2));
    EXPECT_EQ(lines.front(), "hall link: refused posted message 16: the hall posts nothing to us");
}

}  // namespace
