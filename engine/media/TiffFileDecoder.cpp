// TIFF through libtiff directly. libtiff reads the first image file
// directory when it opens the data, and that directory is the one
// TIFFReadRGBAImage decodes: the size, strips and tiles are asked of libtiff
// itself, never read from the tags a second time, so the check and the
// decoder cannot disagree about which of two entries counts. A file libtiff
// warns about is damaged and refused. libtiff (and the compression
// libraries it pulls in) loads with the first TIFF file.

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "engine/media/ImageFormatDecoders.h"
#include "platform/SharedLibrary.h"

namespace {

// The library's functions the decoder calls.
struct TiffApi {
  decltype(&TIFFOpenOptionsAlloc) optionsAlloc;
  decltype(&TIFFOpenOptionsSetMaxSingleMemAlloc) optionsSetMaxSingleMemAlloc;
  decltype(&TIFFOpenOptionsSetErrorHandlerExtR) optionsSetErrorHandler;
  decltype(&TIFFOpenOptionsSetWarningHandlerExtR) optionsSetWarningHandler;
  decltype(&TIFFOpenOptionsFree) optionsFree;
  decltype(&TIFFClientOpenExt) clientOpen;
  decltype(&TIFFClose) close;
  decltype(&TIFFGetField) getField;
  decltype(&TIFFGetFieldDefaulted) getFieldDefaulted;
  decltype(&TIFFIsTiled) isTiled;
  decltype(&TIFFTileSize64) tileSize;
  decltype(&TIFFStripSize64) stripSize;
  decltype(&TIFFNumberOfTiles) numberOfTiles;
  decltype(&TIFFNumberOfStrips) numberOfStrips;
  decltype(&TIFFRGBAImageOK) rgbaImageOk;
  decltype(&TIFFReadRGBAImageOriented) readRgbaImage;
};

bool BindTiff(SharedLibrary& library, TiffApi& api) {
  return library.Bind(api.optionsAlloc, "TIFFOpenOptionsAlloc") &&
         library.Bind(api.optionsSetMaxSingleMemAlloc, "TIFFOpenOptionsSetMaxSingleMemAlloc") &&
         library.Bind(api.optionsSetErrorHandler, "TIFFOpenOptionsSetErrorHandlerExtR") &&
         library.Bind(api.optionsSetWarningHandler, "TIFFOpenOptionsSetWarningHandlerExtR") &&
         library.Bind(api.optionsFree, "TIFFOpenOptionsFree") && library.Bind(api.clientOpen, "TIFFClientOpenExt") &&
         library.Bind(api.close, "TIFFClose") && library.Bind(api.getField, "TIFFGetField") &&
         library.Bind(api.getFieldDefaulted, "TIFFGetFieldDefaulted") && library.Bind(api.isTiled, "TIFFIsTiled") &&
         library.Bind(api.tileSize, "TIFFTileSize64") && library.Bind(api.stripSize, "TIFFStripSize64") &&
         library.Bind(api.numberOfTiles, "TIFFNumberOfTiles") &&
         library.Bind(api.numberOfStrips, "TIFFNumberOfStrips") && library.Bind(api.rgbaImageOk, "TIFFRGBAImageOK") &&
         library.Bind(api.readRgbaImage, "TIFFReadRGBAImageOriented");
}

// The functions bound, and libtiff's own messages silenced: it writes those
// that name no file to stderr, once per damaged tag; those about our file
// reach the note through its own handlers.
bool BindAndSilenceTiff(SharedLibrary& library, TiffApi& api) {
  decltype(&TIFFSetWarningHandler) setWarningHandler = nullptr;
  decltype(&TIFFSetErrorHandler) setErrorHandler = nullptr;
  if (!BindTiff(library, api) || !library.Bind(setWarningHandler, "TIFFSetWarningHandler") ||
      !library.Bind(setErrorHandler, "TIFFSetErrorHandler")) {
    return false;
  }
  setWarningHandler(nullptr);
  setErrorHandler(nullptr);
  return true;
}

// Null when the library or one of its functions is missing.
const TiffApi* Tiff() { return OpenLibraryOnce<TiffApi>("libtiff.so.6", "TIFF pictures", BindAndSilenceTiff); }

// Strips or tiles hold the samples as stored, up to 16 bits each: all of
// them together may take twice what the image's 32-bit pixels take.
constexpr uint64_t kMaxTiffSampleBytes = 2 * uint64_t{kMaxDecodedImageBytes};

struct TiffSource {
  const uint8_t* data;
  uint64_t size;
  uint64_t at;
  DecodeNote* note;
  bool complained;
};

TiffSource& SourceOf(thandle_t handle) { return *static_cast<TiffSource*>(handle); }

tmsize_t ReadTiff(thandle_t handle, void* to, tmsize_t count) {
  TiffSource& source = SourceOf(handle);
  if (count <= 0 || source.at >= source.size) return 0;
  const uint64_t length = std::min<uint64_t>(static_cast<uint64_t>(count), source.size - source.at);
  std::memcpy(to, source.data + source.at, length);
  source.at += length;
  return static_cast<tmsize_t>(length);
}

tmsize_t WriteTiff(thandle_t, void*, tmsize_t) { return 0; }

toff_t SeekTiff(thandle_t handle, toff_t offset, int whence) {
  TiffSource& source = SourceOf(handle);
  const uint64_t base = whence == SEEK_CUR ? source.at : whence == SEEK_END ? source.size : 0;
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  source.at = base + offset;
  return source.at;
}

int CloseTiff(thandle_t) { return 0; }

toff_t TiffSize(thandle_t handle) { return SourceOf(handle).size; }

// The data is already in memory: libtiff reads strips from it in place.
int MapTiff(thandle_t handle, void** base, toff_t* size) {
  *base = const_cast<uint8_t*>(SourceOf(handle).data);
  *size = SourceOf(handle).size;
  return 1;
}

void UnmapTiff(thandle_t, void*, toff_t) {}

// Errors and warnings alike: the first becomes the note, and the file is refused.
int OnTiffMessage(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto& source = *static_cast<TiffSource*>(user);
  char text[256];
  std::vsnprintf(text, sizeof text, format, args);
  source.note->Add(module ? std::string(module) + ": " + text : std::string(text));
  source.complained = true;
  return 1;
}

struct TiffClose {
  void operator()(TIFF* tiff) const { Tiff()->close(tiff); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffClose>;

TiffPtr OpenTiff(const TiffApi& api, TiffSource& source) {
  TIFFOpenOptions* options = api.optionsAlloc();
  if (!options) return nullptr;
  // Whatever libtiff allocates for one strip, tile or tag stays within the limit.
  api.optionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxDecodedImageBytes));
  api.optionsSetErrorHandler(options, OnTiffMessage, &source);
  api.optionsSetWarningHandler(options, OnTiffMessage, &source);
  TiffPtr tiff(api.clientOpen("image", "r", &source, ReadTiff, WriteTiff, SeekTiff, CloseTiff, TiffSize, MapTiff,
                              UnmapTiff, options));
  api.optionsFree(options);
  return tiff;
}

// What decoding the directory would read at once (one strip or tile, one
// per plane when the samples are stored apart) and in all (every strip or
// tile), as libtiff computes them.
bool PiecesFit(const TiffApi& api, TIFF* tiff) {
  uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
  api.getFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  api.getFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  const uint64_t planes = planar == PLANARCONFIG_SEPARATE ? std::max<uint16_t>(samples, 1) : 1;
  const bool tiled = api.isTiled(tiff);
  const uint64_t piece = tiled ? api.tileSize(tiff) : api.stripSize(tiff);
  const uint64_t count = tiled ? api.numberOfTiles(tiff) : api.numberOfStrips(tiff);
  if (piece == 0 || count == 0 || piece > kMaxDecodedImageBytes / planes) return false;
  return count <= kMaxTiffSampleBytes / piece;
}

// The raster libtiff fills holds red, green, blue, alpha bytes per pixel;
// the record wants blue, green, red, alpha. Answers whether any pixel is
// less than opaque.
bool SwapRedAndBlue(DecodedImage& image) {
  bool alpha = false;
  uint8_t* const end = image.pixels.get() + image.FrameBytes();
  for (uint8_t* pixel = image.pixels.get(); pixel < end; pixel += 4) {
    std::swap(pixel[0], pixel[2]);
    alpha |= pixel[3] != 0xFF;
  }
  return alpha;
}

}  // namespace

