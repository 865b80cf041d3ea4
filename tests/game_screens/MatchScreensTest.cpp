// The tournament screens driven by the match replies and notifications on
// the manual clock: the countdown's steps, the status boards and their close
// timer, the begin sequence, rounds, tables left, and the end and result
// screens in the order they arrived.

#include <cstring>

#include "platform/LittleEndian.h"
#include "shell/app/GameAppServices.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameScreenTexts.h"
#include "tests/game_screens/FrameScreensFixture.h"

namespace screens_test {
namespace {

using shell::EVENT_MATCH_BEGAN;
using shell::EVENT_MATCH_ENTERED;
using shell::EVENT_SIGNED_UP_COUNT;

// Every status board a distinct width, so the shown one can be told.
const std::vector<std::pair<std::string, int>> kBoards = {
    {"animation_WaitArrangeTable", 101}, {"animation_NoSignUp", 102}, {"bit_Washout", 103},
    {"bit_MatchEnd", 104},               {"bit_MatchLate", 105},      {"bit_SystemCancel", 106},
    {"bit_SelfCancel", 107},             {"bit_WaitSignUpCheck", 108}, {"bit_SystemRejected", 109},
    {"bit_MatchStarted", 110},           {"animation_MatchBegin", 111}, {"animation_MatchEnd", 112},
    {"animation_WaitCaclRank", 113},     {"animation_WaitFinal", 114}, {"MatchResultDlg", 300}};

// Returns 0 for a name that is not in the list. No listed board is 0 wide, so a mistyped name
// fails the width comparison instead of matching another picture.
int BoardWidth(const std::string& name) {
  for (const auto& [board, width] : kBoards) {
    if (board == name) return width;
  }
  return 0;
}

class MatchScreensTest : public FrameScreensTest {
 protected:
  // Each board is a strip of two frames shown for 100 ms each, so an animation that plays once is
  // over after 200 ms, and the begin sequence's timing rests on that. The user id 501 and chair 0
  // are the identity the match records and results below have to match.
  MatchScreensTest() {
    for (const auto& [name, width] : kBoards) AddFlat(name, width, 40, 0xFF405060, 2, 100);
    for (const char* button : {"btn_signup", "btn_giveup", "btn_redcrossEx", "btn_Award", "btn_ExChange"}) {
      Image(button, 50, 20, 0xFF10A010, 4);
    }
    Image("bit_systemboard", 270, 200);
    Image("btn_gameset_ok", 60, 20, 0xFF10A010, 4);
    app.CmdLine().userId = 501;
    app.CmdLine().chair = 0;
  }
  // Enters a match that starts in `seconds`.
  void Enter(int32_t seconds) {
    // Word 8 holds the seconds left and word 11 the signed-up count. Both are written before the
    // match is entered, because entering sends the count to the children and draws the first
    // countdown step.
    app.SetMatchStateWord(8, seconds);
    app.SetMatchStateWord(11, 17);
    Start(true);
    frame->OnMatchEntered();
  }
  // Shifts the checks half a second away from the once-a-second ticks, so that a following
  // RunSeconds(1) crosses exactly one tick and no check falls on a tick itself.
  void HalfSecond() { RunFor(500); }
  // Reads the same state word that Enter sets; the countdown writes its remaining seconds back
  // there.
  int32_t SecondsLeft() const { return app.MatchStateWord(8); }
  // The picture's width identifies the board on show, so tests compare it with BoardWidth instead
  // of looking at pixels.
  int StatusWidth() const { return static_cast<int>(frame->waitingAnimation_->GetWidth()); }
  // Builds a zero-filled record of `bytes` bytes and writes each value as a little-endian 32-bit
  // word at index `word`. {5, 3} puts 3 into bytes 20 to 23. Nothing checks the range, so (word +
  // 1) * 4 must not exceed `bytes`.
  static std::vector<uint8_t> Words(std::initializer_list<std::pair<size_t, int32_t>> words, size_t bytes) {
    std::vector<uint8_t> record(bytes, 0);
    for (const auto& [word, value] : words) platform::WriteLe32(record.data() + word * 4, uint32_t(value));
    return record;
  }
};

TEST_F(MatchScreensTest, EnteringTellsBothChildrenAndClearsTheChatBeforeTheWelcome) {
  Enter(3725);
  // The whole list is compared, so a repeated or additional event fails as well as a missing one.
  EXPECT_EQ(IdsOf(mainGameGot), (std::vector<uint32_t>{EVENT_MATCH_ENTERED, EVENT_SIGNED_UP_COUNT}));
  EXPECT_EQ(mainGameGot[1].param1, 17u);
  ASSERT_GE(subSystemGot.size(), 3u);
  // The list ends with the clearing of the chat: no match record carries this user's id here, so
  // no welcome line follows.
  EXPECT_EQ(IdsOf(subSystemGot),
            (std::vector<uint32_t>{EVENT_MATCH_ENTERED, EVENT_SIGNED_UP_COUNT, shell::EVENT_CLEAR_CHAT}));
  EXPECT_TRUE(Shown(frame->withdrawButton_));
  const EngineRect r = MainGameRect();
  EXPECT_EQ(frame->withdrawButton_->GetLeft(), r.left);
  EXPECT_EQ(frame->withdrawButton_->GetBottom(), r.bottom);
}

TEST_F(MatchScreensTest, TheWelcomeLineNeedsMyMatchRecord) {
  // The record is recognised by the user id, which equals the one on the command line. Without it
  // the chat would only be cleared, as in the previous test.
  app.Match(0).userId = 501;
  shell::SetMatchRecordWordAt(app.Match(0), 96, 2);
  shell::SetMatchRecordWordAt(app.Match(0), 100, 150);
  // The line tells a difference: 400 in state word 9 less the record's 150 gives the 250 expected
  // below. The 2 stored at 96 appears as picture number 3.
  app.SetMatchStateWord(9, 400);
  Enter(100);
  ASSERT_EQ(subSystemGot.size(), 4u);
  // The welcome has to be the fourth event, after the clearing; sent earlier, it would be wiped
  // out with the old chat.
  EXPECT_EQ(subSystemGot[3].eventId, shell::EVENT_CHAT_LINE);
  ASSERT_EQ(chatLines.size(), 1u);
  const std::string& line = chatLines[0];
  EXPECT_NE(line.find("<c=16711680>250段位分"), std::string::npos) << line;
  EXPECT_NE(line.find("<z=bit_Duan,3>"), std::string::npos) << line;
}

TEST_F(MatchScreensTest, TheCountdownStepsOnceASecondAndKeepsItsLastText) {
  Enter(5);
  EXPECT_EQ(SecondsLeft(), 4);  // the first step is drawn at once
  EXPECT_TRUE(Shown(frame->countdownText_));
  EXPECT_FALSE(Shown(frame->withdrawButton_));  // no withdrawal in the last minute
  HalfSecond();  // checks fall between the ticks
  // Entering used up the step from 5 to 4, so the four ticks that follow leave 3, 2, 1 and 0.
  for (int32_t left = 3; left >= 0; --left) {
    RunSeconds(1);
    EXPECT_EQ(SecondsLeft(), left);
  }
  // Three more seconds neither take the count below zero nor hide the text. A countdown entered
  // with a single second behaves differently: its next tick hides the text.
  RunSeconds(3);
  EXPECT_EQ(SecondsLeft(), 0);
  EXPECT_TRUE(Shown(frame->countdownText_));
}

TEST_F(MatchScreensTest, TheWithdrawButtonGoesInTheLastMinute) {
  // The step drawn on entering leaves 62. The tick within the next 1.5 s leaves 61 and the one
  // after it 60, which is the first value that hides the button.
  Enter(63);
  EXPECT_TRUE(Shown(frame->withdrawButton_));
  HalfSecond();
  RunSeconds(1);
  EXPECT_TRUE(Shown(frame->withdrawButton_));  // 61 left
  RunSeconds(1);
  EXPECT_FALSE(Shown(frame->withdrawButton_));  // 60 left
}

TEST_F(MatchScreensTest, OneSecondLeftShowsZeroAndTheNextTickStopsAndHides) {
  // The step made on entering already takes 1 down to 0, so the zero is on the screen before any
  // tick has run.
  Enter(1);
  EXPECT_EQ(SecondsLeft(), 0);
  EXPECT_TRUE(Shown(frame->countdownText_));
  HalfSecond();
  EXPECT_TRUE(Shown(frame->countdownText_));
  RunSeconds(1);
  EXPECT_FALSE(Shown(frame->countdownText_));
  // A task id of 0 means that no countdown timer is pending.
  EXPECT_EQ(frame->countdownTask_, 0u);
}

TEST_F(MatchScreensTest, NoSecondsShowTheZeroTextWithoutATimer) {
  // With nothing to count, entering draws the text but starts no timer. The withdraw button stays,
  // although it goes at 60 seconds or fewer in a running countdown.
  Enter(0);
  EXPECT_TRUE(Shown(frame->countdownText_));
  EXPECT_EQ(frame->countdownTask_, 0u);
  EXPECT_TRUE(Shown(frame->withdrawButton_));
}

TEST_F(MatchScreensTest, ATickAfterTheStartStopsTheCountdown) {
  Enter(100);
  // The state changes between two ticks without any notice to the frame, so the countdown has to
  // find out for itself on its next tick.
  app.SetMatchState(500);
  HalfSecond();
  RunSeconds(1);
  // The 99 comes from the step made on entering; the tick that finds the match started stops the
  // timer before taking off another second.
  EXPECT_EQ(SecondsLeft(), 99);
  EXPECT_FALSE(Shown(frame->countdownText_));
  EXPECT_EQ(frame->countdownTask_, 0u);
}

// A board as the enter-match reply or the notification shows it: through
// the application's services, to the scene root.
struct BoardCase {
  const char* name;
  // A pointer to the member function, so that one test body can send each kind of notice.
  void (net::IGameApp::*notice)(net::Bytes);
  const char* picture;
  // True when the board closes the game after 15 seconds; false when it offers the sign-up button
  // and stays.
  bool closes;
  // Independent of `closes`: the cases below cover all four combinations of the two flags.
  bool stopsCountdown;
};

class StatusBoardTest : public MatchScreensTest, public ::testing::WithParamInterface<BoardCase> {};

TEST_P(StatusBoardTest, EachBoardShowsItsPictureAndClosesOrOffersTheSignUp) {
  const BoardCase& c = GetParam();
  Enter(600);
  // The notice goes in through the services object instead of calling the frame, so the route from
  // the network interface to the screen is tested too. It carries no bytes.
  shell::GameAppServices services(app, &requests, nullptr);
  (services.*c.notice)({});
  HalfSecond();
  EXPECT_TRUE(Shown(frame->waitingAnimation_));
  EXPECT_EQ(StatusWidth(), BoardWidth(c.picture));
  EXPECT_EQ(Shown(frame->countdownText_), !c.stopsCountdown);
  EXPECT_EQ(Shown(frame->signUpButton_), !c.closes);
  // With the half second above, this is 14.5 s after the notice and the next check is at 15.5 s,
  // so the two enclose the 15-second close timer.
  RunSeconds(14);
  EXPECT_EQ(Closes(), 0u);
  RunSeconds(1);
  EXPECT_EQ(Closes(), c.closes ? 1u : 0u);
}

// The case name becomes the end of the test's name, so it must be unique and hold only letters,
// digits or underscores. A new board needs a row here and a distinct width in kBoards.
INSTANTIATE_TEST_SUITE_P(
    Boards, StatusBoardTest,
    ::testing::Values(
        BoardCase{"NoSignUp", &net::IGameApp::OnMatchNoSignUp, "animation_NoSignUp", false, false},
        BoardCase{"SelfCancel", &net::IGameApp::OnMatchSelfCancel, "bit_SelfCancel", false, true},
        BoardCase{"Washout", &net::IGameApp::OnMatchWashout, "bit_Washout", true, false},
        BoardCase{"MatchEnd", &net::IGameApp::OnMatchEnd, "bit_MatchEnd", true, false},
        BoardCase{"MatchLate", &net::IGameApp::OnMatchLate, "bit_MatchLate", true, false},
        BoardCase{"MatchStarted", &net::IGameApp::OnMatchStarted, "bit_MatchStarted", true, false},
        BoardCase{"SystemCancel", &net::IGameApp::OnMatchSystemCancel, "bit_SystemCancel", true, true},
        BoardCase{"WaitSignUpCheck", &net::IGameApp::OnMatchWaitSignUpCheck, "bit_WaitSignUpCheck", true,
                  false},
        BoardCase{"SystemRejected", &net::IGameApp::OnMatchSystemRejected, "bit_SystemRejected", true,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchScreensTest, TheEnterRepliesSeatMeAndReachBothChildren) {
  const std::pair<void (net::IGameApp::*)(net::Bytes), uint32_t> replies[] = {
      {&net::IGameApp::OnEnterReplyStart, 80000011},
      {&net::IGameApp::OnEnterReplyPlayers, 80000012},
      {&net::IGameApp::OnEnterReplyTable, 80000013},
  };
  Start(false);
  shell::GameAppServices services(app, &requests, nullptr);
  for (const auto& [reply, event] : replies) {
    // The chair is taken away and both event lists are emptied before each reply, so that no reply
    // can pass on what an earlier one left behind.
    app.CmdLine().chair = -1;
    mainGameGot.clear();
    subSystemGot.clear();
    (services.*reply)({});
    EXPECT_EQ(app.CmdLine().chair, 0) << event;
    EXPECT_EQ(IdsOf(mainGameGot), std::vector<uint32_t>{event});
    EXPECT_EQ(IdsOf(subSystemGot), std::vector<uint32_t>{event});
  }
  EXPECT_TRUE(app.IsGameRunning());
}

TEST_F(MatchScreensTest, TheFeeStandsBesideTheSignUpButtonOnlyWithAnAmount) {
  // The second number is the amount. At 0 the fee text stays hidden even though the sign-up button
  // is offered.
  app.SignUpFee() = {1, 0};
  Enter(600);
  frame->ShowBoardNoSignUp();
  EXPECT_FALSE(Shown(frame->signUpFeeText_));
  app.SignUpFee() = {1, 200};
  frame->ShowBoardNoSignUp();
  ASSERT_TRUE(Shown(frame->signUpFeeText_));
  // GetX is the centre, so half the text's own width is added to reach a gap of 10 pixels from the
  // button. The self-cancel board uses a gap of 5, so the text has to be placed again for each
  // board.
  EXPECT_EQ(frame->signUpFeeText_->GetX(),
            frame->signUpButton_->GetRight() + frame->signUpFeeText_->GetWidth() * 0.5 + 10);
  frame->ShowBoardSelfCancel();
  EXPECT_EQ(frame->signUpFeeText_->GetX(),
            frame->signUpButton_->GetRight() + frame->signUpFeeText_->GetWidth() * 0.5 + 5);
  // GetY is the button's centre. One full button height below the board therefore leaves half a
  // height between them, 10 pixels for the 20-pixel button.
  EXPECT_EQ(frame->signUpButton_->GetY(), frame->waitingAnimation_->GetBottom() + frame->signUpButton_->GetHeight());
}

TEST_F(MatchScreensTest, EachClosingBoardStartsItsOwnCloseTimer) {
  Enter(600);
  frame->ShowBoardWashout();
  HalfSecond();
  RunSeconds(5);
  frame->ShowBoardMatchLate();
  EXPECT_EQ(StatusWidth(), BoardWidth("bit_MatchLate"));  // the second picture at once
  // The first board came at 0 s and the second at 5.5 s. At 15.5 s only the first timer has run
  // out; the second is due at 20.5 s and has fired by the check at 21.5 s. Showing another board
  // neither cancels nor restarts the earlier timer.
  RunSeconds(10);
  EXPECT_EQ(Closes(), 1u);
  RunSeconds(6);
  EXPECT_EQ(Closes(), 2u);
}

TEST_F(MatchScreensTest, SignUpAndWithdrawalResultsShowTheBoardAndEnterAgain) {
  Enter(600);
  frame->OnSignUpResult();
  EXPECT_TRUE(Shown(frame->systemBoard_));
  EXPECT_FALSE(Shown(frame->countdownText_));
  EXPECT_FALSE(Shown(frame->withdrawButton_));
  // Each result sends a new enter-match request, so the count goes to 2 after the withdrawal
  // result.
  EXPECT_EQ(link.enterMatch, 1);
  frame->OnWithdrawResult();
  EXPECT_EQ(link.enterMatch, 2);
  EXPECT_EQ(music->played.back(), "snd_dang");
}

TEST_F(MatchScreensTest, TheBeginSequenceFadesTheAnimationThenAsksForTablesAndWaits) {
  Enter(600);
  // The state is set by hand because the begin notice is given straight to the frame here, with an
  // empty record.
  app.SetMatchState(500);
  frame->OnMatchBegin({});
  EXPECT_EQ(IdsOf(subSystemGot).back(), EVENT_MATCH_BEGAN);
  EXPECT_FALSE(Shown(frame->countdownText_));
  EXPECT_FALSE(Shown(frame->waitingAnimation_));
  ASSERT_TRUE(Shown(frame->matchAnimation_));
  EXPECT_EQ(static_cast<int>(frame->matchAnimation_->GetWidth()), BoardWidth("animation_MatchBegin"));
  EXPECT_EQ(music->played.back(), "Snd_GameStart");
  RunSeconds(1);
  EXPECT_TRUE(requests.sent.empty());  // 0.2 s of frames, then 1.5 s of fading
  RunSeconds(3);
  // Four seconds have passed, well beyond the 1.7 s of animation and fading. Exactly one request
  // shows that the step ran once; only then does the waiting board return, with the
  // table-arranging picture.
  ASSERT_EQ(requests.sent.size(), 1u);
  EXPECT_EQ(requests.sent[0].id, 201221u);
  EXPECT_TRUE(Shown(frame->waitingAnimation_));
  EXPECT_EQ(StatusWidth(), BoardWidth("animation_WaitArrangeTable"));
}

TEST_F(MatchScreensTest, AnEndDuringTheBeginSequenceDropsItsRemainingSteps) {
  Enter(600);
  app.SetMatchState(500);
  frame->OnMatchBegin({});
  // One tick lets the begin sequence get under way, so the end notice interrupts a running
  // sequence and not one still to start.
  Tick();
  frame->OnMatchEndedNotice({});
  // Five seconds would be enough for the sequence to finish and send its request. None is sent,
  // and the end animation has not been replaced.
  RunSeconds(5);
  EXPECT_TRUE(requests.sent.empty());
  EXPECT_EQ(static_cast<int>(frame->matchAnimation_->GetWidth()), BoardWidth("animation_MatchEnd"));
}

TEST_F(MatchScreensTest, ARoundShowsItsNumberForTwoSecondsAndChecksAfterFifteen) {
  Start(true);
  auto* table = reinterpret_cast<uint8_t*>(&app.MatchTable());
  // Word 56 of the table record is the round number. It is written through the raw bytes, in the
  // little-endian order of the network record.
  platform::WriteLe32(table + 56 * 4, 2);
  // The check fifteen seconds later sends its request only while a game is running; the next test
  // leaves this out and gets none.
  app.SetGameRunning();
  frame->OnMatchRound();
  EXPECT_EQ(IdsOf(mainGameGot).back(), shell::EVENT_MATCH_ROUND_BEGAN);
  EXPECT_TRUE(Shown(frame->eliminationText_));
  HalfSecond();
  // The checks fall at 2.5 s, 14.5 s and 15.5 s, on either side of the two-second text and the
  // fifteen-second check.
  RunSeconds(2);
  EXPECT_FALSE(Shown(frame->eliminationText_));
  RunSeconds(12);
  EXPECT_TRUE(requests.sent.empty());
  RunSeconds(1);
  ASSERT_EQ(requests.sent.size(), 1u);
  EXPECT_EQ(requests.sent[0].id, 201161u);
}

TEST_F(MatchScreensTest, RoundZeroShowsNoNumberAndTheCheckWaitsForAGame) {
  Start(true);
  frame->OnMatchRound();
  EXPECT_FALSE(Shown(frame->eliminationText_));
  EXPECT_EQ(IdsOf(mainGameGot).back(), shell::EVENT_MATCH_ROUND_BEGAN);
  // One second beyond the fifteen-second check: without a running game it passes without a
  // request.
  RunSeconds(16);
  EXPECT_TRUE(requests.sent.empty());
}

TEST_F(MatchScreensTest, TablesLeftShowsTheNamedAnimationOrTheNoticeLine) {
  Start(true);
  // Word 4 is the flag that makes the text a picture name. The text starts at byte 28, right after
  // seven words, which is why the records are built 28 bytes long and the text is appended.
  std::vector<uint8_t> record = Words({{4, 1}, {5, 3}}, 28);
  const std::string name = "animation_WaitFinal";
  record.insert(record.end(), name.begin(), name.end());  // no zero byte: the record's end ends it
  frame->OnTablesLeft(record);
  EXPECT_EQ(StatusWidth(), BoardWidth(name));
  EXPECT_TRUE(Shown(frame->tablesLeftText_));
  // With the flag left at zero, the text at byte 28 is a line for the chat. This one ends in a
  // zero byte, so both ways of ending the text are covered.
  std::vector<uint8_t> notice = Words({{5, 0}}, 28);
  const std::string text = "第二轮开始";
  notice.insert(notice.end(), text.begin(), text.end());
  notice.push_back(0);
  subSystemGot.clear();
  frame->OnTablesLeft(notice);
  // chatLines was not emptied between the two calls, so a count of one also shows that the named
  // animation wrote nothing to the chat.
  ASSERT_EQ(chatLines.size(), 1u);
  EXPECT_EQ(chatLines[0], " <z=kv系统通知><c=255> 第二轮开始");
}

TEST_F(MatchScreensTest, NothingChangesOnceTheMatchEnded) {
  Start(true);
  app.SetMatchState(600);
  // Word 5 holds 3, so a refusal here comes from the ended state and not from an empty record.
  frame->OnTablesLeft(Words({{4, 0}, {5, 3}}, 40));
  EXPECT_FALSE(Shown(frame->tablesLeftText_));
  EXPECT_TRUE(subSystemGot.empty());
}

TEST_F(MatchScreensTest, ShortOrEmptyRecordsAreReadAsZeros) {
  Start(true);
  frame->OnTablesLeft({});
  // Twenty bytes end just after word 4, so the flag can be read while the text's place at byte 28
  // lies beyond the record.
  frame->OnTablesLeft(Words({{4, 1}}, 20));  // a flag but no name: an empty picture
  // Three bytes do not make up even one word, yet the dialog still has to come up. It waits for an
  // engine tick, hence the short run before the check.
  frame->OnMatchResultNotice(std::vector<uint8_t>(3, 0xFF));
  RunFor(100);
  EXPECT_TRUE(Shown(frame->resultDialog_));
}

TEST_F(MatchScreensTest, TheEndAndTheResultComeOneAfterTheOtherInTheirOrder) {
  Start(true);
  app.CmdLine().chair = 0;
  app.Match(0).userId = 501;
  // Word 3 names the user, 4 the status, 5 the rank and 9 the award. Words 45, 46 and 47 are
  // copied into that user's match record at 96, 100 and 264, as checked below. The user id must
  // equal the record's for the copy to reach it.
  const std::vector<uint8_t> result = Words({{3, 501}, {4, 1}, {5, 3}, {9, 0}, {45, 4}, {46, 77}, {47, 900}}, 224);
  frame->OnMatchEndedNotice(Words({{0, 1}}, 40));
  frame->OnMatchResultNotice(result);
  // Both notices have been given, but nothing is drawn inside the calls, so neither can overtake
  // the other.
  EXPECT_FALSE(Shown(frame->matchAnimation_));  // each comes on an engine tick
  RunFor(100);
  EXPECT_EQ(static_cast<int>(frame->matchAnimation_->GetWidth()), BoardWidth("animation_MatchEnd"));
  EXPECT_TRUE(Shown(frame->resultDialog_));
  EXPECT_TRUE(Shown(frame->resultShade_));
  EXPECT_EQ(IdsOf(mainGameGot), (std::vector<uint32_t>{shell::EVENT_MATCH_RESULT_ARRIVED,
                                                       shell::EVENT_RESULT_DIALOG_UP}));
  EXPECT_EQ(app.FinalRank(), 3);
  EXPECT_EQ(app.MatchResultStatus(), 1);
  EXPECT_EQ(shell::MatchRecordWordAt(app.Match(0), 96), 4);
  EXPECT_EQ(shell::MatchRecordWordAt(app.Match(0), 100), 77);
  EXPECT_EQ(shell::MatchRecordWordAt(app.Match(0), 264), 900);
  // The whole list of sounds is searched, so the test does not depend on which sound was played
  // last.
  EXPECT_NE(std::find(music->played.begin(), music->played.end(), "Snd_GameWin"), music->played.end());
  const EngineRect r = MainGameRect();
  EXPECT_EQ(frame->resultDialog_->GetX(), r.left + (r.right - r.left) / 2);
  // The centre lies three fifths of the way down the table. The multiplication comes before the
  // integer division; the other way round would drop pixels.
  EXPECT_EQ(frame->resultDialog_->GetY(), r.top + 3 * (r.bottom - r.top) / 5);
  // A second result while the dialog is up only tells the table view.
  mainGameGot.clear();
  frame->OnMatchResultNotice(result);
  RunFor(100);
  EXPECT_EQ(IdsOf(mainGameGot), (std::vector<uint32_t>{shell::EVENT_MATCH_RESULT_ARRIVED}));
}

// The hall's match block with the award page address: its text at word 50.
std::vector<uint8_t> MatchBlockWithAwardAddress(const std::string& address) {
  // The block is 370 words of zeros and the address begins at byte 200. The zeros behind it end
  // the text, so the address must stay shorter than the 1280 bytes that remain.
  std::vector<uint8_t> block(370 * 4, 0);
  std::copy(address.begin(), address.end(), block.begin() + 50 * 4);
  return block;
}

TEST_F(MatchScreensTest, TheResultButtonsOpenTheAwardOrExchangePageInTheHall) {
  app.SetMatchBlock(MatchBlockWithAwardAddress("https://award.example.test/m?id=9"));
  Start(true);
  // Word 9 is the award id, and the 5 comes back as awardid=5 in the opened address. The exchange
  // page's address carries no id.
  frame->ShowMatchResult(Words({{9, 5}}, 224));
  Tick();
  const double buttonY = frame->resultDialog_->GetBottom() - 10 - 10;  // 20-pixel button, 10 above the edge
  ClickAt(static_cast<int>(frame->resultDialog_->GetX()), static_cast<int>(buttonY));
  ASSERT_EQ(pages.hall.size(), 1u);
  EXPECT_EQ(pages.hall[0], "https://award.example.test/m?id=9&act=lj&awardid=5 1");
  frame->OpenExchangePage();
  EXPECT_EQ(pages.hall[1], "https://award.example.test/m?id=9&act=dj 1");
  // This point near the upper right corner lies on the dialog's close button, which closes the
  // game and not just the dialog.
  ClickAt(static_cast<int>(frame->resultDialog_->GetRight() - 20), static_cast<int>(frame->resultDialog_->GetTop() + 20));
  EXPECT_EQ(Closes(), 1u);
}

TEST_F(MatchScreensTest, AResultWithAwardIdZeroOffersTheExchangePageInItsPlace) {
  app.SetMatchBlock(MatchBlockWithAwardAddress("https://award.example.test/m?id=9"));
  Start(true);
  // With award id 0, a click on the same spot as in the previous test opens the exchange page, so
  // the two buttons share one place.
  frame->ShowMatchResult(Words({{9, 0}}, 224));
  Tick();
  const double buttonY = frame->resultDialog_->GetBottom() - 10 - 10;  // 20-pixel button, 10 above the edge
  ClickAt(static_cast<int>(frame->resultDialog_->GetX()), static_cast<int>(buttonY));
  ASSERT_EQ(pages.hall.size(), 1u);
  EXPECT_EQ(pages.hall[0], "https://award.example.test/m?id=9&act=dj 1");
}

TEST_F(MatchScreensTest, TheQuitBoardSitsOnTheTableWithItsButtonsInTheirPlaces) {
  Image("bit_SureQuit", 120, 40);
  Image("btn_gameset_cancel", 40, 20, 0xFF10A010, 4);
  Start(true);
  frame->ShowQuitBoard();
  Tick();
  // The 270 x 200 board centred on the table; the buttons' centres 145 (OK,
  // 60 wide) and 200 (Cancel, 40 wide) pixels right of its left edge and 163
  // below its top (20 high): each is hit just inside its edges.
  const EngineRect r = MainGameRect();
  // Half of 270 and half of 200 are taken off the table's centre to get the board's upper left
  // corner, from which the click points are counted.
  const int left = r.left + (r.right - r.left) / 2 - 135;
  const int top = r.top + (r.bottom - r.top) / 2 - 100;
  ASSERT_TRUE(Shown(frame->quitBoard_));
  EXPECT_EQ(frame->quitBoard_->GetLeft(), left);
  EXPECT_EQ(frame->quitBoard_->GetTop(), top);
  // OK covers 115 to 175 across and 153 to 173 down. The two clicks fall one pixel inside opposite
  // corners, so a shifted or resized button misses at least one. Both are counted, so OK leaves
  // the board up.
  ClickAt(left + 116, top + 154);
  ClickAt(left + 174, top + 172);
  EXPECT_EQ(Closes(), 2u);
  // Cancel covers 180 to 220 across. It hides the board, so the board has to be shown again before
  // the opposite corner can be tried.
  ClickAt(left + 219, top + 172);
  Tick();
  EXPECT_FALSE(Shown(frame->quitBoard_));
  frame->ShowQuitBoard();
  Tick();
  ASSERT_TRUE(Shown(frame->quitBoard_));
  ClickAt(left + 181, top + 154);
  Tick();
  EXPECT_FALSE(Shown(frame->quitBoard_));
  // Still the two closes from OK: cancelling hides the board without closing the game.
  EXPECT_EQ(Closes(), 2u);
}

}  // namespace
}  // namespace screens_test
