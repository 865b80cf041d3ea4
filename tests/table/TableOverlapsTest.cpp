// What may cover what on the table with the default skin, on the screens
// where a player found one picture over another, with a hand late in play
// (eighteen discards a chair, two rows of each river): the settlement's
// boards, the wind labels and the start button.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "engine/controls/CImageFontText.h"
#include "engine/scene/CEngineImage.h"
#include "engine/controls/CListRow.h"
#include "engine/controls/TextRun.h"
#include "table/boards/CGameResultPanel.h"
#include "table/boards/CResultFanList.h"
#include "table/sprites/CDuoTileSprite.h"
#include "table/sprites/CMahjongDigits.h"
#include "tests/support/BoxChecks.h"
#include "tests/table/DefaultSkinTable.h"
#include "tests/table/TableLateInPlay.h"

namespace tabletest {
namespace {

using testsupport::Meet;

// The "MainGame" areas: at 1024 x 768 with the side panel open (250 wide, as the frame makes it on
// a work area under 1280 wide, with the splitter's 9 pixels), and folded away; 1366 x 768 and
// 1600 x 1000 beside the 282-wide panel.
const Screen kSidePanel1024{1024, 768, {1, 25, 765, 764}, false};
const Screen kFolded1024{1024, 768, {1, 25, 1015, 764}, false};
const Screen k1366{1366, 768, {1, 25, 1075, 764}, false};
const Screen k1600{1600, 1000, {1, 25, 1309, 996}, true};

std::string Name(const testing::TestParamInfo<Screen>& info) {
  return std::to_string(info.param.w) + "x" + std::to_string(info.param.h) + "_" +
         std::to_string(info.param.area.right - info.param.area.left) + "wide";
}

class TableOverlaps : public testing::TestWithParam<Screen> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t_.loaded) << "the default skin's packages in " << SKIN_DIR;
    ASSERT_TRUE(t_.store.StoreTableInfo(TableLateInPlay().Bytes()));
    t_.view->ShowOfflineTable();
    t_.view->OnGameStart();
    t_.view->PlaceWindLabels();
    t_.view->ShowWindLabels(1);
  }
  std::string Where() const { return std::to_string(GetParam().w) + "x" + std::to_string(GetParam().h); }
  // The settlement of a round the chair won (-1: drawn) with its boards up, and the players'
  // levels that the round's end asked for arrived.
  void ShowSettlement(int winner) {
    ASSERT_TRUE(t_.store.StoreHandResult(RoundResult(winner)));
    t_.view->OnRoundEnd(t_.store.GetHandResult());
    for (int ms = 0; ms < 3500; ms += 100) t_.engine.Tick(100);
    t_.LevelArrives(0, 3);
    t_.LevelArrives(1, 7);
  }
  std::vector<const CEngineObject*> ShownBoards() const {
    const table::CGameResultPanel& panel = *t_.view->m_pResultPanel;
    std::vector<const CEngineObject*> boards;
    for (const CEngineObject* board : std::initializer_list<const CEngineObject*>{
             panel.m_pWinnerBoard, panel.m_pLoserBoard, panel.m_pDrawBoard}) {
      if (Shown(board)) boards.push_back(board);
    }
    return boards;
  }

  DefaultSkinTable t_{GetParam()};
};

struct Round {
  const char* name;
  int winner;
};
const Round kRounds[] = {{"bot won", tablewindow::kOtherChair}, {"own win", tablewindow::kOwnChair}, {"drawn", -1}};

// Every settlement board leaves both players' level panels with their name frames seen, and the
// start button for the next round whole, also where the table is narrower than 800.
TEST_P(TableOverlaps, TheSettlementBoardsLeaveTheLevelPanelsAndTheStartButtonSeen) {
  for (const Round& round : kRounds) {
    ShowSettlement(round.winner);
    const std::vector<const CEngineObject*> boards = ShownBoards();
    ASSERT_EQ(boards.size(), round.winner < 0 ? 1u : 2u) << Where() << " " << round.name;
    ASSERT_TRUE(Shown(t_.view->m_pBtnStart)) << Where() << " " << round.name;
    for (const CEngineObject* board : boards) {
      const std::string what = Where() + " " + round.name + " board" + At(board);
      for (int seat : {OWN, TOP}) {
        const std::vector<const CEngineObject*> parts = PlayerBoardParts(*t_.Board(seat));
        ASSERT_EQ(parts.size(), 2u) << what << " seat " << seat << " shows its level panel and name frame";
        for (const CEngineObject* part : parts) {
          EXPECT_FALSE(Meet(BoxOf(board), BoxOf(part))) << what << " on seat " << seat << "'s" << At(part);
        }
      }
      EXPECT_FALSE(Meet(BoxOf(board), BoxOf(t_.view->m_pBtnStart))) << what << " on the start button";
    }
    t_.view->m_pResultPanel->Reset();
  }
}

