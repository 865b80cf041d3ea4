#pragma once
// The recharge page's signed address: the hall, the game, the user and the
// time, signed with the recharge key (the MD5 of
// "hall_id<h>game_id<g>game_code<c>user_id<u>unix_time<t><key>"), then the
// hall's own sign and the suggested amount. The key itself never goes out.

#include <cstdint>
#include <optional>
#include <string>

namespace shell {

constexpr int RECHARGE_GAME_ID = 475;
constexpr const char* RECHARGE_GAME_CODE = "qomi";
// The browser takes the address from a buffer of 1024 bytes with its end.
constexpr size_t RECHARGE_ADDRESS_MAX_CHARS = 1023;

struct RechargeQuery {
  std::string base;
  int32_t hallId = 0;
  int32_t userId = 0;
  int64_t unixTime = 0;
  std::string hallSign;  // v_sign
  int32_t amount = 0;    // init_money
};

std::string RechargeSignature(const RechargeQuery& query, const std::string& key);
// Nothing when the address would be longer than RECHARGE_ADDRESS_MAX_CHARS:
// a cut address would carry a cut signature or amount.
std::optional<std::string> BuildRechargeAddress(const RechargeQuery& query, const std::string& key);

}  // namespace shell
