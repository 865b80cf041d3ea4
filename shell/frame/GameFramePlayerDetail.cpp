// The player detail board of the scene root: one skinned board, made on
// first use, drawn from a player record (the hall's answer, or the
// application's own record offline) or from a match summary, and asked for
// by user id.

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>

#include "engine/controls/CImageButton.h"
#include "engine/controls/DialogKeys.h"
#include "engine/scene/CEngineSprite.h"
#include "shell/frame/DuoGameFrame.h"
#include "shell/frame/FrameWindow.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameFrameScreenNames.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "shell/frame/GameScreenTexts.h"

namespace shell {

namespace {

// A PlayerRecord is drawn by ShowPlayerDetail and a match summary by ShowMatchPlayerBoard, and
// both paths share the one sprite in detailBoard_. Whichever runs first makes the board and its
// own set of buttons through MakeDetailBoard; later calls only clear the canvas and draw it again.
// ShowUserDetail draws at once when offline and otherwise sends a request, while
// ShowHallPlayerDetail draws a record it is handed. Drawing does not place the board:
// PlaceDetailBoardAtCursor does that as a separate step after it.
constexpr int32_t FIGURE_WIDTH = 135;
constexpr int32_t FIGURE_HEIGHT = 270;
constexpr const char* BOARD_FONT = "宋体";
// Leaves out the show and hide links, so the board's own showing and hiding does not decide the
// button's. ShowPlayerDetail sets the visibility of the clear-score button itself.
constexpr uint32_t CHILD_LINK_FOLLOW_NOT_SHOWN = CHILD_LINK_FOLLOW_ALL & ~(CHILD_LINK_SHOW | CHILD_LINK_HIDE);

// A board button: registered, centred at (x, y), z above the board, linked.
CImageButton* AddBoardButton(CEngineActor& frame, CEngineSprite* board, const char* image, uint32_t eventId,
                             uint32_t linkFlags) {
  // The button has no position when it is returned. Callers set it with CentreAt, because the
  // place depends on the width and height the button gets from its image.
  auto* button = new CImageButton;
  frame.AddObject(button);
  ImagePlacement picture;
  // The click is addressed to the frame, not the board, so the frame handles eventId.
  const EngineEvent click{frame.GetId(), eventId, 0, 0};
  button->Create(frame.GetImage(&picture, image, 0), &click, 0, BUTTON_IMAGE_PIXEL_HITS);
  button->SetSound(BUTTON_SOUND_ENTER, SKIN_SOUND_TOUCH_BUTTON);
  button->SetSound(BUTTON_SOUND_PRESS, SKIN_SOUND_HIT_BUTTON);
  // Reads the board's z now, so the board must have its final z before buttons are added;
  // MakeDetailBoard sees to that.
  button->SetZ(board->GetZ() + 0.1);
  board->AddChild(button, linkFlags);
  return button;
}

// Takes scene coordinates of the centre, not offsets within the board, which is why callers start
// from the board's edges.
void CentreAt(CEngineObject* object, double x, double y) {
  object->SetPosition(x, y);
  object->Invalidate();
}

// The character's full figure at (x, y) of the board.
void DrawFigure(CGameFrame& frame, CEngineSprite* board, int32_t character, int32_t x, int32_t y) {
  const std::string name = frame.LoadCharacterImage(character, 3);
  ImagePlacement figure;
  frame.GetImage(&figure, name.c_str(), 0);
  // Without a figure image the board keeps its text and background and simply has no figure.
  if (figure.image == nullptr) return;
  // The picture's own size is replaced, so figures of different sizes fill the same 135 by 270
  // space.
  figure.width = FIGURE_WIDTH;
  figure.height = FIGURE_HEIGHT;
  board->DrawImage(&figure, x, y, FIGURE_WIDTH, FIGURE_HEIGHT, 0.0, 1.0);
}

// Has to run before text and figure are drawn: the board is reused, and Clear wipes what was drawn
// for the previous player. The picture is drawn to the full canvas size.
void DrawBoardPicture(CEngineActor& frame, CEngineSprite* board) {
  ImagePlacement picture;
  frame.GetImage(&picture, SCREEN_DETAIL_BOARD, 0);
  board->Clear();
  board->DrawImage(&picture, 0, 0, board->GetCanvasWidth(), board->GetCanvasHeight(), 0.0, 1.0);
}

}  // namespace

// Makes the bare board in the size of its skin picture. On failure detailBoard_ stays null, so the
// next request tries again. The z of the first caller remains, since neither caller sets it on a
// board that exists.
CEngineSprite* CGameFrame::MakeDetailBoard(double z) {
  ImagePlacement picture;
  GetImage(&picture, SCREEN_DETAIL_BOARD, 0);
  detailBoard_ = CreateSprite(picture.width, picture.height, SPRITE_DEFAULT_COLOUR_KEY);
  if (detailBoard_ == nullptr) return nullptr;
  // Above the side panel, as every board the frame makes, where the panel lies beside it.
  detailBoard_->RaiseToDialogLayer();
  detailBoard_->SetZ(z);
  detailBoard_->SetDraggable(true);
  // A right click on the board raises the same event as its close button.
  detailBoard_->BindEventTo(EVENT_RCLICK, GetId(), EVENT_DETAIL_CLOSE, 0, 0);
  return detailBoard_;
}

// Makes the board if needed, then redraws all of its content from the record. It neither shows nor
// moves the board; its callers follow it with PlaceDetailBoardAtCursor.
void CDuoGameFrame::ShowPlayerDetail(const PlayerRecord& record) {
  shownUserId_ = record.userId;
  shownCharacter_ = record.character;
  const int chair = App().GetUserChair(record.userId);
  if (detailBoard_ == nullptr) {
    CEngineSprite* board = MakeDetailBoard(52000.0);
    if (board == nullptr) return;
    detailBoardButton_ = AddBoardButton(*this, board, SCREEN_BUTTON_CLOSE, EVENT_DETAIL_CLOSE, CHILD_LINK_FOLLOW_ALL);
    DialogKeys::AnswerWith(*board, nullptr, detailBoardButton_);
    // Puts the close button 6 pixels inside the top right corner. A button 20 wide gets its centre
    // 10 + 6 = 16 pixels left of the board's right edge.
    CentreAt(detailBoardButton_, board->GetRight() - detailBoardButton_->GetWidth() / 2 - 6,
             board->GetTop() + detailBoardButton_->GetHeight() / 2 + 6);
    clearScoreButton_ =
        AddBoardButton(*this, board, SCREEN_BUTTON_CLEAR_SCORE, EVENT_CLEAR_SCORE, CHILD_LINK_FOLLOW_NOT_SHOWN);
    CImageButton* recharge =
        AddBoardButton(*this, board, SCREEN_BUTTON_RECHARGE, EVENT_DETAIL_RECHARGE, CHILD_LINK_FOLLOW_ALL);
    const bool silver = App().IsSilverRoom();
    // The two buttons trade rows by room: in a silver room recharge is at 90 and clear-score at
    // 131 below the top, elsewhere the other way round.
    CentreAt(recharge, board->GetRight() - recharge->GetWidth() / 2 - 14, board->GetTop() + (silver ? 90 : 131));
    CentreAt(clearScoreButton_, board->GetRight() - clearScoreButton_->GetWidth() / 2 - 14,
             board->GetTop() + (silver ? 131 : 90));
    CImageButton* clothes =
        AddBoardButton(*this, board, SCREEN_BUTTON_BUY_CHARACTER, EVENT_BUY_CHARACTER, CHILD_LINK_FOLLOW_ALL);
    CentreAt(clothes, board->GetX(), board->GetBottom() - 22 - clothes->GetHeight() / 2);
  }
  // Null when ShowMatchPlayerBoard made the board, as it adds no such button.
  if (clearScoreButton_ != nullptr) {
    // Offered only to a seated player looking at their own record with a score below zero. The
    // chair >= 0 test keeps two negative chair numbers from counting as a match.
    const bool own = !App().IsLookerOn() && chair >= 0 && chair == App().GetMyChair() && record.score < 0;
    if (own) {
      clearScoreButton_->Show();
    } else {
      clearScoreButton_->Hide();
    }
    clearScoreButton_->Invalidate();
  }
  CEngineSprite* board = detailBoard_;
  DrawBoardPicture(*this, board);
  board->SetFont(15, 700, BOARD_FONT);
  board->SetTextColour(0xEBFAFF, 1.0);
  board->DrawTextCentred(195, 50, FieldText(record.name).c_str());
  board->SetFont(12, 400, BOARD_FONT);
  // Lines are 20 pixels apart, so the third is at 85 + 40 = 125.
  int32_t y = 85;
  for (const std::string& line : PlayerDetailLines(record, App().IsSilverRoom())) {
    board->DrawText(135, y, line.c_str());
    y += 20;
  }
  DrawFigure(*this, board, record.character, 10, 35);
  board->Invalidate();
}

// Reads the player from the words and text of a raw summary instead of a PlayerRecord. Showing and
// placing the board is left to the caller.
void CGameFrame::ShowMatchPlayerBoard(net::Bytes summary) {
  shownUserId_ = RecordWord(summary, SUMMARY_WORD_USER_ID);
  shownCharacter_ = RecordWord(summary, SUMMARY_WORD_CHARACTER);
  if (detailBoard_ == nullptr) {
    CEngineSprite* board = MakeDetailBoard(70000.0);
    if (board == nullptr) return;
    // Enter and leave are bound only on this path; a board made by ShowPlayerDetail does not send
    // them.
    board->BindEventTo(EVENT_MOUSE_ENTER, GetId(), EVENT_DETAIL_ENTER, 0, 0);
    board->BindEventTo(EVENT_MOUSE_LEAVE, GetId(), EVENT_DETAIL_LEAVE, 0, 0);
    detailBoardButton_ = AddBoardButton(*this, board, SCREEN_BUTTON_CLOSE, EVENT_DETAIL_CLOSE, CHILD_LINK_FOLLOW_ALL);
    DialogKeys::AnswerWith(*board, nullptr, detailBoardButton_);
    CentreAt(detailBoardButton_, board->GetRight() - detailBoardButton_->GetWidth() / 2 - 10, board->GetTop() + 19);
    CImageButton* clothes =
        AddBoardButton(*this, board, SCREEN_BUTTON_BUY_CHARACTER, EVENT_BUY_CHARACTER, CHILD_LINK_FOLLOW_ALL);
    CentreAt(clothes, board->GetLeft() + 75, board->GetTop() + 290);
  }
  CEngineSprite* board = detailBoard_;
  DrawBoardPicture(*this, board);
  // The figure ends at x 10 + 135 = 145, which leaves 10 pixels before the labels at 155.
  DrawFigure(*this, board, shownCharacter_, 10, 10);
  board->SetFont(14, 700, BOARD_FONT);
  board->SetTextColour(0x38D8E6, 1.0);
  board->DrawTextCentred(190, 45, RecordText(summary, SUMMARY_NAME_OFFSET, SUMMARY_NAME_BYTES).c_str());
  board->SetFont(12, 400, BOARD_FONT);
  board->SetTextColour(0xCDECD1, 1.0);
  ImagePlacement badge;
  GetImage(&badge, SCREEN_RANK_BADGE, RecordWord(summary, SUMMARY_WORD_RANK_LEVEL));
  board->DrawImage(&badge, 205, 65, badge.width, badge.height, 0.0, 1.0);
  const auto word = [&summary](size_t i) { return RecordWord(summary, i); };
  // Wins, losses and draws are three neighbouring words, in that order.
  const int32_t wins = word(SUMMARY_WORD_WINS), losses = word(SUMMARY_WORD_WINS + 1), draws = word(SUMMARY_WORD_WINS + 2);
  // The first entry has no text because the badge drawn at (205, 65) stands in its value column.
  // The win rate's total is summed in 64 bits, so three large counts cannot overflow.
  const std::pair<const char*, std::string> lines[] = {
      {"段位", std::string()},
      {"段位分", std::to_string(word(SUMMARY_WORD_RANK_POINTS)) + "/" + std::to_string(word(SUMMARY_WORD_POINTS_NEEDED))},
      {"赢", std::to_string(wins)},
      {"输", std::to_string(losses)},
      {"和", std::to_string(draws)},
      {"胜率", WinRateText(wins, int64_t{wins} + losses + draws)},
      {"本场", MatchResultsLine(word(SUMMARY_WORD_MATCH_WINS), word(SUMMARY_WORD_MATCH_WINS + 1),
                                word(SUMMARY_WORD_MATCH_WINS + 2))}};
  // One row for each entry of lines. The loop indexes both arrays by the length of lines, so a new
  // line needs a row here too.
  const int32_t rows[] = {70, 100, 130, 150, 170, 190, 220};
  for (size_t i = 0; i < std::size(lines); ++i) {
    board->DrawText(155, rows[i], lines[i].first);
    if (!lines[i].second.empty()) board->DrawText(205, rows[i], lines[i].second.c_str());
  }
  board->Invalidate();
}

// Offline an unknown user changes nothing, and hideFirst has no effect there. Online this only
// asks; no drawing happens in this call.
void CGameFrame::ShowUserDetail(int32_t userId, bool hideFirst) {
  if (App().IsOffline()) {
    const PlayerRecord* record = App().FindUser(userId);
    if (record == nullptr) return;
    ShowPlayerDetail(*record);
    PlaceDetailBoardAtCursor(userId);
    return;
  }
  // Takes the previous player off the screen while the request is under way.
  if (hideFirst && detailBoard_ != nullptr) {
    detailBoard_->Hide();
    detailBoard_->Invalidate();
  }
  App().RequestPlayerDetail(userId);
}

void CGameFrame::ShowHallPlayerDetail(const PlayerRecord& record) {
  // A board that shows this player already stays where the user put it.
  const bool shownAlready = detailBoard_ != nullptr && detailBoard_->IsShown() && shownUserId_ == record.userId;
  ShowPlayerDetail(record);
  if (!shownAlready) PlaceDetailBoardAtCursor(record.userId);
}

void CGameFrame::PlaceDetailBoardAtCursor(int32_t userId) {
  int32_t x = 0, y = 0;
  Window().GetCursorPos(x, y);
  const EngineRect window = Window().GetWindowRect();
  // Turns the screen position into one relative to the window: a cursor at x 900 with the window's
  // left at 200 gives 700.
  PlaceUserDetailBoard(userId, x - window.left, y - window.top);
}

}  // namespace shell
