// The replay file: the header fields at their offsets, names and texts cut
// to their fields, safe path names, and files written by an independent
// writer (Python's zlib) read back exactly or refused with their fault.

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <span>

#include "net/ReplayFormat.h"
#include "net/ReplayRecordWalk.h"
#include "platform/LittleEndian.h"
#include "tests/replay/ReplayFixture.h"
#include "tests/support/ResidentPages.h"

namespace replay_test {
namespace {

using net::ReplayFault;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Le(std::span<const uint8_t> bytes, size_t at) { return platform::ReadLe32(&bytes[at]); }

TEST(ReplayFormat, DateAndTimeWords) {
    EXPECT_EQ(net::ReplayDateWord(2021, 3, 7), 20210307u);
    EXPECT_EQ(net::ReplayTimeWord(14, 5, 9), 140509u);
    EXPECT_EQ(net::ReplayDateWord(2021, 1, 5), 20210105u);
    EXPECT_EQ(net::ReplayTimeWord(0, 5, 9), 509u);
}

TEST(ReplayFormat, LayoutsPinTheirOffsets) {
    EXPECT_EQ(net::kReplayLayoutA.FirstEventOffset(2), 324u + 192 * 2);
    EXPECT_EQ(net::kReplayLayoutB.FirstEventOffset(2), 424u + 180 * 2);
    EXPECT_EQ(net::kReplayLayoutA.FirstEventOffset(0), 324u);
    EXPECT_EQ(net::kReplayLayoutB.FirstEventOffset(0), 424u);
}

TEST(ReplayFormat, TextsAreCutInsideTheirFieldWithoutSplittingACharacter) {
    struct Case {
        std::string text;
        size_t field;
        std::string kept;
    };
    const Case cases[] = {
        {"qomi", 10, "qomi"},
        {"abcdefghij", 10, "abcdefghi"},
        {"\xB8\xDF\xCA\xD6\xB8\xDF", 6, "\xB8\xDF\xCA\xD6"},  // 3 characters, room for 2
        {"a\xB8\xDF\xCA\xD6", 5, "a\xB8\xDF"},
        {"", 4, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> field(c.field + 2, 0xEE);
        net::WriteReplayText(field.data(), c.field, c.text);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(field.data())), c.kept) << c.text;
        for (size_t i = c.kept.size(); i < c.field; ++i) EXPECT_EQ(field[i], 0) << c.text << " byte " << i;
        EXPECT_EQ(field[c.field], 0xEE) << "written past the field: " << c.text;
    }
}

TEST(ReplayFormat, SafeNamesStayOneFolderLevel) {
    const std::pair<std::string, std::string> cases[] = {
        {"qomi", "qomi"},
        {"../../etc", "______etc"},
        {"a/b\\c", "a_b_c"},
        {"..", "__"},
        {".", "_"},
        {"", "_"},
        {"x\ty\n", "x_y_"},
        {"a.b", "a.b"},
        // A double-byte character whose second byte is '\' stays whole.
        {"\xD5\x5C" "b", "\xD5\x5C" "b"},
        // A lead byte before '/' is no character: both become '_'.
        {"\xD5/", "__"},
        {"\x7F", "_"},
    };
    for (const auto& [name, safe] : cases) EXPECT_EQ(net::ReplaySafeName(name), safe) << name;
}

TEST(ReplayFormat, TheBodyLengthIsBoundedByWhatTheFileHolds) {
    const auto& a = net::kReplayLayoutA;
    // zlib packs at most about 1032 bytes into one: nothing above is allocated.
    EXPECT_TRUE(net::ReplayBodyLengthFits(a, 1032 * 100 + 64, 100));
    EXPECT_FALSE(net::ReplayBodyLengthFits(a, 1032 * 100 + 65, 100));
    EXPECT_FALSE(net::ReplayBodyLengthFits(a, 215, 100));  // shorter than the table block
    EXPECT_TRUE(net::ReplayBodyLengthFits(a, 216, 1));
    EXPECT_FALSE(net::ReplayBodyLengthFits(a, 0xFFFFFFFF, size_t(1) << 40));  // past the absolute ceiling
    EXPECT_FALSE(net::ReplayBodyLengthFits(net::kReplayLayoutB, 251, 100));
}

TEST(ReplayFormat, EventRecordsMustLieEndToEnd) {
    const auto& layout = net::kReplayLayoutA;
    std::vector<uint8_t> image(layout.FirstEventOffset(0), 0);
    auto add = [&image](uint32_t length) {
        size_t at = image.size();
        image.resize(at + 12 + length, 0);
        platform::WriteLe32(&image[at + 8], length);
        return uint32_t(at);
    };
    add(4);
    const uint32_t second = add(0);
    const auto check = [&](uint32_t recordCount, uint32_t snapshot) {
        return net::CheckEventRecords(layout, image, 0, recordCount, snapshot);
    };
    EXPECT_EQ(check(2, net::REPLAY_NO_SNAPSHOT), ReplayFault::Ok);
    EXPECT_EQ(check(1, second), ReplayFault::Ok);
    EXPECT_EQ(check(3, net::REPLAY_NO_SNAPSHOT), ReplayFault::EventRecord);
    EXPECT_EQ(check(2, second + 1), ReplayFault::SnapshotOffset);
    // Too few records outweigh a snapshot offset that starts none.
    EXPECT_EQ(check(3, second + 1), ReplayFault::EventRecord);
    image.push_back(0);  // a stray byte after the last record
    EXPECT_EQ(check(2, net::REPLAY_NO_SNAPSHOT), ReplayFault::EventRecord);
    image.pop_back();
    platform::WriteLe32(&image[second + 8], 1);  // its payload runs past the body
    EXPECT_EQ(check(2, net::REPLAY_NO_SNAPSHOT), ReplayFault::EventRecord);
    EXPECT_EQ(check(2, second), ReplayFault::EventRecord);  // however the snapshot stands
    platform::WriteLe32(&image[second + 8], 0xFFFFFFF8);  // and far past, wrapping a 32-bit sum
    EXPECT_EQ(check(2, net::REPLAY_NO_SNAPSHOT), ReplayFault::EventRecord);
}

// A replay image of random records (random lengths, a few past the step the
// body inflates by, random payload bytes) and a snapshot at one of them or
// none, as a recorder would write it.
struct RandomReplay {
    std::vector<uint8_t> image;
    std::vector<uint32_t> recordOffsets;
};

RandomReplay MakeRandomReplay(std::mt19937& random, uint32_t players, uint32_t longRecordBytes = 100000) {
    const auto& layout = net::kReplayLayoutA;
    RandomReplay replay;
    std::vector<uint8_t>& image = replay.image;
    image.resize(layout.FirstEventOffset(players));
    for (uint8_t& byte : image) byte = uint8_t(random());
    std::memcpy(&image[layout.nameOffset], "qomi", 5);
    platform::WriteLe32(&image[layout.TableBlockOffset() + layout.tablePlayerCount], players);
    platform::WriteLe32(&image[layout.chair], players == 0 ? 0xFFFFFFFF : random() % players);
    const uint32_t records = random() % 400;
    for (uint32_t i = 0; i < records; ++i) {
        const uint32_t length = random() % 16 == 0 ? random() % longRecordBytes : random() % 300;
        replay.recordOffsets.push_back(uint32_t(image.size()));
        const size_t at = image.size();
        image.resize(at + 12 + length);
        platform::WriteLe32(&image[at], i * 37);
        platform::WriteLe32(&image[at + 4], 229100 + random() % 1000);
        platform::WriteLe32(&image[at + 8], length);
        // Runs of one byte and noise, so that the body packs unevenly.
        const bool noise = random() % 2 == 0;
        for (size_t b = at + 12; b < image.size(); ++b) image[b] = noise ? uint8_t(random()) : uint8_t(i);
    }
    const bool snapshot = records > 0 && random() % 2 == 0;
    platform::WriteLe32(&image[layout.recordCount], records - (snapshot ? 1 : 0));
    platform::WriteLe32(&image[layout.snapshotOffset],
                        snapshot ? replay.recordOffsets[random() % records] : net::REPLAY_NO_SNAPSHOT);
    platform::WriteLe32(&image[layout.bodyLength], uint32_t(image.size() - layout.headerBytes));
    return replay;
}

// The plain walk over an image's records, one after the other, as the
// checks are worded.
ReplayFault PlainRecordCheck(std::span<const uint8_t> image, size_t first, uint32_t recordCount, uint32_t snapshot) {
    size_t at = first;
    uint64_t records = 0;
    bool snapshotFound = snapshot == net::REPLAY_NO_SNAPSHOT;
    while (at < image.size()) {
        if (image.size() - at < 12) return ReplayFault::EventRecord;
        const uint64_t length = Le(image, at + 8);
        if (at + 12 + length > image.size()) return ReplayFault::EventRecord;
        snapshotFound = snapshotFound || at == snapshot;
        at += 12 + length;
        ++records;
    }
    if (at != image.size() || records < recordCount) return ReplayFault::EventRecord;
    return snapshotFound ? ReplayFault::Ok : ReplayFault::SnapshotOffset;
}

TEST(ReplayFormat, ALoadedBodyInflatesExactlyAsFarAsReachedOverRandomReplays) {
    const auto& layout = net::kReplayLayoutA;
    for (unsigned seed = 1; seed <= 25; ++seed) {
        std::mt19937 random(seed);
        const uint32_t players = random() % 3;
        const std::vector<uint8_t> image = MakeRandomReplay(random, players).image;
        net::ReplayImage loaded;
        ASSERT_EQ(net::ReadReplayFile(layout, net::BuildReplayFile(layout, image), "qomi", 2, loaded), ReplayFault::Ok)
            << seed;
        ASSERT_EQ(loaded.bytes.size(), image.size()) << seed;
        EXPECT_EQ(loaded.playerCount, players) << seed;
        // The header, table block and player records are there at once.
        const size_t first = layout.FirstEventOffset(players);
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + ptrdiff_t(first), loaded.bytes.begin())) << seed;
        // Then the body as far as each reach, in small and large steps.
        size_t end = first;
        while (end < image.size()) {
            const size_t from = end;
            end = std::min(image.size(), end + (random() % 4 == 0 ? random() % 300000 : random() % 2000));
            ASSERT_TRUE(loaded.Reach(end)) << seed;
            ASSERT_TRUE(std::equal(image.begin() + ptrdiff_t(from), image.begin() + ptrdiff_t(end),
                                   loaded.bytes.begin() + ptrdiff_t(from)))
                << seed << " from " << from << " to " << end;
            ASSERT_TRUE(loaded.Reach(random() % (end + 1))) << seed;  // what is there stays
        }
        EXPECT_TRUE(std::ranges::equal(loaded.bytes, image)) << seed;
        EXPECT_FALSE(loaded.Reach(image.size() + 1)) << seed;
    }
}

