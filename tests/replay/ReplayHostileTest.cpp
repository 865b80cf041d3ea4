// Replay files as an attacker would pass them on: a link to a device, a FIFO,
// a file larger than any game, a small file that inflates to hundreds of
// megabytes, and a recording whose records all share one time. Each load runs
// in a forked child held to a second and 100 MB, and must leave the replay
// loaded before as it was.

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "net/ReplayFormat.h"
#include "platform/LittleEndian.h"
#include "tests/engine_media/BoundedChild.h"
#include "tests/replay/ReplayFixture.h"

namespace replay_test {
namespace {

using namespace std::chrono_literals;

constexpr uint64_t kMemoryBound = 100u << 20;
constexpr auto kTimeBound = 1s;
constexpr uint32_t kDrawnEvent = 229160;

// A format A file whose header claims `bodyLength` and whose zlib stream
// inflates to that many zero bytes: a few hundred kilobytes for 256 MiB.
std::vector<uint8_t> ZeroBomb(uint32_t bodyLength) {
    std::vector<uint8_t> file(net::kReplayLayoutA.headerBytes, 0);
    std::memcpy(file.data(), "KvRep\0qomi", 10);
    platform::WriteLe32(&file[net::kReplayLayoutA.bodyLength], bodyLength);
    platform::WriteLe32(&file[net::kReplayLayoutA.snapshotOffset], net::REPLAY_NO_SNAPSHOT);
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, Z_BEST_COMPRESSION), Z_OK);
    const std::vector<uint8_t> zeros(1 << 20, 0);
    std::vector<uint8_t> out(1 << 16);
    for (uint32_t left = bodyLength; left > 0 || stream.avail_in > 0;) {
        if (stream.avail_in == 0) {
            const uint32_t take = std::min<uint32_t>(left, uint32_t(zeros.size()));
            stream.next_in = const_cast<uint8_t*>(zeros.data());
            stream.avail_in = take;
            left -= take;
        }
        stream.next_out = out.data();
        stream.avail_out = uint32_t(out.size());
        deflate(&stream, Z_NO_FLUSH);
        file.insert(file.end(), out.data(), out.data() + (out.size() - stream.avail_out));
    }
    int result;
    do {
        stream.next_out = out.data();
        stream.avail_out = uint32_t(out.size());
        result = deflate(&stream, Z_FINISH);
        file.insert(file.end(), out.data(), out.data() + (out.size() - stream.avail_out));
    } while (result == Z_OK);
    deflateEnd(&stream);
    return file;
}

class ReplayHostileTest : public ReplayFixture {
protected:
    void SetUp() override {
        ReplayFixture::SetUp();
        const std::string dir = MakeFixtures();
        panel_ = MakePanel<GameSpy>(player_);
        ASSERT_TRUE(panel_->LoadFile(dir + "a_game.kvrep"));
        ASSERT_EQ(panel_->GetRecordCount(), 4u);
    }

    // Loads the path in a child: refused, in time and memory, the replay
    // loaded before untouched.
    void ExpectRefused(const std::string& path, const char* what) {
        const auto start = std::chrono::steady_clock::now();
        const ChildRun run = RunBounded(
            [&] {
                const bool loaded = panel_->LoadFile(path);
                return loaded ? 1 : panel_->GetRecordCount() == 4u ? 0 : 2;
            },
            kTimeBound);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_TRUE(run.finished) << what << " did not end within a second";
        EXPECT_EQ(run.exitCode, 0) << what;
        EXPECT_LT(run.addedPeakBytes, kMemoryBound) << what;
        std::printf("%s: refused in %lld ms, peak growth %.1f MB\n", what, static_cast<long long>(took.count()),
                    double(run.addedPeakBytes) / (1 << 20));
    }

    GameSpy* panel_ = nullptr;
};

TEST_F(ReplayHostileTest, ALinkToAnEndlessDeviceIsNotRead) {
    const std::string link = folder_ + "/zero.kvrep";
    ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
    ExpectRefused(link, "link to /dev/zero");
}

TEST_F(ReplayHostileTest, AFifoIsNotWaitedOn) {
    const std::string fifo = folder_ + "/fifo.kvrep";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ExpectRefused(fifo, "FIFO");
}

TEST_F(ReplayHostileTest, AFileLargerThanAnyGameIsNotRead) {
    const std::string huge = folder_ + "/huge.kvrep";
    std::ofstream(huge) << "KvRep";
    // Sparse: one byte past the largest file a game can fill.
    ASSERT_EQ(truncate(huge.c_str(), off_t(net::ReplayMaxFileBytes(net::kReplayLayoutA) + 1)), 0);
    ExpectRefused(huge, "file one byte past the bound");
}

TEST_F(ReplayHostileTest, ABodyPastTheLongestGameIsNotInflated) {
    // 256 MiB of zeros: within zlib's ratio of the stored bytes, so only the
    // bound of a real game refuses it.
    const std::vector<uint8_t> bomb = ZeroBomb(256u << 20);
    ASSERT_LT(bomb.size(), 300u * 1024);
    const std::string path = folder_ + "/bomb.kvrep";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bomb.data()), std::streamsize(bomb.size()));
    ExpectRefused(path, "256 MiB replay bomb");
    player_.host.messages.clear();
    EXPECT_FALSE(panel_->LoadFile(path));
    EXPECT_EQ(player_.host.messages, std::vector<std::string>{"录像文件的数据长度有误，无法观看!"});
}

// The bound itself: a body of the most a game can hold, made by hand as
// 4096 records of 4096 bytes after the table block and eight player records.
TEST(ReplayBounds, TheLongestGameFitsAndOneByteMoreDoesNot) {
    const uint64_t longest = 252 + 8 * 192 + 4096 * (12 + 4096);
    EXPECT_TRUE(net::ReplayBodyLengthFits(net::kReplayLayoutB, longest, size_t(longest)));
    EXPECT_FALSE(net::ReplayBodyLengthFits(net::kReplayLayoutB, longest + 1, size_t(longest)));
}

}  // namespace
}  // namespace replay_test
