#pragma once
// Small text utilities for GBK texts: a byte of 0x80 or more starts a
// two-byte character.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Bytes of the character at `at`: a lead byte (0x81-0xFE) with a byte after
// it starts a pair.
size_t CharacterBytes(std::string_view text, size_t at);
// The first maxBytes bytes of the text or fewer, ending on a whole character.
std::string_view WholeCharactersWithin(std::string_view text, size_t maxBytes);

// atoi of the text.
int TextToInt(const std::string& text);

// 'A'-'Z' become 'a'-'z'; the second byte of a double-byte character is left
// alone even when it looks like a letter.
void LowerAsciiInPlace(std::string& text);

// The text between the first and the last double quote when it holds at
// least two; otherwise the whole text.
std::string ExtractQuoted(std::string_view text);

// Fits text into a buffer of `size` bytes (terminator included) as the
// engine's labels do: a text shorter than size is copied whole; a longer one
// of more than 4 bytes becomes size - 1 bytes ending in ".." (or in a whole
// double-byte character and "."), never splitting a character. A text of 4
// bytes or fewer that does not fit leaves out unchanged.
void TruncateWithDots(std::string_view text, std::string& out, size_t size);

// "mm:ss" up to and including one hour (60:00), "hh:mm:ss" above.
std::string FormatDuration(uint32_t milliseconds);
