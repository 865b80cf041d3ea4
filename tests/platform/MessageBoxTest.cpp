/*
 * Covers message boxes without a screen: the answer worked out from the style bits alone, the text
 * printed when no backend is installed, and the request an installed backend receives.
 */
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "tests/platform/MessageBoxRecorder.h"

namespace {

using namespace platform;

// The default-button bits pick a button by its position, so the same MB_DEFBUTTON2 gives IDCANCEL,
// IDNO or IDRETRY depending on the button set.
TEST(MessageBox, DefaultAnswerFollowsTheStyle) {
  struct Case {
    unsigned style;
    int answer;
  };
  const Case cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONSTOP, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultMessageBoxAnswer(c.style), c.answer) << "style " << c.style;
  }
}

TEST(MessageBox, HeadlessBackendWritesTheTextAndAnswersTheDefault) {
  // An empty backend selects the printing path, whatever an earlier test installed.
  SetMessageBoxBackend({});
  testing::internal::CaptureStderr();
  int answer = MessageBox(nullptr, "模块:<X>因故障关闭!", "错误", MB_YESNO | MB_DEFBUTTON2);
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDNO);
  // Printed as UTF-8.
  EXPECT_NE(printed.find("\xE6\xA8\xA1\xE5\x9D\x97:<X>"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\xE9\x94\x99\xE8\xAF\xAF"), std::string::npos) << printed;
}

TEST(MessageBox, InstalledBackendReceivesTheRequest) {
  MessageBoxRecorder recorder(IDCANCEL);
  int owner = 0;
  EXPECT_EQ(MessageBox(&owner, "text", "caption", MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(recorder.boxes.size(), 1u);
  // A reference into the vector holds only until another box is recorded, since push_back may move
  // the elements.
  const MessageBoxRequest& seen = recorder.boxes[0];
  EXPECT_EQ(seen.owner, &owner);
  EXPECT_EQ(seen.text, "text");
  EXPECT_EQ(seen.caption, "caption");
  EXPECT_EQ(seen.style, MB_OKCANCEL);
}

}  // namespace
