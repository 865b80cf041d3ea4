/*
 * Runs MidiStreamPlayer on a clock the tests set by hand and a sink that records what is sent and
 * when. Each test loads a song, starts it, moves the clock and calls SyncStream, then compares the
 * recorded times, in microseconds, and message words. Entries with message 0 stand for the
 * silencing of notes on stops and pauses, and are left out when the music itself is compared. Load
 * must come before Play, and times count from the moment of Play.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/media/MidiStreamPlayer.h"
#include "platform/MidiSink.h"
#include "tests/engine_media/MidoReference.h"
#include "tests/support/SoundFiles.h"

namespace {

using Entry = RecordingMidiSink::Entry;

// 96 ticks a quarter at 500 ms: notes at 0 and 1 s, main volume 64 at 0.5 s,
// the song's last event at 1.5 s.
// clang-format off
const std::vector<uint8_t> kSong = test_sound::MakeSmf({{
    0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
    0x00, 0x90, 0x3C, 0x40,
    0x60, 0xB0, 0x07, 0x40,
    0x00, 0x80, 0x3C, 0x00,
    0x60, 0x90, 0x3E, 0x40,
    0x60, 0x80, 0x3E, 0x00,
    0x00, 0xFF, 0x2F, 0x00,
}});
// clang-format on

class RecordingPlayer : public MidiStreamPlayer {
 public:
  using MidiStreamPlayer::MidiStreamPlayer;
  // Stops while the overrides and the vectors they fill still exist; once the base destructor
  // runs, both are gone.
  ~RecordingPlayer() override { Stop(false); }
  std::vector<std::string> parseErrors;
  std::vector<uint32_t> midiErrors;

 protected:
  void OnParseError(uint32_t, const char* text) override { parseErrors.push_back(text); }
  void OnMidiError(uint32_t result) override { midiErrors.push_back(result); }
};

class MidiStreamPlayerTest : public ::testing::Test {
 protected:
  // The clock is set before the sync, so the player handles what is due up to and including us.
  void At(int64_t us) {
    clock.Set(us);
    player.SyncStream();
  }

  // The notes played so far, without the silencing of stops and pauses.
  std::vector<Entry> Played() const {
    std::vector<Entry> played;
    for (const Entry& entry : sink.Entries())
      if (entry.message != 0) played.push_back(entry);
    return played;
  }

  // The order matters: the sink refers to the clock and the player to both, and members are
  // destroyed in reverse, so the player can still silence the sink as it goes.
  ManualMidiClock clock;
  RecordingMidiSink sink{clock};
  RecordingPlayer player{sink, clock};
};

TEST_F(MidiStreamPlayerTest, PlaysEachEventAtItsTimeAndEnds) {
  ASSERT_TRUE(player.Load(kSong));
  At(0);
  EXPECT_TRUE(Played().empty()) << "loaded means queued, not started";
  ASSERT_TRUE(player.Play(false));
  At(0);
  EXPECT_EQ(Played(), (std::vector<Entry>{{0, 0x403C90}}));
  At(499999);
  EXPECT_EQ(player.GetChannelVolume(0), 100u);
  At(500000);
  EXPECT_EQ(Played(), (std::vector<Entry>{{0, 0x403C90}, {500000, 0x4007B0}, {500000, 0x3C80}}));
  // The volume message carries 64 of 127, which is 50.4 percent and reads as 50.
  EXPECT_EQ(player.GetChannelVolume(0), 50u);
  At(1000000);
  EXPECT_EQ(Played().back(), (Entry{1000000, 0x403E90}));
  EXPECT_TRUE(player.IsPlaying());
  At(1500000);
  EXPECT_EQ(Played().back(), (Entry{1500000, 0x3E80}));
  EXPECT_FALSE(player.IsPlaying()) << "both buffers back after the song's end";
  EXPECT_EQ(player.GetCallbackStatus(), MIDI_CALLBACK_FINISHED);
}

TEST_F(MidiStreamPlayerTest, PlaysAgainFromTheStartAfterTheEnd) {
  ASSERT_TRUE(player.Load(kSong));
  player.Play(false);
  At(0);
  // One sync jumps from the first note past the end, so the player has to work through all that is
  // left in a single call.
  At(1500000);
  ASSERT_FALSE(player.IsPlaying());
  sink.Clear();
  // The clock moves on before Play, so the second run is timed from 2 s and its volume change
  // falls at 2.5 s.
  At(2000000);
  ASSERT_TRUE(player.Play(false));
  At(2000000);
  At(2500000);
  At(3000000);
  EXPECT_EQ(Played(), (std::vector<Entry>{
                          {2000000, 0x403C90}, {2500000, 0x4007B0}, {2500000, 0x3C80}, {3000000, 0x403E90}}));
}

// Songs written by mido play each message when mido's tempo arithmetic says,
// to the millisecond the clock steps by.
TEST_F(MidiStreamPlayerTest, PlaysMidoSongsAtMidosTimes) {
  const std::filesystem::path folder = mido_reference::TempFolder("midi_player_");
  mido_reference::MakeSongs(folder);
  for (const char* name : {"two_tracks.mid", "dense.mid"}) {
    SCOPED_TRACE(name);
    const std::vector<mido_reference::Event> expected = mido_reference::Events("times", folder / name);
    // This player shares the fixture's sink and clock. The fixture's own player has no song
    // loaded, so the entries come from this one alone.
    RecordingPlayer song(sink, clock);
    clock.Set(0);
    sink.Clear();
    ASSERT_TRUE(song.Load(mido_reference::ReadFile(folder / name)));
    ASSERT_TRUE(song.Play(false));
    // The limit of 60 s of song time makes a song that never ends fail the check below instead of
    // looping on.
    for (int64_t ms = 0; ms < 60000 && song.IsPlaying(); ++ms) {
      clock.Set(ms * 1000);
      song.SyncStream();
    }
    EXPECT_FALSE(song.IsPlaying());
    const std::vector<Entry> played = Played();
    ASSERT_EQ(played.size(), expected.size());
    for (size_t i = 0; i < played.size(); ++i) {
      EXPECT_EQ(played[i].message, expected[i].word) << i;
      // A message may be 1 microsecond early, for rounding, and must be less than one clock step
      // late: one due at 10400 goes out at the 11000 step.
      EXPECT_GE(played[i].timeUs + 1, int64_t(expected[i].at)) << i;
      EXPECT_LT(played[i].timeUs, int64_t(expected[i].at) + 1000) << i;
    }
  }
  std::filesystem::remove_all(folder);
}

TEST_F(MidiStreamPlayerTest, PauseTwiceThenPlayContinuesWhereItPaused) {
  ASSERT_TRUE(player.Load(kSong));
  player.Play(false);
  At(0);
  At(250000);
  player.Pause();
  // A second pause must leave the song paused, not resume it or lose its place.
  player.Pause();
  EXPECT_TRUE(player.IsPaused());
  At(5000000);
  EXPECT_EQ(Played().size(), 1u);
  ASSERT_TRUE(player.Play(false));
  EXPECT_FALSE(player.IsPaused());
  At(5249999);
  EXPECT_EQ(Played().size(), 1u);
  // The pause came at 250000, with 250000 left to the events at 500000, so they fall due that long
  // after the resume at 5000000.
  At(5250000);
  EXPECT_EQ(Played().back(), (Entry{5250000, 0x3C80}));
}

TEST_F(MidiStreamPlayerTest, StopWithReopenStartsOverAtTheNextPlay) {
  ASSERT_TRUE(player.Load(kSong));
  player.Play(false);
  At(0);
  At(600000);
  ASSERT_TRUE(player.Stop(true));
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_EQ(sink.Entries().back().message, 0u) << "notes silenced";
  sink.Clear();
  At(700000);
  EXPECT_TRUE(Played().empty());
  ASSERT_TRUE(player.Play(false));
  At(700000);
  At(1200000);
  // The first note sounds again at 700000, so the song begins anew instead of going on from
  // 600000.
  EXPECT_EQ(Played(), (std::vector<Entry>{{700000, 0x403C90}, {1200000, 0x4007B0}, {1200000, 0x3C80}}));
}

TEST_F(MidiStreamPlayerTest, LoopedSongsGoOnUntilStopped) {
  ASSERT_TRUE(player.Load(kSong));
  player.Play(true);
  At(0);
  At(1500000);
  At(3000000);
  EXPECT_TRUE(player.IsPlaying());
  int starts = 0;
  for (const Entry& entry : Played()) starts += entry.message == 0x403C90;
  // The song lasts 1.5 s, so passes begin at 0, 1.5 s and 3 s, the last just at the final sync.
  EXPECT_EQ(starts, 3);
  ASSERT_TRUE(player.Stop(false));
  EXPECT_FALSE(player.IsPlaying());
}

TEST_F(MidiStreamPlayerTest, StopsAndClosesWhenDestroyedWhilePlaying) {
  // Uses the base class itself, since RecordingPlayer stops in its own destructor and would hide
  // whether this one does.
  auto playing = std::make_unique<MidiStreamPlayer>(sink, clock);
  ASSERT_TRUE(playing->Load(kSong));
  playing->Play(true);
  clock.Set(100000);
  playing->SyncStream();
  playing.reset();
  EXPECT_EQ(sink.Entries().back().message, 0u);
}

TEST_F(MidiStreamPlayerTest, ATrackDamagedLaterEndsTheSong) {
  // A note every 20 ticks fills several buffers before the damage shows.
  std::vector<uint8_t> body = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  for (int i = 0; i < 12; ++i) body.insert(body.end(), {0x14, 0x90, 0x3C, uint8_t(i % 2 ? 0 : 0x40)});
  body.insert(body.end(), {0x14, 0xF2, 0x00, 0x00});
  // Loading succeeds because the damage lies beyond the buffers filled at that point; a song
  // damaged in its first event is refused at Load.
  ASSERT_TRUE(player.Load(test_sound::MakeSmf({body})));
  player.Play(false);
  At(0);
  // The last note is at tick 240, or 1.25 s, so this is well past it: all 12 must have played and
  // the song must have ended by itself.
  At(10000000);
  EXPECT_EQ(Played().size(), 12u);
  EXPECT_FALSE(player.IsPlaying());
}

TEST_F(MidiStreamPlayerTest, RefusesDamagedOrSecondSongs) {
  std::vector<uint8_t> header = kSong;
  header[7] = 7;
  EXPECT_FALSE(player.Load(header));
  EXPECT_FALSE(player.Play(false)) << "nothing loaded";

  // Load already converts the first events, so this damage is reported through OnParseError and
  // leaves nothing loaded.
  EXPECT_FALSE(player.Load(test_sound::MakeSmf({{0x00, 0x3C, 0x40}})));
  EXPECT_EQ(player.parseErrors, std::vector<std::string>{"Reference to missing running status."});
  EXPECT_FALSE(player.IsLoaded());

  // The top bit of the division marks SMPTE time: E7 is -25, for 25 frames a second, and 28 is 40
  // ticks a frame.
  EXPECT_FALSE(player.Load(test_sound::MakeSmf({{0x00, 0x90, 0x3C, 0x40}}, 0xE728))) << "SMPTE time";
  EXPECT_EQ(player.midiErrors, std::vector<uint32_t>{MIDI_RESULT_INVALID_PARAM});

  // The failed loads must not keep the player from taking a good song, while a loaded one does
  // block the next.
  ASSERT_TRUE(player.Load(kSong));
  EXPECT_FALSE(player.Load(kSong));
}

TEST_F(MidiStreamPlayerTest, StopOfAnUnplayedSongKeepsItReady) {
  ASSERT_TRUE(player.Load(kSong));
  // Stopping before the first Play must keep the song loaded and at its start.
  ASSERT_TRUE(player.Stop(true));
  ASSERT_TRUE(player.Play(false));
  At(0);
  EXPECT_EQ(Played(), (std::vector<Entry>{{0, 0x403C90}}));
}

}  // namespace
