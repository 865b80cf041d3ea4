// The HTML control takes the place of a dialog's placeholder window.

#include "shell/web/HtmlCtrl.h"

#include "platform/WebViewProcess.h"
#include "tests/platform/WindowTestSupport.h"

namespace shell {
namespace {

class HtmlCtrlTest : public platform::test::WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    platform::SetWebViewProgram("/nonexistent/qomi-webview");  // the placing needs no browser
  }
  void TearDown() override {
    platform::SetWebViewProgram({});
    WindowFixture::TearDown();
  }
};

TEST_F(HtmlCtrlTest, TheControlTakesThePlaceholdersRectangleAndParent) {
  platform::test::RecordingWindow dialog, placeholder;
  ASSERT_TRUE(dialog.Create(0, nullptr, platform::test::kTestClass, 300, 200));
  ASSERT_TRUE(placeholder.CreateEx(0, platform::test::kTestClass, "", platform::WS_CHILD | platform::WS_VISIBLE, 12,
                                   34, 100, 50, dialog.GetSafeHwnd()));
  const platform::HWND placeholderHandle = placeholder.GetSafeHwnd();
  CHtmlCtrl control;
  ASSERT_TRUE(control.CreateFromStatic(placeholderHandle));
  EXPECT_FALSE(platform::IsWindow(placeholderHandle));
  platform::RECT rect;
  ASSERT_TRUE(platform::GetWindowRect(control.GetSafeHwnd(), &rect));
  EXPECT_EQ(rect, (platform::RECT{12, 34, 112, 84}));
  EXPECT_EQ(platform::GetParent(control.GetSafeHwnd()), dialog.GetSafeHwnd());
  EXPECT_TRUE(platform::IsWindowVisible(control.GetSafeHwnd()));
  EXPECT_FALSE(control.Navigate("http://a.com/"));  // no browser program here: refused, nothing else
}

TEST_F(HtmlCtrlTest, WithoutAPlaceholderNoControlIsMade) {
  platform::test::RecordingWindow topLevel;
  ASSERT_TRUE(topLevel.Create());
  CHtmlCtrl control;
  EXPECT_FALSE(control.CreateFromStatic(nullptr));
  EXPECT_FALSE(control.CreateFromStatic(topLevel.GetSafeHwnd()));  // not a child of a dialog
  EXPECT_TRUE(platform::IsWindow(topLevel.GetSafeHwnd()));
  EXPECT_EQ(control.GetSafeHwnd(), nullptr);
}

}  // namespace
}  // namespace shell
