// A saved match replay goes to the replay upload server of the settings
// when the match asks for it, and nowhere without a server or the switch.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/EngineFiles.h"
#include "platform/LittleEndian.h"
#include "platform/LocalTime.h"
#include "tests/replay/ReplayFixture.h"
#include "tests/support/FtpTestServer.h"

namespace replay_test {
namespace {

class ReplayUploadTest : public ReplayFixture {
protected:
    void SetUp() override {
        ReplayFixture::SetUp();
        served_ = folder_ + "/served";
        std::filesystem::create_directories(served_);
        server_ = std::make_unique<testsupport::FtpTestServer>(served_, "recorder", "pw1");
        ASSERT_NE(server_->Port(), 0) << "the FTP server did not start";
        live_.host.matchMode = true;
        platform::WriteLe32(&live_.host.matchBlock[12], 2);
        live_.app.Seat(0, 502, 12);
        live_.app.Seat(1, 501, 12);
    }
    void TearDown() override {
        server_.reset();
        ReplayFixture::TearDown();
    }

    std::string SaveMatch(bool uploadSwitch, const std::string& serverName) {
        // The upload switch is word 35 of the match table block.
        platform::WriteLe32(&live_.host.matchBlock[35 * 4], uploadSwitch ? 1 : 0);
        live_.host.upload = {serverName, server_->Port(), "recorder", "pw1"};
        auto* recorder = MakePanel<shell::CMatchReplay>(live_);
        recorder->StartRecording();
        recorder->WriteTableInfo();
        recorder->RecordEvent(229160, nullptr, 0);
        return recorder->Save(true);
    }
    static std::string ReadRaw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    size_t ServedCount() const {
        size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(served_)) n += entry.is_regular_file() ? 1 : 0;
        return n;
    }

    std::string served_;
    std::unique_ptr<testsupport::FtpTestServer> server_;
};

TEST_F(ReplayUploadTest, TheMatchReplayArrivesOnlyWhenAskedForAndAServerIsSet) {
    live_.host.matchText = "cup.KVREP";
    SaveMatch(false, "127.0.0.1");
    SaveMatch(true, "");
    live_.host.matchText = "cup";
    const std::string path = SaveMatch(true, "127.0.0.1");
    const std::string local = ReadWholeFile(path).value_or("");
    ASSERT_FALSE(local.empty());
    // The remote name is the file's name with its extension in lower case,
    // in the GBK bytes the server stores unchanged.
    const std::string remote = served_ + "/" + GetLowerFileName(path);
    for (int waited = 0; waited < 10000 && ReadRaw(remote) != local; waited += 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(ReadRaw(remote), local);
    // The two saves before (no switch, no server) sent nothing meanwhile.
    EXPECT_EQ(ServedCount(), 1u);
}

// The header of a saved match replay: the start and the end of the
// recording (local date and time, yyyymmdd and hhmmss) and the match word.
TEST_F(ReplayUploadTest, TheSavedHeaderCarriesTheEndDateAndTimeAndTheMatchWord) {
    live_.app.matchWord1 = 0x6262;
    auto* recorder = MakePanel<shell::CMatchReplay>(live_);
    recorder->StartRecording();  // at 2021-03-07 14:05:09
    recorder->WriteTableInfo();
    recorder->RecordEvent(229160, nullptr, 0);
    platform::SetLocalTimeSource([] {
        platform::LocalTime t;
        t.year = 2021;
        t.month = 3;
        t.day = 8;
        t.hour = 9;
        t.minute = 1;
        t.second = 2;
        return t;
    });
    const std::string file = ReadWholeFile(recorder->Save(true)).value_or("");
    ASSERT_GE(file.size(), 172u);
    const auto word = [&](size_t offset) { return platform::ReadLe32(reinterpret_cast<const uint8_t*>(file.data()) + offset); };
    EXPECT_EQ(word(136), 20210307u);
    EXPECT_EQ(word(140), 140509u);
    EXPECT_EQ(word(144), 20210308u);
    EXPECT_EQ(word(148), 90102u);
    EXPECT_EQ(word(152), 0x6262u);
}

}  // namespace
}  // namespace replay_test
