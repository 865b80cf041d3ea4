// Random scenes with fixed seeds: every frame drawn only where something
// changed, and presented, shows what the same scene drawn whole shows, and
// on the painted seeds what a plain painter draws of the same objects. The
// long run over many seeds is fuzz/scene's random_scene_fuzzer.

#include <gtest/gtest.h>

#include "tests/support/RandomScene.h"

namespace {

void RunScene(uint64_t seed, int paintEvery, int frames) {
  testsupport::RandomScene scene(seed, paintEvery);
  for (int frame = 0; frame < frames; ++frame) {
    const testsupport::RandomScene::Differences differing = scene.Step();
    ASSERT_EQ(differing.fromWhole, 0u) << "frame " << frame;
    ASSERT_EQ(differing.fromReference, 0u) << "frame " << frame;
  }
}

class RandomSceneTest : public testing::TestWithParam<uint64_t> {};

TEST_P(RandomSceneTest, EachPartialFrameShowsWhatTheWholeSceneShows) { RunScene(GetParam(), 0, 300); }

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSceneTest, testing::Range<uint64_t>(1, 33));
// Seeds whose scenes put a cover scaled on one axis over a large picture in
// a frame's changed area (4 of the first 300 seeds do).
INSTANTIATE_TEST_SUITE_P(OneAxisCoverSeeds, RandomSceneTest, testing::Values<uint64_t>(142, 200, 204, 266));

// The painter is slow in an unoptimised test program: fewer seeds and
// frames, every fourth frame painted.
class PaintedRandomSceneTest : public testing::TestWithParam<uint64_t> {};

TEST_P(PaintedRandomSceneTest, EachPartialFrameShowsWhatThePainterDraws) { RunScene(GetParam(), 4, 240); }

INSTANTIATE_TEST_SUITE_P(Seeds, PaintedRandomSceneTest, testing::Range<uint64_t>(101, 117));

}  // namespace
