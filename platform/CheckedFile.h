#pragma once
// Files and folders that another program, or the player's mishap, may have
// made anything: a named pipe that would block a read for ever, a file far
// larger than any the program writes, one it may not read, a folder it may
// not write in or that is full. They are looked at before use, and the
// fault says in a few words what is wrong.

#include <cstdint>
#include <string>

namespace platform {

struct CheckedRead {
    bool missing = false;  // no file there: the caller's default applies
    std::string fault;     // why the file was not read ("" when it was, or is missing)
    std::string text;      // the file's bytes when read
};

// Reads a regular file of at most `limit` bytes. Opening never waits (a pipe
// or device is refused, not read); a file that grows past the limit while
// being read is refused too.
CheckedRead ReadCheckedFile(const std::string& path, uintmax_t limit);

// Why no file can be written in the folder (made when missing): it cannot be
// made, may not be written in, or has no room for one more byte. Empty when
// a file could be written and was removed again.
std::string FolderWriteFault(const std::string& folder);

} // namespace platform
