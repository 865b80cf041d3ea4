// A message box on a real X server does not outlive the program that shows
// it: SDL shows the box in a child process it forks, and that child ends when
// the program is killed, and when it is itself asked to end by a quit signal,
// which the program leaves blocked for its watcher.

#include "tests/support/XvfbSession.h"

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread> // also brings the steady clock; <chrono> does not build with GBK literals

namespace platform::test {
namespace {

constexpr const char* kCaption = "platform-box-end";
constexpr auto kPatience = std::chrono::seconds(20);

// Fields of /proc/<pid>/stat after the command's closing parenthesis: state, parent.
bool ReadStat(pid_t pid, char& state, pid_t& parent)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat))
        return false;
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream rest(stat.substr(close + 1));
    return static_cast<bool>(rest >> state >> parent);
}

// A process whose parent is `parent`, or 0.
pid_t ChildOf(pid_t parent)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        char state = 0;
        pid_t itsParent = 0;
        if (ReadStat(std::stoi(name), state, itsParent) && itsParent == parent)
            return std::stoi(name);
    }
    return 0;
}

// Gone, or ended and waiting only to be collected by whoever adopted it.
bool Ended(pid_t pid)
{
    char state = 0;
    pid_t parent = 0;
    return !ReadStat(pid, state, parent) || state == 'Z' || state == 'X';
}

bool BoxOnScreen()
{
    return XvfbSession::Capture({"xwininfo", "-name", kCaption}).find("Window id:") != std::string::npos;
}

// Polls until the condition holds, at most kPatience.
template <typename Condition>
bool Eventually(Condition condition)
{
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

struct EndCase {
    const char* name;
    bool toProgram; // the signal goes to the program, else to the box's child
    int signal;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.name; }

class MessageBoxEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(MessageBoxEndTest, TheBoxEndsWithItsProgram)
{
    const EndCase& c = GetParam();
    XvfbSession screen(320, 240);
    ASSERT_TRUE(screen.Started());
    const pid_t program = XvfbSession::Start({MESSAGE_BOX_PROGRAM, kCaption});
    ASSERT_GT(program, 0);
    pid_t box = 0;
    ASSERT_TRUE(Eventually([&] { return (box = ChildOf(program)) != 0 && BoxOnScreen(); }));
    ASSERT_EQ(kill(c.toProgram ? program : box, c.signal), 0);
    EXPECT_TRUE(Eventually([&] { return Ended(box); })) << "the box's process " << box << " lives on";
    EXPECT_TRUE(Eventually([] { return !BoxOnScreen(); }));
    if (!Ended(program))
        kill(program, SIGKILL);
    XvfbSession::Wait(program);
}

const EndCase kEndCases[] = {
    {"TheProgramKilled", true, SIGKILL},
    {"TheProgramCrashed", true, SIGSEGV},
    {"TheBoxTerminated", false, SIGTERM},
    {"TheBoxInterrupted", false, SIGINT},
    {"TheBoxHungUp", false, SIGHUP},
};

INSTANTIATE_TEST_SUITE_P(Ends, MessageBoxEndTest, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

} // namespace
} // namespace platform::test