// A long replay's image takes memory only as far as its body is inflated:
// one loaded and closed near its start never holds the rest.
TEST(ReplayFormat, ALoadedImageTakesMemoryOnlyAsFarAsReached) {
    const auto& layout = net::kReplayLayoutA;
    std::vector<uint8_t> image;
    for (unsigned seed = 1; image.size() < (size_t{6} << 20); ++seed) {
        std::mt19937 random(seed);
        image = MakeRandomReplay(random, 2, 2000000).image;
    }
    net::ReplayImage loaded;
    ASSERT_EQ(net::ReadReplayFile(layout, net::BuildReplayFile(layout, image), "qomi", 2, loaded), ReplayFault::Ok);
    const size_t far = size_t{4} << 20;  // past the first step and its huge page
    EXPECT_EQ(testsupport::ResidentPages(loaded.bytes.data() + far, image.size() - far).resident, 0u);
    ASSERT_TRUE(loaded.Reach(image.size()));
    const testsupport::PageCount whole = testsupport::ResidentPages(loaded.bytes.data(), image.size());
    EXPECT_EQ(whole.resident, whole.all);
    EXPECT_TRUE(std::ranges::equal(loaded.bytes, image));
}

TEST(ReplayFormat, DamagedRecordsGetTheFaultOfThePlainWalkOverRandomReplays) {
    const auto& layout = net::kReplayLayoutA;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        const uint32_t players = random() % 3;
        RandomReplay replay = MakeRandomReplay(random, players, 5000);
        std::vector<uint8_t>& image = replay.image;
        const std::vector<uint32_t>& records = replay.recordOffsets;
        const size_t first = layout.FirstEventOffset(players);
        // One damage: a record's length, the count, the snapshot offset, or
        // the body cut or lengthened (its stated length kept true).
        switch (random() % 5) {
        case 0:
            if (!records.empty()) {
                const uint32_t at = records[random() % records.size()];
                platform::WriteLe32(&image[at + 8], Le(image, at + 8) + uint32_t(random() % 7) - 3);
            }
            break;
        case 1: platform::WriteLe32(&image[layout.recordCount], Le(image, layout.recordCount) + random() % 3); break;
        case 2: platform::WriteLe32(&image[layout.snapshotOffset], uint32_t(random() % (image.size() + 10))); break;
        case 3: image.resize(image.size() - std::min<size_t>(image.size() - first, random() % 40)); break;
        default: image.resize(image.size() + random() % 40, uint8_t(random())); break;
        }
        platform::WriteLe32(&image[layout.bodyLength], uint32_t(image.size() - layout.headerBytes));
        const uint32_t count = Le(image, layout.recordCount), snapshot = Le(image, layout.snapshotOffset);
        const ReplayFault expected = PlainRecordCheck(image, first, count, snapshot);
        net::ReplayImage loaded;
        const std::vector<uint8_t> file = net::BuildReplayFile(layout, image);
        EXPECT_EQ(net::ReadReplayFile(layout, file, "qomi", 2, loaded), expected) << seed;
        EXPECT_EQ(loaded.bytes.empty(), expected != ReplayFault::Ok) << seed;
        // The walk fed in pieces of a few bytes, heads split between them.
        net::ReplayRecordWalk walk(first, snapshot, 0);
        for (size_t at = 0; at < image.size();) {
            const size_t piece = std::min<size_t>(image.size() - at, 1 + random() % 20);
            walk.Feed({image.data() + at, piece});
            at += piece;
        }
        EXPECT_EQ(walk.Finish(count), expected) << seed;
    }
}

