// The table's activity icons at a game's start and a round's end, on the whole two-player view with
// the installed activities in a headless engine: the sign-in icon by the table record's switch,
// and the exchange-ticket icon placed again when a hand starts and once it is over.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "activities/CDuoActivities.h"
#include "engine/controls/CImageButton.h"
#include "shell/app/GameAppServices.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"
#include "tests/table/StandInPanels.h"
#include "tests/table/TableFixtures.h"

namespace activities {
namespace {

using tabletest::PayloadBuilder;
using tabletest::W;

constexpr size_t kGameFlags = 0x38;
constexpr size_t kSignInSwitch = 0x189C;
constexpr int32_t kPlaying = 0x1;

class TableActivityIcons : public testing::Test {
 protected:
  TableActivityIcons() {
    InstallDuoActivities();
    const std::pair<const char*, std::pair<int, int>> sizes[] = {{"签到图标按钮", {60, 60}}, {"btnShowAct", {56, 56}}};
    for (const auto& [name, size] : sizes) {
      images.push_back(std::make_unique<testsupport::StripImage>(size.first, size.second,
                                                                 std::vector<uint32_t>{0xFF3060A0}));
      engine.paint->AddImageCopy(&images.back()->placement, name);
    }
    view = new table::CDuoTableView(table::DuoTableLinks{&app, &services, nullptr, &store});
    engine.objects->AddObject(view, engine.root);
    // An area of the 800 x 600 screen: the ticket icon stands in its compact place during a hand.
    const EngineRect area{1, 25, 791, 596};
    view->SetAreaRect(&area);
  }
  ~TableActivityIcons() override { table::InstallDuoActivitiesMaker(nullptr); }

  // The table record of a hand in play (or of none), with the sign-in switch.
  void StartGame(int32_t signIn) {
    ASSERT_TRUE(store.StoreTableInfo(PayloadBuilder(tabletest::kTableInfoBytes)
                                         .Word(kGameFlags, W(kPlaying))
                                         .Word(kSignInSwitch, W(signIn))
                                         .Bytes()));
    view->OnGameStart();
  }
  // A drawn hand's result; the record keeps the switch it came with.
  void EndRound(int32_t signIn) {
    ASSERT_TRUE(store.StoreTableInfo(PayloadBuilder(tabletest::kTableInfoBytes)
                                         .Word(kGameFlags, W(kPlaying))
                                         .Word(kSignInSwitch, W(signIn))
                                         .Bytes()));
    ASSERT_TRUE(store.StoreHandResult(tabletest::HandResult(2, 2).Word(0x218, W(-1)).Word(0x214, W(-1)).Bytes()));
    view->OnRoundEnd({});
  }
  const CImageButton* SignInIcon() {
    auto* own = dynamic_cast<CDuoActivities*>(view->GetActivities());
    return own != nullptr ? own->SignIn().Panel().GetIcon() : nullptr;
  }
  static bool Shown(const CEngineObject* object) { return object != nullptr && object->IsShown() != 0; }

  tabletest::InstalledPanels panels;
  HeadlessEngine engine{800, 600};
  tabletest::TableApp app;
  table::CDuoGameData store{app};
  shell::GameAppServices services{app, nullptr, nullptr, &store};
  std::vector<std::unique_ptr<testsupport::StripImage>> images;
  table::CDuoTableView* view = nullptr;
};

TEST_F(TableActivityIcons, TheSignInIconComesWithTheRecordsSwitchAtTheGamesStartAndTheRoundsEnd) {
  ASSERT_NE(SignInIcon(), nullptr);
  StartGame(0);
  EXPECT_FALSE(Shown(SignInIcon()));
  EndRound(0);
  EXPECT_FALSE(Shown(SignInIcon()));
  StartGame(1);
  EXPECT_TRUE(Shown(SignInIcon()));
  view->ShowSignInIcon(false);
  EndRound(1);
  EXPECT_TRUE(Shown(SignInIcon()));
}

TEST_F(TableActivityIcons, ALookerOnGetsNoSignInIcon) {
  app.CmdLine().lookerOn = 1;
  StartGame(1);
  EndRound(1);
  EXPECT_FALSE(Shown(SignInIcon()));
}

// On a screen of 800 or less the icon stands at the area's left from a hand's start (x = left + 5 +
// 28, y = top + 75) and at its right edge, flush with it, from the round's end (x = right - 28, y =
// top + 270).
TEST_F(TableActivityIcons, TheTicketIconMovesToItsPlacesAtTheGamesStartAndTheRoundsEnd) {
  StartGame(0);
  ASSERT_NE(view->m_pBtnShowAct, nullptr);
  EXPECT_DOUBLE_EQ(view->m_pBtnShowAct->GetX(), 1 + 5 + 28);
  EXPECT_DOUBLE_EQ(view->m_pBtnShowAct->GetY(), 25 + 75);
  EndRound(0);
  EXPECT_DOUBLE_EQ(view->m_pBtnShowAct->GetX(), 791 - 28);
  EXPECT_DOUBLE_EQ(view->m_pBtnShowAct->GetY(), 25 + 270);
}

}  // namespace
}  // namespace activities
