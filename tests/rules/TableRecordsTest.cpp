/*
 * Pins the byte layout of the table records. A typed test fills each listed record with a byte
 * pattern, encodes it, compares the bytes with memory and decodes them back, while the offset test
 * reads single words out of an encoded TableInfo. The last two tests start from the table model
 * instead: CMahjongTable writes a vector of words, WordsToBytes turns it into bytes, and
 * DecodeRecord must put the expected values in the named fields.
 */
#include "rules/TableRecords.h"

#include <gtest/gtest.h>

#include <cstring>

#include "rules/MahjongTable.h"

namespace rules {
namespace {

template <class T>
class RecordLayout : public ::testing::Test {};

using RecordTypes =
    ::testing::Types<RequestHead, StartRecord, MeldBlock, ReadyHandOptionRecord, TableInfo, RoundStartRecord,
                     HandResultRecord, RoundResultBlock, ChairResultRecord, ExchangeDealRecord, OwnExchangeRecord,
                     TurnReplyRecord, DrawTileRequest, ClaimContextRequest, FlowerReplaceRequest, ReadyHandPayload,
                     OneWordRequest, TwoWordRequest, ChestRequest, TileExchangePayload, RankingRequest,
                     LevelInfoRequest, MeldRecord>;
TYPED_TEST_SUITE(RecordLayout, RecordTypes);

// Every field is written once, in declaration order, little-endian: the bytes
// equal the record's memory on this little-endian host, and decoding returns it.
TYPED_TEST(RecordLayout, FieldByFieldBytesMatchTheLayout) {
    TypeParam record;
    auto* raw = reinterpret_cast<unsigned char*>(&record);
    // The i / 251 term shifts the pattern as it goes on: without it byte 256 would repeat byte 0
    // (both 3), with it byte 256 is 4, so data misplaced by 256 bytes still shows.
    for (size_t i = 0; i < sizeof record; ++i) raw[i] = static_cast<unsigned char>(i * 7 + 3 + i / 251);
    const std::vector<uint8_t> bytes = EncodeRecord(record);
    ASSERT_EQ(bytes.size(), sizeof record);
    EXPECT_EQ(std::memcmp(bytes.data(), raw, sizeof record), 0);
    TypeParam decoded;
    // Zeroed first, so a field that decoding skips stays 0 and fails the comparison.
    std::memset(&decoded, 0, sizeof decoded);
    ASSERT_TRUE(DecodeRecord(bytes, decoded));
    EXPECT_EQ(std::memcmp(&decoded, raw, sizeof record), 0);
    std::vector<uint8_t> shortBytes(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(DecodeRecord(shortBytes, decoded));
}

// Reads four bytes, lowest first, with no bounds check, so offset + 3 must lie inside bytes. The
// top byte is cast before the shift because it would otherwise promote to int, where 0x80 or more
// shifted by 24 does not fit.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

TEST(TableRecords, DocumentedSizes) {
    EXPECT_EQ(sizeof(TableInfo), 6304u);
    EXPECT_EQ(sizeof(RoundStartRecord), 264u);
    EXPECT_EQ(sizeof(RoundResultBlock), 1404u);
    EXPECT_EQ(sizeof(ChairResultRecord), 88u);
    EXPECT_EQ(sizeof(ReadyHandOptionRecord), 132u);
    EXPECT_EQ(sizeof(StartRecord), 196u);
    EXPECT_EQ(sizeof(HandResultRecord), 688u);
    EXPECT_EQ(sizeof(ReadyHandPayload) + 4, 108u);  // one tile
    EXPECT_EQ(sizeof(TileExchangePayload), 52u);
    EXPECT_EQ(sizeof(LevelInfoRequest), 128u);
}

TEST(TableRecords, TableInfoFieldsAtTheirOffsets) {
    TableInfo info{};
    info.head.joker1 = 0x11223344;
    info.head.gameFlags = 0x100;
    info.melds.flowers[1][0] = 137;
    info.melds.flowerCounts[1] = 1;
    info.ownHand[0] = 35;
    info.scoreTotals[7] = -5;
    info.declaredReadyHand.minimumFans = 8;
    info.signInSwitch = 1;
    const auto bytes = EncodeRecord(info);
    EXPECT_EQ(WordAt(bytes, 0x88), 0x11223344u);
    EXPECT_EQ(WordAt(bytes, 0x38), 0x100u);
    // A row of flowers is 36 words, 0x90 bytes, so this is the first entry of row 1.
    EXPECT_EQ(WordAt(bytes, 0x1084 + 0x90), 137u);
    EXPECT_EQ(WordAt(bytes, 0x12C4 + 4), 1u);
    EXPECT_EQ(WordAt(bytes, 0x12FC), 35u);
    EXPECT_EQ(WordAt(bytes, 0x1748 + 28), 0xFFFFFFFBu);
    EXPECT_EQ(WordAt(bytes, 0x17B0 + 128), 8u);
    // 0x189C is 6300, the last word of the 6304 bytes.
    EXPECT_EQ(WordAt(bytes, 0x189C), 1u);
}

TEST(TableRecords, StartRecordFromTheTableModelReadsAsTheRecordType) {
    CMahjongTable table(1, 1, 1, 2, DUO_TILESET_FLAGS, 0, MahjongRuleValues{}, StandardTileCallbacks());
    table.SetDice(2, 5);
    std::vector<int32_t> words(START_RECORD_WORDS, 0);
    table.FillShortTableRecord(words);
    StartRecord head{};
    ASSERT_TRUE(DecodeRecord(WordsToBytes(words), head));
    EXPECT_EQ(head.dice[0], 2);
    EXPECT_EQ(head.dice[1], 5);
    EXPECT_EQ(head.constantWord, 2);
    EXPECT_EQ(head.tileSetBits[2], 1);
    EXPECT_EQ(head.chowsAllowed, 1);
    EXPECT_EQ(head.jokerIndicatorTile, -1);
    EXPECT_EQ(head.discardTime, 15);
    EXPECT_EQ(head.responseTime, 4);
}

TEST(TableRecords, MeldBlockFromTheTableModelReadsAsTheRecordType) {
    CMahjongTable table(1, 1, 1, 2, DUO_TILESET_FLAGS, 0, MahjongRuleValues{}, StandardTileCallbacks());
    // The words start at 0, so the -1 entries checked below must have been written by
    // CopyMeldsToRecord.
    std::vector<int32_t> words(MELD_BLOCK_WORDS, 0);
    table.CopyMeldsToRecord(words);
    MeldBlock block{};
    ASSERT_TRUE(DecodeRecord(WordsToBytes(words), block));
    EXPECT_EQ(block.pungs.counts[0], 0);
    EXPECT_EQ(block.pungs.melds[0][0].tiles[0], -1);
    EXPECT_EQ(block.pungs.melds[0][0].sourceChair, -1);
    EXPECT_EQ(block.pungs.melds[0][0].reserved[0], 0);
    EXPECT_EQ(block.flowers[3][35], -1);
}

}  // namespace
}  // namespace rules
