/*
 * Builds the recharge page's address and its signature from one query, so the hall, user and time
 * that are signed are the ones sent.
 */
#include "shell/web/RechargeAddress.h"

#include "net/Md5.h"

namespace shell {

std::string RechargeSignature(const RechargeQuery& query, const std::string& key) {
  // Order and spelling are part of the signature. The user is "user_id" here but "uid" in the
  // address.
  const std::string source = "hall_id" + std::to_string(query.hallId) + "game_id" +
                             std::to_string(RECHARGE_GAME_ID) + "game_code" + RECHARGE_GAME_CODE + "user_id" +
                             std::to_string(query.userId) + "unix_time" + std::to_string(query.unixTime) + key;
  return net::Md5HexOfText(source.c_str());
}

std::optional<std::string> BuildRechargeAddress(const RechargeQuery& query, const std::string& key) {
  // The base must not hold a '?' yet, as the query is started here.
  const std::string address = query.base + "?hall_id=" + std::to_string(query.hallId) +
                              "&game_id=" + std::to_string(RECHARGE_GAME_ID) + "&game_code=" + RECHARGE_GAME_CODE +
                              "&uid=" + std::to_string(query.userId) + "&sign=" + RechargeSignature(query, key) +
                              "&unix_time=" + std::to_string(query.unixTime) + "&v_sign=" + query.hallSign +
                              "&init_money=" + std::to_string(query.amount);
  // 1023 characters pass; 1024 would leave no room for the end byte.
  if (address.size() > RECHARGE_ADDRESS_MAX_CHARS) return std::nullopt;
  return address;
}

}  // namespace shell
