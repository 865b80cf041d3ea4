#pragma once
// Type classes of resources: the suffix of a key string (".imge", ".sound",
// ...) derived from a file's extension. Two mappings: by string, to form key
// strings, and by hash, to classify package entries. They differ on purpose:
// ".txt", ".doc", ".ini", ".jqi" and ".sound" are only in the string list,
// so a package entry of such an extension keeps its extension hash as class.

#include <cstdint>
#include <string>
#include <string_view>

// Appends to title the type class of extension (lower case, with its dot)
// and answers 1; appends the extension itself and answers 0 when it has no
// class. The comparison is exact: callers lower-case the extension first.
int AppendTypeClass(std::string& title, std::string_view extension);

// The type-class hash of an extension hash; the hash itself when the table
// does not list it.
uint32_t TypeClassOfHash(uint32_t extensionHash);

// The key string of a file name: its title (or the given one) followed by
// the type class of its lower-cased extension ("bg.png" -> "bg.imge").
std::string KeyStringOfFileName(std::string_view fileName, std::string_view title = {});
