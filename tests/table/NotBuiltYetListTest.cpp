// Every table operation whose body comes with a later piece of the table:
// the list is the record of what is still to come; each one writes its name
// to the run log once, however often it runs.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/ProgramFolder.h"
#include "table/CDuoGameData.h"
#include "table/CDuoTableView.h"
#include "table/NotBuiltYet.h"
#include "tests/table/TableFixtures.h"

namespace tabletest {
namespace {

TEST(NotBuiltYet, EveryLaterTableOperationLogsItsNameOnce) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("notbuilt-list." + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  platform::SetProgramFolder(folder.string() + "/");
  TableApp app;
  table::CDuoGameData store(app);
  table::CDuoTableView view(table::DuoTableLinks{&app, nullptr, nullptr, &store});
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"CMahjongTableView::OnClockTick", [&] { view.CMahjongTableView::OnClockTick(); }},
      {"CMahjongTableView::DoAutoAction", [&] { view.CMahjongTableView::DoAutoAction(); }},
      {"CMahjongTableView::DoAutoPlayStep", [&] { view.CMahjongTableView::DoAutoPlayStep(); }},
      {"CDuoTableView::DoAutoAction", [&] { view.CDuoTableView::DoAutoAction(); }},
      {"CDuoTableView::CreateDiBaoThread", [&] { view.CDuoTableView::CreateDiBaoThread(); }},
      {"CDuoTableView::CreateSoapThread", [&] { view.CDuoTableView::CreateSoapThread(); }},
      {"CDuoTableView::EnterTingSelection", [&] { view.CDuoTableView::EnterTingSelection(); }},
      {"CDuoTableView::DimNonTingTiles", [&] { view.CDuoTableView::DimNonTingTiles(); }},
      {"CDuoTableView::OnTingTileClicked", [&] { view.CDuoTableView::OnTingTileClicked(nullptr); }},
      {"CDuoTableView::SendTingDeclaration", [&] { view.CDuoTableView::SendTingDeclaration(0); }},
      {"CDuoTableView::DiscardAfterTing", [&] { view.CDuoTableView::DiscardAfterTing(0); }},
      {"CDuoTableView::SendTingDiscard", [&] { view.CDuoTableView::SendTingDiscard(0); }},
      {"CDuoTableView::ReplaceFlowerAfterTing", [&] { view.CDuoTableView::ReplaceFlowerAfterTing(0); }},
      {"CDuoTableView::TingAutoStep", [&] { view.CDuoTableView::TingAutoStep(0); }},
      {"CDuoTableView::ClearRaisedTiles", [&] { view.CDuoTableView::ClearRaisedTiles(); }},
      {"CDuoTableView::RestoreTableState", [&] { view.CDuoTableView::RestoreTableState(); }},
      {"CDuoTableView::CreateTingBoard", [&] { view.CDuoTableView::CreateTingBoard(); }},
      {"CDuoTableView::ShowTingHints", [&] { view.CDuoTableView::ShowTingHints(0); }},
      {"CDuoTableView::HideTingHints", [&] { view.CDuoTableView::HideTingHints(0); }},
      {"CDuoTableView::PlaceTingBoard", [&] { view.CDuoTableView::PlaceTingBoard(); }},
      {"CDuoTableView::ShapeToStripFrame", [&] { view.CDuoTableView::ShapeToStripFrame(0); }},
      {"CDuoTableView::ShowTingFanWarning", [&] { view.CDuoTableView::ShowTingFanWarning(0); }},
      {"CDuoTableView::ShowWinFanWarning", [&] { view.CDuoTableView::ShowWinFanWarning(0); }},
      {"CDuoTableView::ShowRoomFanRule", [&] { view.CDuoTableView::ShowRoomFanRule(0); }},
  };
  std::vector<std::string> fresh;
  for (const auto& [name, call] : operations) {
    if (!table::NotBuiltYetNames().count(name)) fresh.push_back(name);
    call();
    call();
    EXPECT_TRUE(table::NotBuiltYetNames().count(name)) << name;
  }
  platform::SetProgramFolder("");
  std::ifstream log(folder / "GameRun.log");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  for (const std::string& name : fresh) {
    size_t lines = 0;
    for (size_t at = text.find(name + " "); at != std::string::npos; at = text.find(name + " ", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << name;
  }
}

}  // namespace
}  // namespace tabletest
