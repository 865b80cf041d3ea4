#pragma once
// The program's services with a two-player view as the main game, for
// tests and fuzz targets that run the notification sink into a real view
// without the scene root that would name it. The program's quit, which
// waits five seconds on the wall clock before it closes the window, ends
// nothing here.

#include <string>

#include "shell/app/GameAppServices.h"
#include "table/duo/CDuoTableView.h"

namespace tabletest {

struct ViewServices : shell::GameAppServices {
  using GameAppServices::GameAppServices;
  net::IMahjongTableView* GetMainGame() override { return view; }
  void ShowTextAndQuit(const std::string&) override {}
  table::CDuoTableView* view = nullptr;
};

}  // namespace tabletest
