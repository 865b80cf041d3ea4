// The ways out of the table, through the real request client against the
// local game server on loopback: the leave decision with its confirmations,
// the leave request and the window closing, the exit request with a reason
// and the answer to another player's, and the match buttons.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "net/MahjongNotifySink.h"
#include "net/MahjongRequestClient.h"
#include "platform/LittleEndian.h"
#include "platform/MessageLoop.h"
#include "platform/MessageQueue.h"
#include "platform/ProgramFolder.h"
#include "shell/app/GameAppServices.h"
#include "shell/frame/GameFrameEvents.h"
#include "shell/frame/GameView.h"
#include "shell/frame/SkinDialogs.h"
#include "tests/game_frame/FrameFixture.h"
#include "tests/shell/ScratchFolder.h"
#include "tests/support/LoopbackConnect.h"
#include "localgame/GameServer.h"

namespace gameframe {
namespace {

using localgame::PayloadBuilder;
using localgame::ScriptedReply;
using localgame::GameServer;
using localgame::WireMessage;

// SetUp writes this key as Slot2 of the scratch qomi.ini; the server reads it back from there and
// the client is pointed at the same file, so both ends hold the same key.
constexpr const char* GAME_KEY = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
constexpr uint32_t REQ_LEAVE_CHECK = 201130;
constexpr uint32_t REQ_LEAVE_GAME = 201125;
constexpr uint32_t REQ_EXIT_REQUEST = 201212;
constexpr uint32_t REQ_EXIT_ANSWER = 201213;
// The leave decision goes on to the room and game state only after this reply code. With another
// answer the frame sends the leave request at once.
constexpr uint32_t LEAVE_CHECK_OK = 210030;
// As the reply to the leave request this keeps the window open and brings up a message box
// instead.
constexpr uint32_t LEAVE_RESULT_PENDING = 210087;

// The side panel as the frame talks to it: chat lines are kept.
struct RecordingPanel : CEngineArea {
  // param1 carries a pointer to the text. The line is copied into a string here, so the tests can
  // read it after the sender's buffer is gone, and the event still goes on to the base class.
  int32_t HandleEvent(EngineEvent* ev) override {
    if (ev->eventId == shell::EVENT_CHAT_LINE) chat.emplace_back(reinterpret_cast<const char*>(ev->param1));
    return CEngineArea::HandleEvent(ev);
  }
  std::vector<std::string> chat;
};

// The skinned boxes as plain registered blocks; the forced-quit prompt's
// arguments are kept.
struct RecordingDialogs : shell::SkinDialogFactory {
  // Builds nothing: the tests read message boxes from the frame's own boxes list.
  CEngineBlock* BuildMessageBox(CEngineActor*, const shell::MessageBoxSpec&) override { return nullptr; }
  CEngineBlock* BuildExitRequest(CEngineActor*, const std::string&, const std::string&, const std::string&,
                                 const EngineEvent&, const EngineEvent&, int32_t) override {
    return nullptr;
  }
  // Returns a real block, registered with its creator, because the frame goes on to show, place
  // and stack it. The arguments are copied into prompts, so its length tells how often a prompt
  // was built.
  CEngineBlock* BuildForcedQuitReason(CEngineActor* creator, const std::string& message, const EngineEvent& ok,
                                      const EngineEvent& cancel, int32_t lines, int32_t maxBytes,
                                      const std::string& title) override {
    auto* box = new CEngineBlock;
    creator->AddObject(box);
    box->Resize(300, 200);
    prompts.push_back(Prompt{message, ok, cancel, lines, maxBytes, title, box});
    return box;
  }
  struct Prompt {
    std::string message;
    EngineEvent ok, cancel;
    int32_t lines, maxBytes;
    std::string title;
    CEngineBlock* box;
  };
  std::vector<Prompt> prompts;
};

// Runs a started frame against a real client and server over loopback. Tests script replies and
// application state, trigger an exit, then compare three records: requests the server received,
// boxes or prompts offered, and calls made on the window.
class LeaveFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the settings file must exist before the key is read, the server needs its
    // key and default answers before the client connects, and the panel factory and dialogs must
    // be installed before Start creates the frame's children.
    platform::SetProgramFolder(folder_.Path());
    folder_.Write("qomi.ini", std::string("[NETKEYS]\r\nSlot2=") + GAME_KEY + "\r\n");
    localgame::Key key;
    ASSERT_TRUE(GameServer::KeyFromSettings(folder_.Path() + "qomi.ini", 2, key));
    server_ = std::make_unique<GameServer>(key);
    server_->AnswerFrameworkDefaults();
    client_.SetApp(&services_);
    sink_.SetApp(&services_);
    ASSERT_TRUE(testsupport::ConnectOnLoopback(client_, *server_, folder_.Path() + "qomi.ini"));

