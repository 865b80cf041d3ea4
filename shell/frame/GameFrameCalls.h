#pragma once
// What the main window calls on the scene root "GameFrame" besides its
// prompts (PromptTarget): the end of start-up, the quit board of a running
// match and what the hall reports. The scene root implements it.

#include <cstdint>

#include "shell/app/AppStateRecords.h"

namespace shell {

class GameFrameCalls {
 public:
  virtual ~GameFrameCalls() = default;
  // The hall's init record is applied: the children get ready and the
  // application enters the table or the match.
  virtual void OnInitDone() = 0;
  // The side panel's advert bar loads its page (after OnInitDone).
  virtual void LoadAdvertPage() = 0;
  // Shown instead of leaving while a match runs.
  virtual void ShowQuitBoard() = 0;
  // A looker-on the hall reported: the application's record of it.
  virtual void OnLookerOnArrived(uint8_t* userRecord) = 0;
  // The hall's detail record of a player: the detail board shows it and,
  // unless it showed this player already, moves to the cursor.
  virtual void ShowHallPlayerDetail(const PlayerRecord& record) = 0;
};

}  // namespace shell