TEST(ReplayFormat, ABodyWhoseCheckWordIsWrongIsRefused) {
    const auto& layout = net::kReplayLayoutA;
    std::mt19937 random(3);
    const std::vector<uint8_t> image = MakeRandomReplay(random, 2).image;
    std::vector<uint8_t> file = net::BuildReplayFile(layout, image);
    net::ReplayImage loaded;
    ASSERT_EQ(net::ReadReplayFile(layout, file, "qomi", 2, loaded), ReplayFault::Ok);
    // The Adler-32 word closes the stream: each of its bytes counts.
    for (size_t back = 1; back <= 4; ++back) {
        file[file.size() - back] ^= 0x10;
        EXPECT_EQ(net::ReadReplayFile(layout, file, "qomi", 2, loaded), ReplayFault::BadCompression) << back;
        EXPECT_TRUE(loaded.bytes.empty());
        file[file.size() - back] ^= 0x10;
    }
    // Bytes after the stream are left alone.
    file.push_back(0x55);
    EXPECT_EQ(net::ReadReplayFile(layout, file, "qomi", 2, loaded), ReplayFault::Ok);
}

class ReplayFixtureFiles : public ReplayFixture {
protected:
    void SetUp() override {
        ReplayFixture::SetUp();
        dir_ = MakeFixtures();
    }
    ReplayFault Read(const std::string& name, const net::ReplayLayout& layout, net::ReplayImage& image) {
        const std::vector<uint8_t> file = ReadBytes(dir_ + name);
        EXPECT_FALSE(file.empty()) << name;
        return net::ReadReplayFile(layout, file, "qomi", 2, image);
    }
    std::string dir_;
};

