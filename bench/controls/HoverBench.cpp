// The cost of one mouse move over a board of 100 image buttons: the input
// module's hit test, the hover looks of the button left and the button
// entered, and the render pass that redraws only those two. It should be a
// small fraction of redrawing the whole board.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/controls/CImageButton.h"
#include "tests/support/HeadlessEngine.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kColumns = 10, kRows = 10;
constexpr int kButtonWidth = 80, kButtonHeight = 40;

// Four looks of a button stacked vertically.
struct ButtonSkin {
  ButtonSkin() {
    for (uint32_t c : {0xFF804020u, 0xFF40A060u, 0xFF2040C0u, 0xFF808080u}) {
      pixels.insert(pixels.end(), kButtonWidth * kButtonHeight, c);
    }
    record.width = kButtonWidth;
    record.height = kButtonHeight;
    record.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    record.pixelBytes = static_cast<uint32_t>(pixels.size() * 4);
    record.frameCount = 4;
    placement.image = &record;
    placement.width = kButtonWidth;
    placement.height = kButtonHeight;
    placement.colourKeyWord = 0xFF00FF;
  }
  std::vector<uint32_t> pixels;
  ImageRecord record;
  ImagePlacement placement;
};

// A windowless engine showing the board.
class Board {
 public:
  Board() {
    engine.paint->Clear(0x00202020);
    for (int i = 0; i < kColumns * kRows; ++i) {
      auto* button = new CImageButton;
      engine.root->AddObject(button);
      const EngineEvent click{engine.root->GetId(), 80000001, static_cast<uintptr_t>(i), 0};
      button->Create(&skin.placement, &click, 0, 0);
      button->SetPosition(Centre(i).first, Centre(i).second);
      button->Show();
      button->Invalidate();
    }
    engine.Tick(101);
  }
  static std::pair<int, int> Centre(int i) {
    return {60 + (i % kColumns) * (kButtonWidth + 10), 40 + (i / kColumns) * (kButtonHeight + 10)};
  }

  ButtonSkin skin;
  HeadlessEngine engine{kWidth, kHeight};
};

// Each move goes onto the next button: one leave, one enter, two buttons redrawn.
void BM_HoverMovesAcrossTheBoard(benchmark::State& state) {
  Board board;
  int i = 0;
  for (auto _ : state) {
    const auto [x, y] = Board::Centre(i);
    board.engine.input->OnMouseMove(x, y, 0);
    board.engine.Tick(11);
    i = (i + 1) % (kColumns * kRows);
  }
}
BENCHMARK(BM_HoverMovesAcrossTheBoard);

// Moves within one button: the hit test only, nothing to redraw.
void BM_MoveWithinOneButton(benchmark::State& state) {
  Board board;
  const auto [x, y] = Board::Centre(55);
  int dx = 1;
  for (auto _ : state) {
    board.engine.input->OnMouseMove(x + dx, y, 0);
    dx = -dx;
    board.engine.Tick(11);
  }
}
BENCHMARK(BM_MoveWithinOneButton);

// The whole board redrawn: what a move would cost without dirty rectangles.
void BM_WholeBoardRedrawn(benchmark::State& state) {
  Board board;
  for (auto _ : state) board.engine.objects->RedrawAll();
}
BENCHMARK(BM_WholeBoardRedrawn);

}  // namespace
