// Tagged text laid out, drawn and measured, and captions fitted, with the
// style taken from the input: layout must end and stay inside the target.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/FitTextLayout.h"
#include "engine/media/TextRenderer.h"
#include "tests/support/RecordingGlyphSource.h"

// The first eight bytes set style, target size and offsets, several of them serving twice; the
// rest is the text, which may be empty or hold NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  // Built once per process, so the renderer carries over from one input to the next.
  static TextRenderer renderer(std::make_unique<RecordingGlyphSource>());
  static const bool ready = renderer.Init();
  if (!ready) return 0;
  TextStyle style{};
  SetStyleFace(style, "宋体");
  // Runs from -4 to 35, so zero and negative sizes are tried too: a byte of 43 gives -1.
  style.size = data[0] % 40 - 4;
  style.weight = 400;
  // The signed cast comes before the remainder, giving -7 to 7: 0xFF yields -1, where unsigned it
  // would yield 7.
  style.charSpacing = static_cast<int8_t>(data[1]) % 8;
  style.lineSpacing = static_cast<int8_t>(data[2]) % 8;
  style.leftMargin = static_cast<int8_t>(data[3]) % 16;
  style.rightMargin = static_cast<int8_t>(data[4]) % 16;
  style.wrap = data[5] & 1;
  style.opacity = 255;
  // Either may be 0, which leaves the target empty.
  const int width = data[6] % 64, height = data[7] % 48;
  const std::string text(reinterpret_cast<const char*>(data) + 8, size - 8);

  renderer.ApplyStyle(style);
  std::vector<uint32_t> target(static_cast<size_t>(width) * height, 0);
  renderer.DrawRichText(target.data(), width, height, data[1] % 9 - 4, data[2] % 9 - 4, text);
  renderer.ApplyStyle(style);
  renderer.MeasureText(width, text);

  std::string caption = text.substr(0, 300);
  TextStyle fitted = style;
  // Adding one keeps the box at least 1 by 1.
  FitTextLayout(width + 1, height + 1, caption, fitted, data[3] % 5, data[4] % 5, data[5] % 3 == 0 ? data[0] % 30 : 0);
  return 0;
}
