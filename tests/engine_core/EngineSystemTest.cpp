/*
 * Checks that the error box builds its text from the caller's operation and errno, and that a
 * flash of the main window goes to whichever function is installed.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "engine/core/EngineSystem.h"
#include "platform/MessageBox.h"
#include "tests/platform/MessageBoxRecorder.h"

namespace {

TEST(EngineSystem, LastErrorBoxNamesTheOperationAndTheSystemText) {
  MessageBoxRecorder recorder;
  errno = ENOENT;
  ShowLastErrorBox("CreateFile");
  ASSERT_EQ(recorder.boxes.size(), 1u);
  const platform::MessageBoxRequest& seen = recorder.boxes[0];
  EXPECT_EQ(seen.owner, nullptr);
  EXPECT_EQ(seen.text, "CreateFile 由于以下错误而失败: No such file or directory");
  EXPECT_EQ(seen.caption, "错误");
  EXPECT_EQ(seen.style, platform::MB_OK | platform::MB_ICONSTOP);
}

TEST(EngineSystem, LastErrorBoxTextIsBounded) {
  MessageBoxRecorder recorder;
  errno = EACCES;
  ShowLastErrorBox(std::string(1000, 'o'));
  ASSERT_EQ(recorder.boxes.size(), 1u);
  // The bound covers the whole message, so a long operation name leaves no room for the system's
  // text.
  EXPECT_EQ(recorder.boxes[0].text, std::string(399, 'o'));
}

TEST(EngineSystem, FlashMainWindowRunsTheInstalledFlasher) {
  FlashMainWindow();  // nothing installed: nothing happens
  int flashes = 0;
  SetMainWindowFlasher([&flashes] { ++flashes; });
  FlashMainWindow();
  FlashMainWindow();
  // The installed function holds a reference to the local counter, so it must be taken out before
  // the test ends.
  SetMainWindowFlasher({});
  FlashMainWindow();
  EXPECT_EQ(flashes, 2);
}

}  // namespace
