// The table view's reset, as the view's fuzz target uses it: an input run
// after the view was used for another input and reset leaves the same table
// as that input run in a view made fresh for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "fuzz/table/TableViewRun.h"
#include "platform/LittleEndian.h"
#include "table/boards/CGameResultPanel.h"
#include "table/boards/CResultFanList.h"

namespace {

using tableviewrun::ObjectState;
using tableviewrun::ViewRun;

using Bytes = std::vector<uint8_t>;

// The fuzz target's stored inputs beside this source.
const std::filesystem::path kSeedFolder =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz/table/seeds/duo_table_view";

Bytes StoredSeed(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<Bytes> StoredSeeds() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kSeedFolder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<Bytes> seeds;
  for (const std::filesystem::path& file : files) seeds.push_back(StoredSeed(file));
  return seeds;
}

// A table message saying the own chair (0) went over to auto-play: a
// state only the view's reset turns off again.
Bytes AutoPlayOnInput() {
  const auto* id = std::find(std::begin(tableviewrun::kIds), std::end(tableviewrun::kIds), 229500u);
  Bytes payload(24, 0);
  platform::WriteLe32(payload.data() + 8, 19840329);  // the inner message: auto-play on
  platform::WriteLe32(payload.data() + 16, 4);        // its data: the chair word
  Bytes input = {tableviewrun::NOTIFICATION, uint8_t(id - std::begin(tableviewrun::kIds)), uint8_t(payload.size()), 0};
  input.insert(input.end(), payload.begin(), payload.end());
  return input;
}

// The clock moved on past the view's idle minute (six steps of 10.2 s).
Bytes IdleMinuteInput() {
  Bytes input;
  for (int step = 0; step < 6; ++step) input.insert(input.end(), {tableviewrun::CLOCK, 255});
  return input;
}

// A stored input with a few bytes changed, cut short or joined to another's
// tail, as a fuzzer's mutations make them.
Bytes Mutated(const std::vector<Bytes>& seeds, std::mt19937& random) {
  Bytes input = seeds[random() % seeds.size()];
  const Bytes& other = seeds[random() % seeds.size()];
  switch (random() % 3) {
    case 0:
      for (int i = 0; i < 4 && !input.empty(); ++i) input[random() % input.size()] = uint8_t(random());
      break;
    case 1: input.resize(input.size() * (1 + random() % 4) / 5); break;
    default: input.insert(input.end(), other.begin() + long(other.size() / 2), other.end()); break;
  }
  return input;
}

// The view's own state that a reset returns to as made: what a hand, a
// turn and auto-play leave, and the chairs the players' boards show.
std::vector<int64_t> ViewState(const table::CDuoTableView& v) {
  std::vector<int64_t> state = {v.m_bAutoPlay,        v.m_nAutoPlayStepCount, v.m_bActionPending,
                                v.m_nClockExpiredTicks, v.m_nTingAutoTicks,   v.m_bTurnByDraw,
                                v.m_nClockDirection,  v.m_nClockFrame,        v.m_nPendingClaim,
                                v.m_bDiscardShown,    v.m_bExchangeSorting,   v.m_bWinOnDiscard,
                                v.m_nActionOptionCount};
  const auto add = [&state](const auto& values) { state.insert(state.end(), values.begin(), values.end()); };
  add(v.m_aTurnState);
  add(v.m_bExchanged);
  add(v.m_abDoubleChosen);
  add(v.m_bTingDeclared);
  add(v.m_anExchangeFee);
  add(v.m_anExchangeWord2);
  add(v.m_anExchangeLevel);
  add(v.m_anExchangeWord4);
  for (const table::CMahjongPlayerBoard* board : v.m_apPlayerBoards) state.push_back(board ? board->m_nChair : -2);
  return state;
}

// What a run leaves: every object, the view's state, the store's records
// and the frame drawn whole.
struct Observed {
  std::vector<ObjectState> objects;
  std::vector<int64_t> view;
  Bytes tableInfo;
  Bytes handResult;
  std::vector<uint32_t> frame;
};

Observed Observe(ViewRun& run) {
  Observed seen;
  seen.objects = tableviewrun::ObserveObjects(*run.engine.objects);
  seen.view = ViewState(*run.view);
  const std::span<const uint8_t> info = run.model.store.GetTableInfo();
  const std::span<const uint8_t> result = run.model.store.GetHandResult();
  seen.tableInfo.assign(info.begin(), info.end());
  seen.handResult.assign(result.begin(), result.end());
  run.DrawFrame(true);
  const std::span<const uint32_t> frame = run.engine.paint->GetPresentBuffer();
  seen.frame.assign(frame.begin(), frame.end());
  return seen;
}

std::string Describe(const ObjectState& s) {
  const ObjectGeometry& g = s.geometry;
  char text[256];
  std::snprintf(text, sizeof text, "type %u shown %d at %g,%g z %g size %gx%g flags %x order %u alpha %g canvas %llx", s.type,
                g.shown, g.x, g.y, g.z, g.width, g.height, g.flags, g.drawOrder, g.alpha,
                static_cast<unsigned long long>(s.canvasHash));
  std::string described = text;
  if (s.placement) {
    described += " picture " + std::to_string(s.placement->key.rs) + " frame " + std::to_string(s.placement->frame);
  }
  return described;
}

// The first object told apart, or "" when both runs observe alike.
std::string FirstDifference(const Observed& fresh, const Observed& reused) {
  if (fresh.objects.size() != reused.objects.size()) {
    return "objects " + std::to_string(fresh.objects.size()) + " and " + std::to_string(reused.objects.size());
  }
  for (size_t i = 0; i < fresh.objects.size(); ++i) {
    if (!(fresh.objects[i] == reused.objects[i])) {
      return "object " + std::to_string(i) + ": " + Describe(fresh.objects[i]) + " and " + Describe(reused.objects[i]);
    }
  }
  for (size_t i = 0; i < fresh.view.size(); ++i) {
    if (fresh.view[i] != reused.view[i]) return "view state " + std::to_string(i);
  }
  if (fresh.tableInfo != reused.tableInfo) return "table record";
  if (fresh.handResult != reused.handResult) return "hand result";
  if (fresh.frame != reused.frame) return "frame";
  return "";
}

std::unique_ptr<ViewRun> FreshRun() {
  auto run = std::make_unique<ViewRun>();
  run->SaveAsMade();
  return run;
}

TEST(TableViewResetTest, AnInputAfterAResetLeavesWhatItLeavesInAFreshView) {
  const std::vector<Bytes> seeds = StoredSeeds();
  ASSERT_FALSE(seeds.empty());
  std::mt19937 random(84);
  std::vector<Bytes> inputs = seeds;
  for (int i = 0; i < 20; ++i) inputs.push_back(Mutated(seeds, random));
  inputs.push_back(AutoPlayOnInput());
  inputs.push_back(IdleMinuteInput());
  std::shuffle(inputs.begin(), inputs.end(), random);

  std::unique_ptr<ViewRun> reused = FreshRun();
  std::string refusals;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Bytes& input = inputs[i];
    if (i > 0) {
      if (!reused->Reset()) {
        refusals += std::string(" ") + reused->refusal;
        reused = FreshRun();
      }
    }
    tableviewrun::RunSteps(*reused, input.data(), input.size());
    std::unique_ptr<ViewRun> fresh = FreshRun();
    tableviewrun::RunSteps(*fresh, input.data(), input.size());
    EXPECT_EQ(FirstDifference(Observe(*fresh), Observe(*reused)), "")
        << "input " << i << " of " << input.size() << " bytes";
  }
  // Every one of these inputs leaves what can be put back (the settlement's
  // boards and cards, tasks left running): the reset is what serves them.
  EXPECT_EQ(refusals, "");
}