// The drawn round's board and the own player's board of a lost round leave every row of the own
// player's discards seen.
TEST_P(TableOverlaps, TheDrawnAndTheLostRoundsBoardsLeaveTheOwnDiscardsSeen) {
  for (const Round& round : {kRounds[0], kRounds[2]}) {
    ShowSettlement(round.winner);
    const table::CGameResultPanel& panel = *t_.view->m_pResultPanel;
    const CEngineObject* board = round.winner < 0 ? static_cast<const CEngineObject*>(panel.m_pDrawBoard)
                                                  : static_cast<const CEngineObject*>(panel.m_pLoserBoard);
    ASSERT_TRUE(Shown(board)) << Where() << " " << round.name;
    int river = 0;
    for (const table::CMahjongTileSprite* tile : t_.view->m_apDiscardRiver[OWN]) {
      if (tile == nullptr || !Shown(tile)) continue;
      ++river;
      EXPECT_FALSE(Meet(BoxOf(board), BoxOf(tile)))
          << Where() << " " << round.name << " board" << At(board) << " on own discard " << tile->m_nIndex << At(tile);
    }
    EXPECT_EQ(river, 18) << Where() << " " << round.name;
    t_.view->m_pResultPanel->Reset();
  }
}

// During the settlement a wind label shows whole or not at all: no shown board meets a shown label.
TEST_P(TableOverlaps, AWindLabelIsNeverCutByASettlementBoard) {
  for (const Round& round : kRounds) {
    t_.view->ShowWindLabels(1);
    ShowSettlement(round.winner);
    const std::vector<const CEngineObject*> boards = ShownBoards();
    ASSERT_FALSE(boards.empty()) << Where() << " " << round.name;
    for (const CEngineImage* label : {t_.view->m_pWindLabelEast, t_.view->m_pWindLabelWest}) {
      ASSERT_NE(label, nullptr);
      if (!Shown(label)) continue;
      for (const CEngineObject* board : boards) {
        EXPECT_FALSE(Meet(BoxOf(board), BoxOf(label)))
            << Where() << " " << round.name << " board" << At(board) << " on the wind label" << At(label);
      }
    }
    t_.view->m_pResultPanel->Reset();
  }
}

// In play, late in the hand, each wind label lies clear of both rivers' tiles and of the clock,
// whichever chair deals (its label, east, above the middle or below it).
TEST_P(TableOverlaps, TheWindLabelsLieClearOfTheRiversLateInTheHand) {
  for (const int banker : {tablewindow::kOwnChair, tablewindow::kOtherChair}) {
    PayloadBuilder info = TableLateInPlay();
    info.Word(tablewindow::kBankerChair, W(banker));
    ASSERT_TRUE(t_.store.StoreTableInfo(info.Bytes()));
    t_.view->ShowOfflineTable();
    t_.view->OnGameStart();
    t_.view->PlaceWindLabels();
    t_.view->ShowWindLabels(1);
    const std::string what = Where() + " banker " + std::to_string(banker);
    int discards = 0;
    for (int seat : {OWN, TOP}) {
      for (const table::CMahjongTileSprite* tile : t_.view->m_apDiscardRiver[size_t(seat)]) {
        if (tile == nullptr || !Shown(tile)) continue;
        ++discards;
        for (const CEngineImage* label : {t_.view->m_pWindLabelEast, t_.view->m_pWindLabelWest}) {
          ASSERT_TRUE(Shown(label)) << what;
          EXPECT_FALSE(Meet(BoxOf(label), BoxOf(tile)))
              << what << " wind label" << At(label) << " under seat " << seat << "'s discard " << tile->m_nIndex << At(tile);
        }
      }
    }
    EXPECT_EQ(discards, 36) << what;
    for (const CEngineImage* label : {t_.view->m_pWindLabelEast, t_.view->m_pWindLabelWest}) {
      EXPECT_FALSE(Meet(BoxOf(label), BoxOf(t_.view->m_pClockHand)))
          << what << " wind label" << At(label) << " on the clock" << At(t_.view->m_pClockHand);
    }
  }
}