    f_.app.CmdLine().userId = 777;
    f_.app.CmdLine().chair = 1;
    f_.requests = &client_;
    // panel_ stays null until the frame calls this factory.
    shell::InstallSidePanelFactory([this] { return panel_ = new RecordingPanel; });
    shell::InstallSkinDialogs(&dialogs_);
    f_.Start();
  }
  void TearDown() override {
    // The factory captures this fixture and the dialogs are one of its members, so both hooks are
    // cleared before the fixture is destroyed; otherwise the next test would start with dangling
    // pointers.
    shell::InstallSidePanelFactory(nullptr);
    shell::InstallSkinDialogs(nullptr);
    client_.Disconnect();
    server_->StopServing();
    platform::SetProgramFolder("");
  }

  // Calls the handler directly instead of queueing, so the frame's reaction is complete when this
  // returns. Only requests sent without waiting may still be on their way; Take is for those.
  void Send(uint32_t eventId, uintptr_t param1 = 0, uintptr_t param2 = 0) {
    EngineEvent ev{f_.frame->GetId(), eventId, param1, param2};
    f_.frame->HandleEvent(&ev);
  }
  // The ids of the requests the server has received, in order.
  std::vector<uint32_t> Requests() {
    std::vector<uint32_t> ids;
    for (const WireMessage& m : server_->Received()) ids.push_back(m.MessageId());
    return ids;
  }
  // Requests sent without waiting reach the server a little later.
  WireMessage Take(uint32_t id) {
    WireMessage m;
    // EXPECT, since a function returning a value cannot use ASSERT. If the request never comes,
    // the caller gets an empty message, so callers check the size before reading fields.
    EXPECT_TRUE(server_->TakeRequest(id, m)) << id;
    return m;
  }
  void AllowLeaveCheck(uint32_t roomType = 0) {
    // The payload is a single 32-bit word at offset 0, the room type flags; 0 sets none of them.
    server_->SetReply(REQ_LEAVE_CHECK, ScriptedReply{LEAVE_CHECK_OK, PayloadBuilder(4).Word(0, roomType).Bytes()});
  }
  bool Closed() const {
    return std::find(f_.window.calls.begin(), f_.window.calls.end(), "PostClose") != f_.window.calls.end();
  }

  ScratchFolder folder_;
  std::unique_ptr<GameServer> server_;
  FrameFixture f_{MakeRect(0, 0, 1366, 728)};
  net::CMahjongRequestClient client_;
  net::CMahjongNotifySink sink_;
  // Declared after the application, client and sink because it is built from references or
  // pointers to them.
  shell::GameAppServices services_{f_.app, &client_, &sink_};
  RecordingPanel* panel_ = nullptr;
  RecordingDialogs dialogs_;
};

TEST_F(LeaveFlow, ALookerOnLeavesWithoutTheLeaveCheck) {
  f_.app.CmdLine().lookerOn = 1;
  f_.frame->OnExitRequest();
  EXPECT_EQ(Requests(), std::vector<uint32_t>{REQ_LEAVE_GAME});
  EXPECT_TRUE(Closed());
}

TEST_F(LeaveFlow, ARefusedLeaveCheckLeavesThroughTheLeaveRequest) {
  f_.frame->OnExitRequest();  // the server answers the check with 10, not its success code
  EXPECT_EQ(Requests(), (std::vector<uint32_t>{REQ_LEAVE_CHECK, REQ_LEAVE_GAME}));
  EXPECT_TRUE(Closed());
}

TEST_F(LeaveFlow, AMissingServerLeavesAtOnceToo) {
  // With no connection neither request can be answered, and the player must still get out.
  client_.Disconnect();
  f_.frame->OnExitRequest();
  EXPECT_TRUE(Closed());
}

