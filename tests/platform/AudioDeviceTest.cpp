/*
 * Checks the audio device from outside: tests build constant-level waves in memory, turn them into
 * streams and watch state, mixed samples and process threads. Sound runs on in real time on the
 * output's own thread, so results that need time are polled through a bounded wait, while calls
 * that act at once are checked directly. Samples are read in two ways: by calling the mixer from
 * the test, or by a tap on what the output is given. Each fixture test gets a device of its own,
 * initialised first; the last test leaves that step out to see how a closed device answers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/AudioDevice.h"
#include "tests/support/SoundFiles.h"

namespace {

using test_sound::MakeWave;

// Waits (bounded) until the condition holds.
bool WaitUntil(const std::function<bool()>& holds) {
  // At most 1000 sleeps of 10 ms, so a condition that never holds fails after about ten seconds.
  // It is tested before the first sleep, so one that already holds costs nothing.
  for (int i = 0; i < 1000; ++i) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Polling can miss a state shorter than the 10 ms step, so wait here for states that last, such as
// stopped.
bool WaitForState(const AudioDevice& audio, uint32_t stream, uint32_t state) {
  return WaitUntil([&] { return audio.IsActive(stream) == state; });
}

// The threads of this process that SDL runs to play sound.
int SoundThreads() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    // The kernel cuts thread names to 15 characters, so only the prefix is compared. A thread that
    // ends during the listing reads as an empty name and is not counted.
    count += name.starts_with("SDLAudio");
  }
  return count;
}

class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(audio.Init()); }  // headless: SDL's dummy driver
  AudioDevice audio;
};

TEST_F(AudioDeviceTest, StreamsPlayToTheirEndAndPlayAgainFromTheStart) {
  const std::vector<uint8_t> wave = MakeWave(2205, 1000);  // 50 ms
  const uint32_t stream = audio.CreateStream(wave.data(), uint32_t(wave.size()));
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(audio.IsActive(stream), AUDIO_STOPPED);
  ASSERT_TRUE(audio.Play(stream, false));
  EXPECT_TRUE(WaitForState(audio, stream, AUDIO_STOPPED));
  // An ended stream played without restart starts over.
  ASSERT_TRUE(audio.Play(stream, false));
  EXPECT_EQ(audio.IsActive(stream), AUDIO_PLAYING);
  EXPECT_TRUE(WaitForState(audio, stream, AUDIO_STOPPED));
}

TEST_F(AudioDeviceTest, PausedStreamsStayActiveUntilPlayedOn) {
  const std::vector<uint8_t> wave = MakeWave(4410, 1000);  // 100 ms
  const uint32_t stream = audio.CreateStream(wave.data(), uint32_t(wave.size()));
  ASSERT_TRUE(audio.Play(stream, false));
  ASSERT_TRUE(audio.Pause(stream));
  // Twice the sound's length: had the pause not held, the stream would have ended by now and read
  // as stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(audio.IsActive(stream), AUDIO_PAUSED);
  audio.Play(stream, false);
  EXPECT_EQ(audio.IsActive(stream), AUDIO_PLAYING);
  EXPECT_TRUE(WaitForState(audio, stream, AUDIO_STOPPED));
  EXPECT_FALSE(audio.Pause(stream)) << "only a playing stream pauses";
}

TEST_F(AudioDeviceTest, RefusesWhatItCannotDecode) {
  const uint8_t junk[] = "not a sound at all";
  EXPECT_EQ(audio.CreateStream(junk, sizeof junk), 0u);
  EXPECT_EQ(audio.CreateStream(nullptr, 10), 0u);
  std::vector<uint8_t> cut = MakeWave(100, 5);
  // Twenty bytes hold the RIFF header and at most the head of the first chunk, so the sample
  // format is missing.
  cut.resize(20);
  EXPECT_EQ(audio.CreateStream(cut.data(), uint32_t(cut.size())), 0u);
  EXPECT_FALSE(audio.Play(12345, true));
  // An unknown handle reads as stopped, so this state alone does not show that a stream exists.
  EXPECT_EQ(audio.IsActive(12345), AUDIO_STOPPED);
}

TEST_F(AudioDeviceTest, FreedStreamsAreGoneAndHandlesStayDistinct) {
  const std::vector<uint8_t> wave = MakeWave(441, 1);
  const uint32_t first = audio.CreateStream(wave.data(), uint32_t(wave.size()));
  const uint32_t second = audio.CreateStream(wave.data(), uint32_t(wave.size()));
  EXPECT_NE(first, second);
  audio.FreeStream(first);
  EXPECT_FALSE(audio.Play(first, false));
  EXPECT_TRUE(audio.Play(second, false));
}

TEST_F(AudioDeviceTest, MixAppliesChannelAndMasterVolume) {
  const std::vector<uint8_t> wave = MakeWave(441000, 8000);  // 10 s, long enough to stay playing
  const uint32_t stream = audio.CreateStream(wave.data(), uint32_t(wave.size()));
  audio.Play(stream, true);
  ASSERT_TRUE(audio.SetAttribute(stream, AUDIO_ATTRIB_VOL, 0.5f));
  EXPECT_FALSE(audio.SetAttribute(stream, 99, 0.5f));
  audio.SetVolume(0.5f);
  EXPECT_FLOAT_EQ(audio.GetVolume(), 0.5f);
  std::vector<int16_t> out(256 * 2);
  audio.Mix(out.data(), 256);
  // 8000 x 0.5 x 0.5 on both channels (mono is spread to stereo).
  for (int16_t sample : out) EXPECT_NEAR(sample, 2000, 2);
}

// Silence stops the output's thread; a sound played then starts it again and
// is given to the output whole, from its first sample to its last.
TEST_F(AudioDeviceTest, TheOutputRestsInSilenceAndASoundAfterItPlaysWhole) {
  constexpr uint32_t kFrames = 4410;  // 100 ms
  constexpr int16_t kValue = 1000;
  const std::vector<uint8_t> wave = MakeWave(kFrames, kValue);
  const uint32_t stream = audio.CreateStream(wave.data(), uint32_t(wave.size()));
  ASSERT_NE(stream, 0u);
  // (SDL's thread names itself once it runs.)
  EXPECT_TRUE(WaitUntil([] { return SoundThreads() == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return !audio.IsOutputRunning(); }));
  EXPECT_EQ(SoundThreads(), 0);
  std::mutex heardLock;
  std::vector<int16_t> heard;
  // The samples come from the output's thread, hence the lock. The count is in frames of two
  // samples each.
  audio.SetOutputTap([&](const int16_t* samples, int frames) {
    std::lock_guard lock(heardLock);
    heard.insert(heard.end(), samples, samples + 2 * frames);
  });
  ASSERT_TRUE(audio.Play(stream, false));
  EXPECT_TRUE(audio.IsOutputRunning());
  EXPECT_TRUE(WaitUntil([] { return SoundThreads() == 1; }));
  ASSERT_TRUE(WaitForState(audio, stream, AUDIO_STOPPED));
  // The tap refers to locals that die before the device does, and the loop below reads them
  // without the lock, so it comes off first.
  audio.SetOutputTap({});
  // Both channels of every frame, at the full volume, and nothing else.
  size_t sound = 0, other = 0;
  for (int16_t sample : heard) {
    if (std::abs(sample - kValue) <= 2) {
      ++sound;
    } else if (sample != 0) {
      ++other;
    }
  }
  // 4410 frames on two channels make 8820 samples; a clipped start or end would give fewer. Zeros
  // around the sound are left uncounted.
  EXPECT_EQ(sound, 2 * size_t(kFrames));
  EXPECT_EQ(other, 0u);
}

// A MIDI message after a silence starts the output again for the note it plays.
TEST_F(AudioDeviceTest, SynthesiserRendersNotesIntoTheMix) {
  MidiSink* synth = &audio.MidiOutput();
  ASSERT_EQ(dynamic_cast<SilentMidiSink*>(synth), nullptr) << "the General MIDI SoundFont package is installed";
  auto peakOfMix = [&] {
    std::vector<int16_t> out(4096 * 2);
    audio.Mix(out.data(), 4096);
    int peak = 0;
    for (int16_t sample : out) peak = std::max(peak, std::abs(int(sample)));
    return peak;
  };
  // Only from rest does the running output below prove that the message started it.
  ASSERT_TRUE(WaitUntil([&] { return !audio.IsOutputRunning(); }));
  // A MIDI short message has its status in the low byte: 0x90 is note on, 0x3C key 60, 0x7F
  // velocity 127.
  synth->ShortMessage(0x7F3C90);
  EXPECT_TRUE(audio.IsOutputRunning());
  EXPECT_GT(peakOfMix(), 100);
  // The note is still held here, so the zero peak comes from the volume and not from the note's
  // end.
  audio.SetMidiVolume(0.0f);
  EXPECT_EQ(peakOfMix(), 0);
  synth->AllNotesOff();
}

TEST(AudioDeviceClosed, MakesNoStreamsAndPlaysMidiSilently) {
  AudioDevice audio;
  const std::vector<uint8_t> wave = MakeWave(441, 1);
  EXPECT_EQ(audio.CreateStream(wave.data(), uint32_t(wave.size())), 0u);
  EXPECT_NE(dynamic_cast<SilentMidiSink*>(&audio.MidiOutput()), nullptr);
  audio.MidiOutput().ShortMessage(0x7F3C90);
}

}  // namespace
