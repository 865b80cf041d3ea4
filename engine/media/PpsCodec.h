#pragma once
// The engine's own lossless image format: a whole ImageRecord (all frames,
// delays, palette, flags) in one buffer. Each frame is split into a colour
// layer (palette indices or blue-green-red triples) and an alpha layer, stored
// raw, run-coded or zlib-compressed as the file's coding mode says, either as
// is or as the byte-wise XOR difference to the previous frame.
//
// The decoder checks every size and count against the data before using it
// and refuses a damaged buffer as a whole.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/ImageRecord.h"
#include "engine/media/ImageFileDecoder.h"

// Coding modes (header byte 3). 2 and any other value are reserved: such
// files are neither written nor read.
constexpr uint8_t PPS_MODE_RAW = 1;
constexpr uint8_t PPS_MODE_RUN = 3;
constexpr uint8_t PPS_MODE_RUN_ZALPHA = 4;
constexpr uint8_t PPS_MODE_ZLIB = 5;
constexpr uint8_t PPS_MODE_BEST = 6;

// Frame record flags.
constexpr uint16_t PPS_FRAME_PALETTE = 0x1;
constexpr uint16_t PPS_FRAME_ALPHA = 0x4;
constexpr uint16_t PPS_FRAME_RUN = 0x10;
constexpr uint16_t PPS_FRAME_ZLIB = 0x20;
constexpr uint16_t PPS_FRAME_XOR = 0x40;

constexpr size_t PPS_HEADER_SIZE = 32;
constexpr size_t PPS_FRAME_RECORD_SIZE = 20;
constexpr size_t PPS_EXTRA_BLOCK_SIZE = 32;
constexpr size_t PPS_TOTAL_SIZE_OFFSET = 24;
// Decoded images above this size are refused, as image files are: far
// beyond any skin's images, and it keeps a forged header from asking for
// gigabytes.
constexpr size_t PPS_MAX_DECODED_BYTES = kMaxDecodedImageBytes;

// The whole .pps image of a record; extraBlock (32 bytes, null for zeros) is
// stored when the record has PPS_FLAG_EXTRA_BLOCK. Empty for a reserved
// mode and when the record's pixel buffer is smaller than its frames.
std::vector<uint8_t> EncodePps(const ImageRecord* record, const uint8_t* extraBlock, uint8_t mode);

// Fills out from a .pps buffer and answers the decoded pixel byte count; 0
// when the buffer is not a .pps image, is damaged or decodes to nothing, and
// then out is untouched. out's id, timeStamp and framesPerRow are left as
// they were; what it held before is not freed. Only the first `frames`
// frames are decoded (each later one is a change to the one before, so the
// first stands alone); the others are zero, and their layers are not read.
uint32_t DecodePps(const uint8_t* data, size_t size, ImageRecord* out, uint16_t frames = UINT16_MAX);
// DecodePps without the pixels: out gets all but them (pixels null,
// pixelBytes 0) after the same checks of every size and section, and the
// answer is the byte count DecodePps would decode. The layers' contents are
// not read: DecodePps may still refuse a buffer this accepted.
uint32_t ReadPpsLayout(const uint8_t* data, size_t size, ImageRecord* out);

// Writes the .pps image held in pps (size bytes) to path, as many bytes as
// its header says; 0 when it is not a .pps image or its header claims more
// bytes than given, else 1 when the file was written.
int32_t WritePpsFile(const uint8_t* pps, size_t size, const char* path);

// Run coding of 1-byte (RunEncode8) or 3-byte (RunEncode24) units.
std::vector<uint8_t> RunEncode8(const uint8_t* layer, size_t length);
std::vector<uint8_t> RunEncode24(const uint8_t* layer, size_t length);
// Decodes ops of unitSize-byte units; true only when the ops fill out exactly
// and use up the whole input.
bool RunDecode(const uint8_t* coded, size_t codedSize, uint8_t* out, size_t outSize, size_t unitSize);

// Pixel formats for the layer split: 32 = blue, green, red, alpha pixels into
// a 3-byte colour layer and an alpha layer; 8 = index + alpha pairs into an
// index layer and an alpha layer.
void SplitLayers(const uint8_t* pixels, uint8_t* layerA, uint8_t* layerB, size_t pixelCount, int format);
// Joins the layers again; a null layerB gives alpha 0xFF. layerA may be the
// tail of pixels itself: each pixel is written below the layer's next unit.
void JoinLayers(uint8_t* pixels, const uint8_t* layerA, const uint8_t* layerB, size_t pixelCount, int format);
