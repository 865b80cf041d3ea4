/*
 * Packs an image record's frames into one .pps buffer and unpacks them again. EncodePps writes a
 * 32-byte header, an optional extra block or palette, then for each frame a 20-byte record with up
 * to two coded sections, and last the optional cap sizes. Unless stored raw, a frame is separated
 * into its layers and run-coded or zlib-compressed; later frames are also tried as an XOR delta.
 * ReadPps walks the same order with one moving offset, so both sides must change together.
 * FrameFormat derives the frame layout from the image flags for both, and the caller's record is
 * filled after the last check has passed.
 */
#include "engine/media/PpsCodec.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "engine/core/EngineFiles.h"
#include "engine/core/ZlibBuffer.h"
#include "platform/LittleEndian.h"

namespace {

// A long op holds 14 bits of count, 6 in its first byte and 8 in its second: 255 * 64 + 63 =
// 16383. A larger count would lose its top bits in PutOp.
constexpr size_t MAX_RUN = 16383;
constexpr int FORMAT_BGRA = 32;
constexpr int FORMAT_INDEX_ALPHA = 8;

// ---- little-endian fields ----

using platform::ReadLe16;
using platform::ReadLe32;
// Overwrites bytes that must already exist: callers resize out first, because neither Put function
// grows it.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) { platform::WriteLe16(&out[at], v); }
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) { platform::WriteLe32(&out[at], v); }
void Append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// ---- what an image's flags say about its frames ----

struct FrameFormat {
  // One-byte palette indices instead of colour triples. An extra block implies them just as an
  // owned palette does.
  bool palette = false;
  bool alpha = false;
  size_t pixelCount = 0;

  explicit FrameFormat(uint32_t imageFlags, uint16_t width, uint16_t height)
      : palette((imageFlags & (PPS_FLAG_EXTRA_BLOCK | IMAGE_FLAG_OWNS_PALETTE)) != 0),
        alpha((imageFlags & IMAGE_FLAG_ALPHA) != 0),
        pixelCount(static_cast<size_t>(width) * height) {}

  // Without a palette a pixel takes 4 bytes even when the alpha flag is off. Raw mode keeps that
  // fourth byte; the coded modes drop it and the decoder puts 0xFF back.
  size_t BytesPerPixel() const { return palette ? (alpha ? 2 : 1) : 4; }
  // A 10 by 10 image with palette and alpha has frames of 200 bytes: 100 of indices and 100 of
  // alpha. Without a palette it has 400, of which 300 are the colour layer.
  size_t FrameSize() const { return pixelCount * BytesPerPixel(); }
  size_t UnitSize() const { return palette ? 1 : 3; }
  size_t ColourLayerSize() const { return pixelCount * UnitSize(); }
  size_t AlphaLayerSize() const { return alpha ? pixelCount : 0; }
  // Frames whose bytes are not the colour layer itself get split.
  bool HasSeparateLayers() const { return !palette || alpha; }
  int LayerFormat() const { return palette ? FORMAT_INDEX_ALPHA : FORMAT_BGRA; }
  // The layout bits stored in each frame record. ReadPps compares them with those it derives from
  // the header flags and refuses a buffer where the two disagree.
  uint16_t FrameFlags() const {
    return static_cast<uint16_t>((palette ? PPS_FRAME_PALETTE : 0) | (alpha ? PPS_FRAME_ALPHA : 0));
  }
};

// ---- run coding ----

bool SameUnit(const uint8_t* layer, size_t a, size_t b, size_t unit) {
  // a and b count units, not bytes.
  return std::memcmp(layer + a * unit, layer + b * unit, unit) == 0;
}

// The low two bits of the first byte are the kind: 0 and 2 repeat one unit, 1 and 3 copy literals,
// and 2 and 3 have a second count byte. A repeat of 100 gives (36 << 2) | 2 = 146, then 100 >> 6 =
// 1; RunDecode gets back 36 | 1 << 6 = 100.
void PutOp(std::vector<uint8_t>& out, size_t count, uint8_t shortKind, uint8_t longKind) {
  if (count < 64) {
    out.push_back(static_cast<uint8_t>((count << 2) | shortKind));
  } else {
    out.push_back(static_cast<uint8_t>(((count & 0x3F) << 2) | longKind));
    out.push_back(static_cast<uint8_t>(count >> 6));
  }
}

