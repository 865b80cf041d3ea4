// GIF through giflib's record interface, one row at a time into our own
// buffers. The frames are counted by a walk over the block structure before
// anything is decoded, so that width x height x frames is checked against
// the limit before the pixels exist, and the frames' own pixels against
// theirs before any is decoded. One frame gives a palette image of that
// frame; two or more give 32-bit frames of the logical screen, each drawn
// over the previous ones as the frames' disposal methods say. giflib loads
// with the first GIF file.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/media/ImageFormatDecoders.h"
#include "platform/SharedLibrary.h"

namespace {

// The library's functions the decoder calls.
struct GifApi {
  decltype(&DGifOpen) open;
  decltype(&DGifCloseFile) closeFile;
  decltype(&DGifGetRecordType) getRecordType;
  decltype(&DGifGetExtension) getExtension;
  decltype(&DGifGetExtensionNext) getExtensionNext;
  decltype(&DGifExtensionToGCB) extensionToGcb;
  decltype(&DGifGetImageDesc) getImageDesc;
  decltype(&DGifGetLine) getLine;
  decltype(&GifErrorString) errorString;
};

bool BindGif(SharedLibrary& library, GifApi& api) {
  return library.Bind(api.open, "DGifOpen") && library.Bind(api.closeFile, "DGifCloseFile") &&
         library.Bind(api.getRecordType, "DGifGetRecordType") && library.Bind(api.getExtension, "DGifGetExtension") &&
         library.Bind(api.getExtensionNext, "DGifGetExtensionNext") &&
         library.Bind(api.extensionToGcb, "DGifExtensionToGCB") &&
         library.Bind(api.getImageDesc, "DGifGetImageDesc") && library.Bind(api.getLine, "DGifGetLine") &&
         library.Bind(api.errorString, "GifErrorString");
}

// Null when the library or one of its functions is missing.
const GifApi* Gif() { return OpenLibraryOnce<GifApi>("libgif.so.7", "GIF pictures", BindGif); }

constexpr uint8_t kExtensionIntroducer = 0x21;
constexpr uint8_t kImageSeparator = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr size_t kScreenDescriptorEnd = 13;
constexpr size_t kImageDescriptorSize = 10;

size_t ColourTableBytes(uint8_t packed) { return (packed & 0x80) ? 3u << ((packed & 7) + 1) : 0; }

// Skips a chain of data sub-blocks; false when it runs past the end.
bool SkipSubBlocks(const uint8_t* data, size_t size, size_t& at) {
  while (at < size && data[at] != 0) at += data[at] + 1u;
  return at++ < size;
}

// What the file's block structure alone says: its images and their pixels.
struct GifBlocks {
  size_t frames = 0;
  uint64_t framePixels = 0;  // the images' own width x height, summed
};

GifBlocks ReadGifBlocks(const uint8_t* data, size_t size) {
  GifBlocks blocks;
  if (size < kScreenDescriptorEnd) return blocks;
  size_t at = kScreenDescriptorEnd + ColourTableBytes(data[10]);
  while (at < size && data[at] != kTrailer) {
    if (data[at] == kExtensionIntroducer) {
      at += 2;
    } else if (data[at] == kImageSeparator && size - at >= kImageDescriptorSize) {
      const uint32_t width = data[at + 5] | data[at + 6] << 8, height = data[at + 7] | data[at + 8] << 8;
      blocks.framePixels += uint64_t{width} * height;
      at += kImageDescriptorSize + ColourTableBytes(data[at + 9]) + 1;  // and the LZW code size
      ++blocks.frames;
    } else {
      break;
    }
    if (!SkipSubBlocks(data, size, at)) break;
  }
  return blocks;
}

// An animation gets a 32-bit copy of the whole screen for every frame
// however small the frame's own data: frames times screen has a budget of
// its own, below the limit of any image, and the frames a count (giflib
// keeps a record of every frame, growing the list one frame at a time).
// The frames' own pixels, which giflib decodes whether or not they fall on
// the screen, have the same budget in pixels as the screens they are drawn
// on: otherwise a megabyte of frames far larger than a 1 x 1 screen costs
// hundreds of millions of pixels of decoding for a few bytes of animation.
constexpr uint64_t kMaxGifAnimationBytes = 16u << 20;
constexpr uint64_t kMaxGifAnimationPixels = kMaxGifAnimationBytes / 4;
constexpr size_t kMaxGifFrames = 1024;

bool AnimationFits(uint64_t screenWidth, uint64_t screenHeight, size_t frames) {
  return frames <= kMaxGifFrames && screenWidth * screenHeight * frames * 4 <= kMaxGifAnimationBytes;
}

// giflib's text for an error code; it has none for some codes.
const char* GifError(const GifApi& api, int code) {
  const char* text = api.errorString(code);
  return text ? text : "damaged data";
}

struct GifSource {
  const uint8_t* data;
  size_t size;
  size_t at;
};

int ReadGifBytes(GifFileType* gif, GifByteType* to, int count) {
  auto* source = static_cast<GifSource*>(gif->UserData);
  const size_t n = std::min(static_cast<size_t>(count), source->size - source->at);
  std::memcpy(to, source->data + source->at, n);
  source->at += n;
  return static_cast<int>(n);
}

struct GifClose {
  void operator()(GifFileType* gif) const { Gif()->closeFile(gif, nullptr); }
};
using GifPtr = std::unique_ptr<GifFileType, GifClose>;

// Walks the rows of a frame in file order (interlaced frames in four passes).
template <typename OnRow>
bool ReadFrameRows(const GifApi& api, GifFileType* gif, std::vector<GifByteType>& line, OnRow onRow) {
  const GifImageDesc& desc = gif->Image;
  line.resize(desc.Width);
  static constexpr int kOffsets[] = {0, 4, 2, 1};
  static constexpr int kSteps[] = {8, 8, 4, 2};
  const int passes = desc.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int step = desc.Interlace ? kSteps[pass] : 1;
    for (int y = desc.Interlace ? kOffsets[pass] : 0; y < desc.Height; y += step) {
      if (api.getLine(gif, line.data(), desc.Width) != GIF_OK) return false;
      onRow(y, line.data());
    }
  }
  return true;
}

