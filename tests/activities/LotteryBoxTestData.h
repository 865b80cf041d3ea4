#pragma once
// What the activity tests give the lottery box: its and its entry's pictures
// (flat colours, at sizes and frame counts the box lays out as it would the
// default skin's) and the server's records of its counters and a draw.

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/LittleEndian.h"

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

using Record = std::vector<uint8_t>;

inline void Put(Record& record, size_t offset, int32_t word) {
  platform::WriteLe32(record.data() + offset, uint32_t(word));
}

// The lottery's counters: `dailyMax` draws a day, one per `perDraw` rounds,
// `played` rounds and `used` draws so far, the entry's delay.
inline Record Counters(int32_t dailyMax, int32_t perDraw, int32_t played, int32_t used, int32_t delay) {
  Record record(28, 0);
  const int32_t words[] = {3, delay, dailyMax, perDraw, 0, played, used};
  for (size_t i = 0; i < 7; ++i) Put(record, 4 * i, words[i]);
  return record;
}

// A draw's result for `winner`: the prize's kind at +48, its amount at +52,
// the counters after it (12 rounds, 2 draws of 10) at +56.
inline Record Result(uint32_t winner, int32_t kind, int32_t amount) {
  Record record(84, 0);
  Put(record, 12, int32_t(winner));
  Put(record, 48, kind);
  Put(record, 52, amount);
  const Record counters = Counters(10, 5, 12, 2, 0);
  std::memcpy(record.data() + 56, counters.data(), counters.size());
  return record;
}

}  // namespace activities
