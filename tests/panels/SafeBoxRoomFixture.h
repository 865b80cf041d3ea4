#pragma once
// The real side panel's fixture in a safe-box room: the player's file with the
// six quick-set amounts, a safe box that records its requests, 800 silver
// carried, and the skin images of the safe box's dialogs and the silver menu.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "panels/chat/InputBar.h"
#include "tests/panels/SafeBoxFixture.h"
#include "tests/panels/SidePanelFixture.h"

namespace panels_test {

class SafeBoxRoomFixture : public SidePanelFixture {
 protected:
  SafeBoxRoomFixture() {
    userFile = (std::filesystem::temp_directory_path() / ("deposit." + std::to_string(getpid()) + ".dat")).string();
    std::ofstream(userFile) << "[FIXDEPOSIT]\r\nFix0=300\r\nFix1=600\r\nFix2=800\r\nFix3=900\r\nFix4=1200\r\nFix5=5000\r\n";
    safeBox.userPath = userFile;
    safeBox.carried = 800;
    app.safeBox = &safeBox;
    app.safeBoxRoom = true;
    AddFlat("系统信息框模板", 30, 30, 0xFF806040, 2);
    AddFlat("系统通知框_按钮", 72, 26, 0xFF30A0C0, 4);
    AddFlat("系统信息框_关闭", 20, 20, 0xFF2020C0, 4);
    AddFlat("InputBoxBkg", 120, 24, 0xFFF0F0F0, 1);
    AddFlat(panels::QUICK_SET_ICON, 16, 16, 0xFF00C000, 1);
    AddFlat(panels::SAFE_BOX_ICON, 16, 16, 0xFFC0C000, 1);
  }
  ~SafeBoxRoomFixture() override { std::filesystem::remove(userFile); }

  RecordingSafeBoxApp safeBox;
  std::string userFile;
};

}  // namespace panels_test
