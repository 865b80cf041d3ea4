// A game recorded from the local game server on loopback and played back:
// the same handler calls, in the same order, at the same engine times.

#include <filesystem>

#include "shell/replay/CGameReplay.h"
#include "tests/replay/ReplayFixture.h"
#include "tests/support/RequestClientFixture.h"

namespace replay_test {
namespace {

using localgame::PayloadBuilder;

// How late the engine may run a due timer: its object module updates once a frame.
constexpr uint32_t kSessionFrameSlack = 40;

struct Call {
    std::string line;
    uint32_t time;  // engine ms after the first notification
};

// Two sides share one engine clock: the live app takes notifications through sink_ while a
// recorder stores them, and player_ has its own app and call log for the playback. Both hosts use
// the same temporary folder.
class ReplaySessionTest : public testsupport::RequestClientFixture {
protected:
    void SetUp() override {
        RequestClientFixture::SetUp();
        // mkdtemp writes the folder's final name over the X's, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/replay-session-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        liveHost_.hallDir = folder_ + "/";
        player_.host.hallDir = folder_ + "/";
        engine_.Tick(101);
    }
    void TearDown() override {
        RequestClientFixture::TearDown();
        std::filesystem::remove_all(folder_);
    }
    uint32_t Now() const { return engine_.root->GetTime(); }

    std::string folder_;
    HeadlessEngine engine_{800, 600};
    TestHost liveHost_{app_};
    Side player_;
};

TEST_F(ReplaySessionTest, ARecordedGamePlaysBackIdentically) {
    ConnectDirect();
    auto* recorder = new shell::CGameReplay(&liveHost_);
    engine_.root->AddObject(recorder);
    recorder->StartRecording();
    recorder->WriteTableInfo();

    struct Planned {
        uint32_t gapBefore;
        uint32_t id;
        std::vector<uint8_t> data;
    };
    const std::vector<Planned> plan = {
        {0, 201160, PayloadBuilder(16).Word(12, 1).Bytes()},
        {120, 229160, PayloadBuilder(8).Word(0, 0x21).Bytes()},
        {0, 222170, PayloadBuilder(12).Word(4, 0x21).Bytes()},
        {450, 229170, PayloadBuilder(10).Bytes()},
        {80, 211240, PayloadBuilder(4).Word(0, 502).Bytes()},
        {1300, 229580, PayloadBuilder(40).Bytes()},
    };
    std::vector<Call> live;
    uint32_t first = 0;
    for (const Planned& p : plan) {
        engine_.Tick(p.gapBefore);
        // Time zero is the moment of the first notification; it is taken again until some
        // notification has produced a call.
        if (live.empty()) first = Now();
        ASSERT_TRUE(server_->Push(p.id, p.data));
        testsupport::PostedNotification n;
        ASSERT_TRUE(NextNotification(n));
        const size_t before = app_.log.calls.size();
        // No tick lies between dispatching and recording, so the calls and the recorded event
        // carry the same engine time.
        sink_.Dispatch(n.id, n.data.data(), uint32_t(n.data.size()));
        recorder->RecordEvent(n.id, n.data.data(), uint32_t(n.data.size()));
        for (size_t i = before; i < app_.log.calls.size(); ++i) live.push_back({app_.log.calls[i], Now() - first});
    }
    ASSERT_GE(live.size(), plan.size());
    const std::string path = recorder->Save(true);

    auto* player = new shell::CGameReplay(&player_.host);
    engine_.root->AddObject(player);
    ASSERT_TRUE(player->LoadFile(path));
    const uint32_t start = Now();
    std::vector<Call> replayed;
    auto collect = [&](size_t from) {
        for (size_t i = from; i < player_.app.log.calls.size(); ++i) {
            replayed.push_back({player_.app.log.calls[i], Now() - start});
        }
    };
    // Calls already logged while the file was loading count as time 0; the loop below would miss
    // them.
    collect(0);
    player->TogglePlayStop();
    // The planned gaps add up to 1950 ms, so 2500 ticks reach the last event with its slack.
    // Ticking 1 ms at a time gives each call an exact time.
    for (int ms = 0; ms < 2500; ++ms) {
        const size_t before = player_.app.log.calls.size();
        engine_.Tick(1);
        collect(before);
    }
    // The loop indexes both lists by live's size, so unequal lengths must stop the test here.
    ASSERT_EQ(replayed.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(replayed[i].line, live[i].line) << i;
        // The tolerance is one-sided: a replayed call may come up to 40 ms late, but not early.
        EXPECT_GE(replayed[i].time, live[i].time) << live[i].line;
        EXPECT_LE(replayed[i].time, live[i].time + kSessionFrameSlack) << live[i].line;
    }
    EXPECT_EQ(player->GetRecordIndex(), int32_t(plan.size()));
}

}  // namespace
}  // namespace replay_test