// During the exchange (its records carry the doubling bit too, as the server sends them) the clock
// stands left of the middle with its digits on it, and the game information board, which begins
// at the middle, leaves it seen.
TEST_P(TableOverlaps, TheGameInfoBoardLeavesTheExchangesClockSeen) {
  table::CDuoTableView& v = *t_.view;
  PayloadBuilder info = TableLateInPlay();
  info.Word(tablewindow::kGameFlags, W(0x6001));
  ASSERT_TRUE(t_.store.StoreTableInfo(info.Bytes()));
  ASSERT_TRUE(t_.store.IsExchangeOpen() && t_.store.IsDoublingPhase());
  v.ShowOfflineTable();
  v.OnGameStart();
  v.OnExchangeDealShown();
  for (int ms = 0; ms < 2000; ms += 100) t_.engine.Tick(100);
  ASSERT_TRUE(Shown(v.m_pClockHandStart) && Shown(v.m_pGameInfoBig) && Shown(v.m_pClockDigits)) << Where();
  EXPECT_FALSE(Meet(BoxOf(v.m_pGameInfoBig), BoxOf(v.m_pClockHandStart)))
      << Where() << " board" << At(v.m_pGameInfoBig) << " on the clock" << At(v.m_pClockHandStart);
  EXPECT_TRUE(testsupport::Inside(BoxOf(v.m_pClockDigits), BoxOf(v.m_pClockHandStart)))
      << Where() << " digits" << At(v.m_pClockDigits) << " on the clock" << At(v.m_pClockHandStart);
}

// The experience parts of a won round, four digits among them (a member's part of 2490), lie
// within the winner's board's frame (7 pixels in from its edge).
TEST_P(TableOverlaps, FourDigitExperiencePartsStayWithinTheWinnersBoardsFrame) {
  for (const Round& round : {kRounds[0], kRounds[1]}) {
    t_.view->m_anExchangeWord2[size_t(round.winner)] = 249;
    ShowSettlement(round.winner);
    const table::CGameResultPanel& panel = *t_.view->m_pResultPanel;
    ASSERT_TRUE(Shown(panel.m_pWinnerBoard)) << Where() << " " << round.name;
    const Box inner = Grown(BoxOf(panel.m_pWinnerBoard), -7);
    for (const CEngineObject* value : panel.m_apExpValue) {
      ASSERT_NE(value, nullptr);
      EXPECT_TRUE(testsupport::Inside(BoxOf(value), inner))
          << Where() << " " << round.name << " value" << At(value) << " in the frame" << At(panel.m_pWinnerBoard);
    }
    t_.view->m_pResultPanel->Reset();
  }
}

// The ready-hand choice on the own turn: the board lies behind the hand's lower part and lifts the
// two candidates (the 4s) above it; every other tile it lies behind stays seen through it (the
// board's picture leaves a tile's inside, 4 pixels in from its edges, clear).
TEST_P(TableOverlaps, TheReadyHandBoardLeavesTheTilesBehindItSeen) {
  table::CDuoTableView& v = *t_.view;
  PayloadBuilder option(132);
  option.Word(0, 1).Word(4, 4).Word(8, 7).Word(48, 2).Word(88, 120).Word(128, 100);
  ASSERT_EQ(v.StoreActionOptions(tablewindow::kOwnChair, 1, option.Bytes().data()), 1);
  v.SetClockDirection(table::CDuoTableView::CLOCK_OWN_SEAT);
  v.EnterTingSelection();
  ASSERT_EQ(v.m_bTingSelecting, 1) << Where();
  ASSERT_TRUE(Shown(v.m_pTingBoard)) << Where();
  const Box board = BoxOf(v.m_pTingBoard);
  int behind = 0;
  for (const table::CMahjongTileSprite* tile : RowTiles(v, OWN, false)) {
    if (dynamic_cast<const table::CDuoTileSprite&>(*tile).m_bKeepZ != 0) continue;
    const Box inside = Grown(BoxOf(tile), -4);
    if (!Meet(inside, board)) continue;
    ++behind;
    EXPECT_EQ(PaintedPixelsIn(t_.engine, "听提示底", board, inside), 0) << Where() << " hand place " << tile->m_nIndex << At(tile) << " behind the board" << At(v.m_pTingBoard);
  }
  EXPECT_GT(behind, 3) << Where();
}

// Each fan card of the winner's board writes its fans and "番" (or "倍") inside its picture's
// frame: no written pixel in the card's last 4 rows (its 2-pixel rim and the line inside it).
TEST_P(TableOverlaps, EachFanCardsWordsEndAboveItsFoot) {
  ShowSettlement(tablewindow::kOwnChair);
  const table::CResultFanList& list = *t_.view->m_pResultPanel->m_pFanList;
  int cards = 0;
  for (const TextRun* run = list.GetFirstRun(); run != nullptr; run = run->next) {
    if (!run->IsObject()) continue;
    const auto* card = dynamic_cast<const CListRow*>(t_.engine.objects->FindObject(run->objectId));
    ASSERT_NE(card, nullptr);
    const CEngineSprite* caption = card->GetCaptionSurface();
    ASSERT_NE(caption, nullptr);
    ++cards;
    const int w = int(caption->GetWidth()), h = int(caption->GetHeight());
    const uint32_t clear = caption->GetPixelColour(0, 0);
    int lowest = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (caption->GetPixelColour(x, y) != clear) lowest = y;
      }
    }
    EXPECT_GT(lowest, h / 2) << Where() << " card " << cards << " writes its fans";
    EXPECT_LT(lowest, h - 4) << Where() << " card " << cards << " of height " << h;
  }
  EXPECT_GE(cards, 3) << Where();
}

