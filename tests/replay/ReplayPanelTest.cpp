// The replay panel: recording and saving both layouts, loading them back
// into the application, stepping, seeking and the playback clock, the
// buttons' states, refusals, and the side effects left out in playback.

#include <cstring>
#include <map>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CProgressBar.h"
#include "engine/core/EngineFiles.h"
#include "engine/scene/CEngineSprite.h"
#include "platform/LittleEndian.h"
#include "tests/engine_controls/ControlsFixture.h"
#include "tests/replay/ReplayFixture.h"
#include "localgame/GameServer.h"

namespace replay_test {
namespace {

using localgame::PayloadBuilder;

// Event types put into the recordings. kDrawn, kDiscarded and kPung stand for ordinary records,
// while kRoundStart is the one after which playback dispatches the snapshot.
constexpr uint32_t kDrawn = 229160, kDiscarded = 222170, kPung = 229170, kRoundStart = 211040;
// Type of the snapshot that Record() builds. It is missing from every plan, so seeing it among the
// dispatched types proves that it came from the snapshot.
constexpr uint32_t kHandsShown = 229580;
// How late the engine may run a due timer: its object module updates once a frame.
constexpr uint32_t kFrameSlack = 40;

// One record to write. Many tests give each record its own length and read it back from the spy,
// so the length also tells which record was dispatched.
struct Planned {
    uint32_t gapBefore;  // engine ms since the previous record
    uint32_t type;
    uint32_t length;
};

// Recording happens on live_ and loading on player_, so what a test finds on the player side after
// a load has come through the saved file. Tests that need another file layout switch the hosts to
// match mode themselves.
class ReplayPanelTest : public ReplayFixture {
protected:
    // Fills the live table with values that can be told apart, some kept by a replay and some not.
    // The base SetUp must run first, since it prepares the two sides written to here.
    void SetUp() override {
        ReplayFixture::SetUp();
        live_.app.Seat(0, 502, 12);
        live_.app.Seat(1, 501, 12);
        // Two bytes outside ASCII: the round trip expects exactly these back, so names have to be
        // carried as raw bytes without conversion.
        std::strcpy(reinterpret_cast<char*>(&live_.app.seats[1][20]), "\xCE\xD2");  // user name
        std::strcpy(reinterpret_cast<char*>(&live_.app.seats[1][52]), "me");
        platform::WriteLe32(&live_.app.seats[1][136], 0x136);
        platform::WriteLe32(&live_.app.seats[1][12], 0x12);  // not kept by a replay
        live_.app.roomOptions = 0x80;
        // Four different values, because the table block stores these words in another order and
        // equal values would hide a swap.
        platform::WriteLe32(&live_.app.tableInfo[32], 0xAA32);
        platform::WriteLe32(&live_.app.tableInfo[36], 0xAA36);
        platform::WriteLe32(&live_.app.tableInfo[40], 0xAA40);
        platform::WriteLe32(&live_.app.tableInfo[44], 0xAA44);
    }

    // Records the plan on a fresh panel of the live side and saves it.
    template <typename T>
    std::string Record(const std::vector<Planned>& plan, int snapshotAfter = -1) {
        // The panel type picks the layout: CGameReplay writes format A and CMatchReplay format B.
        // The table info goes in before the first event.
        auto* recorder = MakePanel<T>(live_);
        recorder->StartRecording();
        recorder->WriteTableInfo();
        for (size_t i = 0; i < plan.size(); ++i) {
            // The clock moves before the record is written, so gaps add up to record times: gaps
            // of 0, 300 and 900 give records at 0, 300 and 1200 ms.
            Tick(plan[i].gapBefore);
            // Each payload is filled with its record's index, so bytes taken from a neighbouring
            // record would show. The value wraps after 255, which matters only to plans longer
            // than 256 records.
            std::vector<uint8_t> payload(plan[i].length, uint8_t(i));
            recorder->RecordEvent(plan[i].type, payload.data(), plan[i].length);
            // The default of -1 matches no index, so a recording has no snapshot unless the test
            // asks for one.
            if (int(i) == snapshotAfter) {
                // A 12-byte record header and 20 bytes of data: the type is at offset 4 and the
                // data length at offset 8. The length must leave out the header, hence 20 and not
                // 32.
                std::vector<uint8_t> snapshot(12 + 20, 0);
                platform::WriteLe32(&snapshot[4], kHandsShown);
                platform::WriteLe32(&snapshot[8], 20);
                recorder->RecordSnapshot(snapshot.data(), uint32_t(snapshot.size()));
            }
        }
        EXPECT_TRUE(recorder->IsRecording());
        // Save(true) writes the file and also ends the recording, so the checks around it expect
        // IsRecording() to turn from true to false.
        std::string path = recorder->Save(true);
        EXPECT_FALSE(recorder->IsRecording());
        return path;
    }

