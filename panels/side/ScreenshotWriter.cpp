/*
 * Turns the paint module's presented pixels into a JPEG file. SaveDesktopAsJpeg scales them, packs
 * them bottom row first and hands them to WriteJpegFile, which reverses the rows through a table
 * of pointers and compresses them. libjpeg reports fatal errors by callback, and ReturnOnError
 * jumps back into the writer, where one place cleans up. UnusedShotPath has to choose the name
 * beforehand, because the writer truncates a file that exists.
 */
#include "panels/side/ScreenshotWriter.h"

#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <span>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/media/GdiPaintModule.h"
#include "engine/scene/CEngineActor.h"

// After the platform's headers: libjpeg defines TRUE and FALSE as macros.
#include "engine/media/JpegLibrary.h"
#include "platform/DisplayBackend.h"
#include "platform/ScaledFrame.h"

namespace panels {

namespace {

constexpr int MAX_SAME_SECOND_SHOTS = 1000;

// An error manager that returns to the writer instead of ending the process.
struct ReturningErrorManager {
  // Must stay the first member: libjpeg knows only this part, and ReturnOnError casts its address
  // back to the whole struct to reach the jump buffer.
  jpeg_error_mgr base;
  std::jmp_buf back;
};

void ReturnOnError(j_common_ptr info) {
  char message[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, message);
  WriteRunLog("screenshot not written: %s", message);
  std::longjmp(reinterpret_cast<ReturningErrorManager*>(info->err)->back, 1);
}

// Replaces libjpeg's default, which prints messages to stderr.
void NoMessage(j_common_ptr) {}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

}  // namespace

int WriteJpegFile(const std::string& path, const uint8_t* rgb, int32_t width, int32_t height, int quality) {
  if (rgb == nullptr || width <= 0 || height <= 0) return 0;
  // Sample rows: row r of the buffer (counted from the bottom) goes to row height - 1 - r.
  const size_t stride = static_cast<size_t>(width) * 3;
  // Built before setjmp, so a jump back does not skip its destructor. Only pointers are reversed:
  // with height 3, buffer row 0 becomes rows[2].
  std::vector<JSAMPROW> rows(static_cast<size_t>(height));
  for (int32_t r = 0; r < height; ++r) {
    rows[static_cast<size_t>(height - 1 - r)] = const_cast<JSAMPROW>(rgb + static_cast<size_t>(r) * stride);
  }
  // Asked for before the file is opened, so that a missing library leaves no empty file behind.
  const JpegApi* jpeg = Jpeg();
  if (jpeg == nullptr) {
    WriteRunLog("screenshot not written: no JPEG library");
    return 0;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    WriteRunLog("JpegFile :\nCan't open %s\n", path.c_str());
    return 0;
  }
  jpeg_compress_struct info{};
  ReturningErrorManager errors{};
  // stdError fills in the default handlers, so the two replacements have to follow it.
  info.err = jpeg->stdError(&errors.base);
  errors.base.error_exit = ReturnOnError;
  errors.base.output_message = NoMessage;
  // Returns a second time, with 1, when ReturnOnError jumps. info was zeroed above, so
  // destroyCompress also copes with a failure inside createCompress.
  if (setjmp(errors.back) != 0) {
    jpeg->destroyCompress(&info);
    std::fclose(file);
    std::remove(path.c_str());
    return 0;
  }
  jpeg->createCompress(&info, JPEG_LIB_VERSION, sizeof info);
  jpeg->stdioDestination(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Needs in_color_space set already, since the defaults are derived from it, and would overwrite
  // a quality set earlier.
  jpeg->setDefaults(&info);
  jpeg->setQuality(&info, quality, TRUE);
  jpeg->startCompress(&info, TRUE);
  jpeg->writeScanlines(&info, rows.data(), static_cast<JDIMENSION>(height));
  jpeg->finishCompress(&info);
  jpeg->destroyCompress(&info);
  // The last bytes reach the file only when it is closed.
  if (std::fclose(file) != 0) {
    WriteRunLog("screenshot not written: %s could not be completed", path.c_str());
    std::remove(path.c_str());
    return 0;
  }
  return 1;
}

bool SaveDesktopAsJpeg(CEngineActor& actor, const std::string& path, int quality) {
  auto* paint = dynamic_cast<GdiPaintModule*>(actor.GetPaintModule());
  if (paint == nullptr) return false;
  const std::span<const uint32_t> presented = paint->GetPresentBuffer();
  const int32_t logicalWidth = paint->GetWidth(), logicalHeight = paint->GetHeight();
  if (logicalWidth <= 0 || logicalHeight <= 0 ||
      presented.size() < static_cast<size_t>(logicalWidth) * static_cast<size_t>(logicalHeight)) {
    return false;
  }
  // What the player sees: the frame at the screen's scale factor.
  int width = logicalWidth, height = logicalHeight;
  const std::vector<uint32_t> frame = platform::ScalePicture(
      platform::SurfaceView{presented.data(), logicalWidth, logicalHeight, logicalWidth}, platform::GetScalePercent(),
      width, height);
  // Words 0x..RRGGBB, top row first, to RGB bytes bottom row first.
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int32_t y = 0; y < height; ++y) {
    const uint32_t* source = frame.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
    // For height 2, row 0 goes to output row 1. A pixel 0x00FF8040 becomes the bytes FF, 80, 40.
    uint8_t* out = rgb.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 3;
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t pixel = source[x];
      *out++ = static_cast<uint8_t>(pixel >> 16);
      *out++ = static_cast<uint8_t>(pixel >> 8);
      *out++ = static_cast<uint8_t>(pixel);
    }
  }
  return WriteJpegFile(path, rgb.data(), width, height, quality) == 1;
}

std::string UnusedShotPath(const std::string& folder, const std::string& title) {
  std::string path = folder + title + ".jpg";
  // Tries title_2.jpg, title_3.jpg and so on up to title_1000.jpg; the bound ends the search even
  // when stat keeps finding files.
  for (int n = 2; Exists(path) && n <= MAX_SAME_SECOND_SHOTS; ++n) {
    path = folder + title + "_" + std::to_string(n) + ".jpg";
  }
  return path;
}

}  // namespace panels
