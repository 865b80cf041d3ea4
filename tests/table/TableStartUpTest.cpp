// The view's start-up once the start data is applied: the own board from the hall's start, the
// replay mode's start data and table record from a replay file the test writes byte by byte, and
// the offline table.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/scene/CEngineSprite.h"
#include "shell/replay/CReplayPanel.h"
#include "platform/LittleEndian.h"
#include "shell/app/AppReplayHost.h"
#include "shell/app/GameAppServices.h"
#include "table/data/CDuoGameData.h"
#include "table/boards/CDuoPlayerBoard.h"
#include "table/duo/CDuoTableView.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

// What the boards were asked, in order: "seat <n>: SetSeat <seat>" or "seat <n>: ShowRankMark <chair>".
std::vector<std::string> boardCalls;

// Each entry is labelled with the place given at construction, not with the argument, so a call
// that reaches the wrong board shows up in the shared list.
struct CallBoard : table::CDuoPlayerBoard {
  explicit CallBoard(int place) : place_(place) {}
  void SetSeat(int seat) override {
    boardCalls.push_back("seat " + std::to_string(place_) + ": SetSeat " + std::to_string(seat));
    // SetSeat still runs the real board code after it is recorded, while ShowRankMark is recorded
    // and goes no further.
    CDuoPlayerBoard::SetSeat(seat);
  }
  void ShowRankMark(int chair) override {
    boardCalls.push_back("seat " + std::to_string(place_) + ": ShowRankMark " + std::to_string(chair));
  }
  int place_;
};

// With creation and layout emptied, the view builds no children by itself; MakeView supplies the
// ones these tests look at.
struct StartView : table::CDuoTableView {
  using CDuoTableView::CDuoTableView;
  void OnCreate() override {}
  void Layout() override {}
};

// The replay file's header (108 bytes) and table block (216 bytes), as the replay format lays them.
constexpr size_t kHeaderBytes = 108;
constexpr size_t kTableBlockBytes = 216;
constexpr size_t kPlayerRecordBytes = 192;

// Words are unsigned here and written as they stand, so a test can put in a bit pattern such as
// 0xFFFFFFFF and see how the reader takes it.
struct ReplayWords {
  uint32_t gameId = 3055;
  uint32_t userId = 22;
  uint32_t chair = 1;
  uint32_t handNumber = 7;
  uint32_t banker = 1;
  uint32_t baseScore = 500;
  uint32_t baseSilver = 2000;
};

// A replay of two players and no event records, its body packed with zlib.
std::vector<uint8_t> ReplayFile(const ReplayWords& w, const char* appName = "qomi") {
  std::vector<uint8_t> header(kHeaderBytes, 0);
  // Copied without its terminator: the zero fill ends the text. The name has to fit in bytes 6 to
  // 15, because the game id starts at 16.
  std::memcpy(&header[6], appName, std::strlen(appName));
  platform::WriteLe32(&header[16], w.gameId);
  platform::WriteLe32(&header[20], 8);  // version 8.1, the application's
  platform::WriteLe32(&header[24], 1);
  platform::WriteLe32(&header[60], 0xFFFFFFFF);  // no snapshot
  platform::WriteLe32(&header[68], w.userId);
  platform::WriteLe32(&header[72], w.chair);
  // 216 + 2 × 192 = 600 bytes; the player count written at offset 8 has to match the two records
  // allowed for here.
  std::vector<uint8_t> body(kTableBlockBytes + 2 * kPlayerRecordBytes, 0);
  platform::WriteLe32(&body[8], 2);
  platform::WriteLe32(&body[28], w.handNumber);
  platform::WriteLe32(&body[32], w.banker);
  platform::WriteLe32(&body[56], w.baseScore);
  platform::WriteLe32(&body[60], w.baseSilver);
  // This is the unpacked size, 600, and not the length of the packed bytes that follow the header.
  platform::WriteLe32(&header[64], uint32_t(body.size()));
  // Starts as the worst-case size for the buffer; compress then overwrites it with the real
  // length, and just that many bytes are appended.
  uLongf packedBytes = compressBound(uLong(body.size()));
  std::vector<uint8_t> packed(packedBytes);
  // An ASSERT cannot stand here, since it returns without a value and this function returns the
  // file's bytes.
  EXPECT_EQ(compress(packed.data(), &packedBytes, body.data(), uLong(body.size())), Z_OK);
  header.insert(header.end(), packed.begin(), packed.begin() + ptrdiff_t(packedBytes));
  return header;
}

