#pragma once
// The chat's rich text box: the engine's markup plus the chat's own keys (a
// size in twips, a size step while bold, self-links) and faces ("#" and a
// two-character name shown as the skin's animation "jqf" + name). Its
// background is drawn from skin images stretched by three slices. Links go
// out through the application: web addresses to its signed opener, local
// paths only inside the client's temp folder.

#include <string>

#include "engine/controls/CRichTextBox.h"

namespace panels {

class SidePanelApp;

constexpr int32_t CHAT_FONT_HEIGHT = 12;
constexpr int32_t CHAT_FONT_WEIGHT = 400;
constexpr const char* CHAT_FONT_FACE = "宋体";
// Bounds of the font size: at creation, while a notice line is appended, after it.
constexpr int32_t CHAT_MAX_FONT_SIZE = 30;
constexpr int32_t NOTICE_MAX_FONT_SIZE = 3000;
constexpr int32_t CHAT_MAX_FONT_SIZE_AFTER_NOTICE = 300;
constexpr int32_t TWIPS_PER_INCH = 1440;
constexpr int32_t PIXELS_PER_INCH = 96;
constexpr uint32_t LINK_COLOUR = 0xFF0000;

class CChatTextBox : public CRichTextBox {
 public:
  explicit CChatTextBox(SidePanelApp& app) : app_(app) {}

  // Black 宋体 12, weight 400, upright, not underlined.
  virtual void ResetDefaultFont();
  void ResizeView(int32_t width, int32_t height) override;
  void DrawOnBackground(const FrameView* view, int32_t x, int32_t y, int32_t width, int32_t height) override;
  int32_t ParseFormatTag(const std::string& tag) override;
  int32_t ParseObjectTag(const std::string& tag) override;
  void OpenUrl(const char* url) override;
  void OnFocusOut() override;

 private:
  // "e=l" and "url=l": the text up to an adjacent "<>" becomes a link to itself.
  int32_t ApplySelfLink();
  int32_t AppendFace(const std::string& code);

  SidePanelApp& app_;
};

}  // namespace panels
