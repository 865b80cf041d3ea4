#pragma once
// Enter and Escape in the boards a player opens, answered as a dialog of the
// desktop answers them: Enter presses the board's default button, Escape its
// cancel button or close box (a menu or a picker, which closes itself when
// the keyboard focus leaves it, loses the focus). Of the boards that show,
// the one drawn on top answers; Enter only while the keyboard focus lies in
// it or nowhere, since a text box the player types in elsewhere (the chat
// line) sends its line with Enter. Once a board answers, the key goes
// nowhere else. One registry an engine, made on first use and kept by the
// input module.

#include <cstdint>
#include <vector>

#include "engine/core/EngineEvent.h"
#include "engine/scene/InputModule.h"

class CEngineObject;
class CImageButton;
class GameCore;

class DialogKeys : public KeyAnswerer {
 public:
  // The board presses `enter` on Enter and `escape` on Escape (either may be
  // null): the button's click, while it shows and takes input. A board
  // answers again with what it was given last.
  static void AnswerWith(CEngineObject& board, const CImageButton* enter, const CImageButton* escape);
  // On Escape the board loses the keyboard focus: a menu or a picker that
  // closes itself then, as after a press elsewhere.
  static void AnswerEscapeByLosingFocus(CEngineObject& board);
  // The engine's registry, null before a board was given its keys.
  static DialogKeys* Of(const GameCore* core);

  bool AnswerKey(uint32_t code, uint32_t focus) override;
  // The board that answers the key now, 0 for none.
  uint32_t AnsweringBoard(uint32_t code, uint32_t focus) const;

 private:
  // A button to press, or else the focus to take away.
  struct Answer {
    uint32_t button = 0;
    bool dropFocus = false;
    bool Given() const { return button != 0 || dropFocus; }
  };
  struct Board {
    uint32_t id = 0;
    Answer enter;
    Answer escape;
  };

  explicit DialogKeys(GameCore& core) : core_(core) {}
  static DialogKeys* Made(CEngineObject& board);
  void Set(const Board& board);
  // The shown board drawn on top that answers the key.
  const Board* OnTop(uint32_t code) const;
  void Press(const Answer& answer) const;

  GameCore& core_;
  std::vector<Board> boards_;
};
