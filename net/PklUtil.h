#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

// Parts selected by SplitPath, concatenated in this order.
constexpr int PATH_DRIVE = 1;
constexpr int PATH_DIRECTORY = 2;
constexpr int PATH_FILE_NAME = 4;
constexpr int PATH_EXTENSION = 8;

// Splits a path ('\' or '/' separators) into drive ("C:"), directory with its
// trailing separator, file name and extension, and returns the parts selected.
std::string SplitPath(const std::string& path, int parts);
// Sets the program folder (platform::SetProgramFolder; tests).
void SetModuleFolder(const std::string& folder);
bool PathExists(const std::string& path, bool wantDirectory);
// Appends two lowercase hexadecimal digits per byte.
void BytesToHex(const void* bytes, size_t count, std::string& text);
// Cuts text at each '|'. With more fields than `maximum`, `rest` gets the text
// after the last separator cut and `hasRest` is set.
size_t SplitFields(const std::string& text, std::vector<std::string>& fields, size_t maximum,
                   std::string* rest, bool* hasRest);
int Log2Floor(uint32_t n);
uint32_t Pow2(int n);
// Seconds since the epoch.
int64_t GetCurrentTimeValue();
// Fills the buffer from fresh random UUIDs, 16 bytes at a time.
bool RandomBytes(void* buffer, size_t count);
// An empty text becomes 30 random hexadecimal digits (true); any other text is
// left alone (false).
bool MakeRandomIdIfEmpty(std::string& text);

} // namespace net