// A unit equal to a neighbour belongs to a run; the others are literals.
// Segments break where that changes, where the repeated value changes, and
// after MAX_RUN units.
std::vector<uint8_t> RunEncodeUnits(const uint8_t* layer, size_t length, size_t unit) {
  // Bytes after the last whole unit are not coded, so length should be a multiple of unit.
  const size_t n = length / unit;
  // Looks both ways, so that the first unit of a run counts as repeated too. For A A B the answers
  // are yes, yes, no: a run of two, then one literal.
  auto isRepeat = [&](size_t i) {
    return (i > 0 && SameUnit(layer, i, i - 1, unit)) || (i + 1 < n && SameUnit(layer, i, i + 1, unit));
  };
  std::vector<uint8_t> out;
  size_t start = 0;
  while (start < n) {
    const bool repeat = isRepeat(start);
    size_t end = start + 1;
    // Comparing with the segment's first unit keeps A A B B from becoming one run: all four units
    // are repeats, but the value changes at the third. A run cut at MAX_RUN simply goes on as
    // another repeat op, even if one unit is left.
    while (end < n && end - start < MAX_RUN && isRepeat(end) == repeat &&
           (!repeat || SameUnit(layer, end, start, unit))) {
      ++end;
    }
    const size_t count = end - start;
    const uint8_t* first = layer + start * unit;
    if (repeat) {
      PutOp(out, count, 0, 2);
      out.insert(out.end(), first, first + unit);
    } else {
      PutOp(out, count, 1, 3);
      out.insert(out.end(), first, first + count * unit);
    }
    start = end;
  }
  return out;
}

// EncodePps and ReadPps share this test, so a mode that one refuses the other refuses too.
bool IsKnownMode(uint8_t mode) {
  return mode == PPS_MODE_RAW || (mode >= PPS_MODE_RUN && mode <= PPS_MODE_BEST);
}

// The stream must fill dst exactly and pass its Adler-32 check.
bool Inflate(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstSize) {
  // Goes in as the room available and comes back as the bytes written; a stream that ends early is
  // caught by comparing the two.
  size_t produced = dstSize;
  return UncompressInto(dst, produced, src, srcSize) == Z_OK && produced == dstSize;
}

// ---- frame encoding ----

struct CodedFrame {
  uint16_t flags = 0;
  // The colour layer, or the whole frame in raw mode.
  std::vector<uint8_t> section1;
  // The coded alpha layer; empty in raw mode and for images without the alpha flag.
  std::vector<uint8_t> section2;
  // What EncodePps compares to choose between a frame and its delta. The fixed-size record costs
  // the same for both and is left out.
  size_t Size() const { return section1.size() + section2.size(); }
};

std::vector<uint8_t> RunEncodeLayer(const uint8_t* layer, size_t length, size_t unit) {
  return unit == 1 ? RunEncode8(layer, length) : RunEncode24(layer, length);
}

// Also used on XOR deltas, which have the layout of a frame. The XOR flag is therefore added by
// the caller, which knows what it passed in.
CodedFrame EncodeFrame(const uint8_t* frame, const FrameFormat& format, uint8_t mode) {
  CodedFrame coded;
  coded.flags = format.FrameFlags();
  if (mode == PPS_MODE_RAW) {
    coded.section1.assign(frame, frame + format.FrameSize());
    return coded;
  }

  std::vector<uint8_t> colour(format.ColourLayerSize());
  // Sized even when the image has no alpha flag, because SplitLayers writes the fourth byte of
  // each 32-bit pixel here. Without the flag that layer is then discarded.
  std::vector<uint8_t> alpha(format.pixelCount);
  if (format.HasSeparateLayers()) {
    SplitLayers(frame, colour.data(), alpha.data(), format.pixelCount, format.LayerFormat());
  } else {
    std::memcpy(colour.data(), frame, colour.size());
  }

  if (mode == PPS_MODE_ZLIB) {
    coded.section1 = CompressBuffer(colour.data(), colour.size());
  } else if (mode == PPS_MODE_BEST) {
    std::vector<uint8_t> run = RunEncodeLayer(colour.data(), colour.size(), format.UnitSize());
    std::vector<uint8_t> zipped = CompressBuffer(colour.data(), colour.size());
    // On equal sizes run coding is kept. The choice goes into the frame's flags because in this
    // mode the decoder cannot tell the coding from the header.
    const bool zlibWins = zipped.size() < run.size();
    coded.flags |= zlibWins ? PPS_FRAME_ZLIB : PPS_FRAME_RUN;
    coded.section1 = zlibWins ? std::move(zipped) : std::move(run);
  } else {
    coded.section1 = RunEncodeLayer(colour.data(), colour.size(), format.UnitSize());
  }
  if (format.alpha) {
    // Only PPS_MODE_RUN run-codes alpha; the other coded modes use zlib for it, including
    // PPS_MODE_RUN_ZALPHA, whose colour layer is run-coded. DecodeFrame draws the same line with
    // alphaZlib.
    coded.section2 = mode == PPS_MODE_RUN ? RunEncode8(alpha.data(), alpha.size())
                                          : CompressBuffer(alpha.data(), alpha.size());
  }
  return coded;
}

