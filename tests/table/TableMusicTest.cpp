// The two-player view's music and effect sounds on the engine's sound module (the real one, on the
// headless audio output, with the volumes that reach it written down), the volume sliders and the
// skill bar.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/media/MusicModule.h"
#include "engine/media/ResourceModule.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/MidiClock.h"
#include "platform/MidiSink.h"
#include "shell/app/DuoApp.h"
#include "shell/app/GameAppServices.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/SoundFiles.h"
#include "tests/table/StandInPanels.h"

namespace tabletest {
namespace {

// The sound module with what reaches it written down: the plays (name, loops, channel answered)
// and the volumes set (channel, volume).
class RecordingMusic : public MusicModule {
 public:
  using MusicModule::MusicModule;
  // One start request as the view made it. Requests that start nothing are kept too: a muted
  // effect is written down with channel 0, so the number of plays counts attempts rather than
  // sounds heard.
  struct Play {
    std::string name;
    uint32_t loops;
    uint32_t channel;
  };
  // The base class plays first because its answer is part of the record. The name is copied into a
  // string since a string_view need not outlive the call.
  uint32_t PlaySoundByName(std::string_view name, uint32_t loops, const EngineEvent* callerData) override {
    const uint32_t channel = MusicModule::PlaySoundByName(name, loops, callerData);
    plays.push_back({std::string(name), loops, channel});
    return channel;
  }
  // Only volume changes are written down, though each attribute is passed on. The value is noted
  // as the view sent it, before the module handles it, so a test that expects 1.0 proves that the
  // view itself held the volume to the limit.
  void SetChannelAttribute(uint32_t channel, uint32_t attribute, float value) override {
    if (attribute == AUDIO_ATTRIB_VOL) volumes.emplace_back(channel, value);
    MusicModule::SetChannelAttribute(channel, attribute, value);
  }
  std::vector<Play> plays;
  std::vector<std::pair<uint32_t, float>> volumes;
};

// The real view with its building and layout emptied, so the tests must set up the controls they
// use. The toggles are only counted, which lets a test see that a slider or panel asked for a
// switch without running what the switch does.
struct SoundView : table::CDuoTableView {
  using CDuoTableView::CDuoTableView;
  void OnCreate() override {}
  void Layout() override {}
  void ToggleMusic() override { ++musicToggles; }
  void ToggleSound() override { ++soundToggles; }
  // Unlike the other two toggles this one also clears its flag, so the view sees automatic play as
  // off afterwards.
  void ToggleAutoPlay() override {
    ++autoPlayToggles;
    m_bAutoPlay = 0;
  }
  int musicToggles = 0;
  int soundToggles = 0;
  int autoPlayToggles = 0;
};

// One note of half a second.
const std::vector<uint8_t> kSong = test_sound::MakeSmf({{
    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  //
    0x00, 0x90, 0x3C, 0x40,                    //
    0x60, 0x80, 0x3C, 0x00,                    //
    0x00, 0xFF, 0x2F, 0x00,                    //
}});

// Each test gets a fresh engine, view and recorder, so the recorded lists start empty and the
// sizes checked count that test's calls alone.
class TableMusicTest : public testing::Test {
 protected:
  void SetUp() override {
    auto* resources = static_cast<ResourceModule*>(engine_.core->FindModule(MODULE_ID_RESOURCE));
    NameKey key;
    resources->AddMemoryResource(&key, "SndBKMusic.mid", kSong.data(), uint32_t(kSong.size()));
    const std::vector<uint8_t> beep = test_sound::MakeWave(22050, 0x1010);
    // One short wave serves all three names. The effect is later asked for as "SndDe", without its
    // ending, while the voices are asked for with theirs.
    for (const char* name : {"SndDe.wav", "female_peng0.wav", "male_peng0.wav"})
      resources->AddMemoryResource(&key, name, beep.data(), uint32_t(beep.size()));
    engine_.objects->AddObject(view_, engine_.root);
  }

  // The names in the order of the requests, including those that started nothing.
  std::vector<std::string> Played() const {
    std::vector<std::string> names;
    for (const auto& play : music_->plays) names.push_back(play.name);
    return names;
  }