TEST_F(LeaveFlow, WithinThirtySecondsOfAnExitRequestOnlyTheReminder) {
  AllowLeaveCheck();
  f_.app.SetGameRunning();
  f_.app.NoteExitRequestSent(f_.frame->GetTime());
  // 30000 - 12500 leaves 17500 ms, which the reminder shows as 18 seconds, not cut down to 17.
  f_.engine->clock->Advance(12500);
  f_.frame->OnExitRequest();
  ASSERT_EQ(panel_->chat.size(), 1u);
  EXPECT_EQ(panel_->chat[0], " <c=2906200>已经请求退出，请耐心等候其他玩家回应(18秒)。\r\n");
  // The check still goes out first; the reminder replaces only what would follow it.
  EXPECT_EQ(Requests(), std::vector<uint32_t>{REQ_LEAVE_CHECK});
  EXPECT_TRUE(f_.frame->boxes.empty());
  EXPECT_FALSE(Closed());
}

TEST_F(LeaveFlow, AfterTwoExitRequestsThePenaltyBoxLeadsToLeaving) {
  AllowLeaveCheck();
  f_.app.SetGameRunning();
  // Two notes bring the count to the limit of two requests. Each also sets the last request time,
  // which would lead to the thirty-second reminder, so that time is cleared afterwards.
  f_.app.NoteExitRequestSent(1);
  f_.app.NoteExitRequestSent(2);
  f_.app.SetLastExitRequestTime(0);  // refused by the other player
  f_.frame->OnExitRequest();
  ASSERT_EQ(f_.frame->boxes.size(), 1u);
  const BoxCall& box = f_.frame->boxes[0];
  EXPECT_EQ(box.text, "游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？");
  ASSERT_TRUE(box.ok.has_value());
  // The box itself sends nothing: its OK button carries the leave event, which the test then
  // delivers by hand to stand for the press.
  EXPECT_EQ(*box.ok, (EngineEvent{f_.frame->GetId(), shell::EVENT_LEAVE_GAME, 0, 0}));
  EXPECT_FALSE(box.cancel.has_value());
  EXPECT_EQ(box.seconds, 5);
  EXPECT_EQ(box.style, 0x35u);
  EXPECT_EQ(box.face, "jqf疑问");
  EXPECT_FALSE(Closed());

  Send(box.ok->eventId);
  EXPECT_EQ(Requests(), (std::vector<uint32_t>{REQ_LEAVE_CHECK, REQ_LEAVE_GAME}));
  EXPECT_TRUE(Closed());
}

TEST_F(LeaveFlow, ANoLeavingRoomToldByTheLeaveCheckOnlyShowsItsMessage) {
  // The flag arrives in the room type word of the check's reply, not from the local room settings.
  AllowLeaveCheck(0x4000);
  f_.app.Room().optionA = 0x2;  // no exit requests in this room
  f_.frame->OnExitRequest();
  ASSERT_EQ(f_.frame->boxes.size(), 1u);
  const BoxCall& box = f_.frame->boxes[0];
  EXPECT_EQ(box.text, "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)");
  // Without an OK event, closing the box cannot lead to leaving.
  EXPECT_FALSE(box.ok.has_value());
  EXPECT_EQ(box.seconds, 5);
  EXPECT_EQ(box.style, 0x31u);
  EXPECT_EQ(box.face, "jqf打牌");
  EXPECT_EQ(Requests(), std::vector<uint32_t>{REQ_LEAVE_CHECK});
  EXPECT_FALSE(Closed());
}

TEST_F(LeaveFlow, ARefusedLeaveRequestKeepsThePlayerWithTheServersReason) {
  server_->SetReply(REQ_LEAVE_GAME, ScriptedReply{LEAVE_RESULT_PENDING, {}});
  Send(shell::EVENT_LEAVE_GAME);
  ASSERT_EQ(f_.frame->boxes.size(), 1u);
  EXPECT_EQ(f_.frame->boxes[0].text, "离开游戏失败，请等待本局结果提交。");
  EXPECT_EQ(f_.frame->boxes[0].style, 0u);
  EXPECT_EQ(f_.frame->boxes[0].seconds, 5);
  EXPECT_FALSE(Closed());
}

TEST_F(LeaveFlow, TheLeaveRequestCarriesMyUserAndChair) {
  Send(shell::EVENT_LEAVE_GAME);
  const WireMessage leave = Take(REQ_LEAVE_GAME);
  ASSERT_GE(leave.data.size(), 24u);
  EXPECT_TRUE(Closed());
  // The leaving user and chair, then my own user in the leave block.
  EXPECT_EQ(platform::ReadLe32(leave.data.data() + 0), 777u);
  EXPECT_EQ(platform::ReadLe32(leave.data.data() + 12), 1u);
  EXPECT_EQ(platform::ReadLe32(leave.data.data() + 28), 777u);
}