    // Makes a new panel on each call, so the spy's lists start empty and hold only what this load
    // dispatches. A plain EXPECT is used because GoogleTest's ASSERT macros cannot return from a
    // function that has a result.
    GameSpy* Load(const std::string& path) {
        auto* panel = MakePanel<GameSpy>(player_);
        // Caps the wait between two records at 5000 ms. The clock test relies on it to shorten a
        // gap of 20000 ms.
        panel->SetMaxGap(5000);
        EXPECT_TRUE(panel->LoadFile(path));
        return panel;
    }

    bool Enabled(shell::CReplayPanel* panel, shell::ReplayButton b) { return panel->GetButton(b)->IsInputEnabled(); }
};

TEST_F(ReplayPanelTest, FormatARoundTripRestoresTheTableAndPlaysEveryRecord) {
    const std::string path = Record<shell::CGameReplay>({{0, kDrawn, 8}, {300, kDiscarded, 12}, {900, kPung, 6}});
    // The path is built from the user's id, the game's folder and a file name that joins the title
    // to the fixture's clock time.
    EXPECT_EQ(path, hallDir_ + "replays/501/qomi/qomi_2021年3月7日14时5分9秒.kvrep");
    EXPECT_TRUE(FileExists(path));
    EXPECT_EQ(ReadWholeFile(hallDir_ + "replays/501/user.text").value_or(""), "u501");
    EXPECT_TRUE(FileExists(hallDir_ + "replays/skins"));

    // An id different from the recorded 501, so the SetMyUser call expected below can only take
    // its number from the file.
    player_.app.myUserId = 9;
    GameSpy* panel = Load(path);
    // The whole list is compared, so an extra host call or a changed order fails too. The last
    // number of SetRoomTable, 128, is the 0x80 set as roomOptions in SetUp.
    EXPECT_EQ(player_.host.calls,
              (std::vector<std::string>{"SetMyUser:501:1", "SetRoomTable:33:12:2:42:128", "ForwardReplayEvent",
                                        "SetReplayMode:1", "SetRoomTable:33:12:2:42:128", "ForwardReplayEvent"}));
    EXPECT_TRUE(player_.host.messages.empty());
    const auto& seat = player_.app.seats[1];
    EXPECT_EQ(platform::ReadLe32(&seat[0]), 501u);
    EXPECT_EQ(platform::ReadLe32(&seat[144]), 1u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&seat[20]), "\xCE\xD2");
    EXPECT_STREQ(reinterpret_cast<const char*>(&seat[52]), "me");
    EXPECT_EQ(platform::ReadLe32(&seat[136]), 0x136u);
    // The live seat held 0x12 here; zero shows that the field is dropped and not filled with
    // something else.
    EXPECT_EQ(platform::ReadLe32(&seat[12]), 0u);
    EXPECT_EQ(platform::ReadLe32(&player_.app.seats[0][0]), 502u);
    // The table view reads the four TableInfo words back from the table block.
    const uint8_t* table = panel->GetTableInfo();
    ASSERT_NE(table, nullptr);
    // The live words at 32, 36, 40 and 44 are read from the block at 28, 60, 56 and 32, so they
    // cannot be copied as one run.
    EXPECT_EQ(platform::ReadLe32(table + 28), 0xAA32u);
    EXPECT_EQ(platform::ReadLe32(table + 32), 0xAA44u);
    EXPECT_EQ(platform::ReadLe32(table + 56), 0xAA40u);
    EXPECT_EQ(platform::ReadLe32(table + 60), 0xAA36u);
    EXPECT_EQ(platform::ReadLe32(panel->GetStreamData() + 16), 77u);  // game id

