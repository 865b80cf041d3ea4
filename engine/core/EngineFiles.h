#pragma once
// The engine's file services. Paths are the program's GBK texts and may use
// '\' or '/' as separators; they reach the disk normalised and in UTF-8.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The program folder with its trailing '/'.
std::string GetProgramDir();
// The program folder followed by name.
std::string MakeProgramPath(std::string_view name);

// The whole file; the string's terminating NUL follows the data, so text
// parsers may read it as a C string. Nothing for an empty path; nothing and
// the daily log line "文件%s 打开失败!" for a file that cannot be opened.
std::optional<std::string> ReadWholeFile(std::string_view path);
// The whole of a file from outside, which may be anything: only a regular
// file of at most maxBytes is read. A device, a FIFO, a folder or a larger
// file (also one that grows past it while it is read) gives nothing and one daily
// log line, without a byte read and without waiting for a writer.
std::optional<std::string> ReadRegularFile(std::string_view path, size_t maxBytes);
// Creates or truncates the file and writes the data; false on failure.
bool WriteWholeFile(std::string_view path, const void* data, size_t size);
// Whether a file or a folder of that path exists.
bool FileExists(std::string_view path);
bool ProgramFileExists(std::string_view name);

// 1 when every folder of the path exists afterwards, else 0. The first part
// of the path (up to its first separator: the root, or a drive) is taken as
// given; each further folder that is missing is created when create is true
// (a failure shows "Build   Directory<folder>   Fail!" and answers 0) and
// answers 0 at once when it is false.
int MakeDirectoryChain(std::string_view path, bool create);

// File-name parts: the extension with its dot, lower-cased; the name without
// folder and extension; the name followed by its lower-cased extension.
std::string GetLowerExtension(std::string_view path);
std::string GetFileTitle(std::string_view path);
std::string GetLowerFileName(std::string_view path);
