#include "panels/chat/CChatTextBox.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/controls/CInlineElement.h"
#include "engine/controls/CScrollBar.h"
#include "engine/core/FrameView.h"
#include "engine/scene/CEngineSprite.h"
#include "panels/side/SidePanelApp.h"

namespace panels {

namespace {

constexpr int32_t SCROLL_BAR_GAP = 5;
constexpr size_t FACE_CODE_BYTES = 4;
constexpr int32_t STRETCHED_COLUMN = 2;

bool IsLocalPath(const char* address) { return address[0] == '/'; }

}  // namespace

void CChatTextBox::ResetDefaultFont() {
  SetTextColour(0);
  const RichTextFormat& f = GetFormat();
  if (f.fontSize == CHAT_FONT_HEIGHT && (f.style & (RUN_FLAG_BOLD | RUN_FLAG_ITALIC | RUN_FLAG_UNDERLINE)) == 0 &&
      std::strcmp(f.faceName, CHAT_FONT_FACE) == 0) {
    return;
  }
  format_.fontSize = CHAT_FONT_HEIGHT;
  format_.style &= ~(RUN_FLAG_BOLD | RUN_FLAG_ITALIC | RUN_FLAG_UNDERLINE);
  std::strncpy(format_.faceName, CHAT_FONT_FACE, FACE_NAME_SIZE - 1);
  format_.faceName[FACE_NAME_SIZE - 1] = '\0';
}

void CChatTextBox::ResizeView(int32_t width, int32_t height) {
  CRichTextBox::ResizeView(width, height);
  // A gap between the text and the bar.
  if (vBar_ != nullptr && vBarShown_) vBar_->SetPosition(vBar_->GetX() + SCROLL_BAR_GAP, vBar_->GetY());
}

void CChatTextBox::DrawOnBackground(const FrameView* view, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (background_ == nullptr || view == nullptr) return;
  ImagePlacement image;
  view->GetPlacement(&image);
  if (width <= image.width) {
    background_->DrawImage(&image, x, y, width, height, 0.0, 1.0);
  } else {
    // Both ends at their own width, a narrow column from the middle stretched between.
    const int32_t half = image.width / 2, sourceX = image.sourceX;
    ImagePlacement part = image;
    part.width = half;
    background_->DrawImage(&part, x, y, half, height, 0.0, 1.0);
    part.sourceX = sourceX + half;
    part.width = STRETCHED_COLUMN;
    background_->DrawImage(&part, x + half, y, width - 2 * half, height, 0.0, 1.0);
    part.sourceX = sourceX + image.width - half;
    part.width = half;
    background_->DrawImage(&part, x + width - half, y, half, height, 0.0, 1.0);
  }
  background_->Invalidate();
}

int32_t CChatTextBox::ParseFormatTag(const std::string& tag) {
  if (tag.find("notify") != std::string::npos) return 1;
  int32_t used = ApplyStyleKeys(tag);
  if (size_t at = tag.find("s="); at != std::string::npos) {
    const int64_t twips = std::atoi(tag.c_str() + at + 2);
    SetBoundedFontSize(static_cast<int32_t>(twips * PIXELS_PER_INCH / TWIPS_PER_INCH));
    used = 1;
  }
  used |= ApplySizeKey(tag);
  // Bold text is drawn a size larger; every tag read while bold adds one.
  if (format_.style & RUN_FLAG_BOLD) SetBoundedFontSize(format_.fontSize + 1);
  used |= ApplyFaceKey(tag);
  const size_t selfLink = std::min(tag.find("e=l"), tag.find("url=l"));
  if (selfLink != std::string::npos) used |= ApplySelfLink();
  // "url=l" is the self-link's key, not an address of one letter.
  const bool urlKeyIsSelfLink = tag.find("url=") == tag.find("url=l");
  used |= ApplyLinkKeys(tag, !urlKeyIsSelfLink);
  return ApplyUrlLoadKey(tag, used);
}

int32_t CChatTextBox::ApplySelfLink() {
  // Only inside a tag of the text being parsed: the text follows its '>'.
  if (parseText_ == nullptr || nextClose_ >= parseLength_ || parseText_[nextClose_] != '>') return 1;
  if (!(flags_ & RTB_FLAG_LINKS)) return 1;
  const size_t start = nextClose_ + 1;
  const char* open = static_cast<const char*>(std::memchr(parseText_ + start, '<', parseLength_ - start));
  if (open == nullptr) return 1;
  const size_t openAt = static_cast<size_t>(open - parseText_);
  const void* close = std::memchr(parseText_ + start, '>', parseLength_ - start);
  if (close == nullptr || static_cast<const char*>(close) != open + 1) return 1;
  const std::string text(parseText_ + start, openAt - start);
  AppendLinkText(text, text, "");
  // The parser goes on after the closing "<>", which must not reset the format.
  nextClose_ = openAt + 1;
  return 1;
}

int32_t CChatTextBox::ParseObjectTag(const std::string& tag) {
  if (tag.find('#') == std::string::npos) return CRichTextBox::ParseObjectTag(tag);
  if (tag.size() < 1 + FACE_CODE_BYTES) return 0;
  return AppendFace(tag.substr(1, FACE_CODE_BYTES));
}

int32_t CChatTextBox::AppendFace(const std::string& code) {
  const std::string image = "jqf" + code;
  ImagePlacement placement;
  GetImage(&placement, image.c_str(), 0);
  if (placement.image == nullptr) return 0;
  auto* face = new CInlineElement;
  AddObject(face);
  face->CreateAnimation(image.c_str(), 0, 0);
  face->SetText(("#" + code).c_str());
  AppendRun(MakeObjectRun(face));
  return 1;
}

void CChatTextBox::OpenUrl(const char* url) {
  if (url == nullptr || url[0] == '\0') return;
  if (IsLocalPath(url)) {
    // Only the client's own temp folder is opened: a line from elsewhere
    // must not start whatever a path names.
    const std::string temp = app_.GetTempDir();
    const std::string path = url;
    if (!temp.empty() && path.compare(0, temp.size(), temp) == 0 && path.find("..") == std::string::npos &&
        app_.OpenLocalPath(path)) {
      return;
    }
  }
  app_.OpenUrl(url, true);
}

void CChatTextBox::OnFocusOut() {
  CRichTextBox::OnFocusOut();
  ClearSelection();
}

}  // namespace panels