TEST_F(ReplayFixtureFiles, FormatAIsReadFieldByField) {
    net::ReplayImage image;
    ASSERT_EQ(Read("a_game.kvrep", net::kReplayLayoutA, image), ReplayFault::Ok);
    const LargeBytes& b = image.bytes;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[0]), 6), std::string("KvRep\0", 6));
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[6]), "qomi");
    EXPECT_EQ(Le(b, 16), 77u);
    EXPECT_EQ(image.fileMajor, 8u);
    EXPECT_EQ(image.fileMinor, 0u);
    EXPECT_EQ(image.recordCount, 4u);
    EXPECT_EQ(image.playerCount, 2u);
    EXPECT_EQ(Le(b, 56), 1200u);
    EXPECT_EQ(Le(b, 68), 501u);
    EXPECT_EQ(Le(b, 72), 1u);
    EXPECT_EQ(Le(b, 76), 20210307u);
    EXPECT_EQ(Le(b, 80), 140509u);
    EXPECT_EQ(Le(b, 88), 141010u);
    // The body: table block at 108, players at 324, events at 708.
    EXPECT_EQ(b.size(), 108 + Le(b, 64));
    EXPECT_EQ(Le(b, 108), 33u);
    EXPECT_EQ(Le(b, 108 + 64), 0x80u);
    EXPECT_EQ(Le(b, 324 + 192), 500u);  // the second player's user id
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[324 + 192 + 28]), "\xCD\xE6\xBC\xD2" "1");
    ASSERT_TRUE(image.Reach(b.size()));
    EXPECT_EQ(Le(b, 708), 0u);
    EXPECT_EQ(Le(b, 708 + 4), 229160u);
    EXPECT_EQ(Le(b, 708 + 8), 8u);
    // The snapshot follows the second event (8 + 4 payload bytes in).
    EXPECT_EQ(Le(b, 60), 708u + 12 + 8 + 12 + 4);
    EXPECT_EQ(Le(b, Le(b, 60) + 4), 229580u);
}

