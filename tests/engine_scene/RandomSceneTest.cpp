// Random scenes with fixed seeds: every frame drawn only where something
// changed, and presented, shows what the same scene drawn whole shows. The
// long run over many seeds is fuzz/scene's random_scene_fuzzer.

#include <gtest/gtest.h>

#include "tests/support/RandomScene.h"

namespace {

constexpr int kFrames = 700;

class RandomSceneTest : public testing::TestWithParam<uint64_t> {};

TEST_P(RandomSceneTest, EachPartialFrameShowsWhatTheWholeSceneShows) {
  testsupport::RandomScene scene(GetParam());
  for (int frame = 0; frame < kFrames; ++frame) {
    const size_t differing = scene.Step();
    ASSERT_EQ(differing, 0u) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSceneTest, testing::Values(1u, 2u, 3u, 4u));

}  // namespace