// A test sets the application's mode or opens its replay first, then calls MakeView, then
// OnInitDone: whether the view gets a replay panel is settled inside MakeView.
class TableStartUp : public testing::Test {
 protected:
  void SetUp() override {
    // The list is global and outlives each fixture, so calls from an earlier test would otherwise
    // be compared too.
    boardCalls.clear();
    // The process id keeps test programs running side by side out of each other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("table-start-up." + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    shell::SetFieldText(app_.CmdLine().serverHost, "hall.example");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The view in the engine with its two boards and, in replay mode, its replay panel.
  void MakeView() {
    engine_.objects->AddObject(view_, engine_.root);
    const EngineRect area{0, 0, 1024, 768};
    view_->SetAreaRect(&area);
    for (int seat : {1, 3}) {
      auto* board = new CallBoard(seat);
      view_->AddObject(board);
      view_->m_apPlayerBoards[size_t(seat)] = board;
    }
    view_->m_pBtnStart = new CImageButton;
    view_->AddObject(view_->m_pBtnStart);
    view_->m_pSlogan = view_->CreateSprite(40, 20, 0);
    // Both start hidden, so a test that finds them shown knows that OnInitDone did it. The casts
    // give the list one element type.
    for (CEngineObject* object : {static_cast<CEngineObject*>(view_->m_pBtnStart), static_cast<CEngineObject*>(view_->m_pSlogan)})
      object->Hide();
    view_->CreateReplayPanel();
  }

  std::string WriteFile(const std::vector<uint8_t>& bytes) {
    const std::string path = (folder_ / "game.kvrep").string();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

  uint32_t TableWord(size_t offset) const { return platform::ReadLe32(store_.GetTableInfo().data() + offset); }

  std::filesystem::path folder_;
  // Members are built in this order, and later ones take the addresses of earlier ones: the store
  // needs the application, the services the store, the host the services, and the view all of
  // them.
  HeadlessEngine engine_{1024, 768};
  TableApp app_;
  table::CDuoGameData store_{app_};
  shell::GameAppServices services_{app_, nullptr, nullptr, &store_};
  shell::AppReplayHost host_{app_, services_};
  StartView* view_ = new StartView(table::DuoTableLinks{&app_, &services_, nullptr, &store_, &host_});
};

TEST_F(TableStartUp, FromTheHallOnlyTheOwnBoardTakesItsChair) {
  MakeView();
  view_->OnInitDone();
  EXPECT_EQ(boardCalls, std::vector<std::string>{"seat 3: ShowRankMark 0"});
  EXPECT_STREQ(app_.CmdLine().serverHost, "hall.example");
  EXPECT_EQ(view_->GetReplayPanel(), nullptr);
  EXPECT_EQ(view_->m_pBtnStart->IsShown(), 0);
}

TEST_F(TableStartUp, AReplayFillsTheStartDataAndTheTableRecordAndBindsBothBoardsInChairOrder) {
  app_.OpenReplayAtStart(WriteFile(ReplayFile(ReplayWords{})));
  MakeView();
  ASSERT_NE(view_->GetReplayPanel(), nullptr);
  // The area changes after the panel was made, so the position checks below are on a view resized
  // since then.
  const EngineRect wider{0, 0, 1280, 1024};
  view_->SetAreaRect(&wider);
  view_->OnInitDone();

  EXPECT_EQ(app_.CmdLine().gameId, 3055);
  EXPECT_EQ(app_.CmdLine().userId, 22);
  EXPECT_EQ(app_.CmdLine().chair, 1);
  EXPECT_EQ(app_.CmdLine().lookerOn, 0);
  EXPECT_EQ(app_.CmdLine().relaunch, 0);
  EXPECT_STREQ(app_.CmdLine().serverHost, "127.0.0.1");
  EXPECT_STREQ(app_.CmdLine().displayName, "二人麻将1V1");
  // The table record orders its words differently from the replay body: body offsets 28, 32, 56
  // and 60 arrive at 0x20, 0x2C, 0x28 and 0x24.
  EXPECT_EQ(TableWord(0x20), 7u);
  EXPECT_EQ(TableWord(0x2C), 1u);
  EXPECT_EQ(TableWord(0x28), 500u);
  EXPECT_EQ(TableWord(0x24), 2000u);
  // The own chair is now 1: chair 0 sits at the top (seat 1), chair 1 at the bottom.
  EXPECT_EQ(boardCalls, (std::vector<std::string>{"seat 3: ShowRankMark 0", "seat 1: SetSeat 1",
                                                  "seat 1: ShowRankMark 0", "seat 3: SetSeat 3",
                                                  "seat 3: ShowRankMark 1"}));
  shell::CReplayPanel* panel = view_->GetReplayPanel();
  EXPECT_DOUBLE_EQ(panel->GetLeft(), 0.0);  // 360 wide: its centre 180 in
  // The centre is at least 100 down, or half the height for a panel taller than 200, which puts
  // the top edge at 0.
  EXPECT_DOUBLE_EQ(panel->GetY(), std::max(100.0, panel->GetHeight() / 2));
  EXPECT_NE(panel->IsShown(), 0);
  EXPECT_TRUE(panel->IsPlaying()) << "a replay the program was started with plays at once";
  // A panel wider and taller than 200 keeps its left and top edges on the window.
  panel->SetSize(460, 240);
  table::CDuoTableView::PlaceReplayPanel(*panel);
  EXPECT_DOUBLE_EQ(panel->GetX(), 230.0);
  EXPECT_DOUBLE_EQ(panel->GetY(), 120.0);
}

TEST_F(TableStartUp, ExtremeWordsAreKeptAsValues) {
  ReplayWords words;
  words.chair = 0xFFFFFFFF;  // a looker-on's recording
  words.gameId = 0x7FFFFFFF;
  words.baseSilver = 0xFFFFFFFF;
  app_.OpenReplayAtStart(WriteFile(ReplayFile(words)));
  MakeView();
  view_->OnInitDone();
  // All ones read as a signed number is -1, whereas the same bits in the table record below stay
  // unsigned.
  EXPECT_EQ(app_.CmdLine().chair, -1);
  EXPECT_EQ(app_.CmdLine().gameId, 0x7FFFFFFF);
  EXPECT_EQ(TableWord(0x24), 0xFFFFFFFFu);
}

TEST_F(TableStartUp, ARefusedReplayChangesNoStartDataButTheBoardsAreBound) {
  // The application name is the one difference from the replay accepted above, so the name alone
  // causes the refusal.
  app_.OpenReplayAtStart(WriteFile(ReplayFile(ReplayWords{}, "other")));
  MakeView();
  view_->OnInitDone();
  EXPECT_STREQ(app_.CmdLine().serverHost, "hall.example");
  EXPECT_EQ(app_.CmdLine().userId, 11);
  EXPECT_EQ(TableWord(0x20), 0u);
  // As many calls as with an accepted replay: refusing the file does not skip the binding, and the
  // panel still exists but does not play.
  EXPECT_EQ(boardCalls.size(), 5u);
  EXPECT_FALSE(view_->GetReplayPanel()->IsPlaying());
}

TEST_F(TableStartUp, OfflineBothBoardsAndTheStartButtonShow) {
  app_.SetReplayMode(true);
  app_.SetReplayMode(false);  // leaves the application offline
  MakeView();
  view_->OnInitDone();
  // Seat 3 is marked twice: once by the step common to every start, then again as both boards are
  // marked in chair order. The own chair is 0 here, so chair 0 is at seat 3 and chair 1 at seat 1.
  EXPECT_EQ(boardCalls, (std::vector<std::string>{"seat 3: ShowRankMark 0", "seat 3: ShowRankMark 0",
                                                  "seat 1: ShowRankMark 1"}));
  EXPECT_NE(view_->m_pBtnStart->IsShown(), 0);
  EXPECT_NE(view_->m_pSlogan->IsShown(), 0);
  EXPECT_STREQ(app_.CmdLine().serverHost, "hall.example");
}

}  // namespace
}  // namespace tabletest
