// A walk over the table's activity entries with the default skin and the installed activities: five
// screens, the side panel open and folded and toggled in the middle of each state (the table area the
// frame gives for each), between hands, during a hand and at a round's end, with the big winners'
// list folded and unfolded (and each state entered with the list either way). The rules of every
// state are written once, in CheckEntries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/CBigWinnerPanel.h"
#include "activities/CDuoActivities.h"
#include "activities/TicketRecords.h"
#include "engine/controls/CImageButton.h"
#include "tests/support/BoxChecks.h"
#include "tests/table/DefaultSkinTable.h"
#include "tests/table/PanelToggleWalk.h"
#include "tests/table/StandInPanels.h"
#include "tests/table/TableLateInPlay.h"

namespace activities {
namespace {

using tabletest::At;
using tabletest::BoxOf;
using tabletest::DefaultSkinTable;
using tabletest::VisitWithPanelToggle;
using tabletest::WalkScreen;
using testsupport::Inside;
using testsupport::Meet;

struct Entry {
  std::string name;
  const CEngineObject* object;
};

CDuoActivities& Activities(DefaultSkinTable& t) { return *dynamic_cast<CDuoActivities*>(t.view->GetActivities()); }

// The entries a player clicks to open an activity, as shown.
std::vector<Entry> ShownEntries(DefaultSkinTable& t) {
  const table::CDuoTableView& v = *t.view;
  CDuoActivities& a = Activities(t);
  std::vector<Entry> entries;
  for (const Entry& e :
       std::initializer_list<Entry>{{"活动 (the ticket icon)", v.m_pBtnShowAct},
                                    {"签到 (the sign-in icon)", a.SignIn().Panel().GetIcon()},
                                    {"抽奖 (the lottery entry)", a.GetLotteryEntry()},
                                    {"大赢家 (the big winners' button)", a.GetBigWinnerPanel()->GetRankingButton()},
                                    {"充值 (the recharge button)", v.m_pBtnRecharge},
                                    {"排行 (the ranking button)", v.m_pBtnRanking},
                                    {"抽大奖 (the ten-round button)", v.m_pBtnTenRoundLottery}}) {
    if (tabletest::Shown(e.object) && e.object->GetRight() > e.object->GetLeft()) entries.push_back(e);
  }
  return entries;
}

// The rules of every state; `state` names it.
void CheckEntries(DefaultSkinTable& t, const EngineRect& area, const std::string& state) {
  const std::vector<Entry> entries = ShownEntries(t);
  const tabletest::Box table{double(area.left), double(area.top), double(area.right), double(area.bottom)};
  for (size_t i = 0; i < entries.size(); ++i) {
    // On the table: not over the frame's edge, the splitter or the title bar.
    EXPECT_TRUE(Inside(BoxOf(entries[i].object), table))
        << state << ": " << entries[i].name << At(entries[i].object) << " off the table";
    for (size_t j = i + 1; j < entries.size(); ++j) {
      EXPECT_FALSE(Meet(BoxOf(entries[i].object), BoxOf(entries[j].object)))
          << state << ": " << entries[i].name << At(entries[i].object) << " on " << entries[j].name
          << At(entries[j].object);
    }
    // Off the own player's name plate and level panel.
    for (const CEngineObject* part : tabletest::PlayerBoardParts(*t.Board(tabletest::OWN))) {
      EXPECT_FALSE(Meet(BoxOf(entries[i].object), BoxOf(part)))
          << state << ": " << entries[i].name << At(entries[i].object) << " on the own player's board" << At(part);
    }
  }
  // Where the state and the area put the ticket icon: a layout of the table now leaves it there (it
  // does not wait for a toggle of the panel to move).
  const CEngineObject* icon = t.view->m_pBtnShowAct;
  const double x = icon->GetX(), y = icon->GetY();
  t.view->Layout();
  EXPECT_TRUE(icon->GetX() == x && icon->GetY() == y)
      << state << ": the ticket icon at " << x << "," << y << " moved by a layout to " << icon->GetX() << ","
      << icon->GetY();
}

void ToggleBigWinners(DefaultSkinTable& t) {
  EngineEvent toggle{t.view->GetId(), CMD_BIG_WINNER_TOGGLE, 0, 0};
  Activities(t).GetBigWinnerPanel()->HandleEvent(&toggle);
}

constexpr size_t kSignInSwitch = 0x189C;

struct Phase {
  const char* name;
  void (*enter)(DefaultSkinTable&);
};
const Phase kPhases[] = {
    {"between hands", [](DefaultSkinTable& t) { t.view->ShowOfflineTable(); }},
    {"a hand in play",
     [](DefaultSkinTable& t) {
       // With the sign-in switched on: its icon shows.
       t.store.StoreTableInfo(tabletest::TableLateInPlay().Word(kSignInSwitch, tabletest::W(1)).Bytes());
       t.view->OnGameStart();
     }},
    {"the round's end",
     [](DefaultSkinTable& t) {
       t.store.StoreHandResult(tabletest::RoundResult(-1));
       t.view->OnRoundEnd(t.store.GetHandResult());
       // The server sends the levels after a hand.
       t.LevelArrives(0, 3);
       t.LevelArrives(1, 7);
     }},
};

TEST(TableActivityEntriesWalk, EveryEntryStaysOnTheTableApartAndInItsPlaceThroughEveryToggle) {
  tabletest::InstalledPanels panels;
  InstallDuoActivities();
  int states = 0;
  tabletest::ForEachWalkTable([&](DefaultSkinTable& t, const WalkScreen& size, bool& open) {
    // The records that show the entries: the big winners' ranking switched on (with the ten-round
    // button), a prize list (the ticket icon), the lottery open, the ranking there.
    std::vector<uint8_t> ranking(BigWinnerRanking::BYTES, 0);
    ranking[0] = 1;
    Activities(t).OnBigWinnerRowsDone(ranking);
    Activities(t).OnPrizeList(std::vector<uint8_t>(PrizeList::BLOCK_BYTES, 0));
    Activities(t).ShowLotteryEntry(true);
    t.view->ShowRankingButton(1);
    // Unfolded at first: the round's end comes with it unfolded.
    ToggleBigWinners(t);
    for (const Phase& phase : kPhases) {
      phase.enter(t);
      VisitWithPanelToggle(t, size, open, phase.name, [&](const EngineRect& area, const std::string& state) {
        for (int flip = 0; flip < 2; ++flip) {
          const bool unfolded = Activities(t).GetBigWinnerPanel()->IsUnfolded();
          CheckEntries(t, area, state + (unfolded ? ", the big winners' list unfolded" : ""));
          ToggleBigWinners(t);
          ++states;
        }
      });
      if (testing::Test::HasFailure()) return;
      // The next state comes with the list the other way: a level record then shows the own level
      // panel under an unfolded list (at the round's end).
      ToggleBigWinners(t);
    }
  });
  table::InstallDuoActivitiesMaker(nullptr);
  std::printf("%d states walked\n", states);
}

}  // namespace
}  // namespace activities
