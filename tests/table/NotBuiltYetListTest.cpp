// Every table operation whose body comes with a later piece of the table:
// the list is the record of what is still to come; each one writes its name
// to the run log once, however often it runs.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/EngineEvent.h"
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
  EngineEvent event{};
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"CMahjongTableView::ShowDiceThrow", [&] { view.CMahjongTableView::ShowDiceThrow(); }},
      {"CMahjongTableView::OnDiceThrowDone", [&] { view.CMahjongTableView::OnDiceThrowDone(); }},
      {"CMahjongTableView::StartPauseTimer", [&] { view.CMahjongTableView::StartPauseTimer(); }},
      {"CMahjongTableView::OnDealDone", [&] { view.CMahjongTableView::OnDealDone(); }},
      {"CMahjongTableView::PlaceClock", [&] { view.CMahjongTableView::PlaceClock(); }},
      {"CMahjongTableView::OfferOwnTurnActions", [&] { view.CMahjongTableView::OfferOwnTurnActions(); }},
      {"CMahjongTableView::ShowGameInfoSmall", [&] { view.CMahjongTableView::ShowGameInfoSmall(); }},
      {"CMahjongTableView::ShowGameInfoBig", [&] { view.CMahjongTableView::ShowGameInfoBig(0); }},
      {"CMahjongTableView::ShowToolbarButtons", [&] { view.CMahjongTableView::ShowToolbarButtons(); }},
      {"CMahjongTableView::ShowBankerDice", [&] { view.CMahjongTableView::ShowBankerDice(); }},
      {"CMahjongTableView::PrepareNextHand", [&] { view.CMahjongTableView::PrepareNextHand(); }},
      {"CMahjongTableView::RestartHand", [&] { view.CMahjongTableView::RestartHand(); }},
      {"CMahjongTableView::ResetIdleTable", [&] { view.CMahjongTableView::ResetIdleTable(); }},
      {"CMahjongTableView::MarkHandStarted", [&] { view.CMahjongTableView::MarkHandStarted(); }},
      {"CMahjongTableView::MarkHandEnded", [&] { view.CMahjongTableView::MarkHandEnded(); }},
      {"CMahjongTableView::MarkHandStateTwo", [&] { view.CMahjongTableView::MarkHandStateTwo(); }},
      {"CMahjongTableView::ShowCaishenEffect", [&] { view.CMahjongTableView::ShowCaishenEffect(); }},
      {"CMahjongTableView::OnTableTaskEvent", [&] { view.CMahjongTableView::OnTableTaskEvent(&event); }},
      {"CDuoTableView::PlaceClock", [&] { view.CDuoTableView::PlaceClock(); }},
      {"CDuoTableView::OfferOwnTurnActions", [&] { view.CDuoTableView::OfferOwnTurnActions(); }},
      {"CDuoTableView::OnDealDone", [&] { view.CDuoTableView::OnDealDone(); }},
      {"CDuoTableView::OnTableTaskEvent", [&] { view.CDuoTableView::OnTableTaskEvent(&event); }},
      {"CDuoTableView::PrepareNextHand", [&] { view.CDuoTableView::PrepareNextHand(); }},
      {"CDuoTableView::RestartHand", [&] { view.CDuoTableView::RestartHand(); }},
      {"CDuoTableView::ShowToolbarButtons", [&] { view.CDuoTableView::ShowToolbarButtons(); }},
      {"CDuoTableView::ShowStartButton", [&] { view.CDuoTableView::ShowStartButton(); }},
      {"CDuoTableView::StartRoundClock", [&] { view.CDuoTableView::StartRoundClock(); }},
      {"CDuoTableView::CreateSoapThread", [&] { view.CDuoTableView::CreateSoapThread(); }},
      {"CDuoTableView::CloseResultPanel", [&] { view.CDuoTableView::CloseResultPanel(); }},
      {"CDuoTableView::ContinueAfterResult", [&] { view.CDuoTableView::ContinueAfterResult(); }},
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
