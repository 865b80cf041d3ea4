#pragma once
// The daily sign-in calendar as the activity web server last described it,
// and the two JSON replies that change it. The worker thread only parses
// replies into values; the record itself belongs to the UI thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace table {

struct SignInReward {
  int32_t continueJoinNum = 0;  // day number 1-30
  bool isRewarded = false;      // the day has been claimed
  int32_t silverNum = 0;
};

// The calendar query's reply. Without a reward list (a "Reward" of another
// type) the list kept so far stays.
struct SignInQueryReply {
  int32_t status = 0;
  std::string message;
  int32_t totalJoinNum = 0;
  std::optional<std::vector<SignInReward>> rewards;
};

// The claim's reply; the silver only when the claim succeeded.
struct SignInClaimReply {
  int32_t status = 0;
  std::string message;
  std::optional<int32_t> silverNum;
};

struct SignInRecord {
  static constexpr int32_t STATUS_OPEN = 1;      // today's sign-in can be claimed
  static constexpr int32_t STATUS_CLAIMED = 4;   // set by a successful claim
  static constexpr int32_t STATUS_SUCCESS = 1;   // a claim's success
  static constexpr size_t CALENDAR_DAYS = 30;
  // A calendar has 30 days; a longer list from the server is cut here.
  static constexpr size_t MAX_REWARDS = 64;

  int32_t queryStatus = 0;
  int32_t claimStatus = 0;
  int32_t totalJoinNum = 0;
  int32_t claimSilver = 0;
  int32_t replyShown = 0;
  int32_t currentDay = 0;
  std::string queryMessage;
  std::string claimMessage;
  std::vector<SignInReward> rewards;

  // What a reply holds, or none when it cannot be read: not JSON, a root
  // that is neither an object nor null, or a number or flag field holding
  // another type. Missing fields read as 0, false or empty.
  static std::optional<SignInQueryReply> ParseQueryReply(std::string_view text);
  static std::optional<SignInClaimReply> ParseClaimReply(std::string_view text);

  void StoreQueryReply(const SignInQueryReply& reply);
  void StoreClaimReply(const SignInClaimReply& reply);

  // ContinueJoinNum - 1 of the first day not yet rewarded among the first
  // 30; none with fewer than 30 entries or when all of them are rewarded.
  std::optional<int32_t> NextDayIndex() const;
};

}  // namespace table