    // Loaded and paused at the first record.
    EXPECT_EQ(panel->Types(), std::vector<uint32_t>{kDrawn});
    // The index counts the records already played, which makes it the index of the next one.
    // Loading shows record 0, so it stands at 1.
    EXPECT_EQ(panel->GetRecordIndex(), 1);
    // Step() dispatches one record and returns the time of the one after it: here the record at
    // 300 ms plays and the result is 300 + 900 = 1200. With nothing left to follow it returns
    // REPLAY_STEP_END, and calling it again at the end dispatches nothing more.
    EXPECT_EQ(panel->Step(), 1200);
    EXPECT_EQ(panel->Step(), shell::REPLAY_STEP_END);
    EXPECT_EQ(panel->Step(), shell::REPLAY_STEP_END);
    EXPECT_EQ(panel->Types(), (std::vector<uint32_t>{kDrawn, kDiscarded, kPung}));
    // The spy passes events on to the real handlers, and the number after each name is the payload
    // length, so this checks delivery as well as order.
    EXPECT_EQ(player_.app.log.calls, (std::vector<std::string>{"OnTileDrawn:8", "OnTileDiscarded:12", "OnPung:6"}));
    EXPECT_FALSE(player_.sink.IsPlayback());
}

TEST_F(ReplayPanelTest, FormatBRoundTripRestoresTheMatchTable) {
    // Match mode is set on both hosts, here for recording and further down for loading. A host and
    // a file of different modes are refused.
    live_.host.matchMode = true;
    platform::WriteLe32(&live_.host.matchBlock[0], 44);
    platform::WriteLe32(&live_.host.matchBlock[4], 0x5151);
    platform::WriteLe32(&live_.host.matchBlock[8], 13);
    platform::WriteLe32(&live_.host.matchBlock[12], 2);
    platform::WriteLe32(&live_.host.matchBlock[116], 0x29);
    // Set on the live side so that the zero expected after loading means the word was left out,
    // not that it was zero from the start.
    platform::WriteLe32(&live_.host.matchBlock[20], 0x5);  // word 5: not in a replay
    std::strcpy(reinterpret_cast<char*>(&live_.host.matchBlock[160]), "stage");
    platform::WriteLe32(&live_.app.matchRecords[1][0], 601);
    platform::WriteLe32(&live_.app.matchRecords[1][264], 0x264);
    platform::WriteLe32(&live_.app.matchRecords[1][212], 0x212);
    platform::WriteLe32(&live_.app.matchRecords[1][24 + 32], 0x99);  // inside nothing a record keeps

    const std::string path = Record<shell::CMatchReplay>({{0, kDrawn, 8}, {50, kPung, 6}});
    EXPECT_EQ(path, hallDir_ + "replays/501/qomi/春季赛_2021年3月7日14时5分9秒.kvrep");
    const std::string file = ReadWholeFile(path).value_or("");
    // Stops the test on a short file, since substr throws when its start lies past the end of the
    // string.
    ASSERT_GT(file.size(), 172u);
    // The length is given because the text contains a zero byte. Here the game name follows KvRep
    // directly, whereas format A puts a zero byte between them.
    EXPECT_EQ(file.substr(0, 10), std::string("KvRepqomi\0", 10));
    // Seven bytes: three characters of two bytes each and the closing zero.
    EXPECT_EQ(file.substr(72, 7), std::string("春季赛\0", 7));

    player_.host.matchMode = true;
    auto* panel = MakePanel<MatchSpy>(player_);
    ASSERT_TRUE(panel->LoadFile(path));
    // The first four calls are pinned by position: the user first, then the match table, then the
    // seats. The 13 that ends both seat calls is the value written at offset 8 of the live match
    // block.
    EXPECT_EQ(player_.host.calls[0], "SetMyUser:501:1");
    EXPECT_EQ(player_.host.calls[1], "CopyMatchTableInfo");
    EXPECT_EQ(player_.host.calls[2], "SetSeatFromMatchRecord:0:13");
    EXPECT_EQ(player_.host.calls[3], "SetSeatFromMatchRecord:1:13");
    EXPECT_EQ(platform::ReadLe32(&player_.host.matchBlock[116]), 0x29u);
    EXPECT_EQ(platform::ReadLe32(&player_.host.matchBlock[20]), 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&player_.host.matchBlock[160]), "stage");
    EXPECT_EQ(platform::ReadLe32(&player_.app.matchRecords[1][0]), 601u);
    EXPECT_EQ(platform::ReadLe32(&player_.app.matchRecords[1][264]), 0x264u);
    EXPECT_EQ(platform::ReadLe32(&player_.app.matchRecords[1][212]), 0x212u);
    EXPECT_EQ(platform::ReadLe32(&player_.app.matchRecords[1][56]), 0u);
    EXPECT_TRUE(player_.app.log.Has("OnMatchRound"));
    EXPECT_EQ(panel->Types(), std::vector<uint32_t>{kDrawn});
}

// A format A file meets a host in match mode. The message box must be the only host call, which
// shows that the refusal comes before the user, table or seats are touched.
TEST_F(ReplayPanelTest, AFileOfTheOtherModeIsRefusedWithTheGameTypeMessage) {
    const std::string path = Record<shell::CGameReplay>({{0, kDrawn, 8}});
    player_.host.matchMode = true;
    auto* panel = MakePanel<MatchSpy>(player_);
    EXPECT_FALSE(panel->LoadFile(path));
    EXPECT_EQ(player_.host.messages, std::vector<std::string>{"游戏类型不符，请选择本游戏的Replay"});
    EXPECT_EQ(player_.host.calls, std::vector<std::string>{"ShowMessageBox:10"});
    EXPECT_TRUE(panel->IsEmpty());
    EXPECT_TRUE(panel->dispatched.empty());
}