class GifDecoder {
 public:
  GifDecoder(const GifApi& api, GifFileType* gif, const GifBlocks& blocks, DecodedImage& image, DecodeNote& note)
      : api_(api), gif_(gif), frameCount_(blocks.frames), framePixels_(blocks.framePixels), image_(image),
        note_(note) {}

  bool Decode() {
    if (frameCount_ >= 2 && !StartAnimation()) return false;
    for (;;) {
      GifRecordType type;
      if (api_.getRecordType(gif_, &type) != GIF_OK) {
        // Files often end without their trailer; what came before counts.
        if (decoded_ > 0 && decoded_ == frameCount_) break;
        return Fail();
      }
      if (type == TERMINATE_RECORD_TYPE) break;
      if (type == EXTENSION_RECORD_TYPE && !ReadExtension()) return Fail();
      if (type == IMAGE_DESC_RECORD_TYPE && !ReadImage()) return Fail();
    }
    if (decoded_ != frameCount_) return Fail("fewer images than blocks");
    if (frameCount_ >= 2) image_.flags |= anyTransparent_ ? IMAGE_FLAG_KEYED : 0;
    return true;
  }

 private:
  bool Fail(const char* text = nullptr) {
    note_.Add(text ? text : GifError(api_, gif_->Error));
    return false;
  }

  bool StartAnimation() {
    if (framePixels_ > kMaxGifAnimationPixels) return Fail("frames too large to decode");
    if (!AnimationFits(gif_->SWidth, gif_->SHeight, frameCount_) ||
        !image_.AllocatePixels(gif_->SWidth, gif_->SHeight, static_cast<uint32_t>(frameCount_), 4)) {
      return Fail("image too large");
    }
    image_.delays.reset(new uint32_t[frameCount_]());
    image_.colourKey = IMAGE_DEFAULT_COLOUR_KEY;
    canvas_.assign(image_.FrameBytes(), 0);
    return true;
  }

