/*
 * Checks how a tile id maps to colour, face and shape, how shapes map back to ids, and how jokers,
 * honours and flowers are recognised from them. Classification goes through callbacks installed
 * for the whole process, so the test that swaps them must put the standard ones back. The last
 * test covers the fan name and value tables and the exchange fee.
 */
#include "rules/TileModel.h"

#include <gtest/gtest.h>

#include "rules/FanTables.h"
#include "tests/rules/DuoTileset.h"

namespace rules {
namespace {


TEST(TileModel, ColourFaceAndShape) {
    struct Case { TileId tile; int colour; int face; TileShape shape; };
    // A shape is colour * 10 + face. Suits take 36 ids each, four copies of nine faces: 107 is 72
    // + 35, so colour 2, face 35 % 9 + 1 = 9, shape 29. Ids outside 0-151 get colour -1 and face
    // 0, hence -10.
    const Case cases[] = {
        {0, 0, 1, 1},      {35, 0, 9, 9},     {36, 1, 1, 11},    {107, 2, 9, 29},   {108, 3, 1, 31},
        {114, 3, 7, 37},   {135, 3, 7, 37},   {136, 4, 1, 41},   {143, 4, 8, 48},   {151, 4, 16, 56},
        {152, -1, 0, -10}, {-1, -1, 0, -10},  {200, -1, 0, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        EXPECT_EQ(GetTileIdColour(c.tile, kDuo), c.colour);
        EXPECT_EQ(GetTileIdFace(c.tile), c.face);
        EXPECT_EQ(GetTileShape(c.tile, kDuo), c.shape);
    }
    EXPECT_EQ(GetTileIdFace(-5), 0);
    EXPECT_EQ(MakeTileShape(3, 5), 35);
    EXPECT_EQ(MakeTileShape(-1, 5), 0);
    EXPECT_EQ(MakeTileShape(2, 0), 0);
}

TEST(TileModel, FindTileIdByShape) {
    EXPECT_EQ(FindTileIdByShape(37, kDuo), 114);
    EXPECT_EQ(FindTileIdByShape(31, kDuo), 108);
    EXPECT_EQ(FindTileIdByShape(10, kDuo), -1);
    // Ids outside the set share shape -10, so this lookup yields 152, just past the last tile, and
    // not -1.
    EXPECT_EQ(FindTileIdByShape(-10, kDuo), 152);
    EXPECT_EQ(IsSameShape(0, 27, kDuo), 1);
    EXPECT_EQ(IsSameShape(0, 1, kDuo), 0);
}

TEST(TileModel, ShapeClasses) {
    EXPECT_EQ(IsWindShape(31), 31);
    EXPECT_EQ(IsWindShape(35), 0);
    EXPECT_EQ(IsDragonShape(37), 37);
    EXPECT_EQ(IsDragonShape(34), 0);
    EXPECT_EQ(IsHonourShape(33, -1, -1, kDuo), 1);
    EXPECT_EQ(IsHonourShape(9, -1, -1, kDuo), 0);
    EXPECT_EQ(IsFlowerTile(136, -1, -1, kDuo), 1);
    EXPECT_EQ(IsFlowerTile(200, -1, -1, kDuo), 0);
}

TEST(TileModel, JokerTests) {
    for (TileId t = -1; t < 160; ++t) EXPECT_EQ(IsJokerTile(t, 5, 7, kDuo), 0);
    EXPECT_EQ(IsJokerTile(14, 5, -1, 0x1), 1);
    EXPECT_EQ(IsJokerTile(15, 5, -1, 0x1), 0);
    // A second joker without a first does not count, even for its own id.
    EXPECT_EQ(IsJokerTile(5, -1, 5, 0x1), 0);
    EXPECT_EQ(IsJokerTile(16, 5, 7, 0x1), 1);
    EXPECT_EQ(IsJokerSubstituteTile(135, -1, -1, kDuo), 37);
    EXPECT_EQ(IsJokerSubstituteTile(114, -1, -1, kDuo), 37);
    EXPECT_EQ(IsJokerSubstituteTile(133, -1, -1, kDuo), 0);
}

TEST(TileModel, JokerShapesAndCounts) {
    TileShape a = -99, b = -99;
    // Only the output of a joker that is present is written; -99 shows that the other is left
    // alone.
    EXPECT_EQ(GetJokerShapes(-1, 7, kDuo, &a, &b), 1);
    EXPECT_EQ(a, -99);
    EXPECT_EQ(b, 8);
    ShapeHistogram h{};
    h[6] = 2;
    h[8] = 3;
    int32_t extra = 0;
    EXPECT_EQ(CountJokersInHistogram(h, 5, 7, 0x1, &extra), 2);
    EXPECT_EQ(extra, 3);
    extra = 0;
    EXPECT_EQ(CountJokersInHistogram(h, 5, 7, kDuo, &extra), 0);
    EXPECT_EQ(extra, 0);
}

TEST(TileModel, InstalledCallbacksDecideClassification) {
    TileCallbacks odd = StandardTileCallbacks();
    odd.flower = [](TileShape shape, TileId, TileId, uint32_t) { return shape == 1 ? 1 : 0; };
    InstallTileCallbacks(odd);
    EXPECT_EQ(IsFlowerTile(0, -1, -1, kDuo), 1);
    EXPECT_EQ(IsFlowerTile(136, -1, -1, kDuo), 0);
    // The checks above are EXPECT, not ASSERT, so this line is reached even when they fail;
    // otherwise later tests would run with the odd callbacks.
    InstallTileCallbacks(StandardTileCallbacks());
    EXPECT_EQ(IsFlowerTile(136, -1, -1, kDuo), 1);
}

TEST(TileModel, SmallHelpers) {
    EXPECT_EQ(AddIfNonNegative(2, 3), 5);
    EXPECT_EQ(AddIfNonNegative(-1, 3), 0);
    int a = 0, b = 0;
    EXPECT_EQ(SetPair(4, 5, &a, &b), 1);
    EXPECT_EQ(a * 10 + b, 45);
}

TEST(FanTables, NamesValuesAndExchangeFee) {
    EXPECT_STREQ(FanPatternNames[0], "底番");
    EXPECT_STREQ(FanPatternNames[71], "花牌");
    EXPECT_STREQ(FanPatternNames[15], "三元七对子");
    for (int i = 72; i < FAN_PATTERN_SLOTS; ++i)
        for (int j = 0; j < FAN_NAME_BYTES; ++j) EXPECT_EQ(FanPatternNames[i][j], 0);
    EXPECT_EQ(FanPatternValues[1], 88);
    EXPECT_EQ(FanPatternValues[22], 24);
    EXPECT_EQ(FanPatternValues[57], 2);
    EXPECT_EQ(FanPatternValues[70], 1);
    for (int v : FanPatternValues) {
        bool isStep = v == 0;
        for (int s : FanValueSteps) isStep |= v == s;
        EXPECT_TRUE(isStep) << v;
    }
    // From 1 to 5 the factor is n * (n - 1) / 2, so 4 gives 6; outside that range it is 0.
    const struct { int n; int factor; } fees[] = {{0, 0}, {6, 0}, {-1, 0}, {1, 0}, {2, 1}, {3, 3}, {4, 6}, {5, 10}};
    for (const auto& f : fees) EXPECT_EQ(GetExchangeFeeFactor(f.n), f.factor) << f.n;
}

}  // namespace
}  // namespace rules