// The frame as the decoder will restore it, the base of the next frame's delta.
void RestoreAsDecoded(std::vector<uint8_t>& frame, const FrameFormat& format, uint8_t mode) {
  // In this one case the fourth byte is not stored and JoinLayers fills in 0xFF. Raw frames come
  // back byte for byte and need no change.
  if (mode != PPS_MODE_RAW && !format.palette && !format.alpha) {
    for (size_t i = 3; i < frame.size(); i += 4) frame[i] = 0xFF;
  }
}

// ---- frame decoding ----

struct FrameRecord {
  uint16_t flags;
  uint32_t delay;
  uint32_t section1Size;
  uint32_t section2Size;
  // Repeats the frame size that follows from the header; ReadPps requires the two to be equal.
  uint32_t decodedSize;
};

// unit matters to run coding alone, since a zlib stream yields plain bytes whatever they stand
// for.
bool DecodeLayer(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstSize, size_t unit, bool zlib) {
  return zlib ? Inflate(src, srcSize, dst, dstSize) : RunDecode(src, srcSize, dst, dstSize, unit);
}

// The caller has already checked that both sections lie within the buffer. On failure dst may be
// partly written, which is harmless to the caller's record because ReadPps then drops the whole
// image.
bool DecodeFrame(const uint8_t* section1, const uint8_t* section2, const FrameRecord& record,
                 const FrameFormat& format, uint8_t mode, uint8_t* dst) {
  if (mode == PPS_MODE_RAW) {
    if (record.section1Size != format.FrameSize()) return false;
    std::memcpy(dst, section1, format.FrameSize());
    return true;
  }

  // Outside PPS_MODE_BEST the mode alone decides and the frame's coding flags are ignored.
  const bool colourZlib = mode == PPS_MODE_ZLIB || (mode == PPS_MODE_BEST && (record.flags & PPS_FRAME_ZLIB));
  const bool alphaZlib = mode != PPS_MODE_RUN;
  if (!format.HasSeparateLayers()) {
    // The frame is its own index layer here, so it is decoded straight into place, one byte a
    // unit.
    return DecodeLayer(section1, record.section1Size, dst, format.FrameSize(), 1, colourZlib);
  }
  // The colour layer is decoded into the frame's own tail and spread over
  // the frame from its front, so a frame needs no second buffer of its size.
  uint8_t* colour = dst + (format.FrameSize() - format.ColourLayerSize());
  // Alpha needs its own buffer because the frame's tail is taken by the colour layer. For 100
  // pixels of 4 bytes the colours fill bytes 100 to 399, leaving the first 100 free for JoinLayers
  // to start writing.
  std::vector<uint8_t> alpha(format.AlphaLayerSize());
  if (!DecodeLayer(section1, record.section1Size, colour, format.ColourLayerSize(), format.UnitSize(), colourZlib)) {
    return false;
  }
  if (format.alpha && !DecodeLayer(section2, record.section2Size, alpha.data(), alpha.size(), 1, alphaZlib)) {
    return false;
  }
  JoinLayers(dst, colour, format.alpha ? alpha.data() : nullptr, format.pixelCount, format.LayerFormat());
  return true;
}

// Everything DecodePps builds before it hands it to the record.
struct DecodedPps {
  // Owned here until ReadPps succeeds, so that each early return frees whatever was allocated so
  // far.
  std::unique_ptr<uint8_t[]> pixels;
  std::unique_ptr<uint8_t[]> palette;
  std::unique_ptr<uint32_t[]> delays;
  int16_t capWidth = 0;
  int16_t capHeight = 0;
};

}  // namespace

