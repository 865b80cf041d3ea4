#pragma once
// A rich text box on the headless engine, with 12-pixel text in a plain
// colour, and a readable form of its runs for table tests.

#include <string>
#include <vector>

#include "engine/controls/CRichTextBox.h"
#include "tests/engine_controls/ControlsFixture.h"

namespace controls_test {

constexpr uint32_t kPlain = 0x010101;

// What a test checks of one run.
struct RunView {
  std::string text;
  uint32_t colour;
  uint32_t flags;
  int height;
  friend bool operator==(const RunView&, const RunView&) = default;
};

inline void PrintTo(const RunView& r, std::ostream* os) {
  *os << "{\"" << r.text << "\", 0x" << std::hex << r.colour << ", 0x" << r.flags << std::dec << ", " << r.height
      << "}";
}

class RichTextFixture : public ControlsFixture {
 protected:
  CRichTextBox* Box(int width = 100, int height = 200, uint32_t flags = 0) {
    auto* box = Make<CRichTextBox>();
    box->Create(width, height, flags, 0);
    box->SetPosition(400, 300);
    box->SetFontSize(12);
    box->SetTextColour(kPlain);
    return box;
  }
  static std::vector<RunView> Runs(const CRichTextBox* box) {
    std::vector<RunView> out;
    for (const TextRun* r = box->GetFirstRun(); r != nullptr; r = r->next) {
      out.push_back({r->IsObject() ? std::string("<obj>") : std::string(r->text), r->colour, r->flags, r->height});
    }
    return out;
  }
  static std::vector<TextRun*> List(const CRichTextBox* box) {
    std::vector<TextRun*> out;
    for (TextRun* r = box->GetFirstRun(); r != nullptr; r = r->next) out.push_back(r);
    return out;
  }
};

}  // namespace controls_test
