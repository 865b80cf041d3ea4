// A chat box of 500 lines in a 400 x 300 view with 14-pixel text, and a
// hostile server's chat line appended to it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/CountedStep.h"
#include "engine/controls/CRichTextBox.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"

namespace {

constexpr const char* kLine = "<c=255>player<>: \xc4\xe3\xba\xc3, good game 12345 #rwell played\n";

HeadlessEngine& Engine() {
  static HeadlessEngine engine(800, 600);
  return engine;
}

void Fill(CRichTextBox* box) {
  for (int i = 0; i < 500; ++i) box->AppendText(kLine);
  box->Redraw(false);
}

CRichTextBox* EmptyChatBox() {
  auto* box = new CRichTextBox;
  Engine().root->AddObject(box);
  box->Create(400, 300, RTB_FLAG_FOLLOW_END, 0);
  box->SetPosition(400, 300);
  box->SetFontSize(14);
  box->SetMaxLines(500);
  return box;
}

CRichTextBox* ChatBox() {
  CRichTextBox* box = EmptyChatBox();
  Fill(box);
  return box;
}

void Finish(CRichTextBox* box) {
  Engine().root->DestroyObject(box, true);
  Engine().Tick();
}

// 500 lines laid out and drawn once in a chat box that was cleared: the
// box, its surfaces and its run memory stay, so only the text's own work is
// timed.
void BM_LayOutChat500Lines(benchmark::State& state) {
  CRichTextBox* box = EmptyChatBox();
  for (auto _ : state) {
    box->ClearText();
    Fill(box);
  }
  Finish(box);
}
BENCHMARK(BM_LayOutChat500Lines);

// A chat box made, filled with 500 lines, drawn once and destroyed: what
// opening a table with a long chat costs. About 2 MB of surfaces and runs
// are taken and given back each time; whether the allocator hands them back
// to the system in between (and the next box meets fresh pages) depends on
// the heap's state, so its figure wavers between two levels.
void BM_OpenChatBoxWith500Lines(benchmark::State& state) {
  for (auto _ : state) Finish(ChatBox());
}
BENCHMARK(BM_OpenChatBoxWith500Lines);

// A chat line appended to a full box and shown: the engine's next turn,
// which draws the frame the line changed, counts with it.
void BM_AppendChatLineToFullBox(benchmark::State& state) {
  CRichTextBox* box = ChatBox();
  Engine().Tick();
  bench_count::Steps steps("BM_AppendChatLineToFullBox");
  for (auto _ : state) {
    steps([&] {
      box->AppendText(kLine);
      box->Redraw(true);
      Engine().Tick();
    });
  }
  Finish(box);
}
BENCHMARK(BM_AppendChatLineToFullBox)->Apply(bench_count::CountTwoSteps);

// One chat record of a hostile server (211200): 290,000 inline images of the
// system-notice face, 4 MB of markup, appended to a full box and drawn, then
// the engine ticked twice as the client's loop does after a record: the
// images of the record before, cut from the box, are hidden and queued for
// removal by the first tick's tasks and removed by the second's messages.
// Once 1.6 s; the goal of any one chat record on the UI thread is 5 ms.
void BM_AppendHostileChatLine(benchmark::State& state) {
  const testsupport::StripImage face(36, 16, {0xFF2040C0});
  Engine().paint->AddImageCopy(&face.placement, "kv系统通知");
  std::string line;
  for (int i = 0; i < 290000; ++i) line += "<z=kv系统通知>";
  CRichTextBox* box = ChatBox();
  bench_count::Steps steps("BM_AppendHostileChatLine");
  for (auto _ : state) {
    steps([&] {
      box->AppendText(line.c_str());
      box->Redraw(true);
      Engine().Tick();
      Engine().Tick();
    });
  }
  Finish(box);
}
BENCHMARK(BM_AppendHostileChatLine)->Unit(benchmark::kMillisecond)->Apply(bench_count::CountTwoSteps);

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
