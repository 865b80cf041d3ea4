/*
 * Keeps one replaceable maker for the whole program and calls it for each request.
 */
#include "table/duo/DuoActivitiesLink.h"

#include <utility>

namespace table {

namespace {

DuoActivitiesMaker& Maker() {
  // Built on first use, so even static initialisers can install.
  static DuoActivitiesMaker maker;
  return maker;
}

}  // namespace

void InstallDuoActivitiesMaker(DuoActivitiesMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<IDuoActivities> MakeDuoActivities(IDuoActivityHost& host) {
  return Maker() ? Maker()(host) : nullptr;
}

}  // namespace table