// The file comes from MakeFixtures and not from Save(), so a mistake shared by writing and reading
// would still be noticed. A different minor version only warns; Load() still expects success.
TEST_F(ReplayPanelTest, IndependentFixtureLoadsWithTheVersionWarning) {
    const std::string dir = MakeFixtures();
    GameSpy* panel = Load(dir + "a_game.kvrep");
    EXPECT_EQ(player_.host.messages,
              std::vector<std::string>{"当前游戏版本:8,1，录像版本:8,0,可能出现无法预料的观看错误!"});
    const auto& seat = player_.app.seats[1];
    // Pairs of byte offset in the seat and expected word. The offset is printed on failure to tell
    // which field went wrong.
    const std::pair<size_t, uint32_t> words[] = {{0, 500},     {4, 0x11},    {8, 0x23},    {144, 1},
                                                 {68, 1001},   {72, 2001},   {76, 4},      {80, 4322},
                                                 {84, 7},      {104, 0x110}, {112, 0x111}, {120, 0x112},
                                                 {124, 0x113}, {128, 0x114}, {132, 0x115}, {136, 0x116}};
    for (const auto& [offset, value] : words) EXPECT_EQ(platform::ReadLe32(&seat[offset]), value) << offset;
    EXPECT_STREQ(reinterpret_cast<const char*>(&seat[20]), "玩家1");
    EXPECT_STREQ(reinterpret_cast<const char*>(&seat[52]), "nick1");
    EXPECT_STREQ(reinterpret_cast<const char*>(&seat[88]), "高手");
    // A text without its zero byte is cut to keep one inside the field.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&player_.app.seats[0][88]), 16),
              std::string("ABCDEFGHIJKLMNO\0", 16));
    // The round start brings the snapshot with it; where the snapshot lies
    // among the events it is passed over, and every counted event plays.
    while (panel->Step() != shell::REPLAY_STEP_END) {
    }
    // Four counted records give five dispatches, because the snapshot is sent in addition, right
    // after the round start.
    EXPECT_EQ(panel->Types(), (std::vector<uint32_t>{kDrawn, kRoundStart, kHandsShown, kDiscarded, kPung}));
}

// A file must be checked completely before it replaces the current replay. Both a damaged file and
// a missing one have to leave the four loaded records in place.
TEST_F(ReplayPanelTest, ARefusedFileLeavesTheLoadedReplayAsItWas) {
    const std::string dir = MakeFixtures();
    GameSpy* panel = Load(dir + "a_game.kvrep");
    player_.host.messages.clear();
    const size_t before = panel->dispatched.size();
    EXPECT_FALSE(panel->LoadFile(dir + "event_past_body.kvrep"));
    EXPECT_EQ(player_.host.messages, std::vector<std::string>{"录像文件的记录有误，无法观看!"});
    EXPECT_EQ(panel->dispatched.size(), before);
    EXPECT_EQ(panel->GetRecordCount(), 4u);
    EXPECT_FALSE(panel->LoadFile(dir + "no_such_file.kvrep"));
    EXPECT_EQ(panel->GetRecordCount(), 4u);
}

// A step back cannot undo an event, so it starts over and plays one record fewer. From index 3,
// records 0 and 1 are dispatched again, leaving index 2 and the time of record 1, 10 ms.
TEST_F(ReplayPanelTest, StepBackReplaysFromTheStartWithSoundMuted) {
    GameSpy* panel = Load(Record<shell::CGameReplay>({{0, kDrawn, 1}, {10, kDrawn, 2}, {10, kDrawn, 3}, {10, kDrawn, 4}}));
    panel->Step();
    panel->Step();
    ASSERT_EQ(panel->GetRecordIndex(), 3);
    panel->dispatched.clear();
    EngineEvent prev{panel->GetId(), shell::REPLAY_EVENT_PREV_STEP, 0, 0};
    panel->HandleEvent(&prev);
    EXPECT_EQ(panel->GetRecordIndex(), 2);
    ASSERT_EQ(panel->dispatched.size(), 2u);
    EXPECT_EQ(panel->dispatched[0].length, 1u);
    EXPECT_EQ(panel->dispatched[1].length, 2u);
    // Both replayed records must be silent, and the mute must be lifted afterwards or normal
    // playback would stay without sound.
    EXPECT_TRUE(panel->dispatched[0].muted && panel->dispatched[1].muted);
    EXPECT_FALSE(panel->muted);
    EXPECT_EQ(panel->GetCurrentTime(), 10u);

    // From index 1 a step back has no records to replay, and at index 0 it must stay there without
    // going negative.
    panel->SeekToRecord(1);
    panel->dispatched.clear();
    panel->StepBack();
    EXPECT_EQ(panel->GetRecordIndex(), 0);
    EXPECT_TRUE(panel->dispatched.empty());
    panel->StepBack();
    EXPECT_EQ(panel->GetRecordIndex(), 0);
}

TEST_F(ReplayPanelTest, ThePlaybackClockKeepsShortGapsAndCutsLongOnes) {
    GameSpy* panel = Load(Record<shell::CGameReplay>(
        {{0, kDrawn, 1}, {300, kDrawn, 2}, {20000, kDrawn, 3}, {0, kDrawn, 4}, {40, kDrawn, 5}}));
    panel->dispatched.clear();
    // Idle time between loading and pressing play. It must not count towards the first gap, since
    // the due times are measured from the press.
    RunFor(50);
    const uint32_t start = Now();
    panel->TogglePlayStop();
    EXPECT_TRUE(panel->IsPlaying());
    // Long enough for the last record, due at 300 + 5000 + 0 + 40 = 5340 ms, plus the frame slack.
    RunFor(6000);
    // Each record is due at its time since play was pressed, long gaps cut to
    // 5000 ms; the engine runs its tasks a frame late at most, and that
    // lateness never adds up from one record to the next.
    const std::vector<std::pair<uint32_t, uint32_t>> due = {{2, 300}, {3, 5300}, {4, 5300}, {5, 5340}};
    ASSERT_EQ(panel->dispatched.size(), due.size());
    for (size_t i = 0; i < due.size(); ++i) {
        EXPECT_EQ(panel->dispatched[i].length, due[i].first);
        // A record may never be early, and may be late by one frame at most. Measuring each one
        // from the same start would reveal delays that add up.
        EXPECT_GE(panel->dispatched[i].time - start, due[i].second) << i;
        EXPECT_LE(panel->dispatched[i].time - start, due[i].second + kFrameSlack) << i;
    }
    // Records of one millisecond go out in the same tick.
    EXPECT_EQ(panel->dispatched[1].time, panel->dispatched[2].time);
    EXPECT_EQ(panel->GetRecordIndex(), 5);
}