TEST_F(LeaveFlow, TheForcedQuitReasonGoesOutAndCounts) {
  // 60 bytes of text, the prompt's maxBytes, and the terminating zero.
  const uintptr_t reason = NewEventBlock(61);
  std::strcpy(reinterpret_cast<char*>(reason), "有急事");
  f_.engine->clock->Advance(1000);
  Send(shell::EVENT_FORCE_QUIT_OK, reason);  // the frame frees the reason
  const WireMessage request = Take(REQ_EXIT_REQUEST);
  ASSERT_GE(request.data.size(), 84u);
  EXPECT_STREQ(reinterpret_cast<const char*>(request.data.data() + 20), "有急事");
  EXPECT_EQ(f_.app.ExitRequestCount(), 1);
  EXPECT_EQ(f_.app.LastExitRequestTime(), f_.frame->GetTime());
}

TEST_F(LeaveFlow, TheAnswerToAnotherPlayersExitRequest) {
  // The two parameters land in the request at bytes 16 and 20, in that order.
  Send(shell::EVENT_EXIT_ANSWER, 502, 1);
  const WireMessage answer = Take(REQ_EXIT_ANSWER);
  ASSERT_GE(answer.data.size(), 24u);
  EXPECT_EQ(platform::ReadLe32(answer.data.data() + 16), 502u);
  EXPECT_EQ(platform::ReadLe32(answer.data.data() + 20), 1u);
}

TEST_F(LeaveFlow, WhileExitRequestsAreAllowedTheReasonPromptIsOfferedOnce) {
  AllowLeaveCheck();
  // A running game with no exit request noted yet: neither the reminder nor the penalty box
  // applies, so the prompt is the remaining way.
  f_.app.SetGameRunning();
  f_.frame->OnExitRequest();
  ASSERT_EQ(dialogs_.prompts.size(), 1u);
  const RecordingDialogs::Prompt& prompt = dialogs_.prompts[0];
  EXPECT_EQ(prompt.message,
            "游戏还没结束，强退操作将扣除大量积分。输入理由请求其他玩家同意。（最多30个汉字，最多请求2次）");
  EXPECT_EQ(prompt.ok, (EngineEvent{f_.frame->GetId(), shell::EVENT_FORCE_QUIT_OK, 0, 0}));
  EXPECT_EQ(prompt.cancel, (EngineEvent{f_.frame->GetId(), shell::EVENT_FORCE_QUIT_CANCEL, 0, 0}));
  EXPECT_EQ(prompt.maxBytes, 60);
  EXPECT_EQ(prompt.title, "请求强退");
  EXPECT_TRUE(prompt.box->IsShown());
  // Above the back pieces at 1000 but below the window's edges and title bar, which start at
  // 100000.
  EXPECT_EQ(prompt.box->GetZ(), 90000.0);
  // Centred on the table (1, 25, 1366 - 282 - 1, 724) without a splitter image.
  EXPECT_EQ(prompt.box->GetX(), (1 + 1083) / 2);
  // Integer division: 749 / 2 gives 374.
  EXPECT_EQ(prompt.box->GetY(), (25 + 724) / 2);
  EXPECT_TRUE(f_.frame->boxes.empty());

  // Shown already: not again. Cancelled: the next attempt builds a new one.
  f_.frame->ShowForceQuitDialog();
  EXPECT_EQ(dialogs_.prompts.size(), 1u);
  Send(shell::EVENT_FORCE_QUIT_CANCEL);
  f_.frame->ShowForceQuitDialog();
  EXPECT_EQ(dialogs_.prompts.size(), 2u);
}

TEST_F(LeaveFlow, InASilverRoomTheReasonPromptNamesSilver) {
  // Calling the dialog directly needs no server reply, so only the room type decides the wording.
  f_.app.Room().roomType = 0x4;
  f_.frame->ShowForceQuitDialog();
  ASSERT_EQ(dialogs_.prompts.size(), 1u);
  EXPECT_NE(dialogs_.prompts[0].message.find("扣除大量银两。"), std::string::npos);
}

TEST_F(LeaveFlow, CloseButtonsAskTheWindowToClose) {
  // Both events only ask the window to close; the leave decision and its requests do not run here.
  Send(shell::EVENT_FRAME_CLOSE);
  Send(shell::EVENT_CLOSE_WINDOW);
  EXPECT_EQ(f_.window.calls, (std::vector<std::string>{"PostClose", "PostClose"}));
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace gameframe
