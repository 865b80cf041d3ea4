#pragma once
// The lottery box's and its entry's pictures as the activity tests draw them:
// flat colours, at sizes and frame counts the box lays out as it would the
// default skin's.

#include <cstdint>

namespace activities {

struct FlatPicture {
  const char* name;
  int width, height;
  uint32_t colour;
  int frames;
};

inline constexpr FlatPicture kLotteryBoxPictures[] = {
    {"抽奖底框", 532, 401, 0xFF402010, 1},        {"开始抽奖", 100, 40, 0xFF20A020, 4},
    {"btn_活动关闭", 20, 20, 0xFF2020C0, 4},      {"bit_silverTitle", 400, 80, 0xFFC0A000, 1},
    {"bit_phoneTextBack", 300, 200, 0xFF808080, 1}, {"bit_phoneOK", 60, 24, 0xFF30A0C0, 4},
    {"textbox", 200, 40, 0xFFF0F0F0, 1},         {"choujiang", 60, 60, 0xFFA02020, 4},
    {"choujiangdonghua", 60, 60, 0xFFA0A020, 3}, {"digit_获奖数字", 10, 16, 0xFFFFFFFF, 10},
};

}  // namespace activities
