// The game settings board: label presses and their quiet/sound coupling, a
// press on a box image toggling that box only, cancel showing the
// application's values again, and OK copying, telling "MainGame" and saving
// all the settings.

#include <array>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/controls/CCheckBox.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/boards/CGameSettingsBoard.h"
#include "panels/boards/TableBoardParts.h"
#include "platform/IniFile.h"
#include "platform/WinMessages.h"
#include "shell/app/GameSettings.h"
#include "tests/panels/SafeBoxFixture.h"

namespace panels_test {
namespace {

using panels::CGameSettingsBoard;
using Boxes = std::array<int32_t, CGameSettingsBoard::ROWS>;  // quick, music, effects, quiet, refuse

class GameSettingsBoardTest : public SafeBoxFixture {
 protected:
  GameSettingsBoardTest() {
    AddFlat("bit_gamesetboard", 420, 240, 0xFFE8DCC0, 1);
    AddFlat("复选框", 16, 16, 0xFF406080, 2);
    AddFlat("系统信息框_确定", 72, 26, 0xFF30A0C0, 4);
    AddFlat("系统信息框_取消", 72, 26, 0xFF3080C0, 4);
    ini = std::filesystem::temp_directory_path() / ("gameset." + std::to_string(getpid()) + ".ini");
    std::filesystem::remove(ini);
  }
  ~GameSettingsBoardTest() override { std::filesystem::remove(ini); }

