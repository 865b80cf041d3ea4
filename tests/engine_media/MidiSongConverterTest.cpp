/*
 * Builds small MIDI files as byte lists, parses them with MidiSongConverter and drains the stream
 * buffers it fills into one list of absolute ticks and message words. That list is compared with
 * one written by hand or with what mido reads from the same song, so the split into buffers does
 * not affect those comparisons. Tests of buffer length, damage and looping call ConvertToBuffer
 * themselves, passing MIDI_CONVERT_RESET on the first call and 0 on later ones. A loaded converter
 * refuses another song, so tests that try several files make a new converter for each.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/media/MidiSongConverter.h"
#include "tests/engine_media/MidoReference.h"
#include "tests/support/SoundFiles.h"

namespace {

namespace fs = std::filesystem;
using test_sound::MakeSmf;

using StreamEvent = mido_reference::Event;

// Every event of every buffer, with the ticks added up across buffers.
std::vector<StreamEvent> ConvertAll(MidiSongConverter& converter, int* buffers = nullptr) {
  std::vector<StreamEvent> events;
  MidiStreamBuffer buffer;
  uint64_t tick = 0;
  uint32_t flags = MIDI_CONVERT_RESET;
  // The cap keeps a converter that never reports its end from hanging the test; buffers is then
  // left unwritten.
  for (int count = 0; count < 1000000; ++count) {
    buffer.Reset();
    const int result = converter.ConvertToBuffer(flags, buffer);
    flags = 0;
    // Any result but OK ends the drain, and one other than DONE fails the test while the events so
    // far are still returned. The ending call is not counted, so count is the number of buffers
    // converted.
    if (result != MIDI_CONVERT_OK) {
      EXPECT_EQ(result, MIDI_CONVERT_DONE);
      if (buffers) *buffers = count;
      break;
    }
    EXPECT_LE(buffer.bytesRecorded, MIDI_STREAM_BUFFER_SIZE);
    for (uint32_t at = 0; at + MIDI_STREAM_EVENT_SIZE <= buffer.bytesRecorded; at += MIDI_STREAM_EVENT_SIZE) {
      uint32_t event[3];
      // An event is three 32-bit words: the ticks since the event before it, a zero, and the
      // message. The message has its status in the lowest byte, so 90 3C 40 becomes 0x403C90.
      std::memcpy(event, buffer.data.data() + at, sizeof event);
      EXPECT_EQ(event[1], 0u);
      tick += event[0];
      events.push_back({tick, event[2]});
    }
  }
  return events;
}

std::vector<StreamEvent> ReferenceEvents(const fs::path& file) {
  return mido_reference::Events("read", file);
}

fs::path TempFolder() { return mido_reference::TempFolder("midi_converter_"); }

const std::vector<uint8_t> kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

std::vector<uint8_t> Track(std::vector<uint8_t> events, bool end = true) {
  // The end marker has a delta of 0, so it adds no time after the last event. Passing false leaves
  // the track to end with its bytes.
  if (end) events.insert(events.end(), kEndOfTrack.begin(), kEndOfTrack.end());
  return events;
}

TEST(MidiSongConverter, MatchesMidoOnSongsMidoWrote) {
  const fs::path folder = TempFolder();
  const std::vector<std::string> names = mido_reference::MakeSongs(folder);
  EXPECT_EQ(names.size(), 6u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    MidiSongConverter converter;
    ASSERT_TRUE(converter.Parse(mido_reference::ReadFile(folder / name)));
    EXPECT_EQ(ConvertAll(converter), ReferenceEvents(folder / name));
  }
  fs::remove_all(folder);
}

TEST(MidiSongConverter, MatchesMidoOnRunningStatusAndDroppedEvents) {
  // Note-on 0x90 3C 40, then 3C 00 by running status; a SysEx and a text
  // event between notes must not move the notes in time.
  // clang-format off
    const std::vector<uint8_t> file = MakeSmf({Track({
        0x00, 0x90, 0x3C, 0x40,
        0x00, 0x3C, 0x00,
        0x10, 0xF0, 0x03, 0x7E, 0x7F, 0xF7,
        0x20, 0xFF, 0x01, 0x02, 'h', 'i',
        0x30, 0xC2, 0x05,
        0x01, 0x06,
        0x81, 0x00, 0xB2, 0x07, 0x7F,
    })});
  // clang-format on
  const fs::path path = TempFolder() / "running.mid";
  // The reference reads from disk while the converter takes the bytes, so the same file is written
  // out and both are held to one list.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
  MidiSongConverter converter;
  ASSERT_TRUE(converter.Parse(file));
  // The skipped events still add their deltas: 0x10 + 0x20 + 0x30 puts the program change at 0x60.
  // The next one, by running status, is a tick later, and the delta 81 00 is 128 ticks, giving
  // 0x61 + 0x80 = 0xE1.
  const std::vector<StreamEvent> expected = {
      {0, 0x403C90}, {0, 0x003C90}, {0x60, 0x05C2}, {0x61, 0x06C2}, {0xE1, 0x407F07B2}};
  EXPECT_EQ(ConvertAll(converter), expected);
  EXPECT_EQ(ReferenceEvents(path), expected);
  fs::remove_all(path.parent_path());
}

TEST(MidiSongConverter, BuffersSpanAboutSixtyMillisecondsOnceATempoIsKnown) {
  // One note a tick at 96 ticks per 500 ms quarter: 11 ticks make 60 ms.
  std::vector<uint8_t> body = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
  for (int i = 0; i < 100; ++i) body.insert(body.end(), {0x01, 0x90, 0x3C, uint8_t(i % 2 ? 0 : 0x40)});
  MidiSongConverter converter;
  ASSERT_TRUE(converter.Parse(MakeSmf({Track(body)})));
  MidiStreamBuffer buffer;
  ASSERT_EQ(converter.ConvertToBuffer(MIDI_CONVERT_RESET, buffer), MIDI_CONVERT_OK);
  // 5760000 / 500000 is 11.52, which integer division cuts to 11.
  EXPECT_EQ(converter.GetBufferTickLength(), 96u * 60000 / 500000);
  // Tempo, then ticks 1..13: the span passes 11 at tick 13, which still goes
  // in; the next event closes the buffer.
  EXPECT_EQ(buffer.bytesRecorded, 14 * MIDI_STREAM_EVENT_SIZE);
}

TEST(MidiSongConverter, WithoutTempoBuffersCloseAfterTheShortestSpan) {
  std::vector<uint8_t> body;
  for (int i = 0; i < 10; ++i) body.insert(body.end(), {0x05, 0x90, 0x3C, 0x40});
  MidiSongConverter converter;
  ASSERT_TRUE(converter.Parse(MakeSmf({Track(body)})));
  int buffers = 0;
  EXPECT_EQ(ConvertAll(converter, &buffers).size(), 10u);
  EXPECT_EQ(converter.GetBufferTickLength(), 0u);
  // Ten notes 5 ticks apart must not all pile into one buffer when there is no tempo to work out a
  // span from. The bound leaves the exact split open.
  EXPECT_GE(buffers, 4);
}

TEST(MidiSongConverter, RequestedTempoLeadsTheNextBuffer) {
  MidiSongConverter converter;
  ASSERT_TRUE(
      converter.Parse(MakeSmf({Track({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x60, 0x90, 0x3C, 0x40})})));
  MidiStreamBuffer buffer;
  // This first conversion lets the converter meet the song's tempo, 0F 42 40 or 1000000
  // microseconds a quarter, so there is a value to send when it is requested after the rewind.
  converter.ConvertToBuffer(MIDI_CONVERT_RESET, buffer);
  converter.Rewind();
  converter.ClearStatus();
  converter.RequestTempo();
  // The tempo comes twice at tick 0: once for the request, which must survive the reset flag
  // ConvertAll passes first, and once from the song itself.
  EXPECT_EQ(ConvertAll(converter),
            (std::vector<StreamEvent>{
                {0, MEVT_TEMPO << 24 | 1000000}, {0, MEVT_TEMPO << 24 | 1000000}, {0x60, 0x403C90}}));
}

TEST(MidiSongConverter, ZeroAndShortTempoEventsAreIgnored) {
  MidiSongConverter converter;
  // clang-format off
    ASSERT_TRUE(converter.Parse(MakeSmf({Track({
        0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00,
        0x00, 0xFF, 0x51, 0x02, 0x10, 0x00,
        0x10, 0x90, 0x3C, 0x40,
    })})));
  // clang-format on
  EXPECT_EQ(ConvertAll(converter), (std::vector<StreamEvent>{{0x10, 0x403C90}}));
  // Neither event may set the tempo, and the note at 0x10 shows that both were stepped over by
  // their own lengths, 3 and 2.
  EXPECT_EQ(converter.GetCurrentTempo(), 0u);
}

TEST(MidiSongConverter, ZeroLengthTracksAreFinishedFromTheStart) {
  MidiSongConverter converter;
  ASSERT_TRUE(converter.Parse(MakeSmf({{}, Track({0x00, 0x90, 0x3C, 0x40})})));
  // The empty track still counts, though it gives no events and must not hold up the other.
  EXPECT_EQ(converter.GetTrackCount(), 2u);
  EXPECT_EQ(ConvertAll(converter), (std::vector<StreamEvent>{{0, 0x403C90}}));
}

TEST(MidiSongConverter, ATrackWithoutEndOfTrackEndsWithItsData) {
  MidiSongConverter converter;
  ASSERT_TRUE(converter.Parse(MakeSmf({Track({0x00, 0x90, 0x3C, 0x40, 0x10, 0x80, 0x3C, 0x00}, false)})));
  EXPECT_EQ(ConvertAll(converter), (std::vector<StreamEvent>{{0, 0x403C90}, {0x10, 0x3C80}}));
}

TEST(MidiSongConverter, RefusesDamagedHeadersAndChunks) {
  // In this file bytes 0 to 13 are the header, with its length ending at 7 and the track count at
  // 10 and 11. The track chunk's name starts at 14, its length at 18 and its data at 22. The cuts
  // and patches below rely on these places.
  const std::vector<uint8_t> good = MakeSmf({Track({0x00, 0x90, 0x3C, 0x40})});
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 13)},
      {"not MThd", good},
      {"header length 7", good},
      {"chunk not MTrk", good},
      {"track chunk cut in its length", std::vector<uint8_t>(good.begin(), good.begin() + 18)},
      {"first delta cut", MakeSmf({{0x80}})},
  };
  cases.push_back({"more tracks than the file can hold", good});
  // These indexes follow the order of the list above, so a case put in ahead of them means
  // renumbering.
  cases[2].file[0] = 'X';
  cases[3].file[7] = 7;
  cases[4].file[14] = 'X';
  cases.back().file[10] = 0xFF;
  cases.back().file[11] = 0xFF;
  for (const Case& c : cases) {
    MidiSongConverter converter;
    EXPECT_FALSE(converter.Parse(c.file)) << c.what;
    EXPECT_FALSE(converter.IsLoaded()) << c.what;
  }
  MidiSongConverter converter;
  // The same bytes load once and are then refused, so the refusal comes from the converter already
  // holding a song.
  ASSERT_TRUE(converter.Parse(good));
  EXPECT_FALSE(converter.Parse(good)) << "a second song";
}

TEST(MidiSongConverter, MergesTheMostTracksAFileMayDeclareInTimeOrder) {
  // 65535 one-note tracks at scattered ticks: merged by tick, the lower track
  // first on a tie, and without a scan of every track for every event.
  constexpr uint32_t kTracks = 65535;
  struct Note {
    uint32_t tick;
    uint32_t track;
  };
  std::vector<Note> notes;
  std::vector<std::vector<uint8_t>> tracks;
  for (uint32_t i = 0; i < kTracks; ++i) {
    // Ticks stay below 1000, so two delta bytes are enough: 999 is 87 67.
    const uint32_t tick = i * 7919 % 1000;
    notes.push_back({tick, i});
    // Pitch and velocity repeat after 128 * 127 = 16256 tracks and ticks after 1000, so no two
    // notes on one tick share a message and a swapped tie shows. The velocity runs from 1 to 127,
    // never 0.
    tracks.push_back(Track({uint8_t(0x80 | tick >> 7), uint8_t(tick & 0x7F), 0x90, uint8_t(i % 128), uint8_t(1 + i / 128 % 127)}));
  }
  std::vector<uint8_t> file = MakeSmf(tracks);
  file[10] = uint8_t(kTracks >> 8);
  file[11] = uint8_t(kTracks);
  // The notes were added in track order, and a stable sort keeps that order among equal ticks,
  // which is the tie rule expected of the converter.
  std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.tick < b.tick; });
  std::vector<StreamEvent> expected;
  for (const Note& n : notes) {
    expected.push_back({n.tick, 0x90u | (n.track % 128) << 8 | (1 + n.track / 128 % 127) << 16});
  }
  MidiSongConverter converter;
  ASSERT_TRUE(converter.Parse(file));
  EXPECT_EQ(converter.GetTrackCount(), kTracks);
  EXPECT_EQ(ConvertAll(converter), expected);
}

TEST(MidiSongConverter, DamagedEventsStopTheSongWithoutReadingPastIt) {
  struct Case {
    const char* what;
    std::vector<uint8_t> body;
    const char* error;
    uint32_t playedBefore = 0;  // events ahead of the damage
  };
  const std::vector<Case> cases = {
      {"running status without a status", {0x00, 0x3C, 0x40}, "Reference to missing running status."},
      {"note cut short", {0x00, 0x90, 0x3C}, "Channel event truncated"},
      {"running status cut short", {0x00, 0x90, 0x3C, 0x40, 0x00, 0x3C}, "Channel event truncated", 1},
      {"SysEx length cut", {0x00, 0xF0, 0x81}, "SysEx event truncated (length)"},
      {"SysEx longer than the track", {0x00, 0xF0, 0x7F, 0x01}, "SysEx event truncated"},
      {"meta type missing", {0x00, 0xFF}, "Meta event truncated (length)"},
      {"meta longer than the track", {0x00, 0xFF, 0x51, 0x0F, 0x07}, "Meta event truncated"},
      {"system common status", {0x00, 0xF2, 0x00, 0x00}, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    MidiSongConverter converter([&](uint32_t track, const char* text) {
      EXPECT_EQ(track, 0u);
      errors.push_back(text);
    });
    // The track's declared length is exact; the bytes after it are another chunk.
    std::vector<uint8_t> file = MakeSmf({c.body});
    // A reader that ran past the track would take 'M' as the missing velocity of the note cut
    // short, and the damage would go unnoticed.
    file.insert(file.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    // Parsing succeeds because each body starts with a whole delta; the damage behind it shows up
    // in conversion.
    ASSERT_TRUE(converter.Parse(std::vector<uint8_t>(file))) << c.what;
    MidiStreamBuffer buffer;
    // What comes before the damage still plays; the damage ends the song.
    EXPECT_EQ(converter.ConvertToBuffer(MIDI_CONVERT_RESET, buffer),
              c.playedBefore ? MIDI_CONVERT_OK : MIDI_CONVERT_CORRUPT)
        << c.what;
    EXPECT_EQ(buffer.bytesRecorded, c.playedBefore * MIDI_STREAM_EVENT_SIZE) << c.what;
    EXPECT_EQ(converter.ConvertToBuffer(0, buffer), MIDI_CONVERT_STUCK) << c.what;
    // Checked after both calls, so the stuck call must not report the error a second time.
    EXPECT_EQ(errors, c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{}) << c.what;
  }
}

TEST(MidiSongConverter, TrackLengthPastTheFileKeepsWhatIsThere) {
  std::vector<uint8_t> file = MakeSmf({Track({0x00, 0x90, 0x3C, 0x40})});
  // This is the low byte of the track length: the chunk holds 8 bytes and now claims 255.
  file[21] = 0xFF;  // declared length far beyond the data
  MidiSongConverter converter;
  ASSERT_TRUE(converter.Parse(file));
  EXPECT_EQ(ConvertAll(converter), (std::vector<StreamEvent>{{0, 0x403C90}}));
}

TEST(MidiSongConverter, LoopedSongsStartOverAndEmptyOnesEnd) {
  MidiSongConverter converter;
  ASSERT_TRUE(converter.Parse(MakeSmf({Track({0x10, 0x90, 0x3C, 0x40})})));
  converter.SetLooped(true);
  MidiStreamBuffer buffer;
  std::vector<uint32_t> deltas;
  uint32_t flags = MIDI_CONVERT_RESET;
  for (int i = 0; i < 6; ++i, flags = 0) {
    ASSERT_EQ(converter.ConvertToBuffer(flags, buffer), MIDI_CONVERT_OK);
    for (uint32_t at = 0; at < buffer.bytesRecorded; at += MIDI_STREAM_EVENT_SIZE) {
      uint32_t delta;
      std::memcpy(&delta, buffer.data.data() + at, 4);
      deltas.push_back(delta);
    }
  }
  // Each pass (one buffer each) plays its note 0x10 ticks after its start.
  EXPECT_EQ(deltas, std::vector<uint32_t>(6, 0x10));

  MidiSongConverter silent;
  // With a text event and nothing to play, looping could go round without ever filling a buffer,
  // so the song has to end despite SetLooped.
  ASSERT_TRUE(silent.Parse(MakeSmf({Track({0x00, 0xFF, 0x01, 0x00})})));
  silent.SetLooped(true);
  EXPECT_EQ(silent.ConvertToBuffer(MIDI_CONVERT_RESET, buffer), MIDI_CONVERT_OK);
  EXPECT_EQ(silent.ConvertToBuffer(0, buffer), MIDI_CONVERT_DONE);
}

}  // namespace
