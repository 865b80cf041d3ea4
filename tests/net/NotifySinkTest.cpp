// The notification sink: every framework and family notification reaching
// its handler with the right fields (recording stand-ins for the application
// and its screens), the malformed payloads that must change nothing, and
// notifications pushed by the local game server over loopback.
#include <gtest/gtest.h>

#include "tests/support/RequestClientFixture.h"

namespace {

using localgame::PayloadBuilder;
using Lines = std::vector<std::string>;

// The fixture seats 501 on chair 1 and 502 on chair 0 of table 12 before each row, so the ids in
// the expected text follow from these: d502 and u502 are the other player, d501 and u501 are the
// user of this client.
constexpr uint32_t kMe = 501, kOther = 502, kTable = 12;

// One row of the dispatch table. The expected list is compared as a whole, so a missing, extra or
// reordered call fails the row. An empty list means that the notification is accepted and nothing
// is called.
struct SinkCase {
    const char* name;
    uint32_t id;
    std::vector<uint8_t> data;
    Lines expected;  // the calls, in order
};

// The payload grows to reach the offset and the text ends with a NUL. TextAt(8, "soon") therefore
// puts the text behind two head words. Rows that test text without its NUL use the builder
// directly.
std::vector<uint8_t> TextAt(size_t offset, const std::string& text) { return PayloadBuilder().Text(offset, text).Bytes(); }

// A call is written as its name and its arguments, joined by colons. A number at the end is often
// the size of the data passed on: three bytes 'e', 'r', 0 give "MainGame:80000070:3". Neighbouring
// rows often differ in one word, and that word decides the outcome. With word 28 at 12 a player
// leaving is handled, with 13 the notification belongs to another table. An exit answer with word
// 20 at 1 is agreed, with 0 refused.
const std::vector<SinkCase>& Cases() {
    // The closed-hours rows hold the window count at byte 8, eight start times from byte 28 and
    // eight end times from byte 60, so window i pairs the words at 28 + 4i and 60 + 4i. Times are
    // hours times 100 plus minutes: start 830 and end 1100 print as 8点30分 ~ 11点00分. A count of 9
    // is cut to the eight windows the layout has room for, which fill 60 + 4 * 8 = 92 bytes. With
    // count 0 the 12-byte head is enough and the list of hours is left out.
    static const std::vector<SinkCase> cases = {
        {"error text", 60031, {'e', 'r', 0}, {"MainGame:80000070:3", "SubSystem:80000070:3"}},
        {"call to me", 201200, PayloadBuilder(20).Word(0, kOther).Word(16, kMe).Bytes(),
         {"AddChatLine: d502呼叫 <c=32768>d501\n", "PlaySound:SndAhoo"}},
        {"call to another", 201200, PayloadBuilder(20).Word(0, kMe).Word(16, kOther).Bytes(),
         {"AddChatLine: d501呼叫 <c=32768>d502\n"}},
        {"201210", 201210, PayloadBuilder(9).Bytes(), {"SubSystem:80000058:9"}},
        {"exit request", 201212, PayloadBuilder(30).Bytes(), {"ShowExitRequestDialog:30"}},
        {"exit refused", 201213, PayloadBuilder(24).Word(0, kOther).Word(16, kMe).Bytes(),
         {"AddChatLine: <c=2906200>u502拒绝u501的退出请求 \r\n", "SetLastExitRequestTime:0"}},
        {"exit agreed", 201213, PayloadBuilder(24).Word(0, kOther).Word(16, kMe).Word(20, 1).Bytes(),
         {"AddChatLine: <c=2906200>u502答应u501的退出请求 \r\n"}},
        {"message box", 210530, TextAt(0, "hello"), {"ShowServerMessageBox:hello"}},
        {"message box unterminated", 210530, {'a', 'b'}, {"ShowServerMessageBox:ab"}},
        {"quit game", 211000, {}, {"ClearActiveTableFlag", "SetStatusText:", "CloseServerConnection"}},
        {"player left", 211010, PayloadBuilder(36).Word(0, kOther).Word(4, 0).Word(28, kTable).Bytes(),
         {"OnPlayerLeftSeat:502"}},
        {"player left other table", 211010, PayloadBuilder(36).Word(0, kOther).Word(4, 0).Word(28, 13).Bytes(), {}},
        {"I leave, agreed", 211010, PayloadBuilder(36).Word(0, kMe).Word(4, 1).Word(28, kTable).Word(32, 1).Bytes(),
         {"ShowQuitBox:其他玩家同意您退出游戏！:10:48:jqf胜利", "OnPlayerLeftSeat:501"}},
        {"I leave, not agreed", 211010, PayloadBuilder(36).Word(0, kMe).Word(4, 1).Word(28, kTable).Bytes(),
         {"OnPlayerLeftSeat:501"}},
        {"player arrived", 211011, PayloadBuilder(136).Word(0, 600).Word(16, 0).Bytes(),
         {"FillUserRecord:120", "OnPlayerSeated:600"}},
        {"arrival beyond the seats", 211011, PayloadBuilder(136).Word(0, 600).Word(16, 8).Bytes(), {}},
        {"looker-on left", 211020, PayloadBuilder(4).Word(0, kOther).Bytes(), {"OnLookerOnLeft:502"}},
        {"looker-on unknown", 211020, PayloadBuilder(4).Word(0, 9).Bytes(), {}},
        {"hall relay", 211025, PayloadBuilder(4).Word(0, 77).Bytes(), {"PostHallRelay:77"}},
        {"player refresh", 211028, PayloadBuilder(64 + 136 + 10).Word(8, 1).Bytes(),
         {"OnTablePlayers:210", "OnTableAssigned"}},
        {"no silver", 211110, PayloadBuilder(4).Word(0, kOther).Bytes(),
         {"ShowQuitBox:u502的银子不够了，这一桌游戏结束。:5:1:"}},
        {"seat empty", 211120, {}, {"ShowQuitBox:有玩家未入座，游戏结束。:5:1:"}},
        {"no score", 211130, PayloadBuilder(4).Word(0, kOther).Bytes(),
         {"ShowQuitBox:u502的积分不够了，这一桌游戏结束。:5:1:"}},
        {"score limit", 211132, PayloadBuilder(4).Word(0, kOther).Bytes(),
         {"ShowQuitBox:u502的积分超出限制，这一桌游戏结束。:5:1:"}},
        {"player rounds", 211134, PayloadBuilder(16).Word(0, kOther).Word(12, 9).Bytes(),
         {"ShowQuitBox:u502的总局数超出限制(9局)，这一桌游戏结束。:30:1:"}},
        {"table rounds", 211136, PayloadBuilder(12).Word(8, 7).Bytes(),
         {"ShowQuitBox:这一桌的局数超出限制(7局)，游戏结束。:30:1:"}},
        {"closed hours", 211137,
         PayloadBuilder(68).Word(8, 2).Word(28, 830).Word(32, 1215).Word(60, 1100).Word(64, 2359).Bytes(),
         {"ShowQuitBox:已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n8点30分 ~ 11点00分\r\n"
          "12点15分 ~ 23点59分\r\n:60:1:"}},
        {"closed hours, nine windows told, eight shown", 211137,
         PayloadBuilder(92).Word(8, 9).Word(28, 105).Word(32, 205).Word(36, 305).Word(40, 405).Word(44, 505)
             .Word(48, 605).Word(52, 705).Word(56, 805).Word(60, 145).Word(64, 245).Word(68, 345).Word(72, 445)
             .Word(76, 545).Word(80, 645).Word(84, 745).Word(88, 845).Bytes(),
         {"ShowQuitBox:已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n1点05分 ~ 1点45分\r\n2点05分 ~ 2点45分\r\n"
          "3点05分 ~ 3点45分\r\n4点05分 ~ 4点45分\r\n5点05分 ~ 5点45分\r\n6点05分 ~ 6点45分\r\n"
          "7点05分 ~ 7点45分\r\n8点05分 ~ 8点45分\r\n:60:1:"}},
        {"closed hours, none open", 211137, PayloadBuilder(12).Bytes(),
         {"ShowQuitBox:已超出限定时间，不能继续游戏。:60:1:"}},
        {"timed text", 211138, TextAt(8, "soon"), {"ShowQuitBox:soon:60:1:"}},
        {"round info", 211150, PayloadBuilder(40).Bytes(), {"OnMatchTableInfo:40", "OnMatchRound", "SetGameRunning"}},
        {"match ended", 211190, PayloadBuilder(8).Bytes(),
         {"SetMatchState:600", "SubSystem:80000026:0", "OnMatchEndedNotice:8"}},
        {"match result", 211191, PayloadBuilder(8).Bytes(), {"OnMatchResultNotice:8"}},
        {"match started", 211199, PayloadBuilder(8).Bytes(), {"SetMatchState:500", "OnMatchBegin:8"}},
        {"211200", 211200, PayloadBuilder(5).Bytes(), {"SubSystem:80000059:5"}},
        {"match cancelled", 211201, {}, {"ShowBoardSystemCancel"}},
        {"211202", 211202, PayloadBuilder(8).Bytes(), {}},
        {"sign-up ok", 211203, {}, {"OnSignUpResult"}},
        {"withdraw ok", 211204, {}, {"OnWithdrawResult"}},
        {"sign-up failed, no text", 211205, PayloadBuilder(20).Bytes(),
         {"ShowSystemTextBoard:报名失败,请重试!:16777215:16"}},
        {"withdraw failed", 211206, TextAt(16, "no"), {"ShowSystemTextBoard:no:16777215:16"}},
        {"elimination full", 211210, PayloadBuilder(12).Word(8, 4).Bytes(),
         {"AddChatLine: <z=kv系统通知><c=255,s=240> 出局人数已满，本局结束后将等待其他桌结束确定前4名晋级者。\r\n"}},
        {"tables left", 211220, PayloadBuilder(12).Bytes(), {"OnTablesLeft:12"}},
        {"round timeout", 211230, {}, {"AddChatLine: <z=kv系统通知>#r 游戏超时，本局结束!\r\n"}},
        {"user detail", 211241, PayloadBuilder(12).Bytes(), {"OnMatchUserDetail:12"}},
        {"211242", 211242, PayloadBuilder(12).Word(8, 5).Bytes(), {"MainGame:80000028:0", "SubSystem:80000028:0"}},
        {"board text", 211243, TextAt(24, "board"), {"ShowSystemTextBoard:board:16777215:16"}},
        {"notice text", 211400, TextAt(32, "notice"), {"SetNoticeText:notice", "SubSystem:80000060:notice"}},
        {"notice text unterminated", 211400, PayloadBuilder().Text(32, "abc", false).Bytes(),
         {"SetNoticeText:abc", "SubSystem:80000060:abc"}},
        // The application's buffer holds 255 bytes and its NUL; the panel is given the whole text.
        {"notice text past the buffer", 211400, TextAt(32, std::string(255, 'a') + "bc"),
         {"SetNoticeText:" + std::string(255, 'a'), "SubSystem:80000060:" + std::string(255, 'a') + "bc"}},
        {"result prompt", 211410, TextAt(32, "done|http://r/1"),
         {"ShowTwoButtonBox:done:http://r/1:1:60:1:查看成绩:退出"}},
        {"result prompt, link only", 211410, TextAt(32, "http://r/2"),
         {"ShowTwoButtonBox::http://r/2:1:60:1:查看成绩:退出"}},
        {"user state", 211430, PayloadBuilder(12).Bytes(), {"SetUserState:12", "MainGame:80000064:12", "SubSystem:80000064:12"}},
        {"user ready", 211440, PayloadBuilder(12).Bytes(), {"SetUserReady:12", "MainGame:80000065:12", "SubSystem:80000065:12"}},
        {"user result", 211510, PayloadBuilder(12).Bytes(), {"OnUserResult:12"}},
        {"user silver", 211600, PayloadBuilder(20).Bytes(), {"OnUserSilver:20"}},
        {"user score", 211601, PayloadBuilder(20).Bytes(), {"OnUserScore:20"}},
        {"table entered", 211700, PayloadBuilder(68 + 136).Word(16, 1).Bytes(), {"OnTableEntered:204", "OnTableChanged"}},
        {"idle rounds, me", 211800, PayloadBuilder(12).Word(0, kMe).Word(4, 1).Word(8, 3).Bytes(),
         {"ShowQuitBox:您已经连续3局未参与本桌游戏了，请您换张桌子！:5:1:"}},
        {"idle rounds, another", 211800, PayloadBuilder(12).Word(0, kOther).Word(4, 0).Word(8, 3).Bytes(), {}},
        {"idle rounds, my id at another chair", 211800, PayloadBuilder(12).Word(0, kMe).Word(4, 0).Word(8, 3).Bytes(),
         {}},
        {"211900", 211900, PayloadBuilder(6).Bytes(), {"SubSystem:80000061:6", "MainGame:80000061:6"}},
        {"seat names", 211910, PayloadBuilder(104).Bytes(), {"SetSeatNames:104"}},
        {"211920", 211920, PayloadBuilder(6).Bytes(), {"MainGame:80000063:6"}},
        {"deposit", 211930, PayloadBuilder(6).Bytes(), {"OnUserDepositChange:6"}},
        {"deposit ex", 211931, PayloadBuilder(6).Bytes(), {"OnUserDepositChangeEx:6"}},
        {"214100", 214100, PayloadBuilder(4).Bytes(), {"MainGame:80000066:4", "SubSystem:80000066:4"}},
        {"214101", 214101, PayloadBuilder(4).Bytes(), {"MainGame:80000067:4", "SubSystem:80000067:4"}},
        {"214102", 214102, PayloadBuilder(4).Bytes(), {"MainGame:80000068:4", "SubSystem:80000068:4"}},
        {"214103", 214103, PayloadBuilder(4).Bytes(), {"MainGame:80000069:4", "SubSystem:80000069:4"}},
        {"214110", 214110, PayloadBuilder(4).Bytes(), {"MainGame:80000071:4", "SubSystem:80000071:4"}},
        {"unknown id", 123456, PayloadBuilder(4).Bytes(), {}},
        // The family level.
        {"player started", 201160, PayloadBuilder(16).Word(12, 1).Bytes(), {"MarkChairStarted:16", "OnPlayerStarted:1"}},
        {"player offline", 211240, PayloadBuilder(4).Word(0, kOther).Bytes(), {"OnPlayerOffline:502"}},
        {"211300 between hands", 211300, {}, {"RefreshPlayerBoards"}},
        {"discard", 222170, PayloadBuilder(24).Bytes(), {"OnTileDiscarded:24"}},
        {"drawn", 229160, PayloadBuilder(36).Bytes(), {"OnTileDrawn:36"}},
        {"229165", 229165, PayloadBuilder(8).Bytes(), {"On229165:8"}},
        {"pung", 229170, PayloadBuilder(8).Bytes(), {"OnPung:8"}},
        {"chow", 229175, PayloadBuilder(8).Bytes(), {"OnChow:8"}},
        {"229180", 229180, PayloadBuilder(8).Bytes(), {"On229180:8"}},
        {"229185", 229185, PayloadBuilder(8).Bytes(), {"On229185:8"}},
        {"229190", 229190, PayloadBuilder(8).Bytes(), {"On229190:8"}},
        {"kong 229195", 229195, PayloadBuilder(8).Bytes(), {"OnKong229195:8"}},
        {"kong 229197", 229197, PayloadBuilder(8).Bytes(), {"OnKong229197:8"}},
        {"kong 229199", 229199, PayloadBuilder(8).Bytes(), {"OnKong229199:8"}},
        {"flower", 229210, PayloadBuilder(8).Bytes(), {"OnFlower:8"}},
        {"table message", 229500, PayloadBuilder(24).Word(8, 19840001).Bytes(), {"OnTableMessage:24"}},
        {"see cards asked", 229550, PayloadBuilder(8).Word(0, kOther).Bytes(), {"OnSeeCardsAsked:8"}},
        {"see cards answered", 229570, PayloadBuilder(8).Bytes(), {"OnSeeCardsAnswered:8"}},
        {"hands shown", 229580, PayloadBuilder(8).Bytes(), {"OnHandsShown:8"}},
    };
    // The table is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    return cases;
}

// The tests share the recording application app_ and the sink under test, sink_, from the base
// fixture. What a handler did is read from app_.log.calls and from the fields and seat records of
// app_.
class NotifySinkTest : public testsupport::RequestClientFixture {
protected:
    // The player count is set after the base setup, so that nothing done there can replace it. It
    // has to match the two seated players, because a later test expects it to fall to 1 when one
    // of them leaves.
    void SetUp() override {
        RequestClientFixture::SetUp();
        app_.playerCount = 2;
    }
    // True does not mean that something happened: the table expects true for an unknown id and for
    // a player leaving another table as well. The malformed payloads below give false. For an
    // empty vector the pointer may be null, with size 0.
    bool Dispatch(uint32_t id, const std::vector<uint8_t>& data) {
        return sink_.Dispatch(id, data.data(), uint32_t(data.size()));
    }
};

// The rows run on one application and one sink, so state left by a row carries over to the next.
// What the rows depend on has to be put back at the top of the loop.
TEST_F(NotifySinkTest, EveryNotificationReachesItsHandler) {
    for (const SinkCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Without this the calls of the previous row would stand in front of those of this one,
        // and the exact comparison below would fail.
        app_.log.calls.clear();
        // Both chairs are filled again for each row because some rows empty them. After "player
        // left" chair 0 is free, and later rows that expect the name u502 would find no record for
        // that id.
        app_.Seat(1, kMe, kTable);
        app_.Seat(0, kOther, kTable);
        // The arrival rows are meant for a free chair, so the player just seated on chair 0 is
        // wiped again by zeroing the record.
        if (c.id == 211011) app_.seats[0].fill(0);
        // Copies of the data: a handler must not read beyond them.
        std::vector<uint8_t> data = c.data;
        // EXPECT instead of ASSERT lets the remaining rows run after a failure, and the trace
        // names the row that failed.
        EXPECT_TRUE(Dispatch(c.id, data));
        EXPECT_EQ(app_.log.calls, c.expected);
    }
}

// The steps build on each other: chair 0 is emptied, stays empty while a game runs, is filled once
// the room option is set, and is then taken over by another user. The order cannot be changed
// without changing the expected counts.
TEST_F(NotifySinkTest, PlayerLeftClearsTheSeatAndArrivalFillsIt) {
    // The word at 0 is the user, at 4 the chair and at 28 the table, and all three match a seated
    // player. The count going from 2 to 1 shows that the handler accepted it.
    Dispatch(211010, PayloadBuilder(36).Word(0, kOther).Word(4, 0).Word(28, kTable).Bytes());
    EXPECT_FALSE(app_.IsSeatTaken(0));
    EXPECT_EQ(app_.playerCount, 1);
    app_.gameRunning = true;
    Dispatch(211011, PayloadBuilder(136).Word(0, 600).Word(16, 0).Bytes());
    EXPECT_FALSE(app_.IsSeatTaken(0));  // ignored while a game runs
    // The game is still running here. The bit 0x1000 in the room options alone makes the same
    // arrival acceptable.
    app_.roomOptions = 0x1000;
    Dispatch(211011, PayloadBuilder(136).Word(0, 600).Word(16, 0).Bytes());
    EXPECT_TRUE(app_.IsSeatTaken(0));
    EXPECT_EQ(app_.playerCount, 2);
    // User 601 arrives on the chair that 600 holds. The count rises only when the chair was empty
    // before, otherwise a repeated arrival would make it 3.
    Dispatch(211011, PayloadBuilder(136).Word(0, 601).Word(16, 0).Bytes());
    EXPECT_EQ(app_.playerCount, 2);  // the seat was taken already
    // A looker-on sees the seated player leave.
    app_.lookerOn = true;
    // The earlier notifications of this test have logged calls too, and the comparison below is
    // meant for the last one alone.
    app_.log.calls.clear();
    Dispatch(211010, PayloadBuilder(36).Word(0, kMe).Word(4, 1).Word(28, kTable).Bytes());
    EXPECT_EQ(app_.log.calls, (Lines{"ShowQuitBox:seat1 已经离开，旁观结束。:10:48:jqf抱歉", "OnPlayerLeftSeat:501"}));
}

// The same payload is sent twice and the word at byte 148 of the seat record is the one
// difference, so that word alone explains why the first is ignored and the second is handled.
TEST_F(NotifySinkTest, APlayerLeavingIsTakenOnlyWhileTheRecordsWord148IsZero) {
    app_.Seat(1, kMe, kTable);
    app_.Seat(0, kOther, kTable);
    app_.log.calls.clear();
    // The word is written straight into the record after seating, because seating again would
    // rewrite the record.
    platform::WriteLe32(app_.seats[0].data() + 148, 1);
    Dispatch(211010, PayloadBuilder(36).Word(0, kOther).Word(4, 0).Word(28, kTable).Bytes());
    EXPECT_TRUE(app_.IsSeatTaken(0));
    // An ignored leave has to be silent as well: the seat stays taken and no screen is told.
    EXPECT_TRUE(app_.log.calls.empty());
    platform::WriteLe32(app_.seats[0].data() + 148, 0);
    Dispatch(211010, PayloadBuilder(36).Word(0, kOther).Word(4, 0).Word(28, kTable).Bytes());
    EXPECT_FALSE(app_.IsSeatTaken(0));
}

// The count and the seats disagree here on purpose. Filling an empty chair normally adds one,
// which would give 3 players on 2 chairs, so the count has to stop at the number of chairs.
TEST_F(NotifySinkTest, AnArrivalNeverCountsMorePlayersThanChairs) {
    app_.Seat(1, kMe, kTable);
    app_.seats[0].fill(0);
    app_.playerCount = 2;  // the chair count, with a seat empty all the same
    Dispatch(211011, PayloadBuilder(136).Word(0, 600).Word(16, 0).Bytes());
    EXPECT_TRUE(app_.IsSeatTaken(0));
    EXPECT_EQ(app_.playerCount, 2);
}

// The payload is a head of 20 bytes with the entry count in its first word, then entries of 52
// bytes. An entry starts with the user id, and its fields are copied to other offsets in that
// user's seat record.
TEST_F(NotifySinkTest, PlayerFieldsFillKnownUsersAndCutTheLevelName) {
    auto data = PayloadBuilder(20 + 52 * 2).Word(0, 2);
    // In the first entry, at byte 20, the words at +8, +12 and +16 go to bytes 104, 80 and 84 of
    // the record, and the text at +20 goes to byte 88. The name has 24 characters and no NUL, so a
    // copy that looks for the end of the string would run on into the rest of the entry.
    data.Word(20, kOther).Word(28, 11).Word(32, 22).Word(36, 33).Text(40, "ALevelNameOfTwentyFour!!", false);
    // The second entry starts at 20 + 52 = 72. User 999 sits on no chair, so the handler has to
    // pass over it and still report success.
    data.Word(72, 999).Word(80, 1);
    ASSERT_TRUE(Dispatch(211030, data.Bytes()));
    const uint8_t* r = app_.seats[0].data();
    EXPECT_EQ(platform::ReadLe32(r + 104), 11u);
    EXPECT_EQ(platform::ReadLe32(r + 80), 22u);
    EXPECT_EQ(platform::ReadLe32(r + 84), 33u);
    // The name field of the record covers bytes 88 to 103, which is 15 characters and a NUL. A
    // longer copy would overwrite the word at 104 that the same entry has just supplied.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 88)), "ALevelNameOfTwe");
    EXPECT_EQ(r[104], 11);  // the word after the name field kept its value
}

TEST_F(NotifySinkTest, TableListFillsTheUserListAndMatchRecords) {
    // A match record is found by the user id in its first word, so the id has to be there before
    // the dispatch. Otherwise the words checked at 184 to 192 would have no record to go to.
    platform::WriteLe32(app_.matchRecords[0].data(), kOther);
    // The head has 24 bytes with the count at byte 4, and the entries have 64 bytes. The data
    // really holds the 120 entries it promises, so the payload fits its layout and the limit of
    // the block is what cuts it.
    auto data = PayloadBuilder(24 + 64 * 120).Word(4, 120).Word(24, kOther).Word(28, 1).Word(32, 2).Word(36, 3);
    // Byte 24 + 64 * 110 = 7064 is the start of entry 110, which lies past the hundred that the
    // block keeps.
    data.Word(24 + 64 * 110, 0xAA);
    ASSERT_TRUE(Dispatch(211170, data.Bytes()));
    EXPECT_EQ(platform::ReadLe32(app_.userList.data() + 4), 100u);  // the block holds at most 100
    EXPECT_EQ(platform::ReadLe32(app_.userList.data() + 24), kOther);
    // The words do not land in the order they arrive in: 1, 2 and 3 at +4, +8 and +12 of the entry
    // go to bytes 188, 192 and 184 of the record.
    EXPECT_EQ(platform::ReadLe32(app_.matchRecords[0].data() + 188), 1u);
    EXPECT_EQ(platform::ReadLe32(app_.matchRecords[0].data() + 192), 2u);
    EXPECT_EQ(platform::ReadLe32(app_.matchRecords[0].data() + 184), 3u);
    EXPECT_TRUE(app_.log.Has("SortUserList"));
}

// The table shows these ids with their calls. Here one condition at a time stops them, and the
// single check at the end covers all four dispatches, since one logged call from any of them would
// make the list non-empty.
TEST_F(NotifySinkTest, ConditionsOfTheFamilyHandlers) {
    app_.gameRunning = true;
    Dispatch(211300, {});
    // A user already held in word41User is not asked about a second time.
    app_.word41User = kOther;
    Dispatch(229550, PayloadBuilder(8).Word(0, kOther).Bytes());
    // Cleared so that the refusal set on the next line is the one reason left for the request to
    // be dropped.
    app_.word41User = 0;
    app_.rejectKanPai = true;
    Dispatch(229550, PayloadBuilder(8).Word(0, kOther).Bytes());
    app_.withScreens = false;  // before the table view exists
    Dispatch(222170, PayloadBuilder(8).Bytes());
    EXPECT_TRUE(app_.log.calls.empty());
}

TEST_F(NotifySinkTest, RecordKeepsTheLastNotificationAndTheInnerIdOfTableMessages) {
    // The temporary vector lives until the call returns, so the pointer is valid for that long and
    // no longer. The inner id is the word at byte 8, which needs a payload of at least 12 bytes.
    sink_.RecordNotify(229500, PayloadBuilder(16).Word(8, 19840005).Bytes().data(), 16);
    EXPECT_EQ(sink_.GetLastNotify().id, 229500u);
    EXPECT_EQ(sink_.GetLastNotify().innerId, 19840005u);
    EXPECT_EQ(sink_.GetLastNotify().size, 16u);
    sink_.RecordNotify(229500, PayloadBuilder(8).Bytes().data(), 8);  // too short for the inner id
    // The inner id has to be reset to 0. If it kept 19840005 from the previous notification, a
    // short message would be recorded with the id of another one.
    EXPECT_EQ(sink_.GetLastNotify().innerId, 0u);
    // An id without a handler and a null pointer with size 0 are recorded like other
    // notifications.
    sink_.RecordNotify(123456, nullptr, 0);
    EXPECT_EQ(sink_.GetLastNotify().id, 123456u);
    EXPECT_EQ(sink_.GetLastNotify().innerId, 0u);
    // CGameNotifySink on its own records the same bytes without an inner id, so reading it belongs
    // to the family level.
    net::CGameNotifySink framework;
    framework.RecordNotify(229500, PayloadBuilder(16).Word(8, 19840005).Bytes().data(), 16);
    EXPECT_EQ(framework.GetLastNotify().innerId, 0u);
}

// There is no expected list because the outcome is the same for all rows: false, no calls and
// unchanged seats.
struct Malformed {
    const char* name;
    uint32_t id;
    std::vector<uint8_t> data;
};

TEST_F(NotifySinkTest, PayloadsThatDoNotFitChangeNothing) {
    // Many rows are one byte short of the layout. The others promise more entries than follow: a
    // refresh with count 2 needs 64 + 2 * 136 = 336 bytes and has 200. The large counts aim at
    // size arithmetic in 32 bits. For 0x80000000 entries of 52 bytes the product wraps to 0, so
    // head and entries would seem to need 20 bytes and fit into 72. A count of 0xFFFFFFFF gives 64
    // - 136 = -72 as a signed number, which also passes for small.
    const Malformed cases[] = {
        {"call short", 201200, PayloadBuilder(19).Bytes()},
        {"exit answer short", 201213, PayloadBuilder(23).Bytes()},
        {"player left short", 211010, PayloadBuilder(35).Bytes()},
        {"arrival short", 211011, PayloadBuilder(100).Word(0, 600).Bytes()},
        {"looker-on short", 211020, PayloadBuilder(3).Bytes()},
        {"relay empty", 211025, {}},
        {"refresh head short", 211028, PayloadBuilder(63).Bytes()},
        {"refresh count over the data", 211028, PayloadBuilder(64 + 136).Word(8, 2).Bytes()},
        {"refresh count huge", 211028, PayloadBuilder(64 + 136).Word(8, 0xFFFFFFFF).Bytes()},
        {"fields count over the data", 211030, PayloadBuilder(20 + 52 * 2).Word(0, 3).Bytes()},
        {"fields count negative", 211030, PayloadBuilder(20 + 52).Word(0, 0x80000000).Bytes()},
        {"fields no count", 211030, PayloadBuilder(3).Bytes()},
        {"no silver empty", 211110, {}},
        {"player rounds short", 211134, PayloadBuilder(15).Bytes()},
        {"table rounds short", 211136, PayloadBuilder(11).Bytes()},
        {"closed hours windows over the data", 211137, PayloadBuilder(40).Word(8, 3).Bytes()},
        {"closed hours huge count", 211137, PayloadBuilder(40).Word(8, 0xFFFFFFFF).Bytes()},
        {"timed text short", 211138, PayloadBuilder(7).Bytes()},
        {"table list short", 211170, PayloadBuilder(23).Bytes()},
        {"table list count over the data", 211170, PayloadBuilder(24 + 64).Word(4, 2).Bytes()},
        {"sign-up failed short", 211205, PayloadBuilder(15).Bytes()},
        {"elimination short", 211210, PayloadBuilder(11).Bytes()},
        {"211242 short", 211242, PayloadBuilder(11).Bytes()},
        {"board text short", 211243, PayloadBuilder(23).Bytes()},
        {"notice short", 211400, PayloadBuilder(31).Bytes()},
        {"result prompt short", 211410, PayloadBuilder(31).Bytes()},
        {"table entered count over the data", 211700, PayloadBuilder(68 + 136).Word(16, 2).Bytes()},
        {"idle rounds short", 211800, PayloadBuilder(11).Bytes()},
        {"player started short", 201160, PayloadBuilder(15).Bytes()},
        {"offline empty", 211240, {}},
        {"table message short", 229500, PayloadBuilder(11).Bytes()},
        {"see cards empty", 229550, {}},
    };
    for (const Malformed& m : cases) {
        SCOPED_TRACE(m.name);
        app_.Seat(1, kMe, kTable);
        app_.Seat(0, kOther, kTable);
        // The copy is taken after seating and before the dispatch, so it holds the full records
        // that the handler could have changed.
        auto seats = app_.seats;
        app_.log.calls.clear();
        // An exact-size heap copy, so the sanitizer sees any read past it.
        std::vector<uint8_t> data = m.data;
        data.shrink_to_fit();
        EXPECT_FALSE(Dispatch(m.id, data));
        EXPECT_TRUE(app_.log.calls.empty());
        // Whole records are compared, so a handler that writes some fields before it finds the
        // payload too short fails here.
        EXPECT_EQ(app_.seats, seats);
    }
}

// The notifications travel through the connection and its dispatch loop here instead of being
// handed to the sink, with the two bad ones first so that the good ones have to get past them.
TEST_F(NotifySinkTest, PushedNotificationsReachTheirHandlersAndABadOneLosesNothing) {
    ConnectDirect();
    ASSERT_TRUE(server_->Push(211030, PayloadBuilder(20 + 52).Word(0, 9).Bytes()));  // count over the data
    // This is a head without entries and the largest possible count, the same wrapping case as in
    // the table of malformed payloads.
    ASSERT_TRUE(server_->Push(211028, PayloadBuilder(64).Word(8, 0xFFFFFFFF).Bytes()));
    ASSERT_TRUE(server_->Push(211400, PayloadBuilder().Text(32, "notice").Bytes()));
    ASSERT_TRUE(server_->Push(229197, PayloadBuilder(8).Bytes()));
    // One call takes one notification. It has to return true for the two that are dropped as well,
    // otherwise the loop would end before the good ones.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(DispatchNext());
    EXPECT_EQ(app_.log.calls, (Lines{"SetNoticeText:notice", "SubSystem:80000060:notice", "OnKong229197:8"}));
    EXPECT_EQ(sink_.GetLastNotify().id, 229197u);
    // The size in the log is 20 + 52 = 72. Nine entries would have needed 20 + 9 * 52 = 488 bytes.
    EXPECT_NE(LogText().find("notification 211030 does not fit its layout (72 bytes), dropped"), std::string::npos);
    // The connection still carries requests.
    std::string text;
    uint32_t balance[8] = {};
    EXPECT_EQ(client_.RequestSafeBoxQuery(text, balance), 1);
}

} // namespace
