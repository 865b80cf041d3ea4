#pragma once
// The skin's sounds: short ones (button ticks, chimes, fanfares) as 16-bit
// mono wave files synthesised from a list of notes, spoken words (the
// players' voices) as wave files spoken by espeak-ng and trimmed by sox, and
// the background music as a MIDI file.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/skingen/SkinDescription.h"

// tone: notes="freq:ms,freq:ms,..." (freq 0 is a rest), wave=sine|bell|click,
// volume=percent. speech: text="..." voice=male|female. Empty with the
// reason in error when the notes are malformed or the speech tools failed.
std::vector<uint8_t> DrawSkinSound(const SkinEntry& entry, std::string* error);

// melody: notes="key:ms,key:ms,..." (MIDI key 1-127, 0 a rest),
// program=0-127 (the General MIDI instrument), volume=percent: a one-track
// MIDI file. Empty with the reason in error when the notes are malformed.
std::vector<uint8_t> DrawSkinMusic(const SkinEntry& entry, std::string* error);