// A reset looks only at the objects marked changed since the last: after
// an empty input none, as every mark the last reset saw was cleared.
TEST(TableViewResetTest, AResetAfterAnEmptyInputLooksAtNoObject) {
  ViewRun run;
  run.SaveAsMade();
  ASSERT_TRUE(run.Reset());
  EXPECT_EQ(run.putBack, 0u);
  const Bytes input = StoredSeed(kSeedFolder / "whole_round");
  tableviewrun::RunSteps(run, input.data(), input.size());
  ASSERT_TRUE(run.Reset());
  EXPECT_GT(run.putBack, 100u);
  ASSERT_TRUE(run.Reset());
  EXPECT_EQ(run.putBack, 0u);
}

// An object whose only change is its graphic's (a drawing on a sprite's
// canvas, another frame of an animated image) is put back too.
TEST(TableViewResetTest, AResetPutsBackACanvasOrAFrameChangedAlone) {
  ViewRun run;
  run.SaveAsMade();
  const std::vector<ObjectState> asMade = tableviewrun::ObserveObjects(*run.engine.objects);
  CEngineSprite* sprite = nullptr;
  CEngineImage* image = nullptr;
  for (const tableviewrun::SavedObject& entry : run.saved) {
    if (sprite == nullptr && entry.object->GetType() == OBJECT_TYPE_SPRITE && !entry.canvas.empty()) {
      sprite = static_cast<CEngineSprite*>(entry.object);
    }
    if (image == nullptr && entry.object->GetType() == OBJECT_TYPE_IMAGE && entry.graphic->GetFrameCount() > 1) {
      image = static_cast<CEngineImage*>(entry.object);
    }
  }
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(image, nullptr);
  sprite->InvertRect(0, 0, 4, 4);
  image->SelectFrame(uint32_t(image->GetFrame() + 1));
  ASSERT_NE(tableviewrun::ObserveObjects(*run.engine.objects), asMade);
  ASSERT_TRUE(run.Reset());
  EXPECT_EQ(tableviewrun::ObserveObjects(*run.engine.objects), asMade);
}