  bool ReadExtension() {
    int code = 0;
    GifByteType* block = nullptr;
    if (api_.getExtension(gif_, &code, &block) != GIF_OK) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr &&
        api_.extensionToGcb(block[0], block + 1, &control_) != GIF_OK) {
      return false;
    }
    while (block != nullptr) {
      if (api_.getExtensionNext(gif_, &block) != GIF_OK) return false;
    }
    return true;
  }

  bool ReadImage() {
    if (api_.getImageDesc(gif_) != GIF_OK) return false;
    const GifImageDesc& desc = gif_->Image;
    const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif_->SColorMap;
    if (decoded_ >= frameCount_) return Fail("more images than blocks");
    if (!FitsImageLimit(desc.Width, desc.Height, 1, 1)) return Fail("image too large");
    if (colours == nullptr || colours->ColorCount < 1 || colours->ColorCount > 256) {
      return Fail("image without colour table");
    }
    const bool read = frameCount_ == 1 ? ReadStill(*colours) : ReadAnimationFrame(*colours);
    control_ = GraphicsControlBlock{};
    control_.TransparentColor = NO_TRANSPARENT_COLOR;
    ++decoded_;
    return read;
  }

  bool ReadStill(const ColorMapObject& colours) {
    const GifImageDesc& desc = gif_->Image;
    if (!image_.AllocatePixels(desc.Width, desc.Height, 1, 1)) return Fail("image too large");
    const int key = control_.TransparentColor;
    bool keyUsed = false;
    auto store = [&](int y, const GifByteType* row) {
      std::memcpy(image_.Row(0, y), row, desc.Width);
      if (key >= 0 && !keyUsed) keyUsed = std::memchr(row, key, desc.Width) != nullptr;
    };
    if (!ReadFrameRows(api_, gif_, line_, store)) return false;
    image_.paletteCount = static_cast<uint16_t>(colours.ColorCount);
    image_.palette.reset(new uint8_t[colours.ColorCount * 3]);
    for (int i = 0; i < colours.ColorCount; ++i) {
      image_.palette[i * 3] = colours.Colors[i].Red;
      image_.palette[i * 3 + 1] = colours.Colors[i].Green;
      image_.palette[i * 3 + 2] = colours.Colors[i].Blue;
    }
    image_.colourKey = key >= 0 ? static_cast<uint32_t>(key) : IMAGE_NO_KEY_INDEX;
    image_.flags = keyUsed ? IMAGE_FLAG_KEYED : 0;
    return true;
  }

  // Draws the frame's opaque pixels over the canvas, copies the canvas out
  // as the frame, then disposes of the frame's area as it asks.
  bool ReadAnimationFrame(const ColorMapObject& colours) {
    const GifImageDesc& desc = gif_->Image;
    const int disposal = control_.DisposalMode;
    const int key = control_.TransparentColor;
    std::vector<uint8_t> before;
    if (disposal == DISPOSE_PREVIOUS) before = canvas_;
    auto draw = [&](int y, const GifByteType* row) {
      const int canvasY = desc.Top + y;
      if (canvasY >= image_.height) return;
      uint8_t* to = canvas_.data() + static_cast<size_t>(canvasY) * image_.RowBytes();
      for (int x = 0; x < desc.Width && desc.Left + x < image_.width; ++x) {
        if (row[x] == key) continue;
        uint8_t* pixel = to + (desc.Left + x) * 4;
        const bool known = row[x] < colours.ColorCount;
        pixel[0] = known ? colours.Colors[row[x]].Blue : 0;
        pixel[1] = known ? colours.Colors[row[x]].Green : 0;
        pixel[2] = known ? colours.Colors[row[x]].Red : 0;
        pixel[3] = 0xFF;
      }
    };
    if (!ReadFrameRows(api_, gif_, line_, draw)) return false;

    std::memcpy(image_.Row(static_cast<uint32_t>(decoded_), 0), canvas_.data(), canvas_.size());
    for (size_t i = 3; i < canvas_.size() && !anyTransparent_; i += 4) anyTransparent_ = canvas_[i] == 0;
    const uint32_t delay = static_cast<uint32_t>(control_.DelayTime) * 10;
    image_.delays[decoded_] = delay > 0 ? delay : kDefaultFrameDelay;

    if (disposal == DISPOSE_BACKGROUND) ClearArea(desc);
    if (disposal == DISPOSE_PREVIOUS) canvas_ = std::move(before);
    return true;
  }

  void ClearArea(const GifImageDesc& desc) {
    for (int y = desc.Top; y < desc.Top + desc.Height && y < image_.height; ++y) {
      for (int x = desc.Left; x < desc.Left + desc.Width && x < image_.width; ++x) {
        std::memset(canvas_.data() + y * image_.RowBytes() + x * 4, 0, 4);
      }
    }
  }

  const GifApi& api_;
  GifFileType* gif_;
  size_t frameCount_;
  uint64_t framePixels_;
  DecodedImage& image_;
  DecodeNote& note_;
  GraphicsControlBlock control_{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
  size_t decoded_ = 0;
  bool anyTransparent_ = false;
  std::vector<uint8_t> canvas_;  // the logical screen, 32-bit
  std::vector<GifByteType> line_;
};

}  // namespace

bool DecodeGifFile(const uint8_t* data, size_t size, DecodedImage& image, DecodeNote& note) {
  const GifBlocks blocks = ReadGifBlocks(data, size);
  if (blocks.frames == 0) {
    note.Add("no image in the file");
    return false;
  }
  const GifApi* api = Gif();
  if (api == nullptr) {
    note.Add("no GIF library");
    return false;
  }
  GifSource source{data, size, 0};
  int error = 0;
  GifPtr gif(api->open(&source, ReadGifBytes, &error));
  if (!gif) {
    note.Add(GifError(*api, error));
    return false;
  }
  return GifDecoder(*api, gif.get(), blocks, image, note).Decode();
}
