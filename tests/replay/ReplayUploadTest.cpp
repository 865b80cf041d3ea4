// A saved match replay goes to the replay upload server of the settings
// when the match asks for it, and nowhere without a server or the switch.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/EngineFiles.h"
#include "platform/LittleEndian.h"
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
        platform::WriteLe32(&live_.host.matchBlock[net::MATCH_BLOCK_UPLOAD_WORD], uploadSwitch ? 1 : 0);
        live_.host.upload = {serverName, server_->Port(), "recorder", "pw1"};
        auto* recorder = MakePanel<net::CMatchReplay>(live_);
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

}  // namespace
}  // namespace replay_test
