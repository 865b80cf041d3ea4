// The JPEG writer against libjpeg's own decoder.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "panels/side/ScreenshotWriter.h"

#include <jpeglib.h>

namespace {

struct Decoded {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first
};

Decoded Decode(const std::string& path) {
  Decoded out;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return out;
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  out.width = int(info.output_width);
  out.height = int(info.output_height);
  out.rgb.resize(size_t(out.width) * out.height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.rgb.data() + size_t(info.output_scanline) * out.width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  std::fclose(file);
  return out;
}

std::string TempPath(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

bool Near(int a, int b) { return a - b <= 40 && b - a <= 40; }

TEST(JpegWriter, RedStaysRedAndTheTopRowComesFirst) {
  // 32 × 32, bottom row first: the lower 16 rows blue, the upper 16 red (whole
  // blocks of the colour subsampling, so each half keeps its colour).
  constexpr int kSide = 32;
  std::vector<uint8_t> rgb;
  for (int row = 0; row < kSide; ++row) {
    for (int x = 0; x < kSide; ++x) {
      const bool upper = row >= kSide / 2;
      rgb.insert(rgb.end(), {uint8_t(upper ? 255 : 0), 0, uint8_t(upper ? 0 : 255)});
    }
  }
  const std::string path = TempPath("qomi-shot-red.jpg");
  ASSERT_EQ(panels::WriteJpegFile(path, rgb.data(), kSide, kSide, 75), 1);
  const Decoded image = Decode(path);
  std::remove(path.c_str());
  ASSERT_EQ(image.width, kSide);
  ASSERT_EQ(image.height, kSide);
  // The first decoded row is red, the last blue.
  const uint8_t* first = image.rgb.data();
  const uint8_t* last = image.rgb.data() + size_t(kSide - 1) * kSide * 3;
  EXPECT_TRUE(Near(first[0], 255) && Near(first[1], 0) && Near(first[2], 0));
  EXPECT_TRUE(Near(last[0], 0) && Near(last[1], 0) && Near(last[2], 255));
}

TEST(JpegWriter, AFailedWriteAnswersFailureAndTheProcessGoesOn) {
  const std::vector<uint8_t> rgb(64 * 64 * 3, 128);
  // A device that takes no byte: the write fails in the library's output step.
  if (std::filesystem::is_character_file("/dev/full")) {
    EXPECT_EQ(panels::WriteJpegFile("/dev/full", rgb.data(), 64, 64, 75), 0);
  }
  // A file that may not grow beyond 200 bytes fails the same way, and the
  // part written is removed.
  std::vector<uint8_t> noise(rgb.size());
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 7919 % 251);
  const std::string path = TempPath("qomi-shot-limited.jpg");
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 200;
  setrlimit(RLIMIT_FSIZE, &small);
  const int written = panels::WriteJpegFile(path, noise.data(), 64, 64, 75);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(written, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(panels::WriteJpegFile("/nonexistent-folder/x.jpg", rgb.data(), 64, 64, 75), 0);
  EXPECT_EQ(panels::WriteJpegFile(TempPath("qomi-shot-none.jpg"), nullptr, 64, 64, 75), 0);
}

TEST(JpegWriter, ASecondShotInTheSameSecondGetsASuffix) {
  const std::string folder = TempPath("qomi-shots/");
  std::filesystem::create_directories(folder);
  const std::string first = panels::UnusedShotPath(folder, "qomi_1_2016603_90507");
  EXPECT_EQ(first, folder + "qomi_1_2016603_90507.jpg");
  std::ofstream(first) << "x";
  EXPECT_EQ(panels::UnusedShotPath(folder, "qomi_1_2016603_90507"), folder + "qomi_1_2016603_90507_2.jpg");
  std::filesystem::remove_all(folder);
}

}  // namespace
