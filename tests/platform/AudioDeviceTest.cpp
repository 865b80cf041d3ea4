#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/FluidSynthMidiSink.h"
#include "tests/support/SoundFiles.h"

namespace {

using test_sound::MakeWave;

// Waits (bounded) until the stream's state is the wanted one.
bool WaitForState(const AudioDevice& audio, uint32_t stream, uint32_t state) {
  for (int i = 0; i < 1000; ++i) {
    if (audio.IsActive(stream) == state) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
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
  cut.resize(20);
  EXPECT_EQ(audio.CreateStream(cut.data(), uint32_t(cut.size())), 0u);
  EXPECT_FALSE(audio.Play(12345, true));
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

TEST_F(AudioDeviceTest, SynthesiserRendersNotesIntoTheMix) {
  auto* synth = dynamic_cast<FluidSynthMidiSink*>(&audio.MidiOutput());
  ASSERT_NE(synth, nullptr) << "the General MIDI SoundFont package is installed";
  auto peakOfMix = [&] {
    std::vector<int16_t> out(4096 * 2);
    audio.Mix(out.data(), 4096);
    int peak = 0;
    for (int16_t sample : out) peak = std::max(peak, std::abs(int(sample)));
    return peak;
  };
  synth->ShortMessage(0x7F3C90);
  EXPECT_GT(peakOfMix(), 100);
  audio.SetMidiVolume(0.0f);
  EXPECT_EQ(peakOfMix(), 0);
  synth->AllNotesOff();
}

TEST(AudioDeviceClosed, MakesNoStreamsAndPlaysMidiSilently) {
  AudioDevice audio;
  const std::vector<uint8_t> wave = MakeWave(441, 1);
  EXPECT_EQ(audio.CreateStream(wave.data(), uint32_t(wave.size())), 0u);
  EXPECT_EQ(dynamic_cast<FluidSynthMidiSink*>(&audio.MidiOutput()), nullptr);
  audio.MidiOutput().ShortMessage(0x7F3C90);
}

}  // namespace
