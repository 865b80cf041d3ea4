/*
 * Plays wave sounds and a small MIDI song through a GameCore and checks loop counts, channel
 * states and completion events. The fixture loads a resource module, an event sink and a music
 * module that counts restarts. The core's timer and the MIDI clock are moved by hand, while wave
 * sounds run in real time, so tests that wait for one to end sleep and tick until a condition
 * holds. A finished sound's event is posted to the sink, which appends it to a vector that the
 * tests compare, so a tick must follow before the event can be seen.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ManualTimer.h"
#include "engine/core/ObjectMessages.h"
#include "engine/media/MidiStreamPlayer.h"
#include "engine/media/MusicModule.h"
#include "engine/media/ResourceModule.h"
#include "platform/MidiClock.h"
#include "platform/MidiSink.h"
#include "platform/ProgramFolder.h"
#include "tests/support/SoundFiles.h"

namespace {

// Stands in for ObjectModule: takes the completion events posted to it.
class EventSink : public EngineModule {
 public:
  // Keeps a reference, so the vector must outlive the core that owns this module.
  explicit EventSink(std::vector<EngineEvent>& delivered) : delivered_(delivered) {}
  int Init() override { return 1; }
  void Release() override {}
  // Posted messages wait in the queue until the core ticks; nothing reaches delivered_ before
  // that.
  void Update() override { DispatchQueue(); }
  uint32_t GetID() const override { return MODULE_ID_OBJECT; }
  const char* GetName() const override { return "EventSink"; }
  // Takes ownership of the event whose address arrives in p1: its value is copied into the vector,
  // then the heap object is deleted here.
  int OnMessage(uint32_t msg, uintptr_t p1, uintptr_t p2) override {
    EXPECT_EQ(msg, OBJECT_MSG_DELIVER_AND_RELEASE);
    EXPECT_EQ(p2, 0u);
    auto* event = reinterpret_cast<EngineEvent*>(p1);
    delivered_.push_back(*event);
    delete event;
    return GLIMWELL_RETURN_OK;
  }

 private:
  std::vector<EngineEvent>& delivered_;
};

// Counts the repetitions that Update starts.
class CountingMusicModule : public MusicModule {
 public:
  using MusicModule::MusicModule;
  int restarts = 0;
  void ResumeChannel(uint32_t channel, bool restart) override {
    // A bool adds 0 or 1, so resuming a paused channel with restart false leaves the count alone.
    restarts += restart;
    MusicModule::ResumeChannel(channel, restart);
  }
};

// One note at 0 and its end at 0.5 s (96 ticks a quarter at 500 ms).
// clang-format off
const std::vector<uint8_t> kSong = test_sound::MakeSmf({{
    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
    0x00, 0x90, 0x3C, 0x40,
    0x60, 0x80, 0x3C, 0x00,
    0x00, 0xFF, 0x2F, 0x00,
}});
// clang-format on

const EngineEvent kDone{7, 4242, 1, 2};

// Owns the core and the things its modules point to. The sink, the clock and the vector are
// declared before core_, so they are destroyed after it.
class MusicModuleTest : public ::testing::Test {
 protected:
  // Loads ResourceModule first, because the music module fails to initialise without it. Each raw
  // pointer is taken before its unique_ptr is moved into the core.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("music_module_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    platform::SetProgramFolder(folder_.string() + "/");
    auto timer = std::make_unique<ManualTimer>();
    timer_ = timer.get();
    core_ = std::make_unique<GameCore>(std::move(timer));
    auto resources = std::make_unique<ResourceModule>();
    resources_ = resources.get();
    ASSERT_EQ(core_->LoadModule(std::move(resources), true, true), GLIMWELL_RETURN_OK);
    ASSERT_EQ(core_->LoadModule(std::make_unique<EventSink>(delivered_), true, false), GLIMWELL_RETURN_OK);
    auto music = std::make_unique<CountingMusicModule>(&midiSink_, &midiClock_);
    music_ = music.get();
    ASSERT_EQ(core_->LoadModule(std::move(music), true, false), GLIMWELL_RETURN_OK);
    // 2205 samples lasting 50 ms means 44100 samples a second; short enough for tests that wait
    // through several repetitions.
    AddSound("SndBeep.wav", test_sound::MakeWave(2205, 0x1010));    // 50 ms
    AddSound("SndLong.ogg", test_sound::MakeWave(441000, 0x1010));  // 10 s, whatever its name says
    // Has the RIFF tag but nothing usable after it, so it is found as a resource and fails only
    // when a sound is made from it.
    AddSound("SndBroken.wav", {'R', 'I', 'F', 'F', 1, 2, 3});
    AddSound("Music.mid", kSong);
  }

  // The core and its modules go first, while the folder they were pointed at still exists.
  void TearDown() override {
    core_.reset();
    std::filesystem::remove_all(folder_);
  }

  // The ASSERT leaves only this helper, not the calling test, when the resource was not accepted
  // and the key stayed null.
  void AddSound(const char* name, const std::vector<uint8_t>& bytes) {
    NameKey key;
    resources_->AddMemoryResource(&key, name, bytes.data(), uint32_t(bytes.size()));
    ASSERT_FALSE(key.IsNull());
  }

  // One update of the music module, and the delivery of what it posted.
  void Tick() {
    // The timer moves before each core tick, since it stands still otherwise. The second, shorter
    // step lets the sink's Update run on what the first one posted.
    timer_->Advance(101);
    core_->Tick();
    timer_->Advance(11);
    core_->Tick();
  }

  // Ticks (while real audio plays) until done() holds; bounded.
  template <typename Done>
  bool TickUntil(Done done) {
    // At most 1000 rounds of 10 ms, so a condition that never comes true fails after ten seconds
    // or a little more instead of hanging. The sleep is needed because the hand-moved timer does
    // not make the audio play on.
    for (int i = 0; i < 1000 && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Tick();
    }
    // Asked once more, so that a condition met by the very last tick still counts.
    return done();
  }

  // Needs a MIDI player, so a song must have been played first. The stream is brought up to the
  // given time here, in the test's own thread.
  void MidiAt(int64_t us) {
    midiClock_.Set(us);
    music_->GetMidiPlayer()->SyncStream();
  }

  int NotesPlayed() const {
    int notes = 0;
    // The note-on of kSong packed with its first byte lowest: 0x90, 0x3C, 0x40 become 0x403C90.
    // The note's end starts with 0x80 and is not counted.
    for (const auto& entry : midiSink_.Entries()) notes += entry.message == 0x403C90;
    return notes;
  }

  std::filesystem::path folder_;
  // Borrowed from core_, as are resources_ and music_ below; they dangle once the core or their
  // module is gone.
  ManualTimer* timer_ = nullptr;
  ManualMidiClock midiClock_;
  // Built on midiClock_, which therefore has to be declared above it.
  RecordingMidiSink midiSink_{midiClock_};
  std::vector<EngineEvent> delivered_;
  std::unique_ptr<GameCore> core_;
  ResourceModule* resources_ = nullptr;
  CountingMusicModule* music_ = nullptr;
};

// Three loops are one first play and two restarts. The extra Tick after the event would bring a
// second one to light.
TEST_F(MusicModuleTest, LoopCountsRepeatThenPostTheCompletionEventOnce) {
  const uint32_t channel = music_->PlaySoundByName("SndBeep", 3, &kDone);
  ASSERT_NE(channel, 0u);
  EXPECT_EQ(music_->GetPlayingCount(), 1u);
  ASSERT_TRUE(TickUntil([&] { return !delivered_.empty(); }));
  EXPECT_EQ(music_->restarts, 2) << "restarted from the start twice first";
  EXPECT_EQ(music_->GetPlayingCount(), 0u);
  Tick();
  EXPECT_EQ(delivered_, std::vector<EngineEvent>{kDone});
}

TEST_F(MusicModuleTest, ZeroLoopsRepeatUntilStopped) {
  // The name is reduced to its base and looked up by sound class, so this finds SndBeep.wav.
  const uint32_t channel = music_->PlaySoundByName("sounds/SndBeep.mp3", 0, &kDone);
  ASSERT_NE(channel, 0u) << "folder and extension of the name do not matter";
  // A loop count of zero would have ended by now if it meant a number of plays; three restarts
  // show it going on.
  ASSERT_TRUE(TickUntil([&] { return music_->restarts >= 3; }));
  EXPECT_TRUE(delivered_.empty());
  // Stopping by hand posts the completion event too, and the tick delivers it.
  music_->StopChannel(channel);
  Tick();
  EXPECT_EQ(delivered_, std::vector<EngineEvent>{kDone});
  EXPECT_EQ(music_->GetPlayingCount(), 0u);
  EXPECT_EQ(music_->IsChannelActive(channel), AUDIO_STOPPED);
}

// An update that took a paused sound for a finished one would restart it or drop its record; the
// two ticks give it the chance.
TEST_F(MusicModuleTest, PausedSoundsCountAsActive) {
  const uint32_t channel = music_->PlaySoundByName("SndLong", 1, &kDone);
  music_->PauseChannel(channel);
  Tick();
  Tick();
  EXPECT_EQ(music_->IsChannelActive(channel), AUDIO_PAUSED);
  EXPECT_EQ(music_->GetPlayingCount(), 1u);
  EXPECT_EQ(music_->restarts, 0);
  music_->ResumeChannel(channel, false);
  EXPECT_EQ(music_->IsChannelActive(channel), AUDIO_PLAYING);
}

// Opening the output loads the sound libraries: the first sound does it, not
// the engine's start, and a sound that is not there does not.
TEST_F(MusicModuleTest, TheOutputOpensWithTheFirstSoundFound) {
  EXPECT_FALSE(music_->IsLoaded());
  EXPECT_EQ(music_->PlaySoundByName("SndMissing", 1, nullptr), 0u);
  EXPECT_FALSE(music_->IsLoaded());
  EXPECT_NE(music_->PlaySoundByName("SndBeep", 1, nullptr), 0u);
  EXPECT_TRUE(music_->IsLoaded());
}

// The second play yields the same channel but a record of its own, which is why the playing count
// is 2 for one channel.
TEST_F(MusicModuleTest, PlayingANameTwiceSharesItsChannel) {
  const uint32_t first = music_->PlaySoundByName("SndLong", 1, nullptr);
  const uint32_t second = music_->PlaySoundByName("SndLong", 1, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(music_->GetPlayingCount(), 2u);
  music_->StopAll();
  EXPECT_EQ(music_->GetPlayingCount(), 0u);
  EXPECT_EQ(music_->IsChannelActive(first), AUDIO_STOPPED);
}

// Events come in the order of the plays, with the MIDI song between two plays of one stream, and
// one event for each play.
TEST_F(MusicModuleTest, StopAllEndsEverySoundWithItsEvent) {
  const EngineEvent music{8, 1, 0, 0};
  const EngineEvent voice{9, 2, 0, 0};
  const uint32_t long1 = music_->PlaySoundByName("SndLong", 0, &voice);
  music_->PlaySoundByName("Music", 0, &music);
  music_->PlaySoundByName("SndLong", 5, &voice);
  MidiAt(0);
  music_->StopAll();
  Tick();
  EXPECT_EQ(delivered_, (std::vector<EngineEvent>{voice, music, voice}));
  EXPECT_EQ(music_->GetPlayingCount(), 0u);
  EXPECT_EQ(music_->IsChannelActive(long1), AUDIO_STOPPED);
  // A stopped stream reports AUDIO_STOPPED, but channel 0, the MIDI music, reports plain 0.
  EXPECT_EQ(music_->IsChannelActive(0), 0u);
  // Endless and five-fold loops are both forgotten by StopAll: a later update restarts nothing.
  Tick();
  EXPECT_EQ(music_->restarts, 0);
}

TEST_F(MusicModuleTest, EventIdZeroPostsNothing) {
  // The second field is the event id; the other fields are set, so the zero id alone keeps the
  // event back.
  const EngineEvent silent{7, 0, 1, 2};
  ASSERT_NE(music_->PlaySoundByName("SndBeep", 1, &silent), 0u);
  ASSERT_TRUE(TickUntil([&] { return music_->GetPlayingCount() == 0; }));
  Tick();
  EXPECT_TRUE(delivered_.empty());
}

// While muted, a new play answers 0 and an unload is ignored; what already plays goes on. The same
// unload works once muting is off.
TEST_F(MusicModuleTest, MutingBlocksNewPlaysAndUnloadsOnly) {
  const uint32_t channel = music_->PlaySoundByName("SndLong", 1, nullptr);
  music_->SetMuted(true);
  EXPECT_EQ(music_->PlaySoundByName("SndBeep", 1, nullptr), 0u);
  EXPECT_EQ(music_->GetPlayingCount(), 1u);
  music_->UnloadSound("SndLong");
  EXPECT_EQ(music_->IsChannelActive(channel), AUDIO_PLAYING) << "playing on, still loaded";
  music_->SetMuted(false);
  music_->UnloadSound("SndLong");
  EXPECT_EQ(music_->IsChannelActive(channel), AUDIO_STOPPED);
  EXPECT_EQ(music_->GetPlayingCount(), 0u) << "the sound is gone with its records";
}

// A result of 0 is also the channel of MIDI music, so the result alone does not tell an error. The
// null player and the zero playing count do.
TEST_F(MusicModuleTest, SoundsThatCannotBeMadeAreErrorsNotTheMidiChannel) {
  EXPECT_EQ(music_->PlaySoundByName("SndBroken", 1, &kDone), 0u);
  EXPECT_EQ(music_->PlaySoundByName("SndMissing", 1, &kDone), 0u);
  uint32_t channel = 99;
  EXPECT_EQ(music_->LoadSound(NameKey::FromName("SndBroken.sound"), &channel), 0);
  EXPECT_EQ(music_->GetPlayingCount(), 0u);
  EXPECT_EQ(music_->GetMidiPlayer(), nullptr);
  // The damaged sound stays with ResourceModule, not taken over.
  EXPECT_NE(resources_->GetResourceData(NameKey::FromName("SndBroken.sound")), nullptr);
}

// Channel 0 is a valid answer here, so success is read from the player and the playing count.
TEST_F(MusicModuleTest, MidiMusicPlaysOnChannelZeroWithItsLoops) {
  EXPECT_EQ(music_->PlaySoundByName("Music", 2, &kDone), 0u);
  ASSERT_NE(music_->GetMidiPlayer(), nullptr);
  EXPECT_EQ(music_->GetPlayingCount(), 1u);
  EXPECT_EQ(music_->IsChannelActive(0), 1u);
  MidiAt(0);
  // The song is 96 ticks at 96 ticks a quarter and 500000 microseconds a quarter, so it is over at
  // exactly this time.
  MidiAt(500000);
  EXPECT_EQ(music_->IsChannelActive(0), 0u);
  Tick();  // the first pass ended: played again
  EXPECT_EQ(music_->restarts, 1);
  // The second pass begins at this sync, not at 500000, and so ends at 600000 + 500000 = 1100000.
  MidiAt(600000);
  EXPECT_EQ(NotesPlayed(), 2);
  MidiAt(1100000);
  Tick();
  Tick();
  EXPECT_EQ(delivered_, std::vector<EngineEvent>{kDone});
  EXPECT_EQ(music_->GetPlayingCount(), 0u);
}

// Uses an endless loop, where a stopped song could be mistaken for one that reached its end and be
// started again.
TEST_F(MusicModuleTest, StoppingChannelZeroEndsTheMusicForGood) {
  music_->PlaySoundByName("Music", 0, &kDone);
  MidiAt(0);
  music_->StopChannel(0);
  EXPECT_EQ(music_->IsChannelActive(0), 0u);
  Tick();
  Tick();
  EXPECT_EQ(music_->restarts, 0) << "no repetition of a stopped song";
  EXPECT_EQ(delivered_, std::vector<EngineEvent>{kDone});
}

// Any name without a loaded stream is taken to mean the MIDI music, even one that was never
// played; the song's record goes with the player.
TEST_F(MusicModuleTest, UnloadingANameThatIsNoStreamReleasesTheMidiPlayer) {
  music_->PlaySoundByName("Music", 0, nullptr);
  ASSERT_NE(music_->GetMidiPlayer(), nullptr);
  music_->UnloadSound("SndNeverLoaded");
  EXPECT_EQ(music_->GetMidiPlayer(), nullptr);
  EXPECT_EQ(music_->GetPlayingCount(), 0u);
  EXPECT_EQ(music_->IsChannelActive(0), 0u);
}

TEST_F(MusicModuleTest, DamagedMidiMusicIsNotLoaded) {
  std::vector<uint8_t> damaged = kSong;
  // The low byte of the MThd chunk's length, which is 6 in a standard MIDI file.
  damaged[7] = 7;
  AddSound("Broken.mid", damaged);
  EXPECT_EQ(music_->PlaySoundByName("Broken", 1, &kDone), 0u);
  EXPECT_EQ(music_->GetMidiPlayer(), nullptr);
  EXPECT_EQ(music_->GetPlayingCount(), 0u);
}

TEST_F(MusicModuleTest, VolumesReachTheAudioDevice) {
  music_->SetVolume(0.25f);
  EXPECT_FLOAT_EQ(music_->GetVolume(), 0.25f);
  const uint32_t channel = music_->PlaySoundByName("SndLong", 1, nullptr);
  music_->SetChannelAttribute(channel, AUDIO_ATTRIB_VOL, 0.5f);
  // No song was played in this test, so channel 0 has no player yet; the call must cope with that.
  music_->SetChannelAttribute(0, AUDIO_ATTRIB_VOL, 0.5f);  // the MIDI music
  EXPECT_EQ(music_->IsChannelActive(channel), AUDIO_PLAYING);
}

TEST_F(MusicModuleTest, UnloadingTheModuleWhileMusicPlaysIsClean) {
  music_->PlaySoundByName("Music", 0, nullptr);
  music_->PlaySoundByName("SndLong", 0, nullptr);
  MidiAt(0);
  EXPECT_EQ(core_->UnloadModule(MODULE_ID_MUSIC), GLIMWELL_RETURN_OK);
  // The module has left the core, so the borrowed pointer is dropped before TearDown.
  music_ = nullptr;
}

// Builds its own core without the fixture, whose SetUp would have loaded the resource module that
// has to be absent here.
TEST(MusicModuleInit, FailsWithoutResourceModule) {
  const auto folder = std::filesystem::temp_directory_path() / ("music_init_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  platform::SetProgramFolder(folder.string() + "/");
  GameCore core(std::make_unique<ManualTimer>());
  EXPECT_EQ(core.LoadModule(std::make_unique<MusicModule>(), true, false),
            GLIMWELL_RETURN_MODULE_INITIAL_FAILD);
  std::filesystem::remove_all(folder);
}

}  // namespace