std::vector<uint8_t> RunEncode8(const uint8_t* layer, size_t length) {
  return RunEncodeUnits(layer, length, 1);
}

std::vector<uint8_t> RunEncode24(const uint8_t* layer, size_t length) {
  return RunEncodeUnits(layer, length, 3);
}

// Both remaining lengths are checked by subtraction before any copy. written and in cannot pass
// their limits, so the differences do not wrap.
bool RunDecode(const uint8_t* coded, size_t codedSize, uint8_t* out, size_t outSize, size_t unitSize) {
  size_t in = 0;
  size_t written = 0;
  while (in < codedSize) {
    const uint8_t b0 = coded[in++];
    const uint8_t kind = b0 & 3;
    size_t count = b0 >> 2;
    if (kind >= 2) {
      if (in >= codedSize) return false;
      count |= static_cast<size_t>(coded[in++]) << 6;
    }
    const size_t bytes = count * unitSize;
    // With 10 bytes of output left, a run of 4 three-byte units asks for 12 and the input is
    // refused before anything is copied.
    if (bytes > outSize - written) return false;
    if (kind == 0 || kind == 2) {
      if (unitSize > codedSize - in) return false;
      for (size_t i = 0; i < count; ++i) std::memcpy(out + written + i * unitSize, coded + in, unitSize);
      in += unitSize;
    } else {
      if (bytes > codedSize - in) return false;
      std::memcpy(out + written, coded + in, bytes);
      in += bytes;
    }
    written += bytes;
  }
  // Running out of input with the output part full is a failure too.
  return written == outSize;
}

// layerB is written in both formats and must hold pixelCount bytes; layerA needs that many for
// index pairs and three times as many for 32-bit pixels.
void SplitLayers(const uint8_t* pixels, uint8_t* layerA, uint8_t* layerB, size_t pixelCount, int format) {
  if (format == FORMAT_INDEX_ALPHA) {
    for (size_t i = 0; i < pixelCount; ++i) {
      layerA[i] = pixels[2 * i];
      layerB[i] = pixels[2 * i + 1];
    }
    return;
  }
  for (size_t i = 0; i < pixelCount; ++i) {
    std::memcpy(layerA + 3 * i, pixels + 4 * i, 3);
    layerB[i] = pixels[4 * i + 3];
  }
}

void JoinLayers(uint8_t* pixels, const uint8_t* layerA, const uint8_t* layerB, size_t pixelCount,
                int format) {
  // Four pixels a step, as words: their units of both layers are read before
  // any of their bytes is written, and a tail layer's next unit lies above
  // the last of them.
  static_assert(std::endian::native == std::endian::little, "a word's low byte is its first");
  // Copied instead of read through a cast pointer, since layer addresses need not be aligned for a
  // 32-bit read.
  const auto word = [](const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  };
  size_t i = 0;
  if (format == FORMAT_INDEX_ALPHA) {
    // Each byte of a word to the low byte of its own 16-bit lane.
    const auto spread = [](uint32_t bytes) {
      // For 0x44332211 the first step leaves 0x0000443300002211 and the second gives
      // 0x0044003300220011. The empty high byte of each lane then takes the alpha, shifted up by
      // 8.
      uint64_t lanes = (uint64_t{bytes} | uint64_t{bytes} << 16) & 0x0000FFFF0000FFFFu;
      return (lanes | lanes << 8) & 0x00FF00FF00FF00FFu;
    };
    // With the layer at the tail, the next index is read at pixelCount + i + 4, and this step
    // writes below 2 * i + 8. The first is not lower as long as four pixels remain, which the loop
    // condition ensures.
    for (; i + 4 <= pixelCount; i += 4) {
      const uint64_t out = spread(word(layerA + i)) | spread(layerB ? word(layerB + i) : 0xFFFFFFFFu) << 8;
      std::memcpy(pixels + 2 * i, &out, sizeof out);
    }
    for (; i < pixelCount; ++i) {
      pixels[2 * i] = layerA[i];
      pixels[2 * i + 1] = layerB ? layerB[i] : 0xFF;
    }
    return;
  }
  for (; i + 4 <= pixelCount; i += 4) {
    const uint8_t* colour = layerA + 3 * i;
    // Four triples are exactly twelve bytes, so three words do not read past the layer. From the
    // low byte up, c0 holds B0 G0 R0 B1, c1 holds G1 R1 B2 G2 and c2 holds R2 B3 G3 R3.
    const uint32_t c0 = word(colour), c1 = word(colour + 4), c2 = word(colour + 8);
    const uint32_t alpha = layerB ? word(layerB + i) : 0xFFFFFFFFu;
    // Each output word collects its three colour bytes in the low 24 bits and moves its own alpha
    // byte to the top. Pixel 1, for example, takes B1 from the top of c0, G1 and R1 from the
    // bottom of c1, and alpha bits 8 to 15 shifted up by 16.
    const uint32_t out[4] = {(c0 & 0xFFFFFFu) | alpha << 24, c0 >> 24 | (c1 & 0xFFFFu) << 8 | (alpha & 0xFF00u) << 16,
                             c1 >> 16 | (c2 & 0xFFu) << 16 | (alpha & 0xFF0000u) << 8, c2 >> 8 | (alpha & 0xFF000000u)};
    std::memcpy(pixels + 4 * i, out, sizeof out);
  }
  for (; i < pixelCount; ++i) {
    // Read before written: the last pixels of a tail layer overlap their own units.
    const uint8_t blue = layerA[3 * i], green = layerA[3 * i + 1], red = layerA[3 * i + 2];
    pixels[4 * i] = blue;
    pixels[4 * i + 1] = green;
    pixels[4 * i + 2] = red;
    pixels[4 * i + 3] = layerB ? layerB[i] : 0xFF;
  }
}

