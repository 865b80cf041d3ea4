// The resource lookup tells an observer every name asked for and whether it
// was found; a missing name is logged and the caller goes on without it.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>

#include "engine/core/EngineLog.h"
#include "engine/media/MusicModule.h"
#include "engine/scene/CEngineActor.h"
#include "platform/ProgramFolder.h"
#include "tests/shell/ScratchFolder.h"
#include "tests/skin/SkinFixture.h"
#include "tests/skin/SceneRootRun.h"
#include "tests/skin/SkinNameRecorder.h"

namespace {

using skin_test::SkinNameRecorder;

// A scratch program folder for the run log.
struct LoggedRun : ::testing::Test {
  LoggedRun() {
    platform::SetProgramFolder(scratch.Path());
    StartRunLog();
  }
  ~LoggedRun() override { platform::SetProgramFolder(""); }
  std::string RunLog() const {
    std::ifstream in(scratch.Path() + kRunLogName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
  ScratchFolder scratch;
};

using SkinNameRegistry = LoggedRun;

TEST_F(SkinNameRegistry, ImagesFoundMissingAndCachedAreAllHeard) {
  HeadlessEngine engine(skin_test::kScreenWidth, skin_test::kScreenHeight);
  skin_test::LoadSkinPackages(engine);
  SkinNameRecorder recorder(engine);
  ImagePlacement placement;
  engine.root->GetImage(&placement, "Frame_Top", 0);
  EXPECT_NE(placement.image, nullptr);
  engine.root->GetImage(&placement, "Frame_Top", 0);  // now from the store
  engine.root->GetImage(&placement, "NoSuchPicture", 0);
  EXPECT_EQ(placement.image, nullptr);
  EXPECT_EQ(placement.width, 0);

  const std::map<std::string, bool> expected = {{"Frame_Top.imge", true}, {"NoSuchPicture.imge", false}};
  EXPECT_EQ(recorder.Names(), expected);
  EXPECT_EQ(recorder.Missing(), std::vector<std::string>{"NoSuchPicture.imge"});
  EXPECT_NE(RunLog().find("NoSuchPicture"), std::string::npos);
}

TEST_F(SkinNameRegistry, SoundsAreHeardEvenMutedAndAMissingOneIsLoggedOnce) {
  auto music = std::make_unique<MusicModule>();
  music->SetMuted(true);
  HeadlessEngine engine(skin_test::kScreenWidth, skin_test::kScreenHeight, std::move(music));
  ASSERT_NE(engine.core->FindModule(MODULE_ID_MUSIC), nullptr) << "no audio device for the music module";
  skin_test::LoadSkinPackages(engine);
  SkinNameRecorder recorder(engine);
  engine.root->PlaySound("SndHi", 1, nullptr);
  engine.root->PlaySound("SndNoSuchSound", 1, nullptr);
  engine.root->PlaySound("SndNoSuchSound", 1, nullptr);

  const std::map<std::string, bool> expected = {{"SndHi.sound", true}, {"SndNoSuchSound.sound", false}};
  EXPECT_EQ(recorder.Names(), expected);
  EXPECT_EQ(Count(RunLog(), "SndNoSuchSound"), 1u);
  EXPECT_EQ(Count(RunLog(), "SndHi"), 0u);
}

TEST_F(SkinNameRegistry, WithoutAnObserverLookupsGoOnAsBefore) {
  HeadlessEngine engine(skin_test::kScreenWidth, skin_test::kScreenHeight);
  skin_test::LoadSkinPackages(engine);
  { SkinNameRecorder recorder(engine); }
  ImagePlacement placement;
  engine.root->GetImage(&placement, "Frame_Top", 0);
  EXPECT_NE(placement.image, nullptr);
}

}  // namespace

namespace {

// A player's own pictures ("Character<n>Type<t>") come from the hall's
// folder, not the skin: a player without them falls back to character 0,
// which must be found.
bool IsOwnCharacterPicture(const std::string& name) {
  int character = 0, type = 0;
  char tail[8] = {};
  return std::sscanf(name.c_str(), "Character%dType%d%7s", &character, &type, tail) == 3 &&
         std::string(tail) == ".imge" && character != 0;
}

// A headless run of the scene root: its mode and its screen.
struct RunCase {
  bool match;
  EngineRect screen;
  const char* label;
};

// Every skin name the scene root asks for in a headless run, in both modes,
// the game's table view with its panels among its children, is in the drawn skin; the table
// view is made at a screen of each of its four picture sizes.
void PrintTo(const RunCase& run, std::ostream* out) { *out << run.label; }

class SceneRootNames : public ::testing::TestWithParam<RunCase> {};

TEST_P(SceneRootNames, EverySkinNameTheFrameAndTheTableViewAskForIsInTheSkin) {
  skin_test::SceneRootRun run(GetParam().match, true, GetParam().screen);
  run.Run();
  // Kept in the build folder: the skin as the player sees it.
  if (const char* folder = std::getenv("TEST_BINARY_DIR")) {
    run.SaveScreen(std::string(folder) + "/scene-root-" + GetParam().label + ".ppm");
  }
  std::vector<std::string> missing = run.Recorder().Missing();
  std::erase_if(missing, IsOwnCharacterPicture);
  EXPECT_EQ(missing, std::vector<std::string>{});
  EXPECT_TRUE(run.Recorder().Names().count("Character0Type3.imge"));
  // The table's panels, made by the side panels' maker, asked for theirs.
  for (const char* name : {"bit_gamesetboard.imge", "自动补银框.imge", "复选框.imge", "slider_bk.imge",
                           "slider_bar.imge", "slider_fill.imge"}) {
    EXPECT_TRUE(run.Recorder().Names().count(name)) << name;
  }
  // The side panel's face picker read the skin's face list.
  EXPECT_EQ(run.FaceCount(), 20u);
  EXPECT_GT(run.Recorder().Names().size(), GetParam().match ? 70u : 40u);
}

// Without any skin file the scene root still builds and shows everything,
// on its fallbacks, and the run log names what was missing.
TEST(SceneRootWithoutSkin, RunsOnFallbacksAndLogsTheMissingNames) {
  skin_test::SceneRootRun run(true, false);
  run.Run();
  const std::vector<std::string> missing = run.Recorder().Missing();
  for (const char* name : {"Frame_Top.imge", "bit_systemboard.imge", "MatchResultDlg.imge", "Snd_msg.sound"}) {
    EXPECT_NE(std::find(missing.begin(), missing.end(), name), missing.end()) << name;
  }
  const std::string log = run.RunLog();
  EXPECT_NE(log.find("\"Frame_Top\""), std::string::npos);
  EXPECT_NE(log.find("\"Snd_msg\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(ModesAndScreens, SceneRootNames,
                         ::testing::Values(RunCase{false, {0, 0, 800, 600}, "table-800x600"},
                                           RunCase{false, {0, 0, 1024, 768}, "table-1024x768"},
                                           RunCase{false, skin_test::SceneRootRun::kWorkArea, "table"},
                                           RunCase{false, {0, 0, 1600, 900}, "table-1600x900"},
                                           RunCase{true, skin_test::SceneRootRun::kWorkArea, "match"}),
                         [](const auto& info) {
                           std::string name = info.param.label;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
