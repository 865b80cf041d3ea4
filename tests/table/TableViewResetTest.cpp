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

namespace {

using tableviewrun::ObjectState;
using tableviewrun::ViewRun;

using Bytes = std::vector<uint8_t>;

// The fuzz target's stored inputs beside this source.
std::vector<Bytes> StoredSeeds() {
  const std::filesystem::path folder =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz/table/seeds/duo_table_view";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<Bytes> seeds;
  for (const std::filesystem::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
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
  std::shuffle(inputs.begin(), inputs.end(), random);

  std::unique_ptr<ViewRun> reused = FreshRun();
  int resetsKept = 0;
  std::string refusals;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const Bytes& input = inputs[i];
    if (i > 0) {
      if (reused->Reset()) {
        ++resetsKept;
      } else {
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
  // Nearly every input leaves what can be put back (the settlement's boards
  // and cards, tasks left running): the reset is what serves them.
  EXPECT_GE(resetsKept * 10, int(inputs.size() - 1) * 9) << "refused:" << refusals;
}

}  // namespace