  CGameSettingsBoard* Board(const Boxes& start) {
    settings.quickCatch = start[0];
    settings.bkMusic = start[1];
    settings.soundEffect = start[2];
    settings.keepSilence = start[3];
    settings.rejectKanPaiAsk = start[4];
    auto* board = MakeAtDepth<CGameSettingsBoard>(100, settings, [this] {
      ++saves;
      platform::IniFile file(ini.string());
      return settings.Save(file);
    });
    board->SetPosition(400, 300);
    board->Show();
    board->Invalidate();
    Tick();
    return board;
  }
  static Boxes Shown(const CGameSettingsBoard& board) {
    Boxes boxes{};
    for (int r = 0; r < CGameSettingsBoard::ROWS; ++r)
      boxes[r] = board.GetCheckBox(static_cast<CGameSettingsBoard::Row>(r))->GetState();
    return boxes;
  }
  Boxes Applied() const {
    return {settings.quickCatch, settings.bkMusic, settings.soundEffect, settings.keepSilence,
            settings.rejectKanPaiAsk};
  }
  void PressLabel(const CGameSettingsBoard& board, CGameSettingsBoard::Row row) {
    // Near the text's start, away from the box image.
    const CEngineSprite* label = board.GetLabel(row);
    const int x = static_cast<int>(label->GetLeft()) + 30, y = static_cast<int>(label->GetY());
    MoveTo(x, y);
    ClickAt(x, y);
    RunFor(600);
  }
  void Remove(CGameSettingsBoard* board) {
    board->Hide();
    board->Invalidate();
    Tick();
  }
  std::string IniText() const {
    std::ifstream in(ini);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  shell::GameSettings settings;
  std::filesystem::path ini;
  int saves = 0;
};

TEST_F(GameSettingsBoardTest, LabelPressesToggleTheirBoxAndCoupleQuietWithTheSounds) {
  using R = CGameSettingsBoard::Row;
  struct Case {
    const char* name;
    Boxes start;
    R pressed;
    Boxes expected;
  } cases[] = {
      {"quiet on turns both sounds off", {0, 1, 1, 0, 0}, R::KEEP_SILENCE, {0, 0, 0, 1, 0}},
      {"quiet off turns both sounds on", {0, 0, 0, 1, 0}, R::KEEP_SILENCE, {0, 1, 1, 0, 0}},
      {"music on ends the quiet", {0, 0, 0, 1, 0}, R::BK_MUSIC, {0, 1, 0, 0, 0}},
      {"effects on ends the quiet", {0, 0, 0, 1, 0}, R::SOUND_EFFECT, {0, 0, 1, 0, 0}},
      {"music off with effects off is quiet", {0, 1, 0, 0, 0}, R::BK_MUSIC, {0, 0, 0, 1, 0}},
      {"effects off with music off is quiet", {0, 0, 1, 0, 0}, R::SOUND_EFFECT, {0, 0, 0, 1, 0}},
      {"effects off with music on stays loud", {0, 1, 1, 0, 0}, R::SOUND_EFFECT, {0, 1, 0, 0, 0}},
      {"quick drawing alone", {0, 1, 0, 0, 1}, R::QUICK_CATCH, {1, 1, 0, 0, 1}},
      {"refusing see-cards alone", {1, 0, 0, 1, 1}, R::REJECT_SEE_CARDS, {1, 0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGameSettingsBoard* board = Board(c.start);
    PressLabel(*board, c.pressed);
    EXPECT_EQ(Shown(*board), c.expected);
    EXPECT_EQ(Applied(), c.start);  // nothing reaches the application before OK
    Remove(board);
  }
  EXPECT_EQ(saves, 0);
}

// The five labels' texts start in one column right of the boxes, the wide
// first one too, on a board of another width than the one it was drawn for.
TEST_F(GameSettingsBoardTest, TheLabelsTextsStartInOneColumn) {
  const CGameSettingsBoard* board = Board({0, 0, 0, 0, 0});
  Tick();
  const std::span<const uint32_t> screen = engine.paint->GetPresentBuffer();
  // The first nearly black pixel right of the boxes in the label's rows.
  const auto textStart = [&](const CEngineSprite& label) {
    const int right = static_cast<int>(label.GetRight()) + 40;
    for (int x = static_cast<int>(board->GetCheckBox(CGameSettingsBoard::QUICK_CATCH)->GetRight()) + 1; x < right;
         ++x) {
      for (int y = static_cast<int>(label.GetTop()); y < static_cast<int>(label.GetBottom()); ++y) {
        const uint32_t p = screen[size_t(y) * controls_test::kScreenWidth + size_t(x)];
        if ((p & 0xFF) < 0x30 && (p >> 8 & 0xFF) < 0x30 && (p >> 16 & 0xFF) < 0x30) return x;
      }
    }
    return -1;
  };
  const int first = textStart(*board->GetLabel(CGameSettingsBoard::QUICK_CATCH));
  ASSERT_GT(first, 0);
  for (int r = 1; r < CGameSettingsBoard::ROWS; ++r) {
    SCOPED_TRACE(r);
    // The glyphs' own left bearings differ by a pixel.
    EXPECT_NEAR(textStart(*board->GetLabel(static_cast<CGameSettingsBoard::Row>(r))), first, 1);
  }
}

// Escape closes the board as its close box does: the boxes show the
// application's values again and nothing is saved; after a press on one of
// its labels too, and a key that is not Escape leaves it open.
TEST_F(GameSettingsBoardTest, EscapeCancelsTheBoard) {
  CGameSettingsBoard* board = Board({0, 1, 1, 0, 0});
  KeyDown('A');
  EXPECT_TRUE(board->IsShown());
  PressLabel(*board, CGameSettingsBoard::KEEP_SILENCE);
  ASSERT_EQ(Shown(*board), (Boxes{0, 0, 0, 1, 0}));
  KeyDown(platform::VK_ESCAPE);
  EXPECT_FALSE(board->IsShown());
  EXPECT_EQ(Shown(*board), (Boxes{0, 1, 1, 0, 0}));
  EXPECT_EQ(saves, 0);

  board->Show();
  Tick();
  KeyDown(platform::VK_ESCAPE);
  EXPECT_FALSE(board->IsShown());
}

TEST_F(GameSettingsBoardTest, PressingABoxImageTogglesThatBoxOnly) {
  CGameSettingsBoard* board = Board({0, 1, 1, 0, 0});
  const CCheckBox* quiet = board->GetCheckBox(CGameSettingsBoard::KEEP_SILENCE);
  const int x = static_cast<int>(quiet->GetX()), y = static_cast<int>(quiet->GetY());
  MoveTo(x, y);
  ClickAt(x, y);
  RunFor(600);
  EXPECT_EQ(Shown(*board), (Boxes{0, 1, 1, 1, 0}));
}

TEST_F(GameSettingsBoardTest, CancelShowsTheApplicationsValuesAgainAndSavesNothing) {
  CGameSettingsBoard* board = Board({1, 0, 1, 0, 1});
  Owner* view = Receiver("MainGame");
  PressLabel(*board, CGameSettingsBoard::QUICK_CATCH);
  PressLabel(*board, CGameSettingsBoard::KEEP_SILENCE);
  ASSERT_NE(Shown(*board), (Boxes{1, 0, 1, 0, 1}));
  EngineEvent cancel{board->GetId(), panels::EVENT_BOX_CANCEL, 0, 0};
  board->HandleEvent(&cancel);
  EXPECT_EQ(Shown(*board), (Boxes{1, 0, 1, 0, 1}));
  EXPECT_EQ(board->IsShown(), 0);
  EXPECT_EQ(saves, 0);
  EXPECT_TRUE(view->got.empty());
}

TEST_F(GameSettingsBoardTest, OkCopiesTheBoxesTellsMainGameAndSavesAllSevenKeys) {
  settings.bkVolume = 35;
  settings.soundVolume = 80;
  CGameSettingsBoard* board = Board({0, 1, 0, 0, 0});
  Owner* view = Receiver("MainGame");
  PressLabel(*board, CGameSettingsBoard::QUICK_CATCH);
  PressLabel(*board, CGameSettingsBoard::SOUND_EFFECT);
  PressLabel(*board, CGameSettingsBoard::REJECT_SEE_CARDS);
  EngineEvent ok{board->GetId(), panels::EVENT_BOX_OK, 0, 0};
  board->HandleEvent(&ok);
  EXPECT_EQ(Applied(), (Boxes{1, 1, 1, 0, 1}));
  EXPECT_EQ(board->IsShown(), 0);
  ASSERT_EQ(view->Ids(), (std::vector<uint32_t>{panels::EVENT_SETTINGS_APPLIED}));
  EXPECT_EQ(saves, 1);
  const std::string text = IniText();
  for (const char* line : {"QuickCatch=1", "BKMusic=1", "SoundEffect=1", "KeepSilence=0", "RejectKanPaiAsk=1",
                           "BKVolume=35", "SoundVolume=80"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  }
}

TEST_F(GameSettingsBoardTest, OkWithoutMainGameStillSaves) {
  CGameSettingsBoard* board = Board({0, 0, 0, 1, 0});
  PressLabel(*board, CGameSettingsBoard::BK_MUSIC);
  EngineEvent ok{board->GetId(), panels::EVENT_BOX_OK, 0, 0};
  board->HandleEvent(&ok);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(platform::IniFile(ini.string()).GetInt("GAMESET", "BKMusic", -1), 1);
  EXPECT_EQ(platform::IniFile(ini.string()).GetInt("GAMESET", "KeepSilence", -1), 0);
}

// The scale's label turns to the next choice with each press and comes back
// round; OK saves the one shown, Cancel shows the application's again.
TEST_F(GameSettingsBoardTest, TheScaleLabelCyclesThroughTheChoicesAndOkSavesIt) {
  settings.windowScale = 0;
  CGameSettingsBoard* board = Board({0, 0, 0, 0, 0});
  const auto press = [&] {
    const CEngineSprite* label = board->GetScaleLabel();
    const int x = static_cast<int>(label->GetLeft()) + 30, y = static_cast<int>(label->GetY());
    MoveTo(x, y);
    ClickAt(x, y);
    RunFor(600);
    return board->ShownScale();
  };
  std::vector<int> shown;
  for (int i = 0; i < 7; ++i) shown.push_back(press());
  EXPECT_EQ(shown, (std::vector<int>{100, 125, 150, 200, 300, 0, 100}));
  EXPECT_EQ(settings.windowScale, 0);
  EngineEvent cancel{board->GetId(), panels::EVENT_BOX_CANCEL, 0, 0};
  board->HandleEvent(&cancel);
  EXPECT_EQ(board->ShownScale(), 0);
  Remove(board);
  board = Board({0, 0, 0, 0, 0});
  press();
  press();
  EXPECT_EQ(press(), 150);
  EngineEvent ok{board->GetId(), panels::EVENT_BOX_OK, 0, 0};
  board->HandleEvent(&ok);
  EXPECT_EQ(settings.windowScale, 150);
  EXPECT_EQ(platform::IniFile(ini.string()).GetInt("GAMESET", "WindowScale", -1), 150);
  // A scale set by hand that is no choice goes on to the desktop's.
  Remove(board);
  settings.windowScale = 175;
  board = Board({0, 0, 0, 0, 0});
  EXPECT_EQ(board->ShownScale(), 175);
  EXPECT_EQ(press(), 0);
}

}  // namespace
}  // namespace panels_test
