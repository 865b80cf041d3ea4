#pragma once
// The body of a table operation whose behaviour comes with a later piece of
// the table: it writes one log line per operation name, the first time it
// runs, and does nothing else.

#include <set>
#include <string>

namespace table {

void NotBuiltYet(const char* name);
// The names logged so far (a test lists them).
const std::set<std::string>& NotBuiltYetNames();

}  // namespace table
