// JPEG through libjpeg-turbo, loaded with the first JPEG file. libjpeg
// reports errors by the error manager's exit, which longjmps here; the steps
// that may raise one each sit in a function of their own whose locals need no
// destructor.

#include <csetjmp>
#include <vector>

#include <jerror.h>

#include "engine/media/ImageFormatDecoders.h"
#include "engine/media/JpegLibrary.h"

namespace {

// A progressive file may hold any number of scans, each a pass over the
// whole image; real files have about ten.
constexpr int kMaxScans = 100;
// Corrupt data raises a warning per block; this many end the decoding.
constexpr long kMaxWarnings = 100;

struct JpegErrors {
  jpeg_error_mgr manager;
  jmp_buf jump;
  DecodeNote* note;
};

void NoteMessage(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  info->err->format_message(info, text);
  reinterpret_cast<JpegErrors*>(info->err)->note->Add(text);
}

[[noreturn]] void OnJpegError(j_common_ptr info) {
  NoteMessage(info);
  longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
}

// Warnings (level -1) are noted; a file that ends early is an error, not a
// picture padded with grey.
void OnJpegMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  NoteMessage(info);
  if (info->err->msg_code == JWRN_JPEG_EOF || ++info->err->num_warnings > kMaxWarnings) {
    longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
  }
}

void LimitScans(j_common_ptr info) {
  auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
  if (decompress->input_scan_number > kMaxScans) {
    reinterpret_cast<JpegErrors*>(info->err)->note->Add("too many scans");
    longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1);
  }
}

bool ReadJpegHeader(const JpegApi& jpeg, jpeg_decompress_struct& info, JpegErrors& errors, const uint8_t* data,
                    size_t size) {
  if (setjmp(errors.jump)) return false;
  jpeg.createDecompress(&info, JPEG_LIB_VERSION, sizeof info);
  info.mem->max_memory_to_use = static_cast<long>(kMaxDecodedImageBytes);
  jpeg.memorySource(&info, data, static_cast<unsigned long>(size));
  if (jpeg.readHeader(&info, TRUE) != JPEG_HEADER_OK) return false;
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    errors.note->Add("CMYK images are not supported");
    return false;
  }
  info.out_color_space = JCS_EXT_BGRA;
  jpeg.calcOutputDimensions(&info);
  return true;
}

bool ReadJpegRows(const JpegApi& jpeg, jpeg_decompress_struct& info, JpegErrors& errors, JSAMPROW* rows) {
  if (setjmp(errors.jump)) return false;
  jpeg.startDecompress(&info);
  while (info.output_scanline < info.output_height) {
    if (jpeg.readScanlines(&info, rows + info.output_scanline, info.output_height - info.output_scanline) == 0) {
      return false;
    }
  }
  jpeg.finishDecompress(&info);
  return true;
}

}  // namespace

bool DecodeJpegFile(const uint8_t* data, size_t size, DecodedImage& image, DecodeNote& note) {
  const JpegApi* jpeg = Jpeg();
  if (jpeg == nullptr) {
    note.Add("no JPEG library");
    return false;
  }
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  errors.note = &note;
  info.err = jpeg->stdError(&errors.manager);
  errors.manager.error_exit = OnJpegError;
  errors.manager.emit_message = OnJpegMessage;
  jpeg_progress_mgr progress{};
  progress.progress_monitor = LimitScans;

  bool decoded = ReadJpegHeader(*jpeg, info, errors, data, size) && info.output_components == 4;
  if (decoded && !image.AllocatePixels(info.output_width, info.output_height, 1, 4)) {
    note.Add("image too large");
    decoded = false;
  }
  if (decoded) {
    std::vector<JSAMPROW> rows(image.height);
    for (uint32_t y = 0; y < image.height; ++y) rows[y] = image.Row(0, y);
    info.progress = &progress;
    decoded = ReadJpegRows(*jpeg, info, errors, rows.data());
  }
  jpeg->destroyDecompress(&info);
  if (!decoded) return false;
  image.frames = 1;
  image.flags = 0;
  return true;
}
