#pragma once
// A program folder for the dialog tests: the program ini (the hall's
// machine file beside it, the recharge key and the shop host), the hall's
// allow-list naming the recharge host, and the recharge dialog's skin
// bitmaps, each of one colour a state.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/EngineLog.h"
#include "platform/LocalTime.h"
#include "platform/ProgramFolder.h"
#include "tests/web_view/AllowListFile.h"

namespace shell::test {

inline constexpr const char* kRechargeKey = "k3y0f16charsabcd";
// The close button's four states and the frame, as 0xRRGGBB.
inline constexpr uint32_t kStateColours[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};
inline constexpr uint32_t kFrameColour = 0x336699;
inline constexpr int kSliceWidth = 20, kSliceHeight = 16;

// A 24-bit bottom-up BMP of width × height whose column x has colour(x).
template <class Colour>
std::string Bmp24(int width, int height, Colour colour) {
  const int rowBytes = (width * 3 + 3) & ~3;
  const uint32_t size = 54 + uint32_t(rowBytes) * height;
  std::string file(size, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = char(v >> (8 * i));
  };
  file[0] = 'B', file[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  file[26] = 1;
  file[28] = 24;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = colour(x);
      const size_t at = 54 + size_t(y) * rowBytes + size_t(x) * 3;
      file[at] = char(c), file[at + 1] = char(c >> 8), file[at + 2] = char(c >> 16);
    }
  return file;
}

class DialogFolder {
 public:
  DialogFolder()
      : root_(::testing::TempDir() + "web_recharge_" + std::to_string(getpid()) + "/") {
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "hall/Share/advert");
    std::filesystem::create_directories(root_ + "skins/reswebcharge");
    platform::SetProgramFolder(root_);
    WriteIni("[WEB]\nRechargeKey=" + std::string(kRechargeKey) + "\nShopHost=shop.test\n");
    Write("wqtz.ini", "[SYSTEM]\nExePath=" + root_ + "hall/hall.exe\n");
    WriteAllowLists({{root_ + "hall/Share/advert/domain.dat", {"pay.test", "127.0.0.1"}}});
    Write("skins/reswebcharge/btnChargeClose.bmp",
          Bmp24(4 * kSliceWidth, kSliceHeight, [](int x) { return kStateColours[x / kSliceWidth]; }));
    Write("skins/reswebcharge/charge_frame.bmp", Bmp24(2, 2, [](int) { return kFrameColour; }));
  }
  ~DialogFolder() {
    platform::SetProgramFolder("");
    std::filesystem::remove_all(root_);
  }

  // The program ini: the machine file's folder and these lines.
  void WriteIni(const std::string& lines) { Write("qomi.ini", "[Paths]\nSystemFolder=" + root_ + "\n" + lines); }
  void Write(const std::string& name, const std::string& content) {
    std::ofstream(root_ + name, std::ios::binary) << content;
  }
  void Remove(const std::string& name) { std::filesystem::remove(root_ + name); }
  std::string DailyLog() const {
    std::ifstream in(root_ + DailyLogName(platform::GetLocalTime()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string root_;
};

}  // namespace shell::test
