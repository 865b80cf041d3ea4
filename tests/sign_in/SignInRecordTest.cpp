/*
 * Feeds reply texts to the two parsers of SignInRecord and stores the parsed replies in records.
 * Parsing and storing are separate steps: an unreadable text yields no reply at all, while a
 * readable one may still lack a part, which storing then leaves as it was in the record. Two
 * helpers build calendars of a chosen length and claimed count, so the limits around 30 days can
 * be tried.
 */
#include "activities/SignInRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace table {
namespace {

// `days` reward entries, the first `claimed` of them rewarded, day d with 100 * d silver.
std::string Entries(int days, int claimed) {
  std::string text;
  for (int day = 1; day <= days; ++day) {
    // Entries(2, 1) gives day 1 rewarded with 100 silver, a comma, then day 2 not rewarded with
    // 200. The std::string in the middle is what makes + join text here, since two plain literals
    // cannot be added.
    text += (day > 1 ? "," : "") + std::string("{\"IsRewarded\":") + (day <= claimed ? "true" : "false") +
            ",\"ContinueJoinNum\":" + std::to_string(day) + ",\"SilverNum\":" + std::to_string(100 * day) + "}";
  }
  return text;
}

// The status is pasted in as raw JSON, so a caller passes "0" for the number 0.
std::string Calendar(int days, int claimed, const char* status = "1") {
  return std::string("{\"Status\":") + status + ",\"Message\":\"ok\",\"TotalJoinNum\":7,\"Reward\":[" +
         Entries(days, claimed) + "]}";
}

TEST(SignInRecord, QueryRepliesAsTheyAreRead) {
  struct Case {
    std::string text;
    bool readable;
    int32_t status;
    int32_t total;
    const char* message;
    int rewards;  // -1: the reply carries no list
  };
  // Numbers are read leniently but not from text: 1.0 and true both read as 1, while "1" spoils
  // the whole reply. So does 3000000000, which is above the int32 maximum of 2147483647. A message
  // that is not a string reads as empty without spoiling anything.
  const Case cases[] = {
      {Calendar(30, 3), true, 1, 7, "ok", 30},
      {Calendar(29, 0, "0"), true, 0, 7, "ok", 29},
      // A null root reads like an empty object; a missing list is an empty one.
      {"null", true, 0, 0, "", 0},
      {"{}", true, 0, 0, "", 0},
      {R"({"Status":2,"Message":5,"Reward":"none"})", true, 2, 0, "", -1},
      {R"({"Status":1.0,"TotalJoinNum":true})", true, 1, 1, "", 0},
      // Unreadable: not JSON, another root, a field of the wrong type.
      {"", false, 0, 0, "", 0},
      {"<html><body></body></html>", false, 0, 0, "", 0},
      {"[1,2,3]", false, 0, 0, "", 0},
      {"17", false, 0, 0, "", 0},
      {R"({"Status":"1"})", false, 0, 0, "", 0},
      {R"({"Status":1,"TotalJoinNum":[3]})", false, 0, 0, "", 0},
      {R"({"Status":{}})", false, 0, 0, "", 0},
      {R"({"Status":3000000000})", false, 0, 0, "", 0},
      {R"({"Reward":[{"IsRewarded":"yes"}]})", false, 0, 0, "", 0},
      {R"({"Reward":[{"ContinueJoinNum":"3"}]})", false, 0, 0, "", 0},
      {R"({"Reward":[{"SilverNum":{}}]})", false, 0, 0, "", 0},
      {R"({"Reward":[7]})", false, 0, 0, "", 0},
      {std::string(5000, '[') + std::string(5000, ']'), false, 0, 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    const auto reply = SignInRecord::ParseQueryReply(c.text);
    // Has to be an ASSERT: the checks below dereference the reply.
    ASSERT_EQ(reply.has_value(), c.readable);
    if (!reply) continue;
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->totalJoinNum, c.total);
    EXPECT_EQ(reply->message, c.message);
    // A missing list and one of another type differ here: the first is present with size 0, the
    // second is absent.
    ASSERT_EQ(reply->rewards.has_value(), c.rewards >= 0);
    if (reply->rewards) {
      EXPECT_EQ(reply->rewards->size(), size_t(c.rewards));
    }
  }
}

TEST(SignInRecord, RewardEntriesKeepTheirOrderAndAreCut) {
  const auto reply = SignInRecord::ParseQueryReply(Calendar(30, 3));
  ASSERT_TRUE(reply && reply->rewards);
  const auto& rewards = *reply->rewards;
  // Day d sits at index d - 1, so with three days claimed index 2 is the last rewarded one and
  // index 3 is day 4.
  EXPECT_TRUE(rewards[2].isRewarded);
  EXPECT_FALSE(rewards[3].isRewarded);
  EXPECT_EQ(rewards[3].continueJoinNum, 4);
  EXPECT_EQ(rewards[29].silverNum, 3000);
  const auto longList = SignInRecord::ParseQueryReply(Calendar(500, 0));
  ASSERT_TRUE(longList && longList->rewards);
  // The surplus entries are dropped and the reply stays readable.
  EXPECT_EQ(longList->rewards->size(), SignInRecord::MAX_REWARDS);
}

// The index is zero-based: with days 1 to 3 claimed the next is day 4, index 3. Fewer than 30
// entries, or 30 claimed ones, give no index.
TEST(SignInRecord, NextDayIndexNeedsAFullCalendar) {
  const struct {
    std::string text;
    std::optional<int32_t> next;
  } cases[] = {
      {Calendar(30, 3), 3},
      {Calendar(30, 0), 0},
      {Calendar(31, 30), std::nullopt},  // the 31st entry lies outside the calendar
      {Calendar(29, 3), std::nullopt},
      {Calendar(30, 30), std::nullopt},
      // A day number outside the calendar names no day.
      {R"({"Reward":[{"ContinueJoinNum":-2147483648},)" + Entries(29, 0) + "]}", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    // A fresh record for each case, so no list stored by an earlier one can answer for it.
    SignInRecord record;
    const auto reply = SignInRecord::ParseQueryReply(c.text);
    ASSERT_TRUE(reply);
    record.StoreQueryReply(*reply);
    EXPECT_EQ(record.NextDayIndex(), c.next);
  }
}

TEST(SignInRecord, AListOfAnotherTypeKeepsTheOldOne) {
  SignInRecord record;
  record.StoreQueryReply(*SignInRecord::ParseQueryReply(Calendar(30, 3)));
  // An object in place of the array leaves the reply without a list, so storing it updates the
  // status and keeps the 30 entries.
  record.StoreQueryReply(*SignInRecord::ParseQueryReply(R"({"Status":4,"Reward":{"a":1}})"));
  EXPECT_EQ(record.queryStatus, 4);
  EXPECT_EQ(record.rewards.size(), 30u);
  // Without a "Reward" field the parsed list is empty but present, so it does replace the old one.
  record.StoreQueryReply(*SignInRecord::ParseQueryReply(R"({"Status":1})"));
  EXPECT_TRUE(record.rewards.empty());
}

TEST(SignInRecord, ClaimReplies) {
  // A success without "SilverNum" counts as 0 silver, whereas any other status leaves the silver
  // unset. That is why "x" is harmless with status 0 but "500" as text makes a success unreadable.
  const struct {
    const char* text;
    bool readable;
    int32_t status;
    std::optional<int32_t> silver;
  } cases[] = {
      {R"({"Status":1,"Message":"ok","SilverNum":500})", true, 1, 500},
      {R"({"Status":1})", true, 1, 0},
      // The silver is read only from a success.
      {R"({"Status":0,"SilverNum":"x"})", true, 0, std::nullopt},
      {"null", true, 0, std::nullopt},
      {R"({"Status":1,"SilverNum":"500"})", false, 0, std::nullopt},
      {R"({"Status":"1","SilverNum":500})", false, 0, std::nullopt},
      {"", false, 0, std::nullopt},
      {"[]", false, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto reply = SignInRecord::ParseClaimReply(c.text);
    ASSERT_EQ(reply.has_value(), c.readable);
    if (!reply) continue;
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->silverNum, c.silver);
  }
  SignInRecord record;
  // A value no reply here carries, to show that the refused claim below changes status and message
  // but not the silver.
  record.claimSilver = 9;
  record.StoreClaimReply(*SignInRecord::ParseClaimReply(R"({"Status":0,"Message":"no"})"));
  EXPECT_EQ(record.claimStatus, 0);
  EXPECT_EQ(record.claimMessage, "no");
  EXPECT_EQ(record.claimSilver, 9);
  record.StoreClaimReply(*SignInRecord::ParseClaimReply(R"({"Status":1,"SilverNum":500})"));
  EXPECT_EQ(record.claimStatus, 1);
  EXPECT_EQ(record.claimSilver, 500);
}

}  // namespace
}  // namespace table
