#pragma once
// What the main window calls on the scene root "GameFrame" besides its
// prompts (PromptTarget): the end of start-up and the quit board of a
// running match. The scene root implements it.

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
};

}  // namespace shell