bool DecodeTiffFile(const uint8_t* data, size_t size, DecodedImage& image, DecodeNote& note) {
  const TiffApi* api = Tiff();
  if (api == nullptr) {
    note.Add("no TIFF library");
    return false;
  }
  TiffSource source{data, size, 0, &note, false};
  TiffPtr tiff = OpenTiff(*api, source);
  if (!tiff || source.complained) {
    note.Add("not a readable TIFF");
    return false;
  }
  uint32_t width = 0, height = 0;
  api->getField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  api->getField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  // Checked against the limit here; no page is touched before the reads.
  if (!image.AllocatePixels(width, height, 1, 4)) {
    note.Add("image too large");
    return false;
  }
  if (!PiecesFit(*api, tiff.get())) {
    note.Add("strips or tiles too large");
    return false;
  }
  char reason[1024] = "";
  if (!api->rgbaImageOk(tiff.get(), reason)) {
    note.Add(reason);
    return false;
  }
  auto* raster = reinterpret_cast<uint32_t*>(image.pixels.get());
  if (!api->readRgbaImage(tiff.get(), width, height, raster, ORIENTATION_TOPLEFT, 1) || source.complained) {
    note.Add("damaged image data");
    return false;
  }
  image.flags = SwapRedAndBlue(image) ? IMAGE_FLAG_ALPHA : 0;
  image.frames = 1;
  return true;
}