  // The order of these members matters: the sink is built on the clock and the music module on
  // both, so they must be declared before the engine, which also makes them outlive it.
  ManualMidiClock midiClock_;
  RecordingMidiSink midiSink_{midiClock_};
  RecordingMusic* music_ = new RecordingMusic(&midiSink_, &midiClock_);
  // The engine receives the module in a unique_ptr. The plain pointer music_ only looks at it and
  // must never be deleted here.
  HeadlessEngine engine_{800, 600, std::unique_ptr<EngineModule>(music_)};
  shell::CDuoApp app_;
  table::CDuoGameData store_{app_};
  shell::GameAppServices services_{app_, nullptr, nullptr, &store_};
  SoundView* view_ = new SoundView(table::DuoTableLinks{&app_, &services_, nullptr, &store_});
};

TEST_F(TableMusicTest, KeepingSilenceLetsTheMusicThroughButNoEffectSound) {
  app_.Settings().keepSilence = 1;
  app_.Settings().bkMusic = 1;
  app_.Settings().soundEffect = 1;
  view_->m_fMusicVolume = 0.3f;
  view_->PlayBackgroundMusic();
  ASSERT_EQ(music_->plays.size(), 1u);
  EXPECT_EQ(music_->plays[0].name, "SndBKMusic");
  EXPECT_EQ(music_->plays[0].loops, 10000u);
  EXPECT_EQ(music_->IsChannelActive(0), 1u) << "the music plays on the music channel";
  EXPECT_EQ(view_->m_hMusicChannel, 0);
  ASSERT_EQ(music_->volumes.size(), 1u);
  EXPECT_EQ(music_->volumes[0], std::make_pair(0u, 0.3f));

  // The module stays muted: effect sounds start nothing and set no volume.
  view_->PlayEffectSound("SndDe");
  view_->PlayTableSound("SndDe");
  EXPECT_EQ(music_->plays.size(), 2u) << "the effect is tried, the table sound not even that";
  EXPECT_EQ(music_->plays[1].channel, 0u);
  // A volume set for the muted effect would go to the channel 0 it was answered, which is the
  // music's, and would change the music's loudness.
  EXPECT_EQ(music_->volumes.size(), 1u);

  // Playing music is not started again.
  view_->PlayBackgroundMusic();
  EXPECT_EQ(Played(), (std::vector<std::string>{"SndBKMusic", "SndDe"}));
}

// The same call that starts the music also ends it: with the setting at 0 it frees channel 0.
TEST_F(TableMusicTest, MusicSwitchedOffIsUnloaded) {
  app_.Settings().bkMusic = 1;
  view_->PlayBackgroundMusic();
  ASSERT_EQ(music_->IsChannelActive(0), 1u);
  app_.Settings().bkMusic = 0;
  view_->PlayBackgroundMusic();
  EXPECT_EQ(music_->IsChannelActive(0), 0u);
  EXPECT_EQ(view_->m_hMusicChannel, 0);
}

// The slider's volume going in and the volume expected on the effect's channel.
struct EffectCase {
  float soundVolume;
  float channelVolume;
};

class EffectVolumes : public TableMusicTest, public testing::WithParamInterface<EffectCase> {};

// Twice the slider's volume, held to the module's 1.0.
TEST_P(EffectVolumes, AreTwiceTheSliderAndAtMostFull) {
  app_.Settings().soundEffect = 1;
  view_->m_fSoundVolume = GetParam().soundVolume;
  view_->PlayEffectSound("SndDe");
  ASSERT_EQ(music_->plays.size(), 1u);
  const uint32_t channel = music_->plays[0].channel;
  // Channel 0 belongs to the music, so a started effect must be answered another one.
  ASSERT_NE(channel, 0u);
  ASSERT_EQ(music_->volumes.size(), 1u);
  EXPECT_EQ(music_->volumes[0].first, channel);
  EXPECT_FLOAT_EQ(music_->volumes[0].second, GetParam().channelVolume);
}

// 0.5 is the edge, doubling to exactly 1.0; 0.7 would give 1.4 and 1.0 would give 2.0, and both
// are held to 1.0.
INSTANTIATE_TEST_SUITE_P(Volumes, EffectVolumes,
                         testing::Values(EffectCase{0.3f, 0.6f}, EffectCase{0.5f, 1.0f}, EffectCase{0.7f, 1.0f},
                                         EffectCase{1.0f, 1.0f}));

// Female voices play at four times the effect volume, male ones at twice: both held to 1.0.
TEST_F(TableMusicTest, VoiceVolumesAreHeldToTheModulesRange) {
  app_.Settings().soundEffect = 1;
  app_.CmdLine().chair = 0;
  view_->m_fSoundVolume = 0.3f;
  // A word17 of 1 selects the "female_" recording and 0 the "male_" one.
  app_.Seat(0).word17 = 1;
  view_->PlayVoice(3, "peng0");
  app_.Seat(0).word17 = 0;
  view_->PlayVoice(3, "peng0");
  ASSERT_EQ(Played(), (std::vector<std::string>{"female_peng0.wav", "male_peng0.wav"}));
  ASSERT_EQ(music_->volumes.size(), 2u);
  EXPECT_EQ(music_->volumes[0].first, music_->plays[0].channel);
  // Four times 0.3 is 1.2, held to 1.0; the male voice's 0.6 is below the limit and passes
  // unchanged.
  EXPECT_FLOAT_EQ(music_->volumes[0].second, 1.0f);
  EXPECT_FLOAT_EQ(music_->volumes[1].second, 0.6f);

  // A voice that does not start leaves the music's channel 0 alone.
  view_->PlayVoice(3, "gang9");
  // No sound is registered for "gang9", so the count stays at the two voices before it.
  EXPECT_EQ(music_->volumes.size(), 2u);
}

// With the setting off the request never reaches the module, whereas under keepSilence it does and
// is answered 0.
TEST_F(TableMusicTest, EffectSoundsSwitchedOffPlayNothing) {
  app_.Settings().soundEffect = 0;
  view_->PlayEffectSound("SndDe");
  EXPECT_TRUE(music_->plays.empty());
  EXPECT_TRUE(music_->volumes.empty());
}

// --- the volume panel and its sliders

class VolumePanel : public TableMusicTest {
 protected:
  // The base set-up must run first, as it puts the view into the engine before children are added
  // to it. The panel starts hidden so that the first toggle opens it.
  void SetUp() override {
    TableMusicTest::SetUp();
    view_->m_pBtnVolume = new CImageButton;
    view_->AddObject(view_->m_pBtnVolume);
    view_->m_pVolumePanel = view_->CreateSprite(150, 140, 0);
    view_->m_pVolumePanel->Hide();
    for (table::CSlider** slider : {&view_->m_pMusicSlider, &view_->m_pSoundSlider}) {
      *slider = new ValueSlider;
      view_->AddObject(*slider);
    }
  }
};

TEST_F(VolumePanel, OpensWithTheSettingsAndClosesAgain) {
  app_.Settings().bkVolume = 40;
  app_.Settings().soundVolume = 75;
  // Automatic play is on so that opening the panel has something to switch off; closing must not
  // toggle it again.
  view_->m_bAutoPlay = 1;
  view_->ToggleVolumePanel();
  EXPECT_EQ(view_->autoPlayToggles, 1);
  EXPECT_TRUE(view_->m_pBtnVolume->IsLatched());
  EXPECT_NE(view_->m_pVolumePanel->IsShown(), 0);
  EXPECT_EQ(view_->m_pMusicSlider->GetValue(), 40);
  EXPECT_EQ(view_->m_pSoundSlider->GetValue(), 75);

  view_->ToggleVolumePanel();
  EXPECT_FALSE(view_->m_pBtnVolume->IsLatched());
  EXPECT_EQ(view_->m_pVolumePanel->IsShown(), 0);
  EXPECT_EQ(view_->autoPlayToggles, 1);
}

TEST_F(VolumePanel, TheMusicSliderSetsTheVolumeTheSettingAndSwitchesTheMusicOn) {
  view_->m_bMusicOn = 0;
  view_->m_pMusicSlider->SetValue(62);
  // The handler is called directly. It turns the slider's 62 into 0.62 for the view and for
  // channel 0, but stores the whole number 62 in the settings.
  view_->OnMusicVolumeChanged();
  EXPECT_FLOAT_EQ(view_->m_fMusicVolume, 0.62f);
  EXPECT_EQ(app_.Settings().bkVolume, 62);
  ASSERT_EQ(music_->volumes.size(), 1u);
  EXPECT_EQ(music_->volumes[0].first, 0u);
  EXPECT_FLOAT_EQ(music_->volumes[0].second, 0.62f);
  EXPECT_EQ(view_->musicToggles, 1);

  // Set by hand because the counting toggle leaves this flag alone. With the music already on,
  // moving the slider must not toggle it off.
  view_->m_bMusicOn = 1;
  view_->OnMusicVolumeChanged();
  EXPECT_EQ(view_->musicToggles, 1);
}

TEST_F(VolumePanel, TheEffectSliderSetsTheEffectVolumeAndSwitchesEffectsOn) {
  view_->m_bSoundOn = 0;
  view_->m_pSoundSlider->SetValue(20);
  view_->OnSoundVolumeChanged();
  EXPECT_FLOAT_EQ(view_->m_fSoundVolume, 0.2f);
  EXPECT_EQ(app_.Settings().soundVolume, 20);
  EXPECT_EQ(view_->soundToggles, 1);
  // No channel is touched: the new volume is read when the next effect starts.
  EXPECT_TRUE(music_->volumes.empty());
}

// --- the skill bar

TEST_F(TableMusicTest, TheSkillBarSlidesInAndOutAlongTheBottomLeft) {
  const EngineRect area{0, 0, 800, 600};
  view_->SetAreaRect(&area);
  view_->m_pSkillPanel = view_->CreateSprite(100, 40, 0);
  // The bar's resting place outside the table. Positions are centres, so at 100 wide its right
  // edge is at -45 + 50 = 5.
  view_->m_pSkillPanel->SetPosition(-45, 522);
  view_->m_pSkillPanel->Hide();

  // In: centre x 0 + 50 + 2; y 600 - 20 + 2 - 60.
  view_->ShowSkillBar(1);
  EXPECT_NE(view_->m_pSkillPanel->IsShown(), 0);
  // 200 ticks of 20 give the slide 4000 milliseconds, enough to come to rest before the exact
  // position is compared.
  for (int i = 0; i < 200; ++i) engine_.Tick(20);
  EXPECT_DOUBLE_EQ(view_->m_pSkillPanel->GetX(), 52.0);
  EXPECT_DOUBLE_EQ(view_->m_pSkillPanel->GetY(), 522.0);

  // Out: 5 pixels stay on the table, the bar hidden at once.
  view_->ShowSkillBar(0);
  EXPECT_EQ(view_->m_pSkillPanel->IsShown(), 0);
  for (int i = 0; i < 200; ++i) engine_.Tick(20);
  EXPECT_DOUBLE_EQ(view_->m_pSkillPanel->GetX(), -45.0);
}

}  // namespace
}  // namespace tabletest
