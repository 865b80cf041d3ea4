/*
 * Keeps one process-wide set of operation names and logs a name only when its insertion finds it
 * new.
 */
#include "table/NotBuiltYet.h"

#include "engine/core/EngineLog.h"

namespace table {

namespace {

std::set<std::string>& Names() {
  // Built on the first call, so the set exists however early that call comes.
  static std::set<std::string> names;
  return names;
}

}  // namespace

void NotBuiltYet(const char* name) {
  if (Names().insert(name).second) WriteRunLog("table: %s is not built yet", name);
}

const std::set<std::string>& NotBuiltYetNames() { return Names(); }

}  // namespace table
