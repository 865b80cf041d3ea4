#pragma once
// A hand's phases in order, each brought about on the table of the one
// before, for the layout walks: the table view's own walk and the walk over
// the whole window. `Table` is any fixture with the view (`view`), its game
// data (`store`), a headless engine (`engine`) and `LevelArrives(chair,
// level)`.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "shell/app/AppPrompts.h"
#include "table/data/CDuoGameData.h"
#include "table/duo/CDuoTableView.h"
#include "table/sprites/CMahjongTileSprite.h"
#include "tests/table/DefaultSkinTable.h"
#include "tests/table/TableLateInPlay.h"

namespace tabletest {

template <typename Table>
struct HandPhase {
  std::string name;
  std::function<void(Table&)> enter;
  std::function<void(Table&)> leave;
};

template <typename Table>
void TickFor(Table& t, int ms) {
  for (int done = 0; done < ms; done += 100) t.engine.Tick(100);
}

// Discards of each chair, each thrown and then laid in its river as play lays it, the other chair's
// first.
template <typename Table>
void DiscardsJoinTheRivers(Table& t, std::span<const int32_t> own, std::span<const int32_t> other) {
  for (size_t i = 0; i < std::min(own.size(), other.size()); ++i) {
    for (const auto& [seat, tile] : {std::pair{TOP, other[i]}, std::pair{OWN, own[i]}}) {
      table::CMahjongTileSprite* thrown = t.view->FindFreeTileSprite();
      if (thrown == nullptr) return;
      thrown->m_nTileId = tile;
      t.view->ThrowTile(seat, thrown);
      t.view->MoveLastDiscardToRiver(seat);
    }
  }
}

// An exchange result: the chair, the count of tiles given, and at this offset the game's flags.
constexpr size_t kExchangeResultBytes = 120;
constexpr size_t kExchangeResultFlags = 100;

// The table's record switches the subsidy on, its activity open: the round's end shows the subsidy
// button (the player's purse below the subsidy line) and raises the automatic subsidy flag.
template <typename Table>
void OfferSubsidy(Table& t, bool offered) {
  const std::span<uint8_t> info = t.store.GetTableInfo();
  for (const size_t word : {table::info::SUBSIDY_SWITCH, table::info::SUBSIDY_ACTIVITY}) {
    const int32_t value = offered ? 1 : 0;
    if (word + 4 <= info.size()) std::memcpy(info.data() + word, &value, 4);
  }
  if (!offered) {
    t.view->ShowSubsidyButton(0);
    shell::SubsidyAutoFlag() = 0;
  }
}

template <typename Table>
void Settle(Table& t, int winner) {
  t.store.StoreHandResult(RoundResult(winner));
  t.view->OnRoundEnd(t.store.GetHandResult());
  TickFor(t, 3500);
  t.LevelArrives(0, 3);
  t.LevelArrives(1, 7);
}

// The settlements of the bot's win (the subsidy offered), an own win (its level-up board first) and a
// drawn round, each named with `after`.
template <typename Table>
std::vector<HandPhase<Table>> Settlements(const std::string& after) {
  return {
      {"the settlement of the bot's win" + after,
       [](Table& t) {
         OfferSubsidy(t, true);
         Settle(t, tablewindow::kOtherChair);
       },
       [](Table& t) {
         t.view->m_pResultPanel->Reset();
         OfferSubsidy(t, false);
       }},
      {"the level-up board of an own win, in its first moments" + after,
       [](Table& t) {
         t.store.StoreHandResult(RoundResult(tablewindow::kOwnChair));
         t.view->OnRoundEnd(t.store.GetHandResult());
         TickFor(t, 1500);
       },
       [](Table& t) { t.view->m_pResultPanel->Reset(); }},
      {"the settlement of an own win" + after, [](Table& t) { Settle(t, tablewindow::kOwnChair); },
       [](Table& t) { t.view->m_pResultPanel->Reset(); }},
      {"the settlement of a drawn round" + after, [](Table& t) { Settle(t, -1); },
       [](Table& t) { t.view->m_pResultPanel->Reset(); }},
  };
}

// The exchange on its own (a table record's, no doubling words); the doubling and the exchange with
// both choices shown; play begun at the exchange's end; play
// with the claim row lit, the bot's ready mark and the rivers filling; a ready hand with its hint
// board; the settlements; then a long hand (four melds a chair, both rivers full, all eight flowers the
// own player's) and its settlements.
template <typename Table>
const std::vector<HandPhase<Table>>& HandPhases() {
  static const std::vector<HandPhase<Table>> phases = [] {
    std::vector<HandPhase<Table>> all = {
        {"the exchange on its own, as a table record brings it back",
         [](Table& t) {
           using namespace tablewindow;
           PayloadBuilder info = TableInPlay();
           info.Word(kGameFlags, W(table::GAME_FLAG_PLAYING | table::GAME_FLAG_EXCHANGE));
           // Nothing is melded or discarded before play: the pung's tiles are the own hand's, thirteen
           // a chair.
           PutMeldCount(info, 0, kOwnChair, 0);
           PutMeldCount(info, 3, kOtherChair, 0);
           info.Word(kDiscardCounts + 4 * kOwnChair, 0).Word(kDiscardCounts + 4 * kOtherChair, 0);
           info.Word(kOwnHand + 4 * 11, 4).Word(kOwnHand + 4 * 12, 13);
           info.Word(kHandCounts + 4 * kOwnChair, 13).Word(kHandCounts + 4 * kOtherChair, 13);
           t.store.StoreTableInfo(info.Bytes());
           t.view->ShowOfflineTable();
           t.view->OnGameStart();
           TickFor(t, 1000);
         },
         [](Table&) {}},
        {"the doubling and the exchange",
         [](Table& t) {
           PayloadBuilder info = TableLateInPlay();
           info.Word(tablewindow::kGameFlags, W(0x6001));
           t.store.StoreTableInfo(info.Bytes());
           t.view->ShowOfflineTable();
           t.view->OnGameStart();
           // Both choices are in: their words show at the table's right.
           for (const auto& [chair, choice] : {std::pair{tablewindow::kOwnChair, 0}, std::pair{tablewindow::kOtherChair, 1}}) {
             t.view->OnDoubleChosen(PayloadBuilder(8).Word(0, W(chair)).Word(4, W(choice)).Bytes());
           }
           t.view->OnExchangeDealShown();
           TickFor(t, 2000);
         },
         [](Table&) {}},
        {"play begun at the exchange's end",
         [](Table& t) {
           t.store.SetGameFlags(table::GAME_FLAG_PLAYING | table::GAME_FLAG_DISCARD_PHASE);
           // Both players kept their tiles: the own result comes first, the bot's opens play, as the
           // server sends them.
           t.view->OnTilesExchanged(PayloadBuilder(kExchangeResultBytes).Word(0, W(tablewindow::kOwnChair)).Bytes(), 0, nullptr);
           t.view->OnTilesExchanged(PayloadBuilder(kExchangeResultBytes)
                                        .Word(0, W(tablewindow::kOtherChair))
                                        .Word(kExchangeResultFlags, W(table::GAME_FLAG_DISCARD_PHASE))
                                        .Bytes(),
                                    0, nullptr);
           TickFor(t, 1000);
         },
         [](Table&) {}},
        {"play with the claim row lit",
         [](Table& t) {
           t.store.StoreTableInfo(tablewindow::TableInPlay().Bytes());
           t.view->ShowOfflineTable();
           t.view->OnGameStart();
           t.view->PlaceWindLabels();
           t.view->ShowWindLabels(1);
           // Twelve more discards a chair, to the rivers' two rows of the late hand.
           const int32_t own[] = {8, 11, 16, 17, 18, 19, 20, 23, 25, 26, 27, 28};
           const int32_t other[] = {29, 30, 31, 32, 114, 115, 116, 119, 120, 121, 122, 123};
           DiscardsJoinTheRivers(t, own, other);
           t.view->SetClockDirection(table::CDuoTableView::CLOCK_OWN_SEAT);
           t.view->ShowClaimButtonSet(1);
           for (int kind = 0; kind < 5; ++kind) t.view->EnableClaimButton(kind, 1);
           t.Board(TOP)->ShowTingMark(1);
           TickFor(t, 1000);
         },
         [](Table& t) { t.view->ShowClaimButtonSet(0); }},
        {"a ready hand with its hint board",
         [](Table& t) {
           PayloadBuilder option(132);
           option.Word(0, 1).Word(4, 4).Word(8, 7).Word(48, 2).Word(88, 120).Word(128, 100);
           t.view->StoreActionOptions(tablewindow::kOwnChair, 1, option.Bytes().data());
           t.view->SetClockDirection(table::CDuoTableView::CLOCK_OWN_SEAT);
           t.view->EnterTingSelection();
         },
         [](Table&) {}},
    };
    const auto settle = [&](const std::string& after) {
      for (HandPhase<Table>& phase : Settlements<Table>(after)) all.push_back(std::move(phase));
    };
    settle("");
    all.push_back({"a long hand: four melds a chair, full rivers, eight flowers",
                   [](Table& t) {
                     t.store.StoreTableInfo(TableLongHand().Bytes());
                     t.view->ShowOfflineTable();
                     t.view->OnGameStart();
                     t.view->SetClockDirection(table::CDuoTableView::CLOCK_OWN_SEAT);
                     TickFor(t, 1000);
                   },
                   [](Table&) {}});
    settle(" after a long hand");
    // The next hand, the player having slid the tool strip in during the last: its round start (the
    // doubling, no flower laid yet), then its deal.
    all.push_back({"the next hand's doubling, the tool strip slid in during the last",
                   [](Table& t) {
                     t.view->SlideToolbar(1);
                     TickFor(t, 1000);
                     PayloadBuilder info = tablewindow::TableInPlay();
                     info.Word(tablewindow::kGameFlags, W(0x2001));
                     info.Word(tablewindow::kFlowerCounts + 4 * tablewindow::kOwnChair, 0);
                     info.Word(tablewindow::kFlowerCounts + 4 * tablewindow::kOtherChair, 0);
                     t.store.StoreTableInfo(info.Bytes());
                     t.view->ShowRoundHeader();
                     TickFor(t, 1000);
                   },
                   [](Table&) {}});
    all.push_back({"the next hand's deal",
                   [](Table& t) {
                     t.store.StoreTableInfo(tablewindow::TableInPlay().Bytes());
                     t.view->ShowOfflineTable();
                     t.view->OnGameStart();
                     TickFor(t, 1000);
                   },
                   [](Table&) {}});
    return all;
  }();
  return phases;
}

}  // namespace tabletest
