#pragma once
// The application's own answers to a few server replies: too little or too
// much silver for the room, and the subsidy activity. The texts go to the
// scene root's message boxes or the chat area; in the automatic subsidy path
// straight back to the table view.

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/EngineEvent.h"

namespace shell {

// What the prompts need of the scene root and its children.
class PromptTarget {
 public:
  virtual ~PromptTarget() = default;
  virtual void ShowMessageBox(const std::string& text, const EngineEvent* first, const EngineEvent* second,
                              int value, uint32_t style, const std::string& face) = 0;
  virtual void ShowRechargeMessageBox(const std::string& text, const EngineEvent* first,
                                      const EngineEvent* second, int value, uint32_t style,
                                      const std::string& face) = 0;
  virtual void ShowQuitBox(const std::string& text, int seconds, uint32_t style, const std::string& face) = 0;
  virtual void AddChatLine(const std::string& line) = 0;
  // The object id of the side panel's "InputBar", 0 when it has none.
  virtual uint32_t InputBarId() = 0;
  // The object id of the table view "MainGame".
  virtual uint32_t TableViewId() = 0;
  // 0 may claim, -1 the activity is closed, -2 silver left on the player.
  virtual int CheckSubsidyEligibility(std::span<const uint8_t> configuration) = 0;
  virtual void RequestSubsidy(int claimArgument, int second) = 0;
  virtual void SendToTableView(const EngineEvent& event) = 0;
};

// Set by the table when the player's silver runs low; while it is 1 the
// subsidy replies act without asking.
std::atomic<int>& SubsidyAutoFlag();

// Event ids of these prompts.
constexpr uint32_t EVENT_INPUT_BAR_MOVE_SILVER = 80000082;
// The subsidy question box's close button and its take button.
constexpr uint32_t EVENT_SUBSIDY_BOX_CLOSED = 80001204;
constexpr uint32_t CMD_SUBSIDY_CLAIM = 80001205;
constexpr uint32_t EVENT_SUBSIDY_GRANTED = 80001207;
constexpr uint32_t STYLE_RECHARGE_BOX = 80001213;

// The chat line of a system notice, at most 255 bytes.
std::string SystemNoticeChatLine(const std::string& text);

// reply record: word 2 the silver carried, word 3 the room's limit.
void PromptSilverTooLow(PromptTarget& target, bool safeBoxRoom, std::span<const int32_t> reply);
void PromptSilverTooHigh(PromptTarget& target, bool safeBoxRoom, std::span<const int32_t> reply);

// The shared bodies and the two-player game's.
void PromptSubsidyConfigPlain(PromptTarget& target, bool success, const std::string& error);
void PromptSubsidyResultPlain(PromptTarget& target, bool success, const std::string& error, int amount);
void PromptSubsidyConfig(PromptTarget& target, bool success, const std::string& error, int claimArgument,
                         std::span<const uint8_t> configuration);
void PromptSubsidyResult(PromptTarget& target, bool success, const std::string& error, int destination,
                         int amount);

}  // namespace shell
