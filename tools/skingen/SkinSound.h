#pragma once
// The skin's short sounds (button ticks, chimes, fanfares) as 16-bit mono
// wave files, synthesised from a list of notes.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/skingen/SkinDescription.h"

// notes="freq:ms,freq:ms,..." (freq 0 is a rest), wave=sine|bell|click,
// volume=percent. Empty with the reason in error when the notes are malformed.
std::vector<uint8_t> DrawSkinSound(const SkinEntry& entry, std::string* error);
