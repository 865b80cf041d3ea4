#include "engine/core/EngineSystem.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/MessageBox.h"

namespace {

TEST(EngineSystem, LastErrorBoxNamesTheOperationAndTheSystemText) {
  platform::MessageBoxRequest seen;
  platform::SetMessageBoxBackend([&seen](const platform::MessageBoxRequest& r) {
    seen = r;
    return platform::IDOK;
  });
  errno = ENOENT;
  ShowLastErrorBox("CreateFile");
  platform::SetMessageBoxBackend({});
  EXPECT_EQ(seen.owner, nullptr);
  EXPECT_EQ(seen.text, "CreateFile 由于以下错误而失败: No such file or directory");
  EXPECT_EQ(seen.caption, "错误");
  EXPECT_EQ(seen.style, platform::MB_OK | platform::MB_ICONSTOP);
}

TEST(EngineSystem, LastErrorBoxTextIsBounded) {
  platform::MessageBoxRequest seen;
  platform::SetMessageBoxBackend([&seen](const platform::MessageBoxRequest& r) {
    seen = r;
    return platform::IDOK;
  });
  errno = EACCES;
  ShowLastErrorBox(std::string(1000, 'o'));
  platform::SetMessageBoxBackend({});
  EXPECT_EQ(seen.text, std::string(399, 'o'));
}

TEST(EngineSystem, FlashMainWindowRunsTheInstalledFlasher) {
  FlashMainWindow();  // nothing installed: nothing happens
  int flashes = 0;
  SetMainWindowFlasher([&flashes] { ++flashes; });
  FlashMainWindow();
  FlashMainWindow();
  SetMainWindowFlasher({});
  FlashMainWindow();
  EXPECT_EQ(flashes, 2);
}

}  // namespace