// A thousand records of one millisecond: no tick dispatches more than 64,
// and all of them follow in their order on the next ticks.
TEST_F(ReplayPanelTest, ATickDispatchesABoundedNumberOfRecordsOfOneTime) {
    std::vector<Planned> plan;
    // Lengths repeat every hundred records, which is enough to notice a skipped or swapped record.
    // Lengths of zero occur too, so empty payloads are covered.
    for (uint32_t i = 0; i < 1000; ++i) plan.push_back({0, kDrawn, i % 100});
    GameSpy* panel = Load(Record<shell::CGameReplay>(plan));
    // Loading showed the first record.
    panel->dispatched.clear();
    panel->TogglePlayStop();
    // Pressing play already dispatches the first batch, before any engine time has passed.
    EXPECT_EQ(panel->dispatched.size(), 64u);
    RunFor(2000);
    // The 999 records left after loading need 16 batches of at most 64, well within the 2000 ms
    // run.
    ASSERT_EQ(panel->dispatched.size(), 999u);
    std::map<uint32_t, int> perTime;
    for (size_t i = 0; i < panel->dispatched.size(); ++i) {
        // Record 0 was cleared from the list after loading, so entry i belongs to record i + 1.
        EXPECT_EQ(panel->dispatched[i].length, (i + 1) % 100) << i;
        ++perTime[panel->dispatched[i].time];
    }
    for (const auto& [time, count] : perTime) EXPECT_LE(count, 64) << time;
}

// Playback stops at 150 ms, halfway through the gap before the third record. On resuming, that gap
// is waited out in full, 100 ms and not the 50 that were left.
TEST_F(ReplayPanelTest, StoppingHaltsTheClockAndPlayResumesWithTheNextGap) {
    GameSpy* panel = Load(Record<shell::CGameReplay>({{0, kDrawn, 1}, {100, kDrawn, 2}, {100, kDrawn, 3}}));
    panel->dispatched.clear();
    panel->TogglePlayStop();
    RunFor(150);
    ASSERT_EQ(panel->dispatched.size(), 1u);
    panel->TogglePlayStop();
    RunFor(500);
    EXPECT_EQ(panel->dispatched.size(), 1u);
    const uint32_t resumed = Now();
    panel->TogglePlayStop();
    RunFor(150);
    ASSERT_EQ(panel->dispatched.size(), 2u);
    EXPECT_GE(panel->dispatched[1].time - resumed, 100u);
    EXPECT_LE(panel->dispatched[1].time - resumed, 100u + kFrameSlack);
}

TEST_F(ReplayPanelTest, TheRoundStartBringsTheSnapshotInPlayingAndSeeking) {
    // The snapshot is stored after record 0, ahead of the round start, yet it must be dispatched
    // only after the round start.
    GameSpy* panel =
        Load(Record<shell::CGameReplay>({{0, kDrawn, 1}, {100, kRoundStart, 2}, {100, kDrawn, 3}}, 0));
    ASSERT_NE(panel->GetSnapshotRecord(), nullptr);
    panel->TogglePlayStop();
    RunFor(300);
    EXPECT_EQ(panel->Types(), (std::vector<uint32_t>{kDrawn, kRoundStart, kHandsShown, kDrawn}));
    panel->dispatched.clear();
    // Seeking takes the records before 150 ms, those at 0 and 100. The second is the round start,
    // so the snapshot has to follow it here as in normal play.
    panel->SeekToTime(150);
    EXPECT_EQ(panel->Types(), (std::vector<uint32_t>{kDrawn, kRoundStart, kHandsShown}));
}

// About 280 KB of records, one longer than a step: the load inflates the
// body a step (64 KB) past the player records, playback the rest as it
// reaches it.
std::vector<Planned> LongPlan() {
    std::vector<Planned> plan;
    for (uint32_t i = 0; i < 60; ++i) {
        // Record 40 is longer than the 64 KB step, so reaching its end takes more than one step.
        // Changing lengths and alternating types make any shift in position visible.
        plan.push_back({10, i % 2 == 0 ? kDrawn : kDiscarded, i == 40 ? 100000 : 3000 + i});
    }
    return plan;
}

