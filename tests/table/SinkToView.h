#pragma once
// The program's chain from the notification sink to the two-player view: the
// real sink, store and view on a headless engine with the stand-in panels,
// the program folder (where the run log goes) set to a test's folder while
// the chain lives.

#include <filesystem>
#include <vector>

#include "platform/ProgramFolder.h"
#include "table/data/CDuoGameData.h"
#include "table/data/CDuoNotifySink.h"
#include "table/duo/CDuoTableView.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/table/StandInPanels.h"
#include "tests/table/TableFixtures.h"
#include "tests/table/ViewServices.h"

namespace tabletest {

struct SinkToView {
  explicit SinkToView(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    platform::SetProgramFolder(folder.string() + "/");
    sink.SetApp(&services);
    view = new table::CDuoTableView(table::DuoTableLinks{&app, &services, nullptr, &store});
    services.view = view;
    engine.objects->AddObject(view, engine.root);
    const EngineRect area{0, 0, 1024, 768};
    view->SetAreaRect(&area);
  }
  ~SinkToView() { platform::SetProgramFolder(""); }
  SinkToView(const SinkToView&) = delete;
  SinkToView& operator=(const SinkToView&) = delete;

  // The record through the sink, then `ms` on the engine's clock.
  void Push(uint32_t id, const std::vector<uint8_t>& record, int ms = 50) {
    sink.Dispatch(id, record.data(), uint32_t(record.size()));
    Run(ms);
  }
  void Run(int ms) {
    for (int t = 0; t < ms; t += 10) engine.Tick(10);
  }

  HeadlessEngine engine{1024, 768};
  InstalledPanels panels;
  TableApp app;
  table::CDuoGameData store{app};
  table::CDuoNotifySink sink{app};
  ViewServices services{app, nullptr, &sink, &store};
  table::CDuoTableView* view = nullptr;
};

}  // namespace tabletest