std::vector<uint8_t> EncodePps(const ImageRecord* record, const uint8_t* extraBlock, uint8_t mode) {
  const FrameFormat format(record->flags, record->width, record->height);
  const size_t frameSize = format.FrameSize();
  const size_t totalDecoded = frameSize * record->frameCount;
  if (!IsKnownMode(mode)) return {};
  // A record may have no pixel buffer if its frames come to zero bytes. That gives a buffer
  // without image data, which DecodePps answers with 0.
  if (totalDecoded > record->pixelBytes || (totalDecoded > 0 && record->pixels == nullptr)) return {};

  std::vector<uint8_t> out(PPS_HEADER_SIZE, 0);
  out[0] = 'p';
  out[1] = 'p';
  out[2] = 's';
  out[3] = mode;
  Put32(out, 4, record->flags);
  Put16(out, 8, record->frameCount);
  Put16(out, 10, record->width);
  Put16(out, 12, record->height);
  Put32(out, 16, record->colourKey);
  Put32(out, 20, static_cast<uint32_t>(totalDecoded));
  Put16(out, 28, record->paletteCount);

  // The extra block is tested first, as in ReadPps. A decoded image with an extra block carries
  // both flags, and writing its palette instead would shift everything after it.
  if (record->flags & PPS_FLAG_EXTRA_BLOCK) {
    if (extraBlock != nullptr) {
      out.insert(out.end(), extraBlock, extraBlock + PPS_EXTRA_BLOCK_SIZE);
    } else {
      out.resize(out.size() + PPS_EXTRA_BLOCK_SIZE, 0);
    }
  } else if (record->flags & IMAGE_FLAG_OWNS_PALETTE) {
    const size_t bytes = static_cast<size_t>(record->paletteCount) * 3;
    // A palette that is missing or shorter than its count is padded with zeros, because the reader
    // expects exactly paletteCount * 3 bytes.
    const size_t have = record->palette ? std::min(bytes, record->PaletteBytes()) : 0;
    out.insert(out.end(), record->palette, record->palette + have);
    out.resize(out.size() + (bytes - have), 0);
  }

  std::vector<uint8_t> previous;
  std::vector<uint8_t> delta(frameSize);
  for (uint16_t i = 0; i < record->frameCount; ++i) {
    const uint8_t* frame = record->pixels + i * frameSize;
    CodedFrame coded = EncodeFrame(frame, format, mode);
    if (i > 0) {
      // Unchanged bytes become 0. An unchanged frame of 10000 palette indices turns into a single
      // run of zeros, which takes 3 bytes in run coding.
      for (size_t b = 0; b < frameSize; ++b) delta[b] = frame[b] ^ previous[b];
      CodedFrame xored = EncodeFrame(delta.data(), format, mode);
      // In raw mode both sizes equal frameSize, so a raw frame is never stored as a delta.
      if (xored.Size() < coded.Size()) {
        coded = std::move(xored);
        coded.flags |= PPS_FRAME_XOR;
      }
    }
    const uint32_t delay = (record->frameCount >= 2 && record->delays) ? record->delays[i] : 0;
    const size_t at = out.size();
    // Zero-fills the record, including bytes 2 and 3, which no field uses.
    out.resize(at + PPS_FRAME_RECORD_SIZE, 0);
    Put16(out, at, coded.flags);
    Put32(out, at + 4, delay);
    Put32(out, at + 8, static_cast<uint32_t>(coded.section1.size()));
    Put32(out, at + 12, static_cast<uint32_t>(coded.section2.size()));
    Put32(out, at + 16, static_cast<uint32_t>(frameSize));
    Append(out, coded.section1);
    Append(out, coded.section2);

    previous.assign(frame, frame + frameSize);
    RestoreAsDecoded(previous, format, mode);
  }

  if (record->flags & PPS_FLAG_CAP_SIZES) {
    const size_t at = out.size();
    out.resize(at + 4);
    // The casts to 16 bits stop a negative height from spreading its sign into the width half.
    // Width 100 and height 20 give 0x00640014.
    Put32(out, at,
          (static_cast<uint32_t>(static_cast<uint16_t>(record->capWidth)) << 16) |
              static_cast<uint16_t>(record->capHeight));
  }
  // Written last, when the length is known. WritePpsFile relies on this field to know how many
  // bytes to write.
  Put32(out, PPS_TOTAL_SIZE_OFFSET, static_cast<uint32_t>(out.size()));
  return out;
}

