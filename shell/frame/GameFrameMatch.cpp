// The tournament screens of the scene root: the enter replies, the match
// status boards with the sign-up and withdraw buttons, the countdown, the
// match-begin sequence, rounds and tables left, the end animation and the
// result dialog, and the operations that open, place and pin the player
// detail board.

#include <algorithm>
#include <cstring>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/controls/CRichTextBox.h"
#include "engine/core/EngineLog.h"
#include "engine/scene/CEngineImage.h"
#include "engine/scene/CEngineSprite.h"
#include "net/GameRequestClient.h"
#include "shell/app/GameApp.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameFrameScreenNames.h"
#include "shell/frame/GameFrameSkinNames.h"
#include "shell/frame/GameScreenTexts.h"
#include "shell/frame/GameView.h"
#include "shell/frame/MahjongGameFrame.h"
#include "shell/web/PageOpener.h"

namespace shell {

namespace {

// These are word indexes for App().MatchStateWord. The seconds word is also written:
// UpdateCountdown keeps the remaining time there and has no counter of its own.
constexpr size_t STATE_WORD_SECONDS = 8;
constexpr size_t STATE_WORD_POINTS_WANTED = 9;
constexpr size_t STATE_WORD_SIGNED_UP = 11;
constexpr uint32_t ONE_SECOND_MS = 1000;
constexpr int32_t WITHDRAW_LAST_SECONDS = 60;
constexpr uint32_t ELIMINATION_SHOWN_MS = 2000;
constexpr uint32_t ROUND_CHECK_MS = 15000;
constexpr int32_t FEE_GAP_NO_SIGN_UP = 10;
constexpr int32_t FEE_GAP_SELF_CANCEL = 5;
constexpr double MATCH_BEGIN_FADE_STEP = -0.02;
constexpr uint32_t MATCH_BEGIN_FADE_MS = 30;
// The tables-left record: flag, tables, places, then the text.
constexpr size_t TABLES_LEFT_WORD_FLAG = 4;
constexpr size_t TABLES_LEFT_WORD_TABLES = 5;
constexpr size_t TABLES_LEFT_WORD_PLACES = 6;
// The text follows words 0 to 6: seven words of four bytes make 28.
constexpr size_t TABLES_LEFT_TEXT_OFFSET = 28;
// Longest skin name a tables-left record may name.
constexpr size_t ANIMATION_NAME_BYTES = 64;
// The result dialog.
constexpr int32_t PORTRAIT_SIDE = 48;
constexpr int32_t PORTRAIT_AT = 15;
constexpr double RANK_TEXT_X = 170.0;
constexpr double RANK_TEXT_Y = 30.0;
constexpr int32_t REWARD_BOX_WIDTH = 220;
constexpr int32_t REWARD_BOX_HEIGHT = 100;
constexpr uint32_t REWARD_BOX_FLAGS = 1033;
constexpr int32_t REWARD_BOX_WORD = 512;
constexpr int32_t REWARD_BOX_AT = 140;
constexpr double RESULT_DIALOG_Z = 60000.0;
constexpr double RESULT_SHADE_Z = 50000.0;
constexpr double RESULT_SHADE_ALPHA = 0.7;
constexpr int32_t RESULT_CLOSE_INSET = 20;
constexpr int32_t RESULT_BUTTON_GAP = 10;
// The detail board.
constexpr double DETAIL_BOARD_Z = 70000.0;
constexpr double DETAIL_FADE_OUT_STEP = -0.2;

// Accepts null, so callers can pass parts that were never created. HideObject below does the same.
void ShowObject(CEngineObject* object) {
  if (object == nullptr) return;
  object->Show();
  object->Invalidate();
}

void HideObject(CEngineObject* object) {
  if (object == nullptr) return;
  object->Hide();
  object->Invalidate();
}

}  // namespace

// --- enter replies

void CGameFrame::OnEnterReplyStart() {
  // The table view reads the start data before the children hear of it, so their handlers find it
  // already updated.
  if (mainGame_ != nullptr) mainGame_->ReadStartData();
  SendToChildren(EVENT_ENTER_REPLY_START);
}

void CGameFrame::OnEnterReplyPlayers() { SendToChildren(EVENT_ENTER_REPLY_PLAYERS); }

void CGameFrame::OnEnterReplyTable() { SendToChildren(EVENT_ENTER_REPLY_TABLE); }

void CGameFrame::OnMatchEntered() {
  // The button goes up before the countdown's first step, which takes it
  // down again in the last minute.
  if (App().IsMatchBeforeStart() && withdrawButton_ != nullptr) {
    const EngineRect r = GetMainGameRect();
    withdrawButton_->Enable(true);
    // SetPosition takes the centre, so half the button's size puts it exactly into the table's
    // lower left corner.
    withdrawButton_->SetPosition(r.left + withdrawButton_->GetWidth() * 0.5,
                                 r.bottom - withdrawButton_->GetHeight() * 0.5);
    ShowObject(withdrawButton_);
  }
  StartCountdown();
  const auto signedUp = static_cast<uintptr_t>(App().MatchStateWord(STATE_WORD_SIGNED_UP));
  SendToMainGame(EVENT_MATCH_ENTERED);
  SendToMainGame(EVENT_SIGNED_UP_COUNT, signedUp);
  SendToSubSystem(EVENT_MATCH_ENTERED);
  SendToSubSystem(EVENT_SIGNED_UP_COUNT, signedUp);
  SendToSubSystem(EVENT_CLEAR_CHAT);
  // Comes after the clear-chat event, which would otherwise wipe the welcome line.
  ShowMatchWelcome();
}

// --- status boards

namespace {

// The board's picture on the status animation, looped.
bool ShowStatusPicture(CEngineActor& frame, CEngineImage* status, const char* board) {
  // False tells the callers that there is no picture to place a button under or to close the
  // window after.
  if (status == nullptr) return false;
  // Ends the previous picture's loop and any pending show or hide, which would otherwise go on
  // working on the new picture.
  frame.CancelObjectTasks(status->GetId());
  ImagePlacement picture;
  status->SetImage(frame.GetImage(&picture, board, 0), true);
  ShowObject(status);
  frame.StartFrameAnimation(status, FRAME_ANIM_LOOP, -1, 0, 0, nullptr);
  WriteRunLog("shown board: %s", board);
  return true;
}

}  // namespace

void CGameFrame::ShowClosingBoard(const char* board) {
  if (!ShowStatusPicture(*this, waitingAnimation_, board)) return;
  const EngineEvent close{GetId(), EVENT_CLOSE_WINDOW, 0, 0};
  // The member holds seconds and the timer takes milliseconds: 5 becomes 5000. The window then
  // closes without asking the player.
  StartTimer(static_cast<uint32_t>(statusBoardCloseSeconds_) * ONE_SECOND_MS, &close);
}

// Each part is placed from the one before: the button from the picture's bottom edge, the fee text
// from the button's right edge. The order of the steps must therefore stay. A fee of 0 leaves the
// text out.
void CGameFrame::ShowSignUpBoard(const char* board, int32_t feeGap) {
  if (!ShowStatusPicture(*this, waitingAnimation_, board) || signUpButton_ == nullptr) return;
  signUpButton_->Enable(true);
  // The button's centre lies one button height below the picture, which leaves half a height free:
  // 20 pixels for a button 40 high.
  signUpButton_->SetPosition(waitingAnimation_->GetX(), waitingAnimation_->GetBottom() + signUpButton_->GetHeight());
  ShowObject(signUpButton_);
  const MatchFee fee = App().SignUpFee();
  if (signUpFeeText_ == nullptr || fee.amount == 0) return;
  // Drawn before it is placed, because the position below uses the width of the finished text.
  signUpFeeText_->DrawText(SignUpFeeText(fee).c_str());
  signUpFeeText_->SetPosition(signUpButton_->GetRight() + signUpFeeText_->GetWidth() * 0.5 + feeGap,
                              signUpButton_->GetY());
  ShowObject(signUpFeeText_);
}

void CGameFrame::ShowBoardNoSignUp() { ShowSignUpBoard(SCREEN_BOARD_NO_SIGN_UP, FEE_GAP_NO_SIGN_UP); }

void CGameFrame::ShowBoardSelfCancel() {
  // A cancelled match no longer starts, so the running countdown is stopped before the board goes
  // up.
  StopCountdown();
  ShowSignUpBoard(SCREEN_BOARD_SELF_CANCEL, FEE_GAP_SELF_CANCEL);
}

void CGameFrame::ShowBoardWashout() { ShowClosingBoard(SCREEN_BOARD_WASHOUT); }
void CGameFrame::ShowBoardMatchEnd() { ShowClosingBoard(SCREEN_BOARD_MATCH_END); }
void CGameFrame::ShowBoardMatchLate() { ShowClosingBoard(SCREEN_BOARD_MATCH_LATE); }
void CGameFrame::ShowBoardWaitSignUpCheck() { ShowClosingBoard(SCREEN_BOARD_WAIT_SIGN_UP_CHECK); }
void CGameFrame::ShowBoardSystemRejected() { ShowClosingBoard(SCREEN_BOARD_SYSTEM_REJECTED); }
void CGameFrame::ShowBoardMatchStarted() { ShowClosingBoard(SCREEN_BOARD_MATCH_STARTED); }

void CGameFrame::ShowBoardSystemCancel() {
  StopCountdown();
  ShowClosingBoard(SCREEN_BOARD_SYSTEM_CANCEL);
}

void CGameFrame::OnSignUpResult() {
  // The old screens are cleared first, since HideMatchStatus also hides systemBoard_ and would be
  // wrong after a new message. OnWithdrawResult keeps the same order.
  HideMatchStatus();
  ShowSystemTextBoard("恭喜您，报名成功！", 0xFFFFFF, 16);
  App().EnterMatch();
}

void CGameFrame::OnWithdrawResult() {
  HideMatchStatus();
  ShowSystemTextBoard("您已退赛！", 0xFFFFFF, 16);
  App().EnterMatch();
}

void CGameFrame::HideMatchStatus() {
  // The sign-up button stands for the whole set: without it the method returns before it hides
  // anything or stops the countdown.
  if (signUpButton_ == nullptr) return;
  HideObject(signUpButton_);
  HideObject(withdrawButton_);
  if (waitingAnimation_ != nullptr) CancelObjectTasks(waitingAnimation_->GetId());
  HideObject(waitingAnimation_);
  HideObject(systemBoard_);
  HideObject(signUpFeeText_);
  HideObject(tablesLeftText_);
  StopCountdown();
}

// --- countdown

void CGameFrame::StartCountdown() {
  if (countdownText_ == nullptr) return;
  // Three cases before the start: with time left, the text is drawn at once and a timer started;
  // with none left, a fixed zero is shown without a timer. Once the match is past that stage,
  // nothing is done.
  const int32_t seconds = App().MatchStateWord(STATE_WORD_SECONDS);
  if (seconds > 0 && App().IsMatchBeforeStart()) {
    WriteRunLog("shown countdown: %d s", static_cast<int>(seconds));
    UpdateCountdown();
    const EngineEvent tick{GetId(), EVENT_COUNTDOWN_TICK, 0, 0};
    // The seconds are read again because UpdateCountdown has just taken one off. From 90, the
    // first call shows 89 and the timer is given 89 ticks, the last of which shows 0.
    countdownTask_ = StartEventTimer(ONE_SECOND_MS, App().MatchStateWord(STATE_WORD_SECONDS), &tick);
  } else if (seconds <= 0 && App().IsMatchBeforeStart()) {
    countdownText_->DrawText("比赛倒计时:0时0分0秒");
    ShowObject(countdownText_);
  }
}

void CGameFrame::UpdateCountdown() {
  const int32_t left = App().MatchStateWord(STATE_WORD_SECONDS);
  // Also ends the countdown early when the match starts while seconds remain, and takes the text
  // down.
  if (App().IsMatchStarted() || left <= 0) {
    StopCountdown();
    return;
  }
  if (countdownText_ == nullptr) return;
  App().SetMatchStateWord(STATE_WORD_SECONDS, left - 1);
  countdownText_->DrawText(CountdownText(left - 1).c_str());
  ShowObject(countdownText_);
  // Withdrawing ends with the last minute: at 61 the new value is 60 and the button goes.
  if (left - 1 <= WITHDRAW_LAST_SECONDS) HideObject(withdrawButton_);
}

void CGameFrame::StopCountdown() {
  CancelTask(countdownTask_);
  // Cleared so that a later stop, of which there are many, does not cancel by an old task id.
  countdownTask_ = 0;
  HideObject(countdownText_);
}

// --- waiting, begin, rounds, tables left, end

void CGameFrame::ShowMatchWaiting(int32_t kind, int32_t) {
  if (waitingAnimation_ == nullptr) return;
  CancelObjectTasks(waitingAnimation_->GetId());
  // Only kinds 1, 3 and 4 have a picture. Another kind stops the running animation and leaves the
  // current picture as it stands.
  const char* name = kind == 1   ? SKIN_ANIMATION_WAIT_ARRANGE_TABLE
                     : kind == 3 ? SCREEN_WAIT_CALC_RANK
                     : kind == 4 ? SCREEN_WAIT_FINAL
                                 : nullptr;
  if (name != nullptr) ShowStatusPicture(*this, waitingAnimation_, name);
}

void CGameFrame::HideMatchWaiting() {
  // Takes down less than HideMatchStatus does: the countdown, the system board and the fee text
  // are left alone.
  if (waitingAnimation_ != nullptr) {
    CancelObjectTasks(waitingAnimation_->GetId());
    HideObject(waitingAnimation_);
  }
  HideObject(tablesLeftText_);
  HideObject(signUpButton_);
  HideObject(withdrawButton_);
}

// Clears the status screens, then queues three groups that run one after another: the begin
// animation, its fade, and the return of the waiting picture. The end of the fade raises
// EVENT_MATCH_BEGIN_SHOWN, on which HandleEvent sends request 201221.
void CGameFrame::OnMatchBegin(net::Bytes) {
  if (waitingAnimation_ == nullptr) return;
  SendToSubSystem(EVENT_MATCH_BEGAN);
  HideMatchStatus();
  ShowMatchWaiting(1, 0);
  // ShowMatchWaiting has loaded the arranging picture and shown it. It is hidden here so that it
  // does not lie under the begin animation, and the last group shows it again.
  HideObject(waitingAnimation_);
  HideObject(tablesLeftText_);
  CEngineActor::PlaySound(SCREEN_SOUND_GAME_START, 1, nullptr);
  matchTaskGroup_ = BeginTaskGroup();
  ShowMatchAnimation(SCREEN_MATCH_BEGIN);
  NextTaskGroup();
  const EngineEvent faded{GetId(), EVENT_MATCH_BEGIN_SHOWN, 0, 0};
  StartFade(matchAnimation_, MATCH_BEGIN_FADE_STEP, 0.0, MATCH_BEGIN_FADE_MS, &faded);
  NextTaskGroup();
  QueueShowHide(waitingAnimation_, true, nullptr);
  EndTaskGroup();
}

void CGameFrame::OnMatchRound() {
  HideMatchWaiting();
  HideMatchAnimation();
  const int32_t round = App().GetEliminationRound();
  // Round 0 or below has no elimination text, but the table view is still told of the round and
  // the check timer still starts.
  if (eliminationText_ != nullptr && round > 0) {
    eliminationText_->DrawText(EliminationText(round).c_str());
    ShowObject(eliminationText_);
    const EngineEvent hide{eliminationText_->GetId(), EVENT_HIDE_OBJECT, 0, 0};
    StartTimer(ELIMINATION_SHOWN_MS, &hide);
  }
  SendToMainGame(EVENT_MATCH_ROUND_BEGAN);
  // The check comes back through HandleEvent to SendRoundCheck 15 seconds later.
  const EngineEvent check{GetId(), EVENT_ROUND_CHECK, 0, 0};
  StartTimer(ROUND_CHECK_MS, &check);
}

void CGameFrame::SendRoundCheck() {
  // The state is tested when the timer fires, not when it was set, so a game that ended within the
  // 15 seconds sends nothing.
  if (!App().IsGameRunning() || Requests() == nullptr) return;
  std::string ignored;
  Requests()->Request201161(ignored);
}

void CGameFrame::OnTablesLeft(net::Bytes record) {
  // A record that arrives after the end must not put a waiting picture over the end screens.
  if (waitingAnimation_ == nullptr || App().IsMatchEnded()) return;
  // The flag decides what this text is: nonzero makes it the skin name of the picture to show,
  // zero a notice for the chat. An empty notice is dropped.
  const std::string text = RecordText(record, TABLES_LEFT_TEXT_OFFSET, record.size());
  if (RecordWord(record, TABLES_LEFT_WORD_FLAG) != 0) {
    const EngineRect r = GetMainGameRect();
    // The name is cut to 64 bytes before it is used to look up the picture.
    ShowStatusPicture(*this, waitingAnimation_, text.substr(0, ANIMATION_NAME_BYTES).c_str());
    waitingAnimation_->SetPosition(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2);
    waitingAnimation_->Invalidate();
  } else if (!text.empty()) {
    AddChatLine(TablesLeftNoticeLine(text));
  }
  const int32_t tables = RecordWord(record, TABLES_LEFT_WORD_TABLES);
  // With no tables left to report, the text on screen stays as it is; HideMatchWaiting or
  // HideMatchStatus removes it.
  if (tables > 0 && tablesLeftText_ != nullptr) {
    tablesLeftText_->DrawText(TablesLeftText(tables, RecordWord(record, TABLES_LEFT_WORD_PLACES)).c_str());
    ShowObject(tablesLeftText_);
  }
}

void CGameFrame::OnMatchEnd(net::Bytes) {
  HideMatchWaiting();
  HideMatchAnimation();
  CEngineActor::PlaySound(SCREEN_SOUND_GAME_WIN, 1, nullptr);
  ShowMatchAnimation(SCREEN_MATCH_END);
}

void CGameFrame::ForwardReplayEvent() { SendToMainGame(EVENT_REPLAY_STEP); }

// --- the result dialog

void CGameFrame::ShowMatchResult(net::Bytes record) {
  // The words are copied because the event's block is freed once this method returns, while
  // OpenAwardPage needs word 9 later, when the player clicks.
  for (size_t i = 0; i < MATCH_RESULT_WORDS; ++i) lastMatchResult_[i] = RecordWord(record, i);
  HideMatchWaiting();
  SendToMainGame(EVENT_MATCH_RESULT_ARRIVED);
  // While the dialog is up, another result still replaces the stored words and reaches the table
  // view, but the dialog is not drawn again.
  if (resultDialog_ != nullptr && resultDialog_->IsShown()) return;
  App().SetMatchResult(RecordWord(record, 4), RecordWord(record, 5));
  // Word 3 names the player. The new rank words go into that player's record before SortUserList
  // and QueryShownUser run below.
  if (MatchRecord* mine = App().FindMatchRecord(RecordWord(record, 3))) {
    SetMatchRecordWordAt(*mine, MATCH_RECORD_RANK_LEVEL, RecordWord(record, 45));
    SetMatchRecordWordAt(*mine, MATCH_RECORD_RANK_POINTS, RecordWord(record, 46));
    SetMatchRecordWordAt(*mine, MATCH_RECORD_POINTS_NEEDED, RecordWord(record, 47));
  }
  if (resultDialog_ == nullptr && !CreateResultDialog()) return;
  DrawResultPortrait();
  // The dialog is reused for later results, so the old reward text must go before the new one is
  // appended.
  resultText_->ClearText();
  rankDigits_->DrawTextTo(resultDialog_, RANK_TEXT_X, RANK_TEXT_Y, FinalRankText(RecordWord(record, 5)).c_str(),
                          IMAGE_TEXT_DRAW_CENTRE);
  resultText_->AppendText(MatchRewardText(record).c_str());
  const EngineRect r = GetMainGameRect();
  // The centre lies three fifths down the area, as in PlaceTableObjects: with top 25 and height
  // 500 it is 25 + 300 = 325.
  resultDialog_->SetPosition(r.left + (r.right - r.left) / 2, r.top + 3 * (r.bottom - r.top) / 5);
  resultDialog_->SetZ(RESULT_DIALOG_Z);
  ShowObject(resultDialog_);
  // Buttons are placed in scene coordinates, so they can only be added once the dialog has its
  // final position.
  AddResultButton(SCREEN_BUTTON_CLOSE, EVENT_CLOSE_WINDOW, resultDialog_->GetRight() - RESULT_CLOSE_INSET,
                  resultDialog_->GetTop() + RESULT_CLOSE_INSET);
  // Word 9 is the award id that OpenAwardPage puts into its address. Without one, the button leads
  // to the exchange page instead.
  const bool award = RecordWord(record, 9) > 0;
  CImageButton* pages = AddResultButton(award ? SCREEN_BUTTON_AWARD : SCREEN_BUTTON_EXCHANGE,
                                        award ? EVENT_AWARD_PAGE : EVENT_EXCHANGE_PAGE, resultDialog_->GetX(), 0);
  if (pages != nullptr) {
    // The height is known only after the button was made, hence the 0 passed above. With the
    // dialog's bottom at 500 and a button 40 high, the centre goes to 500 - 20 - 10 = 470.
    pages->SetPosition(resultDialog_->GetX(), resultDialog_->GetBottom() - pages->GetHeight() * 0.5 - RESULT_BUTTON_GAP);
  }
  ShowResultShade(r);
  App().SortUserList();
  QueryShownUser();
  SendToMainGame(EVENT_RESULT_DIALOG_UP);
}

// Creates the dialog, the rank digits and the reward box together, so ShowMatchResult needs to
// test only resultDialog_. On failure that member stays null and the next result tries again.
bool CGameFrame::CreateResultDialog() {
  ImagePlacement picture;
  GetImage(&picture, SCREEN_RESULT_DIALOG, 0);
  resultDialog_ = CreateSprite(picture.width, picture.height, SPRITE_DEFAULT_COLOUR_KEY);
  if (resultDialog_ == nullptr) return false;
  resultDialog_->DrawImage(&picture, 0, 0, resultDialog_->GetCanvasWidth(), resultDialog_->GetCanvasHeight(), 0.0,
                           1.0);
  resultDialog_->RaiseToDialogLayer();
  resultDialog_->SetDraggable(true);
  rankDigits_ = new CNumberDisplay;
  AddObject(rankDigits_);
  rankDigits_->CreateDigits(SCREEN_RANK_DIGITS, 2);
  ImagePlacement glyph;
  // The digit strip lacks these two characters, so each gets its own picture; a rank text can then
  // read like 第3名.
  rankDigits_->SetGlyph("第", GetImage(&glyph, SCREEN_RANK_CHAR_DI, 0));
  rankDigits_->SetGlyph("名", GetImage(&glyph, SCREEN_RANK_CHAR_MING, 0));
  resultText_ = new CRichTextBox;
  AddObject(resultText_);
  resultText_->Create(REWARD_BOX_WIDTH, REWARD_BOX_HEIGHT, REWARD_BOX_FLAGS, REWARD_BOX_WORD);
  resultText_->SetBackgroundColour(SPRITE_DEFAULT_COLOUR_KEY);
  resultText_->SetMaxFontSize(30);
  resultText_->SetFontSize(12);
  resultText_->SetTextColour(0xFFFFFF);
  resultText_->SetPosition(resultDialog_->GetLeft() + REWARD_BOX_AT, resultDialog_->GetTop() + REWARD_BOX_AT);
  // Small steps in z order the dialog's parts: the text lies 0.01 above the board and the buttons
  // 0.02.
  resultText_->SetZ(resultDialog_->GetZ() + 0.01);
  resultDialog_->AddChild(resultText_, CHILD_LINK_FOLLOW_ALL);
  return true;
}

// My seat's 48 x 48 portrait, cut from the middle of its picture.
void CGameFrame::DrawResultPortrait() {
  const int32_t chair = App().GetMyChair();
  // Without a valid seat, no portrait is drawn and the rest of the dialog still appears.
  if (chair < 0 || chair >= static_cast<int32_t>(SEAT_COUNT)) return;
  const std::string name = LoadCharacterImage(App().Seat(chair).character, 2);
  ImagePlacement portrait;
  GetImage(&portrait, name.c_str(), 0);
  if (portrait.image == nullptr) return;
  // The shift must use the full size, so it comes before the size is cut. A picture 64 wide starts
  // 8 pixels further in and keeps 48, losing 8 on each side.
  portrait.sourceX += (portrait.width - PORTRAIT_SIDE) / 2;
  portrait.sourceY += (portrait.height - PORTRAIT_SIDE) / 2;
  portrait.width = std::min(portrait.width, PORTRAIT_SIDE);
  portrait.height = std::min(portrait.height, PORTRAIT_SIDE);
  resultDialog_->DrawImage(&portrait, PORTRAIT_AT, PORTRAIT_AT, PORTRAIT_SIDE, PORTRAIT_SIDE, 0.0, 1.0);
}

// The click event goes to the frame, where HandleEvent acts on it. The dialog must exist and be in
// place, because the button takes its z from it and then follows it.
CImageButton* CGameFrame::AddResultButton(const char* image, uint32_t eventId, double x, double y) {
  auto* button = new CImageButton;
  AddObject(button);
  ImagePlacement picture;
  const EngineEvent click{GetId(), eventId, 0, 0};
  button->Create(GetImage(&picture, image, 0), &click, 0, BUTTON_IMAGE_PIXEL_HITS);
  button->SetPosition(x, y);
  button->SetZ(resultDialog_->GetZ() + 0.02);
  resultDialog_->AddChild(button, CHILD_LINK_FOLLOW_ALL);
  ShowObject(button);
  return button;
}

void CGameFrame::ShowResultShade(const EngineRect& area) {
  if (resultShade_ == nullptr) {
    resultShade_ = CreateSprite(area.right - area.left, area.bottom - area.top, 0);
    if (resultShade_ == nullptr) return;
  }
  resultShade_->SetAlpha(RESULT_SHADE_ALPHA);
  resultShade_->SetTopmost();
  // The shade takes input, so clicks beside the dialog stop here and do not reach the table. Its z
  // of 50000 keeps it below the dialog at 60000.
  resultShade_->SetInputEnabled(true);
  resultShade_->SetPosition((area.left + area.right) / 2.0, (area.top + area.bottom) / 2.0);
  resultShade_->SetZ(RESULT_SHADE_Z);
  ShowObject(resultShade_);
}

void CGameFrame::HideMatchResult() {
  // Both objects are only hidden, and ShowMatchResult uses them again for the next result.
  HideObject(resultDialog_);
  HideObject(resultShade_);
}

void CGameFrame::OpenAwardPage() {
  if (links_.pages == nullptr) return;
  // Uses the words kept by the last ShowMatchResult, so it is meaningful only after a result has
  // arrived.
  links_.pages->OpenUrlInHall(App().AwardPageAddress() + "&act=lj&awardid=" + std::to_string(lastMatchResult_[9]),
                              1);
}

void CGameFrame::OpenExchangePage() {
  if (links_.pages != nullptr) links_.pages->OpenUrlInHall(App().AwardPageAddress() + "&act=dj", 1);
}

void CGameFrame::ShowMatchWelcome() {
  const MatchRecord* mine = App().FindMatchRecord(App().GetMyUserId());
  if (mine == nullptr) return;
  // The points still missing for the next level: with 500 wanted and 350 held, the line speaks of
  // 150 and of the current level plus one.
  const int32_t needed =
      App().MatchStateWord(STATE_WORD_POINTS_WANTED) - MatchRecordWordAt(*mine, MATCH_RECORD_RANK_POINTS);
  AddChatLine(MatchWelcomeLine(needed, MatchRecordWordAt(*mine, MATCH_RECORD_RANK_LEVEL) + 1));
}

// --- the player detail board's operations

void CGameFrame::QueryShownUser() {
  if (detailBoard_ != nullptr && detailBoard_->IsShown() && Requests() != nullptr) {
    Requests()->Request201230(static_cast<uint32_t>(shownUserId_));
  }
}

void CGameFrame::RefreshUserDetail() {
  // A negative shownUserId_ means the board stands for nobody, so there is nothing to refresh.
  if (detailBoard_ != nullptr && detailBoard_->IsShown() && shownUserId_ >= 0) ShowUserDetail(shownUserId_, false);
}

void CGameFrame::ShowPlayerCard(int32_t userId, int32_t x, int32_t y) {
  // With this room option a player may open only their own card; lookers-on are exempt.
  if (App().IsRoomOption(ROOM_OPTION_OWN_DETAILS_ONLY) && !App().IsLookerOn() && userId != App().GetMyUserId()) {
    return;
  }
  if (!App().IsMatchMode()) {
    ShowUserDetail(userId, true);
    return;
  }
  const MatchRecord* record = App().FindMatchRecord(userId);
  if (record == nullptr) {
    // Forgetting the user as well as hiding the board keeps later calls, such as RefreshUserDetail
    // or the clothes shop button, from using the previous player.
    shownUserId_ = -1;
    shownCharacter_ = -1;
    HideObject(detailBoard_);
    return;
  }
  const MatchSummary summary = BuildMatchSummary(*record);
  ShowMatchPlayerBoard(summary);
  // Drawn, the board opens beside the click as it does in the other modes.
  PlaceUserDetailBoard(userId, x, y);
}

void CGameFrame::HideUserDetail(int32_t userId) {
  // A hide that arrives late for one player must not close the board when it already shows
  // another.
  if (detailBoard_ == nullptr || shownUserId_ != userId) return;
  CancelObjectTasks(detailBoard_->GetId());
  // The hide event runs when the fade ends. Without it the board would stay shown at alpha 0 and
  // still count as shown for QueryShownUser.
  const EngineEvent hidden{detailBoard_->GetId(), EVENT_HIDE_OBJECT, 0, 0};
  StartFade(detailBoard_, DETAIL_FADE_OUT_STEP, 0.0, 0, &hidden);
}

void CGameFrame::OnMatchUserDetail(net::Bytes summary) {
  MatchSummary copy{};
  // Copies no more than either side holds: a short record leaves zeros at the end, a long one is
  // cut.
  std::copy_n(summary.begin(), std::min(summary.size(), copy.size()), copy.begin());
  ShowMatchPlayerBoard(copy);
  PinUserDetailBoard(RecordWord(copy, SUMMARY_WORD_USER_ID), true);
}

void CMahjongGameFrame::ShowClearScoreButton(int32_t userId) {
  if (clearScoreButton_ == nullptr) return;
  const PlayerRecord* mine = App().FindUser(App().GetMyUserId());
  // The button is offered only on the player's own board, while playing, with a score below zero;
  // a score of exactly 0 does not show it.
  const bool show = !App().IsLookerOn() && userId == App().GetMyUserId() && mine != nullptr && mine->score < 0;
  if (show) {
    clearScoreButton_->Show();
  } else {
    clearScoreButton_->Hide();
  }
  clearScoreButton_->Invalidate();
}

void CMahjongGameFrame::PlaceUserDetailBoard(int32_t userId, int32_t x, int32_t y) {
  if (detailBoard_ == nullptr) return;
  const EngineRect r = GetMainGameRect();
  const double w = detailBoard_->GetWidth(), h = detailBoard_->GetHeight();
  // The board opens toward the middle of the table. With an area from 1 to 801 and a board 200
  // wide, a click at 600 centres it at 500 and a click at 100 centres it at 200.
  int32_t px = static_cast<int32_t>(x > r.left + (r.right - r.left) / 2 ? x - w * 0.5 : x + w * 0.5);
  int32_t py = static_cast<int32_t>(y > r.top + (r.bottom - r.top) / 2 ? y - h * 0.5 : y + h * 0.5);
  ImagePlacement small;
  // The height of the small player board's picture serves as the margin on the top, the bottom and
  // the left.
  const int32_t margin = GetImage(&small, SCREEN_SMALL_PLAYER_BOARD, 0)->height;
  py = std::min(py, static_cast<int32_t>(r.bottom - h * 0.5 - margin));
  // The top limit is applied after the bottom one, so it wins when the board is too tall for both.
  py = std::max(py, static_cast<int32_t>(r.top + h * 0.5 + margin));
  px = std::max(px, static_cast<int32_t>(r.left + w * 0.5 + margin));
  detailBoard_->SetZ(DETAIL_BOARD_Z);
  detailBoard_->Show();
  // An earlier fade may have left the board partly transparent, so full alpha is set again.
  detailBoard_->SetAlpha(1.0);
  detailBoard_->SetPosition(px, py);
  detailBoard_->Invalidate();
  ShowClearScoreButton(userId);
}

void CMahjongGameFrame::PinUserDetailBoard(int32_t userId, bool pinned) {
  if (detailBoard_ == nullptr) return;
  // While this is set, HandleEvent ignores the enter and leave events of the board;
  // EVENT_DETAIL_CLOSE clears it.
  detailPinned_ = pinned;
  detailBoard_->SetZ(DETAIL_BOARD_Z);
  detailBoard_->Show();
  detailBoard_->SetAlpha(1.0);
  const EngineRect r = GetMainGameRect();
  const double w = detailBoard_->GetWidth(), h = detailBoard_->GetHeight();
  const auto x = static_cast<int32_t>(r.right - w * 0.5);
  if (CEngineObject* userList = FindObjectByName(SCREEN_USER_LIST_BAR)) {
    // Lines the board's top up with the user list, unless it would then pass the lower edge. With
    // the list at 400, a height of 300 and the bottom at 600, the centre is 450 and not 550.
    const auto y = static_cast<int32_t>(std::min(userList->GetTop() + h * 0.5, r.bottom - h * 0.5));
    detailBoard_->SetPosition(x, y);
  } else {
    detailBoard_->SetPosition(x, r.top + (r.bottom - r.top) / 3);
  }
  detailBoard_->Invalidate();
  ShowClearScoreButton(userId);
}

}  // namespace shell
