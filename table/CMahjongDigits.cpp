/*
 * Refresh reports through NotBuiltYet and then runs CNumberDisplay::Refresh, so the base's refresh
 * still takes place.
 */
#include "table/CMahjongDigits.h"

#include "table/NotBuiltYet.h"

namespace table {

void CMahjongDigits::Refresh() {
  NotBuiltYet("CMahjongDigits::Refresh");
  CNumberDisplay::Refresh();
}

void CMahjongDigits::ReloadDigits(const char*) { NotBuiltYet("CMahjongDigits::ReloadDigits"); }

}  // namespace table