// Between hands the own level panel's name frame writes the level's title (four characters of 13
// pixels) centred 100 right of its left edge in the band of the level's words: the title's pixels,
// those that differ from the frame's own picture in its rows right of the level's words, are centred
// within 3 pixels of there and end 4 pixels inside the frame's right edge.
TEST_P(TableOverlaps, TheLevelsTitleStandsInItsPlaceOnTheNameFrame) {
  ShowSettlement(-1);
  const CEngineSprite* frame = t_.Board(OWN)->m_pLevelInfoFrame;
  ASSERT_TRUE(Shown(frame)) << Where();
  const int w = int(frame->GetWidth()), h = int(frame->GetHeight());
  ImagePlacement picture;
  t_.engine.paint->GetImagePlacement(&picture, "玩家信息框", 0);
  CEngineSprite* plain = t_.engine.objects->CreateSprite(w, h, 0xFF00FF, nullptr);
  ASSERT_NE(plain, nullptr);
  plain->DrawImage(&picture, 0, 0, w, h, 0.0, 1.0);
  int first = w, last = -1;
  for (int y = 33; y < 48 && y < h; ++y) {
    for (int x = 70; x < w; ++x) {
      if (frame->GetPixelColour(x, y) == plain->GetPixelColour(x, y)) continue;
      first = std::min(first, x);
      last = std::max(last, x);
    }
  }
  ASSERT_GT(last, first) << Where() << " the title's pixels";
  EXPECT_NEAR((first + last + 1) / 2.0, 100, 3) << Where() << " title from " << first << " to " << last;
  EXPECT_LT(last, w - 4) << Where() << " title from " << first << " to " << last << " on a frame " << w << " wide";
}

// What stands on the own side's top between the table and the side panel (the face picker) meets
// neither the claim row nor the own wall there: at every stretch of the table's width the top lies
// on or above the pass button's top and every own wall tile shown across the stretch.
TEST_P(TableOverlaps, TheOwnSidesTopLiesAboveTheClaimRowAndTheOwnWall) {
  table::CDuoTableView& v = *t_.view;
  v.ShowClaimButtonSet(1);
  ASSERT_TRUE(Shown(v.m_pBtnPass)) << Where();
  int walled = 0;
  const EngineRect& area = GetParam().area;
  for (int32_t left = area.left; left + 100 <= area.right; left += 50) {
    const std::optional<int32_t> top = v.OwnSideTop(left, left + 100);
    ASSERT_TRUE(top.has_value()) << Where() << " at " << left;
    EXPECT_LE(*top, v.m_pBtnPass->GetTop()) << Where() << " at " << left;
    for (const table::CMahjongTileSprite* tile : v.m_apWallTiles) {
      if (tile == nullptr || !Shown(tile) || tile->m_nSeat != OWN || tile->GetRight() <= left || left + 100 <= tile->GetLeft()) continue;
      ++walled;
      EXPECT_LE(*top, tile->GetTop()) << Where() << " at " << left << " own wall place " << tile->m_nIndex << At(tile);
    }
  }
  EXPECT_GT(walled, 0) << Where();
}

// The wall's tiles a settlement board cuts are hidden while it shows; the wall comes back whole as the
// boards close.
TEST_P(TableOverlaps, TheWallComesBackWholeAsTheSettlementCloses) {
  const auto hiddenWallTiles = [&] {
    int hidden = 0;
    for (const table::CMahjongTileSprite* tile : t_.view->m_apTileSprites) {
      hidden += tile != nullptr && tile->m_nRowKind == table::ROW_WALL && !Shown(tile) ? 1 : 0;
    }
    return hidden;
  };
  int hiddenAtSomeEnd = 0;
  for (const Round& round : kRounds) {
    ShowSettlement(round.winner);
    hiddenAtSomeEnd += hiddenWallTiles();
    t_.view->m_pResultPanel->Reset();
    EXPECT_EQ(hiddenWallTiles(), 0) << Where() << ", " << round.name;
  }
  EXPECT_GT(hiddenAtSomeEnd, 0) << Where() << ": no board cut the wall";
}

INSTANTIATE_TEST_SUITE_P(Screens, TableOverlaps, testing::Values(kSidePanel1024, kFolded1024, k1366, k1600), Name);

}  // namespace
}  // namespace tabletest