// Expects a freshly loaded panel whose lists still hold the record shown by the load; clearing
// them first would break the count.
void ExpectEveryRecordPlayedAsWritten(GameSpy* panel, const std::vector<Planned>& plan) {
    while (panel->Step() != shell::REPLAY_STEP_END) {
    }
    // A failed ASSERT leaves only this function, so a caller that goes on using the panel has to
    // ask HasFatalFailure() itself.
    ASSERT_EQ(panel->dispatched.size(), plan.size());
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(panel->dispatched[i].type, plan[i].type) << i;
        EXPECT_EQ(panel->payloads[i], std::vector<uint8_t>(plan[i].length, uint8_t(i))) << i;
    }
}

TEST_F(ReplayPanelTest, ALongReplayPlaysEveryRecordAsWrittenPastWhatTheLoadInflated) {
    const std::vector<Planned> plan = LongPlan();
    // The snapshot sits between the last two records. The plan has no round start, so it is passed
    // over and the number of dispatches still equals the plan's size.
    GameSpy* panel = Load(Record<shell::CGameReplay>(plan, 58));
    ExpectEveryRecordPlayedAsWritten(panel, plan);
    if (HasFatalFailure()) return;
    // The snapshot lies near the body's end.
    const uint8_t* snapshot = panel->GetSnapshotRecord();
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(platform::ReadLe32(snapshot + 4), kHandsShown);
    EXPECT_EQ(platform::ReadLe32(snapshot + 8), 20u);
    // Stepping back plays again from the start, over the bytes already there.
    panel->dispatched.clear();
    panel->payloads.clear();
    panel->StepBack();
    // From index 60 the step back replays 59 records, so the last one played is record 58.
    ASSERT_EQ(panel->dispatched.size(), plan.size() - 1);
    EXPECT_EQ(panel->payloads.back(), std::vector<uint8_t>(plan[58].length, uint8_t(58)));
}

// Saving comes straight after loading, while part of the body is still compressed. Save() has to
// bring in that rest, or the second load would lack the later records.
TEST_F(ReplayPanelTest, ALongReplaySavedRightAfterItsLoadKeepsTheRecordsTheLoadLeftPacked) {
    const std::vector<Planned> plan = LongPlan();
    GameSpy* loaded = Load(Record<shell::CGameReplay>(plan, 58));
    const std::string path = loaded->Save(true);
    ASSERT_TRUE(FileExists(path));
    ExpectEveryRecordPlayedAsWritten(Load(path), plan);
}

TEST_F(ReplayPanelTest, TheSliderSeeksToItsFractionOfTheReplay) {
    GameSpy* panel = Load(Record<shell::CGameReplay>({{0, kDrawn, 1}, {100, kDrawn, 2}, {100, kDrawn, 3}, {200, kDrawn, 4}}));
    double half = 0.5;
    // The event carries the address of a double, not its value, so the variable must live until
    // HandleEvent returns.
    EngineEvent moved{panel->GetId(), EVENT_SLIDER_MOVED, reinterpret_cast<uintptr_t>(&half), 0};
    EXPECT_EQ(panel->HandleEvent(&moved), 1);
    // The last record is at 400 ms, so half is 200. Records strictly before that are played, and
    // the one exactly at 200 is left as the next.
    EXPECT_EQ(panel->GetRecordIndex(), 2);  // records before 200 ms: 0 and 100
    EXPECT_EQ(panel->GetCurrentTime(), 100u);
    // After the end, a seek starts again from the first record.
    while (panel->Step() != shell::REPLAY_STEP_END) {
    }
    panel->dispatched.clear();
    double quarter = 0.25;
    moved.param1 = reinterpret_cast<uintptr_t>(&quarter);
    panel->HandleEvent(&moved);
    // A quarter of 400 is 100 ms, and only the record at 0 lies before it.
    EXPECT_EQ(panel->GetRecordIndex(), 1);
    EXPECT_EQ(panel->dispatched.size(), 1u);
    // Seeking to 0 goes back to the first record and dispatches nothing.
    panel->dispatched.clear();
    panel->SeekToTime(0);
    EXPECT_EQ(panel->GetRecordIndex(), 0);
    EXPECT_TRUE(panel->dispatched.empty());
}

TEST_F(ReplayPanelTest, SeekingWhilePlayingPlaysOnFromTheNewPlace) {
    GameSpy* panel = Load(Record<shell::CGameReplay>({{0, kDrawn, 1}, {100, kDrawn, 2}, {100, kDrawn, 3}, {200, kDrawn, 4}}));
    panel->TogglePlayStop();
    RunFor(150);
    // The seek goes to the start without stopping playback. The record shown by the load is then
    // due again, so all four are dispatched.
    panel->SeekToTime(0);
    EXPECT_TRUE(panel->IsPlaying());
    EXPECT_EQ(panel->GetRecordIndex(), 0);
    panel->dispatched.clear();
    RunFor(1000);
    EXPECT_EQ(panel->dispatched.size(), 4u);
}

