// The table's number display: leading zero, suffix and replaced digit images,
// read back from the pixels of its text surface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/CEngineSprite.h"
#include "table/sprites/CMahjongDigits.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/StripImage.h"

namespace tabletest {
namespace {

// Digit d of a strip is filled with base + d.
constexpr uint32_t kBig = 0xFF102030, kSmall = 0xFF405060;

class DigitsTest : public testing::Test {
 protected:
  DigitsTest() {
    AddDigits("digit_Clock_big", 8, 12, kBig);
    AddDigits("digit_basesdeposit_small", 6, 10, kSmall);
    engine_.objects->AddObject(digits_, engine_.root);
    digits_->CreateDigits("digit_Clock_big", 2);
  }
  void AddDigits(const char* name, int w, int h, uint32_t base) {
    std::vector<uint32_t> colours;
    for (uint32_t d = 0; d < 10; ++d) colours.push_back(base + d);
    testsupport::StripImage image(w, h, colours);
    engine_.paint->AddImageCopy(&image.placement, name);
  }
  // The digits drawn: one per glyph cell of `cell` pixels, '?' where no digit shows.
  std::string Shown(int cell, uint32_t base) const {
    const CEngineSprite* surface = digits_->GetTextSurface();
    std::string text;
    for (int x = cell / 2; x < surface->GetCanvasWidth(); x += cell) {
      const uint32_t pixel = surface->GetPixels()[size_t(surface->GetCanvasWidth()) + size_t(x)];
      const uint32_t d = pixel - base;
      text += d < 10 ? char('0' + d) : '?';
    }
    return text;
  }

  HeadlessEngine engine_{320, 240};
  table::CMahjongDigits* digits_ = new table::CMahjongDigits;
};

TEST_F(DigitsTest, LeadingZeroOnlyForSingleDigits) {
  digits_->SetZeroPad(true);
  const std::pair<int32_t, const char*> cases[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"}, {25, "25"}};
  for (auto [value, text] : cases) {
    digits_->SetValue(value);
    EXPECT_EQ(Shown(8, kBig), text) << value;
  }
  digits_->SetZeroPad(false);
  digits_->SetValue(7);
  EXPECT_EQ(Shown(8, kBig), "7");
}

TEST_F(DigitsTest, NegativeValuesGetNoLeadingZero) {
  digits_->SetZeroPad(true);
  digits_->SetValue(-3);
  // The minus sign has no glyph: a blank cell, then the 3.
  EXPECT_EQ(Shown(8, kBig), "?3");
}

TEST_F(DigitsTest, SuffixReplacesTheLeadingZero) {
  digits_->SetZeroPad(true);
  digits_->SetSuffix("5");
  digits_->SetValue(7);
  EXPECT_EQ(Shown(8, kBig), "75");
}

TEST_F(DigitsTest, ReloadedDigitsDrawTheValueAtOnce) {
  digits_->SetValue(25);
  ASSERT_EQ(Shown(8, kBig), "25");
  digits_->ReloadDigits("digit_basesdeposit_small");
  EXPECT_EQ(digits_->GetTextSurface()->GetCanvasHeight(), 10);
  EXPECT_EQ(digits_->GetTextSurface()->GetCanvasWidth(), 12);
  EXPECT_EQ(Shown(6, kSmall), "25");
  digits_->ReloadDigits("digit_Clock_big");
  EXPECT_EQ(Shown(8, kBig), "25");
  EXPECT_EQ(digits_->GetTextSurface()->GetCanvasHeight(), 12);
}

}  // namespace
}  // namespace tabletest
