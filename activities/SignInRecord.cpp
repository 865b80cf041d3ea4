/*
 * Parses the two sign-in replies into values and keeps the calendar they describe. Parsing is
 * static and touches no record, so it can run on another thread; the Store methods then copy a
 * parsed value into the record. A reply is taken whole or not at all: one unreadable number or
 * flag gives none, and nothing of it is stored.
 */
#include "activities/SignInRecord.h"

#include <json/json.h>

#include <algorithm>
#include <exception>
#include <memory>

namespace table {

namespace {

// Nesting deeper than a reply ever needs is refused instead of recursed into.
constexpr int JSON_DEPTH_LIMIT = 32;

std::optional<Json::Value> ParseObject(std::string_view text) {
  Json::CharReaderBuilder builder;
  builder["allowComments"] = false;
  // The reader throws when nesting passes this limit, instead of returning false, which is why the
  // parse sits in a try block.
  builder["stackLimit"] = JSON_DEPTH_LIMIT;
  const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), &root, nullptr)) return std::nullopt;
  } catch (const std::exception&) {
    return std::nullopt;  // the depth limit
  }
  // A null root reads like an empty object.
  if (!root.isObject() && !root.isNull()) return std::nullopt;
  return root;
}

// The integer of a field: missing reads as 0; a text, array, object or a
// number outside the 32-bit range makes the reply unreadable.
bool ReadInt(const Json::Value& root, const char* name, int32_t& out) {
  // Looking up a name in a null value gives null, and null converts to 0, so missing fields and
  // null entries need no case of their own. A fraction is truncated (2.9 reads as 2) and true
  // reads as 1.
  const Json::Value& field = root[name];
  if (!field.isConvertibleTo(Json::intValue)) return false;
  out = field.asInt();
  return true;
}

bool ReadBool(const Json::Value& root, const char* name, bool& out) {
  const Json::Value& field = root[name];
  // Numbers pass too: 0 is false, any other is true. As in ReadInt, `out` is untouched on failure.
  if (!field.isConvertibleTo(Json::booleanValue)) return false;
  out = field.asBool();
  return true;
}

// A message that is not a text reads as empty.
std::string ReadMessage(const Json::Value& root) {
  const Json::Value& field = root["Message"];
  return field.isString() ? field.asString() : std::string();
}

bool ReadRewards(const Json::Value& list, std::vector<SignInReward>& out) {
  // Only the first 64 entries are looked at, so a malformed one after them does no harm, while one
  // among them fails the whole reply. A null list has size 0.
  const Json::ArrayIndex count = std::min<Json::ArrayIndex>(list.size(), SignInRecord::MAX_REWARDS);
  for (Json::ArrayIndex i = 0; i < count; ++i) {
    const Json::Value& entry = list[i];
    if (!entry.isObject() && !entry.isNull()) return false;
    SignInReward reward;
    if (!ReadBool(entry, "IsRewarded", reward.isRewarded) ||
        !ReadInt(entry, "ContinueJoinNum", reward.continueJoinNum) ||
        !ReadInt(entry, "SilverNum", reward.silverNum)) {
      return false;
    }
    out.push_back(reward);
  }
  return true;
}

}  // namespace

std::optional<SignInQueryReply> SignInRecord::ParseQueryReply(std::string_view text) {
  const std::optional<Json::Value> root = ParseObject(text);
  if (!root) return std::nullopt;
  SignInQueryReply reply;
  if (!ReadInt(*root, "Status", reply.status) || !ReadInt(*root, "TotalJoinNum", reply.totalJoinNum)) {
    return std::nullopt;
  }
  reply.message = ReadMessage(*root);
  const Json::Value& list = (*root)["Reward"];
  if (list.isArray() || list.isNull()) {
    // An engaged but empty list differs from none: a missing or null "Reward" ends up clearing the
    // stored calendar, while a text there leaves the optional empty and the calendar kept.
    reply.rewards.emplace();
    if (!ReadRewards(list, *reply.rewards)) return std::nullopt;
  }
  return reply;
}

std::optional<SignInClaimReply> SignInRecord::ParseClaimReply(std::string_view text) {
  const std::optional<Json::Value> root = ParseObject(text);
  if (!root) return std::nullopt;
  SignInClaimReply reply;
  if (!ReadInt(*root, "Status", reply.status)) return std::nullopt;
  reply.message = ReadMessage(*root);
  // The silver is read only on success, so a refused claim stays readable whatever its "SilverNum"
  // holds.
  if (reply.status == STATUS_SUCCESS) {
    int32_t silver = 0;
    if (!ReadInt(*root, "SilverNum", silver)) return std::nullopt;
    reply.silverNum = silver;
  }
  return reply;
}

void SignInRecord::StoreQueryReply(const SignInQueryReply& reply) {
  queryStatus = reply.status;
  queryMessage = reply.message;
  totalJoinNum = reply.totalJoinNum;
  if (reply.rewards) rewards = *reply.rewards;
}

void SignInRecord::StoreClaimReply(const SignInClaimReply& reply) {
  claimStatus = reply.status;
  claimMessage = reply.message;
  // A refused claim leaves the silver of the last successful one in place.
  if (reply.silverNum) claimSilver = *reply.silverNum;
}

std::optional<int32_t> SignInRecord::NextDayIndex() const {
  if (rewards.size() < CALENDAR_DAYS) return std::nullopt;
  for (size_t i = 0; i < CALENDAR_DAYS; ++i) {
    if (rewards[i].isRewarded) continue;
    // A day number outside the calendar names no day to send.
    const int32_t day = rewards[i].continueJoinNum;
    // The search ends at the first unrewarded entry even if its number is bad; later entries are
    // not tried. Day 8 gives index 7.
    if (day < 1 || day > int32_t(CALENDAR_DAYS)) return std::nullopt;
    return day - 1;
  }
  return std::nullopt;
}

}  // namespace table
