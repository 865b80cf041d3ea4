// Markup appended to a rich text box on a headless engine. The first bytes
// choose the box's flags, view width and line limit (and at the end a text
// offset and a scale); the rest is split at
// NUL bytes into separate appends. After each append the run list must be
// consistent with the box's counters, and hit tests and removals must stay
// inside it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/controls/CHyperlink.h"
#include "engine/controls/CRichTextBox.h"
#include "platform/BrowserLauncher.h"
#include "tests/support/HeadlessEngine.h"

namespace {

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The list and the counters agree, and every run lies on a line.
void CheckList(const CRichTextBox& box) {
  int32_t count = 0;
  const TextRun* last = nullptr;
  for (const TextRun* r = box.GetFirstRun(); r != nullptr; r = r->next) {
    ++count;
    last = r;
    Check(count <= box.GetRunCount());
    Check(r->IsHidden() || r->y >= r->lineTop);
  }
  Check(count == box.GetRunCount());
  Check((last == nullptr) == (box.GetFirstRun() == nullptr));
  Check(box.GetCaretRun() == nullptr || box.RunAtIndex(0) != nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 64 * 1024) return 0;
  static HeadlessEngine engine(640, 480);
  // Links clicked by the fuzzer must not start programs.
  static const bool noBrowser = (platform::SetBrowserStarter([](const std::string&, const std::string&) { return true; }), true);
  (void)noBrowser;
  constexpr uint32_t kFlagChoices[] = {0, RTB_FLAG_LINKS, RTB_FLAG_SINGLE_LINE, RTB_FLAG_CARET | RTB_FLAG_LINKS,
                                       RTB_FLAG_URL_LOAD | RTB_FLAG_LINKS, RTB_FLAG_AUTO_HEIGHT | RTB_FLAG_FOLLOW_END,
                                       RTB_FLAG_SINGLE_LINE | RTB_FLAG_SCROLL_BAR | RTB_FLAG_FOLLOW_END,
                                       RTB_FLAG_SCROLL_BAR | RTB_FLAG_FOLLOW_END};
  const uint32_t flags = kFlagChoices[data[0] % 8];
  const int width = 1 + data[1] % 200;
  const int maxLines = data[2] % 8;
  auto* box = new CRichTextBox;
  engine.root->AddObject(box);
  box->Create(width, 60, flags, 0);
  box->SetFontSize(data[3] % 40);
  box->SetMaxFontSize(40);
  if (maxLines != 0) box->SetMaxLines(maxLines);
  if (data[3] & 0x80) box->SetLineSpacing(data[3] % 5);

  const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);
  size_t begin = 0;
  int step = 0;
  while (begin <= text.size()) {
    size_t end = text.find('\0', begin);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(begin, end - begin);
    if (flags & RTB_FLAG_CARET) box->SetCaretRun(box->RunAtIndex(step % (box->GetRunCount() + 1)));
    box->AppendText(piece.c_str());
    CheckList(*box);
    const int x = static_cast<int>(piece.size() * 7 % (width + 20)), y = box->GetTopOffset() + step * 9;
    (void)box->InsertionPointAt(x, y);
    (void)box->SelectionEndAt(x, y);
    (void)box->LineEndRun(box->FirstRunAtY(y));
    if (TextRun* r = box->RunAtPoint(x, y)) {
      if (CHyperlink* link = box->FindLinkOfRun(r)) (void)link;
      if (step % 3 == 2) box->RemoveRuns(r, r->next);
    }
    if (flags & RTB_FLAG_CARET) {
      box->SelectRange(box->RunAtIndex(step % 5), box->RunAtIndex(step % 7));
      box->CopySelection();
      if (step % 2 == 0) box->Backspace(); else box->DeleteForward();
      box->CaretUp();
      box->CaretLeft();
      box->CaretDown();
      box->CaretRight();
      box->PasteClipboard();
    }
    if (step % 4 == 3) {
      box->HideRun(step);
      box->RelayoutAll();
    }
    CheckList(*box);
    (void)box->TextOfRuns(box->GetFirstRun(), nullptr);
    ++step;
    begin = end + 1;
  }
  box->ScrollToEnd();
  box->Redraw(true);
  box->SetTextOffset(data[1] % 9 - 4, data[2] % 9 - 4);
  box->Scale(0.5 + data[3] % 4 * 0.5, 1.5 - data[3] % 3 * 0.5);
  CheckList(*box);
  box->ScrollTo(box->GetScrollY() - 13);
  box->Redraw(true);
  box->ClearText();
  CheckList(*box);
  engine.root->DestroyObject(box, true);
  engine.Tick();
  engine.Tick();
  return 0;
}

// fontconfig keeps a few blocks from parsing its configuration once per
// process (when the first sprite opens the text renderer); they are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
