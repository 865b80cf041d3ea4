#!/usr/bin/python3
"""Reference side of the MIDI converter tests, built on mido.

  midi_reference.py make FOLDER   writes the test songs into FOLDER, one name a line
  midi_reference.py read FILE     prints mido's reading of FILE: one line per event
                                  the stream carries, "absolute-tick event-word"
  midi_reference.py times FILE    prints when mido plays each channel message of
                                  FILE: "microseconds message-word"
"""
import os
import random
import sys

import mido


def two_tracks():
    song = mido.MidiFile(type=1, ticks_per_beat=96)
    conductor = mido.MidiTrack([
        mido.MetaMessage('track_name', name='conductor', time=0),
        mido.MetaMessage('time_signature', numerator=3, denominator=4, time=0),
        mido.MetaMessage('set_tempo', tempo=500000, time=0),
        mido.MetaMessage('marker', text='verse', time=200),
        mido.MetaMessage('set_tempo', tempo=400000, time=184),
    ])
    music = mido.MidiTrack([
        mido.Message('program_change', channel=1, program=24, time=0),
        mido.Message('control_change', channel=1, control=7, value=100, time=0),
        mido.Message('note_on', channel=1, note=60, velocity=64, time=0),
        mido.Message('note_on', channel=1, note=64, velocity=64, time=0),
        mido.Message('note_on', channel=1, note=60, velocity=0, time=96),
        mido.Message('note_on', channel=1, note=64, velocity=0, time=0),
        mido.MetaMessage('text', text='lyric here', time=48),
        mido.Message('sysex', data=[0x7E, 0x7F, 0x09, 0x01], time=48),
        mido.Message('pitchwheel', channel=1, pitch=-2000, time=10),
        mido.Message('aftertouch', channel=1, value=30, time=10),
        mido.Message('polytouch', channel=1, note=60, value=20, time=10),
        mido.Message('control_change', channel=1, control=7, value=64, time=100),
        mido.Message('note_off', channel=1, note=67, velocity=10, time=500),
    ])
    song.tracks += [conductor, music]
    return song


def dense():
    # Far more simultaneous events than one stream buffer holds.
    song = mido.MidiFile(type=0, ticks_per_beat=480)
    track = mido.MidiTrack([mido.MetaMessage('set_tempo', tempo=600000, time=0)])
    for note in range(20, 120):
        track.append(mido.Message('note_on', channel=note % 16, note=note, velocity=90, time=0))
    for note in range(20, 120):
        track.append(mido.Message('note_off', channel=note % 16, note=note, velocity=0,
                                  time=1 if note == 20 else 0))
    song.tracks.append(track)
    return song


def random_song(seed):
    rng = random.Random(seed)
    song = mido.MidiFile(type=1, ticks_per_beat=rng.choice([24, 96, 192, 480, 960]))
    for _ in range(3):
        track = mido.MidiTrack()
        for _ in range(rng.randint(50, 400)):
            time = rng.choice([0, 0, 1, 5, 30, 200, 5000, 300000])
            channel = rng.randrange(16)
            kind = rng.randrange(10)
            if kind == 0:
                message = mido.MetaMessage('set_tempo', tempo=rng.randint(1, 0xFFFFFF), time=time)
            elif kind == 1:
                message = mido.MetaMessage('text', text='t' * rng.randint(0, 200), time=time)
            elif kind == 2:
                message = mido.Message('sysex', data=[rng.randrange(128) for _ in range(rng.randint(0, 300))], time=time)
            elif kind == 3:
                message = mido.Message('control_change', channel=channel, control=rng.choice([7, 10, 64]),
                                       value=rng.randrange(128), time=time)
            elif kind == 4:
                message = mido.Message('program_change', channel=channel, program=rng.randrange(128), time=time)
            elif kind == 5:
                message = mido.Message('pitchwheel', channel=channel, pitch=rng.randint(-8192, 8191), time=time)
            elif kind == 6:
                message = mido.Message('aftertouch', channel=channel, value=rng.randrange(128), time=time)
            else:
                message = mido.Message(rng.choice(['note_on', 'note_off']), channel=channel,
                                       note=rng.randrange(128), velocity=rng.randrange(128), time=time)
            track.append(message)
        song.tracks.append(track)
    return song


def make(folder):
    songs = {'two_tracks.mid': two_tracks(), 'dense.mid': dense()}
    for seed in range(4):
        songs['random%d.mid' % seed] = random_song(seed)
    for name, song in songs.items():
        song.save(os.path.join(folder, name))
        print(name)


def event_word(message):
    if message.type == 'set_tempo':
        return 0x01000000 | message.tempo
    data = message.bytes() + [0, 0]
    word = data[0] | data[1] << 8 | data[2] << 16
    if data[0] & 0xF0 == 0xB0 and data[1] == 7:
        word |= 0x40000000
    return word


def read(path):
    tick = 0
    for message in mido.merge_tracks(mido.MidiFile(path).tracks):
        tick += message.time
        if message.type == 'set_tempo' or not (message.is_meta or message.type == 'sysex'):
            print(tick, event_word(message))


def times(path):
    seconds = 0.0
    for message in mido.MidiFile(path):
        seconds += message.time
        if not (message.is_meta or message.type == 'sysex'):
            print(round(seconds * 1000000), event_word(message) & 0xFFFFFF)


if __name__ == '__main__':
    {'make': make, 'read': read, 'times': times}[sys.argv[1]](sys.argv[2])