TEST_F(ReplayPanelTest, ButtonsFollowTheReplayPosition) {
    auto* panel = MakePanel<GameSpy>(player_);
    EXPECT_FALSE(Enabled(panel, shell::REPLAY_BUTTON_PLAY));
    EXPECT_FALSE(Enabled(panel, shell::REPLAY_BUTTON_RESTART));
    EXPECT_FALSE(Enabled(panel, shell::REPLAY_BUTTON_PREV));
    EXPECT_FALSE(Enabled(panel, shell::REPLAY_BUTTON_NEXT));
    EXPECT_TRUE(Enabled(panel, shell::REPLAY_BUTTON_FILE));

    ASSERT_TRUE(panel->LoadFile(Record<shell::CGameReplay>({{0, kDrawn, 1}, {10, kDrawn, 2}})));
    EXPECT_TRUE(Enabled(panel, shell::REPLAY_BUTTON_PLAY));
    EXPECT_TRUE(Enabled(panel, shell::REPLAY_BUTTON_PREV));
    EXPECT_TRUE(Enabled(panel, shell::REPLAY_BUTTON_NEXT));
    // There are two records and loading played the first, so this step reaches the end and only
    // the next button's state flips.
    panel->NextStep();
    EXPECT_FALSE(Enabled(panel, shell::REPLAY_BUTTON_NEXT));
    panel->PrevStep();
    panel->PrevStep();
    EXPECT_FALSE(Enabled(panel, shell::REPLAY_BUTTON_PREV));
    EXPECT_TRUE(Enabled(panel, shell::REPLAY_BUTTON_NEXT));
    // Moves to index 1, where the previous button would normally be enabled, so its disabled state
    // below can come only from EnableStepBack(false).
    panel->NextStep();
    panel->EnableStepBack(false);
    panel->UpdateButtons();
    EXPECT_FALSE(Enabled(panel, shell::REPLAY_BUTTON_PREV));
}

// A recording with table info but no events is a valid file. There is no first record to show, so
// loading and playing both have to cope with a count of zero.
TEST_F(ReplayPanelTest, AnEmptyRecordingLoadsAndPlaysNothing) {
    GameSpy* panel = Load(Record<shell::CGameReplay>({}));
    EXPECT_TRUE(panel->dispatched.empty());
    EXPECT_EQ(panel->GetLastTime(), 0u);
    EXPECT_FALSE(Enabled(panel, shell::REPLAY_BUTTON_NEXT));
    panel->TogglePlayStop();
    RunFor(50);
    EXPECT_TRUE(panel->dispatched.empty());
}

TEST_F(ReplayPanelTest, SavingWithoutWritingClearsTheImageAndCreatesNoFile) {
    auto* recorder = MakePanel<shell::CGameReplay>(live_);
    recorder->StartRecording();
    recorder->WriteTableInfo();
    recorder->RecordEvent(kDrawn, nullptr, 0);
    // Even when nothing is written the path is returned, so a path that is not empty does not mean
    // that a file exists.
    const std::string path = recorder->Save(false);
    EXPECT_FALSE(path.empty());
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(recorder->IsEmpty());
    EXPECT_EQ(recorder->Step(), shell::REPLAY_STEP_END);
}

TEST_F(ReplayPanelTest, FileNamesFromTheTitleCannotLeaveTheReplaysFolder) {
    live_.app.windowTitle = "../../x/..";
    const std::string path = Record<shell::CGameReplay>({{0, kDrawn, 1}});
    // Each dot and slash becomes one underscore, so the ten characters of the title stay ten. The
    // title is used for both the folder and the file name, and both are checked.
    EXPECT_EQ(path, hallDir_ + "replays/501/______x___/______x____2021年3月7日14时5分9秒.kvrep");
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(FileExists(hallDir_ + "replays/501/user.text"));
}

TEST_F(ReplayPanelTest, ReplayedNotificationsReachNeitherHallNorLinks) {
    auto* recorder = MakePanel<shell::CGameReplay>(live_);
    recorder->StartRecording();
    recorder->WriteTableInfo();
    const std::vector<uint8_t> relay = PayloadBuilder(4).Word(0, 7).Bytes();
    const std::vector<uint8_t> prompt = PayloadBuilder(64).Text(32, "done|http://results.example/").Bytes();
    for (const auto& [id, data] : {std::pair{net::NTF_HALL_RELAY, relay}, std::pair{net::NTF_RESULT_PROMPT, prompt}}) {
        // Each event is first handled live and then recorded. The live log proves that the relay
        // does reach the hall in a game, which gives its absence in playback a meaning.
        live_.sink.Dispatch(id, data.data(), uint32_t(data.size()));
        recorder->RecordEvent(id, data.data(), uint32_t(data.size()));
    }
    EXPECT_TRUE(live_.app.log.Has("PostHallRelay:7"));
    const std::string path = recorder->Save(true);

    GameSpy* panel = Load(path);
    panel->Step();
    EXPECT_EQ(panel->dispatched.size(), 2u);
    // The relay leaves no entry at all. The prompt is still shown, but the field after "done" is
    // empty where the link would be.
    EXPECT_EQ(player_.app.log.calls,
              std::vector<std::string>{"ShowTwoButtonBox:done::0:60:1:查看成绩:退出"});
    EXPECT_FALSE(player_.sink.IsPlayback());
}

