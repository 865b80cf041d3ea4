// A chat box of 500 lines in a 400 x 300 view with 14-pixel text.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/controls/CRichTextBox.h"
#include "tests/support/HeadlessEngine.h"

namespace {

constexpr const char* kLine = "<c=255>player<>: \xc4\xe3\xba\xc3, good game 12345 #rwell played\n";

HeadlessEngine& Engine() {
  static HeadlessEngine engine(800, 600);
  return engine;
}

CRichTextBox* ChatBox() {
  auto* box = new CRichTextBox;
  Engine().root->AddObject(box);
  box->Create(400, 300, RTB_FLAG_FOLLOW_END, 0);
  box->SetPosition(400, 300);
  box->SetFontSize(14);
  box->SetMaxLines(500);
  for (int i = 0; i < 500; ++i) box->AppendText(kLine);
  box->Redraw(false);
  return box;
}

void Finish(CRichTextBox* box) {
  Engine().root->DestroyObject(box, true);
  Engine().Tick();
}

// A chat box made and filled with 500 lines, laid out and drawn once: what
// opening a table with a long chat costs.
void BM_LayOutChat500Lines(benchmark::State& state) {
  for (auto _ : state) Finish(ChatBox());
}
BENCHMARK(BM_LayOutChat500Lines);

void BM_AppendChatLineToFullBox(benchmark::State& state) {
  CRichTextBox* box = ChatBox();
  for (auto _ : state) {
    box->AppendText(kLine);
    box->Redraw(true);
  }
  Finish(box);
}
BENCHMARK(BM_AppendChatLineToFullBox);

void BM_ScrollByOneLine(benchmark::State& state) {
  CRichTextBox* box = ChatBox();
  const int end = box->GetScrollY();
  bool up = true;
  for (auto _ : state) {
    box->ScrollTo(up ? end - 16 : end);
    box->Redraw(true);
    up = !up;
  }
  Finish(box);
}
BENCHMARK(BM_ScrollByOneLine);

void BM_FullRedraw(benchmark::State& state) {
  CRichTextBox* box = ChatBox();
  for (auto _ : state) box->Redraw(false);
  Finish(box);
}
BENCHMARK(BM_FullRedraw);

}  // namespace
