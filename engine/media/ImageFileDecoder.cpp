/*
 * Turns the bytes of an image file into an ImageRecord. The format is settled first, from the
 * data's signature before the caller's format, then one decoder fills a local DecodedImage and may
 * leave remarks in a DecodeNote. The caller's record is written only after that decoder succeeds,
 * so a refused file leaves it as it was.
 */
#include "engine/media/ImageFileDecoder.h"

#include <cstring>
#include <optional>

#include "engine/core/EngineLog.h"
#include "engine/media/ImageFormatDecoders.h"

namespace {

// The length is passed in because some signatures contain zero bytes, where a string comparison
// would stop early.
bool StartsWith(const uint8_t* data, size_t size, const char* signature, size_t length) {
  return size >= length && std::memcmp(data, signature, length) == 0;
}

// The format the data's own signature names; for data without one, `named`
// (the file's extension) when that format has no signature to show.
std::optional<ImageFileFormat> RecognisedFormat(const uint8_t* data, size_t size, ImageFileFormat named) {
  // A PNG file passed in as Bmp returns here as Png, so a wrong extension does no harm.
  if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return ImageFileFormat::Png;
  if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) return ImageFileFormat::Jpeg;
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return ImageFileFormat::Gif;
  if (StartsWith(data, size, "BM", 2)) return ImageFileFormat::Bmp;
  // TIFF data opens with its byte order, II for little-endian and MM for big-endian, and the
  // number 42 ('*') stored in that order.
  if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4)) return ImageFileFormat::Tif;
  if (StartsWith(data, size, "\0\0\1\0", 4)) return ImageFileFormat::Ico;
  // Other named formats do not get this benefit: data passed as Wbmp or Wmf that matches no
  // signature above is refused.
  if (named == ImageFileFormat::Pcx || named == ImageFileFormat::Tga) return named;
  return std::nullopt;
}

const char* FormatName(ImageFileFormat format) {
  switch (format) {
    case ImageFileFormat::Gif: return "GIF";
    case ImageFileFormat::Bmp: return "BMP";
    case ImageFileFormat::Png: return "PNG";
    case ImageFileFormat::Jpeg: return "JPEG";
    case ImageFileFormat::Ico: return "ICO";
    case ImageFileFormat::Tif: return "TIFF";
    case ImageFileFormat::Tga: return "TGA";
    case ImageFileFormat::Mng: return "MNG";
    case ImageFileFormat::Pcx: return "PCX";
    case ImageFileFormat::Wbmp: return "WBMP";
    case ImageFileFormat::Wmf: return "WMF";
  }
  return "?";
}

bool DecodeFormat(const uint8_t* data, size_t size, ImageFileFormat format, DecodedImage& image, DecodeNote& note) {
  switch (format) {
    case ImageFileFormat::Png: return DecodePngFile(data, size, image, note);
    case ImageFileFormat::Jpeg: return DecodeJpegFile(data, size, image, note);
    case ImageFileFormat::Gif: return DecodeGifFile(data, size, image, note);
    case ImageFileFormat::Tif: return DecodeTiffFile(data, size, image, note);
    // After RecognisedFormat this is reached by Bmp, Ico, Pcx and Tga.
    default: return DecodeSdlImageFile(data, size, format, image, note);
  }
}

}  // namespace

bool DecodeImageFile(const uint8_t* data, size_t size, ImageFileFormat format, ImageRecord* out) {
  if (!data || size == 0 || !out) return false;
  const std::optional<ImageFileFormat> recognised = RecognisedFormat(data, size, format);
  if (!recognised) {
    // Nothing was recognised, so the log can only give the format the caller named; later messages
    // give the recognised one.
    WriteDailyLog("%s image refused: not an image of a known format", FormatName(format));
    return false;
  }
  DecodedImage image;
  DecodeNote note;
  if (!DecodeFormat(data, size, *recognised, image, note)) {
    WriteDailyLog("%s image refused: %s", FormatName(*recognised), note.Text().c_str());
    return false;
  }
  // A decoder can succeed and still have something to report, so the note is logged here too.
  if (!note.Text().empty()) WriteDailyLog("%s image: %s", FormatName(*recognised), note.Text().c_str());
  image.MoveTo(out);
  return true;
}