TEST_F(ReplayPanelTest, TheTipNamesTheButtonUnderTheMouse) {
    GameSpy* panel = Load(Record<shell::CGameReplay>({{0, kDrawn, 1}}));
    const uint32_t restart = panel->GetButton(shell::REPLAY_BUTTON_RESTART)->GetId();
    // The first parameter names the hovered control by its engine id, not by its ReplayButton
    // value.
    EngineEvent hover{panel->GetId(), shell::REPLAY_EVENT_HOVER, restart, 0};
    EXPECT_EQ(panel->HandleEvent(&hover), 1);
    ASSERT_NE(panel->GetTip(), nullptr);
    EXPECT_EQ(panel->GetTip()->GetWidth(), 30);  // "停止": 4 bytes
    EXPECT_EQ(panel->GetTip()->GetHeight(), 18);
    EXPECT_TRUE(panel->GetTip()->IsShown());
    EXPECT_EQ(panel->GetTip()->GetX(), panel->GetButton(shell::REPLAY_BUTTON_RESTART)->GetRight());
    EngineEvent end{panel->GetId(), shell::REPLAY_EVENT_HOVER_END, restart, 0};
    panel->HandleEvent(&end);
    EXPECT_FALSE(panel->GetTip()->IsShown());
    // The tip is hidden at this point, so an unknown id must not bring it back.
    hover.param1 = 0xDEAD;  // no button of the panel
    panel->HandleEvent(&hover);
    EXPECT_FALSE(panel->GetTip()->IsShown());
}

TEST_F(ReplayPanelTest, DraggingTheBoardMovesEveryControl) {
    GameSpy* panel = Load(Record<shell::CGameReplay>({{0, kDrawn, 1}}));
    const double playX = panel->GetButton(shell::REPLAY_BUTTON_PLAY)->GetX();
    const double barX = panel->GetProgressBar()->GetX();
    // Move() takes a distance, so positions are noted beforehand and compared with the shift
    // added.
    panel->Move(40, -20);
    EXPECT_EQ(panel->GetButton(shell::REPLAY_BUTTON_PLAY)->GetX(), playX + 40);
    EXPECT_EQ(panel->GetProgressBar()->GetX(), barX + 40);
    EXPECT_EQ(panel->GetButton(shell::REPLAY_BUTTON_FILE)->GetY(), panel->GetBoard()->GetY());
}

TEST_F(ReplayPanelTest, ControlsAreLaidOutOnTheSkinnedBoard) {
    using controls_test::StripImage;
    StripImage board{400, 40, {0xFF334455}};
    StripImage button{20, 20, {0xFF00A000, 0xFF00B000, 0xFF00C000, 0xFF808080}};
    StripImage bar{100, 8, {0xFF202020, 0xFF00C0C0}};
    StripImage thumb{6, 10, {0xFFFFFFFF}};
    // Images are registered before the panel is made, because its controls take their sizes from
    // them.
    engine_.paint->AddImageCopy(&board.placement, "Rep_bitBoard");
    for (const char* name : {"Rep_btnPlay", "Rep_btnStop", "Rep_btnReset", "Rep_btnPreStep", "Rep_btnNextStep",
                             "Rep_btnOpenFile"}) {
        engine_.paint->AddImageCopy(&button.placement, name);
    }
    engine_.paint->AddImageCopy(&bar.placement, "Rep_Rrogressbar");
    engine_.paint->AddImageCopy(&thumb.placement, "Rep_btnSlider");

    auto* panel = MakePanel<GameSpy>(player_);  // centred at (400, 500): the board spans x 200 to 600
    EXPECT_EQ(panel->GetBoard()->GetWidth(), 400);
    EXPECT_EQ(panel->GetBoard()->GetHeight(), 40);
    // Expected centres. Buttons are 20 wide, so play at 230 ends at 240 and the next centre is 240
    // + 15 = 255; the others follow in steps of 25.
    const std::pair<shell::ReplayButton, double> centres[] = {
        {shell::REPLAY_BUTTON_PLAY, 230},  // left + 30
        {shell::REPLAY_BUTTON_RESTART, 255},  // right edge of the one before + 15
        {shell::REPLAY_BUTTON_PREV, 280},
        {shell::REPLAY_BUTTON_NEXT, 305},
        {shell::REPLAY_BUTTON_FILE, 570},  // right - 30
    };
    for (const auto& [which, x] : centres) {
        EXPECT_EQ(panel->GetButton(which)->GetX(), x) << which;
        EXPECT_EQ(panel->GetButton(which)->GetY(), 500) << which;
        // Controls lie 0.01 from the board in depth. The tolerance allows for rounding in the
        // floating point sum.
        EXPECT_NEAR(panel->GetButton(which)->GetZ(), panel->GetBoard()->GetZ() + 0.01, 1e-9) << which;
    }
    EXPECT_EQ(panel->GetProgressBar()->GetX(), 315 + 50 + 10);  // next's right edge + half the bar + 10
    EXPECT_NEAR(panel->GetProgressBar()->GetZ(), panel->GetBoard()->GetZ() + 0.01, 1e-9);
    EXPECT_EQ(panel->GetProgressBar()->GetWidth(), 100);
}

}  // namespace
}  // namespace replay_test