namespace {

// DecodePps of the first `frames` frames, or with `frames` 0 everything but
// the pixels: each size and section still checked, the layers left coded.
uint32_t ReadPps(const uint8_t* data, size_t size, ImageRecord* out, uint16_t frames) {
  const bool withPixels = frames > 0;
  if (data == nullptr || size < PPS_HEADER_SIZE || std::memcmp(data, "pps", 3) != 0) return 0;
  const uint8_t mode = data[3];
  const uint32_t flags = ReadLe32(data + 4);
  const uint16_t frameCount = ReadLe16(data + 8);
  const uint16_t width = ReadLe16(data + 10);
  const uint16_t height = ReadLe16(data + 12);
  const uint32_t colourKey = ReadLe32(data + 16);
  const uint32_t totalDecoded = ReadLe32(data + 20);
  const uint16_t paletteCount = ReadLe16(data + 28);

  const FrameFormat format(flags, width, height);
  const size_t frameSize = format.FrameSize();
  // A reserved mode has no pixels to give: refused before anything is allocated.
  if (!IsKnownMode(mode)) return 0;
  if (totalDecoded == 0 || totalDecoded > PPS_MAX_DECODED_BYTES) return 0;
  // Computed in 64 bits: the product of the largest width, height, frame count and pixel size
  // still fits. Once it matches, there is at least one frame and frameSize is not zero.
  if (static_cast<uint64_t>(frameSize) * frameCount != totalDecoded) return 0;

  DecodedPps image;
  size_t at = PPS_HEADER_SIZE;
  if (flags & PPS_FLAG_EXTRA_BLOCK) {
    if (size - at < PPS_EXTRA_BLOCK_SIZE) return 0;
    // The buffer must serve as a palette of paletteCount entries as well. With 256 entries it has
    // 768 bytes, of which 32 come from the file and the rest stay zero.
    const size_t bytes = std::max<size_t>(PPS_EXTRA_BLOCK_SIZE, paletteCount * size_t{3});
    image.palette.reset(new uint8_t[bytes]());
    std::memcpy(image.palette.get(), data + at, PPS_EXTRA_BLOCK_SIZE);
    at += PPS_EXTRA_BLOCK_SIZE;
  } else if (flags & IMAGE_FLAG_OWNS_PALETTE) {
    const size_t bytes = paletteCount * size_t{3};
    if (size - at < bytes) return 0;
    image.palette.reset(new uint8_t[bytes]);
    std::memcpy(image.palette.get(), data + at, bytes);
    at += bytes;
  }
  if (flags & IMAGE_FLAG_OWNS_DELAYS) image.delays.reset(new uint32_t[frameCount]());

  // Not zeroed: a frame that decodes has written every byte of itself.
  if (withPixels) image.pixels.reset(new uint8_t[totalDecoded]);
  for (uint16_t i = 0; i < frameCount; ++i) {
    if (size - at < PPS_FRAME_RECORD_SIZE) return 0;
    const uint8_t* p = data + at;
    const FrameRecord record{ReadLe16(p), ReadLe32(p + 4), ReadLe32(p + 8), ReadLe32(p + 12), ReadLe32(p + 16)};
    at += PPS_FRAME_RECORD_SIZE;
    const uint16_t layout = PPS_FRAME_PALETTE | PPS_FRAME_ALPHA;
    if ((record.flags & layout) != format.FrameFlags() || record.decodedSize != frameSize) return 0;
    // The first test must come first: it keeps the second one's subtraction from wrapping.
    if (record.section1Size > size - at || record.section2Size > size - at - record.section1Size) return 0;

    // DecodeFrame checks this as well, but it does not run for frames left coded, and these must
    // pass the same size checks.
    if (mode == PPS_MODE_RAW && record.section1Size != frameSize) return 0;
    // Decoded frames are the leading ones without gaps, so the frame a delta needs is there and
    // already restored.
    uint8_t* frame = i < frames ? image.pixels.get() + i * frameSize : nullptr;
    if (frame && !DecodeFrame(data + at, data + at + record.section1Size, record, format, mode, frame)) return 0;
    if (frame && i > 0 && (record.flags & PPS_FRAME_XOR)) {
      const uint8_t* previous = frame - frameSize;
      for (size_t b = 0; b < frameSize; ++b) frame[b] ^= previous[b];
      // The delta carries no alpha for 32-bit frames without an alpha
      // layer: they stay opaque whatever the previous frame held.
      if (mode != PPS_MODE_RAW && !format.palette && !format.alpha) {
        // JoinLayers gave the delta an alpha of 0xFF, and 0xFF ^ 0xFF from the previous frame
        // would leave 0, fully transparent.
        for (size_t b = 3; b < frameSize; b += 4) frame[b] = 0xFF;
      }
    }
    at += record.section1Size + record.section2Size;
    if (image.delays) image.delays[i] = record.delay;
  }
  if (withPixels && frames < frameCount) {
    // These frames were skipped above, and their part of the buffer was allocated without being
    // cleared.
    std::memset(image.pixels.get() + frames * frameSize, 0, (frameCount - frames) * frameSize);
  }
  if (flags & PPS_FLAG_CAP_SIZES) {
    if (size - at < 4) return 0;
    const uint32_t caps = ReadLe32(data + at);
    image.capWidth = static_cast<int16_t>(caps >> 16);
    image.capHeight = static_cast<int16_t>(caps & 0xFFFF);
  }

  // Nothing below can fail. Returning 0 from here on would break the promise that a refused buffer
  // leaves out untouched.
  out->width = width;
  out->height = height;
  out->frameCount = frameCount;
  out->pixelBytes = withPixels ? totalDecoded : 0;
  out->pixels = image.pixels.release();
  out->paletteCount = paletteCount;
  out->palette = image.palette.release();
  out->delays = image.delays.release();
  // An extra block sits in the palette pointer too; the record frees it.
  out->flags = out->palette ? (flags | IMAGE_FLAG_OWNS_PALETTE) : flags;
  // Palette images without the keyed flag get the no-key value instead of whatever the header
  // field holds.
  out->colourKey = (format.palette && !(flags & IMAGE_FLAG_KEYED)) ? IMAGE_NO_KEY_INDEX : colourKey;
  out->capWidth = (flags & PPS_FLAG_CAP_SIZES) ? image.capWidth : 0;
  out->capHeight = (flags & PPS_FLAG_CAP_SIZES) ? image.capHeight : 0;
  return totalDecoded;
}

}  // namespace

uint32_t DecodePps(const uint8_t* data, size_t size, ImageRecord* out, uint16_t frames) {
  return frames > 0 ? ReadPps(data, size, out, frames) : 0;
}

uint32_t ReadPpsLayout(const uint8_t* data, size_t size, ImageRecord* out) { return ReadPps(data, size, out, 0); }

int32_t WritePpsFile(const uint8_t* pps, size_t size, const char* path) {
  if (pps == nullptr || size < PPS_HEADER_SIZE || std::memcmp(pps, "pps", 3) != 0) return 0;
  const uint32_t length = ReadLe32(pps + PPS_TOTAL_SIZE_OFFSET);
  // Bytes after the stated length are allowed and are not written.
  if (length > size) return 0;
  return WriteWholeFile(path, pps, length) ? 1 : 0;
}