// What the view makes at a first use (the ranking board at the first list,
// the turn arrow at the first claim) the harness makes with it, so that a
// first use adds no object a reset could not take away.
TEST(TableViewResetTest, WhatTheViewMakesAtAFirstUseIsMadeWithIt) {
  ViewRun run;
  run.SaveAsMade();
  const size_t madeWith = run.engine.objects->GetObjectCount();
  run.view->ShowRankingBoard({});
  run.view->ShowTurnArrow(0, 0);
  EXPECT_EQ(run.engine.objects->GetObjectCount(), madeWith);
}

// The table's reset ends the phase banners that wait on the other player,
// with their endless animations.
TEST(TableViewResetTest, TheTablesResetEndsThePhaseBanners) {
  ViewRun run;
  run.SaveAsMade();
  const size_t tasks = run.engine.objects->GetTaskCount();
  run.view->ShowDoublingBanner(1, 1);
  run.view->ShowExchangeBanner(1, 1);
  run.engine.Tick();
  ASSERT_TRUE(run.view->m_pDoublingBanner->IsShown() && run.view->m_pExchangeBanner->IsShown());
  ASSERT_GT(run.engine.objects->GetTaskCount(), tasks);
  run.view->ResetTable();
  // What else the reset started (fades) ends on the engine's next steps.
  for (int step = 0; step < 10; ++step) run.engine.Tick(tableviewrun::kFinishStepMs);
  EXPECT_FALSE(run.view->m_pDoublingBanner->IsShown());
  EXPECT_FALSE(run.view->m_pExchangeBanner->IsShown());
  EXPECT_EQ(run.engine.objects->GetTaskCount(), tasks);
}

// A deal cut short at every phase against the reset's clock steps: what
// the dice's end sets off (the deal's timers, started by messages a later
// tick takes) ends within the reset too, so the next input begins with the
// tasks of a fresh view and no more.
TEST(TableViewResetTest, AResetAfterADealLeavesNoTaskOfItForTheNextInput) {
  ViewRun run;
  run.SaveAsMade();
  std::string started;
  for (int64_t cut = 0; cut < tableviewrun::kFinishStepMs + 11; ++cut) {
    run.view->ShowDiceThrow();
    run.engine.Tick(cut);
    ASSERT_TRUE(run.Reset()) << "cut at " << cut << " ms: " << run.refusal;
    run.engine.Tick();
    if (run.engine.objects->GetTaskCount() != run.tasksAsMade) started += " " + std::to_string(cut);
  }
  EXPECT_EQ(started, "") << "the deal's tasks ran on after resets cut at these ms";
}

// An input that let the view's idle minute end leaves no task running: the
// reset starts the minute again and counts it, as a fresh view has it.
TEST(TableViewResetTest, AResetAfterTheIdleMinuteEndedStartsItAgain) {
  ViewRun run;
  run.SaveAsMade();
  run.engine.Tick(table::CDuoTableView::LOTTERY_TIMER_MS);
  run.engine.Tick();
  ASSERT_LT(run.engine.objects->GetTaskCount(), run.tasksAsMade);
  ASSERT_TRUE(run.Reset()) << run.refusal;
  EXPECT_EQ(run.engine.objects->GetTaskCount(), run.tasksAsMade);
}

// The input above tells a reset that leaves auto-play on from one that turns it off.
TEST(TableViewResetTest, TheAutoPlayInputTurnsAutoPlayOn) {
  ViewRun run;
  run.SaveAsMade();
  const Bytes input = AutoPlayOnInput();
  tableviewrun::RunSteps(run, input.data(), input.size());
  EXPECT_EQ(run.view->m_bAutoPlay, 1);
}

// The view's own reset, before any object is put back: the settlement's
// boards, kept for the next table, are hidden and emptied (no last winner,
// no fan cards) and the objects the round added are gone.
TEST(TableViewResetTest, TheTablesResetHidesAndEmptiesTheSettlementItKeeps) {
  ViewRun run;
  run.SaveAsMade();
  table::CGameResultPanel& panel = *run.view->m_pResultPanel;
  const size_t madeWith = run.engine.objects->GetObjectCount();
  const Bytes input = StoredSeed(kSeedFolder / "whole_round");
  tableviewrun::RunSteps(run, input.data(), input.size());
  ASSERT_TRUE(panel.m_pWinnerBoard->IsShown() && panel.m_pLoserBoard->IsShown());
  // The stored round was won on no pattern: a card as a pattern's would be.
  panel.AddFanRow("pattern", "8", "fan");
  ASSERT_GT(panel.m_pFanList->GetRowCount(), 0);

  run.view->ResetTable();
  // Objects removed go on the engine's next steps.
  for (int step = 0; step < 3; ++step) run.engine.Tick(tableviewrun::kFinishStepMs);
  for (const CEngineObject* board : std::initializer_list<const CEngineObject*>{
           panel.m_pWinnerBoard, panel.m_pLoserBoard, panel.m_pDrawBoard, panel.m_pLevelUpBoard}) {
    EXPECT_FALSE(board->IsShown());
  }
  EXPECT_EQ(panel.m_pFanList->GetRowCount(), 0);
  EXPECT_EQ(panel.m_nWinner, 0);
  EXPECT_EQ(run.engine.objects->GetObjectCount(), madeWith);
}

}  // namespace
