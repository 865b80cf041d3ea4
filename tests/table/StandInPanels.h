#pragma once
// The table's panels as the table tests see them: sliders that only hold
// their value and boards that are plain blocks, made by a maker a test
// installs for the view it builds (the real ones live in the side panels).

#include <vector>

#include "engine/scene/CEngineBlock.h"
#include "engine/scene/CEngineSprite.h"
#include "table/boards/TablePanels.h"

namespace tabletest {

struct ValueSlider : table::CSlider {
  void Create(const char*, const char*, int32_t vertical, const EngineEvent* change, int32_t value,
              int32_t enabled) override {
    // A body of its own, so the slider has a size and follows its panel.
    SetBody(CreateSprite(10, 100, SPRITE_DEFAULT_COLOUR_KEY), CHILD_LINK_FOLLOW_ALL);
    m_bVertical = vertical;
    if (change != nullptr) m_ChangeEvent = *change;
    m_nValue = value;
    m_bEnabled = enabled;
  }
  void Draw() override { ++draws; }
  int draws = 0;
};

struct StandInPanels : table::ITablePanels {
  table::CSlider* MakeSlider() override {
    sliders.push_back(new ValueSlider);
    return sliders.back();
  }
  CEngineBlock* MakeSettingsBoard() override {
    boards.push_back(new CEngineBlock);
    return boards.back();
  }
  CEngineBlock* MakeAutoRefillBox(table::IAutoRefillHost&) override {
    boards.push_back(new CEngineBlock);
    return boards.back();
  }
  std::vector<ValueSlider*> sliders;
  std::vector<CEngineBlock*> boards;
};

// Installs the maker while it lives.
struct InstalledPanels {
  InstalledPanels() { table::InstallTablePanelMaker(&panels); }
  ~InstalledPanels() { table::InstallTablePanelMaker(nullptr); }
  StandInPanels panels;
};

}  // namespace tabletest