TEST_F(ReplayFixtureFiles, FormatBIsReadFieldByField) {
    net::ReplayImage image;
    ASSERT_EQ(Read("b_match.kvrep", net::kReplayLayoutB, image), ReplayFault::Ok);
    const LargeBytes& b = image.bytes;
    // "KvRep" runs straight into the name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[0]), 10), std::string("KvRepqomi\0", 10));
    EXPECT_EQ(image.fileMajor, 8u);
    EXPECT_EQ(image.fileMinor, 1u);
    EXPECT_EQ(Le(b, 48), 4u);
    EXPECT_EQ(Le(b, 64), 601u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[72]), "\xB4\xBA\xBC\xBE\xC8\xFC");
    EXPECT_EQ(Le(b, 136), 20210105u);
    EXPECT_EQ(Le(b, 140), 509u);
    EXPECT_EQ(Le(b, 144), 20210105u);  // the end date and time
    EXPECT_EQ(Le(b, 148), 1509u);
    EXPECT_EQ(Le(b, 152), 0x5151u);
    EXPECT_EQ(Le(b, 172 + 12), 2u);
    EXPECT_EQ(Le(b, 424 + 180), 602u);
    ASSERT_TRUE(image.Reach(b.size()));
    EXPECT_EQ(Le(b, 784 + 4), 229160u);
}

TEST_F(ReplayFixtureFiles, EachLayoutRefusesTheOther) {
    net::ReplayImage image;
    EXPECT_EQ(Read("a_game.kvrep", net::kReplayLayoutB, image), ReplayFault::WrongGame);
    EXPECT_TRUE(image.bytes.empty());
    EXPECT_EQ(Read("b_match.kvrep", net::kReplayLayoutA, image), ReplayFault::WrongGame);
}

TEST_F(ReplayFixtureFiles, DamagedFilesAreRefusedWithTheirFault) {
    const std::pair<const char*, ReplayFault> cases[] = {
        {"truncated_header.kvrep", ReplayFault::HeaderTooShort},
        {"wrong_game.kvrep", ReplayFault::WrongGame},
        {"players_over_seats.kvrep", ReplayFault::PlayerCount},
        {"players_past_body.kvrep", ReplayFault::PlayerCount},
        {"body_past_file.kvrep", ReplayFault::BodyLength},
        {"body_length_huge.kvrep", ReplayFault::BodyLength},
        {"body_length_over_ratio.kvrep", ReplayFault::BodyLength},
        {"body_length_over_stream.kvrep", ReplayFault::BodyLength},
        {"body_length_short.kvrep", ReplayFault::BadCompression},
        {"bad_zlib.kvrep", ReplayFault::BadCompression},
        {"count_over_records.kvrep", ReplayFault::EventRecord},
        {"event_past_body.kvrep", ReplayFault::EventRecord},
        {"snapshot_inside_record.kvrep", ReplayFault::SnapshotOffset},
        {"snapshot_past_image.kvrep", ReplayFault::SnapshotOffset},
        {"chair_past_seats.kvrep", ReplayFault::Chair},
    };
    for (const auto& [name, fault] : cases) {
        net::ReplayImage image;
        EXPECT_EQ(Read(name, net::kReplayLayoutA, image), fault) << name;
        EXPECT_TRUE(image.bytes.empty()) << name;
        EXPECT_STRNE(net::ReplayFaultText(fault), "") << name;
    }
}

TEST(ReplayFormat, OurFileInflatesWithZlibItself) {
    std::vector<uint8_t> image(net::kReplayLayoutA.headerBytes, 0x11);
    for (int i = 0; i < 5000; ++i) image.push_back(uint8_t(i % 7));
    const std::vector<uint8_t> file = net::BuildReplayFile(net::kReplayLayoutA, image);
    ASSERT_GT(file.size(), 108u);
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 108, file.begin()));
    std::vector<uint8_t> body(5000);
    uLongf produced = body.size();
    ASSERT_EQ(uncompress(body.data(), &produced, file.data() + 108, file.size() - 108), Z_OK);
    EXPECT_EQ(produced, 5000u);
    EXPECT_TRUE(std::equal(body.begin(), body.end(), image.begin() + 108));
}

}  // namespace
}  // namespace replay_test
