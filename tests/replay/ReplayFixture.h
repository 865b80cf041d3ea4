#pragma once
// A replay panel on a headless engine, with a recording application and its
// notification sink behind a test host, a scratch hall folder and a fixed
// local time. Every record the panel dispatches is kept with the engine time.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/replay/CGameReplay.h"
#include "shell/replay/CMatchReplay.h"
#include "net/MahjongNotifySink.h"
#include "net/ReplayHost.h"
#include "platform/LocalTime.h"
#include "platform/ProcessSpawn.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/RecordingGameApp.h"

namespace replay_test {

class TestHost : public net::IReplayHost {
public:
    explicit TestHost(testsupport::RecordingGameApp& app) : app_(app) { matchBlock.fill(0); }
    net::IGameApp* GetGameApp() override { return &app_; }
    std::string GetAppName() const override { return appName; }
    bool IsMatchMode() const override { return matchMode; }
    void SetReplayMode(bool on) override { calls.push_back(std::string("SetReplayMode:") + (on ? "1" : "0")); }
    std::string GetHallDir() const override { return hallDir; }
    uint32_t GetRoomType() const override { return roomType; }
    bool IsSilverRoom() const override { return silver; }
    std::string GetMatchText() const override { return matchText; }
    std::span<uint8_t> GetMatchTableBlock() override { return matchBlock; }
    uint8_t* GetMatchRecord(int seat) override {
        return seat >= 0 && seat < int(app_.matchRecords.size()) ? app_.matchRecords[size_t(seat)].data() : nullptr;
    }
    void SetMyUser(uint32_t userId, int32_t chair) override {
        app_.myUserId = userId;
        app_.myChair = chair;
        calls.push_back("SetMyUser:" + std::to_string(userId) + ":" + std::to_string(chair));
    }
    void SetRoomTable(const net::ReplayRoomTable& t) override {
        calls.push_back("SetRoomTable:" + std::to_string(t.roomId) + ":" + std::to_string(t.tableNo) + ":" +
                        std::to_string(t.playerCount) + ":" + std::to_string(t.roomType) + ":" +
                        std::to_string(t.roomOptions));
    }
    void CopyMatchTableInfo() override { calls.push_back("CopyMatchTableInfo"); }
    void SetSeatFromMatchRecord(int seat, uint32_t tableNo) override {
        calls.push_back("SetSeatFromMatchRecord:" + std::to_string(seat) + ":" + std::to_string(tableNo));
    }
    void ForwardReplayEvent() override { calls.push_back("ForwardReplayEvent"); }
    void ShowMessageBox(const std::string& text, int seconds) override {
        messages.push_back(text);
        calls.push_back("ShowMessageBox:" + std::to_string(seconds));
    }
    net::ReplayUploadSettings GetReplayUploadSettings() const override { return upload; }

    std::string appName = "qomi";
    bool matchMode = false;
    std::string hallDir;
    uint32_t roomType = 0x2A;
    bool silver = true;
    std::string matchText = "春季赛";
    std::array<uint8_t, net::kMatchTableBlockBytes> matchBlock{};
    net::ReplayUploadSettings upload;
    std::vector<std::string> calls;
    std::vector<std::string> messages;

private:
    testsupport::RecordingGameApp& app_;
};

// One dispatched record: what and when (engine time).
struct Dispatched {
    uint32_t type;
    uint32_t length;
    uint32_t time;
    bool muted;
    friend bool operator==(const Dispatched&, const Dispatched&) = default;
};

template <typename Base>
class Spy : public Base {
public:
    using Base::Base;
    void DispatchRecord(uint32_t type, const uint8_t* data, uint32_t length) override {
        Base::DispatchRecord(type, data, length);
        dispatched.push_back({type, length, this->GetTime(), muted});
        payloads.emplace_back(data, data + length);
    }
    void SetSoundMuted(bool on) override {
        Base::SetSoundMuted(on);
        muted = on;
    }
    std::vector<uint32_t> Types() const {
        std::vector<uint32_t> types;
        for (const Dispatched& d : dispatched) types.push_back(d.type);
        return types;
    }
    std::vector<Dispatched> dispatched;
    std::vector<std::vector<uint8_t>> payloads;  // of each record dispatched
    bool muted = false;
};

using GameSpy = Spy<shell::CGameReplay>;
using MatchSpy = Spy<shell::CMatchReplay>;

// One application with its sink and host.
struct Side {
    Side() : host(app) {
        app.notifySink = &sink;
        sink.SetApp(&app);
    }
    testsupport::RecordingGameApp app;
    net::CMahjongNotifySink sink;
    TestHost host;
};

class ReplayFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/replay-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        hallDir_ = folder_ + "/hall/";
        std::filesystem::create_directories(hallDir_);
        live_.host.hallDir = hallDir_;
        player_.host.hallDir = hallDir_;
        platform::SetLocalTimeSource([] {
            platform::LocalTime t;
            t.year = 2021;
            t.month = 3;
            t.day = 7;
            t.hour = 14;
            t.minute = 5;
            t.second = 9;
            return t;
        });
        engine_.Tick(101);
    }
    void TearDown() override {
        platform::SetLocalTimeSource({});
        std::filesystem::remove_all(folder_);
    }

    template <typename T>
    T* MakePanel(Side& side) {
        auto* panel = new T(&side.host);
        engine_.root->AddObject(panel);
        panel->SetPosition(400, 500);
        panel->Show();
        return panel;
    }
    void Tick(int64_t ms) { engine_.Tick(ms); }
    uint32_t Now() const { return engine_.root->GetTime(); }
    // Runs the engine for ms in steps of 1 ms.
    void RunFor(int64_t ms) {
        for (int64_t t = 0; t < ms; ++t) engine_.Tick(1);
    }

    // Writes the fixture files of the independent writer into the scratch folder.
    std::string MakeFixtures() {
        const std::string out = folder_ + "/fixtures";
        std::filesystem::create_directories(out);
        const int pid = platform::SpawnProcess("/usr/bin/python3", {REPLAY_FIXTURE_SCRIPT, out});
        EXPECT_GT(pid, 0);
        EXPECT_EQ(platform::WaitForChild(pid), 0) << "the fixture script failed";
        return out + "/";
    }

    std::string folder_;
    std::string hallDir_;
    HeadlessEngine engine_{800, 600};
    Side live_;
    Side player_;
};

}  // namespace replay_test
