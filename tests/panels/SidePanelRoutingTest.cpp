// Every routed event reaches its call on the bars or the application; ids
// outside the table change nothing. Records are written here by hand.

#include <cstring>

#include "net/GameNotifySink.h"
#include "panels/side/SidePanelEvents.h"
#include "shell/frame/GameFrameEvents.h"
#include "tests/panels/SidePanelFixture.h"

namespace panels_test {
namespace {

using namespace panels;

// Table-driven tests that feed the side panel events and compare the calls it makes with the calls
// expected. A case names an event id and a kind of parameter; the Routing fixture turns the kind
// into a pointer and a size, and a recording panel handles the event. Calls on the bars land in
// log and calls on the application in app.calls, so a test that reuses one panel for several
// events must clear both or expect them to accumulate. Later tests cover the notification entry
// point, records that are too short, and heap texts whose ownership passes to the panel.
struct RouteCase {
  const char* what;
  uint32_t id;
  // Builds the event's parameters; the record lives in the fixture.
  enum { NONE, PLAYER, TEXT, HEAP_TEXT, RECORD } kind;
  // Call names without arguments, the bars' calls before the application's; an empty list means
  // that the event must cause no recorded call.
  std::vector<std::string> expected;
  // Words of a record case (index, value), beside the text "hi" at byte 48.
  std::vector<std::pair<size_t, int32_t>> words = {};
};

// Keeps the records as members because the panel gets a bare address: a local of ParamsFor would
// be gone before HandleEvent reads it.
class Routing : public SidePanelFixture {
 protected:
  // Parameters for a case: a 320-byte player record of user 2002 at table 3,
  // or a 96-byte notification record with the case's words.
  std::pair<uintptr_t, uintptr_t> ParamsFor(const RouteCase& c) {
    switch (c.kind) {
      case RouteCase::PLAYER:
        // A fresh record for each case, so words set by an earlier case do not carry over.
        // Assigning it ends the use of the address returned before.
        player = Record(320);
        player.Word(0, kOther).Word(35, 3);
        return {player.Address(), player.data.size()};
      case RouteCase::TEXT:
        // A string literal has static storage, so an event of this kind must not free its text,
        // unlike HEAP_TEXT.
        return {reinterpret_cast<uintptr_t>("文字"), 0};
      case RouteCase::HEAP_TEXT: {
        // Five bytes: "abcd" and its terminator. The block is not deleted here, because the panel
        // takes it over with the event.
        char* heap = new char[5];
        std::memcpy(heap, "abcd", 5);
        return {reinterpret_cast<uintptr_t>(heap), 0};
      }
      case RouteCase::RECORD:
        record = Record(96);
        record.Text(48, "hi");
        for (const auto& [index, value] : c.words) record.Word(index, value);
        return {record.Address(), record.data.size()};
      default:
        return {0, 0};
    }
  }
  Record player{320}, record{96};
};

TEST_F(Routing, EachEventReachesItsCallAndNothingElse) {
  // The rows run in order on one panel, so whatever state a row leaves in it is seen by the rows
  // after it. A row without words leaves its record zero-based apart from the text.
  const std::vector<RouteCase> cases = {
      {"clear button", CMD_CLEAR_CHAT, RouteCase::NONE, {"chat.ClearText"}},
      {"face button", CMD_TOGGLE_FACES, RouteCase::NONE, {"chat.ToggleFacePicker"}},
      {"complaint button", CMD_COMPLAINT, RouteCase::NONE, {"OpenUrlInHall"}},
      {"safe-box button", CMD_DEPOSIT_MENU, RouteCase::NONE,
       {"input.ToggleDepositMenu", "input.LoadQuickSetAmounts", "input.UpdateDepositMenu"}},
      {"player seated", shell::EVENT_PLAYER_SEATED, RouteCase::PLAYER, {"AddChatLine"}},
      {"looker-on arrived", shell::EVENT_LOOKER_ON_ARRIVED, RouteCase::PLAYER, {"AddChatLine"}},
      {"player left", shell::EVENT_PLAYER_LEFT_SEAT, RouteCase::PLAYER, {"AddChatLine", "ResetRoundHistory"}},
      {"looker-on left", shell::EVENT_LOOKER_ON_LEFT, RouteCase::PLAYER, {"AddChatLine"}},
      {"table assigned", shell::EVENT_TABLE_ASSIGNED, RouteCase::NONE, {"AddChatLine", "ResetRoundHistory"}},
      {"table changed", shell::EVENT_TABLE_CHANGED, RouteCase::NONE, {"AddChatLine", "ResetRoundHistory"}},
      {"silver changed", shell::EVENT_SILVER_CHANGED, RouteCase::RECORD, {"AddChatLine"}, {{2, 1}}},
      {"hall text", shell::EVENT_CHAT_LINE, RouteCase::TEXT, {"chat.AppendRawText"}},
      {"chat message", net::EVT_TEXT_201210, RouteCase::RECORD, {"chat.AppendText"}},
      {"chat line of kind 2", net::EVT_SUBSYSTEM_211200, RouteCase::RECORD, {"chat.AppendText"}, {{2, 2}}},
      {"advert address", net::EVT_NOTICE_TEXT, RouteCase::HEAP_TEXT, {}},
      {"amulet", net::EVT_MATCH_211900, RouteCase::RECORD, {"chat.AppendRawText"}, {{0, 1}, {1, kMember}, {9, 5}}},
      {"lottery status A", net::EVT_MATCH_214100, RouteCase::RECORD, {"AddChatLine"}},
      {"lottery status B", net::EVT_MATCH_214101, RouteCase::RECORD, {"AddChatLine"}},
      {"lottery result", net::EVT_MATCH_214102, RouteCase::RECORD, {"AddChatLine"}, {{2, 5}}},
      {"broadcast", net::EVT_MATCH_214103, RouteCase::RECORD, {"AddChatLine"}, {{4, 1}}},
      {"server text", net::EVT_ERROR_TEXT, RouteCase::RECORD, {"AddChatLine"}},
      {"task award", net::EVT_MATCH_214110, RouteCase::RECORD, {"AddChatLine"}},
      {"notice text", 80000072, RouteCase::TEXT, {"chat.AppendLine"}},
      {"face clicked, input empty", CMD_FACE_PICKED, RouteCase::TEXT, {"input.ClearInput", "SendChatRequest"}},
      {"face right-clicked", CMD_FACE_PICKED_TO_INPUT, RouteCase::TEXT, {"input.SetInputText"}},
      {"send button", CMD_INPUT_SEND, RouteCase::NONE, {"input.SubmitInput"}},
      {"edit's Enter", CMD_INPUT_SUBMIT, RouteCase::HEAP_TEXT, {"input.ClearInput", "SendChatRequest"}},
      {"quick-chat button", CMD_QUICK_CHAT, RouteCase::NONE, {"input.ToggleQuickChatList"}},
      {"quick phrase", CMD_QUICK_PHRASE, RouteCase::TEXT, {"input.ClearInput", "SendChatRequest"}},
      {"clear in match mode", shell::EVENT_CLEAR_CHAT, RouteCase::NONE, {"chat.ClearText"}},
      {"deposit changed", shell::EVENT_DEPOSIT_CHANGED, RouteCase::RECORD, {"AddChatLine"}, {{1, 1}}},
      {"user list refresh (no user list)", shell::EVENT_REFRESH_USER_LIST, RouteCase::NONE, {}},
      {"match events (no match list)", 80000022, RouteCase::NONE, {}},
      {"engine's own id", EVENT_MOUSE_ENTER, RouteCase::NONE, {}},
      {"unknown id", 12345, RouteCase::RECORD, {}},
  };
  RecordingPanel* panel = MakeRecordingPanel();
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops what the previous row, or for the first row the making of the panel, has recorded.
    log.clear();
    app.calls.clear();
    const auto [p1, p2] = ParamsFor(c);
    EngineEvent ev{panel->GetId(), c.id, p1, p2};
    // The result is 1 for the unknown id as well, so it does not tell whether an event was routed;
    // only the recorded calls do.
    EXPECT_EQ(panel->HandleEvent(&ev), 1);
    // The calls of the bars, then of the application, by name (the lines
    // themselves are the lines test's concern).
    std::vector<std::string> got;
    // The two lists are joined one after the other, so the order is checked within each list but
    // not between them: "input.ClearInput", "SendChatRequest" would match even if the request came
    // first.
    for (const auto* calls : {&log, &app.calls}) {
      // Cuts at the first space, so "chat.AppendText  <c=..." becomes "chat.AppendText". A call
      // without arguments has no space, and find's npos then keeps it whole.
      for (const std::string& call : *calls) got.push_back(call.substr(0, call.find(' ')));
    }
    EXPECT_EQ(got, c.expected);
    // Several rows send chat. Without this step the second of them would fall within the send
    // interval and its SendChatRequest would be held back.
    clock->Advance(panels::CHAT_INTERVAL_MS);
  }
}

// Enters through the three-argument HandleEvent of net::IEventTarget, which the cast selects,
// instead of passing an EngineEvent. The whole call is compared here, not only its name, so the
// sender's name, the colours and the added line end count too.
TEST_F(Routing, TheNotificationSinksWayInUsesTheSameTable) {
  RecordingPanel* panel = MakeRecordingPanel();
  // Just long enough: the text starts at byte 48, which leaves 12 bytes for "hello" and its
  // terminator.
  Record chat(60);
  chat.Word(0, kOther).Text(48, "hello");
  static_cast<net::IEventTarget*>(panel)->HandleEvent(net::EVT_TEXT_201210, chat.Address(), chat.data.size());
  EXPECT_EQ(log, (std::vector<std::string>{"chat.AppendText  <c=15098910>张三说: <c=4210752>hello\n"}));
}

TEST_F(Routing, AShortRecordIsDroppedWithoutReadingIt) {
  RecordingPanel* panel = MakeRecordingPanel();
  // One byte short of each record's last field; ASan would catch a read past it.
  const std::vector<std::pair<uint32_t, size_t>> shortRecords = {
      {net::EVT_TEXT_201210, 47},        {net::EVT_SUBSYSTEM_211200, 35}, {shell::EVENT_SILVER_CHANGED, 23},
      {shell::EVENT_DEPOSIT_CHANGED, 43}, {net::EVT_MATCH_211900, 67},     {net::EVT_MATCH_214100, 39},
      {net::EVT_MATCH_214102, 47},       {net::EVT_MATCH_214103, 51},     {net::EVT_ERROR_TEXT, 15},
      {net::EVT_MATCH_214110, 35},       {shell::EVENT_PLAYER_SEATED, 319}, {shell::EVENT_PLAYER_LEFT_SEAT, 0},
  };
  // Neither list is cleared inside the loop, so one stray call fails its own id and every id after
  // it; the first trace reported is the one to look at.
  for (const auto& [id, size] : shortRecords) {
    SCOPED_TRACE(id);
    auto bytes = std::make_unique<uint8_t[]>(size + 1);
    // A filler that is not zero, so the fields of a dropped record would not pass for empty ones.
    std::memset(bytes.get(), 0x41, size + 1);
    // Size 0 goes with a null address, the case of an event that brings no record at all.
    Send(panel, id, size != 0 ? reinterpret_cast<uintptr_t>(bytes.get()) : 0, size);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(app.calls.empty());
  }
}

// The clock stands still throughout, so "second" arrives 0 ms after "first" and is refused, while
// "" has nothing to send. The panel owns each block whatever becomes of its text.
TEST_F(Routing, ARefusedOrEmptyHeapTextIsStillFreed) {
  RecordingPanel* panel = MakeRecordingPanel();
  // Rate-limited and empty: the leak checker sees both blocks freed.
  for (const char* text : {"first", "second", ""}) {
    // The extra byte holds the terminator, so even "" is a real one-byte block that has to be
    // freed.
    char* heap = new char[std::strlen(text) + 1];
    std::strcpy(heap, text);
    Send(panel, CMD_INPUT_SUBMIT, reinterpret_cast<uintptr_t>(heap), 0);
  }
  EXPECT_EQ(app.sent, std::vector<std::string>{"first"});
}

}  // namespace
}  // namespace panels_test
