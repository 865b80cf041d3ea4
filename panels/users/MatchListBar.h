#pragma once
// The side panel's bar in tournament rooms: the match's title, a clock line
// (the sign-up count before the match, then the game number and the match
// time, one tick a second), my portrait, my rank over the players still in
// the match in image digits, and the ranked list of the match's players.
// Everything comes from the application's match state; the side panel
// forwards the match's events. Without its skin image the bar builds
// nothing and does nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/CEngineBlock.h"
#include "panels/users/MatchListBlock.h"
#include "panels/side/SubSystem.h"
#include "shell/app/AppStateRecords.h"

class CEngineImage;
class CEngineSprite;
class CNumberDisplay;

namespace panels {

class CMatchListText;
class SidePanelApp;

constexpr uint32_t CMD_MATCH_CLOCK_TICK = 80000001;
constexpr const char* MATCH_LIST_BAR_IMAGE = "SystemMatchListBar";

// The entries of the match list: no more than its head counts and no more
// than the application keeps.
std::vector<MatchEntry> ReadMatchEntries(const shell::UserListBlock& list);
// The title's font size for a match text of `bytes` bytes: 32 while it fits,
// else as much as the width leaves each byte, but at least 1.
int32_t MatchTitleFontSize(size_t bytes, int32_t titleWidth);
// The clock line after `elapsed` seconds of match: with my match record the
// number of the game I play, else the time alone.
std::string MatchClockLine(int64_t elapsed, const shell::MatchRecord* mine);
std::string SignUpLine(int32_t count);

class MatchListBar : public CEngineBlock, public SidePanelBar {
 public:
  explicit MatchListBar(SidePanelApp& app) : app_(app) {}

  void OnCreate() override;
  int32_t HandleEvent(EngineEvent* ev) override;
  void Layout() override;

  virtual void RebuildPlayerList();
  virtual void ShowRankCounter();
  virtual void ShowMatchTitle();
  virtual void ShowMyPortrait();
  // Match time from 0.
  virtual void StartMatchClock();
  virtual void StopMatchClock();
  // Joins a running match's clock where the application says it stands.
  virtual void UpdateMatchState();
  // One tick of the clock.
  virtual void ShowRoundLine();
  // Only before the match starts.
  virtual void ShowSignUpCount(int32_t count);

  CMatchListText* GetPlayerList() const { return list_; }
  CNumberDisplay* GetRankDigits() const { return rank_; }
  CNumberDisplay* GetRestDigits() const { return rest_; }
  CEngineImage* GetDivision() const { return division_; }
  CEngineSprite* GetPortrait() const { return portrait_; }
  CEngineSprite* GetTitle() const { return title_; }
  CEngineSprite* GetClock() const { return clock_; }
  uint64_t GetClockTask() const { return clockTask_; }
  int64_t GetElapsed() const { return elapsed_; }

 private:
  bool Built() const { return list_ != nullptr; }
  void CreateCounter();
  void CreatePortrait();
  void CreateTitleAndClock(int32_t width);
  void RunClock();
  void RollCounter(CNumberDisplay* digits, int32_t target);
  void SetCounterShown(bool rank, bool rest);

  SidePanelApp& app_;
  CMatchListText* list_ = nullptr;
  CNumberDisplay* rank_ = nullptr;
  CNumberDisplay* rest_ = nullptr;
  CEngineImage* division_ = nullptr;
  CEngineSprite* portrait_ = nullptr;
  CEngineSprite* title_ = nullptr;
  CEngineSprite* clock_ = nullptr;
  uint64_t clockTask_ = 0;
  // 64 bits: the magnitude of the lowest clock word does not fit 32.
  int64_t elapsed_ = 0;
};

}  // namespace panels
